// `cmake --install` puts the program where the desktop finds it: the executable with its helpers, a
// valid menu entry that starts it, and the program's icon under the name the entry gives.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs a program with output and errors merged into one text. A timeout gives -1 and the error
// text, and a crash also gives -1, so only a normal exit can report 0.
QString run(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        *exitCode = -1;
        return p.errorString();
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    void installsProgramMenuEntryAndIcon()
    {
        // The install goes into a throwaway prefix that is removed when the test ends.
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        QVERIFY2(!cmake.isEmpty(), "cmake not found");
        int code = 0;
        // Installs what is already built in TARVIO_BINARY_DIR; nothing is built here.
        const QString out = run(cmake,
                                {QStringLiteral("--install"), QStringLiteral(TARVIO_BINARY_DIR),
                                 QStringLiteral("--prefix"), prefix.path()},
                                &code);
        QVERIFY2(code == 0, qPrintable(out));
        const QDir root(prefix.path());

        // Each of the three installed programs must be a regular file with the executable bit set.
        for (const char *exe : {"bin/tarvio", "bin/tarvio-scan", "bin/tarvio-admin"}) {
            const QFileInfo fi(root.filePath(QString::fromLatin1(exe)));
            QVERIFY2(fi.isFile() && fi.isExecutable(), exe);
        }

        const QString entry = root.filePath(QStringLiteral("share/applications/tarvio.desktop"));
        QVERIFY(QFile::exists(entry));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // A missing validator fails the test instead of skipping the check.
        QVERIFY2(!validator.isEmpty(),
                 "desktop-file-validate not found: install the package desktop-file-utils");
        const QString report = run(validator, {entry}, &code);
        // Both a zero exit and empty output are required, so printed remarks fail the test even
        // when the exit is 0.
        QVERIFY2(code == 0 && report.trimmed().isEmpty(), qPrintable(report));

        // The menu entry is read as an INI file, with its keys under the "Desktop Entry" group.
        QSettings desktop(entry, QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        // The entry starts the program by its bare name, with no path or arguments.
        QCOMPARE(desktop.value(QStringLiteral("Exec")).toString(), QStringLiteral("tarvio"));
        const QString icon = desktop.value(QStringLiteral("Icon")).toString();
        QCOMPARE(icon, QStringLiteral("tarvio"));

        // The icon theme has the picture under that name, in the usual sizes and as a drawing.
        for (int size : {16, 32, 48, 64, 128, 256}) {
            // For size 48 and icon "tarvio" this is share/icons/hicolor/48x48/apps/tarvio.png; a
            // missing or unreadable file gives a null image, whose size will not match.
            const QString png =
                root.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon));
            QCOMPARE(QImage(png).size(), QSize(size, size));
        }
        // The scalable drawing is only checked for existence, not opened.
        QVERIFY(QFile::exists(
            root.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))));
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
