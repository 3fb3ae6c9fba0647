// The pairing window driven as the operator drives it: the two searches, the banners and hidden ids
// that follow the chosen rows (mouse and keyboard), the engaged plates, "Conferma contratto" only for
// a free vehicle, the hand-over to the contract window, the refresh after a save and the go-to-list
// option; and the toolbar button that opens it.
#include "tests/common/testenv.h"

#include "app/shell/mdi_form1.h"
#include "app/shell/wiring.h"
#include "data/database.h"
#include "data/format.h"
#include "rental/booking_store.h"
#include "rental/collega.h"
#include "rental/contract_store.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/griglia.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using MB = ui::MessageBox;
using rental::Collega;

namespace {

// Every helper and test goes through this one shared database, so rows the helpers insert are the
// same rows the tests later count with scalar queries.
data::Database &db()
{
    return data::Database::shared();
}

// Inserts a customer whose phone, birth date, tax code and Sesso (1) are fixed. Only the name,
// mobile, street and city vary, and those are the fields the banner and the search tests look at.
// The opening test expects Sesso 1 to be shown as "F".
qint64 addCustomer(const QString &name, const QString &mobile,
                   const QString &via = QStringLiteral("Via Roma 1"),
                   const QString &citta = QStringLiteral("Milano"))
{
    db().run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare, "
                            "Data_Nascita, Cod_Fisc, Sesso) VALUES (?, ?, ?, '02 123', ?, '1970-05-04', "
                            "'RSSMRA70E04F205X', 1)"),
             {name, via, citta, mobile});
    // Returns the new key. Tests compare it with the hidden id column and with the id label.
    return db().lastInsertId();
}

// Inserts a car whose initial kilometres are `km`. An engaged vehicle stores Impegnato as -1 and a
// free one as 0, the same encoding setEngaged writes.
qint64 addVehicle(const QString &marca, const QString &modello, const QString &targa, qint64 km = 0,
                  bool engaged = false)
{
    db().run(
        QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Km_Iniziali, "
                       "Data_Arrivo, Impegnato) VALUES ('Auto', ?, ?, ?, ?, '2024-03-01', ?)"),
        {marca, modello, targa, km, engaged ? -1 : 0});
    // Returns the vehicle key. Tests use it to find the row with rowOf, since grid order depends
    // on make or on sorting.
    return db().lastInsertId();
}

void setEngaged(qint64 id, bool engaged)
{
    // Changes the stored flag behind the window's back, as another desk would. The tests then
    // check when the window reads it again: on a click, on confirm, or after a save.
    db().run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = ? WHERE Id_Veicolo = ?"),
             {engaged ? -1 : 0, id});
}

// A booking of vehicle `veicolo` for customer `cliente`, saved as the booking window saves it at
// `fatta` (a moment before its start, so that one already running can be made too).
qint64 prenota(qint64 veicolo, qint64 cliente, const QDateTime &dal, const QDateTime &al,
               const QDateTime &fatta = QDateTime::currentDateTime())
{
    // Only the vehicle, the customer and the period are set. The returned booking number is the
    // one refusal messages quote as "prenotazione n. N".
    rental::Prenotazione p;
    p.idVeicolo = veicolo;
    p.idCliente = cliente;
    p.dal = dal;
    p.al = al;
    // `fatta` is passed as the moment of saving. A booking that already started an hour ago is
    // made with a `fatta` just before its start, as the callers below do.
    return rental::salvaPrenotazione(db(), p, fatta);
}

// Now to the minute, as bookings are kept.
QDateTime adesso()
{
    const QDateTime t = QDateTime::currentDateTime();
    // Drops seconds and milliseconds, so 14:37:52.120 becomes 14:37:00. Expected texts built from
    // it then match the stored, minute-precise values.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

template <typename T> T *child(QWidget *w, const char *name)
{
    // Looks the control up by object name among all descendants. Names keep the form "Name(index)"
    // for the two halves of the window.
    auto *c = w->findChild<T *>(QString::fromUtf8(name));
    // Warns with the missing name, so the log says which control was not found before the caller
    // uses the pointer.
    if (!c)
        qWarning("missing control %s", name);
    return c;
}

ui::FlexGrid *customers(QWidget *w)
{
    // Index 0 in the object names is the customer half of the window and index 1 the vehicle half.
    // The same holds for Text1, Label1 and Label2.
    return child<ui::FlexGrid>(w, "MSFlexGrid1(0)");
}
ui::FlexGrid *vehicles(QWidget *w)
{
    return child<ui::FlexGrid>(w, "MSFlexGrid1(1)");
}
QPushButton *confirm(QWidget *w)
{
    // "Command1" is the "Conferma contratto" button; its enabled state is what most tests check.
    return child<QPushButton>(w, "Command1");
}
QString text(QWidget *w, const char *label)
{
    // Label1(n) holds the chosen row's hidden id ("?" when nothing is chosen) and Label2(n) the
    // capitalised banner, as the tests read them.
    return child<QLabel>(w, label)->text();
}

// The ids listed in a grid's id column, in grid order.
QList<qint64> ids(ui::FlexGrid *g, int col)
{
    QList<qint64> out;
    // Row 0 is the heading row, so data starts at row 1. A grid with only its heading gives an
    // empty list.
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col).toLongLong();
    return out;
}

int rowOf(ui::FlexGrid *g, int col, qint64 id)
{
    // Returns the grid row (heading counted as 0) holding `id` in column `col`, or -1 when no row
    // has it.
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, col).toLongLong() == id)
            return r;
    return -1;
}

void clickRow(ui::FlexGrid *g, int row, int col = 1)
{
    // Grid rows count the heading as row 0 while the model behind grid() has no heading row, so
    // grid row 2 is model row 1. The default column is 1 because the vehicle grid keeps column 0
    // at zero width, and a click there would have no area to land in.
    const QRect rect = g->visualRect(g->grid()->index(row - 1, col));
    // The click lands at the cell's centre in viewport coordinates, as a mouse click by the
    // operator would.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rect.center());
}

void search(QWidget *w, int half, const QString &what)
{
    // Half 0 types into the customer search box, half 1 into the vehicle one.
    auto *box = child<QLineEdit>(w, half == 0 ? "Text1(0)" : "Text1(1)");
    box->setFocus();
    // Selecting everything first makes the typed text replace whatever an earlier search left in
    // the box.
    box->selectAll();
    QTest::keyClicks(box, what);
    // Return runs the search. With an empty `what`, only Return is sent, which lists every row
    // again; tests use this to reload after changing the database.
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

// Each test builds its own TestEnv and stops on a failed env.ok() before inserting anything. The
// empty-archive test shows the window then starts from no customers and no vehicles.
class TestCollega : public QObject
{
    Q_OBJECT

    static void open(Collega &w)
    {
        // Waiting for activation makes sure focus changes and key clicks sent afterwards reach
        // this window.
        w.show();
        // QVERIFY inside a helper only returns from the helper, so a failure here is recorded but
        // the calling test goes on.
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

private slots:
    // Runs before every test function and data row, so MB::shown() only holds the message boxes
    // raised by the current test.
    void init() { MB::clearShown(); }

    void openingListsEverythingAndChoosesTheFirstRows()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Three customers, one stored with surrounding spaces, so the grid must show the trimmed
        // name and sort it first.
        const qint64 bianchi = addCustomer(QStringLiteral("Bianchi Anna"), QStringLiteral("333 1111111"),
                                           QStringLiteral("Via Dante 3"), QStringLiteral("Pavia"));
        addCustomer(QStringLiteral("Verdi Luca"), QStringLiteral("347 2222222"));
        addCustomer(QStringLiteral("  Amato Ugo  "), QStringLiteral("320 3333333"));
        // The Fiat is engaged and the Alfa free. Sorted by make, the free Alfa is first, so the
        // button must be enabled at opening.
        const qint64 fiat = addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                       QStringLiteral("AB123CD"), 45200, true);
        const qint64 alfa = addVehicle(QStringLiteral("Alfa Romeo"), QStringLiteral("Mito"),
                                       QStringLiteral("EF456GH"), 12000);

        Collega w;
        open(w);
        // The model testers check the grids' models for consistency while they are alive and
        // report violations as QtTest failures.
        QAbstractItemModelTester t0(customers(&w)->grid(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t1(vehicles(&w)->grid(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(w.windowTitle(), QStringLiteral("Noleggia"));
        QCOMPARE(w.objectName(), QStringLiteral("Collega"));

        // Customers by name, trimmed; the key hidden in column 14; sex and birth date as shown.
        auto *c = customers(&w);
        // Four rows: the heading plus the three customers.
        QCOMPARE(c->rows(), 4);
        QCOMPARE(c->textMatrix(1, rental::CliCliente), QStringLiteral("Amato Ugo"));
        QCOMPARE(c->textMatrix(2, rental::CliCliente), QStringLiteral("Bianchi Anna"));
        QCOMPARE(c->textMatrix(2, rental::CliNatoIl), QStringLiteral("04/05/1970"));
        QCOMPARE(c->textMatrix(2, rental::CliSesso), QStringLiteral("F"));
        QCOMPARE(c->textMatrix(2, rental::CliId).toLongLong(), bianchi);
        // Headings of columns 9 and 13 are checked by number, since no named constant is used for
        // them here.
        QCOMPARE(c->textMatrix(0, 9), QStringLiteral("Nato/a il"));
        QCOMPARE(c->textMatrix(0, 13), QStringLiteral("Codice Fisc."));
        // A zero width hides the key column while keeping its value readable through textMatrix.
        QCOMPARE(c->colWidthTwips(rental::CliId), 0);
        QVERIFY(c->cellBold(0, rental::CliCliente));

        // Vehicles by make, kilometres in column 6, the key hidden in column 10.
        auto *v = vehicles(&w);
        QCOMPARE(ids(v, rental::VeiId), (QList<qint64>{alfa, fiat}));
        QCOMPARE(v->textMatrix(2, rental::VeiKm), QStringLiteral("45200"));
        QCOMPARE(v->textMatrix(2, rental::VeiDataArrivo), QStringLiteral("01/03/2024"));
        QCOMPARE(v->textMatrix(0, rental::VeiKm), QStringLiteral("Km Percor"));
        QCOMPARE(v->colWidthTwips(rental::VeiId), 0);
        // Column 0 of the vehicle grid is hidden too, which is why clickRow clicks column 1 by
        // default.
        QCOMPARE(v->colWidthTwips(0), 0);

        // The first rows are chosen: ids, banners in capitals, the free first vehicle can be confirmed.
        QCOMPARE(text(&w, "Label1(0)"), c->textMatrix(1, rental::CliId));
        // The customer banner joins name, street and city with ", " in capitals. The vehicle
        // banner does the same with type, make, model and plate.
        QCOMPARE(text(&w, "Label2(0)"), QStringLiteral("AMATO UGO, VIA ROMA 1, MILANO"));
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), alfa);
        QCOMPARE(text(&w, "Label2(1)"), QStringLiteral("AUTO, ALFA ROMEO, MITO, EF456GH"));
        // The id labels hold the chosen keys but are not shown to the operator.
        QVERIFY(!child<QLabel>(&w, "Label1(0)")->isVisible());
        QVERIFY(!child<QLabel>(&w, "Label1(1)")->isVisible());
        QVERIFY(confirm(&w)->isEnabled());

        // Each search box has its own colour while it has the focus.
        auto *customerBox = child<QLineEdit>(&w, "Text1(0)");
        auto *vehicleBox = child<QLineEdit>(&w, "Text1(1)");
        customerBox->setFocus();
        // QTRY_COMPARE waits because the colour changes on the focus-in event, which is delivered
        // through the event loop rather than inside setFocus.
        QTRY_COMPARE(customerBox->palette().color(QPalette::Base), QColor(0xFF, 0xC0, 0xC0));
        vehicleBox->setFocus();
        QTRY_COMPARE(vehicleBox->palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xC0));
        // Once the focus moves away, the customer box no longer has its pink base.
        QVERIFY(customerBox->palette().color(QPalette::Base) != QColor(0xFF, 0xC0, 0xC0));
    }

    void emptyArchiveOffersNothingToConfirm()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        Collega w;
        open(w);
        // Only the heading row is left in each grid. The id labels show "?" and nothing can be
        // confirmed.
        QCOMPARE(customers(&w)->rows(), 1);
        QCOMPARE(vehicles(&w)->rows(), 1);
        QCOMPARE(text(&w, "Label1(0)"), QStringLiteral("?"));
        QCOMPARE(text(&w, "Label1(1)"), QStringLiteral("?"));
        QVERIFY(!confirm(&w)->isEnabled());
    }

    void engagedVehicleAtOpeningCannotBeConfirmed()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("333"));
        // "Audi" sorts before "Fiat", so the engaged vehicle becomes the first choice at opening
        // and the button starts disabled.
        addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), QStringLiteral("ZZ999ZZ"), 0, true);
        addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        Collega w;
        open(w);
        QCOMPARE(text(&w, "Label2(1)"), QStringLiteral("AUTO, AUDI, A3, ZZ999ZZ"));
        QVERIFY(!confirm(&w)->isEnabled());
    }

    void customerSearch_data()
    {
        // Each row gives the text typed in the customer box and the names expected in grid order.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty: everybody")
            << "" << QStringList{"D'Amico Rita", "Rossi Mario", "Russo 50% Gino"};
        QTest::newRow("fragment inside the name") << "ssi" << QStringList{"Rossi Mario"};
        QTest::newRow("any case") << "MARIO" << QStringList{"Rossi Mario"};
        // "0 771" is found inside the mobile "340 7712345", so the mobile number is searched as
        // well as the name.
        QTest::newRow("fragment of the mobile") << "0 771" << QStringList{"D'Amico Rita"};
        QTest::newRow("apostrophe") << "d'am" << QStringList{"D'Amico Rita"};
        // "%" and "_" are matched as themselves. "R_ss" finds nothing even though "Rossi" and
        // "Russo" would match if "_" stood for any one character.
        QTest::newRow("percent is a plain character") << "50%" << QStringList{"Russo 50% Gino"};
        QTest::newRow("underscore is a plain character") << "R_ss" << QStringList{};
        QTest::newRow("nothing") << "Zorro" << QStringList{};
    }
    void customerSearch()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, found);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("333 4445555"));
        addCustomer(QStringLiteral("D'Amico Rita"), QStringLiteral("340 7712345"));
        addCustomer(QStringLiteral("Russo 50% Gino"), QStringLiteral("348 0000000"));
        addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        Collega w;
        open(w);
        // The search runs on Return in the customer box, whatever the data row.
        search(&w, 0, what);
        auto *c = customers(&w);
        QStringList names;
        for (int r = 1; r < c->rows(); ++r)
            names << c->textMatrix(r, rental::CliCliente);
        QCOMPARE(names, found);
        // A search with no matches, or with an apostrophe or a percent sign, raises no message
        // box.
        QVERIFY(MB::shown().isEmpty());
        if (!found.isEmpty()) {
            // The first row found is the choice and the grid has the focus.
            QCOMPARE(text(&w, "Label1(0)"), c->textMatrix(1, rental::CliId));
            QVERIFY(text(&w, "Label2(0)").startsWith(found.first().toUpper()));
            // Focus moves to the grid after a successful search. QTRY waits for the event loop to
            // carry it there.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(c));
        }
    }

    void vehicleSearch_data()
    {
        // Each row gives the text typed in the vehicle box and the plates expected in grid order.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("plates");
        // Sorted by make: Alfa Romeo, Fiat, Lancia, so the plates come as EF456GH, AB123CD, XY_1.
        QTest::newRow("empty: every vehicle, by make") << "" << QStringList{"EF456GH", "AB123CD", "XY_1"};
        // "anci" is inside "Lancia". "f45" finds EF456GH regardless of case. "Panda" finds
        // nothing, so the model is not part of the search.
        QTest::newRow("fragment inside the make") << "anci" << QStringList{"XY_1"};
        QTest::newRow("fragment of the plate, any case") << "f45" << QStringList{"EF456GH"};
        QTest::newRow("the model is not searched") << "Panda" << QStringList{};
        QTest::newRow("underscore is a plain character") << "_1" << QStringList{"XY_1"};
        // A lone apostrophe matches no make or plate and raises no message box.
        QTest::newRow("apostrophe") << "'" << QStringList{};
    }
    void vehicleSearch()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, plates);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("333"));
        addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        addVehicle(QStringLiteral("Alfa Romeo"), QStringLiteral("Mito"), QStringLiteral("EF456GH"));
        addVehicle(QStringLiteral("Lancia"), QStringLiteral("Ypsilon"), QStringLiteral("XY_1"));
        Collega w;
        open(w);
        search(&w, 1, what);
        auto *v = vehicles(&w);
        QStringList found;
        for (int r = 1; r < v->rows(); ++r)
            found << v->textMatrix(r, rental::VeiTarga);
        QCOMPARE(found, plates);
        QVERIFY(MB::shown().isEmpty());
    }

    void searchFindingNothingKeepsTheChoice()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 rossi = addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("333"));
        const qint64 fiat =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        Collega w;
        open(w);
        // Both searches empty their grids (heading only), yet the id labels, the banner and the
        // enabled button keep the choice made before.
        search(&w, 0, QStringLiteral("Nessuno"));
        search(&w, 1, QStringLiteral("Nessuno"));
        QCOMPARE(customers(&w)->rows(), 1);
        QCOMPARE(vehicles(&w)->rows(), 1);
        QCOMPARE(text(&w, "Label1(0)").toLongLong(), rossi);
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), fiat);
        QCOMPARE(text(&w, "Label2(1)"), QStringLiteral("AUTO, FIAT, PANDA, AB123CD"));
        QVERIFY(confirm(&w)->isEnabled());
    }

    void engagedPlateIsMarkedAndDisablesConfirm()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("333"));
        const qint64 alfa =
            addVehicle(QStringLiteral("Alfa"), QStringLiteral("Mito"), QStringLiteral("AA111AA"));
        const qint64 bmw =
            addVehicle(QStringLiteral("Bmw"), QStringLiteral("X1"), QStringLiteral("BB222BB"), 0, true);
        const qint64 citroen =
            addVehicle(QStringLiteral("Citroen"), QStringLiteral("C3"), QStringLiteral("CC333CC"));
        Collega w;
        open(w);
        auto *v = vehicles(&w);
        const int engaged = rowOf(v, rental::VeiId, bmw);
        // Only the plate cell of an engaged row is styled: red background, yellow bold text. The
        // make cell stays plain.
        const auto style = v->cellStyle(engaged, rental::VeiTarga);
        QCOMPARE(style.background, QColor(255, 0, 0));
        QCOMPARE(style.foreground, QColor(255, 255, 0));
        QVERIFY(style.bold);
        QVERIFY(!v->cellStyle(engaged, rental::VeiMarca).bold);
        const int free = rowOf(v, rental::VeiId, citroen);
        QVERIFY(!v->cellStyle(free, rental::VeiTarga).bold);
        // A free plate has no background colour at all (an invalid QColor), not merely a white
        // one.
        QVERIFY(!v->cellStyle(free, rental::VeiTarga).background.isValid());

        // A click on the engaged vehicle, then on a free one.
        clickRow(v, engaged);
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), bmw);
        QVERIFY(!confirm(&w)->isEnabled());
        clickRow(v, free);
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), citroen);
        QVERIFY(confirm(&w)->isEnabled());
        // A click in the customer grid reads the vehicle's state again, as it is stored now.
        setEngaged(citroen, true);
        clickRow(customers(&w), 1);
        QVERIFY(!confirm(&w)->isEnabled());
        setEngaged(citroen, false);
        clickRow(customers(&w), 1);
        QVERIFY(confirm(&w)->isEnabled());
        // The Alfa only occupies the first row, so the engaged Bmw and the free Citroen sit in
        // rows 2 and 3.
        Q_UNUSED(alfa);
    }

    void keyboardMovesUpdateConfirmAsAClickDoes()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("333"));
        const qint64 alfa =
            addVehicle(QStringLiteral("Alfa"), QStringLiteral("Mito"), QStringLiteral("AA111AA"));
        const qint64 bmw =
            addVehicle(QStringLiteral("Bmw"), QStringLiteral("X1"), QStringLiteral("BB222BB"), 0, true);
        const qint64 citroen =
            addVehicle(QStringLiteral("Citroen"), QStringLiteral("C3"), QStringLiteral("CC333CC"));
        Collega w;
        open(w);
        auto *v = vehicles(&w);
        // Focus on the grid so key clicks move its current row. At opening, the current row is the
        // first one, the Alfa.
        v->setFocus();
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), alfa);
        QVERIFY(confirm(&w)->isEnabled());

        // Down moves from the Alfa to the engaged Bmw: the banner and the id change, and the
        // button turns off.
        QTest::keyClick(v, Qt::Key_Down);
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), bmw);
        QCOMPARE(text(&w, "Label2(1)"), QStringLiteral("AUTO, BMW, X1, BB222BB"));
        QVERIFY(!confirm(&w)->isEnabled());
        QTest::keyClick(v, Qt::Key_Down);
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), citroen);
        QVERIFY(confirm(&w)->isEnabled());
        QTest::keyClick(v, Qt::Key_Up);
        QVERIFY(!confirm(&w)->isEnabled());
        // Ctrl+Home returns to the first row, and the button turns back on for the free Alfa.
        QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), alfa);
        QVERIFY(confirm(&w)->isEnabled());

        // The customer grid follows the keyboard too.
        addCustomer(QStringLiteral("Verdi Luca"), QStringLiteral("347"));
        // The customer added after opening only appears after an empty search reloads the list.
        // Verdi then sits in row 2, after Rossi.
        search(&w, 0, QString());
        auto *c = customers(&w);
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(text(&w, "Label1(0)"), c->textMatrix(2, rental::CliId));
        QCOMPARE(text(&w, "Label2(0)"), QStringLiteral("VERDI LUCA, VIA ROMA 1, MILANO"));
    }

    void sortingByAHeadingKeepsChoiceAndRowTogether()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("333"));
        const qint64 alfa =
            addVehicle(QStringLiteral("Alfa"), QStringLiteral("Mito"), QStringLiteral("ZZ111AA"));
        const qint64 bmw =
            addVehicle(QStringLiteral("Bmw"), QStringLiteral("X1"), QStringLiteral("AA222BB"), 0, true);
        const qint64 citroen =
            addVehicle(QStringLiteral("Citroen"), QStringLiteral("C3"), QStringLiteral("MM333CC"));
        Collega w;
        open(w);
        auto *v = vehicles(&w);
        clickRow(v, rowOf(v, rental::VeiId, citroen));
        QVERIFY(confirm(&w)->isEnabled());
        const QHeaderView *h = v->horizontalHeader();
        // Five pixels into the plate heading, at half its height, keeps the click inside that
        // section and clear of its border with the previous one.
        const QPoint at(h->sectionViewportPosition(rental::VeiTarga) + 5, h->height() / 2);
        QTest::mouseClick(v->horizontalHeader()->viewport(), Qt::LeftButton, {}, at);
        // Clicking the heading sorts by plate, ascending.
        QCOMPARE(ids(v, rental::VeiId), (QList<qint64>{bmw, citroen, alfa}));
        // The engaged marking moved with its row.
        QVERIFY(v->cellStyle(1, rental::VeiTarga).bold);
        QVERIFY(!v->cellStyle(3, rental::VeiTarga).bold);
        // Whatever row is current now, the banner, the id and the button describe it.
        const qint64 current = v->textMatrix(v->row(), rental::VeiId).toLongLong();
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), current);
        QVERIFY(text(&w, "Label2(1)").endsWith(v->textMatrix(v->row(), rental::VeiTarga)));
        // The button is on exactly when the current row is not the engaged Bmw.
        QCOMPARE(confirm(&w)->isEnabled(), current != bmw);
        clickRow(v, 1);
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), bmw);
        QVERIFY(!confirm(&w)->isEnabled());
    }

    void confirmHandsThePairToTheContractWindow()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Bianchi Anna"), QStringLiteral("333"));
        const qint64 rossi = addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("347"),
                                         QStringLiteral("Via Po 8"), QStringLiteral("Torino"));
        addVehicle(QStringLiteral("Alfa"), QStringLiteral("Mito"), QStringLiteral("AA111AA"), 100);
        const qint64 fiat =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"), 45200);
        Collega w;
        open(w);
        // Rows are looked up by key because the second customer and the second vehicle are chosen,
        // not the defaults.
        clickRow(customers(&w), rowOf(customers(&w), rental::CliId, rossi));
        clickRow(vehicles(&w), rowOf(vehicles(&w), rental::VeiId, fiat));
        QVERIFY(confirm(&w)->isEnabled());

        QString idCliente, idVeicolo, km, mode;
        bool modeShown = false, modal = false, bannersShown = false;
        // The click opens the contract window modally and does not return until it closes. This
        // zero-delay timer fires inside that nested loop, reads the window's fields, and rejects
        // it so the click can return.
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<rental::Dettaglio_noleggio *>(QApplication::activeModalWidget());
            // If no contract window is active, the lambda leaves and the recorded values stay
            // empty, so the checks after the click fail.
            if (!d)
                return;
            modal = d->isModal();
            // Label2 and Label3 carry the customer and vehicle keys. Text1(2) is filled with the
            // vehicle's kilometres, here 45200 from the Fiat row.
            idCliente = child<QLabel>(d, "Label2")->text();
            idVeicolo = child<QLabel>(d, "Label3")->text();
            km = child<QLineEdit>(d, "Text1(2)")->text();
            mode = child<QLabel>(d, "Label8")->text();
            modeShown = child<QLabel>(d, "Label8")->isVisible();
            QStringList labels;
            // The banners are searched among all labels of the contract window, so the test does
            // not depend on which label shows them.
            for (auto *l : d->findChildren<QLabel *>())
                labels << l->text();
            bannersShown = labels.contains(QStringLiteral("ROSSI MARIO, VIA PO 8, TORINO")) &&
                           labels.contains(QStringLiteral("AUTO, FIAT, PANDA, AB123CD"));
            // The contract window must open in pick-up mode, which its Label8 shows as "Uscita
            // Veicolo".
            QCOMPARE(d->mode(), rental::Dettaglio_noleggio::Mode::Uscita);
            d->reject();
        });
        QTest::mouseClick(confirm(&w), Qt::LeftButton);
        QVERIFY(modal);
        QCOMPARE(idCliente.toLongLong(), rossi);
        QCOMPARE(idVeicolo.toLongLong(), fiat);
        QCOMPARE(km, QStringLiteral("45200"));
        QCOMPARE(mode, QStringLiteral("Uscita Veicolo"));
        QVERIFY(modeShown);
        QVERIFY(bannersShown);
        // Closing the contract window without the option leaves the pairing window open, unchanged.
        QVERIFY(w.isVisible());
        QVERIFY(confirm(&w)->isEnabled());
        // Nothing written by the pairing itself.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt(), 0);
    }

    void savedContractReloadsVehiclesAndDisablesConfirm()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("347"));
        addVehicle(QStringLiteral("Bmw"), QStringLiteral("X1"), QStringLiteral("AA111AA"));
        const qint64 fiat =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const qint64 ford =
            addVehicle(QStringLiteral("Ford"), QStringLiteral("Fiesta"), QStringLiteral("FF000FF"));
        Collega w;
        open(w);
        // "F" finds Fiat and Ford. The Bmw's make and plate AA111AA contain no "f".
        search(&w, 1, QStringLiteral("F"));
        QCOMPARE(ids(vehicles(&w), rental::VeiId), (QList<qint64>{fiat, ford}));
        clickRow(vehicles(&w), 1);
        QVERIFY(confirm(&w)->isEnabled());

        // The contract window saves: the vehicle is engaged by then, and it says so.
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<rental::Dettaglio_noleggio *>(QApplication::activeModalWidget());
            if (!d)
                return;
            // The lambda acts as a saving contract window: it engages the Fiat in the database,
            // emits contrattoSalvato with a contract number, then closes with accept.
            setEngaged(fiat, true);
            Q_EMIT d->contrattoSalvato(1);
            d->accept();
        });
        QTest::mouseClick(confirm(&w), Qt::LeftButton);

        auto *v = vehicles(&w);
        // After the save, the vehicle list is reloaded with the same search text "F" still in the
        // box. The Fiat keeps row 1 and now shows the engaged plate.
        QCOMPARE(child<QLineEdit>(&w, "Text1(1)")->text(), QStringLiteral("F"));
        QCOMPARE(ids(v, rental::VeiId), (QList<qint64>{fiat, ford}));
        QVERIFY(v->cellStyle(1, rental::VeiTarga).bold);
        QCOMPARE(v->cellStyle(1, rental::VeiTarga).background, QColor(255, 0, 0));
        // The button follows the reloaded, engaged Fiat.
        QVERIFY(!confirm(&w)->isEnabled());
        // Until the next choice: a free vehicle can be confirmed again.
        clickRow(v, 2);
        QVERIFY(confirm(&w)->isEnabled());
        QVERIFY(w.isVisible());
    }

    void vehicleTakenMeanwhileIsNotHandedOver()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("347"));
        const qint64 fiat =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        Collega w;
        open(w);
        // The grid still shows the Fiat as free, so the button is enabled. Only the check made on
        // the click sees the new state.
        QVERIFY(confirm(&w)->isEnabled());
        setEngaged(fiat, true); // another desk rents it
        bool opened = false;
        QTimer::singleShot(0, this, [&] {
            // The pairing window itself is excluded, so only another modal window counts as
            // opened.
            if (auto *d = QApplication::activeModalWidget(); d && d != &w) {
                opened = true;
                d->close();
            }
        });
        QTest::mouseClick(confirm(&w), Qt::LeftButton);
        QVERIFY(!opened);
        QCOMPARE(MB::shownTexts(),
                 QStringList{QStringLiteral("IL VEICOLO E' GIA' IMPEGNATO IN UN ALTRO NOLEGGIO!")});
        QVERIFY(!confirm(&w)->isEnabled());
        // After the refusal the grid is shown as stored now: the Fiat's plate is marked engaged.
        QVERIFY(vehicles(&w)->cellStyle(1, rental::VeiTarga).bold);
        // Zero-length wait lets the pending timer run now, while `opened` is still in scope, since
        // no contract window consumed it.
        QTest::qWait(0);
    }

    // The contract window refuses the save because another desk took the vehicle meanwhile, and is
    // closed: the pairing window shows the vehicle engaged, still chosen, and cannot confirm it.
    void refusedSaveRefreshesTheVehicles()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("347"));
        addVehicle(QStringLiteral("Alfa"), QStringLiteral("Mito"), QStringLiteral("AA111AA"));
        const qint64 fiat =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"), 45200);
        Collega w;
        open(w);
        const int riga = rowOf(vehicles(&w), rental::VeiId, fiat);
        // Alfa sorts before Fiat, so the Fiat is in row 2.
        QCOMPARE(riga, 2);
        clickRow(vehicles(&w), riga);
        QVERIFY(confirm(&w)->isEnabled());

        bool rifiutato = false;
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<rental::Dettaglio_noleggio *>(QApplication::activeModalWidget());
            if (!d)
                return;
            // The vehicle is taken after the contract window opened, so the window's own save must
            // find it engaged.
            setEngaged(fiat, true); // another desk rents it
            d->salva();
            // Still visible after salva() means the save was refused and the window was not
            // closed.
            rifiutato = d->isVisible();
            d->reject();
        });
        QTest::mouseClick(confirm(&w), Qt::LeftButton);
        QVERIFY(rifiutato);
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY(MB::shown().first().text.contains(QStringLiteral("GIA' IMPEGNATO")));
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt(), 0);

        auto *v = vehicles(&w);
        // After the refused save, the same row is still current and the id label still holds the
        // Fiat.
        QCOMPARE(v->row(), riga);
        QCOMPARE(child<QLabel>(&w, "Label1(1)")->text().toLongLong(), fiat);
        QVERIFY(v->cellStyle(riga, rental::VeiTarga).bold);
        QVERIFY(!confirm(&w)->isEnabled());
    }

    // A vehicle promised to someone shows it in the grid: the plate in its own light blue (the engaged
    // red wins: the vehicle is out now) and the next booking's start in the last column. Bookings
    // cancelled or already over say nothing.
    void bookedVehiclesShowTheNextPickup()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 rossi = addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("333"));
        const qint64 alfa =
            addVehicle(QStringLiteral("Alfa"), QStringLiteral("Mito"), QStringLiteral("AA111AA"));
        const qint64 bmw =
            addVehicle(QStringLiteral("Bmw"), QStringLiteral("X1"), QStringLiteral("BB222BB"), 0, true);
        const qint64 citroen =
            addVehicle(QStringLiteral("Citroen"), QStringLiteral("C3"), QStringLiteral("CC333CC"));
        const qint64 dacia =
            addVehicle(QStringLiteral("Dacia"), QStringLiteral("Sandero"), QStringLiteral("DD444DD"));
        const QDateTime ora = adesso();
        // Both bookings lie ahead: the first three days out at 09:30, the second ten days out at
        // 08:00.
        const QDateTime primo(ora.date().addDays(3), QTime(9, 30));
        const QDateTime secondo(ora.date().addDays(10), QTime(8, 0));
        // Alfa: two ahead, the nearer one is shown whatever order they were made in.
        prenota(alfa, rossi, secondo, secondo.addDays(2));
        prenota(alfa, rossi, primo, primo.addDays(1));
        // Bmw: out on a rental and booked for later.
        prenota(bmw, rossi, secondo, secondo.addDays(1));
        // Citroen: one already running (picked up an hour ago, not yet over) beats one ahead.
        const QDateTime inCorso = ora.addSecs(-3600);
        // Made a minute before its start, an hour ago, and ending tomorrow, so it is running now.
        // Its start is the one shown, ahead of the later one.
        prenota(citroen, rossi, inCorso, ora.addDays(1), inCorso.addSecs(-60));
        prenota(citroen, rossi, secondo, secondo.addDays(1));
        // Dacia: one cancelled, one over.
        const qint64 annullata = prenota(dacia, rossi, primo, primo.addDays(1));
        // The cancelled booking and the one five days ago that ended four days ago must leave the
        // Dacia's booking cell empty.
        rental::annullaPrenotazione(db(), annullata, QStringLiteral("cliente malato"));
        prenota(dacia, rossi, ora.addDays(-5), ora.addDays(-4), ora.addDays(-6));

        Collega w;
        open(w);
        auto *v = vehicles(&w);
        QAbstractItemModelTester tester(v->grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(v->textMatrix(0, rental::VeiPrenotato), QStringLiteral("Prenotazioni"));
        QVERIFY(v->colWidthTwips(rental::VeiPrenotato) > 0);
        // Shown right after the plate, inside the window.
        QCOMPARE(v->horizontalHeader()->visualIndex(rental::VeiPrenotato), rental::VeiTarga + 1);
        const QColor azzurro = rental::coloreAzzurroPrenotato();
        // The light blue must differ from both engaged colours, or the plate checks below could
        // not tell the cases apart.
        QVERIFY(azzurro != QColor(255, 0, 0) && azzurro != QColor(255, 255, 0));

        struct Atteso
        {
            qint64 id;
            QString testo;
            QColor targa;
        };
        const QString dal = QStringLiteral("Prenotato dal ");
        // Expected per vehicle: the booking text, and the plate's background. The Bmw keeps the
        // engaged red while its booking text is still shown.
        const QList<Atteso> attesi{
            {alfa, dal + data::fmt::formatDateTime(primo), azzurro},
            {bmw, dal + data::fmt::formatDateTime(secondo), QColor(255, 0, 0)},
            {citroen, dal + data::fmt::formatDateTime(inCorso), azzurro},
            {dacia, QString(), QColor()},
        };
        for (const Atteso &a : attesi) {
            const int r = rowOf(v, rental::VeiId, a.id);
            QVERIFY(r > 0);
            QCOMPARE(v->textMatrix(r, rental::VeiPrenotato), a.testo);
            QCOMPARE(v->cellStyle(r, rental::VeiTarga).background, a.targa);
            // The booking cell is light blue only when it has text. An empty cell has no colour.
            QCOMPARE(v->cellStyle(r, rental::VeiPrenotato).background,
                     a.testo.isEmpty() ? QColor() : azzurro);
        }
        // Pins the text format: formatDateTime of the first booking reads as formatDate of its day
        // followed by " 09:30".
        QCOMPARE(v->textMatrix(rowOf(v, rental::VeiId, alfa), rental::VeiPrenotato),
                 QStringLiteral("Prenotato dal %1 09:30").arg(data::fmt::formatDate(primo.date())));
        // The engaged plate keeps its yellow bold text.
        QVERIFY(v->cellStyle(rowOf(v, rental::VeiId, bmw), rental::VeiTarga).bold);
        QVERIFY(!v->cellStyle(rowOf(v, rental::VeiId, alfa), rental::VeiTarga).bold);

        // Sorting by the booking column keeps each text with its colour and its vehicle.
        ui::ordinaGriglia(rental::VeiPrenotato, v, false);
        for (const Atteso &a : attesi) {
            // Rows move on sorting, so each vehicle is found again by key before its cells are
            // compared.
            const int r = rowOf(v, rental::VeiId, a.id);
            QCOMPARE(v->textMatrix(r, rental::VeiPrenotato), a.testo);
            QCOMPARE(v->cellStyle(r, rental::VeiTarga).background, a.targa);
        }

        // A booking in the pairing window's own time: none yet for the Dacia, one made meanwhile
        // appears at the next search.
        prenota(dacia, rossi, secondo, secondo.addDays(1));
        // An empty vehicle search reloads the list. The booking made after opening now shows the
        // Dacia's booking start.
        search(&w, 1, QString());
        QCOMPARE(v->textMatrix(rowOf(v, rental::VeiId, dacia), rental::VeiPrenotato),
                 dal + data::fmt::formatDateTime(secondo));
    }

    // "Conferma contratto" on a vehicle a booking or a workshop stop holds now: refused naming it, the
    // contract window not opened. A booking ahead, or one cancelled, lets the vehicle go.
    void vehicleHeldNowIsNotHandedOver_data()
    {
        // Each row gives a case prepared below and whether the contract window must open.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("consegnato");
        QTest::newRow("booked now") << "prenotato adesso" << false;
        // Even a booking held by the customer chosen in the window blocks the handover.
        QTest::newRow("booked now, by the customer chosen") << "prenotato adesso dal cliente" << false;
        QTest::newRow("in the workshop today") << "in officina" << false;
        QTest::newRow("booked from tomorrow") << "prenotato da domani" << true;
        QTest::newRow("booking cancelled") << "annullata" << true;
        QTest::newRow("booking ended an hour ago") << "finita" << true;
    }
    void vehicleHeldNowIsNotHandedOver()
    {
        QFETCH(QString, caso);
        QFETCH(bool, consegnato);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 rossi = addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("333"));
        const qint64 verdi = addCustomer(QStringLiteral("Verdi Luca"), QStringLiteral("347"));
        const qint64 fiat =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        const QDateTime ora = adesso();
        // Bookings running now are made two hours ago, start an hour ago and end in two days. The
        // ended one runs from two hours ago to one hour ago.
        const QDateTime prima = ora.addSecs(-7200);
        qint64 prenotazione = 0;
        if (caso.startsWith(QStringLiteral("prenotato adesso")))
            prenotazione = prenota(fiat, caso.endsWith(QStringLiteral("cliente")) ? rossi : verdi,
                                   ora.addSecs(-3600), ora.addDays(2), prima);
        else if (caso == QStringLiteral("prenotato da domani"))
            prenotazione = prenota(fiat, verdi, ora.addDays(1), ora.addDays(2));
        else if (caso == QStringLiteral("annullata")) {
            prenotazione = prenota(fiat, verdi, ora.addSecs(-3600), ora.addDays(2), prima);
            rental::annullaPrenotazione(db(), prenotazione, QStringLiteral("rinuncia"));
        } else if (caso == QStringLiteral("finita"))
            prenotazione = prenota(fiat, verdi, prima, ora.addSecs(-3600), prima.addSecs(-60));
        else
            db().run(QStringLiteral("INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, "
                                    "Data_intervento) VALUES (?, 'Tagliando', ?)"),
                     {fiat, data::fmt::dateToDb(ora.date())});

        Collega w;
        open(w);
        // Rossi is chosen in every case. The only vehicle, the Fiat, is the default vehicle
        // choice.
        clickRow(customers(&w), rowOf(customers(&w), rental::CliId, rossi));
        QCOMPARE(text(&w, "Label1(1)").toLongLong(), fiat);
        // Not engaged: the button is on, the refusal comes with the reason.
        QVERIFY(confirm(&w)->isEnabled());
        bool aperto = false;
        // The lambda closes any contract window that opens, without saving, so the handed-over
        // cases end with no contract.
        QTimer::singleShot(0, this, [&] {
            if (auto *d = QApplication::activeModalWidget(); d && d != &w) {
                aperto = true;
                d->close();
            }
        });
        QTest::mouseClick(confirm(&w), Qt::LeftButton);
        // The contract window opens exactly when the vehicle is not held now.
        QCOMPARE(aperto, consegnato);
        if (consegnato) {
            QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        } else {
            QCOMPARE(MB::shown().size(), 1);
            const QString msg = MB::shown().first().text;
            QVERIFY2(msg.startsWith(QStringLiteral("ATTENZIONE!! ")), qPrintable(msg));
            QVERIFY2(msg.contains(QStringLiteral("AB123CD")), qPrintable(msg));
            QVERIFY2(msg.endsWith(QStringLiteral("CONTRATTO NON APERTO: SCEGLIERE UN ALTRO VEICOLO")),
                     qPrintable(msg));
            // A booking refusal names the booking number and its customer. A workshop refusal
            // names the intervention type instead.
            if (prenotazione != 0) {
                QVERIFY2(msg.contains(QStringLiteral("prenotazione n. %1").arg(prenotazione)),
                         qPrintable(msg));
                QVERIFY2(msg.contains(caso.endsWith(QStringLiteral("cliente"))
                                          ? QStringLiteral("Rossi Mario")
                                          : QStringLiteral("Verdi Luca")),
                         qPrintable(msg));
            } else {
                QVERIFY2(msg.contains(QStringLiteral("Tagliando")), qPrintable(msg));
            }
            // The vehicle stays chosen, the list shown as it is now.
            QCOMPARE(text(&w, "Label1(1)").toLongLong(), fiat);
            QVERIFY(w.isVisible());
        }
        // No contract is written in any case: refused cases never open the window and the others
        // close it unsaved.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt(), 0);
    }

    // A booking ahead lets the vehicle be paired, but the contract window refuses an agreed return
    // that runs into it, naming it, and writes nothing; a return at the booking's very start is
    // saved (periods are half-open).
    void contractRunningIntoABookingIsRefused_data()
    {
        // Positive hours put the agreed return inside the booking, negative ones before it. Zero
        // lands exactly on its start.
        QTest::addColumn<int>("oreDopoInizio"); // the agreed return against the booking's start
        QTest::addColumn<bool>("salvato");
        QTest::newRow("return a day into the booking") << 24 << false;
        QTest::newRow("return an hour into the booking") << 1 << false;
        QTest::newRow("return at the booking's start") << 0 << true;
        QTest::newRow("return a day before") << -24 << true;
    }
    void contractRunningIntoABookingIsRefused()
    {
        QFETCH(int, oreDopoInizio);
        QFETCH(bool, salvato);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 rossi = addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("333"));
        const qint64 bianchi = addCustomer(QStringLiteral("Bianchi Anna"), QStringLiteral("347"));
        const qint64 fiat =
            addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"), 1000);
        const QDate oggi = QDate::currentDate();
        // Bianchi's booking starts three days ahead at 10:00 and lasts two days. For 1, the return
        // is that day at 11:00.
        const QDateTime inizio(oggi.addDays(3), QTime(10, 0));
        const qint64 prenotazione = prenota(fiat, bianchi, inizio, inizio.addDays(2));

        Collega w;
        open(w);
        clickRow(customers(&w), rowOf(customers(&w), rental::CliId, rossi));
        // A booking ahead does not hold the vehicle now, so pairing Rossi with the Fiat stays
        // allowed.
        QVERIFY(confirm(&w)->isEnabled());
        QString rifiuto;
        bool ancoraAperta = false;
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<rental::Dettaglio_noleggio *>(QApplication::activeModalWidget());
            if (!d)
                return;
            // Out today at 00:00 (or now, whichever the contract takes), back as the row says.
            child<QLineEdit>(d, "Text1(0)")->setText(data::fmt::formatDate(oggi));
            child<QLineEdit>(d, "Text1(1)")->setText(QStringLiteral("00:00"));
            child<QLineEdit>(d, "Text1(3)")
                ->setText(data::fmt::formatDateTime(inizio.addSecs(qint64(oreDopoInizio) * 3600)));
            d->salva();
            // A closed contract window after salva() means the contract was saved. A still-open
            // one means it was refused.
            ancoraAperta = d->isVisible();
            if (!MB::shown().isEmpty())
                rifiuto = MB::shown().first().text;
            if (ancoraAperta)
                d->reject();
        });
        QTest::mouseClick(confirm(&w), Qt::LeftButton);
        const int contratti = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt();
        if (salvato) {
            QVERIFY2(rifiuto.isEmpty(), qPrintable(rifiuto));
            QCOMPARE(contratti, 1);
            QVERIFY(!ancoraAperta);
        } else {
            // A refused contract leaves the window open and writes nothing.
            QVERIFY(ancoraAperta);
            QCOMPARE(contratti, 0);
            // The refusal names the booking, its customer and its start.
            QVERIFY2(rifiuto.contains(QStringLiteral("prenotazione n. %1 di Bianchi Anna").arg(prenotazione)),
                     qPrintable(rifiuto));
            QVERIFY2(rifiuto.contains(data::fmt::formatDateTime(inizio)), qPrintable(rifiuto));
            // A refused contract must not leave the vehicle flagged as engaged.
            QVERIFY(!rental::veicoloImpegnato(db(), fiat));
        }
        // The booking is untouched either way.
        QCOMPARE(rental::leggiPrenotazione(db(), prenotazione)->stato, rental::StatoPrenotazione::Attiva);
    }

    void goToListOption_data()
    {
        // Check1 decides what happens after the contract window closes.
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked: list opens, pairing closes") << true;
        QTest::newRow("not ticked: pairing stays") << false;
    }
    void goToListOption()
    {
        QFETCH(bool, ticked);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("347"));
        addVehicle(QStringLiteral("Fiat"), QStringLiteral("Panda"), QStringLiteral("AB123CD"));
        Collega w;
        int listOpened = 0;
        bool pairingOpenWhenListed = true;
        // The callback stands in for opening the contract list. It counts the calls and records
        // whether the pairing window was still visible at that moment.
        w.setApriElencoContratti([&] {
            ++listOpened;
            pairingOpenWhenListed = w.isVisible();
        });
        open(w);
        child<QCheckBox>(&w, "Check1")->setChecked(ticked);
        QCOMPARE(child<QCheckBox>(&w, "Check1")->text(),
                 QStringLiteral("Alla Conferma vai direttamente al contratto"));
        // The contract window is rejected right away. With the option ticked, the list opens even
        // though nothing was saved.
        QTimer::singleShot(0, this, [] {
            if (auto *d = qobject_cast<rental::Dettaglio_noleggio *>(QApplication::activeModalWidget()))
                d->reject();
        });
        QTest::mouseClick(confirm(&w), Qt::LeftButton);
        if (ticked) {
            // QTRY waits because the list may be opened after the click returns, through the event
            // loop.
            QTRY_COMPARE(listOpened, 1);
            // The pairing window is already hidden when the list opens, not after.
            QVERIFY(!pairingOpenWhenListed);
            QVERIFY(!w.isVisible());
        } else {
            // A short wait gives a deferred call the chance to happen before the count is checked.
            QTest::qWait(20);
            QCOMPARE(listOpened, 0);
            QVERIFY(w.isVisible());
        }
    }

    void toolbarNoleggiaOpensThePairingWindow()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("347"));
        app::shell::MDIForm1 main;
        // The main window is wired and initialised as at start-up, so its toolbar buttons are
        // connected.
        app::shell::wireMainWindow(main);
        main.inizializza();
        // Toolbar button 8 is the one labelled "&Noleggia", whose "&" marks N as its shortcut
        // letter.
        auto *noleggia = main.button(8);
        QCOMPARE(noleggia->text(), QStringLiteral("&Noleggia"));
        QVERIFY(noleggia->isEnabled());
        QString opened, customer;
        bool modal = false;
        // The pairing window opens modally from the click, so the timer reads it inside its loop
        // and closes it.
        QTimer::singleShot(0, this, [&] {
            if (auto *m = QApplication::activeModalWidget()) {
                opened = m->objectName();
                modal = m->isModal();
                customer = m->findChild<QLabel *>(QStringLiteral("Label2(0)"))->text();
                m->close();
            }
        });
        noleggia->click();
        QCOMPARE(opened, QStringLiteral("Collega"));
        QVERIFY(modal);
        // The only customer's banner, in capitals, shows the window opened with its first row
        // chosen.
        QVERIFY(customer.startsWith(QStringLiteral("ROSSI MARIO")));
    }
};

QTEST_MAIN(TestCollega)
#include "tst_collega.moc"
