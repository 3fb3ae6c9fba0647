#pragma once

#include "invoicing/fattura_dati.h"
#include "invoicing/fattura_precompilata.h"
#include "invoicing/invoice_lines.h"
#include "invoicing/invoice_party_store.h"
#include "invoicing/vat_summary.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class FlexGrid;
}

namespace invoicing {

// What the file's texts can hold, and so what the editor's boxes take.
inline constexpr int kMaxCausale = 200;
inline constexpr int kMaxDenominazione = 80;
inline constexpr int kMaxDescrizione = 1000;

struct RisultatoCreazione;

// The invoice editor "Fattura B2B Multilinea" (objectName Fattura_Elettronica): one electronic
// invoice between private parties, its lines with the per-rate VAT summary, and the buttons that
// create, open and send the FatturaPA file. Built afresh at every opening.
//
// Control names (objectName) follow the old form so that the date and time pickers find their
// boxes: Text1(23) "Data Documento", Text1(32) "Data contratto", Text2(0)/Text2(1) delivery date and
// hour, Text1(46) "Data scadenza pagamento"; the others are listed where the controls are built.
class FatturaElettronica : public QDialog
{
    Q_OBJECT
public:
    explicit FatturaElettronica(QWidget *parent = nullptr);
    ~FatturaElettronica() override;

    struct Controlli
    {
        QTabWidget *schede = nullptr;      // SSTab1: the three tabs
        QTabWidget *schedeRighe = nullptr; // SSTab2: "Inserimento dettaglio forniture", "Dettaglio forniture"

        // "Dati Trasmissione"
        QLineEdit *paeseTrasmittente = nullptr, *codiceTrasmittente = nullptr, *progressivo = nullptr,
                  *formato = nullptr, *codiceDestinatario = nullptr;
        QComboBox *pec = nullptr;
        QCheckBox *abilitaAltriIndirizzi = nullptr;
        QLineEdit *cedentePaese = nullptr, *cedentePartitaIva = nullptr, *cedenteCodiceFiscale = nullptr;
        QCheckBox *attivaCodiceFiscale = nullptr;
        QPlainTextEdit *cedenteDenominazione = nullptr;
        QComboBox *regime = nullptr;
        QLineEdit *cedenteIndirizzo = nullptr, *cedenteCap = nullptr, *cedenteComune = nullptr,
                  *cedenteProvincia = nullptr, *cedenteNazione = nullptr;
        QLineEdit *cessionarioPaese = nullptr, *cessionarioPartitaIva = nullptr,
                  *cessionarioCodiceFiscale = nullptr;
        QPlainTextEdit *cessionarioDenominazione = nullptr;
        QLineEdit *cessionarioIndirizzo = nullptr, *cessionarioCap = nullptr, *cessionarioComune = nullptr,
                  *cessionarioProvincia = nullptr, *cessionarioNazione = nullptr;
        QPushButton *apri = nullptr, *crea = nullptr, *invia = nullptr, *chiudi = nullptr,
                    *mieiDati = nullptr, *listaClienti = nullptr;
        QLabel *percorso = nullptr;

        // "Dati Documento"
        QComboBox *tipoDocumento = nullptr;
        QLineEdit *divisa = nullptr, *dataDocumento = nullptr, *numeroDocumento = nullptr;
        QPlainTextEdit *causale = nullptr, *causale2 = nullptr;
        QCheckBox *attivaCausale2 = nullptr, *abilitaOrdineContratto = nullptr;
        QLineEdit *ordineRiferimentoLinea = nullptr, *ordineId = nullptr, *ordineNumItem = nullptr,
                  *contrattoRiferimentoLinea = nullptr, *contrattoId = nullptr, *contrattoData = nullptr,
                  *contrattoNumItem = nullptr, *cup = nullptr, *cig = nullptr;
        QPushButton *pickerData[4] = {};  // date pickers 21..24
        QPushButton *pickerOra = nullptr; // delivery hour

        // "Dati Trasporto e pagamenti"
        QCheckBox *abilitaTrasporto = nullptr;
        QComboBox *vettorePaese = nullptr;
        QLineEdit *vettorePartitaIva = nullptr, *vettoreDenominazione = nullptr, *dataConsegna = nullptr,
                  *oraConsegna = nullptr;
        QLabel *numeroLinea = nullptr;
        QPlainTextEdit *descrizione = nullptr;
        QLineEdit *quantita = nullptr, *valoreUnitario = nullptr, *valoreTotale = nullptr,
                  *aliquota = nullptr;
        QPushButton *salvaRiga = nullptr;
        ui::FlexGrid *griglia = nullptr;
        QLineEdit *sommaQuantita = nullptr, *sommaUnitario = nullptr, *sommaTotale = nullptr;
        QCheckBox *abilitaModifiche = nullptr;
        QPushButton *scorpora = nullptr, *aggiungi = nullptr;
        QLineEdit *editorCella = nullptr;
        QComboBox *aliquote = nullptr, *imponibili = nullptr, *imposte = nullptr, *lordi = nullptr,
                  *esigibilita = nullptr;
        QCheckBox *bollo = nullptr;
        QComboBox *addebitoBollo = nullptr;
        QLabel *importoBollo = nullptr;
        QComboBox *condizioni = nullptr, *modalita = nullptr;
        QLineEdit *dataScadenza = nullptr, *importo = nullptr, *iban = nullptr;
        QLabel *etichettaIban = nullptr;

        QMenu *menuAliquote = nullptr;
        QAction *voceAliquota[3] = {};
        QMenu *menuGriglia = nullptr;
        QAction *modificaCampo = nullptr, *eliminaArticolo = nullptr;
    };
    const Controlli &c() const { return m_c; }

    // --- the documented procedures ---
    void leggi_ditta();    // issuer fields from Ragione_Sociale_ditta
    void cerca_Aliquote(); // rate menu from Mastrino
    // "Numero Documento" and "Progressivo di Invio" from the counters (made when missing): the INI files
    // beside the program, or the archive when it is on a server shared by several desks.
    void leggi_contatori();
    void incrementa_riga_prev();      // " Salva Riga"
    void calcola_fattura();           // column sums
    void ricalcola(int dalPasso = 1); // the recomputation chain, from step 1..6
    void sposta_in_totale();          // VAT summary, stamp rule, "Importo"
    void apri_editor_cella(QChar primo = QLatin1Char(' '));
    void chiudi_editor_cella(); // writes a visible in-cell editor back into its cell

    // Grid rows (columns 1..5) and the last computed summary.
    RigheGriglia righe() const;
    void impostaRighe(const RigheGriglia &righe);
    const RiepilogoAliquote &riepilogo() const { return m_riepilogo; }
    // Next line number shown in "Nr. linea:".
    void impostaNumeroLinea(int n);

    // The customer chosen in Lista_Clienti_fattura.
    void applica_cliente(const ClienteFattura &cliente);
    // The file opened last ("Apri Fattura"), used by "Invia Fattura".
    QString percorsoAperto() const { return m_percorsoAperto; }

    // Opens the editor on an invoice prepared elsewhere: the customer matched in the invoice-customer
    // list by fiscal code or VAT number, else (when the operator agrees) taken from `p` and stored in
    // the list once the file is created; the lines at the standard rate (the highest of Mastrino);
    // payment method, reason and the amounts already paid shown above the tabs. Nothing is written here.
    void precompila(const Precompilazione &p);
    // The file "Crea fattura" wrote, empty until one was created.
    QString percorsoCreato() const { return m_percorsoCreato; }
    // The customer precompila() will add to the invoice-customer list when the file is created.
    const std::optional<ClienteFattura> &clienteDaCreare() const { return m_clienteDaCreare; }

    // Button actions (public so that the shell and the tests can drive them).
    void crea_fattura();
    // The creation behind "Crea fattura" for `dati`: the checks, the progressive re-read from its counter
    // into dati.progressivoInvio, the save dialog, the writing, the messages; the counters advance only
    // when the file was written and passed the schema. The window itself is left as it is.
    // `riemissione`: the invoice is one opened from a file and sent again under its own number and
    // date, so the invoice-number counter does not move. On a server archive the counters move in the
    // archive, in the transaction that writes the file, and a number another desk issued meanwhile is
    // refused (NumeroGiaUsato: "Numero Documento" then shows the next free one).
    RisultatoCreazione crea_fattura_xml(FatturaDati &dati, bool riemissione = false);
    void apri_fattura();
    // Reads `path` into the window, as "Apri Fattura" after its file dialog. False (with the message
    // shown) when the file cannot be read; the window is then left as it was.
    bool apri_file(const QString &path);
    void invia_fattura();
    void apri_lista_clienti();
    void apri_miei_dati();

    // The regime is the forfettario one (RF19).
    bool regimeForfettario() const;

    // Escape, "Chiudi" and the window's close button: asks first when the invoice holds data not
    // written to a file (No is the default); an untouched or just-opened invoice closes at once.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void costruisci();
    void costruisciTrasmissione(QWidget *page);
    void costruisciDocumento(QWidget *page);
    void costruisciTrasporto(QWidget *page);
    void impostaDefault();
    void collega();
    void regoleTastiera();
    void aliquotaConFocus();
    void focusSuCampoPrincipale();
    void campoImportoLasciato(QLineEdit *box);
    void aggiornaBolloVisibile();
    void aggiornaImportoDaBollo();
    void selezionaAliquota(int index);
    void cellaCorrenteCambiata();
    void elimina_articolo();
    void scorpora_iva();
    void aggiungi_iva();
    void impostaModificheGriglia(bool on);
    void mostraIban(bool on);
    void abilitaOrdineContratto(bool on);
    void abilitaTrasporto(bool on);
    void caricaLetta(const FatturaDati &dati, const QString &percorso, int lineeNelFile);

    Controlli m_c;
    RiepilogoAliquote m_riepilogo;
    QString m_percorsoAperto;
    std::function<void()> m_allineaSomme; // places the three sums under their columns
    QList<QAction *> m_altreAliquote;     // rate menu items beyond the first three
    FatturaDati m_salvata;                // the invoice as opened or as last read from a file
    QString m_numeroAperto, m_dataAperta; // number and date of the invoice read from the file
    QStringList m_unitariEsatti;          // per grid row: the unit value with all its decimals, when rounded
    QHash<QLineEdit *, QString> m_importoAccettato; // last text that passed controllaImporto, per box
    int m_editorRiga = -1, m_editorCol = -1;        // cell the in-cell editor was opened on
    bool m_inCatena = false;
    QString m_percorsoCreato;
    std::optional<ClienteFattura> m_clienteDaCreare;
};

} // namespace invoicing
