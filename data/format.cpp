/*
 * Converts dates and times between three forms: what the operator types ("dd/MM/yyyy", "H:mm"),
 * Qt's date and time types, and the ISO text kept in the database. Parse functions return invalid
 * values on text they do not accept, and format functions turn invalid values into empty text. The
 * ToDb functions bind a null string for an invalid value, so the column gets NULL. A typed value
 * takes parse → ToDb, and a stored one takes FromDb → format. Card masking, capitalising names and
 * lenient number reading are small text helpers alongside.
 */
#include "data/format.h"

#include <QRegularExpression>

namespace data::fmt {

bool isZeroDate(const QDate &d)
{
    return d == zeroDate();
}

QDate parseDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // The pattern accepts impossible dates such as "31/02/2024", but QDate then comes out invalid,
    // so callers see them as rejected.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QString formatDate(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString formatDateDash(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

QTime parseTime(const QString &text)
{
    // One or two hour digits, ":" or "." as separator and optional seconds: "9.30" gives 09:30:00,
    // while "25:00" matches and then yields an invalid QTime.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})[:.](\\d{2})(?:[:.](\\d{2}))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(),
                 m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
}

QString formatTime(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // The first ten characters must be a date; anything after them must be a time. "12/03/2024
    // 9:05" gives 09:05, and a bare date gives midnight.
    const QDate d = parseDate(t.left(10));
    if (!d.isValid())
        return {};
    const QString rest = t.mid(10).trimmed();
    if (rest.isEmpty())
        return QDateTime(d, QTime(0, 0));
    const QTime time = parseTime(rest);
    if (!time.isValid())
        return {};
    return QDateTime(d, time);
}

QString formatDateTime(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

QVariant dateToDb(const QDate &d)
{
    // The null variant is typed as a string, so the bound value is a NULL of text type rather than
    // one of unknown type.
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

QDate dateFromDb(const QVariant &v)
{
    if (v.isNull())
        return {};
    // Only the first ten characters are read, so a stored "2024-03-12 00:00:00" gives the same
    // date as "2024-03-12".
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QVariant dateTimeToDb(const QDateTime &dt)
{
    return dt.isValid() ? QVariant(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                        : QVariant(QMetaType(QMetaType::QString));
}

QDateTime dateTimeFromDb(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QString s = v.toString();
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid())
        return {};
    // mid(11) skips the character between date and time, a blank or "T". A time that does not
    // parse falls back to midnight rather than making the whole value invalid.
    const QTime t = s.size() > 10 ? parseTime(s.mid(11)) : QTime(0, 0);
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

QVariant timeToDb(const QTime &t)
{
    return t.isValid() ? QVariant(t.toString(QStringLiteral("HH:mm")))
                       : QVariant(QMetaType(QMetaType::QString));
}

QTime timeFromDb(const QVariant &v)
{
    return v.isNull() ? QTime() : parseTime(v.toString());
}

QVariant typedDateToDb(const QString &ddmmyyyy)
{
    return dateToDb(parseDate(ddmmyyyy));
}

QString dbDateToText(const QVariant &v)
{
    const QDate d = dateFromDb(v);
    // The zero date shows as empty, the same as a missing date.
    if (!d.isValid() || isZeroDate(d))
        return {};
    return formatDate(d);
}

QString dbDateToContractText(const QVariant &v)
{
    const QDate d = dateFromDb(v);
    // The zero-date test comes first; any other value that is not a date gives formatDate's empty
    // text.
    if (isZeroDate(d))
        return QStringLiteral("0.00.00");
    return formatDate(d);
}

QString mascheraCarta(const QString &numero)
{
    const QString t = numero.trimmed();
    QString out = t;
    // Every character except the last four is masked, apart from blanks and hyphens: "1234 5678
    // 9012 3456" becomes "**** **** **** 3456". Text of four characters or fewer is returned
    // unchanged.
    for (qsizetype i = 0; i + 4 < t.size(); ++i)
        if (t.at(i) != QLatin1Char(' ') && t.at(i) != QLatin1Char('-'))
            out[i] = QLatin1Char('*');
    return out;
}

QString inizialiMaiuscole(const QString &text)
{
    // Lower case, then a letter that begins the text or follows anything that is not a letter starts a
    // word: blanks, apostrophes, slashes, "&", hyphens, digits. Accented letters are letters, so a
    // name like "piròla" stays one word; a combining accent belongs to the letter before it.
    QString out = text.toLower();
    bool start = true;
    for (QChar &c : out) {
        if (c.isMark())
            continue;
        const bool letter = c.isLetter();
        if (letter && start)
            c = c.toUpper();
        // Marks were skipped above, so they do not reset `start`. "d'angelo rossi-bianchi" becomes
        // "D'Angelo Rossi-Bianchi", and "3a" becomes "3A".
        start = !letter;
    }
    return out;
}

double leggiNumero(const QString &text)
{
    int i = 0;
    const int n = text.size();
    // Leading blanks and tabs are skipped, then one optional sign is kept. Only the first "."
    // counts as a decimal point, and a second one ends the number.
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    QString num;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        num += text.at(i++);
    bool dot = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            num += c;
        else if (c == QLatin1Char('.') && !dot) {
            dot = true;
            num += c;
        } else if (c == QLatin1Char(' '))
            continue; // leggiNumero ignores blanks inside the number
        else
            break;
    }
    // " -12.5 3x" reads as "-12.53", which gives -12.53. Empty text, a lone sign or a leading
    // letter does not convert and gives 0.
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace data::fmt
