#pragma once

#include <QList>
#include <QString>

namespace data {
class Database;
}

// The planner's one read of the fleet: every vehicle with what its row shows on the left.
namespace rental {

struct VeicoloPlanning
{
    qint64 id = 0;
    QString tipo, marca, modello, targa;
};

// The whole fleet grouped by type, then by plate (one statement).
QList<VeicoloPlanning> veicoliPlanning(const data::Database &db);

} // namespace rental
