/*
 * Reads and writes the Agenda table for the weekly calendar, and reads active bookings from
 * Prenotazione as the same Entry records so both can be listed together. Each function runs its
 * SQL through db.run with positional parameters and copies the result columns by index. Writes go
 * through db.transaction. cancellaAllOra reads every matching ID first, then deletes them one at a
 * time through cancellaSingolo and counts only the deletes that did not throw.
 */
#include "calendar/agenda_store.h"

#include "data/database.h"
#include "data/format.h"

#include <QSqlQuery>

namespace calendar::agenda {

namespace f = data::fmt;

QList<Entry> settimana(const data::Database &db, const QDate &monday)
{
    // BETWEEN keeps both ends, so the range covers eight days. Within a day, rows with no hour
    // sort first.
    auto q = db.run(
        QStringLiteral("SELECT ID_agenda, data_agenda, ora_agenda, Paziente, Notes, Indice FROM Agenda "
                       "WHERE data_agenda BETWEEN ? AND ? ORDER BY data_agenda, ora_agenda NULLS FIRST"),
        {f::dateToDb(monday), f::dateToDb(monday.addDays(7))});
    QList<Entry> out;
    while (q.next()) {
        Entry e;
        e.id = q.value(0).toLongLong();
        e.data = f::dateFromDb(q.value(1));
        e.ora = q.value(2).toString();
        e.paziente = q.value(3).toString();
        e.notes = q.value(4).toString();
        e.indice = q.value(5).toLongLong();
        out.append(std::move(e));
    }
    return out;
}

QList<Entry> ritiri(const data::Database &db, const QDate &monday)
{
    // Stored "YYYY-MM-DD HH:MM" texts: from the Monday's first minute to the end of the next Monday.
    auto q =
        db.run(QStringLiteral(
                   "SELECT p.Id_Prenotazione, p.Dal, COALESCE(a.Cliente, p.Nominativo), v.Marca, v.Modello, "
                   "v.Targa, p.Tipo_Veicolo FROM Prenotazione p "
                   "LEFT JOIN Anagrafica_Cliente a ON a.Id_Cliente = p.Id_Cliente "
                   "LEFT JOIN Veicoli_anagrafica v ON v.Id_Veicolo = p.Id_Veicolo "
                   "WHERE p.Stato = 'attiva' AND p.Dal >= ? AND p.Dal < ? ORDER BY p.Dal, p.Id_Prenotazione"),
               {monday.toString(Qt::ISODate), monday.addDays(8).toString(Qt::ISODate)});
    QList<Entry> out;
    while (q.next()) {
        // A booking whose Dal does not parse is dropped rather than placed on an invalid day.
        const QDateTime dal = f::dateTimeFromDb(q.value(1));
        if (!dal.isValid())
            continue;
        Entry e;
        e.ritiro = true;
        e.indice = q.value(0).toLongLong();
        e.data = dal.date();
        e.ora = dal.time().toString(QStringLiteral("HH:mm"));
        e.paziente = q.value(2).toString();
        // With a plate, the vehicle is Marca, Modello and Targa joined by spaces; without one it
        // falls back to Tipo_Veicolo. The trimmed call below only removes outer spaces, so an
        // empty Marca gives " Modello Targa", which becomes "Modello Targa".
        const QString veicolo =
            q.value(5).isNull()
                ? q.value(6).toString()
                : QStringList{q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}.join(
                      QLatin1Char(' '));
        e.notes = QStringLiteral("prenotazione n. %1, %2").arg(e.indice).arg(veicolo.trimmed());
        out.append(std::move(e));
    }
    return out;
}

std::optional<QString> motivo(const data::Database &db, const QDate &day, const QString &hour)
{
    // Only the first five characters of the stored hour and of the argument are compared, so a
    // stored "09:30:00" matches "09:30". Among several matches, the earliest hour and then the
    // lowest ID wins, and its Notes column is returned.
    auto q = db.run(QStringLiteral("SELECT Paziente, Notes FROM Agenda WHERE data_agenda = ? "
                                   "AND SUBSTR(ora_agenda, 1, 5) = ? ORDER BY ora_agenda, ID_agenda"),
                    {f::dateToDb(day), hour.left(5)});
    if (!q.next())
        return std::nullopt;
    return q.value(1).toString();
}

void cancellaSingolo(const data::Database &db, qint64 idAgenda)
{
    db.transaction([&] { db.run(QStringLiteral("DELETE FROM Agenda WHERE ID_agenda = ?"), {idAgenda}); });
}

int cancellaAllOra(const data::Database &db, const QDate &day, const QString &hour)
{
    // IDs are collected in their own block so the select's query is finished before any delete
    // runs.
    QList<qint64> ids;
    {
        auto q = db.run(QStringLiteral("SELECT ID_agenda FROM Agenda WHERE data_agenda = ? "
                                       "AND SUBSTR(ora_agenda, 1, 5) = ? ORDER BY ora_agenda"),
                        {f::dateToDb(day), hour.left(5)});
        while (q.next())
            ids << q.value(0).toLongLong();
    }
    // A failed delete is swallowed and not counted: with three IDs where the second throws, the
    // result is 2.
    int gone = 0;
    for (qint64 id : std::as_const(ids)) {
        try {
            cancellaSingolo(db, id);
            ++gone;
        } catch (const data::EngineError &) {
        }
    }
    return gone;
}

QStringList motivi(const data::Database &db)
{
    auto q = db.run(QStringLiteral("SELECT DISTINCT Notes FROM Agenda ORDER BY Notes NULLS FIRST"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

qint64 nuovoAppuntamento(const data::Database &db, const QDate &day, const QString &hour,
                         const QString &dettaglio, const QString &motivo)
{
    qint64 id = 0;
    db.transaction([&] {
        db.run(QStringLiteral(
                   "INSERT INTO Agenda (data_agenda, ora_agenda, Paziente, Notes) VALUES (?, ?, ?, ?)"),
               {f::dateToDb(day), hour, dettaglio, motivo});
        // The new key is read inside the transaction, right after the insert. If anything throws,
        // the exception propagates and id is never returned.
        id = db.lastInsertId();
    });
    return id;
}

} // namespace calendar::agenda
