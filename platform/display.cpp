/*
 * Reports and changes the primary display size. Both functions first check a test override held in
 * a function-local static, so tests can fake the screen size or run another program instead of
 * xrandr.
 */
#include "platform/display.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

namespace platform::display {

namespace {
QString &programOverride()
{
    static QString p;
    return p;
}
QSize &sizeOverride()
{
    static QSize s;
    return s;
}
} // namespace

QSize screenSize()
{
    if (sizeOverride().isValid())
        return sizeOverride();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // The logical size times the pixel ratio gives device pixels: 1280x800 at ratio 2 reports
    // 2560x1600.
    return screen->size() * screen->devicePixelRatio();
}

ChangeResult changeSize(const QSize &size, QString *error)
{
    // Invalid sizes (a negative side) and empty ones (a side of zero, such as 0x600) are refused
    // before any program runs.
    if (!size.isValid() || size.isEmpty()) {
        if (error)
            *error = QStringLiteral("dimensione non valida");
        return ChangeResult::Failed;
    }
    const QString program = programOverride().isEmpty() ? QStringLiteral("xrandr") : programOverride();
    QProcess proc;
    proc.start(program,
               {QStringLiteral("--size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())});
    if (!proc.waitForStarted(5000)) {
        if (error)
            *error = proc.errorString();
        return ChangeResult::Failed;
    }
    if (!proc.waitForFinished(15000)) {
        proc.kill();
        proc.waitForFinished(1000);
        if (error)
            *error = QStringLiteral("il programma non risponde");
        return ChangeResult::Failed;
    }
    // A crash or a non-zero exit gives Failed, and the error is whatever the tool wrote to stderr,
    // which may be empty. RestartNeeded is never returned here.
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(proc.readAllStandardError()).trimmed();
        return ChangeResult::Failed;
    }
    return ChangeResult::Changed;
}

void setScreenSizeForTests(const QSize &size)
{
    sizeOverride() = size;
}

void setProgramForTests(const QString &program)
{
    programOverride() = program;
}

} // namespace platform::display
