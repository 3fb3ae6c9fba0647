// The client of the police platform's web service against a stand-in service on 127.0.0.1: token,
// encrypted bearer and organisation, Check and Send record by record in batches of 100, coding tables,
// and every way a call can fail, each with its Italian message. The password and the API key appear in
// no file of the test's folders and in no log line.
#include "servizio_prova.h"

#include "tests/common/log_catturato.h"

#include "police/cargos_client.h"
#include "police/cargos_record.h"
#include "police/credenziali.h"

#include <QDirIterator>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <mutex>

using namespace police;

namespace {

// A record whose contract number is `id`, the rest blank: the stand-in only looks at the length and
// at the number.
QString record(const QString &id)
{
    // leftJustified pads the id with spaces to kLunghezzaRiga; a longer id is returned whole, not
    // cut.
    return id.leftJustified(kLunghezzaRiga, QLatin1Char(' '));
}

// Ids are numbered from 1 and padded to four digits, so the 101st record is C0101 and its accepted
// answer TX-C0101.
QStringList records(int quanti)
{
    QStringList out;
    for (int i = 1; i <= quanti; ++i)
        out << record(QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')));
    return out;
}

} // namespace

class TestCargosClient : public QObject
{
    Q_OBJECT

    struct Banco
    {
        // Declared first, so it is built before and destroyed after the client that talks to it.
        ServizioProva servizio;
        int domande = 0;
        QByteArray passwordData, chiaveData;
        std::unique_ptr<CredenzialiInMemoria> credenziali;
        std::unique_ptr<CargosClient> client;

        // The secrets are copied out of the service so a test can change what the client is given
        // while the service keeps expecting the real ones. Each request to the credentials
        // callback counts in domande; asked for Password it returns passwordData, for anything
        // else the key, and an emptied field still comes back as a value, not as nullopt.
        Banco()
        {
            passwordData = servizio.password;
            chiaveData = servizio.chiave;
            credenziali = std::make_unique<CredenzialiInMemoria>(
                QString::fromUtf8(servizio.utente), [this](const QString &cosa) -> std::optional<QByteArray> {
                    ++domande;
                    return cosa == QLatin1String("Password") ? passwordData : chiaveData;
                });
        }
        // The client is made only after listen succeeds, so base() carries the real port. The wait
        // is in milliseconds, as errori's 2000 matching its two-second message shows.
        bool avvia()
        {
            if (!servizio.avvia())
                return false;
            client = std::make_unique<CargosClient>(servizio.base(), *credenziali);
            client->setAttesa(10000);
            return true;
        }
    };

    // Server and client run on this thread, so qWaitFor keeps the event loop turning until the
    // callback stores a result; after 30 seconds an error text is returned instead, so the test
    // fails with a message rather than hanging.
    static RisultatoRecord attendiRecord(const std::function<void(CargosClient::FattoRecord)> &chiamata)
    {
        std::optional<RisultatoRecord> esito;
        chiamata([&](const RisultatoRecord &r) { esito = r; });
        if (!QTest::qWaitFor([&] { return esito.has_value(); }, 30000))
            return {QStringLiteral("nessuna risposta dal client"), {}};
        return *esito;
    }

    static RisultatoRecord check(Banco &b, const QStringList &righe)
    {
        return attendiRecord(
            [&](CargosClient::FattoRecord f) { b.client->controlla(righe, {}, std::move(f)); });
    }

    static RisultatoRecord send(Banco &b, const QStringList &righe, CargosClient::Progresso p = {})
    {
        return attendiRecord(
            [&](CargosClient::FattoRecord f) { b.client->invia(righe, std::move(p), std::move(f)); });
    }

private slots:
    void initTestCase()
    {
        // Installed before any client exists, so nienteSegreti sees every line written; the rule
        // turns on all of Qt's network debug categories, so any secret they print would be caught.
        test::LogCatturato::installa();
        // Qt's network layer says everything it does: none of it may carry a secret.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.network.*=true"));
    }

    void bearerCifrato()
    {
        // AES-256-CBC with PKCS#7 padding: a 16-byte token takes two blocks.
        const QByteArray chiave = "0123456789abcdef0123456789abcdefFEDCBA9876543210";
        const auto x = bearer("tok-0123456789ab", chiave);
        QVERIFY(x);
        QCOMPARE(QByteArray::fromBase64(*x).size(), 32);
        // The same input must give the same bearer; a 47-byte key gives none, and changing one key
        // byte changes the result.
        QCOMPARE(bearer("tok-0123456789ab", chiave), x);
        QVERIFY(bearer("tok-0123456789ab", chiave.left(47)) == std::nullopt);
        QVERIFY(bearer("tok-0123456789ab", "X" + chiave.mid(1)) != x);
    }

    void percorsoFelice()
    {
        Banco b;
        QVERIFY(b.avvia());
        // Three records exercise the service's three outcomes: accepted, refused for the RIFIUTA
        // prefix, and refused for its length.
        const RisultatoRecord c = check(
            b, {record(QStringLiteral("N1")), record(QStringLiteral("RIFIUTA-2")), QStringLiteral("corto")});
        QCOMPARE(c.errore, QString());
        QCOMPARE(c.esiti.size(), 3);
        QVERIFY(c.esiti[0].accettato);
        QCOMPARE(c.esiti[0].transactionId, QStringLiteral("TX-N1"));
        QVERIFY(!c.esiti[1].accettato);
        QCOMPARE(c.esiti[1].errore, QStringLiteral("CONTRATTO_CHECKOUT_LUOGO_COD non valido"));
        QCOMPARE(c.esiti[2].errore, QStringLiteral("Lunghezza errata"));

        const RisultatoRecord s = send(b, {record(QStringLiteral("N1"))});
        QCOMPARE(s.errore, QString());
        QCOMPARE(s.esiti.size(), 1);
        QCOMPARE(s.esiti[0].transactionId, QStringLiteral("TX-N1"));

        std::optional<RisultatoTabella> t;
        b.client->tabella(1, [&](const RisultatoTabella &r) { t = r; });
        QTRY_VERIFY_WITH_TIMEOUT(t.has_value(), 30000);
        QCOMPARE(t->errore, QString());
        QCOMPARE(t->voci.size(), 2);
        QCOMPARE(t->voci[0].codice + t->voci[0].descrizione + t->voci[0].provincia,
                 QStringLiteral("412058091ROMARM"));
        // Fields beyond code, description and province come back as compact JSON in extra.
        QCOMPARE(t->voci[0].extra, QStringLiteral("{\"DataFineValidita\":\"\"}"));
        QCOMPARE(t->voci[1].codice, QStringLiteral("100000216"));

        std::optional<RisultatoTabella> pagamenti;
        b.client->tabella(0, [&](const RisultatoTabella &r) { pagamenti = r; });
        QTRY_VERIFY_WITH_TIMEOUT(pagamenti.has_value(), 30000);
        QCOMPARE(pagamenti->voci.size(), 1);
        QCOMPARE(pagamenti->voci[0].codice + pagamenti->voci[0].descrizione, QStringLiteral("1CONTANTI"));

        // One token for all the calls; the credentials asked once; every call with the organisation.
        QCOMPARE(b.servizio.chiamateToken, 1);
        QCOMPARE(b.domande, 2);
        QCOMPARE(b.servizio.bearerRifiutati, 0);
        QCOMPARE(b.servizio.percorsi, (QStringList{"GET /CARGOS_API/api/Token", "POST /CARGOS_API/api/Check",
                                                   "POST /CARGOS_API/api/Send", "GET /CARGOS_API/api/Tabella",
                                                   "GET /CARGOS_API/api/Tabella"}));
        // Four authorised calls are recorded: Check, Send and the two tables; the token call goes
        // through Basic authorisation and is not counted.
        QCOMPARE(b.servizio.organizzazioni, QStringList(4, QString::fromUtf8(b.servizio.utente)));
    }

    void errori_data()
    {
        // caso picks the branch of the switch in errori; an empty message means only the prefix of
        // the interrupted-connection message is compared.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("password sbagliata")
            << 0 << "Il servizio della Polizia di Stato non accetta il nome utente o la password.";
        QTest::newRow("chiave sbagliata")
            << 1 << "Il servizio della Polizia di Stato rifiuta l'autorizzazione: controllare la chiave API.";
        QTest::newRow("chiave corta") << 2 << "La chiave API deve avere almeno 48 caratteri.";
        QTest::newRow("oggetto di errore con 200") << 3
                                                   << "Il servizio della Polizia di Stato ha rifiutato la "
                                                      "richiesta di accesso: Utenza sospesa dalla Questura";
        QTest::newRow("connessione interrotta al token") << 4 << "";
        QTest::newRow("connessione interrotta all'invio") << 5 << "";
        QTest::newRow("JSON rotto") << 6
                                    << "Il servizio della Polizia di Stato ha risposto in un formato non "
                                       "riconosciuto: riprovare più tardi.";
        QTest::newRow("nessuna risposta")
            << 7
            << "Il servizio della Polizia di Stato non ha risposto entro 2 secondi: riprovare più tardi.";
        QTest::newRow("oggetto di errore all'invio")
            << 8 << "Il servizio della Polizia di Stato ha rifiutato l'invio: Utenza sospesa dalla Questura";
        QTest::newRow("password non inserita")
            << 9 << "La password del servizio della Polizia di Stato non è stata inserita.";
    }

    void errori()
    {
        QFETCH(int, caso);
        QFETCH(QString, messaggio);
        Banco b;
        switch (caso) {
        case 0:
            b.passwordData = "sbagliata";
            break;
        case 1:
            // Byte 40 falls in the IV half of the key (bytes 32 to 47), so the token call still
            // passes while every bearer decrypts to something other than the token.
            b.chiaveData[40] = 'Z';
            break;
        case 2:
            // One byte short of the 48 the key needs.
            b.chiaveData = b.chiaveData.left(47);
            break;
        case 3:
            b.servizio.modoToken = ServizioProva::Modo::ErroreCon200;
            break;
        case 4:
            b.servizio.modoToken = ServizioProva::Modo::ChiudeConnessione;
            break;
        case 5:
            b.servizio.modoChiamate = ServizioProva::Modo::ChiudeConnessione;
            break;
        case 6:
            b.servizio.modoChiamate = ServizioProva::Modo::JsonRotto;
            break;
        case 7:
            b.servizio.modoChiamate = ServizioProva::Modo::Silenzio;
            break;
        case 8:
            b.servizio.modoChiamate = ServizioProva::Modo::ErroreCon200;
            break;
        case 9:
            b.passwordData.clear();
            break;
        }
        QVERIFY(b.avvia());
        // Set after avvia, which puts the wait at 10000; 2000 milliseconds matches the two seconds
        // in the expected message.
        if (caso == 7)
            b.client->setAttesa(2000);
        // Three records go to Send; every failure must leave esiti empty, as no batch was
        // answered.
        const RisultatoRecord r = send(b, records(3));
        if (messaggio.isEmpty())
            QVERIFY2(r.errore.startsWith(QStringLiteral(
                         "La connessione con il servizio della Polizia di Stato si è interrotta (")),
                     qPrintable(r.errore));
        else
            QCOMPARE(r.errore, messaggio);
        QVERIFY(r.esiti.isEmpty());
        if (caso == 1) {
            // A refused bearer gets one new token, then the key is blamed.
            QCOMPARE(b.servizio.chiamateToken, 2);
            QCOMPARE(b.servizio.bearerRifiutati, 2);
        }
        if (caso == 0 || caso == 1 || caso == 3) {
            // Refused credentials are asked again at the next call.
            const int prima = b.domande;
            send(b, records(1));
            QVERIFY(b.domande > prima);
        }
    }

    // 250 records go out as 100, 100 and 50, the progress told after each call, the answers in order.
    void lotti()
    {
        Banco b;
        QVERIFY(b.avvia());
        QList<QPair<int, int>> progressi;
        const RisultatoRecord r = send(b, records(250), [&](int inviati, int totale) {
            progressi.append({inviati, totale});
        });
        QCOMPARE(r.errore, QString());
        QCOMPARE(b.servizio.recordPerChiamata, (QList<int>{100, 100, 50}));
        // Progress is cumulative: each pair is the records sent so far and the total.
        QCOMPARE(progressi, (QList<QPair<int, int>>{{100, 250}, {200, 250}, {250, 250}}));
        QCOMPARE(r.esiti.size(), 250);
        QCOMPARE(r.esiti.first().transactionId, QStringLiteral("TX-C0001"));
        QCOMPARE(r.esiti[100].transactionId, QStringLiteral("TX-C0101"));
        QCOMPARE(r.esiti.last().transactionId, QStringLiteral("TX-C0250"));
        QCOMPARE(b.servizio.chiamateToken, 1);
    }

    // A call that fails half-way keeps the answers of the batches already sent.
    void lottiInterrotti()
    {
        Banco b;
        QVERIFY(b.avvia());
        // The progress callback runs after the first batch of 100 has been answered, so switching
        // the mode there makes only the second batch of 50 fail.
        const RisultatoRecord r = send(b, records(150), [&](int inviati, int) {
            if (inviati == 100)
                b.servizio.modoChiamate = ServizioProva::Modo::JsonRotto;
        });
        QCOMPARE(
            r.errore,
            QStringLiteral("Il servizio della Polizia di Stato ha risposto in un formato non riconosciuto: "
                           "riprovare più tardi."));
        QCOMPARE(r.esiti.size(), 100);
    }

    // Nothing the test's service and client did left the password or the key in a file of the test's
    // folders (home, cache, configuration, temporary files) or in a line of log.
    void nienteSegreti()
    {
        {
            // Each Banco is destroyed at the end of its block, before the folders are scanned.
            Banco b;
            QVERIFY(b.avvia());
            QCOMPARE(send(b, records(2)).errore, QString());
        }
        {
            Banco b;
            b.passwordData = "un'altra";
            QVERIFY(b.avvia());
            QVERIFY(!send(b, records(1)).errore.isEmpty());
        }
        const ServizioProva s;
        // Besides the password and the whole key, its two halves (bytes 0 to 31 and 32 to 47), the
        // base64 of user:password that a Basic header carries, and the wrong password of the
        // second block are all searched.
        const QList<QByteArray> segreti{s.password,
                                        s.chiave,
                                        s.chiave.left(32),
                                        s.chiave.mid(32, 16),
                                        QByteArray(s.utente + ':' + s.password).toBase64(),
                                        QByteArray("un'altra")};
        // The capture sees every level: a line of debug output reaches it.
        qDebug("sonda del registro");
        const QStringList log = test::LogCatturato::righeScritte();
        // Finding the probe line proves the capture works, so the absence of secrets below means
        // something.
        QVERIFY(log.contains(QStringLiteral("default sonda del registro")));
        for (const QString &riga : log)
            for (const QByteArray &segreto : segreti)
                QVERIFY2(!riga.contains(QString::fromUtf8(segreto)), qPrintable(riga));
        // Every file under the root given by main, hidden and system ones included, is read; one
        // that cannot be opened fails the test as well.
        for (const QString &cartella : m_cartelle) {
            QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
                const QByteArray contenuto = f.readAll();
                for (const QByteArray &segreto : segreti)
                    QVERIFY2(!contenuto.contains(segreto), qPrintable(f.fileName()));
            }
        }
    }

public:
    // Public so main can give the root of the temporary folders before the tests run.
    QStringList m_cartelle;
};

int main(int argc, char **argv)
{
    // The test's own home, cache, configuration and temporary folders: whatever the network layer or
    // the client might write lands there, where the last test looks for the secrets.
    QTemporaryDir radice;
    const QString r = radice.path();
    for (const char *d : {"home", "cache", "config", "data", "tmp"})
        QDir(r).mkpath(QString::fromLatin1(d));
    // Set before the application object and any test exist, so whatever resolves these paths from
    // the environment afterwards sees the new folders.
    qputenv("HOME", QFile::encodeName(r + QStringLiteral("/home")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(r + QStringLiteral("/cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(r + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(r + QStringLiteral("/data")));
    qputenv("TMPDIR", QFile::encodeName(r + QStringLiteral("/tmp")));
    QCoreApplication app(argc, argv);
    TestCargosClient t;
    // radice stays alive until main returns, so the folders exist through every test and are
    // removed afterwards.
    t.m_cartelle << r;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cargos_client.moc"
