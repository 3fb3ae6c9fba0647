// The date and time pickers: the calendar drawing, the year range, the clocks, and the values they
// write into the caller's boxes (and, in system mode, hand to the computer's clock).
#include "tests/common/fake_program.h"
#include "tests/common/widgets.h"
#include "ui/date_picker.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/orologio.h"
#include "ui/orologio_lungo.h"
#include "ui/pickers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using ui::MessageBox;

namespace {

// A stand-in for a calling window: the documented objectName and the named boxes.
struct Caller
{
    std::unique_ptr<QWidget> window;
    QHash<QString, QWidget *> boxes;

    // Each control name picks its widget type by prefix: "Label…" makes a QLabel, "Command…" a
    // QPushButton, and any other name a QLineEdit. For example, {"Text1(0)", "Command4"} gives a
    // line edit and a button. Every widget is a child of the window, so it is destroyed with it.
    Caller(const QString &name, const QStringList &controls, bool visible = true) : window(new QWidget)
    {
        window->setObjectName(name);
        auto *l = new QVBoxLayout(window.get());
        for (const QString &c : controls) {
            // The casts give both branches of the conditional the common type QWidget *; otherwise
            // the QLabel, QPushButton and QLineEdit pointers would not combine.
            QWidget *w = c.startsWith(QStringLiteral("Label"))
                             ? static_cast<QWidget *>(new QLabel(window.get()))
                         : c.startsWith(QStringLiteral("Command"))
                             ? static_cast<QWidget *>(new QPushButton(window.get()))
                             : static_cast<QWidget *>(new QLineEdit(window.get()));
            // The object name is the control name, which is the name the pickers look the target
            // box up by.
            w->setObjectName(c);
            l->addWidget(w);
            boxes.insert(c, w);
        }
        // The window is shown by default; confermaWrites and mdiChildReceives contrast it with
        // widgets that are not shown as their own window.
        if (visible)
            window->show();
    }
    // Reads either a line edit or a label. Any other widget, or a missing name, gives "<missing>",
    // so a comparison against an empty or real value fails instead of passing by accident.
    QString text(const QString &c) const
    {
        if (auto *e = qobject_cast<QLineEdit *>(boxes.value(c)))
            return e->text();
        if (auto *l = qobject_cast<QLabel *>(boxes.value(c)))
            return l->text();
        return QStringLiteral("<missing>");
    }
    // Only for controls created as line edits: qobject_cast gives null for a label or button.
    void setText(const QString &c, const QString &t)
    {
        qobject_cast<QLineEdit *>(boxes.value(c))->setText(t);
    }
};

using test::child;

} // namespace

// Each private slot is run by QtTest as one test. A slot ending in _data supplies the rows that
// the slot of the same name then runs once each through QFETCH.
class TestPickers : public QObject
{
    Q_OBJECT
private slots:
    // Every test below reads the message boxes back through MessageBox::shown() instead of waiting
    // on a dialog.
    void initTestCase() { MessageBox::setTestMode(true); }
    // Clearing before each test keeps checks such as shown().size() == 1 limited to the messages
    // of the current test.
    void init() { MessageBox::clearShown(); }

    void calendarLayout_data();
    void calendarLayout();
    void calendarHeadings();
    void yearRange_data();
    void yearRange();
    void yearUpDown();
    void monthList();
    void clickDay();
    void confermaWrites_data();
    void confermaWrites();
    void chiudiLeavesBox();
    void unknownNumberWritesNothing();
    void mdiChildReceives();
    void registeredHandler();
    void agreedReturnWithoutHandler();
    void openedModally();
    void shortClock();
    void shortClockWrites_data();
    void shortClockWrites();
    void longClock();
    void longClockWrites();
    void systemDateRefused();
    void systemDateAccepted();
    void systemTimeMissingTool();
};

// Columns run 0 = Sunday to 6 = Saturday. 2100 is divisible by 100 but not 400, so its February
// has 28 days. 2000 is divisible by 400, so it keeps 29.
void TestPickers::calendarLayout_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("firstColumn");
    QTest::newRow("February 2024") << 2024 << 2 << 29 << 4; // Thursday
    QTest::newRow("February 2100") << 2100 << 2 << 28 << 1; // not a leap year; a Monday
    QTest::newRow("March 2100") << 2100 << 3 << 31 << 1;    // the weekday count crosses 2100 right
    QTest::newRow("January 2000") << 2000 << 1 << 31 << 6;  // a Saturday
    QTest::newRow("February 2000") << 2000 << 2 << 29 << 2;
    QTest::newRow("September 2024") << 2024 << 9 << 30 << 0; // Sunday first
    QTest::newRow("December 2100") << 2100 << 12 << 31 << 3;
}

void TestPickers::calendarLayout()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QFETCH(int, firstColumn);
    ui::Date_Picker p;
    p.showMonth(year, month);
    QCOMPARE(p.daysShown(), days);
    QCOMPARE(p.cellText(firstColumn, 0), QStringLiteral("1"));
    for (int c = 0; c < firstColumn; ++c)
        QVERIFY(p.cellText(c, 0).isEmpty());
    // Every day sits in the column of its weekday, rows one week apart.
    for (int d = 1; d <= days; ++d) {
        // slot is the day's position in a grid read row by row, seven cells wide. For example,
        // February 2024 starts in column 4, so day 15 is slot 18: column 18 % 7 = 4, row 18 / 7 =
        // 2.
        const int slot = firstColumn + d - 1;
        QCOMPARE(p.cellText(slot % 7, slot / 7), QString::number(d));
        // dayOfWeek gives 1 for Monday through 7 for Sunday; % 7 turns Sunday into 0, the picker's
        // first column.
        QCOMPARE(QDate(year, month, d).dayOfWeek() % 7, slot % 7);
    }
    // With no day passed to showMonth, day 1 is selected and Text2 shows that date as dd/MM/yyyy.
    QCOMPARE(p.selectedDay(), 1);
    QCOMPARE(child<QLineEdit>(&p, "Text2")->text(),
             QDate(year, month, 1).toString(QStringLiteral("dd/MM/yyyy")));
}

void TestPickers::calendarHeadings()
{
    ui::Date_Picker p;
    QCOMPARE(p.objectName(), QStringLiteral("Date_Picker"));
    QCOMPARE(p.windowTitle(), QStringLiteral(" Calendario"));
    QVERIFY(p.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(child<QLabel>(&p, "Label1")->text(), QStringLiteral("0"));
    QVERIFY(!child<QCheckBox>(&p, "Check1")->isChecked());
    // The week starts on Sunday, and the Sunday heading Label2(0) is checked below to be drawn in
    // red.
    const QStringList letters{"D", "L", "M", "M", "G", "V", "S"};
    const QStringList names{"Domenica", "Lunedì", "martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato"};
    for (int c = 0; c < 7; ++c) {
        auto *h = p.findChild<QLabel *>(QStringLiteral("Label2(%1)").arg(c));
        QVERIFY(h);
        QCOMPARE(h->text(), letters.at(c));
        QCOMPARE(h->toolTip(), names.at(c));
    }
    QCOMPARE(p.findChild<QLabel *>(QStringLiteral("Label2(0)"))->palette().color(QPalette::WindowText),
             QColor(Qt::red));
    auto *months = child<QListWidget>(&p, "List1");
    QCOMPARE(months->count(), 12);
    QCOMPARE(months->item(0)->text(), QStringLiteral("Gennaio"));
    QCOMPARE(months->item(11)->text(), QStringLiteral("Decembre"));
    // Opens on today.
    QCOMPARE(p.selectedDate(), QDate::currentDate());
    // The month list is zero-based, so the current row is the month number minus one.
    QCOMPARE(months->currentRow(), QDate::currentDate().month() - 1);
}

void TestPickers::yearRange_data()
{
    // typed is what the user enters; year is what the box and picker end up with; message says
    // whether the range warning appears. Out-of-range years fall back to 2000, and non-digits are
    // dropped, so "2a0b2c4" becomes 2024.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("message");
    QTest::newRow("1999") << "1999" << 2000 << true;
    QTest::newRow("2101") << "2101" << 2000 << true;
    QTest::newRow("2100") << "2100" << 2100 << false;
    QTest::newRow("2031") << "2031" << 2031 << false;
    QTest::newRow("letters ignored") << "2a0b2c4" << 2024 << false;
}

void TestPickers::yearRange()
{
    QFETCH(QString, typed);
    QFETCH(int, year);
    QFETCH(bool, message);
    ui::Date_Picker p;
    p.showMonth(2050, 6, 15);
    auto *box = child<QLineEdit>(&p, "Text1");
    // Select-all plus Backspace empties the box, so the typed characters replace the old year
    // instead of adding to it.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    // Typing "1999" passes through "1", "19" and "199" first. The rows allow at most one message,
    // so these partial years must not be checked against the range.
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), QString::number(year));
    QCOMPARE(p.year(), year);
    QCOMPARE(p.month(), 6);
    // showMonth chose day 15, but any change of year puts the selection back on day 1 while the
    // month stays.
    QCOMPARE(p.selectedDay(), 1);
    if (message) {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().at(0).text, QStringLiteral("Valid range is (2000 - 2100)"));
        QCOMPARE(MessageBox::shown().at(0).title, QStringLiteral("Invalid Year Selected"));
    } else {
        QVERIFY(MessageBox::shown().isEmpty());
    }
}

void TestPickers::yearUpDown()
{
    // Starting at 2099 lets one click reach the top of the range. The 28-day check confirms that
    // the calendar is redrawn for February 2100.
    ui::Date_Picker p;
    p.showMonth(2099, 2, 10);
    auto *up = child<QToolButton>(&p, "UpDown1Up");
    auto *down = child<QToolButton>(&p, "UpDown1Down");
    up->click();
    QCOMPARE(p.year(), 2100);
    QCOMPARE(child<QLineEdit>(&p, "Text1")->text(), QStringLiteral("2100"));
    QCOMPARE(p.daysShown(), 28);
    up->click(); // the top of the range
    QCOMPARE(p.year(), 2100);
    // At 2000 the down button stays put. The final check shows that the buttons clamp without the
    // warning that typing gives.
    p.showMonth(2000, 5);
    down->click();
    QCOMPARE(p.year(), 2000);
    up->click();
    QCOMPARE(p.year(), 2001);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestPickers::monthList()
{
    ui::Date_Picker p;
    p.showMonth(2024, 1, 20);
    // Row 3 is April. April has 30 days, and choosing a month resets the day to 1.
    child<QListWidget>(&p, "List1")->setCurrentRow(3);
    QCOMPARE(p.month(), 4);
    QCOMPARE(p.daysShown(), 30);
    QCOMPARE(p.selectedDay(), 1);
    QCOMPARE(child<QLineEdit>(&p, "Text2")->text(), QStringLiteral("01/04/2024"));
}

void TestPickers::clickDay()
{
    ui::Date_Picker p;
    // The window must be on screen before the test can use cell positions for mouse clicks and
    // grab() the drawn grid.
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    p.showMonth(2024, 2);
    QWidget *grid = p.dayGrid();
    // 15 February 2024 is a Thursday in the third week.
    QCOMPARE(p.cellText(4, 2), QStringLiteral("15"));
    QTest::mouseClick(grid, Qt::LeftButton, {}, p.cellRect(4, 2).center());
    QCOMPARE(p.selectedDay(), 15);
    QCOMPARE(child<QLineEdit>(&p, "Text2")->text(), QStringLiteral("15/02/2024"));
    // The selected day is drawn highlighted, the others are not.
    const QImage drawn = grid->grab().toImage();
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    // The pixel one step inside the cell's corner is taken, so the cell's fill is sampled rather
    // than its edge.
    QCOMPARE(drawn.pixelColor(p.cellRect(4, 2).topLeft() + QPoint(1, 1)), highlight);
    QVERIFY(drawn.pixelColor(p.cellRect(3, 2).topLeft() + QPoint(1, 1)) != highlight);
    // The line between two cells and an empty cell do nothing.
    QTest::mouseClick(grid, Qt::LeftButton, {},
                      QPoint(p.cellRect(4, 2).right() + 2, p.cellRect(4, 2).center().y()));
    QCOMPARE(p.selectedDay(), 15);
    QVERIFY(p.cellText(0, 0).isEmpty());
    QTest::mouseClick(grid, Qt::LeftButton, {}, p.cellRect(0, 0).center());
    QCOMPARE(p.selectedDay(), 15);
    // 29 February 2024 is slot 4 + 28 = 32, which is column 4, row 4.
    QTest::mouseClick(grid, Qt::LeftButton, {}, p.cellRect(4, 4).center()); // the 29th
    QCOMPARE(p.selectedDate(), QDate(2024, 2, 29));
}

void TestPickers::confermaWrites_data()
{
    // Each row pairs a picker number with the window objectName and box it writes. Most write
    // dd/MM/yyyy. Number 15 adds " 00:00", and 21 and 24 use dashes.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0 vehicle arrival label") << 0 << "Veicolo_noleggio"
                                             << "Label2"
                                             << "05/03/2024";
    QTest::newRow("1 return date") << 1 << "Dettaglio_noleggio"
                                   << "Text1(4)"
                                   << "05/03/2024";
    QTest::newRow("4 reminder day") << 4 << "Memo_form"
                                    << "Text1(0)"
                                    << "05/03/2024";
    QTest::newRow("10 card expiry") << 10 << "nuovo_cliente_ana"
                                    << "Text1(11)"
                                    << "05/03/2024";
    QTest::newRow("13 contract search") << 13 << "Carica_noleggi"
                                        << "Text2"
                                        << "05/03/2024";
    QTest::newRow("15 extension") << 15 << "prolunga"
                                  << "Text1(0)"
                                  << "05/03/2024 00:00";
    QTest::newRow("17 deadlines to") << 17 << "Scadenze"
                                     << "Text1(1)"
                                     << "05/03/2024";
    QTest::newRow("20 identity expiry") << 20 << "nuovo_cliente_ana"
                                        << "Text1(18)"
                                        << "05/03/2024";
    QTest::newRow("21 invoice date") << 21 << "Fattura_Elettronica"
                                     << "Text1(23)"
                                     << "05-03-2024";
    QTest::newRow("24 payment due") << 24 << "Fattura_Elettronica"
                                    << "Text1(46)"
                                    << "05-03-2024";
}

void TestPickers::confermaWrites()
{
    QFETCH(int, number);
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    // A decoy with the same names that is not a window must not receive the value.
    QWidget holder;
    auto *decoy = new QWidget(&holder);
    decoy->setObjectName(window);
    auto *decoyBox = new QLineEdit(decoy);
    decoyBox->setObjectName(control);
    // Text9 sits in the same window as the target and must stay empty, so only the named control
    // is written.
    Caller caller(window, {control, QStringLiteral("Text9")});
    // The parent is the caller's window here, but systemDateRefused writes into a Memo_form box
    // from an unparented picker. The target is therefore found by window name, not through the
    // parent.
    ui::Date_Picker p(caller.window.get());
    p.setNumber(number);
    p.showMonth(2024, 3);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    // 1 March 2024 falls in column 5, so day 5 is slot 9: column 2, row 1.
    QCOMPARE(p.cellText(2, 1), QStringLiteral("5")); // Tuesday 5 March, second week
    QTest::mouseClick(p.dayGrid(), Qt::LeftButton, {}, p.cellRect(2, 1).center());
    QCOMPARE(p.selectedDate(), QDate(2024, 3, 5));
    child<QPushButton>(&p, "cmdConferma")->click();
    // Conferma closes the picker with Accepted; chiudiLeavesBox shows that Chiudi gives Rejected.
    QCOMPARE(p.result(), int(QDialog::Accepted));
    QCOMPARE(caller.text(control), expected);
    QCOMPARE(caller.text(QStringLiteral("Text9")), QString());
    QVERIFY(decoyBox->text().isEmpty());
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestPickers::chiudiLeavesBox()
{
    Caller caller(QStringLiteral("Memo_form"), {QStringLiteral("Text1(0)")});
    caller.setText(QStringLiteral("Text1(0)"), QStringLiteral("01/01/2024"));
    ui::Date_Picker p;
    p.setNumber(4);
    p.showMonth(2024, 3, 5);
    child<QPushButton>(&p, "cmdChiudi")->click();
    QCOMPARE(p.result(), int(QDialog::Rejected));
    // The box keeps its earlier text because closing without confirming writes nothing.
    QCOMPARE(caller.text(QStringLiteral("Text1(0)")), QStringLiteral("01/01/2024"));
}

void TestPickers::unknownNumberWritesNothing()
{
    Caller caller(QStringLiteral("Memo_form"), {QStringLiteral("Text1(0)")});
    // writeDate returns false for numbers with no target, such as 2 and 99, and also when the
    // target window lacks the box. In each case Text1(0) must stay empty.
    QVERIFY(!ui::pickers::writeDate(2, QDate(2024, 3, 5)));
    QVERIFY(!ui::pickers::writeDate(99, QDate(2024, 3, 5)));
    QVERIFY(!ui::pickers::writeDate(5, QDate(2024, 3, 5))); // Memo_form has no Text2(0) here
    QVERIFY(caller.text(QStringLiteral("Text1(0)")).isEmpty());
    QVERIFY(ui::pickers::dateTarget(9).window.isEmpty());
    QVERIFY(ui::pickers::timeTarget(2).window.isEmpty());
    // kOraConsegnaFattura is known only as a time target: it has a window among the time targets
    // but none among the date targets.
    QVERIFY(!ui::pickers::timeTarget(ui::pickers::kOraConsegnaFattura).window.isEmpty());
    QVERIFY(ui::pickers::dateTarget(ui::pickers::kOraConsegnaFattura).window.isEmpty());
}

void TestPickers::mdiChildReceives()
{
    // The customer registry lives inside the main window's MDI area.
    QMdiArea area;
    // registry is not a top-level window of its own but the content of an MDI sub-window. This
    // case checks that the lookup by window name still reaches it.
    auto *registry = new QWidget;
    registry->setObjectName(QStringLiteral("nuovo_cliente_ana"));
    auto *box = new QLineEdit(registry);
    box->setObjectName(QStringLiteral("Text1(11)"));
    area.addSubWindow(registry);
    area.show();
    // Number 10 targets Text1(11) of nuovo_cliente_ana, in dd/MM/yyyy form.
    QVERIFY(ui::pickers::writeDate(10, QDate(2027, 1, 31)));
    QCOMPARE(box->text(), QStringLiteral("31/01/2027"));
}

void TestPickers::registeredHandler()
{
    Caller caller(QStringLiteral("Dettaglio_noleggio"), {QStringLiteral("Text1(3)")});
    QString gotText;
    QDate gotDate;
    // The lambda captures gotText and gotDate by reference, so they hold what the picker passes
    // when Conferma runs.
    ui::pickers::registerDateHandler(14, [&](const QString &t, const QDate &d) {
        gotText = t;
        gotDate = d;
    });
    ui::Date_Picker p;
    p.setNumber(14);
    p.showMonth(2024, 3, 5);
    // The hour is read before the click, because the handler text ends in the current hour with
    // ":00".
    const QString hour = QTime::currentTime().toString(QStringLiteral("HH"));
    child<QPushButton>(&p, "cmdConferma")->click();
    // The handler is removed before any check. A failing QCOMPARE returns early, so removing it
    // later would leave it registered for the tests that follow.
    ui::pickers::unregisterDateHandler(14);
    QCOMPARE(gotDate, QDate(2024, 3, 5));
    // Either the exact hour read before the click matches, or at least the date with a space does,
    // because the hour may change between the read and the click.
    QVERIFY2(gotText == QStringLiteral("05/03/2024 %1:00").arg(hour) ||
                 gotText.startsWith(QStringLiteral("05/03/2024 ")), // the hour may have turned meanwhile
             qPrintable(gotText));
    QVERIFY(gotText.endsWith(QStringLiteral(":00")));
    QVERIFY(caller.text(QStringLiteral("Text1(3)")).isEmpty()); // the handler writes, not the picker
}

void TestPickers::agreedReturnWithoutHandler()
{
    Caller caller(QStringLiteral("Dettaglio_noleggio"),
                  {QStringLiteral("Text1(0)"), QStringLiteral("Text1(3)"), QStringLiteral("Text2(1)"),
                   QStringLiteral("Command4")});
    // The pickup box holds 1 March. The expected "4" in Text2(1) matches the four days from there
    // to the 5 March written below.
    caller.setText(QStringLiteral("Text1(0)"), QStringLiteral("01/03/2024 09:00"));
    // Command4 starts disabled, so the check at the end shows that the write enables it.
    caller.boxes.value(QStringLiteral("Command4"))->setEnabled(false);
    QVERIFY(ui::pickers::writeDate(14, QDate(2024, 3, 5)));
    const QString written = caller.text(QStringLiteral("Text1(3)"));
    // 16 characters is exactly "dd/MM/yyyy HH:mm", and the ":00" ending shows that the minutes are
    // zero.
    QVERIFY2(written.startsWith(QStringLiteral("05/03/2024 ")) && written.endsWith(QStringLiteral(":00")) &&
                 written.size() == 16,
             qPrintable(written));
    QCOMPARE(caller.text(QStringLiteral("Text2(1)")), QStringLiteral("4"));
    QVERIFY(caller.boxes.value(QStringLiteral("Command4"))->isEnabled());
}

void TestPickers::openedModally()
{
    Caller caller(QStringLiteral("Scadenze"), {QStringLiteral("Text1(0)")});
    bool seen = false;
    // answerModal runs the lambda on the picker once it opens modally. The test can then inspect
    // and confirm the picker from inside the call to apriDatePicker.
    auto modal = test::answerModal<ui::Date_Picker>([&](ui::Date_Picker *p) {
        // seen is set only if the picker got number 16, is not in system mode, and is modal.
        seen = p->number() == 16 && !p->systemMode() && p->isModal();
        p->showMonth(2025, 12, 31);
        child<QPushButton>(p, "cmdConferma")->click();
    });
    ui::pickers::apriDatePicker(caller.window.get(), 16);
    QVERIFY2(modal->answered(), qPrintable(modal->failure()));
    QVERIFY(seen);
    QCOMPARE(caller.text(QStringLiteral("Text1(0)")), QStringLiteral("31/12/2025"));
    // A fresh picker each time: the next one starts again on today.
    modal = test::answerModal<ui::Date_Picker>([&](ui::Date_Picker *p) {
        seen = p->selectedDate() == QDate::currentDate();
        child<QPushButton>(p, "cmdChiudi")->click();
    });
    // The second opening ends with Chiudi, so the box must still hold the 31/12/2025 written by
    // the first.
    ui::pickers::apriDatePicker(caller.window.get(), 16);
    QVERIFY2(modal->answered(), qPrintable(modal->failure()));
    QVERIFY(seen);
    QCOMPARE(caller.text(QStringLiteral("Text1(0)")), QStringLiteral("31/12/2025"));
}

void TestPickers::shortClock()
{
    ui::orologio c;
    QCOMPARE(c.objectName(), QStringLiteral("orologio"));
    QCOMPARE(c.windowTitle(), QStringLiteral("Ora"));
    QCOMPARE(child<QLabel>(&c, "Label3")->text(), QStringLiteral("0"));
    // List1 holds the hours and List2 the quarter hours. Label1 shows HH:mm from their current
    // rows.
    auto *hours = child<QListWidget>(&c, "List1");
    auto *minutes = child<QListWidget>(&c, "List2");
    QCOMPARE(hours->count(), 24);
    QCOMPARE(hours->item(0)->text(), QStringLiteral("00"));
    QCOMPARE(hours->item(23)->text(), QStringLiteral("23"));
    QStringList offered;
    for (int i = 0; i < minutes->count(); ++i)
        offered << minutes->item(i)->text();
    QCOMPARE(offered, (QStringList{"00", "15", "30", "45"}));
    const QString hourNow = QTime::currentTime().toString(QStringLiteral("HH"));
    // The first part matches when the hour has not changed since it was read; the second still
    // accepts any hour with ":00".
    QVERIFY2(c.time() == hourNow + QStringLiteral(":00") || c.time().endsWith(QStringLiteral(":00")),
             qPrintable(c.time()));
    hours->setCurrentRow(9);
    QCOMPARE(child<QLabel>(&c, "Label1")->text(), QStringLiteral("09:00"));
    // Minute row 2 is "30", so the label becomes 09:30 while keeping the hour.
    minutes->setCurrentRow(2);
    QCOMPARE(child<QLabel>(&c, "Label1")->text(), QStringLiteral("09:30"));
}

void TestPickers::shortClockWrites_data()
{
    // before is the box's text ahead of the write. Numbers 3 and 4 keep the date part and replace
    // only the time, and the other rows replace the whole box.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0 reminder hour") << 0 << "Memo_form"
                                     << "Text1(1)"
                                     << ""
                                     << "17:45";
    QTest::newRow("1 appointment") << 1 << "Memo_form"
                                   << "Text2(1)"
                                   << "08:00"
                                   << "17:45";
    QTest::newRow("3 agreed return keeps date") << 3 << "Dettaglio_noleggio"
                                                << "Text1(3)"
                                                << "05/03/2024 15:00"
                                                << "05/03/2024 17:45";
    QTest::newRow("4 extension keeps date") << 4 << "prolunga"
                                            << "Text1(0)"
                                            << "07/03/2024 00:00"
                                            << "07/03/2024 17:45";
    QTest::newRow("invoice delivery hour") << int(ui::pickers::kOraConsegnaFattura) << "Fattura_Elettronica"
                                           << "Text2(1)"
                                           << "10:12"
                                           << "17:45";
}

void TestPickers::shortClockWrites()
{
    QFETCH(int, number);
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, before);
    QFETCH(QString, expected);
    Caller caller(window, {control});
    caller.setText(control, before);
    ui::orologio c;
    c.setNumber(number);
    // Hour row 17 and minute row 3 give 17:45 in every row.
    child<QListWidget>(&c, "List1")->setCurrentRow(17);
    child<QListWidget>(&c, "List2")->setCurrentRow(3);
    child<QPushButton>(&c, "cmdConferma")->click();
    QCOMPARE(c.result(), int(QDialog::Accepted));
    QCOMPARE(caller.text(control), expected);

    // The box is reset, then a second clock is closed with Chiudi, which must leave before in
    // place.
    caller.setText(control, before);
    ui::orologio closed;
    closed.setNumber(number);
    child<QPushButton>(&closed, "cmdChiudi")->click();
    QCOMPARE(caller.text(control), before);
}

void TestPickers::longClock()
{
    ui::orologio_lungo c;
    QCOMPARE(c.objectName(), QStringLiteral("orologio_lungo"));
    QCOMPARE(c.windowTitle(), QStringLiteral("Ora"));
    ui::FlexGrid *hours = c.hoursGrid();
    ui::FlexGrid *minutes = c.minutesGrid();
    QCOMPARE(hours->objectName(), QStringLiteral("MSFlexGrid1"));
    QCOMPARE(minutes->objectName(), QStringLiteral("MSFlexGrid2"));
    // The hour grid has 3 columns of 8 rows, and the minute grid has 6 columns of 10. textMatrix
    // rows start at 1, one above the model rows counted by rowCount.
    QCOMPARE(hours->cols(), 3);
    QCOMPARE(hours->grid()->rowCount(), 8);
    QCOMPARE(minutes->cols(), 6);
    QCOMPARE(minutes->grid()->rowCount(), 10);
    // Down the columns: 0-7 in the first, 13 in the second column, sixth row.
    QCOMPARE(hours->textMatrix(1, 0), QStringLiteral("0"));
    QCOMPARE(hours->textMatrix(8, 0), QStringLiteral("7"));
    // Numbers fill down each column. The value is column × rows + (row − 1): 13 is column 1, row
    // 6, and 37 in the minute grid is column 3, row 8.
    QCOMPARE(hours->textMatrix(6, 1), QStringLiteral("13"));
    QCOMPARE(minutes->textMatrix(10, 5), QStringLiteral("59"));
    QCOMPARE(minutes->textMatrix(8, 3), QStringLiteral("37"));

    const QTime now = QTime::currentTime();
    // The returned point holds the column in x and the textMatrix row in y.
    const QPoint h = ui::orologio_lungo::hourCell(now.hour());
    const QPoint m = ui::orologio_lungo::minuteCell(now.minute());
    // The current hour is both the current cell and painted red.
    QCOMPARE(hours->cellStyle(h.y(), h.x()).background, QColor(Qt::red));
    QCOMPARE(hours->row(), h.y());
    QCOMPARE(hours->col(), h.x());
    // now was read once; if the minute has since moved on, the minute check is skipped rather than
    // compared against a stale value.
    if (QTime::currentTime().minute() == now.minute()) { // the minute may turn during the test
        QCOMPARE(minutes->cellStyle(m.y(), m.x()).background, QColor(Qt::red));
        QCOMPARE(c.time(), now.toString(QStringLiteral("HH:mm")));
    }

    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    const auto clickCell = [](ui::FlexGrid *g, QPoint cell) {
        // The model index takes cell.y() − 1 because textMatrix rows are one above model rows.
        const QRect r = g->visualRect(g->grid()->index(cell.y() - 1, cell.x()));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    };
    // hourCell(7) is column 0, row 8, and minuteCell(5) is column 0, row 6. Both are clicked at
    // the centre of their cell.
    clickCell(hours, ui::orologio_lungo::hourCell(7));
    clickCell(minutes, ui::orologio_lungo::minuteCell(5));
    QCOMPARE(c.time(), QStringLiteral("07:05"));
    // Changing only the hour keeps the minute already chosen, so the label reads 23:05.
    clickCell(hours, ui::orologio_lungo::hourCell(23));
    QCOMPARE(child<QLabel>(&c, "Label1")->text(), QStringLiteral("23:05"));
}

void TestPickers::longClockWrites()
{
    Caller memo(QStringLiteral("Memo_form"), {QStringLiteral("Text1(1)")});
    Caller contract(QStringLiteral("Dettaglio_noleggio"), {QStringLiteral("Text1(3)")});
    contract.setText(QStringLiteral("Text1(3)"), QStringLiteral("05/03/2024 15:00"));
    ui::orologio_lungo c;
    c.setNumber(0);
    // setCurrent takes the row first, so y goes before x.
    c.hoursGrid()->setCurrent(ui::orologio_lungo::hourCell(6).y(), ui::orologio_lungo::hourCell(6).x());
    c.minutesGrid()->setCurrent(ui::orologio_lungo::minuteCell(47).y(),
                                ui::orologio_lungo::minuteCell(47).x());
    child<QPushButton>(&c, "cmdConferma")->click();
    QCOMPARE(memo.text(QStringLiteral("Text1(1)")), QStringLiteral("06:47"));
    // The contract's hour numbers belong to the short clock only.
    QVERIFY(!ui::pickers::writeTime(3, QStringLiteral("06:47"), true));
    QCOMPARE(contract.text(QStringLiteral("Text1(3)")), QStringLiteral("05/03/2024 15:00"));
}

void TestPickers::systemDateRefused()
{
    // FakeProgram stands in for timedatectl, exiting with 1 and the given error text, and records
    // the arguments it was called with.
    FakeProgram fake(QStringLiteral("timedatectl"), 1,
                     "Failed to set time: Automatic time synchronization is enabled");
    Caller caller(QStringLiteral("Memo_form"), {QStringLiteral("Text1(0)")});
    ui::Date_Picker p;
    p.setNumber(4);
    p.setSystemMode(true);
    // Turning system mode on also ticks Check1.
    QVERIFY(child<QCheckBox>(&p, "Check1")->isChecked());
    p.showMonth(2024, 3, 5);
    child<QPushButton>(&p, "cmdConferma")->click();
    QCOMPARE(fake.arguments().value(0), QStringLiteral("set-time"));
    QCOMPARE(MessageBox::shown().size(), 1);
    const auto shown = MessageBox::shown().at(0);
    QCOMPARE(shown.icon, MessageBox::Critical);
    // The critical message carries both the picker's own heading and the tool's error output.
    QVERIFY2(shown.text.contains(QStringLiteral("IMPOSSIBILE CAMBIARE LA DATA DEL COMPUTER")) &&
                 shown.text.contains(QStringLiteral("Automatic time synchronization is enabled")),
             qPrintable(shown.text));
    // The date still goes into the caller's box.
    QCOMPARE(caller.text(QStringLiteral("Text1(0)")), QStringLiteral("05/03/2024"));
}

void TestPickers::systemDateAccepted()
{
    // Exit code 0 means the tool accepted the change, so no message may appear.
    FakeProgram fake(QStringLiteral("timedatectl"), 0);
    ui::Date_Picker p;
    p.setSystemMode(true);
    p.showMonth(2024, 3, 5);
    child<QPushButton>(&p, "cmdConferma")->click();
    QVERIFY(MessageBox::shown().isEmpty());
    const QStringList args = fake.arguments();
    QCOMPARE(args.size(), 2);
    QCOMPARE(args.at(0), QStringLiteral("set-time"));
    // The date with the time of day kept, as one argument.
    QVERIFY2(QDateTime::fromString(args.at(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date() ==
                 QDate(2024, 3, 5),
             qPrintable(args.at(1)));

    FakeProgram clockFake(QStringLiteral("timedatectl"), 0);
    Caller memo(QStringLiteral("Memo_form"), {QStringLiteral("Text1(1)")});
    ui::orologio c;
    c.setSystemMode(true);
    child<QListWidget>(&c, "List1")->setCurrentRow(8);
    child<QListWidget>(&c, "List2")->setCurrentRow(1);
    child<QPushButton>(&c, "cmdConferma")->click();
    // Hour row 8 and minute row 1 give 08:15, passed with zero seconds.
    QCOMPARE(clockFake.arguments(), (QStringList{"set-time", "08:15:00"}));
    QVERIFY(memo.text(QStringLiteral("Text1(1)")).isEmpty()); // system mode writes no box
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestPickers::systemTimeMissingTool()
{
    QTemporaryDir empty;
    // With the search path limited to an empty temporary directory, timedatectl cannot be found.
    // The message must then name the tool.
    OnlyOnPath nothingInstalled(empty.path());
    ui::orologio c;
    c.setSystemMode(true);
    child<QPushButton>(&c, "cmdConferma")->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(
        MessageBox::shown().at(0).text.contains(QStringLiteral("IMPOSSIBILE CAMBIARE L'ORA DEL COMPUTER")) &&
            MessageBox::shown().at(0).text.contains(QStringLiteral("timedatectl")),
        qPrintable(MessageBox::shown().at(0).text));
}

// QTEST_MAIN makes the QApplication the widgets need and runs every private slot. The moc include
// is needed because TestPickers uses Q_OBJECT inside this .cpp.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
