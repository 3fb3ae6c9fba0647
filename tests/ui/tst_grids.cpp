// The list grid and its shared routines: twips, heading, selection, colouring, sorting, search.
#include "ui/flexgrid.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using ui::FlexGrid;

namespace {

// Column 1 holds the names, column 2 numbers written as the windows write them.
void fillSample(FlexGrid &g)
{
    // The cells go row by row, four per row, so cell (r, c) sits at index r * 4 + c. For example,
    // index 18 is row 4, column 2, the "2,5" entry; column 0 stays empty and column 3 holds the
    // key.
    std::vector<QString> t{
        QString(), QStringLiteral("Rossi Mario"),    QStringLiteral("10"),  QStringLiteral("1"),
        QString(), QStringLiteral("Bianchi Luca"),   QStringLiteral("9"),   QStringLiteral("2"),
        QString(), QStringLiteral("Verdi Anna"),     QStringLiteral("100"), QStringLiteral("3"),
        QString(), QStringLiteral("d'Amico Giulia"), QStringLiteral("abc"), QStringLiteral("4"),
        QString(), QStringLiteral("Esposito Ugo"),   QStringLiteral("2,5"), QStringLiteral("5"),
    };
    g.grid()->fill(5, 4, std::move(t));
    // The headings become grid row 0, so model row r is grid row r + 1 in every FlexGrid call.
    g.grid()->setHeadings(
        {QString(), QStringLiteral("Nome"), QStringLiteral("Valore"), QStringLiteral("Id")});
}

// Starts at 1 to skip the heading row. rows() counts that row, so five data rows give 6.
QStringList column(const FlexGrid &g, int col)
{
    QStringList out;
    for (int r = 1; r < g.rows(); ++r)
        out << g.textMatrix(r, col);
    return out;
}

} // namespace

class TestGrids : public QObject
{
    Q_OBJECT
private slots:
    void modelTester();
    void twipsAndHeading();
    void selezionaPrimaRiga();
    void coloraCellaAndBold();
    void ordinaGriglia_data();
    void ordinaGriglia();
    void ordinaGrigliaKeepsStylesAndKeys();
    void stylesInBulk();
    void stylesFollowRowsAndColumns();
    void trovaInGriglia_data();
    void trovaInGriglia();
    void trovaInGrigliaNotFoundKeepsSelection();
    void conducenti();
};

// QAbstractItemModelTester checks every change notification of the model as it happens and fails
// the test on an inconsistent one. Each reshaping call below is therefore a check of its own.
void TestGrids::modelTester()
{
    FlexGrid g;
    QAbstractItemModelTester tester(g.grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    fillSample(g);
    QCOMPARE(g.rows(), 6);
    g.grid()->appendRow({QString(), QStringLiteral("Neri"), QStringLiteral("7"), QStringLiteral("6")});
    // Traced: fill gives 5 data rows, appendRow 6 and removeRows 5. Then come 5 columns, 8 rows
    // and back to 3 before the sort.
    g.grid()->removeRows(0, 1);
    g.grid()->setColumnCount(5);
    g.grid()->setRowCount(8);
    g.grid()->setRowCount(3);
    g.grid()->sort(2, Qt::DescendingOrder);
    g.grid()->setEditableColumns({1});
    // cellEdited carries the old text at argument 2 and the new text at argument 3. Only the edit
    // through setData emits it.
    QSignalSpy edited(g.grid(), &ui::GridModel::cellEdited);
    const QModelIndex cell = g.grid()->index(0, 1);
    // Only column 1 was made editable, so column 2 of the same row stays read-only.
    QVERIFY(g.grid()->flags(cell) & Qt::ItemIsEditable);
    QVERIFY(!(g.grid()->flags(g.grid()->index(0, 2)) & Qt::ItemIsEditable));
    const QString before = g.grid()->text(0, 1);
    QVERIFY(g.grid()->setData(cell, QStringLiteral("Gialli")));
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.at(0).at(2).toString(), before);
    QCOMPARE(edited.at(0).at(3).toString(), QStringLiteral("Gialli"));
    g.grid()->setText(0, 1, QStringLiteral("Blu")); // the program's own writes are no edits
    QCOMPARE(edited.size(), 1);
    g.grid()->clear(3);
    // After clear(3) only the heading row is counted.
    QCOMPARE(g.rows(), 1);
}

void TestGrids::twipsAndHeading()
{
    FlexGrid g;
    fillSample(g);
    // The assertions fix 15 twips per pixel: 1500 twips are 100 pixels, and 300 are 20.
    g.setColWidthTwips(1, 1500);
    QCOMPARE(g.columnWidth(1), 100);
    QCOMPARE(g.colWidthTwips(1), 1500);
    g.setColWidthTwips(3, 0); // the key column: hidden
    QVERIFY(g.isColumnHidden(3));
    QCOMPARE(g.colWidthTwips(3), 0);
    QCOMPARE(g.textMatrix(3, 3), QStringLiteral("3")); // still readable
    // Giving a width again shows the hidden column.
    g.setColWidthTwips(3, 300);
    QVERIFY(!g.isColumnHidden(3));
    QCOMPARE(g.columnWidth(3), 20);

    QCOMPARE(g.textMatrix(0, 1), QStringLiteral("Nome"));
    g.setTextMatrix(0, 2, QStringLiteral("Importo"));
    QCOMPARE(g.grid()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Importo"));
    QCOMPARE(g.textMatrix(1, 2), QStringLiteral("10")); // row 1 is the first data row
    // setRows counts the heading row too, so 3 leaves 2 model rows.
    g.setRows(3);
    QCOMPARE(g.rows(), 3);
    QCOMPARE(g.grid()->rowCount(), 2);
    // The heading becomes bold both in the grid's row 0 and in the view's header font.
    ui::intestazioneGrassetto(&g);
    for (int c = 0; c < g.cols(); ++c)
        QVERIFY(g.cellBold(0, c));
    QVERIFY(g.grid()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
}

void TestGrids::selezionaPrimaRiga()
{
    // A grid with columns but no data rows keeps row 0 and selects nothing. On the filled grid the
    // current row moves from 4 back to the first data row, and only that row is selected.
    FlexGrid empty;
    empty.setCols(3);
    ui::selezionaPrimaRiga(&empty); // errors ignored: nothing to select
    QCOMPARE(empty.row(), 0);
    QVERIFY(empty.selectedGridRows().isEmpty());

    FlexGrid g;
    fillSample(g);
    g.setCurrent(4, 2);
    ui::selezionaPrimaRiga(&g);
    QCOMPARE(g.row(), 1);
    QCOMPARE(g.selectedGridRows(), QList<int>{1});
}

void TestGrids::coloraCellaAndBold()
{
    FlexGrid g;
    fillSample(g);
    // VB colour numbers: &HFF = red, &HFFFFFF = white.
    ui::coloraCella(&g, QStringLiteral("255"), QStringLiteral("16777215"), 2, true, 3);
    QCOMPARE(g.row(), 3);
    QCOMPARE(g.col(), 2);
    const auto style = g.cellStyle(3, 2);
    QCOMPARE(style.background, QColor(255, 0, 0));
    QCOMPARE(style.foreground, QColor(255, 255, 255));
    QVERIFY(style.bold);
    // Model row 2 is grid row 3.
    QCOMPARE(g.grid()->data(g.grid()->index(2, 2), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    // Only the named cell changes: its neighbour in column 1 stays plain.
    QVERIFY(!g.cellBold(3, 1));
    QCOMPARE(ui::vbColor(0xC0FFC0), QColor(0xC0, 0xFF, 0xC0));
    QCOMPARE(ui::vbColor(0x808000), QColor(0x00, 0x80, 0x80));
}

void TestGrids::ordinaGriglia_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("expected");
    // Column 2 compares as numbers with a decimal comma, so 2,5 < 9 < 10 < 100, and text that is
    // no number goes after them. Descending reverses the whole order, text first.
    QTest::newRow("numbers as numbers, then text")
        << 2 << false << QStringList{"2,5", "9", "10", "100", "abc"};
    QTest::newRow("descending") << 2 << true << QStringList{"abc", "100", "10", "9", "2,5"};
    // Case is ignored for text, so the entry starting with a lower-case d lands between B and E.
    QTest::newRow("text ignores case")
        << 1 << false
        << QStringList{"Bianchi Luca", "d'Amico Giulia", "Esposito Ugo", "Rossi Mario", "Verdi Anna"};
}

void TestGrids::ordinaGriglia()
{
    QFETCH(int, col);
    QFETCH(bool, descending);
    QFETCH(QStringList, expected);
    FlexGrid g;
    QAbstractItemModelTester tester(g.grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    fillSample(g);
    ui::ordinaGriglia(col, &g, descending);
    QCOMPARE(column(g, col), expected);
    // The sorted column becomes the current column.
    QCOMPARE(g.col(), col);
}

void TestGrids::ordinaGrigliaKeepsStylesAndKeys()
{
    FlexGrid g;
    fillSample(g);
    // The style goes on grid row 1, the row with key 1 and value 10.
    g.setCellStyle(1, 1, Qt::red, Qt::black, true); // Rossi, key 1
    g.setCurrent(1, 1);
    ui::ordinaGriglia(2, &g, false);
    // Rows move whole: Rossi (10) is now the third row, with its key and its colour.
    QCOMPARE(g.textMatrix(3, 1), QStringLiteral("Rossi Mario"));
    QCOMPARE(g.textMatrix(3, 3), QStringLiteral("1"));
    QCOMPARE(g.cellStyle(3, 1).background, QColor(Qt::red));
    QVERIFY(g.cellBold(3, 1));
    // Bold did not stay at position 1, which now holds the "2,5" row: styles belong to rows, not
    // to positions.
    QVERIFY(!g.cellBold(1, 1));
}

void TestGrids::stylesInBulk()
{
    FlexGrid g;
    QAbstractItemModelTester tester(g.grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const ui::GridModel::CellStyle red{Qt::red, Qt::yellow, true};
    // Styles(3, 2) matches the 3 x 2 fill below and takes model rows and columns. add hands out
    // one number per distinct style, with 0 for the plain one, and set takes either a number or a
    // style.
    ui::GridModel::Styles styles(3, 2);
    const quint32 n = styles.add(red);
    QCOMPARE(styles.add({QColor(Qt::red), QColor(Qt::yellow), true}), n); // one number per style
    QCOMPARE(styles.add({}), 0u);                                         // plain
    styles.set(0, 1, n);
    styles.set(2, 1, {Qt::blue, QColor(), false});
    styles.set(5, 1, n); // outside the table: ignored
    std::vector<QString> t{QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("b"),
                           QStringLiteral("2"), QStringLiteral("c"), QStringLiteral("3")};
    g.grid()->fill(3, 2, std::move(t), std::move(styles));
    const auto *m = g.grid();
    // Styled cells answer the background, foreground and font roles. Unstyled cells return an
    // invalid QVariant for them.
    QCOMPARE(m->data(m->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::yellow));
    QVERIFY(m->data(m->index(0, 1), Qt::FontRole).value<QFont>().bold());
    QVERIFY(!m->data(m->index(1, 1), Qt::BackgroundRole).isValid());
    QVERIFY(!m->data(m->index(0, 0), Qt::FontRole).isValid());
    // cellStyle takes grid rows, so row 3 is model row 2, set to blue above with no foreground.
    QCOMPARE(g.cellStyle(3, 1).background, QColor(Qt::blue));
    QVERIFY(!g.cellStyle(3, 1).foreground.isValid());

    // The cell-by-cell calls work on top of a bulk fill, and a plain fill forgets every style.
    g.setCellStyle(2, 0, Qt::green, Qt::black, false);
    QCOMPARE(g.cellStyle(2, 0).background, QColor(Qt::green));
    QCOMPARE(g.cellStyle(1, 1).background, QColor(Qt::red));
    g.grid()->fill(3, 2, {});
    QVERIFY(!g.cellStyle(1, 1).background.isValid());
    QVERIFY(!g.cellStyle(2, 0).background.isValid());
}

// Styles are kept per model cell and move with their rows: removing row 0 shifts the red cell from
// row 1 to row 0. A removed column or row loses its style, and growing back brings none, so column
// 3 and row 4 return plain.
void TestGrids::stylesFollowRowsAndColumns()
{
    FlexGrid g;
    QAbstractItemModelTester tester(g.grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    fillSample(g); // 5 rows x 4 columns
    auto *m = g.grid();
    m->setCellStyle(1, 1, {Qt::red, QColor(), false});  // Bianchi
    m->setCellStyle(3, 3, {Qt::blue, QColor(), false}); // d'Amico's key
    m->removeRows(0, 1);                                // Rossi goes
    QCOMPARE(m->cellStyle(0, 1).background, QColor(Qt::red));
    m->setColumnCount(3); // the key column goes, with its colour
    m->setColumnCount(4);
    QVERIFY(!m->cellStyle(2, 3).background.isValid());
    QCOMPARE(m->cellStyle(0, 1).background, QColor(Qt::red));
    // The appended row starts plain.
    m->appendRow({QString(), QStringLiteral("Neri")});
    QVERIFY(!m->cellStyle(4, 1).background.isValid());
    // setRowStyle styles the whole row, columns 0 and 3 included, and clearStyles at the end drops
    // every style.
    m->setRowStyle(4, {Qt::green, QColor(), true});
    QCOMPARE(m->cellStyle(4, 3).background, QColor(Qt::green));
    QVERIFY(m->cellStyle(4, 0).bold);
    m->setRowCount(2);
    m->setRowCount(5);
    QVERIFY(!m->cellStyle(4, 3).background.isValid());
    QCOMPARE(m->cellStyle(0, 1).background, QColor(Qt::red));
    m->clearStyles();
    QVERIFY(!m->cellStyle(0, 1).background.isValid());
}

// The search looks in column 1 only, case-sensitive and by substring, and returns the grid row of
// the first match or -1. "i" occurs in several names, and the first data row wins.
void TestGrids::trovaInGriglia_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::newRow("whole") << "Verdi Anna" << 3;
    QTest::newRow("substring") << "Luca" << 2;
    QTest::newRow("first of several") << "i" << 1;
    QTest::newRow("case-sensitive") << "rossi" << -1;
    QTest::newRow("other column only") << "100" << -1;
}

void TestGrids::trovaInGriglia()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    FlexGrid g;
    fillSample(g);
    g.resize(300, 200);
    QCOMPARE(ui::trovaInGriglia(&g, text), row);
    // Only a found row is checked. The model index uses row - 1 because of the heading row.
    if (row > 0) {
        QCOMPARE(g.row(), row);
        QCOMPARE(g.selectedGridRows(), QList<int>{row});
        // The whole row is selected, up to the last column.
        QVERIFY(g.selectionModel()->isSelected(g.grid()->index(row - 1, g.cols() - 1)));
    }
}

// setCurrent takes a grid row, while selectRow is the view's own call on model row 3, which is
// grid row 4. Both point at the same row, and a failed search must leave the current row and the
// selection as they were.
void TestGrids::trovaInGrigliaNotFoundKeepsSelection()
{
    FlexGrid g;
    fillSample(g);
    g.setCurrent(4, 1);
    g.selectRow(3);
    QCOMPARE(ui::trovaInGriglia(&g, QStringLiteral("Nessuno")), -1);
    QCOMPARE(g.row(), 4);
    QCOMPARE(g.selectedGridRows(), QList<int>{4});
}

// Widths are twips rounded to whole pixels at 15 twips each: 1000 twips are 66.67 pixels, stored
// as 67 and read back as 1005. With false, column 1 is 3405 (227 pixels). Column 6 is hidden,
// column 2 right-aligned, and the heading is not made bold.
void TestGrids::conducenti()
{
    FlexGrid g;
    ui::impostaGrigliaConducenti(&g, true);
    QCOMPARE(g.textMatrix(0, 1), QStringLiteral("Conducente Ausiliare"));
    QCOMPARE(g.textMatrix(0, 3), QStringLiteral("Città"));
    QCOMPARE(g.colWidthTwips(0), 300);
    QCOMPARE(g.colWidthTwips(1), 3000);
    QCOMPARE(g.colWidthTwips(5), 1005); // 1000 twips round to whole pixels
    QVERIFY(g.isColumnHidden(6));
    QVERIFY(!g.cellBold(0, 1));
    QVERIFY(g.grid()->columnAlignment(2) & Qt::AlignRight);
    ui::impostaGrigliaConducenti(&g, false);
    QCOMPARE(g.colWidthTwips(1), 3405);
    QCOMPARE(g.colWidthTwips(2), 1995); // 133 pixels
}

// QTEST_MAIN runs each private slot in order, and each data row separately.
QTEST_MAIN(TestGrids)
#include "tst_grids.moc"
