#include "data/tipi_documento_store.h"

#include "data/database.h"

#include <QSqlQuery>

namespace data {

namespace {

// The platform's table of document types (see police::TipiDocumento): the data layer reads it only
// to offer its codes, it does not know the rest of the police tables.
constexpr int kTabellaTipiDocumento = 3;

} // namespace

QList<TipoDocumento> tipiDocumento(const Database &db)
{
    QList<TipoDocumento> out{{QStringLiteral("IDENT"), QStringLiteral("Carta d'identità")},
                             {QStringLiteral("IDELE"), QStringLiteral("Carta d'identità elettronica")},
                             {QStringLiteral("PASOR"), QStringLiteral("Passaporto")},
                             {QStringLiteral("PATEN"), QStringLiteral("Patente di guida")}};
    const auto presente = [&](const QString &codice) {
        for (const TipoDocumento &t : out)
            if (t.codice.compare(codice, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QSqlQuery q = db.run(QStringLiteral("SELECT Codice, Descrizione FROM cargos_tabelle WHERE Tabella = ? "
                                        "ORDER BY Descrizione, Codice"),
                         {kTabellaTipiDocumento});
    while (q.next()) {
        const QString codice = q.value(0).toString().trimmed();
        if (codice.isEmpty() || presente(codice))
            continue;
        out.append({codice, q.value(1).toString().simplified()});
    }
    return out;
}

QString testoTipoDocumento(const TipoDocumento &t)
{
    return t.descrizione.isEmpty() ? t.codice : t.codice + QStringLiteral(" - ") + t.descrizione;
}

} // namespace data
