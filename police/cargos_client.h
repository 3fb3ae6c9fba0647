#pragma once

#include "police/cargos_tabelle_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace police {

class Credenziali;

// The bearer the platform wants: the token encrypted with AES-256-CBC (key: the API key's first 32
// characters, IV: the next 16), in base64. Nothing when the key is shorter than 48 characters or the
// encryption fails.
std::optional<QByteArray> bearer(const QByteArray &token, const QByteArray &chiaveApi);

// The platform's answer for one record.
struct EsitoRecord
{
    bool accettato = false;
    QString transactionId;
    QString errore; // the platform's error_description when refused
};

struct RisultatoRecord
{
    // Empty when every call went through; otherwise why the sending stopped (in Italian). `esiti`
    // then holds the answers of the batches that went through before.
    QString errore;
    QList<EsitoRecord> esiti;
};

struct RisultatoTabella
{
    QString errore;
    QList<VoceTabella> voci;
};

// The platform's web service. Every call is asynchronous and ends with exactly one call of its
// `fatto`, on this object's thread; records go out in batches of at most 100. The token is asked for
// once and used until it expires (or is refused).
class CargosClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRecordPerChiamata = 100;
    static constexpr int kAttesaPredefinita = 30000; // ms

    // `base` ends with the service's root ("https://.../CARGOS_API/"); the paths "api/..." are
    // resolved against it.
    CargosClient(const QUrl &base, Credenziali &credenziali, QObject *parent = nullptr);
    ~CargosClient() override;

    // How long one call may wait for the service before it is given up.
    void setAttesa(int millisecondi) { m_attesa = millisecondi; }

    using Progresso = std::function<void(int inviati, int totale)>;
    using FattoRecord = std::function<void(const RisultatoRecord &)>;
    using FattoTabella = std::function<void(const RisultatoTabella &)>;

    // api/Check: the platform checks the records without keeping them.
    void controlla(const QStringList &righe, Progresso progresso, FattoRecord fatto);
    // api/Send: the records are communicated.
    void invia(const QStringList &righe, Progresso progresso, FattoRecord fatto);
    // api/Tabella: coding table `tabella` (0-3).
    void tabella(int tabella, FattoTabella fatto);

private:
    struct Token
    {
        QByteArray valore;
        QDateTime scade;
    };
    using ConToken = std::function<void(const QString &errore)>;

    void conToken(ConToken dopo);
    void chiediToken(ConToken dopo);
    using Risposta = std::function<void(int stato, const QByteArray &corpo, const QString &errore)>;
    void inviaLotti(const QString &percorso, const QStringList &righe, int da, RisultatoRecord risultato,
                    Progresso progresso, FattoRecord fatto);
    // One authorised call: the token first, then the request with the bearer and the organisation. A
    // refused bearer gets one new token; `fine` gets the body, or the Italian reason the call failed.
    void chiama(const QByteArray &metodo, const QString &percorso, const QByteArray &corpo, Risposta fine,
                bool nuovoTentativo = true);
    // Empty when `request` now carries the bearer and the organisation; otherwise why not.
    QString autorizza(QNetworkRequest &request);
    QNetworkRequest richiesta(const QString &percorso) const;
    // Calls `fine` once with the reply's status and body, or the Italian reason it failed.
    void attendi(QNetworkReply *reply, Risposta fine);

    QUrl m_base;
    Credenziali &m_credenziali;
    QNetworkAccessManager *m_rete;
    int m_attesa = kAttesaPredefinita;
    std::optional<Token> m_token;
};

} // namespace police
