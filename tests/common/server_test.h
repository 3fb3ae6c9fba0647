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

// The password libpq's password file (PGPASSFILE) gives for `server` ("host:port:db:user:password",
// "*" matching anything), or nothing when it holds none.
std::optional<QString> passwordFromFile(const data::ServerArchive &server);

// Puts an environment variable back as it was when the test ends.
class EnvGuard
{
public:
    explicit EnvGuard(const char *name)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_value;
};

// Ends every other session on the server database `db` is connected to, as a server restart or a
// broken network would.
void cutOtherSessions(const data::Database &db);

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
