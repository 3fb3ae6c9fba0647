// The folders depend on each other in one direction only:
//   app -> subsystems -> ui -> platform -> data   (tools -> data)
// A subsystem never includes another (openers are injected at start-up), the data layer and the
// stores never include a widget header, and a window never carries SQL of its own.

#include "source_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The folders of rank 3, which may not include one another.
const QSet<QString> subsystems{QStringLiteral("customers"), QStringLiteral("vehicles"),
                               QStringLiteral("rental"),    QStringLiteral("deadlines"),
                               QStringLiteral("calendar"),  QStringLiteral("invoicing"),
                               QStringLiteral("police")};

// Height of a folder in the stack; -1 = not a layer (tests, benchmarks may use anything).
int rank(const QString &folder)
{
    // Kept apart from -1 so that mayInclude can forbid everything it includes while other folders
    // outside the stack stay free.
    if (folder == QLatin1String("resources"))
        return -2; // depends on nothing of the program
    if (folder == QLatin1String("data"))
        return 0;
    if (folder == QLatin1String("platform"))
        return 1;
    if (folder == QLatin1String("ui"))
        return 2;
    if (subsystems.contains(folder))
        return 3;
    if (folder == QLatin1String("app"))
        return 4;
    return -1;
}

bool mayInclude(const QString &from, const QString &to)
{
    // The shipped files (icons, templates, the municipality list) are a leaf every layer may read.
    if (from == to || to == QLatin1String("resources"))
        return true;
    // Handled before the ranks: tools ranks -1 and would otherwise fall into the free branch.
    if (from == QLatin1String("tools"))
        return to == QLatin1String("data");
    // Examples: ui (2) to data (0) is allowed, data to ui is refused, app (4) to rental (3) is
    // allowed, and rental to customers (both 3) is refused.
    const int rf = rank(from), rt = rank(to);
    if (rf == -2)
        return false; // the shipped files depend on nothing of the program
    if (rf < 0)
        return true; // tests, bench
    // A program folder including tests, tools or an unknown folder is refused, because they rank
    // -1.
    if (rt < 0)
        return false; // nothing of the program includes tests or tools
    if (rf == 3 && rt == 3)
        return false; // subsystem to subsystem
    return rt < rf;
}

// Collects the names that a bracketed include may end with to pull in a widget: the two module
// headers, Qt's extension-less class headers found in the QtWidgets header folder, and two print
// classes added by name.
QSet<QString> widgetHeaders()
{
    QSet<QString> names{QStringLiteral("QtWidgets"), QStringLiteral("QtPrintSupport")};
    // If this folder is missing, only the four names written here remain; direzioniDelProgetto
    // checks for QDialog to catch that.
    const QDir dir(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
    const auto entries = dir.entryList({QStringLiteral("Q*")}, QDir::Files);
    for (const QString &e : entries)
        if (!e.endsWith(QLatin1String(".h")))
            names.insert(e);
    names.insert(QStringLiteral("QPrinter"));
    names.insert(QStringLiteral("QPrintDialog"));
    return names;
}

bool isStore(const QString &rel)
{
    // For "rental/contract_store.cpp" the complete base name is "contract_store", so it counts as
    // a store.
    return QFileInfo(rel).completeBaseName().endsWith(QLatin1String("_store"));
}

// Files of a folder that run SQL by design: the data layer and the stores.
bool maySql(const QString &rel)
{
    // The first path segment, e.g. "rental" for "rental/window.cpp".
    const QString folder = rel.section(QLatin1Char('/'), 0, 0);
    return folder == QLatin1String("data") || folder == QLatin1String("tools") ||
           folder == QLatin1String("tests") || folder == QLatin1String("bench") || isStore(rel);
}

QStringList problems(const QString &root, const QSet<QString> &widgets)
{
    // Group 1 is the opening delimiter and group 2 the target; multiline mode lets ^ match at each
    // line, and spaces are allowed around the hash.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"),
                                            QRegularExpression::MultilineOption);
    // Case-sensitive, and the keywords count only right after a quote, so a literal that starts a
    // statement matches but "Select a row" does not; any mention of QSqlQuery also matches.
    static const QRegularExpression sql(QStringLiteral(
        "\"\\s*(SELECT\\s|INSERT\\s+INTO\\s|UPDATE\\s+\\w+\\s+SET\\s|DELETE\\s+FROM\\s)|\\bQSqlQuery\\b"));
    QStringList out;
    for (const QString &rel : source_tree::sources(root)) {
        QFile f(QDir(root).filePath(rel));
        // An unreadable file is reported, not passed over.
        if (!f.open(QIODevice::ReadOnly)) {
            out << rel + QStringLiteral(": illeggibile");
            continue;
        }
        const QString text = QString::fromUtf8(f.readAll());
        const QString folder = rel.section(QLatin1Char('/'), 0, 0);
        bool hasWidgets = false;
        for (auto it = include.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString target = m.captured(2);
            // Bracketed includes are only compared with the widget names and never checked for
            // direction.
            if (m.captured(1) == QLatin1String("<")) {
                // Only the last segment is compared, so <QtWidgets/QWidget> matches as QWidget.
                const QString name = target.section(QLatin1Char('/'), -1);
                if (widgets.contains(name)) {
                    hasWidgets = true;
                    // Only the data layer and the stores are refused widgets; anywhere else a
                    // widget header just marks the file as a window.
                    if (folder == QLatin1String("data") || isStore(rel))
                        out << rel + QStringLiteral(": include di finestre <") + target + QLatin1Char('>');
                }
                continue;
            }
            // A quoted include without a folder is taken as the same folder and needs no check.
            if (!target.contains(QLatin1Char('/')))
                continue; // same folder
            const QString to = target.section(QLatin1Char('/'), 0, 0);
            if (!mayInclude(folder, to))
                out << rel + QStringLiteral(": include contro la direzione \"") + target + QLatin1Char('"');
        }
        // SQL is flagged only in a window file outside maySql, so rental/contract_store.cpp in the
        // sample gets only its widget include reported.
        if (hasWidgets && !maySql(rel) && sql.match(text).hasMatch())
            out << rel + QStringLiteral(": SQL in un file di finestra");
    }
    // Sorted, so the result compares as a plain list.
    out.sort();
    return out;
}

} // namespace

class TestLayering : public QObject
{
    Q_OBJECT

private slots:
    // A small tree with one breach of each kind, plus files that are fine.
    void controlloSuUnCampione()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Also holds files that must pass: data to resources, ui to data and platform, app to a
        // subsystem, tools to data, a test including anything, and a literal that merely starts
        // with "Select".
        const QMap<QString, QByteArray> files{
            {QStringLiteral("data/money.h"), "#pragma once\n#include <QString>\n"},
            {QStringLiteral("data/bad.cpp"), "#include \"ui/messagebox.h\"\n"},
            {QStringLiteral("data/dialog.cpp"), "#include <QDialog>\n"},
            {QStringLiteral("data/folder.cpp"), "#include \"resources/tarvio_resources.h\"\n"},
            {QStringLiteral("resources/res.cpp"), "#include \"data/money.h\"\n"},
            {QStringLiteral("ui/grid.cpp"), "#include \"data/money.h\"\n#include \"platform/desktop.h\"\n"
                                            "#include <QTableView>\n"},
            {QStringLiteral("platform/up.cpp"), "#include \"ui/grid.h\"\n"},
            {QStringLiteral("rental/across.cpp"), "#include \"customers/customer_store.h\"\n"},
            {QStringLiteral("rental/contract_store.cpp"),
             "#include <QtWidgets/QWidget>\n#include \"data/database.h\"\nconst char *q = \"SELECT 1\";\n"},
            {QStringLiteral("rental/window.cpp"),
             "#include <QDialog>\n#include \"rental/contract_store.h\"\n"
             "const char *q = \"DELETE FROM Noleggio_Veicolo WHERE id = 1\";\n"},
            {QStringLiteral("rental/plain.cpp"),
             "#include \"ui/messagebox.h\"\nconst char *t = \"Select a row\";\n"},
            {QStringLiteral("app/wiring.cpp"), "#include \"rental/window.h\"\n#include \"customers/x.h\"\n"},
            {QStringLiteral("tools/admin.cpp"), "#include \"data/money.h\"\n#include \"ui/grid.h\"\n"},
            {QStringLiteral("tests/rental/tst_x.cpp"), "#include \"app/wiring.h\"\n#include <QDialog>\n"
                                                       "const char *q = \"SELECT 1\";\n"},
        };
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = dir.filePath(it.key());
            // Creates the nested folders, such as tests/rental, before writing.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(it.value());
        }
        // In sorted order, because problems sorts its result.
        const QStringList expected{
            QStringLiteral("data/bad.cpp: include contro la direzione \"ui/messagebox.h\""),
            QStringLiteral("data/dialog.cpp: include di finestre <QDialog>"),
            QStringLiteral("platform/up.cpp: include contro la direzione \"ui/grid.h\""),
            QStringLiteral("rental/across.cpp: include contro la direzione \"customers/customer_store.h\""),
            QStringLiteral("rental/contract_store.cpp: include di finestre <QtWidgets/QWidget>"),
            QStringLiteral("rental/window.cpp: SQL in un file di finestra"),
            QStringLiteral("resources/res.cpp: include contro la direzione \"data/money.h\""),
            QStringLiteral("tools/admin.cpp: include contro la direzione \"ui/grid.h\""),
        };
        QCOMPARE(problems(dir.path(), widgetHeaders()), expected);
    }

    void direzioniDelProgetto()
    {
        const QSet<QString> widgets = widgetHeaders();
        // Confirms the header scan found the real widget headers, otherwise widget includes would
        // go unnoticed.
        QVERIFY2(widgets.contains(QStringLiteral("QDialog")), "intestazioni di Qt Widgets non trovate");
        const QStringList found = problems(QStringLiteral(TARVIO_SOURCE_DIR), widgets);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
