#pragma once

#include <QSize>
#include <QString>

// The screen size and changing it (the X display through xrandr).
namespace platform::display {

// Size of the primary screen in pixels (device pixels), or an empty size without a screen.
QSize screenSize();

enum class ChangeResult {
    Changed,       // the new size is in use
    RestartNeeded, // the system accepted it only for the next start (never reported by xrandr)
    Failed,        // the size is not supported or the display cannot be changed
};

// Sets the primary display to `size` ("xrandr --size WxH", argument list, no shell). `error` gets
// what the tool said on failure.
ChangeResult changeSize(const QSize &size, QString *error = nullptr);

// Test hooks: the program run instead of "xrandr" (empty = xrandr again); the size screenSize()
// reports (empty = the real one).
void setProgramForTests(const QString &program);
void setScreenSizeForTests(const QSize &size);

} // namespace platform::display
