/*
 * Shows a modal window for the additional drivers of one contract. The top boxes add a new driver
 * through salva(), and the grid below lists the contract's drivers, edits cells in place while
 * "Abilita Modifiche" is checked, and deletes a row through a floating "X" button. The grid is
 * loaded at the first show, not in the constructor, so that a missing contract is reported once
 * the window is visible. A single QLineEdit laid over the grid's viewport does the cell editing:
 * apriEditor() places it over the current cell, eventFilter() routes keys to it, and
 * chiudiEditor() writes the changed cell back through modific_Ausiliare(), restoring the old text
 * when the write fails. These three keep m_editing, m_editRow and m_editCol consistent between
 * them.
 */
#include "rental/ausiliare.h"

#include "data/database.h"
#include "data/tipi_documento_store.h"
#include "rental/contract.h"
#include "rental/contract_store.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace rental {

namespace {

const QString kTitle = QStringLiteral("Altri Responsabili");
// Twelve columns: column 0, which the loader leaves empty, then ColNome to ColCittadinanza (1 to
// 11).
constexpr int kCols = 12;
constexpr int kPrimaColonna = Ausiliare::ColNome;
constexpr int kUltimaColonna = Ausiliare::ColCittadinanza;

// The hidden key's column is never edited: moving onto it goes past it.
int colonnaModificabile(int col, int verso)
{
    // The clamp keeps the column within 1 to 11. For example, column 0 becomes 1, and column 6
    // with verso 1 becomes 7. This file calls it only with verso 1.
    col = std::clamp(col, kPrimaColonna, kUltimaColonna);
    return col == Ausiliare::ColId ? col + verso : col;
}

// Every database call in this window goes through the shared connection.
const data::Database &db()
{
    return data::Database::shared();
}

bool isEnter(const QKeyEvent *e)
{
    // Both the main Return key and the keypad Enter count.
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// The keys of a birth date: only "/" once the day or the month is complete, digits everywhere else.
} // namespace

Ausiliare::Ausiliare(qint64 idNoleggio, QWidget *parent) : QDialog(parent), m_idNoleggio(idNoleggio)
{
    setObjectName(QStringLiteral("Ausiliare"));
    setWindowTitle(QStringLiteral("Altri Responsabili"));
    setModal(true);
    resize(900, 460);

    // The contract the drivers belong to, as the opener passed it.
    m_id = new QLabel(QString::number(idNoleggio), this);
    m_id->setObjectName(QStringLiteral("Label1"));
    // The label is never shown; it only holds the id as text.
    m_id->hide();

    // --- entry boxes ---
    struct Box
    {
        const char *label;
        int max;
    };
    // A maximum of 0 sets no limit, so the document type and number boxes keep QLineEdit's default
    // length.
    static const Box boxes[5] = {{"Cognome e Nome", 40},
                                 {"data Nascita", 10},
                                 {"Luogo di Nascita", 40},
                                 {"Tipo documento", 0},
                                 {"Numero doc.", 0}};
    auto *entry = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        if (boxes[i].max > 0)
            box->setMaxLength(boxes[i].max);
        m_text[size_t(i)] = box;
        entry->addWidget(new QLabel(QString::fromUtf8(boxes[i].label), this), 0, i);
        entry->addWidget(box, 1, i);
        ui::coloraFocus(box, ui::vbColor(0x80FFFF));
        ui::enterComeTab(box);
    }
    m_text[1]->setAlignment(Qt::AlignRight);
    // Name and birthplace get the widest share (3), the document type and number less (2), and the
    // birth-date column has no stretch.
    entry->setColumnStretch(0, 3);
    entry->setColumnStretch(2, 3);
    entry->setColumnStretch(3, 2);
    entry->setColumnStretch(4, 2);
    ui::inizialiMaiuscoleAllUscita(m_text[0]);
    ui::inizialiMaiuscoleAllUscita(m_text[2]);
    // A birth date: "dd/mm/yyyy" typed in order, no "/" in the year.
    ui::filtraTasti(m_text[1], ui::regole::data(false));
    ui::casellaData(m_text[1], ui::TastiData::Liberi);

    // What the police communication needs besides: optional here, named by the contract's check.
    m_tipoDocumento = new QComboBox(this);
    m_tipoDocumento->setObjectName(QStringLiteral("cmbTipoDocumento"));
    // The empty first entry carries an empty code, so leaving the type unchosen stores an empty
    // code.
    m_tipoDocumento->addItem(QString(), QString());
    try {
        for (const data::TipoDocumento &t : data::tipiDocumento(db()))
            m_tipoDocumento->addItem(data::testoTipoDocumento(t), t.codice);
    } catch (const data::EngineError &) {
        // Without the list the code can still be typed into the grid.
    }
    m_patenteN = new QLineEdit(this);
    m_patenteN->setObjectName(QStringLiteral("txtPatenteN"));
    m_patenteN->setMaxLength(20);
    m_documentoRilasciatoA = new QLineEdit(this);
    m_documentoRilasciatoA->setObjectName(QStringLiteral("txtDocumentoRilasciatoA"));
    m_patenteRilasciataA = new QLineEdit(this);
    m_patenteRilasciataA->setObjectName(QStringLiteral("txtPatenteRilasciataA"));
    m_cittadinanza = new QLineEdit(this);
    m_cittadinanza->setObjectName(QStringLiteral("txtCittadinanza"));
    const std::pair<const char *, QWidget *> polizia[] = {{"Tipo doc. (Polizia)", m_tipoDocumento},
                                                          {"Patente N.", m_patenteN},
                                                          {"Documento rilasciato a", m_documentoRilasciatoA},
                                                          {"Patente rilasciata a", m_patenteRilasciataA},
                                                          {"Cittadinanza", m_cittadinanza}};
    // The police widgets take label row 2 and widget row 3, one column each, in the same order as
    // grid columns 7 to 11.
    int colonna = 0;
    for (const auto &[testo, w] : polizia) {
        entry->addWidget(new QLabel(QString::fromUtf8(testo), this), 2, colonna);
        entry->addWidget(w, 3, colonna++);
        ui::coloraFocus(w, ui::vbColor(0x80FFFF));
        ui::enterComeTab(w);
    }
    for (QLineEdit *e : {m_documentoRilasciatoA, m_patenteRilasciataA, m_cittadinanza}) {
        e->setMaxLength(60);
        ui::inizialiMaiuscoleAllUscita(e);
    }
    ui::maiuscoloMentreScrivi(m_patenteN);

    m_salva = new QPushButton(QStringLiteral("Salva"), this);
    m_salva->setObjectName(QStringLiteral("Command1"));
    auto *chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("Command2"));
    // Neither button becomes the default, so Enter typed in a box never presses Salva.
    for (auto *b : {m_salva, chiudi})
        b->setAutoDefault(false);
    // Both buttons go in the sixth column of the entry grid, beside the two rows of boxes.
    entry->addWidget(m_salva, 0, 5);
    entry->addWidget(chiudi, 1, 5);

    // --- the grid, its edit switch, the cell editor and the floating delete button ---
    auto *titolo = new QLabel(QStringLiteral("Altri Conducenti"), this);
    QFont f = titolo->font();
    f.setBold(true);
    titolo->setFont(f);
    m_modifiche = new QCheckBox(QStringLiteral("Abilita Modifiche"), this);
    m_modifiche->setObjectName(QStringLiteral("Check1"));
    auto *sopra = new QHBoxLayout;
    sopra->addWidget(titolo);
    sopra->addStretch();
    sopra->addWidget(m_modifiche);

    m_grid = new ui::FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    // The dialog sees the grid's key presses first, so typing can open the cell editor instead of
    // moving the grid.
    m_grid->installEventFilter(this);

    // As a child of the viewport, the editor can take the rectangle from visualRect() directly as
    // its geometry.
    m_editor = new QLineEdit(m_grid->viewport());
    m_editor->setObjectName(QStringLiteral("Text2"));
    m_editor->setFrame(false);
    QPalette giallo = m_editor->palette();
    giallo.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x80));
    m_editor->setPalette(giallo);
    m_editor->hide();
    // Also filtered, so that Enter, Escape and loss of focus are handled here while an edit is
    // open.
    m_editor->installEventFilter(this);
    // The editor is a birth-date box only over the birth-date column.
    ui::filtraTasti(m_editor, [this, nascita = ui::regole::data(false)](const ui::Digitato &d) {
        return m_editCol == ColNascita ? nascita(d) : d.carattere;
    });
    // The date-box behaviour applies only while the editor sits over ColNascita. The lambda reads
    // m_editCol at each key, and apriEditor() sets m_editCol before the editor is shown.
    ui::casellaData(m_editor, ui::TastiData::Liberi, [this] { return m_editCol == ColNascita; });

    // On the viewport, so that it stays beside its row when the grid scrolls.
    m_cancella = new QPushButton(QStringLiteral("X"), m_grid->viewport());
    m_cancella->setObjectName(QStringLiteral("Command3"));
    m_cancella->setToolTip(QStringLiteral("Cancella"));
    m_cancella->setAutoDefault(false);
    // The button takes no focus, so pressing it does not pull focus out of the grid or the editor.
    // cancella() closes any open edit itself before asking.
    m_cancella->setFocusPolicy(Qt::NoFocus);
    m_cancella->hide();

    auto *main = new QVBoxLayout(this);
    main->addLayout(entry);
    main->addSpacing(8);
    main->addLayout(sopra);
    main->addWidget(m_grid, 1);

    // Headings and widths are set here, and set again after every fill in carica_conducenti().
    impostaGriglia();

    connect(m_salva, &QPushButton::clicked, this, &Ausiliare::salva);
    connect(chiudi, &QPushButton::clicked, this, &Ausiliare::reject);
    connect(m_cancella, &QPushButton::clicked, this, &Ausiliare::cancella);
    // Turning editing off first stores any edit in progress. With editing on, single cells are
    // selected; with it off, whole rows are.
    connect(m_modifiche, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            chiudiEditor();
        m_grid->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    });
    connect(m_grid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { mostraCancella(i.row() + 1); });
    // A double-click opens the editor holding the cell's current text (testoCella true).
    connect(m_grid, &ui::FlexGrid::rowDoubleClicked, this, [this](int row, int col) {
        if (!m_modifiche->isChecked())
            return;
        m_grid->setCurrent(row, col);
        apriEditor(QString(), true);
    });
    // Leaving the cell being edited, by any means, stores what the editor holds.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_editing)
            chiudiEditor();
    });
}

Ausiliare::~Ausiliare() = default;

void Ausiliare::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs at every show; m_aperta limits the contract check and the load to the first
    // one.
    if (m_aperta)
        return;
    m_aperta = true;
    if (m_idNoleggio <= 0) {
        ui::MessageBox::critical(this, kTitle, QStringLiteral("ATTENZIONE!! NESSUN CONTRATTO SELEZIONATO"));
        // Closed once it is fully shown, so that a modal exec() returns at once.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    carica_conducenti();
}

void Ausiliare::impostaGriglia()
{
    // The shared driver-grid setup runs after the column count is set. Columns 7 to 11 then get
    // their own headings, plain-weight titles, left alignment and widths.
    m_grid->setCols(kCols);
    ui::impostaGrigliaConducenti(m_grid, false);
    auto *m = m_grid->grid();
    const std::pair<int, const char *> polizia[] = {{ColTipoDocumento, "Tipo doc. (Polizia)"},
                                                    {ColPatenteN, "Patente N."},
                                                    {ColDocumentoRilasciatoA, "Documento rilasciato a"},
                                                    {ColPatenteRilasciataA, "Patente rilasciata a"},
                                                    {ColCittadinanza, "Cittadinanza"}};
    for (const auto &[col, testo] : polizia) {
        m->setHeading(col, QString::fromUtf8(testo));
        m->setHeadingBold(col, false);
        m->setColumnAlignment(col, Qt::AlignLeft);
        // The document type and licence number get 1600 twips; the three longer texts get 2200.
        m_grid->setColWidthTwips(col, col == ColTipoDocumento || col == ColPatenteN ? 1600 : 2200);
    }
}

void Ausiliare::carica_conducenti()
{
    QList<Conducente> conducenti;
    try {
        // On a read error the message is shown and the grid keeps whatever it showed before.
        conducenti = rental::caricaConducenti(db(), m_idNoleggio);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE LEGGERE I CONDUCENTI:\n") + e.description());
        return;
    }
    // The texts are flat and row by row, kCols per driver, in Col order. For example, the second
    // driver's key lands at index 12 + 6 = 18.
    std::vector<QString> t;
    t.reserve(size_t(conducenti.size()) * kCols);
    for (const Conducente &c : conducenti) {
        // Column 0 stays empty for every row.
        t.emplace_back();
        t.push_back(c.cognomeNome.trimmed());
        t.push_back(c.dataNascita);
        t.push_back(c.luogo);
        t.push_back(c.tipoDoc);
        t.push_back(c.numero);
        t.push_back(QString::number(c.id));
        t.push_back(c.tipoDocumento);
        t.push_back(c.patenteN);
        t.push_back(c.documentoRilasciatoA);
        t.push_back(c.patenteRilasciataA);
        t.push_back(c.cittadinanza);
    }
    // Any open editor is dropped without being stored, and the delete button is hidden, because
    // the rows beneath them are replaced.
    m_editing = false;
    m_editor->hide();
    m_cancella->hide();
    m_grid->grid()->fill(int(conducenti.size()), kCols, std::move(t));
    impostaGriglia();
}

void Ausiliare::salva()
{
    // The save stops silently when any of the five top boxes is empty or holds only spaces. The
    // police boxes may stay empty.
    for (QLineEdit *box : m_text)
        if (box->text().trimmed().isEmpty())
            return;
    Conducente c;
    c.contratto = m_idNoleggio;
    c.cognomeNome = m_text[0]->text();
    c.dataNascita = m_text[1]->text();
    c.luogo = m_text[2]->text();
    c.tipoDoc = m_text[3]->text();
    c.numero = m_text[4]->text();
    c.tipoDocumento = m_tipoDocumento->currentData().toString();
    c.patenteN = m_patenteN->text();
    c.documentoRilasciatoA = m_documentoRilasciatoA->text();
    c.patenteRilasciataA = m_patenteRilasciataA->text();
    c.cittadinanza = m_cittadinanza->text();
    try {
        // A Refused carries a title, a message and the object name of a box. findChild() finds no
        // box when the name is empty or unknown, and then focus stays where it is.
        nuovoConducente(db(), c);
    } catch (const Refused &r) {
        ui::MessageBox::warning(this, r.title(), r.message());
        if (auto *box = findChild<QLineEdit *>(r.box()))
            box->setFocus();
        return;
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE SALVARE IL CONDUCENTE:\n") + e.description());
        return;
    }
    // The window closes after one save; the grid is not reloaded here.
    accept();
}

void Ausiliare::modific_Ausiliare(qint64 id, int riga)
{
    // Valid rows are 1 to rows() - 1, since row 0 is the heading. Errors from modificaConducente
    // are not caught here; they reach the caller, and chiudiEditor() catches both kinds.
    if (id <= 0 || riga < 1 || riga >= m_grid->rows())
        return;
    Conducente c;
    c.id = id;
    c.contratto = m_idNoleggio;
    c.cognomeNome = m_grid->textMatrix(riga, ColNome);
    c.dataNascita = m_grid->textMatrix(riga, ColNascita);
    c.luogo = m_grid->textMatrix(riga, ColLuogo);
    c.tipoDoc = m_grid->textMatrix(riga, ColTipoDoc);
    c.numero = m_grid->textMatrix(riga, ColNumero);
    c.tipoDocumento = m_grid->textMatrix(riga, ColTipoDocumento);
    c.patenteN = m_grid->textMatrix(riga, ColPatenteN);
    c.documentoRilasciatoA = m_grid->textMatrix(riga, ColDocumentoRilasciatoA);
    c.patenteRilasciataA = m_grid->textMatrix(riga, ColPatenteRilasciataA);
    c.cittadinanza = m_grid->textMatrix(riga, ColCittadinanza);
    rental::modificaConducente(db(), c);
}

void Ausiliare::mostraCancella(int riga)
{
    if (riga < 1 || riga >= m_grid->rows())
        return;
    // The key comes from the hidden column. A blank or non-numeric text gives 0, which cancella()
    // ignores.
    m_cancellaId = m_grid->textMatrix(riga, ColId).toLongLong();
    // visualRect() gives viewport coordinates, which match the button's parent.
    const QRect r = m_grid->visualRect(m_grid->grid()->index(riga - 1, 0));
    // 290 x 330 twips at the row's left edge.
    m_cancella->setGeometry(1, r.top(), ui::FlexGrid::twipsToPixels(290), ui::FlexGrid::twipsToPixels(330));
    m_cancella->show();
    m_cancella->raise();
}

void Ausiliare::cancella()
{
    // The id is 0 until a row is clicked, and again after a delete.
    if (m_cancellaId <= 0)
        return;
    // A pending edit is stored before the question is asked; otherwise the reload that follows the
    // delete would drop it.
    chiudiEditor();
    if (ui::MessageBox::question(this, QStringLiteral("Tarvio 1.1"),
                                 QStringLiteral("CONFERMI LA CANCELLAZIONE? \r"),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes)
        return;
    try {
        cancellaConducente(db(), m_cancellaId);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE CANCELLARE IL CONDUCENTE:\n") + e.description());
        return;
    }
    // The id is cleared so that a second press cannot target the deleted driver.
    m_cancellaId = 0;
    carica_conducenti();
}

// --- editing in the grid ---

void Ausiliare::apriEditor(const QString &iniziale, bool testoCella)
{
    // Nothing can be edited when editing is off or the grid holds only its heading row.
    if (!m_modifiche->isChecked() || m_grid->rows() <= 1)
        return;
    // The row is kept at 1 or more so the heading is never edited. The column is moved into 1 to
    // 11 and past the hidden key.
    const int riga = std::max(1, m_grid->row());
    const int col = colonnaModificabile(m_grid->col(), 1);
    // This runs while m_editing still describes any earlier edit. If the current cell changes, the
    // currentChanged handler stores that edit before the new one is recorded.
    m_grid->setCurrent(riga, col);
    const QModelIndex index = m_grid->grid()->index(riga - 1, col);
    m_grid->scrollTo(index);
    m_editRow = riga;
    m_editCol = col;
    m_editor->setGeometry(m_grid->visualRect(index));
    m_editor->setAlignment(col == ColNascita ? Qt::AlignRight : Qt::AlignLeft);
    // 32767 is QLineEdit's default maximum. Only the birth-date column is limited, to the 10
    // characters of "dd/mm/yyyy".
    m_editor->setMaxLength(col == ColNascita ? 10 : 32767);
    m_editor->setText(testoCella ? m_grid->textMatrix(riga, col) : iniziale);
    m_editor->deselect();
    m_editor->setCursorPosition(int(m_editor->text().size()));
    // m_editing becomes true only after the row and column are recorded, so a later FocusOut or
    // currentChanged closes this edit and not a stale one.
    m_editing = true;
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus();
}

void Ausiliare::chiudiEditor()
{
    if (!m_editing)
        return;
    // The flag is cleared before the editor is hidden and the write runs. The FocusOut caused by
    // hide() then cannot enter chiudiEditor() a second time.
    m_editing = false;
    // The platform's codes are capitals.
    const QString testo =
        m_editCol == ColTipoDocumento ? m_editor->text().trimmed().toUpper() : m_editor->text();
    m_editor->hide();
    const int riga = m_editRow;
    const int col = m_editCol;
    // The row may no longer exist if the grid was refilled while the editor was open.
    if (riga < 1 || riga >= m_grid->rows())
        return;
    const QString prima = m_grid->textMatrix(riga, col);
    // An unchanged text writes nothing to the database.
    if (testo == prima)
        return;
    // The cell is updated before the write because modific_Ausiliare() builds the whole driver
    // from the row's texts.
    m_grid->setTextMatrix(riga, col, testo);
    try {
        modific_Ausiliare(m_grid->textMatrix(riga, ColId).toLongLong(), riga);
    } catch (const Refused &r) {
        // The cell shows again what is stored: a value that was not written is never left on screen.
        m_grid->setTextMatrix(riga, col, prima);
        ui::MessageBox::warning(this, r.title(), r.message());
    } catch (const data::EngineError &e) {
        m_grid->setTextMatrix(riga, col, prima);
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE SALVARE LA MODIFICA:\n") + e.description());
    }
}

bool Ausiliare::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress && m_editing) {
            // Keys typed into the editor: Enter moves on and Escape is swallowed. Every other key
            // passes through to the editor.
            auto *e = static_cast<QKeyEvent *>(event);
            if (isEnter(e)) {
                // Enter takes the grid to the next column; leaving the cell stores it.
                const int riga = m_editRow;
                // For example, Enter in ColNumero (5) goes to 6, the hidden key, and so lands on
                // 7. Enter in ColCittadinanza (11) stays at 11, so the same cell stays current.
                const int col = colonnaModificabile(std::min(m_editCol + 1, kUltimaColonna), 1);
                chiudiEditor();
                m_grid->setCurrent(riga, col);
                m_grid->setFocus();
                return true;
            }
            if (e->key() == Qt::Key_Escape)
                return true; // Escape must not close the window with an edit pending
        }
        // Clicking anywhere else stores the edit. The filter returns false so the editor still
        // receives the event.
        if (event->type() == QEvent::FocusOut && m_editing)
            chiudiEditor();
        return false;
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        if (m_editing) {
            // Keys typed right after the one that opened the editor belong to the editor; one it
            // does not take comes back here and stops (the grid must not move under the editor).
            ui::passaAllEditor(m_editor, static_cast<QKeyEvent *>(event), m_passaTasto);
            return true;
        }
        if (m_modifiche->isChecked()) {
            const QChar c = ui::carattereDigitato(static_cast<QKeyEvent *>(event));
            // The editor opens only for a printable character and only when there is at least one
            // driver row.
            if (!c.isNull() && c.isPrint() && m_grid->rows() > 1) {
                // The editor opens empty and the key is typed into it, so that the birth-date column
                // takes only what a date box takes. The grid itself never sees the key.
                apriEditor(QString(), false);
                ui::passaAllEditor(m_editor, static_cast<QKeyEvent *>(event), m_passaTasto);
                return true;
            }
        }
    }
    // Everything not handled above keeps QDialog's usual event handling.
    return QDialog::eventFilter(watched, event);
}

void Ausiliare::reject()
{
    // Closing keeps what was typed in the cell editor.
    chiudiEditor();
    // The edit is stored before the base class closes the window.
    QDialog::reject();
}

} // namespace rental
