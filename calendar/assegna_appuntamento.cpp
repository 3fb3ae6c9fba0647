/*
 * Dialog that writes one Agenda entry per selected time slot for a single day, each with the same
 * detail text and reason. The constructor only builds the widgets and keeps the slot labels. The
 * first show fills the slot list and the reason combo, and it closes the dialog at once when no
 * slot came in. Reasons are forced to lower case and autocompleted from those already stored;
 * m_cancellando tells the completion hook that a Backspace just removed text. conferma validates
 * the input, inserts each slot through agenda::nuovoAppuntamento and accepts only when every
 * insert succeeds.
 */
#include "calendar/assegna_appuntamento.h"

#include "calendar/agenda_store.h"
#include "calendar/week.h"
#include "data/database.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace calendar {

Assegna_appuntamento::Assegna_appuntamento(QWidget *parent, const QString &giorno, const QStringList &fasce)
    : QDialog(parent), m_selezione(fasce)
{
    setObjectName(QStringLiteral("Assegna_appuntamento"));
    setWindowTitle(QStringLiteral("Lista Clienti"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Giorno Appunt.            Dettaglio"), this), 0, 0, 1, 2);
    // An empty day is shown as "?", which conferma cannot parse as a date, so such a dialog never
    // saves.
    m_giorno = new QLabel(giorno.isEmpty() ? QStringLiteral("?") : giorno, this);
    m_giorno->setObjectName(QStringLiteral("Label1"));
    m_giorno->setFrameShape(QFrame::Panel);
    m_giorno->setFrameShadow(QFrame::Sunken);
    m_dettaglio = new QLineEdit(this);
    m_dettaglio->setObjectName(QStringLiteral("Text1"));
    m_dettaglio->setMaxLength(40);
    grid->addWidget(m_giorno, 1, 0);
    grid->addWidget(m_dettaglio, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Intervallo app..          Motivo:"), this), 2, 0, 1, 2);
    m_fasce = new QListWidget(this);
    m_fasce->setObjectName(QStringLiteral("List1"));
    m_motivo = new QComboBox(this);
    m_motivo->setObjectName(QStringLiteral("Combo1"));
    m_motivo->setEditable(true);
    m_motivo->setInsertPolicy(QComboBox::NoInsert);
    m_motivo->setCompleter(nullptr);
    grid->addWidget(m_fasce, 3, 0);
    grid->addWidget(m_motivo, 3, 1, Qt::AlignTop);
    auto *conferma = new QPushButton(QStringLiteral("Conferma"), this);
    conferma->setObjectName(QStringLiteral("cmdConferma"));
    conferma->setAutoDefault(false);
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    chiudi->setAutoDefault(false);
    grid->addWidget(conferma, 4, 0);
    grid->addWidget(chiudi, 4, 1, Qt::AlignRight);
    connect(conferma, &QPushButton::clicked, this, &Assegna_appuntamento::conferma);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);

    ui::enterComeTab(m_dettaglio);
    ui::enterComeTab(m_fasce);
    ui::enterComeTab(m_motivo);
    ui::coloraFocus(m_dettaglio);
    ui::coloraFocus(m_motivo);
    // A double-click takes a slot out of the list.
    connect(m_fasce, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { delete item; });
    // Reasons are kept in lower case, completed from the list as they are typed.
    ui::suTasto(m_motivo->lineEdit(), [this](QKeyEvent *e) { return tastoMotivo(e); });
    // After a Backspace the flag skips one completion, so the tail just deleted is not put back.
    // It is then cleared for the next edit.
    connect(m_motivo->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_cancellando)
            ui::completaCombo(m_motivo);
        m_cancellando = false;
    });
    resize(420, 260);
}

bool Assegna_appuntamento::tastoMotivo(QKeyEvent *e)
{
    QLineEdit *box = m_motivo->lineEdit();
    if (e->key() == Qt::Key_Backspace) {
        // The last typed character goes together with the completed tail.
        if (box->hasSelectedText() && box->selectionStart() > 0)
            box->setSelection(box->selectionStart() - 1, 50);
        // This marks the coming textEdited as a deletion so it does not complete again. Returning
        // false lets the line edit carry out the delete itself.
        m_cancellando = true;
        return false;
    }
    const QString text = e->text();
    // A character whose lower case differs is replaced: a lowercase copy of the key, with Shift
    // removed, is sent to the box, and true is returned so the original is not typed as well.
    // Typing "A" enters "a"; digits and other uncased characters pass through unchanged.
    if (!text.isEmpty() && text != text.toLower()) {
        QKeyEvent lower(QEvent::KeyPress, e->key(), e->modifiers() & ~Qt::ShiftModifier, text.toLower());
        QApplication::sendEvent(box, &lower);
        return true;
    }
    return false;
}

void Assegna_appuntamento::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filling runs on the first show only, so later shows keep what the operator has changed.
    if (m_aperto)
        return;
    m_aperto = true;
    controlla_selezione();
    filtra_descrizione();
    // The warning and reject are posted to the event loop instead of running inside showEvent, so
    // the dialog finishes showing before it closes.
    if (m_fasce->count() == 0)
        QTimer::singleShot(0, this, [this] {
            avvisoSelezione();
            reject();
        });
}

void Assegna_appuntamento::controlla_selezione()
{
    m_fasce->clear();
    m_fasce->addItems(m_selezione);
}

void Assegna_appuntamento::filtra_descrizione()
{
    m_motivo->clear();
    try {
        m_motivo->addItems(agenda::motivi(data::Database::shared()));
    } catch (const data::EngineError &) {
        return; // no reasons offered
    }
    // Adding items leaves an edit text behind; clearing it means no reason is preselected.
    m_motivo->setEditText(QString());
    if (m_motivo->count() > 0 && m_fasce->count() > 0)
        m_fasce->setCurrentRow(0);
}

void Assegna_appuntamento::avvisoSelezione()
{
    ui::MessageBox::warning(this, QStringLiteral("SELEZIONE CELLE"),
                            QStringLiteral("ATTENZIONE!!!") + QLatin1Char('\r') +
                                QStringLiteral("DEVI SELEZIONARE DALL'ALTO VERSO IL BASSO"));
}

void Assegna_appuntamento::conferma()
{
    const QString dettaglio = m_dettaglio->text();
    // An empty or placeholder detail leaves the dialog open without any message.
    if (dettaglio.isEmpty() || dettaglio == QLatin1String("?"))
        return;
    if (m_fasce->count() == 0) {
        avvisoSelezione();
        reject();
        return;
    }
    const QDate day = QDate::fromString(m_giorno->text(), QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        return;
    // Each slot becomes its own entry: three labels give three inserts, all with the same detail
    // and the reason's current text, whether typed or chosen.
    for (int i = 0; i < m_fasce->count(); ++i) {
        try {
            agenda::nuovoAppuntamento(data::Database::shared(), day, oraDaEtichetta(m_fasce->item(i)->text()),
                                      dettaglio, m_motivo->currentText());
        } catch (const data::EngineError &) {
            // The slots already written stay written; the dialog stays open.
            return;
        }
    }
    accept();
}

} // namespace calendar
