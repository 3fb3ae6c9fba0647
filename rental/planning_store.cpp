/*
 * Reads the whole fleet in one query into VeicoloPlanning records, ordered by type (a missing type
 * sorts as empty), then plate, then id, so each type's vehicles come out together.
 */
#include "rental/planning_store.h"

#include "data/database.h"

#include <QSqlQuery>

namespace rental {

QList<VeicoloPlanning> veicoliPlanning(const data::Database &db)
{
    QList<VeicoloPlanning> out;
    QSqlQuery q =
        db.run(QStringLiteral("SELECT Id_Veicolo, COALESCE(Tipo_Veicolo, ''), Marca, Modello, Targa "
                              "FROM Veicoli_anagrafica ORDER BY COALESCE(Tipo_Veicolo, ''), Targa, "
                              "Id_Veicolo"));
    while (q.next()) {
        VeicoloPlanning v;
        v.id = q.value(0).toLongLong();
        // Trimmed after the query has already sorted on the untrimmed value.
        v.tipo = q.value(1).toString().trimmed();
        v.marca = q.value(2).toString();
        v.modello = q.value(3).toString();
        v.targa = q.value(4).toString();
        out << v;
    }
    return out;
}

} // namespace rental
