/*
 * Tests the INI reader and writer (leggiIni, scriviIni), the comma-separated value files
 * (readValues, writeValues) and the yes/no text parser against real files in temporary
 * directories. Each data-driven case writes its bytes to a fresh file with the local write helper,
 * calls the function under test, and then checks either the returned value or the exact bytes left
 * on disk. Write cases also read the key back through leggiIni, so the writer's output must stay
 * readable by the reader.
 */
#include "data/settings_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace data::settings;

namespace {
// Truncate makes the file hold exactly the given bytes. If open fails, QVERIFY records the failure
// and returns from this helper only, so the calling test goes on but is already marked as failed.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
// Returns an empty QByteArray when the file cannot be opened, so a missing file compares the same
// as an empty one.
QByteArray read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
} // namespace

class TestSettingsFiles : public QObject
{
    Q_OBJECT
private slots:
    // These rows pin down the reader's matching rules. Section and key names match regardless of
    // case. Nothing is trimmed around '=' or from the value. A section ends at the next line
    // starting with '['. A header with a leading blank is not a header. The first of two equal
    // keys wins. An empty expected value means the key was not found.
    void iniRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("case-insensitive names, value kept")
            << QByteArray("[DITTA]\r\nnome_ditta=Autonoleggio Rossi\r\n") << "Ditta"
            << "Nome_Ditta"
            << "Autonoleggio Rossi";
        // The stored key is "Nome_Ditta " with a trailing blank, so it does not match "Nome_Ditta"
        // and the read returns empty.
        QTest::newRow("blanks around = not found")
            << QByteArray("[Ditta]\r\nNome_Ditta = Rossi\r\n") << "Ditta"
            << "Nome_Ditta"
            << "";
        // Uses LF-only line endings, which the reader accepts as well as CRLF. The value keeps
        // both of its blanks.
        QTest::newRow("value not trimmed") << QByteArray("[Ditta]\nNome_Ditta= Rossi \n") << "Ditta"
                                           << "Nome_Ditta"
                                           << " Rossi ";
        QTest::newRow("other section only")
            << QByteArray("[Altro]\r\nNome_Ditta=X\r\n[Ditta]\r\nA=1\r\n") << "Ditta"
            << "Nome_Ditta"
            << "";
        QTest::newRow("section ends at [")
            << QByteArray("[Ditta]\r\nA=1\r\n[Poi]\r\nNome_Ditta=X\r\n") << "Ditta"
            << "Nome_Ditta"
            << "";
        QTest::newRow("header with blanks not a header")
            << QByteArray(" [Ditta]\r\nNome_Ditta=X\r\n") << "Ditta"
            << "Nome_Ditta"
            << "";
        // Two progressivo lines: the first gives "00007", returned as text with its leading zeros.
        QTest::newRow("first match wins")
            << QByteArray("[Prog_Invio]\r\nprogressivo=00007\r\nprogressivo=9\r\n") << "Prog_Invio"
            << "progressivo"
            << "00007";
    }
    // Each row gets its own QTemporaryDir, so rows never see one another's files.
    void iniRead()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        write(path, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QTEST(leggiIni(path, section, key), "value");
    }

    // Reading a path that does not exist returns an empty string and leaves an empty file created
    // at that path.
    void iniReadCreatesMissingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nuovo.ini"));
        QCOMPARE(leggiIni(path, QStringLiteral("A"), QStringLiteral("b")), QString());
        QVERIFY(QFile::exists(path));
    }

    // These rows pin down the exact bytes the writer leaves. A new key goes directly under its
    // header, ahead of the keys already there. An existing key is rewritten with the caller's
    // spelling. A missing section is appended after one blank line. Every line ends in CRLF.
    void iniWrite_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // Lower-case "ditta" finds [Ditta], and the header keeps its own spelling.
        QTest::newRow("new key goes under the header")
            << QByteArray("[Ditta]\r\nAltro=1\r\n") << "ditta"
            << "Nome_Ditta"
            << "Rossi" << QByteArray("[Ditta]\r\nNome_Ditta=Rossi\r\nAltro=1\r\n");
        // The old line nome_ditta=Vecchio becomes Nome_Ditta=Nuovo, so the key takes the spelling
        // passed in.
        QTest::newRow("existing key: only its value")
            << QByteArray("[Ditta]\r\nnome_ditta=Vecchio\r\nAltro=1\r\n") << "Ditta"
            << "Nome_Ditta"
            << "Nuovo" << QByteArray("[Ditta]\r\nNome_Ditta=Nuovo\r\nAltro=1\r\n");
        QTest::newRow("missing section appended after one blank line")
            << QByteArray("[Ditta]\r\nNome_Ditta=Rossi\r\n") << "Prog_Invio"
            << "progressivo"
            << "00002"
            << QByteArray("[Ditta]\r\nNome_Ditta=Rossi\r\n\r\n[Prog_Invio]\r\nprogressivo=00002\r\n");
        // Writing to [B] also collapses the three blank lines between the sections into one, so
        // the writer reshapes the whole file and not only the edited section.
        QTest::newRow("three blank lines squeezed to one")
            << QByteArray("[A]\r\nx=1\r\n\r\n\r\n\r\n[B]\r\ny=2\r\n") << "B"
            << "y"
            << "3" << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=3\r\n");
        // k is added to [A] even though [B] already has a k; [B]'s k=2 is left as it was.
        QTest::newRow("key of next section untouched")
            << QByteArray("[A]\r\nx=1\r\n[B]\r\nk=2\r\n") << "A"
            << "k"
            << "9" << QByteArray("[A]\r\nk=9\r\nx=1\r\n[B]\r\nk=2\r\n");
        // An empty file gets just the header and key, with no blank line before them.
        QTest::newRow("empty file") << QByteArray() << "Prog_Fattura_elettronica"
                                    << "Numero_Fattura_elettronica"
                                    << "1"
                                    << QByteArray(
                                           "[Prog_Fattura_elettronica]\r\nNumero_Fattura_elettronica=1\r\n");
        // A last line without a line break gains CRLF when it is rewritten.
        QTest::newRow("last line without line break") << QByteArray("[A]\r\nx=1") << "A"
                                                      << "x"
                                                      << "2" << QByteArray("[A]\r\nx=2\r\n");
    }
    void iniWrite()
    {
        QFETCH(QByteArray, before);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        write(path, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(scriviIni(path, section, key, value));
        QTEST(read(path), "after");
        QCOMPARE(leggiIni(path, section, key), value);
    }

    // The file is left readable by its owner only, yet scriviIni must still succeed and the new
    // value must read back.
    void readOnlyFileBecomesWritable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ro.ini"));
        write(path, "[A]\r\nx=1\r\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        QVERIFY(scriviIni(path, QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")));
        QCOMPARE(leggiIni(path, QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("2"));
    }

    // Reading splits on commas and drops the blank after a comma ("Rossi, Bianchi" gives "Rossi"
    // and "Bianchi"). A value written with writeValues keeps its inner comma when read back. A
    // missing file makes readValues return false.
    void values()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nome.txt"));
        // Files written by the older program: plain lines, a comma splits a value.
        write(path, "Tarvio 1.1\r\nRossi, Bianchi\r\n");
        QStringList v;
        QVERIFY(readValues(path, v));
        QCOMPARE(v, QStringList({"Tarvio 1.1", "Rossi", "Bianchi"}));
        // What we write keeps a comma inside its value.
        QVERIFY(writeValues(path, {QStringLiteral("Tarvio 1.1"), QStringLiteral("Rossi, Bianchi & C.")}));
        QVERIFY(readValues(path, v));
        QCOMPARE(v, QStringList({"Tarvio 1.1", "Rossi, Bianchi & C."}));
        QVERIFY(!readValues(dir.filePath(QStringLiteral("manca.txt")), v));
    }

    // "True" and "-1" read as true, while "false", "0" and any other text read as false. Mixed
    // capitals are accepted.
    void yesNo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("garbage") << "forse" << false;
    }
    void yesNo()
    {
        QFETCH(QString, text);
        QTEST(textToYesNo(text), "value");
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settings_files.moc"
