/*
 * Shows the bookings in a modal dialog and lets the user filter, open, create and check
 * availability. Every filter widget, the "Ritiri scaduti" toggle and the shared contracts
 * notification call aggiorna. aggiorna reads the matching bookings, refills the grid in one go and
 * keeps the same booking current when it is still listed. The grid's row 0 is the heading, so data
 * rows start at 1 and each carries its booking number in ColNumero. Closing the booking or
 * availability window always triggers a reload, so edits made there show at once.
 */
#include "rental/elenco_prenotazioni.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/format.h"
#include "data/notifiche.h"
#include "rental/booking_store.h"
#include "rental/disponibilita.h"
#include "rental/prenotazione.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace rental::prenotazioni {

namespace {

using MB = ui::MessageBox;
namespace f = data::fmt;

const QString kTitolo = QStringLiteral("Prenotazioni");

QPushButton *bottone(QWidget *parent, const char *nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(QString::fromUtf8(nome));
    b->setAutoDefault(false);
    return b;
}

QDateEdit *giornoEdit(QWidget *parent, const char *nome, const QDate &giorno)
{
    auto *e = new QDateEdit(giorno, parent);
    e->setObjectName(QString::fromUtf8(nome));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

// The state filter's entries, "Tutte" first.
const QList<std::optional<StatoPrenotazione>> &statiFiltro()
{
    // The order must match the combo's items, because aggiorna maps the combo's currentIndex into
    // this list. The nullopt entry means no state condition at all.
    static const QList<std::optional<StatoPrenotazione>> stati{
        std::nullopt, StatoPrenotazione::Attiva, StatoPrenotazione::Convertita, StatoPrenotazione::Annullata,
        StatoPrenotazione::Mancata};
    return stati;
}

} // namespace

Elenco_prenotazioni::Elenco_prenotazioni(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Elenco_prenotazioni"));
    setWindowTitle(kTitolo);
    resize(1000, 560);

    // The default range runs from today to two months ahead, taken from data::clock rather than
    // straight from the system clock.
    const QDate oggi = data::clock::adesso().date();
    m_dal = giornoEdit(this, "dtDal", oggi);
    m_al = giornoEdit(this, "dtAl", oggi.addMonths(2));
    m_stato = new QComboBox(this);
    m_stato->setObjectName(QStringLiteral("cboStato"));
    for (const auto &s : statiFiltro())
        m_stato->addItem(s ? testoStato(*s) : QStringLiteral("Tutte"));
    m_cerca = new QLineEdit(this);
    m_cerca->setObjectName(QStringLiteral("txtCerca"));
    m_cerca->setPlaceholderText(QStringLiteral("Cliente, targa o tipo"));
    m_scaduti = bottone(this, "cmdRitiriScaduti", QStringLiteral("Ritiri scaduti"));
    // While checked, aggiorna switches to the expired-pickup query and disables the other filters.
    m_scaduti->setCheckable(true);
    m_scaduti->setToolTip(QStringLiteral("Le prenotazioni attive il cui ritiro è già passato"));

    auto *filtri = new QHBoxLayout;
    filtri->addWidget(new QLabel(QStringLiteral("Dal"), this));
    filtri->addWidget(m_dal);
    filtri->addWidget(new QLabel(QStringLiteral("Al"), this));
    filtri->addWidget(m_al);
    filtri->addWidget(new QLabel(QStringLiteral("Stato"), this));
    filtri->addWidget(m_stato);
    filtri->addWidget(new QLabel(QStringLiteral("Cerca"), this));
    filtri->addWidget(m_cerca, 1);
    filtri->addWidget(m_scaduti);

    m_griglia = new ui::FlexGrid(this);
    m_griglia->setObjectName(QStringLiteral("grdPrenotazioni"));
    m_griglia->setCols(NumColonne);
    m_griglia->grid()->setHeadings({QStringLiteral("N."), QStringLiteral("Cliente"),
                                    QStringLiteral("Telefono"), QStringLiteral("Veicolo o tipo"),
                                    QStringLiteral("Dal"), QStringLiteral("Al"), QStringLiteral("Stato"),
                                    QStringLiteral("Motivo")});
    // These are twip widths, one per Colonna value, so the array must keep exactly NumColonne
    // entries in column order.
    const int larghezze[NumColonne] = {700, 2200, 1300, 2500, 2000, 2000, 2300, 1700};
    for (int c = 0; c < NumColonne; ++c)
        m_griglia->setColWidthTwips(c, larghezze[c]);
    m_griglia->grid()->setColumnAlignment(ColNumero, Qt::AlignRight | Qt::AlignVCenter);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->horizontalHeader()->setStretchLastSection(true);
    // The filter lets Return and Enter on the grid open the current booking; see eventFilter.
    m_griglia->installEventFilter(this);

    m_conteggio = new QLabel(this);
    m_conteggio->setObjectName(QStringLiteral("lblConteggio"));

    auto *nuovaB = bottone(this, "cmdNuova", QStringLiteral("Nuova"));
    auto *apriB = bottone(this, "cmdApri", QStringLiteral("Apri"));
    auto *dispB = bottone(this, "cmdDisponibilita", QStringLiteral("Disponibilità"));
    auto *chiudiB = bottone(this, "cmdChiudi", QStringLiteral("Chiudi"));
    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(nuovaB);
    bottoni->addWidget(apriB);
    bottoni->addWidget(dispB);
    bottoni->addWidget(m_conteggio, 1);
    bottoni->addWidget(chiudiB);

    auto *l = new QVBoxLayout(this);
    l->addLayout(filtri);
    l->addWidget(m_griglia, 1);
    l->addLayout(bottoni);

    connect(m_dal, &QDateEdit::dateChanged, this, &Elenco_prenotazioni::aggiorna);
    connect(m_al, &QDateEdit::dateChanged, this, &Elenco_prenotazioni::aggiorna);
    connect(m_stato, &QComboBox::currentIndexChanged, this, &Elenco_prenotazioni::aggiorna);
    // The list is queried again on every keystroke in the search box.
    connect(m_cerca, &QLineEdit::textChanged, this, &Elenco_prenotazioni::aggiorna);
    connect(m_scaduti, &QPushButton::toggled, this, &Elenco_prenotazioni::aggiorna);
    // Double-clicking a row opens whatever row is current, the same as "Apri".
    connect(m_griglia, &ui::FlexGrid::rowDoubleClicked, this, [this] { apri(); });
    connect(nuovaB, &QPushButton::clicked, this, &Elenco_prenotazioni::nuova);
    connect(apriB, &QPushButton::clicked, this, &Elenco_prenotazioni::apri);
    connect(dispB, &QPushButton::clicked, this, &Elenco_prenotazioni::disponibilita);
    connect(chiudiB, &QPushButton::clicked, this, &Elenco_prenotazioni::reject);
    // What another window or desk saves shows here too.
    connect(&data::Notifiche::istanza(), &data::Notifiche::contratti, this, &Elenco_prenotazioni::aggiorna);

    // Fills the list once before the dialog is shown, using the default filters.
    aggiorna();
}

Elenco_prenotazioni::~Elenco_prenotazioni() = default;

void Elenco_prenotazioni::aggiorna()
{
    const bool scaduti = m_scaduti->isChecked();
    // Dates, state and text have no effect on the expired-pickup query, so they are greyed out
    // rather than silently ignored.
    for (QWidget *w : std::initializer_list<QWidget *>{m_dal, m_al, m_stato, m_cerca})
        w->setEnabled(!scaduti);
    // The row under the cursor stays the current one when it is still listed.
    const int riga = m_griglia->row();
    // The booking number is stored instead of the row index, because the refill can reorder or
    // drop rows. An empty string means no data row was current.
    const QString corrente = riga >= 1 ? m_griglia->textMatrix(riga, ColNumero) : QString();

    QList<rental::Prenotazione> elenco;
    try {
        if (scaduti) {
            elenco = ritiriScaduti(data::Database::shared(), data::clock::adesso());
        } else {
            FiltroPrenotazioni filtro;
            // From midnight of the "Dal" day.
            filtro.dal = QDateTime(m_dal->date(), QTime(0, 0));
            // The bound is midnight after the "Al" day, so that whole day counts. For example, Al
            // 10/05 gives 11/05 00:00.
            filtro.al = QDateTime(m_al->date().addDays(1), QTime(0, 0));
            // QList::value returns a default (nullopt) for an out-of-range index such as -1, so an
            // empty selection means every state.
            filtro.stato = statiFiltro().value(m_stato->currentIndex());
            filtro.testo = m_cerca->text();
            elenco = cercaPrenotazioni(data::Database::shared(), filtro);
        }
    } catch (const data::EngineError &e) {
        // On a read error the grid and the count keep their previous contents.
        MB::critical(this, kTitolo,
                     QStringLiteral("Impossibile leggere le prenotazioni:\n") + e.description());
        return;
    }
    std::vector<QString> celle;
    // Cells are laid out row by row, NumColonne per booking, which is the layout fill expects.
    celle.reserve(size_t(elenco.size()) * NumColonne);
    for (const rental::Prenotazione &p : std::as_const(elenco)) {
        celle.push_back(QString::number(p.id));
        celle.push_back(p.cliente);
        celle.push_back(p.telefono);
        // An idVeicolo of 0 means the booking asks only for a vehicle type, so that type is shown
        // instead of a vehicle.
        celle.push_back(p.idVeicolo != 0 ? p.veicolo : QStringLiteral("Tipo: ") + p.tipoVeicolo);
        celle.push_back(f::formatDateTime(p.dal));
        celle.push_back(f::formatDateTime(p.al));
        celle.push_back(testoStato(p.stato));
        celle.push_back(p.motivo);
    }
    m_griglia->grid()->fill(int(elenco.size()), NumColonne, std::move(celle));
    m_conteggio->setText(scaduti ? QStringLiteral("%1 ritiri scaduti da segnare").arg(elenco.size())
                                 : QStringLiteral("%1 prenotazioni").arg(elenco.size()));
    // Reselects the booking that was current before the refill. If it is gone, the first data row
    // becomes current; an empty list leaves no row current.
    if (!corrente.isEmpty()) {
        for (int r = 1; r < m_griglia->rows(); ++r) {
            if (m_griglia->textMatrix(r, ColNumero) == corrente) {
                m_griglia->setCurrent(r, ColCliente);
                return;
            }
        }
    }
    if (m_griglia->rows() > 1)
        m_griglia->setCurrent(1, ColCliente);
}

QList<qint64> Elenco_prenotazioni::elencate() const
{
    QList<qint64> out;
    // Reads the numbers back from the grid's text, starting at row 1 to skip the heading.
    for (int r = 1; r < m_griglia->rows(); ++r)
        out << m_griglia->textMatrix(r, ColNumero).toLongLong();
    return out;
}

void Elenco_prenotazioni::apriPrenotazione(qint64 id)
{
    // Id 0 opens an empty booking window for a new booking.
    Prenotazione finestra(this);
    // If loading an existing booking fails, its window is not shown and the list is reloaded,
    // since the row may be stale.
    if (id != 0 && !finestra.apri(id)) {
        aggiorna();
        return;
    }
    finestra.exec();
    // Reloads after the window closes, whether or not anything was saved.
    aggiorna();
}

void Elenco_prenotazioni::nuova()
{
    apriPrenotazione(0);
}

void Elenco_prenotazioni::apri()
{
    const int r = m_griglia->row();
    // No data row is current (row 0 is the heading), so there is nothing to open.
    if (r < 1)
        return;
    apriPrenotazione(m_griglia->textMatrix(r, ColNumero).toLongLong());
}

void Elenco_prenotazioni::disponibilita()
{
    Disponibilita finestra(this);
    finestra.exec();
    aggiorna();
}

bool Elenco_prenotazioni::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_griglia && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            apri();
            // Returning true swallows the key, so the grid never acts on Return itself. Every
            // other event goes on to the base filter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void apriElencoPrenotazioni(QWidget *parent)
{
    // The dialog lives on the stack and is destroyed when exec returns.
    Elenco_prenotazioni finestra(parent);
    finestra.exec();
}

} // namespace rental::prenotazioni
