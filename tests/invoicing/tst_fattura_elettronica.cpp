/*
 * Drives the FatturaElettronica invoice editor through Qt Test the way an operator would, checking
 * the values it shows, the rules its boxes apply to typed keys, the totals it computes and the XML
 * files it writes and reads back. Each test gets a new TestEnv in init, and cleanup deletes it.
 * ui::MessageBox's record of shown messages is cleared before every test. MessageBox and
 * FileDialog answers are queued before the action that asks for them. Widgets are found by object
 * name through w. Lines are entered either by typing through salvaRiga or directly with
 * impostaRighe, and impostaRighe must be followed by ricalcola, which rebuilds the per-rate lists,
 * the totals and the amount due. Tests that depend on focus events or pop-up menus first make the
 * editor the active window with showActive.
 */
#include "data/appstate.h"
#include "data/database.h"
#include "data/settings_files.h"
#include "invoicing/fattura_editor_map.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/fattura_reader.h"
#include "invoicing/fattura_xml.h"
#include "invoicing/lista_clienti_fattura.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"

#include "resources/tarvio_resources.h"
#include "tests/common/fake_program.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/invoicing/fattura_campione.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace invoicing;

namespace {

// Most controls looked up here are text boxes.
template <typename T = QLineEdit> T *w(QWidget *parent, const QString &name)
{
    // Looks the widget up by object name under parent. The QLineEdit default lets most calls leave
    // out the type.
    return test::child<T>(parent, name);
}

QString oggi()
{
    // Same format as the editor's date boxes, so a default date can be compared as text. For
    // example, 10 May 2024 gives "10-05-2024".
    return QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
}

// Types a line into the five line fields the way the operator does and saves it.
void salvaRiga(FatturaElettronica &ed, const QString &descr, const QString &q, const QString &u,
               const QString &rate)
{
    // The five line boxes are Text1(38) to Text1(42). The description box is multi-line, so it is
    // cleared and typed into rather than set.
    auto *d = w<QPlainTextEdit>(&ed, QStringLiteral("Text1(38)"));
    d->clear();
    QTest::keyClicks(d, descr); // typed, so the window's key rules apply
    w(&ed, QStringLiteral("Text1(39)"))->setText(q);
    auto *unit = w(&ed, QStringLiteral("Text1(40)"));
    unit->setText(u);
    // setText emits no focus events. The unit box therefore gets focus here and loses it on the
    // next line, because the line total is only computed on leaving that box. Without this step
    // the saved line would have no total.
    unit->setFocus();
    w(&ed, QStringLiteral("Text1(39)"))->setFocus(); // leaving "Valore unitario" computes the total
    w(&ed, QStringLiteral("Text1(42)"))->setText(rate);
    // Saving empties the line boxes, which is how callers can tell the line was accepted.
    w<QPushButton>(&ed, QStringLiteral("cmdSalvaRiga"))->click();
}

QStringList comboItems(QComboBox *c)
{
    QStringList out;
    // Items are kept in index order, so comparisons with these lists also check the order.
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

QStringList gridRow(FatturaElettronica &ed, int row)
{
    // Row 0 is the header row and column 0 is not used. Columns 1 to 5 hold description, quantity,
    // unit price, total and rate.
    auto *g = w<ui::FlexGrid>(&ed, QStringLiteral("MSFlexGrid1"));
    QStringList out;
    for (int c = 1; c <= 5; ++c)
        out << g->textMatrix(row, c);
    return out;
}

void showActive(QWidget &wgt)
{
    // Focus-driven rules and the rate menu only act in an exposed, active window. QTRY_VERIFY
    // keeps polling the event loop until the window manager activates it or the timeout ends.
    wgt.show();
    wgt.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&wgt));
    QTRY_VERIFY(QApplication::activeWindow() == &wgt);
}

} // namespace

class TestFatturaElettronica : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultsAndCounters();
    void issuerFromTable();
    void rateMenuFromMastrino_data();
    void rateMenuFromMastrino();
    void rateMenuOnFocus();
    void linesUpdateSummaryAndImporto();
    void emptyFieldSavesNothing();
    void editCellRecomputes();
    void deleteLine();
    void scorporaAggiungiButtons();
    void switches_data();
    void switches();
    void keyboardRules_data();
    void keyboardRules();
    void regimeForfettario();
    void ibanOnlyForBonifico();
    void pickerNumbersFillBoxes();
    void pickerButtons_data();
    void pickerButtons();
    void createReopenRoundTrip();
    void unreadableFileLeavesEditor();
    void invalidCellBlocksCreation();
    void creationChecks_data();
    void creationChecks();
    void leavingCustomerCountryGoesOn();
    void operatorFlow();
    void gridModel();

private:
    // Created in init and deleted in cleanup, so each test function has an environment of its own.
    TestEnv *m_env = nullptr;
};

void TestFatturaElettronica::init()
{
    // Resources are registered before the environment and any editor are built.
    tarvio::initResources();
    m_env = new TestEnv();
    // Stops the test with the environment's own error text when setup fails.
    QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
    // The message record starts empty, so tests can assert on exactly what they caused.
    ui::MessageBox::clearShown();
}

void TestFatturaElettronica::cleanup()
{
    // Reset to null so a second cleanup call does not delete the environment twice.
    delete m_env;
    m_env = nullptr;
}

void TestFatturaElettronica::defaultsAndCounters()
{
    // The counters are written before the editor is built because the editor reads them while it
    // is constructed.
    const QString prog = data::appstate::programFile(QStringLiteral("Config.ini"));
    QVERIFY(data::settings::scriviIni(prog, QStringLiteral("Prog_Invio"), QStringLiteral("progressivo"),
                                      QStringLiteral("7")));
    QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("prog_fat.ini")),
                                      QStringLiteral("Prog_Fattura_elettronica"),
                                      QStringLiteral("Numero_Fattura_elettronica"), QStringLiteral("12")));
    FatturaElettronica ed;
    // The object name is checked as it stands, because it is how lookups and dialogs refer to this
    // window.
    QCOMPARE(ed.objectName(), QStringLiteral("Fattura_Elettronica"));
    QCOMPARE(ed.windowTitle(), QStringLiteral("Fattura B2B Multilinea"));
    QCOMPARE(w<QTabWidget>(&ed, QStringLiteral("SSTab1"))->currentIndex(), 0);
    QCOMPARE(w<QTabWidget>(&ed, QStringLiteral("SSTab1"))->tabText(2),
             QStringLiteral(" Dati Trasporto e pagamenti"));
    QCOMPARE(w<QTabWidget>(&ed, QStringLiteral("SSTab2"))->currentIndex(), 0);

    // The progressive 7 from Config.ini is shown padded to five digits.
    QCOMPARE(w(&ed, QStringLiteral("Text1(2)"))->text(), QStringLiteral("00007"));
    // The invoice number from prog_fat.ini is shown as stored, without padding.
    QCOMPARE(w(&ed, QStringLiteral("Text1(24)"))->text(), QStringLiteral("12"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(0)"))->text(), QStringLiteral("IT"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(3)"))->text(), QStringLiteral("FPR12"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(47)"))->text(), QStringLiteral("EUR"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(22)"))->text(), QStringLiteral("IT"));
    // All four date boxes default to today, including those in sections that start disabled.
    for (const char *date : {"Text1(23)", "Text1(32)", "Text1(46)", "Text2(0)"})
        QCOMPARE(w(&ed, QString::fromLatin1(date))->text(), oggi());
    // Only the format is checked, because the exact minute can change while the test runs.
    QVERIFY(QTime::fromString(w(&ed, QStringLiteral("Text2(1)"))->text(), QStringLiteral("HH:mm")).isValid());
    QCOMPARE(w<QPlainTextEdit>(&ed, QStringLiteral("Text1(25)"))->toPlainText(),
             QStringLiteral("Conto Vendita"));
    // The disabled box already holds "00000", so that value is in place when its section is
    // switched on.
    QCOMPARE(w(&ed, QStringLiteral("Text1(28)"))->text(), QStringLiteral("00000"));
    // The label shows the number the next line will get. With no lines it is 1, and later tests
    // show lines + 1.
    QCOMPARE(w<QLabel>(&ed, QStringLiteral("lblNumeroLinea"))->text(), QStringLiteral("1"));

    // Code lists and their defaults.
    auto *regime = w<QComboBox>(&ed, QStringLiteral("Combo1(1)"));
    // RF03 is not offered: the published schema refuses it.
    QCOMPARE(regime->count(), 18);
    // With RF03 left out, the 18 entries run from RF01 to RF19. This shifts every later code down
    // one index.
    QCOMPARE(regime->currentText(), QStringLiteral("RF01 - Ordinario"));
    QVERIFY(!comboItems(regime).join(QLatin1Char('|')).contains(QStringLiteral("RF03")));
    // Index 16 is RF18 and index 17 is RF19 because of the missing RF03. regimeForfettario relies
    // on index 17.
    QCOMPARE(regime->itemText(16), QStringLiteral("RF18 -Altro"));
    // The typographic apostrophe in "d’arte" is checked as written, not as a plain quote.
    QVERIFY(regime->itemText(12).contains(QStringLiteral("d’arte")));
    // The document-type list has six entries and TD01 is selected by default.
    QCOMPARE(w<QComboBox>(&ed, QStringLiteral("Combo1(2)"))->count(), 6);
    QCOMPARE(w<QComboBox>(&ed, QStringLiteral("Combo1(2)"))->currentText(), QStringLiteral("TD01 - fattura"));
    // The payment-mode list has 22 entries. Index 4 is MP05, which ibanOnlyForBonifico uses.
    QCOMPARE(w<QComboBox>(&ed, QStringLiteral("Combo1(11)"))->count(), 22);
    QCOMPARE(w<QComboBox>(&ed, QStringLiteral("Combo1(11)"))->currentText(),
             QStringLiteral("MP01 - contanti"));
    QCOMPARE(w<QComboBox>(&ed, QStringLiteral("Combo1(10)"))->currentText(),
             QStringLiteral("TP02 - pagamento completo"));
    QCOMPARE(w<QComboBox>(&ed, QStringLiteral("Combo1(8)"))->currentText(),
             QStringLiteral("I - IVA ad esigibilità immediata"));
    QCOMPARE(w<QComboBox>(&ed, QStringLiteral("Combo1(9)"))->currentText(),
             QStringLiteral("Addebito Cedente/Prestatore"));
    QCOMPARE(w<QComboBox>(&ed, QStringLiteral("Combo1(3)"))->currentText(), QStringLiteral("IT"));

    // Disabled and hidden at opening.
    for (const char *n :
         {"Text1(27)", "Text1(28)", "Text1(29)", "Text1(30)", "Text1(31)", "Text1(32)", "Text1(33)",
          "Text1(34)", "Text1(35)", "Text1(36)", "Text1(37)", "Text2(0)", "Text2(1)", "Text1(7)"})
        QVERIFY2(!w(&ed, QString::fromLatin1(n))->isEnabled(), n);
    // These boxes stay disabled until their section's check box is ticked, as switches checks.
    QVERIFY(!w<QComboBox>(&ed, QStringLiteral("Combo1(0)"))->isEnabled());
    QVERIFY(!w<QPlainTextEdit>(&ed, QStringLiteral("Text1(26)"))->isEnabled());
    // The stamp box stays hidden and unticked until the grid has lines, as
    // linesUpdateSummaryAndImporto and deleteLine show.
    QVERIFY(w<QCheckBox>(&ed, QStringLiteral("Check1(6)"))->isHidden());
    QVERIFY(!w<QCheckBox>(&ed, QStringLiteral("Check1(6)"))->isChecked());
    // The IBAN box is hidden unless the payment mode is MP05, as ibanOnlyForBonifico checks.
    QVERIFY(w(&ed, QStringLiteral("Text1(44)"))->isHidden());
    // Sending is only enabled once a file has been created or opened, as createReopenRoundTrip
    // checks.
    QVERIFY(!w<QPushButton>(&ed, QStringLiteral("cmdInviaFattura"))->isEnabled());
    // With no lines the amount due already reads "0,00", not an empty string.
    QCOMPARE(w(&ed, QStringLiteral("Text1(43)"))->text(), QStringLiteral("0,00"));

    // Field limits, multi-line boxes included.
    ed.c().causale->setPlainText(QString(250, QLatin1Char('a')));
    // Pasting 250 characters leaves 200. The multi-line boxes enforce their limit on set text as
    // well as on typed keys.
    QCOMPARE(ed.c().causale->toPlainText().size(), 200);
    ed.c().descrizione->setPlainText(QString(1200, QLatin1Char('b')));
    // The line description is cut from 1200 characters to 1000 in the same way.
    QCOMPARE(ed.c().descrizione->toPlainText().size(), 1000);
    // As long as the file allows, so that a received invoice is shown whole.
    QCOMPARE(ed.c().numeroDocumento->maxLength(), 20);
    // These maxLength values match the lengths the file format allows, so a value read from a file
    // is never shortened.
    QCOMPARE(ed.c().codiceTrasmittente->maxLength(), 28);
    QCOMPARE(ed.c().iban->maxLength(), 34);
    QCOMPARE(ed.c().cessionarioCodiceFiscale->maxLength(), 16);
    // A name never longer than the file's 80 characters.
    ed.c().cessionarioDenominazione->setPlainText(QString(90, QLatin1Char('c')));
    // A 90-character name is cut to 80.
    QCOMPARE(ed.c().cessionarioDenominazione->toPlainText().size(), 80);
}

void TestFatturaElettronica::issuerFromTable()
{
    // The UPDATE has no WHERE, so every issuer row in the test database gets these values.
    data::Database::shared().run(
        QStringLiteral("UPDATE Ragione_Sociale_ditta SET Ragione_Sociale = ?, Indirizzo = ?, "
                       "Citta = ?, Cap = ?, Provincia = ?, Partita_Iva = ?"),
        {QStringLiteral("Rossi & Figli Srl"), QStringLiteral("Via Roma 1"), QStringLiteral("L'Aquila"),
         QStringLiteral("67100"), QStringLiteral("AQ"), QStringLiteral("01234567890")});
    FatturaElettronica ed;
    // The issuer's VAT number fills both Text1(1) and Text1(6).
    QCOMPARE(w(&ed, QStringLiteral("Text1(1)"))->text(), QStringLiteral("01234567890"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(6)"))->text(), QStringLiteral("01234567890"));
    // The "&" in the company name is shown as "e". The other fields are copied unchanged,
    // apostrophe included.
    QCOMPARE(w<QPlainTextEdit>(&ed, QStringLiteral("Text1(8)"))->toPlainText(),
             QStringLiteral("Rossi e Figli Srl"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(9)"))->text(), QStringLiteral("Via Roma 1"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(10)"))->text(), QStringLiteral("67100"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(11)"))->text(), QStringLiteral("L'Aquila"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(12)"))->text(), QStringLiteral("AQ"));
}

void TestFatturaElettronica::rateMenuFromMastrino_data()
{
    // Each row gives the Mastrino rates to insert and the menu captions expected from them.
    QTest::addColumn<QList<double>>("rates");
    QTest::addColumn<QStringList>("captions");
    // Every rate is offered: the standard 22% too.
    QTest::newRow("consegnate") << QList<double>{22, 4, 10, 5}
                                << QStringList{"4,00", "5,00", "10,00", "22,00"};
    // A 0 rate is offered as "0,00". With only two rates the menu is padded with the placeholder
    // "Aliquota 3".
    QTest::newRow("con zero") << QList<double>{22, 0} << QStringList{"0,00", "22,00", "Aliquota 3"};
    QTest::newRow("una") << QList<double>{10} << QStringList{"10,00", "Aliquota 2", "Aliquota 3"};
    // With an empty Mastrino the menu holds only the three placeholders, so it is never empty.
    QTest::newRow("nessuna") << QList<double>{} << QStringList{"Aliquota 1", "Aliquota 2", "Aliquota 3"};
    // The thousands separator shows in the caption: 1000 becomes "1.000,00".
    QTest::newRow("decimali") << QList<double>{5.5, 1000} << QStringList{"5,50", "1.000,00", "Aliquota 3"};
}

void TestFatturaElettronica::rateMenuFromMastrino()
{
    QFETCH(QList<double>, rates);
    QFETCH(QStringList, captions);
    auto &db = data::Database::shared();
    // All Mastrino rows are deleted first, so the menu reflects only this row's rates.
    db.run(QStringLiteral("DELETE FROM Mastrino"));
    for (double r : rates)
        db.run(QStringLiteral("INSERT INTO Mastrino (Iva) VALUES (?)"), {r});
    FatturaElettronica ed;
    QStringList got;
    // Captions are collected in menu order, so the comparison also checks the sorting.
    for (QAction *a : ed.c().menuAliquote->actions())
        got << a->text();
    QCOMPARE(got, captions);
}

void TestFatturaElettronica::rateMenuOnFocus()
{
    FatturaElettronica ed;
    // The rate menu opens on focus-in, which only happens in an active window.
    showActive(ed);
    // Tab 2 holds the line boxes. Focusing a box on a hidden tab would not give it focus.
    ed.c().schede->setCurrentIndex(2);
    auto *iva = w(&ed, QStringLiteral("Text1(42)"));
    iva->setFocus();
    // QTRY_VERIFY is used because the menu pops up from the focus event, after the event loop
    // runs.
    QTRY_VERIFY(ed.c().menuAliquote->isVisible());
    // Entry 2 of the default environment's menu gives "10,00". The menu caption, with its comma,
    // is copied into the rate box.
    ed.c().voceAliquota[2]->trigger();
    // Triggering the action from code does not close the menu, so it is hidden by hand.
    ed.c().menuAliquote->hide();
    QCOMPARE(iva->text(), QStringLiteral("10,00"));
}

void TestFatturaElettronica::linesUpdateSummaryAndImporto()
{
    FatturaElettronica ed;
    showActive(ed);
    ed.c().schede->setCurrentIndex(2);
    // Worked example: 2 × 50 = 100,00 at 22%.
    salvaRiga(ed, QStringLiteral("Noleggio auto"), QStringLiteral("2"), QStringLiteral("50"),
              QStringLiteral("22"));
    // An empty quantity box after the save shows the line was accepted.
    QCOMPARE(w(&ed, QStringLiteral("Text1(39)"))->text(), QString()); // fields emptied
    // The description is uppercased. Quantity and money values get two decimals and a comma, but
    // the rate keeps a full stop.
    QCOMPARE(gridRow(ed, 1), (QStringList{"NOLEGGIO AUTO", "2,00", "50,00", "100,00", "22.00"}));
    salvaRiga(ed, QStringLiteral("Km extra"), QStringLiteral("100"), QStringLiteral("0,5"),
              QStringLiteral("10"));
    salvaRiga(ed, QStringLiteral("Bollo"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0"));
    salvaRiga(ed, QStringLiteral("Casco"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("22"));

    auto *g = w<ui::FlexGrid>(&ed, QStringLiteral("MSFlexGrid1"));
    // Five rows are the header row plus the four saved lines.
    QCOMPARE(g->rows(), 5);
    // highest rate first, numbers as numbers, lines of one rate in their order
    QCOMPARE(gridRow(ed, 1).at(0), QStringLiteral("NOLEGGIO AUTO"));
    QCOMPARE(gridRow(ed, 2).at(0), QStringLiteral("CASCO"));
    QCOMPARE(gridRow(ed, 3).at(4), QStringLiteral("10.00"));
    QCOMPARE(gridRow(ed, 4).at(4), QStringLiteral("0.00"));
    // Four lines saved, so the next line number is 5.
    QCOMPARE(w<QLabel>(&ed, QStringLiteral("lblNumeroLinea"))->text(), QStringLiteral("5"));
    // Only the amounts are summed: 104 "pieces" or 72,50 of summed unit prices would mean nothing.
    QCOMPARE(w(&ed, QStringLiteral("Text3(0)"))->text(), QString());
    QCOMPARE(w(&ed, QStringLiteral("Text3(1)"))->text(), QString());
    QVERIFY(w(&ed, QStringLiteral("Text3(0)"))->isHidden());
    QVERIFY(w(&ed, QStringLiteral("Text3(1)"))->isHidden());
    // The sum of the line totals is 100 + 50 + 2 + 20 = 172,00.
    QCOMPARE(w(&ed, QStringLiteral("Text3(2)"))->text(), QStringLiteral("172,00"));

    // One entry per rate, highest first. The taxable bases are 100 + 20 = 120 at 22%, giving tax
    // of 26,40; 50 at 10%, giving 5,00; and 2 at 0%.
    QCOMPARE(comboItems(ed.c().aliquote), (QStringList{"22.00", "10.00", "0.00"}));
    QCOMPARE(comboItems(ed.c().imponibili), (QStringList{"120,00", "50,00", "2,00"}));
    QCOMPARE(comboItems(ed.c().imposte), (QStringList{"26,40", "5,00", "0,00"}));
    // The first rate is selected after recomputing.
    QCOMPARE(ed.c().aliquote->currentIndex(), 0);
    // selecting a rate selects the same entry in the other lists
    ed.c().aliquote->setCurrentIndex(1);
    // Index 1 in all three lists is the 10% rate: base 50,00 and tax 5,00.
    QCOMPARE(ed.c().imponibili->currentText(), QStringLiteral("50,00"));
    QCOMPARE(ed.c().imposte->currentText(), QStringLiteral("5,00"));

    // 146,40 + 55,00 + 2,00 = 203,40, but only 2,00 bear no VAT: no stamp is due. The box is there
    // for the operator to tick by hand.
    QCOMPARE(w(&ed, QStringLiteral("Text1(43)"))->text(), QStringLiteral("203,40"));
    // The stamp box is shown because lines exist, but it stays unticked.
    auto *bollo = w<QCheckBox>(&ed, QStringLiteral("Check1(6)"));
    QVERIFY(!bollo->isHidden());
    QVERIFY(!bollo->isChecked());
    // Who bears the stamp can only be chosen once the stamp is ticked.
    QVERIFY(ed.c().addebitoBollo->isHidden());
    bollo->setChecked(true);
    QVERIFY(!ed.c().addebitoBollo->isHidden());
    ed.c().addebitoBollo->setCurrentIndex(1); // charged to the customer
    // Charged to the customer, the stamp adds 2,00: 203,40 + 2,00 = 205,40.
    QCOMPARE(w(&ed, QStringLiteral("Text1(43)"))->text(), QStringLiteral("205,40"));
    // unticking the stamp by hand takes it out of the amount due as well
    bollo->setChecked(false);
    QVERIFY(ed.c().addebitoBollo->isHidden());
    QCOMPARE(w(&ed, QStringLiteral("Text1(43)"))->text(), QStringLiteral("203,40"));

    // daEditor reads the widgets into FatturaDati, with money as Money values.
    const FatturaDati d = daEditor(ed);
    QCOMPARE(d.righe.size(), 4);
    QCOMPARE(d.riepilogo.size(), 3);
    // 2640 cents is the 26,40 of tax at 22%.
    QCOMPARE(d.riepilogo.at(0).aliquota, data::Money::fromEuros(22));
    QCOMPARE(d.riepilogo.at(0).imposta, data::Money::fromCents(2640));
    // 20340 cents is the 203,40 due once the stamp is unticked.
    QCOMPARE(d.importoPagamento, data::Money::fromCents(20340));
}

void TestFatturaElettronica::emptyFieldSavesNothing()
{
    // No showActive is needed here, because nothing depends on focus.
    FatturaElettronica ed;
    w<QPlainTextEdit>(&ed, QStringLiteral("Text1(38)"))->setPlainText(QStringLiteral("x"));
    w(&ed, QStringLiteral("Text1(39)"))->setText(QStringLiteral("1"));
    w(&ed, QStringLiteral("Text1(40)"))->setText(QStringLiteral("1"));
    w(&ed, QStringLiteral("Text1(41)"))->setText(QStringLiteral("1"));
    // The total box is filled directly, but the rate box is empty, so the save is refused.
    w<QPushButton>(&ed, QStringLiteral("cmdSalvaRiga"))->click(); // no rate
    // The grid still holds only its header row.
    QCOMPARE(w<ui::FlexGrid>(&ed, QStringLiteral("MSFlexGrid1"))->rows(), 1);
    QCOMPARE(w(&ed, QStringLiteral("Text1(39)"))->text(), QStringLiteral("1")); // nothing emptied
    // The refusal is silent: no message box is shown.
    QVERIFY(ui::MessageBox::shown().isEmpty());
}

void TestFatturaElettronica::editCellRecomputes()
{
    FatturaElettronica ed;
    showActive(ed);
    // Each row gives description, quantity, unit price, total and rate, as text in the grid's own
    // formats.
    ed.impostaRighe({{"a", "1,00", "100,00", "100,00", "22.00"}, {"b", "1,00", "10,00", "10,00", "10.00"}});
    // impostaRighe only fills the grid. ricalcola is what rebuilds the lists and the amount due.
    ed.ricalcola();
    // The amount due is 100 + 22 + 10 + 1 = 133,00.
    QCOMPARE(w(&ed, QStringLiteral("Text1(43)"))->text(), QStringLiteral("133,00"));
    ed.c().schede->setCurrentIndex(2);
    // The grid's tab is made current so the cell editor can be shown over it.
    ed.c().schedeRighe->setCurrentIndex(1);
    auto *g = ed.c().griglia;
    g->setFocus();
    g->setCurrent(2, 4); // total of line b
    // Typing a digit on a cell opens the editor with that digit already in it.
    QTest::keyClick(g, Qt::Key_2);
    QTRY_VERIFY(ed.c().editorCella->isVisible());
    QCOMPARE(ed.c().editorCella->text(), QStringLiteral("2"));
    QTest::keyClicks(ed.c().editorCella, QStringLiteral("0.5")); // the full stop becomes a comma
    // The keys "0.5" after the first "2" give "20,5".
    QCOMPARE(ed.c().editorCella->text(), QStringLiteral("20,5"));
    QTest::keyClick(ed.c().editorCella, Qt::Key_Return);
    QVERIFY(!ed.c().editorCella->isVisible());
    // Return closes the editor and moves the current cell one column to the right.
    QCOMPARE(g->col(), 5);
    // The edited value is stored with two decimals.
    QCOMPARE(g->textMatrix(2, 4), QStringLiteral("20,50"));
    QCOMPARE(g->textMatrix(2, 3),
             QStringLiteral("10,00")); // editing does not recompute anything else in the row
    // The 10% base now follows the edited total, 20,50, and not quantity × unit price.
    QCOMPARE(comboItems(ed.c().imponibili), (QStringList{"100,00", "20,50"}));
    // The sum of the line totals is 100,00 + 20,50.
    QCOMPARE(w(&ed, QStringLiteral("Text3(2)"))->text(), QStringLiteral("120,50"));
    // 122,00 + 22,55 (20,50 + 2,05)
    QCOMPARE(w(&ed, QStringLiteral("Text1(43)"))->text(), QStringLiteral("144,55"));

    // Changing a rate by hand re-sorts the grid and keeps the rate form.
    g->setCurrent(2, 5);
    QTest::keyClick(g, Qt::Key_Space); // as "Modifica Campo": shows the cell's text
    // The rate cell's text reaches the editor unchanged, full stop included.
    QCOMPARE(ed.c().editorCella->text(), QStringLiteral("10.00"));
    ed.c().editorCella->setText(QStringLiteral("25"));
    QTest::keyClick(ed.c().editorCella, Qt::Key_Return);
    // At 25%, line b now has the highest rate and moves to row 1.
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("b"));
    QCOMPARE(g->textMatrix(1, 5), QStringLiteral("25.00"));
    // The 10% entry is gone, because no line uses that rate any more.
    QCOMPARE(comboItems(ed.c().aliquote), (QStringList{"25.00", "22.00"}));
}

void TestFatturaElettronica::deleteLine()
{
    FatturaElettronica ed;
    // The line to delete is line a, at 22%.
    ed.impostaRighe({{"a", "1,00", "100,00", "100,00", "22.00"}, {"b", "1,00", "10,00", "10,00", "10.00"}});
    ed.ricalcola();
    auto *g = ed.c().griglia;
    // Row 1, line a, is made current. The delete action removes the current row.
    g->setCurrent(1, 1);
    // The queued No refuses the confirmation.
    ui::MessageBox::setNextAnswers({ui::MessageBox::No});
    ed.c().eliminaArticolo->trigger();
    // The row count is unchanged.
    QCOMPARE(g->rows(), 3);
    // The confirmation text is matched exactly, including its trailing space and carriage return.
    QCOMPARE(ui::MessageBox::shown().last().text, QStringLiteral("CONFERMI LA CANCELLAZIONE DELLA RIGA? \r"));
    QCOMPARE(ui::MessageBox::shown().last().title, QStringLiteral("Fattura Elettronica"));

    // This time the confirmation is accepted.
    ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
    ed.c().eliminaArticolo->trigger();
    QCOMPARE(g->rows(), 2);
    // Line b moves up to row 1.
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("b"));
    QCOMPARE(comboItems(ed.c().aliquote), QStringList{"10.00"});
    // Only b is left: 10,00 + 1,00 of tax = 11,00.
    QCOMPARE(w(&ed, QStringLiteral("Text1(43)"))->text(), QStringLiteral("11,00"));
    QCOMPARE(w<QLabel>(&ed, QStringLiteral("lblNumeroLinea"))->text(), QStringLiteral("2"));

    ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
    // Deleting the last line empties every list and total.
    ed.c().eliminaArticolo->trigger();
    QCOMPARE(g->rows(), 1);
    QVERIFY(comboItems(ed.c().aliquote).isEmpty());
    QVERIFY(comboItems(ed.c().imponibili).isEmpty());
    QCOMPARE(w(&ed, QStringLiteral("Text1(43)"))->text(), QStringLiteral("0,00"));
    QCOMPARE(w(&ed, QStringLiteral("Text3(2)"))->text(), QStringLiteral("0,00"));
    // With no lines the next line number goes back to 1.
    QCOMPARE(w<QLabel>(&ed, QStringLiteral("lblNumeroLinea"))->text(), QStringLiteral("1"));
    // The stamp box is hidden again once the grid is empty.
    QVERIFY(ed.c().bollo->isHidden());
}

void TestFatturaElettronica::scorporaAggiungiButtons()
{
    FatturaElettronica ed;
    // One line: 2 × 122,00 = 244,00 at 22%.
    ed.impostaRighe({{"a", "2,00", "122,00", "244,00", "22.00"}});
    ed.ricalcola();
    auto *mod = w<QCheckBox>(&ed, QStringLiteral("Check1(5)"));
    auto *sc = w<QPushButton>(&ed, QStringLiteral("cmdScorporaIva"));
    auto *ag = w<QPushButton>(&ed, QStringLiteral("cmdAggiungiIva"));
    // The two VAT buttons appear only while Check1(5) is ticked.
    QVERIFY(sc->isHidden() && ag->isHidden());
    mod->setChecked(true);
    QVERIFY(!sc->isHidden() && !ag->isHidden());
    // Only the button that applies to the current prices is enabled. Each click swaps the two.
    QVERIFY(sc->isEnabled() && !ag->isEnabled());
    // While the buttons are shown, the grid selects single cells instead of whole rows.
    QCOMPARE(ed.c().griglia->selectionBehavior(), QAbstractItemView::SelectItems);
    // Removing VAT: 122 / 1,22 = 100,00 unit price and 2 × 100 = 200,00 total. The amount due
    // stays 200 + 44 = 244,00.
    sc->click();
    QCOMPARE(ed.c().griglia->textMatrix(1, 3), QStringLiteral("100,00"));
    QCOMPARE(ed.c().griglia->textMatrix(1, 4), QStringLiteral("200,00"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(43)"))->text(), QStringLiteral("244,00"));
    QVERIFY(!sc->isEnabled() && ag->isEnabled());
    // Adding VAT brings the unit price back to 122,00. The taxable base becomes 244,00, and 22% of
    // it is the 53,68 added to the amount due.
    ag->click();
    QCOMPARE(ed.c().griglia->textMatrix(1, 3), QStringLiteral("122,00"));
    QCOMPARE(w(&ed, QStringLiteral("Text1(43)"))->text(), QStringLiteral("297,68")); // 244 + 53,68
    QVERIFY(sc->isEnabled() && !ag->isEnabled());
    mod->setChecked(false);
    QVERIFY(sc->isHidden() && ag->isHidden());
    // Unticking the box restores whole-row selection.
    QCOMPARE(ed.c().griglia->selectionBehavior(), QAbstractItemView::SelectRows);
}

void TestFatturaElettronica::switches_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("fields");
    // Each row names a check box and the widgets it switches on.
    QTest::newRow("altri indirizzi") << "Check1(0)" << QStringList{"Combo1(0)"};
    QTest::newRow("codice fiscale cedente") << "Check1(1)" << QStringList{"Text1(7)"};
    QTest::newRow("seconda causale") << "Check1(2)" << QStringList{"Text1(26)"};
    QTest::newRow("ordine e contratto")
        << "Check1(3)" << QStringList{"Text1(27)", "Text1(28)", "Text1(29)", "Text1(30)", "Text1(31)",
                                      "Text1(32)", "Text1(33)", "Text1(34)", "Text1(35)"};
    // Besides the boxes, the date and clock buttons are switched on with the transport section.
    QTest::newRow("trasporto") << "Check1(4)"
                               << QStringList{"Combo1(3)", "Text1(36)",  "Text1(37)",  "Text2(0)",
                                              "Text2(1)",  "cmdData(2)", "cmdOrologio"};
}

void TestFatturaElettronica::switches()
{
    QFETCH(QString, check);
    QFETCH(QStringList, fields);
    FatturaElettronica ed;
    auto *box = w<QCheckBox>(&ed, check);
    // The widgets start disabled.
    for (const QString &f : fields)
        QVERIFY2(!w<QWidget>(&ed, f)->isEnabled(), qPrintable(f));
    // Ticking the box enables every listed widget.
    box->setChecked(true);
    for (const QString &f : fields)
        QVERIFY2(w<QWidget>(&ed, f)->isEnabled(), qPrintable(f));
    // Unticking disables them again, so the switch is checked in both directions.
    box->setChecked(false);
    for (const QString &f : fields)
        QVERIFY2(!w<QWidget>(&ed, f)->isEnabled(), qPrintable(f));
}

void TestFatturaElettronica::keyboardRules_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Typed text is uppercased here, and the full stop becomes a comma.
    QTest::newRow("campo principale") << "Text1(18)"
                                      << "Via G. Verdi"
                                      << "VIA G, VERDI";
    // This box keeps the case and the full stop as typed.
    QTest::newRow("paese cliente libero") << "Text1(14)"
                                          << "it."
                                          << "it.";
    // Uppercased, but the full stop is kept.
    QTest::newRow("codice fiscale maiuscolo") << "Text1(16)"
                                              << "rssmra.80"
                                              << "RSSMRA.80";
    // Only digits are accepted, so the letters are dropped.
    QTest::newRow("cap solo cifre") << "Text1(19)"
                                    << "6a7b1"
                                    << "671";
    // Only digits are accepted: "/" and "A" are refused.
    QTest::newRow("numero documento") << "Text1(24)"
                                      << "12/A"
                                      << "12";
    // The box keeps its default "FPR12" and the keys are appended. The "x" is refused, while the
    // digits and "/" are kept.
    QTest::newRow("formato") << "Text1(3)"
                             << "x1/2"
                             << "FPR121/2";
    // Letters are dropped and the full stop becomes a comma.
    QTest::newRow("importo") << "Text1(40)"
                             << "1a2.5"
                             << "12,5";
    // The letters are refused, leaving the digits.
    QTest::newRow("partita iva vettore") << "Text1(36)"
                                         << "IT0123"
                                         << "0123";
    // A complete IBAN of 27 characters is accepted as typed.
    QTest::newRow("iban") << "Text1(44)"
                          << "IT60X0542811101000000123456"
                          << "IT60X0542811101000000123456";
    // The "A" typed after "IT60X05" is refused, while the digits around it are kept.
    QTest::newRow("iban lettere nel numero") << "Text1(44)"
                                             << "IT60X05A42"
                                             << "IT60X0542";
    // a text that is a number refuses the next key while it holds 0, 1 or 4 characters
    QTest::newRow("iban numerico") << "Text1(44)"
                                   << "12AB"
                                   << "1";
}

void TestFatturaElettronica::keyboardRules()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    FatturaElettronica ed;
    showActive(ed);
    auto *e = w(&ed, box);
    ed.c().schede->setCurrentIndex(
        box == QStringLiteral("Text1(24)")                                                ? 1
        : box.startsWith(QStringLiteral("Text1(4")) || box == QStringLiteral("Text1(36)") ? 2
                                                                                          : 0);
    // The transport section is switched on so Text1(36) accepts input.
    ed.c().abilitaTrasporto->setChecked(true);
    ed.c().modalita->setCurrentIndex(4); // MP05: the IBAN box is shown
    // Focus is given first, and pending events are processed, so focus-in handling is done before
    // any key arrives.
    e->setFocus();
    QCoreApplication::processEvents();
    // Every box but Text1(3) is emptied. Text1(3) keeps its default, and the cursor goes to the
    // end so typed keys are appended.
    if (box != QStringLiteral("Text1(3)"))
        e->clear();
    else
        e->end(false);
    // The keys are typed, so the box's key rules apply. setText would bypass them.
    QTest::keyClicks(e, typed);
    QFETCH(QString, shown);
    QCOMPARE(e->text(), shown);
}

void TestFatturaElettronica::regimeForfettario()
{
    FatturaElettronica ed;
    showActive(ed);
    auto *regime = ed.c().regime;
    // Index 17 is RF19, as the last check shows, because RF03 is not in the list.
    regime->setCurrentIndex(17);
    // setCurrentIndex does not emit activated, and the editor reacts to activated, so the signal
    // is emitted by hand.
    emit regime->activated(17);
    QVERIFY(ed.c().causale->toPlainText().startsWith(QStringLiteral("Operazione non soggetta a ritenuta")));
    ed.c().cessionarioIndirizzo->setFocus();
    // Leaving the customer address under RF19 fills the rate with 0.00. The check polls because
    // this happens in focus handling.
    QTRY_COMPARE(ed.c().aliquota->text(), QStringLiteral("0.00"));
    ed.c().schede->setCurrentIndex(2);
    ed.c().aliquota->clear();
    ed.c().aliquota->setFocus();
    // Under RF19, focusing an empty rate box fills in 0.00 instead of opening the menu.
    QTRY_COMPARE(ed.c().aliquota->text(), QStringLiteral("0.00"));
    QVERIFY(!ed.c().menuAliquote->isVisible());
    QCOMPARE(daEditor(ed).regimeFiscale, QStringLiteral("RF19"));

    // Going back to RF01 empties the text RF19 had put in the causale.
    regime->setCurrentIndex(0);
    emit regime->activated(0);
    QCOMPARE(ed.c().causale->toPlainText(), QString());

    // The stamp does not force the rate: with it ticked the next line still gets the rate menu, so a
    // line at 22% can follow an exempt one.
    ed.impostaRighe({{"a", "1,00", "100,00", "100,00", "0.00"}});
    // A line of 100,00 without VAT makes ricalcola tick the stamp, unlike the 2,00 in
    // linesUpdateSummaryAndImporto.
    ed.ricalcola();
    QVERIFY(ed.c().bollo->isChecked());
    // Focus first goes elsewhere, so focusing the rate box is a real focus change.
    ed.c().descrizione->setFocus();
    ed.c().aliquota->clear();
    ed.c().aliquota->setFocus();
    QTRY_VERIFY(ed.c().menuAliquote->isVisible());
    QVERIFY(ed.c().aliquota->text().isEmpty());
    // The menu is closed so it does not stay open after the test.
    ed.c().menuAliquote->close();
}

void TestFatturaElettronica::ibanOnlyForBonifico()
{
    FatturaElettronica ed;
    // The IBAN is typed before the mode is chosen, to show that changing the mode keeps the text.
    ed.c().iban->setText(QStringLiteral("IT60X0542811101000000123456"));
    // Index 4 is MP05, which shows the IBAN box and its label.
    ed.c().modalita->setCurrentIndex(4);
    QCOMPARE(ed.c().modalita->currentText(), QStringLiteral("MP05 - bonifico"));
    QVERIFY(!ed.c().iban->isHidden() && !ed.c().etichettaIban->isHidden());
    QCOMPARE(daEditor(ed).iban, QStringLiteral("IT60X0542811101000000123456"));
    // Back to MP01, the IBAN box and label are hidden again.
    ed.c().modalita->setCurrentIndex(0);
    QVERIFY(ed.c().iban->isHidden() && ed.c().etichettaIban->isHidden());
    QCOMPARE(ed.c().iban->text(), QStringLiteral("IT60X0542811101000000123456")); // the text stays
    QCOMPARE(daEditor(ed).iban, QString());                                       // but is not written
}

void TestFatturaElettronica::pickerNumbersFillBoxes()
{
    FatturaElettronica ed;
    showActive(ed);
    // A fixed date that is not today, so a match proves the picker wrote it.
    const QDate d(2024, 5, 10);
    // Each picker number is paired with the date box it writes into.
    const std::pair<int, const char *> numbers[] = {
        {21, "Text1(23)"}, {22, "Text1(32)"}, {23, "Text2(0)"}, {24, "Text1(46)"}};
    for (const auto &[n, box] : numbers) {
        // writeDate returns true for each of these numbers while the editor is open.
        QVERIFY2(ui::pickers::writeDate(n, d), box);
        QCOMPARE(w(&ed, QString::fromLatin1(box))->text(), QStringLiteral("10-05-2024"));
    }
    // The clock number writes into the delivery-time box.
    QVERIFY(ui::pickers::writeTime(ui::pickers::kOraConsegnaFattura, QStringLiteral("14:30")));
    QCOMPARE(ed.c().oraConsegna->text(), QStringLiteral("14:30"));
    // daEditor parses the dd-MM-yyyy text back into dates and the HH:mm text back into a time.
    const FatturaDati dati = daEditor(ed);
    QCOMPARE(dati.dataDocumento, d);
    QCOMPARE(dati.contrattoData, d);
    QCOMPARE(dati.dataConsegna, d);
    QCOMPARE(dati.dataScadenzaPagamento, d);
    QCOMPARE(dati.oraConsegna, QTime(14, 30));
}

void TestFatturaElettronica::pickerButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picker");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("box");
    // Each row gives the button, the picker's object name, the number the picker should show and
    // the box it fills.
    QTest::newRow("data documento") << "cmdData(0)"
                                    << "Date_Picker" << 21 << "Text1(23)";
    QTest::newRow("data contratto") << "cmdData(1)"
                                    << "Date_Picker" << 22 << "Text1(32)";
    QTest::newRow("data consegna") << "cmdData(2)"
                                   << "Date_Picker" << 23 << "Text2(0)";
    QTest::newRow("scadenza") << "cmdData(3)"
                              << "Date_Picker" << 24 << "Text1(46)";
    // The clock picker uses the same number as writeTime in pickerNumbersFillBoxes.
    QTest::newRow("ora consegna") << "cmdOrologio"
                                  << "orologio" << ui::pickers::kOraConsegnaFattura << "Text2(1)";
}

void TestFatturaElettronica::pickerButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, picker);
    QFETCH(int, number);
    QFETCH(QString, box);
    FatturaElettronica ed;
    showActive(ed);
    // Both sections are switched on so their buttons and boxes are enabled.
    ed.c().abilitaOrdineContratto->setChecked(true);
    ed.c().abilitaTrasporto->setChecked(true);
    // The box is emptied, so any valid value found afterwards was written by the picker.
    w(&ed, box)->clear();
    QString seenNumber;
    // The callback runs when the modal picker opens. It reads the label holding the picker's
    // number, then confirms.
    auto modal = test::answerModal([&](QWidget *p) {
        QCOMPARE(p->objectName(), picker);
        // The number label is Label3 on the clock and Label1 on the date picker.
        seenNumber = p->findChild<QLabel *>(picker == QStringLiteral("orologio") ? QStringLiteral("Label3")
                                                                                 : QStringLiteral("Label1"))
                         ->text();
        p->findChild<QPushButton *>(QStringLiteral("cmdConferma"))->click();
    });
    w<QPushButton>(&ed, button)->click();
    QVERIFY2(modal->answered(), qPrintable(modal->failure()));
    // The picker shows the number of the box it reports back to.
    QCOMPARE(seenNumber, QString::number(number));
    const QString got = w(&ed, box)->text();
    // Only the format is checked, because the picker's starting value is not fixed by the test.
    if (picker == QStringLiteral("orologio"))
        QVERIFY2(QTime::fromString(got, QStringLiteral("HH:mm")).isValid(), qPrintable(got));
    else
        QVERIFY2(QDate::fromString(got, QStringLiteral("dd-MM-yyyy")).isValid(), qPrintable(got));
}

void TestFatturaElettronica::createReopenRoundTrip()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // The file is named from the issuer's VAT number and the progressive.
    const QString path = out.filePath(QStringLiteral("IT01234567890_00007.xml"));
    // The progressive is set to 7 so the reopened file shows "00007".
    QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("Config.ini")),
                                      QStringLiteral("Prog_Invio"), QStringLiteral("progressivo"),
                                      QStringLiteral("7")));
    // The issuer's details are filled in before the file is written.
    data::Database::shared().run(
        QStringLiteral("UPDATE Ragione_Sociale_ditta SET Partita_Iva = ?, Indirizzo = ?, "
                       "Citta = ?, Cap = ?, Provincia = ?"),
        {QStringLiteral("01234567890"), QStringLiteral("Via Roma 1"), QStringLiteral("Milano"),
         QStringLiteral("20100"), QStringLiteral("MI")});
    {
        // This editor is scoped so it is destroyed before the file is reopened.
        FatturaElettronica ed;
        ed.c().numeroDocumento->setText(QStringLiteral("12"));
        ed.c().cessionarioPartitaIva->setText(QStringLiteral("09876543210"));
        ed.c().cessionarioDenominazione->setPlainText(QStringLiteral("BIANCHI SPA"));
        ed.c().cessionarioIndirizzo->setText(QStringLiteral("VIA VERDI 2"));
        ed.c().cessionarioCap->setText(QStringLiteral("00100"));
        ed.c().cessionarioComune->setText(QStringLiteral("ROMA"));
        ed.c().cessionarioProvincia->setText(QStringLiteral("RM"));
        ed.c().codiceDestinatario->setText(QStringLiteral("ABC1234"));
        // Expected per rate: 150 at 22% gives tax 33,00, 25 at 10% gives 2,50, and 5 at 0% gives
        // 0,00.
        ed.impostaRighe({{"NOLEGGIO, 3 GIORNI", "3,00", "50,00", "150,00", "22.00"},
                         {"KM EXTRA", "100,00", "0,25", "25,00", "10.00"},
                         {"SPESE", "1,00", "5,00", "5,00", "0.00"}});
        ed.ricalcola();
        // The queued path answers the save dialog that crea_fattura opens.
        ui::FileDialog::setNextAnswers({path});
        ed.crea_fattura();
        // If the file is missing, the shown messages are printed to explain why.
        QVERIFY2(QFile::exists(path), qPrintable(ui::MessageBox::shownTexts().join(QLatin1Char('|'))));
        // A successful creation accepts the dialog.
        QCOMPARE(ed.result(), int(QDialog::Accepted));
    }
    FatturaElettronica ed2;
    QVERIFY(!ed2.c().invia->isEnabled());
    // apri_file returns true once the file is loaded, and then sending is enabled.
    QVERIFY(ed2.apri_file(path));
    QVERIFY(ed2.c().invia->isEnabled());
    QCOMPARE(ed2.percorsoAperto(), path);
    QCOMPARE(ed2.c().percorso->text(), path);
    QCOMPARE(ed2.c().cessionarioPartitaIva->text(), QStringLiteral("09876543210"));
    QCOMPARE(ed2.c().numeroDocumento->text(), QStringLiteral("12"));
    // The progressive comes from the file, padded as before.
    QCOMPARE(ed2.c().progressivo->text(), QStringLiteral("00007"));
    // Three lines plus the header row.
    QCOMPARE(ed2.c().griglia->rows(), 4);
    // The comma in the description and the grid's number formats are read back as written.
    QCOMPARE(gridRow(ed2, 2), (QStringList{"KM EXTRA", "100,00", "0,25", "25,00", "10.00"}));
    QCOMPARE(comboItems(ed2.c().aliquote), (QStringList{"22.00", "10.00", "0.00"}));
    QCOMPARE(comboItems(ed2.c().imposte), (QStringList{"33,00", "2,50", "0,00"}));
    // The taxable total of 180,00 plus 35,50 of tax gives 215,50.
    QCOMPARE(ed2.c().importo->text(), QStringLiteral("215,50"));
    // Three lines read, so the next line number is 4.
    QCOMPARE(ed2.c().numeroLinea->text(), QStringLiteral("4"));
    // The counters moved: the next editor proposes the next number and progressive.
    FatturaElettronica ed3;
    // Creating the file moved both counters on: 12 → 13 and 7 → 00008.
    QCOMPARE(ed3.c().numeroDocumento->text(), QStringLiteral("13"));
    QCOMPARE(ed3.c().progressivo->text(), QStringLiteral("00008"));
}

void TestFatturaElettronica::unreadableFileLeavesEditor()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rotto.xml"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The XML is cut off with its elements still open, so it cannot be parsed.
    f.write("<p:FatturaElettronica><FatturaElettronicaHeader>");
    f.close();
    FatturaElettronica ed;
    // This editor state is set up first, so the test can show that a failed open leaves it alone.
    ed.impostaRighe({{"a", "1,00", "10,00", "10,00", "22.00"}});
    ed.ricalcola();
    ed.c().cessionarioComune->setText(QStringLiteral("ROMA"));
    // The failed open returns false and shows a message.
    QVERIFY(!ed.apri_file(path));
    QVERIFY(!ui::MessageBox::shown().isEmpty());
    // The grid, the customer, the send button and the open path are all as before the attempt.
    QCOMPARE(ed.c().griglia->rows(), 2);
    QCOMPARE(ed.c().cessionarioComune->text(), QStringLiteral("ROMA"));
    QVERIFY(!ed.c().invia->isEnabled());
    QVERIFY(ed.percorsoAperto().isEmpty());
}

void TestFatturaElettronica::invalidCellBlocksCreation()
{
    FatturaElettronica ed;
    ed.c().numeroDocumento->setText(QStringLiteral("5"));
    ed.c().cessionarioPartitaIva->setText(QStringLiteral("09876543210"));
    // The unit price "dieci" is not a number.
    ed.impostaRighe({{"a", "1,00", "dieci", "10,00", "22.00"}});
    ed.ricalcola();
    // This answer is queued only to show that the save dialog is never reached.
    ui::FileDialog::setNextAnswers({QStringLiteral("/nonexistent/should-not-be-asked.xml")});
    ed.crea_fattura();
    // Exactly one message is shown, naming row 1 and its unit price.
    QCOMPARE(ui::MessageBox::shown().size(), 1);
    QVERIFY(ui::MessageBox::shown().at(0).text.contains(QStringLiteral("riga 1: valore unitario")));
    // The dialog stays rejected, so no file was created.
    QCOMPARE(ed.result(), int(QDialog::Rejected));
    // The queue is emptied, because the dialog never took the answer.
    ui::FileDialog::setNextAnswers({});
}

void TestFatturaElettronica::creationChecks_data()
{
    QTest::addColumn<QString>("piva");
    QTest::addColumn<QString>("cf");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("focus");
    // With both customer identifiers empty, the check fails on tab 0 and focuses Text1(15).
    QTest::newRow("cliente senza identificativo")
        << ""
        << ""
        << "3"
        << "Attenzione!! Partita Iva o Codice Fiscale Cliente NON valida" << 0 << "Text1(15)";
    // A tax code alone passes the customer check. The empty number then fails on tab 1 and focuses
    // Text1(24).
    QTest::newRow("numero vuoto") << ""
                                  << "RSSMRA80A01H501U"
                                  << ""
                                  << "Attenzione!! Numero Documento Vuoto" << 1 << "Text1(24)";
}

void TestFatturaElettronica::creationChecks()
{
    QFETCH(QString, piva);
    QFETCH(QString, cf);
    QFETCH(QString, numero);
    FatturaElettronica ed;
    showActive(ed);
    // Starting on tab 2 shows that the failed check switches tabs.
    ed.c().schede->setCurrentIndex(2);
    ed.c().cessionarioPartitaIva->setText(piva);
    ed.c().cessionarioCodiceFiscale->setText(cf);
    ed.c().numeroDocumento->setText(numero);
    ed.crea_fattura();
    QFETCH(QString, message);
    QFETCH(int, tab);
    QFETCH(QString, focus);
    // Only the first failed check's message is shown.
    QCOMPARE(ui::MessageBox::shownTexts(), QStringList{message});
    QCOMPARE(ed.c().schede->currentIndex(), tab);
    // The check polls because the focus change reaches the widget through the event loop.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QCOMPARE(ed.result(), int(QDialog::Rejected));
    // A failed check leaves the editor open.
    QVERIFY(ed.isVisible());
}

void TestFatturaElettronica::leavingCustomerCountryGoesOn()
{
    FatturaElettronica ed;
    showActive(ed);
    ed.c().cessionarioNazione->setFocus();
    QTRY_VERIFY(ed.c().cessionarioNazione->hasFocus());
    QTest::keyClick(ed.c().cessionarioNazione, Qt::Key_Return); // Enter acts as Tab
    // Enter on cessionarioNazione moves to tab 1 and focuses tipoDocumento.
    QTRY_COMPARE(ed.c().schede->currentIndex(), 1);
    QTRY_VERIFY(ed.c().tipoDocumento->hasFocus());

    // Enter in the customer's country box does not move on.
    ed.c().schede->setCurrentIndex(0);
    ed.c().cessionarioPaese->setFocus();
    QTRY_VERIFY(ed.c().cessionarioPaese->hasFocus());
    QTest::keyClick(ed.c().cessionarioPaese, Qt::Key_Return);
    // cessionarioPaese keeps the focus after Enter.
    QVERIFY(ed.c().cessionarioPaese->hasFocus());
}

// An operator composes an invoice with several rates, picks the customer from the list, creates a
// file that xmllint accepts and reopens it.
void TestFatturaElettronica::operatorFlow()
{
    // This customer has an apostrophe and "&" in its name, an empty Codice_univoco and a
    // mixed-case PEC address.
    data::Database::shared().run(
        QStringLiteral(
            "INSERT INTO clienti_fatturazione (Cliente, Via, Citta, Provincia, Cap, Partita_iva, "
            "Codice_univoco, privacy, e_mail, Codice_Fiscale, Iban) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
        {QStringLiteral("D'Amico & Figli"), QStringLiteral("Via dell'Orso 1"), QStringLiteral("L'Aquila"),
         QStringLiteral("AQ"), QStringLiteral("67100"), QStringLiteral("09876543210"), QString(), -1,
         QStringLiteral("Amico@PEC.it"), QString(), QString()});
    // The issuer's details are set so the written file can be validated.
    data::Database::shared().run(
        QStringLiteral("UPDATE Ragione_Sociale_ditta SET Partita_Iva = ?, Indirizzo = ?, "
                       "Citta = ?, Cap = ?, Provincia = ?"),
        {QStringLiteral("01234567890"), QStringLiteral("Via Roma 1"), QStringLiteral("Milano"),
         QStringLiteral("20100"), QStringLiteral("MI")});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("fattura.xml"));
    {
        FatturaElettronica ed;
        showActive(ed);
        // The customer, through the picture button and the list.
        bool listed = false;
        // The callback is bound to the customer list. It checks its two rows, selects row 1 and
        // confirms.
        auto modal = test::answerModal<ListaClientiFattura>([&listed](ListaClientiFattura *lista) {
            QCOMPARE(lista->griglia()->rows(), 2);
            lista->griglia()->setCurrent(1, 1);
            lista->findChild<QPushButton *>(QStringLiteral("cmdConferma"))->click();
            listed = true;
        });
        ed.c().listaClienti->click();
        QVERIFY2(modal->answered(), qPrintable(modal->failure()));
        QVERIFY(listed);
        // "&" is written as " and " with its own spaces, so the name holds double spaces. The rest
        // is uppercased.
        QCOMPARE(ed.c().cessionarioDenominazione->toPlainText(), QStringLiteral("D'AMICO  and  FIGLI"));
        // An empty Codice_univoco becomes "0000000".
        QCOMPARE(ed.c().codiceDestinatario->text(), QStringLiteral("0000000"));
        // The PEC address is lowercased.
        QCOMPARE(ed.c().pec->currentText(), QStringLiteral("amico@pec.it"));

        ed.c().numeroDocumento->setText(QStringLiteral("21"));
        // The editor is made active again after the modal list, because line entry below relies on
        // focus changes.
        ed.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &ed);
        ed.c().schede->setCurrentIndex(2);
        // Worked example: 3 × 45,5 = 136,50 at 22%.
        salvaRiga(ed, QStringLiteral("Noleggio, 3 giorni"), QStringLiteral("3"), QStringLiteral("45,5"),
                  QStringLiteral("22"));
        salvaRiga(ed, QStringLiteral("Trasporto <urgente> & C"), QStringLiteral("1"), QStringLiteral("30"),
                  QStringLiteral("10"));
        salvaRiga(ed, QStringLiteral("Km extra"), QStringLiteral("120"), QStringLiteral("0,15"),
                  QStringLiteral("22"));
        salvaRiga(ed, QStringLiteral("Spese esenti"), QStringLiteral("1"), QStringLiteral("4"),
                  QStringLiteral("0"));
        QCOMPARE(comboItems(ed.c().aliquote), (QStringList{"22.00", "10.00", "0.00"}));
        // 136,50 + 18,00 = 154,50 at 22% (33,99); 30,00 at 10% (3,00); 4,00 at 0%
        QCOMPARE(comboItems(ed.c().imponibili), (QStringList{"154,50", "30,00", "4,00"}));
        QCOMPARE(comboItems(ed.c().imposte), (QStringList{"33,99", "3,00", "0,00"}));
        // The taxable total of 188,50 plus 33,99 + 3,00 of tax gives 225,49.
        QCOMPARE(ed.c().importo->text(), QStringLiteral("225,49"));
        // 4,00 without VAT: no stamp, so choosing who bears it changes nothing
        QVERIFY(!ed.c().bollo->isChecked());
        // With the stamp unticked, changing who bears it leaves the amount due unchanged.
        ed.c().addebitoBollo->setCurrentIndex(1);
        QCOMPARE(ed.c().importo->text(), QStringLiteral("225,49"));

        ui::FileDialog::setNextAnswers({path});
        // Clicking Crea takes the same path as crea_fattura, with the queued path answering the
        // save dialog.
        ed.c().crea->click();
        QVERIFY2(QFile::exists(path), qPrintable(ui::MessageBox::shownTexts().join(QLatin1Char('|'))));
        // The message names the written file.
        QCOMPARE(ui::MessageBox::shownTexts().last(),
                 QStringLiteral("FATTURA CREATA CON SUCCESSO!\n") + QDir::toNativeSeparators(path));
        // The editor is accepted after a successful creation.
        QCOMPARE(ed.result(), int(QDialog::Accepted));
    }
    bool found = false;
    // found tells whether xmllint could be run. Empty output means the file validated against
    // fileSchema.
    const QString lint = campione::xmllint(xml::fileSchema(), path, &found);
    QVERIFY2(found, qPrintable(lint));
    QVERIFY2(lint.isEmpty(), qPrintable(lint));

    FatturaElettronica ed;
    // Opening through the Apri button uses the same queued-dialog route as saving.
    ui::FileDialog::setNextAnswers({path});
    ed.c().apri->click();
    QVERIFY(ed.c().invia->isEnabled());
    // The reopened name is uppercased in full, so "and" comes back as "AND".
    QCOMPARE(ed.c().cessionarioDenominazione->toPlainText(), QStringLiteral("D'AMICO  AND  FIGLI"));
    QCOMPARE(ed.c().pec->currentText(), QStringLiteral("amico@pec.it"));
    QCOMPARE(ed.c().griglia->rows(), 5);
    // "<", ">" and "&" in a description survive the round trip through the file.
    QCOMPARE(gridRow(ed, 3), (QStringList{"TRASPORTO <URGENTE> & C", "1,00", "30,00", "30,00", "10.00"}));
    QCOMPARE(comboItems(ed.c().imposte), (QStringList{"33,99", "3,00", "0,00"}));
    // the editor recomputes the amount and the stamp from the lines: 4,00 without VAT, no stamp
    QCOMPARE(ed.c().importo->text(), QStringLiteral("225,49"));
    QVERIFY(!ed.c().bollo->isChecked());

    // "Invia Fattura" hands the file to the mail client through the e-mail window; a recording
    // xdg-email stands in for the desktop's.
    FakeProgram xdgEmail(QStringLiteral("xdg-email"), 0);
    QVERIFY(xdgEmail.ok());
    // The mail window's recipient comes from Config_posta.ini.
    QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("Config_posta.ini")),
                                      QStringLiteral("Destinatario"), QStringLiteral("a"),
                                      QStringLiteral("amministrazione@cliente.it")));
    QString body;
    // The callback reads the mail body, sends, then closes the mail window.
    auto modal = test::answerModal([&](QWidget *mail) {
        QCOMPARE(mail->objectName(), QStringLiteral("invia_mail"));
        body = mail->findChild<QPlainTextEdit *>(QStringLiteral("txtCorpo"))->toPlainText();
        mail->findChild<QPushButton *>(QStringLiteral("cmdInviaEmail"))->click();
        mail->findChild<QPushButton *>(QStringLiteral("cmdChiudi"))->click();
    });
    ed.c().invia->click();
    QVERIFY2(modal->answered(), qPrintable(modal->failure()));
    // The fake is undone right after the mail window returns, before the checks.
    xdgEmail.restorePath();
    // The body is built from the invoice number, today's date and the environment's company name.
    QCOMPARE(body, QStringLiteral("Fattura N. 21 Del ") + oggi() + QStringLiteral(", di LA MIA DITTA"));
    QVERIFY2(xdgEmail.called(), "xdg-email was not called");
    const QStringList args = xdgEmail.arguments();
    // The created file's path must directly follow "--attach".
    QVERIFY2(args.contains(QStringLiteral("--attach")) &&
                 args.at(args.indexOf(QStringLiteral("--attach")) + 1) == path,
             qPrintable(args.join(QLatin1Char(' '))));
    // The recipient from Config_posta.ini is the last argument.
    QCOMPARE(args.last(), QStringLiteral("amministrazione@cliente.it"));
    QVERIFY(args.contains(QStringLiteral("Fattura Elettronica")));
}

void TestFatturaElettronica::gridModel()
{
    FatturaElettronica ed;
    showActive(ed);
    ed.c().schede->setCurrentIndex(2);
    // The tester checks the grid model's consistency on every change made while the lines are
    // saved.
    QAbstractItemModelTester tester(ed.c().griglia->grid(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    salvaRiga(ed, QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("4"));
    salvaRiga(ed, QStringLiteral("y"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("22"));
    // The 22% line, typed second, is sorted above the 4% line and uppercased.
    QCOMPARE(ed.c().griglia->textMatrix(1, 1), QStringLiteral("Y"));
}

// The test runs under a full QApplication, which the windows, focus and menus need.
QTEST_MAIN(TestFatturaElettronica)
#include "tst_fattura_elettronica.moc"
