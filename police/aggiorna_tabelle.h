#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace data {
class Database;
}

namespace police {

class CargosClient;
class Credenziali;

// "tipi di pagamento", "luoghi", ...: how the operator is told of a coding table.
QString nomeTabella(int tabella);

struct EsitoTabelle
{
    // Why the download stopped (in Italian); empty when all four tables were taken.
    QString errore;
    // The tables replaced, with how many rows each now has, in the order they were taken.
    QList<QPair<int, int>> aggiornate;
    // The tables left as they were.
    QList<int> nonAggiornate;
};

// The outcome for the operator: the rows of each table taken, or the error and what was not taken.
QString descrizioneTabelle(const EsitoTabelle &e);

// Takes the platform's four coding tables one after the other with the desk's credentials and
// replaces each in the archive as soon as it has come: a failure leaves that table and the ones after
// it as they were. Asynchronous: `fatto` is called exactly once, on this object's thread.
class AggiornaTabelle : public QObject
{
    Q_OBJECT

public:
    AggiornaTabelle(const data::Database &db, QObject *parent = nullptr);
    ~AggiornaTabelle() override;

    void setAttesa(int millisecondi) { m_attesa = millisecondi; }

    using Fatto = std::function<void(const EsitoTabelle &)>;
    void avvia(Fatto fatto);

private:
    void prossima(int tabella, EsitoTabelle esito, Fatto fatto);
    void termina(Fatto fatto, const EsitoTabelle &esito);

    const data::Database &m_db;
    int m_attesa;
    std::shared_ptr<Credenziali> m_credenziali;
    std::unique_ptr<CargosClient> m_client;
};

} // namespace police
