#pragma once

#include <QString>
#include <QStringList>

// Copies of whole database files. A file that is open (by this program or another) is never copied
// byte by byte: a write landing half-way would leave a torn copy. The engine's online backup reads one
// consistent state of the database instead, while other connections go on writing.
namespace data {

class Database;

namespace backup {

// Writes the database open on `db` into `destination`. The copy is made in a temporary file beside
// `destination`, checked, and only then put in its place, so a failure leaves whatever was there
// before. The copy is a plain single file (no write-ahead log beside it). Throws EngineError.
void copyOpen(const Database &db, const QString &destination);
// The same from a database file this program does not hold open (opened read-only).
void copyFile(const QString &source, const QString &destination);

// Checks that `path` is a database this program can use: a database file, sound in every page
// (PRAGMA integrity_check), with every table of the program and a schema not newer than this
// program's. Returns an empty text when it is, else an Italian description of what is wrong.
QString check(const QString &path);

// The program's tables missing from the database open on `db`.
QStringList missingTables(const Database &db);

} // namespace backup
} // namespace data
