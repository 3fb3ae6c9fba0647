#include "platform/processes.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::processes {

namespace {

// Documents are made on a worker thread while a wait window keeps the program painted, so the
// registry is written from more than one thread.
struct Registry
{
    QMutex lock;
    QList<QPointer<QProcess>> processes;
    QList<qint64> pids;
};

Registry &registry()
{
    static Registry r;
    return r;
}

bool alive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Reap it first if it is our own child that already ended, or kill(0) would still see the zombie.
    int status = 0;
    ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Sends `sig` to the process group when the process leads one, else to the process alone.
void sendSignal(qint64 pid, int sig)
{
    if (pid <= 0) // never 0 or -1: those would reach this program's own group or every process
        return;
    const auto p = static_cast<pid_t>(pid);
    if (p == ::getpid())
        return;
    if (::getpgid(p) == p && p != ::getpgrp()) // never this program's own group
        ::kill(-p, sig);
    else
        ::kill(p, sig);
}

} // namespace

void prepareGroup(QProcess &process)
{
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void add(QProcess *process)
{
    if (!process)
        return;
    QMutexLocker l(&registry().lock);
    registry().processes.append(QPointer<QProcess>(process));
}

void add(qint64 pid)
{
    if (pid <= 0)
        return;
    QMutexLocker l(&registry().lock);
    registry().pids.append(pid);
}

QList<qint64> running()
{
    QMutexLocker l(&registry().lock);
    QList<qint64> out;
    for (const auto &p : std::as_const(registry().processes))
        if (p && p->state() != QProcess::NotRunning)
            out.append(p->processId());
    for (qint64 pid : std::as_const(registry().pids))
        if (alive(pid))
            out.append(pid);
    return out;
}

int terminateStarted(int graceMs)
{
    Registry &r = registry();
    QMutexLocker l(&r.lock);
    QList<QProcess *> procs;
    for (const auto &p : std::as_const(r.processes))
        if (p && p->state() != QProcess::NotRunning)
            procs.append(p.data());
    QList<qint64> pids;
    for (qint64 pid : std::as_const(r.pids))
        if (alive(pid))
            pids.append(pid);

    for (QProcess *p : std::as_const(procs))
        sendSignal(p->processId(), SIGTERM);
    for (qint64 pid : std::as_const(pids))
        sendSignal(pid, SIGTERM);

    // A QProcess reaps its own child (never waitpid() on it behind Qt's back); processes known only
    // by id are polled.
    QDeadlineTimer deadline(graceMs);
    for (QProcess *p : std::as_const(procs))
        if (!p->waitForFinished(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            sendSignal(p->processId(), SIGKILL);
            p->waitForFinished(1000);
        }
    for (qint64 pid : std::as_const(pids)) {
        while (alive(pid) && !deadline.hasExpired())
            QThread::msleep(20);
        if (alive(pid))
            sendSignal(pid, SIGKILL);
    }

    r.processes.clear();
    r.pids.clear();
    return static_cast<int>(procs.size() + pids.size());
}

void endGroup(qint64 pgid)
{
    if (pgid <= 1 || static_cast<pid_t>(pgid) == ::getpgrp())
        return;
    ::kill(-static_cast<pid_t>(pgid), SIGKILL);
}

} // namespace platform::processes
