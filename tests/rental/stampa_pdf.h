#pragma once

// The real tools the document tests need: LibreOffice, pdftotext and a CUPS queue "PDF" that writes
// PDF files (cups-pdf). A scheduler this helper had to start is ended, by its process id, when the
// helper is destroyed; one that was already running is left as it was.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <memory>
#include <sys/types.h>

namespace stampa_pdf {

inline QString esegui(const QString &programma, const QStringList &argomenti, int *codice = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programma, argomenti);
    p.waitForFinished(120000);
    if (codice)
        *codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

// The text of a PDF, as pdftotext reads it.
inline QString testoPdf(const QString &pdf)
{
    return esegui(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The pages of a PDF as pdfinfo counts them (0 for a file that is not a whole PDF).
inline int pagine(const QString &pdf)
{
    static const QRegularExpression re(QStringLiteral("^Pages:\\s+(\\d+)"),
                                       QRegularExpression::MultilineOption);
    const auto m = re.match(esegui(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The real LibreOffice on the PATH.
inline QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Empty when every tool is there, else what is missing with the package that brings it.
inline QString strumentiMancanti()
{
    QStringList out;
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        out << QStringLiteral("soffice (libreoffice-writer-nogui)");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        out << QStringLiteral("pdftotext (poppler-utils)");
    return out.join(QStringLiteral(", "));
}

class Coda
{
public:
    Coda() = default;
    Coda(const Coda &) = delete;
    Coda &operator=(const Coda &) = delete;
    ~Coda()
    {
        if (m_cupsd) {
            m_cupsd->terminate();
            if (!m_cupsd->waitForFinished(10000))
                m_cupsd->kill();
            m_cupsd->waitForFinished(5000);
        }
    }

    // Makes sure the scheduler runs and the queue "PDF" exists; returns an empty text or the reason
    // it could not.
    QString prepara()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")}).isEmpty())
            return QStringLiteral("CUPS non installato (pacchetti cups, printer-driver-cups-pdf)");
        if (!esegui(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                 .contains(QStringLiteral("is running"))) {
            m_cupsd = std::make_unique<QProcess>();
            m_cupsd->start(QStringLiteral("/usr/sbin/cupsd"), {QStringLiteral("-f")});
            if (!m_cupsd->waitForStarted(10000))
                return QStringLiteral("cupsd non si avvia: ") + m_cupsd->errorString();
            for (int i = 0; i < 100; ++i) {
                if (esegui(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                        .contains(QStringLiteral("is running")))
                    break;
                QThread::msleep(100);
            }
        }
        int codice = 0;
        esegui(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")}, &codice);
        if (codice != 0) {
            const QString out =
                esegui(QStringLiteral("lpadmin"),
                       {QStringLiteral("-p"), QStringLiteral("PDF"), QStringLiteral("-v"),
                        QStringLiteral("cups-pdf:/"), QStringLiteral("-m"),
                        QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"), QStringLiteral("-E")},
                       &codice);
            if (codice != 0)
                return QStringLiteral("coda PDF non creata: ") + out;
        }
        return {};
    }

    // Where cups-pdf writes: "Out" of its configuration, ${HOME}/PDF by default.
    static QString cartellaUscita()
    {
        QString out = QStringLiteral("${HOME}/PDF");
        QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
        if (conf.open(QIODevice::ReadOnly)) {
            static const QRegularExpression re(QStringLiteral("^Out\\s+(\\S+)"),
                                               QRegularExpression::MultilineOption);
            const auto m = re.match(QString::fromUtf8(conf.readAll()));
            if (m.hasMatch())
                out = m.captured(1);
        }
        out.replace(QStringLiteral("${HOME}"), QDir::homePath());
        return out;
    }

    // A PDF written by the queue after `dopo` whose name holds `parte`; empty until there is one.
    static QString trova(const QString &parte, const QDateTime &dopo)
    {
        const QDir d(cartellaUscita());
        for (const QFileInfo &f : d.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time))
            if (f.fileName().contains(parte) && f.lastModified() >= dopo.addSecs(-1) && f.size() > 0)
                return f.absoluteFilePath();
        return {};
    }

private:
    std::unique_ptr<QProcess> m_cupsd;
};

// Processes whose command line names `traccia` (the tests' own work folder): what LibreOffice runs
// started here left behind.
inline QStringList processiCon(const QString &traccia)
{
    QStringList out;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        pid.toLongLong(&numero);
        if (!numero)
            continue;
        QFile f(proc.filePath(pid + QStringLiteral("/cmdline")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray cmd = f.readAll();
        if (cmd.contains(traccia.toUtf8())) {
            // A zombie has an empty command line; a live one names its program first.
            out << pid + u' ' + QString::fromUtf8(cmd).replace(QChar(0), u' ').left(120);
        }
    }
    return out;
}

} // namespace stampa_pdf
