/*
 * Fills a newly created database with a demo data set: six customers, six vehicles with their
 * extension rows, six rental contracts with matching agenda entries, maintenance work, bookings, a
 * memo, a billing customer and the business identity. Every date is computed from the current day,
 * so the data looks current whenever it is created. All writes happen inside one db.transaction
 * callback. Rows refer to each other either through lastInsertId or through 1-based positions in
 * the tables below. useDemoData attaches addDemoData to data::InitOptions as the extraRows
 * callback.
 */
#include "tools/demo.h"

#include "data/appstate.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/format.h"
#include "data/money.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <vector>

namespace tools {

namespace {

// One demo customer as UTF-8 literals. Dates of birth are already ISO text and are stored as
// given, not passed through dateToDb.
struct Customer
{
    const char *name, *street, *town, *phone, *mobile, *birthplace, *birth, *mail, *cf;
    // Stored unchanged in the Sesso column; the table uses only 0 and 1.
    int sex;
    const char *job, *licence, *category, *issuedBy, *idCard;
};

// The order matters: a customer's position here, counted from 1, is the number that rentals and
// bookings below use as its id.
const Customer kCustomers[] = {
    {"Rossi Mario", "Via Roma 12", "Milano", "021234567", "3331234567", "Milano", "1980-01-01",
     "mario.rossi@example.it", "RSSMRA80A01F205X", 0, "Impiegato", "MI1234567A", "B", "MCTC Milano",
     "CA12345AB"},
    {"Bianchi Laura", "Corso Vittorio Emanuele 8", "Torino", "0117654321", "3477654321", "Torino",
     "1975-05-12", "laura.bianchi@example.it", "BNCLRA75E52L219E", 1, "Architetto", "TO7654321B", "B",
     "MCTC Torino", "CA67890CD"},
    {"D'Amico Giuseppe", "Piazza Garibaldi 3", "Napoli", "0815551234", "3395551234", "Napoli", "1990-09-30",
     "g.damico@example.it", "DMCGPP90P30F839K", 0, "Commerciante", "NA5551234C", "B", "MCTC Napoli",
     "CA24680EF"},
    {"Esposito Anna", "Via dei Mille 45", "Roma", "064443322", "3284443322", "Roma", "1968-12-03",
     "anna.esposito@example.it", "SPSNNA68T43H501Z", 1, "Medico", "RM4443322D", "B", "MCTC Roma",
     "CA13579GH"},
    {"Ferrari Luca", "Via Emilia 101", "Bologna", "0512223344", "3402223344", "Modena", "1985-07-21",
     "luca.ferrari@example.it", "FRRLCU85L21F257C", 0, "Autista", "BO2223344E", "C", "MCTC Bologna",
     "CA97531IJ"},
    {"Conti Giulia", "Via Toledo 77", "Palermo", "0916667788", "3666667788", "Palermo", "1995-03-15",
     "giulia.conti@example.it", "CNTGLI95C55G273V", 1, "Studentessa", "PA6667788F", "B", "MCTC Palermo",
     "CA86420KL"},
};

// One demo vehicle. The displacement is text, while km is the odometer value the vehicle starts
// with and the value each rental begins from.
struct Vehicle
{
    const char *type, *make, *model, *plate, *cc;
    int km;
    const char *notes, *other, *arrival;
};

// The order matters: position counted from 1 is the vehicle id used by rentals, bookings and
// maintenance rows. An empty notes or other string is stored as an empty value.
const Vehicle kVehicles[] = {
    {"Autovettura", "Fiat", "Panda", "FA123BC", "1242", 35200, "Aria condizionata",
     "Telaio ZFA31200000123456", "2022-03-01"},
    {"Autovettura", "Volkswagen", "Golf", "GB456DE", "1498", 18750, "Navigatore", "Telaio WVWZZZ1KZ8W123456",
     "2023-05-15"},
    {"Furgone", "Iveco", "Daily", "EC789FG", "2998", 98400, "Portata 3,5 t", "Telaio ZCFC35A0005123456",
     "2020-11-20"},
    {"Autovettura", "Renault", "Clio", "GD321HI", "999", 12100, "", "Telaio VF15RJL0H12345678", "2024-01-10"},
    {"Scooter", "Piaggio", "Liberty 125", "DX12345", "125", 8300, "Bauletto", "", "2023-04-02"},
    {"Minibus", "Ford", "Transit 9 posti", "FE654LM", "1995", 64300, "9 posti", "Telaio WF0XXXTTGX1234567",
     "2021-06-30"},
};

} // namespace

// Writes the demo rows into db. dataFolder only sets where the placeholder photo path points; when
// it is empty, the folder that holds the database file is used instead.
void addDemoData(const data::Database &db, const QString &dataFolder)
{
    using data::Money;
    namespace f = data::fmt;
    // Read once, so every relative date in the run uses the same day even if the run crosses
    // midnight.
    const QDate today = QDate::currentDate();
    // No document scanned: both image paths are the placeholder, as the registry stores them.
    const QString folder =
        dataFolder.isEmpty() ? QFileInfo(db.path()).absolutePath() : QDir(dataFolder).absolutePath();
    // The folder path gets a separator from withSeparator before the file name is appended, so the
    // name never runs into the folder name.
    const QString placeholder =
        data::appstate::withSeparator(QDir(folder).filePath(QStringLiteral("Fotos"))) +
        QStringLiteral("Sconosciuto.bmp");

    db.transaction([&] {
        for (const auto &c : kCustomers) {
            // Fixed columns: Adulto_Bambino is -1 and Notes is empty. The card, licence and
            // identity dates are offsets from today (card +2 years, licence issued -6 and expiring
            // +4, identity card +5 years), so no document has expired.
            db.run(
                QStringLiteral(
                    "INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare, Nato_a, "
                    "Data_Nascita, "
                    "Posta_elettronica, Cod_Fisc, Adulto_Bambino, Sesso, Professione, Foto, Foto_2, Notes, "
                    "Carta_credito, Scadenza_CC, Patente_N, Categoria, Rilasciata_da, Il, Scadenza_patente, "
                    "Carta_Identita, Data_identita) VALUES "
                    "(?,?,?,?,?,?,?,?,?,-1,?,?,?,?,'',?,?,?,?,?,?,?,?,?)"),
                {QString::fromUtf8(c.name),
                 QString::fromUtf8(c.street),
                 QString::fromUtf8(c.town),
                 QString::fromUtf8(c.phone),
                 QString::fromUtf8(c.mobile),
                 QString::fromUtf8(c.birthplace),
                 QString::fromUtf8(c.birth),
                 QString::fromUtf8(c.mail),
                 QString::fromUtf8(c.cf),
                 c.sex,
                 QString::fromUtf8(c.job),
                 placeholder,
                 placeholder,
                 QStringLiteral("4111111111111111"),
                 f::dateToDb(today.addYears(2)),
                 QString::fromUtf8(c.licence),
                 QString::fromUtf8(c.category),
                 QString::fromUtf8(c.issuedBy),
                 f::dateToDb(today.addYears(-6)),
                 f::dateToDb(today.addYears(4)),
                 QString::fromUtf8(c.idCard),
                 f::dateToDb(today.addYears(5))});
        }
        // Each vehicle is inserted free (Impegnato 0). Rentals below mark it as out or move its
        // odometer forward.
        for (const auto &v : kVehicles) {
            db.run(QStringLiteral(
                       "INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Cilindrata, "
                       "Km_Iniziali, Notes, Altro, Data_Arrivo, Impegnato) VALUES (?,?,?,?,?,?,?,?,?,0)"),
                   {QString::fromUtf8(v.type), QString::fromUtf8(v.make), QString::fromUtf8(v.model),
                    QString::fromUtf8(v.plate), QString::fromUtf8(v.cc), v.km, QString::fromUtf8(v.notes),
                    QString::fromUtf8(v.other), QString::fromUtf8(v.arrival)});
            // Must be read right after the vehicle insert and before any other insert, or the
            // extension row would be linked to the wrong record.
            const qint64 id = db.lastInsertId();
            // Adds the extension row with the same excess and deductible texts that each contract
            // below copies into its own columns.
            db.run(QStringLiteral("INSERT INTO Estensione_Veicolo (Relazione, Km_Eccedenza, Franchigia_RCA, "
                                  "Franchigia_Casco, Franchigia_Furto) VALUES (?,?,?,?,?)"),
                   {id, QStringLiteral("0,25"), QStringLiteral("500,00"), QStringLiteral("10%"),
                    QStringLiteral("1.000,00")});
        }

        // The police communication: Esposito Anna and the Golf she has out are complete, so that her
        // contract passes the check once the platform's tables are in the archive; D'Amico Giuseppe, out
        // with the Panda, lacks his document data, so that the check's messages can be seen.
        db.run(QStringLiteral(
                   "UPDATE Anagrafica_Cliente SET Tipo_Documento = 'IDENT', Documento_Rilasciato_a = "
                   "'Roma', Patente_Rilasciata_a = 'Roma', Cittadinanza = 'Italia' WHERE Cliente = ?"),
               {QStringLiteral("Esposito Anna")});
        // In the flag columns -1 means yes and 0 means no. The same convention is used for
        // Impegnato, Consegnata, Avvisami and Attivo.
        db.run(QStringLiteral(
                   "UPDATE Veicoli_anagrafica SET Colore = 'Grigio', Gps = -1, Blocco_Motore = 0 WHERE "
                   "Targa = ?"),
               {QStringLiteral("GB456DE")});
        db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Colore = 'Bianco' WHERE Targa = ?"),
               {QStringLiteral("FA123BC")});

        // Contracts: (vehicle, customer, days out from today, days agreed, returned?)
        struct Rental
        {
            int vehicle, customer, startOffset, days;
            bool returned;
            // Daily price in whole euros; the contract total multiplies it by days.
            int tariffEuros;
        };
        // vehicle and customer serve both as 1-based indexes into kVehicles and kCustomers and as
        // the stored ids. The rows match only if the inserts above received ids 1 to 6, as they do
        // in an empty table.
        const Rental rentals[] = {
            {1, 1, -20, 5, true, 45}, {2, 2, -12, 3, true, 60}, {3, 5, -9, 7, true, 90},
            {1, 3, -3, 6, false, 45}, {2, 4, -1, 4, false, 60}, {6, 6, 0, 2, false, 120},
        };
        // Holds the contract ids in the order of rentals, so a booking can point to the contract
        // it became by index.
        std::vector<qint64> contractIds;
        for (const auto &r : rentals) {
            const QDate out = today.addDays(r.startOffset);
            // The agreed return is the start day plus days, at 10:00. For example, the Daily
            // rental {3,5,-9,7} leaves today-9 and is due back today-2.
            const QDateTime agreed(out.addDays(r.days), QTime(10, 0));
            // Starts from the mileage in the table, not from any value updated by an earlier
            // rental of the same vehicle.
            const int kmStart = kVehicles[r.vehicle - 1].km;
            const Money tariff = Money::fromEuros(r.tariffEuros);
            const Money extras = Money::fromEuros(15);
            const Money deposit = Money::fromEuros(50);
            // Tariff times days, plus 15 in extras, minus the 50 deposit. For the Daily: 90 × 7 +
            // 15 − 50 = 595 euros.
            const Money total = tariff * r.days + extras - deposit;
            // A returned vehicle is assumed to have done 120 km a day, so the Daily ends at 98400
            // + 840 = 99240. A vehicle still out gets 0.
            const int kmEnd = r.returned ? kmStart + 120 * r.days : 0;
            // A contract still open stores zeroDateIso, "00:00" and 0 km as its return. Consegnata
            // is -1 only when the vehicle came back.
            db.run(QStringLiteral(
                       "INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, "
                       "Ora_Uscita, "
                       "Km_Inizio, Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, Ora_Rientro_effettivo, "
                       "Km_Finali, "
                       "Km_Percorsi, Dichiaro_che, Tariffa_Noleggio, Per_Giorni, Per_Ore, Spese_accessorie, "
                       "Totale_complessivo, Modalita_Pagamento, Caparra, Saldo_alla_consegna, "
                       "Deposito_Cauzionale, Il, "
                       "Mezzo, Uscita, Consegnata, luogo_ritiro, Luogo_riconsegna, Serbatoio, KM_Eccedenza, "
                       "Franchigia_RCA, Franchigia_Casco, Franchigia_Furto) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,?,?,?,?)"),
                   {r.vehicle,
                    r.customer,
                    f::dateToDb(out),
                    QStringLiteral("09:30"),
                    kmStart,
                    f::dateTimeToDb(agreed),
                    r.returned ? f::dateToDb(agreed.date()) : QVariant(f::zeroDateIso()),
                    r.returned ? QStringLiteral("10:15") : QStringLiteral("00:00"),
                    kmEnd,
                    r.returned ? kmEnd - kmStart : 0,
                    r.returned ? QStringLiteral("Nessun danno") : QString(),
                    tariff.toDb(),
                    r.days,
                    r.days,
                    extras.toDb(),
                    total.toDb(),
                    QStringLiteral("Contanti"),
                    deposit.toDb(),
                    total.toDb(),
                    Money::fromEuros(300).toDb(),
                    f::dateToDb(out),
                    QStringLiteral("Carta di credito"),
                    r.returned ? -1 : 0,
                    QStringLiteral("Sede"),
                    QStringLiteral("Sede"),
                    QStringLiteral("4/4"),
                    QStringLiteral("0,25"),
                    QStringLiteral("500,00"),
                    QStringLiteral("10%"),
                    QStringLiteral("1.000,00")});
            const qint64 id = db.lastInsertId();
            contractIds.push_back(id);
            // A vehicle still out is marked Impegnato. A returned one has its start mileage moved
            // to kmEnd. The Panda is returned from contract 1 and then marked out again by
            // contract 4.
            if (!r.returned)
                db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = -1 WHERE Id_Veicolo = ?"),
                       {r.vehicle});
            else
                db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Km_Iniziali = ? WHERE Id_Veicolo = ?"),
                       {kmEnd, r.vehicle});
            // Adds an agenda entry on the agreed return day. Its Indice is the contract id and its
            // note is make, model and plate, for example "Fiat Panda FA123BC".
            const auto &v = kVehicles[r.vehicle - 1];
            db.run(QStringLiteral("INSERT INTO Agenda (data_agenda, ora_agenda, Indice, Paziente, Notes) "
                                  "VALUES (?,?,?,?,?)"),
                   {f::dateToDb(agreed.date()), QStringLiteral("10:00"), id,
                    QString::fromUtf8(kCustomers[r.customer - 1].name),
                    QStringLiteral("%1 %2 %3")
                        .arg(QString::fromUtf8(v.make), QString::fromUtf8(v.model),
                             QString::fromUtf8(v.plate))});
        }

        // campo_relazione is the vehicle id: 1 is the Panda. Cost 18950 cents = 189,50 euros.
        db.run(QStringLiteral(
                   "INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, Data_intervento, "
                   "Costo, Altro) VALUES (?,?,?,?,?)"),
               {1, QStringLiteral("TAGLIANDO"), f::dateToDb(today.addMonths(-2)),
                Money::fromCents(18950).toDb(), QStringLiteral("Olio e filtri")});
        // Vehicle 3, the Daily: 640,00 euros of tyres one month ago.
        db.run(QStringLiteral(
                   "INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, Data_intervento, "
                   "Costo, Altro) VALUES (?,?,?,?,?)"),
               {3, QStringLiteral("GOMME"), f::dateToDb(today.addMonths(-1)), Money::fromCents(64000).toDb(),
                QStringLiteral("Quattro pneumatici invernali")});
        // The scooter goes to the body shop for three days next week and the week after.
        db.run(QStringLiteral(
                   "INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, Data_intervento, "
                   "Costo, Altro, Fine_intervento) VALUES (?,?,?,?,?,?)"),
               {5, QStringLiteral("CARROZZERIA"), f::dateToDb(today.addDays(10)),
                Money::fromCents(35000).toDb(), QStringLiteral("Carena laterale"),
                f::dateToDb(today.addDays(12))});

        // Bookings ahead, none in another's way: (vehicle or 0 with a type, customer or 0 with a walk-in
        // name, start day and hour from today, end, state, the contract it became).
        struct Booking
        {
            // 0 stores NULL, so the booking names only a vehicle type.
            int vehicle;
            const char *type;
            int customer;
            const char *walkIn, *phone;
            int startDay, startHour, endDay, endHour;
            const char *state, *reason;
            // The index selects an entry of contractIds; at() throws std::out_of_range on an index
            // past the end.
            int contract; // index into the rentals above, -1 = none
            int tariffEuros;
        };
        // The converted booking uses index 5, the Minibus contract that leaves today for two days.
        // Its window, today 09:30 to today+2 10:00, matches that contract's departure time and
        // agreed return.
        const Booking bookings[] = {
            {4, "Autovettura", 1, nullptr, nullptr, 1, 9, 4, 18, "attiva", nullptr, -1, 40},
            {3, "Furgone", 0, "Neri Paolo", "3351112233", 2, 8, 3, 20, "attiva", nullptr, -1, 85},
            {0, "Autovettura", 6, nullptr, nullptr, 5, 10, 8, 10, "attiva", nullptr, -1, 45},
            {5, "Scooter", 4, nullptr, nullptr, 3, 9, 5, 19, "annullata", "Cambio di programma", -1, 25},
            {6, "Minibus", 6, nullptr, nullptr, 0, 9, 2, 10, "convertita", nullptr, 5, 120},
        };
        // Every booking shows the same creation time, a week ago at 11:00.
        const QDateTime created(today.addDays(-7), QTime(11, 0));
        for (const auto &b : bookings) {
            // Only a booking that starts today gets minute 30, so it matches the 09:30 departure
            // written into the contracts.
            const QDateTime from(today.addDays(b.startDay), QTime(b.startHour, b.startDay == 0 ? 30 : 0));
            const QDateTime to(today.addDays(b.endDay), QTime(b.endHour, 0));
            // A customer id of 0 gives NULL plus a walk-in name, phone and note. A missing reason
            // gives NULL. Every booking has a 200 euro deposit and is created by 'administrator'.
            db.run(
                QStringLiteral("INSERT INTO Prenotazione (Id_Veicolo, Tipo_Veicolo, Id_Cliente, Nominativo, "
                               "Telefono, Dal, Al, Luogo_ritiro, Luogo_riconsegna, Tariffa, Deposito, Note, "
                               "Stato, Motivo, Id_Noleggio, Creata_da, Creata_il) "
                               "VALUES (?,?,?,?,?,?,?,'Sede','Sede',?,?,?,?,?,?,'administrator',?)"),
                {b.vehicle ? QVariant(b.vehicle) : QVariant(), QString::fromUtf8(b.type),
                 b.customer ? QVariant(b.customer) : QVariant(),
                 b.walkIn ? QString::fromUtf8(b.walkIn) : QString(),
                 b.phone ? QString::fromUtf8(b.phone) : QString(), f::dateTimeToDb(from), f::dateTimeToDb(to),
                 Money::fromEuros(b.tariffEuros).toDb(), Money::fromEuros(200).toDb(),
                 b.walkIn ? QStringLiteral("Richiesta al telefono") : QString(), QString::fromUtf8(b.state),
                 b.reason ? QString::fromUtf8(b.reason) : QVariant(),
                 b.contract >= 0 ? QVariant(contractIds.at(size_t(b.contract))) : QVariant(),
                 f::dateTimeToDb(created)});
        }

        // Indice 0 marks an agenda entry tied to no contract.
        db.run(
            QStringLiteral(
                "INSERT INTO Agenda (data_agenda, ora_agenda, Indice, Paziente, Notes) VALUES (?,?,0,?,?)"),
            {f::dateToDb(today.addDays(1)), QStringLiteral("15:00"), QStringLiteral("Officina Verdi"),
             QStringLiteral("Ritiro furgone dopo revisione")});
        // The memo falls due in two days at 09:00. Avvisami -1 asks for a reminder the day before
        // at 08:30, and Attivo -1 keeps it active.
        db.run(QStringLiteral(
                   "INSERT INTO Memo (Campo_Razione, Data_Memo, Ora_Memo, Nota, Avvisami, Avvisa_il_giorno, "
                   "Avvisa_ora, Attivo) VALUES (1,?,?,?,-1,?,?,-1)"),
               {f::dateToDb(today.addDays(2)), QStringLiteral("09:00"),
                QStringLiteral("Rinnovare assicurazione del Daily"), f::dateToDb(today.addDays(1)),
                QStringLiteral("08:30")});
        // One company customer for invoicing, with the privacy flag set to -1.
        db.run(
            QStringLiteral("INSERT INTO clienti_fatturazione (Cliente, Via, Citta, Provincia, Cap, Telefono, "
                           "Partita_iva, Codice_univoco, privacy, e_mail, Codice_Fiscale, Iban) "
                           "VALUES (?,?,?,?,?,?,?,?,-1,?,?,?)"),
            {QStringLiteral("Trasporti Bianchi S.r.l."), QStringLiteral("Via Torino 5"),
             QStringLiteral("Milano"), QStringLiteral("MI"), QStringLiteral("20123"),
             QStringLiteral("021234567"), QStringLiteral("01234567890"), QStringLiteral("0000000"),
             QStringLiteral("amministrazione@example.it"), QStringLiteral("01234567890"),
             QStringLiteral("IT60X0542811101000000123456")});
        // The statement has no WHERE, so every row of Ragione_Sociale_ditta takes these values.
        db.run(QStringLiteral(
                   "UPDATE Ragione_Sociale_ditta SET Ragione_Sociale = ?, Indirizzo = ?, Citta = ?, Cap = ?, "
                   "Provincia = ?, Nazione = 'IT', Partita_Iva = ?"),
               {QStringLiteral("Autonoleggio Demo S.r.l."), QStringLiteral("Via Garibaldi 10"),
                QStringLiteral("Roma"), QStringLiteral("00184"), QStringLiteral("RM"),
                QStringLiteral("12345678901")});
    });
}

// Sets up options to create demo data: the business name, and an extraRows callback that runs
// addDemoData on the database it receives.
void useDemoData(data::InitOptions &options, const QString &dataFolder)
{
    // dataFolder is captured by value, so the callback stays valid after this function returns.
    options.extraRows = [dataFolder](const data::Database &db) { addDemoData(db, dataFolder); };
    options.businessName = QStringLiteral("Autonoleggio Demo");
}

} // namespace tools
