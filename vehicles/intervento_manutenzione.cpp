/*
 * A modal dialog that records, lists, filters and deletes the maintenance interventions of the
 * vehicle whose id sits in a hidden box. The constructor builds the entry boxes, the date-filter
 * row, the grid and the totals, then fills the type list. The interventions themselves are read in
 * showEvent, so the list is read again each time the dialog is shown. Saving passes the box texts
 * through maintenance::fromTexts and then insert; on success it clears the boxes and reloads the
 * grid and the type list. The cost box's edit check and its focus-out reformat share
 * m_lastAccepted and m_checkingCost.
 */
#include "vehicles/intervento_manutenzione.h"

#include "data/database.h"
#include "data/format.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"
#include "ui/routines.h"
#include "vehicles/maintenance_store.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace vehicles {

namespace {

const QString kTitle = QStringLiteral("Tarvio 1.1");
// Column layout of the grid: column 0 stays blank, and kColTipo, kColId and kColFine must match
// the order in which leggi_interventi pushes texts and popola_griglia sets headings.
constexpr int kCols = 7;
constexpr int kColTipo = 1;
constexpr int kColId = 5;
constexpr int kColFine = 6;

// Today's date in the format the list uses for dates; it is the default for the Data box at load
// and after each save.
QString today()
{
    return data::fmt::formatDate(QDate::currentDate());
}

QPushButton *dateButton(QWidget *parent, int index)
{
    // autoDefault is off so that a focused "..." button never becomes the dialog's default button,
    // which a press of Enter would click.
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QStringLiteral("Command5(%1)").arg(index));
    b->setToolTip(QStringLiteral("Calendario"));
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}

} // namespace

intervento_manutenzione::intervento_manutenzione(QWidget *parent, qint64 vehicleId, const QString &caption)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("intervento_manutenzione"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Manutenzione") : caption);
    setModal(true);
    resize(760, 520);

    // The id is held as text in a hidden box rather than a member, so an opener can change it
    // through vehicleIdBox before showing; vehicleId() reads it again on every call.
    m_vehicleId = new QLineEdit(QString::number(vehicleId), this);
    m_vehicleId->setObjectName(QStringLiteral("Label2"));
    m_vehicleId->setVisible(false);

    // --- entry boxes ---
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("Combo1"));
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("Text2(1)"));
    m_date->setMaxLength(10);
    m_fine = new QLineEdit(this);
    m_fine->setObjectName(QStringLiteral("Text2(4)"));
    m_fine->setMaxLength(10);
    m_fine->setPlaceholderText(QStringLiteral("un giorno"));
    m_fine->setToolTip(QStringLiteral("Ultimo giorno di fermo del veicolo: vuoto per il solo giorno "
                                      "dell'intervento"));
    m_cost = new QLineEdit(this);
    m_cost->setObjectName(QStringLiteral("Text2(2)"));
    m_cost->setMaxLength(10);
    m_cost->setAlignment(Qt::AlignRight);
    m_other = new QLineEdit(this);
    m_other->setObjectName(QStringLiteral("Text2(3)"));
    // Same limit that fromTexts enforces, so the box cannot hold a text the check would refuse for
    // length.
    m_other->setMaxLength(vehicles::maintenance::kMaxAltro);

    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(QStringLiteral("Intervento"), this), 0, 0);
    entry->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("Fino al"), this), 0, 3);
    entry->addWidget(new QLabel(QStringLiteral("Costo"), this), 0, 5);
    entry->addWidget(new QLabel(QStringLiteral("Altro"), this), 0, 6);
    entry->addWidget(m_type, 1, 0);
    entry->addWidget(m_date, 1, 1);
    auto *pickDate = dateButton(this, 0);
    entry->addWidget(pickDate, 1, 2);
    entry->addWidget(m_fine, 1, 3);
    auto *pickFine = dateButton(this, 3);
    entry->addWidget(pickFine, 1, 4);
    entry->addWidget(m_cost, 1, 5);
    entry->addWidget(m_other, 1, 6);
    entry->setColumnStretch(0, 3);
    entry->setColumnStretch(6, 3);

    auto *save = new QPushButton(QStringLiteral("Salva"), this);
    save->setObjectName(QStringLiteral("Command1(0)"));
    auto *close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("Command1(1)"));
    for (auto *b : {save, close})
        b->setAutoDefault(false);

    // --- date filter ---
    m_filter = new QCheckBox(QStringLiteral("Filtra per date"), this);
    m_filter->setObjectName(QStringLiteral("Check1"));
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("Text1(0)"));
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("Text1(1)"));
    for (auto *b : {m_from, m_to}) {
        b->setMaxLength(10);
        b->setFixedWidth(100);
    }
    m_search = new QPushButton(QStringLiteral("Cerca"), this);
    m_search->setObjectName(QStringLiteral("Command2"));
    m_search->setAutoDefault(false);
    // Cerca stays hidden until "Filtra per date" is ticked; the toggled handler shows and hides
    // it.
    m_search->setVisible(false);
    auto *pickFrom = dateButton(this, 1);
    auto *pickTo = dateButton(this, 2);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(m_filter);
    filterRow->addWidget(new QLabel(QStringLiteral("Dal"), this));
    filterRow->addWidget(m_from);
    filterRow->addWidget(pickFrom);
    filterRow->addWidget(new QLabel(QStringLiteral("Al"), this));
    filterRow->addWidget(m_to);
    filterRow->addWidget(pickTo);
    filterRow->addWidget(m_search);
    filterRow->addStretch();
    filterRow->addWidget(save);
    filterRow->addWidget(close);

    // --- list ---
    m_grid = new ui::FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("Label5"));
    m_total = new QLabel(data::Money().toCurrency(), this);
    m_total->setObjectName(QStringLiteral("Label6"));
    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("Numero Interventi"), this));
    totals->addWidget(m_count);
    totals->addSpacing(30);
    totals->addWidget(new QLabel(QStringLiteral("Spesa Totale"), this));
    totals->addWidget(m_total);
    totals->addStretch();

    auto *main = new QVBoxLayout(this);
    main->addLayout(entry);
    main->addLayout(filterRow);
    main->addWidget(m_grid, 1);
    main->addLayout(totals);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuMenu"));
    // Only the prefix: showMenu rebuilds this text with the type of the clicked row each time the
    // menu opens.
    m_deleteAction = m_menu->addAction(QStringLiteral("Cancella Intervento: "));
    m_deleteAction->setObjectName(QStringLiteral("mnuCancella"));

    // --- behaviour ---
    setupTypeBox();
    setupDateBox();
    setupCostBox();
    for (QWidget *w : std::initializer_list<QWidget *>{m_date, m_fine, m_cost, m_other, m_from, m_to}) {
        ui::coloraFocus(w);
        ui::enterComeTab(w);
    }
    ui::coloraFocus(m_type);
    ui::enterComeTab(m_type);

    connect(save, &QPushButton::clicked, this, &intervento_manutenzione::Salva_interventi);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QPushButton::clicked, this, &intervento_manutenzione::leggi_interventi);
    // Unticking reloads the full list at once; ticking only shows Cerca and leaves the current
    // list until it is pressed.
    connect(m_filter, &QCheckBox::toggled, this, [this](bool on) {
        m_search->setVisible(on);
        if (!on)
            leggi_interventi();
    });
    connect(pickDate, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 6); });
    connect(pickFine, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 3); });
    connect(pickFrom, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 7); });
    connect(pickTo, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 8); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, &intervento_manutenzione::showMenu);
    connect(m_deleteAction, &QAction::triggered, this, &intervento_manutenzione::cancella_intervento);

    // Form_Load
    m_date->setText(today());
    // Only headings and layout here; rows arrive when showEvent calls leggi_interventi.
    popola_griglia();
    accorpa_interventi();
}

qint64 intervento_manutenzione::vehicleId() const
{
    // toLongLong yields 0 for an empty or non-numeric box, so such text is read as vehicle 0.
    return m_vehicleId->text().trimmed().toLongLong();
}

void intervento_manutenzione::setupTypeBox()
{
    m_type->setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the list; the list comes only from
    // accorpa_interventi.
    m_type->setInsertPolicy(QComboBox::NoInsert);
    // Our own completion (completaCombo) replaces the combo's built-in one.
    m_type->setCompleter(nullptr);
    m_type->setMinimumWidth(180);
    QLineEdit *edit = m_type->lineEdit();

    // Letters A-Z only, upper-cased as typed; anything else beeps.
    ui::filtraTasti(m_type, ui::regole::maiuscolo(ui::regole::lettere()), true);
    // Backspace over a completed tail takes the last typed letter with it, otherwise the completion
    // would put the same tail straight back. Keys reach the combo first, which hands them to its line
    // edit without filters; a key sent to the line edit itself passes its own filter.
    auto backspace = [edit](QKeyEvent *e) {
        if (e->key() == Qt::Key_Backspace && edit->hasSelectedText() && edit->selectionStart() > 0)
            edit->setSelection(edit->selectionStart() - 1, 50);
        // Returning false lets the Backspace go on to the box, which deletes the widened
        // selection.
        return false;
    };
    ui::suTasto(m_type, backspace);
    ui::suTasto(edit, backspace);
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        // An emptied box stays empty: completing "" would put the first type back in it.
        if (!text.isEmpty())
            ui::completaCombo(m_type);
    });
}

void intervento_manutenzione::setupDateBox()
{
    // "dd/mm/yyyy" typed in order: digits where digits go, "/" after day and month.
    for (QLineEdit *box : {m_date, m_fine})
        ui::filtraTasti(box, ui::regole::data());
}

void intervento_manutenzione::setupCostBox()
{
    QLineEdit *box = m_cost;
    // Digits and the decimal comma, a beep for anything else; a second comma is left to
    // controllaImporto, which says why it is refused.
    ui::casellaImporto(box, {ui::PuntoImporto::Rifiuta, false, {}}, true);
    connect(box, &QLineEdit::textEdited, this, [this] {
        // Guard so the check does not run again while controllaImporto is still working on the
        // same edit.
        if (m_checkingCost)
            return;
        m_checkingCost = true;
        ui::controllaImporto(m_cost, m_lastAccepted);
        m_checkingCost = false;
    });
    // On leaving the box, a cost that parses is rewritten in Italian form and becomes the last
    // accepted text; text that does not parse is left as typed, and fromTexts refuses it on save.
    ui::allUscita(box, [this] {
        const QString t = m_cost->text().trimmed();
        if (t.isEmpty())
            return;
        if (const auto m = data::Money::parse(t)) {
            m_cost->setText(m->toItalian());
            m_lastAccepted = m_cost->text();
        }
    });
}

void intervento_manutenzione::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reading here rather than in the constructor picks up a vehicle id written into the hidden
    // box after construction.
    leggi_interventi();
}

void intervento_manutenzione::popola_griglia()
{
    auto *m = m_grid->grid();
    // Clears only when the column count is wrong, as on the first call. After leggi_interventi has
    // filled kCols columns this is skipped, so the rows just loaded survive the re-styling.
    if (m_grid->cols() != kCols)
        m->clear(kCols);
    m->setHeadings({QString(), QStringLiteral("Tipo Intervento"), QStringLiteral("Data Interv."),
                    QStringLiteral("Spesa"), QStringLiteral("Note"), QStringLiteral("ID"),
                    QStringLiteral("Fino al")});
    // Widths are in twips; columns 0 and ID get width 0 and stay out of sight, yet
    // cancella_intervento still reads the ID from its cell.
    static const int widths[kCols] = {0, 2600, 1300, 1600, 3800, 0, 1300};
    for (int c = 0; c < kCols; ++c)
        m_grid->setColWidthTwips(c, widths[c]);
    m->setColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    m->setColumnAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    m->setColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m->setColumnAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    m->setColumnAlignment(4, Qt::AlignLeft | Qt::AlignVCenter);
    m->setColumnAlignment(kColFine, Qt::AlignRight | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui::intestazioneGrassetto(m_grid);
}

void intervento_manutenzione::accorpa_interventi()
{
    // The typed text is saved and put back because clear() empties the edit text; the combo's
    // signals are blocked while the items are swapped.
    const QString typed = m_type->currentText();
    QStringList types;
    try {
        // On a database error types stays empty, so the box is cleared and keeps only the typed
        // text.
        types = vehicles::maintenance::distinctTypes(data::Database::shared());
    } catch (const data::EngineError &) {
        // The list only helps typing: without it the box still accepts a new type.
    }
    m_type->blockSignals(true);
    m_type->clear();
    m_type->addItems(types);
    m_type->setEditText(typed);
    m_type->blockSignals(false);
}

void intervento_manutenzione::leggi_interventi()
{
    namespace mt = vehicles::maintenance;
    QList<mt::Intervention> rows;
    try {
        if (m_filter->isChecked()) {
            // Nothing to do until both ends of the period are there; the previous list stays.
            if (m_from->text().trimmed().isEmpty() || m_to->text().trimmed().isEmpty())
                return;
            const QDate from = data::fmt::parseDate(m_from->text());
            const QDate to = data::fmt::parseDate(m_to->text());
            if (!from.isValid() || !to.isValid()) {
                ui::MessageBox::warning(
                    this, kTitle,
                    QStringLiteral("LE DATE DEL FILTRO NON SONO VALIDE: SCRIVERLE COME GG/MM/AAAA."));
                return;
            }
            rows = mt::listBetween(data::Database::shared(), vehicleId(), from, to);
        } else {
            rows = mt::list(data::Database::shared(), vehicleId());
        }
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE LEGGERE GLI INTERVENTI:\n") + e.description());
        return;
    }

    // Flat, row-major buffer of kCols texts per row; each row starts with an empty string for the
    // blank column 0.
    std::vector<QString> texts;
    texts.reserve(size_t(rows.size()) * kCols);
    for (const auto &i : rows) {
        texts.emplace_back();
        texts.push_back(i.tipo.trimmed());
        texts.push_back(data::fmt::formatDate(i.data));
        texts.push_back(i.costo.toCurrency());
        texts.push_back(i.altro);
        texts.push_back(QString::number(i.id));
        // Only a stop longer than its day says when it ends.
        texts.push_back(i.fine.isValid() && i.fine != i.data ? data::fmt::formatDate(i.fine) : QString());
    }
    m_grid->grid()->fill(int(rows.size()), kCols, std::move(texts));
    // Count and total come from the rows just shown, so with the filter on they cover only the
    // chosen period.
    const auto t = mt::totals(rows);
    m_count->setText(QString::number(t.count));
    m_total->setText(t.total.toCurrency());
    popola_griglia();
}

void intervento_manutenzione::Salva_interventi()
{
    const QString type = m_type->currentText();
    const QString cost = m_cost->text();
    // An empty type or cost returns with no message; every other check is done by fromTexts, which
    // supplies its own message.
    if (type.trimmed().isEmpty() || cost.trimmed().isEmpty())
        return;
    const auto check = vehicles::maintenance::fromTexts(vehicleId(), type, m_date->text(), cost,
                                                        m_other->text(), m_fine->text());
    if (!check.intervention) {
        ui::MessageBox::warning(this, kTitle, check.message);
        return;
    }
    try {
        vehicles::maintenance::insert(data::Database::shared(), *check.intervention);
    } catch (const vehicles::maintenance::Refused &r) {
        // The boxes keep what was typed: other dates may be chosen and saved again.
        ui::MessageBox::warning(this, kTitle, r.message());
        return;
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE SALVARE L'INTERVENTO:\n") + e.description());
        return;
    }
    // Reached only after a successful insert: the boxes reset, the date goes back to today, and
    // focus returns to the type for the next entry.
    m_type->setEditText(QString());
    m_cost->clear();
    m_lastAccepted.clear();
    m_other->clear();
    m_fine->clear();
    m_date->setText(today());
    m_type->setFocus();
    leggi_interventi();
    // The types are reloaded after the list so that a type used for the first time becomes
    // selectable.
    accorpa_interventi();
}

void intervento_manutenzione::showMenu(const QPoint &pos)
{
    const QModelIndex i = m_grid->indexAt(pos);
    if (i.isValid())
        m_grid->setCurrent(i.row() + 1, m_grid->col());
    const int row = m_grid->row();
    m_deleteAction->setText(QStringLiteral("Cancella Intervento: ") +
                            (row > 0 ? m_grid->textMatrix(row, kColTipo) : QString()));
    m_menu->exec(m_grid->viewport()->mapToGlobal(pos));
}

void intervento_manutenzione::cancella_intervento()
{
    // One row or fewer means only the heading is there, so there is nothing to delete.
    if (m_grid->rows() <= 1)
        return;
    int row = m_grid->row();
    // With no data row current, the first data row is taken, which is the newest intervention
    // given the list order.
    if (row < 1)
        row = 1;
    // The id comes from the hidden ID column; a cell that is not a number gives 0.
    const qint64 id = m_grid->textMatrix(row, kColId).toLongLong();
    if (ui::MessageBox::question(this, kTitle, QStringLiteral("CONFERMI LA CANCELLAZIONE? \r"),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes)
        return;
    try {
        vehicles::maintenance::remove(data::Database::shared(), id);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE CANCELLARE L'INTERVENTO:\n") + e.description());
        return;
    }
    // Only the list is reloaded: a type whose last intervention was deleted stays in the type box
    // until accorpa_interventi runs again.
    leggi_interventi();
}

} // namespace vehicles
