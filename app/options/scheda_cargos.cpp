/*
 * Builds the Ca.R.G.O.S. tab. The service address, user, agency code and phone go to the archive
 * through police::salvaImpostazioni, while the password and API key go only to the desktop
 * keychain through credenzialiCargos(), never to the archive or back into the boxes. The
 * constructor loads the plain settings at once; salva checks the input, stores the settings,
 * reloads them, and only when a secret was typed empties both secret boxes, hands the bytes to the
 * keychain and wipes them. cancellaSegreti removes the stored secrets after the operator confirms.
 */
#include "app/options/scheda_cargos.h"

#include "app/options/credenziali_cargos.h"
#include "data/database.h"
#include "police/cargos_impostazioni.h"
#include "police/credenziali_portachiavi.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::options {

namespace {

const QString kTitolo = QStringLiteral("Ca.R.G.O.S.");

QLineEdit *casella(QWidget *parent, const QString &name, int larghezza = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (larghezza > 0)
        e->setMinimumWidth(larghezza);
    return e;
}

// Password echo and sensitive input hints keep the typed characters hidden and out of predictive
// text.
QLineEdit *segreta(QWidget *parent, const QString &name)
{
    auto *e = casella(parent, name, 320);
    e->setEchoMode(QLineEdit::Password);
    e->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    // Nothing typed here may go to the clipboard or come back with undo.
    e->setContextMenuPolicy(Qt::NoContextMenu);
    return e;
}

QPushButton *pulsante(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The typed secret as bytes; the box is emptied and the characters read are overwritten.
QByteArray preleva(QLineEdit *e)
{
    QString testo = e->text();
    QByteArray valore = testo.toUtf8();
    testo.fill(QChar(u' '));
    e->clear();
    return valore;
}

} // namespace

SchedaCargos::SchedaCargos(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SchedaCargos"));
    auto *servizio = new QGroupBox(QStringLiteral("Servizio della Polizia di Stato (Ca.R.G.O.S.)"), this);
    servizio->setObjectName(QStringLiteral("FrameCargos"));
    m_indirizzo = casella(servizio, QStringLiteral("txtCargosIndirizzo"), 380);
    m_utente = casella(servizio, QStringLiteral("txtCargosUtente"), 200);
    m_agenzia = casella(servizio, QStringLiteral("txtCargosAgenzia"), 200);
    m_telefono = casella(servizio, QStringLiteral("txtCargosTelefono"), 200);
    ui::coloraFocus(m_indirizzo);
    ui::coloraFocus(m_utente);
    ui::coloraFocus(m_agenzia);
    ui::coloraFocus(m_telefono);
    auto *g = new QGridLayout(servizio);
    const std::pair<const char *, QLineEdit *> righe[] = {{"Indirizzo del servizio", m_indirizzo},
                                                          {"Nome utente", m_utente},
                                                          {"Codice agenzia", m_agenzia},
                                                          {"Telefono registrato", m_telefono}};
    int r = 0;
    // The pairs fill grid rows 0 to 3 in array order, label in column 0 and box in column 1.
    for (const auto &[etichetta, box] : righe) {
        g->addWidget(new QLabel(QString::fromUtf8(etichetta), servizio), r, 0);
        g->addWidget(box, r, 1);
        ++r;
    }

    auto *segreti = new QGroupBox(QStringLiteral("Password e chiave API"), this);
    segreti->setObjectName(QStringLiteral("FrameCargosSegreti"));
    m_password = segreta(segreti, QStringLiteral("txtCargosPassword"));
    m_chiave = segreta(segreti, QStringLiteral("txtCargosChiave"));
    auto *nota = new QLabel(
        QStringLiteral("Sono custodite nel portachiavi del desktop e non vengono mai mostrate. Lasciare "
                       "vuote le caselle per non cambiarle. Senza portachiavi sono chieste una volta a "
                       "ogni avvio del programma."),
        segreti);
    nota->setObjectName(QStringLiteral("lblCargosSegreti"));
    nota->setWordWrap(true);
    auto *cancella =
        pulsante(segreti, QStringLiteral("cmdCancellaCredenziali"), QStringLiteral("Cancella credenziali"));
    connect(cancella, &QPushButton::clicked, this, &SchedaCargos::cancellaSegreti);
    auto *gs = new QGridLayout(segreti);
    gs->addWidget(new QLabel(QStringLiteral("Password"), segreti), 0, 0);
    gs->addWidget(m_password, 0, 1);
    gs->addWidget(new QLabel(QStringLiteral("Chiave API"), segreti), 1, 0);
    gs->addWidget(m_chiave, 1, 1);
    gs->addWidget(nota, 2, 0, 1, 2);
    gs->addWidget(cancella, 3, 1, Qt::AlignRight);

    auto *salva = pulsante(this, QStringLiteral("cmdSalvaCargos"), QStringLiteral("Salva"));
    connect(salva, &QPushButton::clicked, this, &SchedaCargos::salva);

    auto *v = new QVBoxLayout(this);
    v->addWidget(servizio);
    v->addWidget(segreti);
    v->addWidget(salva, 0, Qt::AlignRight);
    v->addStretch(1);
    // Called last, once all four boxes exist, since carica writes into each of them.
    carica();
}

// Only the four plain settings are loaded; the secret boxes are never filled, because the secrets
// are not read back from the keychain.
void SchedaCargos::carica()
{
    try {
        const police::ImpostazioniCargos i = police::leggiImpostazioni(data::Database::shared());
        m_indirizzo->setText(i.indirizzo);
        m_utente->setText(i.utente);
        m_agenzia->setText(i.agenziaId);
        m_telefono->setText(i.telefono);
    } catch (const data::EngineError &) {
        // No archive yet (the start-up is asking for a data folder): the boxes stay empty.
    }
}

void SchedaCargos::salva()
{
    // An empty key means keep the stored one; a typed key shorter than kLunghezzaMinimaChiave
    // stops the save before anything is written, with the typed secrets still in the boxes.
    if (!m_chiave->text().isEmpty() && m_chiave->text().size() < kLunghezzaMinimaChiave) {
        ui::MessageBox::warning(
            this, kTitolo,
            QStringLiteral("La chiave API deve avere almeno %1 caratteri.").arg(kLunghezzaMinimaChiave));
        m_chiave->setFocus();
        return;
    }
    // Secrets belong to a user, so typing either one with an empty user name is refused; with both
    // boxes empty only the plain settings are saved.
    const bool nuoviSegreti = !m_password->text().isEmpty() || !m_chiave->text().isEmpty();
    if (nuoviSegreti && m_utente->text().trimmed().isEmpty()) {
        ui::MessageBox::warning(this, kTitolo,
                                QStringLiteral("Inserire il nome utente a cui appartengono la password e la "
                                               "chiave API."));
        m_utente->setFocus();
        return;
    }
    police::ImpostazioniCargos i;
    i.indirizzo = m_indirizzo->text();
    i.utente = m_utente->text();
    i.agenziaId = m_agenzia->text();
    i.telefono = m_telefono->text();
    try {
        // The plain settings are written before the secrets; when this throws, nothing reaches the
        // keychain and the typed secrets stay in their boxes.
        police::salvaImpostazioni(data::Database::shared(), i);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("Impostazioni non salvate: ") + e.description());
        return;
    }
    // Reloaded so the boxes show what the archive now holds.
    carica();
    if (!nuoviSegreti) {
        ui::MessageBox::information(this, kTitolo, QStringLiteral("Impostazioni salvate."));
        return;
    }
    // Both boxes are emptied even when only one was typed; the empty one reaches sostituisci as an
    // empty byte array.
    QByteArray password = preleva(m_password);
    QByteArray chiave = preleva(m_chiave);
    const police::EsitoPortachiavi e = credenzialiCargos()->sostituisci(password, chiave);
    // The local copies are wiped right after the call, whatever its result.
    police::cancella(password);
    police::cancella(chiave);
    // Fatto and Assente get the same message; NessunServizio and Errore both tell the operator the
    // secrets stay in memory only, the latter with the keychain's own message.
    switch (e.stato) {
    case police::EsitoPortachiavi::Fatto:
    case police::EsitoPortachiavi::Assente:
        ui::MessageBox::information(this, kTitolo,
                                    QStringLiteral("Impostazioni salvate. Le credenziali sono custodite nel "
                                                   "portachiavi del desktop."));
        break;
    case police::EsitoPortachiavi::NessunServizio:
        ui::MessageBox::information(
            this, kTitolo,
            QStringLiteral(
                "Impostazioni salvate. Su questo computer non c'è un portachiavi del desktop: le "
                "credenziali restano in memoria fino alla chiusura del programma e saranno chieste "
                "di nuovo al prossimo avvio."));
        break;
    case police::EsitoPortachiavi::Errore:
        ui::MessageBox::warning(
            this, kTitolo,
            QStringLiteral("Impostazioni salvate, ma il portachiavi del desktop non ha accettato le "
                           "credenziali (%1): restano in memoria fino alla chiusura del programma.")
                .arg(e.messaggio));
        break;
    }
}

// The question shows the trimmed user name, empty when no user is set.
void SchedaCargos::cancellaSegreti()
{
    const QString utente = m_utente->text().trimmed();
    if (ui::MessageBox::question(
            this, kTitolo,
            QStringLiteral("Cancellare la password e la chiave API dell'utente %1?").arg(utente)) !=
        ui::MessageBox::Yes)
        return;
    // The boxes are cleared before the keychain call, so any typed but unsaved secret is dropped
    // even when the keychain then fails.
    m_password->clear();
    m_chiave->clear();
    const police::EsitoPortachiavi e = credenzialiCargos()->cancellaSalvate();
    // With no keychain service nothing is stored, so that case is also reported as cancelled.
    if (e.ok() || e.stato == police::EsitoPortachiavi::NessunServizio)
        ui::MessageBox::information(this, kTitolo,
                                    QStringLiteral("Credenziali cancellate: saranno chieste al prossimo "
                                                   "invio."));
    else
        ui::MessageBox::warning(
            this, kTitolo,
            QStringLiteral("Il portachiavi del desktop non ha cancellato le credenziali: ") + e.messaggio);
}

} // namespace app::options
