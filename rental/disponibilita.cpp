/*
 * A dialog that shows which vehicles are free over a period and books one of them. The operator
 * sets the period and, optionally, a vehicle type; cerca checks the period, asks cercaDisponibili
 * for the state of the fleet, and fills the vehicle grid, the per-type bookings grid and a count.
 * A double click on a vehicle row goes to prenota, which opens a booking window for that vehicle
 * over the period of the last successful search and then searches again. imposta only sets the
 * filters and does not search. m_cercatoDal and m_cercatoAl link the two steps: until a search
 * succeeds, prenota does nothing.
 */
#include "rental/disponibilita.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/impegni.h"
#include "rental/booking_store.h"
#include "rental/prenotazione.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace rental::prenotazioni {

namespace {

using MB = ui::MessageBox;

// Used both as the window title and as the title of every message box this dialog shows.
const QString kTitolo = QStringLiteral("Disponibilità");

// Builds the two period editors with the same minute-level display format and a calendar popup, so
// both ends are entered the same way.
QDateTimeEdit *dataOra(QWidget *parent, const char *nome, const QDateTime &valore)
{
    auto *e = new QDateTimeEdit(valore, parent);
    e->setObjectName(QString::fromUtf8(nome));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    e->setCalendarPopup(true);
    return e;
}

using data::impegni::alMinuto;

} // namespace

Disponibilita::Disponibilita(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Disponibilita"));
    setWindowTitle(kTitolo);
    resize(1000, 600);

    const QDateTime adesso = data::clock::adesso();
    // The default period starts at the next whole hour: at 14:37 the hour is cut to 14:00 and 3600
    // s are added, giving 15:00. At 23:20 the addition rolls over to 00:00 of the next day. The
    // end is one day after the start.
    const QDateTime inizio = QDateTime(adesso.date(), QTime(adesso.time().hour(), 0)).addSecs(3600);
    m_dal = dataOra(this, "dtDal", inizio);
    m_al = dataOra(this, "dtAl", inizio.addDays(1));
    m_tipo = new QComboBox(this);
    m_tipo->setObjectName(QStringLiteral("cboTipo"));
    m_tipo->addItem(QStringLiteral("Tutti i tipi"));
    // If the types cannot be read, the error is shown and the combo keeps only "Tutti i tipi".
    // Index 0 always means no type filter.
    try {
        m_tipo->addItems(tipiVeicolo(data::Database::shared()));
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo,
                     QStringLiteral("Impossibile leggere i tipi di veicolo:\n") + e.description());
    }
    auto *cercaB = new QPushButton(QStringLiteral("Cerca"), this);
    cercaB->setObjectName(QStringLiteral("cmdCerca"));
    // Enter in the filters runs the search. "Chiudi" is kept from becoming the default button when
    // it takes the focus.
    cercaB->setDefault(true);
    auto *chiudiB = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudiB->setObjectName(QStringLiteral("cmdChiudi"));
    chiudiB->setAutoDefault(false);

    auto *filtri = new QHBoxLayout;
    filtri->addWidget(new QLabel(QStringLiteral("Dal"), this));
    filtri->addWidget(m_dal);
    filtri->addWidget(new QLabel(QStringLiteral("Al"), this));
    filtri->addWidget(m_al);
    filtri->addWidget(new QLabel(QStringLiteral("Tipo"), this));
    filtri->addWidget(m_tipo);
    filtri->addWidget(cercaB);
    filtri->addStretch(1);

    m_veicoli = new ui::FlexGrid(this);
    m_veicoli->setObjectName(QStringLiteral("grdVeicoli"));
    m_veicoli->setCols(NumColonne);
    m_veicoli->grid()->setHeadings(
        {QStringLiteral("Tipo"), QStringLiteral("Marca"), QStringLiteral("Modello"), QStringLiteral("Targa"),
         QStringLiteral("Stato"), QStringLiteral("Impegnato da"), QStringLiteral("Id")});
    // Widths are in twips. The Id column gets 0 and is hidden below, but prenota still reads the
    // vehicle key from it.
    const int larghezze[NumColonne] = {1500, 1800, 1800, 1400, 1200, 7000, 0};
    for (int c = 0; c < NumColonne; ++c)
        m_veicoli->setColWidthTwips(c, larghezze[c]);
    m_veicoli->setColumnHidden(ColId, true);
    m_veicoli->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_veicoli->setSelectionMode(QAbstractItemView::SingleSelection);
    m_veicoli->setWordWrap(true);
    m_veicoli->horizontalHeader()->setStretchLastSection(true);

    m_perTipo = new ui::FlexGrid(this);
    m_perTipo->setObjectName(QStringLiteral("grdPrenotazioniTipo"));
    m_perTipo->setCols(2);
    m_perTipo->grid()->setHeadings(
        {QStringLiteral("Tipo"), QStringLiteral("Prenotazione di un veicolo del tipo")});
    m_perTipo->setColWidthTwips(0, 1500);
    m_perTipo->setColWidthTwips(1, 9000);
    m_perTipo->horizontalHeader()->setStretchLastSection(true);
    m_perTipo->setMaximumHeight(150);

    m_esito = new QLabel(this);
    m_esito->setObjectName(QStringLiteral("lblEsito"));

    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(m_esito, 1);
    bottoni->addWidget(chiudiB);

    auto *l = new QVBoxLayout(this);
    l->addLayout(filtri);
    l->addWidget(m_veicoli, 1);
    l->addWidget(new QLabel(QStringLiteral("Prenotazioni per tipo nel periodo"), this));
    l->addWidget(m_perTipo);
    l->addLayout(bottoni);

    connect(cercaB, &QPushButton::clicked, this, &Disponibilita::cerca);
    connect(chiudiB, &QPushButton::clicked, this, &Disponibilita::reject);
    // The grid passes its own row number, which prenota checks against the vehicle rows.
    connect(m_veicoli, &ui::FlexGrid::rowDoubleClicked, this, [this](int riga) { prenota(riga); });
}

Disponibilita::~Disponibilita() = default;

void Disponibilita::imposta(const QDateTime &dal, const QDateTime &al, const QString &tipo)
{
    // imposta only sets the filters. An empty type selects index 0. A type not in the combo makes
    // findText return -1, and qMax turns that into 0, so the search falls back to all types.
    m_dal->setDateTime(alMinuto(dal));
    m_al->setDateTime(alMinuto(al));
    m_tipo->setCurrentIndex(tipo.isEmpty() ? 0 : qMax(0, m_tipo->findText(tipo)));
}

void Disponibilita::cerca()
{
    // Both ends go through alMinuto before comparing. An equal start and end is refused as well as
    // a reversed one, and the focus goes to the end editor.
    const QDateTime dal = alMinuto(m_dal->dateTime());
    const QDateTime al = alMinuto(m_al->dateTime());
    if (al <= dal) {
        MB::warning(this, kTitolo, QStringLiteral("La fine del periodo deve venire dopo il suo inizio."));
        m_al->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Index 0 is "Tutti i tipi" and is passed as an empty type, meaning no filter.
    const QString tipo = m_tipo->currentIndex() > 0 ? m_tipo->currentText() : QString();
    EsitoDisponibilita esito;
    try {
        esito = cercaDisponibili(data::Database::shared(), dal, al, tipo, data::clock::adesso());
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo,
                     QStringLiteral("Impossibile cercare i veicoli liberi:\n") + e.description());
        return;
    }
    // The period is stored only after the search succeeds. A failed search leaves the grid and the
    // period that prenota books exactly as they were.
    m_cercatoDal = dal;
    m_cercatoAl = al;

    const int righe = int(esito.veicoli.size());
    std::vector<QString> celle;
    celle.reserve(size_t(righe) * NumColonne);
    // Two styles are registered, and only the ColStato cell of each row gets one, chosen by
    // whether the vehicle is free.
    ui::GridModel::Styles stili(righe, NumColonne);
    const quint32 libero = stili.add({QColor(0xC0, 0xFF, 0xC0), {}, true});
    const quint32 occupato = stili.add({QColor(0xFF, 0xC0, 0xC0), {}, false});
    int liberi = 0;
    for (int r = 0; r < righe; ++r) {
        const rental::Disponibilita &d = esito.veicoli.at(r);
        QStringList impegni;
        for (const data::impegni::Impegno &i : d.impegni)
            impegni << data::impegni::descrivi(i);
        celle.push_back(d.tipo);
        celle.push_back(d.marca);
        celle.push_back(d.modello);
        celle.push_back(d.targa);
        celle.push_back(d.libero ? QStringLiteral("Libero") : QStringLiteral("Occupato"));
        // One line per hold. Word wrap and resizeRowsToContents below make each row tall enough to
        // show them all.
        celle.push_back(impegni.join(QLatin1Char('\n')));
        celle.push_back(QString::number(d.idVeicolo));
        stili.set(r, ColStato, d.libero ? libero : occupato);
        if (d.libero)
            ++liberi;
    }
    // celle is row-major, NumColonne cells per vehicle, in the order of the Colonna enum.
    m_veicoli->grid()->fill(righe, NumColonne, std::move(celle), std::move(stili));
    m_veicoli->resizeRowsToContents();

    std::vector<QString> perTipo;
    perTipo.reserve(size_t(esito.prenotazioniTipo.size()) * 2);
    for (const data::impegni::Impegno &i : std::as_const(esito.prenotazioniTipo)) {
        perTipo.push_back(i.tipoVeicolo);
        perTipo.push_back(data::impegni::descrivi(i));
    }
    // Two cells per booking of a type: the type and the description of the hold.
    m_perTipo->grid()->fill(int(esito.prenotazioniTipo.size()), 2, std::move(perTipo));
    // For example, 3 free vehicles out of 8 listed reads "3 veicoli liberi su 8".
    m_esito->setText(QStringLiteral("%1 veicoli liberi su %2").arg(liberi).arg(righe));
}

void Disponibilita::prenota(int riga)
{
    // Row 0 is not a vehicle row, so rows below 1 or past the last row are ignored. Double clicks
    // before any successful search are ignored too.
    if (riga < 1 || riga >= m_veicoli->rows() || !m_cercatoDal.isValid())
        return;
    const qint64 id = m_veicoli->textMatrix(riga, ColId).toLongLong();
    Prenotazione finestra(this);
    finestra.nuovaPerVeicolo(id, m_cercatoDal, m_cercatoAl);
    finestra.exec();
    // The search runs again so the grid shows the booking just made. It reads the editors as they
    // stand now, which may differ from the period just booked.
    cerca();
}

} // namespace rental::prenotazioni
