/*
 * Builds the short clock: a list of the 24 hours and a list of the four quarter hours, whose
 * current pair is shown as "HH:MM" in the time label that ClockDialog supplies. The constructor
 * preselects the current hour and minute "00" and fills the label once. It then connects both
 * lists so that every row change rewrites the label.
 */
#include "ui/orologio.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace ui {

orologio::orologio(QWidget *parent) : ClockDialog(QStringLiteral("orologio"), false, parent)
{
    m_hours = new QListWidget(this);
    m_hours->setObjectName(QStringLiteral("List1"));
    for (int h = 0; h < 24; ++h)
        m_hours->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    m_minutes = new QListWidget(this);
    m_minutes->setObjectName(QStringLiteral("List2"));
    for (const char *m : {"00", "15", "30", "45"})
        m_minutes->addItem(QString::fromLatin1(m));
    m_hours->setFixedWidth(60);
    m_minutes->setFixedWidth(60);

    QLabel *label = makeTimeLabel();
    label->setMinimumWidth(140);

    const Buttons b = makeButtons();

    auto *lists = new QHBoxLayout;
    lists->addWidget(m_hours);
    lists->addWidget(m_minutes);
    lists->addWidget(label, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(b.conferma);
    buttons->addWidget(b.chiudi);
    auto *all = new QVBoxLayout(this);
    all->addLayout(lists);
    all->addLayout(buttons);

    // Since rows equal hours, the current hour selects its own row. At 14:37 this gives "14" and
    // minute row 0 ("00"); the minutes are not rounded to the nearest quarter.
    m_hours->setCurrentRow(QTime::currentTime().hour());
    m_minutes->setCurrentRow(0);
    // Runs before the connections so that the label shows the initial selection without waiting
    // for a change signal.
    updateLabel();

    connect(m_hours, &QListWidget::currentRowChanged, this, &orologio::updateLabel);
    connect(m_minutes, &QListWidget::currentRowChanged, this, &orologio::updateLabel);
}

void orologio::updateLabel()
{
    // currentItem is null when a list has no current row; "00" then stands in for that half of the
    // time.
    const auto *h = m_hours->currentItem();
    const auto *m = m_minutes->currentItem();
    timeLabel()->setText((h ? h->text() : QStringLiteral("00")) + QLatin1Char(':') +
                         (m ? m->text() : QStringLiteral("00")));
}

} // namespace ui
