#pragma once

#include "customers/customer_store.h"

#include <QImage>
#include <QMdiArea> // callers pass the frame's area as the parent
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace ui {
class FlexGrid;
}

namespace customers {

// The customer registry ("Anagrafica Cliente"): entry boxes, the two document images, the buttons
// and the search box, and the grid of customers. A child window of the main frame; the fiscal-code
// window and the scanning window write their results back into it.
class nuovo_cliente_ana : public QWidget
{
    Q_OBJECT
    // ui::kModificheNonSalvate: a new entry or a modification under way.
    Q_PROPERTY(bool modificheNonSalvate READ modificheNonSalvate)
public:
    enum Slot { Fronte = 0, Retro = 1 };

    explicit nuovo_cliente_ana(QWidget *parent = nullptr);
    ~nuovo_cliente_ana() override;

    // --- what the scanning window reads and writes ---
    bool secondaScansione() const;
    // A confirmed scan: shown in the slot's image box and kept until saving.
    void impostaScansione(Slot slot, const QImage &image);
    // A file chosen on the documents tab: shown, and its path becomes the slot's path (nothing is
    // written on saving).
    void impostaFileCaricato(Slot slot, const QString &path);
    // "Chiudi" of the documents tab clears both image boxes.
    void pulisciImmagini();
    bool scansione_acquisita = false;

    // --- what the fiscal-code window reads and writes ---
    // Its inputs: "Cliente", the M/F option, "Data Nascita" and "Luogo di Nascita" as typed.
    struct DatiCodiceFiscale
    {
        QString cliente;
        bool maschio = true;
        QString dataNascita;
        QString luogoNascita;
    };
    DatiCodiceFiscale datiCodiceFiscale() const;
    // "Cliente" rewritten with a surname of several words between quotes.
    void riscriviCliente(const QString &cliente);
    // "Conferma": the code goes into "Codice Fiscale" and the focus to "Luogo di Nascita".
    void codiceFiscaleConfermato(const QString &codice);

    // --- the window's procedures (also driven by the tests) ---
    void carica_clienti();
    void cerca_ana();
    void leggi_griglia(int row);
    void nuova_anagrafica();
    void modifica_anagrafica();
    void salva_anagrafica();
    void elimina_anagrafica();
    // Opens the fiscal-code window / the scanning window modally.
    void calcola_codice_fiscale();
    void scansiona();
    // After the scanning window: a confirmed scan gives its slot the file name of the customer code.
    void dopoScansione();
    // Double click and right button on an image box.
    void apri_immagine(Slot slot);
    void stampa_immagine(Slot slot);

    bool inserimento() const { return m_nuovo; }
    bool modifica() const { return m_modifica; }
    bool modificheNonSalvate() const { return m_nuovo || m_modifica; }
    QString percorsoSlot(Slot slot) const { return m_percorso[slot]; }
    bool haScansione(Slot slot) const { return !m_buffer[slot].isNull(); }

    // Test hook: printing goes to this printer instead of the system one (a PDF printer in tests).
    static void setTestPrinter(QPrinter *printer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void costruisci();
    void popola_griglia();
    void riempi(Righe &&righe);
    void blocca(bool locked);
    void svuota();
    void nessunCliente();
    void aggiornaEta();
    void mostraImmagine(Slot slot, const QString &path);
    void scegliSlot(Slot slot);
    void modoNavigazione();
    Cliente daiBox() const;
    bool dateValide();
    // Writes a scanned picture of the slot; false (after telling the operator) when it cannot.
    bool scriviScansione(Slot slot);
    void dataLasciata(QLineEdit *box);
    QString percorsoRiga(Slot slot) const;
    // The police communication's boxes: the document types offered, the stored code shown (a code no
    // longer offered is added, so that nothing read is lost), the place list for completion.
    void caricaTipiDocumento();
    void mostraTipoDocumento(const QString &codice);
    void completaLuoghi();
    QLineEdit *box(int index) const;

    // The date boxes Text1(n), each adding its own "/"; the last one (a document's expiry) takes any
    // key, the others only what a date can hold.
    static constexpr int kDateBoxes[] = {6, 11, 15, 16, 18};
    static constexpr int kDateBoxLibera = 18;
    static bool isDateBox(int index);

    QLineEdit *m_text[19] = {};
    QPlainTextEdit *m_note = nullptr;
    QRadioButton *m_maschio = nullptr;
    QRadioButton *m_femmina = nullptr;
    QLineEdit *m_eta = nullptr;
    QLineEdit *m_codice = nullptr;
    QLineEdit *m_numClienti = nullptr;
    QLineEdit *m_cerca = nullptr;
    QPushButton *m_nuova = nullptr;
    QPushButton *m_modificaBtn = nullptr;
    QPushButton *m_salva = nullptr;
    QPushButton *m_chiudi = nullptr;
    QPushButton *m_scanner = nullptr;
    QPushButton *m_codiceFiscale = nullptr;
    QPushButton *m_conferma = nullptr;
    QCheckBox *m_seconda = nullptr;
    QLabel *m_image[2] = {};
    QLabel *m_marker[2] = {};
    ui::FlexGrid *m_grid = nullptr;
    QComboBox *m_tipoDocumento = nullptr;
    QLineEdit *m_documentoRilasciatoA = nullptr;
    QLineEdit *m_patenteRilasciataA = nullptr;
    QLineEdit *m_cittadinanza = nullptr;

    bool m_nuovo = false;
    bool m_modifica = false;
    bool m_primaApertura = true;
    bool m_riempimento = false;
    int m_riga = 0;        // grid row at the last click
    qint64 m_id = 0;       // the customer shown in the boxes
    QString m_cartaIntera; // the shown customer's card number, whole (the locked box shows it masked)
    QString m_percorso[2]; // path to store on saving, per slot
    QString m_salvato[2];  // path stored before this modification
    QImage m_buffer[2];    // newly scanned picture waiting to be written
};

// Shows the registry inside the main frame: the window already open is brought forward (restored
// when minimised), otherwise a new one is made.
nuovo_cliente_ana *apriAnagraficaClienti(QMdiArea *area);

} // namespace customers
