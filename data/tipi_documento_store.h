#pragma once

#include <QList>
#include <QString>

namespace data {
class Database;

// The identity documents the police platform accepts, as the customer's and the additional driver's
// boxes offer them: the platform's code is what is stored.
struct TipoDocumento
{
    QString codice;      // "IDENT", "PASOR", ...
    QString descrizione; // as the operator reads it
};

// The documents a desk sees every day first (identity card, electronic identity card, passport,
// driving licence), then every other row of the platform's table of document types kept in the
// archive, by description. A code is listed once; the platform's description is not shown for the
// four common ones, whose Italian names the operator knows.
QList<TipoDocumento> tipiDocumento(const Database &db);

// "IDENT - Carta d'identità": how a type is shown in a list.
QString testoTipoDocumento(const TipoDocumento &t);

} // namespace data
