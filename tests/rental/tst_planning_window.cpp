// The planner window driven with the mouse as the operator drives it: the fleet's rows, the weeks
// scrolled, a drag over an empty stretch handing the vehicle and days to the booking window, a
// booking dragged to other days or another vehicle (and left in place when the move is refused), a
// double click opening the booking or the contract, "Aggiorna" showing another desk's booking, the
// PDF and the print preview of the weeks shown.
#include "tests/common/pdf_text.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/format.h"
#include "rental/booking_store.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/planning_window.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace pl = rental::planning;
using rental::Planning;
using MB = ui::MessageBox;

namespace {

const QDate kPrimo(2030, 3, 4); // a Monday

const data::Database &db()
{
    return data::Database::shared();
}

// Turns a day offset and a time into a moment counted from kPrimo. For example, giorno(2, 9) is
// Wednesday 06/03/2030 09:00, the start that the hover text in doubleClickOpens reports for the
// fixture's booking.
QDateTime giorno(int d, int ore = 0, int minuti = 0)
{
    return QDateTime(kPrimo.addDays(d), QTime(ore, minuti));
}

// Adds a Fiat Panda of the given type and plate, with 1000 km and Impegnato 0, and returns the new
// row's id. The id is read from lastInsertId, so nothing else may be written between the insert
// and that call.
qint64 veicolo(const QString &tipo, const QString &targa)
{
    db().run(
        QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Km_Iniziali, "
                       "Impegnato) VALUES (?, 'Fiat', 'Panda', ?, 1000, 0)"),
        {tipo, targa});
    return db().lastInsertId();
}

struct Flotta
{
    // These are the ids of the vehicles in the order they are inserted: two cars under "Auto",
    // then the van under "Furgone". That order is what the row list in rowsAndWeeks expects.
    qint64 aa = 0, bb = 0, cc = 0;
    qint64 cliente = 0, contratto = 0, prenotazione = 0;
};

// Two cars and a van; a contract out on the second car for the first week, a booking of the first
// car from Wednesday to Friday morning.
Flotta flotta()
{
    Flotta f;
    f.aa = veicolo(QStringLiteral("Auto"), QStringLiteral("AA111AA"));
    f.bb = veicolo(QStringLiteral("Auto"), QStringLiteral("BB222BB"));
    f.cc = veicolo(QStringLiteral("Furgone"), QStringLiteral("CC333CC"));
    db().run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta) VALUES ('Verdi Anna', "
                            "'Via Po 3', 'Torino')"));
    f.cliente = db().lastInsertId();
    // The contract on BB222BB goes out on kPrimo at 09:00 with an agreed return of giorno(6, 18),
    // Sunday 18:00. That whole week is blocked for the car, which is what makes the move in
    // aRefusedMoveLeavesItInPlace fail.
    db().run(
        QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, "
                       "Ora_Uscita, Km_Inizio, Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, "
                       "Ora_Rientro_effettivo, Uscita, Consegnata) VALUES (?, ?, ?, '09:00', 1000, ?, "
                       "'1899-12-30', '00:00', 0, 0)"),
        {f.bb, f.cliente, data::fmt::dateToDb(kPrimo), data::fmt::dateTimeToDb(giorno(6, 18))});
    f.contratto = db().lastInsertId();
    // Marks the car as committed so that it matches the open contract inserted just above.
    db().run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = -1 WHERE Id_Veicolo = ?"), {f.bb});
    rental::Prenotazione p;
    p.idVeicolo = f.aa;
    p.nominativo = QStringLiteral("Rossi Mario");
    p.telefono = QStringLiteral("333 1234567");
    p.dal = giorno(2, 9);
    p.al = giorno(4, 9);
    // Saves the Wednesday 09:00 to Friday 09:00 booking through the program's own store and keeps
    // the id it returns. The third argument is Monday 08:00.
    f.prenotazione = rental::salvaPrenotazione(db(), p, giorno(0, 8));
    return f;
}

// Returns an empty pair when the booking cannot be read. A comparison against it then fails
// instead of dereferencing a missing value.
QPair<QDateTime, QDateTime> periodo(qint64 id)
{
    const auto p = rental::leggiPrenotazione(db(), id);
    return p ? qMakePair(p->dal, p->al) : QPair<QDateTime, QDateTime>();
}

// The button that changed is always the left one, while `premuti` carries the buttons still held.
// A release therefore passes NoButton. sendEvent delivers the event at once, so the window has
// handled it before this returns.
void mouse(QWidget *w, QEvent::Type tipo, const QPoint &pos, Qt::MouseButtons premuti)
{
    QMouseEvent e(tipo, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton, premuti, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press at `da`, move through the middle to `a`, release there.
void trascina(QWidget *w, const QPoint &da, const QPoint &a)
{
    mouse(w, QEvent::MouseButtonPress, da, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, (da + a) / 2, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, a, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, a, Qt::NoButton);
}

// The window on the fixture's first two weeks, on the fixture's clock.
std::unique_ptr<Planning> finestra()
{
    auto w = std::make_unique<Planning>();
    // The clock is fixed to Tuesday 05/03 10:00 before the weeks are shown, so the window reads
    // "now" from this function rather than from the system time.
    data::clock::imposta([] { return giorno(1, 10); });
    w->resize(1200, 600);
    test::showActive(w.get());
    // Shows two weeks starting on kPrimo, which is why the model has 14 days.
    w->mostra(kPrimo, 2);
    return w;
}

// Scans one row's bars for the hold of the given kind and id. It returns the bar's index, or -1
// when the row has no such bar. The row index must be valid, because at() is used to reach it.
int barraDi(const pl::Planning &m, int riga, data::impegni::Genere genere, qint64 id)
{
    const QList<pl::Barra> &barre = m.righe.at(riga).barre;
    for (int i = 0; i < barre.size(); ++i)
        if (barre.at(i).impegno.genere == genere && barre.at(i).impegno.id == id)
            return i;
    return -1;
}

} // namespace

class TestPlanningWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test. It clears the static hooks so that a lambda capturing a finished
    // test's locals is not called again, empties the recorded message boxes, and puts the clock
    // back.
    void cleanup()
    {
        Planning::setApriPrenotazione({});
        Planning::setNuovaPrenotazione({});
        MB::clearShown();
        data::clock::imposta({});
    }

    void rowsAndWeeks()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const Flotta f = flotta();
        auto w = finestra();
        QCOMPARE(w->objectName(), QStringLiteral("Planning"));
        QStringList righe;
        for (const pl::Riga &r : w->modello().righe)
            righe << r.testo();
        // Each vehicle type gets a heading row, followed by its vehicles listed as plate, two
        // spaces, make and model.
        QCOMPARE(righe, (QStringList{"Auto", "AA111AA  Fiat Panda", "BB222BB  Fiat Panda", "Furgone",
                                     "CC333CC  Fiat Panda"}));
        QCOMPARE(w->modello().giorni, 14);
        auto *periodo = test::child<QLabel>(w.get(), "lblPeriodo");
        QCOMPARE(periodo->text(), QStringLiteral("dal 04/03/2030 al 17/03/2030"));
        const int aa = w->modello().rigaVeicolo(f.aa);
        QVERIFY(barraDi(w->modello(), aa, data::impegni::Genere::Prenotazione, f.prenotazione) >= 0);

        // One step forward moves the first day by a week, from 04/03 to 11/03. The label then ends
        // 13 days later, on 24/03.
        test::child<QPushButton>(w.get(), "cmdAvanti")->click();
        QCOMPARE(w->modello().primoGiorno, kPrimo.addDays(7));
        QCOMPARE(periodo->text(), QStringLiteral("dal 11/03/2030 al 24/03/2030"));
        // A week on, the booking (over by the Friday before) is gone from the row.
        QCOMPARE(barraDi(w->modello(), aa, data::impegni::Genere::Prenotazione, f.prenotazione), -1);
        // Two steps back from kPrimo+7 land on kPrimo-7.
        test::child<QPushButton>(w.get(), "cmdIndietro")->click();
        test::child<QPushButton>(w.get(), "cmdIndietro")->click();
        QCOMPARE(w->modello().primoGiorno, kPrimo.addDays(-7));
        auto *settimane = test::child<QComboBox>(w.get(), "cboSettimane");
        // Index 7 gives 56 days, that is eight weeks, so index i selects i+1 weeks.
        settimane->setCurrentIndex(7);
        QCOMPARE(w->modello().giorni, 56);
        data::clock::imposta([] { return giorno(10, 12); }); // a Thursday of the week after
        test::child<QPushButton>(w.get(), "cmdOggi")->click();
        // "Oggi" goes back to the Monday of the week holding today. Thursday 14/03 gives Monday
        // 11/03, which is kPrimo+7.
        QCOMPARE(w->modello().primoGiorno, kPrimo.addDays(7));
        // The now-marker sits at 3.5 days from that Monday: Thursday is day 3, and 12:00 adds half
        // a day.
        QCOMPARE(w->modello().posizioneAdesso(), 3.5);
    }

    void dragOnAnEmptyStretchStartsABooking()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const Flotta f = flotta();
        QList<std::tuple<qint64, QDateTime, QDateTime>> chiamate;
        // The hook records the vehicle and times instead of opening the booking window.
        Planning::setNuovaPrenotazione([&chiamate](qint64 id, const QDateTime &dal, const QDateTime &al) {
            chiamate << std::make_tuple(id, dal, al);
        });
        auto w = finestra();
        const int cc = w->modello().rigaVeicolo(f.cc);
        // From Friday to Tuesday, dragged right to left.
        trascina(w->viewport(), w->punto(cc, 8.5), w->punto(cc, 4.2));
        QCOMPARE(chiamate.size(), 1);
        QCOMPARE(std::get<0>(chiamate.at(0)), f.cc);
        // The ends come out sorted, whatever the drag direction. The start is the first day
        // touched at 09:00, and the end is the day after the last day touched, also at 09:00, so
        // Tuesday gives Wednesday giorno(9, 9).
        QCOMPARE(std::get<1>(chiamate.at(0)), giorno(4, 9));
        QCOMPARE(std::get<2>(chiamate.at(0)), giorno(9, 9));

        // A drag that starts on a bar, on a heading or a click without moving starts nothing.
        const int bb = w->modello().rigaVeicolo(f.bb);
        // Day 2.5 on BB222BB lies inside its contract bar.
        trascina(w->viewport(), w->punto(bb, 2.5), w->punto(bb, 10.5));
        // Row 0 is the "Auto" heading.
        trascina(w->viewport(), w->punto(0, 8.5), w->punto(0, 10.5));
        trascina(w->viewport(), w->punto(cc, 8.5), w->punto(cc, 8.5));
        QCOMPARE(chiamate.size(), 1);
    }

    void draggingABookingMovesIt()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const Flotta f = flotta();
        auto w = finestra();
        int aa = w->modello().rigaVeicolo(f.aa);
        int b = barraDi(w->modello(), aa, data::impegni::Genere::Prenotazione, f.prenotazione);
        QVERIFY(b >= 0);
        // Three days later on the same car.
        trascina(w->viewport(), w->punto(aa, 3.4), w->punto(aa, 6.4));
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('\n'))));
        QCOMPARE(periodo(f.prenotazione), qMakePair(giorno(5, 9), giorno(7, 9)));
        b = barraDi(w->modello(), aa, data::impegni::Genere::Prenotazione, f.prenotazione);
        QVERIFY(b >= 0);
        // 5.375 is day 5 plus 9/24 of a day for 09:00.
        QCOMPARE(w->modello().righe.at(aa).barre.at(b).inizio, 5.375);

        // Then onto the van, a day earlier.
        const int cc = w->modello().rigaVeicolo(f.cc);
        // Day 6.0 lies inside the moved bar, which runs from 5.375 to 7.375. Releasing on day 5.0
        // of the van shifts the booking one day earlier, to giorno(4, 9) through giorno(6, 9).
        trascina(w->viewport(), w->punto(aa, 6.0), w->punto(cc, 5.0));
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('\n'))));
        const auto p = rental::leggiPrenotazione(db(), f.prenotazione);
        QVERIFY(p);
        QCOMPARE(p->idVeicolo, f.cc);
        // Moving the booking onto another vehicle also takes that vehicle's type.
        QCOMPARE(p->tipoVeicolo, QStringLiteral("Furgone"));
        QCOMPARE(qMakePair(p->dal, p->al), qMakePair(giorno(4, 9), giorno(6, 9)));
        QVERIFY(barraDi(w->modello(), cc, data::impegni::Genere::Prenotazione, f.prenotazione) >= 0);
    }

    void aBookingOfATypeDraggedOntoACarIsGivenIt()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const Flotta f = flotta();
        rental::Prenotazione p;
        p.tipoVeicolo = QStringLiteral("Auto");
        p.nominativo = QStringLiteral("Gialli Ugo");
        p.dal = giorno(8, 9);
        p.al = giorno(10, 9);
        const qint64 id = rental::salvaPrenotazione(db(), p, giorno(0, 8));
        auto w = finestra();
        // Under the type's heading, on a line of its own.
        QCOMPARE(w->modello().righe.at(1).genere, pl::Riga::Genere::DaAssegnare);
        QCOMPARE(barraDi(w->modello(), 1, data::impegni::Genere::Prenotazione, id), 0);
        const int aa = w->modello().rigaVeicolo(f.aa);
        // Start and end are both at 9.0, so the days are unchanged and only the vehicle is set.
        trascina(w->viewport(), w->punto(1, 9.0), w->punto(aa, 9.0));
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('\n'))));
        const auto salvata = rental::leggiPrenotazione(db(), id);
        QCOMPARE(salvata->idVeicolo, f.aa);
        QCOMPARE(qMakePair(salvata->dal, salvata->al), qMakePair(giorno(8, 9), giorno(10, 9)));
        // The row is looked up again, because dropping the unassigned line moves the rows below it
        // up.
        const int riga = w->modello().rigaVeicolo(f.aa);
        QVERIFY(barraDi(w->modello(), riga, data::impegni::Genere::Prenotazione, id) >= 0);
        QVERIFY(w->modello().righe.at(1).genere != pl::Riga::Genere::DaAssegnare);
    }

    void aRefusedMoveLeavesItInPlace()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const Flotta f = flotta();
        auto w = finestra();
        const int aa = w->modello().rigaVeicolo(f.aa);
        const int bb = w->modello().rigaVeicolo(f.bb);
        const int b = barraDi(w->modello(), aa, data::impegni::Genere::Prenotazione, f.prenotazione);
        // The bar's rectangle is kept so the test can check it is drawn in the same place after
        // the refused move.
        const QRect prima = w->rettangoloBarra(aa, b);
        // The other car is out on a contract all that week.
        trascina(w->viewport(), w->punto(aa, 3.4), w->punto(bb, 3.4));
        // Exactly one warning must appear, and it names both the blocked car and the contract
        // holding it.
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().at(0).icon, MB::Warning);
        QVERIFY2(MB::shown().at(0).text.contains(QStringLiteral("BB222BB")),
                 qPrintable(MB::shown().at(0).text));
        QVERIFY2(
            MB::shown().at(0).text.contains(QStringLiteral("contratto n. %1 di Verdi Anna").arg(f.contratto)),
            qPrintable(MB::shown().at(0).text));
        const auto p = rental::leggiPrenotazione(db(), f.prenotazione);
        QCOMPARE(p->idVeicolo, f.aa);
        QCOMPARE(qMakePair(p->dal, p->al), qMakePair(giorno(2, 9), giorno(4, 9)));
        // The bar stays at the same index and in the same rectangle, so the refusal leaves the
        // model as it was.
        QCOMPARE(barraDi(w->modello(), aa, data::impegni::Genere::Prenotazione, f.prenotazione), b);
        QCOMPARE(w->rettangoloBarra(aa, b), prima);
        // Neither does a bar that is not a booking move.
        const int c = barraDi(w->modello(), bb, data::impegni::Genere::Contratto, f.contratto);
        trascina(w->viewport(), w->punto(bb, 3.0), w->punto(bb, 9.0));
        // 0.375 is Monday 09:00, the contract's start. It is unchanged after the drag.
        QCOMPARE(w->modello().righe.at(bb).barre.at(c).inizio, 0.375);
    }

    void doubleClickOpens()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const Flotta f = flotta();
        QList<qint64> aperte;
        // The hook records which booking would be opened.
        Planning::setApriPrenotazione([&aperte](qint64 id) { aperte << id; });
        auto w = finestra();
        const int aa = w->modello().rigaVeicolo(f.aa);
        QTest::mouseDClick(w->viewport(), Qt::LeftButton, {}, w->punto(aa, 3.0));
        QCOMPARE(aperte, QList<qint64>{f.prenotazione});

        qint64 mostrato = -1;
        // The dialog is answered as soon as it shows: its id is recorded and it is rejected, so
        // the test does not wait on a modal window.
        auto modal =
            test::answerModal<rental::Dettaglio_noleggio>([&mostrato](rental::Dettaglio_noleggio *d) {
                mostrato = d->idNoleggio();
                d->reject();
            });
        const int bb = w->modello().rigaVeicolo(f.bb);
        // A contract bar opens the rental detail modally, not through the booking hook.
        QTest::mouseDClick(w->viewport(), Qt::LeftButton, {}, w->punto(bb, 3.0));
        QVERIFY2(modal->answered(), qPrintable(modal->failure()));
        QCOMPARE(mostrato, f.contratto);
        // The hover tells the same hold in words.
        const int b = barraDi(w->modello(), aa, data::impegni::Genere::Prenotazione, f.prenotazione);
        const QString testo = w->suggerimento(aa, b);
        // The hover text gives the hold's number, name and both ends: 06/03 and 08/03 are
        // giorno(2) and giorno(4).
        QVERIFY2(testo.contains(QStringLiteral("prenotazione n. %1 di Rossi Mario, dal 06/03/2030 09:00 al "
                                               "08/03/2030 09:00")
                                    .arg(f.prenotazione)),
                 qPrintable(testo));
        QVERIFY2(testo.contains(QStringLiteral("AA111AA")), qPrintable(testo));
    }

    void refreshShowsAnotherDesksBooking()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const Flotta f = flotta();
        auto w = finestra();
        // Written straight into the archive, as another desk's program would.
        db().run(QStringLiteral("INSERT INTO Prenotazione (Id_Veicolo, Tipo_Veicolo, Nominativo, Dal, Al, "
                                "Tariffa, Deposito, Stato) VALUES (?, 'Furgone', 'Neri Luca', ?, ?, 0, 0, "
                                "'attiva')"),
                 {f.cc, data::fmt::dateTimeToDb(giorno(8, 9)), data::fmt::dateTimeToDb(giorno(9, 9))});
        const qint64 id = db().lastInsertId();
        const int cc = w->modello().rigaVeicolo(f.cc);
        QCOMPARE(barraDi(w->modello(), cc, data::impegni::Genere::Prenotazione, id), -1);
        test::child<QPushButton>(w.get(), "cmdAggiorna")->click();
        QVERIFY(barraDi(w->modello(), cc, data::impegni::Genere::Prenotazione, id) >= 0);

        // A save of this program shows without asking.
        rental::annullaPrenotazione(db(), f.prenotazione, QStringLiteral("Cliente ha disdetto"));
        const int aa = w->modello().rigaVeicolo(f.aa);
        QTRY_COMPARE(barraDi(w->modello(), aa, data::impegni::Genere::Prenotazione, f.prenotazione), -1);
    }

    void pdfAndPreview()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        flotta();
        auto w = finestra();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("planning.pdf"));
        // Queues the answer for the next file dialog, so the save goes to the temporary directory
        // without showing the dialog.
        ui::FileDialog::setNextAnswers({pdf});
        test::child<QPushButton>(w.get(), "cmdPdf")->click();
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('\n'))));
        const QString testo = pdfText(pdf);
        // The text pulled from the PDF must carry the period title, the plates, the client names
        // and a type heading. Each failure prints the full text.
        for (const char *atteso : {"Planning dal 04/03/2030 al 17/03/2030", "AA111AA", "CC333CC",
                                   "Rossi Mario", "Verdi Anna", "Furgone"})
            QVERIFY2(testo.contains(QString::fromUtf8(atteso)),
                     qPrintable(QString::fromUtf8(atteso) + "\n" + testo));

        QString titolo;
        // The preview's title is recorded and the dialog is rejected, so nothing is printed.
        auto preview = test::answerModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *p) {
            titolo = p->windowTitle();
            p->reject();
        });
        test::child<QPushButton>(w.get(), "cmdStampa")->click();
        QVERIFY2(preview->answered(), qPrintable(preview->failure()));
        // The preview title matches the PDF's heading for the same two weeks.
        QCOMPARE(titolo, QStringLiteral("Planning dal 04/03/2030 al 17/03/2030"));
    }
};

// QTEST_MAIN creates the QApplication the widgets need. The moc include provides the Q_OBJECT code
// for this class.
QTEST_MAIN(TestPlanningWindow)
#include "tst_planning_window.moc"
