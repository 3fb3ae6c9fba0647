/*
 * Checks the invoice-line helpers that turn typed Italian amounts, quantities and VAT rates into
 * the strings held in the grid and the invoice fields, and the sums, ordering and VAT splitting
 * done over whole grids. Each data-driven pair feeds the rows of a _data function into one call
 * and compares the exact output string, so any change to rounding, separators or the refusal of
 * input shows up here. Amounts use a comma for decimals and accept a full stop only as a thousands
 * separator, while rates are held with a full stop. Input that is no number comes back as typed
 * rather than as zero.
 */
#include "invoicing/decimale.h"
#include "invoicing/fattura_editor_map.h"
#include "invoicing/invoice_lines.h"

#include <QTest>

using namespace invoicing;

class TestInvoiceLines : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void aliquote_data();
    void aliquote();
    void totaleParziale_data();
    void totaleParziale();
    void componiRiga_data();
    void componiRiga();
    void somme();
    void ordinaEFiltra();
    void scorporaAggiungi_data();
    void scorporaAggiungi();
    void cellaModificata_data();
    void cellaModificata();
    void puntoSoloPerLeMigliaia_data();
    void puntoSoloPerLeMigliaia();
};

// Each row gives what was typed, the field form with thousands points and the grid-cell form
// without them.
void TestInvoiceLines::formats_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("campo"); // "#,##0.00"
    QTest::addColumn<QString>("cella"); // "###0.00"

    QTest::newRow("intero") << "2"
                            << "2,00"
                            << "2,00";
    QTest::newRow("migliaia") << "1234,5"
                              << "1.234,50"
                              << "1234,50";
    QTest::newRow("gia raggruppato") << "1.234,50"
                                     << "1.234,50"
                                     << "1234,50";
    // A third decimal is rounded half away from zero, so 0,125 becomes 0,13 and -0,125 becomes
    // -0,13 rather than 0,12.
    QTest::newRow("mezzo centesimo su") << "0,125"
                                        << "0,13"
                                        << "0,13";
    QTest::newRow("negativo mezzo") << "-0,125"
                                    << "-0,13"
                                    << "-0,13";
    QTest::newRow("zero") << "0"
                          << "0,00"
                          << "0,00";
    QTest::newRow("non numero") << "abc"
                                << "abc"
                                << "abc";
    // A full stop that does not separate thousands is no amount: left as typed, for the check to name.
    QTest::newRow("punto decimale") << "12.50"
                                    << "12.50"
                                    << "12.50";
    // Three digits after the point make it a thousands group, so 12.500 reads as twelve thousand
    // five hundred: 12.500,00 in the field and 12500,00 in the cell.
    QTest::newRow("migliaia col punto") << "12.500"
                                        << "12.500,00"
                                        << "12500,00";
    // Empty input stays empty instead of becoming 0,00.
    QTest::newRow("vuoto") << ""
                           << ""
                           << "";
}

// Both formatters get the same typed text, so one row checks the field and cell forms together.
void TestInvoiceLines::formats()
{
    QFETCH(QString, typed);
    QFETCH(QString, campo);
    QCOMPARE(formattaCampoImporto(typed), campo);
    QFETCH(QString, cella);
    QCOMPARE(formattaCella(typed), cella);
}

// Rates come back with two decimals and a full stop, the opposite separator to amounts; text such
// as esente is kept.
void TestInvoiceLines::aliquote_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    QTest::newRow("virgola") << "22,00"
                             << "22.00";
    QTest::newRow("intero") << "4"
                            << "4.00";
    QTest::newRow("punto") << "22.00"
                           << "22.00"; // a dotted rate is a rate, not 2.200
    QTest::newRow("mezzo") << "5,5"
                           << "5.50";
    QTest::newRow("zero") << "0"
                          << "0.00";
    QTest::newRow("testo") << "esente"
                           << "esente";
}

void TestInvoiceLines::aliquote()
{
    QFETCH(QString, typed);
    QFETCH(QString, held);
    QCOMPARE(formattaAliquota(typed), held);
}

// Quantity times unit value, each typed in Italian form, is shown in field form with thousands
// points; an empty factor gives 0,00.
void TestInvoiceLines::totaleParziale_data()
{
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("u");
    QTest::addColumn<QString>("tot");
    QTest::newRow("semplice") << "2,00"
                              << "12,50"
                              << "25,00";
    // 3 × 1.000,00 = 3000, shown as 3.000,00 with the thousands point.
    QTest::newRow("raggruppato") << "3"
                                 << "1.000,00"
                                 << "3.000,00";
    QTest::newRow("quantita vuota") << ""
                                    << "10,00"
                                    << "0,00";
    QTest::newRow("unitario vuoto") << "4"
                                    << ""
                                    << "0,00";
    // 0,15 * 0,15 = 0,0225: shown with two decimals, half away from zero -> 0,02
    QTest::newRow("arrotondamento") << "0,15"
                                    << "0,15"
                                    << "0,02";
    QTest::newRow("mezzo") << "0,5"
                           << "0,05"
                           << "0,03"; // 0,025 -> 0,03
}

void TestInvoiceLines::totaleParziale()
{
    QFETCH(QString, q);
    QFETCH(QString, u);
    QFETCH(QString, tot);
    QCOMPARE(invoicing::totaleParziale(q, u), tot);
}

// componiRiga yields a row only when all five fields are filled; amounts are rewritten in cell
// form and the rate in dotted form.
void TestInvoiceLines::componiRiga_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("row");
    // The comma inside the description is left alone, because only the quantity, unit and total
    // fields are read as amounts.
    QTest::newRow("completa") << QStringList{"Noleggio, 3 giorni", "3,00", "1.234,50", "3.703,50", "22,00"}
                              << true
                              << QStringList{"Noleggio, 3 giorni", "3,00", "1234,50", "3703,50", "22.00"};
    QTest::newRow("aliquota zero") << QStringList{"Bollo", "1", "2", "2", "0"} << true
                                   << QStringList{"Bollo", "1,00", "2,00", "2,00", "0.00"};
    // Any single empty field, text or number, makes componiRiga return no row.
    QTest::newRow("descrizione vuota") << QStringList{"", "1", "2", "2", "22"} << false << QStringList{};
    QTest::newRow("quantita vuota") << QStringList{"x", "", "2", "2", "22"} << false << QStringList{};
    QTest::newRow("unitario vuoto") << QStringList{"x", "1", "", "2", "22"} << false << QStringList{};
    QTest::newRow("totale vuoto") << QStringList{"x", "1", "2", "", "22"} << false << QStringList{};
    QTest::newRow("aliquota vuota") << QStringList{"x", "1", "2", "2", ""} << false << QStringList{};
}

void TestInvoiceLines::componiRiga()
{
    QFETCH(QStringList, fields);
    // Fields go in grid order: description, quantity, unit value, total, rate.
    const auto r = invoicing::componiRiga(fields[0], fields[1], fields[2], fields[3], fields[4]);
    QFETCH(bool, saved);
    QCOMPARE(r.has_value(), saved);
    if (r) {
        QFETCH(QStringList, row);
        QCOMPARE((QStringList{r->descrizione, r->quantita, r->valoreUnitario, r->valoreTotale, r->aliquota}),
                 row);
    }
}

// calcolaSomme adds each numeric column over all rows; an empty cell and text that is no number
// add nothing, so 10,00 + 1234,56 + non so gives 1244,56.
void TestInvoiceLines::somme()
{
    const RigheGriglia righe{{"a", "2,00", "10,00", "20,00", "22.00"},
                             {"b", "", "1234,56", "1234,56", "10.00"},
                             {"c", "1,50", "non so", "0,01", "4.00"}};
    const auto s = calcolaSomme(righe);
    // 2,00 + empty + 1,50 = 3,50; the plain form has no thousands point, as 1254,57 shows.
    QCOMPARE(s.quantita.toItalianPlain(), QStringLiteral("3,50"));
    QCOMPARE(s.valoreUnitario.toItalianPlain(), QStringLiteral("1244,56"));
    QCOMPARE(s.valoreTotale.toItalianPlain(), QStringLiteral("1254,57"));
    // An empty grid sums to a default Money value.
    QCOMPARE(calcolaSomme({}).valoreTotale, data::Money());
}

// ordinaPerAliquota sorts the rows in place by rate, highest first, comparing numbers and keeping
// the input order among equal rates.
void TestInvoiceLines::ordinaEFiltra()
{
    RigheGriglia righe{{"a", "1,00", "1,00", "1,00", "10.00"}, {"b", "1,00", "1,00", "1,00", "22.00"},
                       {"c", "1,00", "1,00", "1,00", "4.00"},  {"d", "1,00", "1,00", "1,00", "22.00"},
                       {"e", "1,00", "1,00", "1,00", "0.00"},  {"f", "1,00", "1,00", "1,00", "5.00"}};
    ordinaPerAliquota(righe);
    QStringList order;
    for (const auto &r : righe)
        order << r.descrizione;
    // numbers as numbers (5 after 10 would be a text sort), stable within a rate
    QCOMPARE(order, (QStringList{"b", "d", "a", "f", "c", "e"}));
    // aliquoteDistinte lists each rate once, highest first; an empty grid gives an empty list.
    QCOMPARE(aliquoteDistinte(righe), (QStringList{"22.00", "10.00", "5.00", "4.00", "0.00"}));
    QCOMPARE(aliquoteDistinte({}), QStringList{});

    // A row with an empty rate contributes no entry.
    RigheGriglia conVuota{{"x", "1", "1", "1", ""}, {"y", "1", "1", "1", "22.00"}};
    QCOMPARE(aliquoteDistinte(conVuota), QStringList{"22.00"});
}

// Each row starts from a gross unit price; scorporaIva takes the VAT out as unit / (1 + rate/100),
// and aggiungiIva puts it back onto the net row.
void TestInvoiceLines::scorporaAggiungi_data()
{
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("unitNetto");
    QTest::addColumn<QString>("totNetto");
    QTest::addColumn<QString>("unitLordo"); // after "Aggiungi Iva" on the net row

    QTest::newRow("122 al 22") << "1,00"
                               << "122,00"
                               << "22.00"
                               << "100,00"
                               << "100,00"
                               << "122,00";
    // Quantity only scales the total: 122 / 1.22 = 100 per unit, and 3 × 100 = 300.
    QTest::newRow("quantita 3") << "3,00"
                                << "122,00"
                                << "22.00"
                                << "100,00"
                                << "300,00"
                                << "122,00";
    // At 0.00 the net equals the gross, 50,00, and the total is 2 × 50 = 100,00.
    QTest::newRow("aliquota zero") << "2,00"
                                   << "50,00"
                                   << "0.00"
                                   << "50,00"
                                   << "100,00"
                                   << "50,00";
    QTest::newRow("10 per cento") << "1,00"
                                  << "11,00"
                                  << "10.00"
                                  << "10,00"
                                  << "10,00"
                                  << "11,00";
    // 1500 / 1.22 = 1229.5081...: shown 1229,51 without a thousands point (it would reach the file).
    QTest::newRow("migliaia") << "2,00"
                              << "1500,00"
                              << "22.00"
                              << "1229,51"
                              << "2459,02"
                              << "1500,00";
    // 10 / 1.04 = 9.615384... -> VAT share 0.3846, net 9.6154 shown 9,62; back: 9.62 * 1.04 = 10.0048 ->
    // 10,00
    QTest::newRow("4 per cento") << "1,00"
                                 << "10,00"
                                 << "4.00"
                                 << "9,62"
                                 << "9,62"
                                 << "10,00";
}

void TestInvoiceLines::scorporaAggiungi()
{
    QFETCH(QString, q);
    QFETCH(QString, unit);
    QFETCH(QString, rate);
    // The total cell starts as 0,00, so the expected totals show that scorporaIva recomputes it
    // from quantity and net unit rather than keeping it.
    const RigheGriglia righe{{"x", q, unit, QStringLiteral("0,00"), rate}};
    const auto netto = scorporaIva(righe);
    QFETCH(QString, unitNetto);
    QCOMPARE(netto.at(0).valoreUnitario, unitNetto);
    QFETCH(QString, totNetto);
    QCOMPARE(netto.at(0).valoreTotale, totNetto);
    // Rate and quantity must pass through unchanged.
    QCOMPARE(netto.at(0).aliquota, rate);
    QCOMPARE(netto.at(0).quantita, q);
    // aggiungiIva works on the rounded net row, not on the original gross input.
    const auto lordo = aggiungiIva(netto);
    QFETCH(QString, unitLordo);
    QCOMPARE(lordo.at(0).valoreUnitario, unitLordo);
}

// Columns follow the grid: 1 description, 2 quantity, 3 unit value, 4 total, 5 rate; the
// description is never parsed, even when it looks like a number.
void TestInvoiceLines::cellaModificata_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("descrizione numerica") << 1 << "2024"
                                          << "2024";
    QTest::newRow("quantita") << 2 << "3"
                              << "3,00";
    // 1.250,5 loses its thousands point and gains a second decimal, the cell form.
    QTest::newRow("unitario") << 3 << "1.250,5"
                              << "1250,50";
    // Text in an amount column is written back as typed.
    QTest::newRow("totale testo") << 4 << "boh"
                                  << "boh";
    QTest::newRow("aliquota") << 5 << "10,00"
                              << "10.00";
    QTest::newRow("aliquota intera") << 5 << "4"
                                     << "4.00";
}

void TestInvoiceLines::cellaModificata()
{
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QCOMPARE(valoreCellaModificata(col, typed), written);
}

QTEST_GUILESS_MAIN(TestInvoiceLines)
// Quantities and unit values keep up to eight decimals, with the same rule for the full stop as the
// amounts; a cell that breaks it is named before anything is written.
void TestInvoiceLines::puntoSoloPerLeMigliaia_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qlonglong>("unita"); // -1: refused
    // unita is the value times 10^8: 1234,5 gives 123450000000 and 12.500 gives 1250000000000.
    QTest::newRow("raggruppato") << "1.234,5" << 123450000000LL;
    QTest::newRow("migliaia") << "12.500" << 1250000000000LL;
    QTest::newRow("otto decimali") << "0,33333333" << 33333333LL;
    // Each of these breaks the full-stop rule and is refused, so unita is -1.
    QTest::newRow("punto decimale") << "12.50" << -1LL;
    QTest::newRow("punti ovunque") << "1.2.3" << -1LL;
    QTest::newRow("gruppo lungo") << "1.0000" << -1LL;
    QTest::newRow("punto iniziale") << ".5" << -1LL;
}

void TestInvoiceLines::puntoSoloPerLeMigliaia()
{
    QFETCH(QString, typed);
    QFETCH(qlonglong, unita);
    const auto d = Decimale::parse(typed);
    QCOMPARE(d.has_value(), unita >= 0);
    if (d)
        QCOMPARE(qlonglong(d->unita()), unita);
    // The same text used as a quantity must make celleNonValide name row 1 and the typed value
    // when refused, and name nothing when it parses.
    const RigheGriglia righe{RigaGriglia{QStringLiteral("noleggio"), typed, QStringLiteral("10,00"),
                                         QStringLiteral("10,00"), QStringLiteral("22.00")}};
    QCOMPARE(celleNonValide(righe),
             unita >= 0 ? QStringList{} : QStringList{QStringLiteral("riga 1: quantità \"%1\"").arg(typed)});
}

#include "tst_invoice_lines.moc"
