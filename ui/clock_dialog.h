#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ui {

// What the short and the long clock share: the caller number in the hidden label `Label3`, the
// system mode in the hidden check box `Check1`, the chosen time in the large label `Label1`, the
// buttons `cmdConferma` / `cmdChiudi`, and what "Conferma" does with the time.
class ClockDialog : public QDialog
{
    Q_OBJECT
public:
    void setNumber(int number);
    int number() const;
    void setSystemMode(bool on);
    bool systemMode() const;
    // "HH:mm" as the label shows it.
    QString time() const;

public Q_SLOTS:
    // Sets the computer's clock in system mode, otherwise writes the time into the caller's box.
    void conferma();

protected:
    // `longClock` tells the caller's box which clock the time came from.
    ClockDialog(const QString &objectName, bool longClock, QWidget *parent);

    // Made by the clocks where they want them, so the focus order stays theirs.
    QLabel *makeTimeLabel();
    struct Buttons
    {
        QPushButton *conferma;
        QPushButton *chiudi;
    };
    Buttons makeButtons();

    QLabel *timeLabel() const { return m_label; }

private:
    bool m_long;
    QLabel *m_number;
    QCheckBox *m_system;
    QLabel *m_label = nullptr;
};

} // namespace ui
