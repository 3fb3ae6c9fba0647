// The admin tool and a PostgreSQL server: a new data folder whose archive is a server database, and the
// copy of a desk's SQLite archive into an empty server database. Runs against the test server.
#include "tests/common/server_test.h"

#include "data/appstate.h"
#include "data/archive.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/schema.h"
#include "data/settings_files.h"
#include "tools/demo.h"
#include "tools/server_copy.h"
#include "tools/server_login.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one tool run. exitCode stays -1 when the tool did not finish within the wait or did
// not exit normally, so it can never match an expected 0, 1 or 2.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The real tool, in a program folder of its own; `extraEnv` entries with an empty value are removed.
// `input` is the tool's standard input (empty: none at all).
Run runAdmin(const QStringList &args, const QString &programFolder,
             const QMap<QString, QString> &extraEnv = {}, const QByteArray &input = {})
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    // The program folder reaches the tool only through TARVIO_HOME. Tests that pass their own
    // folder, such as the invoice-counter test, get a tool that sees only that folder's ini files.
    env.insert(QStringLiteral("TARVIO_HOME"), programFolder);
    // The offscreen platform lets the tool start with no display attached.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An empty value deletes the inherited variable instead of setting it to empty. The
    // refused-init test relies on this to clear any PGPASSWORD coming from the test environment.
    for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    p.setProcessEnvironment(env);
    // With no input, standard input is the null device, so any read by the tool sees end of file
    // at once and cannot hang waiting for an answer.
    if (input.isEmpty())
        p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(TARVIO_BINARY_DIR) + QStringLiteral("/tools/tarvio-admin"), args);
    // Input is written only after start, and the write channel is then closed so the tool sees end
    // of file after the given bytes, for example after "segreta\n".
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    Run r;
    // Waits 120000 ms (two minutes). On timeout the Run goes back with exitCode -1 and empty out
    // and err.
    if (!p.waitForFinished(120000))
        return r;
    // A crashed tool reports -1 rather than whatever exitCode() holds after an abnormal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The connection details as eight arguments in a fixed order: --host, value, --port, value,
// --database, value, --user, value. Callers rely on this order: mid(2) drops the host pair, and
// dropping the last two entries drops the user pair. No password is passed here.
QStringList serverArgs(const data::ServerArchive &s)
{
    return {QStringLiteral("--host"),     s.host,     QStringLiteral("--port"), QString::number(s.port),
            QStringLiteral("--database"), s.database, QStringLiteral("--user"), s.user};
}

// Path of the SQLite archive inside a data folder. A server folder is expected not to have this
// file.
QString archiveFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("db_legale.mdb"));
}

// SHA-256 of the whole file, used to prove a file was left untouched. A file that cannot be opened
// gives an empty array, so "missing before and missing after" also compares equal, which the
// invoice test needs when it writes no ini file.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The tables of the server database (lower case), sorted.
QStringList serverTables(const data::ServerArchive &archive)
{
    // Each helper opens its own connection, so the lists reflect what is committed on the server
    // at the moment of the call.
    data::Database db;
    db.openServer(archive, false);
    QStringList names;
    auto q = db.run(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                   "current_schema() ORDER BY table_name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Counts the sequences left in the current schema. A refused copy must leave 0, which proves that
// key sequences are undone together with the tables.
int serverSequences(const data::ServerArchive &archive)
{
    data::Database db;
    db.openServer(archive, false);
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM information_schema.sequences WHERE sequence_schema = "
                               "current_schema()"))
        .toInt();
}

// The tables in the order the copy reports them: the schema tables, then the added ones, then
// tarvio_meta last. The + joins the two lists before << appends, and the copy's counts are
// compared to this order entry by entry.
QStringList copiedTables()
{
    return data::schema::tableNames() + data::schema::addedTableNames() << QStringLiteral("tarvio_meta");
}

// The key SQLite gives rows of `table` (its INTEGER PRIMARY KEY or its primary key), or empty when
// the table has none and its rows are known by rowid.
QString sqliteKey(const data::Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk = 1"), {table})
        .toString();
}

// Equal as stored: NULL only matches NULL (never an empty text), numbers exactly, text to the letter.
// A number kept by SQLite in a text column arrives as its text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // A NULL on either side matches only a NULL on the other side, so a NULL City never passes for
    // the empty Via of the same customer.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // When either side is a double, both are compared as doubles with no tolerance. The 0.1 + 0.2
    // and 1/3 rates inserted into Mastrino must therefore come back with every bit of precision.
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    // Everything else is compared as text, so the integer 7 in tarvio_meta matches a server value
    // read as "7". Letter case, whitespace and accents must match exactly.
    return a.toString() == b.toString();
}

QString shown(const QVariant &v)
{
    // Renders a value for a failure message together with its Qt type name, so a text "7" and a
    // number 7 can be told apart in the output.
    return v.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1' (%2)").arg(v.toString(), v.typeName());
}

// Every row and value of `table`, SQLite file against server, in key (or rowid) order; a table
// without a key also has its rowid compared. Empty when equal, else the first difference.
QString compareTable(const data::Database &lite, const data::Database &server, const QString &table)
{
    // The row order is taken from the SQLite key, so both sides are walked by the same column.
    const QString key = sqliteKey(lite, table);
    QStringList columns;
    // The column list comes from the SQLite table only, so every SQLite column must also exist on
    // the server. Extra server columns are not checked.
    const QSqlRecord record = lite.connection().record(table);
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    // For a table without a key, rowid is compared as the first column. This requires the server
    // table to carry a column named rowid, and it is how the gap left by deleting row 3 of
    // Estensione_Veicolo is checked.
    if (key.isEmpty())
        columns.prepend(QStringLiteral("rowid"));
    const QString order = key.isEmpty() ? QStringLiteral("rowid") : key;
    auto a = lite.run(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(QLatin1Char(',')), table, order));
    // The same query for the server, with the column, table and order names lower-cased to match
    // the names the server holds.
    auto b = server.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(columns.join(QLatin1Char(',')).toLower(), table.toLower(), order.toLower()));
    // Row number counted from 0. It is only used in messages.
    int row = 0;
    for (;;) {
        const bool moreA = a.next();
        const bool moreB = b.next();
        // One result ran out before the other. The row reported is the first index present on only
        // one side.
        if (moreA != moreB)
            return QStringLiteral("%1: numero di righe diverso (riga %2)").arg(table).arg(row);
        if (!moreA)
            return {};
        // The message gives the server value first and the SQLite value second ("server instead of
        // file").
        for (int c = 0; c < columns.size(); ++c)
            if (!sameValue(a.value(c), b.value(c)))
                return QStringLiteral("%1 riga %2 colonna %3: %4 invece di %5")
                    .arg(table)
                    .arg(row)
                    .arg(columns.at(c), shown(b.value(c)), shown(a.value(c)));
        ++row;
    }
}

// The highest key SQLite ever handed out for `table` (sqlite_sequence remembers deleted ones too).
qint64 highestKeyEver(const data::Database &lite, const QString &table)
{
    // Takes the larger of the highest key still present and sqlite_sequence's record. Example:
    // customers go up to N, and the added-then-deleted 'Da cancellare' took N+1. MAX gives N and
    // sqlite_sequence gives N+1, so the result is N+1 and the next server key must be N+2. A table
    // not listed in sqlite_sequence contributes 0 there.
    const QString key = sqliteKey(lite, table);
    const qint64 present = lite.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                                           .arg(key.isEmpty() ? QStringLiteral("rowid") : key, table))
                               .toLongLong();
    const qint64 remembered =
        lite.scalar(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM sqlite_sequence WHERE name = ?"),
                    {table})
            .toLongLong();
    return qMax(present, remembered);
}

} // namespace

// Tests that run against the test server. Each test makes its own temporary folders and server
// database; only the program folder and the municipality count are shared.
class TestAdminServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_program;
    // A plain SQLite folder made once, used only to count the municipalities a new archive should
    // contain.
    QTemporaryDir m_reference;
    // Row count of citta in a new archive. A server archive made by init-data must reach exactly
    // this count.
    qint64 m_municipalities = 0;

    // A SQLite data folder in `dir`, made by the tool's own code, with the demo rows when asked.
    static bool makeSqliteFolder(const QString &dir, bool demo, QString *error)
    {
        // Default options give an archive without demo rows. useDemoData adds them and is given
        // the folder itself.
        data::InitOptions opt;
        if (demo)
            tools::useDemoData(opt, dir);
        return data::initDataFolder(dir, opt, error);
    }

private slots:
    void initTestCase()
    {
        // Without a test server the whole class is skipped, not failed.
        if (!test::testServer())
            test::skipWithoutServer();
        // QTemporaryDir can fail to create its folder, and isValid reports that.
        QVERIFY(m_program.isValid() && m_reference.isValid());
        QString err;
        QVERIFY2(makeSqliteFolder(m_reference.path(), false, &err), qPrintable(err));
        data::Database lite;
        lite.open(archiveFile(m_reference.path()));
        m_municipalities = lite.scalar(QStringLiteral("SELECT count(*) FROM citta")).toLongLong();
        // A sanity bound that confirms the municipality list is really loaded, so the later
        // equality is not just 0 == 0.
        QVERIFY(m_municipalities > 1000);
    }

    // Two runs: init into an existing empty database, and init that creates the database and also
    // adds the demo rows.
    void initDataOnServer_data()
    {
        QTest::addColumn<bool>("createDatabase");
        QTest::addColumn<bool>("demo");
        QTest::newRow("database vuoto esistente") << false << false;
        QTest::newRow("--create-database --demo") << true << true;
    }

    void initDataOnServer()
    {
        QFETCH(bool, createDatabase);
        QFETCH(bool, demo);
        // The empty test database is created here only when the tool is not asked to create one,
        // and it is kept alive for the whole test.
        std::optional<test::ServerDatabase> existing;
        data::ServerArchive target = *test::testServer();
        if (createDatabase) {
            // A fresh name made of lower-case letters, digits and underscores, for example pid
            // 4321 at a time ending in 12345678 gives tarvio_adm_4321_12345678. This keeps it
            // clear of the name check that refuses "Nome-Strano".
            target.database = QStringLiteral("tarvio_adm_%1_%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
        } else {
            existing.emplace();
            QVERIFY2(existing->ok(), qPrintable(existing->error()));
            target = existing->archive();
        }
        // Drops the database the tool created whenever the test leaves, including through a failed
        // QVERIFY, which returns from the function and runs destructors.
        struct Drop
        {
            data::ServerArchive s;
            bool on;
            ~Drop()
            {
                // Only a database created by the tool is dropped here. A failure to drop it is
                // ignored, since no error string is collected.
                if (on)
                    data::dropServerDatabase(s, s.database, nullptr);
            }
        } drop{target, createDatabase};

        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("dati"));
        QStringList args{QStringLiteral("init-data"), folder, QStringLiteral("--postgresql")};
        // The administrator password is taken from standard input instead of a terminal prompt.
        args << serverArgs(target) << QStringLiteral("--admin-password-stdin");
        if (createDatabase)
            args << QStringLiteral("--create-database");
        if (demo)
            args << QStringLiteral("--demo");
        // One password line, after which the tool sees end of file.
        const Run r = runAdmin(args, m_program.path(), {}, "segreta\n");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        // The folder names the server archive and has no file of its own.
        QVERIFY(data::archive::isServerFolder(folder));
        // A server folder must not also hold a SQLite file, or the folder would name two archives.
        QVERIFY(!QFile::exists(archiveFile(folder)));
        QString err;
        // The folder's record of its server must carry the database, user and port the tool was
        // given.
        const auto named = data::archive::readServer(folder, &err);
        QVERIFY2(named.has_value(), qPrintable(err));
        QCOMPARE(named->database, target.database);
        QCOMPARE(named->user, target.user);
        QCOMPARE(named->port, target.port);

        data::Database db;
        // Opened through the folder, as a desk would open it, which must lead to PostgreSQL.
        data::archive::open(db, folder);
        QCOMPARE(db.engine(), data::Engine::PostgreSQL);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM citta")).toLongLong(), m_municipalities);
        QList<double> rates;
        // The new archive's Mastrino rows hold the VAT rates 4, 5, 10 and 22 in key order,
        // compared exactly and as doubles.
        auto q = db.run(QStringLiteral("SELECT Iva FROM Mastrino ORDER BY ID_Mastrino"));
        while (q.next())
            rates << q.value(0).toDouble();
        QCOMPARE(rates, (QList<double>{4, 5, 10, 22}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Aliquota FROM Aliquota")).toDouble(), 22.0);
        // Exactly one administrator account, not none and not a duplicate.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT count(*) FROM password WHERE nome_utente = 'administrator'"))
                .toInt(),
            1);
        if (demo) {
            // The demo rows add at least five customers.
            QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt() >= 5);
            // The customers' pictures point into this folder, though the archive has no file there.
            const QString placeholder =
                QDir(folder).absoluteFilePath(QStringLiteral("Fotos/Sconosciuto.bmp"));
            // Counts the customers whose picture is anything but the placeholder path, which must
            // be none. A NULL Foto would not be counted, since NULL <> x is not true in SQL.
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente WHERE Foto <> ?"),
                               {placeholder})
                         .toInt(),
                     0);
            // The placeholder picture file is expected to be written into the folder as well.
            QVERIFY(QFile::exists(placeholder));
        }
    }

    // What the tool refuses: nothing is made, neither the folder's archive nor anything on the server.
    void initDataRefused_data()
    {
        // Each case gives the expected exit code, 2 for a missing argument and 1 for a refusal,
        // and a fragment the error output must contain.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("manca --host") << "senza host" << 2 << "--host";
        QTest::newRow("database con tabelle") << "database non vuoto" << 1 << "contiene già delle tabelle";
        QTest::newRow("nessuna password") << "senza password" << 1 << "PGPASSWORD";
        QTest::newRow("nome di database non valido")
            << "nome non valido" << 1 << "Nome di database non valido";
    }

    void initDataRefused()
    {
        QFETCH(QString, situation);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // Every case runs against a database that already holds one foreign table, altro, with one
        // row. Any change the tool made would show in that list of tables.
        test::ServerDatabase sdb;
        QVERIFY2(sdb.ok(), qPrintable(sdb.error()));
        data::ServerArchive target = sdb.archive();
        {
            data::Database db;
            db.openServer(target, false);
            db.run(QStringLiteral("CREATE TABLE altro (x BIGINT)"));
            db.run(QStringLiteral("INSERT INTO altro VALUES (1)"));
        }
        QTemporaryDir dir;
        QTemporaryDir home;
        const QString folder = dir.filePath(QStringLiteral("dati"));
        QStringList args{QStringLiteral("init-data"), folder, QStringLiteral("--postgresql")};
        QMap<QString, QString> env;
        if (situation == QLatin1String("senza host")) {
            // mid(2) drops "--host" and its value and keeps port, database and user.
            args << serverArgs(target).mid(2);
        } else if (situation == QLatin1String("senza password")) {
            // No password file, no PGPASSWORD, no terminal: the tool says where a password may come from.
            QFile empty(home.filePath(QStringLiteral("pgpass")));
            QVERIFY(empty.open(QIODevice::WriteOnly));
            empty.close();
            QFile::setPermissions(empty.fileName(), QFile::ReadOwner | QFile::WriteOwner);
            env.insert(QStringLiteral("PGPASSFILE"), empty.fileName());
            // HOME points to an empty folder, so no other password file in the real home can be
            // used.
            env.insert(QStringLiteral("HOME"), home.path());
            // An empty value makes runAdmin remove PGPASSWORD. Standard input is the null device,
            // so no password can come from any source.
            env.insert(QStringLiteral("PGPASSWORD"), QString());
            args << serverArgs(target) << QStringLiteral("--create-database");
            // Asks to create "<test database>_nuovo", a name that does not exist yet, by replacing
            // the database value inside the arguments that were already built.
            target.database += QStringLiteral("_nuovo");
            args[args.indexOf(sdb.archive().database)] = target.database;
        } else if (situation == QLatin1String("nome non valido")) {
            data::ServerArchive odd = target;
            // Upper-case letters and a hyphen make a name the tool must refuse.
            odd.database = QStringLiteral("Nome-Strano");
            args << serverArgs(odd) << QStringLiteral("--create-database");
        } else {
            // Remaining case, "database non vuoto": init into the database that holds altro,
            // without --create-database.
            args << serverArgs(target);
        }
        const Run r = runAdmin(args, m_program.path(), env);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // On every refusal the folder names no server and has no SQLite file.
        QVERIFY(!data::archive::isServerFolder(folder));
        QVERIFY(!QFile::exists(archiveFile(folder)));
        // The existing database still holds only altro, so nothing was created beside it.
        QCOMPARE(serverTables(sdb.archive()), QStringList{QStringLiteral("altro")});
        // No database was left behind by the refused creation.
        data::Database maintenance;
        // The check of pg_database needs a connection to the server's base database, not to the
        // test database.
        maintenance.openServer(*test::testServer(), false);
        // Neither the database asked for in the no-password case nor the lower-case form of the
        // invalid name may exist.
        QCOMPARE(
            maintenance
                .scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ? OR datname = ?"),
                        {QString(sdb.archive().database + QStringLiteral("_nuovo")),
                         QStringLiteral("nome-strano")})
                .toInt(),
            0);
    }

    // The server wants a password that the password file does not give: it is asked for once, then
    // kept for the connections that follow.
    void passwordAskedWhenNeeded()
    {
        const data::ServerArchive base = *test::testServer();
        // The correct password as found in the test server's password file. Without one this test
        // cannot tell right from wrong and is skipped.
        const auto right = test::passwordFromFile(base);
        if (!right)
            QSKIP("il server di prova non ha un file delle password");
        // The variables are changed in this process, because reachServer runs in-process and not
        // in a child tool.
        const QByteArray savedFile = qgetenv("PGPASSFILE");
        const QByteArray savedPassword = qgetenv("PGPASSWORD");
        QTemporaryDir home;
        const QString empty = home.filePath(QStringLiteral("pgpass"));
        {
            QFile f(empty);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile::setPermissions(empty, QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", empty.toUtf8());
        qunsetenv("PGPASSWORD");
        // Puts both variables back when the test leaves by any path. An empty saved PGPASSWORD is
        // treated as unset.
        struct Restore
        {
            QByteArray file, password;
            ~Restore()
            {
                qputenv("PGPASSFILE", file);
                if (password.isEmpty())
                    qunsetenv("PGPASSWORD");
                else
                    qputenv("PGPASSWORD", password);
            }
        } restore{savedFile, savedPassword};

        // What the password callback answers (nullopt: no answer) and whether the server must then
        // be reached.
        struct Case
        {
            std::optional<QString> given;
            bool reached;
        };
        // Three cases in turn: no answer, a wrong password, and the right one.
        for (const Case &c :
             {Case{std::nullopt, false}, Case{QStringLiteral("sbagliata"), false}, Case{right, true}}) {
            data::ServerArchive s = base;
            int asked = 0;
            QString error;
            // Connects to the server's postgres database. The callback counts how often a password
            // is asked for.
            const bool ok = tools::reachServer(
                s, QStringLiteral("postgres"),
                [&](const data::ServerArchive &) {
                    ++asked;
                    return c.given;
                },
                &error);
            QCOMPARE(ok, c.reached);
            // Exactly one question in every case: a wrong answer is not asked again, and a right
            // one is not asked twice.
            QCOMPARE(asked, 1);
            if (!ok) {
                QVERIFY2(error.contains(QLatin1String("password")), qPrintable(error));
                continue;
            }
            // On success the password is stored in s, and that same s is then enough for a new
            // plain connection.
            QCOMPARE(s.password, *right);
            data::Database db;
            db.openServer(s, false);
            QCOMPARE(db.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        }
    }

    // A demo desk with the awkward values an archive collects, copied and compared value by value.
    void copyKeepsEveryValue()
    {
        QTemporaryDir dir;
        QString err;
        QVERIFY2(makeSqliteFolder(dir.path(), true, &err), qPrintable(err));
        {
            data::Database lite;
            lite.open(archiveFile(dir.path()));
            // One customer with an apostrophe in the name, an empty Via, a NULL Citta, and notes
            // with a newline, accented letters, curly quotes and a backslash.
            lite.run(
                QStringLiteral(
                    "INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Notes) VALUES (?, '', NULL, ?)"),
                {QStringLiteral("D'Annunzio Gabriele"),
                 QStringLiteral("riga uno\nriga due: è così, “virgolette” e \\ barra")});
            // A customer added and deleted: its key is never given out again.
            lite.run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Da cancellare')"));
            // SQLite's sqlite_sequence still remembers the deleted key, so highestKeyEver counts
            // it later.
            lite.run(QStringLiteral("DELETE FROM Anagrafica_Cliente WHERE Cliente = 'Da cancellare'"));
            // A cost above the 32-bit range, which must survive as a 64-bit value.
            lite.run(QStringLiteral(
                "UPDATE interventi_manutenzione SET Costo = 98765432101234 WHERE Id_intervento = 1"));
            // Two rates that have no exact decimal form, so only a copy that keeps all double bits
            // can pass sameValue.
            lite.run(QStringLiteral("INSERT INTO Mastrino (Iva) VALUES (?), (?)"), {0.1 + 0.2, 1.0 / 3.0});
            // Bookings, the active one by type and a cancelled one with its reason: copied as they are.
            lite.run(QStringLiteral(
                "INSERT INTO Prenotazione (Id_Veicolo, Tipo_Veicolo, Nominativo, Telefono, Dal, "
                "Al, Tariffa, Stato, Motivo) VALUES (NULL, 'Auto', 'Verdi Luca', '340 111', "
                "'2030-06-12 10:00', '2030-06-14 18:00', 450000, 'attiva', NULL), (1, 'Auto', "
                "NULL, NULL, '2030-06-12 10:00', '2030-06-13 10:00', 0, 'annullata', "
                "'l''auto è in officina')"));
            // A number in the schema notes' untyped column, kept by SQLite as a number.
            lite.run(QStringLiteral("INSERT INTO tarvio_meta (chiave, valore) VALUES ('prova', 7)"));
            // A gap in the rows of a table without a key: the later rows keep their numbers.
            lite.run(QStringLiteral("DELETE FROM Estensione_Veicolo WHERE rowid = 3"));
        }
        // The file's hash before the copy. The copy must only read it.
        const QByteArray before = fileHash(archiveFile(dir.path()));
        test::ServerDatabase sdb;
        QVERIFY2(sdb.ok(), qPrintable(sdb.error()));

        // The copy runs in-process here, so its counts and report can be checked directly.
        const tools::ServerCopy copy = tools::copyToServer(dir.path(), sdb.archive());
        QVERIFY2(copy.ok, qPrintable(copy.error + QLatin1Char('\n') + copy.report()));
        QCOMPARE(fileHash(archiveFile(dir.path())), before);

        data::Database lite;
        lite.open(archiveFile(dir.path()));
        data::Database server;
        server.openServer(sdb.archive());
        QStringList reported;
        // Each reported table carries the SQLite row count it read (source) and the count found on
        // the server afterwards, and both must equal a fresh count of the file.
        for (const tools::TableCount &t : copy.counts) {
            reported << t.table;
            const qint64 rows =
                lite.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t.table)).toLongLong();
            QCOMPARE(t.source, rows);
            QCOMPARE(t.server, rows);
            QVERIFY2(copy.report().contains(t.table), qPrintable(copy.report()));
        }
        // The report lists exactly the copied tables, in the same order.
        QCOMPARE(reported, copiedTables());
        for (const QString &table : copiedTables()) {
            const QString difference = compareTable(lite, server, table);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
        // An empty text stays empty, a missing one stays missing.
        auto q =
            server.run(QStringLiteral("SELECT Via IS NULL, Via = '', Citta IS NULL FROM Anagrafica_Cliente "
                                      "WHERE Cliente = ?"),
                       {QStringLiteral("D'Annunzio Gabriele")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toBool(), false);
        QCOMPARE(q.value(1).toBool(), true);
        QCOMPARE(q.value(2).toBool(), true);

        // A row written at a desk after the move gets a key above every key the archive ever gave out.
        const struct
        {
            const char *table;
            const char *insert;
        } inserts[] = {
            {"Anagrafica_Cliente", "INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Nuovo')"},
            {"Noleggio_Veicolo", "INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio) VALUES (1)"},
            {"Agenda", "INSERT INTO Agenda (Paziente) VALUES ('Nuovo')"},
            {"Mastrino", "INSERT INTO Mastrino (Iva) VALUES (8)"},
            {"citta", "INSERT INTO citta (citta) VALUES ('Nuova')"},
            {"Estensione_Veicolo", "INSERT INTO Estensione_Veicolo (Relazione) VALUES (1)"},
        };
        for (const auto &i : inserts) {
            const QString table = QString::fromLatin1(i.table);
            // Read from the SQLite file, which still holds the pre-copy state, including deleted
            // keys.
            const qint64 highest = highestKeyEver(lite, table);
            // Every listed table must have had at least one key given out, or the +1 check below
            // would prove nothing.
            QVERIFY(highest > 0);
            server.run(QString::fromLatin1(i.insert));
            const qint64 key = server.lastInsertId();
            // The server's next key must follow the highest ever given, so after the deleted
            // customer the key is that deleted key + 1 and never reuses it.
            QVERIFY2(key == highest + 1,
                     qPrintable(QStringLiteral("%1: %2 dopo %3").arg(table).arg(key).arg(highest)));
        }
    }

    // A target that already holds tables is refused and left as it was; the folder keeps its file.
    void copyRefusesNonEmptyDatabase_data()
    {
        // A foreign table, or a real program archive with one customer already in it.
        QTest::addColumn<bool>("archiveThere");
        QTest::newRow("una tabella estranea") << false;
        QTest::newRow("un archivio del programma") << true;
    }

    void copyRefusesNonEmptyDatabase()
    {
        QFETCH(bool, archiveThere);
        QTemporaryDir dir;
        QString err;
        QVERIFY2(makeSqliteFolder(dir.path(), true, &err), qPrintable(err));
        test::ServerDatabase sdb;
        QVERIFY2(sdb.ok(), qPrintable(sdb.error()));
        {
            data::Database db;
            if (archiveThere) {
                // createServer builds a program archive on the server, and then one customer is
                // added so the contents can be checked afterwards.
                db.createServer(sdb.archive());
                db.run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Già qui')"));
            } else {
                db.openServer(sdb.archive(), false);
                db.run(QStringLiteral("CREATE TABLE altro (x BIGINT)"));
                db.run(QStringLiteral("INSERT INTO altro VALUES (1)"));
            }
        }
        // Tables and the file's hash, taken before the attempt, to show that neither changes.
        const QStringList tablesBefore = serverTables(sdb.archive());
        const QByteArray before = fileHash(archiveFile(dir.path()));

        QStringList args{QStringLiteral("copia-su-server"), dir.path()};
        // --usa-server is given as well, so the refusal must also stop the folder from switching
        // to the server.
        args << serverArgs(sdb.archive()) << QStringLiteral("--usa-server");
        const Run r = runAdmin(args, m_program.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("contiene già delle tabelle")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QLatin1String("Copia annullata")), qPrintable(r.err));

        // The server keeps the same tables and the same single row as before.
        QCOMPARE(serverTables(sdb.archive()), tablesBefore);
        data::Database db;
        db.openServer(sdb.archive(), false);
        if (archiveThere)
            QCOMPARE(db.scalar(QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente")).toString(),
                     QStringLiteral("Già qui"));
        else
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM altro")).toInt(), 1);
        // The folder still points at its SQLite file, unchanged byte for byte.
        QVERIFY(!data::archive::isServerFolder(dir.path()));
        QCOMPARE(fileHash(archiveFile(dir.path())), before);
    }

    // A row the server cannot take, early or late in the copy: nothing stays on the server.
    void copyRefusedRowLeavesNothing_data()
    {
        // Each row writes, through SQLite's flexible typing, a value the server's typed column
        // refuses, together with the table the error must name.
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("table");
        // Text stored in a numeric column of a table near the start of the copy.
        QTest::newRow("testo in un numero")
            << "UPDATE Veicoli_anagrafica SET Km_Iniziali = 'molti' WHERE Id_Veicolo = 3"
            << "Veicoli_anagrafica";
        QTest::newRow("decimale in un numero intero")
            << "UPDATE Noleggio_Veicolo SET Per_Giorni = 2.5 WHERE Id_Noleggio = 2"
            << "Noleggio_Veicolo";
        // A table near the end of the copy, so many tables are already written when the row is
        // refused.
        QTest::newRow("testo in un reale, tra le ultime tabelle")
            << "UPDATE Aliquota SET Aliquota = 'ventidue'"
            << "Aliquota";
    }

    void copyRefusedRowLeavesNothing()
    {
        QFETCH(QString, spoil);
        QFETCH(QString, table);
        QTemporaryDir dir;
        QString err;
        QVERIFY2(makeSqliteFolder(dir.path(), true, &err), qPrintable(err));
        {
            data::Database lite;
            lite.open(archiveFile(dir.path()));
            // The spoiled row is written before the file hash is taken, so the hash check below
            // covers the copy alone.
            lite.run(spoil);
        }
        const QByteArray before = fileHash(archiveFile(dir.path()));
        test::ServerDatabase sdb;
        QVERIFY2(sdb.ok(), qPrintable(sdb.error()));

        const tools::ServerCopy copy = tools::copyToServer(dir.path(), sdb.archive());
        QVERIFY(!copy.ok);
        // The error names the table whose row was refused.
        QVERIFY2(copy.error.contains(table), qPrintable(copy.error));
        // The report shows how far the copy got before it was taken back.
        const qsizetype refused = copiedTables().indexOf(table);
        // The report keeps an entry for every table, even the ones never reached.
        QCOMPARE(copy.counts.size(), copiedTables().size());
        for (qsizetype i = 0; i < copy.counts.size(); ++i) {
            if (i < refused)
                QCOMPARE(copy.counts.at(i).server, copy.counts.at(i).source);
            else
                QCOMPARE(copy.counts.at(i).server, -1);
        }
        // No table and no sequence remain, so everything written before the refusal was undone.
        QCOMPARE(serverTables(sdb.archive()), QStringList());
        QCOMPARE(serverSequences(sdb.archive()), 0);
        QCOMPARE(fileHash(archiveFile(dir.path())), before);
    }

    // The invoice counters the desk kept beside the program (prog_fat.ini, Config.ini) go in with the
    // copy: each of the new archive's (1 when made) becomes the larger of the two, and the tool says
    // so. The desk's files are only read. A copy that is refused carries nothing, counters included.
    void copyCarriesInvoiceCounters_data()
    {
        // Each value is written under its section and key. "42/2024" and "00017" show how
        // handwritten values are read, and 0 counts as no counter.
        QTest::addColumn<QString>("deskNumber");      // prog_fat.ini (empty: no file)
        QTest::addColumn<QString>("deskProgressive"); // Config.ini (empty: no file)
        QTest::addColumn<QString>("spoil");           // a row the server refuses (empty: none)
        QTest::addColumn<qint64>("number");           // on the server afterwards
        QTest::addColumn<qint64>("progressive");
        QTest::addColumn<QStringList>("deskShown"); // the desk's two values as the tool names them
        QTest::newRow("la postazione più avanti")
            << "42"
            << "17" << QString() << qint64(42) << qint64(17) << QStringList{"42", "17"};
        QTest::newRow("come scritti a mano")
            << "42/2024"
            << "00017" << QString() << qint64(42) << qint64(17) << QStringList{"42", "17"};
        QTest::newRow("uno dietro all'archivio")
            << "0"
            << "9" << QString() << qint64(1) << qint64(9) << QStringList{"nessuno", "9"};
        QTest::newRow("nessun contatore accanto al programma")
            << QString() << QString() << QString() << qint64(1) << qint64(1)
            << QStringList{"nessuno", "nessuno"};
        // A refused copy: -1 marks that no counter may be checked, and nothing at all may be
        // printed about the counters.
        QTest::newRow("copia rifiutata")
            << "42"
            << "17"
            << "UPDATE Aliquota SET Aliquota = 'ventidue'" << qint64(-1) << qint64(-1) << QStringList();
    }

    void copyCarriesInvoiceCounters()
    {
        QFETCH(QString, deskNumber);
        QFETCH(QString, deskProgressive);
        QFETCH(QString, spoil);
        QFETCH(qint64, number);
        QFETCH(qint64, progressive);
        QFETCH(QStringList, deskShown);
        // A program folder of its own, so the ini files sit beside this run's tool only.
        QTemporaryDir dir, program;
        QString err;
        QVERIFY2(makeSqliteFolder(dir.path(), true, &err), qPrintable(err));
        if (!spoil.isEmpty()) {
            data::Database lite;
            lite.open(archiveFile(dir.path()));
            lite.run(spoil);
        }
        const QString numberFile = QDir(program.path()).filePath(QStringLiteral("prog_fat.ini"));
        const QString progressiveFile = QDir(program.path()).filePath(QStringLiteral("Config.ini"));
        // A missing ini file is kept missing, which gives the "nessuno" (none) case.
        if (!deskNumber.isEmpty())
            QVERIFY(data::settings::scriviIni(numberFile, QStringLiteral("Prog_Fattura_elettronica"),
                                              QStringLiteral("Numero_Fattura_elettronica"), deskNumber));
        if (!deskProgressive.isEmpty())
            QVERIFY(data::settings::scriviIni(progressiveFile, QStringLiteral("Prog_Invio"),
                                              QStringLiteral("progressivo"), deskProgressive));
        // Both hashes may be of missing files, which then compare equal as empty arrays.
        const QByteArray numberBefore = fileHash(numberFile), progressiveBefore = fileHash(progressiveFile);
        test::ServerDatabase sdb;
        QVERIFY2(sdb.ok(), qPrintable(sdb.error()));

        QStringList args{QStringLiteral("copia-su-server"), dir.path()};
        args << serverArgs(sdb.archive());
        const Run r = runAdmin(args, program.path());
        // The desk's files are only read.
        QCOMPARE(fileHash(numberFile), numberBefore);
        QCOMPARE(fileHash(progressiveFile), progressiveBefore);
        // A negative expectation stands for the refused copy.
        if (number < 0) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QLatin1String("Copia annullata")), qPrintable(r.err));
            // The counter report must appear in neither output stream.
            QVERIFY2(!QString(r.out + r.err).contains(QLatin1String("Contatori delle fatture")),
                     qPrintable(r.out));
            QCOMPARE(serverTables(sdb.archive()), QStringList());
            return;
        }
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        data::Database server;
        server.openServer(sdb.archive());
        // Each counter is read by name. The archive starts each at 1, and the value kept is the
        // larger of that and the desk's value. For example, 42 against 1 gives 42, and 0 against 1
        // gives 1.
        const QString get = QStringLiteral("SELECT Valore FROM contatori_fattura WHERE Contatore = ?");
        QCOMPARE(server.scalar(get, {QStringLiteral("Numero_Fattura_elettronica")}).toLongLong(), number);
        QCOMPARE(server.scalar(get, {QStringLiteral("progressivo")}).toLongLong(), progressive);
        // Exactly the two counters, with no duplicate rows.
        QCOMPARE(server.scalar(QStringLiteral("SELECT count(*) FROM contatori_fattura")).toInt(), 2);
        QVERIFY2(r.out.contains(QStringLiteral("Contatori delle fatture")), qPrintable(r.out));
        // What the archive proposes now, beside what the desk's files said.
        QVERIFY2(r.out.contains(QRegularExpression(
                     QStringLiteral("prossimo numero di fattura +%1 \\(prog_fat.ini: %2\\)")
                         .arg(number)
                         .arg(deskShown.at(0)))),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains(QRegularExpression(
                     QStringLiteral("prossimo progressivo di invio +%1 \\(Config.ini: %2\\)")
                         .arg(progressive)
                         .arg(deskShown.at(1)))),
                 qPrintable(r.out));
        // The report names the program folder in native separators and with its trailing
        // separator.
        QVERIFY2(r.out.contains(QDir::toNativeSeparators(data::appstate::withSeparator(program.path()))),
                 qPrintable(r.out));
    }

    // An archive of an older program is copied as this program would bring it up to date, without
    // writing the file; one of a newer program is refused before the server is touched.
    void copySchemaVersions_data()
    {
        // Version 2 is older and must be copied. One above the current version must be refused.
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("copied");
        QTest::newRow("più vecchio") << 2 << true;
        QTest::newRow("più recente") << data::schema::kCurrentVersion + 1 << false;
    }

    void copySchemaVersions()
    {
        QFETCH(int, version);
        QFETCH(bool, copied);
        QTemporaryDir dir;
        QString err;
        QVERIFY2(makeSqliteFolder(dir.path(), true, &err), qPrintable(err));
        {
            data::Database lite;
            lite.open(archiveFile(dir.path()));
            // The version is stored as text in tarvio_meta's value column.
            lite.run(QStringLiteral("UPDATE tarvio_meta SET valore = ? WHERE chiave = 'schema_version'"),
                     {QString::number(version)});
            if (version < data::schema::kCurrentVersion) {
                // Version 2 had no included kilometres.
                lite.run(QStringLiteral("ALTER TABLE Estensione_Veicolo DROP COLUMN Km_Inclusi"));
                lite.run(QStringLiteral("ALTER TABLE Noleggio_Veicolo DROP COLUMN Km_Inclusi"));
            }
        }
        const QByteArray before = fileHash(archiveFile(dir.path()));
        test::ServerDatabase sdb;
        QVERIFY2(sdb.ok(), qPrintable(sdb.error()));

        const tools::ServerCopy copy = tools::copyToServer(dir.path(), sdb.archive());
        QCOMPARE(copy.ok, copied);
        // Either way the file keeps its hash: the upgrade happens only on the server copy.
        QCOMPARE(fileHash(archiveFile(dir.path())), before);
        if (!copied) {
            QVERIFY2(copy.error.contains(QStringLiteral("più recente")), qPrintable(copy.error));
            // A refused newer archive leaves the server without any table.
            QCOMPARE(serverTables(sdb.archive()), QStringList());
            return;
        }
        data::Database server;
        server.openServer(sdb.archive());
        // The server copy is at the current version and has the column the upgrade adds.
        QCOMPARE(data::schema::version(server), data::schema::kCurrentVersion);
        QVERIFY(server.hasColumn(QStringLiteral("Noleggio_Veicolo"), QStringLiteral("Km_Inclusi")));
        // The upgrade keeps every rental row of the file.
        QCOMPARE(server.scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo")).toLongLong(),
                 copy.counts.at(copiedTables().indexOf(QStringLiteral("Noleggio_Veicolo"))).source);
        data::Database lite;
        // The file still reports the version written into it, so the upgrade was not written back.
        lite.open(archiveFile(dir.path()), false);
        QCOMPARE(data::schema::version(lite), version);
    }

    // The command as the operator runs it: the copy, its report, and the folder moved onto the server.
    void commandLineCopy()
    {
        QTemporaryDir dir;
        QString err;
        QVERIFY2(makeSqliteFolder(dir.path(), true, &err), qPrintable(err));
        const QByteArray before = fileHash(archiveFile(dir.path()));
        test::ServerDatabase sdb;
        QVERIFY2(sdb.ok(), qPrintable(sdb.error()));

        QStringList args{QStringLiteral("copia-su-server"), dir.path()};
        args << serverArgs(sdb.archive());
        // Without the trailing --user pair the command is a usage error (exit 2) and must not
        // touch the server.
        const Run missing = runAdmin(args.mid(0, args.size() - 2), m_program.path());
        QCOMPARE(missing.exitCode, 2);
        QVERIFY(serverTables(sdb.archive()).isEmpty());

        // Appends --usa-server to the full argument list, so the folder is also moved onto the
        // server.
        const Run r = runAdmin(args << QStringLiteral("--usa-server"), m_program.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QLatin1String("Copia completata")), qPrintable(r.out));
        data::Database lite;
        lite.open(archiveFile(dir.path()), false);
        const qint64 towns = lite.scalar(QStringLiteral("SELECT count(*) FROM citta")).toLongLong();
        // The report line for citta shows the same count twice, for the file and for the server,
        // separated by padding.
        QVERIFY2(r.out.contains(QRegularExpression(QStringLiteral("\\ncitta +%1 +%1\\n").arg(towns))),
                 qPrintable(r.out));

        // The folder now names the server archive, while its SQLite file stays as it was.
        QVERIFY(data::archive::isServerFolder(dir.path()));
        QCOMPARE(fileHash(archiveFile(dir.path())), before);
        data::Database db;
        data::archive::open(db, dir.path());
        QCOMPARE(db.engine(), data::Engine::PostgreSQL);
        // Opening the folder reaches the very database the copy filled.
        QCOMPARE(db.server().database, sdb.archive().database);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toLongLong(),
                 lite.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toLongLong());
    }
};

// Test entry point with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestAdminServer)
#include "tst_admin_server.moc"
