#include "app/users/frm_login.h"

#include "app/users/password_server.h"
#include "data/appstate.h"
#include "data/archive.h"
#include "data/database.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::users {

namespace {
const QString kTitle = QStringLiteral("Tarvio 1.1");
}

void openSharedDatabase()
{
    const QString folder = data::appstate::state().dataFolder;
    auto &db = data::Database::shared();
    if (data::archive::isOpenOn(db, folder))
        return;
    data::archive::open(db, folder);
}

frmLogin::frmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Accesso"));
    // A small question asked once: a title and a close box, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("lblPrimoAccesso"));
    m_info->setWordWrap(true);
    m_info->hide();

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtUserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password2 = new QLineEdit(this);
    m_password2->setObjectName(QStringLiteral("txtPassword2"));
    m_password2->setEchoMode(QLineEdit::Password);
    m_password2->hide();

    auto *nameLabel = new QLabel(QStringLiteral("&Nome utente:"), this);
    nameLabel->setObjectName(QStringLiteral("lblLabels(0)"));
    nameLabel->setBuddy(m_name);
    auto *pwLabel = new QLabel(QStringLiteral("&Password:"), this);
    pwLabel->setObjectName(QStringLiteral("lblLabels(1)"));
    pwLabel->setBuddy(m_password);
    m_password2Label = new QLabel(QStringLiteral("&Conferma password:"), this);
    m_password2Label->setObjectName(QStringLiteral("lblLabels(2)"));
    m_password2Label->setBuddy(m_password2);
    m_password2Label->hide();

    m_check = new QCheckBox(QStringLiteral("Amministratore"), this);
    m_check->setObjectName(QStringLiteral("Check1"));
    m_check->setChecked(true);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Annulla"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(pwLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_password2Label, 2, 0);
    grid->addWidget(m_password2, 2, 1);
    grid->addWidget(m_check, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_info);
    main->addLayout(grid);
    main->addLayout(buttons);
    m_name->setMinimumWidth(220);

    for (QLineEdit *box : {m_name, m_password, m_password2}) {
        ui::coloraFocus(box, ui::gialloFocus());
        box->installEventFilter(this);
    }

    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_createAdmin)
            creaAmministratore();
        else if (m_newPassword)
            primaPassword();
        else
            cmdOK_Click();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_check, &QCheckBox::clicked, this, [this] { check1Clicked(); });

    passord_parte();
}

void frmLogin::passord_parte()
{
    m_loaded = false;
    m_users.clear();
    try {
        if (!apriArchivio()) {
            // "Annulla" at the server's password: the same ending as the login's own "Annulla", once
            // whoever made this dialog is listening.
            m_abbandonato = true;
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        m_users = loadUsers(data::Database::shared());
        m_loaded = true;
    } catch (const data::EngineError &e) {
        // Without the users nobody can be let in, and the first-administrator path must not be
        // offered on an archive that merely could not be read.
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE LEGGERE GLI UTENTI DALL'ARCHIVIO:\r") +
                                     e.description());
    }
    m_newPassword.reset();
    setCreateMode(m_loaded && m_users.isEmpty());
    m_name->setText(administratorName());
    m_password->clear();
    m_password2->clear();
}

bool frmLogin::apriArchivio()
{
    // The server may want a password the desk's password file does not hold: the operator types it.
    // Asked while the login is not on screen yet: centred on the screen rather than on it.
    return apriChiedendoPassword(data::appstate::state().dataFolder, openSharedDatabase,
                                 isVisible() ? this : parentWidget());
}

void frmLogin::setCreateMode(bool on)
{
    m_createAdmin = on;
    m_info->setText(QStringLiteral("Primo accesso: nessun utente è registrato.\nScegli la password "
                                   "dell'amministratore e scrivila due volte."));
    m_info->setVisible(on);
    m_password2->setVisible(on);
    m_password2Label->setVisible(on);
    m_check->setVisible(!on);
    m_name->setReadOnly(on);
    m_ok->setText(on ? QStringLiteral("Crea") : QStringLiteral("OK"));
    if (on)
        setWindowTitle(QStringLiteral("Accesso - nuovo amministratore"));
    else
        setWindowTitle(QStringLiteral("Accesso"));
}

void frmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_createAdmin) {
        m_password->setFocus();
    } else {
        m_name->setFocus();
        m_name->selectAll();
    }
}

bool frmLogin::eventFilter(QObject *obj, QEvent *event)
{
    // F1 brings back the administrator's name, but not while a user chooses a first password.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 &&
        !m_newPassword && (obj == m_name || obj == m_password)) {
        m_name->setText(administratorName());
        m_password->clear();
        m_password->setFocus();
        return true;
    }
    return QDialog::eventFilter(obj, event);
}

void frmLogin::check1Clicked()
{
    if (m_check->isChecked()) {
        m_name->setText(administratorName());
        m_check->setText(QStringLiteral("Amministratore"));
    } else {
        m_name->setText(QStringLiteral("utente"));
        m_check->setText(QStringLiteral("Utente gener."));
    }
    m_password->setFocus();
}

void frmLogin::cmdOK_Click()
{
    if (m_name->text().trimmed().isEmpty() || !m_loaded)
        return;
    LoginResult esito;
    try {
        esito = checkLogin(data::Database::shared(), m_users, m_name->text(), m_password->text());
    } catch (const data::EngineError &e) {
        // The user matched but the old clear-text password could not be replaced by its hash: let
        // the operator in and say so, the next login will try again.
        ui::MessageBox::warning(
            this, kTitle,
            QStringLiteral("ATTENZIONE: LA PASSWORD NON E' STATA CIFRATA NELL'ARCHIVIO:\r") +
                e.description());
        esito.outcome = LoginResult::Outcome::Accepted;
    }
    if (esito.outcome == LoginResult::Outcome::PasswordToSet) {
        // A user an older release kept without a password: nobody gets in on an empty one, the
        // user chooses one now.
        setNewPasswordMode(esito);
        return;
    }
    if (esito.outcome != LoginResult::Outcome::Accepted) {
        // Wrong name or password: no message, the operator may try again without limit; the
        // password box is emptied for the next attempt so that it is not typed after the wrong one.
        m_password->clear();
        m_password->setFocus();
        return;
    }
    if (!m_users.isEmpty()) {
        // The row now holds a hash; keep the in-memory copy in step for a second attempt.
        try {
            m_users = loadUsers(data::Database::shared());
        } catch (const data::EngineError &) {
        }
    }
    data::appstate::state().userName = m_name->text().trimmed().toUpper();
    accept();
}

void frmLogin::setNewPasswordMode(const LoginResult &utente)
{
    m_newPassword = utente;
    m_info->setText(QStringLiteral("L'utente %1 non ha una password.\nSceglila ora e scrivila due volte.")
                        .arg(utente.name.trimmed()));
    m_info->show();
    m_password2->show();
    m_password2Label->show();
    m_check->hide();
    m_name->setReadOnly(true);
    m_ok->setText(QStringLiteral("Salva"));
    setWindowTitle(QStringLiteral("Accesso - nuova password"));
    m_password->clear();
    m_password2->clear();
    m_password->setFocus();
}

// The password typed twice, or empty after telling the operator what to put right (`vuota` when
// nothing was typed).
QString frmLogin::passwordDueVolte(const QString &vuota)
{
    const QString pw = m_password->text().trimmed();
    if (pw.isEmpty()) {
        ui::MessageBox::warning(this, kTitle, vuota);
        m_password->setFocus();
        return {};
    }
    if (pw != m_password2->text().trimmed()) {
        ui::MessageBox::warning(this, kTitle,
                                QStringLiteral("LE DUE PASSWORD NON COINCIDONO: SCRIVILE DI NUOVO."));
        m_password->clear();
        m_password2->clear();
        m_password->setFocus();
        return {};
    }
    return pw;
}

void frmLogin::primaPassword()
{
    const QString pw = passwordDueVolte(QStringLiteral("SCRIVI LA NUOVA PASSWORD."));
    if (pw.isEmpty())
        return;
    const LoginResult utente = *m_newPassword;
    bool scritta = false;
    try {
        scritta = setFirstPassword(data::Database::shared(), utente.rowId, utente.storedPassword, pw);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE REGISTRARE LA PASSWORD:\r") + e.description());
        passord_parte();
        return;
    }
    if (!scritta) {
        // Someone gave the user a password meanwhile: back to the login, with that one.
        ui::MessageBox::warning(this, kTitle,
                                QStringLiteral("LA PASSWORD DELL'UTENTE E' STATA CAMBIATA NEL FRATTEMPO: "
                                               "ACCEDI CON QUELLA."));
        passord_parte();
        return;
    }
    data::appstate::state().userName = utente.name.trimmed().toUpper();
    accept();
}

void frmLogin::creaAmministratore()
{
    const QString pw = passwordDueVolte(QStringLiteral("SCRIVI LA PASSWORD DELL'AMMINISTRATORE."));
    if (pw.isEmpty())
        return;
    try {
        addUser(data::Database::shared(), administratorName(), pw);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(
            this, kTitle, QStringLiteral("IMPOSSIBILE REGISTRARE L'AMMINISTRATORE:\r") + e.description());
        // Someone may have created it meanwhile: load the users again and fall back to the login.
        passord_parte();
        return;
    }
    data::appstate::state().userName = administratorName().toUpper();
    accept();
}

} // namespace app::users
