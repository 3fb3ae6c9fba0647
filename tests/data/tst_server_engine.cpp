// The archive on either engine: the same schema, keys, errors and upgrades on an SQLite file and on
// a PostgreSQL database; and what only a server has: a database chosen by name, a password, a
// connection that can go away.
#include "data/archive.h"
#include "data/database.h"
#include "data/schema.h"
#include "tests/common/server_test.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using data::Database;
using data::EngineError;

namespace {

QStringList columns(const Database &db, const QString &table)
{
    QStringList out;
    if (db.engine() == data::Engine::PostgreSQL) {
        auto q = db.run(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns WHERE "
                                       "table_schema = current_schema() AND table_name = LOWER(?) "
                                       "ORDER BY ordinal_position"),
                        {table});
        while (q.next())
            out << q.value(0).toString().toLower();
        return out;
    }
    auto q = db.run(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (q.next())
        out << q.value(0).toString().toLower();
    return out;
}

bool hasIndex(const Database &db, const QString &name)
{
    if (db.engine() == data::Engine::PostgreSQL)
        return db.scalar(
                     QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                                    "indexname = LOWER(?)"),
                     {name})
                   .toInt() > 0;
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                     {name})
               .toInt() > 0;
}

// How many statements are prepared on the server session of `db` with `text` in them (the driver
// writes `?` as $1, $2 ...).
int preparedOnSession(const Database &db, const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return db
        .scalar(
            QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE strpos(statement, '%1') > 0")
                .arg(quoted))
        .toInt();
}

QStringList names(QSqlQuery q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int errorNumber(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EngineError &e) {
        return e.number();
    }
    return -1;
}

} // namespace

class TestServerEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestArchive> m_archive;
    std::unique_ptr<Database> m_db;

private slots:
    void init()
    {
        m_archive = std::make_unique<test::TestArchive>();
        m_db = std::make_unique<Database>();
        m_archive->create(*m_db);
    }
    void cleanup()
    {
        m_db.reset();
        m_archive.reset();
    }

    // Every table has the same columns in the same order as on an SQLite file; a key-less table has
    // its trailing rowid on the server.
    void sameSchemaAsAFile()
    {
        if (!m_archive->onServer())
            QSKIP("only on a PostgreSQL archive (TARVIO_TEST_ENGINE=postgresql)");
        QTemporaryDir dir;
        Database file;
        file.create(dir.filePath(QStringLiteral("a.mdb")));
        const QStringList tables = QStringList{QStringLiteral("tarvio_meta")} + data::schema::tableNames();
        for (const QString &table : tables) {
            QStringList expected = columns(file, table);
            QVERIFY2(!expected.isEmpty(), qPrintable(table));
            const bool keyless =
                !file.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE pk > 0"),
                             {table})
                     .toInt();
            if (keyless)
                expected << QStringLiteral("rowid");
            QCOMPARE(columns(*m_db, table), expected);
        }
        QCOMPARE(data::schema::version(*m_db), data::schema::kCurrentVersion);
        // Money in ten-thousandths of a euro goes past 32 bits.
        m_db->run(QStringLiteral("INSERT INTO Noleggio_Veicolo (Totale_complessivo) VALUES (?)"),
                  {qlonglong(90000000000LL)});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Totale_complessivo FROM Noleggio_Veicolo")).toLongLong(),
                 90000000000LL);
    }

    // A deleted key is never handed out again, and the key of the row just written is known.
    void keysAreNeverReused()
    {
        qint64 last = 0;
        for (const char *name : {"Uno", "Due", "Tre"}) {
            m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES (?)"),
                      {QString::fromLatin1(name)});
            const qint64 id = m_db->lastInsertId();
            QVERIFY(id > last);
            last = id;
        }
        m_db->run(QStringLiteral("DELETE FROM Anagrafica_Cliente WHERE Id_Cliente = ?"), {last});
        m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Quattro')"));
        QCOMPARE(m_db->lastInsertId(), last + 1);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente WHERE Id_Cliente = ?"),
                              {last + 1})
                     .toString(),
                 QStringLiteral("Quattro"));
    }

    // The windows test the error numbers, not the engine's texts.
    void errorsHaveTheSameNumbers()
    {
        m_db->run(QStringLiteral("INSERT INTO password (nome_utente, password) VALUES ('anna', 'x')"));
        QCOMPARE(errorNumber([&] {
                     m_db->run(
                         QStringLiteral("INSERT INTO password (nome_utente, password) VALUES ('anna', 'y')"));
                 }),
                 int(data::ErrDuplicateKey));
        QCOMPARE(errorNumber([&] { m_db->run(QStringLiteral("SELEC Cliente FROM Anagrafica_Cliente")); }),
                 int(data::ErrSyntax));
        // A failed statement inside a transaction undoes the whole of it.
        QCOMPARE(errorNumber([&] {
                     m_db->transaction([&] {
                         m_db->run(QStringLiteral("INSERT INTO password (nome_utente) VALUES ('bruno')"));
                         m_db->run(QStringLiteral("INSERT INTO password (nome_utente) VALUES ('anna')"));
                     });
                 }),
                 int(data::ErrDuplicateKey));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM password")).toInt(), 1);
    }

    // Values bound as yes/no, dates and times are stored as the same text and numbers on both.
    void boundValuesStoreAlike()
    {
        m_db->run(QStringLiteral(
                      "INSERT INTO Memo (Avvisami, Attivo, Data_Memo, Ora_Memo, Nota) VALUES (?,?,?,?,?)"),
                  {true, false, QDate(2026, 12, 13), QTime(9, 5), QStringLiteral("L'auto è pronta\nalle 9")});
        auto q = m_db->run(QStringLiteral("SELECT Avvisami, Attivo, Data_Memo, Ora_Memo, Nota FROM Memo"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), 1);
        QCOMPARE(q.value(1).toLongLong(), 0);
        QCOMPARE(q.value(2).toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("09:05:00.000"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("L'auto è pronta\nalle 9"));
        // Letters fold in any alphabet, as the stores' "contains, in any case" searches expect.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT LOWER(?)"), {QStringLiteral("ÈRCOLE Ünal")}).toString(),
                 QStringLiteral("èrcole ünal"));
    }

    // An archive of an older version is brought up to date when opened, on either engine.
    void olderArchiveIsUpgraded()
    {
        for (const char *index :
             {"idx_noleggio_rientro", "idx_noleggio_rientro_effettivo", "idx_veicolo_targa"})
            m_db->run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
        for (const char *table : {"Estensione_Veicolo", "Noleggio_Veicolo"})
            m_db->run(QStringLiteral("ALTER TABLE %1 DROP COLUMN Km_Inclusi").arg(QLatin1String(table)));
        m_db->run(QStringLiteral("ALTER TABLE Veicoli_anagrafica DROP COLUMN Colore"));
        m_db->run(QStringLiteral("ALTER TABLE responsabile DROP COLUMN Cittadinanza"));
        m_db->run(QStringLiteral("DROP TABLE cargos_invii"));
        m_db->run(QStringLiteral("UPDATE tarvio_meta SET valore = '1' WHERE chiave = 'schema_version'"));
        QVERIFY(!hasIndex(*m_db, QStringLiteral("idx_veicolo_targa")));
        QVERIFY(!m_db->hasColumn(QStringLiteral("Noleggio_Veicolo"), QStringLiteral("Km_Inclusi")));
        m_db->close();

        m_archive->open(*m_db);
        QCOMPARE(data::schema::version(*m_db), data::schema::kCurrentVersion);
        for (const char *index :
             {"idx_noleggio_rientro", "idx_noleggio_rientro_effettivo", "idx_veicolo_targa"})
            QVERIFY2(hasIndex(*m_db, QLatin1String(index)), index);
        for (const char *table : {"Estensione_Veicolo", "Noleggio_Veicolo"})
            QVERIFY2(m_db->hasColumn(QLatin1String(table), QStringLiteral("Km_Inclusi")), table);
        QVERIFY(m_db->hasColumn(QStringLiteral("Veicoli_anagrafica"), QStringLiteral("Colore")));
        QVERIFY(m_db->hasColumn(QStringLiteral("responsabile"), QStringLiteral("Cittadinanza")));
        QVERIFY(m_db->hasTable(QStringLiteral("cargos_invii")));
        // A newer archive is refused, and left as it is.
        m_db->run(QStringLiteral("UPDATE tarvio_meta SET valore = '99' WHERE chiave = 'schema_version'"));
        m_db->close();
        QCOMPARE(errorNumber([&] { m_archive->open(*m_db); }), int(data::ErrOther));
        QVERIFY(!m_db->isOpen());
    }

    // The connection drops: the operator gets the Italian message, what was committed is there, and
    // the next statement connects again without restarting.
    void lostConnectionIsSaidAndMended()
    {
        if (!m_archive->onServer())
            QSKIP("only on a PostgreSQL archive (TARVIO_TEST_ENGINE=postgresql)");
        m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Confermato')"));
        test::cutOtherSessions(*m_db);
        try {
            m_db->run(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente"));
            QFAIL("the statement on a cut connection went through");
        } catch (const EngineError &e) {
            QCOMPARE(e.number(), int(data::ErrConnectionLost));
            QVERIFY(e.description().startsWith(data::connectionLostMessage()));
        }
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente")).toString(),
                 QStringLiteral("Confermato"));

        // Cut in the middle of a transaction: none of it is kept, the next one works.
        QCOMPARE(
            errorNumber([&] {
                m_db->transaction([&] {
                    m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Perso')"));
                    test::cutOtherSessions(*m_db);
                    m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Perso 2')"));
                });
            }),
            int(data::ErrConnectionLost));
        m_db->transaction(
            [&] { m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Dopo')")); });
        auto q = m_db->run(QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente ORDER BY Id_Cliente"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, (QStringList{QStringLiteral("Confermato"), QStringLiteral("Dopo")}));
    }

    // Whichever step meets the dropped connection (a statement sent as it is, one prepared with values
    // or named values, the start or the end of a transaction), it is told the same way, and the next
    // statement connects again instead of failing on the dead connection a second time.
    void lostConnectionIsSeenFromEveryStep()
    {
        if (!m_archive->onServer())
            QSKIP("only on a PostgreSQL archive (TARVIO_TEST_ENGINE=postgresql)");
        const QString count = QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente WHERE Cliente <> ?");
        const struct
        {
            const char *step;
            std::function<void()> work;
        } steps[] = {
            {"statement without values",
             [&] { m_db->run(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")); }},
            {"statement with values", [&] { m_db->run(count, {QStringLiteral("x")}); }},
            {"statement with values prepared before",
             [&] {
                 m_db->run(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente WHERE Cliente = ?"),
                           {QStringLiteral("x")});
             }},
            {"statement with named values",
             [&] {
                 m_db->runNamed(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente WHERE Cliente <> :c"),
                                {{QStringLiteral("c"), QStringLiteral("x")}});
             }},
            {"start of a transaction", [&] { m_db->transaction([] {}); }},
            {"end of a transaction", [&] { m_db->transaction([&] { test::cutOtherSessions(*m_db); }); }},
        };
        for (const auto &s : steps) {
            m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES (?)"),
                      {QString::fromLatin1(s.step)});
            test::cutOtherSessions(*m_db);
            try {
                s.work();
                QFAIL(qPrintable(QStringLiteral("%1: went through a cut connection").arg(s.step)));
            } catch (const EngineError &e) {
                QVERIFY2(e.number() == data::ErrConnectionLost,
                         qPrintable(s.step + QStringLiteral(": ") + e.description()));
                QVERIFY2(e.description().startsWith(data::connectionLostMessage()), s.step);
            }
            QVERIFY2(m_db->scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente WHERE Cliente = ?"),
                                  {QString::fromLatin1(s.step)})
                             .toInt() == 1,
                     s.step);
        }
    }

    // A statement with values is prepared once per connection and run again with other values: each
    // run gives the rows of its own values, positional or named, and what one leaves unread does not
    // show up in the next.
    void statementsAreKeptAndRunWithNewValues()
    {
        if (!m_archive->onServer())
            QSKIP("only on a PostgreSQL archive (TARVIO_TEST_ENGINE=postgresql)");
        for (const char *name : {"Anna", "Bruno", "Carla", "Bruna"})
            m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES (?)"),
                      {QString::fromLatin1(name)});
        const QString byStart = QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente WHERE Cliente LIKE ? "
                                               "ORDER BY Cliente");
        const struct
        {
            const char *start;
            QStringList expected;
        } cases[] = {
            {"Br%", {QStringLiteral("Bruna"), QStringLiteral("Bruno")}},
            {"A%", {QStringLiteral("Anna")}},
            {"Z%", {}},
            {"%a", {QStringLiteral("Anna"), QStringLiteral("Bruna"), QStringLiteral("Carla")}},
        };
        for (const auto &c : cases) {
            QCOMPARE(names(m_db->run(byStart, {QString::fromLatin1(c.start)})), c.expected);
            // Read only up to the first row: the next run starts from its own first row.
            auto partly = m_db->run(byStart, {QStringLiteral("%")});
            QVERIFY(partly.next());
            QCOMPARE(partly.value(0).toString(), QStringLiteral("Anna"));
        }
        const QString named = QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente WHERE Cliente = :nome");
        for (const char *name : {"Carla", "Anna", "Nessuno"})
            QCOMPARE(names(m_db->runNamed(named, {{QStringLiteral("nome"), QString::fromLatin1(name)}})),
                     QString::fromLatin1(name) == QLatin1String("Nessuno")
                         ? QStringList()
                         : QStringList{QString::fromLatin1(name)});
        QCOMPARE(preparedOnSession(*m_db, QStringLiteral("WHERE Cliente LIKE $1")), 1);
        QCOMPARE(preparedOnSession(*m_db, QStringLiteral("WHERE Cliente = $1")), 1);
        // Row changes report their own count each time.
        const QString rename = QStringLiteral("UPDATE Anagrafica_Cliente SET Via = ? WHERE Cliente LIKE ?");
        QCOMPARE(m_db->run(rename, {QStringLiteral("Via Roma"), QStringLiteral("Br%")}).numRowsAffected(), 2);
        QCOMPARE(m_db->run(rename, {QStringLiteral("Via Po"), QStringLiteral("Anna")}).numRowsAffected(), 1);
        QCOMPARE(m_db->run(rename, {QStringLiteral("Via Po"), QStringLiteral("Z%")}).numRowsAffected(), 0);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente WHERE Via = ?"),
                              {QStringLiteral("Via Roma")})
                     .toInt(),
                 2);
    }

    // A store walking the rows of a statement may run the same statement again for each row: the
    // inner runs do not disturb the rows still to be read outside.
    void sameStatementInsideItsOwnRows()
    {
        if (!m_archive->onServer())
            QSKIP("only on a PostgreSQL archive (TARVIO_TEST_ENGINE=postgresql)");
        for (const char *name : {"Anna", "Bruno", "Carla"})
            m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES (?)"),
                      {QString::fromLatin1(name)});
        const QString after = QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente WHERE Cliente > ? "
                                             "ORDER BY Cliente");
        QStringList seen;
        auto outer = m_db->run(after, {QStringLiteral("A")});
        while (outer.next()) {
            const QString name = outer.value(0).toString();
            seen << name + QLatin1Char(':') + names(m_db->run(after, {name})).join(QLatin1Char(','));
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("Anna:Bruno,Carla"), QStringLiteral("Bruno:Carla"),
                                    QStringLiteral("Carla:")}));
        QCOMPARE(names(m_db->run(after, {QStringLiteral("B")})),
                 (QStringList{QStringLiteral("Bruno"), QStringLiteral("Carla")}));
    }

    // A kept statement that fails (a refused row, a transaction already failed and rolled back) runs
    // again as soon as its values or its transaction allow.
    void failedStatementStaysUsable()
    {
        if (!m_archive->onServer())
            QSKIP("only on a PostgreSQL archive (TARVIO_TEST_ENGINE=postgresql)");
        const QString add = QStringLiteral("INSERT INTO password (nome_utente, password) VALUES (?, ?)");
        const QString find = QStringLiteral("SELECT count(*) FROM password WHERE nome_utente = ?");
        m_db->run(add, {QStringLiteral("anna"), QStringLiteral("x")});
        QCOMPARE(errorNumber([&] {
                     m_db->run(add, {QStringLiteral("anna"), QStringLiteral("y")});
                 }),
                 int(data::ErrDuplicateKey));
        m_db->run(add, {QStringLiteral("bruno"), QStringLiteral("y")});
        QCOMPARE(errorNumber([&] {
                     m_db->transaction([&] {
                         QCOMPARE(m_db->scalar(find, {QStringLiteral("anna")}).toInt(), 1);
                         m_db->run(add, {QStringLiteral("carla"), QStringLiteral("z")});
                         try {
                             m_db->run(add, {QStringLiteral("anna"), QStringLiteral("z")});
                         } catch (const EngineError &) {
                         }
                         // The transaction has failed: every statement is refused until it ends.
                         m_db->scalar(find, {QStringLiteral("carla")});
                     });
                 }),
                 int(data::ErrOther));
        QCOMPARE(m_db->scalar(find, {QStringLiteral("carla")}).toInt(), 0);
        m_db->transaction([&] { m_db->run(add, {QStringLiteral("carla"), QStringLiteral("z")}); });
        QCOMPARE(m_db->scalar(find, {QStringLiteral("carla")}).toInt(), 1);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM password")).toInt(), 3);
    }

    // A table changed after a statement on it was prepared: by this connection (an upgrade, inside
    // its transaction) or by another desk's. Reading all its columns again gives the new ones.
    void tableChangedUnderAKeptStatement()
    {
        if (!m_archive->onServer())
            QSKIP("only on a PostgreSQL archive (TARVIO_TEST_ENGINE=postgresql)");
        m_db->run(QStringLiteral("INSERT INTO password (nome_utente, password) VALUES ('anna', 'x')"));
        const QString all = QStringLiteral("SELECT * FROM password WHERE nome_utente = ?");
        const auto columnsOf = [&] {
            auto q = m_db->run(all, {QStringLiteral("anna")});
            return q.next() ? q.record().count() : -1;
        };
        const int before = columnsOf();
        QVERIFY(before > 0);
        m_db->transaction([&] {
            QCOMPARE(columnsOf(), before);
            m_db->run(QStringLiteral("ALTER TABLE password ADD COLUMN nota TEXT"));
            QCOMPARE(columnsOf(), before + 1);
        });
        QCOMPARE(columnsOf(), before + 1);

        Database otherDesk;
        otherDesk.openServer(m_db->server(), false);
        otherDesk.run(QStringLiteral("ALTER TABLE password ADD COLUMN nota2 TEXT"));
        QCOMPARE(columnsOf(), before + 2);
        // Inside a transaction the failed read cannot be repeated: it fails once, and the statement
        // is prepared again for the next one.
        otherDesk.run(QStringLiteral("ALTER TABLE password DROP COLUMN nota2"));
        QCOMPARE(errorNumber([&] { m_db->transaction([&] { columnsOf(); }); }), int(data::ErrOther));
        m_db->transaction([&] { QCOMPARE(columnsOf(), before + 1); });
    }

    // The prepared statements live with their connection: none is run on a connection made again
    // after a drop or after the archive was closed and opened, and the least used ones make room.
    void keptStatementsFollowTheConnection()
    {
        if (!m_archive->onServer())
            QSKIP("only on a PostgreSQL archive (TARVIO_TEST_ENGINE=postgresql)");
        m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Anna')"));
        const QString find = QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente WHERE Cliente = ?");
        QCOMPARE(m_db->scalar(find, {QStringLiteral("Anna")}).toInt(), 1);
        const data::ServerArchive server = m_db->server();
        m_db->close();
        m_db->openServer(server);
        QCOMPARE(m_db->scalar(find, {QStringLiteral("Anna")}).toInt(), 1);
        QCOMPARE(preparedOnSession(*m_db, QStringLiteral("WHERE Cliente = $1")), 1);

        // Many different statements: the oldest give way, the recent ones stay prepared.
        for (int i = 0; i < 300; ++i)
            QCOMPARE(m_db->scalar(QStringLiteral("SELECT ? + %1").arg(i), {1}).toInt(), i + 1);
        const int kept = m_db->scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toInt();
        QVERIFY2(kept > 0 && kept <= 100, qPrintable(QString::number(kept)));
        QCOMPARE(preparedOnSession(*m_db, QStringLiteral("SELECT $1 + 299")), 1);
        QCOMPARE(preparedOnSession(*m_db, QStringLiteral("SELECT $1 + 0")), 0);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT ? + 0"), {1}).toInt(), 1);

        // A long list is not kept in memory after it was read: its statement goes with it.
        m_db->transaction([&] {
            for (int i = 0; i < 500; ++i)
                m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES (?)"),
                          {QStringLiteral("Cliente %1").arg(i)});
        });
        const QString list = QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente WHERE Cliente <> ?");
        QCOMPARE(names(m_db->run(list, {QStringLiteral("Anna")})).size(), 500);
        QCOMPARE(preparedOnSession(*m_db, QStringLiteral("WHERE Cliente <> $1")), 0);
        QCOMPARE(names(m_db->run(list, {QStringLiteral("Anna")})).size(), 500);
    }

    // A database name cannot be bound: only plain identifiers reach the statement.
    void databaseNamesArePlain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << "tarvio_sede2" << true;
        QTest::newRow("capitals") << "Tarvio" << false;
        QTest::newRow("statement") << "x; DROP DATABASE postgres" << false;
        QTest::newRow("quote") << "x\"y" << false;
        QTest::newRow("leading digit") << "2tarvio" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("64 characters") << QString(64, QLatin1Char('a')) << false;
    }
    void databaseNamesArePlain()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(data::isPlainIdentifier(name), plain);
        if (plain || !m_archive->onServer())
            return;
        QString error;
        QVERIFY(!data::createServerDatabase(*test::testServer(), name, &error));
        QVERIFY(error.startsWith(QStringLiteral("Nome di database non valido")));
    }

    // A database that already holds tables is never written into.
    void archiveIsMadeOnlyInAnEmptyDatabase()
    {
        if (!m_archive->onServer())
            QSKIP("only on a PostgreSQL archive (TARVIO_TEST_ENGINE=postgresql)");
        m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Resta')"));
        Database other;
        data::ServerArchive s = m_db->server();
        QCOMPARE(errorNumber([&] { other.createServer(s); }), int(data::ErrOther));
        QVERIFY(!other.isOpen());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente")).toString(),
                 QStringLiteral("Resta"));
        // A database of some other program is not an archive.
        m_db->close();
        Database plain;
        plain.openServer(s, false);
        plain.run(QStringLiteral("DROP TABLE tarvio_meta"));
        plain.close();
        QCOMPARE(errorNumber([&] { other.openServer(s); }), int(data::ErrFileNotFound));
    }

    // Without a password the server's refusal is told apart, so the login can ask for one.
    void missingPasswordIsAskedFor()
    {
        if (!m_archive->onServer())
            QSKIP("only on a PostgreSQL archive (TARVIO_TEST_ENGINE=postgresql)");
        data::ServerArchive s = m_db->server();
        int without = 0;
        int wrong = 0;
        {
            test::EnvGuard keep("PGPASSFILE");
            qputenv("PGPASSFILE", "/dev/null");
            Database other;
            without = errorNumber([&] { other.openServer(s); });
            s.password = QStringLiteral("sbagliata");
            wrong = errorNumber([&] { other.openServer(s); });
        }
        QCOMPARE(without, int(data::ErrServerPassword));
        QCOMPARE(wrong, int(data::ErrServerPassword));
    }

    // The data folder names the server archive; the password never goes into it.
    void folderNamesTheServer()
    {
        QTemporaryDir dir;
        QVERIFY(!data::archive::isServerFolder(dir.path()));
        data::ServerArchive s;
        s.host = QStringLiteral("server.locale");
        s.port = 5433;
        s.database = QStringLiteral("tarvio");
        s.user = QStringLiteral("banco1");
        s.password = QStringLiteral("Segreta!");
        QString error;
        QVERIFY(data::archive::writeServer(dir.path(), s, &error));
        QVERIFY(data::archive::isServerFolder(dir.path()));
        const auto read = data::archive::readServer(dir.path(), &error);
        QVERIFY(read);
        QCOMPARE(read->host, s.host);
        QCOMPARE(read->port, 5433);
        QCOMPARE(read->database, s.database);
        QCOMPARE(read->user, s.user);
        QVERIFY(read->password.isEmpty());
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(data::archive::kServerFile)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("Segreta"));
        f.close();
        // A file without the database is refused with a message, not opened half-way.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[PostgreSQL]\r\nhost=server.locale\r\nutente=banco1\r\n");
        f.close();
        error.clear();
        QVERIFY(!data::archive::readServer(dir.path(), &error));
        QVERIFY(error.contains(QStringLiteral("host, porta, database e utente")));
        Database db;
        QCOMPARE(errorNumber([&] { data::archive::open(db, dir.path()); }), int(data::ErrOther));
    }
};

QTEST_GUILESS_MAIN(TestServerEngine)
#include "tst_server_engine.moc"
