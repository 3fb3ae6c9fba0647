#pragma once

#include "data/money.h"

#include <QChar>
#include <QDate>
#include <QString>

#include <optional>

// The arithmetic of a rental: days between exit and agreed return, the total price, kilometres
// driven, the fuel level. Whole days times the daily tariff plus extras minus the down payment;
// there is no hourly price, no part-day fraction and no tolerance.
namespace rental {

// Calendar-day boundaries from the exit date to the agreed return's date; the hours do not count.
// A return on the day of the exit is one day. Negative when the agreed return comes first (the
// contract window refuses it).
qint64 giorniNoleggio(const QDate &uscita, const QDate &rientro);
// The same from the boxes: exit "dd/mm/yyyy", agreed return "dd/mm/yyyy" or "dd/mm/yyyy HH:mm".
// nullopt when either is not a real date.
std::optional<qint64> giorniNoleggio(const QString &dataUscita, const QString &rientroPattuito);

// The days box read as the price reads it: the number at the start of the text ("." as decimal
// point, as leggiNumero), then the nearest whole number, a half going to the even one ("2.5" -> 2,
// "3.5" -> 4, "" -> 0, "7 giorni" -> 7). Exact on the decimal digits. nullopt beyond a billion.
std::optional<qint64> giorniInteri(const QString &testo);

// Total = giorni x tariffa + spese - caparra, exact to four decimals; a rental is charged at least
// one day, so 0 days cost one. nullopt when the amount is beyond what the program can hold.
std::optional<data::Money> calcolaTotale(qint64 giorni, data::Money tariffa, data::Money spese,
                                         data::Money caparra);

// The total from the boxes (days, tariff, extras, down payment as typed, Italian separators). An
// empty down payment counts 0; an empty or unreadable tariff or extras, an unreadable down
// payment, negative days or an overflowing total give no amount but the Italian message and the
// box at fault ("Text2(0)", "Text2(2)", "Text2(5)", "Text2(1)").
struct Prezzo
{
    std::optional<data::Money> totale;
    QString messaggio;
    QString box;
};
Prezzo calcolaTotale(const QString &giorni, const QString &tariffa, const QString &spese,
                     const QString &caparra);

// The refusal of negative days (an agreed return before the exit).
QString messaggioGiorniNegativi();

// Kilometres driven once the final reading is known: finali - iniziali, or nullopt while the final
// reading is 0 (not recorded) or below the starting one (refused, see kmFinaliAccettabili).
std::optional<qint64> calcolaKmPercorsi(qint64 kmIniziali, qint64 kmFinali);
// A final reading is acceptable when still 0 (not recorded) or not below the starting one.
bool kmFinaliAccettabili(qint64 kmIniziali, qint64 kmFinali);
// The message for final kilometres below the starting ones.
QString messaggioKmFinali();
// A kilometre box (digits only) as a whole number; an empty box is 0; nullopt for anything else.
std::optional<qint64> leggiKm(const QString &testo);

// Kilometres beyond the allowance at the return and what they cost. The allowance is per rental day
// (none = unlimited), so the kilometres included are allowance x days (no days, none included). The
// charge per kilometre beyond is KM_Eccedenza as typed: an amount ("0,25") or a percentage of the
// daily tariff ("10%", "12,5%"). The charge is exact and rounded once, to the cent, halves away from
// zero. An unreadable or negative KM_Eccedenza (or, for a percentage, tariff) gives the Italian
// message and the box at fault instead; with an unlimited allowance it is not read at all.
struct Eccedenza
{
    qint64 percorsi = 0;
    std::optional<qint64> inclusi; // none = unlimited
    qint64 oltre = 0;
    data::Money addebito;
    QString messaggio; // empty when computed
    QString box;
    bool ok() const { return messaggio.isEmpty(); }
};
Eccedenza eccedenzaKm(qint64 kmPercorsi, std::optional<qint64> kmInclusiAlGiorno, qint64 giorni,
                      const QString &kmEccedenza, data::Money tariffa);
// The lines the return shows beside the final kilometres.
QString testoEccedenza(const Eccedenza &e);

// Fuel level at exit, in quarters: "0/4" to "4/4", or empty (not recorded).
bool serbatoioValido(const QString &testo);
// What the fuel box becomes when a digit is typed: that digit + "/4".
QString serbatoioDaCifra(QChar cifra);
// "ATTENZIONE!! Indicazione Benzina non corretta" (title "Serbatoio").
QString messaggioSerbatoio();
QString titoloSerbatoio();

} // namespace rental
