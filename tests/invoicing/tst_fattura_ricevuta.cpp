// Received invoice files read as they are: what the editor cannot show is refused by name, numbers
// keep their decimals, long values are never cut; and a few hundred generated invoices pass the
// schema and the exchange system's checks and read back equal.
#include "invoicing/fattura_editor_map.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/fattura_reader.h"
#include "invoicing/fattura_writer.h"
#include "invoicing/fattura_xml.h"
#include "invoicing/sdi_checks.h"
#include "invoicing/vat_summary.h"

#include "tests/common/testenv.h"
#include "tests/invoicing/fattura_campione.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace invoicing;
using Ritocco = std::function<void(QString &)>;
Q_DECLARE_METATYPE(Ritocco)

namespace {

QString campioneXml()
{
    return QString::fromUtf8(fatturaXml(campione::fattura()));
}

// The text between the first (or the last) `da` and the end of the first `a` that follows it.
QString blocco(const QString &x, const QString &da, const QString &a, bool ultimo = false)
{
    const qsizetype i = ultimo ? x.lastIndexOf(da) : x.indexOf(da);
    const qsizetype j = x.indexOf(a, i);
    return i < 0 || j < 0 ? QString() : x.mid(i, j + a.size() - i);
}

} // namespace

class TestFatturaRicevuta : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> m_env;
    QTemporaryDir m_dir;

    QString scrivi(const QString &nome, const QByteArray &contenuto)
    {
        const QString path = m_dir.filePath(nome);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(contenuto);
        return path;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        QVERIFY(m_dir.isValid());
        ui::MessageBox::setTestMode(true);
    }
    void init() { ui::MessageBox::clearShown(); }

    void rifiutati_data();
    void rifiutati();
    void precisioneConservata();
    void valoriLunghiInteri();
    void causaleLungaRifiutata();
    void regimeRF03Mostrato();
    void fattureGenerate();
};

void TestFatturaRicevuta::rifiutati_data()
{
    QTest::addColumn<Ritocco>("ritocco");
    QTest::addColumn<QString>("messaggio");

    QTest::newRow("two invoice bodies") << Ritocco([](QString &x) {
        const QString corpo = blocco(x, QStringLiteral("    <FatturaElettronicaBody>"),
                                     QStringLiteral("</FatturaElettronicaBody>\r\n"));
        x.replace(corpo, corpo + corpo);
    }) << "IL FILE CONTIENE 2 FATTURE (FatturaElettronicaBody)";
    QTest::newRow("older version 1.1") << Ritocco([](QString &x) {
        x.replace(QString::fromLatin1(xml::kNamespaceFatturaPA),
                  QStringLiteral("http://www.fatturapa.gov.it/sdi/fatturapa/v1.1"));
        x.replace(QStringLiteral("versione=\"FPR12\""), QStringLiteral("versione=\"1.1\""));
    }) << "VERSIONE PRECEDENTE 1.1";
    QTest::newRow("simplified format") << Ritocco([](QString &x) {
        x.replace(QStringLiteral("p:FatturaElettronica "),
                  QStringLiteral("p:FatturaElettronicaSemplificata "));
        x.replace(QStringLiteral("</p:FatturaElettronica>"),
                  QStringLiteral("</p:FatturaElettronicaSemplificata>"));
        x.replace(QStringLiteral("versione=\"FPR12\""), QStringLiteral("versione=\"FSM10\""));
    }) << "FATTURA ELETTRONICA SEMPLIFICATA (FSM10)";
    QTest::newRow("line with a discount") << Ritocco([](QString &x) {
        x.replace(QStringLiteral("<PrezzoUnitario>25.00</PrezzoUnitario>"),
                  QStringLiteral("<PrezzoUnitario>25.00</PrezzoUnitario><ScontoMaggiorazione><Tipo>SC</Tipo>"
                                 "<Percentuale>10.00</Percentuale></ScontoMaggiorazione>"));
    }) << "LA LINEA 3 HA SCONTI O MAGGIORAZIONI";
    QTest::newRow("chargeability differing by rate") << Ritocco([](QString &x) {
        const qsizetype i = x.indexOf(QStringLiteral("<EsigibilitaIVA>I</EsigibilitaIVA>"));
        const qsizetype j = x.indexOf(QStringLiteral("<EsigibilitaIVA>I</EsigibilitaIVA>"), i + 1);
        x.replace(j, 34, QStringLiteral("<EsigibilitaIVA>D</EsigibilitaIVA>"));
    }) << "ESIGIBILITA' DIVERSE (I, D)";
    QTest::newRow("two summary entries of one rate") << Ritocco([](QString &x) {
        const QString zero =
            blocco(x, QStringLiteral("<AliquotaIVA>0.00</AliquotaIVA>\r\n          <Natura>N2.2"),
                   QStringLiteral("</DatiRiepilogo>"), true);
        QVERIFY(!zero.isEmpty());
        QString n4 = zero;
        n4.replace(QStringLiteral("N2.2"), QStringLiteral("N4"));
        x.replace(zero, zero + QStringLiteral("\r\n        <DatiRiepilogo>\r\n          ") + n4);
    }) << "PIU' VOCI PER L'ALIQUOTA 0.00";
}

void TestFatturaRicevuta::rifiutati()
{
    QFETCH(Ritocco, ritocco);
    QString x = campioneXml();
    ritocco(x);
    QVERIFY(x != campioneXml());
    // Nothing of the file reaches the invoice: what the editor holds stays as it was.
    FatturaDati d;
    d.numeroDocumento = QStringLiteral("prima");
    const FatturaDati prima = d;
    const EsitoLettura e = leggiFatturaXml(x.toUtf8(), d);
    QVERIFY(!e.ok);
    QFETCH(QString, messaggio);
    QVERIFY2(e.errore.contains(messaggio), qPrintable(e.errore));
    QVERIFY(d == prima);

    // The operator sees the same words and the window keeps what it had.
    FatturaElettronica ed;
    const QString numero = ed.c().numeroDocumento->text();
    QVERIFY(!ed.apri_file(scrivi(QStringLiteral("rifiutato.xml"), x.toUtf8())));
    QVERIFY(ui::MessageBox::shownTexts().last().contains(messaggio));
    QCOMPARE(ed.c().numeroDocumento->text(), numero);
    QCOMPARE(ed.c().griglia->rows(), 1);
}

void TestFatturaRicevuta::precisioneConservata()
{
    // A price of 0.33333333 and a quantity of 1.789 from another program: shown and written back as
    // read, so that creating the invoice again does not fail the line-total check.
    FatturaDati d = campione::fattura();
    d.righe = {campione::riga(QStringLiteral("Carburante"), "1.789", "0.33333333", "0.60", "22")};
    d.riepilogo = {{campione::euro("22"), campione::euro("0.60"), campione::euro("0.13")}};
    const QByteArray x = fatturaXml(d);
    QVERIFY(x.contains("<Quantita>1.789</Quantita>"));
    QVERIFY(x.contains("<PrezzoUnitario>0.33333333</PrezzoUnitario>"));
    QVERIFY(controlliSdi(x).isEmpty());

    const QString path = scrivi(QStringLiteral("precisione.xml"), x);
    FatturaElettronica ed;
    QVERIFY(ed.apri_file(path));
    const QStringList riga{ed.c().griglia->textMatrix(1, 2), ed.c().griglia->textMatrix(1, 3),
                           ed.c().griglia->textMatrix(1, 4)};
    QCOMPARE(riga, (QStringList{"1,789", "0,33333333", "0,60"}));
    const FatturaDati riletta = daEditor(ed);
    QCOMPARE(riletta.righe.at(0).quantita, campione::dec("1.789"));
    QCOMPARE(riletta.righe.at(0).prezzoUnitario, campione::dec("0.33333333"));
    const QByteArray ancora = fatturaXml(riletta);
    QVERIFY(ancora.contains("<Quantita>1.789</Quantita>"));
    QVERIFY(ancora.contains("<PrezzoUnitario>0.33333333</PrezzoUnitario>"));
    QVERIFY(controlliSdi(ancora).isEmpty());
}

void TestFatturaRicevuta::valoriLunghiInteri()
{
    // An invoice number with letters and 14 characters and a 16-character transmitter code fit their
    // boxes whole, and go back to the file as they came.
    QString x = campioneXml();
    x.replace(QStringLiteral("<Numero>12</Numero>"), QStringLiteral("<Numero>FT-2024/000123</Numero>"));
    x.replace(QStringLiteral("<IdCodice>01234567890</IdCodice>\r\n        </IdTrasmittente>"),
              QStringLiteral("<IdCodice>ABCDEF12G34H567I</IdCodice>\r\n        </IdTrasmittente>"));
    QVERIFY(x.contains(QStringLiteral("ABCDEF12G34H567I")));
    FatturaElettronica ed;
    QVERIFY(ed.apri_file(scrivi(QStringLiteral("lunghi.xml"), x.toUtf8())));
    QCOMPARE(ed.c().numeroDocumento->text(), QStringLiteral("FT-2024/000123"));
    QCOMPARE(ed.c().codiceTrasmittente->text(), QStringLiteral("ABCDEF12G34H567I"));
    const QByteArray ancora = fatturaXml(daEditor(ed));
    QVERIFY(ancora.contains("<Numero>FT-2024/000123</Numero>"));
    QVERIFY(ancora.contains("<IdCodice>ABCDEF12G34H567I</IdCodice>"));
}

void TestFatturaRicevuta::causaleLungaRifiutata()
{
    // A pretty-printed reason of 250 characters does not fit the 200 of the box (and of the format):
    // the file is refused naming the field, instead of being cut.
    const QString lunga =
        QStringLiteral("\n          ") + QString(230, QLatin1Char('x')) + QStringLiteral("\n        ");
    QCOMPARE(lunga.size(), 250);
    QString x = campioneXml();
    x.replace(QStringLiteral("<Causale>Conto Vendita</Causale>"),
              QStringLiteral("<Causale>") + lunga + QStringLiteral("</Causale>"));
    FatturaElettronica ed;
    const QString prima = ed.c().causale->toPlainText();
    QVERIFY(!ed.apri_file(scrivi(QStringLiteral("causale.xml"), x.toUtf8())));
    const QString msg = ui::MessageBox::shownTexts().last();
    QVERIFY2(msg.contains(QStringLiteral("\"Causale\"")) && msg.contains(QStringLiteral("250")),
             qPrintable(msg));
    QCOMPARE(ed.c().causale->toPlainText(), prima);
}

void TestFatturaRicevuta::regimeRF03Mostrato()
{
    // RF03 is no longer offered, but a file that carries it shows it.
    QString x = campioneXml();
    x.replace(QStringLiteral("<RegimeFiscale>RF01</RegimeFiscale>"),
              QStringLiteral("<RegimeFiscale>RF03</RegimeFiscale>"));
    FatturaElettronica ed;
    QVERIFY(ed.apri_file(scrivi(QStringLiteral("rf03.xml"), x.toUtf8())));
    QVERIFY(ed.c().regime->currentText().startsWith(QStringLiteral("RF03 - ")));
    QCOMPARE(daEditor(ed).regimeFiscale, QStringLiteral("RF03"));
}

void TestFatturaRicevuta::fattureGenerate()
{
    // A few hundred invoices with random rates, quantities, prices and names (fixed seed): every one
    // passes the schema and the exchange system's checks, and reads back equal.
    QRandomGenerator rng(20240510);
    const char *const aliquote[] = {"22", "10", "5", "4", "0"};
    const QString lettere = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÀÈÉÌÒÙÇÑÄÖÜß '&.-");
    const auto nome = [&](int min, int max) {
        QString s;
        const int n = min + int(rng.bounded(max - min + 1));
        for (int i = 0; i < n; ++i)
            s += lettere.at(int(rng.bounded(int(lettere.size()))));
        s = s.trimmed();
        return s.isEmpty() ? QStringLiteral("X") : s;
    };
    for (int k = 0; k < 300; ++k) {
        FatturaDati d = campione::fattura();
        d.cedenteCodiceFiscale = d.cedentePartitaIva; // as the file carries it
        d.progressivoInvio = QStringLiteral("%1").arg(k + 1, 5, 10, QLatin1Char('0'));
        d.numeroDocumento = QString::number(k + 1);
        d.cessionarioDenominazione = nome(1, 80);
        d.cedenteDenominazione = nome(1, 80);
        d.righe.clear();
        const int linee = 1 + int(rng.bounded(6));
        for (int i = 0; i < linee; ++i) {
            RigaFattura r;
            r.descrizione = nome(1, 60);
            r.quantita = Decimale::daUnita(qint64(1 + rng.bounded(50000)) * 100000); // up to 3 decimals
            r.prezzoUnitario =
                Decimale::daUnita(qint64(rng.bounded(100000000)) * qint64(1 + rng.bounded(100)));
            r.prezzoTotale = totaleRiga(r.quantita, r.prezzoUnitario);
            r.aliquota = campione::euro(aliquote[rng.bounded(5)]);
            d.righe << r;
        }
        // The summary as the editor computes it.
        RigheGriglia g = grigliaDaRighe(d.righe);
        ordinaPerAliquota(g);
        const RiepilogoAliquote s = spostaInTotale(g, aliquoteDistinte(g), false);
        d.righe = righeDaGriglia(g);
        d.riepilogo.clear();
        for (const auto &v : s.voci)
            d.riepilogo << RiepilogoIva{valoreAliquota(v.aliquota), v.imponibile.rounded(2),
                                        v.imposta.rounded(2)};
        d.bollo = s.bollo;
        d.importoPagamento = s.importo;

        const QByteArray x = fatturaXml(d);
        const auto schema = xml::validaFatturaPA(x);
        QVERIFY2(schema.isEmpty(),
                 qPrintable(QStringLiteral("invoice %1: %2")
                                .arg(k)
                                .arg(schema.isEmpty() ? QString()
                                                      : schema.first().elemento + QLatin1Char(' ') +
                                                            schema.first().messaggio)));
        const auto sdi = controlliSdi(x);
        QVERIFY2(sdi.isEmpty(), qPrintable(QStringLiteral("invoice %1: %2")
                                               .arg(k)
                                               .arg(sdi.isEmpty() ? QString() : testoControlliSdi(sdi))));

        FatturaDati letta;
        const EsitoLettura e = leggiFatturaXml(x, letta);
        QVERIFY2(e.ok, qPrintable(e.errore));
        // The file carries the texts upper-cased, one character for one.
        FatturaDati attesa = d;
        attesa.cessionarioDenominazione = maiuscolo(d.cessionarioDenominazione);
        attesa.cedenteDenominazione = maiuscolo(d.cedenteDenominazione);
        QCOMPARE(letta.righe, attesa.righe);
        QCOMPARE(letta.riepilogo, attesa.riepilogo);
        QCOMPARE(letta.cessionarioDenominazione, attesa.cessionarioDenominazione);
        QCOMPARE(letta.cessionarioDenominazione.size(), d.cessionarioDenominazione.size());
        QVERIFY(letta == attesa);
    }
}

QTEST_MAIN(TestFatturaRicevuta)
#include "tst_fattura_ricevuta.moc"
