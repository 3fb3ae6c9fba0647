// Building the controls of the contract window, kept apart from their behaviour
// (dettaglio_noleggio.cpp) so that each file stays readable. The object names are those the openers,
// the pickers and the tests look for.

#include "rental/dettaglio_noleggio_p.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rental {

// Every control is parented to the dialog, so each is deleted with it. The order of creation sets
// the focus chain, which is why the boxes of different frames are made out of their visual order.
void Dettaglio_noleggio::Impl::costruisci()
{
    q->setObjectName(QStringLiteral("Dettaglio_noleggio"));
    q->setWindowTitle(QStringLiteral("Dettaglio Noleggio"));
    q->setModal(true);

    // Each box gets its object name in the form "Text1(3)" and a cap on how many characters can be
    // typed.
    auto nuovaCasella = [this](const QString &name, int max) {
        auto *b = new QLineEdit(q);
        b->setObjectName(name);
        b->setMaxLength(max);
        return b;
    };
    auto etichetta = [this](const char *text) { return new QLabel(QString::fromUtf8(text), q); };

    // The boxes are made in the order Enter walks through them.
    static const int max1[10] = {50, 50, 35, 16, 19, 19, 90, 40, 255, 3};
    // The boxes of the vehicle frame come first, including text1[9] (fuel at exit), which sits
    // after the agreed return in the grid.
    for (int i : {0, 1, 2, 3, 9})
        text1[i] = nuovaCasella(QStringLiteral("Text1(%1)").arg(i), max1[i]);
    static const int max2[12] = {10, 10, 10, 10, 35, 10, 10, 10, 10, 35, 30, 30};
    for (int i = 0; i < 12; ++i)
        text2[i] = nuovaCasella(QStringLiteral("Text2(%1)").arg(i), max2[i]);
    for (int i = 0; i < 4; ++i)
        text3[i] = nuovaCasella(QStringLiteral("Text3(%1)").arg(i), 50);
    // The included-kilometres box gets its own cap of 9 characters.
    text3[4] = nuovaCasella(QStringLiteral("Text3(4)"), 9);
    // The return boxes are made after the extras, so Enter reaches them last. text1[8] is never
    // set and stays null; the Text1(8) name belongs to dichiaro, so code walking text1 must skip
    // index 8.
    for (int i : {4, 5, 6, 7})
        text1[i] = nuovaCasella(QStringLiteral("Text1(%1)").arg(i), max1[i]);
    dichiaro = new QPlainTextEdit(q);
    dichiaro->setObjectName(QStringLiteral("Text1(8)"));
    // Tab moves on to the next control instead of inserting a tab character into the declaration.
    dichiaro->setTabChangesFocus(true);
    // Three times the height of a single-line box, so about three lines of text show.
    dichiaro->setFixedHeight(text1[0]->sizeHint().height() * 3);

    // Buttons are not auto-default, so Enter pressed while a box has the focus never presses a
    // button.
    auto bottone = [this](const QString &name, const QString &text, const QString &tip = {}) {
        auto *b = new QPushButton(text, q);
        b->setObjectName(name);
        b->setAutoDefault(false);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        return b;
    };
    calPattuito = bottone(QStringLiteral("Command8(1)"), QStringLiteral("..."), QStringLiteral("Calendario"));
    orologio = bottone(QStringLiteral("Command4"), QStringLiteral("Ora"), QStringLiteral("Orologio"));
    // The clock button starts disabled; nothing here enables it.
    orologio->setEnabled(false);
    oggi = bottone(QStringLiteral("Command2(0)"), QStringLiteral("#"), QStringLiteral("Data corrente"));
    calRientro = bottone(QStringLiteral("Command8(0)"), QStringLiteral("..."), QStringLiteral("Calendario"));
    adesso = bottone(QStringLiteral("Command2(1)"), QStringLiteral("#"), QStringLiteral("Ora corrente"));
    // The small picker buttons take no focus, so Enter and Tab skip them and move from box to box.
    for (auto *b : {calPattuito, orologio, oggi, calRientro, adesso}) {
        b->setFixedWidth(32);
        b->setFocusPolicy(Qt::NoFocus);
    }
    salva = bottone(QStringLiteral("Command1(1)"), QStringLiteral("Salva"));
    consegna = bottone(QStringLiteral("Command3"), QStringLiteral("Consegna Veicolo"));
    chiudi = bottone(QStringLiteral("Command1(2)"), QStringLiteral("Chiudi"));
    fattura = bottone(QStringLiteral("cmdFattura"), QStringLiteral("Fattura"));
    // The invoice button, the invoiced marker and the communication button all start hidden;
    // nothing here shows them.
    fattura->hide();
    fatturato = new QLabel(QStringLiteral("FATTURATO"), q);
    fatturato->setObjectName(QStringLiteral("lblFatturato"));
    fatturato->setStyleSheet(QStringLiteral("color:#006000; font-weight:bold;"));
    fatturato->hide();
    comunica = bottone(QStringLiteral("cmdComunica"), QStringLiteral("Comunica"));
    comunica->setToolTip(QStringLiteral("Comunica il contratto alla Polizia di Stato (Ca.R.G.O.S.)"));
    comunica->hide();
    // Closing checks nothing: leaving a box on the way to "Chiudi" must not hold the operator back.
    chiudi->setFocusPolicy(Qt::NoFocus);

    // Hidden labels carry state rather than text for the operator. Label4 starts with
    // kSenzaIdNoleggio, the mark of a contract not saved yet.
    auto nascosta = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, q);
        l->setObjectName(QString::fromUtf8(name));
        l->hide();
        return l;
    };
    label2 = nascosta("Label2", QString());
    label3 = nascosta("Label3", QString());
    label4 = nascosta("Label4", kSenzaIdNoleggio);
    label8 = new QLabel(QStringLiteral("Prolungamento Contratto"), q);
    label8->setObjectName(QStringLiteral("Label8"));
    QFont grande = label8->font();
    grande.setBold(true);
    // The extension banner is 1.5 times the dialog's font size, for example 9 pt becomes 13.5 pt,
    // and it stays hidden until shown.
    grande.setPointSizeF(grande.pointSizeF() * 1.5);
    label8->setFont(grande);
    label8->setAlignment(Qt::AlignCenter);
    label8->hide();

    bannerCliente = new QLabel(q);
    bannerCliente->setObjectName(QStringLiteral("bannerCliente"));
    bannerVeicolo = new QLabel(q);
    bannerVeicolo->setObjectName(QStringLiteral("bannerVeicolo"));
    // Both banners are sunken panels at least 360 px wide, so long customer and vehicle texts have
    // room.
    for (QLabel *l : {bannerCliente, bannerVeicolo}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(360);
    }

    // --- frames ---
    auto *veicolo = new QGroupBox(QStringLiteral("[Dati Veicolo]"), q);
    auto *gv = new QGridLayout(veicolo);
    gv->addWidget(etichetta("Data Uscita"), 0, 0);
    gv->addWidget(etichetta("Ora Uscita"), 0, 1);
    gv->addWidget(etichetta("Km Iniziali"), 0, 2);
    gv->addWidget(etichetta("Data e Ora Rient. Patt"), 0, 3);
    gv->addWidget(etichetta("Serbat. Uscita (1/4)"), 0, 4);
    gv->addWidget(text1[0], 1, 0);
    gv->addWidget(text1[1], 1, 1);
    gv->addWidget(text1[2], 1, 2);
    // The return box takes all spare width (stretch 1), while the two buttons keep their fixed 32
    // px.
    auto *rientro = new QHBoxLayout;
    rientro->addWidget(text1[3], 1);
    rientro->addWidget(calPattuito);
    rientro->addWidget(orologio);
    gv->addLayout(rientro, 1, 3);
    gv->addWidget(text1[9], 1, 4);

    auto *noleggio = new QGroupBox(QStringLiteral("[Dati Noleggio e Pagamenti]"), q);
    auto *gn = new QGridLayout(noleggio);
    static const char *const etichette2[12] = {"Tariffa Noleggio",
                                               "Per Giorni/Ore",
                                               "Spese Acces.",
                                               "Totale Complessivo",
                                               "Mod. Pagamento",
                                               "Eventuale Caparra",
                                               "Saldo alla Riconsegna",
                                               "Deposito Cauzionale",
                                               "il",
                                               "Mezzo",
                                               "Luogo Ritiro",
                                               "Luogo di Riconsegna"};
    // Each block of four fields uses two grid rows, labels above boxes: row (i/4)*2 and column
    // i%4. For example, i=5 ("Eventuale Caparra") lands in rows 2 and 3, column 1, and i=11 lands
    // in rows 4 and 5, column 3.
    for (int i = 0; i < 12; ++i) {
        gn->addWidget(etichetta(etichette2[i]), (i / 4) * 2, i % 4);
        gn->addWidget(text2[i], (i / 4) * 2 + 1, i % 4);
    }

    auto *ausiliari = new QGroupBox(QStringLiteral("[Dati Ausiliari Veicolo]"), q);
    auto *ga = new QGridLayout(ausiliari);
    static const char *const etichette3[4] = {"KM in eccedenza", "Franchigia RCA", "Franchigia Casco",
                                              "Franchigia Furto"};
    for (int i = 0; i < 4; ++i) {
        ga->addWidget(etichetta(etichette3[i]), 0, i);
        ga->addWidget(text3[i], 1, i);
    }
    ga->addWidget(etichetta("Km inclusi al giorno"), 0, 4);
    ga->addWidget(text3[4], 1, 4);
    text3[4]->setToolTip(QStringLiteral("Vuoto = chilometri illimitati"));

    auto *ritorno = new QGroupBox(QStringLiteral("[Dati Rientro]"), q);
    auto *gr = new QGridLayout(ritorno);
    gr->addWidget(etichetta("Data Rient Effet"), 0, 0);
    gr->addWidget(etichetta("Ora Rient Eff."), 0, 1);
    gr->addWidget(etichetta("Km Finali"), 0, 2);
    gr->addWidget(etichetta("Km Percorsi"), 0, 3);
    auto *dataRientro = new QHBoxLayout;
    dataRientro->addWidget(text1[4], 1);
    dataRientro->addWidget(oggi);
    dataRientro->addWidget(calRientro);
    gr->addLayout(dataRientro, 1, 0);
    auto *oraRientro = new QHBoxLayout;
    oraRientro->addWidget(text1[5], 1);
    oraRientro->addWidget(adesso);
    gr->addLayout(oraRientro, 1, 1);
    gr->addWidget(text1[6], 1, 2);
    gr->addWidget(text1[7], 1, 3);
    eccedenza = new QLabel(q);
    eccedenza->setObjectName(QStringLiteral("LabelEccedenza"));
    addebita = bottone(QStringLiteral("CommandEccedenza"), QStringLiteral("Aggiungi a Spese Acces."),
                       QStringLiteral("Aggiunge l'addebito dei km in eccedenza alle spese accessorie"));
    addebita->setEnabled(false);
    auto *righeEccedenza = new QHBoxLayout;
    righeEccedenza->addWidget(eccedenza, 1);
    righeEccedenza->addWidget(addebita);
    // The excess-kilometres label and its charge button share row 2 across all four columns. The
    // button stays disabled until the behaviour code enables it.
    gr->addLayout(righeEccedenza, 2, 0, 1, 4);
    gr->addWidget(etichetta("Nel restituire il Veicolo dichiaro che......."), 3, 0, 1, 4);
    gr->addWidget(dichiaro, 4, 0, 1, 4);

    auto *banners = new QGridLayout;
    banners->addWidget(etichetta("Cliente"), 0, 0);
    banners->addWidget(etichetta("Veicolo"), 0, 1);
    banners->addWidget(bannerCliente, 1, 0);
    banners->addWidget(bannerVeicolo, 1, 1);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(consegna);
    pulsanti->addWidget(fattura);
    pulsanti->addWidget(fatturato);
    pulsanti->addWidget(comunica);
    // The stretch pushes "Salva" and "Chiudi" to the right edge and keeps the other buttons on the
    // left.
    pulsanti->addStretch(1);
    pulsanti->addWidget(salva);
    pulsanti->addWidget(chiudi);

    auto *main = new QVBoxLayout(q);
    main->addWidget(label8);
    main->addWidget(veicolo);
    main->addWidget(noleggio);
    main->addWidget(ausiliari);
    main->addWidget(ritorno);
    main->addLayout(banners);
    main->addLayout(pulsanti);
    // The hidden state labels sit last and take no space while hidden.
    main->addWidget(label2);
    main->addWidget(label3);
    main->addWidget(label4);
    // The dialog's size follows the layout's size hint and cannot be resized by hand. It grows or
    // shrinks by itself when the banner or the invoice controls are shown or hidden.
    main->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace rental
