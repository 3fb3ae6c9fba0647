// Twenty contracts in a row, each from the list's button to its PDF: every one is written and no
// LibreOffice process of these productions is left behind.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/rental/contratti_campione.h"
#include "tests/rental/stampa_pdf.h"

#include "platform/processes.h"
#include "platform/word_processor.h"
#include "rental/carica_noleggi.h"
#include "rental/contract_list.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace campione;
using MB = ui::MessageBox;

class TestDocumentiInSerie : public QObject
{
    Q_OBJECT

private slots:
    // Each of the 20 contracts goes through the list's print button to a PDF. After every document
    // the test checks that no process is still running.
    void twentyContractsLeaveNoProcess()
    {
        const QString mancano = stampa_pdf::strumentiMancanti();
        QVERIFY2(mancano.isEmpty(), qPrintable(QStringLiteral("mancano: ") + mancano));
        QTemporaryDir lavoro;
        platform::wp::setCartellaLavoro(lavoro.path());
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        constexpr int kContratti = 20;
        for (int i = 0; i < kContratti; ++i) {
            // Zero-padded numbers give distinct names, "Cliente 00" to "Cliente 19", and distinct
            // plates, "ZZ000AA" to "ZZ019AA".
            const qint64 c = cliente(QStringLiteral("Cliente %1").arg(i, 2, 10, QLatin1Char('0')));
            const qint64 v = veicolo(QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                     QStringLiteral("ZZ%1AA").arg(i, 3, 10, QLatin1Char('0')));
            // With i below 20, 1 + i % 20 is simply i + 1, giving lengths from 1 to 20.
            noleggio(c, v, 1 + i % 20);
        }
        rental::Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        test::child<QCheckBox>(&w, "Check3")->setChecked(true);
        auto *g = test::child<ui::FlexGrid>(&w, "MSFlexGrid1");
        // The header plus one row per contract shows that all 20 are listed once Check3 is
        // checked.
        QCOMPARE(g->rows(), kContratti + 1);
        QTemporaryDir out;
        for (int r = 1; r <= kContratti; ++r) {
            g->setCurrent(r, 1);
            const QString cliente = g->textMatrix(r, rental::lista::ColCliente);
            const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(r));
            // Presets the save dialog's answer, so Command2 writes to this path without waiting
            // for input.
            ui::FileDialog::setNextAnswers({pdf});
            MB::clearShown();
            test::child<QPushButton>(&w, "Command2")->click();
            // The only message expected is the confirmation with the file path. The PDF's text
            // must then contain that row's customer.
            QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("Salvato in ") + pdf});
            QVERIFY2(stampa_pdf::testoPdf(pdf).contains(cliente), qPrintable(cliente));
            QVERIFY(platform::processes::running().isEmpty());
        }
        // After the last document, no process may still refer to the work folder.
        const QStringList rimasti = stampa_pdf::processiCon(lavoro.path());
        QVERIFY2(rimasti.isEmpty(), qPrintable(rimasti.join(u'\n')));
    }
};

QTEST_MAIN(TestDocumentiInSerie)
#include "tst_documenti_in_serie.moc"
