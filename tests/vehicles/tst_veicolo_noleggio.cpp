// The fleet window driven as the operator drives it: entry boxes and insert, the engaged plate,
// search, editing in the grid with the cell editor's keys, delete and forced unlock, the extras
// dialog and the hand-off to the maintenance window.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"

#include "data/database.h"
#include "data/format.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "vehicles/fleet_store.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/veicoli_aux.h"
#include "vehicles/veicolo_noleggio.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using vehicles::intervento_manutenzione;
using vehicles::Veicoli_aux;
using vehicles::Veicolo_noleggio;

namespace fleet = vehicles::fleet;
using MB = ui::MessageBox;

namespace {

// Helpers and assertions all go through this one shared connection, so they read the same rows the
// windows under test write.
data::Database &db()
{
    return data::Database::shared();
}

// Inserts through the fleet store with a fixed type, a displacement of 1200 and an arrival date of
// 2024-03-01; groupedKmIsSavedBackAsANumber later expects that date unchanged.
qint64 addVehicle(const QString &marca, const QString &modello, const QString &targa, qint64 km = 0,
                  bool engaged = false)
{
    fleet::Vehicle v;
    v.tipo = QStringLiteral("Auto");
    v.marca = marca;
    v.modello = modello;
    v.targa = targa;
    v.km = km;
    v.cilindrata = QStringLiteral("1200");
    v.dataArrivo = QDate(2024, 3, 1);
    const qint64 id = fleet::insert(data::Database::shared(), v);
    // The engaged state is set afterwards with a direct UPDATE: -1 is the value the tests read as
    // engaged, and 0 as free.
    if (engaged)
        db().run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = -1 WHERE Id_Veicolo = ?"), {id});
    return id;
}

QVariant column(qint64 id, const QString &col)
{
    // The column name is spliced into the SQL text with arg() and only the id is bound, so callers
    // pass fixed column names.
    return db().scalar(QStringLiteral("SELECT %1 FROM Veicoli_anagrafica WHERE Id_Veicolo = ?").arg(col),
                       {id});
}

int rowOf(ui::FlexGrid *g, qint64 id)
{
    // Starts at row 1 because row 0 holds the headings; column ColId holds the vehicle id compared
    // as a number.
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, Veicolo_noleggio::ColId).toLongLong() == id)
            return r;
    // -1 when no row carries that id.
    return -1;
}

} // namespace

using test::child;

class TestVeicoloNoleggio : public QObject
{
    Q_OBJECT

private:
    // Found by object name, so a renamed grid fails every test that uses this.
    static ui::FlexGrid *grid(QWidget *w) { return child<ui::FlexGrid>(w, "MSFlexGrid1"); }

    // Opens the window shown and active, so focus moves as it does for the operator.
    static void open(Veicolo_noleggio &w)
    {
        w.show();
        // QVERIFY inside a helper returns only from the helper, so a window that never becomes
        // active fails the test but the caller keeps running.
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

private slots:
    // Runs before every test function and data row, so MB::shown() lists only the boxes raised by
    // the current one.
    void init() { MB::clearShown(); }

    void insertFromTheEntryBoxes()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Veicolo_noleggio w;
        open(w);
        // Checks the grid's model against the item-model rules for the whole test, including the
        // reload after the insert, and reports breaches as test failures.
        QAbstractItemModelTester tester(grid(&w)->grid(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(w.windowTitle(), QStringLiteral("Veicolo a Noleggio"));
        // A new window starts with today's date in the arrival box and the search field set to
        // Targa.
        QCOMPARE(child<QLineEdit>(&w, "Label2")->text(), data::fmt::formatDate(QDate::currentDate()));
        QCOMPARE(child<QComboBox>(&w, "Combo1")->currentText(), QStringLiteral("Targa"));

        // Focusing before typing lets each box's key filtering and focus-out handling run just as
        // for the operator.
        auto type = [&](const char *name, const QString &text) {
            auto *box = child<QLineEdit>(&w, name);
            box->setFocus();
            QTest::keyClicks(box, text);
        };
        type("Text1(0)", QStringLiteral("city car"));
        type("Text1(1)", QStringLiteral("FIAT"));
        type("Text1(2)", QStringLiteral("grande punto"));
        // Letters are dropped as typed: "1a2b0c0" leaves "1200".
        type("Text1(3)", QStringLiteral("1a2b0c0"));  // digits only
        type("Text1(7)", QStringLiteral("ab123cd"));  // upper-cased as typed
        // "12.345km" keeps only the digits 12345, the value later read back from Km_Iniziali.
        type("Text1(4)", QStringLiteral("12.345km")); // digits only
        type("Text1(5)", QStringLiteral("nota d'uso"));
        child<QPlainTextEdit>(&w, "Text1(6)")->setPlainText(QStringLiteral("ZFA123"));
        child<QLineEdit>(&w, "Text1(5)")->setFocus(); // leaving the model box capitalises it
        QCOMPARE(child<QLineEdit>(&w, "Text1(2)")->text(), QStringLiteral("Grande Punto"));
        QCOMPARE(child<QLineEdit>(&w, "Text1(7)")->text(), QStringLiteral("AB123CD"));
        // The capitalised model and upper-cased plate show the boxes rewrite their text before the
        // insert sees it.
        QCOMPARE(child<QLineEdit>(&w, "Text1(3)")->text(), QStringLiteral("1200"));

        // Command1(1) inserts. Make and type are stored capitalised word by word: "FIAT" becomes
        // "Fiat", "city car" becomes "City Car".
        QTest::mouseClick(child<QPushButton>(&w, "Command1(1)"), Qt::LeftButton);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Veicoli_anagrafica")).toInt(), 1);
        const qint64 id =
            db().scalar(QStringLiteral("SELECT Id_Veicolo FROM Veicoli_anagrafica")).toLongLong();
        QCOMPARE(column(id, QStringLiteral("Marca")).toString(), QStringLiteral("Fiat"));
        QCOMPARE(column(id, QStringLiteral("Tipo_Veicolo")).toString(), QStringLiteral("City Car"));
        QCOMPARE(column(id, QStringLiteral("Targa")).toString(), QStringLiteral("AB123CD"));
        QCOMPARE(column(id, QStringLiteral("Km_Iniziali")).toLongLong(), 12345);
        QCOMPARE(column(id, QStringLiteral("Notes")).toString(), QStringLiteral("nota d'uso"));
        QCOMPARE(column(id, QStringLiteral("Altro")).toString(), QStringLiteral("ZFA123"));
        // The arrival date is stored in ISO form (yyyy-MM-dd) although the box shows it formatted.
        QCOMPARE(column(id, QStringLiteral("Data_Arrivo")).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
        // A new vehicle starts free, not engaged.
        QCOMPARE(column(id, QStringLiteral("Impegnato")).toInt(), 0);

        // The list is reloaded, the boxes emptied, the focus back on the first box.
        auto *g = grid(&w);
        // Two rows: the heading row plus the one vehicle.
        QCOMPARE(g->rows(), 2);
        // The grid shows kilometres grouped with a dot: 12345 appears as "12.345".
        QCOMPARE(g->textMatrix(1, Veicolo_noleggio::ColKm), QStringLiteral("12.345"));
        QCOMPARE(g->textMatrix(0, Veicolo_noleggio::ColTarga), QStringLiteral("Targa"));
        QVERIFY(g->cellBold(0, Veicolo_noleggio::ColTarga));
        // Label4 shows the number of vehicles listed.
        QCOMPARE(child<QLabel>(&w, "Label4")->text(), QStringLiteral("1"));
        QVERIFY(child<QLineEdit>(&w, "Text1(1)")->text().isEmpty());
        QVERIFY(child<QPlainTextEdit>(&w, "Text1(6)")->toPlainText().isEmpty());
        // Polls, because focus may reach the first box only after the event loop runs.
        QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "Text1(0)"));
    }

    // Each row leaves out one of make, plate or model; a model of blanks only counts as missing.
    void insertNeedsMakeModelAndPlate_data()
    {
        QTest::addColumn<QString>("marca");
        QTest::addColumn<QString>("modello");
        QTest::addColumn<QString>("targa");
        QTest::newRow("no plate") << "Fiat"
                                  << "Panda"
                                  << "";
        QTest::newRow("no make") << ""
                                 << "Panda"
                                 << "AB123CD";
        QTest::newRow("blank model") << "Fiat"
                                     << "   "
                                     << "AB123CD";
    }
    void insertNeedsMakeModelAndPlate()
    {
        QFETCH(QString, marca);
        QFETCH(QString, modello);
        QFETCH(QString, targa);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Veicolo_noleggio w;
        child<QLineEdit>(&w, "Text1(1)")->setText(marca);
        child<QLineEdit>(&w, "Text1(2)")->setText(modello);
        child<QLineEdit>(&w, "Text1(7)")->setText(targa);
        child<QLineEdit>(&w, "Text1(5)")->setText(QStringLiteral("nota"));
        // Called directly on a hidden window: the refusal is silent, with no row stored and no
        // message box.
        w.Anagrafica_veicolo();
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Veicoli_anagrafica")).toInt(), 0);
        QVERIFY(MB::shown().isEmpty());
        // Nothing typed is thrown away.
        QCOMPARE(child<QLineEdit>(&w, "Text1(5)")->text(), QStringLiteral("nota"));
    }

    void engagedPlateIsRedUntilUnlocked()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 out =
            addVehicle(QStringLiteral("Alfa"), QStringLiteral("Giulia"), QStringLiteral("AA111AA"), 0, true);
        const qint64 free =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("BB222BB"));
        Veicolo_noleggio w;
        auto *g = grid(&w);
        const int r = rowOf(g, out);
        const auto s = g->cellStyle(r, Veicolo_noleggio::ColTarga);
        // An engaged plate is drawn bold, yellow on red.
        QCOMPARE(s.background, QColor(255, 0, 0));
        QCOMPARE(s.foreground, QColor(255, 255, 0));
        QVERIFY(s.bold);
        // An invalid colour means no background was set at all.
        QVERIFY(!g->cellStyle(rowOf(g, free), Veicolo_noleggio::ColTarga).background.isValid());
        QVERIFY(!g->cellBold(rowOf(g, free), Veicolo_noleggio::ColTarga));
        // Only the plate cell is marked.
        QVERIFY(!g->cellStyle(r, Veicolo_noleggio::ColMarca).background.isValid());

        // "No" leaves it engaged.
        g->setCurrent(r, 2);
        // Switching the search field to Marca lets the end of the test show that a confirmed
        // unlock puts it back on Targa.
        child<QComboBox>(&w, "Combo1")->setCurrentText(QStringLiteral("Marca"));
        // The queued answer is returned by the next message box instead of waiting for a click.
        MB::setNextAnswers({MB::No});
        child<QAction>(&w, "mnuSblocca")->trigger();
        QCOMPARE(MB::shown().size(), 1);
        // Text and title are compared character for character, the trailing space included.
        QCOMPARE(MB::shown().first().text, QStringLiteral("SEI PRIOPRIO SICURO DI VOLERLO SBLOCCARE? "));
        QCOMPARE(MB::shown().first().title, QStringLiteral("Tarvio 1.1"));
        QCOMPARE(MB::shown().first().icon, MB::Warning);
        QCOMPARE(column(out, QStringLiteral("Impegnato")).toInt(), -1);

        // Yes frees the vehicle: Impegnato goes back to 0, the plate cell loses its style and the
        // search field returns to Targa.
        MB::setNextAnswers({MB::Yes});
        g->setCurrent(rowOf(g, out), 2);
        child<QAction>(&w, "mnuSblocca")->trigger();
        QCOMPARE(column(out, QStringLiteral("Impegnato")).toInt(), 0);
        QVERIFY(!g->cellStyle(rowOf(g, out), Veicolo_noleggio::ColTarga).background.isValid());
        QVERIFY(!g->cellBold(rowOf(g, out), Veicolo_noleggio::ColTarga));
        QCOMPARE(child<QComboBox>(&w, "Combo1")->currentText(), QStringLiteral("Targa"));
    }

    void searchByField()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Three vehicles, two with makes starting "Fia" and one engaged; only the first has
        // kilometres (12345).
        addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"), 12345);
        addVehicle(QStringLiteral("Fiat"), QStringLiteral("Uno"), QStringLiteral("CD456EF"));
        const qint64 engaged =
            addVehicle(QStringLiteral("D'Angelo"), QStringLiteral("Van"), QStringLiteral("GH789IJ"), 0, true);
        Veicolo_noleggio w;
        open(w);
        auto *g = grid(&w);
        QCOMPARE(child<QLabel>(&w, "Label4")->text(), QStringLiteral("3"));

        auto *field = child<QComboBox>(&w, "Combo1");
        auto *what = child<QLineEdit>(&w, "Text2");
        field->setCurrentText(QStringLiteral("Marca"));
        what->setFocus();
        // The search matches part of the field regardless of case: "fia" finds both Fiat rows, so
        // three grid rows with the heading.
        QTest::keyClicks(what, QStringLiteral("fia"));
        // Return in the search box runs the search.
        QTest::keyClick(what, Qt::Key_Return);
        QCOMPARE(g->rows(), 3);
        // The search shows the plain kilometres and keeps the count of the full list.
        QCOMPARE(g->textMatrix(1, Veicolo_noleggio::ColKm), QStringLiteral("12345"));
        QCOMPARE(child<QLabel>(&w, "Label4")->text(), QStringLiteral("3"));
        QCOMPARE(g->textMatrix(0, Veicolo_noleggio::ColMarca), QStringLiteral("Marca"));

        // An apostrophe in the search text works: "d'a" finds only "D'Angelo"; Command3 runs the
        // same search by mouse.
        what->setText(QStringLiteral("d'a"));
        QTest::mouseClick(child<QPushButton>(&w, "Command3"), Qt::LeftButton);
        QCOMPARE(g->rows(), 2);
        QCOMPARE(g->textMatrix(1, Veicolo_noleggio::ColId).toLongLong(), engaged);
        // The engaged marking stays on the plate cell in search results too.
        QVERIFY(g->cellStyle(1, Veicolo_noleggio::ColTarga).bold);

        field->setCurrentText(QStringLiteral("Targa"));
        what->setText(QStringLiteral("456"));
        // cerca_ana is the search itself; on Targa, "456" matches only CD456EF, the Uno.
        w.cerca_ana();
        QCOMPARE(g->rows(), 2);
        QCOMPARE(g->textMatrix(1, Veicolo_noleggio::ColModello), QStringLiteral("Uno"));

        what->setText(QStringLiteral("zzz"));
        w.cerca_ana();
        // No match leaves only the heading row and raises no message.
        QCOMPARE(g->rows(), 1);
        QVERIFY(MB::shown().isEmpty());
    }

    void headingClickSortsAscending()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"), 12345);
        addVehicle(QStringLiteral("Alfa"), QStringLiteral("Giulia"), QStringLiteral("CD456EF"), 900);
        addVehicle(QStringLiteral("Lancia"), QStringLiteral("Ypsilon"), QStringLiteral("GH789IJ"), 1200);
        Veicolo_noleggio w;
        auto *g = grid(&w);
        // Emitted directly, as the grid does when a heading is clicked.
        Q_EMIT g->headingClicked(Veicolo_noleggio::ColKm);
        // Numbers as numbers: 900 < 1.200 < 12.345.
        QCOMPARE(g->textMatrix(1, Veicolo_noleggio::ColKm), QStringLiteral("900"));
        QCOMPARE(g->textMatrix(2, Veicolo_noleggio::ColKm), QStringLiteral("1.200"));
        QCOMPARE(g->textMatrix(3, Veicolo_noleggio::ColKm), QStringLiteral("12.345"));
    }

    void gridEdit_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("dbColumn");
        QTest::addColumn<QVariant>("stored"); // invalid = refused, the old value stays
        QTest::addColumn<QString>("message"); // part of the refusal message
        // Each row edits one grid column; a valid "stored" value is what the database column must
        // read afterwards, an invalid one means refused.
        QTest::newRow("km digits") << 6 << "23456"
                                   << "Km_Iniziali" << QVariant(23456) << "";
        // Grouped input is accepted as well: "23.456" stores 23456, the same form the grid shows.
        QTest::newRow("km grouped") << 6 << "23.456"
                                    << "Km_Iniziali" << QVariant(23456) << "";
        QTest::newRow("km letters") << 6 << "12abc"
                                    << "Km_Iniziali" << QVariant() << "I KM DEVONO ESSERE";
        QTest::newRow("date") << 9 << "15/04/2023"
                              << "Data_Arrivo" << QVariant(QStringLiteral("2023-04-15")) << "";
        // 31 February does not exist, so the date is refused.
        QTest::newRow("bad date") << 9 << "31/02/2023"
                                  << "Data_Arrivo" << QVariant() << "DATA DI ARRIVO";
        QTest::newRow("plate upper-cased") << 4 << "zz999zz"
                                           << "Targa" << QVariant(QStringLiteral("ZZ999ZZ")) << "";
        QTest::newRow("cc letters") << 5 << "1.6"
                                    << "Cilindrata" << QVariant() << "CILINDRATA";
        QTest::newRow("apostrophe") << 7 << "dell'officina"
                                    << "Notes" << QVariant(QStringLiteral("dell'officina")) << "";
        // 36 characters, one over the 35 the message names.
        QTest::newRow("make too long") << 2 << QString(36, QLatin1Char('x')) << "Marca" << QVariant() << "35";
    }
    void gridEdit()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, dbColumn);
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The edited vehicle is engaged and has 12345 km, so the closing checks show an edit keeps
        // both.
        const qint64 id = addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"), 12345, true);
        // The second vehicle gives Enter a next row to move to, or wrap from.
        addVehicle(QStringLiteral("Lancia"), QStringLiteral("Ypsilon"), QStringLiteral("GH789IJ"));
        Veicolo_noleggio w;
        open(w);
        auto *g = grid(&w);
        const QVariant before = column(id, dbColumn);
        const int row = rowOf(g, id);
        // Snapshot of columns 1 to 9, the columns compared after a refusal.
        const QStringList cellsBefore = [&] {
            QStringList l;
            for (int c = 1; c <= 9; ++c)
                l << g->textMatrix(row, c);
            return l;
        }();

        // Check1 ("Abilita Modifiche") must be ticked for keys to open the editor.
        child<QCheckBox>(&w, "Check1")->setChecked(true);
        g->setFocus();
        g->setCurrent(row, col);
        // A printable key opens the editor with that key alone.
        QTest::keyClick(g, typed.at(0).toLatin1());
        QVERIFY(w.editorOpen());
        QCOMPARE(w.cellEditor()->text(), typed.left(1));
        QTest::keyClicks(w.cellEditor(), typed.mid(1));
        QTest::keyClick(w.cellEditor(), Qt::Key_Return);
        QVERIFY(!w.editorOpen());

        // A valid value means accepted: no message box and the database holds the new value.
        if (stored.isValid()) {
            QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
            QCOMPARE(column(id, dbColumn).toString(), stored.toString());
        } else {
            QCOMPARE(MB::shown().size(), 1);
            QVERIFY2(MB::shown().first().text.contains(message), qPrintable(MB::shown().first().text));
            QCOMPARE(column(id, dbColumn), before);
            // The refused cell shows the stored value again; the rest of the row is as it was.
            for (int c = 1; c <= 9; ++c)
                QCOMPARE(g->textMatrix(row, c), cellsBefore.at(c - 1));
        }
        // Editing never frees an engaged vehicle, and the other columns keep their values.
        QCOMPARE(column(id, QStringLiteral("Impegnato")).toInt(), -1);
        // Kilometre rows change Km_Iniziali themselves, so the unchanged-kilometres check is
        // skipped for them.
        if (dbColumn != QLatin1String("Km_Iniziali"))
            QCOMPARE(column(id, QStringLiteral("Km_Iniziali")).toLongLong(), 12345);
        QCOMPARE(column(id, QStringLiteral("Modello")).toString(), QStringLiteral("Panda"));
        // Enter moved to the next row (wrapping) in the same column.
        QCOMPARE(g->row(), row == g->rows() - 1 ? 1 : row + 1);
        QCOMPARE(g->col(), col);
    }

    void editorKeysWrapAndStayInColumns()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addVehicle(QStringLiteral("Alfa"), QStringLiteral("Giulia"), QStringLiteral("AA111AA"));
        addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("BB222BB"));
        addVehicle(QStringLiteral("Lancia"), QStringLiteral("Ypsilon"), QStringLiteral("CC333CC"));
        Veicolo_noleggio w;
        open(w);
        auto *g = grid(&w);
        // Without "Abilita Modifiche" a key does not open the editor.
        g->setFocus();
        // Row 1, column 2 holds "Alfa", the first vehicle's make.
        g->setCurrent(1, 2);
        QTest::keyClick(g, 'x');
        QVERIFY(!w.editorOpen());

        child<QCheckBox>(&w, "Check1")->setChecked(true);
        g->setFocus();
        g->setCurrent(1, 2);
        // The blank opens the editor on the cell's text, wholly selected.
        QTest::keyClick(g, Qt::Key_Space);
        QVERIFY(w.editorOpen());
        QCOMPARE(w.cellEditor()->text(), QStringLiteral("Alfa"));
        QCOMPARE(w.cellEditor()->selectedText(), QStringLiteral("Alfa"));

        QTest::keyClick(w.cellEditor(), Qt::Key_Up); // row 1 -> last row, editor reopened
        QVERIFY(w.editorOpen());
        // Wrapping upward from row 1 lands on row 3, the last of the three vehicles.
        QCOMPARE(g->row(), 3);
        QCOMPARE(w.cellEditor()->text(), QStringLiteral("Lancia"));
        QTest::keyClick(w.cellEditor(), Qt::Key_Down); // last row -> row 1
        QCOMPARE(g->row(), 1);
        QTest::keyClick(w.cellEditor(), Qt::Key_Down);
        QCOMPARE(g->row(), 2);
        QCOMPARE(w.cellEditor()->text(), QStringLiteral("Fiat"));

        // From column 2, Left reaches column 1, the leftmost column the editor moves to.
        QTest::keyClick(w.cellEditor(), Qt::Key_Left);
        QCOMPARE(g->col(), 1);
        QTest::keyClick(w.cellEditor(), Qt::Key_Left); // stays in column 1
        QCOMPARE(g->col(), 1);
        QVERIFY(w.editorOpen());
        // Placed on column 8 directly, so two Right presses test the right edge.
        g->setCurrent(2, 8);
        w.apri_editor_cella(QString(), true);
        QTest::keyClick(w.cellEditor(), Qt::Key_Right);
        QCOMPARE(g->col(), 9);
        QTest::keyClick(w.cellEditor(), Qt::Key_Right); // never into the hidden id column
        QCOMPARE(g->col(), 9);
        QVERIFY(w.editorOpen());

        // Escape neither cancels the edit nor closes the window.
        QTest::keyClick(w.cellEditor(), Qt::Key_Escape);
        QVERIFY(w.editorOpen());
        QVERIFY(w.isVisible());

        // Enter on the last row goes back to row 1 and closes the editor.
        g->setCurrent(3, 7);
        // Opens the editor at row 3, column 7 with "n" already typed.
        w.apri_editor_cella(QStringLiteral("n"), false);
        QTest::keyClick(w.cellEditor(), Qt::Key_Return);
        QVERIFY(!w.editorOpen());
        QCOMPARE(g->row(), 1);
        // The note is found by plate, not by row.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Notes FROM Veicoli_anagrafica WHERE Targa = 'CC333CC'"))
                     .toString(),
                 QStringLiteral("n"));
        QVERIFY(MB::shown().isEmpty());
    }

    // Keys the cell editor leaves to its parents travel back up to the grid it sits in. Typed while a
    // cell is being edited, to the grid (right after the key that opened the editor) or to the
    // editor, none of them may end the program or lose the edit: it stays as typed and Enter then
    // stores it.
    void keysWhileEditingACell_data()
    {
        // toGrid picks whether the key goes to the grid or the editor; tabs marks the one key
        // expected to move the current column.
        QTest::addColumn<bool>("toGrid");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("tabs");
        const struct
        {
            const char *name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool tabs;
        } keys[] = {
            {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, false},
            {"Home", Qt::Key_Home, Qt::NoModifier, false},
            {"End", Qt::Key_End, Qt::NoModifier, false},
            {"Page Up", Qt::Key_PageUp, Qt::NoModifier, false},
            {"Page Down", Qt::Key_PageDown, Qt::NoModifier, false},
            {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, false},
            {"F2", Qt::Key_F2, Qt::NoModifier, false},
            {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
            {"Tab", Qt::Key_Tab, Qt::NoModifier, true},
        };
        // Nine keys sent to each of the two targets: 18 rows.
        for (bool toGrid : {true, false})
            for (const auto &k : keys)
                QTest::addRow("%s to the %s", k.name, toGrid ? "grid" : "editor")
                    << toGrid << int(k.key) << int(k.modifiers) << k.tabs;
    }
    void keysWhileEditingACell()
    {
        QFETCH(bool, toGrid);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, tabs);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        addVehicle(QStringLiteral("Lancia"), QStringLiteral("Ypsilon"), QStringLiteral("GH789IJ"));
        Veicolo_noleggio w;
        open(w);
        auto *g = grid(&w);
        const int row = rowOf(g, id);
        child<QCheckBox>(&w, "Check1")->setChecked(true);
        g->setFocus();
        g->setCurrent(row, 7);
        // The first key opens the editor and the following ones reach it too, so it holds "nota".
        QTest::keyClicks(g, QStringLiteral("nota"));
        QVERIFY(w.editorOpen());

        // The cast gives both branches of ?: the common type QWidget*.
        QWidget *target = toGrid ? static_cast<QWidget *>(g) : w.cellEditor();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QVERIFY(w.isVisible());
        QCOMPARE(g->row(), row);
        // Tab keeps its meaning in the grid (the next cell); the editor stays where it was typed in.
        QCOMPARE(g->col(), tabs ? 8 : 7);
        QVERIFY(w.editorOpen());
        QCOMPARE(w.cellEditor()->text(), QStringLiteral("nota"));
        // Nothing is written before Enter: the note is still empty.
        QCOMPARE(column(id, QStringLiteral("Notes")).toString(), QString());
        QTest::keyClick(w.cellEditor(), Qt::Key_Return);
        QVERIFY(!w.editorOpen());
        QCOMPARE(column(id, QStringLiteral("Notes")).toString(), QStringLiteral("nota"));
        QVERIFY(MB::shown().isEmpty());
    }

    void groupedKmIsSavedBackAsANumber()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"), 12345);
        Veicolo_noleggio w;
        open(w);
        auto *g = grid(&w);
        // The kilometres are shown grouped; the edit below is to another column, so saving the row
        // must turn "12.345" back into 12345.
        QCOMPARE(g->textMatrix(1, Veicolo_noleggio::ColKm), QStringLiteral("12.345"));
        child<QCheckBox>(&w, "Check1")->setChecked(true);
        g->setCurrent(1, Veicolo_noleggio::ColNotes);
        w.apri_editor_cella(QStringLiteral("revisionata"), false);
        // Leaving the editor by focus (a click elsewhere) saves the row too.
        child<QLineEdit>(&w, "Text2")->setFocus();
        // Polls, since the editor closes only once the focus change has been handled.
        QTRY_VERIFY(!w.editorOpen());
        QCOMPARE(column(id, QStringLiteral("Notes")).toString(), QStringLiteral("revisionata"));
        QCOMPARE(column(id, QStringLiteral("Km_Iniziali")).toLongLong(), 12345);
        // The arrival date set by the helper is written back unchanged.
        QCOMPARE(column(id, QStringLiteral("Data_Arrivo")).toString(), QStringLiteral("2024-03-01"));
    }

    void refusedCellLosesNothingTypedElsewhere()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"), 12345);
        Veicolo_noleggio w;
        open(w);
        auto *g = grid(&w);
        child<QCheckBox>(&w, "Check1")->setChecked(true);
        g->setFocus();
        g->setCurrent(1, Veicolo_noleggio::ColNotes);
        // Typing into the grid opens the editor on the Notes cell.
        QTest::keyClicks(g, QStringLiteral("gomme nuove"));
        QTest::keyClick(w.cellEditor(), Qt::Key_Left); // saves the note, moves to the kilometres
        // The editor reopens on the kilometres cell with its whole text selected, so typing
        // replaces it.
        QCOMPARE(w.cellEditor()->selectedText(), QStringLiteral("12.345"));
        // "dodicimila" replaces the selection and is not a number.
        QTest::keyClicks(w.cellEditor(), QStringLiteral("dodicimila"));
        QTest::keyClick(w.cellEditor(), Qt::Key_Left); // refused: the editor still moves on
        // The refusal shows one warning box and leaves the already saved note alone.
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().icon, MB::Warning);
        QCOMPARE(column(id, QStringLiteral("Notes")).toString(), QStringLiteral("gomme nuove"));
        QCOMPARE(column(id, QStringLiteral("Km_Iniziali")).toLongLong(), 12345);
        QCOMPARE(g->textMatrix(1, Veicolo_noleggio::ColNotes), QStringLiteral("gomme nuove"));
        // The grid shows the stored kilometres again, still grouped.
        QCOMPARE(g->textMatrix(1, Veicolo_noleggio::ColKm), QStringLiteral("12.345"));
        // The operator can type the number again and it is taken.
        g->setCurrent(1, Veicolo_noleggio::ColKm);
        // Retyped as digits, with the editor opened on the kilometres cell.
        w.apri_editor_cella(QStringLiteral("12400"), false);
        QTest::keyClick(w.cellEditor(), Qt::Key_Return);
        QCOMPARE(column(id, QStringLiteral("Km_Iniziali")).toLongLong(), 12400);
        QCOMPARE(column(id, QStringLiteral("Notes")).toString(), QStringLiteral("gomme nuove"));
    }

    void deleteAsksFirst()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        // A rental row points at the vehicle; after deletion it is still there (count 1): only the
        // vehicle row goes.
        db().run(QStringLiteral(
                     "INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente) VALUES (?, 1)"),
                 {id});
        Veicolo_noleggio w;
        auto *g = grid(&w);
        g->setCurrent(1, 2);

        // No keeps both the database row and the grid row.
        MB::setNextAnswers({MB::No});
        child<QAction>(&w, "mnuCancella")->trigger();
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().text, QStringLiteral("SEI PRIOPRIO SICURO DI VOLERLO ELIMINARE? "));
        QCOMPARE(MB::shown().first().icon, MB::Critical);
        // Buttons are compared as the int of the Yes|No flags.
        QCOMPARE(MB::shown().first().buttons, int(MB::Yes | MB::No));
        QCOMPARE(g->rows(), 2);
        QVERIFY(fleet::find(data::Database::shared(), id));

        MB::setNextAnswers({MB::Yes});
        child<QAction>(&w, "mnuCancella")->trigger();
        QVERIFY(!fleet::find(data::Database::shared(), id));
        QCOMPARE(g->rows(), 1);
        // The count label drops to 0 after the list reloads.
        QCOMPARE(child<QLabel>(&w, "Label4")->text(), QStringLiteral("0"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt(), 1);

        // On an empty grid neither entry asks anything.
        MB::clearShown();
        // The grid now holds only the heading, so nothing is current and neither action asks.
        child<QAction>(&w, "mnuCancella")->trigger();
        child<QAction>(&w, "mnuSblocca")->trigger();
        QVERIFY(MB::shown().isEmpty());
    }

    void extrasDialogKeepsOneRow()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        // Two saves for the same vehicle: the second must update the existing row, so one row
        // remains with 0,35.
        for (const QString &km : {QStringLiteral("0.20"), QStringLiteral("0.35")}) {
            Veicoli_aux dlg(nullptr, id);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Dettagli Ausiliare Veicoli"));
            auto *box = child<QLineEdit>(&dlg, "Text1(0)");
            box->clear();
            box->setFocus();
            QTest::keyClicks(box, km + QStringLiteral("x")); // "." becomes ",", letters refused
            QTest::keyClick(box, Qt::Key_Return);            // Enter acts as Tab
            // Polls until focus reaches the second box after Enter.
            QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(&dlg, "Text1(1)"));
            auto *rca = child<QLineEdit>(&dlg, "Text1(1)");
            rca->clear();
            QTest::keyClicks(rca, QStringLiteral("10%"));
            // Command1(0) saves; the dialog hides and returns Accepted.
            QTest::mouseClick(child<QPushButton>(&dlg, "Command1(0)"), Qt::LeftButton);
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM Estensione_Veicolo WHERE Relazione = ?"), {id})
                .toInt(),
            1);
        QCOMPARE(fleet::loadExtras(data::Database::shared(), id)->kmEccedenza, QStringLiteral("0,35"));
        QCOMPARE(fleet::loadExtras(data::Database::shared(), id)->franchigiaRca, QStringLiteral("10%"));

        // Showing it again reads the row; "Chiudi" writes nothing.
        Veicoli_aux again(nullptr, id);
        again.show();
        QCOMPARE(child<QLineEdit>(&again, "Text1(0)")->text(), QStringLiteral("0,35"));
        // Changed but not saved: Command1(1) leaves the stored 0,35 as it was.
        child<QLineEdit>(&again, "Text1(0)")->setText(QStringLiteral("9"));
        QTest::mouseClick(child<QPushButton>(&again, "Command1(1)"), Qt::LeftButton);
        QCOMPARE(fleet::loadExtras(data::Database::shared(), id)->kmEccedenza, QStringLiteral("0,35"));
    }

    // "Km inclusi al giorno": whole kilometres typed (letters refused), kept with the other extras;
    // emptied again it means unlimited.
    void extrasDialogKeepsTheDailyAllowance()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        // "1a50" keeps the digits 150; the second pass types nothing, which must clear it.
        for (const QString &typed : {QStringLiteral("1a50"), QString()}) {
            Veicoli_aux dlg(nullptr, id);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            QCOMPARE(child<QLabel>(&dlg, "Label2(4)")->text(), QStringLiteral("Km inclusi al giorno"));
            auto *box = child<QLineEdit>(&dlg, "Text1(4)");
            box->clear();
            box->setFocus();
            QTest::keyClicks(box, typed);
            QTest::mouseClick(child<QPushButton>(&dlg, "Command1(0)"), Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            const auto extras = fleet::loadExtras(data::Database::shared(), id);
            QVERIFY(extras.has_value());
            // An empty box stores no value (nullopt), not 0.
            QCOMPARE(extras->kmInclusi, typed.isEmpty() ? std::nullopt : std::optional<qint64>(150));
            if (!typed.isEmpty()) {
                Veicoli_aux again(nullptr, id);
                again.show();
                QCOMPARE(child<QLineEdit>(&again, "Text1(4)")->text(), QStringLiteral("150"));
            }
        }
        // After the empty pass the column is NULL.
        QVERIFY(
            db().scalar(QStringLiteral("SELECT Km_Inclusi FROM Estensione_Veicolo WHERE Relazione = ?"), {id})
                .isNull());
    }

    // What the police communication needs of a new vehicle, from the entry area; "" in a list is "not
    // said" and is stored as nothing.
    void insertWithTheCommunicationFields_data()
    {
        QTest::addColumn<QString>("colore");
        QTest::addColumn<QString>("gps");
        QTest::addColumn<QString>("blocco");
        QTest::addColumn<QVariant>("coloreSalvato");
        QTest::addColumn<QVariant>("gpsSalvato");
        QTest::addColumn<QVariant>("bloccoSalvato");
        QTest::newRow("tutto detto") << "grigio chiaro"
                                     << "Sì"
                                     << "No" << QVariant("Grigio Chiaro") << QVariant(-1) << QVariant(0);
        QTest::newRow("niente detto") << ""
                                      << ""
                                      << "" << QVariant() << QVariant() << QVariant();
        QTest::newRow("solo il blocco") << ""
                                        << ""
                                        << "Sì" << QVariant() << QVariant() << QVariant(-1);
    }
    void insertWithTheCommunicationFields()
    {
        QFETCH(QString, colore);
        QFETCH(QString, gps);
        QFETCH(QString, blocco);
        QFETCH(QVariant, coloreSalvato);
        QFETCH(QVariant, gpsSalvato);
        QFETCH(QVariant, bloccoSalvato);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Veicolo_noleggio w;
        open(w);
        child<QLineEdit>(&w, "Text1(1)")->setText(QStringLiteral("Fiat"));
        child<QLineEdit>(&w, "Text1(2)")->setText(QStringLiteral("Panda"));
        child<QLineEdit>(&w, "Text1(7)")->setText(QStringLiteral("AB123CD"));
        auto *c = child<QLineEdit>(&w, "txtColore");
        c->setFocus();
        QTest::keyClicks(c, colore);
        QTest::keyClick(c, Qt::Key_Return); // Enter moves on, capitalising the colour
        // Polls until Enter has moved focus from the colour box to the GPS list.
        QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(&w, "cmbGps"));
        child<QComboBox>(&w, "cmbGps")->setCurrentText(gps);
        child<QComboBox>(&w, "cmbBloccoMotore")->setCurrentText(blocco);
        // Make, model and plate are filled so the insert is not refused.
        QTest::mouseClick(child<QPushButton>(&w, "Command1(1)"), Qt::LeftButton);

        const qint64 id =
            db().scalar(QStringLiteral("SELECT Id_Veicolo FROM Veicoli_anagrafica")).toLongLong();
        QVERIFY(id > 0);
        // An invalid expectation requires NULL; otherwise values compare as strings, so an int -1
        // matches "-1".
        const auto uguale = [](const QVariant &stored, const QVariant &expected) {
            return expected.isValid() ? stored.toString() == expected.toString() : stored.isNull();
        };
        QVERIFY(uguale(column(id, QStringLiteral("Colore")), coloreSalvato));
        QVERIFY(uguale(column(id, QStringLiteral("Gps")), gpsSalvato));
        QVERIFY(uguale(column(id, QStringLiteral("Blocco_Motore")), bloccoSalvato));
        // Emptied for the next vehicle.
        QVERIFY(c->text().isEmpty());
        QCOMPARE(child<QComboBox>(&w, "cmbGps")->currentText(), QString());
    }

    // A vehicle already in the fleet gets them in its details window, shown again when reopened.
    void detailsDialogEditsTheCommunicationFields()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        {
            Veicoli_aux dlg(nullptr, id);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            QVERIFY(child<QLineEdit>(&dlg, "txtColore")->text().isEmpty());
            QCOMPARE(child<QComboBox>(&dlg, "cmbGps")->currentText(), QString());
            child<QLineEdit>(&dlg, "txtColore")->setText(QStringLiteral("Rosso"));
            child<QComboBox>(&dlg, "cmbGps")->setCurrentText(QStringLiteral("No"));
            child<QComboBox>(&dlg, "cmbBloccoMotore")->setCurrentText(QStringLiteral("Sì"));
            QTest::mouseClick(child<QPushButton>(&dlg, "Command1(0)"), Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(column(id, QStringLiteral("Colore")).toString(), QStringLiteral("Rosso"));
        QCOMPARE(column(id, QStringLiteral("Gps")).toInt(), 0);
        // "No" is stored as 0, which must not be confused with NULL ("not said").
        QVERIFY(!column(id, QStringLiteral("Gps")).isNull());
        QCOMPARE(column(id, QStringLiteral("Blocco_Motore")).toInt(), -1);

        Veicoli_aux again(nullptr, id);
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        QCOMPARE(child<QLineEdit>(&again, "txtColore")->text(), QStringLiteral("Rosso"));
        QCOMPARE(child<QComboBox>(&again, "cmbGps")->currentText(), QStringLiteral("No"));
        QCOMPARE(child<QComboBox>(&again, "cmbBloccoMotore")->currentText(), QStringLiteral("Sì"));
        // Choosing the empty entry clears Blocco_Motore to NULL and leaves the colour as it was.
        child<QComboBox>(&again, "cmbBloccoMotore")->setCurrentText(QString());
        QTest::mouseClick(child<QPushButton>(&again, "Command1(0)"), Qt::LeftButton);
        QVERIFY(column(id, QStringLiteral("Blocco_Motore")).isNull());
        QCOMPARE(column(id, QStringLiteral("Colore")).toString(), QStringLiteral("Rosso"));
    }

    void command4OpensTheExtrasOfTheClickedRow()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addVehicle(QStringLiteral("Alfa"), QStringLiteral("Giulia"), QStringLiteral("AA111AA"), 5000);
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("BB222BB"), 100);
        Veicolo_noleggio w;
        open(w);
        auto *g = grid(&w);
        auto *details = child<QPushButton>(&w, "Command4");
        // The details button stays hidden until a cell is clicked.
        QVERIFY(!details->isVisible());
        const int row = rowOf(g, id);
        // Model rows lack the heading row, so grid row 2 is model row 1.
        const QRect cell = g->visualRect(g->grid()->index(row - 1, 3));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(details->isVisible());
        // The button sits at the left edge, level with the clicked row.
        QCOMPARE(details->x(), 0);
        QCOMPARE(details->y(), cell.top());
        // Fiat was inserted second, so it sits in row 2 before sorting.
        QCOMPARE(row, 2);
        // Sorting moves the vehicle to the top; the button goes with it.
        Q_EMIT g->headingClicked(Veicolo_noleggio::ColKm);
        QCOMPARE(rowOf(g, id), 1);
        QCOMPARE(details->y(), g->visualRect(g->grid()->index(0, 0)).top());

        QString seenId;
        // Set up before the click, which opens the dialog; the callback reads the id shown and
        // saves 750 in Text1(3), the box that the check below reads as franchigiaFurto.
        auto modal = test::answerModal<Veicoli_aux>([&](Veicoli_aux *dlg) {
            seenId = dlg->idBox()->text();
            child<QLineEdit>(dlg, "Text1(3)")->setText(QStringLiteral("750"));
            dlg->conferma();
        });
        QTest::mouseClick(details, Qt::LeftButton);
        QVERIFY2(modal->answered(), qPrintable(modal->failure()));
        QCOMPARE(seenId, QString::number(id));
        QCOMPARE(fleet::loadExtras(data::Database::shared(), id)->franchigiaFurto, QStringLiteral("750"));
    }

    void doubleClickOpensMaintenanceOfTheRow()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 id =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("BB222BB"));
        Veicolo_noleggio w;
        open(w);
        auto *g = grid(&w);
        QString caption, seenId;
        // Set up before the double click; it records the caption and id, then rejects, so nothing
        // is saved.
        auto modal = test::answerModal<intervento_manutenzione>([&](intervento_manutenzione *dlg) {
            caption = dlg->windowTitle();
            seenId = dlg->vehicleIdBox()->text();
            dlg->reject();
        });
        // Emitted directly; with editing off, a double click opens maintenance for that row.
        Q_EMIT g->rowDoubleClicked(1, 2);
        QVERIFY2(modal->answered(), qPrintable(modal->failure()));
        // The caption joins make, model and plate with ", ".
        QCOMPARE(caption, QStringLiteral("Fiat, Panda, BB222BB"));
        QCOMPARE(seenId, QString::number(id));

        // With editing on, the double click edits the cell instead.
        child<QCheckBox>(&w, "Check1")->setChecked(true);
        // With editing on, the same double click opens the editor on column 3, whose text is
        // "Panda".
        Q_EMIT g->rowDoubleClicked(1, 3);
        QVERIFY(w.editorOpen());
        QCOMPARE(w.cellEditor()->text(), QStringLiteral("Panda"));
        // Unticking closes the editor and keeps its text.
        w.cellEditor()->setText(QStringLiteral("Pandina"));
        child<QCheckBox>(&w, "Check1")->setChecked(false);
        QVERIFY(!w.editorOpen());
        QCOMPARE(column(id, QStringLiteral("Modello")).toString(), QStringLiteral("Pandina"));
    }
};

QTEST_MAIN(TestVeicoloNoleggio)
#include "tst_veicolo_noleggio.moc"
