// The date buttons of the two vehicle windows: each opens the picker with its number and the
// confirmed date lands in the right box.
#include "tests/common/testenv.h"

#include "ui/date_picker.h"
#include "ui/messagebox.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/veicolo_noleggio.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestVehiclePickers : public QObject
{
    Q_OBJECT

private:
    // Presses `button`, confirms 17/05/2024 in the picker and returns the number it was opened with.
    int pick(QPushButton *button)
    {
        int number = -1;
        QTimer::singleShot(0, this, [&] {
            auto *p = qobject_cast<ui::Date_Picker *>(QApplication::activeModalWidget());
            if (!p)
                return;
            number = p->number();
            p->showMonth(2024, 5, 17);
            p->conferma();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        return number;
    }

private slots:
    void arrivalDate()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Veicolo_noleggio w;
        w.show();
        QCOMPARE(pick(w.findChild<QPushButton *>(QStringLiteral("Command1(0)"))), 0);
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("Label2"))->text(), QStringLiteral("17/05/2024"));
    }

    void maintenanceDates_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("box");
        QTest::newRow("intervention") << "Command5(0)" << 6 << "Text2(1)";
        QTest::newRow("from") << "Command5(1)" << 7 << "Text1(0)";
        QTest::newRow("to") << "Command5(2)" << 8 << "Text1(1)";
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
        QCOMPARE(pick(w.findChild<QPushButton *>(button)), number);
        QCOMPARE(w.findChild<QLineEdit *>(box)->text(), QStringLiteral("17/05/2024"));
    }
};

QTEST_MAIN(TestVehiclePickers)
#include "tst_vehicle_pickers.moc"
