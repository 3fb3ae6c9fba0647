// The word processor's document model: placeholders found and replaced in flat ODF whatever runs,
// spans and space elements the text was split into, first occurrence only; and the clear refusals
// when LibreOffice or the template is missing. No LibreOffice run here except the conversion of a
// template that is not flat ODF.
#include "tests/common/testenv.h"

#include "platform/word_processor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace wp = platform::wp;

namespace {

QByteArray flat(const QByteArray &body)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.3\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
               " <office:styles><style:style style:name=\"B\" style:family=\"text\"/></office:styles>\n"
               " <office:body>\n  <office:text>\n") +
           body + QByteArrayLiteral("\n  </office:text>\n </office:body>\n</office:document>\n");
}

} // namespace

class TestWordProcessor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { wp::setProgramma(QString()); }

    void replacesAcrossRunsAndSpaces_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("cerca");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("atteso"); // the body's text afterwards

        QTest::newRow("plain") << QByteArray("<text:p>Targa: %%Targaz%% fine</text:p>") << "%%Targaz%%"
                               << "AB123CD"
                               << "Targa: AB123CD fine";
        // The two trailing spaces of a placeholder are a space and a space element in ODF.
        QTest::newRow("trailing spaces")
            << QByteArray("<text:p>Targa: %%Targaz%% <text:s/>fine</text:p>") << "%%Targaz%%  "
            << "AB123CD"
            << "Targa: AB123CDfine";
        QTest::newRow("three spaces as one element")
            << QByteArray("<text:p>X%%ALTRI%% <text:s text:c=\"2\"/>Y</text:p>") << "%%ALTRI%%   "
            << " a, b, "
            << "X a, b, Y";
        // Word processors split text into formatting runs where the operator changed something.
        QTest::newRow("split across spans")
            << QByteArray("<text:p>Cliente: <text:span text:style-name=\"B\">%%Cli</text:span>en"
                          "<text:span text:style-name=\"B\">tess%%</text:span> firma</text:p>")
            << "%%Clientess%%"
            << "Rossi Mario"
            << "Cliente: Rossi Mario firma";
        QTest::newRow("split at a space element")
            << QByteArray(
                   "<text:p><text:span>%%Targaz%%</text:span> <text:span><text:s/>dopo</text:span></text:p>")
            << "%%Targaz%%  "
            << "ZZ"
            << "ZZdopo";
        QTest::newRow("only the first occurrence")
            << QByteArray("<text:p>%%D%% e %%D%%</text:p><text:p>%%D%%</text:p>") << "%%D%%"
            << "Ditta"
            << "Ditta e %%D%%\n%%D%%";
        QTest::newRow("inside a table cell")
            << QByteArray(
                   "<table:table xmlns:table=\"t\"><table:table-row><table:table-cell>"
                   "<text:p>%%IL%% <text:s/></text:p></table:table-cell></table:table-row></table:table>")
            << "%%IL%%  "
            << "01/03/2024"
            << "01/03/2024";
        QTest::newRow("entities and markup in the value")
            << QByteArray("<text:p>Note: &amp; %%NOTEZ%%</text:p>") << "%%NOTEZ%%"
            << "<b> & \"x\""
            << "Note: & <b> & \"x\"";
        QTest::newRow("spaces and lines of the value kept")
            << QByteArray("<text:p>[%%V%%]</text:p>") << "%%V%%"
            << "a  b\nc\td"
            << "[a  b\nc\td]";
        QTest::newRow("value starting with a space after a space")
            << QByteArray("<text:p>Conducenti: %%A%%</text:p>") << "%%A%%"
            << " "
            << "Conducenti:  ";
        QTest::newRow("not there: unchanged") << QByteArray("<text:p>%%Targa%%</text:p>") << "%%Targaz%%"
                                              << "X"
                                              << "%%Targa%%";
    }

    void replacesAcrossRunsAndSpaces()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, cerca);
        QFETCH(QString, valore);
        QFETCH(QString, atteso);
        wp::Documento d = wp::Documento::daXml(flat(body));
        const bool trovato = d.testo().contains(cerca);
        QCOMPARE(d.sostituisciPrimo(cerca, valore), trovato);
        QCOMPARE(d.testo(), atteso);
        // What was written is still a document the model (and so LibreOffice) reads.
        QCOMPARE(wp::Documento::daXml(d.xml()).testo(), atteso);
    }

    void replacementsOutsideTheBodyAreLeftAlone()
    {
        // Style names and metadata may hold the same characters: only the text is searched.
        QByteArray xml = flat("<text:p>corpo</text:p>");
        xml.replace("style:name=\"B\"", "style:name=\"%%X%%\"");
        wp::Documento d = wp::Documento::daXml(xml);
        QVERIFY(!d.sostituisciPrimo(QStringLiteral("%%X%%"), QStringLiteral("y")));
        QVERIFY(d.xml().contains("style:name=\"%%X%%\""));
    }

    void refusesWhatIsMissing_data()
    {
        QTest::addColumn<QString>("programma");
        QTest::addColumn<QString>("modello"); // "" = a Word template that exists
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("no template") << QString() << "/nessuna/cartella/contratto_noleggio.dot"
                                     << "Modello non trovato: /nessuna/cartella/contratto_noleggio.dot";
        QTest::newRow("no LibreOffice") << "/nessun/programma/soffice"
                                        << ""
                                        << "LibreOffice non è installato: manca il programma \"soffice\" "
                                           "(pacchetto libreoffice-writer-nogui).";
    }

    void refusesWhatIsMissing()
    {
        QFETCH(QString, programma);
        QFETCH(QString, modello);
        QFETCH(QString, messaggio);
        QTemporaryDir dir;
        if (modello.isEmpty()) {
            // Not flat ODF: it needs LibreOffice to be read.
            modello = dir.filePath(QStringLiteral("contratto.doc"));
            QFile f(modello);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\xD0\xCF\x11\xE0 not really a Word file");
        }
        if (!programma.isEmpty())
            wp::setProgramma(programma);
        try {
            wp::apri(modello);
            QFAIL("no error");
        } catch (const wp::Error &e) {
            QCOMPARE(e.message(), messaggio);
        }
    }

    void notFlatOdfIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(wp::Error, wp::Documento::daXml("<html><body>%%X%%</body></html>"));
    }

    // Whether LibreOffice can show a document in a window: by the plugins that draw its windows,
    // beside the real soffice (a link on the PATH is followed into LibreOffice's own folder).
    void windowsOnlyWithAWindowPlugin_data()
    {
        QTest::addColumn<QStringList>("plugin");
        QTest::addColumn<bool>("collegamento"); // soffice reached through a link in another folder
        QTest::addColumn<bool>("finestre");
        QTest::newRow("headless package: no plugin") << QStringList{} << false << false;
        QTest::newRow("X11 plugin") << QStringList{"libvclplug_genlo.so"} << false << true;
        QTest::newRow("GTK plugin through a link") << QStringList{"libvclplug_gtk3lo.so"} << true << true;
        QTest::newRow("only the old headless plugin") << QStringList{"libvclplug_svplo.so"} << false << false;
        QTest::newRow("a plugin and the old headless one")
            << QStringList{"libvclplug_svplo.so", "libvclplug_kf5lo.so"} << false << true;
    }

    void windowsOnlyWithAWindowPlugin()
    {
        QFETCH(QStringList, plugin);
        QFETCH(bool, collegamento);
        QFETCH(bool, finestre);
        QTemporaryDir dir;
        const QString cartella = dir.filePath(QStringLiteral("lib/libreoffice/program"));
        QVERIFY(QDir().mkpath(cartella));
        const QString soffice = QDir(cartella).filePath(QStringLiteral("soffice"));
        QFile f(soffice);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        for (const QString &p : plugin) {
            QFile lib(QDir(cartella).filePath(p));
            QVERIFY(lib.open(QIODevice::WriteOnly));
        }
        QString programma = soffice;
        if (collegamento) {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
            programma = dir.filePath(QStringLiteral("bin/soffice"));
            QVERIFY(QFile::link(soffice, programma));
        }
        wp::setProgramma(programma);
        QCOMPARE(wp::haFinestre(), finestre);
    }

    void noWindowsWithoutLibreOffice()
    {
        wp::setProgramma(QStringLiteral("/nessun/programma/soffice"));
        QVERIFY(!wp::haFinestre());
    }

    // The word processor this machine installs for the productions has no user interface: a preview
    // in it would stay invisible.
    void theInstalledHeadlessLibreOfficeHasNoWindows()
    {
        QProcess dpkg;
        dpkg.start(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"),
                                                  QStringLiteral("libreoffice-core-nogui")});
        if (!dpkg.waitForFinished(10000) || !dpkg.readAllStandardOutput().contains("install ok installed"))
            QSKIP("libreoffice-core-nogui non è installato su questa macchina");
        QVERIFY(!wp::programma().isEmpty());
        QVERIFY(!wp::haFinestre());
    }
};

QTEST_MAIN(TestWordProcessor)
#include "tst_word_processor.moc"
