// Two desks on one archive on the server: each is its own connection to the same database, as two
// copies of the program on two computers are. What one saves the other finds; the same free vehicle
// taken at the same moment by both is rented once; invoices issued at the same time never share a
// number or a progressive. Needs the PostgreSQL test server (skipped without one).
#include "customers/customer_store.h"
#include "data/appstate.h"
#include "data/database.h"
#include "data/settings_files.h"
#include "invoicing/contatori_store.h"
#include "invoicing/emissione_fattura.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/fattura_writer.h"
#include "invoicing/fattura_xml.h"
#include "rental/contract.h"
#include "rental/contract_store.h"
#include "resources/tarvio_resources.h"
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"
#include "tests/invoicing/fattura_campione.h"
#include "tests/rental/contratti_campione.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <barrier>
#include <memory>
#include <thread>

using namespace invoicing;

namespace {

// The other desk: a connection of its own to the archive the program's shared connection is open on.
// Made, used and closed in one thread, as Qt's database connections require.
std::unique_ptr<data::Database> altraPostazione()
{
    auto db = std::make_unique<data::Database>();
    db->openServer(data::Database::shared().server());
    return db;
}

rental::Contratto contratto(qint64 idCliente, qint64 idVeicolo)
{
    rental::Contratto c;
    c.idCliente = idCliente;
    c.idVeicolo = idVeicolo;
    c.dataUscita = QDate(2024, 3, 1);
    c.oraUscita = QTime(9, 30);
    c.kmInizio = 10000;
    c.rientroPattuito = QDateTime(QDate(2024, 3, 4), QTime(18, 30));
    c.tariffa = data::Money::fromEuros(45);
    c.perGiorni = 3;
    c.totale = data::Money::fromEuros(135);
    c.modalitaPagamento = QStringLiteral("Contanti");
    c.il = c.dataUscita;
    return c;
}

// What one desk did in one round of the race.
struct Esito
{
    qint64 id = 0;     // the contract saved
    QString rifiuto;   // or why it was refused
    QString eccezione; // anything else that went wrong
};

// One invoice a desk issued.
struct Emessa
{
    qint64 numero = 0;
    qint64 progressivo = 0;
    QString percorso;
};

QString leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString tra(const QString &testo, const QString &elemento)
{
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(elemento));
    return re.match(testo).captured(1);
}

void scriviIni(const char *file, const char *sezione, const char *chiave, const QString &valore)
{
    QVERIFY(data::settings::scriviIni(data::appstate::programFile(QString::fromLatin1(file)),
                                      QString::fromLatin1(sezione), QString::fromLatin1(chiave), valore));
}

// The editor filled with a customer and one line, so that "Crea fattura" gets to the file.
void compila(FatturaElettronica &ed)
{
    ed.c().codiceTrasmittente->setText(QStringLiteral("01234567890"));
    ed.c().cedentePartitaIva->setText(QStringLiteral("01234567890"));
    ed.c().cedenteDenominazione->setPlainText(QStringLiteral("TARVIO SRL"));
    ed.c().cedenteIndirizzo->setText(QStringLiteral("VIA ROMA 1"));
    ed.c().cedenteCap->setText(QStringLiteral("20100"));
    ed.c().cedenteComune->setText(QStringLiteral("MILANO"));
    ed.c().cessionarioPartitaIva->setText(QStringLiteral("09876543210"));
    ed.c().cessionarioDenominazione->setPlainText(QStringLiteral("BIANCHI SPA"));
    ed.c().cessionarioIndirizzo->setText(QStringLiteral("VIA VERDI 2"));
    ed.c().cessionarioCap->setText(QStringLiteral("00100"));
    ed.c().cessionarioComune->setText(QStringLiteral("ROMA"));
    ed.c().codiceDestinatario->setText(QStringLiteral("ABC1234"));
    ed.impostaRighe({{"NOLEGGIO", "1,00", "100,00", "100,00", "22.00"}});
    ed.ricalcola();
}

} // namespace

class TestDuePostazioni : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> m_env;

private slots:
    void initTestCase()
    {
        if (!test::testServer())
            test::skipWithoutServer();
        // Every TestEnv of this suite builds its archive on a fresh database of the test server.
        qputenv("TARVIO_TEST_ENGINE", "postgresql");
        tarvio::initResources();
        // The schema checker is made once, before any desk's thread asks for it.
        QVERIFY(xml::validaFatturaPA(fatturaXml(campione::fattura())).isEmpty());
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        QVERIFY(m_env->onServer());
    }
    void cleanupTestCase() { m_env.reset(); }
    // Each case starts from counters at 1 and a desk that never carried its own counters in.
    void init()
    {
        ui::MessageBox::clearShown();
        for (const char *file : {"Config.ini", "prog_fat.ini"})
            QFile::remove(data::appstate::programFile(QString::fromLatin1(file)));
        data::Database::shared().run(QStringLiteral("UPDATE contatori_fattura SET Valore = 1"));
    }

    void clienteVistoDallAltra();
    void stessoVeicoloStessoIstante();
    void fattureInsieme();
    void numeroPresoDallAltra();
    void contatoriDellaPostazione_data();
    void contatoriDellaPostazione();
};

void TestDuePostazioni::clienteVistoDallAltra()
{
    // Saved at the first desk, found at the second at once; changed there, read back here.
    customers::Cliente c;
    c.cliente = QStringLiteral("D'Angelo Mario");
    c.citta = QStringLiteral("Roma");
    const qint64 id = customers::nuovoCliente(data::Database::shared(), c);
    auto altra = altraPostazione();
    const customers::Righe trovati = customers::cercaClienti(*altra, QStringLiteral("d'angelo"));
    QCOMPARE(trovati.rows, 1);
    QCOMPARE(trovati.celle.at(customers::ColCliente), c.cliente);
    QCOMPARE(trovati.celle.at(customers::ColId).toLongLong(), id);

    c.id = id;
    c.citta = QStringLiteral("Napoli");
    customers::modificaCliente(*altra, c);
    const customers::Righe qui =
        customers::cercaClienti(data::Database::shared(), QStringLiteral("D'ANGELO"));
    QCOMPARE(qui.rows, 1);
    QCOMPARE(qui.celle.at(customers::ColCitta), QStringLiteral("Napoli"));
}

void TestDuePostazioni::stessoVeicoloStessoIstante()
{
    // Round after round both desks confirm a contract for the same free vehicle at the same moment:
    // one contract is saved, the other desk is told the vehicle is taken, and nothing of its
    // contract is left behind.
    const int giri = 25;
    const qint64 idCliente = campione::cliente(QStringLiteral("Rossi Mario"));
    QList<qint64> veicoli;
    for (int i = 0; i < giri; ++i)
        veicoli.append(campione::veicolo(QStringLiteral("Fiat"), QStringLiteral("Panda"),
                                         QStringLiteral("AB%1CD").arg(i, 3, 10, QLatin1Char('0'))));

    const int agendaPrima = campione::valore(QStringLiteral("SELECT count(*) FROM Agenda")).toInt();
    std::barrier via(2);
    QList<Esito> esiti[2];
    auto postazione = [&](int n) {
        esiti[n].resize(giri);
        std::unique_ptr<data::Database> db;
        try {
            db = altraPostazione();
        } catch (const data::EngineError &e) {
            esiti[n][0].eccezione = e.description();
        }
        for (int i = 0; i < giri; ++i) {
            via.arrive_and_wait();
            if (!db)
                continue;
            try {
                esiti[n][i].id = rental::nuovoContratto(*db, contratto(idCliente, veicoli.at(i)));
            } catch (const rental::Refused &r) {
                esiti[n][i].rifiuto = r.message();
            } catch (const std::exception &e) {
                esiti[n][i].eccezione = QString::fromUtf8(e.what());
            }
        }
    };
    std::thread primo(postazione, 0);
    std::thread secondo(postazione, 1);
    primo.join();
    secondo.join();

    for (int i = 0; i < giri; ++i) {
        const Esito &a = esiti[0].at(i);
        const Esito &b = esiti[1].at(i);
        QVERIFY2(a.eccezione.isEmpty() && b.eccezione.isEmpty(), qPrintable(a.eccezione + b.eccezione));
        QVERIFY2((a.id > 0) != (b.id > 0),
                 qPrintable(QStringLiteral("giro %1: %2 e %3").arg(i).arg(a.id).arg(b.id)));
        const Esito &rifiutato = a.id > 0 ? b : a;
        QVERIFY2(rifiutato.rifiuto.contains(QStringLiteral("GIA' IMPEGNATO")), qPrintable(rifiutato.rifiuto));
        QCOMPARE(campione::valore(
                     QStringLiteral("SELECT count(*) FROM Noleggio_Veicolo WHERE Id_Rel_Noleggio = ?"),
                     {veicoli.at(i)})
                     .toInt(),
                 1);
        QVERIFY(campione::impegnato(veicoli.at(i)));
    }
    // One calendar entry per saved contract, none for a refused one.
    QCOMPARE(campione::valore(QStringLiteral("SELECT count(*) FROM Agenda")).toInt(), agendaPrima + giri);
}

void TestDuePostazioni::fattureInsieme()
{
    // Both desks issue invoices at the same time into one shared folder, each taking the number and
    // the progressive it was shown and taking the next free number when told the shown one is gone.
    // No number or progressive is issued twice, none is skipped, and each file carries the
    // progressive of its name.
    const int perPostazione = 12;
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    std::barrier via(2);
    QList<Emessa> emesse[2];
    QString errori[2];
    auto postazione = [&](int n) {
        std::unique_ptr<data::Database> db;
        try {
            db = altraPostazione();
        } catch (const data::EngineError &e) {
            errori[n] = e.description();
        }
        // Reached by both desks whatever happened, so that one failing never leaves the other waiting.
        via.arrive_and_wait();
        if (!db)
            return;
        try {
            for (int i = 0; i < perPostazione; ++i) {
                FatturaDati d = campione::fattura();
                d.numeroDocumento = prossimoNumeroFattura(*db);
                d.progressivoInvio = prossimoProgressivo(*db);
                RisultatoCreazione r;
                for (int tentativo = 0; tentativo < 100; ++tentativo) {
                    r = creaFatturaInArchivio(*db, QDir(cartella.path()).filePath(nomeFileProposto(d)), d,
                                              false);
                    if (r.esito != EsitoCreazione::NumeroGiaUsato)
                        break;
                    d.numeroDocumento = r.numeroLibero;
                }
                if (r.esito != EsitoCreazione::Creata) {
                    errori[n] = QStringLiteral("fattura %1: esito %2").arg(i).arg(int(r.esito));
                    return;
                }
                emesse[n].append(
                    {numeroIniziale(d.numeroDocumento), numeroIniziale(d.progressivoInvio), r.percorso});
            }
        } catch (const data::EngineError &e) {
            errori[n] = e.description();
        } catch (const std::exception &e) {
            errori[n] = QString::fromUtf8(e.what());
        }
    };
    std::thread primo(postazione, 0);
    std::thread secondo(postazione, 1);
    primo.join();
    secondo.join();
    QVERIFY2(errori[0].isEmpty() && errori[1].isEmpty(), qPrintable(errori[0] + errori[1]));

    const int totale = 2 * perPostazione;
    QSet<qint64> numeri, progressivi;
    for (const QList<Emessa> &lista : emesse) {
        for (const Emessa &e : lista) {
            numeri.insert(e.numero);
            progressivi.insert(e.progressivo);
            const QString testo = leggi(e.percorso);
            QCOMPARE(tra(testo, QStringLiteral("Numero")).toLongLong(), e.numero);
            QCOMPARE(tra(testo, QStringLiteral("ProgressivoInvio")),
                     progressivoCinqueCifre(QString::number(e.progressivo)));
            QCOMPARE(QFileInfo(e.percorso).fileName(),
                     QStringLiteral("IT01234567890_%1.xml").arg(e.progressivo, 5, 10, QLatin1Char('0')));
        }
    }
    QSet<qint64> attesi;
    for (qint64 k = 1; k <= totale; ++k)
        attesi.insert(k);
    QCOMPARE(numeri, attesi);
    QCOMPARE(progressivi, attesi);
    QCOMPARE(QDir(cartella.path()).entryList(QDir::Files).size(), totale);
    const ContatoriArchivio c = leggiContatoriArchivio(data::Database::shared());
    QCOMPARE(c.numero, totale + 1);
    QCOMPARE(c.progressivo, totale + 1);
}

void TestDuePostazioni::numeroPresoDallAltra()
{
    // The editor at this desk shows number 1; meanwhile the other desk issues invoice 1. Creating it
    // here is refused with the next free number, which the editor then proposes; nothing is written
    // and no counter moves until the operator creates it again.
    QTemporaryDir cartella;
    FatturaElettronica ed;
    QCOMPARE(ed.c().numeroDocumento->text(), QStringLiteral("1"));
    QCOMPARE(ed.c().progressivo->text(), QStringLiteral("00001"));
    compila(ed);

    {
        auto altra = altraPostazione();
        FatturaDati d = campione::fattura();
        d.numeroDocumento = QStringLiteral("1");
        d.progressivoInvio = QStringLiteral("00001");
        const RisultatoCreazione r =
            creaFatturaInArchivio(*altra, cartella.filePath(QStringLiteral("altra.xml")), d, false);
        QCOMPARE(r.esito, EsitoCreazione::Creata);
    }

    const QString rifiutata = cartella.filePath(QStringLiteral("IT01234567890_00002.xml"));
    ui::FileDialog::setNextAnswers({rifiutata});
    ed.crea_fattura();
    QVERIFY(!QFile::exists(rifiutata));
    QCOMPARE(ed.result(), 0);
    const QStringList testi = ui::MessageBox::shownTexts();
    QCOMPARE(testi.size(), 1);
    QVERIFY2(testi.first().contains(QStringLiteral("IL NUMERO 1 E' GIA' STATO USATO")),
             qPrintable(testi.first()));
    QVERIFY(testi.first().contains(QStringLiteral("IL PROSSIMO NUMERO LIBERO E' 2")));
    QCOMPARE(ed.c().numeroDocumento->text(), QStringLiteral("2"));
    QCOMPARE(ed.c().progressivo->text(), QStringLiteral("00002"));
    ContatoriArchivio c = leggiContatoriArchivio(data::Database::shared());
    QCOMPARE(c.numero, 2);
    QCOMPARE(c.progressivo, 2);

    ui::MessageBox::clearShown();
    const QString creata = cartella.filePath(QStringLiteral("IT01234567890_00002.xml"));
    ui::FileDialog::setNextAnswers({creata});
    ed.crea_fattura();
    const QString testo = leggi(creata);
    QVERIFY2(!testo.isEmpty(), qPrintable(ui::MessageBox::shownTexts().join(QLatin1Char('|'))));
    QCOMPARE(tra(testo, QStringLiteral("Numero")), QStringLiteral("2"));
    QCOMPARE(tra(testo, QStringLiteral("ProgressivoInvio")), QStringLiteral("00002"));
    QVERIFY(ui::MessageBox::shownTexts().first().startsWith(QStringLiteral("FATTURA CREATA CON SUCCESSO!")));
    c = leggiContatoriArchivio(data::Database::shared());
    QCOMPARE(c.numero, 3);
    QCOMPARE(c.progressivo, 3);
    // The desk's own INI counters are not the archive's: they are left alone.
    QCOMPARE(data::settings::leggiIni(data::appstate::programFile(QStringLiteral("prog_fat.ini")),
                                      QStringLiteral("Prog_Fattura_elettronica"),
                                      QStringLiteral("Numero_Fattura_elettronica")),
             QString());
}

void TestDuePostazioni::contatoriDellaPostazione_data()
{
    QTest::addColumn<QString>("iniNumero"); // this desk's counters beside the program; empty = none
    QTest::addColumn<QString>("iniProgressivo");
    QTest::addColumn<qint64>("archivioNumero"); // the archive's before the desk first opens the editor
    QTest::addColumn<qint64>("archivioProgressivo");
    QTest::addColumn<QString>("mostratoNumero");
    QTest::addColumn<QString>("mostratoProgressivo");
    QTest::newRow("the desk was further on") << "40"
                                             << "7" << qint64(1) << qint64(1) << "40"
                                             << "00007";
    QTest::newRow("the archive is further on") << "40"
                                               << "7" << qint64(50) << qint64(20) << "50"
                                               << "00020";
    QTest::newRow("one of each") << "40"
                                 << "70" << qint64(50) << qint64(20) << "50"
                                 << "00070";
    QTest::newRow("a desk without counters") << QString() << QString() << qint64(1) << qint64(1) << "1"
                                             << "00001";
}

void TestDuePostazioni::contatoriDellaPostazione()
{
    // A desk that kept its counters beside the program moves to the shared archive: the first time,
    // each counter becomes the larger of the two, so that no number the desk issued comes back. From
    // then on the archive alone counts: the desk's files are not read again.
    QFETCH(QString, iniNumero);
    QFETCH(QString, iniProgressivo);
    if (!iniNumero.isEmpty()) {
        scriviIni("prog_fat.ini", "Prog_Fattura_elettronica", "Numero_Fattura_elettronica", iniNumero);
        scriviIni("Config.ini", "Prog_Invio", "progressivo", iniProgressivo);
    }
    QFETCH(qint64, archivioNumero);
    QFETCH(qint64, archivioProgressivo);
    portaContatoriArchivio(data::Database::shared(), archivioNumero, archivioProgressivo);
    {
        FatturaElettronica ed;
        QTEST(ed.c().numeroDocumento->text(), "mostratoNumero");
        QTEST(ed.c().progressivo->text(), "mostratoProgressivo");
    }
    scriviIni("prog_fat.ini", "Prog_Fattura_elettronica", "Numero_Fattura_elettronica",
              QStringLiteral("900"));
    scriviIni("Config.ini", "Prog_Invio", "progressivo", QStringLiteral("900"));
    FatturaElettronica ed;
    QTEST(ed.c().numeroDocumento->text(), "mostratoNumero");
    QTEST(ed.c().progressivo->text(), "mostratoProgressivo");
}

QTEST_MAIN(TestDuePostazioni)
#include "tst_due_postazioni.moc"
