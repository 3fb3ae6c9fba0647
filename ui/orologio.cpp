#include "ui/orologio.h"

#include "platform/desktop.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace ui {

orologio::orologio(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("orologio"));
    setWindowTitle(QStringLiteral("Ora"));
    setModal(true);

    m_number = new QLabel(QStringLiteral("0"), this);
    m_number->setObjectName(QStringLiteral("Label3"));
    m_number->hide();
    m_system = new QCheckBox(this);
    m_system->setObjectName(QStringLiteral("Check1"));
    m_system->hide();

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

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    QFont big = m_label->font();
    big.setPointSize(28);
    big.setBold(true);
    m_label->setFont(big);
    m_label->setMinimumWidth(140);

    auto *conferma = new QPushButton(QStringLiteral("Conferma"), this);
    conferma->setObjectName(QStringLiteral("cmdConferma"));
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));

    auto *lists = new QHBoxLayout;
    lists->addWidget(m_hours);
    lists->addWidget(m_minutes);
    lists->addWidget(m_label, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(conferma);
    buttons->addWidget(chiudi);
    auto *all = new QVBoxLayout(this);
    all->addLayout(lists);
    all->addLayout(buttons);

    m_hours->setCurrentRow(QTime::currentTime().hour());
    m_minutes->setCurrentRow(0);
    updateLabel();

    connect(m_hours, &QListWidget::currentRowChanged, this, &orologio::updateLabel);
    connect(m_minutes, &QListWidget::currentRowChanged, this, &orologio::updateLabel);
    connect(conferma, &QPushButton::clicked, this, &orologio::conferma);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
}

void orologio::setNumber(int number)
{
    m_number->setText(QString::number(number));
}

int orologio::number() const
{
    return m_number->text().toInt();
}

void orologio::setSystemMode(bool on)
{
    m_system->setChecked(on);
}

bool orologio::systemMode() const
{
    return m_system->isChecked();
}

QString orologio::time() const
{
    return m_label->text();
}

void orologio::updateLabel()
{
    const auto *h = m_hours->currentItem();
    const auto *m = m_minutes->currentItem();
    m_label->setText((h ? h->text() : QStringLiteral("00")) + QLatin1Char(':') + (m ? m->text() : QStringLiteral("00")));
}

void orologio::conferma()
{
    if (systemMode()) {
        const QString refusal =
            platform::desktop::setSystemTime(QTime::fromString(time(), QStringLiteral("HH:mm")));
        if (!refusal.isEmpty())
            MessageBox::critical(this, QStringLiteral("Tarvio 1.1"),
                                 QStringLiteral("IMPOSSIBILE CAMBIARE L'ORA DEL COMPUTER\n\n") + refusal);
    } else {
        pickers::writeTime(number(), time(), false);
    }
    accept();
}

} // namespace ui
