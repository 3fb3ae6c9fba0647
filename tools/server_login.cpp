#include "tools/server_login.h"

#include <QtGlobal>

#include <cstdio>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace tools {

namespace {

// The terminal's echo goes off while the password is typed and comes back whatever happens.
std::optional<QString> askOnTerminal(const data::ServerArchive &server)
{
#ifdef Q_OS_UNIX
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::fprintf(stderr, "Password dell'utente %s per %s:%d: ", server.user.toLocal8Bit().constData(),
                 server.host.toLocal8Bit().constData(), server.port);
    std::fflush(stderr);
    termios saved{};
    const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    int c;
    bool ended = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        if (c == '\n') {
            ended = true;
            break;
        }
        line.push_back(char(c));
    }
    if (canHide)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputc('\n', stderr);
    if (!ended && line.empty())
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
#else
    (void)server;
    return std::nullopt;
#endif
}

} // namespace

std::optional<data::ServerArchive> takeServerOptions(QStringList &args, QString *error)
{
    data::ServerArchive server;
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
    args = rest;
    return server;
}

PasswordSource defaultPasswordSource()
{
    return [](const data::ServerArchive &server) -> std::optional<QString> {
        if (qEnvironmentVariableIsSet("PGPASSWORD"))
            return qEnvironmentVariable("PGPASSWORD");
        return askOnTerminal(server);
    };
}

bool reachServer(data::ServerArchive &server, const QString &database, const PasswordSource &source,
                 QString *error)
{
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
            if (e.number() != data::ErrServerPassword || asked) {
                if (error)
                    *error = e.description();
                return false;
            }
            asked = true;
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
