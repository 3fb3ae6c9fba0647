// The customer registry window: its controls, their behaviours and the grid layout.
#include "customers/nuovo_cliente_ana.h"

#include "data/format.h"

#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/pickers.h"
#include "ui/routines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace customers {

namespace {

// Boxes with their label, stored field length and place in the entry area.
struct BoxDef
{
    // Position in m_text and the number in the object name "Text1(n)". Index 9 never appears here,
    // because the notes box uses that name and is a QPlainTextEdit rather than a line edit.
    int index;
    const char *label;
    int maxLength;
};

// Each entry becomes one QLineEdit with its maximum length and an "etichetta" property. place()
// later turns that property into the caption above the box, so an entry added here without a
// place() call gets no caption or position.
const BoxDef kBoxes[] = {
    {0, "Cliente (Cognome e Nome)", 40},
    {1, "Via", 50},
    {2, "Città", 40},
    {3, "Telefoni", 30},
    {4, "Cellulare", 26},
    {5, "E-Mail", 170},
    {6, "Data Nascita", 10},
    {7, "Codice Fiscale", 16},
    {8, "Luogo di Nascita", 25},
    {10, "Carta di Credito", 16},
    {11, "Scadenza", 16},
    {12, "Patente N.", 16},
    {13, "Cat.", 2},
    {14, "Rilasciata da..", 16},
    {15, "In data", 16},
    {16, "Scadenza", 16},
    {17, "Carta di Identità", 16},
    {18, "Scadenza", 16},
};

// The fiscal-code box takes, at each of its 16 places, what a code can hold there: letters for the
// name, the month and the check letter, digits for year, day and municipality number (or the letters
// that replace those digits in the codes given to namesakes).
ui::RegolaTasti regolaCodiceFiscale()
{
    // The rule gets the 0-based position of the typed character and returns either that character
    // or a null QChar. The null QChar is taken to mean the key is refused. The character keeps its
    // case, because upper-casing is left to maiuscoloMentreScrivi on the same box.
    return [](const ui::Digitato &d) -> QChar {
        const int pos = d.posizione + 1;
        // Places are counted from 1 here. For example, a key at d.posizione 8 gives pos 9, which
        // is a letter place, while d.posizione 6 gives pos 7, which takes a digit or a letter from
        // kOmocodia.
        const bool letterPlace = pos <= 6 || pos == 9 || pos == 12 || pos == 16;
        static const QString kOmocodia = QStringLiteral("LMNPQRSTUV");
        const QChar c = d.carattere;
        const QChar u = c.toUpper();
        const bool letter = u >= QLatin1Char('A') && u <= QLatin1Char('Z');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Traced: 'l' typed at pos 7 becomes u = 'L', which kOmocodia contains, so 'l' is
        // accepted. '5' at pos 1 is not a letter, so a null QChar is returned.
        const bool ok = letterPlace ? letter : (digit || kOmocodia.contains(u));
        return ok ? c : QChar();
    };
}

} // namespace

// Builds every control of the window and wires its behaviours. m_text must be filled by the first
// loop before any box(i) call below, because place(), withButton() and the tab order all read
// those pointers.
void nuovo_cliente_ana::costruisci()
{
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    main->addLayout(top);

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(1);
    top->addLayout(fields, 1);

    for (const BoxDef &d : kBoxes) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Text1(%1)").arg(d.index));
        e->setMaxLength(d.maxLength);
        // Read back by place() and withButton() to build the caption label, so the caption travels
        // with the widget rather than with its grid position.
        e->setProperty("etichetta", QString::fromUtf8(d.label));
        m_text[d.index] = e;
    }
    // The fiscal code and the card number are read whole, 16 characters, in the box's own font.
    for (int i : {7, 10}) {
        QLineEdit *e = m_text[i];
        // The minimum width is measured on a sample string in the box's own font, plus 16 pixels
        // of padding, so it follows the font size.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("MMMWWW00M00M000W")) + 16);
    }
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("Text1(9)"));
    // Tab moves to the next control instead of inserting a tab character, which keeps the notes
    // box in the tab chain built below.
    m_note->setTabChangesFocus(true);
    m_note->setMaximumHeight(60);

    m_maschio = new QRadioButton(QStringLiteral("M"), this);
    m_maschio->setObjectName(QStringLiteral("Option1(0)"));
    m_femmina = new QRadioButton(QStringLiteral("F"), this);
    m_femmina->setObjectName(QStringLiteral("Option1(1)"));
    m_maschio->setChecked(true);

    auto label = [this](const QString &t) { return new QLabel(t, this); };
    // Puts the caption in `row` and the widget in row + 1, both with the same column span. This is
    // why every place() call below uses an even row.
    auto place = [&](int row, int col, QWidget *w, int span = 1) {
        const QString text = w->property("etichetta").toString();
        fields->addWidget(label(text), row, col, 1, span);
        fields->addWidget(w, row + 1, col, 1, span);
    };
    // Puts a box and its button side by side in one container widget and copies the box's caption
    // onto the container, so that place() can caption the pair.
    auto withButton = [this](QWidget *w, QPushButton *b) {
        auto *c = new QWidget(this);
        auto *l = new QHBoxLayout(c);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        l->addWidget(w, 1);
        l->addWidget(b);
        c->setProperty("etichetta", w->property("etichetta"));
        return c;
    };

    // The entry area uses columns 0 to 4 and caption rows 0, 2, 4 and so on up to 12. Spans of 2
    // make the longer boxes cover two columns.
    place(0, 0, box(0), 2);
    place(0, 2, box(1), 2);
    place(0, 4, box(2));
    place(2, 0, box(3));
    place(2, 1, box(4));
    place(2, 2, box(5), 2);
    {
        auto *sex = new QWidget(this);
        auto *l = new QHBoxLayout(sex);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(m_maschio);
        l->addWidget(m_femmina);
        sex->setProperty("etichetta", QStringLiteral("Maschio/Femmina"));
        place(2, 4, sex);
    }
    place(4, 0, box(6));
    place(4, 1, box(8));
    m_codiceFiscale = new QPushButton(QStringLiteral("CF"), this);
    m_codiceFiscale->setObjectName(QStringLiteral("Command6"));
    m_codiceFiscale->setToolTip(QStringLiteral("Calcola Codice Fiscale"));
    place(4, 2, withButton(box(7), m_codiceFiscale), 2);

    // The four "..." buttons open date pickers. They take no focus, so Tab and Enter pass from
    // date box to date box without stopping on them.
    QPushButton *dateButtons[4];
    for (int i = 0; i < 4; ++i) {
        dateButtons[i] = new QPushButton(QStringLiteral("..."), this);
        dateButtons[i]->setObjectName(QStringLiteral("Command8(%1)").arg(i));
        dateButtons[i]->setMaximumWidth(28);
        dateButtons[i]->setFocusPolicy(Qt::NoFocus);
    }
    place(6, 0, box(10));
    place(6, 1, withButton(box(11), dateButtons[0]));
    place(6, 2, box(12));
    place(6, 3, box(13));
    place(8, 0, box(14));
    place(8, 1, withButton(box(15), dateButtons[1]));
    place(8, 2, withButton(box(16), dateButtons[2]));
    place(8, 3, box(17));
    place(8, 4, withButton(box(18), dateButtons[3]));
    m_note->setProperty("etichetta", QStringLiteral("Note"));
    place(10, 0, m_note, 5);

    m_eta = new QLineEdit(this);
    m_eta->setObjectName(QStringLiteral("txtEta"));
    m_codice = new QLineEdit(this);
    m_codice->setObjectName(QStringLiteral("txtCodiceCliente"));
    m_numClienti = new QLineEdit(this);
    m_numClienti->setObjectName(QStringLiteral("txtNumClienti"));
    // Age, customer code and customer count are display-only: they cannot be edited and are
    // skipped by the focus chain.
    for (QLineEdit *e : {m_eta, m_codice, m_numClienti}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    m_eta->setProperty("etichetta", QStringLiteral("Età"));
    m_codice->setProperty("etichetta", QStringLiteral("Codice Cliente"));
    m_numClienti->setProperty("etichetta", QStringLiteral("N. Clienti"));
    place(12, 0, m_eta);
    place(12, 1, m_codice);
    place(12, 2, m_numClienti);

    // Document images on the right.
    auto *frame = new QGroupBox(QStringLiteral("Documento di riconoscimento"), this);
    auto *fl = new QGridLayout(frame);
    for (int s = 0; s < 2; ++s) {
        m_image[s] = new QLabel(frame);
        m_image[s]->setObjectName(s == 0 ? QStringLiteral("Image1") : QStringLiteral("Image2"));
        m_image[s]->setFixedSize(200, 130);
        m_image[s]->setScaledContents(true);
        m_image[s]->setFrameShape(QFrame::Panel);
        m_image[s]->setFrameShadow(QFrame::Sunken);
        m_image[s]->setLineWidth(2);
        // Mouse events on the image boxes go to this window's eventFilter, which serves the
        // double-click and right-button actions.
        m_image[s]->installEventFilter(this);
        m_marker[s] = new QLabel(QStringLiteral("\u25B2"), frame);
        m_marker[s]->setAlignment(Qt::AlignHCenter);
        fl->addWidget(m_image[s], 0, s);
        fl->addWidget(m_marker[s], 1, s);
    }
    m_seconda = new QCheckBox(QStringLiteral("Seconda Scansione"), frame);
    m_seconda->setObjectName(QStringLiteral("Check1"));
    m_scanner = new QPushButton(QStringLiteral("Scannerizza/Carica"), frame);
    m_scanner->setObjectName(QStringLiteral("Command3"));
    // Starts disabled; nothing in this function enables it.
    m_scanner->setEnabled(false);
    fl->addWidget(m_seconda, 2, 0);
    fl->addWidget(m_scanner, 2, 1);
    // What the police communication needs and the rest of the registry does not say, beside the
    // document it is about.
    auto *polizia = new QGroupBox(QStringLiteral("Dati per la comunicazione alla Polizia"), this);
    polizia->setObjectName(QStringLiteral("fraPolizia"));
    auto *pl = new QGridLayout(polizia);
    pl->setVerticalSpacing(1);
    m_tipoDocumento = new QComboBox(polizia);
    m_tipoDocumento->setObjectName(QStringLiteral("cmbTipoDocumento"));
    m_documentoRilasciatoA = new QLineEdit(polizia);
    m_documentoRilasciatoA->setObjectName(QStringLiteral("txtDocumentoRilasciatoA"));
    m_patenteRilasciataA = new QLineEdit(polizia);
    m_patenteRilasciataA->setObjectName(QStringLiteral("txtPatenteRilasciataA"));
    m_cittadinanza = new QLineEdit(polizia);
    m_cittadinanza->setObjectName(QStringLiteral("txtCittadinanza"));
    for (QLineEdit *e : {m_documentoRilasciatoA, m_patenteRilasciataA, m_cittadinanza}) {
        e->setMaxLength(60);
        e->setToolTip(
            QStringLiteral("Comune (con la provincia tra parentesi se ce ne sono omonimi) o Stato estero"));
    }
    // Each pair is a caption and its control. The loop below gives the captions column 0 and the
    // controls column 1, one row per pair, in this order.
    const std::pair<const char *, QWidget *> campiPolizia[] = {
        {"Tipo documento", m_tipoDocumento},
        {"Documento rilasciato a", m_documentoRilasciatoA},
        {"Patente rilasciata a", m_patenteRilasciataA},
        {"Cittadinanza", m_cittadinanza}};
    int rigaPolizia = 0;
    for (const auto &[testo, w] : campiPolizia) {
        pl->addWidget(new QLabel(QString::fromUtf8(testo), polizia), rigaPolizia, 0);
        pl->addWidget(w, rigaPolizia++, 1);
    }
    auto *destra = new QVBoxLayout;
    destra->addWidget(frame);
    destra->addWidget(polizia);
    destra->addStretch();
    top->addLayout(destra);

    // Buttons and search.
    auto *buttons = new QHBoxLayout;
    m_nuova = new QPushButton(QStringLiteral("&Nuova Anagrafica"), this);
    m_nuova->setObjectName(QStringLiteral("Command5(0)"));
    m_modificaBtn = new QPushButton(QStringLiteral("&Modifica Anagrafica"), this);
    m_modificaBtn->setObjectName(QStringLiteral("Command5(1)"));
    m_salva = new QPushButton(QStringLiteral("&Salva Anagrafica"), this);
    m_salva->setObjectName(QStringLiteral("Command5(2)"));
    m_chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    m_chiudi->setObjectName(QStringLiteral("Command1(1)"));
    m_cerca = new QLineEdit(this);
    m_cerca->setObjectName(QStringLiteral("Text2"));
    m_conferma = new QPushButton(QStringLiteral("Conferma"), this);
    m_conferma->setObjectName(QStringLiteral("Command7"));
    for (QPushButton *b : {m_nuova, m_modificaBtn, m_salva, m_chiudi})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(new QLabel(QStringLiteral("Cerca:"), this));
    buttons->addWidget(m_cerca);
    buttons->addWidget(m_conferma);
    main->addLayout(buttons);

    m_grid = new ui::FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->installEventFilter(this);
    main->addWidget(m_grid, 1);

    // Tab order as the boxes are laid out.
    QList<QWidget *> order{box(0),    box(1),  box(2),  box(3),  box(4),  box(5),  m_maschio,
                           m_femmina, box(6),  box(8),  box(7),  box(10), box(11), box(12),
                           box(13),   box(14), box(15), box(16), box(17), box(18)};
    order << m_tipoDocumento << m_documentoRilasciatoA << m_patenteRilasciataA << m_cittadinanza << m_note;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // Behaviours of the boxes. While entering a customer the box being typed into is light yellow,
    // while modifying one light red; browsing leaves them as they are.
    const auto colore = [this] {
        // Passed as a callable instead of a fixed colour, so m_nuovo and m_modifica are read each
        // time it is called. An invalid QColor is returned while browsing, when neither mode is
        // on.
        return m_nuovo ? QColor(0xFF, 0xFF, 0xC0) : m_modifica ? QColor(0xFF, 0xC0, 0xC0) : QColor();
    };
    // Only the widgets in `order` get Enter-as-Tab, the mode colour and this window's event
    // filter. A box left out of the list loses all three.
    for (QWidget *w : order) {
        ui::enterComeTab(w);
        ui::coloraFocus(w, colore, ui::DopoFocus::ColoreProprio, false);
        w->installEventFilter(this);
    }
    // Name, street, city and birthplace get their first letters capitalised when focus leaves
    // them.
    for (int i : {0, 1, 2, 8})
        ui::inizialiMaiuscoleAllUscita(box(i));
    ui::soloCifre(box(3));
    ui::soloCifre(box(4));
    ui::maiuscoloMentreScrivi(box(7));
    ui::filtraTasti(box(7), regolaCodiceFiscale());
    ui::maiuscoloMentreScrivi(box(13));
    ui::soloLettere(box(13));
    // Each date box in kDateBoxes adds its own separators. Box 18 (kDateBoxLibera) accepts any
    // key, and the others accept only date keys.
    for (int i : kDateBoxes)
        ui::casellaData(box(i), i == kDateBoxLibera ? ui::TastiData::Liberi : ui::TastiData::Data);
    ui::coloraFocus(m_cerca, QColor(0xFF, 0xFF, 0xC0), ui::DopoFocus::ColoreProprio);
    m_cerca->installEventFilter(this);
    ui::lunghezzaMassima(m_note, 255);

    // Actions.
    connect(m_nuova, &QPushButton::clicked, this, &nuovo_cliente_ana::nuova_anagrafica);
    connect(m_modificaBtn, &QPushButton::clicked, this, &nuovo_cliente_ana::modifica_anagrafica);
    connect(m_salva, &QPushButton::clicked, this, &nuovo_cliente_ana::salva_anagrafica);
    // When the widget is hosted in a QMdiSubWindow, that sub-window is closed. Otherwise the
    // widget closes itself.
    connect(m_chiudi, &QPushButton::clicked, this, [this] {
        // Inside the main frame the whole child window goes, not only its contents.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(m_conferma, &QPushButton::clicked, this, &nuovo_cliente_ana::cerca_ana);
    connect(m_codiceFiscale, &QPushButton::clicked, this, &nuovo_cliente_ana::calcola_codice_fiscale);
    connect(m_scanner, &QPushButton::clicked, this, &nuovo_cliente_ana::scansiona);
    // Each number is passed unchanged to ui::pickers::apriDatePicker, paired by index with
    // dateButtons[i].
    static const int kPicker[] = {10, 11, 12, 20};
    for (int i = 0; i < 4; ++i) {
        const int number = kPicker[i];
        connect(dateButtons[i], &QPushButton::clicked, this,
                [this, number] { ui::pickers::apriDatePicker(this, number); });
    }
    // Ticking "Seconda Scansione" selects the back slot, and clearing it selects the front slot.
    // The call after the connect sets the front slot at start, before any toggle happens.
    connect(m_seconda, &QCheckBox::toggled, this, [this](bool on) { scegliSlot(on ? Retro : Fronte); });
    scegliSlot(Fronte);

    // Clicks do nothing while an entry or a modification is under way, so the boxes being edited
    // are not overwritten. Model row r is passed as r + 1 to leggi_griglia.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (!m_nuovo && !m_modifica && i.isValid())
            leggi_griglia(i.row() + 1);
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) {
                // m_riempimento suppresses reading while the grid is being filled, because every
                // current-cell change during a refill would otherwise load a customer into the
                // boxes.
                if (!m_riempimento && !m_nuovo && !m_modifica && cur.isValid())
                    leggi_griglia(cur.row() + 1);
            });
    // A heading click sorts only when rows() is greater than 1.
    connect(m_grid, &ui::FlexGrid::headingClicked, this, [this](int col) {
        if (m_grid->rows() > 1)
            ui::ordinaGriglia(col, m_grid, false);
    });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("menuGriglia"));
        menu.addAction(QStringLiteral("Collega Cliente---->Veicolo"))->setEnabled(false);
        menu.addSeparator();
        QAction *del = menu.addAction(QStringLiteral("Elimina Anagrafica"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Aggiungi responsabile"))->setEnabled(false);
        // Queued, so elimina_anagrafica runs after menu.exec() has returned and the local menu is
        // gone, rather than from inside the menu's own event loop.
        connect(del, &QAction::triggered, this, &nuovo_cliente_ana::elimina_anagrafica, Qt::QueuedConnection);
        menu.exec(m_grid->viewport()->mapToGlobal(pos));
    });
}

namespace {

// The card number column shows only the last four digits; the cell keeps the whole number, which
// the boxes take when the customer is modified.
class CartaMascherata : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the displayed text is masked. The model keeps the whole number, which other code reads
    // from the cell.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return data::fmt::mascheraCarta(value.toString());
    }
};

// The width of the widest 16-character fiscal code or card number in `grid`'s font, headings (in
// bold) included, with the cell's margins.
int larghezzaSediciCaratteri(QTableView *grid)
{
    // Body text is measured in the grid font and headings in the header font made bold. The widest
    // string across both sets wins.
    const QFontMetrics fm(grid->font());
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics fmBold(bold);
    int w = 0;
    for (const QString &s : {QStringLiteral("MMMMMM00M00M000M"), QStringLiteral("0000000000000000"),
                             QStringLiteral("************0000")})
        w = std::max(w, fm.horizontalAdvance(s));
    for (const QString &s : {QStringLiteral("Codice Fisc."), QStringLiteral("Carta di Credito")})
        w = std::max(w, fmBold.horizontalAdvance(s));
    // The margin is two focus-frame margins plus 1 pixel on each side, plus 8. For example, a
    // style returning 1 gives 2 × (1 + 1) + 8 = 12 pixels added to the widest text.
    const int margine = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 8;
    return w + margine;
}

} // namespace

// Sets the grid's column count, headings, widths, delegate and alignments. It does not add any
// rows.
void nuovo_cliente_ana::popola_griglia()
{
    m_grid->setCols(NumColonne);
    m_grid->grid()->setHeadings(intestazioni());
    m_grid->horizontalHeader()->setSectionsMovable(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // One width per column in twips, applied through setColWidthTwips in column order. The array
    // length must equal NumColonne.
    static const int kWidths[NumColonne] = {200,  3000, 2500, 1800, 1400, 1400, 2200, 0,    700,
                                            1200, 1800, 2500, 2500, 2000, 0,    1800, 1200, 1500,
                                            600,  1800, 1200, 1200, 2500, 1800, 1200};
    for (int c = 0; c < NumColonne; ++c)
        m_grid->setColWidthTwips(c, kWidths[c]);
    // A fiscal code and a card number are 16 characters: their columns show them whole, in the
    // grid's own font, whatever the screen's font size.
    const int sedici = larghezzaSediciCaratteri(m_grid);
    // The measured width only widens a column: std::max keeps the twips width when that is already
    // larger.
    for (int c : {int(ColCodFisc), int(ColCartaCredito)})
        m_grid->setColumnWidth(c, std::max(m_grid->columnWidth(c), sedici));
    // The delegate has m_grid as its parent, so the grid owns it.
    m_grid->setItemDelegateForColumn(ColCartaCredito, new CartaMascherata(m_grid));
    for (int c = 0; c < NumColonne; ++c)
        m_grid->grid()->setColumnAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    // These alignments come after the left-alignment loop, which would otherwise overwrite them.
    // Sex is centred and the date columns are right-aligned.
    m_grid->grid()->setColumnAlignment(ColSesso, Qt::AlignCenter);
    for (int c :
         {int(ColDataNascita), int(ColScadenzaCC), int(ColIl), int(ColScadenzaPatente), int(ColDataIdentita)})
        m_grid->grid()->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // Applied last, after all columns and headings exist.
    ui::intestazioneGrassetto(m_grid);
}

} // namespace customers
