#pragma once

#include "deadlines/deadline_grid.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTabWidget;
class QTableView;

namespace ui {
class FlexGrid;
class GridModel;
} // namespace ui

namespace deadlines {

// "scadenze in....": a whole year as a calendar (one row per month, one column per day) in which
// every day with a contract due back is coloured by that contract's state and every day a booking is
// picked up in its own colour; a double click on a day lists its contracts and pickups on the second
// tab.
class scadenze_in_griglia : public QDialog
{
    Q_OBJECT
public:
    explicit scadenze_in_griglia(QWidget *parent = nullptr);

    // "Cerca": classifies the chosen year and redraws the calendar.
    void Command3_Click();
    // The day list of calendar cell (row = month, col = day); an empty cell does nothing.
    void carica_contratti_in_scadenza(int row, int col);

    // The calendar's cells: row 0 is the heading row (cell 0 "Mesi"), column 0 the month names.
    ui::GridModel *calendario() const { return m_calendario; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    int annoScelto() const;
    void mostra_scadenze(const calendario::Anno *anno);
    void oggi();
    void popola_griglia();

    QTabWidget *m_schede = nullptr;
    QComboBox *m_anni = nullptr;
    QTableView *m_vista = nullptr;
    ui::GridModel *m_calendario = nullptr;
    ui::FlexGrid *m_giorno = nullptr;
    QLabel *m_data = nullptr;
    QLabel *m_dataOmbra = nullptr;
    bool m_aperto = false;
};

} // namespace deadlines
