#pragma once

#include "police/cargos_client.h"
#include "police/cargos_record.h"
#include "police/cargos_store.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace data {
class Database;
}

namespace police {

class Credenziali;

// What became of one contract.
struct EsitoContratto
{
    enum class Stato {
        Inviato,    // accepted: `transazione` is the platform's receipt
        Rifiutato,  // refused by the platform: `messaggi` holds its words
        Incompleto, // not sent: the local check found what `messaggi` lists
        NonInviato, // not sent: the call failed or the contract could not be read (see `messaggi`)
    };
    qint64 idNoleggio = 0;
    Stato stato = Stato::NonInviato;
    QString transazione;
    QStringList messaggi;
    // Incompleto: the texts of the archive no code was found for, which the operator may code once.
    QList<TestoIgnoto> ignoti;
};

struct RisultatoComunicazione
{
    // Why the sending could not start or stopped half-way (in Italian); empty when every call went
    // through. The contracts of the batches answered before are in `esiti` with their answers.
    QString errore;
    // One entry per contract asked for, in the same order.
    QList<EsitoContratto> esiti;

    int quanti(EsitoContratto::Stato stato) const;
};

// "Credenziali Ca.R.G.O.S. non configurate: ...": the desk has no credentials source yet.
QString messaggioCredenzialiMancanti();

// Sends contracts to the police platform: each contract's record is read and checked here first,
// the complete ones go out (in the client's batches of 100), and every answer of the platform is kept
// with its contract. A contract the check refuses is not sent, and is reported with what it lacks.
// Asynchronous: each call ends with exactly one call of its `fatto`, on this object's thread.
class Comunicazione : public QObject
{
    Q_OBJECT

public:
    // The credentials are the desk's (credenzialiPostazione()) and the address, desk id and phone
    // those of the options, read when a call starts; `operatore` signs the records.
    Comunicazione(const data::Database &db, const QString &operatore, QObject *parent = nullptr);
    ~Comunicazione() override;

    // How long one call to the platform may wait.
    void setAttesa(int millisecondi) { m_attesa = millisecondi; }

    using Progresso = CargosClient::Progresso; // records answered so far, of those sent
    using Fatto = std::function<void(const RisultatoComunicazione &)>;

    // api/Send, answers kept in the archive.
    void invia(const QList<qint64> &ids, Progresso progresso, Fatto fatto);
    // api/Check: the platform says what it would refuse; nothing is kept.
    void controlla(const QList<qint64> &ids, Progresso progresso, Fatto fatto);

private:
    void esegui(bool invio, const QList<qint64> &ids, Progresso progresso, Fatto fatto);
    void termina(Fatto fatto, const RisultatoComunicazione &r);

    const data::Database &m_db;
    QString m_operatore;
    int m_attesa = CargosClient::kAttesaPredefinita;
    std::shared_ptr<Credenziali> m_credenziali;
    std::unique_ptr<CargosClient> m_client;
    QUrl m_base;
};

} // namespace police
