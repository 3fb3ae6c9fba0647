#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class FlexGrid;
}

namespace rental {

// "Noleggia": every new rental starts here. The operator finds a customer and a vehicle that is not
// out on another rental and presses "Conferma contratto"; the contract window then opens in its
// new-contract mode with the pair already filled in. This window reads and never writes.
class Collega : public QDialog
{
    Q_OBJECT
public:
    // The grid columns are those of the rental store (ColonnaCliente, ColonnaVeicolo).
    explicit Collega(QWidget *parent = nullptr);
    ~Collega() override;

    // With "Alla Conferma vai direttamente al contratto" ticked, this is run once the window has
    // closed after the contract window: the main window opens the contract list through it (the
    // toolbar lives outside the rental windows).
    void setApriElencoContratti(std::function<void()> apri);

    // Fill the customer and the vehicle grid from a search text (empty: everything).
    void cerca_ana(const QString &testo);
    void carica_Veicoli(const QString &testo);

    // After a contract was saved: the vehicle list again with the text still in its search box (the
    // rented vehicle now shows as engaged) and "Conferma contratto" off until the next choice.
    void aggiornaDopoContratto();
    // After the contract window closed without saving: the vehicle list read again, vehicle
    // `idVeicolo` chosen again and "Conferma contratto" on only if it is still free.
    void aggiornaSenzaContratto(qint64 idVeicolo);

    // "Conferma contratto": the pair goes to the contract window, shown modally.
    void conferma();

private:
    void costruisciGriglie();
    // The current row of a grid became the choice: hidden id and banner.
    void selezionaCliente();
    void selezionaVeicolo();
    // "Conferma contratto" on exactly when the vehicle of the vehicle grid's current row is free.
    void controllaDisponibilita();
    void ordina(ui::FlexGrid *grid, int col);

    std::array<QLineEdit *, 2> m_cerca{};
    std::array<ui::FlexGrid *, 2> m_grid{};
    std::array<QLabel *, 2> m_banner{};
    std::array<QLabel *, 2> m_id{};
    QCheckBox *m_vaiAlContratto = nullptr;
    QPushButton *m_conferma = nullptr;
    qint64 m_kmVeicolo = 0; // kilometres of the chosen vehicle, handed over with it
    std::function<void()> m_apriElenco;
};

} // namespace rental
