/*
 * Tests initDataFolder and the files around it. A new data folder must receive the three archives,
 * the settings files and a readable default picture. Its main archive must be seeded with
 * reference rows and contain no users or customers, and a second run on the same folder must be
 * refused. Other cases cover replacing shipped templates that were never edited, owner-only
 * permissions under a permissive umask, the administrator password, business name and extra rows
 * options, and creation failing when the extra rows fail. Permission checks read POSIX mode bits
 * through stat in modeOf and openToOthers.
 */
#include "data/archive.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/passwords.h"
#include "data/settings_files.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// "600", "700", ... : the permission bits of `path`.
QString modeOf(const QString &path)
{
    struct stat st
    {
    };
    // A path that stat cannot read yields 'mancante' instead of a mode, so a missing file appears
    // as a mismatch rather than passing.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("mancante");
    // Keeps the permission, setuid, setgid and sticky bits and prints them in octal: a regular
    // file with mode 0100600 gives '600'.
    return QString::number(st.st_mode & 07777, 8);
}

// Every file and folder under `folder` (and `folder` itself): what is not for its owner only.
QStringList openToOthers(const QString &folder)
{
    // Collects one 'path mode' line per entry with the wrong mode, so an empty list means
    // everything passed and a failure names each culprit. Directories must be 700 and every other
    // entry 600. Hidden makes dot-files count, and Subdirectories walks the whole tree.
    QStringList out;
    if (modeOf(folder) != QLatin1String("700"))
        out << folder + QLatin1Char(' ') + modeOf(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString expected = QFileInfo(p).isDir() ? QStringLiteral("700") : QStringLiteral("600");
        if (modeOf(p) != expected)
            out << p + QLatin1Char(' ') + modeOf(p);
    }
    return out;
}

} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT
private slots:
    void initWritesACompleteFolder()
    {
        QTemporaryDir dir;
        QString err;
        QVERIFY2(data::initDataFolder(dir.path(), {}, &err), qPrintable(err));
        for (const char *f : {"db_legale.mdb", "Agenda_Appuntamenti.mdb", "Agenda_Appuntamenti_giorno.mdb",
                              "nome.txt", "opzioni.ini", "Config.ini", "Fotos/Sconosciuto.bmp"})
            QVERIFY2(QFile::exists(dir.filePath(QString::fromUtf8(f))), f);
        // Existing is not enough: the picture must also decode as an image.
        QVERIFY(!QImage(dir.filePath(QStringLiteral("Fotos/Sconosciuto.bmp"))).isNull());

        data::Database db;
        db.open(dir.filePath(QStringLiteral("db_legale.mdb")));
        // The city table must be populated, and a name containing an apostrophe must be found when
        // bound as a parameter.
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM citta")).toInt() > 13000);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT codice_catastale FROM citta WHERE citta = ? AND attivo = 1"),
                      {QStringLiteral("L'AQUILA")})
                .toString(),
            QStringLiteral("A345"));
        QStringList rates;
        auto q = db.run(QStringLiteral("SELECT Iva FROM Mastrino ORDER BY Iva ASC"));
        while (q.next())
            rates << q.value(0).toString();
        QCOMPARE(rates, QStringList({"4", "5", "10", "22"}));
        for (const char *t :
             {"Ragione_Sociale_ditta", "Settaggi_fissi", "Num_fatture", "Num_Preventivi", "Aliquota"})
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf8(t)).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM password")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt(), 0);

        QStringList nome;
        QVERIFY(data::settings::readValues(dir.filePath(QStringLiteral("nome.txt")), nome));
        QCOMPARE(nome.size(), 2);
        // The business name in Config.ini must equal the second value of nome.txt, so both files
        // are written from one name.
        QCOMPARE(data::settings::leggiIni(dir.filePath(QStringLiteral("Config.ini")), QStringLiteral("Ditta"),
                                          QStringLiteral("Nome_Ditta")),
                 nome.at(1));

        // A second run on the same folder refuses and keeps what is there.
        QVERIFY(!data::initDataFolder(dir.path(), {}, &err));
        // The refusal must come with an explanation, and the Italian message has to say the folder
        // already holds data.
        QVERIFY(err.contains(QStringLiteral("già")));
    }

    // Whatever the umask, what the program makes in a data folder is its user's only: the archive
    // and its log files, the print files, settings, pictures, templates, the server's file, and the
    // copies (in the folder and outside it).
    // A folder made by an earlier version keeps the templates it was given: those never edited
    // are replaced by the ones shipped now, an edited one stays as the operator left it.
    void earlierTemplatesAreReplaced()
    {
        QTemporaryDir dir;
        QString err;
        QVERIFY2(data::initDataFolder(dir.path(), {}, &err), qPrintable(err));
        const QString notice = dir.filePath(QStringLiteral("doc_file/Comunicazione_dati_conducente.dot"));
        const QString contract = dir.filePath(QStringLiteral("doc_file/contratto_noleggio.dot"));
        QFile shippedNotice(notice);
        QVERIFY(shippedNotice.open(QIODevice::ReadOnly));
        const QByteArray current = shippedNotice.readAll();
        shippedNotice.close();

        // The current notice is replaced by an older shipped copy taken from the fixtures, and the
        // contract template gets content of the operator's own.
        QVERIFY(QFile::remove(notice));
        QVERIFY(QFile::copy(
            QStringLiteral(TARVIO_TEST_SOURCE_DIR "/fixtures/Comunicazione_dati_conducente_2026.dot"),
            notice));
        const QByteArray edited = "<office:document>la nostra ditta</office:document>";
        {
            QFile f(contract);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(edited);
        }
        // Only the older notice is replaced, so the count is 1. The edited contract is left
        // untouched, and the rewritten notice still ends up with mode 600.
        QCOMPARE(data::refreshShippedTemplates(dir.path()), 1);
        QFile a(notice), b(contract);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), current);
        QCOMPARE(b.readAll(), edited);
        QCOMPARE(modeOf(notice), QStringLiteral("600"));
        // Once current, nothing more to do.
        QCOMPARE(data::refreshShippedTemplates(dir.path()), 0);
    }

    void filesAreForTheOwnerOnly()
    {
        // Under umask 022, new files would normally come out as 644 and folders as 755, so any
        // owner-only modes here must be set by the code itself. Restore puts the previous mask
        // back when the function ends, including the early return that a failing QVERIFY makes.
        const mode_t before = ::umask(022);
        struct Restore
        {
            mode_t mask;
            ~Restore() { ::umask(mask); }
        } restore{before};
        QTemporaryDir dir;
        // Neither folder exists yet, so the folders created on the way, nuova and nuova/dati, must
        // both be 700; openToOthers starts from nuova.
        const QString folder = dir.filePath(QStringLiteral("nuova/dati"));
        QString err;
        QVERIFY2(data::initDataFolder(folder, {}, &err), qPrintable(err));
        QCOMPARE(openToOthers(dir.filePath(QStringLiteral("nuova"))), QStringList());
        {
            data::Database db;
            db.open(folder + QStringLiteral("/db_legale.mdb"));
            // The write makes the write-ahead log and shared-memory files exist, so their modes
            // are checked as well.
            db.run(QStringLiteral("INSERT INTO Mastrino (Iva) VALUES (7)"));
            for (const char *log : {"-wal", "-shm"})
                QVERIFY(QFile::exists(folder + QStringLiteral("/db_legale.mdb") + QLatin1String(log)));
            data::backup::copyOpen(db, folder + QStringLiteral("/db_legale_prima_del_ripristino.mdb"));
            data::backup::copyOpen(db, dir.filePath(QStringLiteral("copia.mdb")));
            data::backup::copyFile(dir.filePath(QStringLiteral("copia.mdb")),
                                   dir.filePath(QStringLiteral("copia2.mdb")));
            QCOMPARE(openToOthers(folder), QStringList());
        }
        // These two copies sit outside the data folder, where openToOthers(folder) does not look,
        // so they are checked one by one.
        for (const char *copy : {"copia.mdb", "copia2.mdb"})
            QCOMPARE(modeOf(dir.filePath(QLatin1String(copy))), QStringLiteral("600"));

        // The file that names a server archive, written into a folder of its own.
        const QString server = dir.filePath(QStringLiteral("server"));
        QVERIFY(QDir().mkpath(server));
        data::ServerArchive s;
        s.host = QStringLiteral("localhost");
        s.port = 5432;
        s.database = QStringLiteral("tarvio");
        s.user = QStringLiteral("banco1");
        QVERIFY2(data::archive::writeServer(server, s, &err), qPrintable(err));
        QCOMPARE(modeOf(server + QLatin1Char('/') + QLatin1String(data::archive::kServerFile)),
                 QStringLiteral("600"));
    }

    void administratorAndExtraRows()
    {
        QTemporaryDir dir;
        QString err;
        data::InitOptions opt;
        opt.adminPassword = QStringLiteral("segreta");
        opt.businessName = QStringLiteral("Noleggi Prova");
        // extraRows runs against the new archive during creation, so the customer it inserts is
        // there when the archive is reopened.
        opt.extraRows = [](const data::Database &db) {
            db.run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Rossi')"));
        };
        QVERIFY2(data::initDataFolder(dir.path(), opt, &err), qPrintable(err));
        data::Database db;
        db.open(dir.filePath(QStringLiteral("db_legale.mdb")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt(), 1);
        const QString stored =
            db.scalar(QStringLiteral("SELECT password FROM password WHERE nome_utente = 'administrator'"))
                .toString();
        // The administrator password is stored as a hash. It verifies the exact text and rejects
        // the same word with different capitalisation.
        QVERIFY(data::passwords::isHash(stored));
        QVERIFY(data::passwords::verify(stored, QStringLiteral("segreta")));
        QVERIFY(!data::passwords::verify(stored, QStringLiteral("Segreta")));
        QStringList nome;
        QVERIFY(data::settings::readValues(dir.filePath(QStringLiteral("nome.txt")), nome));
        QCOMPARE(nome.value(1), QStringLiteral("Noleggi Prova"));
    }

    void failingExtraRowsFailTheCreation()
    {
        QTemporaryDir dir;
        QString err;
        data::InitOptions opt;
        opt.extraRows = [](const data::Database &db) {
            db.run(QStringLiteral("INSERT INTO Tabella_Che_Non_C_E VALUES (1)"));
        };
        // An error thrown from extraRows must become a false return with an error message, rather
        // than escaping initDataFolder.
        QVERIFY(!data::initDataFolder(dir.path(), opt, &err));
        QVERIFY2(err.startsWith(QStringLiteral("Errore durante la creazione dell'archivio")),
                 qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
