#pragma once

#include "police/cargos_store.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace data {
class Database;
}

namespace police {

// A contract being made at the desk, before it is saved: what its record takes from the contract
// itself (the customer and the vehicle are read from the archive).
struct BozzaContratto
{
    qint64 idCliente = 0;
    qint64 idVeicolo = 0;
    QDate dataUscita;
    QTime oraUscita;
    QDateTime rientroPattuito; // invalid: not agreed
    QString pagamento;
    QDate il;
    QString luogoRitiro;
    QString luogoRiconsegna;
};

// The record the contract will have once saved, so that what is missing is said before the car
// leaves. The record is read exactly as a saved contract's is: the draft is written in a transaction
// that is always rolled back, under a key no saved contract can have, so nothing of it remains and no
// contract number is used up.
RecordCargos recordBozza(const data::Database &db, const BozzaContratto &b, const Postazione &postazione);

} // namespace police
