#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The report engine's reading side: the rows of a table of a report's data file. No widgets here.
namespace platform::report {

// The `columns` of every row of `table` in the SQLite file `path`, in the order the rows were added.
// Table and column names must be plain names (letters, digits, '_'); they come from a layout file,
// and anything else is refused. Throws data::EngineError (3024 for a missing file).
QList<QStringList> leggiTabella(const QString &path, const QString &table, const QStringList &columns);

// True for a plain SQL name: a letter or '_' then letters, digits or '_'.
bool nomeSemplice(const QString &name);

} // namespace platform::report
