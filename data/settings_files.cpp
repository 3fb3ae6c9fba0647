/*
 * Reads and writes the small settings text files: INI-style lookups and updates by section and
 * key, lists of comma-separated values with optional quotes, plain line lists, and a yes/no
 * reading of stored text. leggiIni and scriviIni both read through readAll, which first creates a
 * missing file and adds owner read and write permission. Writes go through QSaveFile, so the
 * target is replaced only when commit succeeds. scriviIni writes \r\n line breaks, and writeValues
 * quotes every value so that readValues reads each one back whole.
 */
#include "data/settings_files.h"

#include "data/owner_files.h"

#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace data::settings {

namespace {

// The original cleared read-only attributes before touching a settings file.
void makeWritable(const QString &path)
{
    QFile f(path);
    if (f.exists())
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

// ok turns false only when opening fails, so a missing file that is then created reads as an empty
// text with ok true.
QString readAll(const QString &path, bool *ok)
{
    QFile f(path);
    if (!f.exists())
        ownerfiles::createFile(path); // created empty on first access
    makeWritable(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString leggiIni(const QString &filePath, const QString &section, const QString &key)
{
    // Both sides are lowered, so "[Opzioni]" matches section "opzioni"; the header line must hold
    // only the brackets and the name, with no blanks.
    const QString header = QLatin1Char('[') + section.toLower() + QLatin1Char(']');
    const QString keyEq = key.toLower() + QLatin1Char('=');
    bool ok = false;
    const QString text = readAll(filePath, &ok);
    if (!ok)
        return {};
    bool inSection = false;
    const auto lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &line : lines) {
        const QString lower = line.toLower();
        if (!inSection) {
            if (lower == header)
                inSection = true;
            continue;
        }
        // Any line holding '[' is taken as the next section and ends the search.
        if (line.contains(QLatin1Char('[')))
            break;
        // Only the comparison is lowered; the value is cut from the line as written, so key "path"
        // on line "Path=C:\Dati" gives "C:\Dati".
        if (lower.startsWith(keyEq))
            return line.mid(keyEq.size());
    }
    return {};
}

bool scriviIni(const QString &filePath, const QString &section, const QString &key, const QString &value)
{
    bool ok = false;
    QString body = readAll(filePath, &ok);
    // Work with \r\n line breaks, as the file is written.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // After this and the previous replace every break is a lone \n, so the next replace makes each
    // one a single \r\n without doubling existing pairs.
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The leading \r\n lets a header on the first line match "\n[section]\r". The trailing "[]"
    // gives every section a following '[' and a fixed end to insert before.
    QString text = QStringLiteral("\r\n") + body + QStringLiteral("[]");

    const QString headerLine = QStringLiteral("\n[") + section + QStringLiteral("]\r");
    const int h = text.indexOf(headerLine, 0, Qt::CaseInsensitive);
    if (h >= 0) {
        // Traced on "\r\n[a]\r\nx=1\r\n[]": the header starts at 1 and is five characters long,
        // and the extra 1 skips its \n, so afterHeader is 7, the 'x'.
        const int afterHeader = h + headerLine.size() + 1; // past the header's \r\n
        const int nextSection = text.indexOf(QLatin1Char('['), afterHeader);
        const QString keyLine = QStringLiteral("\n") + key + QLatin1Char('=');
        // Starting at the header's \r lets the \n that ends the header line begin a match, so a
        // key right under the header is found. A match past nextSection belongs to another section
        // and is not used.
        const int k = text.indexOf(keyLine, h + headerLine.size() - 1, Qt::CaseInsensitive);
        if (k >= 0 && (nextSection < 0 || k < nextSection)) {
            const int valueStart = k + keyLine.size();
            int end = text.indexOf(QLatin1Char('\r'), valueStart);
            if (end < 0)
                end = text.size() - 2;
            // Replaces the line from the key's first character up to its \r, so the key takes the
            // caller's spelling; in the trace above x=1 becomes x=2.
            text.replace(k + 1, end - (k + 1), key + QLatin1Char('=') + value);
        } else {
            text.insert(afterHeader, key + QLatin1Char('=') + value + QStringLiteral("\r\n"));
        }
    } else {
        // A new section goes before the "[]" sentinel, after a blank line; the collapse below
        // removes the extra breaks this adds.
        text.insert(text.size() - 2, QStringLiteral("\r\n\r\n[") + section + QStringLiteral("]\r\n") + key +
                                         QLatin1Char('=') + value + QStringLiteral("\r\n"));
    }
    text.chop(2);      // "[]"
    text.remove(0, 2); // leading "\r\n"
    static const QRegularExpression runs(QStringLiteral("(\r\n){3,}"));
    text.replace(runs, QStringLiteral("\r\n\r\n"));
    int a = 0;
    // Strips from both ends every character with code 13 or below (tabs, line breaks, other
    // control characters); one \r\n then ends the file.
    while (a < text.size() && text.at(a).unicode() <= 13)
        ++a;
    int b = text.size();
    while (b > a && text.at(b - 1).unicode() <= 13)
        --b;
    text = text.mid(a, b - a) + QStringLiteral("\r\n");

    QSaveFile out(filePath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.toUtf8());
    return out.commit();
}

bool readValues(const QString &filePath, QStringList &values)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    values.clear();
    const QString text = QString::fromUtf8(f.readAll());
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    auto flush = [&] {
        values << (wasQuoted ? current : current.trimmed());
        current.clear();
        wasQuoted = false;
    };
    // pending records that a value has begun, so an empty quoted "" still yields an empty value
    // while a blank line yields none.
    bool pending = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
            continue;
        }
        // A quote opens a quoted value only while nothing but blanks has been read, and those
        // blanks are dropped. A quote later in a value is kept as text.
        if (c == QLatin1Char('"') && current.trimmed().isEmpty()) {
            quoted = true;
            wasQuoted = true;
            current.clear();
            pending = true;
        } else if (c == QLatin1Char(',')) {
            flush();
            pending = false;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (pending || !current.trimmed().isEmpty())
                flush();
            pending = false;
        } else {
            // Text after a closing quote is dropped up to the next comma or line break: `"x,y" q,
            // z` yields "x,y" and "z".
            if (!wasQuoted)
                current += c;
            pending = true;
        }
    }
    if (pending || !current.trimmed().isEmpty())
        flush();
    return true;
}

bool writeValues(const QString &filePath, const QStringList &values)
{
    // A new file is made for its owner only first: the safe write below keeps an existing file's mode.
    if (!QFile::exists(filePath) && !ownerfiles::createFile(filePath))
        return false;
    makeWritable(filePath);
    QSaveFile out(filePath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &v : values) {
        QString clean = v;
        // Inner quotes are removed because readValues would end the value there; every other
        // character, commas and line breaks included, reads back unchanged.
        clean.remove(QLatin1Char('"'));
        bytes += '"' + clean.toUtf8() + "\"\r\n";
    }
    out.write(bytes);
    return out.commit();
}

bool readLines(const QString &filePath, QStringList &lines)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

bool textToYesNo(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Vero"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Falso"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers count as yes unless zero: "-1" and "1" give true, while "0", an empty text and "abc"
    // give false.
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0.0;
}

} // namespace data::settings
