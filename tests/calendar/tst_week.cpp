// The calendar's grid worked out without widgets: rows, week list, where entries land and how the
// later slots of an entry are told from its first.
#include "calendar/week.h"

#include <QtTest>

using namespace calendar;

namespace {
Entry voce(const QDate &d, const QString &ora, const QString &paziente, const QString &notes = QString())
{
    Entry e;
    e.data = d;
    e.ora = ora;
    e.paziente = paziente;
    e.notes = notes;
    return e;
}
Entry ritiro(const QDate &d, const QString &ora, const QString &cliente, const QString &notes = QString())
{
    Entry e = voce(d, ora, cliente, notes);
    e.ritiro = true;
    return e;
}
const QDate kLunedi(2024, 6, 3);
} // namespace

class TestWeek : public QObject
{
    Q_OBJECT
private slots:
    void hourLabels()
    {
        const QStringList &l = etichetteOre();
        QCOMPARE(l.size(), kRows - 1);
        QCOMPARE(l.first(), QStringLiteral("08.00"));
        QCOMPARE(l.at(29), QStringLiteral("15.15"));
        // Row 31: half past three has its row, so a contract due back then is seen.
        QCOMPARE(l.at(30), QStringLiteral("15.30"));
        QCOMPARE(l.at(31), QStringLiteral("15.45"));
        QCOMPARE(l.last(), QStringLiteral("20.30"));
    }

    void rowOfHour_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<int>("row");
        QTest::newRow("first") << "08:00" << 1;
        QTest::newRow("quarter") << "10:15" << 10;
        QTest::newRow("between quarters") << "10:10" << 0;
        QTest::newRow("half past three") << "15:30" << 31;
        QTest::newRow("label form") << "15.30" << 31;
        QTest::newRow("last") << "20:30" << 51;
        QTest::newRow("after the last") << "20:45" << 0;
        QTest::newRow("before the first") << "07:45" << 0;
        QTest::newRow("with seconds") << "09:00:00" << 5;
    }
    void rowOfHour()
    {
        QFETCH(QString, hour);
        QFETCH(int, row);
        QCOMPARE(rigaDellOra(hour), row);
    }

    void weekList_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("monday");
        QTest::newRow("monday") << QDate(2024, 6, 3) << QDate(2024, 6, 3);
        QTest::newRow("wednesday") << QDate(2024, 6, 5) << QDate(2024, 6, 3);
        QTest::newRow("sunday") << QDate(2024, 6, 9) << QDate(2024, 6, 3);
        QTest::newRow("across the year") << QDate(2025, 1, 1) << QDate(2024, 12, 30);
    }
    void weekList()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, monday);
        const QStringList items = elencoSettimane(today);
        QCOMPARE(items.size(), kWeekItems);
        QCOMPARE(items.at(kCurrentWeekItem),
                 monday.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral("   Lunedì"));
        QCOMPARE(lunediDellElenco(items.first()), monday.addDays(-49));
        QCOMPARE(lunediDellElenco(items.last()), monday.addDays(203));
        for (int i = 1; i < items.size(); ++i)
            QCOMPARE(lunediDellElenco(items.at(i - 1)).daysTo(lunediDellElenco(items.at(i))), 7);
    }

    void headings()
    {
        QCOMPARE(intestazione(1, kLunedi), QStringLiteral("Lunedì (03/06/2024)"));
        QCOMPARE(intestazione(7, kLunedi), QStringLiteral("Domenica (09/06/2024)"));
        QCOMPARE(dataDellIntestazione(intestazione(3, kLunedi)), QDate(2024, 6, 5));
        QVERIFY(!dataDellIntestazione(QStringLiteral("Ora")).isValid());
    }

    void placing()
    {
        const QList<Entry> entries = {
            voce(kLunedi, "09:00", "Rossi Mario", "fiat panda"),
            voce(kLunedi, "09:15", "Rossi Mario", "fiat panda"),
            voce(kLunedi, "09:30", "Rossi Mario", "fiat panda"),
            voce(kLunedi.addDays(2), "10:10", "Fuori riga"),
            voce(kLunedi.addDays(2), "10:15", "Verdi Anna"),
            voce(kLunedi.addDays(2), "15:30", "Rientro Bianchi"),
            voce(kLunedi.addDays(7), "09:00", "Lunedi dopo"),
            voce(kLunedi.addDays(-1), "09:00", "Domenica prima"),
        };
        const Settimana s = costruisciSettimana(kLunedi, entries, false);
        QCOMPARE(s.testo(0, 0), QStringLiteral("Ora"));
        QCOMPARE(s.testo(0, 1), QStringLiteral("Lunedì (03/06/2024)"));
        QCOMPARE(s.testo(31, 0), QStringLiteral("15.30"));
        // An entry over three slots: the first stands out, the other two are its continuation.
        for (int r : {5, 6, 7})
            QCOMPARE(s.testo(r, 1), QStringLiteral("Rossi Mario\n"));
        QCOMPARE(s.segno(5, 1), Segno::Prima);
        QCOMPARE(s.segno(6, 1), Segno::Seguente);
        QCOMPARE(s.segno(7, 1), Segno::Seguente);
        QCOMPARE(s.testo(10, 3), QStringLiteral("Verdi Anna\n"));
        QCOMPARE(s.testo(31, 3), QStringLiteral("Rientro Bianchi\n"));
        // 10:10 and the neighbouring weeks show nowhere.
        QStringList all;
        for (int r = 1; r < kRows; ++r)
            for (int c = 1; c < kCols; ++c)
                all << s.testo(r, c);
        const QString joined = all.join(QLatin1Char('|'));
        for (const char *absent : {"Fuori riga", "Lunedi dopo", "Domenica prima"})
            QVERIFY2(!joined.contains(QLatin1String(absent)), absent);
    }

    // A pickup goes to the quarter hour it falls in; the hours off the grid to its first or last row.
    void rowOfPickup_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<int>("row");
        QTest::newRow("on a quarter") << "10:15" << 10;
        QTest::newRow("between quarters") << "10:10" << 9;
        QTest::newRow("a minute before the next") << "10:29" << 10;
        QTest::newRow("first row") << "08:00" << 1;
        QTest::newRow("early morning") << "06:40" << 1;
        QTest::newRow("last row") << "20:30" << 51;
        QTest::newRow("late evening") << "22:05" << 51;
        QTest::newRow("just before midnight") << "23:59" << 51;
        QTest::newRow("no hour") << "" << 0;
    }
    void rowOfPickup()
    {
        QFETCH(QString, hour);
        QFETCH(int, row);
        QCOMPARE(rigaDelRitiro(hour), row);
    }

    // Pickups stand beside the returns: their own mark where only pickups are, "Ritiro: " before the
    // customer, never taken for the continuation of the slot above; a slot with an Agenda entry keeps
    // the entry's mark.
    void pickups()
    {
        const QList<Entry> entries = {
            voce(kLunedi, "09:00", "Rossi Mario", "fiat panda"),
            voce(kLunedi, "09:15", "Rossi Mario", "fiat panda"),
            ritiro(kLunedi, "09:20", "Rossi Mario", "prenotazione n. 4, Fiat Panda AB123CD"),
            ritiro(kLunedi, "09:30", "Rossi Mario"),
            ritiro(kLunedi.addDays(1), "09:00", "Verdi Anna"),
            ritiro(kLunedi.addDays(1), "09:15", "Verdi Anna"),
            ritiro(kLunedi.addDays(2), "07:10", "Presto Ugo"),
            ritiro(kLunedi.addDays(7), "09:00", "Lunedi dopo"),
        };
        const Settimana s = costruisciSettimana(kLunedi, entries, false);
        QCOMPARE(s.segno(5, 1), Segno::Prima);
        QCOMPARE(s.segno(6, 1), Segno::Seguente);
        // 09:20 shares the 09:15 slot with the return: the slot stays the return's.
        QCOMPARE(s.testo(6, 1), QStringLiteral("Rossi Mario\nRitiro: Rossi Mario\n"));
        QCOMPARE(s.segno(6, 1), Segno::Seguente);
        QCOMPARE(s.testo(7, 1), QStringLiteral("Ritiro: Rossi Mario\n"));
        QCOMPARE(s.segno(7, 1), Segno::Ritiro);
        // Two pickups one above the other are two pickups.
        QCOMPARE(s.segno(5, 2), Segno::Ritiro);
        QCOMPARE(s.segno(6, 2), Segno::Ritiro);
        QCOMPARE(s.testo(1, 3), QStringLiteral("Ritiro: Presto Ugo\n"));
        QCOMPARE(s.segno(1, 3), Segno::Ritiro);
        for (int r = 1; r < kRows; ++r)
            for (int c = 1; c < kCols; ++c)
                QVERIFY(!s.testo(r, c).contains(QLatin1String("Lunedi dopo")));

        // With the details: the pickup's own hour and the booking.
        const Settimana d = costruisciSettimana(kLunedi, {entries.at(2)}, true);
        QCOMPARE(
            d.testo(6, 1),
            QStringLiteral("09.20)Ritiro: Rossi Mario\n          (prenotazione n. 4, Fiat Panda AB123CD)"));
    }

    void details()
    {
        const QList<Entry> entries = {
            voce(kLunedi, "09:15", "Rossi Mario", "Fiat Panda AB123CD"),
            voce(kLunedi, "09:15", "Verdi Anna", "Lancia Ypsilon"),
        };
        const Settimana s = costruisciSettimana(kLunedi, entries, true);
        QCOMPARE(s.testo(6, 1), QStringLiteral("09.15)Rossi Mario\n          (Fiat Panda AB123CD)"
                                               "09.15)Verdi Anna\n          (Lancia Ypsilon)"));
    }

    // Two different entries one above the other are both first slots, however short their texts.
    void differentNeighboursAreNotContinuations_data()
    {
        QTest::addColumn<QString>("above");
        QTest::addColumn<QString>("below");
        QTest::addColumn<bool>("dettagli");
        QTest::addColumn<bool>("continued");
        QTest::newRow("short names") << "Ugo"
                                     << "Bob" << false << false;
        QTest::newRow("same short name") << "Ugo"
                                         << "Ugo" << false << true;
        QTest::newRow("long names") << "Rossi Mario"
                                    << "Rossi Maria" << false << false;
        QTest::newRow("details, same entry") << "Rossi Mario"
                                             << "Rossi Mario" << true << true;
        QTest::newRow("details, other entry") << "Rossi Mario"
                                              << "Bianchi Ada" << true << false;
    }
    void differentNeighboursAreNotContinuations()
    {
        QFETCH(QString, above);
        QFETCH(QString, below);
        QFETCH(bool, dettagli);
        QFETCH(bool, continued);
        const Settimana s = costruisciSettimana(
            kLunedi, {voce(kLunedi, "11:00", above, "x"), voce(kLunedi, "11:15", below, "x")}, dettagli);
        QCOMPARE(s.segno(13, 1), Segno::Prima);
        QCOMPARE(s.segno(14, 1), continued ? Segno::Seguente : Segno::Prima);
    }

    void singleShortEntryIsAFirstSlot()
    {
        const Settimana s = costruisciSettimana(kLunedi, {voce(kLunedi, "11:15", "Ugo")}, false);
        QCOMPARE(s.segno(14, 1), Segno::Prima);
    }

    void mergedRuns()
    {
        const Settimana s = costruisciSettimana(kLunedi,
                                                {voce(kLunedi, "09:00", "A"), voce(kLunedi, "09:15", "A"),
                                                 voce(kLunedi, "09:30", "A"), voce(kLunedi, "10:00", "B"),
                                                 voce(kLunedi, "10:15", "C")},
                                                false);
        const QList<std::pair<int, int>> expected = {{5, 3}};
        QCOMPARE(celleUnite(s, 1), expected);
        QVERIFY(celleUnite(s, 2).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWeek)
#include "tst_week.moc"
