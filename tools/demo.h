#pragma once

namespace data {
class Database;
struct InitOptions;
} // namespace data

#include <QString>

namespace tools {
// A handful of believable customers, vehicles, contracts (open and returned), calendar entries,
// maintenance, memos and invoice customers, dated around today so every window has something to show.
// The customers' pictures point into `dataFolder`'s Fotos/; empty means the folder of the SQLite file
// (an archive on a server has no file, so its folder must be given).
void addDemoData(const data::Database &db, const QString &dataFolder = {});
// Makes the new data folder `dataFolder` a demo one: the demo rows and the demo business name.
void useDemoData(data::InitOptions &options, const QString &dataFolder = {});
} // namespace tools
