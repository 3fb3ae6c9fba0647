#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ui {
class FlexGrid;
}

namespace vehicles {

// "Manutenzione": the maintenance interventions of one vehicle (or, with vehicle 0 from the
// toolbar, those tied to no vehicle; its date filter then covers every vehicle), with their number
// and total cost. An intervention may keep the vehicle in the workshop for several days ("Fino al");
// one that falls on a booking of the vehicle is refused, naming the booking.
class intervento_manutenzione : public QDialog
{
    Q_OBJECT
public:
    explicit intervento_manutenzione(QWidget *parent = nullptr, qint64 vehicleId = 0,
                                     const QString &caption = QStringLiteral("Manutenzione"));

    // The hidden vehicle-id box the opener may fill before showing the window.
    QLineEdit *vehicleIdBox() const { return m_vehicleId; }

    // Fills the list of types with those already used.
    void accorpa_interventi();
    // Lists the interventions (filtered by dates while "Filtra per date" is ticked).
    void leggi_interventi();
    // "Salva": records the intervention typed in the boxes.
    void Salva_interventi();
    // The grid menu's "Cancella Intervento": deletes the current row after the question.
    void cancella_intervento();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void popola_griglia();
    void setupTypeBox();
    void setupDateBox();
    void setupCostBox();
    qint64 vehicleId() const;
    void showMenu(const QPoint &pos);

    QLineEdit *m_vehicleId;
    QComboBox *m_type;
    QLineEdit *m_date;
    QLineEdit *m_fine; // "Fino al": the last day of the stop, empty for the one day
    QLineEdit *m_cost;
    QLineEdit *m_other;
    QCheckBox *m_filter;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QPushButton *m_search;
    ui::FlexGrid *m_grid;
    QLabel *m_count;
    QLabel *m_total;
    QMenu *m_menu;
    QAction *m_deleteAction;
    // The cost text that passed the money check last (controllaImporto).
    QString m_lastAccepted;
    bool m_checkingCost = false;
};

} // namespace vehicles
