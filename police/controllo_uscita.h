#pragma once

#include "police/cargos_record.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QListWidget;
class QPushButton;

namespace data {
class Database;
}

namespace police {

struct BozzaContratto;

// Before a new contract is saved: what its police record still lacks, by name, with the way to the
// customer's and the vehicle's windows where it is put right. The operator may save all the same.
class Controllo_uscita : public QDialog
{
    Q_OBJECT

public:
    // `ricontrolla` gives the list again once a window opened from here has closed; an empty one
    // ends the dialog as accepted.
    Controllo_uscita(const QStringList &mancanze, std::function<void(QWidget *)> apriCliente,
                     std::function<void(QWidget *)> apriVeicolo, std::function<QStringList()> ricontrolla,
                     QWidget *parent = nullptr);

    QStringList mancanze() const { return m_mancanze; }

    // Offers "Indica il codice..." on the entries that name a text no code was found for: `ignoti`
    // gives those of the last check, `indica` asks the operator and is true when an answer was kept.
    void offriCodici(std::function<QList<TestoIgnoto>()> ignoti,
                     std::function<bool(QWidget *, const TestoIgnoto &)> indica);

private:
    void mostra(const QStringList &mancanze);
    void apri(const std::function<void(QWidget *)> &apri);
    void ricontrolla();
    // The text of the selected entry (else of the first that has one), when it is one no code was
    // found for.
    std::optional<TestoIgnoto> ignotoScelto() const;
    void indicaCodice();
    void abilitaCodice();

    QListWidget *m_lista = nullptr;
    QPushButton *m_codice = nullptr;
    QStringList m_mancanze;
    QList<TestoIgnoto> m_ignoti;
    std::function<QStringList()> m_ricontrolla;
    std::function<QList<TestoIgnoto>()> m_leggiIgnoti;
    std::function<bool(QWidget *, const TestoIgnoto &)> m_indica;
};

// The check of a new contract at its save: true when it may be saved (nothing missing, or the
// operator chose "Salva comunque"), false for "Annulla". A check that cannot be made (the archive
// could not be read) is said and does not stop the save.
bool controllaUscita(QWidget *parent, const data::Database &db, const BozzaContratto &bozza,
                     std::function<void(QWidget *, qint64 idCliente)> apriCliente,
                     std::function<void(QWidget *, qint64 idVeicolo)> apriVeicolo);

} // namespace police
