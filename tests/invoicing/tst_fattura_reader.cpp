#include "invoicing/fattura_editor_map.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/fattura_reader.h"
#include "invoicing/fattura_writer.h"
#include "invoicing/fattura_xml.h"

#include "tests/common/testenv.h"
#include "tests/invoicing/fattura_campione.h"
#include "ui/messagebox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace invoicing;

namespace {

QByteArray leggiFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString fixture(const QString &name)
{
    return QDir(QStringLiteral(TARVIO_TEST_SOURCE_DIR)).filePath(QStringLiteral("fixtures/") + name);
}

// An invoice with every section switched on, in the form the writer produces (upper-cased texts,
// lower-cased PEC, the issuer's fiscal code equal to its VAT number) so that it reads back equal.
FatturaDati completa()
{
    FatturaDati d = campione::fattura();
    d.cedenteCodiceFiscale = d.cedentePartitaIva;
    d.bollo = true;
    d.abilitaAltriIndirizzi = true;
    d.pecDestinatario = QStringLiteral("cliente@pec.it");
    d.attivaSecondaCausale = true;
    d.causale2 = QStringLiteral("Seconda causale");
    d.abilitaOrdineContratto = true;
    d.ordineRiferimentoLinea = QStringLiteral("2");
    d.ordineIdDocumento = QStringLiteral("ORD-9");
    d.ordineNumItem = QStringLiteral("4");
    d.contrattoRiferimentoLinea = QStringLiteral("3");
    d.contrattoIdDocumento = QStringLiteral("CTR-3");
    d.contrattoData = QDate(2024, 1, 2);
    d.contrattoNumItem = QStringLiteral("5");
    d.codiceCUP = QStringLiteral("CUP123");
    d.codiceCIG = QStringLiteral("CIG456");
    d.abilitaTrasporto = true;
    d.vettorePaese = QStringLiteral("IT");
    d.vettorePartitaIva = QStringLiteral("11122233344");
    d.vettoreDenominazione = QStringLiteral("Corriere Veloce");
    d.dataConsegna = QDate(2024, 1, 20);
    d.oraConsegna = QTime(9, 15);
    d.esigibilitaIva = QStringLiteral("D");
    d.condizioniPagamento = QStringLiteral("TP01");
    return d;
}

// Texts the reader compares field by field, for a readable failure message.
QStringList differenze(const FatturaDati &a, const FatturaDati &b)
{
    QStringList out;
    const auto campo = [&](const char *nome, const auto &x, const auto &y) {
        if (!(x == y))
            out.append(QString::fromLatin1(nome));
    };
    campo("paeseTrasmittente", a.paeseTrasmittente, b.paeseTrasmittente);
    campo("codiceTrasmittente", a.codiceTrasmittente, b.codiceTrasmittente);
    campo("progressivoInvio", a.progressivoInvio, b.progressivoInvio);
    campo("codiceDestinatario", a.codiceDestinatario, b.codiceDestinatario);
    campo("pec", a.pecDestinatario, b.pecDestinatario);
    campo("abilitaAltriIndirizzi", a.abilitaAltriIndirizzi, b.abilitaAltriIndirizzi);
    campo("cedenteCodiceFiscale", a.cedenteCodiceFiscale, b.cedenteCodiceFiscale);
    campo("cedenteDenominazione", a.cedenteDenominazione, b.cedenteDenominazione);
    campo("cessionarioDenominazione", a.cessionarioDenominazione, b.cessionarioDenominazione);
    campo("dataDocumento", a.dataDocumento, b.dataDocumento);
    campo("bollo", a.bollo, b.bollo);
    campo("causale2", a.causale2, b.causale2);
    campo("ordine", a.ordineIdDocumento, b.ordineIdDocumento);
    campo("contrattoData", a.contrattoData, b.contrattoData);
    campo("dataConsegna", a.dataConsegna, b.dataConsegna);
    campo("oraConsegna", a.oraConsegna, b.oraConsegna);
    campo("righe", a.righe, b.righe);
    campo("riepilogo", a.riepilogo, b.riepilogo);
    campo("esigibilitaIva", a.esigibilitaIva, b.esigibilitaIva);
    campo("importoPagamento", a.importoPagamento, b.importoPagamento);
    campo("iban", a.iban, b.iban);
    if (out.isEmpty() && !(a == b))
        out.append(QStringLiteral("(another field)"));
    return out;
}

} // namespace

class TestFatturaReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void ritornoCompleto_data();
    void ritornoCompleto();
    void prefissiDiversi_data();
    void prefissiDiversi();
    void fileDiAltroProgramma();
    void campiAssentiRestanoInvariati();
    void erroriLascianoIDatiIntatti_data();
    void erroriLascianoIDatiIntatti();
    void fileMancante();
    void entitaEsterneNonCaricate();
    void apriFatturaMostraIlMessaggio();
    void fixtureDiRegressione_data();
    void fixtureDiRegressione();
    void fixtureTrovateDalFuzzer();

private:
    QTemporaryDir m_dir;
};

void TestFatturaReader::ritornoCompleto_data()
{
    QTest::addColumn<bool>("tutto");
    QTest::newRow("every section, stamp, rates 22/10/0") << true;
    QTest::newRow("minimal invoice") << false;
}

void TestFatturaReader::ritornoCompleto()
{
    QFETCH(bool, tutto);
    FatturaDati d = tutto ? completa() : campione::fattura();
    if (!tutto)
        d.cedenteCodiceFiscale = d.cedentePartitaIva;
    const QString path = m_dir.filePath(QStringLiteral("ritorno.xml"));
    QCOMPARE(scriviFileFattura(path, d, nullptr), EsitoScrittura::Scritto);

    FatturaDati letto;
    const EsitoLettura e = leggiFileFattura(path, letto);
    QVERIFY2(e.ok, qPrintable(e.errore));
    QCOMPARE(e.lineeNelFile, d.righe.size());
    QVERIFY2(letto == d, qPrintable(differenze(letto, d).join(QStringLiteral(", "))));
}

void TestFatturaReader::prefissiDiversi_data()
{
    QTest::addColumn<QByteArray>("da");
    QTest::addColumn<QByteArray>("a");
    QTest::newRow("p: as written") << QByteArray() << QByteArray();
    QTest::newRow("ns2:") << QByteArray("p:") << QByteArray("ns2:");
    QTest::newRow("default namespace") << QByteArray("p:") << QByteArray();
}

void TestFatturaReader::prefissiDiversi()
{
    QFETCH(QByteArray, da);
    QFETCH(QByteArray, a);
    const FatturaDati d = completa();
    QByteArray x = fatturaXml(d);
    if (!da.isEmpty()) {
        x.replace(QByteArray("<" + da), QByteArray("<" + a));
        x.replace(QByteArray("</" + da), QByteArray("</" + a));
        x.replace(QByteArray("xmlns:" + da.left(da.size() - 1) + "="),
                  a.isEmpty() ? QByteArray("xmlns=") : "xmlns:" + a.left(a.size() - 1) + "=");
    }
    QVERIFY(!da.isEmpty() || x.contains("<p:FatturaElettronica"));
    if (!da.isEmpty() && a.isEmpty())
        QVERIFY(x.contains("<FatturaElettronica versione=\"FPR12\"") &&
                x.contains(" xmlns=\"http://ivaservizi"));
    FatturaDati letto;
    const EsitoLettura e = leggiFatturaXml(x, letto);
    QVERIFY2(e.ok, qPrintable(e.errore));
    QVERIFY2(letto == d, qPrintable(differenze(letto, d).join(QStringLiteral(", "))));
}

void TestFatturaReader::fileDiAltroProgramma()
{
    FatturaDati d; // the editor's defaults
    d.cessionarioPartitaIva = QStringLiteral("PRIMA");
    d.dataScadenzaPagamento = QDate(2030, 1, 1);
    d.iban = QStringLiteral("DA NASCONDERE");
    const EsitoLettura e = leggiFileFattura(fixture(QStringLiteral("altro_programma.xml")), d);
    QVERIFY2(e.ok, qPrintable(e.errore));
    QCOMPARE(d.codiceTrasmittente, QStringLiteral("05555555555"));
    QCOMPARE(d.progressivoInvio, QStringLiteral("A0B1C"));
    QCOMPARE(d.pecDestinatario, QStringLiteral("cliente@pec.example.it"));
    QVERIFY(d.abilitaAltriIndirizzi);
    QCOMPARE(d.cedenteDenominazione, QStringLiteral("Officina Verdi & C.")); // CDATA
    QCOMPARE(d.regimeFiscale, QStringLiteral("RF19"));
    QCOMPARE(d.cessionarioDenominazione, QStringLiteral("Giuseppe Verdi")); // a person: name and surname
    QCOMPARE(d.cessionarioCodiceFiscale, QStringLiteral("VRDGPP70B02L219X"));
    QCOMPARE(d.cessionarioPartitaIva, QStringLiteral("PRIMA")); // not in the file: left as it was
    QCOMPARE(d.cessionarioProvincia, QString());
    QCOMPARE(d.tipoDocumento, QStringLiteral("TD04"));
    QCOMPARE(d.dataDocumento, QDate(2023, 11, 30));
    QCOMPARE(d.numeroDocumento, QStringLiteral("77/B"));
    // Three reasons: the first two are kept.
    QCOMPARE(d.causale, QStringLiteral("Prima"));
    QCOMPARE(d.causale2, QStringLiteral("Seconda"));
    // Three line elements, one without description: two lines, next line number 4.
    QCOMPARE(e.lineeNelFile, 3);
    QCOMPARE(d.righe.size(), 2);
    // The first line has no quantity: the quantity of another line is not moved onto it.
    QCOMPARE(d.righe.at(0).descrizione, QStringLiteral("Cambio olio"));
    QVERIFY(d.righe.at(0).senzaQuantita);
    QCOMPARE(d.righe.at(0).prezzoUnitario, campione::dec("80"));
    QCOMPARE(d.righe.at(1).descrizione, QStringLiteral("Filtro"));
    QCOMPARE(d.righe.at(1).quantita, campione::dec("2"));
    QVERIFY(!d.righe.at(1).senzaQuantita);
    QCOMPARE(d.riepilogo.size(), 1);
    QCOMPARE(d.riepilogo.at(0).imponibile, campione::euro("95"));
    QCOMPARE(d.modalitaPagamento, QStringLiteral("MP08"));
    QCOMPARE(d.iban, QString()); // an empty IBAN element empties the field
    QCOMPARE(d.dataScadenzaPagamento, QDate(2030, 1, 1));
    QVERIFY(!d.abilitaTrasporto);
    QVERIFY(!d.abilitaOrdineContratto);

    // Written again, the line without quantity stays without one and the file is valid.
    d.cessionarioPartitaIva.clear();
    d.modalitaPagamento = QStringLiteral("MP01");
    const QByteArray x = fatturaXml(d);
    const auto errori = xml::validaFatturaPA(x);
    QVERIFY2(errori.isEmpty(),
             qPrintable(errori.isEmpty() ? QString() : errori.first().elemento + errori.first().messaggio));
    QCOMPARE(x.count("<Quantita>"), 1);
}

void TestFatturaReader::campiAssentiRestanoInvariati()
{
    FatturaDati scritta = campione::fattura();
    scritta.cessionarioCodiceFiscale.clear();
    const QByteArray x = fatturaXml(scritta);

    FatturaDati d;
    d.cessionarioCodiceFiscale = QStringLiteral("DAEDITOR");
    d.bollo = true;
    d.vettoreDenominazione = QStringLiteral("VETTORE");
    d.righe = {campione::riga(QStringLiteral("vecchia"), "1", "1", "1", "22")};
    QVERIFY(leggiFatturaXml(x, d).ok);
    QCOMPARE(d.cessionarioCodiceFiscale, QStringLiteral("DAEDITOR"));
    QVERIFY(d.bollo); // no DatiBollo in the file: the editor's stamp rule decides again
    QCOMPARE(d.vettoreDenominazione, QStringLiteral("VETTORE"));
    QVERIFY(!d.abilitaTrasporto);
    QCOMPARE(d.righe.size(), scritta.righe.size()); // the old lines are replaced
    QCOMPARE(d.righe.first().descrizione, scritta.righe.first().descrizione);
}

void TestFatturaReader::erroriLascianoIDatiIntatti_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<QString>("messaggio");

    const QByteArray buona = fatturaXml(campione::fattura());
    QByteArray troncata = buona.left(buona.size() / 2);
    QByteArray td = buona;
    td.replace("<TipoDocumento>TD01</TipoDocumento>", "<TipoDocumento>TD24</TipoDocumento>");
    QByteArray rf = buona;
    rf.replace("<RegimeFiscale>RF01</RegimeFiscale>", "<RegimeFiscale>RF20</RegimeFiscale>");
    QByteArray mp = buona;
    mp.replace("<ModalitaPagamento>MP05</ModalitaPagamento>", "<ModalitaPagamento>MP23</ModalitaPagamento>");
    QByteArray linea = buona;
    linea.replace("<NumeroLinea>2</NumeroLinea>", "<NumeroLinea>due</NumeroLinea>");
    QByteArray quantita = buona;
    quantita.replace("<Quantita>3.00</Quantita>", "<Quantita>3,00</Quantita>");

    QTest::newRow("not well-formed") << troncata
                                     << QStringLiteral("IL FILE NON E' UN DOCUMENTO XML CORRETTO");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("IL FILE NON E' UN DOCUMENTO XML CORRETTO");
    QTest::newRow("not an invoice") << QByteArray(
                                           "<?xml version=\"1.0\"?><Ordine><Numero>1</Numero></Ordine>")
                                    << QStringLiteral("IL FILE NON CONTIENE UNA FATTURA ELETTRONICA");
    QTest::newRow("document type beyond TD06")
        << td << QStringLiteral("TIPO DOCUMENTO NON GESTITO: \"TD24\"");
    QTest::newRow("regime beyond RF19") << rf << QStringLiteral("REGIME FISCALE NON GESTITO: \"RF20\"");
    QTest::newRow("payment method beyond MP22")
        << mp << QStringLiteral("MODALITA' DI PAGAMENTO NON GESTITA: \"MP23\"");
    QTest::newRow("line number not a number")
        << linea << QStringLiteral("NUMERO DI LINEA NON VALIDO: \"due\"");
    QTest::newRow("quantity with a comma")
        << quantita << QStringLiteral("VALORE NON VALIDO NELLA LINEA 1 (Quantita): \"3,00\"");
}

void TestFatturaReader::erroriLascianoIDatiIntatti()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(QString, messaggio);
    FatturaDati d = completa();
    d.codiceTrasmittente = QStringLiteral("INTATTO");
    const FatturaDati prima = d;
    const EsitoLettura e = leggiFatturaXml(contenuto, d);
    QVERIFY(!e.ok);
    QVERIFY2(e.errore.startsWith(messaggio), qPrintable(e.errore));
    QVERIFY(d == prima);
}

void TestFatturaReader::fileMancante()
{
    FatturaDati d = completa();
    const FatturaDati prima = d;
    const EsitoLettura e = leggiFileFattura(m_dir.filePath(QStringLiteral("non_esiste.xml")), d);
    QVERIFY(!e.ok);
    QVERIFY(e.errore.startsWith(QStringLiteral("IMPOSSIBILE LEGGERE IL FILE")));
    QVERIFY(d == prima);
    QVERIFY(!leggiFileFattura(m_dir.path(), d).ok); // a folder
}

void TestFatturaReader::entitaEsterneNonCaricate()
{
    // A file may declare entities pointing elsewhere: they are neither fetched nor expanded.
    const QString segreto = m_dir.filePath(QStringLiteral("segreto.txt"));
    {
        QFile f(segreto);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SEGRETO");
    }
    const QByteArray x =
        "<?xml version=\"1.0\"?><!DOCTYPE FatturaElettronica [<!ENTITY e SYSTEM \"" +
        QUrl::fromLocalFile(segreto).toEncoded() +
        "\"><!ENTITY n SYSTEM \"http://127.0.0.1:9/x\">]>"
        "<FatturaElettronica><FatturaElettronicaHeader><DatiTrasmissione>"
        "<CodiceDestinatario>&e;</CodiceDestinatario><IdTrasmittente><IdCodice>&n;</IdCodice>"
        "</IdTrasmittente></DatiTrasmissione></FatturaElettronicaHeader></FatturaElettronica>";
    FatturaDati d;
    const EsitoLettura e = leggiFatturaXml(x, d);
    QVERIFY2(e.ok, qPrintable(e.errore));
    QCOMPARE(d.codiceDestinatario, QString());
    QCOMPARE(d.codiceTrasmittente, QString());
}

void TestFatturaReader::apriFatturaMostraIlMessaggio()
{
    // "Apri Fattura" as the editor runs it: the reader reports, the window shows the message.
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    ui::MessageBox::setTestMode(true);
    ui::MessageBox::clearShown();
    const QString rotto = m_dir.filePath(QStringLiteral("rotto.xml"));
    {
        QFile f(rotto);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<FatturaElettronica><Aperto>");
    }
    FatturaElettronica editor;
    const FatturaDati prima = daEditor(editor);
    ui::FileDialog::setNextAnswers({rotto});
    editor.apri_fattura();
    QVERIFY(daEditor(editor) == prima);
    QVERIFY(editor.percorsoAperto().isEmpty());
    QCOMPARE(ui::MessageBox::shown().size(), 1);
    QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("Apri Fattura Elettronica"));
    QCOMPARE(ui::MessageBox::shown().first().icon, ui::MessageBox::Critical);

    // A good file, then a cancelled dialog.
    const QString buono = m_dir.filePath(QStringLiteral("buono.xml"));
    QCOMPARE(scriviFileFattura(buono, campione::fattura(), nullptr), EsitoScrittura::Scritto);
    ui::FileDialog::setNextAnswers({buono, QString()});
    editor.apri_fattura();
    QCOMPARE(editor.percorsoAperto(), buono);
    QCOMPARE(editor.righe().size(), campione::fattura().righe.size());
    const FatturaDati letta = daEditor(editor);
    editor.apri_fattura();
    QVERIFY(daEditor(editor) == letta);
    QCOMPARE(editor.percorsoAperto(), buono);
    QCOMPARE(ui::MessageBox::shown().size(), 1);
}

void TestFatturaReader::fixtureDiRegressione_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("errore"); // expected message start; empty = read
    QTest::newRow("nesting beyond the parser's limit")
        << QStringLiteral("annidamento_profondo.xml")
        << QStringLiteral("IL FILE NON E' UN DOCUMENTO XML CORRETTO");
    QTest::newRow("entities expanding to gigabytes")
        << QStringLiteral("entita_a_cascata.xml")
        << QStringLiteral("IL FILE NON E' UN DOCUMENTO XML CORRETTO");
    QTest::newRow("amount beyond any invoice")
        << QStringLiteral("importo_enorme.xml")
        << QStringLiteral("VALORE NON VALIDO NELLA LINEA 1 (PrezzoUnitario)");
    QTest::newRow("line number beyond an integer")
        << QStringLiteral("numero_linea_enorme.xml") << QStringLiteral("NUMERO DI LINEA NON VALIDO");
    QTest::newRow("broken UTF-8") << QStringLiteral("utf8_non_valido.xml")
                                  << QStringLiteral("IL FILE NON E' UN DOCUMENTO XML CORRETTO");
    QTest::newRow("UTF-16 with byte-order mark") << QStringLiteral("utf16_con_bom.xml") << QString();
}

void TestFatturaReader::fixtureDiRegressione()
{
    QFETCH(QString, file);
    QFETCH(QString, errore);
    FatturaDati d = completa();
    const FatturaDati prima = d;
    QElapsedTimer tempo;
    tempo.start();
    const EsitoLettura e = leggiFileFattura(fixture(QStringLiteral("fuzz/") + file), d);
    QVERIFY2(tempo.elapsed() < 20000, "the reader took too long on a hostile input");
    if (errore.isEmpty()) {
        QVERIFY2(e.ok, qPrintable(e.errore));
        QCOMPARE(d.numeroDocumento, QStringLiteral("5"));
        QCOMPARE(d.righe.size(), 1);
        QCOMPARE(d.righe.first().descrizione, QStringLiteral("Città €"));
        QCOMPARE(d.righe.first().prezzoTotale, campione::euro("-1.5"));
    } else {
        QVERIFY(!e.ok);
        QVERIFY2(e.errore.startsWith(errore), qPrintable(e.errore));
        QVERIFY(d == prima);
    }
}

void TestFatturaReader::fixtureTrovateDalFuzzer()
{
    // Every other input kept from fuzzing: handled without crashing, and either read or refused with
    // a message, never half-applied.
    const QDir dir(fixture(QStringLiteral("fuzz")));
    const QStringList files = dir.entryList(QDir::Files);
    QVERIFY(files.size() >= 6);
    for (const QString &f : files) {
        FatturaDati d = completa();
        const FatturaDati prima = d;
        const EsitoLettura e = leggiFatturaXml(leggiFile(dir.filePath(f)), d);
        if (!e.ok) {
            QVERIFY2(!e.errore.isEmpty(), qPrintable(f));
            QVERIFY2(d == prima, qPrintable(f));
        } else {
            // What was read can be written and read again.
            FatturaDati riletto;
            QVERIFY2(leggiFatturaXml(fatturaXml(d), riletto).ok, qPrintable(f));
            QCOMPARE(riletto.righe.size(), d.righe.size());
        }
    }
}

QTEST_MAIN(TestFatturaReader)
#include "tst_fattura_reader.moc"
