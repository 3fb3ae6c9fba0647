/*
 * Dialog for entering invoice customers one after another, with eleven boxes and a privacy
 * checkbox; Conferma runs nuovo_cliente_fattura and Chiudi rejects. A confirmed entry is checked
 * (name present, recipient code length), inserted with inserisciClienteFattura and announced
 * through clienteInserito. The form is then emptied for the next customer while the dialog stays
 * open. A failed check or insert keeps every typed value so the operator can correct it.
 */
#include "invoicing/nuovo_cliente_fattura.h"

#include "data/database.h"
#include "data/format.h"
#include "invoicing/invoice_party_store.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoicing {

NuovoClienteFattura::NuovoClienteFattura(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Nuovo_Cliente_Fattura"));
    setWindowTitle(QStringLiteral("Nuovo Cliente"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    // Each Def gives a box's label and maximum length, in the same order as m_campi and as the
    // fields read back in nuovo_cliente_fattura.
    struct Def
    {
        const char *label;
        int max;
    };
    // The name as long as the invoice file can carry it (80), not more.
    static const Def defs[11] = {{"Cliente*", 80},     {"Via", 40},          {"Città", 30},
                                 {"Prov", 2},          {"Cap", 5},           {"Telefono", 12},
                                 {"Partita Iva*", 11}, {"Cod. Fiscale", 16}, {"Cod. univoco", 12},
                                 {"E-Mail", 70},       {"Iban", 70}};
    auto *outer = new QVBoxLayout(this);
    auto *frame = new QGroupBox(QStringLiteral("[Anagrafica Cliente]"), this);
    auto *grid = new QGridLayout(frame);
    // The grid row is counted apart from i because the privacy row is slotted in after box 8:
    // boxes 0 to 8 take rows 0 to 8, the checkbox takes row 9, E-Mail row 10 and Iban row 11.
    int row = 0;
    for (int i = 0; i < 11; ++i) {
        m_campi[i] = new QLineEdit(frame);
        m_campi[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        m_campi[i]->setMaxLength(defs[i].max);
        grid->addWidget(new QLabel(QString::fromUtf8(defs[i].label), frame), row, 0);
        grid->addWidget(m_campi[i], row++, 1);
        ui::coloraFocus(m_campi[i]);
        if (i == 8) {
            m_privacy = new QCheckBox(QStringLiteral("Privacy"), frame);
            m_privacy->setObjectName(QStringLiteral("Check1"));
            grid->addWidget(new QLabel(QStringLiteral("Consenso"), frame), row, 0);
            grid->addWidget(m_privacy, row++, 1);
        }
    }
    // Cap, Telefono and Partita Iva get the digit filter.
    for (int i : {4, 5, 6})
        ui::filtraTasti(m_campi[i], ui::regole::cifre(QStringLiteral(" ")));
    outer->addWidget(frame);

    auto *buttons = new QHBoxLayout;
    auto *conferma = new QPushButton(QStringLiteral("Conferma"), this);
    conferma->setObjectName(QStringLiteral("cmdConferma"));
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    for (auto *b : {conferma, chiudi}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    ui::enterComeTab(this);

    // The returned bool is not used here; on success and on failure the dialog stays open.
    connect(conferma, &QPushButton::clicked, this, [this] { nuovo_cliente_fattura(); });
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
}

bool NuovoClienteFattura::nuovo_cliente_fattura()
{
    // Only the name is checked as required.
    if (m_campi[0]->text().isEmpty()) {
        ui::MessageBox::critical(this, QStringLiteral("Cliente Fattura"),
                                 QStringLiteral("Attenzione!!! Riempire i campi obbligatori"));
        m_campi[0]->setFocus();
        return false;
    }
    // The exchange system wants a recipient code of exactly 7 characters for invoices between
    // private parties: a shorter or longer one would have every invoice to this customer rejected.
    const QString univoco = m_campi[8]->text().trimmed();
    // (A code beginning with seven zeros means "no code": the customer is reached by PEC.)
    if (!univoco.isEmpty() && !univoco.startsWith(QLatin1String("0000000")) && univoco.size() != 7) {
        // Worked cases: an empty code passes; "0000000" and anything that starts with it pass
        // whatever their length; "ABC12" fails with "ne ha 5". The check uses the trimmed text,
        // but the value stored below is the box text as typed.
        ui::MessageBox::critical(this, QStringLiteral("Cliente Fattura"),
                                 QStringLiteral("Attenzione!!! Il Codice univoco deve avere 7 caratteri "
                                                "(ne ha %1)")
                                     .arg(univoco.size()));
        m_campi[8]->setFocus();
        return false;
    }
    const auto t = [this](int i) { return m_campi[i]->text(); };
    ClienteFattura nuovo;
    nuovo.cliente = t(0);
    nuovo.via = t(1);
    nuovo.citta = t(2);
    nuovo.provincia = t(3);
    nuovo.cap = t(4);
    nuovo.telefono = t(5);
    nuovo.partitaIva = t(6);
    nuovo.codiceFiscale = t(7);
    nuovo.codiceUnivoco = t(8);
    nuovo.email = t(9);
    nuovo.iban = t(10);
    nuovo.privacy = m_privacy->isChecked();
    try {
        // On a database error the message carries the engine's description and the form stays
        // filled.
        inserisciClienteFattura(data::Database::shared(), nuovo);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, QStringLiteral("Cliente Fattura"),
                                 QStringLiteral("NESSUNA OPERAZIONE EFFETTUATA!\n") + e.description());
        return false;
    }
    // Emitted only after a successful insert and before the form is cleared, so a listener that
    // reloads finds the new customer already stored.
    emit clienteInserito();
    for (auto *c : m_campi)
        c->clear();
    m_privacy->setChecked(false);
    // Focus goes back to the name, ready for the next customer.
    m_campi[0]->setFocus();
    return true;
}

} // namespace invoicing
