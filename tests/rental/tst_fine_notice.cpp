// Fine notices: which contract had the vehicle on a day or has a plate, the name a saved notice may
// take, and the notice made for real from the list's pop-up menu: saved as "NAME (ROW).doc" in
// Allegati and attached, or written as a PDF read back with pdftotext.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/rental/contratti_campione.h"
#include "tests/rental/stampa_pdf.h"

#include "platform/processes.h"
#include "platform/word_processor.h"
#include "rental/aggiugi_a_volo.h"
#include "rental/carica_noleggi.h"
#include "rental/contract_list.h"
#include "rental/fine_notice.h"
#include "ui/anteprima_documento.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace campione;
using namespace rental::lista;
using MB = ui::MessageBox;
using rental::Carica_noleggi;

class TestFineNotice : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    QTemporaryDir m_lavoro;
    // Abate: out 1 March, still out. Bianchi: out 2 March, back 4 March. Conti: out and back on
    // 5 March. Donati: out 10 March on Bianchi's vehicle, still out. Esposito: out 20 March, the
    // contract extended the same day and the vehicle back on 25 March; Ferri: out 28 March on the
    // same vehicle, back 29 March.
    qint64 m_abate = 0;

    static QStringList clienti(const Lista &l)
    {
        QStringList out;
        for (int r = 0; r < l.griglia.righe; ++r)
            out << l.griglia.testo(r, ColCliente);
        return out;
    }

    static qint64 contratto(const QString &nome, qint64 veicolo, QDate uscita, QDate rientro)
    {
        const qint64 id = noleggio(cliente(nome), veicolo, uscita.day());
        if (rientro.isValid())
            rental::consegnaVeicolo(db(), id, rientro, QTime(17, 0), QStringLiteral("ok"));
        return id;
    }

    // Right button on the first row, then "Riempi Modulo Multa"; `heading` fills the window.
    static bool multa(Carica_noleggi &w, const std::function<void(rental::Aggiugi_a_volo *)> &heading)
    {
        test::NextModal<rental::Aggiugi_a_volo> modal([&](rental::Aggiugi_a_volo *dlg) { heading(dlg); });
        auto *g = test::child<ui::FlexGrid>(&w, "MSFlexGrid1");
        QTimer::singleShot(0, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menu->setActiveAction(menu->findChild<QAction *>(QStringLiteral("mnuMulta")));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        const QPoint p = g->visualRect(g->grid()->index(0, 1)).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, g->viewport()->mapToGlobal(p));
        QApplication::sendEvent(g->viewport(), &e);
        return modal.seen();
    }

    static void intestazione(rental::Aggiugi_a_volo *dlg, int uscita)
    {
        const QStringList testi = {QStringLiteral("polizia locale"), QStringLiteral("V/123"),
                                   QStringLiteral("p-77"),           QStringLiteral("15032024"),
                                   QStringLiteral("firenze"),        QStringLiteral("20032024")};
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(test::child<QLineEdit>(dlg, QStringLiteral("Text1(%1)").arg(i)), testi.at(i));
        test::child<QRadioButton>(dlg, QStringLiteral("Option1(%1)").arg(uscita))->setChecked(true);
        test::child<QPushButton>(dlg, "Conferma")->click();
    }

private slots:
    void initTestCase() { platform::wp::setCartellaLavoro(m_lavoro.path()); }

    void init()
    {
        MB::clearShown();
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        const qint64 v1 = veicolo(QStringLiteral("Fiat"), QStringLiteral("Punto"), QStringLiteral("AB123CD"));
        const qint64 v2 = veicolo(QStringLiteral("Opel"), QStringLiteral("Corsa"), QStringLiteral("EF456GH"));
        const qint64 v3 =
            veicolo(QStringLiteral("Ford"), QStringLiteral("Fiesta"), QStringLiteral("IL789MN"));
        m_abate = contratto(QStringLiteral("Abate Luca"), v1, QDate(2024, 3, 1), {});
        contratto(QStringLiteral("Bianchi Anna"), v2, QDate(2024, 3, 2), QDate(2024, 3, 4));
        contratto(QStringLiteral("Conti Pia"), v3, QDate(2024, 3, 5), QDate(2024, 3, 5));
        contratto(QStringLiteral("Donati Ezio"), v2, QDate(2024, 3, 10), {});
        const qint64 v4 =
            veicolo(QStringLiteral("Lancia"), QStringLiteral("Ypsilon"), QStringLiteral("OP012QR"));
        const qint64 esteso = contratto(QStringLiteral("Esposito Rita"), v4, QDate(2024, 3, 20), {});
        rental::Contratto proroga = *rental::leggiContratto(db(), esteso);
        proroga.rientroPattuito = QDateTime(QDate(2024, 3, 25), QTime(18, 0));
        const qint64 seguente = rental::prolungaContratto(db(), esteso, proroga, {});
        rental::consegnaVeicolo(db(), seguente, QDate(2024, 3, 25), QTime(17, 0), QStringLiteral("ok"));
        contratto(QStringLiteral("Ferri Ugo"), v4, QDate(2024, 3, 28), QDate(2024, 3, 29));
    }

    void cleanup()
    {
        platform::processes::terminateStarted();
        m_env.reset();
    }

    // The contract that had the vehicle on the day: out on or before it and back on or after it, or
    // still out. A rental in progress on that day is found (it left before and came back after).
    void dateSearch_data()
    {
        QTest::addColumn<QDate>("giorno");
        QTest::addColumn<QStringList>("attesi");
        QTest::newRow("in progress that day")
            << QDate(2024, 3, 3) << QStringList{"Abate Luca", "Bianchi Anna"};
        QTest::newRow("came back that day") << QDate(2024, 3, 4) << QStringList{"Abate Luca", "Bianchi Anna"};
        QTest::newRow("out and back that day") << QDate(2024, 3, 5) << QStringList{"Abate Luca", "Conti Pia"};
        QTest::newRow("two still out") << QDate(2024, 3, 10) << QStringList{"Abate Luca", "Donati Ezio"};
        QTest::newRow("before every rental") << QDate(2024, 2, 28) << QStringList{};
        // The extended contract (closed, no return date) gives way to its extension: one row for
        // the rental, none once the vehicle is back, and none when the vehicle is out with another.
        QTest::newRow("extended, out on the extension")
            << QDate(2024, 3, 22) << QStringList{"Abate Luca", "Donati Ezio", "Esposito Rita"};
        QTest::newRow("extension back") << QDate(2024, 3, 26) << QStringList{"Abate Luca", "Donati Ezio"};
        QTest::newRow("extended vehicle with its next customer")
            << QDate(2024, 3, 28) << QStringList{"Abate Luca", "Donati Ezio", "Ferri Ugo"};
    }

    void dateSearch()
    {
        QFETCH(QDate, giorno);
        QFETCH(QStringList, attesi);
        QCOMPARE(clienti(contrattiPerDataMulta(db(), giorno)), attesi);
    }

    void plateSearchIsExact_data()
    {
        QTest::addColumn<QString>("targa");
        QTest::addColumn<QStringList>("attesi");
        QTest::newRow("every contract of the vehicle")
            << "EF456GH" << QStringList{"Bianchi Anna", "Donati Ezio"};
        QTest::newRow("a fragment finds nothing") << "EF456" << QStringList{};
        QTest::newRow("an apostrophe is just a character") << "EF'456" << QStringList{};
    }

    void plateSearchIsExact()
    {
        QFETCH(QString, targa);
        QFETCH(QStringList, attesi);
        QCOMPARE(clienti(contrattiPerTargaMulta(db(), targa)), attesi);
    }

    void searchTabsInTheList()
    {
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        auto *g = test::child<ui::FlexGrid>(&w, "MSFlexGrid1");
        test::child<QTabWidget>(&w, "TabRicerca")->setCurrentIndex(1);
        test::child<QLineEdit>(&w, "Text2")->setText(QStringLiteral("04/03/2024"));
        test::child<QPushButton>(&w, "Command5")->click();
        QCOMPARE(g->rows(), 3);
        // The returned contract is marked "*", the open one not; the counters follow the rows.
        QCOMPARE(g->textMatrix(1, ColMarcatore), QString());
        QCOMPARE(g->textMatrix(2, ColMarcatore), QStringLiteral("*"));
        QCOMPARE(test::child<QLabel>(&w, "Label1(0)")->text(), QStringLiteral("2"));
        QCOMPARE(test::child<QLabel>(&w, "Label1(2)")->text(), QStringLiteral("1"));

        test::child<QLineEdit>(&w, "Text2")->setText(QStringLiteral("01/01/2020"));
        test::child<QPushButton>(&w, "Command5")->click();
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("NESSUNA ELEMENTO TROVATO!")});
        QCOMPARE(g->rows(), 1);
    }

    void nameOfASavedNotice_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("rifiuto"); // part of the reason, "" = accepted
        QTest::newRow("name and surname") << "Rossi Mario"
                                          << "";
        QTest::newRow("accents and apostrophe") << "D'Angelo Nicolò"
                                                << "";
        QTest::newRow("slash") << "multe/Rossi"
                               << "barre";
        QTest::newRow("backslash") << "multe\\Rossi"
                                   << "barre";
        QTest::newRow("parent folder") << ".."
                                       << "\"..\"";
        QTest::newRow("absolute path") << "/etc/passwd"
                                       << "barre";
        QTest::newRow("colon") << "Rossi: verbale"
                               << "\":\"";
        QTest::newRow("question mark") << "Rossi?"
                                       << "\"?\"";
        QTest::newRow("control character") << "Rossi\tMario"
                                           << "controllo";
        QTest::newRow("leading space") << " Rossi"
                                       << "spazio";
        QTest::newRow("trailing dot") << "Rossi."
                                      << "punto";
        QTest::newRow("only spaces") << "   "
                                     << "vuoto";
        // The limit is in bytes of the file name, not in characters: "è" takes two, "€" three.
        QTest::newRow("longest plain name") << QString(200, u'a') << "";
        QTest::newRow("too long") << QString(201, u'a') << "troppo lungo";
        QTest::newRow("longest accented name") << QString(100, u'è') << "";
        QTest::newRow("accented, one too many") << QString(101, u'è') << "troppo lungo";
        QTest::newRow("120 euro signs") << QString(120, u'€') << "troppo lungo";
    }

    void nameOfASavedNotice()
    {
        QFETCH(QString, nome);
        QFETCH(QString, rifiuto);
        const QString r = rental::multa::controllaNome(nome);
        if (rifiuto.isEmpty())
            QCOMPARE(r, QString());
        else
            QVERIFY2(r.contains(rifiuto), qPrintable(r));
    }

    // Every name the check lets through can be written as a file, with the largest row and contract
    // number in its full name.
    void acceptedNamesMakeFiles_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("plain") << QString(200, u'a');
        QTest::newRow("accented") << QString(100, u'è');
        QTest::newRow("euro signs and letters") << QString(66, u'€') + QStringLiteral("ab");
    }

    void acceptedNamesMakeFiles()
    {
        QFETCH(QString, nome);
        QCOMPARE(rental::multa::controllaNome(nome), QString());
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Allegati")));
        QFile f(
            rental::multa::percorsoSalvataggio(dir.path(), nome, 999999, std::numeric_limits<qint64>::max()));
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
    }

    // "Salva ed abbina al contartto": a refused name is asked again, the notice is saved as
    // "NAME (ROW) contratto ID.doc" in Allegati and listed first among the contract's attachments.
    void savedAndAttached()
    {
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        auto *g = test::child<ui::FlexGrid>(&w, "MSFlexGrid1");
        const qint64 id = g->textMatrix(1, ColIdNoleggio).toLongLong();
        rental::aggiungiAllegato(db(), id, QDate(2020, 1, 1), QStringLiteral("/tmp/vecchio.pdf"));
        ui::InputBox::setNextAnswers({QStringLiteral("..Rossi"), QStringLiteral("Rossi Mario")});
        QVERIFY(multa(w, [](rental::Aggiugi_a_volo *d) { intestazione(d, 3); }));
        const QString atteso =
            m_env->programFolder() + QStringLiteral("Allegati/Rossi Mario (1) contratto %1.doc").arg(id);
        QFile f(atteso);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(atteso));
        QCOMPARE(f.read(4), QByteArray("\xD0\xCF\x11\xE0")); // a Word 97 file
        QCOMPARE(MB::shown().size(), 2);
        QVERIFY(MB::shown().at(0).text.contains(QStringLiteral("\"..\"")));
        QCOMPARE(MB::shown().at(1).text, QStringLiteral("Salvataggio effettuato"));
        const auto allegati = rental::caricaAllegati(db(), id);
        QCOMPARE(allegati.size(), 2);
        QCOMPARE(allegati.at(0).percorso, atteso);
        QCOMPARE(test::child<ui::FlexGrid>(&w, "MSFlexGrid3")->textMatrix(1, 2), atteso);

        // The same name again: the file is not replaced without a Yes; No asks the name again, and
        // cancelling then attaches nothing.
        MB::clearShown();
        const QDateTime scritto = QFileInfo(atteso).lastModified();
        ui::InputBox::setNextAnswers({QStringLiteral("Rossi Mario"), QString()});
        MB::setNextAnswers({MB::No});
        QVERIFY(multa(w, [](rental::Aggiugi_a_volo *d) { intestazione(d, 3); }));
        QVERIFY(MB::shown().at(0).text.startsWith(QStringLiteral("IL FILE ESISTE GIÀ")));
        QCOMPARE(QFileInfo(atteso).lastModified(), scritto);
        QCOMPARE(rental::caricaAllegati(db(), id).size(), 2);

        // Replaced with a Yes: the contract still lists the file once.
        MB::clearShown();
        ui::InputBox::setNextAnswers({QStringLiteral("Rossi Mario")});
        MB::setNextAnswers({MB::Yes});
        QVERIFY(multa(w, [](rental::Aggiugi_a_volo *d) { intestazione(d, 3); }));
        QCOMPARE(MB::shownTexts().last(), QStringLiteral("Salvataggio effettuato"));
        QCOMPARE(rental::caricaAllegati(db(), id).size(), 2);

        // Another contract in the list's first row, the same name: its own file, nothing to replace,
        // and the first contract's notice untouched.
        MB::clearShown();
        auto *targa = test::child<QLineEdit>(&w, "Text3");
        targa->setText(QStringLiteral("EF456GH"));
        test::child<QPushButton>(&w, "Command6")->click();
        const qint64 altro = g->textMatrix(1, ColIdNoleggio).toLongLong();
        QVERIFY(altro != id);
        const QDateTime primo = QFileInfo(atteso).lastModified();
        ui::InputBox::setNextAnswers({QStringLiteral("Rossi Mario")});
        QVERIFY(multa(w, [](rental::Aggiugi_a_volo *d) { intestazione(d, 3); }));
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("Salvataggio effettuato")});
        QCOMPARE(QFileInfo(atteso).lastModified(), primo);
        const auto suoi = rental::caricaAllegati(db(), altro);
        QCOMPARE(suoi.size(), 1);
        QVERIFY(suoi.at(0).percorso != atteso);
        QVERIFY(QFileInfo::exists(suoi.at(0).percorso));
        QCOMPARE(rental::allegatiDelFile(db(), atteso).size(), 1);
    }

    void pdfOfTheNotice()
    {
        const QString mancano = stampa_pdf::strumentiMancanti();
        QVERIFY2(mancano.isEmpty(), qPrintable(QStringLiteral("mancano: ") + mancano));
        db().run(QStringLiteral(
            "UPDATE Anagrafica_Cliente SET Patente_N = 'U1234567', Rilasciata_da = 'mctc roma', "
            "Il = '2015-06-01', Scadenza_patente = '2030-06-01'"));
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("multa.pdf"));
        ui::FileDialog::setNextAnswers({pdf});
        QVERIFY(multa(w, [](rental::Aggiugi_a_volo *d) { intestazione(d, 1); }));
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("Salvato in ") + pdf});
        const QString testo = stampa_pdf::testoPdf(pdf);
        QVERIFY2(!testo.contains(QStringLiteral("%%")), qPrintable(testo));
        for (const char *v : {"ABATE LUCA", "NAPOLI", "12/05/1980", "ROMA", "VIA ROMA 1", "POLIZIA LOCALE",
                              "V/123", "P-77", "15/03/2024", "FIRENZE", "20/03/2024", "RSSMRA80E12H501X",
                              "U1234567", "MCTC ROMA", "01/06/2015", "01/06/2030."})
            QVERIFY2(testo.contains(QString::fromUtf8(v)), v);
        // Nothing is attached for a PDF.
        QCOMPARE(rental::caricaAllegati(db(), m_abate).size(), 0);
    }

    // "Anteprima": the notice as the PDF that would print, in the program's own window (the word
    // processor installed here has no window to show it in). Nothing is attached.
    void previewOfTheNotice()
    {
        const QString mancano = stampa_pdf::strumentiMancanti();
        QVERIFY2(mancano.isEmpty(), qPrintable(QStringLiteral("mancano: ") + mancano));
        Carica_noleggi w;
        QVERIFY(test::showActive(&w));
        QVERIFY(multa(w, [](rental::Aggiugi_a_volo *d) { intestazione(d, 2); }));
        QCOMPARE(MB::shownTexts(), QStringList());
        auto *anteprima = w.findChild<ui::Anteprima_documento *>(QStringLiteral("Anteprima_documento"));
        QVERIFY2(anteprima, "nessuna finestra di anteprima");
        QVERIFY(anteprima->isVisible());
        QVERIFY(anteprima->documentoPdf()->pageCount() > 0);
        QVERIFY(stampa_pdf::testoPdf(anteprima->pdf()).contains(QStringLiteral("POLIZIA LOCALE")));
        QVERIFY(anteprima->windowTitle().contains(QStringLiteral("Comunicazione")));
        QCOMPARE(rental::caricaAllegati(db(), m_abate).size(), 0);
    }
};

QTEST_MAIN(TestFineNotice)
#include "tst_fine_notice.moc"
