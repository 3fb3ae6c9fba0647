#pragma once

#include "data/contatori_fattura.h"
#include "data/database.h"

#include <QList>
#include <QString>

#include <optional>

// Moving a desk's SQLite archive onto a PostgreSQL server, so that several desks share it.
namespace tools {

struct TableCount
{
    QString table;
    qint64 source = 0;  // rows in the SQLite archive
    qint64 server = -1; // rows on the server at the end of the copy; -1 when the copy did not get there
};

struct ServerCopy
{
    bool ok = false;
    QString error; // Italian; empty when the copy went through
    QList<TableCount> counts;
    // The invoice counters carried in: the desk's, and the archive's once they were carried (only
    // when the copy went through).
    std::optional<data::contatori::Contatori> deskCounters;
    std::optional<data::contatori::Contatori> archiveCounters;

    // The counts table for the operator, in Italian, one line per table.
    QString report() const;
    // The invoice counters carried, for the operator, in Italian; empty when none were.
    QString countersReport() const;
};

// Copies the SQLite archive (db_legale.mdb) of `dataFolder` into the empty database of `server`:
// every table of the program and the schema's own notes, keys as they are, the order of the rows of
// the tables without a key, and every key counter moved past the highest key the archive ever gave
// out. The rows go in one transaction, counted table by table before it commits: on any refusal or
// difference nothing stays on the server (the tables made for the copy are taken away again). The
// SQLite file is only read: an older archive is brought up to date in a temporary copy; one made by
// a newer program is refused. A database that already holds tables is refused without touching it.
// `deskCounters`, the invoice counters the desk keeps beside the program, are carried in the same
// transaction (each archive counter becomes the larger of the two), so that from the moment the copy
// is there no desk can propose a number this one issued already; a failed copy carries nothing.
ServerCopy copyToServer(const QString &dataFolder, const data::ServerArchive &server,
                        const std::optional<data::contatori::Contatori> &deskCounters = std::nullopt);

} // namespace tools
