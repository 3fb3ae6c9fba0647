#pragma once

#include <QString>

namespace data {
class Database;
}

// The two invoice counters: the number proposed for the next invoice and the next transmission
// progressive. A desk working alone keeps them in INI files beside the program; an archive shared by
// several desks keeps them in its table contatori_fattura. Carrying a desk's counters into a shared
// archive is done here, once for the program and for tarvio-admin.
namespace data::contatori {

// The whole number a text starts with ("12/A" -> 12, "" or "A1" -> 0); blanks before it are skipped.
qint64 numeroIniziale(const QString &text);

struct Contatori
{
    qint64 numero = 0;      // the number to propose for the next invoice
    qint64 progressivo = 0; // the next transmission progressive
};

// The counters beside the program (prog_fat.ini [Prog_Fattura_elettronica] Numero_Fattura_elettronica,
// Config.ini [Prog_Invio] progressivo), each the whole number its text starts with: 0 when missing.
Contatori dellaCartellaProgramma();

// The archive's counters as they stand (no lock); a missing row reads as 0.
Contatori dellArchivio(const Database &db);

// Raises each of the archive's counters to at least the value given, never lowering it (a missing
// row is made at 1 first): compared in the statement itself, so a counter another desk moved
// meanwhile is never set back. Runs in the caller's transaction and opens none. Throws EngineError.
void alzaNellArchivio(const Database &db, const Contatori &minimi);

} // namespace data::contatori
