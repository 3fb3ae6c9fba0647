#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace police {

// The desk's credentials for the police platform's web service. The user name is not secret; the
// password and the API key are, and never reach a file, a log or a command line: a source hands them
// to the client in memory only.
class Credenziali
{
public:
    virtual ~Credenziali() = default;
    virtual QString utente() const = 0;
    // Nothing when the operator gave none (cancelled).
    virtual std::optional<QByteArray> password() = 0;
    virtual std::optional<QByteArray> chiaveApi() = 0;
    // The service refused them: the next request asks again.
    virtual void dimentica() = 0;
};

// Asks for the password and the key the first time they are needed, and keeps them in memory for the
// rest of the run. `chiedi` gets what is wanted ("Password", "Chiave API") and returns the answer, or
// nothing when the operator cancels.
class CredenzialiInMemoria : public Credenziali
{
public:
    using Domanda = std::function<std::optional<QByteArray>(const QString &cosa)>;
    CredenzialiInMemoria(const QString &utente, Domanda chiedi);
    ~CredenzialiInMemoria() override;
    CredenzialiInMemoria(const CredenzialiInMemoria &) = delete;
    CredenzialiInMemoria &operator=(const CredenzialiInMemoria &) = delete;

    QString utente() const override { return m_utente; }
    std::optional<QByteArray> password() override;
    std::optional<QByteArray> chiaveApi() override;
    void dimentica() override;

private:
    std::optional<QByteArray> valore(std::optional<QByteArray> &tenuto, const QString &cosa);

    QString m_utente;
    Domanda m_chiedi;
    std::optional<QByteArray> m_password;
    std::optional<QByteArray> m_chiave;
};

// Overwrites the bytes of a secret before it is let go.
void cancella(QByteArray &segreto);

// The program's one source of the desk's credentials, set at start-up (the secret store when the
// desktop has one, else asked once per run); the windows that send take it from here, so that what
// was asked once is not asked again in the same run. Null until set.
void impostaCredenzialiPostazione(std::shared_ptr<Credenziali> credenziali);
std::shared_ptr<Credenziali> credenzialiPostazione();

} // namespace police
