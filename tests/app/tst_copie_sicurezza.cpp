// The archive's backup copy, restore and data-folder change, and the options window's one-row tables,
// on real SQLite files: a copy taken while another connection writes, restores of broken files that
// must leave the archive in use as it was, the rollback when the restored file fails after the swap.
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"

#include "app/options/cartella_dati.h"
#include "app/options/copie_sicurezza.h"
#include "app/options/opzioni_store.h"
#include "data/appstate.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/settings_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <thread>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace app::options;
namespace store = app::options::store;

namespace {

// The shared connection that copiaArchivio, ripristinaArchivio, cambiaCartellaDati's checks and
// the store functions act on in these tests.
data::Database &db()
{
    return data::Database::shared();
}

void addCustomer(const QString &name)
{
    db().run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES (?)"), {name});
}

// Names in Id_Cliente order, so one comparison checks both which rows an archive holds and that
// nothing later slipped into it.
QStringList customers(const data::Database &d)
{
    QStringList out;
    auto q = d.run(QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente ORDER BY Id_Cliente"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// First column of the first row, through a connection of its own.
QString rawScalar(const QString &path, const char *sql)
{
    // Opened read-only through the SQLite C library rather than data::Database, so the check reads
    // the file on disk and not the program's own connection.
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, so it is closed before returning
        // the marker text.
        sqlite3_close(h);
        return QStringLiteral("(non si apre)");
    }
    sqlite3_stmt *st = nullptr;
    QString out = QStringLiteral("(errore)");
    // A failed prepare or a step with no row returns the engine's error text instead, so a
    // QCOMPARE against "ok" prints why the file was bad.
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    else
        out = QString::fromUtf8(sqlite3_errmsg(h));
    // Both calls accept a null pointer, so this cleanup also covers a prepare that failed.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// True only when the file opened and every byte was written; Truncate makes an existing file
// exactly these bytes, and an empty array leaves a zero-length file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class TestCopieSicurezza : public QObject
{
    Q_OBJECT
private slots:
    // Copies and restores of the archive file itself; an archive on the server has its copies made
    // there (see tst_opzioni_form's cartellaSulServer).
    void initTestCase()
    {
        // QSKIP here skips every test of the class, since all of them work on the SQLite archive
        // file directly.
        if (test::serverEngineRequested())
            QSKIP("copies of the SQLite archive file");
    }

    // Another connection commits ten rows at a time for the whole test; every copy taken meanwhile
    // must be a sound archive holding a whole number of those commits.
    void copiaMentreUnAltraConnessioneScrive()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The archive's path in the test's data folder, encoded for the SQLite C API the writer
        // thread uses.
        const QByteArray path = QFile::encodeName(env.dataFile(QStringLiteral("db_legale.mdb")));
        std::atomic<bool> stop{false};
        std::atomic<int> commits{0};
        std::atomic<int> failures{0};
        // The writer has its own raw connection, so its transactions compete with the copy as
        // another program's would.
        std::thread writer([&] {
            sqlite3 *h = nullptr;
            if (sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                ++failures;
                sqlite3_close(h);
                return;
            }
            // Waits up to 5 seconds for a lock instead of failing at once while the copy holds the
            // database.
            sqlite3_busy_timeout(h, 5000);
            while (!stop) {
                // BEGIN IMMEDIATE takes the write lock at the start, so each batch of ten inserts
                // commits or fails as a whole; a copy can then only hold multiples of ten rows.
                bool ok = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
                for (int i = 0; ok && i < 10; ++i)
                    ok = sqlite3_exec(h,
                                      "INSERT INTO Memo (Nota, Data_Memo) VALUES "
                                      "('nota scritta durante la copia, abbastanza lunga da riempire "
                                      "pagine', '2026-01-01')",
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
                // Once any step fails, ok stays false, so a partial batch is rolled back rather
                // than committed.
                ok = ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
                if (ok)
                    ++commits;
                else {
                    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
                    // Every failed batch is counted and the test requires zero, so the copy must
                    // never keep the writer waiting past its busy timeout.
                    ++failures;
                }
            }
            sqlite3_close(h);
        });
        // Waits for at least 20 commits, 200 rows, so copies start on a file already being
        // written, with up to 20 seconds allowed.
        QTRY_VERIFY_WITH_TIMEOUT(commits >= 20, 20000);

        QTemporaryDir media;
        QStringList copies;
        QList<int> before;
        for (int i = 0; i < 6; ++i) {
            // Each copy gets a folder of its own, copia0 to copia5, so no copy replaces another.
            const QString dest = media.filePath(QStringLiteral("copia%1/DB_LEGALE.MDB").arg(i));
            QVERIFY(QDir().mkpath(QFileInfo(dest).path()));
            // Commits finished before this copy began: the copy must hold at least that many
            // batches.
            before << commits;
            const EsitoCopia esito = copiaArchivio(db(), dest);
            QVERIFY2(esito.riuscita, qPrintable(esito.errore));
            copies << dest;
        }
        // Stopped only after all six copies, so every copy was taken while the writer ran.
        stop = true;
        writer.join();
        QCOMPARE(failures.load(), 0);

        for (int i = 0; i < copies.size(); ++i) {
            const QString &copy = copies.at(i);
            // Each copy must pass both the engine's integrity check and the program's own backup
            // check, which returns an empty string when the file is sound.
            QCOMPARE(rawScalar(copy, "PRAGMA integrity_check"), QStringLiteral("ok"));
            QCOMPARE(data::backup::check(copy), QString());
            const int rows = rawScalar(copy, "SELECT count(*) FROM Memo").toInt();
            // Example: with before = 23 the copy needs at least 230 rows, and a count such as 235
            // would show half a batch caught in the copy.
            QCOMPARE(rows % 10, 0);
            QVERIFY2(rows >= before.at(i) * 10, qPrintable(QStringLiteral("%1 righe").arg(rows)));
            // One plain file that carries everything: no log left beside it.
            QVERIFY(!QFileInfo::exists(copy + QStringLiteral("-wal")));
        }
    }

    // The folder "assente" is never created, so the copy must fail and say that it does not exist.
    void copiaSenzaCartella()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const EsitoCopia esito = copiaArchivio(db(), env.dataFile(QStringLiteral("assente/DB_LEGALE.MDB")));
        QVERIFY(!esito.riuscita);
        QVERIFY(esito.errore.contains(QStringLiteral("non esiste")));
    }

    // A file that cannot be an archive of the program is refused before anything is touched.
    // A medium that is read-only or full: the copy is refused with an Italian message naming the
    // medium, its folder and the cause, instead of the engine's English text, and the copy already on
    // the medium stays as it was. The copy runs in a process of its own (tarvio-postazione copia),
    // for which alone the medium is made read-only or full: as root (where folder permissions do not
    // stop a write) in a private mount namespace, with a read-only bind mount of the folder or a
    // 64 KiB tmpfs over it; otherwise with the folder's write permissions taken away. The size limit
    // (RLIMIT_FSIZE, the failure a medium too small or a FAT key gives) works for every user.
    void copiaSuSupportoPienoOSolaLettura_data()
    {
        // how picks the way the medium is made unwritable; cause is the ending the program's
        // message must have.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("cause");
        QTest::newRow("cartella di sola lettura")
            << "sola lettura"
            << "il supporto o la cartella è di sola lettura (protetto in scrittura)";
        QTest::newRow("tmpfs pieno") << "tmpfs"
                                     << "il supporto è pieno, non c'è spazio per la copia";
        QTest::newRow("limite di dimensione") << "limite"
                                              << "il supporto è pieno o non accetta un file così grande";
    }
    void copiaSuSupportoPienoOSolaLettura()
    {
        QFETCH(QString, how);
        QFETCH(QString, cause);
        // Running as effective root decides how the medium is made unwritable, because folder
        // permissions do not stop root.
        const bool root = ::geteuid() == 0;
        if (how == QLatin1String("tmpfs") && !root)
            QSKIP("a tmpfs is mounted only as root; the size limit row covers a full medium here");
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Nella Copia Di Prima"));
        QTemporaryDir media;
        const QString folder = media.filePath(QStringLiteral("chiavetta"));
        QVERIFY(QDir().mkpath(folder));
        const QString copy = folder + QStringLiteral("/DB_LEGALE.MDB");
        // A good copy is put on the medium first so the test can show a failed copy leaves it
        // whole; a tmpfs mount would hide it, so none is made there.
        if (how != QLatin1String("tmpfs")) // a tmpfs hides what the folder holds
            QVERIFY(copiaArchivio(db(), copy).riuscita);
        // Only in the archive, not in the copy above, so reading that copy afterwards shows it was
        // not overwritten.
        addCustomer(QStringLiteral("Dopo"));

        QProcess p;
        p.setProgram(QStringLiteral(TARVIO_POSTAZIONE));
        // Runs the separate program's copia command with the archive path and the destination, so
        // the limits below reach only that process.
        p.setArguments({QStringLiteral("copia"), db().path(), copy});
        const QByteArray target = QFile::encodeName(folder);
        if (how == QLatin1String("limite")) {
            // setChildProcessModifier runs in the child before the program starts, so the 128 KiB
            // file-size limit binds it alone; ignoring SIGXFSZ makes an oversized write fail with
            // an error instead of ending the process.
            p.setChildProcessModifier([] {
                // Above what opening the archive writes beside it (its 32 KiB index), below the copy.
                const rlimit limit{128 * 1024, 128 * 1024};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_IGN);
            });
        } else if (root) {
            const bool tmpfs = how == QLatin1String("tmpfs");
            p.setChildProcessModifier([target, tmpfs] {
                // A mount namespace of the child's own, with propagation made private, so the
                // mounts below are seen only by it; exit code 3 marks a setup failure, distinct
                // from the expected 1.
                if (::unshare(CLONE_NEWNS) != 0 ||
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                    ::_exit(3);
                if (tmpfs) {
                    // A 64 KiB tmpfs over the folder is smaller than the copy, so the write runs
                    // out of space.
                    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k") != 0)
                        ::_exit(3);
                } else if (::mount(target.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0 ||
                           ::mount(nullptr, target.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                                   nullptr) != 0) {
                    ::_exit(3);
                }
            });
        } else {
            // Without root, taking away the owner's write permission makes the folder read-only.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        p.start();
        QVERIFY(p.waitForFinished(60000));
        // Write permission is given back in every row, so the checks below and the temporary
        // directory's removal can work on the folder.
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString message = QString::fromUtf8(p.readAllStandardOutput());
        // Exit code 1 is the refusal expected; any other code prints it together with both output
        // streams.
        QVERIFY2(p.exitCode() == 1,
                 qPrintable(QStringLiteral("uscita %1: %2 %3")
                                .arg(p.exitCode())
                                .arg(message, QString::fromUtf8(p.readAllStandardError()))));
        // The message is checked in three parts: the fixed opening, the folder after ", cartella
        // ", and the row's cause ending with a full stop.
        QVERIFY2(message.startsWith(QStringLiteral("Impossibile scrivere la copia sul supporto ")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral(", cartella %1: ").arg(folder)), qPrintable(message));
        QVERIFY2(message.endsWith(cause + QLatin1Char('.')), qPrintable(message));
        if (how == QLatin1String("tmpfs"))
            return; // the tmpfs went with the process
        // Nothing half-written is left, and the copy there before is whole.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("DB_LEGALE.MDB")});
        // Opened through the program's own class to show the earlier copy still reads and lacks
        // the customer added after it.
        data::Database before;
        before.open(copy);
        QCOMPARE(customers(before), QStringList{QStringLiteral("Nella Copia Di Prima")});
    }

    void ripristinoDiUnFileGuasto_data()
    {
        // Six ways a source file can be unfit; every one must be refused with the archive in use
        // left untouched.
        QTest::addColumn<QString>("kind");
        QTest::newRow("testo qualsiasi") << "testo";
        QTest::newRow("archivio troncato") << "troncato";
        QTest::newRow("pagine sovrascritte") << "sovrascritto";
        QTest::newRow("database di un altro programma") << "estraneo";
        QTest::newRow("file mancante") << "mancante";
        QTest::newRow("file vuoto") << "vuoto";
    }
    void ripristinoDiUnFileGuasto()
    {
        QFETCH(QString, kind);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Prima Del Ripristino"));
        QTemporaryDir media;
        const QString source = media.filePath(QStringLiteral("DB_LEGALE.MDB"));
        if (kind == QLatin1String("testo")) {
            // Plain text repeated 500 times: a file of some size with nothing of a database in it.
            QVERIFY(writeFile(source, QByteArray("questo non è un archivio\n").repeated(500)));
        } else if (kind == QLatin1String("troncato") || kind == QLatin1String("sovrascritto")) {
            // Both start from a sound copy, so what the restore must notice is the damage alone.
            QVERIFY(copiaArchivio(db(), source).riuscita);
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (kind == QLatin1String("troncato")) {
                // Half the file kept: the start of the file is intact, the rest is gone.
                QVERIFY(f.resize(f.size() / 2));
            } else {
                // Every page after the first few: the engine still opens the file, its content is gone.
                QVERIFY(f.seek(8 * 4096));
                // From byte 32768 (8 × 4096) to the end every byte is overwritten with one filler
                // value, keeping the size unchanged.
                QVERIFY(f.write(QByteArray(int(f.size() - 8 * 4096), '\x5a')) > 0);
            }
        } else if (kind == QLatin1String("estraneo")) {
            // A sound SQLite database holding only an unrelated table, so refusing it needs more
            // than the file opening.
            data::Database other;
            other.create(source, false);
            other.run(QStringLiteral("CREATE TABLE rubrica (nome TEXT)"));
            other.close();
        } else if (kind == QLatin1String("vuoto")) {
            // Zero bytes; "mancante" matches no branch, so its source file is never created.
            QVERIFY(writeFile(source, {}));
        }
        // Kept to show the connection still points at the same archive after the refusal.
        const QString archive = db().path();

        const EsitoRipristino esito = ripristinaArchivio(db(), source);
        // Every kind must be Rifiutato: the connection open on the same file with the same rows,
        // still writable and sound, with no ".ripristino" file left beside it.
        QCOMPARE(esito.stato, StatoRipristino::Rifiutato);
        QVERIFY(!esito.errore.isEmpty());
        QVERIFY(db().isOpen());
        QCOMPARE(db().path(), archive);
        QCOMPARE(customers(db()), QStringList{QStringLiteral("Prima Del Ripristino")});
        addCustomer(QStringLiteral("Dopo")); // still writable
        QCOMPARE(rawScalar(archive, "PRAGMA integrity_check"), QStringLiteral("ok"));
        QVERIFY(!QFileInfo::exists(archive + QStringLiteral(".ripristino")));
    }

    void ripristinoRiuscito()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Nella Copia"));
        QTemporaryDir media;
        const QString source = media.filePath(QStringLiteral("DB_LEGALE.MDB"));
        // The copy holds only "Nella Copia"; "Dopo La Copia" exists only in the archive in use, so
        // after the restore it must be gone there and present in the safety copy.
        QVERIFY(copiaArchivio(db(), source).riuscita);
        addCustomer(QStringLiteral("Dopo La Copia"));
        const QString archive = db().path();

        const EsitoRipristino esito = ripristinaArchivio(db(), source);
        QCOMPARE(esito.stato, StatoRipristino::Ripristinato);
        QCOMPARE(db().path(), archive);
        QCOMPARE(customers(db()), QStringList{QStringLiteral("Nella Copia")});
        addCustomer(QStringLiteral("Nuovo")); // the reopened connection writes
        QCOMPARE(rawScalar(archive, "PRAGMA integrity_check"), QStringLiteral("ok"));
        // The archive as it was just before is kept beside it, under the date of the restore.
        QCOMPARE(QFileInfo(esito.copiaDiSicurezza).absolutePath(), QFileInfo(archive).absolutePath());
        // The kept file's name: the archive's base name, prima_del_ripristino, date and time parts
        // joined by dashes, an optional _N counter, and .mdb.
        QVERIFY2(QRegularExpression(QStringLiteral("^db_legale_prima_del_ripristino_\\d{4}-\\d\\d-\\d\\d_"
                                                   "\\d\\d-\\d\\d-\\d\\d(_\\d+)?\\.mdb$"))
                     .match(QFileInfo(esito.copiaDiSicurezza).fileName())
                     .hasMatch(),
                 qPrintable(esito.copiaDiSicurezza));
        data::Database before;
        // The safety copy must hold both customers, the archive exactly as it was just before the
        // restore.
        before.open(esito.copiaDiSicurezza);
        QCOMPARE(customers(before),
                 (QStringList{QStringLiteral("Nella Copia"), QStringLiteral("Dopo La Copia")}));
        // The source on the medium is left as it was.
        QCOMPARE(data::backup::check(source), QString());
    }

    // Each restore keeps the archive it replaces under a name of its own, also two in the same second:
    // a second restore must not overwrite the only copy of the archive the business worked on.
    void dueRipristiniTengonoEntrambiGliArchivi()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir media;
        const QString source = media.filePath(QStringLiteral("DB_LEGALE.MDB"));
        addCustomer(QStringLiteral("Nella Copia"));
        QVERIFY(copiaArchivio(db(), source).riuscita);
        // Exists only in the archive the first restore replaces, so only the first safety copy may
        // hold it.
        addCustomer(QStringLiteral("Lavoro Vero"));

        const EsitoRipristino primo = ripristinaArchivio(db(), source);
        QCOMPARE(primo.stato, StatoRipristino::Ripristinato);
        addCustomer(QStringLiteral("Dopo Il Primo"));
        // A second restore soon after the first, possibly in the same second; its safety copy must
        // hold the state after the first restore plus "Dopo Il Primo".
        const EsitoRipristino secondo = ripristinaArchivio(db(), source);
        QCOMPARE(secondo.stato, StatoRipristino::Ripristinato);
        QVERIFY(primo.copiaDiSicurezza != secondo.copiaDiSicurezza);

        data::Database first;
        first.open(primo.copiaDiSicurezza);
        QCOMPARE(customers(first),
                 (QStringList{QStringLiteral("Nella Copia"), QStringLiteral("Lavoro Vero")}));
        data::Database second;
        second.open(secondo.copiaDiSicurezza);
        QCOMPARE(customers(second),
                 (QStringList{QStringLiteral("Nella Copia"), QStringLiteral("Dopo Il Primo")}));
        const QStringList kept =
            QDir(env.dataFolder())
                .entryList({QStringLiteral("db_legale_prima_del_ripristino_*.mdb")}, QDir::Files);
        // Exactly two kept files in the data folder, one for each restore.
        QCOMPARE(kept.size(), 2);

        // The same second: a counter, never the same file.
        const QDateTime when(QDate(2024, 5, 1), QTime(15, 30, 12));
        // copiaDiSicurezza builds the name from the archive's path and a given time, so a fixed
        // time can force a collision.
        const QString name = copiaDiSicurezza(db().path(), when);
        QCOMPARE(QFileInfo(name).fileName(),
                 QStringLiteral("db_legale_prima_del_ripristino_2024-05-01_15-30-12.mdb"));
        QVERIFY(writeFile(name, "x"));
        // Once a file with the plain name exists, the next name gains _2 instead of reusing it.
        QCOMPARE(QFileInfo(copiaDiSicurezza(db().path(), when)).fileName(),
                 QStringLiteral("db_legale_prima_del_ripristino_2024-05-01_15-30-12_2.mdb"));
    }

    // The copy was put in but fails once opened: the archive of before goes back, whole.
    void ripristinoAnnullatoDopoLaRiapertura()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Nella Copia"));
        QTemporaryDir media;
        const QString source = media.filePath(QStringLiteral("DB_LEGALE.MDB"));
        QVERIFY(copiaArchivio(db(), source).riuscita);
        addCustomer(QStringLiteral("In Uso"));
        const QString archive = db().path();

        bool checked = false;
        // The check runs on the restored archive after the swap; throwing EngineError from it
        // makes ripristinaArchivio put the old archive back.
        const EsitoRipristino esito = ripristinaArchivio(db(), source, [&](const data::Database &d) {
            checked = true;
            QCOMPARE(customers(d), QStringList{QStringLiteral("Nella Copia")});
            throw data::EngineError(data::ErrOther, QStringLiteral("verifica fallita"));
        });
        QVERIFY(checked);
        // Annullato, unlike Rifiutato, means the file had been swapped in and was rolled back; the
        // archive must be open again with both customers and writable.
        QCOMPARE(esito.stato, StatoRipristino::Annullato);
        QVERIFY(esito.errore.contains(QStringLiteral("verifica fallita")));
        QVERIFY(db().isOpen());
        QCOMPARE(db().path(), archive);
        QCOMPARE(customers(db()), (QStringList{QStringLiteral("Nella Copia"), QStringLiteral("In Uso")}));
        addCustomer(QStringLiteral("Dopo"));
        QCOMPARE(rawScalar(archive, "PRAGMA integrity_check"), QStringLiteral("ok"));
    }

    // Another program holding the archive open keeps its write-ahead log alive: the file is not
    // replaced under it.
    void ripristinoConArchivioInUsoAltrove()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir media;
        const QString source = media.filePath(QStringLiteral("DB_LEGALE.MDB"));
        QVERIFY(copiaArchivio(db(), source).riuscita);
        addCustomer(QStringLiteral("In Uso"));
        data::Database altro;
        // A second connection on the same file, written through, so the archive is held by another
        // user when the restore is asked.
        altro.open(db().path());
        altro.run(QStringLiteral("INSERT INTO Memo (Nota) VALUES ('altro programma')"));

        const EsitoRipristino esito = ripristinaArchivio(db(), source);
        QCOMPARE(esito.stato, StatoRipristino::Rifiutato);
        // The refusal names the archive as in use, and the other connection's row is still there
        // afterwards.
        QVERIFY(esito.errore.contains(QStringLiteral("in uso")));
        QVERIFY(db().isOpen());
        QCOMPARE(customers(db()), QStringList{QStringLiteral("In Uso")});
        QCOMPARE(db().scalar(QStringLiteral("SELECT Nota FROM Memo")).toString(),
                 QStringLiteral("altro programma"));
    }

    void cambioCartellaDati_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        // Only a folder holding a sound archive is accepted; an empty, absent or broken one keeps
        // the old folder.
        QTest::newRow("cartella con archivio") << "archivio" << int(StatoCartella::Cambiata);
        QTest::newRow("cartella senza archivio") << "vuota" << int(StatoCartella::ArchivioMancante);
        QTest::newRow("cartella inesistente") << "inesistente" << int(StatoCartella::ArchivioMancante);
        QTest::newRow("archivio guasto") << "guasto" << int(StatoCartella::ArchivioGuasto);
    }
    void cambioCartellaDati()
    {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Cartella Vecchia"));
        QTemporaryDir other;
        // Starts as an empty temporary folder; each kind changes what it holds or where it points.
        QString folder = other.path();
        if (kind == QLatin1String("archivio")) {
            QString error;
            data::InitOptions opt;
            opt.businessName = QStringLiteral("Seconda Sede");
            // A complete data folder with a business name of its own, so a successful change shows
            // as "Seconda Sede" and an empty customer table.
            QVERIFY2(data::initDataFolder(folder, opt, &error), qPrintable(error));
        } else if (kind == QLatin1String("inesistente")) {
            // A subfolder that is never created.
            folder += QStringLiteral("/manca");
        } else if (kind == QLatin1String("guasto")) {
            // 8192 bytes of one character under the archive's name: the file is there but is no
            // database.
            QVERIFY(writeFile(other.filePath(QStringLiteral("db_legale.mdb")), QByteArray(8192, 'x')));
        }
        // The file holding the data folder setting, read before and after to show a failed change
        // leaves it as it was.
        const QString percorso = data::appstate::programFile(QStringLiteral("percorso.txt"));
        QStringList before;
        QVERIFY(data::settings::readValues(percorso, before));

        const EsitoCartella esito = cambiaCartellaDati(folder);
        QCOMPARE(int(esito.stato), expected);
        QStringList after;
        QVERIFY(data::settings::readValues(percorso, after));
        const auto &st = data::appstate::state();
        QVERIFY(db().isOpen());
        // On success the state, the settings file and the connection all point at the new folder
        // with a trailing separator; otherwise all three are as before and the old customers still
        // read.
        if (esito.stato == StatoCartella::Cambiata) {
            const QString withSlash = data::appstate::withSeparator(folder);
            QCOMPARE(st.dataFolder, withSlash);
            QCOMPARE(after, QStringList{withSlash});
            QCOMPARE(db().path(), withSlash + QStringLiteral("db_legale.mdb"));
            QCOMPARE(st.businessName, QStringLiteral("Seconda Sede"));
            QVERIFY(customers(db()).isEmpty());
        } else {
            QCOMPARE(st.dataFolder, env.dataFolder());
            QCOMPARE(after, before);
            QCOMPARE(db().path(), env.dataFile(QStringLiteral("db_legale.mdb")));
            QCOMPARE(customers(db()), QStringList{QStringLiteral("Cartella Vecchia")});
            // A failed change must create no archive in the new folder; only in "guasto" is a file
            // there, put by the test itself.
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/db_legale.mdb")) ||
                    kind == QLatin1String("guasto"));
        }
    }

    // The heading lines are never lost: a missing row is inserted.
    void intestazione_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("riga presente") << "presente";
        QTest::newRow("tabella vuota") << "vuota";
        QTest::newRow("riga cancellata nel frattempo") << "cancellata";
    }
    void intestazione()
    {
        QFETCH(QString, start);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The heading row a fresh archive holds; its id is the one a save must reuse.
        auto first = store::leggiIntestazione(db());
        QVERIFY(first);
        qint64 id = first->id;
        // "cancellata" deletes the row but keeps the old id, as a window opened before the
        // deletion would; "vuota" also passes id 0.
        if (start != QLatin1String("presente"))
            db().run(QStringLiteral("DELETE FROM Settaggi_fissi"));
        if (start == QLatin1String("vuota")) {
            QVERIFY(!store::leggiIntestazione(db()));
            id = 0;
        }
        // Five lines with an empty third one, so an empty line must be stored and read back as
        // empty.
        const QStringList lines{"Autonoleggio L'Aquila", "Via Roma, 1", "", "P.IVA 01234567890",
                                "Tel. 06 123"};
        // Returns the id of the row written, positive in every case; with the row present it must
        // be the same id, otherwise a new row is inserted.
        const qint64 written = store::salvaIntestazione(db(), id, lines);
        QVERIFY(written > 0);
        if (start == QLatin1String("presente"))
            QCOMPARE(written, id);
        const auto read = store::leggiIntestazione(db());
        QVERIFY(read);
        QCOMPARE(read->id, written);
        QCOMPARE(read->righe, lines);
        // Never more than one heading row, whichever way the save went.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Settaggi_fissi")).toInt(), 1);
    }

    void contatori_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("emptyTable");
        QTest::addColumn<QString>("stored");
        const int fatt = int(store::Contatore::NumeroFattura);
        const int prev = int(store::Contatore::NumeroPreventivo);
        const int iva = int(store::Contatore::Iva);
        QTest::newRow("fattura") << fatt << "125" << false << "125";
        QTest::newRow("preventivo con spazi attorno") << prev << " 7 " << false << "7";
        QTest::newRow("iva") << iva << "10" << false << "10";
        // Spaces around a number are trimmed (" 7 " stores 7), but a space inside or an empty text
        // is not saved and the counter then reads 0.
        QTest::newRow("spazio in mezzo: non salvato") << fatt << "1 2" << false << "0";
        QTest::newRow("vuoto: non salvato") << prev << "" << false << "0";
        // With its table emptied first, the save must add the missing row.
        QTest::newRow("tabella vuota: riga aggiunta") << fatt << "40" << true << "40";
    }
    void contatori()
    {
        QFETCH(int, which);
        QFETCH(QString, typed);
        QFETCH(bool, emptyTable);
        QFETCH(QString, stored);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const auto c = store::Contatore(which);
        // The table that holds each counter, used to empty it and to count its rows.
        const char *table = c == store::Contatore::NumeroFattura      ? "Num_fatture"
                            : c == store::Contatore::NumeroPreventivo ? "Num_Preventivi"
                                                                      : "Aliquota";
        if (emptyTable)
            db().run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        store::salvaContatore(db(), c, typed);
        QCOMPARE(store::leggiContatore(db(), c), stored);
        // Each table ends with exactly one row, whether the save updated it, skipped it or added
        // it.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(), 1);
    }
};

QTEST_MAIN(TestCopieSicurezza)
#include "tst_copie_sicurezza.moc"
