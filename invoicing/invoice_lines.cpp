#include "invoicing/invoice_lines.h"

#include "invoicing/exact_math.h"

#include <algorithm>
#include <vector>

namespace invoicing {

using data::Money;

Money importoDaTesto(const QString &text)
{
    return Money::parseOrZero(text);
}

std::optional<Money> aliquotaDaTesto(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The grid keeps rates with a full stop; a box holds them with a comma.
    if (t.contains(QLatin1Char(',')))
        return Money::parse(t);
    return Money::parseDot(t);
}

Money valoreAliquota(const QString &text)
{
    return aliquotaDaTesto(text).value_or(Money());
}

QString formattaCampoImporto(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return typed;
    const auto m = Money::parse(typed);
    return m ? m->toItalian(2) : typed;
}

QString formattaCella(const QString &typed)
{
    const auto m = Money::parse(typed);
    if (typed.trimmed().isEmpty() || !m)
        return typed;
    return m->toItalianPlain(2);
}

QString formattaAliquota(const QString &typed)
{
    const auto m = aliquotaDaTesto(typed);
    return m ? m->toDotString(2) : typed;
}

QString calcola_totale_parziale(const QString &quantita, const QString &valoreUnitario)
{
    const Money q = importoDaTesto(quantita);
    const Money u = importoDaTesto(valoreUnitario);
    return exact::prodotto(q, u).toItalian(2);
}

std::optional<RigaGriglia> componi_riga(const QString &descrizione, const QString &quantita,
                                        const QString &valoreUnitario, const QString &valoreTotale,
                                        const QString &aliquota)
{
    for (const QString *f : {&descrizione, &quantita, &valoreUnitario, &valoreTotale, &aliquota}) {
        if (f->isEmpty())
            return std::nullopt;
    }
    RigaGriglia r;
    r.descrizione = descrizione;
    r.quantita = formattaCella(quantita);
    r.valoreUnitario = formattaCella(valoreUnitario);
    r.valoreTotale = formattaCella(valoreTotale);
    r.aliquota = formattaAliquota(aliquota);
    return r;
}

SommeColonne calcola_fattura(const RigheGriglia &righe)
{
    SommeColonne s;
    for (const auto &r : righe) {
        s.quantita += importoDaTesto(r.quantita);
        s.valoreUnitario += importoDaTesto(r.valoreUnitario);
        s.valoreTotale += importoDaTesto(r.valoreTotale);
    }
    return s;
}

void ordina_per_aliquota(RigheGriglia &righe)
{
    // Each rate is read once, not at every comparison.
    struct Chiave
    {
        std::optional<Money> aliquota;
        qsizetype indice;
    };
    std::vector<Chiave> chiavi;
    chiavi.reserve(size_t(righe.size()));
    for (qsizetype i = 0; i < righe.size(); ++i)
        chiavi.push_back({aliquotaDaTesto(righe.at(i).aliquota), i});
    std::stable_sort(chiavi.begin(), chiavi.end(), [&righe](const Chiave &a, const Chiave &b) {
        if (a.aliquota && b.aliquota)
            return *a.aliquota > *b.aliquota;
        if (a.aliquota.has_value() != b.aliquota.has_value())
            return a.aliquota.has_value(); // numbers before anything else
        return righe.at(a.indice).aliquota.compare(righe.at(b.indice).aliquota, Qt::CaseInsensitive) < 0;
    });
    RigheGriglia ordinate;
    ordinate.reserve(righe.size());
    for (const auto &k : chiavi)
        ordinate << righe.at(k.indice);
    righe = std::move(ordinate);
}

QStringList filtra_aliquote(const RigheGriglia &righe)
{
    QStringList out;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const QString &a = righe.at(i).aliquota;
        if (i > 0 && a == righe.at(i - 1).aliquota)
            continue;
        if (a.isEmpty())
            continue;
        // Rows are sorted, so equal texts are neighbours; a repeated entry would only come from
        // unsorted input and would double the summary.
        if (!out.contains(a))
            out << a;
    }
    return out;
}

namespace {

// The new unit value as the grid shows it, and the line total computed from that shown value.
void impostaUnitario(RigaGriglia &r, Money unitario)
{
    // "###0.00" like every other amount of the grid: a grouped "1.234,50" would reach the file as
    // "1.234.50".
    r.valoreUnitario = unitario.toItalianPlain(2);
    const Money mostrato = importoDaTesto(r.valoreUnitario);
    r.valoreTotale = exact::prodotto(mostrato, importoDaTesto(r.quantita)).toItalianPlain(2);
}

} // namespace

RigheGriglia scorpora_iva(RigheGriglia righe)
{
    for (auto &r : righe) {
        const Money u = importoDaTesto(r.valoreUnitario);
        const Money parteIva = exact::scorporo(u, valoreAliquota(r.aliquota));
        impostaUnitario(r, u - parteIva);
    }
    return righe;
}

RigheGriglia aggiungi_iva(RigheGriglia righe)
{
    for (auto &r : righe) {
        const Money u = importoDaTesto(r.valoreUnitario);
        impostaUnitario(r, exact::ivato(u, valoreAliquota(r.aliquota)));
    }
    return righe;
}

QString valoreCellaModificata(int col, const QString &typed)
{
    switch (col) {
    case 2:
    case 3:
    case 4:
        return formattaCella(typed);
    case 5:
        // Rates keep their full-stop form, otherwise an edited 22,00 would make a second 22% entry
        // in the summary beside the 22.00 lines.
        return formattaAliquota(typed);
    default:
        // A description stays as typed, even when it happens to be a number.
        return typed;
    }
}

} // namespace invoicing
