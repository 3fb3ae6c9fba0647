/*
 * Runs desktop actions for the windows: a file copy with a progress window, handing a document to
 * xdg-open, and setting the clock through timedatectl. copyFile checks both paths and asks the
 * caller's callback before overwriting. It then streams the source in chunks into a QSaveFile that
 * is committed only after the last chunk. Both clock setters share runTimedatectl, which returns
 * an empty text on success and an Italian sentence otherwise.
 */
#include "platform/desktop.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QProgressDialog>
#include <QSaveFile>

namespace platform::desktop {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Runs timedatectl with the given arguments and turns every way it can fail into a sentence.
QString runTimedatectl(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral("timedatectl"));
    process.setArguments(arguments);
    process.start();
    // If the tool does not start within 10 s, the message carries Qt's own reason; no exit code
    // exists at that point.
    if (!process.waitForStarted(10000))
        return QStringLiteral("Impossibile avviare \"timedatectl\": il programma non è installato "
                              "o non è eseguibile (%1).")
            .arg(process.errorString());
    // The desktop may ask for the administrator's password: leave the operator time to type it.
    if (!process.waitForFinished(120000)) {
        // After the timeout the tool is killed and briefly waited for, so the process is reaped
        // before the QProcess object goes away.
        process.kill();
        process.waitForFinished(2000);
        return QStringLiteral("\"timedatectl\" non ha risposto in tempo.");
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("\"timedatectl\" si è interrotto in modo anomalo.");
    if (process.exitCode() != 0) {
        // The tool's error stream explains the refusal best. Standard output is used only when
        // that stream is empty, and when both are empty the exit code alone is shown.
        QString detail = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (detail.isEmpty())
            detail = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        QString text =
            QStringLiteral("Il sistema ha rifiutato la modifica (codice %1).").arg(process.exitCode());
        if (!detail.isEmpty())
            text += QLatin1Char('\n') + detail;
        return text;
    }
    return QString();
}

} // namespace

CopyResult copyFile(const QString &source, const QString &destination, QWidget *parent,
                    const CopyOptions &options, QString *error)
{
    const QFileInfo sourceInfo(source);
    if (source.isEmpty() || !sourceInfo.isFile()) {
        setError(error, QStringLiteral("Il file da copiare non esiste:\n%1").arg(source));
        return CopyResult::Failed;
    }
    const QFileInfo destinationInfo(destination);
    if (destination.isEmpty() || destinationInfo.isDir()) {
        setError(error, QStringLiteral("La destinazione non è un nome di file valido:\n%1").arg(destination));
        return CopyResult::Failed;
    }
    if (destinationInfo.exists()) {
        // Canonical paths catch the same file reached through a link or a different spelling.
        // Copying it onto itself would read and replace the very same file.
        if (destinationInfo.canonicalFilePath() == sourceInfo.canonicalFilePath()) {
            setError(
                error,
                QStringLiteral("Il file di origine e quello di destinazione coincidono:\n%1").arg(source));
            return CopyResult::Failed;
        }
        // A missing callback counts as a refusal: the existing file is kept and Declined is
        // returned.
        if (!options.confirmOverwrite || !options.confirmOverwrite(destination))
            return CopyResult::Declined;
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Impossibile leggere il file:\n%1\n%2").arg(source, in.errorString()));
        return CopyResult::Failed;
    }
    // QSaveFile writes beside the destination under a temporary name and renames only on commit:
    // the old destination stays intact until the new one is complete.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error,
                 QStringLiteral("Impossibile scrivere il file:\n%1\n%2").arg(destination, out.errorString()));
        return CopyResult::Failed;
    }

    const qint64 total = in.size();
    constexpr int kSteps = 1000;
    QProgressDialog progress(QStringLiteral("Copia di \"%1\" in corso...").arg(sourceInfo.fileName()),
                             QStringLiteral("Annulla"), 0, kSteps, parent);
    progress.setObjectName(QStringLiteral("copia_file_progress"));
    progress.setWindowTitle(QStringLiteral("Copia file"));
    progress.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    progress.setMinimumDuration(options.progressDelayMs);
    // Auto-close and auto-reset are both off, so reaching the maximum does not hide or reset the
    // dialog while the loop still checks wasCanceled.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    // A chunk size of zero or below becomes 1 byte, so each read asks for data and the loop can
    // reach the end.
    const qint64 chunk = std::max<qint64>(options.chunkSize, 1);
    QByteArray buffer;
    qint64 done = 0;
    while (true) {
        buffer = in.read(chunk);
        // An empty read means either end of file or a read error, and only the device error tells
        // the two apart.
        if (buffer.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                // cancelWriting discards the temporary file, so on each early return the
                // destination keeps its old content.
                out.cancelWriting();
                setError(error, QStringLiteral("Errore di lettura:\n%1\n%2").arg(source, in.errorString()));
                return CopyResult::Failed;
            }
            break;
        }
        if (out.write(buffer) != buffer.size()) {
            out.cancelWriting();
            setError(error,
                     QStringLiteral("Errore di scrittura:\n%1\n%2").arg(destination, out.errorString()));
            return CopyResult::Failed;
        }
        done += buffer.size();
        // Progress is counted in thousandths: 1 MiB done of a 3 MiB file gives 1048576 * 1000 /
        // 3145728 = 333. A source that reports size 0 jumps straight to the maximum.
        progress.setValue(total > 0 ? int(done * kSteps / total) : kSteps);
        if (progress.wasCanceled()) {
            out.cancelWriting();
            return CopyResult::Cancelled;
        }
    }
    if (!out.commit()) {
        setError(
            error,
            QStringLiteral("Impossibile completare la copia:\n%1\n%2").arg(destination, out.errorString()));
        return CopyResult::Failed;
    }
    // Copied is returned whether or not setting the source's permission bits on the new file
    // succeeds.
    QFile::setPermissions(destination, sourceInfo.permissions());
    return CopyResult::Copied;
}

bool isProgram(const QString &path)
{
    // Desktop launchers are refused by their name, before any content is read.
    if (path.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive))
        return true;
    static const char *const kRunnable[] = {
        "application/x-executable",  "application/x-pie-executable",
        "application/x-sharedlib",   "application/x-shellscript",
        "application/x-desktop",     "application/x-ms-dos-executable",
        "application/x-msdownload",  "application/x-msi",
        "application/x-ms-shortcut", "application/x-bat",
    };
    const QMimeDatabase db;
    // Both the content match and the extension match are tested, and either one naming a runnable
    // type is enough. inherits() also catches subtypes of the listed types.
    const QList<QMimeType> types{db.mimeTypeForFile(path, QMimeDatabase::MatchContent),
                                 db.mimeTypeForFile(path, QMimeDatabase::MatchExtension)};
    for (const QMimeType &type : types)
        for (const char *name : kRunnable)
            if (type.inherits(QString::fromLatin1(name)))
                return true;
    return false;
}

bool openDocument(const QString &path)
{
    // An empty path, or anything isProgram treats as runnable, is refused before the opener
    // starts. In that case false means the same as an opener that failed to start.
    if (path.isEmpty() || isProgram(path))
        return false;
    // An absolute path can never be read as an option of the opener (a name starting with "-").
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absoluteFilePath()});
}

QString setSystemDate(const QDate &date)
{
    if (!date.isValid())
        return QStringLiteral("La data scelta non è valida.");
    // set-time with a date alone would also put the clock at midnight: keep the time of day.
    const QString when = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                         QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    return runTimedatectl({QStringLiteral("set-time"), when});
}

QString setSystemTime(const QTime &time)
{
    if (!time.isValid())
        return QStringLiteral("L'ora scelta non è valida.");
    return runTimedatectl({QStringLiteral("set-time"), time.toString(QStringLiteral("HH:mm:ss"))});
}

} // namespace platform::desktop
