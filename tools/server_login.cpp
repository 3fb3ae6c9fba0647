/*
 * Takes the server's connection options out of a command line and opens a connection to the
 * server, asking for a password at most once. takeServerOptions removes --host, --port, --database
 * and --user with their values from `args` and leaves every other word. defaultPasswordSource
 * returns PGPASSWORD when it is set and otherwise asks on the terminal without echo. reachServer
 * tries to open the named database and, if the password is refused, asks its source once and tries
 * again.
 */
#include "tools/server_login.h"

#include "tools/terminal.h"

namespace tools {

std::optional<data::ServerArchive> takeServerOptions(QStringList &args, QString *error)
{
    data::ServerArchive server;
    // Without --port the value stays 5432.
    server.port = 5432;
    auto fail = [&](const QString &message) -> std::optional<data::ServerArchive> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &word = args.at(i);
        const bool known = word == QLatin1String("--host") || word == QLatin1String("--port") ||
                           word == QLatin1String("--database") || word == QLatin1String("--user");
        if (!known) {
            rest << word;
            continue;
        }
        // A value that starts with "--" counts as missing. So "--host --user x" fails here instead
        // of taking "--user" as the host name.
        if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--")))
            return fail(QStringLiteral("manca il valore di %1").arg(word));
        const QString value = args.at(++i).trimmed();
        if (word == QLatin1String("--host"))
            server.host = value;
        else if (word == QLatin1String("--database"))
            server.database = value;
        else if (word == QLatin1String("--user"))
            server.user = value;
        else {
            bool ok = false;
            server.port = value.toInt(&ok);
            if (!ok || server.port <= 0 || server.port > 65535)
                return fail(QStringLiteral("porta non valida: %1").arg(value));
        }
    }
    if (server.host.isEmpty() || server.database.isEmpty() || server.user.isEmpty())
        return fail(QStringLiteral("per l'archivio sul server servono --host, --database e --user"));
    // `args` is replaced only on success. Every failing return leaves it exactly as it was given.
    args = rest;
    return server;
}

PasswordSource defaultPasswordSource()
{
    return [](const data::ServerArchive &server) -> std::optional<QString> {
        if (qEnvironmentVariableIsSet("PGPASSWORD"))
            return qEnvironmentVariable("PGPASSWORD");
        return terminal::askHidden(QStringLiteral("Password dell'utente %1 per %2:%3: ")
                                       .arg(server.user, server.host)
                                       .arg(server.port));
    };
}

bool reachServer(data::ServerArchive &server, const QString &database, const PasswordSource &source,
                 QString *error)
{
    // The copy keeps the caller's `database` unchanged. Only a password that worked is written
    // back into `server`.
    data::ServerArchive probe = server;
    probe.database = database;
    bool asked = false;
    for (;;) {
        try {
            data::Database db;
            db.openServer(probe, false);
            server.password = probe.password;
            return true;
        } catch (const data::EngineError &e) {
            // Any error other than a refused password ends the loop, and so does a second refusal,
            // so there are at most two attempts.
            if (e.number() != data::ErrServerPassword || asked) {
                if (error)
                    *error = e.description();
                return false;
            }
            asked = true;
            // A missing source is treated like a source that gives no password.
            const std::optional<QString> password = source ? source(probe) : std::nullopt;
            if (!password) {
                if (error)
                    *error = e.description() +
                             QStringLiteral(" Indicarla nel file delle password di PostgreSQL (~/.pgpass o "
                                            "PGPASSFILE), nella variabile d'ambiente PGPASSWORD, o "
                                            "avviare il comando da un terminale per scriverla.");
                return false;
            }
            probe.password = *password;
        }
    }
}

} // namespace tools
