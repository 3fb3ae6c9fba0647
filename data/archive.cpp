/*
 * Chooses between a folder's SQLite file and a PostgreSQL server named in the folder's settings
 * file, reads and writes those settings, and opens or matches a Database on whichever one applies.
 * Whether the settings file exists decides the engine in isServerFolder, open and isOpenOn alike.
 * The session password lives only in a file-local string that open copies into the server
 * settings, so setSessionPassword must be called before open for a server that needs a password.
 */
#include "data/archive.h"

#include "data/appstate.h"
#include "data/settings_files.h"

#include <QDir>
#include <QFileInfo>

namespace data::archive {

namespace {
QString g_password;

QString serverFile(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(kServerFile));
}

const QString kSection = QStringLiteral("PostgreSQL");
} // namespace

bool isServerFolder(const QString &dataFolder)
{
    return !dataFolder.isEmpty() && QFileInfo(serverFile(dataFolder)).isFile();
}

std::optional<ServerArchive> readServer(const QString &dataFolder, QString *error)
{
    if (!isServerFolder(dataFolder))
        return std::nullopt;
    const QString file = serverFile(dataFolder);
    if (!QFileInfo(file).isReadable()) {
        if (error)
            *error = QStringLiteral("Impossibile leggere il file %1.").arg(QDir::toNativeSeparators(file));
        return std::nullopt;
    }
    ServerArchive s;
    s.host = settings::leggiIni(file, kSection, QStringLiteral("host")).trimmed();
    const QString porta = settings::leggiIni(file, kSection, QStringLiteral("porta")).trimmed();
    bool ok = true;
    // A missing port defaults to 5432. Text such as "abc" clears ok, and a value such as 70000
    // fails the range check below; either way the caller gets no value.
    s.port = porta.isEmpty() ? 5432 : porta.toInt(&ok);
    s.database = settings::leggiIni(file, kSection, QStringLiteral("database")).trimmed();
    s.user = settings::leggiIni(file, kSection, QStringLiteral("utente")).trimmed();
    if (!ok || s.port <= 0 || s.port > 65535 || !s.isComplete()) {
        if (error)
            *error = QStringLiteral("Il file %1 deve indicare host, porta, database e utente dell'archivio "
                                    "sul server.")
                         .arg(QDir::toNativeSeparators(file));
        return std::nullopt;
    }
    return s;
}

bool writeServer(const QString &dataFolder, const ServerArchive &server, QString *error)
{
    const QString file = serverFile(dataFolder);
    // The && chain stops at the first failed write, so a failure can leave earlier keys written
    // and later ones unchanged.
    const bool ok =
        settings::scriviIni(file, kSection, QStringLiteral("host"), server.host) &&
        settings::scriviIni(file, kSection, QStringLiteral("porta"), QString::number(server.port)) &&
        settings::scriviIni(file, kSection, QStringLiteral("database"), server.database) &&
        settings::scriviIni(file, kSection, QStringLiteral("utente"), server.user);
    if (!ok && error)
        *error = QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(file));
    return ok;
}

void setSessionPassword(const QString &password)
{
    g_password = password;
}

QString sessionPassword()
{
    return g_password;
}

void open(Database &db, const QString &dataFolder)
{
    if (isServerFolder(dataFolder)) {
        QString error;
        auto server = readServer(dataFolder, &error);
        // An unreadable or incomplete settings file becomes an EngineError carrying readServer's
        // message.
        if (!server)
            throw EngineError(ErrOther, error);
        server->password = g_password;
        db.openServer(*server);
        return;
    }
    db.open(QDir(dataFolder).filePath(QString::fromLatin1(kFileName)));
}

bool isOpenOn(const Database &db, const QString &dataFolder)
{
    if (!db.isOpen())
        return false;
    if (isServerFolder(dataFolder)) {
        // The settings are read again here and compared field by field on host, port, database and
        // user only. A different session password therefore still counts as the same archive.
        const auto server = readServer(dataFolder, nullptr);
        return server && db.engine() == Engine::PostgreSQL && db.server().host == server->host &&
               db.server().port == server->port && db.server().database == server->database &&
               db.server().user == server->user;
    }
    // Both sides are turned into absolute paths, so a relative and an absolute spelling of the
    // same file compare equal.
    return db.engine() == Engine::SQLite &&
           QFileInfo(db.path()).absoluteFilePath() ==
               QFileInfo(QDir(dataFolder).filePath(QString::fromLatin1(kFileName))).absoluteFilePath();
}

QString describe(const Database &db)
{
    if (!db.isOpen())
        return QStringLiteral("Archivio: non aperto");
    if (db.engine() == Engine::PostgreSQL)
        return QStringLiteral("Archivio: ") + db.server().description();
    return QStringLiteral("Archivio: ") + QDir::toNativeSeparators(db.path());
}

} // namespace data::archive
