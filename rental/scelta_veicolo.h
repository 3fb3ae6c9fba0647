#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;
class QPushButton;

namespace rental::prenotazioni {

// "Scelta_veicolo": at the pickup of a booking of a type, the operator picks which of the type's free
// vehicles leaves. "Conferma" (or a double click) accepts the chosen one; "Annulla" leaves nothing.
class Scelta_veicolo : public QDialog
{
    Q_OBJECT
public:
    struct Voce
    {
        qint64 idVeicolo = 0;
        QString testo; // "Marca Modello Targa"
    };

    Scelta_veicolo(const QString &tipo, const QList<Voce> &veicoli, QWidget *parent = nullptr);

    // The vehicle chosen (0 while none).
    qint64 idVeicolo() const;

private:
    QListWidget *m_lista = nullptr;
    QPushButton *m_conferma = nullptr;
};

} // namespace rental::prenotazioni
