/*
 * A modal list of the invoice customers in a FlexGrid of twelve columns, with grid row 0 as the
 * heading and model row i shown as grid row i + 1. Typing in Cerca Cliente reloads from the
 * database; Conferma or a double-click emits clienteConfermato with a customer rebuilt from the
 * row's cell texts and closes. With Abilita Modifiche checked, a line edit laid over the current
 * cell edits it, and closing that editor writes the cell and saves the whole row by its hidden ID
 * column. The context menu deletes a row or toggles its consent, each after a question, then
 * reloads keeping the search text.
 */
#include "invoicing/lista_clienti_fattura.h"

#include "data/database.h"
#include "invoicing/nuovo_cliente_fattura.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace invoicing {

namespace {

const QString kTitolo = QStringLiteral("Lista Clienti Fattura");
// The hidden ID column: every save, delete and consent change finds its record through this cell,
// not through the row's position.
constexpr int kColId = 10;

} // namespace

// The order here is the one clienteDaColonne reads back, and the case changes are what a later
// save from the grid writes, since modific rebuilds the customer from these texts; telefono is not
// among the columns.
QStringList colonneCliente(const ClienteFattura &c)
{
    return {c.privacy ? QStringLiteral("*") : QString(),
            c.cliente.trimmed().toUpper(),
            c.via.toUpper(),
            c.citta.toUpper(),
            c.provincia.toUpper(),
            c.cap,
            c.partitaIva,
            c.codiceFiscale,
            c.codiceUnivoco,
            c.email.toLower(),
            QString::number(c.id),
            c.iban};
}

ClienteFattura clienteDaColonne(const QStringList &cols)
{
    ClienteFattura c;
    // A missing column reads as empty, so a short list gives empty fields and id 0.
    const auto at = [&](int i) { return i < cols.size() ? cols.at(i) : QString(); };
    c.privacy = at(0) == QStringLiteral("*");
    c.cliente = at(1);
    c.via = at(2);
    c.citta = at(3);
    c.provincia = at(4);
    c.cap = at(5);
    c.partitaIva = at(6);
    c.codiceFiscale = at(7);
    c.codiceUnivoco = at(8);
    c.email = at(9);
    c.id = at(kColId).toLongLong();
    c.iban = at(11);
    return c;
}

ListaClientiFattura::ListaClientiFattura(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Lista_Clienti_fattura"));
    setWindowTitle(kTitolo);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(1000, 520);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Cerca Cliente"), this));
    m_cerca = new QLineEdit(this);
    m_cerca->setObjectName(QStringLiteral("Text1"));
    top->addWidget(m_cerca);
    m_conta = new QLabel(QStringLiteral("(0)"), this);
    m_conta->setObjectName(QStringLiteral("Label1"));
    top->addWidget(m_conta);
    top->addStretch();
    m_modifiche = new QCheckBox(QStringLiteral("Abilita Modifiche"), this);
    m_modifiche->setObjectName(QStringLiteral("Check1"));
    top->addWidget(m_modifiche);
    outer->addLayout(top);

    m_griglia = new ui::FlexGrid(this);
    m_griglia->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_griglia->setToolTip(QStringLiteral("Tasto destro del mouse per le Opzioni"));
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid never edits itself; cells change only through m_editor and chiudi_editor_cella.
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->setContextMenuPolicy(Qt::CustomContextMenu);
    m_griglia->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_griglia->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    outer->addWidget(m_griglia);
    // A child of the viewport, so the rectangle from visualRect places it over the cell.
    m_editor = new QLineEdit(m_griglia->viewport());
    m_editor->setObjectName(QStringLiteral("Text2"));
    m_editor->hide();

    auto *legenda = new QHBoxLayout;
    auto *pic = new QLabel(this);
    pic->setFixedSize(14, 14);
    pic->setStyleSheet(QStringLiteral("background: green;"));
    legenda->addWidget(pic);
    legenda->addWidget(new QLabel(QStringLiteral("Ha dato il consenso per la privacy"), this));
    legenda->addStretch();
    m_nuovo = new QPushButton(QStringLiteral("Nuovo Cliente"), this);
    m_nuovo->setObjectName(QStringLiteral("cmdNuovoCliente"));
    m_conferma = new QPushButton(QStringLiteral("Conferma"), this);
    m_conferma->setObjectName(QStringLiteral("cmdConferma"));
    m_chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    m_chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    for (auto *b : {m_nuovo, m_conferma, m_chiudi}) {
        b->setAutoDefault(false);
        legenda->addWidget(b);
    }
    outer->addLayout(legenda);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuOpzioni"));
    m_cancella = m_menu->addAction(QStringLiteral("Cancella"));
    m_cancella->setObjectName(QStringLiteral("mnuCancella"));
    m_privacy = m_menu->addAction(QStringLiteral("Privacy Sì"));
    m_privacy->setObjectName(QStringLiteral("mnuPrivacy"));

    // Each keystroke runs a new query; an empty text lists every customer.
    connect(m_cerca, &QLineEdit::textChanged, this, [this](const QString &t) { carica_clienti(t, true); });
    connect(m_conferma, &QPushButton::clicked, this, &ListaClientiFattura::conferma);
    connect(m_chiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_nuovo, &QPushButton::clicked, this, &ListaClientiFattura::nuovo_cliente);
    connect(m_cancella, &QAction::triggered, this, &ListaClientiFattura::cancella);
    connect(m_privacy, &QAction::triggered, this, &ListaClientiFattura::cambia_privacy);
    // Unchecking first saves an open editor; checking switches to single cells so that col() names
    // the cell to edit.
    connect(m_modifiche, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            chiudi_editor_cella();
        m_griglia->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    });
    // The editor is saved before sorting because m_editorRiga is a row number, and after the sort
    // it would name another customer.
    connect(m_griglia, &ui::FlexGrid::headingClicked, this, [this](int col) {
        chiudi_editor_cella();
        ui::ordinaGriglia(col, m_griglia, false);
    });
    // With editing on, a double-click opens the editor on the cell's own text, since a blank does
    // not pass the first-key test of apri_editor_cella.
    connect(m_griglia, &ui::FlexGrid::rowDoubleClicked, this, [this](int, int) {
        if (m_modifiche->isChecked())
            apri_editor_cella(QLatin1Char(' '));
        else
            conferma();
    });
    // The clicked cell becomes current so that the menu acts on it, and the privacy item offers
    // the opposite of that row's mark.
    connect(m_griglia, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex idx = m_griglia->indexAt(pos);
        if (idx.isValid())
            m_griglia->setCurrentIndex(idx);
        if (m_griglia->rows() <= 1)
            return;
        const bool consenso = m_griglia->textMatrix(m_griglia->row(), 0) == QStringLiteral("*");
        m_privacy->setText(consenso ? QStringLiteral("Privacy No") : QStringLiteral("Privacy Sì"));
        m_menu->popup(m_griglia->viewport()->mapToGlobal(pos));
    });
    // Any move of the current cell saves an open editor.
    connect(m_griglia->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &, const QModelIndex &) { chiudi_editor_cella(); });
    m_griglia->installEventFilter(this);
    m_editor->installEventFilter(this);
    // The phone columns take digits and blanks only.
    ui::filtraTasti(m_editor,
                    [this, telefono = ui::regole::cifre(QStringLiteral(" "))](const ui::Digitato &d) {
                        // Columns 5 and 6 are Cap and Partita Iva in this grid's order; every
                        // other column keeps each typed character.
                        return m_editorCol == 5 || m_editorCol == 6 ? telefono(d) : d.carattere;
                    });

    carica_clienti(QString(), false);
    m_cerca->setFocus();
}

void ListaClientiFattura::carica_clienti(const QString &testo, bool cerca)
{
    // Hidden directly, not through chiudi_editor_cella, so its text is neither written nor saved
    // before the rows are replaced.
    m_editor->hide();
    std::vector<ClienteFattura> clienti;
    try {
        clienti = clientiFattura(data::Database::shared(), cerca ? testo : QString());
    } catch (const data::EngineError &) {
        // On an engine error the grid and the count keep their previous contents.
        ui::MessageBox::information(this, QStringLiteral("SCADENZE"),
                                    QStringLiteral("NESSUNA OPERAZIONE EFFETTUATA!"));
        return;
    }
    m_conta->setText(QStringLiteral("(%1)").arg(clienti.size()));
    std::vector<QString> cells;
    cells.reserve(clienti.size() * 12);
    // Only column 0 gets a style per row: the green one, as the legend square, for customers with
    // consent, the plain one for the rest.
    ui::GridModel::Styles stili(int(clienti.size()), 12);
    const quint32 consenso = stili.add({QColor(0, 128, 0), Qt::white, true});
    const quint32 senza = stili.add({Qt::black, Qt::white, false});
    for (size_t i = 0; i < clienti.size(); ++i) {
        for (QString &s : colonneCliente(clienti[i]))
            cells.push_back(std::move(s));
        stili.set(int(i), 0, clienti[i].privacy ? consenso : senza);
    }
    // Row-major, twelve texts per customer as colonneCliente returns them; popola_griglia then
    // sets headings and widths.
    m_griglia->grid()->fill(int(clienti.size()), 12, std::move(cells), std::move(stili));
    popola_griglia();
}

void ListaClientiFattura::popola_griglia()
{
    auto *m = m_griglia->grid();
    m->setHeadings({QString(), QStringLiteral("Cliente"), QStringLiteral("Via"), QStringLiteral("Città"),
                    QStringLiteral("Prov."), QStringLiteral("Cap"), QStringLiteral("Partita Iva"),
                    QStringLiteral("Codice Fiscale"), QStringLiteral("Cod. Univoco"),
                    QStringLiteral("E-Mail"), QStringLiteral("ID"), QStringLiteral("Iban")});
    // Twips; the ID column has width 0 so the key stays in the row without being seen.
    static const int widths[12] = {250, 3200, 3000, 2400, 600, 800, 1500, 2200, 1400, 2600, 0, 2800};
    for (int c = 0; c < 12; ++c)
        m_griglia->setColWidthTwips(c, widths[c]);
    m->setColumnAlignment(0, Qt::AlignCenter);
    ui::intestazioneGrassetto(m_griglia);
}

void ListaClientiFattura::ricarica()
{
    // Reloads with the search text still typed, so the filter holds after a delete or a consent
    // change.
    carica_clienti(m_cerca->text(), !m_cerca->text().isEmpty());
}

void ListaClientiFattura::conferma()
{
    chiudi_editor_cella();
    // Row 0 is the heading and an empty grid has only that row; rowTexts takes the model row, one
    // less than the grid row.
    const int row = m_griglia->row();
    if (m_griglia->rows() <= 1 || row < 1)
        return;
    emit clienteConfermato(clienteDaColonne(m_griglia->grid()->rowTexts(row - 1)));
    accept();
}

void ListaClientiFattura::cancella()
{
    const int row = m_griglia->row();
    if (m_griglia->rows() <= 1 || row < 1)
        return;
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CONFERMI LA CANCELLAZIONE? \r"),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes)
        return;
    const qint64 id = m_griglia->textMatrix(row, kColId).toLongLong();
    try {
        eliminaClienteFattura(data::Database::shared(), id);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("NESSUNA OPERAZIONE EFFETTUATA!\n") + e.description());
        return;
    }
    ricarica();
}

void ListaClientiFattura::cambia_privacy()
{
    const int row = m_griglia->row();
    if (m_griglia->rows() <= 1 || row < 1)
        return;
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CONFERMI LA MODIFICA? \r"),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes)
        return;
    const qint64 id = m_griglia->textMatrix(row, kColId).toLongLong();
    // The new value is the opposite of the mark shown, read before the query.
    const bool consenso = m_griglia->textMatrix(row, 0) == QStringLiteral("*");
    try {
        impostaPrivacy(data::Database::shared(), id, !consenso);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("NESSUNA OPERAZIONE EFFETTUATA!\n") + e.description());
        return;
    }
    ricarica();
}

void ListaClientiFattura::nuovo_cliente()
{
    NuovoClienteFattura dlg(this);
    // After an insert the whole list is loaded even when the search box still holds text.
    connect(&dlg, &NuovoClienteFattura::clienteInserito, this, [this] { carica_clienti(QString(), false); });
    dlg.exec();
}

// Reads every column of the grid row, so the save carries the texts as shown, including those of
// columns not edited; on an error the grid keeps the typed text.
void ListaClientiFattura::modific(int row)
{
    if (row < 1 || row >= m_griglia->rows())
        return;
    QStringList cols;
    for (int col = 0; col < m_griglia->cols(); ++col)
        cols << m_griglia->textMatrix(row, col);
    try {
        modificaClienteFattura(data::Database::shared(), clienteDaColonne(cols));
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("NESSUNA OPERAZIONE EFFETTUATA!\n") + e.description());
    }
}

void ListaClientiFattura::apri_editor_cella(QChar primo)
{
    if (!m_modifiche->isChecked() || m_griglia->rows() <= 1)
        return;
    chiudi_editor_cella();
    const int row = m_griglia->row();
    const int col = m_griglia->col();
    // The consent mark and the hidden key are not typed: the key says which record a row saves to.
    if (row < 1 || col == 0 || col == kColId)
        return;
    m_editorRiga = row;
    m_editorCol = col;
    m_editor->setGeometry(m_griglia->visualRect(m_griglia->grid()->index(row - 1, col)));
    // A printable first key replaces the cell's text with that character, as when typing over a
    // cell; a blank keeps the text, and the caret goes to the end.
    m_editor->setText(primo > QLatin1Char(' ') ? QString(primo) : m_griglia->textMatrix(row, col));
    m_editor->show();
    m_editor->setFocus();
    m_editor->deselect();
    m_editor->end(false);
}

void ListaClientiFattura::chiudi_editor_cella()
{
    if (!m_editor || !m_editor->isVisible())
        return;
    m_editor->hide();
    const int row = m_editorRiga;
    // The row is checked again because the grid may have been reloaded or sorted since the editor
    // opened.
    if (row >= 1 && row < m_griglia->rows() && m_editorCol >= 1) {
        m_griglia->setTextMatrix(row, m_editorCol, m_editor->text());
        modific(row);
    }
    // -1 makes a later close do nothing and leaves no column for the key filter.
    m_editorRiga = m_editorCol = -1;
}

bool ListaClientiFattura::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            const int col = m_griglia->col();
            // Enter moves right, past the hidden ID column: from column 9, next is 10, the key, so
            // 11. Moving the current cell fires currentChanged, which saves the editor.
            int next = col + 1 < m_griglia->cols() ? col + 1 : col - 1;
            if (next == kColId)
                next = col + 2 < m_griglia->cols() ? col + 2 : col - 1;
            m_griglia->setFocus();
            m_griglia->setCurrent(m_griglia->row(), next);
            return true;
        }
        return false;
    }
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        // Checked after the event loop turns, so a focus loss that ends with the editor focused
        // again does not close it.
        QTimer::singleShot(0, this, [this] {
            if (m_editor->isVisible() && !m_editor->hasFocus())
                chiudi_editor_cella();
        });
        return false;
    }
    if (watched == m_griglia && event->type() == QEvent::KeyPress && m_modifiche->isChecked()) {
        auto *k = static_cast<QKeyEvent *>(event);
        const QString t = k->text();
        // A printable character or a blank typed on the grid opens the editor; the blank opens it
        // on the cell's own text.
        if (!t.isEmpty() && (t.at(0) > QLatin1Char(' ') || t == QStringLiteral(" "))) {
            apri_editor_cella(t.at(0));
            return true;
        }
    }
    return false;
}

} // namespace invoicing
