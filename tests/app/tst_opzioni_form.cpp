// The options window driven as the operator drives it: what it shows on opening, the backup copy and
// the restore with their messages, the data folder and the names, printer and screen, the heading
// lines, the counters, the business name, and how the main window opens it.
#include "tests/common/fake_program.h"
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"

#include "app/options/copie_sicurezza.h"
#include "app/options/opzioni_form.h"
#include "app/shell/mdi_form1.h"
#include "app/shell/wiring.h"
#include "app/users/password_server.h"
#include "customers/nuovo_cliente_ana.h"
#include "data/appstate.h"
#include "data/archive.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/impegni.h"
#include "data/settings_files.h"
#include "platform/display.h"
#include "platform/media.h"
#include "platform/printer_choice.h"
#include "police/cargos_impostazioni.h"
#include "ui/date_picker.h"
#include "ui/messagebox.h"
#include "ui/orologio.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

using app::options::opzioni_form;
using MB = ui::MessageBox;

namespace {

// The shared database connection: the window under test works on it, so rows added through it are
// the rows the window shows.
data::Database &db()
{
    return data::Database::shared();
}

// Adds a customer with only its name set; several tests add one before a copy and one after it, to
// tell which archive a restore left in use.
void addCustomer(const QString &name)
{
    db().run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES (?)"), {name});
}

// Customer names in Id_Cliente order, from any open database, so the archive in use and a copy can
// be compared as plain lists.
QStringList clientiIn(const data::Database &d)
{
    QStringList out;
    auto q = d.run(QStringLiteral("SELECT Cliente FROM Anagrafica_Cliente ORDER BY Id_Cliente"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Opens a file on a separate Database object, leaving the shared connection on the archive in use;
// it reads the copies written to a medium.
QStringList customersIn(const QString &file)
{
    data::Database d;
    d.open(file);
    return clientiIn(d);
}

// Text of the line edit with this object name; test::child finds it by name.
QString text(QWidget &w, const char *name)
{
    return test::child<QLineEdit>(&w, name)->text();
}

// Presses the named button through click(), which does nothing when the button is disabled, as
// some tests rely on.
void click(QWidget &w, const char *name)
{
    test::child<QPushButton>(&w, name)->click();
}

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. The
// window reacts to activated, so it is emitted by hand. A missing item fails the test and leaves
// the helper before the combo is touched.
void choose(QWidget &w, const char *combo, const QString &item)
{
    auto *c = test::child<QComboBox>(&w, combo);
    const int i = c->findText(item);
    QVERIFY2(i >= 0, qPrintable(item));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// True only when the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The message for a folder without an archive, expected both from the data-folder save and from
// the settings tab.
const QString kNonTrovato =
    QStringLiteral("ARCHIVIO NON TROVATO SU QUESTO PERCORSO, CONTROLLARE PERCORSO E FONTE DATI ");

} // namespace

class TestOpzioniForm : public QObject
{
    Q_OBJECT
private slots:
    // Clears every override and queued answer after each test, so a leftover file-dialog or
    // message-box answer cannot feed the next test's first question.
    void cleanup()
    {
        platform::media::clearRootsForTests();
        platform::display::setScreenSizeForTests({});
        platform::display::setProgramForTests({});
        ui::FileDialog::setNextAnswers({});
        MB::setNextAnswers({});
    }

    void caricamento()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir a, b;
        const QString rootA = data::appstate::withSeparator(a.path());
        const QString rootB = data::appstate::withSeparator(b.path());
        // Two simulated media roots; the copy combo must list them in this order, followed by
        // Rete.
        platform::media::setRootsForTests({rootA, rootB});
        // The simulated screen size is what the resolution label must show.
        platform::display::setScreenSizeForTests(QSize(1280, 1024));
        data::appstate::state().balloon = true;
        // Four lines of opzioni.ini: the first is the balloon flag, and line i appears in box
        // Text3(i).
        QVERIFY(writeFile(env.dataFile("opzioni.ini"), "True\r\nseconda\r\nterza\r\nquarta\r\n"));
        // The first and fifth heading lines, which the window shows in Text6(0) and Text6(4).
        db().run("UPDATE Settaggi_fissi SET Prima_Riga = 'Autonoleggio Rossi', Quinta_Riga = 'Tel. 06 1'");
        // The invoice and quote counters, shown in Text4(0) and Text4(1).
        db().run("UPDATE Num_fatture SET Fatt_Num = 41");
        db().run("UPDATE Num_Preventivi SET prev_num = 7");

        opzioni_form w;
        QCOMPARE(w.objectName(), QStringLiteral("opzioni_form"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Opzioni Programma"));
        auto *tabs = test::child<QTabWidget>(&w, "SSTab1");
        const QStringList captions{" Utilità ",         "Impostazioni",   " Intestaz. ricevute",
                                   " Settag. e Param.", " Cancellazione", "Ca.R.G.O.S."};
        QCOMPARE(tabs->count(), captions.size());
        for (int i = 0; i < tabs->count(); ++i)
            QCOMPARE(tabs->tabText(i), captions.at(i));
        QCOMPARE(tabs->currentIndex(), 0);

        auto *combo = test::child<QComboBox>(&w, "Combo1");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, (QStringList{rootA, rootB, "Rete"}));
        QCOMPARE(combo->currentIndex(), 0);
        if (env.onServer()) {
            // The copies of an archive on the server are not files of this desk.
            QCOMPARE(text(w, "Text5(0)"), db().server().description());
            QCOMPARE(text(w, "Text5(1)"), QString());
        } else {
            // For an archive file, Text5(0) is the archive itself and Text5(1) is the copy target
            // on the first medium, with the file name in upper case.
            QCOMPARE(text(w, "Text5(0)"), env.dataFile("db_legale.mdb"));
            QCOMPARE(text(w, "Text5(1)"), rootA + "DB_LEGALE.MDB");
        }
        // The archive in use, beside the data folder.
        QCOMPARE(test::child<QLabel>(&w, "lblArchivio")->text(), data::archive::describe(db()));
        // The source box cannot be typed into.
        QVERIFY(test::child<QLineEdit>(&w, "Text5(0)")->isReadOnly());

        QCOMPARE(test::child<QLabel>(&w, "Label7")->text(), QStringLiteral("1280x1024"));
        auto *res = test::child<QComboBox>(&w, "Combo3");
        // Six resolutions are offered, and the last one is the current 1280x1024.
        QCOMPARE(res->count(), 6);
        QCOMPARE(res->itemText(5), QStringLiteral("1280x1024"));

        QCOMPARE(text(w, "Text6(0)"), QStringLiteral("Autonoleggio Rossi"));
        QCOMPARE(text(w, "Text6(4)"), QStringLiteral("Tel. 06 1"));
        QCOMPARE(text(w, "Text4(0)"), QStringLiteral("41"));
        QCOMPARE(text(w, "Text4(1)"), QStringLiteral("7"));
        // Text4(2) shows the value the TestEnv archive starts with.
        QCOMPARE(text(w, "Text4(2)"), QStringLiteral("22"));
        QCOMPARE(text(w, "Text3(0)"), QStringLiteral("True"));
        QCOMPARE(text(w, "Text3(2)"), QStringLiteral("terza"));
        QVERIFY(test::child<QCheckBox>(&w, "Check1")->isChecked());
        QCOMPARE(text(w, "Text8"), QStringLiteral("La Mia Ditta"));
        QVERIFY(!test::child<QLineEdit>(&w, "Text2(0)")->isEnabled());
        // Opening the window shows no message.
        QVERIFY(MB::shown().isEmpty());
    }

    // "&Copia" on a medium: the message only after a real copy; an existing copy is replaced only on Yes.
    void copiaSuUnSupporto()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        if (env.onServer())
            QSKIP("copies of the archive file; on the server see cartellaSulServer");
        QTemporaryDir media;
        platform::media::setRootsForTests({data::appstate::withSeparator(media.path())});
        // The copy's name on the medium is fixed, so the second and third presses find it already
        // there.
        const QString copy = media.filePath("DB_LEGALE.MDB");
        addCustomer("Primo");
        opzioni_form w;
        click(w, "Command2(0)");
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().last().text, QStringLiteral("COPIA COMPLETATA"));
        QCOMPARE(MB::shown().last().title, QStringLiteral("Tarvio 1.1"));
        QCOMPARE(MB::shown().last().icon, MB::Information);
        // backup::check gives an empty text for a file that passes its check, and the copy holds
        // the one customer present when it was made.
        QCOMPARE(data::backup::check(copy), QString());
        QCOMPARE(customersIn(copy), QStringList{"Primo"});

        addCustomer("Secondo");
        MB::clearShown();
        // With No to the replace question, the only message is the question, and the copy keeps
        // its old customer list.
        MB::setNextAnswers({MB::No});
        click(w, "Command2(0)");
        QCOMPARE(MB::shownTexts(),
                 QStringList{QStringLiteral("Il file \"%1\" esiste già.\nVuoi sostituirlo?").arg(copy)});
        QCOMPARE(customersIn(copy), QStringList{"Primo"});

        // The copy already on the medium is kept under the date it was written, named in the message.
        MB::clearShown();
        MB::setNextAnswers({MB::Yes});
        click(w, "Command2(0)");
        // Two boxes are shown: the replace question and the completion message.
        QCOMPARE(MB::shown().size(), 2);
        const QStringList kept = QDir(media.path()).entryList({"DB_LEGALE_*.MDB"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString previous = media.filePath(kept.first());
        QCOMPARE(MB::shown().last().text,
                 QStringLiteral("COPIA COMPLETATA\rLA COPIA CHE C'ERA E' CONSERVATA IN:\r") + previous);
        QCOMPARE(customersIn(copy), (QStringList{"Primo", "Secondo"}));
        QCOMPARE(customersIn(previous), QStringList{"Primo"});
        // Only the new copy and the kept one are on the medium.
        QCOMPARE(QDir(media.path()).entryList(QDir::Files).size(), 2);
    }

    void copiaNonRiuscita()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        if (env.onServer())
            QSKIP("copies of the archive file; on the server see cartellaSulServer");
        QTemporaryDir media;
        // The root names a subfolder that is never created, so the copy has no folder to go to.
        const QString gone = media.filePath("staccato/");
        platform::media::setRootsForTests({gone});
        opzioni_form w;
        click(w, "Command2(0)");
        QCOMPARE(MB::shown().size(), 1);
        // Only the start of the message is compared.
        QVERIFY2(MB::shown().first().text.startsWith(QStringLiteral("COPIA NON RIUSCITA")),
                 qPrintable(MB::shown().first().text));
        QCOMPARE(MB::shown().first().icon, MB::Critical);
        // A failed copy leaves no file behind.
        QVERIFY(!QFileInfo::exists(gone + "DB_LEGALE.MDB"));
    }

    // "Rete": a folder chosen in the browser gets the copy at once; a cancelled choice copies nothing.
    void rete_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("cartella scelta") << true;
        QTest::newRow("scelta annullata") << false;
    }
    void rete()
    {
        QFETCH(bool, chosen);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        if (env.onServer())
            QSKIP("copies of the archive file; on the server see cartellaSulServer");
        // With no media roots, Rete is the only way to reach a folder.
        platform::media::setRootsForTests({});
        QTemporaryDir laptop;
        opzioni_form w;
        // The target shown before the choice, used to check that a cancelled choice keeps it.
        const QString before = text(w, "Text5(1)");
        // The folder dialog's answer: the temporary folder for a chosen folder, or no folder for a
        // cancelled choice.
        ui::FileDialog::setNextAnswers({chosen ? laptop.path() : QString()});
        choose(w, "Combo1", "Rete");
        const QString copy = laptop.filePath("DB_LEGALE.MDB");
        if (chosen) {
            QCOMPARE(text(w, "Text5(1)"), copy);
            QCOMPARE(MB::shownTexts(), QStringList{"COPIA COMPLETATA"});
            QCOMPARE(data::backup::check(copy), QString());
        } else {
            QVERIFY(MB::shown().isEmpty());
            QCOMPARE(text(w, "Text5(1)"), before);
            QVERIFY(QDir(laptop.path()).isEmpty());
            // After a cancel, neither a Rete subfolder nor the bare word used as a prefix may
            // appear as a path in the working folder.
            QVERIFY(!QFileInfo::exists("Rete/DB_LEGALE.MDB"));
            QVERIFY(!QFileInfo::exists("ReteDB_LEGALE.MDB"));
            // "&Copia" with "Rete" still chosen asks for the folder again; cancelled again, nothing.
            ui::FileDialog::setNextAnswers({QString()});
            click(w, "Command2(0)");
            QVERIFY(MB::shown().isEmpty());
        }
    }

    // "&Ripristina" from the chosen medium: a broken file leaves the archive untouched and says so.
    void ripristino_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        // untouched is how the message begins when no restore happens; the test compares only the
        // start of each message.
        const QString untouched = "RIPRISTINO NON ESEGUITO: L'ARCHIVIO IN USO NON E' STATO MODIFICATO.";
        // Rows: buona is a real copy holding one customer; guasta is a file with a database header
        // and only zeros after it; nessuna means no file; risposta No is a good copy with the
        // replace question answered No. after is the customer list expected in the archive in use.
        QTest::newRow("copia buona") << "buona" << int(MB::Yes) << "RIPRISTINO COMPLETATO"
                                     << QStringList{"Nella Copia"};
        QTest::newRow("copia guasta")
            << "guasta" << int(MB::Yes) << untouched << QStringList{"Nella Copia", "In Uso"};
        QTest::newRow("nessuna copia")
            << "" << int(MB::Yes) << untouched << QStringList{"Nella Copia", "In Uso"};
        QTest::newRow("risposta No") << "buona" << int(MB::No) << "" << QStringList{"Nella Copia", "In Uso"};
    }
    void ripristino()
    {
        QFETCH(QString, file);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        if (env.onServer())
            QSKIP("copies of the archive file; on the server see cartellaSulServer");
        QTemporaryDir media;
        platform::media::setRootsForTests({data::appstate::withSeparator(media.path())});
        const QString copy = media.filePath("DB_LEGALE.MDB");
        // Nella Copia is added before the copy and In Uso after it, so a list with only the first
        // name means the copy replaced the archive.
        addCustomer("Nella Copia");
        if (file == QLatin1String("buona"))
            QVERIFY(app::options::copiaArchivio(db(), copy).riuscita);
        else if (file == QLatin1String("guasta"))
            QVERIFY(writeFile(copy, QByteArray("SQLite format 3").append(QByteArray(20000, '\0'))));
        addCustomer("In Uso");

        opzioni_form w;
        // The one queued answer goes to the question about replacing the archive in use; when the
        // medium has no copy, that question is not asked.
        MB::setNextAnswers({MB::Button(answer)});
        click(w, "Command2(1)");
        // After pressing &Ripristina the boxes swap roles: Text5(0) names the copy on the medium
        // and Text5(1) the archive it replaces.
        QCOMPARE(text(w, "Text5(0)"), copy);
        QCOMPARE(text(w, "Text5(1)"), env.dataFile("db_legale.mdb"));
        QStringList texts = MB::shownTexts();
        // When a file is on the medium, the first message is the replace question naming the
        // archive; it is taken off so only the outcome remains.
        if (!file.isEmpty())
            QCOMPARE(texts.takeFirst(), QStringLiteral("Il file \"%1\" esiste già.\nVuoi sostituirlo?")
                                            .arg(env.dataFile("db_legale.mdb")));
        if (message.isEmpty()) {
            QVERIFY(texts.isEmpty());
        } else {
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts.first().startsWith(message), qPrintable(texts.first()));
            // A successful restore shows an information box; every refusal shows a critical one.
            QCOMPARE(MB::shown().last().icon,
                     message.startsWith("RIPRISTINO COMPLETATO") ? MB::Information : MB::Critical);
        }
        // Whatever the outcome, the shared connection is still open on an archive.
        QVERIFY(db().isOpen());
        QCOMPARE(clientiIn(db()), after);
    }

    void cartellaDallaFinestraDiScelta_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // A folder from the dialog gets a trailing separator, the root already ends with one, and
        // a cancelled dialog leaves the box as it was.
        QTest::newRow("cartella") << "/srv/dati/noleggio"
                                  << "/srv/dati/noleggio/";
        QTest::newRow("radice") << "/"
                                << "/";
        QTest::newRow("annullata") << ""
                                   << "invariato";
    }
    void cartellaDallaFinestraDiScelta()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        opzioni_form w;
        w.mostraScheda(1);
        // A text that no dialog answer produces, so the cancelled row can be recognised.
        test::child<QLineEdit>(&w, "Text1")->setText("invariato");
        ui::FileDialog::setNextAnswers({answer});
        click(w, "Command9");
        QCOMPARE(text(w, "Text1"), expected);
        // Command10 puts the program folder in the box, whatever it held before.
        click(w, "Command10");
        QCOMPARE(text(w, "Text1"), env.programFolder());
    }

    // "&Salva" of the data folder: a folder without an archive is refused and the old one stays; a
    // folder with one is in use at once, names and status bar included.
    void salvaPercorso()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The old archive's customer, used to show after the refused save that this archive is
        // still in use.
        addCustomer("Sede Vecchia");
        QTemporaryDir empty, other;
        data::InitOptions opt;
        opt.businessName = "Seconda Sede";
        QString error;
        // initDataFolder prepares a second folder with its own archive and the business name
        // Seconda Sede.
        QVERIFY2(data::initDataFolder(other.path(), opt, &error), qPrintable(error));
        // percorso.txt in the program folder records the data folder in use; it must change only
        // when a folder is accepted.
        const QString percorso = env.programFolder() + "percorso.txt";

        opzioni_form w;
        QSignalSpy changed(&w, &opzioni_form::impostazioniCambiate);
        w.mostraScheda(1);
        QCOMPARE(text(w, "Text1"), env.dataFolder());
        QCOMPARE(text(w, "Text2(1)"), QStringLiteral("La Mia Ditta"));
        test::child<QLineEdit>(&w, "Text1")->setText(empty.path());
        // Command1 is &Salva for the data folder.
        click(w, "Command1");
        QCOMPARE(MB::shownTexts(), QStringList{kNonTrovato});
        QCOMPARE(MB::shown().first().title, QStringLiteral("CONTROLLO"));
        QCOMPARE(data::appstate::state().dataFolder, env.dataFolder());
        QCOMPARE(clientiIn(db()), QStringList{"Sede Vecchia"});
        QStringList values;
        QVERIFY(data::settings::readValues(percorso, values));
        QCOMPARE(values, QStringList{env.dataFolder()});
        QCOMPARE(changed.count(), 0);

        MB::clearShown();
        test::child<QLineEdit>(&w, "Text1")->setText(other.path());
        click(w, "Command1");
        QVERIFY(MB::shown().isEmpty());
        const QString folder = data::appstate::withSeparator(other.path());
        QCOMPARE(data::appstate::state().dataFolder, folder);
        QCOMPARE(data::appstate::state().businessName, QStringLiteral("Seconda Sede"));
        QVERIFY(data::settings::readValues(percorso, values));
        QCOMPARE(values, QStringList{folder});
        // The new folder's archive has no customers, which shows that the shared connection moved
        // to it.
        QVERIFY(clientiIn(db()).isEmpty());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(text(w, "Text2(1)"), QStringLiteral("Seconda Sede"));
        // The names box and the source box both follow the new folder.
        QCOMPARE(text(w, "Text5(0)"), folder + "db_legale.mdb");
    }

    // A data folder naming an archive on the server: "&Salva" opens it there (the shared connection,
    // the archive line, the source box). Its copies are made on the server: "&Copia", "&Ripristina"
    // and "Rete" say so and touch nothing. A server database without the program's tables is a
    // wrong archive, not a missing one: no offer of a new file, the old folder stays in use.
    void cartellaSulServer()
    {
        // The test needs a PostgreSQL test server and is skipped without one.
        if (!test::testServer())
            QSKIP("no PostgreSQL test server (TARVIO_TEST_POSTGRESQL)");
        // serverDb is prepared as a complete archive; emptyDb has none of the program's tables.
        test::ServerDatabase serverDb, emptyDb;
        QVERIFY2(serverDb.ok(), qPrintable(serverDb.error()));
        QVERIFY2(emptyDb.ok(), qPrintable(emptyDb.error()));
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir shared, wrong, media, laptop;
        data::InitOptions opt;
        opt.businessName = "Sede Condivisa";
        opt.server = serverDb.archive();
        QString error;
        QVERIFY2(data::initDataFolder(shared.path(), opt, &error), qPrintable(error));
        // writeServer makes the wrong folder point at the empty database, without creating any
        // tables in it.
        QVERIFY2(data::archive::writeServer(wrong.path(), emptyDb.archive(), &error), qPrintable(error));
        platform::media::setRootsForTests({data::appstate::withSeparator(media.path())});
        // The folder and archive in use before the save, to show that the refused save changes
        // neither.
        const QString before = env.dataFolder();
        const QString beforeArchive = data::archive::describe(db());

        opzioni_form w;
        w.mostraScheda(1);
        test::child<QLineEdit>(&w, "Text1")->setText(wrong.path());
        click(w, "Command1");
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().first().text.startsWith("L'ARCHIVIO DI QUESTO PERCORSO NON SI PUO' APRIRE"),
                 qPrintable(MB::shown().first().text));
        QCOMPARE(data::appstate::state().dataFolder, before);
        QCOMPARE(data::archive::describe(db()), beforeArchive);
        // The shared connection is still on the old folder's archive.
        QVERIFY(data::archive::isOpenOn(db(), before));

        MB::clearShown();
        test::child<QLineEdit>(&w, "Text1")->setText(shared.path());
        click(w, "Command1");
        QCOMPARE(MB::shownTexts(), QStringList());
        const QString folder = data::appstate::withSeparator(shared.path());
        QCOMPARE(data::appstate::state().dataFolder, folder);
        QCOMPARE(db().engine(), data::Engine::PostgreSQL);
        QVERIFY(data::archive::isOpenOn(db(), folder));
        QCOMPARE(data::appstate::state().businessName, QStringLiteral("Sede Condivisa"));
        const QString line = test::child<QLabel>(&w, "lblArchivio")->text();
        QCOMPARE(line, data::archive::describe(db()));
        QVERIFY2(line.contains(serverDb.archive().database), qPrintable(line));
        QCOMPARE(text(w, "Text5(0)"), db().server().description());
        // A customer on the server, to show that none of the three copy routes below replaces or
        // clears the archive.
        addCustomer("Sul Server");

        // The three ways to a copy or a restore: one message each, nothing written or replaced.
        const QString told = app::options::messaggioCopieSulServer(db());
        // The message names the dump tool and the server database, because copies of a server
        // archive are made on the server.
        QVERIFY(told.contains("pg_dump"));
        QVERIFY(told.contains(serverDb.archive().database));
        for (const char *how : {"copia", "ripristina", "rete"}) {
            MB::clearShown();
            // A folder answer is queued for the Rete route; the refusal comes without using it, so
            // the laptop folder stays empty.
            ui::FileDialog::setNextAnswers({laptop.path()});
            if (qstrcmp(how, "copia") == 0)
                click(w, "Command2(0)");
            else if (qstrcmp(how, "ripristina") == 0)
                click(w, "Command2(1)");
            else
                choose(w, "Combo1", "Rete");
            QCOMPARE(MB::shownTexts(), QStringList{told});
            QCOMPARE(MB::shown().first().icon, MB::Information);
            QVERIFY2(QDir(media.path()).isEmpty(), how);
            QVERIFY2(QDir(laptop.path()).isEmpty(), how);
            QCOMPARE(clientiIn(db()), QStringList{"Sul Server"});
        }
        // The same refusal from the plain operations, whoever calls them.
        const auto copia = app::options::copiaArchivio(db(), media.filePath("DB_LEGALE.MDB"));
        QVERIFY(!copia.riuscita);
        QCOMPARE(copia.errore, told);
        const auto ripristino = app::options::ripristinaArchivio(db(), media.filePath("DB_LEGALE.MDB"));
        QCOMPARE(ripristino.stato, app::options::StatoRipristino::Rifiutato);
        QCOMPARE(ripristino.errore, told);
        QVERIFY(QDir(media.path()).isEmpty());
        QCOMPARE(clientiIn(db()), QStringList{"Sul Server"});
        db().close();
    }

    // A data folder naming a server archive that wants a password the desk's password file does not
    // hold: "&Salva" asks it as the login does, and asks again when the server refuses it. "Annulla",
    // or a window that stays open once it is accepted, leaves the old folder in use with the password
    // it had. A password typed for another archive is not offered to this one, where it would hide
    // the password file's.
    void cartellaSulServerConPassword_data()
    {
        // risposta tells the password window what to do: giusta types a wrong password and then
        // the right one, annulla cancels, and nessuna expects no window because the password file
        // supplies the password. finestraAperta makes the pre-change check fail, and cambiata says
        // whether the folder must end up changed.
        QTest::addColumn<QString>("risposta");
        QTest::addColumn<bool>("finestraAperta");
        QTest::addColumn<bool>("cambiata");
        QTest::newRow("sbagliata, poi giusta") << "giusta" << false << true;
        QTest::newRow("annulla") << "annulla" << false << false;
        QTest::newRow("giusta, ma una finestra resta aperta") << "giusta" << true << false;
        QTest::newRow("dal file delle password") << "nessuna" << false << true;
    }
    void cartellaSulServerConPassword()
    {
        QFETCH(QString, risposta);
        QFETCH(bool, finestraAperta);
        QFETCH(bool, cambiata);
        const auto server = test::testServer();
        if (!server)
            QSKIP("no PostgreSQL test server (TARVIO_TEST_POSTGRESQL)");
        // The right password is read from the server's password file; if that file holds none,
        // there is nothing to type.
        const QString password = test::passwordFromFile(*server).value_or(QString());
        if (password.isEmpty())
            QSKIP("the test server's password file holds no password to type");
        test::ServerDatabase serverDb;
        QVERIFY2(serverDb.ok(), qPrintable(serverDb.error()));
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        if (risposta == QLatin1String("nessuna") && env.onServer())
            QSKIP("the archive in use is on the same server with the same user: its password is offered");
        addCustomer("Sede Vecchia");
        QTemporaryDir shared;
        data::InitOptions opt;
        opt.server = serverDb.archive();
        QString error;
        QVERIFY2(data::initDataFolder(shared.path(), opt, &error), qPrintable(error));
        const QString before = env.dataFolder();
        const QString folder = data::appstate::withSeparator(shared.path());
        const QString percorso = env.programFolder() + "percorso.txt";
        // What the login kept for the archive in use (wrong for the new one).
        data::archive::setSessionPassword(QStringLiteral("di prima"));

        // EnvGuard keeps PGPASSFILE for this scope. For every row except nessuna, the variable
        // points at an empty temporary file, so no password is found and the window must ask for
        // one.
        test::EnvGuard keep("PGPASSFILE");
        QTemporaryFile none;
        QVERIFY(none.open());
        if (risposta != QLatin1String("nessuna"))
            qputenv("PGPASSFILE", QFile::encodeName(none.fileName()));

        opzioni_form w;
        QSignalSpy changed(&w, &opzioni_form::impostazioniCambiate);
        // The check run before moving to another archive; returning false stands for a window that
        // stays open, which must stop the change even after the password is accepted.
        w.setPrimaDelCambio([&] { return !finestraAperta; });
        w.mostraScheda(1);
        QString messaggio = QStringLiteral("non mostrato");
        // Answers the password window, which must name the server database. For annulla it
        // cancels. For giusta it sends a wrong password first, then checks that the window stays
        // open with its message, then sends the right one.
        auto modal = test::answerModal<app::users::frmPasswordServer>([&](app::users::frmPasswordServer *d) {
            auto *box = test::child<QLineEdit>(d, "txtPasswordServer");
            QVERIFY(test::child<QLabel>(d, "lblArchivio")->text().contains(serverDb.archive().database));
            if (risposta != QLatin1String("giusta")) {
                test::child<QPushButton>(d, "cmdCancel")->click();
                return;
            }
            box->setText(QStringLiteral("sbagliata"));
            test::child<QPushButton>(d, "cmdOK")->click();
            auto *message = test::child<QLabel>(d, "lblMessaggio");
            // The message is recorded only when shown, so a hidden label leaves the text non
            // mostrato and fails the comparison below.
            if (message->isVisibleTo(d))
                messaggio = message->text();
            QVERIFY(d->isVisible());
            box->setText(password);
            test::child<QPushButton>(d, "cmdOK")->click();
        });
        test::child<QLineEdit>(&w, "Text1")->setText(shared.path());
        click(w, "Command1");
        // The password window appears for every row except nessuna.
        QCOMPARE(modal->answered(), risposta != QLatin1String("nessuna"));
        if (risposta == QLatin1String("giusta"))
            QCOMPARE(messaggio, QStringLiteral("PASSWORD NON ACCETTATA DAL SERVER: RISCRIVILA."));
        // No row raises a message box; the wrong password is reported inside the password window.
        QCOMPARE(MB::shownTexts(), QStringList());
        QStringList values;
        QVERIFY(data::settings::readValues(percorso, values));
        if (cambiata) {
            QCOMPARE(data::appstate::state().dataFolder, folder);
            QVERIFY(data::archive::isOpenOn(db(), folder));
            QCOMPARE(values, QStringList{folder});
            QCOMPARE(changed.count(), 1);
            QVERIFY(clientiIn(db()).isEmpty());
            // The one the server took, kept for the reconnections of this run; none when the
            // password file gave it.
            QCOMPARE(data::archive::sessionPassword(),
                     risposta == QLatin1String("giusta") ? password : QString());
            db().close();
        } else {
            QCOMPARE(data::appstate::state().dataFolder, before);
            QVERIFY(data::archive::isOpenOn(db(), before));
            QCOMPARE(values, QStringList{before});
            QCOMPARE(changed.count(), 0);
            QCOMPARE(clientiIn(db()), QStringList{"Sede Vecchia"});
            // A change that did not happen keeps the login's session password.
            QCOMPARE(data::archive::sessionPassword(), QStringLiteral("di prima"));
        }
        // Reset so that later tests start with no session password.
        data::archive::setSessionPassword(QString());
    }

    // Tab 1 without an archive: the message, and the window stays open to choose another folder.
    void schedaImpostazioniSenzaArchivio()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir empty;
        // The data folder is pointed at an empty temporary folder before the window is built.
        data::appstate::state().dataFolder = data::appstate::withSeparator(empty.path());
        opzioni_form w;
        QVERIFY(test::showActive(&w));
        // The check runs when the operator selects tab 1, so the tab is selected directly rather
        // than through mostraScheda.
        test::child<QTabWidget>(&w, "SSTab1")->setCurrentIndex(1);
        QCOMPARE(MB::shownTexts(), QStringList{kNonTrovato});
        QCOMPARE(MB::shown().first().icon, MB::Information);
        QVERIFY(w.isVisible());
        // Selecting the tab is not undone after the message.
        QCOMPARE(test::child<QTabWidget>(&w, "SSTab1")->currentIndex(), 1);
    }

    void proponiCartellaProgramma()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        opzioni_form w;
        w.mostraScheda(1);
        // The call is expected to change the label, fill the box with the program folder selected,
        // give the box focus and disable Command8.
        w.proponiCartellaProgramma();
        QVERIFY(test::showActive(&w));
        QCOMPARE(test::child<QTabWidget>(&w, "SSTab1")->currentIndex(), 1);
        QCOMPARE(test::child<QLabel>(&w, "Label1")->text(), QStringLiteral("Percorso fonte dati Rilevato:"));
        auto *box = test::child<QLineEdit>(&w, "Text1");
        QCOMPARE(box->text(), env.programFolder());
        QCOMPARE(box->selectedText(), env.programFolder());
        // Focus arrives through the event loop, so QTRY polls for it.
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QVERIFY(!test::child<QPushButton>(&w, "Command8")->isEnabled());
    }

    void salvaNomi()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        opzioni_form w;
        QSignalSpy changed(&w, &opzioni_form::impostazioniCambiate);
        w.mostraScheda(1);
        test::child<QLineEdit>(&w, "Text2(1)")->setText("Noleggi Bianchi, Roma");
        // Command8 saves nome.txt as two values, with the title first and the typed name second;
        // the name containing a comma comes back whole.
        click(w, "Command8");
        QStringList values;
        QVERIFY(data::settings::readValues(env.dataFile("nome.txt"), values));
        QCOMPARE(values, (QStringList{"Tarvio 1.1", "Noleggi Bianchi, Roma"}));
        QCOMPARE(data::appstate::state().businessName, QStringLiteral("Noleggi Bianchi, Roma"));
        QCOMPARE(changed.count(), 1);
    }

    void stampante()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        opzioni_form w;
        QSignalSpy changed(&w, &opzioni_form::impostazioniCambiate);
        // Two choices are queued: one with no printer for the first press, and Ufficio 2 for the
        // second.
        platform::printers::setNextChoices({QString(), "Ufficio 2"});
        click(w, "Command16");
        // A choice with no printer changes nothing, so impostazioniCambiate is not emitted.
        QCOMPARE(changed.count(), 0);
        click(w, "Command16");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(platform::printers::currentName(), QStringLiteral("Ufficio 2"));
    }

    void risoluzione_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("messages");
        // Each row picks an item from Combo3 while the fake program exits with exitCode. args is
        // what the program must receive and messages what must be shown. Picking the current
        // 1024x768 runs nothing, so args is empty.
        QTest::newRow("cambiata") << "1280x720" << 0 << QStringList{"--size", "1280x720"} << QStringList{};
        QTest::newRow("rifiutata") << "1152x864" << 1 << QStringList{"--size", "1152x864"}
                                   << QStringList{"Risolozione non supportata"};
        QTest::newRow("quella attuale") << "1024x768" << 0 << QStringList{} << QStringList{};
    }
    void risoluzione()
    {
        QFETCH(QString, item);
        QFETCH(int, exitCode);
        QFETCH(QStringList, args);
        QFETCH(QStringList, messages);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // FakeProgram provides a program named xrandr that records its arguments, writes the error
        // line and exits with the row's code.
        FakeProgram xrandr("xrandr", exitCode, "xrandr: size not found\n");
        QVERIFY(xrandr.ok());
        // The current size, so that the third row picks the resolution already in use.
        platform::display::setScreenSizeForTests(QSize(1024, 768));
        opzioni_form w;
        w.mostraScheda(1);
        choose(w, "Combo3", item);
        QCOMPARE(xrandr.arguments(), args);
        QCOMPARE(MB::shownTexts(), messages);
    }

    // The heading lines are saved after the question, into a new row when the table has none.
    void intestazione_data()
    {
        QTest::addColumn<bool>("emptyTable");
        QTest::addColumn<int>("answer");
        // Rows: the table keeps its row, the table is emptied, and the question is answered No.
        QTest::newRow("riga presente, Sì") << false << int(MB::Yes);
        QTest::newRow("tabella vuota, Sì") << true << int(MB::Yes);
        QTest::newRow("riga presente, No") << false << int(MB::No);
    }
    void intestazione()
    {
        QFETCH(bool, emptyTable);
        QFETCH(int, answer);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // With no row in the table, Yes must insert one.
        if (emptyTable)
            db().run("DELETE FROM Settaggi_fissi");
        opzioni_form w;
        w.mostraScheda(2);
        const QStringList lines{"Autonoleggio D'Angelo", "Via Po 3", "00100 Roma", "P.IVA 1", "Tel. 2"};
        // Text6(0) to Text6(4) hold the five heading lines in order.
        for (int i = 0; i < 5; ++i)
            test::child<QLineEdit>(&w, qPrintable(QStringLiteral("Text6(%1)").arg(i)))->setText(lines.at(i));
        MB::setNextAnswers({MB::Button(answer)});
        click(w, "Command3");
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().text, QStringLiteral("CONFERMI IL SALVATAGGIO? "));
        QCOMPARE(MB::shown().first().icon, MB::Question);
        // All rows are read: after Yes exactly one must exist, whether it was updated or inserted.
        auto q = db().run("SELECT Prima_Riga, Seconda_Riga, Terza_Riga, Quarta_Riga, Quinta_Riga FROM "
                          "Settaggi_fissi");
        QStringList stored;
        int rows = 0;
        while (q.next()) {
            ++rows;
            for (int i = 0; i < 5; ++i)
                stored << q.value(i).toString();
        }
        if (answer == MB::Yes) {
            QCOMPARE(rows, 1);
            QCOMPARE(stored, lines);
            // The window keeps the key of the row it wrote: saving again rewrites that row.
            const qint64 key = db().scalar("SELECT ID_Settaggi FROM Settaggi_fissi").toLongLong();
            // The key of the written row is shown in lblIdSettaggi, and the next save uses it.
            QCOMPARE(test::child<QLabel>(&w, "lblIdSettaggi")->text(), QString::number(key));
            test::child<QLineEdit>(&w, "Text6(4)")->setText("Tel. 3");
            MB::setNextAnswers({MB::Yes});
            click(w, "Command3");
            QCOMPARE(db().scalar("SELECT count(*) FROM Settaggi_fissi").toInt(), 1);
            QCOMPARE(
                db().scalar("SELECT Quinta_Riga FROM Settaggi_fissi WHERE ID_Settaggi = ?", {key}).toString(),
                QStringLiteral("Tel. 3"));
        } else {
            // With No, the existing row keeps its empty lines.
            QCOMPARE(stored, (QStringList{"", "", "", "", ""}));
        }
    }

    void contatori()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        opzioni_form w;
        // The window is shown and active so that the typed keys reach the box.
        QVERIFY(test::showActive(&w));
        w.mostraScheda(3);
        auto *box = test::child<QLineEdit>(&w, "Text4(0)");
        QCOMPARE(box->alignment(), Qt::AlignCenter);
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->clear();
        // Trace: 1 is kept, a is refused, 2 and the space are kept, 3 is kept, the comma is
        // refused, 4 to 8 bring the text to nine characters, and 9, 0, 1, 2, 3 are refused.
        QTest::keyClicks(box, "1a2 3,4567890123");
        QCOMPARE(box->text(), QStringLiteral("12 345678")); // letters and commas refused, 9 at most
        box->setText("58");
        // Command13(0), (1) and (2) each save their own box: the invoice number, the quote number
        // and Aliquota.
        click(w, "Command13(0)");
        QCOMPARE(db().scalar("SELECT Fatt_Num FROM Num_fatture").toInt(), 58);
        test::child<QLineEdit>(&w, "Text4(2)")->setText("10");
        click(w, "Command13(2)");
        QCOMPARE(db().scalar("SELECT Aliquota FROM Aliquota").toInt(), 10);
        // A text that is no number is left unsaved, without a word.
        test::child<QLineEdit>(&w, "Text4(1)")->setText("1 2");
        click(w, "Command13(1)");
        // The quote counter keeps the value it had, 0 in this archive.
        QCOMPARE(db().scalar("SELECT prev_num FROM Num_Preventivi").toInt(), 0);
        QVERIFY(MB::shown().isEmpty());
        // Tab 3 reads the invoice number again each time it is shown.
        db().run("UPDATE Num_fatture SET Fatt_Num = 77");
        // Showing another tab and then tab 3 again reads the counter from the archive once more.
        w.mostraScheda(0);
        w.mostraScheda(3);
        QCOMPARE(box->text(), QStringLiteral("77"));
    }

    // The margin between two rentals: shown from the archive (0 when never set), saved into it by
    // "Salva" for every desk, read again whenever its tab is shown; the box takes minutes from 0 to a
    // day.
    void margineTraNoleggi_data()
    {
        QTest::addColumn<int>("scritto");
        QTest::addColumn<int>("salvato");
        // The spin box holds minutes from 0 to 1440, and setValue clamps to that range: 5000
        // becomes 1440 (24 x 60) and -10 becomes 0, and the clamped value is what gets saved.
        QTest::newRow("half an hour") << 30 << 30;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("a day at most") << 5000 << 1440;
        QTest::newRow("never below zero") << -10 << 0;
    }
    void margineTraNoleggi()
    {
        QFETCH(int, scritto);
        QFETCH(int, salvato);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // A fresh archive has no margin set and reads it as 0.
        QCOMPARE(data::impegni::margineMinuti(db()), 0);
        opzioni_form w;
        QVERIFY(test::showActive(&w));
        w.mostraScheda(3);
        auto *box = test::child<QSpinBox>(&w, "spinMargine");
        QCOMPARE(box->value(), 0);
        QVERIFY(box->isVisible());
        box->setValue(scritto);
        // Not saved until "Salva".
        QCOMPARE(data::impegni::margineMinuti(db()), 0);
        click(w, "cmdSalvaMargine");
        QCOMPARE(data::impegni::margineMinuti(db()), salvato);
        QCOMPARE(box->value(), salvato);
        QVERIFY(MB::shown().isEmpty());

        // Another desk changes it: the tab shows the archive's value when shown again, and a new
        // window opens with it.
        data::impegni::salvaMargineMinuti(db(), 45);
        w.mostraScheda(0);
        w.mostraScheda(3);
        QCOMPARE(box->value(), 45);
        opzioni_form altra;
        // A new window reads the margin from the archive when it is built.
        QCOMPARE(test::child<QSpinBox>(&altra, "spinMargine")->value(), 45);
    }

    // "Pannello Ausiliare" sets the program's flag at once and leaves opzioni.ini alone.
    void pannelloAusiliare()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QFile ini(env.dataFile("opzioni.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The file's bytes before the clicks; they must be the same afterwards.
        const QByteArray before = ini.readAll();
        ini.close();
        data::appstate::state().balloon = true;
        opzioni_form w;
        auto *check = test::child<QCheckBox>(&w, "Check1");
        QVERIFY(check->isChecked());
        // Each click sets the program flag at once, with no save button.
        check->click();
        QVERIFY(!data::appstate::state().balloon);
        check->click();
        QVERIFY(data::appstate::state().balloon);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), before);
    }

    // The date and time buttons open the pickers in their system mode.
    void dataEOraDelComputer()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        opzioni_form w;
        w.mostraScheda(3);
        bool dateSystem = false, timeSystem = false;
        {
            test::NextModal<ui::Date_Picker> picker(
                [&](ui::Date_Picker *p) { dateSystem = p->systemMode(); });
            click(w, "Command11");
            QVERIFY(picker.seen());
        }
        {
            test::NextModal<ui::orologio> clock([&](ui::orologio *c) { timeSystem = c->systemMode(); });
            click(w, "Command7");
            QVERIFY(clock.seen());
        }
        QVERIFY(dateSystem);
        QVERIFY(timeSystem);
    }

    void nomeDitta()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        opzioni_form w;
        w.mostraScheda(4);
        // A name with an ampersand and a full stop, to show it is stored exactly as typed.
        test::child<QLineEdit>(&w, "Text8")->setText("Autonoleggio Verdi & C.");
        click(w, "Command4");
        // Command4 writes the name under section DITTA, key nome_ditta, of Config.ini, and shows
        // no message.
        QCOMPARE(data::settings::leggiIni(env.dataFile("Config.ini"), "DITTA", "nome_ditta"),
                 QStringLiteral("Autonoleggio Verdi & C."));
        QVERIFY(MB::shown().isEmpty());
    }

    // The police platform's settings are kept in the archive and come back when the window is opened
    // again (the address with its final "/"); an API key shorter than the platform's saves nothing; the
    // boxes of the secrets show dots and nothing is shown back.
    void cargos()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        {
            opzioni_form w;
            w.mostraScheda(5);
            // A new archive shows the default address and no user.
            QCOMPARE(text(w, "txtCargosIndirizzo"), police::indirizzoPredefinito());
            QCOMPARE(text(w, "txtCargosUtente"), QString());
            test::child<QLineEdit>(&w, "txtCargosIndirizzo")->setText("https://prova.example.it/CARGOS_API");
            test::child<QLineEdit>(&w, "txtCargosUtente")->setText("AG001-l'Autonoleggio");
            test::child<QLineEdit>(&w, "txtCargosAgenzia")->setText("000123");
            test::child<QLineEdit>(&w, "txtCargosTelefono")->setText("06 5550123");
            // 47 characters is one fewer than the minimum, so the save is refused.
            test::child<QLineEdit>(&w, "txtCargosChiave")->setText(QString(47, QLatin1Char('k')));
            click(w, "cmdSalvaCargos");
            QCOMPARE(MB::shownTexts(), QStringList{"La chiave API deve avere almeno 48 caratteri."});
            // A refused save stores nothing, not even the valid fields.
            QCOMPARE(police::leggiImpostazioni(db()).utente, QString());

            // With the key box empty, the save goes through.
            test::child<QLineEdit>(&w, "txtCargosChiave")->clear();
            MB::clearShown();
            click(w, "cmdSalvaCargos");
            QCOMPARE(MB::shownTexts(), QStringList{"Impostazioni salvate."});
            // The address is stored with a trailing / added.
            QCOMPARE(text(w, "txtCargosIndirizzo"), QStringLiteral("https://prova.example.it/CARGOS_API/"));
        }
        opzioni_form w;
        w.mostraScheda(5);
        QCOMPARE(text(w, "txtCargosIndirizzo"), QStringLiteral("https://prova.example.it/CARGOS_API/"));
        QCOMPARE(text(w, "txtCargosUtente"), QStringLiteral("AG001-l'Autonoleggio"));
        QCOMPARE(text(w, "txtCargosAgenzia"), QStringLiteral("000123"));
        QCOMPARE(text(w, "txtCargosTelefono"), QStringLiteral("06 5550123"));
        // The password and the key come back empty, and both boxes use password echo.
        for (const char *segreta : {"txtCargosPassword", "txtCargosChiave"}) {
            QCOMPARE(text(w, segreta), QString());
            QCOMPARE(test::child<QLineEdit>(&w, segreta)->echoMode(), QLineEdit::Password);
        }
        // Another desk changed them meanwhile: the tab reads them again when shown.
        police::ImpostazioniCargos altra = police::leggiImpostazioni(db());
        altra.telefono = QStringLiteral("06 7770000");
        // Saved straight into the archive, as another desk would save it.
        police::salvaImpostazioni(db(), altra);
        w.mostraScheda(0);
        w.mostraScheda(5);
        QCOMPARE(text(w, "txtCargosTelefono"), QStringLiteral("06 7770000"));
    }

    // The main window opens it from "&Opzioni" on tab 0 and from panel 1 on tab 1; a change of data
    // folder made there shows in the status bar.
    void dallaFinestraPrincipale()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir other;
        QString error;
        data::InitOptions opt;
        opt.businessName = "Seconda Sede";
        QVERIFY2(data::initDataFolder(other.path(), opt, &error), qPrintable(error));
        app::shell::MDIForm1 main;
        // wireMainWindow installs the real windows, so &Opzioni (button 6) opens opzioni_form.
        app::shell::wireMainWindow(main);
        main.inizializza();
        auto *button = test::child<QPushButton>(&main, "Command2(6)");
        QVERIFY(button->isEnabled());
        int tab = -1;
        {
            // NextModal records the tab of the next options window as it opens.
            test::NextModal<opzioni_form> options(
                [&](opzioni_form *w) { tab = test::child<QTabWidget>(w, "SSTab1")->currentIndex(); });
            button->click();
            QVERIFY(options.seen());
        }
        QCOMPARE(tab, 0);
        {
            test::NextModal<opzioni_form> options([&](opzioni_form *w) {
                tab = test::child<QTabWidget>(w, "SSTab1")->currentIndex();
                // Inside the window opened from panel 1, the data folder is changed to the
                // prepared one and saved.
                test::child<QLineEdit>(w, "Text1")->setText(other.path());
                test::child<QPushButton>(w, "Command1")->click();
            });
            QTest::mouseDClick(test::child<QLabel>(&main, "Panel1"), Qt::LeftButton);
            QVERIFY(options.seen());
        }
        QCOMPARE(tab, 1);
        const QString folder = data::appstate::withSeparator(other.path());
        // Panel 1 shows the new folder as its first 30 characters in upper case, between spaces.
        QCOMPARE(test::child<QLabel>(&main, "Panel1")->text(), " " + folder.left(30).toUpper() + " ");
        QCOMPARE(test::child<QLabel>(&main, "Panel4")->text(), QStringLiteral(" Seconda Sede "));
        // The shared connection is now on the new folder's archive.
        QCOMPARE(db().path(), folder + "db_legale.mdb");
    }

    // Moving to another archive closes the registry and the calendar first: left open, they would
    // show the old archive's rows and save them by their keys into the new one, over another
    // customer's record. An entry not saved is lost only if the operator agrees; otherwise nothing
    // changes.
    void cambioArchivioChiudeLeFinestre_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        // how is either a restore from a copy or a save of another data folder; answer is the
        // reply to the question about the unsaved registry entry.
        QTest::newRow("ripristino, modifiche lasciate") << "ripristino" << int(MB::Yes);
        QTest::newRow("ripristino, modifiche tenute") << "ripristino" << int(MB::No);
        QTest::newRow("altra cartella, modifiche lasciate") << "cartella" << int(MB::Yes);
        QTest::newRow("altra cartella, modifiche tenute") << "cartella" << int(MB::No);
    }
    void cambioArchivioChiudeLeFinestre()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        if (env.onServer())
            QSKIP("restores and data folders of archive files");
        QTemporaryDir media;
        QTemporaryDir other;
        // Nella Copia goes into the copy, or stays only in the old archive; In Uso is added
        // afterwards, so the customer lists below show which archive is in use.
        addCustomer("Nella Copia");
        if (how == QLatin1String("ripristino")) {
            platform::media::setRootsForTests({data::appstate::withSeparator(media.path())});
            // The restore row needs a good copy on the medium; the folder row gets a new, empty
            // data folder instead.
            QVERIFY(app::options::copiaArchivio(db(), media.filePath("DB_LEGALE.MDB")).riuscita);
        } else {
            QString error;
            QVERIFY2(data::initDataFolder(other.path(), {}, &error), qPrintable(error));
        }
        addCustomer("In Uso");
        // The archive's path, which a restore keeps and a folder change replaces.
        const QString archive = db().path();

        app::shell::MDIForm1 main;
        app::shell::wireMainWindow(main);
        main.inizializza();
        main.show();
        // Command2(0) opens the customer registry and Command2(9) the &Scadenze window, both as
        // MDI children.
        test::child<QPushButton>(&main, "Command2(0)")->click();
        test::child<QPushButton>(&main, "Command2(9)")->click();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        auto *registry = test::child<customers::nuovo_cliente_ana>(main.mdiArea(), "nuovo_cliente_ana");
        // A new entry is started and left unsaved, so moving to another archive must ask about it.
        registry->nuova_anagrafica();
        MB::clearShown();

        test::NextModal<opzioni_form> options([&](opzioni_form *w) {
            if (how == QLatin1String("ripristino")) {
                // First Yes to replacing the archive, then the row's answer to the question about
                // the unsaved entry.
                MB::setNextAnswers({MB::Yes, MB::Button(answer)});
                click(*w, "Command2(1)");
            } else {
                MB::setNextAnswers({MB::Button(answer)});
                test::child<QLineEdit>(w, "Text1")->setText(other.path());
                test::child<QPushButton>(w, "Command1")->click();
            }
        });
        test::child<QPushButton>(&main, "Command2(6)")->click();
        QVERIFY(options.seen());

        const QString question =
            QStringLiteral("LA FINESTRA \"Anagrafica Cliente\" HA MODIFICHE NON SALVATE.\r"
                           "CAMBIANDO ARCHIVIO ANDRANNO PERSE.\rCHIUDERLA COMUNQUE?");
        // The question names the window by its title; if it is missing, the failure message lists
        // every text shown.
        QVERIFY2(MB::shownTexts().contains(question), qPrintable(MB::shownTexts().join(" | ")));
        const QString otherArchive = data::appstate::withSeparator(other.path()) + "db_legale.mdb";
        if (answer == MB::No) {
            // Nothing closed, nothing changed.
            QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
            QVERIFY(registry->inserimento());
            QCOMPARE(db().path(), archive);
            QCOMPARE(clientiIn(db()), (QStringList{"Nella Copia", "In Uso"}));
            // A restore shows the replace question and this one; a folder change shows only this
            // one.
            QCOMPARE(MB::shownTexts().size(), how == QLatin1String("ripristino") ? 2 : 1);
            return;
        }
        // Closed frames are deleted later, so the list empties through the event loop.
        QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
        if (how == QLatin1String("ripristino")) {
            QCOMPARE(db().path(), archive);
            // The restore brought back the copy's single customer, at the same path.
            QCOMPARE(clientiIn(db()), QStringList{"Nella Copia"});
        } else {
            QCOMPARE(db().path(), otherArchive);
            // The new folder's archive has no customers.
            QCOMPARE(clientiIn(db()), QStringList{});
        }
    }

    // The start-up's checks open it without waiting: on tab 0 when the archive is missing, on tab 1
    // with the program folder proposed when the data folder is missing.
    void dallAvvio_data()
    {
        QTest::addColumn<bool>("folderExists");
        // One row for a folder that exists without an archive, one for a folder that does not
        // exist.
        QTest::newRow("archivio mancante") << true;
        QTest::newRow("cartella dati mancante") << false;
    }
    void dallAvvio()
    {
        QFETCH(bool, folderExists);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QTemporaryDir other;
        // Only nome.txt is written, so the folder exists but has no archive.
        if (folderExists)
            QVERIFY(data::settings::writeValues(other.filePath("nome.txt"), {"T", "Ditta"}));
        // The second row points at a subfolder that is never created.
        data::appstate::state().dataFolder =
            data::appstate::withSeparator(folderExists ? other.path() : other.filePath("assente"));
        app::shell::MDIForm1 main;
        app::shell::wireMainWindow(main);
        main.inizializza();
        // The start-up's own message only: the window does not repeat it.
        QCOMPARE(MB::shown().size(), 1);
        // The start-up does not return the options window, so it is found among the visible
        // top-level widgets.
        opzioni_form *options = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *o = qobject_cast<opzioni_form *>(w); o && o->isVisible())
                options = o;
        QVERIFY(options);
        // The window is not modal, so the start-up does not wait for it.
        QVERIFY(!options->isModal());
        QCOMPARE(test::child<QTabWidget>(options, "SSTab1")->currentIndex(), folderExists ? 0 : 1);
        if (!folderExists) {
            QCOMPARE(test::child<QLineEdit>(options, "Text1")->text(), env.programFolder());
            // The names save button stays disabled while the program folder is proposed.
            QVERIFY(!test::child<QPushButton>(options, "Command8")->isEnabled());
        }
        options->close(); // deletes itself
        // The deletion is deferred, so the test waits until the widget leaves the top-level list.
        QTRY_VERIFY(QApplication::topLevelWidgets().indexOf(options) < 0);
    }
};

// QTEST_MAIN builds the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOpzioniForm)
#include "tst_opzioni_form.moc"
