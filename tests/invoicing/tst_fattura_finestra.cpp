// What the operator sees of the invoice editor: the question before a composed invoice is thrown
// away, the first invoice's numbers in a new program folder, the grid's headings and sums over and
// under their columns, lists wide enough for their items.
#include "data/appstate.h"
#include "data/settings_files.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/fattura_writer.h"
#include "resources/tarvio_resources.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace invoicing;

class TestFatturaFinestra : public QObject
{
    Q_OBJECT
    TestEnv *m_env = nullptr;

private slots:
    // Runs before every test function, so each test gets fresh resources, a new test environment
    // and an empty record of shown message boxes.
    void init()
    {
        tarvio::initResources();
        m_env = new TestEnv();
        // Stops the test at once with the environment's own error text when it could not be set
        // up.
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        // Forgets message boxes recorded by an earlier test, so the counts checked later start
        // from zero.
        ui::MessageBox::clearShown();
    }
    void cleanup()
    {
        // Drops the environment after every test, pairing with the allocation in init().
        delete m_env;
        m_env = nullptr;
    }

    void chiusura_data();
    void chiusura();
    void primaFattura();
    void aliquoteCartellaNuova();
    void intestazioniESommeSulleColonne();
    void listeIntere();
};

using Prepara = std::function<void(FatturaElettronica &)>;
// Registers the std::function type with Qt's meta-type system, which QTest needs before it can
// keep it in a data column.
Q_DECLARE_METATYPE(Prepara)

void TestFatturaFinestra::chiusura_data()
{
    // A callback that fills the just-built editor before the close is tried.
    QTest::addColumn<Prepara>("prepara");
    QTest::addColumn<bool>("chiude");  // whether the question is answered Yes
    QTest::addColumn<bool>("domanda"); // whether a question is asked at all
    // Whether the editor ends hidden, as checked through isVisible().
    QTest::addColumn<bool>("chiusa");
    // One grid line of 1 × 10,00 at rate "22.00". The amounts use a comma and the rate a dot, and
    // ricalcola() brings the totals up to date with the line.
    const Prepara riga = [](FatturaElettronica &ed) {
        ed.impostaRighe({{"NOLEGGIO", "1,00", "10,00", "10,00", "22.00"}});
        ed.ricalcola();
    };
    // Only a customer name and no lines: a typed name alone is enough for the editor to ask before
    // discarding.
    const Prepara cliente = [](FatturaElettronica &ed) {
        ed.c().cessionarioDenominazione->setPlainText(QStringLiteral("ROSSI"));
    };
    // With nothing composed no question appears, so the answer queued in chiusura() is never used.
    QTest::newRow("empty editor closes at once")
        << Prepara([](FatturaElettronica &) {}) << false << false << true;
    QTest::newRow("a line, No: stays open") << riga << false << true << false;
    QTest::newRow("a line, Yes: closes") << riga << true << true << true;
    QTest::newRow("a customer typed, No: stays open") << cliente << false << true << false;
}

void TestFatturaFinestra::chiusura()
{
    // Each row runs twice, once closing with the "Chiudi" button and once with Escape, and both
    // ways must give the same question and the same result.
    for (const bool escape : {false, true}) {
        // Clears the record on each pass, so the count compared below covers this pass only.
        ui::MessageBox::clearShown();
        FatturaElettronica ed;
        // The editor must be shown and active so the Escape key press reaches it and its
        // visibility means something.
        test::showActive(&ed);
        QFETCH(Prepara, prepara);
        prepara(ed);
        QFETCH(bool, chiude);
        // Queues the answer for the next message box, which replies in place of the operator.
        ui::MessageBox::setNextAnswers({chiude ? ui::MessageBox::Yes : ui::MessageBox::No});
        if (escape)
            QTest::keyClick(&ed, Qt::Key_Escape);
        else
            ed.c().chiudi->click();
        QFETCH(bool, domanda);
        // Exactly one question when one is expected, and none otherwise.
        QCOMPARE(ui::MessageBox::shown().size(), domanda ? 1 : 0);
        if (domanda) {
            QVERIFY(ui::MessageBox::shown().first().text.contains(QStringLiteral("PERDERE I DATI")));
            // The buttons are compared as an int, so the question must offer precisely Yes and No.
            QCOMPARE(ui::MessageBox::shown().first().buttons, int(ui::MessageBox::Yes | ui::MessageBox::No));
        }
        QFETCH(bool, chiusa);
        QCOMPARE(ed.isVisible(), !chiusa);
        // Clears any queued answer the empty-editor row left unused, so it cannot answer a
        // question on the Escape pass.
        ui::MessageBox::setNextAnswers({});
    }
}

void TestFatturaFinestra::primaFattura()
{
    // A program folder without counters: the first invoice is number 1 with progressive 00001.
    QFile::remove(data::appstate::programFile(QStringLiteral("Config.ini")));
    QFile::remove(data::appstate::programFile(QStringLiteral("prog_fat.ini")));
    FatturaElettronica ed;
    // With no counters the constructor fills in number 1 and the five-digit progressive 00001.
    QCOMPARE(ed.c().numeroDocumento->text(), QStringLiteral("1"));
    QCOMPARE(ed.c().progressivo->text(), QStringLiteral("00001"));
    // Values already there are never touched.
    QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("prog_fat.ini")),
                                      QStringLiteral("Prog_Fattura_elettronica"),
                                      QStringLiteral("Numero_Fattura_elettronica"), QStringLiteral("40")));
    QVERIFY(preparaContatoriIni());
    QCOMPARE(leggiNumeroFatturaIni(), QStringLiteral("40"));
    // The number stays 40 while the progressive falls back to 00001, so only missing values are
    // written.
    QCOMPARE(leggiProgressivoIni(), QStringLiteral("00001"));
}

void TestFatturaFinestra::aliquoteCartellaNuova()
{
    // A new data folder's rates: the menu offers them all, 22,00 included.
    FatturaElettronica ed;
    QStringList voci;
    // Collects the menu item texts in menu order, so an index into voci is also an index into
    // actions().
    for (QAction *a : ed.c().menuAliquote->actions())
        voci << a->text();
    // On failure, prints every item joined with '|'.
    QVERIFY2(voci.contains(QStringLiteral("22,00")), qPrintable(voci.join(QLatin1Char('|'))));
    QVERIFY(voci.size() >= 3);
    // Choosing it fills the rate box.
    ed.c().menuAliquote->actions().at(voci.indexOf(QStringLiteral("22,00")))->trigger();
    QCOMPARE(ed.c().aliquota->text(), QStringLiteral("22,00"));
}

void TestFatturaFinestra::intestazioniESommeSulleColonne()
{
    FatturaElettronica ed;
    ed.resize(1280, 800);
    test::showActive(&ed);
    // Switches to the tabs that hold the grid, so its header and the sum boxes get a real layout
    // and become visible.
    ed.c().schede->setCurrentIndex(2);
    ed.c().schedeRighe->setCurrentIndex(1);
    // One line of 2 × 50,00 = 100,00 at rate 22, the total later expected under column 4.
    ed.impostaRighe({{"NOLEGGIO", "2,00", "50,00", "100,00", "22.00"}});
    ed.ricalcola();
    // Lets the pending layout and resize events run before any positions are measured.
    QCoreApplication::processEvents();
    auto *g = ed.c().griglia;
    QHeaderView *h = g->horizontalHeader();
    QVERIFY(h->isVisible());
    const QStringList attese{"Descrizione bene/servizio", "Quantità", "Val. unit.", "Val. Tot.", "Iva%"};
    // Columns 1 to 5 carry the headings; column 0 is not checked.
    for (int col = 1; col <= 5; ++col)
        QCOMPARE(g->model()->headerData(col, Qt::Horizontal).toString(), attese.at(col - 1));
    // The sum of the amounts lies under its column; quantities and unit prices are not summed.
    QVERIFY(!ed.c().sommaQuantita->isVisible());
    QVERIFY(!ed.c().sommaUnitario->isVisible());
    // Ordered as quantity, unit price, total. The loop starts at i = 2, so only the total is
    // checked, in column i + 2 = 4, "Val. Tot.".
    QLineEdit *const somme[3] = {ed.c().sommaQuantita, ed.c().sommaUnitario, ed.c().sommaTotale};
    for (int i = 2; i < 3; ++i) {
        const int col = i + 2;
        // The column's left edge is mapped from viewport coordinates into the editor's, the same
        // frame used for the sum box, so the two can be compared.
        const int sinistra = g->viewport()->mapTo(&ed, QPoint(g->columnViewportPosition(col), 0)).x();
        const int destra = sinistra + g->columnWidth(col);
        const QRect r(somme[i]->mapTo(&ed, QPoint(0, 0)), somme[i]->size());
        // One pixel of slack is allowed on each side of the column's span.
        QVERIFY2(r.left() >= sinistra - 1 && r.right() <= destra + 1,
                 qPrintable(QStringLiteral("sum %1 at %2..%3, column %4..%5")
                                .arg(i)
                                .arg(r.left())
                                .arg(r.right())
                                .arg(sinistra)
                                .arg(destra)));
        QVERIFY(somme[i]->isVisible());
    }
    // They follow a column that is widened.
    g->setColumnWidth(1, g->columnWidth(1) + 60);
    QCoreApplication::processEvents();
    const int sinistra = g->viewport()->mapTo(&ed, QPoint(g->columnViewportPosition(4), 0)).x();
    QCOMPARE(ed.c().sommaTotale->mapTo(&ed, QPoint(0, 0)).x(), sinistra);
    // The total reads 100,00, that is 2 × 50,00 from the single line.
    QCOMPARE(ed.c().sommaTotale->text(), QStringLiteral("100,00"));
}

void TestFatturaFinestra::listeIntere()
{
    // "Esigibilità" and the stamp charge show their longest item whole, closed.
    FatturaElettronica ed;
    test::showActive(&ed);
    ed.c().schede->setCurrentIndex(2);
    ed.impostaRighe({{"a", "1,00", "100,00", "100,00", "0.00"}});
    ed.ricalcola();
    QCoreApplication::processEvents();
    // Each combo box is measured with its own font. Its closed width must be strictly greater than
    // its widest item text.
    for (QComboBox *c : {ed.c().esigibilita, ed.c().addebitoBollo}) {
        int piuLunga = 0;
        for (int i = 0; i < c->count(); ++i)
            piuLunga = std::max(piuLunga, c->fontMetrics().horizontalAdvance(c->itemText(i)));
        QVERIFY2(
            c->width() > piuLunga,
            qPrintable(QStringLiteral("%1: %2 <= %3").arg(c->objectName()).arg(c->width()).arg(piuLunga)));
    }
}

QTEST_MAIN(TestFatturaFinestra)
#include "tst_fattura_finestra.moc"
