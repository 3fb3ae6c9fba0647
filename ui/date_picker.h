#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ui {

class DateGrid;

// The calendar picker. Caller number in the hidden label `Label1`, system mode in the hidden check
// box `Check1`; month list `List1`, year box `Text1` with its up/down buttons `UpDown1Up` /
// `UpDown1Down`, the day grid `Picture1` (headings `Label2(0..6)`), the chosen date in `Text2`,
// buttons `cmdConferma` / `cmdChiudi`.
class Date_Picker : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kFirstYear = 2000;
    static constexpr int kLastYear = 2100;

    explicit Date_Picker(QWidget *parent = nullptr);

    void setNumber(int number);
    int number() const;
    void setSystemMode(bool on);
    bool systemMode() const;

    int year() const { return m_year; }
    int month() const { return m_month; }
    int selectedDay() const { return m_day; }
    QDate selectedDate() const { return QDate(m_year, m_month, m_day); }

    // Shows a month with `day` selected (the year box and month list follow).
    void showMonth(int year, int month, int day = 1);

    // The drawn day table, cell (column, row): column 0 is Sunday.
    QString cellText(int col, int row) const;
    int daysShown() const;
    // Where a cell is in the day grid's coordinates; the grid itself.
    QRect cellRect(int col, int row) const;
    QWidget *dayGrid() const;

    // Days in a month of the Gregorian calendar.
    static int monthLength(int year, int month);

public Q_SLOTS:
    void conferma();

private:
    friend class DateGrid;
    void yearTyped(const QString &text);
    void stepYear(int delta);
    void selectCell(int col, int row);
    void redraw();

    QLabel *m_number;
    QCheckBox *m_system;
    QListWidget *m_months;
    QLineEdit *m_yearBox;
    DateGrid *m_grid;
    QLineEdit *m_dateBox;
    QPushButton *m_conferma;
    QPushButton *m_chiudi;

    int m_year = kFirstYear;
    int m_month = 1;
    int m_day = 1;
    QString m_cells[7][6];
};

} // namespace ui
