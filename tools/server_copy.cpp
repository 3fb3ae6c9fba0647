#include "tools/server_copy.h"

#include "data/archive.h"
#include "data/backup.h"
#include "data/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringConverter>
#include <QTemporaryDir>

namespace tools {

namespace {

// The schema's own notes (its version, ...) travel with the program's tables.
const QString kMetaTable = QStringLiteral("tarvio_meta");

// Values per INSERT: a few hundred rows a statement instead of one round trip a row, well below the
// server's limit on parameters.
constexpr int kValuesPerStatement = 2000;

// The names come from the schema and the catalogues, never from the operator; quoted all the same.
// On the server the program's names are folded to lower case when the tables are made, so they are
// written in lower case there.
QString quoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

struct Column
{
    QString name;
    QString type;
    bool identity = false;
};

QList<Column> serverColumns(const data::Database &db, const QString &table)
{
    QList<Column> out;
    auto q =
        db.run(QStringLiteral("SELECT column_name, data_type, is_identity FROM information_schema.columns "
                              "WHERE table_schema = current_schema() AND table_name = LOWER(?) "
                              "ORDER BY ordinal_position"),
               {table});
    while (q.next())
        out.append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toString() == QLatin1String("YES")});
    return out;
}

bool isWholeNumber(const Column &c)
{
    return c.type == QLatin1String("bigint") || c.type == QLatin1String("integer") ||
           c.type == QLatin1String("smallint");
}

bool isText(const Column &c)
{
    return c.type == QLatin1String("text") || c.type.startsWith(QLatin1String("character"));
}

// SQLite keeps in a column whatever it was given; the server takes each value as its column's type
// and refuses what does not fit. A fraction in a whole-number column goes as text, so that the
// server refuses it instead of rounding it away; a number in a text column goes as the text of it.
QVariant toServer(const QVariant &v, const Column &c, const QString &table)
{
    if (v.isNull())
        return QVariant();
    const int type = v.typeId();
    if (type == QMetaType::QByteArray) {
        const QByteArray bytes = v.toByteArray();
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        if (decoder.hasError())
            throw data::EngineError(data::ErrOther,
                                    QStringLiteral("La tabella %1 contiene dati binari nella colonna %2: "
                                                   "l'archivio sul server non può riceverli.")
                                        .arg(table, c.name));
        return text;
    }
    if (type == QMetaType::Double && (isWholeNumber(c) || isText(c)))
        return v.toString();
    if ((type == QMetaType::LongLong || type == QMetaType::Int) && isText(c))
        return QString::number(v.toLongLong());
    return v;
}

// Every row of `table`, in the order SQLite keeps them, with the keys they have. A table without a
// key keeps SQLite's row numbers in its `rowid` column on the server.
void copyRows(const data::Database &src, const data::Database &dst, const QString &table,
              const QList<Column> &target)
{
    const QString serverTable = table.toLower();
    auto find = [&](const QString &name) -> const Column * {
        for (const Column &c : target)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    };
    QStringList selected;
    QStringList inserted;
    QList<Column> columns;
    if (const Column *rowid = find(QStringLiteral("rowid"))) {
        selected << QStringLiteral("rowid");
        inserted << quoted(rowid->name);
        columns << *rowid;
    }
    const QSqlRecord record = src.connection().record(table);
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const Column *c = find(name);
        if (!c)
            throw data::EngineError(data::ErrOther,
                                    QStringLiteral("La colonna %1 della tabella %2 non esiste nell'archivio "
                                                   "sul server.")
                                        .arg(name, table));
        selected << quoted(name);
        inserted << quoted(c->name);
        columns << *c;
    }
    if (columns.isEmpty())
        return;

    const qsizetype width = columns.size();
    const qsizetype perStatement = qMax<qsizetype>(1, kValuesPerStatement / width);
    const QString tuple =
        QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                             .arg(quoted(serverTable), inserted.join(QStringLiteral(", ")));
    QVariantList values;
    qsizetype rows = 0;
    auto flush = [&] {
        if (rows == 0)
            return;
        try {
            dst.run(head + QStringList(rows, tuple).join(QStringLiteral(", ")), values);
        } catch (const data::EngineError &e) {
            throw data::EngineError(e.number(),
                                    QStringLiteral("Il server ha rifiutato le righe della tabella "
                                                   "%1: %2")
                                        .arg(table, e.description().trimmed()));
        }
        values.clear();
        rows = 0;
    };
    auto q = src.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                         .arg(selected.join(QStringLiteral(", ")), quoted(table)));
    while (q.next()) {
        for (qsizetype i = 0; i < width; ++i)
            values << toServer(q.value(int(i)), columns.at(i), table);
        if (++rows == perStatement)
            flush();
    }
    flush();
}

// A key SQLite has handed out is never handed out again, even when its row was deleted since:
// sqlite_sequence remembers the highest one. The server's counter starts past that, or past the
// highest key present when it is higher.
void moveCounters(const data::Database &src, const data::Database &dst, const QString &table,
                  const QList<Column> &target, bool hasSequenceTable)
{
    for (const Column &c : target) {
        if (!c.identity)
            continue;
        qint64 highest = dst.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                                        .arg(quoted(c.name), quoted(table.toLower())))
                             .toLongLong();
        if (hasSequenceTable && c.name != QLatin1String("rowid"))
            highest = qMax(highest, src.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE "
                                                              "LOWER(name) = LOWER(?)"),
                                               {table})
                                        .toLongLong());
        dst.run(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, false)"),
                {table.toLower(), c.name, highest + 1});
    }
}

// Takes away what the copy made on the server, so the database is empty again for another try. The
// database was empty before the copy, so every table in it is one the archive made.
void takeBack(const data::Database &dst)
{
    QStringList names;
    auto q = dst.run(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                    "current_schema() AND table_type = 'BASE TABLE'"));
    while (q.next())
        names << quoted(q.value(0).toString());
    if (names.isEmpty())
        return;
    dst.run(QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(names.join(QStringLiteral(", "))));
}

} // namespace

QString ServerCopy::report() const
{
    int width = 7;
    for (const TableCount &t : counts)
        width = qMax(width, int(t.table.size()));
    QString out = QStringLiteral("%1 %2 %3\n")
                      .arg(QStringLiteral("Tabella"), -width)
                      .arg(QStringLiteral("Archivio"), 10)
                      .arg(QStringLiteral("Server"), 10);
    for (const TableCount &t : counts) {
        const QString server = t.server < 0 ? QStringLiteral("-") : QString::number(t.server);
        QString line = QStringLiteral("%1 %2 %3").arg(t.table, -width).arg(t.source, 10).arg(server, 10);
        if (t.server >= 0 && t.server != t.source)
            line += QStringLiteral("  DIVERSO");
        out += line + QLatin1Char('\n');
    }
    return out;
}

QString ServerCopy::countersReport() const
{
    if (!deskCounters || !archiveCounters)
        return {};
    auto desk = [](qint64 value) { return value > 0 ? QString::number(value) : QStringLiteral("nessuno"); };
    return QStringLiteral(
               "Contatori delle fatture di questa postazione portati nell'archivio (resta il valore "
               "più alto):\n"
               "  prossimo numero di fattura     %1 (prog_fat.ini: %2)\n"
               "  prossimo progressivo di invio  %3 (Config.ini: %4)\n")
        .arg(archiveCounters->numero)
        .arg(desk(deskCounters->numero))
        .arg(archiveCounters->progressivo)
        .arg(desk(deskCounters->progressivo));
}

ServerCopy copyToServer(const QString &dataFolder, const data::ServerArchive &server,
                        const std::optional<data::contatori::Contatori> &deskCounters)
{
    ServerCopy result;
    const QString file = QDir(dataFolder).filePath(QString::fromLatin1(data::archive::kFileName));
    if (data::archive::isServerFolder(dataFolder)) {
        result.error =
            QStringLiteral("La cartella %1 usa già un archivio sul server (%2): il file %3 non è "
                           "l'archivio in uso.")
                .arg(QDir::toNativeSeparators(dataFolder), QString::fromLatin1(data::archive::kServerFile),
                     QString::fromLatin1(data::archive::kFileName));
        return result;
    }
    if (!QFileInfo(file).isFile()) {
        result.error =
            QStringLiteral("Impossibile trovare l'archivio %1.").arg(QDir::toNativeSeparators(file));
        return result;
    }

    // The copy reads one consistent state of the file, taken with the engine's online backup into a
    // temporary file: the archive itself is never written, not even to bring an older one up to
    // date (a desk still running the older program keeps working on it).
    QTemporaryDir work;
    if (!work.isValid()) {
        result.error = QStringLiteral("Impossibile creare una cartella temporanea.");
        return result;
    }
    const QStringList tables = data::schema::tableNames() + data::schema::addedTableNames() << kMetaTable;
    data::Database src;
    bool hasSequenceTable = false;
    try {
        const QString snapshot = work.filePath(QStringLiteral("archivio.mdb"));
        data::backup::copyFile(file, snapshot);
        src.open(snapshot);
        const QStringList missing = data::backup::missingTables(src);
        if (!missing.isEmpty())
            throw data::EngineError(
                data::ErrOther,
                QStringLiteral("mancano le tabelle %1.").arg(missing.join(QStringLiteral(", "))));
        hasSequenceTable = src.hasTable(QStringLiteral("sqlite_sequence"));
        for (const QString &t : tables)
            result.counts.append(
                {t, src.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(t))).toLongLong(), -1});
    } catch (const data::EngineError &e) {
        result.error = QStringLiteral("Impossibile leggere l'archivio %1: %2")
                           .arg(QDir::toNativeSeparators(file), e.description());
        return result;
    }

    data::Database dst;
    try {
        dst.createServer(server);
    } catch (const data::EngineError &e) {
        result.error = e.description();
        return result;
    }
    std::optional<data::contatori::Contatori> archive;
    try {
        dst.transaction([&] {
            for (TableCount &count : result.counts) {
                const QList<Column> target = serverColumns(dst, count.table);
                // The new archive wrote its own notes; the copied archive's take their place.
                if (count.table == kMetaTable)
                    dst.run(QStringLiteral("DELETE FROM %1").arg(quoted(kMetaTable)));
                copyRows(src, dst, count.table, target);
                count.server =
                    dst.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(count.table.toLower())))
                        .toLongLong();
                moveCounters(src, dst, count.table, target, hasSequenceTable);
            }
            QStringList different;
            for (const TableCount &count : std::as_const(result.counts))
                if (count.server != count.source)
                    different << count.table;
            if (!different.isEmpty())
                throw data::EngineError(data::ErrOther,
                                        QStringLiteral("Le righe copiate non corrispondono a quelle "
                                                       "dell'archivio nelle tabelle %1.")
                                            .arg(different.join(QStringLiteral(", "))));
            // The desk's own counters go in with the rows: no other desk sees the archive without them.
            if (deskCounters) {
                data::contatori::alzaNellArchivio(dst, *deskCounters);
                archive = data::contatori::dellArchivio(dst);
            }
        });
    } catch (const data::EngineError &e) {
        result.error = e.description();
        try {
            takeBack(dst);
        } catch (const data::EngineError &again) {
            result.error += QStringLiteral("\nLe tabelle vuote create per la copia sono rimaste nel database "
                                           "%1 (%2): eliminarle prima di riprovare.")
                                .arg(server.database, again.description());
        }
        return result;
    }
    result.ok = true;
    result.deskCounters = deskCounters;
    result.archiveCounters = archive;
    return result;
}

} // namespace tools
