#pragma once

#include <QColor>

#include <functional>

class QWidget;

// The users window colours its boxes only while a row is being added or changed.
namespace app::users {

// &H80FFFF: the light yellow of a box being typed into.
inline QColor focusYellow()
{
    return QColor(0xFF, 0xFF, 0x80);
}

// `box` gets `colour` as background while it has the focus (and `when()` is true, if given); on
// leaving, the window background again.
void colourOnFocus(QWidget *box, const QColor &colour, std::function<bool()> when = {});
// Sets the colour of a box that already has the focus when its condition changes (or clears it).
void refreshFocusColour(QWidget *box, const QColor &colour, bool active);

} // namespace app::users
