#pragma once

#include "app/users/user_store.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app::users {

// Opens the shared database on the data folder's archive (its file, or the server it names) unless it
// is already open on it. Throws data::EngineError (ErrServerPassword when the server wants a password).
void openSharedDatabase();

// The login dialog `frmLogin` ("Accesso"). On a match it records the user name (trimmed, upper case)
// in the program-wide state and is accepted (hidden); "Annulla" rejects it. With an empty `password`
// table it asks instead for the administrator's password, typed twice, and creates that user; a user
// kept without a password chooses one the same way before getting in.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    // True while the dialog asks for the first administrator.
    bool creatingAdministrator() const { return m_createAdmin; }
    // Loads the users (also run at construction). On an archive whose server asks for a password, the
    // password is asked first (frmPasswordServer); "Annulla" there rejects the login.
    void passord_parte();
    // True when the operator gave up at the server's password: the login ends as on "Annulla".
    bool abbandonato() const { return m_abbandonato; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    bool apriArchivio();
    void cmdOK_Click();
    void creaAmministratore();
    void setNewPasswordMode(const LoginResult &utente);
    void primaPassword();
    QString passwordDueVolte(const QString &vuota);
    void check1Clicked();
    void setCreateMode(bool on);

    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_password2 = nullptr;
    QLabel *m_password2Label = nullptr;
    QLabel *m_info = nullptr;
    QCheckBox *m_check = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<UserRow> m_users;
    bool m_loaded = false;
    bool m_createAdmin = false;
    bool m_abbandonato = false;
    std::optional<LoginResult> m_newPassword; // the user choosing a first password, if any
};

} // namespace app::users
