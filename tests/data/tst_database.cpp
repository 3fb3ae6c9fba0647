/*
 * Exercises data::Database against SQLite files, covering how engine failures surface as
 * EngineError numbers, the column order that positional readers depend on, key allocation, literal
 * LIKE searches, joins, and transactions and locking between two connections. It also covers the
 * upgrade of older archives when they are opened. Most cases first build a TestEnv and check
 * env.ok(), then work on Database::shared(). The locking, upgrade and missing-file cases instead
 * make their own file in a QTemporaryDir, so they control its exact contents and can open it more
 * than once. errorNumber turns a thrown EngineError into its number so that QCOMPARE can check it.
 */
#include "data/database.h"
#include "data/format.h"
#include "data/schema.h"
#include "tests/common/testenv.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using data::Database;
using data::EngineError;

namespace {
// Runs f and returns the number of the EngineError it throws, or -1 when f returns normally, so a
// test expecting a failure also fails when none happens. Exceptions of other types are not caught
// here and reach the test framework.
int errorNumber(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EngineError &e) {
        return e.number();
    }
    return -1;
}

// Lists a table's column names in stored order. The query selects every column, but LIMIT 0
// returns no rows, so the record carries only field names. The table name is concatenated into the
// SQL, so callers pass plain identifiers only.
QStringList columns(const Database &db, const QString &table)
{
    auto q = db.run(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 0"));
    QStringList out;
    const auto rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}
} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    // Opening a path that does not exist must fail with ErrFileNotFound without creating an empty
    // file there. The object stays closed, and a later run on it reports the same number instead
    // of some other engine error.
    void missingFileIs3024AndCreatesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db_legale.mdb"));
        Database db;
        QCOMPARE(errorNumber([&] { db.open(path); }), int(data::ErrFileNotFound));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!db.isOpen());
        QCOMPARE(errorNumber([&] { db.run(QStringLiteral("SELECT 1")); }), int(data::ErrFileNotFound));
    }

    // Engine failures must reach the caller as distinct numbers. A second row with the same
    // nome_utente comes back as ErrDuplicateKey, a misspelt keyword as ErrSyntax, and an unknown
    // table falls into ErrOther.
    void engineErrors()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        auto &db = Database::shared();
        // Values bind in list order to the ? placeholders, so the user name and the password need
        // no quoting.
        db.run(QStringLiteral("INSERT INTO password (nome_utente, password) VALUES (?, ?)"),
               {QStringLiteral("mario"), QStringLiteral("x")});
        QCOMPARE(errorNumber([&] {
                     db.run(QStringLiteral("INSERT INTO password (nome_utente, password) VALUES (?, ?)"),
                            {QStringLiteral("mario"), QStringLiteral("y")});
                 }),
                 int(data::ErrDuplicateKey));
        QCOMPARE(errorNumber([&] { db.run(QStringLiteral("SELEC * FROM password")); }), int(data::ErrSyntax));
        QCOMPARE(errorNumber([&] { db.run(QStringLiteral("SELECT * FROM tabella_inesistente")); }),
                 int(data::ErrOther));
    }

    // Pins the physical column order of tables whose readers take values by index rather than by
    // name. It checks all of Noleggio_Veicolo and Ragione_Sociale_ditta, selected positions of
    // Anagrafica_Cliente and citta, and the first five columns of Veicoli_anagrafica. Inserting or
    // moving a column in the schema makes this fail before a reader quietly picks the wrong field.
    void storedColumnOrderFollowsPositionalReaders()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const auto &db = Database::shared();
        const QStringList contract = columns(db, QStringLiteral("Noleggio_Veicolo"));
        const QStringList expected = {"Id_Rel_Noleggio",
                                      "Id_relazione_cliente",
                                      "Data_Uscita",
                                      "Ora_Uscita",
                                      "Km_Inizio",
                                      "Data_ora_Rientro_pattuito",
                                      "Data_Rientro_Effettivo",
                                      "Ora_Rientro_effettivo",
                                      "Km_Finali",
                                      "Km_Percorsi",
                                      "Dichiaro_che",
                                      "Tariffa_Noleggio",
                                      "Per_Giorni",
                                      "Per_Ore",
                                      "Spese_accessorie",
                                      "Totale_complessivo",
                                      "Modalita_Pagamento",
                                      "Caparra",
                                      "Saldo_alla_consegna",
                                      "Deposito_Cauzionale",
                                      "Il",
                                      "Mezzo",
                                      "Uscita",
                                      "Consegnata",
                                      "Id_Noleggio",
                                      "luogo_ritiro",
                                      "Luogo_riconsegna",
                                      "Serbatoio",
                                      "KM_Eccedenza",
                                      "Franchigia_RCA",
                                      "Franchigia_Casco",
                                      "Franchigia_Furto",
                                      "Km_Inclusi",
                                      "Addebito_Km"};
        // QCOMPARE on two string lists reports the first index where they differ, so a moved
        // column shows exactly where the order broke.
        QCOMPARE(contract, expected);
        const QStringList customer = columns(db, QStringLiteral("Anagrafica_Cliente"));
        QCOMPARE(customer.at(4), QStringLiteral("Telefono"));
        QCOMPARE(customer.at(6), QStringLiteral("Nato_a"));
        QCOMPARE(customer.at(7), QStringLiteral("Data_Nascita"));
        QCOMPARE(customer.at(9), QStringLiteral("Cod_Fisc"));
        // Columns added later go after the delivered ones, so the positional readers still find theirs.
        QCOMPARE(customer.mid(25), QStringList({"Tipo_Documento", "Documento_Rilasciato_a",
                                                "Patente_Rilasciata_a", "Cittadinanza"}));
        // Only the leading five columns are pinned here; columns after the fifth are not checked
        // by this case.
        QCOMPARE(columns(db, QStringLiteral("Veicoli_anagrafica")).mid(0, 5),
                 QStringList({"Id_Veicolo", "Tipo_Veicolo", "Marca", "Modello", "Targa"}));
        QCOMPARE(columns(db, QStringLiteral("Ragione_Sociale_ditta")),
                 QStringList({"Ragione_Sociale", "Indirizzo", "Citta", "Cap", "Provincia", "Nazione",
                              "Partita_Iva", "ID"}));
        QCOMPARE(columns(db, QStringLiteral("citta")).at(0), QStringLiteral("citta"));
        QCOMPARE(columns(db, QStringLiteral("citta")).at(2), QStringLiteral("codice_catastale"));
    }

    // Ids come back through lastInsertId and must keep growing even after the newest row is
    // deleted. With a max-plus-one rule, ids 1 and 2 followed by deleting 2 would hand out 2
    // again; here the third id must exceed the second. newest() confirms that the id just returned
    // is also the highest in the table.
    void keysGrowAndAreNeverReused()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const auto &db = Database::shared();
        auto add = [&] {
            // Only the two relation ids and the return date are filled in. The return date gets
            // the zero date, which is what an unfinished rental holds.
            db.run(QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, "
                                  "Data_Rientro_Effettivo) VALUES (1, 1, ?)"),
                   {data::fmt::zeroDateIso()});
            return db.lastInsertId();
        };
        const qint64 a = add();
        const qint64 b = add();
        QVERIFY(b > a);
        // The descending order puts the highest id in the first row, and that row is what scalar's
        // value is compared against.
        auto newest = [&] {
            return db
                .scalar(QStringLiteral("SELECT Id_Noleggio FROM Noleggio_Veicolo ORDER BY Id_Noleggio DESC"))
                .toLongLong();
        };
        QCOMPARE(newest(), b);
        // Deleting the highest row is exactly the situation in which an allocator that reuses keys
        // would give this id out again.
        db.run(QStringLiteral("DELETE FROM Noleggio_Veicolo WHERE Id_Noleggio = ?"), {b});
        const qint64 c = add();
        QVERIFY(c > b);
        QCOMPARE(newest(), c);
        // A return not yet recorded reads back as the zero date, shown "0.00.00".
        const auto v = db.scalar(
            QStringLiteral("SELECT Data_Rientro_Effettivo FROM Noleggio_Veicolo WHERE Id_Noleggio = ?"), {c});
        QCOMPARE(data::fmt::dbDateToContractText(v), QStringLiteral("0.00.00"));
    }

    // Search text goes through escapeLike and is bound as a parameter, while kLikeContains
    // supplies the comparison. An apostrophe therefore needs no quoting, and % and _ match only
    // themselves. Unescaped, '_' alone would match every one of the four names. The lowercase
    // 'verdi' finding 'Verdi Anna' shows the match ignores letter case.
    void apostrophesAndWildcardsAreLiteral()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const auto &db = Database::shared();
        // Each name carries one awkward character (an apostrophe, a percent sign, an underscore),
        // and the last carries none, so each search below must return exactly one row.
        for (const char *name : {"D'Amico Giuseppe", "Rossi 50% Mario", "Bianchi_Luca", "Verdi Anna"})
            db.run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES (?)"),
                   {QString::fromUtf8(name)});
        auto search = [&](const QString &text) {
            QStringList out;
            auto q = db.run(QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente WHERE Cliente ") +
                                QLatin1String(data::kLikeContains) + QStringLiteral(" ORDER BY Cliente"),
                            {data::escapeLike(text)});
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        QCOMPARE(search(QStringLiteral("D'Am")), QStringList{QStringLiteral("D'Amico Giuseppe")});
        QCOMPARE(search(QStringLiteral("50%")), QStringList{QStringLiteral("Rossi 50% Mario")});
        QCOMPARE(search(QStringLiteral("_")), QStringList{QStringLiteral("Bianchi_Luca")});
        QCOMPARE(search(QStringLiteral("verdi")), QStringList{QStringLiteral("Verdi Anna")});
    }

    // The nested INNER JOIN keeps only contracts whose customer and vehicle rows both exist.
    // Deleting vehicle 1 must therefore lower the joined count by exactly that vehicle's
    // contracts: for example, 10 joined rows with 3 of them for vehicle 1 become 7. The
    // environment must hold at least one such contract, which is checked before the delete.
    void joinedListsDropContractsWithoutVehicle()
    {
        TestEnv env(true);
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const auto &db = Database::shared();
        const QString join =
            QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente INNER JOIN (Veicoli_anagrafica INNER "
                           "JOIN Noleggio_Veicolo "
                           "ON Veicoli_anagrafica.Id_Veicolo = Noleggio_Veicolo.Id_Rel_Noleggio) "
                           "ON Anagrafica_Cliente.Id_Cliente = Noleggio_Veicolo.Id_relazione_cliente");
        const int before = db.scalar(join).toInt();
        const int ofVehicle1 =
            db.scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo WHERE Id_Rel_Noleggio = 1"))
                .toInt();
        QVERIFY(ofVehicle1 > 0);
        db.run(QStringLiteral("DELETE FROM Veicoli_anagrafica WHERE Id_Veicolo = 1"));
        QCOMPARE(db.scalar(join).toInt(), before - ofVehicle1);
    }

    void transactionIsAllOrNothing()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const auto &db = Database::shared();
        const int before = db.scalar(QStringLiteral("SELECT count(*) FROM Agenda")).toInt();
        QCOMPARE(errorNumber([&] {
                     db.transaction([&] {
                         db.run(QStringLiteral("INSERT INTO Agenda (Paziente) VALUES ('a')"));
                         db.run(QStringLiteral("INSERT INTO tabella_inesistente VALUES (1)"));
                     });
                 }),
                 int(data::ErrOther));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Agenda")).toInt(), before);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    }

    // Several desks on one file: a transaction holds the write lock from its start, so another desk's
    // write waits for it (and, once the wait runs out, is told so in Italian) instead of slipping in
    // between this transaction's reads and its writes, which would make this one fail at its first
    // write with the engine's "database is locked".
    void transactionHoldsTheWriteLockFromItsStart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("condiviso.mdb"));
        {
            // The setup connection lives only inside this block, so it is gone before the two
            // desks open the same file.
            Database db;
            db.create(path, false);
            db.run(QStringLiteral("CREATE TABLE t (n INTEGER)"));
            db.run(QStringLiteral("INSERT INTO t VALUES (1)"));
        }
        Database desk1;
        Database desk2;
        desk1.open(path, false);
        desk2.open(path, false);
        // desk2 waits only 50 ms on a held lock, so its blocked update fails quickly instead of
        // stalling the test.
        desk2.run(QStringLiteral("PRAGMA busy_timeout=50"));
        int number = -1;
        QString message;
        desk1.transaction([&] {
            QCOMPARE(desk1.scalar(QStringLiteral("SELECT n FROM t")).toInt(), 1);
            try {
                // Caught inside the lambda so that desk1's transaction carries on; letting the
                // exception escape would roll desk1's work back.
                desk2.run(QStringLiteral("UPDATE t SET n = 100"));
            } catch (const EngineError &e) {
                number = e.number();
                message = e.description();
            }
            desk1.run(QStringLiteral("UPDATE t SET n = n + 10"));
        });
        QCOMPARE(number, int(data::ErrArchiveBusy));
        QCOMPARE(message, QStringLiteral("archivio occupato da un'altra postazione, riprovare"));
        // n started at 1, desk2's update to 100 was refused, and desk1 added 10, so 11 is read
        // here. Reading through desk2 also shows that desk1's commit is visible to the other
        // connection.
        QCOMPARE(desk2.scalar(QStringLiteral("SELECT n FROM t")).toInt(), 11);
        // The lock goes with the transaction: the other desk writes now.
        desk2.transaction([&] { desk2.run(QStringLiteral("UPDATE t SET n = n + 1")); });
        // 12 is 11 plus desk2's 1, read through desk1, so desk2 gets the lock once desk1's
        // transaction has ended.
        QCOMPARE(desk1.scalar(QStringLiteral("SELECT n FROM t")).toInt(), 12);
    }

    // An archive from before the daily kilometre allowance: both tables gain the column at their
    // end, the rows already there keep their values and read as unlimited (NULL), and the file can
    // be opened again without a second change.
    void allowanceAddedToOlderArchive()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v2.mdb"));
        {
            // Builds a version 2 file by hand: a meta table recording schema_version 2, and both
            // tables in their older shape with one row each.
            Database db;
            db.create(path, false);
            db.run(QStringLiteral("CREATE TABLE tarvio_meta (chiave TEXT PRIMARY KEY, valore)"));
            db.run(QStringLiteral("INSERT INTO tarvio_meta VALUES ('schema_version', 2)"));
            db.run(QStringLiteral("CREATE TABLE Estensione_Veicolo (Relazione INTEGER, Km_Eccedenza TEXT, "
                                  "Franchigia_RCA TEXT, Franchigia_Casco TEXT, Franchigia_Furto TEXT)"));
            db.run(QStringLiteral("INSERT INTO Estensione_Veicolo VALUES (7, '0,25', '500', '10%', '')"));
            db.run(QStringLiteral("CREATE TABLE Noleggio_Veicolo (Id_Noleggio INTEGER PRIMARY KEY, "
                                  "Id_Rel_Noleggio INTEGER, KM_Eccedenza TEXT, Franchigia_Furto TEXT)"));
            db.run(QStringLiteral("INSERT INTO Noleggio_Veicolo VALUES (3, 7, '0,25', '')"));
        }
        // Opens the file twice. The first opening upgrades it and then sets Km_Inclusi to 150. The
        // second opening must find the file current, and reading 150 rather than NULL shows that
        // the column was kept instead of being added again.
        for (int apertura = 0; apertura < 2; ++apertura) {
            Database db;
            db.open(path);
            QCOMPARE(data::schema::version(db), data::schema::kCurrentVersion);
            QCOMPARE(columns(db, QStringLiteral("Estensione_Veicolo")).last(), QStringLiteral("Km_Inclusi"));
            // Each step adds its column at the end: the allowance, then the excess charge's record.
            QCOMPARE(columns(db, QStringLiteral("Noleggio_Veicolo")).mid(4),
                     (QStringList{QStringLiteral("Km_Inclusi"), QStringLiteral("Addebito_Km")}));
            QVERIFY(
                db.scalar(QStringLiteral("SELECT Addebito_Km FROM Noleggio_Veicolo WHERE Id_Noleggio = 3"))
                    .isNull());
            QCOMPARE(
                db.scalar(QStringLiteral("SELECT Km_Eccedenza FROM Estensione_Veicolo WHERE Relazione = 7"))
                    .toString(),
                QStringLiteral("0,25"));
            const QVariant inclusi =
                db.scalar(QStringLiteral("SELECT Km_Inclusi FROM Estensione_Veicolo WHERE Relazione = 7"));
            QVERIFY(apertura == 0 ? inclusi.isNull() : inclusi.toInt() == 150);
            QVERIFY(db.scalar(QStringLiteral("SELECT Km_Inclusi FROM Noleggio_Veicolo WHERE Id_Noleggio = 3"))
                        .isNull());
            if (apertura == 0)
                db.run(QStringLiteral("UPDATE Estensione_Veicolo SET Km_Inclusi = 150 WHERE Relazione = 7"));
        }
    }

    // An archive from when the calendar's half past three row read 15.20: the hand-made entries made
    // there move to 15:30, where the row shows them; a contract's entry and every other hour stay.
    void handMadeEntriesAtTwentyPastThreeMove()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v4.mdb"));
        {
            Database db;
            db.create(path, false);
            db.run(QStringLiteral("CREATE TABLE tarvio_meta (chiave TEXT PRIMARY KEY, valore)"));
            db.run(QStringLiteral("INSERT INTO tarvio_meta VALUES ('schema_version', 4)"));
            db.run(QStringLiteral(
                "CREATE TABLE Agenda (ID_agenda INTEGER PRIMARY KEY AUTOINCREMENT, "
                "data_agenda TEXT, ora_agenda TEXT, Indice INTEGER, Paziente TEXT, Notes TEXT)"));
            // Each row holds the hour, the Indice (nullptr for NULL) and the Paziente text.
            // Comparing with attese: rows at 15:20 or 15.20 whose Indice is NULL or 0 move to
            // 15:30, the row with Indice 7 keeps 15:20, and the rows at 15:15, 16:20 and 15:30 are
            // left as they are.
            const char *righe[][3] = {
                {"15:20", nullptr, "a mano"},      {"15:20", "0", "a mano, indice zero"},
                {"15.20", nullptr, "col punto"},   {"15:20", "7", "contratto"},
                {"15:15", nullptr, "un quarto"},   {"16:20", nullptr, "altra ora"},
                {"15:30", nullptr, "gia' giusta"},
            };
            for (const auto &r : righe)
                db.run(QStringLiteral("INSERT INTO Agenda (data_agenda, ora_agenda, Indice, Paziente) "
                                      "VALUES ('2024-06-04', ?, ?, ?)"),
                       {QString::fromLatin1(r[0]),
                        r[1] ? QVariant(QString::fromLatin1(r[1]).toInt()) : QVariant(),
                        QString::fromLatin1(r[2])});
        }
        const QStringList attese{"15:30 a mano",     "15:30 a mano, indice zero", "15:30 col punto",
                                 "15:20 contratto",  "15:15 un quarto",           "16:20 altra ora",
                                 "15:30 gia' giusta"};
        // A second opening must read the same rows, so running the upgrade again on a file that
        // has already moved changes nothing.
        for (int apertura = 0; apertura < 2; ++apertura) {
            Database db;
            db.open(path);
            QCOMPARE(data::schema::version(db), data::schema::kCurrentVersion);
            // ID_agenda is AUTOINCREMENT, so ordering by it returns the rows in insertion order,
            // lined up with attese.
            auto q = db.run(QStringLiteral("SELECT ora_agenda, Paziente FROM Agenda ORDER BY ID_agenda"));
            QStringList righe;
            while (q.next())
                righe << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
            QCOMPARE(righe, attese);
        }
    }

    // A file with tables but no meta table is upgraded on open to kCurrentVersion, and its
    // existing rows are kept. After the recorded version is raised to 99, the next open must fail
    // with ErrOther and leave the object closed rather than half open.
    void olderFilesAreUpgradedNewerRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.mdb"));
        {
            // A file from before the meta table: tables present, no version.
            Database db;
            db.create(path, false);
            db.run(QStringLiteral("CREATE TABLE Memo (Id_Memo INTEGER PRIMARY KEY, Nota TEXT)"));
            db.run(QStringLiteral("INSERT INTO Memo (Nota) VALUES ('da tenere')"));
        }
        {
            Database db;
            db.open(path);
            QCOMPARE(data::schema::version(db), data::schema::kCurrentVersion);
            QCOMPARE(db.scalar(QStringLiteral("SELECT Nota FROM Memo")).toString(),
                     QStringLiteral("da tenere"));
            db.run(QStringLiteral("UPDATE tarvio_meta SET valore = 99 WHERE chiave = 'schema_version'"));
        }
        Database db;
        QCOMPARE(errorNumber([&] { db.open(path); }), int(data::ErrOther));
        QVERIFY(!db.isOpen());
    }
};

// Runs the slots under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
