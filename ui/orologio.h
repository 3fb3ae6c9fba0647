#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace ui {

// The short clock: hours and quarter hours. Caller number in the hidden label `Label3`, system
// mode in the hidden check box `Check1`; hour list `List1`, minute list `List2`, the chosen time in
// the large label `Label1`, buttons `cmdConferma` / `cmdChiudi`.
class orologio : public QDialog
{
    Q_OBJECT
public:
    explicit orologio(QWidget *parent = nullptr);

    void setNumber(int number);
    int number() const;
    void setSystemMode(bool on);
    bool systemMode() const;
    // "HH:mm" as the label shows it.
    QString time() const;

public Q_SLOTS:
    void conferma();

private:
    void updateLabel();

    QLabel *m_number;
    QCheckBox *m_system;
    QListWidget *m_hours;
    QListWidget *m_minutes;
    QLabel *m_label;
};

} // namespace ui
