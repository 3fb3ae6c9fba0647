/*
 * A modal window that pairs a customer with a vehicle and opens a new contract for them. Each half
 * has a search box, a Cerca button and a grid. Enter in a box clicks that half's button, which
 * refills its grid. Any move of a grid's current row copies the row's id into a hidden label and
 * its main fields into a banner. For vehicles, each move or click also asks the database whether
 * the vehicle is engaged, and Conferma contratto is enabled only when it is free. conferma checks
 * again before running the contract window, then refreshes the vehicles and may close itself to
 * open the contract list.
 */
#include "rental/collega.h"

#include "data/database.h"
#include "rental/contract_store.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/griglia_modello.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace rental {

namespace {

// Title of the message boxes in this window.
const QString kTitle = QStringLiteral("Tarvio 1.1");
// Column counts of the shared grid models. They size the width tables in costruisciGriglie.
constexpr int kColsClienti = NumColonneClienti;
constexpr int kColsVeicoli = NumColonneVeicoli;
// Index of each half in m_cerca, m_grid, m_id and m_banner.
constexpr int kClienti = 0;
constexpr int kVeicoli = 1;

const data::Database &db()
{
    return data::Database::shared();
}

// Builds the label that names the chosen customer or vehicle: bold white text on the given colour,
// wrapping, at least 260 pixels wide.
QLabel *banner(QWidget *parent, const char *name, const QColor &background)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setMargin(4);
    l->setMinimumWidth(260);
    l->setWordWrap(true);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf8(name));
    // Enter belongs to the search boxes, never to a default button.
    b->setAutoDefault(false);
    return b;
}

// The rows in one go with painting suspended, then the first row chosen and the focus to the grid.
void riempi(ui::FlexGrid *g, Griglia &&righe)
{
    g->setUpdatesEnabled(false);
    riempiModello(*g->grid(), std::move(righe));
    g->setUpdatesEnabled(true);
    // Choosing the first row here is what makes the first customer and vehicle the opening choice.
    ui::selezionaPrimaRiga(g);
}

// Resets a grid to as many columns as headings, gives each column its width, aligns the listed
// column indices right and the others left, all vertically centred. widths must hold at least
// headings.size() entries.
void layoutGrid(ui::FlexGrid *g, const QStringList &headings, const int *widths,
                const QList<int> &rightAligned)
{
    auto *m = g->grid();
    m->clear(int(headings.size()));
    m->setHeadings(headings);
    for (int c = 0; c < headings.size(); ++c) {
        g->setColWidthTwips(c, widths[c]);
        m->setColumnAlignment(c,
                              (rightAligned.contains(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui::intestazioneGrassetto(g);
}

} // namespace

// Builds the two halves, the pairing frame and the buttons, connects the behaviour, and then lists
// all customers and vehicles.
Collega::Collega(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Collega"));
    setWindowTitle(QStringLiteral("Noleggia"));
    setModal(true);
    resize(1000, 700);

    auto *main = new QVBoxLayout(this);
    QFont heading = font();
    heading.setBold(true);
    // Headings use 1.3 times the window's font size.
    heading.setPointSizeF(heading.pointSizeF() * 1.3);

    // --- the two halves: heading, search row, grid ---
    struct Half
    {
        const char *heading;
        const char *label;
        const char *command;
        QColor focus;
    };
    // For each half: the heading, the search hint, the button's object name and the focus colour
    // of its search box.
    const Half halves[2] = {
        {"Cliente", "Cerca Cliente (Cognome nome, Cellulare)", "Command3", ui::vbColor(12632319)},
        {"Veicolo", "Cerca Veicolo (Marca,Modello,Targa)", "Command4", ui::vbColor(0xC0FFC0)},
    };
    // The two Cerca buttons are kept only for the connections made below.
    std::array<QPushButton *, 2> cerca{};
    for (int i = 0; i < 2; ++i) {
        auto *title = new QLabel(QString::fromUtf8(halves[i].heading), this);
        title->setFont(heading);
        m_cerca[i] = new QLineEdit(this);
        m_cerca[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        cerca[i] = button(this, halves[i].command, QStringLiteral("Cerca"));
        auto *row = new QHBoxLayout;
        row->addWidget(title);
        row->addSpacing(20);
        row->addWidget(new QLabel(QString::fromUtf8(halves[i].label), this));
        row->addWidget(m_cerca[i], 1);
        row->addWidget(cerca[i]);
        main->addLayout(row);
        m_grid[i] = new ui::FlexGrid(this);
        m_grid[i]->setObjectName(QStringLiteral("MSFlexGrid1(%1)").arg(i));
        main->addWidget(m_grid[i], 1);
        ui::coloraFocus(m_cerca[i], halves[i].focus);
    }

    // --- the pairing frame, the option and the buttons ---
    auto *frame = new QGroupBox(QStringLiteral("Collega Cliente---Veicoli"), this);
    auto *pair = new QGridLayout(frame);
    m_banner[kClienti] = banner(frame, "Label2(0)", QColor(0x80, 0, 0));
    m_banner[kVeicoli] = banner(frame, "Label2(1)", QColor(0, 0x80, 0x80));
    pair->addWidget(new QLabel(QStringLiteral("Cliente"), frame), 0, 0, Qt::AlignCenter);
    pair->addWidget(new QLabel(QStringLiteral("Collega"), frame), 0, 1, Qt::AlignCenter);
    pair->addWidget(new QLabel(QStringLiteral("Veicolo"), frame), 0, 2, Qt::AlignCenter);
    pair->addWidget(m_banner[kClienti], 1, 0);
    auto *line = new QFrame(frame);
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(2);
    pair->addWidget(line, 1, 1);
    pair->addWidget(m_banner[kVeicoli], 1, 2);
    pair->setColumnStretch(0, 3);
    pair->setColumnStretch(1, 1);
    pair->setColumnStretch(2, 3);
    // The hidden labels hold the chosen ids. Their initial "?" converts to 0, and conferma does
    // nothing with a zero id.
    for (int i = 0; i < 2; ++i) {
        m_id[i] = new QLabel(QStringLiteral("?"), frame);
        m_id[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        m_id[i]->hide();
    }

    m_vaiAlContratto = new QCheckBox(QStringLiteral("Alla Conferma vai direttamente al contratto"), this);
    m_vaiAlContratto->setObjectName(QStringLiteral("Check1"));
    m_conferma = button(this, "Command1", QStringLiteral("Conferma contratto"));
    // Off until a free vehicle is chosen (an empty fleet never offers it).
    m_conferma->setEnabled(false);
    auto *chiudi = button(this, "Command2", QStringLiteral("&Chiudi"));
    auto *side = new QVBoxLayout;
    side->addWidget(m_vaiAlContratto);
    side->addWidget(m_conferma);
    side->addWidget(chiudi);
    side->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(frame, 1);
    bottom->addLayout(side);
    main->addLayout(bottom);

    // The grids get their columns after they are created and before the first search fills them.
    costruisciGriglie();

    // --- behaviour ---
    connect(cerca[kClienti], &QPushButton::clicked, this, [this] { cerca_ana(m_cerca[kClienti]->text()); });
    connect(cerca[kVeicoli], &QPushButton::clicked, this,
            [this] { carica_Veicoli(m_cerca[kVeicoli]->text()); });
    for (int i = 0; i < 2; ++i) {
        // The key filter clicks the half's Cerca button on Return or Enter and returns true to
        // consume the key; any other key returns false and passes through.
        ui::suTasto(m_cerca[i], [b = cerca[i]](QKeyEvent *e) {
            if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
                return false;
            b->click();
            return true;
        });
    }
    connect(m_conferma, &QPushButton::clicked, this, &Collega::conferma);
    // Chiudi closes the window as rejected.
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);

    // The choice follows the current row however it moves: mouse, keyboard, a new search, a sort.
    connect(m_grid[kClienti]->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) {
                if (now.isValid())
                    selezionaCliente();
            });
    // Moving through the vehicles with the keyboard must say whether the vehicle reached is free,
    // exactly as a click does: otherwise "Conferma contratto" could still be on from a free vehicle
    // while the banner already names one out on a rental.
    connect(m_grid[kVeicoli]->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) {
                if (!now.isValid())
                    return;
                selezionaVeicolo();
                controllaDisponibilita();
            });
    // A click also checks availability again, even when it lands on the current row and no row
    // change is signalled.
    connect(m_grid[kClienti], &QAbstractItemView::clicked, this, [this] {
        selezionaCliente();
        controllaDisponibilita();
    });
    connect(m_grid[kVeicoli], &QAbstractItemView::clicked, this, [this] {
        selezionaVeicolo();
        controllaDisponibilita();
    });
    // A heading click sorts the grid it belongs to by that column.
    for (int i = 0; i < 2; ++i)
        connect(m_grid[i], &ui::FlexGrid::headingClicked, this,
                [this, i](int col) { ordina(m_grid[i], col); });

    // Opening: everything listed, the first customer and the first vehicle chosen, the availability of
    // that vehicle known.
    cerca_ana(QString());
    carica_Veicoli(QString());
    // Checked once more so the button matches the first vehicle whether or not filling the grid
    // signalled a row change.
    controllaDisponibilita();
}

Collega::~Collega() = default;

// The stored callback is run by conferma after this window closes, only when the option is
// checked. It may be left empty.
void Collega::setApriElencoContratti(std::function<void()> apri)
{
    m_apriElenco = std::move(apri);
}

// Fifteen customer widths and twelve vehicle widths, one for each heading. The right-aligned
// columns are the birth date for customers, and the year, km, arrival date and id for vehicles.
void Collega::costruisciGriglie()
{
    static const int wClienti[kColsClienti] = {200, 2900, 2700, 2000, 1600, 1600, 0, 0,
                                               0,   1300, 0,    0,    0,    2200, 0};
    layoutGrid(m_grid[kClienti],
               {QString(), QStringLiteral("Cliente"), QStringLiteral("Via"), QStringLiteral("Città"),
                QStringLiteral("Telefono"), QStringLiteral("Cellulare"), QString(), QString(), QString(),
                QStringLiteral("Nato/a il"), QString(), QString(), QString(), QStringLiteral("Codice Fisc."),
                QStringLiteral("ID")},
               wClienti, {CliNatoIl});
    static const int wVeicoli[kColsVeicoli] = {0,    1700, 1800, 1800, 1500, 800,
                                               1300, 1800, 2400, 1500, 0,    3300};
    layoutGrid(m_grid[kVeicoli],
               {QStringLiteral("ID_rel"), QStringLiteral("Tipo Veicolo"), QStringLiteral("Marca"),
                QStringLiteral("Modello"), QStringLiteral("Targa"), QStringLiteral("Anno"),
                QStringLiteral("Km Percor"), QStringLiteral("Notes"), QStringLiteral("Altro"),
                QStringLiteral("Data Arrivo"), QStringLiteral("Id"), QStringLiteral("Prenotazioni")},
               wVeicoli, {VeiAnno, VeiKm, VeiDataArrivo, VeiId});
}

// Empty text lists every customer. On a database error the grid keeps its previous rows, and the
// current choice stays.
void Collega::cerca_ana(const QString &testo)
{
    Griglia clienti;
    try {
        clienti = rental::cercaClienti(db(), testo);
    } catch (const data::EngineError &e) {
        ui::MessageBox::information(this, kTitle,
                                    QStringLiteral("NESSUNA OPERAZIONE EFFETTUATA!\n") + e.description());
        return;
    }
    riempi(m_grid[kClienti], std::move(clienti));
}

// Same as cerca_ana for vehicles. After filling, it moves the booking column next to the plate.
void Collega::carica_Veicoli(const QString &testo)
{
    Griglia veicoli;
    try {
        veicoli = rental::cercaVeicoli(db(), testo);
    } catch (const data::EngineError &) {
        ui::MessageBox::information(this, QStringLiteral("SCADENZE"),
                                    QStringLiteral("NESSUNA OPERAZIONE EFFETTUATA!"));
        return;
    }
    riempi(m_grid[kVeicoli], std::move(veicoli));
    // The next booking is what the operator pairing a vehicle must see: right after the plate, not
    // past the right edge of the window.
    QHeaderView *h = m_grid[kVeicoli]->horizontalHeader();
    // The booking column is moved only when it is not already at visual position VeiTarga + 1, so
    // repeated searches leave it where it is.
    if (h->visualIndex(VeiPrenotato) != VeiTarga + 1)
        h->moveSection(h->visualIndex(VeiPrenotato), VeiTarga + 1);
}

// Copies the current row's id into the hidden label and writes the name, street and city, joined
// by ", " and in capitals, into the banner.
void Collega::selezionaCliente()
{
    auto *g = m_grid[kClienti];
    const int r = g->row();
    if (r < 1)
        return;
    m_id[kClienti]->setText(g->textMatrix(r, CliId));
    m_banner[kClienti]->setText(
        QStringList{g->textMatrix(r, CliCliente), g->textMatrix(r, CliVia), g->textMatrix(r, CliCitta)}
            .join(QStringLiteral(", "))
            .toUpper());
}

void Collega::selezionaVeicolo()
{
    auto *g = m_grid[kVeicoli];
    const int r = g->row();
    if (r < 1)
        return;
    m_id[kVeicoli]->setText(g->textMatrix(r, VeiId));
    // The vehicle's km are kept for apriNuovo. Non-numeric text gives 0.
    m_kmVeicolo = g->textMatrix(r, VeiKm).toLongLong();
    m_banner[kVeicoli]->setText(QStringList{g->textMatrix(r, VeiTipo), g->textMatrix(r, VeiMarca),
                                            g->textMatrix(r, VeiModello), g->textMatrix(r, VeiTarga)}
                                    .join(QStringLiteral(", "))
                                    .toUpper());
}

// A database error counts as not free, so the button is switched off. Without a current row the
// button keeps its state.
void Collega::controllaDisponibilita()
{
    auto *g = m_grid[kVeicoli];
    const int r = g->row();
    if (r < 1)
        return;
    bool libero = false;
    try {
        libero = !veicoloImpegnato(db(), g->textMatrix(r, VeiId).toLongLong());
    } catch (const data::EngineError &) {
        // Not known to be free: not offered.
    }
    m_conferma->setEnabled(libero);
}

void Collega::ordina(ui::FlexGrid *grid, int col)
{
    // The wait cursor is shown only while the sort runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui::ordinaGriglia(col, grid, false);
    QApplication::restoreOverrideCursor();
    // The row under the cursor now holds another record: it becomes the choice, as a click makes it.
    if (grid == m_grid[kClienti])
        selezionaCliente();
    else
        selezionaVeicolo();
    controllaDisponibilita();
}

// The button is switched off after the reload, whatever the first listed vehicle is, so the
// operator must choose again after a saved contract.
void Collega::aggiornaDopoContratto()
{
    carica_Veicoli(m_cerca[kVeicoli]->text());
    m_conferma->setEnabled(false);
}

// Reloads the vehicles and makes idVeicolo the current row again if it is still listed. If it is
// gone, the row chosen by the reload stays, and the banner and button follow that row.
void Collega::aggiornaSenzaContratto(qint64 idVeicolo)
{
    carica_Veicoli(m_cerca[kVeicoli]->text());
    auto *g = m_grid[kVeicoli];
    const QString chiave = QString::number(idVeicolo);
    for (int r = 1; r < g->rows(); ++r) {
        if (g->textMatrix(r, VeiId) != chiave)
            continue;
        // Column VeiTarga only places the cursor inside the found row.
        g->setCurrent(r, VeiTarga);
        break;
    }
    selezionaVeicolo();
    controllaDisponibilita();
}

// Checks in order: the ids and the button state, engagement in a rental, being free to leave now,
// and only then the contract window.
void Collega::conferma()
{
    const qint64 idCliente = m_id[kClienti]->text().toLongLong();
    const qint64 idVeicolo = m_id[kVeicoli]->text().toLongLong();
    // A zero id, which the initial "?" label gives, or a disabled button ends here, so nothing
    // opens without a vehicle found free.
    if (idCliente <= 0 || idVeicolo <= 0 || !m_conferma->isEnabled())
        return;
    // Another desk may have rented the vehicle since it was chosen here.
    bool impegnato = false;
    try {
        impegnato = veicoloImpegnato(db(), idVeicolo);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE LEGGERE IL VEICOLO:\n") + e.description());
        return;
    }
    if (impegnato) {
        ui::MessageBox::warning(this, kTitle,
                                QStringLiteral("IL VEICOLO E' GIA' IMPEGNATO IN UN ALTRO NOLEGGIO!"));
        // After finding an engagement, the list is reloaded and the button forced off.
        carica_Veicoli(m_cerca[kVeicoli]->text());
        m_conferma->setEnabled(false);
        return;
    }
    // Not engaged, but perhaps promised to someone for now or kept in the workshop: it cannot leave.
    // A booking ahead lets it go (the contract window checks the agreed return against it).
    data::impegni::Esito partenza;
    try {
        partenza = liberoPerPartire(db(), idVeicolo, QDateTime::currentDateTime());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE LEGGERE IL VEICOLO:\n") + e.description());
        return;
    }
    if (!partenza.libero) {
        ui::MessageBox::warning(this, kTitle,
                                QStringLiteral("ATTENZIONE!! ") + partenza.messaggio +
                                    QStringLiteral("\nCONTRATTO NON APERTO: SCEGLIERE UN ALTRO VEICOLO"));
        // The list is reloaded with the same vehicle still chosen, so its banner matches the
        // warning just shown.
        aggiornaSenzaContratto(idVeicolo);
        return;
    }

    // The contract window is modal and lives on the stack; exec blocks until it closes.
    Dettaglio_noleggio contratto(this);
    contratto.apriNuovo(idCliente, idVeicolo, m_banner[kClienti]->text(), m_banner[kVeicoli]->text(),
                        m_kmVeicolo);
    bool salvato = false;
    // salvato is captured by reference and is valid only while exec runs. The connection ends with
    // contratto when the method returns.
    connect(&contratto, &Dettaglio_noleggio::contrattoSalvato, this, [this, &salvato] {
        salvato = true;
        aggiornaDopoContratto();
    });
    contratto.exec();
    // Closed without a contract, perhaps after a refusal because another desk took the vehicle
    // meanwhile: the list shows the vehicles as they are now, the same vehicle still chosen, and
    // "Conferma contratto" says whether it can still be rented.
    if (!salvato)
        aggiornaSenzaContratto(idVeicolo);

    // With the option checked this window closes after the contract window, whether or not a
    // contract was saved.
    if (m_vaiAlContratto->isChecked()) {
        // The list opens once this window has gone, not inside it.
        accept();
        // A zero-delay single shot runs on the event loop after accept returns. The callback is
        // copied into the lambda, so it does not depend on this window.
        if (m_apriElenco)
            QTimer::singleShot(0, qApp, [apri = m_apriElenco] { apri(); });
    }
}

} // namespace rental
