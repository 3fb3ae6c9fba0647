#pragma once

#include "data/money.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace data {
class Database;
}

// The two parties of an electronic invoice as the database keeps them: the invoice customers
// (clienti_fatturazione) and the issuer's own row (Ragione_Sociale_ditta), plus the VAT rates the
// editor offers (Mastrino). Plain functions, no widgets: the invoicing windows call these.
namespace invoicing {

// One invoice customer as the list shows it and the editor receives it.
struct ClienteFattura
{
    qint64 id = 0;
    bool privacy = false;
    QString cliente, via, citta, provincia, cap, partitaIva, codiceFiscale, codiceUnivoco, email, iban;
    QString telefono; // stored by the new-customer dialog; the list does not show it
};

// Every invoice customer ordered by name regardless of case, or (non-empty `testo`) those whose name
// contains `testo` in any case, accented letters included ("è" finds "È"), every character literal
// (apostrophes, % and _ included).
std::vector<ClienteFattura> clientiFattura(const data::Database &db, const QString &testo = QString());
// The invoice customer whose fiscal code or VAT number is `codice` (blanks, case and a leading "IT"
// on the VAT number ignored); the oldest one when several match, nullopt when none does or `codice`
// is empty.
std::optional<ClienteFattura> trovaClienteFattura(const data::Database &db, const QString &codice);
// Inserts a customer (its `id` is ignored) and returns the key the engine gave it. A recipient code
// whose first seven characters are "0000000" is stored empty: that code means "none".
qint64 inserisciClienteFattura(const data::Database &db, const ClienteFattura &c);
// Rewrites name, address, VAT number, fiscal code, recipient code, e-mail and IBAN of customer `c.id`
// (consent and telephone stay as they are). Each text is cut to its column's length, and an empty
// IBAN is stored as "." as the list always did.
void modificaClienteFattura(const data::Database &db, const ClienteFattura &c);
// Sets or clears the customer's privacy consent.
void impostaPrivacy(const data::Database &db, qint64 id, bool consenso);
// Deletes one customer.
void eliminaClienteFattura(const data::Database &db, qint64 id);

// The issuer: the one row of Ragione_Sociale_ditta.
struct Ditta
{
    qint64 id = -1; // -1: not stored yet
    QString ragioneSociale, indirizzo, citta, cap, provincia, nazione, partitaIva;
};

// The issuer row (the first by key when a database holds more than one); nullopt without a row.
std::optional<Ditta> leggiDitta(const data::Database &db);
// Writes the issuer row back by its key; a database without the row gets it inserted instead of
// losing what was typed. Returns the row's key.
qint64 salvaDitta(const data::Database &db, const Ditta &ditta);

// The lowest `quante` VAT rates of Mastrino, lowest first.
QList<data::Money> aliquoteMastrino(const data::Database &db, int quante = 3);

} // namespace invoicing
