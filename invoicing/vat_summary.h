#pragma once

#include "invoicing/invoice_lines.h"

#include <QList>
#include <QString>
#include <QStringList>

// The per-rate VAT summary of an invoice (`spostaInTotale`), the stamp-duty rule and the amount due.
namespace invoicing {

// Above this amount without VAT the invoice carries the 2,00 euro stamp ("Bollo"): stamp duty is due
// on the part of an invoice that bears no VAT, not on the whole document.
inline constexpr data::Money kSogliaBollo = data::Money::fromCents(7747);
inline constexpr data::Money kImportoBollo = data::Money::fromCents(200);

struct VoceRiepilogo
{
    QString aliquota;       // the rate text as the grid holds it ("22.00")
    data::Money imponibile; // sum of the line totals at this rate, four decimals
    data::Money imposta;    // imponibile * rate / 100, four decimals, halves to even
    data::Money lordo;      // imponibile + imposta

    // The two-decimal texts the editor shows and the file carries ("#,##0.00", halves away from zero).
    QString imponibileTesto() const { return imponibile.toItalian(2); }
    QString impostaTesto() const { return imposta.toItalian(2); }
    QString lordoTesto() const { return lordo.toItalian(2); }
};

struct RiepilogoAliquote
{
    QList<VoceRiepilogo> voci;   // one per entry of the rate list, same order
    data::Money totaleDocumento; // sum of the gross entries as shown (two decimals each)
    data::Money senzaIva;        // taxable amount of the entries at rate 0.00 (they carry a Natura)
    bool bollo = false;          // the stamp rule: amount without VAT above 77,47
    data::Money importo;         // amount due: the total, plus the stamp when charged to the customer

    QString importoTesto() const { return importo.toItalian(2); }
};

// The summary of `righe` over the rate list `aliquote` (normally aliquoteDistinte of the sorted rows).
// `bolloAlCessionario`: the stamp-charge list reads "Addebito Cessionario/Committente".
RiepilogoAliquote spostaInTotale(const RigheGriglia &righe, const QStringList &aliquote,
                                 bool bolloAlCessionario);

// The stamp rule on the amount without VAT of the document.
inline bool richiedeBollo(data::Money importoSenzaIva)
{
    return importoSenzaIva > kSogliaBollo;
}
// Amount due for a total with the stamp ticked or not.
data::Money importoDovuto(data::Money totaleDocumento, bool bollo, bool bolloAlCessionario);

} // namespace invoicing
