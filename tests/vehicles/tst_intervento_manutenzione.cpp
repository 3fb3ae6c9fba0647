// The maintenance window driven as the operator drives it: the input rules of its boxes, saving
// and refusing, the list with its count and total, the date filter over every vehicle from the
// toolbar, deleting.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"

#include "data/database.h"
#include "data/format.h"
#include "data/impegni.h"
#include "data/money.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/maintenance_store.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using vehicles::intervento_manutenzione;

namespace mt = vehicles::maintenance;
using MB = ui::MessageBox;

namespace {

// The shared database that each slot's TestEnv prepares.
data::Database &db()
{
    return data::Database::shared();
}

// Inserts an intervention through the store, with the cost given in cents. Tests use it to have
// rows in place before the window opens.
void addIntervention(qint64 vehicle, const QString &tipo, const QDate &d, qint64 cents,
                     const QString &altro = {})
{
    mt::Intervention i;
    i.vehicleId = vehicle;
    i.tipo = tipo;
    i.data = d;
    i.costo = data::Money::fromCents(cents);
    i.altro = altro;
    mt::insert(data::Database::shared(), i);
}

// Writes a vehicle by SQL with Impegnato 0 and returns its id. The type is Auto unless another is
// given.
qint64 addVehicle(const QString &targa, const QString &tipo = QStringLiteral("Auto"))
{
    db().run(QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Impegnato) "
                            "VALUES (?, 'Fiat', 'Panda', ?, 0)"),
             {tipo, targa});
    return db().lastInsertId();
}

// A booking as the booking window leaves it ("yyyy-MM-dd HH:mm", half-open), of a walk-in customer.
qint64 addBooking(qint64 vehicle, const QString &dal, const QString &al, const QString &nome,
                  const QString &stato = QStringLiteral("attiva"))
{
    // Each booking has the type Auto, the same type addVehicle gives by default.
    db().run(QStringLiteral("INSERT INTO Prenotazione (Id_Veicolo, Tipo_Veicolo, Nominativo, Dal, Al, Stato) "
                            "VALUES (?, 'Auto', ?, ?, ?, ?)"),
             {vehicle, nome, dal, al, stato});
    return db().lastInsertId();
}

// Builds a CARROZZERIA intervention of 100,00 starting on from, without saving it. An invalid to
// means a stop of that single day, as the rows of lastDayOfTheStop show.
mt::Intervention stop(qint64 vehicle, const QDate &from, const QDate &to = {})
{
    mt::Intervention i;
    i.vehicleId = vehicle;
    i.tipo = QStringLiteral("CARROZZERIA");
    i.data = from;
    i.fine = to;
    i.costo = data::Money::fromCents(10000);
    return i;
}

// Counts every intervention row, for any vehicle, so a test can see whether a save added one.
int interventions()
{
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM interventi_manutenzione")).toInt();
}

} // namespace

using test::child;

class TestInterventoManutenzione : public QObject
{
    Q_OBJECT

private:
    // Widgets are found by their object names. Label5 shows how many interventions are listed, and
    // Label6 shows their total.
    static ui::FlexGrid *grid(QWidget *w) { return child<ui::FlexGrid>(w, "MSFlexGrid1"); }
    static QString count(QWidget *w) { return child<QLabel>(w, "Label5")->text(); }
    static QString total(QWidget *w) { return child<QLabel>(w, "Label6")->text(); }
    // Shows the window and waits until it is active, so that focus, typing and leaving a box
    // behave as they do for the operator.
    static void open(QWidget &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

private slots:
    // Clearing the recorded message boxes before each test keeps one test's messages out of the
    // next test's checks.
    void init() { MB::clearShown(); }

    void saveFromTheBoxes()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The window is opened for vehicle 7, and the text given to the constructor becomes the
        // window title unchanged.
        intervento_manutenzione w(nullptr, 7, QStringLiteral("Fiat, Panda, AB123CD"));
        open(w);
        // The tester checks the grid model's consistency on every change made during the test and
        // reports any failure through QtTest.
        QAbstractItemModelTester tester(grid(&w)->grid(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(w.windowTitle(), QStringLiteral("Fiat, Panda, AB123CD"));
        QCOMPARE(w.vehicleIdBox()->text(), QStringLiteral("7"));
        auto *date = child<QLineEdit>(&w, "Text2(1)");
        // The date box starts at today's date in the display format. The list starts at zero
        // interventions and a zero total.
        QCOMPARE(date->text(), data::fmt::formatDate(QDate::currentDate()));
        QCOMPARE(count(&w), QStringLiteral("0"));
        QCOMPARE(total(&w), data::Money().toCurrency());

        auto *type = child<QComboBox>(&w, "Combo1");
        type->setFocus();
        QTest::keyClicks(type, QStringLiteral("cambio olio2")); // upper-cased; blank and digit refused
        QCOMPARE(type->currentText(), QStringLiteral("CAMBIOOLIO"));
        date->setFocus();
        // The whole text is selected so the typed date replaces today's date instead of being
        // added to it.
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("05/0a3/2024")); // the letter is refused
        QCOMPARE(date->text(), QStringLiteral("05/03/2024"));
        auto *cost = child<QLineEdit>(&w, "Text2(2)");
        cost->setFocus();
        QTest::keyClicks(cost, QStringLiteral("1234,5"));
        auto *other = child<QLineEdit>(&w, "Text2(3)");
        other->setFocus(); // leaving formats the cost
        QCOMPARE(cost->text(), QStringLiteral("1.234,50"));
        QTest::keyClicks(other, QStringLiteral("dall'elettrauto"));
        // Command1(0) saves the intervention. No message box may appear.
        QTest::mouseClick(child<QPushButton>(&w, "Command1(0)"), Qt::LeftButton);
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));

        // The stored row holds vehicle 7, the upper-cased type, the date as ISO 2024-03-05, the
        // cost as 123450 cents and the note exactly as typed.
        auto q =
            db().run(QStringLiteral("SELECT campo_relazione, Tipo_Intervento, Data_intervento, Costo, Altro "
                                    "FROM interventi_manutenzione"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), 7);
        QCOMPARE(q.value(1).toString(), QStringLiteral("CAMBIOOLIO"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(data::Money::fromDb(q.value(3)), data::Money::fromCents(123450));
        QCOMPARE(q.value(4).toString(), QStringLiteral("dall'elettrauto"));
        QVERIFY(!q.next());

        // Row 0 is the bold header, with "Spesa" over the cost column. Row 1 is the new
        // intervention, with its cost in the currency format.
        auto *g = grid(&w);
        QCOMPARE(g->rows(), 2);
        QCOMPARE(g->textMatrix(1, 1), QStringLiteral("CAMBIOOLIO"));
        QCOMPARE(g->textMatrix(1, 2), QStringLiteral("05/03/2024"));
        QCOMPARE(g->textMatrix(1, 3), QStringLiteral("€ 1.234,50"));
        QCOMPARE(g->textMatrix(1, 4), QStringLiteral("dall'elettrauto"));
        QCOMPARE(g->textMatrix(0, 3), QStringLiteral("Spesa"));
        QVERIFY(g->cellBold(0, 1));
        QCOMPARE(count(&w), QStringLiteral("1"));
        QCOMPARE(total(&w), QStringLiteral("€ 1.234,50"));
        // The boxes are ready for the next one and the type is now in the list.
        QVERIFY(type->currentText().isEmpty());
        QVERIFY(cost->text().isEmpty());
        QVERIFY(other->text().isEmpty());
        QCOMPARE(date->text(), data::fmt::formatDate(QDate::currentDate()));
        // The saved type is now the first and only entry in the list.
        QCOMPARE(type->findText(QStringLiteral("CAMBIOOLIO")), 0);
        // Focus is polled because it may reach the type box only after pending events run.
        QTRY_VERIFY(type->hasFocus());
    }

    // Each case fills in GOMME and a note, so only the date or the cost is wrong. "05/03/20" is
    // incomplete. "12.50" uses a point where the comma is the decimal separator.
    void refusedWithAMessageKeepingTheBoxes_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty date") << ""
                                    << "10,00"
                                    << "MANCA LA DATA DELL'INTERVENTO";
        QTest::newRow("incomplete date") << "05/03/20"
                                         << "10,00"
                                         << "LA DATA DELL'INTERVENTO NON E' VALIDA";
        QTest::newRow("no such day") << "31/04/2024"
                                     << "10,00"
                                     << "LA DATA DELL'INTERVENTO NON E' VALIDA";
        QTest::newRow("cost unreadable") << "05/03/2024"
                                         << "1,2,3"
                                         << "IL COSTO NON E' UN IMPORTO VALIDO";
        QTest::newRow("cost with a decimal point") << "05/03/2024"
                                                   << "12.50"
                                                   << "IL COSTO NON E' UN IMPORTO VALIDO";
    }
    void refusedWithAMessageKeepingTheBoxes()
    {
        QFETCH(QString, date);
        QFETCH(QString, cost);
        QFETCH(QString, message);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The window for vehicle 3 is not shown, and Salva_interventi is called directly instead
        // of clicking the button.
        intervento_manutenzione w(nullptr, 3);
        child<QComboBox>(&w, "Combo1")->setEditText(QStringLiteral("GOMME"));
        child<QLineEdit>(&w, "Text2(1)")->setText(date);
        child<QLineEdit>(&w, "Text2(2)")->setText(cost);
        child<QLineEdit>(&w, "Text2(3)")->setText(QStringLiteral("nota"));
        w.Salva_interventi();
        QCOMPARE(interventions(), 0);
        QCOMPARE(MB::shown().size(), 1);
        // Exactly one box is shown, its text starts with the case's message, and its title is the
        // application's fixed title. All four boxes keep what was typed, so it can be corrected.
        QVERIFY2(MB::shown().first().text.startsWith(message), qPrintable(MB::shown().first().text));
        QCOMPARE(MB::shown().first().title, QStringLiteral("Tarvio 1.1"));
        QCOMPARE(child<QComboBox>(&w, "Combo1")->currentText(), QStringLiteral("GOMME"));
        QCOMPARE(child<QLineEdit>(&w, "Text2(1)")->text(), date);
        QCOMPARE(child<QLineEdit>(&w, "Text2(2)")->text(), cost);
        QCOMPARE(child<QLineEdit>(&w, "Text2(3)")->text(), QStringLiteral("nota"));
    }

    // "Fino al": empty for the one day, else a real date not before the intervention's.
    void lastDayOfTheStop_data()
    {
        QTest::addColumn<QString>("fine");
        QTest::addColumn<QDate>("stored"); // invalid: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("empty: the one day") << "" << QDate(2024, 3, 5) << "";
        // Blanks alone count as an empty "Fino al".
        QTest::newRow("blank: the one day") << "  " << QDate(2024, 3, 5) << "";
        QTest::newRow("the same day") << "05/03/2024" << QDate(2024, 3, 5) << "";
        QTest::newRow("three days") << "07/03/2024" << QDate(2024, 3, 7) << "";
        QTest::newRow("before the intervention")
            << "04/03/2024" << QDate() << "LA DATA DI FINE DEL FERMO NON PUO' ESSERE PRECEDENTE";
        QTest::newRow("no such day") << "31/04/2024" << QDate() << "LA DATA DI FINE DEL FERMO NON E' VALIDA";
        // "07/03/24" is refused here, although vehicle arrival dates accept two-digit years.
        QTest::newRow("incomplete") << "07/03/24" << QDate() << "LA DATA DI FINE DEL FERMO NON E' VALIDA";
    }
    void lastDayOfTheStop()
    {
        QFETCH(QString, fine);
        QFETCH(QDate, stored);
        QFETCH(QString, message);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 v = addVehicle(QStringLiteral("AB123CD"));
        intervento_manutenzione w(nullptr, v);
        open(w);
        child<QComboBox>(&w, "Combo1")->setEditText(QStringLiteral("CARROZZERIA"));
        child<QLineEdit>(&w, "Text2(1)")->setText(QStringLiteral("05/03/2024"));
        // Text2(4) is the "Fino al" box.
        auto *box = child<QLineEdit>(&w, "Text2(4)");
        box->setText(fine);
        child<QLineEdit>(&w, "Text2(2)")->setText(QStringLiteral("300"));
        w.Salva_interventi();
        if (!stored.isValid()) {
            QCOMPARE(interventions(), 0);
            QCOMPARE(MB::shown().size(), 1);
            QVERIFY2(MB::shown().first().text.startsWith(message), qPrintable(MB::shown().first().text));
            QCOMPARE(box->text(), fine); // kept, to be corrected
            return;
        }
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(interventions(), 1);
        const QList<mt::Intervention> rows = mt::list(db(), v);
        QCOMPARE(rows.size(), 1);
        // ultimoGiorno is the end date when one is set, else the intervention date. fine is valid
        // only when something was typed, so "05/03/2024" stores an end equal to the start.
        QCOMPARE(rows.first().ultimoGiorno(), stored);
        QCOMPARE(rows.first().fine.isValid(), !fine.trimmed().isEmpty());
        // The list says when a stop of several days ends; the box is emptied for the next one.
        auto *g = grid(&w);
        QCOMPARE(g->textMatrix(0, 6), QStringLiteral("Fino al"));
        // The column shows a date only for stops over several days. A one-day stop, even with its
        // end typed in, shows an empty cell.
        QCOMPARE(g->textMatrix(1, 6),
                 stored == QDate(2024, 3, 5) ? QString() : data::fmt::formatDate(stored));
        QVERIFY(box->text().isEmpty());
    }

    // A stop of a vehicle against its bookings: refused, naming the booking, when any of its days
    // meets an active one (whole days: a booking ending at 10:00 holds that day); a cancelled booking,
    // the vehicle's open contract or another stop of the same days refuse nothing.
    void stopAgainstBookings_data()
    {
        // The booking covers days 10, 11 and 12 June. A stop on 12 June alone is refused even
        // though the booking ends that morning, while 9 June and 13 June pass. A stop ending on 10
        // June still meets the booking.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("saved");
        // The booking: 10/06/2024 10:00 to 12/06/2024 10:00.
        QTest::newRow("the first day") << QDate(2024, 6, 10) << QDate() << false;
        QTest::newRow("the last, morning only") << QDate(2024, 6, 12) << QDate() << false;
        QTest::newRow("the day before") << QDate(2024, 6, 9) << QDate() << true;
        QTest::newRow("the day after") << QDate(2024, 6, 13) << QDate() << true;
        QTest::newRow("a week around it") << QDate(2024, 6, 6) << QDate(2024, 6, 14) << false;
        QTest::newRow("ending the day before") << QDate(2024, 6, 5) << QDate(2024, 6, 9) << true;
        QTest::newRow("starting the day after") << QDate(2024, 6, 13) << QDate(2024, 6, 20) << true;
        QTest::newRow("ending on its first day") << QDate(2024, 6, 8) << QDate(2024, 6, 10) << false;
    }
    void stopAgainstBookings()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, saved);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 v = addVehicle(QStringLiteral("AB123CD"));
        const qint64 other = addVehicle(QStringLiteral("ZZ999ZZ"));
        const qint64 b = addBooking(v, QStringLiteral("2024-06-10 10:00"), QStringLiteral("2024-06-12 10:00"),
                                    QStringLiteral("Rossi Mario"));
        // Around it, nothing that may refuse a stop: a cancelled booking, a booking of another
        // vehicle, an open contract of this one (a repair during a rental) and another stop of the
        // vehicle just after the booking (the rows ending there overlap it).
        addBooking(v, QStringLiteral("2024-06-01 08:00"), QStringLiteral("2024-06-30 08:00"),
                   QStringLiteral("Verdi Luca"), QStringLiteral("annullata"));
        addBooking(other, QStringLiteral("2024-06-01 08:00"), QStringLiteral("2024-06-30 08:00"),
                   QStringLiteral("Bianchi Anna"));
        db().run(QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Data_Uscita, Ora_Uscita, "
                                "Data_ora_Rientro_pattuito, Consegnata) VALUES (?, '2024-06-01', '08:00', "
                                "'2024-06-30 08:00', 0)"),
                 {v});
        // A stop on 13 and 14 June is saved first. The case "the day after" (13 June) must still
        // be saved, so stops never refuse one another. before already counts this stop.
        mt::insert(db(), stop(v, QDate(2024, 6, 13), QDate(2024, 6, 14)));
        const int before = interventions();

        bool refused = false;
        QString message;
        // mt::insert throws mt::Refused when the stop meets a booking, and the message is taken
        // from the exception.
        try {
            mt::insert(db(), stop(v, from, to));
        } catch (const mt::Refused &r) {
            refused = true;
            message = r.message();
        }
        QCOMPARE(refused, !saved);
        QCOMPARE(interventions(), before + (saved ? 1 : 0));
        if (refused) {
            // The message names the booking's number and customer, the vehicle's plate and that
            // nothing was saved. It must not name the cancelled booking or the other vehicle's
            // booking.
            QVERIFY2(message.contains(QStringLiteral("prenotazione n. %1 di Rossi Mario").arg(b)),
                     qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("AB123CD")), qPrintable(message));
            QVERIFY2(!message.contains(QStringLiteral("Verdi")) &&
                         !message.contains(QStringLiteral("Bianchi")),
                     qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("INTERVENTO NON SALVATO")), qPrintable(message));
        }
    }

    // The window shows the refusal and keeps the boxes, for other dates.
    void windowRefusesAStopOnABooking()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 v = addVehicle(QStringLiteral("AB123CD"));
        const qint64 b = addBooking(v, QStringLiteral("2024-06-10 10:00"), QStringLiteral("2024-06-12 10:00"),
                                    QStringLiteral("Rossi Mario"));
        intervento_manutenzione w(nullptr, v);
        open(w);
        child<QComboBox>(&w, "Combo1")->setEditText(QStringLiteral("GOMME"));
        // The stop runs from 8 to 11 June and so meets the booking of 10 to 12 June.
        child<QLineEdit>(&w, "Text2(1)")->setText(QStringLiteral("08/06/2024"));
        child<QLineEdit>(&w, "Text2(4)")->setText(QStringLiteral("11/06/2024"));
        child<QLineEdit>(&w, "Text2(2)")->setText(QStringLiteral("80"));
        w.Salva_interventi();
        QCOMPARE(interventions(), 0);
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().title, QStringLiteral("Tarvio 1.1"));
        QVERIFY2(
            MB::shown().first().text.contains(QStringLiteral("prenotazione n. %1 di Rossi Mario").arg(b)),
            qPrintable(MB::shown().first().text));
        QCOMPARE(child<QLineEdit>(&w, "Text2(1)")->text(), QStringLiteral("08/06/2024"));
        QCOMPARE(child<QLineEdit>(&w, "Text2(4)")->text(), QStringLiteral("11/06/2024"));
        QCOMPARE(child<QComboBox>(&w, "Combo1")->currentText(), QStringLiteral("GOMME"));

        // Moved before the booking, it is saved.
        MB::clearShown();
        // Ending on 9 June keeps the stop clear of the booking's first day.
        child<QLineEdit>(&w, "Text2(4)")->setText(QStringLiteral("09/06/2024"));
        w.Salva_interventi();
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(interventions(), 1);
    }

    // What a stop holds, as every booking and contract asks: the one day of an intervention without
    // "Fino al", or every day to its last one, and nothing after.
    void stopHoldsItsDays_data()
    {
        // A stop from 1 September, lasting one day or up to 3 September, is checked against
        // requests for the same vehicle. Periods are half-open: a request ending at 1 September
        // 00:00 is free. After a one-day stop, a request from 2 September 00:00 is free. After the
        // three-day stop, the fourth day is free from midnight.
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("askFrom");
        QTest::addColumn<QString>("askTo");
        QTest::addColumn<bool>("free");
        const QDate none;
        const QDate three(2024, 9, 3);
        QTest::newRow("one day: that morning") << none << "01/09/2024 08:00"
                                               << "01/09/2024 09:00" << false;
        QTest::newRow("one day: to its midnight") << none << "01/09/2024 23:00"
                                                  << "02/09/2024 08:00" << false;
        QTest::newRow("one day: the day after") << none << "02/09/2024 00:00"
                                                << "02/09/2024 18:00" << true;
        QTest::newRow("one day: ending at its start") << none << "31/08/2024 08:00"
                                                      << "01/09/2024 00:00" << true;
        QTest::newRow("three days: the last evening") << three << "03/09/2024 20:00"
                                                      << "03/09/2024 21:00" << false;
        QTest::newRow("three days: the fourth") << three << "04/09/2024 00:00"
                                                << "05/09/2024 00:00" << true;
    }
    void stopHoldsItsDays()
    {
        QFETCH(QDate, to);
        QFETCH(QString, askFrom);
        QFETCH(QString, askTo);
        QFETCH(bool, free);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 v = addVehicle(QStringLiteral("AB123CD"));
        const qint64 id = mt::insert(db(), stop(v, QDate(2024, 9, 1), to));
        data::impegni::Richiesta r;
        r.idVeicolo = v;
        // The requested times use dd/MM/yyyy HH:mm. A failed parse would make the case
        // meaningless, hence the validity check.
        r.dal = data::fmt::parseDateTime(askFrom);
        r.al = data::fmt::parseDateTime(askTo);
        QVERIFY(r.dal.isValid() && r.al.isValid());
        const data::impegni::Esito e =
            data::impegni::verifica(db(), r, QDateTime(QDate(2024, 8, 1), QTime(9, 0)));
        QCOMPARE(e.libero, free);
        if (!free) {
            // The only obstacle is the stop. It is identified by its kind and id, and the message
            // names it with its type.
            QCOMPARE(e.ostacoli.size(), 1);
            QCOMPARE(e.ostacoli.first().genere, data::impegni::Genere::Manutenzione);
            QCOMPARE(e.ostacoli.first().id, id);
            QVERIFY2(
                e.messaggio.contains(QStringLiteral("fermo per manutenzione n. %1 (CARROZZERIA)").arg(id)),
                qPrintable(e.messaggio));
        }
    }

    void emptyTypeOrCostDoesNothing()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        intervento_manutenzione w(nullptr, 3);
        child<QLineEdit>(&w, "Text2(2)")->setText(QStringLiteral("10"));
        // The first save has no type and the second has no cost. Neither may write a row or show a
        // message.
        w.Salva_interventi();
        child<QComboBox>(&w, "Combo1")->setEditText(QStringLiteral("GOMME"));
        child<QLineEdit>(&w, "Text2(2)")->clear();
        w.Salva_interventi();
        QCOMPARE(interventions(), 0);
        QVERIFY(MB::shown().isEmpty());
    }

    void typeCompletionAndBackspace()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addIntervention(1, QStringLiteral("TAGLIANDO"), QDate(2024, 1, 10), 10000);
        addIntervention(2, QStringLiteral("GOMME"), QDate(2024, 1, 11), 5000);
        addIntervention(2, QStringLiteral("GOMME"), QDate(2024, 1, 12), 5000);
        // A row with a cost but no type, which the list must leave out.
        db().run(
            QStringLiteral("INSERT INTO interventi_manutenzione (campo_relazione, Costo) VALUES (2, 0)"));
        intervento_manutenzione w(nullptr, 1);
        open(w);
        auto *type = child<QComboBox>(&w, "Combo1");
        // Distinct types, no Null, ascending.
        QCOMPARE(type->count(), 2);
        QCOMPARE(type->itemText(0), QStringLiteral("GOMME"));
        QCOMPARE(type->itemText(1), QStringLiteral("TAGLIANDO"));

        type->setFocus();
        // "ta" is completed to TAGLIANDO with the added part selected, so the next letter typed
        // replaces it.
        QTest::keyClicks(type, QStringLiteral("ta"));
        QCOMPARE(type->currentText(), QStringLiteral("TAGLIANDO"));
        QCOMPARE(type->lineEdit()->selectedText(), QStringLiteral("GLIANDO"));
        // Backspace takes the last typed letter with the completed tail.
        QTest::keyClick(type, Qt::Key_Backspace);
        QCOMPARE(type->currentText(), QStringLiteral("TAGLIANDO"));
        // After the first Backspace only "T" is left as typed, so TAGLIANDO is proposed again with
        // "AGLIANDO" selected. The second Backspace empties the box.
        QCOMPARE(type->lineEdit()->selectedText(), QStringLiteral("AGLIANDO"));
        QTest::keyClick(type, Qt::Key_Backspace);
        QCOMPARE(type->currentText(), QString());
        // A type that is in no list is typed as it is.
        QTest::keyClicks(type, QStringLiteral("freni"));
        QCOMPARE(type->currentText(), QStringLiteral("FRENI"));
    }

    // Keys are taken only where they fit dd/mm/yyyy. A slash counts only at the third and sixth
    // place, a digit in those places is dropped, letters are dropped, and the box holds ten
    // characters. For example, "123/04/2024" loses its "3" and gives "12/04/2024".
    void dateBoxTakesDigitsAndSlashesInPlace_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("result");
        QTest::newRow("well typed") << "12/03/2024"
                                    << "12/03/2024";
        QTest::newRow("slash too early") << "1/2/03/2024"
                                         << "12/03/2024";
        QTest::newRow("digit where slash goes") << "123/04/2024"
                                                << "12/04/2024";
        QTest::newRow("letters") << "1a2/b03/2024"
                                 << "12/03/2024";
        QTest::newRow("max ten") << "12/03/20245"
                                 << "12/03/2024";
    }
    void dateBoxTakesDigitsAndSlashesInPlace()
    {
        QFETCH(QString, keys);
        QFETCH(QString, result);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        intervento_manutenzione w(nullptr, 1);
        auto *date = child<QLineEdit>(&w, "Text2(1)");
        date->clear();
        QTest::keyClicks(date, keys);
        QCOMPARE(date->text(), result);
    }

    void costBoxGoesThroughTheMoneyCheck()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        intervento_manutenzione w(nullptr, 1);
        open(w);
        auto *cost = child<QLineEdit>(&w, "Text2(2)");
        cost->setFocus();
        QTest::keyClicks(cost, QStringLiteral("12a,-5x")); // only digits and the comma
        QCOMPARE(cost->text(), QStringLiteral("12,5"));
        // The second comma is removed along with the warning, then "3" is added, giving "12,53".
        QTest::keyClicks(cost, QStringLiteral(",3")); // a second comma is undone by the check
        QCOMPARE(cost->text(), QStringLiteral("12,53"));
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().text, QStringLiteral("Attenzione NON sono decimali"));
        // Leaving the box keeps "12,53" unchanged, since it already has two decimals and no
        // thousands.
        child<QLineEdit>(&w, "Text2(3)")->setFocus();
        QCOMPARE(cost->text(), QStringLiteral("12,53"));
    }

    void toolbarWindowFiltersEveryVehicle()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Two interventions are recorded from the toolbar (vehicle 0) in 2022 and 2023, two on
        // vehicle 5 at the ends of 2021 and 2022, and one on vehicle 6 on 1 January 2022.
        addIntervention(0, QStringLiteral("ASSICURAZIONE"), QDate(2022, 5, 1), 100000);
        addIntervention(0, QStringLiteral("BOLLO"), QDate(2023, 2, 1), 20000);
        addIntervention(5, QStringLiteral("GOMME"), QDate(2022, 12, 31), 45050);
        addIntervention(5, QStringLiteral("GOMME"), QDate(2021, 12, 31), 1000);
        addIntervention(6, QStringLiteral("FRENI"), QDate(2022, 1, 1), 30000);

        // Vehicle 0 opens the window used from the toolbar, titled "Manutenzione".
        intervento_manutenzione w(nullptr, 0);
        open(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Manutenzione"));
        auto *g = grid(&w);
        // Without the filter, only what was recorded from the toolbar, newest first.
        QCOMPARE(g->rows(), 3);
        QCOMPARE(g->textMatrix(1, 1), QStringLiteral("BOLLO"));
        QCOMPARE(count(&w), QStringLiteral("2"));
        // The total is 1.000,00 plus 200,00, from the two toolbar interventions.
        QCOMPARE(total(&w), QStringLiteral("€ 1.200,00"));

        auto *filter = child<QCheckBox>(&w, "Check1");
        auto *search = child<QPushButton>(&w, "Command2");
        // The search button stays hidden until the filter is ticked.
        QVERIFY(!search->isVisible());
        filter->setChecked(true);
        QVERIFY(search->isVisible());
        QCOMPARE(g->rows(), 3); // ticking alone changes nothing

        // With an end of the period missing nothing happens.
        child<QLineEdit>(&w, "Text1(0)")->setText(QStringLiteral("01/01/2022"));
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(g->rows(), 3);

        child<QLineEdit>(&w, "Text1(1)")->setText(QStringLiteral("31/12/2022"));
        QTest::mouseClick(search, Qt::LeftButton);
        // Every vehicle's 2022 interventions, ends included, whatever the intervention date box holds.
        QCOMPARE(g->rows(), 4);
        QCOMPARE(g->textMatrix(1, 2), QStringLiteral("31/12/2022"));
        QCOMPARE(g->textMatrix(3, 2), QStringLiteral("01/01/2022"));
        // The 2022 rows are ASSICURAZIONE at 1.000,00, GOMME at 450,50 and FRENI at 300,00,
        // totalling 1.750,50. BOLLO of 2023 and GOMME of 2021 fall outside the period. Grid row 1
        // is the newest (31/12/2022) and row 3 the oldest (01/01/2022).
        QCOMPARE(count(&w), QStringLiteral("3"));
        QCOMPARE(total(&w), QStringLiteral("€ 1.750,50"));

        // An unreadable filter date is reported and the list stays.
        child<QLineEdit>(&w, "Text1(1)")->setText(QStringLiteral("31/13/2022"));
        QTest::mouseClick(search, Qt::LeftButton);
        // Month 13 is refused with a single message, and the filtered list is kept.
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(g->rows(), 4);

        // Unticking hides the button and brings back the unfiltered toolbar list.
        filter->setChecked(false);
        QVERIFY(!search->isVisible());
        QCOMPARE(g->rows(), 3);
        QCOMPARE(count(&w), QStringLiteral("2"));
    }

    void vehicleWindowFiltersOnlyItsVehicle()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addIntervention(5, QStringLiteral("GOMME"), QDate(2022, 12, 31), 45050);
        addIntervention(5, QStringLiteral("GOMME"), QDate(2021, 12, 31), 1000);
        addIntervention(6, QStringLiteral("FRENI"), QDate(2022, 1, 1), 30000);
        intervento_manutenzione w(nullptr, 5);
        // Before the window is shown the grid holds only its header; the list is filled when the
        // window shows.
        QCOMPARE(grid(&w)->rows(), 1); // listed on showing
        open(w);
        QCOMPARE(grid(&w)->rows(), 3);
        child<QCheckBox>(&w, "Check1")->setChecked(true);
        child<QLineEdit>(&w, "Text1(0)")->setText(QStringLiteral("01/01/2022"));
        child<QLineEdit>(&w, "Text1(1)")->setText(QStringLiteral("31/12/2022"));
        // leggi_interventi is called directly. With the 2022 period it lists only vehicle 5's
        // GOMME of 31/12/2022, worth 450,50, and not vehicle 6's FRENI.
        w.leggi_interventi();
        QCOMPARE(grid(&w)->rows(), 2);
        QCOMPARE(total(&w), QStringLiteral("€ 450,50"));
    }

    void deleteAsksAndLeavesAnEmptyList()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addIntervention(4, QStringLiteral("GOMME"), QDate(2024, 2, 2), 12345);
        intervento_manutenzione w(nullptr, 4);
        open(w);
        auto *g = grid(&w);
        // Row 1 is made current so the delete action has an intervention to act on.
        g->setCurrent(1, 1);
        // The recorded box will answer No, so the row must survive the question.
        MB::setNextAnswers({MB::No});
        child<QAction>(&w, "mnuCancella")->trigger();
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().text, QStringLiteral("CONFERMI LA CANCELLAZIONE? \r"));
        QCOMPARE(MB::shown().first().icon, MB::Information);
        QCOMPARE(interventions(), 1);

        // With Yes the row is deleted. The grid keeps only its header, and the count and total go
        // back to zero.
        MB::setNextAnswers({MB::Yes});
        child<QAction>(&w, "mnuCancella")->trigger();
        QCOMPARE(interventions(), 0);
        QCOMPARE(g->rows(), 1);
        QCOMPARE(g->textMatrix(0, 1), QStringLiteral("Tipo Intervento"));
        QCOMPARE(count(&w), QStringLiteral("0"));
        QCOMPARE(total(&w), QStringLiteral("€ 0,00"));

        // On an empty list the action asks nothing.
        MB::clearShown();
        child<QAction>(&w, "mnuCancella")->trigger();
        QVERIFY(MB::shown().isEmpty());
    }
};

QTEST_MAIN(TestInterventoManutenzione)
#include "tst_intervento_manutenzione.moc"
