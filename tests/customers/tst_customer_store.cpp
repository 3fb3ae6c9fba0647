// The customer registry's store without windows: the order of the names and the search in any case.
#include "customers/customer_store.h"
#include "data/database.h"
#include "tests/common/server_test.h"

#include <QTemporaryDir>
#include <QtTest>

// Each test gets a fresh archive and database, seeded with six customers that mix case, an
// apostrophe and accented letters.
class TestCustomerStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<test::TestArchive>();
        m_db = std::make_unique<data::Database>();
        m_dir->create(*m_db);
        for (const char *name :
             {"Zeta Mario", "d'Amico Giuseppe", "bianchi luca", "DANTE ANNA", "Èrcole Piero", "Caffè Rita"}) {
            customers::Cliente c;
            c.cliente = QString::fromUtf8(name);
            customers::nuovoCliente(*m_db, c);
        }
    }
    // The database is released before the archive it was created in.
    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    // Ordering ignores case and puts "d'Amico" just before "DANTE". The first five entries exclude
    // "Èrcole Piero", so the accented capital sorts after "Zeta Mario".
    void namesSortRegardlessOfCase()
    {
        const QStringList all = names(customers::caricaClienti(*m_db));
        // "d'Amico" among the Ds, not after "Zeta".
        QCOMPARE(all.indexOf(QStringLiteral("d'Amico Giuseppe")),
                 all.indexOf(QStringLiteral("DANTE ANNA")) - 1);
        QCOMPARE(all.mid(0, 5),
                 (QStringList{"bianchi luca", "Caffè Rita", "d'Amico Giuseppe", "DANTE ANNA", "Zeta Mario"}));
    }

    // A customer saved without a name heads the registry on either engine, as it always did.
    void namelessCustomerFirst()
    {
        customers::Cliente c;
        const qint64 id = customers::nuovoCliente(*m_db, c);
        // The name is set to NULL with direct SQL after saving, so the row really holds NULL
        // whatever nuovoCliente stores for an empty name.
        m_db->run(QStringLiteral("UPDATE Anagrafica_Cliente SET Cliente = NULL WHERE Id_Cliente = ?"), {id});
        const customers::Righe all = customers::caricaClienti(*m_db);
        // Six seeded customers plus the nameless one make 7 rows. The nameless row comes first,
        // and the named ones follow in their usual order.
        QCOMPARE(all.rows, 7);
        QCOMPARE(all.celle[customers::ColId].toLongLong(), id);
        QCOMPARE(names(all).mid(1, 2), (QStringList{"bianchi luca", "Caffè Rita"}));
    }

    // The communication's fields: saved with the customer, the code in capitals, an emptied box as
    // nothing; read back per customer, the grid's columns untouched.
    void communicationFieldsRoundTrip()
    {
        customers::Cliente c;
        c.cliente = QStringLiteral("Müller Hans");
        // Document type is trimmed and capitalised; the licence's issuing place has its blanks
        // trimmed and inner runs collapsed, so "  Castro   (LE) " becomes "Castro (LE)".
        c.tipoDocumento = QStringLiteral(" pasor ");
        c.documentoRilasciatoA = QStringLiteral("Germania");
        c.patenteRilasciataA = QStringLiteral("  Castro   (LE) ");
        c.id = customers::nuovoCliente(*m_db, c);

        customers::Cliente letto;
        letto.id = c.id;
        customers::leggiDatiComunicazione(*m_db, letto);
        QCOMPARE(letto.tipoDocumento, QStringLiteral("PASOR"));
        QCOMPARE(letto.documentoRilasciatoA, QStringLiteral("Germania"));
        QCOMPARE(letto.patenteRilasciataA, QStringLiteral("Castro (LE)"));
        QVERIFY(letto.cittadinanza.isEmpty());
        QVERIFY(
            m_db->scalar(QStringLiteral("SELECT Cittadinanza FROM Anagrafica_Cliente WHERE Id_Cliente = ?"),
                         {c.id})
                .isNull());
        // Reading these fields leaves the grid as 7 rows of NumColonne cells.
        QCOMPARE(customers::caricaClienti(*m_db).celle.size(), std::size_t(7 * customers::NumColonne));

        c.tipoDocumento.clear();
        c.cittadinanza = QStringLiteral("Germania");
        customers::modificaCliente(*m_db, c);
        // The record is emptied before reading again, so every checked value comes from the
        // database. The issuing place survives the update because c still holds it.
        letto = customers::Cliente{};
        letto.id = c.id;
        customers::leggiDatiComunicazione(*m_db, letto);
        QVERIFY(letto.tipoDocumento.isEmpty());
        QVERIFY(
            m_db->scalar(QStringLiteral("SELECT Tipo_Documento FROM Anagrafica_Cliente WHERE Id_Cliente = ?"),
                         {c.id})
                .isNull());
        QCOMPARE(letto.cittadinanza, QStringLiteral("Germania"));
        QCOMPARE(letto.documentoRilasciatoA, QStringLiteral("Germania"));
    }

    // Matches come back in registry order. Case folding also covers accented letters, so "è" and
    // "È" both find "Caffè" and "Èrcole".
    void searchAnyCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("upper finds lower") << "BIANCHI" << QStringList{"bianchi luca"};
        QTest::newRow("lower finds upper") << "anna" << QStringList{"DANTE ANNA"};
        QTest::newRow("è finds È and è") << "è" << QStringList{"Caffè Rita", "Èrcole Piero"};
        QTest::newRow("È finds È and è") << "È" << QStringList{"Caffè Rita", "Èrcole Piero"};
        QTest::newRow("apostrophe") << "D'AM" << QStringList{"d'Amico Giuseppe"};
    }
    void searchAnyCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        QCOMPARE(names(customers::cercaClienti(*m_db, typed)), found);
    }

private:
    // The cells are stored row by row, NumColonne per row, so the name of row r is at r *
    // NumColonne + ColCliente.
    static QStringList names(const customers::Righe &r)
    {
        QStringList out;
        for (int row = 0; row < r.rows; ++row)
            out << r.celle[std::size_t(row) * customers::NumColonne + customers::ColCliente];
        return out;
    }

    std::unique_ptr<test::TestArchive> m_dir;
    std::unique_ptr<data::Database> m_db;
};

QTEST_GUILESS_MAIN(TestCustomerStore)
#include "tst_customer_store.moc"
