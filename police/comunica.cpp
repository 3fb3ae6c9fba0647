/*
 * Turns a list of rental ids into one call to the police platform and maps each answer back onto
 * its id. esegui first gives every id an entry, then reads the desk's credentials and the stored
 * settings, reads and checks each contract's record, and sends only the complete records. It uses
 * a CargosClient that it keeps and reuses while the credentials object and the address stay the
 * same. Every path ends in one call of `fatto`: early stops go through termina, which defers it,
 * and otherwise the client's answer calls it. Only a real sending writes the answers to the
 * archive.
 */
#include "police/comunica.h"

#include "data/database.h"
#include "police/cargos_impostazioni.h"
#include "police/cargos_invii_store.h"
#include "police/cargos_record.h"
#include "police/cargos_store.h"
#include "police/credenziali.h"

#include <QTimer>

namespace police {

// Counts the entries of `esiti` in the given state; an empty list gives 0.
int RisultatoComunicazione::quanti(EsitoContratto::Stato stato) const
{
    int n = 0;
    for (const EsitoContratto &e : esiti)
        n += e.stato == stato ? 1 : 0;
    return n;
}

QString messaggioCredenzialiMancanti()
{
    return QStringLiteral("Credenziali Ca.R.G.O.S. non configurate: impostarle nelle Opzioni");
}

// Only a reference to the database is kept, so the database must outlive this object and any
// answer still on its way.
Comunicazione::Comunicazione(const data::Database &db, const QString &operatore, QObject *parent)
    : QObject(parent), m_db(db), m_operatore(operatore)
{
}

Comunicazione::~Comunicazione() = default;

void Comunicazione::invia(const QList<qint64> &ids, Progresso progresso, Fatto fatto)
{
    esegui(true, ids, std::move(progresso), std::move(fatto));
}

void Comunicazione::controlla(const QList<qint64> &ids, Progresso progresso, Fatto fatto)
{
    esegui(false, ids, std::move(progresso), std::move(fatto));
}

// Even an answer known at once comes after the call has returned, as the platform's do.
void Comunicazione::termina(Fatto fatto, const RisultatoComunicazione &r)
{
    QTimer::singleShot(0, this, [fatto = std::move(fatto), r] { fatto(r); });
}

void Comunicazione::esegui(bool invio, const QList<qint64> &ids, Progresso progresso, Fatto fatto)
{
    // Every id gets its entry first, in order, with the default state NonInviato. Even an early
    // stop therefore returns one entry per contract asked for.
    RisultatoComunicazione risultato;
    for (qint64 id : ids) {
        EsitoContratto e;
        e.idNoleggio = id;
        risultato.esiti << e;
    }
    // Checked before any setting or record is read. Without credentials every contract stays
    // NonInviato and `errore` says why.
    std::shared_ptr<Credenziali> credenziali = credenzialiPostazione();
    if (!credenziali) {
        risultato.errore = messaggioCredenzialiMancanti();
        termina(std::move(fatto), risultato);
        return;
    }
    ImpostazioniCargos impostazioni;
    try {
        impostazioni = leggiImpostazioni(m_db);
    } catch (const data::EngineError &e) {
        risultato.errore = QStringLiteral("Impostazioni Ca.R.G.O.S. non leggibili: ") + e.description();
        termina(std::move(fatto), risultato);
        return;
    }
    const Postazione postazione{impostazioni.agenziaId, impostazioni.telefono, m_operatore};

    // The record of each contract, checked here: only the complete ones go out.
    QStringList righe;
    // posizioni[k] is the index in `esiti` of righe[k]. For example, with ids A, B, C and B
    // incomplete, righe holds A and C and posizioni holds 0 and 2, so the platform's second answer
    // goes to C.
    QList<int> posizioni; // of each line in risultato.esiti
    for (int i = 0; i < risultato.esiti.size(); ++i) {
        EsitoContratto &e = risultato.esiti[i];
        try {
            const RecordCargos record = leggiRecordContratto(m_db, e.idNoleggio, postazione);
            const QStringList mancanze = controllaRecord(record);
            if (!mancanze.isEmpty()) {
                e.stato = EsitoContratto::Stato::Incompleto;
                e.messaggi = mancanze;
                e.ignoti = testiIgnoti(record);
                continue;
            }
            righe << rigaCargos(record);
            posizioni << i;
        } catch (const data::EngineError &err) {
            e.messaggi = QStringList{err.description()};
        }
    }
    // Nothing complete to send: the call ends without reaching the platform, and `errore` stays
    // empty.
    if (righe.isEmpty()) {
        termina(std::move(fatto), risultato);
        return;
    }

    const QUrl base(impostazioni.indirizzo);
    // The client is rebuilt when there is none, when the credentials object is a different one (a
    // pointer comparison), or when the address changed. The old client is dropped before the new
    // one is made.
    if (!m_client || m_credenziali != credenziali || m_base != base) {
        m_client.reset();
        m_credenziali = credenziali;
        m_base = base;
        m_client = std::make_unique<CargosClient>(base, *m_credenziali);
    }
    // Set on every call, so a setAttesa made between calls also reaches a reused client.
    m_client->setAttesa(m_attesa);
    // Captures its own copies of the result and the positions, made mutable to fill them in.
    // Because it captures `this`, this object must live until the answer comes.
    auto fine = [this, invio, risultato, posizioni,
                 fatto = std::move(fatto)](const RisultatoRecord &r) mutable {
        risultato.errore = r.errore;
        QList<EsitoInvio> daRegistrare;
        for (int k = 0; k < posizioni.size(); ++k) {
            EsitoContratto &e = risultato.esiti[posizioni[k]];
            // The platform answered fewer records than were sent, for example 2 answers for 3
            // lines. The contracts left over become NonInviato, with the call's error as their
            // message.
            if (k >= r.esiti.size()) {
                e.stato = EsitoContratto::Stato::NonInviato;
                e.messaggi = QStringList{r.errore};
                continue;
            }
            const EsitoRecord &x = r.esiti[k];
            e.stato = x.accettato ? EsitoContratto::Stato::Inviato : EsitoContratto::Stato::Rifiutato;
            e.transazione = x.transactionId;
            if (!x.accettato)
                e.messaggi = QStringList{x.errore};
            // Only contracts the platform actually answered are handed to the archive.
            daRegistrare << EsitoInvio{e.idNoleggio, x.accettato, x.transactionId, x.errore};
        }
        // A check (`invio` false) never writes to the archive.
        if (invio && !daRegistrare.isEmpty()) {
            try {
                registraEsiti(m_db, daRegistrare, m_operatore);
            } catch (const data::EngineError &err) {
                // The platform has them: what it answered must not be lost from sight.
                risultato.errore =
                    QStringLiteral("La piattaforma ha risposto ma le risposte non sono state registrate "
                                   "nell'archivio (%1): annotare le ricevute mostrate.")
                        .arg(err.description());
            }
        }
        // Runs exactly once, whether or not the archive write failed.
        fatto(risultato);
    };
    if (invio)
        m_client->invia(righe, std::move(progresso), std::move(fine));
    else
        m_client->controlla(righe, std::move(progresso), std::move(fine));
}

} // namespace police
