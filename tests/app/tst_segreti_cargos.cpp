// The desk's password and API key for the police platform go where they belong and nowhere else: typed
// in the options, used by a send to a stand-in of the platform, asked again in the next run when there
// is no secret store (the password box, the key too short and asked again), they appear in no log
// line, in no file of the program and data folders (the archive among them), in no settings file, and
// not on the command line or in the environment. The "@portachiavi" run does the same with a real
// Secret Service, where the next run asks nothing.
#include "tests/common/log_catturato.h"
#include "tests/common/portachiavi_prova.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/police/servizio_prova.h"

#include "app/options/credenziali_cargos.h"
#include "app/options/opzioni_form.h"
#include "data/database.h"
#include "police/cargos_client.h"
#include "police/cargos_impostazioni.h"
#include "police/cargos_record.h"
#include "police/credenziali_portachiavi.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QDirIterator>
#include <QInputDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QtTest>

#include <mutex>

using MB = ui::MessageBox;

namespace {

const bool g_conPortachiavi = test::portachiaviDiProva();

QByteArray leggiFile(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every regular file under `cartella`, hidden ones included, with its bytes.
QList<std::pair<QString, QByteArray>> fileSotto(const QString &cartella)
{
    QList<std::pair<QString, QByteArray>> out;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out.append({p, leggiFile(p)});
    }
    return out;
}

// The modal password boxes of the run, answered in order from `risposte` (nothing left: cancelled);
// what each one showed is kept.
class Risponditore : public QObject
{
public:
    QStringList risposte;
    struct Vista
    {
        QString titolo, etichetta;
        QLineEdit::EchoMode eco;
    };
    QList<Vista> viste;

    Risponditore()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            viste.append({d->windowTitle(), d->labelText(), d->textEchoMode()});
            if (risposte.isEmpty()) {
                d->reject();
                return;
            }
            d->setTextValue(risposte.takeFirst());
            d->accept();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

} // namespace

class TestSegretiCargos : public QObject
{
    Q_OBJECT

    struct Invio
    {
        QString errore;
        QStringList transazioni;
    };

    static Invio invia(const QStringList &righe)
    {
        const police::ImpostazioniCargos imp = police::leggiImpostazioni(data::Database::shared());
        const auto credenziali = police::credenzialiPostazione();
        if (!credenziali)
            return {QStringLiteral("nessuna fonte delle credenziali"), {}};
        police::CargosClient client(QUrl(imp.indirizzo), *credenziali);
        client.setAttesa(10000);
        std::optional<police::RisultatoRecord> r;
        client.invia(righe, {}, [&](const police::RisultatoRecord &x) { r = x; });
        if (!QTest::qWaitFor([&] { return r.has_value(); }, 30000))
            return {QStringLiteral("nessuna risposta"), {}};
        Invio out{r->errore, {}};
        for (const police::EsitoRecord &e : r->esiti)
            out.transazioni << (e.accettato ? e.transactionId : QStringLiteral("rifiutato: ") + e.errore);
        return out;
    }

    static QString record(const QString &id) { return id.leftJustified(police::kLunghezzaRiga, u' '); }

private slots:
    void initTestCase()
    {
        test::LogCatturato::installa();
        // Everything Qt's network layer and the secret store's library say is logged and searched.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.network.*=true\nqt.dbus.*=true"));
    }

    void nessunaTraccia()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        police::impostaCredenzialiPostazione(nullptr);
        ServizioProva servizio;
        QVERIFY(servizio.avvia());
        const QString utente = QString::fromUtf8(servizio.utente);
        const QString password = QString::fromUtf8(servizio.password);
        const QString chiave = QString::fromUtf8(servizio.chiave);

        // The options: the settings and both secrets, saved with one press.
        {
            app::options::opzioni_form w;
            w.mostraScheda(5);
            test::child<QLineEdit>(&w, "txtCargosIndirizzo")->setText(servizio.base().toString());
            test::child<QLineEdit>(&w, "txtCargosUtente")->setText(utente);
            test::child<QLineEdit>(&w, "txtCargosAgenzia")->setText("AG001");
            test::child<QLineEdit>(&w, "txtCargosTelefono")->setText("06 1234567");
            auto *boxPassword = test::child<QLineEdit>(&w, "txtCargosPassword");
            auto *boxChiave = test::child<QLineEdit>(&w, "txtCargosChiave");
            QCOMPARE(boxPassword->echoMode(), QLineEdit::Password);
            QCOMPARE(boxChiave->echoMode(), QLineEdit::Password);
            boxPassword->setText(password);
            boxChiave->setText(chiave);
            MB::clearShown();
            test::child<QPushButton>(&w, "cmdSalvaCargos")->click();
            QCOMPARE(MB::shown().size(), 1);
            QVERIFY2(MB::shown().first().text.contains(g_conPortachiavi ? "custodite nel portachiavi"
                                                                        : "restano in memoria"),
                     qPrintable(MB::shown().first().text));
            // Never shown back.
            QCOMPARE(boxPassword->text(), QString());
            QCOMPARE(boxChiave->text(), QString());
        }
        QCOMPARE(police::leggiImpostazioni(data::Database::shared()).utente, utente);

        // This run: the send uses what the options took, without asking.
        {
            Risponditore r;
            const Invio i = invia({record("C0001"), record("RIFIUTA-2")});
            QCOMPARE(i.errore, QString());
            QCOMPARE(i.transazioni,
                     (QStringList{"TX-C0001", "rifiutato: CONTRATTO_CHECKOUT_LUOGO_COD non valido"}));
            QCOMPARE(r.viste.size(), 0);
        }

        // The next run, as the start-up sets it up.
        app::options::installaCredenzialiCargos();
        {
            Risponditore r;
            if (!g_conPortachiavi) {
                // No store: asked once, in a box that shows dots; a key too short is asked again.
                r.risposte = {password, chiave.left(47), chiave};
                MB::clearShown();
            }
            const Invio i = invia({record("C0003")});
            QCOMPARE(i.errore, QString());
            QCOMPARE(i.transazioni, QStringList{"TX-C0003"});
            if (g_conPortachiavi) {
                QCOMPARE(r.viste.size(), 0);
            } else {
                QCOMPARE(r.viste.size(), 3);
                const QStringList etichette{"Password", "Chiave API", "Chiave API"};
                for (int k = 0; k < 3; ++k) {
                    QCOMPARE(r.viste[k].titolo, QStringLiteral("Credenziali Ca.R.G.O.S."));
                    QCOMPARE(r.viste[k].etichetta, etichette[k]);
                    QCOMPARE(r.viste[k].eco, QLineEdit::Password);
                }
                QCOMPARE(MB::shownTexts(), QStringList{"La chiave API deve avere almeno 48 caratteri."});
            }
            // Asked once per run.
            const Invio j = invia({record("C0004")});
            QCOMPARE(j.transazioni, QStringList{"TX-C0004"});
            QCOMPARE(r.viste.size(), g_conPortachiavi ? 0 : 3);
        }
        police::impostaCredenzialiPostazione(nullptr);
        QVERIFY(servizio.chiamateToken >= 2);
        qInfo("fine dell'invio");

        // Where the secrets must not be: the password, the key, and the Basic pair they travel in.
        const QList<QByteArray> segreti{servizio.password, servizio.chiave,
                                        QByteArray(servizio.utente + ':' + servizio.password).toBase64()};
        QList<std::pair<QString, QByteArray>> luoghi;
        luoghi.append(
            {QStringLiteral("log"), test::LogCatturato::righeScritte().join(QLatin1Char('\n')).toUtf8()});
        luoghi += fileSotto(env.programFolder());
        luoghi += fileSotto(env.dataFolder());
        const QString impostazioni = QSettings().fileName();
        luoghi.append({impostazioni, leggiFile(impostazioni)});
        luoghi.append(
            {QStringLiteral("/proc/self/cmdline"), leggiFile(QStringLiteral("/proc/self/cmdline"))});
        luoghi.append(
            {QStringLiteral("/proc/self/environ"), leggiFile(QStringLiteral("/proc/self/environ"))});
        for (const auto &[dove, byte] : luoghi)
            for (const QByteArray &s : segreti)
                QVERIFY2(!byte.contains(s), qPrintable(QStringLiteral("segreto trovato in ") + dove));

        // The search does read what it searches: the log still reaches this handler (nothing the run
        // set up replaced it) and the archive (with its journal) has the user name the options saved.
        QVERIFY(luoghi.first().second.contains("fine dell'invio"));
        bool utenteNellArchivio = false;
        for (const auto &[dove, byte] : luoghi)
            if (dove.startsWith(env.dataFolder()) && dove.contains(QLatin1String("db_legale")) &&
                byte.contains(servizio.utente))
                utenteNellArchivio = true;
        QVERIFY(utenteNellArchivio);
    }
};

QTEST_MAIN(TestSegretiCargos)
#include "tst_segreti_cargos.moc"
