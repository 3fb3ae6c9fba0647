#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace data {
class Database;
}

// The reads of the two deadline windows: the contract searches by period, plate and customer, the
// lists that help typing, the agreed returns of a year and the contracts due back on one day. Every
// search joins the contract with its customer and its vehicle (inner joins), so a contract whose
// customer or vehicle row is gone is never listed. Nothing here writes.
namespace deadlines {

// --- the three result grids of the search window: 15 columns ---
enum Colonna : int {
    ColVuota = 0,
    ColCliente = 1,
    ColVia = 2,
    ColTelefono = 3,
    ColCellulare = 4,
    ColDataUscita = 5,
    ColOraUscita = 6,
    ColTipoVeicolo = 7, // kept empty and hidden
    ColMarca = 8,
    ColModello = 9,
    ColTarga = 10,
    ColRientroPattuito = 11,
    ColIdNoleggio = 12,
    ColIdCliente = 13,
    ColIdVeicolo = 14,
    NumColonne = 15,
};

// Rows of a search or of a day list, cell texts row by row, ready for a grid model.
struct Righe
{
    int righe = 0;
    int colonne = 0;
    std::vector<QString> celle;
    std::vector<bool> consegnata; // per row: the contract is returned

    const QString &testo(int riga, int colonna) const { return celle[size_t(riga) * colonne + colonna]; }
};

// Period search: with `contrattoAttivo` the open contracts whose agreed return falls from `da` to `a`,
// whole days (every hour of `a` included, nothing of the day after); without it the returned
// contracts whose actual return date falls in the same days. Ordered by agreed return.
Righe contrattiInScadenza(const data::Database &db, const QDate &da, const QDate &a, bool contrattoAttivo);
// Plate search: the contracts of the vehicle whose plate is exactly `targa` (surrounding blanks
// ignored), open ones with `contrattoAttivo`, returned ones without it. Ordered by agreed return.
Righe contrattiPerTarga(const data::Database &db, const QString &targa, bool contrattoAttivo);
// Customer search: the contracts still in force (not returned) of every customer whose name contains
// `cliente` (any case, every character literal). Ordered by agreed return. `inEssere` names the
// check box: both states list the contracts in force (see the window).
Righe contrattiPerCliente(const data::Database &db, const QString &cliente, bool inEssere);

// Pickups search: the active bookings whose pickup falls from `da` to `a`, whole days, by pickup, in
// the layout of the grids above: the customer (the registry's, else the walk-in name; the phone left
// with the booking first), the pickup as exit date and hour, the vehicle (a booking of a type, with
// no vehicle yet: the type under "Marca" and "da assegnare" under "Targa"), the end of the booking
// as agreed return. No contract: the contract column stays empty.
Righe ritiriPrenotati(const data::Database &db, const QDate &da, const QDate &a);

// The lists that help typing (leggi_clienti): every distinct plate and customer name, ascending.
QStringList targhe(const data::Database &db);
QStringList clienti(const data::Database &db);

// --- the deadline grid ---

// One contract due back in the year shown: the day of its agreed return and whether it is returned.
struct Scadenza
{
    QDate giorno;
    bool consegnata = false;
};
// The contracts whose agreed return falls in `anno` (1 January 00:00 to 31 December 23:59), by
// agreed return.
std::vector<Scadenza> scadenzeAnno(const data::Database &db, int anno);

// The days of `anno` on which an active booking is to be picked up, one per pickup, by pickup.
std::vector<QDate> ritiriAnno(const data::Database &db, int anno);

// The day list: 12 columns.
enum ColonnaGiorno : int {
    GioMarcatore = 0,
    GioCliente = 1,
    GioDataNascita = 2,
    GioCellulare = 3,
    GioMarca = 4,
    GioModello = 5,
    GioTarga = 6,
    GioDataUscita = 7,
    GioRientro = 8,
    GioGiorni = 9,
    GioIdCliente = 10,
    GioIdVeicolo = 11,
    NumColonneGiorno = 12,
};
// The contracts due back on `giorno` (any hour of it), by agreed return and then actual return. The
// marker column holds "C" for a returned contract.
Righe contrattiDelGiorno(const data::Database &db, const QDate &giorno);
// The active bookings picked up on `giorno`, by pickup, in the day list's columns: marker "P", the
// pickup under "Data Uscita" and the booking's end under the return, both with their hour, the
// days booked; the vehicle as in ritiriPrenotati.
Righe ritiriDelGiorno(const data::Database &db, const QDate &giorno);

} // namespace deadlines
