/*
 * Fixed-point VAT helpers: each function multiplies the raw units of its Money operands into a
 * 128-bit product, divides it by the scale or by the rate base, and lets divHalfEven round the
 * quotient half to even before it becomes Money again.
 */
#include "invoicing/exact_math.h"

namespace invoicing::exact {

using data::Money;

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// num / den rounded to the nearest integer, halves to even. den > 0.
std::int64_t divHalfEven(Int128 num, Int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool neg = num < 0;
    const UInt128 a = neg ? static_cast<UInt128>(-num) : static_cast<UInt128>(num);
    const UInt128 d = static_cast<UInt128>(den);
    UInt128 q = a / d;
    const UInt128 r = a % d;
    // Rounding works on the magnitude, so 7/2 gives q 3 and r 1, a tie with odd q, and becomes 4,
    // while 5/2 stays 2; the sign goes back afterwards, so -7/2 gives -4.
    if (r * 2 > d || (r * 2 == d && (q % 2) == 1))
        ++q;
    const auto v = static_cast<std::int64_t>(q);
    return neg ? -v : v;
}

constexpr std::int64_t kCento = 100 * Money::kScale; // 100 in ten-thousandths

} // namespace

Money prodotto(Money a, Money b)
{
    return Money::fromUnits(divHalfEven(Int128(a.units()) * b.units(), Money::kScale));
}

Money imposta(Money imponibile, Money aliquota)
{
    // units(tax) = units(taxable) * units(rate) / (100 * scale)
    return Money::fromUnits(divHalfEven(Int128(imponibile.units()) * aliquota.units(), Int128(kCento)));
}

Money scorporo(Money lordo, Money aliquota)
{
    const Int128 den = Int128(kCento) + aliquota.units();
    // Only a rate of -100 per cent zeroes the denominator; that case gives a zero amount instead
    // of a division by zero.
    if (den == 0)
        return Money();
    return Money::fromUnits(divHalfEven(Int128(lordo.units()) * aliquota.units(), den));
}

Money ivato(Money netto, Money aliquota)
{
    return Money::fromUnits(
        divHalfEven(Int128(netto.units()) * (Int128(kCento) + aliquota.units()), Int128(kCento)));
}

} // namespace invoicing::exact
