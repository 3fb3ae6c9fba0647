/*
 * Gathers what holds vehicles (open and closed contracts, bookings and maintenance stops) from
 * three tables into one list of Impegno, and checks a requested period against that list. leggi
 * cuts its times to the minute, runs the three readers with one vehicle filter built by
 * perVeicoli, and sorts the result by start. verifica reads the desk's margin, works out the
 * vehicle and its type, and reads everything near the widened period. It then drops what does not
 * hold the vehicle, is excluded or does not overlap, and answers first for the vehicle itself,
 * then for its type by a sweep over starts and ends. bloccaVeicoli is meant to run first, inside
 * the same writing transaction.
 */
#include "data/impegni.h"

#include "data/database.h"
#include "data/format.h"

#include <QSqlQuery>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace data::impegni {

namespace {

// Booking periods are stored and compared as text in the database, so the parameters use this same
// fixed-width pattern, whose text order is also time order.
const QString kFormato = QStringLiteral("yyyy-MM-dd HH:mm");

// Ids are bound as qlonglong so that each placeholder carries a 64-bit integer.
QVariant key(qint64 id)
{
    return QVariant::fromValue<qlonglong>(id);
}

QString testo(const QDateTime &dt)
{
    return dt.toString(kFormato);
}

// Joins a date column and an hour column. An unreadable or zero date gives an invalid QDateTime,
// which the callers treat as "no moment". A missing hour means midnight: "2026-03-01" with a NULL
// hour gives 01/03/2026 00:00.
QDateTime daDataEOra(const QVariant &data, const QVariant &ora)
{
    const QDate d = fmt::dateFromDb(data);
    if (!d.isValid() || fmt::isZeroDate(d))
        return {};
    QTime t = fmt::timeFromDb(ora);
    if (!t.isValid())
        t = QTime(0, 0);
    return QDateTime(d, t);
}

// A single stored date-and-hour; the zero date counts as empty, just as in daDataEOra.
QDateTime daTesto(const QVariant &v)
{
    const QDateTime dt = fmt::dateTimeFromDb(v);
    if (!dt.isValid() || fmt::isZeroDate(dt.date()))
        return {};
    return dt;
}

// The vehicle filter of one read, as SQL on the vehicle's alias `v` (and the booking's `p`).
struct Condizione
{
    // Either empty (no filter: every vehicle) or " AND (...)" to append to a WHERE; its
    // placeholders come after the read's own, so `valori` is appended after the read's values.
    QString sql;
    QVariantList valori;
};

// The parts are OR-ed together, and each placeholder gets its own copy of the id. Example: vehicle
// 7 with conTipo on bookings gives " AND (p.Id_Veicolo = ? OR v.Tipo_Veicolo = (...) OR
// (p.Id_Veicolo IS NULL AND p.Tipo_Veicolo = (...)))" with 7, 7, 7. The third part is needed
// because a booking of a type has no joined vehicle row, so its v.Tipo_Veicolo is NULL.
Condizione perVeicoli(const Filtro &f, const QString &colonnaVeicolo, bool prenotazioni)
{
    Condizione c;
    QStringList parti;
    if (f.idVeicolo != 0) {
        parti << colonnaVeicolo + QStringLiteral(" = ?");
        c.valori << key(f.idVeicolo);
        if (f.conTipo) {
            parti << QStringLiteral("v.Tipo_Veicolo = (SELECT Tipo_Veicolo FROM Veicoli_anagrafica WHERE "
                                    "Id_Veicolo = ?)");
            c.valori << key(f.idVeicolo);
            if (prenotazioni) {
                parti << QStringLiteral("(p.Id_Veicolo IS NULL AND p.Tipo_Veicolo = (SELECT Tipo_Veicolo "
                                        "FROM Veicoli_anagrafica WHERE Id_Veicolo = ?))");
                c.valori << key(f.idVeicolo);
            }
        }
    } else if (!f.tipo.isNull()) {
        // A booking keeps its vehicle's type (the fleet's save moves the active ones along), so the
        // type's bookings are found by their own type, on its index.
        parti << (prenotazioni ? QStringLiteral("p.Tipo_Veicolo = ?") : QStringLiteral("v.Tipo_Veicolo = ?"));
        c.valori << f.tipo;
    }
    if (!parti.isEmpty())
        c.sql = QStringLiteral(" AND (") + parti.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    return c;
}

void contratti(const Database &db, const QDateTime &dal, const QDateTime &al, const Filtro &f,
               const QDateTime &adesso, QList<Impegno> &out)
{
    // Open contracts are read by exit date only, so their overlap with the window is settled on
    // the full moments further down.
    const Condizione c = perVeicoli(f, QStringLiteral("n.Id_Rel_Noleggio"), false);
    const QString colonne = QStringLiteral(
        "SELECT n.Id_Noleggio, n.Id_Rel_Noleggio, v.Tipo_Veicolo, v.Targa, n.Data_Uscita, n.Ora_Uscita, "
        "n.Data_ora_Rientro_pattuito, n.Data_Rientro_Effettivo, n.Ora_Rientro_effettivo, "
        "COALESCE(n.Consegnata, 0), a.Cliente, n.Id_relazione_cliente FROM Noleggio_Veicolo n "
        "LEFT JOIN Veicoli_anagrafica v ON v.Id_Veicolo = n.Id_Rel_Noleggio "
        "LEFT JOIN Anagrafica_Cliente a ON a.Id_Cliente = n.Id_relazione_cliente WHERE ");
    // Open contracts are few: all those that left before the window's end are read, and their end
    // (agreed return, or now) is worked out here. Closed ones only for showing, by their return.
    const QString ultimoGiorno = al.date().toString(Qt::ISODate);
    QVariantList valori{ultimoGiorno};
    valori += c.valori;
    // Both forms keep the same rows (Consegnata zero or NULL); only the shape of the test differs,
    // and that is what steers the engine to an index.
    QString sql =
        colonne +
        // One vehicle's contracts are found by the vehicle (a few hundred), not among every open one.
        (f.idVeicolo != 0 && !f.conTipo
             ? QStringLiteral("COALESCE(n.Consegnata, 0) = 0 AND n.Data_Uscita <= ?")
             : QStringLiteral("(n.Consegnata = 0 OR n.Consegnata IS NULL) AND n.Data_Uscita <= ?")) +
        c.sql;
    // Shared by the open read and the historic read; the column positions follow `colonne`.
    auto leggiRighe = [&](const QString &testoSql, const QVariantList &parametri) {
        QSqlQuery q = db.run(testoSql, parametri);
        while (q.next()) {
            Impegno i;
            i.genere = Genere::Contratto;
            i.id = q.value(0).toLongLong();
            i.idVeicolo = q.value(1).toLongLong();
            i.tipoVeicolo = q.value(2).toString();
            i.targa = q.value(3).toString();
            i.dal = daDataEOra(q.value(4), q.value(5));
            const QDateTime pattuito = daTesto(q.value(6));
            const bool aperto = q.value(9).toLongLong() == 0;
            i.chi = q.value(10).toString();
            i.idCliente = q.value(11).toLongLong();
            // A contract without a readable exit has no period to place, so it is skipped.
            if (!i.dal.isValid())
                continue;
            if (aperto) {
                i.stato = QStringLiteral("aperto");
                i.trattiene = true;
                // Overdue when no agreed return can be read or it has passed. It is then held up
                // to now, and always at least one minute past the exit, so the period is never
                // empty. Example: left 01/03 09:00, agreed 02/03 09:00, now 03/03 10:00: held
                // until 03/03 10:00.
                i.inRitardo = !pattuito.isValid() || pattuito < adesso;
                i.al = i.inRitardo ? std::max(adesso, i.dal.addSecs(60)) : pattuito;
            } else {
                i.stato = QStringLiteral("chiuso");
                i.trattiene = false;
                // A closed contract ends at its actual return. If that return is missing or not
                // after the exit, the agreed return is used when it is later than the exit;
                // otherwise the contract lasts one minute.
                i.al = daDataEOra(q.value(7), q.value(8));
                if (!i.al.isValid() || i.al <= i.dal)
                    i.al = pattuito.isValid() && pattuito > i.dal ? pattuito : i.dal.addSecs(60);
            }
            // The SQL compared days only; this is the exact half-open overlap with the window.
            if (i.dal < al && i.al > dal)
                out << i;
        }
    };
    leggiRighe(sql, valori);
    // The historic read only takes returned contracts (Consegnata not zero), and the first read
    // only takes unreturned ones, so no contract is read twice.
    if (f.storici) {
        QVariantList storici{dal.date().toString(Qt::ISODate), ultimoGiorno};
        storici += c.valori;
        leggiRighe(colonne +
                       QStringLiteral("n.Consegnata <> 0 AND n.Data_Rientro_Effettivo >= ? AND "
                                      "n.Data_Uscita <= ?") +
                       c.sql,
                   storici);
    }
}

void prenotazioni(const Database &db, const QDateTime &dal, const QDateTime &al, const Filtro &f,
                  QList<Impegno> &out)
{
    // Both reads below bind the same values: the window's end, then its start, then the filter's
    // values.
    const Condizione c = perVeicoli(f, QStringLiteral("p.Id_Veicolo"), true);
    // Active bookings lie mostly ahead, the others behind: the first are found by their start
    // (state, start index), the others by their end (state, end index), so that neither read walks
    // the whole history. The "|| ''" keeps the engine off the index of the other column.
    const QString colonne = QStringLiteral(
        "SELECT p.Id_Prenotazione, p.Id_Veicolo, COALESCE(v.Tipo_Veicolo, p.Tipo_Veicolo), v.Targa, p.Dal, "
        "p.Al, p.Stato, COALESCE(a.Cliente, p.Nominativo), p.Id_Cliente FROM Prenotazione p "
        "LEFT JOIN Veicoli_anagrafica v ON v.Id_Veicolo = p.Id_Veicolo "
        "LEFT JOIN Anagrafica_Cliente a ON a.Id_Cliente = p.Id_Cliente WHERE ");
    QVariantList valori{testo(al), testo(dal)};
    valori += c.valori;
    // One vehicle's bookings are found by the vehicle and start, not among every active booking.
    // A type's by state, type and start.
    const QString attive = f.idVeicolo != 0 && !f.conTipo ? QStringLiteral("(p.Stato || '') = 'attiva'")
                                                          : QStringLiteral("p.Stato = 'attiva'");
    // Overlap is Dal < window end and Al > window start, compared as text, so a booking ending
    // exactly at the window's start is left out.
    QStringList letture{colonne + attive + QStringLiteral(" AND p.Dal < ? AND (p.Al || '') > ?") + c.sql};
    if (f.storici)
        letture << colonne +
                       (f.annullate ? QStringLiteral("p.Stato IN ('convertita', 'mancata', 'annullata')")
                                    : QStringLiteral("p.Stato IN ('convertita', 'mancata')")) +
                       QStringLiteral(" AND (p.Dal || '') < ? AND p.Al > ?") + c.sql;
    for (const QString &lettura : std::as_const(letture)) {
        QSqlQuery q = db.run(lettura, valori);
        while (q.next()) {
            Impegno i;
            i.genere = Genere::Prenotazione;
            i.id = q.value(0).toLongLong();
            i.idVeicolo = q.value(1).toLongLong();
            i.tipoVeicolo = q.value(2).toString();
            // A booking of a type has no joined vehicle, so it carries no plate.
            i.targa = i.idVeicolo != 0 ? q.value(3).toString() : QString();
            i.dal = daTesto(q.value(4));
            i.al = daTesto(q.value(5));
            i.stato = q.value(6).toString();
            i.chi = q.value(7).toString();
            i.idCliente = q.value(8).toLongLong();
            // Only an active booking holds a vehicle; the historic states are read for showing.
            i.trattiene = i.stato == QLatin1String("attiva");
            // A booking whose start or end cannot be read is dropped rather than placed.
            if (i.dal.isValid() && i.al.isValid())
                out << i;
        }
    }
}

void fermi(const Database &db, const QDateTime &dal, const QDateTime &al, const Filtro &f,
           QList<Impegno> &out)
{
    // The inner join leaves out a stop whose vehicle is no longer in the registry.
    const Condizione c = perVeicoli(f, QStringLiteral("m.campo_relazione"), false);
    QVariantList valori{al.date().toString(Qt::ISODate), dal.date().toString(Qt::ISODate)};
    valori += c.valori;
    QSqlQuery q =
        db.run(QStringLiteral(
                   "SELECT m.Id_intervento, m.campo_relazione, v.Tipo_Veicolo, v.Targa, m.Data_intervento, "
                   "m.Fine_intervento, m.Tipo_Intervento FROM interventi_manutenzione m "
                   "JOIN Veicoli_anagrafica v ON v.Id_Veicolo = m.campo_relazione WHERE "
                   "m.Data_intervento <= ? AND COALESCE(m.Fine_intervento, m.Data_intervento) >= ?") +
                   c.sql,
               valori);
    while (q.next()) {
        Impegno i;
        i.genere = Genere::Manutenzione;
        i.id = q.value(0).toLongLong();
        i.idVeicolo = q.value(1).toLongLong();
        i.tipoVeicolo = q.value(2).toString();
        i.targa = q.value(3).toString();
        const QDate inizio = fmt::dateFromDb(q.value(4));
        QDate fine = fmt::dateFromDb(q.value(5));
        // A stop without a readable start is skipped.
        if (!inizio.isValid())
            continue;
        // A missing end, or one before the start, makes the stop last its first day only.
        if (!fine.isValid() || fine < inizio)
            fine = inizio;
        i.dal = QDateTime(inizio, QTime(0, 0));
        // Whole days, half-open: a stop from 05/03 to 06/03 holds [05/03 00:00, 07/03 00:00).
        i.al = QDateTime(fine.addDays(1), QTime(0, 0));
        i.chi = q.value(6).toString();
        if (i.dal < al && i.al > dal)
            out << i;
    }
}

QString quando(const QDateTime &dt)
{
    return fmt::formatDateTime(dt);
}

// Half-open overlap: [10:00, 12:00) and [12:00, 14:00) do not overlap, since 12:00 < 12:00 is
// false.
bool sovrapposti(const QDateTime &a1, const QDateTime &a2, const QDateTime &b1, const QDateTime &b2)
{
    return a1 < b2 && b1 < a2;
}

// The note is added to a refusal only when a margin is set, to explain why periods that do not
// touch still clash.
QString conMargine(int margine)
{
    return margine > 0
               ? QStringLiteral("\n(tra un noleggio e l'altro il veicolo resta fermo %1 minuti)").arg(margine)
               : QString();
}

} // namespace

QDateTime Impegno::fineConMargine(int margineMinuti) const
{
    // A stop never takes the margin. The minutes are widened to qint64 before being turned into
    // seconds.
    if (genere == Genere::Manutenzione || margineMinuti <= 0)
        return al;
    return al.addSecs(qint64(margineMinuti) * 60);
}

QDateTime alMinuto(const QDateTime &dt)
{
    // Stored periods are to the minute; a request is compared at the same grain.
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
}

QString descrivi(const Impegno &i)
{
    // The blank-name fallback applies to contracts and bookings; a stop uses `chi` as its kind of
    // intervention instead.
    const QString chi = i.chi.trimmed().isEmpty() ? QStringLiteral("cliente senza nome") : i.chi.trimmed();
    switch (i.genere) {
    case Genere::Contratto:
        // An overdue contract's end is only "now", so the text says it has not come back instead
        // of giving an end.
        if (i.stato == QLatin1String("aperto") && i.inRitardo)
            return QStringLiteral("contratto n. %1 di %2, uscito il %3 e non ancora rientrato")
                .arg(i.id)
                .arg(chi, quando(i.dal));
        return QStringLiteral("contratto n. %1 di %2, dal %3 al %4")
            .arg(i.id)
            .arg(chi, quando(i.dal), quando(i.al));
    case Genere::Prenotazione:
        return QStringLiteral("prenotazione n. %1 di %2, dal %3 al %4")
            .arg(i.id)
            .arg(chi, quando(i.dal), quando(i.al));
    case Genere::Manutenzione: {
        const QString tipo =
            i.chi.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(i.chi.trimmed());
        // A stop's `al` is the midnight after its last day, so one day is taken off: a stop on
        // 05/03 alone has al 06/03 00:00 and reads "il 05/03/2026".
        const QDate ultimo = i.al.date().addDays(-1);
        if (ultimo == i.dal.date())
            return QStringLiteral("fermo per manutenzione n. %1%2, il %3")
                .arg(i.id)
                .arg(tipo, fmt::formatDate(ultimo));
        return QStringLiteral("fermo per manutenzione n. %1%2, dal %3 al %4")
            .arg(i.id)
            .arg(tipo, fmt::formatDate(i.dal.date()), fmt::formatDate(ultimo));
    }
    }
    // Reached only by a Genere value outside the three cases; the result is then an empty text.
    return {};
}

int margineMinuti(const Database &db)
{
    const QVariant v =
        db.scalar(QStringLiteral("SELECT valore FROM tarvio_meta WHERE chiave = 'margine_noleggi_minuti'"));
    // A missing row or a text that does not read as a number gives 0, and a negative value is also
    // read as 0.
    return std::max(0, v.toInt());
}

void salvaMargineMinuti(const Database &db, int minuti)
{
    // Insert or overwrite the one key; the value is stored as text, with negatives stored as 0.
    db.run(QStringLiteral("INSERT INTO tarvio_meta(chiave, valore) VALUES ('margine_noleggi_minuti', ?) "
                          "ON CONFLICT (chiave) DO UPDATE SET valore = excluded.valore"),
           {QString::number(std::max(0, minuti))});
}

QList<Impegno> leggi(const Database &db, const QDateTime &dal, const QDateTime &al, const Filtro &filtro,
                     const QDateTime &adesso)
{
    QList<Impegno> out;
    const QDateTime da = alMinuto(dal), a = alMinuto(al);
    // `adesso` is cut to the minute as well, so an overdue contract's end has the same grain as
    // every other period.
    contratti(db, da, a, filtro, alMinuto(adesso), out);
    prenotazioni(db, da, a, filtro, out);
    fermi(db, da, a, filtro, out);
    // The sort is stable, so equal starts keep the read order: contracts, then bookings, then
    // stops.
    std::stable_sort(out.begin(), out.end(),
                     [](const Impegno &x, const Impegno &y) { return x.dal < y.dal; });
    return out;
}

Esito verifica(const Database &db, const Richiesta &r, const QDateTime &adesso)
{
    Esito esito;
    const int margine = margineMinuti(db);
    const QDateTime dal = alMinuto(r.dal);
    const QDateTime al = alMinuto(r.al);
    // A request that keeps the margin (a contract or booking) is checked up to its end plus the
    // margin; a stop (conMargine false) is checked only up to its own end.
    const QDateTime fine = r.conMargine && margine > 0 ? al.addSecs(qint64(margine) * 60) : al;

    QString tipo = r.tipo;
    QString targa;
    // For a vehicle the stored type wins over r.tipo; a vehicle that has vanished from the
    // registry is refused at once.
    if (r.idVeicolo != 0) {
        QSqlQuery q =
            db.run(QStringLiteral("SELECT Tipo_Veicolo, Targa FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"),
                   {key(r.idVeicolo)});
        if (!q.next()) {
            esito.libero = false;
            esito.messaggio = QStringLiteral("Il veicolo scelto non esiste più nell'anagrafica.");
            return esito;
        }
        tipo = q.value(0).toString();
        targa = q.value(1).toString();
    } else if (tipo.trimmed().isEmpty()) {
        esito.libero = false;
        esito.messaggio = QStringLiteral("Indicare il veicolo o il tipo di veicolo da prenotare.");
        return esito;
    }

    // Everything that could touch the period once margins are counted on either side.
    Filtro filtro;
    filtro.idVeicolo = r.idVeicolo;
    filtro.tipo = r.idVeicolo == 0 ? tipo : QString();
    // Something ending up to `margine` minutes before the start still holds the vehicle through
    // its margin, so the read starts that much earlier.
    const QDateTime primaDi = margine > 0 ? dal.addSecs(-qint64(margine) * 60) : dal;
    // A vehicle's type matters only when a booking of the type falls in the period: then the rest of
    // the type is read too, else the vehicle's own holds answer alone.
    filtro.conTipo =
        r.idVeicolo != 0 && !tipo.isEmpty() &&
        db.scalar(QStringLiteral(
                      "SELECT Id_Prenotazione FROM Prenotazione WHERE Tipo_Veicolo = ? AND Id_Veicolo IS "
                      "NULL AND Stato = 'attiva' AND Dal < ? AND Al > ? AND Id_Prenotazione <> ?"),
                  {tipo, testo(fine.addSecs(qint64(margine) * 60)), testo(primaDi),
                   QVariant::fromValue<qlonglong>(r.escludiPrenotazione)})
            .isValid();
    QList<Impegno> tutti = leggi(db, primaDi, fine, filtro, adesso);
    // What remains after this filter holds something during [dal, fine), with each item's own
    // margin added to its end, and is not the request's own record.
    tutti.erase(std::remove_if(tutti.begin(), tutti.end(),
                               [&](const Impegno &i) {
                                   if (!i.trattiene)
                                       return true;
                                   if (i.genere == Genere::Prenotazione && i.id == r.escludiPrenotazione)
                                       return true;
                                   if (i.genere == Genere::Contratto && i.id == r.escludiContratto)
                                       return true;
                                   if (i.genere == Genere::Manutenzione && i.id == r.escludiManutenzione)
                                       return true;
                                   return !sovrapposti(i.dal, i.fineConMargine(margine), dal, fine);
                               }),
                tutti.end());

    // First the vehicle's own holds; with senzaContratti its contracts are ignored. Every obstacle
    // is listed in the refusal.
    if (r.idVeicolo != 0) {
        for (const Impegno &i : std::as_const(tutti))
            if (i.idVeicolo == r.idVeicolo && !(r.senzaContratti && i.genere == Genere::Contratto))
                esito.ostacoli << i;
        if (!esito.ostacoli.isEmpty()) {
            QStringList righe;
            for (const Impegno &i : std::as_const(esito.ostacoli))
                righe << QStringLiteral("- ") + descrivi(i);
            esito.libero = false;
            esito.messaggio =
                QStringLiteral("Il veicolo %1 non è libero dal %2 al %3:\n%4%5")
                    .arg(targa, quando(dal), quando(al), righe.join(QLatin1Char('\n')), conMargine(margine));
            return esito;
        }
        // A vehicle with no type has nothing more to check.
        if (tipo.isEmpty())
            return esito;
    }

    // One of the type: at every moment of the period at least one vehicle of the type must be left
    // over by the vehicles held (each counted once, however many things hold it) and the other
    // bookings of the type. The count changes only where something starts or ends.
    const qint64 quanti = db.scalar(QStringLiteral("SELECT count(*) FROM Veicoli_anagrafica WHERE "
                                                   "Tipo_Veicolo = ?"),
                                    {tipo})
                              .toLongLong();
    // A request for a type that has no vehicles can never be met.
    if (quanti == 0) {
        esito.libero = false;
        esito.messaggio = QStringLiteral("Nessun veicolo in anagrafica è del tipo %1.").arg(tipo);
        return esito;
    }
    // Without a booking of the type in the way a vehicle that is free itself leaves the count below
    // the type's size at every moment.
    if (r.idVeicolo != 0 &&
        std::none_of(tutti.cbegin(), tutti.cend(), [](const Impegno &i) { return i.idVeicolo == 0; }))
        return esito;
    // A sweep over the starts and ends, in order: the vehicles held (each once, however many things
    // hold it) and the bookings of the type are counted as they come and go, and checked at the
    // period's start and wherever the count changes within it.
    struct Evento
    {
        // Milliseconds since the epoch; the sort below orders events by this field alone.
        qint64 t;
        int delta;
        // Position of the item in `tutti`, so applica can tell a type booking (idVeicolo 0) from a
        // vehicle.
        qsizetype indice;
    };
    std::vector<Evento> eventi;
    eventi.reserve(std::size_t(tutti.size()) * 2);
    for (qsizetype k = 0; k < tutti.size(); ++k) {
        const Impegno &i = tutti.at(k);
        // The requested vehicle itself is not counted: what holds it was answered above (a contract
        // asks only about bookings and stops; its own vehicle's contracts are the engaged flag's
        // business).
        if (r.idVeicolo != 0 && i.idVeicolo == r.idVeicolo)
            continue;
        const qint64 a = i.dal.toMSecsSinceEpoch(), b = i.fineConMargine(margine).toMSecsSinceEpoch();
        // Periods that are empty or run backwards add no events.
        if (b <= a)
            continue;
        eventi.push_back({a, 1, k});
        eventi.push_back({b, -1, k});
    }
    // Events with equal times are applied as a group before the next check, so their order within
    // the group does not change the count that is checked.
    std::sort(eventi.begin(), eventi.end(), [](const Evento &x, const Evento &y) { return x.t < y.t; });
    std::unordered_map<qint64, int> perVeicolo;
    // veicoliTenuti counts distinct vehicles held, diTipo counts active bookings of the type that
    // have no vehicle.
    qint64 veicoliTenuti = 0, diTipo = 0;
    const auto applica = [&](const Evento &e) {
        const Impegno &i = tutti.at(e.indice);
        if (i.idVeicolo == 0) {
            diTipo += e.delta;
            return;
        }
        // A per-vehicle counter, so a vehicle held by two overlapping things counts once: for a
        // contract and a stop on vehicle 5 the counter goes 0→1 (held), then 1→2, 2→1, and 1→0
        // (released).
        int &n = perVeicolo[i.idVeicolo];
        if (e.delta > 0 && n++ == 0)
            ++veicoliTenuti;
        else if (e.delta < 0 && --n == 0)
            --veicoliTenuti;
    };
    const qint64 inizio = dal.toMSecsSinceEpoch(), termine = fine.toMSecsSinceEpoch();
    std::size_t prossimo = 0;
    qint64 t = inizio;
    // Events at or before the start are applied first; an end that falls exactly on the start
    // frees the vehicle, as the periods are half-open.
    while (prossimo < eventi.size() && eventi[prossimo].t <= inizio)
        applica(eventi[prossimo++]);
    for (;;) {
        // The request needs one more vehicle. Example: 3 vehicles of the type, 2 held and 1 type
        // booking open give 2 + 1 + 1 = 4 > 3, so the request is refused.
        if (veicoliTenuti + diTipo + 1 > quanti) {
            const QDateTime momento = t == inizio ? dal : QDateTime::fromMSecsSinceEpoch(t);
            QList<Impegno> attivi;
            for (const Impegno &i : std::as_const(tutti)) {
                const qint64 a = i.dal.toMSecsSinceEpoch(), b = i.fineConMargine(margine).toMSecsSinceEpoch();
                // The refusal lists what is active at the failing moment, without the requested
                // vehicle's own holds, matching the sweep.
                if (a <= t && t < b && !(r.idVeicolo != 0 && i.idVeicolo == r.idVeicolo))
                    attivi << i;
            }
            QStringList righe;
            for (const Impegno &i : std::as_const(attivi))
                righe << QStringLiteral("- ") +
                             (i.targa.isEmpty() ? QString() : i.targa + QStringLiteral(": ")) + descrivi(i);
            esito.libero = false;
            esito.ostacoli = attivi;
            esito.messaggio =
                QStringLiteral("Nessun veicolo del tipo %1 è libero per tutto il periodo dal %2 al %3: il %4 "
                               "%5.\n%6%7")
                    .arg(tipo, quando(dal), quando(al), quando(momento),
                         quanti == 1
                             ? QStringLiteral("l'unico veicolo del tipo è impegnato")
                             : QStringLiteral("tutti i %1 veicoli del tipo sono impegnati").arg(quanti),
                         righe.join(QLatin1Char('\n')), conMargine(margine));
            return esito;
        }
        // A change at or after `termine` no longer touches the half-open period [dal, fine).
        if (prossimo >= eventi.size() || eventi[prossimo].t >= termine)
            break;
        t = eventi[prossimo].t;
        while (prossimo < eventi.size() && eventi[prossimo].t == t)
            applica(eventi[prossimo++]);
    }
    return esito;
}

void bloccaVeicoli(const Database &db, qint64 idVeicolo, const QString &tipo)
{
    // Only a server needs row locks here.
    if (db.engine() != Engine::PostgreSQL)
        return;
    // An empty `tipo` is bound as a NULL string, so COALESCE falls back to the vehicle's own type.
    // Ordering by key makes every desk take the locks in the same order. The result is not read:
    // the locks last until the transaction ends.
    db.run(QStringLiteral("SELECT Id_Veicolo FROM Veicoli_anagrafica WHERE Id_Veicolo = ? OR Tipo_Veicolo = "
                          "COALESCE(?, (SELECT Tipo_Veicolo FROM Veicoli_anagrafica WHERE Id_Veicolo = ?)) "
                          "ORDER BY Id_Veicolo FOR UPDATE"),
           {key(idVeicolo), tipo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(tipo),
            key(idVeicolo)});
}

bool eSovrapposizione(const QString &engineText)
{
    // The refusal is recognised by the constraint's name in the error text.
    return engineText.contains(QLatin1String("prenotazione_senza_sovrapposti"));
}

} // namespace data::impegni
