#pragma once

#include <QList>
#include <QString>

#include <functional>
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

// What a login attempt comes to.
struct LoginResult
{
    enum class Outcome {
        Refused,       // unknown name, wrong password, or an empty password typed
        Accepted,      // name and password match
        PasswordToSet, // the user has no password (an older row): one must be chosen now
    };
    Outcome outcome = Outcome::Refused;
    QString name; // the matched row's name, as stored (Accepted and PasswordToSet)
    qint64 rowId = 0;
    QString storedPassword; // what the row held, for setFirstPassword()
};

// Checks a password against a stored value (data::passwords::verify); replaceable in tests.
using PasswordCheck = std::function<bool(const QString &stored, const QString &password)>;

// The login check. Names and passwords are compared trimmed; the name is case-sensitive. An empty
// password is never accepted. Every attempt with a name costs one password check, whether the name
// exists or not (an unknown name is checked against a stand-in hash), so the time taken does not
// tell which names exist. A matching row that still holds a clear-text password is re-hashed in the
// table. Throws data::EngineError only when the re-hash cannot be written.
LoginResult checkLogin(const data::Database &db, const QList<UserRow> &users, const QString &typedName,
                       const QString &typedPassword, const PasswordCheck &check = {});

// Gives the user of `rowId`, found with no password, its first one (hashed, trimmed). False, and
// nothing written, when the row no longer holds `storedPassword` (someone set one meanwhile) or the
// password is empty. Throws data::EngineError.
bool setFirstPassword(const data::Database &db, qint64 rowId, const QString &storedPassword,
                      const QString &password);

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
