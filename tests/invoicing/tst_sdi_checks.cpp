// The exchange system's checks that go beyond the schema: one table of files per rule, each file
// valid for the schema and refused by the exchange system, with the code, the element and the words
// the operator reads; and the creation that keeps no file and moves no counter for them.
#include "invoicing/fattura_writer.h"
#include "invoicing/fattura_xml.h"
#include "invoicing/sdi_checks.h"

#include "data/appstate.h"
#include "data/settings_files.h"
#include "tests/common/testenv.h"
#include "tests/invoicing/fattura_campione.h"
#include "ui/messagebox.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace invoicing;
using Modifica = std::function<void(FatturaDati &)>;
// A change made on the written text, for faults the writer itself never makes (a received file).
using Ritocco = std::function<void(QString &)>;
// Both function types are registered with the meta-type system so they can be columns of a QTest
// data table.
Q_DECLARE_METATYPE(Modifica)
Q_DECLARE_METATYPE(Ritocco)

namespace {

// The sample writes this Natura for its zero-rate line and its zero-rate summary entry; in the
// text the first occurrence is the line's and the last the summary's.
const QString kNatura = QStringLiteral("<Natura>N2.2</Natura>");

// Replaces the n-th (from 0) occurrence of `what`, or the last one with n = -1.
void sostituisci(QString &x, const QString &what, const QString &with, int n)
{
    // Starting at -1 makes the first search begin at position 0; each later pass starts one past
    // the previous find, so n = 2 lands on the third occurrence.
    qsizetype at = -1;
    if (n < 0) {
        at = x.lastIndexOf(what);
    } else {
        for (int i = 0; i <= n; ++i)
            at = x.indexOf(what, at + 1);
    }
    // If the text is missing the failure names it; QVERIFY2 returns only from this helper, so the
    // caller goes on with the text unchanged and the row already failed.
    QVERIFY2(at >= 0, qPrintable(what));
    x.replace(at, what.size(), with);
}

// An invoice of one line at 22%, with its summary computed by hand.
void unaRiga(FatturaDati &d, const char *q, const char *pu, const char *pt, const char *imposta)
{
    // The line and its summary entry share the 22% rate, so only the amounts the caller passes
    // decide the checks.
    d.righe = {campione::riga(QStringLiteral("Noleggio"), q, pu, pt, "22")};
    d.riepilogo = {{campione::euro("22"), campione::euro(pt), campione::euro(imposta)}};
}

QStringList codici(const QList<ControlloSdi> &l)
{
    QStringList out;
    for (const auto &c : l)
        out << c.codice + QLatin1Char(' ') + c.elemento;
    return out;
}

} // namespace

class TestSdiChecks : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> m_env;
    // Gives fileScartatoNonResta a directory for its target file.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        QVERIFY(m_dir.isValid());
    }
    // Runs before every test function and data row, so nothing recorded by ui::MessageBox earlier
    // carries over.
    void init() { ui::MessageBox::clearShown(); }

    void controlli_data();
    void controlli();
    void fileScartatoNonResta();
};

void TestSdiChecks::controlli_data()
{
    QTest::addColumn<Modifica>("modifica");
    QTest::addColumn<Ritocco>("ritocco");
    QTest::addColumn<QStringList>("attesi"); // code + element of every failed check, in order
    QTest::addColumn<QString>("parole");     // a piece of the Italian explanation

    // The no-op change and retouch leave the sample exactly as the writer produces it.
    const Modifica nessuna = [](FatturaDati &) {};
    const Ritocco niente = [](QString &) {};
    // Element paths in the expected lists are these prefixes followed by the element under them.
    const QString H = QStringLiteral("FatturaElettronicaHeader/");
    const QString B = QStringLiteral("FatturaElettronicaBody/DatiBeniServizi/");

    // The unchanged sample must pass every check, so each row below isolates one fault.
    QTest::newRow("sample: accepted") << nessuna << niente << QStringList{} << QString();

    // 00417: customer identification
    QTest::newRow("00417 fiscal code of blanks, no VAT number") << Modifica([](FatturaDati &d) {
        // Four blanks count as no fiscal code: with the VAT number empty, the customer has no
        // identifier.
        d.cessionarioPartitaIva.clear();
        d.cessionarioCodiceFiscale = QStringLiteral("    ");
    }) << niente << QStringList{"00417 " + H + "CessionarioCommittente/DatiAnagrafici"}
                                                                << "né la partita IVA";
    QTest::newRow("00417 VAT number of blanks, no fiscal code") << Modifica([](FatturaDati &d) {
        d.cessionarioPartitaIva = QStringLiteral("  ");
        d.cessionarioCodiceFiscale.clear();
    }) << niente << QStringList{"00417 " + H + "CessionarioCommittente/DatiAnagrafici"}
                                                                << "codice fiscale";
    // Either identifier alone is enough.
    QTest::newRow("00417 fiscal code only: accepted")
        << Modifica([](FatturaDati &d) { d.cessionarioPartitaIva.clear(); }) << niente << QStringList{}
        << QString();

    // 00427: recipient code length by format
    QTest::newRow("00427 six characters in FPR12")
        << Modifica([](FatturaDati &d) { d.codiceDestinatario = QStringLiteral("ABC123"); }) << niente
        << QStringList{"00427 " + H + "DatiTrasmissione/CodiceDestinatario"} << "ne richiede 7";
    // Only the format changes: the sample's seven-character recipient code, right for FPR12, is
    // wrong for FPA12, which wants six.
    QTest::newRow("00427 seven characters in FPA12")
        << Modifica([](FatturaDati &d) { d.formatoTrasmissione = QStringLiteral("FPA12"); }) << niente
        << QStringList{"00427 " + H + "DatiTrasmissione/CodiceDestinatario"} << "FPA12 ne richiede 6";

    // 00400/00401 (lines) and 00429/00430 (summary): Natura exactly with the rate 0.00
    QTest::newRow("00400 line at 0.00 without Natura")
        << nessuna << Ritocco([](QString &x) { sostituisci(x, kNatura, QString(), 0); })
        << QStringList{"00400 " + B + "DettaglioLinee[4]/Natura", "00419 " + B + "DatiRiepilogo[3]",
                       "00419 " + B + "DettaglioLinee[4]/AliquotaIVA"}
        << "aliquota IVA 0.00 ma non indica la Natura";
    // Occurrence 0 of the 22.00 rate belongs to the first line; a Natura on a non-zero rate breaks
    // 00401 and nothing else.
    QTest::newRow("00401 line at 22.00 with Natura") << nessuna << Ritocco([](QString &x) {
        sostituisci(x, QStringLiteral("<AliquotaIVA>22.00</AliquotaIVA>"),
                    QStringLiteral("<AliquotaIVA>22.00</AliquotaIVA><Natura>N2.2</Natura>"), 0);
    }) << QStringList{"00401 " + B + "DettaglioLinee[1]/Natura"}
                                                     << "spetta solo all'aliquota 0.00";
    // With n = -1 the summary's Natura goes; the zero-rate line and summary entry then no longer
    // pair, so 00419 is expected on both sides, as in the 00400 row.
    QTest::newRow("00429 summary at 0.00 without Natura")
        << nessuna << Ritocco([](QString &x) { sostituisci(x, kNatura, QString(), -1); })
        << QStringList{"00429 " + B + "DatiRiepilogo[3]/Natura", "00419 " + B + "DatiRiepilogo[3]",
                       "00419 " + B + "DettaglioLinee[4]/AliquotaIVA"}
        << "non indica la Natura";
    // Occurrence 2 of the 22.00 rate is the first summary entry's, after the two lines at that
    // rate.
    QTest::newRow("00430 summary at 22.00 with Natura") << nessuna << Ritocco([](QString &x) {
        sostituisci(x, QStringLiteral("<AliquotaIVA>22.00</AliquotaIVA>"),
                    QStringLiteral("<AliquotaIVA>22.00</AliquotaIVA><Natura>N2.2</Natura>"), 2);
    }) << QStringList{"00430 " + B + "DatiRiepilogo[1]/Natura"}
                                                        << "indica la Natura N2.2";

    // 00419: every rate of the lines has its summary entry, and back
    QTest::newRow("00419 rate of the lines without summary")
        << Modifica([](FatturaDati &d) { d.riepilogo.removeAt(1); }) << niente
        << QStringList{"00419 " + B + "DettaglioLinee[3]/AliquotaIVA"} << "10.00% delle linee non ha";
    // A fourth entry at 5% with zero amounts: no line carries 5%, so only the summary-to-lines
    // direction of 00419 fails.
    QTest::newRow("00419 summary without lines") << Modifica([](FatturaDati &d) {
        d.riepilogo.append({campione::euro("5"), campione::euro("0"), campione::euro("0")});
    }) << niente << QStringList{"00419 " + B + "DatiRiepilogo[4]"}
                                                 << "non corrisponde a nessuna linea";

    // 00421: tax = taxable x rate within 0.01
    QTest::newRow("00421 tax two cents off")
        << Modifica([](FatturaDati &d) { d.riepilogo[0].imposta = campione::euro("337.61"); }) << niente
        << QStringList{"00421 " + B + "DatiRiepilogo[1]/Imposta"} << "(337.59)";
    // 337.60 is one cent from the expected 337.59, at the edge of the tolerance, while 337.61
    // above is two cents off.
    QTest::newRow("00421 tax one cent off: accepted")
        << Modifica([](FatturaDati &d) { d.riepilogo[0].imposta = campione::euro("337.60"); }) << niente
        << QStringList{} << QString();

    // 00422: taxable = sum of the lines at that rate within 1.00
    QTest::newRow("00422 taxable 1.01 off") << Modifica([](FatturaDati &d) {
        // The sample's lines at 10% add to 50.00, so 51.01 is 1.01 off; the tax 5.10 matches 10%
        // of the new taxable within a cent, so 00421 does not fail too.
        d.riepilogo[1].imponibile = campione::euro("51.01");
        d.riepilogo[1].imposta = campione::euro("5.10");
    }) << niente << QStringList{"00422 " + B + "DatiRiepilogo[2]/ImponibileImporto"}
                                            << "somma delle linee a quell'aliquota (50.00)";
    // Exactly 1.00 off is still within the tolerance.
    QTest::newRow("00422 taxable 1.00 off: accepted") << Modifica([](FatturaDati &d) {
        d.riepilogo[1].imponibile = campione::euro("51.00");
        d.riepilogo[1].imposta = campione::euro("5.10");
    }) << niente << QStringList{} << QString();

    // 00423: line total = unit price x quantity within 0.01
    QTest::newRow("00423 quantity edited after the total")
        << Modifica([](FatturaDati &d) { d.righe[0].quantita = campione::dec("4"); }) << niente
        << QStringList{"00423 " + B + "DettaglioLinee[1]/PrezzoTotale"} << "100.00 x 4.00 = 400.00";
    // 81.97 x 11 = 901.67, three cents over the written 901.64, so a unit price rounded to cents
    // fails.
    QTest::newRow("00423 VAT-exclusive price rounded to cents, 11 pieces")
        << Modifica([](FatturaDati &d) { unaRiga(d, "11", "81.97", "901.64", "198.36"); }) << niente
        << QStringList{"00423 " + B + "DettaglioLinee[1]/PrezzoTotale"} << "81.97 x 11.00 = 901.67";
    // 81.96721311 x 11 = 901.63934421, under a cent from 901.64; 22% of 901.64 is 198.3608,
    // written as 198.36.
    QTest::newRow("00423 same price with eight decimals: accepted")
        << Modifica([](FatturaDati &d) { unaRiga(d, "11", "81.96721311", "901.64", "198.36"); }) << niente
        << QStringList{} << QString();
    // 2 x 50.00 = 100.00 less 10% is 90.00, the written total, and 19.80 is 22% of 90.00; the
    // discount is inserted into the text right after the unit price.
    QTest::newRow("00423 discount applied before the check: accepted")
        << Modifica([](FatturaDati &d) { unaRiga(d, "2", "50", "90", "19.80"); }) << Ritocco([](QString &x) {
               sostituisci(x, QStringLiteral("<PrezzoUnitario>50.00</PrezzoUnitario>"),
                           QStringLiteral("<PrezzoUnitario>50.00</PrezzoUnitario><ScontoMaggiorazione>"
                                          "<Tipo>SC</Tipo><Percentuale>10.00</Percentuale>"
                                          "</ScontoMaggiorazione>"),
                           0);
           })
        << QStringList{} << QString();

    // The file name's progressive
    QTest::newRow("progressive of six characters")
        << Modifica([](FatturaDati &d) { d.progressivoInvio = QStringLiteral("100000"); }) << niente
        << QStringList{"NOME FILE " + H + "DatiTrasmissione/ProgressivoInvio"} << "al massimo 5 caratteri";
}

void TestSdiChecks::controlli()
{
    // Each row changes the data before writing and the text after it, so both faults of the data
    // and faults only a received file can carry are covered.
    QFETCH(Modifica, modifica);
    QFETCH(Ritocco, ritocco);
    FatturaDati d = campione::fattura();
    modifica(d);
    QString testo = QString::fromUtf8(fatturaXml(d));
    ritocco(testo);
    const QByteArray x = testo.toUtf8();
    // Each file passes the schema: only the exchange system's own checks can refuse it.
    const auto schema = xml::validaFatturaPA(x);
    // The message is read only when the list is non-empty, since first() on an empty list is not
    // allowed.
    QVERIFY2(schema.isEmpty(), qPrintable(schema.isEmpty() ? QString() : schema.first().messaggio));

    const QList<ControlloSdi> falliti = controlliSdi(x);
    QFETCH(QStringList, attesi);
    // Order counts: the expected list gives codes and elements in the order controlliSdi returns
    // them.
    QCOMPARE(codici(falliti), attesi);
    QFETCH(QString, parole);
    if (!attesi.isEmpty()) {
        // Only the first failed check's explanation is searched for the expected words.
        QVERIFY2(falliti.first().messaggio.contains(parole), qPrintable(falliti.first().messaggio));
        // The operator reads the rule, the element and the explanation.
        const QString msg = testoControlliSdi(falliti);
        // The text for the operator must hold "Controllo" with the code, the element path and the
        // explanation.
        QVERIFY(msg.contains(QStringLiteral("Controllo ") + falliti.first().codice));
        QVERIFY(msg.contains(falliti.first().elemento));
        QVERIFY(msg.contains(parole));
    }
}

void TestSdiChecks::fileScartatoNonResta()
{
    // A file the exchange system would reject is not kept, whatever was at its path before, and the
    // creation reports why.
    FatturaDati d = campione::fattura();
    // Quantity 4 on the first line makes 00423 fail as in the table, with nothing else wrong.
    d.righe[0].quantita = campione::dec("4");
    const QString path = m_dir.filePath(QStringLiteral("IT01234567890_00007.xml"));
    // A file of known content is put at the target path first, to see whether the refused creation
    // touches it.
    QFile prima(path);
    QVERIFY(prima.open(QIODevice::WriteOnly));
    prima.write("prima");
    prima.close();
    const RisultatoCreazione r = creaFatturaXml(path, d);
    QCOMPARE(int(r.esito), int(EsitoCreazione::Scartata));
    // errori stays empty while controlli holds the failed rule, so the refusal comes from the
    // exchange system's checks alone.
    QVERIFY(r.errori.isEmpty());
    QCOMPARE(codici(r.controlli),
             QStringList{"00423 FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee[1]/PrezzoTotale"});
    QVERIFY(prima.open(QIODevice::ReadOnly));
    // The earlier content is still there: the refused invoice neither replaced nor removed it.
    QCOMPARE(prima.readAll(), QByteArray("prima"));
}

// Unlike the GUI-less tests, QTEST_MAIN creates a full application object.
QTEST_MAIN(TestSdiChecks)
#include "tst_sdi_checks.moc"
