/*
 * Reads and writes vehicle rows in Veicoli_anagrafica and one extras row per vehicle in
 * Estensione_Veicolo through data::Database, and checks the texts typed in the registry grid.
 * Every read shares the column list kColumns and the positional reader readAll, so the two must
 * change together. Every write runs inside db.transaction; saveDettagli joins the extras and the
 * communication data in one transaction through scriviExtras. Grid texts pass checkCell column by
 * column before vehicleFromRow builds a Vehicle from them. Yes/no choices are stored as -1, 0 or
 * NULL and shown as "Sì", "No" or "".
 */
#include "vehicles/fleet_store.h"

#include "data/database.h"
#include "data/format.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vehicles::fleet {

namespace {

// The order here fixes the indexes readAll reads by position (0 is Id_Veicolo, 13 is
// Blocco_Motore), so a new column is appended here and read there.
const QString kColumns = QStringLiteral("Id_Veicolo, Tipo_Veicolo, Marca, Modello, Targa, Cilindrata, "
                                        "Km_Iniziali, Notes, Altro, Data_Arrivo, Impegnato, Colore, Gps, "
                                        "Blocco_Motore");

// -1 yes, 0 no, NULL not said.
std::optional<bool> siNoDaDb(const QVariant &v)
{
    // A NULL column is "not said" rather than false; any non-zero value, not only -1, reads as
    // yes.
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong() != 0;
}

QVariant siNoPerDb(std::optional<bool> v)
{
    // A typed null makes the bound parameter write SQL NULL for "not said".
    if (!v)
        return QVariant(QMetaType(QMetaType::LongLong));
    // Yes is written as -1, the stored convention that siNoDaDb reads back.
    return QVariant::fromValue<qlonglong>(*v ? -1 : 0);
}

QVariant colorePerDb(const QString &colore)
{
    // simplified trims and collapses inner blanks, so "  rosso   scuro " is stored as "rosso
    // scuro" and a blank colour as NULL.
    const QString c = colore.simplified();
    return c.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(c);
}

// Reads rows until the query is exhausted; an empty result gives an empty list.
QList<Vehicle> readAll(QSqlQuery &q)
{
    QList<Vehicle> out;
    while (q.next()) {
        Vehicle v;
        v.id = q.value(0).toLongLong();
        v.tipo = q.value(1).toString();
        v.marca = q.value(2).toString();
        v.modello = q.value(3).toString();
        v.targa = q.value(4).toString();
        v.cilindrata = q.value(5).toString();
        v.km = q.value(6).toLongLong();
        v.notes = q.value(7).toString();
        v.altro = q.value(8).toString();
        v.dataArrivo = data::fmt::dateFromDb(q.value(9));
        // Impegnato goes through the shared yes/no helper into a plain bool, so unlike Gps it has
        // no "not said" state.
        v.impegnato = data::fmt::fromYesNo(q.value(10));
        v.polizia.colore = q.value(11).toString();
        v.polizia.gps = siNoDaDb(q.value(12));
        v.polizia.bloccoMotore = siNoDaDb(q.value(13));
        out << v;
    }
    return out;
}

} // namespace

QList<Vehicle> loadAll(const data::Database &db)
{
    // NULLS FIRST puts vehicles without a make at the top; Id_Veicolo orders equal makes, so the
    // list keeps the same order between loads.
    auto q = db.run(
        QStringLiteral("SELECT %1 FROM Veicoli_anagrafica ORDER BY LOWER(Marca) NULLS FIRST, Id_Veicolo")
            .arg(kColumns));
    return readAll(q);
}

QList<Vehicle> search(const data::Database &db, const QString &field, const QString &text)
{
    // The field name comes from a fixed list, never from the typed text.
    static const QStringList allowed{QStringLiteral("Marca"), QStringLiteral("Modello"),
                                     QStringLiteral("Targa")};
    // The field name is spliced into the SQL, so only the three allowed names reach the query; any
    // other returns at once without querying.
    if (!allowed.contains(field))
        return {};
    // The typed text passes through data::escapeLike and is bound as a parameter, never spliced
    // into the SQL.
    auto q = db.run(
        QStringLiteral("SELECT %1 FROM Veicoli_anagrafica WHERE LOWER(%2) %3 ORDER BY LOWER(%2), Id_Veicolo")
            .arg(kColumns, field, QLatin1String(data::kLikeContainsAnyCase)),
        {data::escapeLike(text)});
    return readAll(q);
}

qint64 insert(const data::Database &db, const Vehicle &v)
{
    qint64 id = 0;
    db.transaction([&] {
        // Impegnato is not in the column list, so the new row gets the table's default for it.
        db.run(QStringLiteral(
                   "INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Cilindrata, "
                   "Km_Iniziali, Notes, Altro, Data_Arrivo, Colore, Gps, Blocco_Motore) VALUES (?, ?, ?, "
                   "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {v.tipo, v.marca, v.modello, v.targa, v.cilindrata, QVariant::fromValue<qlonglong>(v.km),
                v.notes, v.altro, data::fmt::dateToDb(v.dataArrivo), colorePerDb(v.polizia.colore),
                siNoPerDb(v.polizia.gps), siNoPerDb(v.polizia.bloccoMotore)});
        // Read inside the transaction, straight after the INSERT, so the key belongs to this row.
        id = db.lastInsertId();
    });
    return id;
}

void update(const data::Database &db, const Vehicle &v)
{
    db.transaction([&] {
        // Colore, Gps, Blocco_Motore and Impegnato are not in the SET list, so a grid edit keeps
        // what the details window saved. Both updates commit or fail together, and bookings
        // already of the new type are left untouched.
        db.run(QStringLiteral(
                   "UPDATE Veicoli_anagrafica SET Tipo_Veicolo = ?, Marca = ?, Modello = ?, Targa = ?, "
                   "Cilindrata = ?, Km_Iniziali = ?, Notes = ?, Altro = ?, Data_Arrivo = ? "
                   "WHERE Id_Veicolo = ?"),
               {v.tipo, v.marca, v.modello, v.targa, v.cilindrata, QVariant::fromValue<qlonglong>(v.km),
                v.notes, v.altro, data::fmt::dateToDb(v.dataArrivo), QVariant::fromValue<qlonglong>(v.id)});
        // The vehicle's active bookings count among its type's: they follow it to its new type, so
        // that a check of "one of a type" finds them by the booking's own type.
        db.run(QStringLiteral("UPDATE Prenotazione SET Tipo_Veicolo = ? WHERE Id_Veicolo = ? AND Stato = "
                              "'attiva' AND (Tipo_Veicolo IS NULL OR Tipo_Veicolo <> ?)"),
               {v.tipo, QVariant::fromValue<qlonglong>(v.id), v.tipo});
    });
}

void remove(const data::Database &db, qint64 id)
{
    db.transaction([&] {
        db.run(QStringLiteral("DELETE FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"),
               {QVariant::fromValue<qlonglong>(id)});
    });
}

void unlock(const data::Database &db, qint64 id)
{
    db.transaction([&] {
        // Writes 0, the "no" value that the yes/no reading expects.
        db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = 0 WHERE Id_Veicolo = ?"),
               {QVariant::fromValue<qlonglong>(id)});
    });
}

std::optional<Vehicle> find(const data::Database &db, qint64 id)
{
    auto q = db.run(QStringLiteral("SELECT %1 FROM Veicoli_anagrafica WHERE Id_Veicolo = ?").arg(kColumns),
                    {QVariant::fromValue<qlonglong>(id)});
    // Id_Veicolo is the key, so the list holds at most one vehicle; no row gives nullopt.
    const auto all = readAll(q);
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

QString formatKm(qint64 km)
{
    // "#,##0" the Italian way, whatever the environment's locale.
    static const QLocale it(QLocale::Italian, QLocale::Italy);
    // Built once; 12345 gives "12.345" and 1234567 gives "1.234.567".
    return it.toString(km);
}

std::optional<qint64> parseKm(const QString &text)
{
    const QString t = text.trimmed();
    // An empty box means 0 km, not an error.
    if (t.isEmpty())
        return 0;
    // Up to 18 plain digits, so the value always fits in qint64.
    static const QRegularExpression plain(QStringLiteral("^\\d{1,18}$"));
    // One to three leading digits and one to five groups of three, again at most 18 digits:
    // "12.345" passes, "1.2345" and "12,345" fail.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(\\.\\d{3}){1,5}$"));
    if (!plain.match(t).hasMatch() && !grouped.match(t).hasMatch())
        return std::nullopt;
    QString digits = t;
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QDate> parseArrivalDate(const QString &text)
{
    const QString t = text.trimmed();
    // An invalid QDate inside the optional is "no date", which is distinct from nullopt for a
    // rejected text.
    if (t.isEmpty())
        return QDate();
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // Two-digit years pivot at 30: "5/3/29" gives 2029, "5/3/30" gives 1930.
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;
    // QDate rejects impossible days, so "29/02/2023" becomes invalid and returns nullopt, while
    // "29/02/2024" passes.
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString checkCell(int col, const QString &text)
{
    // Length is counted on the raw text, blanks included, unlike cilindrata and km, which are
    // trimmed first.
    auto tooLong = [&](const QString &name, int max) -> QString {
        if (text.size() > max)
            return QStringLiteral(
                       "IL CAMPO %1 AMMETTE AL MASSIMO %2 CARATTERI.\nIL VALORE NON E' STATO SALVATO.")
                .arg(name)
                .arg(max);
        return {};
    };
    switch (col) {
    case 1:
        return tooLong(QStringLiteral("TIPO VEICOLO"), kMaxTipo);
    case 2:
        return tooLong(QStringLiteral("MARCA"), kMaxMarca);
    case 3:
        return tooLong(QStringLiteral("MODELLO"), kMaxModello);
    case 4:
        return tooLong(QStringLiteral("TARGA"), kMaxTarga);
    case 5: {
        static const QRegularExpression digits(QStringLiteral("^\\d*$"));
        // An empty cilindrata matches \d* and is accepted.
        if (!digits.match(text.trimmed()).hasMatch() || text.trimmed().size() > kMaxCilindrata)
            return QStringLiteral("LA CILINDRATA DEVE ESSERE UN NUMERO DI AL MASSIMO 4 CIFRE.\n"
                                  "IL VALORE NON E' STATO SALVATO.");
        return {};
    }
    case 6:
        if (!parseKm(text) || text.trimmed().remove(QLatin1Char('.')).size() > kMaxKm)
            return QStringLiteral("I KM DEVONO ESSERE UN NUMERO INTERO (SOLO CIFRE, ES. 12345 O 12.345).\n"
                                  "IL VALORE NON E' STATO SALVATO.");
        return {};
    case 7:
        return tooLong(QStringLiteral("NOTE"), kMaxNotes);
    case 8:
        return tooLong(QStringLiteral("ALTRO"), kMaxAltro);
    case 9:
        if (!parseArrivalDate(text))
            return QStringLiteral("LA DATA DI ARRIVO NON E' VALIDA: SCRIVERLA COME GG/MM/AAAA.\n"
                                  "IL VALORE NON E' STATO SALVATO.");
        return {};
    // Columns outside 1..9 are always accepted.
    default:
        return {};
    }
}

RowCheck vehicleFromRow(qint64 id, const QStringList &c)
{
    RowCheck out;
    // With fewer than 9 texts only the message is set: badColumn stays 0 and there is no vehicle.
    // Texts beyond the ninth are ignored.
    if (c.size() < 9) {
        out.message = QStringLiteral("RIGA INCOMPLETA");
        return out;
    }
    // Column n is c[n-1]; the first failing column ends the check.
    for (int col = 1; col <= 9; ++col) {
        const QString msg = checkCell(col, c.at(col - 1));
        if (!msg.isEmpty()) {
            out.message = msg;
            out.badColumn = col;
            return out;
        }
    }
    Vehicle v;
    v.id = id;
    v.tipo = c.at(0);
    v.marca = c.at(1);
    v.modello = c.at(2);
    // Only the plate is upper-cased and the cilindrata trimmed; the other texts are kept as typed.
    v.targa = c.at(3).toUpper();
    v.cilindrata = c.at(4).trimmed();
    // Dereferencing relies on checkCell having accepted columns 6 and 9 above.
    v.km = *parseKm(c.at(5));
    v.notes = c.at(6);
    v.altro = c.at(7);
    v.dataArrivo = *parseArrivalDate(c.at(8));
    out.vehicle = v;
    return out;
}

std::optional<Extras> loadExtras(const data::Database &db, qint64 vehicleId)
{
    // ORDER BY rowid makes the earliest row win when an older file holds several for the vehicle.
    auto q = db.run(QStringLiteral("SELECT Km_Eccedenza, Franchigia_RCA, Franchigia_Casco, Franchigia_Furto, "
                                   "Km_Inclusi FROM Estensione_Veicolo WHERE Relazione = ? ORDER BY rowid"),
                    {QVariant::fromValue<qlonglong>(vehicleId)});
    if (!q.next())
        return std::nullopt;
    Extras e{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    // A NULL Km_Inclusi leaves kmInclusi empty, meaning unlimited kilometres.
    if (!q.value(4).isNull())
        e.kmInclusi = q.value(4).toLongLong();
    return e;
}

namespace {

// One row per vehicle: whatever rows an older file holds for the vehicle are replaced by one. Inside
// the caller's transaction, so a failure leaves the previous row in place.
void scriviExtras(const data::Database &db, qint64 vehicleId, const Extras &e)
{
    const QVariant id = QVariant::fromValue<qlonglong>(vehicleId);
    // Delete-then-insert leaves exactly one row; run outside a transaction, a failed insert would
    // leave none.
    db.run(QStringLiteral("DELETE FROM Estensione_Veicolo WHERE Relazione = ?"), {id});
    // An absent kmInclusi is bound as a null QVariant and stored as NULL.
    db.run(QStringLiteral("INSERT INTO Estensione_Veicolo (Relazione, Km_Eccedenza, Franchigia_RCA, "
                          "Franchigia_Casco, Franchigia_Furto, Km_Inclusi) VALUES (?, ?, ?, ?, ?, ?)"),
           {id, e.kmEccedenza, e.franchigiaRca, e.franchigiaCasco, e.franchigiaFurto,
            e.kmInclusi ? QVariant::fromValue<qlonglong>(*e.kmInclusi) : QVariant()});
}

} // namespace

void saveExtras(const data::Database &db, qint64 vehicleId, const Extras &e)
{
    db.transaction([&] { scriviExtras(db, vehicleId, e); });
}

void saveDettagli(const data::Database &db, qint64 vehicleId, const Extras &extras,
                  const DatiComunicazione &polizia)
{
    // The extras and the Veicoli_anagrafica update commit together or not at all.
    db.transaction([&] {
        scriviExtras(db, vehicleId, extras);
        db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Colore = ?, Gps = ?, Blocco_Motore = ? WHERE "
                              "Id_Veicolo = ?"),
               {colorePerDb(polizia.colore), siNoPerDb(polizia.gps), siNoPerDb(polizia.bloccoMotore),
                QVariant::fromValue<qlonglong>(vehicleId)});
    });
}

QString testoSiNo(std::optional<bool> v)
{
    if (!v)
        return {};
    // The inverse of siNoDaTesto: nullopt gives the empty text.
    return *v ? QStringLiteral("Sì") : QStringLiteral("No");
}

std::optional<bool> siNoDaTesto(const QString &testo)
{
    const QString t = testo.trimmed();
    // Accepts "Sì" or "Si" in any case, after trimming; any other text, including an empty one,
    // gives nullopt.
    if (t.compare(QStringLiteral("Sì"), Qt::CaseInsensitive) == 0 ||
        t.compare(QStringLiteral("Si"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("No"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace vehicles::fleet
