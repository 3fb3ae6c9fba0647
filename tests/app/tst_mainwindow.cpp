/*
 * Drives the main MDI window through its public hooks and checks what an operator sees. It covers
 * the captions and on-screen order of the command buttons, the status-bar panels filled by
 * inizializza, and the start-up messages when the data folder or the archive is missing. It also
 * checks which buttons a user may press and why the others are closed, the small-screen question,
 * the balloon flag read from opzioni.ini, the background picture, the reuse of child windows and
 * the exit confirmation. Each test builds a fresh TestEnv before constructing MDIForm1, because
 * the window reads that environment's files and the shared application state. Buttons are found by
 * object name and act through openers installed with setOpener or wireMainWindow. Message-box
 * answers and printer choices are queued before the action that uses them.
 */
#include "app/shell/mdi_form1.h"
#include "app/shell/wiring.h"
#include "data/appstate.h"
#include "data/database.h"
#include "data/settings_files.h"
#include "platform/display.h"
#include "platform/printer_choice.h"
#include "platform/processes.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using app::shell::MDIForm1;

namespace {
// Returns the text of the label whose object name is Panel followed by n; the label must exist,
// because the result of findChild is used directly.
QString panel(MDIForm1 &w, int n)
{
    return w.findChild<QLabel *>(QStringLiteral("Panel%1").arg(n))->text();
}
// Finds command button i by its object name Command2(i) and returns null when there is none, so
// the tests rely on every index from 0 to kButtons - 1 existing.
QPushButton *button(MDIForm1 &w, int i)
{
    return w.findChild<QPushButton *>(QStringLiteral("Command2(%1)").arg(i));
}
// Gives every button an opener that counts its presses in calls[i]. calls must hold kButtons
// counters and must outlive the window, since each lambda keeps the raw pointer.
void wireAll(MDIForm1 &w, int *calls)
{
    for (int i = 0; i < MDIForm1::kButtons; ++i)
        w.setOpener(i, [calls, i] { ++calls[i]; });
}
} // namespace

// QtTest runs each private slot as a test function; a slot ending in _data supplies the rows for
// the slot of the same name, which reads them with QFETCH.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after every test function; it clears the simulated screen size and
    // resolution program so that one test's display overrides do not reach the next.
    void cleanup()
    {
        platform::display::setScreenSizeForTests({});
        platform::display::setProgramForTests({});
    }

    void layout()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // No main window exists before construction, and current() must return the one just built.
        QVERIFY(!MDIForm1::current());
        MDIForm1 w;
        QCOMPARE(MDIForm1::current(), &w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio- GESTIONE NOLEGGIO VEICOLI"));
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("StatusBar1")));
        const QStringList captions = {"&Anagrafica Clienti",
                                      "&Parco Veicoli",
                                      "&Ricerche",
                                      "Contratto",
                                      "Manutenzione",
                                      "Utenti",
                                      "&Opzioni",
                                      "Memo",
                                      "&Noleggia",
                                      "&Scadenze",
                                      "&Uscita Prog.",
                                      "Fatturazione",
                                      "Planning",
                                      "Ca.R.G.O.S."};
        // The caption list and kButtons must agree, or the loop below would index past the end of
        // one of them.
        QCOMPARE(MDIForm1::kButtons, int(captions.size()));
        for (int i = 0; i < MDIForm1::kButtons; ++i)
            QCOMPARE(button(w, i)->text(), captions.at(i));
        // Button geometry is only settled once the window is shown and exposed, so positions are
        // read after this wait.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Left to right on screen (then on a second row when the screen is narrow):
        // 0, 1, 8, 12, 3, 4, 9, 2, 7, 11, 13, 5, 6, 10: the planner right after "&Noleggia", the police
        // communications after the invoicing.
        const int order[MDIForm1::kButtons] = {0, 1, 8, 12, 3, 4, 9, 2, 7, 11, 13, 5, 6, 10};
        // A wide and a narrow width are both tried, so the order must hold whether or not the
        // buttons wrap onto a second row.
        for (int width : {1200, 800}) {
            w.resize(width, 600);
            // The window system applies a resize asynchronously; QTRY_COMPARE polls until the
            // width is the one requested.
            QTRY_COMPARE(w.width(), width);
            for (int k = 1; k < MDIForm1::kButtons; ++k) {
                const QRect a = button(w, order[k - 1])->geometry();
                const QRect b = button(w, order[k])->geometry();
                // Button order[k] must lie on a lower row than the one before it, or on the same
                // row further right; on failure the message gives k. Example: for k = 3, button 12
                // (Planning) must come after button 8 (&Noleggia).
                QVERIFY2(a.y() < b.y() || (a.y() == b.y() && a.x() < b.x()), qPrintable(QString::number(k)));
                QVERIFY(b.right() < w.width()); // every button is on screen
            }
        }
    }

    void statusBar()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Appending L to name31 makes the stored name 31 characters long, one more than the panel
        // can show.
        const QString name31 = QStringLiteral("Autonoleggio Fratelli Rossi Sr"); // 30
        QCOMPARE(name31.size(), 30);
        // nome.txt holds two values: the first becomes the window title in the shared state, and
        // the second is the business name shown in panel 4.
        QVERIFY(data::settings::writeValues(env.dataFile(QStringLiteral("nome.txt")),
                                            {QStringLiteral("Titolo"), name31 + QStringLiteral("L")}));
        // The printer name is set before construction so that panel 2 shows it from the start.
        platform::printers::setCurrentName(QStringLiteral("Ufficio"));
        MDIForm1 w;
        w.inizializza();
        QCOMPARE(data::appstate::state().windowTitle, QStringLiteral("Titolo"));
        // The 31-character name is cut to its first 30 characters, five dots are appended, and a
        // space is added on each side.
        QCOMPARE(panel(w, 4), QStringLiteral(" ") + name31 + QStringLiteral("..... "));
        // Panel 1 shows the data folder the same way: its first 30 characters in upper case,
        // between two spaces.
        QCOMPARE(panel(w, 1),
                 QStringLiteral(" ") + env.dataFolder().left(30).toUpper() + QStringLiteral(" "));
        QCOMPARE(panel(w, 2), QStringLiteral("Ufficio"));
        // With the default TestEnv the user shown is ADMINISTRATOR, padded by spaces.
        QCOMPARE(panel(w, 5), QStringLiteral(" ADMINISTRATOR "));
        QCOMPARE(panel(w, 6), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        // A complete environment raises no start-up message.
        QVERIFY(ui::MessageBox::shown().isEmpty());

        // Panel 2: the printer chosen in the dialog; cancelling keeps the shown one.
        platform::printers::setNextChoices({QStringLiteral("PDF"), QString()});
        auto *p2 = w.findChild<QLabel *>(QStringLiteral("Panel2"));
        QTest::mouseDClick(p2, Qt::LeftButton);
        QCOMPARE(panel(w, 2), QStringLiteral("PDF"));
        QTest::mouseDClick(p2, Qt::LeftButton);
        QCOMPARE(panel(w, 2), QStringLiteral("PDF"));
        QCOMPARE(platform::printers::currentName(), QStringLiteral("PDF"));
        // Panel 1 opens the options window on its first tab, once it is wired.
        QList<MDIForm1::OptionsRequest> asked;
        // The opener only records the request, so the test can read the requested tab and modality
        // without any window opening.
        w.setOptionsOpener([&](const MDIForm1::OptionsRequest &r) { asked << r; });
        QTest::mouseDClick(w.findChild<QLabel *>(QStringLiteral("Panel1")), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().tab, 1);
        QVERIFY(asked.first().modal);
        // A single click is not a request, so the count stays at one.
        QTest::mouseClick(w.findChild<QLabel *>(QStringLiteral("Panel1")), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
    }

    void missingArchiveOrFolder_data()
    {
        QTest::addColumn<bool>("folderExists");
        // Two rows: a folder that exists but holds only nome.txt and no archive, and a folder path
        // that does not exist.
        QTest::newRow("archive missing") << true;
        QTest::newRow("data folder missing") << false;
    }
    void missingArchiveOrFolder()
    {
        QFETCH(bool, folderExists);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir other;
        // The /assente subfolder is never created, so the second row points at a missing folder.
        const QString folder = folderExists ? other.path() : other.path() + QStringLiteral("/assente");
        if (folderExists)
            QVERIFY(data::settings::writeValues(other.filePath(QStringLiteral("nome.txt")),
                                                {QStringLiteral("T"), QStringLiteral("Ditta")}));
        // The folder is put into the shared state before the window is built, so inizializza
        // checks this folder and not the environment's.
        data::appstate::state().dataFolder = data::appstate::withSeparator(folder);
        MDIForm1 w;
        QList<MDIForm1::OptionsRequest> asked;
        w.setOptionsOpener([&](const MDIForm1::OptionsRequest &r) { asked << r; });
        w.inizializza();
        // Each case produces exactly one message and exactly one request to open the options.
        QCOMPARE(ui::MessageBox::shown().size(), 1);
        const auto box = ui::MessageBox::shown().first();
        QCOMPARE(asked.size(), 1);
        if (folderExists) {
            QCOMPARE(box.text,
                     QStringLiteral(
                         "ARCHIVIO NON TROVATO SU QUESTO PERCORSO, CONTROLLARE PERCORSO E FONTE DATI "));
            QCOMPARE(box.title, QStringLiteral("CONTROLLO"));
            QCOMPARE(box.icon, ui::MessageBox::Information);
            // With the folder present, the options are requested without modality, and nome.txt is
            // still read, so panel 4 shows the padded name.
            QVERIFY(!asked.first().modal);
            QCOMPARE(panel(w, 4), QStringLiteral(" Ditta "));
        } else {
            QCOMPARE(box.text, QStringLiteral("PERCORSO FONTE DATI NON TROVATA"));
            QCOMPARE(box.title, QStringLiteral("SELEZIONE PERCORSO DATI"));
            QCOMPARE(box.icon, ui::MessageBox::Critical);
            // A missing folder asks for tab 1 with the dataFolderMissing flag set.
            QCOMPARE(asked.first().tab, 1);
            QVERIFY(asked.first().dataFolderMissing);
            QCOMPARE(panel(w, 4), QStringLiteral("Ditta")); // design text: nome.txt unreadable
        }
        // The user panel is filled in both cases, so neither message stops the start-up before it.
        QCOMPARE(panel(w, 5), QStringLiteral(" ADMINISTRATOR "));
    }

    void administratorButtons_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("admin");
        // The rows show that the administrator is recognised in any letter case and that any other
        // name is an ordinary user.
        QTest::newRow("ADMINISTRATOR") << "ADMINISTRATOR" << true;
        QTest::newRow("Administrator") << "Administrator" << true;
        QTest::newRow("UTENTE") << "UTENTE" << false;
    }
    void administratorButtons()
    {
        QFETCH(QString, user);
        QFETCH(bool, admin);
        // The second argument is the user name the environment starts with.
        TestEnv env(false, user);
        QVERIFY2(env.ok(), qPrintable(env.error()));
        MDIForm1 w;
        int calls[MDIForm1::kButtons] = {};
        wireAll(w, calls);
        w.inizializza();
        for (int i = 0; i < MDIForm1::kButtons; ++i) {
            // Buttons 2, 4 and 5 (&Ricerche, Manutenzione, Utenti) are for the administrator only;
            // every other button is enabled for anyone.
            const bool adminOnly = i == 2 || i == 4 || i == 5;
            QCOMPARE(button(w, i)->isEnabled(), !adminOnly || admin);
        }
        // Clicking a disabled QPushButton does nothing, so button 5 reaches its opener only for
        // the administrator, while button 3 always does.
        button(w, 3)->click();
        QCOMPARE(calls[3], 1);
        button(w, 5)->click();
        QCOMPARE(calls[5], admin ? 1 : 0);
    }

    void unbuiltWindowsStayDisabled()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        MDIForm1 w;
        app::shell::wireMainWindow(w);
        w.inizializza();
        for (int i = 0; i < MDIForm1::kButtons; ++i)
            QCOMPARE(button(w, i)->isEnabled(), w.hasOpener(i));
        QVERIFY(button(w, 10)->isEnabled());
        QVERIFY(button(w, 5)->isEnabled());

        // "Utenti" opens the users window, modal.
        QString opened;
        bool modal = false;
        // answerModal handles the next modal window that opens: it records the window's name and
        // modality and closes it, and answered() then tells whether such a window appeared.
        auto answer = test::answerModal([&](QWidget *m) {
            opened = m->objectName();
            modal = m->isModal();
            m->close();
        });
        button(w, 5)->click();
        QVERIFY2(answer->answered(), qPrintable(answer->failure()));
        QCOMPARE(opened, QStringLiteral("utente"));
        QVERIFY(modal);

        // "Planning" opens the planner, modal, for every user.
        QVERIFY(button(w, 12)->isEnabled());
        // The shared variables are reset so the planner's checks cannot pass on values left over
        // from the users window.
        opened.clear();
        modal = false;
        auto planner = test::answerModal([&](QWidget *m) {
            opened = m->objectName();
            modal = m->isModal();
            m->close();
        });
        button(w, 12)->click();
        QVERIFY2(planner->answered(), qPrintable(planner->failure()));
        QCOMPARE(opened, QStringLiteral("Planning"));
        QVERIFY(modal);
    }

    void closedButtonsSayWhy_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("administrator") << "ADMINISTRATOR";
        QTest::newRow("ordinary user") << "UTENTE";
    }
    void closedButtonsSayWhy()
    {
        // A button whose window is not wired yet says so; one closed to an ordinary user says that;
        // an open button has no excuse to give. Wiring a window later takes the notice away.
        QFETCH(QString, user);
        TestEnv env(false, user);
        QVERIFY2(env.ok(), qPrintable(env.error()));
        MDIForm1 w;
        // Only button 7 (Memo) gets an opener; the exit button counts as wired without one, as the
        // expected values below assume.
        w.setOpener(7, [] {});
        w.inizializza();
        const bool admin = data::appstate::isAdministrator();
        const QString nonPronta = QStringLiteral("Finestra non ancora disponibile in questa versione");
        const QString soloAdmin = QStringLiteral("Riservato all'amministratore");
        for (int i = 0; i < MDIForm1::kButtons; ++i) {
            const bool wired = i == 7 || i == MDIForm1::kExitButton;
            const bool adminOnly = i == 2 || i == 4 || i == 5;
            // The missing-window notice comes first. For an ordinary user, button 5 has no opener,
            // so it shows nonPronta rather than soloAdmin. An open button's tooltip is empty.
            const QString expected = !wired ? nonPronta : (adminOnly && !admin ? soloAdmin : QString());
            QCOMPARE(button(w, i)->toolTip(), expected);
        }
        // Wiring button 2 after inizializza updates its tooltip and enabled state at once, without
        // a new initialisation.
        w.setOpener(2, [] {});
        QCOMPARE(button(w, 2)->toolTip(), admin ? QString() : soloAdmin);
        QCOMPARE(button(w, 2)->isEnabled(), admin);
    }

    void smallScreen_data()
    {
        // tool names a program found on the PATH that is run to change the resolution; false and
        // true exit with 1 and 0, so the change is refused or made. An empty tool leaves no
        // program set.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("answer");
        QTest::newRow("no: checks skipped") << "" << int(ui::MessageBox::No);
        QTest::newRow("yes, change refused") << "false" << int(ui::MessageBox::Yes);
        QTest::newRow("yes, changed") << "true" << int(ui::MessageBox::Yes);
    }
    void smallScreen()
    {
        QFETCH(QString, tool);
        QFETCH(int, answer);
        TestEnv env(false, QStringLiteral("UTENTE"));
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // 640 x 480 is below the 800 x 600 the window needs, so inizializza asks the question
        // checked below before anything else.
        platform::display::setScreenSizeForTests(QSize(640, 480));
        if (!tool.isEmpty())
            platform::display::setProgramForTests(QStandardPaths::findExecutable(tool));
        // The answer is queued before construction, because the question is asked inside
        // inizializza.
        ui::MessageBox::setNextAnswers({ui::MessageBox::Button(answer)});
        MDIForm1 w;
        int calls[MDIForm1::kButtons] = {};
        wireAll(w, calls);
        w.inizializza();
        const auto shown = ui::MessageBox::shown();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first().text,
                 QStringLiteral("ATTENZIONE!! Questo programma richiede una risoluzione grafica di "
                                "800 x 600\rVuoi che cambio per te la risoluzione?"));
        QCOMPARE(shown.first().icon, ui::MessageBox::Information);
        if (answer == ui::MessageBox::No) {
            // Answering No shows only the question and skips the checks that follow it.
            QCOMPARE(shown.size(), 1);
            QCOMPARE(panel(w, 5), QStringLiteral("Utente")); // design text: the checks were skipped
        } else {
            QCOMPARE(panel(w, 5), QStringLiteral(" UTENTE "));
            // With Yes, the failure message appears only when the program exits with a failure
            // status.
            const bool refused = tool == QLatin1String("false");
            QCOMPARE(ui::MessageBox::shownTexts().contains(QStringLiteral("Risolozione non supportata")),
                     refused);
        }
        // Whatever the answer, an ordinary user never gets the administrator's buttons.
        for (int i = 0; i < MDIForm1::kButtons; ++i)
            QCOMPARE(button(w, i)->isEnabled(), !(i == 2 || i == 4 || i == 5));
    }

    void balloonFlag_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("balloon");
        // The first line of opzioni.ini decides the flag: True or -1 set it, while False, 0 or any
        // other word clear it. The True and False rows show that later lines do not count. With no
        // file the flag is cleared.
        QTest::newRow("True") << QByteArray("True\r\n0\r\n0\r\n0\r\n") << true;
        QTest::newRow("False") << QByteArray("False\r\n1\r\n") << false;
        QTest::newRow("-1") << QByteArray("-1\r\n") << true;
        QTest::newRow("0") << QByteArray("0\r\n") << false;
        QTest::newRow("garbage") << QByteArray("forse\r\n") << false;
        QTest::newRow("missing file") << QByteArray() << false;
    }
    void balloonFlag()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, balloon);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QFile f(env.dataFile(QStringLiteral("opzioni.ini")));
        // An empty content removes the file TestEnv wrote, rather than leaving an empty file.
        if (content.isEmpty()) {
            QVERIFY(f.remove());
        } else {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
            f.close();
        }
        // The flag starts at the opposite value, so the final check proves that inizializza wrote
        // it.
        data::appstate::state().balloon = !balloon;
        MDIForm1 w;
        w.inizializza();
        QCOMPARE(data::appstate::state().balloon, balloon);
    }

    void backgroundAndChildren()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // A 40 x 30 picture saved as sfondo.bmp in the data folder becomes the MDI background,
        // stretched to the viewport.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(env.dataFile(QStringLiteral("sfondo.bmp")), "BMP"));
        MDIForm1 w;
        w.inizializza();
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The texture follows the viewport size once the window is shown and again after the
        // resize below; QTRY waits for the resize to be handled.
        QTRY_COMPARE(w.mdiArea()->background().texture().size(), w.mdiArea()->viewport()->size());
        QCOMPARE(w.mdiArea()->background().texture().toImage().pixelColor(5, 5), QColor(Qt::darkGreen));
        w.resize(700, 500);
        QTRY_COMPARE(w.mdiArea()->background().texture().size(), w.mdiArea()->viewport()->size());

        QSignalSpy spy(&w, &MDIForm1::backgroundDoubleClicked);
        // A double-click on the empty background emits backgroundDoubleClicked exactly once.
        QTest::mouseDClick(w.mdiArea()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(spy.count(), 1);

        int created = 0;
        // The factory counts its calls, so the test can tell whether openChild built a new child
        // or reused the one with this object name.
        auto make = [&] {
            ++created;
            auto *child = new QWidget;
            child->setObjectName(QStringLiteral("nuovo_cliente_ana"));
            return child;
        };
        QWidget *first = w.openChild(QStringLiteral("nuovo_cliente_ana"), make);
        QVERIFY(first);
        auto *sub = w.mdiArea()->subWindowList().first();
        // The frame is minimised first, to show that asking again for the same name also restores
        // it.
        sub->showMinimized();
        QWidget *again = w.openChild(QStringLiteral("nuovo_cliente_ana"), make);
        QCOMPARE(again, first);
        QCOMPARE(created, 1);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QVERIFY(!sub->isMinimized());

        // A child that closes itself (its own "Chiudi") leaves no empty frame behind, and the next
        // press opens a new one.
        QPointer<QMdiSubWindow> frame(sub);
        first->close();
        QTRY_VERIFY(frame.isNull());
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        QVERIFY(w.openChild(QStringLiteral("nuovo_cliente_ana"), make));
        QCOMPARE(created, 2);
    }

    // With no sfondo.bmp in the data folder, the background is a solid brush.
    void plainBackgroundWithoutPicture()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        MDIForm1 w;
        w.inizializza();
        w.resize(800, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.mdiArea()->background().style(), Qt::SolidPattern);
    }

    void exitAsksAndEndsStartedProcesses()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        MDIForm1 w;
        QSignalSpy exited(&w, &MDIForm1::exitConfirmed);
        w.inizializza();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A separate top-level window and a child in an MDI frame are both open, to show that a
        // confirmed exit hides the first and empties the MDI area.
        QWidget child;
        child.setObjectName(QStringLiteral("altra"));
        child.show();
        auto *childInFrame = w.openChild(QStringLiteral("outlook"), [] {
            auto *c = new QWidget;
            c->setObjectName(QStringLiteral("outlook"));
            return c;
        });
        QVERIFY(childInFrame);

        QProcess started;
        // The process is started in its own group and registered in the process list so the
        // confirmed exit can end it; sleep 60 keeps it running well past the test.
        platform::processes::prepareGroup(started);
        started.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(started.waitForStarted());
        platform::processes::add(&started);

        // No: everything stays open, the process keeps running.
        ui::MessageBox::setNextAnswers({ui::MessageBox::No});
        // Button 10 is &Uscita Prog.
        button(w, 10)->click();
        QVERIFY(w.isVisible());
        QVERIFY(child.isVisible());
        QCOMPARE(exited.count(), 0);
        QCOMPARE(started.state(), QProcess::Running);
        const auto box = ui::MessageBox::shown().last();
        QCOMPARE(box.text, QStringLiteral("CONFERMI L'USCITA DEFINITIVA DAL PROGRAMMA? \r"));
        QCOMPARE(box.title, QStringLiteral("Tarvio 1.1"));
        QCOMPARE(box.icon, ui::MessageBox::Information);
        // The window's close box asks the same question.
        ui::MessageBox::setNextAnswers({ui::MessageBox::No});
        // close() goes through the same question; No keeps the window, and the box count shows the
        // question was asked a second time.
        w.close();
        QVERIFY(w.isVisible());
        QCOMPARE(ui::MessageBox::shown().size(), 2);

        // With Yes, both windows are hidden, the MDI frames are removed, exitConfirmed is emitted
        // once and the registered process is ended.
        ui::MessageBox::setNextAnswers({ui::MessageBox::Yes});
        button(w, 10)->click();
        QVERIFY(!w.isVisible());
        QVERIFY(!child.isVisible());
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        QCOMPARE(exited.count(), 1);
        QCOMPARE(started.state(), QProcess::NotRunning);
    }
};

// QTEST_MAIN builds the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
