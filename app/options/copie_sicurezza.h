#pragma once

#include <QString>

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
    QString errore; // Italian, when not riuscita
};

// "&Copia": the archive open on `db` into `destinazione` with the engine's online backup, so the copy is
// a complete and consistent archive even while the program (or another one) writes to it. An archive
// on the server is not copied (messaggioCopieSulServer).
EsitoCopia copia_archivio(const data::Database &db, const QString &destinazione);

enum class StatoRipristino {
    Ripristinato, // the archive now holds the chosen copy and is open
    Rifiutato,    // nothing was changed: the archive in use is the one there before
    Annullato,    // the copy was put in, failed to open, and the archive before it was put back
    Compromesso,  // as Annullato, but putting the archive back failed too: see copiaDiSicurezza
};

struct EsitoRipristino
{
    StatoRipristino stato = StatoRipristino::Rifiutato;
    QString errore;           // Italian, when not Ripristinato
    QString copiaDiSicurezza; // the copy of the archive as it was before the restore
};

// The file beside the archive that keeps it as it was before the last restore.
QString copiaDiSicurezza(const QString &archivio);

// "&Ripristina": replaces the archive open on `db` (the shared connection) with the copy `sorgente`.
// The copy is checked first (a broken file or one that is not an archive of the program is refused,
// touching nothing); the archive is then saved aside (copiaDiSicurezza), the connection closed, the copy
// put in its place and the connection opened on it again. If anything fails after the connection was
// closed, the saved archive is put back and opened. `verificaDopo` runs on the reopened connection
// (throwing data::EngineError counts as a failure); tests use it to fail that last step. An archive on
// the server is refused, untouched (messaggioCopieSulServer).
EsitoRipristino ripristina_archivio(data::Database &db, const QString &sorgente,
                                    const std::function<void(const data::Database &)> &verificaDopo = {});

} // namespace app::options
