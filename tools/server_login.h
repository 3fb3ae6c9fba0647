#pragma once

#include "data/database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The admin tool's way to a PostgreSQL server: the connection options of its command line and the
// password. A password never travels on the command line (every user of the machine sees the process
// list): libpq's password file (~/.pgpass or PGPASSFILE) comes first; when the server still asks for
// one, the tool takes PGPASSWORD from the environment or asks on the terminal without echo.
namespace tools {

// Reads --host, --port, --database and --user from `args` (taking them out of the list). Every other
// word stays in `args`. Returns no value, with an Italian `error`, when one is missing or malformed.
std::optional<data::ServerArchive> takeServerOptions(QStringList &args, QString *error);

// Where the password comes from when the server asks for one. The default reads PGPASSWORD, then
// the terminal; a test may put its own.
using PasswordSource = std::function<std::optional<QString>(const data::ServerArchive &server)>;
PasswordSource defaultPasswordSource();

// Connects once to `database` on the server of `server` (the archive's own database, or "postgres"
// when the archive's is still to be made). When the server asks for a password, gets one from
// `source`, tries again and keeps it in `server` for the next connections. False with an Italian
// `error` when the server cannot be reached or refuses the password.
bool reachServer(data::ServerArchive &server, const QString &database, const PasswordSource &source,
                 QString *error);

} // namespace tools
