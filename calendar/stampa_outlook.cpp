/*
 * The print-choice dialog: seven day buttons and an "Intera Settimana" box, kept apart by hand
 * because the buttons are not auto-exclusive. sceltoGiorno is the only path that picks a day: it
 * checks that button alone, stores its 1-based number in m_giorno and clears the week box.
 * Clicking the week box unchecks the days but leaves m_giorno unchanged, so a caller reads
 * interaSettimana before giorno. conferma accepts only when the week is ticked or some day was
 * chosen.
 */
#include "calendar/stampa_outlook.h"

#include "ui/messagebox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace calendar {

Stampa_Outlook::Stampa_Outlook(QWidget *parent, const QList<QDate> &giorni, const QDate &oggi)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Stampa_Outlook"));
    setWindowTitle(QStringLiteral("Stampa Appuntamenti"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Seleziona il giorno"), this);
    auto *days = new QVBoxLayout(group);
    const QString names[7] = {QStringLiteral("Lunedì"),    QStringLiteral("Martedì"),
                              QStringLiteral("Mercoledì"), QStringLiteral("Giovedì"),
                              QStringLiteral("Venerdì"),   QStringLiteral("Sabato"),
                              QStringLiteral("Domenica")};
    for (int i = 0; i < 7; ++i) {
        // Not grouped by Qt: ticking "Intera Settimana" must be able to leave every day unchosen.
        m_giorni[i] = new QRadioButton(names[i], group);
        m_giorni[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        m_giorni[i]->setAutoExclusive(false);
        days->addWidget(m_giorni[i]);
        // The button index is 0-based and the day number 1-based. Clicking a day that is already
        // checked toggles it off, and sceltoGiorno then checks it again.
        connect(m_giorni[i], &QRadioButton::clicked, this, [this, i] { sceltoGiorno(i + 1); });
    }
    layout->addWidget(group);
    m_settimana = new QCheckBox(QStringLiteral("Intera Settimana"), this);
    m_settimana->setObjectName(QStringLiteral("Check1"));
    layout->addWidget(m_settimana);
    // Connected to clicked, so it runs on ticking and unticking alike; either way every day button
    // ends up unchecked.
    connect(m_settimana, &QCheckBox::clicked, this, [this] {
        for (auto *b : m_giorni)
            b->setChecked(false);
    });
    auto *buttons = new QHBoxLayout;
    auto *conferma = new QPushButton(QStringLiteral("Conferma"), this);
    conferma->setObjectName(QStringLiteral("cmdConferma"));
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    buttons->addWidget(conferma);
    buttons->addWidget(chiudi);
    layout->addLayout(buttons);
    connect(conferma, &QPushButton::clicked, this, &Stampa_Outlook::conferma);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, since it checks buttons that must already exist.
    GIORNO_SETTIMANA(giorni, oggi);
}

void Stampa_Outlook::GIORNO_SETTIMANA(const QList<QDate> &giorni, const QDate &oggi)
{
    // Monday to Saturday: Sunday is never preselected.
    for (int i = 0; i < 6 && i < giorni.size(); ++i)
        if (giorni.at(i) == oggi) {
            // Only a date among the first six matches; when today is not one of them, nothing is
            // preselected and m_giorno stays 0.
            m_giorni[i]->setChecked(true);
            sceltoGiorno(i + 1);
            return;
        }
}

void Stampa_Outlook::sceltoGiorno(int day)
{
    for (int i = 0; i < 7; ++i)
        m_giorni[i]->setChecked(i + 1 == day);
    m_giorno = day;
    m_settimana->setChecked(false);
}

bool Stampa_Outlook::interaSettimana() const
{
    return m_settimana->isChecked();
}

void Stampa_Outlook::conferma()
{
    // The test reads m_giorno, not the buttons, so any day chosen earlier still counts.
    if (!m_settimana->isChecked() && m_giorno == 0) {
        ui::MessageBox::information(this, QStringLiteral("Tarvio 1.1"),
                                    QStringLiteral("SCEGLI UN GIORNO OPPURE L'INTERA SETTIMANA"));
        return;
    }
    accept();
}

} // namespace calendar
