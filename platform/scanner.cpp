/*
 * Runs every scanner operation in a separate helper process and turns its tab-separated output
 * lines into results for the Scanner class. HelperRun starts the helper with one command, spins a
 * local event loop while it reads complete lines and hands each, split into fields, to the onLine
 * callback; a silence timer or cancel() can end that loop early. The constructor runs "check" to
 * decide availability, devices() runs "devices", and acquireToFilename() runs "acquire" with the
 * chosen source and target path while a progress dialog relays cancels. The chosen source is one
 * static string shared by every Scanner object.
 */
#include "platform/scanner.h"

#include "platform/processes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <csignal>
#include <functional>

namespace platform {

namespace {

// Read only in the constructor, so setForceUnavailable() affects Scanner objects made after the
// call.
bool g_forceUnavailable = false;
// Used both as the gap between terminate and SIGKILL in release() and as the shorter silence
// allowed once a result line has arrived; read each time it is needed.
int g_cancelGraceMs = 3000;
// Silence limit for the acquire run only; the check and devices runs use kQuickCallMs.
int g_silenceMs = 120000;
// Listing devices or starting the support is quick with any working driver; a longer wait means a
// driver that hangs (a network backend looking for a host, say).
constexpr int kQuickCallMs = 20000;
constexpr int kHelperMissing = 255;

// A function-local static built on first use, so the chosen source lives for the whole program and
// is shared by every Scanner.
QString &chosenSource()
{
    static QString s;
    return s;
}

// One run of the helper: reads its lines as they come, while the caller's event loop keeps the
// windows alive. Ends the helper when asked to, or when it stays silent too long. Nothing here ever
// blocks on the helper: one that has not stopped when the run is over is left to end on its own
// time (terminated, then killed after the grace time) and its QProcess is deleted when it does.
class HelperRun
{
public:
    // Finished is also the starting value of m_outcome: a run keeps it unless the silence timer or
    // cancel() replaces it, so a helper that exits on its own reports Finished whatever its exit
    // code.
    enum Outcome { Finished, NotStarted, Cancelled, Silent };

    HelperRun(const QStringList &args, int silenceMs) : m_args(args), m_silenceMs(silenceMs) {}
    // Destroying the run never waits: release() either deletes a stopped process or leaves a
    // running one to be terminated and deleted later.
    ~HelperRun() { release(); }

    // Called once per complete line, with the line split on tabs, from inside run(), including the
    // final drain after the loop ends.
    std::function<void(const QList<QByteArray> &)> onLine;

    // Blocks the caller in a nested event loop until the helper exits, fails to start, is
    // cancelled or stays silent. Returns NotStarted also when no helper path is found or the
    // helper does not start within 10 seconds.
    Outcome run()
    {
        const QString program = Scanner::helperPath();
        if (program.isEmpty())
            return NotStarted;
        // No parent, so release() alone decides when it is deleted.
        m_process = new QProcess;
        m_process->setProgram(program);
        m_process->setArguments(m_args);
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        // With stdin on the null device, a helper that reads input sees end of file instead of
        // waiting.
        m_process->setStandardInputFile(QProcess::nullDevice());
        // The helper asks to be killed when this program ends, and checks it is still our child.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVIO_SCAN_PARENT"), QString::number(QCoreApplication::applicationPid()));
        m_process->setProcessEnvironment(env);
        // Its own process group, so whatever a driver forks is ended with it.
        processes::prepareGroup(*m_process);

        QEventLoop loop;
        QTimer silence;
        silence.setSingleShot(true);
        // Each burst of output restarts the single-shot timer, so the limit is on silence between
        // outputs, not on the length of the whole run.
        QObject::connect(m_process, &QProcess::readyReadStandardOutput, &loop, [this, &silence] {
            readLines();
            // Once the outcome is known, releasing the device may take only the grace time.
            silence.start(m_resultSeen ? g_cancelGraceMs : m_silenceMs);
        });
        // A normal exit ends exec() through this connection and leaves m_outcome as Finished.
        QObject::connect(m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        // Only a start failure quits here; a helper that ran and then ended quits through
        // finished.
        QObject::connect(m_process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                loop.quit();
        });
        QObject::connect(&silence, &QTimer::timeout, &loop, [this, &loop] {
            m_outcome = Silent;
            loop.quit();
        });
        // Stored so cancel(), called from a dialog slot while exec() runs, can quit this very
        // loop; cleared on every return so a later cancel() never touches a destroyed loop.
        m_loop = &loop;
        m_process->start();
        // waitForStarted blocks without the event loop; on failure the process is left for
        // release() in the destructor.
        if (!m_process->waitForStarted(10000)) {
            m_loop = nullptr;
            return NotStarted;
        }
        // Handed to processes::add only once it has actually started.
        processes::add(m_process);
        // The first silence limit runs from the start, so a helper that never prints anything ends
        // as Silent.
        silence.start(m_silenceMs);
        // The helper may already have exited during waitForStarted; then finished has already been
        // emitted and exec() would only wait for the silence timer.
        if (m_process->state() != QProcess::NotRunning)
            loop.exec();
        m_loop = nullptr;
        silence.stop();
        // Drains output still buffered when the loop ended, so lines printed just before exit
        // still reach onLine.
        readLines();
        return m_outcome;
    }

    // "Annulla": ask the helper to stop; control goes back to the caller at once.
    void cancel()
    {
        // Only the first cancel counts; once the outcome is Cancelled or Silent a further call
        // does nothing.
        if (m_outcome != Finished)
            return;
        m_outcome = Cancelled;
        // Only a polite request; the forced kill after the grace time comes from release() when
        // the run object is destroyed.
        if (m_process)
            m_process->terminate();
        if (m_loop)
            m_loop->quit();
    }

    // -1 whenever the helper is still running, was never started or did not exit normally (crashed
    // or killed), so a caller comparing with 0 accepts only a clean exit.
    int exitCode() const
    {
        if (!m_process || m_process->state() != QProcess::NotRunning ||
            m_process->exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process->exitCode();
    }

private:
    // Accumulates output in m_pending and passes on only complete lines; a trailing partial line
    // waits for the next read. Example: "a\tb\nc" gives one call with fields a and b, and keeps
    // "c".
    void readLines()
    {
        if (!m_process)
            return;
        m_pending += m_process->readAllStandardOutput();
        qsizetype nl;
        while ((nl = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(nl);
            m_pending.remove(0, nl + 1);
            const QList<QByteArray> fields = line.split('\t');
            // A line whose first field is result switches the silence limit to the grace time for
            // the rest of the run.
            if (fields.first() == "result")
                m_resultSeen = true;
            if (onLine)
                onLine(fields);
        }
    }

    // Clears m_process first, so readLines() and exitCode() treat the run as over.
    void release()
    {
        QProcess *p = m_process;
        m_process = nullptr;
        if (!p)
            return;
        if (p->state() == QProcess::NotRunning) {
            delete p;
            return;
        }
        // Drops the connections to the loop and timer, which were locals of run() and are gone by
        // now, before any further signal can arrive.
        QObject::disconnect(p, nullptr, nullptr, nullptr);
        // The process deletes itself when it finally exits; being its own context object, the
        // connection goes with it.
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        p->terminate();
        // The timer is tied to the process: if it exits and is deleted before the grace time, the
        // kill never fires.
        QTimer::singleShot(g_cancelGraceMs, p, [p] {
            if (p->state() == QProcess::NotRunning)
                return;
            // The helper leads its own group (never this program's): end the whole group.
            const qint64 pid = p->processId();
            if (pid > 0)
                ::kill(-pid_t(pid), SIGKILL);
            // Also kills the QProcess child itself, so it reports finished and deletes itself.
            p->kill();
        });
    }

    QStringList m_args;
    int m_silenceMs;
    QProcess *m_process = nullptr;
    QEventLoop *m_loop = nullptr;
    QByteArray m_pending;
    Outcome m_outcome = Finished;
    bool m_resultSeen = false;
};

} // namespace

// Returns an empty string when neither the environment variable nor an executable beside the
// program exists; run() then reports NotStarted.
QString Scanner::helperPath()
{
    const QString env = qEnvironmentVariable("TARVIO_SCAN_HELPER");
    if (!env.isEmpty())
        return env;
    // applicationDirPath needs an application object; without one only the environment variable is
    // consulted.
    if (QCoreApplication::instance()) {
        const QString beside =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tarvio-scan"));
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return {};
}

// The silence limit is copied into each acquire run when it is built; the grace time is read
// whenever it is used.
void Scanner::setLimits(int cancelGraceMs, int silenceMs)
{
    g_cancelGraceMs = cancelGraceMs;
    g_silenceMs = silenceMs;
}

// Availability is decided once here and never rechecked; a check run that is silent too long,
// crashes or exits non-zero counts as unavailable.
Scanner::Scanner()
{
    if (g_forceUnavailable)
        return;
    m_session = true;
    HelperRun check({QStringLiteral("check")}, kQuickCallMs);
    const HelperRun::Outcome o = check.run();
    m_available = o == HelperRun::Finished && check.exitCode() == 0;
    // NotStarted means the helper could not be found or started; every other failure is reported
    // as the SANE start failing.
    if (!m_available)
        m_lastError = o == HelperRun::NotStarted ? QStringLiteral("tarvio-scan non trovato")
                                                 : QStringLiteral("sane_init failed");
}

Scanner::~Scanner() = default;

void Scanner::setForceUnavailable(bool on)
{
    g_forceUnavailable = on;
}

bool Scanner::isAvailable() const
{
    return m_available;
}

// Runs the helper on every call. A list gathered before a cancel or a silence timeout is
// discarded, so callers get a finished run's list or none; lines with another tag or fewer than
// five fields are ignored.
QList<Scanner::Device> Scanner::devices() const
{
    QList<Device> out;
    if (!m_available)
        return out;
    HelperRun list({QStringLiteral("devices")}, kQuickCallMs);
    list.onLine = [&out](const QList<QByteArray> &f) {
        if (f.size() >= 5 && f[0] == "device")
            out.append({QString::fromUtf8(f[1]), QString::fromUtf8(f[2]), QString::fromUtf8(f[3]),
                        QString::fromUtf8(f[4])});
    };
    if (list.run() != HelperRun::Finished)
        out.clear();
    return out;
}

QString Scanner::source()
{
    return chosenSource();
}

void Scanner::setSource(const QString &deviceName)
{
    chosenSource() = deviceName;
}

// devices() runs the helper before the dialog opens, so the caller waits until it answers or times
// out.
bool Scanner::selectImageSource(QWidget *parent)
{
    const QList<Device> list = devices();
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("SelezionaSorgente"));
    dlg.setWindowTitle(QStringLiteral("Seleziona sorgente"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *label = new QLabel(list.isEmpty() ? QStringLiteral("Nessuno scanner trovato.")
                                            : QStringLiteral("Sorgenti disponibili:"),
                             &dlg);
    layout->addWidget(label);
    auto *view = new QListWidget(&dlg);
    view->setObjectName(QStringLiteral("listaDispositivi"));
    for (const Device &d : list) {
        auto *item = new QListWidgetItem(QStringLiteral("%1 %2 (%3)").arg(d.vendor, d.model, d.name), view);
        item->setData(Qt::UserRole, d.name);
        // Preselects the current source; if it is empty or no longer listed, the first row is
        // chosen below.
        if (d.name == chosenSource())
            view->setCurrentItem(item);
    }
    if (!view->currentItem() && view->count() > 0)
        view->setCurrentRow(0);
    layout->addWidget(view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Seleziona"));
    // With no devices Seleziona is disabled, so the dialog can only be cancelled and the call
    // returns false.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!list.isEmpty());
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(view, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    // A double click also accepts; the currentItem check covers an accepted dialog with nothing
    // selected.
    if (dlg.exec() != QDialog::Accepted || !view->currentItem())
        return false;
    chosenSource() = view->currentItem()->data(Qt::UserRole).toString();
    return true;
}

// Returns a Result value, or whatever integer the helper wrote in its result line.
int Scanner::acquireToFilename(QWidget *parent, const QString &fileName)
{
    m_lastError.clear();
    if (!m_available) {
        m_lastError = QStringLiteral("SANE non disponibile");
        return UnknownError;
    }
    // The destination must be writable before the scanner is moved at all.
    {
        // Opening for ReadWrite creates a missing file without truncating an existing one; a file
        // the probe created is removed again, so a refused scan leaves nothing behind.
        QFile probe(fileName);
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::ReadWrite)) {
            m_lastError = probe.errorString();
            return TempFileAccess;
        }
        probe.close();
        if (!existed)
            probe.remove();
    }

    // Absolute, so the helper writes to the same place whatever its working directory.
    const QString target = QFileInfo(fileName).absoluteFilePath();
    // The silence limit is read here, so setLimits() during a scan does not change this run.
    HelperRun scan({QStringLiteral("acquire"), chosenSource(), target}, g_silenceMs);

    // A QPointer because the dialog's parent may delete it while the scan runs; every use checks
    // it.
    QPointer<QProgressDialog> progress;
    if (parent) {
        progress = new QProgressDialog(QStringLiteral("Acquisizione in corso..."), QStringLiteral("Annulla"),
                                       0, 0, parent);
        progress->setObjectName(QStringLiteral("AcquisizioneInCorso"));
        progress->setWindowModality(Qt::WindowModal);
        // Shown only when the scan lasts longer than 300 ms.
        progress->setMinimumDuration(300);
        // With auto reset and close off, reaching the maximum neither hides the dialog nor clears
        // its cancelled state.
        progress->setAutoReset(false);
        progress->setAutoClose(false);
        // Runs inside run()'s nested loop, where cancel() terminates the helper and quits that
        // loop.
        QObject::connect(progress, &QProgressDialog::canceled, progress, [&scan] { scan.cancel(); });
    }
    // cancel() called on the dialog itself (not through its button) only raises wasCanceled().
    QTimer watch;
    watch.setInterval(50);
    // Polling lets such a cancel still stop the helper within about 50 ms.
    QObject::connect(&watch, &QTimer::timeout, [&progress, &scan] {
        if (progress && progress->wasCanceled())
            scan.cancel();
    });
    if (progress)
        watch.start();
    // Deletes the dialog on every return path once the run is over, unless its parent already did.
    struct Cleanup
    {
        QPointer<QProgressDialog> &p;
        ~Cleanup() { delete p.data(); }
    } cleanup{progress};

    int result = UnknownError;
    bool haveResult = false;
    // lines sets the dialog's maximum, progress moves its value, and result fixes the return value
    // and error text.
    scan.onLine = [&](const QList<QByteArray> &f) {
        if (f[0] == "lines" && f.size() >= 2 && progress) {
            progress->setMaximum(f[1].toInt());
        } else if (f[0] == "progress" && f.size() >= 2 && progress) {
            // The value stays one below the maximum, so the bar never looks complete before the
            // result; with a maximum of 0 (busy indicator) progress lines are ignored. Example:
            // maximum 1000 and progress 1000 show 999.
            if (progress->maximum() > 0)
                progress->setValue(qMin(progress->maximum() - 1, f[1].toInt()));
        } else if (f[0] == "result" && f.size() >= 2) {
            bool ok = false;
            // A result field that is not a number becomes UnknownError, and haveResult still makes
            // it final.
            result = f[1].toInt(&ok);
            if (!ok)
                result = UnknownError;
            m_lastError = f.size() >= 3 ? QString::fromUtf8(f[2]) : QString();
            haveResult = true;
        }
    };

    // The event loop runs inside this call, keeping the window responsive.
    const HelperRun::Outcome outcome = scan.run();
    // When the helper said how it went, that is the outcome, whatever it did afterwards.
    if (!haveResult) {
        switch (outcome) {
        case HelperRun::NotStarted:
            m_lastError = QStringLiteral("tarvio-scan non avviato");
            return UnknownError;
        case HelperRun::Cancelled:
            m_lastError = QStringLiteral("Operation was cancelled");
            result = ScanFailed;
            break;
        case HelperRun::Silent:
            m_lastError = QStringLiteral("lo scanner non risponde");
            result = ScanFailed;
            break;
        case HelperRun::Finished:
            // The helper ended without a word: a driver that crashed.
            m_lastError = QStringLiteral("il programma dello scanner si è interrotto");
            result = ScanFailed;
            break;
        }
    }
    // Any failure removes the target and its .part companion, so no image of any kind remains at
    // that path.
    if (result != Ok) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral(".part"));
    }
    return result;
}

} // namespace platform
