#pragma once

#include "invoicing/fattura_writer.h"

#include <QString>

namespace data {
class Database;
}

// Where the invoice counters live and how an invoice is issued against them. A single-desk archive
// (SQLite) keeps them in the INI files beside the program, as always. An archive on a server is
// shared by several desks: there the counters are rows of the archive, moved inside the transaction
// that issues the invoice, so that no number or progressive is ever issued twice.
namespace invoicing {

// True when the counters live in the archive (a server archive).
bool contatoriInArchivio(const data::Database &db);

// Opening the editor. INI files: preparaContatoriIni(). Server archive: makes the counter rows
// and, the first time this program folder works on this archive, carries the folder's INI counters
// into it: each counter becomes the larger of the archive's and the folder's, so that a desk moving
// to a shared archive never proposes a number it issued before. Noted in Config.ini
// [Archivio_Server] so that it happens once. Throws data::EngineError on a server failure.
void preparaContatori(const data::Database &db);

// What the editor shows: the number proposed for the next invoice (empty when missing) and the next
// progressive zero-filled to 5 digits. From the archive on a server (throws data::EngineError), from
// the INI files otherwise.
QString prossimoNumeroFattura(const data::Database &db);
QString prossimoProgressivo(const data::Database &db);

// "Crea fattura" on a server archive, once the operator chose `percorso`. `dati.progressivoInvio`
// holds the progressive proposed in the file name; the one actually taken is read under lock and
// written into `dati` (when another desk took the proposed one meanwhile and the operator kept the
// proposed name, the file gets the name of the progressive taken). In one transaction: the counters
// are locked, the number is checked (NumeroGiaUsato with the next free number when another desk,
// or this one, issued it already; an invoice sent again under its own number passes), the file is
// written and checked, the counters move and the transaction commits. Anything short of that moves
// no counter; a file written for a transaction that then failed is removed (or a file that was at
// that path before is put back) and the data::EngineError goes on to the caller.
RisultatoCreazione creaFatturaInArchivio(const data::Database &db, const QString &percorso, FatturaDati &dati,
                                         bool riemissione);

} // namespace invoicing
