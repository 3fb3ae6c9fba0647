#pragma once

#include "data/impegni.h"
#include "data/money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace data {
class Database;
}

// Bookings ahead (table Prenotazione): a vehicle, or one vehicle of a type, promised to a customer
// of the registry or to a walk-in name and phone for a period. Every save checks the period against
// what holds the vehicle (data::impegni) inside the transaction that writes, after taking the locks
// that keep another desk out of the same vehicles: two desks never promise one car twice. A refusal
// throws rental::Refused with the message naming what is in the way; nothing is written then.
namespace rental {

enum class StatoPrenotazione { Attiva, Convertita, Annullata, Mancata };
// "attiva", "convertita", "annullata", "mancata" as stored; the operator reads testoStato().
QString statoToDb(StatoPrenotazione s);
StatoPrenotazione statoFromDb(const QString &s);
// "Attiva", "Convertita in contratto", "Annullata", "Mancato ritiro".
QString testoStato(StatoPrenotazione s);

struct Prenotazione
{
    qint64 id = 0;        // Id_Prenotazione; 0 = not saved yet
    qint64 idVeicolo = 0; // 0 = a booking of a type
    QString tipoVeicolo;  // the booked type; for a booking of a vehicle, its type when saved
    qint64 idCliente = 0; // 0 = a walk-in enquiry, known by name and phone
    QString nominativo;
    QString telefono;
    QDateTime dal, al; // [dal, al), to the minute
    QString luogoRitiro;
    QString luogoRiconsegna;
    data::Money tariffa; // agreed per day
    data::Money deposito;
    QString note;
    StatoPrenotazione stato = StatoPrenotazione::Attiva;
    QString motivo;        // why it was cancelled
    qint64 idNoleggio = 0; // the contract it became
    QString creataDa;
    QDateTime creataIl;

    // Read only, for the lists: the registry's name (else the walk-in name), "Marca Modello Targa".
    QString cliente;
    QString veicolo;
    QString targa;
};

// Saves a new booking (id 0: returns the new key) or a change of an active one (period, vehicle or
// type, customer, places, money, notes: checked again as a new one, excluding itself). Refused when
// the booking is incomplete (no customer nor name, no vehicle nor type, a period that ends before it
// starts or already over), not active any more, or the vehicle or type is not free.
qint64 salvaPrenotazione(const data::Database &db, const Prenotazione &p, const QDateTime &adesso);
std::optional<Prenotazione> leggiPrenotazione(const data::Database &db, qint64 id);
// Cancels an active booking, keeping the reason; refused for one that is not active.
void annullaPrenotazione(const data::Database &db, qint64 id, const QString &motivo);
// Marks an active booking whose pickup time has passed as a no-show; refused before that time.
void segnaMancatoRitiro(const data::Database &db, qint64 id, const QDateTime &adesso);

// The bookings whose period touches [dal, al), of every state or of one, by start; `testo` narrows to
// those whose customer, walk-in name, plate or type contains it (any case).
struct FiltroPrenotazioni
{
    QDateTime dal, al;
    std::optional<StatoPrenotazione> stato;
    QString testo;
};
QList<Prenotazione> cercaPrenotazioni(const data::Database &db, const FiltroPrenotazioni &f);
// The active bookings whose pickup falls in [dal, al) (the deadline searches and the calendars).
QList<Prenotazione> ritiriTra(const data::Database &db, const QDateTime &dal, const QDateTime &al);
// Active bookings whose pickup time passed more than `tolleranzaMinuti` ago: candidates for "no-show".
QList<Prenotazione> ritiriScaduti(const data::Database &db, const QDateTime &adesso,
                                  int tolleranzaMinuti = 0);
// For each vehicle with an active booking not yet over, the start of the next one (the pairing
// grid colours these vehicles and shows the date).
QHash<qint64, QDateTime> prossimePrenotazioni(const data::Database &db, const QDateTime &adesso);

// The availability search: every vehicle (of `tipo`, when given), free for the whole of [dal, al) or
// not, with what holds it; bookings of a type are listed apart as they hold "one of" the type.
struct Disponibilita
{
    qint64 idVeicolo = 0;
    QString tipo, marca, modello, targa;
    bool libero = true;
    QList<data::impegni::Impegno> impegni; // what holds it in the period (empty when free)
};
struct EsitoDisponibilita
{
    QList<Disponibilita> veicoli;                   // free ones first, then by type and plate
    QList<data::impegni::Impegno> prenotazioniTipo; // active bookings of a type in the period
};
EsitoDisponibilita cercaDisponibili(const data::Database &db, const QDateTime &dal, const QDateTime &al,
                                    const QString &tipo, const QDateTime &adesso);
// The vehicle types of the fleet, in order.
QStringList tipiVeicolo(const data::Database &db);

// Part of saving a contract that comes from a booking, inside the contract's own transaction: marks
// the booking converted into `idNoleggio` on vehicle `idVeicolo`. Refused when it is not active any
// more (another desk converted or cancelled it meanwhile).
void convertiPrenotazione(const data::Database &db, qint64 idPrenotazione, qint64 idNoleggio,
                          qint64 idVeicolo);

} // namespace rental
