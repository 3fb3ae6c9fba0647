/*
 * Checks the VAT summary built from invoice grid lines: lines are sorted by rate, their distinct
 * rates collected, and spostaInTotale turns lines and rates into one entry per rate with taxable
 * amount, tax and gross, plus the document amount and the stamp duty flag. Tax is held to four
 * decimals with half to even and shown to two with half away from zero, and the document amount
 * adds the gross amounts as shown. Amounts go in and out as Italian text, comma decimals and dot
 * thousands, while rates keep a dot.
 */
#include "invoicing/vat_summary.h"

#include <QTest>

using namespace invoicing;

namespace {

// Each pair gives one line of quantity 1,00 whose total fills both amount fields, so the total is
// what the summary adds.
RigheGriglia righe(const QList<QPair<QString, QString>> &totaliEAliquote)
{
    RigheGriglia out;
    for (const auto &[tot, rate] : totaliEAliquote)
        out << RigaGriglia{QStringLiteral("riga"), QStringLiteral("1,00"), tot, tot, rate};
    return out;
}

} // namespace

class TestVatSummary : public QObject
{
    Q_OBJECT

private slots:
    void riepilogo_data();
    void riepilogo();
    void bollo_data();
    void bollo();
    void vuoto();
    void soloAliquoteDate();
};

void TestVatSummary::riepilogo_data()
{
    // lines "total@rate" separated by ";"; expected: per entry "rate|taxable|tax|gross"; importo
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("voci");
    QTest::addColumn<QString>("importo");
    QTest::addColumn<QStringList>("imposte4"); // tax held with four decimals

    QTest::newRow("una riga 22") << "100,00@22.00" << QStringList{"22.00|100,00|22,00|122,00"} << "122,00"
                                 << QStringList{"22,0000"};
    // The two 22% lines merge into one entry of 120,00; entries come out from the highest rate
    // down, whatever the input order.
    QTest::newRow("tre aliquote") << "100,00@22.00;50,00@10.00;10,00@0.00;20,00@22.00"
                                  << QStringList{"22.00|120,00|26,40|146,40", "10.00|50,00|5,00|55,00",
                                                 "0.00|10,00|0,00|10,00"}
                                  << "211,40" << QStringList{"26,4000", "5,0000", "0,0000"};
    // 0,45 * 10% = 0,045 kept as 0,0450 and shown 0,05 (half away from zero on display)
    QTest::newRow("mezzo centesimo mostrato")
        << "0,45@10.00" << QStringList{"10.00|0,45|0,05|0,50"} << "0,50" << QStringList{"0,0450"};
    // 0,05 * 0,5% = 0,00025: half to even at four decimals keeps 0,0002 (half away would give 0,0003)
    QTest::newRow("mezzo a pari giu")
        << "0,05@0.50" << QStringList{"0.50|0,05|0,00|0,05"} << "0,05" << QStringList{"0,0002"};
    // 1,15 * 0,5% = 0,00575 -> 0,0058 (7 is odd, so the half goes up to the even 8)
    QTest::newRow("mezzo a pari su") << "1,15@0.50" << QStringList{"0.50|1,15|0,01|1,16"} << "1,16"
                                     << QStringList{"0,0058"};
    // 2,50 * 0,5% = 0,0125 exactly: no rounding at all
    QTest::newRow("esatto") << "2,50@0.50" << QStringList{"0.50|2,50|0,01|2,51"} << "2,51"
                            << QStringList{"0,0125"};
    // the document total adds the gross amounts as shown: 0,06 + 0,06 = 0,12, although the exact
    // gross amounts 0,0550 + 0,0555 would make 0,11
    QTest::newRow("somma dei lordi mostrati")
        << "0,05@10.00;0,05@11.00" << QStringList{"11.00|0,05|0,01|0,06", "10.00|0,05|0,01|0,06"} << "0,12"
        << QStringList{"0,0055", "0,0050"};
    // 1.234,56 x 22% = 271,6032, held to four decimals and shown 271,60; the gross 1.506,16 gets a
    // dot for thousands.
    QTest::newRow("migliaia") << "1234,56@22.00" << QStringList{"22.00|1.234,56|271,60|1.506,16"}
                              << "1.506,16" << QStringList{"271,6032"};
}

void TestVatSummary::riepilogo()
{
    QFETCH(QString, lines);
    RigheGriglia rs;
    // Each "total@rate" piece gives one line; the total fills both amount fields and the rate
    // keeps its dot.
    for (const QString &l : lines.split(QLatin1Char(';')))
        rs << RigaGriglia{QStringLiteral("x"), QStringLiteral("1,00"), l.section(QLatin1Char('@'), 0, 0),
                          l.section(QLatin1Char('@'), 0, 0), l.section(QLatin1Char('@'), 1)};
    // Lines are sorted by rate before aliquoteDistinte collects the rates that drive the summary.
    ordinaPerAliquota(rs);
    const auto r = spostaInTotale(rs, aliquoteDistinte(rs), false);
    QStringList got, held4;
    for (const auto &v : r.voci) {
        got << QStringList{v.aliquota, v.imponibileTesto(), v.impostaTesto(), v.lordoTesto()}.join(
            QLatin1Char('|'));
        // The tax as held, four decimals with no thousands separator, shows the rounding the
        // two-decimal text hides.
        held4 << v.imposta.toItalianPlain(4);
    }
    QFETCH(QStringList, voci);
    QCOMPARE(got, voci);
    QFETCH(QString, importo);
    QCOMPARE(r.importoTesto(), importo);
    QFETCH(QStringList, imposte4);
    QCOMPARE(held4, imposte4);
}

void TestVatSummary::bollo_data()
{
    QTest::addColumn<QString>("totale"); // one line at 0%
    QTest::addColumn<bool>("alCessionario");
    QTest::addColumn<bool>("bollo");
    QTest::addColumn<QString>("importo");
    QTest::newRow("sotto soglia") << "77,46" << true << false << "77,46";
    // 77,47 is not enough: the stamp applies only above it, from 77,48.
    QTest::newRow("esattamente 77,47") << "77,47" << true << false << "77,47";
    QTest::newRow("77,48 al cedente") << "77,48" << false << true << "77,48";
    // Charged to the customer, the stamp adds 2,00 to the amount due, 77,48 becoming 79,48;
    // charged to the issuer, the amount is unchanged.
    QTest::newRow("77,48 al cessionario") << "77,48" << true << true << "79,48";
    QTest::newRow("122 al cessionario") << "122,00" << true << true << "124,00";
}

void TestVatSummary::bollo()
{
    QFETCH(QString, totale);
    const auto rs = righe({{totale, QStringLiteral("0.00")}});
    QFETCH(bool, alCessionario);
    const auto r = spostaInTotale(rs, aliquoteDistinte(rs), alCessionario);
    QFETCH(bool, bollo);
    QCOMPARE(r.bollo, bollo);
    QFETCH(QString, importo);
    QCOMPARE(r.importoTesto(), importo);
    // The document total stays the lines' total in every row; the stamp shows only in the amount
    // due.
    QCOMPARE(r.totaleDocumento.toItalian(), totale);
}

void TestVatSummary::vuoto()
{
    // No lines and no rates give no entries and no stamp, even with the stamp charged to the
    // customer.
    const auto r = spostaInTotale({}, {}, true);
    QVERIFY(r.voci.isEmpty());
    QVERIFY(!r.bollo);
    QCOMPARE(r.importoTesto(), QStringLiteral("0,00"));
}

void TestVatSummary::soloAliquoteDate()
{
    // Lines whose rate text differs (22.00 vs 22,00 typed by hand) are not merged: the rate list drives
    // the summary and each entry adds only the lines carrying exactly its text.
    const auto rs = righe({{QStringLiteral("10,00"), QStringLiteral("22.00")},
                           {QStringLiteral("5,00"), QStringLiteral("22.00")},
                           {QStringLiteral("7,00"), QStringLiteral("10.00")}});
    const auto r = spostaInTotale(rs, {QStringLiteral("10.00")}, false);
    QCOMPARE(r.voci.size(), 1);
    QCOMPARE(r.voci.at(0).imponibile, data::Money::fromEuros(7));
    // Only the 10.00 line is summarised: 7,00 at 10% gives 0,70 tax, and the 15,00 at 22.00 is
    // left out because 22.00 is not in the list.
    QCOMPARE(r.voci.at(0).imposta, data::Money::fromCents(70));
}

QTEST_GUILESS_MAIN(TestVatSummary)
#include "tst_vat_summary.moc"
