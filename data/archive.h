#pragma once

#include "data/database.h"

#include <QString>

#include <optional>

// Which archive a data folder uses: its own SQLite file (db_legale.mdb), or a PostgreSQL database
// shared by several desks and named in the folder's archivio_server.ini. Templates, images, print
// files and settings stay in the folder either way.
namespace data::archive {

inline constexpr const char *kFileName = "db_legale.mdb";
inline constexpr const char *kServerFile = "archivio_server.ini";

// True when the folder names a server archive.
bool isServerFolder(const QString &dataFolder);
// The folder's server settings ([PostgreSQL] host, porta, database, utente). Empty when the folder
// has none; an unreadable or incomplete file gives `error` and no value. A password written in the
// file is never read: it comes from libpq's password file or from the operator.
std::optional<ServerArchive> readServer(const QString &dataFolder, QString *error);
// Writes the settings file (never a password).
bool writeServer(const QString &dataFolder, const ServerArchive &server, QString *error);

// The password typed at login for the server archive: kept in memory for this run only.
void setSessionPassword(const QString &password);
QString sessionPassword();

// Opens `db` on the folder's archive (upgrading an older one). Throws EngineError: 3024 when the
// folder has no archive, 3029 when the server wants a password not given.
void open(Database &db, const QString &dataFolder);
// True when `db` is open on the archive of `dataFolder`.
bool isOpenOn(const Database &db, const QString &dataFolder);
// "Archivio: <file>" or "Archivio: PostgreSQL ..." for the status bar and the options window.
QString describe(const Database &db);

} // namespace data::archive
