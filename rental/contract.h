#pragma once

#include "data/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <stdexcept>

// The rental contract as the program handles it: typed values (dates, hours, exact money, whole
// kilometres) between the contract window's text boxes and the table Noleggio_Veicolo. The window
// turns its boxes into a Modulo, daModulo() checks and converts it, the store writes the Contratto.
namespace rental {

// An operation the program will not do, with the Italian message the window shows and, when the
// fault is in one box, that box's objectName so the window can put the focus back on it. Whatever
// threw it has written nothing.
class Refused : public std::runtime_error
{
public:
    explicit Refused(const QString &message, const QString &box = {},
                     const QString &title = QStringLiteral("Tarvio 1.1"));
    QString message() const { return m_message; }
    QString box() const { return m_box; }
    QString title() const { return m_title; }

private:
    QString m_message;
    QString m_box;
    QString m_title;
};

// The three uses of the contract window, told apart by its mode banner.
enum class Modo {
    Uscita,        // "Uscita Veicolo": a new contract from the pairing window
    Consegna,      // "Consegna Veicolo": a saved contract, modified ("Risalva") or returned
    Prolungamento, // "Prolungamento Contratto": the extension of an open contract
};
QString testoModo(Modo m);
std::optional<Modo> modoDaTesto(const QString &banner);

// The vehicle's contract extras, kept as typed ("0,25", "10%", "1.000,00").
struct Franchigie
{
    QString kmEccedenza;     // KM_Eccedenza
    QString franchigiaRca;   // Franchigia_RCA
    QString franchigiaCasco; // Franchigia_Casco
    QString franchigiaFurto; // Franchigia_Furto
    // Km_Inclusi: kilometres included per rental day; none = unlimited.
    std::optional<qint64> kmInclusi{};
    bool operator==(const Franchigie &) const = default;
};

// One row of Noleggio_Veicolo.
struct Contratto
{
    qint64 id = 0;        // Id_Noleggio; 0 = not saved yet
    qint64 idVeicolo = 0; // Id_Rel_Noleggio
    qint64 idCliente = 0; // Id_relazione_cliente

    QDate dataUscita;          // Data_Uscita
    QTime oraUscita;           // Ora_Uscita
    qint64 kmInizio = 0;       // Km_Inizio
    QDateTime rientroPattuito; // Data_ora_Rientro_pattuito; invalid = not agreed (stored as the zero date)

    QDate dataRientro;   // Data_Rientro_Effettivo; invalid = not returned (stored as the zero date)
    QTime oraRientro;    // Ora_Rientro_effettivo; invalid = not returned (stored as "00:00")
    qint64 kmFinali = 0; // Km_Finali; 0 = not recorded
    qint64 kmPercorsi = 0;
    QString dichiaroChe; // Dichiaro_che

    data::Money tariffa; // Tariffa_Noleggio
    qint64 perGiorni = 0;
    qint64 perOre = 0; // written equal to perGiorni by a new contract, never read
    data::Money speseAccessorie;
    data::Money totale;
    QString modalitaPagamento;
    data::Money caparra;
    data::Money saldo;    // Saldo_alla_consegna
    data::Money deposito; // Deposito_Cauzionale
    QDate il;             // date of the deposit
    QString mezzo;

    bool uscita = false; // written false, never set
    bool consegnata = false;

    QString luogoRitiro;
    QString luogoRiconsegna;
    QString serbatoio; // "3/4"
    Franchigie franchigie;
    // Addebito_Km: the excess-kilometre charge the return put into speseAccessorie; none = no charge
    // added yet. A new charge replaces it there instead of adding to it.
    std::optional<data::Money> addebitoKm{};

    bool isOpen() const { return !consegnata; }
};

// An additional driver (table responsabile).
struct Conducente
{
    qint64 id = 0;        // id_responsabile
    qint64 contratto = 0; // legato_a
    QString cognomeNome;
    // As the grids show it: "dd/mm/yyyy" for a real date; a stored value that is not a date the
    // program wrote (the "1980" of an emptied grid cell) as it stands.
    QString dataNascita;
    QString luogo;
    QString tipoDoc;
    QString numero;
    // For the police communication: the platform's document type code ("IDENT", "PATEN", ...), the
    // licence number and the places (texts as the registry writes them) the document and the licence
    // were issued in, the citizenship. Empty = not said.
    QString tipoDocumento;
    QString patenteN;
    QString documentoRilasciatoA;
    QString patenteRilasciataA;
    QString cittadinanza;
};

// --- the contract window's boxes ---

// The texts of the contract window's boxes, one member per box (objectName in the comment).
struct Modulo
{
    QString dataUscita;      // Text1(0)
    QString oraUscita;       // Text1(1)
    QString kmIniziali;      // Text1(2)
    QString rientroPattuito; // Text1(3) "dd/mm/yyyy HH:mm"
    QString dataRientro;     // Text1(4)
    QString oraRientro;      // Text1(5)
    QString kmFinali;        // Text1(6)
    QString kmPercorsi;      // Text1(7)
    QString dichiaro;        // Text1(8)
    QString serbatoio;       // Text1(9)

    QString tariffa;         // Text2(0)
    QString giorni;          // Text2(1)
    QString spese;           // Text2(2)
    QString totale;          // Text2(3)
    QString pagamento;       // Text2(4)
    QString caparra;         // Text2(5)
    QString saldo;           // Text2(6)
    QString deposito;        // Text2(7)
    QString il;              // Text2(8)
    QString mezzo;           // Text2(9)
    QString luogoRitiro;     // Text2(10)
    QString luogoRiconsegna; // Text2(11)

    QString kmEccedenza;     // Text3(0)
    QString franchigiaRca;   // Text3(1)
    QString franchigiaCasco; // Text3(2)
    QString franchigiaFurto; // Text3(3)
    QString kmInclusi;       // Text3(4), empty = unlimited
};

// The boxes of a freshly loaded window: exit today at the current minute, agreed return today at
// the current whole hour, amounts "0,00", days "0", return hour "00:00", final km "0".
Modulo moduloIniziale(const QDateTime &adesso);

// A stored contract in the boxes (leggiContratto): amounts and extras "#,##0.00" (extras
// that are not amounts stay as typed), agreed return "dd/mm/yyyy HH:mm", the empty return date
// "0.00.00".
Modulo aModulo(const Contratto &c);

// The boxes turned into a contract (ids left 0: the window sets them). Empty boxes take the
// documented defaults (agreed return and return date: none; return hour "00:00"; down payment,
// balance and deposit 0; deposit date `oggi`). A text the program cannot read - a malformed date or
// hour, a date before 1900, an amount that is not one, a fuel level outside 0/4..4/4, final
// kilometres below the starting ones - and an agreed return dated before the exit (negative days)
// give no contract but the Italian message and the objectName of the box at fault.
struct EsitoModulo
{
    std::optional<Contratto> contratto;
    QString messaggio;
    QString box;
};
EsitoModulo daModulo(const Modulo &m, const QDate &oggi);

// True when the exit date and hour are both empty: the documented saves then do nothing at all.
bool moduloSenzaUscita(const Modulo &m);

// The return data of "Consegna Veicolo": a box still showing the empty date "0.00.00" means now
// (today, the current time); an empty return-date box or an unreadable text is refused.
struct EsitoRientro
{
    QDate data;
    QTime ora;
    QString messaggio; // empty when accepted
    QString box;
    bool ok() const { return messaggio.isEmpty(); }
};
EsitoRientro rientroDaModulo(const QString &dataRientro, const QString &oraRientro, const QDateTime &adesso);

// The values of the list's " Noleggio" tab, in the order of its labels (Data Uscita ... Franchigia
// Furto: 26 texts); the six amounts in the currency format.
QStringList schedaNoleggio(const Contratto &c);

// A date a contract can hold: from 1 January 1900 on (the day before is the engine's "no date").
bool dataContrattoAccettabile(const QDate &d);
// "ATTENZIONE!! <quale> NON PUO' ESSERE ANTERIORE AL 01/01/1900", `quale` naming the date.
QString messaggioDataAnteriore(const QString &quale);
// The refusal of an agreed return dated before the exit.
QString messaggioRientroPrimaUscita();

// Texts of the kinds the boxes and lists share.
QString testoKm(qint64 km);                 // "12345"
QString testoData(const QDate &d);          // "dd/mm/yyyy", "" for none
QString testoDataContratto(const QDate &d); // as testoData, the zero/empty date as "0.00.00"

} // namespace rental
