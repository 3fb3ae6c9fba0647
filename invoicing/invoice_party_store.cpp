/*
 * Reads and writes the invoice customers, the issuer row and the Mastrino rates through
 * data::Database, each as one plain function around one or two statements. Customer reads share
 * one column list and one row mapper, so the SELECT order in kSelectClienti and the value indices
 * in daRiga must change together. Every write runs inside db.transaction, and each insert reads
 * lastInsertId inside that same transaction. Nothing here catches engine errors; the list window
 * catches data::EngineError around these calls.
 */
#include "invoicing/invoice_party_store.h"

#include "data/database.h"
#include "data/format.h"

#include <QSqlQuery>

namespace invoicing {

namespace {

// The column order is the index order daRiga reads: 8 is privacy, 12 is Telefono.
const char kSelectClienti[] =
    "SELECT ID_Cliente, Cliente, Via, Citta, Provincia, Cap, Partita_iva, Codice_univoco, "
    "privacy, e_mail, Codice_Fiscale, Iban, Telefono FROM clienti_fatturazione";

ClienteFattura daRiga(const QSqlQuery &q)
{
    ClienteFattura c;
    c.id = q.value(0).toLongLong();
    c.cliente = q.value(1).toString();
    c.via = q.value(2).toString();
    c.citta = q.value(3).toString();
    c.provincia = q.value(4).toString();
    c.cap = q.value(5).toString();
    c.partitaIva = q.value(6).toString();
    c.codiceUnivoco = q.value(7).toString();
    // privacy comes back through fmt::fromYesNo, the reverse of the fmt::yesNo used by every write
    // of that column.
    c.privacy = data::fmt::fromYesNo(q.value(8));
    c.email = q.value(9).toString();
    c.codiceFiscale = q.value(10).toString();
    c.iban = q.value(11).toString();
    c.telefono = q.value(12).toString();
    return c;
}

} // namespace

std::vector<ClienteFattura> clientiFattura(const data::Database &db, const QString &testo)
{
    QString sql = QString::fromLatin1(kSelectClienti);
    QVariantList params;
    // An empty testo adds no WHERE and lists every customer; a non-empty one is bound as a
    // parameter after data::escapeLike, never spliced into the SQL text.
    if (!testo.isEmpty()) {
        sql += QStringLiteral(" WHERE LOWER(Cliente) ") + QLatin1String(data::kLikeContainsAnyCase);
        params << data::escapeLike(testo);
    }
    // NULLS FIRST puts customers without a name at the top, and ID_Cliente orders equal names so
    // the list comes back the same each time.
    sql += QStringLiteral(" ORDER BY LOWER(Cliente) NULLS FIRST, ID_Cliente");
    QSqlQuery q = db.run(sql, params);
    std::vector<ClienteFattura> out;
    while (q.next())
        out.push_back(daRiga(q));
    return out;
}

std::optional<ClienteFattura> trovaClienteFattura(const data::Database &db, const QString &codice)
{
    // Example: " it 12345678901 " becomes "IT12345678901" (13 characters) and then "12345678901";
    // a 16-character fiscal code that starts with IT keeps its prefix.
    QString k = codice.simplified().remove(QLatin1Char(' ')).toUpper();
    if (k.startsWith(QLatin1String("IT")) && k.size() == 13)
        k = k.mid(2);
    if (k.isEmpty())
        return std::nullopt;
    // The stored codes get the same trim, blank removal and upper case in SQL, so both sides are
    // compared in one form; k is bound once per placeholder, and the VAT number matches with or
    // without its IT prefix.
    QSqlQuery q = db.run(QString::fromLatin1(kSelectClienti) +
                             QStringLiteral(" WHERE UPPER(REPLACE(TRIM(Codice_Fiscale), ' ', '')) = ? "
                                            "OR UPPER(REPLACE(TRIM(Partita_iva), ' ', '')) IN (?, 'IT' || ?) "
                                            "ORDER BY ID_Cliente LIMIT 1"),
                         {k, k, k});
    if (!q.next())
        return std::nullopt;
    return daRiga(q);
}

qint64 inserisciClienteFattura(const data::Database &db, const ClienteFattura &c)
{
    QString univoco = c.codiceUnivoco;
    // left(7) of a shorter code can never equal the seven zeros, so "000000" is stored as typed.
    if (univoco.left(7) == QStringLiteral("0000000"))
        univoco.clear();
    qint64 id = 0;
    db.transaction([&] {
        db.run(
            QStringLiteral("INSERT INTO clienti_fatturazione (Cliente, Via, Citta, Provincia, Cap, Telefono, "
                           "Partita_iva, Codice_univoco, privacy, e_mail, Codice_Fiscale, Iban) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
            {c.cliente, c.via, c.citta, c.provincia, c.cap, c.telefono, c.partitaIva, univoco,
             data::fmt::yesNo(c.privacy), c.email, c.codiceFiscale, c.iban});
        // Read inside the transaction, so the key is the one of the row just inserted.
        id = db.lastInsertId();
    });
    return id;
}

void modificaClienteFattura(const data::Database &db, const ClienteFattura &c)
{
    // The column lengths of the table: a longer text typed in the grid is cut, not refused.
    const QString iban = c.iban.left(27);
    db.transaction([&] {
        db.run(
            QStringLiteral("UPDATE clienti_fatturazione SET Cliente = ?, Via = ?, Citta = ?, Provincia = ?, "
                           "Cap = ?, Partita_iva = ?, Codice_univoco = ?, e_mail = ?, Codice_Fiscale = ?, "
                           "Iban = ? WHERE ID_Cliente = ?"),
            {c.cliente.left(100), c.via.left(40), c.citta.left(30), c.provincia.left(2), c.cap.left(5),
             c.partitaIva.left(11), c.codiceUnivoco.left(12), c.email.left(70), c.codiceFiscale.left(16),
             iban.isEmpty() ? QStringLiteral(".") : iban, c.id});
    });
}

void impostaPrivacy(const data::Database &db, qint64 id, bool consenso)
{
    db.transaction([&] {
        db.run(QStringLiteral("UPDATE clienti_fatturazione SET privacy = ? WHERE ID_Cliente = ?"),
               {data::fmt::yesNo(consenso), id});
    });
}

void eliminaClienteFattura(const data::Database &db, qint64 id)
{
    db.transaction(
        [&] { db.run(QStringLiteral("DELETE FROM clienti_fatturazione WHERE ID_Cliente = ?"), {id}); });
}

std::optional<Ditta> leggiDitta(const data::Database &db)
{
    // ORDER BY ID with a single next() takes the lowest key when several rows exist.
    QSqlQuery q =
        db.run(QStringLiteral("SELECT ID, Ragione_Sociale, Indirizzo, Citta, Cap, Provincia, Nazione, "
                              "Partita_Iva FROM Ragione_Sociale_ditta ORDER BY ID"));
    if (!q.next())
        return std::nullopt;
    Ditta d;
    d.id = q.value(0).toLongLong();
    d.ragioneSociale = q.value(1).toString();
    d.indirizzo = q.value(2).toString();
    d.citta = q.value(3).toString();
    d.cap = q.value(4).toString();
    d.provincia = q.value(5).toString();
    d.nazione = q.value(6).toString();
    d.partitaIva = q.value(7).toString();
    return d;
}

qint64 salvaDitta(const data::Database &db, const Ditta &ditta)
{
    qint64 id = ditta.id;
    // One list serves both statements because their placeholders follow the same order; the UPDATE
    // appends the key for its WHERE.
    const QVariantList campi{ditta.ragioneSociale, ditta.indirizzo, ditta.citta,     ditta.cap,
                             ditta.provincia,      ditta.nazione,   ditta.partitaIva};
    db.transaction([&] {
        // Any id of 0 or more updates; only the default -1 of a Ditta never read inserts.
        if (id >= 0) {
            db.run(QStringLiteral(
                       "UPDATE Ragione_Sociale_ditta SET Ragione_Sociale = ?, Indirizzo = ?, Citta = ?, "
                       "Cap = ?, Provincia = ?, Nazione = ?, Partita_Iva = ? WHERE ID = ?"),
                   campi + QVariantList{id});
        } else {
            db.run(
                QStringLiteral("INSERT INTO Ragione_Sociale_ditta (Ragione_Sociale, Indirizzo, Citta, Cap, "
                               "Provincia, Nazione, Partita_Iva) VALUES (?,?,?,?,?,?,?)"),
                campi);
            id = db.lastInsertId();
        }
    });
    return id;
}

QList<data::Money> aliquoteMastrino(const data::Database &db, int quante)
{
    // Rows with a NULL rate sort first and take places among the `quante` returned.
    QSqlQuery q = db.run(QStringLiteral("SELECT Iva FROM Mastrino ORDER BY Iva ASC NULLS FIRST"));
    QList<data::Money> out;
    // quante of 0 or less returns an empty list without reading a row.
    while (out.size() < quante && q.next()) {
        const QVariant v = q.value(0);
        // A rate stored as text "22.00" is read exactly; a REAL goes through its decimal value.
        const auto exact = data::Money::parseDot(v.toString());
        out.append(exact ? *exact : data::Money::fromDouble(v.toDouble()));
    }
    return out;
}

} // namespace invoicing
