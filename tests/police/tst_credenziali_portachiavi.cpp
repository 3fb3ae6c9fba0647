// The desk's credentials in the desktop's secret store: read at the first request of a run, asked and
// kept when the store has none, asked again (and replaced) after a refusal, one pair per user name;
// and, on a desktop without a store, asked once per run and kept in memory. The store's cases run in
// the "@portachiavi" run, which has a Secret Service of its own.
#include "tests/common/portachiavi_prova.h"

#include "police/credenziali_portachiavi.h"

#include <QtTest>

#include <memory>

using namespace police;

namespace {

const bool g_conPortachiavi = test::portachiaviDiProva();

// A source whose questions are answered from a list, in order (nothing = cancelled), and recorded.
struct Banco
{
    QString utente = QStringLiteral("AG001-prova");
    QList<std::optional<QByteArray>> risposte;
    QStringList domande;
    std::unique_ptr<CredenzialiPortachiavi> credenziali;

    explicit Banco(const QString &servizio) { riavvia(servizio); }
    // (Again:) the program started, nothing in memory, the same store.
    void riavvia(const QString &servizio)
    {
        domande.clear();
        credenziali = std::make_unique<CredenzialiPortachiavi>(
            [this] { return utente; },
            [this](const QString &cosa) -> std::optional<QByteArray> {
                domande << cosa;
                return risposte.isEmpty() ? std::nullopt : risposte.takeFirst();
            },
            servizio);
    }
    Banco(const Banco &) = delete;
    Banco &operator=(const Banco &) = delete;
};

QByteArray salvato(const QString &servizio, const QString &chiave)
{
    QByteArray v;
    const EsitoPortachiavi e = Portachiavi(servizio).leggi(chiave, v);
    return e.ok() ? v : QByteArray("<" + QByteArray::number(int(e.stato)) + ">");
}

const QByteArray kAssente = "<" + QByteArray::number(int(EsitoPortachiavi::Assente)) + ">";
const QByteArray kChiave = "K3y-0123456789abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJ";
const QByteArray kChiave2 = "Z9-0123456789abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKL";

} // namespace

class TestCredenzialiPortachiavi : public QObject
{
    Q_OBJECT

    static QString servizio() { return QStringLiteral("tarvio-prova-") + QTest::currentTestFunction(); }

private slots:
    void senzaPortachiavi()
    {
        if (g_conPortachiavi)
            QSKIP("runs in the plain run, where no session bus answers");
        QByteArray letto;
        QCOMPARE(Portachiavi(servizio()).leggi(QStringLiteral("x/password"), letto).stato,
                 EsitoPortachiavi::NessunServizio);

        Banco b(servizio());
        b.risposte = {QByteArray("pw-1"), kChiave};
        QCOMPARE(b.credenziali->password(), QByteArray("pw-1"));
        QVERIFY(!b.credenziali->portachiaviInUso());
        QCOMPARE(b.credenziali->chiaveApi(), kChiave);
        // Asked once for the whole run.
        QCOMPARE(b.credenziali->password(), QByteArray("pw-1"));
        QCOMPARE(b.credenziali->chiaveApi(), kChiave);
        QCOMPARE(b.domande, (QStringList{"Password", "Chiave API"}));

        // Refused by the platform: asked again; a cancelled question gives nothing and is asked again
        // at the next request.
        b.credenziali->dimentica();
        b.risposte = {std::nullopt, QByteArray("pw-2")};
        QCOMPARE(b.credenziali->password(), std::nullopt);
        QCOMPARE(b.credenziali->password(), QByteArray("pw-2"));
        QCOMPARE(b.domande.size(), 4);

        // The options set them without a store: kept in memory, nothing asked.
        QCOMPARE(b.credenziali->sostituisci("pw-3", kChiave2).stato, EsitoPortachiavi::NessunServizio);
        QCOMPARE(b.credenziali->password(), QByteArray("pw-3"));
        QCOMPARE(b.credenziali->chiaveApi(), kChiave2);
        QCOMPARE(b.domande.size(), 4);

        // Another user name in the options: what was in memory was the other user's.
        b.utente = QStringLiteral("AG002-altra");
        b.risposte = {QByteArray("pw-altra")};
        QCOMPARE(b.credenziali->password(), QByteArray("pw-altra"));
        QCOMPARE(b.domande.size(), 5);
    }

    void primoAvvioChiedeEConserva()
    {
        if (!g_conPortachiavi)
            QSKIP("runs in the @portachiavi run, which starts a Secret Service of its own");
        Banco b(servizio());
        b.risposte = {QByteArray("pw-1"), kChiave};
        QCOMPARE(b.credenziali->password(), QByteArray("pw-1"));
        QCOMPARE(b.credenziali->chiaveApi(), kChiave);
        QVERIFY(b.credenziali->portachiaviInUso());
        QCOMPARE(b.domande, (QStringList{"Password", "Chiave API"}));
        QCOMPARE(salvato(servizio(), CredenzialiPortachiavi::chiavePassword(b.utente)), QByteArray("pw-1"));
        QCOMPARE(salvato(servizio(), CredenzialiPortachiavi::chiaveApiPer(b.utente)), kChiave);

        // The next run finds them in the store and asks nothing.
        b.riavvia(servizio());
        QCOMPARE(b.credenziali->password(), QByteArray("pw-1"));
        QCOMPARE(b.credenziali->chiaveApi(), kChiave);
        QCOMPARE(b.domande, QStringList());
    }

    void rifiutoChiedeESostituisce()
    {
        if (!g_conPortachiavi)
            QSKIP("runs in the @portachiavi run, which starts a Secret Service of its own");
        Banco b(servizio());
        QVERIFY(b.credenziali->sostituisci("sbagliata", kChiave).ok());
        b.riavvia(servizio());
        QCOMPARE(b.credenziali->password(), QByteArray("sbagliata"));
        QCOMPARE(b.domande, QStringList());

        // The platform refused: the stored values are not read again, the answers replace them.
        b.credenziali->dimentica();
        b.risposte = {QByteArray("giusta"), kChiave2};
        QCOMPARE(b.credenziali->password(), QByteArray("giusta"));
        QCOMPARE(b.credenziali->chiaveApi(), kChiave2);
        QCOMPARE(b.domande, (QStringList{"Password", "Chiave API"}));
        b.riavvia(servizio());
        QCOMPARE(b.credenziali->password(), QByteArray("giusta"));
        QCOMPARE(b.credenziali->chiaveApi(), kChiave2);
        QCOMPARE(b.domande, QStringList());
    }

    void unaCoppiaPerUtente()
    {
        if (!g_conPortachiavi)
            QSKIP("runs in the @portachiavi run, which starts a Secret Service of its own");
        Banco b(servizio());
        QVERIFY(b.credenziali->sostituisci("pw-primo", kChiave).ok());
        b.utente = QStringLiteral("AG002-secondo");
        b.risposte = {QByteArray("pw-secondo")};
        QCOMPARE(b.credenziali->password(), QByteArray("pw-secondo"));
        QCOMPARE(b.domande, QStringList{"Password"});
        QCOMPARE(salvato(servizio(), CredenzialiPortachiavi::chiavePassword("AG001-prova")),
                 QByteArray("pw-primo"));
        QCOMPARE(salvato(servizio(), CredenzialiPortachiavi::chiavePassword("AG002-secondo")),
                 QByteArray("pw-secondo"));
        // Back to the first: its own, from the store.
        b.utente = QStringLiteral("AG001-prova");
        QCOMPARE(b.credenziali->password(), QByteArray("pw-primo"));
        QCOMPARE(b.domande.size(), 1);
    }

    void sostituisciECancella()
    {
        if (!g_conPortachiavi)
            QSKIP("runs in the @portachiavi run, which starts a Secret Service of its own");
        Banco b(servizio());
        QVERIFY(b.credenziali->sostituisci("pw-1", kChiave).ok());
        // An empty value leaves that one as it is.
        QVERIFY(b.credenziali->sostituisci("pw-2", {}).ok());
        QCOMPARE(salvato(servizio(), CredenzialiPortachiavi::chiavePassword(b.utente)), QByteArray("pw-2"));
        QCOMPARE(salvato(servizio(), CredenzialiPortachiavi::chiaveApiPer(b.utente)), kChiave);

        QVERIFY(b.credenziali->cancellaSalvate().ok());
        QCOMPARE(salvato(servizio(), CredenzialiPortachiavi::chiavePassword(b.utente)), kAssente);
        QCOMPARE(salvato(servizio(), CredenzialiPortachiavi::chiaveApiPer(b.utente)), kAssente);
        // Removing what is not there is not an error.
        QVERIFY(b.credenziali->cancellaSalvate().ok());
        // Gone from memory too: the next request asks.
        b.risposte = {QByteArray("pw-3")};
        QCOMPARE(b.credenziali->password(), QByteArray("pw-3"));
        QCOMPARE(b.domande, QStringList{"Password"});
    }
};

QTEST_GUILESS_MAIN(TestCredenzialiPortachiavi)
#include "tst_credenziali_portachiavi.moc"
