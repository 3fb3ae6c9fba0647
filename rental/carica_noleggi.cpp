/*
 * Lists rental contracts in a grid and shows, for the selected row, its customer, contract,
 * vehicle, drivers and attachments in tabs; the grid is filled by a text search, by a list of
 * contract ids, or by the date or plate searches of fine notices. m_fonte with m_testoCercato or
 * m_ids remembers the last filling, so ricarica() can repeat it after a child dialog or a deletion
 * changes the data. Each filling goes through riempi(), which rebuilds the grid and selects the
 * first row with m_riempiendo raised, then calls seleziona() once to load the tabs. A pop-up menu
 * offers deletion, extension, invoicing and the police communication, and the two customer
 * pictures open on double-click and print on right-click through a function set with
 * setStampaImmagine().
 */
#include "rental/carica_noleggi.h"
#include "rental/griglia_modello.h"

#include "data/database.h"
#include "rental/ausiliare.h"
#include "rental/comunicazione_polizia.h"
#include "rental/contract_invoice.h"
#include "rental/contract_list.h"
#include "rental/contract_store.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/fattura_contratto.h"
#include "rental/prolunga.h"
#include "ui/clessidra.h"
#include "ui/flexgrid.h"
#include "ui/gridmodel.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

namespace rental {

using namespace lista;

namespace {

const QString kTitolo = QStringLiteral("Tarvio 1.1");

// The one database that every search and change in this dialog reads and writes.
const data::Database &db()
{
    return data::Database::shared();
}

using ui::Clessidra;

void nessunElemento(QWidget *parent)
{
    ui::MessageBox::information(parent, QStringLiteral("CONTRATTO"),
                                QStringLiteral("NESSUNA ELEMENTO TROVATO!"));
}

void erroreLettura(QWidget *parent, const data::EngineError &e)
{
    ui::MessageBox::information(parent, QStringLiteral("DATI"),
                                QStringLiteral("NESSUNA OPERAZIONE EFFETTUATA!\n") + e.description());
}

// A function-local static shared by every instance of the dialog: it stays empty until
// setStampaImmagine() is called, and while empty stampaImmagine() reports that printing is not
// available.
Carica_noleggi::StampaImmagine &stampaImmagineFn()
{
    static Carica_noleggi::StampaImmagine fn;
    return fn;
}

} // namespace

Carica_noleggi::Carica_noleggi(QWidget *parent) : QDialog(parent)
{
    // The widgets are built before the grid layout is applied and before anything is loaded;
    // popola_griglia() is applied again after each filling in riempi().
    costruisci();
    popola_griglia();
    // Opening: the full list with its first row selected, both tab controls on their first tab.
    carica_clienti(QString());
    m_ricerca->setCurrentIndex(0);
    m_dettagli->setCurrentIndex(0);
}

Carica_noleggi::~Carica_noleggi() = default;

void Carica_noleggi::setStampaImmagine(StampaImmagine stampa)
{
    stampaImmagineFn() = std::move(stampa);
}

QString Carica_noleggi::cella(int row, int col) const
{
    return m_grid->textMatrix(row, col);
}

int Carica_noleggi::rigaCorrente() const
{
    // Row 0 of the grid is the header, so a grid holding only the header gives 0, which every
    // caller takes as no selection. With three contracts rows() is 4 and the valid rows are 1 to
    // 3.
    if (m_grid->rows() <= 1)
        return 0;
    return m_grid->row();
}

// --- searches ---

bool Carica_noleggi::carica_clienti(const QString &testo)
{
    Lista l;
    {
        // The hourglass lives only while reading, so it is gone before any message box opens.
        Clessidra c;
        try {
            l = lista::cercaContratti(db(), testo);
        } catch (const data::EngineError &e) {
            erroreLettura(this, e);
            return false;
        }
    }
    // A failed read or an empty result returns false and leaves the remembered search unchanged,
    // so a later ricarica() repeats the previous one.
    if (l.griglia.righe == 0) {
        // Nothing found: the grid and the counters keep what they showed.
        nessunElemento(this);
        return false;
    }
    m_fonte = Fonte::Testo;
    m_testoCercato = testo;
    riempi(std::move(l), true);
    return true;
}

int Carica_noleggi::mostraContratti(const QList<qint64> &ids)
{
    // Returns the number of rows found. Unlike the text search, an empty result still replaces the
    // grid and shows no message.
    Lista l;
    {
        Clessidra c;
        try {
            l = contrattiPerId(db(), ids);
        } catch (const data::EngineError &e) {
            erroreLettura(this, e);
            return 0;
        }
    }
    m_fonte = Fonte::Ids;
    m_ids = ids;
    const int righe = l.griglia.righe;
    // The counters keep the figures of the full list read at opening.
    riempi(std::move(l), false);
    return righe;
}

void Carica_noleggi::riempi(Lista &&l, bool aggiornaContatori)
{
    Clessidra c;
    m_riempiendo = true;
    // The row button is hidden before refilling because its position belongs to the old row;
    // seleziona() places it again if a row gets selected.
    m_command8->hide();
    riempiModello(*m_grid->grid(), std::move(l.griglia));
    if (aggiornaContatori) {
        m_contatori[0]->setText(QString::number(l.contatori.totali));
        m_contatori[1]->setText(QString::number(l.contatori.inEssere));
        m_contatori[2]->setText(QString::number(l.contatori.chiusi));
    }
    popola_griglia();
    ui::selezionaPrimaRiga(m_grid);
    m_riempiendo = false;
    seleziona();
}

void Carica_noleggi::ricarica(qint64 idDaRiselezionare)
{
    Lista l;
    try {
        Clessidra c;
        // Repeats the last filling: by the remembered ids, or by the remembered text (an empty
        // text gives the full list).
        l = m_fonte == Fonte::Ids ? contrattiPerId(db(), m_ids) : lista::cercaContratti(db(), m_testoCercato);
    } catch (const data::EngineError &e) {
        erroreLettura(this, e);
        return;
    }
    // Unlike a search that finds nothing, a refresh never leaves rows on screen that are gone.
    riempi(std::move(l), m_fonte == Fonte::Testo);
    // When the id is not in the new list, selezionaContratto() finds nothing and the first row,
    // selected by riempi(), stays current.
    if (idDaRiselezionare > 0)
        selezionaContratto(idDaRiselezionare);
}

bool Carica_noleggi::selezionaContratto(qint64 id)
{
    const QString chiave = QString::number(id);
    // Grid row r is model row r - 1, which is why selectRow() gets r - 1. The match compares the
    // id text in the contract-id column.
    for (int r = 1; r < m_grid->rows(); ++r) {
        if (cella(r, ColIdNoleggio) != chiave)
            continue;
        m_riempiendo = true;
        m_grid->setCurrent(r, 0);
        m_grid->selectRow(r - 1);
        m_riempiendo = false;
        seleziona();
        return true;
    }
    return false;
}

void Carica_noleggi::cercaTesto()
{
    carica_clienti(m_testo->text());
}

// The date and plate searches of the fine notices. An empty box lists every contract, as the text
// search does with an empty text.
void Carica_noleggi::cercaData()
{
    const QString testo = m_data->text().trimmed();
    if (testo.isEmpty()) {
        carica_clienti(QString());
        m_grid->setFocus();
        return;
    }
    const QDate giorno = QDate::fromString(testo, QStringLiteral("dd/MM/yyyy"));
    if (!giorno.isValid()) {
        ui::MessageBox::information(this, QStringLiteral("DATI"),
                                    QStringLiteral("DATA NON VALIDA: scrivere la data come gg/mm/aaaa"));
        m_data->setFocus();
        return;
    }
    // The lambda captures the date by reference; that holds because cercaMulta() calls it before
    // returning.
    cercaMulta([&] { return lista::contrattiPerDataMulta(db(), giorno); });
}

void Carica_noleggi::cercaTarga()
{
    const QString targa = m_targa->text().trimmed();
    if (targa.isEmpty()) {
        carica_clienti(QString());
        m_grid->setFocus();
        return;
    }
    cercaMulta([&] { return lista::contrattiPerTargaMulta(db(), targa); });
}

void Carica_noleggi::cercaMulta(const std::function<lista::Lista()> &cerca)
{
    Lista l;
    {
        Clessidra c;
        try {
            l = cerca();
        } catch (const data::EngineError &e) {
            erroreLettura(this, e);
            return;
        }
    }
    // The grid is emptied first: a search that finds nothing leaves it empty.
    const bool vuota = l.griglia.righe == 0;
    // The ids of the rows found are kept as the source, so a later refresh lists the same
    // contracts by id instead of running the fine search again. For example, two rows give two ids
    // in m_ids.
    m_fonte = Fonte::Ids;
    m_ids.clear();
    for (int i = 0; i < l.griglia.righe; ++i)
        m_ids.append(l.griglia.testo(i, ColIdNoleggio).toLongLong());
    riempi(std::move(l), true);
    if (vuota)
        nessunElemento(this);
    m_grid->setFocus();
}

// --- selection ---

void Carica_noleggi::seleziona()
{
    // Each tab is loaded from the ids in the current row: customer, contract with its drivers,
    // vehicle, then attachments. With no row selected the tabs are emptied and the row button is
    // hidden.
    const int r = rigaCorrente();
    if (r < 1) {
        svuotaSchede();
        m_command8->hide();
        return;
    }
    m_riga->setText(QString::number(r));
    const qint64 idCliente = cella(r, ColIdCliente).toLongLong();
    const qint64 idNoleggio = cella(r, ColIdNoleggio).toLongLong();
    const qint64 idVeicolo = cella(r, ColIdVeicolo).toLongLong();
    m_idCliente->setText(cella(r, ColIdCliente));
    cerca_cliente(idCliente);
    m_idNoleggio->setText(cella(r, ColIdNoleggio));
    cerca_Noleggio(idNoleggio);
    carica_responsabili(idNoleggio);
    m_idVeicolo->setText(cella(r, ColIdVeicolo));
    cerca_Veicolo(idVeicolo);
    carica_allegati(idNoleggio);

    // Green strip for a closed contract, red for one still out.
    QPalette p = m_stato->palette();
    // The strip is based on the returned column reading "Sì"; the row button below tests a
    // different column, the marker.
    p.setColor(QPalette::Window, rigaChiusaGriglia(r) ? QColor(0x00, 0xC0, 0x00) : QColor(0xFF, 0x00, 0x00));
    m_stato->setPalette(p);
    posizionaCommand8(r);
}

bool Carica_noleggi::rigaChiusaGriglia(int row) const
{
    return cella(row, ColConsegnata) == QStringLiteral("Sì");
}

void Carica_noleggi::posizionaCommand8(int row)
{
    // The button sits over the first column of the current row: about 450 twips square, with its
    // height following the row but never below 16 pixels or above that side.
    const QRect r = m_grid->visualRect(m_grid->grid()->index(row - 1, 0));
    const int lato = ui::FlexGrid::twipsToPixels(450);
    m_command8->setGeometry(1, r.top(), lato, std::min(lato, std::max(16, r.height())));
    // The drivers of a closed contract are no longer changed.
    m_command8->setEnabled(cella(row, ColMarcatore) != QStringLiteral("C"));
    m_command8->show();
    m_command8->raise();
}

// --- the contract window, the extension, the drivers ---

void Carica_noleggi::apriContratto(int row)
{
    // A row outside 1..rows()-1 is ignored.
    if (row < 1 || row >= m_grid->rows())
        return;
    const qint64 id = cella(row, ColIdNoleggio).toLongLong();
    const QString bannerCliente = cella(row, ColCliente) + QStringLiteral(", ") + cella(row, ColVia) +
                                  QStringLiteral(", ") + cella(row, ColCitta);
    const QString bannerVeicolo = cella(row, ColMarca) + QStringLiteral(", ") + cella(row, ColModello) +
                                  QStringLiteral(", ") + cella(row, ColTarga);
    bool cambiato = false;
    {
        // The dialog is scoped so it is destroyed before the list is reloaded; both signals only
        // set the flag read afterwards.
        Dettaglio_noleggio w(this);
        connect(&w, &Dettaglio_noleggio::contrattoSalvato, this, [&cambiato] { cambiato = true; });
        connect(&w, &Dettaglio_noleggio::veicoloConsegnato, this, [&cambiato] { cambiato = true; });
        w.apriContratto(id, Dettaglio_noleggio::Mode::Consegna, bannerCliente, bannerVeicolo);
        w.exec();
    }
    // A change or a return shows at once in the list; otherwise the tabs are read again as on
    // every re-activation.
    if (cambiato)
        ricarica(id);
    else
        seleziona();
}

void Carica_noleggi::apriProlunga()
{
    const int r = rigaCorrente();
    // Only a contract whose row is not marked returned can be extended.
    if (r < 1 || rigaChiusaGriglia(r))
        return;
    prolunga::Apertura a;
    a.idCliente = cella(r, ColIdCliente).toLongLong();
    a.idVeicolo = cella(r, ColIdVeicolo).toLongLong();
    a.idNoleggio = cella(r, ColIdNoleggio).toLongLong();
    a.bannerCliente = cella(r, ColCliente) + QStringLiteral(", ") + cella(r, ColVia) + QStringLiteral(", ") +
                      cella(r, ColCitta);
    a.bannerVeicolo = cella(r, ColMarca) + QStringLiteral(", ") + cella(r, ColModello) +
                      QStringLiteral(", ") + cella(r, ColTarga);
    qint64 nuovo = 0;
    {
        prolunga w(a, this);
        w.exec();
        // A positive id means the extension created a new contract; it is selected after the
        // reload.
        nuovo = w.nuovoContratto();
    }
    // The old contract is closed and a new one open: the list shows both as they now are.
    if (nuovo > 0)
        ricarica(nuovo);
    else
        seleziona();
}

void Carica_noleggi::apriAusiliare()
{
    const int r = rigaCorrente();
    if (r < 1)
        return;
    {
        // The drivers dialog works on the row's contract id; the tabs are read again after it
        // closes, whatever it did.
        Ausiliare w(cella(r, ColIdNoleggio).toLongLong(), this);
        w.exec();
    }
    seleziona();
}

// --- deletion and the pop-up menu ---

void Carica_noleggi::cancella_noleggio()
{
    const int r = rigaCorrente();
    if (r < 1)
        return;
    const qint64 id = cella(r, ColIdNoleggio).toLongLong();
    // Nothing happens unless the user answers Yes. A failed deletion shows the engine's message
    // and leaves the list untouched.
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("SEI PRIOPRIO SICURO DI VOLERLO ELIMINARE? "),
                                 ui::MessageBox::Critical) != ui::MessageBox::Yes)
        return;
    try {
        rental::cancellaContratto(db(), id);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("IMPOSSIBILE ELIMINARE IL CONTRATTO:\n") + e.description());
        return;
    }
    // The full list again.
    m_fonte = Fonte::Testo;
    m_testoCercato.clear();
    ricarica(0);
    if (m_grid->rows() <= 1)
        nessunElemento(this);
}

void Carica_noleggi::preparaMenu()
{
    const int r = rigaCorrente();
    // value(0) gives a null pointer when the list of labels is empty, so the name falls back to an
    // empty string instead of reading past the end.
    const QString veicolo = m_valoriVeicolo.value(0) ? m_valoriVeicolo.at(0)->text() : QString();
    const QString cliente = m_valoriCliente.value(0) ? m_valoriCliente.at(0)->text() : QString();
    m_cancella->setText(QStringLiteral("Cancella la pratica tra ") + veicolo.toUpper() +
                        QStringLiteral(" e ") + cliente.toUpper());
    m_cancella->setEnabled(r >= 1);
    // A closed contract is not extended, whichever search listed it (the fine searches mark it "*").
    m_prolunga->setEnabled(r >= 1 && !rigaChiusaGriglia(r));
    const qint64 id = r >= 1 ? cella(r, ColIdNoleggio).toLongLong() : 0;
    m_fattura->setEnabled(id > 0);
    // The communication action is found by its object name; it is visible only when
    // polizia::comunica() tests true, and enabled only for a saved contract.
    if (auto *comunica = m_menu->findChild<QAction *>(QStringLiteral("mnuComunica"))) {
        comunica->setVisible(static_cast<bool>(polizia::comunica()));
        comunica->setEnabled(id > 0);
    }
    // Whether the contract is already invoiced is read again from the database each time the menu
    // opens.
    m_fattura->setText(id > 0 && contrattoFatturato(data::Database::shared(), id)
                           ? QStringLiteral("Fattura (contratto gia' fatturato)")
                           : QStringLiteral("Fattura"));
}

void Carica_noleggi::fattura()
{
    const int r = rigaCorrente();
    if (r < 1)
        return;
    const qint64 id = cella(r, ColIdNoleggio).toLongLong();
    if (id <= 0)
        return;
    // The attachments tab shows the new file at once.
    if (!fatturaContratto(this, data::Database::shared(), id).isEmpty())
        seleziona();
}

void Carica_noleggi::mostraMenu(const QPoint &pos)
{
    const QModelIndex i = m_grid->indexAt(pos);
    // View rows exclude the header, so grid row = view row + 1. A click outside any cell keeps the
    // current row.
    if (i.isValid())
        m_grid->setCurrent(i.row() + 1, i.column());
    preparaMenu();
    m_menu->exec(m_grid->viewport()->mapToGlobal(pos));
}

bool Carica_noleggi::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two picture labels are handled: a double-click opens the file and a right press
    // prints it, and both events are consumed so the label does nothing more. Every other event
    // goes to QDialog.
    for (int i = 0; i < 2; ++i) {
        if (watched != m_foto[size_t(i)])
            continue;
        if (event->type() == QEvent::MouseButtonDblClick) {
            apriImmagine(i);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            stampaImmagine(i);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- the customer's pictures ---

void Carica_noleggi::apriImmagine(int i)
{
    const QString percorso = m_percorsoFoto[size_t(i)]->text();
    // Nothing opens when there is no path or the label shows no picture.
    if (percorso.isEmpty() || m_foto[size_t(i)]->pixmap().isNull())
        return;
    ui::apriDocumento(this, percorso);
}

void Carica_noleggi::stampaImmagine(int i)
{
    // The order is: confirm, load the file, check that a printer function is set, then print. Any
    // failure stops with a message, and a failed print shows the text the function returns.
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CONFERMI LA STAMPA? \r"),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes)
        return;
    const QString percorso = m_percorsoFoto[size_t(i)]->text();
    QImage immagine;
    if (percorso.isEmpty() || !immagine.load(percorso)) {
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("IMMAGINE NON TROVATA: ") + percorso);
        return;
    }
    if (!stampaImmagineFn()) {
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("STAMPA DELLE IMMAGINI NON DISPONIBILE"));
        return;
    }
    QString errore;
    if (!stampaImmagineFn()(immagine, &errore))
        ui::MessageBox::critical(this, kTitolo, errore);
}

} // namespace rental
