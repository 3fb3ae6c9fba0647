// The wait window of the long productions and the document preview: the program keeps painting while
// the work runs on its own thread, what the work threw comes back; the preview shows a real PDF with
// its pages, saves that very file and names it, and offers LibreOffice only when it has windows.
#include "platform/word_processor.h"
#include "tests/common/widgets.h"
#include "ui/anteprima_documento.h"
#include "ui/attesa.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

namespace wp = platform::wp;
using MB = ui::MessageBox;
using ui::Anteprima_documento;

namespace {

// A PDF of `pagine` pages drawn by Qt itself: the viewer is tested without LibreOffice.
bool scriviPdf(const QString &percorso, int pagine)
{
    QPdfWriter w(percorso);
    w.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&w);
    if (!p.isActive())
        return false;
    for (int i = 1; i <= pagine; ++i) {
        if (i > 1)
            w.newPage();
        p.drawText(200, 400, QStringLiteral("Pagina %1").arg(i));
    }
    return p.end();
}

QByteArray leggi(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<illeggibile>");
}

// A LibreOffice stand-in in a folder of its own, with or without a plugin that draws windows.
bool finto(const QTemporaryDir &dir, bool finestre)
{
    const QString soffice = dir.filePath(QStringLiteral("soffice"));
    QFile f(soffice);
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\nexit 0\n") < 0)
        return false;
    f.close();
    if (!f.setPermissions(f.permissions() | QFileDevice::ExeOwner))
        return false;
    if (finestre) {
        QFile plugin(dir.filePath(QStringLiteral("libvclplug_genlo.so")));
        if (!plugin.open(QIODevice::WriteOnly))
            return false;
    }
    wp::setProgramma(soffice);
    return true;
}

} // namespace

class TestAnteprimaDocumento : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_pdf;

    Anteprima_documento *anteprima(std::unique_ptr<QTemporaryDir> cartella = {})
    {
        Anteprima_documento::Dati d;
        d.titolo = QStringLiteral("Contratto 7 Rossi Mario");
        d.propostaPdf = m_dir.filePath(QStringLiteral("proposta.pdf"));
        return new Anteprima_documento(d, m_pdf, std::move(cartella));
    }

private slots:
    void initTestCase()
    {
        MB::setTestMode(true);
        m_pdf = m_dir.filePath(QStringLiteral("documento.pdf"));
        QVERIFY(scriviPdf(m_pdf, 2));
    }

    void init() { MB::clearShown(); }

    void cleanup()
    {
        wp::setProgramma(QString());
        ui::FileDialog::setNextAnswers({});
    }

    // While the work runs the program's own event loop turns: the wait window is up with its text,
    // Esc does not take it away, and the work is not done on the program's thread.
    void waitWindowWhileTheWorkRuns()
    {
        const QString testo = QStringLiteral("Salvataggio del contratto in PDF in corso...");
        QWidget finestra;
        QVERIFY(test::showActive(&finestra));
        std::atomic<bool> visto{false};
        bool restaAperta = false;
        QThread *filoLavoro = nullptr;
        QTimer controllo;
        controllo.setInterval(10);
        QObject::connect(&controllo, &QTimer::timeout, [&] {
            auto *attesa = QApplication::activeModalWidget();
            if (visto || !attesa || attesa->objectName() != QStringLiteral("Attesa"))
                return;
            if (test::child<QLabel>(attesa, "Messaggio")->text() != testo)
                return;
            QTest::keyClick(attesa, Qt::Key_Escape);
            restaAperta = attesa->isVisible();
            visto = true;
        });
        controllo.start();
        ui::inAttesa(&finestra, testo, [&] {
            filoLavoro = QThread::currentThread();
            // Only the program's thread can let this work end early (a bound, not a timing).
            const QDeadlineTimer limite(30000);
            while (!visto && !limite.hasExpired())
                QThread::msleep(5);
        });
        controllo.stop();
        QVERIFY2(visto, "la finestra di attesa non si è vista mentre il lavoro era in corso");
        QVERIFY(restaAperta);
        QVERIFY(filoLavoro && filoLavoro != QThread::currentThread());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void whatTheWorkThrewComesBack()
    {
        try {
            ui::inAttesa(nullptr, QStringLiteral("Attendere"), [] {
                throw wp::Error(QStringLiteral("LibreOffice non ha potuto convertire il documento."));
            });
            QFAIL("nessun errore");
        } catch (const wp::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("LibreOffice non ha potuto convertire il documento."));
        }
    }

    // The PDF with all its pages, "Stampa" and "Salva" always, LibreOffice only when it has windows.
    void showsThePdfWithItsButtons_data()
    {
        QTest::addColumn<bool>("finestre");
        QTest::newRow("LibreOffice without windows") << false;
        QTest::newRow("LibreOffice with windows") << true;
    }

    void showsThePdfWithItsButtons()
    {
        QFETCH(bool, finestre);
        QTemporaryDir lo;
        QVERIFY(finto(lo, finestre));
        std::unique_ptr<Anteprima_documento> w(anteprima());
        QVERIFY(test::showActive(w.get()));
        QCOMPARE(w->objectName(), QStringLiteral("Anteprima_documento"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Anteprima - Contratto 7 Rossi Mario"));
        QCOMPARE(w->documentoPdf()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(w->documentoPdf()->pageCount(), 2);
        QCOMPARE(test::child<QPdfView>(w.get(), "VistaPdf")->document(), w->documentoPdf());
        QCOMPARE(test::child<QPushButton>(w.get(), "cmdStampa")->text(), QStringLiteral("Stampa"));
        QCOMPARE(test::child<QPushButton>(w.get(), "cmdSalva")->text(), QStringLiteral("Salva"));
        auto *modifica = w->findChild<QPushButton *>(QStringLiteral("cmdModifica"));
        QCOMPARE(modifica != nullptr, finestre);
        if (modifica)
            QCOMPARE(modifica->text(), QStringLiteral("Modifica in LibreOffice"));
    }

    // "Salva" writes the PDF on screen where the operator says (replacing a file there) and names it;
    // cancelling writes and says nothing.
    void savesTheShownPdfAndNamesTheFile()
    {
        std::unique_ptr<Anteprima_documento> w(anteprima());
        QVERIFY(test::showActive(w.get()));
        const QString dest = m_dir.filePath(QStringLiteral("salvato.pdf"));
        {
            QFile vecchio(dest);
            QVERIFY(vecchio.open(QIODevice::WriteOnly));
            vecchio.write("vecchio");
        }
        ui::FileDialog::setNextAnswers({dest});
        test::child<QPushButton>(w.get(), "cmdSalva")->click();
        QCOMPARE(ui::FileDialog::lastFolder(), m_dir.filePath(QStringLiteral("proposta.pdf")));
        QCOMPARE(leggi(dest), leggi(m_pdf));
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().at(0).text, QStringLiteral("Salvato in ") + QDir::toNativeSeparators(dest));
        QCOMPARE(MB::shown().at(0).icon, MB::Information);

        MB::clearShown();
        QFile::remove(dest);
        ui::FileDialog::setNextAnswers({QString()});
        test::child<QPushButton>(w.get(), "cmdSalva")->click();
        QVERIFY(!QFileInfo::exists(dest));
        QCOMPARE(MB::shownTexts(), QStringList());
    }

    void aFolderThatCannotBeWrittenIsSaid()
    {
        std::unique_ptr<Anteprima_documento> w(anteprima());
        const QString dest = m_dir.filePath(QStringLiteral("nessuna/cartella/salvato.pdf"));
        ui::FileDialog::setNextAnswers({dest});
        test::child<QPushButton>(w.get(), "cmdSalva")->click();
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().at(0).icon, MB::Critical);
        QVERIFY2(MB::shown().at(0).text.startsWith(QStringLiteral("Impossibile scrivere il file")),
                 qPrintable(MB::shown().at(0).text));
    }

    // The window's PDF lives in a work folder of its own, which goes when the window is closed.
    void closingRemovesItsWorkFolder()
    {
        auto cartella = std::make_unique<QTemporaryDir>(m_dir.filePath(QStringLiteral("anteprima-XXXXXX")));
        QVERIFY(cartella->isValid());
        const QString percorso = cartella->path();
        QVERIFY(QFile::copy(m_pdf, cartella->filePath(QStringLiteral("anteprima.pdf"))));
        QPointer<Anteprima_documento> w = anteprima(std::move(cartella));
        QVERIFY(test::showActive(w));
        QVERIFY(QFileInfo(percorso).isDir());
        test::child<QPushButton>(w, "cmdChiudi")->click();
        QTRY_VERIFY(w.isNull());
        QVERIFY(!QFileInfo::exists(percorso));
    }
};

QTEST_MAIN(TestAnteprimaDocumento)
#include "tst_anteprima_documento.moc"
