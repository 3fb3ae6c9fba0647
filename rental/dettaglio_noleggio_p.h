#pragma once

// The inside of the contract window, shared by its two source files: dettaglio_noleggio_layout.cpp
// builds the controls, dettaglio_noleggio.cpp gives them their behaviour.

#include "data/money.h"
#include "rental/contract.h"
#include "rental/dettaglio_noleggio.h"
#include "ui/messagebox.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace rental {

inline const QString kTitoloDettaglio = QStringLiteral("Tarvio 1.1");
// What Label4 holds while the contract is a new one, not saved yet.
inline const QString kSenzaIdNoleggio = QStringLiteral("ID_Noleggio");

struct Dettaglio_noleggio::Impl
{
    Dettaglio_noleggio *q;

    Mode mode = Mode::Uscita;
    qint64 idNoleggio = 0; // 0 = a new contract, not saved yet
    qint64 idCliente = 0;
    qint64 idVeicolo = 0;
    bool chiuso = false;  // the contract shown was already returned or extended
    bool caricato = true; // apriContratto found the contract
    QList<qint64> conducenti;
    // The booking a new contract comes from: its save marks it converted (0: none).
    qint64 idPrenotazione = 0;

    QLineEdit *text1[10] = {};
    QPlainTextEdit *dichiaro = nullptr; // Text1(8)
    QLineEdit *text2[12] = {};
    QLineEdit *text3[5] = {}; // Text3(4): kilometres included per day, empty = unlimited

    QLabel *label2 = nullptr;
    QLabel *label3 = nullptr;
    QLabel *label4 = nullptr;
    QLabel *label8 = nullptr;
    QLabel *bannerCliente = nullptr;
    QLabel *bannerVeicolo = nullptr;

    QPushButton *salva = nullptr;       // Command1(1)
    QPushButton *chiudi = nullptr;      // Command1(2)
    QPushButton *consegna = nullptr;    // Command3
    QPushButton *oggi = nullptr;        // Command2(0)
    QPushButton *adesso = nullptr;      // Command2(1)
    QPushButton *calRientro = nullptr;  // Command8(0)
    QPushButton *calPattuito = nullptr; // Command8(1)
    QPushButton *orologio = nullptr;    // Command4
    QPushButton *fattura = nullptr;     // cmdFattura: the invoice of a returned contract
    QLabel *fatturato = nullptr;        // lblFatturato: "FATTURATO" once its invoice is attached
    QPushButton *comunica = nullptr;    // cmdComunica: the police communication of a saved contract

    // The excess kilometres at the return: what they cost is shown beside the final kilometres and
    // goes into "Spese Acces." only when the operator says so.
    QLabel *eccedenza = nullptr;     // LabelEccedenza
    QPushButton *addebita = nullptr; // CommandEccedenza
    data::Money addebitoProposto;
    // The charge "Spese Acces." already holds: as stored with the contract, or as confirmed here.
    // None while no charge was added. A new charge takes its place instead of adding to it.
    std::optional<data::Money> addebitoKm;
    bool addebitoDaSalvare = false; // confirmed into "Spese Acces.", not yet saved
    Modulo aperto;                  // the boxes as the stored contract filled them

    QTimer *lampeggio = nullptr;
    bool lampeggioGiallo = false;

    // Each money box keeps the last text its check accepted, so that a key refused in one box puts
    // back that box's own text and never another's.
    QHash<QLineEdit *, QString> ultimoAccettato;
    // Set while a refusal shows its message and puts the focus back: the focus moves this causes
    // are not the operator leaving a box.
    bool rifiutando = false;

    // Makes every control with its documented objectName, in the order Enter walks through the boxes.
    void costruisci();

    Modulo modulo() const;
    QStringList caselleCambiate() const;
    void mostra(const Modulo &m);
    void attivazione();
    void rifiuta(const QString &message, const QString &boxName, const QString &title = kTitoloDettaglio,
                 ui::MessageBox::Icon icon = ui::MessageBox::Warning);
    void rifiutaIn(QWidget *box, const QString &message, const QString &title = kTitoloDettaglio,
                   ui::MessageBox::Icon icon = ui::MessageBox::Warning);
    void lasciato(QWidget *w);
    // Refuses a date box holding a date before 1900 (`quale` names it in the message).
    bool rifiutaDataAnteriore(QLineEdit *box, const QDate &data, const QString &quale);
    bool tasto(QWidget *w, QKeyEvent *k);
    bool ricalcolaTotale(bool silenzioso);
    void aggiornaLampeggio();
    // Computes the excess kilometres from the boxes into the label; `proponi` (the final kilometres
    // were just entered) offers the charge and reports an unreadable KM_Eccedenza.
    void mostraEccedenza(bool proponi);
    void confermaEccedenza();
    void aggiornaFattura();
};

} // namespace rental
