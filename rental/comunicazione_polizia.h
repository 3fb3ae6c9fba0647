#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <functional>

class QWidget;

// The police communication of each contract belongs to a subsystem of its own; the contract windows
// reach it through these entries, set at start-up. Unset, the windows behave as before it existed.
namespace rental::polizia {

// A new contract as the contract window holds it before the save.
struct Uscita
{
    qint64 idCliente = 0;
    qint64 idVeicolo = 0;
    QDate dataUscita;
    QTime oraUscita;
    QDateTime rientroPattuito;
    QString pagamento;
    QDate il;
    QString luogoRitiro;
    QString luogoRiconsegna;
};

// Says what the new contract's communication lacks; false when the operator gives up the save.
using ControlloUscita = std::function<bool(QWidget *parent, const Uscita &uscita)>;
// Sends one saved contract and says how it went ("Comunica").
using Comunica = std::function<void(QWidget *parent, qint64 idNoleggio)>;
// At the hand-over of the vehicle: warns while the contract's communication has not gone.
using AvvisoConsegna = std::function<void(QWidget *parent, qint64 idNoleggio)>;

void setControlloUscita(ControlloUscita f);
void setComunica(Comunica f);
void setAvvisoConsegna(AvvisoConsegna f);
const ControlloUscita &controlloUscita();
const Comunica &comunica();
const AvvisoConsegna &avvisoConsegna();

} // namespace rental::polizia
