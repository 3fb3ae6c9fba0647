#pragma once

#include "data/money.h"
#include "invoicing/decimale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The invoice lines as the editor's grid holds them, and the computations made on them. Everything
// works on the grid's texts (a cell may hold whatever the operator typed) and on exact amounts with
// four decimals; nothing here touches a widget.
namespace invoicing {

// One grid row: columns 1 to 5 (column 0 is a narrow empty column).
struct RigaGriglia
{
    QString descrizione;    // column 1, as typed
    QString quantita;       // column 2, "###0.00" with a comma ("2,00")
    QString valoreUnitario; // column 3
    QString valoreTotale;   // column 4
    QString aliquota;       // column 5, two decimals with a full stop ("22.00")
    // The unit value with every decimal it has (full stop, up to eight) when the cell shows it
    // rounded ("Scorpora Iva" on a quantity above 1): the file carries this one. Empty when the cell
    // holds the whole value.
    QString valoreUnitarioEsatto = {};

    bool operator==(const RigaGriglia &) const = default;
};

using RigheGriglia = QList<RigaGriglia>;

// Amount of a money box or a grid cell ("1.234,50", "12,5", ""); an empty or unreadable text counts 0.
data::Money importoDaTesto(const QString &text);
// A rate as the grid holds it ("22.00") or as typed ("22,00", "22"); nullopt when it is not a number.
std::optional<data::Money> aliquotaDaTesto(const QString &text);
// Rate value used by the computations: an unreadable rate counts as 0, as a leading-number read would.
data::Money valoreAliquota(const QString &text);

// "#,##0.00" for a money box the operator leaves ("2" -> "2,00", "1234,5" -> "1.234,50"); a text that is
// not an amount is returned unchanged so the operator sees what was typed.
QString formattaCampoImporto(const QString &typed);
// "###0.00": two decimals, comma, no grouping ("1234,50"); a text that is not an amount stays as typed.
QString formattaCella(const QString &typed);
// The rate form of column 5: "###0.00" with the comma replaced by a full stop ("22,5" -> "22.50").
QString formattaAliquota(const QString &typed);

// `totaleParziale`: quantity times unit value, "#,##0.00"; empty boxes count as 0.
QString totaleParziale(const QString &quantita, const QString &valoreUnitario);

// Steps 1-2 of " Salva Riga": nullopt when any of the five fields is empty, otherwise the grid row.
std::optional<RigaGriglia> componiRiga(const QString &descrizione, const QString &quantita,
                                       const QString &valoreUnitario, const QString &valoreTotale,
                                       const QString &aliquota);

// `calcolaSomme`: the sums of quantity, unit value and total value over all rows.
struct SommeColonne
{
    data::Money quantita;
    data::Money valoreUnitario;
    data::Money valoreTotale;
};
SommeColonne calcolaSomme(const RigheGriglia &righe);

// Sorts the rows by rate, highest first, numbers compared as numbers; rows with an unreadable rate go
// after the numbers in text order. Stable, so lines of one rate keep their order.
void ordinaPerAliquota(RigheGriglia &righe);
// `aliquoteDistinte`: the first row's rate, then each rate that differs from the row above, empty
// entries dropped. On sorted rows this is the list of distinct rates, highest first.
QStringList aliquoteDistinte(const RigheGriglia &righe);

// The unit value of a row with all its decimals: the hidden exact value, else the cell.
std::optional<Decimale> valoreUnitarioDi(const RigaGriglia &riga);

// "Scorpora Iva": takes VAT out of every unit value and recomputes the line totals. The unit value
// keeps eight decimals (shown rounded to two) so that unit value x quantity gives back the line
// total within a cent.
RigheGriglia scorporaIva(RigheGriglia righe);
// "Aggiungi Iva": puts VAT back into every unit value and recomputes the line totals.
RigheGriglia aggiungiIva(RigheGriglia righe);

// Value written back from the in-cell editor into grid column `col` (1..5).
QString valoreCellaModificata(int col, const QString &typed);

} // namespace invoicing
