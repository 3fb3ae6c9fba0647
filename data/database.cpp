#include "data/database.h"

#include "data/schema.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <cstring>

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

void registerFunctions(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        throw EngineError(ErrOther, QStringLiteral("Motore del database non riconosciuto."));
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h || sqlite3_create_function_v2(h, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                         nullptr, unicodeLower, nullptr, nullptr, nullptr) != SQLITE_OK)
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

Database::Database()
    : m_connectionName(QStringLiteral("tarvio-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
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
    // A crash must never leave a half-written row: write-ahead log, full sync, keys enforced.
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    run(QStringLiteral("PRAGMA synchronous=FULL"));
    run(QStringLiteral("PRAGMA busy_timeout=5000"));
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
    openConnection(path);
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
    return g_qtSqlAlive && QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery Database::run(const QString &sql, const QVariantList &params) const
{
    if (!isOpen())
        throw EngineError(ErrFileNotFound, QStringLiteral("Archivio non aperto."));
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw toEngineError(q.lastError());
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec())
        throw toEngineError(q.lastError());
    return q;
}

QSqlQuery Database::runNamed(const QString &sql, const QVariantMap &params) const
{
    if (!isOpen())
        throw EngineError(ErrFileNotFound, QStringLiteral("Archivio non aperto."));
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw toEngineError(q.lastError());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(),
                    it.value());
    if (!q.exec())
        throw toEngineError(q.lastError());
    return q;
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
    auto db = connection();
    if (!db.transaction())
        throw toEngineError(db.lastError());
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const auto err = db.lastError();
        db.rollback();
        throw toEngineError(err);
    }
}

qint64 Database::lastInsertId() const
{
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

EngineError toEngineError(const QSqlError &error)
{
    const QString native = error.nativeErrorCode();
    const QString text = error.text();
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
