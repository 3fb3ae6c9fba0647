// tarvio-admin: creates data folders for Tarvio.
//
//   tarvio-admin init-data DIR [--demo] [--admin-password PW] [--set-default]
//   tarvio-admin set-default DIR
//
// --set-default (or set-default) writes percorso.txt in the program folder so that Tarvio opens DIR.
#include "data/datafolder.h"
#include "tools/demo.h"

#include <QGuiApplication>
#include <QTextStream>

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
    if (args.size() < 2 || args.at(0) != QLatin1String("init-data")) {
        err << "uso: tarvio-admin init-data CARTELLA [--demo] [--admin-password PW] [--set-default]\n"
               "     tarvio-admin set-default CARTELLA\n";
        return 2;
    }
    data::InitOptions opt;
    bool setDefault = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--demo"))
            tools::useDemoData(opt);
        else if (args.at(i) == QLatin1String("--set-default"))
            setDefault = true;
        else if (args.at(i) == QLatin1String("--admin-password") && i + 1 < args.size())
            opt.adminPassword = args.at(++i);
        else {
            err << "opzione sconosciuta: " << args.at(i) << "\n";
            return 2;
        }
    }
    QString error;
    if (!data::initDataFolder(args.at(1), opt, &error)) {
        err << error << "\n";
        return 1;
    }
    if (setDefault && !data::pointProgramTo(args.at(1), &error)) {
        err << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "Cartella dati creata: " << args.at(1) << "\n";
    return 0;
}
