// Bookings ahead on a real archive: which periods a vehicle is free for (a table of period pairs),
// bookings of a type, the changes of a booking's life, contracts that respect bookings, and two desks
// racing for one car: exactly one wins, on the file and on the server.
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"

#include "data/database.h"
#include "data/format.h"
#include "data/impegni.h"
#include "rental/booking_store.h"
#include "rental/contract_store.h"

#include <QtTest>

#include <barrier>
#include <memory>
#include <mutex>
#include <thread>

using data::Money;
using namespace rental;

namespace {

// Every helper and every check goes through this one shared connection, so rows written here are
// the rows the booking and contract stores read back.
const data::Database &db()
{
    return data::Database::shared();
}

// "Now" of every test: the bookings below lie in the days after it.
const QDateTime kAdesso(QDate(2030, 6, 10), QTime(12, 0));

// All moments of these tests fall in June 2030, so only day, hour and minute vary: at(14, 18, 30)
// is 14 June 2030 at 18:30, and the minute defaults to 0.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2030, 6, day), QTime(hour, minute));
}

// Inserts a customer with only a name and a fixed mobile number, and returns the new row's id, so
// each call gives a fresh customer even when two share a name.
qint64 cliente(const QString &nome)
{
    db().run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Cellulare) VALUES (?, '3331234567')"),
             {nome});
    return db().lastInsertId();
}

// The vehicle starts with Impegnato 0, that is not out. The type defaults to "Auto", the type that
// the bookings-by-type checks count on.
qint64 veicolo(const QString &targa, const QString &tipo = QStringLiteral("Auto"))
{
    db().run(
        QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Km_Iniziali, "
                       "Impegnato) VALUES (?, 'Fiat', 'Panda', ?, 1000, 0)"),
        {tipo, targa});
    return db().lastInsertId();
}

// A contract row as the rental windows leave it: open (agreed return or none) or closed.
qint64 contratto(qint64 idCliente, qint64 idVeicolo, const QDateTime &uscita, const QDateTime &pattuito,
                 bool chiuso = false)
{
    // The exit is split into an ISO date column and an "HH:mm" time column, while the agreed
    // return is one "yyyy-MM-dd HH:mm" string. An invalid pattuito is written as "1899-12-30
    // 00:00". A closed contract copies the agreed return into the actual return columns and sets
    // Consegnata to -1. An open one gets "1899-12-30" / "00:00" there and Consegnata 0.
    db().run(QStringLiteral(
                 "INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, "
                 "Ora_Uscita, Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, Ora_Rientro_effettivo, "
                 "Consegnata) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {idVeicolo, idCliente, uscita.date().toString(Qt::ISODate),
              uscita.time().toString(QStringLiteral("HH:mm")),
              pattuito.isValid() ? pattuito.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                 : QStringLiteral("1899-12-30 00:00"),
              chiuso ? pattuito.date().toString(Qt::ISODate) : QStringLiteral("1899-12-30"),
              chiuso ? pattuito.time().toString(QStringLiteral("HH:mm")) : QStringLiteral("00:00"),
              chiuso ? -1 : 0});
    return db().lastInsertId();
}

// Records a maintenance stop from dal. An omitted al (an invalid QDate) writes a typed null into
// Fine_intervento. periodi expects such a stop to hold only its start day, the whole of it, from
// midnight to midnight.
qint64 fermo(qint64 idVeicolo, const QDate &dal, const QDate &al = {})
{
    db().run(QStringLiteral("INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, "
                            "Data_intervento, Fine_intervento, Costo) VALUES (?, 'Tagliando', ?, ?, 0)"),
             {idVeicolo, dal.toString(Qt::ISODate),
              al.isValid() ? QVariant(al.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString))});
    return db().lastInsertId();
}

// A complete booking of one vehicle: 40 € rate, 200 € deposit, pickup at "Sede", made by "BANCO1".
// An idCliente of 0 leaves the booking to the nominativo and telefono fields, as the walk-in check
// does. An idVeicolo of 0 is used with tipoVeicolo for bookings by type.
Prenotazione prenotazione(qint64 idCliente, qint64 idVeicolo, const QDateTime &dal, const QDateTime &al)
{
    Prenotazione p;
    p.idCliente = idCliente;
    p.idVeicolo = idVeicolo;
    p.dal = dal;
    p.al = al;
    p.tariffa = Money::fromEuros(40);
    p.deposito = Money::fromEuros(200);
    p.luogoRitiro = QStringLiteral("Sede");
    p.creataDa = QStringLiteral("BANCO1");
    return p;
}

// Vehicle id 0 with a type set: a booking for any one vehicle of that type rather than for a given
// car.
Prenotazione perTipo(qint64 idCliente, const QString &tipo, const QDateTime &dal, const QDateTime &al)
{
    Prenotazione p = prenotazione(idCliente, 0, dal, al);
    p.tipoVeicolo = tipo;
    return p;
}

// The refusal's message, or "" when the save went through.
QString rifiuto(const std::function<void()> &salva)
{
    try {
        salva();
    } catch (const Refused &r) {
        // A refusal with an empty message still comes back non-empty, so callers can keep reading
        // "" as "saved". Exceptions other than Refused are not caught here and fail the test.
        return r.message().isEmpty() ? QStringLiteral("(rifiuto senza testo)") : r.message();
    }
    return {};
}

// A two-day cash contract at 40 € a day, 80 € in all. Its starting km match the 1000 that
// veicolo() writes, and its date is the exit day.
Contratto nuovo(qint64 idCliente, qint64 idVeicolo, const QDateTime &uscita, const QDateTime &pattuito)
{
    Contratto c;
    c.idCliente = idCliente;
    c.idVeicolo = idVeicolo;
    c.dataUscita = uscita.date();
    c.oraUscita = uscita.time();
    c.rientroPattuito = pattuito;
    c.kmInizio = 1000;
    c.tariffa = Money::fromEuros(40);
    c.perGiorni = 2;
    c.totale = Money::fromEuros(80);
    c.modalitaPagamento = QStringLiteral("Contanti");
    c.il = uscita.date();
    return c;
}

// Another desk: a connection of its own to the same archive, made, used and closed in one thread.
std::unique_ptr<data::Database> altraPostazione()
{
    // The second connection uses the same engine as the shared one: on PostgreSQL it opens the
    // same server settings, otherwise the same archive file. The two desks therefore race on one
    // store.
    auto altra = std::make_unique<data::Database>();
    if (db().engine() == data::Engine::PostgreSQL)
        altra->openServer(db().server());
    else
        altra->open(db().path());
    // The caller owns the connection. The race tests keep it in a local unique_ptr inside the
    // thread, so it is closed in the thread that made it.
    return altra;
}

// The kinds of hold that periodi puts on the vehicle before trying to book it. Each value has its
// own case in periodi's switch.
enum class Esistente {
    Prenotazione,
    ContrattoAperto,
    ContrattoInRitardo,
    ContrattoSenzaRientro,
    ContrattoChiuso,
    FermoUnGiorno,
    FermoPiuGiorni,
    PrenotazioneAnnullata
};

} // namespace

// Registers the enum with Qt's meta-type system, which QTest::addColumn<Esistente> and QFETCH need
// in order to carry it through the data table.
Q_DECLARE_METATYPE(Esistente)

class TestBookingStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private slots:
    // QtTest calls init before each test function and before each data row, so every row starts on
    // a fresh archive with no rows left over from the row before.
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
    }
    // Dropping the environment after each function or row closes the archive before the next init
    // builds a new one.
    void cleanup() { m_env.reset(); }

    void periodi_data()
    {
        // What already holds the vehicle, the margin in minutes, the period asked for, and whether
        // it is free. The existing hold is 12 June 10:00 - 14 June 18:00 (a stop: its days, whole).
        QTest::addColumn<Esistente>("esistente");
        QTest::addColumn<int>("margine");
        QTest::addColumn<QDateTime>("dal");
        QTest::addColumn<QDateTime>("al");
        QTest::addColumn<bool>("libero");
        const auto P = Esistente::Prenotazione;
        // The existing hold runs 12 June 10:00 to 14 June 18:00. Here the asked period starts on
        // the 14th at 9:00, nine hours before that end, so the two overlap.
        QTest::newRow("sovrapposta in coda") << P << 0 << at(14, 9) << at(16, 9) << false;
        QTest::newRow("sovrapposta in testa") << P << 0 << at(11, 9) << at(12, 11) << false;
        QTest::newRow("contenuta") << P << 0 << at(13, 9) << at(13, 10) << false;
        QTest::newRow("che la contiene") << P << 0 << at(11, 9) << at(20, 9) << false;
        QTest::newRow("stesso periodo") << P << 0 << at(12, 10) << at(14, 18) << false;
        // The period starts exactly at 18:00, when the existing booking ends. With margin 0,
        // periods that only touch are not an overlap; 187 checks the same at the other end, 10:00.
        QTest::newRow("attaccata dopo") << P << 0 << at(14, 18) << at(16, 9) << true;
        QTest::newRow("attaccata prima") << P << 0 << at(11, 9) << at(12, 10) << true;
        // A 60-minute margin pushes the hold's end to 19:00, so a start at 18:30 clashes and a
        // start at 19:00 (next row) does not.
        QTest::newRow("margine: troppo presto dopo") << P << 60 << at(14, 18, 30) << at(16, 9) << false;
        QTest::newRow("margine: giusto dopo") << P << 60 << at(14, 19) << at(16, 9) << true;
        // The margin also applies before the hold: 10:00 less 60 minutes is 9:00, so an end at
        // 9:30 clashes while an end at 9:00 (next row) is accepted.
        QTest::newRow("margine: finisce troppo tardi prima")
            << P << 60 << at(11, 9) << at(12, 9, 30) << false;
        QTest::newRow("margine: finisce in tempo prima") << P << 60 << at(11, 9) << at(12, 9) << true;
        QTest::newRow("annullata non trattiene")
            << Esistente::PrenotazioneAnnullata << 0 << at(13, 9) << at(13, 10) << true;
        // An open contract holds its car until the agreed return, 14 June 18:00, so a period from
        // 9:00 that day clashes and one from 18:00 (next row) is free.
        QTest::newRow("contratto aperto")
            << Esistente::ContrattoAperto << 0 << at(14, 9) << at(15, 9) << false;
        QTest::newRow("contratto aperto, dopo il rientro")
            << Esistente::ContrattoAperto << 0 << at(14, 18) << at(15, 9) << true;
        QTest::newRow("contratto chiuso non trattiene")
            << Esistente::ContrattoChiuso << 0 << at(13, 9) << at(13, 10) << true;
        // Overdue (agreed return on the 9th, not back): held up to now, free after.
        QTest::newRow("in ritardo: adesso")
            << Esistente::ContrattoInRitardo << 0 << at(10, 11) << at(10, 13) << false;
        QTest::newRow("in ritardo: domani")
            << Esistente::ContrattoInRitardo << 0 << at(11, 9) << at(11, 10) << true;
        // A contract with no agreed return holds the car at least at the present moment, as the
        // overdue one does.
        QTest::newRow("senza rientro pattuito: adesso")
            << Esistente::ContrattoSenzaRientro << 0 << at(10, 11) << at(10, 13) << false;
        // The one-day stop holds all of 12 June: 23:00 on the 12th to 1:00 on the 13th crosses its
        // end at midnight. A start at 0:00 on the 13th, or an end at 0:00 on the 12th, only
        // touches it.
        QTest::newRow("fermo di un giorno: quel giorno")
            << Esistente::FermoUnGiorno << 0 << at(12, 23) << at(13, 1) << false;
        QTest::newRow("fermo di un giorno: il giorno dopo")
            << Esistente::FermoUnGiorno << 0 << at(13, 0) << at(13, 8) << true;
        QTest::newRow("fermo di un giorno: finisce a mezzanotte")
            << Esistente::FermoUnGiorno << 0 << at(11, 8) << at(12, 0) << true;
        // The margin follows rentals, not stops.
        QTest::newRow("fermo e margine") << Esistente::FermoUnGiorno << 120 << at(13, 0) << at(13, 8) << true;
        // The stop from the 12th to the 14th covers the whole 14th, so 20:00 on the 14th to 1:00
        // on the 15th clashes.
        QTest::newRow("fermo di più giorni")
            << Esistente::FermoPiuGiorni << 0 << at(14, 20) << at(15, 1) << false;
    }

    void periodi()
    {
        QFETCH(Esistente, esistente);
        QFETCH(int, margine);
        QFETCH(QDateTime, dal);
        QFETCH(QDateTime, al);
        QFETCH(bool, libero);

        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 bianchi = cliente(QStringLiteral("Bianchi Anna"));
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        // The margin is saved before either booking is saved, so the existing hold and the tried
        // period are both judged with it.
        data::impegni::salvaMargineMinuti(db(), margine);
        switch (esistente) {
        case Esistente::Prenotazione:
        case Esistente::PrenotazioneAnnullata: {
            const qint64 id =
                salvaPrenotazione(db(), prenotazione(rossi, v, at(12, 10), at(14, 18)), kAdesso);
            if (esistente == Esistente::PrenotazioneAnnullata)
                annullaPrenotazione(db(), id, QStringLiteral("cambio programma"));
            break;
        }
        case Esistente::ContrattoAperto:
            contratto(rossi, v, at(12, 10), at(14, 18));
            break;
        case Esistente::ContrattoChiuso:
            contratto(rossi, v, at(12, 10), at(14, 18), true);
            break;
        case Esistente::ContrattoInRitardo:
            contratto(rossi, v, at(5, 10), at(9, 18));
            break;
        case Esistente::ContrattoSenzaRientro:
            contratto(rossi, v, at(5, 10), QDateTime());
            break;
        case Esistente::FermoUnGiorno:
            fermo(v, QDate(2030, 6, 12));
            break;
        case Esistente::FermoPiuGiorni:
            fermo(v, QDate(2030, 6, 12), QDate(2030, 6, 14));
            break;
        }

        // Only Bianchi's booking is tried. Running it through rifiuto turns a refusal into text,
        // and an acceptance into "".
        const QString r =
            rifiuto([&] { salvaPrenotazione(db(), prenotazione(bianchi, v, dal, al), kAdesso); });
        // The result must be empty exactly when the period is free. On a mismatch the refusal's
        // text is printed.
        QVERIFY2(r.isEmpty() == libero, qPrintable(r));
        // A refusal must name the plate of the car it is about.
        if (!libero)
            QVERIFY2(r.contains(QStringLiteral("AB123CD")), qPrintable(r));
        // Counting only Bianchi's bookings shows that a refusal writes nothing and an acceptance
        // writes exactly one row.
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT count(*) FROM Prenotazione WHERE Id_Cliente = ?"), {bianchi})
                .toInt(),
            libero ? 1 : 0);
    }

    // A refusal must name the blocking booking by number and customer, with its start and end
    // written as dd/MM/yyyy HH:mm.
    void ilRifiutoNominaLaPrenotazione()
    {
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        const qint64 prima = salvaPrenotazione(db(), prenotazione(rossi, v, at(12, 10), at(14, 18)), kAdesso);
        // A walk-in: no customer id, only a name and a phone. Its 13–15 June period overlaps
        // Rossi's booking, so the first save is refused.
        Prenotazione walkIn = prenotazione(0, v, at(13, 9), at(15, 9));
        walkIn.nominativo = QStringLiteral("Verdi Luca");
        walkIn.telefono = QStringLiteral("3401112223");
        const QString r = rifiuto([&] { salvaPrenotazione(db(), walkIn, kAdesso); });
        QVERIFY2(r.contains(QStringLiteral("prenotazione n. %1 di Rossi Mario").arg(prima)), qPrintable(r));
        QVERIFY2(r.contains(QStringLiteral("12/06/2030 10:00")) &&
                     r.contains(QStringLiteral("14/06/2030 18:00")),
                 qPrintable(r));

        // The walk-in name stands for the customer in the next refusal.
        walkIn.dal = at(20, 9);
        walkIn.al = at(21, 9);
        const qint64 verdi = salvaPrenotazione(db(), walkIn, kAdesso);
        // Rossi's 20 June 10:00–12:00 falls inside Verdi's booking. The refusal must show the
        // walk-in name, since that booking has no customer record.
        const QString r2 = rifiuto(
            [&] { salvaPrenotazione(db(), prenotazione(rossi, v, at(20, 10), at(20, 12)), kAdesso); });
        QVERIFY2(r2.contains(QStringLiteral("prenotazione n. %1 di Verdi Luca").arg(verdi)), qPrintable(r2));
    }

    void prenotazioniIncomplete_data()
    {
        // The case numbers below are the values that prenotazioniIncomplete tests one by one.
        QTest::addColumn<int>("caso");
        QTest::newRow("senza cliente né nome") << 0;
        QTest::newRow("senza veicolo né tipo") << 1;
        QTest::newRow("fine prima dell'inizio") << 2;
        QTest::newRow("già trascorsa") << 3;
        QTest::newRow("tipo senza veicoli") << 4;
    }

    // Each case breaks a single rule of an otherwise valid booking: no customer, no vehicle, end
    // before start, a period already past, or a type with no vehicles.
    void prenotazioniIncomplete()
    {
        QFETCH(int, caso);
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        Prenotazione p = prenotazione(rossi, v, at(12, 10), at(14, 18));
        if (caso == 0)
            p.idCliente = 0;
        if (caso == 1)
            p.idVeicolo = 0;
        // The end is set one minute before the start: 12 June 9:59 against 10:00.
        if (caso == 2)
            p.al = p.dal.addSecs(-60);
        if (caso == 3) {
            // 1–2 June lies before kAdesso, 10 June 12:00, so the whole booking is already past.
            p.dal = at(1, 9);
            p.al = at(2, 9);
        }
        if (caso == 4) {
            // Only an "Auto" exists in this test, so a booking for the type "Furgone" has no
            // vehicle to take.
            p.idVeicolo = 0;
            p.tipoVeicolo = QStringLiteral("Furgone");
        }
        QVERIFY(!rifiuto([&] { salvaPrenotazione(db(), p, kAdesso); }).isEmpty());
        // A refused booking must leave the table empty.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Prenotazione")).toInt(), 0);
    }

    void perTipoTieneUnoDelTipo()
    {
        // Three cars: one out on a contract, one booked; one left for bookings of the type.
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 a = veicolo(QStringLiteral("AA111AA"));
        const qint64 b = veicolo(QStringLiteral("BB222BB"));
        const qint64 c = veicolo(QStringLiteral("CC333CC"));
        veicolo(QStringLiteral("FU444RG"), QStringLiteral("Furgone"));
        // Car a is out from 9 to 16 June and car b is booked from 12 to 15 June. On the 13th only
        // c is left among the three Auto cars.
        contratto(rossi, a, at(9, 9), at(16, 9));
        salvaPrenotazione(db(), prenotazione(rossi, b, at(12, 9), at(15, 9)), kAdesso);

        // The type booking for 13 June 9:00 to 14 June 9:00 takes up the last free Auto. It is
        // saved and gets a positive number.
        const qint64 tipo =
            salvaPrenotazione(db(), perTipo(rossi, QStringLiteral("Auto"), at(13, 9), at(14, 9)), kAdesso);
        QVERIFY(tipo > 0);
        // The type is now full on the 13th: neither another booking of the type nor the last car.
        const QString r = rifiuto([&] {
            salvaPrenotazione(db(), perTipo(rossi, QStringLiteral("Auto"), at(13, 20), at(13, 22)), kAdesso);
        });
        QVERIFY2(r.contains(QStringLiteral("Nessun veicolo del tipo Auto")) &&
                     r.contains(QStringLiteral("prenotazione n. %1").arg(tipo)),
                 qPrintable(r));
        // Booking c by name is refused as well, because c is the car the type booking counts on.
        const QString r2 = rifiuto(
            [&] { salvaPrenotazione(db(), prenotazione(rossi, c, at(13, 10), at(13, 12)), kAdesso); });
        QVERIFY2(r2.contains(QStringLiteral("Nessun veicolo del tipo Auto")), qPrintable(r2));
        // Outside the type booking's period the last car is free; the van is another type.
        QVERIFY(rifiuto([&] {
                    salvaPrenotazione(db(), prenotazione(rossi, c, at(14, 9), at(14, 12)), kAdesso);
                }).isEmpty());
        // The van is the only "Furgone" and nothing holds it, so a booking of that type goes
        // through on the same days.
        QVERIFY(rifiuto([&] {
                    salvaPrenotazione(db(), perTipo(rossi, QStringLiteral("Furgone"), at(13, 9), at(14, 9)),
                                      kAdesso);
                }).isEmpty());
        // A contract on the last car inside the type booking's period is refused too.
        const QString r3 = rifiuto([&] { nuovoContratto(db(), nuovo(rossi, c, at(13, 8), at(13, 18))); });
        QVERIFY2(r3.contains(QStringLiteral("Nessun veicolo del tipo Auto")), qPrintable(r3));
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo WHERE Id_Rel_Noleggio = ?"),
                        {c})
                .toInt(),
            0);
    }

    void modificaAnnullaMancatoRitiro()
    {
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        const qint64 w = veicolo(QStringLiteral("EF456GH"));
        const qint64 id = salvaPrenotazione(db(), prenotazione(rossi, v, at(12, 10), at(14, 18)), kAdesso);
        const qint64 altra = salvaPrenotazione(db(), prenotazione(rossi, w, at(12, 10), at(14, 18)), kAdesso);

        // Moved a day later over its own old period: not in its own way.
        auto p = *leggiPrenotazione(db(), id);
        p.dal = at(13, 10);
        p.al = at(15, 18);
        QVERIFY(rifiuto([&] { salvaPrenotazione(db(), p, kAdesso); }).isEmpty());
        QCOMPARE(leggiPrenotazione(db(), id)->al, at(15, 18));
        // Moved onto the other car's booking: refused, nothing changed.
        p.idVeicolo = w;
        QVERIFY(rifiuto([&] {
                    salvaPrenotazione(db(), p, kAdesso);
                }).contains(QStringLiteral("n. %1").arg(altra)));
        QCOMPARE(leggiPrenotazione(db(), id)->idVeicolo, v);

        // A reason made only of spaces is refused, just like no reason at all.
        QVERIFY(!rifiuto([&] { annullaPrenotazione(db(), altra, QStringLiteral("  ")); }).isEmpty());
        annullaPrenotazione(db(), altra, QStringLiteral("il cliente ha disdetto"));
        QCOMPARE(leggiPrenotazione(db(), altra)->stato, StatoPrenotazione::Annullata);
        QCOMPARE(leggiPrenotazione(db(), altra)->motivo, QStringLiteral("il cliente ha disdetto"));
        // A booking that is already cancelled cannot be cancelled again.
        QVERIFY(!rifiuto([&] { annullaPrenotazione(db(), altra, QStringLiteral("di nuovo")); }).isEmpty());
        // A cancelled booking is not changed any more.
        auto annullata = *leggiPrenotazione(db(), altra);
        annullata.note = QStringLiteral("x");
        QVERIFY(!rifiuto([&] { salvaPrenotazione(db(), annullata, kAdesso); }).isEmpty());

        // No-show: not before the pickup time, then listed and no longer holding the car.
        QVERIFY(!rifiuto([&] { segnaMancatoRitiro(db(), id, at(13, 9)); }).isEmpty());
        // At 11:00 the pickup time has passed, so the booking appears among the overdue pickups.
        QCOMPARE(ritiriScaduti(db(), at(13, 11)).size(), 1);
        segnaMancatoRitiro(db(), id, at(13, 11));
        QCOMPARE(leggiPrenotazione(db(), id)->stato, StatoPrenotazione::Mancata);
        // Once it is marked, the booking leaves the overdue list.
        QVERIFY(ritiriScaduti(db(), at(13, 11)).isEmpty());
        // The filter covers 1 to 30 June and the state Mancata, with the last field left empty,
        // and finds the one booking.
        FiltroPrenotazioni f{at(1, 0), at(30, 0), StatoPrenotazione::Mancata, {}};
        QCOMPARE(cercaPrenotazioni(db(), f).size(), 1);
        // Without the no-show, the booking would hold v until 15 June 18:00. Now a booking on the
        // 14th, made "now" on the 13th at 12:00, is accepted.
        QVERIFY(rifiuto([&] {
                    salvaPrenotazione(db(), prenotazione(rossi, v, at(14, 9), at(14, 12)), at(13, 12));
                }).isEmpty());
    }

    void ilContrattoRispettaLePrenotazioni()
    {
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 bianchi = cliente(QStringLiteral("Bianchi Anna"));
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        // nuovoContratto is called here with no moment of its own, so the booking is placed by the
        // real clock: tomorrow from 10:00 for two days.
        const QDateTime domani = QDateTime::currentDateTime().addDays(1);
        const QDateTime dal(domani.date(), QTime(10, 0));
        const QDateTime al = dal.addDays(2);
        const qint64 id =
            salvaPrenotazione(db(), prenotazione(rossi, v, dal, al), QDateTime::currentDateTime());

        // Another customer's contract up to the day after tomorrow runs into it: refused, named.
        const QDateTime adesso = QDateTime::currentDateTime();
        // Bianchi's contract runs from now to an hour after the booking starts. It is refused,
        // naming Rossi's booking, and it neither writes a row nor marks the car as out.
        const QString r =
            rifiuto([&] { nuovoContratto(db(), nuovo(bianchi, v, adesso, dal.addSecs(3600))); });
        QVERIFY2(r.contains(QStringLiteral("prenotazione n. %1 di Rossi Mario").arg(id)), qPrintable(r));
        QVERIFY(!veicoloImpegnato(db(), v));
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo")).toInt(), 0);
        // Back before the booking starts: fine.
        const qint64 breve = nuovoContratto(db(), nuovo(bianchi, v, adesso, dal.addSecs(-3600)));
        consegnaVeicolo(db(), breve, dal.date().addDays(-1), QTime(9, 0), QString());

        // The booking converted at pickup: contract and conversion in one go.
        const qint64 contratto = nuovoContratto(db(), nuovo(rossi, v, dal, al), id);
        const auto p = leggiPrenotazione(db(), id);
        QCOMPARE(p->stato, StatoPrenotazione::Convertita);
        QCOMPARE(p->idNoleggio, contratto);
        QVERIFY(veicoloImpegnato(db(), v));
    }

    // Converting a cancelled booking must be refused with a message that names its state. No
    // contract row and no Agenda row may be left, and the car must not be marked as out.
    void convertireUnaPrenotazioneAnnullataNonScriveNulla()
    {
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        const QDateTime dal(QDate::currentDate().addDays(1), QTime(10, 0));
        const qint64 id = salvaPrenotazione(db(), prenotazione(rossi, v, dal, dal.addDays(2)),
                                            QDateTime::currentDateTime());
        annullaPrenotazione(db(), id, QStringLiteral("disdetta"));
        const QString r = rifiuto([&] { nuovoContratto(db(), nuovo(rossi, v, dal, dal.addDays(2)), id); });
        QVERIFY2(r.contains(QStringLiteral("Annullata")), qPrintable(r));
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo")).toInt(), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Agenda")).toInt(), 0);
        QVERIFY(!veicoloImpegnato(db(), v));
    }

    void disponibilita()
    {
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const qint64 a = veicolo(QStringLiteral("AA111AA"));
        const qint64 b = veicolo(QStringLiteral("BB222BB"));
        const qint64 c = veicolo(QStringLiteral("CC333CC"));
        const qint64 f = veicolo(QStringLiteral("FU444RG"), QStringLiteral("Furgone"));
        // Car a is booked from 12 to 15 June, c is stopped on the 14th, and one type booking takes
        // an Auto on the 13th from 9:00 to 18:00.
        salvaPrenotazione(db(), prenotazione(rossi, a, at(12, 9), at(15, 9)), kAdesso);
        fermo(c, QDate(2030, 6, 14));
        salvaPrenotazione(db(), perTipo(rossi, QStringLiteral("Auto"), at(13, 9), at(13, 18)), kAdesso);

        // For 13 June 9:00 to 14 June 0:00 with no type given, all four vehicles come back. c only
        // touches its stop at midnight, so it is free. The type booking is listed apart rather
        // than marking one car as taken.
        const EsitoDisponibilita tutti = cercaDisponibili(db(), at(13, 9), at(14, 0), QString(), kAdesso);
        QCOMPARE(tutti.veicoli.size(), 4);
        QList<qint64> liberi, occupati;
        // The vehicles are split in the order the search returns them, which the two list
        // comparisons fix.
        for (const Disponibilita &d : tutti.veicoli)
            (d.libero ? liberi : occupati) << d.idVeicolo;
        QCOMPARE(liberi, (QList<qint64>{b, c, f}));
        QCOMPARE(occupati, (QList<qint64>{a}));
        QCOMPARE(tutti.prenotazioniTipo.size(), 1);
        // The stop on the 14th counts from midnight: a period ending the 14th at 10:00 touches it.
        const EsitoDisponibilita fino =
            cercaDisponibili(db(), at(13, 9), at(14, 10), QStringLiteral("Auto"), kAdesso);
        QCOMPARE(fino.veicoli.size(), 3);
        bool vistoFermo = false;
        for (const Disponibilita &d : fino.veicoli) {
            QCOMPARE(d.tipo, QStringLiteral("Auto"));
            if (d.idVeicolo == c) {
                QVERIFY(!d.libero);
                QCOMPARE(d.impegni.first().genere, data::impegni::Genere::Manutenzione);
                vistoFermo = true;
            }
        }
        QVERIFY(vistoFermo);
        // The vehicle types come back once each, "Auto" before "Furgone".
        QCOMPARE(tipiVeicolo(db()), (QStringList{QStringLiteral("Auto"), QStringLiteral("Furgone")}));
    }

    void dueBanchiUnaSolaAuto()
    {
        // Round after round two desks book overlapping periods of one car at the same moment: one
        // booking is saved, the other desk is told the car is taken.
        const int giri = 50;
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        QList<qint64> auto_;
        // Each round gets its own car, so a booking saved in one round cannot block the next. The
        // plate pads the round to three digits: round 7 gives "GA007RA".
        for (int i = 0; i < giri; ++i)
            auto_ << veicolo(QStringLiteral("GA%1RA").arg(i, 3, 10, QLatin1Char('0')));
        // Both desks wait at the barrier at the start of each round, so their saves start
        // together. A desk without a connection still arrives, so the other one is never left
        // waiting.
        std::barrier via(2);
        // Each slot is written by one thread only and read after both joins, so these arrays need
        // no lock.
        QString rifiuti[2][giri];
        qint64 salvate[2][giri] = {};
        QString errori[2];
        auto banco = [&](int n) {
            std::unique_ptr<data::Database> altra;
            try {
                altra = altraPostazione();
            } catch (const data::EngineError &e) {
                errori[n] = e.description();
            }
            for (int i = 0; i < giri; ++i) {
                via.arrive_and_wait();
                if (!altra)
                    continue;
                try {
                    // Desk 0 books 12–14 June and desk 1 books 13–15 June, so in every round the
                    // two periods overlap on 13–14 June.
                    salvate[n][i] = salvaPrenotazione(
                        *altra, prenotazione(rossi, auto_.at(i), at(12 + n, 9), at(14 + n, 9)), kAdesso);
                } catch (const Refused &r) {
                    rifiuti[n][i] = r.message();
                } catch (const std::exception &e) {
                    errori[n] += QString::fromUtf8(e.what());
                }
            }
        };
        std::thread primo(banco, 0);
        std::thread secondo(banco, 1);
        primo.join();
        secondo.join();
        QVERIFY2(errori[0].isEmpty() && errori[1].isEmpty(), qPrintable(errori[0] + errori[1]));
        for (int i = 0; i < giri; ++i) {
            // In each round exactly one of the two desks got a booking number.
            QVERIFY2((salvate[0][i] > 0) != (salvate[1][i] > 0),
                     qPrintable(QStringLiteral("giro %1").arg(i)));
            // The desk with no number lost: if desk 0 saved, desk 1 lost, and the other way round.
            const int perdente = salvate[0][i] > 0 ? 1 : 0;
            // The losing desk's refusal must name the winning desk's booking number.
            QVERIFY2(rifiuti[perdente][i].contains(
                         QStringLiteral("prenotazione n. %1").arg(salvate[1 - perdente][i])),
                     qPrintable(rifiuti[perdente][i]));
            // Read through the shared connection, each round's car has exactly one booking row.
            QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Prenotazione WHERE Id_Veicolo = ?"),
                                 {auto_.at(i)})
                         .toInt(),
                     1);
        }
    }

    void prenotazioneEContrattoInGara()
    {
        // A booking of the type's last car and a contract on it, from two desks at once: one of them.
        const int giri = 20;
        const qint64 rossi = cliente(QStringLiteral("Rossi Mario"));
        const QDateTime dal(QDate::currentDate().addDays(1), QTime(9, 0));
        QList<qint64> auto_;
        // Each car gets a type of its own, "Tipo i", so it is the only vehicle of that type.
        for (int i = 0; i < giri; ++i)
            auto_ << veicolo(QStringLiteral("CO%1NT").arg(i, 3, 10, QLatin1Char('0')),
                             QStringLiteral("Tipo %1").arg(i));
        std::barrier via(2);
        // The errors string is written by both threads, so it is guarded by the mutex. Each array
        // slot is written by one desk only.
        qint64 prenotate[giri] = {}, contratti[giri] = {};
        QString errori;
        std::mutex m;
        auto banco = [&](int n) {
            std::unique_ptr<data::Database> altra;
            try {
                altra = altraPostazione();
            } catch (const data::EngineError &e) {
                const std::lock_guard<std::mutex> l(m);
                errori += e.description();
            }
            for (int i = 0; i < giri; ++i) {
                via.arrive_and_wait();
                if (!altra)
                    continue;
                try {
                    // Desk 0 books the type from dal for a day. Desk 1 opens a contract on the
                    // same car from an hour before dal to two days later. The two always overlap.
                    if (n == 0)
                        prenotate[i] = salvaPrenotazione(
                            *altra, perTipo(rossi, QStringLiteral("Tipo %1").arg(i), dal, dal.addDays(1)),
                            QDateTime::currentDateTime());
                    else
                        contratti[i] = nuovoContratto(
                            *altra, nuovo(rossi, auto_.at(i), dal.addSecs(-3600), dal.addDays(2)));
                } catch (const Refused &) {
                } catch (const std::exception &e) {
                    const std::lock_guard<std::mutex> l(m);
                    errori += QString::fromUtf8(e.what());
                }
            }
        };
        std::thread primo(banco, 0);
        std::thread secondo(banco, 1);
        primo.join();
        secondo.join();
        QVERIFY2(errori.isEmpty(), qPrintable(errori));
        // In each round the car went to the booking or to the contract, never to both and never to
        // neither.
        for (int i = 0; i < giri; ++i)
            QVERIFY2((prenotate[i] > 0) != (contratti[i] > 0),
                     qPrintable(QStringLiteral("giro %1: %2 %3").arg(i).arg(prenotate[i]).arg(contratti[i])));
    }

    void ilServerRifiutaDaSeDueSovrapposte()
    {
        // The archive's own guard, whatever a program writes: two active bookings of one car may not
        // overlap on the server; adjacent ones and cancelled ones may.
        if (db().engine() != data::Engine::PostgreSQL)
            QSKIP("exclusion constraint of the server engine");
        const qint64 v = veicolo(QStringLiteral("AB123CD"));
        const QString inserisci =
            QStringLiteral("INSERT INTO Prenotazione (Id_Veicolo, Nominativo, Dal, Al, Stato) "
                           "VALUES (?, 'x', ?, ?, ?)");
        // The first two active bookings only touch at 14 June 18:00, and the cancelled one
        // overlaps the first. All three must be stored.
        db().run(inserisci, {v, QStringLiteral("2030-06-12 10:00"), QStringLiteral("2030-06-14 18:00"),
                             QStringLiteral("attiva")});
        db().run(inserisci, {v, QStringLiteral("2030-06-14 18:00"), QStringLiteral("2030-06-15 18:00"),
                             QStringLiteral("attiva")});
        db().run(inserisci, {v, QStringLiteral("2030-06-13 10:00"), QStringLiteral("2030-06-13 18:00"),
                             QStringLiteral("annullata")});
        try {
            // An active booking inside the first one's period must be rejected by the engine
            // itself. The error's description must be recognised as an overlap.
            db().run(inserisci, {v, QStringLiteral("2030-06-13 10:00"), QStringLiteral("2030-06-13 18:00"),
                                 QStringLiteral("attiva")});
            QFAIL("two overlapping active bookings were stored");
        } catch (const data::EngineError &e) {
            QVERIFY2(data::impegni::eSovrapposizione(e.description()), qPrintable(e.description()));
        }
    }
};

// No widget is used, so the tests run under a non-GUI application.
QTEST_GUILESS_MAIN(TestBookingStore)
#include "tst_booking_store.moc"
