#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace data {
class Database;
}

// The users of the program (table `password`): plain logic shared by the login dialog and the users
// window. Passwords are kept as Argon2id hashes; a row written by an older release may still hold
// the clear text, which is replaced by its hash at the first successful login.
namespace app::users {

struct UserRow
{
    qint64 rowId = 0;       // the engine's row id (the table has no key column of its own)
    QString name;           // nome_utente, as stored
    QString storedPassword; // password column: a hash, or clear text in an older database
};

// Every row, in table order. Throws data::EngineError.
QList<UserRow> loadUsers(const data::Database &db);
int countUsers(const data::Database &db);

// The login check. Names and passwords are compared trimmed; the name is case-sensitive. Returns the
// matched row's name (as stored) or nothing. A matching row that still holds a clear-text password
// is re-hashed in the table. Throws data::EngineError only when the re-hash cannot be written.
std::optional<QString> checkLogin(const data::Database &db, const QList<UserRow> &users,
                                  const QString &typedName, const QString &typedPassword);

// Adds a user with the hash of the trimmed password. Throws data::EngineError (3022 when the name
// exists).
void addUser(const data::Database &db, const QString &name, const QString &password);
// Renames the row and, when `newPassword` is given, replaces its password hash.
void changeUser(const data::Database &db, qint64 rowId, const QString &name,
                const std::optional<QString> &newPassword);

// The name of the user with full rights.
inline QString administratorName()
{
    return QStringLiteral("administrator");
}

} // namespace app::users
