/*
 * Edits one vehicle's auxiliary data: four free-text amounts (excess kilometres and three
 * deductibles), a whole-number daily kilometre allowance, and the colour, GPS and engine-block
 * answers. The constructor only builds widgets. The vehicle id is kept as text in a hidden line
 * edit and parsed again by vehicleId() on every store call. Each show runs analizza_dati, which
 * fills the boxes from fleet::find and fleet::loadExtras. conferma checks the allowance, writes
 * both parts with one fleet::saveDettagli call, and accepts only when that write succeeds.
 */
#include "vehicles/veicoli_aux.h"

#include "data/database.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"
#include "vehicles/fleet_store.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vehicles {

namespace {
const QString kTitle = QStringLiteral("Tarvio 1.1");
}

Veicoli_aux::Veicoli_aux(QWidget *parent, qint64 vehicleId) : QDialog(parent)
{
    setObjectName(QStringLiteral("Veicoli_aux"));
    setWindowTitle(QStringLiteral("Dettagli Ausiliare Veicoli"));
    setModal(true);

    // The id is held as text in a hidden box rather than a number, so an opener can replace it
    // through idBox() before the dialog is shown; vehicleId() reads whatever the box holds at that
    // moment.
    m_id = new QLineEdit(QString::number(vehicleId), this);
    m_id->setObjectName(QStringLiteral("Label1"));
    m_id->setVisible(false);

    auto *grid = new QGridLayout;
    const QString headings[4] = {QStringLiteral("KM Eccedenza"), QStringLiteral("Franchigia RCA"),
                                 QStringLiteral("Franchigia  CASCO"), QStringLiteral("Franchigia Furto")};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(headings[i], this);
        label->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        grid->addWidget(label, 0, i);
        // Box i sits under heading i: 0 excess km, 1 RCA, 2 CASCO, 3 theft. analizza_dati and
        // conferma rely on this same order.
        m_box[i] = new QLineEdit(this);
        m_box[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        grid->addWidget(m_box[i], 1, i);
        ui::coloraFocus(m_box[i]);
        ui::enterComeTab(m_box[i]);
        // Amounts and percentages only; the full stop is taken as the decimal comma.
        ui::casellaImporto(m_box[i], {ui::PuntoImporto::Virgola, false, QStringLiteral("%")});
    }

    // The allowance stands apart from the amounts: whole kilometres, and empty means no limit.
    auto *kmLabel = new QLabel(QStringLiteral("Km inclusi al giorno"), this);
    kmLabel->setObjectName(QStringLiteral("Label2(4)"));
    grid->addWidget(kmLabel, 2, 0);
    m_kmInclusi = new QLineEdit(this);
    m_kmInclusi->setObjectName(QStringLiteral("Text1(4)"));
    // At most nine digits, so the value stays far inside qint64 and toLongLong in conferma cannot
    // overflow.
    m_kmInclusi->setMaxLength(9);
    m_kmInclusi->setToolTip(QStringLiteral("Vuoto = chilometri illimitati"));
    grid->addWidget(m_kmInclusi, 3, 0);
    ui::coloraFocus(m_kmInclusi);
    ui::enterComeTab(m_kmInclusi);
    ui::soloCifre(m_kmInclusi);

    auto *polizia = new QGroupBox(QStringLiteral("Dati per la comunicazione alla Polizia"), this);
    polizia->setObjectName(QStringLiteral("fraPolizia"));
    auto *pl = new QGridLayout(polizia);
    m_colore = new QLineEdit(polizia);
    m_colore->setObjectName(QStringLiteral("txtColore"));
    m_colore->setMaxLength(50);
    m_gps = new QComboBox(polizia);
    m_gps->setObjectName(QStringLiteral("cmbGps"));
    m_bloccoMotore = new QComboBox(polizia);
    m_bloccoMotore->setObjectName(QStringLiteral("cmbBloccoMotore"));
    for (QComboBox *c : {m_gps, m_bloccoMotore})
        c->addItems({QString(), QStringLiteral("Sì"), QStringLiteral("No")});
    pl->addWidget(new QLabel(QStringLiteral("Colore"), polizia), 0, 0);
    pl->addWidget(m_colore, 1, 0);
    pl->addWidget(new QLabel(QStringLiteral("GPS"), polizia), 0, 1);
    pl->addWidget(m_gps, 1, 1);
    pl->addWidget(new QLabel(QStringLiteral("Blocco motore"), polizia), 0, 2);
    pl->addWidget(m_bloccoMotore, 1, 2);
    ui::coloraFocus(m_colore);
    ui::enterComeTab(m_colore);
    ui::inizialiMaiuscoleAllUscita(m_colore);

    auto *ok = new QPushButton(QStringLiteral("Conferma"), this);
    ok->setObjectName(QStringLiteral("Command1(0)"));
    auto *close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("Command1(1)"));
    // With autoDefault off, neither button becomes the dialog's default, so Enter in a box does
    // not press Conferma or Chiudi.
    ok->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &Veicoli_aux::conferma);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(polizia);
    main->addLayout(buttons);
}

qint64 Veicoli_aux::vehicleId() const
{
    return m_id->text().trimmed().toLongLong();
}

void Veicoli_aux::showEvent(QShowEvent *event)
{
    // This runs on every show, so reopening the dialog rereads the stored data over anything typed
    // before.
    QDialog::showEvent(event);
    analizza_dati();
}

void Veicoli_aux::analizza_dati()
{
    try {
        // The vehicle's own row is read before the extras, so colour and combos are filled even
        // when no extras row exists; an unknown id leaves them as they are.
        if (const auto v = vehicles::fleet::find(data::Database::shared(), vehicleId())) {
            m_colore->setText(v->polizia.colore);
            m_gps->setCurrentText(vehicles::fleet::testoSiNo(v->polizia.gps));
            m_bloccoMotore->setCurrentText(vehicles::fleet::testoSiNo(v->polizia.bloccoMotore));
        }
        const auto extras = vehicles::fleet::loadExtras(data::Database::shared(), vehicleId());
        // With no extras row, the five boxes keep their current text, which is empty on a first
        // show.
        if (!extras)
            return;
        m_box[0]->setText(extras->kmEccedenza);
        m_box[1]->setText(extras->franchigiaRca);
        m_box[2]->setText(extras->franchigiaCasco);
        m_box[3]->setText(extras->franchigiaFurto);
        // A stored allowance of 150 shows as "150"; no stored value shows an empty box, meaning
        // unlimited.
        m_kmInclusi->setText(extras->kmInclusi ? QString::number(*extras->kmInclusi) : QString());
    } catch (const data::EngineError &) {
        // A reader of defaults: with no row to read the boxes simply stay empty.
    }
}

void Veicoli_aux::conferma()
{
    // The four amounts are only trimmed; this method checks nothing else in them before saving.
    vehicles::fleet::Extras e{m_box[0]->text().trimmed(), m_box[1]->text().trimmed(),
                              m_box[2]->text().trimmed(), m_box[3]->text().trimmed()};
    const QString km = m_kmInclusi->text().trimmed();
    if (!km.isEmpty()) {
        bool ok = false;
        const qint64 v = km.toLongLong(&ok);
        // For example "0150" is accepted as 150. Text that does not parse, or a negative value,
        // keeps the dialog open with focus on the box. An empty box skips this check and leaves
        // kmInclusi unset.
        if (!ok || v < 0) {
            ui::MessageBox::warning(this, kTitle,
                                    QStringLiteral("ATTENZIONE!! \"Km inclusi al giorno\" DEVE ESSERE UN "
                                                   "NUMERO INTERO (VUOTO = ILLIMITATI)"));
            m_kmInclusi->setFocus();
            return;
        }
        e.kmInclusi = v;
    }
    try {
        const vehicles::fleet::DatiComunicazione polizia{
            m_colore->text(), vehicles::fleet::siNoDaTesto(m_gps->currentText()),
            vehicles::fleet::siNoDaTesto(m_bloccoMotore->currentText())};
        // Extras and communication data go in one call; on EngineError the message is shown and
        // the return keeps the dialog open with what was typed.
        vehicles::fleet::saveDettagli(data::Database::shared(), vehicleId(), e, polizia);
    } catch (const data::EngineError &err) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE SALVARE I DETTAGLI DEL VEICOLO:\n") +
                                     err.description());
        return;
    }
    // Reached only after a successful save.
    accept();
}

} // namespace vehicles
