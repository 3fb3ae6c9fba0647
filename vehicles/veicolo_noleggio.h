#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class FlexGrid;
}

namespace vehicles {

// "Veicolo a Noleggio": the fleet registry. New vehicles come from the entry boxes; existing ones
// are changed in the grid once "Abilita Modifiche" is ticked. The plate of a vehicle out on a rental
// is shown red with bold yellow text.
class Veicolo_noleggio : public QDialog
{
    Q_OBJECT
public:
    explicit Veicolo_noleggio(QWidget *parent = nullptr);

    // Grid columns.
    enum Col {
        ColTipo = 1,
        ColMarca,
        ColModello,
        ColTarga,
        ColCilindrata,
        ColKm,
        ColNotes,
        ColAltro,
        ColData,
        ColId
    };

    // Full list, by make (on opening, after an insert, a deletion or an unlock).
    void carica_Veicoli();
    // Search on the field chosen in "Campo di Ricerca".
    void cerca_ana();
    // "&Salva Veicolo".
    void Anagrafica_veicolo();
    // Grid menu: "Cancella Veicolo Selezionato" and "Forza lo Sblocco".
    void cancella_veicolo();
    void Sblocca();
    // Opens the extras dialog for a vehicle (Command4) and the maintenance window for a grid row
    // (double click while editing is off).
    void apri_dettagli(qint64 vehicleId);
    void apri_manutenzione(int row);

    // The in-grid cell editor (apri_editor_cella): opens over the current cell, either with `initial`
    // and the caret after it, or with the cell's text wholly selected.
    void apri_editor_cella(const QString &initial, bool selectAll);
    bool editorOpen() const { return m_editing; }
    QLineEdit *cellEditor() const { return m_editor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void popola_griglia();
    void fillGrid(bool fullList);
    void setupAsOnOpening();
    void resetEntry();
    void setEditing(bool on);
    // Closes the editor; with `save` its text goes into the cell and the row is saved.
    void closeEditor(bool save);
    void modific_Veicolo(int row, int col, const QString &text);
    bool editorKey(QKeyEvent *e);
    void moveCommand4(int row);
    void showMenu(const QPoint &pos);
    int currentDataRow() const;

    QLineEdit *m_text[8];
    QPlainTextEdit *m_altro;
    QLineEdit *m_data;
    QLineEdit *m_colore;
    QComboBox *m_gps;
    QComboBox *m_bloccoMotore;
    QComboBox *m_field;
    QLineEdit *m_find;
    QCheckBox *m_edit;
    QLabel *m_count;
    ui::FlexGrid *m_grid;
    QPushButton *m_details;
    QLineEdit *m_editor;
    QMenu *m_menu;
    QAction *m_deleteAction;
    QAction *m_unlockAction;

    bool m_editing = false;
    bool m_passaTasto = false; // a key of the grid is being handed to the editor
    int m_editRow = 0;
    int m_editCol = 0;
    qint64 m_detailsId = 0;
};

} // namespace vehicles
