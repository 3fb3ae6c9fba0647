// The admin tool: its demo data (consistent contracts, customers as the registry would have saved them)
// and the command line.
#include "data/database.h"
#include "data/datafolder.h"
#include "data/impegni.h"
#include "data/passwords.h"
#include "data/settings_files.h"
#include "tools/demo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Two ways into the same folder setup: demoData calls the library in the test's own process, while
// commandLine and adminPassword run the built tarvio-admin executable with a temporary TARVIO_HOME
// and the offscreen platform, so percorso.txt is written under a throwaway home.
class TestAdminTool : public QObject
{
    Q_OBJECT
private slots:
    // Builds a demo folder in a temporary directory and checks that its tables agree with each
    // other: vehicles engaged by open contracts, calendar entries, bookings that do not collide,
    // and customers stored the way the registry stores them.
    void demoData()
    {
        QTemporaryDir dir;
        QString err;
        data::InitOptions opt;
        tools::useDemoData(opt);
        QVERIFY2(data::initDataFolder(dir.path(), opt, &err), qPrintable(err));
        data::Database db;
        db.open(dir.filePath(QStringLiteral("db_legale.mdb")));
        // Counts are lower bounds, so adding rows to the demo set keeps the test passing.
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt() >= 5);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Veicoli_anagrafica")).toInt() >= 5);
        // Open contracts have their vehicle engaged; returned ones do not.
        QCOMPARE(db.scalar(QStringLiteral(
                               "SELECT count(*) FROM Noleggio_Veicolo n JOIN Veicoli_anagrafica v ON "
                               "v.Id_Veicolo = n.Id_Rel_Noleggio WHERE n.Consegnata = 0 AND v.Impegnato = 0"))
                     .toInt(),
                 0);
        // Consegnata 0 marks an open contract and -1 a returned one; the demo needs at least one
        // of each, otherwise the engaged-vehicle check above would pass with nothing to check.
        QVERIFY(
            db.scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo WHERE Consegnata = 0")).toInt() >
            0);
        QVERIFY(
            db.scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo WHERE Consegnata = -1")).toInt() >
            0);
        // Every contract has its calendar entry.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo WHERE Id_Noleggio NOT IN "
                                          "(SELECT Indice FROM Agenda)"))
                     .toInt(),
                 0);
        // Bookings ahead: active ones of a vehicle and one of a type, a cancelled one with its reason,
        // one converted into a demo contract of the same vehicle and customer; no active booking is in
        // another's way, nor in a maintenance stop's or a contract's.
        const auto conta = [&](const char *where) {
            // Counts Prenotazione rows matching a WHERE fragment; only fixed literal text from
            // this test is spliced into the query.
            return db
                .scalar(QStringLiteral("SELECT count(*) FROM Prenotazione WHERE ") + QLatin1String(where))
                .toInt();
        };
        QVERIFY(conta("Stato = 'attiva' AND Id_Veicolo IS NOT NULL") >= 2);
        // Exactly one active booking asks for a vehicle type rather than a vehicle: no Id_Veicolo
        // and a non-empty Tipo_Veicolo.
        QCOMPARE(conta("Stato = 'attiva' AND Id_Veicolo IS NULL AND Tipo_Veicolo <> ''"), 1);
        QCOMPARE(conta("Stato = 'annullata' AND Motivo <> ''"), 1);
        // The converted booking counts only if its Id_Noleggio points to a contract whose vehicle
        // and customer are the booking's own.
        QCOMPARE(
            conta("Stato = 'convertita' AND Id_Noleggio IN (SELECT n.Id_Noleggio FROM Noleggio_Veicolo n "
                  "WHERE n.Id_Rel_Noleggio = Prenotazione.Id_Veicolo AND "
                  "n.Id_relazione_cliente = Prenotazione.Id_Cliente)"),
            1);
        // One instant for the whole loop, so every booking is judged against the same moment.
        const QDateTime adesso = QDateTime::currentDateTime();
        auto b = db.run(QStringLiteral(
            "SELECT Id_Prenotazione, COALESCE(Id_Veicolo, 0), Tipo_Veicolo, Dal, Al FROM Prenotazione WHERE "
            "Stato = 'attiva'"));
        int attive = 0;
        while (b.next()) {
            ++attive;
            data::impegni::Richiesta r;
            // COALESCE turns the missing vehicle of a type booking into 0, so toLongLong reads a
            // number rather than a null.
            r.idVeicolo = b.value(1).toLongLong();
            r.tipo = b.value(2).toString();
            // Dal and Al are stored as text in exactly this format; text in any other format
            // parses to an invalid QDateTime.
            r.dal = QDateTime::fromString(b.value(3).toString(), QStringLiteral("yyyy-MM-dd HH:mm"));
            r.al = QDateTime::fromString(b.value(4).toString(), QStringLiteral("yyyy-MM-dd HH:mm"));
            // The booking being checked is excluded, otherwise it would collide with itself and no
            // active booking could ever be free.
            r.escludiPrenotazione = b.value(0).toLongLong();
            QVERIFY(r.dal > adesso); // all still ahead
            // A booking that is not free fails the test and prints e.messaggio, which names the
            // clash.
            const data::impegni::Esito e = data::impegni::verifica(db, r, adesso);
            QVERIFY2(e.libero, qPrintable(e.messaggio));
        }
        // At least three: the two or more active bookings of a vehicle plus the one of a type
        // counted above.
        QVERIFY(attive >= 3);
        // A maintenance stop of several days.
        QVERIFY(
            db.scalar(QStringLiteral("SELECT count(*) FROM interventi_manutenzione WHERE Fine_intervento > "
                                     "Data_intervento"))
                .toInt() >= 1);

        QStringList nome;
        QVERIFY(data::settings::readValues(dir.filePath(QStringLiteral("nome.txt")), nome));
        // value(1) gives an empty string when the file has fewer than two values, so a short file
        // fails the comparison instead of reading out of range.
        QCOMPARE(nome.value(1), QStringLiteral("Autonoleggio Demo"));

        // Customers as the registry saves them: no scan means the placeholder picture in both slots, and
        // the telephone boxes take digits only.
        const QString placeholder = QDir(dir.path()).filePath(QStringLiteral("Fotos/Sconosciuto.bmp"));
        QVERIFY(QFile::exists(placeholder));
        // Anchored and with +, so an empty number, or one with spaces, dashes or a leading plus,
        // fails.
        const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        auto q = db.run(
            QStringLiteral("SELECT Cliente, Foto, Foto_2, Telefono, Cellulare FROM Anagrafica_Cliente"));
        while (q.next()) {
            const QString who = q.value(0).toString();
            // Compared as exact strings with the full path built above, so a relative path or
            // different separators would fail.
            QVERIFY2(q.value(1).toString() == placeholder,
                     qPrintable(who + QStringLiteral(": ") + q.value(1).toString()));
            QVERIFY2(q.value(2).toString() == placeholder, qPrintable(who));
            QVERIFY2(digits.match(q.value(3).toString()).hasMatch(), qPrintable(who + q.value(3).toString()));
            QVERIFY2(digits.match(q.value(4).toString()).hasMatch(), qPrintable(who + q.value(4).toString()));
        }
    }

    // Runs the real executable twice: once to make a demo folder and set it as the default, once
    // without a folder.
    void commandLine()
    {
        QTemporaryDir dir;
        QTemporaryDir home;
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        // TARVIO_HOME decides where percorso.txt goes, so --set-default writes into the temporary
        // home; offscreen lets the tool start without a display.
        env.insert(QStringLiteral("TARVIO_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        const QString exe = QStringLiteral(TARVIO_BINARY_DIR) + QStringLiteral("/tools/tarvio-admin");
        p.start(exe, {QStringLiteral("init-data"), dir.filePath(QStringLiteral("dati")),
                      QStringLiteral("--demo"), QStringLiteral("--set-default")});
        // waitForFinished returns false on a timeout or when the process never started, so an
        // executable that cannot be launched fails here.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QStringList v;
        QVERIFY(data::settings::readValues(home.filePath(QStringLiteral("percorso.txt")), v));
        // The stored default is the folder as given plus a trailing slash, e.g. <tmp>/dati becomes
        // <tmp>/dati/.
        QCOMPARE(v.value(0), dir.filePath(QStringLiteral("dati")) + QLatin1Char('/'));
        {
            // Scoped so the database object is destroyed before the tool runs again.
            data::Database db;
            db.open(dir.filePath(QStringLiteral("dati/db_legale.mdb")));
            QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt() >= 5);
        }
        // Without a folder the command is refused with exit code 2, the same code the password
        // test expects for a password written on the command line.
        p.start(exe, {QStringLiteral("init-data")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
    }

    // The administrator's password never travels on the command line: it comes from standard input
    // (--admin-password-stdin) or the terminal (--admin-password, asked without echo). A password
    // written after --admin-password, an empty one, or --admin-password without a terminal is
    // refused and makes no folder.
    void adminPassword_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("input"); // standard input; empty = none at all
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // part of the error output
        QTest::newRow("from standard input") << QStringList{QStringLiteral("--admin-password-stdin")}
                                             << QByteArray("  segreta \nresto\n") << 0 << "";
        QTest::newRow("standard input without line end")
            << QStringList{QStringLiteral("--admin-password-stdin")} << QByteArray("segreta") << 0 << "";
        QTest::newRow("empty standard input")
            << QStringList{QStringLiteral("--admin-password-stdin")} << QByteArray() << 1 << "vuota";
        QTest::newRow("blank line") << QStringList{QStringLiteral("--admin-password-stdin")}
                                    << QByteArray("   \n") << 1 << "vuota";
        // Refused as a usage error with code 2, and the message points to --admin-password-stdin
        // instead.
        QTest::newRow("password on the command line")
            << QStringList{QStringLiteral("--admin-password"), QStringLiteral("segreta")} << QByteArray() << 2
            << "--admin-password-stdin";
        // Standard input is the null device, so there is no terminal to ask on and the run ends
        // with code 1.
        QTest::newRow("no terminal to ask on") << QStringList{QStringLiteral("--admin-password")}
                                               << QByteArray() << 1 << "--admin-password-stdin";
    }

    // Runs init-data with each row's options and input, then checks the exit code, the error text,
    // and that a refused run leaves no db_legale.mdb behind.
    void adminPassword()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QTemporaryDir home;
        const QString folder = dir.filePath(QStringLiteral("dati"));
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVIO_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // An empty row means no input at all: the null device gives the tool end of file at once
        // instead of an open pipe that would keep it waiting.
        if (input.isEmpty())
            p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral(TARVIO_BINARY_DIR) + QStringLiteral("/tools/tarvio-admin"),
                QStringList{QStringLiteral("init-data"), folder} + options);
        if (!input.isEmpty()) {
            p.write(input);
            // Closing the write channel sends end of file, which is what ends the password in the
            // "without line end" row.
            p.closeWriteChannel();
        }
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == exitCode, qPrintable(err));
        // An empty expected text is contained in any output, so the success rows check only the
        // exit code.
        QVERIFY2(err.contains(said), qPrintable(err));
        const QString archive = folder + QStringLiteral("/db_legale.mdb");
        if (exitCode != 0) {
            // A refused password must stop the run before anything is created in the folder.
            QVERIFY(!QFile::exists(archive));
            return;
        }
        data::Database db;
        db.open(archive);
        const QString stored =
            db.scalar(QStringLiteral("SELECT password FROM password WHERE nome_utente = 'administrator'"))
                .toString();
        // The stored value must verify against the trimmed password.
        QVERIFY(data::passwords::verify(stored, QStringLiteral("segreta")));
    }
};

QTEST_GUILESS_MAIN(TestAdminTool)
#include "tst_admin_tool.moc"
