#pragma once

#include "police/credenziali.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace police {

// The entries of the desktop's secret store that belong to the program.
inline constexpr const char *kServizioPortachiavi = "tarvio-cargos";

// How one read, write or removal in the secret store went.
struct EsitoPortachiavi
{
    enum Stato {
        Fatto,
        Assente,        // nothing kept under that key
        NessunServizio, // no secret store reachable on this desktop (no session bus, no Secret Service)
        Errore,         // the store is there but refused (locked and not unlocked, access denied)
    };
    Stato stato = Fatto;
    QString messaggio; // the store's own words, for the operator; never carries the secret

    bool ok() const { return stato == Fatto; }
};

// The desktop's secret store (Secret Service, through QtKeychain), one entry per key under `servizio`.
// The store answers asynchronously; these wait for the answer in a local event loop that leaves the
// operator's input alone, so a store that asks the operator to unlock it can take its time.
class Portachiavi
{
public:
    explicit Portachiavi(const QString &servizio = QString::fromLatin1(kServizioPortachiavi));

    EsitoPortachiavi leggi(const QString &chiave, QByteArray &valore) const;
    EsitoPortachiavi scrivi(const QString &chiave, const QByteArray &valore) const;
    // Assente is not an error here: nothing to remove.
    EsitoPortachiavi cancella(const QString &chiave) const;

private:
    QString m_servizio;
};

// The desk's credentials kept in the desktop's secret store, one password and one API key per user
// name. The first request of a run reads them from the store; what the store does not have is asked
// (through `chiedi`) and then kept there. Where no store answers, they are asked once per run and kept
// in memory only, as CredenzialiInMemoria does: nothing ever falls back to a file.
class CredenzialiPortachiavi : public Credenziali
{
public:
    using Utente = std::function<QString()>;

    // `utente` is asked each time: the options may change the user name while the program runs, and
    // what is in memory then belongs to the previous one and is forgotten.
    CredenzialiPortachiavi(Utente utente, CredenzialiInMemoria::Domanda chiedi,
                           const QString &servizio = QString::fromLatin1(kServizioPortachiavi));
    ~CredenzialiPortachiavi() override;
    CredenzialiPortachiavi(const CredenzialiPortachiavi &) = delete;
    CredenzialiPortachiavi &operator=(const CredenzialiPortachiavi &) = delete;

    QString utente() const override;
    std::optional<QByteArray> password() override;
    std::optional<QByteArray> chiaveApi() override;
    // After a refusal the stored values are known to be wrong: the next request asks, and the answer
    // replaces them in the store.
    void dimentica() override;

    // The options: new values for the current user (an empty one leaves that one as it is), kept in the
    // store and in memory. NessunServizio: kept in memory for this run only.
    EsitoPortachiavi sostituisci(const QByteArray &password, const QByteArray &chiave);
    // Removes the current user's values from the store and from memory.
    EsitoPortachiavi cancellaSalvate();
    // False once the store failed in this run: from then on the values are asked once per run.
    bool portachiaviInUso() const { return !m_senzaPortachiavi; }

    // The keys of the two entries.
    static QString chiavePassword(const QString &utente);
    static QString chiaveApiPer(const QString &utente);

private:
    struct Segreto
    {
        QString domanda;
        std::optional<QByteArray> valore;
        bool chiediDiNuovo = false;
    };

    std::optional<QByteArray> valore(Segreto &s, const QString &chiave);
    // What is in memory belongs to `m_utenteInMemoria`; another user name drops it.
    void controllaUtente(const QString &u);
    void cancellaMemoria();

    Utente m_utente;
    CredenzialiInMemoria::Domanda m_chiedi;
    Portachiavi m_store;
    bool m_senzaPortachiavi = false;
    QString m_utenteInMemoria;
    Segreto m_password{QStringLiteral("Password"), {}, false};
    Segreto m_chiave{QStringLiteral("Chiave API"), {}, false};
};

} // namespace police
