#include "vehicles/maintenance_store.h"

#include "data/database.h"
#include "data/format.h"

#include <QRegularExpression>
#include <QSqlQuery>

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
        out << i;
    }
    return out;
}

const QString kSelect = QStringLiteral("SELECT Tipo_Intervento, Data_intervento, Costo, Altro, "
                                       "Id_intervento, campo_relazione FROM interventi_manutenzione ");
// Newest first; the key keeps interventions of the same day in the order they were recorded.
const QString kOrder = QStringLiteral(" ORDER BY Data_intervento DESC NULLS LAST, Id_intervento DESC");

QVariant key(qint64 id)
{
    return QVariant::fromValue<qlonglong>(id);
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
                const QString &altro)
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
    c.intervention = i;
    return c;
}

qint64 insert(const data::Database &db, const Intervention &i)
{
    qint64 id = 0;
    db.transaction([&] {
        db.run(QStringLiteral("INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, "
                              "Data_intervento, Costo, Altro) VALUES (?, ?, ?, ?, ?)"),
               {key(i.vehicleId), i.tipo, data::fmt::dateToDb(i.data), i.costo.toDb(), i.altro});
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
