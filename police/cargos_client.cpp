/*
 * Talks to the platform's web service through Qt's network manager. Each public call (controlla,
 * invia, tabella) goes through chiama, which first makes sure a token is held (conToken,
 * chiediToken). It then builds the request with richiesta, adds the encrypted bearer through
 * autorizza, and hands the reply to attendi, which turns it into a status, a body or an Italian
 * error text. The token in m_token is shared by all calls, and secrets read from Credenziali are
 * passed to cancella as soon as the next buffer is built. Records go out batch after batch,
 * because inviaLotti starts the next batch only from the previous one's reply.
 */
#include "police/cargos_client.h"

#include "police/credenziali.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <openssl/evp.h>

#include <memory>

namespace police {

namespace {

const QString kServizio = QStringLiteral("Il servizio della Polizia di Stato");

// Shared text for any answer whose JSON is not what the caller expects: not parseable, the wrong
// top-level type, or a table entry of an unknown shape.
QString formatoNonRiconosciuto()
{
    return kServizio + QStringLiteral(" ha risposto in un formato non riconosciuto: riprovare più tardi.");
}

// The platform's description inside an error object: {"error": ..., "error_description": ...}, or the
// same inside "errore".
QString descrizioneErrore(const QJsonObject &o)
{
    // The first of these keys with non-blank text wins, in this order; e.g. {"message": "x",
    // "error_description": "y"} gives "y".
    for (const char *chiave : {"error_description", "errorDescription", "message", "Message"}) {
        const QString s = o.value(QLatin1String(chiave)).toString().trimmed();
        if (!s.isEmpty())
            return s;
    }
    // Only when no flat key has text does it look one level down, into "errore" and then "error".
    // Each may hold a nested object, searched the same way recursively, or a plain string. An
    // empty result means the body gave no reason.
    const QJsonValue errore = o.value(QLatin1String("errore"));
    if (errore.isObject())
        return descrizioneErrore(errore.toObject());
    if (errore.isString() && !errore.toString().trimmed().isEmpty())
        return errore.toString().trimmed();
    const QJsonValue error = o.value(QLatin1String("error"));
    if (error.isObject())
        return descrizioneErrore(error.toObject());
    return error.toString().trimmed();
}

// Gives "message: description" when the body is a JSON object carrying a reason. Otherwise the
// message just ends with a full stop; a body that is not JSON, or is an array, also gets the full
// stop.
QString conDescrizione(const QString &messaggio, const QByteArray &corpo)
{
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    const QString desc = doc.isObject() ? descrizioneErrore(doc.object()) : QString();
    return desc.isEmpty() ? QString(messaggio + QLatin1Char('.'))
                          : QString(messaggio + QStringLiteral(": ") + desc);
}

// Reads a yes/no field the platform may send as a boolean, a number (any nonzero is true) or a
// string. Only "true", "ok" and "1", with case and blanks ignored, count as true, so a missing
// field is false.
bool vero(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toInt() != 0;
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("ok") || s == QLatin1String("1");
}

// Numbers are printed with no decimals, so an id sent as the number 12345 reads "12345". Anything
// that is neither number nor string (null, missing, object) becomes empty.
QString testo(const QJsonValue &v)
{
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', 0);
    return v.toString().trimmed();
}

// Tries three layouts in turn: ISO with milliseconds, plain ISO, then the day-first "dd/MM/yyyy
// HH:mm:ss".
QDateTime scadenza(const QString &testo)
{
    QDateTime d = QDateTime::fromString(testo, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(testo, Qt::ISODate);
    if (!d.isValid())
        d = QDateTime::fromString(testo, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // An expiry the program cannot read: the token is used for a short while, then asked again.
    return d.isValid() ? d : QDateTime::currentDateTimeUtc().addSecs(10 * 60);
}

// Turns one table row into a VoceTabella. An array row is positional: code, description and
// province, with any further cells joined by "|" into extra. An object row is matched by key,
// ignoring case, and its unknown keys are kept in extra as compact JSON. An empty array, or a
// value that is neither array nor object, gives nothing.
std::optional<VoceTabella> voce(const QJsonValue &v)
{
    VoceTabella out;
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        if (a.isEmpty())
            return std::nullopt;
        out.codice = testo(a.at(0));
        out.descrizione = testo(a.at(1));
        out.provincia = testo(a.at(2));
        QStringList resto;
        for (qsizetype i = 3; i < a.size(); ++i)
            resto << testo(a.at(i));
        out.extra = resto.join(QLatin1Char('|'));
        return out;
    }
    if (!v.isObject())
        return std::nullopt;
    QJsonObject resto;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString chiave = it.key().toLower();
        if (chiave == QLatin1String("codice") || chiave == QLatin1String("code") ||
            chiave == QLatin1String("id"))
            out.codice = testo(it.value());
        else if (chiave == QLatin1String("descrizione") || chiave == QLatin1String("description"))
            out.descrizione = testo(it.value());
        else if (chiave == QLatin1String("provincia") || chiave == QLatin1String("sigla"))
            out.provincia = testo(it.value());
        else
            resto.insert(it.key(), it.value());
    }
    if (!resto.isEmpty())
        out.extra = QString::fromUtf8(QJsonDocument(resto).toJson(QJsonDocument::Compact));
    return out;
}

} // namespace

// The context is freed by the unique_ptr on every return path. The output buffer has one block of
// slack because padding, on by default, can add a full block; e.g. a 32-byte token encrypts to 48
// bytes, which base64 turns into 64 characters.
std::optional<QByteArray> bearer(const QByteArray &token, const QByteArray &chiaveApi)
{
    if (chiaveApi.size() < 48)
        return std::nullopt;
    const auto *chiave = reinterpret_cast<const unsigned char *>(chiaveApi.constData());
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, chiave, chiave + 32) != 1)
        return std::nullopt;
    QByteArray cifrato(token.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    int scritti = 0, finali = 0;
    auto *uscita = reinterpret_cast<unsigned char *>(cifrato.data());
    if (EVP_EncryptUpdate(ctx.get(), uscita, &scritti,
                          reinterpret_cast<const unsigned char *>(token.constData()),
                          int(token.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), uscita + scritti, &finali) != 1)
        return std::nullopt;
    cifrato.resize(scritti + finali);
    return cifrato.toBase64();
}

// The base path is made to end in "/" so that resolving "api/Token" appends to it. Without the
// slash, QUrl::resolved would replace the last segment, e.g. a base path "/x/CARGOS_API" would
// resolve to "/x/api/Token".
CargosClient::CargosClient(const QUrl &base, Credenziali &credenziali, QObject *parent)
    : QObject(parent), m_base(base), m_credenziali(credenziali), m_rete(new QNetworkAccessManager(this))
{
    if (!m_base.path().endsWith(QLatin1Char('/')))
        m_base.setPath(m_base.path() + QLatin1Char('/'));
    // Nothing of a call is kept on disk, and no credential is ever cached by the network layer.
    m_rete->setCookieJar(nullptr);
}

// Hands the held token to cancella when the client goes, as is done below with every password, key
// and header built from them.
CargosClient::~CargosClient()
{
    if (m_token)
        cancella(m_token->valore);
}

// Every request resolves its path against the base and uses the timeout set at that moment. It
// skips the HTTP cache both ways, so answers are neither read from it nor stored. Automatic reuse
// of authentication is off, so only the headers set here are sent.
QNetworkRequest CargosClient::richiesta(const QString &percorso) const
{
    QNetworkRequest r(m_base.resolved(QUrl(percorso)));
    r.setTransferTimeout(m_attesa);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    r.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    return r;
}

// The lambda copies m_attesa when it is connected, so the timeout message quotes that value.
// Seconds are rounded up, e.g. 30000 ms gives 30 and 1500 ms gives 2. The reply is deleted later,
// after the handler has read it.
void CargosClient::attendi(
    QNetworkReply *reply, std::function<void(int stato, const QByteArray &corpo, const QString &errore)> fine)
{
    connect(reply, &QNetworkReply::finished, this, [reply, fine = std::move(fine), attesa = m_attesa] {
        reply->deleteLater();
        const int stato = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body is read only from an open reply; a closed one gives an empty body.
        const QByteArray corpo = reply->isOpen() ? reply->readAll() : QByteArray();
        switch (reply->error()) {
        case QNetworkReply::NoError:
            fine(stato, corpo, {});
            return;
        // A transfer timeout and an abort both end as the same "no answer in time" text, with
        // status 0 and no body.
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            fine(0, {},
                 kServizio + QStringLiteral(" non ha risposto entro %1 secondi: riprovare più tardi.")
                                 .arg((attesa + 999) / 1000));
            return;
        default:
            break;
        }
        // Other errors that still carry an HTTP status, such as 404 or 500, which Qt reports as
        // errors, are passed on as an answer with an empty error, so the callers' own status
        // checks decide. Only failures with no status at all become a connection error.
        if (stato > 0) {
            fine(stato, corpo, {}); // an answer of the service: the caller reads it
            return;
        }
        fine(0, {},
             QStringLiteral("La connessione con il servizio della Polizia di Stato si è interrotta (%1): "
                            "riprovare.")
                 .arg(reply->errorString()));
    });
}

// A held token is reused only while it has more than 30 seconds left, so it cannot expire during a
// request; otherwise a new one is asked for.
void CargosClient::conToken(ConToken dopo)
{
    if (m_token && m_token->scade > QDateTime::currentDateTimeUtc().addSecs(30)) {
        dopo({});
        return;
    }
    chiediToken(std::move(dopo));
}

// Drops any held token first, so a failed request leaves the client without one and the next call
// asks again.
void CargosClient::chiediToken(ConToken dopo)
{
    if (m_token) {
        cancella(m_token->valore);
        m_token.reset();
    }
    std::optional<QByteArray> password = m_credenziali.password();
    if (!password) {
        dopo(QStringLiteral("La password del servizio della Polizia di Stato non è stata inserita."));
        return;
    }
    // Basic authentication is "user:password" in base64. Each buffer holding the password goes to
    // cancella once the next one is built.
    QByteArray coppia = m_credenziali.utente().toUtf8() + ':' + *password;
    cancella(*password);
    QByteArray basic = QByteArrayLiteral("Basic ") + coppia.toBase64();
    cancella(coppia);
    QNetworkRequest r = richiesta(QStringLiteral("api/Token"));
    r.setRawHeader(QByteArrayLiteral("Authorization"), basic);
    cancella(basic);
    attendi(m_rete->get(r),
            [this, dopo = std::move(dopo)](int stato, const QByteArray &corpo, const QString &errore) {
                if (!errore.isEmpty()) {
                    dopo(errore);
                    return;
                }
                // A 401 or 403 means the credentials are wrong. They are forgotten, so the user is
                // asked again rather than the same password being resent.
                if (stato == 401 || stato == 403) {
                    m_credenziali.dimentica();
                    dopo(kServizio + QStringLiteral(" non accetta il nome utente o la password."));
                    return;
                }
                // Any other status from 300 up is an error, carrying the service's description
                // when the body has one.
                if (stato >= 300) {
                    dopo(conDescrizione(kServizio + QStringLiteral(" ha risposto con l'errore %1").arg(stato),
                                        corpo));
                    return;
                }
                QJsonParseError parse;
                const QJsonDocument doc = QJsonDocument::fromJson(corpo, &parse);
                if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
                    dopo(formatoNonRiconosciuto());
                    return;
                }
                const QJsonObject o = doc.object();
                const QString token = o.value(QLatin1String("access_token")).toString();
                if (token.isEmpty()) {
                    // An error object, even with status 200: the credentials are asked again next time.
                    m_credenziali.dimentica();
                    const QString desc = descrizioneErrore(o);
                    dopo(kServizio + QStringLiteral(" ha rifiutato la richiesta di accesso") +
                         (desc.isEmpty() ? QStringLiteral(".") : QString(QStringLiteral(": ") + desc)));
                    return;
                }
                // An unreadable or missing "expires_date" gives a token that is kept for ten
                // minutes.
                m_token = Token{token.toUtf8(), scadenza(o.value(QLatin1String("expires_date")).toString())};
                dopo({});
            });
}

// Must be called only after conToken reported success, since it reads m_token unchecked. The key's
// length is checked here as well as in bearer, so that a short key is forgotten and gets its own
// message rather than the encryption failure.
QString CargosClient::autorizza(QNetworkRequest &r)
{
    std::optional<QByteArray> chiave = m_credenziali.chiaveApi();
    if (!chiave)
        return QStringLiteral("La chiave API del servizio della Polizia di Stato non è stata inserita.");
    if (chiave->size() < 48) {
        cancella(*chiave);
        m_credenziali.dimentica();
        return QStringLiteral("La chiave API deve avere almeno 48 caratteri.");
    }
    std::optional<QByteArray> x = bearer(m_token->valore, *chiave);
    cancella(*chiave);
    if (!x)
        return QStringLiteral("Impossibile cifrare il token di accesso.");
    r.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + *x);
    // The Organization header carries the same user name used for the token request.
    r.setRawHeader(QByteArrayLiteral("Organization"), m_credenziali.utente().toUtf8());
    return {};
}

// Everything is captured by value, so the path, the body and fine outlive this call while the
// token and the reply are awaited.
void CargosClient::chiama(const QByteArray &metodo, const QString &percorso, const QByteArray &corpo,
                          Risposta fine, bool nuovoTentativo)
{
    conToken([=, this](const QString &errore) {
        if (!errore.isEmpty()) {
            fine(0, {}, errore);
            return;
        }
        QNetworkRequest r = richiesta(percorso);
        if (const QString e = autorizza(r); !e.isEmpty()) {
            fine(0, {}, e);
            return;
        }
        QNetworkReply *reply;
        if (metodo == "POST") {
            r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            reply = m_rete->post(r, corpo);
        } else {
            reply = m_rete->get(r);
        }
        attendi(reply, [=, this](int stato, const QByteArray &risposta, const QString &errore) {
            // The first 401/403 clears the token and calls chiama again with nuovoTentativo false,
            // so a stale token costs one retry and a second refusal cannot loop. That second
            // refusal forgets the credentials and gives fine the status and body along with the
            // message.
            if (errore.isEmpty() && (stato == 401 || stato == 403)) {
                // A token the service no longer takes is asked again once; refused again, the key is wrong.
                if (nuovoTentativo) {
                    m_token.reset();
                    chiama(metodo, percorso, corpo, fine, false);
                    return;
                }
                m_credenziali.dimentica();
                fine(stato, risposta,
                     kServizio + QStringLiteral(" rifiuta l'autorizzazione: controllare la chiave API."));
                return;
            }
            // A transport error keeps its own text, and a success passes through with an empty
            // error.
            if (errore.isEmpty() && stato >= 300) {
                fine(stato, risposta,
                     conDescrizione(kServizio + QStringLiteral(" ha risposto con l'errore %1").arg(stato),
                                    risposta));
                return;
            }
            fine(stato, risposta, errore);
        });
    });
}

void CargosClient::controlla(const QStringList &righe, Progresso progresso, FattoRecord fatto)
{
    inviaLotti(QStringLiteral("api/Check"), righe, 0, {}, std::move(progresso), std::move(fatto));
}

void CargosClient::invia(const QStringList &righe, Progresso progresso, FattoRecord fatto)
{
    inviaLotti(QStringLiteral("api/Send"), righe, 0, {}, std::move(progresso), std::move(fatto));
}

// Sends righe[da, da+100) as one JSON array of strings, then calls itself from the reply with da
// moved on, carrying risultato by value. E.g. 250 rows go as 100, 100 and 50, and progresso is
// told 100, 200 and 250 of 250. fatto runs once: at the end, at the first failing batch with the
// answers so far, or at once for an empty list.
void CargosClient::inviaLotti(const QString &percorso, const QStringList &righe, int da,
                              RisultatoRecord risultato, Progresso progresso, FattoRecord fatto)
{
    if (da >= righe.size()) {
        fatto(risultato);
        return;
    }
    const QStringList lotto = righe.mid(da, kRecordPerChiamata);
    const QByteArray corpo = QJsonDocument(QJsonArray::fromStringList(lotto)).toJson(QJsonDocument::Compact);
    chiama("POST", percorso, corpo,
           [=, this](int, const QByteArray &risposta, const QString &errore) mutable {
               if (!errore.isEmpty()) {
                   risultato.errore = errore;
                   fatto(risultato);
                   return;
               }
               QJsonParseError parse;
               const QJsonDocument doc = QJsonDocument::fromJson(risposta, &parse);
               // A good batch answers with an array, one entry per record; an object instead is
               // the platform's error for the whole batch and stops the sending.
               if (parse.error == QJsonParseError::NoError && doc.isObject()) {
                   const QString desc = descrizioneErrore(doc.object());
                   risultato.errore =
                       kServizio + QStringLiteral(" ha rifiutato l'invio") +
                       (desc.isEmpty() ? QStringLiteral(".") : QString(QStringLiteral(": ") + desc));
                   fatto(risultato);
                   return;
               }
               if (parse.error != QJsonParseError::NoError || !doc.isArray()) {
                   risultato.errore = formatoNonRiconosciuto();
                   fatto(risultato);
                   return;
               }
               const QJsonArray a = doc.array();
               // Answers are matched to records by position only, so a different count would pin
               // results on the wrong records; the batch is treated as failed instead.
               if (a.size() != lotto.size()) {
                   risultato.errore =
                       kServizio + QStringLiteral(" ha dato %1 risposte per %2 record: riprovare.")
                                       .arg(a.size())
                                       .arg(lotto.size());
                   fatto(risultato);
                   return;
               }
               for (const QJsonValue &v : a) {
                   // An entry that is not an object reads as an empty one: not accepted, with the
                   // stock refusal text.
                   const QJsonObject o = v.toObject();
                   EsitoRecord e;
                   e.accettato = vero(o.value(QLatin1String("esito")));
                   e.transactionId = testo(o.value(QLatin1String("transactionid")));
                   if (!e.accettato) {
                       e.errore = descrizioneErrore(o);
                       if (e.errore.isEmpty())
                           e.errore = QStringLiteral("Record rifiutato senza motivo indicato.");
                   }
                   risultato.esiti.append(e);
               }
               const int inviati = da + int(lotto.size());
               if (progresso)
                   progresso(inviati, int(righe.size()));
               inviaLotti(percorso, righe, inviati, risultato, progresso, fatto);
           });
}

// The table number is sent URL-encoded in the query item TabellaIdentificativo. The GET goes
// through chiama like the sends, so it needs the token and the API key too.
void CargosClient::tabella(int tabella, FattoTabella fatto)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("TabellaIdentificativo"), QString::number(tabella));
    chiama("GET", QStringLiteral("api/Tabella?") + query.toString(QUrl::FullyEncoded), {},
           [fatto = std::move(fatto)](int, const QByteArray &risposta, const QString &errore) {
               RisultatoTabella out;
               if (!errore.isEmpty()) {
                   out.errore = errore;
                   fatto(out);
                   return;
               }
               QJsonParseError parse;
               const QJsonDocument doc = QJsonDocument::fromJson(risposta, &parse);
               if (parse.error == QJsonParseError::NoError && doc.isObject()) {
                   const QString desc = descrizioneErrore(doc.object());
                   out.errore = kServizio + QStringLiteral(" non ha dato la tabella") +
                                (desc.isEmpty() ? QStringLiteral(".") : QString(QStringLiteral(": ") + desc));
                   fatto(out);
                   return;
               }
               if (parse.error != QJsonParseError::NoError || !doc.isArray()) {
                   out.errore = formatoNonRiconosciuto();
                   fatto(out);
                   return;
               }
               // One row that voce cannot read spoils the table: rows already read are dropped, so
               // fatto gets every row or none.
               for (const QJsonValue &v : doc.array()) {
                   const auto riga = voce(v);
                   if (!riga) {
                       out.errore = formatoNonRiconosciuto();
                       out.voci.clear();
                       break;
                   }
                   out.voci.append(*riga);
               }
               fatto(out);
           });
}

} // namespace police
