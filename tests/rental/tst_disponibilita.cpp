// The availability search: for a period (and a type), the vehicles free for all of it first, then
// each busy one with what holds it (a booking, an open contract, a maintenance stop), the bookings of
// a type listed apart; a double click books the vehicle for the period searched.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/rental/prenotazioni_campione.h"

#include "data/money.h"
#include "rental/booking_store.h"
#include "rental/contract.h"
#include "rental/contract_store.h"
#include "rental/disponibilita.h"
#include "rental/prenotazione.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QtTest>

using MB = ui::MessageBox;
using rental::prenotazioni::Disponibilita;
using test::child;
using namespace prenotazioni_campione;

namespace {

// Collects the ids that semina creates so the tests can match grid rows and texts against the
// records behind them.
struct Flotta
{
    qint64 panda = 0, punto = 0, daily = 0, ducato = 0, transit = 0;
    // Ids of the Punto's booking, the Daily's contract and the van booking of any kind. The search
    // texts are expected to show these as "n. <id>".
    qint64 prenotazionePunto = 0, contrattoDaily = 0, perTipo = 0;
};

// Panda and Transit free; the Punto booked 10th-12th 9:00, the Daily out on a contract 9th-11th,
// the Ducato in the workshop 10th-11th; one van of any kind booked 10th-11th.
Flotta semina()
{
    Flotta f;
    const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
    const qint64 bianchi = cliente(QStringLiteral("Bianchi Anna"));
    f.panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                      QStringLiteral("AA111AA"));
    f.punto = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Punto"),
                      QStringLiteral("BB222BB"));
    f.daily = veicolo(QStringLiteral("Furgone"), QStringLiteral("Iveco"), QStringLiteral("Daily"),
                      QStringLiteral("FD002BB"));
    f.ducato = veicolo(QStringLiteral("Furgone"), QStringLiteral("Fiat"), QStringLiteral("Ducato"),
                       QStringLiteral("FD001AA"));
    f.transit = veicolo(QStringLiteral("Furgone"), QStringLiteral("Ford"), QStringLiteral("Transit"),
                        QStringLiteral("FD003CC"));
    // The Punto's booking runs from the 10th at 9:00 to the 12th at 9:00. Its end time is the
    // boundary that the search from dt(12, 9) tests.
    f.prenotazionePunto = prenota(f.punto, {}, rossi, {}, dt(10, 9), dt(12, 9), dt(5, 12));

    // The Daily leaves on the 9th at 9:00 with an agreed return of the 11th at 18:00. The searches
    // from the 11th at 17:00 and from the 12th at 9:00 probe this return time from either side.
    // The fee is 2 days at 80 euros, giving the total of 160.
    rental::Contratto c;
    c.idCliente = bianchi;
    c.idVeicolo = f.daily;
    c.dataUscita = QDate(2030, 1, 9);
    c.oraUscita = QTime(9, 0);
    c.kmInizio = 15000;
    c.rientroPattuito = dt(11, 18);
    c.tariffa = data::Money::fromEuros(80);
    c.perGiorni = 2;
    c.totale = data::Money::fromEuros(160);
    c.il = c.dataUscita;
    c.serbatoio = QStringLiteral("4/4");
    f.contrattoDaily = rental::nuovoContratto(db(), c);

    // The maintenance stop is written straight into the table, tied to the Ducato through
    // campo_relazione. It runs from the 10th to the 11th and is typed 'Tagliando', the word the
    // Ducato's commitments text must contain.
    db().run(QStringLiteral(
                 "INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, "
                 "Data_intervento, Fine_intervento) VALUES (?, 'Tagliando', '2030-01-10', '2030-01-11')"),
             {f.ducato});
    // With vehicle 0 and a type instead, this booking belongs to no vehicle. The search lists it
    // in grdPrenotazioniTipo and not among the vehicles' commitments.
    f.perTipo = prenota(0, QStringLiteral("Furgone"), 0, QStringLiteral("Verdi Luca"), dt(10, 8), dt(11, 8),
                        dt(5, 12));
    return f;
}

ui::FlexGrid *veicoli(QWidget *w)
{
    return child<ui::FlexGrid>(w, "grdVeicoli");
}

// Row 0 is the header, so reading starts at row 1. The list keeps the display order, so comparing
// it checks the ordering as well as the content.
QStringList colonna(ui::FlexGrid *g, int c)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, c);
    return out;
}

// Returns -1 when no row carries that plate.
int rigaDi(ui::FlexGrid *g, const QString &targa)
{
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, Disponibilita::ColTarga) == targa)
            return r;
    return -1;
}

// tipo is a combo index: 0 is "Tutti i tipi" and 2 is "Furgone", as the first test checks. The
// search runs only on the button click, after all three fields are set.
void cerca(Disponibilita &w, const QDateTime &dal, const QDateTime &al, int tipo)
{
    child<QDateTimeEdit>(&w, "dtDal")->setDateTime(dal);
    child<QDateTimeEdit>(&w, "dtAl")->setDateTime(al);
    child<QComboBox>(&w, "cboTipo")->setCurrentIndex(tipo);
    QTest::mouseClick(child<QPushButton>(&w, "cmdCerca"), Qt::LeftButton);
}

} // namespace

class TestDisponibilita : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test slot, so message box counts start from zero in every test.
    void init() { MB::clearShown(); }

    void liberiPrimaPoiOccupati()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Fixes the current time at the 5th at 12:00, the same moment passed to prenota when the
        // samples are made.
        OrologioFisso orologio(dt(5, 12));
        const Flotta f = semina();

        Disponibilita w;
        QVERIFY(test::showActive(&w));
        QCOMPARE(w.objectName(), QStringLiteral("Disponibilita"));
        // Checks the grid model's consistency each time the searches below repopulate it.
        QAbstractItemModelTester tester(veicoli(&w)->grid(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto *tipo = child<QComboBox>(&w, "cboTipo");
        QCOMPARE(tipo->itemText(0), QStringLiteral("Tutti i tipi"));
        QCOMPARE(tipo->findText(QStringLiteral("Furgone")), 2);

        // Searches from the 10th at 12:00 to the 11th at 12:00 across all types. This window
        // overlaps every commitment that semina created.
        cerca(w, dt(10, 12), dt(11, 12), 0);
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        auto *g = veicoli(&w);
        QCOMPARE(colonna(g, Disponibilita::ColTarga),
                 (QStringList{QStringLiteral("AA111AA"), QStringLiteral("FD003CC"), QStringLiteral("BB222BB"),
                              QStringLiteral("FD001AA"), QStringLiteral("FD002BB")}));
        QCOMPARE(colonna(g, Disponibilita::ColStato),
                 (QStringList{QStringLiteral("Libero"), QStringLiteral("Libero"), QStringLiteral("Occupato"),
                              QStringLiteral("Occupato"), QStringLiteral("Occupato")}));
        // Row 1 is a free vehicle, so its commitments cell stays empty.
        QCOMPARE(g->textMatrix(1, Disponibilita::ColImpegni), QString());
        // Each busy one says what holds it.
        const QString punto = g->textMatrix(rigaDi(g, QStringLiteral("BB222BB")), Disponibilita::ColImpegni);
        QVERIFY2(punto.contains(QStringLiteral("n. %1").arg(f.prenotazionePunto)), qPrintable(punto));
        QVERIFY2(punto.contains(QStringLiteral("Rossi Mario")), qPrintable(punto));
        const QString daily = g->textMatrix(rigaDi(g, QStringLiteral("FD002BB")), Disponibilita::ColImpegni);
        QVERIFY2(daily.contains(QStringLiteral("n. %1").arg(f.contrattoDaily)), qPrintable(daily));
        QVERIFY2(daily.contains(QStringLiteral("Bianchi Anna")), qPrintable(daily));
        const QString ducato = g->textMatrix(rigaDi(g, QStringLiteral("FD001AA")), Disponibilita::ColImpegni);
        QVERIFY2(ducato.contains(QStringLiteral("Tagliando")), qPrintable(ducato));
        // The booking of a van of any kind is listed apart.
        auto *perTipo = child<ui::FlexGrid>(&w, "grdPrenotazioniTipo");
        // Two rows means the header plus the single van booking.
        QCOMPARE(perTipo->rows(), 2);
        QCOMPARE(perTipo->textMatrix(1, 0), QStringLiteral("Furgone"));
        QVERIFY2(perTipo->textMatrix(1, 1).contains(QStringLiteral("Verdi Luca")),
                 qPrintable(perTipo->textMatrix(1, 1)));

        // Vans only.
        cerca(w, dt(10, 12), dt(11, 12), 2);
        QCOMPARE(
            colonna(g, Disponibilita::ColTarga),
            (QStringList{QStringLiteral("FD003CC"), QStringLiteral("FD001AA"), QStringLiteral("FD002BB")}));

        // From the minute the Punto's booking ends it is free; the Daily still out on its contract.
        cerca(w, dt(12, 9), dt(12, 12), 0);
        QCOMPARE(g->textMatrix(rigaDi(g, QStringLiteral("BB222BB")), Disponibilita::ColStato),
                 QStringLiteral("Libero"));
        QCOMPARE(g->textMatrix(rigaDi(g, QStringLiteral("FD002BB")), Disponibilita::ColStato),
                 QStringLiteral("Libero"));
        // Starting at 17:00 on the 11th, the window overlaps the Daily's agreed return at 18:00.
        // The van booking ends at 8:00 on the 11th, so only the header row of grdPrenotazioniTipo
        // is left.
        cerca(w, dt(11, 17), dt(12, 12), 0);
        QCOMPARE(g->textMatrix(rigaDi(g, QStringLiteral("FD002BB")), Disponibilita::ColStato),
                 QStringLiteral("Occupato"));
        QCOMPARE(child<ui::FlexGrid>(&w, "grdPrenotazioniTipo")->rows(), 1);

        // A period that ends before it starts is refused.
        cerca(w, dt(12, 9), dt(12, 9), 0);
        QCOMPARE(MB::shown().size(), 1);
    }

    void doppioClicPrenota()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        OrologioFisso orologio(dt(5, 12));
        const Flotta f = semina();
        Disponibilita w;
        QVERIFY(test::showActive(&w));
        cerca(w, dt(10, 12), dt(11, 12), 0);
        auto *g = veicoli(&w);
        qint64 veicolo = 0;
        QDateTime dal, al;
        // The handler runs when the booking dialog opens modally. It reads the prefilled vehicle
        // and period, then rejects the dialog so no booking is saved.
        auto modale =
            test::answerModal<rental::prenotazioni::Prenotazione>([&](rental::prenotazioni::Prenotazione *p) {
                veicolo = child<QComboBox>(p, "cboVeicolo")->currentData().toLongLong();
                dal = child<QDateTimeEdit>(p, "dtDal")->dateTime();
                al = child<QDateTimeEdit>(p, "dtAl")->dateTime();
                p->reject();
            });
        const int r = rigaDi(g, QStringLiteral("FD003CC"));
        // Double-clicks the free Transit, which should open a booking for exactly the period
        // searched.
        doppioClic(g, r, Disponibilita::ColTarga);
        QVERIFY2(modale->answered(), qPrintable(modale->failure()));
        QCOMPARE(veicolo, f.transit);
        QCOMPARE(dal, dt(10, 12));
        QCOMPARE(al, dt(11, 12));
    }
};

QTEST_MAIN(TestDisponibilita)
#include "tst_disponibilita.moc"
