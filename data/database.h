#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

namespace data {

// The engine error numbers the windows test for. Anything else the engine reports is `Other`.
enum EngineErrorNumber : int {
    ErrOther = 0,
    ErrNoCurrentRow = 3021,
    ErrDuplicateKey = 3022,
    ErrFileNotFound = 3024,
    ErrSyntax = 3075,
    // The database server asks for a password that was not given (or refused the one given).
    ErrServerPassword = 3029,
    // The connection to the database server went away; the next statement connects again.
    ErrConnectionLost = 3151,
    // Another desk kept the archive locked for longer than the wait allows; nothing was written.
    ErrArchiveBusy = 3260,
};

enum class Engine { SQLite, PostgreSQL };

// A PostgreSQL archive shared by several desks. The password is never written anywhere by the
// program: empty means libpq's own password file (~/.pgpass or PGPASSFILE); one typed at login lives
// in memory only.
struct ServerArchive
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;

    bool isComplete() const { return !host.isEmpty() && port > 0 && !database.isEmpty() && !user.isEmpty(); }
    // "PostgreSQL tarvio su 127.0.0.1:5432 (utente banco1)"
    QString description() const;
};

class PreparedStatements;

class EngineError : public std::runtime_error
{
public:
    EngineError(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// One connection to one archive: an SQLite file, or a database on a PostgreSQL server. The program
// keeps one shared instance (`shared()`), opened by start-up; tests make their own. Every value
// reaches SQL as a bound parameter. Stores write standard SQL; what differs between the engines is
// handled here and in schema.*.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The program-wide connection.
    static Database &shared();

    // Opens an existing file. A missing file throws EngineError(3024) and leaves this object closed;
    // SQLite would otherwise create an empty file. An older main database is upgraded to the current
    // schema; `mainSchema` false opens another file (the calendar's print files) as it is.
    void open(const QString &path, bool mainSchema = true);
    // Creates a new file, with every table of the main database unless `mainSchema` is false
    // (fails if the file exists).
    void create(const QString &path, bool mainSchema = true);
    // The same on a PostgreSQL server. openServer() needs the program's tables there already (an
    // older archive is upgraded); createServer() needs a database without tables and creates them.
    void openServer(const ServerArchive &server, bool mainSchema = true);
    void createServer(const ServerArchive &server);
    void close();
    bool isOpen() const;
    Engine engine() const { return m_engine; }
    // The SQLite file; empty on a server.
    QString path() const { return m_path; }
    const ServerArchive &server() const { return m_server; }
    // What the status bar shows: the file, or the server archive.
    QString description() const;
    // After a lost connection: connects again to the same archive. False (with `error`) when the
    // server cannot be reached.
    bool reconnect(QString *error = nullptr) const;
    QSqlDatabase connection() const;

    // Runs a statement with positional `?` parameters; throws EngineError on failure.
    QSqlQuery run(const QString &sql, const QVariantList &params = {}) const;
    // Same with named `:name` parameters.
    QSqlQuery runNamed(const QString &sql, const QVariantMap &params) const;
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;
    // Runs `work` in one transaction: committed when it returns, rolled back when it throws
    // (the exception goes on to the caller). On a file the transaction holds the write lock from its
    // start, waiting up to the busy timeout for another desk's to end; a wait that runs out throws
    // ErrArchiveBusy.
    void transaction(const std::function<void()> &work) const;

    // Key given to the last inserted row on this connection.
    qint64 lastInsertId() const;

    // True when a table of that name exists (any case on the server, where names are folded).
    bool hasTable(const QString &table) const;
    bool hasColumn(const QString &table, const QString &column) const;

private:
    void openConnection(const QString &path);
    void openServerConnection(const ServerArchive &server);
    void prepareSession() const;
    // Every failure of the engine passes here: it becomes the engine's error, and a lost connection is
    // remembered so that the next statement connects again.
    [[noreturn]] void fail(const QSqlError &error) const;
    QSqlQuery exec(QSqlQuery &q) const;
    // The one way a statement reaches the engine; `bind` puts its values on the prepared query (none
    // without values). `shape` tells apart the ways the same text is bound (how many values, which names).
    QSqlQuery execute(const QString &text, const QString &shape,
                      const std::function<void(QSqlQuery &)> &bind) const;
    QSqlQuery executeOnServer(const QString &sql, const QString &shape,
                              const std::function<void(QSqlQuery &)> &bind) const;
    // Forgets the statements kept prepared on the server connection, before it closes or changes.
    void dropStatements() const;
    void ensureConnected() const;

    QString m_connectionName;
    QString m_path;
    Engine m_engine = Engine::SQLite;
    ServerArchive m_server;
    mutable bool m_broken = false;
    mutable int m_transactionDepth = 0;
    // On the server: the statements with values, kept prepared for their next run.
    std::shared_ptr<PreparedStatements> m_statements;
};

// Translates a failed query's error into an EngineError (3022 for a unique-key clash, 3075 for a
// syntax error, 3151 for a lost server connection ...).
EngineError toEngineError(const QSqlError &error);

// The Italian message for a lost connection to the database server.
QString connectionLostMessage();
// The Italian message for an archive file another desk kept locked too long (ErrArchiveBusy).
QString archiveBusyMessage();

// Creates an empty database `name` on the server of `server` (connecting to its "postgres"
// database), UTF-8 with letters folded and sorted by code point, as the stores expect. `name` must
// be a plain identifier (lower-case letters, digits, "_"). False with an Italian `error` otherwise.
bool createServerDatabase(const ServerArchive &server, const QString &name, QString *error);
// Drops it (closing other sessions on it first); for tests and for an aborted copy.
bool dropServerDatabase(const ServerArchive &server, const QString &name, QString *error);
bool isPlainIdentifier(const QString &name);

// Escapes %, _ and \ so that `text` is matched literally inside `LIKE '%' || ? || '%' ESCAPE '\'`.
QString escapeLike(const QString &text);
// The standard "contains" pattern fragment, to be used with escapeLike()'d values; A-Z match in any case
// on both engines (the server runs it as ILIKE).
inline constexpr const char *kLikeContains = "LIKE '%' || ? || '%' ESCAPE '\\'";
// The same in any case, accented letters included: put LOWER() round the column, as in
// "WHERE LOWER(Cliente) " + kLikeContainsAnyCase. The connection's LOWER() folds every letter (SQLite's
// own folds A-Z only), as PostgreSQL's does; names are sorted the same way, "ORDER BY LOWER(Cliente)".
inline constexpr const char *kLikeContainsAnyCase = "LIKE '%' || LOWER(?) || '%' ESCAPE '\\'";

} // namespace data
