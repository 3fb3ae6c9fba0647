/*
 * Wraps a QTableView around a GridModel so that windows can use flexible-grid numbering. Grid row
 * 0 is the heading and grid row n is model row n-1, so every accessor here subtracts or adds one
 * before reaching the model. Column widths are kept in pixels by the view and converted from and
 * to twips at 15 per pixel. The free routines below act on a FlexGrid through its model: they
 * select, colour, sort and search rows, and lay out the drivers grid.
 */
#include "ui/flexgrid.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace ui {

FlexGrid::FlexGrid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    // Rows are one font line plus 6 pixels high and cannot be resized, until
    // impostaGrigliaConducenti switches the header to Interactive.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMinimumSectionSize(0);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { Q_EMIT headingClicked(c); });
    // The model row is 0-based, so adding 1 reports the grid row that textMatrix and setCurrent
    // expect.
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { Q_EMIT rowDoubleClicked(i.row() + 1, i.column()); });
}

void FlexGrid::setRows(int rows)
{
    // The count includes the heading, so both setRows(1) and setRows(0) leave no data rows; max
    // keeps negative input from reaching the model.
    m_model->setRowCount(std::max(0, rows - 1));
}

void FlexGrid::setCols(int cols)
{
    m_model->setColumnCount(cols);
}

QString FlexGrid::textMatrix(int row, int col) const
{
    if (row == 0)
        return m_model->heading(col);
    return m_model->text(row - 1, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    if (row == 0)
        m_model->setHeading(col, text);
    else
        m_model->setText(row - 1, col, text);
}

int FlexGrid::row() const
{
    const auto i = currentIndex();
    // With no current cell this returns 0, the same as the heading row, so callers cannot tell
    // those two cases apart.
    return i.isValid() ? i.row() + 1 : 0;
}

int FlexGrid::col() const
{
    const auto i = currentIndex();
    return i.isValid() ? i.column() : 0;
}

void FlexGrid::setCurrent(int row, int col)
{
    // Rows outside 1..rowCount and columns out of range are ignored, with no change and no signal.
    if (row < 1 || row > m_model->rowCount() || col < 0 || col >= m_model->columnCount())
        return;
    setCurrentIndex(m_model->index(row - 1, col));
}

void FlexGrid::setColWidthTwips(int col, int twips)
{
    // A zero or negative width hides the column instead of giving it zero pixels, and
    // colWidthTwips then reports 0.
    if (twips <= 0)
        setColumnHidden(col, true);
    else {
        setColumnHidden(col, false);
        // Rounds to the nearest pixel: 3400 twips gives (3400+7)/15 = 227 px, which colWidthTwips
        // reads back as 3405, so the round trip is exact only for multiples of 15.
        setColumnWidth(col, twipsToPixels(twips));
    }
}

int FlexGrid::colWidthTwips(int col) const
{
    return isColumnHidden(col) ? 0 : columnWidth(col) * 15;
}

void FlexGrid::setCellStyle(int row, int col, const QColor &background, const QColor &foreground, bool bold)
{
    // The heading can only be made bold; the colours are dropped for row 0.
    if (row == 0) {
        m_model->setHeadingBold(col, bold);
        return;
    }
    m_model->setCellStyle(row - 1, col, {background, foreground, bold});
}

GridModel::CellStyle FlexGrid::cellStyle(int row, int col) const
{
    // For row 0 the model gets row -1 and returns a default CellStyle.
    return m_model->cellStyle(row - 1, col);
}

bool FlexGrid::cellBold(int row, int col) const
{
    if (row == 0)
        return m_model->headingBold(col);
    return m_model->cellStyle(row - 1, col).bold;
}

QList<int> FlexGrid::selectedGridRows() const
{
    QList<int> out;
    if (!selectionModel())
        return out;
    // selectedRows lists only rows whose every column is selected; the result is sorted because
    // the selection model keeps rows in the order they were selected.
    for (const auto &i : selectionModel()->selectedRows())
        out << i.row() + 1;
    std::sort(out.begin(), out.end());
    return out;
}

QColor vbColor(long value)
{
    const auto v = static_cast<unsigned long>(value);
    // The low byte is red, the next green and the third blue; 255 (&H0000FF) gives pure red, and
    // bits above 24 are ignored.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void selezionaPrimaRiga(FlexGrid *grid)
{
    if (!grid || grid->grid()->rowCount() < 1 || grid->cols() < 1)
        return;
    // Grid row 1 is view row 0, hence the two different numbers for the same row.
    grid->setCurrent(1, 0);
    grid->selectRow(0);
    grid->setFocus();
}

void intestazioneGrassetto(FlexGrid *grid)
{
    for (int c = 0; c < grid->cols(); ++c)
        grid->grid()->setHeadingBold(c, true);
}

void coloraCella(FlexGrid *grid, const QString &background, const QString &foreground, int col, bool bold,
                 int row)
{
    grid->setCurrent(row, col);
    // The colours are read as decimal text; text that does not parse becomes 0, which is black.
    grid->setCellStyle(row, col, vbColor(background.toLong()), vbColor(foreground.toLong()), bold);
}

void ordinaGriglia(int col, FlexGrid *grid, bool descending)
{
    // The selection model's current index is persistent, so after the sort it points at the same
    // row in its new place; the current cell then moves to the sort column of that row, or to the
    // first row if there was none.
    grid->grid()->sortRows(col, descending);
    if (grid->grid()->rowCount() > 0)
        grid->setCurrentIndex(
            grid->grid()->index(grid->currentIndex().isValid() ? grid->currentIndex().row() : 0, col));
}

int trovaInGriglia(FlexGrid *grid, const QString &text)
{
    auto *m = grid->grid();
    for (int r = 0; r < m->rowCount(); ++r) {
        // Only column 1 is searched, top to bottom, so the first match in model order wins.
        if (m->text(r, 1).contains(text, Qt::CaseSensitive)) {
            grid->setCurrentIndex(m->index(r, 1));
            grid->selectRow(r);
            grid->scrollTo(m->index(r, 1), QAbstractItemView::PositionAtTop);
            // Converts the 0-based model row to grid numbering.
            return r + 1;
        }
    }
    return -1;
}

void impostaGrigliaConducenti(FlexGrid *grid, bool compact)
{
    // The grid is widened to 7 columns but never narrowed; extra columns keep their old headings
    // and widths.
    if (grid->cols() < 7)
        grid->setCols(7);
    auto *m = grid->grid();
    m->setHeadings({QString(), QStringLiteral("Conducente Ausiliare"), QStringLiteral("Data di nascita"),
                    QStringLiteral("Città"), QStringLiteral("Tipo Documento"), QStringLiteral("Numero"),
                    QString()});
    for (int c = 0; c < 7; ++c)
        m->setHeadingBold(c, false);
    static const int compactW[] = {300, 3000, 1500, 1500, 1500, 1000};
    static const int wideW[] = {300, 3400, 2000, 2200, 2100, 1600};
    for (int c = 0; c < 6; ++c)
        grid->setColWidthTwips(c, compact ? compactW[c] : wideW[c]);
    // The seventh column has an empty heading and is hidden by its zero width.
    grid->setColWidthTwips(6, 0);
    m->setColumnAlignment(0, Qt::AlignHCenter);
    m->setColumnAlignment(2, Qt::AlignRight);
    for (int c : {1, 3, 4, 5, 6})
        m->setColumnAlignment(c, Qt::AlignLeft);
    // Interactive sections let the user drag both column widths and row heights, overriding the
    // fixed heights set in the constructor.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    if (m->rowCount() > 0)
        grid->setCurrentIndex(m->index(0, 0));
}

} // namespace ui
