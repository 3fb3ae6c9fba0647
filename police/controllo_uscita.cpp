#include "police/controllo_uscita.h"

#include "data/appstate.h"
#include "data/database.h"
#include "police/cargos_bozza_store.h"
#include "police/cargos_impostazioni.h"
#include "police/cargos_record.h"
#include "ui/messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace police {

namespace {

const QString kTitolo = QStringLiteral("Comunicazione Ca.R.G.O.S.");

QPushButton *pulsante(QWidget *parent, const QString &nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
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
    auto *salva = pulsante(this, QStringLiteral("cmdSalvaComunque"), QStringLiteral("Salva comunque"));
    auto *annulla = pulsante(this, QStringLiteral("cmdAnnulla"), QStringLiteral("Annulla"));
    annulla->setDefault(true);
    cliente->setEnabled(static_cast<bool>(apriCliente));
    veicolo->setEnabled(static_cast<bool>(apriVeicolo));

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cliente);
    pulsanti->addWidget(veicolo);
    pulsanti->addStretch(1);
    pulsanti->addWidget(salva);
    pulsanti->addWidget(annulla);
    auto *main = new QVBoxLayout(this);
    main->addWidget(testo);
    main->addWidget(m_lista, 1);
    main->addLayout(pulsanti);

    connect(cliente, &QPushButton::clicked, this, [this, apriCliente] { apri(apriCliente); });
    connect(veicolo, &QPushButton::clicked, this, [this, apriVeicolo] { apri(apriVeicolo); });
    connect(salva, &QPushButton::clicked, this, &QDialog::accept);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    mostra(mancanze);
}

void Controllo_uscita::mostra(const QStringList &mancanze)
{
    m_mancanze = mancanze;
    m_lista->clear();
    m_lista->addItems(mancanze);
}

void Controllo_uscita::apri(const std::function<void(QWidget *)> &apri)
{
    if (!apri)
        return;
    apri(this);
    if (!m_ricontrolla)
        return;
    mostra(m_ricontrolla());
    if (m_mancanze.isEmpty())
        accept();
}

bool controllaUscita(QWidget *parent, const data::Database &db, const BozzaContratto &bozza,
                     std::function<void(QWidget *, qint64)> apriCliente,
                     std::function<void(QWidget *, qint64)> apriVeicolo)
{
    const auto controlla = [&db, bozza] {
        const ImpostazioniCargos i = leggiImpostazioni(db);
        const Postazione postazione{i.agenziaId, i.telefono, data::appstate::state().userName};
        return controllaRecord(recordBozza(db, bozza, postazione));
    };
    QStringList mancanze;
    try {
        mancanze = controlla();
    } catch (const data::EngineError &e) {
        ui::MessageBox::warning(parent, kTitolo,
                                QStringLiteral("Impossibile controllare i dati per la comunicazione:\n") +
                                    e.description());
        return true;
    }
    if (mancanze.isEmpty())
        return true;
    std::function<void(QWidget *)> cliente, veicolo;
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
                return {e.description()};
            }
        },
        parent);
    return dialogo.exec() == QDialog::Accepted;
}

} // namespace police
