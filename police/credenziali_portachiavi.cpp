#include "police/credenziali_portachiavi.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace police {

namespace {

EsitoPortachiavi esito(const QKeychain::Job &job)
{
    EsitoPortachiavi e;
    e.messaggio = job.errorString();
    switch (job.error()) {
    case QKeychain::NoError:
        e.stato = EsitoPortachiavi::Fatto;
        e.messaggio.clear();
        break;
    case QKeychain::EntryNotFound:
        e.stato = EsitoPortachiavi::Assente;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        // Without a session bus or a Secret Service on it, QtKeychain says OtherError ("Could not
        // connect", "Cannot autolaunch D-Bus"): there is no store to use.
        e.stato = EsitoPortachiavi::NessunServizio;
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::CouldNotDeleteEntry:
        e.stato = EsitoPortachiavi::Errore;
        break;
    }
    return e;
}

EsitoPortachiavi attendi(QKeychain::Job &job, const QString &chiave)
{
    job.setAutoDelete(false);
    // QtKeychain's fallback would write the secret into a settings file in clear.
    job.setInsecureFallback(false);
    job.setKey(chiave);
    QEventLoop loop;
    bool finito = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finito = true;
        loop.quit();
    });
    job.start();
    // No time limit of our own: an unlocked store answers at once, a missing bus fails at once, and a
    // locked one waits for the operator to type the desktop's password in its own prompt.
    if (!finito)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return esito(job);
}

} // namespace

Portachiavi::Portachiavi(const QString &servizio) : m_servizio(servizio)
{
}

EsitoPortachiavi Portachiavi::leggi(const QString &chiave, QByteArray &valore) const
{
    QKeychain::ReadPasswordJob job(m_servizio);
    EsitoPortachiavi e = attendi(job, chiave);
    if (e.ok())
        valore = job.binaryData();
    return e;
}

EsitoPortachiavi Portachiavi::scrivi(const QString &chiave, const QByteArray &valore) const
{
    QKeychain::WritePasswordJob job(m_servizio);
    job.setBinaryData(valore);
    return attendi(job, chiave);
}

EsitoPortachiavi Portachiavi::cancella(const QString &chiave) const
{
    QKeychain::DeletePasswordJob job(m_servizio);
    EsitoPortachiavi e = attendi(job, chiave);
    if (e.stato == EsitoPortachiavi::Assente)
        e = {};
    return e;
}

CredenzialiPortachiavi::CredenzialiPortachiavi(Utente utente, CredenzialiInMemoria::Domanda chiedi,
                                               const QString &servizio)
    : m_utente(std::move(utente)), m_chiedi(std::move(chiedi)), m_store(servizio)
{
}

CredenzialiPortachiavi::~CredenzialiPortachiavi()
{
    cancellaMemoria();
}

QString CredenzialiPortachiavi::chiavePassword(const QString &utente)
{
    return utente + QStringLiteral("/password");
}

QString CredenzialiPortachiavi::chiaveApiPer(const QString &utente)
{
    return utente + QStringLiteral("/chiave-api");
}

QString CredenzialiPortachiavi::utente() const
{
    return m_utente ? m_utente().trimmed() : QString();
}

void CredenzialiPortachiavi::cancellaMemoria()
{
    for (Segreto *s : {&m_password, &m_chiave}) {
        if (s->valore)
            cancella(*s->valore);
        s->valore.reset();
    }
}

void CredenzialiPortachiavi::controllaUtente(const QString &u)
{
    if (u == m_utenteInMemoria)
        return;
    cancellaMemoria();
    m_password.chiediDiNuovo = m_chiave.chiediDiNuovo = false;
    m_utenteInMemoria = u;
}

std::optional<QByteArray> CredenzialiPortachiavi::valore(Segreto &s, const QString &chiave)
{
    if (s.valore)
        return s.valore;
    const QString u = utente();
    // Without a user name there is no entry to look for: the values are asked and kept in memory.
    const bool conStore = !m_senzaPortachiavi && !u.isEmpty();
    if (conStore && !s.chiediDiNuovo) {
        QByteArray letto;
        const EsitoPortachiavi e = m_store.leggi(chiave, letto);
        if (e.ok() && !letto.isEmpty()) {
            s.valore = letto;
            cancella(letto);
            return s.valore;
        }
        cancella(letto);
        // A store that cannot be reached now will not be reached in a moment either: the rest of the
        // run asks instead of trying (and maybe waiting) again at every request.
        if (e.stato != EsitoPortachiavi::Fatto && e.stato != EsitoPortachiavi::Assente)
            m_senzaPortachiavi = true;
    }
    if (!m_chiedi)
        return std::nullopt;
    std::optional<QByteArray> risposta = m_chiedi(s.domanda);
    if (!risposta || risposta->isEmpty())
        return std::nullopt;
    s.valore = std::move(risposta);
    s.chiediDiNuovo = false;
    if (!m_senzaPortachiavi && !u.isEmpty() && !m_store.scrivi(chiave, *s.valore).ok())
        m_senzaPortachiavi = true;
    return s.valore;
}

std::optional<QByteArray> CredenzialiPortachiavi::password()
{
    const QString u = utente();
    controllaUtente(u);
    return valore(m_password, chiavePassword(u));
}

std::optional<QByteArray> CredenzialiPortachiavi::chiaveApi()
{
    const QString u = utente();
    controllaUtente(u);
    return valore(m_chiave, chiaveApiPer(u));
}

void CredenzialiPortachiavi::dimentica()
{
    cancellaMemoria();
    m_password.chiediDiNuovo = m_chiave.chiediDiNuovo = true;
}

EsitoPortachiavi CredenzialiPortachiavi::sostituisci(const QByteArray &password, const QByteArray &chiave)
{
    const QString u = utente();
    controllaUtente(u);
    EsitoPortachiavi peggiore;
    const std::pair<Segreto *, QString> voci[2] = {{&m_password, chiavePassword(u)},
                                                   {&m_chiave, chiaveApiPer(u)}};
    const QByteArray *nuovi[2] = {&password, &chiave};
    for (int i = 0; i < 2; ++i) {
        if (nuovi[i]->isEmpty())
            continue;
        Segreto &s = *voci[i].first;
        if (s.valore)
            cancella(*s.valore);
        s.valore = *nuovi[i];
        s.chiediDiNuovo = false;
        if (u.isEmpty()) {
            peggiore = {EsitoPortachiavi::Errore, QStringLiteral("Nome utente mancante")};
            continue;
        }
        // Tried even after a failure earlier in the run: the operator asked for it, and the store may
        // have started since.
        const EsitoPortachiavi e = m_store.scrivi(voci[i].second, *s.valore);
        if (e.ok())
            m_senzaPortachiavi = false;
        else if (peggiore.ok())
            peggiore = e;
        if (e.stato == EsitoPortachiavi::NessunServizio)
            m_senzaPortachiavi = true;
    }
    return peggiore;
}

EsitoPortachiavi CredenzialiPortachiavi::cancellaSalvate()
{
    const QString u = utente();
    cancellaMemoria();
    m_password.chiediDiNuovo = m_chiave.chiediDiNuovo = false;
    if (u.isEmpty())
        return {};
    EsitoPortachiavi e = m_store.cancella(chiavePassword(u));
    const EsitoPortachiavi k = m_store.cancella(chiaveApiPer(u));
    if (e.ok())
        e = k;
    return e;
}

} // namespace police
