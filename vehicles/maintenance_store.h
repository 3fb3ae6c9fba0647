#pragma once

#include "data/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace data {
class Database;
}

// Maintenance interventions (interventi_manutenzione). Vehicle 0 stands for interventions recorded
// from the toolbar, tied to no vehicle. An intervention of a vehicle keeps it in the workshop from
// its date to its last day (Fine_intervento; none = that one day), whole days: bookings and new
// contracts cannot have the vehicle then.
namespace vehicles::maintenance {

struct Intervention
{
    qint64 id = 0;
    qint64 vehicleId = 0;
    QString tipo;
    QDate data;
    data::Money costo;
    QString altro;
    QDate fine; // the last day of the stop; invalid = only the day of the intervention

    // The last day the vehicle is kept in: `fine`, else the day of the intervention.
    QDate ultimoGiorno() const { return fine.isValid() ? fine : data; }
};

// A save the store will not do (nothing written): the Italian message names what is in the way.
class Refused : public std::runtime_error
{
public:
    explicit Refused(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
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
// `fine` is the "Fino al" box: empty for a one-day intervention, else a date not before `date`.
Check fromTexts(qint64 vehicleId, const QString &tipo, const QString &date, const QString &cost,
                const QString &altro, const QString &fine = {});

// Inserts and returns the new key (Salva_interventi). An intervention of a vehicle is checked first,
// in the same transaction and under the vehicle's lock, against the active bookings of the vehicle
// (and of its type, when the stop would leave the type none for them): Refused naming the booking.
// An open contract does not stop it: a repair while the vehicle is out on a rental is real work
// that must be recorded.
qint64 insert(const data::Database &db, const Intervention &i);
void remove(const data::Database &db, qint64 id);

} // namespace vehicles::maintenance
