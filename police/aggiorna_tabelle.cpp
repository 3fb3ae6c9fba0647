/*
 * Downloads the platform's coding tables one at a time through a CargosClient and writes each into
 * the archive as soon as it arrives; descrizioneTabelle turns the resulting EsitoTabelle into text
 * for the operator. avvia reads the desk's credentials and the Ca.R.G.O.S. settings, then prossima
 * chains through table indices 0 to kTabelle-1, each reply's callback starting the next request.
 * The EsitoTabelle travels by value along that chain. A failure in avvia reaches the caller
 * through termina, which defers the callback, while prossima calls `fatto` directly from the
 * client's reply.
 */
#include "police/aggiorna_tabelle.h"

#include "data/clock.h"
#include "data/database.h"
#include "police/cargos_client.h"
#include "police/cargos_impostazioni.h"
#include "police/cargos_tabelle_store.h"
#include "police/comunica.h"
#include "police/credenziali.h"

#include <QTimer>

namespace police {

namespace {

// Bounds the chain in prossima and the initial list of tables not updated; indices run from 0 to
// 3.
constexpr int kTabelle = 4;

} // namespace

QString nomeTabella(int tabella)
{
    switch (tabella) {
    case TipiPagamento:
        return QStringLiteral("tipi di pagamento");
    case Luoghi:
        return QStringLiteral("luoghi");
    case TipiVeicolo:
        return QStringLiteral("tipi di veicolo");
    case TipiDocumento:
        return QStringLiteral("tipi di documento");
    }
    // Reached only for an index outside the four named cases.
    return QStringLiteral("tabella %1").arg(tabella);
}

QString descrizioneTabelle(const EsitoTabelle &e)
{
    QStringList righe;
    if (e.errore.isEmpty())
        righe << QStringLiteral("Tabelle Ca.R.G.O.S. aggiornate:");
    else
        righe << QStringLiteral("Aggiornamento delle tabelle Ca.R.G.O.S. interrotto:") << e.errore;
    // The extra heading appears only after a partial download; with no error, the opening line
    // already introduces the list.
    if (!e.errore.isEmpty() && !e.aggiornate.isEmpty())
        righe << QStringLiteral("Tabelle aggiornate:");
    // For example, a successful table of places with one row gives "- luoghi: 1 riga".
    for (const auto &[tabella, quante] : e.aggiornate)
        righe << QStringLiteral("- %1: %2 %3")
                     .arg(nomeTabella(tabella))
                     .arg(quante)
                     .arg(quante == 1 ? QStringLiteral("riga") : QStringLiteral("righe"));
    if (!e.nonAggiornate.isEmpty()) {
        QStringList nomi;
        for (int t : e.nonAggiornate)
            nomi << nomeTabella(t);
        righe << QStringLiteral("Tabelle non aggiornate (restano quelle di prima): ") +
                     nomi.join(QStringLiteral(", "));
    }
    return righe.join(QLatin1Char('\n'));
}

AggiornaTabelle::AggiornaTabelle(const data::Database &db, QObject *parent)
    : QObject(parent), m_db(db), m_attesa(CargosClient::kAttesaPredefinita)
{
}

AggiornaTabelle::~AggiornaTabelle() = default;

void AggiornaTabelle::termina(Fatto fatto, const EsitoTabelle &esito)
{
    // Queued with a zero delay, so `fatto` runs after avvia has returned, even when avvia fails
    // before any request is sent.
    QTimer::singleShot(0, this, [fatto = std::move(fatto), esito] { fatto(esito); });
}

void AggiornaTabelle::avvia(Fatto fatto)
{
    EsitoTabelle esito;
    // Every table starts out as not updated, and each success removes one, so a stop leaves
    // exactly the tables not taken.
    for (int t = 0; t < kTabelle; ++t)
        esito.nonAggiornate << t;
    m_credenziali = credenzialiPostazione();
    if (!m_credenziali) {
        esito.errore = messaggioCredenzialiMancanti();
        termina(std::move(fatto), esito);
        return;
    }
    ImpostazioniCargos impostazioni;
    try {
        impostazioni = leggiImpostazioni(m_db);
    } catch (const data::EngineError &e) {
        esito.errore = QStringLiteral("Impostazioni Ca.R.G.O.S. non leggibili: ") + e.description();
        termina(std::move(fatto), esito);
        return;
    }
    // Held as a member so that the client outlives avvia while its replies are pending.
    m_client = std::make_unique<CargosClient>(QUrl(impostazioni.indirizzo), *m_credenziali);
    m_client->setAttesa(m_attesa);
    prossima(0, esito, std::move(fatto));
}

void AggiornaTabelle::prossima(int tabella, EsitoTabelle esito, Fatto fatto)
{
    // The chain ends with `errore` still empty and `nonAggiornate` emptied.
    if (tabella == kTabelle) {
        fatto(esito);
        return;
    }
    // Captures are copied and the lambda is mutable, so this step's changes to `esito` reach only
    // the next step.
    m_client->tabella(tabella, [this, tabella, esito, fatto](const RisultatoTabella &r) mutable {
        if (!r.errore.isEmpty()) {
            esito.errore = QStringLiteral("%1 (tabella dei %2)").arg(r.errore, nomeTabella(tabella));
            fatto(esito);
            return;
        }
        try {
            // The table is replaced before the next one is requested, so a later failure leaves
            // this one already replaced.
            sostituisciTabella(m_db, tabella, r.voci, data::clock::adesso());
        } catch (const data::EngineError &e) {
            esito.errore = QStringLiteral("Tabella dei %1 non registrata: %2")
                               .arg(nomeTabella(tabella), e.description());
            fatto(esito);
            return;
        }
        esito.aggiornate << qMakePair(tabella, int(r.voci.size()));
        esito.nonAggiornate.removeOne(tabella);
        prossima(tabella + 1, std::move(esito), std::move(fatto));
    });
}

} // namespace police
