// The report engine: reading layout files, refusing what it must not run, laying rows out on pages.
#include "data/database.h"
#include "platform/report_engine.h"
#include "tests/common/pdf_text.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::report;

namespace {

// Returns true only when the file could be opened, emptied of any earlier content and every byte
// written; the tests wrap it in QVERIFY so a short write stops the test before the engine reads a
// partial layout.
bool scrivi(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// A data file with a heading table and `rows` detail rows of three columns.
void datiDiProva(const QString &path, int rows)
{
    data::Database db;
    db.create(path, false);
    // The two tables and all their rows are created inside the callback given to transaction, and
    // close follows it, so the engine later opens a finished file.
    db.transaction([&] {
        db.run(QStringLiteral("CREATE TABLE testa (A TEXT, B TEXT, C TEXT)"));
        db.run(QStringLiteral("CREATE TABLE righe (X TEXT, Y TEXT, Z TEXT)"));
        db.run(QStringLiteral("INSERT INTO testa VALUES ('Colonna Uno', 'Colonna Due', 'Colonna Tre')"));
        // Row names are padded to three digits, so row 7 is riga007: no name is then a prefix of
        // another (riga1 would also be found inside riga10 and riga120), which pages() needs to
        // find each row exactly once. Every tenth row (i % 10 == 0) gets a long third cell that
        // must wrap; the others get an empty one.
        for (int i = 1; i <= rows; ++i)
            db.run(QStringLiteral("INSERT INTO righe VALUES (?, ?, ?)"),
                   {QStringLiteral("riga%1").arg(i, 3, 10, QLatin1Char('0')),
                    QStringLiteral("testo %1").arg(i),
                    i % 10 == 0
                        ? QStringLiteral("una cella lunga che va a capo più volte nella sua colonna stretta")
                        : QString()});
    });
    db.close();
}

// Sections in brackets hold key = value lines, and the leading # line is accepted. The data path
// is relative and readsLayout shows it resolved against the layout's own folder; heading and
// detail name three columns each, since a heading of another width is refused, and widths 1, 2, 1
// give the middle column twice the share of each other.
const QByteArray kLayout = "# prova\n"
                           "[report]\n"
                           "title = Elenco di prova\n"
                           "data = dati.db\n"
                           "orientation = landscape\n"
                           "font-size = 9\n"
                           "[heading]\n"
                           "table = testa\n"
                           "columns = A, B, C\n"
                           "[detail]\n"
                           "table = righe\n"
                           "columns = X, Y, Z\n"
                           "widths = 1, 2, 1\n";

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void readsLayout()
    {
        QTemporaryDir dir;
        QVERIFY(scrivi(dir.filePath(QStringLiteral("r.rpt")), kLayout));
        QString error;
        const auto l = leggiLayout(dir.filePath(QStringLiteral("r.rpt")), &error);
        QVERIFY2(l, qPrintable(error));
        QCOMPARE(l->title, QStringLiteral("Elenco di prova"));
        QCOMPARE(l->dataFile, dir.filePath(QStringLiteral("dati.db")));
        QVERIFY(l->landscape);
        QCOMPARE(l->fontSize, 9.0);
        QCOMPARE(l->headingColumns, (QStringList{"A", "B", "C"}));
        QCOMPARE(l->detailTable, QStringLiteral("righe"));
        QCOMPARE(l->widths, (QList<double>{1, 2, 1}));
    }

    void refusesBadLayouts_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("error");
        QTest::newRow("line without '='")
            << QByteArray("[report]\ndata = d.db\nsbagliata\n") << "NON VALIDO (RIGA 3)";
        QTest::newRow("key before any section") << QByteArray("data = d.db\n") << "NON VALIDO (RIGA 1)";
        QTest::newRow("no data file") << QByteArray("[detail]\ntable = t\ncolumns = a\n") << "INCOMPLETO";
        QTest::newRow("no detail columns")
            << QByteArray("[report]\ndata = d.db\n[detail]\ntable = t\n") << "INCOMPLETO";
        QTest::newRow("heading of another width")
            << QByteArray("[report]\ndata = d.db\n[heading]\ntable = h\ncolumns = a, b\n[detail]\ntable = "
                          "t\ncolumns = a\n")
            << "INCOMPLETO";
        QTest::newRow("font size") << QByteArray("[report]\ndata = d.db\nfont-size = grande\n")
                                   << "DIMENSIONE";
        QTest::newRow("negative width")
            << QByteArray("[report]\ndata = d.db\n[detail]\ntable = t\ncolumns = a\nwidths = -1\n")
            << "LARGHEZZE";
    }
    void refusesBadLayouts()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(scrivi(dir.filePath(QStringLiteral("r.rpt")), layout));
        QString message;
        QVERIFY(!leggiLayout(dir.filePath(QStringLiteral("r.rpt")), &message));
        QVERIFY2(message.contains(error), qPrintable(message));
        // Every refusal also starts with the layout's file name, so the operator knows which file
        // to correct.
        QVERIFY(message.startsWith(QStringLiteral("MODELLO DI STAMPA r.rpt")));
    }

    void missingFiles()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!carica(dir.filePath(QStringLiteral("assente.rpt")), &error));
        QVERIFY(error.startsWith(QStringLiteral("IMPOSSIBILE APRIRE IL MODELLO DI STAMPA")));
        QVERIFY(scrivi(dir.filePath(QStringLiteral("r.rpt")), kLayout));
        // Here the layout itself reads correctly, so the failure must come from its data file, and
        // the message ends with that file's path.
        QVERIFY(!carica(dir.filePath(QStringLiteral("r.rpt")), &error));
        QVERIFY2(error.startsWith(QStringLiteral("IMPOSSIBILE TROVARE IL FILE")) &&
                     error.endsWith(QStringLiteral("dati.db")),
                 qPrintable(error));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dati.db")))); // not made by looking
    }

    // Table and column names come from a file anyone can edit: only plain names reach the engine.
    void plainNamesOnly_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::newRow("table") << QByteArray("table = righe; DROP TABLE testa\ncolumns = X\n");
        QTest::newRow("column") << QByteArray("table = righe\ncolumns = X, (SELECT 1)\n");
        QTest::newRow("quote") << QByteArray("table = righe\" --\ncolumns = X\n");
    }
    void plainNamesOnly()
    {
        QFETCH(QByteArray, detail);
        QTemporaryDir dir;
        datiDiProva(dir.filePath(QStringLiteral("dati.db")), 1);
        QVERIFY(
            scrivi(dir.filePath(QStringLiteral("r.rpt")), "[report]\ndata = dati.db\n[detail]\n" + detail));
        QString error;
        // Each name carries SQL text; carica must refuse it with non valido, and the heading table
        // still holding its one row shows that nothing in the name was run against the data file.
        QVERIFY(!carica(dir.filePath(QStringLiteral("r.rpt")), &error));
        QVERIFY2(error.contains(QStringLiteral("non valido")), qPrintable(error));
        data::Database db;
        db.open(dir.filePath(QStringLiteral("dati.db")), false);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 1);
    }

    // Many rows go over several pages, each with the title, its number and the heading row; every row
    // is printed once, in the order added.
    void pages()
    {
        QTemporaryDir dir;
        datiDiProva(dir.filePath(QStringLiteral("dati.db")), 120);
        QVERIFY(scrivi(dir.filePath(QStringLiteral("r.rpt")), kLayout));
        QString error;
        const auto report = carica(dir.filePath(QStringLiteral("r.rpt")), &error);
        QVERIFY2(report, qPrintable(error));
        QCOMPARE(report->heading, (QStringList{"Colonna Uno", "Colonna Due", "Colonna Tre"}));
        QCOMPARE(report->rows.size(), 120);
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY2(esportaPdf(*report, pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        // pdfText's output is split at form feed characters, dropping empty pieces, and each piece
        // is taken as one page.
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // 120 rows, with a wrapping cell every ten, must fill more than two pages.
        QVERIFY2(pages.size() > 2, qPrintable(text.left(300)));
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY(pages.at(p).contains(QStringLiteral("Elenco di prova")));
            QVERIFY(pages.at(p).contains(QStringLiteral("Pagina %1 di %2").arg(p + 1).arg(pages.size())));
            QVERIFY(pages.at(p).contains(QStringLiteral("Colonna Due")));
        }
        // Each padded row name must appear exactly once and later in the text than the one before
        // it, so no row is lost, repeated at a page break or moved.
        int last = -1;
        for (int i = 1; i <= 120; ++i) {
            const QString row = QStringLiteral("riga%1").arg(i, 3, 10, QLatin1Char('0'));
            const int at = text.indexOf(row);
            QVERIFY2(at > last, qPrintable(row));
            QCOMPARE(text.count(row), 1);
            last = at;
        }
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
