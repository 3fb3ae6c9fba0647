/*
 * Reads and writes decimal text as signed integers counted in units of 1e-8, and does the rounding
 * arithmetic on amounts with them. Parsing builds the integer and fraction parts digit by digit
 * and refuses, rather than rounds, anything that does not fit. All rounding goes through dividi,
 * halves away from zero. Products of two values are formed in 128-bit integers, so nothing
 * overflows before the division.
 */
#include "invoicing/decimale.h"

#include <limits>

namespace invoicing {

namespace {

__extension__ typedef __int128 Int128;

std::optional<Decimale> leggi(const QString &text, QChar separatore, bool raggruppamento)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negativo = false;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) {
        negativo = t.at(0) == QLatin1Char('-');
        ++i;
    }
    // The full stop of a grouped number separates thousands only ("1.234,50"): "12.50" is refused,
    // not read as 1250.
    if (raggruppamento && !data::gruppiValidi(t.mid(i).section(separatore, 0, 0)))
        return std::nullopt;
    Int128 intero = 0;
    std::int64_t frazione = 0;
    int decimali = 0;
    bool cifre = false, inFrazione = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            cifre = true;
            if (inFrazione) {
                // A ninth decimal refuses the whole text instead of rounding it.
                if (++decimali > Decimale::kDecimali)
                    return std::nullopt;
                frazione = frazione * 10 + (c.unicode() - '0');
            } else {
                intero = intero * 10 + (c.unicode() - '0');
                // An integer part above INT64_MAX / kScala (92233720368) is refused as soon as it
                // is read.
                if (intero > std::numeric_limits<std::int64_t>::max() / Decimale::kScala)
                    return std::nullopt;
            }
        } else if (c == separatore && !inFrazione) {
            inFrazione = true;
        } else if (raggruppamento && c == QLatin1Char('.') && !inFrazione) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    // A sign alone is refused, while ",5" reads as 0.5 and "5," as 5.
    if (!cifre)
        return std::nullopt;
    // Pads the fraction to eight digits: "0,5" gives frazione 5, then 50000000.
    for (int k = decimali; k < Decimale::kDecimali; ++k)
        frazione *= 10;
    const Int128 u = intero * Decimale::kScala + frazione;
    // Needed even after the integer check: "92233720368,99" passes it, but with its fraction it
    // exceeds INT64_MAX.
    if (u > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return Decimale::daUnita(negativo ? -std::int64_t(u) : std::int64_t(u));
}

// |num| / den rounded half away from zero, with the sign of num.
std::int64_t dividi(Int128 num, Int128 den)
{
    const bool neg = num < 0;
    if (neg)
        num = -num;
    Int128 q = num / den;
    // For example, num -150 and den 100 give 1 with remainder 50; 50 * 2 >= 100 raises it to 2,
    // returned as -2.
    if ((num % den) * 2 >= den)
        ++q;
    return neg ? -std::int64_t(q) : std::int64_t(q);
}

} // namespace

std::optional<Decimale> Decimale::parseDot(const QString &text)
{
    return leggi(text, QLatin1Char('.'), false);
}

std::optional<Decimale> Decimale::parse(const QString &text)
{
    return leggi(text, QLatin1Char(','), true);
}

data::Money Decimale::toMoney() const
{
    // The divisor is kScala / data::Money::kScale; at four decimals it is 10000, so 0.33333333
    // (33333333) becomes 3333, i.e. 0.3333.
    return data::Money::fromUnits(dividi(m_u, kScala / data::Money::kScale));
}

Decimale Decimale::arrotondato(int decimali) const
{
    std::int64_t passo = 1;
    // passo is 10^(8 - decimali): 1.789 (178900000) to 2 places divides by 1e6 to 178, remainder
    // 900000 rounds it to 179, giving 1.79.
    for (int k = decimali; k < kDecimali; ++k)
        passo *= 10;
    return Decimale(dividi(m_u, passo) * passo);
}

QString Decimale::toDotString(int minimo) const
{
    const bool neg = m_u < 0;
    // The magnitude is taken through unsigned arithmetic, so INT64_MIN is not negated as a signed
    // value.
    const std::uint64_t a = neg ? std::uint64_t(-(m_u + 1)) + 1 : std::uint64_t(m_u);
    QString frazione = QStringLiteral("%1").arg(a % kScala, kDecimali, 10, QLatin1Char('0'));
    // Trailing zeros are dropped down to minimo: 300000000 with minimo 2 gives "3.00", and with
    // minimo 0 gives "3" with no point.
    while (frazione.size() > minimo && frazione.endsWith(QLatin1Char('0')))
        frazione.chop(1);
    QString out = QString::number(a / kScala);
    if (!frazione.isEmpty())
        out += QLatin1Char('.') + frazione;
    return neg && m_u != 0 ? QLatin1Char('-') + out : out;
}

QString Decimale::toItalianPlain(int minimo) const
{
    return toDotString(minimo).replace(QLatin1Char('.'), QLatin1Char(','));
}

data::Money totaleRiga(Decimale quantita, Decimale prezzo)
{
    // units(q) * units(p) is at scale 1e16; cents are 1e14 of it.
    const Int128 prodotto = Int128(quantita.unita()) * prezzo.unita();
    // For example, 3 x 0.33333333 is 9999999900000000 at scale 1e16; divided by 1e14 it is 99
    // cents with a remainder of more than half, so 1.00.
    const Int128 centesimi = Int128(Decimale::kScala) * Decimale::kScala / 100;
    return data::Money::fromCents(dividi(prodotto, centesimi));
}

std::int64_t scartoTotale(Decimale quantita, Decimale prezzo, data::Money totale)
{
    const Int128 prodotto = Int128(quantita.unita()) * prezzo.unita();              // scale 1e16
    const Int128 tot = Int128(totale.units()) * (Int128(Decimale::kScala) * 10000); // 1e4 -> 1e16
    Int128 d = prodotto - tot;
    if (d < 0)
        d = -d;
    const Int128 passo = Int128(Decimale::kScala) * Decimale::kScala / 10000; // one ten-thousandth
    // Ceiling division, so any nonzero difference smaller than a ten-thousandth still counts as 1.
    return std::int64_t((d + passo - 1) / passo);
}

} // namespace invoicing
