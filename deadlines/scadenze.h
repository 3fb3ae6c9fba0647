#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class FlexGrid;
}

namespace deadlines {

struct Righe;

// "Ricerca Scadenze contratti": finds contracts by a period of agreed or actual returns, by plate and
// by customer, each on its own tab with its own grid; from any result row the operator goes on to
// the full contract in the contract list. With "Ritiri prenotati" ticked the period search lists
// the bookings to be picked up in the period instead.
class Scadenze : public QDialog
{
    Q_OBJECT
public:
    explicit Scadenze(QWidget *parent = nullptr);

    // The three searches ("Cerca" on each tab).
    void carica_contratti_in_scadenza();
    void carica_contratti_per_targa();
    void carica_contratti_per_cliente();
    // "Vai al contratto completo" and the double click: the current row of the current tab's grid.
    void punta_a_contratto();

    // Shows the contract list with contract `idNoleggio` as its only row, modally; set at start-up
    // (the list belongs to the rental windows). Without it the hand-over does nothing.
    using ApriContratto = std::function<void(QWidget *parent, qint64 idNoleggio)>;
    static void setApriContratto(ApriContratto apri);

private:
    QWidget *schedaPeriodo();
    QWidget *schedaTarga();
    QWidget *schedaCliente();
    ui::FlexGrid *nuovaGriglia(const QString &nome, QWidget *parent);
    QComboBox *nuovaLista(const QString &nome, QWidget *parent);
    void popola_griglia(ui::FlexGrid *grid);
    void riempi(ui::FlexGrid *grid, Righe &&righe);
    void leggi_clienti();

    QTabWidget *m_schede = nullptr;
    QLineEdit *m_da = nullptr;
    QLineEdit *m_a = nullptr;
    QCheckBox *m_attivoPeriodo = nullptr;
    QCheckBox *m_ritiri = nullptr;
    QCheckBox *m_attivoTarga = nullptr;
    QCheckBox *m_inEssere = nullptr;
    QComboBox *m_targa = nullptr;
    QComboBox *m_cliente = nullptr;
    std::array<ui::FlexGrid *, 3> m_griglie{};
    QPushButton *m_vai = nullptr;
};

} // namespace deadlines
