// The contract window's boxes and the typed contract: the defaults of a fresh window, a stored
// contract shown in the boxes and read back unchanged, every unreadable box refused with its name,
// the return data, and the mode banner texts.
#include "rental/contract.h"

#include <QtTest>

using data::Money;
using namespace rental;

namespace {

// A fixed "now" for every test: the exit date, exit hour and the "now" that return data falls back
// to all come from 10/03/2024 14:37, so the expected texts never depend on the clock.
const QDateTime kAdesso(QDate(2024, 3, 10), QTime(14, 37));

// Starts from the fresh window and fills the boxes a fresh window leaves empty or at zero, so that
// daModulo accepts the result. The tests then break exactly one box of it.
Modulo valido()
{
    Modulo m = moduloIniziale(kAdesso);
    m.kmIniziali = QStringLiteral("12000");
    // After the 10/03 exit, so that the check "agreed return must not precede the exit" passes.
    m.rientroPattuito = QStringLiteral("13/03/2024 18:00");
    m.tariffa = QStringLiteral("45,00");
    m.giorni = QStringLiteral("3");
    m.spese = QStringLiteral("10,00");
    m.totale = QStringLiteral("125,00");
    m.caparra = QStringLiteral("20,00");
    m.serbatoio = QStringLiteral("3/4");
    m.luogoRitiro = QStringLiteral("Sede");
    return m;
}

} // namespace

class TestContract : public QObject
{
    Q_OBJECT

private slots:
    void freshWindowDefaults()
    {
        const Modulo m = moduloIniziale(kAdesso);
        QCOMPARE(m.dataUscita, QStringLiteral("10/03/2024"));
        QCOMPARE(m.oraUscita, QStringLiteral("14:37"));
        // The agreed return defaults to the exit day at 14:00. It does not take the current hour
        // 14:37.
        QCOMPARE(m.rientroPattuito, QStringLiteral("10/03/2024 14:00"));
        // Starting km and return date start empty, while the other numeric boxes start at "0" or
        // "0,00".
        QCOMPARE(m.kmIniziali, QString());
        QCOMPARE(m.tariffa, QStringLiteral("0,00"));
        QCOMPARE(m.giorni, QStringLiteral("0"));
        QCOMPARE(m.il, QStringLiteral("10/03/2024"));
        QCOMPARE(m.oraRientro, QStringLiteral("00:00"));
        QCOMPARE(m.kmFinali, QStringLiteral("0"));
        QCOMPARE(m.franchigiaFurto, QStringLiteral("0,00"));
        QCOMPARE(m.dataRientro, QString());
    }

    void boxesToContract()
    {
        // The date passed to daModulo is the fallback for an empty Text2(8) box, as
        // emptyBoxesTakeTheirDefaults shows. Here the box already holds 10/03/2024.
        const auto e = daModulo(valido(), QDate(2024, 3, 10));
        QVERIFY2(e.contratto.has_value(), qPrintable(e.messaggio));
        const Contratto &c = *e.contratto;
        QCOMPARE(c.dataUscita, QDate(2024, 3, 10));
        QCOMPARE(c.oraUscita, QTime(14, 37));
        QCOMPARE(c.kmInizio, qint64(12000));
        QCOMPARE(c.rientroPattuito, QDateTime(QDate(2024, 3, 13), QTime(18, 0)));
        // An empty return-date box gives an invalid date, which means the car is not yet returned.
        QVERIFY(!c.dataRientro.isValid());
        QCOMPARE(c.oraRientro, QTime(0, 0));
        // Money is compared through fromEuros, so "45,00" must read as exactly 45 euros with no
        // rounding residue.
        QCOMPARE(c.tariffa, Money::fromEuros(45));
        QCOMPARE(c.perGiorni, qint64(3));
        // perOre is expected to come out as 3, the same as the days box.
        QCOMPARE(c.perOre, qint64(3));
        QCOMPARE(c.caparra, Money::fromEuros(20));
        QCOMPARE(c.il, QDate(2024, 3, 10));
        // Excess fees stay text, kept as typed, unlike the amounts that become Money.
        QCOMPARE(c.franchigie.kmEccedenza, QStringLiteral("0,00"));
        QVERIFY(!c.consegnata);
    }

    // An amount is stored as its "#,##0.00" box shows it, and a full stop that does not separate
    // thousands refuses the box by name instead of turning 12.50 into 1.250.
    void amountsStoredAsShown_data()
    {
        QTest::addColumn<QString>("deposito");
        QTest::addColumn<qlonglong>("stored"); // -1: refused
        // Units are ten-thousandths of a euro ("12,50" is 125000). Here 1.000.000,999 rounds to
        // 1.000.001,00, which is 10000010000 units.
        QTest::newRow("rounded to the cent") << "1.000.000,999" << 10000010000LL;
        QTest::newRow("thousands") << "12.500" << 125000000LL;
        QTest::newRow("cents") << "12,50" << 125000LL;
        // With no comma, a single stop followed by two digits is not a thousands group, so the box
        // is refused.
        QTest::newRow("decimal point") << "12.50" << -1LL;
        QTest::newRow("stops everywhere") << "1.2.3" << -1LL;
    }
    void amountsStoredAsShown()
    {
        QFETCH(QString, deposito);
        QFETCH(qlonglong, stored);
        Modulo m = valido();
        m.deposito = deposito;
        const auto e = daModulo(m, QDate(2024, 3, 10));
        if (stored < 0) {
            QVERIFY(!e.contratto.has_value());
            QCOMPARE(e.messaggio,
                     QStringLiteral(
                         "ATTENZIONE!! \"Deposito Cauzionale\" NON E' UN IMPORTO VALIDO (ES. 1.250,00)"));
            // Text2(7) is the deposit box's name. The refusal points the operator at it.
            QCOMPARE(e.box, QStringLiteral("Text2(7)"));
            return;
        }
        QVERIFY2(e.contratto.has_value(), qPrintable(e.messaggio));
        QCOMPARE(qlonglong(e.contratto->deposito.units()), stored);
        // Shown back as Money::toItalian of the stored units, so the shown text and the stored
        // value agree.
        QCOMPARE(aModulo(*e.contratto).deposito, Money::fromUnits(stored).toItalian());
    }

    void emptyBoxesTakeTheirDefaults()
    {
        // Each cleared box tests its own default. Amounts become zero, the deposit date takes the
        // date argument, the agreed return becomes invalid, the return hour becomes midnight and
        // final km becomes 0.
        Modulo m = valido();
        m.caparra.clear();
        m.saldo.clear();
        m.deposito.clear();
        m.il.clear();
        m.rientroPattuito.clear();
        m.oraRientro.clear();
        m.kmFinali.clear();
        m.serbatoio.clear();
        // A date different from the exit date, to show that Text2(8) falls back to this argument.
        const auto e = daModulo(m, QDate(2024, 4, 2));
        QVERIFY2(e.contratto.has_value(), qPrintable(e.messaggio));
        QVERIFY(e.contratto->caparra.isZero());
        QVERIFY(e.contratto->deposito.isZero());
        QCOMPARE(e.contratto->il, QDate(2024, 4, 2));
        QVERIFY(!e.contratto->rientroPattuito.isValid());
        QCOMPARE(e.contratto->oraRientro, QTime(0, 0));
        QCOMPARE(e.contratto->kmFinali, qint64(0));
    }

    void storedContractRoundTrips()
    {
        // The contract is built from valid boxes, then altered as a returned one would be before
        // going through aModulo and back.
        Contratto c = *daModulo(valido(), QDate(2024, 3, 10)).contratto;
        c.dataRientro = QDate(2024, 3, 13);
        c.oraRientro = QTime(17, 5);
        c.kmFinali = 12500;
        c.kmPercorsi = 500;
        // Quotes and an apostrophe must survive the trip through the boxes.
        c.dichiaroChe = QStringLiteral("L'auto è \"pulita\"");
        c.tariffa = Money::fromUnits(12345678); // 1.234,5678 shows as 1.234,57 ...
        // Four excess texts. The empty last one checks that a blank excess is allowed.
        c.franchigie = {QStringLiteral("0,25"), QStringLiteral("500"), QStringLiteral("10%"), QString()};
        const Modulo m = aModulo(c);
        QCOMPARE(m.tariffa, QStringLiteral("1.234,57"));
        QCOMPARE(m.rientroPattuito, QStringLiteral("13/03/2024 18:00"));
        QCOMPARE(m.dataRientro, QStringLiteral("13/03/2024"));
        QCOMPARE(m.oraRientro, QStringLiteral("17:05"));
        QCOMPARE(m.franchigiaRca, QStringLiteral("500,00")); // an amount shown as one
        QCOMPARE(m.franchigiaCasco, QStringLiteral("10%"));  // anything else as typed
        const Contratto back = *daModulo(m, QDate(2024, 3, 10)).contratto;
        QCOMPARE(back.dataRientro, c.dataRientro);
        QCOMPARE(back.oraRientro, c.oraRientro);
        QCOMPARE(back.kmFinali, c.kmFinali);
        QCOMPARE(back.dichiaroChe, c.dichiaroChe);
        // 12345678 units show as 1.234,57, and reading that text gives 12345700. The stored value
        // therefore changes by the cents rounding, once.
        QCOMPARE(back.tariffa, Money::fromUnits(12345700)); // ... and is read back as shown
        QCOMPARE(back.rientroPattuito, c.rientroPattuito);
    }

    void notReturnedShowsTheEmptyDate()
    {
        const Contratto c = *daModulo(valido(), QDate(2024, 3, 10)).contratto;
        const Modulo m = aModulo(c);
        // An unreturned contract shows "0.00.00" in both the return date and the return hour box.
        // Reading that text back must mean "not returned", not a parse failure.
        QCOMPARE(m.dataRientro, QStringLiteral("0.00.00"));
        QCOMPARE(m.oraRientro, QStringLiteral("0.00.00"));
        // ... and read back as not returned.
        const Contratto back = *daModulo(m, QDate(2024, 3, 10)).contratto;
        QVERIFY(!back.dataRientro.isValid());
    }

    // Each row breaks exactly one box of the valid form and names the box that must be blamed.
    void unreadableBoxRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("testo");
        QTest::newRow("exit date missing") << "Text1(0)"
                                           << "";
        QTest::newRow("exit date 31 April") << "Text1(0)"
                                            << "31/04/2024";
        QTest::newRow("exit hour") << "Text1(1)"
                                   << "25:00";
        QTest::newRow("start km letters") << "Text1(2)"
                                          << "12a";
        // Missing colon in the hour.
        QTest::newRow("agreed return") << "Text1(3)"
                                       << "13/03/2024 1800";
        QTest::newRow("return date") << "Text1(4)"
                                     << "30/02/2024";
        QTest::newRow("return hour") << "Text1(5)"
                                     << "ore 5";
        // 11999 is one below valido's 12000 starting km, so final km must not be lower than the
        // start.
        QTest::newRow("final km below start") << "Text1(6)"
                                              << "11999";
        QTest::newRow("final km letters") << "Text1(6)"
                                          << "x";
        QTest::newRow("fuel five quarters") << "Text1(9)"
                                            << "5/4";
        // Two commas cannot be an Italian amount.
        QTest::newRow("tariff") << "Text2(0)"
                                << "45,0,0";
        QTest::newRow("extras") << "Text2(2)"
                                << "dieci";
        QTest::newRow("total") << "Text2(3)"
                               << "uno";
        QTest::newRow("down payment") << "Text2(5)"
                                      << "abc";
        QTest::newRow("balance") << "Text2(6)"
                                 << "1,2,3";
        QTest::newRow("deposit") << "Text2(7)"
                                 << "€€";
        // The ISO form is not accepted. Dates must be dd/MM/yyyy.
        QTest::newRow("deposit date") << "Text2(8)"
                                      << "2024-03-10";
    }
    void unreadableBoxRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, testo);
        Modulo m = valido();
        QString *target = nullptr;
        // Maps each box name to the Modulo field behind it, so one data row can overwrite the
        // right text.
        const QHash<QString, QString *> boxes{
            {QStringLiteral("Text1(0)"), &m.dataUscita},  {QStringLiteral("Text1(1)"), &m.oraUscita},
            {QStringLiteral("Text1(2)"), &m.kmIniziali},  {QStringLiteral("Text1(3)"), &m.rientroPattuito},
            {QStringLiteral("Text1(4)"), &m.dataRientro}, {QStringLiteral("Text1(5)"), &m.oraRientro},
            {QStringLiteral("Text1(6)"), &m.kmFinali},    {QStringLiteral("Text1(9)"), &m.serbatoio},
            {QStringLiteral("Text2(0)"), &m.tariffa},     {QStringLiteral("Text2(2)"), &m.spese},
            {QStringLiteral("Text2(3)"), &m.totale},      {QStringLiteral("Text2(5)"), &m.caparra},
            {QStringLiteral("Text2(6)"), &m.saldo},       {QStringLiteral("Text2(7)"), &m.deposito},
            {QStringLiteral("Text2(8)"), &m.il}};
        target = boxes.value(box);
        // A null pointer here means a data row names a box the map does not know.
        QVERIFY(target);
        *target = testo;
        const auto e = daModulo(m, QDate(2024, 3, 10));
        QVERIFY(!e.contratto.has_value());
        // The refusal must name the very box that was broken, not merely some box.
        QCOMPARE(e.box, box);
        QVERIFY(e.messaggio.startsWith(QStringLiteral("ATTENZIONE!!")));
    }

    // Dates the engine cannot keep apart from "no date" (30/12/1899 is its empty date) and an agreed
    // return before the exit are refused with their own message, on the box at fault.
    void dateFuoriPeriodoRifiutate_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("messaggio"); // empty: accepted
        const QString anteriore = QStringLiteral("NON PUO' ESSERE ANTERIORE AL 01/01/1900");
        QTest::newRow("exit on the engine's empty date") << "Text1(0)"
                                                         << "30/12/1899" << anteriore;
        QTest::newRow("exit the last day of 1899") << "Text1(0)"
                                                   << "31/12/1899" << anteriore;
        QTest::newRow("exit in 1800") << "Text1(0)"
                                      << "01/01/1800" << anteriore;
        QTest::newRow("exit 01/01/1900 accepted") << "Text1(0)"
                                                  << "01/01/1900"
                                                  << "";
        QTest::newRow("agreed return in 1899") << "Text1(3)"
                                               << "30/12/1899 10:00" << anteriore;
        QTest::newRow("agreed return before the exit")
            << "Text1(3)"
            << "09/03/2024 18:00" << QStringLiteral("IL RIENTRO PATTUITO NON PUO' PRECEDERE");
        // Accepted even though 09:00 is before the 14:37 exit hour, so the earliest accepted
        // agreed return is the exit day itself at any hour.
        QTest::newRow("agreed return the day of the exit") << "Text1(3)"
                                                           << "10/03/2024 09:00"
                                                           << "";
        QTest::newRow("return date in 1899") << "Text1(4)"
                                             << "30/12/1899" << anteriore;
        QTest::newRow("deposit date in 1899") << "Text2(8)"
                                              << "30/12/1899" << anteriore;
        QTest::newRow("negative days") << "Text2(1)"
                                       << "-2" << QStringLiteral("NON PUO' ESSERE NEGATIVO");
    }
    void dateFuoriPeriodoRifiutate()
    {
        QFETCH(QString, box);
        QFETCH(QString, testo);
        QFETCH(QString, messaggio);
        Modulo m = valido();
        const QHash<QString, QString *> boxes{{QStringLiteral("Text1(0)"), &m.dataUscita},
                                              {QStringLiteral("Text1(3)"), &m.rientroPattuito},
                                              {QStringLiteral("Text1(4)"), &m.dataRientro},
                                              {QStringLiteral("Text2(8)"), &m.il},
                                              {QStringLiteral("Text2(1)"), &m.giorni}};
        QString *target = boxes.value(box);
        QVERIFY(target);
        *target = testo;
        // Keeps the agreed return after every exit date tried, so the only box that can be refused
        // is the exit date.
        if (box == QLatin1String("Text1(0)"))
            m.rientroPattuito = QStringLiteral("13/03/2024 18:00");
        const auto e = daModulo(m, QDate(2024, 3, 10));
        if (messaggio.isEmpty()) {
            QVERIFY2(e.contratto.has_value(), qPrintable(e.messaggio));
            return;
        }
        QVERIFY(!e.contratto.has_value());
        QCOMPARE(e.box, box);
        // The check is on a part of the message, since the rest of the refusal text is not fixed
        // here.
        QVERIFY2(e.messaggio.startsWith(QStringLiteral("ATTENZIONE!!")) && e.messaggio.contains(messaggio),
                 qPrintable(e.messaggio));
    }

    void noExitMeansNothingToDo()
    {
        Modulo m = valido();
        // With a valid form there is an exit.
        QVERIFY(!moduloSenzaUscita(m));
        m.dataUscita.clear();
        // An empty date alone is not enough: the hour still holds 14:37.
        QVERIFY(!moduloSenzaUscita(m));
        // Whitespace counts as blank. Only once both date and hour are blank does the form have no
        // exit.
        m.oraUscita = QStringLiteral("  ");
        QVERIFY(moduloSenzaUscita(m));
    }

    void returnData_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("ora");
        QTest::addColumn<QDate>("giorno");
        QTest::addColumn<QTime>("orario");
        QTest::addColumn<QString>("box"); // empty = accepted
        const QDate oggi = kAdesso.date();
        const QTime ora(14, 37);
        // "0.00.00" means the return was never entered, so both date and hour fall back to
        // kAdesso.
        QTest::newRow("never entered: now") << "0.00.00"
                                            << "0.00.00" << oggi << ora << "";
        // With the date never entered, "00:00" is treated as never entered too and gives now's
        // 14:37.
        QTest::newRow("never entered, hour default") << "0.00.00"
                                                     << "00:00" << oggi << ora << "";
        QTest::newRow("typed") << "05/03/2024"
                               << "17:45" << QDate(2024, 3, 5) << QTime(17, 45) << "";
        // With a typed date, "00:00" is a real midnight and is kept.
        QTest::newRow("typed date, midnight") << "05/03/2024"
                                              << "00:00" << QDate(2024, 3, 5) << QTime(0, 0) << "";
        // An empty hour with a typed date takes now's hour, 14:37.
        QTest::newRow("typed date, hour empty") << "05/03/2024"
                                                << "" << QDate(2024, 3, 5) << ora << "";
        // An empty date box is refused, unlike "0.00.00".
        QTest::newRow("empty date box") << ""
                                        << "10:00" << QDate() << QTime() << "Text1(4)";
        // Day, month and year must have two, two and four digits.
        QTest::newRow("malformed date") << "5/3/24"
                                        << "10:00" << QDate() << QTime() << "Text1(4)";
        QTest::newRow("malformed hour") << "05/03/2024"
                                        << "10:77" << QDate() << QTime() << "Text1(5)";
        QTest::newRow("the engine's empty date typed") << "30/12/1899"
                                                       << "10:00" << QDate() << QTime() << "Text1(4)";
    }
    void returnData()
    {
        QFETCH(QString, data);
        QFETCH(QString, ora);
        QFETCH(QDate, giorno);
        QFETCH(QTime, orario);
        QFETCH(QString, box);
        const EsitoRientro r = rientroDaModulo(data, ora, kAdesso);
        QCOMPARE(r.box, box);
        // ok() holds exactly when no box is blamed. Date and hour are only meaningful then.
        QCOMPARE(r.ok(), box.isEmpty());
        if (r.ok()) {
            QCOMPARE(r.data, giorno);
            QCOMPARE(r.ora, orario);
        }
    }

    void modeBanners()
    {
        QCOMPARE(testoModo(Modo::Uscita), QStringLiteral("Uscita Veicolo"));
        QCOMPARE(testoModo(Modo::Consegna), QStringLiteral("Consegna Veicolo"));
        QCOMPARE(testoModo(Modo::Prolungamento), QStringLiteral("Prolungamento Contratto"));
        for (Modo m : {Modo::Uscita, Modo::Consegna, Modo::Prolungamento})
            QCOMPARE(modoDaTesto(testoModo(m)), std::optional<Modo>(m));
        // Only the full banner text is recognised, not a prefix of it.
        QVERIFY(!modoDaTesto(QStringLiteral("Prolungamento")).has_value());
    }

    void contractTabTexts()
    {
        Contratto c = *daModulo(valido(), QDate(2024, 3, 10)).contratto;
        // One text per field of the contract tab.
        const QStringList t = schedaNoleggio(c);
        QCOMPARE(t.size(), 26);
        QCOMPARE(t.at(0), QStringLiteral("10/03/2024"));
        QCOMPARE(t.at(3), QStringLiteral("13/03/2024 18:00"));
        // The unreturned date shows the same "0.00.00" as in the boxes.
        QCOMPARE(t.at(4), QStringLiteral("0.00.00"));
        // Amounts on the tab carry a "€ " prefix, unlike the boxes.
        QCOMPARE(t.at(9), QStringLiteral("€ 45,00"));
        QCOMPARE(t.at(14), QStringLiteral("€ 20,00"));
        QCOMPARE(t.at(21), QStringLiteral("3/4"));
    }
};

// Runs without a GUI application, as these checks use no widgets.
QTEST_GUILESS_MAIN(TestContract)
#include "tst_contract.moc"
