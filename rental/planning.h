#pragma once

#include "data/impegni.h"
#include "rental/planning_store.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace data {
class Database;
}

// The fleet planner's layout, ready to paint: one row per vehicle grouped under a heading row per
// type, one column per day, and on each row the bars of what held or holds the vehicle. Positions are
// in days from the first day's midnight (1.5 = noon of the second day), clipped to the window, so the
// screen and the printed page only multiply by their own width of a day.
//
// A day is counted by the calendar, not by the clock: the night the clocks change is still one
// column, so a bar from 09:00 to 09:00 spans exactly one day either way.
namespace rental::planning {

constexpr int kSettimaneMin = 1;
constexpr int kSettimaneMax = 8;

enum class Tipo {
    ContrattoAperto,
    ContrattoChiuso,
    ContrattoInRitardo, // open and past its agreed return: runs to now
    PrenotazioneAttiva,
    PrenotazioneConvertita,
    MancatoRitiro,
    Manutenzione,
};
// "Contratto aperto", "Contratto chiuso", ... as the legend shows them.
QString testoTipo(Tipo t);
// Every kind in the legend's order.
QList<Tipo> tipiInLegenda();

struct Barra
{
    double inizio = 0, fine = 0; // days from the first day, within [0, giorni]
    // The hold begins before the window or ends after it (the bar is cut there).
    bool tagliataPrima = false, tagliataDopo = false;
    Tipo tipo = Tipo::ContrattoAperto;
    QString etichetta; // the customer's name, or the kind of intervention
    // What the bar shows, whole: its ids open the contract or the booking, descrivi() explains it.
    data::impegni::Impegno impegno;

    // A booking that can still be moved by dragging it.
    bool spostabile() const { return tipo == Tipo::PrenotazioneAttiva; }
};

struct Riga
{
    enum class Genere {
        Intestazione, // the type's heading
        Veicolo,
        DaAssegnare, // bookings of the type not yet given a vehicle (one line per overlap)
    };
    Genere genere = Genere::Veicolo;
    QString tipo;
    qint64 idVeicolo = 0;
    QString targa;
    QString modello; // "Marca Modello"
    QList<Barra> barre;

    // The left column's text: the type, the plate and model, "Da assegnare".
    QString testo() const;
};

struct Planning
{
    QDate primoGiorno;
    int giorni = 0;
    QDateTime adesso;
    QList<Riga> righe;
    // What the rows were made of, kept so that scrolling reads only the days that come into view.
    QList<VeicoloPlanning> flotta;
    QList<data::impegni::Impegno> impegni;

    QDate ultimoGiorno() const { return primoGiorno.addDays(giorni - 1); }
    // The window [first day 00:00, day after the last 00:00).
    QDateTime dal() const;
    QDateTime al() const;
    // Where `t` falls, in days from the first day (not clipped).
    double posizione(const QDateTime &t) const;
    // The moment at position `p` (the inverse of posizione, to the minute).
    QDateTime momento(double p) const;
    // The line at now: its position, or a negative number when now is outside the window.
    double posizioneAdesso() const;
    // The bar of row `riga` under position `p` (the one drawn on top), or -1.
    int barraIn(int riga, double p) const;
    // The row of vehicle `idVeicolo`, or -1.
    int rigaVeicolo(qint64 idVeicolo) const;
};

// Lays out `impegni` (from data::impegni::leggi over the window, history included) on `veicoli`.
// Cancelled bookings are left out; a type with bookings but no vehicle still gets its heading.
Planning componi(const QDate &primoGiorno, int settimane, const QList<VeicoloPlanning> &veicoli,
                 const QList<data::impegni::Impegno> &impegni, const QDateTime &adesso);

// Reads the fleet and everything that touches the weeks from `primoGiorno` and lays them out.
Planning leggi(const data::Database &db, const QDate &primoGiorno, int settimane, const QDateTime &adesso);

// The same number of weeks moved by `settimane` weeks (negative: back), at `adesso`: what `attuale`
// read of the days still in view is kept with its fleet, and only the days coming into view are read.
// A move of the whole window, or a `adesso` in another minute than attuale's (an overdue contract
// runs to now), reads everything as leggi() does; so does the planner's refresh.
Planning scorri(const data::Database &db, const Planning &attuale, int settimane, const QDateTime &adesso);

// The Monday of the week of `d` (the planner scrolls by whole weeks).
QDate lunediDi(const QDate &d);

} // namespace rental::planning
