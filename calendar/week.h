#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <vector>

// The weekly calendar's grid worked out without widgets: hour labels, the week list, the column
// headings and where each Agenda entry lands. The window only paints what is computed here.
namespace calendar {

inline constexpr int kRows = 52; // row 0 = headings, rows 1..51 = quarter hours
inline constexpr int kCols = 8;  // column 0 = hour labels, columns 1..7 = Monday..Sunday
inline constexpr int kWeekItems = 37;
inline constexpr int kCurrentWeekItem = 7;

// One Agenda row as the calendar reads it, or the pickup of a booking shown beside them (not an
// Agenda row: id 0, `ritiro` set, `indice` the booking's key).
struct Entry
{
    qint64 id = 0;
    QDate data;
    QString ora; // as stored, "HH:MM"
    QString paziente;
    QString notes;
    qint64 indice = 0;
    bool ritiro = false;
};

// The 51 hour labels of rows 1..51 ("08.00" ... "20.30", every quarter hour; "15.30" included).
const QStringList &etichetteOre();
// Grid row (1..51) of an hour label or of an "HH:MM"/"HH.MM" hour; 0 when no row has it.
int rigaDellOra(const QString &hour);
// The row a booking's pickup shows in: the quarter hour it falls in, an hour before the first row in
// the first row and one after the last in the last, so that no pickup of the week is left out.
int rigaDelRitiro(const QString &hour);
// "15.30" -> "15:30": the hour a row's entries are stored at.
QString oraDaEtichetta(const QString &label);

QDate lunediDi(const QDate &date);
// The 37 items of the week list around the week holding `today`: "dd/mm/yy   Lunedì", oldest first,
// item 7 the current week.
QStringList elencoSettimane(const QDate &today);
// The Monday an item of the week list stands for (its first 8 characters, "dd/mm/yy").
QDate lunediDellElenco(const QString &item);

// Heading of day column 1..7 for the week of `monday`: "Lunedì (03/06/2024)".
QString intestazione(int col, const QDate &monday);
// The date in a column heading (the ten characters after "("); invalid when there is none.
QDate dataDellIntestazione(const QString &heading);

enum class Segno : quint8 {
    Vuota,    // no entry
    Prima,    // first slot of an entry: navy, bold, text in the window colour
    Seguente, // a later slot repeating the slot above: pink, plain, black
    Ritiro,   // only bookings' pickups in the slot: lilac, bold, black
};

// The laid-out week: texts and marks of every cell.
struct Settimana
{
    QDate lunedi;
    bool dettagli = false;
    std::vector<QString> testi = std::vector<QString>(kRows * kCols);
    std::vector<Segno> segni = std::vector<Segno>(kRows * kCols, Segno::Vuota);

    QString &testo(int row, int col) { return testi[static_cast<size_t>(row * kCols + col)]; }
    const QString &testo(int row, int col) const { return testi[static_cast<size_t>(row * kCols + col)]; }
    Segno segno(int row, int col) const { return segni[static_cast<size_t>(row * kCols + col)]; }
    QDate data(int col) const { return lunedi.addDays(col - 1); }
};

// The text an entry adds to its cell: "Paziente" and a line break; with the details, the hour and ")"
// before it and ten blanks and "(Notes)" after it, on a line of their own. A pickup reads
// "Ritiro: " and the customer.
QString testoVoce(const Entry &e, bool dettagli);

// Headings, hour labels and the entries placed in their cells. Entries whose hour is no row label or
// whose day is not in the week are left out (pickups go to rigaDelRitiro); entries of a cell follow
// each other in list order. A cell with an Agenda entry is marked as such, pickups or not.
Settimana costruisciSettimana(const QDate &monday, const QList<Entry> &entries, bool dettagli);

// Rows of one column, top to bottom, that share a merged cell when neighbouring texts are equal:
// pairs (first row, row count) with count > 1.
QList<std::pair<int, int>> celleUnite(const Settimana &s, int col);

} // namespace calendar
