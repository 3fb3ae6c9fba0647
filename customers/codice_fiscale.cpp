/*
 * Computes the Italian fiscal code from surname, name, sex, birth date and either a municipality
 * name or a cadastral code. Surname and name are reduced to A-Z letters and cut to three letters
 * each, and the date becomes year, month letter and day. The municipality name is looked up in the
 * database to get its cadastral code. These fifteen characters are summed through the odd- and
 * even-position tables, and the sum picks the check letter. calcolaCodiceFiscale checks sex, names
 * and date before touching the database, then hands over to calcolaConCodiceCatastale.
 */
#include "customers/codice_fiscale.h"

#include "customers/comuni_store.h"
#include "data/database.h"

#include <QRegularExpression>

namespace customers::cf {

namespace {

const QString &mesi()
{
    static const QString s = QStringLiteral("ABCDEHLMPRST");
    return s;
}

// Odd-position table of the decree: symbol followed by its two-digit value.
const char *const kDispari[] = {"A01", "B00", "C05", "D07", "E09", "F13", "G15", "H17", "I19",
                                "J21", "K02", "L04", "M18", "N20", "O11", "P03", "Q06", "R08",
                                "S12", "T14", "U16", "V10", "W22", "X25", "Y24", "Z23", "001",
                                "100", "205", "307", "409", "513", "615", "717", "819", "921"};

bool vocale(QChar c)
{
    return c == u'A' || c == u'E' || c == u'I' || c == u'O' || c == u'U';
}

// Consonants then vowels of a name already reduced to A-Z.
void separa(const QString &letters, QString &consonanti, QString &vocali)
{
    // Each letter keeps its order inside its group, so "ROSSI" gives consonants "RSS" and vowels
    // "OI".
    for (QChar c : letters)
        (vocale(c) ? vocali : consonanti).append(c);
}

QString treLettere(const QString &s)
{
    // Padding with X covers short names: "FO" gives "FOXXX", cut to "FOX".
    return QString(s + QStringLiteral("XXX")).left(3);
}

// A name typed with accents ("FORLÌ") against the table's spelling ("FORLI'").
QString accentiComeApostrofi(const QString &text)
{
    QString out;
    bool changed = false;
    for (QChar c : text) {
        // NFD splits an accented letter into base letter plus combining mark, so "Ì" has size 2
        // and its base 'I' is ASCII; any accented letter, not only the last, becomes letter plus
        // apostrophe.
        const QString base = QString(c).normalized(QString::NormalizationForm_D);
        if (base.size() > 1 && base.at(0).unicode() < 128 && base.at(0).isLetter()) {
            out += base.at(0);
            out += u'\'';
            changed = true;
        } else {
            out += c;
        }
    }
    // Empty when nothing was accented, so the caller can skip a second lookup that would repeat
    // the first.
    return changed ? out : QString();
}

Comune leggiComune(const data::Database &db, const QString &name)
{
    Comune c;
    if (const auto riga = comuni::leggi(db, name)) {
        c.nome = riga->nome;
        c.provincia = riga->provincia;
        c.codice = riga->codice.toUpper();
        // A row without a cadastral code counts as not found, since the code cannot be built from
        // it.
        c.trovato = !c.codice.isEmpty();
    }
    return c;
}

} // namespace

QStringList dividiParole(const QString &cliente)
{
    QString text = cliente;
    // The trailing blank makes the loop flush the last word like every other one.
    if (!text.endsWith(u' '))
        text += u' ';
    QStringList words;
    QString word;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"') {
            // A quote only toggles the mode and is never copied, so `"DE LA" CRUZ` yields "DE LA"
            // and "CRUZ".
            quoted = !quoted;
        } else if (c == u' ' && !quoted) {
            words.append(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // An unclosed quote: what was gathered is still one word.
    if (!word.isEmpty())
        words.append(word);
    return words;
}

NomeCognome dividiNome(const QString &cliente)
{
    NomeCognome r;
    const QStringList w = dividiParole(cliente);
    if (w.size() == 2) {
        r.cognome = w.at(0);
        r.nome = w.at(1);
    } else if (w.size() == 3) {
        r.cognome = w.at(0) + u' ' + w.at(1);
        r.nome = w.at(2);
    } else {
        return r;
    }
    r.ok = true;
    // Example: `"DE LA" CRUZ MARIO` gives three words, surname "DE LA CRUZ" and name "MARIO"; the
    // surname has three blank-separated parts, so it is written back as `"DE LA CRUZ" MARIO` to
    // keep it one word next time.
    if (r.cognome.split(u' ', Qt::SkipEmptyParts).size() > 2)
        r.clienteRiscritto = u'"' + r.cognome + QStringLiteral("\" ") + r.nome;
    return r;
}

QString togliApici(const QString &text)
{
    QString t = text;
    t.remove(u'\'');
    return t;
}

QString lettere(const QString &text)
{
    QString out;
    // Upper-casing before NFD leaves "ò" as 'O' plus a combining mark, and only the 'O' passes the
    // A-Z test.
    const QString decomposed = text.toUpper().normalized(QString::NormalizationForm_D);
    for (QChar c : decomposed) {
        if (c >= u'A' && c <= u'Z')
            out += c;
    }
    return out;
}

QString parteCognome(const QString &cognome)
{
    QString cons, voc;
    separa(lettere(cognome), cons, voc);
    return treLettere(cons + voc);
}

QString parteNome(const QString &nome)
{
    QString cons, voc;
    separa(lettere(nome), cons, voc);
    // With four or more consonants the second is skipped: "FRANCESCO" has F,R,N,C,S,C and gives
    // "FNC".
    if (cons.size() >= 4)
        return QString(cons.at(0)) + cons.at(2) + cons.at(3);
    return treLettere(cons + voc);
}

QChar letteraMese(int month)
{
    if (month < 1 || month > 12)
        return {};
    return mesi().at(month - 1);
}

QString parteData(const QString &data, const QString &sesso)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{2}|\\d{4})$"));
    const auto m = re.match(data.trimmed());
    const QString s = sesso.trimmed().toUpper();
    if (!m.hasMatch() || (s != QLatin1String("M") && s != QLatin1String("F")))
        return {};
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return {};
    // Women add 40 to the day: the 5th of the third month for "F" with year "85" traces to "85" +
    // 'C' + "45".
    const int giorno = s == QLatin1String("F") ? day + 40 : day;
    // right(2) reduces a four-digit year to its last two digits, so both accepted year forms give
    // the same result.
    return m.captured(3).right(2) + letteraMese(month) +
           QStringLiteral("%1").arg(giorno, 2, 10, QLatin1Char('0'));
}

int valoreDispari(QChar c)
{
    for (const char *e : kDispari) {
        if (c == QLatin1Char(e[0]))
            return (e[1] - '0') * 10 + (e[2] - '0');
    }
    return -1;
}

int valorePari(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'Z')
        return c.unicode() - u'A';
    return -1;
}

QChar carattereControllo(const QString &primi15)
{
    if (primi15.size() != 15)
        return {};
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        // Positions count from 1: index 0 is position 1, an odd one.
        const int v = (i % 2 == 0) ? valoreDispari(primi15.at(i)) : valorePari(primi15.at(i));
        if (v < 0)
            return {};
        sum += v;
    }
    // The sum modulo 26 picks the letter: a sum of 53 gives 1, so 'B'.
    return QChar(u'A' + sum % 26);
}

bool codiceValido(const QString &code)
{
    if (code.size() != 16)
        return false;
    const QChar c = carattereControllo(code.left(15));
    // The computed check is always upper case, so a code whose last letter is lower case fails.
    return !c.isNull() && c == code.at(15);
}

Comune cercaComune(const data::Database &db, const QString &text)
{
    const QString name = text.trimmed().toUpper();
    // A blank name returns a Comune with trovato false without querying.
    if (name.isEmpty())
        return {};
    Comune c = leggiComune(db, name);
    if (!c.trovato) {
        const QString alt = accentiComeApostrofi(name);
        if (!alt.isEmpty())
            c = leggiComune(db, alt);
    }
    return c;
}

Risultato calcolaConCodiceCatastale(const QString &cognome, const QString &nome, const QString &sesso,
                                    const QString &data, const QString &codiceCatastale)
{
    Risultato r;
    const QString s = sesso.trimmed().toUpper();
    if (s != QLatin1String("M") && s != QLatin1String("F")) {
        r.esito = Esito::SessoInesistente;
        return r;
    }
    // A surname or name without a single letter cannot give a real code.
    if (lettere(togliApici(cognome)).isEmpty() || lettere(togliApici(nome)).isEmpty())
        return r;
    const QString d = parteData(data, s);
    if (d.isEmpty())
        return r;
    static const QRegularExpression reCod(QStringLiteral("^[A-Z][0-9]{3}$"));
    const QString cod = codiceCatastale.trimmed().toUpper();
    if (!reCod.match(cod).hasMatch()) {
        r.esito = Esito::ComuneInesistente;
        return r;
    }
    // Apostrophes are removed before the three-letter parts are taken, matching the emptiness
    // check above.
    const QString primi = parteCognome(togliApici(cognome)) + parteNome(togliApici(nome)) + d + cod;
    const QChar check = carattereControllo(primi);
    if (check.isNull())
        return r;
    r.esito = Esito::Ok;
    r.codice = primi + check;
    return r;
}

Risultato calcolaCodiceFiscale(const data::Database &db, const QString &cognome, const QString &nome,
                               const QString &sesso, const QString &data, const QString &comune)
{
    const QString s = sesso.trimmed().toUpper();
    if (s != QLatin1String("M") && s != QLatin1String("F"))
        return {Esito::SessoInesistente, {}};
    if (lettere(togliApici(cognome)).isEmpty() || lettere(togliApici(nome)).isEmpty() ||
        parteData(data, s).isEmpty())
        return {Esito::DatiNonCorretti, {}};
    Comune c;
    try {
        c = cercaComune(db, comune);
    } catch (const data::EngineError &) {
        return {Esito::DatiNonCorretti, {}};
    }
    if (!c.trovato)
        return {Esito::ComuneInesistente, {}};
    // Passes the already trimmed and upper-cased sex; the checks inside repeat, but they only fail
    // where this function would already have returned.
    return calcolaConCodiceCatastale(cognome, nome, s, data, c.codice);
}

} // namespace customers::cf
