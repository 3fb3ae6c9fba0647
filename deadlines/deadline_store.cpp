/*
 * Runs the deadline and pickup searches on the archive and turns their rows into Righe tables of
 * display texts, plus plain lists of dates for the year calendar. The contract searches share
 * kSelect, with a WHERE clause placed between it and the fixed kOrdine; the booking searches share
 * kRitiri. The Q and R enums index those SELECTs' columns and must keep their order. Every day
 * range is a half-open pair of ISO texts from inizioGiorno, compared as text with the stored
 * dates. Each Righe holds its cells row after row, with one consegnata flag per row filled in
 * step.
 */
#include "deadlines/deadline_store.h"

#include "data/database.h"
#include "data/format.h"
#include "data/row_reader.h"

namespace deadlines {

namespace {

// Columns of the searches, in this order; the grid's columns 1..14 follow from them.
const char kSelect[] =
    "SELECT Anagrafica_Cliente.Cliente, Anagrafica_Cliente.Via, Anagrafica_Cliente.Telefono, "
    "Anagrafica_Cliente.Cellulare, Noleggio_Veicolo.Data_Uscita, Noleggio_Veicolo.Ora_Uscita, "
    "Veicoli_anagrafica.Marca, Veicoli_anagrafica.Modello, Veicoli_anagrafica.Targa, "
    "Noleggio_Veicolo.Data_ora_Rientro_pattuito, Noleggio_Veicolo.Consegnata, Noleggio_Veicolo.Id_Noleggio, "
    "Noleggio_Veicolo.Id_relazione_cliente, Noleggio_Veicolo.Id_Rel_Noleggio "
    "FROM Veicoli_anagrafica INNER JOIN (Anagrafica_Cliente INNER JOIN Noleggio_Veicolo "
    "ON Anagrafica_Cliente.Id_Cliente = Noleggio_Veicolo.Id_relazione_cliente) "
    "ON Veicoli_anagrafica.Id_Veicolo = Noleggio_Veicolo.Id_Rel_Noleggio ";
// Contracts with no agreed return come first; rows on the same instant keep the order of their id.
const char kOrdine[] =
    " ORDER BY Noleggio_Veicolo.Data_ora_Rientro_pattuito NULLS FIRST, Noleggio_Veicolo.Id_Noleggio";

// Positions of kSelect's columns, in the same order; a column added there needs its entry here at
// the same place.
enum Q : int {
    QCliente,
    QVia,
    QTelefono,
    QCellulare,
    QDataUscita,
    QOraUscita,
    QMarca,
    QModello,
    QTarga,
    QRientro,
    QConsegnata,
    QIdNoleggio,
    QIdCliente,
    QIdVeicolo,
};

// Stored dates as the grids show them: "YYYY-MM-DD" -> "DD/MM/YYYY", "YYYY-MM-DD HH:MM" ->
// "DD/MM/YYYY HH:MM"; the engine's zero date (a date not yet known) gives an empty cell; a text in
// no known form is shown as it stands.
QString data(QByteArrayView v)
{
    // Only the dashes at 4 and 7 are checked; anything shorter than ten characters or without them
    // is returned unchanged.
    const bool iso = v.size() >= 10 && v[4] == '-' && v[7] == '-';
    if (!iso)
        return QString::fromUtf8(v);
    if (v.startsWith(QByteArrayView("1899-12-30")))
        return QString();
    const char giorno[10] = {v[8], v[9], '/', v[5], v[6], '/', v[0], v[1], v[2], v[3]};
    QString out = QString::fromLatin1(giorno, 10);
    // The hour is added only when a blank follows the date and five characters follow it, which
    // cuts any seconds.
    if (v.size() >= 16 && v[10] == ' ')
        out += QLatin1Char(' ') + QString::fromLatin1(v.sliced(11, 5));
    return out;
}

// The first bound of a day: every stored value of that day (date alone or date and hour) sorts at
// or after it, every value of the day before sorts before it.
QString inizioGiorno(const QDate &d)
{
    // "YYYY-MM-DD" is a prefix of "YYYY-MM-DD HH:MM", so as text it sorts before every hour of
    // that day and after every value of the day before.
    return d.toString(Qt::ISODate);
}

Righe leggi(const data::Database &db, const QString &sql, const QVariantList &params)
{
    Righe out;
    out.colonne = NumColonne;
    data::RowReader r(db, QString::fromLatin1(kSelect) + sql + QString::fromLatin1(kOrdine), params);
    while (r.next()) {
        // The pointer to the new row is taken after the resize, since growing the vector can move
        // its cells.
        out.celle.resize(out.celle.size() + NumColonne);
        QString *c = out.celle.data() + size_t(out.righe) * NumColonne;
        c[ColCliente] = r.text(QCliente).trimmed();
        c[ColVia] = r.text(QVia);
        c[ColTelefono] = r.text(QTelefono);
        c[ColCellulare] = r.text(QCellulare);
        c[ColDataUscita] = data(r.utf8(QDataUscita));
        c[ColOraUscita] = r.text(QOraUscita);
        c[ColMarca] = r.text(QMarca);
        c[ColModello] = r.text(QModello);
        c[ColTarga] = r.text(QTarga);
        c[ColRientroPattuito] = data(r.utf8(QRientro));
        c[ColIdNoleggio] = r.text(QIdNoleggio);
        c[ColIdCliente] = r.text(QIdCliente);
        c[ColIdVeicolo] = r.text(QIdVeicolo);
        // Any non-zero stored flag counts as returned.
        out.consegnata.push_back(r.toInt64(QConsegnata) != 0);
        ++out.righe;
    }
    return out;
}

// A booking's vehicle in the three vehicle cells: make, model, plate; a booking of a type has only
// its type until the pickup.
void veicoloPrenotato(data::RowReader &r, int marca, int tipo, QString &cMarca, QString &cModello,
                      QString &cTarga)
{
    // marca + 1 and marca + 2 are taken as model and plate, so the three columns must sit side by
    // side in the SELECT. A booking without a plate but with a type shows the type as make, no
    // model, and "da assegnare" as plate.
    if (r.isNull(marca + 2) && !r.isNull(tipo)) {
        cMarca = r.text(tipo);
        cTarga = QStringLiteral("da assegnare");
        return;
    }
    cMarca = r.text(marca);
    cModello = r.text(marca + 1);
    cTarga = r.text(marca + 2);
}

// The active bookings picked up in [dal, al) (stored texts), with their customer and vehicle.
const char kRitiri[] =
    "SELECT COALESCE(a.Cliente, p.Nominativo), a.Via, COALESCE(NULLIF(p.Telefono, ''), a.Telefono), "
    "a.Cellulare, p.Dal, v.Marca, v.Modello, v.Targa, p.Tipo_Veicolo, p.Al, p.Id_Cliente, p.Id_Veicolo, "
    "a.Data_Nascita, p.Id_Prenotazione FROM Prenotazione p "
    "LEFT JOIN Anagrafica_Cliente a ON a.Id_Cliente = p.Id_Cliente "
    "LEFT JOIN Veicoli_anagrafica v ON v.Id_Veicolo = p.Id_Veicolo "
    "WHERE p.Stato = 'attiva' AND p.Dal >= ? AND p.Dal < ? ORDER BY p.Dal, p.Id_Prenotazione";
// Positions of kRitiri's columns, in the same order; RMarca, RModello and RTarga must stay next to
// each other for veicoloPrenotato.
enum R : int {
    RCliente,
    RVia,
    RTelefono,
    RCellulare,
    RDal,
    RMarca,
    RModello,
    RTarga,
    RTipo,
    RAl,
    RIdCliente,
    RIdVeicolo,
    RDataNascita,
    RIdPrenotazione,
};

// "HH:MM" of a stored "YYYY-MM-DD HH:MM".
QString ora(QByteArrayView v)
{
    // A date without an hour gives an empty text.
    return v.size() >= 16 ? QString::fromLatin1(v.sliced(11, 5)) : QString();
}

QStringList distinti(const data::Database &db, const QString &sql)
{
    QStringList out;
    data::RowReader r(db, sql);
    // Null rows are skipped, so the NULLS FIRST in the callers' ORDER BY adds no entry.
    while (r.next())
        if (!r.isNull(0))
            out << r.text(0);
    return out;
}

} // namespace

Righe contrattiInScadenza(const data::Database &db, const QDate &da, const QDate &a, bool contrattoAttivo)
{
    // Half-open day ranges on the stored ISO texts: from the first instant of `da` up to, not
    // including, the first instant of the day after `a`. The agreed return carries an hour, the
    // actual return a date alone; the same bounds serve both.
    const QVariantList bounds{inizioGiorno(da), inizioGiorno(a.addDays(1))};
    // Open contracts are picked by the agreed return and returned ones by the actual return. With
    // da equal to a, the range holds that one day only.
    if (contrattoAttivo)
        return leggi(db,
                     QStringLiteral("WHERE Noleggio_Veicolo.Data_ora_Rientro_pattuito >= ? "
                                    "AND Noleggio_Veicolo.Data_ora_Rientro_pattuito < ? "
                                    "AND Noleggio_Veicolo.Consegnata = 0"),
                     bounds);
    return leggi(db,
                 QStringLiteral("WHERE Noleggio_Veicolo.Data_Rientro_Effettivo >= ? "
                                "AND Noleggio_Veicolo.Data_Rientro_Effettivo < ? "
                                "AND Noleggio_Veicolo.Consegnata = -1"),
                 bounds);
}

Righe contrattiPerTarga(const data::Database &db, const QString &targa, bool contrattoAttivo)
{
    // Returned or not is matched against data::fmt::yesNo of the opposite of contrattoAttivo, so
    // the flag is compared in the form that helper gives.
    return leggi(db, QStringLiteral("WHERE Veicoli_anagrafica.Targa = ? AND Noleggio_Veicolo.Consegnata = ?"),
                 {targa.trimmed(), data::fmt::yesNo(!contrattoAttivo)});
}

Righe contrattiPerCliente(const data::Database &db, const QString &cliente, bool inEssere)
{
    Q_UNUSED(inEssere);
    // The customer text goes through data::escapeLike before being bound to the LIKE pattern
    // data::kLikeContainsAnyCase, compared with the lowered name.
    return leggi(db,
                 QStringLiteral("WHERE LOWER(Anagrafica_Cliente.Cliente) ") +
                     QLatin1String(data::kLikeContainsAnyCase) +
                     QStringLiteral(" AND Noleggio_Veicolo.Consegnata = 0"),
                 {data::escapeLike(cliente)});
}

Righe ritiriPrenotati(const data::Database &db, const QDate &da, const QDate &a)
{
    Righe out;
    out.colonne = NumColonne;
    data::RowReader r(db, QString::fromLatin1(kRitiri), {inizioGiorno(da), inizioGiorno(a.addDays(1))});
    while (r.next()) {
        out.celle.resize(out.celle.size() + NumColonne);
        QString *c = out.celle.data() + size_t(out.righe) * NumColonne;
        c[ColCliente] = r.text(RCliente).trimmed();
        c[ColVia] = r.text(RVia);
        c[ColTelefono] = r.text(RTelefono);
        c[ColCellulare] = r.text(RCellulare);
        // Only the date part goes to the exit-date cell, and the hour goes to its own column; the
        // std::min keeps the cut within a value shorter than ten characters.
        c[ColDataUscita] = data(r.utf8(RDal).first(std::min<qsizetype>(10, r.utf8(RDal).size())));
        c[ColOraUscita] = ora(r.utf8(RDal));
        veicoloPrenotato(r, RMarca, RTipo, c[ColMarca], c[ColModello], c[ColTarga]);
        c[ColRientroPattuito] = data(r.utf8(RAl));
        // A booking may lack a customer or vehicle record (the LEFT JOINs), and then the id cell
        // stays empty; the rental id cell is never filled for bookings.
        c[ColIdCliente] = r.isNull(RIdCliente) ? QString() : r.text(RIdCliente);
        c[ColIdVeicolo] = r.isNull(RIdVeicolo) ? QString() : r.text(RIdVeicolo);
        // A booking has no vehicle out yet, so no row counts as returned.
        out.consegnata.push_back(false);
        ++out.righe;
    }
    return out;
}

QStringList targhe(const data::Database &db)
{
    return distinti(
        db, QStringLiteral("SELECT DISTINCT Targa FROM Veicoli_anagrafica ORDER BY Targa ASC NULLS FIRST"));
}

QStringList clienti(const data::Database &db)
{
    // In any case, as every other list of customers ("d'Amico" among the D, not after "Zeta"); the
    // DISTINCT goes inside because a server refuses to order a DISTINCT by what it does not select.
    return distinti(db,
                    QStringLiteral("SELECT Cliente FROM (SELECT DISTINCT Cliente FROM Anagrafica_Cliente) "
                                   "AS c ORDER BY LOWER(Cliente) NULLS FIRST, Cliente"));
}

std::vector<Scadenza> scadenzeAnno(const data::Database &db, int anno)
{
    std::vector<Scadenza> out;
    // The first instant of the next year is left out: a return due at midnight on New Year's Day
    // belongs to the next year's calendar, not to 1 January of this one.
    data::RowReader r(db,
                      QStringLiteral("SELECT Data_ora_Rientro_pattuito, Consegnata FROM Noleggio_Veicolo "
                                     "WHERE Data_ora_Rientro_pattuito >= ? AND Data_ora_Rientro_pattuito < ? "
                                     "AND (Consegnata = 0 OR Consegnata = -1) "
                                     "ORDER BY Data_ora_Rientro_pattuito"),
                      {inizioGiorno(QDate(anno, 1, 1)), inizioGiorno(QDate(anno + 1, 1, 1))});
    while (r.next()) {
        const QByteArrayView v = r.utf8(0);
        // Shorter values cannot hold a date and are skipped.
        if (v.size() < 10)
            continue;
        // Reads n digits from position da; any non-digit makes it -1, which gives an invalid
        // QDate, so that row is dropped.
        auto numero = [&](int da, int n) {
            int x = 0;
            for (int i = da; i < da + n; ++i) {
                if (v[i] < '0' || v[i] > '9')
                    return -1;
                x = x * 10 + (v[i] - '0');
            }
            return x;
        };
        const QDate giorno(numero(0, 4), numero(5, 2), numero(8, 2));
        if (giorno.isValid())
            out.push_back({giorno, r.toInt64(1) != 0});
    }
    return out;
}

std::vector<QDate> ritiriAnno(const data::Database &db, int anno)
{
    std::vector<QDate> out;
    data::RowReader r(db,
                      QStringLiteral("SELECT Dal FROM Prenotazione WHERE Stato = 'attiva' AND Dal >= ? AND "
                                     "Dal < ? ORDER BY Dal"),
                      {inizioGiorno(QDate(anno, 1, 1)), inizioGiorno(QDate(anno + 1, 1, 1))});
    while (r.next()) {
        // The first ten characters are read as a date, so values with or without an hour both
        // parse; unreadable ones are skipped.
        const QDate giorno = QDate::fromString(r.text(0).left(10), Qt::ISODate);
        if (giorno.isValid())
            out.push_back(giorno);
    }
    return out;
}

Righe ritiriDelGiorno(const data::Database &db, const QDate &giorno)
{
    Righe out;
    out.colonne = NumColonneGiorno;
    data::RowReader r(db, QString::fromLatin1(kRitiri),
                      {inizioGiorno(giorno), inizioGiorno(giorno.addDays(1))});
    // Every pickup row carries the "P" mark, which the contracts of the day never use.
    const QString p = QStringLiteral("P");
    while (r.next()) {
        out.celle.resize(out.celle.size() + NumColonneGiorno);
        QString *cella = out.celle.data() + size_t(out.righe) * NumColonneGiorno;
        cella[GioMarcatore] = p;
        cella[GioCliente] = r.text(RCliente).trimmed();
        cella[GioDataNascita] = data(r.utf8(RDataNascita));
        // The mobile number is shown when present, otherwise the phone that kRitiri already took
        // from the booking or the customer.
        cella[GioCellulare] =
            r.isNull(RCellulare) || r.text(RCellulare).isEmpty() ? r.text(RTelefono) : r.text(RCellulare);
        veicoloPrenotato(r, RMarca, RTipo, cella[GioMarca], cella[GioModello], cella[GioTarga]);
        cella[GioDataUscita] = data(r.utf8(RDal));
        cella[GioRientro] = data(r.utf8(RAl));
        // Only values in exactly this form parse; a date without an hour leaves the day count
        // empty.
        const QDateTime dal = QDateTime::fromString(r.text(RDal), QStringLiteral("yyyy-MM-dd HH:mm"));
        const QDateTime al = QDateTime::fromString(r.text(RAl), QStringLiteral("yyyy-MM-dd HH:mm"));
        // Days begun, as a rental counts them.
        if (dal.isValid() && al.isValid() && al > dal)
            cella[GioGiorni] = QString::number((dal.secsTo(al) + 86399) / 86400);
        cella[GioIdCliente] = r.isNull(RIdCliente) ? QString() : r.text(RIdCliente);
        cella[GioIdVeicolo] = r.isNull(RIdVeicolo) ? QString() : r.text(RIdVeicolo);
        out.consegnata.push_back(false);
        ++out.righe;
    }
    return out;
}

Righe contrattiDelGiorno(const data::Database &db, const QDate &giorno)
{
    Righe out;
    out.colonne = NumColonneGiorno;
    // Columns are read by number below: 0 customer id, 1 vehicle id, 2-4 make, model and plate, 5
    // exit date, 6 agreed return, 7 days, 8-10 customer name, birth date and mobile, 11 returned
    // flag.
    data::RowReader r(
        db,
        QStringLiteral(
            "SELECT Noleggio_Veicolo.Id_relazione_cliente, Noleggio_Veicolo.Id_Rel_Noleggio, "
            "Veicoli_anagrafica.Marca, Veicoli_anagrafica.Modello, Veicoli_anagrafica.Targa, "
            "Noleggio_Veicolo.Data_Uscita, Noleggio_Veicolo.Data_ora_Rientro_pattuito, "
            "Noleggio_Veicolo.Per_Giorni, Anagrafica_Cliente.Cliente, Anagrafica_Cliente.Data_Nascita, "
            "Anagrafica_Cliente.Cellulare, Noleggio_Veicolo.Consegnata "
            "FROM Veicoli_anagrafica INNER JOIN (Noleggio_Veicolo INNER JOIN Anagrafica_Cliente "
            "ON Noleggio_Veicolo.Id_relazione_cliente = Anagrafica_Cliente.Id_Cliente) "
            "ON Veicoli_anagrafica.Id_Veicolo = Noleggio_Veicolo.Id_Rel_Noleggio "
            "WHERE Noleggio_Veicolo.Data_ora_Rientro_pattuito >= ? "
            "AND Noleggio_Veicolo.Data_ora_Rientro_pattuito < ? "
            "ORDER BY Noleggio_Veicolo.Data_ora_Rientro_pattuito, "
            "Noleggio_Veicolo.Data_Rientro_Effettivo NULLS FIRST, Noleggio_Veicolo.Id_Noleggio"),
        {inizioGiorno(giorno), inizioGiorno(giorno.addDays(1))});
    const QString c = QStringLiteral("C");
    while (r.next()) {
        out.celle.resize(out.celle.size() + NumColonneGiorno);
        QString *cella = out.celle.data() + size_t(out.righe) * NumColonneGiorno;
        const bool consegnata = r.toInt64(11) != 0;
        // Only returned contracts get the "C" mark, and contracts still out leave the marker cell
        // empty.
        if (consegnata)
            cella[GioMarcatore] = c;
        cella[GioCliente] = r.text(8).trimmed();
        cella[GioDataNascita] = data(r.utf8(9));
        cella[GioCellulare] = r.text(10);
        cella[GioMarca] = r.text(2);
        cella[GioModello] = r.text(3);
        cella[GioTarga] = r.text(4);
        cella[GioDataUscita] = data(r.utf8(5));
        cella[GioRientro] = data(r.utf8(6));
        // The stored day count is shown as it stands; a null leaves the cell empty.
        cella[GioGiorni] = r.isNull(7) ? QString() : r.text(7);
        cella[GioIdCliente] = r.text(0);
        cella[GioIdVeicolo] = r.text(1);
        out.consegnata.push_back(consegnata);
        ++out.righe;
    }
    return out;
}

} // namespace deadlines
