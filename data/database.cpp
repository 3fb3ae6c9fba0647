#include "data/database.h"

#include "data/owner_files.h"
#include "data/schema.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <cstring>
#include <list>
#include <optional>
#include <vector>

namespace data {

EngineError::EngineError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

namespace {
QAtomicInt g_connectionCounter;

// Qt's connection registry and its driver plugins are statics of the Qt library that go away when
// the process exits, in the reverse order of their making. A Database that outlives them (the
// shared one is a static itself; a test may keep one past the application object) must not touch
// them any more. The watch below is made right after them, so at exit it goes first and says so.
bool g_qtSqlAlive = false;

struct QtSqlWatch
{
    QtSqlWatch() { g_qtSqlAlive = true; }
    ~QtSqlWatch() { g_qtSqlAlive = false; }
};

// SQLite's own lower() folds A-Z only, so "È" and "è" would sort and match as different letters.
// PostgreSQL's LOWER() folds every letter; this one does the same, so that the stores' standard
// `ORDER BY LOWER(x)` and `LOWER(x) LIKE LOWER(?)` mean one thing on both engines.
void unicodeLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    const int size = sqlite3_value_bytes(v);
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = (static_cast<unsigned char>(text[i]) & 0x80) == 0;
    if (ascii) {
        // Most names: no conversion through UTF-16.
        char *out = static_cast<char *>(sqlite3_malloc(size + 1));
        if (!out) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        for (int i = 0; i < size; ++i)
            out[i] = (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] - 'A' + 'a') : text[i];
        out[size] = '\0';
        sqlite3_result_text(ctx, out, size, sqlite3_free);
        return;
    }
    const QByteArray folded = QString::fromUtf8(text, size).toLower().toUtf8();
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// How long a save waits for another desk's to end before it gives up (ErrArchiveBusy).
constexpr qint64 kBusyWaitMs = 5000;

// Waits for another desk's write lock in short, even steps. SQLite's own wait backs off to 100 ms
// between looks: a desk that saves back to back frees the lock only for a moment between its
// transactions, and a waiter looking that seldom can miss every such moment until its time is up.
int waitForOtherDesk(void *, int attempt)
{
    static thread_local QElapsedTimer waited;
    if (attempt == 0)
        waited.start();
    if (waited.elapsed() >= kBusyWaitMs)
        return 0;
    sqlite3_sleep(1);
    return 1;
}

void registerFunctions(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        throw EngineError(ErrOther, QStringLiteral("Motore del database non riconosciuto."));
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h ||
        sqlite3_create_function_v2(h, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, unicodeLower, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_busy_handler(h, waitForOtherDesk, nullptr) != SQLITE_OK)
        throw EngineError(ErrOther, QStringLiteral("Impossibile preparare il database."));
}

void watchQtSql()
{
    static const bool watching = [] {
        (void)QSqlDatabase::contains(QString()); // the registry
        (void)QSqlDatabase::drivers();           // the plugin loader
        static QtSqlWatch watch;
        return true;
    }();
    (void)watching;
}
} // namespace

// The Qt driver sends a statement with values to the server as three: PREPARE, EXECUTE and, when the
// query goes, DEALLOCATE. A short read (one contract, one customer) waits for each answer. The
// statements are kept prepared instead, by their text, so that running one again costs its EXECUTE
// alone. A kept statement is handed out for one reader at a time; the prepared statements live as long
// as their connection, so they are forgotten whenever it closes, drops or is made again.
struct PreparedStatement
{
    QString key;
    std::optional<QSqlQuery> query;
    bool inUse = false; // its result is being read
    bool kept = true;   // still among the kept ones
};

class PreparedStatements
{
public:
    // Enough for every statement with values of a working session; the least recently used go first.
    static constexpr size_t kKept = 100;
    // A result of more rows than this is not kept after it was read: the statement goes with it, so
    // that a long list does not stay in memory until its statement runs again.
    static constexpr int kKeptRows = 200;

    enum class Found { No, Free, Busy };

    // The statement kept under `key`, marked in use (Free); Busy when its result is still being read.
    Found take(const QString &key, std::shared_ptr<PreparedStatement> &out)
    {
        const auto it = m_byKey.constFind(key);
        if (it == m_byKey.cend())
            return Found::No;
        out = *it.value();
        if (out->inUse)
            return Found::Busy;
        m_recent.splice(m_recent.begin(), m_recent, it.value());
        out->inUse = true;
        return Found::Free;
    }

    // A newly prepared statement, in use.
    void keep(const std::shared_ptr<PreparedStatement> &s)
    {
        m_recent.push_front(s);
        m_byKey.insert(s->key, m_recent.begin());
        s->kept = true;
        std::vector<std::shared_ptr<PreparedStatement>> old;
        for (auto it = m_recent.rbegin(); it != m_recent.rend() && m_recent.size() - old.size() > kKept; ++it)
            if (!(*it)->inUse)
                old.push_back(*it);
        for (const auto &o : old)
            forget(o);
    }

    // Its result was read (or it failed): free for the next run, unless `keepIt` is false.
    void done(const std::shared_ptr<PreparedStatement> &s, bool keepIt)
    {
        s->inUse = false;
        if (!s->kept)
            retire(*s);
        else if (!keepIt)
            forget(s);
    }

    void forget(const std::shared_ptr<PreparedStatement> &s)
    {
        if (!s->kept)
            return;
        m_recent.erase(m_byKey.take(s->key));
        s->kept = false;
        if (!s->inUse)
            retire(*s);
    }

    void forgetAll()
    {
        const auto all = m_recent;
        for (const auto &s : all)
            forget(s);
    }

    // The forgotten statements are deallocated on the server here, outside a transaction: a DEALLOCATE
    // sent inside one that failed would be refused, and one that fails would end the transaction.
    void freeForgotten() { m_forgotten.clear(); }

    // At process exit, after Qt's own statics: the queries are left to the operating system.
    void abandon()
    {
        forgetAll();
        for (QSqlQuery &q : m_forgotten)
            (void)new QSqlQuery(std::move(q));
        m_forgotten.clear();
    }

private:
    void retire(PreparedStatement &s)
    {
        if (s.query)
            m_forgotten.push_back(std::move(*s.query));
        s.query.reset();
    }

    std::list<std::shared_ptr<PreparedStatement>> m_recent; // the most recently used first
    QHash<QString, std::list<std::shared_ptr<PreparedStatement>>::iterator> m_byKey;
    std::vector<QSqlQuery> m_forgotten;
};

Database::Database()
    : m_connectionName(QStringLiteral("tarvio-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))),
      m_statements(std::make_shared<PreparedStatements>())
{
    // Before this object is complete, so that a static Database is destroyed before the watch.
    watchQtSql();
}

Database::~Database()
{
    close();
}

Database &Database::shared()
{
    static Database instance;
    return instance;
}

void Database::openConnection(const QString &path)
{
    close();
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(path);
    if (!db.open()) {
        const auto err = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw EngineError(ErrOther, err.text());
    }
    try {
        registerFunctions(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw;
    }
    m_path = path;
    m_engine = Engine::SQLite;
    m_server = {};
    m_broken = false;
    m_transactionDepth = 0;
    // A crash must never leave a half-written row: write-ahead log, full sync, keys enforced.
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    run(QStringLiteral("PRAGMA synchronous=FULL"));
}

QString ServerArchive::description() const
{
    return QStringLiteral("PostgreSQL %1 su %2:%3 (utente %4)").arg(database, host).arg(port).arg(user);
}

void Database::openServerConnection(const ServerArchive &server)
{
    close();
    if (!server.isComplete())
        throw EngineError(ErrOther, QStringLiteral("Archivio sul server incompleto: servono host, porta, "
                                                   "database e utente."));
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw EngineError(ErrOther,
                          QStringLiteral("Il supporto per PostgreSQL (driver QPSQL) non è installato."));
    }
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    if (!server.password.isEmpty())
        db.setPassword(server.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=tarvio"));
    if (!db.open()) {
        const auto err = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        const QString text = err.text();
        if (text.contains(QLatin1String("password"), Qt::CaseInsensitive))
            throw EngineError(ErrServerPassword,
                              QStringLiteral("Il server %1 chiede la password dell'utente %2 (o ha rifiutato "
                                             "quella data).")
                                  .arg(server.host, server.user));
        throw EngineError(ErrOther, QStringLiteral("Impossibile collegarsi all'archivio %1: %2")
                                        .arg(server.description(), text.trimmed()));
    }
    m_engine = Engine::PostgreSQL;
    m_server = server;
    m_broken = false;
    m_transactionDepth = 0;
    try {
        prepareSession();
    } catch (...) {
        close();
        throw;
    }
}

void Database::prepareSession() const
{
    if (m_engine != Engine::PostgreSQL)
        return;
    // A row another desk holds is waited for, not forever; notices stay out of the log.
    run(QStringLiteral("SET lock_timeout = '10s'"));
    run(QStringLiteral("SET client_min_messages = warning"));
    run(QStringLiteral("SET standard_conforming_strings = on"));
}

void Database::openServer(const ServerArchive &server, bool mainSchema)
{
    openServerConnection(server);
    if (!mainSchema)
        return;
    try {
        if (!hasTable(QStringLiteral("tarvio_meta")))
            throw EngineError(ErrFileNotFound,
                              QStringLiteral("Il database %1 non contiene un archivio del programma.")
                                  .arg(server.description()));
        schema::upgrade(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Database::createServer(const ServerArchive &server)
{
    openServerConnection(server);
    try {
        const auto tables = scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                                  "WHERE table_schema = current_schema()"));
        if (tables.toInt() != 0)
            throw EngineError(ErrOther, QStringLiteral("Il database %1 contiene già delle tabelle: "
                                                       "l'archivio si crea solo in un database vuoto.")
                                            .arg(server.description()));
        // Names are folded and compared letter by letter: the database must hold UTF-8 and know
        // which characters are letters (a "C" character type folds A-Z only).
        auto q = run(QStringLiteral("SELECT pg_encoding_to_char(encoding), datctype FROM pg_database "
                                    "WHERE datname = current_database()"));
        if (q.next()) {
            const QString encoding = q.value(0).toString();
            const QString ctype = q.value(1).toString();
            if (encoding != QLatin1String("UTF8") || ctype == QLatin1String("C") ||
                ctype == QLatin1String("POSIX"))
                throw EngineError(ErrOther,
                                  QStringLiteral("Il database %1 usa la codifica %2 e i caratteri \"%3\": "
                                                 "l'archivio richiede UTF8 con caratteri UTF-8 (ad esempio "
                                                 "LC_CTYPE 'C.UTF-8').")
                                      .arg(server.description(), encoding, ctype));
        }
        schema::create(*this);
    } catch (...) {
        close();
        throw;
    }
}

QString Database::description() const
{
    if (m_engine == Engine::PostgreSQL)
        return m_server.description();
    return m_path;
}

bool Database::reconnect(QString *error) const
{
    if (!g_qtSqlAlive || !QSqlDatabase::contains(m_connectionName)) {
        if (error)
            *error = QStringLiteral("Archivio non aperto.");
        return false;
    }
    auto db = connection();
    if (m_engine == Engine::SQLite) {
        m_broken = false;
        return db.isOpen();
    }
    dropStatements();
    db.close();
    m_transactionDepth = 0;
    if (!db.open()) {
        m_broken = true;
        if (error)
            *error = db.lastError().text().trimmed();
        return false;
    }
    m_broken = false;
    try {
        prepareSession();
    } catch (const EngineError &e) {
        if (error)
            *error = e.description();
        return false;
    }
    return true;
}

void Database::ensureConnected() const
{
    if (m_engine != Engine::PostgreSQL || m_transactionDepth > 0)
        return;
    if (!m_broken && connection().isOpen())
        return;
    QString why;
    if (!reconnect(&why))
        throw EngineError(ErrConnectionLost, connectionLostMessage() + QStringLiteral("\n") + why);
}

bool Database::hasTable(const QString &table) const
{
    if (m_engine == Engine::PostgreSQL)
        return scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                     "WHERE table_schema = current_schema() AND table_name = LOWER(?)"),
                      {table})
                   .toInt() > 0;
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  {table})
               .toInt() > 0;
}

bool Database::hasColumn(const QString &table, const QString &column) const
{
    if (m_engine == Engine::PostgreSQL)
        return scalar(QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema = "
                                     "current_schema() AND table_name = LOWER(?) AND column_name = LOWER(?)"),
                      {table, column})
                   .toInt() > 0;
    return scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?"), {table, column})
               .toInt() > 0;
}

void Database::open(const QString &path, bool mainSchema)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        throw EngineError(ErrFileNotFound, QStringLiteral("Impossibile trovare il file '%1'.").arg(path));
    openConnection(path);
    if (!mainSchema)
        return;
    try {
        schema::upgrade(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Database::create(const QString &path, bool mainSchema)
{
    if (QFileInfo::exists(path))
        throw EngineError(ErrOther, QStringLiteral("Il file '%1' esiste già.").arg(path));
    // Made for its owner only before the engine opens it: its -wal and -shm files take its mode.
    if (!ownerfiles::createFile(path))
        throw EngineError(ErrOther, QStringLiteral("Impossibile creare il file '%1'.").arg(path));
    try {
        openConnection(path);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    if (!mainSchema)
        return;
    try {
        schema::create(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    // At process exit, after Qt's own statics: the operating system closes the file, and SQLite's
    // write-ahead log makes whatever was committed survive that.
    dropStatements();
    m_transactionDepth = 0;
    m_broken = false;
    m_engine = Engine::SQLite;
    m_server = {};
    if (!g_qtSqlAlive) {
        m_path.clear();
        return;
    }
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            auto db = QSqlDatabase::database(m_connectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_path.clear();
}

bool Database::isOpen() const
{
    // A server archive stays open while its connection is down: the next statement reconnects.
    return g_qtSqlAlive && QSqlDatabase::contains(m_connectionName) &&
           (m_engine == Engine::PostgreSQL || QSqlDatabase::database(m_connectionName, false).isOpen());
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

namespace {
// Values go to the server as the text SQLite would have stored for them: PostgreSQL has no
// boolean-to-integer assignment, and a date bound as such would arrive as a timestamp.
QVariant forServer(const QVariant &v)
{
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return qlonglong(v.toBool() ? 1 : 0);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return v;
    }
}
} // namespace

void Database::fail(const QSqlError &error) const
{
    EngineError e = toEngineError(error);
    if (e.number() == ErrConnectionLost)
        m_broken = true;
    throw e;
}

QSqlQuery Database::exec(QSqlQuery &q) const
{
    if (!q.exec())
        fail(q.lastError());
    // The callers hand over their own query and return this one.
    return std::move(q);
}

namespace {
// What a caller reads from a kept statement: its rows, through the kept query. When the caller's
// query goes, the statement is free for its next run.
class KeptResult final : public QSqlResult
{
public:
    KeptResult(const QSqlDriver *driver, const std::shared_ptr<PreparedStatements> &kept,
               std::shared_ptr<PreparedStatement> statement)
        : QSqlResult(driver), m_kept(kept), m_statement(std::move(statement)), m_q(*m_statement->query)
    {
        m_keep = !m_q.isSelect() || m_q.size() <= PreparedStatements::kKeptRows;
        setQuery(m_q.lastQuery());
        setSelect(m_q.isSelect());
        setForwardOnly(false);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }
    ~KeptResult() override
    {
        if (const auto kept = m_kept.lock())
            kept->done(m_statement, m_keep);
        else
            m_statement->inUse = false;
    }
    QVariant handle() const override { return m_q.result() ? m_q.result()->handle() : QVariant(); }

protected:
    QVariant data(int i) override { return m_q.value(i); }
    bool isNull(int i) override { return m_q.isNull(i); }
    bool reset(const QString &) override
    {
        setLastError(
            QSqlError(QStringLiteral("Interrogazione già eseguita."), QString(), QSqlError::StatementError));
        return false;
    }
    bool fetch(int i) override { return moved(m_q.seek(i)); }
    bool fetchFirst() override { return moved(m_q.first()); }
    bool fetchLast() override { return moved(m_q.last()); }
    int size() override { return m_q.size(); }
    int numRowsAffected() override { return m_q.numRowsAffected(); }
    QSqlRecord record() const override { return m_q.record(); }
    QVariant lastInsertId() const override { return m_q.lastInsertId(); }

private:
    bool moved(bool ok)
    {
        if (ok)
            setAt(m_q.at());
        return ok;
    }

    std::weak_ptr<PreparedStatements> m_kept;
    std::shared_ptr<PreparedStatement> m_statement;
    QSqlQuery &m_q;
    bool m_keep = true;
};

// A statement that changes tables: a kept SELECT of a changed table would fail with "cached plan
// must not change result type".
bool changesTables(const QString &sql)
{
    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0);
    for (const char *v : {"ALTER", "CREATE", "DROP"})
        if (verb.compare(QLatin1String(v), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// SQLite's LIKE ignores the case of A-Z; the server's does not. The stores' plain "contains" pattern
// keeps meaning "in any case" there.
QString forServerSql(const QString &sql)
{
    static const QString plain = QStringLiteral(" ") + QLatin1String(kLikeContains);
    static const QString anyCase = QStringLiteral(" I") + QLatin1String(kLikeContains);
    if (!sql.contains(plain))
        return sql;
    QString s = sql;
    s.replace(plain, anyCase);
    return s;
}
} // namespace

void Database::dropStatements() const
{
    if (!g_qtSqlAlive) {
        m_statements->abandon();
        return;
    }
    m_statements->forgetAll();
    m_statements->freeForgotten();
}

QSqlQuery Database::execute(const QString &text, const QString &shape,
                            const std::function<void(QSqlQuery &)> &bind) const
{
    if (!isOpen())
        throw EngineError(ErrFileNotFound, QStringLiteral("Archivio non aperto."));
    ensureConnected();
    if (m_engine == Engine::PostgreSQL)
        return executeOnServer(forServerSql(text), shape, bind);
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(text))
        fail(q.lastError());
    if (bind)
        bind(q);
    return exec(q);
}

QSqlQuery Database::executeOnServer(const QString &sql, const QString &shape,
                                    const std::function<void(QSqlQuery &)> &bind) const
{
    if (m_transactionDepth == 0)
        m_statements->freeForgotten();
    // Every query here is made not forward-only: a forward-only query on the server streams its rows
    // and holds the connection until the last one, so a store reading a second table while walking the
    // first would lose the rest. There the result comes whole.
    // The server prepares only queries and row changes: a statement without values (a table, an
    // index, a session setting) goes as it is.
    if (!bind) {
        QSqlQuery q(connection());
        q.setForwardOnly(false);
        if (!q.exec(sql))
            fail(q.lastError());
        if (changesTables(sql))
            m_statements->forgetAll();
        return q;
    }
    const QString key = shape + QLatin1Char('\n') + sql;
    for (int attempt = 0;; ++attempt) {
        std::shared_ptr<PreparedStatement> s;
        const auto found = m_statements->take(key, s);
        if (found == PreparedStatements::Found::Busy) {
            // The same statement is still being read further up (a store walking its rows runs it
            // again for each): this run gets a query of its own.
            QSqlQuery q(connection());
            q.setForwardOnly(false);
            if (!q.prepare(sql))
                fail(q.lastError());
            bind(q);
            return exec(q);
        }
        if (found == PreparedStatements::Found::No) {
            s = std::make_shared<PreparedStatement>();
            s->key = key;
            s->query.emplace(connection());
            s->query->setForwardOnly(false);
            if (!s->query->prepare(sql))
                fail(s->query->lastError());
            s->inUse = true;
            m_statements->keep(s);
        }
        bind(*s->query);
        if (s->query->exec())
            return QSqlQuery(new KeptResult(connection().driver(), m_statements, std::move(s)));
        // A refused row, a transaction already failed: the statement itself stays good. A table
        // changed by another desk since it was prepared makes a kept SELECT fail instead ("cached plan
        // must not change result type"): prepared again, it runs, once a transaction no longer needs
        // undoing.
        const QSqlError error = s->query->lastError();
        const bool stale =
            found == PreparedStatements::Found::Free && error.nativeErrorCode() == QLatin1String("0A000");
        m_statements->done(s, !stale);
        if (stale && attempt == 0 && m_transactionDepth == 0)
            continue;
        fail(error);
    }
}

QSqlQuery Database::run(const QString &text, const QVariantList &params) const
{
    if (params.isEmpty())
        return execute(text, QString(), {});
    const bool server = m_engine == Engine::PostgreSQL;
    return execute(text, QString::number(params.size()), [&](QSqlQuery &q) {
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, server ? forServer(params.at(i)) : params.at(i));
    });
}

QSqlQuery Database::runNamed(const QString &text, const QVariantMap &params) const
{
    if (params.isEmpty())
        return run(text);
    const bool server = m_engine == Engine::PostgreSQL;
    return execute(text, params.keys().join(QLatin1Char(',')), [&](QSqlQuery &q) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(),
                        server ? forServer(it.value()) : it.value());
    });
}

QVariant Database::scalar(const QString &sql, const QVariantList &params) const
{
    auto q = run(sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

void Database::transaction(const std::function<void()> &work) const
{
    if (!isOpen())
        throw EngineError(ErrFileNotFound, QStringLiteral("Archivio non aperto."));
    ensureConnected();
    auto db = connection();
    if (m_engine == Engine::SQLite) {
        // The write lock is taken at the start, where the busy timeout waits for another desk's
        // transaction to end. A deferred transaction would take it only at its first write, after
        // having read: if another desk wrote meanwhile, SQLite cannot wait (the rows read would be
        // stale) and fails at once with "database is locked".
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            fail(begin.lastError());
    } else if (!db.transaction()) {
        fail(db.lastError());
    }
    ++m_transactionDepth;
    struct Depth
    {
        int &depth;
        ~Depth() { depth = depth > 0 ? depth - 1 : 0; }
    } depth{m_transactionDepth};
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const auto err = db.lastError();
        db.rollback();
        fail(err);
    }
}

qint64 Database::lastInsertId() const
{
    // On the server every key comes from its table's identity sequence; lastval() is this session's.
    if (m_engine == Engine::PostgreSQL)
        return scalar(QStringLiteral("SELECT lastval()")).toLongLong();
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

QString archiveBusyMessage()
{
    return QStringLiteral("archivio occupato da un'altra postazione, riprovare");
}

QString connectionLostMessage()
{
    return QStringLiteral("ATTENZIONE!! IL COLLEGAMENTO CON IL SERVER DELL'ARCHIVIO SI E' INTERROTTO.\n"
                          "L'ULTIMA OPERAZIONE NON E' STATA SALVATA; QUELLE GIA' CONFERMATE SONO AL SICURO.\n"
                          "RIPROVARE: IL PROGRAMMA SI RICOLLEGA DA SOLO.");
}

EngineError toEngineError(const QSqlError &error)
{
    const QString native = error.nativeErrorCode();
    const QString text = error.text();
    // PostgreSQL: SQLSTATE codes (five characters). Class 08 and the shutdown codes mean the
    // connection is gone; libpq reports a connection that died under a query without a code.
    static const QLatin1String kLost[] = {
        QLatin1String("server closed the connection"),
        QLatin1String("no connection to the server"),
        QLatin1String("terminating connection"),
        QLatin1String("could not send data"),
        QLatin1String("could not receive data"),
        QLatin1String("connection to server"),
        QLatin1String("SSL SYSCALL"),
        QLatin1String("connection not open"),
    };
    if (native.startsWith(QLatin1String("08")) || native == QLatin1String("57P01") ||
        native == QLatin1String("57P02") || native == QLatin1String("57P03"))
        return EngineError(ErrConnectionLost,
                           connectionLostMessage() + QStringLiteral("\n") + text.trimmed());
    if (native.isEmpty())
        for (const auto &marker : kLost)
            if (text.contains(marker, Qt::CaseInsensitive))
                return EngineError(ErrConnectionLost,
                                   connectionLostMessage() + QStringLiteral("\n") + text.trimmed());
    // SQLite: 5 = busy and its extended codes (261 recovery, 517 snapshot, 773 timeout), 6 = locked
    // (262 shared cache): another desk held the archive for longer than the busy timeout.
    static const QLatin1String kBusy[] = {QLatin1String("5"),   QLatin1String("261"), QLatin1String("517"),
                                          QLatin1String("773"), QLatin1String("6"),   QLatin1String("262")};
    for (const auto &code : kBusy)
        if (native == code)
            return EngineError(ErrArchiveBusy, archiveBusyMessage());
    if (native == QLatin1String("23505"))
        return EngineError(ErrDuplicateKey, text);
    if (native == QLatin1String("42601"))
        return EngineError(ErrSyntax, text);
    // SQLite: 19 = constraint (2067 unique, 1555 primary key); 1 = generic SQL error (syntax,
    // missing table or column).
    if (native == QLatin1String("2067") || native == QLatin1String("1555") ||
        (native == QLatin1String("19") && text.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)))
        return EngineError(ErrDuplicateKey, text);
    if (native == QLatin1String("1") && text.contains(QLatin1String("syntax"), Qt::CaseInsensitive))
        return EngineError(ErrSyntax, text);
    return EngineError(ErrOther, text);
}

QString escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace data

namespace data {

bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 63)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!(letter || (digit && i > 0)))
            return false;
    }
    return true;
}

namespace {
// A database name cannot travel as a bound value: it is checked to be a plain identifier instead.
bool onMaintenance(const ServerArchive &server, const QString &name, QString *error,
                   const std::function<void(const Database &)> &work)
{
    if (!isPlainIdentifier(name)) {
        if (error)
            *error =
                QStringLiteral("Nome di database non valido: %1 (solo lettere minuscole, cifre e \"_\").")
                    .arg(name);
        return false;
    }
    ServerArchive maintenance = server;
    maintenance.database = QStringLiteral("postgres");
    Database db;
    try {
        db.openServer(maintenance, false);
        work(db);
    } catch (const EngineError &e) {
        if (error)
            *error = e.description();
        return false;
    }
    return true;
}
} // namespace

bool createServerDatabase(const ServerArchive &server, const QString &name, QString *error)
{
    return onMaintenance(server, name, error, [&](const Database &db) {
        db.run(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                              "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                   .arg(name));
    });
}

bool dropServerDatabase(const ServerArchive &server, const QString &name, QString *error)
{
    return onMaintenance(server, name, error, [&](const Database &db) {
        db.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    });
}

} // namespace data
