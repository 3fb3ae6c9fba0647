/*
 * Reads the connection settings of a throw-away PostgreSQL server from the environment and gives
 * each test a database of its own on that server, dropped again when the test is done. TestArchive
 * chooses between that database and a file in its own temporary folder, according to
 * TARVIO_TEST_ENGINE. The other helpers act on an open connection. passwordFromFile reads the
 * password file that libpq uses, cutOtherSessions ends the other backends on the current database,
 * and failingTrigger installs a trigger that makes row changes fail, written for the engine in
 * use. A TestArchive must be constructed before create() or open(), and its ServerDatabase lives
 * exactly as long as it does.
 */
#include "tests/common/server_test.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace test {

std::optional<data::ServerArchive> testServer()
{
    // The variable holds space-separated key=value pairs. An unset or blank variable means there
    // is no server, so nothing is returned rather than a half-filled archive.
    const QString settings = qEnvironmentVariable("TARVIO_TEST_POSTGRESQL").trimmed();
    if (settings.isEmpty())
        return std::nullopt;
    data::ServerArchive s;
    // Keys other than host, port and user are ignored. section(…, 1) keeps everything after the
    // first '=', so "port=5433" gives 5433 and a value may itself contain '='. A pair with no '='
    // gives an empty value, and a port that is not a number becomes 0 through toInt().
    for (const QString &pair : settings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.user = value;
    }
    // The connection starts on the postgres maintenance database. ServerDatabase puts its per-test
    // database name in place of it before anything is created.
    s.database = QStringLiteral("postgres");
    if (!s.isComplete())
        return std::nullopt;
    return s;
}

bool serverEngineRequested()
{
    return qEnvironmentVariable("TARVIO_TEST_ENGINE") == QLatin1String("postgresql");
}

void skipWithoutServer()
{
    // std::_Exit runs no atexit handlers and flushes no streams, so the message is flushed by hand
    // first or it could be lost.
    std::fprintf(stderr, "SKIP: no PostgreSQL test server (TARVIO_TEST_POSTGRESQL is not set); "
                         "scripts/test starts one\n");
    std::fflush(stderr);
    std::_Exit(77);
}

std::optional<QString> passwordFromFile(const data::ServerArchive &server)
{
    // An unset PGPASSFILE gives an empty file name, which fails to open and yields no password.
    QFile f(qEnvironmentVariable("PGPASSFILE"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // Fields are host:port:database:user:password. The database field (index 2) is never
        // compared, and the first line that matches wins. A password that contains ':' is rebuilt
        // from every field from the fifth on, so "localhost:5432:*:tester:a:b" gives "a:b".
        const QStringList parts = QString::fromUtf8(line).trimmed().split(QLatin1Char(':'));
        if (parts.size() < 5)
            continue;
        auto matches = [](const QString &field, const QString &value) {
            return field == QLatin1String("*") || field == value;
        };
        if (matches(parts.at(0), server.host) && matches(parts.at(1), QString::number(server.port)) &&
            matches(parts.at(3), server.user))
            return parts.mid(4).join(QLatin1Char(':'));
    }
    return std::nullopt;
}

void cutOtherSessions(const data::Database &db)
{
    // The query runs on a connection of its own. pg_backend_pid() there is the admin connection's
    // backend, so only that session is spared on the database named by db.server().
    data::Database admin;
    admin.openServer(db.server(), false);
    admin.run(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                             "current_database() AND pid <> pg_backend_pid()"));
}

void failingTrigger(const data::Database &db, const QString &timing, const QString &table,
                    const QString &message)
{
    // A PostgreSQL trigger must call a function, so a plpgsql function is created first, named
    // after the lower-cased table: Anagrafica_Cliente gives guasto_anagrafica_cliente(). The
    // message goes into a single-quoted literal as it is, so it must not contain a quote.
    if (db.engine() == data::Engine::PostgreSQL) {
        db.run(QStringLiteral("CREATE OR REPLACE FUNCTION guasto_%1() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$ BEGIN RAISE EXCEPTION '%2'; END $$")
                   .arg(table.toLower(), message));
        db.run(QStringLiteral("CREATE TRIGGER guasto %1 ON %2 FOR EACH ROW EXECUTE FUNCTION guasto_%3()")
                   .arg(timing, table, table.toLower()));
        return;
    }
    // On the file engine the trigger body raises ABORT with the message, which makes the statement
    // that fired it fail.
    db.run(QStringLiteral("CREATE TRIGGER guasto %1 ON %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
               .arg(timing, table, message));
}

ServerDatabase::ServerDatabase()
{
    const auto server = testServer();
    if (!server) {
        m_error = QStringLiteral("nessun server PostgreSQL di prova");
        return;
    }
    // The pid separates parallel test processes, and the time taken modulo 100000000 separates
    // runs. The counter separates instances made in the same process and millisecond: pid 4242,
    // time …12345678 and the third instance give tarvio_t4242_12345678_2.
    static QAtomicInt counter;
    m_archive = *server;
    m_archive.database = QStringLiteral("tarvio_t%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                             .arg(counter.fetchAndAddRelaxed(1));
    // m_ok records whether the database was really created, so the destructor drops only a
    // database this object made.
    m_ok = data::createServerDatabase(m_archive, m_archive.database, &m_error);
}

ServerDatabase::~ServerDatabase()
{
    if (m_ok)
        data::dropServerDatabase(m_archive, m_archive.database, nullptr);
}

TestArchive::TestArchive()
{
    // Without the server engine m_server stays null, and create() and open() use the file in
    // m_dir.
    if (!serverEngineRequested())
        return;
    if (!testServer())
        skipWithoutServer();
    m_server = std::make_unique<ServerDatabase>();
}

TestArchive::~TestArchive() = default;

void TestArchive::create(data::Database &db)
{
    if (!m_server) {
        db.create(m_dir.filePath(QStringLiteral("db_legale.mdb")));
        return;
    }
    // The constructor keeps a failed server database instead of throwing, so the failure shows up
    // here, when the archive is first needed.
    if (!m_server->ok())
        throw data::EngineError(data::ErrOther, m_server->error());
    db.createServer(m_server->archive());
}

void TestArchive::open(data::Database &db) const
{
    if (!m_server) {
        db.open(m_dir.filePath(QStringLiteral("db_legale.mdb")));
        return;
    }
    db.openServer(m_server->archive());
}

} // namespace test
