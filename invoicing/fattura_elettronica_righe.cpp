// The invoice lines of the editor: saving a line, the recomputation chain, the VAT summary with the
// stamp rule and the amount due, and editing the grid in place.

#include "invoicing/fattura_elettronica.h"

#include "invoicing/invoice_lines.h"
#include "invoicing/vat_summary.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace invoicing {

// ---------------------------------------------------------------------------------------------
// Lines, recomputation, summary

RigheGriglia FatturaElettronica::righe() const
{
    // Reads grid columns 1 to 5 of each model row; column 0 stays empty. The exact unit value
    // comes from m_unitariEsatti by row, and value() gives an empty default when that list is
    // shorter than the grid.
    RigheGriglia out;
    const auto *m = m_c.griglia->grid();
    out.reserve(m->rowCount());
    for (int r = 0; r < m->rowCount(); ++r)
        out << RigaGriglia{m->text(r, 1), m->text(r, 2), m->text(r, 3),
                           m->text(r, 4), m->text(r, 5), m_unitariEsatti.value(r)};
    return out;
}

void FatturaElettronica::impostaRighe(const RigheGriglia &righe)
{
    // Six cells per row in grid order: an empty column 0, then description, quantity, unit value,
    // total and rate. The exact unit values are rebuilt in step, so grid row r always matches
    // entry r.
    std::vector<QString> cells;
    cells.reserve(size_t(righe.size()) * 6);
    m_unitariEsatti.clear();
    for (const auto &r : righe) {
        m_unitariEsatti << r.valoreUnitarioEsatto;
        cells.emplace_back();
        cells.push_back(r.descrizione);
        cells.push_back(r.quantita);
        cells.push_back(r.valoreUnitario);
        cells.push_back(r.valoreTotale);
        cells.push_back(r.aliquota);
    }
    // The previous value is restored rather than cleared, so a caller that already holds the guard
    // keeps it after the fill.
    const bool was = m_inCatena;
    m_inCatena = true; // the model reset moves the current cell; that is not the operator's move
    m_c.griglia->grid()->fill(int(righe.size()), 6, std::move(cells));
    m_inCatena = was;
}

// Appends the line typed in the entry fields to the grid; if componiRiga yields nothing, the grid
// and the fields stay as they are.
void FatturaElettronica::incrementa_riga_prev()
{
    const auto riga = componiRiga(m_c.descrizione->toPlainText(), m_c.quantita->text(),
                                  m_c.valoreUnitario->text(), m_c.valoreTotale->text(), m_c.aliquota->text());
    if (!riga)
        return;
    auto tutte = righe();
    tutte << *riga;
    impostaRighe(tutte);
    calcola_fattura();
    m_c.descrizione->clear();
    for (QLineEdit *e : {m_c.quantita, m_c.valoreUnitario, m_c.valoreTotale, m_c.aliquota}) {
        e->clear();
        // The remembered accepted amount of each field is cleared too, so the next line starts
        // from nothing.
        m_importoAccettato[e].clear();
    }
    m_c.descrizione->setFocus();
    // Starts at step 2, since calcola_fattura has just produced the sum.
    ricalcola(2);
}

void FatturaElettronica::calcola_fattura()
{
    // Only the amounts add up to something: quantities and unit prices of different lines do not.
    const auto s = invoicing::calcolaSomme(righe());
    m_c.sommaTotale->setText(s.valoreTotale.toItalianPlain(2));
}

// Runs the chain from dalPasso: 1 the total, 2 the next line number, then sorting by rate, the
// rate list and the summary through sposta_in_totale. m_inCatena stops re-entry from signals
// raised while the grid or the lists change.
void FatturaElettronica::ricalcola(int dalPasso)
{
    if (m_inCatena)
        return;
    m_inCatena = true;
    if (dalPasso <= 1)
        calcola_fattura();
    auto rs = righe();
    if (dalPasso <= 2)
        impostaNumeroLinea(int(rs.size()) + 1);
    // Step 3: highest rate first; the grid is refilled only when the order changes, keeping the
    // current cell where it was.
    auto ordinate = rs;
    ordinaPerAliquota(ordinate);
    if (ordinate != rs) {
        // Saved before the refill, so the operator's cell comes back when that row still exists.
        const int row = m_c.griglia->row();
        const int col = m_c.griglia->col();
        m_inCatena = false;
        impostaRighe(ordinate);
        m_inCatena = true;
        if (row >= 1 && row < m_c.griglia->rows())
            m_c.griglia->setCurrent(row, col);
    }
    // Steps 4-6.
    const QStringList aliq = aliquoteDistinte(ordinate);
    {
        // Blocking signals keeps the rebuild from firing selection handlers; index 0 picks the
        // first rate when there is one.
        const QSignalBlocker b1(m_c.aliquote);
        m_c.aliquote->clear();
        m_c.aliquote->addItems(aliq);
        m_c.aliquote->setCurrentIndex(aliq.isEmpty() ? -1 : 0);
    }
    m_inCatena = false;
    sposta_in_totale();
}

void FatturaElettronica::sposta_in_totale()
{
    QStringList aliq;
    for (int i = 0; i < m_c.aliquote->count(); ++i)
        aliq << m_c.aliquote->itemText(i);
    // Index 1 of addebitoBollo charges the stamp to the cessionario.
    const bool alCessionario = m_c.addebitoBollo->currentIndex() == 1;
    m_riepilogo = invoicing::spostaInTotale(righe(), aliq, alCessionario);

    // The previous selection, at least 0, is later capped at the last summary entry: selection 3
    // with two entries becomes 1, and no entries gives -1.
    const int sel = std::max(0, m_c.aliquote->currentIndex());
    for (auto *l : {m_c.imponibili, m_c.imposte, m_c.lordi}) {
        const QSignalBlocker b(l);
        l->clear();
    }
    // One entry per rate fills the three lists in the same order, so index i means the same rate
    // in each.
    for (const auto &v : m_riepilogo.voci) {
        const QSignalBlocker b1(m_c.imponibili), b2(m_c.imposte), b3(m_c.lordi);
        m_c.imponibili->addItem(v.imponibileTesto());
        m_c.imposte->addItem(v.impostaTesto());
        m_c.lordi->addItem(v.lordoTesto());
    }
    {
        const QSignalBlocker b(m_c.bollo);
        m_c.bollo->setChecked(m_riepilogo.bollo);
    }
    aggiornaBolloVisibile();
    m_c.importo->setText(m_riepilogo.importoTesto());
    selezionaAliquota(m_riepilogo.voci.isEmpty() ? -1 : std::min(sel, int(m_riepilogo.voci.size()) - 1));
}

void FatturaElettronica::aggiornaBolloVisibile()
{
    // The box is there as soon as the invoice has lines, so that the operator can tick or untick the
    // stamp by hand; the charge list and the amount follow the tick.
    m_c.bollo->setVisible(m_c.bollo->isChecked() || m_riepilogo.bollo || !m_riepilogo.voci.isEmpty());
    m_c.addebitoBollo->setVisible(m_c.bollo->isChecked());
    m_c.importoBollo->setVisible(m_c.bollo->isChecked());
}

void FatturaElettronica::aggiornaImportoDaBollo()
{
    // Unticking the stamp by hand also takes it out of the amount due, so that "Importo" never
    // charges a stamp the file does not carry.
    const bool alCessionario = m_c.addebitoBollo->currentIndex() == 1;
    // Only the amount due is recomputed from totaleDocumento; the per-rate entries stay as they
    // were.
    m_riepilogo.importo = importoDovuto(m_riepilogo.totaleDocumento, m_c.bollo->isChecked(), alCessionario);
    m_c.importo->setText(m_riepilogo.importoTesto());
}

void FatturaElettronica::selezionaAliquota(int index)
{
    for (auto *l : {m_c.aliquote, m_c.imponibili, m_c.imposte, m_c.lordi}) {
        const QSignalBlocker b(l);
        // -1 passes the test and clears every list; an index past a shorter list leaves that list
        // unchanged.
        if (index < l->count())
            l->setCurrentIndex(index);
    }
}

// ---------------------------------------------------------------------------------------------
// Grid editing

void FatturaElettronica::impostaModificheGriglia(bool on)
{
    // Both buttons show only while editing; scorporo starts enabled and aggiungi disabled, and
    // scorpora_iva and aggiungi_iva then swap them. Editing selects single cells, otherwise whole
    // rows.
    m_c.scorpora->setVisible(on);
    m_c.aggiungi->setVisible(on);
    m_c.scorpora->setEnabled(true);
    m_c.aggiungi->setEnabled(false);
    m_c.griglia->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

void FatturaElettronica::apri_editor_cella(QChar primo)
{
    auto *g = m_c.griglia;
    // Grid row 0 is the header, so grid row n is model row n-1; with only the header there is
    // nothing to edit.
    if (g->rows() <= 1)
        return;
    // An open editor is closed first so its text is written back before a new cell opens.
    if (m_c.editorCella->isVisible())
        chiudi_editor_cella();
    int row = g->row();
    int col = g->col();
    if (row < 1)
        return;
    // Column 0 is the empty leading cell, so editing starts at the description.
    if (col < 1)
        col = 1;
    m_editorRiga = row;
    m_editorCol = col;
    const QRect r = g->visualRect(g->grid()->index(row - 1, col));
    m_c.editorCella->setGeometry(r);
    // A printable key opens the editor with that character, a typed '.' becoming the Italian
    // decimal ',', so '.' then '5' gives ",5"; any other key edits the cell's current text.
    if (primo > QLatin1Char(' ')) {
        m_c.editorCella->setText(primo == QLatin1Char('.') ? QStringLiteral(",") : QString(primo));
    } else {
        m_c.editorCella->setText(g->textMatrix(row, col));
    }
    m_c.editorCella->show();
    m_c.editorCella->setFocus();
    m_c.editorCella->deselect();
    m_c.editorCella->end(false);
}

void FatturaElettronica::chiudi_editor_cella()
{
    if (!m_c.editorCella->isVisible())
        return;
    m_c.editorCella->hide();
    auto *g = m_c.griglia;
    // The saved position is checked against the current grid, which may have shrunk since opening;
    // the typed text goes through valoreCellaModificata for that column.
    if (m_editorRiga >= 1 && m_editorRiga < g->rows() && m_editorCol >= 1 && m_editorCol < g->cols()) {
        const QString prima = g->textMatrix(m_editorRiga, m_editorCol);
        const QString dopo = valoreCellaModificata(m_editorCol, m_c.editorCella->text());
        g->setTextMatrix(m_editorRiga, m_editorCol, dopo);
        // A unit value typed anew replaces the exact one kept behind the rounded cell.
        if (m_editorCol == 3 && dopo != prima && m_editorRiga - 1 < m_unitariEsatti.size())
            m_unitariEsatti[m_editorRiga - 1].clear();
    }
    // Reset to -1 so a later close finds no cell to write.
    m_editorRiga = m_editorCol = -1;
    ricalcola(1);
}

void FatturaElettronica::cellaCorrenteCambiata()
{
    if (m_inCatena)
        return;
    // Closing writes the cell back and runs the chain itself, so ricalcola is not called a second
    // time.
    if (m_c.editorCella->isVisible()) {
        chiudi_editor_cella(); // runs the chain
        return;
    }
    ricalcola(1);
}

void FatturaElettronica::elimina_articolo()
{
    if (m_c.griglia->rows() <= 1)
        return;
    if (ui::MessageBox::question(this, QStringLiteral("Fattura Elettronica"),
                                 QStringLiteral("CONFERMI LA CANCELLAZIONE DELLA RIGA? \r"),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes)
        return;
    auto rs = righe();
    const int row = m_c.griglia->row();
    // With a single line it goes whatever the current row; otherwise grid row n removes model row
    // n-1, and a row out of range removes nothing.
    if (rs.size() < 2)
        rs.clear();
    else if (row >= 1 && row <= rs.size())
        rs.removeAt(row - 1);
    impostaRighe(rs);
    ricalcola(1);
}

void FatturaElettronica::scorpora_iva()
{
    // The open cell is written back first, so its pending text is among the lines being
    // transformed.
    chiudi_editor_cella();
    impostaRighe(invoicing::scorporaIva(righe()));
    m_c.scorpora->setEnabled(false);
    // Only the reverse operation stays available, so the two can only alternate.
    m_c.aggiungi->setEnabled(true);
    ricalcola(1);
}

void FatturaElettronica::aggiungi_iva()
{
    chiudi_editor_cella();
    impostaRighe(invoicing::aggiungiIva(righe()));
    m_c.scorpora->setEnabled(true);
    m_c.aggiungi->setEnabled(false);
    ricalcola(1);
}

} // namespace invoicing
