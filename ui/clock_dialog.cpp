/*
 * The part that the short and the long clock dialogs share. The caller's number and the system
 * mode are kept in hidden widgets, and the subclasses create the big time label and the two
 * buttons through makeTimeLabel and makeButtons. On Conferma the dialog either sets the computer's
 * clock or hands the time back through pickers::writeTime, and then closes with accept.
 */
#include "ui/clock_dialog.h"

#include "platform/desktop.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTime>

namespace ui {

ClockDialog::ClockDialog(const QString &objectName, bool longClock, QWidget *parent)
    : QDialog(parent), m_long(longClock)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Ora"));
    setModal(true);

    // These widgets are never shown: they only hold state, read back through number() and
    // systemMode(). A number that was never set reads as 0.
    m_number = new QLabel(QStringLiteral("0"), this);
    m_number->setObjectName(QStringLiteral("Label3"));
    m_number->hide();
    m_system = new QCheckBox(this);
    m_system->setObjectName(QStringLiteral("Check1"));
    m_system->hide();
}

QLabel *ClockDialog::makeTimeLabel()
{
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    QFont big = m_label->font();
    big.setPointSize(28);
    big.setBold(true);
    m_label->setFont(big);
    return m_label;
}

ClockDialog::Buttons ClockDialog::makeButtons()
{
    auto *conferma = new QPushButton(QStringLiteral("Conferma"), this);
    conferma->setObjectName(QStringLiteral("cmdConferma"));
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    connect(conferma, &QPushButton::clicked, this, &ClockDialog::conferma);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    return {conferma, chiudi};
}

void ClockDialog::setNumber(int number)
{
    m_number->setText(QString::number(number));
}

int ClockDialog::number() const
{
    return m_number->text().toInt();
}

void ClockDialog::setSystemMode(bool on)
{
    m_system->setChecked(on);
}

bool ClockDialog::systemMode() const
{
    return m_system->isChecked();
}

QString ClockDialog::time() const
{
    // Empty until a subclass has called makeTimeLabel.
    return m_label ? m_label->text() : QString();
}

void ClockDialog::conferma()
{
    if (systemMode()) {
        // Text that is not in HH:mm form becomes an invalid QTime.
        const QString refusal =
            platform::desktop::setSystemTime(QTime::fromString(time(), QStringLiteral("HH:mm")));
        if (!refusal.isEmpty())
            MessageBox::critical(this, QStringLiteral("Tarvio 1.1"),
                                 QStringLiteral("IMPOSSIBILE CAMBIARE L'ORA DEL COMPUTER\n\n") + refusal);
    } else {
        pickers::writeTime(number(), time(), m_long);
    }
    // Reached after a refused system change as well: the message is shown and the dialog still
    // closes. In system mode nothing is written to the caller's box.
    accept();
}

} // namespace ui
