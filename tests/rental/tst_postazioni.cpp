// Several desks on one archive file: separate processes, each saving, modifying, extending and
// returning contracts of its own vehicle at full speed. Every save must go through: a desk waits for
// the others' transactions instead of failing with "database is locked". The full-size figures
// (2 000 rentals a desk) are taken by bench/bench_postazioni.
#include "tests/common/testenv.h"

#include "data/appstate.h"
#include "data/archive.h"
#include "data/database.h"

#include <QProcess>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const data::Database &db()
{
    return data::Database::shared();
}

qint64 addVehicle(const QString &targa)
{
    db().run(
        QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Km_Iniziali, "
                       "Impegnato) VALUES ('Auto', 'Fiat', 'Panda', ?, 10000, 0)"),
        {targa});
    return db().lastInsertId();
}

} // namespace

class TestPostazioni : public QObject
{
    Q_OBJECT
private slots:
    void ogniSalvataggioRiesce_data()
    {
        QTest::addColumn<int>("postazioni");
        QTest::addColumn<int>("noleggi");
        QTest::newRow("due postazioni") << 2 << 250;
        QTest::newRow("tre postazioni") << 3 << 170;
    }
    void ogniSalvataggioRiesce()
    {
        QFETCH(int, postazioni);
        QFETCH(int, noleggi);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const QString archivio = env.dataFile(QString::fromLatin1(data::archive::kFileName));
        db().run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta) VALUES ('Rossi Mario', "
                                "'Via Roma 1', 'Roma')"));
        const qint64 cliente = db().lastInsertId();

        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < postazioni; ++i) {
            const qint64 veicolo = addVehicle(QStringLiteral("AB%1CD").arg(100 + i));
            auto p = std::make_unique<QProcess>();
            p->setProgram(QStringLiteral(TARVIO_POSTAZIONE));
            p->setArguments(
                {archivio, QString::number(cliente), QString::number(veicolo), QString::number(noleggi)});
            desks.push_back(std::move(p));
        }
        for (auto &p : desks)
            p->start();
        for (auto &p : desks) {
            QVERIFY2(p->waitForFinished(100000), "una postazione non ha finito");
            const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
            const QString errors = QString::fromUtf8(p->readAllStandardError());
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(out + QLatin1Char('\n') + errors));
            // Four saves a rental: new, modification, extension, return.
            QCOMPARE(out, QStringLiteral("riusciti %1 falliti 0").arg(noleggi * 4));
        }
        // Each rental is two contracts (the one extended and its extension), all closed, every
        // vehicle free again.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt(),
                 postazioni * noleggi * 2);
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo WHERE Consegnata = 0")).toInt(),
            0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Veicoli_anagrafica WHERE Impegnato <> 0"))
                     .toInt(),
                 0);
    }
};

QTEST_MAIN(TestPostazioni)
#include "tst_postazioni.moc"
