#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QListWidget;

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

private:
    void mostra(const QStringList &mancanze);
    void apri(const std::function<void(QWidget *)> &apri);

    QListWidget *m_lista = nullptr;
    QStringList m_mancanze;
    std::function<QStringList()> m_ricontrolla;
};

// The check of a new contract at its save: true when it may be saved (nothing missing, or the
// operator chose "Salva comunque"), false for "Annulla". A check that cannot be made (the archive
// could not be read) is said and does not stop the save.
bool controllaUscita(QWidget *parent, const data::Database &db, const BozzaContratto &bozza,
                     std::function<void(QWidget *, qint64 idCliente)> apriCliente,
                     std::function<void(QWidget *, qint64 idVeicolo)> apriVeicolo);

} // namespace police
