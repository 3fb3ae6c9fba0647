#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What holds a vehicle, and whether a period asked for is free: the one answer that bookings,
// contracts and maintenance stops all ask before they write, so the three kinds exclude each other.
//
// A vehicle is held at a moment t by an open contract from its exit to its agreed return (to now,
// while it is overdue and not back), by an active booking of it and by a maintenance stop (the days
// of the intervention, whole). An active booking of a type holds "one vehicle of that type". Periods
// are half-open [from, to): a booking may start the minute the previous one ends. The desk's margin
// (minutes for cleaning and checks) is added after every contract and booking before comparing.
namespace data {
class Database;

namespace impegni {

enum class Genere { Contratto, Prenotazione, Manutenzione };

struct Impegno
{
    Genere genere = Genere::Contratto;
    qint64 id = 0;        // Id_Noleggio, Id_Prenotazione or Id_intervento
    qint64 idVeicolo = 0; // 0 = a booking of a type, not yet of a vehicle
    QString tipoVeicolo;  // the vehicle's type, or the booked one
    QString targa;        // the vehicle's plate, "" for a booking of a type
    QDateTime dal, al;    // [dal, al), the margin not included
    // The customer's name (contract, booking: the registry's, else the walk-in name), the kind of
    // intervention for a stop.
    QString chi;
    // Contracts "aperto"/"chiuso"; bookings their Stato ("attiva", "convertita", "mancata",
    // "annullata"); "" for a stop.
    QString stato;
    bool trattiene = true;  // holds the vehicle (an open contract, an active booking, a stop)
    bool inRitardo = false; // an open contract past its agreed return: held up to now
    qint64 idCliente = 0;

    // The end that is compared: contracts and bookings keep the vehicle `margine` minutes longer.
    QDateTime fineConMargine(int margineMinuti) const;
};

// `dt` without its seconds: periods are stored, compared and shown to the minute.
QDateTime alMinuto(const QDateTime &dt);

// "prenotazione n. 12 di Rossi Mario, dal 10/12/2026 10:00 al 14/12/2026 18:00" and the like: how a
// refusal names what is in the way.
QString descrivi(const Impegno &i);

// The margin between two rentals of one vehicle, in minutes (0 when never set); kept in the archive,
// so every desk sharing it uses the same one.
int margineMinuti(const Database &db);
void salvaMargineMinuti(const Database &db, int minuti);

// What to read.
struct Filtro
{
    qint64 idVeicolo = 0; // one vehicle (and, with `conTipo`, the rest of its type)
    QString tipo;         // the vehicles of one type and the bookings of that type
    bool conTipo = false;
    // Also what no longer holds anything, for showing: closed contracts and converted, missed and
    // (with `annullate`) cancelled bookings.
    bool storici = false;
    bool annullate = false;
};

// Everything of the filter that touches [dal, al) (a stop by whole days), each once, by start. An
// open contract ends at max(agreed return, adesso).
QList<Impegno> leggi(const Database &db, const QDateTime &dal, const QDateTime &al, const Filtro &filtro,
                     const QDateTime &adesso);

// A period asked for: of one vehicle or of "one of a type".
struct Richiesta
{
    qint64 idVeicolo = 0;
    QString tipo; // used when idVeicolo is 0
    QDateTime dal, al;
    // Contracts and bookings keep the margin after them; a stop does not.
    bool conMargine = true;
    // What the request replaces (a booking being moved, the contract being changed, the booking a
    // contract comes from): never in its own way.
    qint64 escludiPrenotazione = 0;
    qint64 escludiContratto = 0;
    qint64 escludiManutenzione = 0;
    // A contract asks only about bookings and stops on its own vehicle: the vehicle's engaged flag
    // already answers for the other contracts.
    bool senzaContratti = false;
};

struct Esito
{
    bool libero = true;
    // The Italian refusal, naming what is in the way; empty when free.
    QString messaggio;
    QList<Impegno> ostacoli;
};

// Checks a request against what holds the vehicle, and for a vehicle that has a type, or a request
// of a type, that at no moment of the period the type's vehicles are all held (by their own contracts,
// bookings and stops plus the active bookings of the type). Reads only: call it inside the transaction
// that writes, after bloccaVeicoli().
Esito verifica(const Database &db, const Richiesta &r, const QDateTime &adesso);

// Takes the row locks that make check-then-write whole on the server: the vehicle and every vehicle
// of its type (or of `tipo`), in key order so that two desks never wait for each other in a circle.
// On a file the write transaction already keeps every other desk out; nothing to do there.
void bloccaVeicoli(const Database &db, qint64 idVeicolo, const QString &tipo = {});

// The archive's own refusal of two overlapping active bookings of one vehicle (the server's
// exclusion constraint), recognised in an engine error's text.
bool eSovrapposizione(const QString &engineText);

} // namespace impegni
} // namespace data
