#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class FlexGrid;
}

namespace calendar {

// The memo window `Memo_form` (caption "Memo"), tabs `SSTab1`:
// tab 0: appointment day `Text2(0)` and hour `Text2(1)` (pickers 5 and long clock 1), the note
// `Text1(2)`, the box `Check1` ("Avvisami il........") with the reminder day `Text1(0)` and hour
// `Text1(1)` (pickers 4 and long clock 0), buttons `cmdConferma` and `cmdChiudi`;
// tab 1: from `Text3(0)` and to `Text3(1)` (pickers 18 and 19), `cmdCerca`, the list `MSFlexGrid1`
// and the "Cancella Memo" button `Command7`.
// The picker buttons are `cmdData(n)` for date picker n and `cmdOra(n)` for long clock n; the day and
// hour boxes also take what is typed, and Conferma and Cerca name a box that holds no day or hour.
class Memo_form : public QDialog
{
    Q_OBJECT
public:
    explicit Memo_form(QWidget *parent = nullptr);

    void conferma();
    // cerca with the two list boxes.
    void cerca();

private:
    void rigaCliccata(int row);
    void cancellaMemo();

    QTabWidget *m_tabs;
    QLineEdit *m_dataApp;
    QLineEdit *m_oraApp;
    QPlainTextEdit *m_nota;
    QCheckBox *m_avvisami;
    QLineEdit *m_dataAvviso;
    QLineEdit *m_oraAvviso;
    QLineEdit *m_da;
    QLineEdit *m_a;
    ui::FlexGrid *m_lista;
    QPushButton *m_cancella;
};

} // namespace calendar
