#pragma once

#include "data/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace data {
class Database;
}

// Maintenance interventions (interventi_manutenzione). Vehicle 0 stands for interventions recorded
// from the toolbar, tied to no vehicle.
namespace vehicles::maintenance {

struct Intervention
{
    qint64 id = 0;
    qint64 vehicleId = 0;
    QString tipo;
    QDate data;
    data::Money costo;
    QString altro;
};

inline constexpr int kMaxAltro = 50;

// The distinct types already recorded, Null excluded, ascending (accorpa_interventi).
QStringList distinctTypes(const data::Database &db);

// The interventions of one vehicle, newest first (leggi_interventi without the filter).
QList<Intervention> list(const data::Database &db, qint64 vehicleId);
// The interventions dated from `from` to `to` inclusive, newest first: of every vehicle when
// vehicleId is 0, else of that vehicle only.
QList<Intervention> listBetween(const data::Database &db, qint64 vehicleId, const QDate &from,
                                const QDate &to);

struct Totals
{
    int count = 0;
    data::Money total;
};
Totals totals(const QList<Intervention> &rows);

// The texts of the entry boxes checked and turned into an intervention. On failure `message` holds
// the Italian text to show and nothing must be written.
struct Check
{
    std::optional<Intervention> intervention;
    QString message;
};
Check fromTexts(qint64 vehicleId, const QString &tipo, const QString &date, const QString &cost,
                const QString &altro);

// Inserts and returns the new key (Salva_interventi).
qint64 insert(const data::Database &db, const Intervention &i);
void remove(const data::Database &db, qint64 id);

} // namespace vehicles::maintenance
