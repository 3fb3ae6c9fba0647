#pragma once

#include <QString>
#include <QStringList>

// The small settings files kept beside the program and in the data folder.
namespace data::settings {

// Value of `key` in `[section]`, or an empty text. Section and key are matched without regard to
// case; a key line must read exactly key= (no blanks before "="); the value is returned as stored.
// A missing file is created empty.
QString leggiIni(const QString &filePath, const QString &section, const QString &key);
// Sets key=value in [section], adding the key or the section when missing, and rewrites the file
// (at most one blank line in a row, no leading or trailing blank lines, one final line break).
// Returns false when the file cannot be written.
bool scriviIni(const QString &filePath, const QString &section, const QString &key, const QString &value);

// Reads a file of comma-separated values (one or more per line) as the original wrote and read
// percorso.txt and nome.txt: quoted values keep their commas, unquoted ones split at every comma.
// Returns false when the file cannot be read.
bool readValues(const QString &filePath, QStringList &values);
// Writes one value per line, each in double quotes (so a comma stays inside its value).
bool writeValues(const QString &filePath, const QStringList &values);
// Plain lines of a text file (opzioni.ini); false when the file cannot be read.
bool readLines(const QString &filePath, QStringList &lines);

// "True"/"False"/number -> yes/no; anything unreadable is false.
bool textToYesNo(const QString &text);

} // namespace data::settings
