// tarvio-admin: creates data folders for Tarvio.
//
//   tarvio-admin init-data DIR [--demo] [--admin-password | --admin-password-stdin] [--set-default]
//                [--postgresql --host H [--port P] --database D --user U [--create-database]]
//   tarvio-admin copia-su-server DIR --host H [--port P] --database D --user U [--usa-server]
//   tarvio-admin set-default DIR
//
// --set-default (or set-default) writes percorso.txt in the program folder so that Tarvio opens DIR.
// With --postgresql the folder's archive is the (empty) database D on a PostgreSQL server, made first
// with --create-database. copia-su-server copies the SQLite archive of DIR into the empty database D,
// and with it the invoice counters kept in the program folder; --usa-server then points the folder at
// it. The password never goes on the command line: libpq's password file, PGPASSWORD, or the terminal.
// Nor does the administrator's: --admin-password asks for it on the terminal (twice, without echo),
// --admin-password-stdin reads the first line of standard input.
#include "data/appstate.h"
#include "data/archive.h"
#include "data/contatori_fattura.h"
#include "data/datafolder.h"
#include "tools/demo.h"
#include "tools/server_copy.h"
#include "tools/server_login.h"
#include "tools/terminal.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace {

const char *const kUsage =
    "uso: tarvio-admin init-data CARTELLA [--demo] [--admin-password | --admin-password-stdin]\n"
    "                  [--set-default]\n"
    "                  [--postgresql --host HOST [--port PORTA] --database DB --user UTENTE\n"
    "                   [--create-database]]\n"
    "     tarvio-admin copia-su-server CARTELLA --host HOST [--port PORTA] --database DB --user UTENTE\n"
    "                  [--usa-server]\n"
    "     tarvio-admin set-default CARTELLA\n";

int usage(QTextStream &err, const QString &why = {})
{
    if (!why.isEmpty())
        err << why << "\n";
    err << kUsage;
    return 2;
}

enum class AdminPassword { None, Terminal, Stdin };

// The administrator's password, from where the command line said. No value, with the reason written
// on `err`, when none can be had.
std::optional<QString> readAdminPassword(AdminPassword from, QTextStream &err)
{
    std::optional<QString> password;
    if (from == AdminPassword::Terminal) {
        password = tools::terminal::askHidden(QStringLiteral("Password dell'amministratore: "));
        if (!password) {
            err << "--admin-password chiede la password sul terminale, e qui non c'è un terminale: "
                   "usare --admin-password-stdin per leggerla dallo standard input.\n";
            return std::nullopt;
        }
        const auto again = tools::terminal::askHidden(QStringLiteral("Ripetere la password: "));
        if (!again || again->trimmed() != password->trimmed()) {
            err << "Le due password non coincidono.\n";
            return std::nullopt;
        }
    } else {
        password = tools::terminal::readLine();
    }
    // The login compares passwords trimmed, and never accepts an empty one.
    if (!password || password->trimmed().isEmpty()) {
        err << "La password dell'amministratore è vuota.\n";
        return std::nullopt;
    }
    return password->trimmed();
}

int initData(const QString &folder, QStringList options, QTextStream &err)
{
    AdminPassword adminPassword = AdminPassword::None;
    data::InitOptions opt;
    bool setDefault = false;
    bool onServer = false;
    bool createDatabase = false;
    std::optional<data::ServerArchive> server;
    if (options.contains(QLatin1String("--postgresql"))) {
        QString why;
        server = tools::takeServerOptions(options, &why);
        if (!server)
            return usage(err, why);
    }
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i) == QLatin1String("--demo"))
            tools::useDemoData(opt, folder);
        else if (options.at(i) == QLatin1String("--set-default"))
            setDefault = true;
        else if (options.at(i) == QLatin1String("--postgresql"))
            onServer = true;
        else if (options.at(i) == QLatin1String("--create-database"))
            createDatabase = true;
        else if (options.at(i) == QLatin1String("--admin-password")) {
            // A password after it would sit in the process list and the shell's history.
            if (i + 1 < options.size() && !options.at(i + 1).startsWith(QLatin1String("--")))
                return usage(err, QStringLiteral("la password non si scrive sulla riga di comando: "
                                                 "--admin-password la chiede sul terminale, "
                                                 "--admin-password-stdin la legge dallo standard input"));
            adminPassword = AdminPassword::Terminal;
        } else if (options.at(i) == QLatin1String("--admin-password-stdin"))
            adminPassword = AdminPassword::Stdin;
        else
            return usage(err, QStringLiteral("opzione sconosciuta: ") + options.at(i));
    }
    if (createDatabase && !onServer)
        return usage(err, QStringLiteral("--create-database vale solo con --postgresql"));
    if (adminPassword != AdminPassword::None) {
        const auto password = readAdminPassword(adminPassword, err);
        if (!password)
            return 1;
        opt.adminPassword = *password;
    }

    QString error;
    bool created = false;
    if (server) {
        // Checked here as well as by the folder's creation: a database is not made for a folder that
        // would then be refused.
        if (QFile::exists(QDir(folder).filePath(QString::fromLatin1(data::archive::kFileName))) ||
            data::archive::isServerFolder(folder)) {
            err << QStringLiteral("La cartella %1 contiene già un archivio.").arg(folder) << "\n";
            return 1;
        }
        const QString probe = createDatabase ? QStringLiteral("postgres") : server->database;
        if (!tools::reachServer(*server, probe, tools::defaultPasswordSource(), &error)) {
            err << error << "\n";
            return 1;
        }
        if (createDatabase) {
            if (!data::createServerDatabase(*server, server->database, &error)) {
                err << error << "\n";
                return 1;
            }
            created = true;
        }
        opt.server = server;
    }
    if (!data::initDataFolder(folder, opt, &error)) {
        err << error << "\n";
        // A database made for this folder goes with the failure.
        if (created && !data::dropServerDatabase(*server, server->database, &error))
            err << error << "\n";
        return 1;
    }
    if (setDefault && !data::pointProgramTo(folder, &error)) {
        err << error << "\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "Cartella dati creata: " << folder << "\n";
    if (server)
        out << "Archivio: " << server->description() << "\n";
    return 0;
}

int copyToServer(const QString &folder, QStringList options, QTextStream &err)
{
    QString why;
    auto server = tools::takeServerOptions(options, &why);
    if (!server)
        return usage(err, why);
    bool useServer = false;
    for (const QString &o : std::as_const(options)) {
        if (o == QLatin1String("--usa-server"))
            useServer = true;
        else
            return usage(err, QStringLiteral("opzione sconosciuta: ") + o);
    }
    if (!tools::reachServer(*server, server->database, tools::defaultPasswordSource(), &why)) {
        err << why << "\n";
        return 1;
    }
    // The invoice counters this desk kept beside the program go in with the copy.
    const data::contatori::Contatori counters = data::contatori::dellaCartellaProgramma();
    const tools::ServerCopy copy = tools::copyToServer(folder, *server, counters);
    QTextStream out(stdout);
    if (!copy.counts.isEmpty())
        (copy.ok ? out : err) << copy.report();
    if (!copy.ok) {
        err << copy.error << "\n"
            << "Copia annullata: nel database " << server->database
            << " non è stata scritta nessuna riga, né i contatori delle fatture.\n";
        return 1;
    }
    out << "Copia completata su " << server->description() << ".\n";
    out << copy.countersReport() << "(contatori letti nella cartella del programma "
        << QDir::toNativeSeparators(data::appstate::programFolder()) << ")\n";
    if (useServer) {
        if (!data::archive::writeServer(folder, *server, &why)) {
            err << why << "\n";
            return 1;
        }
        out << "La cartella " << folder << " ora usa l'archivio sul server (" << data::archive::kServerFile
            << "); il file " << data::archive::kFileName << " resta com'era.\n";
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The tool never shows a window: it must work without a display.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("set-default")) {
        QString error;
        if (!data::pointProgramTo(args.at(1), &error)) {
            err << error << "\n";
            return 1;
        }
        return 0;
    }
    if (args.size() >= 2 && args.at(0) == QLatin1String("init-data"))
        return initData(args.at(1), args.mid(2), err);
    if (args.size() >= 2 && args.at(0) == QLatin1String("copia-su-server"))
        return copyToServer(args.at(1), args.mid(2), err);
    return usage(err);
}
