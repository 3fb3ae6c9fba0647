#pragma once

#include <QString>
#include <QStringList>

namespace data {
class Database;

namespace schema {

// Version written into a new file; upgrade() brings older files up to it step by step.
inline constexpr int kCurrentVersion = 8;

void create(const Database &db);
// Names of the program's tables, in the order they are created. An archive needs all of them (a
// backup missing one is not an archive of the program).
QStringList tableNames();
// Tables a later version added through an upgrade step: an older archive lacks them until it is
// opened by this program, and a copy carries them.
QStringList addedTableNames();
void upgrade(const Database &db);
int version(const Database &db);

// The two small files the calendar fills before printing.
enum class PrintFile { Week, Day };
void createPrintFile(const Database &db, PrintFile kind);

} // namespace schema
} // namespace data
