/*
 * Builds the year calendar's data: the days in each month, the Italian month names, each
 * contract's class against today, fixed colours for classes and marks, and a classified year.
 * classifica takes each deadline's class from classe and keeps the highest class per cell, so the
 * numeric order of Classe decides the colour a busy day gets from coloreClasse. Booking pickups
 * are kept apart, in a grid of flags.
 */
#include "deadlines/deadline_grid.h"

namespace deadlines::calendario {

int giorniNelMese(int mese, int anno)
{
    switch (mese) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return QDate::isLeapYear(anno) ? 29 : 28;
    default:
        // Numbers outside 1..12 give 0 rather than 31.
        return mese >= 1 && mese <= 12 ? 31 : 0;
    }
}

QString nomeMese(int mese)
{
    static const char *const kNomi[] = {"Gennaio",   "Febbraio", "Marzo",    "Aprile",
                                        "Maggio",    "Giugno",   "Luglio",   "Agosto",
                                        "Settembre", "Ottobre",  "Novembre", "Dicembre"};
    return mese >= 1 && mese <= 12 ? QString::fromLatin1(kNomi[mese - 1]) : QString();
}

Classe classe(const Scadenza &s, const QDate &oggi)
{
    if (s.consegnata)
        return Classe::Restituito;
    // A return due today is InEssere, not Scaduto; a returned contract is Restituito whatever its
    // date.
    return s.giorno < oggi ? Classe::Scaduto : Classe::InEssere;
}

// The colour numbers of the original program are &HBBGGRR; written here as red, green, blue.
QColor coloreClasse(Classe c)
{
    switch (c) {
    case Classe::Scaduto:
        return QColor(0xFF, 0x80, 0x80); // &H8080FF light red
    case Classe::InEssere:
        return QColor(0x00, 0xC0, 0x00); // &HC000 green
    case Classe::Restituito:
        return QColor(0xFF, 0xFF, 0xC0); // &HC0FFFF light yellow
    case Classe::Nessuna:
        break;
    }
    return {};
}

QColor coloreRitiro()
{
    return QColor(0xD8, 0xB8, 0xFF);
}

QColor coloreTestoRitiro()
{
    return QColor(0x60, 0x00, 0xC0);
}

QColor coloreOggi()
{
    return QColor(0x80, 0xFF, 0xFF); // &HFFFF80
}

QColor coloreRestituito()
{
    return QColor(0xFF, 0xC0, 0xC0); // 12632319 = &HC0C0FF
}

QColor coloreFuori()
{
    return QColor(0xC0, 0xFF, 0xC0); // &HC0FFC0
}

Anno classifica(int anno, const std::vector<Scadenza> &scadenze, const QDate &oggi,
                const std::vector<QDate> &ritiri)
{
    Anno out;
    out.anno = anno;
    for (auto &riga : out.celle)
        riga.fill(Classe::Nessuna);
    for (const Scadenza &s : scadenze) {
        if (s.giorno.year() != anno)
            continue;
        // Counts contracts, not days: two contracts due on one day count twice.
        ++out.contratti;
        // The row is the month, 1..12, and the column the day, 1..31, so row 0 and column 0 always
        // stay Nessuna for the heading and the month names.
        Classe &cella = out.celle[size_t(s.giorno.month())][size_t(s.giorno.day())];
        const Classe c = classe(s, oggi);
        // Painted in class order: returned over in force over overdue.
        if (int(c) > int(cella))
            cella = c;
    }
    for (const QDate &g : ritiri) {
        if (g.year() != anno)
            continue;
        ++out.ritiri;
        out.conRitiro[size_t(g.month())][size_t(g.day())] = true;
    }
    return out;
}

std::array<int, 4> anniOfferti(const QDate &oggi)
{
    const int y = oggi.year();
    return {y, y + 1, y + 2, y + 3};
}

} // namespace deadlines::calendario
