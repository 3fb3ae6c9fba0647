#pragma once

#include <QString>

class QDateTime;

#include <functional>

namespace data {
class Database;
}

// The backup copy and the restore of the archive. No window here: each operation returns what
// happened and the window tells the operator.
namespace app::options {

// What the operator is told on an archive on the server: its copies are made there, not here.
QString messaggioCopieSulServer(const data::Database &db);

// The name the copies carry on the backup medium.
inline constexpr const char *kNomeCopia = "DB_LEGALE.MDB";

struct EsitoCopia
{
    bool riuscita = false;
    QString errore;     // Italian, when not riuscita
    QString precedente; // where the copy already at `destinazione` is kept, when there was one
};

// "&Copia": the archive open on `db` into `destinazione` with the engine's online backup, so the copy is
// a complete and consistent archive even while the program (or another one) writes to it. A copy
// already there is kept beside it under the date it was written (DB_LEGALE_2024-05-01_15-30-12.MDB):
// the medium may hold the only sound copy, and the archive copied now may already be damaged. When
// the new copy cannot be written, the one there stays as it was. An archive on the server is not
// copied (messaggioCopieSulServer).
EsitoCopia copiaArchivio(const data::Database &db, const QString &destinazione);

enum class StatoRipristino {
    Ripristinato, // the archive now holds the chosen copy and is open
    Rifiutato,    // nothing was changed: the archive in use is the one there before
    Annullato,    // the copy was put in, failed to open, and the archive before it was put back
    Compromesso,  // as Annullato, but putting the archive back failed too: see copiaDiSicurezza
    Rinuncia,     // primaDelCambio said no: nothing was changed
};

struct EsitoRipristino
{
    StatoRipristino stato = StatoRipristino::Rifiutato;
    QString errore;           // Italian, when not Ripristinato
    QString copiaDiSicurezza; // the copy of the archive as it was before the restore
};

// `base` + `suffisso` in `cartella`, or with "_2", "_3" ... after `base` when that file exists: a
// name that takes the place of no file.
QString nomeLibero(const QString &cartella, const QString &base, const QString &suffisso);

// The file beside the archive that keeps it as it was before a restore made at `quando`:
// db_legale_prima_del_ripristino_2024-05-01_15-30-12.mdb, with a counter when a copy of that same
// second is there already. Each restore keeps its own: a second restore never overwrites the copy
// of the first, which may be the only one left of the archive the business worked on.
QString copiaDiSicurezza(const QString &archivio, const QDateTime &quando);

// "&Ripristina": replaces the archive open on `db` (the shared connection) with the copy `sorgente`.
// The copy is checked first (a broken file or one that is not an archive of the program is refused,
// touching nothing); the archive is then saved aside (copiaDiSicurezza), the connection closed, the copy
// put in its place and the connection opened on it again. If anything fails after the connection was
// closed, the saved archive is put back and opened. `verificaDopo` runs on the reopened connection
// (throwing data::EngineError counts as a failure); tests use it to fail that last step. An archive on
// the server is refused, untouched (messaggioCopieSulServer). `primaDelCambio` runs once the copy is
// known to be sound and before anything changes: the windows holding rows of the archive close there;
// false leaves everything as it was (Rinuncia).
EsitoRipristino ripristinaArchivio(data::Database &db, const QString &sorgente,
                                   const std::function<void(const data::Database &)> &verificaDopo = {},
                                   const std::function<bool()> &primaDelCambio = {});

} // namespace app::options
