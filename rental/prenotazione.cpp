/*
 * Handles one booking of a rental vehicle: a new booking for a vehicle or a type over a period, or
 * a stored one read from the archive, which can then be saved, cancelled, marked as a no-show or
 * handed over as a contract. The constructor builds the boxes, fills the fleet and customer lists
 * and proposes a one-day period from the next whole hour; nuovaPerVeicolo, nuovaPerTipo or apri
 * then load what the window shows. m_attiva decides what can be edited (see abilita), m_id tells
 * whether the booking is already stored, and m_mostrata is the snapshot of the boxes as last
 * loaded, which reject compares against to ask about unsaved changes. A Refused from the store
 * becomes a warning that focuses the named box, and an EngineError becomes a critical message;
 * each successful save or change of state reopens the booking and emits prenotazioneCambiata.
 */
#include "rental/prenotazione.h"

#include "data/appstate.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/format.h"
#include "data/impegni.h"
#include "data/money.h"
#include "rental/booking_store.h"
#include "rental/contract_store.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/scelta_veicolo.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace rental::prenotazioni {

namespace {

using MB = ui::MessageBox;
using Dati = rental::Prenotazione;

// Title of the window and of every message box shown here.
const QString kTitolo = QStringLiteral("Prenotazione");
// Both date boxes show minutes only; alMinuto trims whatever seconds remain before values are
// compared or saved.
const QString kFormato = QStringLiteral("dd/MM/yyyy HH:mm");

// Every read and write in this window goes through the one shared database.
const data::Database &db()
{
    return data::Database::shared();
}

using data::impegni::alMinuto;

// A new booking starts at the next whole hour and lasts a day.
QDateTime prossimaOra(const QDateTime &adesso)
{
    // Drops the minutes, then adds an hour. At 14:37 the result is 15:00; at 23:20 it is 00:00 of
    // the next day, because addSecs carries over into the date.
    return QDateTime(adesso.date(), QTime(adesso.time().hour(), 0)).addSecs(3600);
}

// rifiuta finds a box by its object name when the store names it in a Refused, so each box gets a
// fixed name here.
QDateTimeEdit *dataOra(QWidget *parent, const char *nome)
{
    auto *e = new QDateTimeEdit(parent);
    e->setObjectName(QString::fromUtf8(nome));
    e->setDisplayFormat(kFormato);
    e->setCalendarPopup(true);
    e->setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    return e;
}

QLineEdit *casella(QWidget *parent, const char *nome, int lunghezza)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(nome));
    e->setMaxLength(lunghezza);
    return e;
}

QPushButton *bottone(QWidget *parent, const char *nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(QString::fromUtf8(nome));
    // Without auto-default, pressing Enter in a box does not press whichever of these buttons last
    // had focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The order matters: the widgets must exist before the lists are filled and the dates are set, and
// the snapshot is taken last, so the proposed values count as unchanged and closing at once asks
// nothing.
Prenotazione::Prenotazione(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Prenotazione"));
    setWindowTitle(kTitolo);
    costruisci();
    caricaVeicoli();
    // Fills the customer list for an empty search, so the list is populated as soon as the window
    // opens.
    cercaClienti({});
    const QDateTime inizio = prossimaOra(data::clock::adesso());
    m_dal->setDateTime(inizio);
    m_al->setDateTime(inizio.addDays(1));
    mostraStato();
    abilita();
    m_mostrata = istantanea();
}

Prenotazione::~Prenotazione() = default;

// Puts the customer column on the left (search, results, chosen customer, walk-in button, walk-in
// name and phone) and vehicle and period on the right, with the status line above and the buttons
// below; the widget and button connections are made at the end.
void Prenotazione::costruisci()
{
    auto *cliente = new QGroupBox(QStringLiteral("Cliente"), this);
    m_cercaCliente = casella(cliente, "txtCercaCliente", 100);
    m_cercaCliente->setPlaceholderText(QStringLiteral("Cerca nell'anagrafica (nome o cellulare)"));
    m_clienti = new QListWidget(cliente);
    m_clienti->setObjectName(QStringLiteral("lstClienti"));
    m_clienti->setSelectionMode(QAbstractItemView::SingleSelection);
    m_clienti->setMinimumHeight(90);
    m_cliente = new QLabel(cliente);
    m_cliente->setObjectName(QStringLiteral("lblCliente"));
    m_senzaCliente = bottone(cliente, "cmdSenzaCliente", QStringLiteral("Senza anagrafica"));
    m_nominativo = casella(cliente, "txtNominativo", 100);
    m_telefono = casella(cliente, "txtTelefono", 40);
    auto *lc = new QGridLayout(cliente);
    lc->addWidget(m_cercaCliente, 0, 0, 1, 2);
    lc->addWidget(m_clienti, 1, 0, 1, 2);
    lc->addWidget(m_cliente, 2, 0);
    lc->addWidget(m_senzaCliente, 2, 1);
    auto *occasionale = new QFormLayout;
    occasionale->addRow(QStringLiteral("Nominativo"), m_nominativo);
    occasionale->addRow(QStringLiteral("Telefono"), m_telefono);
    lc->addLayout(occasionale, 3, 0, 1, 2);

    auto *dettagli = new QGroupBox(QStringLiteral("Veicolo e periodo"), this);
    m_veicolo = new QComboBox(dettagli);
    m_veicolo->setObjectName(QStringLiteral("cboVeicolo"));
    m_tipo = new QComboBox(dettagli);
    m_tipo->setObjectName(QStringLiteral("cboTipo"));
    m_dal = dataOra(dettagli, "dtDal");
    m_al = dataOra(dettagli, "dtAl");
    m_ritiro = casella(dettagli, "txtLuogoRitiro", 100);
    m_riconsegna = casella(dettagli, "txtLuogoRiconsegna", 100);
    m_tariffa = casella(dettagli, "txtTariffa", 20);
    m_deposito = casella(dettagli, "txtDeposito", 20);
    m_note = new QPlainTextEdit(dettagli);
    m_note->setObjectName(QStringLiteral("txtNote"));
    m_note->setMaximumHeight(70);
    auto *ld = new QFormLayout(dettagli);
    ld->addRow(QStringLiteral("Veicolo"), m_veicolo);
    ld->addRow(QStringLiteral("oppure Tipo"), m_tipo);
    ld->addRow(QStringLiteral("Dal"), m_dal);
    ld->addRow(QStringLiteral("Al"), m_al);
    ld->addRow(QStringLiteral("Luogo ritiro"), m_ritiro);
    ld->addRow(QStringLiteral("Luogo riconsegna"), m_riconsegna);
    ld->addRow(QStringLiteral("Tariffa giornaliera"), m_tariffa);
    ld->addRow(QStringLiteral("Deposito"), m_deposito);
    ld->addRow(QStringLiteral("Note"), m_note);

    m_stato = new QLabel(this);
    m_stato->setObjectName(QStringLiteral("lblStato"));
    m_stato->setWordWrap(true);
    QFont grassetto = m_stato->font();
    grassetto.setBold(true);
    m_stato->setFont(grassetto);

    m_salva = bottone(this, "cmdSalva", QStringLiteral("Salva"));
    m_consegna = bottone(this, "cmdConsegna", QStringLiteral("Consegna"));
    m_annulla = bottone(this, "cmdAnnulla", QStringLiteral("Annulla prenotazione"));
    m_mancato = bottone(this, "cmdMancatoRitiro", QStringLiteral("Mancato ritiro"));
    m_chiudi = bottone(this, "cmdChiudi", QStringLiteral("Chiudi"));
    auto *bottoni = new QHBoxLayout;
    for (QPushButton *b : {m_salva, m_consegna, m_annulla, m_mancato})
        bottoni->addWidget(b);
    bottoni->addStretch(1);
    bottoni->addWidget(m_chiudi);

    auto *colonne = new QHBoxLayout;
    colonne->addWidget(cliente, 1);
    colonne->addWidget(dettagli, 1);
    auto *l = new QVBoxLayout(this);
    l->addWidget(m_stato);
    l->addLayout(colonne);
    l->addLayout(bottoni);

    connect(m_cercaCliente, &QLineEdit::textChanged, this, &Prenotazione::cercaClienti);
    connect(m_clienti, &QListWidget::itemSelectionChanged, this, &Prenotazione::sceltoCliente);
    // A walk-in has customer id 0; scegliCliente also clears the list selection.
    connect(m_senzaCliente, &QPushButton::clicked, this, [this] { scegliCliente(0, {}); });
    connect(m_veicolo, &QComboBox::currentIndexChanged, this, &Prenotazione::sceltoVeicolo);
    connect(m_salva, &QPushButton::clicked, this, [this] { salva(); });
    connect(m_consegna, &QPushButton::clicked, this, &Prenotazione::consegna);
    connect(m_annulla, &QPushButton::clicked, this, &Prenotazione::annulla);
    connect(m_mancato, &QPushButton::clicked, this, &Prenotazione::mancatoRitiro);
    // Chiudi goes through the overridden reject, as Esc does, so unsaved changes are asked about
    // first.
    connect(m_chiudi, &QPushButton::clicked, this, &Prenotazione::reject);

    // The pickup time may pass while the window is open: "Mancato ritiro" follows the clock.
    auto *orologio = new QTimer(this);
    orologio->setObjectName(QStringLiteral("tmrOra"));
    // Every 30 seconds abilita runs again, so "Mancato ritiro" becomes available within half a
    // minute of the pickup time passing.
    orologio->setInterval(30000);
    connect(orologio, &QTimer::timeout, this, &Prenotazione::abilita);
    orologio->start();
}

// The first entry of each combo is empty; in the vehicle combo it carries id 0, meaning a booking
// by type only. Each vehicle entry holds its id in UserRole and its type in UserRole + 1, which
// sceltoVeicolo reads. Signals stay blocked while refilling so that sceltoVeicolo does not run on
// a half-filled list.
void Prenotazione::caricaVeicoli()
{
    m_veicolo->blockSignals(true);
    m_veicolo->clear();
    m_veicolo->addItem(QString(), QVariant::fromValue<qlonglong>(0));
    m_tipo->clear();
    m_tipo->addItem(QString());
    try {
        const Griglia g = rental::cercaVeicoli(db(), {});
        for (int r = 0; r < g.righe; ++r) {
            // simplified removes the double space left by an empty part: brand "Fiat", empty model
            // and plate "AB123CD" give "Fiat AB123CD".
            const QString testo =
                QStringList{g.testo(r, VeiMarca), g.testo(r, VeiModello), g.testo(r, VeiTarga)}
                    .join(QLatin1Char(' '))
                    .simplified();
            m_veicolo->addItem(testo, QVariant::fromValue<qlonglong>(g.testo(r, VeiId).toLongLong()));
            m_veicolo->setItemData(m_veicolo->count() - 1, g.testo(r, VeiTipo), Qt::UserRole + 1);
        }
        m_tipo->addItems(rental::tipiVeicolo(db()));
    } catch (const data::EngineError &e) {
        // A failed read keeps the entries added so far; signals are unblocked below because the
        // catch does not return.
        MB::critical(this, kTitolo,
                     QStringLiteral("Impossibile leggere il parco veicoli:\n") + e.description());
    }
    m_veicolo->blockSignals(false);
}

// Runs on every change of the search text. Signals are blocked so that clearing the list does not
// reach sceltoCliente. Each row reads as name, then ", city", then " - mobile", each part added
// only when it is not empty; the item keeps the customer id, the bare name and a phone number.
void Prenotazione::cercaClienti(const QString &testo)
{
    m_clienti->blockSignals(true);
    m_clienti->clear();
    try {
        const Griglia g = rental::cercaClienti(db(), testo.trimmed());
        for (int r = 0; r < g.righe; ++r) {
            QString riga = g.testo(r, CliCliente);
            const QString citta = g.testo(r, CliCitta).trimmed();
            const QString cell = g.testo(r, CliCellulare).trimmed();
            if (!citta.isEmpty())
                riga += QStringLiteral(", ") + citta;
            if (!cell.isEmpty())
                riga += QStringLiteral(" - ") + cell;
            auto *item = new QListWidgetItem(riga, m_clienti);
            item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(g.testo(r, CliId).toLongLong()));
            item->setData(Qt::UserRole + 1, g.testo(r, CliCliente));
            // The walk-in's phone goes with the booking; the registry's own number is shown here.
            item->setData(Qt::UserRole + 2, cell.isEmpty() ? g.testo(r, CliTelefono).trimmed() : cell);
        }
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo, QStringLiteral("Impossibile leggere l'anagrafica:\n") + e.description());
    }
    m_clienti->blockSignals(false);
}

// Copies the customer's phone only into an empty phone box, so a number already typed is kept.
void Prenotazione::sceltoCliente()
{
    const auto scelti = m_clienti->selectedItems();
    if (scelti.isEmpty())
        return;
    const QListWidgetItem *item = scelti.first();
    scegliCliente(item->data(Qt::UserRole).toLongLong(), item->data(Qt::UserRole + 1).toString());
    if (m_telefono->text().trimmed().isEmpty())
        m_telefono->setText(item->data(Qt::UserRole + 2).toString());
}

// Id 0 stands for a walk-in with no registry record; the label then asks for name and phone.
void Prenotazione::scegliCliente(qint64 idCliente, const QString &nome)
{
    m_idCliente = idCliente;
    if (idCliente == 0) {
        m_clienti->clearSelection();
        m_cliente->setText(QStringLiteral("Senza anagrafica: indicare nominativo e telefono"));
    } else {
        m_cliente->setText(QStringLiteral("Cliente: ") + nome);
    }
}

// With a vehicle chosen, the type box shows that vehicle's type and is locked. A type missing from
// the list is added; a vehicle with no type gives index -1, and qMax turns that into the empty
// entry.
void Prenotazione::sceltoVeicolo()
{
    const qint64 id = m_veicolo->currentData().toLongLong();
    // A booking of one vehicle is of that vehicle's type: the type follows it.
    if (id != 0) {
        const QString tipo = m_veicolo->currentData(Qt::UserRole + 1).toString();
        int i = m_tipo->findText(tipo);
        if (i < 0 && !tipo.isEmpty()) {
            m_tipo->addItem(tipo);
            i = m_tipo->count() - 1;
        }
        m_tipo->setCurrentIndex(qMax(0, i));
    }
    // The type can be picked by hand only on an editable booking that has no vehicle.
    m_tipo->setEnabled(m_attiva && id == 0);
}

// A vehicle missing from the combo gives -1 from findData, and qMax falls back to the empty entry,
// which makes this a booking by type. sceltoVeicolo is called explicitly because no signal fires
// when the index does not change.
void Prenotazione::nuovaPerVeicolo(qint64 idVeicolo, const QDateTime &dal, const QDateTime &al)
{
    m_id = 0;
    m_attiva = true;
    m_veicolo->setCurrentIndex(qMax(0, m_veicolo->findData(QVariant::fromValue<qlonglong>(idVeicolo))));
    sceltoVeicolo();
    m_dal->setDateTime(alMinuto(dal));
    m_al->setDateTime(alMinuto(al));
    mostraStato();
    abilita();
    // The snapshot includes the vehicle and period passed in, so only the operator's own edits
    // count as unsaved.
    m_mostrata = istantanea();
}

// Index 0 clears the vehicle, so sceltoVeicolo leaves the type box enabled with the requested
// type; an unknown type is added to the list first.
void Prenotazione::nuovaPerTipo(const QString &tipo, const QDateTime &dal, const QDateTime &al)
{
    m_id = 0;
    m_attiva = true;
    m_veicolo->setCurrentIndex(0);
    int i = m_tipo->findText(tipo);
    if (i < 0 && !tipo.isEmpty()) {
        m_tipo->addItem(tipo);
        i = m_tipo->count() - 1;
    }
    m_tipo->setCurrentIndex(qMax(0, i));
    sceltoVeicolo();
    m_dal->setDateTime(alMinuto(dal));
    m_al->setDateTime(alMinuto(al));
    mostraStato();
    abilita();
    m_mostrata = istantanea();
}

// On a read error, or when the booking no longer exists, this returns false and leaves the window
// as it was.
bool Prenotazione::apri(qint64 idPrenotazione)
{
    std::optional<Dati> p;
    try {
        p = leggiPrenotazione(db(), idPrenotazione);
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo,
                     QStringLiteral("Impossibile leggere la prenotazione:\n") + e.description());
        return false;
    }
    if (!p) {
        MB::warning(
            this, kTitolo,
            QStringLiteral("La prenotazione n. %1 non esiste più (cancellata da un'altra postazione?).")
                .arg(idPrenotazione));
        return false;
    }
    m_id = p->id;
    // Only an active booking can be edited; converted, cancelled and no-show bookings are shown
    // read-only.
    m_attiva = p->stato == StatoPrenotazione::Attiva;
    // The stored pickup time, not the one in the box, decides when a no-show may be marked.
    m_dalSalvato = p->dal;
    if (p->idCliente != 0)
        scegliCliente(p->idCliente, p->cliente);
    else
        scegliCliente(0, {});
    m_nominativo->setText(p->nominativo);
    m_telefono->setText(p->telefono);
    int v = m_veicolo->findData(QVariant::fromValue<qlonglong>(p->idVeicolo));
    if (p->idVeicolo != 0 && v < 0) {
        // A vehicle the fleet list no longer offers: shown as the booking names it.
        m_veicolo->addItem(p->veicolo, QVariant::fromValue<qlonglong>(p->idVeicolo));
        v = m_veicolo->count() - 1;
    }
    // Signals are blocked so that sceltoVeicolo does not replace the stored type with the
    // vehicle's current type; the booking's own type is set just below.
    m_veicolo->blockSignals(true);
    m_veicolo->setCurrentIndex(qMax(0, v));
    m_veicolo->blockSignals(false);
    int t = m_tipo->findText(p->tipoVeicolo);
    if (t < 0 && !p->tipoVeicolo.isEmpty()) {
        m_tipo->addItem(p->tipoVeicolo);
        t = m_tipo->count() - 1;
    }
    m_tipo->setCurrentIndex(qMax(0, t));
    m_dal->setDateTime(p->dal);
    m_al->setDateTime(p->al);
    m_ritiro->setText(p->luogoRitiro);
    m_riconsegna->setText(p->luogoRiconsegna);
    m_tariffa->setText(p->tariffa.toItalian());
    m_deposito->setText(p->deposito.toItalian());
    m_note->setPlainText(p->note);

    // A converted booking with contract 40 reads "Prenotazione n. 12 - <state> n. 40", followed by
    // the reason and the creator when they are present.
    QString stato = QStringLiteral("Prenotazione n. %1 - %2").arg(p->id).arg(testoStato(p->stato));
    if (p->stato == StatoPrenotazione::Convertita && p->idNoleggio != 0)
        stato += QStringLiteral(" n. %1").arg(p->idNoleggio);
    if (!p->motivo.trimmed().isEmpty())
        stato += QStringLiteral(" - Motivo: ") + p->motivo.trimmed();
    if (!p->creataDa.isEmpty())
        stato +=
            QStringLiteral(" (creata da %1 il %2)").arg(p->creataDa, data::fmt::formatDateTime(p->creataIl));
    m_stato->setText(stato);
    abilita();
    m_mostrata = istantanea();
    return true;
}

// Only a booking not yet stored gets the "Nuova prenotazione" line; a walk-in customer gets its
// prompt label back.
void Prenotazione::mostraStato()
{
    if (m_id == 0)
        m_stato->setText(QStringLiteral("Nuova prenotazione"));
    if (m_idCliente == 0)
        scegliCliente(0, {});
}

// Recomputes what can be used from m_id, m_attiva, the chosen vehicle and the clock. It runs after
// each load, on show and on each timer tick.
void Prenotazione::abilita()
{
    const bool scrivibile = m_attiva;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_cercaCliente, m_clienti, m_senzaCliente, m_veicolo, m_dal, m_al})
        w->setEnabled(scrivibile);
    // Read-only boxes keep their text selectable but take the window's colour, so that they do not
    // look as if they could be typed in.
    const auto solaLettura = [this, scrivibile](QWidget *w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, palette().color(scrivibile ? QPalette::Base : QPalette::Window));
        w->setPalette(p);
    };
    for (QLineEdit *e : {m_nominativo, m_telefono, m_ritiro, m_riconsegna, m_tariffa, m_deposito}) {
        e->setReadOnly(!scrivibile);
        solaLettura(e);
    }
    m_note->setReadOnly(!scrivibile);
    solaLettura(m_note);
    m_tipo->setEnabled(scrivibile && m_veicolo->currentData().toLongLong() == 0);
    m_salva->setEnabled(scrivibile);
    // Delivery and cancellation need a booking that is both stored and still active.
    const bool salvata = m_id != 0 && m_attiva;
    m_consegna->setEnabled(salvata);
    m_annulla->setEnabled(salvata);
    // A no-show is marked only once the pickup time has gone by.
    m_mancato->setEnabled(salvata && m_dalSalvato.isValid() &&
                          alMinuto(data::clock::adesso()) > alMinuto(m_dalSalvato));
}

// Time may have passed between loading and showing, so the no-show button is checked again here.
void Prenotazione::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    abilita();
}

// An empty or unknown box name only shows the message. A disabled box is not focused; a line edit
// gets its whole text selected, so typing replaces it.
void Prenotazione::rifiuta(const QString &titolo, const QString &messaggio, const QString &box)
{
    MB::warning(this, titolo, messaggio);
    QWidget *w = box.isEmpty() ? nullptr : findChild<QWidget *>(box);
    if (w && w->isEnabled()) {
        w->setFocus(Qt::OtherFocusReason);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
    }
}

// Returns the amount in Money units through `unita`. A valid amount is written back in the form
// toItalian gives; if parse accepts an empty box, the box stays empty instead of getting a zero.
bool Prenotazione::leggiImporto(QLineEdit *box, const QString &nome, qint64 &unita)
{
    const auto v = data::Money::parse(box->text().trimmed());
    if (!v) {
        rifiuta(kTitolo,
                QStringLiteral("%1 \"%2\" non è un importo valido: scriverlo come 1.250,00.")
                    .arg(nome, box->text().trimmed()),
                box->objectName());
        return false;
    }
    unita = v->units();
    if (!box->text().trimmed().isEmpty())
        box->setText(v->toItalian());
    return true;
}

// Does nothing on a read-only booking. Both amounts are checked before anything is built, so a bad
// amount stops the save with its box focused. The store returns the booking's id, which is new for
// a new booking, and apri reloads from it, also refreshing the snapshot so that closing afterwards
// asks nothing.
bool Prenotazione::salva()
{
    if (!m_attiva)
        return false;
    qint64 tariffa = 0, deposito = 0;
    if (!leggiImporto(m_tariffa, QStringLiteral("La tariffa giornaliera"), tariffa) ||
        !leggiImporto(m_deposito, QStringLiteral("Il deposito"), deposito))
        return false;
    Dati p;
    p.id = m_id;
    // Id 0 here means a booking by type only.
    p.idVeicolo = m_veicolo->currentData().toLongLong();
    p.tipoVeicolo = m_tipo->currentText().trimmed();
    p.idCliente = m_idCliente;
    p.nominativo = m_nominativo->text().trimmed();
    p.telefono = m_telefono->text().trimmed();
    p.dal = alMinuto(m_dal->dateTime());
    p.al = alMinuto(m_al->dateTime());
    p.luogoRitiro = m_ritiro->text().trimmed();
    p.luogoRiconsegna = m_riconsegna->text().trimmed();
    p.tariffa = data::Money::fromUnits(tariffa);
    p.deposito = data::Money::fromUnits(deposito);
    p.note = m_note->toPlainText();
    // The current user's name is sent on every save.
    p.creataDa = data::appstate::state().userName;
    qint64 id = 0;
    try {
        id = salvaPrenotazione(db(), p, data::clock::adesso());
    } catch (const Refused &r) {
        rifiuta(r.title(), r.message(), r.box());
        return false;
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo,
                     QStringLiteral("Impossibile salvare la prenotazione, nulla è stato scritto:\n") +
                         e.description());
        return false;
    }
    apri(id);
    emit prenotazioneCambiata(id);
    return true;
}

// Cancelling the reason prompt (ok false) stops here; any text, even empty, goes on to the store,
// which may refuse it.
void Prenotazione::annulla()
{
    if (m_id == 0 || !m_attiva)
        return;
    bool ok = false;
    const QString motivo = ui::InputBox::getText(
        this, kTitolo, QStringLiteral("Motivo dell'annullamento della prenotazione n. %1:").arg(m_id), {},
        &ok);
    if (!ok)
        return;
    // The lambda captures motivo by reference; this is fine because cambiaStato calls it before
    // returning.
    cambiaStato([&] { annullaPrenotazione(db(), m_id, motivo); },
                QStringLiteral("Impossibile annullare la prenotazione:\n"));
}

// Asks for confirmation and then sends the current time to the store together with the booking id.
void Prenotazione::mancatoRitiro()
{
    if (m_id == 0 || !m_attiva)
        return;
    if (MB::question(this, kTitolo,
                     QStringLiteral("Segnare la prenotazione n. %1 come mancato ritiro?").arg(m_id)) !=
        MB::Yes)
        return;
    cambiaStato([&] { segnaMancatoRitiro(db(), m_id, data::clock::adesso()); },
                QStringLiteral("Impossibile segnare il mancato ritiro:\n"));
}

// Runs a change of state on the stored booking. When the store refuses, the booking is reread to
// show its current state; on a database error the window is left unchanged.
void Prenotazione::cambiaStato(const std::function<void()> &cambio, const QString &seNonRiesce)
{
    try {
        cambio();
    } catch (const Refused &r) {
        // Another desk may have changed it meanwhile: show what it is now.
        rifiuta(r.title(), r.message(), r.box());
        apri(m_id);
        return;
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo, seNonRiesce + e.description());
        return;
    }
    apri(m_id);
    emit prenotazioneCambiata(m_id);
}

// Twelve strings describing what the boxes hold: trimmed text, dates cut to the minute in ISO form
// and the vehicle id as text, so whitespace and seconds alone never count as a change.
QStringList Prenotazione::istantanea() const
{
    return {QString::number(m_idCliente),
            m_veicolo->currentData().toString(),
            m_tipo->currentText().trimmed(),
            m_nominativo->text().trimmed(),
            m_telefono->text().trimmed(),
            alMinuto(m_dal->dateTime()).toString(Qt::ISODate),
            alMinuto(m_al->dateTime()).toString(Qt::ISODate),
            m_ritiro->text().trimmed(),
            m_riconsegna->text().trimmed(),
            m_tariffa->text().trimmed(),
            m_deposito->text().trimmed(),
            m_note->toPlainText().trimmed()};
}

// Only an active booking with differences from the snapshot asks before closing; read-only
// bookings close at once.
void Prenotazione::reject()
{
    if (m_attiva && istantanea() != m_mostrata &&
        MB::question(this, kTitolo,
                     m_id == 0 ? QStringLiteral("La nuova prenotazione non è stata salvata.\nChiudere senza "
                                                "salvarla?")
                               : QStringLiteral("La prenotazione ha modifiche non salvate.\nChiudere senza "
                                                "salvarle?")) != MB::Yes)
        return;
    QDialog::reject();
}

// Compares the boxes with the stored booking. The type matters only when there is no vehicle,
// because otherwise it follows the vehicle; an amount that no longer parses counts as changed.
bool Prenotazione::cambiata(const rental::Prenotazione &salvata) const
{
    const auto tariffa = data::Money::parse(m_tariffa->text().trimmed());
    const auto deposito = data::Money::parse(m_deposito->text().trimmed());
    const qint64 idVeicolo = m_veicolo->currentData().toLongLong();
    return m_idCliente != salvata.idCliente || idVeicolo != salvata.idVeicolo ||
           (idVeicolo == 0 && m_tipo->currentText().trimmed() != salvata.tipoVeicolo) ||
           m_nominativo->text().trimmed() != salvata.nominativo ||
           m_telefono->text().trimmed() != salvata.telefono || alMinuto(m_dal->dateTime()) != salvata.dal ||
           alMinuto(m_al->dateTime()) != salvata.al || m_ritiro->text().trimmed() != salvata.luogoRitiro ||
           m_riconsegna->text().trimmed() != salvata.luogoRiconsegna || !tariffa ||
           *tariffa != salvata.tariffa || !deposito || *deposito != salvata.deposito ||
           m_note->toPlainText().trimmed() != salvata.note;
}

// Returns the id of the free vehicle the operator picks, or 0 when the read fails, no vehicle is
// free or the choice is cancelled.
qint64 Prenotazione::sceltaVeicolo(const QString &tipo, const QDateTime &dal, const QDateTime &al)
{
    const QDateTime adesso = data::clock::adesso();
    EsitoDisponibilita esito;
    try {
        // From now when the pickup is early: the vehicle leaves now.
        esito = cercaDisponibili(db(), qMin(alMinuto(adesso), dal), al, tipo, adesso);
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo,
                     QStringLiteral("Impossibile leggere i veicoli liberi:\n") + e.description());
        return 0;
    }
    QList<Scelta_veicolo::Voce> liberi;
    for (const Disponibilita &d : std::as_const(esito.veicoli))
        if (d.libero)
            liberi << Scelta_veicolo::Voce{
                d.idVeicolo, QStringList{d.marca, d.modello, d.targa}.join(QLatin1Char(' ')).simplified()};
    if (liberi.isEmpty()) {
        MB::warning(this, kTitolo,
                    QStringLiteral("Nessun veicolo di tipo \"%1\" è libero per tutto il periodo della "
                                   "prenotazione: consegna non possibile.")
                        .arg(tipo));
        return 0;
    }
    Scelta_veicolo scelta(tipo, liberi, this);
    if (scelta.exec() != QDialog::Accepted)
        return 0;
    return scelta.idVeicolo();
}

// Hands the booking over as a contract. The booking is reread first, then any unsaved edits are
// handled, a registry customer is required, a vehicle is fixed, customer and vehicle records are
// read, and the contract window opens prefilled.
void Prenotazione::consegna()
{
    if (m_id == 0 || !m_attiva)
        return;
    std::optional<Dati> p;
    try {
        p = leggiPrenotazione(db(), m_id);
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo,
                     QStringLiteral("Impossibile leggere la prenotazione:\n") + e.description());
        return;
    }
    // Another desk may have converted or cancelled it since it was opened here.
    if (!p || p->stato != StatoPrenotazione::Attiva) {
        MB::warning(
            this, kTitolo,
            p ? QStringLiteral("La prenotazione non è più attiva: ora è \"%1\".").arg(testoStato(p->stato))
              : QStringLiteral("La prenotazione non esiste più."));
        if (p)
            apri(m_id);
        return;
    }
    // The contract is made from the booking as stored: changes still in the boxes are saved first, or
    // left out, as the operator says.
    if (cambiata(*p)) {
        if (MB::question(this, kTitolo,
                         QStringLiteral("La prenotazione ha modifiche non salvate.\nSalvarle prima della "
                                        "consegna? (No: il contratto riprende la prenotazione com'era "
                                        "salvata)")) == MB::Yes) {
            // salva has already shown why it failed.
            if (!salva())
                return;
            try {
                p = leggiPrenotazione(db(), m_id);
            } catch (const data::EngineError &e) {
                MB::critical(this, kTitolo,
                             QStringLiteral("Impossibile leggere la prenotazione:\n") + e.description());
                return;
            }
            if (!p)
                return;
        }
    }
    if (p->idCliente == 0) {
        // The contract needs the customer's full record: the walk-in is first completed in the registry,
        // then picked here and saved with the booking.
        MB::information(this, kTitolo,
                        QStringLiteral("Completare il cliente in anagrafica prima della consegna.\n"
                                       "Poi sceglierlo qui nell'elenco dei clienti e premere \"Salva\"."));
        // Putting the walk-in's name in the search box runs cercaClienti through textChanged, so
        // likely matches are listed.
        m_cercaCliente->setText(p->nominativo);
        m_cercaCliente->setFocus(Qt::OtherFocusReason);
        return;
    }
    qint64 idVeicolo = p->idVeicolo;
    // A booking by type only gets its vehicle now, chosen among those free for the whole period.
    if (idVeicolo == 0) {
        idVeicolo = sceltaVeicolo(p->tipoVeicolo, p->dal, p->al);
        if (idVeicolo == 0)
            return;
    }
    std::optional<SchedaCliente> cliente;
    std::optional<SchedaVeicolo> veicolo;
    try {
        cliente = leggiSchedaCliente(db(), p->idCliente);
        veicolo = leggiSchedaVeicolo(db(), idVeicolo);
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo,
                     QStringLiteral("Impossibile leggere cliente e veicolo:\n") + e.description());
        return;
    }
    if (!cliente || !veicolo) {
        MB::warning(this, kTitolo,
                    !cliente ? QStringLiteral("Il cliente della prenotazione non esiste più nell'anagrafica.")
                             : QStringLiteral("Il veicolo della prenotazione non esiste più."));
        return;
    }
    // A vehicle still out on another rental cannot be handed over.
    if (veicolo->impegnato) {
        MB::warning(
            this, kTitolo,
            QStringLiteral("Il veicolo %1 è ancora impegnato in un altro noleggio: consegna non possibile.")
                .arg(veicolo->targa));
        return;
    }
    // These uppercase header lines, joined with ", ", are passed to the contract window along with
    // the ids.
    const QString bannerCliente =
        QStringList{cliente->cliente, cliente->via, cliente->citta}.join(QStringLiteral(", ")).toUpper();
    const QString bannerVeicolo = QStringList{veicolo->tipo, veicolo->marca, veicolo->modello, veicolo->targa}
                                      .join(QStringLiteral(", "))
                                      .toUpper();

    Dettaglio_noleggio contratto(this);
    contratto.apriNuovo(p->idCliente, idVeicolo, bannerCliente, bannerVeicolo, veicolo->km.toLongLong());
    contratto.daPrenotazione(p->id, p->al, p->tariffa, p->deposito, p->luogoRitiro, p->luogoRiconsegna);
    qint64 idNoleggio = 0;
    // Capturing idNoleggio by reference is sound here because exec blocks until the local contract
    // window closes; it stays 0 unless a contract is saved.
    connect(&contratto, &Dettaglio_noleggio::contrattoSalvato, this,
            [&idNoleggio](qint64 id) { idNoleggio = id; });
    contratto.exec();
    // Closed without a contract the window keeps what the operator typed, unless the booking is no
    // longer active (another desk cancelled it meanwhile): then it shows it as it is now.
    bool ancoraAttiva = idNoleggio == 0;
    if (ancoraAttiva) {
        try {
            const auto adessoSalvata = leggiPrenotazione(db(), m_id);
            ancoraAttiva = adessoSalvata && adessoSalvata->stato == StatoPrenotazione::Attiva;
        } catch (const data::EngineError &) {
            ancoraAttiva = false;
        }
    }
    // After a contract is made, reopening shows the booking in its new state, read-only.
    if (!ancoraAttiva)
        apri(m_id);
    if (idNoleggio != 0) {
        emit prenotazioneCambiata(m_id);
        emit contrattoCreato(idNoleggio);
    }
}

} // namespace rental::prenotazioni
