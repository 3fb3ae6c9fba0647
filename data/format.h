#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// Italian text formats used by every window, and the storage forms of dates and hours.
namespace data::fmt {

// The engine's zero date: an empty contract date is stored as this day.
inline QDate zeroDate()
{
    return QDate(1899, 12, 30);
}
inline const QString &zeroDateIso()
{
    static const QString s = QStringLiteral("1899-12-30");
    return s;
}
bool isZeroDate(const QDate &d);

// "dd/mm/yyyy" <-> date. Parsing is strict: two-digit day and month, four-digit year, a real date.
QDate parseDate(const QString &ddmmyyyy);
QString formatDate(const QDate &d);     // "dd/mm/yyyy", empty for an invalid date
QString formatDateDash(const QDate &d); // "dd-mm-yyyy"
// "HH:mm" or "HH.mm" (the calendar writes a full stop), optionally with seconds.
QTime parseTime(const QString &text);
QString formatTime(const QTime &t); // "HH:mm"
// "dd/mm/yyyy HH:mm"
QDateTime parseDateTime(const QString &text);
QString formatDateTime(const QDateTime &dt);

// Storage forms: ISO "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "HH:mm".
QVariant dateToDb(const QDate &d); // NULL for an invalid date
QDate dateFromDb(const QVariant &v);
QVariant dateTimeToDb(const QDateTime &dt);
QDateTime dateTimeFromDb(const QVariant &v);
QVariant timeToDb(const QTime &t);
QTime timeFromDb(const QVariant &v);
// Typed "dd/mm/yyyy" to storage; an empty or unreadable text stores NULL.
QVariant typedDateToDb(const QString &ddmmyyyy);
// Stored date to "dd/mm/yyyy"; NULL or zero date gives an empty text.
QString dbDateToText(const QVariant &v);
// Stored date as a contract window shows it: the zero date reads "0.00.00".
QString dbDateToContractText(const QVariant &v);

// Yes/no columns: -1 true, 0 false.
inline int yesNo(bool b)
{
    return b ? -1 : 0;
}
inline bool fromYesNo(const QVariant &v)
{
    return v.toLongLong() != 0;
}

// Word capitalisation, the one rule of every window: the text lower-cased, then every letter that
// begins the text or follows a character that is not a letter upper-cased ("mario ROSSI" -> "Mario Rossi",
// "d'amico" -> "D'Amico", "rossi/bianchi" -> "Rossi/Bianchi", "piròla" -> "Piròla").
QString inizialiMaiuscole(const QString &text);

// A credit-card number as lists and locked boxes show it: every character but the blanks and dashes
// hidden behind "*" except the last four ("4111111111111111" -> "************1111"); a text of four
// characters or fewer is shown as it is.
QString mascheraCarta(const QString &numero);

// Leading number of a text, read as Basic's Val reads it: skips blanks, an optional sign, digits and
// one full stop; stops at anything else ("12abc" -> 12, "abc" -> 0, "1.5" -> 1.5).
double leggiNumero(const QString &text);

} // namespace data::fmt
