#pragma once

#include "rental/griglia.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace data {
class Database;
}

// The contract list (Carica_noleggi): its 34-column layout as data and the queries that feed it.
// The window hands the Lista to its grid model in one go and writes the three counters; the
// deadline searches reuse contrattiPerId() to show given contracts in the same row format.
namespace rental::lista {

enum Colonna : int {
    ColMarcatore = 0, // "C" on pink for a closed contract, empty on green for an open one
    ColCliente = 1,
    ColVia = 2,
    ColCitta = 3,
    ColTelefono = 4,
    ColCellulare = 5,
    ColCodFisc = 6,
    ColDataUscita = 7,
    ColOraUscita = 8,
    ColKmInizio = 9,
    ColRientroPattuito = 10,
    ColDataRientro = 11,
    ColOraRientro = 12,
    ColKmFinali = 13,
    ColKmPercorsi = 14,
    ColDichiaro = 15,
    ColTariffa = 16,
    ColGiorni = 17,
    ColSpese = 18,
    ColTotale = 19,
    ColPagamento = 20,
    ColSaldo = 21,
    ColDeposito = 22,
    ColIl = 23,
    ColMezzo = 24,
    ColMarca = 25,
    ColModello = 26,
    ColTarga = 27,
    ColUscita = 28,
    ColConsegnata = 29,
    ColIdCliente = 30,
    ColIdNoleggio = 31,
    ColIdVeicolo = 32,
    ColAltro = 33,
    NumColonne = 34,
};

// How a column's value is written.
enum class Formato {
    Testo,   // as stored
    Data,    // "dd/mm/yyyy"; the empty contract date shows as an empty cell
    DataOra, // "dd/mm/yyyy HH:mm"
    Ora,     // "HH:mm"
    Numero,  // whole number
    Valuta,  // "€ 1.234,50"
    SiNo,    // "Sì" / "No"
};

struct ColonnaLayout
{
    QString intestazione;
    int larghezza = 0; // twips; 0 = hidden, the value kept
    Qt::Alignment allineamento;
    Formato formato = Formato::Testo;
};

// Column by column (popola_griglia); every data row is kAltezzaRiga twips high.
const std::array<ColonnaLayout, NumColonne> &layout();
QStringList intestazioni();
inline constexpr int kAltezzaRiga = 450;

// Tooltip of the grid.
QString tooltipGriglia();

struct Contatori
{
    int totali = 0;
    int inEssere = 0; // open
    int chiusi = 0;
};

struct Lista
{
    Griglia griglia; // NumColonne columns, data rows only
    Contatori contatori;
};

// The text search (carica_clienti): contracts whose customer name or plate contains `testo` (every
// character literal), open ones first, each group by customer name; an empty text lists them all.
// A contract whose customer or vehicle row is missing drops out, as in every joined list.
Lista cercaContratti(const data::Database &db, const QString &testo);

// The given contracts, in the order given (ids that do not exist are skipped), in the same row
// format: the entry the deadline searches use to show their result in the list.
Lista contrattiPerId(const data::Database &db, const QList<qint64> &ids);

// The searches of the fine notices, in the same row format ordered by customer name, a closed
// contract marked "*" in column 0 and no colours. By date: the contracts that had their vehicle on
// `data` - out on or before it and back on or after it, or not back yet; an extended contract only
// until the day before its successor on the vehicle went out. By plate: every contract of
// the vehicle with exactly that plate.
Lista contrattiPerDataMulta(const data::Database &db, const QDate &data);
Lista contrattiPerTargaMulta(const data::Database &db, const QString &targa);

// True when the row of `griglia` is a closed contract (column 29 "Sì").
bool rigaChiusa(const Griglia &griglia, int riga);

} // namespace rental::lista
