/*
 * The planner dialog: a toolbar to move by weeks, pick how many weeks to show, refresh, print or
 * export, a painted scrollable board (VistaPlanning) and a legend. The dialog keeps the window's
 * first day in m_primo and loads the layout into the view through ricarica or scorri. The view
 * turns presses, drags and double clicks into calls back to the dialog (apri, nuovaPrenotazione,
 * spostaPrenotazione), which read or save through the database or hand off to the two callbacks
 * set with the static setters, and then reload. Those callbacks sit in file-level variables shared
 * by every instance of the dialog.
 */
#include "rental/planning_window.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/format.h"
#include "data/notifiche.h"
#include "rental/booking_store.h"
#include "rental/contract.h"
#include "rental/contract_store.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/disponibilita.h"
#include "rental/elenco_prenotazioni.h"
#include "rental/planning_disegno.h"
#include "ui/messagebox.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace rental {

namespace pl = planning;

namespace {

// Empty until set; while empty, double-clicking a booking and creating one by dragging do nothing.
Planning::ApriPrenotazione g_apriPrenotazione;
Planning::NuovaPrenotazione g_nuovaPrenotazione;

// Bookings created by dragging start and end at this hour.
const QTime kOraRitiro(9, 0);

const data::Database &db()
{
    return data::Database::shared();
}

} // namespace

// The painted board: the heading and the plates stay in place while the days and rows scroll.
class VistaPlanning : public QAbstractScrollArea
{
public:
    explicit VistaPlanning(Planning *finestra) : QAbstractScrollArea(finestra), m_finestra(finestra)
    {
        setObjectName(QStringLiteral("vistaPlanning"));
        viewport()->setMouseTracking(true);
        // Opaque because paintEvent fills the whole viewport before drawing.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(400, 200);
    }

    // The layout painted; the dialog assigns it directly and then calls aggiornaScorrimento so the
    // scroll ranges match.
    pl::Planning modello;

    // Rebuilt from the viewport size and the scroll bars on each call, so it always matches what
    // is on screen. The day width stretches to fill the width but not below 16 px: a 1000 px
    // viewport shows 28 days at (1000 - 190) / 28 ≈ 28.9 px, while 56 days would need 14.5 and get
    // 16, making 190 + 896 = 1086 px and a horizontal scroll range of 86.
    pl::Geometria geometria() const
    {
        pl::Geometria g;
        g.larghezza = viewport()->width();
        g.altezza = viewport()->height();
        if (modello.giorni > 0)
            g.giorno = std::max(16.0, (g.larghezza - g.sinistra) / modello.giorni);
        g.scostamentoX = horizontalScrollBar()->value();
        g.scostamentoY = verticalScrollBar()->value();
        // The text size follows the widget's font, 3 less than its line height and at least 10.
        g.carattere = std::max(10, fontMetrics().height() - 3);
        return g;
    }

    // Each range is how far the content exceeds the viewport, 0 when it fits; needed after every
    // change of model or size.
    void aggiornaScorrimento()
    {
        const pl::Geometria g = geometria();
        const double largo = g.sinistra + modello.giorni * g.giorno;
        const double alto = g.intestazione + modello.righe.size() * g.riga;
        horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(largo - g.larghezza))));
        horizontalScrollBar()->setPageStep(int(g.larghezza));
        verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(alto - g.altezza))));
        verticalScrollBar()->setPageStep(int(g.altezza));
        verticalScrollBar()->setSingleStep(int(g.riga));
        viewport()->update();
    }

    // The row under y (-1 on the heading or below the last), the position under x (days).
    int rigaIn(double y) const
    {
        const pl::Geometria g = geometria();
        if (y < g.intestazione)
            return -1;
        // The vertical scroll is added back before dividing, so the index is of the model's rows,
        // not of the rows on screen.
        const int r = int(std::floor((y - g.intestazione + g.scostamentoY) / g.riga));
        return r >= 0 && r < modello.righe.size() ? r : -1;
    }
    double posizioneIn(double x) const
    {
        const pl::Geometria g = geometria();
        // The inverse of Geometria::xGiorno for the current scroll and day width.
        return (x - g.sinistra + g.scostamentoX) / g.giorno;
    }
    bool neiGiorni(const QPointF &p) const
    {
        const double pos = posizioneIn(p.x());
        // Inside the day area: right of the plate column and within [0, giorni) days.
        return p.x() >= geometria().sinistra && pos >= 0 && pos < modello.giorni;
    }

    // The rectangle disegnaBarra draws for this bar, optionally shifted by whole days for the drag
    // preview.
    QRectF rettangolo(int riga, const pl::Barra &b, double spostamento = 0) const
    {
        const pl::Geometria g = geometria();
        return QRectF(g.xGiorno(b.inizio + spostamento), g.yRiga(riga) + 3,
                      std::max(2.0, (b.fine - b.inizio) * g.giorno), g.riga - 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), Qt::white);
        const pl::Geometria g = geometria();
        p.setFont(font());
        const int da = std::max(0, int(g.scostamentoY / g.riga));
        // From the first row partly in view to one past the last; disegna clamps the end to the
        // existing rows.
        const int a = int((g.scostamentoY + g.altezza) / g.riga) + 1;
        pl::disegna(p, modello, g, da, a);

        // What a drag would do, over the board.
        p.setClipRect(
            QRectF(g.sinistra, g.intestazione, g.larghezza - g.sinistra, g.altezza - g.intestazione));
        // Creating a booking: a translucent green box over the whole days between the press and
        // the pointer, on the pressed row.
        if (m_stato == Stato::Vuoto && m_mosso) {
            const auto [d1, d2] = giorniTrascinati();
            const QRectF r(g.xGiorno(d1), g.yRiga(m_riga) + 1, (d2 - d1 + 1) * g.giorno, g.riga - 2);
            p.fillRect(r, QColor(40, 150, 75, 70));
            p.setPen(QPen(QColor(40, 150, 75), 1, Qt::DashLine));
            p.drawRect(r);
        } else if (m_stato == Stato::Barra && m_mosso && m_rigaArrivo >= 0) {
            const pl::Barra &b = modello.righe.at(m_riga).barre.at(m_barra);
            p.setPen(QPen(Qt::black, 2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rettangolo(m_rigaArrivo, b, giorniSpostati()));
        }
    }

    // A new size changes the day width and both scroll ranges.
    void resizeEvent(QResizeEvent *) override { aggiornaScorrimento(); }
    // geometria() reads the scroll bars directly, so a repaint is all that scrolling needs.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    bool viewportEvent(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto *h = static_cast<QHelpEvent *>(e);
            const int r = rigaIn(h->pos().y());
            // The tooltip shows the bar under the pointer; away from any bar it is hidden, and the
            // event is reported as handled either way.
            const int b = neiGiorni(h->pos()) ? modello.barraIn(r, posizioneIn(h->pos().x())) : -1;
            if (b >= 0)
                QToolTip::showText(h->globalPos(), m_finestra->suggerimento(r, b), viewport());
            else
                QToolTip::hideText();
            return true;
        }
        return QAbstractScrollArea::viewportEvent(e);
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        // Each press starts from no drag. Pressing on a bar that can be moved (an active booking)
        // arms a move; pressing on an empty spot of a vehicle row arms a creation; anything else
        // arms nothing.
        m_stato = Stato::Niente;
        m_mosso = false;
        if (e->button() != Qt::LeftButton || !neiGiorni(e->position()))
            return;
        m_riga = rigaIn(e->position().y());
        if (m_riga < 0)
            return;
        m_premuto = e->position().toPoint();
        m_posPremuta = posizioneIn(e->position().x());
        m_posCorrente = m_posPremuta;
        m_rigaArrivo = m_riga;
        m_barra = modello.barraIn(m_riga, m_posPremuta);
        if (m_barra >= 0) {
            if (modello.righe.at(m_riga).barre.at(m_barra).spostabile())
                m_stato = Stato::Barra;
        } else if (modello.righe.at(m_riga).genere == pl::Riga::Genere::Veicolo) {
            m_stato = Stato::Vuoto;
        }
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_stato == Stato::Niente)
            return;
        // Nothing counts as a drag until the pointer has gone the platform's drag distance, so a
        // plain click or a double click moves nothing.
        if (!m_mosso &&
            (e->position().toPoint() - m_premuto).manhattanLength() < QApplication::startDragDistance())
            return;
        m_mosso = true;
        // Kept within the window's days; the 1e-6 keeps floor() below giorni, so with 28 days the
        // last day index reached is 27.
        m_posCorrente = std::clamp(posizioneIn(e->position().x()), 0.0, modello.giorni - 1e-6);
        // -1 over the heading or below the last row; the move is then neither previewed nor
        // applied.
        m_rigaArrivo = rigaIn(e->position().y());
        viewport()->update();
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // The state is cleared and the viewport repainted before anything else, so the preview
        // disappears even when nothing is applied.
        const Stato stato = m_stato;
        m_stato = Stato::Niente;
        viewport()->update();
        if (!m_mosso)
            return;
        m_mosso = false;
        if (stato == Stato::Vuoto) {
            const auto [d1, d2] = giorniTrascinati();
            m_finestra->nuovaPrenotazione(m_riga, d1, d2);
        } else if (stato == Stato::Barra && m_rigaArrivo >= 0) {
            m_finestra->spostaPrenotazione(m_riga, m_barra, giorniSpostati(), m_rigaArrivo);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        // Leaves no drag armed after a double click.
        m_stato = Stato::Niente;
        if (e->button() != Qt::LeftButton || !neiGiorni(e->position()))
            return;
        const int r = rigaIn(e->position().y());
        const int b = modello.barraIn(r, posizioneIn(e->position().x()));
        if (b >= 0)
            m_finestra->apri(r, b);
    }

private:
    enum class Stato { Niente, Vuoto, Barra };

    // Whole-day indices of the press and of the pointer, in order, so dragging leftward works too:
    // 5.3 and 2.8 give (2, 5).
    std::pair<int, int> giorniTrascinati() const
    {
        const int a = int(std::floor(m_posPremuta)), b = int(std::floor(m_posCorrente));
        return {std::min(a, b), std::max(a, b)};
    }
    // Whole days: a booking keeps its hours when it moves.
    int giorniSpostati() const { return int(std::lround(m_posCorrente - m_posPremuta)); }

    // The dialog that owns the view and receives its actions.
    Planning *m_finestra;
    Stato m_stato = Stato::Niente;
    bool m_mosso = false;
    int m_riga = -1, m_barra = -1, m_rigaArrivo = -1;
    QPoint m_premuto;
    double m_posPremuta = 0, m_posCorrente = 0;
};

void Planning::setApriPrenotazione(ApriPrenotazione f)
{
    // Static: the callback is shared by every planner dialog.
    g_apriPrenotazione = std::move(f);
}

void Planning::setNuovaPrenotazione(NuovaPrenotazione f)
{
    g_nuovaPrenotazione = std::move(f);
}

Planning::Planning(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Planning"));
    setWindowTitle(QStringLiteral("Planning"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1150, 650);

    auto *indietro = new QPushButton(QStringLiteral("< Settimana"), this);
    indietro->setObjectName(QStringLiteral("cmdIndietro"));
    auto *oggi = new QPushButton(QStringLiteral("Oggi"), this);
    oggi->setObjectName(QStringLiteral("cmdOggi"));
    auto *avanti = new QPushButton(QStringLiteral("Settimana >"), this);
    avanti->setObjectName(QStringLiteral("cmdAvanti"));
    m_periodo = new QLabel(this);
    m_periodo->setObjectName(QStringLiteral("lblPeriodo"));
    m_settimane = new QComboBox(this);
    m_settimane->setObjectName(QStringLiteral("cboSettimane"));
    for (int n = pl::kSettimaneMin; n <= pl::kSettimaneMax; ++n)
        m_settimane->addItem(n == 1 ? QStringLiteral("1 settimana") : QStringLiteral("%1 settimane").arg(n),
                             n);
    // Items start at kSettimaneMin, so index 3 is four weeks.
    m_settimane->setCurrentIndex(3);
    auto *aggiorna = new QPushButton(QStringLiteral("Aggiorna"), this);
    aggiorna->setObjectName(QStringLiteral("cmdAggiorna"));
    auto *stampa = new QPushButton(QStringLiteral("Stampa"), this);
    stampa->setObjectName(QStringLiteral("cmdStampa"));
    auto *pdf = new QPushButton(QStringLiteral("PDF"), this);
    pdf->setObjectName(QStringLiteral("cmdPdf"));
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    auto *prenotazioni = new QPushButton(QStringLiteral("Prenotazioni"), this);
    prenotazioni->setObjectName(QStringLiteral("cmdPrenotazioni"));
    prenotazioni->setToolTip(
        QStringLiteral("L'elenco delle prenotazioni: nuove, da consegnare, annullate, mancati ritiri"));
    auto *disponibili = new QPushButton(QStringLiteral("Disponibilità"), this);
    disponibili->setObjectName(QStringLiteral("cmdDisponibilita"));
    disponibili->setToolTip(QStringLiteral("I veicoli liberi per un periodo"));

    auto *barra = new QHBoxLayout;
    barra->addWidget(indietro);
    barra->addWidget(oggi);
    barra->addWidget(avanti);
    barra->addSpacing(12);
    barra->addWidget(m_periodo);
    barra->addStretch(1);
    barra->addWidget(prenotazioni);
    barra->addWidget(disponibili);
    barra->addWidget(m_settimane);
    barra->addWidget(aggiorna);
    barra->addWidget(stampa);
    barra->addWidget(pdf);
    barra->addWidget(chiudi);

    m_vista = new VistaPlanning(this);

    auto *legenda = new QWidget(this);
    legenda->setObjectName(QStringLiteral("legenda"));
    auto *righeLegenda = new QHBoxLayout(legenda);
    righeLegenda->setContentsMargins(0, 0, 0, 0);
    for (pl::Tipo t : pl::tipiInLegenda()) {
        QPixmap campione(14, 14);
        campione.fill(pl::colore(t));
        auto *colore = new QLabel(legenda);
        colore->setPixmap(campione);
        righeLegenda->addWidget(colore);
        righeLegenda->addWidget(new QLabel(pl::testoTipo(t), legenda));
        righeLegenda->addSpacing(10);
    }
    auto *linea = new QLabel(legenda);
    QPixmap rossa(3, 14);
    rossa.fill(QColor(200, 0, 0));
    linea->setPixmap(rossa);
    righeLegenda->addWidget(linea);
    righeLegenda->addWidget(new QLabel(QStringLiteral("Adesso"), legenda));
    righeLegenda->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(m_vista, 1);
    layout->addWidget(legenda);

    connect(indietro, &QPushButton::clicked, this, [this] { scorri(-1); });
    connect(avanti, &QPushButton::clicked, this, [this] { scorri(1); });
    // Weeks 0 makes mostra leave the week count as chosen.
    connect(oggi, &QPushButton::clicked, this, [this] { mostra(data::clock::adesso().date(), 0); });
    connect(m_settimane, &QComboBox::currentIndexChanged, this, [this] { mostra(m_primo, 0); });
    connect(aggiorna, &QPushButton::clicked, this, &Planning::ricarica);
    connect(stampa, &QPushButton::clicked, this, &Planning::stampaAnteprima);
    connect(pdf, &QPushButton::clicked, this, &Planning::esportaPdf);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(prenotazioni, &QPushButton::clicked, this, [this] {
        prenotazioni::apriElencoPrenotazioni(this);
        // The list may have changed bookings, so the board is read again when it closes.
        ricarica();
    });
    connect(disponibili, &QPushButton::clicked, this, [this] {
        prenotazioni::Disponibilita d(this);
        // The availability search opens on tomorrow 09:00 to the day after at 09:00.
        d.imposta(QDateTime(data::clock::adesso().date().addDays(1), QTime(9, 0)),
                  QDateTime(data::clock::adesso().date().addDays(2), QTime(9, 0)));
        d.exec();
        ricarica();
    });
    // Every save of this program (a booking, a contract, a return) shows at once.
    connect(&data::Notifiche::istanza(), &data::Notifiche::contratti, this, &Planning::ricarica);

    mostra(data::clock::adesso().date(), 0);
}

Planning::~Planning() = default;

void Planning::mostra(const QDate &giorno, int settimane)
{
    // Only a count in range changes the combo; the blocker stops its change signal, which would
    // call mostra again and read everything twice.
    if (settimane >= pl::kSettimaneMin && settimane <= pl::kSettimaneMax) {
        const QSignalBlocker b(m_settimane);
        m_settimane->setCurrentIndex(settimane - pl::kSettimaneMin);
    }
    // The window always starts on a Monday, since scrolling moves by whole weeks.
    m_primo = pl::lunediDi(giorno);
    ricarica();
}

void Planning::ricarica()
{
    const int settimane = m_settimane->currentData().toInt();
    try {
        m_vista->modello = pl::leggi(db(), m_primo, settimane, data::clock::adesso());
    } catch (const data::EngineError &e) {
        // On a read error the board shows the same window empty rather than the previous data.
        m_vista->modello = pl::componi(m_primo, settimane, {}, {}, data::clock::adesso());
        ui::MessageBox::critical(this, QStringLiteral("Planning"),
                                 QStringLiteral("Impossibile leggere il planning:\n%1").arg(e.description()));
    }
    // Labels and scroll ranges follow the model just assigned.
    aggiornaEtichette();
    m_vista->aggiornaScorrimento();
}

void Planning::aggiornaEtichette()
{
    const pl::Planning &m = m_vista->modello;
    m_periodo->setText(
        QStringLiteral("dal %1 al %2")
            .arg(data::fmt::formatDate(m.primoGiorno), data::fmt::formatDate(m.ultimoGiorno())));
}

const pl::Planning &Planning::modello() const
{
    return m_vista->modello;
}

// The point at mid height of row `riga`, at day position `posizione`, in viewport coordinates with
// the current scroll.
QPoint Planning::punto(int riga, double posizione) const
{
    const pl::Geometria g = m_vista->geometria();
    return QPointF(g.xGiorno(posizione), g.yRiga(riga) + g.riga / 2).toPoint();
}

// The bar's rectangle in viewport coordinates, as it is drawn now.
QRect Planning::rettangoloBarra(int riga, int barra) const
{
    return m_vista->rettangolo(riga, modello().righe.at(riga).barre.at(barra)).toRect();
}

QWidget *Planning::viewport() const
{
    return m_vista->viewport();
}

QString Planning::suggerimento(int riga, int barra) const
{
    const pl::Riga &r = modello().righe.at(riga);
    const pl::Barra &b = r.barre.at(barra);
    // Three lines: the kind, the impegno's description, then the vehicle or, on an unassigned row,
    // its type.
    QStringList righe{pl::testoTipo(b.tipo), data::impegni::descrivi(b.impegno)};
    if (r.genere == pl::Riga::Genere::Veicolo)
        righe << QStringLiteral("Veicolo: %1").arg(r.testo());
    else
        righe << QStringLiteral("Veicolo da assegnare, tipo %1").arg(r.tipo);
    return righe.join(QLatin1Char('\n'));
}

void Planning::scorri(int settimane)
{
    const pl::Planning &attuale = m_vista->modello;
    // The incremental read reuses `attuale`, so it is used only when the shown model still covers
    // the chosen weeks from m_primo; otherwise everything is read again from the moved start.
    if (attuale.giorni != m_settimane->currentData().toInt() * 7 || attuale.primoGiorno != m_primo) {
        mostra(m_primo.addDays(qint64(settimane) * 7), 0);
        return;
    }
    // Moved before the read, so the fallback below and the next scroll use the new start.
    m_primo = m_primo.addDays(qint64(settimane) * 7);
    try {
        m_vista->modello = pl::scorri(db(), attuale, settimane, data::clock::adesso());
    } catch (const data::EngineError &e) {
        // `attuale` is still the old model here because the assignment above did not happen.
        m_vista->modello = pl::componi(m_primo, attuale.giorni / 7, {}, {}, data::clock::adesso());
        ui::MessageBox::critical(this, QStringLiteral("Planning"),
                                 QStringLiteral("Impossibile leggere il planning:\n%1").arg(e.description()));
    }
    aggiornaEtichette();
    m_vista->aggiornaScorrimento();
}

void Planning::apri(int riga, int barra)
{
    // Checked because the row and bar come from outside and may not exist.
    if (riga < 0 || riga >= modello().righe.size() || barra < 0 ||
        barra >= modello().righe.at(riga).barre.size())
        return;
    const data::impegni::Impegno i = modello().righe.at(riga).barre.at(barra).impegno;
    switch (i.genere) {
    case data::impegni::Genere::Contratto: {
        // As the contract list opens it: the saved contract, for change or return.
        const auto c = leggiContratto(db(), i.id);
        // The contract no longer exists: the board is read again instead of opening it.
        if (!c) {
            ricarica();
            return;
        }
        // The client's and vehicle's banners are built from their records; a missing record leaves
        // its banner empty.
        QString bannerCliente, bannerVeicolo;
        if (const auto s = leggiSchedaCliente(db(), c->idCliente))
            bannerCliente = s->cliente + QStringLiteral(", ") + s->via + QStringLiteral(", ") + s->citta;
        if (const auto v = leggiSchedaVeicolo(db(), c->idVeicolo))
            bannerVeicolo = v->marca + QStringLiteral(", ") + v->modello + QStringLiteral(", ") + v->targa;
        Dettaglio_noleggio w(this);
        w.apriContratto(i.id, Dettaglio_noleggio::Mode::Consegna, bannerCliente, bannerVeicolo);
        w.exec();
        break;
    }
    case data::impegni::Genere::Prenotazione:
        if (!g_apriPrenotazione)
            return;
        g_apriPrenotazione(i.id);
        break;
    case data::impegni::Genere::Manutenzione:
        // Maintenance bars open nothing and cause no reload.
        return;
    }
    ricarica();
}

void Planning::nuovaPrenotazione(int riga, int giornoDa, int giornoA)
{
    if (riga < 0 || riga >= modello().righe.size() || !g_nuovaPrenotazione)
        return;
    const pl::Riga &r = modello().righe.at(riga);
    // Only a vehicle row can receive a new booking; headings and unassigned rows are ignored.
    if (r.genere != pl::Riga::Genere::Veicolo)
        return;
    const int ultimo = modello().giorni - 1;
    // Days are ordered and clamped to the window. The end is the day after the last at 09:00, so
    // days 2 to 4 give first day + 2 09:00 to first day + 5 09:00, three days.
    const int da = std::clamp(std::min(giornoDa, giornoA), 0, ultimo);
    const int a = std::clamp(std::max(giornoDa, giornoA), 0, ultimo);
    g_nuovaPrenotazione(r.idVeicolo, QDateTime(m_primo.addDays(da), kOraRitiro),
                        QDateTime(m_primo.addDays(a + 1), kOraRitiro));
    ricarica();
}

void Planning::spostaPrenotazione(int riga, int barra, int giorni, int rigaArrivo)
{
    const pl::Planning &m = modello();
    if (riga < 0 || riga >= m.righe.size() || barra < 0 || barra >= m.righe.at(riga).barre.size() ||
        rigaArrivo < 0 || rigaArrivo >= m.righe.size())
        return;
    const pl::Barra &b = m.righe.at(riga).barre.at(barra);
    const pl::Riga &arrivo = m.righe.at(rigaArrivo);
    // Only active bookings move, and never onto a type heading.
    if (!b.spostabile() || arrivo.genere == pl::Riga::Genere::Intestazione)
        return;
    // On a vehicle row the same place means the same vehicle; on an unassigned row it means the
    // booking had no vehicle and is of that row's type.
    const bool stessoPosto = arrivo.genere == pl::Riga::Genere::Veicolo
                                 ? arrivo.idVeicolo == b.impegno.idVeicolo
                                 : b.impegno.idVeicolo == 0 && arrivo.tipo == b.impegno.tipoVeicolo;
    if (giorni == 0 && stessoPosto)
        return;
    try {
        // Read again from the database so the shift applies to the saved times, not to the bar
        // clipped to the window.
        std::optional<Prenotazione> p = leggiPrenotazione(db(), b.impegno.id);
        if (!p) {
            ricarica();
            return;
        }
        p->dal = p->dal.addDays(giorni);
        p->al = p->al.addDays(giorni);
        // A vehicle row assigns its vehicle, an unassigned row clears it; the type is taken from
        // the target row, so dropping under another type changes the booking's type.
        p->idVeicolo = arrivo.genere == pl::Riga::Genere::Veicolo ? arrivo.idVeicolo : 0;
        p->tipoVeicolo = arrivo.tipo;
        salvaPrenotazione(db(), *p, data::clock::adesso());
    } catch (const Refused &e) {
        // A booking the save refuses is reported with its own title and text.
        ui::MessageBox::warning(this, e.title(), e.message());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, QStringLiteral("Planning"),
                                 QStringLiteral("Prenotazione non spostata:\n%1").arg(e.description()));
    }
    // Where it stands now: moved, or back where it was.
    ricarica();
}

void Planning::stampaAnteprima()
{
    const QString titolo = QStringLiteral("Planning ") + m_periodo->text();
    // A4 landscape with 10 mm margins; the preview calls stampa each time it needs the pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setDocName(titolo);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(titolo);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [this, &titolo](QPrinter *target) { pl::stampa(modello(), target, titolo); });
    dialog.exec();
}

void Planning::esportaPdf()
{
    const QString proposto =
        QStringLiteral("Planning_%1.pdf").arg(modello().primoGiorno.toString(Qt::ISODate));
    const QString percorso = ui::FileDialog::getSaveFileName(this, QStringLiteral("Salva il planning in PDF"),
                                                             proposto, QStringLiteral("PDF (*.pdf)"));
    if (percorso.isEmpty())
        return;
    const QString titolo = QStringLiteral("Planning ") + m_periodo->text();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(percorso);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setDocName(titolo);
    // Failure is reported when the painter could not start or when no file exists at the path
    // afterwards.
    if (pl::stampa(modello(), &printer, titolo) == 0 || !QFileInfo(percorso).isFile())
        ui::MessageBox::critical(
            this, QStringLiteral("Planning"),
            QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE %1").arg(QDir::toNativeSeparators(percorso)));
}

} // namespace rental
