#pragma once

class QApplication;
class QWidget;

namespace app::shell {

enum class Avvio {
    Continua, // the archive is open: go on to the login
    Esci,     // the program must end (the operator is told why)
};

// Finds the data folder (percorso.txt beside the program; "App.Path" means the program folder),
// opens data folder + "db_legale.mdb" as the shared connection and reads nome.txt into the
// program-wide state. When the archive or the whole data folder is missing the operator is offered a
// new empty archive there; refusing it resets percorso.txt to the program folder and ends the program.
Avvio percorso_No_Registri(QWidget *parent);

// Runs the program: splash, login, main window. Returns the exit code.
int run(QApplication &app);

} // namespace app::shell
