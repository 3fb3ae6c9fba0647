/*
 * Checks a contract draft for the data its police record still lacks and, when something is
 * missing, shows the list in a Controllo_uscita dialog. controllaUscita builds the record, fills a
 * shared list of unrecognised texts and passes the dialog a recheck callback and a code-picking
 * callback. Opening the customer or vehicle window, or storing a code, runs the recheck. The
 * recheck refreshes the list through mostra and accepts the dialog once nothing is missing.
 * offriCodici must come after construction, because the constructor's first mostra has no reader
 * for the unrecognised texts and leaves "Indica il codice..." hidden.
 */
#include "police/controllo_uscita.h"

#include "data/appstate.h"
#include "data/database.h"
#include "police/cargos_bozza_store.h"
#include "police/cargos_impostazioni.h"
#include "police/cargos_record.h"
#include "police/scelta_codice.h"
#include "ui/messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace police {

namespace {

const QString kTitolo = QStringLiteral("Comunicazione Ca.R.G.O.S.");

QPushButton *pulsante(QWidget *parent, const QString &nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    // Without autoDefault, Enter does not press whichever button has focus; only the one marked
    // default answers it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

Controllo_uscita::Controllo_uscita(const QStringList &mancanze, std::function<void(QWidget *)> apriCliente,
                                   std::function<void(QWidget *)> apriVeicolo,
                                   std::function<QStringList()> ricontrolla, QWidget *parent)
    : QDialog(parent), m_ricontrolla(std::move(ricontrolla))
{
    setObjectName(QStringLiteral("Controllo_uscita"));
    setWindowTitle(kTitolo);
    resize(620, 380);
    auto *testo = new QLabel(QStringLiteral("Per la comunicazione alla Polizia di Stato mancano questi dati. "
                                            "Il veicolo non va consegnato prima della comunicazione."),
                             this);
    testo->setObjectName(QStringLiteral("lblMancanze"));
    testo->setWordWrap(true);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("lstMancanze"));

    auto *cliente = pulsante(this, QStringLiteral("cmdApriCliente"), QStringLiteral("Apri cliente"));
    auto *veicolo = pulsante(this, QStringLiteral("cmdApriVeicolo"), QStringLiteral("Apri veicolo"));
    m_codice = pulsante(this, QStringLiteral("cmdIndicaCodice"), QStringLiteral("Indica il codice..."));
    m_codice->setToolTip(QStringLiteral("Indica a quale voce delle tabelle Ca.R.G.O.S. corrisponde il testo "
                                        "non riconosciuto"));
    // Stays hidden until abilitaCodice finds both a code-picking callback and at least one
    // unrecognised text.
    m_codice->setVisible(false);
    auto *salva = pulsante(this, QStringLiteral("cmdSalvaComunque"), QStringLiteral("Salva comunque"));
    auto *annulla = pulsante(this, QStringLiteral("cmdAnnulla"), QStringLiteral("Annulla"));
    // Enter cancels the save instead of going ahead with data missing.
    annulla->setDefault(true);
    // An empty opener means controllaUscita had no callback or no positive id, so the button
    // cannot be pressed.
    cliente->setEnabled(static_cast<bool>(apriCliente));
    veicolo->setEnabled(static_cast<bool>(apriVeicolo));

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cliente);
    pulsanti->addWidget(veicolo);
    pulsanti->addWidget(m_codice);
    pulsanti->addStretch(1);
    pulsanti->addWidget(salva);
    pulsanti->addWidget(annulla);
    auto *main = new QVBoxLayout(this);
    main->addWidget(testo);
    main->addWidget(m_lista, 1);
    main->addLayout(pulsanti);

    connect(cliente, &QPushButton::clicked, this, [this, apriCliente] { apri(apriCliente); });
    connect(veicolo, &QPushButton::clicked, this, [this, apriVeicolo] { apri(apriVeicolo); });
    connect(m_codice, &QPushButton::clicked, this, &Controllo_uscita::indicaCodice);
    // Whether the code button is enabled depends on which entry is selected, so it is recomputed
    // on every row change.
    connect(m_lista, &QListWidget::currentRowChanged, this, &Controllo_uscita::abilitaCodice);
    connect(salva, &QPushButton::clicked, this, &QDialog::accept);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last because mostra and abilitaCodice use m_lista and m_codice, which must exist by
    // then.
    mostra(mancanze);
}

void Controllo_uscita::mostra(const QStringList &mancanze)
{
    m_mancanze = mancanze;
    // The unrecognised texts are re-read each time, so they belong to the same check as
    // `mancanze`: the recheck lambda fills them just before returning the list.
    m_ignoti = m_leggiIgnoti ? m_leggiIgnoti() : QList<TestoIgnoto>{};
    m_lista->clear();
    m_lista->addItems(mancanze);
    abilitaCodice();
}

void Controllo_uscita::offriCodici(std::function<QList<TestoIgnoto>()> ignoti,
                                   std::function<bool(QWidget *, const TestoIgnoto &)> indica)
{
    m_leggiIgnoti = std::move(ignoti);
    m_indica = std::move(indica);
    // Shows the same list again so that the reader just supplied fills m_ignoti and the code
    // button can appear.
    mostra(m_mancanze);
}

void Controllo_uscita::apri(const std::function<void(QWidget *)> &apri)
{
    if (!apri)
        return;
    // The list is checked again as soon as the callback returns, so changes made in that window
    // are seen.
    apri(this);
    ricontrolla();
}

void Controllo_uscita::ricontrolla()
{
    if (!m_ricontrolla)
        return;
    mostra(m_ricontrolla());
    // Nothing left to fix: the dialog closes as accepted, so controllaUscita returns true without
    // the operator pressing "Salva comunque".
    if (m_mancanze.isEmpty())
        accept();
}

std::optional<TestoIgnoto> Controllo_uscita::ignotoScelto() const
{
    // Entries are tied to unrecognised texts only by exact equality of the shown text and
    // `messaggio`.
    const auto perMessaggio = [this](const QString &messaggio) -> std::optional<TestoIgnoto> {
        for (const TestoIgnoto &t : m_ignoti)
            if (t.messaggio == messaggio)
                return t;
        return std::nullopt;
    };
    if (const QListWidgetItem *corrente = m_lista->currentItem())
        if (auto t = perMessaggio(corrente->text()))
            return t;
    // Fallback with no usable selection: with list ["A", "B"] and only B's message unrecognised, B
    // is returned, so the button works even when nothing is selected.
    for (int i = 0; i < m_lista->count(); ++i)
        if (auto t = perMessaggio(m_lista->item(i)->text()))
            return t;
    return std::nullopt;
}

void Controllo_uscita::abilitaCodice()
{
    m_codice->setVisible(m_indica && !m_ignoti.isEmpty());
    // Visible but disabled when unrecognised texts exist yet no list entry's text matches any of
    // their messages.
    m_codice->setEnabled(m_indica && ignotoScelto().has_value());
}

void Controllo_uscita::indicaCodice()
{
    const std::optional<TestoIgnoto> t = ignotoScelto();
    if (!t || !m_indica)
        return;
    // Only a stored choice changes the record, so a cancelled pick does not trigger a recheck.
    if (m_indica(this, *t))
        ricontrolla();
}

bool controllaUscita(QWidget *parent, const data::Database &db, const BozzaContratto &bozza,
                     std::function<void(QWidget *, qint64)> apriCliente,
                     std::function<void(QWidget *, qint64)> apriVeicolo)
{
    // The texts no code was found for, of the last check.
    auto ignoti = std::make_shared<QList<TestoIgnoto>>();
    // Each call reads the settings again, rebuilds the record from the copied draft and overwrites
    // *ignoti as a side effect. `db` is captured by reference and must outlive the dialog, which
    // it does because the dialog runs within this call.
    const auto controlla = [&db, bozza, ignoti] {
        const ImpostazioniCargos i = leggiImpostazioni(db);
        const Postazione postazione{i.agenziaId, i.telefono, data::appstate::state().userName};
        const RecordCargos record = recordBozza(db, bozza, postazione);
        *ignoti = testiIgnoti(record);
        return controllaRecord(record);
    };
    QStringList mancanze;
    try {
        mancanze = controlla();
    } catch (const data::EngineError &e) {
        ui::MessageBox::warning(parent, kTitolo,
                                QStringLiteral("Impossibile controllare i dati per la comunicazione:\n") +
                                    e.description());
        // A check that cannot be made does not block the save: the warning is shown and saving
        // goes ahead.
        return true;
    }
    if (mancanze.isEmpty())
        return true;
    std::function<void(QWidget *)> cliente, veicolo;
    // The opener is built only for a positive id, so the dialog never opens a window for a
    // customer or vehicle that has not been chosen.
    if (apriCliente && bozza.idCliente > 0)
        cliente = [apriCliente, id = bozza.idCliente](QWidget *w) { apriCliente(w, id); };
    if (apriVeicolo && bozza.idVeicolo > 0)
        veicolo = [apriVeicolo, id = bozza.idVeicolo](QWidget *w) { apriVeicolo(w, id); };
    Controllo_uscita dialogo(
        mancanze, cliente, veicolo,
        [&, controlla]() -> QStringList {
            try {
                return controlla();
            } catch (const data::EngineError &e) {
                ignoti->clear();
                return {e.description()};
            }
        },
        parent);
    // The reader returns a copy of whatever the latest check stored. The picker is
    // police::indicaCodice, which returns true only once a choice has been saved.
    dialogo.offriCodici([ignoti] { return *ignoti; },
                        [&db](QWidget *w, const TestoIgnoto &t) { return indicaCodice(w, db, t); });
    // Accepted comes either from "Salva comunque" or from a recheck that found nothing missing.
    return dialogo.exec() == QDialog::Accepted;
}

} // namespace police
