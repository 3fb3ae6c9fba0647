#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QRadioButton;
class QFrame;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace ui {
class FlexGrid;
}

namespace rental {

namespace lista {
struct Lista;
}
namespace multa {
struct Intestazione;
}

// "Lista Contratti": the operator's desk for the saved contracts. It lists them joined with their
// customer and vehicle, counts them, shows the selected one on five detail tabs, and from it opens
// the contract window (change and return), the extension, the additional drivers and the attached
// files; it also deletes contracts. Every read and write goes through the rental store.
class Carica_noleggi : public QDialog
{
    Q_OBJECT
public:
    explicit Carica_noleggi(QWidget *parent = nullptr);
    ~Carica_noleggi() override;

    // The text search (carica_clienti): contracts whose customer name or plate holds `testo`, open
    // ones first. Finding nothing shows "NESSUNA ELEMENTO TROVATO!" and leaves the grid as it was;
    // returns whether rows were found.
    bool carica_clienti(const QString &testo);

    // The entry of the deadline searches: exactly the contracts `ids` become the rows, in the list's
    // own row format and in the order given, the first one selected. The counters keep the figures
    // of the full list loaded at opening. Returns the number of rows shown.
    int mostraContratti(const QList<qint64> &ids);

    // The selection logic for the grid's current row: hidden labels, the five detail tabs, the state
    // strip and the floating drivers button. Runs on every change of row and whenever a window opened
    // from here closes.
    void seleziona();

    // Double click on a data row: the contract in the contract window, mode "Consegna Veicolo".
    void apriContratto(int row);
    // Pop-up menu entries on the current row.
    void cancella_noleggio();
    void apriProlunga();
    // "Fattura": the invoice editor filled from the current contract; its file is attached.
    void fattura();
    // The floating button Command8: the additional drivers of the current contract.
    void apriAusiliare();

    // The attachments tab.
    void aggiungiAllegato();
    void cancellaAllegato();
    void apriAllegato(int row);

    // The contract document of the current row (DOC_ESTERNI), as the document options say: saved as
    // PDF (the file named when done), printed on the current printer, or shown as a PDF in the
    // preview window.
    void DOC_ESTERNI();
    // "Riempi Modulo Multa": the heading window, then the driver-data communication.
    void apriMulta();
    // The communication for the current row with the given heading (doc_esterno_multa); `uscita` as
    // the heading window's options number it (0 print, 1 PDF, 2 preview, 3 save and attach).
    void doc_esterno_multa(const multa::Intestazione &t, int uscita, int copie);
    // "invia mail" on the attachments grid: the current attachment in the e-mail window.
    void inviaMail();

    // Opens the e-mail window with `percorso` among its attachments; set at start-up (the e-mail
    // window belongs to the invoicing). Without it the entry says so.
    using InviaMail = std::function<void(QWidget *parent, const QString &percorso)>;
    static void setInviaMail(InviaMail apri);

    // Prints one of the customer's document pictures on the current printer; set at start-up (the
    // image printing belongs to the customer registry). Without it the right button says so.
    using StampaImmagine = std::function<bool(const QImage &image, QString *errore)>;
    static void setStampaImmagine(StampaImmagine stampa);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Fonte { Testo, Ids };

    // carica_noleggi_costruisci.cpp
    void costruisci();
    QWidget *costruisciRicerca();
    QWidget *costruisciDettagli();
    QWidget *costruisciDocumento();
    QWidget *schedaEtichette(const QStringList &titoli, const QString &prefisso, QList<QLabel *> &valori);
    void popola_griglia();

    // carica_noleggi.cpp
    void riempi(lista::Lista &&lista, bool aggiornaContatori);
    void ricarica(qint64 idDaRiselezionare);
    void cercaTesto();
    void cercaData();
    void cercaTarga();
    void cercaMulta(const std::function<lista::Lista()> &cerca);
    bool selezionaContratto(qint64 id);
    int rigaCorrente() const;
    QString cella(int row, int col) const;
    void mostraMenu(const QPoint &pos);
    void preparaMenu();
    void posizionaCommand8(int row);
    bool rigaChiusaGriglia(int row) const;
    void apriImmagine(int i);
    void stampaImmagine(int i);

    // carica_noleggi_documenti.cpp
    QString proponiPdf(const QString &nome) const;
    void riselezionaRiga(int row);

    // carica_noleggi_schede.cpp
    void cerca_cliente(qint64 id);
    void cerca_Noleggio(qint64 id);
    void cerca_Veicolo(qint64 id);
    void carica_responsabili(qint64 id);
    void carica_allegati(qint64 id);
    void svuotaSchede();
    void posizionaEliminaAllegato();

    ui::FlexGrid *m_grid = nullptr;
    ui::FlexGrid *m_conducenti = nullptr;
    ui::FlexGrid *m_allegati = nullptr;
    QTabWidget *m_ricerca = nullptr;
    QTabWidget *m_dettagli = nullptr;
    QLineEdit *m_testo = nullptr;
    QLineEdit *m_data = nullptr;
    QLineEdit *m_targa = nullptr;
    std::array<QLabel *, 3> m_contatori{};
    QLabel *m_idCliente = nullptr;
    QLabel *m_idNoleggio = nullptr;
    QLabel *m_idVeicolo = nullptr;
    QLabel *m_riga = nullptr;
    std::array<QLabel *, 2> m_percorsoFoto{};
    std::array<QLabel *, 2> m_foto{};
    QList<QLabel *> m_valoriCliente;
    QList<QLabel *> m_valoriNoleggio;
    QList<QLabel *> m_valoriVeicolo;
    QFrame *m_stato = nullptr;
    QPushButton *m_command8 = nullptr;
    QPushButton *m_eliminaAllegato = nullptr;
    QMenu *m_menu = nullptr;
    QMenu *m_menuAllegati = nullptr;
    QAction *m_multa = nullptr;
    QRadioButton *m_normale = nullptr;
    QRadioButton *m_breve = nullptr;
    QCheckBox *m_check1 = nullptr; // "Stampa Contratto"
    QCheckBox *m_check2 = nullptr; // "Contratto Italiano" / "Contratto Polacco"
    QCheckBox *m_check3 = nullptr; // "Salva contr. in PDF"
    QLabel *m_copie = nullptr;     // Label11, "N. Copie"
    QPushButton *m_command2 = nullptr;
    QAction *m_cancella = nullptr;
    QAction *m_prolunga = nullptr;
    QAction *m_fattura = nullptr;

    Fonte m_fonte = Fonte::Testo;
    QString m_testoCercato;
    QList<qint64> m_ids;
    int m_rigaAllegato = 0;
    bool m_riempiendo = false;
};

} // namespace rental
