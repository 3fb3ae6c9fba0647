#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace invoicing {

// The e-mail window "Invia E-Mail": recipients, subject, body and attachments, handed to the desktop
// mail client (platform::clsMAPISendMail). Its openers fill it through the public functions below
// and show it modally; it keeps its contents until "Chiudi".
class invia_mail : public QDialog
{
    Q_OBJECT

public:
    explicit invia_mail(QWidget *parent = nullptr);

    // The window that is open now, or a new one: opening it again before "Chiudi" adds to what it
    // already lists. "Chiudi" deletes it.
    static invia_mail *finestra(QWidget *parent);

    // A recipient line as listed: "To: a@b.it", "Cc: ...", "Bcc: ...".
    void aggiungiRigaDestinatario(const QString &riga);
    void aggiungiAllegato(const QString &percorso);
    void setOggetto(const QString &testo);
    void setCorpo(const QString &testo);
    // "Recupera file": the opener says where the file comes from (the contract list's selected
    // attachment). Without it the button adds nothing.
    void setRecuperaFile(std::function<QString()> fonte);

    QStringList righeDestinatari() const;
    QStringList allegati() const;

public slots:
    // "Aggiungi indirizzo" (kind "To"); the hidden "-> Cc:" and "-> Ccn:" use "Cc" and "Bcc".
    void aggiungi_indirizzo(const QString &tipo = QStringLiteral("To"));
    void aggiungi_allegato();
    void recupera_file();
    // "Invia email": returns the result code that was reported.
    int invia_email();

private:
    void rimuoviRiga(QListWidgetItem *item);

    QLineEdit *m_nuovo = nullptr;
    QListWidget *m_destinatari = nullptr;
    QLineEdit *m_oggetto = nullptr;
    QPlainTextEdit *m_corpo = nullptr;
    QListWidget *m_allegati = nullptr;
    QCheckBox *m_immediatamente = nullptr;
    std::function<QString()> m_recupera;

    static QPointer<invia_mail> s_aperta;
};

// "Invia Fattura" of the invoice editor: the file opened last as attachment, subject "Fattura
// Elettronica", body "Fattura N. <numero> Del <data>, di <Denominazione>", the recipient from
// Config_posta.ini ([Destinatario] a) in the program folder. Returns the window, not yet shown.
invia_mail *preparaInvioFattura(QWidget *parent, const QString &percorsoFile, const QString &numeroDocumento,
                                const QString &dataDocumento, const QString &denominazione);

} // namespace invoicing
