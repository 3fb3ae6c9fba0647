#include "app/users/user_store.h"

#include "data/database.h"
#include "data/passwords.h"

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

std::optional<QString> checkLogin(const data::Database &db, const QList<UserRow> &users,
                                  const QString &typedName, const QString &typedPassword)
{
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const QString password = typedPassword.trimmed();
    for (const UserRow &row : users) {
        if (row.name.trimmed() != name)
            continue;
        if (data::passwords::isHash(row.storedPassword)) {
            if (!data::passwords::verify(row.storedPassword, password))
                continue;
        } else {
            // A password kept in clear by an older release: compared as the original did, then
            // replaced by its hash so that it is never kept in clear again.
            if (row.storedPassword.trimmed() != password)
                continue;
            db.run(QStringLiteral("UPDATE password SET password = ? WHERE rowid = ?"),
                   {hashOrThrow(password), row.rowId});
        }
        return row.name;
    }
    return std::nullopt;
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
