/*
 * Turns a layout file and the rows of its SQLite data file into paged, ruled tables drawn with
 * QPainter. leggiLayout() parses the layout, carica() adds the heading and detail rows, and
 * disegna() paints them on any QPrinter. esportaPdf() and anteprima() both set up an A4 printer
 * with prepara() and then hand the painting to disegna(). Page breaks are worked out in a first
 * pass so that every page can show the total page count.
 */
#include "platform/report_engine.h"

#include "data/database.h"
#include "platform/report_store.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextStream>
#include <QToolBar>

#include <algorithm>

namespace platform::report {

namespace {

// Splits a comma list, trimming each item and dropping empty ones: " a, ,b " gives [a, b].
QStringList elenco(const QString &value)
{
    QStringList out;
    for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// The page as the painter sees it: sizes in device pixels of the printer.
struct Misure
{
    QFont titolo, intestazione, corpo;
    double pad = 0;
    QRectF area;
    QList<double> x; // left edge of every column, then the right edge of the last
};

// Derives the fonts from the layout's size (heading bold, title bold and 4 points larger) and the
// column edges from the relative widths. Missing widths count as 1 and extra ones are ignored; for
// example, widths 1,3,3 on a 700-pixel area sum to 7 and give edges 0, 100, 400, 700.
Misure misure(const Report &r, QPrinter *printer)
{
    Misure m;
    m.corpo = QFont(QStringLiteral("DejaVu Sans"));
    m.corpo.setPointSizeF(r.layout.fontSize);
    m.intestazione = m.corpo;
    m.intestazione.setBold(true);
    m.titolo = m.intestazione;
    m.titolo.setPointSizeF(r.layout.fontSize + 4);
    m.area = QRectF(QPointF(0, 0), printer->pageRect(QPrinter::DevicePixel).size());
    m.pad = printer->resolution() / 50.0; // half a millimetre
    const int cols = static_cast<int>(r.layout.detailColumns.size());
    QList<double> w = r.layout.widths;
    while (w.size() < cols)
        w << 1.0;
    double total = 0;
    for (int i = 0; i < cols; ++i)
        total += std::max(0.0, w.at(i));
    // When every width is zero, every edge but the closing one stays at 0, so the last column
    // takes the whole width instead of dividing by zero.
    if (total <= 0)
        total = 1;
    double x = 0;
    for (int i = 0; i < cols; ++i) {
        m.x << x;
        x += m.area.width() * std::max(0.0, w.at(i)) / total;
    }
    m.x << m.area.width();
    return m;
}

// The tallest cell decides the row height. Each cell's wrapped text is measured in its column
// minus the padding on both sides, the result is never less than one line of the font, and padding
// is then added above and below.
double altezzaRiga(const QStringList &cells, const QFont &font, const Misure &m, QPaintDevice *device)
{
    const QFontMetricsF fm(font, device);
    double h = fm.height();
    for (int c = 0; c + 1 < m.x.size(); ++c) {
        const double w = m.x.at(c + 1) - m.x.at(c) - 2 * m.pad;
        if (w <= 0)
            continue;
        // The huge height lets the text wrap freely, so only the column width limits it; a missing
        // cell measures as an empty string.
        h = std::max(h, fm.boundingRect(QRectF(0, 0, w, 1e9), kTextFlags, cells.value(c)).height());
    }
    return h + 2 * m.pad;
}

// Draws each column's border and its padded, wrapped text; heading cells are filled light grey
// first, so the border and text land on top.
void disegnaRiga(QPainter &p, const QStringList &cells, double y, double h, const Misure &m,
                 bool intestazione)
{
    for (int c = 0; c + 1 < m.x.size(); ++c) {
        const QRectF cell(m.x.at(c), y, m.x.at(c + 1) - m.x.at(c), h);
        if (intestazione)
            p.fillRect(cell, QColor(224, 224, 224));
        p.drawRect(cell);
        p.drawText(cell.adjusted(m.pad, m.pad, -m.pad, -m.pad), kTextFlags, cells.value(c));
    }
}

} // namespace

// Reads an INI-like file into a flat section/key map, then validates it. Any line that is not
// blank, not a [section] and not key=value inside a section fails with its line number.
std::optional<Layout> leggiLayout(const QString &path, QString *error)
{
    auto fail = [&](const QString &msg) -> std::optional<Layout> {
        if (error)
            *error = msg;
        return std::nullopt;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(
            QStringLiteral("IMPOSSIBILE APRIRE IL MODELLO DI STAMPA %1").arg(QDir::toNativeSeparators(path)));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QHash<QString, QString> values; // "section/key"
    QString section;
    int lineNo = 0;
    while (!in.atEnd()) {
        ++lineNo;
        QString line = in.readLine();
        // Any '#' cuts the rest of the line, so a value cannot contain one.
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || section.isEmpty())
            return fail(QStringLiteral("MODELLO DI STAMPA %1 NON VALIDO (RIGA %2)")
                            .arg(QFileInfo(path).fileName())
                            .arg(lineNo));
        // Section and key are lower-cased; a repeated key keeps the later value, because
        // QHash::insert replaces the earlier one.
        values.insert(section + QLatin1Char('/') + line.left(eq).trimmed().toLower(),
                      line.mid(eq + 1).trimmed());
    }

    Layout l;
    l.title = values.value(QStringLiteral("report/title"));
    const QString dataName = values.value(QStringLiteral("report/data"));
    l.landscape = values.value(QStringLiteral("report/orientation"))
                      .compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
    bool ok = true;
    const QString size = values.value(QStringLiteral("report/font-size"));
    // Without a font-size the Layout default stays; a given size must parse as a number from 4 to
    // 40 points.
    if (!size.isEmpty()) {
        l.fontSize = size.toDouble(&ok);
        if (!ok || l.fontSize < 4 || l.fontSize > 40)
            return fail(QStringLiteral("MODELLO DI STAMPA %1: DIMENSIONE DEL CARATTERE NON VALIDA")
                            .arg(QFileInfo(path).fileName()));
    }
    l.headingTable = values.value(QStringLiteral("heading/table"));
    l.headingColumns = elenco(values.value(QStringLiteral("heading/columns")));
    l.detailTable = values.value(QStringLiteral("detail/table"));
    l.detailColumns = elenco(values.value(QStringLiteral("detail/columns")));
    // Each width must be a number not below zero; a missing list leaves widths empty, which
    // misure() treats as all 1.
    for (const QString &w : elenco(values.value(QStringLiteral("detail/widths")))) {
        l.widths << w.toDouble(&ok);
        if (!ok || l.widths.last() < 0)
            return fail(
                QStringLiteral("MODELLO DI STAMPA %1: LARGHEZZE NON VALIDE").arg(QFileInfo(path).fileName()));
    }
    // The heading table is optional, but when it is present it needs exactly one heading column
    // per detail column.
    if (dataName.isEmpty() || l.detailTable.isEmpty() || l.detailColumns.isEmpty() ||
        (!l.headingTable.isEmpty() && l.headingColumns.size() != l.detailColumns.size()))
        return fail(QStringLiteral("MODELLO DI STAMPA %1 INCOMPLETO").arg(QFileInfo(path).fileName()));
    // The data file name resolves against the layout's folder: layout /r/a.txt with data = x.mdb
    // gives /r/x.mdb.
    l.dataFile = QFileInfo(path).absoluteDir().filePath(dataName);
    return l;
}

// leggiLayout() has already set `error` for layout problems; only data-file failures are turned
// into messages here, from the data::EngineError that leggiTabella() throws.
std::optional<Report> carica(const QString &layoutPath, QString *error)
{
    auto layout = leggiLayout(layoutPath, error);
    if (!layout)
        return std::nullopt;
    Report r;
    r.layout = *layout;
    try {
        if (!layout->headingTable.isEmpty()) {
            const auto head = leggiTabella(layout->dataFile, layout->headingTable, layout->headingColumns);
            // Only the first row of the heading table is used; an empty table falls back to the
            // column names themselves.
            r.heading = head.isEmpty() ? layout->headingColumns : head.first();
        }
        r.rows = leggiTabella(layout->dataFile, layout->detailTable, layout->detailColumns);
    } catch (const data::EngineError &e) {
        if (error)
            *error = e.number() == data::ErrFileNotFound
                         ? QStringLiteral("IMPOSSIBILE TROVARE IL FILE %1")
                               .arg(QDir::toNativeSeparators(layout->dataFile))
                         : QStringLiteral("IMPOSSIBILE LEGGERE IL FILE %1: %2")
                               .arg(QDir::toNativeSeparators(layout->dataFile), e.description());
        return std::nullopt;
    }
    return r;
}

// All sizes are in printer device pixels. The title band is 1.6 font heights tall, and the room
// for rows on each page is what remains below the title and the heading row, never less than 1.
int disegna(const Report &report, QPrinter *printer)
{
    QPainter p;
    // Returning 0 here is what esportaPdf() reads as failure.
    if (!p.begin(printer))
        return 0;
    const Misure m = misure(report, printer);
    const double titleH = QFontMetricsF(m.titolo, printer).height() * 1.6;
    const double headH =
        report.heading.isEmpty() ? 0 : altezzaRiga(report.heading, m.intestazione, m, printer);
    const double room = std::max(1.0, m.area.height() - titleH - headH);

    // Pages first (so every page can say how many there are), then the painting.
    QList<double> heights;
    QList<int> firstOfPage{0};
    double used = 0;
    for (int i = 0; i < report.rows.size(); ++i) {
        // Clamping a row to the room keeps a single very tall row within one page instead of
        // running past its bottom.
        const double h = std::min(room, altezzaRiga(report.rows.at(i), m.corpo, m, printer));
        heights << h;
        // A row opens a new page when it would overflow a page that already holds something; for
        // example, room 1000 and rows 400, 400, 400 give pages starting at rows 0 and 2.
        if (used + h > room && used > 0) {
            firstOfPage << i;
            used = 0;
        }
        used += h;
    }
    // firstOfPage starts with 0, so a report with no rows still prints one page with the title and
    // the heading.
    const int pages = static_cast<int>(firstOfPage.size());
    QPen pen(Qt::black);
    pen.setWidthF(printer->resolution() / 150.0);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer->newPage();
        p.setPen(pen);
        p.setFont(m.titolo);
        const QRectF titleRect(0, 0, m.area.width(), titleH);
        p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, report.layout.title);
        p.setFont(m.corpo);
        p.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Pagina %1 di %2").arg(page + 1).arg(pages));
        double y = titleH;
        if (headH > 0) {
            p.setFont(m.intestazione);
            disegnaRiga(p, report.heading, y, headH, m, true);
            y += headH;
        }
        p.setFont(m.corpo);
        const int end = page + 1 < pages ? firstOfPage.at(page + 1) : static_cast<int>(report.rows.size());
        for (int i = firstOfPage.at(page); i < end; ++i) {
            disegnaRiga(p, report.rows.at(i), y, heights.at(i), m, false);
            y += heights.at(i);
        }
    }
    p.end();
    return pages;
}

namespace {
void prepara(QPrinter &printer, const Report &report)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(report.layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setDocName(report.layout.title);
}
} // namespace

bool esportaPdf(const Report &report, const QString &path, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    prepara(printer, report);
    // Success needs both a painted page and a file actually present at the path afterwards.
    if (disegna(report, &printer) == 0 || !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

// Runs modally, so the lambdas can capture report and hooks by reference: the dialog and its child
// action are destroyed before this function returns.
void anteprima(QWidget *parent, const Report &report, const QString &title, const PreviewHooks &hooks)
{
    QPrinter printer(QPrinter::HighResolution);
    prepara(printer, report);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter *target) { disegna(report, target); });
    auto *esporta = new QAction(QStringLiteral("Esporta in PDF"), &dialog);
    esporta->setObjectName(QStringLiteral("esportaPdf"));
    esporta->setToolTip(QStringLiteral("Esporta in PDF"));
    QObject::connect(esporta, &QAction::triggered, &dialog, [&report, &hooks] {
        const QString path = hooks.percorsoPdf ? hooks.percorsoPdf() : QString();
        if (path.isEmpty())
            return;
        QString error;
        if (!esportaPdf(report, path, &error) && hooks.errore)
            hooks.errore(error);
    });
    // The export action joins the preview's own toolbar after a separator; without a toolbar it is
    // only added to the dialog, where findChild can still reach it by its object name.
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        bar->addAction(esporta);
    } else {
        dialog.addAction(esporta);
    }
    dialog.exec();
}

} // namespace platform::report
