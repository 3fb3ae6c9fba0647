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
// else the Italian reason it cannot (separators, "..", characters a file name cannot hold, too long
// for the file system once the rest of the name is added).
QString controllaNome(const QString &nome);

// Where a notice saved under `nome` for the list's row `riga` and the contract `idNoleggio` goes:
// "Allegati/NAME (ROW) contratto ID.doc" in the program folder `cartellaProgramma`. The contract's
// number keeps two contracts from ever sharing one file.
QString percorsoSalvataggio(const QString &cartellaProgramma, const QString &nome, int riga,
                            qint64 idNoleggio);

} // namespace rental::multa
