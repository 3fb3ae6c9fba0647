/*
 * Runs a local HTTP server on the loopback interface, on a port the system picks, for the client
 * tests. Each connection's bytes are buffered until the headers and the body named by
 * Content-Length have arrived, then rispondi routes by method and path: the token call checks
 * Basic credentials and issues a new token, and every other call needs a bearer that decrypts to
 * the last token plus an Organization header equal to utente. The public fields set failure modes
 * before a call and count what was seen, for the tests to read afterwards.
 */
#pragma once

// A small stand-in of the police platform's web service on 127.0.0.1, for the client's tests: it issues
// a token to the right Basic credentials, decrypts every bearer with the desk's API key and refuses a
// wrong one, answers Check and Send record by record, hands out coding tables, and on request answers
// with an error object, a broken body, nothing at all, or drops the connection.

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/evp.h>

#include <memory>

class ServizioProva
{
public:
    // Normale lets the call go on; ErroreCon200 answers an error object with status 200;
    // ChiudeConnessione aborts the socket; JsonRotto sends a truncated JSON array with status 200;
    // Silenzio sends nothing and leaves the connection open so the client's wait runs out.
    enum class Modo { Normale, ErroreCon200, ChiudeConnessione, JsonRotto, Silenzio };

    QByteArray utente = "AG001-prova";
    QByteArray password = "Pw-d3l-banco!";
    // decifra uses the first 32 bytes of this key as the AES-256 key and the next 16 as the IV, so
    // anything shorter than 48 bytes makes every bearer fail.
    QByteArray chiave = "K3y-0123456789abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJ";
    // Records refused by their contract number (the line's first field), besides those starting "RIFIUTA".
    QStringList daRifiutare;
    // How the token call and the other calls answer.
    Modo modoToken = Modo::Normale;
    // Applied only after the bearer has been accepted, so it never replaces a 401.
    Modo modoChiamate = Modo::Normale;
    // The coding table whose call has its connection dropped (-1: none).
    int tabellaInterrotta = -1;

    // What the service saw.
    int chiamateToken = 0;
    // Filled for every request, refused ones included, with the method and the URL path without
    // its query.
    QStringList percorsi;         // "POST /CARGOS_API/api/Check", ...
    // One entry per Check or Send body that parsed as an array of at most 100 entries.
    QList<int> recordPerChiamata; // Check and Send
    QStringList organizzazioni;   // the Organization header of the authorised calls
    int bearerRifiutati = 0;

    // The loop drains every pending connection, as one signal can stand for several. The socket is
    // the context of both connections, so its lambdas end with it, and deleteLater frees it once
    // the peer disconnects.
    ServizioProva()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { leggi(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    // Port 0 lets the system pick a free port; base() reads that port, so it is meaningful only
    // after avvia returned true.
    bool avvia() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QUrl base() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/CARGOS_API/").arg(m_server.serverPort()));
    }

private:
    struct Richiesta
    {
        QByteArray metodo, percorso;
        QHash<QByteArray, QByteArray> intestazioni; // names in lower case
        QByteArray corpo;
    };

    // Handles one request per connection: it returns until the blank line ending the headers has
    // arrived, then until the whole body has. Lines are split on newline and trimmed, dropping the
    // carriage return; header names are lower-cased and cut at their first colon; a missing
    // Content-Length counts as 0. For example, headers ending at offset 120 with Content-Length 30
    // need 120 + 4 + 30 = 154 bytes before the request is answered.
    void leggi(QTcpSocket *s)
    {
        QByteArray &buf = m_buffer[s];
        buf += s->readAll();
        const qsizetype fine = buf.indexOf("\r\n\r\n");
        if (fine < 0)
            return;
        Richiesta r;
        const QList<QByteArray> righe = buf.left(fine).split('\n');
        const QList<QByteArray> prima = righe.value(0).trimmed().split(' ');
        r.metodo = prima.value(0);
        r.percorso = prima.value(1);
        for (qsizetype i = 1; i < righe.size(); ++i) {
            const qsizetype due = righe[i].indexOf(':');
            if (due > 0)
                r.intestazioni.insert(righe[i].left(due).trimmed().toLower(),
                                      righe[i].mid(due + 1).trimmed());
        }
        const qsizetype lunghezza = r.intestazioni.value("content-length", "0").toLongLong();
        if (buf.size() < fine + 4 + lunghezza)
            return;
        r.corpo = buf.mid(fine + 4, lunghezza);
        m_buffer.remove(s);
        rispondi(s, r);
    }

    // After the status line, the exact length and Connection: close, disconnectFromHost lets the
    // written bytes go out before the socket closes.
    static void invia(QTcpSocket *s, int stato, const QByteArray &corpo)
    {
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(stato) + (stato == 200 ? " OK" : " Errore") +
            "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(corpo.size()) +
            "\r\nConnection: close\r\n\r\n" + corpo;
        s->write(out);
        s->disconnectFromHost();
    }

    static QByteArray json(const QJsonValue &v)
    {
        return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    }

    static QByteArray oggettoErrore(const QString &descrizione)
    {
        return json(QJsonObject{{"error", "invalid_request"}, {"error_description", descrizione}});
    }

    // True when the mode answers in its own way (and has answered).
    bool modoSpeciale(QTcpSocket *s, Modo modo)
    {
        switch (modo) {
        case Modo::Normale:
            return false;
        case Modo::ErroreCon200:
            invia(s, 200, oggettoErrore(QStringLiteral("Utenza sospesa dalla Questura")));
            return true;
        case Modo::ChiudeConnessione:
            s->abort();
            return true;
        case Modo::JsonRotto:
            invia(s, 200, "[{\"esito\": tr");
            return true;
        case Modo::Silenzio:
            return true; // the client's wait runs out
        }
        return false;
    }

    // Returns an empty array when the key is shorter than 48 bytes or any decryption step fails,
    // such as bad padding; an empty result never equals a token issued by rispondi, so the bearer
    // is refused. The output buffer has one spare block because decryption may write up to a block
    // more than its input, and resize keeps only the n + f bytes written.
    QByteArray decifra(const QByteArray &base64) const
    {
        const QByteArray cifrato = QByteArray::fromBase64(base64);
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
        const auto *k = reinterpret_cast<const unsigned char *>(chiave.constData());
        if (chiave.size() < 48 || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, k + 32) != 1)
            return {};
        QByteArray chiaro(cifrato.size() + EVP_MAX_BLOCK_LENGTH, '\0');
        int n = 0, f = 0;
        auto *out = reinterpret_cast<unsigned char *>(chiaro.data());
        if (EVP_DecryptUpdate(ctx.get(), out, &n,
                              reinterpret_cast<const unsigned char *>(cifrato.constData()),
                              int(cifrato.size())) != 1 ||
            EVP_DecryptFinal_ex(ctx.get(), out + n, &f) != 1)
            return {};
        chiaro.resize(n + f);
        return chiaro;
    }

    void rispondi(QTcpSocket *s, const Richiesta &r)
    {
        const QUrl url(QString::fromUtf8(r.percorso));
        percorsi << QString::fromUtf8(r.metodo) + QLatin1Char(' ') + url.path();
        const QString path = url.path();
        // The counter grows before the mode is applied, so failed token attempts are counted too.
        if (path == QLatin1String("/CARGOS_API/api/Token") && r.metodo == "GET") {
            ++chiamateToken;
            if (modoSpeciale(s, modoToken))
                return;
            if (r.intestazioni.value("authorization") !=
                "Basic " + QByteArray(utente + ':' + password).toBase64()) {
                invia(s, 401, oggettoErrore(QStringLiteral("Credenziali non valide")));
                return;
            }
            // The call count in the token makes each new token differ, so a bearer built for an
            // earlier one stops matching.
            m_token = "tok-" + QByteArray::number(chiamateToken) + "-e9f1c0ffee";
            invia(s, 200,
                  json(QJsonObject{{"access_token", QString::fromLatin1(m_token)},
                                   {"expires_date",
                                    QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate)}}));
            return;
        }
        const QByteArray autorizzazione = r.intestazioni.value("authorization");
        // An empty m_token means no token has been issued yet; mid(7) drops the seven characters
        // of the Bearer prefix.
        if (m_token.isEmpty() || !autorizzazione.startsWith("Bearer ") ||
            decifra(autorizzazione.mid(7)) != m_token || r.intestazioni.value("organization") != utente) {
            ++bearerRifiutati;
            invia(s, 401, oggettoErrore(QStringLiteral("Token non valido")));
            return;
        }
        organizzazioni << QString::fromUtf8(r.intestazioni.value("organization"));
        if (modoSpeciale(s, modoChiamate))
            return;
        if (r.metodo == "POST" && (path == QLatin1String("/CARGOS_API/api/Check") ||
                                   path == QLatin1String("/CARGOS_API/api/Send"))) {
            const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
            // A body that is not an array, or has more than 100 entries, gets 400 before any
            // record is looked at.
            if (!doc.isArray() || doc.array().size() > 100) {
                invia(s, 400, oggettoErrore(QStringLiteral("Da 1 a 100 record per chiamata")));
                return;
            }
            recordPerChiamata << int(doc.array().size());
            QJsonArray esiti;
            // One result per record, in order: a wrong length is refused first, then a record
            // starting with RIFIUTA or whose first 50 characters, trimmed, are listed in
            // daRifiutare; the rest are accepted with TX- plus that trimmed field, so a record
            // padded from N1 gives TX-N1.
            for (const QJsonValue &v : doc.array()) {
                const QString record = v.toString();
                if (record.size() != 1505)
                    esiti.append(
                        QJsonObject{{"esito", false},
                                    {"errore", QJsonObject{{"error_description", "Lunghezza errata"}}}});
                else if (record.startsWith(QLatin1String("RIFIUTA")) ||
                         daRifiutare.contains(record.left(50).trimmed()))
                    esiti.append(QJsonObject{
                        {"esito", false},
                        {"errore",
                         QJsonObject{{"error_description", "CONTRATTO_CHECKOUT_LUOGO_COD non valido"}}}});
                else
                    esiti.append(QJsonObject{
                        {"esito", true},
                        {"transactionid", QString(QStringLiteral("TX-") + record.left(50).trimmed())}});
            }
            invia(s, 200, json(esiti));
            return;
        }
        if (r.metodo == "GET" && path == QLatin1String("/CARGOS_API/api/Tabella")) {
            const QString n = QUrlQuery(url).queryItemValue(QStringLiteral("TabellaIdentificativo"));
            // Aborting here makes the client see a dropped connection for just that table.
            if (tabellaInterrotta >= 0 && n == QString::number(tabellaInterrotta)) {
                s->abort();
                return;
            }
            QJsonArray righe;
            // Tables 1 and 3 answer objects with named fields, tables 0 and 2 arrays of code and
            // description; any other identifier gets an error object with status 200.
            if (n == QLatin1String("1")) {
                righe.append(QJsonObject{{"Codice", "412058091"},
                                         {"Descrizione", "ROMA"},
                                         {"Provincia", "RM"},
                                         {"DataFineValidita", ""}});
                righe.append(
                    QJsonObject{{"Codice", "100000216"}, {"Descrizione", "GERMANIA"}, {"Provincia", "EE"}});
            } else if (n == QLatin1String("0")) {
                righe.append(QJsonArray{"1", "CONTANTI"});
            } else if (n == QLatin1String("2")) {
                righe.append(QJsonArray{"0", "AUTOVETTURA"});
                righe.append(QJsonArray{"1", "MOTOCICLO"});
            } else if (n == QLatin1String("3")) {
                righe.append(QJsonObject{{"Codice", "IDENT"}, {"Descrizione", "CARTA DI IDENTITA'"}});
                righe.append(QJsonObject{{"Codice", "PASOR"}, {"Descrizione", "PASSAPORTO ORDINARIO"}});
                righe.append(QJsonObject{{"Codice", "PATEN"}, {"Descrizione", "PATENTE DI GUIDA"}});
            } else {
                invia(s, 200, oggettoErrore(QStringLiteral("Tabella inesistente")));
                return;
            }
            invia(s, 200, json(righe));
            return;
        }
        invia(s, 404, oggettoErrore(QStringLiteral("Servizio inesistente")));
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffer;
    // Last token issued; empty until the first token call that passed the credential check.
    QByteArray m_token;
};
