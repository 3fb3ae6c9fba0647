#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>

class QWidget;

// The desktop services the windows need: copying a file with a progress window, opening a file with
// its associated program, setting the computer's date and time. No user-interface wording lives
// here beyond the progress window; questions to the operator come in through callbacks.
namespace platform::desktop {

struct CopyOptions
{
    // Asked when the destination already exists; true replaces it. Without a callback the copy
    // refuses to overwrite.
    std::function<bool(const QString &destination)> confirmOverwrite;
    // Bytes per read/write step; small files still go in one step.
    qint64 chunkSize = qint64(1) << 20;
    // Milliseconds before the progress window appears (short copies show nothing).
    int progressDelayMs = 500;
};

enum class CopyResult { Copied, Declined, Cancelled, Failed };

// Copies `source` to `destination` through a temporary file in the destination folder that is
// renamed over the destination only when complete, so a cancelled or failed copy leaves the old
// destination (or nothing) in place. `error` receives an Italian description on Failed.
CopyResult copyFile(const QString &source, const QString &destination, QWidget *parent,
                    const CopyOptions &options = {}, QString *error = nullptr);

// Hands the file to the desktop ("xdg-open /absolute/path"), without waiting. True when the opener
// started. Programs, scripts and desktop launchers are refused (see isProgram).
bool openDocument(const QString &path);
// True for a file the desktop would run rather than show: executables, shared libraries, shell
// scripts, desktop launchers, Windows programs. Judged by content and name.
bool isProgram(const QString &path);

// Sets the computer's date (keeping the time of day) or time of day (keeping the date) with
// `timedatectl set-time`. Returns an empty text on success, else an Italian description of the
// refusal (tool missing, no permission, automatic synchronisation on, ...).
QString setSystemDate(const QDate &date);
QString setSystemTime(const QTime &time);

} // namespace platform::desktop
