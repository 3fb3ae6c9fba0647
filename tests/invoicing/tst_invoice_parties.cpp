/*
 * Drives the invoice customer list, the new-customer dialog, the issuer-data dialog and the
 * electronic-invoice editor against a fresh test database for each test. addCustomer inserts
 * customers straight into clienti_fatturazione, the widgets are then built so that they load those
 * rows, and results are read back both from the widgets and from the table through column or
 * direct queries. Message boxes are answered in advance with ui::MessageBox::setNextAnswers and
 * checked afterwards through ui::MessageBox::shown, which init clears. Modal dialogs are handled
 * by test::answerModal, whose callback fills and answers the dialog while it is open.
 */
#include "data/database.h"
#include "invoicing/fattura_editor_map.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/lista_clienti_fattura.h"
#include "invoicing/miei_dati_fat_elettronica.h"
#include "invoicing/nuovo_cliente_fattura.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include "tests/common/testenv.h"
#include "tests/common/widgets.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace invoicing;

namespace {

// Inserts one customer with a fixed address in Bari and a fixed tax code and returns the new
// ID_Cliente; privacy true is stored as -1 and false as 0, the values privacyToggle expects.
qint64 addCustomer(const QString &name, const QString &univoco, const QString &mail, bool privacy = false,
                   const QString &piva = QStringLiteral("01234567890"), const QString &iban = QString())
{
    auto &db = data::Database::shared();
    db.run(
        QStringLiteral(
            "INSERT INTO clienti_fatturazione (Cliente, Via, Citta, Provincia, Cap, Telefono, Partita_iva, "
            "Codice_univoco, privacy, e_mail, Codice_Fiscale, Iban) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
        {name, QStringLiteral("Via Dante 3"), QStringLiteral("Bari"), QStringLiteral("ba"),
         QStringLiteral("70121"), QStringLiteral("080123456"), piva, univoco, privacy ? -1 : 0, mail,
         QStringLiteral("rssmra80a01a662x"), iban});
    return db.lastInsertId();
}

// Reads one column of one customer; col is pasted into the SQL text, so only fixed column names
// are passed. deleteLastCustomer relies on an invalid value once the row is gone.
QVariant column(qint64 id, const QString &col)
{
    return data::Database::shared().scalar(
        QStringLiteral("SELECT %1 FROM clienti_fatturazione WHERE ID_Cliente = ?").arg(col), {id});
}

// Row 0 holds the headings, so the search starts at 1; column 1 holds the name as shown, in upper
// case, and -1 means not found.
int findRow(ui::FlexGrid *g, const QString &name)
{
    for (int r = 1; r < g->rows(); ++r) {
        if (g->textMatrix(r, 1) == name)
            return r;
    }
    return -1;
}

} // namespace

class TestInvoiceParties : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listShowsAndSearches();
    void searchWithApostrophe();
    void confirmFillsEditor_data();
    void confirmFillsEditor();
    void deleteLastCustomer();
    void privacyToggle();
    void editRowSaves();
    void newCustomerMandatoryName();
    void newCustomerSaved_data();
    void newCustomerSaved();
    void sortAndDoubleClick();
    void issuerDataSaved();
    void issuerRowMissing();
    void issuerCapitalisation_data();
    void issuerCapitalisation();

private:
    // Environment of the running test, created in init and deleted in cleanup.
    TestEnv *m_env = nullptr;
};

// Each test gets a new environment, and the record of shown message boxes is emptied so that
// shown().last() belongs to this test.
void TestInvoiceParties::init()
{
    m_env = new TestEnv();
    QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
    ui::MessageBox::clearShown();
}

void TestInvoiceParties::cleanup()
{
    delete m_env;
    m_env = nullptr;
}

void TestInvoiceParties::listShowsAndSearches()
{
    addCustomer(QStringLiteral("Rossi Mario"), QStringLiteral("ABC1234"), QStringLiteral("M@X.IT"), true);
    addCustomer(QStringLiteral("Bianchi Spa"), QString(), QStringLiteral("b@x.it"));
    addCustomer(QStringLiteral("Grossi Srl"), QString(), QString());
    ListaClientiFattura lista;
    // The model tester checks the grid's model for consistency through every reload that the
    // search below causes.
    QAbstractItemModelTester tester(lista.griglia()->grid(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto *g = lista.griglia();
    auto *count = lista.findChild<QLabel *>(QStringLiteral("Label1"));
    QCOMPARE(lista.objectName(), QStringLiteral("Lista_Clienti_fattura"));
    QCOMPARE(count->text(), QStringLiteral("(3)"));
    // Three customers give four grid rows, one of them the heading.
    QCOMPARE(g->rows(), 4);
    QCOMPARE(g->cols(), 12);
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("BIANCHI SPA")); // ordered by name
    const int rossi = findRow(g, QStringLiteral("ROSSI MARIO"));
    // Privacy -1 shows as a star in column 0 on a green bold cell; the province is upper-cased and
    // the mail lower-cased for display.
    QCOMPARE(g->textMatrix(rossi, 0), QStringLiteral("*"));
    QCOMPARE(g->textMatrix(rossi, 4), QStringLiteral("BA"));
    QCOMPARE(g->textMatrix(rossi, 9), QStringLiteral("m@x.it"));
    // Column 10 has zero width, so it is hidden.
    QCOMPARE(g->colWidthTwips(10), 0);
    QCOMPARE(g->cellStyle(rossi, 0).background, QColor(0, 128, 0));
    QVERIFY(g->cellBold(rossi, 0));

    auto *search = lista.findChild<QLineEdit *>(QStringLiteral("Text1"));
    // Each typed key filters again; ros matches inside a name as well as at its start, so GROSSI
    // SRL is listed too, ordered by name.
    QTest::keyClicks(search, QStringLiteral("ros"));
    QCOMPARE(count->text(), QStringLiteral("(2)"));
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("GROSSI SRL"));
    QCOMPARE(g->textMatrix(2, 1), QStringLiteral("ROSSI MARIO"));
    search->setText(QStringLiteral("%"));
    QCOMPARE(count->text(), QStringLiteral("(0)")); // a wildcard is looked for as a character
}

// An apostrophe in the search text must find the row and raise no error message box.
void TestInvoiceParties::searchWithApostrophe()
{
    addCustomer(QStringLiteral("Bar dell'Angolo"), QString(), QString());
    ListaClientiFattura lista;
    lista.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("dell'a"));
    QCOMPARE(lista.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("(1)"));
    QVERIFY(ui::MessageBox::shown().isEmpty());
}

// Each row gives the customer's stored code and mail and what the editor should show after
// Conferma: destination code, PEC, the other-addresses box and the upper-cased name.
void TestInvoiceParties::confirmFillsEditor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("univoco");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("pec");
    QTest::addColumn<bool>("altri");
    QTest::addColumn<QString>("denominazione");
    QTest::newRow("codice univoco") << "Rossi Mario"
                                    << "abc1234"
                                    << "m@x.it"
                                    << "ABC1234"
                                    << "" << false << "ROSSI MARIO";
    // A blank code with a mail sets the destination code to 0000000, lower-cases the mail into the
    // PEC box and checks the other-addresses box.
    QTest::newRow("pec") << "Verdi Luca"
                         << "  "
                         << "Verdi@PEC.IT"
                         << "0000000"
                         << "verdi@pec.it" << true << "VERDI LUCA";
    // With a code and no mail the PEC box is emptied and the box unchecked, undoing the values
    // preset below; & becomes and with a blank on each side, hence the double spaces.
    QTest::newRow("e commerciale") << "Rossi & Figli"
                                   << "XYZ9876"
                                   << ""
                                   << "XYZ9876"
                                   << "" << false << "ROSSI  and  FIGLI";
}

void TestInvoiceParties::confirmFillsEditor()
{
    QFETCH(QString, name);
    QFETCH(QString, univoco);
    QFETCH(QString, mail);
    // A 13-character partita IVA and an IBAN with a trailing XYZ check that the editor cuts both,
    // keeping 11 and 27 characters.
    addCustomer(name, univoco, mail, false, QStringLiteral("0123456789012"),
                QStringLiteral("IT60X0542811101000000123456XYZ"));
    FatturaElettronica ed;
    // These preset values show that applying a customer overwrites the PEC and the checkbox rather
    // than only filling empty fields.
    ed.c().abilitaAltriIndirizzi->setChecked(true);
    ed.c().pec->setEditText(QStringLiteral("vecchia@pec.it"));
    ListaClientiFattura lista(&ed);
    // The list only emits clienteConfermato; the test connects it to applica_cliente itself so the
    // editor receives the customer.
    connect(&lista, &ListaClientiFattura::clienteConfermato, &ed,
            [&ed](const ClienteFattura &c) { ed.applica_cliente(c); });
    // Row 1 is the only customer.
    lista.griglia()->setCurrent(1, 1);
    lista.findChild<QPushButton *>(QStringLiteral("cmdConferma"))->click();
    QCOMPARE(lista.result(), int(QDialog::Accepted));

    QFETCH(QString, codice);
    QFETCH(QString, pec);
    QFETCH(bool, altri);
    QFETCH(QString, denominazione);
    QCOMPARE(ed.c().codiceDestinatario->text(), codice);
    QCOMPARE(ed.c().pec->currentText(), pec);
    QCOMPARE(ed.c().abilitaAltriIndirizzi->isChecked(), altri);
    QCOMPARE(ed.c().cessionarioDenominazione->toPlainText(), denominazione);
    QCOMPARE(ed.c().cessionarioPartitaIva->text(), QStringLiteral("01234567890")); // first 11 characters
    QCOMPARE(ed.c().cessionarioCodiceFiscale->text(), QStringLiteral("RSSMRA80A01A662X"));
    QCOMPARE(ed.c().cessionarioIndirizzo->text(), QStringLiteral("VIA DANTE 3"));
    QCOMPARE(ed.c().cessionarioCap->text(), QStringLiteral("70121"));
    QCOMPARE(ed.c().cessionarioComune->text(), QStringLiteral("BARI"));
    QCOMPARE(ed.c().cessionarioProvincia->text(), QStringLiteral("BA"));
    QCOMPARE(ed.c().cessionarioNazione->text(), QStringLiteral("IT")); // untouched
    QCOMPARE(ed.c().iban->text(), QStringLiteral("IT60X0542811101000000123456"));
    // daEditor reads the same values back, so what the editor shows is what the invoice data
    // carries.
    const FatturaDati d = daEditor(ed);
    QCOMPARE(d.abilitaAltriIndirizzi, altri);
    QCOMPARE(d.codiceDestinatario, codice);
}

void TestInvoiceParties::deleteLastCustomer()
{
    const qint64 id = addCustomer(QStringLiteral("Unico"), QString(), QString());
    ListaClientiFattura lista;
    lista.griglia()->setCurrent(1, 1);
    auto *cancella = lista.findChild<QAction *>(QStringLiteral("mnuCancella"));
    // A No answer must leave the row in the table.
    ui::MessageBox::setNextAnswers({ui::MessageBox::No});
    cancella->trigger();
    QVERIFY(column(id, QStringLiteral("Cliente")).isValid());
    QCOMPARE(ui::MessageBox::shown().last().text, QStringLiteral("CONFERMI LA CANCELLAZIONE? \r"));
    ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
    cancella->trigger();
    QVERIFY(!column(id, QStringLiteral("Cliente")).isValid());
    // After the Yes only the heading row is left, and the count drops to (0).
    QCOMPARE(lista.griglia()->rows(), 1);
    QCOMPARE(lista.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("(0)"));
}

// Each confirmed cambia_privacy flips the stored flag between 0 and -1 and the star in column 0
// with it.
void TestInvoiceParties::privacyToggle()
{
    const qint64 id = addCustomer(QStringLiteral("Rossi"), QString(), QString(), false);
    ListaClientiFattura lista;
    lista.griglia()->setCurrent(1, 1);
    ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
    lista.cambia_privacy();
    QCOMPARE(ui::MessageBox::shown().last().text, QStringLiteral("CONFERMI LA MODIFICA? \r"));
    QCOMPARE(column(id, QStringLiteral("privacy")).toInt(), -1);
    QCOMPARE(lista.griglia()->textMatrix(1, 0), QStringLiteral("*"));
    lista.griglia()->setCurrent(1, 1);
    ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
    lista.cambia_privacy();
    QCOMPARE(column(id, QStringLiteral("privacy")).toInt(), 0);
    QCOMPARE(lista.griglia()->textMatrix(1, 0), QString());
}

// With Check1 ticked, a key pressed on the grid opens the Text2 editor over the cell with that key
// already typed, so L followed by 'AQUILA gives L'AQUILA.
void TestInvoiceParties::editRowSaves()
{
    const qint64 id =
        addCustomer(QStringLiteral("Rossi"), QStringLiteral("ABC1234"), QStringLiteral("r@x.it"));
    ListaClientiFattura lista;
    // The window must be exposed before the editor's visibility can be checked.
    lista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    lista.findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true);
    auto *g = lista.griglia();
    auto *editor = lista.findChild<QLineEdit *>(QStringLiteral("Text2"));
    g->setFocus();
    g->setCurrent(1, 3);
    QTest::keyClick(g, 'L');
    QVERIFY(editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("'AQUILA"));
    QTest::keyClick(editor, Qt::Key_Return); // next column: the row is saved
    QVERIFY(!editor->isVisible());
    QCOMPARE(g->col(), 4);
    // The town is stored with its apostrophe as typed, not doubled.
    QCOMPARE(column(id, QStringLiteral("Citta")).toString(), QStringLiteral("L'AQUILA"));
    QCOMPARE(column(id, QStringLiteral("Telefono")).toString(),
             QStringLiteral("080123456"));                                        // not in the grid
    QCOMPARE(column(id, QStringLiteral("Iban")).toString(), QStringLiteral(".")); // empty IBAN stored as "."
    QCOMPARE(column(id, QStringLiteral("e_mail")).toString(), QStringLiteral("r@x.it"));

    // The postcode takes digits and blanks only; the hidden key cannot be edited.
    g->setCurrent(1, 5);
    // Space opens the editor too; it is cleared before typing so that only the new postcode
    // remains.
    QTest::keyClick(g, Qt::Key_Space);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("7a0 1"));
    // The letter a is dropped as it is typed, because only digits and blanks get through.
    QCOMPARE(editor->text(), QStringLiteral("70 1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(column(id, QStringLiteral("Cap")).toString(), QStringLiteral("70 1"));
    // Column 10 is the hidden key; a digit typed there must not open the editor.
    g->setCurrent(1, 10);
    QTest::keyClick(g, Qt::Key_9);
    QVERIFY(!editor->isVisible());
}

// Saving with a street but no name must be refused with the warning, insert nothing and leave the
// typed fields alone.
void TestInvoiceParties::newCustomerMandatoryName()
{
    NuovoClienteFattura dlg;
    dlg.campo(1)->setText(QStringLiteral("Via X"));
    QVERIFY(!dlg.nuovo_cliente_fattura());
    QCOMPARE(ui::MessageBox::shown().last().text,
             QStringLiteral("Attenzione!!! Riempire i campi obbligatori"));
    QCOMPARE(ui::MessageBox::shown().last().title, QStringLiteral("Cliente Fattura"));
    QCOMPARE(
        data::Database::shared().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti_fatturazione")).toInt(),
        0);
    QCOMPARE(dlg.campo(1)->text(), QStringLiteral("Via X"));
}

// The typed Codice_univoco and what the table should hold afterwards.
void TestInvoiceParties::newCustomerSaved_data()
{
    QTest::addColumn<QString>("univoco");
    QTest::addColumn<QString>("stored");
    QTest::newRow("codice") << "ABC1234"
                            << "ABC1234";
    // 0000000, and 0000000 followed by 1, are both stored empty, while six zeros and a letter are
    // kept.
    QTest::newRow("zeri") << "0000000"
                          << "";
    QTest::newRow("zeri e altro") << "00000001"
                                  << "";
    QTest::newRow("sei zeri e una lettera") << "000000A"
                                            << "000000A";
}

void TestInvoiceParties::newCustomerSaved()
{
    QFETCH(QString, univoco);
    ListaClientiFattura lista;
    // Starting from a filter that hides every row shows that saving reloads the list without it.
    lista.findChild<QLineEdit *>(QStringLiteral("Text1"))
        ->setText(QStringLiteral("zzz")); // a filter that hides all
    QCOMPARE(lista.griglia()->rows(), 1);
    // Values in the dialog's field order: name, street, town, province, postcode, phone, partita
    // IVA, codice fiscale, code, mail, IBAN; the apostrophes and & must reach the table unchanged.
    const QStringList values{"D'Amico & C. S'nc",
                             "Via dell'Orso 1",
                             "L'Aquila",
                             "AQ",
                             "67100",
                             "0862 123",
                             "01234567890",
                             "DMCGNN80A01A345Z",
                             univoco,
                             "d'amico@pec.it",
                             "IT60X0542811101000000123456"};
    bool done = false;
    // done is set only if the callback reaches its end, since a failing QCOMPARE returns from it
    // early.
    auto modal = test::answerModal<NuovoClienteFattura>([&](NuovoClienteFattura *dlg) {
        QCOMPARE(dlg->objectName(), QStringLiteral("Nuovo_Cliente_Fattura"));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Nuovo Cliente"));
        for (int i = 0; i < 11; ++i)
            dlg->campo(i)->setText(values.at(i));
        // Ticking Check1 is what makes the privacy column -1 below.
        dlg->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true);
        // Conferma saves and keeps the dialog open with emptied fields, so further customers can
        // be entered before cmdChiudi.
        dlg->findChild<QPushButton *>(QStringLiteral("cmdConferma"))->click();
        // ready for the next customer
        for (int i = 0; i < 11; ++i)
            QVERIFY(dlg->campo(i)->text().isEmpty());
        QVERIFY(!dlg->findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked());
        dlg->findChild<QPushButton *>(QStringLiteral("cmdChiudi"))->click();
        done = true;
    });
    lista.findChild<QPushButton *>(QStringLiteral("cmdNuovoCliente"))->click();
    QVERIFY2(modal->answered(), qPrintable(modal->failure()));
    QVERIFY(done);

    // The SELECT lists its columns in the order of values, so index i matches values.at(i);
    // province, postcode and partita IVA are not compared.
    QSqlQuery q = data::Database::shared().run(QStringLiteral(
        "SELECT Cliente, Via, Citta, Provincia, Cap, Telefono, Partita_iva, Codice_Fiscale, Codice_univoco, "
        "e_mail, Iban, privacy FROM clienti_fatturazione"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), values.at(0)); // apostrophes stored as typed, not doubled
    QCOMPARE(q.value(1).toString(), values.at(1));
    QCOMPARE(q.value(2).toString(), values.at(2));
    QCOMPARE(q.value(5).toString(), values.at(5));
    QCOMPARE(q.value(7).toString(), values.at(7));
    QFETCH(QString, stored);
    QCOMPARE(q.value(8).toString(), stored);
    QCOMPARE(q.value(9).toString(), values.at(9));
    QCOMPARE(q.value(10).toString(), values.at(10));
    QCOMPARE(q.value(11).toInt(), -1);
    // Exactly one row was inserted.
    QVERIFY(!q.next());
    // the list is reloaded without its filter and shows the new customer
    QCOMPARE(lista.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("(1)"));
    QCOMPARE(lista.griglia()->textMatrix(1, 1), QStringLiteral("D'AMICO & C. S'NC"));
    QCOMPARE(lista.griglia()->textMatrix(1, 0), QStringLiteral("*"));
}

// Alfa is moved to Zagarolo so that the town order, Bari before Zagarolo, is the reverse of the
// name order.
void TestInvoiceParties::sortAndDoubleClick()
{
    addCustomer(QStringLiteral("Alfa"), QString(), QString());
    addCustomer(QStringLiteral("Beta"), QString(), QString());
    data::Database::shared().run(
        QStringLiteral("UPDATE clienti_fatturazione SET Citta = 'Zagarolo' WHERE Cliente = 'Alfa'"));
    FatturaElettronica ed;
    ListaClientiFattura lista(&ed);
    connect(&lista, &ListaClientiFattura::clienteConfermato, &ed,
            [&ed](const ClienteFattura &c) { ed.applica_cliente(c); });
    auto *g = lista.griglia();
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("ALFA"));
    // Emitting the heading signal directly sorts by column 3 without a real click.
    emit g->headingClicked(3); // by town
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("BETA"));
    QCOMPARE(g->textMatrix(2, 3), QStringLiteral("ZAGAROLO"));
    // After the sort, row 2 holds Alfa, the Zagarolo customer.
    g->setCurrent(2, 2);
    emit g->rowDoubleClicked(2, 2); // without "Abilita Modifiche": acts as "Conferma"
    QCOMPARE(lista.result(), int(QDialog::Accepted));
    QCOMPARE(ed.c().cessionarioComune->text(), QStringLiteral("ZAGAROLO"));
}

// The issuer row is set first so that the editor and the dialog start from known values.
void TestInvoiceParties::issuerDataSaved()
{
    data::Database::shared().run(
        QStringLiteral("UPDATE Ragione_Sociale_ditta SET Ragione_Sociale = ?, Partita_Iva = ?"),
        {QStringLiteral("Vecchio Nome"), QStringLiteral("11111111111")});
    FatturaElettronica ed;
    // The editor reads the issuer fields when it is built.
    QCOMPARE(ed.c().cedenteDenominazione->toPlainText(), QStringLiteral("Vecchio Nome"));
    // Dialog field order: name, street, town, postcode, province, country, partita IVA, matching
    // the first seven table columns read back below.
    const QStringList values{
        "Autonoleggio D'Amico & Figli", "Via dell'Orso 1", "L'Aquila", "67100", "AQ", "IT", "01234567890"};
    bool done = false;
    auto modal = test::answerModal<MieiDatiFatElettronica>([&](MieiDatiFatElettronica *dlg) {
        QCOMPARE(dlg->objectName(), QStringLiteral("Miei_dati_fat_elettronica"));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Dati Cedente Fatt. Elettronica"));
        QCOMPARE(dlg->campo(0)->text(), QStringLiteral("Vecchio Nome"));
        QCOMPARE(dlg->campo(5)->text(), QStringLiteral("IT"));
        for (int i = 0; i < 7; ++i)
            dlg->campo(i)->setText(values.at(i));
        auto *salva = dlg->findChild<QPushButton *>(QStringLiteral("cmdSalva"));
        // No must leave the table unchanged and the dialog open, under a critical icon; Yes then
        // saves.
        ui::MessageBox::setNextAnswers({ui::MessageBox::No});
        salva->click();
        QCOMPARE(ui::MessageBox::shown().last().text, QStringLiteral("CONFERMI IL SALVATAGGIO"));
        QCOMPARE(ui::MessageBox::shown().last().icon, ui::MessageBox::Critical);
        QCOMPARE(data::Database::shared()
                     .scalar(QStringLiteral("SELECT Ragione_Sociale FROM Ragione_Sociale_ditta"))
                     .toString(),
                 QStringLiteral("Vecchio Nome"));
        QVERIFY(dlg->isVisible());
        ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
        salva->click();
        done = true;
    });
    // mieiDati opens the dialog modally, and the answerModal callback above runs inside this
    // click.
    ed.c().mieiDati->click();
    QVERIFY2(modal->answered(), qPrintable(modal->failure()));
    QVERIFY(done);
    QSqlQuery q = data::Database::shared().run(QStringLiteral("SELECT * FROM Ragione_Sociale_ditta"));
    QVERIFY(q.next());
    for (int i = 0; i < 7; ++i)
        QCOMPARE(q.value(i).toString(), values.at(i));
    QVERIFY(!q.next()); // still one row
    // the editor reloaded its issuer fields
    QCOMPARE(ed.c().cedenteDenominazione->toPlainText(), QStringLiteral("Autonoleggio D'Amico e Figli"));
    QCOMPARE(ed.c().cedentePartitaIva->text(), QStringLiteral("01234567890"));
    // The issuer's partita IVA is shown as the transmitter code too.
    QCOMPARE(ed.c().codiceTrasmittente->text(), QStringLiteral("01234567890"));
    // The town keeps its typed case here.
    QCOMPARE(ed.c().cedenteComune->text(), QStringLiteral("L'Aquila"));
}

// With no issuer row the dialog starts empty, the first save inserts a row and the next updates
// it, so two saves still leave one row.
void TestInvoiceParties::issuerRowMissing()
{
    data::Database::shared().run(QStringLiteral("DELETE FROM Ragione_Sociale_ditta"));
    MieiDatiFatElettronica dlg;
    QCOMPARE(dlg.campo(0)->text(), QString());
    dlg.campo(0)->setText(QStringLiteral("Nuova Ditta"));
    QVERIFY(dlg.salva());
    QCOMPARE(
        data::Database::shared().scalar(QStringLiteral("SELECT COUNT(*) FROM Ragione_Sociale_ditta")).toInt(),
        1);
    QVERIFY(dlg.salva()); // a second save updates the row it made
    QCOMPARE(
        data::Database::shared().scalar(QStringLiteral("SELECT COUNT(*) FROM Ragione_Sociale_ditta")).toInt(),
        1);
    FatturaElettronica ed;
    QCOMPARE(ed.c().cedenteDenominazione->toPlainText(), QStringLiteral("Nuova Ditta"));
}

// Leaving the town field puts the first letter of each word in upper case and the rest in lower
// case; a word starts after a blank, an apostrophe or a slash, not after an accented letter.
void TestInvoiceParties::issuerCapitalisation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sigla") << "ROSSI & FIGLI SRL"
                           << "Rossi & Figli Srl";
    QTest::newRow("apostrofo") << "via dell'orso"
                               << "Via Dell'Orso";
    QTest::newRow("accento") << "forlì centro"
                             << "Forlì Centro";
    QTest::newRow("dopo accento") << "perùgia"
                                  << "Perùgia";
    QTest::newRow("barra") << "rossi/bianchi"
                           << "Rossi/Bianchi";
}

// The window must be active for setFocus to move focus and fire the focus-out that applies the
// rule; QTRY waits for those events.
void TestInvoiceParties::issuerCapitalisation()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    MieiDatiFatElettronica dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &dlg);
    dlg.campo(2)->setFocus();
    dlg.campo(2)->setText(typed);
    dlg.campo(4)->setFocus(); // leaving "Città"
    QTRY_COMPARE(dlg.campo(2)->text(), shown);
    dlg.campo(4)->setText(typed.left(2));
    dlg.campo(2)->setFocus(); // "Prov." has no capitalisation rule
    QCOMPARE(dlg.campo(4)->text(), typed.left(2));
}

// QTEST_MAIN rather than the GUI-less form, since these tests build widgets and windows.
QTEST_MAIN(TestInvoiceParties)
#include "tst_invoice_parties.moc"
