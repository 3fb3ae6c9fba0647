#pragma once

class QApplication;
class QIcon;
class QWidget;

namespace app::shell {

enum class Avvio {
    Continua, // the archive is open: go on to the login
    Esci,     // the program must end (the operator is told why)
};

// Finds the data folder (percorso.txt beside the program; "App.Path" means the program folder),
// opens the folder's archive (data folder + "db_legale.mdb", or the server database its
// archivio_server.ini names) as the shared connection and reads nome.txt into the
// program-wide state. When the folder exists but holds no archive (a fresh install) the operator is
// offered a new empty archive there. When the folder does not exist (an unplugged disk, a share not
// mounted), or the offer is refused or fails, the operator is told, percorso.txt is reset to the
// program folder and the program ends.
Avvio apriCartellaDati(QWidget *parent);

// Gets the application ready before its first window: the shipped files, Qt's own texts in Italian
// (the buttons of the message boxes, the file, print and colour dialogs; the translations come from
// Qt's own folder, package qt6-translations-l10n) and the program's icon on every window. Returns
// false when the Italian translations could not be loaded (those dialogs then speak English).
bool preparaApplicazione(QApplication &app);
// The program's icon, in every size the desktop asks for.
QIcon iconaProgramma();

// Runs the program: splash, login, main window. Returns the exit code.
int run(QApplication &app);

} // namespace app::shell
