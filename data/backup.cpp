#include "data/backup.h"

#include "data/database.h"
#include "data/owner_files.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QStorageInfo>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace data::backup {

namespace {

// A write to the copy's file that failed, with what the engine and the system said about it: the
// caller turns it into a message about the medium.
class WriteError : public EngineError
{
public:
    WriteError(int code, int sysErrno, const QString &text)
        : EngineError(ErrOther, text), m_code(code), m_sysErrno(sysErrno)
    {
    }
    int code() const { return m_code; }
    int sysErrno() const { return m_sysErrno; }

private:
    int m_code;
    int m_sysErrno;
};

// Creates, writes and removes a small file in `folder`: 0 when that works, else the system's errno.
int probeWrite(const QString &folder)
{
    const QByteArray path =
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".tarvio-prova-scrittura")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const char block[4096] = {};
    int error = 0;
    errno = 0;
    if (::write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block) || ::fsync(fd) != 0)
        error = errno != 0 ? errno : ENOSPC;
    ::close(fd);
    ::unlink(path.constData());
    return error;
}

// The operator's words for why the copy could not be written on the medium holding `destination`,
// naming that medium (its mount point and label) and the folder; empty when the cause is not one of
// the medium's (the engine's own text is kept then).
QString mediumFailure(const QString &destination, int code, int sysErrno)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(destination).absolutePath());
    const QStorageInfo storage(QFileInfo(destination).absolutePath());
    const int primary = code & 0xff;
    // The engine's last system error may belong to a later attempt (it retries a file it cannot
    // create by opening it read-only, which says "no such file"): a small file written in the folder
    // tells the cause for sure.
    if (sysErrno != ENOSPC && sysErrno != EDQUOT && sysErrno != EFBIG && sysErrno != EROFS &&
        sysErrno != EACCES && sysErrno != EPERM)
        sysErrno = probeWrite(QFileInfo(destination).absolutePath());
    QString cause;
    if (primary == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT)
        cause = QStringLiteral("il supporto è pieno, non c'è spazio per la copia");
    else if (sysErrno == EFBIG)
        cause = QStringLiteral("il supporto è pieno o non accetta un file così grande");
    else if (sysErrno == EROFS || sysErrno == EACCES || sysErrno == EPERM || primary == SQLITE_READONLY ||
             primary == SQLITE_PERM || (storage.isValid() && storage.isReadOnly()))
        cause = QStringLiteral("il supporto o la cartella è di sola lettura (protetto in scrittura)");
    else if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)
        cause = QStringLiteral("errore di scrittura sul supporto (scollegato o guasto?)");
    else
        return {};
    QString medium = storage.isValid() ? QDir::toNativeSeparators(storage.rootPath()) : folder;
    const QString label = storage.isValid() ? storage.displayName() : QString();
    if (!label.isEmpty() && label != storage.rootPath())
        medium += QStringLiteral(" \"%1\"").arg(label);
    return QStringLiteral("Impossibile scrivere la copia sul supporto %1, cartella %2: %3.")
        .arg(medium, folder, cause);
}

// The engine's own handle of an open connection.
sqlite3 *handleOf(const Database &db)
{
    if (!db.isOpen())
        throw EngineError(ErrFileNotFound, QStringLiteral("Archivio non aperto."));
    if (db.engine() == Engine::PostgreSQL)
        throw EngineError(ErrOther, QStringLiteral("L'archivio è sul server %1: le sue copie si fanno sul "
                                                   "server (pg_dump).")
                                        .arg(db.server().description()));
    const QVariant h = db.connection().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw EngineError(ErrOther, QStringLiteral("Motore del database non riconosciuto."));
    return *static_cast<sqlite3 *const *>(h.constData());
}

// A raw connection closed when it goes out of scope.
class Handle
{
public:
    Handle(const QString &path, int flags)
    {
        const QByteArray name = QFile::encodeName(path);
        const int rc = sqlite3_open_v2(name.constData(), &m_h, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg =
                m_h ? QString::fromUtf8(sqlite3_errmsg(m_h)) : QString::fromUtf8(sqlite3_errstr(rc));
            const int sysErrno = m_h ? sqlite3_system_errno(m_h) : 0;
            sqlite3_close_v2(m_h);
            m_h = nullptr;
            throw WriteError(rc, sysErrno,
                             QStringLiteral("Impossibile aprire il file '%1': %2").arg(path, msg));
        }
        sqlite3_busy_timeout(m_h, 5000);
    }
    ~Handle()
    {
        if (m_h)
            sqlite3_close_v2(m_h);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    sqlite3 *get() const { return m_h; }

    // Runs a statement that returns nothing of interest.
    void exec(const char *sql) const
    {
        char *err = nullptr;
        const int rc = sqlite3_exec(m_h, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_h));
            sqlite3_free(err);
            throw WriteError(sqlite3_extended_errcode(m_h), sqlite3_system_errno(m_h), msg);
        }
    }
    // The first column of every row, as text.
    QStringList column(const char *sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_h, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw EngineError(ErrOther, QString::fromUtf8(sqlite3_errmsg(m_h)));
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            out << (p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, 0)) : QString());
        }
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_h));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw EngineError(ErrOther, msg);
        return out;
    }

private:
    sqlite3 *m_h = nullptr;
};

// Every page of `source` into the new file `target`, in one pass: the engine holds one read
// transaction on the source for the whole pass, so the copy is one committed state of it whatever
// other connections write meanwhile. A writer that holds the source locked is waited for.
void copyPages(sqlite3 *source, const QString &target)
{
    Handle dest(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup *b = sqlite3_backup_init(dest.get(), "main", source, "main");
    if (!b)
        throw WriteError(sqlite3_extended_errcode(dest.get()), sqlite3_system_errno(dest.get()),
                         QString::fromUtf8(sqlite3_errmsg(dest.get())));
    int rc;
    int attempts = 0;
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++attempts > 500)
            break;
        QThread::msleep(10);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(dest.get());
        throw WriteError(code != SQLITE_OK ? code : rc, sqlite3_system_errno(dest.get()),
                         QString::fromUtf8(sqlite3_errstr(code != SQLITE_OK ? code : rc)));
    }
    // One file that opens anywhere, also from a read-only medium: no write-ahead log.
    dest.exec("PRAGMA journal_mode=DELETE");
    const QStringList verdict = dest.column("PRAGMA quick_check");
    if (verdict != QStringList{QStringLiteral("ok")})
        throw EngineError(ErrOther,
                          QStringLiteral("La copia non è integra: %1").arg(verdict.join(QLatin1Char(' '))));
}

void removeQuietly(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

// The copy is written beside the destination and renamed over it only when complete and checked.
void copyThrough(sqlite3 *source, const QString &destination)
{
    const QFileInfo info(destination);
    if (destination.isEmpty() || info.isDir())
        throw EngineError(ErrOther, QStringLiteral("Destinazione non valida: '%1'.").arg(destination));
    if (!info.absoluteDir().exists())
        throw EngineError(ErrOther, QStringLiteral("La cartella '%1' non esiste.").arg(info.absolutePath()));
    const QString temp = destination + QStringLiteral(".tarvio-copia");
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        removeQuietly(temp + QString::fromLatin1(suffix));
    try {
        // For its owner only, as the archive it copies; the rename below keeps the mode.
        // A medium that refuses the file is told as the medium's fault, as when the engine writes it.
        if (!ownerfiles::createFile(temp)) {
            const int sysErrno = errno;
            throw WriteError(SQLITE_CANTOPEN, sysErrno,
                             QStringLiteral("Impossibile creare il file '%1'.").arg(temp));
        }
        copyPages(source, temp);
    } catch (const WriteError &e) {
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            removeQuietly(temp + QString::fromLatin1(suffix));
        const QString medium = mediumFailure(destination, e.code(), e.sysErrno());
        throw EngineError(ErrOther, medium.isEmpty() ? e.description() : medium);
    } catch (...) {
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            removeQuietly(temp + QString::fromLatin1(suffix));
        throw;
    }
    // A log or journal left beside an older file of the same name would be replayed into the new one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        removeQuietly(destination + QString::fromLatin1(suffix));
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temp).toStdString()),
                            std::filesystem::path(QFile::encodeName(destination).toStdString()), ec);
    if (ec) {
        removeQuietly(temp);
        const QString medium = mediumFailure(destination, SQLITE_IOERR, ec.value());
        throw EngineError(ErrOther,
                          !medium.isEmpty()
                              ? medium
                              : QStringLiteral("Impossibile scrivere '%1': %2")
                                    .arg(destination, QString::fromLocal8Bit(ec.message().c_str())));
    }
}

} // namespace

void copyOpen(const Database &db, const QString &destination)
{
    copyThrough(handleOf(db), destination);
}

void copyFile(const QString &source, const QString &destination)
{
    if (!QFileInfo(source).isFile())
        throw EngineError(ErrFileNotFound, QStringLiteral("Impossibile trovare il file '%1'.").arg(source));
    Handle src(source, SQLITE_OPEN_READONLY);
    copyThrough(src.get(), destination);
}

QString check(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Il file '%1' non esiste.").arg(path);
    try {
        Handle h(path, SQLITE_OPEN_READONLY);
        const QStringList verdict = h.column("PRAGMA integrity_check");
        if (verdict != QStringList{QStringLiteral("ok")})
            return QStringLiteral("Il file è danneggiato (%1).")
                .arg(verdict.mid(0, 3).join(QStringLiteral("; ")));
        const QStringList present = h.column("SELECT name FROM sqlite_master WHERE type = 'table'");
        const QSet<QString> have(present.cbegin(), present.cend());
        QStringList missing;
        for (const QString &t : schema::tableNames())
            if (!have.contains(t))
                missing << t;
        if (!missing.isEmpty())
            return QStringLiteral("Il file non è un archivio del programma (mancano le tabelle %1).")
                .arg(missing.join(QStringLiteral(", ")));
        if (have.contains(QStringLiteral("tarvio_meta"))) {
            const QStringList v = h.column("SELECT valore FROM tarvio_meta WHERE chiave = 'schema_version'");
            if (!v.isEmpty() && v.first().toInt() > schema::kCurrentVersion)
                return QStringLiteral("L'archivio è stato creato da una versione più recente del programma.");
        }
    } catch (const EngineError &e) {
        return QStringLiteral("Il file non è un archivio leggibile (%1).").arg(e.description());
    }
    return {};
}

QStringList missingTables(const Database &db)
{
    // Asked table by table of the connection itself: the same on a file and on the server.
    QStringList missing;
    for (const QString &t : schema::tableNames())
        if (!db.hasTable(t))
            missing << t;
    return missing;
}

} // namespace data::backup
