#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace data {
class Database;
}

// The few one-row tables the options window keeps: the receipt heading lines (Settaggi_fissi) and the
// three counters (Num_fatture, Num_Preventivi, Aliquota).
namespace app::options::store {

inline constexpr int kRigheIntestazione = 5;

struct Intestazione
{
    qint64 id = 0;     // ID_Settaggi
    QStringList righe; // Prima_Riga .. Quinta_Riga
};

// The first row of Settaggi_fissi (lowest key), or nothing when the table is empty.
std::optional<Intestazione> leggiIntestazione(const data::Database &db);
// Stores the five lines into the row `id`. When that row does not exist (an empty table, id 0, or the
// row deleted meanwhile) a new row is inserted instead, so the lines are never lost. Returns the key of
// the row written. Throws EngineError.
qint64 salvaIntestazione(const data::Database &db, qint64 id, const QStringList &righe);

enum class Contatore { NumeroFattura, NumeroPreventivo, Iva };

// The counter's value in the first row of its table, as text; empty when the table is empty.
QString leggiContatore(const data::Database &db, Contatore c);
// Stores `testo` as the counter's value. The table has one row; an empty table gets it. A text that
// is not a whole number (blanks around it are dropped) is not stored. Returns true when stored.
bool salvaContatore(const data::Database &db, Contatore c, const QString &testo);

} // namespace app::options::store
