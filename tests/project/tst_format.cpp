// Every source file stays as .clang-format lays it out, so diffs show changes, not re-indentation.

#include "source_tree.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Looks the program up on the search path and returns an empty string when it is absent;
// initTestCase turns that into a failure before any check runs.
QString clangFormat()
{
    return QStandardPaths::findExecutable(QStringLiteral("clang-format"));
}

// Runs clang-format in check mode over files (relative to root) and returns the files it would change.
QStringList unformatted(const QString &root, const QStringList &files, QString *error)
{
    QProcess p;
    p.setWorkingDirectory(root);
    QStringList args{QStringLiteral("--dry-run"), QStringLiteral("--Werror"), QStringLiteral("--style=file")};
    // All files go to one process, named relative to root, which is why the working directory is
    // root.
    args += files;
    p.start(clangFormat(), args);
    // On a timeout or a failed start, error is set and the list is empty, so callers must test
    // error before trusting an empty list.
    if (!p.waitForFinished(120000)) {
        *error = QStringLiteral("clang-format did not finish: ") + p.errorString();
        return {};
    }
    // The diagnostics come on standard error; joining both streams lets the pattern find them
    // wherever they are.
    const QString out = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    // A set, so a file with many diagnostics is listed once.
    QSet<QString> bad;
    // The lazy capture stops at the first ":digits:digits: " followed by error or warning, so a
    // line such as "storto.cpp:1:10: error: ..." yields "storto.cpp".
    static const QRegularExpression line(QStringLiteral("^(.+?):\\d+:\\d+: (?:error|warning)"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(out); it.hasNext();)
        bad.insert(it.next().captured(1));
    if (p.exitCode() != 0 && bad.isEmpty())
        *error = QStringLiteral("clang-format failed: ") + out;
    // Sorted, so the result does not depend on the set's hash order and compares as a plain list.
    QStringList list(bad.begin(), bad.end());
    list.sort();
    return list;
}

} // namespace

class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A missing tool fails the run instead of skipping it, so an unchecked tree never passes.
        if (clangFormat().isEmpty())
            QFAIL("clang-format non trovato: installare il pacchetto Debian 'clang-format' "
                  "(scripts/install-deps)");
    }

    // The check itself must notice a badly laid-out file and leave a good one alone.
    void controlloSuUnCampione()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // --style=file looks next to the files, so the sample folder needs its own copy of the
        // project's style.
        QVERIFY(QFile::copy(QStringLiteral(TARVIO_SOURCE_DIR "/.clang-format"),
                            dir.filePath(QStringLiteral(".clang-format"))));
        const auto write = [&](const QString &name, const QByteArray &text) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        // Already in the project's layout: it must not be reported.
        write(QStringLiteral("buono.cpp"), "int somma(int a, int b)\n{\n    return a + b;\n}\n");
        // All on one line with odd spacing: it must be the only file reported.
        write(QStringLiteral("storto.cpp"), "int somma( int a,int b ){return a+b;}\n");
        QString error;
        const QStringList bad =
            unformatted(dir.path(), {QStringLiteral("buono.cpp"), QStringLiteral("storto.cpp")}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(bad, QStringList{QStringLiteral("storto.cpp")});
    }

    void sorgentiFormattati()
    {
        const QString root = QStringLiteral(TARVIO_SOURCE_DIR);
        const QStringList files = source_tree::sources(root);
        // A file known to exist proves that the walk found the tree, so a wrong root cannot pass
        // with an empty list.
        QVERIFY(files.contains(QStringLiteral("data/database.cpp")));
        QString error;
        const QStringList bad = unformatted(root, files, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(bad.isEmpty(), qPrintable(QStringLiteral("file da formattare con clang-format -i: ") +
                                           bad.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
