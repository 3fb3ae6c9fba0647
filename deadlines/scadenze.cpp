/*
 * Builds the modal contract search window: three tabs (period, plate, customer), each with its
 * inputs, a Cerca button and a grid laid out from the shared kColonne table. Each Cerca reads rows
 * through the deadline_store functions, turns a data::EngineError into an empty result, and hands
 * the rows to riempi. riempi fills the grid, re-applies the layout, enables "Vai" only when there
 * are rows, and reports an empty result. Going on to a contract reads the hidden contract-id
 * column of the current tab's grid, closes the dialog, then calls the callback stored by
 * setApriContratto. That callback is one static shared by every Scadenze. The constructor must
 * build the tabs before wiring the grids, because the tab builders are what fill m_griglie.
 */
#include "deadlines/scadenze.h"

#include "data/database.h"
#include "data/format.h"
#include "deadlines/deadline_store.h"
#include "ui/clessidra.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"
#include "ui/routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

namespace deadlines {

namespace {

// A function-local static holds the hand-over callback: it is built on first use, shared by every
// Scadenze window, and stays empty until setApriContratto stores one.
Scadenze::ApriContratto &apriContratto()
{
    static Scadenze::ApriContratto f;
    return f;
}

const Qt::Alignment kSinistra = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kDestra = Qt::AlignRight | Qt::AlignVCenter;

struct Colonna
{
    const char *intestazione;
    int larghezza; // twips; 0 = hidden
    Qt::Alignment allineamento;
};

// The one layout of the three result grids (popola_griglia).
const Colonna kColonne[NumColonne] = {
    {"", 250, kSinistra},
    {"Cliente", 2400, kSinistra},
    {"Via", 2200, kSinistra},
    {"Telefono", 1400, kSinistra},
    {"Cellulare", 1400, kSinistra},
    {"Data Uscita", 1200, kDestra},
    {"Ora Uscita", 1000, kDestra},
    {"Tipo Veicolo", 0, kSinistra},
    {"Marca", 1400, kSinistra},
    {"Modello", 1400, kSinistra},
    {"Targa", 1200, kSinistra},
    {"Data Ora Rientro Pattuito", 2300, kDestra},
    {"", 0, kSinistra},
    {"", 0, kSinistra},
    {"", 0, kSinistra},
};

// Data rows are drawn taller than the heading.
constexpr int kAltezzaRiga = 500;

using ui::Clessidra;

// Today in the application's date format; the constructor puts it in both period boxes, so the
// first period search covers today only.
QString oggi()
{
    return data::fmt::formatDate(QDate::currentDate());
}

QPushButton *pulsante(const QString &testo, const QString &nome, QWidget *parent)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    // With no button set to auto-default, Enter typed in a box or list does not press Cerca,
    // Chiudi or any other button of the dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

void Scadenze::setApriContratto(ApriContratto apri)
{
    // The callback replaces any earlier one; every window opened afterwards uses the new one.
    apriContratto() = std::move(apri);
}

Scadenze::Scadenze(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Scadenze"));
    setWindowTitle(QStringLiteral("Ricerca Scadenze contratti"));
    setModal(true);
    resize(900, 560);

    m_schede = new QTabWidget(this);
    m_schede->setObjectName(QStringLiteral("SSTab1"));
    // Each tab builder also stores its grid in m_griglie at the index of its tab, so the grid loop
    // below and punta_a_contratto find grid i under tab i.
    m_schede->addTab(schedaPeriodo(), QStringLiteral(" Ricerca Per data"));
    m_schede->addTab(schedaTarga(), QStringLiteral(" Ricerca per targa"));
    m_schede->addTab(schedaCliente(), QStringLiteral(" Ricerca per Cliente"));

    m_vai = pulsante(QStringLiteral("Vai al contratto completo"), QStringLiteral("Command2"), this);
    // Stays disabled until a search returns at least one row (see riempi).
    m_vai->setEnabled(false);
    auto *chiudi = pulsante(QStringLiteral("Chiudi"), QStringLiteral("Command3"), this);
    auto *sotto = new QHBoxLayout;
    sotto->addWidget(m_vai);
    sotto->addStretch();
    sotto->addWidget(chiudi);

    auto *main = new QVBoxLayout(this);
    main->addWidget(m_schede, 1);
    main->addLayout(sotto);

    connect(m_vai, &QPushButton::clicked, this, &Scadenze::punta_a_contratto);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    // On every grid a double click does what "Vai al contratto completo" does, and a heading click
    // sorts by that column under a wait cursor.
    for (ui::FlexGrid *g : m_griglie) {
        connect(g, &ui::FlexGrid::rowDoubleClicked, this, [this] { punta_a_contratto(); });
        connect(g, &ui::FlexGrid::headingClicked, this, [g](int col) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ui::ordinaGriglia(col, g, false);
            QApplication::restoreOverrideCursor();
        });
    }

    // Form_Load: today's period, fresh lists, the first tab.
    m_da->setText(oggi());
    m_a->setText(oggi());
    // Needs m_targa and m_cliente, which exist only once schedaTarga and schedaCliente have run
    // above.
    leggi_clienti();
    m_schede->setCurrentIndex(0);
}

ui::FlexGrid *Scadenze::nuovaGriglia(const QString &nome, QWidget *parent)
{
    auto *g = new ui::FlexGrid(parent);
    g->setObjectName(nome);
    // The layout goes on the empty grid at once, so headings and widths show before any search.
    popola_griglia(g);
    return g;
}

QComboBox *Scadenze::nuovaLista(const QString &nome, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr); // completaCombo completes instead
    c->setMinimumWidth(260);
    // textEdited fires only on the operator's typing, not on programmatic changes. An edit that
    // empties the box, such as deleting the last character, skips completion.
    connect(c->lineEdit(), &QLineEdit::textEdited, this, [c](const QString &text) {
        if (!text.isEmpty())
            ui::completaCombo(c);
    });
    ui::coloraFocus(c);
    return c;
}

QWidget *Scadenze::schedaPeriodo()
{
    auto *w = new QWidget(this);
    m_da = new QLineEdit(w);
    m_da->setObjectName(QStringLiteral("Text1(0)"));
    m_a = new QLineEdit(w);
    m_a->setObjectName(QStringLiteral("Text1(1)"));
    // The period boxes take a typed day as well as the picker's; Cerca names a box that holds none.
    for (QLineEdit *e : {m_da, m_a}) {
        e->setMaxLength(10);
        e->setFixedWidth(100);
        ui::casellaData(e);
    }
    auto *pickDa = pulsante(QStringLiteral("..."), QStringLiteral("Command4(0)"), w);
    auto *pickA = pulsante(QStringLiteral("..."), QStringLiteral("Command4(1)"), w);
    for (QPushButton *b : {pickDa, pickA}) {
        b->setToolTip(QStringLiteral("Calendario"));
        b->setFixedWidth(28);
    }
    // The date picker writes the chosen day into the box its number names.
    connect(pickDa, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 16); });
    connect(pickA, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 17); });
    m_attivoPeriodo = new QCheckBox(QStringLiteral("Contratto attivo"), w);
    m_attivoPeriodo->setObjectName(QStringLiteral("Check3"));
    m_ritiri = new QCheckBox(QStringLiteral("Ritiri prenotati"), w);
    m_ritiri->setObjectName(QStringLiteral("Check4"));
    m_ritiri->setToolTip(QStringLiteral("Le prenotazioni attive con il ritiro nel periodo"));
    // Bookings are neither active nor returned contracts.
    connect(m_ritiri, &QCheckBox::toggled, m_attivoPeriodo, &QWidget::setDisabled);
    auto *cerca = pulsante(QStringLiteral("Cerca"), QStringLiteral("Command1(0)"), w);
    connect(cerca, &QPushButton::clicked, this, &Scadenze::carica_contratti_in_scadenza);
    // Index 0 matches the period tab's index; punta_a_contratto relies on this.
    m_griglie[0] = nuovaGriglia(QStringLiteral("MSFlexGrid1"), w);

    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Da data"), w));
    riga->addWidget(m_da);
    riga->addWidget(pickDa);
    riga->addSpacing(16);
    riga->addWidget(new QLabel(QStringLiteral("a data"), w));
    riga->addWidget(m_a);
    riga->addWidget(pickA);
    riga->addSpacing(16);
    riga->addWidget(m_attivoPeriodo);
    riga->addWidget(m_ritiri);
    riga->addStretch();
    riga->addWidget(cerca);
    auto *l = new QVBoxLayout(w);
    l->addLayout(riga);
    l->addWidget(m_griglie[0], 1);
    return w;
}

QWidget *Scadenze::schedaTarga()
{
    auto *w = new QWidget(this);
    m_targa = nuovaLista(QStringLiteral("Combo1(0)"), w);
    // Plates are written in capitals: each letter is upper-cased before the box takes it, so the
    // completion sees the capital.
    ui::filtraTasti(m_targa, ui::regole::maiuscolo([](const ui::Digitato &d) { return d.carattere; }));
    m_attivoTarga = new QCheckBox(QStringLiteral("Contratto attivo"), w);
    m_attivoTarga->setObjectName(QStringLiteral("Check2"));
    auto *cerca = pulsante(QStringLiteral("Cerca"), QStringLiteral("Command1(1)"), w);
    connect(cerca, &QPushButton::clicked, this, &Scadenze::carica_contratti_per_targa);
    // Index 1 matches the plate tab's index.
    m_griglie[1] = nuovaGriglia(QStringLiteral("MSFlexGrid2(0)"), w);

    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Targa"), w));
    riga->addWidget(m_targa);
    riga->addSpacing(16);
    riga->addWidget(m_attivoTarga);
    riga->addStretch();
    riga->addWidget(cerca);
    auto *l = new QVBoxLayout(w);
    l->addLayout(riga);
    l->addWidget(m_griglie[1], 1);
    return w;
}

QWidget *Scadenze::schedaCliente()
{
    auto *w = new QWidget(this);
    m_cliente = nuovaLista(QStringLiteral("Combo1(1)"), w);
    m_inEssere = new QCheckBox(QStringLiteral("In essere"), w);
    m_inEssere->setObjectName(QStringLiteral("Check1"));
    // Both states list the same contracts: say so where the operator looks, not only here.
    m_inEssere->setToolTip(
        QStringLiteral("Spuntata o no, la ricerca elenca i contratti in essere del cliente."));
    auto *cerca = pulsante(QStringLiteral("Cerca"), QStringLiteral("Command1(2)"), w);
    connect(cerca, &QPushButton::clicked, this, &Scadenze::carica_contratti_per_cliente);
    // Index 2 matches the customer tab's index.
    m_griglie[2] = nuovaGriglia(QStringLiteral("MSFlexGrid2(1)"), w);

    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Cliente"), w));
    riga->addWidget(m_cliente);
    riga->addSpacing(16);
    riga->addWidget(m_inEssere);
    riga->addStretch();
    riga->addWidget(cerca);
    auto *l = new QVBoxLayout(w);
    l->addLayout(riga);
    l->addWidget(m_griglie[2], 1);
    return w;
}

void Scadenze::popola_griglia(ui::FlexGrid *grid)
{
    auto *m = grid->grid();
    // Only a grid whose column count is not 15 is passed to clear. A grid that riempi has just
    // filled with 15 columns keeps its rows while headings, alignment and widths are set again.
    if (grid->cols() != NumColonne)
        m->clear(NumColonne);
    for (int c = 0; c < NumColonne; ++c) {
        m->setHeading(c, QString::fromLatin1(kColonne[c].intestazione));
        m->setColumnAlignment(c, kColonne[c].allineamento);
        grid->setColWidthTwips(c, kColonne[c].larghezza);
    }
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Data rows get the 500-twip height converted to pixels; the heading keeps its own size.
    grid->verticalHeader()->setDefaultSectionSize(ui::FlexGrid::twipsToPixels(kAltezzaRiga));
}

void Scadenze::leggi_clienti()
{
    QStringList targhe, clienti;
    try {
        targhe = deadlines::targhe(data::Database::shared());
        clienti = deadlines::clienti(data::Database::shared());
    } catch (const data::EngineError &) {
        // The lists only help typing: the searches still take what is typed.
    }
    // Each list is paired with its read result. Signals are blocked while the list is cleared and
    // refilled, so the rebuild triggers no handlers. A non-empty list starts on its first, lowest
    // entry.
    for (auto [combo, voci] : {std::pair{m_targa, &targhe}, std::pair{m_cliente, &clienti}}) {
        combo->blockSignals(true);
        combo->clear();
        combo->addItems(*voci);
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
        combo->blockSignals(false);
    }
}

void Scadenze::riempi(ui::FlexGrid *grid, Righe &&righe)
{
    // The row count is read before the cells are moved into the grid's model.
    const int n = righe.righe;
    grid->grid()->fill(n, NumColonne, std::move(righe.celle));
    // The layout is applied again after fill, so the new rows keep the headings, alignment and
    // widths of kColonne.
    popola_griglia(grid);
    // An empty result leaves "Vai" off, shows the message and sets no current cell.
    m_vai->setEnabled(n > 0);
    if (n == 0) {
        ui::MessageBox::information(this, QStringLiteral("CONTRATTO"),
                                    QStringLiteral("NESSUNA ELEMENTO TROVATO!"));
        return;
    }
    // Row 0 is the heading, so (1, 1) is the customer cell of the first data row.
    grid->setCurrent(1, 1);
}

void Scadenze::carica_contratti_in_scadenza()
{
    // Each box is checked in turn, "Da data" first. For example, "abc" in "a data" fails to parse
    // and gives an invalid date: the warning names that box, and its text is selected for
    // retyping. Nothing is searched until both parse.
    const QDate da = data::fmt::parseDate(m_da->text());
    const QDate a = data::fmt::parseDate(m_a->text());
    for (auto [box, d, nome] :
         {std::tuple{m_da, da, QStringLiteral("Da data")}, std::tuple{m_a, a, QStringLiteral("a data")}}) {
        if (d.isValid())
            continue;
        ui::MessageBox::warning(
            this, windowTitle(),
            QStringLiteral("ATTENZIONE!! \"%1\" NON E' UNA DATA VALIDA (GG/MM/AAAA)").arg(nome));
        box->setFocus();
        box->selectAll();
        return;
    }
    // With "Ritiri prenotati" ticked, the bookings search runs and the disabled "Contratto attivo"
    // box is not read.
    const bool ritiri = m_ritiri->isChecked();
    Righe r;
    try {
        // Lives only for the read and ends with the try block, even when the read throws.
        Clessidra c;
        r = ritiri ? deadlines::ritiriPrenotati(data::Database::shared(), da, a)
                   : deadlines::contrattiInScadenza(data::Database::shared(), da, a,
                                                    m_attivoPeriodo->isChecked());
    } catch (const data::EngineError &) {
        // A failed read ends the search with what was read: nothing.
    }
    // After a failed read, r is still a default Righe with zero rows, so riempi shows the "nothing
    // found" message.
    riempi(m_griglie[0], std::move(r));
    // A booking has no contract to go on to yet.
    if (ritiri)
        m_vai->setEnabled(false);
}

void Scadenze::carica_contratti_per_targa()
{
    Righe r;
    try {
        Clessidra c;
        // The text in the box is searched as typed, whether or not it is one of the listed plates.
        r = deadlines::contrattiPerTarga(data::Database::shared(), m_targa->currentText(),
                                         m_attivoTarga->isChecked());
    } catch (const data::EngineError &) {
    }
    // A failed read reaches here with zero rows, like an empty search.
    riempi(m_griglie[1], std::move(r));
}

void Scadenze::carica_contratti_per_cliente()
{
    Righe r;
    try {
        Clessidra c;
        r = deadlines::contrattiPerCliente(data::Database::shared(), m_cliente->currentText(),
                                           m_inEssere->isChecked());
    } catch (const data::EngineError &) {
    }
    // Like the plate search, a failed read shows as "nothing found".
    riempi(m_griglie[2], std::move(r));
}

void Scadenze::punta_a_contratto()
{
    // The current tab's index selects its grid, because tab i holds m_griglie[i].
    ui::FlexGrid *grid = m_griglie[size_t(m_schede->currentIndex())];
    // Only the heading row is present: there is nothing to open.
    if (grid->rows() <= 1)
        return;
    // With no current row, or with the heading current, the first data row is used.
    const int row = grid->row() >= 1 ? grid->row() : 1;
    // An empty or non-numeric cell converts to 0, so a row with no contract stops at the check
    // below.
    const qint64 id = grid->textMatrix(row, ColIdNoleggio).toLongLong();
    if (id <= 0)
        return;
    // This window closes first; the list then opens over the window that opened this one.
    QWidget *sopra = parentWidget();
    done(QDialog::Accepted);
    // The dialog has already closed as accepted. If no callback was set, the empty function tests
    // false and nothing opens.
    if (const ApriContratto apri = apriContratto())
        apri(sopra, id);
}

} // namespace deadlines
