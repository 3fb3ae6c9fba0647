// The bookings list: the period, state and text filters, the overdue pickups for the no-shows, the
// refresh when a booking is saved elsewhere, and opening a booking (double click, Enter, "Apri",
// "Nuova") in the booking window.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/rental/prenotazioni_campione.h"

#include "rental/booking_store.h"
#include "rental/disponibilita.h"
#include "rental/elenco_prenotazioni.h"
#include "rental/prenotazione.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using MB = ui::MessageBox;
using rental::prenotazioni::Elenco_prenotazioni;
using rental::prenotazioni::Prenotazione;
using test::child;
using namespace prenotazioni_campione;

namespace {

// Ids of the seeded bookings, each named for the part it plays in the filter checks; all stay zero
// until semina fills them.
struct Archivio
{
    qint64 futura = 0;    // Rossi, Panda, 10-12
    qint64 perTipo = 0;   // walk-in Verdi, a van, 20-22
    qint64 annullata = 0; // Bianchi, Panda, 15-17, cancelled
    qint64 scaduta = 0;   // Neri, Panda, 6th, pickup passed, still active
    qint64 mancata = 0;   // Gialli, Panda, 7th, marked as a no-show
    qint64 altroMese = 0; // Rossi, Panda, in March
};

// Seeds four customers, a car and a van, and six bookings all created as of the clock's starting
// time. It then cancels one, moves the clock to the 7th at noon and marks the 7th's booking as a
// no-show, so the widget built afterwards takes the 7th as today.
Archivio semina(OrologioFisso &orologio)
{
    Archivio a;
    const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
    const qint64 bianchi = cliente(QStringLiteral("Bianchi Anna"));
    const qint64 neri = cliente(QStringLiteral("Neri Carla"));
    const qint64 gialli = cliente(QStringLiteral("Gialli Ugo"));
    const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                 QStringLiteral("AB123CD"));
    // The van's id is not kept: the walk-in booking refers to it only through its type name
    // "Furgone".
    veicolo(QStringLiteral("Furgone"), QStringLiteral("Iveco"), QStringLiteral("Daily"),
            QStringLiteral("FD002BB"));
    // Captured before the clock moves, so every booking carries the same creation time even though
    // the no-show is marked later.
    const QDateTime prima = orologio.adesso;
    // A booking names either a vehicle id or a type, and either a customer id or a walk-in name;
    // the unused one of each pair is passed as 0 or empty, as in the next call.
    a.futura = prenota(panda, {}, rossi, {}, dt(10, 9), dt(12, 9), prima);
    a.perTipo =
        prenota(0, QStringLiteral("Furgone"), 0, QStringLiteral("Verdi Luca"), dt(20, 9), dt(22, 9), prima);
    a.annullata = prenota(panda, {}, bianchi, {}, dt(15, 9), dt(17, 9), prima);
    // The reason given here is what the list later shows in ColMotivo.
    rental::annullaPrenotazione(db(), a.annullata, QStringLiteral("Volo cancellato"));
    a.scaduta = prenota(panda, {}, neri, {}, dt(6, 9), dt(6, 18), prima);
    a.mancata = prenota(panda, {}, gialli, {}, dt(7, 9), dt(7, 18), prima);
    // The only booking outside January: it appears in the default two-month view from the 7th, but
    // not in the whole-month checks.
    a.altroMese = prenota(panda, {}, rossi, {}, QDateTime(QDate(2030, 3, 2), QTime(9, 0)),
                          QDateTime(QDate(2030, 3, 3), QTime(9, 0)), prima);
    // Two days later: the 6th and 7th pickups have passed; the 7th's is marked.
    orologio.imposta(dt(7, 12));
    // Only the 7th's booking is marked, so the 6th's stays active with its pickup passed; that is
    // the one "Ritiri scaduti" must find.
    rental::segnaMancatoRitiro(db(), a.mancata, orologio.adesso);
    return a;
}

ui::FlexGrid *griglia(QWidget *w)
{
    return child<ui::FlexGrid>(w, "grdPrenotazioni");
}

// Scans from row 1 because row 0 is the header. It matches on the booking number column and
// returns -1 when the id is not listed, which is why callers check r >= 1.
int rigaDi(QWidget *w, qint64 id)
{
    auto *g = griglia(w);
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, Elenco_prenotazioni::ColNumero).toLongLong() == id)
            return r;
    return -1;
}

// The tests read the list right after these calls, so they rely on the list following the date
// boxes without any separate refresh.
void periodo(QWidget *w, const QDate &dal, const QDate &al)
{
    child<QDateEdit>(w, "dtDal")->setDate(dal);
    child<QDateEdit>(w, "dtAl")->setDate(al);
}

} // namespace

class TestElencoPrenotazioni : public QObject
{
    Q_OBJECT

private slots:
    // Clears the recorded message boxes so each test sees only its own.
    void init() { MB::clearShown(); }

    void filtri()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // semina moves this clock from the 5th to the 7th, and the widget is built after that.
        OrologioFisso orologio(dt(5, 12));
        const Archivio a = semina(orologio);

        Elenco_prenotazioni w;
        QVERIFY(test::showActive(&w));
        QCOMPARE(w.objectName(), QStringLiteral("Elenco_prenotazioni"));
        // Checks the grid's model for consistency on every change the filters below cause,
        // reporting any breach as a QtTest failure.
        QAbstractItemModelTester tester(griglia(&w)->grid(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto *stato = child<QComboBox>(&w, "cboStato");
        QStringList voci;
        for (int i = 0; i < stato->count(); ++i)
            voci << stato->itemText(i);
        // The cases below pick states by index, so this order is fixed: 0 all, 1 active, 2
        // converted, 3 cancelled, 4 no-show.
        QCOMPARE(voci, (QStringList{QStringLiteral("Tutte"), QStringLiteral("Attiva"),
                                    QStringLiteral("Convertita in contratto"), QStringLiteral("Annullata"),
                                    QStringLiteral("Mancato ritiro")}));

        // From today (the 7th) two months on: what touches that, by pickup.
        QCOMPARE(w.elencate(), (QList<qint64>{a.mancata, a.futura, a.annullata, a.perTipo, a.altroMese}));
        // The whole month.
        periodo(&w, QDate(2030, 1, 1), QDate(2030, 1, 31));
        // The list is in pickup order: 6th (scaduta), 7th (mancata), 10th, 15th, 20th. The March
        // booking drops out because the period now ends on the 31st.
        QCOMPARE(w.elencate(), (QList<qint64>{a.scaduta, a.mancata, a.futura, a.annullata, a.perTipo}));
        // Days 15 and 16 only: the day boxes take whole days.
        periodo(&w, QDate(2030, 1, 15), QDate(2030, 1, 16));
        // Only the 15 to 17 booking overlaps: the 10 to 12 booking ends before the 15th and the
        // van's starts on the 20th.
        QCOMPARE(w.elencate(), (QList<qint64>{a.annullata}));
        auto *g = griglia(&w);
        // With a single match, row 1 is that booking.
        QCOMPARE(g->textMatrix(1, Elenco_prenotazioni::ColCliente), QStringLiteral("Bianchi Anna"));
        QCOMPARE(g->textMatrix(1, Elenco_prenotazioni::ColVeicolo), QStringLiteral("Fiat Panda AB123CD"));
        QCOMPARE(g->textMatrix(1, Elenco_prenotazioni::ColDal), QStringLiteral("15/01/2030 09:00"));
        QCOMPARE(g->textMatrix(1, Elenco_prenotazioni::ColAl), QStringLiteral("17/01/2030 09:00"));
        QCOMPARE(g->textMatrix(1, Elenco_prenotazioni::ColStato), QStringLiteral("Annullata"));
        QCOMPARE(g->textMatrix(1, Elenco_prenotazioni::ColMotivo), QStringLiteral("Volo cancellato"));

        // Whole month again, so every case below starts from the same period.
        periodo(&w, QDate(2030, 1, 1), QDate(2030, 1, 31));
        // Each case gives a combo index, a search text and the expected ids in pickup order. Case
        // 1 (Attiva) keeps scaduta, futura and perTipo, because the others are cancelled or
        // marked. The search ignores case and matches the walk-in name, the type and a plate
        // fragment. "ab123" finds the four Panda bookings but not the van's. The last case shows
        // that state and text combine.
        const struct
        {
            int stato;
            QString testo;
            QList<qint64> attese;
        } casi[] = {
            {1, {}, {a.scaduta, a.futura, a.perTipo}},
            {2, {}, {}},
            {3, {}, {a.annullata}},
            {4, {}, {a.mancata}},
            {0, QStringLiteral("VERDI"), {a.perTipo}},
            {0, QStringLiteral("furgone"), {a.perTipo}},
            {0, QStringLiteral("ab123"), {a.scaduta, a.mancata, a.futura, a.annullata}},
            {1, QStringLiteral("rossi"), {a.futura}},
        };
        // The text is set even when it is empty, so an earlier case's search does not carry into
        // the next.
        for (const auto &c : casi) {
            stato->setCurrentIndex(c.stato);
            child<QLineEdit>(&w, "txtCerca")->setText(c.testo);
            // The message names the state and the text, to tell which case failed.
            QVERIFY2(w.elencate() == c.attese, qPrintable(stato->currentText() + QLatin1Char('/') + c.testo));
        }
        // The walk-in is shown by name and the booking of a type by its type.
        stato->setCurrentIndex(0);
        // Back to all states with no text, so the walk-in row is listed again.
        child<QLineEdit>(&w, "txtCerca")->clear();
        const int r = rigaDi(&w, a.perTipo);
        QVERIFY(r >= 1);
        QCOMPARE(g->textMatrix(r, Elenco_prenotazioni::ColCliente), QStringLiteral("Verdi Luca"));
        // A booking without a vehicle shows "Tipo: " followed by its type.
        QCOMPARE(g->textMatrix(r, Elenco_prenotazioni::ColVeicolo), QStringLiteral("Tipo: Furgone"));

        // "Ritiri scaduti": the active bookings whose pickup has passed, whatever the filters say.
        stato->setCurrentIndex(1);
        // Attiva is still selected, yet only scaduta is listed: futura and perTipo are active but
        // their pickups come after the 7th, and mancata is already marked. The state combo is
        // disabled while this view is on.
        child<QPushButton>(&w, "cmdRitiriScaduti")->click();
        QCOMPARE(w.elencate(), (QList<qint64>{a.scaduta}));
        QVERIFY(!stato->isEnabled());
        // Released, the filters shown apply again.
        child<QPushButton>(&w, "cmdRitiriScaduti")->click();
        // The second click releases the view, and the Attiva filter for January gives back its
        // three bookings.
        QCOMPARE(w.elencate(), (QList<qint64>{a.scaduta, a.futura, a.perTipo}));
    }

    // The bookings here are written through the store functions, not through the widget.
    void segueLePrenotazioniSalvateAltrove()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        OrologioFisso orologio(dt(5, 12));
        const Archivio a = semina(orologio);
        Elenco_prenotazioni w;
        QVERIFY(test::showActive(&w));
        // A snapshot taken before the cancellation, to show that futura was listed.
        const QList<qint64> prima = w.elencate();
        // semina does not return the Panda's id, so it is looked up by plate.
        const qint64 panda =
            db().scalar(QStringLiteral("SELECT Id_Veicolo FROM Veicoli_anagrafica WHERE Targa = "
                                       "'AB123CD'"))
                .toLongLong();
        // The 25th falls inside the default two-month view from the 7th, so the new booking should
        // be listed.
        const qint64 nuova =
            prenota(panda, {}, 0, QStringLiteral("Blu Ada"), dt(25, 9), dt(26, 9), orologio.adesso);
        // Polls while events are processed, because the list may pick up the save through the
        // event loop.
        QTRY_VERIFY(w.elencate().contains(nuova));
        rental::annullaPrenotazione(db(), a.futura, QStringLiteral("doppione"));
        // Choosing Attiva reads the list again, and the booking just cancelled no longer passes.
        child<QComboBox>(&w, "cboStato")->setCurrentIndex(1);
        QVERIFY(!w.elencate().contains(a.futura));
        // Proves the booking was listed before, so its absence comes from the cancellation and not
        // from the period.
        QVERIFY(prima.contains(a.futura));
    }

    void apreLaPrenotazione()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        OrologioFisso orologio(dt(5, 12));
        const Archivio a = semina(orologio);
        Elenco_prenotazioni w;
        QVERIFY(test::showActive(&w));
        auto *g = griglia(&w);

        // Double click on a row.
        qint64 aperta = -1;
        {
            // The handler runs when the booking window opens. It records which booking was loaded
            // and rejects the window so the modal call returns.
            auto modale = test::answerModal<Prenotazione>([&](Prenotazione *p) {
                aperta = p->idPrenotazione();
                p->reject();
            });
            const int r = rigaDi(&w, a.annullata);
            QVERIFY(r >= 1);
            // A double click on any cell of the row opens that row's booking.
            doppioClic(g, r, Elenco_prenotazioni::ColCliente);
            QVERIFY2(modale->answered(), qPrintable(modale->failure()));
            QCOMPARE(aperta, a.annullata);
        }
        // Enter on the current row.
        {
            auto modale = test::answerModal<Prenotazione>([&](Prenotazione *p) {
                aperta = p->idPrenotazione();
                p->reject();
            });
            // The row is made current and the grid focused so that the Return key reaches it.
            g->setCurrent(rigaDi(&w, a.perTipo), Elenco_prenotazioni::ColCliente);
            g->setFocus();
            QTest::keyClick(g, Qt::Key_Return);
            QVERIFY2(modale->answered(), qPrintable(modale->failure()));
            QCOMPARE(aperta, a.perTipo);
        }
        // "Apri" on the current row; a change saved there shows in the list at once.
        {
            // Inside the booking window the booking is cancelled. The queued InputBox answer
            // supplies the reason that cancelling asks for, so it must be set before the click.
            auto modale = test::answerModal<Prenotazione>([&](Prenotazione *p) {
                aperta = p->idPrenotazione();
                ui::InputBox::setNextAnswers({QStringLiteral("Ha cambiato idea")});
                QTest::mouseClick(child<QPushButton>(p, "cmdAnnulla"), Qt::LeftButton);
                p->reject();
            });
            g->setCurrent(rigaDi(&w, a.futura), Elenco_prenotazioni::ColCliente);
            QTest::mouseClick(child<QPushButton>(&w, "cmdApri"), Qt::LeftButton);
            QVERIFY2(modale->answered(), qPrintable(modale->failure()));
            QCOMPARE(aperta, a.futura);
            // The row is looked up again after the save, and the listed state is already
            // "Annullata" while the window has only been rejected.
            QCOMPARE(g->textMatrix(rigaDi(&w, a.futura), Elenco_prenotazioni::ColStato),
                     QStringLiteral("Annullata"));
        }
        // "Nuova": an empty booking window; "Disponibilità": the search.
        {
            auto modale = test::answerModal<Prenotazione>([&](Prenotazione *p) {
                aperta = p->idPrenotazione();
                p->reject();
            });
            QTest::mouseClick(child<QPushButton>(&w, "cmdNuova"), Qt::LeftButton);
            QVERIFY2(modale->answered(), qPrintable(modale->failure()));
            // A new booking opens with id 0, since nothing is saved yet.
            QCOMPARE(aperta, qint64(0));
        }
        {
            // Waits for the availability window to open; seen() reports whether it did.
            test::NextModal<rental::prenotazioni::Disponibilita> ricerca;
            QTest::mouseClick(child<QPushButton>(&w, "cmdDisponibilita"), Qt::LeftButton);
            QVERIFY(ricerca.seen());
        }
    }
};

QTEST_MAIN(TestElencoPrenotazioni)
#include "tst_elenco_prenotazioni.moc"
