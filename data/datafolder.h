#pragma once

#include "data/database.h"

#include <QString>

#include <functional>
#include <optional>

// Creating a data folder: the program makes one at start-up on a fresh install, the admin tool on
// request. No widgets here.
namespace data {

struct InitOptions
{
    QString adminPassword; // when set, the administrator is created with this password
    QString businessName = QStringLiteral("La Mia Ditta"); // nome.txt and Config.ini
    // Rows to add to the new database after the delivered ones (the admin tool's demo data); a throw
    // makes the whole creation fail.
    std::function<void(const Database &)> extraRows;
    // When set, the archive is made in this (existing, empty) PostgreSQL database and the folder gets
    // archivio_server.ini naming it instead of db_legale.mdb. The password is not written.
    std::optional<ServerArchive> server;
};

// Writes a complete, ready data folder into `dir` (created when missing): the database with every
// table and its delivered rows (municipalities, VAT rates, counters, issuer row, heading lines),
// the two print files with their report layouts, nome.txt, opzioni.ini, Config.ini,
// Fotos/Sconosciuto.bmp and the document templates in doc_file/. Fails, touching
// nothing, when `dir` already holds a database. `error` gets an Italian message.
bool initDataFolder(const QString &dir, const InitOptions &options, QString *error);

// Replaces in `dir`/doc_file/ each template still exactly as an earlier version shipped it with the
// one shipped now; templates the operator changed are left alone. Returns how many were replaced.
int refreshShippedTemplates(const QString &dir);

// Loads the shipped municipality list into the `citta` table of an open database; returns the rows.
int loadMunicipalities(const Database &db);

// Writes percorso.txt in the program folder so that the program uses `dir`.
bool pointProgramTo(const QString &dir, QString *error);

} // namespace data
