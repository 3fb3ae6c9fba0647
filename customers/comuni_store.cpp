#include "customers/comuni_store.h"

#include "data/database.h"

#include <QSqlQuery>

namespace customers::comuni {

QStringList elenco(const data::Database &db)
{
    QStringList names;
    QSqlQuery q = db.run(QStringLiteral("SELECT DISTINCT citta FROM citta ORDER BY citta NULLS FIRST"));
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

std::optional<Riga> leggi(const data::Database &db, const QString &nome)
{
    // The shipped table holds trimmed upper-case names, which the index finds at once; a table
    // filled by hand may not, so it is searched the slow way before giving up.
    const QString order = QStringLiteral(" ORDER BY CASE WHEN attivo = 1 THEN 0 ELSE 1 END, rowid LIMIT 1");
    QSqlQuery q =
        db.run(QStringLiteral("SELECT citta, provincia, codice_catastale FROM citta WHERE citta = ?") + order,
               {nome});
    if (!q.next()) {
        q = db.run(QStringLiteral("SELECT citta, provincia, codice_catastale FROM citta "
                                  "WHERE upper(trim(citta)) = ?") +
                       order,
                   {nome});
        if (!q.next())
            return std::nullopt;
    }
    return Riga{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                q.value(2).toString().trimmed()};
}

} // namespace customers::comuni
