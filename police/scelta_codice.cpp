/*
 * Lets the operator tell which entry of a police table an unrecognised text stands for.
 * indicaCodice reads the table's entries, shows them in Scelta_codice and stores the chosen code
 * with ricordaTesto. Inside the dialog, ModelloVoci exposes the entries as read-only rows and a
 * QSortFilterProxyModel filters them by the search field across all columns. The selected row
 * drives both the OK button and codice(). The search starts from the unrecognised text itself and
 * is emptied when that text matches nothing.
 */
#include "police/scelta_codice.h"

#include "data/database.h"
#include "police/aggiorna_tabelle.h"
#include "ui/messagebox.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace police {

namespace {

const QString kTitolo = QStringLiteral("Comunicazione Ca.R.G.O.S.");

// A flat read-only model over its own copy of the entries: code and description, plus province
// only when the table is Luoghi.
class ModelloVoci : public QAbstractTableModel
{
public:
    ModelloVoci(const QList<VoceTabella> &voci, bool conProvincia, QObject *parent)
        : QAbstractTableModel(parent), m_voci(voci), m_conProvincia(conProvincia)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Rows exist only under the invisible root; any valid parent has none, as a flat table
        // requires.
        return parent.isValid() ? 0 : int(m_voci.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : (m_conProvincia ? 3 : 2);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only DisplayRole is served, which is also the role the proxy filters on by default, so
        // the search matches exactly the shown texts.
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const VoceTabella &v = m_voci.at(index.row());
        switch (index.column()) {
        case 0:
            return v.codice;
        case 1:
            return v.descrizione;
        // Reached only for column 2, which exists only when m_conProvincia is set.
        default:
            return v.provincia;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case 0:
            return QStringLiteral("Codice");
        case 1:
            return QStringLiteral("Descrizione");
        default:
            return QStringLiteral("Provincia");
        }
    }

private:
    QList<VoceTabella> m_voci;
    bool m_conProvincia;
};

} // namespace

Scelta_codice::Scelta_codice(const TestoIgnoto &ignoto, const QList<VoceTabella> &voci, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Scelta_codice"));
    setWindowTitle(QStringLiteral("Indica il codice"));
    resize(560, 460);

    auto *domanda = new QLabel(QStringLiteral("Quale voce della tabella dei %1 corrisponde a \"%2\"?\n"
                                              "La scelta viene ricordata per i prossimi contratti.")
                                   .arg(nomeTabella(ignoto.tabella), ignoto.testo),
                               this);
    domanda->setObjectName(QStringLiteral("lblDomanda"));
    domanda->setWordWrap(true);
    m_filtro = new QLineEdit(this);
    m_filtro->setObjectName(QStringLiteral("txtFiltro"));
    m_filtro->setPlaceholderText(QStringLiteral("Cerca per codice o descrizione"));
    m_filtro->setClearButtonEnabled(true);

    auto *modello = new ModelloVoci(voci, ignoto.tabella == Luoghi, this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(modello);
    // Key column -1 makes a row match when any of its columns contains the search text.
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_vista = new QTableView(this);
    m_vista->setObjectName(QStringLiteral("tblCodici"));
    m_vista->setModel(m_proxy);
    m_vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_vista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_vista->verticalHeader()->hide();
    m_vista->horizontalHeader()->setStretchLastSection(true);
    m_vista->setColumnWidth(0, 110);
    m_vista->setColumnWidth(1, 300);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOk"));
    // OK answers Enter, while Annulla never takes the default, so Enter accepts once a row is
    // selected.
    m_ok->setDefault(true);
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    annulla->setAutoDefault(false);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(m_ok);
    pulsanti->addWidget(annulla);
    auto *main = new QVBoxLayout(this);
    main->addWidget(domanda);
    main->addWidget(m_filtro);
    main->addWidget(m_vista, 1);
    main->addLayout(pulsanti);

    connect(m_filtro, &QLineEdit::textChanged, this, &Scelta_codice::filtra);
    connect(m_vista->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Scelta_codice::abilita);
    connect(m_vista, &QTableView::doubleClicked, this, [this] {
        // A double-click on an empty area or without a selection does nothing.
        if (!codice().isEmpty())
            accept();
    });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    // The text itself is the likeliest start of the search.
    m_filtro->setText(ignoto.testo.section(QLatin1Char('('), 0, 0).trimmed());
    // If the prefilled search matches nothing, the field is cleared so that the whole table is
    // shown.
    if (m_proxy->rowCount() == 0)
        m_filtro->clear();
    // Needed because filtra may have auto-selected the single matching row.
    abilita();
}

Scelta_codice::~Scelta_codice() = default;

void Scelta_codice::filtra(const QString &testo)
{
    // Called with a text other than the field's, it only sets the field and lets the textChanged
    // signal call back in with matching text.
    if (m_filtro->text() != testo) {
        m_filtro->setText(testo); // comes back here through textChanged
        return;
    }
    // simplified() collapses runs of whitespace. The fixed string uses no wildcards and is matched
    // case-insensitively.
    m_proxy->setFilterFixedString(testo.simplified());
    // With exactly one match it is selected at once, so OK is enabled and Enter accepts it.
    if (m_proxy->rowCount() == 1)
        m_vista->selectRow(0);
    abilita();
}

QString Scelta_codice::codice() const
{
    // Reads column 0 through the proxy index, so the code comes from the visible filtered row. It
    // is empty when nothing is selected.
    const QModelIndexList righe = m_vista->selectionModel()->selectedRows(0);
    return righe.isEmpty() ? QString() : righe.first().data().toString();
}

void Scelta_codice::abilita()
{
    m_ok->setEnabled(!codice().isEmpty());
}

bool indicaCodice(QWidget *parent, const data::Database &db, const TestoIgnoto &ignoto)
{
    QList<VoceTabella> voci;
    try {
        // On a read failure the function returns false, so Controllo_uscita does not run its
        // recheck.
        voci = vociTabella(db, ignoto.tabella);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(parent, kTitolo,
                                 QStringLiteral("IMPOSSIBILE LEGGERE LA TABELLA:\n") + e.description());
        return false;
    }
    // An empty table would leave nothing to pick, so the operator is told how to download it
    // instead.
    if (voci.isEmpty()) {
        ui::MessageBox::warning(parent, kTitolo,
                                QStringLiteral("La tabella dei %1 non è mai stata scaricata: premere "
                                               "Aggiorna tabelle nella finestra Comunicazioni.")
                                    .arg(nomeTabella(ignoto.tabella)));
        return false;
    }
    Scelta_codice dialogo(ignoto, voci, parent);
    if (dialogo.exec() != QDialog::Accepted || dialogo.codice().isEmpty())
        return false;
    try {
        // Stores the pairing of table, text and code. True is returned only after it succeeds,
        // which is what makes the caller rebuild the record.
        ricordaTesto(db, ignoto.tabella, ignoto.testo, dialogo.codice());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(parent, kTitolo,
                                 QStringLiteral("IMPOSSIBILE REGISTRARE LA SCELTA:\n") + e.description());
        return false;
    }
    return true;
}

} // namespace police
