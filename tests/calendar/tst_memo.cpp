// Memos: the memo window (new memo, list, deletion, its pickers) and the tray window's reminder poll
// driven with a fixed clock.
#include "calendar/memo_form.h"
#include "calendar/memo_store.h"
#include "calendar/sys_tray_mio.h"
#include "data/appstate.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/format.h"
#include "platform/tray.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/date_picker.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using calendar::Memo_form;
using calendar::sys_tray_mio;
using Msg = ui::MessageBox;

namespace {

// The fixed day that every test here treats as today. fissaOra pins the clock to a time on this
// day, so preset boxes read 05/06/2024 and reminder days are compared with 5 June 2024.
const QDate kOggi(2024, 6, 5);

// Replaces the program clock with a lambda that returns now, captured by value; cleanup puts back
// the empty function. Tests call it before building Memo_form or sys_tray_mio, because the preset
// boxes and the polls read the time from this clock.
void fissaOra(const QDateTime &now)
{
    data::clock::imposta([now] { return now; });
}

// Inserts one Memo row with Campo_Razione 1 and Ora_Memo fixed at 09:00. The bound values follow
// the placeholders, so day goes to Data_Memo, avviso to Avvisa_il_giorno and ora to Avvisa_ora.
// Avvisami and Attivo default to -1, the values a memo due for a reminder carries here. Tests pass
// 0 in either one to build memos that must never be announced.
void memo(const QDate &day, const QString &nota, const QDate &avviso, const QString &ora, int avvisami = -1,
          int attivo = -1)
{
    // Dates go through dateToDb, the same form the saved rows are compared in, e.g. 2024-06-05.
    data::Database::shared().run(
        QStringLiteral(
            "INSERT INTO Memo (Campo_Razione, Data_Memo, Ora_Memo, Nota, Avvisami, Avvisa_il_giorno, "
            "Avvisa_ora, Attivo) VALUES (1, ?, '09:00', ?, ?, ?, ?, ?)"),
        {data::fmt::dateToDb(day), nota, avvisami, data::fmt::dateToDb(avviso), ora, attivo});
}

// Reads back every Memo row in insertion order. Each row holds the seven columns in the order that
// the saved column of confirm_data lists them, so a whole row compares with one QCOMPARE.
QList<QVariantList> memos()
{
    auto q = data::Database::shared().run(
        QStringLiteral("SELECT Data_Memo, Ora_Memo, Nota, Avvisami, Avvisa_il_giorno, Avvisa_ora, Attivo "
                       "FROM Memo ORDER BY Id_Memo"));
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        // Seven is the number of columns the SELECT names.
        for (int i = 0; i < 7; ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

} // namespace

// Each slot builds its own TestEnv and checks env.ok() first, so every test starts from what that
// object sets up.
class TestMemo : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function. It clears the fixed clock, drops the forced tray
    // availability and empties the list of shown message boxes, so shownTexts() in the next test
    // holds only that test's messages.
    void cleanup()
    {
        data::clock::imposta({});
        platform::Tray::setTrayAvailableForTests(std::nullopt);
        Msg::clearShown();
    }

    // With the clock at 14:07 on kOggi, a new window presets all four day boxes to that day and
    // both hour boxes to that time, and it opens on the first tab.
    void opening()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kOggi, QTime(14, 7)));
        Memo_form w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Memo"));
        for (const char *day : {"Text2(0)", "Text1(0)", "Text3(0)", "Text3(1)"})
            QCOMPARE(test::child<QLineEdit>(&w, day)->text(), QStringLiteral("05/06/2024"));
        for (const char *hour : {"Text2(1)", "Text1(1)"})
            QCOMPARE(test::child<QLineEdit>(&w, hour)->text(), QStringLiteral("14:07"));
        QCOMPARE(test::child<QTabWidget>(&w, "SSTab1")->currentIndex(), 0);
    }

    // The picker buttons write into their boxes: dates by numbers 4, 5, 18, 19, hours by 0 and 1.
    void pickers()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kOggi, QTime(14, 7)));
        Memo_form w;
        QVERIFY(test::showActive(&w));
        const std::pair<const char *, const char *> dates[] = {{"cmdData(4)", "Text1(0)"},
                                                               {"cmdData(5)", "Text2(0)"},
                                                               {"cmdData(18)", "Text3(0)"},
                                                               {"cmdData(19)", "Text3(1)"}};
        // day starts at 10 and grows by one per button, so the four boxes, in the order listed,
        // must read 10/07/2024, 11/07/2024, 12/07/2024 and 13/07/2024. A wrong button-to-box
        // pairing shows up as a swapped day.
        int day = 10;
        for (const auto &[button, box] : dates) {
            // The lambda receives the picker that the next click opens, shows July 2024 on the
            // loop's day and confirms. seen() then proves that a picker did open. day is captured
            // by value, so each picker gets its own day.
            test::NextModal<ui::Date_Picker> picker([day](ui::Date_Picker *p) {
                p->showMonth(2024, 7, day);
                p->conferma();
            });
            test::child<QPushButton>(&w, button)->click();
            QVERIFY(picker.seen());
            QCOMPARE(test::child<QLineEdit>(&w, box)->text(), QStringLiteral("%1/07/2024").arg(day));
            ++day;
        }
        // No dialog is involved for hours: writeTime writes straight into the box for picker 0 or
        // 1. The checks below show that 0 lands in Text1(1) and 1 lands in Text2(1).
        QVERIFY(ui::pickers::writeTime(0, QStringLiteral("10:15"), true));
        QVERIFY(ui::pickers::writeTime(1, QStringLiteral("11:45"), true));
        QCOMPARE(test::child<QLineEdit>(&w, "Text1(1)")->text(), QStringLiteral("10:15"));
        QCOMPARE(test::child<QLineEdit>(&w, "Text2(1)")->text(), QStringLiteral("11:45"));
    }

    // Each row sets Check1, queues the answers to any question, picks the reminder day, and lists
    // the messages and the table row it expects; confirm fixes every other input.
    void confirm_data()
    {
        QTest::addColumn<bool>("avvisami");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QDate>("reminderDay");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QVariantList>("saved"); // empty: nothing saved
        // The question shown when Check1 is left unticked; its trailing space is part of the
        // compared text.
        const QString domanda = "ATTENZIONE NON HAI CLICCATO SU Avvisami il... E' QUESTA LA TUA INTENZIONE? ";
        // Check1 ticked and the reminder set for tomorrow: no message appears. The row keeps the
        // appointment day and hour (2024-06-20, 16:30) and the reminder (2024-06-06, 10:15).
        QTest::newRow("remind") << true << QList<int>{} << kOggi.addDays(1) << QStringList{}
                                << QVariantList{"2024-06-20", "16:30", "L'auto di Rossi", -1, "2024-06-06",
                                                "10:15",      -1};
        // Check1 unticked and the question answered Yes: Avvisami is stored as 0. Data_Memo and
        // Ora_Memo take the reminder's day and hour (2024-06-05, 10:15), not the 2024-06-20 16:30
        // written into the appointment boxes.
        QTest::newRow("no reminder, confirmed")
            << false << QList<int>{Msg::Yes} << kOggi << QStringList{domanda}
            << QVariantList{"2024-06-05", "10:15", "L'auto di Rossi", 0, "2024-06-05", "10:15", -1};
        // Answered No: nothing is written, and the window stays open.
        QTest::newRow("no reminder, not confirmed")
            << false << QList<int>{Msg::No} << kOggi << QStringList{domanda} << QVariantList{};
        // A reminder day before kOggi is refused with one warning and no question, and nothing is
        // saved.
        QTest::newRow("reminder in the past")
            << true << QList<int>{} << kOggi.addDays(-1)
            << QStringList{"ATTENZIONE!! LA DATA SCELTA E' PRECEDENTE A QUELLA ODIERNA"} << QVariantList{};
    }
    void confirm()
    {
        QFETCH(bool, avvisami);
        QFETCH(QList<int>, answers);
        QFETCH(QDate, reminderDay);
        QFETCH(QStringList, messages);
        QFETCH(QVariantList, saved);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kOggi, QTime(9, 0)));
        Memo_form w;
        QVERIFY(test::showActive(&w));
        // writeDate(5) and writeTime(1) fill the appointment day and hour; writeDate(4) and
        // writeTime(0) fill the reminder's. Their values end up in Data_Memo/Ora_Memo and
        // Avvisa_il_giorno/Avvisa_ora respectively.
        QVERIFY(ui::pickers::writeDate(5, QDate(2024, 6, 20)));
        QVERIFY(ui::pickers::writeTime(1, QStringLiteral("16:30"), true));
        QVERIFY(ui::pickers::writeDate(4, reminderDay));
        QVERIFY(ui::pickers::writeTime(0, QStringLiteral("10:15"), true));
        QTest::keyClicks(test::child<QPlainTextEdit>(&w, "Text1(2)"), QStringLiteral("L'auto di Rossi"));
        test::child<QCheckBox>(&w, "Check1")->setChecked(avvisami);
        // The data table holds plain ints. They are turned into Msg::Button and queued before the
        // click, so the modal question is answered from the queue.
        QList<Msg::Button> queued;
        for (int a : answers)
            queued << Msg::Button(a);
        Msg::setNextAnswers(queued);
        test::child<QPushButton>(&w, "cmdConferma")->click();
        QCOMPARE(Msg::shownTexts(), messages);
        // Only the unticked-box question is expected to carry the Critical icon; the icon of the
        // past-date warning is not checked.
        if (!messages.isEmpty() && messages.first().startsWith(QLatin1String("ATTENZIONE NON")))
            QCOMPARE(Msg::shown().first().icon, Msg::Critical);
        // An empty saved value means no row was written and the window must still be open.
        // Otherwise there must be exactly one Memo row with those seven values, and the window
        // must be closed.
        if (saved.isEmpty()) {
            QVERIFY(memos().isEmpty());
            QVERIFY(w.isVisible());
        } else {
            QCOMPARE(memos(), QList<QVariantList>{saved});
            QVERIFY(!w.isVisible());
        }
    }

    // The day and hour boxes take what is typed, exactly: 11:42 is stored as 11:42, and a box that
    // holds no day or hour is named and nothing is saved.
    void typedBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QString>("column");  // the stored column that shows what was typed
        QTest::addColumn<QString>("stored");
        QTest::newRow("reminder hour") << "Text1(1)"
                                       << "11:42"
                                       << ""
                                       << "Avvisa_ora"
                                       << "11:42";
        // A full stop between hour and minutes is taken as the colon: 11.42 is stored as 11:42.
        QTest::newRow("reminder hour with a stop") << "Text1(1)"
                                                   << "11.42"
                                                   << ""
                                                   << "Avvisa_ora"
                                                   << "11:42";
        // A one-digit hour gets its leading zero: 9:05 is stored as 09:05. That time is before the
        // fixed 11:40 of the same reminder day and still saves, so only the reminder's day, not
        // its hour, is held against now.
        QTest::newRow("reminder hour, one digit") << "Text1(1)"
                                                  << "9:05"
                                                  << ""
                                                  << "Avvisa_ora"
                                                  << "09:05";
        QTest::newRow("appointment hour") << "Text2(1)"
                                          << "16:03"
                                          << ""
                                          << "Ora_Memo"
                                          << "16:03";
        // Eight digits without slashes get the slashes while typing (the box shows 07/06/2024) and
        // are stored as 2024-06-07.
        QTest::newRow("reminder day, slashes added") << "Text1(0)"
                                                     << "07062024"
                                                     << ""
                                                     << "Avvisa_il_giorno"
                                                     << "2024-06-07";
        QTest::newRow("appointment day typed in full") << "Text2(0)"
                                                       << "20/06/2024"
                                                       << ""
                                                       << "Data_Memo"
                                                       << "2024-06-20";
        // 25 is no hour, so the warning names the box by its label and nothing is saved.
        QTest::newRow("no such hour") << "Text1(1)"
                                      << "25:00"
                                      << "ATTENZIONE!! \"Ora dell'avviso\" NON E' UN'ORA VALIDA (HH:MM)"
                                      << ""
                                      << "";
        // Four digits with no separator are not read as 11:42.
        QTest::newRow("hour without minutes")
            << "Text2(1)"
            << "1142"
            << "ATTENZIONE!! \"Ora Appuntamento\" NON E' UN'ORA VALIDA (HH:MM)"
            << ""
            << "";
        // June has 30 days, so 31/06/2024 is refused.
        QTest::newRow("no such day")
            << "Text1(0)"
            << "31/06/2024"
            << "ATTENZIONE!! \"Giorno dell'avviso\" NON E' UNA DATA VALIDA (GG/MM/AAAA)"
            << ""
            << "";
        // A two-digit year is refused; the four-digit form is required.
        QTest::newRow("short year")
            << "Text2(0)"
            << "20/06/24"
            << "ATTENZIONE!! \"Data Appuntamento\" NON E' UNA DATA VALIDA (GG/MM/AAAA)"
            << ""
            << "";
    }
    void typedBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kOggi, QTime(11, 40)));
        Memo_form w;
        QVERIFY(test::showActive(&w));
        // Check1 is ticked, so the unticked-box question never appears and the typed box alone
        // decides whether the memo saves.
        test::child<QCheckBox>(&w, "Check1")->setChecked(true);
        auto *e = test::child<QLineEdit>(&w, box);
        // Selecting everything first makes the typed text replace the value preset from the clock
        // (11:40 or 05/06/2024) instead of adding to it.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, typed);
        // Expected box text: only an eight-character entry without a slash is rewritten, e.g.
        // 07062024 becomes 07/06/2024. Entries such as 1142 (four characters) and 11.42 stay as
        // typed.
        QCOMPARE(e->text(), typed.size() == 8 && !typed.contains(QLatin1Char('/'))
                                ? typed.left(2) + "/" + typed.mid(2, 2) + "/" + typed.mid(4)
                                : typed);
        test::child<QPushButton>(&w, "cmdConferma")->click();
        // A refused box gives exactly one message naming it, no row, the window still open and the
        // focus back in that box. QTRY allows the focus to arrive after further events are
        // processed.
        if (!message.isEmpty()) {
            QCOMPARE(Msg::shownTexts(), QStringList{message});
            QVERIFY(memos().isEmpty());
            QVERIFY(w.isVisible());
            QTRY_VERIFY(e->hasFocus());
            return;
        }
        // The joined texts show which message appeared, if one did.
        QVERIFY2(Msg::shown().isEmpty(), qPrintable(Msg::shownTexts().join(QLatin1Char('|'))));
        // The column name comes from the data row. Only one Memo row exists, so the first result
        // is the one just saved.
        auto q = data::Database::shared().run(QStringLiteral("SELECT %1 FROM Memo").arg(column));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), stored);
    }

    // The list's period boxes take a typed day too, and name a box that holds none.
    void typedListPeriod()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kOggi, QTime(9, 0)));
        // Two memos, on 1 and 3 June; a period ending on 2 June must list only the first.
        memo(QDate(2024, 6, 1), QStringLiteral("primo"), kOggi, QStringLiteral("10:00"));
        memo(QDate(2024, 6, 3), QStringLiteral("terzo"), kOggi, QStringLiteral("10:00"));
        Memo_form w;
        QVERIFY(test::showActive(&w));
        auto *da = test::child<QLineEdit>(&w, "Text3(0)");
        auto *a = test::child<QLineEdit>(&w, "Text3(1)");
        // The box is emptied first because keyClicks appends to the preset day.
        da->setText(QString());
        // Typed without slashes, as the reminder day is in typedBoxes, so the period box must add
        // them too.
        QTest::keyClicks(da, QStringLiteral("01062024"));
        a->setText(QString());
        QTest::keyClicks(a, QStringLiteral("02/06/2024"));
        test::child<QPushButton>(&w, "cmdCerca")->click();
        auto *g = test::child<ui::FlexGrid>(&w, "MSFlexGrid1");
        // Two rows: the heading plus the memo of 1 June. Column 3 holds the note.
        QCOMPARE(g->rows(), 2);
        QCOMPARE(g->textMatrix(1, 3), QStringLiteral("primo"));
        // A day without its year makes the search show one message, naming the Al giorno box.
        a->setText(QStringLiteral("02/06/"));
        test::child<QPushButton>(&w, "cmdCerca")->click();
        QCOMPARE(Msg::shownTexts(), QStringList{QStringLiteral(
                                        "ATTENZIONE!! \"Al giorno\" NON E' UNA DATA VALIDA (GG/MM/AAAA)")});
    }

    void listAndDelete()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        fissaOra(QDateTime(kOggi, QTime(9, 0)));
        // One memo the day before, two on kOggi and one the day after. At opening the period boxes
        // both hold kOggi, so only today's two are listed.
        memo(kOggi.addDays(-1), QStringLiteral("Ieri"), kOggi, QStringLiteral("09:00"));
        memo(kOggi, QStringLiteral("Oggi, dall'officina"), kOggi, QStringLiteral("09:00"));
        memo(kOggi, QStringLiteral("Oggi bis"), kOggi, QStringLiteral("09:00"));
        memo(kOggi.addDays(1), QStringLiteral("Domani"), kOggi, QStringLiteral("09:00"));
        Memo_form w;
        QVERIFY(test::showActive(&w));
        test::child<QTabWidget>(&w, "SSTab1")->setCurrentIndex(1);
        auto *list = test::child<ui::FlexGrid>(&w, "MSFlexGrid1");
        // Sorted because today's two memos share the same hour, so their order in the list is not
        // fixed.
        auto notes = [&] {
            QStringList out;
            for (int r = 1; r < list->rows(); ++r)
                out << list->textMatrix(r, 3);
            out.sort();
            return out;
        };
        QCOMPARE(notes(), (QStringList{"Oggi bis", "Oggi, dall'officina"}));
        // Column 1 shows the day as dd/MM/yyyy, row 0 holds the headings, and column 5 is kept but
        // hidden.
        QCOMPARE(list->textMatrix(1, 1), QStringLiteral("05/06/2024"));
        QCOMPARE(list->textMatrix(0, 3), QStringLiteral("Nota"));
        QVERIFY(list->isColumnHidden(5));

        // Widening the period to yesterday through tomorrow lists all four memos, five rows with
        // the heading, newest day first.
        QVERIFY(ui::pickers::writeDate(18, kOggi.addDays(-1)));
        QVERIFY(ui::pickers::writeDate(19, kOggi.addDays(1)));
        test::child<QPushButton>(&w, "cmdCerca")->click();
        QCOMPARE(list->rows(), 5);
        QCOMPARE(list->textMatrix(1, 3), QStringLiteral("Domani")); // newest first

        auto *cancella = test::child<QPushButton>(&w, "Command7");
        // The delete button stays hidden until a row is chosen.
        QVERIFY(!cancella->isVisible());
        // The row to click is found by its note, since the two same-hour memos can come in either
        // order. A result of 0 means not found, which the next check rejects.
        const int row = [&] {
            for (int r = 1; r < list->rows(); ++r)
                if (list->textMatrix(r, 3) == QLatin1String("Oggi bis"))
                    return r;
            return 0;
        }();
        QVERIFY(row > 0);
        // FlexGrid counts the heading as row 0 while its model does not, hence row - 1, as centro
        // does in calendar_test.h.
        const QRect cell = list->visualRect(list->grid()->index(row - 1, 3));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        // QTRY gives the click time to be handled before the button must show.
        QTRY_VERIFY(cancella->isVisible());
        QCOMPARE(cancella->toolTip(), QStringLiteral("Cancella Memo"));
        Msg::setNextAnswers({Msg::Yes});
        cancella->click();
        // The question is compared with its trailing carriage return; the Yes was queued before
        // the click.
        QCOMPARE(Msg::shownTexts(), QStringList{QStringLiteral("CONFERMI LA CANCELLAZIONE? \r")});
        // The list has one row fewer and the table three memos, and the one removed is the clicked
        // note.
        QCOMPARE(list->rows(), 4);
        QCOMPARE(memos().size(), 3);
        QVERIFY(!notes().contains(QStringLiteral("Oggi bis")));
    }

    // Within a day, newest first: a memo without an hour goes after the others on either engine.
    void memoWithoutHourLastInItsDay()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        auto &db = data::Database::shared();
        // Three memos on kOggi, then each gets its hour by its note. The CASE has no ELSE, so
        // Senza ora's Ora_Memo becomes NULL.
        for (const char *nota : {"Presto", "Senza ora", "Tardi"})
            memo(kOggi, QString::fromLatin1(nota), kOggi, QStringLiteral("09:00"));
        db.run(QStringLiteral("UPDATE Memo SET Ora_Memo = CASE Nota WHEN 'Presto' THEN '08:00' "
                              "WHEN 'Tardi' THEN '18:30' END"));
        // A memo of the day before, which must follow all of today's memos whatever their hours.
        memo(kOggi.addDays(-1), QStringLiteral("Ieri"), kOggi, QStringLiteral("09:00"));
        QStringList notes;
        for (const calendar::memo::Memo &m : calendar::memo::cerca(db, kOggi.addDays(-1), kOggi))
            notes << m.nota;
        // Today's memos by hour, latest first (18:30, then 08:00), then the one with a NULL hour,
        // then the day before.
        QCOMPARE(notes, (QStringList{"Tardi", "Presto", "Senza ora", "Ieri"}));
    }

    void timerAndTray()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Forces the tray to count as present, so the icon is created.
        platform::Tray::setTrayAvailableForTests(true);
        sys_tray_mio tray;
        // The tray window itself stays hidden. Its timer is already running from construction and
        // fires every 10000 ms.
        QVERIFY(!tray.isVisible());
        QCOMPARE(tray.timer()->interval(), 10000);
        QVERIFY(tray.timer()->isActive());
        QVERIFY(tray.tray()->hasIcon());
        // rimuovi takes the icon away.
        tray.tray()->rimuovi();
        QVERIFY(!tray.tray()->hasIcon());
    }

    // A memo due at 10:15 is announced at every poll during 10:15 and at no other time.
    void reminderDuringItsMinute_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("announced");
        // Both the first and the last second of 10:15 announce, so the whole minute counts.
        QTest::newRow("10:15:00") << QDateTime(kOggi, QTime(10, 15, 0)) << true;
        QTest::newRow("10:15:59") << QDateTime(kOggi, QTime(10, 15, 59)) << true;
        // One second before the minute, and at the next minute, nothing is announced.
        QTest::newRow("10:14:59") << QDateTime(kOggi, QTime(10, 14, 59)) << false;
        QTest::newRow("10:16:00") << QDateTime(kOggi, QTime(10, 16, 0)) << false;
        // Same hour on the next day: the memo's day no longer matches.
        QTest::newRow("next day") << QDateTime(kOggi.addDays(1), QTime(10, 15, 0)) << false;
    }
    void reminderDuringItsMinute()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, announced);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // With no tray, announcements go to a window on screen instead.
        platform::Tray::setTrayAvailableForTests(false);
        // Three memos due at 10:15: one with Avvisami 0, one with Attivo 0, and one with both left
        // at -1. Only the last may be announced.
        memo(kOggi, QStringLiteral("Senza avviso"), kOggi, QStringLiteral("10:15"), 0);
        memo(kOggi, QStringLiteral("Spento"), kOggi, QStringLiteral("10:15"), -1, 0);
        memo(kOggi, QStringLiteral("Chiamare l'officina"), kOggi, QStringLiteral("10:15"));
        fissaOra(now);
        sys_tray_mio tray;
        // Runs the poll directly instead of waiting 10 s for the timer.
        tray.cerca_systemtray();
        if (!announced) {
            // Outside the minute nothing is recorded and no window is opened.
            QVERIFY(tray.ultimoAvviso().isEmpty());
            QVERIFY(!tray.tray()->finestraAvviso());
            return;
        }
        // The text is the reminder day as dd/MM/yyyy, two spaces, the hour, a newline and the
        // note. The two excluded memos are absent.
        const QString expected = QStringLiteral("05/06/2024  10:15\nChiamare l'officina");
        QCOMPARE(tray.ultimoAvviso(), expected);
        // No tray on this desktop: the reminder still stands on screen, on top of the other windows.
        QWidget *shown = tray.tray()->finestraAvviso();
        QVERIFY(shown && shown->isVisible());
        QVERIFY(shown->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(test::child<QLabel>(shown, "titolo")->text(),
                 QStringLiteral("Presta Attenzione al Messaggio!!"));
        QCOMPARE(test::child<QLabel>(shown, "testo")->text(), expected);
        QVERIFY(!tray.pannello()); // "Pannello Ausiliare" off
        // The next poll of the same minute announces it again, in the same window.
        shown->close();
        tray.cerca_systemtray();
        QVERIFY(tray.tray()->finestraAvviso() && tray.tray()->finestraAvviso()->isVisible());
    }

    // At start the reminders whose minute passed while the program was closed are announced
    // together: since the last minute a poll looked at, at most a day back, never the current minute
    // (the poll's).
    void missedAtStart_data()
    {
        QTest::addColumn<QString>("ultimo"); // the last minute a poll looked at; empty: never
        QTest::addColumn<QStringList>("notes");
        // The last poll looked at 18:30 on 4 June, so that minute counts as seen. Visto alle 18:30
        // is left out; Sera (19:00) and Appena (09:59 today) remain, in reminder order.
        QTest::newRow("closed since last evening") << "2024-06-04 18:30" << QStringList{"Sera", "Appena"};
        // With no record the lookback is the one-day cap, 10:00 on 4 June when the clock reads
        // 10:00:30. So Ieri mattina at exactly 10:00 is in and Troppo vecchio at 09:59 is out.
        QTest::newRow("never polled: the last day")
            << "" << QStringList{"Ieri mattina", "Visto alle 18:30", "Sera", "Appena"};
        // 09:59 was already seen and 10:00 is the current minute, so nothing remains.
        QTest::newRow("polled a minute ago") << "2024-06-05 09:59" << QStringList{};
        // A week back is capped at one day, giving the same list as the never-polled row.
        QTest::newRow("closed for a week")
            << "2024-05-29 10:00" << QStringList{"Ieri mattina", "Visto alle 18:30", "Sera", "Appena"};
    }
    void missedAtStart()
    {
        QFETCH(QString, ultimo);
        QFETCH(QStringList, notes);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        platform::Tray::setTrayAvailableForTests(false);
        // Every memo but Adesso has Data_Memo on 4 June. Appena's reminder is on 5 June at 09:59,
        // and it is listed after Sera, so the order follows the reminder's day and hour, not
        // Data_Memo.
        const QDate ieri = kOggi.addDays(-1);
        memo(ieri, QStringLiteral("Troppo vecchio"), ieri, QStringLiteral("09:59"));
        memo(ieri, QStringLiteral("Ieri mattina"), ieri, QStringLiteral("10:00"));
        memo(ieri, QStringLiteral("Visto alle 18:30"), ieri, QStringLiteral("18:30"));
        memo(ieri, QStringLiteral("Appena"), kOggi, QStringLiteral("09:59"));
        memo(ieri, QStringLiteral("Sera"), ieri, QStringLiteral("19:00"));
        // Avvisami 0 and Attivo 0 keep these two out in every row.
        memo(ieri, QStringLiteral("Senza avviso"), ieri, QStringLiteral("20:00"), 0);
        memo(ieri, QStringLiteral("Spento"), ieri, QStringLiteral("20:00"), -1, 0);
        // Due in the current minute: left to the running poll and never in the missed list.
        memo(kOggi, QStringLiteral("Adesso"), kOggi, QStringLiteral("10:00"));
        // Writes by hand the file that sys_tray_mio keeps for the last minute a poll looked at.
        if (!ultimo.isEmpty()) {
            QFile f(sys_tray_mio::fileUltimoControllo());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ultimo.toUtf8());
        }
        // The current minute is 10:00, so the one-day cap starts at 10:00 on 4 June.
        fissaOra(QDateTime(kOggi, QTime(10, 0, 30)));
        sys_tray_mio tray;
        tray.promemoria_persi();
        if (notes.isEmpty()) {
            QVERIFY(tray.ultimoAvviso().isEmpty());
            QVERIFY(!tray.tray()->finestraAvviso());
            return;
        }
        QWidget *shown = tray.tray()->finestraAvviso();
        QVERIFY(shown && shown->isVisible());
        const QString text = test::child<QLabel>(shown, "testo")->text();
        QCOMPARE(text, tray.ultimoAvviso());
        QVERIFY(text.startsWith(QStringLiteral("AVVISI SCADUTI MENTRE IL PROGRAMMA ERA CHIUSO:")));
        QStringList found;
        // Keeps only the note lines. It drops blank lines, the heading, and lines that start with
        // a digit, which are the dd/MM/yyyy  HH:mm lines before each note.
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (!line.isEmpty() && !line.startsWith(QLatin1String("AVVISI")) && !line.at(0).isDigit())
                found << line;
        QCOMPARE(found, notes);
        // Each missed reminder is a date-and-hour line followed by its note, as in a single
        // announcement.
        QVERIFY(text.contains(QStringLiteral("04/06/2024  19:00\nSera")));
        // Announced once: the next start looks only at what came after.
        sys_tray_mio again;
        again.promemoria_persi();
        QVERIFY(again.ultimoAvviso().isEmpty());
    }

    // The polls of a running program keep the minute they looked at: a start after it announces
    // only what came later.
    void pollMarksWhatWasSeen()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        platform::Tray::setTrayAvailableForTests(false);
        memo(kOggi, QStringLiteral("Durante"), kOggi, QStringLiteral("11:00"));
        memo(kOggi, QStringLiteral("Dopo"), kOggi, QStringLiteral("11:30"));
        {
            // A running poll at 11:00:10 announces Durante. Leaving the block destroys that
            // instance after the poll has recorded 11:00 as seen.
            fissaOra(QDateTime(kOggi, QTime(11, 0, 10)));
            sys_tray_mio running;
            running.cerca_systemtray();
            QVERIFY(running.ultimoAvviso().endsWith(QStringLiteral("Durante")));
        }
        // A start an hour later finds only Dopo (11:30) missed, because Durante's minute was
        // looked at by a poll, not by a start.
        fissaOra(QDateTime(kOggi, QTime(12, 0)));
        sys_tray_mio tray;
        tray.promemoria_persi();
        QVERIFY(tray.ultimoAvviso().endsWith(QStringLiteral("11:30\nDopo")));
        QVERIFY(!tray.ultimoAvviso().contains(QStringLiteral("Durante")));
    }

    void panelWhenBalloonOn()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        platform::Tray::setTrayAvailableForTests(false);
        // With this flag set the reminder also opens the panel; in reminderDuringItsMinute
        // pannello() stays null.
        data::appstate::state().balloon = true;
        memo(kOggi, QStringLiteral("Rinnovo assicurazione"), kOggi, QStringLiteral("08:30"));
        fissaOra(QDateTime(kOggi, QTime(8, 30, 20)));
        sys_tray_mio tray;
        tray.cerca_systemtray();
        QWidget *panel = tray.pannello();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(test::child<QLabel>(panel, "titolo")->text(), QStringLiteral("PRESTA ATTENZIONE!!!!!"));
        QCOMPARE(test::child<QLabel>(panel, "testo")->text(),
                 QStringLiteral("05/06/2024  08:30\nRinnovo assicurazione"));
        // The colours are read from the panel's palette roles Window and WindowText.
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(0, 0, 192));
        QCOMPARE(panel->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        // The whole panel lies within the available area of its screen.
        QVERIFY(panel->screen()->availableGeometry().contains(panel->geometry()));
        tray.cerca_systemtray(); // a new panel replaces the previous one
        // The old panel must be hidden or no longer be the current one. Either way, a fresh panel
        // then shows.
        QTRY_VERIFY(!panel->isVisible() || panel != tray.pannello());
        QVERIFY(tray.pannello() && tray.pannello()->isVisible());
    }

    void unreadableMemoTableIsNoReminder()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        platform::Tray::setTrayAvailableForTests(false);
        fissaOra(QDateTime(kOggi, QTime(10, 15)));
        // Renaming the table makes the poll's query fail.
        data::Database::shared().run(QStringLiteral("ALTER TABLE Memo RENAME TO Memo_altrove"));
        sys_tray_mio tray;
        // The failing poll announces nothing, shows no message box and leaves the timer running,
        // so polling carries on.
        tray.cerca_systemtray();
        QVERIFY(tray.ultimoAvviso().isEmpty());
        QVERIFY(tray.timer()->isActive());
        QVERIFY(Msg::shown().isEmpty());
        // The table back with a memo due: the next poll announces it.
        data::Database::shared().run(QStringLiteral("ALTER TABLE Memo_altrove RENAME TO Memo"));
        // With the table back, a memo due in this minute shows that the same instance polls
        // normally again.
        memo(kOggi, QStringLiteral("Di nuovo"), kOggi, QStringLiteral("10:15"));
        tray.cerca_systemtray();
        QVERIFY(tray.ultimoAvviso().endsWith(QStringLiteral("Di nuovo")));
    }
};

// QTEST_MAIN builds the application object the widgets need and runs every private slot, calling
// cleanup after each one.
QTEST_MAIN(TestMemo)
#include "tst_memo.moc"
