/*
 * Fixed-point money kept as an integer count of units. Parsing and rounding both assume four
 * decimal places: the fraction is padded to four digits, and the rounding steps are powers of ten
 * up to four places. Text is read in the Italian form (comma decimal, full-stop thousands, an
 * optional euro sign) or in dot-decimal form. Results go through divRound or mulScaled, rounding
 * half away from zero or half to even, and are written back with optional thousands grouping.
 */
#include "data/money.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace data {

// Rounds num/den to the nearest integer. A negative den first moves its sign onto num. The
// magnitude is taken in unsigned form, so the most negative num cannot overflow. Example: 25/10
// gives 3, or 2 with halfEven; -25/10 gives -3.
std::int64_t divRound(std::int64_t num, std::int64_t den, bool halfEven)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool neg = num < 0;
    const std::uint64_t a = neg ? std::uint64_t(-(num + 1)) + 1 : std::uint64_t(num);
    std::uint64_t q = a / std::uint64_t(den);
    const std::uint64_t r = a % std::uint64_t(den);
    const std::uint64_t twice = r * 2;
    if (twice > std::uint64_t(den) || (twice == std::uint64_t(den) && (!halfEven || (q % 2) == 1)))
        ++q;
    return neg ? -std::int64_t(q) : std::int64_t(q);
}

Money Money::fromDouble(double euros)
{
    // The euro value is rounded to the nearest unit.
    return Money(std::int64_t(std::llround(euros * kScale)));
}

namespace {

// Parses digits with an optional decimal part given in `dec` (already separated).
std::optional<Money> fromParts(bool negative, const QString &intPart, const QString &decPart)
{
    // At least one part is needed; an empty text yields nullopt.
    if (intPart.isEmpty() && decPart.isEmpty())
        return std::nullopt;
    std::int64_t whole = 0;
    for (QChar c : intPart) {
        // isDigit also accepts digits of other scripts; the code check keeps ASCII digits only.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        whole = whole * 10 + (c.unicode() - '0');
        // The whole part is capped so that whole * kScale stays within range.
        if (whole > 900'000'000'000'000LL / Money::kScale)
            return std::nullopt;
    }
    std::int64_t frac = 0;
    int digits = 0;
    bool roundUp = false;
    for (QChar c : decPart) {
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        if (digits < 4) {
            frac = frac * 10 + (c.unicode() - '0');
            ++digits;
        } else if (digits == 4) {
            // Only the fifth decimal digit decides the rounding, and any further digits are
            // ignored: a fraction of "23456" keeps 2345 and adds one unit for the 6. The sign is
            // applied afterwards, so halves round away from zero.
            roundUp = (c.unicode() - '0') >= 5;
            ++digits;
        }
    }
    while (digits < 4) {
        frac *= 10;
        ++digits;
    }
    std::int64_t units = whole * Money::kScale + frac + (roundUp ? 1 : 0);
    return Money::fromUnits(negative ? -units : units);
}

} // namespace

bool gruppiValidi(const QString &intPart)
{
    // A full stop only ever separates thousands: "12.500" is twelve thousand five hundred, while
    // "12.50" or "1.2.3" is a decimal point typed by mistake and must not become 1.250 or 123.
    if (!intPart.contains(QLatin1Char('.')))
        return true;
    const QStringList gruppi = intPart.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < gruppi.size(); ++i) {
        const qsizetype n = gruppi.at(i).size();
        // The first group has one to three digits and every later group exactly three: "1.250.000"
        // is accepted, "12.50" and "1.2.3" are not.
        if (i == 0 ? (n < 1 || n > 3) : n != 3)
            return false;
    }
    return true;
}

std::optional<Money> Money::parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return Money();
    if (t.startsWith(QStringLiteral("€")))
        t = t.mid(1).trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1).trimmed();
    }
    // The euro sign is accepted before or after the sign: "€ -1.234,5" and "-€ 1.234,5" both read
    // -1234.5.
    if (t.startsWith(QStringLiteral("€")))
        t = t.mid(1).trimmed();
    if (t.count(QLatin1Char(',')) > 1)
        return std::nullopt;
    QString intPart = t.section(QLatin1Char(','), 0, 0);
    const QString decPart = t.contains(QLatin1Char(',')) ? t.section(QLatin1Char(','), 1) : QString();
    if (decPart.contains(QLatin1Char('.')))
        return std::nullopt;
    if (!gruppiValidi(intPart))
        return std::nullopt;
    intPart.remove(QLatin1Char('.'));
    // ",5" reads as 0,5.
    if (intPart.isEmpty() && !decPart.isEmpty())
        intPart = QStringLiteral("0");
    return fromParts(negative, intPart, decPart);
}

Money Money::parseOrZero(const QString &text)
{
    return parse(text).value_or(Money());
}

std::optional<Money> Money::parseDot(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    if (t.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    const QString intPart = t.section(QLatin1Char('.'), 0, 0);
    const QString decPart = t.contains(QLatin1Char('.')) ? t.section(QLatin1Char('.'), 1) : QString();
    // ".5" and "-.5" read with a whole part of 0.
    return fromParts(negative, intPart.isEmpty() ? QStringLiteral("0") : intPart, decPart);
}

Money Money::rounded(int decimals) const
{
    std::int64_t step = 1;
    // The step is 10^(4 - decimals); four or more decimals leave the value unchanged.
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return Money(divRound(m_units, step, false) * step);
}

Money Money::roundedHalfEven(int decimals) const
{
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return Money(divRound(m_units, step, true) * step);
}

namespace {

// Rounds half away from zero, then splits the whole part from the fraction. Example: units
// 12345678 with 2 decimals give a step of 100, r = 123457, whole 1234 → "1.234" and fraction 57,
// so the result is "1.234,57".
QString format(std::int64_t units, int decimals, bool group, QChar decimalSep)
{
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    const std::int64_t r = divRound(units, step, false);
    const bool neg = r < 0;
    const std::uint64_t a = neg ? std::uint64_t(-r) : std::uint64_t(r);
    std::uint64_t pow = 1;
    for (int i = 0; i < decimals; ++i)
        pow *= 10;
    const QString whole = QString::number(a / pow);
    QString grouped;
    if (group) {
        const int n = whole.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += QLatin1Char('.');
            grouped += whole.at(i);
        }
    } else {
        grouped = whole;
    }
    QString out = neg ? QStringLiteral("-") + grouped : grouped;
    if (decimals > 0)
        out += decimalSep + QStringLiteral("%1").arg(a % pow, decimals, 10, QLatin1Char('0'));
    return out;
}

} // namespace

QString Money::toItalian(int decimals) const
{
    return format(m_units, decimals, true, QLatin1Char(','));
}

QString Money::toItalianPlain(int decimals) const
{
    return format(m_units, decimals, false, QLatin1Char(','));
}

QString Money::toCurrency() const
{
    // The sign comes from the value rounded to two places, so an amount that rounds to zero shows
    // "€ 0,00" without a minus.
    const QString body = format(std::llabs(m_units), 2, true, QLatin1Char(','));
    const bool neg = rounded(2).m_units < 0;
    return (neg ? QStringLiteral("-€ ") : QStringLiteral("€ ")) + body;
}

QString Money::toDotString(int decimals) const
{
    return format(m_units, decimals, false, QLatin1Char('.'));
}

// A GCC/Clang built-in type; __extension__ keeps pedantic builds from warning.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

Money Money::mulScaled(std::int64_t factorUnits, bool halfEven) const
{
    // 128-bit intermediate: amounts up to billions times factors up to millions stay exact.
    const Int128 p = static_cast<Int128>(m_units) * factorUnits;
    const bool neg = p < 0;
    const UInt128 a = neg ? static_cast<UInt128>(-p) : static_cast<UInt128>(p);
    UInt128 q = a / kScale;
    const UInt128 r = a % kScale;
    // A remainder of exactly half of kScale rounds up, unless halfEven is set and the quotient is
    // even.
    if (r * 2 > kScale || (r * 2 == kScale && (!halfEven || (q % 2) == 1)))
        ++q;
    const auto v = static_cast<std::int64_t>(q);
    return Money(neg ? -v : v);
}

} // namespace data
