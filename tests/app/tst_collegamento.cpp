// The connection to the archive's server going away under the program: the operator is told in
// Italian, what was confirmed before stays, and the next action works without a restart.

#include "app/options/opzioni_form.h"
#include "app/shell/applicazione.h"
#include "data/appstate.h"
#include "data/database.h"
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/messagebox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using MB = ui::MessageBox;

namespace {

data::Database &db()
{
    return data::Database::shared();
}

// A test environment whose archive is on the test server, whatever this run's engine.
struct ServerEnv
{
    test::EnvGuard engine{"TARVIO_TEST_ENGINE"};
    std::unique_ptr<TestEnv> env;
    ServerEnv()
    {
        qputenv("TARVIO_TEST_ENGINE", "postgresql");
        env = std::make_unique<TestEnv>();
    }
};

QStringList headingLines()
{
    auto q = db().run(QStringLiteral(
        "SELECT Prima_Riga, Seconda_Riga, Terza_Riga, Quarta_Riga, Quinta_Riga FROM Settaggi_fissi"));
    QStringList out;
    while (q.next())
        for (int i = 0; i < 5; ++i)
            out << q.value(i).toString();
    return out;
}

void typeHeading(QWidget &w, const QStringList &lines)
{
    for (int i = 0; i < 5; ++i)
        test::child<QLineEdit>(&w, qPrintable(QStringLiteral("Text6(%1)").arg(i)))->setText(lines.at(i));
}

} // namespace

class TestCollegamento : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { MB::setNextAnswers({}); }

    // An archive error that no window caught ends in a message over the window, not in the end of
    // the program; the window goes on working.
    void erroreNonRaccolto()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QWidget w;
        auto *button = new QPushButton(QStringLiteral("Leggi"), &w);
        int reads = 0;
        bool fail = true;
        QObject::connect(button, &QPushButton::clicked, &w, [&] {
            if (fail)
                throw data::EngineError(data::ErrOther, QStringLiteral("Tabella illeggibile."));
            ++reads;
        });
        QVERIFY(test::showActive(&w));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(MB::shownTexts(),
                 QStringList{QStringLiteral("OPERAZIONE NON ESEGUITA:\rTabella illeggibile.")});
        QCOMPARE(MB::shown().first().icon, MB::Critical);
        QCOMPARE(MB::shown().first().title, QStringLiteral("Tarvio 1.1"));
        fail = false;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(reads, 1);
        QCOMPARE(MB::shown().size(), 1);
    }

    // The options window saves the heading lines, the server drops the session, the next save is
    // told as a lost connection and stores nothing; the saved lines are still there and the save
    // after that works, on a connection made again by itself.
    void salvataggioDopoCollegamentoPerso()
    {
        if (!test::testServer())
            QSKIP("no PostgreSQL test server (TARVIO_TEST_POSTGRESQL)");
        ServerEnv server;
        QVERIFY2(server.env->ok(), qPrintable(server.env->error()));
        app::options::opzioni_form w;
        w.mostraScheda(2);
        const QStringList confirmed{"Autonoleggio Sud", "Via Roma 1", "80100 Napoli", "P.IVA 1", "Tel. 081"};
        const QStringList lost{"Altra Ditta", "Altra Via", "Altra Citta", "P.IVA 2", "Tel. 2"};
        typeHeading(w, confirmed);
        MB::setNextAnswers({MB::Yes});
        test::child<QPushButton>(&w, "Command3")->click();
        QCOMPARE(MB::shown().size(), 1); // the question only
        QCOMPARE(headingLines(), confirmed);

        test::cutOtherSessions(db());
        MB::clearShown();
        typeHeading(w, lost);
        MB::setNextAnswers({MB::Yes});
        test::child<QPushButton>(&w, "Command3")->click();
        QCOMPARE(MB::shown().size(), 2);
        const QString told = MB::shown().last().text;
        QVERIFY2(told.contains(data::connectionLostMessage()), qPrintable(told));
        QCOMPARE(MB::shown().last().icon, MB::Critical);
        QCOMPARE(headingLines(), confirmed); // read on the connection made again

        MB::clearShown();
        MB::setNextAnswers({MB::Yes});
        test::child<QPushButton>(&w, "Command3")->click();
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(headingLines(), lost);
    }

    // A read in a slot without a catch of its own, while the server has dropped the session: the
    // program-wide catch shows the lost-connection message; the next click reads again.
    void letturaDopoCollegamentoPerso()
    {
        if (!test::testServer())
            QSKIP("no PostgreSQL test server (TARVIO_TEST_POSTGRESQL)");
        ServerEnv server;
        QVERIFY2(server.env->ok(), qPrintable(server.env->error()));
        db().run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES (?)"),
                 {QStringLiteral("Rossi")});
        QWidget w;
        auto *button = new QPushButton(QStringLiteral("Conta"), &w);
        QList<int> counts;
        QObject::connect(button, &QPushButton::clicked, &w, [&] {
            counts << db().scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt();
        });
        QVERIFY(test::showActive(&w));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(counts, QList<int>{1});

        test::cutOtherSessions(db());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(counts, QList<int>{1});
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().first().text.contains(data::connectionLostMessage()),
                 qPrintable(MB::shown().first().text));

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(counts, (QList<int>{1, 1}));
        QCOMPARE(MB::shown().size(), 1);
    }
};

// The program's own application object, with its program-wide catch.
int main(int argc, char **argv)
{
    app::shell::Applicazione app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestCollegamento t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_collegamento.moc"
