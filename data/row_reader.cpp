/*
 * Reads a SELECT row by row, either straight from a prepared SQLite statement or through the
 * QSqlQuery that Database::run returns when the driver gives no sqlite3 handle. The constructor
 * picks the path once. A non-null stmt marks the SQLite path, and each reader method branches on
 * it. On SQLite the parameters are bound here and failures become EngineError through Impl::fail.
 * On the other path utf8() converts each column at most once per row.
 */
#include "data/row_reader.h"

#include "data/database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace data {

struct RowReader::Impl
{
    // SQLite path
    sqlite3 *handle = nullptr;
    sqlite3_stmt *stmt = nullptr;
    bool finito = false; // stepping again after the last row would run the statement anew
    // Any other engine
    std::optional<QSqlQuery> query;
    // Per-column UTF-8 copies for the QSqlQuery path, so utf8() can hand out a view that outlives
    // the QVariant it came from; mutable because utf8() is const.
    mutable std::vector<QByteArray> texts;
    mutable std::vector<bool> converted;

    ~Impl()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }

    // Takes SQLite's last error on the connection. A plain SQLITE_ERROR whose message mentions
    // syntax becomes ErrSyntax; anything else becomes ErrOther.
    [[noreturn]] void fail() const
    {
        const int code = sqlite3_extended_errcode(handle);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(handle));
        if (code == SQLITE_ERROR && msg.contains(QLatin1String("syntax")))
            throw EngineError(ErrSyntax, msg);
        throw EngineError(ErrOther, msg);
    }
};

namespace {

sqlite3 *sqliteHandle(const Database &db)
{
    const auto conn = db.connection();
    if (!conn.isValid() || !conn.driver())
        return nullptr;
    const QVariant h = conn.driver()->handle();
    // The driver's handle comes as a QVariant and is unwrapped only when its type name is
    // "sqlite3*". Otherwise nullptr sends the reader to QSqlQuery.
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(h.constData());
    return nullptr;
}

} // namespace

RowReader::RowReader(const Database &db, const QString &sql, const QVariantList &params) : d(new Impl)
{
    if (!db.isOpen())
        throw EngineError(ErrFileNotFound, QStringLiteral("Archivio non aperto."));
    d->handle = sqliteHandle(db);
    if (!d->handle) {
        d->query = db.run(sql, params);
        // Once: a record is a field (name, table, type) per column, made anew on every call.
        const int columns = d->query->record().count();
        d->texts.assign(size_t(columns), {});
        d->converted.assign(size_t(columns), false);
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(d->handle, text.constData(), int(text.size()), &d->stmt, nullptr) != SQLITE_OK)
        d->fail();
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            // SQLite parameter indices start at 1, while the list starts at 0.
            rc = sqlite3_bind_null(d->stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(d->stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(d->stmt, i + 1, v.toDouble());
                break;
            default: {
                const QByteArray u = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text, since u is destroyed at the end of
                // this block.
                rc = sqlite3_bind_text(d->stmt, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            d->fail();
    }
}

RowReader::~RowReader() = default;

bool RowReader::next()
{
    if (!d->stmt) {
        if (d->finito || !d->query->next()) {
            d->finito = true;
            return false;
        }
        // The texts' buffers are kept for the next row; only the marks go.
        std::fill(d->converted.begin(), d->converted.end(), false);
        return true;
    }
    if (d->finito)
        return false;
    const int rc = sqlite3_step(d->stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Set after an error as well as at the end, so a further call returns false instead of
    // stepping the statement again.
    d->finito = true;
    if (rc == SQLITE_DONE)
        return false;
    d->fail();
}

bool RowReader::isNull(int col) const
{
    if (!d->stmt)
        return d->query->isNull(col);
    return sqlite3_column_type(d->stmt, col) == SQLITE_NULL;
}

qint64 RowReader::toInt64(int col) const
{
    if (!d->stmt)
        return d->query->value(col).toLongLong();
    return sqlite3_column_int64(d->stmt, col);
}

QByteArrayView RowReader::utf8(int col) const
{
    if (!d->stmt) {
        if (col < 0 || size_t(col) >= d->texts.size())
            return {};
        if (!d->converted[size_t(col)]) {
            // A NULL number comes from the driver as a zero of its type: empty, as on SQLite.
            d->texts[size_t(col)] =
                d->query->isNull(col) ? QByteArray() : d->query->value(col).toString().toUtf8();
            d->converted[size_t(col)] = true;
        }
        return d->texts[size_t(col)];
    }
    // sqlite3_column_text turns a number into text in place, so it is called before
    // sqlite3_column_bytes, which then gives that text's length. The view points into SQLite's
    // buffer, which the next step replaces.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(d->stmt, col));
    if (!p)
        return {};
    return QByteArrayView(p, sqlite3_column_bytes(d->stmt, col));
}

} // namespace data
