/*
 * Shows a vehicle type's free vehicles in a list and lets the operator pick one to leave at a
 * booking's pickup. Each entry's text is what the list shows, and its vehicle id rides in the
 * item's Qt::UserRole data, which idVeicolo reads back from the current row. Row 0 is preselected,
 * so Conferma starts enabled whenever there is at least one entry. Conferma accepts only when the
 * current row gives a nonzero id, a double click accepts directly, and Annulla rejects.
 */
#include "rental/scelta_veicolo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace rental::prenotazioni {

Scelta_veicolo::Scelta_veicolo(const QString &tipo, const QList<Voce> &veicoli, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Scelta_veicolo"));
    setWindowTitle(QStringLiteral("Prenotazione"));
    auto *titolo = new QLabel(
        QStringLiteral("Veicoli di tipo \"%1\" liberi per il periodo della prenotazione:").arg(tipo), this);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("lstVeicoli"));
    for (const Voce &v : veicoli) {
        auto *item = new QListWidgetItem(v.testo, m_lista);
        // Stored as qlonglong so that toLongLong in idVeicolo reads the same 64-bit id back.
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(v.idVeicolo));
    }
    // With entries, row 0 is current at once, so one vehicle can be confirmed without a click;
    // with none there is no current row and Conferma stays disabled.
    if (m_lista->count() > 0)
        m_lista->setCurrentRow(0);
    m_conferma = new QPushButton(QStringLiteral("Conferma"), this);
    m_conferma->setObjectName(QStringLiteral("cmdConferma"));
    m_conferma->setDefault(true);
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch(1);
    bottoni->addWidget(m_conferma);
    bottoni->addWidget(annulla);
    auto *l = new QVBoxLayout(this);
    l->addWidget(titolo);
    l->addWidget(m_lista);
    l->addLayout(bottoni);

    // An entry whose id is 0 counts as no choice, so the dialog stays open.
    connect(m_conferma, &QPushButton::clicked, this, [this] {
        if (idVeicolo() != 0)
            accept();
    });
    connect(annulla, &QPushButton::clicked, this, &Scelta_veicolo::reject);
    connect(m_lista, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(m_lista, &QListWidget::currentRowChanged, this,
            [this](int r) { m_conferma->setEnabled(r >= 0); });
    // setCurrentRow ran before the currentRowChanged connection existed, so the starting enabled
    // state is set here by hand.
    m_conferma->setEnabled(m_lista->currentRow() >= 0);
}

qint64 Scelta_veicolo::idVeicolo() const
{
    const QListWidgetItem *item = m_lista->currentItem();
    // No current item, as with an empty list, gives 0, the same value that means no vehicle
    // chosen.
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

} // namespace rental::prenotazioni
