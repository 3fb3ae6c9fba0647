#pragma once

#include <QList>
#include <QtGlobal>

class QProcess;

// Processes that this program started and must end on exit (the word processor used for contract
// printing). Only what was registered here is ever ended: another copy of the same program started
// by the operator is left alone.
namespace platform::processes {

// Makes `process` the leader of a new process group when it starts, so that terminateStarted() also
// ends the helpers it spawns (soffice starts soffice.bin). Call before QProcess::start().
void prepareGroup(QProcess &process);
// Registers a running QProcess; it is forgotten when it is destroyed.
void add(QProcess *process);
// Registers a process known by its id (started with QProcess::startDetached). Not for a process a
// QProcess object still owns: register that object instead.
void add(qint64 pid);
// Ids of the registered processes that are still running.
QList<qint64> running();
// Ends every registered process that is still running (and its process group when it leads one):
// a polite request first, then a forced end for those that do not stop within `graceMs`.
// Returns how many were running. The registry is empty afterwards.
int terminateStarted(int graceMs = 2000);
// Forcibly ends whatever is left of the process group `pgid` once its leader, started by this
// program with prepareGroup(), has ended (helpers it spawned and that outlived it). Never touches
// this program's own group.
void endGroup(qint64 pgid);

} // namespace platform::processes
