/*
 * Tests the start-up path. apriCartellaDati reads percorso.txt in the program folder and opens the
 * archive in the folder it names; when the archive is missing it offers to create one, and when
 * the folder is missing, or creation is refused or fails, it ends with Avvio::Esci. The tests also
 * cover the riepilogo splash, a whole run through app::shell::run driven by a polling timer, and,
 * last, preparaApplicazione. The tests share three pieces of global state:
 * data::appstate::state(), data::Database::shared() and ui::MessageBox's list of shown boxes with
 * its queued answers. Each test calls freshStart before each apriCartellaDati call so that one
 * start cannot feed the next.
 */
#include "app/shell/mdi_form1.h"
#include "app/shell/riepilogo.h"
#include "app/shell/startup.h"
#include "data/appstate.h"
#include "data/archive.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/passwords.h"
#include "data/settings_files.h"
#include "tests/common/testenv.h"
#include "ui/messagebox.h"

#include "app/users/frm_login.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

using app::shell::apriCartellaDati;
using app::shell::Avvio;

namespace {
QString percorso()
{
    // v.value(0) gives an empty string when the file is missing or holds no values, so a missing
    // percorso.txt compares as "".
    QStringList v;
    data::settings::readValues(data::appstate::programFile(QStringLiteral("percorso.txt")), v);
    return v.value(0);
}
void writeRaw(const QString &path, const QByteArray &bytes)
{
    // Writes the bytes exactly as given, with no quoting from settings::writeValues, so the test
    // decides the file's exact content and separators.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
// Start-up from scratch: no state left by the test environment.
void freshStart()
{
    // Closing the shared database and clearing the state means only apriCartellaDati can reopen
    // them, so a result cannot come from setup left by TestEnv or by an earlier start.
    data::Database::shared().close();
    data::appstate::state() = {};
    // Clears the recorded boxes so that counts of shown boxes cover only the start under test.
    ui::MessageBox::clearShown();
}
// Lines are joined with \r. Both the refusal and the failed-creation tests expect this as the last
// box shown.
const QString kRefused =
    QStringLiteral("PERCORSO DATI NON TROVATO! CONFIGURERO' IL PROGRAMMA PER TE!\r AL TERMINE IL "
                   "PROGRAMMA SI CHIUDERA' E DOVRA' ESSERE RIAVVIATO");
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void opensTheFolderNamedInPercorso()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // nome.txt written by hand: a comma splits the business name (the settings files' own rule).
        writeRaw(env.dataFile(QStringLiteral("nome.txt")), "\"Noleggi Sud\"\r\nRossi, Autonoleggio\r\n");
        // The hand-written nome.txt must be in place before the state is cleared and the start
        // reads it.
        freshStart();
        QCOMPARE(apriCartellaDati(nullptr), Avvio::Continua);
        QCOMPARE(data::appstate::state().dataFolder, env.dataFolder());
        QVERIFY(data::Database::shared().isOpen());
        QVERIFY(data::archive::isOpenOn(data::Database::shared(), env.dataFolder()));
        // The first value becomes the title. The second line, "Rossi, Autonoleggio", splits at the
        // comma into "Rossi" and "Autonoleggio", and only the first part becomes the business
        // name.
        QCOMPARE(data::appstate::state().windowTitle, QStringLiteral("Noleggi Sud"));
        QCOMPARE(data::appstate::state().businessName, QStringLiteral("Rossi"));
        QVERIFY(ui::MessageBox::shown().isEmpty());

        app::shell::riepilogo splash;
        // mostraDitta fills the labels from the state the start just loaded, so Label2 shows
        // "Rossi".
        splash.mostraDitta();
        QCOMPARE(splash.objectName(), QStringLiteral("riepilogo"));
        QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Tarvio 1.1"));
        QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Rossi"));
        auto *timer = splash.findChild<QTimer *>(QStringLiteral("Timer1"));
        // The splash is one 3000 ms shot that starts only when the window is shown, as the check
        // after show() confirms.
        QCOMPARE(timer->interval(), 3000);
        QVERIFY(timer->isSingleShot());
        splash.show();
        QVERIFY(timer->isActive());
    }

    void appPathMeansTheProgramFolder()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QString err;
        // An archive is put in the program folder first, so the start finds it and asks nothing,
        // as the empty box list confirms.
        QVERIFY2(data::initDataFolder(env.programFolder(), {}, &err), qPrintable(err));
        writeRaw(data::appstate::programFile(QStringLiteral("percorso.txt")), "\"App.Path\"\r\n");
        freshStart();
        QCOMPARE(apriCartellaDati(nullptr), Avvio::Continua);
        QCOMPARE(data::appstate::state().dataFolder, env.programFolder());
        // percorso() now reads back the program folder's real path, not the literal "App.Path"
        // written above.
        QCOMPARE(percorso(), env.programFolder());
        // programFolder ends with a separator, so one is added to the archive's directory before
        // the two are compared.
        QCOMPARE(QFileInfo(data::Database::shared().path()).absolutePath() + QLatin1Char('/'),
                 env.programFolder());
        QVERIFY(ui::MessageBox::shown().isEmpty());
    }

    void missingArchiveIsOffered_data()
    {
        QTest::addColumn<bool>("withSettings");
        QTest::addColumn<QString>("sub");
        // The empty sub keeps the folder equal to the temporary dir's root, where the nome.txt of
        // the withSettings case is written.
        QTest::newRow("folder with settings") << true << "";
        QTest::newRow("empty sub-folder") << false << "/a/b";
        // percorso.txt keeps a comma inside the path (values are written quoted).
        QTest::newRow("folder with a comma") << false << "/Dati, 2026";
    }
    void missingArchiveIsOffered()
    {
        QFETCH(bool, withSettings);
        QFETCH(QString, sub);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir other;
        // withSeparator gives a trailing separator, so appending "db_legale.mdb" below forms the
        // archive's path.
        const QString folder = data::appstate::withSeparator(other.path() + sub);
        QVERIFY(QDir().mkpath(folder));
        if (withSettings) {
            // Settings already in the folder are kept.
            QVERIFY(data::settings::writeValues(
                other.filePath(QStringLiteral("nome.txt")),
                {QStringLiteral("Mio titolo"), QStringLiteral("Ditta Esistente")}));
        }
        QVERIFY(data::settings::writeValues(data::appstate::programFile(QStringLiteral("percorso.txt")),
                                            {folder}));
        freshStart();
        // Queues Yes as the answer to the next box, the offer to create the archive.
        ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
        QCOMPARE(apriCartellaDati(nullptr), Avvio::Continua);
        QCOMPARE(ui::MessageBox::shown().size(), 1);
        QCOMPARE(ui::MessageBox::shown().first().icon, ui::MessageBox::Question);
        QVERIFY(ui::MessageBox::shown().first().text.contains(QDir::toNativeSeparators(folder)));
        QVERIFY(QFile::exists(folder + QStringLiteral("db_legale.mdb")));
        QVERIFY(data::Database::shared().isOpen());
        // The new archive has an empty password table.
        QCOMPARE(data::Database::shared().scalar(QStringLiteral("SELECT COUNT(*) FROM password")).toInt(), 0);
        QCOMPARE(percorso(), folder);
        // When no nome.txt is present, the business name falls back to "La Mia Ditta".
        QCOMPARE(data::appstate::state().businessName,
                 withSettings ? QStringLiteral("Ditta Esistente") : QStringLiteral("La Mia Ditta"));
        // The next start goes straight through.
        freshStart();
        QCOMPARE(apriCartellaDati(nullptr), Avvio::Continua);
        QVERIFY(ui::MessageBox::shown().isEmpty());
        QCOMPARE(data::appstate::state().dataFolder, folder);
    }

    // An unplugged disk or a share not mounted: an empty archive there would hide the real one, and
    // percorso.txt keeps naming the folder, so that every start says again which one is missing
    // (reset to the program folder, the next start would offer an empty archive there instead).
    void missingFolderEndsWithoutCreating_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::newRow("folder missing") << "/a/b";
        QTest::newRow("folder with a comma missing") << "/Dati, 2026";
    }
    void missingFolderEndsWithoutCreating()
    {
        QFETCH(QString, sub);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir other;
        const QString folder = data::appstate::withSeparator(other.path() + sub);
        // The temporary dir exists but the sub-folder inside it does not, so this stands for a
        // folder on a missing disk or share.
        QVERIFY(data::settings::writeValues(data::appstate::programFile(QStringLiteral("percorso.txt")),
                                            {folder}));
        freshStart();
        data::appstate::state().windowTitle = QStringLiteral("Titolo Vecchio");
        const QString missing =
            QStringLiteral("CARTELLA DATI NON TROVATA:\r%1\r"
                           "IL DISCO O LA CARTELLA DI RETE CHE LA CONTIENE NON E' COLLEGATO.\r"
                           "COLLEGARLO E RIAVVIARE IL PROGRAMMA: IL PERCORSO DATI NON E' STATO CAMBIATO.")
                .arg(folder);
        // Running the start twice shows that percorso.txt is left unchanged, so the second start
        // reports the same missing folder again.
        for (int start = 1; start <= 2; ++start) {
            freshStart();
            data::appstate::state().windowTitle = QStringLiteral("Titolo Vecchio");
            ui::MessageBox::setNextAnswers({ui::MessageBox::Yes}); // would accept an offer: none is made
            QCOMPARE(apriCartellaDati(nullptr), Avvio::Esci);
            const auto shown = ui::MessageBox::shown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().text, missing);
            QCOMPARE(shown.first().icon, ui::MessageBox::Critical);
            // The box title is the window title set before the start, since the start ends before
            // any nome.txt is read.
            QCOMPARE(shown.first().title, QStringLiteral("Titolo Vecchio"));
            QVERIFY(!QDir(folder).exists());
            QCOMPARE(percorso(), folder);
            QVERIFY(!data::Database::shared().isOpen());
            QVERIFY(!QFile::exists(env.programFolder() + QStringLiteral("db_legale.mdb")));
        }
        // The disk is back: the next start opens the archive it holds.
        QString error;
        // Creates the folder with an archive in it, as a reconnected disk would hold.
        QVERIFY2(data::initDataFolder(folder, {}, &error), qPrintable(error));
        freshStart();
        QCOMPARE(apriCartellaDati(nullptr), Avvio::Continua);
        QVERIFY(ui::MessageBox::shown().isEmpty());
        QCOMPARE(data::Database::shared().path(), folder + QStringLiteral("db_legale.mdb"));
    }

    void firstStartWithNothingDoesNotLoop()
    {
        // A fresh install: no percorso.txt, no archive beside the program.
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // With no percorso.txt, percorso() returns "" until the start writes the program folder
        // there.
        QVERIFY(QFile::remove(data::appstate::programFile(QStringLiteral("percorso.txt"))));
        freshStart();
        ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
        // A single Yes creates the archive beside the program and the call returns Continua. A
        // second box would find no queued answer.
        QCOMPARE(apriCartellaDati(nullptr), Avvio::Continua);
        QCOMPARE(data::appstate::state().dataFolder, env.programFolder());
        QVERIFY(QFile::exists(env.programFolder() + QStringLiteral("db_legale.mdb")));
        QCOMPARE(percorso(), env.programFolder());
    }

    void refusedCreationResetsPercorso()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir other;
        QVERIFY(data::settings::writeValues(data::appstate::programFile(QStringLiteral("percorso.txt")),
                                            {other.path()}));
        freshStart();
        data::appstate::state().windowTitle = QStringLiteral("Titolo Vecchio");
        // Refusing the offer shows kRefused as a second box after the question, and percorso.txt
        // points back at the program folder.
        ui::MessageBox::setNextAnswers({ui::MessageBox::No});
        QCOMPARE(apriCartellaDati(nullptr), Avvio::Esci);
        const auto shown = ui::MessageBox::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).text, kRefused);
        QCOMPARE(shown.at(1).icon, ui::MessageBox::Critical);
        QCOMPARE(shown.at(1).title, QStringLiteral("Titolo Vecchio"));
        QCOMPARE(percorso(), env.programFolder());
        QVERIFY(!QFile::exists(other.filePath(QStringLiteral("db_legale.mdb"))));
        // Nothing was opened, because the refused folder got no archive.
        QVERIFY(!data::Database::shared().isOpen());
    }

    // The whole run: splash, login after the splash time, main window, exit (or "Annulla").
    void wholeRun_data()
    {
        QTest::addColumn<bool>("login");
        QTest::newRow("login and exit") << true;
        QTest::newRow("Annulla ends the program") << false;
    }
    void wholeRun()
    {
        QFETCH(bool, login);
        // Inserts a known user before the start. The login later types this user's plain password,
        // which is checked against the stored hash.
        TestEnv env(false, QString());
        QVERIFY2(env.ok(), qPrintable(env.error()));
        data::Database::shared().run(
            QStringLiteral("INSERT INTO password (nome_utente, password) VALUES (?, ?)"),
            {QStringLiteral("mario"), data::passwords::hash(QStringLiteral("m1"))});
        freshStart();
        QStringList seen;
        // Every 50 ms the driver inspects visible top-level windows. It acts on each
        // windowObjectName once, since seen keeps a window from being handled again on later ticks
        // while it stays visible.
        QTimer driver;
        driver.setInterval(50);
        connect(&driver, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || seen.contains(w->objectName()))
                    continue;
                if (w->objectName() == QLatin1String("frmLogin")) {
                    seen << w->objectName();
                    if (!login) {
                        // Cancelling the login ends the program, so MDIForm1 never appears and the
                        // exit question is never asked.
                        w->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                        return;
                    }
                    w->findChild<QLineEdit *>(QStringLiteral("txtUserName"))
                        ->setText(QStringLiteral("mario"));
                    w->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("m1"));
                    w->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
                } else if (w->objectName() == QLatin1String("MDIForm1")) {
                    seen << w->objectName();
                    QVERIFY(w->isMaximized());
                    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("Command2(5)"))->isEnabled());
                    // The hidden tray window is there with its reminder poll running.
                    auto *tray = w->findChild<QWidget *>(QStringLiteral("sys_tray_mio"));
                    QVERIFY(tray && !tray->isVisible());
                    auto *poll = tray->findChild<QTimer *>(QStringLiteral("Timer1"));
                    QVERIFY(poll && poll->isActive());
                    QCOMPARE(poll->interval(), 10000);
                    // Queues Yes for the exit confirmation that Command2(10) raises, so the run
                    // ends and app::shell::run returns.
                    ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
                    w->findChild<QPushButton *>(QStringLiteral("Command2(10)"))->click();
                } else if (w->objectName() == QLatin1String("riepilogo")) {
                    seen << w->objectName();
                }
            }
        });
        driver.start();
        QElapsedTimer clock;
        clock.start();
        // Blocks until the program ends. The driver runs inside this event loop, and QVERIFY
        // failures in the lambda are recorded against this test.
        QCOMPARE(app::shell::run(*qApp), 0);
        QVERIFY(clock.elapsed() >= 2900); // the splash stays its three seconds
        // seen records windows in the order they were first seen visible: splash, login, then the
        // main window.
        QStringList expected = {QStringLiteral("riepilogo"), QStringLiteral("frmLogin")};
        if (login)
            expected << QStringLiteral("MDIForm1");
        QCOMPARE(seen, expected);
        // The user name is stored in upper case, so "mario" becomes "MARIO". It stays empty when
        // the login was cancelled.
        QCOMPARE(data::appstate::state().userName, login ? QStringLiteral("MARIO") : QString());
        QVERIFY(ui::MessageBox::shownTexts().contains(
                    QStringLiteral("CONFERMI L'USCITA DEFINITIVA DAL PROGRAMMA? \r")) == login);
    }

    void failedCreationIsToldAndLeavesNothingHalfMade()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir other;
        // A folder that cannot be written.
        QVERIFY(QFile::setPermissions(other.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (QFileInfo(other.path()).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(data::settings::writeValues(data::appstate::programFile(QStringLiteral("percorso.txt")),
                                            {other.path()}));
        freshStart();
        ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
        QCOMPARE(apriCartellaDati(nullptr), Avvio::Esci);
        const QStringList texts = ui::MessageBox::shownTexts();
        // Three boxes in order: the creation offer, the creation error, then kRefused.
        QCOMPARE(texts.size(), 3);
        QVERIFY(texts.at(1).startsWith(QStringLiteral("IMPOSSIBILE CREARE L'ARCHIVIO:")));
        QCOMPARE(texts.at(2), kRefused);
        QCOMPARE(percorso(), env.programFolder());
        // Gives the owner write rights again so the temporary dir can be removed.
        QFile::setPermissions(other.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Last: from here on the application speaks Italian and wears the program's icon.
    void iconaETestiDiQtInItaliano()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // preparaApplicazione returns false when Qt's Italian translation file cannot be loaded,
        // and the message shows where it was looked for.
        QVERIFY2(app::shell::preparaApplicazione(*qApp),
                 qPrintable(QStringLiteral("Qt's Italian translations (qt_it.qm) are not in %1: install the "
                                           "package qt6-translations-l10n")
                                .arg(QLibraryInfo::path(QLibraryInfo::TranslationsPath))));

        // The program's own picture, in the sizes the desktop asks for, not the toolkit's logo.
        const QIcon icona = QApplication::windowIcon();
        for (int size : {16, 32, 48, 256}) {
            // Each size must be present as its own image and must match the bundled PNG pixel for
            // pixel after both are converted to one format.
            QVERIFY(icona.availableSizes().contains(QSize(size, size)));
            QCOMPARE(icona.pixmap(QSize(size, size))
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     QImage(QStringLiteral(":/icons/tarvio-%1.png").arg(size))
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        // Main window, child window inside it, dialogs and message boxes all show it.
        app::shell::MDIForm1 main;
        // Matching cacheKey means every window carries the same application icon, not a copy of
        // its own.
        QCOMPARE(main.windowIcon().cacheKey(), icona.cacheKey());
        main.openChild(QStringLiteral("figlia"), [] { return new QWidget; });
        QCOMPARE(main.mdiArea()->subWindowList().first()->windowIcon().cacheKey(), icona.cacheKey());
        app::users::frmLogin login;
        QCOMPARE(login.windowIcon().cacheKey(), icona.cacheKey());
        QMessageBox box;
        QCOMPARE(box.windowIcon().cacheKey(), icona.cacheKey());

        // Qt's own buttons and dialogs in Italian.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sì"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Annulla"));
        QFileDialog files(&main);
        // The non-native dialog is built from Qt widgets, so its translated "Look in" label can be
        // found as a child.
        files.setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(files.findChild<QLabel *>(QStringLiteral("lookInLabel"))->text(),
                 QStringLiteral("Cerca in:"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
