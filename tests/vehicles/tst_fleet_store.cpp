// The fleet and maintenance stores without windows: text rules of the grid cells and the entry
// boxes, searches with awkward characters, the one-row rule of the extras.
#include "tests/common/testenv.h"

#include "data/database.h"
#include "data/impegni.h"
#include "vehicles/fleet_store.h"
#include "vehicles/maintenance_store.h"

#include <QtTest>

namespace fleet = vehicles::fleet;
namespace mt = vehicles::maintenance;

// Each slot that touches the database builds its own TestEnv and checks env.ok() first. The
// helpers below use Database::shared(), so they only work inside such a slot.
class TestFleetStore : public QObject
{
    Q_OBJECT

private:
    // Inserts a vehicle through fleet::insert with a fixed arrival date of 1 March 2024 and
    // returns the id the store gives back. Later checks compare that date and these ids against
    // what the store reads back.
    qint64 addVehicle(const QString &marca, const QString &modello, const QString &targa, qint64 km = 0)
    {
        fleet::Vehicle v;
        v.marca = marca;
        v.modello = modello;
        v.targa = targa;
        v.km = km;
        v.dataArrivo = QDate(2024, 3, 1);
        return fleet::insert(data::Database::shared(), v);
    }
    // Runs a scalar query on the shared database and reads the single value as a number. It is
    // used where the store offers no call that tells how many rows exist.
    qint64 count(const QString &sql, const QVariantList &params = {})
    {
        return data::Database::shared().scalar(sql, params).toLongLong();
    }

private slots:
    // In kilometre texts a dot is accepted only between groups of three digits, so "12.345" gives
    // 12345 and "1.234.567" gives 1234567. "12.34" is refused because its last group has two
    // digits. An empty box reads as 0, not as an error, and the surrounding blanks of " 42 " are
    // ignored.
    void parseKm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "12345" << true << qint64(12345);
        QTest::newRow("grouped") << "12.345" << true << qint64(12345);
        QTest::newRow("grouped millions") << "1.234.567" << true << qint64(1234567);
        QTest::newRow("empty is zero") << "" << true << qint64(0);
        QTest::newRow("blanks around") << " 42 " << true << qint64(42);
        QTest::newRow("letters") << "12a45" << false << qint64(0);
        QTest::newRow("only letters") << "abc" << false << qint64(0);
        QTest::newRow("decimal comma") << "12,5" << false << qint64(0);
        QTest::newRow("bad grouping") << "12.34" << false << qint64(0);
        QTest::newRow("negative") << "-5" << false << qint64(0);
    }
    // The value is compared only on rows expected to parse, because a refused text has no value to
    // read.
    void parseKm()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        const auto v = fleet::parseKm(text);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(*v, value);
    }

    // formatKm puts a dot every three digits from the right, so 12345 gives "12.345" and 999 stays
    // "999". parseKm must read back every listed value, from 0 up to ten digits, without loss.
    void formatKmRoundTrips()
    {
        QCOMPARE(fleet::formatKm(12345), QStringLiteral("12.345"));
        QCOMPARE(fleet::formatKm(0), QStringLiteral("0"));
        QCOMPARE(fleet::formatKm(999), QStringLiteral("999"));
        for (qint64 km : {qint64(0), qint64(7), qint64(1000), qint64(12345), qint64(9999999999)})
            QCOMPARE(*fleet::parseKm(fleet::formatKm(km)), km);
    }

    // Arrival dates are day/month/year with slashes, and one-digit parts are allowed. In the
    // two-digit-year rows "24" is read as 2024 and "95" as 1995. An empty text succeeds with an
    // invalid QDate, meaning no date. Impossible days such as 29 February 2023 or 31 April are
    // refused, and so are dashes.
    void parseArrivalDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("date");
        QTest::newRow("full") << "01/03/2024" << true << QDate(2024, 3, 1);
        QTest::newRow("short parts") << "1/3/2024" << true << QDate(2024, 3, 1);
        QTest::newRow("two-digit year") << "01/03/24" << true << QDate(2024, 3, 1);
        QTest::newRow("two-digit old year") << "01/03/95" << true << QDate(1995, 3, 1);
        QTest::newRow("leap day") << "29/02/2024" << true << QDate(2024, 2, 29);
        QTest::newRow("empty is no date") << "" << true << QDate();
        QTest::newRow("not leap") << "29/02/2023" << false << QDate();
        QTest::newRow("day 31 of April") << "31/04/2024" << false << QDate();
        QTest::newRow("letters") << "domani" << false << QDate();
        QTest::newRow("dashes") << "01-03-2024" << false << QDate();
    }
    // As with the kilometres, the date is compared only on rows that are expected to parse.
    void parseArrivalDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDate, date);
        const auto d = fleet::parseArrivalDate(text);
        QCOMPARE(d.has_value(), ok);
        if (ok)
            QCOMPARE(*d, date);
    }

    // vehicleFromRow reads one grid row of nine texts. The plate sits at index 3, the cc at 4, the
    // km at 5 and the arrival date at 8. The good row must give id 5, km 12345 from "12.345" and
    // the plate upper-cased to "AB123CD".
    void rowCheckNamesTheBadColumn()
    {
        const QStringList good{
            QStringLiteral("Auto"),    QStringLiteral("Fiat"),   QStringLiteral("Panda"),
            QStringLiteral("ab123cd"), QStringLiteral("1200"),   QStringLiteral("12.345"),
            QStringLiteral("n"),       QStringLiteral("telaio"), QStringLiteral("01/03/2024")};
        const auto ok = fleet::vehicleFromRow(5, good);
        QVERIFY(ok.vehicle);
        QCOMPARE(ok.vehicle->id, 5);
        QCOMPARE(ok.vehicle->km, 12345);
        QCOMPARE(ok.vehicle->targa, QStringLiteral("AB123CD"));
        QCOMPARE(ok.vehicle->dataArrivo, QDate(2024, 3, 1));

        // badColumn counts from 1, so a fault at list index i is reported as column i+1. The km
        // text at index 5 is reported as 6, the cc "16000" at index 4 as 5, and a 13-character
        // plate at index 3 as 4.
        QStringList badKm = good;
        badKm[5] = QStringLiteral("12km");
        const auto r1 = fleet::vehicleFromRow(5, badKm);
        QVERIFY(!r1.vehicle);
        QCOMPARE(r1.badColumn, 6);
        QVERIFY(r1.message.contains(QStringLiteral("KM")));

        QStringList badCc = good;
        badCc[4] = QStringLiteral("16000");
        QCOMPARE(fleet::vehicleFromRow(5, badCc).badColumn, 5);

        QStringList longPlate = good;
        longPlate[3] = QString(13, QLatin1Char('A'));
        QCOMPARE(fleet::vehicleFromRow(5, longPlate).badColumn, 4);
    }

    // The four vehicles are chosen so that reading the typed text as SQL, or as a LIKE pattern,
    // would change the counts checked below.
    void searchIsLiteralAndBound()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addVehicle(QStringLiteral("D'Angelo"), QStringLiteral("Uno"), QStringLiteral("AA111AA"));
        addVehicle(QStringLiteral("Fiat"), QStringLiteral("50%"), QStringLiteral("BB222BB"));
        addVehicle(QStringLiteral("Fiat"), QStringLiteral("500"), QStringLiteral("CC333CC"));
        addVehicle(QStringLiteral("Alfa"), QStringLiteral("Giulia"), QStringLiteral("DD444DD"));

        // "d'a" must match "D'Angelo" in another case. This works only if the quote is passed as a
        // plain character and case is ignored.
        QCOMPARE(
            fleet::search(data::Database::shared(), QStringLiteral("Marca"), QStringLiteral("d'a")).size(),
            1);
        // "%" is a character to find, not a wildcard.
        const auto pct =
            fleet::search(data::Database::shared(), QStringLiteral("Modello"), QStringLiteral("50%"));
        // Read as a wildcard, "50%" would also match the model "500" and give two rows, not one.
        QCOMPARE(pct.size(), 1);
        QCOMPARE(pct.first().targa, QStringLiteral("BB222BB"));
        // Read as a wildcard, "_" would match every plate. As a literal character it matches none
        // of them.
        QCOMPARE(fleet::search(data::Database::shared(), QStringLiteral("Targa"), QStringLiteral("_")).size(),
                 0);
        // The field comes from a fixed list: anything else finds nothing and runs nothing.
        QCOMPARE(
            fleet::search(data::Database::shared(), QStringLiteral("Marca = Marca OR 1"), QStringLiteral("x"))
                .size(),
            0);
        // loadAll returns every vehicle ordered by make, which puts "Alfa" first.
        const auto all = fleet::loadAll(data::Database::shared());
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.first().marca, QStringLiteral("Alfa"));
    }

    // The makes mix upper and lower case and include a non-ASCII letter, so both the order and the
    // search must fold case.
    void searchAndOrderIgnoreCase()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addVehicle(QStringLiteral("lancia"), QStringLiteral("Ypsilon"), QStringLiteral("AA111AA"));
        addVehicle(QStringLiteral("CITROËN"), QStringLiteral("C3"), QStringLiteral("BB222BB"));
        addVehicle(QStringLiteral("Alfa"), QStringLiteral("Giulia"), QStringLiteral("CC333CC"));
        addVehicle(QStringLiteral("BMW"), QStringLiteral("X1"), QStringLiteral("DD444DD"));
        QStringList makes;
        for (const auto &v : fleet::loadAll(data::Database::shared()))
            makes << v.marca;
        QCOMPARE(makes, (QStringList{"Alfa", "BMW", "CITROËN", "lancia"}));
        // Both "ë" and "Ë" must find "CITROËN", which needs case folding of a non-ASCII letter.
        // "citro" checks a lower-case prefix.
        for (const QString &typed : {QStringLiteral("ë"), QStringLiteral("Ë"), QStringLiteral("citro")}) {
            const auto found = fleet::search(data::Database::shared(), QStringLiteral("Marca"), typed);
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first().targa, QStringLiteral("BB222BB"));
        }
        // An upper-case prefix must still find the lower-case make "lancia".
        QCOMPARE(
            fleet::search(data::Database::shared(), QStringLiteral("Marca"), QStringLiteral("LANC")).size(),
            1);
    }

    // A vehicle without a make heads the fleet, an intervention without a date closes the vehicle's
    // history (newest first), on either engine.
    void missingMakeFirstMissingDateLast()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const auto &db = data::Database::shared();
        // The middle vehicle is inserted with a make and then set to NULL by SQL. This way the
        // stored make is truly NULL.
        const qint64 bmw = addVehicle(QStringLiteral("BMW"), QStringLiteral("X1"), QStringLiteral("DD444DD"));
        const qint64 noMake =
            addVehicle(QStringLiteral("x"), QStringLiteral("Ducato"), QStringLiteral("EE555EE"));
        const qint64 alfa =
            addVehicle(QStringLiteral("alfa"), QStringLiteral("Giulia"), QStringLiteral("CC333CC"));
        db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Marca = NULL WHERE Id_Veicolo = ?"), {noMake});
        QList<qint64> vehicles;
        for (const auto &v : fleet::loadAll(db))
            vehicles << v.id;
        // The NULL make comes first, then "alfa" before "BMW". A case-sensitive order would put
        // "BMW" ahead, because upper-case letters sort before lower-case ones.
        QCOMPARE(vehicles, (QList<qint64>{noMake, alfa, bmw}));

        // Three interventions on the BMW, inserted out of date order: 1 March 2024, no date, and 2
        // May 2024.
        for (const auto &[tipo, day] : {std::pair{"GOMME", QDate(2024, 3, 1)}, std::pair{"OLIO", QDate()},
                                        std::pair{"FRENI", QDate(2024, 5, 2)}}) {
            mt::Intervention i;
            i.vehicleId = bmw;
            i.tipo = QString::fromLatin1(tipo);
            i.data = day; // none: stored as NULL
            i.costo = data::Money::fromEuros(10);
            mt::insert(db, i);
        }
        QStringList types;
        for (const auto &i : mt::list(db, bmw))
            types << i.tipo;
        // Newest first gives FRENI (2 May), then GOMME (1 March). The dateless OLIO goes last.
        QCOMPARE(types, (QStringList{"FRENI", "GOMME", "OLIO"}));
    }

    void insertKeepsVehicleFreeAndUpdateKeepsFlag()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"), 500);
        // fleet::insert returns the new row's id, which must be positive. A fresh vehicle is not
        // marked committed.
        QVERIFY(id > 0);
        auto v = fleet::find(data::Database::shared(), id);
        QVERIFY(v);
        QVERIFY(!v->impegnato);
        // The arrival date is stored as ISO text yyyy-MM-dd, not in the dd/MM/yyyy form used in
        // the grid and boxes.
        QCOMPARE(
            data::Database::shared()
                .scalar(QStringLiteral("SELECT Data_Arrivo FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"),
                        {id})
                .toString(),
            QStringLiteral("2024-03-01"));
        // The committed flag is set to -1 by SQL, and find reads this back as impegnato true.
        // update is then given a Vehicle with only km changed. The flag is still true afterwards,
        // so update leaves Impegnato alone, and only unlock clears it.
        data::Database::shared().run(
            QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = -1 WHERE Id_Veicolo = ?"), {id});
        v->km = 999;
        fleet::update(data::Database::shared(), *v);
        v = fleet::find(data::Database::shared(), id);
        QCOMPARE(v->km, 999);
        QVERIFY(v->impegnato);
        fleet::unlock(data::Database::shared(), id);
        QVERIFY(!fleet::find(data::Database::shared(), id)->impegnato);
    }

    // A vehicle moved to another type takes its active bookings along, so that the new type's check
    // counts them; past bookings keep the type they were made for.
    void newTypeTakesTheActiveBookingsAlong()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const auto &db = data::Database::shared();
        const qint64 a =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Doblò"), QStringLiteral("AB123CD"));
        const qint64 f =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Ducato"), QStringLiteral("FU444RG"));
        // Both vehicles get their type through update, since addVehicle sets none.
        auto va = fleet::find(db, a), vf = fleet::find(db, f);
        va->tipo = QStringLiteral("Auto");
        vf->tipo = QStringLiteral("Furgone");
        fleet::update(db, *va);
        fleet::update(db, *vf);
        // Writes a booking directly for 10 to 12 May 2030 with the given vehicle, type and state,
        // and returns its id.
        const auto prenota = [&](const QVariant &veicolo, const QString &tipo, const QString &stato) {
            db.run(QStringLiteral("INSERT INTO Prenotazione (Id_Veicolo, Tipo_Veicolo, Nominativo, Dal, Al, "
                                  "Tariffa, Deposito, Stato) VALUES (?, ?, 'Rossi', '2030-05-10 09:00', "
                                  "'2030-05-12 09:00', 0, 0, ?)"),
                   {veicolo, tipo, stato});
            return db.lastInsertId();
        };
        const qint64 attiva = prenota(a, QStringLiteral("Auto"), QStringLiteral("attiva"));
        const qint64 passata = prenota(a, QStringLiteral("Auto"), QStringLiteral("convertita"));
        // A QVariant of LongLong type carrying no value is passed as the vehicle, so this van
        // booking names no vehicle and counts against the type only.
        prenota(QVariant(QMetaType(QMetaType::LongLong)), QStringLiteral("Furgone"),
                QStringLiteral("attiva"));

        // Moving vehicle a to the van type must carry its "attiva" booking to Furgone. The booking
        // in state "convertita" keeps Auto.
        va->tipo = QStringLiteral("Furgone");
        fleet::update(db, *va);
        const auto tipoDi = [&](qint64 id) {
            return db
                .scalar(QStringLiteral("SELECT Tipo_Veicolo FROM Prenotazione WHERE Id_Prenotazione = ?"),
                        {id})
                .toString();
        };
        QCOMPARE(tipoDi(attiva), QStringLiteral("Furgone"));
        QCOMPARE(tipoDi(passata), QStringLiteral("Auto"));
        // Two vans now: one booked by plate, one by type; a third booking of a van is refused.
        data::impegni::Richiesta r;
        // The requested span, 11 May 09:00 to 18:00, lies inside both van bookings of 10 to 12
        // May. The last argument to verifica is a moment before every booking.
        r.tipo = QStringLiteral("Furgone");
        r.dal = QDateTime(QDate(2030, 5, 11), QTime(9, 0));
        r.al = QDateTime(QDate(2030, 5, 11), QTime(18, 0));
        const data::impegni::Esito e =
            data::impegni::verifica(db, r, QDateTime(QDate(2030, 5, 1), QTime(9, 0)));
        // With two vans and two van bookings already held, the request is not free. The message
        // names the plate of the vehicle booked directly.
        QVERIFY(!e.libero);
        QVERIFY2(e.messaggio.contains(QStringLiteral("AB123CD")), qPrintable(e.messaggio));
    }

    void extrasKeepOneRowPerVehicle()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 a =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 b = addVehicle(QStringLiteral("Fiat"), QStringLiteral("Uno"), QStringLiteral("EF456GH"));
        // Before any save the vehicle has no extras, so loadExtras returns an empty optional.
        QVERIFY(!fleet::loadExtras(data::Database::shared(), a));
        // The second save for vehicle a must overwrite its row, not add one. The count below stays
        // 1, and the values of the later save ("0,25", "15%") are the ones read back.
        fleet::saveExtras(
            data::Database::shared(), a,
            {QStringLiteral("0,20"), QStringLiteral("500"), QStringLiteral("10%"), QStringLiteral("1000")});
        fleet::saveExtras(
            data::Database::shared(), a,
            {QStringLiteral("0,25"), QStringLiteral("600"), QStringLiteral("15%"), QStringLiteral("900")});
        // A save with only the first of the four texts filled still makes exactly one row for
        // vehicle b.
        fleet::saveExtras(data::Database::shared(), b,
                          {QStringLiteral("1"), QString(), QString(), QString()});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Estensione_Veicolo WHERE Relazione = ?"), {a}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Estensione_Veicolo WHERE Relazione = ?"), {b}),
                 1);
        const auto e = fleet::loadExtras(data::Database::shared(), a);
        QVERIFY(e);
        QCOMPARE(e->kmEccedenza, QStringLiteral("0,25"));
        QCOMPARE(e->franchigiaCasco, QStringLiteral("15%"));

        // A file that already holds two rows for a vehicle is brought back to one on the next save.
        data::Database::shared().run(
            QStringLiteral("INSERT INTO Estensione_Veicolo (Relazione, Km_Eccedenza) VALUES (?, '9')"), {a});
        // After this save a single row remains for vehicle a, and it holds "0,30" rather than the
        // stray "9".
        fleet::saveExtras(data::Database::shared(), a,
                          {QStringLiteral("0,30"), QString(), QString(), QString()});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Estensione_Veicolo WHERE Relazione = ?"), {a}),
                 1);
        QCOMPARE(fleet::loadExtras(data::Database::shared(), a)->kmEccedenza, QStringLiteral("0,30"));
    }

    // Colour, tracker and immobiliser: written with a new vehicle, three states each (NULL not said),
    // left alone by a grid correction, rewritten with the extras by the details window in one save.
    void communicationFieldsOfAVehicle()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const auto &db = data::Database::shared();
        fleet::Vehicle v;
        v.marca = QStringLiteral("Fiat");
        v.modello = QStringLiteral("Panda");
        v.targa = QStringLiteral("AB123CD");
        // Colour with extra blanks, tracker set to yes, immobiliser set to no.
        v.polizia = {QStringLiteral(" Grigio  chiaro "), true, false};
        const qint64 id = fleet::insert(db, v);
        const qint64 nulla =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Uno"), QStringLiteral("EF456GH"));
        const auto stored = [&](qint64 vid, const char *col) {
            return db.scalar(QStringLiteral("SELECT %1 FROM Veicoli_anagrafica WHERE Id_Veicolo = ?")
                                 .arg(QLatin1String(col)),
                             {vid});
        };
        // The colour is stored with outer blanks trimmed and inner runs of blanks collapsed to
        // one. Yes is stored as -1 and no as 0. A vehicle added without these fields leaves all
        // three columns NULL.
        QCOMPARE(stored(id, "Colore").toString(), QStringLiteral("Grigio chiaro"));
        QCOMPARE(stored(id, "Gps").toInt(), -1);
        QCOMPARE(stored(id, "Blocco_Motore").toInt(), 0);
        for (const char *col : {"Colore", "Gps", "Blocco_Motore"})
            QVERIFY2(stored(nulla, col).isNull(), col);

        // find reads -1 back as true, 0 as false, and NULL as nullopt.
        auto letto = fleet::find(db, id);
        QCOMPARE(letto->polizia.colore, QStringLiteral("Grigio chiaro"));
        QCOMPARE(letto->polizia.gps, std::optional<bool>(true));
        QCOMPARE(letto->polizia.bloccoMotore, std::optional<bool>(false));
        QCOMPARE(fleet::find(db, nulla)->polizia.gps, std::nullopt);

        // The grid's row knows nothing of them: a correction there keeps them.
        const auto riga = fleet::vehicleFromRow(
            id, {"Auto", "Fiat", "Panda 4x4", "AB123CD", "1200", "100", "", "", "01/03/2024"});
        // The row gives a new model and km but carries no communication fields. update must still
        // keep the stored colour and the -1 tracker value.
        QVERIFY(riga.vehicle);
        fleet::update(db, *riga.vehicle);
        QCOMPARE(fleet::find(db, id)->polizia.colore, QStringLiteral("Grigio chiaro"));
        QCOMPARE(stored(id, "Gps").toInt(), -1);

        // saveDettagli writes the extras and the three fields in one call. The empty colour and
        // the nullopt tracker become NULL, and true becomes -1. The other vehicle's fields stay
        // NULL.
        fleet::saveDettagli(db, id, {QStringLiteral("0,20"), QString(), QString(), QString()},
                            {QString(), std::nullopt, true});
        QVERIFY(stored(id, "Colore").isNull());
        QVERIFY(stored(id, "Gps").isNull());
        QCOMPARE(stored(id, "Blocco_Motore").toInt(), -1);
        QCOMPARE(fleet::loadExtras(db, id)->kmEccedenza, QStringLiteral("0,20"));
        QCOMPARE(fleet::find(db, nulla)->polizia.bloccoMotore, std::nullopt);
    }

    // Yes/no texts ignore blanks and case, and the accent is optional. Anything else reads as no
    // answer, which is shown as an empty text. Answers are always shown as "Sì" or "No".
    void siNo_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("valore"); // -1 none, 0 no, 1 yes
        QTest::addColumn<QString>("mostrato");
        QTest::newRow("vuoto") << "" << -1 << "";
        QTest::newRow("sì") << "Sì" << 1 << "Sì";
        QTest::newRow("si senza accento") << " si " << 1 << "Sì";
        QTest::newRow("no") << "NO" << 0 << "No";
        QTest::newRow("altro") << "forse" << -1 << "";
    }
    void siNo()
    {
        QFETCH(QString, testo);
        QFETCH(int, valore);
        QFETCH(QString, mostrato);
        const std::optional<bool> v = fleet::siNoDaTesto(testo);
        // valore -1 maps to nullopt; 0 and 1 map to false and true.
        QCOMPARE(v, valore < 0 ? std::nullopt : std::optional<bool>(valore == 1));
        QCOMPARE(fleet::testoSiNo(v), mostrato);
    }

    void deletingAVehicleLeavesItsContracts()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        // The contract row points at the vehicle through Id_Rel_Noleggio. Removing the vehicle
        // must leave that row in place.
        data::Database::shared().run(
            QStringLiteral(
                "INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente) VALUES (?, 1)"),
            {id});
        fleet::remove(data::Database::shared(), id);
        QVERIFY(!fleet::find(data::Database::shared(), id));
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo WHERE Id_Rel_Noleggio = ?"), {id}),
            1);
    }

    // Every accepted row must give a cost of 123450 cents and the date 15 March 2024, because the
    // check compares against these fixed values. So "1.234,50" and "1234,5" must read the same.
    // Refused rows are matched only by a part of their message.
    void interventionTexts_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("problem"); // empty = accepted
        QTest::newRow("good") << "tagliando"
                              << "15/03/2024"
                              << "1.234,50"
                              << "";
        QTest::newRow("plain cost") << "GOMME"
                                    << "15/03/2024"
                                    << "1234,5"
                                    << "";
        QTest::newRow("empty date") << "GOMME"
                                    << ""
                                    << "10"
                                    << "MANCA LA DATA";
        QTest::newRow("half date") << "GOMME"
                                   << "15/03/"
                                   << "10"
                                   << "DATA DELL'INTERVENTO NON E' VALIDA";
        QTest::newRow("impossible date") << "GOMME"
                                         << "30/02/2024"
                                         << "10"
                                         << "DATA DELL'INTERVENTO NON E' VALIDA";
        QTest::newRow("cost two commas") << "GOMME"
                                         << "15/03/2024"
                                         << "1,2,3"
                                         << "COSTO";
        QTest::newRow("cost letters") << "GOMME"
                                      << "15/03/2024"
                                      << "dieci"
                                      << "COSTO";
        QTest::newRow("type with blank") << "CAMBIO OLIO"
                                         << "15/03/2024"
                                         << "10"
                                         << "SOLO LETTERE";
    }
    void interventionTexts()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, date);
        QFETCH(QString, cost);
        QFETCH(QString, problem);
        // An accepted type comes back upper-cased. "CAMBIO OLIO" is refused because of its blank.
        const auto c = mt::fromTexts(3, tipo, date, cost, QStringLiteral("x"));
        if (problem.isEmpty()) {
            QVERIFY2(c.intervention, qPrintable(c.message));
            QCOMPARE(c.intervention->tipo, tipo.toUpper());
            QCOMPARE(c.intervention->costo, data::Money::fromCents(123450));
            QCOMPARE(c.intervention->data, QDate(2024, 3, 15));
        } else {
            QVERIFY(!c.intervention);
            QVERIFY2(c.message.contains(problem), qPrintable(c.message));
        }
    }
};

QTEST_MAIN(TestFleetStore)
#include "tst_fleet_store.moc"
