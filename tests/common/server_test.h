#pragma once

#include "data/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The throw-away PostgreSQL server scripts/test starts: TARVIO_TEST_POSTGRESQL holds
// "host=... port=... user=..." (the password comes from PGPASSFILE). A suite registered a second
// time with TARVIO_TEST_ENGINE=postgresql runs every TestEnv on a fresh database of that server.
namespace test {

// The test server, or nothing when scripts/test did not start one.
std::optional<data::ServerArchive> testServer();
// True when this run asks for the server engine.
bool serverEngineRequested();
// Ends the process with CTest's skip code (77) saying why: the run asks for the server engine and
// there is no test server.
[[noreturn]] void skipWithoutServer();

// Makes every row change `timing` ("BEFORE INSERT", "BEFORE UPDATE", "BEFORE DELETE") on `table`
// fail with `message`, in the words of the archive's engine: a failure injected half-way through a
// save.
void failingTrigger(const data::Database &db, const QString &timing, const QString &table,
                    const QString &message = QStringLiteral("guasto"));

// A new empty database on the test server, dropped when this goes.
class ServerDatabase
{
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    // The archive to open (host, port, user of the test server; this database).
    data::ServerArchive archive() const { return m_archive; }

private:
    data::ServerArchive m_archive;
    bool m_ok = false;
    QString m_error;
};

// An empty archive (every table, no rows) on the engine this run asks for: an SQLite file in a
// temporary folder, or a fresh database on the test server. For store tests that need no data folder.
class TestArchive
{
public:
    TestArchive();
    ~TestArchive();
    // Creates the archive and opens `db` on it; throws EngineError.
    void create(data::Database &db);
    // Opens another connection on the same archive (a second desk).
    void open(data::Database &db) const;
    bool onServer() const { return m_server != nullptr; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
};

} // namespace test
