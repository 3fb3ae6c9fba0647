/*
 * Turns the rental boxes into numbers and money: whole rental days from the exit and agreed-return
 * dates, a days box rounded to a whole number, the total of days, tariff, extras and down payment,
 * the kilometres driven and the charge for those beyond the allowance, and the fuel-level check.
 * Amounts are data::Money units in ten-thousandths, combined with overflow-checked integer
 * arithmetic. The readers of typed boxes return either a value or an Italian message with the name
 * of the box at fault, so a window can show the refusal and focus that box.
 */
#include "rental/pricing.h"

#include "data/format.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace rental {

namespace {

// Beyond this many units the sum could leave the range every money column and Money safely hold.
constexpr std::int64_t kMaxUnits = 900'000'000'000'000'000LL;

// Wide enough for kilometres x tariff x percentage before the single rounding.
__extension__ using Int128 = __int128;

} // namespace

qint64 giorniNoleggio(const QDate &uscita, const QDate &rientro)
{
    // daysTo counts calendar dates only, so an exit and a return three dates later give 3 whatever
    // the hours. A return date before the exit gives a negative count, which is left for the
    // caller to refuse.
    const qint64 giorni = uscita.daysTo(rientro);
    // Back on the day it left is still a day of rental.
    return giorni == 0 ? 1 : giorni;
}

std::optional<qint64> giorniNoleggio(const QString &dataUscita, const QString &rientroPattuito)
{
    const QDate uscita = data::fmt::parseDate(dataUscita);
    // The agreed return may carry a time, but only its date reaches the day count below.
    const QDateTime rientro = data::fmt::parseDateTime(rientroPattuito);
    if (!uscita.isValid() || !rientro.isValid())
        return std::nullopt;
    return giorniNoleggio(uscita, rientro.date());
}

std::optional<qint64> giorniInteri(const QString &testo)
{
    // Read as leggiNumero reads it: blanks before, a sign, digits (blanks among them ignored), one full
    // stop, more digits; whatever follows is not part of the number. Kept as decimal digits so the
    // half-to-even rounding is exact.
    int i = 0;
    const int n = int(testo.size());
    while (i < n && (testo.at(i) == QLatin1Char(' ') || testo.at(i) == QLatin1Char('\t')))
        ++i;
    bool negativo = false;
    if (i < n && (testo.at(i) == QLatin1Char('-') || testo.at(i) == QLatin1Char('+')))
        negativo = testo.at(i++) == QLatin1Char('-');
    QString interi, decimali;
    bool punto = false;
    for (; i < n; ++i) {
        const QChar c = testo.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            (punto ? decimali : interi) += c;
        else if (c == QLatin1Char('.') && !punto)
            punto = true;
        else if (c == QLatin1Char(' '))
            continue;
        else
            break;
    }
    // Leading zeros are dropped before the length check, so an eleven-digit "00000000012" is read
    // as 12 rather than refused.
    while (interi.size() > 1 && interi.startsWith(QLatin1Char('0')))
        interi.remove(0, 1);
    // Ten digits are enough to test against the billion limit below, so longer digit strings are
    // refused before toLongLong sees them.
    if (interi.size() > 10)
        return std::nullopt;
    qint64 valore = interi.isEmpty() ? 0 : interi.toLongLong();
    if (valore > 1'000'000'000)
        return std::nullopt;
    // Rounding looks only at the digits after the point. A first digit above 5, or a 5 followed by
    // any non-zero digit, rounds up; an exact half rounds up only from an odd whole part: "2.50"
    // -> 2, "3.5" -> 4, "2.51" -> 3. The sign is applied afterwards, so "-2.5" -> -2.
    if (!decimali.isEmpty()) {
        const QChar primo = decimali.at(0);
        bool restoNonZero = false;
        for (int k = 1; k < decimali.size(); ++k)
            restoNonZero = restoNonZero || decimali.at(k) != QLatin1Char('0');
        if (primo > QLatin1Char('5') || (primo == QLatin1Char('5') && (restoNonZero || valore % 2 == 1)))
            ++valore;
    }
    return negativo ? -valore : valore;
}

std::optional<data::Money> calcolaTotale(qint64 giorni, data::Money tariffa, data::Money spese,
                                         data::Money caparra)
{
    std::int64_t prodotto = 0;
    std::int64_t somma = 0;
    std::int64_t totale = 0;
    // Example: 3 days at 50,00 (500000 units) with 10,00 extras and a 100,00 down payment gives 3
    // x 500000 + 100000 - 1000000 = 600000 units, or 60,00. Zero or negative days are charged as
    // one. An overflow at any step, or a result beyond plus or minus kMaxUnits, gives nullopt.
    const std::int64_t addebitati = std::max<std::int64_t>(giorni, 1);
    if (__builtin_mul_overflow(addebitati, tariffa.units(), &prodotto) ||
        __builtin_add_overflow(prodotto, spese.units(), &somma) ||
        __builtin_sub_overflow(somma, caparra.units(), &totale) || totale > kMaxUnits || totale < -kMaxUnits)
        return std::nullopt;
    return data::Money::fromUnits(totale);
}

Prezzo calcolaTotale(const QString &giorni, const QString &tariffa, const QString &spese,
                     const QString &caparra)
{
    Prezzo p;
    // Each refusal returns p with totale still empty. The checks below therefore stop at the first
    // fault, in this order: days, tariff, extras, down payment, total.
    auto rifiuta = [&](const QString &msg, const QString &box) {
        p.messaggio = msg;
        p.box = box;
        return p;
    };
    const auto g = giorniInteri(giorni);
    if (!g)
        return rifiuta(QStringLiteral("ATTENZIONE!! IL NUMERO DI GIORNI NON E' VALIDO"),
                       QStringLiteral("Text2(1)"));
    if (*g < 0)
        return rifiuta(messaggioGiorniNegativi(), QStringLiteral("Text2(1)"));
    if (tariffa.trimmed().isEmpty())
        return rifiuta(QStringLiteral("ATTENZIONE!! INSERIRE LA TARIFFA NOLEGGIO"),
                       QStringLiteral("Text2(0)"));
    const auto t = data::Money::parse(tariffa);
    if (!t)
        return rifiuta(
            QStringLiteral("ATTENZIONE!! LA TARIFFA NOLEGGIO NON E' UN IMPORTO VALIDO (ES. 1.250,00)"),
            QStringLiteral("Text2(0)"));
    if (spese.trimmed().isEmpty())
        return rifiuta(QStringLiteral("ATTENZIONE!! INSERIRE LE SPESE ACCESSORIE (0,00 SE NESSUNA)"),
                       QStringLiteral("Text2(2)"));
    const auto s = data::Money::parse(spese);
    if (!s)
        return rifiuta(
            QStringLiteral("ATTENZIONE!! LE SPESE ACCESSORIE NON SONO UN IMPORTO VALIDO (ES. 1.250,00)"),
            QStringLiteral("Text2(2)"));
    const auto c = data::Money::parse(caparra); // empty = 0
    if (!c)
        return rifiuta(QStringLiteral("ATTENZIONE!! LA CAPARRA NON E' UN IMPORTO VALIDO (ES. 1.250,00)"),
                       QStringLiteral("Text2(5)"));
    const auto tot = calcolaTotale(*g, *t, *s, *c);
    if (!tot)
        return rifiuta(
            QStringLiteral("ATTENZIONE!! IL TOTALE E' TROPPO GRANDE: CONTROLLARE TARIFFA E GIORNI"),
            QStringLiteral("Text2(1)"));
    p.totale = tot;
    return p;
}

QString messaggioGiorniNegativi()
{
    return QStringLiteral("ATTENZIONE!! IL NUMERO DI GIORNI NON PUO' ESSERE NEGATIVO: IL RIENTRO PATTUITO "
                          "NON PUO' PRECEDERE L'USCITA");
}

std::optional<qint64> calcolaKmPercorsi(qint64 kmIniziali, qint64 kmFinali)
{
    // A final reading of 0 means not recorded yet. kmFinaliAccettabili accepts that case, and also
    // any reading not below the starting one.
    if (kmFinali == 0 || kmFinali < kmIniziali)
        return std::nullopt;
    return kmFinali - kmIniziali;
}

bool kmFinaliAccettabili(qint64 kmIniziali, qint64 kmFinali)
{
    return kmFinali == 0 || kmFinali >= kmIniziali;
}

QString messaggioKmFinali()
{
    return QStringLiteral("ATTENZIONE!! I KM FINALI NON POSSONO ESSERE INFERIORI AI KM INIZIALI");
}

std::optional<qint64> leggiKm(const QString &testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return 0;
    // One to fifteen digits keep the value far below the qint64 limit, so toLongLong cannot
    // overflow. Signs, inner blanks and separators are refused.
    static const QRegularExpression cifre(QStringLiteral("^\\d{1,15}$"));
    if (!cifre.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

Eccedenza eccedenzaKm(qint64 kmPercorsi, std::optional<qint64> kmInclusiAlGiorno, qint64 giorni,
                      const QString &kmEccedenza, data::Money tariffa)
{
    Eccedenza e;
    e.percorsi = kmPercorsi;
    if (!kmInclusiAlGiorno)
        return e;
    qint64 inclusi = 0;
    // A negative day count includes no kilometres. An allowance large enough to overflow the
    // product saturates at the qint64 maximum, which leaves oltre at 0.
    if (__builtin_mul_overflow(*kmInclusiAlGiorno, std::max<qint64>(giorni, 0), &inclusi))
        inclusi = std::numeric_limits<qint64>::max();
    e.inclusi = inclusi;
    e.oltre = std::max<qint64>(kmPercorsi - inclusi, 0);

    const QString testo = kmEccedenza.trimmed();
    // A trailing % makes the charge a percentage of the daily tariff. A lone "%" is refused
    // explicitly by the size check below.
    const bool percentuale = testo.endsWith(QLatin1Char('%'));
    const auto valore = data::Money::parse(percentuale ? testo.chopped(1).trimmed() : testo);
    if (!valore || valore->isNegative() || (percentuale && testo.size() == 1)) {
        e.messaggio = QStringLiteral("ATTENZIONE!! \"KM in eccedenza\" NON E' UN IMPORTO NE' UNA "
                                     "PERCENTUALE VALIDA (ES. 0,25 OPPURE 10%)");
        e.box = QStringLiteral("Text3(0)");
        return e;
    }
    if (percentuale && tariffa.isNegative()) {
        e.messaggio =
            QStringLiteral("ATTENZIONE!! LA TARIFFA NOLEGGIO NON E' UN IMPORTO VALIDO (ES. 1.250,00)");
        e.box = QStringLiteral("Text2(0)");
        return e;
    }
    // In ten-thousandths: an amount gives oltre x A / 10^4 euro; a percentage oltre x T x P / 10^10
    // euro (T the tariff, P the percentage, both in ten-thousandths). Rounded once, to the cent.
    Int128 numeratore = 0;
    bool troppo = __builtin_mul_overflow(Int128(e.oltre), Int128(valore->units()), &numeratore);
    Int128 perCentesimo = 100;
    if (percentuale) {
        troppo = troppo || __builtin_mul_overflow(numeratore, Int128(tariffa.units()), &numeratore);
        perCentesimo = Int128(100'000'000);
    }
    const Int128 centesimi = troppo ? 0 : (numeratore + perCentesimo / 2) / perCentesimo;
    // Capping cents at kMaxUnits / 100 keeps the amount, once back in ten-thousandths, within
    // kMaxUnits.
    if (troppo || centesimi > kMaxUnits / 100) {
        e.messaggio = QStringLiteral("ATTENZIONE!! L'ADDEBITO PER I KM IN ECCEDENZA E' TROPPO GRANDE");
        e.box = QStringLiteral("Text3(0)");
        return e;
    }
    e.addebito = data::Money::fromCents(std::int64_t(centesimi));
    return e;
}

QString testoEccedenza(const Eccedenza &e)
{
    // An unlimited allowance is shown as "illimitati" in place of a number.
    const QString inclusi = e.inclusi ? QString::number(*e.inclusi) : QStringLiteral("illimitati");
    return QStringLiteral("Km percorsi: %1   Km inclusi: %2   Km oltre: %3   Addebito: %4")
        .arg(QString::number(e.percorsi), inclusi, QString::number(e.oltre), e.addebito.toCurrency());
}

bool serbatoioValido(const QString &testo)
{
    // An empty box is accepted as not recorded. Otherwise the text must be exactly one digit from
    // 0 to 4 followed by "/4", with no blanks around it.
    if (testo.isEmpty())
        return true;
    static const QRegularExpression quarti(QStringLiteral("^[0-4]/4$"));
    return quarti.match(testo).hasMatch();
}

QString serbatoioDaCifra(QChar cifra)
{
    // The digit is not checked here, so '7' gives "7/4", which serbatoioValido refuses.
    return QString(cifra) + QStringLiteral("/4");
}

QString messaggioSerbatoio()
{
    return QStringLiteral("ATTENZIONE!! Indicazione Benzina non corretta");
}

QString titoloSerbatoio()
{
    return QStringLiteral("Serbatoio");
}

} // namespace rental
