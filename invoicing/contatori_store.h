#pragma once

#include <QString>

#include <functional>

namespace data {
class Database;
}

// The two invoice counters kept in the archive (table contatori_fattura) when several desks share it:
// the number proposed for the next invoice and the next transmission progressive. Each is moved only
// inside the transaction that issues an invoice, under a row lock, so that two desks never issue the
// same number or progressive. Throws data::EngineError on an engine failure (nothing moved).
namespace invoicing {

struct ContatoriArchivio
{
    qint64 numero = 0;      // the number to propose for the next invoice
    qint64 progressivo = 0; // the next transmission progressive
};

// Both counters as they stand (no lock): what the editor shows. A missing row reads as 0.
ContatoriArchivio leggiContatoriArchivio(const data::Database &db);

// Makes both rows when missing (at 1) and raises each counter to at least the value given, never
// lowering it: the counters a desk kept beside the program are carried into the archive this way.
// One transaction.
void portaContatoriArchivio(const data::Database &db, qint64 numeroMinimo, qint64 progressivoMinimo);

enum class EsitoContatori {
    Presi,          // the file was written and both counters moved (committed)
    NumeroGiaUsato, // the number is below the number counter: taken already, nothing written
    Annullati,      // the writer gave up: nothing moved
};

struct Emissione
{
    EsitoContatori esito = EsitoContatori::Annullati;
    QString progressivo;        // the progressive taken, zero-filled to 5 digits
    qint64 numeroLibero = 0;    // the number counter as read under the lock (the next free number)
    qint64 progressivoDopo = 0; // the progressive counter after the call
};

// Issues one invoice against the archive's counters, in one transaction: locks the number row, then
// the progressive row (always in this order, so that two desks cannot wait on each other), takes the
// progressive, refuses a number below the number counter unless `riemissione` (an invoice sent again
// under its own number), then calls `scrivi` with the progressive. Only when `scrivi` returns true do
// the counters move (the number to the leading number of `numeroDocumento` + 1, the progressive + 1)
// and the transaction commits; otherwise it is rolled back. A failure at commit throws after
// `scrivi` ran: the caller undoes what `scrivi` wrote.
Emissione emettiConContatori(const data::Database &db, const QString &numeroDocumento, bool riemissione,
                             const std::function<bool(const QString &progressivo)> &scrivi);

} // namespace invoicing
