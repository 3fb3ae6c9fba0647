#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Hands one e-mail to the desktop mail client. The program never talks to a mail server: the
// message, its recipients and its attachments go to `xdg-email` (started with an argument list,
// never through a shell), which opens the operator's mail client on them. The outcome is reported
// with the Simple-MAPI-style result codes the e-mail window shows (MAPIError()).
namespace platform {

class clsMAPISendMail
{
public:
    enum ClasseDestinatario { To = 1, Cc = 2, Bcc = 3 };

    // Result codes (0 = success), as the mail interface numbers them.
    enum Codice {
        SUCCESS_SUCCESS = 0,
        MAPI_USER_ABORT = 1,
        MAPI_E_FAILURE = 2,
        MAPI_E_LOGIN_FAILURE = 3,
        MAPI_E_ATTACHMENT_NOT_FOUND = 10,
        MAPI_E_ATTACHMENT_OPEN_FAILURE = 11,
        MAPI_E_INVALID_RECIPS = 24,
    };

    struct Destinatario
    {
        int classe = To;
        QString nome;      // display name (the window leaves it empty)
        QString indirizzo; // e-mail address
    };

    void Clear();
    void AddRecipient(int classe, const QString &nome, const QString &indirizzo);
    void AddTo(const QString &nome, const QString &indirizzo) { AddRecipient(To, nome, indirizzo); }
    void AddCC(const QString &nome, const QString &indirizzo) { AddRecipient(Cc, nome, indirizzo); }
    void AddBCC(const QString &nome, const QString &indirizzo) { AddRecipient(Bcc, nome, indirizzo); }
    void FileAdd(const QString &percorso);

    QString Subject() const { return m_subject; }
    void setSubject(const QString &s) { m_subject = s; }
    QString Body() const { return m_body; }
    void setBody(const QString &b) { m_body = b; }
    // Kept for the window's box "Immediatamente". The desktop mail client always shows its compose
    // window, where the operator presses Send: there is no silent sending.
    bool SendImmediately() const { return m_immediato; }
    void setSendImmediately(bool v) { m_immediato = v; }
    // No session is kept with a desktop mail client.
    quintptr SessionID() const { return 0; }
    int RecipientsCount() const { return int(m_destinatari.size()); }
    int AttachmentsCount() const { return int(m_allegati.size()); }
    const QList<Destinatario> &destinatari() const { return m_destinatari; }
    const QStringList &allegati() const { return m_allegati; }

    // The arguments handed to xdg-email: --utf8, --subject, --body (when not empty), --cc/--bcc per
    // recipient of those kinds, --attach per file, then the "To" addresses.
    QStringList argomenti() const;

    // Hands the message over and returns the result code: 0 when the mail client took it;
    // 24 without recipients or with an address that cannot be handed over; 10 when an attachment
    // does not exist; 3 when no mail client can be started; 2 for any other failure.
    int Send();

    // Text of a result code ("" for 0, "Invalid Recipient" for 24, "MAPI Error 26" for unknown ones).
    static QString MAPIError(int codice);

    // How long the hand-over may take before it counts as failed.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    QString m_subject;
    QString m_body;
    bool m_immediato = true;
    QList<Destinatario> m_destinatari;
    QStringList m_allegati;
    int m_timeoutMs = 60000;
};

} // namespace platform
