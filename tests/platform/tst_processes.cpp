/*
 * Checks the registry in platform::processes on Linux, reading process states from /proc.
 * Processes enter it through add, as a QProcess or a bare pid; terminateStarted ends each
 * registered one, returns how many it ended and leaves the list empty. prepareGroup, called before
 * start, lets that end reach the helpers a process starts itself, and a process ignoring the
 * polite signal is killed after the grace time.
 */
#include "platform/processes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {
// True while `pid` runs (a zombie waiting for its parent counts as ended).
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    // The state letter follows the ") " closing the command name; the last parenthesis is taken
    // because the name itself may contain one.
    const int close = s.lastIndexOf(')');
    // A missing /proc entry or a 'Z' state both count as not running.
    return close > 0 && s.size() > close + 2 && s.at(close + 2) != 'Z';
}
// The children of `pid` as the kernel lists them.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> out;
    QFile f(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &p : f.readAll().split(' '))
            if (!p.trimmed().isEmpty())
                out << p.trimmed().toLongLong();
    return out;
}
} // namespace

class TestProcesses : public QObject
{
    Q_OBJECT
private slots:
    void endsOnlyWhatWasRegistered()
    {
        QProcess mine;
        platform::processes::prepareGroup(mine);
        mine.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(mine.waitForStarted());
        platform::processes::add(&mine);

        qint64 detached = 0;
        QVERIFY(
            QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("61")}, QString(), &detached));
        // The detached process is registered by pid alone, with no QProcess behind it.
        platform::processes::add(detached);

        // Same program, not started by the code that registers: must survive.
        QProcess other;
        other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(other.waitForStarted());

        QCOMPARE(platform::processes::running().size(), 2);
        QCOMPARE(platform::processes::terminateStarted(), 2);
        QCOMPARE(mine.state(), QProcess::NotRunning);
        // Polled, since the pid-only process may take a moment to vanish.
        QTRY_VERIFY(!running(detached));
        QCOMPARE(other.state(), QProcess::Running);
        QVERIFY(platform::processes::running().isEmpty());
        QCOMPARE(platform::processes::terminateStarted(), 0);

        other.kill();
        other.waitForFinished();
    }

    void endsTheHelpersOfAStartedProcess()
    {
        // xargs starts "sleep" as its own child, as soffice starts soffice.bin.
        QProcess leader;
        platform::processes::prepareGroup(leader);
        leader.start(QStringLiteral("xargs"), {QStringLiteral("sleep")});
        QVERIFY(leader.waitForStarted());
        // xargs runs "sleep 62" only once its input ends, hence the closed write channel.
        leader.write("62\n");
        leader.closeWriteChannel();
        // Wait until sleep shows up as xargs' child before taking its pid.
        QTRY_VERIFY(!childrenOf(leader.processId()).isEmpty());
        const qint64 helper = childrenOf(leader.processId()).first();
        QVERIFY(running(helper));
        platform::processes::add(&leader);
        platform::processes::terminateStarted();
        QCOMPARE(leader.state(), QProcess::NotRunning);
        // The helper was never registered; it ends only through the group prepared for leader.
        QTRY_VERIFY(!running(helper));
    }

    void stubbornProcessIsForced()
    {
        // A process that ignores the polite request is ended by force after the grace time.
        QProcess stubborn;
        // The modifier runs in the child before sleep starts, and an ignored signal stays ignored
        // across exec.
        stubborn.setChildProcessModifier([] { ::signal(SIGTERM, SIG_IGN); });
        stubborn.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(stubborn.waitForStarted());
        platform::processes::add(&stubborn);
        platform::processes::terminateStarted(200);
        QCOMPARE(stubborn.state(), QProcess::NotRunning);
        // Ended by a signal rather than by exiting, so QProcess reports a crash.
        QCOMPARE(stubborn.exitStatus(), QProcess::CrashExit);
    }
};

QTEST_MAIN(TestProcesses)
#include "tst_processes.moc"
