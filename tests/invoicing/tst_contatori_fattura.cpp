// The invoice counters kept in the archive: made with every archive at 1, raised and never lowered
// when a desk carries its own counters in, and moved only by an invoice that was written, checked and
// recorded in the same transaction. Runs on the engine the test run asks for (SQLite, or the
// PostgreSQL test server).
#include "data/archive.h"
#include "data/database.h"
#include "data/schema.h"
#include "invoicing/contatori_store.h"
#include "invoicing/emissione_fattura.h"
#include "invoicing/fattura_writer.h"
#include "tests/common/testenv.h"
#include "tests/invoicing/fattura_campione.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace invoicing;

Q_DECLARE_METATYPE(invoicing::EsitoContatori)
Q_DECLARE_METATYPE(invoicing::EsitoCreazione)

namespace {

const data::Database &db()
{
    return data::Database::shared();
}

void impostaContatori(qint64 numero, qint64 progressivo)
{
    db().run(QStringLiteral("UPDATE contatori_fattura SET Valore = ? WHERE Contatore = "
                            "'Numero_Fattura_elettronica'"),
             {numero});
    db().run(QStringLiteral("UPDATE contatori_fattura SET Valore = ? WHERE Contatore = 'progressivo'"),
             {progressivo});
}

QByteArray leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool scriviFile(const QString &path, const QByteArray &testo)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(testo) == testo.size();
}

// The archive refuses to move a counter, as a server that goes away at that moment would: the
// statement after the file was written fails.
void rifiutaMovimenti(bool attivo)
{
    const bool server = db().engine() == data::Engine::PostgreSQL;
    if (!attivo) {
        db().run(QStringLiteral("DROP TRIGGER IF EXISTS rifiuta_contatori") +
                 (server ? QStringLiteral(" ON contatori_fattura") : QString()));
        return;
    }
    if (server) {
        db().run(
            QStringLiteral("CREATE OR REPLACE FUNCTION rifiuta_contatori() RETURNS trigger LANGUAGE plpgsql "
                           "AS $$ BEGIN RAISE EXCEPTION 'archivio non disponibile'; END $$"));
        db().run(
            QStringLiteral("CREATE TRIGGER rifiuta_contatori BEFORE UPDATE ON contatori_fattura FOR EACH "
                           "ROW WHEN (NEW.Valore <> OLD.Valore) EXECUTE FUNCTION rifiuta_contatori()"));
    } else {
        db().run(QStringLiteral("CREATE TRIGGER rifiuta_contatori BEFORE UPDATE ON contatori_fattura WHEN "
                                "NEW.Valore <> OLD.Valore BEGIN SELECT RAISE(ABORT, 'archivio non "
                                "disponibile'); END"));
    }
}

} // namespace

class TestContatoriFattura : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> m_env;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        QVERIFY(m_dir.isValid());
    }
    void cleanupTestCase() { m_env.reset(); }
    void init() { rifiutaMovimenti(false); }

    void nuovoArchivioDaUno();
    void archivioPrecedenteLiAggiunge();
    void portaSenzaMaiAbbassare_data();
    void portaSenzaMaiAbbassare();
    void emissione_data();
    void emissione();
    void erroreDentroLaTransazione();
    void fatturaVera_data();
    void fatturaVera();
    void nomeSegueIlProgressivo_data();
    void nomeSegueIlProgressivo();
    void archivioCheFallisceDopoIlFile_data();
    void archivioCheFallisceDopoIlFile();
};

void TestContatoriFattura::nuovoArchivioDaUno()
{
    // The first invoice of a new archive is number 1 with progressive 00001, as in a new program folder.
    const ContatoriArchivio c = leggiContatoriArchivio(db());
    QCOMPARE(c.numero, 1);
    QCOMPARE(c.progressivo, 1);
    QCOMPARE(data::schema::version(db()), data::schema::kCurrentVersion);
}

void TestContatoriFattura::archivioPrecedenteLiAggiunge()
{
    // An archive from before the counters were kept in it gains the table at 1 when opened, and
    // opening it again changes nothing.
    db().run(QStringLiteral("DROP TABLE contatori_fattura"));
    db().run(QStringLiteral("UPDATE tarvio_meta SET valore = '3' WHERE chiave = 'schema_version'"));
    for (int apertura = 0; apertura < 2; ++apertura) {
        data::Database::shared().close();
        data::archive::open(data::Database::shared(), m_env->dataFolder());
        QCOMPARE(data::schema::version(db()), data::schema::kCurrentVersion);
        const ContatoriArchivio c = leggiContatoriArchivio(db());
        QCOMPARE(c.numero, apertura == 0 ? 1 : 30);
        QCOMPARE(c.progressivo, apertura == 0 ? 1 : 9);
        impostaContatori(30, 9);
    }
}

void TestContatoriFattura::portaSenzaMaiAbbassare_data()
{
    QTest::addColumn<qint64>("numero");      // in the archive
    QTest::addColumn<qint64>("progressivo"); // in the archive
    QTest::addColumn<qint64>("numeroMinimo");
    QTest::addColumn<qint64>("progressivoMinimo");
    QTest::addColumn<qint64>("numeroDopo");
    QTest::addColumn<qint64>("progressivoDopo");
    QTest::newRow("both raised") << qint64(1) << qint64(1) << qint64(40) << qint64(7) << qint64(40)
                                 << qint64(7);
    QTest::newRow("never lowered") << qint64(50) << qint64(20) << qint64(40) << qint64(7) << qint64(50)
                                   << qint64(20);
    QTest::newRow("one of each") << qint64(50) << qint64(3) << qint64(40) << qint64(7) << qint64(50)
                                 << qint64(7);
    QTest::newRow("nothing to carry")
        << qint64(5) << qint64(6) << qint64(0) << qint64(0) << qint64(5) << qint64(6);
}

void TestContatoriFattura::portaSenzaMaiAbbassare()
{
    QFETCH(qint64, numero);
    QFETCH(qint64, progressivo);
    impostaContatori(numero, progressivo);
    QFETCH(qint64, numeroMinimo);
    QFETCH(qint64, progressivoMinimo);
    portaContatoriArchivio(db(), numeroMinimo, progressivoMinimo);
    const ContatoriArchivio c = leggiContatoriArchivio(db());
    QTEST(c.numero, "numeroDopo");
    QTEST(c.progressivo, "progressivoDopo");
}

void TestContatoriFattura::emissione_data()
{
    QTest::addColumn<QString>("numeroDocumento");
    QTest::addColumn<bool>("riemissione");
    QTest::addColumn<bool>("scrittoBene"); // what the writer answers
    QTest::addColumn<EsitoContatori>("esito");
    QTest::addColumn<bool>("scrittoreChiamato");
    QTest::addColumn<qint64>("numeroDopo");
    QTest::addColumn<qint64>("progressivoDopo");
    // The counters stand at number 12 and progressive 7.
    QTest::newRow("the number proposed")
        << "12" << false << true << EsitoContatori::Presi << true << qint64(13) << qint64(8);
    QTest::newRow("a number further on")
        << "20" << false << true << EsitoContatori::Presi << true << qint64(21) << qint64(8);
    QTest::newRow("a number issued already")
        << "11" << false << true << EsitoContatori::NumeroGiaUsato << false << qint64(12) << qint64(7);
    QTest::newRow("sent again under its own number")
        << "5" << true << true << EsitoContatori::Presi << true << qint64(12) << qint64(8);
    QTest::newRow("the writer gives up")
        << "12" << false << false << EsitoContatori::Annullati << true << qint64(12) << qint64(7);
    QTest::newRow("sent again, the writer gives up")
        << "5" << true << false << EsitoContatori::Annullati << true << qint64(12) << qint64(7);
}

void TestContatoriFattura::emissione()
{
    impostaContatori(12, 7);
    QFETCH(QString, numeroDocumento);
    QFETCH(bool, riemissione);
    QFETCH(bool, scrittoBene);
    QString progressivoRicevuto;
    const Emissione e = emettiConContatori(db(), numeroDocumento, riemissione, [&](const QString &p) {
        progressivoRicevuto = p;
        return scrittoBene;
    });
    QTEST(e.esito, "esito");
    QCOMPARE(e.numeroLibero, 12);
    QFETCH(bool, scrittoreChiamato);
    QCOMPARE(progressivoRicevuto, scrittoreChiamato ? QStringLiteral("00007") : QString());
    const ContatoriArchivio c = leggiContatoriArchivio(db());
    QTEST(c.numero, "numeroDopo");
    QTEST(c.progressivo, "progressivoDopo");
}

void TestContatoriFattura::erroreDentroLaTransazione()
{
    // An engine failure while the invoice is issued goes on to the caller and moves nothing.
    impostaContatori(12, 7);
    bool lanciato = false;
    try {
        emettiConContatori(db(), QStringLiteral("12"), false, [&](const QString &) {
            db().run(QStringLiteral("SELECT * FROM tabella_che_non_esiste"));
            return true;
        });
    } catch (const data::EngineError &) {
        lanciato = true;
    }
    QVERIFY(lanciato);
    const ContatoriArchivio c = leggiContatoriArchivio(db());
    QCOMPARE(c.numero, 12);
    QCOMPARE(c.progressivo, 7);
}

void TestContatoriFattura::fatturaVera_data()
{
    using Modifica = std::function<void(FatturaDati &)>;
    QTest::addColumn<Modifica>("modifica");
    QTest::addColumn<QString>("file"); // below the test folder
    QTest::addColumn<EsitoCreazione>("esito");
    QTest::addColumn<qint64>("numeroDopo");
    QTest::addColumn<qint64>("progressivoDopo");
    const Modifica nulla = [](FatturaDati &) {};
    // The counters stand at number 12 and progressive 7; the invoice carries number 12.
    QTest::newRow("written") << nulla << "IT01234567890_00007.xml" << EsitoCreazione::Creata << qint64(13)
                             << qint64(8);
    QTest::newRow("schema refuses") << Modifica([](FatturaDati &d) { d.cessionarioDenominazione.clear(); })
                                    << "rifiutata.xml" << EsitoCreazione::NonValida << qint64(12)
                                    << qint64(7);
    QTest::newRow("exchange system would reject")
        << Modifica([](FatturaDati &d) { d.righe[0].quantita = campione::dec("4"); }) << "scartata.xml"
        << EsitoCreazione::Scartata << qint64(12) << qint64(7);
    QTest::newRow("folder missing") << nulla << "manca/f.xml" << EsitoCreazione::ErroreScrittura << qint64(12)
                                    << qint64(7);
    QTest::newRow("number issued already")
        << Modifica([](FatturaDati &d) { d.numeroDocumento = "11"; }) << "gia_usato.xml"
        << EsitoCreazione::NumeroGiaUsato << qint64(12) << qint64(7);
    QTest::newRow("no file chosen") << nulla << QString() << EsitoCreazione::Annullata << qint64(12)
                                    << qint64(7);
}

void TestContatoriFattura::fatturaVera()
{
    // A real invoice through the function "Crea fattura" uses on a server archive: only a file that
    // was written and passed every check moves the counters, and only that file is left.
    using Modifica = std::function<void(FatturaDati &)>;
    impostaContatori(12, 7);
    FatturaDati d = campione::fattura();
    d.progressivoInvio = QStringLiteral("00007"); // proposed when the dialog opened
    QFETCH(Modifica, modifica);
    modifica(d);
    QFETCH(QString, file);
    const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
    const RisultatoCreazione r = creaFatturaInArchivio(db(), path, d, false);
    QTEST(r.esito, "esito");
    QFETCH(EsitoCreazione, esito);
    QCOMPARE(!path.isEmpty() && QFile::exists(path), esito == EsitoCreazione::Creata);
    if (esito == EsitoCreazione::Creata)
        QVERIFY(leggi(path).contains("<ProgressivoInvio>00007</ProgressivoInvio>"));
    QCOMPARE(r.numeroLibero, esito == EsitoCreazione::NumeroGiaUsato ? QStringLiteral("12") : QString());
    const ContatoriArchivio c = leggiContatoriArchivio(db());
    QTEST(c.numero, "numeroDopo");
    QTEST(c.progressivo, "progressivoDopo");
}

void TestContatoriFattura::nomeSegueIlProgressivo_data()
{
    QTest::addColumn<QString>("scelto");
    QTest::addColumn<QString>("scritto");
    // The editor proposed progressive 00007, another desk took it before this one locked the counters.
    QTest::newRow("the proposed name follows") << "IT01234567890_00007.xml"
                                               << "IT01234567890_00009.xml";
    QTest::newRow("a name of the operator's own stays") << "fattura_maggio.xml"
                                                        << "fattura_maggio.xml";
}

void TestContatoriFattura::nomeSegueIlProgressivo()
{
    impostaContatori(12, 9);
    FatturaDati d = campione::fattura();
    d.progressivoInvio = QStringLiteral("00007");
    QTemporaryDir dir;
    QFETCH(QString, scelto);
    const RisultatoCreazione r = creaFatturaInArchivio(db(), dir.filePath(scelto), d, false);
    QCOMPARE(r.esito, EsitoCreazione::Creata);
    QFETCH(QString, scritto);
    QCOMPARE(r.percorso, dir.filePath(scritto));
    QCOMPARE(d.progressivoInvio, QStringLiteral("00009"));
    QVERIFY(leggi(dir.filePath(scritto)).contains("<ProgressivoInvio>00009</ProgressivoInvio>"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{scritto});
    QCOMPARE(leggiContatoriArchivio(db()).progressivo, 10);
}

void TestContatoriFattura::archivioCheFallisceDopoIlFile_data()
{
    QTest::addColumn<QByteArray>("prima"); // the file at the chosen path before; empty = none
    QTest::newRow("new file: removed") << QByteArray();
    QTest::newRow("file replaced: put back") << QByteArray("<vecchia fattura/>");
}

void TestContatoriFattura::archivioCheFallisceDopoIlFile()
{
    // The file is written, then the archive fails to record the counters: the invoice was not issued,
    // so no file of it is left and no number is used.
    impostaContatori(12, 7);
    const QString path = m_dir.filePath(QStringLiteral("fallita.xml"));
    QFile::remove(path);
    QFETCH(QByteArray, prima);
    if (!prima.isEmpty())
        QVERIFY(scriviFile(path, prima));
    rifiutaMovimenti(true);
    FatturaDati d = campione::fattura();
    bool lanciato = false;
    try {
        creaFatturaInArchivio(db(), path, d, false);
    } catch (const data::EngineError &e) {
        lanciato = true;
        QVERIFY2(e.description().contains(QStringLiteral("archivio non disponibile")),
                 qPrintable(e.description()));
    }
    rifiutaMovimenti(false);
    QVERIFY(lanciato);
    QCOMPARE(QFile::exists(path), !prima.isEmpty());
    if (!prima.isEmpty())
        QCOMPARE(leggi(path), prima);
    const ContatoriArchivio c = leggiContatoriArchivio(db());
    QCOMPARE(c.numero, 12);
    QCOMPARE(c.progressivo, 7);
}

QTEST_MAIN(TestContatoriFattura)
#include "tst_contatori_fattura.moc"
