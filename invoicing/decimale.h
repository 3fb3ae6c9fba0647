#pragma once

#include "data/money.h"

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace invoicing {

// A quantity or a unit price as the invoice format carries them: up to eight decimals, kept exactly
// (data::Money keeps four, which is right for amounts but not for a price like 0.33333333 or for a
// VAT-exclusive unit price that must give back its line total once multiplied).
class Decimale
{
public:
    static constexpr std::int64_t kScala = 100000000; // 1e8
    static constexpr int kDecimali = 8;

    constexpr Decimale() = default;
    static constexpr Decimale daUnita(std::int64_t u) { return Decimale(u); }
    static Decimale daMoney(data::Money m) { return Decimale(m.units() * (kScala / data::Money::kScale)); }

    // "1234.5", "-0.33333333": a full stop, no grouping, at most eight decimals; nullopt otherwise.
    static std::optional<Decimale> parseDot(const QString &text);
    // Italian text as typed or shown: "1.234,50", "0,33333333", "3"; at most eight decimals.
    static std::optional<Decimale> parse(const QString &text);

    constexpr std::int64_t unita() const { return m_u; }
    constexpr bool isZero() const { return m_u == 0; }
    // To four decimals (halves away from zero), for the computations on amounts.
    data::Money toMoney() const;

    // As few decimals as the value needs, never fewer than `minimo`: "3.00", "1.789", "0.33333333".
    QString toDotString(int minimo = 2) const;
    // The same with a decimal comma and no grouping: "3,00", "0,33333333".
    QString toItalianPlain(int minimo = 2) const;
    // Rounded to `decimali` places (halves away from zero).
    Decimale arrotondato(int decimali) const;

    constexpr auto operator<=>(const Decimale &) const = default;

private:
    constexpr explicit Decimale(std::int64_t u) : m_u(u) {}
    std::int64_t m_u = 0;
};

// a * b rounded to two decimals (halves away from zero), as a line total: the exact product is
// needed because both factors may carry eight decimals.
data::Money totaleRiga(Decimale quantita, Decimale prezzo);
// |a * b - totale| in ten-thousandths of a euro (exact up to the fourth decimal, rounded up beyond).
std::int64_t scartoTotale(Decimale quantita, Decimale prezzo, data::Money totale);

} // namespace invoicing
