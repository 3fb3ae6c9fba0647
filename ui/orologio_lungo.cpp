/*
 * Builds the long clock from two FlexGrid number tables: hours 0–23 in 3 columns of 8, and minutes
 * 0–59 in 6 columns of 10, both numbered down the columns. The constructor paints the current
 * time's cells red on white and makes them current. Whenever either grid's selection model reports
 * a new current cell, the "HH:MM" label is rebuilt from both grids' current cells through
 * cellNumber. hourCell and minuteCell give the cell for a value, and cellNumber reads the value
 * back.
 */
#include "ui/orologio_lungo.h"

#include "ui/flexgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace ui {

namespace {

// A grid of numbers laid out down the columns, without heading, one cell selectable.
FlexGrid *numberGrid(QWidget *parent, const QString &name, int cols, int rows)
{
    auto *g = new FlexGrid(parent);
    g->setObjectName(name);
    // The text vector is row-major (index r*cols+c), while the numbers run down the columns as
    // c*rows+r. In the 3x8 hours grid, row 2 of column 1 holds 1*8+2 = 10.
    std::vector<QString> texts(std::size_t(rows) * std::size_t(cols));
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            texts[std::size_t(r) * std::size_t(cols) + std::size_t(c)] = QString::number(c * rows + r);
    g->grid()->fill(rows, cols, std::move(texts));
    for (int c = 0; c < cols; ++c) {
        g->setColumnWidth(c, 30);
        g->grid()->setColumnAlignment(c, Qt::AlignCenter);
    }
    g->horizontalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is the default row height times the number of rows plus the frame on both sides.
    // The width uses the same 30 pixels per column as setColumnWidth. With both scroll bars off,
    // the fixed size shows every cell at once.
    const int height = g->verticalHeader()->defaultSectionSize() * rows + 2 * g->frameWidth();
    g->setFixedSize(30 * cols + 2 * g->frameWidth(), height);
    return g;
}

QString cellNumber(const FlexGrid *g)
{
    // Data rows start at 1, so a current row of 0 or below reads row 1 instead. The number is
    // zero-padded ("5" becomes "05"), and a text that is not a number reads as "00".
    const int n = g->textMatrix(g->row() > 0 ? g->row() : 1, g->col()).toInt();
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

orologio_lungo::orologio_lungo(QWidget *parent) : ClockDialog(QStringLiteral("orologio_lungo"), true, parent)
{
    m_hoursGrid = numberGrid(this, QStringLiteral("MSFlexGrid1"), 3, 8);
    m_minutesGrid = numberGrid(this, QStringLiteral("MSFlexGrid2"), 6, 10);

    QLabel *label = makeTimeLabel();
    const Buttons b = makeButtons();

    auto *hours = new QVBoxLayout;
    hours->addWidget(new QLabel(QStringLiteral("Ore"), this));
    hours->addWidget(m_hoursGrid);
    hours->addStretch();
    auto *minutes = new QVBoxLayout;
    minutes->addWidget(new QLabel(QStringLiteral("Minuti"), this));
    minutes->addWidget(m_minutesGrid);
    auto *grids = new QHBoxLayout;
    grids->addLayout(hours);
    grids->addLayout(minutes);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(label, 1);
    buttons->addWidget(b.conferma);
    buttons->addWidget(b.chiudi);
    auto *all = new QVBoxLayout(this);
    all->addLayout(grids);
    all->addLayout(buttons);

    const QTime now = QTime::currentTime();
    // The points hold the column in x and the data row in y, which is why the calls below pass y
    // before x. At 14:37 the hour cell is (1, 7) and the minute cell is (3, 8).
    const QPoint h = hourCell(now.hour());
    const QPoint m = minuteCell(now.minute());
    m_hoursGrid->setCellStyle(h.y(), h.x(), Qt::red, Qt::white, false);
    m_minutesGrid->setCellStyle(m.y(), m.x(), Qt::red, Qt::white, false);
    m_hoursGrid->setCurrent(h.y(), h.x());
    m_minutesGrid->setCurrent(m.y(), m.x());
    // Fills the label before the connections, as the short clock does.
    updateLabel();

    // currentChanged carries the new and old indexes; updateLabel ignores them and rereads both
    // grids.
    connect(m_hoursGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &orologio_lungo::updateLabel);
    connect(m_minutesGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &orologio_lungo::updateLabel);
}

void orologio_lungo::updateLabel()
{
    timeLabel()->setText(cellNumber(m_hoursGrid) + QLatin1Char(':') + cellNumber(m_minutesGrid));
}

} // namespace ui
