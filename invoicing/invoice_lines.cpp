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

QString totaleParziale(const QString &quantita, const QString &valoreUnitario)
{
    const Money q = importoDaTesto(quantita);
    const Money u = importoDaTesto(valoreUnitario);
    return exact::prodotto(q, u).toItalian(2);
}

std::optional<RigaGriglia> componiRiga(const QString &descrizione, const QString &quantita,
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

SommeColonne calcolaSomme(const RigheGriglia &righe)
{
    SommeColonne s;
    for (const auto &r : righe) {
        s.quantita += importoDaTesto(r.quantita);
        s.valoreUnitario += importoDaTesto(r.valoreUnitario);
        s.valoreTotale += importoDaTesto(r.valoreTotale);
    }
    return s;
}

void ordinaPerAliquota(RigheGriglia &righe)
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

QStringList aliquoteDistinte(const RigheGriglia &righe)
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

std::optional<Decimale> valoreUnitarioDi(const RigaGriglia &riga)
{
    if (!riga.valoreUnitarioEsatto.isEmpty())
        if (const auto d = Decimale::parseDot(riga.valoreUnitarioEsatto))
            return d;
    return Decimale::parse(riga.valoreUnitario);
}

namespace {

__extension__ typedef __int128 Int128;

// num / den to the nearest integer, halves away from zero. den > 0.
std::int64_t dividi(Int128 num, Int128 den)
{
    const bool neg = num < 0;
    if (neg)
        num = -num;
    Int128 q = num / den;
    if ((num % den) * 2 >= den)
        ++q;
    return neg ? -std::int64_t(q) : std::int64_t(q);
}

// The new unit value (eight decimals): the grid shows it with two, the exact one stays with the row,
// and the line total is that exact value times the quantity, to the cent.
void impostaUnitario(RigaGriglia &r, Decimale unitario)
{
    // "###0.00" like every other amount of the grid: a grouped "1.234,50" would reach the file as
    // "1.234.50".
    r.valoreUnitario = unitario.toMoney().toItalianPlain(2);
    const bool arrotondato = Decimale::parse(r.valoreUnitario) != unitario;
    r.valoreUnitarioEsatto = arrotondato ? unitario.toDotString(2) : QString();
    const Decimale q = Decimale::parse(r.quantita).value_or(Decimale());
    r.valoreTotale = totaleRiga(q, unitario).toItalianPlain(2);
}

} // namespace

RigheGriglia scorporaIva(RigheGriglia righe)
{
    for (auto &r : righe) {
        const Decimale u = valoreUnitarioDi(r).value_or(Decimale());
        const Int128 aliquota = Int128(valoreAliquota(r.aliquota).units()); // ten-thousandths
        const Int128 cento = Int128(100) * data::Money::kScale;
        // net = gross * 100 / (100 + rate), to eight decimals.
        impostaUnitario(r, Decimale::daUnita(dividi(Int128(u.unita()) * cento, cento + aliquota)));
    }
    return righe;
}

RigheGriglia aggiungiIva(RigheGriglia righe)
{
    for (auto &r : righe) {
        const Decimale u = valoreUnitarioDi(r).value_or(Decimale());
        const Int128 aliquota = Int128(valoreAliquota(r.aliquota).units());
        const Int128 cento = Int128(100) * data::Money::kScale;
        // gross = net * (100 + rate) / 100: back to the price the operator typed.
        Decimale lordo = Decimale::daUnita(dividi(Int128(u.unita()) * (cento + aliquota), cento));
        // A price that was typed with two decimals comes back with two.
        if (qAbs(lordo.unita() - lordo.arrotondato(2).unita()) <= 2)
            lordo = lordo.arrotondato(2);
        impostaUnitario(r, lordo);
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
