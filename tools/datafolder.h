#pragma once

#include <QString>

namespace data {
class Database;
}

namespace tools {

struct InitOptions
{
    bool demo = false;
    QString adminPassword; // when set, the administrator is created with this password
};

// Writes a complete, ready data folder into `dir` (created when missing): the database with every
// table and its delivered rows (municipalities, VAT rates, counters, issuer row, heading lines),
// the two print files, nome.txt, opzioni.ini, Config.ini and Fotos/Sconosciuto.bmp. Fails, touching
// nothing, when `dir` already holds a database. `error` gets an Italian message.
bool initDataFolder(const QString &dir, const InitOptions &options, QString *error);

// Loads the shipped municipality list into the `citta` table of an open database; returns the rows.
int loadMunicipalities(const data::Database &db);

// Writes percorso.txt in the program folder so that the program uses `dir`.
bool pointProgramTo(const QString &dir, QString *error);

} // namespace tools
