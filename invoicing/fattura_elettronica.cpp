#include "invoicing/fattura_elettronica.h"

#include "data/database.h"
#include "data/format.h"
#include "invoicing/emissione_fattura.h"
#include "invoicing/fattura_editor_map.h"
#include "invoicing/fattura_writer.h"
#include "invoicing/invia_mail.h"
#include "invoicing/invoice_party_store.h"
#include "invoicing/lista_clienti_fattura.h"
#include "invoicing/miei_dati_fat_elettronica.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"
#include "ui/routines.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include <limits>

namespace invoicing {

namespace {

const QColor kGialloFocus(0xFF, 0xFF, 0xC0);
const QColor kVerdeImporto(0xC0, 0xFF, 0xC0);

// How typed keys are treated in a box of the editor.
enum Regola : int {
    Nessuna = 0,
    Principale = 1, // full stop -> comma, letters upper-cased
    SoloCifre = 2,  // digits and Backspace
    Importo = 4,    // digits, comma, full stop, Backspace (+ controllaImporto on change)
    Formato = 8,    // digits, "/" and Backspace
    Iban = 16,      // the IBAN rule
    Maiuscolo = 32, // letters upper-cased (customer fiscal code)
};
const char *const kRegola = "tarvio_regolaFattura";

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The IBAN box: the country letters and the check letter of the national part stay letters, the
// check digits and the account part digits.
bool ibanAmmette(const QString &sofar, QChar ch)
{
    const int n = int(sofar.size());
    if (n == 2 || n == 3 || (n >= 5 && n <= 26))
        return isDigit(ch);
    if (n == 0 || n == 1 || n == 4) {
        bool isNumber = false;
        sofar.toLongLong(&isNumber);
        return !isNumber;
    }
    return true;
}

// The file carries Latin-1 texts only: anything else is refused as it is typed, with a word why,
// instead of a schema complaint at creation time.
bool fuoriLatin1(QWidget *box, QChar c)
{
    if (c.unicode() <= 0xFF)
        return false;
    ui::MessageBox::warning(box ? box->window() : nullptr, QStringLiteral("Fattura Elettronica"),
                            QStringLiteral("CARATTERE NON AMMESSO NELLA FATTURA ELETTRONICA: \"%1\"\n"
                                           "Il file accetta solo le lettere e i segni dell'alfabeto latino "
                                           "(Latin-1).")
                                .arg(c.isSurrogate() ? QStringLiteral("?") : QString(c)));
    return true;
}

// The key rule of a box of the editor, from its Regola flags.
ui::RegolaTasti regolaTasti(int regola, QWidget *box)
{
    if (regola & SoloCifre)
        return ui::regole::cifre();
    if (regola & Formato)
        return ui::regole::cifre(QStringLiteral("/"));
    const ui::RegolaTasti importo = ui::regole::importo({ui::PuntoImporto::Accetta, false, {}});
    return [regola, importo, box](const ui::Digitato &d) -> QChar {
        QChar c = d.carattere;
        if (fuoriLatin1(box, c))
            return {};
        if ((regola & Importo) && importo(d).isNull())
            return {};
        if ((regola & Iban) && !ibanAmmette(d.testo, c))
            return {};
        if ((regola & Principale) && c == QLatin1Char('.'))
            c = QLatin1Char(',');
        // One character for one, and never out of Latin-1 ("ß" stays "ß", "ÿ" stays "ÿ").
        if (regola & (Principale | Maiuscolo)) {
            const QChar su = c.toUpper();
            return su.unicode() <= 0xFF ? su : c;
        }
        return c;
    };
}

void riempiLista(QComboBox *combo, const QStringList &voci)
{
    combo->clear();
    combo->addItems(voci);
    // The drop-down is as wide as the longest item, the current text is the tooltip.
    int w = 0;
    for (const QString &v : voci)
        w = std::max(w, combo->fontMetrics().horizontalAdvance(v));
    combo->view()->setMinimumWidth(w + 40);
    // The closed box does not grow with its longest item, so the window fits the screen.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                     [combo](const QString &t) { combo->setToolTip(t); });
    combo->setToolTip(combo->currentText());
}

// Focus that the operator moved (Tab, Enter, a click), as opposed to focus coming back when a popup
// menu or another window closes.
bool mossoDallOperatore(QEvent *event)
{
    const Qt::FocusReason r = static_cast<QFocusEvent *>(event)->reason();
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
           r == Qt::OtherFocusReason || r == Qt::ShortcutFocusReason;
}

} // namespace

FatturaElettronica::FatturaElettronica(QWidget *parent) : QDialog(parent)
{
    costruisci();
    impostaDefault();
    collega();
    regoleTastiera();
    adjustSize();
    // Never larger than the screen: on a 1280-pixel desk the boxes shrink instead of running off the edge.
    QSize size = sizeHint();
    if (const QScreen *sc = screen())
        size = size.boundedTo(sc->availableGeometry().size()).expandedTo(minimumSizeHint());
    resize(size);
    // Just below the main window's toolbar.
    if (auto *mw = parent ? qobject_cast<QMainWindow *>(parent->window()) : nullptr) {
        const auto *tb = mw->findChild<QToolBar *>();
        const int y = tb && tb->isVisible() ? tb->mapTo(mw, QPoint(0, tb->height())).y() : 0;
        move(mw->mapToGlobal(QPoint(0, y)));
    }

    // Opening: issuer row, the two counters (made when missing), the rate menu.
    leggi_ditta();
    leggi_contatori();
    cerca_Aliquote();
    // What the window holds before the operator types anything: closing it then asks nothing.
    m_salvata = daEditor(*this);
}

FatturaElettronica::~FatturaElettronica() = default;

void FatturaElettronica::impostaDefault()
{
    auto *g = m_c.griglia;
    g->setCols(6);
    g->setRows(1);
    // The grid's own heading row, so that each heading stands over its column.
    const QStringList intestazioni{QString(),
                                   QStringLiteral("Descrizione bene/servizio"),
                                   QStringLiteral("Quantità"),
                                   QStringLiteral("Val. unit."),
                                   QStringLiteral("Val. Tot."),
                                   QStringLiteral("Iva%")};
    for (int col = 0; col < 6; ++col)
        g->grid()->setHeading(col, intestazioni.at(col));
    static const int widths[] = {150, 5200, 1000, 1200, 1200, 800};
    for (int col = 0; col < 6; ++col)
        g->setColWidthTwips(col, widths[col]);
    g->grid()->setColumnAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    for (int col : {2, 3, 4, 5})
        g->grid()->setColumnAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setContextMenuPolicy(Qt::CustomContextMenu);

    riempiLista(m_c.regime, codici::regimiFiscali());
    riempiLista(m_c.tipoDocumento, codici::tipiDocumento());
    riempiLista(m_c.modalita, codici::modalitaPagamento());
    riempiLista(m_c.condizioni, codici::condizioniPagamento());
    riempiLista(m_c.esigibilita, codici::esigibilitaIva());
    riempiLista(m_c.addebitoBollo, codici::addebitoBollo());
    // Two short lists show their whole items closed too ("Addebito Cessionario/Committente").
    for (QComboBox *c : {m_c.esigibilita, m_c.addebitoBollo}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        c->setMinimumContentsLength(0);
    }
    m_c.regime->setCurrentIndex(0);
    m_c.tipoDocumento->setCurrentIndex(0);
    m_c.modalita->setCurrentIndex(0);
    m_c.condizioni->setCurrentIndex(1);
    m_c.esigibilita->setCurrentIndex(0);
    m_c.addebitoBollo->setCurrentIndex(0);
    m_c.vettorePaese->addItem(QStringLiteral("IT"));
    m_c.vettorePaese->setCurrentIndex(0);

    m_c.paeseTrasmittente->setText(QStringLiteral("IT"));
    m_c.formato->setText(QStringLiteral("FPR12"));
    m_c.cedentePaese->setText(QStringLiteral("IT"));
    m_c.cedenteNazione->setText(QStringLiteral("IT"));
    m_c.cessionarioPaese->setText(QStringLiteral("IT"));
    m_c.cessionarioNazione->setText(QStringLiteral("IT"));
    m_c.divisa->setText(QStringLiteral("EUR"));
    m_c.pec->setEnabled(false);
    m_c.cedenteCodiceFiscale->setEnabled(false);
    m_c.causale2->setEnabled(false);

    const QString oggi = data::fmt::formatDateDash(QDate::currentDate());
    m_c.dataDocumento->setText(oggi);
    m_c.contrattoData->setText(oggi);
    m_c.dataScadenza->setText(oggi);
    m_c.dataConsegna->setText(oggi);
    m_c.oraConsegna->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    m_c.causale->setPlainText(QStringLiteral("Conto Vendita"));
    m_c.ordineRiferimentoLinea->setText(QStringLiteral("1"));
    m_c.ordineId->setText(QStringLiteral("00000"));
    m_c.ordineNumItem->setText(QStringLiteral("1"));
    m_c.contrattoRiferimentoLinea->setText(QStringLiteral("1"));
    m_c.contrattoId->setText(QStringLiteral("00000"));
    m_c.contrattoNumItem->setText(QStringLiteral("1"));
    abilitaOrdineContratto(false);
    abilitaTrasporto(false);

    m_c.bollo->setChecked(false);
    m_c.bollo->hide();
    m_c.addebitoBollo->hide();
    m_c.importoBollo->hide();
    mostraIban(false);
    m_c.scorpora->hide();
    m_c.aggiungi->hide();
    m_c.invia->setEnabled(false);
    m_c.sommaTotale->setText(QStringLiteral("0"));
    m_c.importo->setText(data::Money().toItalian(2));

    m_c.schede->setCurrentIndex(0);
    m_c.schedeRighe->setCurrentIndex(0);
    impostaNumeroLinea(1);
}

void FatturaElettronica::reject()
{
    chiudi_editor_cella();
    // An invoice composed and not yet written to a file is not thrown away without asking.
    if (!(daEditor(*this) == m_salvata) &&
        ui::MessageBox::question(this, QStringLiteral("Fattura Elettronica"),
                                 QStringLiteral("LA FATTURA NON E' STATA CREATA.\nCHIUDERE E PERDERE I DATI "
                                                "INSERITI?")) != ui::MessageBox::Yes)
        return;
    QDialog::reject();
}

void FatturaElettronica::collega()
{
    connect(m_c.chiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_c.crea, &QPushButton::clicked, this, &FatturaElettronica::crea_fattura);
    connect(m_c.apri, &QPushButton::clicked, this, &FatturaElettronica::apri_fattura);
    connect(m_c.invia, &QPushButton::clicked, this, &FatturaElettronica::invia_fattura);
    connect(m_c.listaClienti, &QPushButton::clicked, this, &FatturaElettronica::apri_lista_clienti);
    connect(m_c.mieiDati, &QPushButton::clicked, this, &FatturaElettronica::apri_miei_dati);
    connect(m_c.salvaRiga, &QPushButton::clicked, this, &FatturaElettronica::incrementa_riga_prev);
    connect(m_c.scorpora, &QPushButton::clicked, this, &FatturaElettronica::scorpora_iva);
    connect(m_c.aggiungi, &QPushButton::clicked, this, &FatturaElettronica::aggiungi_iva);

    static const int numeriPicker[4] = {21, 22, 23, 24};
    for (int i = 0; i < 4; ++i) {
        connect(m_c.pickerData[i], &QPushButton::clicked, this,
                [this, i] { ui::pickers::apriDatePicker(this, numeriPicker[i]); });
    }
    connect(m_c.pickerOra, &QPushButton::clicked, this,
            [this] { ui::pickers::apriOrologio(this, ui::pickers::kOraConsegnaFattura); });

    // Switches.
    connect(m_c.abilitaAltriIndirizzi, &QCheckBox::toggled, m_c.pec, &QWidget::setEnabled);
    connect(m_c.attivaCodiceFiscale, &QCheckBox::toggled, m_c.cedenteCodiceFiscale, &QWidget::setEnabled);
    connect(m_c.attivaCausale2, &QCheckBox::toggled, this, [this](bool on) {
        m_c.causale2->setEnabled(on);
        if (on)
            m_c.causale2->setFocus();
    });
    connect(m_c.abilitaOrdineContratto, &QCheckBox::toggled, this,
            &FatturaElettronica::abilitaOrdineContratto);
    connect(m_c.abilitaTrasporto, &QCheckBox::toggled, this, &FatturaElettronica::abilitaTrasporto);
    connect(m_c.abilitaModifiche, &QCheckBox::toggled, this, &FatturaElettronica::impostaModificheGriglia);

    // Lists.
    connect(m_c.regime, &QComboBox::activated, this, [this](int) {
        m_c.causale->setPlainText(regimeForfettario() ? codici::kCausaleForfettario : QString());
    });
    connect(m_c.modalita, &QComboBox::currentIndexChanged, this, [this](int) {
        mostraIban(codici::codiceDaVoce(m_c.modalita->currentText()) == codici::kModalitaBonifico);
    });
    // Choosing who bears the stamp changes the amount due only: it does not undo a stamp the operator
    // ticked or unticked by hand.
    connect(m_c.addebitoBollo, &QComboBox::currentIndexChanged, this,
            [this](int) { aggiornaImportoDaBollo(); });
    connect(m_c.bollo, &QCheckBox::toggled, this, [this](bool) {
        aggiornaBolloVisibile();
        aggiornaImportoDaBollo();
    });
    connect(m_c.aliquote, &QComboBox::currentIndexChanged, this, &FatturaElettronica::selezionaAliquota);
    for (auto *l : {m_c.imponibili, m_c.imposte})
        connect(l, &QComboBox::currentIndexChanged, this, &FatturaElettronica::selezionaAliquota);

    // Menus.
    for (auto *a : m_c.voceAliquota)
        connect(a, &QAction::triggered, this, [this, a] { m_c.aliquota->setText(a->text()); });
    connect(m_c.modificaCampo, &QAction::triggered, this, [this] { apri_editor_cella(QLatin1Char(' ')); });
    connect(m_c.eliminaArticolo, &QAction::triggered, this, &FatturaElettronica::elimina_articolo);

    // Grid.
    connect(m_c.griglia, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex idx = m_c.griglia->indexAt(pos);
        if (idx.isValid())
            m_c.griglia->setCurrentIndex(idx);
        const int col = m_c.griglia->col();
        if (m_c.griglia->rows() > 1 && col >= 1 && col <= 3)
            m_c.menuGriglia->popup(m_c.griglia->viewport()->mapToGlobal(pos));
    });
    connect(m_c.griglia->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &, const QModelIndex &) { cellaCorrenteCambiata(); });
    m_c.griglia->installEventFilter(this);
    m_c.editorCella->installEventFilter(this);
    // In a cell the full stop is typed as the decimal comma.
    ui::filtraTasti(m_c.editorCella, [](const ui::Digitato &d) {
        return d.carattere == QLatin1Char('.') ? QChar(QLatin1Char(',')) : d.carattere;
    });
}

void FatturaElettronica::regoleTastiera()
{
    // The main text fields: every text field of the three tabs but the customer's country box, the
    // customer fiscal code and the delivery date and hour.
    const QList<QWidget *> principali{m_c.paeseTrasmittente,
                                      m_c.codiceTrasmittente,
                                      m_c.progressivo,
                                      m_c.formato,
                                      m_c.codiceDestinatario,
                                      m_c.cedentePaese,
                                      m_c.cedentePartitaIva,
                                      m_c.cedenteCodiceFiscale,
                                      m_c.cedenteDenominazione,
                                      m_c.cedenteIndirizzo,
                                      m_c.cedenteCap,
                                      m_c.cedenteComune,
                                      m_c.cedenteProvincia,
                                      m_c.cedenteNazione,
                                      m_c.cessionarioPartitaIva,
                                      m_c.cessionarioDenominazione,
                                      m_c.cessionarioIndirizzo,
                                      m_c.cessionarioCap,
                                      m_c.cessionarioComune,
                                      m_c.cessionarioProvincia,
                                      m_c.cessionarioNazione,
                                      m_c.divisa,
                                      m_c.dataDocumento,
                                      m_c.numeroDocumento,
                                      m_c.causale,
                                      m_c.causale2,
                                      m_c.ordineRiferimentoLinea,
                                      m_c.ordineId,
                                      m_c.ordineNumItem,
                                      m_c.contrattoRiferimentoLinea,
                                      m_c.contrattoId,
                                      m_c.contrattoData,
                                      m_c.contrattoNumItem,
                                      m_c.cup,
                                      m_c.cig,
                                      m_c.vettorePartitaIva,
                                      m_c.vettoreDenominazione,
                                      m_c.descrizione,
                                      m_c.quantita,
                                      m_c.valoreUnitario,
                                      m_c.valoreTotale,
                                      m_c.aliquota,
                                      m_c.dataScadenza,
                                      m_c.iban};
    for (QWidget *w : principali)
        w->setProperty(kRegola, int(Principale));
    auto aggiungi = [](QWidget *w, int r) { w->setProperty(kRegola, w->property(kRegola).toInt() | r); };
    for (QWidget *w :
         {static_cast<QWidget *>(m_c.progressivo), static_cast<QWidget *>(m_c.cedenteCap),
          static_cast<QWidget *>(m_c.cessionarioCap), static_cast<QWidget *>(m_c.numeroDocumento),
          static_cast<QWidget *>(m_c.ordineRiferimentoLinea), static_cast<QWidget *>(m_c.ordineNumItem),
          static_cast<QWidget *>(m_c.contrattoRiferimentoLinea), static_cast<QWidget *>(m_c.contrattoNumItem),
          static_cast<QWidget *>(m_c.vettorePartitaIva)})
        aggiungi(w, SoloCifre);
    for (QLineEdit *e : {m_c.quantita, m_c.valoreUnitario, m_c.valoreTotale, m_c.aliquota}) {
        aggiungi(e, Importo);
        m_importoAccettato.insert(e, QString());
        connect(e, &QLineEdit::textChanged, this, [this, e](const QString &) {
            QString &last = m_importoAccettato[e];
            if (ui::controllaImporto(e, last))
                last = e->text();
        });
    }
    aggiungi(m_c.formato, Formato);
    aggiungi(m_c.iban, Iban);
    m_c.cessionarioCodiceFiscale->setProperty(kRegola, int(Maiuscolo));

    // Enter as Tab everywhere but in the customer's country box.
    QList<QWidget *> tutti = findChildren<QWidget *>();
    for (QWidget *w : tutti) {
        if (w == m_c.cessionarioPaese || w == m_c.editorCella)
            continue;
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w))
            ui::enterComeTab(w);
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QLineEdit *>(w)) {
            w->installEventFilter(this);
            ui::coloraFocus(w, kGialloFocus);
            if (const int regola = w->property(kRegola).toInt())
                ui::filtraTasti(w, regolaTasti(regola, w));
        }
    }
    // "Importo" rests on light green, and goes back to it.
    QPalette p = m_c.importo->palette();
    p.setColor(QPalette::Base, kVerdeImporto);
    m_c.importo->setPalette(p);
    ui::coloraFocus(m_c.importo, kGialloFocus, ui::DopoFocus::ColoreProprio);
}

bool FatturaElettronica::eventFilter(QObject *watched, QEvent *event)
{
    // The row of sums follows the grid's columns whenever it is laid out again.
    if (watched->objectName() == QLatin1String("fraSomme")) {
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show ||
             event->type() == QEvent::Move) &&
            m_allineaSomme)
            m_allineaSomme();
        return false;
    }
    // --- the in-cell editor ---
    if (watched == m_c.editorCella) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                const int col = m_c.griglia->col();
                const int next = col + 1 < m_c.griglia->cols() ? col + 1 : col - 1;
                m_c.griglia->setFocus();
                m_c.griglia->setCurrent(m_c.griglia->row(), next);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the box for anything but the grid keeps what was typed too.
            QTimer::singleShot(0, this, [this] {
                if (m_c.editorCella->isVisible() && !m_c.editorCella->hasFocus())
                    chiudi_editor_cella();
            });
        }
        return false;
    }

    // --- the grid: any typed key opens the in-cell editor ---
    if (watched == m_c.griglia) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            const QString t = k->text();
            if (!t.isEmpty() && m_c.griglia->rows() > 1 &&
                (t.at(0) > QLatin1Char(' ') || t == QStringLiteral(" "))) {
                apri_editor_cella(t.at(0));
                return true;
            }
        } else if (event->type() == QEvent::FocusIn && m_c.editorCella->isVisible()) {
            chiudi_editor_cella();
        }
        return false;
    }

    // --- the text boxes ---
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_c.aliquota) {
            // Not again when the rate menu itself closes and gives the focus back.
            if (mossoDallOperatore(event))
                aliquotaConFocus();
        } else if (watched->property(kRegola).toInt() & Principale)
            focusSuCampoPrincipale();
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_c.progressivo) {
            const QString t = m_c.progressivo->text();
            if (!t.isEmpty())
                m_c.progressivo->setText(progressivoCinqueCifre(t));
        } else if (watched->property(kRegola).toInt() & Importo) {
            campoImportoLasciato(static_cast<QLineEdit *>(watched));
        } else if (watched == m_c.cessionarioNazione && mossoDallOperatore(event)) {
            // The customer's data end here: go on with the document.
            QTimer::singleShot(0, this, [this] {
                m_c.schede->setCurrentIndex(1);
                m_c.tipoDocumento->setFocus();
            });
        } else if (watched == m_c.cig && mossoDallOperatore(event)) {
            QTimer::singleShot(0, this, [this] {
                m_c.schede->setCurrentIndex(2);
                m_c.vettorePaese->setFocus();
            });
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;

    // Enter in a multi-line box moves on, as in every other box of the window.
    auto *k = static_cast<QKeyEvent *>(event);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        qobject_cast<QPlainTextEdit *>(watched)) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &tab);
        return true;
    }
    return false;
}

void FatturaElettronica::focusSuCampoPrincipale()
{
    if (regimeForfettario())
        m_c.aliquota->setText(QStringLiteral("0.00"));
}

void FatturaElettronica::aliquotaConFocus()
{
    // The stamp does not decide the rate: an invoice with a stamp may still have lines with VAT.
    if (regimeForfettario()) {
        m_c.aliquota->setText(QStringLiteral("0.00"));
        return;
    }
    const QRect r = m_c.aliquota->rect();
    m_c.menuAliquote->popup(m_c.aliquota->mapToGlobal(r.bottomLeft()));
}

bool FatturaElettronica::regimeForfettario() const
{
    return codici::codiceDaVoce(m_c.regime->currentText()) == codici::kRegimeForfettario;
}

void FatturaElettronica::campoImportoLasciato(QLineEdit *box)
{
    box->setText(formattaCampoImporto(box->text()));
    if (box == m_c.valoreUnitario)
        m_c.valoreTotale->setText(totaleParziale(m_c.quantita->text(), m_c.valoreUnitario->text()));
}

void FatturaElettronica::abilitaOrdineContratto(bool on)
{
    for (QWidget *w :
         {m_c.ordineRiferimentoLinea, m_c.ordineId, m_c.ordineNumItem, m_c.contrattoRiferimentoLinea,
          m_c.contrattoId, m_c.contrattoData, m_c.contrattoNumItem, m_c.cup, m_c.cig})
        w->setEnabled(on);
}

void FatturaElettronica::abilitaTrasporto(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_c.vettorePaese, m_c.vettorePartitaIva,
                                                       m_c.vettoreDenominazione, m_c.dataConsegna,
                                                       m_c.oraConsegna, m_c.pickerData[2], m_c.pickerOra})
        w->setEnabled(on);
}

void FatturaElettronica::mostraIban(bool on)
{
    m_c.iban->setVisible(on);
    m_c.etichettaIban->setVisible(on);
}

void FatturaElettronica::impostaNumeroLinea(int n)
{
    m_c.numeroLinea->setText(QString::number(n));
}

// ---------------------------------------------------------------------------------------------
// Opening

void FatturaElettronica::leggi_ditta()
{
    std::optional<Ditta> ditta;
    try {
        ditta = leggiDitta(data::Database::shared());
    } catch (const data::EngineError &) {
        ditta.reset();
    }
    if (!ditta)
        return; // without the issuer row the fields stay as they are
    m_c.codiceTrasmittente->setText(ditta->partitaIva);
    m_c.cedentePartitaIva->setText(ditta->partitaIva);
    QString nome = ditta->ragioneSociale;
    m_c.cedenteDenominazione->setPlainText(nome.replace(QLatin1Char('&'), QLatin1Char('e')));
    m_c.cedenteIndirizzo->setText(ditta->indirizzo);
    m_c.cedenteComune->setText(ditta->citta);
    m_c.cedenteCap->setText(ditta->cap);
    m_c.cedenteProvincia->setText(ditta->provincia);
}

void FatturaElettronica::leggi_contatori()
{
    const data::Database &db = data::Database::shared();
    try {
        preparaContatori(db);
        m_c.progressivo->setText(prossimoProgressivo(db));
        m_c.numeroDocumento->setText(prossimoNumeroFattura(db));
    } catch (const data::EngineError &) {
        // The server archive cannot be reached: the boxes stay empty and "Crea fattura" says why.
    }
}

void FatturaElettronica::cerca_Aliquote()
{
    QList<data::Money> aliquote;
    try {
        aliquote = aliquoteMastrino(data::Database::shared(), std::numeric_limits<int>::max());
    } catch (const data::EngineError &) {
        return; // the menu keeps its captions
    }
    // Every rate of Mastrino is offered (a new data folder holds 4, 5, 10 and 22): the three
    // documented items are the least the menu has.
    for (QAction *a : std::as_const(m_altreAliquote))
        delete a;
    m_altreAliquote.clear();
    for (int i = 0; i < aliquote.size(); ++i) {
        const QString testo = aliquote.at(i).toItalian(2);
        if (i < 3) {
            m_c.voceAliquota[i]->setText(testo);
            continue;
        }
        QAction *a = m_c.menuAliquote->addAction(testo);
        a->setObjectName(QStringLiteral("mnuAliquota(%1)").arg(i));
        connect(a, &QAction::triggered, this, [this, a] { m_c.aliquota->setText(a->text()); });
        m_altreAliquote << a;
    }
}

// ---------------------------------------------------------------------------------------------
// Parties

void FatturaElettronica::applica_cliente(const ClienteFattura &cl)
{
    const QString univoco = cl.codiceUnivoco.trimmed();
    if (!univoco.isEmpty()) {
        m_c.codiceDestinatario->setText(univoco.toUpper());
        m_c.abilitaAltriIndirizzi->setChecked(false);
        m_c.pec->setEditText(QString());
    } else {
        m_c.codiceDestinatario->setText(QStringLiteral("0000000"));
        m_c.pec->setEditText(cl.email.toLower());
        m_c.abilitaAltriIndirizzi->setChecked(true);
    }
    m_c.cessionarioPartitaIva->setText(cl.partitaIva.left(11));
    m_c.cessionarioCodiceFiscale->setText(cl.codiceFiscale.toUpper());
    QString nome = cl.cliente;
    m_c.cessionarioDenominazione->setPlainText(nome.replace(QLatin1Char('&'), QStringLiteral(" and ")));
    m_c.cessionarioIndirizzo->setText(cl.via);
    m_c.cessionarioCap->setText(cl.cap);
    m_c.cessionarioComune->setText(cl.citta);
    m_c.cessionarioProvincia->setText(cl.provincia);
    m_c.iban->setText(cl.iban.left(27));
}

void FatturaElettronica::apri_lista_clienti()
{
    ListaClientiFattura lista(this);
    connect(&lista, &ListaClientiFattura::clienteConfermato, this,
            [this](const ClienteFattura &cl) { applica_cliente(cl); });
    lista.exec();
}

void FatturaElettronica::apri_miei_dati()
{
    MieiDatiFatElettronica dlg(this);
    if (dlg.exec() == QDialog::Accepted)
        leggi_ditta();
}

void FatturaElettronica::invia_fattura()
{
    if (m_percorsoAperto.isEmpty())
        return;
    // The e-mail window reads the default recipient from Config_posta.ini and prepares the subject,
    // the body and the attachment; it stays open (and keeps its lists) until its "Chiudi".
    invia_mail *finestra =
        preparaInvioFattura(this, m_percorsoAperto, m_c.numeroDocumento->text(), m_c.dataDocumento->text(),
                            m_c.cedenteDenominazione->toPlainText());
    finestra->exec();
}

} // namespace invoicing
