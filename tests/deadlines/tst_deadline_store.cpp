// The deadline searches and the year classification on a real archive: the day bounds of the period
// search, the exact plate, the customer search with "In essere" in both states, the contracts that a
// missing vehicle drops, the year's bounds, the class precedence and the month lengths; and the
// indexes the searches rely on, also on an archive made before them.
#include "tests/common/testenv.h"
#include "tests/deadlines/scadenze_campione.h"

#include "data/database.h"
#include "data/schema.h"
#include "deadlines/deadline_grid.h"
#include "deadlines/deadline_store.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace campione;
using namespace deadlines;
namespace cal = deadlines::calendario;

namespace {

// Gathers the ColIdNoleggio column of each row as an integer, in row order, so comparing these
// lists checks the order as well as the contents.
QList<qint64> ids(const Righe &r)
{
    QList<qint64> out;
    for (int i = 0; i < r.righe; ++i)
        out << r.testo(i, ColIdNoleggio).toLongLong();
    return out;
}

// Parses "yyyy-MM-dd HH:mm" only; text in any other shape gives an invalid QDateTime.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Reads the names of all indexes from sqlite_master, so tests can check the schema by index name.
QSet<QString> indici(const data::Database &db)
{
    QSet<QString> out;
    auto q = db.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    while (q.next())
        out.insert(q.value(0).toString());
    return out;
}

} // namespace

// One TestEnv serves the whole class, and init empties the four sample tables before every test
// function and data row, so no contract, booking, vehicle or customer carries over between cases.
class TestDeadlineStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private slots:
    // A failure here stops the whole class from running; QVERIFY2 reports the environment's own
    // error text.
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
    }

    void init() { svuota(); }

    // One contract against the period 10/06/2026 - 10/06/2026 (or the period given).
    void periodo_data()
    {
        // The contratto helper dates the pickup three days before the agreed return and sets the
        // delivered flag when restituitoIl is valid. With attivo ticked, an open contract is found
        // when its agreed return falls on any minute from 00:00 of the first day to 23:59 of the
        // last. Unticked, only the actual return date counts.
        QTest::addColumn<QString>("rientro");
        QTest::addColumn<QDate>("restituitoIl");
        QTest::addColumn<bool>("attivo");
        QTest::addColumn<QDate>("da");
        QTest::addColumn<QDate>("a");
        QTest::addColumn<bool>("trovato");
        // g is 10/06/2026. nessuna is an invalid date, meaning the contract is still open.
        const QDate g(2026, 6, 10);
        const QDate nessuna;
        QTest::newRow("open, 23:30 on the last day")
            << "2026-06-10 23:30" << nessuna << true << g << g << true;
        QTest::newRow("open, 00:01 on the day after")
            << "2026-06-11 00:01" << nessuna << true << g << g << false;
        QTest::newRow("open, midnight opening the day")
            << "2026-06-10 00:00" << nessuna << true << g << g << true;
        QTest::newRow("open, the evening before") << "2026-06-09 23:59" << nessuna << true << g << g << false;
        QTest::newRow("open, inside a longer period")
            << "2026-06-20 12:00" << nessuna << true << QDate(2026, 6, 1) << QDate(2026, 6, 30) << true;
        // Due that day, but delivered, so the ticked search leaves it out.
        QTest::newRow("returned, ticked: not an active one")
            << "2026-06-10 12:00" << g << true << g << g << false;
        // Agreed for 8 June but returned on 10 June: the unticked search finds it by its actual
        // return, not its agreed one.
        QTest::newRow("returned that day, unticked") << "2026-06-08 12:00" << g << false << g << g << true;
        QTest::newRow("returned the day after, unticked")
            << "2026-06-10 12:00" << g.addDays(1) << false << g << g << false;
        // An open contract has no actual return, so the unticked search cannot match it even on
        // its due day.
        QTest::newRow("open, unticked: only returns count")
            << "2026-06-10 12:00" << nessuna << false << g << g << false;
        // A period whose end comes before its start finds nothing, rather than being swapped.
        QTest::newRow("period the wrong way round")
            << "2026-06-10 12:00" << nessuna << true << g << g.addDays(-1) << false;
    }
    void periodo()
    {
        QFETCH(QString, rientro);
        QFETCH(QDate, restituitoIl);
        QFETCH(bool, attivo);
        QFETCH(QDate, da);
        QFETCH(QDate, a);
        QFETCH(bool, trovato);
        // at() takes a char pointer, hence the qPrintable round trip from the fetched QString.
        const qint64 id =
            contratto(campione::cliente(QStringLiteral("Mario Rossi")), veicolo(QStringLiteral("AB123CD")),
                      at(qPrintable(rientro)), restituitoIl);
        const Righe r = contrattiInScadenza(db(), da, a, attivo);
        QCOMPARE(ids(r), trovato ? QList<qint64>{id} : QList<qint64>{});
    }

    // The row as the grids show it, and the order by agreed return.
    void righeEOrdine()
    {
        // The name is stored with blanks around it, and the grid must show it trimmed.
        const qint64 c = cliente(QStringLiteral("  Mario Rossi  "));
        const qint64 v = veicolo(QStringLiteral("AB123CD"), QStringLiteral("Opel"), QStringLiteral("Corsa"));
        const qint64 tardi = contratto(c, v, at("2026-06-10 18:00"));
        const qint64 presto = contratto(c, v, at("2026-06-10 08:15"));
        // presto is inserted after tardi but must come first, so the rows are ordered by the
        // agreed return time and not by insertion.
        const Righe r = contrattiInScadenza(db(), QDate(2026, 6, 10), QDate(2026, 6, 10), true);
        QCOMPARE(ids(r), (QList<qint64>{presto, tardi}));
        QCOMPARE(r.colonne, int(NumColonne));
        QCOMPARE(r.testo(0, ColVuota), QString());
        QCOMPARE(r.testo(0, ColCliente), QStringLiteral("Mario Rossi"));
        QCOMPARE(r.testo(0, ColVia), QStringLiteral("Via Roma 1"));
        // The helper puts the pickup three days before the agreed 10/06, giving 07/06/2026 in
        // dd/MM/yyyy.
        QCOMPARE(r.testo(0, ColDataUscita), QStringLiteral("07/06/2026"));
        QCOMPARE(r.testo(0, ColOraUscita), QStringLiteral("09:30"));
        QCOMPARE(r.testo(0, ColTipoVeicolo), QString());
        QCOMPARE(r.testo(0, ColMarca), QStringLiteral("Opel"));
        QCOMPARE(r.testo(0, ColModello), QStringLiteral("Corsa"));
        QCOMPARE(r.testo(0, ColTarga), QStringLiteral("AB123CD"));
        QCOMPARE(r.testo(0, ColRientroPattuito), QStringLiteral("10/06/2026 08:15"));
        QCOMPARE(r.testo(0, ColIdCliente).toLongLong(), c);
        QCOMPARE(r.testo(0, ColIdVeicolo).toLongLong(), v);
    }

    // A contract whose vehicle or customer was deleted is listed by no search.
    void senzaVeicoloOClienteNonCompare()
    {
        // The first contract loses its vehicle and the second keeps everything. Each search must
        // then list only the second, and once its customer is deleted too, the period search lists
        // nothing.
        const qint64 rossi = cliente(QStringLiteral("Mario Rossi"));
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        contratto(rossi, v, at("2026-06-10 12:00"));
        const qint64 tenuto = contratto(campione::cliente(QStringLiteral("Carla Rossi")),
                                        veicolo(QStringLiteral("ZZ999ZZ")), at("2026-06-10 13:00"));
        db().run(QStringLiteral("DELETE FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"), {v});
        const QDate g(2026, 6, 10);
        QCOMPARE(ids(contrattiInScadenza(db(), g, g, true)), QList<qint64>{tenuto});
        QCOMPARE(ids(contrattiPerTarga(db(), QStringLiteral("AB123CD"), true)), QList<qint64>{});
        // "rossi" matches both customers' names, yet only the contract that still has its vehicle
        // is returned.
        QCOMPARE(ids(contrattiPerCliente(db(), QStringLiteral("rossi"), false)), QList<qint64>{tenuto});
        const Righe giorno = contrattiDelGiorno(db(), g);
        QCOMPARE(giorno.righe, 1);
        // The day list has no contract ids, so it is checked by the plate of the one remaining
        // row.
        QCOMPARE(giorno.testo(0, GioTarga), QStringLiteral("ZZ999ZZ"));
        db().run(QStringLiteral("DELETE FROM Anagrafica_Cliente WHERE Cliente = 'Carla Rossi'"));
        QCOMPARE(ids(contrattiInScadenza(db(), g, g, true)), QList<qint64>{});
    }

    // The plate must be the whole plate: a plate that contains it, or is contained in it, is another
    // vehicle. Ticked lists the open contracts, unticked the returned ones.
    void targa_data()
    {
        // The sample below holds an open and a returned contract on AB123CD, an open one on
        // AB123CDX and a returned one on ZZ999ZZ. The rows show that the search text is trimmed
        // and then must equal the whole plate.
        QTest::addColumn<QString>("cercata");
        QTest::addColumn<bool>("attivo");
        QTest::addColumn<QStringList>("attese"); // names of the expected contracts, in order
        QTest::newRow("open ones") << "AB123CD" << true << QStringList{"aperto"};
        QTest::newRow("returned ones") << "AB123CD" << false << QStringList{"chiuso"};
        QTest::newRow("blanks around") << "  AB123CD " << true << QStringList{"aperto"};
        QTest::newRow("a part of it") << "AB123" << true << QStringList{};
        QTest::newRow("a longer plate") << "AB123CDX" << true << QStringList{"piu lunga"};
        QTest::newRow("only returned, ticked") << "ZZ999ZZ" << true << QStringList{};
        QTest::newRow("only returned, unticked") << "ZZ999ZZ" << false << QStringList{"solo chiuso"};
    }
    // Each contract id is mapped to a label so the result reads as names. A contract the test did
    // not expect maps to an empty string and makes the comparison fail.
    void targa()
    {
        QFETCH(QString, cercata);
        QFETCH(bool, attivo);
        QFETCH(QStringList, attese);
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        QMap<qint64, QString> nomi;
        nomi[contratto(campione::cliente(QStringLiteral("aperto")), v, at("2026-06-10 12:00"))] =
            QStringLiteral("aperto");
        nomi[contratto(campione::cliente(QStringLiteral("chiuso")), v, at("2026-05-10 12:00"),
                       QDate(2026, 5, 10))] = QStringLiteral("chiuso");
        nomi[contratto(campione::cliente(QStringLiteral("piu lunga")), veicolo(QStringLiteral("AB123CDX")),
                       at("2026-06-11 12:00"))] = QStringLiteral("piu lunga");
        nomi[contratto(campione::cliente(QStringLiteral("solo chiuso")), veicolo(QStringLiteral("ZZ999ZZ")),
                       at("2026-04-01 10:00"), QDate(2026, 4, 1))] = QStringLiteral("solo chiuso");
        QStringList trovate;
        for (qint64 id : ids(contrattiPerTarga(db(), cercata, attivo)))
            trovate << nomi.value(id);
        QCOMPARE(trovate, attese);
    }

    // "In essere" ticked lists the contracts in force of every customer whose name holds the text (it
    // once looked for a state no contract has); unticked lists the same, as it always did.
    void perCliente_data()
    {
        // Matching is a case-insensitive substring test on the customer name: "rossi" also finds
        // "Anna ROSSINI". The results come by agreed return, so the 5 June contract precedes the
        // 20 June one. "%" finds no one, so it is matched as a plain character and not as a
        // wildcard.
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("inEssere");
        QTest::addColumn<QStringList>("attese");
        const QStringList rossi{"Rossini presto", "Rossi tardi"};
        QTest::newRow("rossi, in essere ticked") << "rossi" << true << rossi;
        QTest::newRow("rossi, unticked") << "rossi" << false << rossi;
        QTest::newRow("capitals do not matter") << "ROSSI" << true << rossi;
        QTest::newRow("an apostrophe is a letter") << "d'amico" << true << QStringList{"D'Amico"};
        QTest::newRow("a percent sign is a character") << "%" << true << QStringList{};
        // Ugo Verdi has only a returned contract, so the ticked search lists nothing for him.
        QTest::newRow("only returned contracts") << "verdi" << true << QStringList{};
    }
    void perCliente()
    {
        QFETCH(QString, testo);
        QFETCH(bool, inEssere);
        QFETCH(QStringList, attese);
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        const qint64 rossi = campione::cliente(QStringLiteral("Mario Rossi"));
        const qint64 rossini = campione::cliente(QStringLiteral("Anna ROSSINI"));
        QMap<qint64, QString> nomi;
        nomi[contratto(rossi, v, at("2026-06-20 12:00"))] = QStringLiteral("Rossi tardi");
        nomi[contratto(rossini, v, at("2026-06-05 12:00"))] = QStringLiteral("Rossini presto");
        contratto(rossi, v, at("2026-06-01 12:00"), QDate(2026, 6, 1)); // returned: never listed
        nomi[contratto(campione::cliente(QStringLiteral("Luca D'Amico")), v, at("2026-06-07 12:00"))] =
            QStringLiteral("D'Amico");
        // An open contract whose name no search text in the rows contains; it must never appear.
        contratto(campione::cliente(QStringLiteral("Gino Bianchi")), v, at("2026-06-02 12:00"));
        contratto(campione::cliente(QStringLiteral("Ugo Verdi")), v, at("2026-06-03 12:00"),
                  QDate(2026, 6, 3));
        QStringList trovate;
        for (qint64 id : ids(contrattiPerCliente(db(), testo, inEssere)))
            trovate << nomi.value(id);
        QCOMPARE(trovate, attese);
    }

    // A contract whose agreed return was never written heads every search, on either engine.
    void rientroMancanteInTesta_data()
    {
        // restituiti decides whether all three contracts are delivered on 12/06/2026 or left open.
        QTest::addColumn<QString>("ricerca");
        QTest::addColumn<bool>("restituiti");
        QTest::newRow("plate, open") << "targa" << false;
        QTest::newRow("plate, returned") << "targa" << true;
        QTest::newRow("customer") << "cliente" << false;
        QTest::newRow("returned in the period") << "periodo" << true;
    }
    // Three contracts are made, then the middle one's agreed return is set to NULL. Every search
    // must list it first, followed by the others in ascending agreed return: 5 June, then 10 June.
    void rientroMancanteInTesta()
    {
        QFETCH(QString, ricerca);
        QFETCH(bool, restituiti);
        const qint64 c = cliente(QStringLiteral("Mario Rossi"));
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        // An invalid date makes the helper store the contract as open, with no delivery.
        const QDate il = restituiti ? QDate(2026, 6, 12) : QDate();
        const qint64 tardi = contratto(c, v, at("2026-06-10 12:00"), il);
        const qint64 mancante = contratto(c, v, at("2026-06-08 12:00"), il);
        const qint64 presto = contratto(c, v, at("2026-06-05 12:00"), il);
        // The helper always writes an agreed return, so the NULL has to be written afterwards.
        db().run(QStringLiteral("UPDATE Noleggio_Veicolo SET Data_ora_Rientro_pattuito = NULL "
                                "WHERE Id_Noleggio = ?"),
                 {mancante});
        Righe r;
        // Plate and period searches look at open contracts when restituiti is false and at
        // returned ones when it is true. The period search runs unticked over the single day 12
        // June, matching by actual return.
        if (ricerca == QLatin1String("targa"))
            r = contrattiPerTarga(db(), QStringLiteral("AB123CD"), !restituiti);
        else if (ricerca == QLatin1String("cliente"))
            r = contrattiPerCliente(db(), QStringLiteral("rossi"), true);
        else
            r = contrattiInScadenza(db(), il, il, false);
        QCOMPARE(ids(r), (QList<qint64>{mancante, presto, tardi}));
    }

    // Among the returns due at the same hour, a contract without an actual return comes first.
    void giornoRestituzioneMancanteInTesta()
    {
        // All three contracts are due at 10/06 12:00. One is delivered that day, one stays open as
        // the helper leaves it, and one has its actual return set to NULL. Under equal agreed
        // times the grid lists NULL first, then the open one, then the delivered one.
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        contratto(cliente(QStringLiteral("Tornato")), v, at("2026-06-10 12:00"), QDate(2026, 6, 10));
        const qint64 mancante = contratto(cliente(QStringLiteral("Senza data")), v, at("2026-06-10 12:00"));
        contratto(cliente(QStringLiteral("Aperto")), v, at("2026-06-10 12:00"));
        db().run(
            QStringLiteral("UPDATE Noleggio_Veicolo SET Data_Rientro_Effettivo = NULL WHERE Id_Noleggio = ?"),
            {mancante});
        const Righe r = contrattiDelGiorno(db(), QDate(2026, 6, 10));
        QStringList nomi;
        for (int i = 0; i < r.righe; ++i)
            nomi << r.testo(i, GioCliente);
        QCOMPARE(nomi, (QStringList{"Senza data", "Aperto", "Tornato"}));
    }

    // The plate list holds each plate once, sorted, even though AB123CD was inserted twice.
    void liste()
    {
        veicolo(QStringLiteral("ZZ999ZZ"));
        veicolo(QStringLiteral("AB123CD"));
        veicolo(QStringLiteral("AB123CD"));
        for (const char *nome : {"Zeta Anna", "Rossi Mario", "d'Amico Luca", "Bianchi Gino", "bianchi Ada",
                                 "Rossi Mario", "De Luca Ugo"})
            campione::cliente(QString::fromUtf8(nome));
        QCOMPARE(targhe(db()), (QStringList{"AB123CD", "ZZ999ZZ"}));
        // Sorted in any case, as every other list; the same name once.
        QCOMPARE(clienti(db()), (QStringList{"bianchi Ada", "Bianchi Gino", "d'Amico Luca", "De Luca Ugo",
                                             "Rossi Mario", "Zeta Anna"}));
    }

    // The year holds every hour of 1 January to 31 December, and nothing of the next year.
    void annoLimiti()
    {
        // Of the four contracts, 31/12/2026 23:59 and 01/01/2028 00:00 fall outside 2027. The two
        // inside come back in date order, each with its delivered flag.
        const qint64 c = campione::cliente(QStringLiteral("Rossi"));
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        contratto(c, v, at("2026-12-31 23:59"));
        contratto(c, v, at("2028-01-01 00:00"));
        contratto(c, v, at("2027-01-01 00:00"), QDate(2027, 1, 1));
        contratto(c, v, at("2027-12-31 18:00"));
        const auto anno = scadenzeAnno(db(), 2027);
        QCOMPARE(int(anno.size()), 2);
        QCOMPARE(anno.at(0).giorno, QDate(2027, 1, 1));
        QVERIFY(anno.at(0).consegnata);
        QCOMPARE(anno.at(1).giorno, QDate(2027, 12, 31));
        QVERIFY(!anno.at(1).consegnata);
        // With today 01/06/2027, the open contract due 31 December is still in force, while the
        // one delivered on 1 January classes as Restituito.
        const cal::Anno k = cal::classifica(2027, anno, QDate(2027, 6, 1));
        QCOMPARE(k.contratti, 2);
        QCOMPARE(k.at(12, 31), cal::Classe::InEssere);
        QCOMPARE(k.at(1, 1), cal::Classe::Restituito);
    }

    // The class of a day from the contracts due on it, with today 15/06/2027; a later class wins.
    void classi_data()
    {
        // Each row lists contracts due on the same day, given as offsets from 15/06/2027, with
        // their delivered flags. When several contracts share a day, Restituito beats both Scaduto
        // and InEssere, whatever order they come in. An open contract due today is in force, not
        // overdue.
        QTest::addColumn<QList<int>>("giorni"); // agreed day as an offset from today
        QTest::addColumn<QList<bool>>("consegnate");
        QTest::addColumn<int>("attesa");
        using C = cal::Classe;
        QTest::newRow("open, due yesterday: overdue")
            << QList<int>{-1} << QList<bool>{false} << int(C::Scaduto);
        QTest::newRow("open, due today: in force") << QList<int>{0} << QList<bool>{false} << int(C::InEssere);
        QTest::newRow("open, due next month") << QList<int>{30} << QList<bool>{false} << int(C::InEssere);
        QTest::newRow("returned last month") << QList<int>{-30} << QList<bool>{true} << int(C::Restituito);
        QTest::newRow("returned over overdue")
            << QList<int>{-1, -1} << QList<bool>{false, true} << int(C::Restituito);
        QTest::newRow("returned first, overdue after")
            << QList<int>{-1, -1} << QList<bool>{true, false} << int(C::Restituito);
        QTest::newRow("returned over in force")
            << QList<int>{0, 0} << QList<bool>{false, true} << int(C::Restituito);
    }
    // Every contract in a row falls on the same day, so exactly one cell may be coloured. The
    // count runs over all 12 by 31 cells, dates like 31 February included, and each of those must
    // stay Nessuna.
    void classi()
    {
        QFETCH(QList<int>, giorni);
        QFETCH(QList<bool>, consegnate);
        QFETCH(int, attesa);
        const QDate oggi(2027, 6, 15);
        std::vector<Scadenza> s;
        for (int i = 0; i < giorni.size(); ++i)
            s.push_back({oggi.addDays(giorni.at(i)), consegnate.at(i)});
        const cal::Anno k = cal::classifica(2027, s, oggi);
        const QDate giorno = oggi.addDays(giorni.first());
        QCOMPARE(int(k.at(giorno.month(), giorno.day())), attesa);
        // Every other cell is untouched.
        int colorate = 0;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d)
                colorate += k.at(m, d) != cal::Classe::Nessuna;
        QCOMPARE(colorate, 1);
    }

    // The pickups search: active bookings whose pickup falls in the period's whole days.
    void ritiri_data()
    {
        // Only bookings whose stato is "attiva" count. The pickup must fall between 00:00 of the
        // first day and 23:59 of the last, the same bounds as the contracts' period search.
        QTest::addColumn<QString>("dal");
        QTest::addColumn<QString>("stato");
        QTest::addColumn<QDate>("da");
        QTest::addColumn<QDate>("a");
        QTest::addColumn<bool>("trovato");
        const QDate g(2026, 6, 10);
        QTest::newRow("at 23:30 of the last day") << "2026-06-10 23:30"
                                                  << "attiva" << g << g << true;
        QTest::newRow("at midnight opening the day") << "2026-06-10 00:00"
                                                     << "attiva" << g << g << true;
        QTest::newRow("at midnight of the day after") << "2026-06-11 00:00"
                                                      << "attiva" << g << g << false;
        QTest::newRow("the evening before, still running") << "2026-06-09 23:59"
                                                           << "attiva" << g << g << false;
        QTest::newRow("inside a longer period")
            << "2026-06-20 08:00"
            << "attiva" << QDate(2026, 6, 1) << QDate(2026, 6, 30) << true;
        QTest::newRow("cancelled") << "2026-06-10 09:00"
                                   << "annullata" << g << g << false;
        QTest::newRow("converted into a contract") << "2026-06-10 09:00"
                                                   << "convertita" << g << g << false;
        QTest::newRow("not picked up") << "2026-06-10 09:00"
                                       << "mancata" << g << g << false;
        QTest::newRow("period the wrong way round") << "2026-06-10 09:00"
                                                    << "attiva" << g << g.addDays(-1) << false;
    }
    // Every booking lasts two days from its pickup. The year and day checks use the pickup date
    // itself rather than the row's period, so they expect a hit for every active booking, even in
    // rows where the period misses it.
    void ritiri()
    {
        QFETCH(QString, dal);
        QFETCH(QString, stato);
        QFETCH(QDate, da);
        QFETCH(QDate, a);
        QFETCH(bool, trovato);
        const QDateTime inizio = at(qPrintable(dal));
        prenotazione(veicolo(QStringLiteral("AB123CD")), campione::cliente(QStringLiteral("Mario Rossi")),
                     inizio, inizio.addDays(2), stato);
        QCOMPARE(ritiriPrenotati(db(), da, a).righe, trovato ? 1 : 0);
        // The year and the day read the same bookings.
        const std::vector<QDate> anno = ritiriAnno(db(), inizio.date().year());
        QCOMPARE(anno,
                 stato == QLatin1String("attiva") ? std::vector<QDate>{inizio.date()} : std::vector<QDate>{});
        QCOMPARE(ritiriDelGiorno(db(), inizio.date()).righe, stato == QLatin1String("attiva") ? 1 : 0);
    }

    // The rows as the grids show them: a customer of the registry, a walk-in with a phone, a booking
    // of a type; by pickup.
    void righeDeiRitiri()
    {
        // The walk-in booking is inserted first but picks up at 17:00, so the registry booking at
        // 08:15 comes first: rows are ordered by pickup. Registry rows take name, address and
        // phones from the customer table, trimmed. A booking has no contract, so ColIdNoleggio
        // stays empty.
        const qint64 c = cliente(QStringLiteral("  Mario Rossi  "));
        const qint64 v = veicolo(QStringLiteral("AB123CD"), QStringLiteral("Opel"), QStringLiteral("Corsa"));
        const qint64 tipo =
            prenotazione(0, 0, at("2026-06-10 17:00"), at("2026-06-11 17:00"), QStringLiteral("attiva"),
                         QStringLiteral("Neri Ada"), QStringLiteral("06 555"), QStringLiteral("Furgone"));
        const qint64 registro = prenotazione(v, c, at("2026-06-10 08:15"), at("2026-06-12 10:00"));
        // The ids are not needed: rows are checked by position.
        Q_UNUSED(tipo);
        Q_UNUSED(registro);
        const Righe r = ritiriPrenotati(db(), QDate(2026, 6, 10), QDate(2026, 6, 10));
        QCOMPARE(r.righe, 2);
        QCOMPARE(r.colonne, int(NumColonne));
        QCOMPARE(r.testo(0, ColCliente), QStringLiteral("Mario Rossi"));
        QCOMPARE(r.testo(0, ColVia), QStringLiteral("Via Roma 1"));
        QCOMPARE(r.testo(0, ColTelefono), QStringLiteral("061234"));
        QCOMPARE(r.testo(0, ColCellulare), QStringLiteral("3331234567"));
        QCOMPARE(r.testo(0, ColDataUscita), QStringLiteral("10/06/2026"));
        QCOMPARE(r.testo(0, ColOraUscita), QStringLiteral("08:15"));
        QCOMPARE(r.testo(0, ColMarca), QStringLiteral("Opel"));
        QCOMPARE(r.testo(0, ColModello), QStringLiteral("Corsa"));
        QCOMPARE(r.testo(0, ColTarga), QStringLiteral("AB123CD"));
        QCOMPARE(r.testo(0, ColRientroPattuito), QStringLiteral("12/06/2026 10:00"));
        QCOMPARE(r.testo(0, ColIdNoleggio), QString());
        QCOMPARE(r.testo(0, ColIdCliente).toLongLong(), c);
        QCOMPARE(r.testo(0, ColIdVeicolo).toLongLong(), v);
        // A walk-in has no registry entry, so Via and both ids are empty. ColMarca shows the
        // booked type, and the plate reads "da assegnare".
        QCOMPARE(r.testo(1, ColCliente), QStringLiteral("Neri Ada"));
        QCOMPARE(r.testo(1, ColVia), QString());
        QCOMPARE(r.testo(1, ColTelefono), QStringLiteral("06 555"));
        QCOMPARE(r.testo(1, ColOraUscita), QStringLiteral("17:00"));
        QCOMPARE(r.testo(1, ColMarca), QStringLiteral("Furgone"));
        QCOMPARE(r.testo(1, ColTarga), QStringLiteral("da assegnare"));
        QCOMPARE(r.testo(1, ColIdCliente), QString());
        QCOMPARE(r.testo(1, ColIdVeicolo), QString());

        // The day grid uses its own column set, marked "P" for a booking. GioGiorni counts begun
        // days: 10/06 08:15 to 12/06 10:00 is two days and 1h45, giving 3, while 17:00 to 17:00
        // the next day is exactly 1.
        const Righe g = ritiriDelGiorno(db(), QDate(2026, 6, 10));
        QCOMPARE(g.righe, 2);
        QCOMPARE(g.colonne, int(NumColonneGiorno));
        QCOMPARE(g.testo(0, GioMarcatore), QStringLiteral("P"));
        QCOMPARE(g.testo(0, GioCliente), QStringLiteral("Mario Rossi"));
        QCOMPARE(g.testo(0, GioDataNascita), QStringLiteral("12/05/1980"));
        QCOMPARE(g.testo(0, GioCellulare), QStringLiteral("3331234567"));
        QCOMPARE(g.testo(0, GioTarga), QStringLiteral("AB123CD"));
        QCOMPARE(g.testo(0, GioDataUscita), QStringLiteral("10/06/2026 08:15"));
        QCOMPARE(g.testo(0, GioRientro), QStringLiteral("12/06/2026 10:00"));
        QCOMPARE(g.testo(0, GioGiorni), QStringLiteral("3")); // two days and a bit, begun
        QCOMPARE(g.testo(1, GioCliente), QStringLiteral("Neri Ada"));
        QCOMPARE(g.testo(1, GioCellulare), QStringLiteral("06 555")); // the walk-in's phone
        QCOMPARE(g.testo(1, GioMarca), QStringLiteral("Furgone"));
        QCOMPARE(g.testo(1, GioGiorni), QStringLiteral("1"));
    }

    // Pickups mark their days in the year beside the contracts' classes, and count apart.
    void ritiriNellAnno()
    {
        // The pickup list has 20/06, 01/07 twice and 01/01/2028. k.ritiri counts the three that
        // fall in 2027, one per booking, while only two distinct days are marked. A pickup on
        // 20/06 leaves that day's contract class as InEssere, and 01/07 keeps Nessuna.
        const QDate oggi(2027, 6, 15);
        const std::vector<Scadenza> s{{QDate(2027, 6, 20), false}};
        const std::vector<QDate> ritiri{QDate(2027, 6, 20), QDate(2027, 7, 1), QDate(2027, 7, 1),
                                        QDate(2028, 1, 1)};
        const cal::Anno k = cal::classifica(2027, s, oggi, ritiri);
        QCOMPARE(k.contratti, 1);
        QCOMPARE(k.ritiri, 3);
        QVERIFY(k.ritiro(6, 20));
        QCOMPARE(k.at(6, 20), cal::Classe::InEssere); // the contract keeps its class
        QVERIFY(k.ritiro(7, 1));
        QCOMPARE(k.at(7, 1), cal::Classe::Nessuna);
        int segnati = 0;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d)
                segnati += k.ritiro(m, d);
        QCOMPARE(segnati, 2);
        // The pickups' colours are their own.
        for (auto c : {cal::Classe::Scaduto, cal::Classe::InEssere, cal::Classe::Restituito})
            QVERIFY(cal::coloreRitiro() != cal::coloreClasse(c));
        QVERIFY(cal::coloreRitiro() != cal::coloreOggi());
    }

    // Covers the leap-year rules: 2028 is divisible by 4, giving 29 days. 2100 is a century not
    // divisible by 400, giving 28. 2000 is divisible by 400, giving 29.
    void giorniNelMese_data()
    {
        QTest::addColumn<int>("anno");
        QTest::addColumn<int>("mese");
        QTest::addColumn<int>("giorni");
        QTest::newRow("February 2028") << 2028 << 2 << 29;
        QTest::newRow("February 2027") << 2027 << 2 << 28;
        QTest::newRow("February 2100") << 2100 << 2 << 28;
        QTest::newRow("February 2000") << 2000 << 2 << 29;
        QTest::newRow("April") << 2027 << 4 << 30;
        QTest::newRow("November") << 2027 << 11 << 30;
        QTest::newRow("August") << 2027 << 8 << 31;
        QTest::newRow("December") << 2027 << 12 << 31;
    }
    void giorniNelMese()
    {
        QFETCH(int, anno);
        QFETCH(int, mese);
        QFETCH(int, giorni);
        // The month comes before the year in the argument list.
        QCOMPARE(cal::giorniNelMese(mese, anno), giorni);
    }

    // An archive made before the indexes gets them when it is opened; a new one has them at once.
    void indiciSuArchivioPrecedente()
    {
        // A new archive must already have the three indexes. The test then drops them and rewrites
        // schema_version in tarvio_meta, leaving an archive that looks older. The inner block ends
        // vecchio's lifetime before the same path is opened again, and on that opening the indexes
        // must come back and the stored version must equal kCurrentVersion.
        const QSet<QString> attesi{QStringLiteral("idx_noleggio_rientro"),
                                   QStringLiteral("idx_noleggio_rientro_effettivo"),
                                   QStringLiteral("idx_veicolo_targa")};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vecchio.mdb"));
        {
            data::Database vecchio;
            vecchio.create(path);
            QVERIFY(indici(vecchio).contains(attesi));
            for (const QString &i : attesi)
                vecchio.run(QStringLiteral("DROP INDEX ") + i);
            // The version is changed so that reopening has to take the upgrade path rather than
            // treat the file as current.
            vecchio.run(QStringLiteral("UPDATE tarvio_meta SET valore = 1 WHERE chiave = 'schema_version'"));
            QVERIFY(!indici(vecchio).intersects(attesi));
        }
        data::Database riaperto;
        riaperto.open(path);
        QVERIFY(indici(riaperto).contains(attesi));
        QCOMPARE(data::schema::version(riaperto), data::schema::kCurrentVersion);
    }
};

QTEST_MAIN(TestDeadlineStore)
#include "tst_deadline_store.moc"
