// The contract list's controls: counters, the three search tabs, the contract grid with its floating
// drivers button and pop-up menu, the five detail tabs and the hidden labels that hold the selection.
#include "rental/carica_noleggi.h"
#include "rental/comunicazione_polizia.h"

#include "rental/contract_list.h"
#include "rental/griglia_modello.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/pickers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rental {

namespace {

// Makes a label that is never put in a layout and starts hidden, so it takes no room on screen. It
// is parented to `parent` so that it is destroyed with it and can be found by its object name.
QLabel *etichettaNascosta(QWidget *parent, const QString &nome)
{
    auto *l = new QLabel(parent);
    l->setObjectName(nome);
    l->hide();
    return l;
}

// Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in a line edit
// would then press one of them. With auto-default off, Enter is left to the key handlers installed
// by invioPreme, which press the right tab's "Cerca".
QPushButton *pulsante(QWidget *parent, const QString &nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

// The main Return key and the keypad Enter key both count, so either one starts a search.
bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Enter in a search box presses that tab's "Cerca".
void invioPreme(QLineEdit *box, QPushButton *cerca)
{
    // The handler returns false for every other key and true only after it has clicked `cerca`.
    ui::suTasto(box, [cerca](QKeyEvent *e) {
        if (!isEnter(e))
            return false;
        cerca->click();
        return true;
    });
}

} // namespace

// Builds every widget, menu and connection of the dialog. It must run before any other member is
// used, because all widget pointers start as nullptr. costruisciDettagli is called while the main
// layout is filled, and the final connections use m_grid, m_command8 and the menu actions created
// earlier in this method.
void Carica_noleggi::costruisci()
{
    setObjectName(QStringLiteral("Carica_noleggi"));
    setWindowTitle(QStringLiteral("Lista Contratti"));
    setModal(true);
    // Initial size in pixels; the user can still resize the window.
    resize(1180, 780);

    // --- the selection, kept where the other windows of the rental read it ---
    m_idCliente = etichettaNascosta(this, QStringLiteral("Label5"));
    m_idNoleggio = etichettaNascosta(this, QStringLiteral("Label6"));
    m_idVeicolo = etichettaNascosta(this, QStringLiteral("Label7"));
    m_riga = etichettaNascosta(this, QStringLiteral("Label14"));
    // Two hidden path labels, indexed 0 and 1 like the two Image1 pictures built in
    // costruisciDettagli.
    m_percorsoFoto[0] = etichettaNascosta(this, QStringLiteral("Label12(0)"));
    m_percorsoFoto[1] = etichettaNascosta(this, QStringLiteral("Label12(1)"));

    // --- counters ---
    auto *contatori = new QGroupBox(QStringLiteral("[Lista contratti]"), this);
    auto *cl = new QGridLayout(contatori);
    auto *intestazione =
        new QLabel(QStringLiteral(" Totali            In essere           Chiusi"), contatori);
    // The heading spans all three columns. Its spacing lines the words Totali, In essere and
    // Chiusi up over the three counters placed below it in row 1.
    cl->addWidget(intestazione, 0, 0, 1, 3);
    // Counter i becomes Label1(i) at column i. Index 0 sits under the totals, 1 under the open
    // contracts and 2 under the closed ones; each starts at "0" until the list is loaded.
    for (int i = 0; i < 3; ++i) {
        m_contatori[size_t(i)] = new QLabel(QStringLiteral("0"), contatori);
        m_contatori[size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        m_contatori[size_t(i)]->setAlignment(Qt::AlignCenter);
        cl->addWidget(m_contatori[size_t(i)], 1, i);
    }

    // --- state strip and closing ---
    auto *statoTitolo = new QLabel(QStringLiteral("Stato"), this);
    m_stato = new QFrame(this);
    m_stato->setObjectName(QStringLiteral("Stato"));
    m_stato->setFrameShape(QFrame::Box);
    m_stato->setFixedSize(70, 18);
    // Without autoFillBackground a colour set on the frame's palette would not be painted, so the
    // coloured state strip depends on this line.
    m_stato->setAutoFillBackground(true);
    auto *chiudi = pulsante(this, QStringLiteral("Chiudi"), QStringLiteral("Chiudi"));
    // Chiudi closes the dialog through reject, so no accepted result is reported.
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);

    // Top row: the counters, then the search tabs (stretch 1 takes the spare width), then the
    // document options, then the state column. The stretch in that column pushes Chiudi to its
    // bottom.
    auto *alto = new QHBoxLayout;
    alto->addWidget(contatori);
    alto->addWidget(costruisciRicerca(), 1);
    alto->addWidget(costruisciDocumento());
    auto *stato = new QVBoxLayout;
    stato->addWidget(statoTitolo);
    stato->addWidget(m_stato);
    stato->addStretch();
    stato->addWidget(chiudi);
    alto->addLayout(stato);

    // --- the contract grid ---
    m_grid = new ui::FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setToolTip(lista::tooltipGriglia());
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The row height comes from the list layout in twips and is converted to pixels, so it matches
    // the row format that riempi uses.
    m_grid->verticalHeader()->setDefaultSectionSize(ui::FlexGrid::twipsToPixels(lista::kAltezzaRiga));
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    // On the grid's viewport, so that it scrolls with the row it was put beside.
    m_command8 = pulsante(m_grid->viewport(), QStringLiteral("Command8"), QStringLiteral("+"));
    // It stays hidden until seleziona places it beside the current row. With NoFocus, clicking it
    // leaves the keyboard focus on the grid.
    m_command8->setToolTip(QStringLiteral("Altri Responsabili"));
    m_command8->setFocusPolicy(Qt::NoFocus);
    m_command8->hide();

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuContratto"));
    // Menu order: Cancella, Multa, Prolunga, Fattura, Comunica, with separators between them. The
    // first four are connected at the end of costruisci; Comunica is connected here.
    m_cancella = m_menu->addAction(QStringLiteral("Cancella Noleggio"));
    m_cancella->setObjectName(QStringLiteral("mnuCancella"));
    m_menu->addSeparator();
    m_multa = m_menu->addAction(QStringLiteral("Riempi Modulo Multa"));
    m_multa->setObjectName(QStringLiteral("mnuMulta"));
    m_menu->addSeparator();
    m_prolunga = m_menu->addAction(QStringLiteral("Prolunga contratto"));
    m_prolunga->setObjectName(QStringLiteral("mnuProlunga"));
    m_menu->addSeparator();
    m_fattura = m_menu->addAction(QStringLiteral("Fattura"));
    m_fattura->setObjectName(QStringLiteral("mnuFattura"));
    m_menu->addSeparator();
    // The police communication of the contract, when the program has it (polizia::comunica()).
    auto *comunica = m_menu->addAction(QStringLiteral("Comunica"));
    comunica->setObjectName(QStringLiteral("mnuComunica"));
    // Row 0 is the heading, so only rows from 1 up give a contract id. A heading row, or an id
    // cell that is not a number, gives id 0 and nothing happens. The callable from
    // polizia::comunica() is checked for emptiness before it is invoked with this dialog and the
    // id.
    connect(comunica, &QAction::triggered, this, [this] {
        const int r = rigaCorrente();
        const qint64 id = r >= 1 ? cella(r, lista::ColIdNoleggio).toLongLong() : 0;
        if (id > 0 && polizia::comunica())
            polizia::comunica()(this, id);
    });

    auto *main = new QVBoxLayout(this);
    main->addLayout(alto);
    main->addWidget(m_grid, 3);
    // Stretches 3 and 2 split the spare height 3:2 between the contract grid and the detail tabs.
    main->addWidget(costruisciDettagli(), 2);

    connect(m_grid, &ui::FlexGrid::headingClicked, this, [this](int col) {
        // The floating button is hidden first because sorting moves the rows away from the one it
        // was placed beside.
        m_command8->hide();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ui::ordinaGriglia(col, m_grid, false);
        QApplication::restoreOverrideCursor();
        // After sorting, the current contract may sit on another row, so the hidden row label is
        // refreshed from the grid's row.
        m_riga->setText(QString::number(m_grid->row()));
    });
    connect(m_grid, &ui::FlexGrid::rowDoubleClicked, this, [this](int row, int) { apriContratto(row); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // m_riempiendo is true while the grid is being filled. Row changes during that time do not
        // run seleziona, which keeps the tabs from being reloaded for each intermediate row.
        if (!m_riempiendo)
            seleziona();
    });
    connect(m_grid, &QWidget::customContextMenuRequested, this, &Carica_noleggi::mostraMenu);
    connect(m_command8, &QPushButton::clicked, this, &Carica_noleggi::apriAusiliare);
    connect(m_cancella, &QAction::triggered, this, &Carica_noleggi::cancella_noleggio);
    connect(m_prolunga, &QAction::triggered, this, &Carica_noleggi::apriProlunga);
    connect(m_multa, &QAction::triggered, this, &Carica_noleggi::apriMulta);
    connect(m_fattura, &QAction::triggered, this, &Carica_noleggi::fattura);
}

// The document options: template, output, copies, and the button that produces the contract.
QWidget *Carica_noleggi::costruisciDocumento()
{
    auto *box = new QGroupBox(QStringLiteral("[Contratto]"), this);
    box->setObjectName(QStringLiteral("Frame1"));
    auto *l = new QGridLayout(box);
    m_normale = new QRadioButton(QStringLiteral("Normale"), box);
    m_normale->setObjectName(QStringLiteral("Option1(0)"));
    // The two radio buttons share the same parent, so they are mutually exclusive; "Normale" is
    // the starting choice.
    m_normale->setChecked(true);
    m_breve = new QRadioButton(QStringLiteral("Breve"), box);
    m_breve->setObjectName(QStringLiteral("Option1(1)"));
    m_check1 = new QCheckBox(QStringLiteral("Stampa Contratto"), box);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check2 = new QCheckBox(QStringLiteral("Contratto Italiano"), box);
    m_check2->setObjectName(QStringLiteral("Check2"));
    m_check2->setAutoFillBackground(true);
    m_check3 = new QCheckBox(QStringLiteral("Salva contr. in PDF"), box);
    m_check3->setObjectName(QStringLiteral("Check3"));
    auto *copieTitolo = new QLabel(QStringLiteral("N. Copie"), box);
    auto *meno = pulsante(box, QStringLiteral("CopieMeno"), QStringLiteral("-"));
    // The copy count is kept as the label's text and starts at 2; the buttons below read it back
    // with toInt.
    m_copie = new QLabel(QStringLiteral("2"), box);
    m_copie->setObjectName(QStringLiteral("Label11"));
    m_copie->setAlignment(Qt::AlignCenter);
    auto *piu = pulsante(box, QStringLiteral("CopiePiu"), QStringLiteral("+"));
    m_command2 = pulsante(box, QStringLiteral("Command2"), QStringLiteral("Anteprima Contratto"));

    l->addWidget(m_normale, 0, 0);
    l->addWidget(m_breve, 0, 1);
    l->addWidget(m_check2, 0, 2, 1, 2);
    l->addWidget(m_check1, 1, 0, 1, 2);
    l->addWidget(m_check3, 1, 2, 1, 2);
    l->addWidget(copieTitolo, 2, 0);
    auto *copie = new QHBoxLayout;
    copie->addWidget(meno);
    copie->addWidget(m_copie);
    copie->addWidget(piu);
    l->addLayout(copie, 2, 1);
    l->addWidget(m_command2, 2, 2, 1, 2);

    // Checked means the Polish template: the text becomes "Contratto Polacco" on a yellow
    // background. Unchecked shows "Contratto Italiano" on green. The call right after the lambda
    // colours the initial unchecked state before any toggle happens.
    auto coloraCheck2 = [this] {
        const bool polacco = m_check2->isChecked();
        m_check2->setText(polacco ? QStringLiteral("Contratto Polacco")
                                  : QStringLiteral("Contratto Italiano"));
        QPalette p = m_check2->palette();
        p.setColor(QPalette::Window, polacco ? QColor(0xFF, 0xFF, 0x80) : QColor(0x80, 0xFF, 0x80));
        m_check2->setPalette(p);
    };
    coloraCheck2();
    connect(m_check2, &QCheckBox::toggled, this, coloraCheck2);
    // Check1 and Check3 exclude each other, though both may be off. Check1 also relabels Command2.
    // For example, with Check1 on, ticking Check3 clears Check1, and that toggled(false) signal
    // sets the button back to "Anteprima Contratto".
    connect(m_check1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_check3->setChecked(false);
        m_command2->setText(on ? QStringLiteral("Stampa Contratto") : QStringLiteral("Anteprima Contratto"));
    });
    connect(m_check3, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_check1->setChecked(false);
    });
    connect(meno, &QPushButton::clicked, this, [this] {
        // The count never goes below 1: at "1" the click does nothing. Text that is not a number
        // reads as 0 and is also left unchanged.
        const int n = m_copie->text().toInt();
        if (n > 1)
            m_copie->setText(QString::number(n - 1));
    });
    connect(piu, &QPushButton::clicked, this,
            [this] { m_copie->setText(QString::number(m_copie->text().toInt() + 1)); });
    connect(m_command2, &QPushButton::clicked, this, &Carica_noleggi::DOC_ESTERNI);
    return box;
}

QWidget *Carica_noleggi::costruisciRicerca()
{
    m_ricerca = new QTabWidget(this);
    m_ricerca->setObjectName(QStringLiteral("TabRicerca"));

    // Adds one page per call and returns its horizontal layout. Tab indices follow the order of
    // the calls (0 text, 1 date, 2 plate), and the currentChanged handler below relies on that
    // order.
    auto pagina = [this](const QString &titolo) {
        auto *w = new QWidget(m_ricerca);
        m_ricerca->addTab(w, titolo);
        auto *l = new QHBoxLayout(w);
        return l;
    };

    // Tab 0: the text search.
    auto *l0 = pagina(QStringLiteral("Immetti il testo da cercare"));
    // Created with the dialog as parent; adding it to the page's layout moves it onto that page.
    m_testo = new QLineEdit(this);
    m_testo->setObjectName(QStringLiteral("Text1"));
    m_testo->setMaxLength(20);
    auto *cerca0 = pulsante(this, QStringLiteral("Command3"), QStringLiteral("Cerca"));
    l0->addWidget(m_testo, 1);
    l0->addWidget(cerca0);

    // Tab 1: the date search; the calendar writes into the box (picker number 13).
    auto *l1 = pagina(QStringLiteral("Immetti la data da cercare"));
    m_data = new QLineEdit(this);
    m_data->setObjectName(QStringLiteral("Text2"));
    m_data->setMaxLength(10);
    m_data->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::casellaData(m_data);
    auto *calendario = pulsante(this, QStringLiteral("Calendario"), QStringLiteral("..."));
    calendario->setToolTip(QStringLiteral("Calendario"));
    calendario->setFixedWidth(28);
    auto *cerca1 = pulsante(this, QStringLiteral("Command5"), QStringLiteral("Cerca"));
    l1->addWidget(m_data, 1);
    l1->addWidget(calendario);
    l1->addWidget(cerca1);

    // Tab 2: the plate search.
    auto *l2 = pagina(QStringLiteral("Immetti la targa da cercare"));
    m_targa = new QLineEdit(this);
    m_targa->setObjectName(QStringLiteral("Text3"));
    m_targa->setMaxLength(12);
    ui::maiuscoloMentreScrivi(m_targa);
    auto *cerca2 = pulsante(this, QStringLiteral("Command6"), QStringLiteral("Cerca"));
    l2->addWidget(m_targa, 1);
    l2->addWidget(cerca2);

    // All three boxes get the same focus colouring, and Enter in each one is tied to its own tab's
    // Cerca.
    for (QLineEdit *box : {m_testo, m_data, m_targa})
        ui::coloraFocus(box);
    invioPreme(m_testo, cerca0);
    invioPreme(m_data, cerca1);
    invioPreme(m_targa, cerca2);

    connect(cerca0, &QPushButton::clicked, this, &Carica_noleggi::cercaTesto);
    connect(cerca1, &QPushButton::clicked, this, &Carica_noleggi::cercaData);
    connect(cerca2, &QPushButton::clicked, this, &Carica_noleggi::cercaTarga);
    connect(calendario, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 13); });
    // Switching to the date or plate tab moves the cursor into its box. Tab 0 gets no explicit
    // focus.
    connect(m_ricerca, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 1)
            m_data->setFocus();
        else if (tab == 2)
            m_targa->setFocus();
    });
    return m_ricerca;
}

// Builds one detail page of title and value label pairs. Each value label is appended to `valori`
// in title order, so valori[i] shows the value for titoli[i] and is named prefisso(i), for example
// "Noleggio(12)".
QWidget *Carica_noleggi::schedaEtichette(const QStringList &titoli, const QString &prefisso,
                                         QList<QLabel *> &valori)
{
    // Three label-value pairs a line, filled down the columns in the documented order.
    auto *w = new QWidget(m_dettagli);
    auto *g = new QGridLayout(w);
    // Rounds up so three columns hold every title. Traced: 18 customer titles give 6 per column;
    // 26 contract titles give 9, so the third column holds 8; 6 vehicle titles give 2. An empty
    // list gives 0, but the loop then never divides by it.
    const int perColonna = int((titoli.size() + 2) / 3);
    for (int i = 0; i < titoli.size(); ++i) {
        const int riga = i % perColonna;
        // Each column of pairs uses two grid columns. Traced with 26 titles: i = 25 gives row 25 %
        // 9 = 7 and grid column (25 / 9) * 2 = 4, with its value in column 5.
        const int colonna = (i / perColonna) * 2;
        auto *titolo = new QLabel(titoli.at(i), w);
        auto *valore = new QLabel(w);
        valore->setObjectName(QStringLiteral("%1(%2)").arg(prefisso).arg(i));
        valore->setFrameShape(QFrame::Panel);
        valore->setFrameShadow(QFrame::Sunken);
        valore->setTextInteractionFlags(Qt::TextSelectableByMouse);
        valore->setMinimumWidth(150);
        g->addWidget(titolo, riga, colonna);
        g->addWidget(valore, riga, colonna + 1);
        valori << valore;
    }
    // The empty stretching row below the last pair keeps the pairs packed at the top; the value
    // columns 1, 3 and 5 take the spare width.
    g->setRowStretch(perColonna, 1);
    for (int c = 1; c < 6; c += 2)
        g->setColumnStretch(c, 1);
    return w;
}

QWidget *Carica_noleggi::costruisciDettagli()
{
    // Detail tabs in order: 0 customer, 1 contract, 2 vehicle, 3 additional drivers, 4
    // attachments.
    m_dettagli = new QTabWidget(this);
    m_dettagli->setObjectName(QStringLiteral("TabDettaglio"));

    // Tab 0: the customer, with the two pictures of the identity document.
    const QStringList cliente = {QStringLiteral("Cliente"),         QStringLiteral("Nato a"),
                                 QStringLiteral("Nato il"),         QStringLiteral("Residente a"),
                                 QStringLiteral("In Via"),          QStringLiteral("Codice Fisc."),
                                 QStringLiteral("Carta di Cred."),  QStringLiteral("Scaden. Cart."),
                                 QStringLiteral("Cellulare"),       QStringLiteral("E-Mail"),
                                 QStringLiteral("Patente N."),      QStringLiteral("Categoria"),
                                 QStringLiteral("Rilasciata da"),   QStringLiteral("Rilasciata Il"),
                                 QStringLiteral("Scadenza Pat."),   QStringLiteral("Note"),
                                 QStringLiteral("Carta Identità."), QStringLiteral("Scad. Cart. Iden.")};
    auto *tabCliente = new QWidget(m_dettagli);
    auto *lc = new QHBoxLayout(tabCliente);
    lc->addWidget(schedaEtichette(cliente, QStringLiteral("Cliente"), m_valoriCliente), 1);
    for (int i = 0; i < 2; ++i) {
        auto *foto = new QLabel(tabCliente);
        foto->setObjectName(QStringLiteral("Image1(%1)").arg(i));
        foto->setToolTip(
            QStringLiteral("Doppio Click ingrandisce l'immagine, Tasto destro Stampa l'immagine"));
        foto->setFixedSize(170, 120);
        foto->setFrameShape(QFrame::Box);
        foto->setAlignment(Qt::AlignCenter);
        // The dialog's eventFilter receives each picture's events, which is where the double click
        // and right button described in the tooltip are handled. m_foto[i] holds the picture named
        // Image1(i).
        foto->installEventFilter(this);
        m_foto[size_t(i)] = foto;
        lc->addWidget(foto, 0, Qt::AlignTop);
    }
    m_dettagli->addTab(tabCliente, QStringLiteral("Cliente"));

    // Tab 1: the contract.
    const QStringList noleggio = {QStringLiteral("Data Uscita"),
                                  QStringLiteral("Ora Uscita"),
                                  QStringLiteral("Km Iniziali"),
                                  QStringLiteral("Data/Ora Rientro"),
                                  QStringLiteral("Data Rientro Effet."),
                                  QStringLiteral("Ora Rientro Effet."),
                                  QStringLiteral("Km Finali"),
                                  QStringLiteral("Km Percorsi"),
                                  QStringLiteral("Dichiarazione"),
                                  QStringLiteral("Tariffa Noleg."),
                                  QStringLiteral("Per Giorni"),
                                  QStringLiteral("Spese Access."),
                                  QStringLiteral("Totale Comples."),
                                  QStringLiteral("Mod. Pagamen."),
                                  QStringLiteral("Caparra Event."),
                                  QStringLiteral("Saldo alla Conseg"),
                                  QStringLiteral("Deposito Cauzion."),
                                  QStringLiteral("IL"),
                                  QStringLiteral("Mezzo"),
                                  QStringLiteral("Luogo Ritiro"),
                                  QStringLiteral("Luogo Riconsegna"),
                                  QStringLiteral("Serbatoio Benzina"),
                                  QStringLiteral("KM Eccedenza"),
                                  QStringLiteral("Franchigia RCA"),
                                  QStringLiteral("Franchigia Kasco"),
                                  QStringLiteral("Franchigia Furto")};
    m_dettagli->addTab(schedaEtichette(noleggio, QStringLiteral("Noleggio"), m_valoriNoleggio),
                       QStringLiteral(" Noleggio"));

    // Tab 2: the vehicle.
    const QStringList veicolo = {QStringLiteral("Marca e Modello"), QStringLiteral("Targa"),
                                 QStringLiteral("Cilindrata"),      QStringLiteral("Km"),
                                 QStringLiteral("Stato"),           QStringLiteral("Altro (Telaio)")};
    m_dettagli->addTab(schedaEtichette(veicolo, QStringLiteral("Veicolo"), m_valoriVeicolo),
                       QStringLiteral(" Veicolo"));

    // Tab 3: the additional drivers (changed in their own window, through Command8).
    m_conducenti = new ui::FlexGrid(m_dettagli);
    m_conducenti->setObjectName(QStringLiteral("MSFlexGrid2"));
    m_conducenti->setCols(7);
    ui::impostaGrigliaConducenti(m_conducenti, false);
    m_dettagli->addTab(m_conducenti, QStringLiteral("  Altri Responsabili"));

    // Tab 4: the attached files. E-mailing an attachment comes with the e-mail window.
    auto *tabAllegati = new QWidget(m_dettagli);
    auto *la = new QVBoxLayout(tabAllegati);
    m_allegati = new ui::FlexGrid(tabAllegati);
    m_allegati->setObjectName(QStringLiteral("MSFlexGrid3"));
    m_allegati->verticalHeader()->setDefaultSectionSize(ui::FlexGrid::twipsToPixels(450));
    m_allegati->grid()->clear(4);
    m_allegati->grid()->setHeadings(
        {QString(), QStringLiteral("Data"), QStringLiteral("Percorso"), QString()});
    m_allegati->setColWidthTwips(0, 400);
    m_allegati->setColWidthTwips(1, 1300);
    m_allegati->setColWidthTwips(2, 11000);
    // Column 3 has a heading but zero width, so its cells never show.
    m_allegati->setColWidthTwips(3, 0);
    m_allegati->grid()->setColumnAlignment(1, Qt::AlignRight);
    // Like Command8, the delete button lives on the viewport so it scrolls with the rows, and it
    // starts hidden.
    m_eliminaAllegato =
        pulsante(m_allegati->viewport(), QStringLiteral("EliminaAllegato"), QStringLiteral("X"));
    m_eliminaAllegato->setToolTip(QStringLiteral("Cancella l'allegato"));
    m_eliminaAllegato->setFocusPolicy(Qt::NoFocus);
    m_eliminaAllegato->hide();
    auto *aggiungi = pulsante(tabAllegati, QStringLiteral("AggiungiFile"), QStringLiteral("Aggiungi File"));
    la->addWidget(m_allegati, 1);
    la->addWidget(aggiungi, 0, Qt::AlignLeft);
    m_dettagli->addTab(tabAllegati, QStringLiteral("  File Allegati"));

    connect(aggiungi, &QPushButton::clicked, this, &Carica_noleggi::aggiungiAllegato);
    connect(m_eliminaAllegato, &QPushButton::clicked, this, &Carica_noleggi::cancellaAllegato);
    connect(m_allegati, &ui::FlexGrid::rowDoubleClicked, this, [this](int row, int) { apriAllegato(row); });
    // A click that moves the current cell first hides the button through currentChanged. The
    // clicked signal comes after the press has changed the current cell, so the button is then
    // placed again beside the clicked row.
    connect(m_allegati->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { m_eliminaAllegato->hide(); });
    connect(m_allegati, &QAbstractItemView::clicked, this, [this] { posizionaEliminaAllegato(); });
    // Right button: "invia mail" with the attachment under the pointer.
    m_menuAllegati = new QMenu(this);
    m_menuAllegati->setObjectName(QStringLiteral("mnuAllegati"));
    auto *invia = m_menuAllegati->addAction(QStringLiteral("invia mail"));
    invia->setObjectName(QStringLiteral("mnuInviaMail"));
    connect(invia, &QAction::triggered, this, &Carica_noleggi::inviaMail);
    m_allegati->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_allegati, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right click on empty grid area gives an invalid index and opens no menu.
        const QModelIndex i = m_allegati->indexAt(pos);
        if (!i.isValid())
            return;
        // The grid's row numbers are one more than the model's because its heading is row 0; a
        // click on model row 0 makes grid row 1 current. inviaMail then works on that current row.
        m_allegati->setCurrent(i.row() + 1, i.column());
        m_menuAllegati->exec(m_allegati->viewport()->mapToGlobal(pos));
    });
    return m_dettagli;
}

// Applies the list's row layout to the grid model, then sets each column's width from the same
// layout. This keeps columns 0 to NumColonne - 1 in step with lista::layout().
void Carica_noleggi::popola_griglia()
{
    impostaLayoutLista(*m_grid->grid());
    const auto &layout = lista::layout();
    for (int c = 0; c < lista::NumColonne; ++c)
        m_grid->setColWidthTwips(c, layout[size_t(c)].larghezza);
}

} // namespace rental
