#pragma once

#include "invoicing/fattura_dati.h"

#include <QByteArray>
#include <QString>

// The FatturaPA 1.2 reader: fills a FatturaDati from a file written by this program or received from
// elsewhere, whatever prefix or default namespace its elements carry.
namespace invoicing {

struct EsitoLettura
{
    bool ok = false;
    QString errore;       // Italian message when !ok
    int lineeNelFile = 0; // NumeroLinea elements found (lines without description included):
                          // the editor's next line number is this plus 1
};

// Reads the file at `path` into `dati`. Values the file does not carry are left as `dati` holds them;
// the lines and the VAT summary are replaced by the file's. On any failure (unreadable file, not
// well-formed XML, not an invoice, a code outside the editor's lists, a line number or amount that
// is not a number) `dati` is left exactly as it was and `errore` says why.
EsitoLettura leggiFileFattura(const QString &path, FatturaDati &dati);
// Same, from the file's bytes.
EsitoLettura leggiFatturaXml(const QByteArray &contenuto, FatturaDati &dati);

} // namespace invoicing
