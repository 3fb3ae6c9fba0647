// Copying with progress and the overwrite question, opening a document, setting the computer's
// date and time: the desktop layer and the routines the windows call.
#include "platform/desktop.h"
#include "tests/common/fake_program.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using platform::desktop::CopyResult;
using ui::MessageBox;

namespace {

// Returns true only when the file opened and every byte was written. QFile's WriteOnly mode
// truncates an existing file, so a fixture written over an older one holds exactly the new bytes.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// A file that cannot be opened reads as the marker "<unreadable>", not as an empty array. A
// missing destination therefore never matches an expected empty or short content by accident.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

// QTest runs initTestCase once before everything, and init before each test function and each data
// row. The message box's test mode lets a test queue answers with setNextAnswers and read back the
// boxes with shown().
class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { MessageBox::setTestMode(true); }
    // Emptying the record here makes each shown() count cover only the messages of the current
    // test or data row.
    void init() { MessageBox::clearShown(); }

    void copyNew();
    void copyOverwriteAnswer_data();
    void copyOverwriteAnswer();
    void copyCancelledLeavesNoFile_data();
    void copyCancelledLeavesNoFile();
    void copyErrors_data();
    void copyErrors();
    void openDocument();
    void openRelativeName();
    void programsAreNotOpened_data();
    void programsAreNotOpened();
    void systemDate_data();
    void systemDate();
    void systemDateMissingTool();
};

void TestDesktop::copyNew()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("contratto.docx"));
    const QString dst = dir.filePath(QStringLiteral("copia di contratto.docx"));
    // Casting i * 7 to char keeps the low 8 bits, so byte 37 holds 259 mod 256 = 3. Because 7 is
    // odd, each run of 256 bytes holds all 256 values, so a chunk written in the wrong place or
    // twice changes the content.
    QByteArray content(300000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    QVERIFY(writeFile(src, content));
    QVERIFY(ui::copiaFile(src, dst, nullptr));
    QCOMPARE(readFile(dst), content);
    QVERIFY(MessageBox::shown().isEmpty()); // nothing to ask for a new file

    // Chunked: many small steps give the same bytes.
    platform::desktop::CopyOptions small;
    // If each step moves chunkSize bytes, the 300000 bytes make 73 full chunks (299008 bytes) and
    // a 992-byte tail. The last, short step is then compared as well.
    small.chunkSize = 4096;
    const QString dst2 = dir.filePath(QStringLiteral("due.docx"));
    // The platform call is used directly here and reports CopyResult::Copied instead of a bool.
    QCOMPARE(platform::desktop::copyFile(src, dst2, nullptr, small), CopyResult::Copied);
    QCOMPARE(readFile(dst2), content);
}

// The answer travels as an int and is cast back to MessageBox::Button in the test, so the column
// needs no metatype for the enum.
void TestDesktop::copyOverwriteAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("copied");
    QTest::newRow("No keeps the old file") << int(MessageBox::No) << false;
    QTest::newRow("Yes replaces it") << int(MessageBox::Yes) << true;
}

// The destination already exists, so exactly one Question box must appear, its text must name the
// destination, and the queued answer alone decides the outcome. The old content is longer than the
// new: after a Yes the file must equal the new bytes exactly, with no tail of the old file left.
void TestDesktop::copyOverwriteAnswer()
{
    QFETCH(int, answer);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("nuovo.pdf"));
    const QString dst = dir.filePath(QStringLiteral("vecchio.pdf"));
    QVERIFY(writeFile(src, "new content"));
    QVERIFY(writeFile(dst, "old content, longer than the new one"));
    // The queued button is the reply the overwrite question receives.
    MessageBox::setNextAnswers({MessageBox::Button(answer)});
    QCOMPARE(ui::copiaFile(src, dst, nullptr), copied);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().at(0).icon, MessageBox::Question);
    QVERIFY(MessageBox::shown().at(0).text.contains(dst));
    QCOMPARE(readFile(dst),
             copied ? QByteArray("new content") : QByteArray("old content, longer than the new one"));
    // Only the source and the destination may remain in the folder after either answer.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left
}

void TestDesktop::copyCancelledLeavesNoFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new destination") << false;
    QTest::newRow("existing destination") << true;
}

void TestDesktop::copyCancelledLeavesNoFile()
{
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("grande.bin"));
    const QString dst = dir.filePath(QStringLiteral("copia.bin"));
    // 4 << 20 is 4194304 bytes. At 16 KiB per step that makes 256 steps, so the copy is still
    // running when the timer fires.
    QVERIFY(writeFile(src, QByteArray(4 << 20, 'x')));
    if (existing)
        QVERIFY(writeFile(dst, "previous"));
    platform::desktop::CopyOptions options;
    options.chunkSize = 16 * 1024;
    // A zero delay shows the progress window at once, so the timer below finds it on its first
    // pass.
    options.progressDelayMs = 0;
    // The callback answers yes for any destination, so the existing-destination row goes on to the
    // copy without a queued message box answer.
    options.confirmOverwrite = [](const QString &) { return true; };
    // The operator presses "Annulla" on the progress window while the copy runs.
    bool cancelled = false;
    // A zero-time single shot fires only when an event loop runs, and here that happens only while
    // copyFile is working. The cancel therefore lands in the middle of the copy, and cancelled
    // proves the window was found.
    QTimer::singleShot(0, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<QProgressDialog *>(w)) {
                QCOMPARE(p->objectName(), QStringLiteral("copia_file_progress"));
                p->cancel();
                cancelled = true;
            }
    });
    QCOMPARE(platform::desktop::copyFile(src, dst, nullptr, options), CopyResult::Cancelled);
    QVERIFY(cancelled);
    if (existing)
        QCOMPARE(readFile(dst), QByteArray("previous"));
    else
        QVERIFY(!QFile::exists(dst));
    // The count is one file for a new destination (the source only) and two for an existing one.
    // So a cancelled copy leaves no partial or temporary file behind, and the old destination
    // keeps its bytes, as checked above.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), existing ? 2 : 1);
}

// The names are relative and are resolved inside each test's temporary folder. expectedText is a
// fragment that the Critical message's text must contain.
void TestDesktop::copyErrors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("missing source") << "manca.txt"
                                    << "dest.txt"
                                    << "non esiste";
    QTest::newRow("same file") << "esiste.txt"
                               << "esiste.txt"
                               << "coincidono";
    QTest::newRow("missing folder") << "esiste.txt"
                                    << "nessuna/dest.txt"
                                    << "Impossibile scrivere";
    QTest::newRow("destination is a folder") << "esiste.txt"
                                             << "cartella"
                                             << "non è un nome di file valido";
}

void TestDesktop::copyErrors()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, expectedText);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("esiste.txt")), "dati"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("cartella")));
    // A Yes is queued in case a question comes before the error, as for rows whose destination
    // already exists. That is also why the check reads the last box shown rather than the first.
    MessageBox::setNextAnswers({MessageBox::Yes});
    QVERIFY(!ui::copiaFile(dir.filePath(source), dir.filePath(destination), nullptr));
    const auto shown = MessageBox::shown();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last().icon, MessageBox::Critical);
    QVERIFY2(shown.last().text.contains(expectedText), qPrintable(shown.last().text));
    // The source keeps its bytes in every row, including the one where source and destination are
    // the same file.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("esiste.txt"))), QByteArray("dati"));
}

void TestDesktop::openDocument()
{
    // The FakeProgram takes the opener's name and exit code 0 and records the arguments it is
    // started with.
    FakeProgram opener(QStringLiteral("xdg-open"), 0);
    // A name with blanks, quotes and a semicolon reaches the opener as one argument.
    const QString path = QStringLiteral("/tmp/Contratto d'Amico; \"bis\" $HOME.pdf");
    QVERIFY(ui::apriDocumento(nullptr, path));
    // The opener starts asynchronously, so QTRY_COMPARE polls until the arguments arrive or its
    // timeout expires. A single element equal to the path shows no splitting on blanks, quotes or
    // the semicolon, and no expansion of $HOME.
    QTRY_COMPARE(opener.arguments(), QStringList{path});
    // An empty name is refused, and the next line checks that neither this call nor the successful
    // open showed a message box.
    QVERIFY(!platform::desktop::openDocument(QString()));
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestDesktop::openRelativeName()
{
    // A name that starts with "-" must not read as an option of the opener.
    FakeProgram opener(QStringLiteral("xdg-open"), 0);
    // The expected argument is the name made absolute against the current folder. With current
    // folder /work the opener receives /work/-contratto.pdf, which begins with "/" and not "-".
    QVERIFY(platform::desktop::openDocument(QStringLiteral("-contratto.pdf")));
    QTRY_COMPARE(opener.arguments(),
                 QStringList{QDir::current().absoluteFilePath(QStringLiteral("-contratto.pdf"))});
}

// Each row pairs a file name with its first bytes, and program says whether isProgram must flag
// it. The extension is not relied on: a program named .pdf and a script without extension are
// flagged, while a real document with the same extension is not.
void TestDesktop::programsAreNotOpened_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("program");
    QTest::newRow("desktop launcher")
        << "fattura.desktop" << QByteArray("[Desktop Entry]\nExec=rm -rf ~\n") << true;
    QTest::newRow("shell script") << "contratto.sh" << QByteArray("#!/bin/sh\necho hi\n") << true;
    QTest::newRow("script without extension") << "contratto" << QByteArray("#!/bin/sh\necho hi\n") << true;
    // The literal is split after "\x7f" because a hex escape takes every following hex digit, and
    // E and F are hex digits. The explicit lengths here and below keep an embedded zero byte from
    // ending the array early.
    QTest::newRow("ELF program named pdf") << "contratto.pdf"
                                           << QByteArray("\x7f"
                                                         "ELF\x02\x01\x01",
                                                         7)
                                           << true;
    QTest::newRow("Windows program") << "setup.exe" << QByteArray("MZ\x90\x00", 4) << true;
    QTest::newRow("PDF") << "contratto.pdf" << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") << false;
    QTest::newRow("text") << "note.txt" << QByteArray("Note del contratto\n") << false;
    QTest::newRow("image") << "documento.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
}

// For documents only the check itself is tested. For programs the routine must also refuse with
// one Warning and start no opener.
void TestDesktop::programsAreNotOpened()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, program);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, content));
    QCOMPARE(platform::desktop::isProgram(path), program);
    if (!program)
        return;
    FakeProgram opener(QStringLiteral("xdg-open"), 0);
    QVERIFY(!ui::apriDocumento(nullptr, path));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().at(0).icon, MessageBox::Warning);
    // The absence of a call cannot be polled for, so the test waits 50 ms. This gives an opener,
    // had one been started, time to record its arguments before the check that none arrived.
    QTest::qWait(50);
    QVERIFY(opener.arguments().isEmpty());
}

// exitCode and stderrText are the tool's reply. Any non-zero exit counts as refused, with or
// without an explanation on stderr.
void TestDesktop::systemDate_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrText");
    QTest::addColumn<bool>("refused");
    QTest::newRow("accepted") << 0 << "" << false;
    QTest::newRow("refused with reason") << 1 << "Failed to set time: Access denied" << true;
    QTest::newRow("refused silently") << 3 << "" << true;
}

// setSystemDate returns an empty string on success and an error text otherwise. A refusal's text
// must carry "codice" followed by the exit code, plus the tool's stderr.
void TestDesktop::systemDate()
{
    QFETCH(int, exitCode);
    QFETCH(QString, stderrText);
    QFETCH(bool, refused);
    FakeProgram tool(QStringLiteral("timedatectl"), exitCode, stderrText.toUtf8());
    const QString dateError = platform::desktop::setSystemDate(QDate(2024, 3, 5));
    QCOMPARE(!dateError.isEmpty(), refused);
    if (refused) {
        QVERIFY2(dateError.contains(QStringLiteral("codice %1").arg(exitCode)), qPrintable(dateError));
        QVERIFY(dateError.contains(stderrText));
    }
    const QStringList args = tool.arguments();
    QCOMPARE(args.size(), 2);
    QCOMPARE(args.at(0), QStringLiteral("set-time"));
    // The second argument is 19 characters: 10 for the date, one blank and 8 for a time of day the
    // test does not fix. Only the date prefix and the length are compared.
    QVERIFY2(args.at(1).startsWith(QStringLiteral("2024-03-05 ")) && args.at(1).size() == 19,
             qPrintable(args.at(1)));

    // Clearing the record lets the next assertion see only the arguments of setSystemTime.
    tool.clearArguments();
    const QString timeError = platform::desktop::setSystemTime(QTime(16, 45));
    QCOMPARE(!timeError.isEmpty(), refused);
    // A time given without seconds is passed with ":00" added, under the same set-time command as
    // the date.
    QCOMPARE(tool.arguments(), (QStringList{"set-time", "16:45:00"}));

    QVERIFY(!platform::desktop::setSystemDate(QDate()).isEmpty()); // nothing run for an invalid date
}

void TestDesktop::systemDateMissingTool()
{
    QTemporaryDir empty;
    QString error;
    {
        // OnlyOnPath lives only for the inner block, so the program search sees just the empty
        // folder during the one call. The error must then say the tool is not installed.
        OnlyOnPath nothingInstalled(empty.path());
        error = platform::desktop::setSystemDate(QDate(2024, 3, 5));
    }
    QVERIFY2(error.contains(QStringLiteral("non è installato")), qPrintable(error));
}

// QTEST_MAIN creates the application object the widgets need and runs the private slots in
// declaration order.
QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
