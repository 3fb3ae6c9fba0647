#pragma once

namespace data { class Database; }

namespace tools {
// A handful of believable customers, vehicles, contracts (open and returned), calendar entries,
// maintenance, memos and invoice customers, dated around today so every window has something to show.
void addDemoData(const data::Database &db);
} // namespace tools
