#pragma once

#include <QString>

#include <functional>

// Moving the program onto another data folder while it runs.
namespace app::options {

enum class StatoCartella {
    Cambiata,         // the shared connection is open on the new folder's archive; percorso.txt names it
    ArchivioMancante, // the folder holds no archive (no file, no server named): nothing changed
    ArchivioGuasto,   // the archive is there (or named) but does not open as the program's: nothing changed
    NonScritta,       // percorso.txt could not be written: nothing changed
    Rinuncia,         // primaDelCambio said no (a window with changes stays open): nothing changed
};

struct EsitoCartella
{
    StatoCartella stato = StatoCartella::ArchivioMancante;
    QString errore; // Italian detail for ArchivioGuasto and NonScritta
};

// Makes `cartella` the data folder: its archive (its file, or the server database it names) is opened
// as the start-up opens it (a missing one is refused), percorso.txt is rewritten, the shared connection
// re-opened on it and nome.txt read into the program-wide state (window title, business name). On any refusal
// the old folder stays in use. `primaDelCambio` runs once the new archive is known to open and before
// anything changes: the windows holding rows of the old archive close there; false keeps the old one.
EsitoCartella cambiaCartellaDati(const QString &cartella, const std::function<bool()> &primaDelCambio = {});

} // namespace app::options
