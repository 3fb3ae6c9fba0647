/*
 * Builds the per-rate VAT summary from the grid rows, then works out the stamp and the amount due
 * from it. Each rate's entry is filled first, and only then does the stamp rule read the amount
 * without VAT that the loop has added up.
 */
#include "invoicing/vat_summary.h"

#include "invoicing/exact_math.h"

namespace invoicing {

using data::Money;

RiepilogoAliquote spostaInTotale(const RigheGriglia &righe, const QStringList &aliquote,
                                 bool bolloAlCessionario)
{
    RiepilogoAliquote out;
    for (const QString &aliquota : aliquote) {
        VoceRiepilogo v;
        v.aliquota = aliquota;
        for (const auto &r : righe) {
            if (r.aliquota == aliquota)
                v.imponibile += importoDaTesto(r.valoreTotale);
        }
        v.imposta = exact::imposta(v.imponibile, valoreAliquota(aliquota));
        v.lordo = v.imponibile + v.imposta;
        // The document total adds up the gross amounts as they are shown, two decimals each.
        out.totaleDocumento += v.lordo.rounded(2);
        // Rates whose value is zero count toward the stamp rule. For example, 80,00 at "0.00"
        // gives senzaIva 80,00, which is above 77,47, so bollo is set.
        if (valoreAliquota(aliquota).isZero())
            out.senzaIva += v.imponibile.rounded(2);
        out.voci << v;
    }
    out.bollo = richiedeBollo(out.senzaIva);
    out.importo = importoDovuto(out.totaleDocumento, out.bollo, bolloAlCessionario);
    return out;
}

Money importoDovuto(Money totaleDocumento, bool bollo, bool bolloAlCessionario)
{
    return (bollo && bolloAlCessionario) ? totaleDocumento + kImportoBollo : totaleDocumento;
}

} // namespace invoicing
