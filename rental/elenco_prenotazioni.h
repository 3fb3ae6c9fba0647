#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class FlexGrid;
}

namespace rental::prenotazioni {

// "Elenco_prenotazioni": the bookings whose period touches the days chosen, of every state or of one,
// narrowed by a text (customer, walk-in name, plate, type); or, with "Ritiri scaduti", the active
// bookings whose pickup time has passed, for marking the no-shows. Opens a booking, makes a new one,
// opens the availability search. Follows what any window or desk saves.
class Elenco_prenotazioni : public QDialog
{
    Q_OBJECT
public:
    // The grid's columns.
    enum Colonna : int {
        ColNumero = 0,
        ColCliente,
        ColTelefono,
        ColVeicolo,
        ColDal,
        ColAl,
        ColStato,
        ColMotivo,
        NumColonne,
    };

    explicit Elenco_prenotazioni(QWidget *parent = nullptr);
    ~Elenco_prenotazioni() override;

    // Reads the list again with the filters shown.
    void aggiorna();
    // The booking numbers listed, in grid order.
    QList<qint64> elencate() const;

    // "Nuova", "Apri" (the current row), "Disponibilità".
    void nuova();
    void apri();
    void disponibilita();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apriPrenotazione(qint64 id);

    QDateEdit *m_dal = nullptr;
    QDateEdit *m_al = nullptr;
    QComboBox *m_stato = nullptr;
    QLineEdit *m_cerca = nullptr;
    ui::FlexGrid *m_griglia = nullptr;
    QLabel *m_conteggio = nullptr;
    QPushButton *m_scaduti = nullptr;
};

// Opens the bookings list modally (the toolbar's entry to bookings).
void apriElencoPrenotazioni(QWidget *parent);

} // namespace rental::prenotazioni
