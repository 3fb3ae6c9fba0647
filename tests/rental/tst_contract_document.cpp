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
#include "ui/anteprima_documento.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <algorithm>

#include <memory>

using namespace campione;
namespace doc = rental::documento;
namespace wp = platform::wp;
using MB = ui::MessageBox;
using rental::Carica_noleggi;

// The four shipped templates, the fine notice's marked.
static void quattroModelli()
{
    QTest::addColumn<QString>("modello");
    QTest::addColumn<bool>("multa");
    QTest::newRow("normale") << doc::nomeModello(doc::Modello::Normale) << false;
    QTest::newRow("breve") << doc::nomeModello(doc::Modello::Breve) << false;
    QTest::newRow("polacco") << doc::nomeModello(doc::Modello::Polacco) << false;
    QTest::newRow("multa") << rental::multa::nomeModello() << true;
}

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
                                "Carta_Identita = 'CA12345', Carta_credito = '4111 1111 1111 1234' "
                                "WHERE Id_Cliente = ?"),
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
    void templatesHoldEveryPlaceholder_data() { quattroModelli(); }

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
        // Not back yet: the return is left blank for the pen, never a zero date, hour or distance.
        QTest::newRow("open: no actual return") << false << false << false << "%%RIENTRO_EFFETTIVAZ%%"
                                                << "";
        QTest::newRow("open: no return hour") << false << false << false << "%%ORA_RIENTROZ%% "
                                              << "";
        QTest::newRow("open: no final km") << false << false << false << "%%KM_FINALIZ%% "
                                           << "";
        QTest::newRow("open: no km travelled") << false << false << false << "%%KM_PERCORSIZ%% "
                                               << "";
        QTest::newRow("returned") << false << false << true << "%%RIENTRO_EFFETTIVAZ%%"
                                  << "04/03/2024";
        QTest::newRow("returned hour") << false << false << true << "%%ORA_RIENTROZ%% "
                                       << "17:00";
        QTest::newRow("returned final km") << false << false << true << "%%KM_FINALIZ%% "
                                           << "10450";
        QTest::newRow("returned km travelled") << false << false << true << "%%KM_PERCORSIZ%% "
                                               << "450";
        // The paper goes home with the customer: the card as the registry shows it.
        QTest::newRow("card masked") << false << false << false << "%%CARTA_CREDITOZ%%  "
                                     << "**** **** **** 1234";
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
        if (restituito) {
            restituisci(m_contratto);
            db().run(
                QStringLiteral(
                    "UPDATE Noleggio_Veicolo SET Km_Finali = 10450, Km_Percorsi = 450 WHERE Id_Noleggio = ?"),
                {m_contratto});
        }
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
        // The save takes seconds: its end is said, with the file.
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("Salvato in ") + pdf});
        QCOMPARE(MB::shown().at(0).icon, MB::Information);
        QVERIFY(QFileInfo(pdf).size() > 0);

        const QString testo = stampa_pdf::testoPdf(pdf);
        QVERIFY2(!testo.contains(QStringLiteral("%%")), qPrintable(testo));
        QVERIFY(testo.contains(intestazione));
        for (const char *v :
             {"La Mia Ditta", "ROSSI MARIO", "Rossi Mario", "AB123CD", "1200 CC", "01/03/2024",
              "04/03/2024 18:30", "€ 146,50", "RSSMRA80E12H501X", "mario@rossi.it",
              "Verdi Carlo, 02/02/1990, Milano, Patente, MI123", "SEDE", "**** **** **** 1234"})
            QVERIFY2(testo.contains(QString::fromUtf8(v)), v);
        // Neither the whole card number nor a made-up return on a contract still open.
        QVERIFY2(!testo.contains(QStringLiteral("4111")), qPrintable(testo));
        QVERIFY2(!testo.contains(QStringLiteral("00/00/0000")), qPrintable(testo));
        QVERIFY2(!testo.contains(QStringLiteral("00:00")), qPrintable(testo));
    }

    // The paper the customer signs: on every template, each value stands apart from the label
    // before and after it. Each placeholder gets a word of its own, and the PDF LibreOffice makes
    // is read back: the word must be there as often as it was put in, never glued to a neighbour.
    void labelsStandApartFromValues_data() { quattroModelli(); }

    void labelsStandApartFromValues()
    {
        QFETCH(QString, modello);
        QFETCH(bool, multa);
        conducente(m_contratto, QStringLiteral("Verdi Carlo"));
        doc::DatiContratto d;
        QVERIFY(doc::leggiDati(db(), m_contratto, d));
        d.ditta = QStringLiteral("La Mia Ditta");
        QList<doc::Sostituzione> tabella =
            multa ? rental::multa::sostituzioni(d.cliente, {}) : doc::sostituzioni(d);
        // The blanks the program itself puts around a value (the drivers' list starts with one) stay.
        QStringList parole;
        for (qsizetype i = 0; i < tabella.size(); ++i) {
            const QString &v = tabella.at(i).valore;
            qsizetype a = 0, b = v.size();
            while (a < b && v.at(a).isSpace())
                ++a;
            while (b > a && v.at(b - 1).isSpace())
                --b;
            parole << QStringLiteral("Valore") + QChar(char16_t(u'A' + i / 26)) +
                          QChar(char16_t(u'a' + i % 26));
            tabella[i].valore = v.left(a) + parole.last() + v.mid(b);
        }
        wp::Documento documento = wp::apri(m_env->dataFile(QStringLiteral("doc_file/") + modello));
        doc::compila(documento, tabella);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("etichette.pdf"));
        wp::salvaCome(documento, pdf, wp::Formato::Pdf);
        const QString testo = stampa_pdf::testoPdf(pdf);
        for (qsizetype i = 0; i < tabella.size(); ++i) {
            const QString &parola = parole.at(i);
            const QRegularExpression isolata(QStringLiteral("(?<![\\p{L}\\p{N}])") + parola +
                                             QStringLiteral("(?![\\p{L}\\p{N}])"));
            const qsizetype tutte = testo.count(parola);
            const qsizetype separate = testo.count(isolata);
            QRegularExpression intorno(QStringLiteral(".{0,20}") + parola + QStringLiteral(".{0,20}"));
            QVERIFY2(tutte == tabella.at(i).volte && separate == tutte,
                     qPrintable(QStringLiteral("%1 (%2): %3 volte, %4 staccate: \"%5\"")
                                    .arg(tabella.at(i).cerca.trimmed(), parola)
                                    .arg(tutte)
                                    .arg(separate)
                                    .arg(intorno.match(testo).captured(0))));
        }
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

    // "Anteprima Contratto": the filled contract as the PDF that would print, in the program's own
    // window; "Stampa" there sends that PDF to the queue. LibreOffice is offered only when it has
    // windows: the one installed for the productions has none.
    void previewShowsTheContractAsPdf()
    {
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        opzioni(w, false, false, false, false);
        QCOMPARE(test::child<QPushButton>(&w, "Command2")->text(), QStringLiteral("Anteprima Contratto"));
        test::child<QPushButton>(&w, "Command2")->click();
        QCOMPARE(MB::shownTexts(), QStringList());
        auto *anteprima = w.findChild<ui::Anteprima_documento *>(QStringLiteral("Anteprima_documento"));
        QVERIFY2(anteprima, "nessuna finestra di anteprima");
        QVERIFY(anteprima->isVisible());
        QCOMPARE(anteprima->documentoPdf()->status(), QPdfDocument::Status::Ready);
        QVERIFY(anteprima->documentoPdf()->pageCount() > 0);
        const QString testo = stampa_pdf::testoPdf(anteprima->pdf());
        QVERIFY2(testo.contains(QStringLiteral("ROSSI MARIO")) && testo.contains(QStringLiteral("AB123CD")),
                 qPrintable(testo));
        QVERIFY(anteprima->findChild<QPushButton *>(QStringLiteral("cmdStampa")));
        QVERIFY(anteprima->findChild<QPushButton *>(QStringLiteral("cmdSalva")));
        QCOMPARE(anteprima->findChild<QPushButton *>(QStringLiteral("cmdModifica")) != nullptr,
                 wp::haFinestre());

        QVERIFY2(m_codaErrore.isEmpty(), qPrintable(m_codaErrore));
        platform::printers::setCurrentName(QStringLiteral("PDF"));
        const QDateTime prima = QDateTime::currentDateTime();
        test::child<QPushButton>(anteprima, "cmdStampa")->click();
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("Inviato alla stampante PDF")});
        QString stampato;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(stampato = stampa_pdf::Coda::trova(QStringLiteral("Rossi_Mario"), prima)).isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(stampa_pdf::pagine(stampato) >= 1, 20000);
        QFile::remove(stampato);

        const QString cartella = QFileInfo(anteprima->pdf()).absolutePath();
        anteprima->close();
        QTRY_VERIFY(!QFileInfo::exists(cartella));
    }

    // With a LibreOffice that has windows, "Modifica in LibreOffice" opens the filled contract there;
    // that stays open for the operator and ends with the program, leaving nothing behind. (The
    // LibreOffice here is headless: a folder with a window plugin stands in for a full install. A
    // headless one can end by itself at once while other LibreOffice runs are going on, so the stand-in
    // says how it was started instead of being looked for among the processes.)
    void editingInLibreOfficeEndsWithTheProgram()
    {
        QTemporaryDir conFinestre;
        {
            QFile script(conFinestre.filePath(QStringLiteral("soffice")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The stand-in notes how it was started: a headless LibreOffice may end by itself before it
            // is looked for.
            script.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/avviato\"\nexec " +
                         stampa_pdf::soffice().toUtf8() + " \"$@\"\n");
            script.close();
            QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
            QFile plugin(conFinestre.filePath(QStringLiteral("libvclplug_genlo.so")));
            QVERIFY(plugin.open(QIODevice::WriteOnly));
        }
        wp::setProgramma(conFinestre.filePath(QStringLiteral("soffice")));
        wp::setArgomentiMostra({QStringLiteral("--headless")});
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        opzioni(w, false, false, false, false);
        test::child<QPushButton>(&w, "Command2")->click();
        auto *anteprima = w.findChild<ui::Anteprima_documento *>(QStringLiteral("Anteprima_documento"));
        QVERIFY2(anteprima, "nessuna finestra di anteprima");
        auto *modifica = test::child<QPushButton>(anteprima, "cmdModifica");
        QCOMPARE(modifica->text(), QStringLiteral("Modifica in LibreOffice"));
        modifica->click();
        QCOMPARE(MB::shownTexts(), QStringList());
        QVERIFY(!platform::processes::running().isEmpty());
        // Started on the filled contract in its work folder (the conversions of the preview went
        // through the stand-in too: one line each).
        const QString avviato = conFinestre.filePath(QStringLiteral("avviato"));
        const auto avviatoPerModifica = [&] {
            QFile f(avviato);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            const QStringList righe = QString::fromUtf8(f.readAll()).split(u'\n');
            return std::any_of(righe.cbegin(), righe.cend(), [&](const QString &r) {
                return r.contains(QStringLiteral(" -n ")) && r.contains(m_lavoro.path());
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(avviatoPerModifica(), 10000);
        platform::processes::terminateStarted();
        QTRY_VERIFY_WITH_TIMEOUT(stampa_pdf::processiCon(m_lavoro.path()).isEmpty(), 10000);
    }

    void attachmentToTheMailWindow()
    {
        rental::aggiungiAllegato(db(), m_contratto, QDate(2024, 3, 1), QStringLiteral("/tmp/contratto.pdf"));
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
