/*
 * Manages the rental fleet. The entry boxes at the top insert a new vehicle; a search bar and an
 * 11-column FlexGrid list the fleet, and the grid can be edited cell by cell while "Abilita
 * Modifiche" is ticked. Grid row 0 holds the headings, grid row r maps to model row r-1, and every
 * action reads the vehicle's id back from the Id column. A single floating QLineEdit serves as the
 * cell editor. Its state (m_editing, m_editRow, m_editCol) is closed and saved by closeEditor
 * before anything that reloads, sorts or reads rows. The "+" button remembers m_detailsId and
 * opens Veicoli_aux; a double-click outside edit mode opens the maintenance dialog.
 */
#include "vehicles/veicolo_noleggio.h"

#include "data/database.h"
#include "data/format.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"
#include "ui/routines.h"
#include "vehicles/fleet_store.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/veicoli_aux.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vehicles {

namespace {

const QString kTitle = QStringLiteral("Tarvio 1.1");
// Matches the eleven headings: column 0 is a blank lead column and column 10 holds the id.
constexpr int kCols = 11;
// Columns 1 to 9 (Tipo Veicolo through Data Arrivo) are the only editable ones. modific_Veicolo
// hands exactly these nine cells, in this order, to vehicleFromRow.
constexpr int kFirstEditCol = 1;
constexpr int kLastEditCol = 9;

QString today()
{
    return data::fmt::formatDate(QDate::currentDate());
}

} // namespace

Veicolo_noleggio::Veicolo_noleggio(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Veicolo_noleggio"));
    setWindowTitle(QStringLiteral("Veicolo a Noleggio"));
    setModal(true);
    resize(1000, 640);

    // --- entry boxes, in tab order ---
    struct Box
    {
        int index;
        const char *label;
        int max;
    };
    // index is the m_text slot, not the layout position. Targa goes into slot 7 but is fifth in
    // order. The first six entries land in row 0 at columns 0 to 5; Note, at pos 6, goes to row 2,
    // column 0.
    static const Box boxes[] = {
        {0, "Tipo Veicolo", fleet::kMaxTipo}, {1, "Marca", fleet::kMaxMarca},
        {2, "Modello", fleet::kMaxModello},   {3, "Cilindrata", fleet::kMaxCilindrata},
        {7, "Targa", fleet::kMaxTarga},       {4, "Km Percorsi", fleet::kMaxKm},
        {5, "Note", fleet::kMaxNotes}};
    auto *entry = new QGridLayout;
    int pos = 0;
    for (const Box &b : boxes) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(b.index));
        box->setMaxLength(b.max);
        m_text[b.index] = box;
        const int row = pos < 6 ? 0 : 2;
        const int col = pos < 6 ? pos : pos - 6;
        entry->addWidget(new QLabel(QString::fromUtf8(b.label), this), row, col);
        entry->addWidget(box, row + 1, col);
        ++pos;
    }
    // Slot 6 stays null because Altro is the multi-line m_altro; every loop over m_text skips
    // index 6.
    m_text[6] = nullptr;
    m_altro = new QPlainTextEdit(this);
    m_altro->setObjectName(QStringLiteral("Text1(6)"));
    m_altro->setTabChangesFocus(true);
    m_altro->setFixedHeight(m_text[0]->sizeHint().height() * 2);
    entry->addWidget(new QLabel(QStringLiteral("Altro (Telaio)"), this), 2, 1, 1, 3);
    entry->addWidget(m_altro, 3, 1, 1, 3);

    m_data = new QLineEdit(this);
    m_data->setObjectName(QStringLiteral("Label2"));
    // Read-only and unfocusable, so only today() and the date picker change it; Anagrafica_veicolo
    // parses it back at save time.
    m_data->setReadOnly(true);
    m_data->setFocusPolicy(Qt::NoFocus);
    auto *pickDate = new QPushButton(QStringLiteral("..."), this);
    pickDate->setObjectName(QStringLiteral("Command1(0)"));
    pickDate->setToolTip(QStringLiteral("Calendario"));
    pickDate->setFixedWidth(28);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_data);
    dateRow->addWidget(pickDate);
    entry->addWidget(new QLabel(QStringLiteral("Data arrivo"), this), 2, 4);
    entry->addLayout(dateRow, 3, 4);

    // What the police communication needs of the vehicle; for a vehicle already in the fleet it is
    // corrected in its details window.
    m_colore = new QLineEdit(this);
    m_colore->setObjectName(QStringLiteral("txtColore"));
    m_colore->setMaxLength(50);
    m_gps = new QComboBox(this);
    m_gps->setObjectName(QStringLiteral("cmbGps"));
    m_bloccoMotore = new QComboBox(this);
    m_bloccoMotore->setObjectName(QStringLiteral("cmbBloccoMotore"));
    for (QComboBox *c : {m_gps, m_bloccoMotore})
        c->addItems({QString(), QStringLiteral("Sì"), QStringLiteral("No")});
    entry->addWidget(new QLabel(QStringLiteral("Colore"), this), 4, 0);
    entry->addWidget(m_colore, 5, 0);
    entry->addWidget(new QLabel(QStringLiteral("GPS"), this), 4, 1);
    entry->addWidget(m_gps, 5, 1);
    entry->addWidget(new QLabel(QStringLiteral("Blocco motore"), this), 4, 2);
    entry->addWidget(m_bloccoMotore, 5, 2);
    // Tab continues from Altro into the police fields instead of following creation order.
    setTabOrder(m_altro, m_colore);
    setTabOrder(m_colore, m_gps);
    setTabOrder(m_gps, m_bloccoMotore);

    auto *save = new QPushButton(QStringLiteral("&Salva Veicolo"), this);
    save->setObjectName(QStringLiteral("Command1(1)"));
    auto *close = new QPushButton(QStringLiteral("&Chiudi"), this);
    close->setObjectName(QStringLiteral("Command1(2)"));
    entry->addWidget(save, 1, 6);
    entry->addWidget(close, 3, 6);

    // --- search, edit switch, count ---
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("Combo1"));
    m_field->addItems({QStringLiteral("Marca"), QStringLiteral("Modello"), QStringLiteral("Targa")});
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("Text2"));
    auto *find = new QPushButton(QStringLiteral("Cerca"), this);
    find->setObjectName(QStringLiteral("Command3"));
    m_edit = new QCheckBox(QStringLiteral("Abilita Modifiche"), this);
    m_edit->setObjectName(QStringLiteral("Check1"));
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("Label4"));

    auto *search = new QGridLayout;
    search->addWidget(new QLabel(QStringLiteral("Campo di Ricerca"), this), 0, 0);
    search->addWidget(new QLabel(QStringLiteral("Cosa cerchi"), this), 0, 1);
    search->addWidget(m_field, 1, 0);
    search->addWidget(m_find, 1, 1);
    search->addWidget(find, 1, 2);
    search->addWidget(m_edit, 1, 4);
    search->addWidget(new QLabel(QStringLiteral("N. Veicoli:"), this), 1, 5);
    search->addWidget(m_count, 1, 6);
    search->setColumnStretch(1, 2);
    search->setColumnStretch(3, 1);

    // With autoDefault off, Enter in a box (or in the search field) does not press Salva Veicolo
    // or Chiudi.
    for (auto *b : {pickDate, save, close, find})
        b->setAutoDefault(false);

    // --- grid, its cell editor and the details button ---
    m_grid = new ui::FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Grid key presses pass through eventFilter first, where they open or feed the cell editor.
    m_grid->installEventFilter(this);

    // The editor is a child of the viewport, so visualRect results can be used directly as its
    // geometry.
    m_editor = new QLineEdit(m_grid->viewport());
    m_editor->setObjectName(QStringLiteral("Text3"));
    m_editor->setFrame(false);
    m_editor->hide();
    m_editor->installEventFilter(this);

    // Lives on the grid's viewport so that it scrolls with the row it was put beside.
    m_details = new QPushButton(QStringLiteral("+"), m_grid->viewport());
    m_details->setObjectName(QStringLiteral("Command4"));
    m_details->setToolTip(QStringLiteral("Dettagli Ausiliare Veicoli"));
    m_details->setAutoDefault(false);
    m_details->setFocusPolicy(Qt::NoFocus);
    m_details->hide();

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuMenu"));
    m_deleteAction = m_menu->addAction(QStringLiteral("Cancella Veicolo Selezionato"));
    m_deleteAction->setObjectName(QStringLiteral("mnuCancella"));
    m_menu->addSeparator();
    m_unlockAction = m_menu->addAction(QStringLiteral("Forza lo Sblocco"));
    m_unlockAction->setObjectName(QStringLiteral("mnuSblocca"));

    auto *main = new QVBoxLayout(this);
    main->addLayout(entry);
    main->addLayout(search);
    main->addWidget(m_grid, 1);

    // --- box rules ---
    for (int i : {0, 1, 2})
        ui::inizialiMaiuscoleAllUscita(m_text[i]);
    ui::soloCifre(m_text[3]);
    ui::soloCifre(m_text[4]);
    ui::maiuscoloMentreScrivi(m_text[7]);
    for (int i : {0, 1, 2, 3, 4, 5, 7}) {
        ui::coloraFocus(m_text[i]);
        ui::enterComeTab(m_text[i]);
    }
    ui::coloraFocus(m_altro);
    ui::inizialiMaiuscoleAllUscita(m_colore);
    ui::coloraFocus(m_colore);
    ui::enterComeTab(m_colore);
    ui::coloraFocus(m_find);
    // The column holds at most 255 characters; a longer paste is cut there.
    ui::lunghezzaMassima(m_altro, fleet::kMaxAltro);
    // Enter in the search box runs the search and is consumed; any other key returns false and is
    // typed normally.
    ui::suTasto(m_find, [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        cerca_ana();
        return true;
    });

    connect(save, &QPushButton::clicked, this, &Veicolo_noleggio::Anagrafica_veicolo);
    connect(close, &QPushButton::clicked, this, &Veicolo_noleggio::reject);
    connect(pickDate, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 0); });
    connect(find, &QPushButton::clicked, this, &Veicolo_noleggio::cerca_ana);
    connect(m_edit, &QCheckBox::toggled, this, &Veicolo_noleggio::setEditing);
    connect(m_grid, &ui::FlexGrid::headingClicked, this, [this](int col) {
        // The pending edit is saved before sorting; otherwise m_editRow would point at a different
        // vehicle afterwards.
        closeEditor(true);
        ui::ordinaGriglia(col, m_grid, false);
        // The details button stays beside the vehicle it was put beside, wherever the sort moved it.
        if (m_details->isVisible()) {
            // The search starts at row 1 to skip the headings and matches on id, because the sort
            // may have moved the vehicle to any row.
            for (int r = 1; r < m_grid->rows(); ++r)
                if (m_grid->textMatrix(r, ColId).toLongLong() == m_detailsId)
                    moveCommand4(r);
        }
    });
    // While editing is on, a double-click opens the cell editor on the existing text; otherwise it
    // opens maintenance for that vehicle.
    connect(m_grid, &ui::FlexGrid::rowDoubleClicked, this, [this](int row, int col) {
        if (m_edit->isChecked()) {
            m_grid->setCurrent(row, col);
            apri_editor_cella(QString(), true);
        } else {
            apri_manutenzione(row);
        }
    });
    connect(m_grid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { moveCommand4(i.row() + 1); });
    connect(m_details, &QPushButton::clicked, this, [this] { apri_dettagli(m_detailsId); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, &Veicolo_noleggio::showMenu);
    connect(m_deleteAction, &QAction::triggered, this, &Veicolo_noleggio::cancella_veicolo);
    connect(m_unlockAction, &QAction::triggered, this, &Veicolo_noleggio::Sblocca);

    // Headings and widths are set first; setupAsOnOpening then loads the full list.
    popola_griglia();
    setupAsOnOpening();
}

void Veicolo_noleggio::setupAsOnOpening()
{
    m_data->setText(today());
    carica_Veicoli();
    // Targa becomes the default search field after each reset.
    m_field->setCurrentText(QStringLiteral("Targa"));
}

void Veicolo_noleggio::popola_griglia()
{
    auto *m = m_grid->grid();
    // The grid is cleared only when the column count differs, so a call after fillGrid keeps the
    // rows and only reapplies headings, widths and alignment.
    if (m_grid->cols() != kCols)
        m->clear(kCols);
    m->setHeadings({QString(), QStringLiteral("Tipo Veicolo"), QStringLiteral("Marca"),
                    QStringLiteral("Modello"), QStringLiteral("Targa"), QStringLiteral("Cilindr."),
                    QStringLiteral("Km Iniziali"), QStringLiteral("Notes"), QStringLiteral("Altro"),
                    QStringLiteral("Data Arrivo"), QStringLiteral("Id")});
    // Widths are in twips; the Id column gets zero width.
    static const int widths[kCols] = {200, 1500, 1500, 1800, 1200, 800, 1100, 2200, 2200, 1150, 0};
    for (int c = 0; c < kCols; ++c)
        m_grid->setColWidthTwips(c, widths[c]);
    for (int c = 0; c < kCols; ++c) {
        const bool right = c == ColCilindrata || c == ColKm || c == ColData || c == ColId;
        m->setColumnAlignment(c, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui::intestazioneGrassetto(m_grid);
}

void Veicolo_noleggio::carica_Veicoli()
{
    fillGrid(true);
}

void Veicolo_noleggio::cerca_ana()
{
    fillGrid(false);
}

// A full list also updates the vehicle count and reapplies headings. A search does neither, so
// m_count still shows the last full count, not the number of matches.
void Veicolo_noleggio::fillGrid(bool fullList)
{
    // A pending cell edit is saved before the rows change under it.
    closeEditor(true);
    QList<fleet::Vehicle> list;
    try {
        list = fullList ? fleet::loadAll(data::Database::shared())
                        : fleet::search(data::Database::shared(), m_field->currentText(), m_find->text());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE LEGGERE I VEICOLI:\n") + e.description());
        // On a read error the grid keeps the rows it had.
        return;
    }
    std::vector<QString> texts;
    // Cells are stored flat and row by row, with kCols entries per vehicle.
    texts.reserve(size_t(list.size()) * kCols);
    // A vehicle out on a rental shows its plate in yellow on red, bold.
    ui::GridModel::Styles styles(int(list.size()), kCols);
    const quint32 occupato = styles.add({ui::vbColor(255), ui::vbColor(65535), true});
    for (const auto &v : list) {
        if (v.impegnato)
            styles.set(int(texts.size() / kCols), ColTarga, occupato);
        // This is the empty text for the blank column 0.
        texts.emplace_back();
        texts.push_back(v.tipo);
        texts.push_back(v.marca);
        texts.push_back(v.modello);
        texts.push_back(v.targa);
        texts.push_back(v.cilindrata);
        // The full list groups thousands; the search shows the plain number.
        texts.push_back(fullList ? fleet::formatKm(v.km) : QString::number(v.km));
        texts.push_back(v.notes);
        texts.push_back(v.altro);
        texts.push_back(data::fmt::formatDate(v.dataArrivo));
        texts.push_back(QString::number(v.id));
    }
    m_grid->grid()->fill(int(list.size()), kCols, std::move(texts), std::move(styles));
    // The button is hidden because its row may now hold another vehicle; m_detailsId keeps the old
    // id until the next click.
    m_details->hide();
    if (fullList) {
        m_count->setText(QString::number(list.size()));
        popola_griglia();
    }
}

void Veicolo_noleggio::resetEntry()
{
    // Slot 6 is skipped because it is null; Altro is cleared on the next line.
    for (int i : {0, 1, 2, 3, 4, 5, 7})
        m_text[i]->clear();
    m_altro->clear();
    m_colore->clear();
    m_gps->setCurrentIndex(0);
    m_bloccoMotore->setCurrentIndex(0);
    m_data->setText(today());
    m_text[0]->setFocus();
}

void Veicolo_noleggio::Anagrafica_veicolo()
{
    const QString marca = m_text[1]->text().trimmed();
    const QString modello = m_text[2]->text().trimmed();
    const QString targa = m_text[7]->text().trimmed();
    // Marca, Modello and Targa are all required; if any is blank, nothing is saved and no message
    // is shown.
    if (marca.isEmpty() || modello.isEmpty() || targa.isEmpty())
        return;
    fleet::Vehicle v;
    v.tipo = m_text[0]->text();
    v.marca = m_text[1]->text();
    v.modello = m_text[2]->text();
    // The plate is stored in upper case whatever the box shows.
    v.targa = m_text[7]->text().toUpper();
    v.cilindrata = m_text[3]->text();
    // The box takes digits only; leggiNumero keeps the leading number of whatever was pasted in.
    v.km = qint64(data::fmt::leggiNumero(m_text[4]->text()));
    v.notes = m_text[5]->text();
    v.altro = m_altro->toPlainText();
    v.dataArrivo = data::fmt::parseDate(m_data->text());
    v.polizia.colore = m_colore->text();
    v.polizia.gps = fleet::siNoDaTesto(m_gps->currentText());
    v.polizia.bloccoMotore = fleet::siNoDaTesto(m_bloccoMotore->currentText());
    try {
        fleet::insert(data::Database::shared(), v);
    } catch (const data::EngineError &e) {
        // The typed vehicle stays in the boxes to be saved again.
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE SALVARE IL VEICOLO:\n") + e.description());
        return;
    }
    // The full reload shows the new vehicle and updates the count. The boxes are cleared only
    // after a successful insert.
    carica_Veicoli();
    resetEntry();
}

// Returns 0 when the grid holds only headings; otherwise the current row, or 1 if the cursor is on
// the heading row.
int Veicolo_noleggio::currentDataRow() const
{
    if (m_grid->rows() <= 1)
        return 0;
    const int r = m_grid->row();
    return r >= 1 ? r : 1;
}

void Veicolo_noleggio::cancella_veicolo()
{
    const int row = currentDataRow();
    if (row < 1)
        return;
    // A pending edit is saved before the id is read and the row is removed.
    closeEditor(true);
    const qint64 id = m_grid->textMatrix(row, ColId).toLongLong();
    if (ui::MessageBox::question(this, kTitle, QStringLiteral("SEI PRIOPRIO SICURO DI VOLERLO ELIMINARE? "),
                                 ui::MessageBox::Critical) != ui::MessageBox::Yes)
        return;
    try {
        // Only the full list is reloaded afterwards; the date box and the search field keep their
        // state.
        fleet::remove(data::Database::shared(), id);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE ELIMINARE IL VEICOLO:\n") + e.description());
        return;
    }
    carica_Veicoli();
}

void Veicolo_noleggio::Sblocca()
{
    const int row = currentDataRow();
    if (row < 1)
        return;
    closeEditor(true);
    const qint64 id = m_grid->textMatrix(row, ColId).toLongLong();
    if (ui::MessageBox::question(this, kTitle, QStringLiteral("SEI PRIOPRIO SICURO DI VOLERLO SBLOCCARE? "),
                                 ui::MessageBox::Warning) != ui::MessageBox::Yes)
        return;
    try {
        fleet::unlock(data::Database::shared(), id);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE SBLOCCARE IL VEICOLO:\n") + e.description());
        return;
    }
    // Unlike deletion, this fully resets the window: the arrival date goes back to today, the full
    // list is reloaded and the search field returns to Targa.
    setupAsOnOpening();
}

void Veicolo_noleggio::apri_dettagli(qint64 vehicleId)
{
    // Zero or negative ids are ignored.
    if (vehicleId <= 0)
        return;
    // exec blocks until the dialog closes. The grid is not reloaded afterwards, because the grid
    // shows none of the fields that dialog edits.
    Veicoli_aux dlg(this, vehicleId);
    dlg.exec();
}

void Veicolo_noleggio::apri_manutenzione(int row)
{
    if (row < 1 || row >= m_grid->rows())
        return;
    const qint64 id = m_grid->textMatrix(row, ColId).toLongLong();
    // The title reads "Marca, Modello, Targa", taken from the grid as displayed.
    const QString caption = m_grid->textMatrix(row, ColMarca) + QStringLiteral(", ") +
                            m_grid->textMatrix(row, ColModello) + QStringLiteral(", ") +
                            m_grid->textMatrix(row, ColTarga);
    intervento_manutenzione dlg(this, id, caption);
    dlg.exec();
}

void Veicolo_noleggio::moveCommand4(int row)
{
    if (row < 1 || row >= m_grid->rows())
        return;
    m_detailsId = m_grid->textMatrix(row, ColId).toLongLong();
    // visualRect is in viewport coordinates, the same space as the button's parent. The button
    // covers column 0 at the row's height and is at least 16 pixels wide.
    const QRect r = m_grid->visualRect(m_grid->grid()->index(row - 1, 0));
    m_details->setGeometry(0, r.top(), std::max(16, r.height()), r.height());
    m_details->show();
    m_details->raise();
}

void Veicolo_noleggio::showMenu(const QPoint &pos)
{
    const QModelIndex i = m_grid->indexAt(pos);
    if (i.isValid()) {
        closeEditor(true);
        // A right-click on a cell makes it current, so Delete and Unlock act on that vehicle. A
        // click outside any cell leaves the current row, which currentDataRow then uses.
        m_grid->setCurrent(i.row() + 1, i.column());
    }
    m_menu->exec(m_grid->viewport()->mapToGlobal(pos));
}

// --- editing in the grid ---

void Veicolo_noleggio::setEditing(bool on)
{
    if (!on)
        closeEditor(true);
    // Cell selection while editing lets the cursor move between cells; otherwise whole rows are
    // selected.
    m_grid->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

void Veicolo_noleggio::apri_editor_cella(const QString &initial, bool selectAll)
{
    if (!m_edit->isChecked() || m_grid->rows() <= 1)
        return;
    int row = m_grid->row();
    if (row < 1)
        row = 1;
    // The cursor is kept inside the editable range: column 0 becomes 1, and the Id column 10
    // becomes 9.
    const int col = std::clamp(m_grid->col(), kFirstEditCol, kLastEditCol);
    m_grid->setCurrent(row, col);
    const QModelIndex index = m_grid->grid()->index(row - 1, col);
    m_grid->scrollTo(index);
    m_editor->setGeometry(m_grid->visualRect(index));
    // With selectAll, the stored text is selected so typing replaces it. Otherwise the editor
    // starts with the typed character and the cursor after it.
    if (selectAll) {
        m_editor->setText(m_grid->textMatrix(row, col));
        m_editor->selectAll();
    } else {
        m_editor->setText(initial);
        m_editor->setCursorPosition(int(initial.size()));
    }
    // The target cell is recorded so closeEditor saves into it even if the grid cursor moves
    // meanwhile.
    m_editRow = row;
    m_editCol = col;
    m_editing = true;
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus();
}

void Veicolo_noleggio::closeEditor(bool save)
{
    if (!m_editing)
        return;
    // The flag is cleared before hiding. Hiding the focused editor, or the message box
    // modific_Veicolo may show, sends FocusOut to eventFilter, and that second closeEditor call
    // must return without saving again.
    m_editing = false;
    const QString text = m_editor->text();
    m_editor->hide();
    if (save)
        modific_Veicolo(m_editRow, m_editCol, text);
}

void Veicolo_noleggio::modific_Veicolo(int row, int col, const QString &text)
{
    if (row < 1 || row >= m_grid->rows() || col < kFirstEditCol || col > kLastEditCol)
        return;
    const QString old = m_grid->textMatrix(row, col);
    // Unchanged text writes nothing to the database.
    if (text == old)
        return;
    // A value the column cannot take is refused here, with the reason; the cell keeps the value
    // that is stored and the other cells of the row are untouched.
    const QString problem = fleet::checkCell(col, text);
    if (!problem.isEmpty()) {
        ui::MessageBox::warning(this, kTitle, problem);
        return;
    }
    // The new value goes into the grid first so that the row read below includes it; a plate is
    // upper-cased.
    m_grid->setTextMatrix(row, col, col == ColTarga ? text.toUpper() : text);
    QStringList cells;
    for (int c = kFirstEditCol; c <= kLastEditCol; ++c)
        cells << m_grid->textMatrix(row, c);
    // The whole row is rebuilt into a vehicle. If that fails, the cell is restored and the reason
    // is shown.
    const auto check = fleet::vehicleFromRow(m_grid->textMatrix(row, ColId).toLongLong(), cells);
    if (!check.vehicle) {
        m_grid->setTextMatrix(row, col, old);
        ui::MessageBox::warning(this, kTitle, check.message);
        return;
    }
    try {
        fleet::update(data::Database::shared(), *check.vehicle);
    } catch (const data::EngineError &e) {
        // A failed update puts the old text back, so the grid matches what is stored.
        m_grid->setTextMatrix(row, col, old);
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE SALVARE LA MODIFICA:\n") + e.description());
    }
}

bool Veicolo_noleggio::editorKey(QKeyEvent *e)
{
    const int lastRow = m_grid->rows() - 1;
    const int row = m_editRow;
    const int col = m_editCol;
    // Movement wraps. With rows() = 5 (lastRow 4), Down on row 4 goes to row 1 and Up on row 1
    // goes to row 4.
    const int next = row < lastRow ? row + 1 : 1;
    const int prev = row > 1 ? row - 1 : lastRow;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        closeEditor(true);
        // Enter saves and moves down but leaves the editor closed, with focus back on the grid.
        m_grid->setCurrent(next, col);
        m_grid->setFocus();
        return true;
    case Qt::Key_Down:
        closeEditor(true);
        m_grid->setCurrent(next, col);
        apri_editor_cella(QString(), true);
        return true;
    case Qt::Key_Up:
        closeEditor(true);
        m_grid->setCurrent(prev, col);
        apri_editor_cella(QString(), true);
        return true;
    case Qt::Key_Right:
        closeEditor(true);
        // Right stops at column 9 and Left at column 1; there is no wrap across columns.
        m_grid->setCurrent(row, std::min(col + 1, kLastEditCol));
        apri_editor_cella(QString(), true);
        return true;
    case Qt::Key_Left:
        closeEditor(true);
        m_grid->setCurrent(row, std::max(col - 1, kFirstEditCol));
        apri_editor_cella(QString(), true);
        return true;
    case Qt::Key_Escape:
        // There is no key that cancels an edit; Escape must not close the window either.
        return true;
    default:
        return false;
    }
}

bool Veicolo_noleggio::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        // editorKey decides on the key. A false return lets the editor type the key normally.
        if (event->type() == QEvent::KeyPress && m_editing)
            return editorKey(static_cast<QKeyEvent *>(event));
        // Leaving the editor saves its text, returning false so the focus change still happens.
        if (event->type() == QEvent::FocusOut && m_editing)
            closeEditor(true);
        return false;
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress && m_editing) {
        // Keys typed quickly after the one that opened the editor belong to the editor; one it does
        // not take comes back here and stops (the grid must not move under the editor).
        ui::passaAllEditor(m_editor, static_cast<QKeyEvent *>(event), m_passaTasto);
        return true;
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress && m_edit->isChecked()) {
        auto *e = static_cast<QKeyEvent *>(event);
        // Keys with a text of their own (Enter, Backspace and Esc included) open the editor; Tab and
        // Delete keep their meaning in the grid.
        const QString t = e->text();
        // Keys without exactly one character of text, and Tab, Backtab and Delete, fall through to
        // the grid. So does everything when the grid has no data rows.
        if (t.size() != 1 || e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab ||
            e->key() == Qt::Key_Delete || m_grid->rows() <= 1)
            return false;
        const QChar c = t.at(0);
        // A printable key starts the editor with that character; the blank, Enter and the other
        // control keys start it on the cell's text, all selected. The key never reaches the grid.
        if (c.isPrint() && c != QLatin1Char(' '))
            apri_editor_cella(QString(c), false);
        else
            apri_editor_cella(QString(), true);
        return true;
    }
    // Events from other watched objects get the base handling.
    return QDialog::eventFilter(watched, event);
}

void Veicolo_noleggio::reject()
{
    // Closing keeps what was typed in the cell editor.
    closeEditor(true);
    // Escape pressed inside the editor is consumed by editorKey, so only an Escape or Chiudi
    // outside the editor reaches this close.
    QDialog::reject();
}

} // namespace vehicles
