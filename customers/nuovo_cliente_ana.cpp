#include "customers/nuovo_cliente_ana.h"

#include "customers/comuni.h"
#include "customers/frm_scanner.h"
#include "customers/stampa_immagine.h"
#include "data/database.h"
#include "data/format.h"
#include "platform/printer_choice.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"
#include "ui/routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace customers {

namespace {

const QString kTitolo = QStringLiteral("Tarvio 1.1");
QPrinter *g_testPrinter = nullptr;

// Boxes with their label, stored field length and place in the entry area.
struct BoxDef
{
    int index;
    const char *label;
    int maxLength;
};

const BoxDef kBoxes[] = {
    {0, "Cliente (Cognome e Nome)", 40}, {1, "Via", 50},         {2, "Città", 40},
    {3, "Telefoni", 30},                 {4, "Cellulare", 26},   {5, "E-Mail", 170},
    {6, "Data Nascita", 10},             {7, "Codice Fiscale", 16}, {8, "Luogo di Nascita", 25},
    {10, "Carta di Credito", 16},        {11, "Scadenza", 16},   {12, "Patente N.", 16},
    {13, "Cat.", 2},                     {14, "Rilasciata da..", 16}, {15, "In data", 16},
    {16, "Scadenza", 16},                {17, "Carta di Identità", 16}, {18, "Scadenza", 16},
};

bool isDateBox(int i)
{
    return i == 6 || i == 11 || i == 15 || i == 16 || i == 18;
}

bool isFilteredDateBox(int i)
{
    return i == 6 || i == 11 || i == 15 || i == 16;
}

// Light yellow while entering, light red while modifying.
const QColor kGialloChiaro(0xFF, 0xFF, 0xC0);
const QColor kRossoChiaro(0xFF, 0xC0, 0xC0);

void setBase(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

void resetBase(QWidget *w)
{
    w->setPalette(QPalette());
}

// Printable character of a key press, or a null QChar for keys that do not type anything.
QChar typed(QKeyEvent *k)
{
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    const QString t = k->text();
    if (t.size() != 1 || !t.at(0).isPrint())
        return {};
    return t.at(0);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetterAZ(QChar c)
{
    const QChar u = c.toUpper();
    return u >= u'A' && u <= u'Z';
}

} // namespace

nuovo_cliente_ana::nuovo_cliente_ana(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("nuovo_cliente_ana"));
    setWindowTitle(QStringLiteral("Anagrafica Cliente"));
    costruisci();
    popola_griglia();
    carica_clienti();
    if (m_grid->rows() > 1) {
        ui::seleziona_prima_riga(m_grid);
        leggi_griglia(1);
    }
    blocca(true);
    if (m_numClienti->text().toInt() == 0)
        nuova_anagrafica();
}

nuovo_cliente_ana::~nuovo_cliente_ana() = default;

QLineEdit *nuovo_cliente_ana::box(int index) const
{
    return m_text[index];
}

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
        e->setProperty("etichetta", QString::fromUtf8(d.label));
        m_text[d.index] = e;
    }
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("Text1(9)"));
    m_note->setTabChangesFocus(true);
    m_note->setMaximumHeight(60);

    m_maschio = new QRadioButton(QStringLiteral("M"), this);
    m_maschio->setObjectName(QStringLiteral("Option1(0)"));
    m_femmina = new QRadioButton(QStringLiteral("F"), this);
    m_femmina->setObjectName(QStringLiteral("Option1(1)"));
    m_maschio->setChecked(true);

    auto label = [this](const QString &t) { return new QLabel(t, this); };
    auto place = [&](int row, int col, QWidget *w, int span = 1) {
        const QString text = w->property("etichetta").toString();
        fields->addWidget(label(text), row, col, 1, span);
        fields->addWidget(w, row + 1, col, 1, span);
    };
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
    m_scanner->setEnabled(false);
    fl->addWidget(m_seconda, 2, 0);
    fl->addWidget(m_scanner, 2, 1);
    top->addWidget(frame, 0, Qt::AlignTop);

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
    QList<QWidget *> order{box(0), box(1), box(2), box(3), box(4), box(5), m_maschio, m_femmina, box(6), box(8),
                           box(7), box(10), box(11), box(12), box(13), box(14), box(15), box(16), box(17),
                           box(18), m_note};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // Behaviours of the boxes.
    for (QWidget *w : order) {
        ui::enterComeTab(w);
        w->installEventFilter(this);
    }
    for (int i : {0, 1, 2, 8})
        ui::inizialiMaiuscoleAllUscita(box(i));
    ui::soloCifre(box(3));
    ui::soloCifre(box(4));
    ui::maiuscoloMentreScrivi(box(7));
    ui::maiuscoloMentreScrivi(box(13));
    m_cerca->installEventFilter(this);
    for (int i = 0; i < 19; ++i) {
        if (!isDateBox(i))
            continue;
        QLineEdit *e = box(i);
        connect(e, &QLineEdit::textEdited, this, [e](const QString &t) {
            if (t.size() == 2 || t.size() == 5) {
                e->setText(t + u'/');
                e->setCursorPosition(int(e->text().size()));
            }
        });
    }
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = m_note->toPlainText();
        if (t.size() > 255)
            m_note->setPlainText(t.left(255));
    });

    // Actions.
    connect(m_nuova, &QPushButton::clicked, this, &nuovo_cliente_ana::nuova_anagrafica);
    connect(m_modificaBtn, &QPushButton::clicked, this, &nuovo_cliente_ana::modifica_anagrafica);
    connect(m_salva, &QPushButton::clicked, this, &nuovo_cliente_ana::salva_anagrafica);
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
    static const int kPicker[] = {10, 11, 12, 20};
    for (int i = 0; i < 4; ++i) {
        const int number = kPicker[i];
        connect(dateButtons[i], &QPushButton::clicked, this, [this, number] { ui::pickers::apriDatePicker(this, number); });
    }
    connect(m_seconda, &QCheckBox::toggled, this, [this](bool on) { scegliSlot(on ? Retro : Fronte); });
    scegliSlot(Fronte);

    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (!m_nuovo && !m_modifica && i.isValid())
            leggi_griglia(i.row() + 1);
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) {
                if (!m_riempimento && !m_nuovo && !m_modifica && cur.isValid())
                    leggi_griglia(cur.row() + 1);
            });
    connect(m_grid, &ui::FlexGrid::headingClicked, this, [this](int col) {
        if (m_grid->rows() > 1)
            ui::ordina_griglia(col, m_grid, false);
    });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("menuGriglia"));
        menu.addAction(QStringLiteral("Collega Cliente---->Veicolo"))->setEnabled(false);
        menu.addSeparator();
        QAction *del = menu.addAction(QStringLiteral("Elimina Anagrafica"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Aggiungi responsabile"))->setEnabled(false);
        connect(del, &QAction::triggered, this, &nuovo_cliente_ana::elimina_anagrafica, Qt::QueuedConnection);
        menu.exec(m_grid->viewport()->mapToGlobal(pos));
    });
}

void nuovo_cliente_ana::popola_griglia()
{
    m_grid->setCols(NumColonne);
    m_grid->grid()->setHeadings(intestazioni());
    m_grid->horizontalHeader()->setSectionsMovable(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    static const int kWidths[NumColonne] = {200,  3000, 2500, 1800, 1400, 1400, 2200, 0,    700,  1200, 1800, 2500, 2500,
                                            2000, 0,    1800, 1200, 1500, 600,  1800, 1200, 1200, 2500, 1800, 1200};
    for (int c = 0; c < NumColonne; ++c)
        m_grid->setColWidthTwips(c, kWidths[c]);
    for (int c = 0; c < NumColonne; ++c)
        m_grid->grid()->setColumnAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->grid()->setColumnAlignment(ColSesso, Qt::AlignCenter);
    for (int c : {int(ColDataNascita), int(ColScadenzaCC), int(ColIl), int(ColScadenzaPatente), int(ColDataIdentita)})
        m_grid->grid()->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    ui::grassetto_intestazione(m_grid);
}

void nuovo_cliente_ana::riempi(Righe &&righe)
{
    // The grid is filled in one pass with its painting suspended.
    m_riempimento = true;
    m_grid->setUpdatesEnabled(false);
    const int n = righe.rows;
    m_grid->grid()->fill(n, NumColonne, std::move(righe.celle));
    m_grid->grid()->setHeadings(intestazioni());
    ui::grassetto_intestazione(m_grid);
    m_grid->setUpdatesEnabled(true);
    m_riempimento = false;
    m_numClienti->setText(QString::number(n));
}

void nuovo_cliente_ana::carica_clienti()
{
    try {
        riempi(customers::carica_clienti(data::Database::shared()));
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, e.description());
    }
}

void nuovo_cliente_ana::cerca_ana()
{
    Righe r;
    try {
        r = customers::cerca_ana(data::Database::shared(), m_cerca->text());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, e.description());
        return;
    }
    const bool empty = r.rows == 0;
    riempi(std::move(r));
    if (empty) {
        ui::MessageBox::critical(this, QStringLiteral("Ricerca"),
                                 QStringLiteral("Attenzione!!, Nessun Cliente trovato con queste specifiche"));
        return;
    }
    ui::seleziona_prima_riga(m_grid);
    if (!m_nuovo && !m_modifica)
        leggi_griglia(1);
}

void nuovo_cliente_ana::leggi_griglia(int row)
{
    if (row < 1 || row >= m_grid->rows())
        return;
    blocca(true);
    m_riga = row;
    const Cliente c = da_riga(m_grid->grid()->rowTexts(row - 1));
    m_image[Fronte]->clear();
    m_image[Retro]->clear();
    box(0)->setText(c.cliente);
    box(1)->setText(c.via);
    box(2)->setText(c.citta);
    box(3)->setText(c.telefono);
    box(4)->setText(c.cellulare);
    box(5)->setText(c.email);
    (c.sesso == 0 ? m_maschio : m_femmina)->setChecked(true);
    box(6)->setText(c.dataNascita);
    box(7)->setText(c.codFisc.toUpper());
    box(8)->setText(c.natoA);
    m_note->setPlainText(c.note);
    box(10)->setText(c.cartaCredito);
    box(11)->setText(c.scadenzaCC);
    box(12)->setText(c.patente);
    box(13)->setText(c.categoria);
    box(14)->setText(c.rilasciataDa);
    box(15)->setText(c.il);
    box(16)->setText(c.scadenzaPatente);
    box(17)->setText(c.cartaIdentita);
    box(18)->setText(c.dataIdentita);
    m_id = c.id;
    m_codice->setText(codice_testo(c.id));
    m_percorso[Fronte] = c.foto;
    m_percorso[Retro] = c.foto2;
    aggiornaEta();
    if (c.foto == QLatin1String("Foto")) {
        mostraImmagine(Fronte, foto_segnaposto());
        mostraImmagine(Retro, foto_segnaposto());
    } else {
        mostraImmagine(Fronte, c.foto);
        mostraImmagine(Retro, c.foto2);
    }
}

void nuovo_cliente_ana::mostraImmagine(Slot slot, const QString &path)
{
    m_image[slot]->clear();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QPixmap p(path);
    if (!p.isNull())
        m_image[slot]->setPixmap(p);
}

void nuovo_cliente_ana::blocca(bool locked)
{
    for (QLineEdit *e : m_text)
        if (e)
            e->setReadOnly(locked);
    m_note->setReadOnly(locked);
    m_maschio->setEnabled(!locked);
    m_femmina->setEnabled(!locked);
}

void nuovo_cliente_ana::svuota()
{
    for (QLineEdit *e : m_text)
        if (e)
            e->clear();
    m_note->clear();
    m_maschio->setChecked(true);
}

void nuovo_cliente_ana::aggiornaEta()
{
    const QDate d = data::fmt::parseDate(box(6)->text());
    m_eta->setText(testo_eta(DifferenzaDate(d)));
}

void nuovo_cliente_ana::scegliSlot(Slot slot)
{
    // The chosen image stands out; the marker sits under it.
    m_image[Fronte]->setFrameShadow(slot == Fronte ? QFrame::Raised : QFrame::Sunken);
    m_image[Retro]->setFrameShadow(slot == Retro ? QFrame::Raised : QFrame::Sunken);
    m_marker[Fronte]->setVisible(slot == Fronte);
    m_marker[Retro]->setVisible(slot == Retro);
    if (m_seconda->isChecked() != (slot == Retro))
        m_seconda->setChecked(slot == Retro);
}

void nuovo_cliente_ana::nuova_anagrafica()
{
    m_nuovo = true;
    m_modifica = false;
    pulisciImmagini();
    m_percorso[Fronte].clear();
    m_percorso[Retro].clear();
    m_salvato[Fronte].clear();
    m_salvato[Retro].clear();
    m_buffer[Fronte] = QImage();
    m_buffer[Retro] = QImage();
    scansione_acquisita = false;
    svuota();
    blocca(false);
    m_id = 0;
    qint64 next = 1;
    try {
        next = codice_univoco(data::Database::shared());
    } catch (const data::EngineError &) {
    }
    m_codice->setText(codice_nuovo_testo(next));
    m_eta->setText(QStringLiteral("0"));
    m_grid->setEnabled(false);
    m_cerca->setEnabled(false);
    m_conferma->setEnabled(false);
    m_scanner->setEnabled(true);
    m_nuova->setEnabled(false);
    m_modificaBtn->setEnabled(false);
    box(0)->setFocus();
}

void nuovo_cliente_ana::modifica_anagrafica()
{
    if (m_nuovo || m_modifica || m_id <= 0 || m_grid->rows() <= 1)
        return;
    m_modifica = true;
    m_buffer[Fronte] = QImage();
    m_buffer[Retro] = QImage();
    m_salvato[Fronte] = m_percorso[Fronte];
    m_salvato[Retro] = m_percorso[Retro];
    scansione_acquisita = false;
    blocca(false);
    m_grid->setEnabled(false);
    m_cerca->setEnabled(false);
    m_conferma->setEnabled(false);
    m_scanner->setEnabled(true);
    // A new entry started in the middle of a modification would mix the two.
    m_nuova->setEnabled(false);
    m_modificaBtn->setEnabled(false);
}

void nuovo_cliente_ana::modoNavigazione()
{
    m_nuovo = false;
    m_modifica = false;
    m_grid->setEnabled(true);
    m_cerca->setEnabled(true);
    m_conferma->setEnabled(true);
    m_scanner->setEnabled(false);
    m_nuova->setEnabled(true);
    m_modificaBtn->setEnabled(true);
    m_buffer[Fronte] = QImage();
    m_buffer[Retro] = QImage();
}

Cliente nuovo_cliente_ana::daiBox() const
{
    Cliente c;
    c.id = m_id;
    c.cliente = box(0)->text();
    c.via = box(1)->text();
    c.citta = box(2)->text();
    c.telefono = box(3)->text();
    c.cellulare = box(4)->text();
    c.email = box(5)->text();
    c.sesso = m_maschio->isChecked() ? 0 : 1;
    c.dataNascita = box(6)->text();
    c.codFisc = box(7)->text();
    c.natoA = box(8)->text();
    c.note = m_note->toPlainText();
    c.cartaCredito = box(10)->text();
    c.scadenzaCC = box(11)->text();
    c.patente = box(12)->text();
    c.categoria = box(13)->text();
    c.rilasciataDa = box(14)->text();
    c.il = box(15)->text();
    c.scadenzaPatente = box(16)->text();
    c.cartaIdentita = box(17)->text();
    c.dataIdentita = box(18)->text();
    return c;
}

bool nuovo_cliente_ana::dateValide()
{
    for (int i : {6, 11, 15, 16, 18}) {
        bool ok = true;
        data_per_db(box(i)->text(), &ok);
        if (!ok) {
            ui::MessageBox::critical(this, kTitolo,
                                     QStringLiteral("DATA NON VALIDA: ") + box(i)->property("etichetta").toString()
                                         + QStringLiteral(" (gg/mm/aaaa)"));
            box(i)->setFocus();
            return false;
        }
    }
    return true;
}

bool nuovo_cliente_ana::scriviScansione(Slot slot)
{
    if (m_buffer[slot].isNull() || m_percorso[slot].isEmpty())
        return true;
    if (m_buffer[slot].save(m_percorso[slot], "BMP"))
        return true;
    ui::MessageBox::warning(this, kTitolo,
                            QStringLiteral("ATTENZIONE!! IMPOSSIBILE SCRIVERE L'IMMAGINE ") + m_percorso[slot]
                                + QStringLiteral("\nL'anagrafica viene salvata senza questa immagine."));
    return false;
}

void nuovo_cliente_ana::salva_anagrafica()
{
    if (!m_nuovo && !m_modifica)
        return;
    if (box(0)->text().isEmpty() && box(1)->text().isEmpty()) {
        if (m_nuovo) {
            svuota();
            blocca(true);
            modoNavigazione();
            if (m_grid->rows() > 1) {
                ui::seleziona_prima_riga(m_grid);
                leggi_griglia(1);
            }
        }
        return;
    }
    if (!dateValide())
        return;

    Cliente c = daiBox();
    const auto &db = data::Database::shared();
    if (m_nuovo) {
        // Each slot keeps the placeholder unless it has a file to point at.
        for (Slot s : {Fronte, Retro}) {
            if (m_percorso[s].isEmpty() || !scriviScansione(s))
                (s == Fronte ? c.foto : c.foto2) = foto_segnaposto();
            else
                (s == Fronte ? c.foto : c.foto2) = m_percorso[s];
        }
        try {
            nuovo_clie(db, c);
        } catch (const data::EngineError &e) {
            ui::MessageBox::critical(this, kTitolo, QStringLiteral("ANAGRAFICA NON SALVATA: ") + e.description());
            return;
        }
        svuota();
        blocca(true);
        modoNavigazione();
        m_cerca->clear();
        carica_clienti();
        const int row = ui::trova_in_griglia(m_grid, c.cliente.trimmed());
        if (row > 0)
            leggi_griglia(row);
        return;
    }

    // Modification: a picture that cannot be written leaves its slot as it was stored.
    for (Slot s : {Fronte, Retro}) {
        if (!scriviScansione(s))
            m_percorso[s] = m_salvato[s];
    }
    c.foto = m_percorso[Fronte];
    c.foto2 = m_percorso[Retro];
    try {
        customers::modifica_ana(db, c);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("ANAGRAFICA NON SALVATA: ") + e.description());
        return;
    }
    const int remembered = m_riga;
    modoNavigazione();
    cerca_ana();
    if (remembered >= 1 && remembered < m_grid->rows()) {
        m_grid->setCurrent(remembered, 0);
        m_grid->selectRow(remembered - 1);
        leggi_griglia(remembered);
    }
}

void nuovo_cliente_ana::elimina_anagrafica()
{
    if (m_nuovo || m_modifica || m_grid->rows() <= 1)
        return;
    const int row = m_grid->row();
    if (row < 1)
        return;
    const qint64 id = m_grid->textMatrix(row, ColId).toLongLong();
    if (id <= 0)
        return;
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("SEI PRIOPRIO SICURO DI VOLERLO ELIMINARE? "),
                                 ui::MessageBox::Critical)
        != ui::MessageBox::Yes)
        return;
    try {
        elimina_cliente(data::Database::shared(), id);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, e.description());
        return;
    }
    carica_clienti();
    if (m_grid->rows() > 1) {
        ui::seleziona_prima_riga(m_grid);
        leggi_griglia(1);
    } else {
        svuota();
        m_id = 0;
        m_codice->clear();
        m_eta->clear();
        pulisciImmagini();
    }
}

bool nuovo_cliente_ana::secondaScansione() const
{
    return m_seconda->isChecked();
}

void nuovo_cliente_ana::impostaScansione(Slot slot, const QImage &image)
{
    m_buffer[slot] = image;
    m_image[slot]->setPixmap(QPixmap::fromImage(image));
}

void nuovo_cliente_ana::impostaFileCaricato(Slot slot, const QString &path)
{
    m_percorso[slot] = path;
    // A picture scanned earlier in this entry no longer belongs to the slot.
    m_buffer[slot] = QImage();
    mostraImmagine(slot, path);
}

void nuovo_cliente_ana::pulisciImmagini()
{
    m_image[Fronte]->clear();
    m_image[Retro]->clear();
}

void nuovo_cliente_ana::calcola_codice_fiscale()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    COMUNI dlg(this);
    dlg.exec();
}

void nuovo_cliente_ana::scansiona()
{
    if (!m_nuovo && !m_modifica)
        return;
    scansione_acquisita = false;
    {
        frmScanner dlg(this);
        dlg.exec();
    }
    dopoScansione();
}

void nuovo_cliente_ana::dopoScansione()
{
    if (scansione_acquisita) {
        const QString code = m_codice->text();
        if (secondaScansione())
            m_percorso[Retro] = foto_retro(code);
        else
            m_percorso[Fronte] = foto_fronte(code);
    }
}

QString nuovo_cliente_ana::percorsoRiga(Slot slot) const
{
    const int row = m_grid->row();
    if (row < 1)
        return {};
    return m_grid->textMatrix(row, slot == Fronte ? ColFoto : ColFoto2);
}

void nuovo_cliente_ana::apri_immagine(Slot slot)
{
    const QString path = percorsoRiga(slot);
    if (path.isEmpty() || path.contains(QLatin1String("Sconosciuto")))
        return;
    ui::apri_documento(this, path);
}

void nuovo_cliente_ana::stampa_immagine(Slot slot)
{
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CONFERMI LA STAMPA? \r"), ui::MessageBox::Information)
        != ui::MessageBox::Yes)
        return;
    const QString path = percorsoRiga(slot);
    QImage image;
    if (path.isEmpty() || !image.load(path)) {
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("IMMAGINE NON TROVATA: ") + path);
        return;
    }
    QString error;
    if (g_testPrinter) {
        if (!Stampa_immagine(image, *g_testPrinter, &error))
            ui::MessageBox::critical(this, kTitolo, error);
        return;
    }
    const QString name = platform::printers::currentName();
    if (name.isEmpty()) {
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("NESSUNA STAMPANTE INSTALLATA"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!Stampa_immagine(image, printer, &error))
        ui::MessageBox::critical(this, kTitolo, error);
}

void nuovo_cliente_ana::setTestPrinter(QPrinter *printer)
{
    g_testPrinter = printer;
}

void nuovo_cliente_ana::dataLasciata(QLineEdit *e)
{
    const QString t = e->text();
    if (t.isEmpty())
        return;
    if (t.size() != 10) {
        QTimer::singleShot(0, e, [e] {
            if (e->isVisible() && !e->isReadOnly())
                e->setFocus();
        });
        return;
    }
    ui::controlla_data_testo(e);
    aggiornaEta();
}

bool nuovo_cliente_ana::eventFilter(QObject *watched, QEvent *event)
{
    // Image boxes: choose the slot, open the file, print it.
    for (int s = 0; s < 2; ++s) {
        if (watched != m_image[s])
            continue;
        if (event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::LeftButton)
                scegliSlot(Slot(s));
            else if (m->button() == Qt::RightButton)
                stampa_immagine(Slot(s));
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            apri_immagine(Slot(s));
        }
        return false;
    }

    if (watched == m_grid) {
        if (event->type() == QEvent::FocusIn && !m_nuovo && !m_modifica && m_grid->row() >= 1)
            leggi_griglia(m_grid->row());
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            elimina_anagrafica();
            return true;
        }
        return false;
    }

    if (watched == m_cerca) {
        if (event->type() == QEvent::FocusIn) {
            setBase(m_cerca, kGialloChiaro);
            QTimer::singleShot(0, m_cerca, [this] { m_cerca->selectAll(); });
        } else if (event->type() == QEvent::FocusOut) {
            resetBase(m_cerca);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                cerca_ana();
                return true;
            }
        }
        return false;
    }

    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    if (event->type() == QEvent::FocusIn) {
        if (m_nuovo || m_modifica)
            setBase(w, m_nuovo ? kGialloChiaro : kRossoChiaro);
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        resetBase(w);
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        auto *e = qobject_cast<QLineEdit *>(w);
        const int idx = e ? int(std::find(std::begin(m_text), std::end(m_text), e) - std::begin(m_text)) : -1;
        // Leaving the box for another control (not a message box or another window) checks dates.
        if (idx >= 0 && isDateBox(idx) && !e->isReadOnly() && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason)
            dataLasciata(e);
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter moves on from the option buttons and the notes as from every box.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && (w == m_maschio || w == m_femmina || w == m_note)) {
            focusNextChild();
            return true;
        }
        auto *e = qobject_cast<QLineEdit *>(w);
        if (!e || e->isReadOnly())
            return false;
        const QChar c = typed(k);
        if (c.isNull())
            return false;
        const int idx = int(std::find(std::begin(m_text), std::end(m_text), e) - std::begin(m_text));
        if (isFilteredDateBox(idx)) {
            const int len = int(e->text().size());
            bool ok;
            if (len == 2 || len == 5)
                ok = c == u'/';
            else if (len < 7)
                ok = isDigit(c);
            else
                ok = isDigit(c) || c == u'/';
            return !ok;
        }
        if (idx == 7) {
            // 1-based position the character goes to: letters in the name, month and check places,
            // digits in the year, day and municipality number (or the letters that replace digits
            // in the codes given to namesakes).
            const int pos = (e->hasSelectedText() ? e->selectionStart() : e->cursorPosition()) + 1;
            const bool letterPlace = pos <= 6 || pos == 9 || pos == 12 || pos == 16;
            static const QString kOmocodia = QStringLiteral("LMNPQRSTUV");
            const bool ok = letterPlace ? isLetterAZ(c) : (isDigit(c) || kOmocodia.contains(c.toUpper()));
            return !ok;
        }
        if (idx == 13)
            return !isLetterAZ(c);
    }
    return false;
}

void nuovo_cliente_ana::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_primaApertura) {
        m_primaApertura = false;
        if (!m_nuovo)
            m_cerca->setFocus();
    }
}

void nuovo_cliente_ana::closeEvent(QCloseEvent *event)
{
    // An entry not saved is dropped with the window.
    m_nuovo = false;
    m_modifica = false;
    QWidget::closeEvent(event);
}

nuovo_cliente_ana *apriAnagraficaClienti(QMdiArea *area)
{
    if (!area)
        return nullptr;
    for (QMdiSubWindow *sub : area->subWindowList()) {
        if (auto *w = qobject_cast<nuovo_cliente_ana *>(sub->widget())) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            area->setActiveSubWindow(sub);
            return w;
        }
    }
    auto *w = new nuovo_cliente_ana;
    QMdiSubWindow *sub = area->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    area->setActiveSubWindow(sub);
    return w;
}

} // namespace customers
