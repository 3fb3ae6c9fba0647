/*
 * A dialog for composing an email: recipients, subject, body and attachments, which it hands to
 * the platform mail client. At most one instance exists at a time, tracked by a static guarded
 * pointer, so repeated calls to finestra() keep adding to the same window. Recipients are stored
 * only as list rows of the form "To: addr", "Cc: addr" or "Bcc: addr", and invia_email() parses
 * those prefixes back out. preparaInvioFattura() fills the window for an invoice file and returns
 * it without showing it.
 */
#include "invoicing/invia_mail.h"

#include "data/appstate.h"
#include "data/settings_files.h"
#include "platform/mail.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace invoicing {

// Becomes null once the dialog is deleted on close, which makes finestra() build a fresh one next
// time.
QPointer<invia_mail> invia_mail::s_aperta;

invia_mail::invia_mail(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("invia_mail"));
    setWindowTitle(QStringLiteral("Invia E-Mail"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_nuovo = new QLineEdit(this);
    m_nuovo->setObjectName(QStringLiteral("txtNuovoDestinatario"));
    m_destinatari = new QListWidget(this);
    m_destinatari->setObjectName(QStringLiteral("lstDestinatari"));
    m_oggetto = new QLineEdit(this);
    m_oggetto->setObjectName(QStringLiteral("txtOggetto"));
    m_corpo = new QPlainTextEdit(this);
    m_corpo->setObjectName(QStringLiteral("txtCorpo"));
    // No wrapping, and both scroll bars are always visible, so each line of the body appears
    // exactly as typed.
    m_corpo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_corpo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_corpo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_allegati = new QListWidget(this);
    m_allegati->setObjectName(QStringLiteral("lstAllegati"));

    // With auto-default off, none of the buttons becomes the dialog's default, so pressing Enter
    // in a field clicks nothing.
    auto bottone = [this](const char *nome, const QString &testo) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *aggiungiIndirizzo = bottone("cmdAggiungiIndirizzo", QStringLiteral("Aggiungi indirizzo"));
    QPushButton *aggiungiAllegato = bottone("cmdAggiungiAllegato", QStringLiteral("Aggiungi allegato"));
    QPushButton *recupera = bottone("cmdRecuperaFile", QStringLiteral("Recupera file"));
    QPushButton *invia = bottone("cmdInviaEmail", QStringLiteral("Invia email"));
    QPushButton *chiudi = bottone("cmdChiudi", QStringLiteral("Chiudi"));
    // Outside the visible window, as they always were: recipients are added as "To" and sent at once.
    QPushButton *cc = bottone("cmdCc", QStringLiteral("-> Cc:"));
    QPushButton *ccn = bottone("cmdCcn", QStringLiteral("-> Ccn:"));
    m_immediatamente = new QCheckBox(QStringLiteral("Immediatamente"), this);
    m_immediatamente->setObjectName(QStringLiteral("chkImmediatamente"));
    // Hidden and checked, so every send asks for immediate sending unless code changes the box.
    m_immediatamente->setChecked(true);
    cc->hide();
    ccn->hide();
    m_immediatamente->hide();

    auto *griglia = new QGridLayout;
    griglia->addWidget(new QLabel(QStringLiteral("Nuovo destinatario:"), this), 0, 0);
    griglia->addWidget(m_nuovo, 0, 1);
    griglia->addWidget(aggiungiIndirizzo, 0, 2);
    griglia->addWidget(new QLabel(QStringLiteral("Destinatari:"), this), 1, 0, Qt::AlignTop);
    griglia->addWidget(m_destinatari, 1, 1, 1, 2);
    griglia->addWidget(new QLabel(QStringLiteral("Oggetto:"), this), 2, 0);
    griglia->addWidget(m_oggetto, 2, 1, 1, 2);
    griglia->addWidget(new QLabel(QStringLiteral("Corpo:"), this), 3, 0, Qt::AlignTop);
    griglia->addWidget(m_corpo, 3, 1, 1, 2);
    griglia->addWidget(new QLabel(QStringLiteral("Allegati:"), this), 4, 0, Qt::AlignTop);
    griglia->addWidget(m_allegati, 4, 1, 1, 2);
    // The body row gets twice the extra height that the attachments row gets.
    griglia->setRowStretch(3, 2);
    griglia->setRowStretch(4, 1);

    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(aggiungiAllegato);
    bottoni->addWidget(recupera);
    bottoni->addStretch();
    bottoni->addWidget(invia);
    bottoni->addWidget(chiudi);

    auto *principale = new QVBoxLayout(this);
    principale->addLayout(griglia);
    principale->addLayout(bottoni);
    resize(620, 520);

    // The labels "To", "Cc" and "Bcc" become the row prefixes that invia_email() matches exactly.
    connect(aggiungiIndirizzo, &QPushButton::clicked, this,
            [this] { aggiungi_indirizzo(QStringLiteral("To")); });
    connect(cc, &QPushButton::clicked, this, [this] { aggiungi_indirizzo(QStringLiteral("Cc")); });
    connect(ccn, &QPushButton::clicked, this, [this] { aggiungi_indirizzo(QStringLiteral("Bcc")); });
    connect(aggiungiAllegato, &QPushButton::clicked, this, &invia_mail::aggiungi_allegato);
    connect(recupera, &QPushButton::clicked, this, &invia_mail::recupera_file);
    connect(invia, &QPushButton::clicked, this, [this] { invia_email(); });
    connect(chiudi, &QPushButton::clicked, this, &QDialog::close);
    // Double-clicking a row in either list removes it.
    connect(m_destinatari, &QListWidget::itemDoubleClicked, this, &invia_mail::rimuoviRiga);
    connect(m_allegati, &QListWidget::itemDoubleClicked, this, &invia_mail::rimuoviRiga);
}

// `parent` matters only when the window is created. An open window is returned as it is, with its
// rows and fields unchanged.
invia_mail *invia_mail::finestra(QWidget *parent)
{
    if (!s_aperta)
        s_aperta = new invia_mail(parent);
    return s_aperta;
}

// The row must already be in the "To: addr" form, or invia_email() will skip it.
void invia_mail::aggiungiRigaDestinatario(const QString &riga)
{
    m_destinatari->addItem(riga);
}

void invia_mail::aggiungiAllegato(const QString &percorso)
{
    m_allegati->addItem(percorso);
}

void invia_mail::setOggetto(const QString &testo)
{
    m_oggetto->setText(testo);
}

void invia_mail::setCorpo(const QString &testo)
{
    m_corpo->setPlainText(testo);
}

void invia_mail::setRecuperaFile(std::function<QString()> fonte)
{
    m_recupera = std::move(fonte);
}

QStringList invia_mail::righeDestinatari() const
{
    QStringList out;
    for (int i = 0; i < m_destinatari->count(); ++i)
        out.append(m_destinatari->item(i)->text());
    return out;
}

QStringList invia_mail::allegati() const
{
    QStringList out;
    for (int i = 0; i < m_allegati->count(); ++i)
        out.append(m_allegati->item(i)->text());
    return out;
}

void invia_mail::aggiungi_indirizzo(const QString &tipo)
{
    const QString testo = m_nuovo->text();
    // Blank input is ignored without a message.
    if (testo.trimmed().isEmpty())
        return;
    if (!testo.contains(QLatin1Char('@'))) {
        ui::MessageBox::critical(this, QStringLiteral("ERRORE INDIRIZZO"),
                                 QStringLiteral("ATTENZIONE!!MANCA LA CHIOCCIOLA (@)"));
        m_nuovo->setFocus();
        return;
    }
    QString indirizzo = testo;
    indirizzo.remove(QRegularExpression(QStringLiteral("\\s")));
    m_destinatari->addItem(tipo + QStringLiteral(": ") + indirizzo);
    m_nuovo->clear();
}

void invia_mail::aggiungi_allegato()
{
    // Opens in the current working folder. A cancelled dialog returns an empty string, which adds
    // nothing.
    const QString scelto =
        ui::FileDialog::getOpenFileName(this, QStringLiteral("Seleziona il file da aprire"),
                                        QDir::currentPath(), QStringLiteral("Tutti i files (*.*)"))
            .trimmed();
    if (!scelto.isEmpty())
        aggiungiAllegato(scelto);
}

void invia_mail::recupera_file()
{
    // Without a source set through setRecuperaFile() the button does nothing; an empty result also
    // adds nothing.
    if (!m_recupera)
        return;
    const QString percorso = m_recupera().trimmed();
    if (!percorso.isEmpty())
        aggiungiAllegato(percorso);
}

int invia_mail::invia_email()
{
    platform::clsMAPISendMail mail;
    mail.Clear();
    for (const QString &riga : righeDestinatari()) {
        const QString tipo = riga.section(QLatin1Char(':'), 0, 0);
        if (tipo == QLatin1String("To"))
            mail.AddTo(QString(), riga.mid(4));
        else if (tipo == QLatin1String("Cc"))
            mail.AddCC(QString(), riga.mid(4));
        else if (tipo == QLatin1String("Bcc"))
            mail.AddBCC(QString(), riga.mid(5));
    }
    mail.setSubject(m_oggetto->text());
    mail.setBody(m_corpo->toPlainText());
    for (const QString &f : allegati())
        mail.FileAdd(f);
    mail.setSendImmediately(m_immediatamente->isChecked());

    // Only a positive code counts as a failure; its text comes from MAPIError(). The code is
    // returned to the caller as it is.
    const int codice = mail.Send();
    if (codice <= 0)
        // The mail program has the message open; whether it is sent is up to the operator there.
        ui::MessageBox::information(this, QStringLiteral("Invia E-Mail"),
                                    QStringLiteral("Messaggio pronto nel programma di posta"));
    else
        ui::MessageBox::critical(this, QStringLiteral("Errore nell'invio del messaggio"),
                                 platform::clsMAPISendMail::MAPIError(codice));
    return codice;
}

void invia_mail::rimuoviRiga(QListWidgetItem *item)
{
    // Deleting the item also takes it out of its list.
    delete item;
}

invia_mail *preparaInvioFattura(QWidget *parent, const QString &percorsoFile, const QString &numeroDocumento,
                                const QString &dataDocumento, const QString &denominazione)
{
    // The default recipient comes from Config_posta.ini in the program folder.
    const QString destinatario =
        data::settings::leggiIni(data::appstate::programFile(QStringLiteral("Config_posta.ini")),
                                 QStringLiteral("Destinatario"), QStringLiteral("a"));
    // If the window is already open, the invoice is added as one more attachment, while the
    // subject and body are replaced.
    invia_mail *w = invia_mail::finestra(parent);
    w->aggiungiAllegato(percorsoFile);
    w->setOggetto(QStringLiteral("Fattura Elettronica"));
    // The body reads "Fattura N. <numero> Del <data>, di <denominazione>".
    w->setCorpo(QStringLiteral("Fattura N. ") + numeroDocumento + QStringLiteral(" Del ") + dataDocumento +
                QLatin1Char(',') + QStringLiteral(" di ") + denominazione);
    // Without a default recipient no empty "To: " line is listed: the operator adds one.
    if (!destinatario.trimmed().isEmpty())
        w->aggiungiRigaDestinatario(QStringLiteral("To: ") + destinatario.trimmed());
    // The window is not shown here; the caller decides when to show it.
    return w;
}

} // namespace invoicing
