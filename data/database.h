#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace data {

// The engine error numbers the windows test for. Anything else the engine reports is `Other`.
enum EngineErrorNumber : int {
    ErrOther = 0,
    ErrNoCurrentRow = 3021,
    ErrDuplicateKey = 3022,
    ErrFileNotFound = 3024,
    ErrSyntax = 3075,
};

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

// One connection to one SQLite file. The program keeps one shared instance (`shared()`), opened by
// start-up; tests make their own. Every value reaches SQL as a bound parameter.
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
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    QSqlDatabase connection() const;

    // Runs a statement with positional `?` parameters; throws EngineError on failure.
    QSqlQuery run(const QString &sql, const QVariantList &params = {}) const;
    // Same with named `:name` parameters.
    QSqlQuery runNamed(const QString &sql, const QVariantMap &params) const;
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;
    // Runs `work` in one transaction: committed when it returns, rolled back when it throws
    // (the exception goes on to the caller).
    void transaction(const std::function<void()> &work) const;

    // Key given to the last inserted row on this connection.
    qint64 lastInsertId() const;

private:
    void openConnection(const QString &path);

    QString m_connectionName;
    QString m_path;
};

// Translates a failed query's error into an EngineError (3022 for a unique-key clash, 3075 for a
// syntax error, ...).
EngineError toEngineError(const QSqlError &error);

// Escapes %, _ and \ so that `text` is matched literally inside `LIKE '%' || ? || '%' ESCAPE '\'`.
QString escapeLike(const QString &text);
// The standard "contains" pattern fragment, to be used with escapeLike()'d values.
inline constexpr const char *kLikeContains = "LIKE '%' || ? || '%' ESCAPE '\\'";
// The same in any case, accented letters included: put LOWER() round the column, as in
// "WHERE LOWER(Cliente) " + kLikeContainsAnyCase. The connection's LOWER() folds every letter (SQLite's
// own folds A-Z only), as PostgreSQL's does; names are sorted the same way, "ORDER BY LOWER(Cliente)".
inline constexpr const char *kLikeContainsAnyCase = "LIKE '%' || LOWER(?) || '%' ESCAPE '\\'";

} // namespace data
