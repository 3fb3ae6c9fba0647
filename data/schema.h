#pragma once

#include <QString>

namespace data {
class Database;

namespace schema {

// Version written into a new file; upgrade() brings older files up to it step by step.
inline constexpr int kCurrentVersion = 2;

void create(const Database &db);
void upgrade(const Database &db);
int version(const Database &db);

// The two small files the calendar fills before printing.
enum class PrintFile { Week, Day };
void createPrintFile(const Database &db, PrintFile kind);

} // namespace schema
} // namespace data
