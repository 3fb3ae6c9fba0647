#include "app/shell/startup.h"

#include "app/options/credenziali_cargos.h"
#include "app/shell/mdi_form1.h"
#include "app/shell/riepilogo.h"
#include "app/shell/wiring.h"
#include "app/users/frm_login.h"
#include "calendar/sys_tray_mio.h"
#include "data/appstate.h"
#include "data/archive.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/settings_files.h"
#include "resources/tarvio_resources.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace app::shell {

namespace {

const QString kArchive = QString::fromLatin1(data::archive::kFileName);

QString percorsoFile()
{
    return data::appstate::programFile(QStringLiteral("percorso.txt"));
}

void leggiNome()
{
    QStringList values;
    if (!data::settings::readValues(data::appstate::dataFile(QStringLiteral("nome.txt")), values))
        return;
    auto &st = data::appstate::state();
    if (!values.isEmpty())
        st.windowTitle = values.value(0);
    if (values.size() > 1)
        st.businessName = values.value(1);
}

// Creates a new empty archive in the existing `folder` and keeps the settings files and print
// files the folder already holds: only what is missing is added.
bool creaArchivio(const QString &folder, QString *error)
{
    const QStringList keep = {QStringLiteral("nome.txt"),
                              QStringLiteral("opzioni.ini"),
                              QStringLiteral("Config.ini"),
                              QStringLiteral("Agenda_Appuntamenti.mdb"),
                              QStringLiteral("Agenda_Appuntamenti_giorno.mdb"),
                              QStringLiteral("agenda_report.rpt"),
                              QStringLiteral("agenda_report_giorno.rpt")};
    QDir dir(folder);
    QStringList kept;
    for (const QString &name : keep) {
        if (dir.exists(name)) {
            const QString aside = name + QStringLiteral(".tarvio-conserva");
            dir.remove(aside);
            if (!dir.rename(name, aside)) {
                *error = QStringLiteral("Impossibile preparare il file %1.").arg(dir.filePath(name));
                for (const QString &k : std::as_const(kept))
                    dir.rename(k + QStringLiteral(".tarvio-conserva"), k);
                return false;
            }
            kept << name;
        }
    }
    const bool ok = data::initDataFolder(folder, {}, error);
    for (const QString &name : std::as_const(kept)) {
        dir.remove(name);
        dir.rename(name + QStringLiteral(".tarvio-conserva"), name);
    }
    if (!ok) {
        // No half-made archive is left behind.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            dir.remove(kArchive + suffix);
    }
    return ok;
}

// The start-up's documented ending when the archive cannot be opened: the message, percorso.txt back
// to the program folder, and the program ends.
Avvio percorsoNonTrovato(QWidget *parent, const QString &title)
{
    ui::MessageBox::critical(
        parent, title,
        QStringLiteral("PERCORSO DATI NON TROVATO! CONFIGURERO' IL PROGRAMMA PER TE!") + QLatin1Char('\r') +
            QStringLiteral(" AL TERMINE IL PROGRAMMA SI CHIUDERA' E DOVRA' ESSERE RIAVVIATO"));
    data::settings::writeValues(percorsoFile(), {data::appstate::programFolder()});
    return Avvio::Esci;
}

// The data folder is not there at all: an unplugged disk or a share not mounted. percorso.txt keeps
// naming it, so that the next start, with the disk back, finds the archive; pointing the program at
// its own folder instead would have it offer an empty archive there one restart later, as if the
// business had none. Each start says again which folder is missing.
Avvio cartellaIrraggiungibile(QWidget *parent, const QString &title, const QString &folder)
{
    ui::MessageBox::critical(
        parent, title,
        QStringLiteral("CARTELLA DATI NON TROVATA:\r%1\r"
                       "IL DISCO O LA CARTELLA DI RETE CHE LA CONTIENE NON E' COLLEGATO.\r"
                       "COLLEGARLO E RIAVVIARE IL PROGRAMMA: IL PERCORSO DATI NON E' STATO CAMBIATO.")
            .arg(QDir::toNativeSeparators(folder)));
    return Avvio::Esci;
}

// The archive is missing. A folder that is not there at all is an unplugged disk or a share not
// mounted: an empty archive made there would hide the real one, so the program only says so and ends.
// An existing folder without an archive is a fresh install: offer to create it here instead of
// sending the operator round a loop of restarts.
Avvio archivioMancante(QWidget *parent)
{
    auto &st = data::appstate::state();
    const QString title = st.windowTitle.isEmpty() ? QStringLiteral("Tarvio 1.1") : st.windowTitle;
    const QString folder = st.dataFolder;
    if (!QDir(folder).exists())
        return cartellaIrraggiungibile(parent, title, folder);
    const QString question =
        QStringLiteral("NELLA CARTELLA DATI\r%1\rNON C'E' L'ARCHIVIO (db_legale.mdb).\r\r"
                       "VUOI CREARE QUI UN NUOVO ARCHIVIO VUOTO E CONTINUARE?")
            .arg(QDir::toNativeSeparators(folder));
    if (ui::MessageBox::question(parent, title, question) == ui::MessageBox::Yes) {
        QString error;
        if (creaArchivio(folder, &error)) {
            data::settings::writeValues(percorsoFile(), {folder});
            try {
                data::archive::open(data::Database::shared(), folder);
                leggiNome();
                return Avvio::Continua;
            } catch (const data::EngineError &e) {
                error = e.description();
            }
        }
        ui::MessageBox::critical(parent, title, QStringLiteral("IMPOSSIBILE CREARE L'ARCHIVIO:\r") + error);
    }
    return percorsoNonTrovato(parent, title);
}

} // namespace

QIcon iconaProgramma()
{
    tarvio::initResources();
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tarvio-%1.png").arg(size), QSize(size, size));
    return icon;
}

bool preparaApplicazione(QApplication &app)
{
    tarvio::initResources();
    // One icon for the main window, its child windows and every dialog: a window without an icon of
    // its own shows the application's.
    QApplication::setWindowIcon(iconaProgramma());
    // The desktop matches the running program with its menu entry (tarvio.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvio"));

    // Qt's own texts ("Yes", "Cancel", "Look in:") in Italian, whatever the system's language: the
    // rest of the program speaks Italian only. "qt_it" is Qt's catalogue that pulls in qtbase_it.
    const QString nome = QStringLiteral("tarvio_qt_it");
    if (app.findChild<QTranslator *>(nome, Qt::FindDirectChildrenOnly))
        return true;
    auto *translator = new QTranslator(&app);
    translator->setObjectName(nome);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qt"),
                          QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

Avvio apriCartellaDati(QWidget *parent)
{
    auto &st = data::appstate::state();
    QStringList values;
    if (data::settings::readValues(percorsoFile(), values) && !values.isEmpty() &&
        !values.first().trimmed().isEmpty()) {
        const QString value = values.first().trimmed();
        if (value == QLatin1String("App.Path")) {
            st.dataFolder = data::appstate::programFolder();
            data::settings::writeValues(percorsoFile(), {st.dataFolder});
        } else {
            st.dataFolder = data::appstate::withSeparator(value);
        }
    }
    // No percorso.txt at all (a first start): the program folder, as "App.Path" would say.
    if (st.dataFolder.isEmpty())
        st.dataFolder = data::appstate::programFolder();

    try {
        data::archive::open(data::Database::shared(), st.dataFolder);
    } catch (const data::EngineError &e) {
        // A folder naming a server archive is never "without an archive": a new file made there
        // would hide the shared one. The login says what is wrong with the server (or asks its
        // password), as for every other error.
        if (e.number() == data::ErrFileNotFound && !data::archive::isServerFolder(st.dataFolder))
            return archivioMancante(parent);
        leggiNome();
        return Avvio::Continua;
    }
    // Templates this folder still has as an earlier version shipped them get the corrected ones.
    data::refreshShippedTemplates(st.dataFolder);
    leggiNome();
    return Avvio::Continua;
}

int run(QApplication &app)
{
    preparaApplicazione(app);
    // The program ends on "Annulla" at the login or on the confirmed exit, not when the splash or
    // the login happens to be the last window that closes.
    app.setQuitOnLastWindowClosed(false);

    riepilogo splash;
    if (apriCartellaDati(&splash) == Avvio::Esci)
        return 0;
    options::installaCredenzialiCargos();
    splash.mostraDitta();

    std::unique_ptr<users::frmLogin> login;
    std::unique_ptr<MDIForm1> main;
    QObject::connect(&splash, &riepilogo::tempoScaduto, &app, [&] {
        login = std::make_unique<users::frmLogin>();
        QObject::connect(login.get(), &QDialog::finished, &app, [&](int result) {
            // The login hidden after a success is closed again with every window at exit: that
            // must not post a second quit that would end the next event loop at once.
            if (main)
                return;
            if (result != QDialog::Accepted) {
                app.quit();
                return;
            }
            main = std::make_unique<MDIForm1>();
            wireMainWindow(*main);
            QObject::connect(main.get(), &MDIForm1::exitConfirmed, &app, &QApplication::quit);
            main->inizializza();
            // The hidden tray window and its reminder poll live as long as the main window.
            (new calendar::sys_tray_mio(main.get()))->promemoria_persi();
            main->showMaximized();
        });
        // Given up at the server's password: the login rejects itself at once, nothing to show.
        if (!login->abbandonato())
            login->show();
        splash.close();
    });
    splash.show();
    const int code = app.exec();
    main.reset();
    login.reset();
    data::Database::shared().close();
    return code;
}

} // namespace app::shell
