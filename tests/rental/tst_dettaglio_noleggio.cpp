// The contract window driven as the operator drives it, on a temporary data folder: a new contract
// with its engaged vehicle and calendar entry, "Risalva" and its question, the return, the extension,
// the refusals that write nothing, the keyboard rules of the boxes, the fuel level, the days and the
// total, the pickers that write into the window and the extras read at every activation.
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"

#include "data/database.h"
#include "data/format.h"
#include "rental/contract_store.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/pricing.h"
#include "ui/date_picker.h"
#include "ui/messagebox.h"
#include "ui/orologio.h"
#include "ui/pickers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using MB = ui::MessageBox;
using rental::Dettaglio_noleggio;

namespace {

// Helpers and test bodies all read and write through this one shared instance. That is how the
// checks below see the rows that the window and the rental functions wrote.
data::Database &db()
{
    return data::Database::shared();
}

// Finds a control anywhere under the widget by its object name, such as "Text1(4)" or
// "Command1(1)". A missing name stops the whole run with qFatal and names the control, instead of
// leaving a null pointer to crash a later call with no hint of which control was meant.
template <typename T> T *child(QWidget *w, const char *name)
{
    auto *c = w->findChild<T *>(QString::fromUtf8(name));
    if (!c)
        qFatal("controllo mancante nella finestra: %s", name);
    return c;
}

// Shorthand for the line edits, which most checks type into or read back.
QLineEdit *box(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name);
}

// Returns the single value a query yields. The parameters are bound in order to the "?"
// placeholders, so texts with apostrophes need no quoting here.
QVariant valore(const QString &sql, const QVariantList &params = {})
{
    return db().scalar(sql, params);
}

// The table name is pasted into the statement, not bound, so only the fixed table names used in
// this file are passed.
int conta(const QString &table)
{
    return valore(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// Ids of the customer and vehicle rows that semina inserts; both stay 0 until semina fills them.
struct Archivio
{
    qint64 cliente = 0;
    qint64 veicolo = 0;
};

// One customer, one free vehicle at 12 000 km with its contract extras.
Archivio semina()
{
    Archivio a;
    // The apostrophe in the customer's name passes through every write that copies it, for example
    // the Agenda "Paziente" that nuovoContratto checks.
    db().run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta) VALUES (?, ?, ?)"),
             {QStringLiteral("D'Amico Mario"), QStringLiteral("Via Roma 1"), QStringLiteral("Bari")});
    // The generated key of the insert just made, kept so that contracts and checks can refer to
    // this customer.
    a.cliente = db().lastInsertId();
    // Impegnato 0 leaves the vehicle free, the state a new save needs. Km_Iniziali 12000 is the
    // starting reading that apriNuovo and contrattoAperto pass as the exit kilometres.
    db().run(
        QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Km_Iniziali, "
                       "Impegnato) VALUES ('Auto', 'Fiat', 'Panda', 'AB123CD', 12000, 0)"));
    a.veicolo = db().lastInsertId();
    // The extras are stored as texts, with comma decimals for amounts and a percentage for theft.
    // nuovoContratto expects "0,25" and "10%" in the window, and franchigieAdOgniAttivazione
    // expects "500,00" back in Text3(1).
    db().run(
        QStringLiteral("INSERT INTO Estensione_Veicolo (Relazione, Km_Eccedenza, Franchigia_RCA, "
                       "Franchigia_Casco, Franchigia_Furto) VALUES (?, '0,25', '500,00', '800,00', '10%')"),
        {a.veicolo});
    return a;
}

// An open contract as a new save leaves it: exit 1 March 2024 09:30 at 12 000 km, back 5 March 15:00.
qint64 contrattoAperto(const Archivio &a)
{
    // Mirrors what nuovoContratto saves through the window: 4 days at 45,00 for 180,00, a zero
    // effective-return hour and a full tank. The later tests read back the calendar entry for
    // 05/03 and the vehicle as engaged after this call, so rental::nuovoContratto must leave both.
    rental::Contratto c;
    c.idCliente = a.cliente;
    c.idVeicolo = a.veicolo;
    c.dataUscita = QDate(2024, 3, 1);
    c.oraUscita = QTime(9, 30);
    c.kmInizio = 12000;
    c.rientroPattuito = QDateTime(QDate(2024, 3, 5), QTime(15, 0));
    c.oraRientro = QTime(0, 0);
    c.tariffa = data::Money::fromEuros(45);
    c.perGiorni = 4;
    c.totale = data::Money::fromEuros(180);
    c.il = QDate(2024, 3, 1);
    c.serbatoio = QStringLiteral("4/4");
    return rental::nuovoContratto(db(), c);
}

// Reads one column of a contract row. The column name is formatted into the statement and only the
// id is bound, so callers pass fixed column names only.
QVariant campo(qint64 id, const char *column)
{
    return valore(
        QStringLiteral("SELECT %1 FROM Noleggio_Veicolo WHERE Id_Noleggio = ?").arg(QLatin1String(column)),
        {id});
}

// The same read for the vehicle row; the tests use it for Impegnato and Km_Iniziali.
QVariant campoVeicolo(qint64 id, const char *column)
{
    return valore(
        QStringLiteral("SELECT %1 FROM Veicoli_anagrafica WHERE Id_Veicolo = ?").arg(QLatin1String(column)),
        {id});
}

// Shows the window active, so that the focus moves as it does for the operator.
void mostra(Dettaglio_noleggio &w)
{
    w.show();
    // A failing QVERIFY inside a helper records the failure and returns from the helper only. The
    // calling test then goes on, and its own checks fail after it.
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Types into a box as the operator does: focus (the whole text selected), then the keys.
void scrivi(QLineEdit *b, const QString &text)
{
    // TabFocusReason gives focus as a Tab press would, and QTRY waits until the window system has
    // delivered it. Selecting all afterwards makes the keys replace the old text, which the
    // formatting checks depend on.
    b->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(b->hasFocus());
    b->selectAll();
    QTest::keyClicks(b, text);
}

// Leaves a box with Enter, which moves to the next box as Tab does.
void lascia(QLineEdit *b)
{
    // Leaving by key, not by setFocus elsewhere, runs the box's own checks in the order the
    // operator would trigger them.
    QTest::keyClick(b, Qt::Key_Return);
}

// The texts of the recorded message boxes, in the order they were shown. Tests compare whole
// lists, so one extra message fails them, and the joined list serves as a failure message.
QStringList testi()
{
    QStringList out;
    for (const auto &s : MB::shown())
        out << s.text;
    return out;
}

} // namespace

// QtTest runs each private slot as one scenario. A slot ending in "_data" fills the rows of the
// slot with the same name, which reads them with QFETCH and runs once per row.
class TestDettaglioNoleggio : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function and every data row. Each look at MB::shown() therefore
    // sees only the messages of its own run, and answers queued with setNextAnswers are consumed
    // within that run.
    void init() { MB::clearShown(); }

    void nuovoContratto();
    void nuovoSenzaUscitaNonScrive();
    void veicoloPresoNelFrattempo();
    void guastoAMetaNonLasciaNulla();
    void risalva_data();
    void risalva();
    void kmFinaliInferioriRifiutati();
    void consegna_data();
    void consegna();
    void consegnaConKmFinali_data();
    void consegnaConKmFinali();
    void consegnaConModificheNonSalvate_data();
    void consegnaConModificheNonSalvate();
    void prolungamento();
    void prolungamentoNoOGuasto();
    void contrattoChiusoSoloInLettura();
    void testiIllegibiliRifiutati_data();
    void testiIllegibiliRifiutati();
    void filtriTastiera_data();
    void filtriTastiera();
    void barraAutomatica();
    void serbatoio();
    void totale_data();
    void totale();
    void totaleSenzaTariffa();
    void giorniDalRientroPattuito();
    void date1899Rifiutate_data();
    void date1899Rifiutate();
    void pickerDataRientroPattuito();
    void pickerOrologioEDataRientro();
    void franchigieAdOgniAttivazione();
    void luogoRitiroCopiato();
    void ritornoControllatoAllUscita();
    void importoIncollatoTornaAlSuo();
    void contrattoMancante();
    void eccedenzaKm_data();
    void eccedenzaKm();
    void eccedenzaKmUnaVolta();
    void eccedenzaKmIlleggibile();
    void importoLasciato_data();
    void importoLasciato();
};

// The return frame stays disabled on a new contract: Text1(4), the declaration, its date picker
// and the clock button. Command4 only opens once an agreed return exists, as
// pickerDataRientroPattuito shows.
void TestDettaglioNoleggio::nuovoContratto()
{
    // Each test builds its own TestEnv and stops at once, with the environment's error text, if it
    // could not be set up.
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    Dettaglio_noleggio w;
    // The last argument, 12000, is the vehicle's current reading; it appears in Text1(2) as the
    // exit kilometres.
    w.apriNuovo(a.cliente, a.veicolo, QStringLiteral("D'AMICO MARIO, VIA ROMA 1, BARI"),
                QStringLiteral("AUTO, FIAT, PANDA, AB123CD"), 12000);
    mostra(w);
    // The spy is made after the window is shown, so it counts only what the save emits.
    QSignalSpy salvato(&w, &Dettaglio_noleggio::contrattoSalvato);

    // What a new contract starts from.
    QCOMPARE(w.windowTitle(), QStringLiteral("Dettaglio Noleggio"));
    QCOMPARE(w.mode(), Dettaglio_noleggio::Mode::Uscita);
    QCOMPARE(child<QLabel>(&w, "Label8")->text(), QStringLiteral("Uscita Veicolo"));
    QVERIFY(child<QLabel>(&w, "Label8")->isVisible());
    QCOMPARE(child<QLabel>(&w, "Label4")->text(), QStringLiteral("ID_Noleggio"));
    QCOMPARE(child<QPushButton>(&w, "Command1(1)")->text(), QStringLiteral("Salva"));
    QVERIFY(!child<QPushButton>(&w, "Command3")->isVisible());
    QVERIFY(!box(&w, "Text1(4)")->isEnabled());
    QVERIFY(!child<QPlainTextEdit>(&w, "Text1(8)")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "Command8(0)")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "Command4")->isEnabled());
    // The exit date and the deposit date (Text2(8)) both start from today's date, in the window's
    // date format.
    QCOMPARE(box(&w, "Text1(0)")->text(), data::fmt::formatDate(QDate::currentDate()));
    QCOMPARE(box(&w, "Text1(2)")->text(), QStringLiteral("12000"));
    // A fresh contract shows the rate as 0,00 and the days as 0. The effective return hour starts
    // at 00:00 and the final reading at 0.
    QCOMPARE(box(&w, "Text2(0)")->text(), QStringLiteral("0,00"));
    QCOMPARE(box(&w, "Text2(1)")->text(), QStringLiteral("0"));
    QCOMPARE(box(&w, "Text1(5)")->text(), QStringLiteral("00:00"));
    QCOMPARE(box(&w, "Text1(6)")->text(), QStringLiteral("0"));
    QCOMPARE(box(&w, "Text2(8)")->text(), data::fmt::formatDate(QDate::currentDate()));
    // The extras come from the vehicle as stored.
    QCOMPARE(box(&w, "Text3(0)")->text(), QStringLiteral("0,25"));
    QCOMPARE(box(&w, "Text3(3)")->text(), QStringLiteral("10%"));

    // The eight digits alone are enough, because the slashes are inserted as the keys arrive;
    // barraAutomatica follows this step by step.
    scrivi(box(&w, "Text1(0)"), QStringLiteral("01032024"));
    QCOMPARE(box(&w, "Text1(0)")->text(), QStringLiteral("01/03/2024"));
    scrivi(box(&w, "Text1(1)"), QStringLiteral("09:30"));
    // The agreed return is typed as digits plus an hour. Leaving it reformats the text and counts
    // the days: from the exit of 01/03 to 05/03 the window counts 4.
    scrivi(box(&w, "Text1(3)"), QStringLiteral("05032024 15:00"));
    lascia(box(&w, "Text1(3)"));
    QCOMPARE(box(&w, "Text1(3)")->text(), QStringLiteral("05/03/2024 15:00"));
    QCOMPARE(box(&w, "Text2(1)")->text(), QStringLiteral("4"));
    // A single digit becomes the level "3/4", and that level is what Serbatoio stores below.
    scrivi(box(&w, "Text1(9)"), QStringLiteral("3"));
    scrivi(box(&w, "Text2(0)"), QStringLiteral("45"));
    // Leaving the rate box formats 45 as 45,00 and prices the contract: 45,00 × 4 days = 180,00 in
    // Text2(3).
    lascia(box(&w, "Text2(0)"));
    QCOMPARE(box(&w, "Text2(0)")->text(), QStringLiteral("45,00"));
    QCOMPARE(box(&w, "Text2(3)")->text(), QStringLiteral("180,00"));
    scrivi(box(&w, "Text2(4)"), QStringLiteral("contanti"));
    // The pickup place is typed in lower case. Leaving it title-cases the text and copies it into
    // the return place, as luogo_ritiro and Luogo_riconsegna show after the save.
    scrivi(box(&w, "Text2(10)"), QStringLiteral("aeroporto d'abruzzo"));
    lascia(box(&w, "Text2(10)"));

    // The save must pass without any message at all. On failure, the joined texts tell which check
    // refused it.
    QTest::mouseClick(child<QPushButton>(&w, "Command1(1)"), Qt::LeftButton);
    QVERIFY2(MB::shown().isEmpty(), qPrintable(testi().join(QLatin1Char('|'))));
    QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 1);
    const qint64 id = valore(QStringLiteral("SELECT Id_Noleggio FROM Noleggio_Veicolo")).toLongLong();
    // contrattoSalvato is emitted once and carries the id of the new row.
    QCOMPARE(salvato.size(), 1);
    QCOMPARE(salvato.first().first().toLongLong(), id);
    // A successful new save closes the dialog with Accepted.
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));

    QCOMPARE(campo(id, "Id_Rel_Noleggio").toLongLong(), a.veicolo);
    QCOMPARE(campo(id, "Id_relazione_cliente").toLongLong(), a.cliente);
    QCOMPARE(campo(id, "Data_Uscita").toString(), QStringLiteral("2024-03-01"));
    QCOMPARE(campo(id, "Ora_Uscita").toString(), QStringLiteral("09:30"));
    QCOMPARE(campo(id, "Km_Inizio").toLongLong(), 12000);
    QCOMPARE(campo(id, "Data_ora_Rientro_pattuito").toString(), QStringLiteral("2024-03-05 15:00"));
    // Until the return, the effective date is stored as the zero date, the hour as 00:00 and
    // Km_Finali as 0.
    QCOMPARE(campo(id, "Data_Rientro_Effettivo").toString(), data::fmt::zeroDateIso());
    QCOMPARE(campo(id, "Ora_Rientro_effettivo").toString(), QStringLiteral("00:00"));
    QCOMPARE(campo(id, "Km_Finali").toLongLong(), 0);
    // Amounts are stored as whole ten-thousandths of a euro: 45,00 becomes 450000 and 180,00
    // becomes 1800000.
    QCOMPARE(campo(id, "Tariffa_Noleggio").toLongLong(), 450000);
    QCOMPARE(campo(id, "Per_Giorni").toLongLong(), 4);
    // Per_Ore holds the same 4 as Per_Giorni for this contract.
    QCOMPARE(campo(id, "Per_Ore").toLongLong(), 4);
    QCOMPARE(campo(id, "Totale_complessivo").toLongLong(), 1800000);
    QCOMPARE(campo(id, "Modalita_Pagamento").toString(), QStringLiteral("contanti"));
    // Flags use 0 for no and -1 for yes, as Impegnato does below. Consegnata turns -1 only at the
    // return or the close by extension.
    QCOMPARE(campo(id, "Uscita").toInt(), 0);
    QCOMPARE(campo(id, "Consegnata").toInt(), 0);
    QCOMPARE(campo(id, "Serbatoio").toString(), QStringLiteral("3/4"));
    QCOMPARE(campo(id, "luogo_ritiro").toString(), QStringLiteral("Aeroporto D'Abruzzo"));
    QCOMPARE(campo(id, "Luogo_riconsegna").toString(), QStringLiteral("Aeroporto D'Abruzzo"));
    // The extras are copied onto the contract itself, so the contract keeps its own terms when the
    // vehicle's change; contrattoChiusoSoloInLettura relies on this.
    QCOMPARE(campo(id, "KM_Eccedenza").toString(), QStringLiteral("0,25"));
    QCOMPARE(campo(id, "Franchigia_Furto").toString(), QStringLiteral("10%"));

    // The save engages the vehicle, which is the flag veicoloPresoNelFrattempo sees from another
    // desk.
    QCOMPARE(campoVeicolo(a.veicolo, "Impegnato").toInt(), -1);
    QCOMPARE(conta(QStringLiteral("Agenda")), 1);
    // Exactly one calendar entry is made, at the agreed return's date and hour. Indice holds the
    // contract id, Paziente the customer's name and Notes the make, model and plate joined by
    // spaces.
    auto q = db().run(QStringLiteral("SELECT data_agenda, ora_agenda, Indice, Paziente, Notes FROM Agenda"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("15:00"));
    QCOMPARE(q.value(2).toLongLong(), id);
    QCOMPARE(q.value(3).toString(), QStringLiteral("D'Amico Mario"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("Fiat Panda AB123CD"));
}

void TestDettaglioNoleggio::nuovoSenzaUscitaNonScrive()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    Dettaglio_noleggio w;
    // Empty captions are enough here, because nothing in this test reads them.
    w.apriNuovo(a.cliente, a.veicolo, QString(), QString(), 12000);
    mostra(w);
    // Both boxes are cleared directly, so no focus-out check runs; only the save itself can refuse
    // them.
    box(&w, "Text1(0)")->clear();
    box(&w, "Text1(1)")->clear();
    // Called directly, the save returns without a message. It writes no row, leaves the vehicle
    // free and keeps the window open, so an exit date and hour are required before anything is
    // written.
    w.salva();
    QVERIFY(MB::shown().isEmpty());
    QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 0);
    QCOMPARE(campoVeicolo(a.veicolo, "Impegnato").toInt(), 0);
    QVERIFY(w.isVisible());

    // "Chiudi" closes without writing, whatever the boxes hold.
    box(&w, "Text1(0)")->setText(QStringLiteral("01/03/2024"));
    // Command1(2) is "Chiudi". It rejects the dialog, and the exit date set just before is never
    // written.
    QTest::mouseClick(child<QPushButton>(&w, "Command1(2)"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 0);
}

void TestDettaglioNoleggio::veicoloPresoNelFrattempo()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    Dettaglio_noleggio w;
    w.apriNuovo(a.cliente, a.veicolo, QString(), QString(), 12000);
    mostra(w);
    QSignalSpy salvato(&w, &Dettaglio_noleggio::contrattoSalvato);
    // Another desk rents the same vehicle while this window is open.
    db().run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = -1 WHERE Id_Veicolo = ?"),
             {a.veicolo});
    // The save reads Impegnato again at that moment rather than trusting the state at opening. It
    // refuses with a message containing "GIA' IMPEGNATO" before any write, the calendar entry
    // included.
    QTest::mouseClick(child<QPushButton>(&w, "Command1(1)"), Qt::LeftButton);
    QCOMPARE(MB::shown().size(), 1);
    QVERIFY2(MB::shown().first().text.contains(QStringLiteral("GIA' IMPEGNATO")),
             qPrintable(testi().first()));
    QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 0);
    QCOMPARE(conta(QStringLiteral("Agenda")), 0);
    QCOMPARE(salvato.size(), 0);
    QVERIFY(w.isVisible());
}

void TestDettaglioNoleggio::guastoAMetaNonLasciaNulla()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    // The calendar entry, the last write of a new save, fails.
    test::failingTrigger(db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("Agenda"),
                         QStringLiteral("disco pieno"));
    Dettaglio_noleggio w;
    w.apriNuovo(a.cliente, a.veicolo, QString(), QString(), 12000);
    mostra(w);
    // The contract row was written before the failing calendar insert, yet it is gone, and the
    // vehicle is not engaged: the writes of a save stand or fall together. The database's own
    // error text follows the fixed opening of the critical message.
    QTest::mouseClick(child<QPushButton>(&w, "Command1(1)"), Qt::LeftButton);
    QCOMPARE(MB::shown().size(), 1);
    QCOMPARE(MB::shown().first().icon, MB::Critical);
    QVERIFY(MB::shown().first().text.startsWith(QStringLiteral("IMPOSSIBILE SALVARE IL CONTRATTO")));
    QVERIFY(MB::shown().first().text.contains(QStringLiteral("disco pieno")));
    QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 0);
    QCOMPARE(campoVeicolo(a.veicolo, "Impegnato").toInt(), 0);
    QVERIFY(w.isVisible());
}

void TestDettaglioNoleggio::risalva_data()
{
    // si answers the Risalva question, kmFinali is typed into Text1(6), scritto says whether the
    // contract gets written and kmVeicolo is the vehicle's reading afterwards.
    QTest::addColumn<bool>("si");
    QTest::addColumn<QString>("kmFinali");
    QTest::addColumn<bool>("scritto");
    QTest::addColumn<qint64>("kmVeicolo");
    QTest::newRow("no: nulla cambia") << false << "12500" << false << qint64(12000);
    QTest::newRow("si con km finali") << true << "12500" << true << qint64(12500);
    // Km Finali still 0: the vehicle keeps its kilometres.
    QTest::newRow("si senza km finali") << true << "0" << true << qint64(12000);
}

void TestDettaglioNoleggio::risalva()
{
    QFETCH(bool, si);
    QFETCH(QString, kmFinali);
    QFETCH(bool, scritto);
    QFETCH(qint64, kmVeicolo);
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    Dettaglio_noleggio w;
    // Consegna mode loads the stored contract. The label shows its id, the save button reads
    // "Risalva" and the return frame and "Command3" become available.
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QStringLiteral("D'Amico Mario, "),
                    QStringLiteral("Fiat Panda AB123CD, "));
    mostra(w);
    QCOMPARE(w.idNoleggio(), id);
    QCOMPARE(child<QLabel>(&w, "Label4")->text(), QString::number(id));
    QCOMPARE(child<QPushButton>(&w, "Command1(1)")->text(), QStringLiteral("Risalva"));
    QVERIFY(child<QPushButton>(&w, "Command3")->isVisible());
    QVERIFY(box(&w, "Text1(4)")->isEnabled());
    QCOMPARE(box(&w, "Text1(3)")->text(), QStringLiteral("05/03/2024 15:00"));
    QCOMPARE(box(&w, "Text2(0)")->text(), QStringLiteral("45,00"));
    // The stored zero date appears as "0.00.00" in the effective return box.
    QCOMPARE(box(&w, "Text1(4)")->text(), QStringLiteral("0.00.00"));

    // From the exit of 01/03, a new agreed return of 07/03 10:00 gives 6 days and 6 × 45,00 =
    // 270,00.
    scrivi(box(&w, "Text1(3)"), QStringLiteral("07032024 10:00"));
    lascia(box(&w, "Text1(3)"));
    QCOMPARE(box(&w, "Text2(1)")->text(), QStringLiteral("6"));
    QCOMPARE(box(&w, "Text2(3)")->text(), QStringLiteral("270,00"));
    // 12500 − 12000 gives 500 in Text1(7). For the "0" row no distance is checked.
    scrivi(box(&w, "Text1(6)"), kmFinali);
    lascia(box(&w, "Text1(6)"));
    if (kmFinali != QLatin1String("0"))
        QCOMPARE(box(&w, "Text1(7)")->text(), QStringLiteral("500"));
    // The declaration carries an apostrophe and double quotes. It is set directly and compared
    // character for character after the save.
    child<QPlainTextEdit>(&w, "Text1(8)")->setPlainText(QStringLiteral("L'auto e' in ordine, \"pulita\""));

    // The save asks exactly one question. Its text ends in "\r", its icon is Information and it
    // offers Yes and No; the queued answer goes to it.
    MB::setNextAnswers({si ? MB::Yes : MB::No});
    QSignalSpy salvato(&w, &Dettaglio_noleggio::contrattoSalvato);
    QTest::mouseClick(child<QPushButton>(&w, "Command1(1)"), Qt::LeftButton);
    QCOMPARE(MB::shown().size(), 1);
    QCOMPARE(MB::shown().first().text,
             QStringLiteral("ATTENZIONE!!! QUESTA E' SOLO LA MODIFICA DEI DATI DEL CONTRATTO NON LA CONSEGNA "
                            "DEL VEICOLO, CONFERMI? \r"));
    QCOMPARE(MB::shown().first().title, QStringLiteral("Tarvio 1.1"));
    QCOMPARE(MB::shown().first().icon, MB::Information);
    QCOMPARE(MB::shown().first().buttons, int(MB::Yes | MB::No));

    // "No" leaves everything as stored and the window open. "Yes" writes, emits once and closes.
    QCOMPARE(salvato.size(), scritto ? 1 : 0);
    QCOMPARE(w.isVisible(), !scritto);
    QCOMPARE(campo(id, "Data_ora_Rientro_pattuito").toString(),
             scritto ? QStringLiteral("2024-03-07 10:00") : QStringLiteral("2024-03-05 15:00"));
    QCOMPARE(campo(id, "Per_Giorni").toLongLong(), scritto ? 6 : 4);
    QCOMPARE(campo(id, "Totale_complessivo").toLongLong(), scritto ? 2700000 : 1800000);
    // The calendar entry follows the changed agreed return, from 05/03 to 07/03.
    QCOMPARE(valore(QStringLiteral("SELECT data_agenda FROM Agenda WHERE Indice = ?"), {id}).toString(),
             scritto ? QStringLiteral("2024-03-07") : QStringLiteral("2024-03-05"));
    // "Risalva" moves a nonzero final reading onto the vehicle, 12500 here; a reading of 0 leaves
    // the vehicle at 12000.
    QCOMPARE(campoVeicolo(a.veicolo, "Km_Iniziali").toLongLong(), kmVeicolo);
    if (scritto) {
        QCOMPARE(campo(id, "Dichiaro_che").toString(), QStringLiteral("L'auto e' in ordine, \"pulita\""));
        // "Risalva" is not the return.
        QCOMPARE(campo(id, "Consegnata").toInt(), 0);
        QCOMPARE(campo(id, "Data_Rientro_Effettivo").toString(), data::fmt::zeroDateIso());
        QCOMPARE(campoVeicolo(a.veicolo, "Impegnato").toInt(), -1);
    }
}

void TestDettaglioNoleggio::kmFinaliInferioriRifiutati()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    auto *finali = box(&w, "Text1(6)");
    // 11000 is below the starting 12000. Leaving refuses with the shared message, keeps the focus
    // and leaves the distance at 0.
    scrivi(finali, QStringLiteral("11000"));
    lascia(finali);
    QCOMPARE(testi(), QStringList{rental::messaggioKmFinali()});
    QTRY_VERIFY(finali->hasFocus());
    QCOMPARE(box(&w, "Text1(7)")->text(), QStringLiteral("0"));

    // Saved anyway: refused, nothing written, the focus back on the box.
    MB::clearShown();
    // The Yes goes to the message the save shows first; the refusal comes second. Neither the
    // contract nor the vehicle gets the lower reading.
    MB::setNextAnswers({MB::Yes});
    w.salva();
    QCOMPARE(testi().size(), 2);
    QCOMPARE(testi().at(1), rental::messaggioKmFinali());
    QTRY_VERIFY(finali->hasFocus());
    QCOMPARE(campo(id, "Km_Finali").toLongLong(), 0);
    QCOMPARE(campoVeicolo(a.veicolo, "Km_Iniziali").toLongLong(), 12000);
    QVERIFY(w.isVisible());
}

void TestDettaglioNoleggio::consegna_data()
{
    // data and ora go into the return date and hour boxes. An empty dataAttesa marks a row the
    // return must refuse, and boxAttesa names the box that then gets the focus.
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("ora");
    QTest::addColumn<QString>("dataAttesa"); // empty: refused
    QTest::addColumn<QString>("oraAttesa");  // "now": the current time
    QTest::addColumn<QString>("boxAttesa");
    // "0.00.00", the form a stored zero date or hour takes when loaded, counts as never entered.
    // The return then stores today and the current time.
    QTest::newRow("mai inserita: oggi e adesso")
        << "0.00.00"
        << "0.00.00" << QDate::currentDate().toString(Qt::ISODate) << "now"
        << "";
    QTest::newRow("5 marzo resta 5 marzo") << "05/03/2024"
                                           << "18:45"
                                           << "2024-03-05"
                                           << "18:45"
                                           << "";
    QTest::newRow("data vuota rifiutata") << ""
                                          << "18:45"
                                          << ""
                                          << ""
                                          << "Text1(4)";
    QTest::newRow("ora illeggibile rifiutata") << "05/03/2024"
                                               << "25:99"
                                               << ""
                                               << ""
                                               << "Text1(5)";
}

void TestDettaglioNoleggio::consegna()
{
    QFETCH(QString, data);
    QFETCH(QString, ora);
    QFETCH(QString, dataAttesa);
    QFETCH(QString, oraAttesa);
    QFETCH(QString, boxAttesa);
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    QSignalSpy consegnato(&w, &Dettaglio_noleggio::veicoloConsegnato);
    QCOMPARE(box(&w, "Text1(5)")->text(), QStringLiteral("0.00.00"));
    // Set directly, the texts skip the boxes' focus-out checks, so the return button's own checks
    // decide.
    box(&w, "Text1(4)")->setText(data);
    box(&w, "Text1(5)")->setText(ora);
    child<QPlainTextEdit>(&w, "Text1(8)")->setPlainText(QStringLiteral("Nessun danno, l'auto e' \"pulita\""));

    // "No" first: nothing happens. No final reading was typed: the question says so first.
    MB::setNextAnswers({MB::No});
    // "Command3" performs the return. With no final reading typed, its single question is a
    // Warning that opens with the missing-kilometres notice.
    QTest::mouseClick(child<QPushButton>(&w, "Command3"), Qt::LeftButton);
    QCOMPARE(testi().size(), 1);
    QVERIFY2(testi().first().startsWith(QStringLiteral("ATTENZIONE!! I KM FINALI NON SONO STATI INSERITI")) &&
                 testi().first().endsWith(QStringLiteral("CONFERMI LA CONSEGNA DEL VEICOLO? \r")),
             qPrintable(testi().first()));
    QCOMPARE(MB::shown().first().icon, MB::Warning);
    QCOMPARE(campo(id, "Consegnata").toInt(), 0);

    MB::clearShown();
    MB::setNextAnswers({MB::Yes});
    // The time is read just before and after the click, so the stored HH:mm may match either one
    // if the minute changes during the click.
    const QTime prima = QTime::currentTime();
    QTest::mouseClick(child<QPushButton>(&w, "Command3"), Qt::LeftButton);
    const QTime dopo = QTime::currentTime();
    // Refused rows show two messages: the answered question and the refusal. The focus lands on
    // the named box, nothing is written and the vehicle stays engaged.
    if (dataAttesa.isEmpty()) {
        QCOMPARE(MB::shown().size(), 2);
        QTRY_COMPARE(QApplication::focusWidget(), w.findChild<QWidget *>(boxAttesa));
        QCOMPARE(campo(id, "Consegnata").toInt(), 0);
        QCOMPARE(campoVeicolo(a.veicolo, "Impegnato").toInt(), -1);
        QCOMPARE(consegnato.size(), 0);
        QVERIFY(w.isVisible());
        return;
    }
    // An accepted return shows only the question. It emits veicoloConsegnato once, closes the
    // window, marks the contract returned and frees the vehicle.
    QCOMPARE(MB::shown().size(), 1);
    QCOMPARE(consegnato.size(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(campo(id, "Consegnata").toInt(), -1);
    QCOMPARE(campo(id, "Data_Rientro_Effettivo").toString(), dataAttesa);
    const QString stored = campo(id, "Ora_Rientro_effettivo").toString();
    if (oraAttesa == QLatin1String("now"))
        QVERIFY2(stored == prima.toString(QStringLiteral("HH:mm")) ||
                     stored == dopo.toString(QStringLiteral("HH:mm")),
                 qPrintable(stored));
    else
        QCOMPARE(stored, oraAttesa);
    QCOMPARE(campo(id, "Dichiaro_che").toString(), QStringLiteral("Nessun danno, l'auto e' \"pulita\""));
    QCOMPARE(campoVeicolo(a.veicolo, "Impegnato").toInt(), 0);
    // Without a final reading the vehicle keeps its kilometres.
    QCOMPARE(campoVeicolo(a.veicolo, "Km_Iniziali").toLongLong(), 12000);
    QCOMPARE(campo(id, "Km_Finali").toLongLong(), 0);
}

// The final reading typed in the window goes with the return, in the same step: the contract keeps it
// (it cannot be corrected once closed) and the vehicle's kilometres move on. A reading below the start
// is refused before anything is asked, and nothing is written.
void TestDettaglioNoleggio::consegnaConKmFinali_data()
{
    QTest::addColumn<QString>("km");
    QTest::addColumn<bool>("chiuso");
    QTest::addColumn<qint64>("kmFinali"); // stored on the contract afterwards
    QTest::addColumn<qint64>("kmPercorsi");
    QTest::addColumn<qint64>("kmVeicolo"); // the vehicle's afterwards
    // "12500" leaves 500 km driven. "12000", equal to the start, is accepted with 0 km. "11999",
    // one below, is refused.
    QTest::newRow("12500 typed") << "12500" << true << qint64(12500) << qint64(500) << qint64(12500);
    QTest::newRow("not moved") << "12000" << true << qint64(12000) << qint64(0) << qint64(12000);
    QTest::newRow("below the start: refused") << "11999" << false << qint64(0) << qint64(0) << qint64(12000);
}

void TestDettaglioNoleggio::consegnaConKmFinali()
{
    QFETCH(QString, km);
    QFETCH(bool, chiuso);
    QFETCH(qint64, kmFinali);
    QFETCH(qint64, kmPercorsi);
    QFETCH(qint64, kmVeicolo);
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    box(&w, "Text1(4)")->setText(QStringLiteral("05/03/2024"));
    box(&w, "Text1(5)")->setText(QStringLiteral("18:00"));
    // Typed, then straight to the button, as the operator does.
    box(&w, "Text1(6)")->setText(km);
    // The Yes is queued for the return's confirmation.
    MB::setNextAnswers({MB::Yes});
    QTest::mouseClick(child<QPushButton>(&w, "Command3"), Qt::LeftButton);
    if (chiuso) {
        // A typed reading removes the missing-kilometres notice, so the plain confirmation is the
        // only message.
        QCOMPARE(testi(), QStringList{QStringLiteral("CONFERMI LA CONSEGNA DEL VEICOLO? \r")});
        QVERIFY(!w.isVisible());
    } else {
        // A reading below the start is refused with only the kilometres message; no question is
        // asked, and the focus returns to Text1(6).
        QCOMPARE(testi(), QStringList{rental::messaggioKmFinali()});
        QTRY_VERIFY(box(&w, "Text1(6)")->hasFocus());
        QVERIFY(w.isVisible());
    }
    QCOMPARE(campo(id, "Consegnata").toInt(), chiuso ? -1 : 0);
    QCOMPARE(campo(id, "Km_Finali").toLongLong(), kmFinali);
    QCOMPARE(campo(id, "Km_Percorsi").toLongLong(), kmPercorsi);
    QCOMPARE(campoVeicolo(a.veicolo, "Km_Iniziali").toLongLong(), kmVeicolo);
    QCOMPARE(campoVeicolo(a.veicolo, "Impegnato").toInt(), chiuso ? 0 : -1);
}

void TestDettaglioNoleggio::consegnaConModificheNonSalvate_data()
{
    // risposta answers the question about unsaved changes. The Yes queued after it serves the
    // return's confirmation when that follows.
    QTest::addColumn<int>("risposta"); // to the question on the changes
    QTest::addColumn<bool>("chiuso");
    QTest::newRow("No: back to the window") << int(MB::No) << false;
    QTest::newRow("Yes: returned without them") << int(MB::Yes) << true;
}

// An amount changed and not saved is named before the return, which would otherwise drop it silently.
void TestDettaglioNoleggio::consegnaConModificheNonSalvate()
{
    QFETCH(int, risposta);
    QFETCH(bool, chiuso);
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    // The stored extras are read before anything changes, to be compared at the end.
    const QString speseSalvate = campo(id, "Spese_accessorie").toString();
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    box(&w, "Text1(4)")->setText(QStringLiteral("05/03/2024"));
    box(&w, "Text1(5)")->setText(QStringLiteral("18:00"));
    box(&w, "Text1(6)")->setText(QStringLiteral("12500"));
    // 99,00 goes into "Spese Acces." and is never saved.
    box(&w, "Text2(2)")->setText(QStringLiteral("99,00"));
    MB::setNextAnswers({MB::Button(risposta), MB::Yes});
    QTest::mouseClick(child<QPushButton>(&w, "Command3"), Qt::LeftButton);
    QVERIFY(!testi().isEmpty());
    // The warning names the changed box by its caption in quotes.
    QVERIFY2(testi().first().startsWith(
                 QStringLiteral("ATTENZIONE!! MODIFICHE NON SALVATE IN: \"Spese Acces.\".")),
             qPrintable(testi().first()));
    // With "No" there is one message and the window stays open. With "Yes" the return goes ahead
    // after a second message, and Spese_accessorie keeps its stored value.
    QCOMPARE(testi().size(), chiuso ? 2 : 1);
    QCOMPARE(w.isVisible(), !chiuso);
    QCOMPARE(campo(id, "Consegnata").toInt(), chiuso ? -1 : 0);
    QCOMPARE(campo(id, "Spese_accessorie").toString(), speseSalvate);
}

void TestDettaglioNoleggio::prolungamento()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 vecchio = contrattoAperto(a);
    // Two drivers sit on the old contract, the second a copy of the first under another name. Only
    // the first one's id is passed as carrying over.
    rental::Conducente c1;
    c1.contratto = vecchio;
    c1.cognomeNome = QStringLiteral("Bianchi Anna");
    c1.dataNascita = QStringLiteral("01/02/1980");
    c1.luogo = QStringLiteral("Lecce");
    c1.tipoDoc = QStringLiteral("Patente");
    c1.numero = QStringLiteral("LE123");
    const qint64 resta = rental::nuovoConducente(db(), c1);
    rental::Conducente c2 = c1;
    c2.cognomeNome = QStringLiteral("Verdi Luca");
    rental::nuovoConducente(db(), c2);

    Dettaglio_noleggio w;
    // The last argument lists the ids of the drivers to copy into the new contract.
    w.apriContratto(vecchio, Dettaglio_noleggio::Mode::Prolungamento, QStringLiteral("D'Amico Mario, "),
                    QStringLiteral("Fiat Panda AB123CD, "), {resta});
    mostra(w);
    QSignalSpy salvato(&w, &Dettaglio_noleggio::contrattoSalvato);
    auto *banner = child<QLabel>(&w, "Label8");
    QCOMPARE(banner->text(), QStringLiteral("Prolungamento Contratto"));
    QVERIFY(banner->isVisible());
    QCOMPARE(child<QPushButton>(&w, "Command1(1)")->text(), QStringLiteral("Salva"));
    QVERIFY(!child<QPushButton>(&w, "Command3")->isVisible());
    // The whole return frame and both its buttons stay disabled, because an extension does not
    // return the vehicle.
    for (const char *name : {"Text1(4)", "Text1(5)", "Text1(6)", "Text1(7)"})
        QVERIFY2(!box(&w, name)->isEnabled(), name);
    QVERIFY(!child<QPushButton>(&w, "Command2(0)")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "Command8(0)")->isEnabled());

    // The banner blinks between yellow and dark cyan.
    auto *timer = w.findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer && timer->isActive());
    // The banner alternates every 300 ms. QTRY waits up to two seconds for its colour to change at
    // least once, and the colour must then be one of the two.
    QCOMPARE(timer->interval(), 300);
    const QColor primo = banner->palette().color(QPalette::WindowText);
    QTRY_VERIFY_WITH_TIMEOUT(banner->palette().color(QPalette::WindowText) != primo, 2000);
    QVERIFY(QList<QColor>({QColor(Qt::yellow), QColor(0, 0x80, 0x80)})
                .contains(banner->palette().color(QPalette::WindowText)));

    // The agreed return, the box the operator came for, is light green while focused.
    auto *rientro = box(&w, "Text1(3)");
    // While the agreed return has the focus, its background is light green.
    scrivi(rientro, QStringLiteral("10032024 15:00"));
    QCOMPARE(rientro->palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xC0));
    lascia(rientro);
    // The days run from the first exit date, so the new contract covers the whole rental.
    QCOMPARE(box(&w, "Text2(1)")->text(), QStringLiteral("9"));
    // 01/03 to 10/03 gives 9 days, and 9 × 45,00 = 405,00.
    QCOMPARE(box(&w, "Text2(3)")->text(), QStringLiteral("405,00"));

    MB::setNextAnswers({MB::Yes});
    QTest::mouseClick(child<QPushButton>(&w, "Command1(1)"), Qt::LeftButton);
    // The confirmation is the only message the extension shows.
    QCOMPARE(testi(), QStringList{QStringLiteral("CONFERMI IL PROLUNGAMENTO DEL CONTRATTO? \r")});
    QCOMPARE(salvato.size(), 1);
    // The saved id belongs to a new contract, not to the old one.
    const qint64 nuovo = salvato.first().first().toLongLong();
    QVERIFY(nuovo != vecchio);
    QVERIFY(!w.isVisible());
    // Closing also stops the blinking timer.
    QVERIFY(!timer->isActive());

    // The old contract is marked returned but keeps the zero effective date: the extension closes
    // it without a return. The new one is open, keeps the exit of 01/03 and stores 9 days and
    // 4050000, that is 405,00.
    QCOMPARE(campo(vecchio, "Consegnata").toInt(), -1);
    QCOMPARE(campo(vecchio, "Data_Rientro_Effettivo").toString(), data::fmt::zeroDateIso());
    QCOMPARE(campo(nuovo, "Consegnata").toInt(), 0);
    QCOMPARE(campo(nuovo, "Data_Uscita").toString(), QStringLiteral("2024-03-01"));
    QCOMPARE(campo(nuovo, "Data_ora_Rientro_pattuito").toString(), QStringLiteral("2024-03-10 15:00"));
    QCOMPARE(campo(nuovo, "Per_Giorni").toLongLong(), 9);
    QCOMPARE(campo(nuovo, "Totale_complessivo").toLongLong(), 4050000);
    QCOMPARE(campo(nuovo, "Id_Rel_Noleggio").toLongLong(), a.veicolo);
    QCOMPARE(campo(nuovo, "Id_relazione_cliente").toLongLong(), a.cliente);
    // The vehicle stays engaged across the extension.
    QCOMPARE(campoVeicolo(a.veicolo, "Impegnato").toInt(), -1);
    // The calendar entry moved to the new return and follows the contract in force.
    QCOMPARE(conta(QStringLiteral("Agenda")), 1);
    QCOMPARE(valore(QStringLiteral("SELECT data_agenda FROM Agenda WHERE Indice = ?"), {nuovo}).toString(),
             QStringLiteral("2024-03-10"));
    // Only the marked driver carries over; the old contract keeps both.
    QCOMPARE(
        valore(QStringLiteral("SELECT COUNT(*) FROM responsabile WHERE legato_a = ?"), {vecchio}).toInt(), 2);
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM responsabile WHERE legato_a = ?"), {nuovo}).toInt(),
             1);
    QCOMPARE(valore(QStringLiteral("SELECT cognome_Nome FROM responsabile WHERE legato_a = ?"), {nuovo})
                 .toString(),
             QStringLiteral("Bianchi Anna"));
}

void TestDettaglioNoleggio::prolungamentoNoOGuasto()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 vecchio = contrattoAperto(a);
    // A driver row with only its contract and name is enough for the copy.
    db().run(QStringLiteral("INSERT INTO responsabile (legato_a, cognome_Nome) VALUES (?, 'Neri Ugo')"),
             {vecchio});
    const qint64 conducente = db().lastInsertId();
    Dettaglio_noleggio w;
    w.apriContratto(vecchio, Dettaglio_noleggio::Mode::Prolungamento, QString(), QString(), {conducente});
    mostra(w);
    // Set directly; 10/03 is valid, so skipping the focus-out check changes nothing.
    box(&w, "Text1(3)")->setText(QStringLiteral("10/03/2024 15:00"));

    // "No" to the confirmation leaves one contract, the old one still open and the window shown.
    MB::setNextAnswers({MB::No});
    w.salva();
    QCOMPARE(testi(), QStringList{QStringLiteral("CONFERMI IL PROLUNGAMENTO DEL CONTRATTO? \r")});
    QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 1);
    QCOMPARE(campo(vecchio, "Consegnata").toInt(), 0);
    QVERIFY(w.isVisible());

    // The drivers' copy, the last write of an extension, fails: the whole extension is undone.
    test::failingTrigger(db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("responsabile"),
                         QStringLiteral("disco pieno"));
    MB::clearShown();
    MB::setNextAnswers({MB::Yes});
    w.salva();
    // The question comes first and the critical error second. Afterwards there is still one
    // contract, still open, its calendar entry still on 05/03 under the old id, and the vehicle
    // engaged.
    QCOMPARE(MB::shown().size(), 2);
    QCOMPARE(MB::shown().at(1).icon, MB::Critical);
    QVERIFY(MB::shown().at(1).text.startsWith(QStringLiteral("IMPOSSIBILE SALVARE IL CONTRATTO")));
    QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 1);
    QCOMPARE(campo(vecchio, "Consegnata").toInt(), 0);
    QCOMPARE(valore(QStringLiteral("SELECT data_agenda FROM Agenda WHERE Indice = ?"), {vecchio}).toString(),
             QStringLiteral("2024-03-05"));
    QCOMPARE(campoVeicolo(a.veicolo, "Impegnato").toInt(), -1);
    QVERIFY(w.isVisible());
}

void TestDettaglioNoleggio::contrattoChiusoSoloInLettura()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    // The rental function closes the contract at 05/03 18:00 with an empty declaration, without
    // going through any window.
    rental::consegnaVeicolo(db(), id, QDate(2024, 3, 5), QTime(18, 0), QString());
    // The vehicle's extras changed since: the closed contract keeps showing its own terms.
    db().run(QStringLiteral("UPDATE Noleggio_Veicolo SET KM_Eccedenza = '0,10' WHERE Id_Noleggio = ?"), {id});
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    // Both write buttons are disabled, and the window shows the stored return and the contract's
    // own "0,10".
    QVERIFY(!child<QPushButton>(&w, "Command1(1)")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "Command3")->isEnabled());
    QCOMPARE(box(&w, "Text1(4)")->text(), QStringLiteral("05/03/2024"));
    QCOMPARE(box(&w, "Text1(5)")->text(), QStringLiteral("18:00"));
    QCOMPARE(box(&w, "Text3(0)")->text(), QStringLiteral("0,10"));
    // Even called directly, both methods do nothing and show no message, so the closed state is
    // checked inside them and not only by the disabled buttons.
    w.salva();
    w.consegnaVeicolo();
    QVERIFY(MB::shown().isEmpty());
    QVERIFY(w.isVisible());
}

void TestDettaglioNoleggio::testiIllegibiliRifiutati_data()
{
    // casella names the box, testo is put into it and messaggio is the refusal the save must show.
    QTest::addColumn<QString>("casella");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("messaggio");
    // 31/02 is no date, 25:00 no hour, 99/99 no day or month, 32/01 no day, and "5/4" is above a
    // full tank.
    QTest::newRow("data uscita inesistente") << "Text1(0)"
                                             << "31/02/2024"
                                             << "ATTENZIONE!! LA DATA DI USCITA NON E' VALIDA (GG/MM/AAAA)";
    QTest::newRow("ora uscita") << "Text1(1)"
                                << "25:00"
                                << "ATTENZIONE!! L'ORA DI USCITA NON E' VALIDA (HH:MM)";
    QTest::newRow("rientro pattuito")
        << "Text1(3)"
        << "99/99/2024 10:00"
        << "ATTENZIONE!! LA DATA E ORA DI RIENTRO PATTUITO NON E' VALIDA (GG/MM/AAAA HH:MM)";
    QTest::newRow("data del deposito") << "Text2(8)"
                                       << "32/01/2024"
                                       << "ATTENZIONE!! LA DATA DEL DEPOSITO NON E' VALIDA (GG/MM/AAAA)";
    QTest::newRow("serbatoio") << "Text1(9)"
                               << "5/4"
                               << "ATTENZIONE!! Indicazione Benzina non corretta";
}

// A text the program cannot read is refused at the save with an Italian message, the focus goes back
// to its box and nothing is written.
void TestDettaglioNoleggio::testiIllegibiliRifiutati()
{
    QFETCH(QString, casella);
    QFETCH(QString, testo);
    QFETCH(QString, messaggio);
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    Dettaglio_noleggio w;
    w.apriNuovo(a.cliente, a.veicolo, QString(), QString(), 12000);
    mostra(w);
    auto *b = w.findChild<QLineEdit *>(casella);
    QVERIFY(b);
    // setText runs no check. Moving the focus to Text2(4) first means the bad box is never left by
    // key, so only the save can find the text.
    b->setText(testo);
    box(&w, "Text2(4)")->setFocus();
    QTRY_VERIFY(box(&w, "Text2(4)")->hasFocus());
    w.salva();
    QCOMPARE(testi(), QStringList{messaggio});
    // Comparing the focus widget, not hasFocus, makes a failure name the box that got the focus
    // instead.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b));
    QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 0);
    QCOMPARE(conta(QStringLiteral("Agenda")), 0);
    QCOMPARE(campoVeicolo(a.veicolo, "Impegnato").toInt(), 0);
    QVERIFY(w.isVisible());
}

void TestDettaglioNoleggio::filtriTastiera_data()
{
    // casella names the box, tasti are the keys pressed one by one and atteso is the text left in
    // the box.
    QTest::addColumn<QString>("casella");
    QTest::addColumn<QString>("tasti");
    QTest::addColumn<QString>("atteso");
    // The kilometre boxes drop letters, full stops, spaces and the minus sign.
    QTest::newRow("km iniziali solo cifre") << "Text1(2)"
                                            << "12a.3 4"
                                            << "1234";
    QTest::newRow("km finali solo cifre") << "Text1(6)"
                                          << "-15x0"
                                          << "150";
    // Money boxes keep digits, full stops and the comma, and drop letters.
    QTest::newRow("importo: cifre, virgola, punto") << "Text2(0)"
                                                    << "1.2a50,5x0"
                                                    << "1.250,50";
    // The extras turn a full stop into a comma and keep "%".
    QTest::newRow("extra: punto diventa virgola") << "Text3(1)"
                                                  << "12.5%x"
                                                  << "12,5%";
    // The agreed return drops letters, inserts its own slashes and keeps the full stop inside the
    // hour.
    QTest::newRow("rientro pattuito: caratteri ammessi") << "Text1(3)"
                                                         << "0a5b03c2024 15.30"
                                                         << "05/03/2024 15.30";
    // Backspace right after the automatic "/" brings it straight back, as in every date box.
    QTest::newRow("rientro pattuito: la barra torna dopo Backspace") << "Text1(3)"
                                                                     << "12\b5"
                                                                     << "12/5";
}

void TestDettaglioNoleggio::filtriTastiera()
{
    QFETCH(QString, casella);
    QFETCH(QString, tasti);
    QFETCH(QString, atteso);
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    // A saved contract, so that the return frame's boxes are open too.
    const qint64 id = contrattoAperto(semina());
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    auto *b = w.findChild<QLineEdit *>(casella);
    QVERIFY(b);
    // The box is cleared after it has the focus, so the keys start from an empty text.
    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    b->clear();
    // Keys go one at a time so each one meets the filter. "\b" in a row stands for Backspace, sent
    // as a key press so the box reacts as to the operator.
    for (QChar c : tasti) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(b, Qt::Key_Backspace);
        else
            QTest::keyClicks(b, QString(c));
    }
    QCOMPARE(b->text(), atteso);
    QVERIFY(MB::shown().isEmpty());
}

void TestDettaglioNoleggio::barraAutomatica()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    // A window with no contract opened is enough to try the exit frame's date boxes.
    Dettaglio_noleggio w;
    mostra(w);
    for (const char *name : {"Text1(0)", "Text1(3)"}) {
        auto *b = box(&w, name);
        // A single digit stays as typed. The second digit of the day adds "/", and the cursor goes
        // after it, at position 3.
        scrivi(b, QStringLiteral("0"));
        QCOMPARE(b->text(), QStringLiteral("0"));
        QTest::keyClicks(b, QStringLiteral("1"));
        QCOMPARE(b->text(), QStringLiteral("01/"));
        QCOMPARE(b->cursorPosition(), 3);
        QTest::keyClicks(b, QStringLiteral("03"));
        QCOMPARE(b->text(), QStringLiteral("01/03/"));
        QTest::keyClicks(b, QStringLiteral("2024"));
        QCOMPARE(b->text(), QStringLiteral("01/03/2024"));
        // Deleting the year stops at the second "/": whenever the text becomes 5 characters long the
        // "/" is appended again, as in every date box.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(b, Qt::Key_Backspace);
        QCOMPARE(b->text(), QStringLiteral("01/03/"));
        QTest::keyClick(b, Qt::Key_Backspace);
        QCOMPARE(b->text(), QStringLiteral("01/03/"));
    }
    // The return date box too, once the return frame is open.
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    // The same shown window is reloaded with the saved contract. The return date box, disabled
    // until now, accepts the digits and gets its slashes too.
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    scrivi(box(&w, "Text1(4)"), QStringLiteral("05032024"));
    QCOMPARE(box(&w, "Text1(4)")->text(), QStringLiteral("05/03/2024"));
}

void TestDettaglioNoleggio::serbatoio()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    Dettaglio_noleggio w;
    mostra(w);
    auto *fuel = box(&w, "Text1(9)");
    // A single digit becomes a level over four, with the cursor right after the digit, at position
    // 1.
    scrivi(fuel, QStringLiteral("3"));
    QCOMPARE(fuel->text(), QStringLiteral("3/4"));
    QCOMPARE(fuel->cursorPosition(), 1);
    // Delete there empties the whole box instead of removing one character.
    QTest::keyClick(fuel, Qt::Key_Delete);
    QVERIFY(fuel->text().isEmpty());
    // An empty box is a level not recorded: leaving it says nothing.
    lascia(fuel);
    QVERIFY(MB::shown().isEmpty());

    // setText gets an impossible level past the key filter. scrivi with an empty text only focuses
    // and selects, so leaving checks "5/4": Critical, title "Serbatoio", focus kept.
    fuel->setText(QStringLiteral("5/4"));
    scrivi(fuel, QString());
    lascia(fuel);
    QCOMPARE(MB::shown().size(), 1);
    QCOMPARE(MB::shown().first().text, QStringLiteral("ATTENZIONE!! Indicazione Benzina non corretta"));
    QCOMPARE(MB::shown().first().title, QStringLiteral("Serbatoio"));
    QCOMPARE(MB::shown().first().icon, MB::Critical);
    QTRY_VERIFY(fuel->hasFocus());

    MB::clearShown();
    // "4/4" passes without a message and the focus moves on.
    scrivi(fuel, QStringLiteral("4"));
    QCOMPARE(fuel->text(), QStringLiteral("4/4"));
    lascia(fuel);
    QVERIFY(MB::shown().isEmpty());
    QTRY_VERIFY(!fuel->hasFocus());
}

void TestDettaglioNoleggio::totale_data()
{
    // The days may be typed with a full stop for a half day. caparraDopo is what the down-payment
    // box shows after pricing.
    QTest::addColumn<QString>("tariffa");
    QTest::addColumn<QString>("giorni");
    QTest::addColumn<QString>("spese");
    QTest::addColumn<QString>("caparra");
    QTest::addColumn<QString>("totale");
    QTest::addColumn<QString>("caparraDopo"); // only an emptied down payment is rewritten
    // The extra expenses are added and the down payment subtracted: 45 × 3 = 135, + 10 = 145, − 20
    // = 125,00.
    QTest::newRow("45 x 3 + 10 - 20") << "45,00"
                                      << "3"
                                      << "10,00"
                                      << "20,00"
                                      << "125,00"
                                      << "20,00";
    // An empty down payment counts as 0, so 145,00, and the box is rewritten as 0,00.
    QTest::newRow("caparra vuota vale 0") << "45,00"
                                          << "3"
                                          << "10,00"
                                          << ""
                                          << "145,00"
                                          << "0,00";
    // Half days round to the even number: 2.5 becomes 2 and gives 200,00, 3.5 becomes 4 and gives
    // 400,00. Boxes holding "0" are left as typed.
    QTest::newRow("mezza giornata al pari: 2.5 -> 2") << "100"
                                                      << "2.5"
                                                      << "0"
                                                      << "0"
                                                      << "200,00"
                                                      << "0";
    QTest::newRow("mezza giornata al pari: 3.5 -> 4") << "100"
                                                      << "3.5"
                                                      << "0"
                                                      << "0"
                                                      << "400,00"
                                                      << "0";
    // 33,3333 × 3 = 99,9999, + 0,0001 = 100,0000. The sum is kept to four decimals, so the total
    // comes out exactly 100,00.
    QTest::newRow("quattro decimali esatti") << "33,3333"
                                             << "3"
                                             << "0,0001"
                                             << "0"
                                             << "100,00"
                                             << "0";
    // The full stop is read as a thousands separator: 1.250,00 × 2 − 500 = 2.000,00, written with
    // its full stop.
    QTest::newRow("migliaia") << "1.250,00"
                              << "2"
                              << "0"
                              << "500"
                              << "2.000,00"
                              << "500";
    // A rental is charged at least one day.
    QTest::newRow("zero giorni: un giorno") << "50"
                                            << "0"
                                            << "0"
                                            << "0"
                                            << "50,00"
                                            << "0";
}

void TestDettaglioNoleggio::totale()
{
    QFETCH(QString, tariffa);
    QFETCH(QString, giorni);
    QFETCH(QString, spese);
    QFETCH(QString, caparra);
    QFETCH(QString, totale);
    QFETCH(QString, caparraDopo);
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    Dettaglio_noleggio w;
    mostra(w);
    // All four texts are set directly. Only leaving the deposit box prices them.
    box(&w, "Text2(0)")->setText(tariffa);
    box(&w, "Text2(1)")->setText(giorni);
    box(&w, "Text2(2)")->setText(spese);
    box(&w, "Text2(5)")->setText(caparra);
    // Leaving any money box prices the contract.
    auto *deposito = box(&w, "Text2(7)");
    deposito->setFocus();
    QTRY_VERIFY(deposito->hasFocus());
    lascia(deposito);
    // Any message would fail this check, and the joined texts then show why.
    QVERIFY2(MB::shown().isEmpty(), qPrintable(testi().join(QLatin1Char('|'))));
    QCOMPARE(box(&w, "Text2(3)")->text(), totale);
    QCOMPARE(box(&w, "Text2(5)")->text(), caparraDopo);
}

void TestDettaglioNoleggio::totaleSenzaTariffa()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    Dettaglio_noleggio w;
    mostra(w);
    // With no rate, leaving another money box refuses to price. The box is still formatted to
    // 10,00, the focus goes to the rate and the old total of 99,00 stays.
    box(&w, "Text2(0)")->clear();
    box(&w, "Text2(3)")->setText(QStringLiteral("99,00"));
    auto *spese = box(&w, "Text2(2)");
    scrivi(spese, QStringLiteral("10"));
    lascia(spese);
    QCOMPARE(testi(), QStringList{QStringLiteral("ATTENZIONE!! INSERIRE LA TARIFFA NOLEGGIO")});
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box(&w, "Text2(0)")));
    QCOMPARE(spese->text(), QStringLiteral("10,00"));
    QCOMPARE(box(&w, "Text2(3)")->text(), QStringLiteral("99,00"));
}

void TestDettaglioNoleggio::giorniDalRientroPattuito()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    Dettaglio_noleggio w;
    mostra(w);
    // Exit on 10/03 and a rate of 30,00, set without checks.
    box(&w, "Text1(0)")->setText(QStringLiteral("10/03/2024"));
    box(&w, "Text2(0)")->setText(QStringLiteral("30,00"));
    auto *rientro = box(&w, "Text1(3)");
    // Before the exit: refused, the days as they were, the focus back on the agreed return.
    scrivi(rientro, QStringLiteral("08032024 23:59"));
    lascia(rientro);
    QCOMPARE(testi(), QStringList{rental::messaggioRientroPrimaUscita()});
    QTRY_VERIFY(rientro->hasFocus());
    // The days stay 0, as the new window showed them.
    QCOMPARE(box(&w, "Text2(1)")->text(), QStringLiteral("0"));
    MB::clearShown();
    // Out at 09:00 and back at 18:00 the same day: one day, priced as one.
    box(&w, "Text1(1)")->setText(QStringLiteral("09:00"));
    scrivi(rientro, QStringLiteral("10032024 18:00"));
    lascia(rientro);
    QVERIFY2(MB::shown().isEmpty(), qPrintable(testi().join(QLatin1Char('|'))));
    QCOMPARE(box(&w, "Text2(1)")->text(), QStringLiteral("1"));
    QCOMPARE(box(&w, "Text2(3)")->text(), QStringLiteral("30,00"));
    // A date alone gets midnight.
    scrivi(rientro, QStringLiteral("12032024"));
    lascia(rientro);
    QCOMPARE(rientro->text(), QStringLiteral("12/03/2024 00:00"));
    // 10/03 to 12/03 at midnight gives 2 days, so 2 × 30,00 = 60,00.
    QCOMPARE(box(&w, "Text2(1)")->text(), QStringLiteral("2"));
    QCOMPARE(box(&w, "Text2(3)")->text(), QStringLiteral("60,00"));
    // Changing the exit date does not recompute the days.
    scrivi(box(&w, "Text1(0)"), QStringLiteral("01032024"));
    lascia(box(&w, "Text1(0)"));
    // The days of 2 were counted from the old exit date, and they stay.
    QCOMPARE(box(&w, "Text2(1)")->text(), QStringLiteral("2"));
    // An unreadable agreed return is refused on leaving, the focus back on it.
    scrivi(rientro, QStringLiteral("31022024 10:00"));
    lascia(rientro);
    QCOMPARE(testi(),
             QStringList{QStringLiteral(
                 "ATTENZIONE!! LA DATA E ORA DI RIENTRO PATTUITO NON E' VALIDA (GG/MM/AAAA HH:MM)")});
    QTRY_VERIFY(rientro->hasFocus());
    // The refused return leaves the days at 2.
    QCOMPARE(box(&w, "Text2(1)")->text(), QStringLiteral("2"));
}

// A date before 1900 cannot be told from the engine's "no date" (30/12/1899): every date box of the
// contract refuses it on leaving, with its message and the focus back, and "Risalva" writes nothing.
void TestDettaglioNoleggio::date1899Rifiutate_data()
{
    // digitato is typed into the box casella, and quale is the wording that names that date in
    // messaggioDataAnteriore.
    QTest::addColumn<QString>("casella");
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("quale");
    QTest::newRow("uscita") << "Text1(0)"
                            << "30121899"
                            << "LA DATA DI USCITA";
    QTest::newRow("rientro pattuito") << "Text1(3)"
                                      << "30121899 10:00"
                                      << "LA DATA DI RIENTRO PATTUITO";
    QTest::newRow("rientro effettivo") << "Text1(4)"
                                       << "31121899"
                                       << "LA DATA DI RIENTRO EFFETTIVO";
    // In the deposit row the slashes are typed along with the digits.
    QTest::newRow("deposito") << "Text2(8)"
                              << "30/12/1899"
                              << "LA DATA DEL DEPOSITO";
}

void TestDettaglioNoleggio::date1899Rifiutate()
{
    QFETCH(QString, casella);
    QFETCH(QString, digitato);
    QFETCH(QString, quale);
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    // The box name comes from the row's text, converted for the lookup.
    auto *b = box(&w, casella.toUtf8().constData());
    scrivi(b, digitato);
    lascia(b);
    QCOMPARE(testi(), QStringList{rental::messaggioDataAnteriore(quale)});
    QTRY_VERIFY(b->hasFocus());

    // Saved all the same: refused on the same box, the stored contract untouched.
    MB::clearShown();
    // The Yes goes to the first message the save shows. The refusal on the same box is the second,
    // and the stored contract is left as it was.
    MB::setNextAnswers({MB::Yes});
    w.salva();
    QCOMPARE(testi().size(), 2);
    QCOMPARE(testi().at(1), rental::messaggioDataAnteriore(quale));
    QVERIFY(w.isVisible());
    // Exit date, agreed return and Il are still as contrattoAperto stored them.
    QCOMPARE(campo(id, "Data_Uscita").toString(), QStringLiteral("2024-03-01"));
    QCOMPARE(campo(id, "Data_ora_Rientro_pattuito").toString(), QStringLiteral("2024-03-05 15:00"));
    QCOMPARE(campo(id, "Il").toString(), QStringLiteral("2024-03-01"));
}

// Number 14 of the real date picker: the agreed return gets the date and the current whole hour, the
// clock button opens, the days and the total follow.
void TestDettaglioNoleggio::pickerDataRientroPattuito()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    Dettaglio_noleggio w;
    mostra(w);
    // Exit date 01/03 and rate 40,00 are set directly, so the days and the total can be checked
    // after the picker.
    box(&w, "Text1(0)")->setText(QStringLiteral("01/03/2024"));
    box(&w, "Text2(0)")->setText(QStringLiteral("40,00"));
    // The clock button stays disabled while no agreed return has been chosen.
    QVERIFY(!child<QPushButton>(&w, "Command4")->isEnabled());
    bool visto = false;
    // The click blocks while the picker runs its modal loop. A zero-delay single shot runs inside
    // that loop, checks the picker's number, shows 5 March 2024 and confirms. If no picker is
    // active, visto stays false and the test fails.
    QTimer::singleShot(0, this, [&] {
        auto *p = qobject_cast<ui::Date_Picker *>(QApplication::activeModalWidget());
        if (!p)
            return;
        visto = p->number() == 14;
        p->showMonth(2024, 3, 5);
        child<QPushButton>(p, "cmdConferma")->click();
    });
    // The hour is read before the click. The second alternative accepts any whole hour in case the
    // hour turns meanwhile.
    const QString ora = QTime::currentTime().toString(QStringLiteral("HH"));
    QTest::mouseClick(child<QPushButton>(&w, "Command8(1)"), Qt::LeftButton);
    QVERIFY(visto);
    const QString scritto = box(&w, "Text1(3)")->text();
    QVERIFY2(
        scritto == QStringLiteral("05/03/2024 %1:00").arg(ora) ||
            (scritto.startsWith(QStringLiteral("05/03/2024 ")) && scritto.endsWith(QStringLiteral(":00"))),
        qPrintable(scritto));
    // An agreed return chosen this way opens the clock button.
    QVERIFY(child<QPushButton>(&w, "Command4")->isEnabled());
    // 01/03 to 05/03 gives 4 days, and 4 × 40,00 = 160,00.
    QCOMPARE(box(&w, "Text2(1)")->text(), QStringLiteral("4"));
    QCOMPARE(box(&w, "Text2(3)")->text(), QStringLiteral("160,00"));

    // "Chiudi" of the picker leaves the box as it was.
    QTimer::singleShot(0, this, [&] {
        if (auto *p = qobject_cast<ui::Date_Picker *>(QApplication::activeModalWidget()))
            child<QPushButton>(p, "cmdChiudi")->click();
    });
    QTest::mouseClick(child<QPushButton>(&w, "Command8(1)"), Qt::LeftButton);
    // The picker's "Chiudi" leaves the box as it was.
    QCOMPARE(box(&w, "Text1(3)")->text(), scritto);
}

// Number 3 of the short clock keeps the agreed return's date and puts the chosen hour after it;
// number 1 of the date picker writes the return date.
void TestDettaglioNoleggio::pickerOrologioEDataRientro()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    // The clock button is enabled directly, so it can open on this contract.
    child<QPushButton>(&w, "Command4")->setEnabled(true);
    QTimer::singleShot(0, this, [&] {
        auto *c = qobject_cast<ui::orologio *>(QApplication::activeModalWidget());
        if (!c)
            return;
        // Rows 16 and 3 confirmed keep the date 05/03 and give the hour 16:45 that the check
        // expects.
        child<QListWidget>(c, "List1")->setCurrentRow(16);
        child<QListWidget>(c, "List2")->setCurrentRow(3);
        child<QPushButton>(c, "cmdConferma")->click();
    });
    QTest::mouseClick(child<QPushButton>(&w, "Command4"), Qt::LeftButton);
    QCOMPARE(box(&w, "Text1(3)")->text(), QStringLiteral("05/03/2024 16:45"));

    QTimer::singleShot(0, this, [&] {
        auto *p = qobject_cast<ui::Date_Picker *>(QApplication::activeModalWidget());
        if (!p)
            return;
        // Command8(0) opens the picker for the effective return date; 6 March goes into Text1(4).
        p->showMonth(2024, 3, 6);
        child<QPushButton>(p, "cmdConferma")->click();
    });
    QTest::mouseClick(child<QPushButton>(&w, "Command8(0)"), Qt::LeftButton);
    QCOMPARE(box(&w, "Text1(4)")->text(), QStringLiteral("06/03/2024"));

    // The two "#" buttons: today and now.
    QTest::mouseClick(child<QPushButton>(&w, "Command2(0)"), Qt::LeftButton);
    QCOMPARE(box(&w, "Text1(4)")->text(), data::fmt::formatDate(QDate::currentDate()));
    QTest::mouseClick(child<QPushButton>(&w, "Command2(1)"), Qt::LeftButton);
    // "Now" is checked only as a readable HH:mm of five characters, so the test does not depend on
    // the minute.
    QVERIFY(data::fmt::parseTime(box(&w, "Text1(5)")->text()).isValid());
    QCOMPARE(box(&w, "Text1(5)")->text().size(), 5);
}

// A new contract takes the vehicle's extras as they are at every activation; a saved contract keeps
// the allowance and rates it was made with, whatever the vehicle's become, and "Risalva" stores
// those.
void TestDettaglioNoleggio::franchigieAdOgniAttivazione()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    // The vehicle is given 100 km included before the contract is made.
    db().run(QStringLiteral("UPDATE Estensione_Veicolo SET Km_Inclusi = 100 WHERE Relazione = ?"),
             {a.veicolo});
    const qint64 id = contrattoAperto(a);
    // The contract was made on other terms than the vehicle's current ones.
    db().run(QStringLiteral("UPDATE Noleggio_Veicolo SET KM_Eccedenza = '0,10', Km_Inclusi = 50 WHERE "
                            "Id_Noleggio = ?"),
             {id});
    // Queues a single shot that presses "Chiudi" on whatever date picker is modal next. The window
    // then becomes active again.
    auto chiudiIlPicker = [this] {
        QTimer::singleShot(0, this, [] {
            if (auto *p = qobject_cast<ui::Date_Picker *>(QApplication::activeModalWidget()))
                child<QPushButton>(p, "cmdChiudi")->click();
        });
    };
    {
        // The braces end this window before the new contract is opened.
        Dettaglio_noleggio w;
        w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
        mostra(w);
        // The loaded contract shows its own 0,10 and 50, not the vehicle's 0,25 and 100.
        QCOMPARE(box(&w, "Text3(0)")->text(), QStringLiteral("0,10"));
        QCOMPARE(box(&w, "Text3(4)")->text(), QStringLiteral("50"));
        // The vehicle's extras change while the window is open; a picker opens and closes.
        db().run(QStringLiteral("UPDATE Estensione_Veicolo SET Km_Eccedenza = '0,30', Km_Inclusi = 200 WHERE "
                                "Relazione = ?"),
                 {a.veicolo});
        chiudiIlPicker();
        // The picker's closing runs the activation, which would read the vehicle's terms again.
        QTest::mouseClick(child<QPushButton>(&w, "Command8(1)"), Qt::LeftButton);
        QCOMPARE(box(&w, "Text3(0)")->text(), QStringLiteral("0,10"));
        QCOMPARE(box(&w, "Text3(4)")->text(), QStringLiteral("50"));
        // The Yes answers the "Risalva" question. The save stores the terms the boxes show, which
        // are still the contract's own.
        MB::setNextAnswers({MB::Yes});
        w.salva();
        QCOMPARE(campo(id, "KM_Eccedenza").toString(), QStringLiteral("0,10"));
        QCOMPARE(campo(id, "Km_Inclusi").toLongLong(), 50);
    }

    // A new contract for the same vehicle: today's terms, read again at every activation.
    db().run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = 0 WHERE Id_Veicolo = ?"), {a.veicolo});
    Dettaglio_noleggio w;
    w.apriNuovo(a.cliente, a.veicolo, QString(), QString(), 12000);
    mostra(w);
    // A new contract shows the vehicle's current 0,30 and 200.
    QCOMPARE(box(&w, "Text3(0)")->text(), QStringLiteral("0,30"));
    QCOMPARE(box(&w, "Text3(4)")->text(), QStringLiteral("200"));
    db().run(QStringLiteral("UPDATE Estensione_Veicolo SET Km_Eccedenza = '0,40' WHERE Relazione = ?"),
             {a.veicolo});
    // The RCA excess is overwritten by hand. After the picker closes, it is back at the stored
    // 500,00 and the rate at the new 0,40, so each activation rewrites every extra. QTRY waits for
    // the activation to arrive.
    box(&w, "Text3(1)")->setText(QStringLiteral("1,00"));
    chiudiIlPicker();
    QTest::mouseClick(child<QPushButton>(&w, "Command8(1)"), Qt::LeftButton);
    QTRY_COMPARE(box(&w, "Text3(0)")->text(), QStringLiteral("0,40"));
    QCOMPARE(box(&w, "Text3(1)")->text(), QStringLiteral("500,00"));

    // Without an Estensione_Veicolo row the extras stay as they are.
    db().run(QStringLiteral("DELETE FROM Estensione_Veicolo"));
    box(&w, "Text3(1)")->setText(QStringLiteral("1,00"));
    // Called directly, with no row left to read, it leaves the hand-typed 1,00.
    w.leggi_franchige();
    QCOMPARE(box(&w, "Text3(1)")->text(), QStringLiteral("1,00"));
}

void TestDettaglioNoleggio::luogoRitiroCopiato()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    Dettaglio_noleggio w;
    mostra(w);
    // The return place holds another text before; leaving the pickup place replaces it.
    box(&w, "Text2(11)")->setText(QStringLiteral("Altrove"));
    scrivi(box(&w, "Text2(10)"), QStringLiteral("stazione DI sant'eufemia"));
    lascia(box(&w, "Text2(10)"));
    // Each word gets a capital first letter and lower case after it, a letter following an
    // apostrophe included.
    QCOMPARE(box(&w, "Text2(10)")->text(), QStringLiteral("Stazione Di Sant'Eufemia"));
    QCOMPARE(box(&w, "Text2(11)")->text(), QStringLiteral("Stazione Di Sant'Eufemia"));
    // After the copy, the focus moves to the return place box.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box(&w, "Text2(11)")));
}

void TestDettaglioNoleggio::ritornoControllatoAllUscita()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const qint64 id = contrattoAperto(semina());
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    auto *data = box(&w, "Text1(4)");
    // The empty date as loaded passes untouched.
    data->setFocus();
    QTRY_VERIFY(data->hasFocus());
    lascia(data);
    QVERIFY(MB::shown().isEmpty());

    // 31/04 does not exist. The generic entry error names the box after a "\r", under the title
    // "ALT".
    scrivi(data, QStringLiteral("31042024"));
    lascia(data);
    // The message names the box: the contract window has three dates.
    const QString casella = QStringLiteral("\rNELLA CASELLA \"Data Rient Effet\"");
    QCOMPARE(testi(), QStringList{QStringLiteral("ERRORE DI IMMISSIONE DATA") + casella});
    QCOMPARE(MB::shown().first().title, QStringLiteral("ALT"));
    QTRY_VERIFY(data->hasFocus());

    MB::clearShown();
    // 29/02 in a year that is not a leap year has its own message, again naming the box.
    scrivi(data, QStringLiteral("29022023"));
    lascia(data);
    QCOMPARE(testi(), QStringList{QStringLiteral("ERRORE SULLA DATA, NON E' UN ANNO BISESTILE") + casella});

    MB::clearShown();
    // 29/02/2024 passes, and the focus moves on to the effective return hour.
    scrivi(data, QStringLiteral("29022024"));
    lascia(data);
    QVERIFY(MB::shown().isEmpty());
    auto *ora = box(&w, "Text1(5)");
    QTRY_VERIFY(ora->hasFocus());
    // A one-digit hour is padded: 8:05 becomes 08:05.
    scrivi(ora, QStringLiteral("8:05"));
    lascia(ora);
    QCOMPARE(ora->text(), QStringLiteral("08:05"));
    scrivi(ora, QStringLiteral("8 e mezza"));
    lascia(ora);
    // The list was cleared before the leap-year check and nothing was shown since, so the hour's
    // refusal is the only message.
    QCOMPARE(testi(),
             QStringList{QStringLiteral("ATTENZIONE!! L'ORA DI RIENTRO EFFETTIVO NON E' VALIDA (HH:MM)")});
    QTRY_VERIFY(ora->hasFocus());
}

// Each money box checks against its own last accepted text: a pasted text it refuses brings back its
// own amount, never the one last typed into another box.
void TestDettaglioNoleggio::importoIncollatoTornaAlSuo()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    Dettaglio_noleggio w;
    mostra(w);
    auto *tariffa = box(&w, "Text2(0)");
    auto *spese = box(&w, "Text2(2)");
    // Each scrivi moves the focus, so leaving one box formats it before the next is typed.
    scrivi(tariffa, QStringLiteral("45,00"));
    scrivi(spese, QStringLiteral("12,50"));
    scrivi(tariffa, QStringLiteral("50"));
    // Moving the focus to the expenses formats the rate "50" as 50,00.
    spese->setFocus();
    spese->selectAll();
    // insert replaces the selection, as a paste would. "7a" is refused and the box goes back to
    // its own 12,50, not to the 50,00 typed last elsewhere, and no message is shown.
    spese->insert(QStringLiteral("7a"));
    QCOMPARE(spese->text(), QStringLiteral("12,50"));
    QCOMPARE(tariffa->text(), QStringLiteral("50,00"));
    QVERIFY(MB::shown().isEmpty());

    // A second decimal comma typed: the check says so and the box keeps what it had.
    spese->setCursorPosition(int(spese->text().size()));
    QTest::keyClicks(spese, QStringLiteral(","));
    QCOMPARE(testi(), QStringList{QStringLiteral("Attenzione NON sono decimali")});
    QCOMPARE(MB::shown().first().title, QStringLiteral("PRESTA ATTENZIONE"));
    QCOMPARE(spese->text(), QStringLiteral("12,50"));
}

void TestDettaglioNoleggio::contrattoMancante()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    Dettaglio_noleggio w;
    // Id 4242 does not exist in the fresh data. The one Critical message appears at loading,
    // before the window is even shown.
    w.apriContratto(4242, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    QCOMPARE(MB::shown().size(), 1);
    QCOMPARE(MB::shown().first().icon, MB::Critical);
    QVERIFY(!w.contrattoCaricato());
    mostra(w);
    QVERIFY(!child<QPushButton>(&w, "Command1(1)")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "Command3")->isEnabled());
    // Had either method asked a question, an answer was ready. The count staying at 1 shows that
    // neither asked nor wrote.
    MB::setNextAnswers({MB::Yes, MB::Yes});
    w.salva();
    w.consegnaVeicolo();
    QCOMPARE(MB::shown().size(), 1);
    QCOMPARE(conta(QStringLiteral("Noleggio_Veicolo")), 0);
}

// The excess kilometres at the return: 4 days with 100 km a day included, 500 km driven. The charge
// is shown beside the final kilometres and reaches "Spese Acces." (and the total) only when the
// operator presses the button; "Risalva" then stores what the boxes show.
void TestDettaglioNoleggio::eccedenzaKm_data()
{
    // kmEccedenza is the rate stored on the contract, conferma says whether the button is pressed,
    // riga is the line shown, and spese and totale are the boxes afterwards.
    QTest::addColumn<QString>("kmEccedenza");
    QTest::addColumn<bool>("conferma");
    QTest::addColumn<QString>("riga");
    QTest::addColumn<QString>("spese");
    QTest::addColumn<QString>("totale");

    // 4 days × 100 km = 400 included; 500 − 400 = 100 beyond, × 0,25 = 25,00; 180,00 + 25,00 =
    // 205,00.
    QTest::newRow("importo confermato")
        << "0,25" << true << "Km percorsi: 500   Km inclusi: 400   Km oltre: 100   Addebito: € 25,00"
        << "25,00"
        << "205,00";
    // Without the button, the line shows the same 25,00 but Spese stays 0,00 and the total 180,00.
    QTest::newRow("importo lasciato")
        << "0,25" << false << "Km percorsi: 500   Km inclusi: 400   Km oltre: 100   Addebito: € 25,00"
        << "0,00"
        << "180,00";
    // 10% of the 45,00 tariff: 4,50 a kilometre.
    QTest::newRow("percentuale confermata")
        << "10%" << true << "Km percorsi: 500   Km inclusi: 400   Km oltre: 100   Addebito: € 450,00"
        << "450,00"
        << "630,00";
}

void TestDettaglioNoleggio::eccedenzaKm()
{
    QFETCH(QString, kmEccedenza);
    QFETCH(bool, conferma);
    QFETCH(QString, riga);
    QFETCH(QString, spese);
    QFETCH(QString, totale);
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    // The contract, not the vehicle, is given 100 km a day and the row's rate, since the window
    // reads the contract's terms.
    db().run(QStringLiteral("UPDATE Noleggio_Veicolo SET Km_Inclusi = 100, KM_Eccedenza = ? WHERE "
                            "Id_Noleggio = ?"),
             {kmEccedenza, id});
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    auto *etichetta = child<QLabel>(&w, "LabelEccedenza");
    auto *addebita = child<QPushButton>(&w, "CommandEccedenza");
    // Text3(4) shows the kilometres included per day. The line stays empty and the button disabled
    // until a final reading exists.
    QCOMPARE(box(&w, "Text3(4)")->text(), QStringLiteral("100"));
    QVERIFY(etichetta->text().isEmpty()); // no final kilometres yet
    QVERIFY(!addebita->isEnabled());

    // A reading of 12500 gives 500 km driven.
    scrivi(box(&w, "Text1(6)"), QStringLiteral("12500"));
    lascia(box(&w, "Text1(6)"));
    QVERIFY2(MB::shown().isEmpty(), qPrintable(testi().join(QLatin1Char('|'))));
    QCOMPARE(box(&w, "Text1(7)")->text(), QStringLiteral("500"));
    QCOMPARE(etichetta->text(), riga);
    // Shown, not added.
    QCOMPARE(box(&w, "Text2(2)")->text(), QStringLiteral("0,00"));
    QVERIFY(addebita->isEnabled());

    if (conferma) {
        // Pressing adds the charge to Spese and to the total, then disables the button.
        QTest::mouseClick(addebita, Qt::LeftButton);
        QVERIFY(!addebita->isEnabled()); // not twice
        QVERIFY(etichetta->text().endsWith(QStringLiteral("(aggiunto a Spese Acces.)")));
        // The return stores no amounts: it waits until the charge is saved.
        w.consegnaVeicolo();
        // The return shows one message and leaves the contract open.
        QCOMPARE(testi().size(), 1);
        QVERIFY(testi().first().contains(QStringLiteral("NON E' ANCORA SALVATO")));
        QCOMPARE(campo(id, "Consegnata").toInt(), 0);
        MB::clearShown();
    }
    QCOMPARE(box(&w, "Text2(2)")->text(), spese);
    QCOMPARE(box(&w, "Text2(3)")->text(), totale);

    MB::setNextAnswers({MB::Yes});
    // The Yes answers "Risalva". The stored amounts equal the boxes' texts converted to units,
    // Km_Inclusi stays 100, and Addebito_Km stays null when the charge was never added.
    w.salva();
    QCOMPARE(campo(id, "Spese_accessorie").toLongLong(), data::Money::parse(spese)->units());
    QCOMPARE(campo(id, "Totale_complessivo").toLongLong(), data::Money::parse(totale)->units());
    QCOMPARE(campo(id, "Km_Inclusi").toLongLong(), 100);
    QCOMPARE(campo(id, "Addebito_Km").isNull(), !conferma);
}

// The excess charge reaches the extras once per contract: leaving "Km Finali" again, or saving and
// reopening, does not offer it again; a corrected reading puts its charge in the place of the old
// one. 4 days x 100 km included, 0,25 a kilometre beyond, tariff 45,00.
void TestDettaglioNoleggio::eccedenzaKmUnaVolta()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    // The same terms as eccedenzaKm: 500 km driven gives 25,00.
    db().run(QStringLiteral("UPDATE Noleggio_Veicolo SET Km_Inclusi = 100, KM_Eccedenza = '0,25' WHERE "
                            "Id_Noleggio = ?"),
             {id});
    const QString aggiunto = QStringLiteral("(aggiunto a Spese Acces.)");
    {
        Dettaglio_noleggio w;
        w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
        mostra(w);
        auto *finali = box(&w, "Text1(6)");
        auto *addebita = child<QPushButton>(&w, "CommandEccedenza");
        scrivi(finali, QStringLiteral("12500"));
        lascia(finali);
        QVERIFY(addebita->isEnabled());
        QTest::mouseClick(addebita, Qt::LeftButton);
        QCOMPARE(box(&w, "Text2(2)")->text(), QStringLiteral("25,00"));
        QCOMPARE(box(&w, "Text2(3)")->text(), QStringLiteral("205,00"));
        // The operator passes through "Km Finali" again.
        finali->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(finali->hasFocus());
        lascia(finali);
        // Leaving the box a second time offers nothing: the button is off, the line says the
        // charge was added, and Spese stays 25,00 rather than 50,00.
        QVERIFY(!addebita->isEnabled());
        QVERIFY(child<QLabel>(&w, "LabelEccedenza")->text().endsWith(aggiunto));
        QCOMPARE(box(&w, "Text2(2)")->text(), QStringLiteral("25,00"));
        MB::setNextAnswers({MB::Yes});
        w.salva();
        QVERIFY(!w.isVisible());
    }
    // Spese and Addebito_Km both hold 25,00. The charge is kept apart from the extras it went
    // into, and that record tells a reopened window it was already added.
    QCOMPARE(campo(id, "Spese_accessorie").toLongLong(), data::Money::fromEuros(25).units());
    QCOMPARE(campo(id, "Addebito_Km").toLongLong(), data::Money::fromEuros(25).units());

    // Reopened: shown as added, not offered, not added again when "Km Finali" is left.
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    auto *finali = box(&w, "Text1(6)");
    auto *addebita = child<QPushButton>(&w, "CommandEccedenza");
    // Reopened, the stored Addebito_Km shows the charge as added and keeps the button off.
    QVERIFY(child<QLabel>(&w, "LabelEccedenza")->text().endsWith(aggiunto));
    QVERIFY(!addebita->isEnabled());
    finali->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(finali->hasFocus());
    lascia(finali);
    QVERIFY(!addebita->isEnabled());
    QCOMPARE(box(&w, "Text2(2)")->text(), QStringLiteral("25,00"));
    QCOMPARE(box(&w, "Text2(3)")->text(), QStringLiteral("205,00"));

    // A corrected reading: 600 km driven, 200 beyond the 400 included, 50,00 in the place of the 25,00.
    scrivi(finali, QStringLiteral("12600"));
    lascia(finali);
    QVERIFY(addebita->isEnabled());
    // The caption offers to replace the earlier charge rather than add a second one.
    QCOMPARE(addebita->text(), QStringLiteral("Sostituisci in Spese Acces."));
    QTest::mouseClick(addebita, Qt::LeftButton);
    // 25,00 is replaced by 50,00, not raised to 75,00, and the total becomes 180,00 + 50,00 =
    // 230,00.
    QCOMPARE(box(&w, "Text2(2)")->text(), QStringLiteral("50,00"));
    QCOMPARE(box(&w, "Text2(3)")->text(), QStringLiteral("230,00"));
    QVERIFY(!addebita->isEnabled());
    MB::setNextAnswers({MB::Yes});
    w.salva();
    QCOMPARE(campo(id, "Spese_accessorie").toLongLong(), data::Money::fromEuros(50).units());
    QCOMPARE(campo(id, "Totale_complessivo").toLongLong(), data::Money::fromEuros(230).units());
    QCOMPARE(campo(id, "Addebito_Km").toLongLong(), data::Money::fromEuros(50).units());
}

// An excess-kilometre charge that is neither an amount nor a percentage is refused when the final
// kilometres are entered: the message, the focus on its box, nothing offered.
void TestDettaglioNoleggio::eccedenzaKmIlleggibile()
{
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    const qint64 id = contrattoAperto(a);
    // With two commas, the rate is neither an amount nor a percentage.
    db().run(QStringLiteral("UPDATE Noleggio_Veicolo SET Km_Inclusi = 100, KM_Eccedenza = '0,2,5' WHERE "
                            "Id_Noleggio = ?"),
             {id});
    Dettaglio_noleggio w;
    w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, QString(), QString());
    mostra(w);
    scrivi(box(&w, "Text1(6)"), QStringLiteral("12500"));
    lascia(box(&w, "Text1(6)"));
    QCOMPARE(testi().size(), 1);
    QVERIFY(testi().first().contains(QStringLiteral("NON E' UN IMPORTO NE' UNA PERCENTUALE VALIDA")));
    // The focus goes to the excess rate box, not to the kilometres box that was left, and nothing
    // reaches Spese.
    QTRY_VERIFY(box(&w, "Text3(0)")->hasFocus());
    QVERIFY(!child<QPushButton>(&w, "CommandEccedenza")->isEnabled());
    QCOMPARE(box(&w, "Text2(2)")->text(), QStringLiteral("0,00"));
}

// A money box left with a full stop that does not separate thousands is refused by name and keeps
// what was typed; one that does shows the amount it was read as.
void TestDettaglioNoleggio::importoLasciato_data()
{
    // nome is the box, typed is what goes in and shown is the text expected after leaving.
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // empty: refused
    // "12.50", "1.2.3" and "300.5" use a full stop that does not separate thousands, so all three
    // are refused.
    QTest::newRow("tariffa, punto decimale") << "Text2(0)"
                                             << "12.50"
                                             << "";
    QTest::newRow("spese, punti ovunque") << "Text2(2)"
                                          << "1.2.3"
                                          << "";
    QTest::newRow("deposito, punto decimale") << "Text2(7)"
                                              << "300.5"
                                              << "";
    // "12.500" is read as twelve thousand five hundred and shown as 12.500,00; "1.250,5" becomes
    // 1.250,50.
    QTest::newRow("tariffa, migliaia") << "Text2(0)"
                                       << "12.500"
                                       << "12.500,00";
    QTest::newRow("deposito, migliaia e decimali") << "Text2(7)"
                                                   << "1.250,5"
                                                   << "1.250,50";
}

void TestDettaglioNoleggio::importoLasciato()
{
    QFETCH(QString, nome);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TestEnv env;
    QVERIFY2(env.ok(), qPrintable(env.error()));
    const Archivio a = semina();
    Dettaglio_noleggio w;
    w.apriNuovo(a.cliente, a.veicolo, QString(), QString(), 12000);
    mostra(w);
    // The box name from the row is converted for the lookup.
    QLineEdit *b = box(&w, nome.toLatin1().constData());
    scrivi(b, typed);
    lascia(b);
    if (!shown.isEmpty()) {
        QVERIFY2(MB::shown().isEmpty(), qPrintable(testi().join(QLatin1Char('|'))));
        QCOMPARE(b->text(), shown);
        return;
    }
    // The captions the refusal uses to name each box.
    static const QHash<QString, QString> didascalie{
        {QStringLiteral("Text2(0)"), QStringLiteral("Tariffa Noleggio")},
        {QStringLiteral("Text2(2)"), QStringLiteral("Spese Acces.")},
        {QStringLiteral("Text2(7)"), QStringLiteral("Deposito Cauzionale")}};
    QCOMPARE(testi(),
             QStringList{QStringLiteral("ATTENZIONE!! \"%1\" NON E' UN IMPORTO VALIDO (ES. 1.250,00)")
                             .arg(didascalie.value(nome))});
    // The refused text stays as typed, and the focus comes back to its box.
    QCOMPARE(b->text(), typed);
    QTRY_VERIFY(b->hasFocus());
}

// QTEST_MAIN creates the application object the widgets need and runs every slot. The moc include
// that follows compiles the meta-object of this Q_OBJECT class, which is declared in this .cpp.
QTEST_MAIN(TestDettaglioNoleggio)
#include "tst_dettaglio_noleggio.moc"
