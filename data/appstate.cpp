/*
 * Keeps one program-wide State and builds file paths from it and from the environment. state()
 * returns a function-local static made on its first call, so every caller shares it. dataFile
 * reads dataFolder, so it gives a useful path only after start-up has set that field.
 * programFolder recomputes its folder and creates it on every call.
 */
#include "data/appstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace data::appstate {

State &state()
{
    static State s;
    return s;
}

QString withSeparator(const QString &folder)
{
    // An empty folder comes back unchanged, so dataFile on an unset dataFolder gives the bare name
    // rather than a path starting at the root.
    if (folder.isEmpty())
        return folder;
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString programFolder()
{
    QString folder = qEnvironmentVariable("TARVIO_HOME");
    if (folder.isEmpty()) {
        const QString exeDir =
            QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        const QFileInfo info(exeDir);
        if (!exeDir.isEmpty() && info.isDir() && info.isWritable())
            folder = exeDir;
        else
            folder = QDir::homePath() + QStringLiteral("/.local/share/tarvio");
    }
    QDir().mkpath(folder);
    return withSeparator(QDir(folder).absolutePath());
}

QString programFile(const QString &name)
{
    return programFolder() + name;
}

QString dataFile(const QString &name)
{
    return withSeparator(state().dataFolder) + name;
}

bool isAdministrator()
{
    return state().userName.toLower() == QLatin1String("administrator");
}

} // namespace data::appstate
