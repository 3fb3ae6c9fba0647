#pragma once

#include "ui/gridmodel.h"

#include <QTableView>

namespace ui {

// The list grid of every window: a QTableView over a GridModel with the flexible-grid numbering
// (row 0 = heading, data rows from 1; columns from 0) and widths in twips (15 twips to a pixel).
class FlexGrid : public QTableView
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);

    GridModel *grid() const { return m_model; }

    // Rows counts the heading row, as the flexible grid does: Rows() == 1 means no data.
    int rows() const { return m_model->rowCount() + 1; }
    void setRows(int rows);
    int cols() const { return m_model->columnCount(); }
    void setCols(int cols);

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    // Current cell in grid numbering (row 0 only when there is no data row).
    int row() const;
    int col() const;
    void setCurrent(int row, int col);

    void setColWidthTwips(int col, int twips);
    int colWidthTwips(int col) const;
    static int twipsToPixels(int twips) { return (twips + 7) / 15; }

    void setCellStyle(int row, int col, const QColor &background, const QColor &foreground, bool bold);
    GridModel::CellStyle cellStyle(int row, int col) const;
    bool cellBold(int row, int col) const;

    // Selected data rows in grid numbering, ascending.
    QList<int> selectedGridRows() const;

signals:
    // Mouse released over the heading: the column under the mouse.
    void headingClicked(int col);
    // Double click on a data row (grid numbering).
    void rowDoubleClicked(int row, int col);

private:
    GridModel *m_model;
};

// --- grid routines shared by the windows ---

// Current row 1, selection of row 1 across every column, focus to the grid. Does nothing on an
// empty grid.
void selezionaPrimaRiga(FlexGrid *grid);
// Bold heading in every column.
void intestazioneGrassetto(FlexGrid *grid);
// Makes (row, col) current and sets its colours and bold. Colours are VB-style numbers (&HBBGGRR)
// given as text, as the callers pass them.
void coloraCella(FlexGrid *grid, const QString &background, const QString &foreground, int col, bool bold,
                 int row);
// Sorts the data rows on `col` (numbers as numbers).
void ordinaGriglia(int col, FlexGrid *grid, bool descending);
// Selects the first data row whose column 1 contains `text` (case-sensitive), scrolled to the top.
// Returns the row found, or -1 leaving the selection as it was.
int trovaInGriglia(FlexGrid *grid, const QString &text);
// Lays out the additional-drivers grid.
void impostaGrigliaConducenti(FlexGrid *grid, bool compact);

// VB colour number (&HBBGGRR) to QColor.
QColor vbColor(long value);

} // namespace ui
