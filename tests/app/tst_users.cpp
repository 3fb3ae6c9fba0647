/*
 * Tests for the utente window, which edits the password table of user names and hashed passwords.
 * Each test builds a fresh TestEnv database and seeds rows with addRow. It opens the window with
 * open(), drives it by clicking buttons found by object name, and then checks both the widgets and
 * the table through stored() and rows(). Message boxes never wait for an operator: ui::MessageBox
 * records what it showed and answers from setNextAnswers, which emptyTable fills before opening
 * because the question is asked while the window starts. cleanup deletes the window after every
 * test function and every data row.
 */
#include "app/users/utente.h"
#include "data/database.h"
#include "data/passwords.h"
#include "tests/common/testenv.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using app::users::utente;

namespace {
// Stores the hash of the password, as the window does, so data::passwords::verify works on seeded
// rows just as on rows the window saved.
void addRow(const QString &name, const QString &password)
{
    data::Database::shared().run(QStringLiteral("INSERT INTO password (nome_utente, password) VALUES (?, ?)"),
                                 {name, data::passwords::hash(password)});
}
// Reads back the stored password column for one user name; the tests compare it with an earlier
// value or pass it to verify.
QString stored(const QString &name)
{
    return data::Database::shared()
        .scalar(QStringLiteral("SELECT password FROM password WHERE nome_utente = ?"), {name})
        .toString();
}
// Row count of the whole table, used to prove that a refused save added nothing.
int rows()
{
    return data::Database::shared().scalar(QStringLiteral("SELECT COUNT(*) FROM password")).toInt();
}
} // namespace

class TestUsers : public QObject
{
    Q_OBJECT

    utente *w = nullptr;
    // Found by object name in open(): the user name box, the password box and the navigator's
    // caption.
    QLineEdit *name = nullptr;
    QLineEdit *pw = nullptr;
    QLabel *caption = nullptr;

    // expectShown is false when the queued answer makes the window close itself at once, so
    // waiting for it to be exposed would fail.
    void open(bool expectShown = true)
    {
        w = new utente;
        // The window stays alive after its own Chiudi or a No answer closes it, so isVisible can
        // be checked and cleanup's delete is the only one.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        name = w->findChild<QLineEdit *>(QStringLiteral("Text1(0)"));
        pw = w->findChild<QLineEdit *>(QStringLiteral("Text1(1)"));
        caption = w->findChild<QLabel *>(QStringLiteral("Data1Caption"));
        QVERIFY(name && pw && caption);
        w->show();
        if (expectShown)
            QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void click(const QString &objectName) { w->findChild<QPushButton *>(objectName)->click(); }

private slots:
    void cleanup()
    {
        delete w;
        w = nullptr;
    }

    void browsingNeverShowsAStoredPassword()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addRow(QStringLiteral("administrator"), QStringLiteral("a"));
        addRow(QStringLiteral("mario"), QStringLiteral("m"));
        addRow(QStringLiteral("zoe"), QStringLiteral("z"));
        open();
        QCOMPARE(w->objectName(), QStringLiteral("utente"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Utente"));
        // The caption reads position then total, so 1 di 3 is the first of three rows;
        // QTRY_COMPARE polls because it may be filled only after the first events.
        QTRY_COMPARE(caption->text(), QStringLiteral("ANAGRAFICA1 di 3"));
        QCOMPARE(name->text(), QStringLiteral("administrator"));
        QVERIFY(pw->text().isEmpty());
        QVERIFY(name->isReadOnly() && pw->isReadOnly());
        click(QStringLiteral("Data1Ultimo"));
        QCOMPARE(name->text(), QStringLiteral("zoe"));
        QCOMPARE(caption->text(), QStringLiteral("ANAGRAFICA3 di 3"));
        click(QStringLiteral("Data1Precedente"));
        QCOMPARE(name->text(), QStringLiteral("mario"));
        QVERIFY(pw->text().isEmpty());
        // Check1 switches the password box between hidden and shown text, and its own text says
        // which; even when shown, a browsed row's box stays empty.
        auto *show = w->findChild<QCheckBox *>(QStringLiteral("Check1"));
        show->click();
        QCOMPARE(show->text(), QStringLiteral("Nascondi Password"));
        QVERIFY(pw->text().isEmpty()); // the hash never reaches the box
    }

    void newUserIsStoredHashed()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addRow(QStringLiteral("administrator"), QStringLiteral("a"));
        open();
        QTRY_COMPARE(caption->text(), QStringLiteral("ANAGRAFICA1 di 1"));
        // Command1(0) starts adding. The navigator and the other commands are disabled until the
        // row is saved or dropped, and the name box turns light yellow and editable.
        click(QStringLiteral("Command1(0)"));
        QVERIFY(w->adding());
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("Command1(0)"))->isEnabled());
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("Command1(2)"))->isEnabled());
        QVERIFY(!w->findChild<QWidget *>(QStringLiteral("Data1"))->isEnabled());
        QVERIFY(name->text().isEmpty() && !name->isReadOnly());
        QTRY_VERIFY(name->hasFocus());
        QCOMPARE(name->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x80));

        QTest::keyClicks(name, QStringLiteral("luigi"));
        QTest::keyClick(name, Qt::Key_Return); // Enter moves on like Tab
        QTRY_VERIFY(pw->hasFocus());
        QTest::keyClicks(pw, QStringLiteral("Verde 1"));
        auto *show = w->findChild<QCheckBox *>(QStringLiteral("Check1"));
        QCOMPARE(pw->echoMode(), QLineEdit::Password);
        show->click();
        QCOMPARE(pw->echoMode(), QLineEdit::Normal);
        QCOMPARE(pw->text(), QStringLiteral("Verde 1"));
        show->click();
        QCOMPARE(pw->echoMode(), QLineEdit::Password);
        QCOMPARE(show->text(), QStringLiteral("Visiona Password"));

        // Command1(1) saves. The new row becomes the current one, so with one seeded row the
        // caption moves to 2 di 2, and the box is cleared again.
        click(QStringLiteral("Command1(1)"));
        QVERIFY(!w->adding());
        QVERIFY(name->isReadOnly() && pw->isReadOnly());
        QVERIFY(pw->text().isEmpty());
        QCOMPARE(caption->text(), QStringLiteral("ANAGRAFICA2 di 2"));
        const QString s = stored(QStringLiteral("luigi"));
        QVERIFY(data::passwords::isHash(s));
        QVERIFY(data::passwords::verify(s, QStringLiteral("Verde 1")));
    }

    void saveNeedsBothBoxes()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addRow(QStringLiteral("administrator"), QStringLiteral("a"));
        open();
        // The name is filled but the password box is left empty. The save is refused silently, the
        // window stays in adding and the table still has 1 row.
        click(QStringLiteral("Command1(0)"));
        name->setText(QStringLiteral("senza"));
        click(QStringLiteral("Command1(1)"));
        QVERIFY(w->adding());
        QCOMPARE(rows(), 1);
        // "Chiudi" drops the row being added.
        click(QStringLiteral("Command1(3)"));
        QVERIFY(!w->isVisible());
        QCOMPARE(rows(), 1);
    }

    void duplicateNameKeepsEverything()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addRow(QStringLiteral("administrator"), QStringLiteral("a"));
        addRow(QStringLiteral("mario"), QStringLiteral("m"));
        const QString before = stored(QStringLiteral("mario"));
        open();
        click(QStringLiteral("Command1(0)"));
        // The spaces around the name are not kept: the message quotes "mario", and nothing is
        // stored or overwritten until the name is changed to one that is free.
        name->setText(QStringLiteral(" mario "));
        pw->setText(QStringLiteral("altra"));
        click(QStringLiteral("Command1(1)"));
        QCOMPARE(ui::MessageBox::shown().size(), 1);
        QVERIFY(ui::MessageBox::shown().first().text.contains(
            QStringLiteral("IL NOME UTENTE \"mario\" ESISTE GIA'")));
        QCOMPARE(rows(), 2);
        QCOMPARE(stored(QStringLiteral("mario")), before);
        // What was typed is still there to be corrected.
        QVERIFY(w->adding());
        QCOMPARE(pw->text(), QStringLiteral("altra"));
        QVERIFY(!name->isReadOnly());
        name->setText(QStringLiteral("mario2"));
        click(QStringLiteral("Command1(1)"));
        QCOMPARE(rows(), 3);
        QVERIFY(data::passwords::verify(stored(QStringLiteral("mario2")), QStringLiteral("altra")));
    }

    void changeKeepsOrReplacesThePassword()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addRow(QStringLiteral("administrator"), QStringLiteral("a"));
        addRow(QStringLiteral("mario"), QStringLiteral("m"));
        open();
        QTRY_COMPARE(caption->text(), QStringLiteral("ANAGRAFICA1 di 2"));
        click(QStringLiteral("Data1Successivo"));
        // Command1(2) starts a change on the current row, here mario after Data1Successivo; the
        // password box starts empty.
        click(QStringLiteral("Command1(2)"));
        QVERIFY(w->changing());
        QVERIFY(pw->text().isEmpty());
        name->setText(QStringLiteral("Mario"));
        // The rename is saved and the stored hash still verifies against the seeded m.
        click(QStringLiteral("Command1(1)")); // empty password box: the old password stays
        QVERIFY(!w->changing());
        QCOMPARE(name->text(), QStringLiteral("Mario"));
        QVERIFY(data::passwords::verify(stored(QStringLiteral("Mario")), QStringLiteral("m")));

        click(QStringLiteral("Command1(2)"));
        pw->setText(QStringLiteral("nuova"));
        click(QStringLiteral("Command1(1)"));
        QVERIFY(data::passwords::verify(stored(QStringLiteral("Mario")), QStringLiteral("nuova")));
        QCOMPARE(rows(), 2);

        // Renaming onto another user's name is refused and nothing changes.
        click(QStringLiteral("Command1(2)"));
        name->setText(QStringLiteral("administrator"));
        click(QStringLiteral("Command1(1)"));
        QVERIFY(w->changing());
        QVERIFY(ui::MessageBox::shownTexts().last().contains(QStringLiteral("ESISTE GIA'")));
        QVERIFY(data::passwords::verify(stored(QStringLiteral("Mario")), QStringLiteral("nuova")));
        QVERIFY(data::passwords::verify(stored(QStringLiteral("administrator")), QStringLiteral("a")));
    }

    void theOnlyAdministratorKeepsItsName()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        addRow(QStringLiteral("administrator"), QStringLiteral("a"));
        open();
        // With administrator as the only row, renaming it to capo is refused with UNICO
        // AMMINISTRATORE and the name box is put back.
        click(QStringLiteral("Command1(2)"));
        name->setText(QStringLiteral("capo"));
        click(QStringLiteral("Command1(1)"));
        QVERIFY(ui::MessageBox::shownTexts().last().contains(QStringLiteral("UNICO AMMINISTRATORE")));
        QCOMPARE(name->text(), QStringLiteral("administrator"));
        QCOMPARE(rows(), 1);
        QVERIFY(!stored(QStringLiteral("administrator")).isEmpty());
        // Its password may still change, and a change of capitals keeps the rights.
        name->setText(QStringLiteral("Administrator"));
        pw->setText(QStringLiteral("b"));
        click(QStringLiteral("Command1(1)"));
        QVERIFY(!w->changing());
        QVERIFY(data::passwords::verify(stored(QStringLiteral("Administrator")), QStringLiteral("b")));
    }

    void emptyTable_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes: first user") << true;
        QTest::newRow("no: window closes") << false;
    }
    void emptyTable()
    {
        QFETCH(bool, yes);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The answer is queued before open() because the empty-table question comes while the
        // window opens: Yes starts adding the first user, No closes the window.
        ui::MessageBox::setNextAnswers({yes ? ui::MessageBox::Yes : ui::MessageBox::No});
        open(yes);
        QTRY_COMPARE(ui::MessageBox::shown().size(), 1);
        const auto box = ui::MessageBox::shown().first();
        // Compared exactly, including the trailing space and carriage return, as well as the title
        // and the icon.
        QCOMPARE(box.text, QStringLiteral("ARCHIVIO VUOTO CONFERMI L'IMMISSIONE DI NUOVI DATI? \r"));
        QCOMPARE(box.title, QStringLiteral("Tarvio 1.1"));
        QCOMPARE(box.icon, ui::MessageBox::Information);
        if (!yes) {
            QTRY_VERIFY(!w->isVisible());
            return;
        }
        QVERIFY(w->adding());
        // Adding from an empty table colours the name box blue with yellow text, unlike the light
        // yellow of Command1(0).
        QCOMPARE(name->palette().color(QPalette::Base), QColor(0x00, 0x00, 0xC0));
        QCOMPARE(name->palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0x00));
        name->setText(QStringLiteral("administrator"));
        pw->setText(QStringLiteral("primo"));
        click(QStringLiteral("Command1(1)"));
        QCOMPARE(rows(), 1);
        QCOMPARE(caption->text(), QStringLiteral("ANAGRAFICA1 di 1"));
    }
};

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
