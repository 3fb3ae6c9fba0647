// A Database must be safe to destroy whatever outlives what: the shared connection is a static that
// goes after main() returns, when the application object (and with it Qt's own state) may already be
// gone. Each case runs this same executable as a child in one of those orders; a crash at exit is a
// signal, not an exit code of 0.
#include "data/database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using data::Database;

namespace {

// The orders, run in the child: `folder` is a temporary folder of the parent.
int scenario(const QByteArray &name, const QString &folder, int argc, char **argv)
{
    auto *app = new QCoreApplication(argc, argv);
    const QString file = folder + QStringLiteral("/db_legale.mdb");
    if (name == "shared") {
        Database::shared().create(file);
        Database::shared().run(QStringLiteral("SELECT COUNT(*) FROM Mastrino"));
        delete app; // the shared connection is still open when the statics go
        return 0;
    }
    if (name == "static") {
        static Database late;
        late.create(file, false);
        delete app;
        return 0;
    }
    if (name == "heap") {
        auto *db = new Database;
        db->create(file, false);
        delete app;
        delete db;
        return 0;
    }
    if (name == "reopen") {
        // Closed after the application went, then reopened without one.
        auto *db = new Database;
        db->create(file, false);
        delete app;
        db->close();
        db->open(file, false);
        db->run(QStringLiteral("SELECT 1"));
        delete db;
        return 0;
    }
    delete app;
    return 2;
}

} // namespace

class TestExitOrder : public QObject
{
    Q_OBJECT
private slots:
    void destructionOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("shared connection destroyed after the application") << "shared";
        QTest::newRow("static connection destroyed after the application") << "static";
        QTest::newRow("connection deleted after the application") << "heap";
        QTest::newRow("closed and reopened after the application") << "reopen";
    }

    void destructionOrder()
    {
        QFETCH(QString, order);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--exit-order"), order, dir.path()});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray err = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, err.constData());
        QVERIFY2(child.exitCode() == 0, err.constData());
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--exit-order")
        return scenario(QByteArray(argv[2]), QString::fromLocal8Bit(argv[3]), argc, argv);
    QCoreApplication app(argc, argv);
    TestExitOrder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exit_order.moc"
