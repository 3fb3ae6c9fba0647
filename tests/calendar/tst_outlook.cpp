// The weekly calendar window driven as the operator does: demo contracts' returns, hand-made entries
// added and deleted, today's marks, navigation, hover tips, the locked grid and the detail window.
#include "app/shell/mdi_form1.h"
#include "app/shell/wiring.h"
#include "calendar/agenda_store.h"
#include "calendar/assegna_appuntamento.h"
#include "calendar/memo_form.h"
#include "calendar/mostra_testo_lungo.h"
#include "calendar/outlook.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/format.h"
#include "tests/calendar/calendar_test.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/rental/contratti_campione.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using calendar::outlook;
using namespace calendar_test;
using Msg = ui::MessageBox;

namespace {

// Its day of week is 3, so Wednesday's entries land in column 3. The grid's day columns follow
// dayOfWeek, Monday 1 to Sunday 7.
const QDate kMercoledi(2024, 6, 5); // week of Monday 3 June 2024

// As in the memo tests, this pins the clock, and cleanup restores it. Tests set it before building
// outlook, which takes the shown week and today's marks from it.
void fissaOra(const QDateTime &now)
{
    data::clock::imposta([now] { return now; });
}

// Inserts an Agenda row straight into the table and returns its id, which emptyHourAndReasonFirst
// uses to check order. Indice defaults to 0; the demo test counts rows with Indice above 0 as
// contract entries.
qint64 aggiungi(const QDate &d, const QString &ora, const QString &paziente, const QString &notes,
                qint64 indice = 0)
{
    auto &db = data::Database::shared();
    db.run(QStringLiteral(
               "INSERT INTO Agenda (data_agenda, ora_agenda, Indice, Paziente, Notes) VALUES (?,?,?,?,?)"),
           {data::fmt::dateToDb(d), ora, indice, paziente, notes});
    return db.lastInsertId();
}

// The hours stored for one day, ordered by hour and then by id, so duplicates such as two 15:30
// entries sit together. Hours with no slot of their own, like 15:20, are listed too.
QStringList oreDelGiorno(const QDate &d)
{
    auto q = data::Database::shared().run(
        QStringLiteral("SELECT ora_agenda FROM Agenda WHERE data_agenda = ? ORDER BY ora_agenda, ID_agenda"),
        {data::fmt::dateToDb(d)});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Reads the background from the grid's model, which has no heading row, so grid row r is model row
// r - 1. textMatrix takes the grid numbering as it is.
QColor sfondo(outlook &w, int row, int col)
{
    return w.griglia()->grid()->cellStyle(row - 1, col).background;
}

QString testo(outlook &w, int row, int col)
{
    return w.griglia()->textMatrix(row, col);
}

} // namespace

class TestOutlook : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function and resets the clock and the shown message boxes for the next
    // one.
    void cleanup()
    {
        data::clock::imposta({});
        Msg::clearShown();
    }

    // Every demo contract's agreed return and the demo's hand-made entry show in their cell of their week.
    void demoEntriesShowInTheirWeek()
    {
        // TestEnv given true supplies the demo contracts and entries that this test walks through.
        TestEnv env(true);
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Today's real date at noon, so the week list's current item is this week, at index 7, as
        // in navigation.
        fissaOra(QDateTime(QDate::currentDate(), QTime(12, 0)));
        outlook w;
        QVERIFY(test::showActive(&w));
        auto *weeks = test::child<QComboBox>(&w, "Combo1");
        QCOMPARE(weeks->currentIndex(), 7);

        auto q = data::Database::shared().run(QStringLiteral(
            "SELECT data_agenda, ora_agenda, Paziente, Indice FROM Agenda ORDER BY ID_agenda"));
        int contracts = 0;
        int checked = 0;
        while (q.next()) {
            const QDate day = data::fmt::dateFromDb(q.value(0));
            const QString who = q.value(2).toString();
            // An Indice above 0 marks an entry that belongs to a contract.
            if (q.value(3).toLongLong() > 0)
                ++contracts;
            // Each item begins with its week's Monday as dd/MM/yy; MatchStartsWith ignores the
            // rest of the item text.
            const int item = weeks->findText(calendar::lunediDi(day).toString(QStringLiteral("dd/MM/yy")),
                                             Qt::MatchStartsWith);
            QVERIFY2(item >= 0, qPrintable(day.toString()));
            weeks->setCurrentIndex(item);
            // cmdConferma shows the chosen week, as in navigation.
            test::child<QPushButton>(&w, "cmdConferma")->click();
            // rigaDellOra turns a stored hour into a grid row, four 15-minute rows per hour (10:00
            // gives 9, 15:30 gives 31). Row 0 holds the headings, and the column is the day of
            // week.
            const int row = calendar::rigaDellOra(q.value(1).toString());
            QVERIFY(row > 0);
            QVERIFY2(testo(w, row, day.dayOfWeek()).contains(who),
                     qPrintable(who + QStringLiteral(" in ") + testo(w, row, day.dayOfWeek())));
            ++checked;
        }
        QVERIFY(contracts > 0);
        // More entries checked than contract entries means at least one entry has Indice 0: the
        // hand-made demo entry.
        QVERIFY(checked > contracts); // the hand-made demo entry too
    }

    // An entry without an hour comes first in its day, and an empty reason first among the reasons,
    // on either engine.
    void emptyHourAndReasonFirst()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const QDate lunedi = calendar::lunediDi(kMercoledi);
        // Inserted in the order 10:00, none, 09:00, so the order of the result cannot come from
        // insertion.
        const qint64 dieci = aggiungi(kMercoledi, QStringLiteral("10:00"), QStringLiteral("Rossi"),
                                      QStringLiteral("Tagliando"));
        const qint64 senzaOra = aggiungi(kMercoledi, QString(), QStringLiteral("Verdi"), QString());
        const qint64 nove = aggiungi(kMercoledi, QStringLiteral("09:00"), QStringLiteral("Bianchi"),
                                     QStringLiteral("Consegna"));
        auto &db = data::Database::shared();
        // The hour and the reason are forced to NULL after the insert.
        db.run(QStringLiteral("UPDATE Agenda SET ora_agenda = NULL, Notes = NULL WHERE ID_agenda = ?"),
               {senzaOra});
        QList<qint64> ids;
        for (const calendar::Entry &e : calendar::agenda::settimana(db, lunedi))
            ids << e.id;
        // settimana returns the week starting from the Monday: the NULL hour first, then 09:00 and
        // 10:00.
        QCOMPARE(ids, (QList<qint64>{senzaOra, nove, dieci}));
        // motivi returns the reasons sorted, with the NULL reason first as an empty string.
        QCOMPARE(calendar::agenda::motivi(db), (QStringList{QString(), "Consegna", "Tagliando"}));
    }

    // A drag over 15.15-15.45 and "Nuovo Appuntamento" write one entry per slot (half past three
    // included); "Cancella" removes exactly what the selected cells show.
    void addThenDeleteByHand()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kMercoledi, QTime(9, 5)));
        // Tuesday is column 2 of the week of 3 June.
        const QDate martedi = kMercoledi.addDays(-1);
        // The 15:30 entry carries Indice 7. The 15:20 entry falls in no 15-minute row and must
        // survive every deletion below.
        aggiungi(martedi, QStringLiteral("15:30"), QStringLiteral("Neri Luca"),
                 QStringLiteral("Fiat Uno XY999ZZ"), 7);
        aggiungi(martedi, QStringLiteral("15:20"), QStringLiteral("Fuori griglia"), QString());
        outlook w;
        QVERIFY(test::showActive(&w));
        // Column 0 labels each row with its hour, written with a dot. A cell lists each entry as
        // its name followed by a newline.
        QCOMPARE(testo(w, 31, 0), QStringLiteral("15.30"));
        QCOMPARE(testo(w, 31, 2), QStringLiteral("Neri Luca\n"));

        // Rows 30 to 32 are 15.15, 15.30 and 15.45 on Tuesday. The labels report the first and
        // last slot and the day.
        trascina(w.griglia(), 30, 2, 32, 2);
        QCOMPARE(test::child<QLabel>(&w, "lblDaOra")->text(), QStringLiteral("15.15"));
        QCOMPARE(test::child<QLabel>(&w, "lblAdOra")->text(), QStringLiteral("15.45"));
        QCOMPARE(test::child<QLabel>(&w, "lblGiorno")->text(), QStringLiteral("04/06/2024"));

        QStringList fasce;
        QString giorno;
        // The lambda runs on the dialog the menu action opens. It reads the day and the slots
        // offered, types a customer and an upper-case reason, and confirms.
        test::NextModal<calendar::Assegna_appuntamento> dialog([&](calendar::Assegna_appuntamento *d) {
            giorno = test::child<QLabel>(d, "Label1")->text();
            auto *list = test::child<QListWidget>(d, "List1");
            for (int i = 0; i < list->count(); ++i)
                fasce << list->item(i)->text();
            QTest::keyClicks(test::child<QLineEdit>(d, "Text1"), QStringLiteral("Cliente Prova"));
            auto *motivo = test::child<QComboBox>(d, "Combo1");
            motivo->setFocus();
            QTest::keyClicks(motivo->lineEdit(), QStringLiteral("Consegna FURGONE"));
            test::child<QPushButton>(d, "cmdConferma")->click();
        });
        w.findChild<QAction *>(QStringLiteral("mnuNuovo"))->trigger();
        QVERIFY(dialog.seen());
        QCOMPARE(giorno, QStringLiteral("04/06/2024"));
        QCOMPARE(fasce, (QStringList{"15.15", "15.30", "15.45"}));
        // One new entry per slot, beside the 15:20 and 15:30 already there: five hours in all,
        // with 15:30 twice.
        QCOMPARE(oreDelGiorno(martedi), (QStringList{"15:15", "15:20", "15:30", "15:30", "15:45"}));
        const auto reason = data::Database::shared().scalar(QStringLiteral(
            "SELECT Notes FROM Agenda WHERE Paziente = 'Cliente Prova' AND ora_agenda = '15:45'"));
        // The reason typed in upper case is stored in lower case, as reasonBoxKeys shows key by
        // key.
        QCOMPARE(reason.toString(), QStringLiteral("consegna furgone"));

        QCOMPARE(testo(w, 30, 2), QStringLiteral("Cliente Prova\n"));
        // Two entries in one slot are listed one per line, the one already there first.
        QCOMPARE(testo(w, 31, 2), QStringLiteral("Neri Luca\nCliente Prova\n"));
        // A filled cell gets a navy background (0, 0, 128) and bold text; 16.00 (row 33) keeps the
        // window colour.
        QCOMPARE(sfondo(w, 30, 2), QColor(0, 0, 128));
        QVERIFY(w.griglia()->cellBold(30, 2));
        QCOMPARE(sfondo(w, 32, 2), QColor(0, 0, 128)); // under a cell that reads otherwise
        QCOMPARE(sfondo(w, 33, 2), w.palette().color(QPalette::Window));

        // 15.30 and 15.45: a "No" keeps everything, a "Yes" removes both entries of 15.30 and the one
        // of 15.45, and nothing else.
        trascina(w.griglia(), 31, 2, 32, 2);
        // With No, the question appears and all five entries stay.
        Msg::setNextAnswers({Msg::No});
        w.findChild<QAction *>(QStringLiteral("mnuCancella"))->trigger();
        QCOMPARE(Msg::shownTexts(), QStringList{QStringLiteral("CONFERMI LA CANCELLAZIONE ? ")});
        QCOMPARE(oreDelGiorno(martedi).size(), 5);
        // With Yes, both 15:30 entries and the 15:45 entry go. 15:15 lies outside this selection
        // and 15:20 in no cell, so both remain.
        Msg::setNextAnswers({Msg::Yes});
        w.findChild<QAction *>(QStringLiteral("mnuCancella"))->trigger();
        QCOMPARE(oreDelGiorno(martedi), (QStringList{"15:15", "15:20"}));
        // The 15.15 cell still shows its entry, and the cleared cells are empty.
        QCOMPARE(testo(w, 30, 2), QStringLiteral("Cliente Prova\n"));
        QVERIFY(testo(w, 31, 2).isEmpty());
        QVERIFY(testo(w, 32, 2).isEmpty());
    }

    // The reason box hands an upper-case key on to itself in lower case; the keys it leaves to the
    // combo and the window (Enter, Tab, Escape) go their usual way, the others edit the box once.
    void reasonBoxKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text"); // of the box once "D" is typed after the key
        QTest::addColumn<bool>("leaves");  // the focus moves on
        QTest::addColumn<bool>("closes");
        // Shift+C adds c after zq, and the following D adds d: zqcd.
        QTest::newRow("Shift+C") << int(Qt::Key_C) << int(Qt::ShiftModifier) << "zqcd" << false << false;
        // Ctrl+A selects everything, so D replaces it: d.
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << "d" << false << false;
        // Home puts the cursor before zq, giving dzq; End leaves it after, giving zqd.
        QTest::newRow("Home") << int(Qt::Key_Home) << int(Qt::NoModifier) << "dzq" << false << false;
        QTest::newRow("End") << int(Qt::Key_End) << int(Qt::NoModifier) << "zqd" << false << false;
        // Enter and Tab move the focus on without changing zq. Escape closes the dialog with zq
        // left in the box.
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "zq" << true << false;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "zq" << true << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "zq" << false << true;
    }
    void reasonBoxKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, leaves);
        QFETCH(bool, closes);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Built directly with a day and one slot, with no calendar window.
        calendar::Assegna_appuntamento d(nullptr, QStringLiteral("04/06/2024"), {QStringLiteral("15.15")});
        QVERIFY(test::showActive(&d));
        auto *motivo = test::child<QComboBox>(&d, "Combo1");
        QLineEdit *box = motivo->lineEdit();
        motivo->setFocus();
        // Focus given to the combo passes to its line edit; QTRY waits for it.
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("zq"));
        QCOMPARE(box->text(), QStringLiteral("zq"));

        // After the key, the row's flags decide which check applies: dialog closed, focus moved,
        // or box edited by the next D.
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (closes) {
            QVERIFY(!d.isVisible());
            QCOMPARE(box->text(), text);
            return;
        }
        QVERIFY(d.isVisible());
        if (leaves) {
            QTRY_VERIFY(!box->hasFocus());
            QCOMPARE(box->text(), text);
            return;
        }
        QVERIFY(box->hasFocus());
        QTest::keyClick(box, 'D');
        QCOMPARE(box->text(), text);
    }

    // The open calendar follows the contracts saved meanwhile in other windows: a new contract's
    // agreed return, a change of it, a return, an extension and a deletion show without any click.
    void followsContractsSavedMeanwhile()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kMercoledi, QTime(9, 5)));
        outlook w;
        QVERIFY(test::showActive(&w));
        const qint64 cliente = campione::cliente(QStringLiteral("Galli Ada"));
        const qint64 veicolo =
            campione::veicolo(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        // Rows of the 10:00 and 11:00 slots; columns 4 and 5 are Thursday and Friday.
        const int dieci = calendar::rigaDellOra(QStringLiteral("10:00"));
        const int undici = calendar::rigaDellOra(QStringLiteral("11:00"));
        const int giovedi = 4, venerdi = 5;

        // campione builds a customer, a vehicle and a contract. Nothing in w is clicked from here
        // on, so each change must reach the grid by itself, hence QTRY.
        rental::Contratto c = *rental::leggiContratto(
            campione::db(), campione::noleggio(cliente, veicolo, 1)); // agreed return in March
        QVERIFY(testo(w, dieci, giovedi).isEmpty());
        // Moving the agreed return to Thursday 10:00 puts the customer's name in that cell.
        c.rientroPattuito = QDateTime(kMercoledi.addDays(1), QTime(10, 0));
        rental::modificaContratto(campione::db(), c);
        QTRY_COMPARE(testo(w, dieci, giovedi), QStringLiteral("Galli Ada\n"));

        rental::Contratto prolungato = c;
        prolungato.rientroPattuito = QDateTime(kMercoledi.addDays(2), QTime(11, 0));
        // The extension is a new contract with its own id. Its return on Friday 11:00 shows there,
        // and Thursday's cell empties.
        const qint64 nuovo = rental::prolungaContratto(campione::db(), c.id, prolungato, {});
        QTRY_COMPARE(testo(w, undici, venerdi), QStringLiteral("Galli Ada\n"));
        QVERIFY(testo(w, dieci, giovedi).isEmpty());

        // Deleting the extension empties Friday.
        rental::cancellaContratto(campione::db(), nuovo);
        QTRY_VERIFY(testo(w, undici, venerdi).isEmpty());

        // A new contract straight into this week.
        rental::Contratto altro = c;
        // With id 0, nuovoContratto creates a new contract and leaves c as it is.
        altro.id = 0;
        altro.dataUscita = kMercoledi;
        altro.rientroPattuito = QDateTime(kMercoledi.addDays(1), QTime(10, 0));
        const qint64 terzo = rental::nuovoContratto(campione::db(), altro);
        QTRY_COMPARE(testo(w, dieci, giovedi), QStringLiteral("Galli Ada\n"));
        // Its return refreshes the calendar too (the entry stays, the week is read again).
        aggiungi(kMercoledi.addDays(1), QStringLiteral("10:00"), QStringLiteral("Scritto altrove"),
                 QString());
        // consegnaVeicolo records the return. The entry written straight to the table at Thursday
        // 10:00 shows only because the week is read again.
        rental::consegnaVeicolo(campione::db(), terzo, kMercoledi, QTime(12, 0), QString());
        QTRY_COMPARE(testo(w, dieci, giovedi), QStringLiteral("Galli Ada\nScritto altrove\n"));
    }

    // The week shows the bookings to be picked up beside the returns, in lilac, with the customer or
    // the walk-in name; cancelled bookings and those of another week do not show.
    void bookingPickupsBesideReturns()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kMercoledi, QTime(7, 0)));
        auto &db = data::Database::shared();
        const qint64 cliente = campione::cliente(QStringLiteral("Galli Ada"));
        const qint64 veicolo =
            campione::veicolo(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        // Inserts a Prenotazione from dal to one day later and returns its id. A walk-in passes no
        // vehicle or customer, only a name.
        const auto prenota = [&](const QVariant &idVeicolo, const QVariant &idCliente, const QString &nome,
                                 const QString &dal, const QString &stato) {
            // Each a day long.
            const QDateTime inizio = QDateTime::fromString(dal, QStringLiteral("yyyy-MM-dd HH:mm"));
            db.run(
                QStringLiteral("INSERT INTO Prenotazione (Id_Veicolo, Tipo_Veicolo, Id_Cliente, Nominativo, "
                               "Dal, Al, Stato) VALUES (?, 'Furgone', ?, ?, ?, ?, ?)"),
                {idVeicolo, idCliente, nome, dal, data::fmt::dateTimeToDb(inizio.addDays(1)), stato});
            return db.lastInsertId();
        };
        // Thursday 10:00, active; then a Friday 11:10 walk-in, a cancelled Tuesday booking, and an
        // active one on the following Monday, outside this week.
        const qint64 galli = prenota(veicolo, cliente, QString(), QStringLiteral("2024-06-06 10:00"),
                                     QStringLiteral("attiva"));
        prenota(QVariant(), QVariant(), QStringLiteral("Neri Ugo"), QStringLiteral("2024-06-07 11:10"),
                QStringLiteral("attiva"));
        prenota(veicolo, cliente, QString(), QStringLiteral("2024-06-04 10:00"), QStringLiteral("annullata"));
        prenota(veicolo, cliente, QString(), QStringLiteral("2024-06-10 10:00"), QStringLiteral("attiva"));
        // A return entry at Thursday 10:00 with Indice 9, sharing its slot with Galli's pickup.
        aggiungi(kMercoledi.addDays(1), QStringLiteral("10:00"), QStringLiteral("Rientro Bianchi"), QString(),
                 9);

        outlook w;
        QVERIFY(test::showActive(&w));
        const int dieci = calendar::rigaDellOra(QStringLiteral("10:00"));
        const int undici = calendar::rigaDellOra(QStringLiteral("11:00"));
        // The colour of a slot that holds a pickup and no return.
        const QColor lilla(0xD8, 0xB8, 0xFF);
        const int martedi = 2, giovedi = 4, venerdi = 5;
        // Thursday 10:00: the return and the pickup in one slot, the return's colour.
        QCOMPARE(testo(w, dieci, giovedi), QStringLiteral("Rientro Bianchi\nRitiro: Galli Ada\n"));
        QCOMPARE(sfondo(w, dieci, giovedi), QColor(0, 0, 128));
        // Friday 11:10, a walk-in's booking of a type, in the 11:00 slot.
        QCOMPARE(testo(w, undici, venerdi), QStringLiteral("Ritiro: Neri Ugo\n"));
        QCOMPARE(sfondo(w, undici, venerdi), lilla);
        // Bold is read from the model, hence the row minus one.
        QVERIFY(w.griglia()->grid()->cellStyle(undici - 1, venerdi).bold);
        QVERIFY(testo(w, dieci, martedi).isEmpty()); // cancelled
        // Column 1 is this week's Monday; the booking of 10 June must not show anywhere in it.
        for (int r = 1; r < calendar::kRows; ++r)
            QVERIFY(!testo(w, r, 1).contains(QLatin1String("Galli"))); // next Monday's stays there

        // The details name the booking and the vehicle.
        test::child<QCheckBox>(&w, "chkMostraDettagli")->setChecked(true);
        test::child<QPushButton>(&w, "cmdConferma")->click();
        QVERIFY2(testo(w, dieci, giovedi)
                     .contains(QStringLiteral("10.00)Ritiro: Galli Ada\n          (prenotazione n. %1, Fiat "
                                              "Panda AB123CD)")
                                   .arg(galli)),
                 qPrintable(testo(w, dieci, giovedi)));
        QVERIFY2(testo(w, undici, venerdi).contains(QStringLiteral("11.10)Ritiro: Neri Ugo")),
                 qPrintable(testo(w, undici, venerdi)));
        QVERIFY2(testo(w, undici, venerdi).contains(QStringLiteral(", Furgone)")),
                 qPrintable(testo(w, undici, venerdi)));
    }

    void todaysMarks_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("yellowRows");
        // At 10:20 on Wednesday, column 3 is today's, and rows 9 to 12, the four slots of the 10
        // o'clock hour, mark the current hour.
        QTest::newRow("wednesday 10:20")
            << QDateTime(kMercoledi, QTime(10, 20)) << 3 << QList<int>{9, 10, 11, 12};
        // At 20:10 on Saturday only rows 49 and 50 are marked for the 20 o'clock hour.
        QTest::newRow("saturday 20:10")
            << QDateTime(kMercoledi.addDays(3), QTime(20, 10)) << 6 << QList<int>{49, 50};
        // At 07:30 on Monday, before the 08:00 row, column 1 is today's and no row is marked.
        QTest::newRow("monday 07:30") << QDateTime(kMercoledi.addDays(-2), QTime(7, 30)) << 1 << QList<int>{};
        // On Sunday the expected column is 0, so no day column turns green and no row is marked.
        QTest::newRow("sunday") << QDateTime(kMercoledi.addDays(4), QTime(10, 20)) << 0 << QList<int>{};
    }
    void todaysMarks()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, column);
        QFETCH(QList<int>, yellowRows);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(now);
        // An entry at 10:30, row 11, on the day being tested, in that day's column.
        aggiungi(now.date(), QStringLiteral("10:30"), QStringLiteral("Entry"), QString());
        outlook w;
        const QColor verde(192, 255, 192), giallo(255, 255, 192);
        for (int r = 1; r < calendar::kRows; ++r)
            for (int c = 0; c < calendar::kCols; ++c) {
                const QColor bg = sfondo(w, r, c);
                // The expected colour is built in layers. Saturday is light grey, Sunday a darker
                // grey, other days the window colour, and column 0 has no colour set. Today's
                // column is green over that, the current hour's rows are yellow across every
                // column, and the entry's cell is navy above all.
                QColor expected = c == 6   ? QColor(224, 224, 224)
                                  : c == 7 ? QColor(192, 192, 192)
                                           : w.palette().color(QPalette::Window);
                if (c == 0)
                    expected = QColor();
                if (c == column && c > 0)
                    expected = verde;
                if (yellowRows.contains(r))
                    expected = giallo;
                // On Sunday dayOfWeek is 7, so the entry still shows navy in column 7 even though
                // no column is green.
                if (r == 11 && c == now.date().dayOfWeek())
                    expected = QColor(0, 0, 128); // the entry itself
                QVERIFY2(bg == expected, qPrintable(QStringLiteral("riga %1 colonna %2: %3 invece di %4")
                                                        .arg(r)
                                                        .arg(c)
                                                        .arg(bg.name(), expected.name())));
            }
    }

    void navigation()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kMercoledi, QTime(9, 0)));
        outlook w;
        auto *weeks = test::child<QComboBox>(&w, "Combo1");
        auto heading = [&] { return testo(w, 0, 1); };
        // Row 0 of column 1 heads Monday with its date.
        QCOMPARE(heading(), QStringLiteral("Lunedì (03/06/2024)"));
        test::child<QPushButton>(&w, "cmdSuccessiva")->click();
        // The next week moves the list on by one item and redraws the grid.
        QCOMPARE(weeks->currentIndex(), 8);
        QCOMPARE(heading(), QStringLiteral("Lunedì (10/06/2024)"));
        // Index 36 is the last of 37 items, so cmdSuccessiva there changes nothing.
        weeks->setCurrentIndex(36);
        test::child<QPushButton>(&w, "cmdConferma")->click();
        const QString last = heading();
        test::child<QPushButton>(&w, "cmdSuccessiva")->click();
        QCOMPARE(weeks->currentIndex(), 36);
        QCOMPARE(heading(), last);
        // cmdCorrente goes back to index 7, the week that holds the clock's day.
        test::child<QPushButton>(&w, "cmdCorrente")->click();
        QCOMPARE(weeks->currentIndex(), 7);
        QCOMPARE(heading(), QStringLiteral("Lunedì (03/06/2024)"));
        // Index 0 is Monday 15 April, seven weeks before 3 June, matching the current week's index
        // 7. cmdPrecedente there changes nothing.
        weeks->setCurrentIndex(0);
        test::child<QPushButton>(&w, "cmdConferma")->click();
        QCOMPARE(heading(), QStringLiteral("Lunedì (15/04/2024)"));
        test::child<QPushButton>(&w, "cmdPrecedente")->click();
        QCOMPARE(weeks->currentIndex(), 0);
        QCOMPARE(heading(), QStringLiteral("Lunedì (15/04/2024)"));
        QCOMPARE(weeks->count(), 37);
    }

    // Dragged upward: "ad ora" stays, "Cancella" does nothing, the new-entry dialog warns and closes.
    void upwardSelection()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kMercoledi, QTime(9, 0)));
        // Entries at 12:00, 12:15 and 12:30 on Wednesday, rows 17 to 19 of column 3.
        for (const char *h : {"12:00", "12:15", "12:30"})
            aggiungi(kMercoledi, QString::fromLatin1(h), QStringLiteral("Bianchi"), QString());
        outlook w;
        QVERIFY(test::showActive(&w));
        // The press on 12.30 is a selection of one row; pulling it up to 12.00 leaves "ad ora" there.
        trascina(w.griglia(), 19, 3, 17, 3);
        QCOMPARE(test::child<QLabel>(&w, "lblDaOra")->text(), QStringLiteral("12.30"));
        QCOMPARE(test::child<QLabel>(&w, "lblAdOra")->text(), QStringLiteral("12.30"));
        // fineSelezione gives the column, then the row, of where the drag ended, while both labels
        // stay on 12.30.
        QCOMPARE(w.fineSelezione(), QPoint(3, 17));
        // Yes is queued, yet no question appears and all three entries remain.
        Msg::setNextAnswers({Msg::Yes});
        w.findChild<QAction *>(QStringLiteral("mnuCancella"))->trigger();
        QVERIFY(Msg::shown().isEmpty());
        QCOMPARE(oreDelGiorno(kMercoledi).size(), 3);

        // NextModal is armed for the dialog the action may open. The warning's text and title are
        // then checked, and no entry is added.
        test::NextModal<calendar::Assegna_appuntamento> dialog;
        w.findChild<QAction *>(QStringLiteral("mnuNuovo"))->trigger();
        QCOMPARE(Msg::shownTexts(),
                 QStringList{QStringLiteral("ATTENZIONE!!!\rDEVI SELEZIONARE DALL'ALTO VERSO IL BASSO")});
        QCOMPARE(Msg::shown().first().title, QStringLiteral("SELEZIONE CELLE"));
        QCOMPARE(oreDelGiorno(kMercoledi).size(), 3);
    }

    void hoverTip()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kMercoledi, QTime(9, 0)));
        // 15:30 on Wednesday, row 31 of column 3, with a mixed-case reason.
        aggiungi(kMercoledi, QStringLiteral("15:30"), QStringLiteral("Rossi"),
                 QStringLiteral("Fiat Panda AB123CD"), 3);
        outlook w;
        QVERIFY(test::showActive(&w));
        // Sends the tooltip event the viewport gets when the pointer rests over a cell, and
        // returns the grid's tooltip afterwards.
        auto hover = [&](int row, int col) {
            QWidget *vp = w.griglia()->viewport();
            const QPoint p = centro(w.griglia(), row, col);
            QHelpEvent e(QEvent::ToolTip, p, vp->mapToGlobal(p));
            QApplication::sendEvent(vp, &e);
            return w.griglia()->toolTip();
        };
        // The reason shows in upper case after Motivo:.
        QCOMPARE(hover(31, 3), QStringLiteral("Motivo: FIAT PANDA AB123CD"));
        QCOMPARE(hover(20, 4), QStringLiteral("Motivo: FIAT PANDA AB123CD")); // nothing there: as it was
    }

    // With "Abilita modifiche" unticked the three slots of an entry stand as one cell and a selection
    // over them warns once per filled cell.
    void lockedGrid()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kMercoledi, QTime(9, 0)));
        // Thursday at 09:00, 09:15 and 09:30, rows 5 to 7 of column 4.
        for (const char *h : {"09:00", "09:15", "09:30"})
            aggiungi(kMercoledi.addDays(1), QString::fromLatin1(h), QStringLiteral("Gialli"),
                     QStringLiteral("x"));
        outlook w;
        QVERIFY(test::showActive(&w));
        // While the box is ticked each slot is its own cell, and a click on an empty cell warns of
        // nothing.
        QCOMPARE(w.griglia()->rowSpan(4, 4), 1);
        clic(w.griglia(), 1, 1);
        QVERIFY(Msg::shown().isEmpty());
        // The click unticks the box: the entry's three rows merge and the column is centred.
        test::child<QCheckBox>(&w, "chkAbilita")->click();
        QCOMPARE(w.griglia()->rowSpan(4, 4), 3);
        QCOMPARE(w.griglia()->grid()->columnAlignment(4), Qt::Alignment(Qt::AlignCenter));
        // The drag covers rows 5 to 8, three filled and one empty, hence three warnings; QTRY
        // waits for them.
        trascina(w.griglia(), 5, 4, 8, 4);
        QTRY_COMPARE(Msg::shown().size(), 3);
        for (const auto &m : Msg::shown()) {
            QCOMPARE(m.text, QStringLiteral("Attenzione! Cella assegnata a Gialli\n"));
            QCOMPARE(m.title, QStringLiteral("Assegnazioe NON consentita"));
        }
    }

    void doubleClicks()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kMercoledi, QTime(9, 0)));
        // Wednesday 11:00, row 13 of column 3.
        aggiungi(kMercoledi, QStringLiteral("11:00"), QStringLiteral("Rosa Anna"), QStringLiteral("Ritiro"));
        outlook w;
        QVERIFY(test::showActive(&w));
        auto *dettagli = test::child<QCheckBox>(&w, "chkDettagli");
        // Turning details on enables the slider and writes each entry as hour and name, with the
        // reason on a second line indented by ten spaces.
        test::child<QCheckBox>(&w, "chkMostraDettagli")->click();
        QVERIFY(test::child<QSlider>(&w, "Slider1")->isEnabled());
        QCOMPARE(testo(w, 13, 3), QStringLiteral("11.00)Rosa Anna\n          (Ritiro)"));

        // With chkDettagli ticked, a double-click on a filled cell opens the detail window with
        // that cell's hour, day and text.
        dettagli->setChecked(true);
        doppioClic(w.griglia(), 13, 3);
        QTRY_VERIFY(w.dettaglio() && w.dettaglio()->isVisible());
        QCOMPARE(w.dettaglio()->windowTitle(), QStringLiteral("Espandi Testo"));
        QCOMPARE(w.dettaglio()->ora(), QStringLiteral("11.00"));
        QCOMPARE(w.dettaglio()->data(), QStringLiteral("05/06/2024"));
        QCOMPARE(w.dettaglio()->testo(), testo(w, 13, 3));
        QVERIFY(w.dettaglio()->windowFlags() & Qt::WindowStaysOnTopHint);

        // Ticked, on an empty cell: only the detail window closes.
        doppioClic(w.griglia(), 20, 3);
        QTRY_VERIFY(!w.dettaglio() || !w.dettaglio()->isVisible());

        // Unticked, on an empty cell: the new-entry dialog for that slot.
        dettagli->setChecked(false);
        QStringList fasce;
        test::NextModal<calendar::Assegna_appuntamento> dialog([&](calendar::Assegna_appuntamento *d) {
            auto *list = test::child<QListWidget>(d, "List1");
            for (int i = 0; i < list->count(); ++i)
                fasce << list->item(i)->text();
        });
        doppioClic(w.griglia(), 20, 3);
        QTRY_VERIFY(dialog.seen());
        // The dialog offers only the slot that was double-clicked, 12.45.
        QCOMPARE(fasce, QStringList{QStringLiteral("12.45")});
    }

    void resizing()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        outlook w;
        QVERIFY(test::showActive(&w));
        // The size after showing is the design size the checks measure from.
        const QSize design = w.size();
        auto *grid = w.griglia();
        auto *chiudi = test::child<QPushButton>(&w, "cmdChiudi");
        auto *weeks = test::child<QComboBox>(&w, "Combo1");
        const QRect gridBefore = grid->geometry();
        const QPoint chiudiBefore = chiudi->mapTo(&w, QPoint(0, 0));
        const QPoint weeksBefore = weeks->mapTo(&w, QPoint(0, 0));
        w.resize(design + QSize(200, 100));
        QTRY_COMPARE(w.size(), design + QSize(200, 100));
        // Growing the window by 200 by 100 grows the grid by the same amount, moves the close
        // button by it, and leaves the week list where it was.
        QTRY_COMPARE(grid->size(), gridBefore.size() + QSize(200, 100));
        QCOMPARE(chiudi->mapTo(&w, QPoint(0, 0)), chiudiBefore + QPoint(200, 100));
        QCOMPARE(weeks->mapTo(&w, QPoint(0, 0)), weeksBefore);
        // Shrinking below the design size leaves the window at the design size.
        w.resize(design - QSize(100, 100));
        QTRY_COMPARE(w.size(), design);
    }

    // Opened maximised, the window gets its size before it is shown: its controls still follow.
    void resizedBeforeShown()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // A window that is never resized gives the design sizes to compare against.
        outlook designed;
        const QSize design = designed.size();
        const QSize gridDesign = designed.griglia()->size();
        outlook w;
        // Resized before it is shown, as when it opens maximised; the grid must still grow by the
        // same 300 by 150.
        w.resize(design + QSize(300, 150));
        QVERIFY(test::showActive(&w));
        QTRY_COMPARE(w.griglia()->size(), gridDesign + QSize(300, 150));
    }

    void toolbarOpensCalendarAndMemos()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        app::shell::MDIForm1 main;
        app::shell::wireMainWindow(main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Button 9 opens the calendar as the only subwindow, maximised; a second click does not
        // add another.
        main.button(9)->click();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow *sub = main.mdiArea()->subWindowList().first();
        QCOMPARE(sub->widget()->objectName(), QStringLiteral("outlook"));
        QCOMPARE(sub->widget()->windowTitle(), QStringLiteral("Calendario"));
        QTRY_VERIFY(sub->isMaximized());
        main.button(9)->click();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);

        // Button 7 opens the memo window modally, and the lambda checks its title.
        test::NextModal<calendar::Memo_form> memo(
            [](calendar::Memo_form *m) { QCOMPARE(m->windowTitle(), QStringLiteral("Memo")); });
        main.button(7)->click();
        QVERIFY(memo.seen());
        // Yes is queued so that any question asked while closing is answered.
        Msg::setNextAnswers({Msg::Yes});
        main.close();
    }
};

// Runs every private slot, with cleanup after each one.
QTEST_MAIN(TestOutlook)
#include "tst_outlook.moc"
