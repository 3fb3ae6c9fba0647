/*
 * Tests the login dialog frmLogin against a fresh archive in each test. Helpers insert password
 * rows, either hashed or in clear text, read back stored values, and drive the dialog by filling
 * its named line edits and clicking cmdOK. The cases cover plain login, trimming and case rules,
 * rehashing of clear-text rows, a first password for users stored without one, creating the
 * administrator on an empty table, the server-password prompt, and keyboard and checkbox
 * behaviour. One test calls checkLogin directly with a counting verifier. Outcomes are read from
 * the dialog result, the shared appstate user name and administrator flag, and the texts recorded
 * by ui::MessageBox.
 */
#include "app/users/frm_login.h"
#include "app/users/password_server.h"
#include "data/appstate.h"
#include "data/archive.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/passwords.h"
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

using app::users::frmLogin;

namespace {
// Rows written as "name|password|h" (h = stored as a hash, otherwise clear text as older releases did).
void insertRows(const QStringList &rows)
{
    // Missing fields come back empty from QStringList::value. So "anna||" stores an empty
    // clear-text password, while "mario|rossi|h" stores hash("rossi") under the name mario.
    for (const QString &r : rows) {
        const QStringList p = r.split(QLatin1Char('|'));
        const QString stored =
            p.value(2) == QLatin1String("h") ? data::passwords::hash(p.value(1)) : p.value(1);
        // This writes through the shared database, so a TestEnv must already be set up for the
        // current test.
        data::Database::shared().run(
            QStringLiteral("INSERT INTO password (nome_utente, password) VALUES (?, ?)"),
            {p.value(0), stored});
    }
}

// The raw column value is returned as stored, hashed or clear. A name with no row gives a null
// QVariant, which converts to an empty string.
QString storedPassword(const QString &name)
{
    return data::Database::shared()
        .scalar(QStringLiteral("SELECT password FROM password WHERE nome_utente = ?"), {name})
        .toString();
}

// True when some file under `folder` holds `text`.
bool writtenUnder(const QString &folder, const QByteArray &text)
{
    // The walk is recursive and includes hidden files. Each file is read whole, and a file that
    // fails to open is skipped rather than counted as a match.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}

// The result is reset to Rejected before the click. Otherwise a dialog that earlier accepted an
// attempt would still report Accepted after a later refused one, because a refusal leaves the
// result untouched.
bool tryLogin(frmLogin &dlg, const QString &name, const QString &password)
{
    dlg.findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(name);
    dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
    dlg.setResult(QDialog::Rejected);
    dlg.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    // This is true only when this click accepted the dialog.
    return dlg.result() == QDialog::Accepted;
}
} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    // Each row inserts its own table before the attempt. The user column is the name expected in
    // appstate afterwards, in upper case, or empty for a refusal.
    void login_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("user"); // empty = refused
        QTest::addColumn<bool>("admin");

        // These rows are shared by most cases: administrator with hashed "segreta", and mario with
        // hashed "rossi".
        const QStringList std = {QStringLiteral("administrator|segreta|h"), QStringLiteral("mario|rossi|h")};
        QTest::newRow("exact") << std << "administrator"
                               << "segreta"
                               << "ADMINISTRATOR" << true;
        // Both fields are trimmed before comparison, so "  administrator " and " segreta  " match
        // the stored name and password.
        QTest::newRow("names and passwords trimmed") << std << "  administrator "
                                                     << " segreta  "
                                                     << "ADMINISTRATOR" << true;
        QTest::newRow("name is case-sensitive") << std << "Administrator"
                                                << "segreta"
                                                << "" << false;
        QTest::newRow("password is case-sensitive") << std << "administrator"
                                                    << "Segreta"
                                                    << "" << false;
        QTest::newRow("wrong password") << std << "mario"
                                        << "segreta"
                                        << "" << false;
        QTest::newRow("ordinary user") << std << "mario"
                                       << "rossi"
                                       << "MARIO" << false;
        // A blank name is not even attempted. It is the one refusal where the password box is not
        // checked below, because of the trimmed-name condition.
        QTest::newRow("empty name does nothing") << std << "   "
                                                 << ""
                                                 << "" << false;
        // The administrator flag follows the name regardless of its case in the row, while the
        // session name is still upper-cased.
        QTest::newRow("capitalised administrator row")
            << QStringList{QStringLiteral("Administrator|x1|h")} << "Administrator"
            << "x1"
            << "ADMINISTRATOR" << true;
        // An empty stored password never matches an empty typed one. Such users go through the
        // first-password path instead, which is tested separately.
        QTest::newRow("empty password row never lets in on an empty one")
            << QStringList{QStringLiteral("anna||")} << "anna"
            << ""
            << "" << false;
        QTest::newRow("a hash of the empty password neither")
            << QStringList{QStringLiteral("anna||h")} << "anna"
            << ""
            << "" << false;
        QTest::newRow("empty password row refuses a typed one")
            << QStringList{QStringLiteral("anna||")} << "anna"
            << "x"
            << "" << false;
        // A clear-text row from an older release still accepts its password, here after trimming
        // the leading space.
        QTest::newRow("clear-text row") << QStringList{QStringLiteral("luca|chiaro|")} << "luca"
                                        << " chiaro"
                                        << "LUCA" << false;
        // Typing a string that looks like a stored hash is refused. The typed text is verified
        // against the stored value, not compared to it.
        QTest::newRow("a hash typed as password is refused")
            << QStringList{QStringLiteral("luca|chiaro|h")} << "luca" << storedLike() << "" << false;
    }
    // A fresh environment is used per row. Every row set is non-empty, so the dialog must start in
    // normal mode rather than administrator creation.
    void login()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, user);
        QFETCH(bool, admin);
        TestEnv env(false, QString());
        QVERIFY2(env.ok(), qPrintable(env.error()));
        insertRows(rows);
        frmLogin dlg;
        QVERIFY(!dlg.creatingAdministrator());
        // The attempt should succeed exactly when the table names an expected user.
        QCOMPARE(tryLogin(dlg, name, password), !user.isEmpty());
        QCOMPARE(data::appstate::state().userName, user);
        QCOMPARE(data::appstate::isAdministrator(), admin);
        // Neither acceptance nor refusal may raise a message box on this path.
        QVERIFY(ui::MessageBox::shown().isEmpty()); // a refusal has no message
        // A refused password is not left in its box for the next attempt to be typed after it.
        if (user.isEmpty() && !name.trimmed().isEmpty())
            QVERIFY(dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->text().isEmpty());
    }

    // A successful login on a clear-text row replaces the row with a hash of the same password.
    // The first dialog sits in its own block so it is gone before the table is read.
    void clearTextPasswordIsRehashed()
    {
        TestEnv env(false, QString());
        QVERIFY2(env.ok(), qPrintable(env.error()));
        insertRows({QStringLiteral("luca|chiaro|")});
        {
            frmLogin dlg;
            QVERIFY(tryLogin(dlg, QStringLiteral("luca"), QStringLiteral("chiaro")));
        }
        const QString stored = storedPassword(QStringLiteral("luca"));
        QVERIFY(data::passwords::isHash(stored));
        QVERIFY(data::passwords::verify(stored, QStringLiteral("chiaro")));
        // It logs in again with the hashed row, and the old text no longer sits in the table.
        frmLogin dlg;
        // The new hash itself is not a password, but the original text still works against the
        // rehashed row.
        QVERIFY(!tryLogin(dlg, QStringLiteral("luca"), stored));
        QVERIFY(tryLogin(dlg, QStringLiteral("luca"), QStringLiteral("chiaro")));
        // This checks that no row still holds the old text in clear.
        QCOMPARE(data::Database::shared()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM password WHERE password = 'chiaro'"))
                     .toInt(),
                 0);
    }

    // A user an older release kept without a password is never let in on an empty one: the login
    // asks for a first password, typed twice, stores its hash and lets the user in.
    void userWithoutPasswordChoosesOne_data()
    {
        // These are the three forms of "no password": empty clear text, blank clear text, and a
        // hash of empty text. With the blank row, even a non-empty typed password is refused.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty clear text") << "anna||"
                                          << "";
        QTest::newRow("blank clear text, something typed") << "anna|   |"
                                                           << "qualcosa";
        QTest::newRow("hash of the empty text") << "anna||h"
                                                << "";
    }

    // The first attempt is refused, and the same dialog switches to first-password mode. The
    // second box appears, the name is locked, OK becomes "Salva", and the label names the user.
    void userWithoutPasswordChoosesOne()
    {
        QFETCH(QString, row);
        QFETCH(QString, typed);
        TestEnv env(false, QString());
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The administrator row keeps the table non-empty, so the dialog does not open in
        // administrator-creation mode.
        insertRows({row, QStringLiteral("administrator|segreta|h")});
        // The original value is kept so the refused saves below can be shown to write nothing.
        const QString before = storedPassword(QStringLiteral("anna"));
        frmLogin dlg;
        QVERIFY(!tryLogin(dlg, QStringLiteral("anna"), typed));
        QCOMPARE(data::appstate::state().userName, QString());
        auto *pw = dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        auto *pw2 = dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword2"));
        auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        QVERIFY(pw2->isVisibleTo(&dlg));
        QVERIFY(dlg.findChild<QLineEdit *>(QStringLiteral("txtUserName"))->isReadOnly());
        QCOMPARE(ok->text(), QStringLiteral("Salva"));
        QVERIFY(dlg.findChild<QLabel *>(QStringLiteral("lblPrimoAccesso"))
                    ->text()
                    .contains(QStringLiteral("L'utente anna non ha una password")));

        // Empty or mismatched: refused with a message, nothing written.
        ok->click();
        pw->setText(QStringLiteral("uno"));
        pw2->setText(QStringLiteral("due"));
        ok->click();
        // Messages are recorded in click order: the empty save is reported first, then the
        // mismatch of "uno" and "due".
        QCOMPARE(ui::MessageBox::shownTexts(),
                 (QStringList{QStringLiteral("SCRIVI LA NUOVA PASSWORD."),
                              QStringLiteral("LE DUE PASSWORD NON COINCIDONO: SCRIVILE DI NUOVO.")}));
        // Both refused saves leave the dialog open and the row unchanged.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(storedPassword(QStringLiteral("anna")), before);

        pw->setText(QStringLiteral("Nuova2"));
        pw2->setText(QStringLiteral("Nuova2"));
        ok->click();
        // Matching passwords save a hash, accept the dialog and log anna in as ANNA.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(data::appstate::state().userName, QStringLiteral("ANNA"));
        const QString stored = storedPassword(QStringLiteral("anna"));
        QVERIFY(data::passwords::isHash(stored));
        QVERIFY(data::passwords::verify(stored, QStringLiteral("Nuova2")));

        // From now on the chosen password, and never an empty one.
        frmLogin next;
        // A new dialog is back in normal mode, with no second box. It refuses an empty password
        // and accepts only the one just chosen.
        QVERIFY(!tryLogin(next, QStringLiteral("anna"), QString()));
        QVERIFY(!next.findChild<QLineEdit *>(QStringLiteral("txtPassword2"))->isVisibleTo(&next));
        QVERIFY(tryLogin(next, QStringLiteral("anna"), QStringLiteral("Nuova2")));
    }

    // Every attempt with a name checks exactly one password, whether the name exists or not, so the
    // time of the answer does not tell which names exist. Counted, not timed. One archive for all the
    // cases: the clear-text row is put back after the login that hashes it.
    void everyAttemptChecksOnePassword()
    {
        using O = app::users::LoginResult::Outcome;
        // Each case pairs a label used in failure messages with the name, the typed password and
        // the expected checkLogin outcome.
        struct Case
        {
            const char *what, *name, *password;
            O outcome;
        };
        // The cases mix unknown names, known names with wrong, empty and right passwords, a
        // clear-text row and a row with no password. The assertions below expect exactly one check
        // in every one of them.
        const Case cases[] = {
            {"unknown name", "nessuno", "segreta", O::Refused},
            {"unknown name, empty password", "nessuno", "", O::Refused},
            {"known name, wrong password", "administrator", "sbagliata", O::Refused},
            {"known name, empty password", "administrator", "", O::Refused},
            {"known name, right password", "administrator", "segreta", O::Accepted},
            {"clear-text row, wrong password", "luca", "sbagliata", O::Refused},
            {"clear-text row, right password", "luca", "chiaro", O::Accepted},
            {"row without password", "anna", "", O::PasswordToSet},
        };
        TestEnv env(false, QString());
        QVERIFY2(env.ok(), qPrintable(env.error()));
        insertRows({QStringLiteral("administrator|segreta|h"), QStringLiteral("luca|chiaro|"),
                    QStringLiteral("anna||")});
        const auto &db = data::Database::shared();
        for (const Case &c : cases) {
            // The accepted "luca" case rehashes the row, so the clear text is written back before
            // each case. Otherwise the order of cases would change what is stored.
            db.run(QStringLiteral("UPDATE password SET password = 'chiaro' WHERE nome_utente = 'luca'"));
            int checks = 0;
            int textCompares = 0; // a stored value that is no hash is compared in no time
            // checkLogin is given the user list from loadUsers and a verifier lambda. The lambda
            // counts its calls and how many stored values are not hashes, then delegates to
            // passwords::verify.
            const auto r = app::users::checkLogin(db, app::users::loadUsers(db), QString::fromUtf8(c.name),
                                                  QString::fromUtf8(c.password),
                                                  [&](const QString &stored, const QString &typed) {
                                                      ++checks;
                                                      if (!data::passwords::isHash(stored))
                                                          ++textCompares;
                                                      return data::passwords::verify(stored, typed);
                                                  });
            QVERIFY2(r.outcome == c.outcome, c.what);
            QVERIFY2(checks == 1, c.what);
            // Zero text compares means the verifier always receives a hash, even for unknown
            // names, the clear-text row and the row without a password.
            QVERIFY2(textCompares == 0, c.what);
        }
    }

    // With no rows at all, the dialog opens in administrator-creation mode. The name is fixed to
    // "administrator" and two password boxes are shown.
    void emptyTableCreatesTheAdministrator()
    {
        TestEnv env(false, QString());
        QVERIFY2(env.ok(), qPrintable(env.error()));
        frmLogin dlg;
        QVERIFY(dlg.creatingAdministrator());
        auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("txtUserName"));
        auto *pw = dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        auto *pw2 = dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword2"));
        QVERIFY(pw2 && pw2->isVisibleTo(&dlg));
        QVERIFY(name->isReadOnly());
        QCOMPARE(name->text(), QStringLiteral("administrator"));
        auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("cmdOK"));

        // Two different passwords: refused with a message, nothing written.
        pw->setText(QStringLiteral("uno"));
        pw2->setText(QStringLiteral("due"));
        ok->click();
        // Mismatched passwords keep the dialog open and report a message containing "NON
        // COINCIDONO".
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(ui::MessageBox::shownTexts().join(QString()).contains(QStringLiteral("NON COINCIDONO")));
        // An empty password is refused too.
        pw->clear();
        pw2->clear();
        ok->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // After both refusals the table is still empty.
        QCOMPARE(data::Database::shared().scalar(QStringLiteral("SELECT COUNT(*) FROM password")).toInt(), 0);

        pw->setText(QStringLiteral("Nuova1"));
        pw2->setText(QStringLiteral("Nuova1"));
        ok->click();
        // A matching pair creates the administrator row as a hash and logs in as ADMINISTRATOR.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(data::appstate::state().userName, QStringLiteral("ADMINISTRATOR"));
        const QString stored = storedPassword(QStringLiteral("administrator"));
        QVERIFY(data::passwords::isHash(stored));
        QVERIFY(data::passwords::verify(stored, QStringLiteral("Nuova1")));

        // The next start asks for the password as usual.
        frmLogin next;
        QVERIFY(!next.creatingAdministrator());
        // The new password is case-sensitive: "nuova1" is refused where "Nuova1" is accepted.
        QVERIFY(!tryLogin(next, QStringLiteral("administrator"), QStringLiteral("nuova1")));
        QVERIFY(tryLogin(next, QStringLiteral("administrator"), QStringLiteral("Nuova1")));
    }

    // The shared database is closed and the data folder is pointed at an empty temporary
    // directory. An unreadable archive must show "IMPOSSIBILE LEGGERE" and not be mistaken for an
    // empty table that offers administrator creation.
    void unreadableArchiveNeverOffersANewAdministrator()
    {
        TestEnv env(false, QString());
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir empty;
        data::Database::shared().close();
        data::appstate::state().dataFolder = data::appstate::withSeparator(empty.path());
        frmLogin dlg;
        QVERIFY(!dlg.creatingAdministrator());
        QVERIFY(ui::MessageBox::shownTexts().join(QString()).contains(QStringLiteral("IMPOSSIBILE LEGGERE")));
        // No login gets through, not even administrator with an empty password.
        QVERIFY(!tryLogin(dlg, QStringLiteral("administrator"), QString()));
    }

    // An archive on a server that wants a password the desk's password file does not hold: the login
    // asks it (echo off), says so and asks again when the server refuses it, keeps the accepted one
    // in memory only and then lets the operator in; "Annulla" there ends the login as its own
    // "Annulla" does.
    void serverPassword_data()
    {
        // The cancel column picks between cancelling the server prompt and a wrong-then-right
        // answer.
        QTest::addColumn<bool>("cancel");
        QTest::newRow("wrong, then right") << false;
        QTest::newRow("annulla") << true;
    }
    void serverPassword()
    {
        QFETCH(bool, cancel);
        // The test runs only when a PostgreSQL test server is configured and its password file
        // holds a non-empty password.
        const auto server = test::testServer();
        if (!server)
            QSKIP("no PostgreSQL test server (TARVIO_TEST_POSTGRESQL)");
        const QString password = test::passwordFromFile(*server).value_or(QString());
        if (password.isEmpty())
            QSKIP("the test server's password file holds no password to type");
        test::ServerDatabase serverDb;
        QVERIFY2(serverDb.ok(), qPrintable(serverDb.error()));
        TestEnv env(false, QString());
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir folder;
        data::InitOptions opt;
        opt.server = serverDb.archive();
        QString error;
        // A new data folder is initialised with its archive on the server database.
        QVERIFY2(data::initDataFolder(folder.path(), opt, &error), qPrintable(error));
        {
            // A separate connection inserts mario with hashed "rossi" straight on the server. The
            // block limits the connection to this insert.
            data::Database side;
            side.openServer(serverDb.archive());
            side.run(QStringLiteral("INSERT INTO password (nome_utente, password) VALUES (?, ?)"),
                     {QStringLiteral("mario"), data::passwords::hash(QStringLiteral("rossi"))});
        }
        // The shared connection is closed and the session password cleared, so the coming login
        // must ask for the server password.
        data::Database::shared().close();
        data::appstate::state().dataFolder = data::appstate::withSeparator(folder.path());
        data::archive::setSessionPassword(QString());

        // From here the password is nowhere but in the operator's head.
        test::EnvGuard keep("PGPASSFILE");
        QTemporaryFile none;
        QVERIFY(none.open());
        // PGPASSFILE, the libpq password-file variable, is pointed at an empty temporary file, so
        // only the prompt can supply the password.
        qputenv("PGPASSFILE", QFile::encodeName(none.fileName()));

        QString firstMessage, secondMessage;
        bool hidden = false;
        // The handler runs when frmPasswordServer appears. It records the echo mode and checks
        // that the label names the database, then either cancels or types a wrong password
        // followed by the right one.
        auto modal = test::answerModal<app::users::frmPasswordServer>([&](app::users::frmPasswordServer *d) {
            auto *box = test::child<QLineEdit>(d, "txtPasswordServer");
            hidden = box->echoMode() == QLineEdit::Password;
            QVERIFY(test::child<QLabel>(d, "lblArchivio")->text().contains(serverDb.archive().database));
            if (cancel) {
                test::child<QPushButton>(d, "cmdCancel")->click();
                return;
            }
            box->setText(QStringLiteral("sbagliata"));
            test::child<QPushButton>(d, "cmdOK")->click();
            auto *message = test::child<QLabel>(d, "lblMessaggio");
            // The message is taken only if it is visible. secondMessage holds what is left in the
            // box after the refusal, which is expected to be empty.
            firstMessage = message->isVisibleTo(d) ? message->text() : QString();
            secondMessage = box->text();
            QVERIFY(d->isVisible());
            box->setText(password);
            test::child<QPushButton>(d, "cmdOK")->click();
        });
        // Constructing the dialog triggers the prompt, which is why answered() is checked right
        // after it.
        frmLogin dlg;
        QVERIFY2(modal->answered(), qPrintable(modal->failure()));
        QVERIFY(hidden);
        QSignalSpy finished(&dlg, &QDialog::finished);
        // When cancelled, the login ends as Rejected through finished, keeps no session password,
        // leaves the database closed and shows no message.
        if (cancel) {
            QVERIFY(dlg.abbandonato());
            QTRY_COMPARE(finished.count(), 1);
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
            QVERIFY(data::archive::sessionPassword().isEmpty());
            QVERIFY(!data::Database::shared().isOpen());
            QVERIFY(ui::MessageBox::shown().isEmpty());
            return;
        }
        // A wrong password shows the refusal text inside the prompt, clears the box and keeps the
        // prompt open.
        QCOMPARE(firstMessage, QStringLiteral("PASSWORD NON ACCETTATA DAL SERVER: RISCRIVILA."));
        QCOMPARE(secondMessage, QString()); // the refused password is not left in the box
        QVERIFY(!dlg.abbandonato());
        // After the right password, the archive is open on the data folder and the password is
        // held as the session password.
        QVERIFY(data::archive::isOpenOn(data::Database::shared(), data::appstate::state().dataFolder));
        QCOMPARE(data::archive::sessionPassword(), password);
        QVERIFY(ui::MessageBox::shown().isEmpty());
        QVERIFY(tryLogin(dlg, QStringLiteral("mario"), QStringLiteral("rossi")));
        QCOMPARE(data::appstate::state().userName, QStringLiteral("MARIO"));
        // The one accepted login emits finished once.
        QCOMPARE(finished.count(), 1);
        // Kept in memory only: no file of the data folder or the program folder holds it.
        QVERIFY(!writtenUnder(folder.path(), password.toUtf8()));
        QVERIFY(!writtenUnder(env.programFolder(), password.toUtf8()));
        // Clearing the connection and session password here keeps this state from reaching later
        // tests.
        data::Database::shared().close();
        data::archive::setSessionPassword(QString());
    }

    void keyboardAndCheckBox()
    {
        TestEnv env(false, QString());
        QVERIFY2(env.ok(), qPrintable(env.error()));
        insertRows({QStringLiteral("administrator|a|h")});
        frmLogin dlg;
        // The default state is the password box hidden, the Check1 box ticked and OK as the
        // default button.
        QCOMPARE(dlg.objectName(), QStringLiteral("frmLogin"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Accesso"));
        auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("txtUserName"));
        auto *pw = dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        auto *check = dlg.findChild<QCheckBox *>(QStringLiteral("Check1"));
        QCOMPARE(pw->echoMode(), QLineEdit::Password);
        QVERIFY(check->isChecked());
        QVERIFY(dlg.findChild<QPushButton *>(QStringLiteral("cmdOK"))->isDefault());
        // Title and close box only: the window manager is told exactly which buttons to draw.
        const Qt::WindowFlags flags = dlg.windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // On show, the name is pre-selected and its Base colour is set to the fixed RGB value
        // checked here while the box is ticked.
        QCOMPARE(name->selectedText(), QStringLiteral("administrator"));
        QCOMPARE(name->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x80));

        // Unticking switches to the generic user "utente", relabels the box, moves focus to the
        // password and restores a Base colour equal to the dialog's Base, not its Window colour.
        check->click();
        QCOMPARE(name->text(), QStringLiteral("utente"));
        QCOMPARE(check->text(), QStringLiteral("Utente gener."));
        QTRY_VERIFY(pw->hasFocus());
        QCOMPARE(name->palette().color(QPalette::Base), dlg.palette().color(QPalette::Base));
        QVERIFY(name->palette().color(QPalette::Base) != dlg.palette().color(QPalette::Window));
        // Ticking again restores the administrator name and label.
        check->click();
        QCOMPARE(name->text(), QStringLiteral("administrator"));
        QCOMPARE(check->text(), QStringLiteral("Amministratore"));

        name->setText(QStringLiteral("qualcuno"));
        pw->setText(QStringLiteral("xyz"));
        name->setFocus();
        // F1 in the name box resets the name to administrator, clears the password and moves focus
        // to it.
        QTest::keyClick(name, Qt::Key_F1);
        QCOMPARE(name->text(), QStringLiteral("administrator"));
        QVERIFY(pw->text().isEmpty());
        QTRY_VERIFY(pw->hasFocus());
    }

private:
    // This fixed string, in the format of a stored hash, is typed as a password in the login data
    // table.
    static QString storedLike() { return QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$abc$def"); }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
