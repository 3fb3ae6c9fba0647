// The customer registry window driven as the operator does: entries, searches, modifications,
// deletions, image slots, box rules, printing and opening of images.
#include "customers/customer_store.h"
#include "customers/nuovo_cliente_ana.h"
#include "data/database.h"
#include "tests/common/fake_program.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QtTest>

using customers::nuovo_cliente_ana;
using test::child;

namespace {

// Returns the line edit named Text1(i). box(w, 6) is the birth-date box, the one the date-error
// messages call "Data Nascita".
QLineEdit *box(QWidget *w, int i)
{
    return child<QLineEdit>(w, QStringLiteral("Text1(%1)").arg(i));
}

// Returns the customer code box's text.
QString codice(QWidget *w)
{
    return child<QLineEdit>(w, "txtCodiceCliente")->text();
}

ui::FlexGrid *grid(QWidget *w)
{
    return child<ui::FlexGrid>(w, "MSFlexGrid1");
}

// Writes a customer straight into the table without the window, with a fixed street, Sesso 0 and
// birth date 1980-05-12. The two image paths are bound as given.
void addCustomer(const QString &name, const QString &foto = QString(), const QString &foto2 = QString())
{
    data::Database::shared().run(
        QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Sesso, Data_Nascita, Foto, Foto_2) "
                       "VALUES (?, 'Via Roma 1', 0, '1980-05-12', ?, ?)"),
        {name, foto, foto2});
}

// A customer's row by column name. The server folds column names to lower case, so names are
// looked up in any case.
struct CustomerRow
{
    // Keys are always stored lower-cased, whichever case the driver reports the column names in.
    QVariantMap values;
    bool isEmpty() const { return values.isEmpty(); }
    // The name asked for is lower-cased too, so "Data_Nascita" finds "data_nascita".
    QVariant value(const QString &column) const { return values.value(column.toLower()); }
};

// Only the first row with that exact name is read. No match gives an empty map, which the tests
// use to prove a deletion.
CustomerRow customerRow(const QString &name)
{
    QSqlQuery q = data::Database::shared().run(
        QStringLiteral("SELECT * FROM Anagrafica_Cliente WHERE Cliente = ?"), {name});
    CustomerRow m;
    // Columns are read by position from the record, so SELECT * works without knowing which
    // engine's driver names them.
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            m.values.insert(q.record().fieldName(i).toLower(), q.value(i));
    return m;
}

int customerCount()
{
    return data::Database::shared().scalar(QStringLiteral("SELECT count(*) FROM Anagrafica_Cliente")).toInt();
}

// Returns a plain-colour image, 120x80 by default. Tests pass another size (90x50, 40x40) when a
// saved file must be told apart from this one by its size alone.
QImage sampleImage(int w = 120, int h = 80)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    img.setDotsPerMeterX(3937); // 100 dpi
    img.setDotsPerMeterY(3937);
    return img;
}

} // namespace

// init() gives every slot a fresh TestEnv, so the customers added in one slot never reach another.
class TstAnagrafica : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void registroVuotoApreNuovaAnagrafica();
    void nuovaModificaEliminaCliente();
    void apostrofoCercatoESalvatoComeScritto();
    void ricercaSenzaRisultati();
    void abbandonoSenzaNomeEVia();
    void codicePrevisto12();
    void immaginiNuovoCliente_data();
    void immaginiNuovoCliente();
    void immagineNonScrivibileNuovo();
    void immagineNonScrivibileModifica();
    void caricaFileNelloSlot();
    void digitazioneDate();
    void uscitaDateBox_data();
    void uscitaDateBox();
    void codiceFiscaleTasti_data();
    void codiceFiscaleTasti();
    void eta_data();
    void eta();
    void pickerScriveNeiBox();
    void stampaImmagine();
    void doppioClickApreImmagine();
    void finestraNelRiquadroPrincipale();
    void eliminazioneLasciaIContratti();
    void menuDellaGriglia();
    void sceltaDelloSlotEImmagini();
    void coloriDelFocus();
    void cartaDiCreditoMascherata();
    void colonneDaSediciCaratteri();
    void datiComunicazionePolizia();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstAnagrafica::init()
{
    // A failed environment fails the slot here, before any window is built on a database that is
    // missing.
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
    ui::MessageBox::clearShown();
}

void TstAnagrafica::cleanup()
{
    // The printer is reset before the environment goes, because stampaImmagine hands the window a
    // QPrinter that lives on its own stack.
    nuovo_cliente_ana::setTestPrinter(nullptr);
    m_env.reset();
}

// An empty registry opens already entering. Its first code is 0000001 and its age box shows 0.
// Command5(0) and Command5(1), which start an entry and a modification, are disabled, and so are
// the grid and the search box. The name box can be edited and Option1(0) is checked.
void TstAnagrafica::registroVuotoApreNuovaAnagrafica()
{
    nuovo_cliente_ana w;
    QVERIFY(w.inserimento());
    QCOMPARE(codice(&w), QStringLiteral("0000001"));
    QCOMPARE(child<QLineEdit>(&w, "txtEta")->text(), QStringLiteral("0"));
    QVERIFY(!child<QPushButton>(&w, "Command5(0)")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "Command5(1)")->isEnabled());
    QVERIFY(child<QPushButton>(&w, "Command3")->isEnabled());
    QVERIFY(!grid(&w)->isEnabled());
    QVERIFY(!child<QLineEdit>(&w, "Text2")->isEnabled());
    QVERIFY(!box(&w, 0)->isReadOnly());
    QVERIFY(child<QRadioButton>(&w, "Option1(0)")->isChecked());
}

void TstAnagrafica::nuovaModificaEliminaCliente()
{
    // With one stored customer the grid has the header row plus one, so rows() is 2 and the window
    // opens browsing.
    addCustomer(QStringLiteral("Bianchi Laura"));
    nuovo_cliente_ana w;
    QVERIFY(!w.inserimento());
    QCOMPARE(grid(&w)->rows(), 2);
    QVERIFY(box(&w, 0)->isReadOnly());

    child<QPushButton>(&w, "Command5(0)")->click();
    QVERIFY(w.inserimento());
    // The code offered follows the one stored customer: 0000002.
    QCOMPARE(codice(&w), QStringLiteral("0000002"));
    box(&w, 0)->setText(QStringLiteral("Verdi Anna"));
    box(&w, 1)->setText(QStringLiteral("Via Po 3"));
    box(&w, 2)->setText(QStringLiteral("Torino"));
    box(&w, 3)->setText(QStringLiteral("0111234"));
    // Dates are typed as dd/MM/yyyy and stored in ISO form, as the checks below show: 03/02/1990
    // becomes 1990-02-03.
    box(&w, 6)->setText(QStringLiteral("03/02/1990"));
    box(&w, 7)->setText(QStringLiteral("VRDNNA90B43L219X"));
    box(&w, 8)->setText(QStringLiteral("Torino"));
    box(&w, 11)->setText(QStringLiteral("31/12/2030"));
    box(&w, 13)->setText(QStringLiteral("B"));
    box(&w, 18)->setText(QStringLiteral("01/06/2031"));
    child<QPlainTextEdit>(&w, "Text1(9)")->setPlainText(QStringLiteral("cliente abituale"));
    // Option1(1) is stored as Sesso 1, the same index as the option.
    child<QRadioButton>(&w, "Option1(1)")->setChecked(true);
    child<QPushButton>(&w, "Command5(2)")->click();

    QVERIFY(!w.inserimento());
    // Saving a complete entry shows no message box.
    QVERIFY(ui::MessageBox::shown().isEmpty());
    CustomerRow r = customerRow(QStringLiteral("Verdi Anna"));
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value(QStringLiteral("Sesso")).toInt(), 1);
    QCOMPARE(r.value(QStringLiteral("Adulto_Bambino")).toInt(), -1);
    QCOMPARE(r.value(QStringLiteral("Data_Nascita")).toString(), QStringLiteral("1990-02-03"));
    QCOMPARE(r.value(QStringLiteral("Scadenza_CC")).toString(), QStringLiteral("2030-12-31"));
    QCOMPARE(r.value(QStringLiteral("Data_identita")).toString(), QStringLiteral("2031-06-01"));
    // The Il column, which no box on the form sets, stays NULL.
    QVERIFY(r.value(QStringLiteral("Il")).isNull());
    QCOMPARE(r.value(QStringLiteral("Notes")).toString(), QStringLiteral("cliente abituale"));
    QCOMPARE(r.value(QStringLiteral("Nato_a")).toString(), QStringLiteral("Torino"));
    // Saved and shown again: the new customer is selected and its code is its key.
    QCOMPARE(grid(&w)->rows(), 3);
    QCOMPARE(box(&w, 0)->text(), QStringLiteral("Verdi Anna"));
    QCOMPARE(codice(&w), QStringLiteral("0000002"));
    QVERIFY(child<QRadioButton>(&w, "Option1(1)")->isChecked());
    QCOMPARE(box(&w, 18)->text(), QStringLiteral("01/06/2031"));
    QVERIFY(box(&w, 0)->isReadOnly());
    QVERIFY(child<QPushButton>(&w, "Command5(0)")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "Command3")->isEnabled());

    // Modification: birthplace changed, identity-card expiry emptied (stored as Null).
    child<QPushButton>(&w, "Command5(1)")->click();
    QVERIFY(w.modifica());
    QVERIFY(!box(&w, 8)->isReadOnly());
    box(&w, 8)->setText(QStringLiteral("Pinerolo"));
    // An emptied date box is stored as NULL, not as an empty string.
    box(&w, 18)->clear();
    child<QPushButton>(&w, "Command5(2)")->click();
    QVERIFY(!w.modifica());
    r = customerRow(QStringLiteral("Verdi Anna"));
    QCOMPARE(r.value(QStringLiteral("Nato_a")).toString(), QStringLiteral("Pinerolo"));
    QVERIFY(r.value(QStringLiteral("Data_identita")).isNull());
    // The count stays at 2, because a modification updates the row in place.
    QCOMPARE(customerCount(), 2);
    // The grid row under the cursor is refreshed as well as the boxes.
    QCOMPARE(grid(&w)->textMatrix(grid(&w)->row(), customers::ColNatoA), QStringLiteral("Pinerolo"));
    QCOMPARE(box(&w, 8)->text(), QStringLiteral("Pinerolo"));

    // Delete: No keeps it, Yes removes it.
    const int row = grid(&w)->row();
    QCOMPARE(grid(&w)->textMatrix(row, customers::ColCliente), QStringLiteral("Verdi Anna"));
    // The first answer is No: the question is shown with a Critical icon and nothing is removed.
    ui::MessageBox::setNextAnswers({ui::MessageBox::No});
    w.elimina_anagrafica();
    QCOMPARE(customerCount(), 2);
    QCOMPARE(ui::MessageBox::shown().last().text,
             QStringLiteral("SEI PRIOPRIO SICURO DI VOLERLO ELIMINARE? "));
    QCOMPARE(ui::MessageBox::shown().last().icon, ui::MessageBox::Critical);
    ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
    grid(&w)->setFocus();
    // The Delete key on the grid asks the same question, and this time the answer is Yes.
    QTest::keyClick(grid(&w), Qt::Key_Delete);
    QCOMPARE(customerCount(), 1);
    QVERIFY(customerRow(QStringLiteral("Verdi Anna")).isEmpty());
    QCOMPARE(grid(&w)->rows(), 2);
    // The count box follows the deletion, and the grid is back to the header plus one row.
    QCOMPARE(child<QLineEdit>(&w, "txtNumClienti")->text(), QStringLiteral("1"));
}

void TstAnagrafica::apostrofoCercatoESalvatoComeScritto()
{
    // The names hold an apostrophe and a percent sign, both characters that SQL text and LIKE
    // patterns treat specially.
    addCustomer(QStringLiteral("Rossi Mario"));
    addCustomer(QStringLiteral("D'Amico Giuseppe"));
    addCustomer(QStringLiteral("100% Srl"));
    nuovo_cliente_ana w;
    auto *search = child<QLineEdit>(&w, "Text2");
    // The search ignores case: "d'a" finds D'Amico. The first hit is shown in the boxes and the
    // count box says 1.
    search->setText(QStringLiteral("d'a"));
    child<QPushButton>(&w, "Command7")->click();
    QCOMPARE(grid(&w)->rows(), 2);
    QCOMPARE(grid(&w)->textMatrix(1, customers::ColCliente), QStringLiteral("D'Amico Giuseppe"));
    QCOMPARE(box(&w, 0)->text(), QStringLiteral("D'Amico Giuseppe"));
    QCOMPARE(child<QLineEdit>(&w, "txtNumClienti")->text(), QStringLiteral("1"));

    // The percent sign is a character like any other, not a wildcard.
    search->setText(QStringLiteral("0%"));
    // Return in the search box runs the search, just as Command7 does.
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(grid(&w)->rows(), 2);
    QCOMPARE(grid(&w)->textMatrix(1, customers::ColCliente), QStringLiteral("100% Srl"));

    // Modifying D'Amico keeps the name exactly, and the search is run again afterwards.
    search->setText(QStringLiteral("d'a"));
    child<QPushButton>(&w, "Command7")->click();
    // Grid row 1 is selected before Modifica is pressed, so the found customer is the one changed.
    w.leggi_griglia(1);
    child<QPushButton>(&w, "Command5(1)")->click();
    box(&w, 2)->setText(QStringLiteral("Napoli"));
    child<QPushButton>(&w, "Command5(2)")->click();
    const CustomerRow r = customerRow(QStringLiteral("D'Amico Giuseppe"));
    QCOMPARE(r.value(QStringLiteral("Citta")).toString(), QStringLiteral("Napoli"));
    // After saving, the same search is applied again, so the grid still lists just D'Amico.
    QCOMPARE(grid(&w)->rows(), 2);
    QCOMPARE(box(&w, 0)->text(), QStringLiteral("D'Amico Giuseppe"));
}

void TstAnagrafica::ricercaSenzaRisultati()
{
    addCustomer(QStringLiteral("Rossi Mario"));
    nuovo_cliente_ana w;
    QCOMPARE(box(&w, 0)->text(), QStringLiteral("Rossi Mario"));
    child<QLineEdit>(&w, "Text2")->setText(QStringLiteral("zzz"));
    child<QPushButton>(&w, "Command7")->click();
    // Exactly one message: the warning titled Ricerca.
    QCOMPARE(ui::MessageBox::shown().size(), 1);
    QCOMPARE(ui::MessageBox::shown().first().text,
             QStringLiteral("Attenzione!!, Nessun Cliente trovato con queste specifiche"));
    QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("Ricerca"));
    QCOMPARE(ui::MessageBox::shown().first().icon, ui::MessageBox::Critical);
    // One row means the header alone.
    QCOMPARE(grid(&w)->rows(), 1);
    // Nobody is listed, so nobody is shown as if selected.
    QVERIFY(box(&w, 0)->text().isEmpty());
    QVERIFY(box(&w, 1)->text().isEmpty());
    QVERIFY(box(&w, 6)->text().isEmpty());
    QVERIFY(codice(&w).isEmpty());
    // ...and there is nobody to modify.
    child<QPushButton>(&w, "Command5(1)")->click();
    // Modifica with nobody listed does nothing, and the name box stays read-only.
    QVERIFY(box(&w, 0)->isReadOnly());
    // An empty search lists everybody again.
    child<QLineEdit>(&w, "Text2")->clear();
    child<QPushButton>(&w, "Command7")->click();
    QCOMPARE(grid(&w)->rows(), 2);
}

void TstAnagrafica::abbandonoSenzaNomeEVia()
{
    addCustomer(QStringLiteral("Rossi Mario"));
    nuovo_cliente_ana w;
    child<QPushButton>(&w, "Command5(0)")->click();
    box(&w, 2)->setText(QStringLiteral("Roma")); // town alone does not make an entry
    child<QPushButton>(&w, "Command5(2)")->click();
    // Saving an entry with neither name nor street abandons it. Nothing is stored, the buttons and
    // the grid are enabled again, and the customer shown before comes back.
    QVERIFY(!w.inserimento());
    QCOMPARE(customerCount(), 1);
    QVERIFY(child<QPushButton>(&w, "Command5(0)")->isEnabled());
    QVERIFY(child<QPushButton>(&w, "Command5(1)")->isEnabled());
    QVERIFY(grid(&w)->isEnabled());
    QCOMPARE(box(&w, 0)->text(), QStringLiteral("Rossi Mario"));

    // In a modification the same press is ignored.
    child<QPushButton>(&w, "Command5(1)")->click();
    box(&w, 0)->clear();
    box(&w, 1)->clear();
    child<QPushButton>(&w, "Command5(2)")->click();
    // Emptying name and street while modifying leaves the window in modification, and the stored
    // row keeps its street.
    QVERIFY(w.modifica());
    QCOMPARE(customerRow(QStringLiteral("Rossi Mario")).value(QStringLiteral("Via")).toString(),
             QStringLiteral("Via Roma 1"));
}

void TstAnagrafica::codicePrevisto12()
{
    // Eleven customers, "Cliente 01" to "Cliente 11", so the next code is the twelfth.
    for (int i = 1; i <= 11; ++i)
        addCustomer(QStringLiteral("Cliente %1").arg(i, 2, 10, QLatin1Char('0')));
    nuovo_cliente_ana w;
    child<QPushButton>(&w, "Command5(0)")->click();
    // The code offered while entering has eight digits here, and the saved customer shows seven.
    // The test pins both forms.
    QCOMPARE(codice(&w), QStringLiteral("00000012"));
    box(&w, 0)->setText(QStringLiteral("Zeta Zorro"));
    child<QPushButton>(&w, "Command5(2)")->click();
    QCOMPARE(box(&w, 0)->text(), QStringLiteral("Zeta Zorro"));
    QCOMPARE(codice(&w), QStringLiteral("0000012"));
}

void TstAnagrafica::immaginiNuovoCliente_data()
{
    QTest::addColumn<bool>("fronte");
    QTest::addColumn<bool>("retro");
    // Each row says whether a front scan and a back scan are taken before saving.
    QTest::newRow("nessuna") << false << false;
    QTest::newRow("solo fronte") << true << false;
    QTest::newRow("fronte e retro") << true << true;
    // A back scan alone is kept too (the slot is not thrown away because the front is missing).
    QTest::newRow("solo retro") << false << true;
}

// The slot a scan fills follows Check1: unchecked means the front and checked means the back.
// Scans are saved as Fotos/<code>.bmp and Fotos/<code>A.bmp, and an empty slot gets
// Fotos/Sconosciuto.bmp. With code 0000002, "fronte e retro" gives Fotos/0000002.bmp and
// Fotos/0000002A.bmp.
void TstAnagrafica::immaginiNuovoCliente()
{
    QFETCH(bool, fronte);
    QFETCH(bool, retro);
    addCustomer(QStringLiteral("Rossi Mario"));
    nuovo_cliente_ana w;
    child<QPushButton>(&w, "Command5(0)")->click();
    // The code is read before saving because it names the image files.
    const QString code = codice(&w);
    box(&w, 0)->setText(QStringLiteral("Neri Paolo"));
    auto *second = child<QCheckBox>(&w, "Check1");
    if (fronte) {
        second->setChecked(false);
        w.impostaScansione(nuovo_cliente_ana::Fronte, sampleImage());
        // scansione_acquisita is set before dopoScansione(), as the tests always do before a scan
        // is taken up.
        w.scansione_acquisita = true;
        w.dopoScansione();
    }
    if (retro) {
        second->setChecked(true);
        w.impostaScansione(nuovo_cliente_ana::Retro, sampleImage(90, 50));
        w.scansione_acquisita = true;
        w.dopoScansione();
    }
    child<QPushButton>(&w, "Command5(2)")->click();
    const CustomerRow r = customerRow(QStringLiteral("Neri Paolo"));
    const QString fotos = m_env->dataFolder() + QStringLiteral("Fotos/");
    const QString placeholder = fotos + QStringLiteral("Sconosciuto.bmp");
    const QString front = fotos + code + QStringLiteral(".bmp");
    const QString back = fotos + code + QStringLiteral("A.bmp");
    QCOMPARE(r.value(QStringLiteral("Foto")).toString(), fronte ? front : placeholder);
    QCOMPARE(r.value(QStringLiteral("Foto_2")).toString(), retro ? back : placeholder);
    QCOMPARE(QFile::exists(front), fronte);
    QCOMPARE(QFile::exists(back), retro);
    if (retro)
        QCOMPARE(QImage(back).size(), QSize(90, 50));
    // No row of the table raises a warning.
    QVERIFY(ui::MessageBox::shown().isEmpty());
}

void TstAnagrafica::immagineNonScrivibileNuovo()
{
    addCustomer(QStringLiteral("Rossi Mario"));
    nuovo_cliente_ana w;
    child<QPushButton>(&w, "Command5(0)")->click();
    const QString code = codice(&w);
    // A folder where the picture should go: the file cannot be written.
    QVERIFY(QDir().mkpath(m_env->dataFolder() + QStringLiteral("Fotos/") + code + QStringLiteral(".bmp")));
    box(&w, 0)->setText(QStringLiteral("Neri Paolo"));
    w.impostaScansione(nuovo_cliente_ana::Fronte, sampleImage());
    w.scansione_acquisita = true;
    w.dopoScansione();
    child<QPushButton>(&w, "Command5(2)")->click();
    // The failure gives exactly one warning. The customer is still stored, with the placeholder as
    // its front.
    QCOMPARE(ui::MessageBox::shown().size(), 1);
    QVERIFY(
        ui::MessageBox::shown().first().text.startsWith(QStringLiteral("ATTENZIONE!! IMPOSSIBILE SCRIVERE")));
    const CustomerRow r = customerRow(QStringLiteral("Neri Paolo"));
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value(QStringLiteral("Foto")).toString(),
             m_env->dataFolder() + QStringLiteral("Fotos/Sconosciuto.bmp"));
}

void TstAnagrafica::immagineNonScrivibileModifica()
{
    const QString fotos = m_env->dataFolder() + QStringLiteral("Fotos/");
    const QString stored = fotos + QStringLiteral("vecchia.bmp");
    QVERIFY(sampleImage().save(stored));
    addCustomer(QStringLiteral("Rossi Mario"), stored, fotos + QStringLiteral("Sconosciuto.bmp"));
    nuovo_cliente_ana w;
    // The window shows the first customer, and percorsoSlot gives the front path read from its
    // row.
    QCOMPARE(w.percorsoSlot(nuovo_cliente_ana::Fronte), stored);
    child<QPushButton>(&w, "Command5(1)")->click();
    // The file the new scan would be written to is again a folder, this time during a
    // modification.
    QVERIFY(QDir().mkpath(fotos + codice(&w) + QStringLiteral(".bmp")));
    w.impostaScansione(nuovo_cliente_ana::Fronte, sampleImage(40, 40));
    w.scansione_acquisita = true;
    w.dopoScansione();
    box(&w, 2)->setText(QStringLiteral("Roma"));
    child<QPushButton>(&w, "Command5(2)")->click();
    QCOMPARE(ui::MessageBox::shown().size(), 1);
    const CustomerRow r = customerRow(QStringLiteral("Rossi Mario"));
    QCOMPARE(r.value(QStringLiteral("Citta")).toString(), QStringLiteral("Roma"));
    // The failed write leaves the stored path as it was and the old 120x80 file untouched, while
    // the city change is still saved.
    QCOMPARE(r.value(QStringLiteral("Foto")).toString(), stored);
    QCOMPARE(QImage(stored).size(), sampleImage().size());
}

void TstAnagrafica::caricaFileNelloSlot()
{
    addCustomer(QStringLiteral("Rossi Mario"));
    nuovo_cliente_ana w;
    child<QPushButton>(&w, "Command5(1)")->click();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("carta.bmp"));
    QVERIFY(sampleImage().save(file));
    // A loaded file is not a scan: its path is stored as given, outside Fotos, and its picture is
    // shown in Image2.
    w.impostaFileCaricato(nuovo_cliente_ana::Retro, file);
    QVERIFY(!w.haScansione(nuovo_cliente_ana::Retro));
    child<QPushButton>(&w, "Command5(2)")->click();
    QCOMPARE(customerRow(QStringLiteral("Rossi Mario")).value(QStringLiteral("Foto_2")).toString(), file);
    QVERIFY(child<QLabel>(&w, "Image2")->pixmap().isNull() == false);
}

void TstAnagrafica::digitazioneDate()
{
    nuovo_cliente_ana w; // empty registry: already entering
    QLineEdit *d = box(&w, 6);
    // The date filter adds the slashes itself: typing "12052024" gives "12/05/2024".
    QTest::keyClicks(d, QStringLiteral("12052024"));
    QCOMPARE(d->text(), QStringLiteral("12/05/2024"));
    // Letters and a misplaced "/" are refused.
    d->clear();
    QTest::keyClicks(d, QStringLiteral("1a/2"));
    // Tracing "1a/2": '1' is kept, 'a' is refused, and the '/' after one digit is refused. '2'
    // makes "12", and the slash is then added.
    QCOMPARE(d->text(), QStringLiteral("12/"));
    // Backspace right after the automatic "/" removes it, and it comes back at once.
    QTest::keyClick(d, Qt::Key_Backspace);
    QCOMPARE(d->text(), QStringLiteral("12/"));
    // The identity-card expiry has no key filter but gets its "/" too.
    QTest::keyClicks(box(&w, 18), QStringLiteral("01"));
    // Box 18 gets its slash after two digits, just as box 6 does.
    QCOMPARE(box(&w, 18)->text(), QStringLiteral("01/"));
    // Phones: digits only. Category: letters, upper case.
    QTest::keyClicks(box(&w, 3), QStringLiteral("06-12a3"));
    // "06-12a3": the hyphen and the letter are dropped, which leaves "06123".
    QCOMPARE(box(&w, 3)->text(), QStringLiteral("06123"));
    QTest::keyClicks(box(&w, 13), QStringLiteral("b1e"));
    // "b1e": the digit is dropped and the letters are upper-cased to "BE".
    QCOMPARE(box(&w, 13)->text(), QStringLiteral("BE"));
}

void TstAnagrafica::uscitaDateBox_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("restaNelBox");
    QTest::addColumn<QString>("messaggio");
    // Each row gives the text left in the birth-date box, whether focus is sent back to it, and
    // the messages joined with '|'.
    QTest::newRow("vuota") << "" << false << "";
    QTest::newRow("valida") << "12/05/1980" << false << "";
    // A two-digit year keeps focus in the box but shows no message.
    QTest::newRow("anno corto") << "12/05/24" << true << "";
    // The message names the box, the registry having four dates besides the birth date.
    QTest::newRow("31 aprile") << "31/04/2024" << true
                               << "ERRORE DI IMMISSIONE DATA\rNELLA CASELLA \"Data Nascita\"";
    QTest::newRow("29 febbraio")
        << "29/02/2023" << true
        << "ERRORE SULLA DATA, NON E' UN ANNO BISESTILE\rNELLA CASELLA \"Data Nascita\"";
}

void TstAnagrafica::uscitaDateBox()
{
    QFETCH(QString, testo);
    QFETCH(bool, restaNelBox);
    QFETCH(QString, messaggio);
    nuovo_cliente_ana w;
    // The window is shown and made active, since focus moves, and focus-out checks run, only in an
    // active window.
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QLineEdit *d = box(&w, 6);
    d->setFocus();
    QTRY_VERIFY(d->hasFocus());
    d->setText(testo);
    box(&w, 8)->setFocus();
    // A refused date takes focus back later, so that case is retried. Otherwise 20 ms give a wrong
    // refocus time to happen before the check.
    if (restaNelBox)
        QTRY_VERIFY(d->hasFocus());
    else
        QTest::qWait(20);
    QCOMPARE(d->hasFocus(), restaNelBox);
    QCOMPARE(ui::MessageBox::shownTexts().join(u'|'), messaggio);
    // A valid birth date also fills the age box with the age computed for today.
    if (testo == QLatin1String("12/05/1980"))
        QCOMPARE(child<QLineEdit>(&w, "txtEta")->text(),
                 customers::testoEta(customers::anniCompiuti(QDate(1980, 5, 12))));
}

void TstAnagrafica::codiceFiscaleTasti_data()
{
    QTest::addColumn<QString>("tasti");
    QTest::addColumn<QString>("testo");
    // Each row gives the keys typed into the fiscal-code box and the text it must end with.
    QTest::newRow("codice intero") << "rssmra80a01h501u"
                                   << "RSSMRA80A01H501U";
    // The first positions take letters only: the leading '1' is dropped, which leaves "RSS".
    QTest::newRow("cifra al posto di lettera") << "1RSS"
                                               << "RSS";
    // The seventh position takes a digit, so the 'X' is dropped.
    QTest::newRow("lettera nel anno") << "RSSMRAX"
                                      << "RSSMRA";
    // Codes given to namesakes replace digits with letters L-V.
    QTest::newRow("omocodia") << "RSSMRA80A01H50MU"
                              << "RSSMRA80A01H50MU";
}

void TstAnagrafica::codiceFiscaleTasti()
{
    QFETCH(QString, tasti);
    nuovo_cliente_ana w;
    QTest::keyClicks(box(&w, 7), tasti);
    QTEST(box(&w, 7)->text(), "testo");
}

void TstAnagrafica::eta_data()
{
    QTest::addColumn<QDate>("nascita");
    QTest::addColumn<QDate>("oggi");
    QTest::addColumn<int>("anni");
    QTest::addColumn<QString>("testo");
    // Each row gives a birth date, a date of "today", the completed years and the text made from
    // them.
    QTest::newRow("compiuti") << QDate(1980, 5, 12) << QDate(2015, 5, 12) << 35 << " 35 Anni ";
    // Born 13 May 1980, the birthday has not yet come on 12 May 2015, so the age is 34, not 35.
    QTest::newRow("giorno dopo") << QDate(1980, 5, 13) << QDate(2015, 5, 12) << 34 << " 34 Anni ";
    QTest::newRow("mese dopo") << QDate(1980, 6, 1) << QDate(2015, 5, 31) << 34 << " 34 Anni ";
    // A birth date two years in the future gives -2, and the minus takes the place of the leading
    // space that " 35 Anni " has.
    QTest::newRow("futuro") << QDate(2017, 1, 1) << QDate(2015, 5, 31) << -2 << "-2 Anni ";
    // An invalid birth date counts as 0 years.
    QTest::newRow("illeggibile") << QDate() << QDate(2015, 5, 31) << 0 << " 0 Anni ";
}

void TstAnagrafica::eta()
{
    QFETCH(QDate, nascita);
    QFETCH(QDate, oggi);
    QFETCH(int, anni);
    QCOMPARE(customers::anniCompiuti(nascita, oggi), anni);
    QTEST(customers::testoEta(anni), "testo");
}

void TstAnagrafica::pickerScriveNeiBox()
{
    nuovo_cliente_ana w;
    w.show();
    // The picker numbers 10, 11, 12 and 20 write into boxes 11, 15, 16 and 18, which are here
    // given the dates 2 to 5 January 2030.
    const int numbers[] = {10, 11, 12, 20};
    const int boxes[] = {11, 15, 16, 18};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(ui::pickers::writeDate(numbers[i], QDate(2030, 1, 2 + i)));
        // The date appears in the box in dd/MM/yyyy form.
        QCOMPARE(box(&w, boxes[i])->text(), QDate(2030, 1, 2 + i).toString(QStringLiteral("dd/MM/yyyy")));
    }
}

void TstAnagrafica::stampaImmagine()
{
    const QString image = m_env->dataFolder() + QStringLiteral("Fotos/fronte.bmp");
    QVERIFY(sampleImage().save(image));
    addCustomer(QStringLiteral("Rossi Mario"), image,
                m_env->dataFolder() + QStringLiteral("Fotos/Sconosciuto.bmp"));
    nuovo_cliente_ana w;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Printing goes to this PDF printer. cleanup() sets it back to nothing.
    nuovo_cliente_ana::setTestPrinter(&printer);

    auto *front = child<QLabel>(&w, "Image1");
    ui::MessageBox::setNextAnswers({ui::MessageBox::No});
    // A right click on the front image asks for confirmation. With No, no file is written.
    QTest::mouseClick(front, Qt::RightButton);
    QCOMPARE(ui::MessageBox::shown().last().text, QStringLiteral("CONFERMI LA STAMPA? \r"));
    QVERIFY(!QFile::exists(pdf));

    ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
    QTest::mouseClick(front, Qt::RightButton);
    QVERIFY(QFile::exists(pdf));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file starts with the PDF header, so a real document was produced.
    QVERIFY(f.read(5) == "%PDF-");
    // Two confirmations and no error message.
    QCOMPARE(ui::MessageBox::shown().size(), 2);

    // The back slot holds the placeholder path of a file that is there: printed as well; a missing
    // file is reported.
    QFile::remove(m_env->dataFolder() + QStringLiteral("Fotos/Sconosciuto.bmp"));
    ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
    QTest::mouseClick(child<QLabel>(&w, "Image2"), Qt::RightButton);
    // The placeholder file has just been deleted, so printing the back reports IMAGE NOT FOUND
    // instead.
    QVERIFY(ui::MessageBox::shown().last().text.startsWith(QStringLiteral("IMMAGINE NON TROVATA")));
}

void TstAnagrafica::doppioClickApreImmagine()
{
    // A stand-in for the desktop opener records what it was asked to open.
    FakeProgram opener(QStringLiteral("xdg-open"), 0);

    const QString image = m_env->dataFolder() + QStringLiteral("Fotos/fronte.bmp");
    QVERIFY(sampleImage().save(image));
    addCustomer(QStringLiteral("Rossi Mario"), image,
                m_env->dataFolder() + QStringLiteral("Fotos/Sconosciuto.bmp"));
    nuovo_cliente_ana w;
    // The placeholder is not opened.
    QTest::mouseDClick(child<QLabel>(&w, "Image2"), Qt::LeftButton);
    QTest::mouseDClick(child<QLabel>(&w, "Image1"), Qt::LeftButton);
    auto opened = [&opener] { return opener.arguments().join(QLatin1Char('\n')).toUtf8(); };
    // Retried until the arguments recorded are exactly the front image's path.
    QTRY_COMPARE(opened(), image.toUtf8());
}

void TstAnagrafica::finestraNelRiquadroPrincipale()
{
    addCustomer(QStringLiteral("Rossi Mario"));
    QMdiArea area;
    area.show();
    // The registry opens as a subwindow of the MDI area.
    nuovo_cliente_ana *first = customers::apriAnagraficaClienti(&area);
    QVERIFY(first);
    QCOMPARE(area.subWindowList().size(), 1);
    QMdiSubWindow *sub = area.subWindowList().first();
    sub->showMinimized();
    QVERIFY(sub->isMinimized());
    // Opening it again returns the same window. It is un-minimised and made active, and no second
    // subwindow appears.
    nuovo_cliente_ana *second = customers::apriAnagraficaClienti(&area);
    QCOMPARE(second, first);
    QCOMPARE(area.subWindowList().size(), 1);
    QVERIFY(!sub->isMinimized());
    QCOMPARE(area.activeSubWindow(), sub);
    // "Chiudi" closes the child window of the frame.
    child<QPushButton>(first, "Command1(1)")->click();
    // Retried, as the subwindow does not leave the list at once.
    QTRY_VERIFY(area.subWindowList().isEmpty());
}

void TstAnagrafica::eliminazioneLasciaIContratti()
{
    addCustomer(QStringLiteral("Rossi Mario"));
    const qint64 id = data::Database::shared()
                          .scalar(QStringLiteral("SELECT Id_Cliente FROM Anagrafica_Cliente"))
                          .toLongLong();
    // A rental row refers to the customer by Id_Cliente.
    data::Database::shared().run(
        QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_relazione_cliente) VALUES (?)"), {id});
    nuovo_cliente_ana w;
    ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
    w.elimina_anagrafica();
    // The customer goes and the rental row stays, so the deletion does not cascade into rentals.
    QCOMPARE(customerCount(), 0);
    QCOMPARE(data::Database::shared().scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo")).toInt(),
             1);
    QCOMPARE(grid(&w)->rows(), 1);
}

void TstAnagrafica::menuDellaGriglia()
{
    addCustomer(QStringLiteral("Rossi Mario"));
    nuovo_cliente_ana w;
    w.show();
    QStringList seen;
    // The timer fires inside the menu's own event loop. The emit below returns only after the menu
    // is closed, which is why seen is already filled when it is compared.
    QTimer::singleShot(0, [&seen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *del = nullptr;
        for (QAction *a : menu->actions()) {
            // Each action is recorded as its text followed by '+' if enabled or '0' if disabled. A
            // separator is recorded as '-'.
            seen << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? u'+' : u'0'));
            if (a->text() == QLatin1String("Elimina Anagrafica"))
                del = a;
        }
        QVERIFY(del);
        ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
        del->trigger();
        menu->close();
    });
    emit grid(&w)->customContextMenuRequested(QPoint(5, 5));
    // With a customer selected only Elimina Anagrafica is enabled, and it is triggered with Yes
    // ready.
    QCOMPARE(seen, (QStringList{QStringLiteral("Collega Cliente---->Veicolo0"), QStringLiteral("-"),
                                QStringLiteral("Elimina Anagrafica+"), QStringLiteral("-"),
                                QStringLiteral("Aggiungi responsabile0")}));
    QTRY_COMPARE(customerCount(), 0);
}

void TstAnagrafica::sceltaDelloSlotEImmagini()
{
    const QString fotos = m_env->dataFolder() + QStringLiteral("Fotos/");
    // Alfa's front path is just "Foto" and its back path is empty. Beta's front names a file that
    // is not there.
    addCustomer(QStringLiteral("Alfa"), QStringLiteral("Foto"), QString());
    addCustomer(QStringLiteral("Beta"), fotos + QStringLiteral("manca.bmp"),
                fotos + QStringLiteral("Sconosciuto.bmp"));
    nuovo_cliente_ana w;
    auto *img1 = child<QLabel>(&w, "Image1");
    auto *img2 = child<QLabel>(&w, "Image2");
    // "Foto" as the front path: the placeholder in both boxes.
    w.leggi_griglia(1);
    QVERIFY(!img1->pixmap().isNull());
    QVERIFY(!img2->pixmap().isNull());
    // A missing file leaves its box empty.
    w.leggi_griglia(2);
    QVERIFY(img1->pixmap().isNull());
    QVERIFY(!img2->pixmap().isNull());
    auto *second = child<QCheckBox>(&w, "Check1");
    // Clicking an image chooses its slot: Image2 checks Check1 and Image1 unchecks it. The chosen
    // label is drawn Raised and the other Sunken.
    QTest::mouseClick(img2, Qt::LeftButton);
    QVERIFY(second->isChecked());
    QCOMPARE(img2->frameShadow(), QFrame::Raised);
    QTest::mouseClick(img1, Qt::LeftButton);
    QVERIFY(!second->isChecked());
    QCOMPARE(img1->frameShadow(), QFrame::Raised);
    QCOMPARE(img2->frameShadow(), QFrame::Sunken);
}

void TstAnagrafica::coloriDelFocus()
{
    addCustomer(QStringLiteral("Rossi Mario"));
    nuovo_cliente_ana w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The base colour the box has outside focus, used to check it is restored.
    const QColor normal = box(&w, 2)->palette().color(QPalette::Base);
    child<QPushButton>(&w, "Command5(0)")->click();
    box(&w, 2)->setFocus();
    // While entering, a focused box is pale yellow (FFFFC0).
    QTRY_COMPARE(box(&w, 2)->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));
    // A name is set so that the save below stores a customer and Modifica can follow.
    box(&w, 0)->setText(QStringLiteral("Verdi Anna"));
    box(&w, 1)->setFocus();
    QTRY_COMPARE(box(&w, 2)->palette().color(QPalette::Base), normal);
    child<QPushButton>(&w, "Command5(2)")->click();
    child<QPushButton>(&w, "Command5(1)")->click();
    box(&w, 2)->setFocus();
    // While modifying, a focused box is pale red (FFC0C0).
    QTRY_COMPARE(box(&w, 2)->palette().color(QPalette::Base), QColor(0xFF, 0xC0, 0xC0));
}

void TstAnagrafica::cartaDiCreditoMascherata()
{
    // The grid and the locked box show the last four digits; a modification shows the number whole
    // and stores it whole, not the masked text.
    addCustomer(QStringLiteral("Rossi Mario"));
    // The UPDATE has no WHERE, which is fine here because there is one row.
    data::Database::shared().run(QStringLiteral("UPDATE Anagrafica_Cliente SET Carta_credito = ?"),
                                 {QStringLiteral("4111222233334444")});
    nuovo_cliente_ana w;
    QVERIFY(test::showActive(&w));
    const QModelIndex cella = grid(&w)->model()->index(0, customers::ColCartaCredito);
    auto *delegate = qobject_cast<QStyledItemDelegate *>(grid(&w)->itemDelegateForIndex(cella));
    QVERIFY(delegate);
    // Sixteen digits are shown as twelve asterisks and the last four, both in the grid cell and in
    // box 10.
    QCOMPARE(delegate->displayText(cella.data(), QLocale()), QStringLiteral("************4444"));
    QCOMPARE(box(&w, 10)->text(), QStringLiteral("************4444"));

    child<QPushButton>(&w, "Command5(1)")->click();
    QVERIFY(!box(&w, 10)->isReadOnly());
    // Modifying shows the full number, and saving stores it as it is, not its masked form.
    QCOMPARE(box(&w, 10)->text(), QStringLiteral("4111222233334444"));
    box(&w, 1)->setText(QStringLiteral("Via Milano 2"));
    child<QPushButton>(&w, "Command5(2)")->click();
    QCOMPARE(customerRow(QStringLiteral("Rossi Mario")).value(QStringLiteral("Carta_credito")).toString(),
             QStringLiteral("4111222233334444"));
    QCOMPARE(customerRow(QStringLiteral("Rossi Mario")).value(QStringLiteral("Via")).toString(),
             QStringLiteral("Via Milano 2"));
    // Back to browsing, the box is masked again.
    QCOMPARE(box(&w, 10)->text(), QStringLiteral("************4444"));
}

void TstAnagrafica::colonneDaSediciCaratteri()
{
    // A fiscal code and a card number of 16 characters are shown whole in their columns, not cut
    // with "...".
    addCustomer(QStringLiteral("Rossi Mario"));
    data::Database::shared().run(
        QStringLiteral("UPDATE Anagrafica_Cliente SET Cod_Fisc = ?, Carta_credito = ?"),
        {QStringLiteral("MMMWWW80M41M501W"), QStringLiteral("5555888899990000")});
    nuovo_cliente_ana w;
    QVERIFY(test::showActive(&w));
    ui::FlexGrid *g = grid(&w);
    // Room the delegate needs around the text: the focus-frame margin plus one, on each side.
    const int margini = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    const QFontMetrics fm(g->font());
    for (int col : {int(customers::ColCodFisc), int(customers::ColCartaCredito)}) {
        const QModelIndex cella = g->model()->index(0, col);
        const QString mostrato = static_cast<QStyledItemDelegate *>(g->itemDelegateForIndex(cella))
                                     ->displayText(cella.data(), QLocale());
        QCOMPARE(mostrato.size(), 16);
        // Each column must fit its 16-character text plus those margins, and also its header text
        // drawn in bold.
        QVERIFY2(g->columnWidth(col) >= fm.horizontalAdvance(mostrato) + margini,
                 qPrintable(QStringLiteral("colonna %1: %2 px per \"%3\"")
                                .arg(col)
                                .arg(g->columnWidth(col))
                                .arg(mostrato)));
        const QString titolo = g->model()->headerData(col, Qt::Horizontal).toString();
        QFont bold = g->horizontalHeader()->font();
        bold.setBold(true);
        QVERIFY(g->columnWidth(col) >= QFontMetrics(bold).horizontalAdvance(titolo));
    }
    // The boxes show the whole values too.
    for (int i : {7, 10}) {
        QLineEdit *b = box(&w, i);
        // Boxes 7 and 10, fiscal code and card, must fit 16 characters with 8 pixels to spare.
        QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(QStringLiteral("MMMWWW80M41M501W")) + 8,
                 qPrintable(QStringLiteral("Text1(%1): %2 px").arg(i).arg(b->width())));
    }
}

// The fields the police communication needs: offered, saved with the customer, shown again when the
// registry is opened again, corrected and emptied by a modification.
void TstAnagrafica::datiComunicazionePolizia()
{
    // A type that only the platform's table, once taken, knows.
    data::Database::shared().run(QStringLiteral(
        "INSERT INTO cargos_tabelle (Tabella, Codice, Descrizione, Provincia, Extra, Preso_il) "
        "VALUES (3, 'CIDIP', 'CARTA DIPLOMATICA', '', '', '2026-01-10 08:00')"));
    {
        // This first window lives in its own block, so it is gone before the second one reads the
        // row back from the database.
        nuovo_cliente_ana w;
        QVERIFY(w.inserimento());
        auto *tipo = child<QComboBox>(&w, "cmbTipoDocumento");
        QVERIFY(tipo->isEnabled());
        QStringList codici;
        for (int i = 0; i < tipo->count(); ++i)
            codici << tipo->itemData(i).toString();
        // The first entry has an empty code. CIDIP comes last, from the cargos_tabelle row
        // inserted above.
        QCOMPARE(codici, (QStringList{"", "IDENT", "IDELE", "PASOR", "PATEN", "CIDIP"}));
        QCOMPARE(tipo->itemText(3), QStringLiteral("PASOR - Passaporto"));
        // The place boxes complete from the municipality and state list.
        QCompleter *luoghi = child<QLineEdit>(&w, "txtCittadinanza")->completer();
        QVERIFY(luoghi);
        luoghi->setCompletionPrefix(QStringLiteral("germani"));
        // Completion ignores case: "germani" completes to the stored "GERMANIA".
        QCOMPARE(luoghi->currentCompletion(), QStringLiteral("GERMANIA"));

        // A name with a non-ASCII letter checks that it is stored and found again unchanged.
        box(&w, 0)->setText(QStringLiteral("Müller Hans"));
        box(&w, 1)->setText(QStringLiteral("Via Roma 1"));
        tipo->setCurrentIndex(tipo->findData(QStringLiteral("PASOR")));
        child<QLineEdit>(&w, "txtDocumentoRilasciatoA")->setText(QStringLiteral("Germania"));
        child<QLineEdit>(&w, "txtPatenteRilasciataA")->setText(QStringLiteral("Castro (LE)"));
        child<QLineEdit>(&w, "txtCittadinanza")->setText(QStringLiteral("Germania"));
        child<QPushButton>(&w, "Command5(2)")->click();
        // A complete entry is saved with no message.
        QVERIFY(ui::MessageBox::shown().isEmpty());
    }
    CustomerRow r = customerRow(QStringLiteral("Müller Hans"));
    QCOMPARE(r.value(QStringLiteral("Tipo_Documento")).toString(), QStringLiteral("PASOR"));
    QCOMPARE(r.value(QStringLiteral("Documento_Rilasciato_a")).toString(), QStringLiteral("Germania"));
    QCOMPARE(r.value(QStringLiteral("Patente_Rilasciata_a")).toString(), QStringLiteral("Castro (LE)"));
    QCOMPARE(r.value(QStringLiteral("Cittadinanza")).toString(), QStringLiteral("Germania"));

    // Opened again: the customer shows them, locked while browsing.
    nuovo_cliente_ana w;
    QVERIFY(!w.inserimento());
    auto *tipo = child<QComboBox>(&w, "cmbTipoDocumento");
    QCOMPARE(tipo->currentData().toString(), QStringLiteral("PASOR"));
    // While browsing the combo is disabled and the place boxes are read-only.
    QVERIFY(!tipo->isEnabled());
    QCOMPARE(child<QLineEdit>(&w, "txtDocumentoRilasciatoA")->text(), QStringLiteral("Germania"));
    QCOMPARE(child<QLineEdit>(&w, "txtPatenteRilasciataA")->text(), QStringLiteral("Castro (LE)"));
    QCOMPARE(child<QLineEdit>(&w, "txtCittadinanza")->text(), QStringLiteral("Germania"));
    QVERIFY(child<QLineEdit>(&w, "txtCittadinanza")->isReadOnly());

    child<QPushButton>(&w, "Command5(1)")->click();
    QVERIFY(tipo->isEnabled());
    QVERIFY(!child<QLineEdit>(&w, "txtCittadinanza")->isReadOnly());
    tipo->setCurrentIndex(tipo->findData(QStringLiteral("CIDIP")));
    child<QLineEdit>(&w, "txtCittadinanza")->clear();
    child<QPushButton>(&w, "Command5(2)")->click();
    r = customerRow(QStringLiteral("Müller Hans"));
    QCOMPARE(r.value(QStringLiteral("Tipo_Documento")).toString(), QStringLiteral("CIDIP"));
    // The emptied citizenship is stored as NULL, while the place of issue keeps its value.
    QVERIFY(r.value(QStringLiteral("Cittadinanza")).isNull());
    QCOMPARE(r.value(QStringLiteral("Documento_Rilasciato_a")).toString(), QStringLiteral("Germania"));

    // A code the list does not offer (written by another program) is shown as it is, not lost.
    data::Database::shared().run(QStringLiteral("UPDATE Anagrafica_Cliente SET Tipo_Documento = 'XYZ'"));
    nuovo_cliente_ana altra;
    QCOMPARE(child<QComboBox>(&altra, "cmbTipoDocumento")->currentText(), QStringLiteral("XYZ"));
    child<QPushButton>(&altra, "Command5(1)")->click();
    child<QPushButton>(&altra, "Command5(2)")->click();
    // Modifying and saving without touching the combo keeps XYZ rather than writing an empty code.
    QCOMPARE(customerRow(QStringLiteral("Müller Hans")).value(QStringLiteral("Tipo_Documento")).toString(),
             QStringLiteral("XYZ"));
}

QTEST_MAIN(TstAnagrafica)
#include "tst_anagrafica.moc"
