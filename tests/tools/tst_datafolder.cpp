/*
 * Tests folder creation through the library call directly, plus one run of the tarvio-admin
 * executable. Empty options produce a blank but complete folder: databases, settings files, a
 * decodable placeholder picture, reference tables and single-row company settings, with no users
 * and no customers. Demo data plus an administrator password add consistent contracts and a hashed
 * password. A second initialisation of an existing folder is refused and reported.
 */
#include "data/database.h"
#include "data/passwords.h"
#include "data/settings_files.h"
#include "tools/datafolder.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestDataFolder : public QObject
{
    Q_OBJECT
private slots:
    void initWritesACompleteFolder()
    {
        QTemporaryDir dir;
        QString err;
        // Default options mean no demo data and no administrator, which is why the password and
        // customer tables are checked empty below.
        QVERIFY2(tools::initDataFolder(dir.path(), {}, &err), qPrintable(err));
        for (const char *f : {"db_legale.mdb", "Agenda_Appuntamenti.mdb", "Agenda_Appuntamenti_giorno.mdb", "nome.txt",
                              "opzioni.ini", "Config.ini", "Fotos/Sconosciuto.bmp"})
            QVERIFY2(QFile::exists(dir.filePath(QString::fromUtf8(f))), f);
        // Existence is not enough: QImage must decode the file, so an empty or damaged bitmap
        // fails.
        QVERIFY(!QImage(dir.filePath(QStringLiteral("Fotos/Sconosciuto.bmp"))).isNull());

        data::Database db;
        db.open(dir.filePath(QStringLiteral("db_legale.mdb")));
        // A lower bound on the city table, so a nearly empty import fails.
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM citta")).toInt() > 13000);
        // The name goes in as a bound parameter, so the apostrophe in L'AQUILA needs no quoting;
        // only the row with attivo = 1 is matched.
        QCOMPARE(db.scalar(QStringLiteral("SELECT codice_catastale FROM citta WHERE citta = ? AND attivo = 1"),
                           {QStringLiteral("L'AQUILA")})
                     .toString(),
                 QStringLiteral("A345"));
        QStringList rates;
        auto q = db.run(QStringLiteral("SELECT Iva FROM Mastrino ORDER BY Iva ASC"));
        while (q.next())
            rates << q.value(0).toString();
        // The order must be numeric: sorted as text, the rates would read 10, 22, 4, 5.
        QCOMPARE(rates, QStringList({"4", "5", "10", "22"}));
        // Each of these settings and counter tables starts with exactly one row.
        for (const char *t : {"Ragione_Sociale_ditta", "Settaggi_fissi", "Num_fatture", "Num_Preventivi", "Aliquota"})
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf8(t)).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM password")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt(), 0);

        QStringList nome;
        QVERIFY(data::settings::readValues(dir.filePath(QStringLiteral("nome.txt")), nome));
        // nome.txt holds two values, and the second is the company name that Config.ini repeats
        // under Ditta/Nome_Ditta.
        QCOMPARE(nome.size(), 2);
        QCOMPARE(data::settings::INIread(dir.filePath(QStringLiteral("Config.ini")), QStringLiteral("Ditta"),
                                         QStringLiteral("Nome_Ditta")),
                 nome.at(1));

        // A second run on the same folder refuses and keeps what is there.
        QVERIFY(!tools::initDataFolder(dir.path(), {}, &err));
        // The refusal is recognised by "già" in the error text.
        QVERIFY(err.contains(QStringLiteral("già")));
    }

    void demoAndAdministrator()
    {
        QTemporaryDir dir;
        QString err;
        tools::InitOptions opt;
        opt.demo = true;
        // Setting a password writes an administrator row; with the default options above the
        // password table stays empty.
        opt.adminPassword = QStringLiteral("segreta");
        QVERIFY2(tools::initDataFolder(dir.path(), opt, &err), qPrintable(err));
        data::Database db;
        db.open(dir.filePath(QStringLiteral("db_legale.mdb")));
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt() >= 5);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Veicoli_anagrafica")).toInt() >= 5);
        // Open contracts have their vehicle engaged; returned ones do not.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo n JOIN Veicoli_anagrafica v ON "
                                          "v.Id_Veicolo = n.Id_Rel_Noleggio WHERE n.Consegnata = 0 AND v.Impegnato = 0"))
                     .toInt(),
                 0);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo WHERE Consegnata = 0")).toInt() > 0);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo WHERE Consegnata = -1")).toInt() > 0);
        // Every contract has its calendar entry.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo WHERE Id_Noleggio NOT IN "
                                          "(SELECT Indice FROM Agenda)"))
                     .toInt(),
                 0);
        const QString stored = db.scalar(QStringLiteral("SELECT password FROM password WHERE nome_utente = 'administrator'")).toString();
        // The password is stored as a hash, not as the text given.
        QVERIFY(data::passwords::isHash(stored));
        QVERIFY(data::passwords::verify(stored, QStringLiteral("segreta")));
        // Verification is case-sensitive: "Segreta" must not match "segreta".
        QVERIFY(!data::passwords::verify(stored, QStringLiteral("Segreta")));
    }

    // Runs tarvio-admin with a temporary TARVIO_HOME: setting a demo folder as the default writes
    // its path, with a trailing slash, to percorso.txt, and init-data without a folder exits with
    // code 2.
    void adminTool()
    {
        QTemporaryDir dir;
        QTemporaryDir home;
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVIO_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        const QString exe = QStringLiteral(TARVIO_BINARY_DIR) + QStringLiteral("/tools/tarvio-admin");
        p.start(exe, {QStringLiteral("init-data"), dir.filePath(QStringLiteral("dati")), QStringLiteral("--demo"),
                      QStringLiteral("--set-default")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QStringList v;
        QVERIFY(data::settings::readValues(home.filePath(QStringLiteral("percorso.txt")), v));
        QCOMPARE(v.value(0), dir.filePath(QStringLiteral("dati")) + QLatin1Char('/'));
        p.start(exe, {QStringLiteral("init-data")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
