#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace customers {

class nuovo_cliente_ana;

// "CODICE FISCALE": computes the fiscal code from surname, name, sex, birth date and birth
// municipality. Opened modally by the customer registry, from whose boxes it takes its inputs
// ("Cliente", the M/F option, "Data Nascita", "Luogo di Nascita"); "Conferma" writes the code into the
// registry's "Codice Fiscale" box, through the registry's own functions for it. Works without a
// registry too (empty boxes).
class COMUNI : public QDialog
{
    Q_OBJECT
public:
    explicit COMUNI(nuovo_cliente_ana *cliente = nullptr);

    // The computation (`calcola_codice_fiscale`): the result box gets the code, or a message says why
    // not and the result box keeps what it had. Returns true on success.
    bool calcola_codice_fiscale();
    // The date check of the "dd/mm/yy" box (`controlla_mese`); false after its message.
    bool controlla_mese();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void carica_comuni();
    void leggi_cliente();
    void conferma();

    nuovo_cliente_ana *m_cliente;
    QLineEdit *m_cognome;
    QLineEdit *m_nome;
    QLineEdit *m_sesso;
    QLineEdit *m_data;
    QComboBox *m_comune;
    QLabel *m_risultato;
    QPushButton *m_calcola;
    QPushButton *m_conferma;
    QPushButton *m_chiudi;
    bool m_cancella = false; // last key in the municipality box removed text: no completion
};

} // namespace customers
