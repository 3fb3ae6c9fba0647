// Building the controls of the invoice editor. Kept apart from the behaviour (fattura_elettronica.cpp)
// so that each file stays readable; the object names are those the pickers and the tests look for.

#include "invoicing/fattura_elettronica.h"

#include "ui/flexgrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace invoicing {

namespace {

// Returns the same pointer it was given, with its own type, so that a widget can be created, named
// and stored in one expression; these object names are the only handle other code has on the many
// boxes built here.
template <typename W> W *nominato(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// A maxLength of 0, the default, leaves QLineEdit's own limit in place; only a positive value
// narrows it. When a file is opened, campoTroppoLungo reads these maxLength() values back, so
// changing a limit here also changes which files are refused.
QLineEdit *box(QWidget *parent, const QString &name, int maxLength = 0)
{
    auto *e = nominato(new QLineEdit(parent), name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Tab moves the focus instead of typing a tab character, as in the one-line boxes. The height
// covers the requested number of text lines plus 12 pixels for frame and margins: with a line
// spacing of 16 and the default 2 lines, the box is 16 * 2 + 12 = 44 pixels tall.
QPlainTextEdit *multiLinea(QWidget *parent, const QString &name, int altezzaRighe = 2)
{
    auto *e = nominato(new QPlainTextEdit(parent), name);
    e->setTabChangesFocus(true);
    e->setFixedHeight(e->fontMetrics().lineSpacing() * altezzaRighe + 12);
    return e;
}

// A multi-line box has no length limit of its own: what goes beyond `max` characters is cut off.
void limitaLunghezza(QPlainTextEdit *box, int max)
{
    // The box itself is the context object, so the connection ends when the box is destroyed. The
    // check runs after every change, whether it was typed, pasted or set by code.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, max] {
        const QString t = box->toPlainText();
        // Sizes are counted in QString units (UTF-16), the same measure campoTroppoLungo uses when
        // it checks a file against the same maximum.
        if (t.size() <= max)
            return;
        // Without the blocker, the setPlainText below would emit textChanged again and run this
        // lambda a second time. It also keeps every other listener from seeing the intermediate
        // change, until the blocker leaves scope.
        const QSignalBlocker block(box);
        // Only the first max characters are kept: with a maximum of 200, pasting 250 characters
        // leaves 200. setPlainText puts the cursor back at the start, so it is moved to the end,
        // where typing went on.
        box->setPlainText(t.left(max));
        box->moveCursor(QTextCursor::End);
    });
}

// An editable list also accepts a value typed by the operator that is not among its entries; here
// this is used for the PEC and for the carrier's country.
QComboBox *lista(QWidget *parent, const QString &name, bool editable = false)
{
    auto *c = nominato(new QComboBox(parent), name);
    c->setEditable(editable);
    return c;
}

// Labels on screen end with a row of dots.
QLabel *etichetta(QWidget *parent, const QString &text)
{
    // These labels get no object name and are not stored, apart from the IBAN label, which is
    // named separately after it is created.
    return new QLabel(text + QStringLiteral("..........."), parent);
}

// In a dialog an auto-default button becomes the default button when it gets the focus, and Enter
// would then press it. Turning this off keeps Enter in a field from pressing, for instance, Crea
// fattura.
QPushButton *pulsante(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = nominato(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

// A narrow "..." button, 30 pixels wide, that stands next to a date or time box; its tooltip names
// the field it serves.
QPushButton *pulsantePicker(QWidget *parent, const QString &name, const QString &tip)
{
    auto *b = pulsante(parent, name, QStringLiteral("..."));
    b->setToolTip(tip);
    b->setFixedWidth(30);
    return b;
}

} // namespace

// Builds the title, the three pages and the two context menus. Every page builder fills its own
// part of m_c, and nothing here connects behaviour, except the length limits and the alignment of
// the sums.
void FatturaElettronica::costruisci()
{
    setObjectName(QStringLiteral("Fattura_Elettronica"));
    setWindowTitle(QStringLiteral("Fattura B2B Multilinea"));

    auto *outer = new QVBoxLayout(this);
    auto *titolo = nominato(
        new QLabel(QStringLiteral("F A T T U R A   E L E T T R O N I C A   T R A   P R I V A T I"), this),
        QStringLiteral("lblTitolo"));
    titolo->setAlignment(Qt::AlignCenter);
    titolo->setStyleSheet(QStringLiteral("background:#203050; color:white; font-weight:bold; padding:4px;"));
    outer->addWidget(titolo);
    auto *versione =
        nominato(new QLabel(QStringLiteral("Versione FPR12"), this), QStringLiteral("lblVersione"));
    versione->setAlignment(Qt::AlignRight);
    outer->addWidget(versione);

    // The page order matters: crea_fattura switches to index 0 for the customer, 1 for the
    // document number and 2 for the rows and the payment, so a new or moved page would send the
    // operator to the wrong place.
    m_c.schede = nominato(new QTabWidget(this), QStringLiteral("SSTab1"));
    outer->addWidget(m_c.schede);
    // The pages are created without a parent; addTab makes the tab widget their parent.
    auto *t1 = new QWidget;
    auto *t2 = new QWidget;
    auto *t3 = new QWidget;
    m_c.schede->addTab(t1, QStringLiteral(" Dati Trasmissione"));
    m_c.schede->addTab(t2, QStringLiteral(" Dati Documento"));
    m_c.schede->addTab(t3, QStringLiteral(" Dati Trasporto e pagamenti"));
    costruisciTrasmissione(t1);
    costruisciDocumento(t2);
    costruisciTrasporto(t3);

    m_c.menuAliquote = nominato(new QMenu(this), QStringLiteral("mnuAliquote"));
    // Captions count from 1 while object names count from 0: for i = 0 the item reads "Aliquota 1"
    // and is named "mnuAliquota(0)", matching the index into voceAliquota.
    for (int i = 0; i < 3; ++i) {
        m_c.voceAliquota[i] = m_c.menuAliquote->addAction(QStringLiteral("Aliquota %1").arg(i + 1));
        m_c.voceAliquota[i]->setObjectName(QStringLiteral("mnuAliquota(%1)").arg(i));
    }
    // A second menu with two actions, to edit a field or delete an article; both actions are
    // stored in m_c and named.
    m_c.menuGriglia = nominato(new QMenu(this), QStringLiteral("mnuGriglia"));
    m_c.modificaCampo = m_c.menuGriglia->addAction(QStringLiteral("Modifica Campo"));
    m_c.modificaCampo->setObjectName(QStringLiteral("mnuModificaCampo"));
    m_c.eliminaArticolo = m_c.menuGriglia->addAction(QStringLiteral("Elimina Articolo"));
    m_c.eliminaArticolo->setObjectName(QStringLiteral("mnuEliminaArticolo"));
}

// Builds the first page: the transmission data, the issuer and the customer side by side, then the
// four file buttons and the line for the path.
void FatturaElettronica::costruisciTrasmissione(QWidget *page)
{
    auto *v = new QVBoxLayout(page);

    auto *gTr = new QGroupBox(QStringLiteral("Dati Relativi alla Trasmissione"), page);
    auto *l = new QGridLayout(gTr);
    // Two characters for the country code, in a box made 40 pixels wide just below.
    m_c.paeseTrasmittente = box(gTr, QStringLiteral("Text1(0)"), 2);
    // As long as the file allows, so that a received file is shown whole.
    m_c.codiceTrasmittente = box(gTr, QStringLiteral("Text1(1)"), 28);
    // Ten characters at most; a file whose Progressivo di Invio is longer is refused on opening
    // rather than cut here.
    m_c.progressivo = box(gTr, QStringLiteral("Text1(2)"), 10);
    m_c.formato = box(gTr, QStringLiteral("Text1(3)"));
    m_c.codiceDestinatario = box(gTr, QStringLiteral("Text1(4)"));
    m_c.pec = lista(gTr, QStringLiteral("Combo1(0)"), true);
    m_c.abilitaAltriIndirizzi =
        nominato(new QCheckBox(QStringLiteral("Abilita altri indirizzi"), gTr), QStringLiteral("Check1(0)"));
    m_c.paeseTrasmittente->setFixedWidth(40);
    l->addWidget(etichetta(gTr, QStringLiteral("Identificativo del soggetto trasmittente")), 0, 0);
    // Country and code share one grid cell, in a row of their own.
    auto *idBox = new QHBoxLayout;
    idBox->addWidget(m_c.paeseTrasmittente);
    idBox->addWidget(m_c.codiceTrasmittente);
    l->addLayout(idBox, 0, 1);
    l->addWidget(etichetta(gTr, QStringLiteral("Progressivo di Invio")), 1, 0);
    l->addWidget(m_c.progressivo, 1, 1);
    l->addWidget(etichetta(gTr, QStringLiteral("Formato Trasmissione")), 2, 0);
    l->addWidget(m_c.formato, 2, 1);
    l->addWidget(etichetta(gTr, QStringLiteral("Codice Destinatario")), 3, 0);
    l->addWidget(m_c.codiceDestinatario, 3, 1);
    l->addWidget(etichetta(gTr, QStringLiteral("PEC")), 4, 0);
    l->addWidget(m_c.pec, 4, 1);
    l->addWidget(m_c.abilitaAltriIndirizzi, 4, 2);
    v->addWidget(gTr);

    // Holds the issuer's group and the customer's group next to each other, under the transmission
    // data.
    auto *parti = new QHBoxLayout;
    // Issuer
    auto *gCe = new QGroupBox(QStringLiteral("Dati del Cedente / Prestatore - Dati Anagrafici"), page);
    auto *lc = new QGridLayout(gCe);
    m_c.cedentePaese = box(gCe, QStringLiteral("Text1(5)"), 2);
    m_c.cedentePaese->setFixedWidth(40);
    // Same limit of 28 as the transmitter's code, so a received VAT number of that length is shown
    // whole.
    m_c.cedentePartitaIva = box(gCe, QStringLiteral("Text1(6)"), 28);
    m_c.cedenteCodiceFiscale = box(gCe, QStringLiteral("Text1(7)"));
    m_c.attivaCodiceFiscale =
        nominato(new QCheckBox(QStringLiteral("Attiva"), gCe), QStringLiteral("Check1(1)"));
    // The limit on typing and the refusal of a longer value from a file both use
    // kMaxDenominazione, so the two cannot disagree.
    m_c.cedenteDenominazione = multiLinea(gCe, QStringLiteral("Text1(8)"));
    limitaLunghezza(m_c.cedenteDenominazione, kMaxDenominazione);
    m_c.regime = lista(gCe, QStringLiteral("Combo1(1)"));
    m_c.cedenteIndirizzo = box(gCe, QStringLiteral("Text1(9)"));
    m_c.cedenteCap = box(gCe, QStringLiteral("Text1(10)"), 5);
    m_c.cedenteComune = box(gCe, QStringLiteral("Text1(11)"));
    m_c.cedenteProvincia = box(gCe, QStringLiteral("Text1(12)"), 2);
    m_c.cedenteNazione = box(gCe, QStringLiteral("Text1(13)"), 2);
    m_c.mieiDati = pulsante(gCe, QStringLiteral("cmdMieiDati"), QStringLiteral("I Mie dati"));
    // r is the current grid row; it is moved on with r++ in the call that places the last widget
    // of a row, after the label has gone into column 0.
    int r = 0;
    lc->addWidget(etichetta(gCe, QStringLiteral("Identificativo Fiscale ai fini IVA")), r, 0);
    auto *ivaCe = new QHBoxLayout;
    ivaCe->addWidget(m_c.cedentePaese);
    ivaCe->addWidget(m_c.cedentePartitaIva);
    ivaCe->addWidget(m_c.mieiDati);
    lc->addLayout(ivaCe, r++, 1);
    lc->addWidget(etichetta(gCe, QStringLiteral("Codice Fiscale")), r, 0);
    auto *cfCe = new QHBoxLayout;
    cfCe->addWidget(m_c.cedenteCodiceFiscale);
    cfCe->addWidget(m_c.attivaCodiceFiscale);
    lc->addLayout(cfCe, r++, 1);
    lc->addWidget(etichetta(gCe, QStringLiteral("Denominazione")), r, 0);
    lc->addWidget(m_c.cedenteDenominazione, r++, 1);
    lc->addWidget(etichetta(gCe, QStringLiteral("Regime Fiscale")), r, 0);
    lc->addWidget(m_c.regime, r++, 1);
    // A heading with no dots, alone on its row; the five address rows follow under it.
    lc->addWidget(new QLabel(QStringLiteral("Dati della Sede"), gCe), r++, 0);
    // Each pair puts a caption in column 0 and its box in column 1 on a row of its own.
    const std::pair<const char *, QLineEdit *> sedeCe[] = {{"Indirizzo", m_c.cedenteIndirizzo},
                                                           {"CAP", m_c.cedenteCap},
                                                           {"Comune", m_c.cedenteComune},
                                                           {"Provincia", m_c.cedenteProvincia},
                                                           {"Nazione", m_c.cedenteNazione}};
    for (const auto &[lab, w] : sedeCe) {
        lc->addWidget(etichetta(gCe, QString::fromUtf8(lab)), r, 0);
        lc->addWidget(w, r++, 1);
    }
    parti->addWidget(gCe);

    // Customer
    auto *gCl = new QGroupBox(QStringLiteral("Dati del Cessionario / Committente - Dati Anagrafici"), page);
    auto *ll = new QGridLayout(gCl);
    // The button shows only an icon, so its caption is left empty and the tooltip says what it
    // does.
    m_c.listaClienti = pulsante(gCl, QStringLiteral("cmdListaClienti"), QString());
    m_c.listaClienti->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_c.listaClienti->setToolTip(QStringLiteral("Lista Clienti Fattura"));
    m_c.cessionarioPaese = box(gCl, QStringLiteral("Text1(14)"));
    m_c.cessionarioPaese->setFixedWidth(40);
    m_c.cessionarioPartitaIva = box(gCl, QStringLiteral("Text1(15)"));
    // Sixteen characters at most for the customer's Codice Fiscale; a file with a longer one is
    // refused on opening.
    m_c.cessionarioCodiceFiscale = box(gCl, QStringLiteral("Text1(16)"), 16);
    m_c.cessionarioDenominazione = multiLinea(gCl, QStringLiteral("Text1(17)"));
    limitaLunghezza(m_c.cessionarioDenominazione, kMaxDenominazione);
    m_c.cessionarioIndirizzo = box(gCl, QStringLiteral("Text1(18)"));
    m_c.cessionarioCap = box(gCl, QStringLiteral("Text1(19)"), 5);
    m_c.cessionarioComune = box(gCl, QStringLiteral("Text1(20)"));
    m_c.cessionarioProvincia = box(gCl, QStringLiteral("Text1(21)"), 2);
    m_c.cessionarioNazione = box(gCl, QStringLiteral("Text1(22)"), 2);
    // The customer's grid starts again from row 0, reusing the same counter.
    r = 0;
    // The list button takes row 0 on its own, aligned right, so every customer field sits one row
    // lower than the matching issuer field.
    ll->addWidget(m_c.listaClienti, r++, 1, Qt::AlignRight);
    ll->addWidget(etichetta(gCl, QStringLiteral("Identificativo Fiscale ai fini IVA")), r, 0);
    auto *ivaCl = new QHBoxLayout;
    ivaCl->addWidget(m_c.cessionarioPaese);
    ivaCl->addWidget(m_c.cessionarioPartitaIva);
    ll->addLayout(ivaCl, r++, 1);
    ll->addWidget(etichetta(gCl, QStringLiteral("Codice Fiscale")), r, 0);
    ll->addWidget(m_c.cessionarioCodiceFiscale, r++, 1);
    ll->addWidget(etichetta(gCl, QStringLiteral("Denominazione")), r, 0);
    ll->addWidget(m_c.cessionarioDenominazione, r++, 1);
    ll->addWidget(new QLabel(QStringLiteral("Dati della Sede"), gCl), r++, 0);
    const std::pair<const char *, QLineEdit *> sedeCl[] = {{"Indirizzo", m_c.cessionarioIndirizzo},
                                                           {"CAP", m_c.cessionarioCap},
                                                           {"Comune", m_c.cessionarioComune},
                                                           {"Provincia", m_c.cessionarioProvincia},
                                                           {"Nazione", m_c.cessionarioNazione}};
    for (const auto &[lab, w] : sedeCl) {
        ll->addWidget(etichetta(gCl, QString::fromUtf8(lab)), r, 0);
        ll->addWidget(w, r++, 1);
    }
    parti->addWidget(gCl);
    v->addLayout(parti);

    auto *bottoni = new QHBoxLayout;
    // The four main buttons, all in one row, in this order: open, create, send, close.
    m_c.apri = pulsante(page, QStringLiteral("cmdApriFattura"), QStringLiteral("Apri Fattura"));
    m_c.crea = pulsante(page, QStringLiteral("cmdCreaFattura"), QStringLiteral("Crea fattura"));
    m_c.invia = pulsante(page, QStringLiteral("cmdInviaFattura"), QStringLiteral("Invia Fattura"));
    m_c.chiudi = pulsante(page, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    for (auto *b : {m_c.apri, m_c.crea, m_c.invia, m_c.chiudi})
        bottoni->addWidget(b);
    v->addLayout(bottoni);
    // caricaLetta writes the path of the opened file into this label.
    m_c.percorso = nominato(new QLabel(page), QStringLiteral("lblPercorso"));
    v->addWidget(m_c.percorso);
}

// Builds the second page: the general document data, then the order and contract references next
// to each other.
void FatturaElettronica::costruisciDocumento(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *gGen = new QGroupBox(QStringLiteral("Dati Generali del Documento"), page);
    auto *l = new QGridLayout(gGen);
    m_c.tipoDocumento = lista(gGen, QStringLiteral("Combo1(2)"));
    m_c.divisa = box(gGen, QStringLiteral("Text1(47)"));
    // Ten characters hold a date as dd-MM-yyyy, the form crea_fattura writes when it puts today's
    // date here.
    m_c.dataDocumento = box(gGen, QStringLiteral("Text1(23)"), 10);
    m_c.pickerData[0] = pulsantePicker(gGen, QStringLiteral("cmdData(0)"), QStringLiteral("Data Documento"));
    // Twenty characters at most; a file whose Numero Documento is longer is refused on opening.
    m_c.numeroDocumento = box(gGen, QStringLiteral("Text1(24)"), 20);
    // Two three-line reason boxes share kMaxCausale. crea_fattura moves a lone second reason into
    // the first when the first one is empty.
    m_c.causale = multiLinea(gGen, QStringLiteral("Text1(25)"), 3);
    m_c.causale2 = multiLinea(gGen, QStringLiteral("Text1(26)"), 3);
    limitaLunghezza(m_c.causale, kMaxCausale);
    limitaLunghezza(m_c.causale2, kMaxCausale);
    m_c.attivaCausale2 =
        nominato(new QCheckBox(QStringLiteral("Attiva 2° Causale"), gGen), QStringLiteral("Check1(2)"));
    // Some rows span two columns, and the second reason's check box sits in column 3, so the grid
    // has four columns.
    int r = 0;
    l->addWidget(etichetta(gGen, QStringLiteral("Tipologia Documento")), r, 0);
    l->addWidget(m_c.tipoDocumento, r++, 1, 1, 2);
    l->addWidget(etichetta(gGen, QStringLiteral("Valuta Importi")), r, 0);
    l->addWidget(m_c.divisa, r++, 1);
    l->addWidget(etichetta(gGen, QStringLiteral("Data Documento")), r, 0);
    l->addWidget(m_c.dataDocumento, r, 1);
    l->addWidget(m_c.pickerData[0], r++, 2);
    l->addWidget(etichetta(gGen, QStringLiteral("Numero Documento")), r, 0);
    l->addWidget(m_c.numeroDocumento, r++, 1);
    l->addWidget(etichetta(gGen, QStringLiteral("Causale")), r, 0);
    l->addWidget(m_c.causale, r++, 1, 1, 2);
    // Both rows carry the same caption; only the check box beside the second box sets the two
    // apart.
    l->addWidget(etichetta(gGen, QStringLiteral("Causale")), r, 0);
    l->addWidget(m_c.causale2, r, 1, 1, 2);
    l->addWidget(m_c.attivaCausale2, r++, 3);
    v->addWidget(gGen);

    auto *rif = new QHBoxLayout;
    // A single check box placed above both groups, the order and the contract, rather than inside
    // either one.
    m_c.abilitaOrdineContratto =
        nominato(new QCheckBox(QStringLiteral("Abilita campi"), page), QStringLiteral("Check1(3)"));
    v->addWidget(m_c.abilitaOrdineContratto);
    auto *gOrd = new QGroupBox(QStringLiteral("Dati Relativi all'ordine di acquisto"), page);
    auto *lo = new QGridLayout(gOrd);
    m_c.ordineRiferimentoLinea = box(gOrd, QStringLiteral("Text1(27)"));
    m_c.ordineId = box(gOrd, QStringLiteral("Text1(28)"));
    m_c.ordineNumItem = box(gOrd, QStringLiteral("Text1(29)"));
    lo->addWidget(etichetta(gOrd, QStringLiteral("Numero di linea di fattura a cui si riferisce")), 0, 0);
    lo->addWidget(m_c.ordineRiferimentoLinea, 0, 1);
    lo->addWidget(etichetta(gOrd, QStringLiteral("Identificativo ordine di acquisto")), 1, 0);
    lo->addWidget(m_c.ordineId, 1, 1);
    lo->addWidget(etichetta(gOrd, QStringLiteral("Numero linea ordine di acquisto")), 2, 0);
    lo->addWidget(m_c.ordineNumItem, 2, 1);
    rif->addWidget(gOrd);

    auto *gCon = new QGroupBox(QStringLiteral("Dati del contratto"), page);
    auto *lk = new QGridLayout(gCon);
    m_c.contrattoRiferimentoLinea = box(gCon, QStringLiteral("Text1(30)"));
    m_c.contrattoId = box(gCon, QStringLiteral("Text1(31)"));
    m_c.contrattoData = box(gCon, QStringLiteral("Text1(32)"), 10);
    m_c.pickerData[1] = pulsantePicker(gCon, QStringLiteral("cmdData(1)"), QStringLiteral("Data contratto"));
    m_c.contrattoNumItem = box(gCon, QStringLiteral("Text1(33)"));
    m_c.cup = box(gCon, QStringLiteral("Text1(34)"));
    m_c.cig = box(gCon, QStringLiteral("Text1(35)"));
    r = 0;
    // Six rows of caption and box; the date row also gets its picker in column 2.
    const std::pair<const char *, QLineEdit *> contratto[] = {
        {"Numero linea di fattura a cui si riferisce", m_c.contrattoRiferimentoLinea},
        {"Identificativo contratto", m_c.contrattoId},
        {"Data contratto", m_c.contrattoData},
        {"Numero linea contratto", m_c.contrattoNumItem},
        {"Codice Unitario Progetto (CUP)", m_c.cup},
        {"Codice Identificativo Gara (CIG)", m_c.cig}};
    for (const auto &[lab, w] : contratto) {
        lk->addWidget(etichetta(gCon, QString::fromUtf8(lab)), r, 0);
        lk->addWidget(w, r, 1);
        if (w == m_c.contrattoData)
            lk->addWidget(m_c.pickerData[1], r, 2);
        // The row counter moves on at the end of the loop body, because a row can hold up to three
        // widgets.
        ++r;
    }
    rif->addWidget(gCon);
    v->addLayout(rif);
    v->addStretch();
}

// Builds the third page: the carrier and delivery data, the detail lines in two tabs, then the VAT
// summary next to the payment data.
void FatturaElettronica::costruisciTrasporto(QWidget *page)
{
    auto *v = new QVBoxLayout(page);

    auto *gVet = new QGroupBox(QStringLiteral("Dati Relativi al trasporto - Dati del vettore"), page);
    auto *lv = new QGridLayout(gVet);
    m_c.abilitaTrasporto =
        nominato(new QCheckBox(QStringLiteral("Abilita Campi"), gVet), QStringLiteral("Check1(4)"));
    // An editable list, 60 pixels wide, for the carrier's country, in the same row as its VAT
    // number.
    m_c.vettorePaese = lista(gVet, QStringLiteral("Combo1(3)"), true);
    m_c.vettorePaese->setFixedWidth(60);
    // Eleven characters at most for the carrier's VAT number; a file with a longer one is refused
    // on opening.
    m_c.vettorePartitaIva = box(gVet, QStringLiteral("Text1(36)"), 11);
    m_c.vettoreDenominazione = box(gVet, QStringLiteral("Text1(37)"));
    m_c.dataConsegna = box(gVet, QStringLiteral("Text2(0)"), 10);
    m_c.oraConsegna = box(gVet, QStringLiteral("Text2(1)"), 8);
    m_c.pickerData[2] = pulsantePicker(gVet, QStringLiteral("cmdData(2)"), QStringLiteral("Data consegna"));
    m_c.pickerOra = pulsantePicker(gVet, QStringLiteral("cmdOrologio"), QStringLiteral("Ora consegna"));
    lv->addWidget(m_c.abilitaTrasporto, 0, 3);
    lv->addWidget(etichetta(gVet, QStringLiteral("Identificativo fiscale ai fini IVA")), 0, 0);
    auto *ivaV = new QHBoxLayout;
    ivaV->addWidget(m_c.vettorePaese);
    ivaV->addWidget(m_c.vettorePartitaIva);
    lv->addLayout(ivaV, 0, 1, 1, 2);
    lv->addWidget(etichetta(gVet, QStringLiteral("Denominazione")), 1, 0);
    lv->addWidget(m_c.vettoreDenominazione, 1, 1, 1, 2);
    lv->addWidget(etichetta(gVet, QStringLiteral("Data e ora consegna")), 2, 0);
    auto *dOra = new QHBoxLayout;
    dOra->addWidget(m_c.dataConsegna);
    dOra->addWidget(m_c.pickerData[2]);
    dOra->addWidget(m_c.oraConsegna);
    dOra->addWidget(m_c.pickerOra);
    lv->addLayout(dOra, 2, 1, 1, 2);
    v->addWidget(gVet);

    auto *gRighe =
        new QGroupBox(QStringLiteral("Dati relativi alle linee di dettaglio della fornitura"), page);
    auto *lr = new QVBoxLayout(gRighe);
    // Index 1, "Dettaglio forniture", is the tab crea_fattura opens when amounts in the rows are
    // not valid, so the order of the two tabs must stay as it is.
    m_c.schedeRighe = nominato(new QTabWidget(gRighe), QStringLiteral("SSTab2"));
    lr->addWidget(m_c.schedeRighe);
    auto *ins = new QWidget;
    auto *det = new QWidget;
    m_c.schedeRighe->addTab(ins, QStringLiteral("Inserimento dettaglio forniture"));
    m_c.schedeRighe->addTab(det, QStringLiteral("Dettaglio forniture"));

    auto *li = new QGridLayout(ins);
    // Starts at 1; after a file is read, caricaLetta sets it to the file's line count plus one, so
    // after a file with 3 lines the next line is numbered 4.
    m_c.numeroLinea = nominato(new QLabel(QStringLiteral("1"), ins), QStringLiteral("lblNumeroLinea"));
    m_c.descrizione = multiLinea(ins, QStringLiteral("Text1(38)"), 3);
    // Same kMaxDescrizione that the file check applies to every line's description.
    limitaLunghezza(m_c.descrizione, kMaxDescrizione);
    m_c.quantita = box(ins, QStringLiteral("Text1(39)"));
    m_c.valoreUnitario = box(ins, QStringLiteral("Text1(40)"));
    m_c.valoreTotale = box(ins, QStringLiteral("Text1(41)"));
    m_c.aliquota = box(ins, QStringLiteral("Text1(42)"));
    m_c.salvaRiga = pulsante(ins, QStringLiteral("cmdSalvaRiga"), QStringLiteral(" Salva Riga"));
    li->addWidget(new QLabel(QStringLiteral("Nr. linea:"), ins), 0, 0);
    li->addWidget(m_c.numeroLinea, 0, 1);
    li->addWidget(etichetta(ins, QStringLiteral("Descrizione bene/servizio")), 1, 0);
    li->addWidget(m_c.descrizione, 1, 1, 1, 4);
    li->addWidget(etichetta(ins, QStringLiteral("Quantita'")), 2, 0);
    li->addWidget(m_c.quantita, 2, 1);
    li->addWidget(etichetta(ins, QStringLiteral("Valore unitario")), 2, 2);
    li->addWidget(m_c.valoreUnitario, 2, 3);
    li->addWidget(etichetta(ins, QStringLiteral("Valore totale")), 3, 0);
    li->addWidget(m_c.valoreTotale, 3, 1);
    li->addWidget(etichetta(ins, QStringLiteral("IVA (%)")), 3, 2);
    li->addWidget(m_c.aliquota, 3, 3);
    li->addWidget(m_c.salvaRiga, 3, 4);

    auto *ld = new QVBoxLayout(det);
    m_c.griglia = nominato(new ui::FlexGrid(det), QStringLiteral("MSFlexGrid1"));
    m_c.griglia->setMinimumHeight(140);
    ld->addWidget(m_c.griglia);
    // The cell editor is a child of the grid's viewport, so it can be placed over a cell and
    // scrolls with it. It starts hidden; the file actions call chiudi_editor_cella first, so a
    // pending edit is closed before the data is read.
    m_c.editorCella = box(m_c.griglia->viewport(), QStringLiteral("Text4"));
    m_c.editorCella->hide();
    // The sums stand under their columns, and follow them when a column is resized or the grid
    // scrolls sideways. Only the total-value column is summed: a sum of quantities or of unit prices
    // of different lines means nothing, so those two boxes stay empty and hidden.
    auto *fila = nominato(new QWidget(det), QStringLiteral("fraSomme"));
    m_c.sommaQuantita = box(fila, QStringLiteral("Text3(0)"));
    m_c.sommaUnitario = box(fila, QStringLiteral("Text3(1)"));
    m_c.sommaTotale = box(fila, QStringLiteral("Text3(2)"));
    for (auto *s : {m_c.sommaQuantita, m_c.sommaUnitario, m_c.sommaTotale}) {
        s->setReadOnly(true);
        s->setAlignment(Qt::AlignRight);
    }
    m_c.sommaQuantita->hide();
    m_c.sommaUnitario->hide();
    // The row is exactly as tall as one sum box, because its height is taken from the total box's
    // size hint.
    fila->setFixedHeight(m_c.sommaTotale->sizeHint().height());
    ld->addWidget(fila);
    auto *griglia = m_c.griglia;
    // The lambda captures this array by copy, so it keeps working after this function returns.
    QLineEdit *const somme[3] = {m_c.sommaQuantita, m_c.sommaUnitario, m_c.sommaTotale};
    const auto allinea = [griglia, fila, somme] {
        for (int i = 0; i < 3; ++i) {
            // Sum box i sits under grid column i + 2, so the total box, i = 2, sits under column
            // 4.
            const int col = i + 2;
            // columnViewportPosition already takes the horizontal scroll into account. mapTo needs
            // fila's parent to be an ancestor of the viewport; both grid and fila are children of
            // det, so moving either one elsewhere would break this mapping. With a column at 120
            // in the viewport, a viewport at 2 in det and fila at 9, the box goes to x = 120 + 2 -
            // 9 = 113.
            const QPoint x = griglia->viewport()->mapTo(fila->parentWidget(),
                                                        QPoint(griglia->columnViewportPosition(col), 0));
            somme[i]->setGeometry(x.x() - fila->x(), 0, griglia->columnWidth(col), fila->height());
        }
    };
    // A resized column, a change in the header's geometry and a sideways scroll all run the same
    // alignment; fila is the context, so the connections end with it.
    connect(griglia->horizontalHeader(), &QHeaderView::sectionResized, fila, allinea);
    connect(griglia->horizontalHeader(), &QHeaderView::geometriesChanged, fila, allinea);
    connect(griglia->horizontalScrollBar(), &QScrollBar::valueChanged, fila, allinea);
    // The same lambda is also stored in m_allineaSomme, and fila's events reach this dialog's
    // eventFilter before fila itself.
    m_allineaSomme = allinea;
    fila->installEventFilter(this);
    auto *somme2 = new QHBoxLayout;
    m_c.abilitaModifiche =
        nominato(new QCheckBox(QStringLiteral("Abilita Modifiche"), det), QStringLiteral("Check1(5)"));
    m_c.scorpora = pulsante(det, QStringLiteral("cmdScorporaIva"), QStringLiteral("Scorpora Iva"));
    m_c.aggiungi = pulsante(det, QStringLiteral("cmdAggiungiIva"), QStringLiteral("Aggiungi Iva"));
    somme2->addWidget(m_c.abilitaModifiche);
    somme2->addWidget(m_c.scorpora);
    somme2->addWidget(m_c.aggiungi);
    somme2->addStretch();
    ld->addLayout(somme2);
    v->addWidget(gRighe);

    auto *basso = new QHBoxLayout;
    auto *gRie = new QGroupBox(QStringLiteral("Dati di riepilogo per aliquota IVA e natura"), page);
    auto *lq = new QGridLayout(gRie);
    m_c.aliquote = lista(gRie, QStringLiteral("Combo1(4)"));
    m_c.imponibili = lista(gRie, QStringLiteral("Combo1(5)"));
    m_c.imposte = lista(gRie, QStringLiteral("Combo1(6)"));
    m_c.lordi = lista(gRie, QStringLiteral("Combo1(7)"));
    // The gross totals list is built and named but not shown.
    m_c.lordi->hide();
    m_c.esigibilita = lista(gRie, QStringLiteral("Combo1(8)"));
    // The stamp duty check box, its charge list and a label with a fixed amount share one row that
    // spans both columns.
    m_c.bollo = nominato(new QCheckBox(QStringLiteral("Bollo"), gRie), QStringLiteral("Check1(6)"));
    m_c.addebitoBollo = lista(gRie, QStringLiteral("Combo1(9)"));
    m_c.importoBollo =
        nominato(new QLabel(QStringLiteral("€ 2,00"), gRie), QStringLiteral("lblImportoBollo"));
    int r = 0;
    lq->addWidget(etichetta(gRie, QStringLiteral("Aliquota IVA (%)")), r, 0);
    lq->addWidget(m_c.aliquote, r++, 1);
    lq->addWidget(etichetta(gRie, QStringLiteral("Totale imponibile/importo")), r, 0);
    lq->addWidget(m_c.imponibili, r++, 1);
    lq->addWidget(etichetta(gRie, QStringLiteral("Totale imposta")), r, 0);
    lq->addWidget(m_c.imposte, r++, 1);
    lq->addWidget(etichetta(gRie, QStringLiteral("Esigibilita' IVA")), r, 0);
    lq->addWidget(m_c.esigibilita, r++, 1);
    auto *bol = new QHBoxLayout;
    bol->addWidget(m_c.bollo);
    bol->addWidget(m_c.addebitoBollo);
    bol->addWidget(m_c.importoBollo);
    lq->addLayout(bol, r++, 0, 1, 2);
    basso->addWidget(gRie);

    auto *gPag = new QGroupBox(QStringLiteral("Dati relativi al pagamento"), page);
    auto *lp = new QGridLayout(gPag);
    m_c.condizioni = lista(gPag, QStringLiteral("Combo1(10)"));
    // crea_fattura refuses to create the file while this list has no current item (index -1) and
    // sends the operator back to this page.
    m_c.modalita = lista(gPag, QStringLiteral("Combo1(11)"));
    m_c.dataScadenza = box(gPag, QStringLiteral("Text1(46)"), 10);
    m_c.pickerData[3] =
        pulsantePicker(gPag, QStringLiteral("cmdData(3)"), QStringLiteral("Data scadenza pagamento"));
    m_c.importo = box(gPag, QStringLiteral("Text1(43)"));
    // The amount is read-only and aligned right like the sums: the operator cannot type it here.
    m_c.importo->setReadOnly(true);
    m_c.importo->setAlignment(Qt::AlignRight);
    // Thirty-four characters at most for the IBAN; a file with a longer one is refused on opening.
    m_c.iban = box(gPag, QStringLiteral("Text1(44)"), 34);
    // Unlike the other captions made by etichetta, this one is stored in m_c and given an object
    // name.
    m_c.etichettaIban = etichetta(gPag, QStringLiteral("IBAN"));
    m_c.etichettaIban->setObjectName(QStringLiteral("lblIban"));
    r = 0;
    lp->addWidget(etichetta(gPag, QStringLiteral("Condizioni di pagamento")), r, 0);
    lp->addWidget(m_c.condizioni, r++, 1, 1, 2);
    lp->addWidget(new QLabel(QStringLiteral("Dettaglio pagamento"), gPag), r++, 0);
    lp->addWidget(etichetta(gPag, QStringLiteral("Modalita'")), r, 0);
    lp->addWidget(m_c.modalita, r++, 1, 1, 2);
    lp->addWidget(etichetta(gPag, QStringLiteral("Data scadenza pagamento")), r, 0);
    lp->addWidget(m_c.dataScadenza, r, 1);
    lp->addWidget(m_c.pickerData[3], r++, 2);
    lp->addWidget(etichetta(gPag, QStringLiteral("Importo")), r, 0);
    lp->addWidget(m_c.importo, r++, 1);
    lp->addWidget(m_c.etichettaIban, r, 0);
    lp->addWidget(m_c.iban, r++, 1, 1, 2);
    basso->addWidget(gPag);
    v->addLayout(basso);
}

} // namespace invoicing
