/*
 * Paints a planner layout with a QPainter and prints it page by page. disegna works in layers,
 * each under its own clip: first the day area (weekend shading, day lines, row bands, bars and the
 * line at now), then the days' heading over rows scrolled beneath it, then the plate column over
 * days scrolled beneath it, and last the top-left corner. All placement goes through Geometria's
 * xGiorno and yRiga, so the screen and the printer differ only in the Geometria they pass in.
 * stampa builds one fixed-width Geometria, splits the rows into pages and calls disegna once per
 * page with that page's rows and vertical offset.
 */
#include "rental/planning_disegno.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace rental::planning {

namespace {

const QColor kSfondoWeekend(236, 236, 236);
const QColor kSfondoIntestazioneTipo(214, 224, 238);
const QColor kLinee(200, 200, 200);
const QColor kAdesso(200, 0, 0);

// dayOfWeek runs from 1 (Monday) to 7 (Sunday), so subtracting one indexes the seven names, which
// start from Monday.
QString giornoBreve(const QDate &d)
{
    static const char *const nomi[] = {"lun", "mar", "mer", "gio", "ven", "sab", "dom"};
    return QString::fromLatin1(nomi[d.dayOfWeek() - 1]);
}

// month() runs 1 to 12 and indexes the twelve names from 0; the year follows the name after a
// space.
QString mese(const QDate &d)
{
    static const char *const nomi[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                       "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    return QString::fromLatin1(nomi[d.month() - 1]) + QLatin1Char(' ') + QString::number(d.year());
}

// The three kinds that disegnaBarra fills with the lighter shade.
bool livelloStorico(Tipo t)
{
    return t == Tipo::ContrattoChiuso || t == Tipo::PrenotazioneConvertita || t == Tipo::MancatoRitiro;
}

// lightness() is on a 0 to 255 scale; under 140 the bar's label is written in white instead of
// black.
bool scuro(const QColor &c)
{
    return c.lightness() < 140;
}

// The heading has two halves of height h: month names in the top half, one cell per day in the
// bottom. `base` is taken by value because a bold copy of it is made here.
void disegnaIntestazione(QPainter &p, const Planning &pl, const Geometria &g, QFont base)
{
    const double h = g.intestazione / 2;
    p.fillRect(QRectF(g.sinistra, 0, g.larghezza - g.sinistra, g.intestazione), Qt::white);
    QFont grassetto = base;
    grassetto.setBold(true);
    for (int d = 0; d < pl.giorni; ++d) {
        const QDate giorno = pl.primoGiorno.addDays(d);
        const QRectF cella(g.xGiorno(d), h, g.giorno, h);
        // A cell wholly left of the plate column or right of the area is skipped, so with
        // horizontal scrolling only the days in view are drawn.
        if (cella.right() < g.sinistra || cella.left() > g.larghezza)
            continue;
        if (giorno.dayOfWeek() >= 6)
            p.fillRect(cella, kSfondoWeekend);
        p.setPen(kLinee);
        p.drawLine(cella.topLeft(), cella.bottomLeft());
        p.setPen(Qt::black);
        p.setFont(giorno == pl.adesso.date() ? grassetto : base);
        // The weekday is added only when a day is at least 3.2 text sizes wide. On paper carattere
        // is 10 and four weeks give (1400 - 170) / 28 ≈ 43.9 units a day, above 32, so each cell
        // reads as weekday and number.
        const QString testo = g.giorno >= 3.2 * g.carattere
                                  ? giornoBreve(giorno) + QLatin1Char(' ') + QString::number(giorno.day())
                                  : QString::number(giorno.day());
        p.drawText(cella, Qt::AlignCenter, testo);
        // The month over its first day shown, and over the first day of each new month.
        if (d == 0 || giorno.day() == 1) {
            // Cut to the month's own days, so that a month with one day shown does not write over the next.
            p.setFont(grassetto);
            // Days from this one to the month's end, capped by the days left in the window. A
            // window that opens on the 29th of a 31-day month gives min(3, days shown) = 3 at d =
            // 0.
            const int giorniDelMese = std::min(giorno.daysInMonth() - giorno.day() + 1, pl.giorni - d);
            const double spazio = std::min(12 * g.carattere, giorniDelMese * g.giorno - 6);
            // With one day of the month shown and a day 6 units wide or less, the space is zero or
            // negative and the name is skipped.
            if (spazio > 0)
                p.drawText(QRectF(cella.left() + 3, 0, spazio, h), Qt::AlignLeft | Qt::AlignVCenter,
                           p.fontMetrics().elidedText(mese(giorno), Qt::ElideRight, int(spazio)));
            p.setPen(kLinee);
            p.drawLine(QPointF(cella.left(), 0), QPointF(cella.left(), h));
        }
    }
    p.setPen(Qt::gray);
    p.drawLine(QPointF(g.sinistra, g.intestazione), QPointF(g.larghezza, g.intestazione));
}

void disegnaBarra(QPainter &p, const Barra &b, const Geometria &g, double y, const QFont &font)
{
    const double x1 = g.xGiorno(b.inizio), x2 = g.xGiorno(b.fine);
    // At least 2 wide so a hold of almost no length still shows; inset 3 at the top and bottom so
    // bars on adjacent rows do not touch.
    const QRectF r(x1, y + 3, std::max(2.0, x2 - x1), g.riga - 6);
    const QColor c = colore(b.tipo);
    // What no longer holds the vehicle is drawn lighter, so the holds stand out over it.
    const bool storico = livelloStorico(b.tipo);
    p.setPen(c.darker(130));
    p.setBrush(storico ? c.lighter(115) : c);
    const double raggio = std::min(4.0, r.height() / 3);
    // A bar cut by the window's edge gets a horizontal radius of 0, so its corners come out square
    // and it reads as continuing past the edge; both ends go square even if only one side is cut.
    p.drawRoundedRect(r, b.tagliataPrima || b.tagliataDopo ? 0 : raggio, raggio);
    // The label is written only when the bar is wider than one text size, and is elided to the
    // inset width.
    if (r.width() > g.carattere) {
        p.setPen(scuro(c) ? Qt::white : Qt::black);
        p.setFont(font);
        const QRectF testo = r.adjusted(4, 0, -3, 0);
        p.drawText(testo, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(b.etichetta, Qt::ElideRight, testo.width()));
    }
}

} // namespace

// One fixed colour per kind, used for the bars here and for the legend's swatches; gray is
// returned for any value outside the listed kinds.
QColor colore(Tipo t)
{
    switch (t) {
    case Tipo::ContrattoAperto:
        return QColor(52, 120, 210);
    case Tipo::ContrattoChiuso:
        return QColor(150, 150, 150);
    case Tipo::ContrattoInRitardo:
        return QColor(215, 40, 35);
    case Tipo::PrenotazioneAttiva:
        return QColor(40, 150, 75);
    case Tipo::PrenotazioneConvertita:
        return QColor(150, 205, 165);
    case Tipo::MancatoRitiro:
        return QColor(235, 150, 50);
    case Tipo::Manutenzione:
        return QColor(140, 100, 190);
    }
    return Qt::gray;
}

void disegna(QPainter &p, const Planning &pl, const Geometria &g, int da, int a)
{
    p.save();
    QFont base = p.font();
    base.setPixelSize(std::max(1, int(std::lround(g.carattere))));
    QFont grassetto = base;
    grassetto.setBold(true);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The row range is clamped to existing rows, so callers may pass a rough upper bound past the
    // last row.
    da = std::max(da, 0);
    a = std::min(a, int(pl.righe.size()) - 1);
    // The right end of the last day, capped at the area's width, so row lines and heading bands
    // stop where the days end.
    const double fineGiorni = std::min(g.larghezza, g.xGiorno(pl.giorni));

    // The day area, clipped right of the plates.
    p.save();
    p.setClipRect(QRectF(g.sinistra, g.intestazione, g.larghezza - g.sinistra, g.altezza - g.intestazione));
    // Every day is visited; the clip set above discards the ones out of view.
    for (int d = 0; d < pl.giorni; ++d) {
        const QDate giorno = pl.primoGiorno.addDays(d);
        const double x = g.xGiorno(d);
        if (giorno.dayOfWeek() >= 6)
            p.fillRect(QRectF(x, g.intestazione, g.giorno, g.altezza - g.intestazione), kSfondoWeekend);
        // Monday's line is drawn darker to mark where each week begins.
        p.setPen(giorno.dayOfWeek() == 1 ? Qt::gray : kLinee);
        p.drawLine(QPointF(x, g.intestazione), QPointF(x, g.altezza));
    }
    for (int r = da; r <= a; ++r) {
        const Riga &riga = pl.righe.at(r);
        const double y = g.yRiga(r);
        if (riga.genere == Riga::Genere::Intestazione)
            p.fillRect(QRectF(g.sinistra, y, fineGiorni - g.sinistra, g.riga), kSfondoIntestazioneTipo);
        p.setPen(kLinee);
        p.drawLine(QPointF(g.sinistra, y + g.riga), QPointF(fineGiorni, y + g.riga));
        for (const Barra &b : riga.barre)
            disegnaBarra(p, b, g, y, base);
    }
    const double adesso = pl.posizioneAdesso();
    // posizioneAdesso is negative when now is outside the window, so the line is skipped then.
    if (adesso >= 0) {
        p.setPen(QPen(kAdesso, 2));
        const double x = g.xGiorno(adesso);
        // yRiga(a + 1) is the bottom edge of the last row drawn, so the line stops there when the
        // rows end above the area's bottom.
        p.drawLine(QPointF(x, g.intestazione), QPointF(x, std::min(g.altezza, g.yRiga(a + 1))));
    }
    p.restore();

    // The heading, over the rows scrolled under it.
    p.save();
    // One unit taller than the heading so the heading's bottom border, drawn at y = intestazione,
    // is kept.
    p.setClipRect(QRectF(g.sinistra, 0, g.larghezza - g.sinistra, g.intestazione + 1));
    disegnaIntestazione(p, pl, g, base);
    p.restore();

    // The plates and models, over the days scrolled under them.
    p.save();
    p.setClipRect(QRectF(0, g.intestazione, g.sinistra, g.altezza - g.intestazione));
    for (int r = da; r <= a; ++r) {
        const Riga &riga = pl.righe.at(r);
        const QRectF cella(0, g.yRiga(r), g.sinistra, g.riga);
        const bool tipo = riga.genere == Riga::Genere::Intestazione;
        p.fillRect(cella, tipo ? kSfondoIntestazioneTipo : QColor(Qt::white));
        p.setPen(kLinee);
        p.drawLine(cella.bottomLeft(), cella.bottomRight());
        p.setPen(riga.genere == Riga::Genere::DaAssegnare ? Qt::darkGray : Qt::black);
        p.setFont(tipo ? grassetto : base);
        // Vehicle and unassigned rows are indented further than the type heading above them.
        const QRectF testo = cella.adjusted(tipo ? 4 : 14, 0, -4, 0);
        p.drawText(testo, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(riga.testo(), Qt::ElideRight, testo.width()));
    }
    p.restore();
    // The corner is painted after the clipped layers so nothing scrolled, horizontally or
    // vertically, shows through it.
    p.fillRect(QRectF(0, 0, g.sinistra, g.intestazione), Qt::white);
    p.setPen(Qt::gray);
    p.drawLine(QPointF(g.sinistra, 0), QPointF(g.sinistra, g.altezza));
    p.drawLine(QPointF(0, g.intestazione), QPointF(g.sinistra, g.intestazione));
    p.setPen(Qt::black);
    p.setFont(grassetto);
    p.drawText(QRectF(4, 0, g.sinistra - 8, g.intestazione), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Veicolo"));
    p.restore();
}

int stampa(const Planning &pl, QPrinter *printer, const QString &titolo)
{
    QPainter p;
    // Returns 0 pages when the painter cannot begin on the printer.
    if (!p.begin(printer))
        return 0;
    // Laid out on a page 1400 units wide, whatever the printer's resolution.
    const QRectF pagina = printer->pageLayout().paintRectPixels(printer->resolution());
    const double unita = 1400.0;
    // Page pixels per layout unit; every size below is in units and p.scale maps them to the page.
    const double scala = pagina.width() / unita;
    const double altezzaPagina = pagina.height() / scala;
    const double titoloAltezza = 30;

    Geometria g;
    g.sinistra = 170;
    g.intestazione = 34;
    g.riga = 18;
    g.carattere = 10;
    g.larghezza = unita;
    // The whole window is fitted to the page width: four weeks give (1400 - 170) / 28 ≈ 43.9 units
    // a day.
    g.giorno = (unita - g.sinistra) / pl.giorni;
    g.altezza = altezzaPagina - titoloAltezza;
    // Rows that fit under the heading, at least one: 900 units of height give int((900 - 34) / 18)
    // = 48 rows.
    const int perPagina = std::max(1, int((g.altezza - g.intestazione) / g.riga));
    const int righe = int(pl.righe.size());
    // Rounded-up division with at least one page, so an empty layout still prints its heading: 100
    // rows at 48 a page make 3 pages.
    const int pagine = std::max(1, (righe + perPagina - 1) / perPagina);
    for (int n = 0; n < pagine; ++n) {
        if (n > 0)
            printer->newPage();
        p.save();
        p.scale(scala, scala);
        QFont f = p.font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, unita, titoloAltezza - 6), Qt::AlignLeft | Qt::AlignVCenter, titolo);
        f.setBold(false);
        f.setPixelSize(10);
        p.setFont(f);
        p.drawText(QRectF(0, 0, unita, titoloAltezza - 6), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("pagina %1 di %2").arg(n + 1).arg(pagine));
        // The layout starts below the title line, so the Geometria's y = 0 is the top of the day
        // heading.
        p.translate(0, titoloAltezza);
        Geometria pg = g;
        const int da = n * perPagina;
        const int a = std::min(righe, da + perPagina) - 1;
        // With this offset yRiga(da) = intestazione, so the first row of the page sits right under
        // the heading.
        pg.scostamentoY = da * g.riga;
        // Trimmed to this page's rows, so the clip and the line at now end at the last row of a
        // short final page.
        pg.altezza = std::min(g.altezza, g.intestazione + (a - da + 1) * g.riga);
        disegna(p, pl, pg, da, a);
        p.restore();
    }
    p.end();
    return pagine;
}

} // namespace rental::planning
