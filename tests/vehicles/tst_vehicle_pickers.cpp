// The date buttons of the two vehicle windows: each opens the picker with its number and the
// confirmed date lands in the right box.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"

#include "ui/date_picker.h"
#include "ui/messagebox.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/veicolo_noleggio.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using vehicles::intervento_manutenzione;
using vehicles::Veicolo_noleggio;

class TestVehiclePickers : public QObject
{
    Q_OBJECT

private:
    // Presses `button`, confirms 17/05/2024 in the picker and returns the number it was opened with
    // (-1 when no picker opened).
    int pick(QPushButton *button)
    {
        // Stays -1 when the picker never opens and the callback never runs, so the caller's
        // QCOMPARE against the expected number fails instead of passing on a stale value.
        int number = -1;
        // The answer has to be set up before the click, because the click is what opens the picker
        // and nothing else acts on it afterwards.
        auto modal = test::answerModal<ui::Date_Picker>([&](ui::Date_Picker *p) {
            number = p->number();
            // Selecting 17 May 2024 is why every caller expects the text "17/05/2024" in the
            // target box.
            p->showMonth(2024, 5, 17);
            p->conferma();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // A picker that never opened is only logged here; the test itself fails on the returned
        // -1.
        if (!modal->answered())
            qWarning("%s", qPrintable(modal->failure()));
        return number;
    }

private slots:
    void arrivalDate()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Veicolo_noleggio w;
        w.show();
        // The arrival button opens picker number 0 and its date goes to Label2.
        QCOMPARE(pick(test::child<QPushButton>(&w, "Command1(0)")), 0);
        QCOMPARE(test::child<QLineEdit>(&w, "Label2")->text(), QStringLiteral("17/05/2024"));
    }

    void maintenanceDates_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("box");
        // Each row pairs a button with the number its picker must report and the box that receives
        // the date. The numbers do not follow button order: Command5(3) opens number 3, after 6, 7
        // and 8.
        QTest::newRow("intervention") << "Command5(0)" << 6 << "Text2(1)";
        QTest::newRow("from") << "Command5(1)" << 7 << "Text1(0)";
        QTest::newRow("to") << "Command5(2)" << 8 << "Text1(1)";
        QTest::newRow("last day of the stop") << "Command5(3)" << 3 << "Text2(4)";
    }
    void maintenanceDates()
    {
        QFETCH(QString, button);
        QFETCH(int, number);
        QFETCH(QString, box);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        intervento_manutenzione w(nullptr, 3, QStringLiteral("Fiat, Panda, AB123CD"));
        w.show();
        QCOMPARE(pick(test::child<QPushButton>(&w, button)), number);
        QCOMPARE(test::child<QLineEdit>(&w, box)->text(), QStringLiteral("17/05/2024"));
    }
};

QTEST_MAIN(TestVehiclePickers)
#include "tst_vehicle_pickers.moc"
