#include "vehicles/maintenance_store.h"

#include "data/database.h"
#include "data/format.h"
#include "data/impegni.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace vehicles::maintenance {

namespace {

QList<Intervention> readAll(QSqlQuery &q)
{
    QList<Intervention> out;
    while (q.next()) {
        Intervention i;
        i.tipo = q.value(0).toString();
        i.data = data::fmt::dateFromDb(q.value(1));
        i.costo = data::Money::fromDb(q.value(2));
        i.altro = q.value(3).toString();
        i.id = q.value(4).toLongLong();
        i.vehicleId = q.value(5).toLongLong();
        i.fine = data::fmt::dateFromDb(q.value(6));
        out << i;
    }
    return out;
}

const QString kSelect =
    QStringLiteral("SELECT Tipo_Intervento, Data_intervento, Costo, Altro, Id_intervento, campo_relazione, "
                   "Fine_intervento FROM interventi_manutenzione ");
// Newest first; the key keeps interventions of the same day in the order they were recorded.
const QString kOrder = QStringLiteral(" ORDER BY Data_intervento DESC NULLS LAST, Id_intervento DESC");

QVariant key(qint64 id)
{
    return QVariant::fromValue<qlonglong>(id);
}

// The days of the stop against what the vehicle is promised for, inside the transaction that writes
// and after the vehicle's lock, so that no booking of another desk slips in between. Only bookings
// count: an open contract of the vehicle does not refuse a stop, since a repair during a rental is
// legitimate and must be recorded; nor does another intervention of the same vehicle on the same
// days (an oil change and new tyres in one visit to the workshop). A stop keeps no margin. An
// intervention tied to no vehicle, or to one no longer in the registry (kept as recorded), holds
// nothing.
void controllaPrenotazioni(const data::Database &db, const Intervention &i)
{
    namespace imp = data::impegni;
    if (i.vehicleId == 0 || !i.data.isValid())
        return;
    if (db.scalar(QStringLiteral("SELECT Id_Veicolo FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"),
                  {key(i.vehicleId)})
            .isNull())
        return;
    imp::bloccaVeicoli(db, i.vehicleId);
    const QDateTime adesso = QDateTime::currentDateTime();
    const QDate primo = i.data;
    const QDate ultimo = i.ultimoGiorno();

    // The days another stop of the vehicle already keeps it in change nothing: only the others are
    // asked about, a stretch of consecutive days at a time.
    const qint64 giorni = primo.daysTo(ultimo) + 1;
    std::vector<bool> giaFermo(size_t(giorni), false);
    imp::Filtro filtro;
    filtro.idVeicolo = i.vehicleId;
    for (const imp::Impegno &f : imp::leggi(db, QDateTime(primo, QTime(0, 0)),
                                            QDateTime(ultimo.addDays(1), QTime(0, 0)), filtro, adesso)) {
        if (f.genere != imp::Genere::Manutenzione || f.idVeicolo != i.vehicleId || f.id == i.id)
            continue;
        const QDate fineFermo = f.al.time() == QTime(0, 0) ? f.al.date().addDays(-1) : f.al.date();
        for (QDate d = std::max(f.dal.date(), primo); d <= std::min(fineFermo, ultimo); d = d.addDays(1))
            giaFermo[size_t(primo.daysTo(d))] = true;
    }

    for (qint64 g = 0; g < giorni;) {
        if (giaFermo[size_t(g)]) {
            ++g;
            continue;
        }
        qint64 fine = g;
        while (fine + 1 < giorni && !giaFermo[size_t(fine + 1)])
            ++fine;
        imp::Richiesta r;
        r.idVeicolo = i.vehicleId;
        r.dal = QDateTime(primo.addDays(g), QTime(0, 0));
        r.al = QDateTime(primo.addDays(fine + 1), QTime(0, 0));
        r.conMargine = false;
        r.senzaContratti = true;
        r.escludiManutenzione = i.id; // an intervention rewritten never stands in its own way
        const imp::Esito esito = imp::verifica(db, r, adesso);
        if (!esito.libero)
            throw Refused(QStringLiteral("ATTENZIONE!! ") + esito.messaggio +
                          QStringLiteral("\nINTERVENTO NON SALVATO: ANNULLARE O SPOSTARE LA PRENOTAZIONE, "
                                         "OPPURE SCEGLIERE ALTRE DATE."));
        g = fine + 1;
    }
}

} // namespace

QStringList distinctTypes(const data::Database &db)
{
    auto q = db.run(QStringLiteral("SELECT DISTINCT Tipo_Intervento FROM interventi_manutenzione "
                                   "WHERE Tipo_Intervento IS NOT NULL ORDER BY Tipo_Intervento"));
    QStringList out;
    while (q.next()) {
        const QString t = q.value(0).toString();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QList<Intervention> list(const data::Database &db, qint64 vehicleId)
{
    auto q = db.run(kSelect + QStringLiteral("WHERE campo_relazione = ?") + kOrder, {key(vehicleId)});
    return readAll(q);
}

QList<Intervention> listBetween(const data::Database &db, qint64 vehicleId, const QDate &from,
                                const QDate &to)
{
    // ISO texts compare as dates, so BETWEEN on the stored text is a date range.
    if (vehicleId == 0) {
        auto q = db.run(kSelect + QStringLiteral("WHERE Data_intervento BETWEEN ? AND ?") + kOrder,
                        {data::fmt::dateToDb(from), data::fmt::dateToDb(to)});
        return readAll(q);
    }
    auto q = db.run(
        kSelect + QStringLiteral("WHERE campo_relazione = ? AND Data_intervento BETWEEN ? AND ?") + kOrder,
        {key(vehicleId), data::fmt::dateToDb(from), data::fmt::dateToDb(to)});
    return readAll(q);
}

Totals totals(const QList<Intervention> &rows)
{
    Totals t;
    for (const auto &i : rows) {
        ++t.count;
        t.total += i.costo;
    }
    return t;
}

Check fromTexts(qint64 vehicleId, const QString &tipo, const QString &date, const QString &cost,
                const QString &altro, const QString &fine)
{
    Check c;
    const QString type = tipo.trimmed().toUpper();
    static const QRegularExpression letters(QStringLiteral("^[A-Z]+$"));
    if (!letters.match(type).hasMatch()) {
        c.message = QStringLiteral("IL TIPO DI INTERVENTO PUO' CONTENERE SOLO LETTERE (A-Z).");
        return c;
    }
    if (date.trimmed().isEmpty()) {
        c.message = QStringLiteral("MANCA LA DATA DELL'INTERVENTO: SCRIVERLA COME GG/MM/AAAA.");
        return c;
    }
    const QDate d = data::fmt::parseDate(date);
    if (!d.isValid()) {
        c.message = QStringLiteral("LA DATA DELL'INTERVENTO NON E' VALIDA: SCRIVERLA COME GG/MM/AAAA.");
        return c;
    }
    QDate ultimo;
    if (!fine.trimmed().isEmpty()) {
        ultimo = data::fmt::parseDate(fine.trimmed());
        if (!ultimo.isValid()) {
            c.message = QStringLiteral("LA DATA DI FINE DEL FERMO NON E' VALIDA: SCRIVERLA COME GG/MM/AAAA, "
                                       "OPPURE LASCIARLA VUOTA PER UN SOLO GIORNO.");
            return c;
        }
        if (ultimo < d) {
            c.message = QStringLiteral("LA DATA DI FINE DEL FERMO NON PUO' ESSERE PRECEDENTE ALLA DATA "
                                       "DELL'INTERVENTO.");
            return c;
        }
    }
    const auto money = data::Money::parse(cost.trimmed());
    if (!money) {
        c.message = QStringLiteral("IL COSTO NON E' UN IMPORTO VALIDO (ES. 1.250,00).");
        return c;
    }
    if (altro.size() > kMaxAltro) {
        c.message = QStringLiteral("IL CAMPO ALTRO AMMETTE AL MASSIMO 50 CARATTERI.");
        return c;
    }
    Intervention i;
    i.vehicleId = vehicleId;
    i.tipo = type;
    i.data = d;
    i.costo = money->rounded(2); // as the box and the list show it
    i.altro = altro;
    i.fine = ultimo;
    c.intervention = i;
    return c;
}

qint64 insert(const data::Database &db, const Intervention &i)
{
    qint64 id = 0;
    db.transaction([&] {
        controllaPrenotazioni(db, i);
        db.run(QStringLiteral("INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, "
                              "Data_intervento, Costo, Altro, Fine_intervento) VALUES (?, ?, ?, ?, ?, ?)"),
               {key(i.vehicleId), i.tipo, data::fmt::dateToDb(i.data), i.costo.toDb(), i.altro,
                data::fmt::dateToDb(i.fine)});
        id = db.lastInsertId();
    });
    return id;
}

void remove(const data::Database &db, qint64 id)
{
    db.transaction([&] {
        db.run(QStringLiteral("DELETE FROM interventi_manutenzione WHERE Id_intervento = ?"), {key(id)});
    });
}

} // namespace vehicles::maintenance
