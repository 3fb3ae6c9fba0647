#pragma once

#include <QString>
#include <QStringList>

namespace data {
class Database;

namespace schema {

// Version written into a new file; upgrade() brings older files up to it step by step.
inline constexpr int kCurrentVersion = 5;

void create(const Database &db);
// Names of the program's tables, in the order they are created.
QStringList tableNames();
void upgrade(const Database &db);
int version(const Database &db);

// The two small files the calendar fills before printing.
enum class PrintFile { Week, Day };
void createPrintFile(const Database &db, PrintFile kind);

} // namespace schema
} // namespace data
