/*
 * clsMAPISendMail collects recipients and attachments, then hands them to xdg-email as one
 * argument list. Send checks every address and attachment first, so nothing starts when one of
 * them is unusable. It then finds xdg-email, runs it with argomenti() and maps its exit status to
 * a result code. Clear empties the recipients and attachments but keeps the subject, body and
 * timeout.
 */
#include "platform/mail.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

void clsMAPISendMail::Clear()
{
    m_destinatari.clear();
    m_allegati.clear();
}

void clsMAPISendMail::AddRecipient(int classe, const QString &nome, const QString &indirizzo)
{
    // Nothing is checked here: any class number and any address are stored, and Send refuses the
    // bad ones later.
    m_destinatari.append(Destinatario{classe, nome, indirizzo});
}

void clsMAPISendMail::FileAdd(const QString &percorso)
{
    m_allegati.append(percorso);
}

QStringList clsMAPISendMail::argomenti() const
{
    QStringList a{QStringLiteral("--utf8")};
    if (!m_subject.isEmpty())
        a << QStringLiteral("--subject") << m_subject;
    if (!m_body.isEmpty())
        a << QStringLiteral("--body") << m_body;
    // Options come first and the To addresses last, because xdg-email takes its addresses after
    // the options; a To recipient therefore gets no flag.
    for (const Destinatario &d : m_destinatari) {
        if (d.classe == Cc)
            a << QStringLiteral("--cc") << d.indirizzo;
        else if (d.classe == Bcc)
            a << QStringLiteral("--bcc") << d.indirizzo;
    }
    for (const QString &f : m_allegati)
        a << QStringLiteral("--attach") << f;
    for (const Destinatario &d : m_destinatari)
        if (d.classe == To)
            a << d.indirizzo;
    return a;
}

int clsMAPISendMail::Send()
{
    if (m_destinatari.isEmpty())
        return MAPI_E_INVALID_RECIPS;
    for (const Destinatario &d : m_destinatari) {
        // An address is handed over as a plain argument: one that is empty or that the mail tool
        // would take for an option or a whole mailto: link is refused here.
        const QString a = d.indirizzo.trimmed();
        // For example, "-x@y" or "mailto:a@b" give 24, and so does a class other than To, Cc and
        // Bcc.
        if (a.isEmpty() || a.startsWith(QLatin1Char('-')) ||
            a.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive) || !a.contains(QLatin1Char('@')) ||
            (d.classe != To && d.classe != Cc && d.classe != Bcc))
            return MAPI_E_INVALID_RECIPS;
    }
    for (const QString &f : m_allegati)
        if (!QFileInfo(f).isFile())
            return MAPI_E_ATTACHMENT_NOT_FOUND;

    const QString programma = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (programma.isEmpty())
        return MAPI_E_LOGIN_FAILURE;
    QProcess p;
    // Merged channels leave a single output stream, and closing the write side tells the tool that
    // no input is coming.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programma, argomenti());
    if (!p.waitForStarted(10000))
        return MAPI_E_LOGIN_FAILURE;
    p.closeWriteChannel();
    // m_timeoutMs covers the whole hand-over. When it runs out, the tool is killed and result 2 is
    // returned.
    if (!p.waitForFinished(m_timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return MAPI_E_FAILURE;
    }
    if (p.exitStatus() != QProcess::NormalExit)
        return MAPI_E_FAILURE;
    // xdg-email's exit codes: 1 bad arguments, 2 a file does not exist, 3 no tool to do it,
    // 4 the action failed, 5 a file cannot be read.
    switch (p.exitCode()) {
    case 0:
        return SUCCESS_SUCCESS;
    case 2:
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    case 3:
        return MAPI_E_LOGIN_FAILURE;
    case 5:
        return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    // Exit 1 (bad arguments) and exit 4 (action failed) fall through to this default and give 2,
    // while exit 5 gives 11.
    default:
        return MAPI_E_FAILURE;
    }
}

QString clsMAPISendMail::MAPIError(int codice)
{
    static const char *const testi[] = {
        "",
        "User Abort",
        "Failure",
        "LogIn Failure",
        "Disk Full",
        "Insufficient Memory",
        "Access Denied",
        "Too Many Sessions",
        "Too Many Files",
        "Too Many Recipients",
        "Attachment Not Found",
        "Attachment Open Failure",
        "Attachment Write Failure",
        "Unknown Recipient",
        "Bad Recipient Type",
        "No Messages",
        "Invalid Message",
        "Text Too Large",
        "Invalid Session",
        "Type Not Suppported",
        "Ambiguous Recipient",
        "Message in Use",
        "Network Failure",
        "Invalid Edit Fields",
        "Invalid Recipient",
        "Not Supported",
    };
    constexpr int n = int(sizeof(testi) / sizeof(testi[0]));
    // Codes 0 to 25 index the table, so 24 reads "Invalid Recipient". Any other code, negatives
    // included, becomes "MAPI Error" followed by the number.
    if (codice >= 0 && codice < n)
        return QString::fromLatin1(testi[codice]);
    return QStringLiteral("MAPI Error ") + QString::number(codice);
}

} // namespace platform
