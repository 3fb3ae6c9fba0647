// The deadline search window driven as the operator drives it: what it shows on opening, the dates
// from the picker, the three searches into their own grids, the message when nothing is found,
// sorting, and the hand-over of the chosen contract to the contract list (through the opener the
// main window wires, and through the toolbar on the demo data).
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/deadlines/scadenze_campione.h"

#include "app/shell/mdi_form1.h"
#include "app/shell/wiring.h"
#include "deadlines/deadline_store.h"
#include "deadlines/scadenze.h"
#include "deadlines/scadenze_in_griglia.h"
#include "rental/carica_noleggi.h"
#include "rental/contract_list.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace campione;
using deadlines::Scadenze;
using MB = ui::MessageBox;

namespace {

QDateTime at(const QDate &d, int h, int m)
{
    return QDateTime(d, QTime(h, m));
}

ui::FlexGrid *griglia(QWidget *w, int scheda)
{
    static const char *const nomi[] = {"MSFlexGrid1", "MSFlexGrid2(0)", "MSFlexGrid2(1)"};
    return test::child<ui::FlexGrid>(w, nomi[scheda]);
}

QList<qint64> ids(ui::FlexGrid *g)
{
    QList<qint64> out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, deadlines::ColIdNoleggio).toLongLong();
    return out;
}

void doubleClick(ui::FlexGrid *g, int row, int col = 1)
{
    const QModelIndex i = g->grid()->index(row - 1, col);
    g->scrollTo(i);
    const QPoint p = g->visualRect(i).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, p);
}

void cerca(QWidget *w, int scheda)
{
    test::child<QTabWidget>(w, "SSTab1")->setCurrentIndex(scheda);
    test::child<QPushButton>(w, QStringLiteral("Command1(%1)").arg(scheda))->click();
}

} // namespace

class TestScadenze : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    QDate m_oggi;
    qint64 m_rossi = 0, m_bianchi = 0;
    qint64 m_punto = 0, m_corsa = 0;
    qint64 m_rientrato = 0; // Rossi's Punto, returned today
    qint64 m_ieri = 0;      // Bianchi's Corsa, returned yesterday
    qint64 m_aperto = 0;    // Rossi's Corsa, due back today at 23:30
    qint64 m_domani = 0;    // Bianchi's Punto, due back tomorrow at 00:01

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        m_oggi = QDate::currentDate();
        m_rossi = cliente(QStringLiteral("Mario Rossi"));
        m_bianchi = cliente(QStringLiteral("Gino Bianchi"));
        m_punto = veicolo(QStringLiteral("AB123CD"));
        m_corsa = veicolo(QStringLiteral("EF456GH"), QStringLiteral("Opel"), QStringLiteral("Corsa"));
        m_rientrato = contratto(m_rossi, m_punto, at(m_oggi.addDays(-1), 10, 0), m_oggi);
        m_ieri = contratto(m_bianchi, m_corsa, at(m_oggi.addDays(-2), 10, 0), m_oggi.addDays(-1));
        m_aperto = contratto(m_rossi, m_corsa, at(m_oggi, 23, 30));
        m_domani = contratto(m_bianchi, m_punto, at(m_oggi.addDays(1), 0, 1));
    }

    void init()
    {
        MB::clearShown();
        Scadenze::setApriContratto({});
    }

    void apertura()
    {
        Scadenze w;
        QCOMPARE(w.objectName(), QStringLiteral("Scadenze"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Ricerca Scadenze contratti"));
        const QString oggi = m_oggi.toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(test::child<QLineEdit>(&w, "Text1(0)")->text(), oggi);
        QCOMPARE(test::child<QLineEdit>(&w, "Text1(1)")->text(), oggi);
        auto *targhe = test::child<QComboBox>(&w, "Combo1(0)");
        QCOMPARE(targhe->count(), 2);
        QCOMPARE(targhe->currentText(), QStringLiteral("AB123CD"));
        auto *clienti = test::child<QComboBox>(&w, "Combo1(1)");
        QCOMPARE(clienti->currentText(), QStringLiteral("Gino Bianchi"));
        auto *schede = test::child<QTabWidget>(&w, "SSTab1");
        QCOMPARE(schede->currentIndex(), 0);
        QCOMPARE(schede->tabText(0), QStringLiteral(" Ricerca Per data"));
        QCOMPARE(schede->tabText(1), QStringLiteral(" Ricerca per targa"));
        QCOMPARE(schede->tabText(2), QStringLiteral(" Ricerca per Cliente"));
        QVERIFY(!test::child<QPushButton>(&w, "Command2")->isEnabled());
        auto *g = griglia(&w, 0);
        QCOMPARE(g->rows(), 1);
        QCOMPARE(g->cols(), 15);
        QCOMPARE(g->grid()->heading(11), QStringLiteral("Data Ora Rientro Pattuito"));
        QCOMPARE(g->colWidthTwips(7), 0);
        QCOMPARE(g->colWidthTwips(12), 0);
    }

    // Typing in a list completes the text to the first item that begins with it; plates in capitals.
    void completamento_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("plate in small letters") << "Combo1(0)"
                                                << "ef"
                                                << "EF456GH";
        QTest::newRow("customer") << "Combo1(1)"
                                  << "mar"
                                  << "Mario Rossi";
        QTest::newRow("nothing begins so") << "Combo1(1)"
                                           << "xy"
                                           << "xy";
    }
    void completamento()
    {
        QFETCH(QString, lista);
        QFETCH(QString, digitato);
        QFETCH(QString, atteso);
        Scadenze w;
        QVERIFY(test::showActive(&w));
        auto *combo = test::child<QComboBox>(&w, lista);
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), digitato);
        QCOMPARE(combo->currentText(), atteso);
        QCOMPARE(combo->lineEdit()->selectedText(), atteso.mid(digitato.size()));
    }

    // Pressing "Cerca" at once lists what came back today; ticked, what is due today, up to 23:30
    // and not the one due a minute after midnight.
    void periodoDiOggi()
    {
        Scadenze w;
        cerca(&w, 0);
        QCOMPARE(ids(griglia(&w, 0)), QList<qint64>{m_rientrato});
        QVERIFY(test::child<QPushButton>(&w, "Command2")->isEnabled());
        test::child<QCheckBox>(&w, "Check3")->setChecked(true);
        cerca(&w, 0);
        QCOMPARE(ids(griglia(&w, 0)), QList<qint64>{m_aperto});
        QCOMPARE(griglia(&w, 0)->textMatrix(1, deadlines::ColRientroPattuito),
                 m_oggi.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 23:30"));
        QVERIFY(MB::shown().isEmpty());
    }

    // Picker numbers 16 and 17 fill "Da data" and "a data" of the open window.
    void dateDalCalendario()
    {
        Scadenze w;
        QVERIFY(test::showActive(&w));
        QVERIFY(ui::pickers::writeDate(16, m_oggi.addDays(-1)));
        QVERIFY(ui::pickers::writeDate(17, m_oggi.addDays(1)));
        QCOMPARE(test::child<QLineEdit>(&w, "Text1(0)")->text(),
                 m_oggi.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(test::child<QLineEdit>(&w, "Text1(1)")->text(),
                 m_oggi.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
        cerca(&w, 0);
        QCOMPARE(ids(griglia(&w, 0)), (QList<qint64>{m_ieri, m_rientrato}));
        test::child<QCheckBox>(&w, "Check3")->setChecked(true);
        cerca(&w, 0);
        QCOMPARE(ids(griglia(&w, 0)), (QList<qint64>{m_aperto, m_domani}));
    }

    // Nothing found: the message, the grid cut to its heading, the button off; the other grids keep
    // their rows.
    // The period boxes take a typed day as the picker's; a box that holds no day is named and
    // nothing is searched.
    void dateScritte()
    {
        Scadenze w;
        QVERIFY(test::showActive(&w));
        auto *da = test::child<QLineEdit>(&w, "Text1(0)");
        auto *a = test::child<QLineEdit>(&w, "Text1(1)");
        da->setFocus();
        da->selectAll();
        QTest::keyClicks(da, m_oggi.addDays(-1).toString(QStringLiteral("ddMMyyyy")));
        a->setFocus();
        a->selectAll();
        QTest::keyClicks(a, m_oggi.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(a->text(), m_oggi.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
        cerca(&w, 0);
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(ids(griglia(&w, 0)), (QList<qint64>{m_ieri, m_rientrato}));

        for (const QString &sbagliata : {QStringLiteral("31/02/2026"), QStringLiteral("12/05/20")}) {
            MB::clearShown();
            a->setFocus();
            a->selectAll();
            QTest::keyClicks(a, sbagliata);
            cerca(&w, 0);
            QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral(
                                           "ATTENZIONE!! \"a data\" NON E' UNA DATA VALIDA (GG/MM/AAAA)")});
            QCOMPARE(a->text(), sbagliata); // kept for correcting
            QTRY_VERIFY(a->hasFocus());
        }
    }

    void nessunElemento()
    {
        Scadenze w;
        auto *combo = test::child<QComboBox>(&w, "Combo1(0)");
        combo->setCurrentText(QStringLiteral("EF456GH"));
        cerca(&w, 1); // unticked: the Corsa's returned contract
        QCOMPARE(ids(griglia(&w, 1)), QList<qint64>{m_ieri});
        test::child<QCheckBox>(&w, "Check2")->setChecked(true);
        cerca(&w, 1);
        QCOMPARE(ids(griglia(&w, 1)), QList<qint64>{m_aperto});
        // A plate with only returned contracts, ticked: nothing.
        db().run(QStringLiteral("INSERT INTO Veicoli_anagrafica (Targa) VALUES ('ZZ999ZZ')"));
        contratto(m_rossi, db().lastInsertId(), at(m_oggi.addDays(-5), 9, 0), m_oggi.addDays(-5));
        combo->setCurrentText(QStringLiteral("ZZ999ZZ"));
        cerca(&w, 1);
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().at(0).text, QStringLiteral("NESSUNA ELEMENTO TROVATO!"));
        QCOMPARE(MB::shown().at(0).title, QStringLiteral("CONTRATTO"));
        QCOMPARE(MB::shown().at(0).icon, MB::Information);
        QCOMPARE(griglia(&w, 1)->rows(), 1);
        QVERIFY(!test::child<QPushButton>(&w, "Command2")->isEnabled());
        db().run(QStringLiteral("DELETE FROM Veicoli_anagrafica WHERE Targa = 'ZZ999ZZ'"));
    }

    // "Ritiri prenotati": the period search lists the active bookings picked up in the period, by
    // pickup, instead of the contracts; "Contratto attivo" has no say meanwhile, and a booking has no
    // contract to go on to.
    void ritiriPrenotati()
    {
        const qint64 oggi = prenotazione(m_punto, m_rossi, at(m_oggi, 15, 0), at(m_oggi.addDays(2), 15, 0));
        const qint64 tipo = prenotazione(0, 0, at(m_oggi.addDays(1), 9, 0), at(m_oggi.addDays(3), 9, 0),
                                         QStringLiteral("attiva"), QStringLiteral("Neri Ada"),
                                         QStringLiteral("06 555"), QStringLiteral("Furgone"));
        const qint64 annullata = prenotazione(m_corsa, m_bianchi, at(m_oggi, 10, 0), at(m_oggi, 18, 0),
                                              QStringLiteral("annullata"));
        const qint64 lontana =
            prenotazione(m_corsa, m_bianchi, at(m_oggi.addDays(5), 10, 0), at(m_oggi.addDays(6), 10, 0));
        Scadenze w;
        QVERIFY(test::showActive(&w));
        auto *attivo = test::child<QCheckBox>(&w, "Check3");
        auto *ritiri = test::child<QCheckBox>(&w, "Check4");
        auto *vai = test::child<QPushButton>(&w, "Command2");
        QCOMPARE(ritiri->text(), QStringLiteral("Ritiri prenotati"));
        QVERIFY(!ritiri->isChecked());
        test::child<QLineEdit>(&w, "Text1(1)")
            ->setText(m_oggi.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
        attivo->setChecked(true);
        ritiri->setChecked(true);
        QVERIFY(!attivo->isEnabled());
        cerca(&w, 0);
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        auto *g = griglia(&w, 0);
        QCOMPARE(g->rows(), 3);
        QCOMPARE(g->textMatrix(1, deadlines::ColCliente), QStringLiteral("Mario Rossi"));
        QCOMPARE(g->textMatrix(1, deadlines::ColDataUscita), m_oggi.toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(g->textMatrix(1, deadlines::ColOraUscita), QStringLiteral("15:00"));
        QCOMPARE(g->textMatrix(1, deadlines::ColTarga), QStringLiteral("AB123CD"));
        QCOMPARE(g->textMatrix(2, deadlines::ColCliente), QStringLiteral("Neri Ada"));
        QCOMPARE(g->textMatrix(2, deadlines::ColTelefono), QStringLiteral("06 555"));
        QCOMPARE(g->textMatrix(2, deadlines::ColMarca), QStringLiteral("Furgone"));
        QCOMPARE(ids(g), (QList<qint64>{0, 0}));
        QVERIFY(!vai->isEnabled());
        doubleClick(g, 1); // nothing to open, nothing shown
        QVERIFY(w.isVisible());
        QVERIFY(MB::shown().isEmpty());

        // Unticked, the same period lists the contracts again, as "Contratto attivo" says.
        ritiri->setChecked(false);
        QVERIFY(attivo->isEnabled());
        cerca(&w, 0);
        QCOMPARE(ids(g), (QList<qint64>{m_aperto, m_domani}));
        QVERIFY(vai->isEnabled());

        // A period without pickups: the usual message.
        ritiri->setChecked(true);
        test::child<QLineEdit>(&w, "Text1(0)")
            ->setText(m_oggi.addDays(-3).toString(QStringLiteral("dd/MM/yyyy")));
        test::child<QLineEdit>(&w, "Text1(1)")
            ->setText(m_oggi.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
        cerca(&w, 0);
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("NESSUNA ELEMENTO TROVATO!")});
        QCOMPARE(g->rows(), 1);

        for (qint64 id : {oggi, tipo, annullata, lontana})
            db().run(QStringLiteral("DELETE FROM Prenotazione WHERE Id_Prenotazione = ?"), {id});
    }

    // The customer tab with "In essere" in both states lists the customers' contracts in force.
    void clienteInEssere_data()
    {
        QTest::addColumn<bool>("inEssere");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }
    void clienteInEssere()
    {
        QFETCH(bool, inEssere);
        Scadenze w;
        test::child<QComboBox>(&w, "Combo1(1)")->setCurrentText(QStringLiteral("i"));
        test::child<QCheckBox>(&w, "Check1")->setChecked(inEssere);
        // The window says that the tick changes nothing, as the list shows.
        QCOMPARE(test::child<QCheckBox>(&w, "Check1")->toolTip(),
                 QStringLiteral("Spuntata o no, la ricerca elenca i contratti in essere del cliente."));
        cerca(&w, 2);
        QCOMPARE(ids(griglia(&w, 2)), (QList<qint64>{m_aperto, m_domani}));
        QVERIFY(MB::shown().isEmpty());
    }

    // A click on a heading sorts that grid by the column, ascending.
    void ordinamento()
    {
        Scadenze w;
        QVERIFY(test::showActive(&w));
        test::child<QComboBox>(&w, "Combo1(1)")->setCurrentText(QStringLiteral("i"));
        cerca(&w, 2);
        auto *g = griglia(&w, 2);
        QCOMPARE(g->textMatrix(1, deadlines::ColCliente), QStringLiteral("Mario Rossi"));
        auto *h = g->horizontalHeader();
        const QPoint p(h->sectionViewportPosition(deadlines::ColCliente) + 5, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(g->textMatrix(1, deadlines::ColCliente), QStringLiteral("Gino Bianchi"));
        QCOMPARE(ids(g), (QList<qint64>{m_domani, m_aperto}));
    }

    // "Vai al contratto completo" and the double click hand the current row's contract over, after
    // this window has closed; the grid used is the current tab's, whatever search ran last.
    void passaggioAllaLista()
    {
        QList<qint64> consegnati;
        bool chiusaPrima = false;
        Scadenze w;
        QVERIFY(test::showActive(&w));
        Scadenze::setApriContratto([&](QWidget *, qint64 id) {
            consegnati << id;
            chiusaPrima = !w.isVisible();
        });
        test::child<QComboBox>(&w, "Combo1(1)")->setCurrentText(QStringLiteral("i"));
        cerca(&w, 2);
        // A period search that finds nothing does not stop the customer tab's rows from going on.
        test::child<QLineEdit>(&w, "Text1(0)")->setText(QStringLiteral("01/01/2001"));
        test::child<QLineEdit>(&w, "Text1(1)")->setText(QStringLiteral("02/01/2001"));
        cerca(&w, 0);
        QCOMPARE(MB::shown().size(), 1);
        test::child<QTabWidget>(&w, "SSTab1")->setCurrentIndex(2);
        doubleClick(griglia(&w, 2), 2);
        QCOMPARE(consegnati, QList<qint64>{m_domani});
        QVERIFY(chiusaPrima);
        // On the period tab, now empty, the button does nothing.
        QVERIFY(test::showActive(&w));
        test::child<QTabWidget>(&w, "SSTab1")->setCurrentIndex(0);
        w.punta_a_contratto();
        QCOMPARE(consegnati.size(), 1);
    }

    // Through the main window on the demo data: "&Ricerche" opens the window, a contract chosen
    // there becomes the only row of the contract list, selected; the background opens the grid.
    void dallaFinestraPrincipale()
    {
        TestEnv demo(true);
        QVERIFY2(demo.ok(), qPrintable(demo.error()));
        app::shell::MDIForm1 main;
        app::shell::wireMainWindow(main);
        main.inizializza();
        QVERIFY(main.button(2)->isEnabled());

        const auto attese =
            deadlines::contrattiInScadenza(db(), m_oggi.addDays(-60), m_oggi.addDays(60), true);
        QVERIFY(attese.righe > 0);
        const qint64 scelto = attese.testo(0, deadlines::ColIdNoleggio).toLongLong();

        int righeLista = 0;
        qint64 idLista = 0, idSelezionato = 0;
        bool ricercaChiusa = false;
        test::NextModal<rental::Carica_noleggi> lista([&](rental::Carica_noleggi *l) {
            auto *g = test::child<ui::FlexGrid>(l, "MSFlexGrid1");
            righeLista = g->rows() - 1;
            idLista = g->textMatrix(1, rental::lista::ColIdNoleggio).toLongLong();
            idSelezionato =
                g->row() >= 1 ? g->textMatrix(g->row(), rental::lista::ColIdNoleggio).toLongLong() : 0;
            ricercaChiusa = !QApplication::activeModalWidget() ||
                            !qobject_cast<Scadenze *>(QApplication::activeModalWidget());
            for (QWidget *top : QApplication::topLevelWidgets())
                if (qobject_cast<Scadenze *>(top) && top->isVisible())
                    ricercaChiusa = false;
        });
        test::NextModal<Scadenze> ricerca([&](Scadenze *s) {
            ui::pickers::writeDate(16, m_oggi.addDays(-60));
            ui::pickers::writeDate(17, m_oggi.addDays(60));
            test::child<QCheckBox>(s, "Check3")->setChecked(true);
            cerca(s, 0);
            test::child<QPushButton>(s, "Command2")->click();
        });
        main.button(2)->click();
        QVERIFY(ricerca.seen());
        QVERIFY(lista.seen());
        QCOMPARE(righeLista, 1);
        QCOMPARE(idLista, scelto);
        QCOMPARE(idSelezionato, scelto);
        QVERIFY(ricercaChiusa);

        // A double click on the empty background of the frame: the year's deadline grid.
        QString aperta;
        test::NextModal<deadlines::scadenze_in_griglia> griglia(
            [&](deadlines::scadenze_in_griglia *g) { aperta = g->windowTitle(); });
        QTest::mouseDClick(main.mdiArea()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(griglia.seen());
        QCOMPARE(aperta, QStringLiteral("scadenze in...."));
    }
};

QTEST_MAIN(TestScadenze)
#include "tst_scadenze.moc"
