// The controls of the options window, tab by tab, with the documented names and captions.

#include "app/options/opzioni_form.h"
#include "app/options/scheda_cargos.h"

#include "data/appstate.h"
#include "ui/key_filters.h"
#include "ui/pickers.h"
#include "ui/routines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace app::options {

namespace {

// In a QDialog push buttons are auto-default unless told otherwise, so Enter in a text box would
// press the focused or default button; every button built through this helper has that turned off,
// leaving Enter to the boxes.
QPushButton *pulsante(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The object name set here (and by cornice for frames) is the control's documented name; keep it
// unchanged when editing, since it is what findChild or a style rule would look the control up by.
QLineEdit *casella(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Frames passed an empty QString() as title draw only a border, which is how the untitled blocks
// of the settings tab are separated.
QGroupBox *cornice(QWidget *parent, const QString &name, const QString &title)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

// The pickers in their system mode: a number that names no box anywhere.
constexpr int kNumeroSistema = -1;

} // namespace

// The order of the addTab calls fixes the indices that mostraScheda takes (0 " Utilità " up to 5
// "Ca.R.G.O.S."), so inserting or moving a tab shifts every index after it.
void opzioni_form::costruisci()
{
    m_tab = new QTabWidget(this);
    m_tab->setObjectName(QStringLiteral("SSTab1"));
    m_tab->addTab(schedaUtilita(), QStringLiteral(" Utilità "));
    m_tab->addTab(schedaImpostazioni(), QStringLiteral("Impostazioni"));
    m_tab->addTab(schedaIntestazione(), QStringLiteral(" Intestaz. ricevute"));
    m_tab->addTab(schedaParametri(), QStringLiteral(" Settag. e Param."));
    m_tab->addTab(schedaCancellazione(), QStringLiteral(" Cancellazione"));
    // Created without a parent: addTab on the next line reparents it under the tab widget, so it
    // is deleted with the dialog. Its constructor already reads the police settings from the
    // shared archive, so the archive is read here, while the window is being built.
    m_cargos = new SchedaCargos;
    m_tab->addTab(m_cargos, QStringLiteral("Ca.R.G.O.S."));

    auto *chiudi = pulsante(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    // "&Chiudi" is the only button outside the tabs; it goes through QWidget::close, so nothing is
    // accepted or saved by closing, since every tab saves through its own button.
    connect(chiudi, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tab);
    auto *sotto = new QHBoxLayout;
    sotto->addStretch(1);
    sotto->addWidget(chiudi);
    layout->addLayout(sotto);
    // A fixed dialog: the layout gives it its size and the operator cannot change it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ui::enterComeTab(this);
}

// The backup tab. Both path boxes are read-only: the operator changes the destination only through
// Combo1, and the copy and restore themselves run in copia and ripristina.
QWidget *opzioni_form::schedaUtilita()
{
    auto *page = new QWidget;
    auto *frame = cornice(page, QStringLiteral("FrameCopie"), QStringLiteral("[Copie di sicurezza]"));
    m_destinazioni = new QComboBox(frame);
    m_destinazioni->setObjectName(QStringLiteral("Combo1"));
    m_sorgente = casella(frame, QStringLiteral("Text5(0)"));
    m_destinazione = casella(frame, QStringLiteral("Text5(1)"));
    m_sorgente->setReadOnly(true);
    m_destinazione->setReadOnly(true);
    // Only the source box gets a minimum width; sharing column 1 of the grid, the destination box
    // stretches to the same width.
    m_sorgente->setMinimumWidth(380);
    auto *copia = pulsante(frame, QStringLiteral("Command2(0)"), QStringLiteral("&Copia"));
    auto *ripristina = pulsante(frame, QStringLiteral("Command2(1)"), QStringLiteral("&Ripristina"));
    connect(copia, &QPushButton::clicked, this, &opzioni_form::copia);
    connect(ripristina, &QPushButton::clicked, this, &opzioni_form::ripristina);
    // activated, unlike currentIndexChanged, is emitted only when the operator picks an entry, so
    // filling the combo or setting its index from code does not run destinazioneScelta.
    connect(m_destinazioni, &QComboBox::activated, this, &opzioni_form::destinazioneScelta);

    auto *g = new QGridLayout(frame);
    // Row 0 holds the combo across both columns, rows 1 and 2 a label and its box, row 3 the two
    // buttons pushed to the left by the stretch.
    g->addWidget(m_destinazioni, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Sorgente"), frame), 1, 0);
    g->addWidget(m_sorgente, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Destinaz."), frame), 2, 0);
    g->addWidget(m_destinazione, 2, 1);
    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(copia);
    bottoni->addWidget(ripristina);
    bottoni->addStretch(1);
    g->addLayout(bottoni, 3, 0, 1, 2);

    auto *v = new QVBoxLayout(page);
    v->addWidget(frame);
    v->addStretch(1);
    return page;
}

// The settings tab: four frames stacked inside FrameSettaggi, for the data folder, the two names,
// the printer and the screen.
QWidget *opzioni_form::schedaImpostazioni()
{
    auto *page = new QWidget;
    auto *frame = cornice(page, QStringLiteral("FrameSettaggi"), QStringLiteral("Settaggi"));

    // The data folder.
    auto *percorso = cornice(frame, QStringLiteral("Frame2(0)"), QString());
    m_etichettaPercorso = new QLabel(QStringLiteral("Percorso"), percorso);
    m_etichettaPercorso->setObjectName(QStringLiteral("Label1"));
    m_percorso = casella(percorso, QStringLiteral("Text1"));
    m_percorso->setMinimumWidth(320);
    auto *locale = pulsante(percorso, QStringLiteral("Command10"), QStringLiteral("..."));
    locale->setToolTip(QStringLiteral("Percorso locale"));
    auto *sfoglia = pulsante(percorso, QStringLiteral("Command9"), QStringLiteral("Sfoglia"));
    sfoglia->setToolTip(QStringLiteral("Seleziona il percorso per la fonte dati"));
    auto *salva = pulsante(percorso, QStringLiteral("Command1"), QStringLiteral("&Salva"));
    // The "..." button only writes the program folder into the box; nothing changes until "&Salva"
    // runs salvaPercorso, so the operator can still edit or discard the proposal.
    connect(locale, &QPushButton::clicked, this,
            [this] { m_percorso->setText(data::appstate::programFolder()); });
    connect(sfoglia, &QPushButton::clicked, this, &opzioni_form::scegli_cartella_dati);
    connect(salva, &QPushButton::clicked, this, &opzioni_form::salvaPercorso);
    // m_archivio is filled elsewhere with the archive in use; word wrap keeps a long path inside
    // the frame, and mouse selection lets the operator copy it.
    m_archivio = new QLabel(percorso);
    m_archivio->setObjectName(QStringLiteral("lblArchivio"));
    m_archivio->setWordWrap(true);
    m_archivio->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *gp = new QGridLayout(percorso);
    gp->addWidget(m_etichettaPercorso, 0, 0, 1, 4);
    gp->addWidget(m_percorso, 1, 0);
    gp->addWidget(locale, 1, 1);
    gp->addWidget(sfoglia, 1, 2);
    gp->addWidget(salva, 1, 3);
    gp->addWidget(m_archivio, 2, 0, 1, 4);

    // Window title and business name (nome.txt).
    auto *nomi = cornice(frame, QStringLiteral("Frame2(2)"), QString());
    m_nomi[0] = casella(nomi, QStringLiteral("Text2(0)"));
    m_nomi[1] = casella(nomi, QStringLiteral("Text2(1)"));
    // The program name box is disabled, so only "Specifiche" can be typed here; "Sa&lva" still
    // sends both boxes to salvaNomi.
    m_nomi[0]->setEnabled(false);
    // Kept in a member, unlike the other buttons of the tab, so it can be reached after
    // construction to enable or disable the saving of the names.
    m_salvaNomi = pulsante(nomi, QStringLiteral("Command8"), QStringLiteral("Sa&lva"));
    connect(m_salvaNomi, &QPushButton::clicked, this, &opzioni_form::salvaNomi);
    auto *gn = new QGridLayout(nomi);
    gn->addWidget(new QLabel(QStringLiteral("Nome programma"), nomi), 0, 0);
    gn->addWidget(new QLabel(QStringLiteral("Specifiche"), nomi), 0, 1);
    gn->addWidget(m_nomi[0], 1, 0);
    gn->addWidget(m_nomi[1], 1, 1);
    gn->addWidget(m_salvaNomi, 1, 2);

    // Printer.
    auto *stampa = cornice(frame, QStringLiteral("Frame12"), QString());
    auto *stampante = pulsante(stampa, QStringLiteral("Command16"), QStringLiteral("Seleziona Stampante"));
    connect(stampante, &QPushButton::clicked, this, &opzioni_form::scegliStampante);
    auto *hs = new QHBoxLayout(stampa);
    hs->addWidget(stampante);
    hs->addStretch(1);

    // Screen.
    auto *schermo = cornice(frame, QStringLiteral("Frame16"), QString());
    m_risoluzione = new QLabel(schermo);
    m_risoluzione->setObjectName(QStringLiteral("Label7"));
    m_risoluzioni = new QComboBox(schermo);
    m_risoluzioni->setObjectName(QStringLiteral("Combo3"));
    // The fixed list of resolutions offered; risoluzioneScelta receives the index of the picked
    // entry, so its handling must follow this order (0 is 1024x768, 5 is 1280x1024).
    m_risoluzioni->addItems({QStringLiteral("1024x768"), QStringLiteral("1152x864"),
                             QStringLiteral("1280x720"), QStringLiteral("1280x768"),
                             QStringLiteral("1280x960"), QStringLiteral("1280x1024")});
    // No entry is preselected, so the combo never claims a current resolution (that is shown in
    // Label7), and picking any entry, the first included, emits activated.
    m_risoluzioni->setCurrentIndex(-1);
    connect(m_risoluzioni, &QComboBox::activated, this, &opzioni_form::risoluzioneScelta);
    auto *gs = new QGridLayout(schermo);
    gs->addWidget(new QLabel(QStringLiteral("Risoluzione attuale del tuo Schermo"), schermo), 0, 0);
    gs->addWidget(m_risoluzione, 0, 1);
    gs->addWidget(new QLabel(QStringLiteral("Cambia Risoluzione dello Schermo"), schermo), 1, 0);
    gs->addWidget(m_risoluzioni, 1, 1);

    auto *v = new QVBoxLayout(frame);
    v->addWidget(percorso);
    v->addWidget(nomi);
    v->addWidget(stampa);
    v->addWidget(schermo);
    auto *pv = new QVBoxLayout(page);
    pv->addWidget(frame);
    pv->addStretch(1);
    return page;
}

// The receipt heading tab: five lines Text6(0)..Text6(4), one per row of the grid, and a single
// "Salva" under them.
QWidget *opzioni_form::schedaIntestazione()
{
    auto *page = new QWidget;
    auto *frame = cornice(page, QStringLiteral("Frame1"), QStringLiteral("[Ditta]"));
    // The captions shown beside the five boxes, in row order; the loop below uses index i for the
    // caption, the box name and the grid row alike.
    const char *const etichette[5] = {"Prima Riga", "Seconda Riga", "Terza Riga", "Quarta Riga",
                                      "Quinda Riga"};
    auto *g = new QGridLayout(frame);
    for (int i = 0; i < 5; ++i) {
        m_righe[i] = casella(frame, QStringLiteral("Text6(%1)").arg(i));
        m_righe[i]->setMinimumWidth(380);
        ui::coloraFocus(m_righe[i]);
        g->addWidget(new QLabel(QString::fromUtf8(etichette[i]), frame), i, 0);
        g->addWidget(m_righe[i], i, 1);
    }
    // Hidden label that starts at "0", the key store::salvaIntestazione treats as no row yet and
    // answers with an insert.
    m_idSettaggi = new QLabel(QStringLiteral("0"), frame);
    m_idSettaggi->setObjectName(QStringLiteral("lblIdSettaggi"));
    m_idSettaggi->hide();
    auto *salva = pulsante(frame, QStringLiteral("Command3"), QStringLiteral("Salva"));
    connect(salva, &QPushButton::clicked, this, &opzioni_form::salvaIntestazione);
    g->addWidget(salva, 5, 1, Qt::AlignRight);

    auto *v = new QVBoxLayout(page);
    v->addWidget(frame);
    v->addStretch(1);
    return page;
}

// The counters and general parameters tab, with the reservation margin and the system date and
// time below them.
QWidget *opzioni_form::schedaParametri()
{
    auto *page = new QWidget;
    auto *frame = cornice(page, QStringLiteral("FrameParametri"), QStringLiteral("[Parametri Generali"));
    auto *g = new QGridLayout(frame);
    // The headings are spaced by hand to sit over the three columns, so they line up only with the
    // font the window was laid out for.
    auto *titoli =
        new QLabel(QStringLiteral("          Num. Fattura                   Num. Preventivo        "
                                  "                         Iva"),
                   frame);
    g->addWidget(titoli, 0, 0, 1, 3);
    // Column i holds counter i in the order Fattura, Preventivo, Iva, the same order as
    // store::Contatore and as the spaced headings above.
    for (int i = 0; i < 3; ++i) {
        m_contatori[i] = casella(frame, QStringLiteral("Text4(%1)").arg(i));
        m_contatori[i]->setAlignment(Qt::AlignCenter);
        m_contatori[i]->setText(QStringLiteral("0"));
        // At most nine characters, so the largest accepted text is 999999999;
        // store::salvaContatore drops blanks around the text before reading it as a number.
        ui::lunghezzaMassima(m_contatori[i], 9);
        ui::filtraTasti(m_contatori[i], ui::regole::cifre(QStringLiteral(" ")), true);
        ui::coloraFocus(m_contatori[i], QColor(Qt::yellow));
        // Black text on the yellow, whatever the desktop's colours.
        QPalette p = m_contatori[i]->palette();
        p.setColor(QPalette::Text, Qt::black);
        m_contatori[i]->setPalette(p);
        auto *salva = pulsante(frame, QStringLiteral("Command13(%1)").arg(i), QStringLiteral("Salva"));
        // i is captured by value, so each of the three "Salva" buttons saves its own column even
        // though the loop variable is gone when the button is clicked.
        connect(salva, &QPushButton::clicked, this, [this, i] { salvaContatore(i); });
        g->addWidget(m_contatori[i], 1, i);
        g->addWidget(salva, 2, i);
    }
    // Text3(0)..Text3(2) sit on row 3 with no handler attached here.
    for (int i = 0; i < 3; ++i) {
        m_opzioni[i] = casella(frame, QStringLiteral("Text3(%1)").arg(i));
        g->addWidget(m_opzioni[i], 3, i);
    }
    m_pannello = new QCheckBox(QStringLiteral("Pannello Ausiliare"), frame);
    m_pannello->setObjectName(QStringLiteral("Check1"));
    // toggled fires on every change of state, also one made from code with setChecked, so loading
    // the box also writes the balloon flag; the flag changes at once, with no save button.
    connect(m_pannello, &QCheckBox::toggled, this, [](bool on) { data::appstate::state().balloon = on; });
    g->addWidget(m_pannello, 4, 0);

    // The minutes a vehicle stays in after every rental and booking (cleaning, checks): the archive's
    // own setting, the same for every desk.
    auto *prenotazioni = cornice(frame, QStringLiteral("FrameMargine"), QStringLiteral("Prenotazioni"));
    m_margine = new QSpinBox(prenotazioni);
    m_margine->setObjectName(QStringLiteral("spinMargine"));
    // From 0 to 1440 minutes, one whole day, in steps of five; it is stored only by "Salva"
    // through salvaMargine.
    m_margine->setRange(0, 24 * 60);
    m_margine->setSingleStep(5);
    m_margine->setSuffix(QStringLiteral(" minuti"));
    m_margine->setToolTip(QStringLiteral("Tempo in cui il veicolo resta fermo dopo ogni noleggio e ogni "
                                         "prenotazione, prima di poter essere di nuovo noleggiato"));
    auto *salvaMargine = pulsante(prenotazioni, QStringLiteral("cmdSalvaMargine"), QStringLiteral("Salva"));
    connect(salvaMargine, &QPushButton::clicked, this, &opzioni_form::salvaMargine);
    auto *gm = new QHBoxLayout(prenotazioni);
    gm->addWidget(new QLabel(QStringLiteral("Margine tra due noleggi"), prenotazioni));
    gm->addWidget(m_margine);
    gm->addWidget(salvaMargine);
    gm->addStretch(1);
    g->addWidget(prenotazioni, 5, 0, 1, 3);

    auto *orario = cornice(frame, QStringLiteral("Frame5"), QString());
    m_separatore = new QLabel(orario);
    m_separatore->setObjectName(QStringLiteral("Label12"));
    auto *data = pulsante(orario, QStringLiteral("Command11"), QStringLiteral("Cambia Data"));
    auto *ora = pulsante(orario, QStringLiteral("Command7"), QStringLiteral("Cambia ora al PC"));
    // kNumeroSistema is passed instead of the number of a box, so the date picker and the clock
    // work in their system mode.
    connect(data, &QPushButton::clicked, this,
            [this] { ui::pickers::apriDatePicker(this, kNumeroSistema, true); });
    connect(ora, &QPushButton::clicked, this,
            [this] { ui::pickers::apriOrologio(this, kNumeroSistema, true); });
    auto *go = new QGridLayout(orario);
    go->addWidget(new QLabel(QStringLiteral("Separatore Tempo"), orario), 0, 0);
    go->addWidget(m_separatore, 0, 1);
    go->addWidget(data, 1, 0);
    go->addWidget(ora, 1, 1);
    g->addWidget(orario, 6, 0, 1, 3);

    auto *v = new QVBoxLayout(page);
    v->addWidget(frame);
    v->addStretch(1);
    return page;
}

// The business name tab: one box, Text8, saved by its "Salva" through salvaDitta.
QWidget *opzioni_form::schedaCancellazione()
{
    auto *page = new QWidget;
    auto *frame = cornice(page, QStringLiteral("FrameCancellazione"), QStringLiteral("Cancellazione...."));
    m_ditta = casella(frame, QStringLiteral("Text8"));
    m_ditta->setMinimumWidth(320);
    auto *salva = pulsante(frame, QStringLiteral("Command4"), QStringLiteral("Salva"));
    connect(salva, &QPushButton::clicked, this, &opzioni_form::salvaDitta);
    auto *g = new QGridLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("Dati Ditta"), frame), 0, 0);
    g->addWidget(m_ditta, 0, 1);
    g->addWidget(salva, 1, 1, Qt::AlignRight);

    auto *v = new QVBoxLayout(page);
    v->addWidget(frame);
    v->addStretch(1);
    return page;
}

} // namespace app::options
