#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app::users {

// "Password dell'archivio" (`frmPasswordServer`): asks the password of the archive on the database
// server when the server wants one and the desk's password file has none. The password is tried at
// once with `prova`, which throws data::EngineError: a refused one (ErrServerPassword) is said in
// the dialog, which stays open for another try; any other error closes it (errore()).
class frmPasswordServer : public QDialog
{
    Q_OBJECT
public:
    enum class Esito { Accettata, Annullata, Errore };

    frmPasswordServer(const QString &archivio, std::function<void(const QString &)> prova,
                      QWidget *parent = nullptr);

    Esito esito() const { return m_esito; }
    QString errore() const { return m_errore; }

private:
    void prova();

    std::function<void(const QString &)> m_prova;
    QLineEdit *m_password = nullptr;
    QLabel *m_messaggio = nullptr;
    Esito m_esito = Esito::Annullata;
    QString m_errore;
};

// Runs `apri`, which opens a connection on the archive of the data folder `cartella`. When the server
// wants a password the desk's password file does not hold (ErrServerPassword), frmPasswordServer asks
// it over `parent`: each password typed becomes the run's password (data::archive::setSessionPassword)
// and `apri` runs again with it. True once `apri` went through; false when the operator gave up
// ("Annulla"), with no password kept. Any other failure is thrown as data::EngineError.
bool apriChiedendoPassword(const QString &cartella, const std::function<void()> &apri, QWidget *parent);

} // namespace app::users
