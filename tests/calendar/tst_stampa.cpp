// Printing the calendar: the print dialog's choices, the scratch tables of the two print files, the
// preview and its PDF export read back with pdftotext, and clear messages for missing files.
#include "calendar/outlook.h"
#include "calendar/stampa_outlook.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/format.h"
#include "tests/common/pdf_text.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using calendar::outlook;
using calendar::Stampa_Outlook;
using Msg = ui::MessageBox;

namespace {

// The Monday that starts the week every test prints; other days are offsets from it, so addDays(2)
// is the Wednesday and addDays(6) the Sunday.
const QDate kLunedi(2024, 6, 3);

// Adds one appointment to the Agenda table of the shared database. The date goes through dateToDb,
// Indice is always 0, and notes are optional.
void aggiungi(const QDate &d, const QString &ora, const QString &paziente, const QString &notes = QString())
{
    data::Database::shared().run(
        QStringLiteral(
            "INSERT INTO Agenda (data_agenda, ora_agenda, Indice, Paziente, Notes) VALUES (?,?,0,?,?)"),
        {data::fmt::dateToDb(d), ora, paziente, notes});
}

// Opens `file` as a separate Database and returns every row of `table`, with the first `cols`
// columns of each row as strings.
QList<QStringList> righe(const QString &file, const QString &table, int cols)
{
    data::Database db;
    db.open(file, false);
    QList<QStringList> out;
    {
        // The braces end the query's lifetime before close(), so no live result set remains on the
        // connection when it is closed.
        auto q = db.run(QStringLiteral("SELECT * FROM %1").arg(table));
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < cols; ++c)
                row << q.value(c).toString();
            out << row;
        }
    }
    db.close();
    return out;
}

// Presses "Stampa", makes `choose` pick in the print dialog and confirms, then exports the preview
// to `pdf`. Returns whether the preview came.
bool stampa(outlook &w, const std::function<void(Stampa_Outlook *)> &choose, const QString &pdf)
{
    // Both handlers are registered before the click that opens the dialogs. The print dialog
    // handler lets `choose` set the options, then confirms with cmdConferma.
    test::NextModal<Stampa_Outlook> dialog([&](Stampa_Outlook *d) {
        choose(d);
        test::child<QPushButton>(d, "cmdConferma")->click();
    });
    QString title;
    // Records the preview title and queues `pdf` as the next file-dialog answer. It then triggers
    // the esportaPdf action, if present, so the export writes there, and rejects the preview to
    // close it.
    auto preview = test::answerModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *p) {
        title = p->windowTitle();
        ui::FileDialog::setNextAnswers({pdf});
        if (auto *a = p->findChild<QAction *>(QStringLiteral("esportaPdf")))
            a->trigger();
        p->reject();
    });
    test::child<QPushButton>(&w, "cmdStampa")->click();
    // Fails if either dialog never appeared.
    if (!dialog.seen() || !preview->answered())
        return false;
    // A preview with any other title also counts as failure.
    return title == QStringLiteral("RIEPILOGO VENDITE");
}

} // namespace

class TestStampa : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function. It removes the clock override and forgets recorded message
    // boxes, so later Msg::shown() checks start empty.
    void cleanup()
    {
        data::clock::imposta({});
        Msg::clearShown();
    }

    // preselected is the 1-based day the dialog should tick for `today`. Monday gives 1, Wednesday
    // 3 and Saturday 6. Sunday and a date outside the week give 0, so no day is ticked.
    void dialogChoices_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("preselected"); // 0 = none
        QTest::newRow("monday") << kLunedi << 1;
        QTest::newRow("wednesday") << kLunedi.addDays(2) << 3;
        QTest::newRow("saturday") << kLunedi.addDays(5) << 6;
        QTest::newRow("sunday") << kLunedi.addDays(6) << 0;
        QTest::newRow("another week") << kLunedi.addDays(9) << 0;
    }
    void dialogChoices()
    {
        QFETCH(QDate, today);
        QFETCH(int, preselected);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QList<QDate> days;
        for (int i = 0; i < 7; ++i)
            days << kLunedi.addDays(i);
        // Built directly with the seven days Monday to Sunday and the row's date as today.
        Stampa_Outlook d(nullptr, days, today);
        QCOMPARE(d.windowTitle(), QStringLiteral("Stampa Appuntamenti"));
        // Radio button i is 0-based, so it is checked only when i + 1 equals preselected. For
        // example, the wednesday row expects only Option1(2).
        for (int i = 0; i < 7; ++i)
            QCOMPARE(test::child<QRadioButton>(&d, QStringLiteral("Option1(%1)").arg(i))->isChecked(),
                     i + 1 == preselected);
        QCOMPARE(d.giorno(), preselected);
        auto *week = test::child<QCheckBox>(&d, "Check1");
        auto *conferma = test::child<QPushButton>(&d, "cmdConferma");
        // The empty-choice check only applies when nothing was preselected.
        if (preselected == 0) {
            // Nothing chosen: "Conferma" says so and the dialog stays.
            d.show();
            conferma->click();
            QCOMPARE(Msg::shownTexts(),
                     QStringList{QStringLiteral("SCEGLI UN GIORNO OPPURE L'INTERA SETTIMANA")});
            QVERIFY(d.isVisible());
            // A result of 0 means the dialog was not accepted.
            QCOMPARE(d.result(), 0);
        }
        // The week unchooses the days but the remembered day stays; a day unticks the week.
        week->click();
        for (int i = 0; i < 7; ++i)
            QVERIFY(!test::child<QRadioButton>(&d, QStringLiteral("Option1(%1)").arg(i))->isChecked());
        QVERIFY(d.interaSettimana());
        QCOMPARE(d.giorno(), preselected);
        // Option1(4) is the fifth button, so giorno() becomes 5.
        test::child<QRadioButton>(&d, "Option1(4)")->click();
        QVERIFY(!week->isChecked());
        QCOMPARE(d.giorno(), 5);
    }

    void weekToPdf()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The clock is fixed to Wednesday 09:00 of the test week.
        data::clock::imposta([] { return QDateTime(kLunedi.addDays(2), QTime(9, 0)); });
        aggiungi(kLunedi, QStringLiteral("09:00"), QStringLiteral("Rossi Mario"),
                 QStringLiteral("Fiat Panda"));
        aggiungi(kLunedi.addDays(2), QStringLiteral("15:30"), QStringLiteral("Verdi Anna"),
                 QStringLiteral("Ypsilon"));
        aggiungi(kLunedi.addDays(6), QStringLiteral("20:30"), QStringLiteral("Gallo Ugo"));
        outlook w;
        QVERIFY(test::showActive(&w));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("settimana.pdf"));
        // The print dialog only ticks Check1, the whole week.
        QVERIFY(stampa(
            w, [](Stampa_Outlook *d) { test::child<QCheckBox>(d, "Check1")->click(); }, pdf));
        QVERIFY(Msg::shown().isEmpty());

        // The week print writes its scratch rows into this file.
        const QString printFile = env.dataFile(QStringLiteral("Agenda_Appuntamenti.mdb"));
        // Table variabile holds the time in column 0 and the seven days in columns 1 to 7. Rows
        // are 15-minute slots from 08.00 to 20.30, which is 50 steps, hence 51 rows.
        const auto rows = righe(printFile, QStringLiteral("variabile"), 8);
        QCOMPARE(rows.size(), 51);
        QCOMPARE(rows.at(0), (QStringList{"08.00", "", "", "", "", "", "", ""}));
        // Row 4 is 09.00, since 60 minutes / 15 = 4. Column 1 is Monday, and each name ends with a
        // newline.
        QCOMPARE(rows.at(4).at(1), QStringLiteral("Rossi Mario\n"));
        // Row 30 is 15.30, since 450 minutes / 15 = 30. Column 3 is Wednesday.
        QCOMPARE(rows.at(30).at(0), QStringLiteral("15.30"));
        QCOMPARE(rows.at(30).at(3), QStringLiteral("Verdi Anna\n"));
        // Table fisso has a single header row: "Ora" followed by the day headings.
        const auto head = righe(printFile, QStringLiteral("fisso"), 8);
        QCOMPARE(head.size(), 1);
        QCOMPARE(head.first().first(), QStringLiteral("Ora"));
        QCOMPARE(head.first().at(7), QStringLiteral("Domenica (09/06/2024)"));

        // The exported PDF must show the title, the first and last day headings, all three names
        // and the times.
        const QString text = pdfText(pdf);
        for (const char *expected :
             {"Appuntamenti della settimana", "Lunedì (03/06/2024)", "Domenica (09/06/2024)", "Rossi Mario",
              "Verdi Anna", "Gallo Ugo", "15.30", "20.30"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

        // A second print replaces the first one's rows.
        aggiungi(kLunedi.addDays(1), QStringLiteral("11:00"), QStringLiteral("Nuovo Cliente"));
        // The window's cmdConferma is pressed before the second print.
        test::child<QPushButton>(&w, "cmdConferma")->click();
        QVERIFY(stampa(
            w, [](Stampa_Outlook *d) { test::child<QCheckBox>(d, "Check1")->click(); }, pdf));
        // The row count stays 51 and fisso keeps one row. This shows the tables are rewritten
        // rather than appended to. The new Tuesday 11:00 entry lands in column 2, row 12, since
        // 180 minutes / 15 = 12.
        const auto again = righe(printFile, QStringLiteral("variabile"), 8);
        QCOMPARE(again.size(), 51);
        QCOMPARE(again.at(12).at(2), QStringLiteral("Nuovo Cliente\n"));
        QCOMPARE(righe(printFile, QStringLiteral("fisso"), 8).size(), 1);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Nuovo Cliente")));
    }

    void dayToPdf()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        data::clock::imposta([] { return QDateTime(kLunedi.addDays(2), QTime(9, 0)); });
        const QDate martedi = kLunedi.addDays(1);
        aggiungi(martedi, QStringLiteral("10:00"), QStringLiteral("Bianchi Luca"),
                 QStringLiteral("Fiat Uno"));
        // Six entries share the 16:00 slot, and their long names overflow one cell.
        for (int i = 0; i < 6; ++i)
            aggiungi(martedi, QStringLiteral("16:00"),
                     QStringLiteral("Cliente numero %1 con un nome lungo").arg(i));
        // This Wednesday entry must not appear in the Tuesday print.
        aggiungi(kLunedi.addDays(2), QStringLiteral("10:00"), QStringLiteral("Altro Giorno"));
        outlook w;
        QVERIFY(test::showActive(&w));
        test::child<QCheckBox>(&w, "chkMostraDettagli")->click(); // notes on a line of their own
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("giorno.pdf"));
        // Option1(1) is the second button, Tuesday.
        QVERIFY(stampa(
            w, [](Stampa_Outlook *d) { test::child<QRadioButton>(d, "Option1(1)")->click(); }, pdf));
        QVERIFY(Msg::shown().isEmpty());

        // A single-day print uses its own file, with column 0 for the time and column 1 for the
        // text.
        const QString printFile = env.dataFile(QStringLiteral("Agenda_Appuntamenti_giorno.mdb"));
        const auto rows = righe(printFile, QStringLiteral("variabile"), 2);
        QCOMPARE(rows.size(), 51);
        // Every text cell is at most 200 characters, with no line breaks and no leading or
        // trailing whitespace.
        for (const QStringList &r : rows) {
            QVERIFY(r.at(1).size() <= 200);
            QVERIFY(!r.at(1).contains(QLatin1Char('\n')) && !r.at(1).contains(QLatin1Char('\r')));
            QCOMPARE(r.at(1), r.at(1).trimmed());
        }
        // Row 8 is 10.00, since 120 minutes / 15 = 8. The entry reads time, ")", the padded name,
        // then the notes in parentheses.
        QCOMPARE(rows.at(8).at(1), QStringLiteral("10.00)Bianchi Luca           (Fiat Uno)"));
        QCOMPARE(rows.at(32).at(0), QStringLiteral("16.00"));
        // Six long entries in one cell: cut at 200 characters, then trimmed.
        QVERIFY(rows.at(32).at(1).startsWith(QStringLiteral("16.00)Cliente numero 0 con un nome lungo")));
        // Row 32 is 16.00, since 480 minutes / 15 = 32. A length above 190 shows the six entries
        // were joined and cut near the 200 limit, not dropped.
        QVERIFY(rows.at(32).at(1).size() > 190);
        // The header row holds "Ora" and only the Tuesday heading.
        QCOMPARE(righe(printFile, QStringLiteral("fisso"), 2),
                 (QList<QStringList>{{"Ora", "Martedì (04/06/2024)"}}));

        const QString text = pdfText(pdf);
        for (const char *expected : {"Appuntamenti del giorno", "Martedì (04/06/2024)", "Bianchi Luca",
                                     "Fiat Uno", "Cliente numero 0"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!text.contains(QStringLiteral("Altro Giorno")));
    }

    void missingOrBrokenFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: the file is removed
        QTest::addColumn<QString>("message");
        // Each row names a file in the data folder, the bytes that replace it, and the start of
        // the expected message.
        QTest::newRow("no layout")
            << "agenda_report.rpt" << QByteArray()
            << "IMPOSSIBILE STAMPARE: NELLA CARTELLA DATI MANCA IL FILE agenda_report.rpt";
        QTest::newRow("no print file") << "Agenda_Appuntamenti.mdb" << QByteArray()
                                       << "IMPOSSIBILE STAMPARE: NELLA CARTELLA DATI MANCA IL FILE "
                                          "Agenda_Appuntamenti.mdb";
        // The second line has no "=", and the message reports that line number.
        QTest::newRow("broken layout") << "agenda_report.rpt" << QByteArray("[report]\ntitolo senza uguale\n")
                                       << "MODELLO DI STAMPA agenda_report.rpt NON VALIDO (RIGA 2)";
        QTest::newRow("layout without data")
            << "agenda_report.rpt" << QByteArray("[detail]\ntable = variabile\ncolumns = Colonna0\n")
            << "MODELLO DI STAMPA agenda_report.rpt INCOMPLETO";
        // Bytes that are not a database reach a later stage, so the message differs from a missing
        // file.
        QTest::newRow("print file that is no database")
            << "Agenda_Appuntamenti.mdb" << QByteArray("questo non e' un archivio")
            << "IMPOSSIBILE PREPARARE LA STAMPA";
    }
    void missingOrBrokenFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // The file must exist in the fresh environment. It is removed first, then rewritten only
        // when the row gives content.
        QVERIFY(QFile::remove(env.dataFile(file)));
        if (!content.isEmpty()) {
            QFile f(env.dataFile(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        outlook w;
        // The preview handler waits up to 500 and is expected never to fire.
        auto preview =
            test::answerModal<QPrintPreviewDialog>([](QPrintPreviewDialog *p) { p->reject(); }, 500);
        // Printing is started directly, without the print dialog.
        w.stampa_la_settimana();
        QVERIFY(!preview->answered());
        QCOMPARE(Msg::shown().size(), 1);
        // Only a prefix is compared, so text after the expected message is allowed.
        QVERIFY2(Msg::shown().first().text.startsWith(message), qPrintable(Msg::shown().first().text));
        QCOMPARE(Msg::shown().first().icon, Msg::Critical);
    }
};

// Creates main() to run every private slot. The moc include is needed because the Q_OBJECT class
// lives in this .cpp.
QTEST_MAIN(TestStampa)
#include "tst_stampa.moc"
