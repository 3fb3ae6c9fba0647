#include "app/users/user_store.h"

#include "data/database.h"
#include "data/passwords.h"

#include <QSqlQuery>

#include <algorithm>

namespace app::users {

namespace {
QString hashOrThrow(const QString &password)
{
    const QString h = data::passwords::hash(password.trimmed());
    if (h.isEmpty())
        throw data::EngineError(data::ErrOther,
                                QStringLiteral("Impossibile cifrare la password (memoria insufficiente)."));
    return h;
}
// A hash of no one's password, made once: an unknown name is checked against it.
const QString &standInHash()
{
    static const QString h = data::passwords::hash(QStringLiteral("nessun utente ha questa password"));
    return h;
}
} // namespace

QList<UserRow> loadUsers(const data::Database &db)
{
    QList<UserRow> out;
    QSqlQuery q = db.run(QStringLiteral("SELECT rowid, nome_utente, password FROM password ORDER BY rowid"));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

int countUsers(const data::Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM password")).toInt();
}

LoginResult checkLogin(const data::Database &db, const QList<UserRow> &users, const QString &typedName,
                       const QString &typedPassword, const PasswordCheck &check)
{
    using Outcome = LoginResult::Outcome;
    const PasswordCheck verify = check ? check : PasswordCheck(data::passwords::verify);
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return {};
    const QString password = typedPassword.trimmed();
    const auto row = std::find_if(users.cbegin(), users.cend(),
                                  [&](const UserRow &r) { return r.name.trimmed() == name; });
    if (row == users.cend()) {
        // As long as a known name would take: the time of an answer must not tell the names apart.
        verify(standInHash(), password);
        return {};
    }
    LoginResult found{Outcome::Refused, row->name, row->rowId, row->storedPassword};
    if (data::passwords::isHash(row->storedPassword)) {
        if (password.isEmpty()) {
            // Never let in on an empty password; a hash of the empty text asks for a real one.
            if (verify(row->storedPassword, QString()))
                found.outcome = Outcome::PasswordToSet;
            return found;
        }
        if (verify(row->storedPassword, password))
            found.outcome = Outcome::Accepted;
        return found;
    }
    // A password kept in clear by an older release: compared as the original did, then replaced by
    // its hash so that it is never kept in clear again. The stand-in check keeps the time the same.
    verify(standInHash(), password);
    const QString clear = row->storedPassword.trimmed();
    if (clear.isEmpty()) {
        // No password at all: it is not the empty one, it is one still to be chosen.
        found.outcome = Outcome::PasswordToSet;
        return found;
    }
    if (clear != password)
        return found;
    db.run(QStringLiteral("UPDATE password SET password = ? WHERE rowid = ?"),
           {hashOrThrow(password), row->rowId});
    found.outcome = Outcome::Accepted;
    return found;
}

bool setFirstPassword(const data::Database &db, qint64 rowId, const QString &storedPassword,
                      const QString &password)
{
    if (password.trimmed().isEmpty())
        return false;
    const QSqlQuery q = db.run(QStringLiteral("UPDATE password SET password = ? WHERE rowid = ? AND "
                                              "COALESCE(password, '') = COALESCE(?, '')"),
                               {hashOrThrow(password), rowId, storedPassword});
    return q.numRowsAffected() == 1;
}

void addUser(const data::Database &db, const QString &name, const QString &password)
{
    db.run(QStringLiteral("INSERT INTO password (nome_utente, password) VALUES (?, ?)"),
           {name, hashOrThrow(password)});
}

void changeUser(const data::Database &db, qint64 rowId, const QString &name,
                const std::optional<QString> &newPassword)
{
    if (newPassword)
        db.run(QStringLiteral("UPDATE password SET nome_utente = ?, password = ? WHERE rowid = ?"),
               {name, hashOrThrow(*newPassword), rowId});
    else
        db.run(QStringLiteral("UPDATE password SET nome_utente = ? WHERE rowid = ?"), {name, rowId});
}

} // namespace app::users
