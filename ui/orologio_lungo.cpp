#include "ui/orologio_lungo.h"

#include "platform/desktop.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"

#include <QCheckBox>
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
    const int height = g->verticalHeader()->defaultSectionSize() * rows + 2 * g->frameWidth();
    g->setFixedSize(30 * cols + 2 * g->frameWidth(), height);
    return g;
}

QString cellNumber(const FlexGrid *g)
{
    const int n = g->textMatrix(g->row() > 0 ? g->row() : 1, g->col()).toInt();
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

orologio_lungo::orologio_lungo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("orologio_lungo"));
    setWindowTitle(QStringLiteral("Ora"));
    setModal(true);

    m_number = new QLabel(QStringLiteral("0"), this);
    m_number->setObjectName(QStringLiteral("Label3"));
    m_number->hide();
    m_system = new QCheckBox(this);
    m_system->setObjectName(QStringLiteral("Check1"));
    m_system->hide();

    m_hoursGrid = numberGrid(this, QStringLiteral("MSFlexGrid1"), 3, 8);
    m_minutesGrid = numberGrid(this, QStringLiteral("MSFlexGrid2"), 6, 10);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    QFont big = m_label->font();
    big.setPointSize(28);
    big.setBold(true);
    m_label->setFont(big);

    auto *conferma = new QPushButton(QStringLiteral("Conferma"), this);
    conferma->setObjectName(QStringLiteral("cmdConferma"));
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));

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
    buttons->addWidget(m_label, 1);
    buttons->addWidget(conferma);
    buttons->addWidget(chiudi);
    auto *all = new QVBoxLayout(this);
    all->addLayout(grids);
    all->addLayout(buttons);

    const QTime now = QTime::currentTime();
    const QPoint h = hourCell(now.hour());
    const QPoint m = minuteCell(now.minute());
    m_hoursGrid->setCellStyle(h.y(), h.x(), Qt::red, Qt::white, false);
    m_minutesGrid->setCellStyle(m.y(), m.x(), Qt::red, Qt::white, false);
    m_hoursGrid->setCurrent(h.y(), h.x());
    m_minutesGrid->setCurrent(m.y(), m.x());
    updateLabel();

    connect(m_hoursGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, &orologio_lungo::updateLabel);
    connect(m_minutesGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &orologio_lungo::updateLabel);
    connect(conferma, &QPushButton::clicked, this, &orologio_lungo::conferma);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
}

void orologio_lungo::setNumber(int number)
{
    m_number->setText(QString::number(number));
}

int orologio_lungo::number() const
{
    return m_number->text().toInt();
}

void orologio_lungo::setSystemMode(bool on)
{
    m_system->setChecked(on);
}

bool orologio_lungo::systemMode() const
{
    return m_system->isChecked();
}

QString orologio_lungo::time() const
{
    return m_label->text();
}

void orologio_lungo::updateLabel()
{
    m_label->setText(cellNumber(m_hoursGrid) + QLatin1Char(':') + cellNumber(m_minutesGrid));
}

void orologio_lungo::conferma()
{
    if (systemMode()) {
        const QString refusal =
            platform::desktop::setSystemTime(QTime::fromString(time(), QStringLiteral("HH:mm")));
        if (!refusal.isEmpty())
            MessageBox::critical(this, QStringLiteral("Tarvio 1.1"),
                                 QStringLiteral("IMPOSSIBILE CAMBIARE L'ORA DEL COMPUTER\n\n") + refusal);
    } else {
        pickers::writeTime(number(), time(), true);
    }
    accept();
}

} // namespace ui
