#include "data/database.h"
#include "data/datafolder.h"
#include "data/passwords.h"
#include "data/settings_files.h"

#include <QFile>
#include <QImage>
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
        QVERIFY2(data::initDataFolder(dir.path(), {}, &err), qPrintable(err));
        for (const char *f : {"db_legale.mdb", "Agenda_Appuntamenti.mdb", "Agenda_Appuntamenti_giorno.mdb",
                              "nome.txt", "opzioni.ini", "Config.ini", "Fotos/Sconosciuto.bmp"})
            QVERIFY2(QFile::exists(dir.filePath(QString::fromUtf8(f))), f);
        QVERIFY(!QImage(dir.filePath(QStringLiteral("Fotos/Sconosciuto.bmp"))).isNull());

        data::Database db;
        db.open(dir.filePath(QStringLiteral("db_legale.mdb")));
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM citta")).toInt() > 13000);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT codice_catastale FROM citta WHERE citta = ? AND attivo = 1"),
                      {QStringLiteral("L'AQUILA")})
                .toString(),
            QStringLiteral("A345"));
        QStringList rates;
        auto q = db.run(QStringLiteral("SELECT Iva FROM Mastrino ORDER BY Iva ASC"));
        while (q.next())
            rates << q.value(0).toString();
        QCOMPARE(rates, QStringList({"4", "5", "10", "22"}));
        for (const char *t :
             {"Ragione_Sociale_ditta", "Settaggi_fissi", "Num_fatture", "Num_Preventivi", "Aliquota"})
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf8(t)).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM password")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt(), 0);

        QStringList nome;
        QVERIFY(data::settings::readValues(dir.filePath(QStringLiteral("nome.txt")), nome));
        QCOMPARE(nome.size(), 2);
        QCOMPARE(data::settings::INIread(dir.filePath(QStringLiteral("Config.ini")), QStringLiteral("Ditta"),
                                         QStringLiteral("Nome_Ditta")),
                 nome.at(1));

        // A second run on the same folder refuses and keeps what is there.
        QVERIFY(!data::initDataFolder(dir.path(), {}, &err));
        QVERIFY(err.contains(QStringLiteral("già")));
    }

    void administratorAndExtraRows()
    {
        QTemporaryDir dir;
        QString err;
        data::InitOptions opt;
        opt.adminPassword = QStringLiteral("segreta");
        opt.businessName = QStringLiteral("Noleggi Prova");
        opt.extraRows = [](const data::Database &db) {
            db.run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Rossi')"));
        };
        QVERIFY2(data::initDataFolder(dir.path(), opt, &err), qPrintable(err));
        data::Database db;
        db.open(dir.filePath(QStringLiteral("db_legale.mdb")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt(), 1);
        const QString stored =
            db.scalar(QStringLiteral("SELECT password FROM password WHERE nome_utente = 'administrator'"))
                .toString();
        QVERIFY(data::passwords::isHash(stored));
        QVERIFY(data::passwords::verify(stored, QStringLiteral("segreta")));
        QVERIFY(!data::passwords::verify(stored, QStringLiteral("Segreta")));
        QStringList nome;
        QVERIFY(data::settings::readValues(dir.filePath(QStringLiteral("nome.txt")), nome));
        QCOMPARE(nome.value(1), QStringLiteral("Noleggi Prova"));
    }

    void failingExtraRowsFailTheCreation()
    {
        QTemporaryDir dir;
        QString err;
        data::InitOptions opt;
        opt.extraRows = [](const data::Database &db) {
            db.run(QStringLiteral("INSERT INTO Tabella_Che_Non_C_E VALUES (1)"));
        };
        QVERIFY(!data::initDataFolder(dir.path(), opt, &err));
        QVERIFY2(err.startsWith(QStringLiteral("Errore durante la creazione dell'archivio")),
                 qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
