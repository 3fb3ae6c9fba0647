/*
 * Extends an open rental contract. The window shows descriptions of the client, vehicle and
 * contract named by the Apertura it is built with, and a grid of the contract's drivers, each
 * marked with "X" to carry over. Double-clicking a row toggles its mark. "Prolunga Contratto"
 * opens Dettaglio_noleggio in extension mode with the ids of the marked drivers; once that window
 * reports a saved contract, this one keeps the new id in m_nuovo and closes with accept. Errors
 * while reading the data leave panels or the grid empty rather than stopping the window.
 */
#include "rental/prolunga.h"

#include "data/database.h"
#include "rental/contract.h"
#include "rental/contract_store.h"
#include "rental/dettaglio_noleggio.h"
#include "ui/flexgrid.h"
#include "ui/pickers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rental {

namespace {

// The driver grid's columns: the mark first, then name, birth date, place, document type and
// number, and last the driver id, which conducentiSegnati reads back.
constexpr int kColonne = 7;
constexpr int kColSegno = 0;
constexpr int kColId = 6;
const QString kSegno = QStringLiteral("X");

const data::Database &db()
{
    return data::Database::shared();
}

// Builds a wrapped, boxed description panel with its own background colour, named "Descrizione(i)"
// after its index.
QLabel *pannello(QWidget *parent, int indice, const QColor &sfondo)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("Descrizione(%1)").arg(indice));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFrameShape(QFrame::Box);
    l->setMinimumSize(210, 110);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, sfondo);
    l->setPalette(p);
    return l;
}

QPushButton *pulsante(QWidget *parent, const QString &nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    // With autoDefault off, the button does not become the dialog's default when it takes focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

prolunga::prolunga(const Apertura &apertura, QWidget *parent) : QDialog(parent), m_apertura(apertura)
{
    setObjectName(QStringLiteral("prolunga"));
    setWindowTitle(QStringLiteral("Prolungamento Contratto"));
    setModal(true);

    // --- the contract being extended ---
    auto *attuale = new QGroupBox(QStringLiteral("[Contratto Attuale]"), this);
    auto *la = new QHBoxLayout(attuale);
    const QString titoli[3] = {QStringLiteral("Anagrafica Cliente"), QStringLiteral("Veicolo noleggiato"),
                               QStringLiteral("Contratto")};
    const QColor colori[3] = {QColor(0xC0, 0xFF, 0xC0), QColor(0xC0, 0xFF, 0xFF), QColor(0xFF, 0xC0, 0xC0)};
    for (int i = 0; i < 3; ++i) {
        auto *col = new QVBoxLayout;
        col->addWidget(new QLabel(titoli[i], attuale));
        m_descrizione[size_t(i)] = pannello(attuale, i, colori[i]);
        col->addWidget(m_descrizione[size_t(i)], 1);
        la->addLayout(col);
    }
    // The three ids are also kept in hidden labels, in the same client, vehicle, contract order as
    // the panels.
    const qint64 ids[3] = {apertura.idCliente, apertura.idVeicolo, apertura.idNoleggio};
    for (int i = 0; i < 3; ++i) {
        m_id[size_t(i)] = new QLabel(QString::number(ids[i]), this);
        m_id[size_t(i)]->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        m_id[size_t(i)]->hide();
    }

    // --- the extension: the button and the drivers to carry over ---
    auto *estensione = new QGroupBox(QStringLiteral("[Estesione Contratto ]"), this);
    auto *le = new QVBoxLayout(estensione);
    auto *estendi =
        pulsante(estensione, QStringLiteral("Command1(1)"), QStringLiteral("&Prolunga Contratto"));
    le->addWidget(estendi, 0, Qt::AlignLeft);
    m_frameConducenti =
        new QGroupBox(QStringLiteral("[Altri Responsabili da includere nel prolungamento]"), estensione);
    m_frameConducenti->setObjectName(QStringLiteral("FrameConducenti"));
    auto *lc = new QVBoxLayout(m_frameConducenti);
    m_grid = new ui::FlexGrid(m_frameConducenti);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->verticalHeader()->setDefaultSectionSize(ui::FlexGrid::twipsToPixels(350));
    m_grid->setToolTip(QStringLiteral("Doppio Click include o esclude il conducente"));
    lc->addWidget(m_grid);
    le->addWidget(m_frameConducenti, 1);

    // The agreed-return box and its calendar and clock stay hidden, as they always were; the pickers
    // still know where to write (numbers 15 and 4).
    m_rientro = new QLineEdit(this);
    m_rientro->setObjectName(QStringLiteral("Text1(0)"));
    m_rientro->hide();
    auto *calendario = pulsante(this, QStringLiteral("Calendario"), QStringLiteral("..."));
    calendario->hide();
    auto *orologio = pulsante(this, QStringLiteral("Orologio"), QStringLiteral("Ora"));
    orologio->hide();

    auto *chiudi = pulsante(this, QStringLiteral("Command1(2)"), QStringLiteral("&Chiudi"));

    auto *main = new QVBoxLayout(this);
    main->addWidget(attuale);
    main->addWidget(estensione, 1);
    main->addWidget(chiudi, 0, Qt::AlignRight);
    resize(760, 520);

    connect(estendi, &QPushButton::clicked, this, &prolunga::Prolunga_Contratto);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &ui::FlexGrid::rowDoubleClicked, this, [this](int row, int) { segna(row); });
    connect(calendario, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 15); });
    connect(orologio, &QPushButton::clicked, this, [this] { ui::pickers::apriOrologio(this, 4); });

    // Both loads run in the constructor, so the window is complete before it is shown; a read
    // failure in either leaves only its own part empty.
    carica_responsabili_prolunga(apertura.idNoleggio);
    descrivi_scheda();
}

prolunga::~prolunga() = default;

void prolunga::carica_responsabili_prolunga(qint64 id)
{
    QList<Conducente> lista;
    try {
        lista = caricaConducenti(db(), id);
    } catch (const data::EngineError &) {
        // Unreadable drivers leave the grid empty: the contract is still extended, without them.
    }
    // Cells go in row by row, kColonne per driver, in column order from the mark to the id; two
    // drivers make 14 cells.
    std::vector<QString> celle;
    celle.reserve(size_t(lista.size()) * kColonne);
    for (const Conducente &c : lista) {
        celle.push_back(kSegno);
        celle.push_back(c.cognomeNome.trimmed());
        celle.push_back(c.dataNascita);
        celle.push_back(c.luogo);
        celle.push_back(c.tipoDoc);
        celle.push_back(c.numero);
        celle.push_back(QString::number(c.id));
    }
    m_grid->grid()->fill(int(lista.size()), kColonne, std::move(celle));
    // Every driver carries over unless the operator says otherwise.
    for (int r = 1; r < m_grid->rows(); ++r)
        coloraSegno(r, true);
    // With no drivers, whether the contract has none or the read failed, the frame is hidden and
    // only the extension button remains.
    m_frameConducenti->setVisible(!lista.isEmpty());
    ui::impostaGrigliaConducenti(m_grid, true);
}

void prolunga::descrivi_scheda()
{
    QString testi[3];
    // The three reads run in order inside one try. If the vehicle description throws, the client
    // text is kept, and the vehicle and contract panels stay blank.
    try {
        testi[0] = descriviCliente(db(), m_apertura.idCliente);
        testi[1] = descriviVeicolo(db(), m_apertura.idVeicolo);
        testi[2] = descriviContratto(db(), m_apertura.idNoleggio);
    } catch (const data::EngineError &) {
        // What could be read is shown; the extension does not depend on these texts.
    }
    for (size_t i = 0; i < 3; ++i)
        m_descrizione[i]->setText(testi[i]);
}

void prolunga::coloraSegno(int row, bool segnato)
{
    // The mark is the cell text itself, since segna and conducentiSegnati compare it with kSegno;
    // the cell style only displays it.
    m_grid->setTextMatrix(row, kColSegno, segnato ? kSegno : QString());
    const QColor fondo = palette().color(QPalette::Base);
    if (segnato)
        m_grid->setCellStyle(row, kColSegno, ui::vbColor(0xC000), fondo, true);
    else
        m_grid->setCellStyle(row, kColSegno, fondo, QColor(Qt::black), false);
}

void prolunga::segna(int row)
{
    // Double-clicks on row 0 or past the filled rows do nothing. Every loop here treats only rows
    // from 1 up as drivers.
    if (row < 1 || row >= m_grid->rows())
        return;
    coloraSegno(row, m_grid->textMatrix(row, kColSegno) != kSegno);
}

QList<qint64> prolunga::conducentiSegnati() const
{
    QList<qint64> out;
    // Each marked row's id comes from the text of its last column. A row with no readable id would
    // give 0.
    for (int r = 1; r < m_grid->rows(); ++r)
        if (m_grid->textMatrix(r, kColSegno) == kSegno)
            out << m_grid->textMatrix(r, kColId).toLongLong();
    return out;
}

void prolunga::Prolunga_Contratto()
{
    qint64 salvato = 0;
    {
        Dettaglio_noleggio w(this);
        connect(&w, &Dettaglio_noleggio::contrattoSalvato, this, [&salvato](qint64 id) { salvato = id; });
        w.apriContratto(m_apertura.idNoleggio, Dettaglio_noleggio::Mode::Prolungamento,
                        m_apertura.bannerCliente, m_apertura.bannerVeicolo, conducentiSegnati());
        w.exec();
    }
    // Once extended, the contract shown here is closed: this window has done its work.
    if (salvato > 0) {
        // After accept, m_nuovo holds the id of the contract saved by the detail window.
        m_nuovo = salvato;
        accept();
    }
}

} // namespace rental
