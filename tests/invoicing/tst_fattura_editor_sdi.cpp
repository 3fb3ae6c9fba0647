// The invoice editor against the exchange system's rules: the stamp only for amounts without VAT and
// never forcing the rate, "Scorpora Iva" that still gives back the line totals, an invoice the checks
// refuse is not kept, a rejected invoice sent again under its number, texts that stay within the file's
// letters and lengths, and the customer's recipient code checked where it is typed.
#include "data/appstate.h"
#include "data/database.h"
#include "data/settings_files.h"
#include "invoicing/fattura_editor_map.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/fattura_reader.h"
#include "invoicing/fattura_writer.h"
#include "invoicing/lista_clienti_fattura.h"
#include "invoicing/nuovo_cliente_fattura.h"
#include "resources/tarvio_resources.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/invoicing/contatori_prova.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace invoicing;

namespace {

QString leggiFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A customer and a number, so that "Crea fattura" gets to the file.
void cliente(FatturaElettronica &ed)
{
    ed.c().codiceTrasmittente->setText(QStringLiteral("01234567890"));
    ed.c().cedentePartitaIva->setText(QStringLiteral("01234567890"));
    ed.c().cedenteDenominazione->setPlainText(QStringLiteral("TARVIO SRL"));
    ed.c().cedenteIndirizzo->setText(QStringLiteral("VIA ROMA 1"));
    ed.c().cedenteCap->setText(QStringLiteral("20100"));
    ed.c().cedenteComune->setText(QStringLiteral("MILANO"));
    ed.c().numeroDocumento->setText(QStringLiteral("12"));
    ed.c().cessionarioPartitaIva->setText(QStringLiteral("09876543210"));
    ed.c().cessionarioDenominazione->setPlainText(QStringLiteral("BIANCHI SPA"));
    ed.c().cessionarioIndirizzo->setText(QStringLiteral("VIA VERDI 2"));
    ed.c().cessionarioCap->setText(QStringLiteral("00100"));
    ed.c().cessionarioComune->setText(QStringLiteral("ROMA"));
    ed.c().codiceDestinatario->setText(QStringLiteral("ABC1234"));
}

// A line typed as the operator does: the rate box is reached with Tab, so its menu pops up.
void rigaDaOperatore(FatturaElettronica &ed, const QString &descr, const QString &q, const QString &u,
                     const QString &rate)
{
    ed.c().descrizione->setPlainText(descr);
    ed.c().quantita->setText(q);
    ed.c().valoreUnitario->setText(u);
    ed.c().valoreUnitario->setFocus(Qt::TabFocusReason);
    ed.c().valoreTotale->setFocus(Qt::TabFocusReason); // leaving "Valore unitario" computes the total
    ed.c().aliquota->clear();
    ed.c().aliquota->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ed.c().menuAliquote->isVisible());
    ed.c().menuAliquote->close();
    ed.c().aliquota->setText(rate);
    ed.c().salvaRiga->click();
}

} // namespace

class TestFatturaEditorSdi : public QObject
{
    Q_OBJECT
    TestEnv *m_env = nullptr;
    QTemporaryDir m_out;

private slots:
    void init()
    {
        tarvio::initResources();
        m_env = new TestEnv();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        QVERIFY(m_out.isValid());
        ui::MessageBox::clearShown();
        QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("Config.ini")),
                                          QStringLiteral("Prog_Invio"), QStringLiteral("progressivo"),
                                          QStringLiteral("7")));
        QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("prog_fat.ini")),
                                          QStringLiteral("Prog_Fattura_elettronica"),
                                          QStringLiteral("Numero_Fattura_elettronica"),
                                          QStringLiteral("12")));
    }
    void cleanup()
    {
        delete m_env;
        m_env = nullptr;
    }

    void bolloNonForzaAliquote();
    void bolloPerImportiSenzaIva_data();
    void bolloPerImportiSenzaIva();
    void scorporaConQuantita();
    void scartataNonCreata();
    void riemissione_data();
    void riemissione();
    void lettereDelFile_data();
    void lettereDelFile();
    void codiceUnivocoSetteCaratteri_data();
    void codiceUnivocoSetteCaratteri();
};

void TestFatturaEditorSdi::bolloNonForzaAliquote()
{
    // 150,00 at 22% then 15,00 at 10%: both rates reach the file and no stamp is declared (the old
    // rule ticked the stamp at the first line and forced every following rate to 0.00).
    FatturaElettronica ed;
    test::showActive(&ed);
    cliente(ed);
    ed.c().schede->setCurrentIndex(2);
    rigaDaOperatore(ed, QStringLiteral("Noleggio"), QStringLiteral("1"), QStringLiteral("150"),
                    QStringLiteral("22"));
    QVERIFY(!ed.c().bollo->isChecked());
    rigaDaOperatore(ed, QStringLiteral("Casco"), QStringLiteral("1"), QStringLiteral("15"),
                    QStringLiteral("10"));
    QVERIFY(!ed.c().bollo->isChecked());
    QCOMPARE(ed.c().importo->text(), QStringLiteral("199,50"));

    const QString path = m_out.filePath(QStringLiteral("IT01234567890_00007.xml"));
    ui::FileDialog::setNextAnswers({path});
    ed.crea_fattura();
    const QString x = leggiFile(path);
    QVERIFY2(!x.isEmpty(), qPrintable(ui::MessageBox::shownTexts().join(QLatin1Char('|'))));
    QVERIFY(x.contains(QStringLiteral("<AliquotaIVA>22.00</AliquotaIVA>")));
    QVERIFY(x.contains(QStringLiteral("<AliquotaIVA>10.00</AliquotaIVA>")));
    QVERIFY(!x.contains(QStringLiteral("<AliquotaIVA>0.00</AliquotaIVA>")));
    QVERIFY(!x.contains(QStringLiteral("DatiBollo")));
    QVERIFY(!x.contains(QStringLiteral("RiferimentoNormativo")));
    QVERIFY(x.contains(QStringLiteral("<ImportoPagamento>199.50</ImportoPagamento>")));
}

void TestFatturaEditorSdi::bolloPerImportiSenzaIva_data()
{
    QTest::addColumn<RigheGriglia>("righe");
    QTest::addColumn<bool>("bollo");
    QTest::addColumn<QString>("importo"); // stamp charged to the customer
    QTest::newRow("100,00 at 22%: no stamp any more")
        << RigheGriglia{{"a", "1,00", "100,00", "100,00", "22.00"}} << false << "122,00";
    QTest::newRow("77,47 without VAT: no stamp")
        << RigheGriglia{{"a", "1,00", "77,47", "77,47", "0.00"}} << false << "77,47";
    QTest::newRow("77,48 without VAT: stamp")
        << RigheGriglia{{"a", "1,00", "77,48", "77,48", "0.00"}} << true << "79,48";
    QTest::newRow("1.000,00 at 22% and 50,00 without VAT: no stamp")
        << RigheGriglia{{"a", "1,00", "1000,00", "1000,00", "22.00"}, {"b", "1,00", "50,00", "50,00", "0.00"}}
        << false << "1270,00";
    QTest::newRow("100,00 at 22% and 80,00 without VAT: stamp")
        << RigheGriglia{{"a", "1,00", "100,00", "100,00", "22.00"}, {"b", "1,00", "80,00", "80,00", "0.00"}}
        << true << "204,00";
}

void TestFatturaEditorSdi::bolloPerImportiSenzaIva()
{
    QFETCH(RigheGriglia, righe);
    FatturaElettronica ed;
    ed.c().addebitoBollo->setCurrentIndex(1);
    ed.impostaRighe(righe);
    ed.ricalcola();
    QFETCH(bool, bollo);
    QCOMPARE(ed.c().bollo->isChecked(), bollo);
    QFETCH(QString, importo);
    QCOMPARE(data::Money::parse(ed.c().importo->text()), data::Money::parse(importo));
    // The operator can still tick or untick it by hand.
    QVERIFY(!ed.c().bollo->isHidden());
    ed.c().bollo->setChecked(!bollo);
    QCOMPARE(daEditor(ed).bollo, !bollo);
}

void TestFatturaEditorSdi::scorporaConQuantita()
{
    // 11 days at 100,00 VAT included: the unit price without VAT is shown as 81,97 but kept with
    // eight decimals, so that the file's 81.96721311 x 11 gives back 901,64.
    FatturaElettronica ed;
    cliente(ed);
    ed.impostaRighe({{"NOLEGGIO", "11,00", "100,00", "1100,00", "22.00"}});
    ed.ricalcola();
    ed.c().abilitaModifiche->setChecked(true);
    ed.c().scorpora->click();
    QCOMPARE(ed.c().griglia->textMatrix(1, 3), QStringLiteral("81,97"));
    QCOMPARE(ed.c().griglia->textMatrix(1, 4), QStringLiteral("901,64"));
    const FatturaDati d = daEditor(ed);
    QCOMPARE(d.righe.at(0).prezzoUnitario.toDotString(), QStringLiteral("81.96721311"));

    const QString path = m_out.filePath(QStringLiteral("scorporo.xml"));
    ui::FileDialog::setNextAnswers({path});
    ed.crea_fattura();
    const QString x = leggiFile(path);
    QVERIFY2(x.contains(QStringLiteral("<PrezzoUnitario>81.96721311</PrezzoUnitario>")),
             qPrintable(ui::MessageBox::shownTexts().join(QLatin1Char('|'))));
    QVERIFY(x.contains(QStringLiteral("<PrezzoTotale>901.64</PrezzoTotale>")));

    // "Aggiungi Iva" brings back the price the operator typed.
    FatturaElettronica ed2;
    ed2.impostaRighe({{"NOLEGGIO", "11,00", "100,00", "1100,00", "22.00"}});
    ed2.ricalcola();
    ed2.c().abilitaModifiche->setChecked(true);
    ed2.c().scorpora->click();
    ed2.c().aggiungi->click();
    QCOMPARE(ed2.c().griglia->textMatrix(1, 3), QStringLiteral("100,00"));
    QCOMPARE(ed2.c().griglia->textMatrix(1, 4), QStringLiteral("1100,00"));
    QCOMPARE(daEditor(ed2).righe.at(0).prezzoUnitario.toDotString(), QStringLiteral("100.00"));
}

void TestFatturaEditorSdi::scartataNonCreata()
{
    // A quantity edited in the grid after the total was computed: the exchange system would reject the
    // file (00423), so nothing is kept, no counter moves and the operator reads why.
    FatturaElettronica ed;
    cliente(ed);
    ed.impostaRighe({{"NOLEGGIO", "4,00", "100,00", "300,00", "22.00"}});
    ed.ricalcola();
    const QString path = m_out.filePath(QStringLiteral("scartata.xml"));
    ui::FileDialog::setNextAnswers({path});
    ed.crea_fattura();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(ed.result(), 0);
    const QString msg = ui::MessageBox::shownTexts().last();
    QVERIFY2(msg.contains(QStringLiteral("Controllo 00423")), qPrintable(msg));
    QVERIFY(msg.contains(QStringLiteral("DettaglioLinee[1]/PrezzoTotale")));
    QVERIFY(msg.contains(QStringLiteral("100.00 x 4.00 = 400.00")));
    QCOMPARE(contatori_prova::numero(), QStringLiteral("12"));
    QCOMPARE(contatori_prova::progressivo(), QStringLiteral("7"));
}

void TestFatturaEditorSdi::riemissione_data()
{
    QTest::addColumn<bool>("stessoNumero");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("numeroDopo"); // the number counter after the creation
    QTest::newRow("same number and date") << true << "5"
                                          << "12";
    QTest::newRow("a new number") << false << "12"
                                  << "13";
}

void TestFatturaEditorSdi::riemissione()
{
    // Invoice 5 of 10/05/2024 was rejected: opened and created again it keeps its number and date
    // when the operator says so, with a new progressive in its file name.
    FatturaElettronica primo;
    cliente(primo);
    primo.c().numeroDocumento->setText(QStringLiteral("5"));
    primo.c().dataDocumento->setText(QStringLiteral("10-05-2024"));
    primo.impostaRighe({{"NOLEGGIO", "1,00", "100,00", "100,00", "22.00"}});
    primo.ricalcola();
    FatturaDati d = daEditor(primo);
    d.progressivoInvio = QStringLiteral("00003");
    const QString rifiutata = m_out.filePath(QStringLiteral("IT01234567890_00003.xml"));
    QCOMPARE(scriviFileFattura(rifiutata, d, nullptr), EsitoScrittura::Scritto);

    FatturaElettronica ed;
    QVERIFY(ed.apri_file(rifiutata));
    QFETCH(bool, stessoNumero);
    ui::MessageBox::setNextAnswers({stessoNumero ? ui::MessageBox::Yes : ui::MessageBox::No});
    const QString nuovo = m_out.filePath(QStringLiteral("IT01234567890_00007.xml"));
    ui::FileDialog::setNextAnswers({nuovo});
    ed.crea_fattura();
    const QString x = leggiFile(nuovo);
    QVERIFY2(!x.isEmpty(), qPrintable(ui::MessageBox::shownTexts().join(QLatin1Char('|'))));
    QVERIFY(ui::MessageBox::shown().first().text.contains(QStringLiteral("STESSO NUMERO")));
    QFETCH(QString, numero);
    QVERIFY(x.contains(QStringLiteral("<Numero>%1</Numero>").arg(numero)));
    QCOMPARE(x.contains(QStringLiteral("<Data>2024-05-10</Data>")), stessoNumero);
    // The progressive is always a new one.
    QVERIFY(x.contains(QStringLiteral("<ProgressivoInvio>00007</ProgressivoInvio>")));
    QCOMPARE(contatori_prova::progressivo(), QStringLiteral("8"));
    QFETCH(QString, numeroDopo);
    QCOMPARE(contatori_prova::numero(), numeroDopo);
}

void TestFatturaEditorSdi::lettereDelFile_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("mostrato");
    QTest::addColumn<bool>("rifiuto"); // a message says a character was refused
    QTest::newRow("sharp s stays one letter") << "Straße"
                                              << "STRAßE" << false;
    QTest::newRow("accented letters upper-cased") << "città è"
                                                  << "CITTÀ È" << false;
    QTest::newRow("y with diaeresis stays") << "ÿ"
                                            << "ÿ" << false;
    QTest::newRow("euro sign refused") << "a€b"
                                       << "AB" << true;
    QTest::newRow("Greek letter refused") << "αb"
                                          << "B" << true;
}

void TestFatturaEditorSdi::lettereDelFile()
{
    FatturaElettronica ed;
    test::showActive(&ed);
    ed.c().cessionarioIndirizzo->setFocus();
    QFETCH(QString, digitato);
    // Typed one key at a time, whatever the keyboard layout would need for the letter.
    for (QChar c : digitato)
        QTest::sendKeyEvent(QTest::Click, ed.c().cessionarioIndirizzo, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    QFETCH(QString, mostrato);
    QCOMPARE(ed.c().cessionarioIndirizzo->text(), mostrato);
    QFETCH(bool, rifiuto);
    QCOMPARE(ui::MessageBox::shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("NON AMMESSO")),
             rifiuto);
    // The file carries the text with the same length.
    QCOMPARE(maiuscolo(digitato).size(), digitato.size());
}

void TestFatturaEditorSdi::codiceUnivocoSetteCaratteri_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<bool>("salvato");
    QTest::newRow("seven") << "ABC1234" << true;
    QTest::newRow("six") << "ABC123" << false;
    QTest::newRow("none: PEC") << "" << true;
    QTest::newRow("seven zeros: PEC") << "0000000" << true;
}

void TestFatturaEditorSdi::codiceUnivocoSetteCaratteri()
{
    NuovoClienteFattura dlg;
    QFETCH(QString, codice);
    dlg.campo(0)->setText(QStringLiteral("ROSSI SRL"));
    dlg.campo(8)->setText(codice);
    QCOMPARE(dlg.campo(0)->maxLength(), 80);
    QFETCH(bool, salvato);
    QCOMPARE(dlg.nuovo_cliente_fattura(), salvato);
    if (!salvato) {
        QVERIFY(ui::MessageBox::shownTexts().last().contains(QStringLiteral("7 caratteri")));
        QCOMPARE(dlg.campo(8)->text(), codice); // kept for the operator to correct
    }
}

QTEST_MAIN(TestFatturaEditorSdi)
#include "tst_fattura_editor_sdi.moc"
