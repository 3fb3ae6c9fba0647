/*
 * Reads and writes the few one-row tables of the options window through data::Database: the
 * receipt heading row in Settaggi_fissi and one counter table per Contatore, which colonnaDi maps
 * to a table and a column. Each save runs in a single transaction that first updates the existing
 * row and inserts a row only when the update touched none, so an empty table or a missing row gets
 * created instead of losing the value.
 */
#include "app/options/opzioni_store.h"

#include "data/database.h"

namespace app::options::store {

namespace {

struct Colonna
{
    const char *tabella;
    const char *colonna;
};

// Iva, and any value outside the three cases, falls through to the final return, so it reads and
// writes Aliquota.
Colonna colonnaDi(Contatore c)
{
    switch (c) {
    case Contatore::NumeroFattura:
        return {"Num_fatture", "Fatt_Num"};
    case Contatore::NumeroPreventivo:
        return {"Num_Preventivi", "prev_num"};
    case Contatore::Iva:
        break;
    }
    return {"Aliquota", "Aliquota"};
}

// Gives exactly five lines whatever comes in: three lines gain two empty ones, seven are cut to
// the first five. The r.at(0)..r.at(4) calls in salvaIntestazione rely on this.
QStringList cinqueRighe(const QStringList &righe)
{
    QStringList out = righe.mid(0, kRigheIntestazione);
    while (out.size() < kRigheIntestazione)
        out << QString();
    return out;
}

} // namespace

std::optional<Intestazione> leggiIntestazione(const data::Database &db)
{
    auto q = db.run(QStringLiteral("SELECT ID_Settaggi, Prima_Riga, Seconda_Riga, Terza_Riga, Quarta_Riga, "
                                   "Quinta_Riga FROM Settaggi_fissi ORDER BY ID_Settaggi LIMIT 1"));
    // An empty table gives no heading, unlike a row whose five columns are empty.
    if (!q.next())
        return std::nullopt;
    Intestazione i;
    i.id = q.value(0).toLongLong();
    for (int k = 1; k <= kRigheIntestazione; ++k)
        i.righe << q.value(k).toString();
    return i;
}

qint64 salvaIntestazione(const data::Database &db, qint64 id, const QStringList &righe)
{
    const QStringList r = cinqueRighe(righe);
    qint64 scritta = id;
    db.transaction([&] {
        if (id > 0) {
            auto q = db.run(QStringLiteral("UPDATE Settaggi_fissi SET Prima_Riga = ?, Seconda_Riga = ?, "
                                           "Terza_Riga = ?, Quarta_Riga = ?, Quinta_Riga = ? "
                                           "WHERE ID_Settaggi = ?"),
                            {r.at(0), r.at(1), r.at(2), r.at(3), r.at(4), id});
            // When no row matched, because the row was deleted meanwhile, the code falls through
            // to the insert and scritta becomes the new key.
            if (q.numRowsAffected() > 0)
                return;
        }
        db.run(QStringLiteral("INSERT INTO Settaggi_fissi (Prima_Riga, Seconda_Riga, Terza_Riga, "
                              "Quarta_Riga, Quinta_Riga) VALUES (?, ?, ?, ?, ?)"),
               {r.at(0), r.at(1), r.at(2), r.at(3), r.at(4)});
        scritta = db.lastInsertId();
    });
    return scritta;
}

QString leggiContatore(const data::Database &db, Contatore c)
{
    const Colonna col = colonnaDi(c);
    // The table and column are formatted into the SQL because placeholders cannot stand for names;
    // they come only from colonnaDi. An invalid or NULL result gives an empty string.
    const QVariant v = db.scalar(
        QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(col.colonna), QLatin1String(col.tabella)));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

bool salvaContatore(const data::Database &db, Contatore c, const QString &testo)
{
    bool numero = false;
    // " 42 " gives 42; an empty text or "4a" fails the conversion, and the function returns false
    // without touching the table.
    const qlonglong valore = testo.trimmed().toLongLong(&numero);
    if (!numero)
        return false;
    const Colonna col = colonnaDi(c);
    const QString tabella = QLatin1String(col.tabella);
    const QString colonna = QLatin1String(col.colonna);
    db.transaction([&] {
        // With no WHERE the update writes every row of the table; on its one row that is the
        // counter, and zero rows affected means an empty table that gets the insert.
        auto q = db.run(QStringLiteral("UPDATE %1 SET %2 = ?").arg(tabella, colonna), {valore});
        if (q.numRowsAffected() == 0)
            db.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(tabella, colonna), {valore});
    });
    return true;
}

} // namespace app::options::store
