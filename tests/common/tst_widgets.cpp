// The shared test helpers themselves: a missing control fails the test by name, and the modal helper
// still finds a dialog that code with a nested event loop opens late.
#include "tests/common/widgets.h"

#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    void childFound();
    void childMissingFails();
    void modalOpenedLate();
    void modalOfAnotherTypeIsClosed();
};

void TestWidgets::childFound()
{
    QWidget w;
    auto *box = new QLineEdit(&w);
    box->setObjectName(QStringLiteral("Text1(3)"));
    QCOMPARE(test::child<QLineEdit>(&w, "Text1(3)"), box);
}

void TestWidgets::childMissingFails()
{
    QWidget w;
    w.setObjectName(QStringLiteral("finestra"));
    QEXPECT_FAIL("", "a missing control fails the test", Continue);
    QPushButton *b = test::child<QPushButton>(&w, "cmdOK");
    // The test goes on with a stand-in instead of crashing on a null pointer.
    QVERIFY(b);
    QCOMPARE(b->objectName(), QStringLiteral("missing:cmdOK"));
    QCOMPARE(b->parent(), &w);
}

void TestWidgets::modalOpenedLate()
{
    // As the scanner does: a nested event loop runs for a while before the dialog is made.
    QString seen;
    auto modal = test::answerModal<QDialog>([&](QDialog *d) {
        seen = d->objectName();
        d->accept();
    });
    QEventLoop wait;
    QTimer::singleShot(150, &wait, &QEventLoop::quit);
    wait.exec();
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("tardivo"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY2(modal->answered(), qPrintable(modal->failure()));
    QCOMPARE(seen, QStringLiteral("tardivo"));
}

void TestWidgets::modalOfAnotherTypeIsClosed()
{
    // Waiting for a message box while a plain dialog comes up: when the time runs out the dialog is
    // closed, so that exec() returns, and the failure says what was there instead.
    auto modal = test::answerModal<QMessageBox>([](QMessageBox *m) { m->accept(); }, 200);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Altro"));
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(!modal->answered());
    QVERIFY2(modal->failure().contains(QLatin1String("QMessageBox")) &&
                 modal->failure().contains(QLatin1String("Altro")),
             qPrintable(modal->failure()));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
