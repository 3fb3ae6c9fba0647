// The police platform's coding tables in the archive: the upgrade that adds them, replacing a table in
// one go (and refusing a broken one), and finding the code of a municipality, a foreign state or a type,
// with the operator's remembered answers behind the tables. Runs on both engines.
#include "tests/common/server_test.h"

#include "data/database.h"
#include "data/schema.h"
#include "police/cargos_tabelle_store.h"

#include <QtTest>

#include <memory>

using namespace police;

namespace {

// Loads the places and payment tables into a fresh archive before each test. It then checks how
// sostituisciTabella, vociTabella and tabellaPresaIl keep the tables and how codiceComune,
// codiceStato and codicePerDescrizione answer from them. A replacement is all or nothing: a
// refused or failing one leaves rows and date as they were. The lookups ignore case and extra
// spaces, separate homonyms by province, and fall back on answers stored by ricordaCorrispondenza
// only where no table row matches.
const QDateTime kPresa(QDate(2026, 5, 4), QTime(9, 15));

// Nine rows in no code order, so the sorted comparison in rifiutata shows that vociTabella lists
// them by code. ITALIA has no province, and SAN MARINO is both a municipality and a state, for
// codiceStato's cases.
QList<VoceTabella> luoghi()
{
    return {
        {"412015146", "MILANO", "MI", ""},
        {"412001272", "TORINO", "TO", ""},
        {"412040012", "FORLÌ", "FC", ""},
        // Two municipalities of one name in different provinces.
        {"412016064", "CASTRO", "BG", ""},
        {"412075019", "CASTRO", "LE", ""},
        {"100000216", "GERMANIA", "EE", ""},
        {"100000100", "ITALIA", "", ""},
        // A municipality that shares its name with a state must not answer for the state.
        {"412099999", "SAN MARINO", "RN", ""},
        {"100000237", "SAN MARINO", "EE", ""},
    };
}

// Reduces entries to code=description, dropping province and extra, so whole tables compare as
// string lists in their given order.
QStringList codici(const QList<VoceTabella> &voci)
{
    QStringList out;
    for (const VoceTabella &v : voci)
        out << v.codice + QLatin1Char('=') + v.descrizione;
    return out;
}

} // namespace

class TestCargosTabelleStore : public QObject
{
    Q_OBJECT

    const data::Database &db() const { return *m_db; }

private slots:
    void init()
    {
        // Every test gets a new archive with places and payment types taken at kPresa;
        // TipiDocumento is never loaded here.
        m_archivio = std::make_unique<test::TestArchive>();
        m_db = std::make_unique<data::Database>();
        m_archivio->create(*m_db);
        sostituisciTabella(db(), Luoghi, luoghi(), kPresa);
        sostituisciTabella(
            db(), TipiPagamento,
            {{"0", "CARTA DI CREDITO", "", ""}, {"1", "CONTANTI", "", ""}, {"9", "ALTRO", "", ""}}, kPresa);
    }

    void cleanup()
    {
        // Connection first, then the archive.
        m_db.reset();
        m_archivio.reset();
    }

    // An archive of the version before gets the two tables when it is opened, and keeps its rows.
    void aggiornamento()
    {
        // A row of an older table that must survive the upgrade.
        m_db->run(QStringLiteral("INSERT INTO Veicoli_anagrafica (Targa) VALUES ('AB123CD')"));
        // Dropping both tables and lowering the stored schema version makes the archive look like
        // one from the version before.
        m_db->run(QStringLiteral("DROP TABLE cargos_tabelle"));
        m_db->run(QStringLiteral("DROP TABLE cargos_corrispondenze"));
        m_db->run(QStringLiteral("UPDATE tarvio_meta SET valore = '6' WHERE chiave = 'schema_version'"));
        // The upgrade runs when the archive is opened again, so the old connection is closed and a
        // new one opened.
        m_db->close();
        data::Database riaperto;
        m_archivio->open(riaperto);
        QCOMPARE(data::schema::version(riaperto), data::schema::kCurrentVersion);
        QVERIFY(riaperto.hasTable(QStringLiteral("cargos_tabelle")));
        QVERIFY(riaperto.hasTable(QStringLiteral("cargos_corrispondenze")));
        QCOMPARE(riaperto.scalar(QStringLiteral("SELECT Targa FROM Veicoli_anagrafica")).toString(),
                 QStringLiteral("AB123CD"));
        // The new tables must work, not only exist: a remembered answer is found for the same text
        // in lower case.
        sostituisciTabella(riaperto, TipiVeicolo, {{"0", "AUTOVETTURA", "", ""}}, kPresa);
        ricordaCorrispondenza(riaperto, TipiVeicolo, QStringLiteral("Auto"), QStringLiteral("0"));
        QCOMPARE(codicePerDescrizione(riaperto, TipiVeicolo, QStringLiteral("auto")), QStringLiteral("0"));
    }

    void sostituzione()
    {
        const QDateTime dopo(QDate(2026, 6, 1), QTime(8, 0));
        // Code 412058091 comes twice. The later row wins, bringing its extra and its province in
        // upper case, so two rows remain.
        sostituisciTabella(db(), Luoghi,
                           {{"412015146", "MILANO", "MI", "x"},
                            {"412058091", "ROMA", "RM", ""},
                            {"412058091", "ROMA", "rm", "ultima"}},
                           dopo);
        QCOMPARE(codici(vociTabella(db(), Luoghi)), (QStringList{"412015146=MILANO", "412058091=ROMA"}));
        QCOMPARE(vociTabella(db(), Luoghi).at(1).extra, QStringLiteral("ultima"));
        QCOMPARE(vociTabella(db(), Luoghi).at(1).provincia, QStringLiteral("RM"));
        // The new date is stored for this table only.
        QCOMPARE(tabellaPresaIl(db(), Luoghi), dopo);
        // The other tables are untouched.
        QCOMPARE(tabellaPresaIl(db(), TipiPagamento), kPresa);
        QCOMPARE(vociTabella(db(), TipiPagamento).size(), 3);
        // A table never loaded has no date, only an invalid QDateTime.
        QVERIFY(!tabellaPresaIl(db(), TipiDocumento).isValid());
    }

    void rifiutata_data()
    {
        QTest::addColumn<QList<VoceTabella>>("voci");
        QTest::addColumn<QString>("messaggio");
        // An empty table and one whose code is only a space are both refused with an EngineError
        // whose description must match word for word.
        QTest::newRow("vuota") << QList<VoceTabella>()
                               << "La tabella 1 ricevuta è vuota: resta quella di prima.";
        QTest::newRow("riga senza codice")
            << QList<VoceTabella>{{"412058091", "ROMA", "RM", ""}, {" ", "NAPOLI", "NA", ""}}
            << "La tabella 1 ricevuta ha righe senza codice: resta quella di prima.";
    }

    void rifiutata()
    {
        QFETCH(QList<VoceTabella>, voci);
        QFETCH(QString, messaggio);
        try {
            sostituisciTabella(db(), Luoghi, voci, QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
            QFAIL("tabella accettata");
        } catch (const data::EngineError &e) {
            QCOMPARE(e.description(), messaggio);
        }
        // Afterwards the rows, listed by code, and the date are those loaded by init.
        QStringList prima = codici(luoghi());
        prima.sort();
        QCOMPARE(codici(vociTabella(db(), Luoghi)), prima);
        QCOMPARE(tabellaPresaIl(db(), Luoghi), kPresa);
    }

    // A failure half-way through the writing leaves the table as it was.
    void guastoAMeta()
    {
        // Every insert into cargos_tabelle now fails, so the replacement breaks while writing its
        // rows.
        test::failingTrigger(db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("cargos_tabelle"));
        QVERIFY_THROWS_EXCEPTION(data::EngineError,
                                 sostituisciTabella(db(), Luoghi, {{"412058091", "ROMA", "RM", ""}},
                                                    QDateTime(QDate(2026, 6, 1), QTime(8, 0))));
        // All nine old rows remain and a lookup still answers, so the failed replacement changed
        // nothing.
        QCOMPARE(vociTabella(db(), Luoghi).size(), luoghi().size());
        QCOMPARE(codiceComune(db(), QStringLiteral("Milano"), QStringLiteral("MI")),
                 QStringLiteral("412015146"));
    }

    void comune_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("provincia");
        QTest::addColumn<QString>("codice"); // empty: none
        QTest::newRow("esatto") << "MILANO"
                                << "MI"
                                << "412015146";
        // Case and outer spaces are ignored in both name and province.
        QTest::newRow("minuscole e spazi") << "  milano "
                                           << "mi"
                                           << "412015146";
        // The accented name must match the table's upper-case FORLÌ.
        QTest::newRow("accentata") << "Forlì"
                                   << "FC"
                                   << "412040012";
        QTest::newRow("omonimo di Bergamo") << "Castro"
                                            << "BG"
                                            << "412016064";
        QTest::newRow("omonimo di Lecce") << "Castro"
                                          << "LE"
                                          << "412075019";
        // The name alone is not enough: with the wrong province there is no answer.
        QTest::newRow("provincia sbagliata") << "Milano"
                                             << "TO"
                                             << "";
        QTest::newRow("sconosciuto") << "Vattelapesca"
                                     << "MI"
                                     << "";
        // Empty input yields no code.
        QTest::newRow("vuoto") << ""
                               << ""
                               << "";
    }

    void comune()
    {
        QFETCH(QString, nome);
        QFETCH(QString, provincia);
        QFETCH(QString, codice);
        // An empty expected code stands for std::nullopt.
        QCOMPARE(codiceComune(db(), nome, provincia),
                 codice.isEmpty() ? std::nullopt : std::optional<QString>(codice));
    }

    void stato_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("codice");
        QTest::newRow("estero") << "germania"
                                << "100000216";
        // ITALIA has an empty province yet counts as a state.
        QTest::newRow("senza provincia") << "Italia"
                                         << "100000100";
        // The municipality of the same name, province RN, must not answer.
        QTest::newRow("omonimo di un comune") << "San Marino"
                                              << "100000237";
        // Milano is in the table as a municipality of MI, so it is not a state.
        QTest::newRow("un comune non è uno stato") << "Milano"
                                                   << "";
        QTest::newRow("sconosciuto") << "Atlantide"
                                     << "";
    }

    void stato()
    {
        QFETCH(QString, nome);
        QFETCH(QString, codice);
        QCOMPARE(codiceStato(db(), nome), codice.isEmpty() ? std::nullopt : std::optional<QString>(codice));
    }

    // What no table row gives, the operator's answer gives from then on: the same text in any case;
    // a second answer replaces the first; the tables still come first.
    void corrispondenzeRicordate()
    {
        // Before any answer: Castro without a province is ambiguous, the long state name matches
        // no row, and Bancomat matches no payment.
        QCOMPARE(codiceComune(db(), QStringLiteral("Castro"), QString()), std::nullopt);
        QCOMPARE(codiceStato(db(), QStringLiteral("Repubblica Federale Tedesca")), std::nullopt);
        QCOMPARE(codicePerDescrizione(db(), TipiPagamento, QStringLiteral("Bancomat")), std::nullopt);

        // A municipality's answer is stored under the key chiaveComune builds, here with no
        // province.
        ricordaCorrispondenza(db(), Luoghi, chiaveComune(QStringLiteral("Castro"), QString()),
                              QStringLiteral("412075019"));
        // Stored with a double space, then matched by the single-spaced text in lower case.
        ricordaCorrispondenza(db(), Luoghi, QStringLiteral("Repubblica  Federale Tedesca"),
                              QStringLiteral("100000216"));
        ricordaCorrispondenza(db(), TipiPagamento, QStringLiteral("Bancomat"), QStringLiteral("9"));
        // The same text in another case: the second answer replaces the first, and its code 2 is
        // returned though the payment table has no row 2.
        ricordaCorrispondenza(db(), TipiPagamento, QStringLiteral("BANCOMAT"), QStringLiteral("2"));

        QCOMPARE(codiceComune(db(), QStringLiteral("castro"), QString()), QStringLiteral("412075019"));
        QCOMPARE(codiceStato(db(), QStringLiteral("repubblica federale tedesca")),
                 QStringLiteral("100000216"));
        QCOMPARE(codicePerDescrizione(db(), TipiPagamento, QStringLiteral("bancomat")), QStringLiteral("2"));
        // Another table does not answer for it.
        QCOMPARE(codicePerDescrizione(db(), TipiDocumento, QStringLiteral("Bancomat")), std::nullopt);
        QCOMPARE(codicePerDescrizione(db(), TipiPagamento, QStringLiteral("Contanti")), QStringLiteral("1"));
        // Contanti matches a table row, so the remembered 9 is ignored and 1 stays.
        ricordaCorrispondenza(db(), TipiPagamento, QStringLiteral("Contanti"), QStringLiteral("9"));
        QCOMPARE(codicePerDescrizione(db(), TipiPagamento, QStringLiteral("Contanti")), QStringLiteral("1"));
    }

private:
    std::unique_ptr<test::TestArchive> m_archivio;
    std::unique_ptr<data::Database> m_db;
};

QTEST_GUILESS_MAIN(TestCargosTabelleStore)
#include "tst_cargos_tabelle_store.moc"
