#pragma once

#include <QByteArrayView>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

namespace data {

class Database;

// Reads the rows of one SELECT with the least work per value, for the lists that load tens of
// thousands of rows: on SQLite straight from the engine's own row buffers (no QVariant per value),
// elsewhere through QSqlQuery. Parameters are bound as with Database::run. Values are read by
// position; a view returned by utf8() is valid until the next call to next().
class RowReader
{
public:
    RowReader(const Database &db, const QString &sql, const QVariantList &params = {});
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // Moves to the next row; false after the last one. Throws EngineError on failure.
    bool next();

    bool isNull(int col) const;
    qint64 toInt64(int col) const;
    // The value as UTF-8 text (numbers as their decimal text); empty for NULL.
    QByteArrayView utf8(int col) const;
    QString text(int col) const { return QString::fromUtf8(utf8(col)); }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace data
