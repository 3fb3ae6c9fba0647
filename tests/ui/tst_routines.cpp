// Shared form behaviours: money and date checks, Enter as Tab, apostrophes,
// combo completion, window centring and anchored resizing.
#include "data/appstate.h"
#include "tests/common/widgets.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using ui::MessageBox;

namespace {

// The exact colour the amount check is expected to give a box it accepts whose thousands grouping
// is malformed. It is compared with QCOMPARE, so any other shade fails the pink rows.
const QColor kPink(255, 180, 180);

} // namespace

// Each private slot is a Qt Test function, run in declaration order. A slot ending in _data
// supplies the rows for the test function of the same name, which then runs once per row.
class TestRoutines : public QObject
{
    Q_OBJECT
private slots:
    // Switched on once, before any test, so the messages the routines raise can be read back
    // through shown() and shownTexts().
    void initTestCase() { MessageBox::setTestMode(true); }
    // Runs before every test function and before each data row. Clearing here means the checks
    // that expect exactly one message count only what the current row raised.
    void init() { MessageBox::clearShown(); }

    void importo_data();
    void importo();
    void importoTypedKeepsLastAccepted();
    void data_data();
    void data();
    void dataFocusBack();
    // Qt Test pairs a _data slot with its test by name, so declaring this one apart from
    // dataNamesTheBox has no effect.
    void dataNamesTheBox_data();
    void fileDialogStart_data();
    void fileDialogStart();
    void dataNamesTheBox();
    void bisestile_data();
    void bisestile();
    void apici_data();
    void apici();
    void completaCombo_data();
    void completaCombo();
    void completaComboAsTyped();
    void enterComeTab();
    void enterComeTabOnContainerKeepsDefaultButton();
    void enterComeTabWithKeysThatGoUp_data();
    void enterComeTabWithKeysThatGoUp();
    void inizialiMaiuscole();
    void centraForm();
    void ridimensiona_data();
    void ridimensiona();
    void ridimensionaNested();
    void ridimensionaHiddenAndFirstPass();
    void ridimensionaBadCode();
};

// Each row gives: the text last accepted before the edit, the new text in the box, the expected
// return value, the box text afterwards, and the expected message and title (empty means none).
// The last column says whether an accepted box should turn pink rather than white.
void TestRoutines::importo_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("pink");

    // These strings must match the routine's texts character for character, including the spaces
    // in the title.
    const QString sign = QStringLiteral("Problem with the Signs");
    const QString signTitle = QStringLiteral("   +   or   -   HAS PROBLEMS");
    const QString dec = QStringLiteral("Attenzione NON sono decimali");
    const QString decTitle = QStringLiteral("PRESTA ATTENZIONE");
    // clang-format off
    QTest::newRow("letter restores")        << "12,5" << "12,5a"      << false << "12,5"      << "" << "" << false;
    // After the first dot a group must have three digits. "2345" has four, so the text is kept but
    // marked pink rather than refused.
    QTest::newRow("bad grouping is pink")   << "1"    << "1.2345,00"  << true  << "1.2345,00" << "" << "" << true;
    // A two-digit group after the dot is also only marked pink, even with no decimal comma
    // present.
    QTest::newRow("two-digit group pink")   << ""     << "12.34"      << true  << "12.34"     << "" << "" << true;
    QTest::newRow("leading minus")          << ""     << "-12,50"     << true  << "-12,50"    << "" << "" << false;
    QTest::newRow("leading plus")           << ""     << "+5"         << true  << "+5"        << "" << "" << false;
    QTest::newRow("signed grouping")        << ""     << "-1.234,00"  << true  << "-1.234,00" << "" << "" << false;
    QTest::newRow("good grouping")          << ""     << "1.234.567,89" << true << "1.234.567,89" << "" << "" << false;
    // Two dots in a row make an empty group, which counts as bad grouping: pink, not refused.
    QTest::newRow("empty group pink")       << ""     << "1..234"     << true  << "1..234"    << "" << "" << true;
    // A sign anywhere but first refuses the text. The box goes back to the last accepted "1" and
    // the signs message is raised.
    QTest::newRow("sign inside")            << "1"    << "1-2"        << false << "1"         << sign << signTitle << false;
    QTest::newRow("two signs")              << "5"    << "--5"        << false << "5"         << sign << signTitle << false;
    // A second comma is refused with the decimals message, and "12,3" comes back.
    QTest::newRow("second decimal comma")   << "12,3" << "12,3,4"     << false << "12,3"      << dec << decTitle << false;
    // A dot after the decimal comma is refused in the same way as a second comma.
    QTest::newRow("thousands after comma")  << "12,3" << "12,345.6"   << false << "12,3"      << dec << decTitle << false;
    // The surrounding blanks are removed from the box itself. The trimmed "12,50", not the typed
    // text, becomes the new last accepted value.
    QTest::newRow("blanks trimmed")         << ""     << "  12,50 "   << true  << "12,50"     << "" << "" << false;
    // Clearing the box is accepted and replaces the old last value "3" with the empty text.
    QTest::newRow("empty accepted")         << "3"    << ""           << true  << ""          << "" << "" << false;
    // A lone comma is accepted and left white, since it has no group to judge.
    QTest::newRow("single comma")           << ""     << ","          << true  << ","         << "" << "" << false;
    QTest::newRow("word restores")          << "7,00" << "abc"        << false << "7,00"      << "" << "" << false;
    // clang-format on
}

// One row of importo_data, run on a bare, unshown line edit.
void TestRoutines::importo()
{
    QFETCH(QString, last);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, boxAfter);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(bool, pink);

    QLineEdit box;
    QPalette p = box.palette();
    p.setColor(QPalette::Base, Qt::blue); // neither white nor pink: shows whether the check coloured it
    box.setPalette(p);
    box.setText(typed);
    // The routine takes this copy by reference and is expected to overwrite it only when it
    // accepts the text.
    QString lastAccepted = last;
    QCOMPARE(ui::controllaImporto(&box, lastAccepted), accepted);
    QCOMPARE(box.text(), boxAfter);
    // For "letter restores" nothing is accepted, so lastAccepted stays "12,5". For "blanks
    // trimmed" it becomes "12,50", the box text after trimming.
    QCOMPARE(lastAccepted, accepted ? boxAfter : last);
    if (message.isEmpty()) {
        // On failure, the recorded message texts are joined with '|' so the report shows what was
        // raised.
        QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(MessageBox::shownTexts().join(u'|')));
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().at(0).text, message);
        QCOMPARE(MessageBox::shown().at(0).title, title);
        // The amount messages are expected to use the question icon with only an Ok button.
        QCOMPARE(MessageBox::shown().at(0).icon, MessageBox::Question);
        QCOMPARE(MessageBox::shown().at(0).buttons, int(MessageBox::Ok));
    }
    // Accepted rows must have replaced the blue base with white or pink. Refused rows must leave
    // the cursor at the end of the restored text, for example position 4 for "12,3".
    if (accepted)
        QCOMPARE(box.palette().color(QPalette::Base), pink ? kPink : QColor(Qt::white));
    else
        QCOMPARE(box.cursorPosition(), int(boxAfter.size()));
}

// Typing goes through the same lambda the windows connect, so each keystroke is checked against
// the text accepted by the previous one.
void TestRoutines::importoTypedKeepsLastAccepted()
{
    // The way the windows use it: checked on every change, one last accepted text per window.
    QLineEdit box;
    QString last;
    // The lambda captures box and last by reference; both outlive every emission because the
    // connection dies with box.
    connect(&box, &QLineEdit::textChanged, &box, [&] { ui::controllaImporto(&box, last); });
    // Once "1.250,5" is typed, the "x" is refused and the box returns to "1.250,5". The following
    // "0" then gives "1.250,50".
    QTest::keyClicks(&box, QStringLiteral("1.250,5x0"));
    QCOMPARE(box.text(), QStringLiteral("1.250,50"));
    QCOMPARE(last, QStringLiteral("1.250,50"));
    // The single group "250" has three digits, so the box is white, not pink.
    QCOMPARE(box.palette().color(QPalette::Base), QColor(Qt::white));
    // Appending "-" puts a sign after the digits. The signs message is raised and the last
    // accepted text comes back.
    QTest::keyClicks(&box, QStringLiteral("-"));
    QCOMPARE(MessageBox::shownTexts(), QStringList{QStringLiteral("Problem with the Signs")});
    QCOMPARE(box.text(), QStringLiteral("1.250,50"));
}

// The leap-year message covers a February day beyond the month's length. The general message
// covers every other impossible or malformed date.
void TestRoutines::data_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    const QString leap = QStringLiteral("ERRORE SULLA DATA, NON E' UN ANNO BISESTILE");
    const QString entry = QStringLiteral("ERRORE DI IMMISSIONE DATA");
    // Even in leap year 2024, a day past February's length is reported with the leap-year text.
    QTest::newRow("30 Feb 2024") << "30/02/2024" << false << leap;
    QTest::newRow("29 Feb 2023") << "29/02/2023" << false << leap;
    QTest::newRow("29 Feb 2024") << "29/02/2024" << true << "";
    // 2100 is divisible by 100 but not by 400, so it has no 29 February.
    QTest::newRow("29 Feb 2100 (not leap)") << "29/02/2100" << false << leap;
    QTest::newRow("28 Feb 2100") << "28/02/2100" << true << "";
    QTest::newRow("29 Feb 2000 (leap)") << "29/02/2000" << true << "";
    QTest::newRow("31 Apr") << "31/04/2024" << false << entry;
    QTest::newRow("30 Apr") << "30/04/2024" << true << "";
    QTest::newRow("32 Jan") << "32/01/2024" << false << entry;
    QTest::newRow("31 Dec") << "31/12/2024" << true << "";
    QTest::newRow("month 13") << "01/13/2024" << false << entry;
    QTest::newRow("month 0") << "01/00/2024" << false << entry;
    // This row expects day 00 to be accepted, with no message.
    QTest::newRow("day 0 passes") << "00/05/2024" << true << "";
    // A one-digit day or month is refused as an entry error, so the two-digit dd/mm/yyyy form is
    // required.
    QTest::newRow("not a date") << "1/5/2024" << false << entry;
    // An empty box counts as valid and raises nothing.
    QTest::newRow("empty box") << "" << true << "";
}

// Checks the return value, the shared flag ui::dataValida and the single message for each row.
void TestRoutines::data()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    QLineEdit box;
    box.setText(text);
    ui::dataValida = !valid; // the routine sets the flag itself first
    QCOMPARE(ui::controllaDataTesto(&box), valid);
    // The flag must end up equal to the return value, whichever value it was given beforehand.
    QCOMPARE(ui::dataValida, valid);
    if (valid) {
        QVERIFY(MessageBox::shown().isEmpty());
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().at(0).text, message);
        // Date messages are expected to carry the title "ALT" and only an Ok button.
        QCOMPARE(MessageBox::shown().at(0).title, QStringLiteral("ALT"));
        QCOMPARE(MessageBox::shown().at(0).buttons, int(MessageBox::Ok));
    }
}

// The box must be shown and active for focus changes to take effect and be observable.
void TestRoutines::dataFocusBack()
{
    QWidget w;
    auto *date = new QLineEdit(&w);
    auto *other = new QLineEdit(&w);
    auto *l = new QVBoxLayout(&w);
    l->addWidget(date);
    l->addWidget(other);
    QVERIFY(test::showActive(&w));
    // Focus starts on the other box, so the test can see the routine moving it back to the wrong
    // date.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    date->setText(QStringLiteral("31/06/2024"));
    ui::dataValida = true;
    // The date is passed as 6, 31, 2024 for the text "31/06/2024". June has 30 days, so the check
    // fails and clears the flag.
    QVERIFY(!ui::controllaData(date, 6, 31, 2024));
    QVERIFY(!ui::dataValida);
    // QTRY is used because the focus change may only be processed after events run.
    QTRY_VERIFY(date->hasFocus());
    // A later good date does not clear the flag by itself: the caller sets it before checking.
    QVERIFY(!ui::controllaData(date, 6, 30, 2024));
    // The caller's usual step before a check: set the flag, then let the routine clear it on a bad
    // date.
    ui::dataValida = true;
    QVERIFY(ui::controllaData(date, 6, 30, 2024));
}

// The layout column selects a case in the switch below. nome is the caption expected for the date
// box.
void TestRoutines::dataNamesTheBox_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("nome");
    QTest::newRow("label above in a grid") << 0 << "Scadenza";
    QTest::newRow("label on the left in a grid") << 1 << "Data Nascita";
    QTest::newRow("box and button in a row under the label") << 2 << "Data Rient Effet";
    QTest::newRow("box in a widget with its button") << 3 << "In data";
    QTest::newRow("form row, buddy label") << 4 << "Dal";
    QTest::newRow("accessible name") << 5 << "Data intervento";
    // With no caption found, the name is empty and the message loses its line naming the box.
    QTest::newRow("no caption anywhere") << 6 << "";
}

void TestRoutines::dataNamesTheBox()
{
    // The wrong date is named by the caption the operator reads beside its box, so that in a window
    // with several dates the message says which one to correct.
    QFETCH(int, layout);
    QFETCH(QString, nome);
    // The widgets are created before any layout so each case can place or reparent them freely.
    QWidget w;
    auto *date = new QLineEdit(&w);
    auto *other = new QLineEdit(&w);
    auto *button = new QPushButton(QStringLiteral("..."), &w);
    switch (layout) {
    // The caption sits above the date box in the same grid column. "Carta di Credito" belongs to
    // the box on the left and must not be taken.
    case 0: {
        auto *g = new QGridLayout(&w);
        g->addWidget(new QLabel(QStringLiteral("Carta di Credito"), &w), 0, 0);
        g->addWidget(new QLabel(QStringLiteral("Scadenza"), &w), 0, 1);
        g->addWidget(other, 1, 0);
        g->addWidget(date, 1, 1);
        break;
    }
    // The caption is to the left of the box. The expected name drops the trailing colon of "Data
    // Nascita:".
    case 1: {
        auto *g = new QGridLayout(&w);
        g->addWidget(new QLabel(QStringLiteral("Cognome"), &w), 0, 0);
        g->addWidget(other, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Data Nascita:"), &w), 1, 0);
        g->addWidget(date, 1, 1);
        break;
    }
    // The date box shares a nested row with its button in cell (1,0). The caption above that cell
    // is the answer, not "Ora Rient Eff." above the neighbouring box.
    case 2: {
        auto *g = new QGridLayout(&w);
        g->addWidget(new QLabel(QStringLiteral("Data Rient Effet"), &w), 0, 0);
        g->addWidget(new QLabel(QStringLiteral("Ora Rient Eff."), &w), 0, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(date, 1);
        row->addWidget(button);
        g->addLayout(row, 1, 0);
        g->addWidget(other, 1, 1);
        break;
    }
    // The date box is moved into container c, so its caption sits above c and not above the box
    // itself.
    case 3: {
        auto *g = new QGridLayout(&w);
        auto *c = new QWidget(&w);
        auto *row = new QHBoxLayout(c);
        date->setParent(c);
        button->setParent(c);
        row->addWidget(date);
        row->addWidget(button);
        g->addWidget(new QLabel(QStringLiteral("In data"), &w), 0, 0);
        g->addWidget(c, 1, 0);
        g->addWidget(other, 2, 0);
        break;
    }
    // The label is tied to the box as its buddy. The mnemonic "&" and the colon are expected to be
    // stripped, giving "Dal".
    case 4: {
        auto *f = new QFormLayout(&w);
        auto *label = new QLabel(QStringLiteral("&Dal:"), &w);
        label->setBuddy(date);
        f->addRow(label, date);
        f->addRow(QStringLiteral("Al"), other);
        break;
    }
    // The only label, "Altro", sits above the other box. The name must come from the accessible
    // name set below.
    case 5: {
        auto *l = new QVBoxLayout(&w);
        l->addWidget(new QLabel(QStringLiteral("Altro"), &w));
        l->addWidget(other);
        l->addWidget(date);
        date->setAccessibleName(QStringLiteral("Data intervento"));
        break;
    }
    // Neither box has any caption, so nomeCasella is expected to return an empty string.
    default: {
        auto *l = new QVBoxLayout(&w);
        l->addWidget(date);
        l->addWidget(other);
        break;
    }
    }
    // The name is checked on its own first, then through the message it produces.
    QCOMPARE(ui::nomeCasella(date), nome);
    // 31 April is impossible and not a February case, so it gets the general entry message.
    date->setText(QStringLiteral("31/04/2024"));
    QVERIFY(!ui::controllaDataTesto(date));
    QCOMPARE(MessageBox::shown().size(), 1);
    // The name follows a carriage return and is placed inside double quotes.
    const QString expected =
        nome.isEmpty() ? QStringLiteral("ERRORE DI IMMISSIONE DATA")
                       : QStringLiteral("ERRORE DI IMMISSIONE DATA\rNELLA CASELLA \"%1\"").arg(nome);
    QCOMPARE(MessageBox::shown().at(0).text, expected);
}

void TestRoutines::fileDialogStart_data()
{
    // Paths below are relative to a temporary root: "dati/" is the data folder, "prog/" the program
    // folder, "doc/" an existing documented folder; "/Fatture Elettroniche" stands for a documented
    // folder this computer does not have.
    QTest::addColumn<QString>("asked");
    // When false, no "dati" folder is made, to test the fallback to the program folder.
    QTest::addColumn<bool>("dataFolderExists");
    QTest::addColumn<QString>("start");
    QTest::newRow("documented folder") << "doc" << true << "doc";
    QTest::newRow("proposed file in documented folder")
        << "doc/IT01_00001.xml" << true << "doc/IT01_00001.xml";
    // "/Fatture Elettroniche" is taken as an absolute path that is expected not to exist, so the
    // start falls back to the data folder.
    QTest::newRow("missing folder: data folder") << "!/Fatture Elettroniche" << true << "dati/";
    QTest::newRow("missing folder keeps the proposed name")
        << "!/Fatture Elettroniche/IT01_00001.xml" << true << "dati/IT01_00001.xml";
    QTest::newRow("nothing asked: data folder") << "" << true << "dati/";
    // A bare file name with no folder is placed in the data folder.
    QTest::newRow("relative name: data folder") << "!IT01_00001.xml" << true << "dati/IT01_00001.xml";
    // With no data folder on disk, the start is the folder TARVIO_HOME points to.
    QTest::newRow("no data folder: program folder") << "" << false << "prog/";
}

// Builds the folders under a temporary root, points the program and data folders at them, and
// compares both the computed start folder and the one the file dialog used.
void TestRoutines::fileDialogStart()
{
    QFETCH(QString, asked);
    QFETCH(bool, dataFolderExists);
    QFETCH(QString, start);
    // The temporary root and everything made under it are removed when root goes out of scope.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString r = root.path() + QLatin1Char('/');
    QVERIFY(QDir(r).mkpath(QStringLiteral("doc")));
    QVERIFY(QDir(r).mkpath(QStringLiteral("prog")));
    if (dataFolderExists)
        QVERIFY(QDir(r).mkpath(QStringLiteral("dati")));
    qputenv("TARVIO_HOME", (r + QStringLiteral("prog")).toLocal8Bit());
    // The global data folder is saved here and restored before any QCOMPARE. A failing QCOMPARE
    // returns early, so restoring after the checks would leave other tests with the temporary
    // path.
    const QString savedData = data::appstate::state().dataFolder;
    data::appstate::state().dataFolder = r + QStringLiteral("dati/");
    // "!" marks a path taken as it is, not under the temporary root.
    const QString dir =
        asked.startsWith(QLatin1Char('!')) ? asked.mid(1) : (asked.isEmpty() ? asked : r + asked);
    const QString got = ui::FileDialog::cartellaIniziale(dir);
    // Every file dialog starts there (the test hook records it instead of showing the dialog).
    ui::FileDialog::setNextAnswers({QString()});
    ui::FileDialog::getSaveFileName(nullptr, QStringLiteral("Salva"), dir);
    const QString shown = ui::FileDialog::lastFolder();
    data::appstate::state().dataFolder = savedData;
    qunsetenv("TARVIO_HOME");
    // cleanPath removes the trailing slash, so "dati/" and "dati" compare equal.
    QCOMPARE(QDir::cleanPath(got), QDir::cleanPath(r + start));
    QCOMPARE(QDir::cleanPath(shown), QDir::cleanPath(r + start));
}

// The rows cover each branch of the Gregorian rule. Years divisible by 4 are leap years, except
// centuries, except multiples of 400 (1900 no, 2000 yes).
void TestRoutines::bisestile_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    QTest::newRow("1900") << 1900 << false;
    QTest::newRow("2000") << 2000 << true;
    QTest::newRow("2023") << 2023 << false;
    QTest::newRow("2024") << 2024 << true;
    QTest::newRow("2100") << 2100 << false;
    QTest::newRow("2400") << 2400 << true;
}

void TestRoutines::bisestile()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(ui::bisestile(year), leap);
}

// doubled is the form SQL string literals use for an apostrophe. replaced swaps each apostrophe
// for '^'.
void TestRoutines::apici_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("doubled");
    QTest::addColumn<QString>("replaced");
    QTest::newRow("D'Amico") << "D'Amico"
                             << "D''Amico"
                             << "D^Amico";
    QTest::newRow("two") << "l'a'b"
                         << "l''a''b"
                         << "l^a^b";
    // Apostrophes that are already doubled are doubled again, so "''" becomes four apostrophes.
    QTest::newRow("already doubled") << "''"
                                     << "''''"
                                     << "^^";
    QTest::newRow("none") << "Rossi"
                          << "Rossi"
                          << "Rossi";
}

// Each row runs both routines on the same input.
void TestRoutines::apici()
{
    QFETCH(QString, text);
    QFETCH(QString, doubled);
    QFETCH(QString, replaced);
    QCOMPARE(ui::raddoppiaApici(text), doubled);
    QCOMPARE(ui::sostituisciApici(text), replaced);
    // A Null note reads as an empty text, not Null.
    QVERIFY(!ui::sostituisciApici(QString()).isNull());
    QVERIFY(ui::sostituisciApici(QString()).isEmpty());
}

// The combo holds Milano, Roma and Rovigo at indexes 0 to 2. A typed prefix is matched without
// regard to case, the text takes the item's own spelling, and the untyped tail is left selected.
void TestRoutines::completaCombo_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("index");
    QTest::newRow("rom") << "rom"
                         << "Roma"
                         << "a" << 1;
    // "RO" fits both Roma and Rovigo, and the earlier item in the list wins.
    QTest::newRow("RO first match") << "RO"
                                    << "Roma"
                                    << "ma" << 1;
    QTest::newRow("rov") << "rov"
                         << "Rovigo"
                         << "igo" << 2;
    // When the whole item is typed, only the case is corrected, and no tail is selected.
    QTest::newRow("whole item") << "milano"
                                << "Milano"
                                << "" << 0;
    // Without a match, the text stays as typed and the index stays at the 0 the test set.
    QTest::newRow("no match") << "xyz"
                              << "xyz"
                              << "" << 0;
}

void TestRoutines::completaCombo()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, index);
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({QStringLiteral("Milano"), QStringLiteral("Roma"), QStringLiteral("Rovigo")});
    // Starting at index 0 shows that a failed match leaves the current index untouched.
    combo.setCurrentIndex(0);
    combo.lineEdit()->setText(typed);
    ui::completaCombo(&combo);
    QCOMPARE(combo.currentText(), text);
    QCOMPARE(combo.lineEdit()->selectedText(), selected);
    QCOMPARE(combo.currentIndex(), index);
    // The selection starts right after the typed characters; for "rov" that is position 3.
    if (!selected.isEmpty())
        QCOMPARE(combo.lineEdit()->selectionStart(), int(typed.size()));
}

void TestRoutines::completaComboAsTyped()
{
    // Called on every change of the text, as the windows do: typing replaces the completed tail.
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({QStringLiteral("Milano"), QStringLiteral("Roma")});
    // With no current item and an empty edit, the keystrokes start from nothing.
    combo.setCurrentIndex(-1);
    combo.lineEdit()->clear();
    connect(&combo, &QComboBox::editTextChanged, &combo, [&] { ui::completaCombo(&combo); });
    // "r" completes to "Roma" with "oma" selected. "o" replaces the selection, giving "ro" and
    // then "Roma" with "ma" selected. "m" leaves "a" selected.
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("rom"));
    QCOMPARE(combo.currentText(), QStringLiteral("Roma"));
    QCOMPARE(combo.lineEdit()->selectedText(), QStringLiteral("a"));
}

void TestRoutines::enterComeTab()
{
    QWidget w;
    auto *a = new QLineEdit(&w);
    auto *b = new QComboBox(&w);
    b->setEditable(true);
    auto *disabled = new QLineEdit(&w);
    disabled->setEnabled(false);
    auto *c = new QCheckBox(QStringLiteral("c"), &w);
    auto *d = new QLineEdit(&w);
    auto *l = new QVBoxLayout(&w);
    // Siblings join the focus chain in creation order, which here matches the layout order a, b,
    // disabled, c, d.
    for (QWidget *x : std::initializer_list<QWidget *>{a, b, disabled, c, d})
        l->addWidget(x);
    // The filter is installed on the container only, before the window is shown.
    ui::enterComeTab(&w);
    QVERIFY(test::showActive(&w));
    a->setFocus();
    QTRY_VERIFY(a->hasFocus());
    a->setText(QStringLiteral("abc"));
    QTest::keyClick(a, Qt::Key_Return);
    QTRY_VERIFY(b->hasFocus());
    QCOMPARE(a->text(), QStringLiteral("abc"));                  // swallowed, nothing typed
    // The key goes to whichever widget now holds focus, which the previous step left in the
    // editable combo.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter); // keypad Enter too
    QTRY_VERIFY(c->hasFocus());                                  // the disabled box is skipped
    QTest::keyClick(c, Qt::Key_Return);
    QTRY_VERIFY(d->hasFocus());
}

// A dialog with a default OK button wired to accept, which an unhandled Enter would normally
// press.
void TestRoutines::enterComeTabOnContainerKeepsDefaultButton()
{
    // In a dialog the Enter of a box must move on, not press the default button.
    QDialog dialog;
    auto *a = new QLineEdit(&dialog);
    auto *b = new QLineEdit(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    auto *l = new QVBoxLayout(&dialog);
    l->addWidget(a);
    l->addWidget(b);
    l->addWidget(ok);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    ui::enterComeTab(&dialog);
    // The filter is installed on both the dialog and the box, yet one Enter must move only from a
    // to b.
    ui::enterComeTab(a); // named twice: still one step
    QVERIFY(test::showActive(&dialog));
    a->setFocus();
    QTRY_VERIFY(a->hasFocus());
    QTest::keyClick(a, Qt::Key_Return);
    QTRY_VERIFY(b->hasFocus());
    QVERIFY(dialog.isVisible());
    // A result of 0 is QDialog::Rejected, the value before any accept, so OK was never pressed.
    QCOMPARE(dialog.result(), 0);
}

// The Tab that Enter becomes, and every key a box leaves unaccepted, travel up through the box's
// containers, which have the same filter (a window names itself and its frames): each key is one step
// at most, the key that is not Enter goes its usual way, and nothing comes back to the box.
void TestRoutines::enterComeTabWithKeysThatGoUp_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // focusAfter indexes the list {a, b, c} built in the test.
    QTest::addColumn<int>("focusAfter"); // index of the box that has the focus afterwards
    QTest::addColumn<QString>("text");   // of the first box afterwards
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1 << "abc" << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << "abc" << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 1 << "abc" << false;
    // Shift+Tab from the first box wraps round the focus chain to the last box, c.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 2 << "abc" << false;
    // Keys the line edit uses or ignores leave focus on a and the text untouched, even though they
    // pass through two containers with filters.
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << 0 << "abc" << false;
    QTest::newRow("Home") << int(Qt::Key_Home) << int(Qt::NoModifier) << 0 << "abc" << false;
    QTest::newRow("End") << int(Qt::Key_End) << int(Qt::NoModifier) << 0 << "abc" << false;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << int(Qt::NoModifier) << 0 << "abc" << false;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << int(Qt::NoModifier) << 0 << "abc" << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << 0 << "abc" << false;
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << 0 << "abc" << false;
    // Ctrl+Enter is not treated as Enter, so focus stays where it is.
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0 << "abc" << false;
    // A box leaves Escape to its dialog, which closes as dialogs do.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0 << "abc" << true;
}

// Nests a frame holding a and b inside a dialog that also holds c, and sends one key to a.
void TestRoutines::enterComeTabWithKeysThatGoUp()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, focusAfter);
    QFETCH(QString, text);
    QFETCH(bool, closes);
    QDialog dialog;
    auto *frame = new QFrame(&dialog);
    auto *a = new QLineEdit(frame);
    auto *b = new QLineEdit(frame);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(a);
    frameLayout->addWidget(b);
    auto *c = new QLineEdit(&dialog);
    auto *l = new QVBoxLayout(&dialog);
    l->addWidget(frame);
    l->addWidget(c);
    // The filter sits on three levels, dialog, frame and box, which is the arrangement the comment
    // above describes.
    ui::enterComeTab(&dialog);
    ui::enterComeTab(frame);
    ui::enterComeTab(a);
    QVERIFY(test::showActive(&dialog));
    a->setFocus();
    QTRY_VERIFY(a->hasFocus());
    a->setText(QStringLiteral("abc"));
    // The key and modifiers are stored as ints in the rows and cast back here.
    QTest::keyClick(a, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(a->text(), text);
    if (closes) {
        // The dialog handles Escape by rejecting, which hides it.
        QVERIFY(!dialog.isVisible());
        return;
    }
    QVERIFY(dialog.isVisible());
    const QList<QWidget *> boxes{a, b, c};
    QTRY_COMPARE(QApplication::focusWidget(), boxes.at(focusAfter));
}

void TestRoutines::inizialiMaiuscole()
{
    QWidget w;
    auto *a = new QLineEdit(&w);
    auto *b = new QLineEdit(&w);
    auto *l = new QVBoxLayout(&w);
    l->addWidget(a);
    l->addWidget(b);
    // Only box a gets the behaviour; b exists so a can lose focus.
    ui::inizialiMaiuscoleAllUscita(a);
    QVERIFY(test::showActive(&w));
    a->setFocus();
    QTRY_VERIFY(a->hasFocus());
    QTest::keyClicks(a, QStringLiteral("via d'annunzio ROMA"));
    QCOMPARE(a->text(), QStringLiteral("via d'annunzio ROMA")); // nothing while typing
    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    // Each word's first letter is raised and the rest lowered, so "ROMA" becomes "Roma". A letter
    // after an apostrophe also counts as a word start, giving "D'Annunzio".
    QCOMPARE(a->text(), QStringLiteral("Via D'Annunzio Roma"));
}

void TestRoutines::centraForm()
{
    QWidget w;
    w.resize(400, 300);
    w.show();
    // The window must be exposed so that frameGeometry includes the window frame the centring
    // uses.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ui::centraFinestra(&w);
    const QRect s = w.screen()->geometry();
    const QRect f = w.frameGeometry();
    // The expected position is centred across and a quarter of the spare height from the top. On a
    // 1920 x 1080 screen, a 402 x 330 frame would sit at (759, 187).
    QTRY_COMPARE(w.frameGeometry().topLeft(),
                 QPoint(s.left() + (s.width() - f.width()) / 2, s.top() + (s.height() - f.height()) / 4));
}

void TestRoutines::ridimensiona_data()
{
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QRect>("expected");
    // Window grows by 50 x 30; the control starts at (10, 20) sized 100 x 40.
    QTest::newRow("none") << QVariant() << QRect(10, 20, 100, 40);
    QTest::newRow("empty") << QVariant(QString()) << QRect(10, 20, 100, 40);
    // Code 1 behaves like no code: the control keeps its place and size.
    QTest::newRow("1") << QVariant(1) << QRect(10, 20, 100, 40);
    QTest::newRow("2 left") << QVariant(2) << QRect(60, 20, 100, 40);
    QTest::newRow("3 width") << QVariant(3) << QRect(10, 20, 150, 40);
    QTest::newRow("4 top") << QVariant(4) << QRect(10, 50, 100, 40);
    QTest::newRow("5 left top") << QVariant(5) << QRect(60, 50, 100, 40);
    QTest::newRow("6 top width") << QVariant(6) << QRect(10, 50, 150, 40);
    // Codes 7 and 8 are both expected to grow only the height.
    QTest::newRow("7 height") << QVariant(7) << QRect(10, 20, 100, 70);
    QTest::newRow("8 height") << QVariant(8) << QRect(10, 20, 100, 70);
    QTest::newRow("9 both") << QVariant(9) << QRect(10, 20, 150, 70);
    // A code given as text is read as the number, so "5" acts like 5.
    QTest::newRow("code as text") << QVariant(QStringLiteral("5")) << QRect(60, 50, 100, 40);
}

// Learns the window size, grows it by 50 x 30, and checks the anchored child. It then shrinks the
// window back and checks that the child returns to its design place.
void TestRoutines::ridimensiona()
{
    QFETCH(QVariant, code);
    QFETCH(QRect, expected);
    QWidget w;
    w.resize(400, 300);
    auto *child = new QFrame(&w);
    child->setGeometry(10, 20, 100, 40);
    if (code.isValid())
        child->setProperty(ui::kAnchorProperty, code);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The first call only records the current size, so nothing moves yet.
    ui::ridimensionaControlli(&w); // learns the size
    w.resize(450, 330);
    QTRY_COMPARE(w.size(), QSize(450, 330));
    ui::ridimensionaControlli(&w);
    QCOMPARE(child->geometry(), expected);
    // Back to the first size: every control returns where it was.
    w.resize(400, 300);
    QTRY_COMPARE(w.size(), QSize(400, 300));
    ui::ridimensionaControlli(&w);
    QCOMPARE(child->geometry(), QRect(10, 20, 100, 40));
    // Valid codes, including absent or empty ones, must raise no message.
    QVERIFY(MessageBox::shown().isEmpty());
}

// Growth passes down through a moving control: the frame grows by 20 x 10, and its child with code
// 5 moves by that same 20 x 10, to (25, 15).
void TestRoutines::ridimensionaNested()
{
    QWidget w;
    w.resize(400, 300);
    auto *frame = new QFrame(&w);
    frame->setGeometry(0, 0, 200, 100);
    frame->setProperty(ui::kAnchorProperty, 9);
    auto *inner = new QFrame(frame);
    inner->setGeometry(5, 5, 50, 20);
    inner->setProperty(ui::kAnchorProperty, 5);
    auto *still = new QFrame(frame);
    still->setGeometry(60, 5, 50, 20);
    // A control that does not move passes nothing on, even with coded children.
    auto *fixed = new QFrame(&w);
    fixed->setGeometry(250, 200, 100, 50);
    auto *fixedInner = new QFrame(fixed);
    fixedInner->setGeometry(1, 1, 10, 10);
    fixedInner->setProperty(ui::kAnchorProperty, 9);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ui::ridimensionaControlli(&w);
    w.resize(420, 310);
    QTRY_COMPARE(w.size(), QSize(420, 310));
    ui::ridimensionaControlli(&w);
    QCOMPARE(frame->geometry(), QRect(0, 0, 220, 110));
    QCOMPARE(inner->geometry(), QRect(25, 15, 50, 20));
    QCOMPARE(still->geometry(), QRect(60, 5, 50, 20));
    QCOMPARE(fixedInner->geometry(), QRect(1, 1, 10, 10));
}

// The window stays hidden for the first two calls, so only the first size is recorded.
void TestRoutines::ridimensionaHiddenAndFirstPass()
{
    QWidget w;
    w.resize(400, 300);
    auto *child = new QFrame(&w);
    child->setGeometry(10, 20, 100, 40);
    child->setProperty(ui::kAnchorProperty, 2);
    ui::ridimensionaControlli(&w); // hidden: only the design size is learnt
    // The learnt size is kept as a property on the window itself.
    QCOMPARE(w.property(ui::kLastSizeProperty).toSize(), QSize(400, 300));
    w.resize(500, 300);
    ui::ridimensionaControlli(&w); // still hidden: nothing moves
    QCOMPARE(child->geometry(), QRect(10, 20, 100, 40));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.size(), QSize(500, 300));
    // The 100-pixel growth made while hidden is applied now, moving the code 2 child from left 10
    // to 110.
    ui::ridimensionaControlli(&w); // the change made while hidden is caught up
    QCOMPARE(child->geometry(), QRect(110, 20, 100, 40));
}

// A code that is not a number must not stop the resize. It is reported once, naming the control by
// its object name.
void TestRoutines::ridimensionaBadCode()
{
    QWidget w;
    w.resize(400, 300);
    auto *bad = new QFrame(&w);
    bad->setObjectName(QStringLiteral("Frame1"));
    // "x" cannot be read as a number, unlike the "5" in ridimensiona_data.
    bad->setProperty(ui::kAnchorProperty, QStringLiteral("x"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ui::ridimensionaControlli(&w);
    w.resize(420, 300);
    QTRY_COMPARE(w.size(), QSize(420, 300));
    ui::ridimensionaControlli(&w);
    // Exactly one message with no icon is expected. Its text must name "Frame1" and contain a
    // "Source: " line after a CRLF.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().at(0).icon, MessageBox::NoIcon);
    QVERIFY2(MessageBox::shown().at(0).text.contains(QStringLiteral("Frame1")) &&
                 MessageBox::shown().at(0).text.contains(QStringLiteral("\r\nSource: ")),
             qPrintable(MessageBox::shown().at(0).text));
}

// Creates the QApplication the widget tests need and runs every slot. The moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRoutines)
#include "tst_routines.moc"
