#include "invoicing/miei_dati_fat_elettronica.h"

#include "data/database.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace invoicing {

namespace {

const QString kTitolo = QStringLiteral("Dati Cedente Fatt. Elettronica");

} // namespace

QString iniziali_maiuscole_az(const QString &text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar &c : out) {
        const bool az = c >= QLatin1Char('a') && c <= QLatin1Char('z');
        if (az && start)
            c = c.toUpper();
        start = !az;
    }
    return out;
}

MieiDatiFatElettronica::MieiDatiFatElettronica(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Miei_dati_fat_elettronica"));
    setWindowTitle(kTitolo);

    static const char *const labels[7] = {"Ragione Sociale", "Via", "Città", "CAP", "Prov.", "Naz.", "Partita Iva"};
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
    for (int i : {0, 1, 2})
        ui::allUscita(m_campi[i], [box = m_campi[i]] {
            // Words capitalised when the operator leaves the box.
            const QString t = iniziali_maiuscole_az(box->text());
            if (t != box->text())
                box->setText(t);
        });
    for (int i : {3, 6})
        ui::filtraTasti(m_campi[i], ui::regole::cifre(QStringLiteral(" ")));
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
        if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CONFERMI IL SALVATAGGIO"), ui::MessageBox::Critical)
            != ui::MessageBox::Yes)
            return;
        if (salva())
            accept();
    });
    connect(esci, &QPushButton::clicked, this, &QDialog::reject);
    carica();
}

void MieiDatiFatElettronica::carica()
{
    try {
        QSqlQuery q = data::Database::shared().run(
            QStringLiteral("SELECT * FROM Ragione_Sociale_ditta ORDER BY Ragione_Sociale"));
        bool any = false;
        while (q.next()) {
            any = true;
            // The last row wins; the columns are read by position, in the table's order.
            for (int i = 0; i < 7; ++i)
                m_campi[i]->setText(q.value(i).toString());
            m_id = q.value(7).toLongLong();
        }
        if (any && m_campi[5]->text().isEmpty())
            m_campi[5]->setText(QStringLiteral("IT"));
    } catch (const data::EngineError &) {
        m_id = -1;
    }
}

bool MieiDatiFatElettronica::salva()
{
    QVariantList v;
    for (auto *c : m_campi)
        v << c->text();
    try {
        auto &db = data::Database::shared();
        db.transaction([&] {
            if (m_id >= 0) {
                v << m_id;
                db.run(QStringLiteral("UPDATE Ragione_Sociale_ditta SET Ragione_Sociale = ?, Indirizzo = ?, Citta = ?, "
                                      "Cap = ?, Provincia = ?, Nazione = ?, Partita_Iva = ? WHERE ID = ?"),
                       v);
            } else {
                // A database without the issuer row gets it now instead of losing what was typed.
                db.run(QStringLiteral("INSERT INTO Ragione_Sociale_ditta (Ragione_Sociale, Indirizzo, Citta, Cap, "
                                      "Provincia, Nazione, Partita_Iva) VALUES (?,?,?,?,?,?,?)"),
                       v);
                m_id = db.lastInsertId();
            }
        });
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("NESSUNA OPERAZIONE EFFETTUATA!\n") + e.description());
        return false;
    }
    return true;
}

} // namespace invoicing
