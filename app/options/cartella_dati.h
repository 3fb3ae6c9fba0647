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
    Rinuncia,         // primaDelCambio said no (a window with changes stays open), or the operator gave
                      // up at the server's password: nothing changed
};

struct EsitoCartella
{
    StatoCartella stato = StatoCartella::ArchivioMancante;
    QString errore; // Italian detail for ArchivioGuasto and NonScritta
};

// Opens the archive of a data folder with `apri`, asking the server's password when the server wants one
// the desk's password file does not hold (app::users::apriChiedendoPassword); false when the operator
// gave up. Throws data::EngineError.
using ApriChiedendoPassword = std::function<bool(const QString &cartella, const std::function<void()> &apri)>;

// Makes `cartella` the data folder: its archive (its file, or the server database it names) is opened
// as the start-up opens it (a missing one is refused), percorso.txt is rewritten, the shared connection
// re-opened on it and nome.txt read into the program-wide state (window title, business name). On any refusal
// the old folder stays in use. `primaDelCambio` runs once the new archive is known to open and before
// anything changes: the windows holding rows of the old archive close there; false keeps the old one.
// A server archive is opened through `chiediPassword` when given (without it, a server wanting a
// password is an archive that does not open). The password typed for the old archive is offered only
// to the same server and user; on any refusal the old one is kept for the old archive.
EsitoCartella cambiaCartellaDati(const QString &cartella, const std::function<bool()> &primaDelCambio = {},
                                 const ApriChiedendoPassword &chiediPassword = {});

} // namespace app::options
