// The fast row reader the long lists use: values by position as the engine holds them, parameters
// bound like Database::run's, engine errors as EngineError. With TARVIO_TEST_ENGINE=postgresql the
// same on a fresh database of the test server, where the reader goes through the Qt driver.
#include "tests/common/server_test.h"

#include "data/database.h"
#include "data/row_reader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Every test below only reads the three rows written in initTestCase. Their k values 1, 2 and 3
// give the order the expected results assume.
class TestRowReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // This is set only when the server engine is requested. cleanupTestCase closes m_db before
    // resetting this, so the connection is closed before the ServerDatabase it opened is
    // destroyed.
    std::unique_ptr<test::ServerDatabase> m_server;
    data::Database m_db;

private slots:
    // Picks the engine once for the whole run: a server test database when requested (skipping if
    // no test server is given), otherwise a new SQLite file in the temporary folder.
    void initTestCase()
    {
        if (test::serverEngineRequested()) {
            if (!test::testServer())
                test::skipWithoutServer();
            m_server = std::make_unique<test::ServerDatabase>();
            QVERIFY2(m_server->ok(), qPrintable(m_server->error()));
            m_db.openServer(m_server->archive(), false);
        } else {
            QVERIFY(m_dir.isValid());
            m_db.create(m_dir.filePath(QStringLiteral("prova.db")), false);
        }
        // Types both engines know: BIGINT is SQLite's INTEGER, DOUBLE PRECISION its REAL.
        m_db.run(QStringLiteral("CREATE TABLE t (k INTEGER, n BIGINT, s TEXT, r DOUBLE PRECISION)"));
        m_db.run(QStringLiteral("INSERT INTO t VALUES (1, ?, ?, ?)"),
                 {-1, QStringLiteral("Città d'Aosta €"), 2.5});
        // Row 2 is NULL in every value column. The NULL checks, the empty and zero defaults, and
        // the "<null>/" case below all depend on this row.
        m_db.run(QStringLiteral("INSERT INTO t VALUES (2, ?, ?, ?)"), {QVariant(), QVariant(), QVariant()});
        // 9000000000 does not fit in 32 bits, so binding it as qlonglong and reading it back with
        // toInt64 checks that all 64 bits survive.
        m_db.run(QStringLiteral("INSERT INTO t VALUES (3, ?, ?, ?)"),
                 {QVariant::fromValue<qlonglong>(9000000000LL), QStringLiteral("Via Roma"), 0.0});
    }

    void cleanupTestCase()
    {
        m_db.close();
        m_server.reset();
    }

    void valuesByPosition()
    {
        data::RowReader r(m_db, QStringLiteral("SELECT n, s, r FROM t ORDER BY k"));
        QVERIFY(r.next());
        QCOMPARE(r.toInt64(0), qint64(-1));
        QCOMPARE(r.text(1), QStringLiteral("Città d'Aosta €"));
        QCOMPARE(r.utf8(1), QByteArrayView(QStringLiteral("Città d'Aosta €").toUtf8()));
        QCOMPARE(r.text(0), QStringLiteral("-1"));
        QCOMPARE(r.text(2), QStringLiteral("2.5"));
        QVERIFY(!r.isNull(0));
        QVERIFY(r.next());
        QVERIFY(r.isNull(0));
        QVERIFY(r.isNull(1));
        // On NULL the readers give empty defaults instead of failing: an empty QString from text
        // and 0 from toInt64. Only isNull tells a NULL apart from a stored 0.
        QCOMPARE(r.text(1), QString());
        QCOMPARE(r.toInt64(0), qint64(0));
        QVERIFY(r.next());
        QCOMPARE(r.toInt64(0), qint64(9000000000LL));
        QCOMPARE(r.text(1), QStringLiteral("Via Roma"));
        QCOMPARE(r.utf8(1), QByteArrayView("Via Roma"));
        // Once the rows are used up, next keeps returning false on later calls.
        QVERIFY(!r.next());
        QVERIFY(!r.next());
    }

    // Every row's values are its own: a text read on one row never shows on the next, whichever
    // columns each row reads.
    void eachRowItsOwnValues()
    {
        data::RowReader r(m_db, QStringLiteral("SELECT s, n FROM t ORDER BY k DESC"));
        QStringList texts;
        // Reading in descending order puts the NULL row between two rows with text, so a text left
        // over from row 3 would show up there. Its NULL n reads as empty, giving "<null>/".
        while (r.next())
            texts << (r.isNull(0) ? QStringLiteral("<null>") : r.text(0)) + QLatin1Char('/') + r.text(1);
        QCOMPARE(texts, QStringList({QStringLiteral("Via Roma/9000000000"), QStringLiteral("<null>/"),
                                     QStringLiteral("Città d'Aosta €/-1")}));
    }

    void boundParameters_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        QTest::newRow("int") << QVariant(-1) << "SELECT s FROM t WHERE n = ?" << 1;
        QTest::newRow("long long") << QVariant::fromValue<qlonglong>(9000000000LL)
                                   << "SELECT s FROM t WHERE n = ?" << 1;
        QTest::newRow("text with apostrophe")
            << QVariant(QStringLiteral("Città d'Aosta €")) << "SELECT n FROM t WHERE s = ?" << 1;
        QTest::newRow("double") << QVariant(2.5) << "SELECT n FROM t WHERE r = ?" << 1;
        // Comparing with a bound NULL is never true in SQL, so even row 2, whose n is NULL, is not
        // returned.
        QTest::newRow("null matches nothing") << QVariant() << "SELECT n FROM t WHERE n = ?" << 0;
        // The plain "contains" pattern matches A-Z in any case on both engines.
        QTest::newRow("like pattern") << QVariant(data::escapeLike(QStringLiteral("d'a")))
                                      << "SELECT n FROM t WHERE s LIKE '%' || ? || '%' ESCAPE '\\'" << 1;
    }
    void boundParameters()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, sql);
        QFETCH(int, rows);
        // Each data row binds one value to the single placeholder, and only the number of rows
        // returned is compared.
        data::RowReader r(m_db, sql, {value});
        int n = 0;
        while (r.next())
            ++n;
        QCOMPARE(n, rows);
    }

    void engineErrors()
    {
        try {
            // Construction itself throws on a bad statement, so the error never waits for next.
            data::RowReader r(m_db, QStringLiteral("SELEC n FROM t"));
            QFAIL("a broken statement was accepted");
        } catch (const data::EngineError &e) {
            QCOMPARE(e.number(), int(data::ErrSyntax));
        }
        QVERIFY_THROWS_EXCEPTION(data::EngineError,
                                 data::RowReader(m_db, QStringLiteral("SELECT x FROM nessuna")));
        // A Database that was never opened or created is read too, and it must report
        // ErrFileNotFound.
        data::Database closed;
        try {
            data::RowReader r(closed, QStringLiteral("SELECT 1"));
            QFAIL("a closed database was read");
        } catch (const data::EngineError &e) {
            QCOMPARE(e.number(), int(data::ErrFileNotFound));
        }
    }
};

QTEST_GUILESS_MAIN(TestRowReader)
#include "tst_row_reader.moc"
