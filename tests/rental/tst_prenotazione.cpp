// The booking window driven as the desk drives it: a booking saved with its customer, vehicle,
// period and money; an overlapping one refused naming the first, a touching one taken; a booking of a
// type; a change checked against the others but not against itself; cancelling with a reason; the
// no-show only after the pickup time; and the pickup that turns a booking into a contract.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/rental/prenotazioni_campione.h"

#include "data/database.h"
#include "data/format.h"
#include "rental/booking_store.h"
#include "rental/contract_store.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/prenotazione.h"
#include "rental/scelta_veicolo.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using MB = ui::MessageBox;
using rental::prenotazioni::Prenotazione;
using test::child;
using namespace prenotazioni_campione;

namespace {

// Walks the customer list and selects the row whose Qt::UserRole data equals the id. QFAIL returns
// only from this helper: the calling test carries on, but it is already marked failed.
void scegliCliente(Prenotazione &w, qint64 id)
{
    auto *lista = child<QListWidget>(&w, "lstClienti");
    for (int i = 0; i < lista->count(); ++i) {
        if (lista->item(i)->data(Qt::UserRole).toLongLong() == id) {
            lista->setCurrentRow(i);
            return;
        }
    }
    QFAIL("customer not in the list");
}

// Vehicles are matched by the qlonglong id kept as item data. Index 0 is the blank entry, so the
// check rejects both a missing id (-1) and the blank row.
void scegliVeicolo(Prenotazione &w, qint64 id)
{
    auto *cbo = child<QComboBox>(&w, "cboVeicolo");
    const int i = cbo->findData(QVariant::fromValue<qlonglong>(id));
    QVERIFY(i > 0);
    cbo->setCurrentIndex(i);
}

void periodo(Prenotazione &w, const QDateTime &dal, const QDateTime &al)
{
    child<QDateTimeEdit>(&w, "dtDal")->setDateTime(dal);
    child<QDateTimeEdit>(&w, "dtAl")->setDateTime(al);
}

// Before clicking, checks that the button is enabled. A click on a disabled button does nothing,
// so without the check a test would go on as if it had been pressed; the button's name becomes the
// failure message.
void clic(Prenotazione &w, const char *bottone)
{
    auto *b = child<QPushButton>(&w, bottone);
    QVERIFY2(b->isEnabled(), bottone);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The status label is where the window writes the booking number, its state and any cancel reason;
// several tests search it for those words.
QString stato(Prenotazione &w)
{
    return child<QLabel>(&w, "lblStato")->text();
}

// A contract window that did not close on its save is closed, so that the test goes on to say why.
void salvaOChiudi(rental::Dettaglio_noleggio *d)
{
    // The message-box texts are joined with '|' so the warning shows every refusal the contract
    // window raised. reject() ends the modal so control returns to the test.
    if (d->isVisible()) {
        qWarning("contract not saved: %s", qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        d->reject();
    }
}

// When the booking is missing, this warns and hands back a default-constructed booking. The field
// comparisons that follow then fail, instead of the test reading an empty result.
rental::Prenotazione letta(qint64 id)
{
    const auto p = rental::leggiPrenotazione(db(), id);
    if (!p)
        qWarning("booking %lld not found", qlonglong(id));
    return p.value_or(rental::Prenotazione{});
}

} // namespace

// Drives the booking window through its named child widgets, with message-box and input-box
// answers queued in advance. Every test function builds its own TestEnv and fixed clock, then
// checks the database rows the window leaves behind.
class TestPrenotazione : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function. It drops the recorded message boxes and any queued answers,
    // so an answer left over from one test cannot reply to a question in the next.
    void init()
    {
        MB::clearShown();
        MB::setNextAnswers({});
        ui::InputBox::setNextAnswers({});
    }

    // Covers a full save from a registered customer, then a second window for a walk-in on the
    // same car. That second window is refused while it overlaps and accepted once it only touches
    // the first booking.
    void salvataERifiutataLaSovrapposta()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        OrologioFisso orologio(dt(5, 12));
        const qint64 bianchi = cliente(QStringLiteral("Bianchi Anna"), QStringLiteral("3471112223"));
        const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"));

        Prenotazione w;
        QVERIFY(test::showActive(&w));
        QCOMPARE(w.objectName(), QStringLiteral("Prenotazione"));
        // Checks the form before anything is entered. The vehicle combo starts with a blank entry,
        // and delivery and no-show stay disabled because no booking is stored yet.
        QCOMPARE(child<QDateTimeEdit>(&w, "dtDal")->displayFormat(), QStringLiteral("dd/MM/yyyy HH:mm"));
        QVERIFY(child<QDateTimeEdit>(&w, "dtDal")->calendarPopup());
        QCOMPARE(child<QComboBox>(&w, "cboVeicolo")->itemText(0), QString());
        QCOMPARE(child<QComboBox>(&w, "cboVeicolo")->itemText(1), QStringLiteral("Fiat Panda AB123CD"));
        QVERIFY(!child<QPushButton>(&w, "cmdConsegna")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "cmdMancatoRitiro")->isEnabled());

        scegliCliente(w, bianchi);
        scegliVeicolo(w, panda);
        // The type follows the vehicle and is not chosen apart.
        QCOMPARE(child<QComboBox>(&w, "cboTipo")->currentText(), QStringLiteral("Auto"));
        QVERIFY(!child<QComboBox>(&w, "cboTipo")->isEnabled());
        periodo(w, dt(10, 9, 30), dt(14, 18));
        child<QLineEdit>(&w, "txtLuogoRitiro")->setText(QStringLiteral("Aeroporto"));
        child<QLineEdit>(&w, "txtLuogoRiconsegna")->setText(QStringLiteral("Sede"));
        // Money is typed in the Italian format, with '.' grouping thousands and ',' before the
        // decimals.
        child<QLineEdit>(&w, "txtTariffa")->setText(QStringLiteral("1.250,00"));
        child<QLineEdit>(&w, "txtDeposito")->setText(QStringLiteral("300"));
        child<QPlainTextEdit>(&w, "txtNote")->setPlainText(QStringLiteral("seggiolino"));
        // The spy is attached before the click, so exactly one prenotazioneCambiata emission is
        // expected from the save.
        QSignalSpy cambiata(&w, &Prenotazione::prenotazioneCambiata);
        clic(w, "cmdSalva");
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        const qint64 prima = w.idPrenotazione();
        QVERIFY(prima != 0);
        QCOMPARE(cambiata.size(), 1);
        const rental::Prenotazione p = letta(prima);
        QCOMPARE(p.idCliente, bianchi);
        QCOMPARE(p.idVeicolo, panda);
        QCOMPARE(p.tipoVeicolo, QStringLiteral("Auto"));
        QCOMPARE(p.dal, dt(10, 9, 30));
        QCOMPARE(p.al, dt(14, 18));
        QCOMPARE(p.luogoRitiro, QStringLiteral("Aeroporto"));
        QCOMPARE(p.luogoRiconsegna, QStringLiteral("Sede"));
        // Stored amounts are integer units: "1.250,00" is 1250 euros, and 1250 × 10000 gives 12
        // 500 000. The deposit "300" gives 300 × 10000 = 3 000 000.
        QCOMPARE(p.tariffa.units(), qint64(12500000));
        QCOMPARE(p.deposito.units(), qint64(3000000));
        QCOMPARE(p.note, QStringLiteral("seggiolino"));
        QCOMPARE(p.creataDa, QStringLiteral("ADMINISTRATOR"));
        QCOMPARE(p.stato, rental::StatoPrenotazione::Attiva);
        // The window stays on the saved booking.
        QVERIFY2(stato(w).contains(QStringLiteral("Prenotazione n. %1 - Attiva").arg(prima)),
                 qPrintable(stato(w)));
        // The deposit typed as "300" comes back as "300,00", the money format the window shows
        // once the booking is saved.
        QCOMPARE(child<QLineEdit>(&w, "txtDeposito")->text(), QStringLiteral("300,00"));
        QVERIFY(child<QPushButton>(&w, "cmdConsegna")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "cmdAnnulla")->isEnabled());

        // A walk-in asks for the same car overlapping by an hour: refused, naming the first booking.
        Prenotazione seconda;
        QVERIFY(test::showActive(&seconda));
        // A walk-in gets a name and phone number instead of a customer picked from the list; the
        // stored booking then has customer id 0.
        child<QLineEdit>(&seconda, "txtNominativo")->setText(QStringLiteral("Verdi Luca"));
        child<QLineEdit>(&seconda, "txtTelefono")->setText(QStringLiteral("320 4445556"));
        scegliVeicolo(seconda, panda);
        // This window's period runs from dt(14, 17) to dt(16, 9). The first booking ends at dt(14,
        // 18), so the two share one hour on the same car.
        periodo(seconda, dt(14, 17), dt(16, 9));
        clic(seconda, "cmdSalva");
        // The refusal names the clashing booking's number and its customer. It also puts focus
        // back on the vehicle combo, so the operator can pick another car.
        QCOMPARE(MB::shown().size(), 1);
        const MB::Shown rifiuto = MB::shown().first();
        QCOMPARE(rifiuto.title, QStringLiteral("Prenotazione"));
        QVERIFY2(rifiuto.text.contains(QStringLiteral("n. %1").arg(prima)), qPrintable(rifiuto.text));
        QVERIFY2(rifiuto.text.contains(QStringLiteral("Bianchi Anna")), qPrintable(rifiuto.text));
        QCOMPARE(QApplication::focusWidget(), child<QComboBox>(&seconda, "cboVeicolo"));
        // After the refusal the window still has no id and the table still has one row, so nothing
        // was written.
        QCOMPARE(seconda.idPrenotazione(), qint64(0));
        QCOMPARE(conta(QStringLiteral("Prenotazione")), 1);

        // Starting the minute the first one ends is allowed.
        MB::clearShown();
        // The new start equals the first booking's end, and the save is accepted. The overlap test
        // therefore treats a period's end as free for the next start.
        periodo(seconda, dt(14, 18), dt(16, 9));
        clic(seconda, "cmdSalva");
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        QVERIFY(seconda.idPrenotazione() != 0);
        const rental::Prenotazione walkIn = letta(seconda.idPrenotazione());
        QCOMPARE(walkIn.idCliente, qint64(0));
        QCOMPARE(walkIn.nominativo, QStringLiteral("Verdi Luca"));
        QCOMPARE(walkIn.telefono, QStringLiteral("320 4445556"));
        QCOMPARE(conta(QStringLiteral("Prenotazione")), 2);
    }

    // Each row writes one unreadable amount into one money box: a dot used as the decimal mark, or
    // a number in words.
    void importiIllegibiliRifiutati_data()
    {
        QTest::addColumn<QString>("casella");
        QTest::addColumn<QString>("testo");
        QTest::newRow("tariffa con il punto decimale") << "txtTariffa"
                                                       << "12.50";
        QTest::newRow("deposito in lettere") << "txtDeposito"
                                             << "trecento";
    }

    void importiIllegibiliRifiutati()
    {
        QFETCH(QString, casella);
        QFETCH(QString, testo);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        OrologioFisso orologio(dt(5, 12));
        const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"));
        Prenotazione w;
        QVERIFY(test::showActive(&w));
        child<QLineEdit>(&w, "txtNominativo")->setText(QStringLiteral("Verdi Luca"));
        scegliVeicolo(w, panda);
        periodo(w, dt(10, 9), dt(11, 9));
        // Only the box named by the row gets text; the other money box stays empty.
        child<QLineEdit>(&w, casella)->setText(testo);
        clic(w, "cmdSalva");
        QCOMPARE(MB::shown().size(), 1);
        // The refusal quotes the rejected text in double quotes and gives "1.250,00" as an example
        // of the expected form.
        QVERIFY2(MB::shown().first().text.contains(QLatin1Char('"') + testo + QLatin1Char('"')),
                 qPrintable(MB::shown().first().text));
        QVERIFY2(MB::shown().first().text.contains(QStringLiteral("1.250,00")),
                 qPrintable(MB::shown().first().text));
        // Focus lands on the offending box, and no booking row exists.
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, casella));
        QCOMPARE(conta(QStringLiteral("Prenotazione")), 0);
    }

    // Escape and "Chiudi" lose what was typed only when the operator says so; a window with nothing
    // changed since it was shown or saved closes at once.
    void chiusuraConModificheChiede()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        OrologioFisso orologio(dt(5, 12));
        const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"));
        {
            // In this block, a window that is shown and untouched closes on Escape with no
            // question. The block ends its life before the second window is made.
            Prenotazione w;
            QVERIFY(test::showActive(&w));
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(MB::shown().isEmpty());
            QVERIFY(!w.isVisible());
        }
        Prenotazione w;
        QVERIFY(test::showActive(&w));
        child<QLineEdit>(&w, "txtNominativo")->setText(QStringLiteral("Verdi Luca"));
        scegliVeicolo(w, panda);
        periodo(w, dt(10, 9), dt(11, 9));
        // The queued No answers the "not saved" question and keeps the window open with what was
        // typed.
        MB::setNextAnswers({MB::No});
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().first().text.contains(QStringLiteral("non è stata salvata")),
                 qPrintable(MB::shown().first().text));
        QVERIFY(w.isVisible());
        QCOMPARE(child<QLineEdit>(&w, "txtNominativo")->text(), QStringLiteral("Verdi Luca"));

        // After the save, changing the pickup place makes the window dirty again. Answering Yes to
        // the close question throws that change away.
        clic(w, "cmdSalva");
        QVERIFY(w.idPrenotazione() != 0);
        MB::clearShown();
        child<QLineEdit>(&w, "txtLuogoRitiro")->setText(QStringLiteral("Stazione"));
        MB::setNextAnswers({MB::Yes});
        clic(w, "cmdChiudi");
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().first().text.contains(QStringLiteral("modifiche non salvate")),
                 qPrintable(MB::shown().first().text));
        QVERIFY(!w.isVisible());
        // Closed without saving: the stored booking has no pickup place.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Luogo_ritiro FROM Prenotazione")).toString(), QString());

        // Saved and untouched: no question.
        MB::clearShown();
        // The same window object is shown again and reloaded with apri. The reload resets what
        // counts as unchanged, so Escape closes it without a question.
        QVERIFY(test::showActive(&w));
        QVERIFY(w.apri(w.idPrenotazione()));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(MB::shown().isEmpty());
        QVERIFY(!w.isVisible());
    }

    // A booking by type holds one vehicle of that type without naming it. It is refused once every
    // vehicle of the type is held over the period.
    void perTipoFinoAllUltimo()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        OrologioFisso orologio(dt(5, 12));
        veicolo(QStringLiteral("Furgone"), QStringLiteral("Fiat"), QStringLiteral("Ducato"),
                QStringLiteral("FD001AA"));
        const qint64 daily = veicolo(QStringLiteral("Furgone"), QStringLiteral("Iveco"),
                                     QStringLiteral("Daily"), QStringLiteral("FD002BB"));
        veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                QStringLiteral("AB123CD"));
        // One of the two vans is already promised for the period.
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        // The Daily is booked from dt(10, 8) to dt(12, 8), leaving the Ducato as the only free van
        // for the 11th.
        const qint64 suo = prenota(daily, {}, rossi, {}, dt(10, 8), dt(12, 8), dt(5, 12));

        Prenotazione w;
        QVERIFY(test::showActive(&w));
        // "Furgone" must be found past the first entry of the type combo.
        QVERIFY(child<QComboBox>(&w, "cboTipo")->findText(QStringLiteral("Furgone")) > 0);
        // nuovaPerTipo leaves the vehicle combo on its blank entry and keeps the type combo
        // enabled. When a vehicle is picked, the type combo is disabled instead.
        w.nuovaPerTipo(QStringLiteral("Furgone"), dt(11, 8), dt(13, 8));
        QCOMPARE(child<QComboBox>(&w, "cboVeicolo")->currentIndex(), 0);
        QCOMPARE(child<QComboBox>(&w, "cboTipo")->currentText(), QStringLiteral("Furgone"));
        QVERIFY(child<QComboBox>(&w, "cboTipo")->isEnabled());
        QCOMPARE(child<QDateTimeEdit>(&w, "dtDal")->dateTime(), dt(11, 8));
        child<QLineEdit>(&w, "txtNominativo")->setText(QStringLiteral("Neri Carla"));
        clic(w, "cmdSalva");
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        // A booking by type is stored with vehicle id 0 and the type text.
        const rental::Prenotazione p = letta(w.idPrenotazione());
        QCOMPARE(p.idVeicolo, qint64(0));
        QCOMPARE(p.tipoVeicolo, QStringLiteral("Furgone"));

        // Both vans are now held on the 11th: a second booking of the type is refused, nothing written.
        Prenotazione altra;
        QVERIFY(test::showActive(&altra));
        // From dt(11, 10) to dt(11, 12) there are two vans. One is held by the Daily's booking and
        // one by the type booking just saved, so none is free.
        altra.nuovaPerTipo(QStringLiteral("Furgone"), dt(11, 10), dt(11, 12));
        child<QLineEdit>(&altra, "txtNominativo")->setText(QStringLiteral("Gialli Ugo"));
        clic(altra, "cmdSalva");
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().title, QStringLiteral("Prenotazione"));
        // Focus goes to the type combo, which is what the operator would change.
        QCOMPARE(QApplication::focusWidget(), child<QComboBox>(&altra, "cboTipo"));
        QCOMPARE(conta(QStringLiteral("Prenotazione")), 2);
        // The day after the first van comes back, one is free again.
        MB::clearShown();
        // The Daily's booking ends at dt(12, 8). A period starting then only touches it, so one
        // van is free and the third row is written.
        periodo(altra, dt(12, 8), dt(12, 20));
        clic(altra, "cmdSalva");
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(conta(QStringLiteral("Prenotazione")), 3);
        // The id is kept only to name the booking that holds the Daily; no check reads it.
        Q_UNUSED(suo);
    }

    // The booking being edited is left out of its own overlap check. Another booking of the same
    // car is still checked.
    void modificaSenzaScontrarsiConSeStessa()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        OrologioFisso orologio(dt(5, 12));
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 bianchi = cliente(QStringLiteral("Bianchi Anna"));
        const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"));
        // The two bookings share the Panda: the first runs dt(10, 9)–dt(12, 9), the other dt(15,
        // 9)–dt(17, 9).
        const qint64 mia = prenota(panda, {}, rossi, {}, dt(10, 9), dt(12, 9), dt(5, 12));
        const qint64 altrui = prenota(panda, {}, bianchi, {}, dt(15, 9), dt(17, 9), dt(5, 12));

        Prenotazione w;
        QVERIFY(test::showActive(&w));
        QVERIFY(w.apri(mia));
        // apri fills the form from the stored row, including the customer label, the vehicle and
        // the end.
        QCOMPARE(child<QLabel>(&w, "lblCliente")->text(), QStringLiteral("Cliente: Rossi Mario"));
        QCOMPARE(child<QComboBox>(&w, "cboVeicolo")->currentData().toLongLong(), panda);
        QCOMPARE(child<QDateTimeEdit>(&w, "dtAl")->dateTime(), dt(12, 9));
        // One more day, overlapping its own old period: taken, the same row changed.
        periodo(w, dt(10, 9), dt(13, 9));
        clic(w, "cmdSalva");
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        // The window keeps the same id and the table keeps two rows, so the existing row was
        // updated rather than a new one inserted.
        QCOMPARE(w.idPrenotazione(), mia);
        QCOMPARE(letta(mia).al, dt(13, 9));
        QCOMPARE(conta(QStringLiteral("Prenotazione")), 2);

        // Into the other customer's days: refused, naming that booking; the stored one unchanged.
        periodo(w, dt(10, 9), dt(15, 10));
        // The end dt(15, 10) passes the other booking's start dt(15, 9) by an hour. The save is
        // refused, and the stored end stays at dt(13, 9).
        clic(w, "cmdSalva");
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().first().text.contains(QStringLiteral("n. %1").arg(altrui)),
                 qPrintable(MB::shown().first().text));
        QVERIFY2(MB::shown().first().text.contains(QStringLiteral("Bianchi Anna")),
                 qPrintable(MB::shown().first().text));
        QCOMPARE(letta(mia).al, dt(13, 9));
    }

    void annullataConIlMotivo()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        OrologioFisso orologio(dt(5, 12));
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"));
        const qint64 id = prenota(panda, {}, rossi, {}, dt(10, 9), dt(12, 9), dt(5, 12));
        Prenotazione w;
        QVERIFY(test::showActive(&w));
        QVERIFY(w.apri(id));

        // "Annulla" in the reason box, then an empty reason: nothing changes.
        ui::InputBox::setNextAnswers({QString(), QStringLiteral("  ")});
        clic(w, "cmdAnnulla");
        QVERIFY(MB::shown().isEmpty());
        clic(w, "cmdAnnulla");
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().first().text.contains(QStringLiteral("motivo")),
                 qPrintable(MB::shown().first().text));
        // Neither attempt changed the stored state.
        QCOMPARE(letta(id).stato, rental::StatoPrenotazione::Attiva);

        MB::clearShown();
        ui::InputBox::setNextAnswers({QStringLiteral("Il cliente ha disdetto")});
        clic(w, "cmdAnnulla");
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        const rental::Prenotazione p = letta(id);
        QCOMPARE(p.stato, rental::StatoPrenotazione::Annullata);
        QCOMPARE(p.motivo, QStringLiteral("Il cliente ha disdetto"));
        // Shown read-only, with its state and reason.
        QVERIFY2(stato(w).contains(QStringLiteral("Annullata")), qPrintable(stato(w)));
        QVERIFY2(stato(w).contains(QStringLiteral("Il cliente ha disdetto")), qPrintable(stato(w)));
        // Once cancelled, every action button is disabled and the fields cannot be edited.
        for (const char *b : {"cmdSalva", "cmdConsegna", "cmdAnnulla", "cmdMancatoRitiro"})
            QVERIFY2(!child<QPushButton>(&w, b)->isEnabled(), b);
        QVERIFY(child<QLineEdit>(&w, "txtTariffa")->isReadOnly());
        QVERIFY(!child<QDateTimeEdit>(&w, "dtDal")->isEnabled());

        // Opened again later, it is still shown read-only.
        Prenotazione dopo;
        // apri alone, without showing the window, is enough for it to load the cancelled booking
        // in read-only form.
        QVERIFY(dopo.apri(id));
        QVERIFY(!child<QPushButton>(&dopo, "cmdSalva")->isEnabled());
        QVERIFY2(stato(dopo).contains(QStringLiteral("Il cliente ha disdetto")), qPrintable(stato(dopo)));
    }

    // Pickup is at dt(10, 10). The no-show button is enabled only strictly after that time: it
    // stays off before it and at the exact minute, and is on one minute later and the next day.
    void mancatoRitiroSoloDopoLOra()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        OrologioFisso orologio(dt(5, 12));
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"));
        const qint64 id = prenota(panda, {}, rossi, {}, dt(10, 10), dt(12, 10), dt(5, 12));

        const struct
        {
            QDateTime adesso;
            bool abilitato;
        } casi[] = {{dt(10, 9), false}, {dt(10, 10), false}, {dt(10, 10, 1), true}, {dt(11, 8), true}};
        // The clock is set before each window is opened, because each case checks a freshly loaded
        // window.
        for (const auto &c : casi) {
            orologio.imposta(c.adesso);
            Prenotazione w;
            QVERIFY(w.apri(id));
            QVERIFY(test::showActive(&w));
            QVERIFY2(child<QPushButton>(&w, "cmdMancatoRitiro")->isEnabled() == c.abilitato,
                     qPrintable(c.adesso.toString()));
        }

        // A window left open over the pickup time follows the clock.
        orologio.imposta(dt(10, 9));
        Prenotazione w;
        QVERIFY(w.apri(id));
        QVERIFY(test::showActive(&w));
        QVERIFY(!child<QPushButton>(&w, "cmdMancatoRitiro")->isEnabled());
        // The window's timer is cut to 10 ms, so it re-reads the moved clock well within
        // QTRY_VERIFY's wait.
        child<QTimer>(&w, "tmrOra")->setInterval(10);
        orologio.imposta(dt(10, 11));
        QTRY_VERIFY(child<QPushButton>(&w, "cmdMancatoRitiro")->isEnabled());
        // "No" to the question leaves it as it was.
        MB::setNextAnswers({MB::No});
        clic(w, "cmdMancatoRitiro");
        QCOMPARE(letta(id).stato, rental::StatoPrenotazione::Attiva);
        MB::setNextAnswers({MB::Yes});
        clic(w, "cmdMancatoRitiro");
        QCOMPARE(letta(id).stato, rental::StatoPrenotazione::Mancata);
        QVERIFY2(stato(w).contains(QStringLiteral("Mancato ritiro")), qPrintable(stato(w)));
        QVERIFY(!child<QPushButton>(&w, "cmdMancatoRitiro")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "cmdSalva")->isEnabled());
    }

    void consegnaDiventaContratto()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The contract leaves at the computer's time: the booking is around it.
        const QDateTime adesso = QDateTime::currentDateTime();
        OrologioFisso orologio(adesso);
        // The start is the current hour on the hour, and the end is three days later, so the
        // current time falls inside the booking.
        const QDateTime dal(adesso.date(), QTime(adesso.time().hour(), 0));
        const QDateTime al = dal.addDays(3);
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"));
        // The booking is written straight through the store, with money and places, so the
        // contract can be checked for what it carries over.
        rental::Prenotazione p;
        p.idVeicolo = panda;
        p.idCliente = rossi;
        p.dal = dal;
        p.al = al;
        p.tariffa = data::Money::fromEuros(45);
        p.deposito = data::Money::fromEuros(300);
        p.luogoRitiro = QStringLiteral("Stazione");
        p.luogoRiconsegna = QStringLiteral("Aeroporto");
        const qint64 id = rental::salvaPrenotazione(db(), p, adesso);

        Prenotazione w;
        QVERIFY(test::showActive(&w));
        QVERIFY(w.apri(id));
        // The spy receives the new contract's id as its first argument.
        QSignalSpy creato(&w, &Prenotazione::contrattoCreato);
        QString rientro, tariffa, deposito, ritiro, idCliente, idVeicolo;
        // The handler runs while the contract window is open as a modal. It reads the pre-filled
        // fields, then presses Command1(1) to save. Going by the checks below, the return time is
        // in Text1(3), the rate in Text2(0), the deposit in Text2(7), the pickup place in
        // Text2(10), the customer id in Label2 and the vehicle id in Label3.
        auto contratto = test::answerModal<rental::Dettaglio_noleggio>([&](rental::Dettaglio_noleggio *d) {
            rientro = child<QLineEdit>(d, "Text1(3)")->text();
            tariffa = child<QLineEdit>(d, "Text2(0)")->text();
            deposito = child<QLineEdit>(d, "Text2(7)")->text();
            ritiro = child<QLineEdit>(d, "Text2(10)")->text();
            idCliente = child<QLabel>(d, "Label2")->text();
            idVeicolo = child<QLabel>(d, "Label3")->text();
            QTest::mouseClick(child<QPushButton>(d, "Command1(1)"), Qt::LeftButton);
            salvaOChiudi(d);
        });
        // The click opens the contract window, and the handler above answers it before the click
        // returns.
        clic(w, "cmdConsegna");
        QVERIFY2(contratto->answered(), qPrintable(contratto->failure()));
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(rientro, data::fmt::formatDateTime(al));
        QCOMPARE(tariffa, QStringLiteral("45,00"));
        QCOMPARE(deposito, QStringLiteral("300,00"));
        QCOMPARE(ritiro, QStringLiteral("Stazione"));
        QCOMPARE(idCliente, QString::number(rossi));
        QCOMPARE(idVeicolo, QString::number(panda));

        // After the save there is exactly one contract. The booking is Convertita and points to
        // that contract, and the car is marked as committed.
        QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 1);
        const qint64 idNoleggio =
            db().scalar(QStringLiteral("SELECT Id_Noleggio FROM Noleggio_Veicolo")).toLongLong();
        const rental::Prenotazione dopo = letta(id);
        QCOMPARE(dopo.stato, rental::StatoPrenotazione::Convertita);
        QCOMPARE(dopo.idNoleggio, idNoleggio);
        const auto c = rental::leggiContratto(db(), idNoleggio);
        QVERIFY(c);
        QCOMPARE(c->idCliente, rossi);
        QCOMPARE(c->idVeicolo, panda);
        QCOMPARE(c->rientroPattuito, al);
        QCOMPARE(c->tariffa, data::Money::fromEuros(45));
        QVERIFY(rental::veicoloImpegnato(db(), panda));
        QCOMPARE(creato.size(), 1);
        QCOMPARE(creato.first().first().toLongLong(), idNoleggio);
        QVERIFY2(stato(w).contains(QStringLiteral("Convertita in contratto n. %1").arg(idNoleggio)),
                 qPrintable(stato(w)));
        QVERIFY(!child<QPushButton>(&w, "cmdConsegna")->isEnabled());
    }

    // The rate is changed in the box but not saved, and then delivery is pressed. Each contract
    // window is rejected, so no contract is ever written.
    void consegnaConModificheNonSalvate()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const QDateTime adesso = QDateTime::currentDateTime();
        OrologioFisso orologio(adesso);
        const QDateTime dal(adesso.date(), QTime(adesso.time().hour(), 0));
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"));
        const qint64 id = prenota(panda, {}, rossi, {}, dal, dal.addDays(2), adesso);
        Prenotazione w;
        QVERIFY(w.apri(id));
        QVERIFY(test::showActive(&w));
        // The booking was stored without a rate, so its stored value is zero.
        child<QLineEdit>(&w, "txtTariffa")->setText(QStringLiteral("50,00"));

        // "No": the contract takes the booking as stored, the change stays in the box unsaved.
        QString tariffa;
        {
            // Each answer is scoped to its own block, paired with the queued reply to the "unsaved
            // changes" question.
            auto contratto =
                test::answerModal<rental::Dettaglio_noleggio>([&](rental::Dettaglio_noleggio *d) {
                    tariffa = child<QLineEdit>(d, "Text2(0)")->text();
                    d->reject();
                });
            MB::setNextAnswers({MB::No});
            clic(w, "cmdConsegna");
            QVERIFY2(contratto->answered(), qPrintable(contratto->failure()));
        }
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().first().text.contains(QStringLiteral("modifiche non salvate")),
                 qPrintable(MB::shown().first().text));
        // With No, the contract takes the stored rate "0,00", while the box still shows the
        // unsaved "50,00".
        QCOMPARE(tariffa, QStringLiteral("0,00"));
        QCOMPARE(letta(id).tariffa, data::Money());
        QCOMPARE(child<QLineEdit>(&w, "txtTariffa")->text(), QStringLiteral("50,00"));

        // "Yes": saved first, then handed over.
        MB::clearShown();
        {
            auto contratto =
                test::answerModal<rental::Dettaglio_noleggio>([&](rental::Dettaglio_noleggio *d) {
                    tariffa = child<QLineEdit>(d, "Text2(0)")->text();
                    d->reject();
                });
            MB::setNextAnswers({MB::Yes});
            clic(w, "cmdConsegna");
            QVERIFY2(contratto->answered(), qPrintable(contratto->failure()));
        }
        // With Yes, the booking is saved first, so both the contract and the stored row carry 50
        // euros.
        QCOMPARE(tariffa, QStringLiteral("50,00"));
        QCOMPARE(letta(id).tariffa, data::Money::fromEuros(50));
        QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 0);
    }

    // Delivering a booking by type first opens a chooser listing only the vehicles of that type
    // that are free over its days. The chosen vehicle then goes into the contract and onto the
    // booking.
    void consegnaPerTipoSceglieTraILiberi()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const QDateTime adesso = QDateTime::currentDateTime();
        OrologioFisso orologio(adesso);
        const QDateTime dal(adesso.date(), QTime(adesso.time().hour(), 0));
        const QDateTime al = dal.addDays(2);
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 bianchi = cliente(QStringLiteral("Bianchi Anna"));
        const qint64 ducato = veicolo(QStringLiteral("Furgone"), QStringLiteral("Fiat"),
                                      QStringLiteral("Ducato"), QStringLiteral("FD001AA"));
        const qint64 daily = veicolo(QStringLiteral("Furgone"), QStringLiteral("Iveco"),
                                     QStringLiteral("Daily"), QStringLiteral("FD002BB"));
        const qint64 transit = veicolo(QStringLiteral("Furgone"), QStringLiteral("Ford"),
                                       QStringLiteral("Transit"), QStringLiteral("FD003CC"));
        veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                QStringLiteral("AB123CD"));
        // The Ducato is promised to someone else over the same days.
        prenota(ducato, {}, bianchi, {}, dal, al, adesso);
        // Vehicle id 0 with a type makes this a booking by type.
        const qint64 id = prenota(0, QStringLiteral("Furgone"), rossi, {}, dal, al, adesso);

        Prenotazione w;
        QVERIFY(test::showActive(&w));
        QVERIFY(w.apri(id));
        QStringList offerti;
        // Both modal handlers are set up before the click, because the chooser opens first and the
        // contract window after it.
        auto scelta = test::answerModal<rental::prenotazioni::Scelta_veicolo>(
            [&](rental::prenotazioni::Scelta_veicolo *s) {
                auto *lista = child<QListWidget>(s, "lstVeicoli");
                for (int i = 0; i < lista->count(); ++i)
                    offerti << lista->item(i)->text();
                // The Transit is selected by its id in Qt::UserRole rather than by its text.
                for (int i = 0; i < lista->count(); ++i)
                    if (lista->item(i)->data(Qt::UserRole).toLongLong() == transit)
                        lista->setCurrentRow(i);
                QTest::mouseClick(child<QPushButton>(s, "cmdConferma"), Qt::LeftButton);
            });
        QString idVeicolo;
        auto contratto = test::answerModal<rental::Dettaglio_noleggio>([&](rental::Dettaglio_noleggio *d) {
            idVeicolo = child<QLabel>(d, "Label3")->text();
            QTest::mouseClick(child<QPushButton>(d, "Command1(1)"), Qt::LeftButton);
            salvaOChiudi(d);
        });
        clic(w, "cmdConsegna");
        QVERIFY2(scelta->answered(), qPrintable(scelta->failure()));
        QVERIFY2(contratto->answered(), qPrintable(contratto->failure()));
        // The Ducato is left out because it is promised over the same days, and the Panda because
        // it is not a van.
        QCOMPARE(offerti, (QStringList{QStringLiteral("Iveco Daily FD002BB"),
                                       QStringLiteral("Ford Transit FD003CC")}));
        QCOMPARE(idVeicolo, QString::number(transit));
        const rental::Prenotazione dopo = letta(id);
        QCOMPARE(dopo.stato, rental::StatoPrenotazione::Convertita);
        QCOMPARE(dopo.idVeicolo, transit);
        QVERIFY(rental::veicoloImpegnato(db(), transit));
        QVERIFY(!rental::veicoloImpegnato(db(), daily));
    }

    // The booking is cancelled while its contract window is open. Saving the contract is then
    // refused, and nothing about the contract is left behind.
    void consegnaDiUnaAnnullataNelFrattempo()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const QDateTime adesso = QDateTime::currentDateTime();
        OrologioFisso orologio(adesso);
        const QDateTime dal(adesso.date(), QTime(adesso.time().hour(), 0));
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"));
        const qint64 id = prenota(panda, {}, rossi, {}, dal, dal.addDays(2), adesso);

        Prenotazione w;
        QVERIFY(test::showActive(&w));
        QVERIFY(w.apri(id));
        // Another desk cancels the booking while the contract window is open here.
        QStringList rifiuti;
        // Inside the modal, the booking is cancelled directly in the store before pressing save.
        // The messages are captured here, before the window is rejected.
        auto contratto = test::answerModal<rental::Dettaglio_noleggio>([&](rental::Dettaglio_noleggio *d) {
            rental::annullaPrenotazione(db(), id, QStringLiteral("disdetta al telefono"));
            QTest::mouseClick(child<QPushButton>(d, "Command1(1)"), Qt::LeftButton);
            rifiuti = MB::shownTexts();
            d->reject();
        });
        clic(w, "cmdConsegna");
        QVERIFY2(contratto->answered(), qPrintable(contratto->failure()));
        QCOMPARE(rifiuti.size(), 1);
        QVERIFY2(rifiuti.first().contains(QStringLiteral("non è più attiva")), qPrintable(rifiuti.first()));
        // There are no contract rows and no Agenda rows, and the car is still free.
        QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 0);
        QCOMPARE(conta(QStringLiteral("Agenda")), 0);
        QVERIFY(!rental::veicoloImpegnato(db(), panda));
        QCOMPARE(letta(id).stato, rental::StatoPrenotazione::Annullata);
        // The booking window reloads and shows the cancelled state.
        QVERIFY2(stato(w).contains(QStringLiteral("Annullata")), qPrintable(stato(w)));

        // Pressed again on a window still showing it active: refused before any contract window.
        Prenotazione vecchia;
        const qint64 altra = prenota(panda, {}, rossi, {}, dal, dal.addDays(1), adesso);
        QVERIFY(vecchia.apri(altra));
        QVERIFY(test::showActive(&vecchia));
        // This cancel happens behind a window that still shows the booking as active.
        rental::annullaPrenotazione(db(), altra, QStringLiteral("doppione"));
        MB::clearShown();
        // This records whether a contract window appears at all. seen() staying false shows the
        // refusal came before one was opened.
        test::NextModal<rental::Dettaglio_noleggio> nessuno;
        clic(vecchia, "cmdConsegna");
        QVERIFY(!nessuno.seen());
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().first().text.contains(QStringLiteral("non è più attiva")),
                 qPrintable(MB::shown().first().text));
        QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 0);
    }

    // A booking made for a name alone cannot be delivered until a registered customer is chosen
    // for it.
    void consegnaDiUnOccasionaleChiedeLAnagrafica()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const QDateTime adesso = QDateTime::currentDateTime();
        OrologioFisso orologio(adesso);
        const QDateTime dal(adesso.date(), QTime(adesso.time().hour(), 0));
        const qint64 panda = veicolo(QStringLiteral("Auto"), QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("AB123CD"));
        const qint64 verdi = cliente(QStringLiteral("Verdi Luca"));
        cliente(QStringLiteral("Rossi Mario"));
        // Customer id 0 with a name makes this a walk-in booking.
        const qint64 id = prenota(panda, {}, 0, QStringLiteral("Verdi Luca"), dal, dal.addDays(2), adesso);

        Prenotazione w;
        QVERIFY(w.apri(id));
        QVERIFY(test::showActive(&w));
        {
            test::NextModal<rental::Dettaglio_noleggio> nessuno;
            clic(w, "cmdConsegna");
            QVERIFY(!nessuno.seen());
        }
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().first().text.contains(
                     QStringLiteral("Completare il cliente in anagrafica prima della consegna")),
                 qPrintable(MB::shown().first().text));
        QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 0);
        // The registry is searched for the walk-in's name, ready to pick.
        auto *lista = child<QListWidget>(&w, "lstClienti");
        // The customer list is filtered to the walk-in's name, so only Verdi Luca is offered, and
        // focus goes to the search box.
        QCOMPARE(lista->count(), 1);
        QCOMPARE(lista->item(0)->data(Qt::UserRole).toLongLong(), verdi);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "txtCercaCliente"));

        // Picked and saved, the booking goes on to the contract.
        lista->setCurrentRow(0);
        clic(w, "cmdSalva");
        // The earlier message was not cleared, so a count still at one means the save added no new
        // message.
        QVERIFY2(MB::shown().size() == 1, qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(letta(id).idCliente, verdi);
        auto contratto = test::answerModal<rental::Dettaglio_noleggio>([&](rental::Dettaglio_noleggio *d) {
            QTest::mouseClick(child<QPushButton>(d, "Command1(1)"), Qt::LeftButton);
            salvaOChiudi(d);
        });
        clic(w, "cmdConsegna");
        QVERIFY2(contratto->answered(), qPrintable(contratto->failure()));
        QCOMPARE(letta(id).stato, rental::StatoPrenotazione::Convertita);
    }
};

// QTEST_MAIN builds the application object the windows need and runs the test slots, with init
// before each.
QTEST_MAIN(TestPrenotazione)
#include "tst_prenotazione.moc"
