#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace app::options {

// The "Ca.R.G.O.S." tab of the options: the police platform's address, user name, desk identifier and
// phone (kept in the archive, shared by every desk), and the password and API key, which go to the
// desktop's secret store and are never shown back.
class SchedaCargos : public QWidget
{
    Q_OBJECT
public:
    explicit SchedaCargos(QWidget *parent = nullptr);

    // Reads the settings again (another desk may have changed them).
    void carica();
    void salva();           // "Salva"
    void cancellaSegreti(); // "Cancella credenziali"

private:
    QLineEdit *m_indirizzo = nullptr;
    QLineEdit *m_utente = nullptr;
    QLineEdit *m_agenzia = nullptr;
    QLineEdit *m_telefono = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_chiave = nullptr;
};

} // namespace app::options
