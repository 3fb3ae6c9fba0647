#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// A small report engine: a layout file names a data file (a SQLite file beside the layout), the
// table and columns of the heading row and of the detail rows, and how they are laid out; the engine
// reads the rows, previews them, prints them and writes them to PDF.
//
// Layout file (UTF-8 text; '#' starts a comment line; sections in brackets, "key = value" lines):
//
//   [report]
//   title = Appuntamenti della settimana   # printed at the top of every page
//   data = Agenda_Appuntamenti.mdb          # the data file, relative to the layout file
//   orientation = landscape                 # or portrait
//   font-size = 7                           # points (the heading row in bold)
//   [heading]
//   table = fisso                           # its first row gives the column headings
//   columns = Ora, Lunedi, Martedi
//   [detail]
//   table = variabile                       # one printed row per table row, in the order added
//   columns = Colonna0, Colonna1, Colonna2
//   widths = 1, 3, 3                        # relative column widths (optional: all equal)
namespace platform::report {

struct Layout
{
    QString title;
    QString dataFile; // absolute path once read
    bool landscape = false;
    double fontSize = 8;
    QString headingTable;
    QStringList headingColumns;
    QString detailTable;
    QStringList detailColumns;
    QList<double> widths;
};

// Reads a layout file; on failure `error` says what is wrong (in Italian) and nothing is returned.
std::optional<Layout> leggiLayout(const QString &path, QString *error);

struct Report
{
    Layout layout;
    QStringList heading;
    QList<QStringList> rows;
};

// The layout and the rows of its data file. On failure (layout missing or wrong, data file missing or
// unreadable) `error` says what is wrong and nothing is returned.
std::optional<Report> carica(const QString &layoutPath, QString *error);

// Paints every page of the report on `printer` (a real printer, a PDF file, a preview). Returns the
// number of pages.
int disegna(const Report &report, QPrinter *printer);

// Writes the report to a PDF file.
bool esportaPdf(const Report &report, const QString &path, QString *error);

// What the preview asks its caller: the PDF file to export to (empty = cancelled) and how to show an
// error. The preview itself shows no message box.
struct PreviewHooks
{
    std::function<QString()> percorsoPdf;
    std::function<void(const QString &)> errore;
};

// The report in a modal preview window titled `title`, with the preview's own printing and an
// "Esporta in PDF" button (objectName "esportaPdf").
void anteprima(QWidget *parent, const Report &report, const QString &title, const PreviewHooks &hooks);

} // namespace platform::report
