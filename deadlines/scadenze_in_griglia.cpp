/*
 * Shows a chosen year as a month-by-day calendar whose day cells are coloured by the
 * classification of that year's contract due dates and booking pickups, and lists one day's
 * contracts and pickups in a second grid on another tab. The constructor builds both grids and
 * draws the calendar without colours. The first show runs the search, which reads the archive,
 * classifies the year and redraws the calendar through mostra_scadenze. Every redraw replaces all
 * cell styles, so oggi runs after it to mark today again. A double click on a day reads that day's
 * rows and fills the day grid, with contracts first and pickups after them.
 */
#include "deadlines/scadenze_in_griglia.h"

#include "data/database.h"
#include "data/format.h"
#include "deadlines/deadline_store.h"
#include "ui/clessidra.h"
#include "ui/flexgrid.h"
#include "ui/gridmodel.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <iterator>

namespace deadlines {

namespace {

namespace cal = calendario;

// Cell alignments shared by the calendar and the day list: all are vertically centred and differ
// only horizontally.
const Qt::Alignment kSinistra = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kDestra = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignVCenter;

// The fixed heading row and month column, drawn as a grid's fixed cells are.
QColor coloreFisso()
{
    // Light grey given to the heading row and the month column in mostra_scadenze; oggi later
    // paints today's cells over it.
    return QColor(0xE0, 0xE0, 0xE0);
}

// One day-list column as popola_griglia applies it: heading text, width in twips and alignment.
struct ColonnaGiorno
{
    const char *intestazione;
    int larghezza; // twips; 0 = hidden
    Qt::Alignment allineamento;
};

// One entry per day-list column, in column order; the two Id columns have width 0, so they are
// hidden while fill still stores their values.
const ColonnaGiorno kColonneGiorno[NumColonneGiorno] = {
    {"", 300, kSinistra},           {"Cliente", 2600, kSinistra},   {"Data Nascita", 1300, kDestra},
    {"Cellulare", 1500, kSinistra}, {"Marca", 1400, kSinistra},     {"Modello", 1400, kDestra},
    {"Targa", 1200, kDestra},       {"Data Uscita", 1200, kDestra}, {"Data/Ora rientro pres.", 2100, kDestra},
    {"Per Giorni", 1000, kDestra},  {"Id Cliente", 0, kSinistra},   {"Id Noleg", 0, kSinistra},
};

// Day-list row height in twips, converted to pixels by ui::FlexGrid::twipsToPixels in
// popola_griglia.
constexpr int kAltezzaRigaGiorno = 500;

using ui::Clessidra;

// Adds a 28x16 framed colour swatch and its caption to a legend row, then 12 pixels of spacing
// before the next entry.
QLabel *campione(const QColor &colore, const QString &testo, QWidget *parent, QHBoxLayout *riga)
{
    auto *swatch = new QFrame(parent);
    swatch->setFixedSize(28, 16);
    swatch->setFrameShape(QFrame::Box);
    // Without autoFillBackground the frame would not paint the palette's Window colour, and the
    // swatch would show no colour.
    swatch->setAutoFillBackground(true);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, colore);
    swatch->setPalette(p);
    auto *label = new QLabel(testo, parent);
    riga->addWidget(swatch);
    riga->addWidget(label);
    riga->addSpacing(12);
    return label;
}

} // namespace

scadenze_in_griglia::scadenze_in_griglia(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("scadenze_in_griglia"));
    setWindowTitle(QStringLiteral("scadenze in...."));
    setModal(true);
    resize(1000, 620);

    auto *titolo = new QLabel(QStringLiteral("Scadenze Noleggio"), this);
    QFont f = titolo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    titolo->setFont(f);

    m_schede = new QTabWidget(this);
    m_schede->setObjectName(QStringLiteral("SSTab1"));

    // --- " Cerca": the year and the calendar ---
    auto *cerca = new QWidget(this);
    m_anni = new QComboBox(cerca);
    m_anni->setObjectName(QStringLiteral("Combo1"));
    // The years come from anniOfferti for today's date; index 0 is selected, so the first offered
    // year is the one searched on the first show.
    for (int anno : cal::anniOfferti(QDate::currentDate()))
        m_anni->addItem(QString::number(anno));
    m_anni->setCurrentIndex(0);
    auto *command3 = new QPushButton(QStringLiteral("Cerca"), cerca);
    command3->setObjectName(QStringLiteral("Command3"));
    command3->setAutoDefault(false);
    m_calendario = new ui::GridModel(this);
    m_vista = new QTableView(cerca);
    m_vista->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_vista->setModel(m_calendario);
    m_vista->horizontalHeader()->hide();
    m_vista->verticalHeader()->hide();
    m_vista->horizontalHeader()->setMinimumSectionSize(10);
    // Day columns default to 380 twips; column 0 is fitted to the month names later by
    // resizeColumnToContents in mostra_scadenze.
    m_vista->horizontalHeader()->setDefaultSectionSize(ui::FlexGrid::twipsToPixels(380));
    m_vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_vista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_vista->setToolTip(QStringLiteral("Doppio Click per vedere i contratti in scadenza"));
    auto *rigaAnno = new QHBoxLayout;
    rigaAnno->addWidget(new QLabel(QStringLiteral("Anno"), cerca));
    rigaAnno->addWidget(m_anni);
    rigaAnno->addWidget(command3);
    rigaAnno->addStretch();
    auto *lc = new QVBoxLayout(cerca);
    lc->addLayout(rigaAnno);
    lc->addWidget(m_vista, 1);

    // --- " Visualizza Contratto": the day list ---
    auto *visualizza = new QWidget(this);
    m_giorno = new ui::FlexGrid(visualizza);
    m_giorno->setObjectName(QStringLiteral("MSFlexGrid2"));
    auto *lv = new QVBoxLayout(visualizza);
    lv->addWidget(m_giorno);

    m_schede->addTab(cerca, QStringLiteral(" Cerca"));
    m_schede->addTab(visualizza, QStringLiteral(" Visualizza Contratto"));
    m_schede->addTab(new QWidget(this), QStringLiteral(" Stampa"));

    // --- the legend and today's date ---
    auto *risultati = new QGroupBox(QStringLiteral("Risultati]"), this);
    risultati->setObjectName(QStringLiteral("Frame1"));
    auto *legenda = new QHBoxLayout(risultati);
    campione(cal::coloreClasse(cal::Classe::Scaduto),
             QStringLiteral("Scaduto il contratto ma non consegnato il Veicolo"), risultati, legenda);
    campione(cal::coloreClasse(cal::Classe::Restituito),
             QStringLiteral("Scaduto il contratto / O Rinnovato (Cmq non più in essere)"), risultati,
             legenda);
    campione(cal::coloreClasse(cal::Classe::InEssere), QStringLiteral("Contratto in Essere "), risultati,
             legenda);
    campione(cal::coloreRitiro(), QStringLiteral("Ritiro prenotato"), risultati, legenda);
    legenda->addStretch();
    legenda->addWidget(new QLabel(QStringLiteral("Data"), risultati));
    // Today's date twice, one point apart, for a raised look.
    auto *data = new QWidget(risultati);
    data->setFixedSize(110, 24);
    m_dataOmbra = new QLabel(data);
    m_dataOmbra->setObjectName(QStringLiteral("Label6"));
    m_dataOmbra->move(1, 1);
    m_dataOmbra->setStyleSheet(QStringLiteral("color: gray; font-weight: bold"));
    // Created after m_dataOmbra, so as the later sibling it is drawn on top, and the grey copy
    // shows only at its offset of one point.
    m_data = new QLabel(data);
    m_data->setObjectName(QStringLiteral("Label5"));
    m_data->setStyleSheet(QStringLiteral("font-weight: bold"));
    legenda->addWidget(data);

    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("Command1"));
    chiudi->setAutoDefault(false);
    auto *sotto = new QHBoxLayout;
    sotto->addStretch();
    sotto->addWidget(chiudi);

    auto *main = new QVBoxLayout(this);
    main->addWidget(titolo);
    main->addWidget(m_schede, 1);
    main->addWidget(risultati);
    main->addLayout(sotto);

    connect(command3, &QPushButton::clicked, this, &scadenze_in_griglia::Command3_Click);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    // The cell's row is the month and its column the day; carica_contratti_in_scadenza ignores
    // heading cells and empty cells.
    connect(m_vista, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { carica_contratti_in_scadenza(i.row(), i.column()); });

    // Sets the day-list headings and widths before any data, so the second tab shows its columns
    // even while empty.
    popola_griglia();
    // The year's calendar without colours until the first "Cerca" (run when the window shows).
    mostra_scadenze(nullptr);
}

void scadenze_in_griglia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_aperto limits the automatic search to the first show; oggi runs on every show, so today's
    // mark and date follow the current date.
    if (!m_aperto) {
        m_aperto = true;
        Command3_Click();
    }
    oggi();
}

int scadenze_in_griglia::annoScelto() const
{
    // Reads the year from the combo text; text that is not a number gives 0.
    return m_anni->currentText().toInt();
}

void scadenze_in_griglia::Command3_Click()
{
    const int anno = annoScelto();
    cal::Anno classificato;
    bool letto = true;
    {
        // The Clessidra exists only inside this block, so it is gone before the redraw or the
        // message box.
        Clessidra c;
        try {
            const data::Database &db = data::Database::shared();
            classificato =
                cal::classifica(anno, scadenzeAnno(db, anno), QDate::currentDate(), ritiriAnno(db, anno));
        } catch (const data::EngineError &) {
            letto = false;
        }
    }
    // A year with neither contracts nor pickups also falls back to the uncoloured calendar.
    if (!letto || (classificato.contratti == 0 && classificato.ritiri == 0)) {
        mostra_scadenze(nullptr);
        ui::MessageBox::information(this, QStringLiteral("SCADENZE CONTRATTO"),
                                    QStringLiteral("NESSUNA ELEMENTO TROVATO!"));
        return;
    }
    mostra_scadenze(&classificato);
}

void scadenze_in_griglia::mostra_scadenze(const calendario::Anno *classificato)
{
    const int anno = annoScelto();
    // Texts are row-major: cell (r, c) sits at r * kColonne + c, so row 2, column 5 is at index 2
    // * kColonne + 5.
    std::vector<QString> testi(size_t(cal::kRighe) * cal::kColonne);
    ui::GridModel::Styles stili(cal::kRighe, cal::kColonne);
    // add returns a style index, and the same index is reused for every heading and month cell.
    const quint32 fisso = stili.add({coloreFisso(), {}, false});
    auto cella = [&](int r, int c) -> QString & { return testi[size_t(r) * cal::kColonne + size_t(c)]; };
    cella(0, 0) = QStringLiteral("Mesi");
    for (int c = 0; c < cal::kColonne; ++c)
        stili.set(0, c, fisso);
    for (int m = 1; m <= 12; ++m) {
        cella(m, 0) = cal::nomeMese(m);
        stili.set(m, 0, fisso);
        const int giorni = cal::giorniNelMese(m, anno);
        // Only days that exist in the month get a number; the rest stay empty, which
        // carica_contratti_in_scadenza treats as no day (February of a non-leap year leaves 29
        // onward empty).
        for (int d = 1; d <= giorni; ++d) {
            cella(m, d) = QString::number(d);
            // With a null classification every day is Nessuna with no pickup, so no day cell gets
            // a style.
            const cal::Classe k = classificato ? classificato->at(m, d) : cal::Classe::Nessuna;
            const bool ritiro = classificato && classificato->ritiro(m, d);
            // A classified day takes its class colour as background; a pickup on the same day
            // turns its text to coloreTestoRitiro, so both show. A day with only a pickup gets the
            // pickup background instead.
            if (k != cal::Classe::Nessuna)
                stili.set(
                    m, d,
                    {cal::coloreClasse(k), ritiro ? cal::coloreTestoRitiro() : QColor(Qt::black), true});
            else if (ritiro)
                stili.set(m, d, {cal::coloreRitiro(), QColor(Qt::black), true});
        }
    }
    // fill replaces every text and style, which also erases oggi's marks; that is why oggi is
    // called again at the end.
    m_calendario->fill(cal::kRighe, cal::kColonne, std::move(testi), std::move(stili));
    for (int c = 1; c < cal::kColonne; ++c)
        m_calendario->setColumnAlignment(c, kCentro);
    m_calendario->setColumnAlignment(0, kSinistra);
    m_vista->resizeColumnToContents(0);
    oggi();
}

void scadenze_in_griglia::oggi()
{
    const QDate d = QDate::currentDate();
    const QColor ciano = cal::coloreOggi();
    // Only today's day and month are used, so the "V" in the heading row and the cyan month cell
    // appear whichever year is shown.
    m_calendario->setText(0, d.day(), QStringLiteral("V"));
    m_calendario->setCellStyle(0, d.day(), {ciano, {}, false});
    m_calendario->setCellStyle(d.month(), 0, {ciano, QColor(Qt::black), true});
    // Both labels get the same text, so the grey copy lines up under the front one.
    const QString testo = data::fmt::formatDate(d);
    m_data->setText(testo);
    m_dataOmbra->setText(testo);
}

void scadenze_in_griglia::popola_griglia()
{
    auto *m = m_giorno->grid();
    // The grid is cleared only when its column count differs, so a grid already NumColonneGiorno
    // wide keeps its rows.
    if (m_giorno->cols() != NumColonneGiorno)
        m->clear(NumColonneGiorno);
    for (int c = 0; c < NumColonneGiorno; ++c) {
        m->setHeading(c, QString::fromLatin1(kColonneGiorno[c].intestazione));
        m->setColumnAlignment(c, kColonneGiorno[c].allineamento);
        m_giorno->setColWidthTwips(c, kColonneGiorno[c].larghezza);
    }
    m_giorno->verticalHeader()->setDefaultSectionSize(ui::FlexGrid::twipsToPixels(kAltezzaRigaGiorno));
}

void scadenze_in_griglia::carica_contratti_in_scadenza(int row, int col)
{
    // Row 0 and column 0 are headings, and anything outside the calendar lists nothing.
    if (row < 1 || row >= cal::kRighe || col < 1 || col >= cal::kColonne)
        return;
    const QString testo = m_calendario->text(row, col);
    if (testo.isEmpty())
        return;
    // The row is the month and the cell text the day number; a date that is not valid returns with
    // the day grid unchanged.
    const QDate giorno(annoScelto(), row, testo.toInt());
    if (!giorno.isValid())
        return;
    // The contracts due back that day, then the bookings picked up.
    Righe righe;
    Righe ritiri;
    // On an engine error whatever was read before it stays: contracts read before a failed pickup
    // read are still listed, and if both reads fail, n is 0 and the grid is emptied.
    try {
        Clessidra c;
        righe = contrattiDelGiorno(data::Database::shared(), giorno);
        ritiri = ritiriDelGiorno(data::Database::shared(), giorno);
    } catch (const data::EngineError &) {
    }
    const int contratti = righe.righe;
    // Pickup cells go after the contract cells, so rows from 0 to contratti - 1 are contracts and
    // the rest are pickups.
    righe.celle.insert(righe.celle.end(), std::make_move_iterator(ritiri.celle.begin()),
                       std::make_move_iterator(ritiri.celle.end()));
    const int n = contratti + ritiri.righe;
    ui::GridModel::Styles stili(n, NumColonneGiorno);
    const quint32 restituito = stili.add({cal::coloreRestituito(), {}, false});
    const quint32 fuori = stili.add({cal::coloreFuori(), {}, false});
    const quint32 ritiro = stili.add({cal::coloreRitiro(), {}, false});
    // Only the marker column is styled. For example, 2 contracts and 1 pickup give n = 3: rows 0
    // and 1 are coloured by consegnata, and row 2 gets the pickup colour.
    for (int r = 0; r < n; ++r)
        stili.set(r, GioMarcatore,
                  r >= contratti                ? ritiro
                  : righe.consegnata[size_t(r)] ? restituito
                                                : fuori);
    m_giorno->grid()->fill(n, NumColonneGiorno, std::move(righe.celle), std::move(stili));
    // Runs after fill so the headings, alignments and widths are set on the filled grid.
    popola_griglia();
    // Switches tab only when something was found; an empty day leaves the calendar in view.
    if (n > 0)
        m_schede->setCurrentIndex(1);
}

} // namespace deadlines
