#pragma once

namespace data {
class Database;
struct InitOptions;
} // namespace data

namespace tools {
// A handful of believable customers, vehicles, contracts (open and returned), calendar entries,
// maintenance, memos and invoice customers, dated around today so every window has something to show.
void addDemoData(const data::Database &db);
// Makes a new data folder a demo one: the demo rows and the demo business name.
void useDemoData(data::InitOptions &options);
} // namespace tools
