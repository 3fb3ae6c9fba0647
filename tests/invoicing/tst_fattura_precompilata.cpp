// The invoice editor opened already filled from another desk (a rental contract): the customer found
// in the invoice-customer list by fiscal code or VAT number, or taken from the other registry when
// the operator agrees and stored only with the file; the lines at the standard rate; the payment
// method asked for when it was not recognised; the amounts already paid shown; a file that passes
// the schema and the exchange system's checks.
#include "data/appstate.h"
#include "data/database.h"
#include "data/settings_files.h"
#include "invoicing/fattura_editor_map.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/fattura_precompilata.h"
#include "invoicing/invoice_party_store.h"
#include "resources/tarvio_resources.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace invoicing;
using MB = ui::MessageBox;

namespace {

// Shorthand for the shared database that every test here reads and writes.
const data::Database &db()
{
    return data::Database::shared();
}

// Returns an empty string when the file cannot be opened. The tests take an empty result to mean
// the file was not written.
QString leggiFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A contract's invoice: three days at 45,50, 10,00 of extras, paid in cash, 300,00 deposit.
Precompilazione contratto(const QString &codice, const QString &pagamento = QStringLiteral("Contanti"),
                          const QString &modalita = QStringLiteral("MP01"))
{
    // Lines of 3 × 45,50 = 136,50 plus 1 × 10,00 give a taxable 146,50. The 50,00 down payment and
    // 300,00 deposit are only shown and never subtracted. The Roma address lets tests tell
    // contract data from list data.
    Precompilazione p;
    p.cliente = QStringLiteral("Rossi Mario");
    p.via = QStringLiteral("Via Roma 1");
    p.citta = QStringLiteral("Roma");
    p.codice = codice;
    p.email = QStringLiteral("mario@example.it");
    p.righe = {{QStringLiteral("Noleggio Fiat Punto targa AB123CD"), 3, data::Money::fromCents(4550)},
               {QStringLiteral("Spese accessorie"), 1, data::Money::fromEuros(10)}};
    p.pagamento = pagamento;
    p.modalita = modalita;
    p.causale = QStringLiteral("Noleggio contratto n. 7, veicolo AB123CD, dal 01/03/2024 al 04/03/2024");
    p.riferimento = QStringLiteral("Contratto n. 7");
    p.caparra = data::Money::fromEuros(50);
    p.deposito = data::Money::fromEuros(300);
    return p;
}

ClienteFattura clienteLista(const QString &nome, const QString &piva, const QString &cf)
{
    // Every list customer gets a Milano address and recipient code ABC1234, which the contract
    // lacks. That makes it visible when the editor took its data from the list.
    ClienteFattura c;
    c.cliente = nome;
    c.via = QStringLiteral("Via Verdi 2");
    c.citta = QStringLiteral("Milano");
    c.provincia = QStringLiteral("MI");
    c.cap = QStringLiteral("20100");
    c.partitaIva = piva;
    c.codiceFiscale = cf;
    c.codiceUnivoco = QStringLiteral("ABC1234");
    return c;
}

} // namespace

class TestFatturaPrecompilata : public QObject
{
    Q_OBJECT
    TestEnv *m_env = nullptr;
    // One temporary folder for the written XML files, shared by every test of this object.
    QTemporaryDir m_out;
    // Ids of the two list customers, assigned again in every init().
    qint64 m_rossi = 0, m_bianchi = 0;

private slots:
    void init()
    {
        tarvio::initResources();
        m_env = new TestEnv();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        QVERIFY(m_out.isValid());
        MB::clearShown();
        // Sets the sending progressive to 7. Together with the company's VAT number 01234567890,
        // this matches the file name IT01234567890_00007.xml used below.
        QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("Config.ini")),
                                          QStringLiteral("Prog_Invio"), QStringLiteral("progressivo"),
                                          QStringLiteral("7")));
        QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("prog_fat.ini")),
                                          QStringLiteral("Prog_Fattura_elettronica"),
                                          QStringLiteral("Numero_Fattura_elettronica"),
                                          QStringLiteral("12")));
        Ditta d;
        d.ragioneSociale = QStringLiteral("TARVIO SRL");
        d.indirizzo = QStringLiteral("VIA ROMA 1");
        d.citta = QStringLiteral("MILANO");
        d.cap = QStringLiteral("20100");
        d.provincia = QStringLiteral("MI");
        d.nazione = QStringLiteral("IT");
        d.partitaIva = QStringLiteral("01234567890");
        // Reuses the id of a company already stored, so salvaDitta() targets that record.
        if (auto esistente = leggiDitta(db()))
            d.id = esistente->id;
        salvaDitta(db(), d);
        // ROSSI MARIO has only a fiscal code and no VAT number. BIANCHI SPA has the same 11-digit
        // number as both.
        m_rossi = inserisciClienteFattura(
            db(), clienteLista(QStringLiteral("ROSSI MARIO"), QString(), QStringLiteral("RSSMRA80E12H501X")));
        m_bianchi = inserisciClienteFattura(db(), clienteLista(QStringLiteral("BIANCHI SPA"),
                                                               QStringLiteral("09876543210"),
                                                               QStringLiteral("09876543210")));
    }
    void cleanup()
    {
        // Drops queued message-box and file-dialog answers that a test left unused, so they cannot
        // answer the next test's questions.
        MB::setNextAnswers({});
        ui::FileDialog::setNextAnswers({});
        delete m_env;
        m_env = nullptr;
    }

    void trovaCliente_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("trovato"); // name, empty for none
        QTest::newRow("fiscal code") << "RSSMRA80E12H501X"
                                     << "ROSSI MARIO";
        // Lower case and surrounding blanks must not stop the match.
        QTest::newRow("fiscal code, other case and blanks") << " rssmra80e12h501x "
                                                            << "ROSSI MARIO";
        QTest::newRow("VAT number") << "09876543210"
                                    << "BIANCHI SPA";
        // A leading "IT" country prefix must still match the bare stored number.
        QTest::newRow("VAT number with its country") << "IT09876543210"
                                                     << "BIANCHI SPA";
        QTest::newRow("unknown fiscal code") << "VRDLGU70A01F205Z"
                                             << "";
        QTest::newRow("empty code finds nobody") << ""
                                                 << "";
    }
    void trovaCliente()
    {
        QFETCH(QString, codice);
        QFETCH(QString, trovato);
        // A customer stored with its VAT number only is still found by it.
        inserisciClienteFattura(
            db(), clienteLista(QStringLiteral("VERDI SRL"), QStringLiteral("11111111111"), QString()));
        const auto c = trovaClienteFattura(db(), codice);
        // Compares the found customer's name, or an empty string when none is found.
        QCOMPARE(c ? c->cliente : QString(), trovato);
        QVERIFY(trovaClienteFattura(db(), QStringLiteral("11111111111")));
    }

    void clienteTrovatoNonChiede_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("denominazione");
        QTest::addColumn<QString>("partitaIva");
        QTest::newRow("by fiscal code") << "RSSMRA80E12H501X"
                                        << "ROSSI MARIO"
                                        << "";
        QTest::newRow("by VAT number") << "09876543210"
                                       << "BIANCHI SPA"
                                       << "09876543210";
    }
    void clienteTrovatoNonChiede()
    {
        QFETCH(QString, codice);
        FatturaElettronica ed;
        ed.precompila(contratto(codice));
        // Found: no question, the list's data (its recipient code and address) in the customer boxes.
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        QFETCH(QString, denominazione);
        QFETCH(QString, partitaIva);
        QCOMPARE(ed.c().cessionarioDenominazione->toPlainText(), denominazione);
        // Empty for ROSSI MARIO, because the list holds no VAT number for him even though the
        // contract's code matched.
        QCOMPARE(ed.c().cessionarioPartitaIva->text(), partitaIva);
        // Milano comes from the list, not Roma from the contract, showing the list's record wins.
        QCOMPARE(ed.c().cessionarioComune->text(), QStringLiteral("Milano"));
        QCOMPARE(ed.c().codiceDestinatario->text(), QStringLiteral("ABC1234"));
        QVERIFY(!ed.clienteDaCreare());
    }

    void clienteNuovo_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("crea"); // "Crea fattura" pressed, else the editor closed
        QTest::addColumn<bool>("salvato");
        QTest::newRow("agreed, file created: stored") << "VRDLGU70A01F205Z" << int(MB::Yes) << true << true;
        // An 11-digit code also goes into the VAT number box, as the check on
        // cessionarioPartitaIva shows.
        QTest::newRow("agreed, company, file created: stored")
            << "22222222222" << int(MB::Yes) << true << true;
        QTest::newRow("agreed, editor closed: nothing stored")
            << "VRDLGU70A01F205Z" << int(MB::Yes) << false << false;
        QTest::newRow("refused: boxes left empty") << "VRDLGU70A01F205Z" << int(MB::No) << false << false;
    }
    void clienteNuovo()
    {
        QFETCH(QString, codice);
        QFETCH(int, risposta);
        QFETCH(bool, crea);
        QFETCH(bool, salvato);
        // The count before the editor opens, so the test can check that at most one customer is
        // added.
        const auto prima = clientiFattura(db()).size();
        FatturaElettronica ed;
        test::showActive(&ed);
        // Queues the answer to the single question about taking the customer from the other
        // registry.
        MB::setNextAnswers({MB::Button(risposta)});
        ed.precompila(contratto(codice));
        // Exactly one question is asked, and it names the contract's customer.
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY(MB::shown().at(0).text.contains(QStringLiteral("Rossi Mario")));
        const bool accettato = risposta == MB::Yes;
        QCOMPARE(bool(ed.clienteDaCreare()), accettato);
        QCOMPARE(ed.c().cessionarioDenominazione->toPlainText(),
                 accettato ? QStringLiteral("Rossi Mario") : QString());
        QCOMPARE(ed.c().cessionarioCodiceFiscale->text(), accettato ? codice : QString());
        // The VAT box gets the code only when the operator agreed and the code is 11 characters
        // long. A 16-character fiscal code leaves it empty.
        QCOMPARE(ed.c().cessionarioPartitaIva->text(), accettato && codice.size() == 11 ? codice : QString());
        if (crea) {
            // A postcode is filled in so the file can be written, since the contract supplies
            // none.
            ed.c().cessionarioCap->setText(QStringLiteral("00100")); // the registry has no postcode
            const QString path = m_out.filePath(QStringLiteral("nuovo.xml"));
            ui::FileDialog::setNextAnswers({path});
            // Writes to the path queued on the file dialog; percorsoCreato() then reports that
            // path.
            ed.crea_fattura();
            QVERIFY2(QFile::exists(path), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
            QCOMPARE(ed.percorsoCreato(), path);
        } else {
            // Answers the question about losing the composed data, so reject() actually closes.
            MB::setNextAnswers({MB::Yes}); // "close without saving?"
            ed.reject();
            QVERIFY(ed.percorsoCreato().isEmpty());
        }
        // The new customer is stored only when the file was created. Refusing, or agreeing and
        // then closing, leaves the list unchanged.
        QCOMPARE(clientiFattura(db()).size(), prima + (salvato ? 1 : 0));
        const auto c = trovaClienteFattura(db(), codice);
        QCOMPARE(bool(c), salvato);
        if (c) {
            QCOMPARE(c->cliente, QStringLiteral("Rossi Mario"));
            // The email comes from the contract, confirming the stored record was built from it.
            QCOMPARE(c->email, QStringLiteral("mario@example.it"));
        }
    }

    void righeAllAliquotaOrdinaria_data()
    {
        // The rates placed in Mastrino. The lines take the highest one, or 22 when there are none.
        QTest::addColumn<QList<int>>("aliquote"); // Mastrino's rates
        QTest::addColumn<QString>("attesa");
        QTest::newRow("22 the highest") << QList<int>{4, 5, 10, 22} << "22.00";
        QTest::newRow("another highest rate") << QList<int>{10, 20, 4} << "20.00";
        QTest::newRow("no rates: the ordinary 22") << QList<int>{} << "22.00";
    }
    void righeAllAliquotaOrdinaria()
    {
        QFETCH(QList<int>, aliquote);
        // Empties the table so only this row's rates are present.
        db().run(QStringLiteral("DELETE FROM Mastrino"));
        for (int a : aliquote)
            db().run(QStringLiteral("INSERT INTO Mastrino (Iva) VALUES (?)"), {a});
        FatturaElettronica ed;
        ed.precompila(contratto(QStringLiteral("RSSMRA80E12H501X")));
        QFETCH(QString, attesa);
        const RigheGriglia r = ed.righe();
        QCOMPARE(r.size(), 2);
        // Quantities and amounts are shown with a comma and two decimals: 3 × 45,50 = 136,50.
        QCOMPARE(r.at(0).quantita, QStringLiteral("3,00"));
        QCOMPARE(r.at(0).valoreUnitario, QStringLiteral("45,50"));
        QCOMPARE(r.at(0).valoreTotale, QStringLiteral("136,50"));
        QCOMPARE(r.at(1).valoreTotale, QStringLiteral("10,00"));
        for (const RigaGriglia &g : r)
            QCOMPARE(g.aliquota, attesa);
        // The deposit and the down payment are shown, and the amount due is the lines' total only.
        auto *nota = ed.findChild<QLabel *>(QStringLiteral("lblPrecompilata"));
        QVERIFY(nota);
        QVERIFY(nota->text().contains(QStringLiteral("300,00")));
        QVERIFY(nota->text().contains(QStringLiteral("50,00")));
        // 136,50 + 10,00 = 14650 cents. At 22 the VAT is 14650 × 22 / 100 = 3223 cents, due
        // 178,73. At 20 it is 2930 cents, due 175,80. The first two characters of the rate text
        // give the percentage.
        const data::Money imponibile = data::Money::fromCents(14650);
        const data::Money iva = data::Money::fromCents(14650 * attesa.left(2).toLongLong() / 100);
        // Compared as optional values, since parsing the box's text can fail.
        QCOMPARE(data::Money::parse(ed.c().importo->text()), std::optional(imponibile + iva));
    }

    void fileValidoConCausaleEPagamento_data()
    {
        QTest::addColumn<QString>("modalita");
        QTest::newRow("cash") << "MP01";
        QTest::newRow("card") << "MP08";
        QTest::newRow("bank transfer") << "MP05";
    }
    void fileValidoConCausaleEPagamento()
    {
        QFETCH(QString, modalita);
        FatturaElettronica ed;
        test::showActive(&ed);
        // The payment text "x" comes with an explicit code, so no question is asked about the
        // method.
        ed.precompila(contratto(QStringLiteral("09876543210"), QStringLiteral("x"), modalita));
        QVERIFY(MB::shown().isEmpty());
        if (modalita == QLatin1String("MP05"))
            ed.c().iban->setText(QStringLiteral("IT60X0542811101000000123456"));
        const QString path = m_out.filePath(QStringLiteral("IT01234567890_00007.xml"));
        ui::FileDialog::setNextAnswers({path});
        ed.crea_fattura();
        // Written at all means the schema and the exchange system's checks passed.
        const QString x = leggiFile(path);
        // On failure, shows the messages that explain why nothing was written.
        QVERIFY2(!x.isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        QVERIFY(x.contains(QStringLiteral("<ModalitaPagamento>%1</ModalitaPagamento>").arg(modalita)));
        QVERIFY(x.contains(QStringLiteral("Noleggio contratto n. 7, veicolo AB123CD"), Qt::CaseInsensitive));
        // Amounts in the XML use a dot, unlike the comma in the editor's boxes.
        QVERIFY(x.contains(QStringLiteral("<Quantita>3.00</Quantita>")));
        QVERIFY(x.contains(QStringLiteral("<PrezzoTotale>136.50</PrezzoTotale>")));
        QVERIFY(x.contains(QStringLiteral("<ImponibileImporto>146.50</ImponibileImporto>")));
        // The deposit is not taken off: the amount due is the invoice's total.
        QVERIFY(x.contains(QStringLiteral("<ImportoPagamento>178.73</ImportoPagamento>")));
    }

    void pagamentoNonRiconosciutoChiesto()
    {
        FatturaElettronica ed;
        test::showActive(&ed);
        // An unrecognised payment text with no code raises one question naming that text and
        // leaves the method unselected at -1.
        ed.precompila(contratto(QStringLiteral("09876543210"), QStringLiteral("assegno"), QString()));
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY(MB::shown().at(0).text.contains(QStringLiteral("assegno")));
        QCOMPARE(ed.c().modalita->currentIndex(), -1);
        // "Crea fattura" without a choice asks for it and writes nothing.
        const QString path = m_out.filePath(QStringLiteral("senza.xml"));
        ui::FileDialog::setNextAnswers({path});
        // The first attempt, with no method chosen, shows a message about the payment method and
        // writes nothing.
        ed.crea_fattura();
        QVERIFY(!QFile::exists(path));
        QVERIFY(MB::shown().last().text.contains(QStringLiteral("Modalita' di pagamento")));
        QVERIFY(ed.percorsoCreato().isEmpty());
        // Chosen: the file is made.
        QVERIFY(codici::selezionaCodice(ed.c().modalita, QStringLiteral("MP02")));
        ed.crea_fattura();
        QVERIFY2(QFile::exists(path), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        QVERIFY(leggiFile(path).contains(QStringLiteral("<ModalitaPagamento>MP02</ModalitaPagamento>")));
    }
};

QTEST_MAIN(TestFatturaPrecompilata)
#include "tst_fattura_precompilata.moc"
