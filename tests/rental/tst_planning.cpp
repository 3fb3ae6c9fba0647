// The planner's layout read from a real archive: bars clipped at the window's edges, rows grouped by
// type, an overdue contract running to now, bookings of a type on their own lines, maintenance by
// whole days.
#include "tests/common/testenv.h"

#include "data/database.h"
#include "data/format.h"
#include "rental/planning.h"

#include <QtTest>

namespace pl = rental::planning;
using Genere = pl::Riga::Genere;

namespace {

// A Monday: the fixture's two weeks run from it.
const QDate kPrimo(2030, 3, 4);

// All helpers write through this shared database, so they may only run after a TestEnv has been
// set up.
const data::Database &db()
{
    return data::Database::shared();
}

// Returns day d from kPrimo at the given time; d may be negative. For example, giorno(3, 18) is 7
// March 18:00, at position 3.75 in the planner.
QDateTime giorno(int d, int ore = 0, int minuti = 0)
{
    return QDateTime(kPrimo.addDays(d), QTime(ore, minuti));
}

// Every vehicle is a Fiat with 1000 km and not committed; only type, plate and model vary.
qint64 veicolo(const QString &tipo, const QString &targa, const QString &modello = QStringLiteral("Panda"))
{
    db().run(
        QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Km_Iniziali, "
                       "Impegnato) VALUES (?, 'Fiat', ?, ?, 1000, 0)"),
        {tipo, modello, targa});
    return db().lastInsertId();
}

qint64 cliente(const QString &nome)
{
    db().run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta) VALUES (?, 'Via Roma 1', "
                            "'Roma')"),
             {nome});
    return db().lastInsertId();
}

// A contract out at `uscita`, agreed back at `pattuito`; closed when `rientro` is valid.
qint64 contratto(qint64 idVeicolo, qint64 idCliente, const QDateTime &uscita, const QDateTime &pattuito,
                 const QDateTime &rientro = {})
{
    // An open contract gets the fixed values 1899-12-30 and 00:00 in its return fields and
    // Consegnata 0. A closed one gets its real return and -1.
    const bool chiuso = rientro.isValid();
    db().run(
        QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, "
                       "Ora_Uscita, Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, "
                       "Ora_Rientro_effettivo, Uscita, Consegnata) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)"),
        {idVeicolo, idCliente, data::fmt::dateToDb(uscita.date()), uscita.time().toString(u"HH:mm"),
         data::fmt::dateTimeToDb(pattuito),
         chiuso ? data::fmt::dateToDb(rientro.date()) : QStringLiteral("1899-12-30"),
         chiuso ? rientro.time().toString(u"HH:mm") : QStringLiteral("00:00"), chiuso ? -1 : 0});
    return db().lastInsertId();
}

// A booking written as it stands in the archive (past periods included, which saving refuses).
qint64 prenotazione(qint64 idVeicolo, const QString &tipo, const QString &nome, const QDateTime &dal,
                    const QDateTime &al, const QString &stato = QStringLiteral("attiva"))
{
    // A vehicle id of 0 is written as a typed SQL null, so the booking is held only by its type.
    db().run(
        QStringLiteral("INSERT INTO Prenotazione (Id_Veicolo, Tipo_Veicolo, Nominativo, Dal, Al, Tariffa, "
                       "Deposito, Stato) VALUES (?, ?, ?, ?, ?, 0, 0, ?)"),
        {idVeicolo == 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(idVeicolo), tipo, nome,
         data::fmt::dateTimeToDb(dal), data::fmt::dateTimeToDb(al), stato});
    return db().lastInsertId();
}

// Without an end date the end is written as a typed null; the planner then draws a single day.
qint64 fermo(qint64 idVeicolo, const QString &tipo, const QDate &inizio, const QDate &fine = {})
{
    db().run(
        QStringLiteral("INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, "
                       "Data_intervento, Fine_intervento) VALUES (?, ?, ?, ?)"),
        {idVeicolo, tipo, data::fmt::dateToDb(inizio),
         fine.isValid() ? QVariant(data::fmt::dateToDb(fine)) : QVariant(QMetaType(QMetaType::QString))});
    return db().lastInsertId();
}

// Finds a bar by vehicle row, kind and id. The pointer points into p and is valid only while p
// lives; nullptr means no bar was drawn.
const pl::Barra *barra(const pl::Planning &p, qint64 idVeicolo, data::impegni::Genere genere, qint64 id)
{
    for (const pl::Riga &r : p.righe)
        if (r.idVeicolo == idVeicolo)
            for (const pl::Barra &b : r.barre)
                if (b.impegno.genere == genere && b.impegno.id == id)
                    return &b;
    return nullptr;
}

QStringList righe(const pl::Planning &p)
{
    QStringList out;
    for (const pl::Riga &r : p.righe) {
        // T is a type heading, V a vehicle row, and A any other row, such as "Da assegnare".
        const char *g = r.genere == Genere::Intestazione ? "T" : r.genere == Genere::Veicolo ? "V" : "A";
        out << QString::fromLatin1(g) + QLatin1Char(':') + r.testo();
    }
    return out;
}

// Every row with its bars, as plain text to compare whole layouts.
QStringList disegno(const pl::Planning &p)
{
    // Each bar is written as "kind#id start-end type", with "<" or ">" when it is clipped, so two
    // layouts compare equal only if every position and kind matches.
    QStringList out;
    for (const pl::Riga &r : p.righe) {
        QStringList barre;
        for (const pl::Barra &b : r.barre)
            barre << QStringLiteral("%1#%2 %3-%4 %5%6%7")
                         .arg(int(b.impegno.genere))
                         .arg(b.impegno.id)
                         .arg(b.inizio)
                         .arg(b.fine)
                         .arg(int(b.tipo))
                         .arg(b.tagliataPrima ? QStringLiteral("<") : QString(),
                              b.tagliataDopo ? QStringLiteral(">") : QString());
        out << r.testo() + QStringLiteral(": ") + barre.join(QStringLiteral(", "));
    }
    return out;
}

} // namespace

class TestPlanning : public QObject
{
    Q_OBJECT
private slots:
    // Positions are in days from the window's start, with the time as a fraction: giorno(1, 9)
    // gives 1 + 9/24 = 1.375.
    void clippingAtTheEdges_data()
    {
        QTest::addColumn<QDateTime>("dal");
        QTest::addColumn<QDateTime>("al");
        QTest::addColumn<bool>("mostrata");
        QTest::addColumn<double>("inizio");
        QTest::addColumn<double>("fine");
        QTest::addColumn<bool>("tagliataPrima");
        QTest::addColumn<bool>("tagliataDopo");
        QTest::newRow("inside") << giorno(1, 9) << giorno(3, 9) << true << 1.375 << 3.375 << false << false;
        QTest::newRow("from before") << giorno(-2, 10) << giorno(1, 12) << true << 0.0 << 1.5 << true
                                     << false;
        // The bar starts at 13 + 18/24 = 13.75 and is clipped at 14, the end of two weeks.
        QTest::newRow("past the end")
            << giorno(13, 18) << giorno(20) << true << 13.75 << 14.0 << false << true;
        QTest::newRow("over the whole window")
            << giorno(-1) << giorno(30) << true << 0.0 << 14.0 << true << true;
        // A bar ending exactly at the window's start is not drawn, and neither is one starting at
        // its end (next row), so a period touches the window only if it overlaps it.
        QTest::newRow("ends as the window starts")
            << giorno(-3) << giorno(0) << false << 0.0 << 0.0 << false << false;
        QTest::newRow("starts as the window ends")
            << giorno(14) << giorno(15) << false << 0.0 << 0.0 << false << false;
        // One minute past the start is 1/1440 of a day, enough to draw a clipped bar.
        QTest::newRow("a minute in") << giorno(-3) << giorno(0, 0, 1) << true << 0.0 << 1.0 / 1440 << true
                                     << false;
    }
    void clippingAtTheEdges()
    {
        QFETCH(QDateTime, dal);
        QFETCH(QDateTime, al);
        QFETCH(bool, mostrata);
        QFETCH(double, inizio);
        QFETCH(double, fine);
        QFETCH(bool, tagliataPrima);
        QFETCH(bool, tagliataDopo);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 v = veicolo(QStringLiteral("Auto"), QStringLiteral("AA111AA"));
        const qint64 id = prenotazione(v, QStringLiteral("Auto"), QStringLiteral("Rossi Mario"), dal, al);

        // Two weeks from kPrimo, with now at 08:00 on the first day.
        const pl::Planning p = pl::leggi(db(), kPrimo, 2, giorno(0, 8));
        QCOMPARE(p.giorni, 14);
        const pl::Barra *b = barra(p, v, data::impegni::Genere::Prenotazione, id);
        QCOMPARE(b != nullptr, mostrata);
        if (!b)
            return;
        QCOMPARE(b->inizio, inizio);
        QCOMPARE(b->fine, fine);
        QCOMPARE(b->tagliataPrima, tagliataPrima);
        QCOMPARE(b->tagliataDopo, tagliataDopo);
        QCOMPARE(b->tipo, pl::Tipo::PrenotazioneAttiva);
        QCOMPARE(b->etichetta, QStringLiteral("Rossi Mario"));
        // The bar is found where it is drawn, and not just outside it.
        const int r = p.rigaVeicolo(v);
        // barraIn returns the index of the bar at a position in a row, or -1. It gives 0 at the
        // midpoint because the vehicle has only this bar, and -1 at the bar's end, which is not
        // counted as part of the bar.
        QCOMPARE(p.barraIn(r, (b->inizio + b->fine) / 2), 0);
        QCOMPARE(p.barraIn(r, b->fine), -1);
    }

    void rowsGroupedByType()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The vehicles are inserted out of order: the layout sorts by type, then by plate, so
        // AA111AA comes before BB222BB.
        veicolo(QStringLiteral("Furgone"), QStringLiteral("ZZ999ZZ"), QStringLiteral("Ducato"));
        veicolo(QStringLiteral("Auto"), QStringLiteral("BB222BB"));
        veicolo(QStringLiteral("Furgone"), QStringLiteral("CC333CC"), QStringLiteral("Ducato"));
        veicolo(QStringLiteral("Auto"), QStringLiteral("AA111AA"), QStringLiteral("500"));
        // A type with bookings and no vehicle yet still gets its heading.
        prenotazione(0, QStringLiteral("Camper"), QStringLiteral("Bianchi"), giorno(2, 9), giorno(4, 9));

        const pl::Planning p = pl::leggi(db(), kPrimo, 1, giorno(0, 8));
        QCOMPARE(p.giorni, 7);
        // Camper has a heading and a "Da assegnare" row but no vehicle rows.
        QCOMPARE(righe(p), (QStringList{"T:Auto", "V:AA111AA  Fiat 500", "V:BB222BB  Fiat Panda", "T:Camper",
                                        "A:Da assegnare", "T:Furgone", "V:CC333CC  Fiat Ducato",
                                        "V:ZZ999ZZ  Fiat Ducato"}));
    }

    void contractsOpenClosedAndOverdue()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 v1 = veicolo(QStringLiteral("Auto"), QStringLiteral("AA111AA"));
        const qint64 v2 = veicolo(QStringLiteral("Auto"), QStringLiteral("BB222BB"));
        const qint64 v3 = veicolo(QStringLiteral("Auto"), QStringLiteral("CC333CC"));
        const qint64 c = cliente(QStringLiteral("Verdi Anna"));
        const QDateTime adesso = giorno(5, 15);
        // Agreed back on day 2 at 10:00 and still open at now (day 5, 15:00), so it is overdue.
        const qint64 ritardo = contratto(v1, c, giorno(1, 10), giorno(2, 10));
        const qint64 aperto = contratto(v2, c, giorno(3, 9), giorno(9, 18));
        const qint64 chiuso = contratto(v3, c, giorno(0, 12), giorno(2, 12), giorno(2, 18));

        const pl::Planning p = pl::leggi(db(), kPrimo, 2, adesso);
        const pl::Barra *r = barra(p, v1, data::impegni::Genere::Contratto, ritardo);
        QVERIFY(r);
        QCOMPARE(r->tipo, pl::Tipo::ContrattoInRitardo);
        // It leaves on day 1 at 10:00: 1 + 10/24.
        QCOMPARE(r->inizio, 1.0 + 10.0 / 24);
        // The overdue bar ends at now, 5 + 15/24 = 5.625, and not at the agreed return.
        QCOMPARE(r->fine, p.posizione(adesso));
        QCOMPARE(r->fine, p.posizioneAdesso());
        QCOMPARE(r->etichetta, QStringLiteral("Verdi Anna"));
        const pl::Barra *a = barra(p, v2, data::impegni::Genere::Contratto, aperto);
        QVERIFY(a);
        QCOMPARE(a->tipo, pl::Tipo::ContrattoAperto);
        // The open contract, not yet due, ends at its agreed return: 9 + 18/24 = 9.75.
        QCOMPARE(a->fine, 9.75);
        const pl::Barra *k = barra(p, v3, data::impegni::Genere::Contratto, chiuso);
        QVERIFY(k);
        // Returned on day 2 at 18:00, 2 + 18/24, and a closed contract cannot be moved.
        QCOMPARE(k->tipo, pl::Tipo::ContrattoChiuso);
        QCOMPARE(k->fine, 2.75); // the actual return, not the agreed one
        QVERIFY(!k->spostabile());

        // A week later the same contract, still not back, still runs to now.
        const QDateTime dopo = giorno(12, 6);
        const pl::Planning q = pl::leggi(db(), kPrimo, 2, dopo);
        const pl::Barra *r2 = barra(q, v1, data::impegni::Genere::Contratto, ritardo);
        QVERIFY(r2);
        // The same contract now runs to 12 + 6/24 = 12.25.
        QCOMPARE(r2->fine, 12.25);
    }

    void bookingsOfATypeOnTheirOwnLines()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 v = veicolo(QStringLiteral("Auto"), QStringLiteral("AA111AA"));
        // t1 runs from day 1 to day 3 and t2 from day 2 to day 4. They overlap, so t2 needs a
        // second line.
        const qint64 t1 =
            prenotazione(0, QStringLiteral("Auto"), QStringLiteral("Primo"), giorno(1, 9), giorno(3, 9));
        const qint64 t2 =
            prenotazione(0, QStringLiteral("Auto"), QStringLiteral("Secondo"), giorno(2, 9), giorno(4, 9));
        // Starts when the first ends: shares its line.
        const qint64 t3 =
            prenotazione(0, QStringLiteral("Auto"), QStringLiteral("Terzo"), giorno(3, 9), giorno(5, 9));
        // A cancelled booking of a type is not drawn: only two "Da assegnare" lines appear,
        // holding t1 and t3, then t2.
        prenotazione(0, QStringLiteral("Auto"), QStringLiteral("Annullata"), giorno(1), giorno(6),
                     QStringLiteral("annullata"));
        const qint64 conv = prenotazione(v, QStringLiteral("Auto"), QStringLiteral("Convertita"),
                                         giorno(0, 9), giorno(1, 9), QStringLiteral("convertita"));
        const qint64 mancata = prenotazione(v, QStringLiteral("Auto"), QStringLiteral("Mancata"),
                                            giorno(4, 9), giorno(5, 9), QStringLiteral("mancata"));

        const pl::Planning p = pl::leggi(db(), kPrimo, 1, giorno(0, 8));
        // Within a type, its unassigned lines come before its vehicle rows.
        QCOMPARE(righe(p),
                 (QStringList{"T:Auto", "A:Da assegnare", "A:Da assegnare", "V:AA111AA  Fiat Panda"}));
        auto ids = [&p](int riga) {
            QList<qint64> out;
            for (const pl::Barra &b : p.righe.at(riga).barre)
                out << b.impegno.id;
            return out;
        };
        QCOMPARE(ids(1), (QList<qint64>{t1, t3}));
        QCOMPARE(ids(2), (QList<qint64>{t2}));
        // Active type bookings can be moved; the no-show below cannot.
        QCOMPARE(p.righe.at(1).barre.at(0).tipo, pl::Tipo::PrenotazioneAttiva);
        QVERIFY(p.righe.at(1).barre.at(0).spostabile());
        // The vehicle's own row keeps its converted and missed bookings, in their kinds.
        const pl::Barra *c = barra(p, v, data::impegni::Genere::Prenotazione, conv);
        QVERIFY(c);
        QCOMPARE(c->tipo, pl::Tipo::PrenotazioneConvertita);
        const pl::Barra *m = barra(p, v, data::impegni::Genere::Prenotazione, mancata);
        QVERIFY(m);
        QCOMPARE(m->tipo, pl::Tipo::MancatoRitiro);
        QVERIFY(!m->spostabile());
    }

    void maintenanceByWholeDays()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 v = veicolo(QStringLiteral("Auto"), QStringLiteral("AA111AA"));
        // Dates become whole days with the end day included: days 2 to 4 give 2.0 to 5.0.
        const qint64 lungo = fermo(v, QStringLiteral("Tagliando"), kPrimo.addDays(2), kPrimo.addDays(4));
        // No end date gives a single day, 6.0 to 7.0, and an empty type is labelled
        // "Manutenzione".
        const qint64 unGiorno = fermo(v, QString(), kPrimo.addDays(6));
        // It ends on day -1, before the window, so no bar is drawn.
        const qint64 prima = fermo(v, QStringLiteral("Gomme"), kPrimo.addDays(-3), kPrimo.addDays(-1));

        const pl::Planning p = pl::leggi(db(), kPrimo, 1, giorno(0, 8));
        const pl::Barra *l = barra(p, v, data::impegni::Genere::Manutenzione, lungo);
        QVERIFY(l);
        QCOMPARE(l->tipo, pl::Tipo::Manutenzione);
        QCOMPARE(l->inizio, 2.0);
        QCOMPARE(l->fine, 5.0);
        QCOMPARE(l->etichetta, QStringLiteral("Tagliando"));
        const pl::Barra *u = barra(p, v, data::impegni::Genere::Manutenzione, unGiorno);
        QVERIFY(u);
        QCOMPARE(u->inizio, 6.0);
        QCOMPARE(u->fine, 7.0);
        QCOMPARE(u->etichetta, QStringLiteral("Manutenzione"));
        QVERIFY(!barra(p, v, data::impegni::Genere::Manutenzione, prima));
    }

    // Moving by weeks keeps what was read of the days still in view and reads only the new ones: the
    // layout must be the one a whole read of the new weeks gives, for every kind of hold and for holds
    // crossing the weeks' edges.
    void scrollingReadsOnlyTheNewDays()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const qint64 v1 = veicolo(QStringLiteral("Auto"), QStringLiteral("AA111AA"));
        const qint64 v2 = veicolo(QStringLiteral("Auto"), QStringLiteral("BB222BB"));
        const qint64 v3 =
            veicolo(QStringLiteral("Furgone"), QStringLiteral("CC333CC"), QStringLiteral("Ducato"));
        const qint64 c = cliente(QStringLiteral("Verdi Anna"));
        const QDateTime adesso = giorno(10, 15);
        // Closed before the window opens: a hold that must stay out of every layout.
        contratto(v1, c, giorno(-9, 10), giorno(-2, 10), giorno(-1, 18));
        contratto(v1, c, giorno(5, 10), giorno(8, 10)); // overdue: runs to now
        // The bookings and maintenance below cross the week edges at days 7, 14 and 21, so every
        // step compared has holds cut by the new edges.
        contratto(v2, c, giorno(12, 9), giorno(30, 18));
        contratto(v3, c, giorno(6, 12), giorno(7, 12), giorno(7, 12));
        prenotazione(v2, QStringLiteral("Auto"), QStringLiteral("Bianchi"), giorno(-3, 9), giorno(13, 9));
        prenotazione(0, QStringLiteral("Furgone"), QStringLiteral("Neri"), giorno(13, 9), giorno(22, 9));
        prenotazione(0, QStringLiteral("Auto"), QStringLiteral("Gialli"), giorno(20, 9), giorno(21, 9));
        prenotazione(v3, QStringLiteral("Furgone"), QStringLiteral("Mancata"), giorno(27, 9), giorno(29, 9),
                     QStringLiteral("mancata"));
        fermo(v3, QStringLiteral("Tagliando"), kPrimo.addDays(13), kPrimo.addDays(15));
        fermo(v1, QString(), kPrimo.addDays(21));

        // With one-week windows, steps of 2 and 3 leave no day in common with the old window; with
        // three weeks, every step here keeps some days.
        for (const int settimane : {1, 3}) {
            for (const int passo : {1, -1, 2, -2, 3}) {
                const pl::Planning prima = pl::leggi(db(), kPrimo, settimane, adesso);
                // scorri starts from the earlier planning and reads only the days newly in view.
                const pl::Planning dopo = pl::scorri(db(), prima, passo, adesso);
                // The reference: a full read of the shifted window with the same now.
                const pl::Planning tutto = pl::leggi(db(), kPrimo.addDays(7 * passo), settimane, adesso);
                QCOMPARE(dopo.primoGiorno, tutto.primoGiorno);
                QCOMPARE(dopo.giorni, tutto.giorni);
                QCOMPARE(disegno(dopo), disegno(tutto));
                // And once more from there, back where it started.
                QCOMPARE(disegno(pl::scorri(db(), dopo, -passo, adesso)), disegno(prima));
            }
        }

        // What comes into view is read now; what stayed in view is read again once the minute changed
        // (an overdue contract runs to now).
        const pl::Planning prima = pl::leggi(db(), kPrimo, 2, adesso);
        // Day 15 is outside `prima` (days 0 to 13) and comes into view after a one-week step.
        const qint64 nuova =
            prenotazione(v1, QStringLiteral("Auto"), QStringLiteral("Nuova"), giorno(15, 9), giorno(16, 9));
        // Day 9 stays in view across the step, and this booking is added after `prima` was read.
        const qint64 restata =
            prenotazione(v1, QStringLiteral("Auto"), QStringLiteral("Restata"), giorno(9, 9), giorno(10, 9));
        // With the same now, the day newly in view is read, so the new booking appears.
        QVERIFY(barra(pl::scorri(db(), prima, 1, adesso), v1, data::impegni::Genere::Prenotazione, nuova));
        // Two minutes later, the days kept in view are read again, so the booking added to them
        // also appears.
        const pl::Planning piuTardi = pl::scorri(db(), prima, 1, adesso.addSecs(120));
        QVERIFY(barra(piuTardi, v1, data::impegni::Genere::Prenotazione, restata));
        QCOMPARE(disegno(piuTardi), disegno(pl::leggi(db(), kPrimo.addDays(7), 2, adesso.addSecs(120))));
    }

    void positionsAndMoments()
    {
        // componi builds a layout without the database. Now on day 20 is outside the one-week
        // window, so posizioneAdesso gives -1.
        pl::Planning p = pl::componi(kPrimo, 1, {}, {}, giorno(20));
        QCOMPARE(p.posizioneAdesso(), -1.0);
        QCOMPARE(p.posizione(giorno(3, 18)), 3.75);
        QCOMPARE(p.momento(3.75), giorno(3, 18));
        QCOMPARE(p.momento(4.0), giorno(4));
        // 10 March 2030 is the Sunday of kPrimo's week, so lunediDi returns kPrimo; a Monday maps
        // to itself.
        QCOMPARE(pl::lunediDi(QDate(2030, 3, 10)), kPrimo);
        QCOMPARE(pl::lunediDi(kPrimo), kPrimo);
        // Out-of-range week counts are brought back to 1..8.
        QCOMPARE(pl::componi(kPrimo, 0, {}, {}, {}).giorni, 7);
        // 12 weeks is brought down to 8, which is 56 days.
        QCOMPARE(pl::componi(kPrimo, 12, {}, {}, {}).giorni, 56);
    }
};

QTEST_MAIN(TestPlanning)
#include "tst_planning.moc"
