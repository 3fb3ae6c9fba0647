// The rental saves on a real data folder: what each one writes, that each is whole or nothing (a
// failure injected part-way leaves every table as it was), that a vehicle is never out on two
// contracts, the kilometre rules, and texts with quotes and apostrophes stored as typed.
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"

#include "data/archive.h"
#include "data/database.h"
#include "data/format.h"
#include "rental/contract_store.h"

#include <QSqlRecord>
#include <QtTest>

#include <memory>

using data::Money;
using namespace rental;

namespace {

// Helpers and the code under test share this connection; only vehicleTakenByAnotherDeskIsRefused
// opens a second one.
const data::Database &db()
{
    return data::Database::shared();
}

// Every customer gets the same street, city, birth place, birth date 1980-05-12, tax code, Sesso 0
// and a note with a comma; only the name and mobile vary, and cercaClienti can find a customer by
// the mobile.
qint64 addCustomer(const QString &name, const QString &mobile = QStringLiteral("3331234567"))
{
    db().run(
        QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare, Nato_a, "
                       "Data_Nascita, Cod_Fisc, Sesso, Notes) VALUES (?, 'Via Roma 1', 'Roma', '061234', ?, "
                       "'Napoli', '1980-05-12', 'RSSMRA80E12H501X', 0, 'note, con virgole')"),
        {name, mobile});
    return db().lastInsertId();
}

// Impegnato is written as -1 for engaged and 0 for free. km is the vehicle's current reading,
// 10000 unless given; contract() uses the same default, so start and vehicle agree.
qint64 addVehicle(const QString &marca, const QString &modello, const QString &targa, qint64 km = 10000,
                  bool impegnato = false)
{
    db().run(
        QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Cilindrata, "
                       "Km_Iniziali, Notes, Altro, Data_Arrivo, Impegnato) "
                       "VALUES ('Auto', ?, ?, ?, '1200', ?, '', 'telaio', '2023-01-10', ?)"),
        {marca, modello, targa, km, impegnato ? -1 : 0});
    return db().lastInsertId();
}

// Builds a valid open contract: exit 1 March 2024 at 09:30, agreed return 5 March at 18:00, 45
// euros a day for 4 days plus 10 of extras, total 190 (45 × 4 + 10). The four excess texts are in
// the order leggiFranchigie reads from Km_Eccedenza, Franchigia_RCA, Franchigia_Casco and
// Franchigia_Furto, so franchigiaCasco is "10%". 120 km are included.
Contratto contract(qint64 customer, qint64 vehicle, qint64 km = 10000)
{
    Contratto c;
    c.idCliente = customer;
    c.idVeicolo = vehicle;
    c.dataUscita = QDate(2024, 3, 1);
    c.oraUscita = QTime(9, 30);
    c.kmInizio = km;
    c.rientroPattuito = QDateTime(QDate(2024, 3, 5), QTime(18, 0));
    c.tariffa = Money::fromEuros(45);
    c.perGiorni = 4;
    c.speseAccessorie = Money::fromEuros(10);
    c.totale = Money::fromEuros(190);
    c.modalitaPagamento = QStringLiteral("Contanti");
    c.caparra = Money::fromEuros(0);
    c.deposito = Money::fromEuros(300);
    c.il = QDate(2024, 3, 1);
    c.mezzo = QStringLiteral("Carta");
    c.luogoRitiro = QStringLiteral("Sede");
    c.luogoRiconsegna = QStringLiteral("Sede");
    c.serbatoio = QStringLiteral("4/4");
    c.franchigie = {QStringLiteral("0,25"), QStringLiteral("500,00"), QStringLiteral("10%"),
                    QStringLiteral("1.000,00")};
    c.franchigie.kmInclusi = 120;
    return c;
}

// A driver with the contract's own fields only (the communication's are left empty).
Conducente conducente(qint64 contratto, const QString &nome, const QString &nascita, const QString &luogo,
                      const QString &tipoDoc, const QString &numero)
{
    Conducente c;
    c.contratto = contratto;
    c.cognomeNome = nome;
    c.dataNascita = nascita;
    c.luogo = luogo;
    c.tipoDoc = tipoDoc;
    c.numero = numero;
    return c;
}

// Reads the first column of the first row as qint64; it serves both for COUNT(*) and for single
// values like Km_Iniziali or Id_Rel_Noleggio.
qint64 count(const QString &sql, const QVariantList &params = {})
{
    return db().scalar(sql, params).toLongLong();
}

bool engaged(qint64 vehicle)
{
    return veicoloImpegnato(db(), vehicle);
}

// Every row of the tables a rental save touches, as text: equal snapshots mean nothing was written.
QStringList snapshot()
{
    QStringList out;
    for (const char *table :
         {"Noleggio_Veicolo", "Agenda", "Veicoli_anagrafica", "responsabile", "Lega_PDF"}) {
        QSqlQuery q;
        try {
            // ORDER BY 1, 2 sorts on the first two columns, so two snapshots of the same rows
            // compare equal whatever order the engine returns them in.
            q = db().run(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(table)));
        } catch (const data::EngineError &) {
            // A table that cannot be read, as after the DROP case, becomes one "missing" line, so
            // snapshots taken after the drop still compare line by line.
            out << QStringLiteral("%1 missing").arg(QLatin1String(table));
            continue;
        }
        while (q.next()) {
            // Each row becomes one line: the table name and all its values joined with '|'. Any
            // changed value, or any row added or removed, changes the list.
            QStringList row{QLatin1String(table)};
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace

// Each slot gets its own TestEnv with its own data folder, built in init and released in cleanup.
class TestContractStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
    }
    void cleanup() { m_env.reset(); }

    // A new contract writes three things in one save: the contract row, the vehicle's engaged flag
    // and one calendar row at the agreed return.
    void newContractWritesContractVehicleAndCalendar()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 id = nuovoContratto(db(), contract(cu, ve));
        QVERIFY(id > 0);

        QVERIFY(engaged(ve));
        const auto c = leggiContratto(db(), id);
        QVERIFY(c.has_value());
        QCOMPARE(c->idCliente, cu);
        QCOMPARE(c->idVeicolo, ve);
        QVERIFY(c->isOpen());
        QVERIFY(!c->uscita);
        QVERIFY(!c->dataRientro.isValid());
        // An open contract has no return date, midnight as its return time and 0 final km, and
        // perOre is written equal to perGiorni.
        QCOMPARE(c->oraRientro, QTime(0, 0));
        QCOMPARE(c->kmFinali, qint64(0));
        QCOMPARE(c->perOre, c->perGiorni);
        QCOMPARE(c->tariffa, Money::fromEuros(45));
        QCOMPARE(c->rientroPattuito, QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
        QCOMPARE(c->franchigie.franchigiaCasco, QStringLiteral("10%"));
        QCOMPARE(c->franchigie.kmInclusi, std::optional<qint64>(120));
        // The stored forms other windows read.
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT Data_Rientro_Effettivo FROM Noleggio_Veicolo")).toString(),
            data::fmt::zeroDateIso());
        QCOMPARE(db().scalar(QStringLiteral("SELECT Ora_Rientro_effettivo FROM Noleggio_Veicolo")).toString(),
                 QStringLiteral("00:00"));

        // The calendar row is dated at the agreed return, 2024-03-05 at 18:00, indexed by the
        // contract id, with the customer's name in Paziente and make, model and plate in Notes.
        auto q =
            db().run(QStringLiteral("SELECT data_agenda, ora_agenda, Indice, Paziente, Notes FROM Agenda"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("18:00"));
        QCOMPARE(q.value(2).toLongLong(), id);
        QCOMPARE(q.value(3).toString(), QStringLiteral("Rossi Mario"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("Fiat Panda AB123CD"));
        QVERIFY(!q.next());
    }

    // Two contracts are saved back to back. Each must get its own rising key, its own vehicle and
    // exactly one calendar row indexed by that key.
    void keysComeFromEachInsert()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 v1 =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 v2 =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Punto"), QStringLiteral("EF456GH"));
        const qint64 first = nuovoContratto(db(), contract(cu, v1));
        const qint64 second = nuovoContratto(db(), contract(cu, v2));
        QVERIFY(second > first);
        QCOMPARE(count(QStringLiteral("SELECT Id_Rel_Noleggio FROM Noleggio_Veicolo WHERE Id_Noleggio = ?"),
                       {first}),
                 v1);
        QCOMPARE(count(QStringLiteral("SELECT Id_Rel_Noleggio FROM Noleggio_Veicolo WHERE Id_Noleggio = ?"),
                       {second}),
                 v2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Agenda WHERE Indice = ?"), {first}), qint64(1));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Agenda WHERE Indice = ?"), {second}), qint64(1));
    }

    // A second contract on an engaged vehicle is refused with a message containing "GIA'
    // IMPEGNATO"; the snapshot shows that nothing was added or changed.
    void engagedVehicleIsRefused()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        nuovoContratto(db(), contract(cu, ve));
        const QStringList before = snapshot();
        try {
            nuovoContratto(db(), contract(addCustomer(QStringLiteral("Bianchi Anna")), ve));
            QFAIL("a second contract on an engaged vehicle was saved");
        } catch (const Refused &r) {
            QVERIFY(r.message().contains(QStringLiteral("GIA' IMPEGNATO")));
        }
        QCOMPARE(snapshot(), before);
    }

    // The vehicle is taken through a second connection to the same data folder after this one saw
    // it free. The save must check the vehicle again when it writes, not rely on the earlier read.
    // The inner block ends the other connection's scope before the snapshot.
    void vehicleTakenByAnotherDeskIsRefused()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        // The window showed it free; meanwhile another connection to the same file takes it.
        QVERIFY(!engaged(ve));
        {
            data::Database other;
            data::archive::open(other, m_env->dataFolder());
            const qint64 otherCustomer = [&] {
                other.run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Verdi Luca')"));
                return other.lastInsertId();
            }();
            Contratto c = contract(otherCustomer, ve);
            nuovoContratto(other, c);
        }
        const QStringList before = snapshot();
        QVERIFY_THROWS_EXCEPTION(Refused, nuovoContratto(db(), contract(cu, ve)));
        QCOMPARE(snapshot(), before);
        // Exactly one contract sits on the vehicle: the one saved by the other connection.
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo WHERE Id_Rel_Noleggio = ?"), {ve}),
            qint64(1));
    }

    // Ids 100 above the new ones match no row, so both saves are refused, nothing is written and
    // the vehicle stays free.
    void missingVehicleOrCustomerIsRefused()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const QStringList before = snapshot();
        QVERIFY_THROWS_EXCEPTION(Refused, nuovoContratto(db(), contract(cu, ve + 100)));
        QVERIFY_THROWS_EXCEPTION(Refused, nuovoContratto(db(), contract(cu + 100, ve)));
        QCOMPARE(snapshot(), before);
        QVERIFY(!engaged(ve));
    }

    // Each save, with the failure injected at its last table, leaves every table as it was.
    void failureMidSaveWritesNothing_data()
    {
        // Each row names the save, the trigger timing and the table the injected failure hits;
        // "DROP" removes the table instead of adding a trigger.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("timing");
        QTest::addColumn<QString>("table");
        QTest::newRow("new contract, calendar fails") << "new"
                                                      << "BEFORE INSERT"
                                                      << "Agenda";
        QTest::newRow("new contract, contract insert fails") << "new"
                                                             << "BEFORE INSERT"
                                                             << "Noleggio_Veicolo";
        QTest::newRow("modification, vehicle km fail") << "modify"
                                                       << "BEFORE UPDATE"
                                                       << "Veicoli_anagrafica";
        QTest::newRow("modification, calendar fails") << "modify"
                                                      << "BEFORE UPDATE"
                                                      << "Agenda";
        QTest::newRow("return, freeing the vehicle fails") << "return"
                                                           << "BEFORE UPDATE"
                                                           << "Veicoli_anagrafica";
        QTest::newRow("extension, copying drivers fails") << "extend"
                                                          << "BEFORE INSERT"
                                                          << "responsabile";
        QTest::newRow("extension, calendar fails") << "extend"
                                                   << "BEFORE UPDATE"
                                                   << "Agenda";
        QTest::newRow("deletion, calendar fails") << "delete"
                                                  << "BEFORE DELETE"
                                                  << "Agenda";
        QTest::newRow("deletion, freeing the vehicle fails") << "delete"
                                                             << "BEFORE UPDATE"
                                                             << "Veicoli_anagrafica";
        QTest::newRow("deletion, table gone") << "delete"
                                              << "DROP"
                                              << "Agenda";
    }
    void failureMidSaveWritesNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, timing);
        QFETCH(QString, table);
        // Before the failure there is an open contract with one driver and a second free vehicle,
        // so every save has something to write and the extension has a driver to copy.
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 v2 =
            addVehicle(QStringLiteral("Opel"), QStringLiteral("Corsa"), QStringLiteral("XY987ZW"));
        const qint64 id = nuovoContratto(db(), contract(cu, ve));
        Conducente d = conducente(id, QStringLiteral("Bianchi Anna"), QStringLiteral("01/02/1990"),
                                  QStringLiteral("Roma"), QStringLiteral("Patente"), QStringLiteral("RM123"));
        nuovoConducente(db(), d);

        // The failure is put in place before the snapshot, so the comparison covers only what the
        // save itself writes; with DROP the before list already records Agenda as missing.
        if (timing == QLatin1String("DROP"))
            db().run(QStringLiteral("DROP TABLE %1").arg(table));
        else
            test::failingTrigger(db(), timing, table);
        const QStringList before = snapshot();
        // changed has a final reading of 10500 and an agreed return moved to 9 March 10:00, so a
        // modification writes both the vehicle's km and the calendar, the tables where failures
        // are injected.
        Contratto changed = contract(cu, ve);
        changed.id = id;
        changed.kmFinali = 10500;
        changed.rientroPattuito = QDateTime(QDate(2024, 3, 9), QTime(10, 0));
        // The first driver's id is passed to the extension so that its copy into responsabile runs
        // and meets the trigger.
        try {
            if (operation == QLatin1String("new"))
                nuovoContratto(db(), contract(cu, v2));
            else if (operation == QLatin1String("modify"))
                modificaContratto(db(), changed);
            else if (operation == QLatin1String("return"))
                consegnaVeicolo(db(), id, QDate(2024, 3, 5), QTime(17, 0), QStringLiteral("ok"));
            else if (operation == QLatin1String("extend"))
                prolungaContratto(db(), id, changed, {caricaConducenti(db(), id).first().id});
            else
                cancellaContratto(db(), id);
            QFAIL("the injected failure did not stop the save");
        } catch (const data::EngineError &) {
        }
        // Equal snapshots show that the save undid whatever it had written before the failure.
        QCOMPARE(snapshot(), before);
    }

    // A modification rewrites the contract's own fields, moves the vehicle's km to the final
    // reading and moves the calendar row to the new agreed return. It leaves the return date and
    // the open state alone.
    void modificationRewritesContractCalendarAndKm()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 id = nuovoContratto(db(), contract(cu, ve));
        Contratto c = *leggiContratto(db(), id);
        c.rientroPattuito = QDateTime(QDate(2024, 3, 8), QTime(9, 15));
        c.perGiorni = 7;
        c.kmFinali = 10750;
        c.kmPercorsi = 750;
        c.dataRientro = QDate(2024, 3, 8); // not written by a modification
        c.dichiaroChe = QStringLiteral("graffio sul paraurti");
        modificaContratto(db(), c);

        const auto after = *leggiContratto(db(), id);
        QCOMPARE(after.perGiorni, qint64(7));
        QCOMPARE(after.perOre, qint64(4)); // left as the new contract wrote it
        QCOMPARE(after.kmFinali, qint64(10750));
        QCOMPARE(after.dichiaroChe, QStringLiteral("graffio sul paraurti"));
        QVERIFY(!after.dataRientro.isValid());
        QVERIFY(after.isOpen());
        // The vehicle's Km_Iniziali follows the contract's final reading, 10750.
        QCOMPARE(
            count(QStringLiteral("SELECT Km_Iniziali FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"), {ve}),
            qint64(10750));
        auto q =
            db().run(QStringLiteral("SELECT data_agenda, ora_agenda FROM Agenda WHERE Indice = ?"), {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2024-03-08"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("09:15"));
        QVERIFY(!q.next());
    }

    // With kmFinali still 0, a change to another field leaves the vehicle's 23456 km as they were.
    void modificationKeepsVehicleKmWhileFinalIsZero()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"), 23456);
        const qint64 id = nuovoContratto(db(), contract(cu, ve, 23456));
        Contratto c = *leggiContratto(db(), id);
        c.mezzo = QStringLiteral("Bonifico");
        modificaContratto(db(), c);
        QCOMPARE(
            count(QStringLiteral("SELECT Km_Iniziali FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"), {ve}),
            qint64(23456));
        QCOMPARE(leggiContratto(db(), id)->mezzo, QStringLiteral("Bonifico"));
    }

    void modificationRefusals_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("final km below start") << "km";
        QTest::newRow("contract closed meanwhile") << "closed";
        QTest::newRow("contract deleted meanwhile") << "deleted";
    }
    // The same 9-day change is tried on a contract that cannot take it: a final reading of 9999
    // below the 10000 start, a contract already returned, or one deleted. Each is refused with
    // nothing written, and the km case names box Text1(6).
    void modificationRefusals()
    {
        QFETCH(QString, caso);
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 id = nuovoContratto(db(), contract(cu, ve, 10000));
        Contratto c = *leggiContratto(db(), id);
        c.perGiorni = 9;
        if (caso == QLatin1String("km"))
            c.kmFinali = 9999;
        else if (caso == QLatin1String("closed"))
            consegnaVeicolo(db(), id, QDate(2024, 3, 5), QTime(10, 0), QString());
        else
            cancellaContratto(db(), id);
        const QStringList before = snapshot();
        try {
            modificaContratto(db(), c);
            QFAIL("the modification was saved");
        } catch (const Refused &r) {
            if (caso == QLatin1String("km"))
                QCOMPARE(r.box(), QStringLiteral("Text1(6)"));
        }
        QCOMPARE(snapshot(), before);
    }

    // The return writes the date, time and declaration exactly as given, quotes, apostrophes and
    // semicolon included, closes the contract and frees the vehicle.
    void returnClosesAndFreesAsTyped()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 id = nuovoContratto(db(), contract(cu, ve));
        const QString declaration = QStringLiteral("L'auto ha un \"graffio\" sull'ala; niente altro");
        consegnaVeicolo(db(), id, QDate(2024, 3, 5), QTime(17, 45), declaration);

        const auto c = *leggiContratto(db(), id);
        QVERIFY(c.consegnata);
        QCOMPARE(c.dataRientro, QDate(2024, 3, 5)); // the 5th of March, not the 3rd of May
        QCOMPARE(c.oraRientro, QTime(17, 45));
        QCOMPARE(c.dichiaroChe, declaration);
        QCOMPARE(c.kmFinali, qint64(0)); // no final reading given: none written
        QVERIFY(!engaged(ve));
        // The return date is stored as ISO text, the same column that holds zeroDateIso while the
        // contract is open.
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT Data_Rientro_Effettivo FROM Noleggio_Veicolo")).toString(),
            QStringLiteral("2024-03-05"));
    }

    // The final reading given with the return is written with it, and moves the vehicle's
    // kilometres, in the one transaction; 0 leaves what "Risalva" recorded.
    void returnWritesTheFinalReading_data()
    {
        QTest::addColumn<qint64>("registrati"); // Km_Finali saved before the return, 0 = none
        QTest::addColumn<qint64>("km");         // given with the return
        QTest::addColumn<qint64>("finali");
        QTest::addColumn<qint64>("percorsi");
        QTest::addColumn<qint64>("veicolo");
        // Worked rows, with the start at 10000: 12500 typed gives 12500 final, 2500 driven and the
        // vehicle at 12500. Nothing typed and nothing recorded leaves 0 and the vehicle at 10000.
        // 11000 recorded before, nothing typed, keeps 11000 and 1000. 11500 typed over that wins,
        // with 1500 driven.
        QTest::newRow("typed at the return")
            << qint64(0) << qint64(12500) << qint64(12500) << qint64(2500) << qint64(12500);
        QTest::newRow("none typed, none recorded")
            << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(10000);
        QTest::newRow("none typed, recorded before")
            << qint64(11000) << qint64(0) << qint64(11000) << qint64(1000) << qint64(11000);
        QTest::newRow("typed over the recorded one")
            << qint64(11000) << qint64(11500) << qint64(11500) << qint64(1500) << qint64(11500);
    }
    void returnWritesTheFinalReading()
    {
        QFETCH(qint64, registrati);
        QFETCH(qint64, km);
        QFETCH(qint64, finali);
        QFETCH(qint64, percorsi);
        QFETCH(qint64, veicolo);
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        Contratto c = contract(cu, ve);
        c.id = nuovoContratto(db(), c);
        // A reading recorded before the return goes in through modificaContratto, which already
        // moves the vehicle's km.
        if (registrati != 0) {
            c.kmFinali = registrati;
            c.kmPercorsi = registrati - c.kmInizio;
            modificaContratto(db(), c);
        }
        // The last argument is the reading given with the return; 0 means none was given.
        consegnaVeicolo(db(), c.id, QDate(2024, 3, 5), QTime(17, 45), QString(), km);
        const auto dopo = *leggiContratto(db(), c.id);
        QVERIFY(dopo.consegnata);
        QCOMPARE(dopo.kmFinali, finali);
        QCOMPARE(dopo.kmPercorsi, percorsi);
        QCOMPARE(
            count(QStringLiteral("SELECT Km_Iniziali FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"), {ve}),
            veicolo);
        QVERIFY(!engaged(ve));
    }

    // A final reading below the start, or a return date the engine cannot tell from "no date", is
    // refused with nothing written: the contract stays open and can still be corrected.
    void returnRefusesBadReadingAndOldDates_data()
    {
        QTest::addColumn<QDate>("data");
        QTest::addColumn<qint64>("km");
        QTest::addColumn<QString>("box");
        // Text1(6) is the box named for a reading below the start; Text1(4) is named for a return
        // date of 31 December 1899 or earlier, whatever the km.
        QTest::newRow("reading below the start") << QDate(2024, 3, 5) << qint64(9999) << "Text1(6)";
        QTest::newRow("the engine's empty date") << QDate(1899, 12, 30) << qint64(12500) << "Text1(4)";
        QTest::newRow("last day of 1899") << QDate(1899, 12, 31) << qint64(0) << "Text1(4)";
    }
    void returnRefusesBadReadingAndOldDates()
    {
        QFETCH(QDate, data);
        QFETCH(qint64, km);
        QFETCH(QString, box);
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 id = nuovoContratto(db(), contract(cu, ve));
        const QStringList before = snapshot();
        try {
            consegnaVeicolo(db(), id, data, QTime(10, 0), QString(), km);
            QFAIL("return accepted");
        } catch (const Refused &r) {
            QCOMPARE(r.box(), box);
        }
        QCOMPARE(snapshot(), before);
    }

    // Saves refuse the dates a contract cannot hold: before 1900, an agreed return before the exit,
    // negative days. Nothing is written.
    void savesRefuseImpossibleDates_data()
    {
        // Each case breaks one date or count of an otherwise valid contract: Text1(0) for the
        // exit, Text1(3) for the agreed return (28 February is before the 1 March exit), Text2(1)
        // for the days.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("box");
        QTest::newRow("exit on the engine's empty date") << "uscita1899"
                                                         << "Text1(0)";
        QTest::newRow("agreed return in 1899") << "rientro1899"
                                               << "Text1(3)";
        QTest::newRow("agreed return before the exit") << "rientroPrima"
                                                       << "Text1(3)";
        QTest::newRow("negative days") << "giorni"
                                       << "Text2(1)";
    }
    void savesRefuseImpossibleDates()
    {
        QFETCH(QString, caso);
        QFETCH(QString, box);
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        // An open contract on ve is saved first, so the modification pass has a real contract to
        // target.
        Contratto aperto = contract(cu, ve);
        aperto.id = nuovoContratto(db(), aperto);
        const qint64 altro =
            addVehicle(QStringLiteral("Opel"), QStringLiteral("Corsa"), QStringLiteral("EF456GH"));
        Contratto c = contract(cu, altro);
        if (caso == QLatin1String("uscita1899"))
            c.dataUscita = QDate(1899, 12, 30);
        else if (caso == QLatin1String("rientro1899"))
            c.rientroPattuito = QDateTime(QDate(1899, 12, 30), QTime(10, 0));
        else if (caso == QLatin1String("rientroPrima"))
            c.rientroPattuito = QDateTime(QDate(2024, 2, 28), QTime(10, 0));
        else
            c.perGiorni = -2;
        const QStringList before = snapshot();
        // Two passes with the same bad data: first as a new contract on the second vehicle, then
        // as a modification of the open one, with id and vehicle switched to it. Both must name
        // the same box and leave the snapshot unchanged.
        for (int salvataggio = 0; salvataggio < 2; ++salvataggio) {
            try {
                if (salvataggio == 0) {
                    nuovoContratto(db(), c);
                } else {
                    c.id = aperto.id;
                    c.idVeicolo = ve;
                    modificaContratto(db(), c);
                }
                QFAIL("save accepted");
            } catch (const Refused &r) {
                QCOMPARE(r.box(), box);
            }
            QCOMPARE(snapshot(), before);
        }
    }

    // The record of the excess-kilometre charge put into the extras goes and comes back with the
    // contract: none, then the amount the return added.
    void excessChargeRecordRoundTrips()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        Contratto c = contract(cu, ve);
        c.id = nuovoContratto(db(), c);
        // A new contract has no recorded charge: addebitoKm is empty, not zero.
        QVERIFY(!leggiContratto(db(), c.id)->addebitoKm.has_value());
        // A charge of 2550 cents inside 3550 cents of extras; both are read back as saved.
        c.addebitoKm = Money::fromCents(2550);
        c.speseAccessorie = Money::fromCents(3550);
        modificaContratto(db(), c);
        const auto letto = *leggiContratto(db(), c.id);
        QCOMPARE(letto.addebitoKm, std::optional<Money>(Money::fromCents(2550)));
        QCOMPARE(letto.speseAccessorie, Money::fromCents(3550));
    }

    void returnRefusals_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("no return date") << "nodate";
        QTest::newRow("already returned") << "closed";
        QTest::newRow("no such contract") << "missing";
    }
    // Three returns that cannot happen: an invalid date, a contract already returned with "prima",
    // or an id 50 past the new one. Each is refused, and the unchanged snapshot shows the first
    // return's declaration was kept.
    void returnRefusals()
    {
        QFETCH(QString, caso);
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        qint64 id = nuovoContratto(db(), contract(cu, ve));
        QDate date(2024, 3, 6);
        if (caso == QLatin1String("nodate"))
            date = QDate();
        else if (caso == QLatin1String("closed"))
            consegnaVeicolo(db(), id, QDate(2024, 3, 5), QTime(10, 0), QStringLiteral("prima"));
        else
            id += 50;
        const QStringList before = snapshot();
        QVERIFY_THROWS_EXCEPTION(Refused,
                                 consegnaVeicolo(db(), id, date, QTime(11, 0), QStringLiteral("dopo")));
        QCOMPARE(snapshot(), before);
    }

    void returnKeepsVehicleHeldByAnotherOpenContract()
    {
        // An older file may hold two open contracts on one vehicle: returning one leaves it engaged.
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 first = nuovoContratto(db(), contract(cu, ve));
        // Clearing Impegnato by hand lets the second contract past the engaged check, leaving two
        // open contracts on one vehicle.
        db().run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = 0"));
        nuovoContratto(db(), contract(cu, ve));
        consegnaVeicolo(db(), first, QDate(2024, 3, 5), QTime(10, 0), QString());
        // The vehicle stays engaged after the first return because the second contract is still
        // open.
        QVERIFY(engaged(ve));
    }

    // The extension closes the old contract and opens a new one from the same exit date, copying
    // only the chosen drivers; the calendar row follows the new contract.
    void extensionMovesEverythingToTheNewContract()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 old = nuovoContratto(db(), contract(cu, ve));
        const qint64 keep = nuovoConducente(
            db(), conducente(old, QStringLiteral("D'Angelo Carla"), QStringLiteral("03/04/1985"),
                             QStringLiteral("L'Aquila"), QStringLiteral("Patente"), QStringLiteral("AQ1")));
        nuovoConducente(db(),
                        conducente(old, QStringLiteral("Neri Paolo"), QStringLiteral("05/06/1970"),
                                   QStringLiteral("Bari"), QStringLiteral("C.I."), QStringLiteral("BA2")));

        Contratto ext = *leggiContratto(db(), old);
        ext.rientroPattuito = QDateTime(QDate(2024, 3, 12), QTime(18, 0));
        ext.perGiorni = 11;
        // keep is the only driver passed, so only D'Angelo Carla is copied, and Neri Paolo stays
        // on the old contract alone.
        const qint64 fresh = prolungaContratto(db(), old, ext, {keep});
        QVERIFY(fresh > old);

        const auto o = *leggiContratto(db(), old);
        QVERIFY(o.consegnata);
        QVERIFY(!o.dataRientro.isValid()); // closed with its return date left empty
        const auto n = *leggiContratto(db(), fresh);
        QVERIFY(n.isOpen());
        QCOMPARE(n.idCliente, cu);
        QCOMPARE(n.idVeicolo, ve);
        QCOMPARE(n.dataUscita, QDate(2024, 3, 1)); // the whole rental
        QCOMPARE(n.perGiorni, qint64(11));
        // The new contract's perOre is written equal to its perGiorni, as on a first save.
        QCOMPARE(n.perOre, qint64(11));
        QVERIFY(engaged(ve));

        // There is still one calendar row, now on the new contract and on the new agreed return,
        // 12 March.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Agenda")), qint64(1));
        auto q = db().run(QStringLiteral("SELECT data_agenda, Indice FROM Agenda"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2024-03-12"));
        QCOMPARE(q.value(1).toLongLong(), fresh);

        const auto copied = caricaConducenti(db(), fresh);
        QCOMPARE(copied.size(), 1);
        QCOMPARE(copied.first().cognomeNome, QStringLiteral("D'Angelo Carla"));
        QCOMPARE(copied.first().dataNascita, QStringLiteral("03/04/1985"));
        QCOMPARE(copied.first().luogo, QStringLiteral("L'Aquila"));
        // The old contract keeps both its drivers; copying does not take them away.
        QCOMPARE(caricaConducenti(db(), old).size(), 2);
    }

    void extensionOfAClosedContractIsRefused()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 old = nuovoContratto(db(), contract(cu, ve));
        Contratto ext = *leggiContratto(db(), old);
        // The first extension, with no drivers passed, succeeds and closes the old contract.
        prolungaContratto(db(), old, ext, {});
        const QStringList before = snapshot();
        // The same extension saved a second time (another window still open on it).
        QVERIFY_THROWS_EXCEPTION(Refused, prolungaContratto(db(), old, ext, {}));
        QCOMPARE(snapshot(), before);
    }

    // Deleting a contract frees its vehicle only if that contract was open; deleting the closed
    // one leaves the vehicle engaged by the newer open contract.
    void deletionFreesOnlyAnOpenContractsVehicle()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 closed = nuovoContratto(db(), contract(cu, ve));
        consegnaVeicolo(db(), closed, QDate(2024, 3, 5), QTime(10, 0), QString());
        const qint64 open = nuovoContratto(db(), contract(cu, ve));
        // An attachment and a driver on the closed contract let the test see that deletion leaves
        // both in place.
        aggiungiAllegato(db(), closed, QDate(2024, 3, 5), QStringLiteral("/dati/contratto.pdf"));
        nuovoConducente(db(),
                        conducente(closed, QStringLiteral("Neri Paolo"), QStringLiteral("05/06/1970"),
                                   QStringLiteral("Bari"), QStringLiteral("C.I."), QStringLiteral("BA2")));

        cancellaContratto(db(), closed);
        QVERIFY(engaged(ve)); // still out on the newer contract
        QVERIFY(!leggiContratto(db(), closed).has_value());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Agenda WHERE Indice = ?"), {closed}), qint64(0));
        // Its drivers and attachments stay.
        QCOMPARE(caricaAllegati(db(), closed).size(), 1);
        QCOMPARE(caricaConducenti(db(), closed).size(), 1);

        cancellaContratto(db(), open);
        QVERIFY(!engaged(ve));
        // Deleting the open contract removes the last calendar row and frees the vehicle.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Agenda")), qint64(0));
        cancellaContratto(db(), open); // gone already: nothing happens
    }

    void pairingSearches()
    {
        addCustomer(QStringLiteral("D'Amico Lucia"), QStringLiteral("3401112233"));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("3339998877"));
        addCustomer(QStringLiteral("Bianchi 100% Anna"), QStringLiteral("3205554433"));
        const qint64 v1 =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        addVehicle(QStringLiteral("Opel"), QStringLiteral("Corsa"), QStringLiteral("XY987ZW"));
        nuovoContratto(db(), contract(addCustomer(QStringLiteral("Zeta Ugo")), v1));

        // Four customers, counting Zeta added through the contract, and two vehicles, of which
        // only the Fiat is engaged.
        QCOMPARE(cercaClienti(db(), QString()).righe, 4);
        const Griglia byName = cercaClienti(db(), QStringLiteral("d'a"));
        QCOMPARE(byName.righe, 1);
        QCOMPARE(byName.testo(0, CliCliente), QStringLiteral("D'Amico Lucia"));
        // Sesso 0 reads as "M", and the stored 1980-05-12 as 12/05/1980.
        QCOMPARE(byName.testo(0, CliSesso), QStringLiteral("M"));
        QCOMPARE(byName.testo(0, CliNatoIl), QStringLiteral("12/05/1980"));
        // "99887" is part of Rossi's mobile 3339998877, so a customer is found by mobile as well
        // as by name.
        QCOMPARE(cercaClienti(db(), QStringLiteral("99887")).testo(0, CliCliente),
                 QStringLiteral("Rossi Mario"));
        // "100%" finds only "Bianchi 100% Anna"; so does "%" alone, because the percent sign
        // matches itself and not any text.
        QCOMPARE(cercaClienti(db(), QStringLiteral("100%")).righe, 1);
        QCOMPARE(cercaClienti(db(), QStringLiteral("D'AMICO")).righe, 1); // any case
        QCOMPARE(cercaClienti(db(), QStringLiteral("%")).righe, 1);       // literal, not a wildcard
        // The customer banner is name, street and city in capitals, joined by ", ".
        QCOMPARE(bannerCliente(byName, 0), QStringLiteral("D'AMICO LUCIA, VIA ROMA 1, ROMA"));

        const Griglia all = cercaVeicoli(db(), QString());
        QCOMPARE(all.righe, 2);
        QCOMPARE(all.testo(0, VeiMarca), QStringLiteral("Fiat"));
        QCOMPARE(all.testo(0, VeiKm), QStringLiteral("10000"));
        // The engaged Fiat's plate is bold yellow on red.
        const Stile plate = all.stile(0, VeiTarga);
        QCOMPARE(plate.sfondo, coloreRosso());
        QCOMPARE(plate.testo, coloreGiallo());
        QVERIFY(plate.grassetto);
        QCOMPARE(all.stile(1, VeiTarga), Stile{}); // free vehicle: default colours
        // The vehicle banner is type, make, model and plate in capitals.
        QCOMPARE(bannerVeicolo(all, 1), QStringLiteral("AUTO, OPEL, CORSA, XY987ZW"));
        QCOMPARE(cercaVeicoli(db(), QStringLiteral("987z")).righe, 1);  // plate fragment
        QCOMPARE(cercaVeicoli(db(), QStringLiteral("ope")).righe, 1);   // make fragment
        QCOMPARE(cercaVeicoli(db(), QStringLiteral("Corsa")).righe, 0); // the model is not searched
        QVERIFY(veicoloImpegnato(db(), v1));
        QVERIFY(!veicoloImpegnato(db(), all.testo(1, VeiId).toLongLong()));
    }

    // A customer saved without a name and a vehicle without a make come first in the pairing lists,
    // on either engine (a server would put them last unless told).
    void pairingListsPutMissingNamesFirst()
    {
        // "alfa Ugo" must precede "Bianchi Anna" and "fiat" must precede "Opel", so the lists sort
        // ignoring case once the missing names and makes are placed first.
        const qint64 bianchi = addCustomer(QStringLiteral("Bianchi Anna"), QStringLiteral("3331110000"));
        const qint64 nameless = addCustomer(QString(), QStringLiteral("3332220000"));
        const qint64 alfa = addCustomer(QStringLiteral("alfa Ugo"), QStringLiteral("3470000000"));
        // The UPDATE leaves the name as a real NULL in the table.
        db().run(QStringLiteral("UPDATE Anagrafica_Cliente SET Cliente = NULL WHERE Id_Cliente = ?"),
                 {nameless});
        const auto ids = [](const Griglia &g, int column) {
            QList<qint64> out;
            for (int r = 0; r < g.righe; ++r)
                out << g.testo(r, column).toLongLong();
            return out;
        };
        QCOMPARE(ids(cercaClienti(db(), QString()), CliId), (QList<qint64>{nameless, alfa, bianchi}));
        // The mobile number finds a nameless customer too.
        QCOMPARE(ids(cercaClienti(db(), QStringLiteral("333")), CliId), (QList<qint64>{nameless, bianchi}));

        const qint64 opel =
            addVehicle(QStringLiteral("Opel"), QStringLiteral("Corsa"), QStringLiteral("XY987ZW"));
        const qint64 noMake = addVehicle(QString(), QStringLiteral("Ducato"), QStringLiteral("ZZ000ZZ"));
        const qint64 fiat =
            addVehicle(QStringLiteral("fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        db().run(QStringLiteral("UPDATE Veicoli_anagrafica SET Marca = NULL WHERE Id_Veicolo = ?"), {noMake});
        QCOMPARE(ids(cercaVeicoli(db(), QString()), VeiId), (QList<qint64>{noMake, fiat, opel}));
    }

    void driversAsTyped()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 id = nuovoContratto(db(), contract(cu, ve));
        // Quotes and apostrophes in the name, place and number, and 29/02/1992, a valid leap day,
        // come back exactly as given.
        const qint64 d =
            nuovoConducente(db(), conducente(id, QStringLiteral("O'Brien \"Jack\""),
                                             QStringLiteral("29/02/1992"), QStringLiteral("Sant'Elia"),
                                             QStringLiteral("Passaporto"), QStringLiteral("YA'123")));
        auto list = caricaConducenti(db(), id);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().cognomeNome, QStringLiteral("O'Brien \"Jack\""));
        QCOMPARE(list.first().dataNascita, QStringLiteral("29/02/1992"));
        QCOMPARE(list.first().numero, QStringLiteral("YA'123"));

        // A malformed date is refused, nothing written.
        QVERIFY_THROWS_EXCEPTION(
            Refused,
            nuovoConducente(db(), conducente(id, QStringLiteral("X"), QStringLiteral("31/02/1990"),
                                             QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("W"))));
        // Still one driver: the refused save with 31/02/1990 wrote nothing.
        QCOMPARE(caricaConducenti(db(), id).size(), 1);

        // An emptied birth date in the grid stores "1980"; the row then still takes other corrections.
        Conducente c = list.first();
        c.dataNascita.clear();
        modificaConducente(db(), c);
        c = caricaConducenti(db(), id).first();
        QCOMPARE(c.dataNascita, QStringLiteral("1980"));
        c.luogo = QStringLiteral("Roma");
        modificaConducente(db(), c);
        QCOMPARE(caricaConducenti(db(), id).first().luogo, QStringLiteral("Roma"));
        // Month 13 is refused on a correction just as on a new driver.
        c.dataNascita = QStringLiteral("12/13/1980");
        QVERIFY_THROWS_EXCEPTION(Refused, modificaConducente(db(), c));

        // Deleting by driver id empties the contract's list.
        cancellaConducente(db(), d);
        QVERIFY(caricaConducenti(db(), id).isEmpty());
    }

    // The driver's data for the police communication: stored with the rest, codes in capitals, empty
    // boxes as "not said"; corrected like the rest; copied to an extension with the driver.
    void driversCommunicationFields()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 id = nuovoContratto(db(), contract(cu, ve));
        Conducente c;
        c.contratto = id;
        c.cognomeNome = QStringLiteral("Müller Hans");
        c.dataNascita = QStringLiteral("12/05/1975");
        c.luogo = QStringLiteral("Monaco");
        c.tipoDoc = QStringLiteral("Passaporto");
        c.numero = QStringLiteral("C01X00T47");
        // " pasor " must be stored trimmed and in capitals as PASOR; patenteRilasciataA is left
        // empty and must be stored as NULL, which the direct read below checks.
        c.tipoDocumento = QStringLiteral(" pasor ");
        c.patenteN = QStringLiteral("B072RRE2I55");
        c.documentoRilasciatoA = QStringLiteral("Germania");
        c.cittadinanza = QStringLiteral("Germania");
        c.id = nuovoConducente(db(), c);

        Conducente letto = caricaConducenti(db(), id).first();
        QCOMPARE(letto.tipoDocumento, QStringLiteral("PASOR"));
        QCOMPARE(letto.patenteN, QStringLiteral("B072RRE2I55"));
        QCOMPARE(letto.documentoRilasciatoA, QStringLiteral("Germania"));
        QCOMPARE(letto.cittadinanza, QStringLiteral("Germania"));
        QVERIFY(letto.patenteRilasciataA.isEmpty());
        QVERIFY(db().scalar(QStringLiteral(
                                "SELECT Patente_Rilasciata_a FROM responsabile WHERE id_responsabile = ?"),
                            {c.id})
                    .isNull());

        letto.patenteRilasciataA = QStringLiteral("Roma (RM)");
        letto.tipoDocumento = QStringLiteral("PATEN");
        // The correction sets the licence's issuing place, changes the document code and clears
        // the citizenship; the document number is left untouched and must survive.
        letto.cittadinanza.clear();
        modificaConducente(db(), letto);
        letto = caricaConducenti(db(), id).first();
        QCOMPARE(letto.patenteRilasciataA, QStringLiteral("Roma (RM)"));
        QCOMPARE(letto.tipoDocumento, QStringLiteral("PATEN"));
        QVERIFY(letto.cittadinanza.isEmpty());
        QCOMPARE(letto.numero, QStringLiteral("C01X00T47"));

        Contratto ext = *leggiContratto(db(), id);
        ext.rientroPattuito = QDateTime(QDate(2024, 3, 12), QTime(18, 0));
        // The driver passed to the extension carries every communication field to the new
        // contract.
        const qint64 fresh = prolungaContratto(db(), id, ext, {c.id});
        const Conducente copiato = caricaConducenti(db(), fresh).first();
        QCOMPARE(copiato.tipoDocumento, QStringLiteral("PATEN"));
        QCOMPARE(copiato.patenteN, QStringLiteral("B072RRE2I55"));
        QCOMPARE(copiato.documentoRilasciatoA, QStringLiteral("Germania"));
        QCOMPARE(copiato.patenteRilasciataA, QStringLiteral("Roma (RM)"));
    }

    // A contract the police already received is marked to be communicated again when it is saved again
    // or its drivers change, in the same save; a refused one, or one never sent, is left alone, and so
    // is every other contract.
    void changesAfterTheCommunicationMarkIt_data()
    {
        QTest::addColumn<int>("operazione");
        QTest::addColumn<QString>("stato");
        QTest::addColumn<int>("attesa");
        // For each of the four changes, a contract whose send record says "inviato" must end with
        // Da_rinviare -1, and one that says "rifiutato" with 0. The last row gives the contract no
        // send record at all.
        const char *nomi[] = {"contratto risalvato", "conducente aggiunto", "conducente corretto",
                              "conducente cancellato"};
        for (int op = 0; op < 4; ++op) {
            QTest::addRow("%s, inviato", nomi[op]) << op << QStringLiteral("inviato") << -1;
            QTest::addRow("%s, rifiutato", nomi[op]) << op << QStringLiteral("rifiutato") << 0;
        }
        QTest::addRow("mai comunicato") << 0 << QString() << 0;
    }
    void changesAfterTheCommunicationMarkIt()
    {
        QFETCH(int, operazione);
        QFETCH(QString, stato);
        QFETCH(int, attesa);
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 id =
            nuovoContratto(db(), contract(cu, addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                                         QStringLiteral("AB123CD"))));
        // altro also has an "inviato" record that no change touches, so its Da_rinviare must stay
        // 0 in every row.
        const qint64 altro =
            nuovoContratto(db(), contract(cu, addVehicle(QStringLiteral("Opel"), QStringLiteral("Corsa"),
                                                         QStringLiteral("CD456EF"))));
        Conducente d;
        d.contratto = id;
        d.cognomeNome = QStringLiteral("Neri Paolo");
        d.dataNascita = QStringLiteral("05/06/1970");
        d.id = nuovoConducente(db(), d);
        // Writes a send record with Da_rinviare 0, the state a save either moves to -1 or leaves
        // alone.
        const auto invio = [](qint64 contratto, const QString &s) {
            db().run(QStringLiteral("INSERT INTO cargos_invii (Id_Noleggio, Stato, Transazione, Inviato_il, "
                                    "Da_rinviare) VALUES (?, ?, 'TX1', '2024-03-01 09:00', 0)"),
                     {contratto, s});
        };
        if (!stato.isEmpty())
            invio(id, stato);
        invio(altro, QStringLiteral("inviato"));

        // Each case makes one change to contract id: save it again with a new declaration, add a
        // driver, correct d's place, or delete d.
        switch (operazione) {
        case 0: {
            Contratto c = *leggiContratto(db(), id);
            c.dichiaroChe = QStringLiteral("graffio");
            modificaContratto(db(), c);
            break;
        }
        case 1: {
            Conducente nuovo = d;
            nuovo.cognomeNome = QStringLiteral("Bruni Ada");
            nuovoConducente(db(), nuovo);
            break;
        }
        case 2:
            d.luogo = QStringLiteral("Bari");
            modificaConducente(db(), d);
            break;
        default:
            cancellaConducente(db(), d.id);
        }

        const auto daRinviare = [](qint64 contratto) {
            return db().scalar(QStringLiteral("SELECT Da_rinviare FROM cargos_invii WHERE Id_Noleggio = ?"),
                               {contratto});
        };
        // With no send record, scalar gives no value, so the check proves the save created none.
        if (stato.isEmpty())
            QVERIFY(!daRinviare(id).isValid());
        else
            QCOMPARE(daRinviare(id).toInt(), attesa);
        QCOMPARE(daRinviare(altro).toInt(), 0);
    }

    void attachmentsNewestFirst()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 id = nuovoContratto(db(), contract(cu, ve));
        aggiungiAllegato(db(), id, QDate(2024, 3, 1), QStringLiteral("/dati/vecchio.pdf"));
        const qint64 newest =
            aggiungiAllegato(db(), id, QDate(2024, 3, 9), QStringLiteral("/dati/l'ultimo.pdf"));
        // The attachment on id + 1 shows that the list is filtered by contract.
        aggiungiAllegato(db(), id + 1, QDate(2024, 3, 9), QStringLiteral("/dati/altro.pdf"));
        auto list = caricaAllegati(db(), id);
        // Two own attachments, newest date first; the path with its apostrophe is kept as given,
        // and deleting the newest leaves one.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().id, newest);
        QCOMPARE(list.first().percorso, QStringLiteral("/dati/l'ultimo.pdf"));
        QCOMPARE(list.first().data, QDate(2024, 3, 9));
        cancellaAllegato(db(), newest);
        QCOMPARE(caricaAllegati(db(), id).size(), 1);
    }

    // An attachment without a date goes after the dated ones, newest first, on either engine.
    void attachmentWithoutDateComesLast()
    {
        const qint64 id = nuovoContratto(
            db(),
            contract(addCustomer(QStringLiteral("Rossi Mario")),
                     addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"))));
        const qint64 old = aggiungiAllegato(db(), id, QDate(2024, 3, 1), QStringLiteral("/dati/vecchio.pdf"));
        // An invalid QDate is the attachment without a date.
        const qint64 undated = aggiungiAllegato(db(), id, QDate(), QStringLiteral("/dati/senza_data.pdf"));
        const qint64 newest =
            aggiungiAllegato(db(), id, QDate(2024, 3, 9), QStringLiteral("/dati/nuovo.pdf"));
        QList<qint64> order;
        for (const Allegato &a : caricaAllegati(db(), id))
            order << a.id;
        QCOMPARE(order, (QList<qint64>{newest, old, undated}));
    }

    void detailTabsAndExtras()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        // A vehicle with no Estensione_Veicolo row gives an empty optional, not empty texts.
        QVERIFY(!leggiFranchigie(db(), ve).has_value());
        db().run(QStringLiteral(
                     "INSERT INTO Estensione_Veicolo (Relazione, Km_Eccedenza, Franchigia_RCA, "
                     "Franchigia_Casco, Franchigia_Furto) VALUES (?, '0,30', '600', '15%', '2.000,00')"),
                 {ve});
        const auto extras = leggiFranchigie(db(), ve);
        QVERIFY(extras.has_value());
        // The excess texts come back as stored, with no reformatting: '600' stays '600'.
        QCOMPARE(*extras, (Franchigie{QStringLiteral("0,30"), QStringLiteral("600"), QStringLiteral("15%"),
                                      QStringLiteral("2.000,00")}));
        QVERIFY(!extras->kmInclusi.has_value()); // none stored: unlimited
        db().run(QStringLiteral("UPDATE Estensione_Veicolo SET Km_Inclusi = 150 WHERE Relazione = ?"), {ve});
        QCOMPARE(leggiFranchigie(db(), ve)->kmInclusi, std::optional<qint64>(150));

        const auto cl = leggiSchedaCliente(db(), cu);
        QVERIFY(cl.has_value());
        // The stored note "note, con virgole" comes back with its comma turned into a blank, hence
        // the double space.
        QCOMPARE(cl->note, QStringLiteral("note  con virgole"));
        QCOMPARE(cl->natoIl, QStringLiteral("12/05/1980"));
        nuovoContratto(db(), contract(cu, ve));
        const auto v = leggiSchedaVeicolo(db(), ve);
        QCOMPARE(v->marcaModello, QStringLiteral("Fiat Panda"));
        // The card reads "Impegnato" once the contract just saved has taken the vehicle.
        QCOMPARE(v->stato, QStringLiteral("Impegnato"));
        QCOMPARE(nomeVeicolo(db(), ve), QStringLiteral("Fiat Panda AB123CD"));
        // An unknown customer id gives an empty name rather than an error.
        QCOMPARE(nomeCliente(db(), cu + 9), QString());
        QCOMPARE(descriviVeicolo(db(), ve),
                 QStringLiteral("Tipo Veicolo: Auto\nMarca: Fiat\nModello: Panda\nTarga: [AB123CD]"));
        // The description shows the birth date with a two-digit year, 12/05/80, unlike the
        // 12/05/1980 on the customer card.
        QVERIFY(descriviCliente(db(), cu).contains(QStringLiteral("Data Nascita: 12/05/80")));
    }
};

QTEST_MAIN(TestContractStore)
#include "tst_contract_store.moc"
