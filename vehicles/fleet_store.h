#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace data {
class Database;
}

// The fleet in Veicoli_anagrafica and the per-vehicle contract extras in Estensione_Veicolo.
// No widgets here: the registry window calls these, and they are tested without windows. Every
// function that reads or writes takes the database it works on.
namespace vehicles::fleet {

// What the police communication tells of a vehicle besides its type, make, model and plate.
struct DatiComunicazione
{
    QString colore;
    std::optional<bool> gps;          // satellite tracker; none = not said (Gps -1 / 0 / NULL)
    std::optional<bool> bloccoMotore; // engine immobiliser (Blocco_Motore)
};

struct Vehicle
{
    qint64 id = 0;
    QString tipo;       // Tipo_Veicolo
    QString marca;      // Marca
    QString modello;    // Modello
    QString targa;      // Targa
    QString cilindrata; // Cilindrata
    qint64 km = 0;      // Km_Iniziali
    QString notes;      // Notes
    QString altro;      // Altro
    QDate dataArrivo;   // Data_Arrivo (invalid = none)
    bool impegnato = false;
    DatiComunicazione polizia;
};

// Field lengths of the registry, as the entry boxes limit them.
inline constexpr int kMaxTipo = 50;
inline constexpr int kMaxMarca = 35;
inline constexpr int kMaxModello = 40;
inline constexpr int kMaxCilindrata = 4;
inline constexpr int kMaxTarga = 12;
inline constexpr int kMaxKm = 10;
inline constexpr int kMaxNotes = 100;
inline constexpr int kMaxAltro = 255;

// Every vehicle, by make regardless of case (carica_Veicoli).
QList<Vehicle> loadAll(const data::Database &db);
// The vehicles whose `field` ("Marca", "Modello" or "Targa") contains `text` in any case (accented
// letters included), ordered on that field regardless of case
// (cerca_ana). Any other field name gives an empty list.
QList<Vehicle> search(const data::Database &db, const QString &field, const QString &text);
// Inserts a vehicle (its communication data included) and returns its new key; `impegnato` is not written (a
// new vehicle is free).
qint64 insert(const data::Database &db, const Vehicle &v);
// Rewrites the grid's fields of an existing vehicle; `impegnato` and the communication data (edited
// in the details window, see saveDettagli) are left as they are.
void update(const data::Database &db, const Vehicle &v);
// Deletes the vehicle row only: its contracts, interventions and extras stay.
void remove(const data::Database &db, qint64 id);
// Clears the engaged flag (Sblocca).
void unlock(const data::Database &db, qint64 id);
std::optional<Vehicle> find(const data::Database &db, qint64 id);

// --- the grid texts ---

// Kilometres as the full list shows them ("#,##0", Italian grouping: 12345 -> "12.345").
QString formatKm(qint64 km);
// Reads a kilometre text typed in the grid or the entry box: digits, optionally grouped by full
// stops ("12.345"); an empty text is 0. nullopt for anything else (letters, decimals, signs).
std::optional<qint64> parseKm(const QString &text);
// Reads an arrival date typed in the grid: "dd/mm/yyyy", also with one-digit day or month or a
// two-digit year (00-29 -> 2000s). An empty text is no date (valid, invalid QDate).
// nullopt for a text that is not a real date.
std::optional<QDate> parseArrivalDate(const QString &text);

// The grid row texts of columns 1 to 9 (tipo, marca, modello, targa, cilindrata, km, notes, altro,
// data arrivo) turned into a vehicle with key `id`. On failure returns the Italian message to show
// and, in `badColumn`, the grid column at fault (1..9).
struct RowCheck
{
    std::optional<Vehicle> vehicle;
    QString message;
    int badColumn = 0;
};
RowCheck vehicleFromRow(qint64 id, const QStringList &cols1to9);
// The message for a single grid cell (empty when the text is acceptable for that column).
QString checkCell(int col, const QString &text);

// --- contract extras (Estensione_Veicolo) ---

struct Extras
{
    QString kmEccedenza;
    QString franchigiaRca;
    QString franchigiaCasco;
    QString franchigiaFurto;
    // Kilometres included per rental day; none = unlimited.
    std::optional<qint64> kmInclusi{};
};

std::optional<Extras> loadExtras(const data::Database &db, qint64 vehicleId);
// Writes the vehicle's extras so that exactly one row is left for it, whatever was there before.
void saveExtras(const data::Database &db, qint64 vehicleId, const Extras &extras);
// The details window's "Conferma": the extras as saveExtras writes them and the vehicle's communication
// data, in one transaction.
void saveDettagli(const data::Database &db, qint64 vehicleId, const Extras &extras,
                  const DatiComunicazione &polizia);

// The three-state choices as their lists show them: "" not said, "Sì", "No".
QString testoSiNo(std::optional<bool> v);
std::optional<bool> siNoDaTesto(const QString &testo);

} // namespace vehicles::fleet
