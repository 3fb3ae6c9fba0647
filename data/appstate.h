#pragma once

#include <QString>

// Program-wide state set during start-up and read by many windows.
namespace data::appstate {

struct State
{
    QString dataFolder;   // always ends in '/'
    QString windowTitle;  // first value of nome.txt
    QString businessName; // second value of nome.txt
    QString userName;     // trimmed, upper case
    bool balloon = false; // "Pannello Ausiliare" (first line of opzioni.ini)
};

State &state();

// The program folder: TARVIO_HOME when set; else the executable's folder when writable (a portable
// install); else ~/.local/share/tarvio. Created when missing. Always ends in '/'.
QString programFolder();
// A file beside the program.
QString programFile(const QString &name);
// A file in the data folder.
QString dataFile(const QString &name);
// Folder text normalised to end in '/'.
QString withSeparator(const QString &folder);

bool isAdministrator();

} // namespace data::appstate
