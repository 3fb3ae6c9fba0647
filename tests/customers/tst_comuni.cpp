// The fiscal-code window opened on the customer registry: what it takes, what it computes, what it
// writes back, and its messages.
#include "customers/comuni.h"
#include "customers/comuni_store.h"
#include "customers/nuovo_cliente_ana.h"
#include "data/database.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using customers::COMUNI;
using customers::nuovo_cliente_ana;
using test::child;

namespace {

// Fills the registry window through its widgets' object names: Text1(0) holds the customer text,
// the Option1 radio buttons hold the sex, Text1(6) holds the birth date and Text1(8) holds the
// birthplace. Call it before opening COMUNI, because the dialog reads these fields when it is
// constructed.
void compila(nuovo_cliente_ana &c, const QString &nome, bool maschio, const QString &nascita,
             const QString &luogo)
{
    child<QLineEdit>(&c, "Text1(0)")->setText(nome);
    child<QRadioButton>(&c, maschio ? "Option1(0)" : "Option1(1)")->setChecked(true);
    child<QLineEdit>(&c, "Text1(6)")->setText(nascita);
    child<QLineEdit>(&c, "Text1(8)")->setText(luogo);
}

// Label7 shows the computed code, or stays as it was when a computation fails.
QString risultato(QWidget *w)
{
    return child<QLabel>(w, "Label7")->text();
}

} // namespace

// Widget tests of the COMUNI dialog. init builds a new environment before each test function and
// cleanup destroys it after.
class TstComuni : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void apreCalcolaConferma();
    void donnaGiornoPiu40();
    void nomeNonRiconosciuto_data();
    void nomeNonRiconosciuto();
    void cognomeLungoRiscritto();
    void messaggiDiErrore_data();
    void messaggiDiErrore();
    void controllaMese_data();
    void controllaMese();
    void tastiData();
    void completamentoComune();
    void comuneSenzaNomeInTesta();
    void uscitaDalComuneCalcola();
    void chiudiNonScrive();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstComuni::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
}

void TstComuni::cleanup()
{
    m_env.reset();
}

// The registry window is shown and activated so that focus can be checked later. The dialog splits
// the customer text, takes "M" from the male radio button, shortens 05/01/1980 to 05/01/80 and
// puts the birthplace in the combo. Command1 computes the code. Command2(0) writes it into
// Text1(7) and moves focus to the birthplace box, so QTRY_VERIFY waits for the event loop to
// deliver that focus change. No message may appear at any step.
void TstComuni::apreCalcolaConferma()
{
    nuovo_cliente_ana c;
    compila(c, QStringLiteral("Rossi Mario"), true, QStringLiteral("05/01/1980"), QStringLiteral("Roma"));
    c.show();
    c.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&c));
    COMUNI dlg(&c);
    QCOMPARE(dlg.objectName(), QStringLiteral("COMUNI"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("CODICE FISCALE"));
    QCOMPARE(child<QLineEdit>(&dlg, "cx_var")->text(), QStringLiteral("Rossi"));
    QCOMPARE(child<QLineEdit>(&dlg, "nx_var")->text(), QStringLiteral("Mario"));
    QCOMPARE(child<QLineEdit>(&dlg, "sx")->text(), QStringLiteral("M"));
    QCOMPARE(child<QLineEdit>(&dlg, "DX")->text(), QStringLiteral("05/01/80"));
    QCOMPARE(child<QComboBox>(&dlg, "Combo2")->currentText(), QStringLiteral("Roma"));
    QVERIFY(risultato(&dlg).isEmpty());
    child<QPushButton>(&dlg, "Command1")->click();
    QCOMPARE(risultato(&dlg), QStringLiteral("RSSMRA80A05H501H"));
    child<QPushButton>(&dlg, "Command2(0)")->click();
    QCOMPARE(child<QLineEdit>(&c, "Text1(7)")->text(), QStringLiteral("RSSMRA80A05H501H"));
    QTRY_VERIFY(child<QLineEdit>(&c, "Text1(8)")->hasFocus());
    QVERIFY(ui::MessageBox::shown().isEmpty());
}

// The female radio button gives "F", and day 05 becomes 45 in the code.
void TstComuni::donnaGiornoPiu40()
{
    nuovo_cliente_ana c;
    compila(c, QStringLiteral("Rossi Maria"), false, QStringLiteral("05/01/1980"), QStringLiteral("Roma"));
    COMUNI dlg(&c);
    QCOMPARE(child<QLineEdit>(&dlg, "sx")->text(), QStringLiteral("F"));
    QVERIFY(dlg.calcola_codice_fiscale());
    QCOMPARE(risultato(&dlg), QStringLiteral("RSSMRA80A45H501L"));
}

void TstComuni::nomeNonRiconosciuto_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("una parola") << "Rossi";
    QTest::newRow("quattro parole") << "Rossi Mario Luigi Carlo";
}

// With a customer text that cannot be split, the dialog shows one critical message while it is
// being constructed and leaves both name boxes empty. The operator can then type the names and
// compute as usual.
void TstComuni::nomeNonRiconosciuto()
{
    QFETCH(QString, nome);
    nuovo_cliente_ana c;
    compila(c, nome, true, QStringLiteral("05/01/1980"), QStringLiteral("Roma"));
    COMUNI dlg(&c);
    QCOMPARE(ui::MessageBox::shown().size(), 1);
    QCOMPARE(ui::MessageBox::shown().first().text,
             QStringLiteral("Attenzione!! Non sono in grado di identificare il Nome e Cognome del Cliente"));
    QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("Codice Fiscale"));
    QCOMPARE(ui::MessageBox::shown().first().icon, ui::MessageBox::Critical);
    QVERIFY(child<QLineEdit>(&dlg, "cx_var")->text().isEmpty());
    QVERIFY(child<QLineEdit>(&dlg, "nx_var")->text().isEmpty());
    // The operator types them and computes.
    child<QLineEdit>(&dlg, "cx_var")->setText(QStringLiteral("ROSSI"));
    child<QLineEdit>(&dlg, "nx_var")->setText(QStringLiteral("MARIO"));
    QVERIFY(dlg.calcola_codice_fiscale());
    QCOMPARE(risultato(&dlg), QStringLiteral("RSSMRA80A05H501H"));
}

// Opening the dialog already writes the quoted form of a three-word surname back into the
// registry's customer box.
void TstComuni::cognomeLungoRiscritto()
{
    nuovo_cliente_ana c;
    compila(c, QStringLiteral("\"De La\" Cruz Maria"), false, QStringLiteral("01/01/1990"),
            QStringLiteral("Roma"));
    COMUNI dlg(&c);
    QCOMPARE(child<QLineEdit>(&dlg, "cx_var")->text(), QStringLiteral("De La Cruz"));
    QCOMPARE(child<QLineEdit>(&dlg, "nx_var")->text(), QStringLiteral("Maria"));
    QCOMPARE(child<QLineEdit>(&c, "Text1(0)")->text(), QStringLiteral("\"De La Cruz\" Maria"));
}

void TstComuni::messaggiDiErrore_data()
{
    QTest::addColumn<QString>("sesso");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("comune");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("sesso") << "x"
                           << "05/01/80"
                           << "ROMA"
                           << "SESSO INESISTENTE";
    QTest::newRow("prefisso") << "M"
                              << "05/01/80"
                              << "ROM"
                              << "COMUNE INESISTENTE";
    QTest::newRow("data vuota") << "M"
                                << ""
                                << "ROMA"
                                << "Attenzione!! dati non corretti";
    QTest::newRow("data corta") << "M"
                                << "05/01"
                                << "ROMA"
                                << "Attenzione!! dati non corretti";
}

// A successful computation first fills the result. Then one field is broken and the next
// computation must fail with exactly one OK-only message, leaving the earlier result in place. The
// sex box is turned to capitals even when the computation fails.
void TstComuni::messaggiDiErrore()
{
    QFETCH(QString, sesso);
    QFETCH(QString, data);
    QFETCH(QString, comune);
    QFETCH(QString, messaggio);
    nuovo_cliente_ana c;
    compila(c, QStringLiteral("Rossi Mario"), true, QStringLiteral("05/01/1980"), QStringLiteral("Roma"));
    COMUNI dlg(&c);
    QVERIFY(dlg.calcola_codice_fiscale());
    const QString before = risultato(&dlg);
    child<QLineEdit>(&dlg, "sx")->setText(sesso);
    child<QLineEdit>(&dlg, "DX")->setText(data);
    child<QComboBox>(&dlg, "Combo2")->setEditText(comune);
    QVERIFY(!dlg.calcola_codice_fiscale());
    QCOMPARE(ui::MessageBox::shownTexts(), QStringList{messaggio});
    QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("Tarvio 1.1"));
    QCOMPARE(ui::MessageBox::shown().first().buttons, int(ui::MessageBox::Ok));
    QCOMPARE(risultato(&dlg), before); // the result keeps what it had
    QCOMPARE(child<QLineEdit>(&dlg, "sx")->text(), sesso.toUpper());
}

void TstComuni::controllaMese_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("valida") << "30/04/80"
                            << "";
    QTest::newRow("31 aprile") << "31/04/80"
                               << "ERRORE DI IMMISSIONE DATA";
    QTest::newRow("mese 13") << "01/13/80"
                             << "ERRORE DI IMMISSIONE DATA";
    QTest::newRow("29/02 bisestile") << "29/02/80"
                                     << "";
    QTest::newRow("29/02 non bisestile") << "29/02/81"
                                         << "ERRORE SULLA DATA, NON E' UN ANNO BISESTILE";
    QTest::newRow("29/02/00") << "29/02/00"
                              << "";
    QTest::newRow("vuota") << ""
                           << "";
}

// The date check works on a dialog without a parent. Year 80 is a leap year, 81 is not, and 00 is
// accepted as one. An empty date passes with no message. The messages are joined with "|", so an
// extra message would make the comparison fail.
void TstComuni::controllaMese()
{
    QFETCH(QString, data);
    QFETCH(QString, messaggio);
    COMUNI dlg;
    child<QLineEdit>(&dlg, "DX")->setText(data);
    QCOMPARE(dlg.controlla_mese(), messaggio.isEmpty());
    // A refused date is named by the caption of its box.
    const QString atteso =
        messaggio.isEmpty() ? messaggio : messaggio + QStringLiteral("\rNELLA CASELLA \"Data Nascita\"");
    QCOMPARE(ui::MessageBox::shownTexts().join(u'|'), atteso);
    if (!messaggio.isEmpty())
        QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("ALT"));
}

// Typing "0501a" stops at "05": the "0", the "1" and the "a" all fall where the "/" belongs and
// are refused. A four-digit year is cut at eight characters, so "05/01/1980" becomes "05/01/19".
void TstComuni::tastiData()
{
    COMUNI dlg;
    QLineEdit *d = child<QLineEdit>(&dlg, "DX");
    d->clear();
    QTest::keyClicks(d, QStringLiteral("05/01/80"));
    QCOMPARE(d->text(), QStringLiteral("05/01/80"));
    d->clear();
    // No "/" is added by itself, and a digit where the "/" goes is refused.
    QTest::keyClicks(d, QStringLiteral("0501a"));
    QCOMPARE(d->text(), QStringLiteral("05"));
    d->clear();
    QTest::keyClicks(d, QStringLiteral("05/01/1980"));
    QCOMPARE(d->text(), QStringLiteral("05/01/19"));
}

// The combo holds the whole municipality list. Lower-case text with an apostrophe completes to the
// capitalised table entry.
void TstComuni::completamentoComune()
{
    COMUNI dlg;
    auto *combo = child<QComboBox>(&dlg, "Combo2");
    QVERIFY(combo->count() > 7000);
    combo->setEditText(QString());
    QTest::keyClicks(combo, QStringLiteral("l'aq"));
    QCOMPARE(combo->currentText(), QStringLiteral("L'AQUILA"));
}

// A row added by hand without a name is the first of the list on either engine, as the list
// always had it; the names follow in order.
void TstComuni::comuneSenzaNomeInTesta()
{
    const data::Database &db = data::Database::shared();
    // The added row has a NULL name, which appears as an empty string.
    db.run(
        QStringLiteral("INSERT INTO citta (citta, provincia, codice_catastale) VALUES (NULL, 'RM', 'Z999')"));
    const QStringList elenco = customers::comuni::elenco(db);
    QVERIFY(elenco.size() > 7000);
    // The empty entry heads the list and appears nowhere else; the entries after it are in
    // ascending order.
    QCOMPARE(elenco.first(), QString());
    QCOMPARE(elenco.lastIndexOf(QString()), 0);
    QVERIFY(elenco.at(1) < elenco.at(2));
}

// The birth date 09/04/1925 gives year 25 and April's letter D. Enter in the combo moves focus
// away, and leaving the combo computes the code; both happen through events, so the QTRY checks
// wait for them.
void TstComuni::uscitaDalComuneCalcola()
{
    nuovo_cliente_ana c;
    compila(c, QStringLiteral("Moretti Matteo"), true, QStringLiteral("09/04/1925"),
            QStringLiteral("Milano"));
    COMUNI dlg(&c);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *combo = child<QComboBox>(&dlg, "Combo2");
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    QTest::keyClick(combo, Qt::Key_Return); // Enter moves on, and leaving computes
    QTRY_COMPARE(risultato(&dlg), QStringLiteral("MRTMTT25D09F205Z"));
    QVERIFY(!combo->hasFocus());
    QVERIFY(ui::MessageBox::shown().isEmpty());
}

// Command2(1) closes without writing, so the registry's old code stays even after a successful
// computation.
void TstComuni::chiudiNonScrive()
{
    nuovo_cliente_ana c;
    compila(c, QStringLiteral("Rossi Mario"), true, QStringLiteral("05/01/1980"), QStringLiteral("Roma"));
    child<QLineEdit>(&c, "Text1(7)")->setText(QStringLiteral("VECCHIO"));
    COMUNI dlg(&c);
    QVERIFY(dlg.calcola_codice_fiscale());
    child<QPushButton>(&dlg, "Command2(1)")->click();
    QCOMPARE(child<QLineEdit>(&c, "Text1(7)")->text(), QStringLiteral("VECCHIO"));
}

QTEST_MAIN(TstComuni)
#include "tst_comuni.moc"
