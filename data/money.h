#pragma once

#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

namespace data {

// An exact euro amount in ten-thousandths (four decimals), as stored in every money column.
class Money
{
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromCents(std::int64_t cents) { return Money(cents * 100); }
    static constexpr Money fromEuros(std::int64_t euros) { return Money(euros * kScale); }
    // Nearest ten-thousandth, halves away from zero.
    static Money fromDouble(double euros);

    // Italian text as typed: "1.250,00", "1250,5", "-12,50", "+3", "" (= 0). The full stop groups
    // thousands, the comma separates decimals. More than four decimals are rounded half away from
    // zero. Returns nullopt for anything else (letters, two commas, a sign in the middle, a full stop
    // that does not separate thousands: "12.50", "1.2.3", "1250.000.0").
    static std::optional<Money> parse(const QString &text);
    // Like parse() but an unreadable text gives 0 (for reading back values the program wrote).
    static Money parseOrZero(const QString &text);
    // Machine text with a full stop: "1250.50", "-3", "0.0001".
    static std::optional<Money> parseDot(const QString &text);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / kScale; }
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    // Rounded to `decimals` (0..4) places, halves away from zero.
    Money rounded(int decimals) const;
    // Rounded to `decimals` places, halves to even.
    Money roundedHalfEven(int decimals) const;

    // "#,##0.00": "1.234,50", "-0,50", "0,00".
    QString toItalian(int decimals = 2) const;
    // "###0.00": "1234,50" (no grouping).
    QString toItalianPlain(int decimals = 2) const;
    // Currency format: "€ 1.234,50", "-€ 1.234,50".
    QString toCurrency() const;
    // Full stop, no grouping: "1234.50" (FatturaPA amounts).
    QString toDotString(int decimals = 2) const;

    // Multiplies by a number given in ten-thousandths (a quantity, a rate of 22% = 0.22 is 2200),
    // keeping four decimals; the result is rounded half away from zero unless halfEven.
    Money mulScaled(std::int64_t factorUnits, bool halfEven = false) const;
    Money operator*(std::int64_t n) const { return Money(m_units * n); }

    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money &operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money &operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;

    // Storage: the INTEGER column value.
    QVariant toDb() const { return QVariant::fromValue<qlonglong>(m_units); }
    static Money fromDb(const QVariant &v) { return Money(v.toLongLong()); }

private:
    constexpr explicit Money(std::int64_t u) : m_units(u) {}
    std::int64_t m_units = 0;
};

// True when the full stops of the integer part of an Italian amount (the part before the comma)
// separate thousands: none at all, or a first group of 1 to 3 digits and then groups of exactly 3
// ("1.250", "12.500.000"). "12.50", "1.2.3", ".500" and "1..000" are not.
bool gruppiValidi(const QString &intPart);

// Divides with rounding: halves away from zero, or to even.
std::int64_t divRound(std::int64_t num, std::int64_t den, bool halfEven = false);

} // namespace data
