#pragma once

#include "police/cargos_record.h"

#include <QString>

namespace data {
class Database;
}

namespace police {

// What the record needs that the archive does not hold: the desk's identifier and phone given by
// the platform's registration, and the operator sending the contract.
struct Postazione
{
    QString agenziaId;
    QString telefono;
    QString operatore;
};

// The record of contract `idNoleggio`: the contract with its customer, vehicle, first additional
// driver and the business's data, with every code the archive's texts resolve to (coding tables
// first, then the answers remembered). A text that resolves to nothing stays in Codice::origine for
// the check to name. The document type is the platform's code kept with the customer (a driver
// without one falls back on the type written in words); the issue places and the citizenship are place
// texts resolved as codiceLuogo does; the licence stands for the document when the document shown is
// the licence and only the licence's boxes were filled. Throws EngineError(ErrNoCurrentRow) for a
// missing contract.
RecordCargos leggiRecordContratto(const data::Database &db, qint64 idNoleggio, const Postazione &postazione);

// A place as the archive writes it ("Milano", "Milano (MI)", "Germania") turned into a code of the
// places table: a municipality by name and province (the province from the text, else from the
// municipality list when the name is there once), else a foreign state by name.
Codice codiceLuogo(const data::Database &db, const QString &testo);

} // namespace police
