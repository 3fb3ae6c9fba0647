#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace vehicles {

// "Dettagli Ausiliare Veicoli": the contract defaults of one vehicle (excess-kilometre charge and
// the three insurance deductibles) and the kilometres included per rental day, kept as one Estensione_Veicolo
// row per vehicle; and what the police communication tells of the vehicle (colour, satellite tracker,
// engine immobiliser), kept with the vehicle.
class Veicoli_aux : public QDialog
{
    Q_OBJECT
public:
    explicit Veicoli_aux(QWidget *parent = nullptr, qint64 vehicleId = 0);

    // The hidden id box the opener fills before showing the dialog.
    QLineEdit *idBox() const { return m_id; }

    // Reads the vehicle's row into the boxes (on showing).
    void analizza_dati();
    // "Conferma": writes the five texts and the communication data and closes; on a write error the dialog
    // stays open with what was typed.
    void conferma();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 vehicleId() const;

    QLineEdit *m_id;
    QLineEdit *m_box[4];
    QLineEdit *m_kmInclusi; // "Km inclusi al giorno", empty = unlimited
    QLineEdit *m_colore;
    QComboBox *m_gps;
    QComboBox *m_bloccoMotore;
};

} // namespace vehicles
