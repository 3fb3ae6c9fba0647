#pragma once

#include "rental/contract_document.h"

#include <QString>

// The driver-data communication that answers a traffic fine (doc_esterno_multa): the heading typed in
// the window Aggiugi_a_volo, the 18 placeholders of Comunicazione_dati_conducente.dot and where a
// saved notice goes. No widgets.
namespace rental::multa {

// The six boxes of the heading window.
struct Intestazione
{
    QString contestazione, numero, protocollo, del, citta, data;
};

QString nomeModello();
QString percorsoModello(const QString &cartellaDati);

// The 18 replacements in their order, with the customer as the list's "Cliente" tab shows it.
QList<documento::Sostituzione> sostituzioni(const SchedaCliente &cliente, const Intestazione &t);

// The name typed for a saved notice is a file name, not a path: an empty text when it can be used,
// else the Italian reason it cannot (separators, "..", characters a file name cannot hold, too long).
QString controllaNome(const QString &nome);

// Where a notice saved under `nome` for the list's row `riga` goes: "Allegati/NAME (ROW).doc" in the
// program folder `cartellaProgramma`.
QString percorsoSalvataggio(const QString &cartellaProgramma, const QString &nome, int riga);

} // namespace rental::multa
