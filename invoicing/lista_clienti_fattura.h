#pragma once

#include "invoicing/invoice_party_store.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;

namespace ui {
class FlexGrid;
}

namespace invoicing {

// Column texts of one customer row (12 columns, as the grid shows them).
QStringList colonneCliente(const ClienteFattura &c);
// The customer of a grid row.
ClienteFattura clienteDaColonne(const QStringList &cols);

// `Lista_Clienti_fattura`, "Lista Clienti Fattura": search, browse, edit in place, delete and choose an
// invoice customer. "Conferma" hands the current customer to whoever listens (the invoice editor).
class ListaClientiFattura : public QDialog
{
    Q_OBJECT
public:
    explicit ListaClientiFattura(QWidget *parent = nullptr);

    // Fills the grid: every customer, or (`cerca`) those whose name contains `testo`.
    void carica_clienti(const QString &testo, bool cerca);
    void conferma();
    void cancella();
    void cambia_privacy();
    void nuovo_cliente();
    // Saves grid row `row` (grid numbering) back to its record.
    void modific(int row);
    void apri_editor_cella(QChar primo = QLatin1Char(' '));
    void chiudi_editor_cella();

    ui::FlexGrid *griglia() const { return m_griglia; }

signals:
    void clienteConfermato(const invoicing::ClienteFattura &cliente);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void popola_griglia();
    void ricarica();

    QLineEdit *m_cerca = nullptr;
    QLabel *m_conta = nullptr;
    ui::FlexGrid *m_griglia = nullptr;
    QCheckBox *m_modifiche = nullptr;
    QPushButton *m_nuovo = nullptr, *m_conferma = nullptr, *m_chiudi = nullptr;
    QLineEdit *m_editor = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_cancella = nullptr, *m_privacy = nullptr;
    int m_editorRiga = -1, m_editorCol = -1;
};

} // namespace invoicing
