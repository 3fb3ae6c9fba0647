#pragma once

#include "rental/planning.h"

#include <QColor>

class QPainter;
class QPrinter;

// Paints the planner's layout: the screen and the printed page use these same routines, each with
// its own sizes. Coordinates are the painter's; the day area can be shifted left (horizontal scroll)
// while the column of plates stays put.
namespace rental::planning {

struct Geometria
{
    double sinistra = 190;    // width of the plate and model column
    double intestazione = 38; // height of the days' heading
    double riga = 22;         // height of one row
    double giorno = 26;       // width of one day
    double scostamentoX = 0;  // how far the days are scrolled to the left
    double scostamentoY = 0;  // how far the rows are scrolled up
    double carattere = 12;    // text size, pixels of the painter
    double larghezza = 0;     // the area's width and height
    double altezza = 0;

    double xGiorno(double posizione) const { return sinistra - scostamentoX + posizione * giorno; }
    double yRiga(int riga) const { return intestazione - scostamentoY + riga * this->riga; }
};

QColor colore(Tipo t);

// The heading, rows `da`..`a` (inclusive) with their bars, the weekends shaded and the line at now;
// then the left column over the day area.
void disegna(QPainter &p, const Planning &pl, const Geometria &g, int da, int a);

// The weeks shown, on as many pages as the rows need (the heading on each), landscape. Returns the
// number of pages.
int stampa(const Planning &pl, QPrinter *printer, const QString &titolo);

} // namespace rental::planning
