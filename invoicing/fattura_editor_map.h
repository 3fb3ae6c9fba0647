#pragma once

#include "invoicing/fattura_dati.h"
#include "invoicing/invoice_lines.h"

#include <QString>
#include <QStringList>

class QComboBox;

namespace invoicing {

class FatturaElettronica;

// The code lists of the editor: each item is a code followed by its text; the file carries the code.
namespace codici {
const QStringList &regimiFiscali();       // "RF01 - Ordinario" .. "RF19 - Regime forfettario (...)"
const QStringList &tipiDocumento();       // "TD01 - fattura" .. "TD06 - parcella"
const QStringList &modalitaPagamento();   // "MP01 - contanti" .. "MP22 - ..."
const QStringList &condizioniPagamento(); // "TP01 - pagamento a rate" .. "TP03 - anticipo"
const QStringList &esigibilitaIva();      // "I - ...", "D - ...", "S - ..."
const QStringList &addebitoBollo();       // "Addebito Cedente/Prestatore", "Addebito Cessionario/Committente"

inline const QString kRegimeForfettario = QStringLiteral("RF19");
inline const QString kModalitaBonifico = QStringLiteral("MP05");
inline const QString kCausaleForfettario = QStringLiteral(
    "Operazione non soggetta a ritenuta alla fonte a titolo di acconto ai sensi dell'articolo 1, comma 67,1 "
    "n.190 del 2014 e successive modificazioni");

// The code an item begins with: the text before " - " / "-" ("RF18 -Altro" -> "RF18", "I - IVA ..." -> "I").
QString codiceDaVoce(const QString &voce);
// Position of the item whose code is `codice` (case-insensitive), -1 when none.
int posizioneDaCodice(const QStringList &voci, const QString &codice);
// Selects in `combo` the item of `codice`; false (combo unchanged) when the code is not in the list.
bool selezionaCodice(QComboBox *combo, const QString &codice);
} // namespace codici

// Grid rows <-> invoice lines. A quantity cell left empty stays empty both ways.
QList<RigaFattura> righeDaGriglia(const RigheGriglia &righe);
RigheGriglia grigliaDaRighe(const QList<RigaFattura> &righe);
// Rows whose amounts are not numbers: "riga 2: valore unitario" ..., empty when every cell reads.
QStringList celleNonValide(const RigheGriglia &righe);

// Every value of the editor as the writer takes it.
FatturaDati daEditor(const FatturaElettronica &editor);
// Fills the editor from `dati` (after reading a file): every field, the grid, and then the
// recomputation of sums, rate list, VAT summary, stamp and amount due.
void versoEditor(FatturaElettronica &editor, const FatturaDati &dati);

} // namespace invoicing
