#pragma once

#include "deadlines/deadline_store.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <array>
#include <vector>

// The year calendar of the deadline grid as plain data: 13 rows (heading, then one per month) by 32
// columns (month name, then the days), which day cells exist in the chosen year, and the class each
// day gets from the contracts due back on it.
namespace deadlines::calendario {

inline constexpr int kRighe = 13;
inline constexpr int kColonne = 32;

// Days of `mese` (1..12) in `anno`, by the Gregorian rule: February has 29 days in a year divisible
// by 4, except the centuries not divisible by 400 (2100 has 28).
int giorniNelMese(int mese, int anno);

// "Gennaio" .. "Dicembre" for 1..12.
QString nomeMese(int mese);

// The class of a day, in the order they are painted; a later class wins over an earlier one on a
// day with several contracts.
enum class Classe : int {
    Nessuna = -1,
    Scaduto = 0,    // not returned, the agreed day before today
    InEssere = 1,   // not returned, the agreed day today or later
    Restituito = 2, // returned
};
Classe classe(const Scadenza &s, const QDate &oggi);
QColor coloreClasse(Classe c);

// The days a booking is picked up: lilac, apart from the contracts' colours and today's cyan; on a
// day that a contract colours too, the day's number is written in deep violet instead.
QColor coloreRitiro();
QColor coloreTestoRitiro();

// Light cyan of today's marks.
QColor coloreOggi();
// The day list's marker column: a returned contract, one still out.
QColor coloreRestituito();
QColor coloreFuori();

// The year classified: the class of every day cell (Nessuna where no contract falls, and in the
// cells beyond a month's last day), and how many contracts the year had; and the days with a
// booking's pickup, with how many pickups the year had.
struct Anno
{
    int anno = 0;
    int contratti = 0;
    int ritiri = 0;
    std::array<std::array<Classe, kColonne>, kRighe> celle{};
    std::array<std::array<bool, kColonne>, kRighe> conRitiro{};

    Classe at(int mese, int giorno) const { return celle[size_t(mese)][size_t(giorno)]; }
    bool ritiro(int mese, int giorno) const { return conRitiro[size_t(mese)][size_t(giorno)]; }
};
Anno classifica(int anno, const std::vector<Scadenza> &scadenze, const QDate &oggi,
                const std::vector<QDate> &ritiri = {});

// The years offered: the current one and the three that follow.
std::array<int, 4> anniOfferti(const QDate &oggi);

} // namespace deadlines::calendario
