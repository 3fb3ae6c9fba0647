// The invoicing store without windows, on its own database file: the one reading of the issuer
// row, the column lengths a grid edit is cut to, the VAT rates offered by the editor.
#include "data/database.h"
#include "invoicing/invoice_party_store.h"
#include "tests/common/server_test.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace invoicing;

// Each test runs on a fresh archive built in init and dropped in cleanup, so rows added by one
// test, such as the customers from aggiungi, never reach the next.
class TestInvoicePartyStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // create takes the already constructed database, so both objects must exist before it
        // runs.
        m_dir = std::make_unique<test::TestArchive>();
        m_db = std::make_unique<data::Database>();
        m_dir->create(*m_db);
    }
    void cleanup()
    {
        // The database goes first, the reverse of init, so it is released before the archive it
        // was created on is removed.
        m_db.reset();
        m_dir.reset();
    }

    void issuerRowReadByName()
    {
        m_db->run(QStringLiteral("DELETE FROM Ragione_Sociale_ditta"));
        // An empty table gives no issuer rather than a blank one: the result converts to false.
        QVERIFY(!leggiDitta(*m_db));
        // The columns are named in the statement: their order in the table does not matter.
        m_db->run(
            QStringLiteral("INSERT INTO Ragione_Sociale_ditta (Partita_Iva, Nazione, Provincia, Cap, Citta, "
                           "Indirizzo, Ragione_Sociale) VALUES (?,?,?,?,?,?,?)"),
            {"01234567890", "IT", "AQ", "67100", "L'Aquila", "Via dell'Orso 1", "Rossi & Figli"});
        // Each field must come back with the value given to the column of the same meaning, which
        // would fail if reading went by column position.
        const auto d = leggiDitta(*m_db);
        QVERIFY(d);
        QCOMPARE(d->ragioneSociale, QStringLiteral("Rossi & Figli"));
        QCOMPARE(d->indirizzo, QStringLiteral("Via dell'Orso 1"));
        QCOMPARE(d->citta, QStringLiteral("L'Aquila"));
        QCOMPARE(d->cap, QStringLiteral("67100"));
        QCOMPARE(d->provincia, QStringLiteral("AQ"));
        QCOMPARE(d->nazione, QStringLiteral("IT"));
        QCOMPARE(d->partitaIva, QStringLiteral("01234567890"));
    }

    void issuerSavedIntoItsRow()
    {
        m_db->run(QStringLiteral("DELETE FROM Ragione_Sociale_ditta"));
        Ditta d;
        d.ragioneSociale = QStringLiteral("Prima");
        // The returned key is stored back into d, so the next save names this row.
        d.id = salvaDitta(*m_db, d); // no row yet: inserted
        QVERIFY(d.id >= 0);
        // A second row, added by hand, sorts before the first by name: the issuer is still the first by key.
        m_db->run(QStringLiteral("INSERT INTO Ragione_Sociale_ditta (Ragione_Sociale) VALUES ('Altra')"));
        d.ragioneSociale = QStringLiteral("Seconda");
        // With d.id set, the save rewrites that row and returns its key unchanged.
        QCOMPARE(salvaDitta(*m_db, d), d.id);
        QCOMPARE(leggiDitta(*m_db)->ragioneSociale, QStringLiteral("Seconda"));
        // Two rows remain, the saved one and 'Altra', so the second save updated rather than
        // inserted.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM Ragione_Sociale_ditta")).toInt(), 2);
    }

    void gridEditCutToColumnLengths()
    {
        ClienteFattura c;
        c.cliente = QStringLiteral("Rossi");
        c.telefono = QStringLiteral("080123");
        c.privacy = true;
        // The key is kept so that modificaClienteFattura below finds the row to rewrite.
        c.id = inserisciClienteFattura(*m_db, c);
        // Every field below is either set past its column length or changed in a way the grid edit
        // must drop.
        c.cliente = QString(120, u'n');
        c.provincia = QStringLiteral("BAR");
        c.cap = QStringLiteral("701210");
        c.partitaIva = QStringLiteral("012345678901");
        c.codiceUnivoco = QStringLiteral("ABCDEFGHIJKLM");
        c.iban = QString(30, u'9');
        c.privacy = false;
        c.telefono.clear();
        modificaClienteFattura(*m_db, c);
        const auto all = clientiFattura(*m_db);
        QCOMPARE(all.size(), std::size_t(1));
        const ClienteFattura &s = all.front();
        // The cut keeps the start of each value: 120 n's become 100, "BAR" becomes "BA", "701210"
        // becomes "70121", and the twelve-digit VAT number and thirteen-letter code each lose
        // their last character.
        QCOMPARE(s.cliente.size(), 100);
        QCOMPARE(s.provincia, QStringLiteral("BA"));
        QCOMPARE(s.cap, QStringLiteral("70121"));
        QCOMPARE(s.partitaIva, QStringLiteral("01234567890"));
        QCOMPARE(s.codiceUnivoco, QStringLiteral("ABCDEFGHIJKL"));
        QCOMPARE(s.iban.size(), 27);
        // Consent and telephone are not part of a grid edit.
        QVERIFY(s.privacy);
        QCOMPARE(s.telefono, QStringLiteral("080123"));
    }

    void namesSortRegardlessOfCase()
    {
        // Mixed case and an apostrophe: a plain byte comparison would put "DANTE", "Conti" and
        // "Zeta" ahead of the lower-case names.
        for (const char *name : {"Zeta", "d'Amico", "bianchi", "DANTE", "Conti"})
            aggiungi(QString::fromUtf8(name));
        QStringList names;
        for (const auto &c : clientiFattura(*m_db))
            names << c.cliente;
        // Compared without case, "d'amico" precedes "dante" because the apostrophe sorts before
        // any letter at the second character.
        QCOMPARE(names, (QStringList{"bianchi", "Conti", "d'Amico", "DANTE", "Zeta"}));
    }

    // A customer without a name, and a rate left empty, head their lists on either engine.
    void emptyValuesFirst()
    {
        for (const char *name : {"Zeta", "bianchi"})
            aggiungi(QString::fromUtf8(name));
        // The name is NULL, not an empty string; lastInsertId then gives the key this row
        // received.
        m_db->run(QStringLiteral("INSERT INTO clienti_fatturazione (Cliente) VALUES (NULL)"));
        const qint64 nameless = m_db->lastInsertId();
        QList<qint64> ids;
        QStringList names;
        for (const auto &c : clientiFattura(*m_db)) {
            ids << c.id;
            names << c.cliente;
        }
        QCOMPARE(ids.first(), nameless);
        // The nameless row's own name is left out; only the order of the named rows after it is
        // checked.
        QCOMPARE(names.mid(1), (QStringList{"bianchi", "Zeta"}));

        // Emptying the table leaves only the three rates inserted here, and the limit of 3 returns
        // all of them.
        m_db->run(QStringLiteral("DELETE FROM Mastrino"));
        m_db->run(QStringLiteral("INSERT INTO Mastrino (Iva) VALUES (10)"));
        m_db->run(QStringLiteral("INSERT INTO Mastrino (Iva) VALUES (NULL)"));
        m_db->run(QStringLiteral("INSERT INTO Mastrino (Iva) VALUES (4)"));
        QStringList rates;
        for (const data::Money &m : aliquoteMastrino(*m_db, 3))
            rates << m.toItalian(2);
        // The NULL rate comes back as a zero amount at the head of the list.
        QCOMPARE(rates, (QStringList{"0,00", "4,00", "10,00"}));
    }

    void searchAnyCase_data()
    {
        // Each row gives what the user types and the exact set of customer names the search must
        // return.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("lower finds upper") << "amico" << QStringList{"d'Amico"};
        QTest::newRow("upper finds lower") << "BIANCHI" << QStringList{"bianchi"};
        // Upper and lower accented vowels match each other, while "ercolano" stays out because È
        // is not the plain E.
        QTest::newRow("è finds È") << "è" << QStringList{"Caffè Nero", "Èrcole Srl"};
        QTest::newRow("È finds è") << "È" << QStringList{"Caffè Nero", "Èrcole Srl"};
        QTest::newRow("É finds é") << "É" << QStringList{"Perché Sì"};
        QTest::newRow("ì finds Ì") << "forlì" << QStringList{"FORLÌ AUTO"};
        QTest::newRow("accent is not its plain letter") << "perche" << QStringList{};
        QTest::newRow("apostrophe") << "D'A" << QStringList{"d'Amico"};
        // The percent sign and underscore are searched as themselves; as LIKE wildcards they would
        // match every name.
        QTest::newRow("percent is a character") << "%" << QStringList{};
        QTest::newRow("underscore is a character") << "_" << QStringList{};
    }
    void searchAnyCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // The same seven customers are added for every data row, since init gives each row an
        // empty archive.
        for (const char *name :
             {"d'Amico", "bianchi", "Èrcole Srl", "ercolano", "Caffè Nero", "FORLÌ AUTO", "Perché Sì"})
            aggiungi(QString::fromUtf8(name));
        QStringList names;
        for (const auto &c : clientiFattura(*m_db, typed))
            names << c.cliente;
        // Both lists are sorted the same way, so only which names are found counts, not the order
        // the search returns them in.
        names.sort(Qt::CaseInsensitive);
        found.sort(Qt::CaseInsensitive);
        QCOMPARE(names, found);
    }

    void ratesLowestFirst()
    {
        m_db->run(QStringLiteral("DELETE FROM Mastrino"));
        for (double iva : {22.0, 4.0, 10.0, 5.0})
            m_db->run(QStringLiteral("INSERT INTO Mastrino (Iva) VALUES (?)"), {iva});
        const QList<data::Money> r = aliquoteMastrino(*m_db, 3);
        // Four rates exist but the second argument caps the list at three: 4, 5 and 10 come back,
        // lowest first, and 22 is dropped.
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.at(0).toItalian(2), QStringLiteral("4,00"));
        QCOMPARE(r.at(1).toItalian(2), QStringLiteral("5,00"));
        QCOMPARE(r.at(2).toItalian(2), QStringLiteral("10,00"));
    }

private:
    void aggiungi(const QString &name)
    {
        // Only the name is set; every other field keeps the default of ClienteFattura.
        ClienteFattura c;
        c.cliente = name;
        inserisciClienteFattura(*m_db, c);
    }

    std::unique_ptr<test::TestArchive> m_dir;
    std::unique_ptr<data::Database> m_db;
};

// The store needs no windows, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestInvoicePartyStore)
#include "tst_invoice_party_store.moc"
