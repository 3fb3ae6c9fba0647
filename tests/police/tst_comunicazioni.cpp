// Sending contracts to the police platform (a stand-in of it on 127.0.0.1) from the program's windows:
// the Comunicazioni window sends the selected contracts in batches with its progress bar, keeps each
// receipt and each refusal, names what keeps a contract from being sent, prints the day's register;
// "Comunica" sends one contract from the contract list and from the contract window; a new contract's
// save says what its communication lacks, and the hand-over warns while it has not gone.
#include "servizio_prova.h"

#include "app/shell/mdi_form1.h"
#include "app/shell/wiring.h"
#include "data/clock.h"
#include "data/database.h"
#include "police/cargos_bozza_store.h"
#include "police/cargos_impostazioni.h"
#include "police/cargos_invii_store.h"
#include "police/cargos_tabelle_store.h"
#include "police/comunica.h"
#include "police/comunicazioni.h"
#include "police/controllo_uscita.h"
#include "police/credenziali.h"
#include "police/scelta_codice.h"
#include "rental/carica_noleggi.h"
#include "rental/comunicazione_polizia.h"
#include "rental/dettaglio_noleggio.h"
#include "tests/common/pdf_text.h"
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace police;
using MB = ui::MessageBox;
using test::child;

namespace {

const data::Database &db()
{
    return data::Database::shared();
}

} // namespace

class TestComunicazioni : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ServizioProva> m_servizio;
    qint64 m_cliente = 0;
    qint64 m_veicolo = 0;

    qint64 cliente(const QString &nome, const QString &nascita)
    {
        db().run(
            QStringLiteral(
                "INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Cellulare, Nato_a, Data_Nascita, "
                "Patente_N, Carta_Identita, Tipo_Documento, Documento_Rilasciato_a, Patente_Rilasciata_a, "
                "Cittadinanza) VALUES (?, 'Via Milano 2', 'Milano', '3331234567', 'Milano', ?, "
                "'MI1234567A', 'CA12345AB', 'IDENT', 'Milano', 'Milano', 'Italia')"),
            {nome, nascita});
        return db().lastInsertId();
    }

    qint64 contratto(qint64 idCliente)
    {
        db().run(QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, "
                                "Data_Uscita, Ora_Uscita, Data_ora_Rientro_pattuito, Modalita_Pagamento, Il, "
                                "luogo_ritiro, Luogo_riconsegna) VALUES (?, ?, '2026-05-10', '09:30', "
                                "'2026-05-12 18:00', 'Contanti', '2026-05-10', '', '')"),
                 {m_veicolo, idCliente});
        return db().lastInsertId();
    }

    static QString tx(qint64 id) { return QStringLiteral("TX-%1").arg(id); }

    // Presses "Invia" (or "Controlla") on the selected rows and waits for the answer.
    static void premi(Comunicazioni &w, const char *pulsante)
    {
        QTest::mouseClick(child<QPushButton>(&w, pulsante), Qt::LeftButton);
        QVERIFY(w.occupato());
        QTRY_VERIFY_WITH_TIMEOUT(!w.occupato(), 30000);
    }

    static QStringList colonna(Comunicazioni &w, int col)
    {
        auto *g = child<ui::FlexGrid>(&w, "MSFlexGrid1");
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->textMatrix(r, col);
        return out;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        MB::clearShown();
        data::clock::imposta([] { return QDateTime(QDate(2026, 5, 10), QTime(9, 15)); });
        m_servizio = std::make_unique<ServizioProva>();
        QVERIFY(m_servizio->avvia());
        const QDateTime presa(QDate(2026, 1, 10), QTime(8, 0));
        sostituisciTabella(db(), Luoghi,
                           {{"412015146", "MILANO", "MI", ""},
                            {"412058091", "ROMA", "RM", ""},
                            {"100000100", "ITALIA", "EE", ""}},
                           presa);
        sostituisciTabella(db(), TipiPagamento, {{"1", "CONTANTI", "", ""}}, presa);
        sostituisciTabella(db(), TipiVeicolo, {{"0", "AUTOVETTURA", "", ""}}, presa);
        sostituisciTabella(db(), TipiDocumento, {{"IDENT", "CARTA DI IDENTITA'", "", ""}}, presa);
        ricordaCorrispondenza(db(), TipiVeicolo, QStringLiteral("Auto"), QStringLiteral("0"));
        db().run(QStringLiteral("UPDATE Ragione_Sociale_ditta SET Ragione_Sociale = 'Autonoleggio Prova', "
                                "Indirizzo = 'Via Roma 1', Citta = 'Roma', Provincia = 'RM'"));
        db().run(
            QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, "
                           "Km_Iniziali, Impegnato) VALUES ('Auto', 'Fiat', 'Panda', 'AB123CD', 12000, 0)"));
        m_veicolo = db().lastInsertId();
        m_cliente = cliente(QStringLiteral("Rossi Mario"), QStringLiteral("1980-01-01"));
        salvaImpostazioni(db(), {m_servizio->base().toString(), QString::fromUtf8(m_servizio->utente),
                                 QStringLiteral("AG001"), QStringLiteral("0612345678")});
        const QByteArray password = m_servizio->password, chiave = m_servizio->chiave;
        impostaCredenzialiPostazione(std::make_shared<CredenzialiInMemoria>(
            QString::fromUtf8(m_servizio->utente),
            [password, chiave](const QString &cosa) -> std::optional<QByteArray> {
                return cosa == QLatin1String("Password") ? password : chiave;
            }));
    }

    void cleanup()
    {
        impostaCredenzialiPostazione(nullptr);
        rental::polizia::setComunica({});
        rental::polizia::setControlloUscita({});
        rental::polizia::setAvvisoConsegna({});
        data::clock::imposta({});
        m_servizio.reset();
        m_env.reset();
    }

    // One accepted, one refused by the platform, one that the check keeps back: each is told apart,
    // the receipt and the platform's words are kept, and the lists follow.
    void inviaSelezionati()
    {
        const qint64 a = contratto(m_cliente);
        const qint64 b = contratto(m_cliente);
        const qint64 c = contratto(cliente(QStringLiteral("Bianchi Anna"), QString()));
        m_servizio->daRifiutare << QString::number(b);

        Comunicazioni w;
        QCOMPARE(w.objectName(), QStringLiteral("Comunicazioni"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Comunicazioni Ca.R.G.O.S."));
        w.show();
        QCOMPARE(child<QComboBox>(&w, "cboElenco")->currentText(), QStringLiteral("Da comunicare"));
        QCOMPARE(colonna(w, Comunicazioni::ColNumero).size(), 3);
        QVERIFY(!child<QPushButton>(&w, "cmdInvia")->isEnabled());
        w.selezionaContratti({a, b, c});
        QVERIFY(child<QPushButton>(&w, "cmdInvia")->isEnabled());
        premi(w, "cmdInvia");

        // Only the complete ones went out, in one call.
        QCOMPARE(m_servizio->recordPerChiamata, QList<int>{2});
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().icon, MB::Warning);
        const QString testo = MB::shown().first().text;
        QVERIFY2(testo.contains(QStringLiteral("Contratti comunicati: 1")), qPrintable(testo));
        QVERIFY2(
            testo.contains(
                QStringLiteral("Contratto %1 rifiutato: CONTRATTO_CHECKOUT_LUOGO_COD non valido").arg(b)),
            qPrintable(testo));
        QVERIFY2(testo.contains(QStringLiteral("Contratto %1 incompleto:\n  - Manca: data di nascita del "
                                               "conducente")
                                    .arg(c)),
                 qPrintable(testo));

        // What is still to be done stays listed and selected for a second try.
        QCOMPARE(colonna(w, Comunicazioni::ColNumero), (QStringList{QString::number(c), QString::number(b)}));
        QCOMPARE(w.contrattiSelezionati().size(), 2);
        w.mostra(Elenco::Inviate);
        QCOMPARE(colonna(w, Comunicazioni::ColNumero), QStringList{QString::number(a)});
        QCOMPARE(colonna(w, Comunicazioni::ColRicevuta), QStringList{tx(a)});
        QCOMPARE(colonna(w, Comunicazioni::ColCliente), QStringList{QStringLiteral("Rossi Mario")});
        QCOMPARE(colonna(w, Comunicazioni::ColInviato), QStringList{QStringLiteral("10/05/2026 09:15")});
        QCOMPARE(colonna(w, Comunicazioni::ColOperatore), QStringList{QStringLiteral("ADMINISTRATOR")});
        w.mostra(Elenco::Rifiutate);
        QCOMPARE(colonna(w, Comunicazioni::ColNumero), QStringList{QString::number(b)});
        QCOMPARE(colonna(w, Comunicazioni::ColRicevuta),
                 QStringList{QStringLiteral("CONTRATTO_CHECKOUT_LUOGO_COD non valido")});
        QVERIFY(statoInvio(db(), c).stato.isEmpty());
    }

    // 250 contracts go out in three calls, and the bar follows them to the end.
    void duecentocinquanta()
    {
        QList<qint64> ids;
        db().transaction([&] {
            for (int i = 0; i < 250; ++i)
                ids << contratto(m_cliente);
        });
        Comunicazioni w;
        w.show();
        auto *barra = child<QProgressBar>(&w, "barraInvio");
        QList<int> valori;
        connect(barra, &QProgressBar::valueChanged, this, [&](int v) { valori << v; });
        child<ui::FlexGrid>(&w, "MSFlexGrid1")->selectAll();
        QCOMPARE(w.contrattiSelezionati().size(), 250);
        premi(w, "cmdInvia");
        QCOMPARE(m_servizio->recordPerChiamata, (QList<int>{100, 100, 50}));
        QCOMPARE(barra->maximum(), 250);
        QCOMPARE(barra->value(), 250);
        QVERIFY2(valori.contains(100) && valori.contains(200), qPrintable(QString::number(valori.size())));
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().first().icon, MB::Information);
        QCOMPARE(MB::shown().first().text, QStringLiteral("Contratti comunicati: 250"));
        QCOMPARE(colonna(w, Comunicazioni::ColNumero).size(), 0);
        w.mostra(Elenco::Inviate);
        QCOMPARE(colonna(w, Comunicazioni::ColNumero).size(), 250);
        QCOMPARE(statoInvio(db(), ids.last()).transazione, tx(ids.last()));
    }

    // "Controlla" asks the platform's check and keeps nothing.
    void controlla()
    {
        const qint64 a = contratto(m_cliente);
        Comunicazioni w;
        w.show();
        w.selezionaContratti({a});
        premi(w, "cmdControlla");
        QVERIFY(m_servizio->percorsi.contains(QStringLiteral("POST /CARGOS_API/api/Check")));
        QVERIFY(!m_servizio->percorsi.contains(QStringLiteral("POST /CARGOS_API/api/Send")));
        QCOMPARE(MB::shownTexts(),
                 QStringList{QStringLiteral("La piattaforma accetterebbe tutti i contratti selezionati.")});
        QVERIFY(statoInvio(db(), a).stato.isEmpty());
        QCOMPARE(colonna(w, Comunicazioni::ColNumero), QStringList{QString::number(a)});
    }

    void senzaCredenziali()
    {
        const qint64 a = contratto(m_cliente);
        impostaCredenzialiPostazione(nullptr);
        Comunicazioni w;
        w.show();
        w.selezionaContratti({a});
        premi(w, "cmdInvia");
        QCOMPARE(MB::shownTexts(),
                 QStringList{QStringLiteral("Credenziali Ca.R.G.O.S. non configurate: impostarle "
                                            "nelle Opzioni\nContratti non inviati: 1")});
        QVERIFY(m_servizio->percorsi.isEmpty());
        QVERIFY(statoInvio(db(), a).stato.isEmpty());
    }

    // The day's register: the contracts sent that day, with their receipts, as a PDF.
    void stampaDelGiorno()
    {
        const qint64 a = contratto(m_cliente);
        const qint64 b = contratto(m_cliente);
        Comunicazioni w;
        w.show();
        w.selezionaContratti({a, b});
        premi(w, "cmdInvia");
        MB::clearShown();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("registro.pdf"));
        auto anteprima = test::answerModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *p) {
            ui::FileDialog::setNextAnswers({pdf});
            if (auto *azione = p->findChild<QAction *>(QStringLiteral("esportaPdf")))
                azione->trigger();
            p->reject();
        });
        QTest::mouseClick(child<QPushButton>(&w, "cmdStampa"), Qt::LeftButton);
        QVERIFY2(anteprima->answered(), qPrintable(anteprima->failure()));
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        const QString text = pdfText(pdf);
        for (const QString &atteso : {tx(a), tx(b), QStringLiteral("Rossi Mario"), QStringLiteral("AB123CD"),
                                      QStringLiteral("10/05/2026")})
            QVERIFY2(text.contains(atteso), qPrintable(atteso + QStringLiteral(" in: ") + text));

        // Another day has nothing to print.
        child<QDateEdit>(&w, "txtGiorno")->setDate(QDate(2026, 5, 9));
        QTest::mouseClick(child<QPushButton>(&w, "cmdStampa"), Qt::LeftButton);
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("Nessun contratto comunicato il 09/05/2026.")});
    }

    // "Comunica" on the contract list's menu and in the contract window: one contract sent, the
    // receipt shown; a refusal shows the platform's words.
    void comunicaUnContratto()
    {
        rental::polizia::setComunica(
            [](QWidget *parent, qint64 id) { comunicaContratto(parent, data::Database::shared(), id); });
        const qint64 a = contratto(m_cliente);
        {
            rental::Carica_noleggi lista;
            lista.show();
            auto *azione = lista.findChild<QAction *>(QStringLiteral("mnuComunica"));
            QVERIFY(azione);
            azione->trigger();
        }
        QCOMPARE(MB::shownTexts(),
                 QStringList{QStringLiteral("Contratto %1 comunicato alla Polizia di Stato.\nRicevuta "
                                            "(transazione): %2")
                                 .arg(a)
                                 .arg(tx(a))});
        QVERIFY(comunicato(statoInvio(db(), a)));

        MB::clearShown();
        const qint64 b = contratto(m_cliente);
        m_servizio->daRifiutare << QString::number(b);
        rental::Dettaglio_noleggio w;
        w.apriContratto(b, rental::Dettaglio_noleggio::Mode::Consegna, QString(), QString());
        w.show();
        auto *comunica = child<QPushButton>(&w, "cmdComunica");
        QVERIFY(comunica->isVisible());
        QTest::mouseClick(comunica, Qt::LeftButton);
        QCOMPARE(MB::shownTexts(), QStringList{QStringLiteral("La piattaforma ha rifiutato il contratto %1:\n"
                                                              "CONTRATTO_CHECKOUT_LUOGO_COD non valido")
                                                   .arg(b)});
        QCOMPARE(statoInvio(db(), b).stato, QStringLiteral("rifiutato"));
    }

    // Without the entry the contract window has no "Comunica".
    void senzaVoceNessunPulsante()
    {
        const qint64 a = contratto(m_cliente);
        rental::Dettaglio_noleggio w;
        w.apriContratto(a, rental::Dettaglio_noleggio::Mode::Consegna, QString(), QString());
        w.show();
        QVERIFY(!child<QPushButton>(&w, "cmdComunica")->isVisible());
    }

    // A new contract's save lists what the communication lacks; "Annulla" keeps it unsaved, the
    // customer's window is opened on the customer, what was put right drops from the list, "Salva
    // comunque" saves, and the hand-over then warns that the communication has not gone.
    void controlloAllUscita()
    {
        const qint64 senzaNascita = cliente(QStringLiteral("Bianchi Anna"), QString());
        QList<qint64> aperti;
        rental::polizia::setControlloUscita([&](QWidget *parent, const rental::polizia::Uscita &u) {
            BozzaContratto b;
            b.idCliente = u.idCliente;
            b.idVeicolo = u.idVeicolo;
            b.dataUscita = u.dataUscita;
            b.oraUscita = u.oraUscita;
            b.rientroPattuito = u.rientroPattuito;
            b.pagamento = u.pagamento;
            b.il = u.il;
            b.luogoRitiro = u.luogoRitiro;
            b.luogoRiconsegna = u.luogoRiconsegna;
            return controllaUscita(
                parent, data::Database::shared(), b,
                [&](QWidget *, qint64 id) {
                    aperti << id;
                    // The operator puts the birth date in.
                    db().run(QStringLiteral("UPDATE Anagrafica_Cliente SET Data_Nascita = '1985-03-03' WHERE "
                                            "Id_Cliente = ?"),
                             {id});
                },
                {});
        });
        rental::polizia::setAvvisoConsegna(
            [](QWidget *parent, qint64 id) { avvisoConsegna(parent, data::Database::shared(), id); });
        const QString mancaNascita = QStringLiteral("Manca: data di nascita del conducente");

        for (const bool salva : {false, true}) {
            rental::Dettaglio_noleggio w;
            w.apriNuovo(senzaNascita, m_veicolo, QString(), QString(), 12000);
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            child<QLineEdit>(&w, "Text1(0)")->setText(QStringLiteral("10/05/2026"));
            child<QLineEdit>(&w, "Text1(1)")->setText(QStringLiteral("09:30"));
            child<QLineEdit>(&w, "Text1(3)")->setText(QStringLiteral("12/05/2026 18:00"));
            child<QLineEdit>(&w, "Text1(9)")->setText(QStringLiteral("3/4"));
            QStringList prima, dopo;
            bool clienteAttivo = false, veicoloAttivo = true;
            auto risposta = test::answerModal<Controllo_uscita>([&](Controllo_uscita *d) {
                auto *lista = child<QListWidget>(d, "lstMancanze");
                for (int i = 0; i < lista->count(); ++i)
                    prima << lista->item(i)->text();
                clienteAttivo = child<QPushButton>(d, "cmdApriCliente")->isEnabled();
                veicoloAttivo = child<QPushButton>(d, "cmdApriVeicolo")->isEnabled();
                if (!salva) {
                    child<QPushButton>(d, "cmdAnnulla")->click();
                    return;
                }
                child<QPushButton>(d, "cmdApriCliente")->click();
                dopo = d->mancanze();
                child<QPushButton>(d, "cmdSalvaComunque")->click();
            });
            if (salva)
                MB::setNextAnswers({MB::No}); // the hand-over's warning
            QTest::mouseClick(child<QPushButton>(&w, "Command1(1)"), Qt::LeftButton);
            QVERIFY2(risposta->answered(), qPrintable(risposta->failure() + QLatin1Char(' ') +
                                                      MB::shownTexts().join(QLatin1Char('|'))));
            QVERIFY2(prima.contains(mancaNascita), qPrintable(prima.join(QLatin1Char('|'))));
            QVERIFY(clienteAttivo);
            QVERIFY(!veicoloAttivo);
            const int contratti =
                db().scalar(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt();
            if (!salva) {
                QCOMPARE(contratti, 0);
                QVERIFY(w.isVisible());
                QVERIFY(MB::shown().isEmpty());
                continue;
            }
            QCOMPARE(aperti, QList<qint64>{senzaNascita});
            QVERIFY2(!dopo.contains(mancaNascita), qPrintable(dopo.join(QLatin1Char('|'))));
            QCOMPARE(contratti, 1);
            QVERIFY(!w.isVisible());
            const qint64 id =
                db().scalar(QStringLiteral("SELECT Id_Noleggio FROM Noleggio_Veicolo")).toLongLong();
            QCOMPARE(MB::shownTexts(),
                     QStringList{QStringLiteral("Comunicazione Ca.R.G.O.S. non ancora inviata per il "
                                                "contratto %1.\nComunicarlo ora, prima della "
                                                "consegna del veicolo?")
                                     .arg(id)});
        }
    }

    // "Aggiorna tabelle" takes the four tables from the platform and replaces those kept, with the date
    // they were taken; when the connection drops on one table, those before it are replaced, that one
    // and the ones after stay as they were, and the message names them.
    void aggiornaTabelle_data()
    {
        QTest::addColumn<int>("interrotta");
        QTest::newRow("tutte") << -1;
        QTest::newRow("cade sui luoghi") << int(Luoghi);
    }
    void aggiornaTabelle()
    {
        QFETCH(int, interrotta);
        m_servizio->tabellaInterrotta = interrotta;
        const QList<VoceTabella> luoghiPrima = vociTabella(db(), Luoghi);
        Comunicazioni w;
        w.setAttesa(5000);
        w.show();
        auto *etichetta = child<QLabel>(&w, "lblTabelle");
        QCOMPARE(etichetta->text(), QStringLiteral("Tabelle Ca.R.G.O.S. del 10/01/2026 08:00"));
        data::clock::imposta([] { return QDateTime(QDate(2026, 5, 11), QTime(7, 45)); });
        QTest::mouseClick(child<QPushButton>(&w, "cmdAggiornaTabelle"), Qt::LeftButton);
        QVERIFY(w.occupato());
        QTRY_VERIFY_WITH_TIMEOUT(!w.occupato(), 30000);
        QCOMPARE(MB::shown().size(), 1);
        const QString testo = MB::shown().first().text;
        const QDateTime nuova(QDate(2026, 5, 11), QTime(7, 45));
        const QDateTime vecchia(QDate(2026, 1, 10), QTime(8, 0));
        QCOMPARE(tabellaPresaIl(db(), TipiPagamento), nuova);
        QVERIFY2(testo.contains(QStringLiteral("- tipi di pagamento: 1 riga")), qPrintable(testo));
        if (interrotta < 0) {
            QCOMPARE(MB::shown().first().icon, MB::Information);
            for (int t : {Luoghi, TipiVeicolo, TipiDocumento})
                QCOMPARE(tabellaPresaIl(db(), t), nuova);
            QStringList luoghi, documenti;
            for (const VoceTabella &v : vociTabella(db(), Luoghi))
                luoghi << v.codice + QLatin1Char(' ') + v.descrizione + QLatin1Char(' ') + v.provincia;
            for (const VoceTabella &v : vociTabella(db(), TipiDocumento))
                documenti << v.codice;
            QCOMPARE(luoghi, (QStringList{QStringLiteral("100000216 GERMANIA EE"),
                                          QStringLiteral("412058091 ROMA RM")}));
            QCOMPARE(documenti, (QStringList{QStringLiteral("IDENT"), QStringLiteral("PASOR"),
                                             QStringLiteral("PATEN")}));
            for (const char *riga :
                 {"- luoghi: 2 righe", "- tipi di veicolo: 2 righe", "- tipi di documento: 3 righe"})
                QVERIFY2(testo.contains(QLatin1String(riga)), qPrintable(testo));
            QVERIFY(!testo.contains(QStringLiteral("non aggiornate")));
            QCOMPARE(etichetta->text(), QStringLiteral("Tabelle Ca.R.G.O.S. del 11/05/2026 07:45"));
            return;
        }
        QCOMPARE(MB::shown().first().icon, MB::Warning);
        for (int t : {Luoghi, TipiVeicolo, TipiDocumento})
            QCOMPARE(tabellaPresaIl(db(), t), vecchia);
        const QList<VoceTabella> luoghiDopo = vociTabella(db(), Luoghi);
        QCOMPARE(luoghiDopo.size(), luoghiPrima.size());
        for (qsizetype i = 0; i < luoghiDopo.size(); ++i)
            QCOMPARE(luoghiDopo[i].codice, luoghiPrima[i].codice);
        QVERIFY2(testo.contains(QStringLiteral("interrotto")), qPrintable(testo));
        QVERIFY2(testo.contains(QStringLiteral("(tabella dei luoghi)")), qPrintable(testo));
        QVERIFY2(
            testo.contains(QStringLiteral("Tabelle non aggiornate (restano quelle di prima): luoghi, tipi "
                                          "di veicolo, tipi di documento")),
            qPrintable(testo));
        // The oldest table is the one the label speaks of.
        QCOMPARE(etichetta->text(), QStringLiteral("Tabelle Ca.R.G.O.S. del 10/01/2026 08:00"));
    }

    void tabelleMaiScaricate()
    {
        db().run(QStringLiteral("DELETE FROM cargos_tabelle"));
        Comunicazioni w;
        QCOMPARE(child<QLabel>(&w, "lblTabelle")->text(),
                 QStringLiteral("Tabelle Ca.R.G.O.S. mai scaricate: premere Aggiorna tabelle"));
        impostaCredenzialiPostazione(nullptr);
        QTest::mouseClick(child<QPushButton>(&w, "cmdAggiornaTabelle"), Qt::LeftButton);
        QTRY_VERIFY(!w.occupato());
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY2(MB::shown().first().text.contains(messaggioCredenzialiMancanti()),
                 qPrintable(MB::shown().first().text));
        QCOMPARE(m_servizio->percorsi, QStringList{});
        QVERIFY(!tabellaPresaIl(db(), TipiPagamento).isValid());
    }

    // A birthplace the places table does not have: the check names it, "Indica il codice..." opens the
    // table with its filter, the chosen row is remembered for that text, and the check no longer names
    // it (nor does any later reading of the same text ask again).
    void indicaIlCodice_data()
    {
        QTest::addColumn<QString>("natoA");
        QTest::newRow("comune con provincia") << QStringLiteral("Mlano (MI)");
        QTest::newRow("senza provincia") << QStringLiteral("Milano centro");
    }
    void indicaIlCodice()
    {
        QFETCH(QString, natoA);
        const qint64 id = cliente(QStringLiteral("Verdi Luca"), QStringLiteral("1975-06-06"));
        db().run(QStringLiteral("UPDATE Anagrafica_Cliente SET Nato_a = ? WHERE Id_Cliente = ?"),
                 {natoA, id});
        BozzaContratto b;
        b.idCliente = id;
        b.idVeicolo = m_veicolo;
        b.dataUscita = QDate(2026, 5, 10);
        b.oraUscita = QTime(9, 30);
        b.rientroPattuito = QDateTime(QDate(2026, 5, 12), QTime(18, 0));
        b.pagamento = QStringLiteral("Contanti");
        b.il = QDate(2026, 5, 10);
        const QString messaggio =
            QStringLiteral("luogo di nascita del conducente: \"%1\" non trovato nella tabella dei luoghi")
                .arg(natoA);
        const Postazione postazione{QStringLiteral("AG001"), QStringLiteral("0612345678"),
                                    QStringLiteral("op")};
        QVERIFY(controllaRecord(recordBozza(db(), b, postazione)).contains(messaggio));

        QStringList prima, dopo, righeFiltrate;
        bool pulsanteAttivo = false, okSenzaScelta = true;
        std::unique_ptr<test::ModalAnswer> scelta;
        auto risposta = test::answerModal<Controllo_uscita>([&](Controllo_uscita *d) {
            prima = d->mancanze();
            auto *indica = child<QPushButton>(d, "cmdIndicaCodice");
            pulsanteAttivo = indica->isVisible() && indica->isEnabled();
            scelta = test::answerModal<Scelta_codice>([&](Scelta_codice *s) {
                auto *filtro = child<QLineEdit>(s, "txtFiltro");
                filtro->clear();
                okSenzaScelta = child<QPushButton>(s, "cmdOk")->isEnabled();
                QTest::keyClicks(filtro, QStringLiteral("milano"));
                auto *vista = child<QTableView>(s, "tblCodici");
                for (int r = 0; r < vista->model()->rowCount(); ++r)
                    righeFiltrate << vista->model()->index(r, 0).data().toString();
                QVERIFY(child<QPushButton>(s, "cmdOk")->isEnabled());
                child<QPushButton>(s, "cmdOk")->click();
            });
            indica->click();
            dopo = d->mancanze();
            child<QPushButton>(d, "cmdSalvaComunque")->click();
        });
        QVERIFY(controllaUscita(nullptr, db(), b, {}, {}));
        QVERIFY2(risposta->answered(), qPrintable(risposta->failure()));
        QVERIFY(scelta && scelta->answered());
        QVERIFY2(prima.contains(messaggio), qPrintable(prima.join(QLatin1Char('|'))));
        QVERIFY(pulsanteAttivo);
        QVERIFY(!okSenzaScelta);
        QCOMPARE(righeFiltrate, QStringList{QStringLiteral("412015146")});
        QVERIFY2(!dopo.contains(messaggio), qPrintable(dopo.join(QLatin1Char('|'))));
        for (const QString &m : dopo)
            QVERIFY2(!m.contains(QStringLiteral("luogo di nascita")), qPrintable(m));
        QCOMPARE(codiceLuogo(db(), natoA).codice, QStringLiteral("412015146"));
        QCOMPARE(recordBozza(db(), b, postazione).conducente.nascitaLuogo.codice,
                 QStringLiteral("412015146"));
        for (const TestoIgnoto &t : testiIgnoti(recordBozza(db(), b, postazione)))
            QVERIFY2(t.testo != natoA, qPrintable(t.messaggio));
    }

    // A send that a text no code was found for keeps back offers "Indica il codice..." for it; once
    // the operator has chosen the row, the same contract goes out.
    void indicaIlCodiceDopoLInvio()
    {
        const qint64 id = cliente(QStringLiteral("Verdi Luca"), QStringLiteral("1975-06-06"));
        db().run(QStringLiteral("UPDATE Anagrafica_Cliente SET Nato_a = 'Rma' WHERE Id_Cliente = ?"), {id});
        const qint64 c = contratto(id);
        Comunicazioni w;
        w.show();
        auto *indica = child<QPushButton>(&w, "cmdIndicaCodice");
        QVERIFY(!indica->isVisible());
        w.selezionaContratti({c});
        premi(w, "cmdInvia");
        QCOMPARE(m_servizio->recordPerChiamata, QList<int>{});
        const QString testo = MB::shown().value(0).text;
        QVERIFY2(testo.contains(QStringLiteral("luogo di nascita del conducente: \"Rma\" non trovato nella "
                                               "tabella dei luoghi")),
                 qPrintable(testo));
        QVERIFY(indica->isVisible());
        QVERIFY(indica->isEnabled());

        auto scelta = test::answerModal<Scelta_codice>([&](Scelta_codice *s) {
            auto *filtro = child<QLineEdit>(s, "txtFiltro");
            filtro->clear();
            QTest::keyClicks(filtro, QStringLiteral("rm"));
            child<QPushButton>(s, "cmdOk")->click();
        });
        QTest::mouseClick(indica, Qt::LeftButton);
        QVERIFY2(scelta->answered(), qPrintable(scelta->failure()));
        QVERIFY(!indica->isVisible());
        QCOMPARE(codiceLuogo(db(), QStringLiteral("rma")).codice, QStringLiteral("412058091"));

        MB::clearShown();
        w.selezionaContratti({c});
        premi(w, "cmdInvia");
        QCOMPARE(m_servizio->recordPerChiamata, QList<int>{1});
        QCOMPARE(statoInvio(db(), c).transazione, tx(c));
    }

    // The main window opens the communications from its toolbar, and gives the contract windows their
    // entries to the police communication.
    void dalFinestraPrincipale()
    {
        app::shell::MDIForm1 main;
        app::shell::wireMainWindow(main);
        main.inizializza();
        auto *pulsante = child<QPushButton>(&main, "Command2(13)");
        QCOMPARE(pulsante->text(), QStringLiteral("Ca.R.G.O.S."));
        QVERIFY(pulsante->isEnabled());
        QVERIFY(rental::polizia::comunica());
        QVERIFY(rental::polizia::controlloUscita());
        QVERIFY(rental::polizia::avvisoConsegna());
        test::NextModal<Comunicazioni> finestra;
        pulsante->click();
        QVERIFY(finestra.seen());
    }

    // The hand-over says nothing once the contract was sent, and again once it is changed after.
    void avvisoSoloSeNonInviato()
    {
        const qint64 a = contratto(m_cliente);
        registraEsiti(db(), {{a, true, tx(a), {}}}, QStringLiteral("ADMINISTRATOR"));
        avvisoConsegna(nullptr, db(), a);
        QVERIFY(MB::shown().isEmpty());
        db().run(QStringLiteral("UPDATE cargos_invii SET Da_rinviare = -1"));
        avvisoConsegna(nullptr, db(), a);
        QCOMPARE(MB::shown().size(), 1);
        QVERIFY(MB::shown().first().text.startsWith(
            QStringLiteral("Comunicazione Ca.R.G.O.S. non ancora inviata")));
    }
};

QTEST_MAIN(TestComunicazioni)
#include "tst_comunicazioni.moc"
