/*
 * Lays out the weekly grid as plain data: 51 fixed quarter-hour labels, the week list around
 * today, day headings and the dates read back from them. costruisciSettimana fills a Settimana
 * with headings, labels and entry texts and marks each cell, and celleUnite then finds runs of
 * equal texts in a column. Grid rows are one more than the index into etichetteOre, because row 0
 * holds the headings.
 */
#include "calendar/week.h"

#include <algorithm>

namespace calendar {

namespace {

const QString kGiorni[7] = {
    QStringLiteral("Lunedì"),   QStringLiteral("Martedì"), QStringLiteral("Mercoledì"),
    QStringLiteral("Giovedì"),  QStringLiteral("Venerdì"), QStringLiteral("Sabato"),
    QStringLiteral("Domenica"),
};

// What tells a later slot of an entry from its first: the cell's text without the hour that the
// details put in front of it, and without the blanks and line breaks round it.
QString chiaveRipetizione(const QString &text, bool dettagli)
{
    // With details each text starts with "HH.MM)", six characters, so "09.15)Rossi" gives "Rossi";
    // only the cell's first hour is dropped.
    return (dettagli ? text.mid(6) : text).trimmed();
}

} // namespace

const QStringList &etichetteOre()
{
    static const QStringList labels = [] {
        QStringList out;
        // From 480 to 1230 minutes in steps of 15: 51 labels; 570 minutes gives "09.30".
        for (int minutes = 8 * 60; minutes <= 20 * 60 + 30; minutes += 15)
            out << QStringLiteral("%1.%2")
                       .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                       .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        return out;
    }();
    return labels;
}

int rigaDellOra(const QString &hour)
{
    QString h = hour.left(5);
    h.replace(QLatin1Char(':'), QLatin1Char('.'));
    const int i = etichetteOre().indexOf(h);
    // Only exact quarter hours match: "08:15" becomes "08.15", index 1, row 2; "08:10" is not
    // found and gives 0.
    return i < 0 ? 0 : i + 1;
}

int rigaDelRitiro(const QString &hour)
{
    const QTime t = QTime::fromString(hour.left(5), QStringLiteral("HH:mm"));
    if (!t.isValid())
        return 0;
    const int minuti = t.hour() * 60 + t.minute();
    const int riga = (minuti - 8 * 60) / 15 + 1;
    // 08:10 gives 10/15 + 1 = row 1; 21:00 gives 53, held to 51. The early-hour test is needed
    // because integer division rounds toward zero: 07:00 would give -60/15 + 1 = -3.
    return minuti < 8 * 60 ? 1 : std::min(riga, kRows - 1);
}

QString oraDaEtichetta(const QString &label)
{
    QString h = label.right(5);
    h.replace(QLatin1Char('.'), QLatin1Char(':'));
    return h;
}

QDate lunediDi(const QDate &date)
{
    // dayOfWeek runs from 1 (Monday) to 7, so a Sunday goes back six days.
    return date.addDays(1 - date.dayOfWeek());
}

QStringList elencoSettimane(const QDate &today)
{
    const QDate monday = lunediDi(today);
    QStringList out;
    // i runs from -7 to 29: 37 weeks, with i = 0 (the current Monday) at item 7.
    for (int i = -kCurrentWeekItem; i < kWeekItems - kCurrentWeekItem; ++i)
        out << monday.addDays(7 * i).toString(QStringLiteral("dd/MM/yy")) + QStringLiteral("   Lunedì");
    return out;
}

QDate lunediDellElenco(const QString &item)
{
    // Two-digit years are of this century, as the list never reaches far from today.
    const QDate d = QDate::fromString(item.left(8), QStringLiteral("dd/MM/yy"));
    // Qt reads "yy" as a year 1900 to 1999, so valid dates are moved forward a century.
    return d.isValid() && d.year() < 2000 ? d.addYears(100) : d;
}

QString intestazione(int col, const QDate &monday)
{
    if (col < 1 || col > 7)
        return QString();
    return kGiorni[col - 1] + QStringLiteral(" (") +
           monday.addDays(col - 1).toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
}

QDate dataDellIntestazione(const QString &heading)
{
    const int open = heading.indexOf(QLatin1Char('('));
    if (open < 0)
        return QDate();
    return QDate::fromString(heading.mid(open + 1, 10), QStringLiteral("dd/MM/yyyy"));
}

QString testoVoce(const Entry &e, bool dettagli)
{
    // Every entry's text ends in a line break, so the entries of one cell stand on lines of their
    // own; with details the notes follow on the next line.
    QString text =
        (e.ritiro ? QStringLiteral("Ritiro: ") : QString()) + e.paziente.trimmed() + QLatin1Char('\n');
    if (dettagli)
        text = e.ora.left(5).replace(QLatin1Char(':'), QLatin1Char('.')) + QLatin1Char(')') + text +
               QString(10, QLatin1Char(' ')) + QLatin1Char('(') + e.notes + QLatin1Char(')');
    return text;
}

Settimana costruisciSettimana(const QDate &monday, const QList<Entry> &entries, bool dettagli)
{
    Settimana s;
    s.lunedi = monday;
    s.dettagli = dettagli;
    s.testo(0, 0) = QStringLiteral("Ora");
    for (int c = 1; c < kCols; ++c)
        s.testo(0, c) = intestazione(c, monday);
    const QStringList &labels = etichetteOre();
    for (int r = 1; r < kRows; ++r)
        s.testo(r, 0) = labels.at(r - 1);

    for (const Entry &e : entries) {
        // A pickup with a valid hour always finds a row, while an Agenda entry needs an exact
        // label; an invalid hour gives row 0 and is skipped.
        const int row = e.ritiro ? rigaDelRitiro(e.ora) : rigaDellOra(e.ora);
        const qint64 day = monday.daysTo(e.data);
        if (row == 0 || day < 0 || day > 6)
            continue;
        const int col = static_cast<int>(day) + 1;
        QString &cell = s.testo(row, col);
        cell += testoVoce(e, dettagli);
        const size_t at = static_cast<size_t>(row * kCols + col);
        // A pickup marks only an unmarked cell, so an Agenda mark already there is kept, and a
        // later Agenda entry overwrites a Ritiro mark.
        if (e.ritiro) {
            // A pickup is one moment, never the continuation of the slot above.
            if (s.segni[at] == Segno::Vuota)
                s.segni[at] = Segno::Ritiro;
            continue;
        }
        s.segni[at] = Segno::Prima;
        if (row > 1) {
            // The comparison uses the cell above as it stands at this entry in list order; entries
            // added to it later do not change this mark.
            const QString key = chiaveRipetizione(cell, dettagli);
            if (!key.isEmpty() && key == chiaveRipetizione(s.testo(row - 1, col), dettagli))
                s.segni[at] = Segno::Seguente;
        }
    }
    return s;
}

// Compares whole texts, not chiaveRipetizione, so with details the differing hours keep slots
// apart; an empty cell is never merged. Rows 3 to 5 with equal text give (3, 3).
QList<std::pair<int, int>> celleUnite(const Settimana &s, int col)
{
    QList<std::pair<int, int>> out;
    int r = 1;
    while (r < kRows) {
        int end = r + 1;
        if (!s.testo(r, col).isEmpty())
            while (end < kRows && s.testo(end, col) == s.testo(r, col))
                ++end;
        if (end - r > 1)
            out.append({r, end - r});
        r = end;
    }
    return out;
}

} // namespace calendar
