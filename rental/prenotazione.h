#pragma once

#include <functional>

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace rental {
struct Prenotazione;
}

// The booking windows live apart from the booking data (rental::Prenotazione, rental::Disponibilita)
// whose names they share.
namespace rental::prenotazioni {

// "Prenotazione": one booking ahead. New (empty, or with a vehicle or a type and a period already
// chosen on the planner or in the availability search) or an existing one to change, cancel, mark as
// a no-show or turn into a contract at pickup ("Consegna"). A booking that is no longer active is
// shown read-only with its state and reason. After a save the window stays on the saved booking.
class Prenotazione : public QDialog
{
    Q_OBJECT
public:
    explicit Prenotazione(QWidget *parent = nullptr);
    ~Prenotazione() override;

    // A new booking of vehicle `idVeicolo` (or of one vehicle of type `tipo`) for [dal, al).
    void nuovaPerVeicolo(qint64 idVeicolo, const QDateTime &dal, const QDateTime &al);
    void nuovaPerTipo(const QString &tipo, const QDateTime &dal, const QDateTime &al);
    // A stored booking; false (with the message shown) when it is not there any more.
    bool apri(qint64 idPrenotazione);

    // The booking shown: 0 while it is a new one not saved yet.
    qint64 idPrenotazione() const { return m_id; }

    // The buttons: "Salva", "Consegna", "Annulla prenotazione", "Mancato ritiro".
    bool salva();
    void consegna();
    void annulla();
    void mancatoRitiro();
    // "Chiudi" and Escape: changes not saved are lost only when the operator says so.
    void reject() override;

signals:
    // The booking was saved, cancelled or marked (its id).
    void prenotazioneCambiata(qint64 idPrenotazione);
    // The booking became contract `idNoleggio` at pickup.
    void contrattoCreato(qint64 idNoleggio);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void costruisci();
    void caricaVeicoli();
    void cercaClienti(const QString &testo);
    void sceltoCliente();
    void scegliCliente(qint64 idCliente, const QString &nome);
    void sceltoVeicolo();
    void mostraStato();
    void abilita();
    // Reads a money box into `unita`; false (the refusal shown) when it holds no amount.
    bool leggiImporto(QLineEdit *box, const QString &nome, qint64 &unita);
    // What the boxes hold, to tell whether the operator changed anything since the booking was shown.
    QStringList istantanea() const;
    // True when the boxes differ from booking `salvata` as stored.
    bool cambiata(const rental::Prenotazione &salvata) const;
    // Cancelling and marking a no-show: the change, its refusal or failure shown, the booking read again.
    void cambiaStato(const std::function<void()> &cambio, const QString &seNonRiesce);
    void rifiuta(const QString &titolo, const QString &messaggio, const QString &box);
    // Chooses, for a booking of a type, a vehicle of that type free for the booking's period.
    qint64 sceltaVeicolo(const QString &tipo, const QDateTime &dal, const QDateTime &al);

    qint64 m_id = 0;
    qint64 m_idCliente = 0;
    bool m_attiva = true;
    QDateTime m_dalSalvato; // the stored pickup time (the no-show needs it passed)
    QStringList m_mostrata; // istantanea() when the booking was shown or saved

    QLineEdit *m_cercaCliente = nullptr;
    QListWidget *m_clienti = nullptr;
    QLabel *m_cliente = nullptr;
    QPushButton *m_senzaCliente = nullptr;
    QLineEdit *m_nominativo = nullptr;
    QLineEdit *m_telefono = nullptr;
    QComboBox *m_veicolo = nullptr;
    QComboBox *m_tipo = nullptr;
    QDateTimeEdit *m_dal = nullptr;
    QDateTimeEdit *m_al = nullptr;
    QLineEdit *m_ritiro = nullptr;
    QLineEdit *m_riconsegna = nullptr;
    QLineEdit *m_tariffa = nullptr;
    QLineEdit *m_deposito = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QLabel *m_stato = nullptr;
    QPushButton *m_salva = nullptr;
    QPushButton *m_consegna = nullptr;
    QPushButton *m_annulla = nullptr;
    QPushButton *m_mancato = nullptr;
    QPushButton *m_chiudi = nullptr;
};

} // namespace rental::prenotazioni
