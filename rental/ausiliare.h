#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class FlexGrid;
}

namespace rental {

// "Altri Responsabili": adds, corrects and deletes the additional drivers of one contract.
// Opened modally from the contract list with the contract's id (0 = none selected: the window says
// so and closes).
class Ausiliare : public QDialog
{
    Q_OBJECT
public:
    explicit Ausiliare(qint64 idNoleggio, QWidget *parent = nullptr);
    ~Ausiliare() override;

    qint64 idNoleggio() const { return m_idNoleggio; }

    // Grid columns: 1..5 the driver's texts, 6 the hidden key, 7..11 what the police communication
    // needs besides (the platform's document type code, licence number, issue places, citizenship).
    enum Col {
        ColNome = 1,
        ColNascita = 2,
        ColLuogo = 3,
        ColTipoDoc = 4,
        ColNumero = 5,
        ColId = 6,
        ColTipoDocumento = 7,
        ColPatenteN = 8,
        ColDocumentoRilasciatoA = 9,
        ColPatenteRilasciataA = 10,
        ColCittadinanza = 11
    };

    // The contract's drivers into the grid.
    void carica_conducenti();
    // "Salva": a new driver from the five boxes (and the communication's boxes, which may stay empty),
    // then the window closes.
    void salva();
    // Writes the driver of grid row `riga` (key `id`) from the row's texts.
    void modific_Ausiliare(qint64 id, int riga);
    // The floating delete button: asks, deletes the driver it stands beside and fills the grid again.
    void cancella();

    // The yellow cell editor over the current cell: either holding `iniziale` with the caret after
    // it, or the cell's text with the caret at its end.
    void apriEditor(const QString &iniziale, bool testoCella);
    bool editorAperto() const { return m_editing; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void impostaGriglia();
    // Closes the cell editor: its text goes into the cell and, when it changed, the driver is written.
    void chiudiEditor();
    void mostraCancella(int riga);

    qint64 m_idNoleggio;
    bool m_aperta = false;
    QLabel *m_id = nullptr;
    std::array<QLineEdit *, 5> m_text{};
    QComboBox *m_tipoDocumento = nullptr;
    QLineEdit *m_patenteN = nullptr;
    QLineEdit *m_documentoRilasciatoA = nullptr;
    QLineEdit *m_patenteRilasciataA = nullptr;
    QLineEdit *m_cittadinanza = nullptr;
    QPushButton *m_salva = nullptr;
    QCheckBox *m_modifiche = nullptr;
    ui::FlexGrid *m_grid = nullptr;
    QPushButton *m_cancella = nullptr;
    QLineEdit *m_editor = nullptr;
    bool m_editing = false;
    bool m_passaTasto = false; // a key of the grid is being handed to the editor
    int m_editRow = 0;
    int m_editCol = 0;
    qint64 m_cancellaId = 0;
};

} // namespace rental
