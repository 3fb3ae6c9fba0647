#pragma once

#include "police/cargos_invii_store.h"
#include "police/cargos_record.h"

#include <QDialog>
#include <QList>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace data {
class Database;
}

namespace ui {
class FlexGrid;
}

namespace police {

class AggiornaTabelle;
class Comunicazione;
struct BozzaContratto;
struct EsitoTabelle;
struct RisultatoComunicazione;

// "Comunicazioni Ca.R.G.O.S.": the contracts still to be communicated to the police platform, those
// sent with their receipts, and those refused with the platform's words. The selected ones go out
// in batches with a progress bar; "Controlla" has the platform check them without keeping them;
// "Stampa" prints the register of a day's sendings. "Aggiorna tabelle" takes the platform's coding
// tables again, without which no text of the archive can be coded.
class Comunicazioni : public QDialog
{
    Q_OBJECT

public:
    enum Colonna {
        ColNumero,
        ColUscita,
        ColCliente,
        ColTarga,
        ColStato,
        ColRicevuta, // the transaction id, or the platform's message
        ColInviato,
        ColOperatore,
        NumColonne
    };

    explicit Comunicazioni(QWidget *parent = nullptr);
    ~Comunicazioni() override;

    // Lists the contracts of `elenco` (the filter follows).
    void mostra(Elenco elenco);
    Elenco elenco() const;
    // Selects the rows of these contracts (tests, and the operator's last selection after a reload).
    void selezionaContratti(const QList<qint64> &ids);
    QList<qint64> contrattiSelezionati() const;

    void invia();
    void controlla();
    // The day's register in the report preview (printing and PDF from there).
    void stampa();
    // Takes the platform's coding tables again.
    void aggiornaTabelle();
    // Asks the code of each text of the last outcome that matched none, one after the other.
    void indicaCodici();
    bool occupato() const { return m_occupato; }

    // How long one call to the platform may wait (tests).
    void setAttesa(int millisecondi);

protected:
    void reject() override;

private:
    void ricarica();
    void esegui(bool invio);
    void concluso(bool invio, const RisultatoComunicazione &r);
    void abilita();
    void mostraTabelle();
    void tabelleAggiornate(const EsitoTabelle &e);

    ui::FlexGrid *m_grid = nullptr;
    QComboBox *m_filtro = nullptr;
    QDateEdit *m_giorno = nullptr;
    QProgressBar *m_barra = nullptr;
    QLabel *m_esito = nullptr;
    QLabel *m_tabelle = nullptr;
    QPushButton *m_aggiorna = nullptr;
    QPushButton *m_codici = nullptr;
    QList<TestoIgnoto> m_ignoti;
    QPushButton *m_invia = nullptr;
    QPushButton *m_controlla = nullptr;
    QPushButton *m_stampa = nullptr;
    QPushButton *m_chiudi = nullptr;
    Comunicazione *m_comunicazione = nullptr;
    AggiornaTabelle *m_aggiornaTabelle = nullptr;
    bool m_occupato = false;
};

// Sends the one contract `idNoleggio` while the operator waits, then says what became of it: the
// receipt, the platform's message, or what the record lacks.
void comunicaContratto(QWidget *parent, const data::Database &db, qint64 idNoleggio);

// When the car is handed over: says that the contract's communication has not gone yet (never sent,
// refused, or changed since) and offers to send it now.
// The texts of `r` no code was found for, each once.
QList<TestoIgnoto> testiIgnoti(const RisultatoComunicazione &r);

void avvisoConsegna(QWidget *parent, const data::Database &db, qint64 idNoleggio);

// What the text of an outcome says, for the message boxes and the window's summary; `invio` false for
// the platform's check, which keeps nothing.
QString descrizioneEsito(const RisultatoComunicazione &r, bool invio = true);

} // namespace police
