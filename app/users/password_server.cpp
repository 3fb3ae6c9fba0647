/*
 * Asks the operator for the database server's password and keeps trying to open the archive with
 * each one typed. apriChiedendoPassword first runs the opener as it is. Only an ErrServerPassword
 * failure brings up frmPasswordServer, whose OK hands the typed text to a callback; that callback
 * sets it as the session password, reruns the opener and clears the password again on any failure.
 * The dialog records how it ended in m_esito, and after exec returns the function turns that into
 * true, false or a thrown EngineError.
 */
#include "app/users/password_server.h"

#include "data/archive.h"
#include "data/database.h"
#include "ui/clessidra.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::users {

frmPasswordServer::frmPasswordServer(const QString &archivio, std::function<void(const QString &)> prova,
                                     QWidget *parent)
    : QDialog(parent), m_prova(std::move(prova))
{
    setObjectName(QStringLiteral("frmPasswordServer"));
    setWindowTitle(QStringLiteral("Password dell'archivio"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *spiega =
        new QLabel(QStringLiteral("L'archivio sul server chiede la password:\n%1").arg(archivio), this);
    spiega->setObjectName(QStringLiteral("lblArchivio"));
    spiega->setWordWrap(true);
    auto *etichetta = new QLabel(QStringLiteral("&Password:"), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPasswordServer"));
    // Nothing typed here is shown, kept in a settings file or written to a log.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(220);
    etichetta->setBuddy(m_password);
    m_messaggio = new QLabel(this);
    m_messaggio->setObjectName(QStringLiteral("lblMessaggio"));
    m_messaggio->setWordWrap(true);
    m_messaggio->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_messaggio->hide();

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("cmdCancel"));
    annulla->setAutoDefault(false);
    // OK does not close the dialog by itself: prova decides whether it stays open, is accepted or
    // is rejected.
    connect(ok, &QPushButton::clicked, this, &frmPasswordServer::prova);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);

    auto *riga = new QHBoxLayout;
    riga->addWidget(etichetta);
    riga->addWidget(m_password, 1);
    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch(1);
    bottoni->addWidget(ok);
    bottoni->addWidget(annulla);
    auto *v = new QVBoxLayout(this);
    v->addWidget(spiega);
    v->addLayout(riga);
    v->addWidget(m_messaggio);
    v->addLayout(bottoni);
    m_password->setFocus();
}

void frmPasswordServer::prova()
{
    const QString password = m_password->text();
    try {
        // The Clessidra object lasts only for the attempt and is destroyed when the try block
        // ends, also when m_prova throws.
        ui::Clessidra clessidra;
        m_prova(password);
    } catch (const data::EngineError &e) {
        // Only a refused password keeps the dialog open. The message stays shown on later refusals
        // and the box is emptied for retyping.
        if (e.number() == data::ErrServerPassword) {
            m_messaggio->setText(QStringLiteral("PASSWORD NON ACCETTATA DAL SERVER: RISCRIVILA."));
            m_messaggio->show();
            adjustSize(); // room for the message, the text above it stays whole
            m_password->clear();
            m_password->setFocus();
            return;
        }
        // Any other engine failure ends the dialog as Errore, keeping the description for
        // errore(). Closing by "Annulla" or the close box leaves the default Annullata.
        m_esito = Esito::Errore;
        m_errore = e.description();
        reject();
        return;
    }
    m_esito = Esito::Accettata;
    accept();
}

bool apriChiedendoPassword(const QString &cartella, const std::function<void()> &apri, QWidget *parent)
{
    try {
        apri();
        return true;
    } catch (const data::EngineError &e) {
        // Anything but the server's password request reaches the caller unchanged, and no dialog
        // is shown.
        if (e.number() != data::ErrServerPassword)
            throw;
    }
    // Kept in memory for this run only: the reconnection after a lost connection needs it too.
    const auto server = data::archive::readServer(cartella, nullptr);
    // When readServer finds no server, the dialog's text shows an empty description.
    frmPasswordServer chiedi(
        server ? server->description() : QString(),
        [&apri](const QString &password) {
            data::archive::setSessionPassword(password);
            try {
                apri();
            } catch (const data::EngineError &) {
                // A password that failed is not kept for the run. The rethrow lets prova tell a
                // refusal from other errors.
                data::archive::setSessionPassword(QString());
                throw;
            }
        },
        parent);
    chiedi.exec();
    switch (chiedi.esito()) {
    case frmPasswordServer::Esito::Accettata:
        return true;
    case frmPasswordServer::Esito::Annullata:
        data::archive::setSessionPassword(QString());
        return false;
    case frmPasswordServer::Esito::Errore:
        break;
    }
    // Errore: the kept description comes back under ErrOther, so the first error's number does not
    // reach the caller.
    throw data::EngineError(data::ErrOther, chiedi.errore());
}

} // namespace app::users
