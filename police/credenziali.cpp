/*
 * Keeps the desk's secrets in memory. CredenzialiInMemoria asks for each one through its callback
 * the first time it is needed and holds it until dimentica or destruction, both of which overwrite
 * the bytes first. A function-local static shared pointer holds the program-wide credential
 * source.
 */
#include "police/credenziali.h"

#include <openssl/crypto.h>

namespace police {

void cancella(QByteArray &segreto)
{
    if (!segreto.isEmpty())
        OPENSSL_cleanse(segreto.data(), size_t(segreto.size()));
    segreto.clear();
}

CredenzialiInMemoria::CredenzialiInMemoria(const QString &utente, Domanda chiedi)
    : m_utente(utente), m_chiedi(std::move(chiedi))
{
}

CredenzialiInMemoria::~CredenzialiInMemoria()
{
    dimentica();
}

std::optional<QByteArray> CredenzialiInMemoria::valore(std::optional<QByteArray> &tenuto, const QString &cosa)
{
    if (!tenuto && m_chiedi) {
        tenuto = m_chiedi(cosa);
        // An empty answer counts as no answer, so the next request asks again instead of returning
        // an empty secret.
        if (tenuto && tenuto->isEmpty())
            tenuto.reset();
    }
    return tenuto;
}

std::optional<QByteArray> CredenzialiInMemoria::password()
{
    return valore(m_password, QStringLiteral("Password"));
}

std::optional<QByteArray> CredenzialiInMemoria::chiaveApi()
{
    return valore(m_chiave, QStringLiteral("Chiave API"));
}

void CredenzialiInMemoria::dimentica()
{
    if (m_password)
        cancella(*m_password);
    if (m_chiave)
        cancella(*m_chiave);
    // Reset after wiping, so the next password() or chiaveApi() call asks again.
    m_password.reset();
    m_chiave.reset();
}

namespace {
std::shared_ptr<Credenziali> &postazione()
{
    // Starts null and stays so until impostaCredenzialiPostazione is called.
    static std::shared_ptr<Credenziali> c;
    return c;
}
} // namespace

void impostaCredenzialiPostazione(std::shared_ptr<Credenziali> credenziali)
{
    postazione() = std::move(credenziali);
}

std::shared_ptr<Credenziali> credenzialiPostazione()
{
    return postazione();
}

} // namespace police
