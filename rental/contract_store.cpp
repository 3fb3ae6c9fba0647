/*
 * Reads and writes rental contracts in Noleggio_Veicolo and keeps the data tied to them in step:
 * the vehicle's Impegnato flag and kilometres, the contract's Agenda entry, the cargos_invii
 * resend mark, the drivers in responsabile and the attachments in Lega_PDF. It also builds the
 * customer and vehicle grids and banners of the pairing window and the texts of the detail tabs.
 * nuovoContratto, modificaContratto and prolungaContratto run controllaContratto before opening a
 * transaction. Inside it they, consegnaVeicolo and cancellaContratto re-read the row with
 * statoContratto, and the closing and rewriting UPDATEs carry the kAperto condition, so their
 * affected-row count is the claim on the contract. All five call
 * data::Notifiche::contrattiCambiati after db.transaction returns.
 */
#include "rental/contract_store.h"

#include "data/database.h"
#include "data/format.h"
#include "data/impegni.h"
#include "data/notifiche.h"
#include "rental/booking_store.h"
#include "rental/pricing.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace rental {

namespace f = data::fmt;
using data::Money;

namespace {

// Binds a record key as a 64-bit integer, so the bound parameter has the type of the qint64 it
// came from.
QVariant key(qint64 id)
{
    return QVariant::fromValue<qlonglong>(id);
}

// Same binding as key(), used for counts and kilometre readings rather than record keys.
QVariant num(qint64 n)
{
    return QVariant::fromValue<qlonglong>(n);
}

// --- storage forms of the contract's dates ---

QVariant rientroPattuitoToDb(const QDateTime &dt)
{
    // A contract without an agreed return is stored as the zero date at midnight, not as NULL;
    // contrattoDaRiga turns that value back into an invalid QDateTime.
    if (!dt.isValid())
        return f::dateTimeToDb(QDateTime(f::zeroDate(), QTime(0, 0)));
    return f::dateTimeToDb(dt);
}

QVariant dataContrattoToDb(const QDate &d)
{
    // Used for the actual return date, which a new or extended contract may not have yet; the exit
    // date is always written with dateToDb because controllaContratto has already required it.
    return d.isValid() ? f::dateToDb(d) : QVariant(f::zeroDateIso());
}

QVariant oraToDb(const QTime &t)
{
    // A time that was never entered is stored as 00:00, so the column always holds a time.
    return f::timeToDb(t.isValid() ? t : QTime(0, 0));
}

// A stored contract date: the zero date (or nothing) reads as no date.
QDate dataContrattoFromDb(const QVariant &v)
{
    const QDate d = f::dateFromDb(v);
    // The zero date and an unreadable value both come back as an invalid QDate, so callers test
    // isValid() rather than compare with the zero date.
    return f::isZeroDate(d) ? QDate() : d;
}

// The daily kilometre allowance: NULL (or a value that is not a positive-or-zero number) = unlimited.
std::optional<qint64> kmInclusiFromDb(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 km = v.toLongLong(&ok);
    // Example: a stored 120 gives 120 km a day, a stored -5 or a text gives nullopt, which is the
    // same as unlimited.
    if (!ok || km < 0)
        return std::nullopt;
    return km;
}

QVariant kmInclusiToDb(const std::optional<qint64> &km)
{
    // nullopt is written back as a NULL QVariant, so unlimited round-trips through
    // kmInclusiFromDb.
    return km ? QVariant::fromValue<qlonglong>(*km) : QVariant();
}

// The excess-kilometre charge already in the extras: NULL = none was added.
std::optional<Money> addebitoKmFromDb(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    // A stored 0 stays a charge of zero, not nullopt; only NULL means no charge was added.
    return Money::fromDb(v);
}

QVariant addebitoKmToDb(const std::optional<Money> &m)
{
    return m ? m->toDb() : QVariant();
}

// The yes/no test that also accepts the 1 a check box may have written.
const QString kAperto = QStringLiteral("COALESCE(Consegnata, 0) = 0");

// The order here is the order contrattoDaRiga reads by index, 0 to 33; a column added or moved
// must be changed in both places.
const QString kColonneContratto = QStringLiteral(
    "Id_Noleggio, Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, Ora_Uscita, Km_Inizio, "
    "Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, Ora_Rientro_effettivo, Km_Finali, Km_Percorsi, "
    "Dichiaro_che, Tariffa_Noleggio, Per_Giorni, Per_Ore, Spese_accessorie, Totale_complessivo, "
    "Modalita_Pagamento, Caparra, Saldo_alla_consegna, Deposito_Cauzionale, Il, Mezzo, Uscita, Consegnata, "
    "luogo_ritiro, Luogo_riconsegna, Serbatoio, KM_Eccedenza, Franchigia_RCA, Franchigia_Casco, "
    "Franchigia_Furto, Km_Inclusi, Addebito_Km");

// Fields are read by position in kColonneContratto, so index 3 is Data_Uscita and 32 is
// Km_Inclusi.
Contratto contrattoDaRiga(const QSqlQuery &q)
{
    Contratto c;
    c.id = q.value(0).toLongLong();
    c.idVeicolo = q.value(1).toLongLong();
    c.idCliente = q.value(2).toLongLong();
    c.dataUscita = dataContrattoFromDb(q.value(3));
    c.oraUscita = f::timeFromDb(q.value(4));
    c.kmInizio = q.value(5).toLongLong();
    c.rientroPattuito = f::dateTimeFromDb(q.value(6));
    // Undoes rientroPattuitoToDb: a stored zero date at midnight becomes "no agreed return" again.
    if (c.rientroPattuito.isValid() && f::isZeroDate(c.rientroPattuito.date()))
        c.rientroPattuito = QDateTime();
    c.dataRientro = dataContrattoFromDb(q.value(7));
    c.oraRientro = f::timeFromDb(q.value(8));
    c.kmFinali = q.value(9).toLongLong();
    c.kmPercorsi = q.value(10).toLongLong();
    c.dichiaroChe = q.value(11).toString();
    c.tariffa = Money::fromDb(q.value(12));
    c.perGiorni = q.value(13).toLongLong();
    c.perOre = q.value(14).toLongLong();
    c.speseAccessorie = Money::fromDb(q.value(15));
    c.totale = Money::fromDb(q.value(16));
    c.modalitaPagamento = q.value(17).toString();
    c.caparra = Money::fromDb(q.value(18));
    c.saldo = Money::fromDb(q.value(19));
    c.deposito = Money::fromDb(q.value(20));
    c.il = dataContrattoFromDb(q.value(21));
    c.mezzo = q.value(22).toString();
    c.uscita = f::fromYesNo(q.value(23));
    c.consegnata = f::fromYesNo(q.value(24));
    c.luogoRitiro = q.value(25).toString();
    c.luogoRiconsegna = q.value(26).toString();
    c.serbatoio = q.value(27).toString();
    // The four texts are assigned positionally, KM_Eccedenza through Franchigia_Furto, so they
    // depend on the member order of Franchigie.
    c.franchigie = {q.value(28).toString(), q.value(29).toString(), q.value(30).toString(),
                    q.value(31).toString()};
    c.franchigie.kmInclusi = kmInclusiFromDb(q.value(32));
    c.addebitoKm = addebitoKmFromDb(q.value(33));
    return c;
}

// The checks every save makes before it starts, so that a refusal writes nothing.
void controllaContratto(const Contratto &c)
{
    // The checks run in this order and the first that fails throws, so only one message is shown;
    // the second Refused argument names where the message belongs.
    if (!c.dataUscita.isValid())
        throw Refused(QStringLiteral("ATTENZIONE!! LA DATA DI USCITA NON E' VALIDA (GG/MM/AAAA)"),
                      QStringLiteral("Text1(0)"));
    if (!dataContrattoAccettabile(c.dataUscita))
        throw Refused(messaggioDataAnteriore(QStringLiteral("LA DATA DI USCITA")),
                      QStringLiteral("Text1(0)"));
    // The agreed return is optional and only checked when set. Only its date is compared with the
    // exit date, so an exit on 10/05 at 15:00 with a return on 10/05 at 09:00 passes.
    if (c.rientroPattuito.isValid()) {
        if (!dataContrattoAccettabile(c.rientroPattuito.date()))
            throw Refused(messaggioDataAnteriore(QStringLiteral("LA DATA DI RIENTRO PATTUITO")),
                          QStringLiteral("Text1(3)"));
        if (c.rientroPattuito.date() < c.dataUscita)
            throw Refused(messaggioRientroPrimaUscita(), QStringLiteral("Text1(3)"));
    }
    // Zero days is accepted; only a negative count is refused.
    if (c.perGiorni < 0)
        throw Refused(messaggioGiorniNegativi(), QStringLiteral("Text2(1)"));
    if (!kmFinaliAccettabili(c.kmInizio, c.kmFinali))
        throw Refused(messaggioKmFinali(), QStringLiteral("Text1(6)"));
    if (!serbatoioValido(c.serbatoio))
        throw Refused(messaggioSerbatoio(), QStringLiteral("Text1(9)"), titoloSerbatoio());
}

// Inserts the contract as new (open, Uscita false, Per_Ore = Per_Giorni) for the given vehicle and
// customer and returns the key the insert produced.
qint64 inserisciContratto(const data::Database &db, const Contratto &c, qint64 idVeicolo, qint64 idCliente)
{
    // Uscita and Consegnata are written as literal 0 in VALUES, so every inserted contract starts
    // open. Per_Giorni is bound twice, once for Per_Giorni and once for Per_Ore.
    db.run(
        QStringLiteral(
            "INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, Ora_Uscita, "
            "Km_Inizio, Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, Ora_Rientro_effettivo, Km_Finali, "
            "Km_Percorsi, Dichiaro_che, Tariffa_Noleggio, Per_Giorni, Per_Ore, Spese_accessorie, "
            "Totale_complessivo, Modalita_Pagamento, Caparra, Saldo_alla_consegna, Deposito_Cauzionale, Il, "
            "Mezzo, Uscita, Consegnata, luogo_ritiro, Luogo_riconsegna, Serbatoio, KM_Eccedenza, "
            "Franchigia_RCA, Franchigia_Casco, Franchigia_Furto, Km_Inclusi, Addebito_Km) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0,?,?,?,?,?,?,?,?,?)"),
        {key(idVeicolo),
         key(idCliente),
         f::dateToDb(c.dataUscita),
         oraToDb(c.oraUscita),
         num(c.kmInizio),
         rientroPattuitoToDb(c.rientroPattuito),
         dataContrattoToDb(c.dataRientro),
         oraToDb(c.oraRientro),
         num(c.kmFinali),
         num(c.kmPercorsi),
         c.dichiaroChe,
         c.tariffa.toDb(),
         num(c.perGiorni),
         num(c.perGiorni),
         c.speseAccessorie.toDb(),
         c.totale.toDb(),
         c.modalitaPagamento,
         c.caparra.toDb(),
         c.saldo.toDb(),
         c.deposito.toDb(),
         f::dateToDb(c.il.isValid() ? c.il : QDate::currentDate()),
         c.mezzo,
         c.luogoRitiro,
         c.luogoRiconsegna,
         c.serbatoio,
         c.franchigie.kmEccedenza,
         c.franchigie.franchigiaRca,
         c.franchigie.franchigiaCasco,
         c.franchigie.franchigiaFurto,
         kmInclusiToDb(c.franchigie.kmInclusi),
         addebitoKmToDb(c.addebitoKm)});
    // Read straight after the insert on the same connection, so it is the key of the row just
    // added.
    return db.lastInsertId();
}

// The contract's calendar entry (Nuovo_Appuntamento): at the agreed return, the customer's name as
// its first line and "Make Model Plate" as its text.
void nuovoAppuntamento(const data::Database &db, qint64 idNoleggio, const QDateTime &rientro,
                       qint64 idCliente, qint64 idVeicolo)
{
    // The customer name and the vehicle text are read at insert time; a vehicle with no row gives
    // empty Notes (see nomeVeicolo).
    db.run(
        QStringLiteral(
            "INSERT INTO Agenda (data_agenda, ora_agenda, Indice, Paziente, Notes) VALUES (?, ?, ?, ?, ?)"),
        {f::dateToDb(rientro.date()), f::timeToDb(rientro.time()), key(idNoleggio),
         nomeCliente(db, idCliente), nomeVeicolo(db, idVeicolo)});
}

// Moves the calendar entry of `daIndice` to the agreed return and links it to `aIndice`
// (Modicica_Noleggio_IN_MEMO); makes the entry when there is none. Without an agreed return the
// entry keeps its day and only follows the contract.
void spostaAppuntamento(const data::Database &db, qint64 daIndice, qint64 aIndice, const QDateTime &rientro,
                        qint64 idCliente, qint64 idVeicolo)
{
    // With no agreed return the entry is only relinked, and only when the ids differ.
    // modificaContratto passes the same id twice, so clearing the return there leaves the entry on
    // its old day.
    if (!rientro.isValid()) {
        if (daIndice != aIndice)
            db.run(QStringLiteral("UPDATE Agenda SET Indice = ? WHERE Indice = ?"),
                   {key(aIndice), key(daIndice)});
        return;
    }
    const QSqlQuery q = db.run(
        QStringLiteral("UPDATE Agenda SET data_agenda = ?, ora_agenda = ?, Indice = ? WHERE Indice = ?"),
        {f::dateToDb(rientro.date()), f::timeToDb(rientro.time()), key(aIndice), key(daIndice)});
    // No row updated means the contract had no entry yet, for instance one saved first without an
    // agreed return; a new entry is then made under aIndice.
    if (q.numRowsAffected() == 0)
        nuovoAppuntamento(db, aIndice, rientro, idCliente, idVeicolo);
}

// Frees the contract's vehicle (libera_veicolo) unless another open contract still holds it.
void liberaVeicoloDi(const data::Database &db, qint64 idVeicolo)
{
    // The NOT EXISTS covers every contract on the vehicle. Example: if contract 7 closes while
    // contract 9 on the same vehicle is still open, Impegnato stays set. Callers close their own
    // contract first so it no longer counts.
    db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = 0 WHERE Id_Veicolo = ? AND NOT EXISTS "
                          "(SELECT 1 FROM Noleggio_Veicolo WHERE Id_Rel_Noleggio = ? AND ") +
               kAperto + QLatin1Char(')'),
           {key(idVeicolo), key(idVeicolo)});
}

// A snapshot of a contract row taken inside the caller's transaction; when esiste is false the
// other fields keep their defaults.
struct StatoContratto
{
    bool esiste = false;
    bool aperto = false;
    qint64 idVeicolo = 0;
    qint64 idCliente = 0;
};

StatoContratto statoContratto(const data::Database &db, qint64 id)
{
    auto q = db.run(
        QStringLiteral("SELECT Id_Rel_Noleggio, Id_relazione_cliente, Consegnata FROM Noleggio_Veicolo "
                       "WHERE Id_Noleggio = ?"),
        {key(id)});
    StatoContratto s;
    if (q.next()) {
        s.esiste = true;
        s.idVeicolo = q.value(0).toLongLong();
        s.idCliente = q.value(1).toLongLong();
        // Consegnata set means closed, so aperto is its negation; NULL reads as open, matching
        // kAperto.
        s.aperto = !f::fromYesNo(q.value(2));
    }
    return s;
}

// Chooses the message from the snapshot: a missing row gives "no longer exists", an existing one
// gives "already closed". Callers re-read the state after a failed conditional UPDATE, so the
// message fits what another desk did.
[[noreturn]] void rifiutaContrattoNonAperto(const StatoContratto &s)
{
    if (!s.esiste)
        throw Refused(
            QStringLiteral("ATTENZIONE!! IL CONTRATTO NON ESISTE PIU': NESSUNA OPERAZIONE EFFETTUATA"));
    throw Refused(QStringLiteral("ATTENZIONE!! IL CONTRATTO E' GIA' CHIUSO: NESSUNA OPERAZIONE EFFETTUATA"));
}

QString sessoTesto(const QVariant &v)
{
    // Any value other than 0 reads as "F"; a NULL converts to 0 and reads as "M".
    return v.toInt() == 0 ? QStringLiteral("M") : QStringLiteral("F");
}

// A driver's birth date as stored: ISO for a real date, the bare year the grid writes for an
// emptied cell. Anything else is refused.
QVariant nascitaConducenteToDb(const QString &testo, bool vuotaDiventa1980)
{
    // vuotaDiventa1980 is true when editing a driver and false for a new one. Editing stores an
    // emptied cell as "1980"; a new driver with an empty date is refused.
    const QString t = testo.trimmed();
    if (t.isEmpty() && vuotaDiventa1980)
        return QStringLiteral("1980");
    const QDate d = f::parseDate(t);
    if (d.isValid())
        return f::dateToDb(d);
    static const QRegularExpression anno(QStringLiteral("^\\d{4}$"));
    // A bare four-digit year that parseDate did not take is kept as text, and only while editing,
    // so a year already stored survives a re-save.
    if (vuotaDiventa1980 && anno.match(t).hasMatch())
        return t;
    throw Refused(QStringLiteral("ATTENZIONE!! LA DATA DI NASCITA NON E' VALIDA (GG/MM/AAAA)"),
                  QStringLiteral("Text1(1)"), QStringLiteral("Altri Responsabili"));
}

QString nascitaConducenteDaDb(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QString s = v.toString();
    const QDate d = f::dateFromDb(v);
    // The length test keeps a stored bare year such as "1980" as it is, even if dateFromDb reads
    // it as a date; only a full stored date is reformatted for display.
    if (d.isValid() && s.size() >= 10)
        return f::formatDate(d);
    return s;
}

// A contract the police already received and that changes afterwards must be communicated again.
void daRicomunicare(const data::Database &db, qint64 idNoleggio)
{
    // Only rows already at Stato 'inviato' are marked; a contract not yet sent, or with no
    // cargos_invii row, is left untouched.
    db.run(QStringLiteral(
               "UPDATE cargos_invii SET Da_rinviare = -1 WHERE Id_Noleggio = ? AND Stato = 'inviato'"),
           {key(idNoleggio)});
}

// The same for the contract a driver belongs to.
void conducenteDaRicomunicare(const data::Database &db, qint64 idResponsabile)
{
    // The contract is found through the driver's legato_a, so the driver row must still exist;
    // cancellaConducente calls this before its DELETE for that reason.
    db.run(
        QStringLiteral("UPDATE cargos_invii SET Da_rinviare = -1 WHERE Stato = 'inviato' AND Id_Noleggio = "
                       "(SELECT legato_a FROM responsabile WHERE id_responsabile = ?)"),
        {key(idResponsabile)});
}

QVariant testoONull(const QString &t)
{
    // simplified() trims and collapses inner whitespace; a blank result is bound as a null
    // QString, so the column gets NULL instead of an empty text.
    const QString s = t.simplified();
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// The period a contract keeps its vehicle, checked against the bookings and maintenance stops of the
// vehicle and of its type: from its exit to its agreed return (a contract without one, for its first
// minute). Refused naming what is in the way.
void controllaImpegni(const data::Database &db, qint64 idVeicolo, const Contratto &c, qint64 escludiContratto,
                      qint64 idPrenotazione)
{
    data::impegni::Richiesta r;
    r.idVeicolo = idVeicolo;
    r.dal = QDateTime(c.dataUscita, c.oraUscita.isValid() ? c.oraUscita : QTime(0, 0));
    // Example: exit on 12/03 with no time and no agreed return checks 12/03 00:00 to 00:01. An
    // agreed return not later than the exit also falls back to the one-minute window.
    r.al = c.rientroPattuito.isValid() && c.rientroPattuito > r.dal ? c.rientroPattuito : r.dal.addSecs(60);
    r.escludiContratto = escludiContratto;
    r.escludiPrenotazione = idPrenotazione;
    r.senzaContratti = true;
    // The current time is passed as the check's reference moment, so the result depends on when
    // the save happens.
    const data::impegni::Esito esito = data::impegni::verifica(db, r, QDateTime::currentDateTime());
    if (!esito.libero)
        throw Refused(
            QStringLiteral("ATTENZIONE!! ") + esito.messaggio +
                QStringLiteral("\nCONTRATTO NON SALVATO: SCEGLIERE UN ALTRO VEICOLO O UN ALTRO PERIODO"),
            QStringLiteral("Text1(3)"));
}

} // namespace

// --- pairing window ---

Griglia cercaClienti(const data::Database &db, const QString &testo)
{
    // Customers are searched by name or by mobile number; both patterns receive the same escaped
    // text, so "%" and "_" typed by the user match literally.
    QString sql =
        QStringLiteral("SELECT Id_Cliente, Cliente, Via, Citta, Telefono, Cellulare, Posta_elettronica, "
                       "Sesso, Data_Nascita, Professione, Foto, Notes, Cod_Fisc FROM Anagrafica_Cliente");
    QVariantList params;
    if (!testo.isEmpty()) {
        sql += QStringLiteral(" WHERE LOWER(Cliente) ") + QLatin1String(data::kLikeContainsAnyCase) +
               QStringLiteral(" OR Cellulare ") + QLatin1String(data::kLikeContains);
        params = {data::escapeLike(testo), data::escapeLike(testo)};
    }
    // Id_Cliente after the name makes the order stable for customers with the same name.
    sql += QStringLiteral(" ORDER BY LOWER(Cliente) NULLS FIRST, Id_Cliente");
    auto q = db.run(sql, params);
    Griglia g;
    g.colonne = NumColonneClienti;
    // Cells are stored row after row in one flat vector: row n occupies NumColonneClienti cells
    // from n * NumColonneClienti, filled in place after resize.
    while (q.next()) {
        const size_t base = g.celle.size();
        g.celle.resize(base + NumColonneClienti);
        QString *r = g.celle.data() + base;
        r[CliCliente] = q.value(1).toString().trimmed();
        r[CliVia] = q.value(2).toString();
        r[CliCitta] = q.value(3).toString();
        r[CliTelefono] = q.value(4).toString();
        r[CliCellulare] = q.value(5).toString();
        r[CliEmail] = q.value(6).toString();
        r[CliSesso] = sessoTesto(q.value(7));
        r[CliNatoIl] = f::dbDateToText(q.value(8));
        r[CliProfessione] = q.value(9).toString();
        r[CliFoto] = q.value(10).toString();
        r[CliNote] = q.value(11).toString();
        r[CliCodFisc] = q.value(12).toString();
        // The key comes from column 0 of the query but is written into its own grid column, so the
        // window can find the customer of a selected row.
        r[CliId] = q.value(0).toString();
        ++g.righe;
    }
    return g;
}

Griglia cercaVeicoli(const data::Database &db, const QString &testo, const QDateTime &adesso)
{
    // The upcoming bookings are read once, before the vehicle query, and looked up per row by
    // vehicle id.
    const QHash<qint64, QDateTime> prenotati = prossimePrenotazioni(db, adesso);
    QString sql =
        QStringLiteral("SELECT Id_Veicolo, Tipo_Veicolo, Marca, Modello, Targa, Km_Iniziali, Notes, Altro, "
                       "Data_Arrivo, Impegnato FROM Veicoli_anagrafica");
    QVariantList params;
    if (!testo.isEmpty()) {
        // The make and the plate, as the original search: the model is not searched.
        const QString like = QLatin1String(data::kLikeContainsAnyCase);
        sql += QStringLiteral(" WHERE LOWER(Marca) ") + like + QStringLiteral(" OR LOWER(Targa) ") + like;
        params = {data::escapeLike(testo), data::escapeLike(testo)};
    }
    sql += QStringLiteral(" ORDER BY LOWER(Marca) NULLS FIRST, Id_Veicolo");
    auto q = db.run(sql, params);
    Griglia g;
    g.colonne = NumColonneVeicoli;
    // Palette entry 0 styles an engaged vehicle and entry 1 a booked one; the stili entries below
    // refer to them by index.
    g.palette = {Stile{coloreRosso(), coloreGiallo(), true}, Stile{coloreAzzurroPrenotato(), {}, false}};
    constexpr int kImpegnato = 0;
    constexpr int kPrenotato = 1;
    while (q.next()) {
        const size_t base = g.celle.size();
        g.celle.resize(base + NumColonneVeicoli);
        QString *r = g.celle.data() + base;
        r[VeiTipo] = q.value(1).toString();
        r[VeiMarca] = q.value(2).toString();
        r[VeiModello] = q.value(3).toString();
        r[VeiTarga] = q.value(4).toString();
        r[VeiKm] = QString::number(q.value(5).toLongLong());
        r[VeiNotes] = q.value(6).toString();
        r[VeiAltro] = q.value(7).toString();
        r[VeiDataArrivo] = f::dbDateToText(q.value(8));
        r[VeiId] = q.value(0).toString();
        const bool impegnato = f::fromYesNo(q.value(9));
        const auto prenotato = prenotati.constFind(q.value(0).toLongLong());
        // An engaged vehicle's plate gets style 0. If it is also booked, the plate stays in style
        // 0 and only the booking column gets style 1; a booked free vehicle gets style 1 on both
        // cells.
        if (impegnato)
            g.stili.push_back({g.righe, VeiTarga, kImpegnato});
        if (prenotato != prenotati.cend()) {
            r[VeiPrenotato] = QStringLiteral("Prenotato dal ") + f::formatDateTime(*prenotato);
            if (!impegnato)
                g.stili.push_back({g.righe, VeiTarga, kPrenotato});
            g.stili.push_back({g.righe, VeiPrenotato, kPrenotato});
        }
        ++g.righe;
    }
    return g;
}

// Reads the stored flag only; a missing vehicle gives a null value, which is treated as not
// engaged.
bool veicoloImpegnato(const data::Database &db, qint64 idVeicolo)
{
    return f::fromYesNo(db.scalar(
        QStringLiteral("SELECT Impegnato FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"), {key(idVeicolo)}));
}

// Checks only the next minute from `adesso`, so it answers whether the vehicle may leave now, not
// whether it is free for a whole rental.
data::impegni::Esito liberoPerPartire(const data::Database &db, qint64 idVeicolo, const QDateTime &adesso)
{
    data::impegni::Richiesta r;
    r.idVeicolo = idVeicolo;
    r.dal = adesso;
    r.al = adesso.addSecs(60);
    r.senzaContratti = true;
    return data::impegni::verifica(db, r, adesso);
}

QString bannerCliente(const Griglia &clienti, int riga)
{
    // An out-of-range row, including -1 for no selection, gives an empty banner instead of reading
    // past the grid.
    if (riga < 0 || riga >= clienti.righe)
        return {};
    return (clienti.testo(riga, CliCliente) + QStringLiteral(", ") + clienti.testo(riga, CliVia) +
            QStringLiteral(", ") + clienti.testo(riga, CliCitta))
        .toUpper();
}

QString bannerVeicolo(const Griglia &veicoli, int riga)
{
    if (riga < 0 || riga >= veicoli.righe)
        return {};
    // Empty cells still leave their separators, e.g. "AUTO, , PANDA, AB123CD".
    return QStringList{veicoli.testo(riga, VeiTipo), veicoli.testo(riga, VeiMarca),
                       veicoli.testo(riga, VeiModello), veicoli.testo(riga, VeiTarga)}
        .join(QStringLiteral(", "))
        .toUpper();
}

// --- contract window ---

std::optional<Contratto> leggiContratto(const data::Database &db, qint64 id)
{
    auto q = db.run(QStringLiteral("SELECT ") + kColonneContratto +
                        QStringLiteral(" FROM Noleggio_Veicolo WHERE Id_Noleggio = ?"),
                    {key(id)});
    // nullopt when the id has no row, e.g. a contract deleted by another desk.
    if (!q.next())
        return std::nullopt;
    return contrattoDaRiga(q);
}

// Reads the vehicle's default excess and allowance terms from Estensione_Veicolo, whose Relazione
// holds the vehicle id; a vehicle with no such row gives nullopt.
std::optional<Franchigie> leggiFranchigie(const data::Database &db, qint64 idVeicolo)
{
    auto q = db.run(QStringLiteral("SELECT Km_Eccedenza, Franchigia_RCA, Franchigia_Casco, Franchigia_Furto, "
                                   "Km_Inclusi FROM Estensione_Veicolo WHERE Relazione = ?"),
                    {key(idVeicolo)});
    if (!q.next())
        return std::nullopt;
    Franchigie fr{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    fr.kmInclusi = kmInclusiFromDb(q.value(4));
    return fr;
}

QString nomeCliente(const data::Database &db, qint64 idCliente)
{
    // A missing customer gives a null value and so an empty name.
    return db
        .scalar(QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente WHERE Id_Cliente = ?"),
                {key(idCliente)})
        .toString();
}

QString nomeVeicolo(const data::Database &db, qint64 idVeicolo)
{
    auto q =
        db.run(QStringLiteral("SELECT Marca, Modello, Targa FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"),
               {key(idVeicolo)});
    if (!q.next())
        return {};
    return q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') +
           q.value(2).toString();
}

// The contract is validated first, then inside one transaction the function locks the vehicle,
// claims it, checks the customer and the bookings, inserts the row, adds the Agenda entry and
// converts the booking. It returns the new key.
qint64 nuovoContratto(const data::Database &db, const Contratto &c, qint64 idPrenotazione)
{
    controllaContratto(c);
    qint64 id = 0;
    db.transaction([&] {
        // The vehicle and its type are locked first (on the server), as a booking of them does: the
        // check against bookings below and the insert then happen with no other desk in between.
        data::impegni::bloccaVeicoli(db, c.idVeicolo);
        // Engaging the vehicle first, and only if it is still free, is the check and the claim in one
        // statement: another desk that took it meanwhile leaves no row to update.
        const QSqlQuery impegna =
            db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = -1 WHERE Id_Veicolo = ? AND "
                                  "COALESCE(Impegnato, 0) = 0"),
                   {key(c.idVeicolo)});
        // Zero rows updated has two causes, told apart here: the vehicle row is gone, or Impegnato
        // was already set.
        if (impegna.numRowsAffected() != 1) {
            if (db.scalar(QStringLiteral("SELECT Id_Veicolo FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"),
                          {key(c.idVeicolo)})
                    .isNull())
                throw Refused(
                    QStringLiteral("ATTENZIONE!! IL VEICOLO NON ESISTE PIU': CONTRATTO NON SALVATO"));
            throw Refused(QStringLiteral("ATTENZIONE!! IL VEICOLO E' GIA' IMPEGNATO IN UN ALTRO CONTRATTO.\n"
                                         "CONTRATTO NON SALVATO: SCEGLIERE UN VEICOLO LIBERO"));
        }
        // The customer is checked after the vehicle claim, so the Refused it throws is raised
        // inside the same transaction as that claim.
        if (db.scalar(QStringLiteral("SELECT Id_Cliente FROM Anagrafica_Cliente WHERE Id_Cliente = ?"),
                      {key(c.idCliente)})
                .isNull())
            throw Refused(QStringLiteral("ATTENZIONE!! IL CLIENTE NON ESISTE PIU': CONTRATTO NON SALVATO"));
        // 0 excludes no contract since this one does not exist yet; idPrenotazione is passed so
        // the booking being turned into this contract is not counted against it.
        controllaImpegni(db, c.idVeicolo, c, 0, idPrenotazione);
        id = inserisciContratto(db, c, c.idVeicolo, c.idCliente);
        if (c.rientroPattuito.isValid())
            nuovoAppuntamento(db, id, c.rientroPattuito, c.idCliente, c.idVeicolo);
        // A contract made without a booking passes 0 and skips the conversion.
        if (idPrenotazione != 0)
            convertiPrenotazione(db, idPrenotazione, id, c.idVeicolo);
    });
    // Runs only when the transaction lambda returns normally; a Refused thrown inside it skips the
    // notification.
    data::Notifiche::contrattiCambiati();
    return id;
}

void modificaContratto(const data::Database &db, const Contratto &c)
{
    controllaContratto(c);
    db.transaction([&] {
        const StatoContratto s = statoContratto(db, c.id);
        // The open check is repeated inside the transaction because another desk may have closed
        // or deleted the contract since the window loaded it.
        if (!s.esiste || !s.aperto)
            rifiutaContrattoNonAperto(s);
        // An agreed return moved later may now run into a booking of the vehicle.
        const QDateTime pattuito = f::dateTimeFromDb(db.scalar(
            QStringLiteral("SELECT Data_ora_Rientro_pattuito FROM Noleggio_Veicolo WHERE Id_Noleggio = ?"),
            {key(c.id)}));
        // Bookings are checked again only when the agreed return is added or moved later. Example:
        // stored 15/06 10:00 and new 14/06 skips the check, new 16/06 runs it; a stored zero date
        // counts as no return.
        if (c.rientroPattuito.isValid() &&
            (!pattuito.isValid() || f::isZeroDate(pattuito.date()) || c.rientroPattuito > pattuito)) {
            data::impegni::bloccaVeicoli(db, s.idVeicolo);
            controllaImpegni(db, s.idVeicolo, c, c.id, 0);
        }
        // The actual return, Per_Ore, Uscita, Consegnata and the vehicle and customer keys are not
        // in the SET list, so an edit keeps their stored values.
        const QSqlQuery riscrivi = db.run(
            QStringLiteral(
                "UPDATE Noleggio_Veicolo SET Data_Uscita = ?, Ora_Uscita = ?, Km_Inizio = ?, "
                "Data_ora_Rientro_pattuito = ?, Km_Finali = ?, Km_Percorsi = ?, Dichiaro_che = ?, "
                "Tariffa_Noleggio = ?, Per_Giorni = ?, Spese_accessorie = ?, Totale_complessivo = ?, "
                "Modalita_Pagamento = ?, Caparra = ?, Saldo_alla_consegna = ?, Deposito_Cauzionale = ?, Il = "
                "?, "
                "Mezzo = ?, luogo_ritiro = ?, Luogo_riconsegna = ?, Serbatoio = ?, KM_Eccedenza = ?, "
                "Franchigia_RCA = ?, Franchigia_Casco = ?, Franchigia_Furto = ?, Km_Inclusi = ?, "
                "Addebito_Km = ? WHERE Id_Noleggio = ? AND ") +
                kAperto,
            {f::dateToDb(c.dataUscita),
             oraToDb(c.oraUscita),
             num(c.kmInizio),
             rientroPattuitoToDb(c.rientroPattuito),
             num(c.kmFinali),
             num(c.kmPercorsi),
             c.dichiaroChe,
             c.tariffa.toDb(),
             num(c.perGiorni),
             c.speseAccessorie.toDb(),
             c.totale.toDb(),
             c.modalitaPagamento,
             c.caparra.toDb(),
             c.saldo.toDb(),
             c.deposito.toDb(),
             f::dateToDb(c.il.isValid() ? c.il : QDate::currentDate()),
             c.mezzo,
             c.luogoRitiro,
             c.luogoRiconsegna,
             c.serbatoio,
             c.franchigie.kmEccedenza,
             c.franchigie.franchigiaRca,
             c.franchigie.franchigiaCasco,
             c.franchigie.franchigiaFurto,
             kmInclusiToDb(c.franchigie.kmInclusi),
             addebitoKmToDb(c.addebitoKm),
             key(c.id)});
        // The kAperto condition makes this the final claim: if the contract closed between the
        // read and the write, the refusal is worded from a fresh read.
        if (riscrivi.numRowsAffected() != 1)
            rifiutaContrattoNonAperto(statoContratto(db, c.id));
        // Same id for both ends, so the entry follows a moved agreed return or is created if it
        // was missing.
        spostaAppuntamento(db, c.id, c.id, c.rientroPattuito, s.idCliente, s.idVeicolo);
        // Any saved change marks an already-sent contract for sending again.
        daRicomunicare(db, c.id);
        // A final reading of 0 means "not recorded yet": the vehicle keeps its kilometres.
        if (c.kmFinali != 0)
            db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Km_Iniziali = ? WHERE Id_Veicolo = ?"),
                   {num(c.kmFinali), key(s.idVeicolo)});
    });
    data::Notifiche::contrattiCambiati();
}

void consegnaVeicolo(const data::Database &db, qint64 id, const QDate &dataRientro, const QTime &oraRientro,
                     const QString &dichiaro, qint64 kmFinali)
{
    // The return date is refused before the transaction opens, so a missing or too-early date
    // writes nothing.
    if (!dataRientro.isValid() || f::isZeroDate(dataRientro))
        throw Refused(QStringLiteral("ATTENZIONE!! INSERIRE LA DATA DI RIENTRO EFFETTIVO"),
                      QStringLiteral("Text1(4)"));
    if (!dataContrattoAccettabile(dataRientro))
        throw Refused(messaggioDataAnteriore(QStringLiteral("LA DATA DI RIENTRO EFFETTIVO")),
                      QStringLiteral("Text1(4)"));
    // Only a negative reading is refused here; comparing it with the start reading needs the
    // stored Km_Inizio, which is read inside the transaction.
    if (kmFinali < 0)
        throw Refused(messaggioKmFinali(), QStringLiteral("Text1(6)"));
    db.transaction([&] {
        const StatoContratto s = statoContratto(db, id);
        if (!s.esiste || !s.aperto)
            rifiutaContrattoNonAperto(s);
        // The final reading typed at the return is stored with it, and the vehicle's kilometres move
        // on to it, as "Risalva" does; 0 keeps what was recorded before.
        if (kmFinali != 0) {
            // The start reading comes from the stored row, not from the window. Example: start
            // 12000 and final 12350 store Km_Percorsi 350 and move the vehicle to 12350 km.
            const qint64 inizio =
                db.scalar(QStringLiteral("SELECT Km_Inizio FROM Noleggio_Veicolo WHERE Id_Noleggio = ?"),
                          {key(id)})
                    .toLongLong();
            if (!kmFinaliAccettabili(inizio, kmFinali))
                throw Refused(messaggioKmFinali(), QStringLiteral("Text1(6)"));
            db.run(QStringLiteral("UPDATE Noleggio_Veicolo SET Km_Finali = ?, Km_Percorsi = ? WHERE "
                                  "Id_Noleggio = ?"),
                   {num(kmFinali), num(kmFinali - inizio), key(id)});
            db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Km_Iniziali = ? WHERE Id_Veicolo = ?"),
                   {num(kmFinali), key(s.idVeicolo)});
        }
        // Closed only if still open: the condition is the claim, whatever another desk did meanwhile.
        const QSqlQuery chiudi =
            db.run(QStringLiteral("UPDATE Noleggio_Veicolo SET Data_Rientro_Effettivo = ?, Consegnata = -1, "
                                  "Ora_Rientro_effettivo = ?, Dichiaro_che = ? WHERE Id_Noleggio = ? AND ") +
                       kAperto,
                   {f::dateToDb(dataRientro), oraToDb(oraRientro), dichiaro, key(id)});
        // Zero rows means the contract closed or vanished since statoContratto read it; the
        // refusal is built from a fresh read.
        if (chiudi.numRowsAffected() != 1)
            rifiutaContrattoNonAperto(statoContratto(db, id));
        // Runs after the close, so this contract is already out of the NOT EXISTS test and the
        // vehicle is freed unless another open contract holds it.
        liberaVeicoloDi(db, s.idVeicolo);
    });
    data::Notifiche::contrattiCambiati();
}

qint64 prolungaContratto(const data::Database &db, qint64 vecchioId, const Contratto &nuovo,
                         const QList<qint64> &conducentiDaCopiare)
{
    // Validated before the transaction, like a new contract, since the extension becomes a new
    // row.
    controllaContratto(nuovo);
    qint64 id = 0;
    db.transaction([&] {
        const StatoContratto s = statoContratto(db, vecchioId);
        if (!s.esiste || !s.aperto)
            rifiutaContrattoNonAperto(s);
        // annulla_contratto: the old contract closes with its return date left empty.
        const QSqlQuery chiudi =
            db.run(QStringLiteral("UPDATE Noleggio_Veicolo SET Consegnata = -1 WHERE Id_Noleggio = ? AND ") +
                       kAperto,
                   {key(vecchioId)});
        // The old contract is closed first with the kAperto condition; if another desk closed it
        // meanwhile, nothing is inserted.
        if (chiudi.numRowsAffected() != 1)
            rifiutaContrattoNonAperto(statoContratto(db, vecchioId));
        // The new row takes its vehicle and customer from the old contract's row, not from
        // `nuovo`; its actual return is cleared and its return time set to 00:00.
        Contratto c = nuovo;
        c.dataRientro = QDate();
        c.oraRientro = QTime(0, 0);
        data::impegni::bloccaVeicoli(db, s.idVeicolo);
        // The old contract is excluded from the check.
        controllaImpegni(db, s.idVeicolo, c, vecchioId, 0);
        id = inserisciContratto(db, c, s.idVeicolo, s.idCliente);
        // Set without condition: the old contract has just closed, and the new one holds the same
        // vehicle.
        db.run(QStringLiteral("UPDATE Veicoli_anagrafica SET Impegnato = -1 WHERE Id_Veicolo = ?"),
               {key(s.idVeicolo)});
        // The Agenda entry moves from the old key to the new one, or is created at the new agreed
        // return if the old contract had none.
        spostaAppuntamento(db, vecchioId, id, c.rientroPattuito, s.idCliente, s.idVeicolo);
        // lega_responsabili: the stored rows of the marked drivers, copied as they are.
        for (qint64 idResp : conducentiDaCopiare)
            db.run(
                QStringLiteral(
                    "INSERT INTO responsabile (legato_a, cognome_Nome, data_nascita, Luogo, tipo_doc, "
                    "numero, Tipo_Documento, Patente_N, Documento_Rilasciato_a, Patente_Rilasciata_a, "
                    "Cittadinanza) SELECT ?, cognome_Nome, data_nascita, Luogo, tipo_doc, numero, "
                    "Tipo_Documento, Patente_N, Documento_Rilasciato_a, Patente_Rilasciata_a, Cittadinanza "
                    "FROM responsabile WHERE id_responsabile = ? AND legato_a = ?"),
                {key(id), key(idResp), key(vecchioId)});
    });
    data::Notifiche::contrattiCambiati();
    return id;
}

void cancellaContratto(const data::Database &db, qint64 id)
{
    db.transaction([&] {
        const StatoContratto s = statoContratto(db, id);
        // A contract already gone is not an error: the lambda returns and the notification below
        // still runs.
        if (!s.esiste)
            return;
        db.run(QStringLiteral("DELETE FROM Noleggio_Veicolo WHERE Id_Noleggio = ?"), {key(id)});
        // The Agenda entry is removed with the contract; no other contract uses its Indice.
        db.run(QStringLiteral("DELETE FROM Agenda WHERE Indice = ?"), {key(id)});
        // A closed contract's vehicle may be out on a newer one: only an open contract frees it.
        if (s.aperto)
            liberaVeicoloDi(db, s.idVeicolo);
    });
    data::Notifiche::contrattiCambiati();
}

// --- detail tabs ---

std::optional<SchedaCliente> leggiSchedaCliente(const data::Database &db, qint64 idCliente)
{
    // Most text fields are trimmed; cliente, natoA and the photo paths are kept exactly as stored.
    auto q = db.run(
        QStringLiteral("SELECT Cliente, Nato_a, Data_Nascita, Citta, Via, Cod_Fisc, Carta_credito, "
                       "Scadenza_CC, Cellulare, Posta_elettronica, Patente_N, Categoria, Rilasciata_da, "
                       "Il, Scadenza_patente, Notes, Carta_Identita, Data_identita, Foto, Foto_2, "
                       "Telefono FROM Anagrafica_Cliente WHERE Id_Cliente = ?"),
        {key(idCliente)});
    if (!q.next())
        return std::nullopt;
    auto t = [&](int i) { return q.value(i).toString().trimmed(); };
    auto d = [&](int i) { return f::dbDateToText(q.value(i)); };
    SchedaCliente s;
    s.cliente = q.value(0).toString();
    s.natoA = q.value(1).toString();
    s.natoIl = d(2);
    s.citta = t(3);
    s.via = t(4);
    s.codFisc = t(5);
    s.cartaCredito = t(6);
    s.scadenzaCC = d(7);
    s.cellulare = t(8);
    s.email = t(9);
    s.patente = t(10);
    s.categoria = t(11);
    s.rilasciataDa = t(12);
    s.rilasciataIl = d(13);
    s.scadenzaPatente = d(14);
    // Commas in the notes become spaces.
    s.note = t(15).replace(QLatin1Char(','), QLatin1Char(' '));
    s.cartaIdentita = t(16);
    s.scadenzaIdentita = d(17);
    s.foto = q.value(18).toString();
    s.foto2 = q.value(19).toString();
    s.telefono = t(20);
    return s;
}

std::optional<SchedaVeicolo> leggiSchedaVeicolo(const data::Database &db, qint64 idVeicolo)
{
    auto q =
        db.run(QStringLiteral("SELECT Tipo_Veicolo, Marca, Modello, Targa, Cilindrata, Km_Iniziali, Altro, "
                              "Impegnato FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"),
               {key(idVeicolo)});
    if (!q.next())
        return std::nullopt;
    SchedaVeicolo s;
    s.tipo = q.value(0).toString();
    s.marca = q.value(1).toString();
    s.modello = q.value(2).toString();
    // Built from the untrimmed values, so stray spaces in make or model stay in it.
    s.marcaModello = s.marca + QLatin1Char(' ') + s.modello;
    s.targa = q.value(3).toString();
    s.cilindrata = q.value(4).toString();
    s.km = QString::number(q.value(5).toLongLong());
    s.altro = q.value(6).toString();
    s.impegnato = f::fromYesNo(q.value(7));
    // The state text comes only from the Impegnato flag, not from open contracts or bookings.
    s.stato = s.impegnato ? QStringLiteral("Impegnato") : QStringLiteral("Libero");
    return s;
}

QString descriviCliente(const data::Database &db, qint64 idCliente)
{
    const auto s = leggiSchedaCliente(db, idCliente);
    if (!s)
        return {};
    // natoIl is already display text, so it is parsed again to shorten it to dd/MM/yy; text that
    // does not parse leaves the value empty after the label.
    const QDate nascita = f::parseDate(s->natoIl);
    return QStringList{QStringLiteral("Cliente: ") + s->cliente, QStringLiteral("Tel: ") + s->telefono,
                       QStringLiteral("Luogo Nascita: ") + s->natoA,
                       QStringLiteral("Data Nascita: ") +
                           (nascita.isValid() ? nascita.toString(QStringLiteral("dd/MM/yy")) : QString()),
                       QStringLiteral("Cod Fisc.: ") + s->codFisc}
        .join(QLatin1Char('\n'));
}

QString descriviVeicolo(const data::Database &db, qint64 idVeicolo)
{
    const auto s = leggiSchedaVeicolo(db, idVeicolo);
    if (!s)
        return {};
    return QStringList{QStringLiteral("Tipo Veicolo: ") + s->tipo, QStringLiteral("Marca: ") + s->marca,
                       QStringLiteral("Modello: ") + s->modello,
                       QStringLiteral("Targa: [") + s->targa + QLatin1Char(']')}
        .join(QLatin1Char('\n'));
}

QString descriviContratto(const data::Database &db, qint64 idNoleggio)
{
    const auto c = leggiContratto(db, idNoleggio);
    if (!c)
        return {};
    // An empty or invalid date, including a missing agreed return, shows as an empty value after
    // its label.
    auto breve = [](const QDate &d) {
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : QString();
    };
    return QStringList{QStringLiteral("Data uscita: ") + breve(c->dataUscita),
                       QStringLiteral("Rientro presunto: ") + breve(c->rientroPattuito.date()),
                       QStringLiteral("Tariffa: ") + c->tariffa.toCurrency(),
                       QStringLiteral("N. Giorni: ") + QString::number(c->perGiorni),
                       QStringLiteral("Totale: ") + c->totale.toCurrency()}
        .join(QLatin1Char('\n'));
}

// --- drivers ---

QList<Conducente> caricaConducenti(const data::Database &db, qint64 idNoleggio)
{
    // Ordered by key, so drivers appear in the order they were added.
    auto q = db.run(
        QStringLiteral("SELECT id_responsabile, legato_a, cognome_Nome, data_nascita, Luogo, tipo_doc, "
                       "numero, Tipo_Documento, Patente_N, Documento_Rilasciato_a, Patente_Rilasciata_a, "
                       "Cittadinanza FROM responsabile WHERE legato_a = ? ORDER BY id_responsabile"),
        {key(idNoleggio)});
    QList<Conducente> out;
    while (q.next()) {
        Conducente c;
        c.id = q.value(0).toLongLong();
        c.contratto = q.value(1).toLongLong();
        c.cognomeNome = q.value(2).toString();
        // A stored bare year is shown as the year; a full date is reformatted for display.
        c.dataNascita = nascitaConducenteDaDb(q.value(3));
        c.luogo = q.value(4).toString();
        c.tipoDoc = q.value(5).toString();
        c.numero = q.value(6).toString();
        c.tipoDocumento = q.value(7).toString();
        c.patenteN = q.value(8).toString();
        c.documentoRilasciatoA = q.value(9).toString();
        c.patenteRilasciataA = q.value(10).toString();
        c.cittadinanza = q.value(11).toString();
        out.append(c);
    }
    return out;
}

qint64 nuovoConducente(const data::Database &db, const Conducente &c)
{
    // The birth date is converted before the transaction, so a refused date writes nothing; with
    // false, an empty date is refused.
    const QVariant nascita = nascitaConducenteToDb(c.dataNascita, false);
    qint64 id = 0;
    db.transaction([&] {
        db.run(
            QStringLiteral("INSERT INTO responsabile (legato_a, cognome_Nome, data_nascita, Luogo, tipo_doc, "
                           "numero, Tipo_Documento, Patente_N, Documento_Rilasciato_a, Patente_Rilasciata_a, "
                           "Cittadinanza) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {key(c.contratto), c.cognomeNome, nascita, c.luogo, c.tipoDoc, c.numero,
             testoONull(c.tipoDocumento.toUpper()), testoONull(c.patenteN),
             testoONull(c.documentoRilasciatoA), testoONull(c.patenteRilasciataA),
             testoONull(c.cittadinanza)});
        id = db.lastInsertId();
        // Adding a driver changes what was sent for the contract, so it is marked for resending.
        daRicomunicare(db, c.contratto);
    });
    return id;
}

void modificaConducente(const data::Database &db, const Conducente &c)
{
    // With true, an emptied birth date cell is stored as "1980" instead of being refused.
    const QVariant nascita = nascitaConducenteToDb(c.dataNascita, true);
    db.transaction([&] {
        db.run(QStringLiteral(
                   "UPDATE responsabile SET cognome_Nome = ?, data_nascita = ?, Luogo = ?, tipo_doc = ?, "
                   "numero = ?, Tipo_Documento = ?, Patente_N = ?, Documento_Rilasciato_a = ?, "
                   "Patente_Rilasciata_a = ?, Cittadinanza = ? WHERE id_responsabile = ?"),
               {c.cognomeNome, nascita, c.luogo, c.tipoDoc, c.numero, testoONull(c.tipoDocumento.toUpper()),
                testoONull(c.patenteN), testoONull(c.documentoRilasciatoA), testoONull(c.patenteRilasciataA),
                testoONull(c.cittadinanza), key(c.id)});
        conducenteDaRicomunicare(db, c.id);
    });
}

void cancellaConducente(const data::Database &db, qint64 idResponsabile)
{
    db.transaction([&] {
        // Must come before the DELETE: the subquery reaches the contract through the driver row.
        conducenteDaRicomunicare(db, idResponsabile);
        db.run(QStringLiteral("DELETE FROM responsabile WHERE id_responsabile = ?"), {key(idResponsabile)});
    });
}

// --- attachments ---

QList<Allegato> caricaAllegati(const data::Database &db, qint64 idNoleggio)
{
    // Newest first by date; attachments with no date come last, then by key, newest first.
    auto q = db.run(
        QStringLiteral("SELECT ID_PDF, ID_Relazione_pdf_contratto, Data, Percorso FROM Lega_PDF "
                       "WHERE ID_Relazione_pdf_contratto = ? ORDER BY Data DESC NULLS LAST, ID_PDF DESC"),
        {key(idNoleggio)});
    QList<Allegato> out;
    while (q.next())
        out.append(Allegato{q.value(0).toLongLong(), q.value(1).toLongLong(), f::dateFromDb(q.value(2)),
                            q.value(3).toString()});
    return out;
}

qint64 aggiungiAllegato(const data::Database &db, qint64 idNoleggio, const QDate &data,
                        const QString &percorso)
{
    qint64 id = 0;
    db.transaction([&] {
        db.run(QStringLiteral(
                   "INSERT INTO Lega_PDF (ID_Relazione_pdf_contratto, Data, Percorso) VALUES (?, ?, ?)"),
               {key(idNoleggio), f::dateToDb(data), percorso});
        // Read inside the transaction, right after the insert, so it is the key of the row just
        // added.
        id = db.lastInsertId();
    });
    return id;
}

void cancellaAllegato(const data::Database &db, qint64 idPdf)
{
    db.transaction([&] { db.run(QStringLiteral("DELETE FROM Lega_PDF WHERE ID_PDF = ?"), {key(idPdf)}); });
}

QList<Allegato> allegatiDelFile(const data::Database &db, const QString &percorso)
{
    // An empty path matches nothing, including rows whose Percorso is empty.
    if (percorso.isEmpty())
        return {};
    // Paths are compared as files, not as texts: "a/./b", "a//b" and a link to the file are the same
    // file, and deleting it through one would take it from the others.
    const QString pulito = QDir::cleanPath(percorso);
    // canonicalFilePath is empty for a file that does not exist, so a missing file is matched only
    // by its cleaned text.
    const QString canonico = QFileInfo(percorso).canonicalFilePath();
    auto stessoFile = [&](const QString &altro) {
        if (altro.isEmpty())
            return false;
        // Example: "a//b/./c.pdf" and "a/b/c.pdf" clean to the same text and match without
        // touching the disk.
        if (QDir::cleanPath(altro) == pulito)
            return true;
        return !canonico.isEmpty() && QFileInfo(altro).canonicalFilePath() == canonico;
    };
    // Every attachment row is read and filtered here, since the comparison needs the file system
    // and cannot run in SQL.
    auto q = db.run(QStringLiteral("SELECT ID_PDF, ID_Relazione_pdf_contratto, Data, Percorso FROM Lega_PDF "
                                   "ORDER BY ID_PDF"));
    QList<Allegato> out;
    while (q.next()) {
        const QString p = q.value(3).toString();
        if (stessoFile(p))
            out.append(
                Allegato{q.value(0).toLongLong(), q.value(1).toLongLong(), f::dateFromDb(q.value(2)), p});
    }
    return out;
}

} // namespace rental
