#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

namespace data {
class Money;
}

namespace rental {

// "Dettaglio Noleggio": one rental contract, in one of three modes told apart by the mode banner.
// Always shown modally; every save and every return closes it, "Chiudi" closes it without writing.
class Dettaglio_noleggio : public QDialog
{
    Q_OBJECT
public:
    enum class Mode {
        Uscita,        // "Uscita Veicolo": a new contract from the pairing window
        Consegna,      // "Consegna Veicolo": a saved contract, changed ("Risalva") or returned
        Prolungamento, // "Prolungamento Contratto": the extension of a saved contract
    };

    explicit Dettaglio_noleggio(QWidget *parent = nullptr);
    ~Dettaglio_noleggio() override;

    // New contract: customer and vehicle ids, the two banners as the pairing window shows them and the
    // vehicle's current kilometres.
    void apriNuovo(qint64 idCliente, qint64 idVeicolo, const QString &bannerCliente,
                   const QString &bannerVeicolo, qint64 kmIniziali);

    // A new contract made at the pickup of booking `idPrenotazione` (after apriNuovo): the agreed
    // return, tariff, deposit and places as booked; its save marks the booking converted.
    void daPrenotazione(qint64 idPrenotazione, const QDateTime &rientroPattuito, const data::Money &tariffa,
                        const data::Money &deposito, const QString &luogoRitiro,
                        const QString &luogoRiconsegna);
    // The booking the new contract comes from (0: none).
    qint64 idPrenotazione() const;

    // A stored contract, for change and return (Consegna) or for its extension (Prolungamento);
    // `conducenti` are the additional drivers to carry over to the new contract of an extension.
    void apriContratto(qint64 idNoleggio, Mode mode, const QString &bannerCliente,
                       const QString &bannerVeicolo, const QList<qint64> &conducenti = {});

    Mode mode() const;
    // The contract shown: 0 while it is a new one not saved yet.
    qint64 idNoleggio() const;
    // False when apriContratto found no such contract (the window then saves nothing).
    bool contrattoCaricato() const;

    // Days from the exit date to the agreed return into "Per Giorni/Ore" (and the total follows).
    void giorni_noleggio();
    // The total from days, tariff, extras and down payment into "Totale Complessivo". Returns false
    // (with the message shown and the focus on the box at fault) when a box cannot be read.
    bool CALCOLA();
    // The vehicle's current extras from its Estensione_Veicolo row into the four extras boxes.
    void leggi_franchige();

    // The save button ("Salva" / "Risalva", by mode) and the return button ("Consegna Veicolo").
    void salva();
    void consegnaVeicolo();

signals:
    // A contract was written (new, changed or extended): the id of the contract now in force.
    void contrattoSalvato(qint64 idNoleggio);
    // The vehicle of contract `idNoleggio` came back ("Consegna Veicolo").
    void veicoloConsegnato(qint64 idNoleggio);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Impl;
    Impl *d;
};

} // namespace rental
