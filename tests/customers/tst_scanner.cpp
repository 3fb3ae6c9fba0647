// Scanning for real through SANE's "test" backend (package libsane1): a private SANE_CONFIG_DIR lists
// only that backend, and its test.conf chooses the picture and the failures to simulate.
#include "customers/frm_scanner.h"
#include "customers/nuovo_cliente_ana.h"
#include "data/database.h"
#include "platform/scanner.h"
#include "tests/common/fake_program.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

#include <csignal>

using customers::frmScanner;
using customers::nuovo_cliente_ana;
using platform::Scanner;
using test::child;

namespace {

QTemporaryDir *g_saneDir = nullptr;

// The helper's silence limit in this suite: below Qt Test's watchdog for a test function (60 s),
// so a driver that hangs ends as a failed scan, with its helper ended, instead of aborting the run.
constexpr int kSilenzio = 20000;

// Replaces SANE's list of drivers (dll.conf) for the next helpers started.
void driverSane(const QByteArray &names)
{
    QFile dll(g_saneDir->filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dll.write(names);
}

// A process that has not ended (a zombie waiting to be collected counts as ended).
bool vivo(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) != "Z";
}

// Ends a helper left behind by a failed check, after making sure the pid is still that helper.
void terminaHelper(qint64 pid)
{
    QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid > 0 && cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains("tarvio-scan"))
        ::kill(pid_t(pid), SIGKILL);
}

// Writes the test backend's settings; they are read when SANE starts (one Scanner object).
void configura(const QStringList &lines)
{
    QFile f(g_saneDir->filePath(QStringLiteral("test.conf")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QStringList all{QStringLiteral("number_of_devices 2"),
                    QStringLiteral("resolution 50.0"),
                    QStringLiteral("tl_x 0.0"),
                    QStringLiteral("tl_y 0.0"),
                    QStringLiteral("br_x 80.0"),
                    QStringLiteral("br_y 100.0")};
    all += lines;
    f.write(all.join(u'\n').toUtf8() + '\n');
}

bool tuttiDelColore(const QImage &img, QRgb color)
{
    const QImage c = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if ((c.pixel(x, y) & 0xFFFFFF) != (color & 0xFFFFFF))
                return false;
    return true;
}

bool haColori(const QImage &img)
{
    const QImage c = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const QRgb p = c.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return true;
        }
    return false;
}

} // namespace

class TstScanner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void acquisizione_data();
    void acquisizione();
    void codiciDiErrore_data();
    void codiciDiErrore();
    void erroriInFilaPoiScansioneBuona();
    void driverCheNonRisponde_data();
    void driverCheNonRisponde();
    void fileTemporaneoNonScrivibile();
    void annullaDuranteLaScansione();
    void threadDelDriverAnnullatoATraPassate();
    void helperMuoreColProgramma();
    void helperSenzaProgramma();
    void selezioneSorgente();
    void messaggi_data();
    void messaggi();
    void scansioneNelClienteESalvataggio_data();
    void scansioneNelClienteESalvataggio();
    void anteprimaAGrandezzaOriginale();
    void confermaSenzaAcquisizione();
    void erroreMostratoDallaFinestra();
    void senzaSupportoScanner();
    void caricaDocumenti();
    void copiaFile();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstScanner::initTestCase()
{
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1")) &&
        !QFile::exists(QStringLiteral("/usr/lib/sane/libsane-test.so.1")))
        QFAIL("SANE's test backend is missing: install the package libsane1 (and sane-utils)");
    g_saneDir = new QTemporaryDir;
    QVERIFY(g_saneDir->isValid());
    driverSane("test\n");
    // Before the first sane_init: SANE reads its configuration only from here.
    qputenv("SANE_CONFIG_DIR", g_saneDir->path().toUtf8());
    configura({});
}

void TstScanner::cleanupTestCase()
{
    delete g_saneDir;
    g_saneDir = nullptr;
}

void TstScanner::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
    Scanner::setSource(QString());
    Scanner::setForceUnavailable(false);
    Scanner::setLimits(3000, kSilenzio);
    configura({QStringLiteral("mode Color"), QStringLiteral("test-picture \"Color pattern\"")});
}

void TstScanner::cleanup()
{
    Scanner::setForceUnavailable(false);
    Scanner::setLimits(3000, kSilenzio);
    m_env.reset();
}

void TstScanner::acquisizione_data()
{
    QTest::addColumn<QStringList>("conf");
    QTest::addColumn<QString>("atteso"); // "colori", "nero", "bianco"
    QTest::addColumn<int>("larghezza");
    QTest::newRow("colore 8 bit") << QStringList{"mode Color", "depth 8", "test-picture \"Color pattern\""}
                                  << "colori" << 157;
    QTest::newRow("grigio nero") << QStringList{"mode Gray", "depth 8", "test-picture \"Solid black\""}
                                 << "nero" << 157;
    QTest::newRow("grigio 16 bit bianco")
        << QStringList{"mode Gray", "depth 16", "test-picture \"Solid white\""} << "bianco" << 157;
    QTest::newRow("tratto 1 bit nero")
        << QStringList{"mode Gray", "depth 1", "test-picture \"Solid black\""} << "nero" << 157;
    QTest::newRow("tratto 1 bit bianco")
        << QStringList{"mode Gray", "depth 1", "test-picture \"Solid white\""} << "bianco" << 157;
    QTest::newRow("colore 16 bit") << QStringList{"mode Color", "depth 16", "test-picture \"Color pattern\""}
                                   << "colori" << 157;
    QTest::newRow("tre passate") << QStringList{"mode Color", "depth 8", "three-pass true",
                                                "test-picture \"Color pattern\""}
                                 << "colori" << 157;
    // A hand scanner does not know the height in advance.
    QTest::newRow("scanner a mano") << QStringList{"mode Gray", "depth 8", "hand-scanner true",
                                                   "test-picture \"Solid white\""}
                                    << "bianco" << -1;
}

void TstScanner::acquisizione()
{
    QFETCH(QStringList, conf);
    QFETCH(QString, atteso);
    QFETCH(int, larghezza);
    configura(conf);
    Scanner scanner;
    QVERIFY(scanner.isAvailable());
    const auto devices = scanner.devices();
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.first().name, QStringLiteral("test:0"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.bmp"));
    const int r = scanner.acquireToFilename(nullptr, file);
    QVERIFY2(r == Scanner::Ok, qPrintable(scanner.lastError()));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(2), QByteArray("BM"));
    f.close();
    QImage img(file);
    QVERIFY(!img.isNull());
    if (larghezza > 0)
        QVERIFY2(qAbs(img.width() - larghezza) <= 1, qPrintable(QString::number(img.width())));
    QVERIFY(img.height() > 100);
    // 50 dpi kept in the file, so the picture prints at its real size.
    QVERIFY(qAbs(img.dotsPerMeterX() - 1969) <= 2);
    if (atteso == QLatin1String("colori"))
        QVERIFY(haColori(img));
    else
        QVERIFY(tuttiDelColore(img, atteso == QLatin1String("nero") ? qRgb(0, 0, 0) : qRgb(255, 255, 255)));
}

void TstScanner::codiciDiErrore_data()
{
    QTest::addColumn<QString>("stato");
    QTest::addColumn<int>("risultato");
    QTest::newRow("annullato") << "SANE_STATUS_CANCELLED" << int(Scanner::ScanFailed);
    QTest::newRow("occupato") << "SANE_STATUS_DEVICE_BUSY" << int(Scanner::DeviceBusy);
    QTest::newRow("inceppato") << "SANE_STATUS_JAMMED" << int(Scanner::ScanFailed);
    QTest::newRow("senza fogli") << "SANE_STATUS_NO_DOCS" << int(Scanner::ScanFailed);
    QTest::newRow("errore io") << "SANE_STATUS_IO_ERROR" << int(Scanner::ScanFailed);
    QTest::newRow("memoria") << "SANE_STATUS_NO_MEM" << int(Scanner::UnknownError);
    QTest::newRow("accesso") << "SANE_STATUS_ACCESS_DENIED" << int(Scanner::UnknownError);
}

void TstScanner::codiciDiErrore()
{
    QFETCH(QString, stato);
    configura({QStringLiteral("read-status-code \"%1\"").arg(stato)});
    Scanner scanner;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.bmp"));
    QTEST(scanner.acquireToFilename(nullptr, file), "risultato");
    QVERIFY(!QFile::exists(file));
}

void TstScanner::erroriInFilaPoiScansioneBuona()
{
    // Error statuses one after the other on the same device, as an operator retrying a jammed or busy
    // scanner would do, and then a good scan: every call answers, the last one with the picture.
    Scanner scanner;
    QVERIFY(scanner.isAvailable());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.bmp"));
    const QList<QPair<QString, int>> errori{
        {QStringLiteral("SANE_STATUS_DEVICE_BUSY"), Scanner::DeviceBusy},
        {QStringLiteral("SANE_STATUS_IO_ERROR"), Scanner::ScanFailed},
        {QStringLiteral("SANE_STATUS_JAMMED"), Scanner::ScanFailed},
        {QStringLiteral("SANE_STATUS_DEVICE_BUSY"), Scanner::DeviceBusy},
        {QStringLiteral("SANE_STATUS_IO_ERROR"), Scanner::ScanFailed},
        {QStringLiteral("SANE_STATUS_NO_MEM"), Scanner::UnknownError},
    };
    for (int giro = 0; giro < 2; ++giro) {
        for (const auto &[stato, atteso] : errori) {
            configura({QStringLiteral("read-status-code \"%1\"").arg(stato)});
            QCOMPARE(scanner.acquireToFilename(nullptr, file), atteso);
            QVERIFY(!QFile::exists(file));
        }
    }
    configura({QStringLiteral("mode Color"), QStringLiteral("test-picture \"Color pattern\"")});
    QCOMPARE(scanner.acquireToFilename(nullptr, file), int(Scanner::Ok));
    QVERIFY(haColori(QImage(file)));
}

void TstScanner::driverCheNonRisponde_data()
{
    QTest::addColumn<bool>("annulla");
    QTest::newRow("Annulla premuto") << true;   // the dialog's button, then a forced end
    QTest::newRow("nessuna risposta") << false; // no dialog: the silence limit ends it
}

void TstScanner::driverCheNonRisponde()
{
    // A stand-in helper whose driver hangs: it starts reading, then neither answers nor stops when
    // asked politely. Control must come back, and the hung process must be gone.
    QFETCH(bool, annulla);
    FakeProgram helper(QStringLiteral("tarvio-scan"));
    QVERIFY(helper.ok());
    const QString pidFile = helper.folder() + QStringLiteral("/pid");
    helper.setExtraLines("if [ \"$1\" = acquire ]; then\n"
                         "  trap '' TERM\n"
                         "  echo $$ > '" +
                         QFile::encodeName(pidFile) +
                         "'\n"
                         "  printf 'lines\\t1000\\nprogress\\t10\\n'\n"
                         "  exec sleep 600\n"
                         "fi\n");
    const QByteArray oldHelper = qgetenv("TARVIO_SCAN_HELPER");
    qputenv("TARVIO_SCAN_HELPER", QFile::encodeName(helper.folder() + QStringLiteral("/tarvio-scan")));
    Scanner::setLimits(200, annulla ? 600000 : 500);
    auto restore = qScopeGuard([&oldHelper] {
        qputenv("TARVIO_SCAN_HELPER", oldHelper);
        Scanner::setLimits(3000, kSilenzio);
    });

    Scanner scanner;
    QVERIFY(scanner.isAvailable());
    QWidget parent;
    QTimer premi;
    premi.setInterval(20);
    QObject::connect(&premi, &QTimer::timeout, [&parent, &pidFile] {
        auto *p = parent.findChild<QProgressDialog *>(QStringLiteral("AcquisizioneInCorso"));
        if (p && QFile::exists(pidFile))
            p->cancel();
    });
    if (annulla)
        premi.start();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.bmp"));
    QCOMPARE(scanner.acquireToFilename(annulla ? &parent : nullptr, file), int(Scanner::ScanFailed));
    premi.stop();
    QVERIFY(!QFile::exists(file));
    QFile f(pidFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString proc = QStringLiteral("/proc/") + QString::fromLatin1(f.readAll().trimmed());
    // Polite request ignored: after the grace time it is ended for good.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(proc), 10000);
}

void TstScanner::fileTemporaneoNonScrivibile()
{
    Scanner scanner;
    QTemporaryDir dir;
    QCOMPARE(scanner.acquireToFilename(nullptr, dir.filePath(QStringLiteral("manca/scan.bmp"))),
             int(Scanner::TempFileAccess));
}

void TstScanner::annullaDuranteLaScansione()
{
    // "Annulla" pressed while the scanner is reading: the first chance the window gets, it is pressed.
    // The driver reads slowly in small pieces, so that on a busy machine the scan cannot finish
    // before the window gets that chance.
    configura({QStringLiteral("mode Gray"), QStringLiteral("read-limit true"),
               QStringLiteral("read-limit-size 4096"), QStringLiteral("read-delay true"),
               QStringLiteral("read-delay-duration 200000")});
    QWidget parent;
    Scanner scanner;
    bool seen = false;
    QTimer cancel;
    cancel.setInterval(0);
    QObject::connect(&cancel, &QTimer::timeout, [&parent, &seen] {
        if (auto *p = parent.findChild<QProgressDialog *>(QStringLiteral("AcquisizioneInCorso"))) {
            seen = true;
            p->cancel();
        }
    });
    cancel.start();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.bmp"));
    QCOMPARE(scanner.acquireToFilename(&parent, file), int(Scanner::ScanFailed));
    QVERIFY(seen);
    QVERIFY(!QFile::exists(file));
    // The device is free again afterwards.
    cancel.stop();
    QCOMPARE(scanner.acquireToFilename(&parent, file), int(Scanner::Ok));
}

void TstScanner::threadDelDriverAnnullatoATraPassate()
{
    // A three-pass driver that, at the end of every pass, cancels its reader thread while the thread
    // holds a lock its own end needs, as SANE's drivers may catch it inside free(). The helper keeps
    // such a cancel for the thread's next blocking call, and every pass ends.
    driverSane("readerthread\n");
    const bool hadPath = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
    const QByteArray oldPath = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", TARVIO_TEST_SANE_DRIVERS);
    Scanner::setLimits(3000, 8000);
    auto restore = qScopeGuard([hadPath, &oldPath] {
        driverSane("test\n");
        if (hadPath)
            qputenv("LD_LIBRARY_PATH", oldPath);
        else
            qunsetenv("LD_LIBRARY_PATH");
    });

    Scanner scanner;
    QVERIFY(scanner.isAvailable());
    const auto devices = scanner.devices();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().name, QStringLiteral("readerthread:0"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.bmp"));
    for (int volta = 0; volta < 2; ++volta) {
        const int r = scanner.acquireToFilename(nullptr, file);
        QVERIFY2(r == Scanner::Ok, qPrintable(scanner.lastError()));
        const QImage img(file);
        QCOMPARE(img.size(), QSize(8, 4));
        // Red, green and blue frames put together.
        QVERIFY(tuttiDelColore(img, qRgb(200, 100, 50)));
    }
}

void TstScanner::helperMuoreColProgramma()
{
    // The program that started the helper is killed in the middle of a long scan: the helper goes
    // with it, instead of scanning (or hanging in a driver) for nobody.
    configura({QStringLiteral("mode Gray"), QStringLiteral("resolution 1200.0"),
               QStringLiteral("read-delay true"), QStringLiteral("read-delay-duration 200000")});
    QTemporaryDir dir;
    const QString uscita = dir.filePath(QStringLiteral("uscita.txt"));
    QProcess programma;
    programma.setProgram(QStringLiteral("/bin/sh"));
    programma.setArguments(
        {QStringLiteral("-c"),
         QStringLiteral("TARVIO_SCAN_PARENT=$$ \"$0\" acquire '' \"$1\" > \"$2\" & echo $!; wait"),
         Scanner::helperPath(), dir.filePath(QStringLiteral("scan.bmp")), uscita});
    programma.start();
    QVERIFY(programma.waitForStarted());
    QTRY_VERIFY(programma.canReadLine());
    const qint64 pid = programma.readLine().trimmed().toLongLong();
    QVERIFY(pid > 0);
    auto guard = qScopeGuard([pid] { terminaHelper(pid); });
    // The scan is under way.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&uscita] {
            QFile f(uscita);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("progress");
        }(),
        15000);
    QVERIFY(vivo(pid));
    ::kill(pid_t(programma.processId()), SIGKILL);
    QVERIFY(programma.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!vivo(pid), 5000);
}

void TstScanner::helperSenzaProgramma()
{
    // A helper whose program is gone before it could ask to die with it (another process has adopted
    // it already) stops at once, without touching the scanner.
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVIO_SCAN_PARENT"), QString::number(QCoreApplication::applicationPid() + 1));
    helper.setProcessEnvironment(env);
    helper.start(Scanner::helperPath(), {QStringLiteral("devices")});
    QVERIFY(helper.waitForFinished(20000));
    QCOMPARE(helper.exitCode(), 4);
    QCOMPARE(helper.readAllStandardOutput(), QByteArray());
    // Started by this program, the same command lists the devices.
    env.insert(QStringLiteral("TARVIO_SCAN_PARENT"), QString::number(QCoreApplication::applicationPid()));
    helper.setProcessEnvironment(env);
    helper.start(Scanner::helperPath(), {QStringLiteral("devices")});
    QVERIFY(helper.waitForFinished(20000));
    QCOMPARE(helper.exitCode(), 0);
    QVERIFY(helper.readAllStandardOutput().startsWith("device\ttest:0"));
}

void TstScanner::selezioneSorgente()
{
    Scanner scanner;
    QWidget parent;
    // The scanner answers through its own event loop before the dialog shows: the helper waits for it.
    auto modal = test::answerModal<QDialog>([](QDialog *dlg) {
        QCOMPARE(dlg->objectName(), QStringLiteral("SelezionaSorgente"));
        auto *list = child<QListWidget>(dlg, "listaDispositivi");
        QCOMPARE(list->count(), 2);
        list->setCurrentRow(1);
        dlg->accept();
    });
    QVERIFY(scanner.selectImageSource(&parent));
    QVERIFY2(modal->answered(), qPrintable(modal->failure()));
    QCOMPARE(Scanner::source(), QStringLiteral("test:1"));
    // Cancelling keeps the choice.
    modal = test::answerModal<QDialog>([](QDialog *dlg) { dlg->reject(); });
    QVERIFY(!scanner.selectImageSource(&parent));
    QVERIFY2(modal->answered(), qPrintable(modal->failure()));
    QCOMPARE(Scanner::source(), QStringLiteral("test:1"));
    // The chosen source is the one that scans: a device that is not there fails.
    Scanner::setSource(QStringLiteral("test:9"));
    QTemporaryDir dir;
    QCOMPARE(scanner.acquireToFilename(nullptr, dir.filePath(QStringLiteral("x.bmp"))),
             int(Scanner::ScanFailed));
}

void TstScanner::messaggi_data()
{
    QTest::addColumn<int>("codice");
    QTest::addColumn<QString>("inizio");
    QTest::newRow("-1") << -1 << "Scan failed.  (This may happen if the user canceled the scan dialog.)";
    QTest::newRow("-2") << -2 << "Temporary file access error.";
    QTest::newRow("-3") << -3 << "Unable to acquire DIB lock.";
    QTest::newRow("-4") << -4 << "Scan successful, but temporary file save failed.";
    QTest::newRow("-5") << -5 << "Unknown error occurred.";
    QTest::newRow("-9") << -9 << "The scanner returned an error code that wasn't specified";
}

void TstScanner::messaggi()
{
    QFETCH(int, codice);
    QFETCH(QString, inizio);
    QVERIFY(frmScanner::messaggioErrore(codice).startsWith(inizio));
    QVERIFY(!frmScanner::messaggioErrore(codice).contains(QLatin1String("http")));
}

void TstScanner::scansioneNelClienteESalvataggio_data()
{
    QTest::addColumn<bool>("retro");
    QTest::newRow("fronte") << false;
    QTest::newRow("seconda scansione") << true;
}

void TstScanner::scansioneNelClienteESalvataggio()
{
    QFETCH(bool, retro);
    nuovo_cliente_ana cliente; // empty registry: a new entry at once
    QVERIFY(cliente.inserimento());
    const QString code = cliente.findChild<QLineEdit *>(QStringLiteral("txtCodiceCliente"))->text();
    cliente.findChild<QLineEdit *>(QStringLiteral("Text1(0)"))->setText(QStringLiteral("Rossi Mario"));
    cliente.findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(retro);

    QSize acquired;
    auto modal = test::answerModal<frmScanner>([&acquired](frmScanner *dlg) {
        QCOMPARE(dlg->objectName(), QStringLiteral("frmScanner"));
        auto *ok = child<QLabel>(dlg, "lblSuccesso");
        QVERIFY(ok->isHidden());
        child<QPushButton>(dlg, "cmdScanImage")->click();
        QVERIFY(!ok->isHidden());
        const QImage full = dlg->picBuffer();
        acquired = full.size();
        // The preview shows the whole scan shrunk into its box.
        auto *preview = child<QLabel>(dlg, "picScan");
        QCOMPARE(preview->pixmap().size(), QSize(320, 400));
        QVERIFY(!QFile::exists(frmScanner::fileTemporaneo()));
        child<QPushButton>(dlg, "Command1(0)")->click();
    });
    cliente.scansiona();
    QVERIFY2(modal->answered(), qPrintable(modal->failure()));
    QVERIFY(ui::MessageBox::shown().isEmpty());
    QVERIFY(acquired.width() > 100);
    const auto slot = retro ? nuovo_cliente_ana::Retro : nuovo_cliente_ana::Fronte;
    QVERIFY(cliente.haScansione(slot));
    QVERIFY(!cliente.haScansione(retro ? nuovo_cliente_ana::Fronte : nuovo_cliente_ana::Retro));
    const QString expected = m_env->dataFolder() + QStringLiteral("Fotos/") + code +
                             (retro ? QStringLiteral("A.bmp") : QStringLiteral(".bmp"));
    QCOMPARE(cliente.percorsoSlot(slot), expected);

    cliente.findChild<QPushButton *>(QStringLiteral("Command5(2)"))->click();
    QSqlQuery q = data::Database::shared().run(
        QStringLiteral("SELECT Foto, Foto_2 FROM Anagrafica_Cliente WHERE Cliente = 'Rossi Mario'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(retro ? 1 : 0).toString(), expected);
    // The file holds the full-resolution scan, not the preview.
    const QImage saved(expected);
    QCOMPARE(saved.size(), acquired);
    QVERIFY(haColori(saved));
}

void TstScanner::anteprimaAGrandezzaOriginale()
{
    nuovo_cliente_ana cliente;
    frmScanner dlg(&cliente);
    dlg.findChild<QRadioButton *>(QStringLiteral("Option1(1)"))->setChecked(true);
    dlg.cmdScanImage_Click();
    auto *preview = dlg.findChild<QLabel *>(QStringLiteral("picScan"));
    QVERIFY(!dlg.picBuffer().isNull());
    QCOMPARE(preview->pixmap().size(), dlg.picBuffer().size());
    QCOMPARE(preview->size(), dlg.picBuffer().size());
}

void TstScanner::confermaSenzaAcquisizione()
{
    nuovo_cliente_ana cliente;
    frmScanner dlg(&cliente);
    dlg.conferma_scansione();
    QVERIFY(!cliente.scansione_acquisita);
    cliente.dopoScansione();
    QVERIFY(cliente.percorsoSlot(nuovo_cliente_ana::Fronte).isEmpty());
    QVERIFY(!cliente.haScansione(nuovo_cliente_ana::Fronte));
}

void TstScanner::erroreMostratoDallaFinestra()
{
    configura({QStringLiteral("read-status-code \"SANE_STATUS_DEVICE_BUSY\"")});
    nuovo_cliente_ana cliente;
    frmScanner dlg(&cliente);
    child<QPushButton>(&dlg, "cmdScanImage")->click();
    QCOMPARE(ui::MessageBox::shown().size(), 1);
    QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("Scanner Interface Error"));
    QCOMPARE(ui::MessageBox::shown().first().text, frmScanner::messaggioErrore(Scanner::DeviceBusy));
    QVERIFY(dlg.findChild<QLabel *>(QStringLiteral("lblSuccesso"))->isHidden());
    QVERIFY(dlg.picBuffer().isNull());
    // Nothing reaches the customer.
    dlg.conferma_scansione();
    QVERIFY(!cliente.scansione_acquisita);
}

void TstScanner::senzaSupportoScanner()
{
    Scanner::setForceUnavailable(true);
    nuovo_cliente_ana cliente;
    frmScanner dlg(&cliente);
    QVERIFY(!dlg.scannerDisponibile());
    QCOMPARE(ui::MessageBox::shown().size(), 1);
    QCOMPARE(ui::MessageBox::shown().first().icon, ui::MessageBox::Critical);
    QVERIFY(ui::MessageBox::shown().first().text.contains(QLatin1String("SANE")));
    child<QPushButton>(&dlg, "cmdSelectScanner")->click();
    child<QPushButton>(&dlg, "cmdScanImage")->click();
    QCOMPARE(ui::MessageBox::shown().size(), 3);
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(ui::MessageBox::shown().at(i).title, QStringLiteral("Scanner Interface Error"));
        QCOMPARE(ui::MessageBox::shown().at(i).text, frmScanner::messaggioLibreriaMancante());
    }
    QVERIFY(!frmScanner::messaggioLibreriaMancante().contains(QLatin1String("http")));
    QVERIFY(dlg.findChild<QLabel *>(QStringLiteral("lblSuccesso"))->isHidden());
}

void TstScanner::caricaDocumenti()
{
    nuovo_cliente_ana cliente;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("retro.jpg"));
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(file));

    frmScanner dlg(&cliente);
    ui::FileDialog::setNextAnswers({QString()});
    child<QPushButton>(&dlg, "Command2(1)")->click(); // cancelled: nothing changes
    QVERIFY(cliente.percorsoSlot(nuovo_cliente_ana::Retro).isEmpty());
    ui::FileDialog::setNextAnswers({file});
    child<QPushButton>(&dlg, "Command2(1)")->click();
    QCOMPARE(cliente.percorsoSlot(nuovo_cliente_ana::Retro), file);
    QVERIFY(!dlg.findChild<QLabel *>(QStringLiteral("imgRetro"))->pixmap().isNull());
    QVERIFY(!cliente.findChild<QLabel *>(QStringLiteral("Image2"))->pixmap().isNull());
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblRetro"))->text(), file);
    // "Chiudi" of this tab clears the customer's image boxes.
    child<QPushButton>(&dlg, "Command3(0)")->click();
    QVERIFY(cliente.findChild<QLabel *>(QStringLiteral("Image2"))->pixmap().isNull());
}

void TstScanner::copiaFile()
{
    nuovo_cliente_ana cliente;
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("fronte.jpg"));
    const QString b = dir.filePath(QStringLiteral("retro.jpg"));
    for (const QString &p : {a, b}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(p.toUtf8());
    }
    frmScanner dlg(&cliente);
    ui::FileDialog::setNextAnswers({a, b});
    child<QPushButton>(&dlg, "Command5(0)")->click();
    child<QPushButton>(&dlg, "Command5(1)")->click();
    QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Text1(0)"))->text(), a);
    QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Text1(1)"))->text(), b);
    child<QPushButton>(&dlg, "Command4")->click();
    const QString fotos = m_env->dataFolder() + QStringLiteral("Fotos/");
    QFile copied(fotos + QStringLiteral("fronte.jpg"));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), a.toUtf8());
    QVERIFY(QFile::exists(fotos + QStringLiteral("retro.jpg")));

    // Copying again asks before replacing; No keeps the file there.
    {
        QFile f(a);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("nuovo");
    }
    ui::MessageBox::clearShown();
    ui::MessageBox::setNextAnswers({ui::MessageBox::No, ui::MessageBox::No});
    child<QPushButton>(&dlg, "Command4")->click();
    QCOMPARE(ui::MessageBox::shown().size(), 2);
    QFile again(fotos + QStringLiteral("fronte.jpg"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), a.toUtf8());
}

QTEST_MAIN(TstScanner)
#include "tst_scanner.moc"
