#pragma once

#include "data/database.h"

#include <QString>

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

} // namespace test
