// A contract of the archive read into the police record: customer, vehicle, first additional driver and
// the business's data, the archive's texts turned into the platform's codes, the desk's wall-clock
// times taken as Italian time, and what the registry cannot give reported by the check. Both engines.
#include "tests/common/server_test.h"

#include "data/database.h"
#include "police/cargos_store.h"
#include "police/cargos_tabelle_store.h"
#include "tools/demo.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <memory>

using namespace police;

// Builds a small archive for each test, writes a customer, a vehicle, a contract and its drivers
// through SQL, and checks three things: what leggiRecordContratto makes of them, what
// controllaRecord reports, and pieces of the fixed-width line from rigaCargos. init recreates the
// archive with its customer and vehicle before every test. contratto links a new contract to those
// two keys, so it must run after init. The platform's tables are loaded in archivio with known
// codes, so each expected code traces back to one of their rows. cleanup drops the connection and
// then the archive.
class TestCargosStore : public QObject
{
    Q_OBJECT

    const data::Database &db() const { return *m_db; }

    // Runs one insert and returns the key the database gave the new row; later statements use that
    // key to link contracts and drivers.
    qint64 inserisci(const QString &sql, const QVariantList &valori)
    {
        m_db->run(sql, valori);
        return m_db->lastInsertId();
    }

    // Writes a contract for the vehicle and customer that init stored, out on 29 March 2026 at
    // 03:30 and due back on 2 April at 18:00, with an empty pickup place; the caller gives the
    // payment text and the return place. An empty pickup or return place makes the record fall
    // back on the business's address, as the tests check.
    qint64 contratto(const QString &pagamento, const QString &riconsegna)
    {
        return inserisci(
            QStringLiteral(
                "INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, "
                "Ora_Uscita, Data_ora_Rientro_pattuito, Modalita_Pagamento, Il, luogo_ritiro, "
                "Luogo_riconsegna) VALUES (?, ?, '2026-03-29', '03:30', '2026-04-02 18:00', ?, "
                "'2026-03-29', '', ?)"),
            {m_veicolo, m_cliente, pagamento, riconsegna});
    }

    // The desk the record is read for: its first text becomes the agency's id, its second the
    // agency's phone and its third the contract's operator.
    const Postazione m_postazione{QStringLiteral("AG001"), QStringLiteral("0612345678"),
                                  QStringLiteral("ADMINISTRATOR")};

    // A new archive with the business, a few municipalities and the platform's tables in it.
    void archivio()
    {
        // The connection goes before the archive it was made on, as in cleanup, and both are
        // rebuilt so a test can start over on an empty archive.
        m_db.reset();
        m_archivio.reset();
        m_archivio = std::make_unique<test::TestArchive>();
        m_db = std::make_unique<data::Database>();
        m_archivio->create(*m_db);
        // Castro is put in twice, under BG and LE, so a bare "Castro" matches two municipalities
        // and cannot be resolved without its province.
        for (const auto &[citta, provincia] : {std::pair{"Milano", "MI"}, std::pair{"Roma", "RM"},
                                               std::pair{"Castro", "BG"}, std::pair{"Castro", "LE"}})
            m_db->run(
                QStringLiteral("INSERT INTO citta (citta, provincia, codice_catastale) VALUES (?, ?, '')"),
                {QString::fromUtf8(citta), QString::fromUtf8(provincia)});
        // The name holds a double space, which the agency's name comes out without; the city Roma
        // gives both the agency's place and the contract's place of departure.
        m_db->run(
            QStringLiteral("INSERT INTO Ragione_Sociale_ditta (Ragione_Sociale, Indirizzo, Citta, Cap, "
                           "Provincia) VALUES ('Autonoleggio  Prova', 'Via Roma 1', 'Roma', '00100', 'RM')"));
        // The moment stamped on every table loaded here as when it was taken.
        const QDateTime presa(QDate(2026, 1, 10), QTime(8, 0));
        // The places table holds municipalities and foreign states alike; the states carry EE as
        // their province.
        sostituisciTabella(db(), Luoghi,
                           {{"412015146", "MILANO", "MI", ""},
                            {"412058091", "ROMA", "RM", ""},
                            {"412016064", "CASTRO", "BG", ""},
                            {"412075019", "CASTRO", "LE", ""},
                            {"100000216", "GERMANIA", "EE", ""},
                            {"100000100", "ITALIA", "EE", ""}},
                           presa);
        // Payment texts match these descriptions in any case, so the contract's "Contanti"
        // resolves to code 1.
        sostituisciTabella(db(), TipiPagamento,
                           {{"0", "CARTA DI CREDITO", "", ""}, {"1", "CONTANTI", "", ""}}, presa);
        sostituisciTabella(db(), TipiVeicolo, {{"0", "AUTOVETTURA", "", ""}, {"1", "FURGONE", "", ""}},
                           presa);
        // Document types are keyed by text codes, which Tipo_Documento may name directly, while
        // tipo_doc in words such as "Patente di guida" matches the descriptions.
        sostituisciTabella(db(), TipiDocumento,
                           {{"IDENT", "CARTA DI IDENTITA'", "", ""}, {"PATEN", "PATENTE DI GUIDA", "", ""}},
                           presa);
        // The operator said once that the fleet's "Auto" is the platform's car.
        ricordaCorrispondenza(db(), TipiVeicolo, QStringLiteral("Auto"), QStringLiteral("0"));
    }

private slots:
    void init()
    {
        // Every test starts from a new archive holding one customer and one vehicle, whose keys
        // contratto then uses.
        archivio();
        // The double space still splits into surname Rossi and name Mario. Castro as city is
        // ambiguous and Milano as birthplace is not. Cellulare rather than Telefono becomes the
        // contact, Carta_Identita the document number and Patente_N the licence number.
        m_cliente =
            inserisci(QStringLiteral(
                          "INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare, Nato_a, "
                          "Data_Nascita, Patente_N, Carta_Identita) VALUES ('Rossi  Mario', 'Via Milano 2', "
                          "'Castro', '021234567', '3331234567', 'Milano', '1980-01-01', 'MI1234567A', "
                          "'CA12345AB')"),
                      {});
        // The plate is stored in lower case with spaces and comes out as AB123CD; the type Auto
        // resolves through the answer remembered in archivio.
        m_veicolo =
            inserisci(QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa) "
                                     "VALUES ('Auto', 'Fiat', 'Panda', 'ab 123 cd')"),
                      {});
    }

    void cleanup()
    {
        // The connection is dropped before the archive, in the same order archivio uses.
        m_db.reset();
        m_archivio.reset();
    }

    void contrattoCompleto()
    {
        // Contanti resolves to payment code 1, and a return place that is given is kept as written
        // rather than replaced by the business's address.
        const qint64 id = contratto(QStringLiteral("Contanti"), QStringLiteral("Aeroporto di Fiumicino"));
        // An earlier contract's driver, then this one's two: the first of them is the second driver.
        m_db->run(QStringLiteral("INSERT INTO responsabile (legato_a, cognome_Nome, data_nascita, Luogo, "
                                 "tipo_doc, numero) VALUES (?, 'Neri Anna', '1990-02-02', 'Roma', 'Carta di "
                                 "identita''', 'X1')"),
                  {id + 100});
        // Both rows link to this contract, and only the first, Müller, is read as second driver.
        // His surname is the first word and "Hans Peter" his name. His birthplace "germania"
        // matches the state row in lower case, and the licence type in words gives PATEN, with its
        // one number used for both document and licence.
        for (const char *nome : {"Müller Hans Peter", "Verdi Luca"})
            m_db->run(QStringLiteral("INSERT INTO responsabile (legato_a, cognome_Nome, data_nascita, Luogo, "
                                     "tipo_doc, numero) VALUES (?, ?, '1975-05-12', 'germania', 'Patente di "
                                     "guida', 'B123456')"),
                      {id, QString::fromUtf8(nome)});

        const RecordCargos r = leggiRecordContratto(db(), id, m_postazione);
        const ContrattoCargos &c = r.contratto;
        QCOMPARE(c.id, QString::number(id));
        // 03:30 on the night summer time starts is 01:30 UTC.
        QCOMPARE(c.uscita.toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 30), QTimeZone::utc()));
        // The contract's date compares equal to the full departure moment, time included.
        QCOMPARE(c.data, c.uscita);
        // 18:00 on 2 April is summer time, UTC+2, hence 16:00 UTC.
        QCOMPARE(c.rientro.toUTC(), QDateTime(QDate(2026, 4, 2), QTime(16, 0), QTimeZone::utc()));
        QCOMPARE(c.tipoPagamento.codice, QStringLiteral("1"));
        QCOMPARE(c.uscitaLuogo.codice, QStringLiteral("412058091"));
        QCOMPARE(c.uscitaIndirizzo, QStringLiteral("Via Roma 1"));
        QCOMPARE(c.rientroIndirizzo, QStringLiteral("Aeroporto di Fiumicino"));
        QCOMPARE(c.operatore, QStringLiteral("ADMINISTRATOR"));
        QCOMPARE(r.agenzia.id, QStringLiteral("AG001"));
        QCOMPARE(r.agenzia.nome, QStringLiteral("Autonoleggio Prova"));
        QCOMPARE(r.agenzia.luogo.codice, QStringLiteral("412058091"));
        QCOMPARE(r.agenzia.telefono, QStringLiteral("0612345678"));
        QCOMPARE(r.veicolo.tipo.codice, QStringLiteral("0"));
        QCOMPARE(r.veicolo.targa, QStringLiteral("AB123CD"));
        QCOMPARE(r.veicolo.marca + QLatin1Char('/') + r.veicolo.modello, QStringLiteral("Fiat/Panda"));
        const ConducenteCargos &k = r.conducente;
        QCOMPARE(k.cognome + QLatin1Char('|') + k.nome, QStringLiteral("Rossi|Mario"));
        QCOMPARE(k.nascita, QDate(1980, 1, 1));
        QCOMPARE(k.nascitaLuogo.codice, QStringLiteral("412015146"));
        QCOMPARE(k.residenzaIndirizzo, QStringLiteral("Via Milano 2"));
        QCOMPARE(k.documentoNumero, QStringLiteral("CA12345AB"));
        QCOMPARE(k.patenteNumero, QStringLiteral("MI1234567A"));
        QCOMPARE(k.recapito, QStringLiteral("3331234567"));
        QVERIFY(r.secondoConducente);
        const ConducenteCargos &s = *r.secondoConducente;
        QCOMPARE(s.cognome + QLatin1Char('|') + s.nome, QStringLiteral("Müller|Hans Peter"));
        QCOMPARE(s.nascita, QDate(1975, 5, 12));
        QCOMPARE(s.nascitaLuogo.codice, QStringLiteral("100000216"));
        QCOMPARE(s.documentoTipo.codice, QStringLiteral("PATEN"));
        QCOMPARE(s.documentoNumero, QStringLiteral("B123456"));
        QCOMPARE(s.patenteNumero, QStringLiteral("B123456"));

        // "Castro" is in two provinces: the check names it; what the registry lacks is missing.
        QCOMPARE(
            controllaRecord(r),
            (QStringList{"Manca: cittadinanza del conducente",
                         "luogo di residenza del conducente: \"Castro\" non trovato nella tabella dei luoghi",
                         "Manca: tipo di documento del conducente",
                         "Manca: luogo di rilascio del documento del conducente",
                         "Manca: luogo di rilascio della patente del conducente",
                         "Manca: cittadinanza del secondo conducente",
                         "Manca: luogo di rilascio del documento del secondo conducente",
                         "Manca: luogo di rilascio della patente del secondo conducente"}));
        // The line writes Italian wall-clock times, not UTC: the 16 characters from position 50
        // hold the departure and those from 242 the agreed return, each as dd/MM/yyyy HH:mm.
        const QString riga = rigaCargos(r);
        QCOMPARE(riga.mid(50, 16), QStringLiteral("29/03/2026 03:30"));
        QCOMPARE(riga.mid(242, 16), QStringLiteral("02/04/2026 18:00"));
    }

    // The fields the registry gained for the communication: the customer's document type, issue places
    // and citizenship, the vehicle's colour and devices, the driver's own document data. With them the
    // record passes the check.
    void campiDellaComunicazione()
    {
        // A province in brackets settles which Castro is meant, and the type code in lower case
        // still matches IDENT.
        m_db->run(
            QStringLiteral("UPDATE Anagrafica_Cliente SET Citta = 'Castro (LE)', Tipo_Documento = 'ident', "
                           "Documento_Rilasciato_a = 'Roma', Patente_Rilasciata_a = 'Milano (MI)', "
                           "Cittadinanza = 'Italia' WHERE Id_Cliente = ?"),
            {m_cliente});
        // The colour loses its outer and doubled spaces; Gps -1 reads as true and Blocco_Motore 0
        // as false.
        m_db->run(QStringLiteral("UPDATE Veicoli_anagrafica SET Colore = ' Grigio  chiaro ', Gps = -1, "
                                 "Blocco_Motore = 0 WHERE Id_Veicolo = ?"),
                  {m_veicolo});
        // A null return place falls back on the business's address, so it is not reported by the
        // check.
        const qint64 id = contratto(QStringLiteral("Carta di credito"), QString());
        // The driver shows his licence: only the licence's number and place are written.
        m_db->run(
            QStringLiteral("INSERT INTO responsabile (legato_a, cognome_Nome, data_nascita, Luogo, "
                           "tipo_doc, numero, Tipo_Documento, Patente_N, Documento_Rilasciato_a, "
                           "Patente_Rilasciata_a, Cittadinanza) VALUES (?, 'Verdi Luca', '1975-05-12', "
                           "'Roma', 'Carta di identita''', '', 'PATEN', 'RM7654321B', '', 'Castro (BG)', "
                           "'Germania')"),
            {id});

        const RecordCargos r = leggiRecordContratto(db(), id, m_postazione);
        QCOMPARE(r.veicolo.colore, QStringLiteral("Grigio chiaro"));
        QCOMPARE(r.veicolo.gps, std::optional<bool>(true));
        QCOMPARE(r.veicolo.bloccoMotore, std::optional<bool>(false));
        const ConducenteCargos &k = r.conducente;
        QCOMPARE(k.documentoTipo.codice, QStringLiteral("IDENT"));
        QCOMPARE(k.documentoNumero, QStringLiteral("CA12345AB"));
        QCOMPARE(k.documentoLuogo.codice, QStringLiteral("412058091"));
        QCOMPARE(k.patenteNumero, QStringLiteral("MI1234567A"));
        QCOMPARE(k.patenteLuogo.codice, QStringLiteral("412015146"));
        QCOMPARE(k.cittadinanza.codice, QStringLiteral("100000100"));
        QCOMPARE(k.residenzaLuogo.codice, QStringLiteral("412075019"));
        QVERIFY(r.secondoConducente);
        const ConducenteCargos &s = *r.secondoConducente;
        // The code chosen wins over the type written in words.
        QCOMPARE(s.documentoTipo.codice, QStringLiteral("PATEN"));
        // With type PATEN and numero empty, the licence number fills the document number, and the
        // licence's place, Castro (BG), fills the document's place.
        QCOMPARE(s.documentoNumero, QStringLiteral("RM7654321B"));
        QCOMPARE(s.patenteNumero, QStringLiteral("RM7654321B"));
        QCOMPARE(s.documentoLuogo.codice, QStringLiteral("412016064"));
        QCOMPARE(s.patenteLuogo.codice, QStringLiteral("412016064"));
        QCOMPARE(s.cittadinanza.codice, QStringLiteral("100000216"));
        // With every field resolved, the check reports nothing.
        QCOMPARE(controllaRecord(r), QStringList());
        const QString riga = rigaCargos(r);
        // The line keeps its fixed length with the new fields and a two-word colour in it.
        QCOMPARE(riga.size(), kLunghezzaRiga);
        QVERIFY(riga.contains(QStringLiteral("Grigio chiaro")));
    }

    // What is still missing or wrong in the new fields is named by the check, field by field.
    void campiDellaComunicazioneMancanti_data()
    {
        // cliente is a SET fragment appended to the customer's update. conducente adds a second
        // driver with only name, birth date, birthplace, number and IDENT type. attese is the
        // check's whole list, in order.
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<bool>("conducente");
        QTest::addColumn<QStringList>("attese");
        QTest::newRow("documento del cliente non detto")
            << QStringLiteral(
                   "Tipo_Documento = NULL, Documento_Rilasciato_a = 'Roma', Patente_Rilasciata_a = "
                   "'Roma', Cittadinanza = 'Italia'")
            << false << QStringList{"Manca: tipo di documento del conducente"};
        // A code the table lacks is named with the text as written instead of being reported as
        // missing.
        QTest::newRow("codice che la piattaforma non ha")
            << QStringLiteral("Tipo_Documento = 'TESSERA', Documento_Rilasciato_a = 'Roma', "
                              "Patente_Rilasciata_a = 'Roma', Cittadinanza = 'Italia'")
            << false
            << QStringList{
                   "tipo di documento del conducente: \"TESSERA\" non trovato nella tabella dei tipi di "
                   "documento"};
        // Castro without a province matches two municipalities and is reported as not found; an
        // empty citizenship is reported as missing.
        QTest::newRow("cittadinanza e luogo della patente")
            << QStringLiteral(
                   "Tipo_Documento = 'IDENT', Documento_Rilasciato_a = 'Roma', Patente_Rilasciata_a = "
                   "'Castro', Cittadinanza = ''")
            << false
            << QStringList{"Manca: cittadinanza del conducente",
                           "luogo di rilascio della patente del conducente: \"Castro\" non trovato nella "
                           "tabella dei luoghi"};
        // The second driver's number goes to his document because his type is IDENT, so his
        // licence number is missing as well as his issue places and citizenship.
        QTest::newRow("secondo conducente senza i suoi dati")
            << QStringLiteral(
                   "Tipo_Documento = 'IDENT', Documento_Rilasciato_a = 'Roma', Patente_Rilasciata_a = "
                   "'Roma', Cittadinanza = 'Italia'")
            << true
            << QStringList{"Manca: cittadinanza del secondo conducente",
                           "Manca: luogo di rilascio del documento del secondo conducente",
                           "Manca: numero della patente del secondo conducente",
                           "Manca: luogo di rilascio della patente del secondo conducente"};
    }

    void campiDellaComunicazioneMancanti()
    {
        QFETCH(QString, cliente);
        QFETCH(bool, conducente);
        QFETCH(QStringList, attese);
        // No WHERE is needed, since the archive holds only init's customer; Roma as city keeps the
        // residence out of every expected list.
        m_db->run(QStringLiteral("UPDATE Anagrafica_Cliente SET Citta = 'Roma', ") + cliente);
        const qint64 id = contratto(QStringLiteral("Contanti"), QString());
        if (conducente)
            m_db->run(
                QStringLiteral("INSERT INTO responsabile (legato_a, cognome_Nome, data_nascita, Luogo, "
                               "tipo_doc, numero, Tipo_Documento) VALUES (?, 'Verdi Luca', '1975-05-12', "
                               "'Roma', '', 'AX1234567', 'IDENT')"),
                {id});
        // The list must match exactly, so no other field may be reported.
        QCOMPARE(controllaRecord(leggiRecordContratto(db(), id, m_postazione)), attese);
    }

    // The demo archive: the customer out with the Golf is complete and her contract passes the check
    // once the platform's tables are in; the one out with the Panda lacks his document data, named.
    void contrattiDimostrativi()
    {
        // The demo's contracts name their customers and vehicles by the keys a new archive gives.
        archivio();
        // The demo data is given this temporary directory's path, which is removed when the test
        // ends.
        const QTemporaryDir cartella;
        tools::addDemoData(db(), cartella.path());
        // Finds the contract of the named customer that is not yet returned (Consegnata = 0).
        const auto contrattoDi = [&](const char *cliente) {
            return db()
                .scalar(QStringLiteral(
                            "SELECT n.Id_Noleggio FROM Noleggio_Veicolo n JOIN Anagrafica_Cliente c ON "
                            "c.Id_Cliente = n.Id_relazione_cliente WHERE c.Cliente = ? AND "
                            "n.Consegnata = 0"),
                        {QString::fromUtf8(cliente)})
                .toLongLong();
        };
        const RecordCargos completo = leggiRecordContratto(db(), contrattoDi("Esposito Anna"), m_postazione);
        QCOMPARE(completo.veicolo.targa, QStringLiteral("GB456DE"));
        QCOMPARE(controllaRecord(completo), QStringList());

        const QStringList mancanze =
            controllaRecord(leggiRecordContratto(db(), contrattoDi("D'Amico Giuseppe"), m_postazione));
        // Only containment is checked, so further missing fields of this contract do not fail the
        // test; the failure message is the expected text.
        for (const char *attesa :
             {"Manca: cittadinanza del conducente", "Manca: tipo di documento del conducente",
              "Manca: luogo di rilascio della patente del conducente"})
            QVERIFY2(mancanze.contains(QString::fromUtf8(attesa)), attesa);
    }

    // Texts that match nothing are named; a contract without drivers has no second driver; a remembered
    // answer resolves the same text in the next contract.
    void testiNonRiconosciuti()
    {
        // No WHERE: the one customer gets a birthplace in no table and a city whose bracketed
        // province resolves to Milano.
        m_db->run(QStringLiteral("UPDATE Anagrafica_Cliente SET Nato_a = 'Bad Tölz', Citta = 'Milano (MI)'"));
        // Only Auto has a remembered answer, so Camper stays unresolved.
        m_db->run(QStringLiteral("UPDATE Veicoli_anagrafica SET Tipo_Veicolo = 'Camper'"));
        // Assegno matches neither payment description.
        const qint64 id = contratto(QStringLiteral("Assegno"), QString());
        RecordCargos r = leggiRecordContratto(db(), id, m_postazione);
        // No driver rows link to this contract, so there is no second driver.
        QVERIFY(!r.secondoConducente);
        // An unresolved value keeps the archive's own text in origine.
        QCOMPARE(r.contratto.tipoPagamento.origine, QStringLiteral("Assegno"));
        QCOMPARE(r.contratto.rientroIndirizzo, QStringLiteral("Via Roma 1"));
        QCOMPARE(r.veicolo.tipo.origine, QStringLiteral("Camper"));
        QCOMPARE(r.conducente.nascitaLuogo.origine, QStringLiteral("Bad Tölz"));
        QCOMPARE(r.conducente.residenzaLuogo.codice, QStringLiteral("412015146"));
        QVERIFY(controllaRecord(r).contains(QStringLiteral(
            "luogo di nascita del conducente: \"Bad Tölz\" non trovato nella tabella dei luoghi")));

        // The answer is remembered for the places table under the raw text, and reading again
        // resolves the same contract's birthplace.
        ricordaCorrispondenza(db(), Luoghi, QStringLiteral("Bad Tölz"), QStringLiteral("100000216"));
        r = leggiRecordContratto(db(), id, m_postazione);
        QCOMPARE(r.conducente.nascitaLuogo.codice, QStringLiteral("100000216"));
    }

    void contrattoAssente()
    {
        try {
            // No contract has key 4242; reading it must throw, and QFAIL is reached only if it
            // returns.
            leggiRecordContratto(db(), 4242, m_postazione);
            QFAIL("letto un contratto che non c'è");
        } catch (const data::EngineError &e) {
            // The error is the engine's no-current-row one, not a record with empty fields.
            QCOMPARE(e.number(), int(data::ErrNoCurrentRow));
        }
    }

private:
    // Owns the archive the connection works on; it is reset after m_db.
    std::unique_ptr<test::TestArchive> m_archivio;
    std::unique_ptr<data::Database> m_db;
    // Keys stored by init, which contratto links each new contract to; zero until init runs.
    qint64 m_cliente = 0;
    qint64 m_veicolo = 0;
};

QTEST_GUILESS_MAIN(TestCargosStore)
#include "tst_cargos_store.moc"
