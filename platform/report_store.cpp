/*
 * Reads chosen columns of one SQLite table as rows of strings for the report engine. Table and
 * column names are checked against a plain-identifier pattern before they are quoted into the
 * query text, since SQL cannot take names as bound parameters.
 */
#include "platform/report_store.h"

#include "data/database.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace platform::report {

bool nomeSemplice(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QList<QStringList> leggiTabella(const QString &path, const QString &table, const QStringList &columns)
{
    // An empty column list is refused as well, since there would be nothing to select.
    if (!nomeSemplice(table) || columns.isEmpty())
        throw data::EngineError(data::ErrSyntax, QStringLiteral("Nome di tabella non valido: %1").arg(table));
    QStringList quoted;
    for (const QString &c : columns) {
        if (!nomeSemplice(c))
            throw data::EngineError(data::ErrSyntax, QStringLiteral("Nome di colonna non valido: %1").arg(c));
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    }
    data::Database db;
    db.open(path, false);
    QList<QStringList> out;
    {
        // The print files are always local SQLite files: their rows come back in the order they were
        // added by following the row number.
        auto q = db.run(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                            .arg(quoted.join(QStringLiteral(", ")), table));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < columns.size(); ++i)
                row << q.value(i).toString();
            out.append(row);
        }
    }
    db.close();
    return out;
}

} // namespace platform::report
