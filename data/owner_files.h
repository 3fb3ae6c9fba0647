#pragma once

#include <QString>

// The files of a data folder hold personal data (fiscal codes, document scans, password hashes):
// they are made readable and writable by the user running the program only (files 0600, folders
// 0700), whatever the process's umask says.
namespace data::ownerfiles {

// Creates `path` empty with mode 0600 when it does not exist yet; an existing file is left as it is.
// Files created this way keep their mode when written later (SQLite's log files take the mode of
// their archive). False when the file cannot be created.
bool createFile(const QString &path);

// Narrows an existing file to 0600, or a folder to 0700. False when it cannot.
bool restrictToOwner(const QString &path);

// Creates the folder `path` and any missing folder above it, each one it creates with mode 0700.
// Folders that already exist keep their mode. False when one cannot be created.
bool makePath(const QString &path);

} // namespace data::ownerfiles
