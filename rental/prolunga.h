#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace ui {
class FlexGrid;
}

namespace rental {

// "Prolungamento Contratto": the contract being extended described in three panels (customer,
// vehicle, contract), its additional drivers each marked for carrying over, and the button that
// opens the contract window on a copy of the contract in the extension mode. The extension itself
// is saved by the contract window.
class prolunga : public QDialog
{
    Q_OBJECT
public:
    // What the list hands over from its selected row.
    struct Apertura
    {
        qint64 idCliente = 0;
        qint64 idVeicolo = 0;
        qint64 idNoleggio = 0;
        QString bannerCliente; // "name, street, town"
        QString bannerVeicolo; // "make, model, plate"
    };

    explicit prolunga(const Apertura &apertura, QWidget *parent = nullptr);
    ~prolunga() override;

    // The drivers marked to carry over (their id_responsabile), in grid order.
    QList<qint64> conducentiSegnati() const;
    // Double click on a driver row: its mark is toggled.
    void segna(int row);
    // "&Prolunga Contratto": the contract window in the extension mode, with the marked drivers.
    void Prolunga_Contratto();
    // The contract an extension saved from here created (0 while none was saved).
    qint64 nuovoContratto() const { return m_nuovo; }

private:
    void carica_responsabili_prolunga(qint64 id);
    void descrivi_scheda();
    void coloraSegno(int row, bool segnato);

    Apertura m_apertura;
    std::array<QLabel *, 3> m_id{};
    std::array<QLabel *, 3> m_descrizione{};
    QGroupBox *m_frameConducenti = nullptr;
    ui::FlexGrid *m_grid = nullptr;
    QLineEdit *m_rientro = nullptr;
    qint64 m_nuovo = 0;
};

} // namespace rental
