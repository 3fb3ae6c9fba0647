// The invoice of a rental contract: the payment method's code, the draft the contract gives (lines,
// reason, deposit), the question before invoicing a contract again, the created file attached to the
// contract and nothing written when the editor gives no file; then the whole step from the contract
// list and from the contract window through the real invoice editor.
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/rental/contratti_campione.h"

#include "app/shell/mdi_form1.h"
#include "app/shell/wiring.h"
#include "data/appstate.h"
#include "data/settings_files.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/invoice_party_store.h"
#include "rental/carica_noleggi.h"
#include "rental/contract_invoice.h"
#include "rental/contract_list.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/fattura_contratto.h"
#include "resources/tarvio_resources.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace campione;
using MB = ui::MessageBox;

// Each test slot, and each row of a data-driven slot, runs against a fresh TestEnv made in init()
// and torn down in cleanup(), so the ids below are those of that run's sample data. Message boxes,
// file dialogs and the invoice editor hook are swapped for queued answers and lambdas so no window
// waits for a person.
class TestContractInvoice : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // Created once for the whole test object, so it outlives single slots; most tests only store
    // paths from it in the attachment table, and only dallaListaAlFileAllegato has a file really
    // written there.
    QTemporaryDir m_out;
    // Filled by init() for every slot and row: the sample customer and the vehicle of the returned
    // contract.
    qint64 m_rossi = 0, m_punto = 0;
    qint64 m_aperto = 0, m_reso = 0; // an open contract and a returned one

    // The editor as the operator completes it: the issuer's VAT number and the customer's postcode
    // (the rental registry has none), then "Crea fattura" saving to `path`.
    static void creaNelEditor(invoicing::FatturaElettronica *ed, const QString &path)
    {
        // The same VAT number is typed both as transmitter code and as issuer VAT number.
        ed->c().codiceTrasmittente->setText(QStringLiteral("01234567890"));
        ed->c().cedentePartitaIva->setText(QStringLiteral("01234567890"));
        ed->c().cedenteIndirizzo->setText(QStringLiteral("VIA ROMA 1"));
        ed->c().cedenteCap->setText(QStringLiteral("20100"));
        ed->c().cedenteComune->setText(QStringLiteral("MILANO"));
        ed->c().cessionarioCap->setText(QStringLiteral("00100"));
        // The answer must be queued before crea_fattura, because the save dialog is opened inside
        // that call and takes the next queued path instead of asking.
        ui::FileDialog::setNextAnswers({path});
        ed->crea_fattura();
    }

private slots:
    // Qt Test calls this before every slot and every data row, so each row starts from the same
    // two contracts.
    void init()
    {
        tarvio::initResources();
        // Forgets the boxes recorded so far, so MB::shown() in a test counts only that test's
        // boxes.
        MB::clearShown();
        m_env = std::make_unique<TestEnv>();
        // Stops the slot at once when the environment could not be built, with its error as the
        // message.
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        QVERIFY(m_out.isValid());
        // Seeds the two progressive counters read from the program's ini files; the file expected
        // in dallaListaAlFileAllegato carries the same 00007.
        QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("Config.ini")),
                                          QStringLiteral("Prog_Invio"), QStringLiteral("progressivo"),
                                          QStringLiteral("7")));
        QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("prog_fat.ini")),
                                          QStringLiteral("Prog_Fattura_elettronica"),
                                          QStringLiteral("Numero_Fattura_elettronica"),
                                          QStringLiteral("12")));
        // Sample records through the campione helpers; the expected dates, amounts, deposit and
        // fiscal code in bozzaDelContratto are those of these records.
        m_rossi = cliente(QStringLiteral("Rossi Mario"));
        m_punto = veicolo(QStringLiteral("Fiat"), QStringLiteral("Punto"), QStringLiteral("AB123CD"));
        const qint64 corsa =
            veicolo(QStringLiteral("Opel"), QStringLiteral("Corsa"), QStringLiteral("EF456GH"));
        // The returned contract is closed by restituisci before the open one is made, so m_reso
        // has an actual return date and m_aperto has none.
        m_reso = noleggio(m_rossi, m_punto);
        restituisci(m_reso);
        m_aperto = noleggio(m_rossi, corsa, 5);
    }

    // Clears every injected answer and the editor hook so that no lambda capturing a finished
    // slot's locals is called by the next slot; the environment goes last.
    void cleanup()
    {
        rental::setApriFattura({});
        MB::setNextAnswers({});
        ui::FileDialog::setNextAnswers({});
        m_env.reset();
    }

    // The code follows the spoken method without regard to case or surrounding blanks; an empty
    // result stands for a method the operator must be asked about.
    void modalitaPagamento_data()
    {
        QTest::addColumn<QString>("pagamento");
        QTest::addColumn<QString>("codice");
        QTest::newRow("contanti") << "contanti"
                                  << "MP01";
        QTest::newRow("Contanti, any case and blanks") << "  CONTANTI "
                                                       << "MP01";
        QTest::newRow("carta") << "carta"
                               << "MP08";
        QTest::newRow("carta di credito") << "Carta di credito"
                                          << "MP08";
        QTest::newRow("bancomat") << "Bancomat"
                                  << "MP08";
        QTest::newRow("bonifico") << "Bonifico"
                                  << "MP05";
        QTest::newRow("assegno: asked") << "assegno"
                                        << "";
        QTest::newRow("empty: asked") << ""
                                      << "";
        // A word that merely begins with "carta" is not taken as a card payment, so the match is
        // on whole words, not prefixes.
        QTest::newRow("cartacarbone is no card") << "cartacarbone"
                                                 << "";
    }
    void modalitaPagamento()
    {
        QFETCH(QString, pagamento);
        QFETCH(QString, codice);
        // Each row's input is fetched by column name and compared with the code expected for it.
        QCOMPARE(rental::codicePagamento(pagamento), codice);
    }

    // The returned contract: its period ends at the real return, 1 to 4 March giving 3 days at
    // 45,50, and its extras of 10 euros make a second line of quantity 1.
    void bozzaDelContratto()
    {
        const auto b = rental::bozzaFattura(db(), m_reso);
        QVERIFY(b);
        QCOMPARE(b->targa, QStringLiteral("AB123CD"));
        QCOMPARE(b->dal, QDate(2024, 3, 1));
        QCOMPARE(b->al, QDate(2024, 3, 4)); // the actual return
        QCOMPARE(b->causale,
                 QStringLiteral("Noleggio contratto n. %1, veicolo AB123CD, dal 01/03/2024 al 04/03/2024")
                     .arg(m_reso));
        QCOMPARE(b->righe.size(), 2);
        QCOMPARE(b->righe.at(0).quantita, 3);
        QCOMPARE(b->righe.at(0).prezzoUnitario, data::Money::fromCents(4550));
        QCOMPARE(b->righe.at(1),
                 (rental::RigaBozza{QStringLiteral("Spese accessorie"), 1, data::Money::fromEuros(10)}));
        QCOMPARE(b->modalita, QStringLiteral("MP01"));
        QCOMPARE(b->codiceFiscale, QStringLiteral("RSSMRA80E12H501X"));
        QCOMPARE(b->deposito, data::Money::fromEuros(300));
        // An open contract runs to its agreed return.
        QCOMPARE(rental::bozzaFattura(db(), m_aperto)->al, QDate(2024, 3, 8));
        // An id with no contract gives an empty optional rather than a draft.
        QVERIFY(!rental::bozzaFattura(db(), 9999));
    }

    // The invoice describes the rental from its exit to the agreed return, or to the actual one once
    // the vehicle is back; the days are the contract's, one at least.
    void periodoDellaFattura_data()
    {
        QTest::addColumn<QDate>("uscita");
        QTest::addColumn<QDate>("pattuito");
        QTest::addColumn<int>("giorni");
        QTest::addColumn<QString>("fine"); // "aperto", "reso DATE" (dd/MM/yyyy) or "prolungato"
        QTest::addColumn<QString>("periodo");
        QTest::addColumn<int>("quantita");
        QTest::newRow("open: to the agreed return")
            << QDate(2026, 12, 13) << QDate(2026, 12, 16) << 3 << "aperto"
            << "dal 13/12/2026 al 16/12/2026" << 3;
        QTest::newRow("returned on time")
            << QDate(2026, 12, 13) << QDate(2026, 12, 16) << 3 << "reso 16/12/2026"
            << "dal 13/12/2026 al 16/12/2026" << 3;
        QTest::newRow("returned early, the same day: the days agreed")
            << QDate(2026, 12, 13) << QDate(2026, 12, 16) << 3 << "reso 13/12/2026"
            << "dal 13/12/2026 al 16/12/2026" << 3;
        QTest::newRow("returned late: to the actual return")
            << QDate(2026, 12, 13) << QDate(2026, 12, 16) << 3 << "reso 18/12/2026"
            << "dal 13/12/2026 al 18/12/2026" << 3;
        QTest::newRow("closed by an extension: to its agreed return")
            << QDate(2026, 12, 13) << QDate(2026, 12, 16) << 3 << "prolungato"
            << "dal 13/12/2026 al 16/12/2026" << 3;
        QTest::newRow("same day: one day") << QDate(2026, 12, 13) << QDate(2026, 12, 13) << 1 << "aperto"
                                           << "dal 13/12/2026 al 13/12/2026" << 1;
    }
    void periodoDellaFattura()
    {
        QFETCH(QDate, uscita);
        QFETCH(QDate, pattuito);
        QFETCH(int, giorni);
        QFETCH(QString, fine);
        QFETCH(QString, periodo);
        QFETCH(int, quantita);
        // A new vehicle per row, so the plate in the texts is always ZZ999ZZ whatever init
        // created.
        const qint64 v =
            veicolo(QStringLiteral("Lancia"), QStringLiteral("Ypsilon"), QStringLiteral("ZZ999ZZ"));
        rental::Contratto c;
        c.idCliente = m_rossi;
        c.idVeicolo = v;
        c.dataUscita = uscita;
        c.oraUscita = QTime(9, 0);
        c.rientroPattuito = QDateTime(pattuito, QTime(18, 0));
        c.tariffa = data::Money::fromEuros(40);
        c.perGiorni = giorni;
        c.totale = data::Money::fromEuros(40 * giorni);
        c.serbatoio = QStringLiteral("4/4");
        // The contract is saved first; the rows that end it then change its state through the
        // usual calls or the table.
        const qint64 id = rental::nuovoContratto(db(), c);
        // "reso " is five characters, so mid(5) leaves only the dd/MM/yyyy return date.
        if (fine.startsWith(QLatin1String("reso ")))
            rental::consegnaVeicolo(db(), id, QDate::fromString(fine.mid(5), QStringLiteral("dd/MM/yyyy")),
                                    QTime(17, 0), QString());
        else if (fine == QLatin1String("prolungato"))
            db().run(QStringLiteral("UPDATE Noleggio_Veicolo SET Consegnata = -1 WHERE Id_Noleggio = ?"),
                     {id});
        const auto b = rental::bozzaFattura(db(), id);
        QVERIFY(b);
        // The reason is a fixed prefix with contract id and plate, followed by the period of the
        // row.
        QCOMPARE(b->causale, QStringLiteral("Noleggio contratto n. %1, veicolo ZZ999ZZ, ").arg(id) + periodo);
        // The first line repeats the period and the day count; the count stays the contract's days
        // even for a late return, e.g. 13 to 18 December still bills 3.
        QCOMPARE(b->righe.at(0).descrizione,
                 QStringLiteral("Noleggio Lancia Ypsilon targa ZZ999ZZ %1 (giorni %2)")
                     .arg(periodo)
                     .arg(quantita));
        QCOMPARE(b->righe.at(0).quantita, qint64(quantita));
    }

    // The excess-kilometre charge added at the return is billed on its own line, taken out of the
    // extras, when the contract's readings give that charge; a charge they no longer give stays inside.
    void eccedenzaKmSuUnaRiga_data()
    {
        QTest::addColumn<qint64>("percorsi");
        QTest::addColumn<QString>("perKm");
        QTest::addColumn<qint64>("addebito"); // euros recorded as added to the extras
        QTest::addColumn<QStringList>("righe");
        QTest::addColumn<QList<qint64>>("importi"); // euros, line by line after the rental
        // 2 days with 100 km included each allow 200 km, so 320 driven leaves 120 over; 120 × 0,25
        // gives the 30 recorded, which moves to its own line and leaves 15 in the extras.
        QTest::newRow("120 km at 0,25")
            << qint64(320) << "0,25" << qint64(30)
            << QStringList{"Spese accessorie", "Km eccedenti: 120 km × 0,25"} << QList<qint64>{15, 30};
        // 300 − 200 = 100 km over, at 10% of the 40-euro tariff, i.e. 4 euros a km, gives 400,
        // matching the recorded charge.
        QTest::newRow("a percentage of the tariff")
            << qint64(300) << "10%" << qint64(400)
            << QStringList{"Spese accessorie", "Km eccedenti: 100 km × 10% della tariffa giornaliera"}
            << QList<qint64>{15, 400};
        // 250 − 200 = 50 km gives 12,50, not the 30 recorded, so nothing is split off and the
        // extras stay 15 + 30 = 45 on one line.
        QTest::newRow("readings that no longer give the charge: one line")
            << qint64(250) << "0,25" << qint64(30) << QStringList{"Spese accessorie"} << QList<qint64>{45};
    }
    void eccedenzaKmSuUnaRiga()
    {
        QFETCH(qint64, percorsi);
        QFETCH(QString, perKm);
        QFETCH(qint64, addebito);
        QFETCH(QStringList, righe);
        QFETCH(QList<qint64>, importi);
        rental::Contratto c;
        c.idCliente = m_rossi;
        c.idVeicolo = veicolo(QStringLiteral("Lancia"), QStringLiteral("Ypsilon"), QStringLiteral("ZZ999ZZ"));
        c.dataUscita = QDate(2026, 12, 13);
        c.oraUscita = QTime(9, 0);
        c.rientroPattuito = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
        c.tariffa = data::Money::fromEuros(40);
        c.perGiorni = 2;
        c.franchigie.kmInclusi = 100;
        c.kmFinali = 10000 + percorsi;
        c.kmInizio = 10000;
        c.kmPercorsi = percorsi;
        c.franchigie.kmEccedenza = perKm;
        // The extras already contain the km charge, as they do after a return; the draft has to
        // take it back out when it bills it apart.
        c.speseAccessorie = data::Money::fromEuros(15 + addebito);
        c.addebitoKm = data::Money::fromEuros(addebito);
        c.serbatoio = QStringLiteral("4/4");
        const auto b = rental::bozzaFattura(db(), rental::nuovoContratto(db(), c));
        QVERIFY(b);
        QStringList descrizioni;
        QList<qint64> euro;
        // Starts at 1 to skip the rental line; every later line is expected with quantity 1.
        for (qsizetype i = 1; i < b->righe.size(); ++i) {
            descrizioni << b->righe.at(i).descrizione;
            // units() divided by 10000 gives whole euros for the amounts expected here.
            euro << b->righe.at(i).prezzoUnitario.units() / 10000;
            QCOMPARE(b->righe.at(i).quantita, qint64(1));
        }
        QCOMPARE(descrizioni, righe);
        QCOMPARE(euro, importi);
    }

    // Only an XML attachment, in either letter case, counts as an earlier invoice; a PDF does not.
    void riFatturazioneChiede_data()
    {
        QTest::addColumn<QString>("allegato"); // already attached, empty for none
        QTest::addColumn<int>("risposta");     // to the question, when asked
        QTest::addColumn<bool>("chiesto");
        QTest::addColumn<bool>("aperto"); // the editor was opened
        QTest::newRow("never invoiced: no question") << "" << int(MB::No) << false << true;
        QTest::newRow("only a PDF attached: no question") << "contratto.pdf" << int(MB::No) << false << true;
        QTest::newRow("invoiced, Yes: opened") << "IT01234567890_00003.xml" << int(MB::Yes) << true << true;
        QTest::newRow("invoiced, No: left alone")
            << "IT01234567890_00003.XML" << int(MB::No) << true << false;
    }
    void riFatturazioneChiede()
    {
        QFETCH(QString, allegato);
        QFETCH(int, risposta);
        QFETCH(bool, chiesto);
        QFETCH(bool, aperto);
        // A path is attached without any file being written; only its name matters to the check.
        if (!allegato.isEmpty())
            rental::aggiungiAllegato(db(), m_reso, QDate(2024, 3, 5), m_out.filePath(allegato));
        const QString creato = m_out.filePath(QStringLiteral("nuova.xml"));
        bool chiamato = false;
        // The fake editor returns the created path only when it is given the draft of m_reso, so a
        // draft of the wrong contract would show as nothing created.
        rental::setApriFattura([&](QWidget *, const rental::BozzaFattura &b) {
            chiamato = true;
            return b.idNoleggio == m_reso ? creato : QString();
        });
        // Counted before the step because some rows start with an attachment already present.
        const auto prima = rental::caricaAllegati(db(), m_reso).size();
        // Queued even for rows that ask nothing; an unused answer is cleared in cleanup.
        MB::setNextAnswers({MB::Button(risposta)});
        const QString attaccato = rental::fatturaContratto(nullptr, db(), m_reso);
        // The question is shown once, and only when the contract carries an XML, with the question
        // icon.
        QCOMPARE(MB::shown().size(), chiesto ? 1 : 0);
        if (chiesto)
            QCOMPARE(MB::shown().at(0).icon, MB::Question);
        QCOMPARE(chiamato, aperto);
        // The step returns the attached path, or an empty string when the operator said No.
        QCOMPARE(attaccato, aperto ? creato : QString());
        const auto allegati = rental::caricaAllegati(db(), m_reso);
        QCOMPARE(allegati.size(), prima + (aperto ? 1 : 0));
        if (aperto)
            QVERIFY(std::any_of(allegati.begin(), allegati.end(),
                                [&](const rental::Allegato &a) { return a.percorso == creato; }));
        // The contract counts as invoiced when it had an XML before or when the new file was
        // attached.
        QCOMPARE(rental::contrattoFatturato(db(), m_reso), aperto || chiesto);
    }

    // Before the editor opens: what stops the step, with its warning, or the draft, with the question
    // to ask first when the contract has been invoiced already.
    void preparazione_data()
    {
        QTest::addColumn<bool>("editore");
        QTest::addColumn<bool>("esiste");
        QTest::addColumn<QString>("allegato"); // already attached, empty for none
        QTest::addColumn<int>("esito");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<bool>("domanda");
        using E = rental::PreparazioneFattura::Esito;
        QTest::newRow("no editor") << false << true << "" << int(E::NonDisponibile)
                                   << "FATTURAZIONE NON DISPONIBILE" << false;
        QTest::newRow("contract gone")
            << true << false << "" << int(E::ContrattoNonTrovato) << "CONTRATTO NON TROVATO" << false;
        QTest::newRow("never invoiced") << true << true << "contratto.pdf" << int(E::Pronta) << "" << false;
        QTest::newRow("invoiced already")
            << true << true << "IT01234567890_00003.xml" << int(E::Pronta) << "" << true;
    }
    void preparazione()
    {
        QFETCH(bool, editore);
        QFETCH(bool, esiste);
        QFETCH(QString, allegato);
        QFETCH(int, esito);
        QFETCH(QString, messaggio);
        QFETCH(bool, domanda);
        // When no editor hook is set, cleanup has left it empty, which is what makes the step
        // unavailable.
        if (editore)
            rental::setApriFattura([](QWidget *, const rental::BozzaFattura &) { return QString(); });
        if (!allegato.isEmpty())
            rental::aggiungiAllegato(db(), m_reso, QDate(2024, 3, 5), m_out.filePath(allegato));
        // 9999 is an id with no contract in the fresh database.
        const qint64 id = esiste ? m_reso : 9999;
        const rental::PreparazioneFattura p = rental::preparaFattura(db(), id);
        QCOMPARE(int(p.esito), esito);
        QCOMPARE(p.messaggio, messaggio);
        // The question for a contract already invoiced names the contract id and is prepared but
        // not asked here.
        QCOMPARE(p.domanda, domanda ? QStringLiteral("IL CONTRATTO N. %1 E' GIA' STATO FATTURATO.\n"
                                                     "VUOI EMETTERE UN'ALTRA FATTURA?")
                                          .arg(m_reso)
                                    : QString());
        // A ready result carries the same draft that bozzaFattura builds for the contract.
        if (esito == int(rental::PreparazioneFattura::Esito::Pronta))
            QCOMPARE(p.bozza.causale, rental::bozzaFattura(db(), m_reso)->causale);
        QVERIFY(ui::MessageBox::shown().isEmpty()); // the logic asks nothing itself
    }

    // A file the archive refuses to attach: the operator is told where the created file is, nothing
    // is attached and the step gives no file.
    void fileCreatoMaNonAllegato()
    {
        const QString creato = m_out.filePath(QStringLiteral("nuova.xml"));
        // Makes every insert into Lega_PDF fail with the given message, so the attachment step
        // gets a database error.
        test::failingTrigger(db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("Lega_PDF"),
                             QStringLiteral("disco pieno"));
        // The attach call reports failure through its result only; the error starts with the
        // created path and then carries the database message.
        const rental::EsitoAllegatoFattura esito = rental::allegaFattura(db(), m_reso, creato);
        QVERIFY(!esito.allegato);
        const QString inizio =
            QStringLiteral("FATTURA CREATA MA NON ALLEGATA AL CONTRATTO:\n%1\n").arg(creato);
        QVERIFY2(esito.errore.startsWith(inizio) && esito.errore.contains(QStringLiteral("disco pieno")),
                 qPrintable(esito.errore));
        QVERIFY(MB::shown().isEmpty());

        // The same failure through the whole step: the editor's file is created but cannot be
        // attached.
        rental::setApriFattura([&](QWidget *, const rental::BozzaFattura &) { return creato; });
        QVERIFY(rental::fatturaContratto(nullptr, db(), m_reso).isEmpty());
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().at(0).icon, MB::Critical);
        QCOMPARE(MB::shown().at(0).title, QStringLiteral("Fattura"));
        // The critical box shows exactly the text the attach call produced, under the title
        // "Fattura".
        QCOMPARE(MB::shown().at(0).text, esito.errore);
        QVERIFY(rental::caricaAllegati(db(), m_reso).isEmpty());
    }

    // The warnings that stop the step, shown by the window's step as they were.
    void avvisiDelPassaggio()
    {
        // With no hook set, this call gives the first warning; the hook set next lets the second
        // call reach the contract lookup.
        QVERIFY(rental::fatturaContratto(nullptr, db(), m_reso).isEmpty());
        rental::setApriFattura(
            [](QWidget *, const rental::BozzaFattura &) { return QStringLiteral("x.xml"); });
        // The second warning, since 9999 has no contract.
        QVERIFY(rental::fatturaContratto(nullptr, db(), 9999).isEmpty());
        QCOMPARE(MB::shownTexts(), (QStringList{"FATTURAZIONE NON DISPONIBILE", "CONTRATTO NON TROVATO"}));
        for (const auto &m : MB::shown()) {
            QCOMPARE(m.icon, MB::Warning);
            QCOMPARE(m.title, QStringLiteral("Fattura"));
        }
        // Neither stopped step leaves an attachment behind.
        QVERIFY(rental::caricaAllegati(db(), 9999).isEmpty());
    }

    void editorChiusoNienteScritto()
    {
        // An empty path is how the editor says it was closed without creating a file.
        rental::setApriFattura([](QWidget *, const rental::BozzaFattura &) { return QString(); });
        QVERIFY(rental::fatturaContratto(nullptr, db(), m_reso).isEmpty());
        QVERIFY(rental::caricaAllegati(db(), m_reso).isEmpty());
        // With nothing attached, the contract is still not marked as invoiced.
        QVERIFY(!rental::contrattoFatturato(db(), m_reso));
    }

    // From the contract list's pop-up entry through the real editor: the customer is taken from the
    // rental registry (agreed), the file passes the checks, is attached, and the entry and the
    // contract window show the contract as invoiced.
    void dallaListaAlFileAllegato()
    {
        // The main window is built and wired as in the application before the list is used; the
        // test sets no editor hook of its own.
        app::shell::MDIForm1 main;
        app::shell::wireMainWindow(main);
        const QString path = m_out.filePath(QStringLiteral("IT01234567890_00007.xml"));
        QString causale;
        bool nuovoCliente = false;
        // The callback runs on the real editor once it is shown modally: it records the reason and
        // whether the customer is still to be added, then fills the fields and creates the file.
        auto modal = test::answerModal<invoicing::FatturaElettronica>([&](invoicing::FatturaElettronica *ed) {
            causale = ed->c().causale->toPlainText();
            nuovoCliente = bool(ed->clienteDaCreare());
            creaNelEditor(ed, path);
        });
        rental::Carica_noleggi w;
        // The list shows only the returned contract, one row.
        QCOMPARE(w.mostraContratti({m_reso}), 1);
        w.show();
        // The window must be active before the context menu can be opened on its grid.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Consumed by the question about adding the registry's customer to the invoice customers;
        // Yes is why trovaClienteFattura finds the fiscal code afterwards.
        MB::setNextAnswers({MB::Yes}); // add the customer to the invoice list
        QString voce;
        QVERIFY(popUp(w, [&](QMenu *m) {
            auto *a = m->findChild<QAction *>(QStringLiteral("mnuFattura"));
            // The entry exists and is enabled for a returned contract that has not been invoiced.
            QVERIFY(a && a->isEnabled());
            voce = a->text();
            m->setActiveAction(a);
            // Return on the active action triggers it from inside the menu, the way a person
            // would.
            QTest::keyClick(m, Qt::Key_Return);
        }));
        QVERIFY2(modal->answered(), qPrintable(modal->failure()));
        QCOMPARE(voce, QStringLiteral("Fattura"));
        QVERIFY(nuovoCliente);
        QVERIFY(causale.contains(QStringLiteral("AB123CD")));
        // On failure the texts of all boxes shown are printed, since an editor check would report
        // there why no file was saved.
        QVERIFY2(QFile::exists(path), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        const auto allegati = rental::caricaAllegati(db(), m_reso);
        QCOMPARE(allegati.size(), 1);
        QCOMPARE(allegati.at(0).percorso, path);
        QVERIFY(invoicing::trovaClienteFattura(db(), QStringLiteral("RSSMRA80E12H501X")));
        // The attachments grid shows the file at once.
        auto *files = w.findChild<ui::FlexGrid *>(QStringLiteral("MSFlexGrid3"));
        QVERIFY(files);
        // Two rows where the contract has one attachment, so the grid is refilled right after
        // attaching.
        QCOMPARE(files->rows(), 2);

        // The entry now says so, and a second invoice is asked for first (No: nothing opens).
        MB::clearShown();
        MB::setNextAnswers({MB::No});
        QVERIFY(popUp(w, [&](QMenu *m) {
            auto *a = m->findChild<QAction *>(QStringLiteral("mnuFattura"));
            voce = a->text();
            m->setActiveAction(a);
            QTest::keyClick(m, Qt::Key_Return);
        }));
        // The entry's text changes once the contract has an invoice.
        QVERIFY(voce.contains(QStringLiteral("fatturato")));
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY(MB::shown().at(0).text.contains(QStringLiteral("GIA' STATO FATTURATO")));
        // Answering No leaves the single attachment from the first round.
        QCOMPARE(rental::caricaAllegati(db(), m_reso).size(), 1);
    }

    void bottoneNellaFinestraContratto_data()
    {
        // One row each for an open contract, a returned one and a returned one already carrying an
        // XML.
        QTest::addColumn<bool>("reso");
        QTest::addColumn<bool>("fatturato");
        QTest::newRow("open contract: no button") << false << false;
        QTest::newRow("returned, not invoiced") << true << false;
        QTest::newRow("returned and invoiced") << true << true;
    }
    void bottoneNellaFinestraContratto()
    {
        QFETCH(bool, reso);
        QFETCH(bool, fatturato);
        const qint64 id = reso ? m_reso : m_aperto;
        // An attached XML path is enough to make the contract count as invoiced.
        if (fatturato)
            rental::aggiungiAllegato(db(), id, QDate(2024, 3, 5), m_out.filePath(QStringLiteral("f.xml")));
        rental::Dettaglio_noleggio w;
        // The contract is opened in Consegna mode.
        w.apriContratto(id, rental::Dettaglio_noleggio::Mode::Consegna, QString(), QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *bottone = w.findChild<QPushButton *>(QStringLiteral("cmdFattura"));
        auto *segno = w.findChild<QLabel *>(QStringLiteral("lblFatturato"));
        QVERIFY(bottone && segno);
        QCOMPARE(bottone->isVisible(), reso);
        QCOMPARE(segno->isVisible(), fatturato);
        // Only the returned, not yet invoiced contract goes on to press the button.
        if (!reso || fatturato)
            return;
        // Pressed: the editor's file is attached and the mark appears.
        const QString creato = m_out.filePath(QStringLiteral("g.xml"));
        rental::setApriFattura([&](QWidget *, const rental::BozzaFattura &) { return creato; });
        // The click runs the whole step before returning, so the attachment and the mark can be
        // checked right away.
        bottone->click();
        QCOMPARE(rental::caricaAllegati(db(), id).size(), 1);
        QVERIFY(segno->isVisible());
    }

private:
    // Opens the list's context menu on the first row and hands the menu to act; returns false when
    // no grid is found or no popup appeared.
    static bool popUp(rental::Carica_noleggi &w, const std::function<void(QMenu *)> &act)
    {
        auto *g = w.findChild<ui::FlexGrid *>(QStringLiteral("MSFlexGrid1"));
        if (!g)
            return false;
        bool seen = false;
        // The menu runs its own event loop inside sendEvent, so a zero timer started before the
        // event is what gets to act while the menu is open.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen = true;
            act(menu);
            // Closed if act left it open, so the menu's loop ends and sendEvent returns.
            if (menu->isVisible())
                menu->close();
        });
        timer.start(0);
        // Scrolled into view first so that the cell's centre lies inside the viewport the event is
        // sent to.
        const QModelIndex i = g->grid()->index(0, 1);
        g->scrollTo(i);
        const QPoint p = g->visualRect(i).center();
        // The event carries the point both in viewport coordinates and mapped to the screen, as a
        // real right click would.
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, g->viewport()->mapToGlobal(p));
        QApplication::sendEvent(g->viewport(), &e);
        return seen;
    }
};

// Builds the application object Qt Test needs for widgets and runs every private slot in turn.
QTEST_MAIN(TestContractInvoice)
#include "tst_contract_invoice.moc"
