// The printed contract, made for real: the shipped templates hold every placeholder as often as it
// is replaced, the values a contract puts into them, a PDF per template read back with pdftotext, a
// print on the CUPS queue "PDF" found where cups-pdf writes it, the clear refusals, the preview that
// ends with the program, and "invia mail" on an attachment.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/rental/contratti_campione.h"
#include "tests/rental/stampa_pdf.h"

#include "platform/printer_choice.h"
#include "platform/processes.h"
#include "platform/word_processor.h"
#include "rental/carica_noleggi.h"
#include "rental/contract_document.h"
#include "rental/contract_list.h"
#include "rental/fine_notice.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace campione;
namespace doc = rental::documento;
namespace wp = platform::wp;
using MB = ui::MessageBox;
using rental::Carica_noleggi;

class TestContractDocument : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    stampa_pdf::Coda m_coda;
    QString m_codaErrore;
    QTemporaryDir m_lavoro; // every LibreOffice run of this test works (and leaves traces) in here
    qint64 m_contratto = 0;

    static QString valoreDi(const QList<doc::Sostituzione> &t, const QString &cerca)
    {
        for (const auto &s : t)
            if (s.cerca == cerca)
                return s.valore;
        return QStringLiteral("<manca>");
    }

    void opzioni(Carica_noleggi &w, bool breve, bool polacco, bool stampa, bool pdf)
    {
        test::child<QRadioButton>(&w, breve ? "Option1(1)" : "Option1(0)")->setChecked(true);
        test::child<QCheckBox>(&w, "Check2")->setChecked(polacco);
        test::child<QCheckBox>(&w, "Check1")->setChecked(stampa);
        test::child<QCheckBox>(&w, "Check3")->setChecked(pdf);
    }

private slots:
    void initTestCase()
    {
        const QString mancano = stampa_pdf::strumentiMancanti();
        QVERIFY2(mancano.isEmpty(), qPrintable(QStringLiteral("mancano: ") + mancano));
        m_codaErrore = m_coda.prepara();
        wp::setCartellaLavoro(m_lavoro.path());
    }

    void init()
    {
        MB::clearShown();
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        const qint64 c = cliente(QStringLiteral("Rossi Mario"));
        db().run(QStringLiteral("UPDATE Anagrafica_Cliente SET Posta_elettronica = 'mario@rossi.it', "
                                "Carta_Identita = 'CA12345' WHERE Id_Cliente = ?"),
                 {c});
        const qint64 v = veicolo(QStringLiteral("Fiat"), QStringLiteral("Punto"), QStringLiteral("AB123CD"));
        m_contratto = noleggio(c, v);
    }

    void cleanup()
    {
        platform::processes::terminateStarted();
        wp::setProgramma(QString());
        wp::setArgomentiMostra({});
        Carica_noleggi::setInviaMail({});
        m_env.reset();
    }

    // The shipped templates, as a new data folder gets them, hold each placeholder exactly as many
    // times as the table replaces it, with its spaces.
    void templatesHoldEveryPlaceholder_data()
    {
        QTest::addColumn<QString>("modello");
        QTest::addColumn<bool>("multa");
        QTest::newRow("normale") << doc::nomeModello(doc::Modello::Normale) << false;
        QTest::newRow("breve") << doc::nomeModello(doc::Modello::Breve) << false;
        QTest::newRow("polacco") << doc::nomeModello(doc::Modello::Polacco) << false;
        QTest::newRow("multa") << rental::multa::nomeModello() << true;
    }

    void templatesHoldEveryPlaceholder()
    {
        QFETCH(QString, modello);
        QFETCH(bool, multa);
        const wp::Documento d = wp::apri(m_env->dataFile(QStringLiteral("doc_file/") + modello));
        const QString testo = d.testo();
        const auto tabella = multa ? rental::multa::sostituzioni({}, {}) : doc::sostituzioni({});
        for (const auto &s : tabella)
            QVERIFY2(testo.count(s.cerca) == s.volte, qPrintable(QStringLiteral("%1: %2 volte invece di %3")
                                                                     .arg(s.cerca)
                                                                     .arg(testo.count(s.cerca))
                                                                     .arg(s.volte)));
    }

    void valuesOfAContract_data()
    {
        QTest::addColumn<bool>("polacco");
        QTest::addColumn<bool>("conducenti");
        QTest::addColumn<bool>("restituito");
        QTest::addColumn<QString>("cerca");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("open: no actual return") << false << false << false << "%%RIENTRO_EFFETTIVAZ%%"
                                                << "00/00/0000";
        QTest::newRow("open: no return hour") << false << false << false << "%%ORA_RIENTROZ%% "
                                              << "00:00";
        QTest::newRow("returned") << false << false << true << "%%RIENTRO_EFFETTIVAZ%%"
                                  << "04/03/2024";
        QTest::newRow("returned hour") << false << false << true << "%%ORA_RIENTROZ%% "
                                       << "17:00";
        QTest::newRow("no drivers") << false << false << false << "%%ALTRIRESPONSABILI%%   "
                                    << " ";
        QTest::newRow("drivers, full") << false << true << false << "%%ALTRIRESPONSABILI%%   "
                                       << " Verdi Carlo, 02/02/1990, Milano, Patente, MI123 - "
                                          "Neri Ada, 02/02/1990, Milano, Patente, MI123 - ";
        QTest::newRow("drivers, Polish short") << true << true << false << "%%ALTRIRESPONSABILI%%   "
                                               << " Verdi Carlo, Neri Ada, ";
        QTest::newRow("drivers, second text always full")
            << true << true << false << "%%FULLALTRIRESPONSABILI%%   "
            << " Verdi Carlo, 02/02/1990, Milano, Patente, MI123 - Neri Ada, 02/02/1990, Milano, Patente, "
               "MI123 - ";
        QTest::newRow("engine") << false << false << false << "%%CILINDRATAZ%%  "
                                << "1200 CC";
        QTest::newRow("agreed return") << false << false << false << "%%DATA_ORA_RIENTRO_PATTUITAZ%%"
                                       << "04/03/2024 18:30";
        QTest::newRow("exit hour") << false << false << false << "%%ORA_USCITA%%  "
                                   << "09:30";
        QTest::newRow("tariff") << false << false << false << "%%Tariffaz%%  "
                                << "€ 45,50";
        QTest::newRow("total") << false << false << false << "%%Totale_complessivoz%% "
                               << "€ 146,50";
        QTest::newRow("payment as typed") << false << false << false << "%%modalita_pagamentoz%% "
                                          << "Contanti";
        QTest::newRow("customer upper") << false << false << false << "%%CLIENTE%%  "
                                        << "ROSSI MARIO";
        QTest::newRow("birthplace upper") << false << false << false << "%%NATO_A_Z%% "
                                          << "NAPOLI";
        QTest::newRow("identity card") << false << false << false << "%%CARTA_IDENTZ%%  "
                                       << "CA12345 ()";
        QTest::newRow("notes without commas") << false << false << false << "%%NOTEZ%%  "
                                              << "paga  sempre  puntuale";
        QTest::newRow("company") << false << false << false << "%%Nominativo_Ditta%%"
                                 << "La Mia Ditta";
        QTest::newRow("pick-up upper") << false << false << false << "%%RITIRO%%  "
                                       << "SEDE";
    }

    void valuesOfAContract()
    {
        QFETCH(bool, polacco);
        QFETCH(bool, conducenti);
        QFETCH(bool, restituito);
        QFETCH(QString, cerca);
        QFETCH(QString, atteso);
        if (conducenti) {
            conducente(m_contratto, QStringLiteral("  Verdi Carlo "));
            conducente(m_contratto, QStringLiteral("Neri Ada"));
        }
        if (restituito)
            restituisci(m_contratto);
        doc::DatiContratto d;
        QVERIFY(doc::leggiDati(db(), m_contratto, d));
        d.ditta = QStringLiteral("La Mia Ditta");
        d.polacco = polacco;
        QCOMPARE(valoreDi(doc::sostituzioni(d), cerca), atteso);
    }

    // One contract per template, from the list's button to a PDF, read back.
    void pdfOfEachTemplate_data()
    {
        QTest::addColumn<bool>("breve");
        QTest::addColumn<bool>("polacco");
        QTest::addColumn<QString>("intestazione");
        QTest::newRow("normale") << false << false << "CONTRATTO DI NOLEGGIO";
        QTest::newRow("breve") << true << false << "CONTRATTO DI NOLEGGIO";
        // The Polish one wins over "Breve".
        QTest::newRow("polacco") << true << true << "UMOWA NAJMU POJAZDU";
    }

    void pdfOfEachTemplate()
    {
        QFETCH(bool, breve);
        QFETCH(bool, polacco);
        QFETCH(QString, intestazione);
        conducente(m_contratto, QStringLiteral("Verdi Carlo"));
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        opzioni(w, breve, polacco, false, true);
        QCOMPARE(test::child<QCheckBox>(&w, "Check2")->text(),
                 polacco ? QStringLiteral("Contratto Polacco") : QStringLiteral("Contratto Italiano"));
        QCOMPARE(test::child<QPushButton>(&w, "Command2")->text(), QStringLiteral("Anteprima Contratto"));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("contratto.pdf"));
        ui::FileDialog::setNextAnswers({pdf});
        test::child<QPushButton>(&w, "Command2")->click();
        QCOMPARE(MB::shownTexts(), QStringList());
        QVERIFY(QFileInfo(pdf).size() > 0);

        const QString testo = stampa_pdf::testoPdf(pdf);
        QVERIFY2(!testo.contains(QStringLiteral("%%")), qPrintable(testo));
        QVERIFY(testo.contains(intestazione));
        for (const char *v : {"La Mia Ditta", "ROSSI MARIO", "Rossi Mario", "AB123CD", "1200 CC",
                              "01/03/2024", "04/03/2024 18:30", "00/00/0000", "€ 146,50", "RSSMRA80E12H501X",
                              "mario@rossi.it", "Verdi Carlo, 02/02/1990, Milano, Patente, MI123", "SEDE"})
            QVERIFY2(testo.contains(QString::fromUtf8(v)), v);
    }

    void printsOnTheCupsQueue()
    {
        QVERIFY2(m_codaErrore.isEmpty(), qPrintable(m_codaErrore));
        db().run(QStringLiteral("UPDATE Anagrafica_Cliente SET Cliente = 'Stampaprova Ugo'"));
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        opzioni(w, false, false, true, false);
        QCOMPARE(test::child<QPushButton>(&w, "Command2")->text(), QStringLiteral("Stampa Contratto"));
        test::child<QPushButton>(&w, "CopieMeno")->click(); // one copy
        QCOMPARE(test::child<QLabel>(&w, "Label11")->text(), QStringLiteral("1"));
        test::child<QPushButton>(&w, "CopieMeno")->click(); // stops at 1
        QCOMPARE(test::child<QLabel>(&w, "Label11")->text(), QStringLiteral("1"));
        platform::printers::setCurrentName(QStringLiteral("PDF"));
        const QDateTime prima = QDateTime::currentDateTime();
        test::child<QPushButton>(&w, "Command2")->click();
        QCOMPARE(MB::shownTexts(), QStringList());
        QString stampato;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(stampato = stampa_pdf::Coda::trova(QStringLiteral("Stampaprova"), prima)).isEmpty(), 30000);
        // cups-pdf draws the job again through Ghostscript, whose output keeps no text to read back:
        // the job is ours by its title, and a whole PDF with pages once cups-pdf has finished it.
        QVERIFY(QFileInfo(stampato).fileName().startsWith(
            QStringLiteral("Contratto_%1_Stampaprova_Ugo").arg(m_contratto)));
        QTRY_VERIFY_WITH_TIMEOUT(stampa_pdf::pagine(stampato) >= 1, 20000);
        QFile::remove(stampato); // the queue's folder is the user's: nothing of the test stays there
    }

    // What cannot be done is said, naming what is missing; nothing is written.
    void refusals_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("printer") << "stampante"
                                 << "La stampante \"NESSUNA_COSI\" non esiste";
        QTest::newRow("template") << "modello"
                                  << "Modello non trovato: ";
        QTest::newRow("LibreOffice") << "programma"
                                     << "libreoffice-writer-nogui";
    }

    void refusals()
    {
        QFETCH(QString, caso);
        QFETCH(QString, messaggio);
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("contratto.pdf"));
        if (caso == QStringLiteral("stampante")) {
            opzioni(w, false, false, true, false);
            platform::printers::setCurrentName(QStringLiteral("NESSUNA_COSI"));
        } else {
            opzioni(w, false, false, false, true);
            ui::FileDialog::setNextAnswers({pdf});
            if (caso == QStringLiteral("modello"))
                QVERIFY(QFile::remove(m_env->dataFile(QStringLiteral("doc_file/contratto_noleggio.dot"))));
            else
                wp::setProgramma(QStringLiteral("/nessun/programma/soffice"));
            // The LibreOffice refusal needs a template that is not flat ODF.
            if (caso == QStringLiteral("programma")) {
                const QString dot = m_env->dataFile(QStringLiteral("doc_file/contratto_noleggio.dot"));
                QFile::remove(dot);
                QFile f(dot);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("\xD0\xCF\x11\xE0 modello Word");
            }
        }
        test::child<QPushButton>(&w, "Command2")->click();
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().at(0).text.contains(messaggio), qPrintable(MB::shown().at(0).text));
        QCOMPARE(MB::shown().at(0).icon, MB::Critical);
        QVERIFY(!QFileInfo::exists(pdf));
        ui::FileDialog::setNextAnswers({});
    }

    // The preview stays open for the operator; the program's exit ends it, and nothing of it is left.
    void previewEndsWithTheProgram()
    {
        wp::setArgomentiMostra({QStringLiteral("--headless")});
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        opzioni(w, false, false, false, false);
        test::child<QPushButton>(&w, "Command2")->click();
        QCOMPARE(MB::shownTexts(), QStringList());
        QVERIFY(!platform::processes::running().isEmpty());
        QVERIFY(!stampa_pdf::processiCon(m_lavoro.path()).isEmpty());
        platform::processes::terminateStarted();
        QTRY_VERIFY_WITH_TIMEOUT(stampa_pdf::processiCon(m_lavoro.path()).isEmpty(), 10000);
    }

    void attachmentToTheMailWindow()
    {
        rental::Aggiungi_PDF(db(), m_contratto, QDate(2024, 3, 1), QStringLiteral("/tmp/contratto.pdf"));
        QString consegnato;
        Carica_noleggi::setInviaMail([&](QWidget *, const QString &p) { consegnato = p; });
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        test::child<QTabWidget>(&w, "TabDettaglio")->setCurrentIndex(4);
        auto *g = test::child<ui::FlexGrid>(&w, "MSFlexGrid3");
        g->setCurrent(1, 2);
        QTimer::singleShot(0, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            auto *a = menu->findChild<QAction *>(QStringLiteral("mnuInviaMail"));
            menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        const QPoint p = g->visualRect(g->grid()->index(0, 2)).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, g->viewport()->mapToGlobal(p));
        QApplication::sendEvent(g->viewport(), &e);
        QCOMPARE(consegnato, QStringLiteral("/tmp/contratto.pdf"));
    }
};

QTEST_MAIN(TestContractDocument)
#include "tst_contract_document.moc"
