#pragma once

#include "data/impegni.h"
#include "rental/contract.h"
#include "rental/griglia.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace data {
class Database;
}

// Every statement of the rental windows on Noleggio_Veicolo, Agenda, the vehicle's Impegnato and
// Km_Iniziali, responsabile and Lega_PDF, plus the reads of the pairing window and of the list's
// detail tabs. No widgets. Each save that touches several tables runs in one transaction: it
// happens whole or not at all. A save the program will not do throws rental::Refused (nothing
// written); an engine failure throws data::EngineError (nothing written either).
namespace rental {

// --- pairing window (Collega) ---

// Customer grid MSFlexGrid1(0): 15 columns.
enum ColonnaCliente : int {
    CliVuota = 0,
    CliCliente = 1,
    CliVia = 2,
    CliCitta = 3,
    CliTelefono = 4,
    CliCellulare = 5,
    CliEmail = 6,
    CliNonUsata = 7,
    CliSesso = 8,
    CliNatoIl = 9,
    CliProfessione = 10,
    CliFoto = 11,
    CliNote = 12,
    CliCodFisc = 13,
    CliId = 14,
    NumColonneClienti = 15,
};
// Vehicle grid MSFlexGrid1(1): 12 columns, the last one the next booking of the vehicle.
enum ColonnaVeicolo : int {
    VeiIdRel = 0,
    VeiTipo = 1,
    VeiMarca = 2,
    VeiModello = 3,
    VeiTarga = 4,
    VeiAnno = 5,
    VeiKm = 6,
    VeiNotes = 7,
    VeiAltro = 8,
    VeiDataArrivo = 9,
    VeiId = 10,
    VeiPrenotato = 11, // "Prenotato dal dd/mm/yyyy HH:mm", "" without a booking ahead
    NumColonneVeicoli = 12,
};

// Customers whose name or mobile number contains `testo` (every character literal, apostrophes
// included), by name; an empty text lists everybody. The cells as the pairing grid shows them.
Griglia cercaClienti(const data::Database &db, const QString &testo);
// Vehicles whose make or plate contains `testo`, by make; an empty text lists the whole fleet.
// The plate of an engaged vehicle is styled red with yellow bold text. A vehicle with an active
// booking not yet over at `adesso` says when the next one starts in VeiPrenotato, that cell light
// blue, and its plate light blue too unless it is engaged (red says more: it is out now).
Griglia cercaVeicoli(const data::Database &db, const QString &testo,
                     const QDateTime &adesso = QDateTime::currentDateTime());
// The engaged flag of one vehicle (false for a vehicle that does not exist).
bool veicoloImpegnato(const data::Database &db, qint64 idVeicolo);
// Whether vehicle `idVeicolo` can leave on a new contract at `adesso`: a booking or a maintenance
// stop holding it in the first minute of the rental (or the last free vehicle of its type, wanted
// by a booking of the type) keeps it in; the refusal names what holds it. Its open contracts are
// the engaged flag's business. The whole period up to the agreed return is checked again when the
// contract is saved (nuovoContratto).
data::impegni::Esito liberoPerPartire(const data::Database &db, qint64 idVeicolo, const QDateTime &adesso);

// Banner texts of the pairing window, from a grid row: "NAME, STREET, TOWN" and
// "TYPE, MAKE, MODEL, PLATE", upper case.
QString bannerCliente(const Griglia &clienti, int riga);
QString bannerVeicolo(const Griglia &veicoli, int riga);

// --- contract window (Dettaglio_noleggio) ---

std::optional<Contratto> leggiContratto(const data::Database &db, qint64 id);
// The vehicle's extras from Estensione_Veicolo (nullopt when it has none).
std::optional<Franchigie> leggiFranchigie(const data::Database &db, qint64 idVeicolo);
// The customer's name, "" when missing.
QString nomeCliente(const data::Database &db, qint64 idCliente);
// "Make Model Plate", "" when missing.
QString nomeVeicolo(const data::Database &db, qint64 idVeicolo);

// New contract ("Salva" in "Uscita Veicolo"): inserts the contract (open, Uscita false, Per_Ore =
// Per_Giorni), engages its vehicle and writes its Agenda entry at the agreed return (customer name,
// "Make Model Plate"); returns the key the insert produced. Refused when the vehicle is engaged
// meanwhile (another desk or window took it) or does not exist, and when a booking or a maintenance
// stop holds it (or its type has no vehicle left) between the exit and the agreed return, naming it.
// A contract made from booking `idPrenotazione` marks it converted and linked, in the same
// transaction (refused when the booking is no longer active).
qint64 nuovoContratto(const data::Database &db, const Contratto &c, qint64 idPrenotazione = 0);

// Modification ("Risalva"): rewrites the contract's fields (not the return date and hour, Per_Ore,
// Uscita, Consegnata, the ids; the excess-kilometre charge's record included), moves its Agenda entry to the
// agreed return (making one when it has none) and, when Km Finali is recorded (not 0), sets the vehicle's
// Km_Iniziali to it. A contract already communicated to the police (cargos_invii "inviato") is marked to
// be communicated again (Da_rinviare), in the same transaction. Refused when the final kilometres are
// below the starting ones, when the contract is gone or already closed.
void modificaContratto(const data::Database &db, const Contratto &c);

// Vehicle return ("Consegna Veicolo"): writes the return date, hour and declaration, closes the
// contract and frees its vehicle (unless another open contract holds it). A final reading
// `kmFinali` other than 0 is written too, with the kilometres driven, and becomes the vehicle's
// Km_Iniziali, all in the same transaction; 0 leaves the recorded reading as it is. Refused (nothing
// written) for an invalid return date or one before 1900, for a final reading below the contract's
// starting one and for a contract that is gone or already closed.
void consegnaVeicolo(const data::Database &db, qint64 id, const QDate &dataRientro, const QTime &oraRientro,
                     const QString &dichiaro, qint64 kmFinali = 0);

// Extension ("Salva" in "Prolungamento Contratto"): inserts `nuovo` as a new open contract for the
// old one's customer and vehicle, keeps the vehicle engaged, moves the old contract's Agenda entry
// to the new agreed return and links it to the new contract, closes the old contract and copies the
// drivers listed in `conducentiDaCopiare` (their id_responsabile) to the new one. Returns the new
// key. Refused when the old contract is gone or already closed.
qint64 prolungaContratto(const data::Database &db, qint64 vecchioId, const Contratto &nuovo,
                         const QList<qint64> &conducentiDaCopiare);

// Deletion ("Cancella Noleggio"): deletes the contract and its Agenda entry; frees its vehicle only
// when the contract was still open (and no other open contract holds the vehicle). Its drivers and
// attachments stay in their tables. A contract that does not exist deletes nothing.
void cancellaContratto(const data::Database &db, qint64 id);

// --- detail tabs of the contract list (Carica_noleggi) ---

// The "Cliente" tab: texts as shown (dates "dd/mm/yyyy", commas in the notes turned into spaces,
// all but name and birthplace trimmed), plus the two image paths.
struct SchedaCliente
{
    QString cliente, natoA, natoIl, citta, via, codFisc, cartaCredito, scadenzaCC, cellulare, email;
    QString patente, categoria, rilasciataDa, rilasciataIl, scadenzaPatente, note, cartaIdentita,
        scadenzaIdentita;
    QString foto, foto2;
    QString telefono;
};
std::optional<SchedaCliente> leggiSchedaCliente(const data::Database &db, qint64 idCliente);

// The " Veicolo" tab: "Marca Modello", plate, capacity, km, "Impegnato"/"Libero", other details;
// plus type, make and model apart for the extension window's description.
struct SchedaVeicolo
{
    QString marcaModello, targa, cilindrata, km, stato, altro;
    QString tipo, marca, modello;
    bool impegnato = false;
};
std::optional<SchedaVeicolo> leggiSchedaVeicolo(const data::Database &db, qint64 idVeicolo);

// The " Noleggio" tab reads the contract with leggiContratto and shows schedaNoleggio().

// --- extension window (prolunga): the three descriptions, one line each (joined by "\n") ---
QString descriviCliente(const data::Database &db, qint64 idCliente);
QString descriviVeicolo(const data::Database &db, qint64 idVeicolo);
QString descriviContratto(const data::Database &db, qint64 idNoleggio);

// --- additional drivers (responsabile) ---
// Adding, correcting or deleting a driver of a contract already communicated to the police marks the
// contract to be communicated again, in the same transaction.

// The drivers of a contract in the order they were added.
QList<Conducente> caricaConducenti(const data::Database &db, qint64 idNoleggio);
// Adds a driver to contract `c.contratto` and returns its key. The birth date must be a real
// "dd/mm/yyyy" date (Refused otherwise, box "Text1(1)"); names and documents are stored as typed.
qint64 nuovoConducente(const data::Database &db, const Conducente &c);
// Rewrites driver `c.id` from a corrected grid row: an emptied birth date is stored as "1980"; a
// birth date that is neither empty nor a real date is refused (nothing written).
void modificaConducente(const data::Database &db, const Conducente &c);
void cancellaConducente(const data::Database &db, qint64 idResponsabile);

// --- attachments (Lega_PDF) ---

struct Allegato
{
    qint64 id = 0;        // ID_PDF
    qint64 contratto = 0; // ID_Relazione_pdf_contratto
    QDate data;
    QString percorso;
};
// The contract's attachments, newest first.
QList<Allegato> caricaAllegati(const data::Database &db, qint64 idNoleggio);
qint64 aggiungiAllegato(const data::Database &db, qint64 idNoleggio, const QDate &data,
                        const QString &percorso);
// Removes the record only; the file is the window's business.
void cancellaAllegato(const data::Database &db, qint64 idPdf);
// The attachments, of any contract, whose file is the one at `percorso` (the same path, or another
// path to the same file): a file still listed here must not be deleted with another attachment.
QList<Allegato> allegatiDelFile(const data::Database &db, const QString &percorso);

} // namespace rental
