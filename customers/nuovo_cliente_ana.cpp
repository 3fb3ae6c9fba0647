/*
 * Runs the customer registry window: a grid of customers above the boxes of the selected one, in
 * three modes kept by m_nuovo and m_modifica (browsing, new entry, modification). Browsing reads a
 * grid row into the boxes (leggi_griglia) and adds the communication fields read from the
 * database. A new entry or a modification unlocks the boxes and disables the grid, the search and
 * the buttons that would start another entry; salva_anagrafica saves and returns to browsing
 * through modoNavigazione. Front and back images come from frmScanner through impostaScansione or
 * impostaFileCaricato, and scanned images stay in m_buffer until saving writes them as BMP to the
 * slot path. apriAnagraficaClienti keeps one window per MDI area.
 */
#include "customers/nuovo_cliente_ana.h"

#include "customers/comuni.h"
#include "customers/comuni_store.h"
#include "customers/frm_scanner.h"
#include "customers/stampa_immagine.h"
#include "data/database.h"
#include "data/format.h"
#include "data/tipi_documento_store.h"
#include "platform/printer_choice.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"
#include "ui/routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>

namespace customers {

namespace {

// Title of this window's message boxes.
const QString kTitolo = QStringLiteral("Tarvio 1.1");
// Shared by every window: once set through setTestPrinter, stampa_immagine prints to it without
// looking up the current printer.
QPrinter *g_testPrinter = nullptr;

} // namespace

// Order matters: the document-type list and the place completers must exist before leggi_griglia
// shows the first customer. The count that riempi writes into m_numClienti decides whether the
// window opens straight on a new entry because the table is empty.
nuovo_cliente_ana::nuovo_cliente_ana(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("nuovo_cliente_ana"));
    setWindowTitle(QStringLiteral("Anagrafica Cliente"));
    costruisci();
    caricaTipiDocumento();
    completaLuoghi();
    popola_griglia();
    carica_clienti();
    if (m_grid->rows() > 1) {
        ui::selezionaPrimaRiga(m_grid);
        leggi_griglia(1);
    }
    blocca(true);
    if (m_numClienti->text().toInt() == 0)
        nuova_anagrafica();
}

nuovo_cliente_ana::~nuovo_cliente_ana() = default;

// Index into m_text; this file uses indices 0–8 and 10–18 (see daiBox).
QLineEdit *nuovo_cliente_ana::box(int index) const
{
    return m_text[index];
}

// Used by eventFilter to decide whether a box that loses focus gets the date check.
bool nuovo_cliente_ana::isDateBox(int index)
{
    return std::find(std::begin(kDateBoxes), std::end(kDateBoxes), index) != std::end(kDateBoxes);
}

nuovo_cliente_ana::DatiCodiceFiscale nuovo_cliente_ana::datiCodiceFiscale() const
{
    return {box(0)->text(), m_maschio->isChecked(), box(6)->text(), box(8)->text()};
}

void nuovo_cliente_ana::riscriviCliente(const QString &cliente)
{
    box(0)->setText(cliente);
}

// The code goes into box 7, and focus moves on to the birthplace box 8.
void nuovo_cliente_ana::codiceFiscaleConfermato(const QString &codice)
{
    box(7)->setText(codice);
    box(8)->setFocus();
}

void nuovo_cliente_ana::caricaTipiDocumento()
{
    // The first item is blank with empty data. svuota returns the list to it, so daiBox stores an
    // empty type code when none is chosen.
    m_tipoDocumento->clear();
    m_tipoDocumento->addItem(QString(), QString());
    QList<data::TipoDocumento> tipi;
    try {
        // On a database error only the blank item remains; stored codes can still be shown through
        // mostraTipoDocumento.
        tipi = data::tipiDocumento(data::Database::shared());
    } catch (const data::EngineError &) {
        // The four common types still come first below; the platform's own list is a bonus.
    }
    for (const data::TipoDocumento &t : tipi)
        m_tipoDocumento->addItem(data::testoTipoDocumento(t), t.codice);
}

// A stored code missing from the list is added with itself as both text and data, so showing and
// re-saving the customer keeps it.
void nuovo_cliente_ana::mostraTipoDocumento(const QString &codice)
{
    const QString c = codice.trimmed();
    int i = m_tipoDocumento->findData(c);
    if (i < 0) {
        m_tipoDocumento->addItem(c, c);
        i = m_tipoDocumento->count() - 1;
    }
    m_tipoDocumento->setCurrentIndex(i);
}

void nuovo_cliente_ana::completaLuoghi()
{
    QStringList luoghi;
    try {
        luoghi = comuni::elenco(data::Database::shared());
    } catch (const data::EngineError &) {
        return; // the boxes still take any text
    }
    // One model is shared by the three completers; matching is by prefix and ignores case, e.g.
    // "mil" offers "Milano".
    auto *modello = new QStringListModel(luoghi, this);
    for (QLineEdit *e : {m_documentoRilasciatoA, m_patenteRilasciataA, m_cittadinanza}) {
        auto *c = new QCompleter(modello, e);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        c->setFilterMode(Qt::MatchStartsWith);
        e->setCompleter(c);
    }
}

// The row count goes to m_numClienti, which the constructor tests for zero; intestazioni puts the
// headings back into row 0 after the fill.
void nuovo_cliente_ana::riempi(Righe &&righe)
{
    // The grid is filled in one pass with its painting suspended.
    m_riempimento = true;
    m_grid->setUpdatesEnabled(false);
    const int n = righe.rows;
    m_grid->grid()->fill(n, NumColonne, std::move(righe.celle));
    m_grid->grid()->setHeadings(intestazioni());
    ui::intestazioneGrassetto(m_grid);
    m_grid->setUpdatesEnabled(true);
    m_riempimento = false;
    m_numClienti->setText(QString::number(n));
}

void nuovo_cliente_ana::carica_clienti()
{
    try {
        riempi(customers::caricaClienti(data::Database::shared()));
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, e.description());
    }
}

void nuovo_cliente_ana::cerca_ana()
{
    Righe r;
    try {
        r = customers::cercaClienti(data::Database::shared(), m_cerca->text());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, e.description());
        return;
    }
    // Taken before the move, because riempi consumes r.
    const bool empty = r.rows == 0;
    riempi(std::move(r));
    if (empty) {
        // The grid is empty now: boxes still showing the previous customer would look selected.
        if (!m_nuovo && !m_modifica)
            nessunCliente();
        ui::MessageBox::critical(
            this, QStringLiteral("Ricerca"),
            QStringLiteral("Attenzione!!, Nessun Cliente trovato con queste specifiche"));
        return;
    }
    ui::selezionaPrimaRiga(m_grid);
    // While an entry is open the grid is only refilled, and the boxes keep the text being typed.
    if (!m_nuovo && !m_modifica)
        leggi_griglia(1);
}

// row is the grid's 1-based data row (row 0 is the heading), hence rowTexts(row - 1); rows out of
// range are ignored. Each call locks the boxes and fully replaces their contents, images and
// communication fields included.
void nuovo_cliente_ana::leggi_griglia(int row)
{
    if (row < 1 || row >= m_grid->rows())
        return;
    blocca(true);
    m_riga = row;
    const Cliente c = clienteDaRiga(m_grid->grid()->rowTexts(row - 1));
    m_image[Fronte]->clear();
    m_image[Retro]->clear();
    box(0)->setText(c.cliente);
    box(1)->setText(c.via);
    box(2)->setText(c.citta);
    box(3)->setText(c.telefono);
    box(4)->setText(c.cellulare);
    box(5)->setText(c.email);
    (c.sesso == 0 ? m_maschio : m_femmina)->setChecked(true);
    box(6)->setText(c.dataNascita);
    box(7)->setText(c.codFisc.toUpper());
    box(8)->setText(c.natoA);
    m_note->setPlainText(c.note);
    // Browsing shows the card as the grid does; a modification shows it whole.
    m_cartaIntera = c.cartaCredito;
    box(10)->setText(data::fmt::mascheraCarta(c.cartaCredito));
    box(11)->setText(c.scadenzaCC);
    box(12)->setText(c.patente);
    box(13)->setText(c.categoria);
    box(14)->setText(c.rilasciataDa);
    box(15)->setText(c.il);
    box(16)->setText(c.scadenzaPatente);
    box(17)->setText(c.cartaIdentita);
    box(18)->setText(c.dataIdentita);
    // A copy, so that if the read fails or the customer is gone, the communication boxes get what
    // clienteDaRiga put in c.
    Cliente polizia = c;
    try {
        leggiDatiComunicazione(data::Database::shared(), polizia);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, e.description());
    }
    mostraTipoDocumento(polizia.tipoDocumento);
    m_documentoRilasciatoA->setText(polizia.documentoRilasciatoA);
    m_patenteRilasciataA->setText(polizia.patenteRilasciataA);
    m_cittadinanza->setText(polizia.cittadinanza);
    m_id = c.id;
    // e.g. id 42 shows as "0000042".
    m_codice->setText(testoCodice(c.id));
    m_percorso[Fronte] = c.foto;
    m_percorso[Retro] = c.foto2;
    aggiornaEta();
    // A stored "Foto" in the front column stands for no pictures, and both slots show the
    // placeholder.
    if (c.foto == QLatin1String("Foto")) {
        mostraImmagine(Fronte, fotoSegnaposto());
        mostraImmagine(Retro, fotoSegnaposto());
    } else {
        mostraImmagine(Fronte, c.foto);
        mostraImmagine(Retro, c.foto2);
    }
}

// A missing or unreadable file leaves the box empty rather than raising an error.
void nuovo_cliente_ana::mostraImmagine(Slot slot, const QString &path)
{
    m_image[slot]->clear();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QPixmap p(path);
    if (!p.isNull())
        m_image[slot]->setPixmap(p);
}

// Text boxes become read-only rather than disabled. The option buttons and the type list have no
// read-only state, so they are disabled instead.
void nuovo_cliente_ana::blocca(bool locked)
{
    for (QLineEdit *e : m_text)
        if (e)
            e->setReadOnly(locked);
    m_note->setReadOnly(locked);
    m_maschio->setEnabled(!locked);
    m_femmina->setEnabled(!locked);
    m_tipoDocumento->setEnabled(!locked);
    for (QLineEdit *e : {m_documentoRilasciatoA, m_patenteRilasciataA, m_cittadinanza})
        e->setReadOnly(locked);
}

// Clears the typed data only; the id, code, age, image paths and pictures are left to callers such
// as nessunCliente.
void nuovo_cliente_ana::svuota()
{
    m_cartaIntera.clear();
    for (QLineEdit *e : m_text)
        if (e)
            e->clear();
    m_note->clear();
    m_maschio->setChecked(true);
    m_tipoDocumento->setCurrentIndex(0);
    for (QLineEdit *e : {m_documentoRilasciatoA, m_patenteRilasciataA, m_cittadinanza})
        e->clear();
}

void nuovo_cliente_ana::nessunCliente()
{
    svuota();
    pulisciImmagini();
    m_riga = 0;
    m_id = 0;
    m_percorso[Fronte].clear();
    m_percorso[Retro].clear();
    m_codice->clear();
    m_eta->clear();
}

// An empty or invalid birth date makes anniCompiuti return 0, so the box shows the 0-year text.
void nuovo_cliente_ana::aggiornaEta()
{
    const QDate d = data::fmt::parseDate(box(6)->text());
    m_eta->setText(testoEta(anniCompiuti(d)));
}

// m_seconda follows the chosen slot, and secondaScansione reads it to send the next scan to Fronte
// or Retro.
void nuovo_cliente_ana::scegliSlot(Slot slot)
{
    // The chosen image stands out; the marker sits under it.
    m_image[Fronte]->setFrameShadow(slot == Fronte ? QFrame::Raised : QFrame::Sunken);
    m_image[Retro]->setFrameShadow(slot == Retro ? QFrame::Raised : QFrame::Sunken);
    m_marker[Fronte]->setVisible(slot == Fronte);
    m_marker[Retro]->setVisible(slot == Retro);
    if (m_seconda->isChecked() != (slot == Retro))
        m_seconda->setChecked(slot == Retro);
}

// Resets every image state (paths, saved paths, buffers, scan flag) before unlocking the boxes.
// The grid and search are disabled so leggi_griglia cannot overwrite the entry. Example: highest
// id 41 gives prossimoCodice 42, shown as "00000042"; a database error falls back to 1.
void nuovo_cliente_ana::nuova_anagrafica()
{
    m_nuovo = true;
    m_modifica = false;
    pulisciImmagini();
    m_percorso[Fronte].clear();
    m_percorso[Retro].clear();
    m_salvato[Fronte].clear();
    m_salvato[Retro].clear();
    m_buffer[Fronte] = QImage();
    m_buffer[Retro] = QImage();
    scansione_acquisita = false;
    svuota();
    blocca(false);
    m_id = 0;
    qint64 next = 1;
    try {
        next = prossimoCodice(data::Database::shared());
    } catch (const data::EngineError &) {
    }
    m_codice->setText(testoCodiceNuovo(next));
    m_eta->setText(QStringLiteral("0"));
    m_grid->setEnabled(false);
    m_cerca->setEnabled(false);
    m_conferma->setEnabled(false);
    m_scanner->setEnabled(true);
    m_nuova->setEnabled(false);
    m_modificaBtn->setEnabled(false);
    box(0)->setFocus();
}

void nuovo_cliente_ana::modifica_anagrafica()
{
    // Works only from browsing, with a customer selected and the grid not empty.
    if (m_nuovo || m_modifica || m_id <= 0 || m_grid->rows() <= 1)
        return;
    m_modifica = true;
    m_buffer[Fronte] = QImage();
    m_buffer[Retro] = QImage();
    // The stored paths are kept so that a picture that cannot be written on save falls back to
    // them.
    m_salvato[Fronte] = m_percorso[Fronte];
    m_salvato[Retro] = m_percorso[Retro];
    scansione_acquisita = false;
    blocca(false);
    // The full card number replaces the masked one; otherwise daiBox would read the mask and store
    // it.
    box(10)->setText(m_cartaIntera);
    m_grid->setEnabled(false);
    m_cerca->setEnabled(false);
    m_conferma->setEnabled(false);
    m_scanner->setEnabled(true);
    // A new entry started in the middle of a modification would mix the two.
    m_nuova->setEnabled(false);
    m_modificaBtn->setEnabled(false);
}

// The buffers are discarded here: after a save they were already written, and after an abandoned
// entry they are lost.
void nuovo_cliente_ana::modoNavigazione()
{
    m_nuovo = false;
    m_modifica = false;
    m_grid->setEnabled(true);
    m_cerca->setEnabled(true);
    m_conferma->setEnabled(true);
    m_scanner->setEnabled(false);
    m_nuova->setEnabled(true);
    m_modificaBtn->setEnabled(true);
    m_buffer[Fronte] = QImage();
    m_buffer[Retro] = QImage();
}

// Box 9 is not read, and foto/foto2 stay empty: salva_anagrafica fills them according to the mode.
Cliente nuovo_cliente_ana::daiBox() const
{
    Cliente c;
    c.id = m_id;
    c.cliente = box(0)->text();
    c.via = box(1)->text();
    c.citta = box(2)->text();
    c.telefono = box(3)->text();
    c.cellulare = box(4)->text();
    c.email = box(5)->text();
    c.sesso = m_maschio->isChecked() ? 0 : 1;
    c.dataNascita = box(6)->text();
    c.codFisc = box(7)->text();
    c.natoA = box(8)->text();
    c.note = m_note->toPlainText();
    c.cartaCredito = box(10)->text();
    c.scadenzaCC = box(11)->text();
    c.patente = box(12)->text();
    c.categoria = box(13)->text();
    c.rilasciataDa = box(14)->text();
    c.il = box(15)->text();
    c.scadenzaPatente = box(16)->text();
    c.cartaIdentita = box(17)->text();
    c.dataIdentita = box(18)->text();
    c.tipoDocumento = m_tipoDocumento->currentData().toString();
    c.documentoRilasciatoA = m_documentoRilasciatoA->text();
    c.patenteRilasciataA = m_patenteRilasciataA->text();
    c.cittadinanza = m_cittadinanza->text();
    return c;
}

// Checks boxes 6, 11, 15, 16 and 18. The first whose non-empty text is not a real dd/mm/yyyy date
// stops the save with a message naming its "etichetta" property, and that box takes the focus.
bool nuovo_cliente_ana::dateValide()
{
    for (int i : {6, 11, 15, 16, 18}) {
        bool ok = true;
        dataPerDb(box(i)->text(), &ok);
        if (!ok) {
            ui::MessageBox::critical(this, kTitolo,
                                     QStringLiteral("DATA NON VALIDA: ") +
                                         box(i)->property("etichetta").toString() +
                                         QStringLiteral(" (gg/mm/aaaa)"));
            box(i)->setFocus();
            return false;
        }
    }
    return true;
}

// Returns true also when there is nothing to write (no scanned image or no path), and false only
// when saving fails. The image is written as BMP whatever the path's extension.
bool nuovo_cliente_ana::scriviScansione(Slot slot)
{
    if (m_buffer[slot].isNull() || m_percorso[slot].isEmpty())
        return true;
    if (m_buffer[slot].save(m_percorso[slot], "BMP"))
        return true;
    ui::MessageBox::warning(this, kTitolo,
                            QStringLiteral("ATTENZIONE!! IMPOSSIBILE SCRIVERE L'IMMAGINE ") +
                                m_percorso[slot] +
                                QStringLiteral("\nL'anagrafica viene salvata senza questa immagine."));
    return false;
}

void nuovo_cliente_ana::salva_anagrafica()
{
    if (!m_nuovo && !m_modifica)
        return;
    // Both name and street empty: a new entry is abandoned and the window goes back to the first
    // row; in a modification nothing happens and the mode stays open.
    if (box(0)->text().isEmpty() && box(1)->text().isEmpty()) {
        if (m_nuovo) {
            svuota();
            blocca(true);
            modoNavigazione();
            if (m_grid->rows() > 1) {
                ui::selezionaPrimaRiga(m_grid);
                leggi_griglia(1);
            }
        }
        return;
    }
    if (!dateValide())
        return;

    Cliente c = daiBox();
    const auto &db = data::Database::shared();
    if (m_nuovo) {
        // Each slot keeps the placeholder unless it has a file to point at.
        for (Slot s : {Fronte, Retro}) {
            // E.g. front scanned and back never set: once its image is written, Fronte points at
            // Fotos/<code>.bmp, while Retro gets the placeholder; a failed write also gives the
            // placeholder.
            if (m_percorso[s].isEmpty() || !scriviScansione(s))
                (s == Fronte ? c.foto : c.foto2) = fotoSegnaposto();
            else
                (s == Fronte ? c.foto : c.foto2) = m_percorso[s];
        }
        try {
            nuovoCliente(db, c);
        } catch (const data::EngineError &e) {
            ui::MessageBox::critical(this, kTitolo,
                                     QStringLiteral("ANAGRAFICA NON SALVATA: ") + e.description());
            return;
        }
        // After the insert the search is cleared, all customers are reloaded and the new one is
        // found by its trimmed name; with no match the boxes stay cleared.
        svuota();
        blocca(true);
        modoNavigazione();
        m_cerca->clear();
        carica_clienti();
        const int row = ui::trovaInGriglia(m_grid, c.cliente.trimmed());
        if (row > 0)
            leggi_griglia(row);
        return;
    }

    // Modification: a picture that cannot be written leaves its slot as it was stored.
    for (Slot s : {Fronte, Retro}) {
        if (!scriviScansione(s))
            m_percorso[s] = m_salvato[s];
    }
    c.foto = m_percorso[Fronte];
    c.foto2 = m_percorso[Retro];
    try {
        customers::modificaCliente(db, c);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("ANAGRAFICA NON SALVATA: ") + e.description());
        return;
    }
    // The grid position is remembered, not the id. cerca_ana reruns the current search and the
    // same row number is reselected, which holds a different customer if the change moved the
    // customer within the ordering.
    const int remembered = m_riga;
    modoNavigazione();
    cerca_ana();
    if (remembered >= 1 && remembered < m_grid->rows()) {
        m_grid->setCurrent(remembered, 0);
        m_grid->selectRow(remembered - 1);
        leggi_griglia(remembered);
    }
}

void nuovo_cliente_ana::elimina_anagrafica()
{
    if (m_nuovo || m_modifica || m_grid->rows() <= 1)
        return;
    const int row = m_grid->row();
    if (row < 1)
        return;
    // The id is read from the ColId cell of the current row; text that is not a number gives 0 and
    // stops here.
    const qint64 id = m_grid->textMatrix(row, ColId).toLongLong();
    if (id <= 0)
        return;
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("SEI PRIOPRIO SICURO DI VOLERLO ELIMINARE? "),
                                 ui::MessageBox::Critical) != ui::MessageBox::Yes)
        return;
    try {
        eliminaCliente(data::Database::shared(), id);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, e.description());
        return;
    }
    // After a deletion the first row is shown; with an empty table the boxes and pictures are
    // cleared instead.
    carica_clienti();
    if (m_grid->rows() > 1) {
        ui::selezionaPrimaRiga(m_grid);
        leggi_griglia(1);
    } else {
        svuota();
        m_id = 0;
        m_codice->clear();
        m_eta->clear();
        pulisciImmagini();
    }
}

bool nuovo_cliente_ana::secondaScansione() const
{
    return m_seconda->isChecked();
}

// Called by frmScanner on Conferma; the image is only held here until salva_anagrafica writes it.
void nuovo_cliente_ana::impostaScansione(Slot slot, const QImage &image)
{
    m_buffer[slot] = image;
    m_image[slot]->setPixmap(QPixmap::fromImage(image));
}

void nuovo_cliente_ana::impostaFileCaricato(Slot slot, const QString &path)
{
    m_percorso[slot] = path;
    // A picture scanned earlier in this entry no longer belongs to the slot.
    m_buffer[slot] = QImage();
    mostraImmagine(slot, path);
}

void nuovo_cliente_ana::pulisciImmagini()
{
    m_image[Fronte]->clear();
    m_image[Retro]->clear();
}

void nuovo_cliente_ana::calcola_codice_fiscale()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    COMUNI dlg(this);
    dlg.exec();
}

void nuovo_cliente_ana::scansiona()
{
    if (!m_nuovo && !m_modifica)
        return;
    scansione_acquisita = false;
    {
        // Scoped so that the dialog is destroyed before dopoScansione runs.
        frmScanner dlg(this);
        dlg.exec();
    }
    dopoScansione();
}

// A confirmed scan gives its slot a path built from the shown code, e.g. "00000042" gives
// Fotos/00000042.bmp, or Fotos/00000042A.bmp for the back; the image itself is written on save.
void nuovo_cliente_ana::dopoScansione()
{
    if (scansione_acquisita) {
        const QString code = m_codice->text();
        if (secondaScansione())
            m_percorso[Retro] = fotoRetro(code);
        else
            m_percorso[Fronte] = fotoFronte(code);
    }
}

// Reads the grid's current row, not m_percorso, so opening and printing act on the stored file of
// the selected row.
QString nuovo_cliente_ana::percorsoRiga(Slot slot) const
{
    const int row = m_grid->row();
    if (row < 1)
        return {};
    return m_grid->textMatrix(row, slot == Fronte ? ColFoto : ColFoto2);
}

void nuovo_cliente_ana::apri_immagine(Slot slot)
{
    const QString path = percorsoRiga(slot);
    // Empty paths and the placeholder, whose name contains "Sconosciuto", are not opened.
    if (path.isEmpty() || path.contains(QLatin1String("Sconosciuto")))
        return;
    ui::apriDocumento(this, path);
}

void nuovo_cliente_ana::stampa_immagine(Slot slot)
{
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CONFERMI LA STAMPA? \r"),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes)
        return;
    const QString path = percorsoRiga(slot);
    QImage image;
    if (path.isEmpty() || !image.load(path)) {
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("IMMAGINE NON TROVATA: ") + path);
        return;
    }
    QString error;
    // With a test printer set, the installed printers are not consulted, and errors come back
    // through error.
    if (g_testPrinter) {
        if (!stampaImmagine(image, *g_testPrinter, &error))
            ui::MessageBox::critical(this, kTitolo, error);
        return;
    }
    // Otherwise the current printer's name is used; an empty name means no printer is installed.
    const QString name = platform::printers::currentName();
    if (name.isEmpty()) {
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("NESSUNA STAMPANTE INSTALLATA"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!stampaImmagine(image, printer, &error))
        ui::MessageBox::critical(this, kTitolo, error);
}

void nuovo_cliente_ana::setTestPrinter(QPrinter *printer)
{
    g_testPrinter = printer;
}

void nuovo_cliente_ana::dataLasciata(QLineEdit *e)
{
    const QString t = e->text();
    if (t.isEmpty())
        return;
    // Text that is not exactly 10 characters (dd/mm/yyyy) sends focus back to the box on the next
    // event-loop pass, since the focus change still in progress would undo a setFocus made here.
    // The box is skipped if by then it is hidden or locked.
    if (t.size() != 10) {
        QTimer::singleShot(0, e, [e] {
            if (e->isVisible() && !e->isReadOnly())
                e->setFocus();
        });
        return;
    }
    ui::controllaDataTesto(e);
    aggiornaEta();
}

// Image-box clicks are acted on and passed on (returns false). Delete on the grid and Enter in the
// search box are consumed.
bool nuovo_cliente_ana::eventFilter(QObject *watched, QEvent *event)
{
    // Image boxes: choose the slot, open the file, print it.
    for (int s = 0; s < 2; ++s) {
        if (watched != m_image[s])
            continue;
        if (event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::LeftButton)
                scegliSlot(Slot(s));
            else if (m->button() == Qt::RightButton)
                stampa_immagine(Slot(s));
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            apri_immagine(Slot(s));
        }
        return false;
    }

    if (watched == m_grid) {
        // Focus arriving on the grid in browsing mode reloads the current row into the boxes.
        if (event->type() == QEvent::FocusIn && !m_nuovo && !m_modifica && m_grid->row() >= 1)
            leggi_griglia(m_grid->row());
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            elimina_anagrafica();
            return true;
        }
        return false;
    }

    if (watched == m_cerca) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                cerca_ana();
                return true;
            }
        }
        return false;
    }

    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        auto *e = qobject_cast<QLineEdit *>(w);
        // The box's position in m_text, or -1 for widgets that are not line edits.
        const int idx = e ? int(std::find(std::begin(m_text), std::end(m_text), e) - std::begin(m_text)) : -1;
        // Leaving the box for another control (not a message box or another window) checks dates.
        if (idx >= 0 && isDateBox(idx) && !e->isReadOnly() && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            dataLasciata(e);
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter moves on from the option buttons and the notes as from every box.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (w == m_maschio || w == m_femmina || w == m_note)) {
            focusNextChild();
            return true;
        }
    }
    return false;
}

void nuovo_cliente_ana::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show moves focus to the search box, and not when the window opened on a new
    // entry.
    if (m_primaApertura) {
        m_primaApertura = false;
        if (!m_nuovo)
            m_cerca->setFocus();
    }
}

void nuovo_cliente_ana::closeEvent(QCloseEvent *event)
{
    // An entry not saved is dropped with the window.
    m_nuovo = false;
    m_modifica = false;
    QWidget::closeEvent(event);
}

// Reuses the registry window already in the area, restoring it if minimized, so an area holds at
// most one; a null area gives null.
nuovo_cliente_ana *apriAnagraficaClienti(QMdiArea *area)
{
    if (!area)
        return nullptr;
    for (QMdiSubWindow *sub : area->subWindowList()) {
        if (auto *w = qobject_cast<nuovo_cliente_ana *>(sub->widget())) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            area->setActiveSubWindow(sub);
            return w;
        }
    }
    auto *w = new nuovo_cliente_ana;
    QMdiSubWindow *sub = area->addSubWindow(w);
    // Closing deletes the window together with its subwindow, so the next call builds a fresh one.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    area->setActiveSubWindow(sub);
    return w;
}

} // namespace customers
