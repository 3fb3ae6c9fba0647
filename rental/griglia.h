#pragma once

#include <QColor>
#include <QString>

#include <vector>

// The rows a rental query produces for a list grid, ready to hand to the grid model in one go:
// the cell texts row by row, and the few styled cells (a marker colour, a red plate) as a sparse
// list pointing into a small palette, so that a 100 000-row list costs one entry per coloured cell.
namespace rental {

struct Stile
{
    QColor sfondo; // background; invalid = the grid's own
    QColor testo;  // foreground; invalid = the grid's own
    bool grassetto = false;
    bool operator==(const Stile &) const = default;
};

struct StileCella
{
    int riga = 0; // data row, 0-based (grid row 1)
    int colonna = 0;
    int stile = 0; // index into Griglia::palette
};

struct Griglia
{
    int righe = 0;
    int colonne = 0;
    std::vector<QString> celle;    // righe * colonne texts, row by row
    std::vector<StileCella> stili; // styled cells, by row
    std::vector<Stile> palette;

    const QString &testo(int riga, int colonna) const { return celle[size_t(riga) * colonne + colonna]; }
    // The style of one cell (a default Stile when the cell has none). Linear in the styled cells of
    // the list; for tests and single lookups.
    Stile stile(int riga, int colonna) const;
};

// The colours the rental windows use, as the original program's colour numbers mean them.
QColor coloreRosaChiuso();       // 12632319: closed contract marker
QColor coloreVerdeAperto();      // &HC0FFC0: open contract marker
QColor coloreRosso();            // 255: engaged vehicle plate, background
QColor coloreGiallo();           // 65535: engaged vehicle plate, text
QColor coloreAzzurroPrenotato(); // light blue: a vehicle with a booking ahead, in the pairing grid

} // namespace rental
