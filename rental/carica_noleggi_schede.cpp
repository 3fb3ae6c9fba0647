// The five detail tabs of the contract list, refilled at every selection, and the attached files.
#include "rental/carica_noleggi.h"

#include "data/appstate.h"
#include "data/database.h"
#include "data/format.h"
#include "rental/contract.h"
#include "rental/contract_store.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

namespace rental {

namespace {

// Title of the message boxes in this file.
const QString kTitolo = QStringLiteral("Tarvio 1.1");

// Indices of the m_dettagli tabs in order, used with setTabText to show counts in the drivers and
// attachments titles.
enum Scheda { TabCliente = 0, TabNoleggio, TabVeicolo, TabConducenti, TabAllegati };
// Attachment grid columns in the order fill() receives each row's cells: an empty first cell, then
// the date, the path and the record id.
enum ColonnaAllegato { AllVuota = 0, AllData = 1, AllPercorso = 2, AllId = 3, NumColonneAllegati = 4 };

const data::Database &db()
{
    return data::Database::shared();
}

// Sets each label to the text at the same index. A label past the end of the list gets an empty
// string from value(), and extra texts are ignored, so the list order must match the label order.
void scrivi(const QList<QLabel *> &etichette, const QStringList &testi)
{
    for (int i = 0; i < etichette.size(); ++i)
        etichette.at(i)->setText(testi.value(i));
}

void svuotaEtichette(const QList<QLabel *> &etichette)
{
    for (QLabel *l : etichette)
        l->clear();
}

} // namespace

// Empties all tabs, both pictures and both grids, hides the delete button, resets the tab titles
// without counts, and gives the status label the window's palette again.
void Carica_noleggi::svuotaSchede()
{
    for (QLabel *l : {m_idCliente, m_idNoleggio, m_idVeicolo, m_riga, m_percorsoFoto[0], m_percorsoFoto[1]})
        l->clear();
    svuotaEtichette(m_valoriCliente);
    svuotaEtichette(m_valoriNoleggio);
    svuotaEtichette(m_valoriVeicolo);
    for (QLabel *f : m_foto)
        f->clear();
    // clear(7) keeps the drivers grid at seven columns before its layout is applied again.
    m_conducenti->grid()->clear(7);
    ui::impostaGrigliaConducenti(m_conducenti, false);
    m_allegati->grid()->setRowCount(0);
    m_eliminaAllegato->hide();
    m_dettagli->setTabText(TabConducenti, QStringLiteral("  Altri Responsabili"));
    m_dettagli->setTabText(TabAllegati, QStringLiteral("  File Allegati"));
    m_stato->setPalette(palette());
}

// Labels and pictures are cleared first, so a missing or unreadable customer leaves nothing from
// the previously selected row.
void Carica_noleggi::cerca_cliente(qint64 id)
{
    svuotaEtichette(m_valoriCliente);
    for (size_t i = 0; i < 2; ++i) {
        m_foto[i]->clear();
        m_percorsoFoto[i]->clear();
    }
    std::optional<SchedaCliente> s;
    try {
        s = rental::leggiSchedaCliente(db(), id);
    } catch (const data::EngineError &) {
        // A customer that cannot be read leaves the tab empty, as a missing one does.
    }
    if (!s)
        return;
    // Eighteen texts in the order of m_valoriCliente; the credit-card number is masked before it
    // is displayed.
    scrivi(m_valoriCliente, {s->cliente, s->natoA, s->natoIl, s->citta, s->via, s->codFisc,
                             data::fmt::mascheraCarta(s->cartaCredito), s->scadenzaCC, s->cellulare, s->email,
                             s->patente, s->categoria, s->rilasciataDa, s->rilasciataIl, s->scadenzaPatente,
                             s->note, s->cartaIdentita, s->scadenzaIdentita});
    // For each of the two picture slots, the path is shown even when its file cannot be loaded.
    const QString percorsi[2] = {s->foto, s->foto2};
    for (size_t i = 0; i < 2; ++i) {
        m_percorsoFoto[i]->setText(percorsi[i]);
        // A picture whose file cannot be loaded stays empty.
        QPixmap p;
        // The picture is scaled to the label size less 4 pixels each way, keeping its aspect
        // ratio.
        if (!percorsi[i].isEmpty() && p.load(percorsi[i]))
            m_foto[i]->setPixmap(
                p.scaled(m_foto[i]->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

// Same pattern as the customer tab: cleared first, then filled only when the contract is read. A
// read error counts as not found.
void Carica_noleggi::cerca_Noleggio(qint64 id)
{
    svuotaEtichette(m_valoriNoleggio);
    std::optional<Contratto> c;
    try {
        c = leggiContratto(db(), id);
    } catch (const data::EngineError &) {
    }
    if (c)
        scrivi(m_valoriNoleggio, schedaNoleggio(*c));
}

void Carica_noleggi::cerca_Veicolo(qint64 id)
{
    svuotaEtichette(m_valoriVeicolo);
    std::optional<SchedaVeicolo> v;
    try {
        v = rental::leggiSchedaVeicolo(db(), id);
    } catch (const data::EngineError &) {
    }
    if (v)
        scrivi(m_valoriVeicolo, {v->marcaModello, v->targa, v->cilindrata, v->km, v->stato, v->altro});
}

// Each driver becomes seven cells: an empty first cell, then the trimmed name, birth date, place,
// document type, number and id. A read error yields an empty grid and a count of 0 in the tab
// title.
void Carica_noleggi::carica_responsabili(qint64 id)
{
    QList<Conducente> lista;
    try {
        lista = caricaConducenti(db(), id);
    } catch (const data::EngineError &) {
    }
    std::vector<QString> celle;
    // Seven cells per driver, so fill receives exactly rows times 7 cells.
    celle.reserve(size_t(lista.size()) * 7);
    for (const Conducente &c : lista) {
        celle.emplace_back();
        celle.push_back(c.cognomeNome.trimmed());
        celle.push_back(c.dataNascita);
        celle.push_back(c.luogo);
        celle.push_back(c.tipoDoc);
        celle.push_back(c.numero);
        celle.push_back(QString::number(c.id));
    }
    m_conducenti->grid()->fill(int(lista.size()), 7, std::move(celle));
    ui::impostaGrigliaConducenti(m_conducenti, false);
    m_dettagli->setTabText(TabConducenti, QStringLiteral(" Altri Responsabili (%1)").arg(lista.size()));
}

// Refills the grid, hides the delete button and resets m_rigaAllegato to 0, so cancellaAllegato
// does nothing until a row is chosen again.
void Carica_noleggi::carica_allegati(qint64 id)
{
    QList<Allegato> lista;
    try {
        lista = rental::caricaAllegati(db(), id);
    } catch (const data::EngineError &) {
    }
    std::vector<QString> celle;
    celle.reserve(size_t(lista.size()) * NumColonneAllegati);
    for (const Allegato &a : lista) {
        celle.emplace_back();
        celle.push_back(data::fmt::formatDate(a.data));
        celle.push_back(a.percorso);
        celle.push_back(QString::number(a.id));
    }
    m_allegati->grid()->fill(int(lista.size()), NumColonneAllegati, std::move(celle));
    m_eliminaAllegato->hide();
    m_rigaAllegato = 0;
    m_dettagli->setTabText(TabAllegati, QStringLiteral("File Allegati (%1)").arg(lista.size()));
}

// --- attachments ---

void Carica_noleggi::aggiungiAllegato()
{
    // The contract comes from the detail tab's id label. With no contract shown the label reads 0,
    // and nothing happens.
    const qint64 contratto = m_idNoleggio->text().toLongLong();
    if (contratto <= 0)
        return;
    const QString percorso = ui::FileDialog::getOpenFileName(
        this, QStringLiteral("Aggiungi File"), data::appstate::programFile(QStringLiteral("PDF_File")),
        QStringLiteral("JPG Files (*.jpg);;JPEG Files (*.jpeg);;BMP Files (*.bmp);;PDF Files (*.PDF *.pdf);;"
                       "All Files (*)"));
    if (percorso.isEmpty())
        return;
    // The record points to the file where it is: nothing is copied. A long path is still recorded.
    if (percorso.size() >= 256)
        ui::MessageBox::critical(this, QStringLiteral("PDF File"),
                                 QStringLiteral("ATTENZIONE!! Percorso dati troppo lungo"));
    try {
        // The attachment is dated today.
        rental::aggiungiAllegato(db(), contratto, QDate::currentDate(), percorso);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("IMPOSSIBILE AGGIUNGERE L'ALLEGATO:\n") + e.description());
        return;
    }
    // seleziona() runs only after a successful insert.
    seleziona();
}

// Remembers the clicked attachment row for cancellaAllegato and places the delete button over it.
// The button starts at a fixed left offset, at the row's top, and is never taller than the row.
void Carica_noleggi::posizionaEliminaAllegato()
{
    const int r = m_allegati->row();
    if (r < 1 || r >= m_allegati->rows())
        return;
    m_rigaAllegato = r;
    // visualRect needs the zero-based model index, hence r - 1.
    const QRect rect = m_allegati->visualRect(m_allegati->grid()->index(r - 1, 0));
    m_eliminaAllegato->setGeometry(ui::FlexGrid::twipsToPixels(130), rect.top(),
                                   ui::FlexGrid::twipsToPixels(400),
                                   std::min(ui::FlexGrid::twipsToPixels(440), rect.height()));
    m_eliminaAllegato->show();
    m_eliminaAllegato->raise();
}

void Carica_noleggi::cancellaAllegato()
{
    // Uses the row remembered when the button was placed, not the grid's current row.
    const int r = m_rigaAllegato;
    if (r < 1 || r >= m_allegati->rows())
        return;
    // Id and path are read before the question, from that remembered row.
    const qint64 id = m_allegati->textMatrix(r, AllId).toLongLong();
    const QString percorso = m_allegati->textMatrix(r, AllPercorso);
    // Two confirmations. The first removes the record; the second, asked only after the record is
    // gone, also deletes the file.
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CONFERMI LA CANCELLAZIONE? \r"),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes)
        return;
    try {
        rental::cancellaAllegato(db(), id);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("IMPOSSIBILE CANCELLARE L'ALLEGATO:\n") + e.description());
        return;
    }
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CANCELLARE ANCHE IL FILE ALLEGATO? \r"),
                                 ui::MessageBox::Information) == ui::MessageBox::Yes) {
        // A file another attachment still lists stays where it is: deleting it would leave that
        // attachment pointing at nothing.
        const QList<Allegato> altri = allegatiDelFile(db(), percorso);
        // Because this record is already deleted, any attachment found here belongs to someone
        // else. The warning names the contract of the first one.
        if (!altri.isEmpty()) {
            ui::MessageBox::warning(
                this, kTitolo,
                QStringLiteral("IL FILE NON È STATO CANCELLATO: È ANCORA ALLEGATO AL CONTRATTO N. %1.")
                    .arg(altri.first().contratto));
        } else if (!percorso.isEmpty() && QFileInfo::exists(percorso)) {
            // A file that is already gone is no error.
            QFile::remove(percorso);
        }
    }
    // Reloads from the contract id label, which also hides the button and resets the remembered
    // row.
    carica_allegati(m_idNoleggio->text().toLongLong());
}

// Opens the file of a data row only after checking that it still exists.
void Carica_noleggi::apriAllegato(int row)
{
    if (row < 1 || row >= m_allegati->rows())
        return;
    const QString percorso = m_allegati->textMatrix(row, AllPercorso);
    if (percorso.isEmpty())
        return;
    if (!QFileInfo::exists(percorso)) {
        ui::MessageBox::warning(this, kTitolo,
                                QStringLiteral("IL FILE ALLEGATO NON SI TROVA PIÙ:\n") + percorso);
        return;
    }
    // Pictures, word-processor documents and every other file open with the program the desktop
    // associates with them.
    ui::apriDocumento(this, percorso);
}

} // namespace rental
