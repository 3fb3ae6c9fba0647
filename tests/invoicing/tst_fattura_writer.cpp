/*
 * Qt Test suite for the electronic-invoice XML writer and for the editor command that creates the
 * file. Each test starts from the sample invoice data, changes it through a `Modifica` lambda, and
 * inspects the generated bytes: line endings and indentation, element order and values, which
 * optional elements appear, number and text formatting, the Italian UTC offset, escaping and
 * counter numbers. The creation tests compare two paths. `creaFatturaXml` only returns a result.
 * `FatturaElettronica::crea_fattura_xml` answers scripted file dialogs, shows messages and
 * advances the stored counters only on success. The shared state is the test environment, a
 * temporary folder for every written file, the message-box log (cleared before each test) and the
 * counters, which each creation test sets first and reads back at the end.
 */
#include "invoicing/fattura_elettronica.h"
#include "invoicing/fattura_reader.h"
#include "invoicing/fattura_writer.h"
#include "invoicing/fattura_xml.h"

#include "data/appstate.h"
#include "data/settings_files.h"
#include "tests/common/testenv.h"
#include "tests/invoicing/contatori_prova.h"
#include "tests/invoicing/fattura_campione.h"
#include "ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>

using namespace invoicing;

using Modifica = std::function<void(FatturaDati &)>;
// Registering the `std::function` type lets a QTest data column hold a mutation lambda, so each
// data row carries its own change to the sample and `QFETCH` hands it back to the test body.
Q_DECLARE_METATYPE(Modifica)

namespace {

// "path=text" for every leaf below the root, in document order (prefixes dropped).
QStringList foglie(const QByteArray &xmlText)
{
    QStringList out;
    QXmlStreamReader r(xmlText);
    // `pila` holds the local names from the root down to the current element. `haFigli` runs in
    // parallel and tells, for each open element, whether a child element has started inside it.
    QStringList pila;
    QList<bool> haFigli;
    QString testo;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Marking the parent at the child's start means the parent is never reported as a leaf
            // when it closes, even though it also received whitespace text.
            if (!haFigli.isEmpty())
                haFigli.last() = true;
            pila.append(r.name().toString());
            haFigli.append(false);
            // Text is reset at every start tag, so the indentation whitespace seen before a child
            // never ends up in that child's value.
            testo.clear();
        } else if (r.isCharacters()) {
            // The reader may deliver one text node in several pieces, for example around an
            // entity, so the pieces are appended rather than assigned.
            testo += r.text();
        } else if (r.isEndElement()) {
            // `pila.size() > 1` keeps the root itself out, and `mid(1)` drops the root from the
            // path. Since `name()` is the local name, `<p:F><A><B>x</B></A></p:F>` gives the
            // single entry `A/B=x`.
            if (!haFigli.last() && pila.size() > 1)
                out.append(pila.mid(1).join(QLatin1Char('/')) + QLatin1Char('=') + testo);
            pila.removeLast();
            haFigli.removeLast();
            testo.clear();
        }
    }
    // A parse error becomes one extra entry, so a comparison against an expected list fails and
    // the error text shows in the diff.
    if (r.hasError())
        out.append(QStringLiteral("XML ERROR: ") + r.errorString());
    return out;
}

// Number of elements (leaf or container) at a path below the root.
int conta(const QByteArray &xmlText, const QString &percorso)
{
    // Each start tag whose root-less path equals `percorso` exactly adds one, whether it is a leaf
    // or a container. Three summary entries, each with an `EsigibilitaIVA`, give 3 for that path.
    int n = 0;
    QXmlStreamReader r(xmlText);
    QStringList pila;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            pila.append(r.name().toString());
            // The root's own path joins to an empty string, so only the elements below it can
            // match a non-empty path.
            if (pila.mid(1).join(QLatin1Char('/')) == percorso)
                ++n;
        } else if (r.isEndElement()) {
            pila.removeLast();
        }
    }
    return n;
}

// Formats validation errors as one `elemento: messaggio` line each, for use as failure text. An
// empty list gives an empty string.
QString erroriComeTesto(const QList<xml::ErroreXml> &e)
{
    QStringList t;
    for (const auto &x : e)
        t.append(x.elemento + QStringLiteral(": ") + x.messaggio);
    return t.join(QLatin1Char('\n'));
}

// Reads the whole file as UTF-8. A file that cannot be opened gives an empty string, so it
// compares like an empty file.
QString leggiTesto(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// "Crea fattura" as the editor runs it for `d`: its dialogs, messages and counters.
RisultatoCreazione creaDallEditor(FatturaDati &d)
{
    // `d` is passed by reference, so values the editor sets while creating, such as
    // `progressivoInvio`, are visible to the caller afterwards.
    FatturaElettronica editor;
    return editor.crea_fattura_xml(d);
}

// Prefixes for the two top-level sections. They are prepended to the root-less paths that `foglie`
// and `conta` produce.
const QString H = QStringLiteral("FatturaElettronicaHeader/");
const QString B = QStringLiteral("FatturaElettronicaBody/");

} // namespace

// QtTest runs the private slots in declaration order. Each `_data` slot fills the rows for the
// slot of the same name, which then runs once per row.
class TestFatturaWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fileValidoPerLibxml2EXmllint();
    void intestazioneRigheERientri();
    void ordineEValoriCompleti();
    void condizioni_data();
    void condizioni();
    void formatoValori_data();
    void formatoValori();
    void offsetItalia_data();
    void offsetItalia();
    void regolaComeFusoOrario();
    void escapeDiOgniTesto();
    void numeroIniziale_data();
    void numeroIniziale();

    void scritturaSenzaFinestre_data();
    void scritturaSenzaFinestre();
    void creaFatturaAvanzaIContatori();
    void creaFatturaRifiutataNonMuoveNulla_data();
    void creaFatturaRifiutataNonMuoveNulla();
    void creaFatturaNonValidaNominaLElemento();
    void creaFatturaSenzaRigheRifiutata();
    void creaFatturaErroreScrittura();
    void progressivoSenzaChiave();

private:
    void impostaContatori(const QString &progressivo, const QString &numero);
    QString progressivoSalvato() const;
    QString numeroSalvato() const;

    // Created once in `initTestCase` and kept for the whole run. It holds the environment that the
    // counters and settings files live in.
    std::unique_ptr<TestEnv> m_env;
    // Every file the tests write goes under this folder, which is deleted with it when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

// Runs once before all tests. It stops the run if the environment failed or the schema is not in
// the resources, because most tests validate against that schema.
void TestFatturaWriter::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
    QVERIFY(m_dir.isValid());
    QVERIFY2(!xml::fileSchema().isEmpty(), "schema not available from the resources");
}

// Runs before every test function and every data row, so `shown()` and `shownTexts()` list only
// the messages of the current case.
void TestFatturaWriter::init()
{
    ui::MessageBox::clearShown();
}

// Stores both counters as text before a creation test. A failed write is recorded as a test
// failure through `QVERIFY`.
void TestFatturaWriter::impostaContatori(const QString &progressivo, const QString &numero)
{
    QVERIFY(contatori_prova::imposta(progressivo, numero));
}

// Reads the stored send counter back as text. The tests compare it with the value they set, to see
// whether creation moved it.
QString TestFatturaWriter::progressivoSalvato() const
{
    return contatori_prova::progressivo();
}

// Reads the stored invoice number back as text, for the same before/after comparison.
QString TestFatturaWriter::numeroSalvato() const
{
    return contatori_prova::numero();
}

// Turns on every optional section, including text with `&` and `<` and a mixed-case PEC address.
// The file is written with `scriviFileFattura`, and the external xmllint tool then checks it
// against the same schema.
void TestFatturaWriter::fileValidoPerLibxml2EXmllint()
{
    FatturaDati d = campione::fattura();
    d.bollo = true;
    d.abilitaAltriIndirizzi = true;
    d.pecDestinatario = QStringLiteral("Cliente@PEC.IT");
    d.abilitaOrdineContratto = true;
    d.contrattoData = QDate(2024, 1, 2);
    d.codiceCUP = QStringLiteral("CUP123");
    d.codiceCIG = QStringLiteral("CIG456");
    d.abilitaTrasporto = true;
    d.vettorePartitaIva = QStringLiteral("11122233344");
    d.vettoreDenominazione = QStringLiteral("CORRIERE & C.");
    d.dataConsegna = QDate(2024, 1, 20);
    d.oraConsegna = QTime(9, 15);
    d.attivaSecondaCausale = true;
    d.causale2 = QStringLiteral("Seconda <causale>");

    const QString path = m_dir.filePath(QStringLiteral("completa.xml"));
    QList<xml::ErroreXml> errori;
    // `errori` is filled only on failure, and its text becomes the failure message on the next
    // line.
    QCOMPARE(scriviFileFattura(path, d, &errori), EsitoScrittura::Scritto);
    QVERIFY2(errori.isEmpty(), qPrintable(erroriComeTesto(errori)));
    // `trovato` reports whether xmllint could be run at all. The test fails rather than skips when
    // it cannot.
    bool trovato = false;
    const QString esito = campione::xmllint(xml::fileSchema(), path, &trovato);
    QVERIFY2(trovato, qPrintable(esito));
    // An empty result from xmllint means it raised no complaint against the schema.
    QVERIFY2(esito.isEmpty(), qPrintable(esito));

    // The minimal invoice (no optional section) is valid too.
    const QString minima = m_dir.filePath(QStringLiteral("minima.xml"));
    // The bare sample has none of the optional sections, so this checks that every optional
    // element can be left out and the file is still valid.
    QCOMPARE(scriviFileFattura(minima, campione::fattura(), &errori), EsitoScrittura::Scritto);
    QVERIFY2(campione::xmllint(xml::fileSchema(), minima, &trovato).isEmpty(),
             "xmllint refused the minimal invoice");
}

void TestFatturaWriter::intestazioneRigheERientri()
{
    // `fatturaXml` returns the bytes in memory. The checks below pin the exact layout a receiving
    // system would see.
    const QByteArray x = fatturaXml(campione::fattura());
    // No UTF-8 byte order mark may precede the XML declaration.
    QVERIFY(!x.startsWith("\xEF\xBB\xBF"));
    // Splitting on `'\n'` leaves an empty last piece only if the file ends with a line break.
    // Every other piece must end in `'\r'`, so every line break is CRLF.
    const QList<QByteArray> righe = x.split('\n');
    QCOMPARE(righe.last(), QByteArray()); // the file ends with a line break
    for (int i = 0; i < righe.size() - 1; ++i)
        QVERIFY2(righe.at(i).endsWith('\r'), qPrintable(QStringLiteral("line %1 without CR").arg(i + 1)));
    // The declaration and the root tag each sit on their own line. The root tag carries every
    // namespace and the schema location in a fixed attribute order.
    QCOMPARE(righe.at(0), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r"));
    QCOMPARE(
        righe.at(1),
        QByteArray("<p:FatturaElettronica versione=\"FPR12\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" "
                   "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xsi:schemaLocation=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2 "
                   "http://www.fatturapa.gov.it/export/fatturazione/sdi/fatturapa/v1.2/"
                   "Schema_del_file_xml_FatturaPA_versione_1.2.xsd\">\r"));
    // The first level below the root is indented by four spaces, and each deeper level adds two:
    // 6, 8, then 10 for `IdPaese`.
    QCOMPARE(righe.at(2), QByteArray("    <FatturaElettronicaHeader>\r"));
    QCOMPARE(righe.at(3), QByteArray("      <DatiTrasmissione>\r"));
    QCOMPARE(righe.at(4), QByteArray("        <IdTrasmittente>\r"));
    QCOMPARE(righe.at(5), QByteArray("          <IdPaese>IT</IdPaese>\r"));
    // `righe.size() - 2` is the last real line, because the final piece after the trailing CRLF is
    // empty.
    QCOMPARE(righe.at(righe.size() - 2), QByteArray("</p:FatturaElettronica>\r"));
    QVERIFY(x.contains("\r\n    <FatturaElettronicaBody>\r\n"));
    QVERIFY(x.contains("\r\n          <Anagrafica>\r\n            <Denominazione>"));
    // Only the root carries a prefix.
    QCOMPARE(x.count("<p:"), 1);
    // One `<p:` and one `</p:` mean that only the root's opening and closing tags are prefixed,
    // and every inner element is unqualified.
    QCOMPARE(x.count("</p:"), 1);
    // The two steps of the format make up the file.
    QCOMPARE(testataFatturaXml() + corpoFatturaXml(campione::fattura()), x);
}

void TestFatturaWriter::ordineEValoriCompleti()
{
    // Compares the complete leaf list in document order, so a reordered, missing, extra or
    // reformatted element fails the test. Besides the sample, every switchable section is on.
    FatturaDati d = campione::fattura();
    d.bollo = true;
    d.abilitaAltriIndirizzi = true;
    d.pecDestinatario = QStringLiteral("Cliente@PEC.IT");
    d.attivaSecondaCausale = true;
    d.causale2 = QStringLiteral("Seconda");
    d.abilitaOrdineContratto = true;
    d.ordineIdDocumento = QStringLiteral("ORD-9");
    d.contrattoIdDocumento = QStringLiteral("CTR-3");
    d.contrattoData = QDate(2024, 1, 2);
    d.codiceCUP = QStringLiteral("CUP123");
    d.codiceCIG = QStringLiteral("CIG456");
    d.abilitaTrasporto = true;
    d.vettorePartitaIva = QStringLiteral("11122233344");
    d.vettoreDenominazione = QStringLiteral("Corriere Veloce");
    d.dataConsegna = QDate(2024, 5, 10);
    d.oraConsegna = QTime(14, 30);
    d.cessionarioDenominazione = QStringLiteral("bianchi spa");
    d.cedenteIndirizzo = QStringLiteral("via roma 1");

    const QStringList attese = {
        H + QStringLiteral("DatiTrasmissione/IdTrasmittente/IdPaese=IT"),
        H + QStringLiteral("DatiTrasmissione/IdTrasmittente/IdCodice=01234567890"),
        H + QStringLiteral("DatiTrasmissione/ProgressivoInvio=00007"),
        H + QStringLiteral("DatiTrasmissione/FormatoTrasmissione=FPR12"),
        H + QStringLiteral("DatiTrasmissione/CodiceDestinatario=ABC1234"),
        H + QStringLiteral("DatiTrasmissione/PECDestinatario=cliente@pec.it"),
        H + QStringLiteral("CedentePrestatore/DatiAnagrafici/IdFiscaleIVA/IdPaese=IT"),
        H + QStringLiteral("CedentePrestatore/DatiAnagrafici/IdFiscaleIVA/IdCodice=01234567890"),
        H + QStringLiteral("CedentePrestatore/DatiAnagrafici/CodiceFiscale=01234567890"),
        H + QStringLiteral(
                "CedentePrestatore/DatiAnagrafici/Anagrafica/Denominazione=AUTONOLEGGIO TARVIO SRL"),
        H + QStringLiteral("CedentePrestatore/DatiAnagrafici/RegimeFiscale=RF01"),
        H + QStringLiteral("CedentePrestatore/Sede/Indirizzo=VIA ROMA 1"),
        H + QStringLiteral("CedentePrestatore/Sede/CAP=00184"),
        H + QStringLiteral("CedentePrestatore/Sede/Comune=ROMA"),
        H + QStringLiteral("CedentePrestatore/Sede/Provincia=RM"),
        H + QStringLiteral("CedentePrestatore/Sede/Nazione=IT"),
        H + QStringLiteral("CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdPaese=IT"),
        H + QStringLiteral("CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdCodice=09876543210"),
        H + QStringLiteral("CessionarioCommittente/DatiAnagrafici/CodiceFiscale=RSSMRA80A01H501U"),
        H + QStringLiteral("CessionarioCommittente/DatiAnagrafici/Anagrafica/Denominazione=BIANCHI SPA"),
        H + QStringLiteral("CessionarioCommittente/Sede/Indirizzo=CORSO ITALIA 22"),
        H + QStringLiteral("CessionarioCommittente/Sede/CAP=20122"),
        H + QStringLiteral("CessionarioCommittente/Sede/Comune=MILANO"),
        H + QStringLiteral("CessionarioCommittente/Sede/Provincia=MI"),
        H + QStringLiteral("CessionarioCommittente/Sede/Nazione=IT"),
        B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/TipoDocumento=TD01"),
        B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/Divisa=EUR"),
        B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/Data=2024-05-10"),
        B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/Numero=12"),
        B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/DatiBollo/BolloVirtuale=SI"),
        B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/DatiBollo/ImportoBollo=2.00"),
        B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/Causale=Conto Vendita"),
        B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/Causale=Seconda"),
        B + QStringLiteral("DatiGenerali/DatiOrdineAcquisto/RiferimentoNumeroLinea=1"),
        B + QStringLiteral("DatiGenerali/DatiOrdineAcquisto/IdDocumento=ORD-9"),
        B + QStringLiteral("DatiGenerali/DatiOrdineAcquisto/NumItem=1"),
        B + QStringLiteral("DatiGenerali/DatiContratto/RiferimentoNumeroLinea=1"),
        B + QStringLiteral("DatiGenerali/DatiContratto/IdDocumento=CTR-3"),
        B + QStringLiteral("DatiGenerali/DatiContratto/Data=2024-01-02"),
        B + QStringLiteral("DatiGenerali/DatiContratto/NumItem=1"),
        B + QStringLiteral("DatiGenerali/DatiContratto/CodiceCUP=CUP123"),
        B + QStringLiteral("DatiGenerali/DatiContratto/CodiceCIG=CIG456"),
        B + QStringLiteral("DatiGenerali/DatiTrasporto/DatiAnagraficiVettore/IdFiscaleIVA/IdPaese=IT"),
        B + QStringLiteral(
                "DatiGenerali/DatiTrasporto/DatiAnagraficiVettore/IdFiscaleIVA/IdCodice=11122233344"),
        B + QStringLiteral(
                "DatiGenerali/DatiTrasporto/DatiAnagraficiVettore/Anagrafica/Denominazione=Corriere Veloce"),
        B + QStringLiteral("DatiGenerali/DatiTrasporto/DataOraConsegna=2024-05-10T14:30:00.000+02:00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/NumeroLinea=1"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Descrizione=Noleggio Fiat Panda 3 giorni"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Quantita=3.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/PrezzoUnitario=100.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/PrezzoTotale=300.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/AliquotaIVA=22.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/NumeroLinea=2"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Descrizione=Lavaggio interno"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Quantita=1.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/PrezzoUnitario=1234.50"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/PrezzoTotale=1234.50"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/AliquotaIVA=22.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/NumeroLinea=3"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Descrizione=Assicurazione kasko"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Quantita=2.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/PrezzoUnitario=25.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/PrezzoTotale=50.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/AliquotaIVA=10.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/NumeroLinea=4"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Descrizione=Rimborso spese bollo"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Quantita=1.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/PrezzoUnitario=2.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/PrezzoTotale=2.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/AliquotaIVA=0.00"),
        B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Natura=N2.2"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/AliquotaIVA=22.00"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/ImponibileImporto=1534.50"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/Imposta=337.59"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/EsigibilitaIVA=I"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/AliquotaIVA=10.00"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/ImponibileImporto=50.00"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/Imposta=5.00"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/EsigibilitaIVA=I"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/AliquotaIVA=0.00"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/Natura=N2.2"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/ImponibileImporto=2.00"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/Imposta=0.00"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/EsigibilitaIVA=I"),
        B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/RiferimentoNormativo=Non soggette - altri casi"),
        B + QStringLiteral("DatiPagamento/CondizioniPagamento=TP02"),
        B + QStringLiteral("DatiPagamento/DettaglioPagamento/ModalitaPagamento=MP05"),
        B + QStringLiteral("DatiPagamento/DettaglioPagamento/DataScadenzaPagamento=2024-06-10"),
        B + QStringLiteral("DatiPagamento/DettaglioPagamento/ImportoPagamento=1929.09"),
        B + QStringLiteral("DatiPagamento/DettaglioPagamento/IBAN=IT60X0542811101000000123456"),
    };
    // Two checks on the same bytes. The leaf list fixes order and values, and `validaFatturaPA`
    // returns an empty list only when the schema accepts the file.
    const QByteArray x = fatturaXml(d);
    QCOMPARE(foglie(x), attese);
    QVERIFY2(xml::validaFatturaPA(x).isEmpty(), qPrintable(erroriComeTesto(xml::validaFatturaPA(x))));
}

void TestFatturaWriter::condizioni_data()
{
    // Each row gives a change to the sample, a root-less element path and how many times that
    // element must appear after the change.
    QTest::addColumn<Modifica>("modifica");
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<int>("attesi");

    const QString lineaNatura = B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Natura");
    const QString riepNatura = B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/Natura");
    const QString riferimento = B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/RiferimentoNormativo");
    const QString bollo = B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/DatiBollo");
    const QString causale = B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/Causale");
    const QString iban = B + QStringLiteral("DatiPagamento/DettaglioPagamento/IBAN");
    const QString esig = B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/EsigibilitaIVA");
    const QString cesIva = H + QStringLiteral("CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA");
    const QString cesCf = H + QStringLiteral("CessionarioCommittente/DatiAnagrafici/CodiceFiscale");
    // In the sample the last line is the 0% line and the last summary entry is the one with
    // `Natura`, so removing both leaves an invoice with no 0% rate.
    const Modifica senzaZero = [](FatturaDati &d) {
        d.righe.removeLast();
        d.riepilogo.removeLast();
    };

    // The bollo switch alone decides whether `DatiBollo` is written.
    QTest::newRow("bollo on: DatiBollo") << Modifica([](FatturaDati &d) { d.bollo = true; }) << bollo << 1;
    QTest::newRow("bollo off: no DatiBollo") << Modifica([](FatturaDati &) {}) << bollo << 0;
    // Only the entry with a Natura has something for the legal reference to explain.
    QTest::newRow("bollo on: RiferimentoNormativo only on the entry with a Natura")
        << Modifica([](FatturaDati &d) { d.bollo = true; }) << riferimento << 1;
    QTest::newRow("bollo off: no RiferimentoNormativo") << Modifica([](FatturaDati &) {}) << riferimento << 0;
    // `Natura` follows the 0% rate, not the bollo switch. It appears on the 0% line and the 0%
    // summary entry with bollo on or off, and disappears only when no 0% rate is left.
    QTest::newRow("bollo on: Natura only on the 0% line")
        << Modifica([](FatturaDati &d) { d.bollo = true; }) << lineaNatura << 1;
    QTest::newRow("bollo on: Natura only on the 0% entry")
        << Modifica([](FatturaDati &d) { d.bollo = true; }) << riepNatura << 1;
    QTest::newRow("bollo off: 0% line still has Natura")
        << Modifica([](FatturaDati &) {}) << lineaNatura << 1;
    QTest::newRow("bollo off: 0% entry still has Natura")
        << Modifica([](FatturaDati &) {}) << riepNatura << 1;
    QTest::newRow("bollo on, no 0% rate: no Natura on lines") << Modifica([senzaZero](FatturaDati &d) {
        senzaZero(d);
        d.bollo = true;
    }) << lineaNatura << 0;
    QTest::newRow("bollo on, no 0% rate: no Natura in summary") << Modifica([senzaZero](FatturaDati &d) {
        senzaZero(d);
        d.bollo = true;
    }) << riepNatura << 0;
    // An empty causale leaves out its element entirely rather than writing an empty one.
    QTest::newRow("causale empty: left out")
        << Modifica([](FatturaDati &d) { d.causale.clear(); }) << causale << 0;
    // The second causale is written only when its switch is on and its text is not empty. Text
    // typed with the switch off, or the switch on with no text, both give a single `Causale`.
    QTest::newRow("second causale on") << Modifica([](FatturaDati &d) {
        d.attivaSecondaCausale = true;
        d.causale2 = QStringLiteral("Due");
    }) << causale << 2;
    QTest::newRow("second causale typed, switch off")
        << Modifica([](FatturaDati &d) { d.causale2 = QStringLiteral("Due"); }) << causale << 1;
    QTest::newRow("second causale on but empty")
        << Modifica([](FatturaDati &d) { d.attivaSecondaCausale = true; }) << causale << 1;
    // With the order/contract switch off, the order section is absent. With it on, the contract id
    // appears, but an empty CUP code is still left out.
    QTest::newRow("order switch off")
        << Modifica([](FatturaDati &) {}) << B + QStringLiteral("DatiGenerali/DatiOrdineAcquisto") << 0;
    QTest::newRow("order switch on") << Modifica([](FatturaDati &d) { d.abilitaOrdineContratto = true; })
                                     << B + QStringLiteral("DatiGenerali/DatiContratto/IdDocumento") << 1;
    QTest::newRow("order switch on, empty CUP left out")
        << Modifica([](FatturaDati &d) { d.abilitaOrdineContratto = true; })
        << B + QStringLiteral("DatiGenerali/DatiContratto/CodiceCUP") << 0;
    // Carrier data typed while the transport switch is off produces no `DatiTrasporto` at all.
    QTest::newRow("transport switch off")
        << Modifica([](FatturaDati &d) { d.vettoreDenominazione = QStringLiteral("X"); })
        << B + QStringLiteral("DatiGenerali/DatiTrasporto") << 0;
    QTest::newRow("transport switch on") << Modifica([](FatturaDati &d) {
        d.abilitaTrasporto = true;
        d.vettorePartitaIva = QStringLiteral("11122233344");
        d.vettoreDenominazione = QStringLiteral("X");
        d.dataConsegna = QDate(2024, 2, 1);
        d.oraConsegna = QTime(8, 0);
    }) << B + QStringLiteral("DatiGenerali/DatiTrasporto/DataOraConsegna")
                                         << 1;
    // A PEC address is written only when `abilitaAltriIndirizzi` is on. Typing the address alone
    // is not enough.
    QTest::newRow("PEC switch off") << Modifica([](FatturaDati &d) {
        d.pecDestinatario = QStringLiteral("a@b.it");
    }) << H + QStringLiteral("DatiTrasmissione/PECDestinatario")
                                    << 0;
    QTest::newRow("PEC switch on") << Modifica([](FatturaDati &d) {
        d.abilitaAltriIndirizzi = true;
        d.pecDestinatario = QStringLiteral("a@b.it");
    }) << H + QStringLiteral("DatiTrasmissione/PECDestinatario")
                                   << 1;
    // The IBAN is written for payment method MP05, given either as the bare code or as its list
    // text, and only when the IBAN is not empty.
    QTest::newRow("MP05 with IBAN") << Modifica([](FatturaDati &) {}) << iban << 1;
    QTest::newRow("MP05 list text with IBAN")
        << Modifica([](FatturaDati &d) { d.modalitaPagamento = QStringLiteral("MP05 - bonifico"); }) << iban
        << 1;
    QTest::newRow("MP01: no IBAN") << Modifica([](FatturaDati &d) {
        d.modalitaPagamento = QStringLiteral("MP01");
    }) << iban << 0;
    QTest::newRow("MP05, IBAN empty") << Modifica([](FatturaDati &d) { d.iban.clear(); }) << iban << 0;
    // Under regime RF01 each of the three summary entries gets an `EsigibilitaIVA`, while under
    // RF19 none does.
    QTest::newRow("RF01: chargeability on each entry") << Modifica([](FatturaDati &) {}) << esig << 3;
    QTest::newRow("RF19: no chargeability") << Modifica([](FatturaDati &d) {
        d.regimeFiscale = QStringLiteral("RF19 - Regime forfettario (art.1, c.54-89, L. 190/2014)");
    }) << esig << 0;
    // Either customer id can stand alone. When one is empty, only the other is written.
    QTest::newRow("customer fiscal code only: no IdFiscaleIVA")
        << Modifica([](FatturaDati &d) { d.cessionarioPartitaIva.clear(); }) << cesIva << 0;
    QTest::newRow("customer fiscal code only: CodiceFiscale")
        << Modifica([](FatturaDati &d) { d.cessionarioPartitaIva.clear(); }) << cesCf << 1;
    // A fiscal code made only of spaces counts as empty, so no `CodiceFiscale` is written for it.
    QTest::newRow("customer VAT only: no CodiceFiscale")
        << Modifica([](FatturaDati &d) { d.cessionarioCodiceFiscale = QStringLiteral("   "); }) << cesCf << 0;
    QTest::newRow("customer VAT only: IdFiscaleIVA")
        << Modifica([](FatturaDati &d) { d.cessionarioCodiceFiscale.clear(); }) << cesIva << 1;
    QTest::newRow("province empty: left out") << Modifica([](FatturaDati &d) { d.cedenteProvincia.clear(); })
                                              << H + QStringLiteral("CedentePrestatore/Sede/Provincia") << 0;
    // An invalid `QDate` for the due date leaves `DataScadenzaPagamento` out.
    QTest::newRow("no due date: left out")
        << Modifica([](FatturaDati &d) { d.dataScadenzaPagamento = QDate(); })
        << B + QStringLiteral("DatiPagamento/DettaglioPagamento/DataScadenzaPagamento") << 0;
}

// Runs once per row of `condizioni_data`, always starting from a fresh sample so the rows do not
// affect each other.
void TestFatturaWriter::condizioni()
{
    QFETCH(Modifica, modifica);
    QFETCH(QString, percorso);
    QFETCH(int, attesi);
    FatturaDati d = campione::fattura();
    modifica(d);
    const QByteArray x = fatturaXml(d);
    QCOMPARE(conta(x, percorso), attesi);
    // Every variant is a file the exchange system accepts.
    const auto errori = xml::validaFatturaPA(x);
    QVERIFY2(errori.isEmpty(), qPrintable(erroriComeTesto(errori)));
}

void TestFatturaWriter::formatoValori_data()
{
    QTest::addColumn<Modifica>("modifica");
    // Each row gives a change and one `path=text` leaf that must appear among the leaves of the
    // result.
    QTest::addColumn<QString>("atteso");

    // Amounts are written with a full stop as the decimal point, two decimals and no thousands
    // grouping, so 1234567.5 becomes `1234567.50`.
    QTest::newRow("unit price of a thousand and more, no grouping")
        << Modifica([](FatturaDati &d) { d.righe[0].prezzoUnitario = campione::dec("1234567.5"); })
        << B + QStringLiteral("DatiBeniServizi/DettaglioLinee/PrezzoUnitario=1234567.50");
    QTest::newRow("commas in a description become full stops")
        << Modifica([](FatturaDati &d) { d.righe[0].descrizione = QStringLiteral("Noleggio, 3 giorni"); })
        << B + QStringLiteral("DatiBeniServizi/DettaglioLinee/Descrizione=Noleggio. 3 giorni");
    // A tax held as 0.045 is written as `0.05`, so the half at the third decimal rounds up here.
    QTest::newRow("tax held with four decimals, written with two")
        << Modifica([](FatturaDati &d) { d.riepilogo[1].imposta = campione::euro("0.045"); })
        << B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/Imposta=0.05");
    QTest::newRow("amount due without grouping")
        << Modifica([](FatturaDati &d) { d.importoPagamento = campione::euro("12345.6"); })
        << B + QStringLiteral("DatiPagamento/DettaglioPagamento/ImportoPagamento=12345.60");
    // A list text such as `TD04 - nota di credito` is reduced to its leading code before it is
    // written.
    QTest::newRow("list texts give their codes")
        << Modifica([](FatturaDati &d) { d.tipoDocumento = QStringLiteral("TD04 - nota di credito"); })
        << B + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/TipoDocumento=TD04");
    QTest::newRow("chargeability from its list text")
        << Modifica([](FatturaDati &d) { d.esigibilitaIva = QStringLiteral("S - scissione dei pagamenti"); })
        << B + QStringLiteral("DatiBeniServizi/DatiRiepilogo/EsigibilitaIVA=S");
    QTest::newRow("customer VAT number upper-cased")
        << Modifica([](FatturaDati &d) { d.cessionarioPartitaIva = QStringLiteral("abc123"); })
        << H + QStringLiteral("CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdCodice=ABC123");
    // The delivery date and time are combined with the Italian offset, which in mid-January is
    // +01:00.
    QTest::newRow("delivery in January is in winter time") << Modifica([](FatturaDati &d) {
        d.abilitaTrasporto = true;
        d.vettorePartitaIva = QStringLiteral("1");
        d.vettoreDenominazione = QStringLiteral("V");
        d.dataConsegna = QDate(2024, 1, 15);
        d.oraConsegna = QTime(8, 5);
    }) << B + QStringLiteral("DatiGenerali/DatiTrasporto/DataOraConsegna=2024-01-15T08:05:00.000+01:00");
}

// The failure message lists every leaf produced, so a near miss such as wrong rounding is visible
// at once.
void TestFatturaWriter::formatoValori()
{
    QFETCH(Modifica, modifica);
    QFETCH(QString, atteso);
    FatturaDati d = campione::fattura();
    modifica(d);
    const QStringList f = foglie(fatturaXml(d));
    QVERIFY2(f.contains(atteso),
             qPrintable(atteso + QStringLiteral(" not among\n") + f.join(QLatin1Char('\n'))));
}

// The dates sit on both sides of the 2024 changes, which fall on the last Sunday of March and of
// October. The hour between 02:00 and 03:00 on those days is left out, because it does not exist
// in March and occurs twice in October.
void TestFatturaWriter::offsetItalia_data()
{
    QTest::addColumn<QDate>("giorno");
    QTest::addColumn<QTime>("ora");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("May") << QDate(2024, 5, 10) << QTime(14, 30) << QStringLiteral("+02:00");
    QTest::newRow("January") << QDate(2024, 1, 10) << QTime(14, 30) << QStringLiteral("+01:00");
    QTest::newRow("December") << QDate(2023, 12, 31) << QTime(23, 59) << QStringLiteral("+01:00");
    QTest::newRow("spring change, before") << QDate(2024, 3, 31) << QTime(1, 59) << QStringLiteral("+01:00");
    QTest::newRow("spring change, after") << QDate(2024, 3, 31) << QTime(3, 0) << QStringLiteral("+02:00");
    QTest::newRow("autumn change, after") << QDate(2024, 10, 27) << QTime(3, 30) << QStringLiteral("+01:00");
    QTest::newRow("day before autumn change")
        << QDate(2024, 10, 26) << QTime(23, 0) << QStringLiteral("+02:00");
}

// Both offset functions must give the same text for every row.
void TestFatturaWriter::offsetItalia()
{
    QFETCH(QDate, giorno);
    QFETCH(QTime, ora);
    QFETCH(QString, atteso);
    QCOMPARE(invoicing::offsetItalia(giorno, ora), atteso);
    QCOMPARE(invoicing::offsetItaliaDaRegola(giorno, ora), atteso);
}

void TestFatturaWriter::regolaComeFusoOrario()
{
    // Without the time-zone database the rule gives the same offsets, hour by hour, over three years
    // (the hour that does not exist in spring and the one that repeats in autumn aside).
    QVERIFY(QTimeZone(QByteArrayLiteral("Europe/Rome")).isValid());
    // Covers 1096 days, from 2023 through 2025 with leap year 2024, at every hour.
    for (QDate g(2023, 1, 1); g < QDate(2026, 1, 1); g = g.addDays(1)) {
        for (int h = 0; h < 24; ++h) {
            // A day is a change day when it is a Sunday in March or October and a week later is
            // already in another month. For example, 2024-03-31 plus 7 days is in April, while
            // 2024-03-24 plus 7 days is still March.
            const bool giornoDelCambio = (g.month() == 3 || g.month() == 10) && g.dayOfWeek() == Qt::Sunday &&
                                         g.addDays(7).month() != g.month();
            // On change days the 02:xx hour is skipped, because its offset is either undefined or
            // ambiguous.
            if (giornoDelCambio && h == 2)
                continue;
            // Testing at half past each hour keeps every check away from the exact moment of a
            // change.
            const QTime t(h, 30);
            QVERIFY2(invoicing::offsetItalia(g, t) == invoicing::offsetItaliaDaRegola(g, t),
                     qPrintable(g.toString(Qt::ISODate) + t.toString()));
        }
    }
}

void TestFatturaWriter::escapeDiOgniTesto()
{
    // Puts XML special characters into three different fields. The test then checks the raw bytes,
    // schema validity and a round trip through the reader.
    FatturaDati d = campione::fattura();
    d.cedenteDenominazione = QStringLiteral("Rossi & Figli");
    d.causale = QStringLiteral("Prezzo < 5 > 3 \"netto\" l'anno");
    d.righe[0].descrizione = QStringLiteral("A&B <x> \x01 fine");
    const QByteArray x = fatturaXml(d);
    // The name is upper-cased first and `&` is then written as `&amp;`. In the causale, all five
    // special characters become entities.
    QVERIFY(x.contains("<Denominazione>ROSSI &amp; FIGLI</Denominazione>"));
    QVERIFY(x.contains("<Causale>Prezzo &lt; 5 &gt; 3 &quot;netto&quot; l&apos;anno</Causale>"));
    // The control character 0x01 is not allowed in XML 1.0 text and must not appear in the output
    // in any form.
    QVERIFY(!x.contains('\x01'));
    const auto errori = xml::validaFatturaPA(x);
    QVERIFY2(errori.isEmpty(), qPrintable(erroriComeTesto(errori)));
    FatturaDati letto;
    QVERIFY(leggiFatturaXml(x, letto).ok);
    QCOMPARE(letto.cedenteDenominazione, QStringLiteral("ROSSI & FIGLI"));
    QCOMPARE(letto.causale, d.causale);
    // Reading the file back restores the escaped characters. The dropped 0x01 leaves its two
    // surrounding spaces side by side, and the name comes back in its upper-cased form.
    QCOMPARE(letto.righe.at(0).descrizione, QStringLiteral("A&B <x>  fine"));
}

void TestFatturaWriter::numeroIniziale_data()
{
    // `testo` is what the user typed, `atteso` is the number read from its leading digits, and
    // `progressivo` is the five-digit form.
    QTest::addColumn<QString>("testo");
    QTest::addColumn<qlonglong>("atteso");
    QTest::addColumn<QString>("progressivo");
    QTest::newRow("number") << QStringLiteral("12") << 12LL << QStringLiteral("00012");
    // Only the leading digits count: `12/A` gives 12. Text that does not start with a digit, or is
    // empty, gives 0 and `00000`.
    QTest::newRow("number and letters") << QStringLiteral("12/A") << 12LL << QStringLiteral("00012");
    QTest::newRow("empty") << QString() << 0LL << QStringLiteral("00000");
    QTest::newRow("letters first") << QStringLiteral("A1") << 0LL << QStringLiteral("00000");
    QTest::newRow("zero-filled") << QStringLiteral("00007") << 7LL << QStringLiteral("00007");
    // Padding only widens values to five digits, so a six-digit value is kept whole.
    QTest::newRow("six digits kept whole")
        << QStringLiteral("123456") << 123456LL << QStringLiteral("123456");
}

void TestFatturaWriter::numeroIniziale()
{
    QFETCH(QString, testo);
    QFETCH(qlonglong, atteso);
    QFETCH(QString, progressivo);
    QCOMPARE(invoicing::numeroIniziale(testo), atteso);
    QCOMPARE(progressivoCinqueCifre(testo), progressivo);
}

void TestFatturaWriter::scritturaSenzaFinestre_data()
{
    QTest::addColumn<Modifica>("modifica");
    // The outcome is stored as an `int`, so the enum needs no metatype for the data column.
    QTest::addColumn<QString>("file"); // below the test folder; empty = no file chosen
    QTest::addColumn<int>("esito");
    QTest::addColumn<bool>("scritto");
    const Modifica nulla = [](FatturaDati &) {};
    QTest::newRow("written") << nulla << QStringLiteral("buona.xml") << int(EsitoCreazione::Creata) << true;
    QTest::newRow("schema refuses") << Modifica([](FatturaDati &d) { d.cessionarioDenominazione.clear(); })
                                    << QStringLiteral("rifiutata.xml") << int(EsitoCreazione::NonValida)
                                    << false;
    // The folder `manca` does not exist under the temporary folder, so the file cannot be created.
    QTest::newRow("cannot write") << nulla << QStringLiteral("manca/f.xml")
                                  << int(EsitoCreazione::ErroreScrittura) << false;
    // An empty path stands for no file chosen, and the outcome is `Annullata`.
    QTest::newRow("no file chosen") << nulla << QString() << int(EsitoCreazione::Annullata) << false;
    QTest::newRow("no customer id") << Modifica([](FatturaDati &d) {
        d.cessionarioPartitaIva.clear();
        d.cessionarioCodiceFiscale.clear();
    }) << QStringLiteral("senza_cliente.xml")
                                    << int(EsitoCreazione::ClienteSenzaIdentificativo) << false;
    QTest::newRow("no number") << Modifica([](FatturaDati &d) { d.numeroDocumento.clear(); })
                               << QStringLiteral("senza_numero.xml")
                               << int(EsitoCreazione::NumeroDocumentoVuoto) << false;
}

void TestFatturaWriter::scritturaSenzaFinestre()
{
    // The writer only reports: no message, no cursor, no counter moved, whatever happens.
    QFETCH(Modifica, modifica);
    QFETCH(QString, file);
    QFETCH(int, esito);
    QFETCH(bool, scritto);
    // Counters are set before each row, so after any outcome they must still read 4 and 9.
    impostaContatori(QStringLiteral("4"), QStringLiteral("9"));
    FatturaDati d = campione::fattura();
    modifica(d);
    const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
    // `creaFatturaXml` takes the path directly, so no file dialog is involved on this path.
    const RisultatoCreazione r = creaFatturaXml(path, d);
    QCOMPARE(int(r.esito), esito);
    // A file may exist only after a successful write. A refused or failed creation leaves nothing
    // at the path.
    QCOMPARE(!path.isEmpty() && QFile::exists(path), scritto);
    // Errors are reported only for schema refusal and write failure. The other outcomes return an
    // empty error list.
    QCOMPARE(r.errori.isEmpty(),
             esito != int(EsitoCreazione::NonValida) && esito != int(EsitoCreazione::ErroreScrittura));
    QVERIFY(ui::MessageBox::shown().isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(progressivoSalvato(), QStringLiteral("4"));
    QCOMPARE(numeroSalvato(), QStringLiteral("9"));
}

void TestFatturaWriter::creaFatturaAvanzaIContatori()
{
    // Stored counters 7 and 12. The success path must move both, unlike the refused cases.
    impostaContatori(QStringLiteral("7"), QStringLiteral("12"));
    FatturaDati d = campione::fattura();
    // The editor replaces the typed value with the stored counter, padded to five digits, as the
    // next checks show.
    d.progressivoInvio = QStringLiteral("99999"); // typed by hand: the counter wins
    d.numeroDocumento = QStringLiteral("12");
    const QString path = m_dir.filePath(QStringLiteral("IT01234567890_00007.xml"));
    // Scripts the next save-dialog answer, so the editor receives this path as if the user had
    // chosen it.
    ui::FileDialog::setNextAnswers({path});
    const RisultatoCreazione r = creaDallEditor(d);
    QCOMPARE(r.esito, EsitoCreazione::Creata);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(d.progressivoInvio, QStringLiteral("00007"));
    // The proposed file name joins `IT`, the seller's VAT number and the five-digit counter with
    // an underscore.
    QCOMPARE(nomeFileProposto(d), QStringLiteral("IT01234567890_00007.xml"));
    QVERIFY(QFile::exists(path));
    QVERIFY(leggiTesto(path).contains(QStringLiteral("<ProgressivoInvio>00007</ProgressivoInvio>")));
    bool trovato = false;
    const QString esito = campione::xmllint(xml::fileSchema(), path, &trovato);
    QVERIFY2(trovato && esito.isEmpty(), qPrintable(esito));
    // On success the invoice number goes from 12 to 13 and the counter from 7 to 8, the counter
    // being stored without padding.
    QCOMPARE(numeroSalvato(), QStringLiteral("13"));
    QCOMPARE(progressivoSalvato(), QStringLiteral("8"));
    // The success message appends the path with native separators, so it reads correctly on each
    // platform.
    QCOMPARE(ui::MessageBox::shownTexts(),
             QStringList{QStringLiteral("FATTURA CREATA CON SUCCESSO!\n") + QDir::toNativeSeparators(path)});
    QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("Fattura Elettronica"));
    QCOMPARE(ui::MessageBox::shown().first().icon, ui::MessageBox::Information);
    // The next editor opening reads the advanced counters.
    QCOMPARE(prossimoProgressivo(data::Database::shared()), QStringLiteral("00008"));
}

void TestFatturaWriter::creaFatturaRifiutataNonMuoveNulla_data()
{
    QTest::addColumn<Modifica>("modifica");
    // An empty `risposta` means the save dialog returns nothing, that is, the user cancelled.
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<int>("esito");
    QTest::addColumn<QString>("messaggio");

    QTest::newRow("no VAT number nor fiscal code")
        << Modifica([](FatturaDati &d) {
               d.cessionarioPartitaIva.clear();
               d.cessionarioCodiceFiscale.clear();
           })
        << QString() << int(EsitoCreazione::ClienteSenzaIdentificativo)
        << QStringLiteral("Attenzione!! Partita Iva o Codice Fiscale Cliente NON valida");
    QTest::newRow("no document number")
        << Modifica([](FatturaDati &d) { d.numeroDocumento.clear(); }) << QString()
        << int(EsitoCreazione::NumeroDocumentoVuoto) << QStringLiteral("Attenzione!! Numero Documento Vuoto");
    // A cancelled dialog shows no message at all, unlike the two data errors.
    QTest::newRow("save dialog cancelled")
        << Modifica([](FatturaDati &) {}) << QString() << int(EsitoCreazione::Annullata) << QString();
}

void TestFatturaWriter::creaFatturaRifiutataNonMuoveNulla()
{
    QFETCH(Modifica, modifica);
    QFETCH(QString, risposta);
    QFETCH(int, esito);
    QFETCH(QString, messaggio);
    // Counters 20 and 40 must stay as they are for every row.
    impostaContatori(QStringLiteral("20"), QStringLiteral("40"));
    FatturaDati d = campione::fattura();
    modifica(d);
    ui::FileDialog::setNextAnswers({risposta});
    const RisultatoCreazione r = creaDallEditor(d);
    // Clears any scripted answer this row did not consume, so it cannot reach the next test.
    ui::FileDialog::setNextAnswers({});
    QCOMPARE(int(r.esito), esito);
    QVERIFY(!QGuiApplication::overrideCursor()); // the hourglass is gone
    QCOMPARE(ui::MessageBox::shownTexts(), messaggio.isEmpty() ? QStringList() : QStringList{messaggio});
    if (!messaggio.isEmpty()) {
        // The error title and the critical icon are checked only in the rows that expect a
        // message.
        QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("Creazione Fattura Elettronica"));
        QCOMPARE(ui::MessageBox::shown().first().icon, ui::MessageBox::Critical);
    }
    QCOMPARE(progressivoSalvato(), QStringLiteral("20"));
    QCOMPARE(numeroSalvato(), QStringLiteral("40"));
}

void TestFatturaWriter::creaFatturaNonValidaNominaLElemento()
{
    // The customer name is removed so that the schema refuses the file. The test then checks the
    // result, the message and the file on disk.
    impostaContatori(QStringLiteral("3"), QStringLiteral("5"));
    const QString path = m_dir.filePath(QStringLiteral("non_valida.xml"));
    // A file of the same name already there is not touched by a refused creation.
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("precedente");
    }
    FatturaDati d = campione::fattura();
    d.cessionarioDenominazione.clear();
    ui::FileDialog::setNextAnswers({path});
    const RisultatoCreazione r = creaDallEditor(d);
    QCOMPARE(r.esito, EsitoCreazione::NonValida);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!r.errori.isEmpty());
    const QString elemento = QStringLiteral(
        "FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/Anagrafica/Denominazione");
    // The error names the element by its full path from the first section down, without the root.
    QCOMPARE(r.errori.first().elemento, elemento);
    QCOMPARE(ui::MessageBox::shown().size(), 1);
    const auto &m = ui::MessageBox::shown().first();
    // The message gives the element as `Elemento errato: ` followed by that path, plus the reason
    // `: valore mancante` on its own line.
    QVERIFY2(m.text.contains(QStringLiteral("Elemento errato: ") + elemento), qPrintable(m.text));
    QVERIFY2(m.text.contains(QStringLiteral(": valore mancante\n")), qPrintable(m.text));
    QVERIFY(!m.text.contains(QStringLiteral("SUCCESSO")));
    QCOMPARE(m.icon, ui::MessageBox::Critical);
    QCOMPARE(leggiTesto(path), QStringLiteral("precedente"));
    QCOMPARE(progressivoSalvato(), QStringLiteral("3"));
    QCOMPARE(numeroSalvato(), QStringLiteral("5"));

    // Without a previous file, nothing is left at the chosen path.
    const QString nuovo = m_dir.filePath(QStringLiteral("non_valida_2.xml"));
    // The name is still empty, and a CAP that is not five digits is added. The message must name
    // the CAP path with its line number and `valore non ammesso`.
    d.cessionarioCap = QStringLiteral("ABCDE");
    ui::FileDialog::setNextAnswers({nuovo});
    // Clearing the log makes `first()` below the message of this second creation.
    ui::MessageBox::clearShown();
    QCOMPARE(creaDallEditor(d).esito, EsitoCreazione::NonValida);
    // With no earlier file at the path, a refused creation leaves no file behind.
    QVERIFY(!QFile::exists(nuovo));
    QVERIFY2(ui::MessageBox::shown().first().text.contains(
                 QStringLiteral("FatturaElettronicaHeader/CessionarioCommittente/Sede/CAP (riga ")),
             qPrintable(ui::MessageBox::shown().first().text));
    QVERIFY(ui::MessageBox::shown().first().text.contains(QStringLiteral("valore non ammesso")));
    QCOMPARE(progressivoSalvato(), QStringLiteral("3"));
    QCOMPARE(numeroSalvato(), QStringLiteral("5"));
}

void TestFatturaWriter::creaFatturaSenzaRigheRifiutata()
{
    impostaContatori(QStringLiteral("3"), QStringLiteral("5"));
    FatturaDati d = campione::fattura();
    // With no lines and no summary entries, the writer still emits `DatiBeniServizi`, as an empty
    // element at six spaces of indentation.
    d.righe.clear();
    d.riepilogo.clear();
    // The documented empty DatiBeniServizi is written, and the schema refuses it.
    QVERIFY(fatturaXml(d).contains("      <DatiBeniServizi>\r\n      </DatiBeniServizi>\r\n"));
    const QString path = m_dir.filePath(QStringLiteral("senza_righe.xml"));
    ui::FileDialog::setNextAnswers({path});
    const RisultatoCreazione r = creaDallEditor(d);
    QCOMPARE(r.esito, EsitoCreazione::NonValida);
    // The schema refusal is reported against `FatturaElettronicaBody/DatiBeniServizi`, the element
    // left without required children.
    QVERIFY2(ui::MessageBox::shown().first().text.contains(
                 QStringLiteral("FatturaElettronicaBody/DatiBeniServizi")),
             qPrintable(ui::MessageBox::shown().first().text));
    QVERIFY(!QFile::exists(path));
    // Counters stay at their set values, as with every other refused creation.
    QCOMPARE(progressivoSalvato(), QStringLiteral("3"));
}

void TestFatturaWriter::creaFatturaErroreScrittura()
{
    impostaContatori(QStringLiteral("3"), QStringLiteral("5"));
    FatturaDati d = campione::fattura();
    // Two folder levels that do not exist make the write fail after validation has passed.
    const QString path = m_dir.filePath(QStringLiteral("manca/cartella/f.xml"));
    ui::FileDialog::setNextAnswers({path});
    const RisultatoCreazione r = creaDallEditor(d);
    QCOMPARE(r.esito, EsitoCreazione::ErroreScrittura);
    QVERIFY(!QGuiApplication::overrideCursor());
    // A write failure has its own message, distinct from the schema-refusal message.
    QVERIFY(ui::MessageBox::shown().first().text.startsWith(
        QStringLiteral("ATTENZIONE!! IMPOSSIBILE SCRIVERE IL FILE")));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(progressivoSalvato(), QStringLiteral("3"));
    QCOMPARE(numeroSalvato(), QStringLiteral("5"));
}

void TestFatturaWriter::progressivoSenzaChiave()
{
    // With both settings files removed, the readers fall back to defaults: the send counter reads
    // `00000` and the invoice number reads empty.
    QFile::remove(data::appstate::programFile(QStringLiteral("Config.ini")));
    QFile::remove(data::appstate::programFile(QStringLiteral("prog_fat.ini")));
    QCOMPARE(leggiProgressivoIni(), QStringLiteral("00000"));
    QCOMPARE(leggiNumeroFatturaIni(), QString());
    // Advancing stores the given value plus one: `41` gives `42`, and `00099` gives `00100`,
    // keeping the five-digit width.
    QVERIFY(avanzaNumeroFatturaIni(QStringLiteral("41")));
    QCOMPARE(leggiNumeroFatturaIni(), QStringLiteral("42"));
    QVERIFY(avanzaProgressivoIni(QStringLiteral("00099")));
    QCOMPARE(leggiProgressivoIni(), QStringLiteral("00100"));
}

// Creates the application object and runs every private slot of the test class in order.
QTEST_MAIN(TestFatturaWriter)
#include "tst_fattura_writer.moc"
