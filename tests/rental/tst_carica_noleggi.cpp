// The contract list driven as the operator drives it, on a data folder with three contracts (two
// out, one returned): order, markers and counters, the searches, the detail tabs, sorting, the
// pop-up menu and deletion, the attachments, the drivers button, the contract window on a double
// click, and the entry that shows given contracts.
#include "tests/common/fake_program.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/rental/contratti_campione.h"

#include "app/shell/mdi_form1.h"
#include "app/shell/wiring.h"
#include "rental/ausiliare.h"
#include "rental/carica_noleggi.h"
#include "rental/contract_list.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/griglia.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace campione;
using namespace rental::lista;
using rental::Carica_noleggi;
using MB = ui::MessageBox;

class TestCaricaNoleggi : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // These ids are zero until init fills them again for each test.
    qint64 m_rossi = 0, m_bianchi = 0, m_abate = 0;    // customers
    qint64 m_punto = 0, m_corsa = 0, m_fiesta = 0;     // vehicles
    qint64 m_cRossi = 0, m_cBianchi = 0, m_cAbate = 0; // contracts; Abate's is returned

    // Finds a control by objectName. A missing name gives a warning that names it, and returns
    // null.
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        auto *c = w->findChild<T *>(QString::fromUtf8(name));
        if (!c)
            qWarning("manca il controllo %s", name);
        return c;
    }
    // With no name given, the grid is the main contract list.
    static ui::FlexGrid *grid(QWidget *w, const char *name = "MSFlexGrid1")
    {
        return child<ui::FlexGrid>(w, name);
    }
    static QString text(QWidget *w, const char *name) { return child<QLabel>(w, name)->text(); }

    // Clicks, key presses and focus checks need the window shown and active, so each test opens it
    // with this first.
    static void open(QWidget &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

    // Row 0 holds the headings. The ids come from the hidden contract column in display order, so
    // a comparison checks sorting as well as content.
    static QList<qint64> ids(ui::FlexGrid *g)
    {
        QList<qint64> out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->textMatrix(r, ColIdNoleggio).toLongLong();
        return out;
    }

    // Returns -1 when the contract is not in the list, as after a deletion.
    static int rowOf(ui::FlexGrid *g, qint64 id)
    {
        for (int r = 1; r < g->rows(); ++r)
            if (g->textMatrix(r, ColIdNoleggio).toLongLong() == id)
                return r;
        return -1;
    }

    // Grid row numbers count the heading as row 0 while the model does not, so grid row 1 is model
    // row 0. Scrolling first keeps the cell's rectangle inside the viewport.
    static QPoint centre(ui::FlexGrid *g, int row, int col = 1)
    {
        const QModelIndex i = g->grid()->index(row - 1, col);
        g->scrollTo(i);
        return g->visualRect(i).center();
    }

    // A plain left click at the centre of the row's first visible cell.
    static void select(ui::FlexGrid *g, int row)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre(g, row));
    }

    // A double click as the mouse makes it: press, release, the double click, release.
    static void doubleClick(ui::FlexGrid *g, int row, int col = 1)
    {
        const QPoint p = centre(g, row, col);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, p);
    }

    // Right button on a row: `act` sees the pop-up menu as it is shown and may pick an entry.
    static bool popUp(ui::FlexGrid *g, int row, const std::function<void(QMenu *)> &act)
    {
        // Reports whether a menu appeared at all, so a test can tell "no pop-up" apart from
        // "nothing chosen".
        bool seen = false;
        // The menu runs its own loop: the timer fires inside it, and dies with this function.
        QTimer timer;
        timer.setSingleShot(true);
        // sendEvent blocks while the menu runs its loop. The zero-delay timer fires inside that
        // loop, when the menu is the active pop-up.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen = true;
            act(menu);
            // If act left the menu open, it is closed so that the menu's loop ends and sendEvent
            // returns.
            if (menu->isVisible())
                menu->close();
        });
        // The timer is started before the event is sent, so its timeout is queued before the menu
        // opens.
        timer.start(0);
        const QPoint p = centre(g, row);
        // A mouse-type context event at the cell's centre, with the global position mapped from
        // the viewport.
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, g->viewport()->mapToGlobal(p));
        QApplication::sendEvent(g->viewport(), &e);
        return seen;
    }

    // The entry must exist and be enabled. It is made the active action and then Return is
    // pressed, as a keyboard user would.
    static void choose(QMenu *menu, const char *action)
    {
        auto *a = menu->findChild<QAction *>(QString::fromUtf8(action));
        QVERIFY(a && a->isEnabled());
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    }

private slots:
    void init()
    {
        // The message box log is cleared first, so each test sees only the boxes it caused.
        MB::clearShown();
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        m_rossi = cliente(QStringLiteral("Rossi Mario"));
        m_bianchi = cliente(QStringLiteral("Bianchi Anna"));
        m_abate = cliente(QStringLiteral("Abate Luca"));
        m_punto = veicolo(QStringLiteral("Fiat"), QStringLiteral("Punto"), QStringLiteral("AB123CD"));
        m_corsa = veicolo(QStringLiteral("Opel"), QStringLiteral("Corsa"), QStringLiteral("EF456GH"));
        m_fiesta = veicolo(QStringLiteral("Ford"), QStringLiteral("Fiesta"), QStringLiteral("IL789MN"));
        m_cRossi = noleggio(m_rossi, m_punto);
        m_cBianchi = noleggio(m_bianchi, m_corsa, 2);
        m_cAbate = noleggio(m_abate, m_fiesta, 3);
        // Abate's contract is closed here, which leaves two open contracts and one returned.
        restituisci(m_cAbate);
    }

    void cleanup()
    {
        // The print hook is static and outlives the window, so it is cleared here to keep
        // customerPictures' fake printer out of later tests.
        Carica_noleggi::setStampaImmagine({});
        m_env.reset();
    }

    void openingListsOpenFirstWithMarkersAndCounters()
    {
        Carica_noleggi w;
        open(w);
        auto *g = grid(&w);
        QAbstractItemModelTester tester(g->grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(w.objectName(), QStringLiteral("Carica_noleggi"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Lista Contratti"));
        QVERIFY(MB::shown().isEmpty());

        // Open contracts first, by customer; the returned one last.
        QCOMPARE(g->cols(), 34);
        // Bianchi comes before Rossi in the open group, and the returned contract of Abate comes
        // last even though his name sorts first.
        QCOMPARE(ids(g), (QList<qint64>{m_cBianchi, m_cRossi, m_cAbate}));
        // Open rows have an empty marker on the open colour. The returned row shows "C" on the
        // closed colour.
        for (int r : {1, 2}) {
            QCOMPARE(g->textMatrix(r, ColMarcatore), QString());
            QCOMPARE(g->cellStyle(r, ColMarcatore).background, rental::coloreVerdeAperto());
        }
        QCOMPARE(g->textMatrix(3, ColMarcatore), QStringLiteral("C"));
        QCOMPARE(g->cellStyle(3, ColMarcatore).background, rental::coloreRosaChiuso());
        QCOMPARE(g->textMatrix(3, ColConsegnata), QStringLiteral("Sì"));
        QCOMPARE(g->textMatrix(1, ColCliente), QStringLiteral("Bianchi Anna"));
        QCOMPARE(g->textMatrix(2, ColTarga), QStringLiteral("AB123CD"));

        // The counters show all contracts, open ones and returned ones: 3, 2 and 1.
        QCOMPARE(text(&w, "Label1(0)"), QStringLiteral("3"));
        QCOMPARE(text(&w, "Label1(1)"), QStringLiteral("2"));
        QCOMPARE(text(&w, "Label1(2)"), QStringLiteral("1"));

        // Headings, widths and the hidden key columns.
        QCOMPARE(g->textMatrix(0, ColCliente), QStringLiteral("Cliente"));
        // The total heading keeps its trailing space. The widths are given in twips and turned
        // into pixels by the grid.
        QCOMPARE(g->textMatrix(0, ColTotale), QStringLiteral("Totale "));
        QCOMPARE(g->columnWidth(ColCliente), ui::FlexGrid::twipsToPixels(2000));
        for (int c : {ColIdCliente, ColIdNoleggio, ColIdVeicolo, ColAltro})
            QVERIFY(g->isColumnHidden(c));
        QCOMPARE(g->rowHeight(0), ui::FlexGrid::twipsToPixels(450));
        QCOMPARE(g->toolTip(),
                 QStringLiteral(
                     "Doppio Click=Consegna Veicolo/Modifica contratto, Tasto destro=Prolunga contratto"));

        // The first row is selected and its contract is on the tabs.
        QCOMPARE(g->row(), 1);
        QCOMPARE(text(&w, "Label6").toLongLong(), m_cBianchi);
        QCOMPARE(text(&w, "Label5").toLongLong(), m_bianchi);
        QCOMPARE(text(&w, "Label7").toLongLong(), m_corsa);
        QCOMPARE(text(&w, "Label14"), QStringLiteral("1"));
        QCOMPARE(child<QTabWidget>(&w, "TabRicerca")->currentIndex(), 0);
        QCOMPARE(child<QTabWidget>(&w, "TabDettaglio")->currentIndex(), 0);
        // The status strip is red for the open contract on show.
        QCOMPARE(child<QFrame>(&w, "Stato")->palette().color(QPalette::Window), QColor(0xFF, 0x00, 0x00));
        auto *drivers = child<QPushButton>(&w, "Command8");
        QVERIFY(drivers->isVisible());
        QVERIFY(drivers->isEnabled());
        QCOMPARE(drivers->toolTip(), QStringLiteral("Altri Responsabili"));
    }

    // The counters follow the search: one contract found, one open and none returned for "ROSS".
    void textSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("customers");
        QTest::addColumn<QStringList>("counters");
        QTest::newRow("name fragment, any case")
            << "ROSS" << QStringList{"Rossi Mario"} << QStringList{"1", "1", "0"};
        // "789m" matches the plate IL789MN in any case, which finds Abate's returned contract.
        QTest::newRow("plate fragment") << "789m" << QStringList{"Abate Luca"} << QStringList{"1", "0", "1"};
        QTest::newRow("empty text: everything")
            << "" << QStringList{"Bianchi Anna", "Rossi Mario", "Abate Luca"} << QStringList{"3", "2", "1"};
        // "%" is matched as a plain character. No contract contains it, so nothing is found and
        // the full counts stay.
        QTest::newRow("wildcards are plain characters") << "%" << QStringList{} << QStringList{"3", "2", "1"};
    }

    void textSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, customers);
        QFETCH(QStringList, counters);
        Carica_noleggi w;
        open(w);
        auto *box = child<QLineEdit>(&w, "Text1");
        // The search box takes at most 20 characters.
        QCOMPARE(box->maxLength(), 20);
        box->setFocus();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return); // Enter presses "Cerca"
        auto *g = grid(&w);
        // When nothing is found, the message box is titled "CONTRATTO" and the grid keeps its
        // heading plus the three rows.
        if (customers.isEmpty()) {
            // Nothing found: the message, and the list as it was.
            QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("NESSUNA ELEMENTO TROVATO!")});
            QCOMPARE(MB::shown().at(0).title, QStringLiteral("CONTRATTO"));
            QCOMPARE(g->rows(), 4);
        } else {
            QVERIFY(MB::shown().isEmpty());
            QStringList names;
            for (int r = 1; r < g->rows(); ++r)
                names << g->textMatrix(r, ColCliente);
            QCOMPARE(names, customers);
            // After a search, the detail labels show the first row found.
            QCOMPARE(text(&w, "Label6").toLongLong(), g->textMatrix(1, ColIdNoleggio).toLongLong());
        }
        QCOMPARE((QStringList{text(&w, "Label1(0)"), text(&w, "Label1(1)"), text(&w, "Label1(2)")}),
                 counters);
    }

    void apostropheInSearch()
    {
        // A customer whose name holds an apostrophe, with a contract of his own. Searching "d'am"
        // must find only that contract and show no message.
        const qint64 c =
            noleggio(cliente(QStringLiteral("D'Amico Ugo")),
                     veicolo(QStringLiteral("Seat"), QStringLiteral("Ibiza"), QStringLiteral("ZZ000ZZ")));
        Carica_noleggi w;
        child<QLineEdit>(&w, "Text1")->setText(QStringLiteral("d'am"));
        child<QPushButton>(&w, "Command3")->click();
        QVERIFY(MB::shown().isEmpty());
        QCOMPARE(ids(grid(&w)), QList<qint64>{c});
    }

    void emptyArchive()
    {
        // With no contracts and no Agenda rows, opening the list shows the not-found message and
        // only the heading row. The counter is 0, the drivers button is hidden and no contract is
        // on the tabs.
        for (const char *t : {"DELETE FROM Noleggio_Veicolo", "DELETE FROM Agenda"})
            db().run(QString::fromUtf8(t));
        Carica_noleggi w;
        open(w);
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("NESSUNA ELEMENTO TROVATO!")});
        QCOMPARE(grid(&w)->rows(), 1);
        QCOMPARE(text(&w, "Label1(0)"), QStringLiteral("0"));
        QVERIFY(!child<QPushButton>(&w, "Command8")->isVisible());
        QVERIFY(text(&w, "Label6").isEmpty());
    }

    void otherSearchTabs()
    {
        Carica_noleggi w;
        open(w);
        auto *tabs = child<QTabWidget>(&w, "TabRicerca");
        QCOMPARE(tabs->tabText(1), QStringLiteral("Immetti la data da cercare"));
        // Switching to the date tab moves focus into the date box. QTRY_COMPARE waits for the
        // focus change.
        tabs->setCurrentIndex(1);
        QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "Text2"));
        // The calendar (number 13) writes into the date box, which adds its own "/" when typed.
        QVERIFY(ui::pickers::writeDate(13, QDate(2024, 3, 5)));
        QCOMPARE(child<QLineEdit>(&w, "Text2")->text(), QStringLiteral("05/03/2024"));
        child<QLineEdit>(&w, "Text2")->clear();
        QTest::keyClicks(child<QLineEdit>(&w, "Text2"), QStringLiteral("05032024"));
        QCOMPARE(child<QLineEdit>(&w, "Text2")->text(), QStringLiteral("05/03/2024"));
        // Enter searches the contracts that had their vehicle on that day: the two still out
        // (Abate's came back on the 4th), by customer.
        child<QLineEdit>(&w, "Text1")->setText(QStringLiteral("rossi"));
        child<QPushButton>(&w, "Command3")->click();
        QCOMPARE(grid(&w)->rows(), 2);
        // Enter in the date box searches the date over all contracts and does not keep the "rossi"
        // filter: both open contracts come back.
        QTest::keyClick(child<QLineEdit>(&w, "Text2"), Qt::Key_Return);
        QCOMPARE(ids(grid(&w)), (QList<qint64>{m_cBianchi, m_cRossi}));

        tabs->setCurrentIndex(2);
        auto *plate = child<QLineEdit>(&w, "Text3");
        QTRY_COMPARE(QApplication::focusWidget(), plate);
        // The plate box turns typed letters to capitals. Enter then finds Bianchi's car.
        QTest::keyClicks(plate, QStringLiteral("ef456gh"));
        QCOMPARE(plate->text(), QStringLiteral("EF456GH"));
        QTest::keyClick(plate, Qt::Key_Return);
        QCOMPARE(ids(grid(&w)), QList<qint64>{m_cBianchi});
    }

    void detailTabs()
    {
        // Two drivers, one written with extra spaces, which the drivers grid shows trimmed. Also
        // two attachments, of 1 and 2 March.
        conducente(m_cRossi, QStringLiteral("  Verdi Carlo "));
        conducente(m_cRossi, QStringLiteral("Neri Ada"));
        rental::aggiungiAllegato(db(), m_cRossi, QDate(2024, 3, 1), QStringLiteral("/tmp/vecchio.pdf"));
        rental::aggiungiAllegato(db(), m_cRossi, QDate(2024, 3, 2), QStringLiteral("/tmp/nuovo.pdf"));
        // The full card number is stored, and the customer tab must show only its last four
        // digits.
        db().run(QStringLiteral("UPDATE Anagrafica_Cliente SET Carta_credito = '4111 1111 1111 1234' "
                                "WHERE Id_Cliente = ?"),
                 {m_rossi});
        Carica_noleggi w;
        open(w);
        auto *g = grid(&w);
        select(g, rowOf(g, m_cRossi));
        QCOMPARE(text(&w, "Label6").toLongLong(), m_cRossi);
        // Label14 shows the selected row's grid number.
        QCOMPARE(text(&w, "Label14"), QString::number(rowOf(g, m_cRossi)));

        QCOMPARE(text(&w, "Cliente(0)"), QStringLiteral("Rossi Mario"));
        QCOMPARE(text(&w, "Cliente(1)"), QStringLiteral("Napoli"));
        QCOMPARE(text(&w, "Cliente(2)"), QStringLiteral("12/05/1980"));
        QCOMPARE(text(&w, "Cliente(6)"), QStringLiteral("**** **** **** 1234")); // as the registry shows it
        QCOMPARE(text(&w, "Cliente(10)"), QStringLiteral("U1234567"));
        QCOMPARE(text(&w, "Cliente(15)"), QStringLiteral("paga  sempre  puntuale")); // commas shown as spaces

        QCOMPARE(text(&w, "Noleggio(0)"), QStringLiteral("01/03/2024"));
        QCOMPARE(text(&w, "Noleggio(1)"), QStringLiteral("09:30"));
        QCOMPARE(text(&w, "Noleggio(3)"), QStringLiteral("04/03/2024 18:30"));
        QCOMPARE(text(&w, "Noleggio(9)"), QStringLiteral("€ 45,50"));
        QCOMPARE(text(&w, "Noleggio(12)"), QStringLiteral("€ 146,50"));
        QCOMPARE(text(&w, "Noleggio(21)"), QStringLiteral("4/4"));

        QCOMPARE(text(&w, "Veicolo(0)"), QStringLiteral("Fiat Punto"));
        QCOMPARE(text(&w, "Veicolo(1)"), QStringLiteral("AB123CD"));
        QCOMPARE(text(&w, "Veicolo(4)"), QStringLiteral("Impegnato"));
        QCOMPARE(text(&w, "Veicolo(5)"), QStringLiteral("telaio ZFA"));

        auto *tabs = child<QTabWidget>(&w, "TabDettaglio");
        // The tab titles carry the counts: two drivers, two files. The drivers title starts with a
        // space.
        QCOMPARE(tabs->tabText(3), QStringLiteral(" Altri Responsabili (2)"));
        auto *drivers = grid(&w, "MSFlexGrid2");
        // Three rows: the heading and the two drivers.
        QCOMPARE(drivers->rows(), 3);
        QCOMPARE(drivers->textMatrix(1, 1), QStringLiteral("Verdi Carlo"));
        QCOMPARE(drivers->textMatrix(1, 2), QStringLiteral("02/02/1990"));
        QCOMPARE(drivers->textMatrix(0, 1), QStringLiteral("Conducente Ausiliare"));
        QVERIFY(drivers->isColumnHidden(6));
        QCOMPARE(tabs->tabText(4), QStringLiteral("File Allegati (2)"));
        auto *files = grid(&w, "MSFlexGrid3");
        QCOMPARE(files->textMatrix(1, 2), QStringLiteral("/tmp/nuovo.pdf")); // newest first
        QCOMPARE(files->textMatrix(1, 1), QStringLiteral("02/03/2024"));

        // The returned contract: free vehicle, green strip, drivers button disabled, no drivers.
        select(g, rowOf(g, m_cAbate));
        QCOMPARE(text(&w, "Cliente(0)"), QStringLiteral("Abate Luca"));
        QCOMPARE(text(&w, "Noleggio(4)"), QStringLiteral("04/03/2024"));
        QCOMPARE(text(&w, "Noleggio(8)"), QStringLiteral("Nessun danno"));
        QCOMPARE(text(&w, "Veicolo(4)"), QStringLiteral("Libero"));
        QCOMPARE(child<QFrame>(&w, "Stato")->palette().color(QPalette::Window), QColor(0x00, 0xC0, 0x00));
        QVERIFY(!child<QPushButton>(&w, "Command8")->isEnabled());
        QCOMPARE(tabs->tabText(3), QStringLiteral(" Altri Responsabili (0)"));
        QCOMPARE(drivers->rows(), 1);
        QCOMPARE(tabs->tabText(4), QStringLiteral("File Allegati (0)"));

        // Moving with the keyboard selects as a click does.
        g->setFocus();
        // From Abate's row, which is last, Up moves to another contract. The labels and tabs
        // follow it just as a click would.
        QTest::keyClick(g, Qt::Key_Up);
        QCOMPARE(text(&w, "Label6").toLongLong(), g->textMatrix(g->row(), ColIdNoleggio).toLongLong());
        QCOMPARE(text(&w, "Cliente(0)"), g->textMatrix(g->row(), ColCliente));
        QVERIFY(text(&w, "Label6").toLongLong() != m_cAbate);
    }

    void customerPictures()
    {
        QTemporaryDir dir;
        // A real 40×30 PNG is set as the first picture. The second picture names a file that does
        // not exist.
        const QString path = dir.filePath(QStringLiteral("fronte.png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(path));
        db().run(QStringLiteral(
                     "UPDATE Anagrafica_Cliente SET Foto = ?, Foto_2 = 'manca.png' WHERE Id_Cliente = ?"),
                 {path, m_bianchi});
        QSize printed;
        // The hook takes the place of the printer and records the size of the image it gets.
        // Returning true tells the window that printing went through.
        Carica_noleggi::setStampaImmagine([&](const QImage &img, QString *) {
            printed = img.size();
            return true;
        });
        Carica_noleggi w;
        open(w);
        QCOMPARE(text(&w, "Label12(0)"), path);
        auto *front = child<QLabel>(&w, "Image1(0)");
        QVERIFY(!front->pixmap().isNull());
        QVERIFY(child<QLabel>(&w, "Image1(1)")->pixmap().isNull()); // a missing file leaves it empty

        // Right button: the question, then the picture goes to the printer.
        QTest::mouseClick(front, Qt::RightButton);
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("CONFERMI LA STAMPA? \r")});
        QVERIFY(!printed.isValid()); // answered No
        // The next box is answered Yes, so this time the picture reaches the hook.
        MB::setNextAnswers({MB::Yes});
        QTest::mouseClick(front, Qt::RightButton);
        QCOMPARE(printed, QSize(40, 30));

        // Double click: the file goes to the desktop's viewer.
        FakeProgram opener(QStringLiteral("xdg-open"));
        // FakeProgram records what the viewer was started with. QTRY waits, because the start need
        // not be immediate.
        QTest::mouseDClick(front, Qt::LeftButton);
        QTRY_COMPARE(opener.arguments(), QStringList{path});
    }

    void sortByHeading()
    {
        Carica_noleggi w;
        open(w);
        auto *g = grid(&w);
        // The plate column is scrolled into view so that its heading can be clicked 5 px inside
        // its left edge.
        g->scrollTo(g->grid()->index(0, ColTarga));
        auto *header = g->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(ColTarga) + 5, header->height() / 2));
        QCOMPARE(ids(g), (QList<qint64>{m_cRossi, m_cBianchi, m_cAbate})); // AB.., EF.., IL..
        // After sorting, the drivers button is hidden.
        QVERIFY(!child<QPushButton>(&w, "Command8")->isVisible());
        // The markers move with their rows.
        QCOMPARE(g->textMatrix(3, ColMarcatore), QStringLiteral("C"));
        QCOMPARE(g->cellStyle(3, ColMarcatore).background, rental::coloreRosaChiuso());
        QCOMPARE(g->cellStyle(1, ColMarcatore).background, rental::coloreVerdeAperto());
    }

    void popUpMenu()
    {
        Carica_noleggi w;
        open(w);
        auto *g = grid(&w);
        QString caption;
        // Both flags start at the opposite of what is expected, so the checks pass only if the
        // callbacks really read the actions.
        bool extendOpen = false, extendClosed = true;
        QVERIFY(popUp(g, rowOf(g, m_cRossi), [&](QMenu *m) {
            caption = m->findChild<QAction *>(QStringLiteral("mnuCancella"))->text();
            extendOpen = m->findChild<QAction *>(QStringLiteral("mnuProlunga"))->isEnabled();
        }));
        // The delete entry names the make and model and the customer, in capitals.
        QCOMPARE(caption, QStringLiteral("Cancella la pratica tra FIAT PUNTO e ROSSI MARIO"));
        QVERIFY(extendOpen);
        QCOMPARE(text(&w, "Label6").toLongLong(), m_cRossi); // the right button selects the row
        QVERIFY(popUp(g, rowOf(g, m_cAbate), [&](QMenu *m) {
            extendClosed = m->findChild<QAction *>(QStringLiteral("mnuProlunga"))->isEnabled();
        }));
        // Extending is offered for an open contract and not for a returned one.
        QVERIFY(!extendClosed);
    }

    void deletion_data()
    {
        QTest::addColumn<bool>("returned");
        QTest::addColumn<bool>("vehicleOutAfter");
        // An open contract frees its vehicle; a returned one leaves its vehicle to the newer contract.
        QTest::newRow("open contract") << false << false;
        QTest::newRow("returned contract, vehicle out again") << true << true;
    }

    void deletion()
    {
        QFETCH(bool, returned);
        QFETCH(bool, vehicleOutAfter);
        qint64 target = m_cRossi;
        qint64 vehicle = m_punto;
        if (returned) {
            target = m_cAbate;
            vehicle = m_fiesta;
            // A new contract for Bianchi puts the Fiesta out again. Deleting Abate's returned
            // contract must then leave the car out.
            noleggio(m_bianchi, m_fiesta, 10); // the same vehicle, out again
        }
        conducente(target, QStringLiteral("Verdi Carlo"));
        rental::aggiungiAllegato(db(), target, QDate(2024, 3, 1), QStringLiteral("/tmp/a.pdf"));
        // The contract count is taken before the deletion. The contract's Agenda rows must exist,
        // so that their removal can be checked.
        const int before = valore(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt();
        QVERIFY(valore(QStringLiteral("SELECT COUNT(*) FROM Agenda WHERE Indice = ?"), {target}).toInt() > 0);

        Carica_noleggi w;
        open(w);
        auto *g = grid(&w);
        // "No" keeps everything.
        QVERIFY(popUp(g, rowOf(g, target), [](QMenu *m) { choose(m, "mnuCancella"); }));
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("SEI PRIOPRIO SICURO DI VOLERLO ELIMINARE? ")});
        // The confirmation uses the critical icon.
        QCOMPARE(MB::shown().at(0).icon, MB::Critical);
        QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt(), before);

        // Yes to the next confirmation: the contract row and its Agenda rows are removed.
        MB::setNextAnswers({MB::Yes});
        QVERIFY(popUp(g, rowOf(g, target), [](QMenu *m) { choose(m, "mnuCancella"); }));
        QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt(), before - 1);
        QCOMPARE(
            valore(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo WHERE Id_Noleggio = ?"), {target})
                .toInt(),
            0);
        QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM Agenda WHERE Indice = ?"), {target}).toInt(), 0);
        QCOMPARE(impegnato(vehicle), vehicleOutAfter);
        // Drivers and attachments stay in their tables.
        QCOMPARE(
            valore(QStringLiteral("SELECT COUNT(*) FROM responsabile WHERE legato_a = ?"), {target}).toInt(),
            1);
        QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM Lega_PDF WHERE ID_Relazione_pdf_contratto = ?"),
                        {target})
                     .toInt(),
                 1);
        // The full list again, without it.
        QCOMPARE(rowOf(g, target), -1);
        // The reloaded list has the heading plus one row fewer than before, which makes before
        // rows: 1 + (3 − 1) = 3 in the open case.
        QCOMPARE(g->rows(), before);
        QCOMPARE(text(&w, "Label1(0)"), QString::number(before - 1));
    }

    void deletingTheLastContractEmptiesTheList()
    {
        // Only Rossi's contract is left. Deleting it leaves the heading row alone, a zero counter,
        // empty tabs, and the not-found message as the last box.
        db().run(QStringLiteral("DELETE FROM Noleggio_Veicolo WHERE Id_Noleggio <> ?"), {m_cRossi});
        Carica_noleggi w;
        open(w);
        MB::setNextAnswers({MB::Yes});
        QVERIFY(popUp(grid(&w), 1, [](QMenu *m) { choose(m, "mnuCancella"); }));
        QCOMPARE(grid(&w)->rows(), 1);
        QCOMPARE(text(&w, "Label1(0)"), QStringLiteral("0"));
        QVERIFY(text(&w, "Cliente(0)").isEmpty());
        QCOMPARE(MB::shownTexts().last(), QStringLiteral("NESSUNA ELEMENTO TROVATO!"));
    }

    void givenContractsEntry()
    {
        Carica_noleggi w;
        // The id 9999 matches no contract and is skipped, so two are shown and 2 is returned. The
        // window is not opened first.
        QCOMPARE(w.mostraContratti({m_cAbate, 9999, m_cRossi}), 2);
        auto *g = grid(&w);
        QCOMPARE(ids(g), (QList<qint64>{m_cAbate, m_cRossi})); // the order given; unknown ids skipped
        // The markers and colours follow each contract's own state: Abate's is returned, Rossi's
        // is open.
        QCOMPARE(g->textMatrix(1, ColMarcatore), QStringLiteral("C"));
        QCOMPARE(g->cellStyle(1, ColMarcatore).background, rental::coloreRosaChiuso());
        QCOMPARE(g->cellStyle(2, ColMarcatore).background, rental::coloreVerdeAperto());
        QCOMPARE(g->textMatrix(2, ColTarga), QStringLiteral("AB123CD"));
        // The counters keep the full list's figures; the first row is selected with its tabs.
        QCOMPARE(text(&w, "Label1(0)"), QStringLiteral("3"));
        QCOMPARE(text(&w, "Label6").toLongLong(), m_cAbate);
        QCOMPARE(text(&w, "Cliente(0)"), QStringLiteral("Abate Luca"));
        QCOMPARE(g->textMatrix(0, ColCliente), QStringLiteral("Cliente"));
    }

    void doubleClickOpensTheContractWindow_data()
    {
        QTest::addColumn<bool>("returned");
        QTest::newRow("open contract") << false;
        QTest::newRow("returned contract") << true;
    }

    void doubleClickOpensTheContractWindow()
    {
        QFETCH(bool, returned);
        const qint64 id = returned ? m_cAbate : m_cRossi;
        Carica_noleggi w;
        open(w);
        auto *g = grid(&w);
        QString idShown;
        // The mode starts at Uscita, so the check shows that the window switched it to Consegna.
        rental::Dettaglio_noleggio::Mode mode = rental::Dettaglio_noleggio::Mode::Uscita;
        // The watcher runs on the next modal Dettaglio_noleggio. It reads the contract number the
        // window shows, and its mode.
        test::NextModal<rental::Dettaglio_noleggio> watch([&](rental::Dettaglio_noleggio *d) {
            idShown = d->findChild<QLabel *>(QStringLiteral("Label4"))->text();
            mode = d->mode();
        });
        doubleClick(g, rowOf(g, id));
        QVERIFY(watch.seen());
        QCOMPARE(idShown.toLongLong(), id);
        // Both an open contract and a returned one open in Consegna mode.
        QCOMPARE(mode, rental::Dettaglio_noleggio::Mode::Consegna);
    }

    void returnInTheContractWindowShowsInTheList()
    {
        Carica_noleggi w;
        open(w);
        auto *g = grid(&w);
        // The watcher plays the window's part: it closes the contract in the archive and emits the
        // signal the list listens to.
        test::NextModal<rental::Dettaglio_noleggio> watch([&](rental::Dettaglio_noleggio *d) {
            // What "Consegna Veicolo" does in the contract window.
            restituisci(m_cRossi);
            Q_EMIT d->veicoloConsegnato(m_cRossi);
        });
        w.apriContratto(rowOf(g, m_cRossi));
        QVERIFY(watch.seen());
        const int r = rowOf(g, m_cRossi);
        // Rossi's row now shows "C", stays selected, and shows the car as free. The returned
        // counter goes from 1 to 2.
        QCOMPARE(g->textMatrix(r, ColMarcatore), QStringLiteral("C"));
        QCOMPARE(g->row(), r); // still on the same contract
        QCOMPARE(text(&w, "Veicolo(4)"), QStringLiteral("Libero"));
        QCOMPARE(text(&w, "Label1(2)"), QStringLiteral("2"));
    }

    void driversButton()
    {
        Carica_noleggi w;
        open(w);
        auto *g = grid(&w);
        select(g, rowOf(g, m_cRossi));
        qint64 opened = 0;
        // While the dialog is open, a driver is added to the contract it was opened for.
        test::NextModal<rental::Ausiliare> watch([&](rental::Ausiliare *a) {
            opened = a->idNoleggio();
            conducente(m_cRossi, QStringLiteral("Verdi Carlo")); // as if added there
        });
        child<QPushButton>(&w, "Command8")->click();
        QVERIFY(watch.seen());
        QCOMPARE(opened, m_cRossi);
        // Back in the list the drivers tab is read again.
        QCOMPARE(child<QTabWidget>(&w, "TabDettaglio")->tabText(3),
                 QStringLiteral(" Altri Responsabili (1)"));
    }

    void addAttachment_data()
    {
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<bool>("warned");
        QTest::newRow("ordinary path") << 10 << false;
        // A path of 256 characters is still stored, but a warning about its length is shown.
        QTest::newRow("path of 256 characters, still recorded") << 256 << true;
    }

    void addAttachment()
    {
        QFETCH(int, nameLength);
        QFETCH(bool, warned);
        QTemporaryDir dir;
        QString path = dir.filePath(QString());
        // The folder path is padded with 'a' up to nameLength characters. At least one 'a' is
        // added when the folder path alone is already that long.
        path += QString(std::max(1, nameLength - int(path.size())), QLatin1Char('a'));
        Carica_noleggi w;
        open(w);
        child<QTabWidget>(&w, "TabDettaglio")->setCurrentIndex(4);
        // An empty answer stands for a cancelled dialog, so no attachment row is written.
        ui::FileDialog::setNextAnswers({QString()}); // cancelled: nothing
        child<QPushButton>(&w, "AggiungiFile")->click();
        QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM Lega_PDF")).toInt(), 0);

        ui::FileDialog::setNextAnswers({path});
        child<QPushButton>(&w, "AggiungiFile")->click();
        // The file is attached to Bianchi's contract, the first row selected on opening, with
        // today's ISO date.
        QCOMPARE(valore(QStringLiteral("SELECT Percorso FROM Lega_PDF WHERE ID_Relazione_pdf_contratto = ?"),
                        {m_cBianchi})
                     .toString(),
                 path);
        QCOMPARE(valore(QStringLiteral("SELECT Data FROM Lega_PDF")).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(grid(&w, "MSFlexGrid3")->textMatrix(1, 2), path);
        QCOMPARE(child<QTabWidget>(&w, "TabDettaglio")->tabText(4), QStringLiteral("File Allegati (1)"));
        // The length warning appears only in the 256-character case.
        QCOMPARE(MB::shownTexts().contains(QStringLiteral("ATTENZIONE!! Percorso dati troppo lungo")),
                 warned);
    }

    // A file still listed by another attachment (of another contract, of the same one, or under
    // another path to it) is never deleted with this one: the operator is told which contract keeps it.
    void deleteAttachment_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("sharedBy"); // "" = no other attachment lists the file
        QTest::addColumn<bool>("recordKept");
        QTest::addColumn<bool>("fileKept");
        // Queued answers: the first confirms removing the record, the second confirms removing the
        // file.
        QTest::newRow("no") << QList<int>{MB::No} << "" << true << true;
        QTest::newRow("record only") << QList<int>{MB::Yes, MB::No} << "" << false << true;
        QTest::newRow("record and file") << QList<int>{MB::Yes, MB::Yes} << "" << false << false;
        QTest::newRow("file of another contract too")
            << QList<int>{MB::Yes, MB::Yes} << "other contract" << false << true;
        QTest::newRow("file listed twice by the contract")
            << QList<int>{MB::Yes, MB::Yes} << "same contract" << false << true;
        QTest::newRow("same file, path written otherwise")
            << QList<int>{MB::Yes, MB::Yes} << "other spelling" << false << true;
        QTest::newRow("same file through a link") << QList<int>{MB::Yes, MB::Yes} << "link" << false << true;
    }

    void deleteAttachment()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, sharedBy);
        QFETCH(bool, recordKept);
        QFETCH(bool, fileKept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("contratto.pdf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A small file on disk, so that its removal can be checked with QFile::exists.
        f.write("%PDF-1.4\n");
        f.close();
        rental::aggiungiAllegato(db(), m_cBianchi, QDate(2024, 3, 2), path);
        qint64 keeper = 0;
        if (sharedBy == QStringLiteral("other contract")) {
            keeper = m_cRossi;
            rental::aggiungiAllegato(db(), keeper, QDate(2024, 3, 1), path);
        } else if (sharedBy == QStringLiteral("same contract")) {
            keeper = m_cBianchi;
            rental::aggiungiAllegato(db(), keeper, QDate(2024, 3, 1), path); // listed below the first
        } else if (sharedBy == QStringLiteral("other spelling")) {
            keeper = m_cAbate;
            // A path with "//./" in it names the same file written another way.
            rental::aggiungiAllegato(db(), keeper, QDate(2024, 3, 1),
                                     dir.path() + QStringLiteral("//./contratto.pdf"));
        } else if (sharedBy == QStringLiteral("link")) {
            keeper = m_cRossi;
            const QString link = dir.filePath(QStringLiteral("collegamento.pdf"));
            // A symbolic link to the file, which Rossi's contract attaches under the link's own
            // name.
            QVERIFY(QFile::link(path, link));
            rental::aggiungiAllegato(db(), keeper, QDate(2024, 3, 1), link);
        }
        // How many other attachment rows must remain after the deletion: one when another
        // attachment lists the file, none otherwise.
        const int others = keeper ? 1 : 0;
        Carica_noleggi w;
        open(w);
        child<QTabWidget>(&w, "TabDettaglio")->setCurrentIndex(4);
        auto *files = grid(&w, "MSFlexGrid3");
        auto *remove = child<QPushButton>(&w, "EliminaAllegato");
        // The delete button stays hidden until a row of the files grid is clicked.
        QVERIFY(!remove->isVisible());
        select(files, 1); // a click on the row shows the delete button beside it
        QVERIFY(remove->isVisible());
        QList<MB::Button> queued;
        for (int a : answers)
            queued << MB::Button(a);
        MB::setNextAnswers(queued);
        remove->click();
        QCOMPARE(MB::shownTexts().first(), QStringLiteral("CONFERMI LA CANCELLAZIONE? \r"));
        QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM Lega_PDF")).toInt(),
                 (recordKept ? 1 : 0) + others);
        QCOMPARE(QFile::exists(path), fileKept);
        // Rows are the heading, plus the record if kept, plus Bianchi's second row in the
        // same-contract case. For example "same contract" leaves 1 + 0 + 1 = 2.
        QCOMPARE(files->rows(), (recordKept ? 2 : 1) + (keeper == m_cBianchi ? 1 : 0));
        if (keeper) {
            // A kept file is reported with a warning that names the contract still holding it.
            QCOMPARE(MB::shown().last().icon, MB::Warning);
            QCOMPARE(MB::shown().last().text,
                     QStringLiteral("IL FILE NON È STATO CANCELLATO: È ANCORA ALLEGATO AL CONTRATTO N. %1.")
                         .arg(keeper));
        }
    }

    void openAttachment()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("patente.jpg"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path, "JPG"));
        // The 3 March picture comes first in the grid and the missing 2 March PDF second, since
        // the list shows newest first.
        rental::aggiungiAllegato(db(), m_cBianchi, QDate(2024, 3, 3), path);
        rental::aggiungiAllegato(db(), m_cBianchi, QDate(2024, 3, 2),
                                 dir.filePath(QStringLiteral("sparito.pdf")));
        FakeProgram opener(QStringLiteral("xdg-open"));
        Carica_noleggi w;
        open(w);
        child<QTabWidget>(&w, "TabDettaglio")->setCurrentIndex(4);
        auto *files = grid(&w, "MSFlexGrid3");
        // A double click on the path column, column 2, opens the first file with the viewer.
        doubleClick(files, 1, 2);
        QTRY_COMPARE(opener.arguments(), QStringList{path});
        // A file that is gone is said so, and nothing is started.
        opener.clearArguments();
        doubleClick(files, 2, 2);
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().at(0).icon, MB::Warning);
        // A short wait lets any start of the viewer be recorded before checking that none
        // happened.
        QTest::qWait(50);
        QVERIFY(!opener.called());
    }

    void toolbarButtonOpensTheList()
    {
        app::shell::MDIForm1 main;
        // The main window is wired and initialised as the program does it, and toolbar button 3 is
        // enabled.
        app::shell::wireMainWindow(main);
        main.inizializza();
        QVERIFY(main.button(3)->isEnabled());
        QString opened;
        int rows = 0;
        // The watcher catches the next modal dialog and reads its name and the row count of its
        // contract grid.
        test::NextModal<QDialog> watch([&](QDialog *d) {
            opened = d->objectName();
            if (auto *g = d->findChild<ui::FlexGrid *>(QStringLiteral("MSFlexGrid1")))
                rows = g->rows();
        });
        main.button(3)->click();
        QVERIFY(watch.seen());
        QCOMPARE(opened, QStringLiteral("Carica_noleggi"));
        // Four rows: the heading plus the three contracts made in init.
        QCOMPARE(rows, 4);
    }
};

// The widget tests need a full QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestCaricaNoleggi)
#include "tst_carica_noleggi.moc"
