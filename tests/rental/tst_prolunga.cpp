// The extension window driven as the operator drives it: the three descriptions, the drivers each
// marked for carrying over and the double click that toggles a mark, the contract window opened in
// the extension mode with the marked drivers, and the whole path from the list's menu to the list
// showing the old contract closed and the new one open.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/rental/contratti_campione.h"

#include "rental/carica_noleggi.h"
#include "rental/contract_list.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/prolunga.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace campione;
using rental::prolunga;

// Drives the prolunga window through its controls' object names, with a fresh TestEnv for each
// test: Rossi's contract on the Punto has two extra drivers, and Bianchi's on the Corsa has none.
// The window receives client, vehicle and contract ids in an Apertura and shows them in three
// labels and three descriptions. It lists the drivers in a FlexGrid where each one starts marked
// and a double click flips the mark. conducentiSegnati returns the marked ids that the extension
// save passes on. test::NextModal catches the next modal window of a given type, so a test can act
// inside it before the click that opened it returns.
class TestProlunga : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    qint64 m_rossi = 0, m_bianchi = 0;
    qint64 m_punto = 0, m_corsa = 0;
    qint64 m_cRossi = 0, m_cBianchi = 0; // Rossi's contract has two additional drivers
    qint64 m_verdi = 0, m_neri = 0;

    // Finds a control by object name and warns with that name when it is absent, so a renamed
    // control shows in the log before the failing check.
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        auto *c = w->findChild<T *>(QString::fromUtf8(name));
        if (!c)
            qWarning("manca il controllo %s", name);
        return c;
    }
    static ui::FlexGrid *grid(QWidget *w) { return child<ui::FlexGrid>(w, "MSFlexGrid1"); }

    // The ids of Rossi, the Punto and Rossi's contract, in the order the window puts them into
    // Label2(0) to Label2(2).
    prolunga::Apertura apertura() const
    {
        return {m_rossi, m_punto, m_cRossi, QStringLiteral("Rossi Mario, Via Roma 1, Roma"),
                QStringLiteral("Fiat, Punto, AB123CD")};
    }

    // row counts the header as grid row 0, so the model row is one less; the clicks land on the
    // driver name column.
    static void doubleClick(ui::FlexGrid *g, int row)
    {
        const QPoint p = g->visualRect(g->grid()->index(row - 1, 1)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, p);
    }

private slots:
    // Message boxes recorded by an earlier test are cleared before the new environment is built.
    // Verdi is stored with blanks around the name: the grid shows it trimmed, while the
    // carried-over driver keeps the blanks.
    void init()
    {
        ui::MessageBox::clearShown();
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        m_rossi = cliente(QStringLiteral("Rossi Mario"));
        m_bianchi = cliente(QStringLiteral("Bianchi Anna"));
        m_punto = veicolo(QStringLiteral("Fiat"), QStringLiteral("Punto"), QStringLiteral("AB123CD"));
        m_corsa = veicolo(QStringLiteral("Opel"), QStringLiteral("Corsa"), QStringLiteral("EF456GH"));
        m_cRossi = noleggio(m_rossi, m_punto);
        m_cBianchi = noleggio(m_bianchi, m_corsa);
        m_verdi = conducente(m_cRossi, QStringLiteral(" Verdi Carlo "));
        m_neri = conducente(m_cRossi, QStringLiteral("Neri Ada"));
    }
    void cleanup() { m_env.reset(); }

    void descriptionsAndMarkedDrivers()
    {
        prolunga w(apertura());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The tester checks the grid's model for consistency for as long as it lives in this test.
        QAbstractItemModelTester tester(grid(&w)->grid(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(w.objectName(), QStringLiteral("prolunga"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Prolungamento Contratto"));
        QCOMPARE(child<QLabel>(&w, "Label2(0)")->text().toLongLong(), m_rossi);
        QCOMPARE(child<QLabel>(&w, "Label2(1)")->text().toLongLong(), m_punto);
        QCOMPARE(child<QLabel>(&w, "Label2(2)")->text().toLongLong(), m_cRossi);

        QCOMPARE(child<QLabel>(&w, "Descrizione(0)")->text(),
                 QStringLiteral("Cliente: Rossi Mario\nTel: 061234\nLuogo Nascita: Napoli\nData Nascita: "
                                "12/05/80\nCod Fisc.: RSSMRA80E12H501X"));
        QCOMPARE(child<QLabel>(&w, "Descrizione(1)")->text(),
                 QStringLiteral("Tipo Veicolo: Auto\nMarca: Fiat\nModello: Punto\nTarga: [AB123CD]"));
        QCOMPARE(
            child<QLabel>(&w, "Descrizione(2)")->text(),
            QStringLiteral("Data uscita: 01/03/24\nRientro presunto: 04/03/24\nTariffa: € 45,50\nN. Giorni: "
                           "3\nTotale: € 146,50"));

        // Every driver is marked to carry over: "X" in bold on green.
        auto *g = grid(&w);
        QVERIFY(child<QGroupBox>(&w, "FrameConducenti")->isVisible());
        QCOMPARE(g->rows(), 3);
        QCOMPARE(g->textMatrix(0, 1), QStringLiteral("Conducente Ausiliare"));
        QCOMPARE(g->columnWidth(1), ui::FlexGrid::twipsToPixels(3000)); // the compact layout
        QVERIFY(g->isColumnHidden(6));
        QCOMPARE(g->textMatrix(1, 1), QStringLiteral("Verdi Carlo"));
        for (int r : {1, 2}) {
            QCOMPARE(g->textMatrix(r, 0), QStringLiteral("X"));
            QVERIFY(g->cellBold(r, 0));
            QCOMPARE(g->cellStyle(r, 0).background, QColor(0x00, 0xC0, 0x00));
        }
        // Marked ids come back in grid order.
        QCOMPARE(w.conducentiSegnati(), (QList<qint64>{m_verdi, m_neri}));
    }

    void noDriversNoFrame()
    {
        // A contract with no drivers and empty description strings keeps the driver frame hidden.
        prolunga w({m_bianchi, m_corsa, m_cBianchi, QString(), QString()});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!child<QGroupBox>(&w, "FrameConducenti")->isVisible());
        QVERIFY(w.conducentiSegnati().isEmpty());
    }

    void doubleClickTogglesTheMark()
    {
        prolunga w(apertura());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *g = grid(&w);
        // The first double click clears the mark together with its bold and colour, and the second
        // restores it, putting the marked list back in grid order.
        doubleClick(g, 1);
        QCOMPARE(g->textMatrix(1, 0), QString());
        QVERIFY(!g->cellBold(1, 0));
        QCOMPARE(g->cellStyle(1, 0).foreground, QColor(Qt::black));
        QCOMPARE(w.conducentiSegnati(), QList<qint64>{m_neri});
        doubleClick(g, 1);
        QCOMPARE(g->textMatrix(1, 0), QStringLiteral("X"));
        QCOMPARE(w.conducentiSegnati(), (QList<qint64>{m_verdi, m_neri}));
    }

    void contractWindowInExtensionMode()
    {
        prolunga w(apertura());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString idShown;
        auto mode = rental::Dettaglio_noleggio::Mode::Uscita;
        // Records the contract id from Label4 and the mode of the next contract window while that
        // window is open.
        test::NextModal<rental::Dettaglio_noleggio> watch([&](rental::Dettaglio_noleggio *d) {
            idShown = d->findChild<QLabel *>(QStringLiteral("Label4"))->text();
            mode = d->mode();
        });
        child<QPushButton>(&w, "Command1(1)")->click();
        QVERIFY(watch.seen());
        QCOMPARE(idShown.toLongLong(), m_cRossi);
        QCOMPARE(mode, rental::Dettaglio_noleggio::Mode::Prolungamento);
        // Closed without saving: the extension window stays, nothing extended.
        QVERIFY(w.isVisible());
        // nuovoContratto stays 0 when no contract was saved; Command1(2) then closes the window.
        QCOMPARE(w.nuovoContratto(), 0);
        child<QPushButton>(&w, "Command1(2)")->click();
        QVERIFY(!w.isVisible());
    }

    // From the list's menu to the list again: the marked driver goes to the new contract, the old
    // contract shows closed and the new one open and selected.
    void wholeExtensionFromTheList()
    {
        rental::Carica_noleggi list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto *g = grid(&list);
        int row = 0;
        for (int r = 1; r < g->rows(); ++r)
            if (g->textMatrix(r, rental::lista::ColIdNoleggio).toLongLong() == m_cRossi)
                row = r;
        // The list must show Rossi's contract, and its row becomes current so the menu acts on it.
        QVERIFY(row > 0);
        g->setCurrent(row, 1);

        QStringList handed;
        qint64 nuovo = 0;
        test::NextModal<prolunga> watchExtension([&](prolunga *p) {
            for (const char *l : {"Label2(0)", "Label2(1)", "Label2(2)"})
                handed << p->findChild<QLabel *>(QString::fromUtf8(l))->text();
            doubleClick(p->findChild<ui::FlexGrid *>(QStringLiteral("MSFlexGrid1")), 2); // Neri stays behind
            test::NextModal<rental::Dettaglio_noleggio> watchContract([&](rental::Dettaglio_noleggio *d) {
                // What the contract window's "Salva" does in the extension mode.
                auto c = *rental::leggiContratto(db(), m_cRossi);
                c.rientroPattuito = QDateTime(QDate(2024, 3, 10), QTime(18, 0));
                // prolungaContratto returns the new contract's id and copies only the marked
                // drivers; after the signal the extension window is expected to have closed.
                nuovo = rental::prolungaContratto(db(), m_cRossi, c, p->conducentiSegnati());
                Q_EMIT d->contrattoSalvato(nuovo);
            });
            p->findChild<QPushButton *>(QStringLiteral("Command1(1)"))->click();
            QVERIFY(watchContract.seen());
            QVERIFY(!p->isVisible()); // its work done, the extension window closed itself
        });
        // The context menu runs modally inside sendEvent, so a zero-delay single-shot timer
        // started beforehand is what finds the open popup and triggers mnuProlunga.
        auto *menuTimer = new QTimer(&list);
        menuTimer->setSingleShot(true);
        connect(menuTimer, &QTimer::timeout, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            auto *a = menu->findChild<QAction *>(QStringLiteral("mnuProlunga"));
            QVERIFY(a && a->isEnabled());
            menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        menuTimer->start(0);
        const QPoint p = g->visualRect(g->grid()->index(row - 1, 1)).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, g->viewport()->mapToGlobal(p));
        QApplication::sendEvent(g->viewport(), &e);

        QVERIFY(watchExtension.seen());
        QCOMPARE(handed, (QStringList{QString::number(m_rossi), QString::number(m_punto),
                                      QString::number(m_cRossi)}));
        // The new contract carries only Verdi, blanks kept, while the old contract keeps both
        // drivers.
        QVERIFY(nuovo > 0);
        QCOMPARE(rental::caricaConducenti(db(), nuovo).size(), 1);
        QCOMPARE(rental::caricaConducenti(db(), nuovo).first().cognomeNome, QStringLiteral(" Verdi Carlo "));
        QCOMPARE(rental::caricaConducenti(db(), m_cRossi).size(), 2);
        // The list shows both contracts as they now are, the new one selected.
        QCOMPARE(g->textMatrix(g->row(), rental::lista::ColIdNoleggio).toLongLong(), nuovo);
        // An empty marker shows an open contract and C a closed one; the vehicle is still engaged
        // after the extension.
        QCOMPARE(g->textMatrix(g->row(), rental::lista::ColMarcatore), QString());
        bool oldClosed = false;
        for (int r = 1; r < g->rows(); ++r)
            if (g->textMatrix(r, rental::lista::ColIdNoleggio).toLongLong() == m_cRossi)
                oldClosed = g->textMatrix(r, rental::lista::ColMarcatore) == QStringLiteral("C");
        QVERIFY(oldClosed);
        QVERIFY(impegnato(m_punto));
    }

    void pickersWriteTheAgreedReturnBox()
    {
        prolunga w(apertura());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The agreed return box is hidden but still written by the pickers: a date sets 00:00, a
        // later time replaces only the hour, and a refused write leaves the text as it was.
        auto *box = child<QLineEdit>(&w, "Text1(0)");
        QVERIFY(!box->isVisible()); // kept hidden, as it always was
        QVERIFY(ui::pickers::writeDate(15, QDate(2024, 3, 5)));
        QCOMPARE(box->text(), QStringLiteral("05/03/2024 00:00"));
        QVERIFY(ui::pickers::writeTime(4, QStringLiteral("15:30")));
        QCOMPARE(box->text(), QStringLiteral("05/03/2024 15:30"));
        QVERIFY(!ui::pickers::writeTime(4, QStringLiteral("15:31"), true)); // the short clock's number
        QCOMPARE(box->text(), QStringLiteral("05/03/2024 15:30"));
    }
};

QTEST_MAIN(TestProlunga)
#include "tst_prolunga.moc"
