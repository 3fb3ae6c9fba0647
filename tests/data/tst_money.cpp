/*
 * Tests data::Money and the text helpers in data::fmt: Italian-style parsing and printing of
 * amounts, rounding modes, scaled multiplication, date and time conversions to and from the stored
 * forms, capitalisation of names, and lenient number reading. As the tables show, Money counts
 * ten-thousandths of a euro: 1,00 is 10000 units and 0,0001 is 1. Each data-driven case pairs a
 * _data slot that fills rows with a slot of the same name that reads them through QFETCH and
 * QTEST.
 */
#include "data/format.h"
#include "data/money.h"

#include <QTest>

using data::Money;

class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    // Accepted text has an optional sign, an optional euro sign, a comma for decimals, and full
    // stops only between groups of exactly three digits after a first group of one to three. Empty
    // text means zero. A fifth decimal rounds half away from zero: 0,00005 is half a unit and
    // becomes 1, and -0,00005 becomes -1.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qlonglong>("units");
        QTest::newRow("grouped") << "1.250,00" << true << 12500000LL;
        QTest::newRow("plain") << "1250,5" << true << 12505000LL;
        QTest::newRow("negative") << "-12,50" << true << -125000LL;
        QTest::newRow("plus") << "+3" << true << 30000LL;
        QTest::newRow("empty is zero") << "" << true << 0LL;
        QTest::newRow("only decimals") << ",5" << true << 5000LL;
        QTest::newRow("four decimals") << "0,0001" << true << 1LL;
        QTest::newRow("fifth decimal rounds half away") << "0,00005" << true << 1LL;
        QTest::newRow("negative fifth decimal") << "-0,00005" << true << -1LL;
        QTest::newRow("euro sign") << "€ 1.234,50" << true << 12345000LL;
        QTest::newRow("letters") << "12,5a" << false << 0LL;
        QTest::newRow("two commas") << "1,2,3" << false << 0LL;
        QTest::newRow("point after comma") << "1,2.3" << false << 0LL;
        QTest::newRow("sign inside") << "1-2" << false << 0LL;
        // A full stop is taken only where it separates thousands.
        QTest::newRow("thousands without decimals") << "12.500" << true << 125000000LL;
        // The ,999 is 9990 units, added to 1000000 times 10000.
        QTest::newRow("millions") << "1.000.000,999" << true << 10000009990LL;
        QTest::newRow("negative grouped") << "-1.250,5" << true << -12505000LL;
        QTest::newRow("decimal point") << "12.50" << false << 0LL;
        QTest::newRow("decimal point, one digit") << "0.5" << false << 0LL;
        QTest::newRow("stops everywhere") << "1.2.3" << false << 0LL;
        QTest::newRow("last group short") << "1250.000.0" << false << 0LL;
        QTest::newRow("group too long") << "1.0000" << false << 0LL;
        QTest::newRow("first group too long") << "1234.567" << false << 0LL;
        QTest::newRow("leading stop") << ".500" << false << 0LL;
        QTest::newRow("two stops together") << "1..000" << false << 0LL;
        QTest::newRow("trailing stop") << "1250." << false << 0LL;
        QTest::newRow("stop before comma") << "12.,50" << false << 0LL;
        QTest::newRow("euro sign, decimal point") << "€ 12.50" << false << 0LL;
    }

    // What the operator typed, what a "#,##0.00" box then shows and what is stored from it: one
    // value, rounded once.
    void shownAsStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qlonglong>("stored");
        QTest::newRow("thousands") << "1.250"
                                   << "1.250,00" << 12500000LL;
        QTest::newRow("plain") << "1250,5"
                               << "1.250,50" << 12505000LL;
        QTest::newRow("third decimal up") << "1.000.000,999"
                                          << "1.000.001,00" << 10000010000LL;
        QTest::newRow("third decimal down") << "12,344"
                                            << "12,34" << 123400LL;
        QTest::newRow("half a cent") << "0,005"
                                     << "0,01" << 100LL;
        QTest::newRow("negative half a cent") << "-0,005"
                                              << "-0,01" << -100LL;
        QTest::newRow("empty") << ""
                               << "0,00" << 0LL;
    }
    // toItalian prints two decimals rounded half away from zero, and rounded(2) must land on the
    // same value. For example, 1.000.000,999 is 10000009990 units, which rounds to 10000010000 and
    // prints as 1.000.001,00. Parsing that printed text then gives back the stored units.
    void shownAsStored()
    {
        QFETCH(QString, typed);
        const auto m = Money::parse(typed);
        QVERIFY(m.has_value());
        QTEST(m->toItalian(), "shown");
        QTEST(qlonglong(m->rounded(2).units()), "stored");
        // Reading back what is shown gives what is stored.
        QTEST(qlonglong(Money::parse(m->toItalian())->units()), "stored");
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qlonglong, units);
        const auto m = Money::parse(text);
        QCOMPARE(m.has_value(), ok);
        // Units are compared only when parsing succeeds; a failing row's units column is not read.
        if (ok)
            QCOMPARE(m->units(), units);
    }

    // Four printings of one amount, all at two decimals: grouped with full stops, plain without
    // grouping, with the euro sign after any minus, and with a decimal point. 12350 units is
    // 1,235, a tie that goes to 1,24. -49 units rounds to zero and prints without a minus sign.
    void format_data()
    {
        QTest::addColumn<qlonglong>("units");
        QTest::addColumn<QString>("italian");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("dot");
        QTest::newRow("zero") << 0LL << "0,00"
                              << "0,00"
                              << "€ 0,00"
                              << "0.00";
        QTest::newRow("thousands") << 12345000LL << "1.234,50"
                                   << "1234,50"
                                   << "€ 1.234,50"
                                   << "1234.50";
        QTest::newRow("millions") << 12345678900LL << "1.234.567,89"
                                  << "1234567,89"
                                  << "€ 1.234.567,89"
                                  << "1234567.89";
        QTest::newRow("negative") << -5000LL << "-0,50"
                                  << "-0,50"
                                  << "-€ 0,50"
                                  << "-0.50";
        QTest::newRow("half away from zero") << 12350LL << "1,24"
                                             << "1,24"
                                             << "€ 1,24"
                                             << "1.24";
        QTest::newRow("negative half away") << -12350LL << "-1,24"
                                            << "-1,24"
                                            << "-€ 1,24"
                                            << "-1.24";
        QTest::newRow("rounds to zero") << -49LL << "0,00"
                                        << "0,00"
                                        << "€ 0,00"
                                        << "0.00";
    }
    void format()
    {
        QFETCH(qlonglong, units);
        const Money m = Money::fromUnits(units);
        QTEST(m.toItalian(), "italian");
        QTEST(m.toItalianPlain(), "plain");
        QTEST(m.toCurrency(), "currency");
        QTEST(m.toDotString(), "dot");
    }

    void rounding()
    {
        // Half to even keeps ties on the even digit; half away from zero always goes outwards.
        // 0,0150 and 0,0250 to two decimals: ties.
        QCOMPARE(Money::fromUnits(150).roundedHalfEven(2).units(), 200);
        QCOMPARE(Money::fromUnits(250).roundedHalfEven(2).units(), 200);
        QCOMPARE(Money::fromUnits(250).rounded(2).units(), 300);
        QCOMPARE(Money::fromUnits(-250).rounded(2).units(), -300);
        QCOMPARE(Money::fromUnits(-250).roundedHalfEven(2).units(), -200);
        QCOMPARE(Money::fromUnits(149).rounded(2).units(), 100);
        // 22% of 10,01 = 2,2022 exactly.
        QCOMPARE(Money::fromCents(1001).mulScaled(2200).units(), 22022);
        // The second argument picks half to even when true; with false, as the last line shows, a
        // tie goes away from zero.
        QCOMPARE(Money::fromUnits(125).mulScaled(2200, true).units(), 28); // 27.5 -> 28 (even)
        QCOMPARE(Money::fromUnits(75).mulScaled(1000, true).units(), 8);   // 7.5 -> 8
        QCOMPARE(Money::fromUnits(65).mulScaled(1000, true).units(), 6);   // 6.5 -> 6
        QCOMPARE(Money::fromUnits(65).mulScaled(1000, false).units(), 7);  // 6.5 -> 7
        // Large amounts stay exact.
        QCOMPARE(Money::fromEuros(9'000'000'000LL).mulScaled(2200).units(),
                 Money::fromEuros(1'980'000'000LL).units());
    }

    // Only a decimal point is accepted, with no grouping and no comma. Empty text is refused here,
    // unlike parse, which reads it as zero.
    void parseDot()
    {
        QCOMPARE(Money::parseDot(QStringLiteral("1234.50"))->units(), 12345000);
        QCOMPARE(Money::parseDot(QStringLiteral("-0.0001"))->units(), -1);
        QVERIFY(!Money::parseDot(QStringLiteral("1,5")).has_value());
        QVERIFY(!Money::parseDot(QStringLiteral("")).has_value());
    }

    // Text must be exactly two-digit day, two-digit month and four-digit year, and must name a
    // real calendar day. 2100 is a century year not divisible by 400, so it has no 29 February.
    // Valid rows are also formatted back to the identical text.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("ok") << "01/03/2024" << QDate(2024, 3, 1);
        QTest::newRow("leap") << "29/02/2024" << QDate(2024, 2, 29);
        QTest::newRow("not leap 2100") << "29/02/2100" << QDate();
        QTest::newRow("short") << "1/3/2024" << QDate();
        QTest::newRow("day 31 april") << "31/04/2024" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(data::fmt::parseDate(text), date);
        if (date.isValid())
            QCOMPARE(data::fmt::formatDate(date), text);
    }

    // The zero date prints as '0.00.00' on contracts and as empty text elsewhere. Times accept a
    // full stop or a colon, with optional seconds. An impossible typed date gives a null value for
    // the database instead of a shifted date.
    void zeroDateAndTimes()
    {
        namespace f = data::fmt;
        QCOMPARE(f::dbDateToContractText(QStringLiteral("1899-12-30")), QStringLiteral("0.00.00"));
        QCOMPARE(f::dbDateToText(QStringLiteral("1899-12-30")), QString());
        QCOMPARE(f::dbDateToText(QStringLiteral("2024-03-05")), QStringLiteral("05/03/2024"));
        QCOMPARE(f::parseTime(QStringLiteral("08.00")), QTime(8, 0));
        QCOMPARE(f::parseTime(QStringLiteral("8:05:30")), QTime(8, 5, 30));
        QCOMPARE(f::parseDateTime(QStringLiteral("05/03/2024 15:00")),
                 QDateTime(QDate(2024, 3, 5), QTime(15, 0)));
        QCOMPARE(f::dateTimeFromDb(QStringLiteral("2024-03-05 15:00")),
                 QDateTime(QDate(2024, 3, 5), QTime(15, 0)));
        QVERIFY(f::typedDateToDb(QStringLiteral("31/02/2024")).isNull());
    }

    // inizialiMaiuscole lowers every letter and raises the first letter of each word. In these
    // rows a new word starts after a space, apostrophe, slash, hyphen, bracket or digit, so '3a'
    // becomes '3A'. A combining accent stays with its letter, so the last non-empty row keeps a
    // single capital.
    void textHelpers_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("words") << "mario ROSSI"
                               << "Mario Rossi";
        QTest::newRow("apostrophe") << "d'amico giuseppe"
                                    << "D'Amico Giuseppe";
        QTest::newRow("street") << "via roma 12"
                                << "Via Roma 12";
        QTest::newRow("company") << "ROSSI & FIGLI SRL"
                                 << "Rossi & Figli Srl";
        QTest::newRow("slash") << "rossi/bianchi"
                               << "Rossi/Bianchi";
        QTest::newRow("hyphen") << "DE-LUCA"
                                << "De-Luca";
        QTest::newRow("brackets") << "l'aquila(aq)"
                                  << "L'Aquila(Aq)";
        QTest::newRow("after a digit") << "3a strada"
                                       << "3A Strada";
        // Accented letters are letters: they neither split a word nor escape capitalisation.
        QTest::newRow("accent inside") << "PIRÒLA"
                                       << "Piròla";
        QTest::newRow("accent inside, lower") << "perùgia"
                                              << "Perùgia";
        QTest::newRow("accent at the end") << "forlì centro"
                                           << "Forlì Centro";
        QTest::newRow("accent first") << "èlite òrfani"
                                      << "Èlite Òrfani";
        QTest::newRow("combining accent") << QStringLiteral("pio\u0300la") << QStringLiteral("Pio\u0300la");
        QTest::newRow("empty") << ""
                               << "";
    }
    void textHelpers()
    {
        QFETCH(QString, in);
        QTEST(data::fmt::inizialiMaiuscole(in), "out");
    }

    // leggiNumero reads a number at the start of the text after any leading spaces and ignores
    // what follows it. Text that starts with no number, including empty text, gives 0.
    void val()
    {
        QCOMPARE(data::fmt::leggiNumero(QStringLiteral("12abc")), 12.0);
        QCOMPARE(data::fmt::leggiNumero(QStringLiteral("  1.5x")), 1.5);
        QCOMPARE(data::fmt::leggiNumero(QStringLiteral("abc")), 0.0);
        QCOMPARE(data::fmt::leggiNumero(QStringLiteral("-3")), -3.0);
        QCOMPARE(data::fmt::leggiNumero(QString()), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
