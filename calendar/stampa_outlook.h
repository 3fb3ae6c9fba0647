#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QRadioButton;

namespace calendar {

// The print dialog `Stampa_Outlook` (caption "Stampa Appuntamenti"): the day buttons `Option1(0)`
// ("Lunedì") to `Option1(6)` ("Domenica"), the box `Check1` ("Intera Settimana"), buttons
// `cmdConferma` and `cmdChiudi`. Accepted when there is something to print: the week or a day.
class Stampa_Outlook : public QDialog
{
    Q_OBJECT
public:
    // `giorni`: the calendar's seven dates, Monday first.
    Stampa_Outlook(QWidget *parent, const QList<QDate> &giorni, const QDate &oggi);

    bool interaSettimana() const;
    // The day to print, 1 (Monday) to 7; 0 when none was ever chosen.
    int giorno() const { return m_giorno; }

private:
    void GIORNO_SETTIMANA(const QList<QDate> &giorni, const QDate &oggi);
    void sceltoGiorno(int day);
    void conferma();

    QRadioButton *m_giorni[7];
    QCheckBox *m_settimana;
    int m_giorno = 0;
};

} // namespace calendar
