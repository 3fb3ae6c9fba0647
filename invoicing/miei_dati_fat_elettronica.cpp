/*
 * Dialog that edits the issuer's own data in seven line edits, reading one stored record when it
 * is built and writing it back on Salva. The boxes' index order is shared by the labels, the
 * length limits, carica and salva, so moving a field in one place means moving it in all four.
 * m_id carries the record id between them: carica sets it (-1 when nothing was read), and salva
 * sends it and then keeps the id that salvaDitta returns, so repeated saves go to the same record.
 */
#include "invoicing/miei_dati_fat_elettronica.h"

#include "data/database.h"
#include "data/format.h"
#include "invoicing/invoice_party_store.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoicing {

namespace {

const QString kTitolo = QStringLiteral("Dati Cedente Fatt. Elettronica");

} // namespace

MieiDatiFatElettronica::MieiDatiFatElettronica(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Miei_dati_fat_elettronica"));
    setWindowTitle(kTitolo);

    // Labels and lengths run parallel to m_campi: index 3 is CAP with at most 5 characters, and
    // index 6 is Partita Iva with 11.
    static const char *const labels[7] = {"Ragione Sociale", "Via",  "Città",      "CAP",
                                          "Prov.",           "Naz.", "Partita Iva"};
    static const int lengths[7] = {52, 50, 35, 5, 2, 2, 11};
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        m_campi[i] = new QLineEdit(this);
        m_campi[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        m_campi[i]->setMaxLength(lengths[i]);
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i, 0);
        grid->addWidget(m_campi[i], i, 1);
        ui::coloraFocus(m_campi[i]);
    }
    // Only name, street and city are recapitalised. The text is written back only when it changed,
    // so an untouched box keeps its undo history.
    for (int i : {0, 1, 2})
        ui::allUscita(m_campi[i], [box = m_campi[i]] {
            // Words capitalised when the operator leaves the box.
            const QString t = data::fmt::inizialiMaiuscole(box->text());
            if (t != box->text())
                box->setText(t);
        });
    for (int i : {3, 6})
        ui::filtraTasti(m_campi[i], ui::regole::cifre(QStringLiteral(" ")));
    // Default nation set before loading; carica overwrites it with the stored value and restores
    // it if that value is empty.
    m_campi[5]->setText(QStringLiteral("IT"));
    outer->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    auto *salvaBtn = new QPushButton(QStringLiteral("Salva"), this);
    salvaBtn->setObjectName(QStringLiteral("cmdSalva"));
    auto *esci = new QPushButton(QStringLiteral("Esci"), this);
    esci->setObjectName(QStringLiteral("cmdEsci"));
    for (auto *b : {salvaBtn, esci}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    ui::enterComeTab(this);

    connect(salvaBtn, &QPushButton::clicked, this, [this] {
        // Any answer but Yes leaves the dialog open and writes nothing.
        if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CONFERMI IL SALVATAGGIO"),
                                     ui::MessageBox::Critical) != ui::MessageBox::Yes)
            return;
        // On failure salva has already shown the error, and the dialog stays open with the
        // operator's text.
        if (salva())
            accept();
    });
    connect(esci, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last because it writes into the boxes built above.
    carica();
}

void MieiDatiFatElettronica::carica()
{
    std::optional<Ditta> ditta;
    // A database error is handled like a missing record: the boxes keep their defaults and m_id
    // stays -1.
    try {
        ditta = leggiDitta(data::Database::shared());
    } catch (const data::EngineError &) {
        ditta.reset();
    }
    if (!ditta) {
        m_id = -1;
        return;
    }
    const QString campi[7] = {ditta->ragioneSociale, ditta->indirizzo, ditta->citta,     ditta->cap,
                              ditta->provincia,      ditta->nazione,   ditta->partitaIva};
    for (int i = 0; i < 7; ++i)
        m_campi[i]->setText(campi[i]);
    m_id = ditta->id;
    if (m_campi[5]->text().isEmpty())
        m_campi[5]->setText(QStringLiteral("IT"));
}

bool MieiDatiFatElettronica::salva()
{
    Ditta ditta;
    ditta.id = m_id;
    ditta.ragioneSociale = m_campi[0]->text();
    ditta.indirizzo = m_campi[1]->text();
    ditta.citta = m_campi[2]->text();
    ditta.cap = m_campi[3]->text();
    ditta.provincia = m_campi[4]->text();
    ditta.nazione = m_campi[5]->text();
    ditta.partitaIva = m_campi[6]->text();
    try {
        // m_id takes the returned id only when the call does not throw; on an error m_id and the
        // boxes stay as they were.
        m_id = salvaDitta(data::Database::shared(), ditta);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("NESSUNA OPERAZIONE EFFETTUATA!\n") + e.description());
        return false;
    }
    return true;
}

} // namespace invoicing
