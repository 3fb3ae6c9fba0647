// The arithmetic of a rental as tables: days between exit and agreed return, the days box read as
// a whole number (half to even), the total from the boxes, kilometres driven, the fuel level.
#include "rental/pricing.h"

#include <QtTest>

using data::Money;

// Table-driven QtTest checks of the rental arithmetic: each *_data slot lists rows, and its
// partner slot fetches the same columns in the same order and compares the function's result. Day
// counts come from a dd/MM/yyyy exit date and a return date with an optional hh:mm. The days box
// is a lenient number read with a point as decimal separator, while the money boxes use the
// Italian comma and thousand points. Totals are compared both in ten-thousandth units and as
// Italian text, so four-decimal precision and cent display are checked apart. A refusal is checked
// by the box it names and by a message beginning "ATTENZIONE!!".
class TestPricing : public QObject
{
    Q_OBJECT

private slots:
    void giorni_data()
    {
        // The exit column carries a date only, the return a date with an optional hh:mm; both are
        // read day first.
        QTest::addColumn<QString>("uscita");
        QTest::addColumn<QString>("rientro");
        QTest::addColumn<qint64>("giorni");
        // Out at 09:00 and back at 18:00 the same day is a day of rental, not none.
        QTest::newRow("same day is one day") << "10/03/2024"
                                             << "10/03/2024 18:00" << qint64(1);
        QTest::newRow("same day, date only") << "01/03/2024"
                                             << "01/03/2024" << qint64(1);
        // Only calendar dates are subtracted: 10/03 to 11/03 is one day whatever the return hour,
        // which the next row pushes to 23:59.
        QTest::newRow("next day, earlier hour") << "10/03/2024"
                                                << "11/03/2024 08:00" << qint64(1);
        QTest::newRow("hours do not count") << "10/03/2024"
                                            << "11/03/2024 23:59" << qint64(1);
        // 28/01 to 03/02 is the 3 days left in January (29, 30, 31) plus 3 in February, so 6.
        QTest::newRow("across a month") << "28/01/2024"
                                        << "03/02/2024 10:00" << qint64(6);
        // 2024 has a 29 February, so two days; the 2023 row after it gives one.
        QTest::newRow("leap day") << "28/02/2024"
                                  << "01/03/2024 10:00" << qint64(2);
        QTest::newRow("no leap day") << "28/02/2023"
                                     << "01/03/2023 10:00" << qint64(1);
        QTest::newRow("across the year") << "30/12/2023"
                                         << "02/01/2024 09:00" << qint64(3);
        QTest::newRow("date without hour") << "01/03/2024"
                                           << "08/03/2024" << qint64(7);
        // Only a zero difference is raised to one day: a return three days before exit stays -3
        // and is still a value, not a refusal.
        QTest::newRow("return before exit") << "10/03/2024"
                                            << "07/03/2024 10:00" << qint64(-3);
    }
    // has_value is verified before dereferencing, so an unreadable pair fails as a verification
    // rather than a crash.
    void giorni()
    {
        QFETCH(QString, uscita);
        QFETCH(QString, rientro);
        QFETCH(qint64, giorni);
        const auto g = rental::giorniNoleggio(uscita, rientro);
        QVERIFY(g.has_value());
        QCOMPARE(*g, giorni);
    }

    // Each row breaks one side: empty text, an impossible date (April has 30 days), an hour past
    // 23, or month-first order, which makes 31 a month number.
    void giorniUnreadable_data()
    {
        QTest::addColumn<QString>("uscita");
        QTest::addColumn<QString>("rientro");
        QTest::newRow("empty exit") << ""
                                    << "11/03/2024 10:00";
        QTest::newRow("empty return") << "10/03/2024"
                                      << "";
        QTest::newRow("31 April") << "31/04/2024"
                                  << "11/05/2024 10:00";
        QTest::newRow("return hour 25") << "10/03/2024"
                                        << "11/03/2024 25:00";
        QTest::newRow("month first") << "03/31/2024"
                                     << "04/02/2024 10:00";
    }
    void giorniUnreadable()
    {
        QFETCH(QString, uscita);
        QFETCH(QString, rientro);
        QVERIFY(!rental::giorniNoleggio(uscita, rientro).has_value());
    }

    // The days box is read leniently: leading blanks are skipped, reading stops at the first
    // character that cannot continue the number, and text with no number at all reads as 0 and
    // still counts as read. Only a number too large is refused.
    void giorniInteri_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("giorni");
        QTest::newRow("empty") << "" << true << qint64(0);
        QTest::newRow("whole") << "3" << true << qint64(3);
        // Exact halves go to the even neighbour: 2.5 to 2, 3.5 to 4, 0.5 to 0, -2.5 to -2. A value
        // off the half by 1e-10 rounds to the nearest instead, so the fraction must be kept
        // precisely enough to tell the two apart.
        QTest::newRow("half to even, down") << "2.5" << true << qint64(2);
        QTest::newRow("half to even, up") << "3.5" << true << qint64(4);
        QTest::newRow("half of zero") << "0.5" << true << qint64(0);
        QTest::newRow("just above half") << "2.5000000001" << true << qint64(3);
        QTest::newRow("just below half") << "2.4999999999" << true << qint64(2);
        QTest::newRow("negative half") << "-2.5" << true << qint64(-2);
        QTest::newRow("negative") << "-3" << true << qint64(-3);
        QTest::newRow("leading blanks") << "  4" << true << qint64(4);
        QTest::newRow("text after") << "7 giorni" << true << qint64(7);
        // Here the point is the decimal separator and a comma ends the number, so 2,9 reads as 2,
        // neither 2.9 nor 3.
        QTest::newRow("comma stops the number") << "2,9" << true << qint64(2);
        QTest::newRow("letters") << "abc" << true << qint64(0);
        QTest::newRow("leading zeros") << "007" << true << qint64(7);
        // Eleven digits are refused, so the row's day value is never compared.
        QTest::newRow("too many") << "99999999999" << false << qint64(0);
    }
    void giorniInteri()
    {
        QFETCH(QString, testo);
        QFETCH(bool, ok);
        QFETCH(qint64, giorni);
        const auto g = rental::giorniInteri(testo);
        // Presence is compared first; the value matters only for rows that were read.
        QCOMPARE(g.has_value(), ok);
        if (ok)
            QCOMPARE(*g, giorni);
    }

    // Days use the days-box reading (point decimal, half to even); tariff, extras and down payment
    // are Italian money text. Total = days x tariff + extras - down payment, in ten-thousandths.
    // Worked: 3 x 45,00 + 10,00 - 20,00 = 125,00, which is 1250000 units.
    void totale_data()
    {
        QTest::addColumn<QString>("giorni");
        QTest::addColumn<QString>("tariffa");
        QTest::addColumn<QString>("spese");
        QTest::addColumn<QString>("caparra");
        QTest::addColumn<qint64>("unita"); // ten-thousandths
        QTest::addColumn<QString>("mostrato");
        QTest::newRow("the worked example") << "3"
                                            << "45,00"
                                            << "10,00"
                                            << "20,00" << qint64(1250000) << "125,00";
        QTest::newRow("empty down payment is 0") << "3"
                                                 << "45,00"
                                                 << "10,00"
                                                 << "" << qint64(1450000) << "145,00";
        // Points group thousands in money boxes: 1.250,00 is 1250 euros, and twice that is shown
        // back with the point as 2.500,00.
        QTest::newRow("thousands") << "2"
                                   << "1.250,00"
                                   << "0,00"
                                   << "0,00" << qint64(25000000) << "2.500,00";
        // The day count is rounded before multiplying: 2.5 days charges 2 x 100,00, not 250,00,
        // and 3.5 days charges 4.
        QTest::newRow("half day rounds to even") << "2.5"
                                                 << "100,00"
                                                 << "0,00"
                                                 << "0,00" << qint64(2000000) << "200,00";
        QTest::newRow("three and a half days") << "3.5"
                                               << "100,00"
                                               << "0,00"
                                               << "0,00" << qint64(4000000) << "400,00";
        // 3 x 0,3333 keeps all four decimals, 9999 units, while the text is rounded to the cent,
        // 1,00.
        QTest::newRow("four decimals kept") << "3"
                                            << "0,3333"
                                            << "0,00"
                                            << "0,00" << qint64(9999) << "1,00";
        // A rental is charged at least one day.
        QTest::newRow("no days: one day charged") << "0"
                                                  << "45,00"
                                                  << "12,50"
                                                  << "0,00" << qint64(575000) << "57,50";
        // 0.5 rounds to 0 days, and then the one-day minimum applies: 45,00.
        QTest::newRow("half of zero: one day charged") << "0.5"
                                                       << "45,00"
                                                       << "0,00"
                                                       << "0,00" << qint64(450000) << "45,00";
        // A down payment larger than the price is not refused: the total simply goes negative,
        // 30,00 - 50,00 = -20,00.
        QTest::newRow("down payment above price") << "1"
                                                  << "30,00"
                                                  << "0,00"
                                                  << "50,00" << qint64(-200000) << "-20,00";
        // 3 x 33,33 = 99,99, and adding 0,01 gives exactly 100,00 with no loss in the units.
        QTest::newRow("cents exact") << "3"
                                     << "33,33"
                                     << "0,01"
                                     << "0,00" << qint64(1000000) << "100,00";
    }
    void totale()
    {
        QFETCH(QString, giorni);
        QFETCH(QString, tariffa);
        QFETCH(QString, spese);
        QFETCH(QString, caparra);
        QFETCH(qint64, unita);
        QFETCH(QString, mostrato);
        // The message is printed if no total comes back, and it must be empty when a total is
        // produced.
        const auto p = rental::calcolaTotale(giorni, tariffa, spese, caparra);
        QVERIFY2(p.totale.has_value(), qPrintable(p.messaggio));
        QCOMPARE(p.totale->units(), unita);
        QCOMPARE(p.totale->toItalian(), mostrato);
        QVERIFY(p.messaggio.isEmpty());
    }

    // The box column names the box blamed for the refusal: Text2(0) for the tariff, Text2(2) for
    // extras, Text2(5) for the down payment, Text2(1) for days. An empty or blank tariff or extras
    // is refused, unlike an empty down payment, which reads as 0.
    void totaleRefused_data()
    {
        QTest::addColumn<QString>("giorni");
        QTest::addColumn<QString>("tariffa");
        QTest::addColumn<QString>("spese");
        QTest::addColumn<QString>("caparra");
        QTest::addColumn<QString>("box");
        QTest::newRow("empty tariff") << "3"
                                      << ""
                                      << "0,00"
                                      << "0,00"
                                      << "Text2(0)";
        QTest::newRow("blank tariff") << "3"
                                      << "  "
                                      << "0,00"
                                      << "0,00"
                                      << "Text2(0)";
        QTest::newRow("letters in tariff") << "3"
                                           << "45,x0"
                                           << "0,00"
                                           << "0,00"
                                           << "Text2(0)";
        QTest::newRow("two commas in tariff") << "3"
                                              << "4,5,0"
                                              << "0,00"
                                              << "0,00"
                                              << "Text2(0)";
        QTest::newRow("empty extras") << "3"
                                      << "45,00"
                                      << ""
                                      << "0,00"
                                      << "Text2(2)";
        QTest::newRow("bad extras") << "3"
                                    << "45,00"
                                    << "dieci"
                                    << "0,00"
                                    << "Text2(2)";
        QTest::newRow("bad down payment") << "3"
                                          << "45,00"
                                          << "0,00"
                                          << "1,2,3"
                                          << "Text2(5)";
        // The days box reads -2 as a number, yet a total for negative days is refused and blames
        // the days box.
        QTest::newRow("negative days") << "-2"
                                       << "10,00"
                                       << "0,00"
                                       << "0,00"
                                       << "Text2(1)";
        QTest::newRow("days beyond reason") << "99999999999"
                                            << "45,00"
                                            << "0,00"
                                            << "0,00"
                                            << "Text2(1)";
        // 1,000,000,000 days x 90.000.000,00 is 9 x 10^16 euros, or 9 x 10^20 ten-thousandth
        // units, past the signed 64-bit range; the refusal names the days box, not the tariff.
        QTest::newRow("total overflows") << "1000000000"
                                         << "90.000.000,00"
                                         << "0,00"
                                         << "0,00"
                                         << "Text2(1)";
    }
    void totaleRefused()
    {
        QFETCH(QString, giorni);
        QFETCH(QString, tariffa);
        QFETCH(QString, spese);
        QFETCH(QString, caparra);
        QFETCH(QString, box);
        const auto p = rental::calcolaTotale(giorni, tariffa, spese, caparra);
        QVERIFY(!p.totale.has_value());
        QCOMPARE(p.box, box);
        QVERIFY(p.messaggio.startsWith(QStringLiteral("ATTENZIONE!!")));
    }

    // A final reading of 0 means not recorded, so it is accepted but gives no distance. A reading
    // below the start is refused, and equal readings give 0 km.
    void km_data()
    {
        QTest::addColumn<qint64>("iniziali");
        QTest::addColumn<qint64>("finali");
        QTest::addColumn<bool>("accettabili");
        QTest::addColumn<qint64>("percorsi"); // -1 = none
        QTest::newRow("not recorded") << qint64(12000) << qint64(0) << true << qint64(-1);
        QTest::newRow("driven") << qint64(12000) << qint64(12350) << true << qint64(350);
        QTest::newRow("not moved") << qint64(12000) << qint64(12000) << true << qint64(0);
        QTest::newRow("below start") << qint64(12000) << qint64(11999) << false << qint64(-1);
        // With a start of 0, any positive final reading counts as driven; 0 is special only on the
        // final side.
        QTest::newRow("new vehicle") << qint64(0) << qint64(15) << true << qint64(15);
    }
    void km()
    {
        QFETCH(qint64, iniziali);
        QFETCH(qint64, finali);
        QFETCH(bool, accettabili);
        QFETCH(qint64, percorsi);
        QCOMPARE(rental::kmFinaliAccettabili(iniziali, finali), accettabili);
        const auto p = rental::calcolaKmPercorsi(iniziali, finali);
        QCOMPARE(p.has_value(), percorsi >= 0);
        if (p)
            QCOMPARE(*p, percorsi);
    }

    // Kilometres accept only plain digits once surrounding blanks are trimmed. Empty reads as 0,
    // while a thousands point, a letter or a sign is refused.
    void leggiKm_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<qint64>("km"); // -1 = refused
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("digits") << "12345" << qint64(12345);
        QTest::newRow("blanks") << " 12 " << qint64(12);
        QTest::newRow("grouped") << "12.345" << qint64(-1);
        QTest::newRow("letters") << "12a" << qint64(-1);
        QTest::newRow("negative") << "-5" << qint64(-1);
    }
    void leggiKm()
    {
        QFETCH(QString, testo);
        QFETCH(qint64, km);
        const auto v = rental::leggiKm(testo);
        QCOMPARE(v.has_value(), km >= 0);
        if (v)
            QCOMPARE(*v, km);
    }

    // The excess kilometres at the return: 3 days, tariff 40,00, 100 km a day included unless
    // the allowance is empty. The charge is exact and rounded once, to the cent.
    void eccedenza_data()
    {
        // Included km = per-day allowance x days (300 here); km beyond = driven - included, never
        // below 0; charge = km beyond x per-km amount. The per-km amount is either money text or a
        // percentage of the 40,00 tariff. For example, 437 km gives 137 beyond, and 137 x 0,25 =
        // 34,25.
        QTest::addColumn<qint64>("percorsi");
        QTest::addColumn<QString>("inclusiAlGiorno"); // "" = unlimited
        QTest::addColumn<qint64>("giorni");
        QTest::addColumn<QString>("kmEccedenza");
        QTest::addColumn<qint64>("inclusi"); // -1 = unlimited
        QTest::addColumn<qint64>("oltre");
        QTest::addColumn<QString>("addebito");

        QTest::newRow("illimitati") << qint64(5000) << "" << qint64(3) << "0,25" << qint64(-1) << qint64(0)
                                    << "0,00";
        QTest::newRow("sotto") << qint64(250) << "100" << qint64(3) << "0,25" << qint64(300) << qint64(0)
                               << "0,00";
        // Exactly at the allowance, nothing is beyond.
        QTest::newRow("esattamente al limite")
            << qint64(300) << "100" << qint64(3) << "0,25" << qint64(300) << qint64(0) << "0,00";
        QTest::newRow("oltre") << qint64(437) << "100" << qint64(3) << "0,25" << qint64(300) << qint64(137)
                               << "34,25";
        QTest::newRow("importo con migliaia")
            << qint64(301) << "100" << qint64(3) << "1.000,00" << qint64(300) << qint64(1) << "1.000,00";
        // 10% of 40,00 = 4,00 a kilometre.
        QTest::newRow("percentuale") << qint64(310) << "100" << qint64(3) << "10%" << qint64(300)
                                     << qint64(10) << "40,00";
        // 12,5% of 40,00 = 5,00; 0,3% of 40,00 = 0,12 a km, 7 km = 0,84.
        QTest::newRow("percentuale decimale")
            << qint64(302) << "100" << qint64(3) << "12,5 %" << qint64(300) << qint64(2) << "10,00";
        QTest::newRow("percentuale piccola")
            << qint64(307) << "100" << qint64(3) << "0,3%" << qint64(300) << qint64(7) << "0,84";
        // 0,125 a km x 3 km = 0,375: rounded once to 0,38 (not 0,13 x 3 = 0,39).
        QTest::newRow("arrotondato una volta")
            << qint64(303) << "100" << qint64(3) << "0,125" << qint64(300) << qint64(3) << "0,38";
        // No days, nothing included: every kilometre is beyond; negative days count as none too.
        QTest::newRow("zero giorni") << qint64(20) << "100" << qint64(0) << "0,50" << qint64(0) << qint64(20)
                                     << "10,00";
        QTest::newRow("giorni negativi")
            << qint64(20) << "100" << qint64(-2) << "0,50" << qint64(0) << qint64(20) << "10,00";
        // An empty per-km amount reads as zero rather than being refused: 100 km beyond still
        // costs 0,00.
        QTest::newRow("eccedenza vuota")
            << qint64(400) << "100" << qint64(3) << "" << qint64(300) << qint64(100) << "0,00";
        // With no allowance the charge is not read at all, readable or not.
        QTest::newRow("illimitati, eccedenza illeggibile")
            << qint64(900) << "" << qint64(3) << "abc" << qint64(-1) << qint64(0) << "0,00";
    }

    void eccedenza()
    {
        QFETCH(qint64, percorsi);
        QFETCH(QString, inclusiAlGiorno);
        QFETCH(qint64, giorni);
        QFETCH(QString, kmEccedenza);
        QFETCH(qint64, inclusi);
        QFETCH(qint64, oltre);
        QFETCH(QString, addebito);
        // An empty column means no allowance (nullopt, unlimited); otherwise the number is the
        // per-day allowance.
        const std::optional<qint64> alGiorno =
            inclusiAlGiorno.isEmpty() ? std::nullopt : std::optional<qint64>(inclusiAlGiorno.toLongLong());
        const rental::Eccedenza e =
            rental::eccedenzaKm(percorsi, alGiorno, giorni, kmEccedenza, Money::fromEuros(40));
        QVERIFY2(e.ok(), qPrintable(e.messaggio));
        QCOMPARE(e.percorsi, percorsi);
        // value_or(-1) lets the table's -1 match an unlimited allowance.
        QCOMPARE(e.inclusi.value_or(-1), inclusi);
        QCOMPARE(e.oltre, oltre);
        QCOMPARE(e.addebito.toItalian(), addebito);
        // Comparing the charge with itself rounded to two decimals proves it holds whole cents,
        // not the exact product.
        QCOMPARE(e.addebito, e.addebito.rounded(2));
    }

    // Refusals name Text3(0), the per-km box, except a percentage with no readable tariff, which
    // names the tariff box Text2(0). A percent sign is accepted only at the end of a number with
    // at least one digit, and a negative amount is refused with or without it.
    void eccedenzaRefused_data()
    {
        QTest::addColumn<QString>("kmEccedenza");
        QTest::addColumn<QString>("tariffa"); // "" = a tariff that could not be read
        QTest::addColumn<QString>("box");
        QTest::newRow("lettere") << "abc"
                                 << "40,00"
                                 << "Text3(0)";
        QTest::newRow("due virgole") << "0,2,5"
                                     << "40,00"
                                     << "Text3(0)";
        QTest::newRow("solo percento") << "%"
                                       << "40,00"
                                       << "Text3(0)";
        QTest::newRow("percento in mezzo") << "1%0"
                                           << "40,00"
                                           << "Text3(0)";
        QTest::newRow("negativo") << "-0,25"
                                  << "40,00"
                                  << "Text3(0)";
        QTest::newRow("percentuale negativa") << "-10%"
                                              << "40,00"
                                              << "Text3(0)";
        QTest::newRow("percentuale senza tariffa") << "10%"
                                                   << ""
                                                   << "Text2(0)";
        QTest::newRow("troppo grande") << "900.000.000.000.000,00"
                                       << "40,00"
                                       << "Text3(0)";
    }

    void eccedenzaRefused()
    {
        QFETCH(QString, kmEccedenza);
        QFETCH(QString, tariffa);
        QFETCH(QString, box);
        // An empty tariff column yields a tariff of minus one unit; every other row parses 40,00.
        const Money t = tariffa.isEmpty() ? Money::fromUnits(-1) : *Money::parse(tariffa);
        // 1,000,000 km against 300 included leaves 999,700 beyond, so any accepted amount would
        // charge something; the zero charge checked below can only come from the refusal.
        const rental::Eccedenza e = rental::eccedenzaKm(1'000'000, 100, 3, kmEccedenza, t);
        QVERIFY(!e.ok());
        QVERIFY(e.messaggio.startsWith(QStringLiteral("ATTENZIONE!!")));
        QCOMPARE(e.box, box);
        QVERIFY(e.addebito.isZero());
    }

    // The fuel level is n/4 with n from 0 to 4 and nothing around it. Another denominator, a bare
    // digit or a trailing blank is invalid, while empty means not recorded and passes.
    void serbatoio_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("valido");
        QTest::newRow("empty: not recorded") << "" << true;
        QTest::newRow("empty tank") << "0/4" << true;
        QTest::newRow("full") << "4/4" << true;
        QTest::newRow("three quarters") << "3/4" << true;
        QTest::newRow("five quarters") << "5/4" << false;
        QTest::newRow("wrong denominator") << "3/5" << false;
        QTest::newRow("digit only") << "3" << false;
        QTest::newRow("letter") << "a/4" << false;
        QTest::newRow("trailing blank") << "2/4 " << false;
    }
    void serbatoio()
    {
        QFETCH(QString, testo);
        QFETCH(bool, valido);
        QCOMPARE(rental::serbatoioValido(testo), valido);
    }

    // serbatoioDaCifra turns a digit into quarter text, and '3' gives 3/4. The digit '5' still
    // yields text, which serbatoioValido then refuses, so the range is judged at validation rather
    // than when building.
    void serbatoioFromDigit()
    {
        QCOMPARE(rental::serbatoioDaCifra(QLatin1Char('3')), QStringLiteral("3/4"));
        QVERIFY(rental::serbatoioValido(rental::serbatoioDaCifra(QLatin1Char('4'))));
        QVERIFY(!rental::serbatoioValido(rental::serbatoioDaCifra(QLatin1Char('5'))));
        QCOMPARE(rental::messaggioSerbatoio(),
                 QStringLiteral("ATTENZIONE!! Indicazione Benzina non corretta"));
    }
};

QTEST_GUILESS_MAIN(TestPricing)
#include "tst_pricing.moc"
