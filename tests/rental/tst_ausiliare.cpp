// The additional-drivers window driven as the operator drives it: the drivers of one contract, a new
// driver from the five boxes (with the birth-date box's own keys), corrections typed into the grid
// once "Abilita Modifiche" is ticked, and the floating delete button.
#include "tests/common/testenv.h"

#include "data/database.h"
#include "rental/ausiliare.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using MB = ui::MessageBox;
using rental::Ausiliare;

namespace {

data::Database &db()
{
    return data::Database::shared();
}

// Adds one driver bound to `contract`, always with document type "Patente" and number "U1234567",
// and returns its new id. The tests compare that id with the hidden ColId column. The default
// birth date is stored in ISO form, "1975-06-30", which the grid shows as "30/06/1975". The
// default place "Bari" is the value later tests expect to stay unchanged while an edit is pending.
qint64 addDriver(qint64 contract, const QString &name, const QString &birth = QStringLiteral("1975-06-30"),
                 const QString &place = QStringLiteral("Bari"))
{
    db().run(
        QStringLiteral("INSERT INTO responsabile (legato_a, cognome_Nome, data_nascita, Luogo, tipo_doc, "
                       "numero) VALUES (?, ?, ?, ?, 'Patente', 'U1234567')"),
        {contract, name, birth, place});
    // Read straight after the insert, before any other statement on the database, so that it is
    // this driver's id.
    return db().lastInsertId();
}

// The column name is spliced into the SQL with arg() because a column cannot be a bound parameter,
// so only literal column names go in. A deleted row gives an invalid QVariant (checked after a
// delete). A NULL column gives a null one (checked for the untouched communication field).
QVariant stored(qint64 id, const QString &col)
{
    return db().scalar(QStringLiteral("SELECT %1 FROM responsabile WHERE id_responsabile = ?").arg(col),
                       {id});
}

// Counts drivers of every contract, so a save shows up as the count going from 0 to 1 whatever the
// contract.
int count()
{
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM responsabile")).toInt();
}

// The warning names the missing control, so a later null dereference in a test can be traced to
// the control the window did not have.
template <typename T> T *child(QWidget *w, const char *name)
{
    auto *c = w->findChild<T *>(QString::fromUtf8(name));
    if (!c)
        qWarning("missing control %s", name);
    return c;
}

ui::FlexGrid *grid(QWidget *w)
{
    // The window's grid, looked up by its object name.
    return child<ui::FlexGrid>(w, "MSFlexGrid1");
}
QLineEdit *box(QWidget *w, int i)
{
    // The five entry boxes "Text1(0)" to "Text1(4)", in the order the tests fill them: name, birth
    // date, birthplace, document type, number. Unlike child(), a missing box gives no warning.
    return w->findChild<QLineEdit *>(QStringLiteral("Text1(%1)").arg(i));
}
QLineEdit *editor(QWidget *w)
{
    // The in-place cell editor, shown over a grid cell only while one is being edited.
    return child<QLineEdit>(w, "Text2");
}

void type(QLineEdit *b, const QString &text)
{
    // Focus and selectAll come first so the keys replace any text already there. Going through
    // real key events also passes them through the box's own key handling, which setText()
    // bypasses.
    b->setFocus();
    b->selectAll();
    QTest::keyClicks(b, text);
}

QPoint cellCentre(ui::FlexGrid *g, int row, int col)
{
    // textMatrix rows count the header as row 0, while the model holds only data rows, hence row -
    // 1. Grid row 1 (the first driver) is model row 0.
    return g->visualRect(g->grid()->index(row - 1, col)).center();
}

} // namespace

// Each test builds its own TestEnv and stops at once if it failed, so every test starts from an
// empty "responsabile" table.
class TestAusiliare : public QObject
{
    Q_OBJECT

    static void open(Ausiliare &w)
    {
        // Waiting for the window to be active makes the key and mouse clicks that follow reach it.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

    // Ticks "Abilita Modifiche" and makes (row, col) the current cell, the grid focused.
    static void editCell(Ausiliare &w, int row, int col)
    {
        // "Abilita Modifiche" is ticked before the click. Without it the grid selects whole rows
        // and typing changes nothing (see withoutAbilitaModificheTypingChangesNothing).
        child<QCheckBox>(&w, "Check1")->setChecked(true);
        auto *g = grid(&w);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, row, col));
        QCOMPARE(g->row(), row);
        QCOMPARE(g->col(), col);
    }

private slots:
    // Runs before every test function and every data row, so MB::shown() holds only the boxes of
    // the current case.
    void init() { MB::clearShown(); }

    void withoutAContractItSaysSoAndCloses()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Contract 0 stands for no contract selected: the window must warn and reject on its own.
        Ausiliare w(0);
        QTimer::singleShot(5000, &w, &QDialog::reject); // a window that stayed open fails below
        QElapsedTimer t;
        t.start();
        const int result = w.exec();
        // The bound sits below the 5000 ms fallback timer, so a window closed only by that timer
        // fails here.
        QVERIFY(t.elapsed() < 4000);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().text, QStringLiteral("ATTENZIONE!! NESSUN CONTRATTO SELEZIONATO"));
        QCOMPARE(MB::shown().first().title, QStringLiteral("Altri Responsabili"));
        QCOMPARE(MB::shown().first().icon, MB::Critical);
    }

    void listsTheDriversOfItsContractOnly()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Two drivers of contract 7 and one of contract 8. The grid must show only the first two,
        // under the header, so 3 rows in all. The padded name must appear trimmed.
        const qint64 a = addDriver(7, QStringLiteral("  Rossi Mario "));
        addDriver(8, QStringLiteral("Verdi Luca"));
        const qint64 b =
            addDriver(7, QStringLiteral("Bianchi Anna"), QStringLiteral("1980"), QStringLiteral("Lecce"));
        Ausiliare w(7);
        open(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Altri Responsabili"));
        QCOMPARE(child<QLabel>(&w, "Label1")->text(), QStringLiteral("7"));
        auto *g = grid(&w);
        // Checks the grid's model for consistency for as long as this test runs, reporting through
        // QtTest.
        QAbstractItemModelTester tester(g->grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(g->rows(), 3);
        QCOMPARE(g->textMatrix(1, Ausiliare::ColNome), QStringLiteral("Rossi Mario"));
        QCOMPARE(g->textMatrix(1, Ausiliare::ColNascita), QStringLiteral("30/06/1975"));
        QCOMPARE(g->textMatrix(1, Ausiliare::ColTipoDoc), QStringLiteral("Patente"));
        QCOMPARE(g->textMatrix(1, Ausiliare::ColId).toLongLong(), a);
        QCOMPARE(g->textMatrix(2, Ausiliare::ColNascita), QStringLiteral("1980"));
        QCOMPARE(g->textMatrix(2, Ausiliare::ColLuogo), QStringLiteral("Lecce"));
        QCOMPARE(g->textMatrix(2, Ausiliare::ColId).toLongLong(), b);
        QCOMPARE(g->textMatrix(0, Ausiliare::ColNome), QStringLiteral("Conducente Ausiliare"));
        // The id column has zero width but can still be read through textMatrix, as the two id
        // checks above do.
        QCOMPARE(g->colWidthTwips(Ausiliare::ColId), 0);
        // The cell editor and the delete button stay hidden until a cell is edited or a row is
        // clicked.
        QVERIFY(!editor(&w)->isVisible());
        QVERIFY(!child<QPushButton>(&w, "Command3")->isVisible());
        QVERIFY(child<QPushButton>(&w, "Command1")->isEnabled());
    }

    void saveAddsTheDriverAsTypedAndCloses()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Ausiliare w(12);
        open(w);
        // Typed rather than set, so the boxes' own handling runs: capitalising on leaving,
        // automatic slashes in the date.
        type(box(&w, 0), QStringLiteral("d'angelo maria"));
        type(box(&w, 1), QStringLiteral("05111982"));
        type(box(&w, 2), QStringLiteral("reggio nell'emilia"));
        // The document type is set directly, without key events.
        box(&w, 3)->setText(QStringLiteral("Carta d'identità"));
        type(box(&w, 4), QStringLiteral("AX 123'45"));
        // Leaving the name and the birthplace capitalises them; the date got its "/" by itself.
        QCOMPARE(box(&w, 0)->text(), QStringLiteral("D'Angelo Maria"));
        // "05111982" typed becomes "05/11/1982". It is stored below as ISO "1982-11-05".
        QCOMPARE(box(&w, 1)->text(), QStringLiteral("05/11/1982"));
        QCOMPARE(box(&w, 2)->text(), QStringLiteral("Reggio Nell'Emilia"));
        // Command1 saves the new driver and closes the window as Accepted.
        QTest::mouseClick(child<QPushButton>(&w, "Command1"), Qt::LeftButton);

        QCOMPARE(count(), 1);
        const qint64 id =
            db().scalar(QStringLiteral("SELECT id_responsabile FROM responsabile")).toLongLong();
        QCOMPARE(stored(id, QStringLiteral("legato_a")).toLongLong(), 12);
        QCOMPARE(stored(id, QStringLiteral("cognome_Nome")).toString(), QStringLiteral("D'Angelo Maria"));
        QCOMPARE(stored(id, QStringLiteral("data_nascita")).toString(), QStringLiteral("1982-11-05"));
        QCOMPARE(stored(id, QStringLiteral("Luogo")).toString(), QStringLiteral("Reggio Nell'Emilia"));
        // The apostrophes in these values must be stored exactly as entered.
        QCOMPARE(stored(id, QStringLiteral("tipo_doc")).toString(), QStringLiteral("Carta d'identità"));
        QCOMPARE(stored(id, QStringLiteral("numero")).toString(), QStringLiteral("AX 123'45"));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(MB::shown().isEmpty());
    }

    // Ten rows: each of the five boxes in turn is left empty or holds only spaces, the other four
    // hold valid values.
    void saveNeedsAllFiveBoxes_data()
    {
        QTest::addColumn<int>("empty");
        QTest::addColumn<QString>("content");
        for (int i = 0; i < 5; ++i) {
            QTest::addRow("box %d empty", i) << i << QString();
            QTest::addRow("box %d blank", i) << i << QStringLiteral("   ");
        }
    }
    // A missing field is refused silently: nothing is stored, the window stays open, and no
    // message box appears.
    void saveNeedsAllFiveBoxes()
    {
        QFETCH(int, empty);
        QFETCH(QString, content);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Ausiliare w(3);
        open(w);
        const QStringList values{"Neri Paolo", "01/01/1990", "Como", "Patente", "B123"};
        for (int i = 0; i < 5; ++i)
            box(&w, i)->setText(i == empty ? content : values.at(i));
        QTest::mouseClick(child<QPushButton>(&w, "Command1"), Qt::LeftButton);
        QCOMPARE(count(), 0);
        QVERIFY(w.isVisible());
        QVERIFY(MB::shown().isEmpty());
    }

    void unreadableBirthDateIsRefused()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Ausiliare w(3);
        open(w);
        // "31/02/1990" has the right shape but is not a real day, so it reaches the date check
        // rather than the empty-field check.
        const QStringList values{"Neri Paolo", "31/02/1990", "Como", "Patente", "B123"};
        for (int i = 0; i < 5; ++i)
            box(&w, i)->setText(values.at(i));
        // Focus is put on the button first, so the check that focus returns to the date box cannot
        // pass on focus simply left there.
        child<QPushButton>(&w, "Command1")->setFocus();
        QTest::mouseClick(child<QPushButton>(&w, "Command1"), Qt::LeftButton);
        QCOMPARE(count(), 0);
        QVERIFY(w.isVisible());
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().title, QStringLiteral("Altri Responsabili"));
        QVERIFY(MB::shown().first().text.contains(QStringLiteral("DATA DI NASCITA")));
        // QTRY waits because focus may move back to the box only after the message box closes and
        // events are processed.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box(&w, 1)));
    }

    void birthDateBoxKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        // Each row lists keys typed into the empty date box and the text it must end with.
        QTest::newRow("slashes come by themselves") << "24121975"
                                                    << "24/12/1975";
        QTest::newRow("typed slashes after the automatic ones are refused") << "24/12/1975"
                                                                            << "24/12/1975";
        // Only digits get in. 2 and 4 give "24/", and later 1 and 2 give "24/12/". Letters, dots,
        // colons, dashes and spaces are dropped.
        QTest::newRow("letters and other signs refused") << "2a4.:-1 2"
                                                         << "24/12/";
        // A "/" before the day has two digits is refused, so the 4 that follows still completes
        // the day: "24/".
        QTest::newRow("a slash refused inside the day") << "2/4"
                                                        << "24/";
        // Nine digits. After "24/12/1975" the box holds ten characters, and the last "1" is
        // refused.
        QTest::newRow("no more than ten characters") << "241219751"
                                                     << "24/12/1975";
    }
    void birthDateBoxKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Ausiliare w(3);
        open(w);
        type(box(&w, 1), keys);
        QCOMPARE(box(&w, 1)->text(), text);
    }

    // The box puts the "/" back whenever the length reaches 2. So Backspace alone cannot remove
    // it, and a typed slash cannot add a second one.
    void birthDateBoxBackspaceThenSlash()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Ausiliare w(3);
        open(w);
        auto *b = box(&w, 1);
        type(b, QStringLiteral("24"));
        QCOMPARE(b->text(), QStringLiteral("24/"));
        // Backspace right after the automatic "/" brings it straight back (the length became 2 again).
        QTest::keyClick(b, Qt::Key_Backspace);
        QCOMPARE(b->text(), QStringLiteral("24/"));
        QTest::keyClick(b, Qt::Key_Slash); // a second "/" is refused after the day
        QCOMPARE(b->text(), QStringLiteral("24/"));
        QTest::keyClick(b, Qt::Key_5);
        QCOMPARE(b->text(), QStringLiteral("24/5"));
    }

    // Enter in a box moves focus to the next box and paints it yellow, 0xFFFF80. It must not
    // trigger a button that closes the window, hence the visibility check.
    void enterMovesToTheNextBox()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Ausiliare w(3);
        open(w);
        box(&w, 0)->setFocus();
        QTest::keyClick(box(&w, 0), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box(&w, 1)));
        QCOMPARE(box(&w, 1)->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x80));
        QVERIFY(w.isVisible());
    }

    void typingOnTheGridCorrectsTheDriver()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id = addDriver(7, QStringLiteral("Rossi Mario"));
        Ausiliare w(7);
        open(w);
        editCell(w, 1, Ausiliare::ColLuogo);
        auto *g = grid(&w);
        // The first key typed on the selected cell opens the editor, and all five keys end up in
        // it.
        QTest::keyClicks(g, QStringLiteral("Trani"));
        QVERIFY(editor(&w)->isVisible());
        QCOMPARE(editor(&w)->text(), QStringLiteral("Trani"));
        // The editor lies exactly over the edited cell, model row 0 being grid row 1.
        QCOMPARE(editor(&w)->geometry(), g->visualRect(g->grid()->index(0, Ausiliare::ColLuogo)));
        // Enter stores the edit and moves the current cell one column on, from ColLuogo to
        // ColTipoDoc.
        QTest::keyClick(editor(&w), Qt::Key_Return);
        QVERIFY(!editor(&w)->isVisible());
        QCOMPARE(g->col(), Ausiliare::ColTipoDoc);
        QCOMPARE(g->textMatrix(1, Ausiliare::ColLuogo), QStringLiteral("Trani"));
        QCOMPARE(stored(id, QStringLiteral("Luogo")).toString(), QStringLiteral("Trani"));
        // The other fields are written back as they stand.
        QCOMPARE(stored(id, QStringLiteral("cognome_Nome")).toString(), QStringLiteral("Rossi Mario"));
        QCOMPARE(stored(id, QStringLiteral("data_nascita")).toString(), QStringLiteral("1975-06-30"));
        QCOMPARE(stored(id, QStringLiteral("numero")).toString(), QStringLiteral("U1234567"));
    }

    void doubleClickEditsTheCellText()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id = addDriver(7, QStringLiteral("Rossi Mario"));
        Ausiliare w(7);
        open(w);
        editCell(w, 1, Ausiliare::ColNome);
        auto *g = grid(&w);
        // A double click opens the editor on the cell's current text, with the cursor at its end:
        // 11 is the length of "Rossi Mario".
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, Ausiliare::ColNome));
        QVERIFY(editor(&w)->isVisible());
        QCOMPARE(editor(&w)->text(), QStringLiteral("Rossi Mario"));
        QCOMPARE(editor(&w)->cursorPosition(), 11);
        QTest::keyClicks(editor(&w), QStringLiteral(" D'Arco"));
        // Leaving the editor for another control stores it too.
        box(&w, 3)->setFocus();
        QTRY_VERIFY(!editor(&w)->isVisible());
        QCOMPARE(stored(id, QStringLiteral("cognome_Nome")).toString(), QStringLiteral("Rossi Mario D'Arco"));
        QCOMPARE(g->textMatrix(1, Ausiliare::ColNome), QStringLiteral("Rossi Mario D'Arco"));
    }

    void birthDateCell_data()
    {
        // Each row lists the digits typed into an emptied date cell, the value then in the
        // database, the grid text, and whether a message refuses it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedDate");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a real date") << "02031977"
                                     << "1977-03-02"
                                     << "02/03/1977" << false;
        // An emptied cell is stored as "1980" yet shown blank.
        QTest::newRow("emptied: 1980") << ""
                                       << "1980"
                                       << "" << false;
        // A refused date leaves the stored ISO date and the shown text as addDriver made them, and
        // adds one message.
        QTest::newRow("not a real date: refused") << "31021977"
                                                  << "1975-06-30"
                                                  << "30/06/1975" << true;
        QTest::newRow("half a date: refused") << "0203"
                                              << "1975-06-30"
                                              << "30/06/1975" << true;
    }
    void birthDateCell()
    {
        QFETCH(QString, typed);
        QFETCH(QString, storedDate);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id = addDriver(7, QStringLiteral("Rossi Mario"));
        Ausiliare w(7);
        open(w);
        editCell(w, 1, Ausiliare::ColNascita);
        auto *g = grid(&w);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, Ausiliare::ColNascita));
        auto *e = editor(&w);
        QVERIFY(e->isVisible());
        // Date cells are edited right-aligned.
        QCOMPARE(e->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // Select-all then Backspace empties the editor, so the typed digits replace the old date
        // instead of adding to it.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, typed);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(stored(id, QStringLiteral("data_nascita")).toString(), storedDate);
        QCOMPARE(g->textMatrix(1, Ausiliare::ColNascita), shown);
        QCOMPARE(MB::shown().size(), refused ? 1 : 0);
        if (refused)
            QVERIFY(MB::shown().first().text.contains(QStringLiteral("DATA DI NASCITA")));
    }

    // On a date cell a letter is dropped and does not open the editor. In "x1" only the 1 opens
    // it, and it holds "1".
    void lettersDoNotOpenADateCell()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addDriver(7, QStringLiteral("Rossi Mario"));
        Ausiliare w(7);
        open(w);
        editCell(w, 1, Ausiliare::ColNascita);
        QTest::keyClicks(grid(&w), QStringLiteral("x1"));
        QCOMPARE(editor(&w)->text(), QStringLiteral("1"));
    }

    // With the box unticked, a click, typing and a double click change neither the grid nor the
    // database.
    void withoutAbilitaModificheTypingChangesNothing()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id = addDriver(7, QStringLiteral("Rossi Mario"));
        Ausiliare w(7);
        open(w);
        auto *g = grid(&w);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, Ausiliare::ColNome));
        QTest::keyClicks(g, QStringLiteral("Zeta"));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, Ausiliare::ColNome));
        QVERIFY(!editor(&w)->isVisible());
        QCOMPARE(g->textMatrix(1, Ausiliare::ColNome), QStringLiteral("Rossi Mario"));
        QCOMPARE(stored(id, QStringLiteral("cognome_Nome")).toString(), QStringLiteral("Rossi Mario"));
        // Whole rows are selected until editing is on.
        QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
        child<QCheckBox>(&w, "Check1")->setChecked(true);
        // Ticking "Abilita Modifiche" switches the grid from selecting rows to selecting single
        // cells.
        QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectItems);
    }

    void deleteAsksOnceAndRemovesTheDriverBesideTheButton_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(MB::Yes);
        // The answer the message box is primed to return for the confirmation.
        QTest::newRow("no") << int(MB::No);
    }
    void deleteAsksOnceAndRemovesTheDriverBesideTheButton()
    {
        QFETCH(int, answer);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 a = addDriver(7, QStringLiteral("Rossi Mario"));
        const qint64 b = addDriver(7, QStringLiteral("Bianchi Anna"));
        Ausiliare w(7);
        open(w);
        auto *g = grid(&w);
        auto *del = child<QPushButton>(&w, "Command3");
        // Clicking a cell of grid row 2, the second driver, brings up the floating delete button
        // beside that row.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 2, Ausiliare::ColNome));
        QVERIFY(del->isVisible());
        // Model row 1 is grid row 2, the row that was clicked.
        QCOMPARE(del->geometry().top(), g->visualRect(g->grid()->index(1, 0)).top());
        QCOMPARE(del->geometry().left(), 1);

        // Primes the message box to answer with this row's button instead of waiting for the user.
        MB::setNextAnswers({MB::Button(answer)});
        QTest::mouseClick(del, Qt::LeftButton);
        // Exactly one question is asked, whichever the answer.
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().text, QStringLiteral("CONFERMI LA CANCELLAZIONE? \r"));
        QCOMPARE(MB::shown().first().title, QStringLiteral("Tarvio 1.1"));
        QCOMPARE(MB::shown().first().icon, MB::Information);
        if (answer == MB::Yes) {
            QCOMPARE(count(), 1);
            // The deleted row no longer exists, so stored() returns an invalid QVariant.
            QVERIFY(!stored(b, QStringLiteral("cognome_Nome")).isValid());
            // After a Yes, only the header and the first driver are left, and the delete button
            // hides.
            QCOMPARE(g->rows(), 2);
            QCOMPARE(g->textMatrix(1, Ausiliare::ColId).toLongLong(), a);
            QVERIFY(!del->isVisible());
        } else {
            QCOMPARE(count(), 2);
            QCOMPARE(g->rows(), 3);
        }
    }

    // Keys a line edit does not take itself travel back up to the grid the editor sits in. Typed while
    // a cell is being edited, to the grid (right after the key that opened the editor) or to the
    // editor, none of them may end the program or move the grid: the edit stays as typed (Tab leaves
    // it, which stores it) and Enter then stores it.
    void keysWhileEditingACell_data()
    {
        // leaves marks the keys that end the edit, which only Tab does.
        QTest::addColumn<bool>("toGrid");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("leaves");
        const struct
        {
            const char *name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool leaves;
        } keys[] = {
            {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, false},
            {"Home", Qt::Key_Home, Qt::NoModifier, false},
            {"End", Qt::Key_End, Qt::NoModifier, false},
            {"Page Up", Qt::Key_PageUp, Qt::NoModifier, false},
            {"Page Down", Qt::Key_PageDown, Qt::NoModifier, false},
            {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, false},
            {"Up", Qt::Key_Up, Qt::NoModifier, false},
            {"Down", Qt::Key_Down, Qt::NoModifier, false},
            {"F2", Qt::Key_F2, Qt::NoModifier, false},
            {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
            {"Tab", Qt::Key_Tab, Qt::NoModifier, true},
        };
        // 11 keys for each of the two targets gives 22 rows, named like "Home to the grid".
        for (bool toGrid : {true, false})
            for (const auto &k : keys)
                QTest::addRow("%s to the %s", k.name, toGrid ? "grid" : "editor")
                    << toGrid << int(k.key) << int(k.modifiers) << k.leaves;
    }
    void keysWhileEditingACell()
    {
        QFETCH(bool, toGrid);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, leaves);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id = addDriver(7, QStringLiteral("Rossi Mario"));
        // The second driver gives Down, Page Down and Ctrl+End a row to move to, so the row check
        // after the key means something.
        addDriver(7, QStringLiteral("Bianchi Anna"));
        Ausiliare w(7);
        open(w);
        editCell(w, 1, Ausiliare::ColLuogo);
        auto *g = grid(&w);
        QTest::keyClicks(g, QStringLiteral("Trani"));
        // editorAperto() reports whether a cell edit is open.
        QVERIFY(w.editorAperto());

        // "to the grid" sends the key to the grid widget itself, not through the editor.
        QWidget *target = toGrid ? static_cast<QWidget *>(g) : editor(&w);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QVERIFY(w.isVisible());
        QCOMPARE(g->row(), 1);
        if (leaves) {
            // Tab's storing happens when focus leaves the editor, so the test waits for it.
            QTRY_VERIFY(!w.editorAperto());
        } else {
            QVERIFY(w.editorAperto());
            QCOMPARE(editor(&w)->text(), QStringLiteral("Trani"));
            QCOMPARE(g->col(), int(Ausiliare::ColLuogo));
            // While the edit stays open, the database still holds addDriver's default place.
            QCOMPARE(stored(id, QStringLiteral("Luogo")).toString(), QStringLiteral("Bari"));
            QTest::keyClick(editor(&w), Qt::Key_Return);
            QVERIFY(!w.editorAperto());
        }
        QCOMPARE(stored(id, QStringLiteral("Luogo")).toString(), QStringLiteral("Trani"));
        QCOMPARE(g->textMatrix(1, Ausiliare::ColLuogo), QStringLiteral("Trani"));
        QVERIFY(MB::shown().isEmpty());
    }

    // The police communication's data of a driver: entered with a new one (the platform's code from
    // the list), shown in their own columns after the hidden key, corrected there like the other
    // cells; Enter from the last documented column goes past the hidden key.
    void communicationFieldsEnteredAndCorrected()
    {
        // The inner block destroys the first window before the second one is built, so the second
        // reads back what the first saved.
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        {
            Ausiliare w(12);
            open(w);
            const QStringList values{"Müller Hans", "12/05/1975", "Monaco", "Passaporto", "C01X00T47"};
            for (int i = 0; i < 5; ++i)
                box(&w, i)->setText(values.at(i));
            auto *tipo = child<QComboBox>(&w, "cmbTipoDocumento");
            // The document type is chosen by the code stored as item data. The combo shows code
            // and description together.
            tipo->setCurrentIndex(tipo->findData(QStringLiteral("PASOR")));
            QCOMPARE(tipo->currentText(), QStringLiteral("PASOR - Passaporto"));
            // The licence number is typed in lower case and must be stored upper case.
            type(child<QLineEdit>(&w, "txtPatenteN"), QStringLiteral("b072rre2i55"));
            child<QLineEdit>(&w, "txtDocumentoRilasciatoA")->setText(QStringLiteral("Germania"));
            child<QLineEdit>(&w, "txtCittadinanza")->setText(QStringLiteral("Germania"));
            QTest::mouseClick(child<QPushButton>(&w, "Command1"), Qt::LeftButton);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        const qint64 id =
            db().scalar(QStringLiteral("SELECT id_responsabile FROM responsabile")).toLongLong();
        QCOMPARE(stored(id, QStringLiteral("Tipo_Documento")).toString(), QStringLiteral("PASOR"));
        QCOMPARE(stored(id, QStringLiteral("Patente_N")).toString(), QStringLiteral("B072RRE2I55"));
        QCOMPARE(stored(id, QStringLiteral("Documento_Rilasciato_a")).toString(), QStringLiteral("Germania"));
        // Patente_Rilasciata_a was not filled, so it is stored as NULL rather than an empty text.
        QVERIFY(stored(id, QStringLiteral("Patente_Rilasciata_a")).isNull());
        QCOMPARE(stored(id, QStringLiteral("Cittadinanza")).toString(), QStringLiteral("Germania"));

        Ausiliare w(12);
        open(w);
        auto *g = grid(&w);
        // These columns come after the hidden ColId, and unlike it have a visible width.
        QCOMPARE(g->textMatrix(0, Ausiliare::ColPatenteRilasciataA), QStringLiteral("Patente rilasciata a"));
        QCOMPARE(g->textMatrix(1, Ausiliare::ColTipoDocumento), QStringLiteral("PASOR"));
        QCOMPARE(g->textMatrix(1, Ausiliare::ColCittadinanza), QStringLiteral("Germania"));
        QVERIFY(g->colWidthTwips(Ausiliare::ColPatenteRilasciataA) > 0);
        QCOMPARE(g->colWidthTwips(Ausiliare::ColId), 0);

        editCell(w, 1, Ausiliare::ColNumero);
        QTest::keyClicks(g, QStringLiteral("X9"));
        QTest::keyClick(editor(&w), Qt::Key_Return);
        // Enter from ColNumero skips the hidden ColId and lands on ColTipoDocumento. The typed
        // "paten" is stored and shown upper case.
        QCOMPARE(g->col(), int(Ausiliare::ColTipoDocumento));
        QTest::keyClicks(g, QStringLiteral("paten"));
        QTest::keyClick(editor(&w), Qt::Key_Return);
        QCOMPARE(g->col(), int(Ausiliare::ColPatenteN));
        QCOMPARE(g->textMatrix(1, Ausiliare::ColTipoDocumento), QStringLiteral("PATEN"));
        // The column is scrolled into view first, so the click in editCell lands on a visible
        // cell.
        g->scrollTo(g->grid()->index(0, Ausiliare::ColPatenteRilasciataA));
        editCell(w, 1, Ausiliare::ColPatenteRilasciataA);
        QTest::keyClicks(g, QStringLiteral("Roma (RM)"));
        QTest::keyClick(editor(&w), Qt::Key_Return);

        QCOMPARE(stored(id, QStringLiteral("numero")).toString(), QStringLiteral("X9"));
        QCOMPARE(stored(id, QStringLiteral("Tipo_Documento")).toString(), QStringLiteral("PATEN"));
        QCOMPARE(stored(id, QStringLiteral("Patente_Rilasciata_a")).toString(), QStringLiteral("Roma (RM)"));
        // The other new fields are written back as they stand.
        QCOMPARE(stored(id, QStringLiteral("Patente_N")).toString(), QStringLiteral("B072RRE2I55"));
        QCOMPARE(stored(id, QStringLiteral("Cittadinanza")).toString(), QStringLiteral("Germania"));
        QVERIFY(MB::shown().isEmpty());
    }

    void closingKeepsAPendingCellEdit()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id = addDriver(7, QStringLiteral("Rossi Mario"));
        Ausiliare w(7);
        open(w);
        editCell(w, 1, Ausiliare::ColNumero);
        QTest::keyClicks(grid(&w), QStringLiteral("Z9"));
        QVERIFY(editor(&w)->isVisible());
        // Command2 closes the window, and the edit still open in the grid is stored rather than
        // lost.
        QTest::mouseClick(child<QPushButton>(&w, "Command2"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(stored(id, QStringLiteral("numero")).toString(), QStringLiteral("Z9"));
    }
};

// Builds the application object and runs every private slot, with each _data function feeding its
// rows. The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAusiliare)
#include "tst_ausiliare.moc"
