/*
 * A window that lists contracts by their communication state, plus helpers that send a single
 * contract when the car is handed over. Comunicazioni fills its grid for the filter's list, sends
 * or checks the selected contracts through the Comunicazione it owns, and downloads the coding
 * tables again through AggiornaTabelle. `m_occupato` is set while either job is running, and
 * abilita sets every button from it and from the selection. When an answer arrives, concluso
 * summarises it with descrizioneEsito, keeps the unrecognised texts for indicaCodici, reloads the
 * list and reselects what was not sent. comunicaContratto waits on a local event loop for a single
 * contract, and avvisoConsegna offers it only when the stored state says the contract was not
 * communicated.
 */
#include "police/comunicazioni.h"

#include "data/appstate.h"
#include "data/clock.h"
#include "data/database.h"
#include "platform/report_engine.h"
#include "police/aggiorna_tabelle.h"
#include "police/cargos_tabelle_store.h"
#include "police/comunica.h"
#include "police/scelta_codice.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <vector>

namespace police {

namespace {

const QString kTitolo = QStringLiteral("Comunicazioni Ca.R.G.O.S.");
// A summary names at most this many contracts; the lists show the rest.
constexpr int kDettagliMassimi = 15;

const data::Database &db()
{
    return data::Database::shared();
}

QString operatore()
{
    return data::appstate::state().userName;
}

// "inviato" with `daRinviare` set means sent and changed afterwards. Any state other than
// "inviato" or "rifiutato" reads as still to be communicated.
QString statoLeggibile(const VoceInvio &v)
{
    if (v.stato == QLatin1String("inviato"))
        return v.daRinviare ? QStringLiteral("Modificato, da rinviare") : QStringLiteral("Inviato");
    if (v.stato == QLatin1String("rifiutato"))
        return QStringLiteral("Rifiutato");
    return QStringLiteral("Da comunicare");
}

// A value not in the form "yyyy-MM-dd HH:mm" is shown unchanged rather than blank.
QString inviatoIl(const QString &iso)
{
    const QDateTime t = QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm"));
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : iso;
}

// An invalid date gives an empty cell.
QString uscita(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

// Builds the call's error first, then one count line per state, then one line per contract worth
// detailing. The lines are joined with newlines.
QString descrizioneEsito(const RisultatoComunicazione &r, bool invio)
{
    using S = EsitoContratto::Stato;
    QStringList righe;
    if (!r.errore.isEmpty())
        righe << r.errore;
    if (const int n = r.quanti(S::Inviato))
        righe << (invio ? QStringLiteral("Contratti comunicati: %1")
                        : QStringLiteral("Contratti che la piattaforma accetterebbe: %1"))
                     .arg(n);
    if (const int n = r.quanti(S::Rifiutato))
        righe << (invio ? QStringLiteral("Contratti rifiutati dalla piattaforma: %1")
                        : QStringLiteral("Contratti che la piattaforma rifiuterebbe: %1"))
                     .arg(n);
    // The NonInviato count appears only together with a call error. Without one, such contracts
    // are the unreadable records, and they show up among the details.
    if (const int n = r.quanti(S::NonInviato); n && !r.errore.isEmpty())
        righe << QStringLiteral("Contratti non inviati: %1").arg(n);
    if (const int n = r.quanti(S::Incompleto))
        righe << QStringLiteral("Contratti non inviati perché incompleti: %1").arg(n);
    int dettagli = 0;
    // Skipped contracts: those accepted, those NonInviato with no text, and those whose only
    // message is the call error already given at the top.
    for (const EsitoContratto &e : r.esiti) {
        // A failed call is said once, above.
        if (e.stato == S::Inviato || (e.stato == S::NonInviato && (e.messaggi.join(QString()).isEmpty() ||
                                                                   e.messaggi == QStringList{r.errore})))
            continue;
        if (dettagli++ == kDettagliMassimi) {
            righe << QStringLiteral("...");
            break;
        }
        // Every detail line starts with "Contratto ". concluso cuts its summary at the first line
        // with that prefix, so the count lines must never start with it.
        const QString numero = QStringLiteral("Contratto %1").arg(e.idNoleggio);
        switch (e.stato) {
        case S::Rifiutato:
            righe << numero + QStringLiteral(" rifiutato: ") + e.messaggi.join(QStringLiteral("; "));
            break;
        case S::Incompleto:
            righe << numero + QStringLiteral(" incompleto:");
            for (const QString &m : e.messaggi)
                righe << QStringLiteral("  - ") + m;
            break;
        case S::NonInviato:
            righe << numero + QStringLiteral(" non inviato: ") + e.messaggi.join(QStringLiteral("; "));
            break;
        case S::Inviato:
            break;
        }
    }
    return righe.join(QLatin1Char('\n'));
}

Comunicazioni::Comunicazioni(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Comunicazioni"));
    setWindowTitle(kTitolo);
    resize(980, 560);

    m_filtro = new QComboBox(this);
    m_filtro->setObjectName(QStringLiteral("cboElenco"));
    m_filtro->addItems(
        {QStringLiteral("Da comunicare"), QStringLiteral("Inviate"), QStringLiteral("Rifiutate")});

    m_grid = new ui::FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->grid()->setHeadings({QStringLiteral("N. Contratto"), QStringLiteral("Uscita"),
                                 QStringLiteral("Cliente"), QStringLiteral("Targa"), QStringLiteral("Stato"),
                                 QStringLiteral("Ricevuta / Messaggio"), QStringLiteral("Inviato il"),
                                 QStringLiteral("Operatore")});
    // Widths are in twips, one per column, and the array must hold NumColonne values.
    const int larghezze[NumColonne] = {1400, 1200, 3000, 1300, 1900, 4200, 1800, 1500};
    for (int c = 0; c < NumColonne; ++c)
        m_grid->setColWidthTwips(c, larghezze[c]);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_invia = new QPushButton(QStringLiteral("Invia"), this);
    m_invia->setObjectName(QStringLiteral("cmdInvia"));
    m_invia->setToolTip(QStringLiteral("Comunica alla Polizia di Stato i contratti selezionati"));
    m_controlla = new QPushButton(QStringLiteral("Controlla"), this);
    m_controlla->setObjectName(QStringLiteral("cmdControlla"));
    m_controlla->setToolTip(
        QStringLiteral("Fa controllare alla piattaforma i contratti selezionati, senza comunicarli"));
    // The printing day defaults to today as given by data::clock.
    m_giorno = new QDateEdit(data::clock::adesso().date(), this);
    m_giorno->setObjectName(QStringLiteral("txtGiorno"));
    m_giorno->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_giorno->setCalendarPopup(true);
    m_stampa = new QPushButton(QStringLiteral("Stampa"), this);
    m_stampa->setObjectName(QStringLiteral("cmdStampa"));
    m_stampa->setToolTip(QStringLiteral("Stampa l'elenco dei contratti comunicati nel giorno indicato"));
    m_chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    m_chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("barraInvio"));
    // A range of 0..1 at value 0 shows an empty bar before any sending. The format reads as "done
    // of total".
    m_barra->setRange(0, 1);
    m_barra->setValue(0);
    m_barra->setFormat(QStringLiteral("%v di %m"));
    m_esito = new QLabel(this);
    m_esito->setObjectName(QStringLiteral("lblEsito"));
    m_esito->setWordWrap(true);
    m_esito->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_tabelle = new QLabel(this);
    m_tabelle->setObjectName(QStringLiteral("lblTabelle"));
    m_codici = new QPushButton(QStringLiteral("Indica il codice..."), this);
    m_codici->setObjectName(QStringLiteral("cmdIndicaCodice"));
    m_codici->setToolTip(QStringLiteral("Indica a quali voci delle tabelle Ca.R.G.O.S. corrispondono i testi "
                                        "non riconosciuti"));
    // Hidden until an outcome leaves unrecognised texts; abilita shows it.
    m_codici->setVisible(false);
    m_aggiorna = new QPushButton(QStringLiteral("Aggiorna tabelle"), this);
    m_aggiorna->setObjectName(QStringLiteral("cmdAggiornaTabelle"));
    m_aggiorna->setToolTip(
        QStringLiteral("Scarica dalla piattaforma le tabelle dei luoghi, dei documenti, dei veicoli e dei "
                       "pagamenti"));

    auto *alto = new QHBoxLayout;
    alto->addWidget(new QLabel(QStringLiteral("Elenco:"), this));
    alto->addWidget(m_filtro);
    alto->addStretch(1);
    alto->addWidget(new QLabel(QStringLiteral("Giorno:"), this));
    alto->addWidget(m_giorno);
    alto->addWidget(m_stampa);
    auto *basso = new QHBoxLayout;
    basso->addWidget(m_tabelle);
    basso->addWidget(m_aggiorna);
    basso->addWidget(m_barra, 1);
    basso->addWidget(m_codici);
    basso->addWidget(m_controlla);
    basso->addWidget(m_invia);
    basso->addWidget(m_chiudi);
    auto *main = new QVBoxLayout(this);
    main->addLayout(alto);
    main->addWidget(m_grid, 1);
    main->addWidget(m_esito);
    main->addLayout(basso);

    // Both jobs belong to the dialog. The operator's name is read once here and signs every
    // sending made from this window.
    m_comunicazione = new Comunicazione(db(), operatore(), this);
    m_aggiornaTabelle = new AggiornaTabelle(db(), this);

    // Changing the filter reloads the grid. Changing the selection only updates the buttons.
    connect(m_filtro, &QComboBox::currentIndexChanged, this, [this] { ricarica(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { abilita(); });
    connect(m_invia, &QPushButton::clicked, this, &Comunicazioni::invia);
    connect(m_controlla, &QPushButton::clicked, this, &Comunicazioni::controlla);
    connect(m_stampa, &QPushButton::clicked, this, &Comunicazioni::stampa);
    connect(m_chiudi, &QPushButton::clicked, this, &Comunicazioni::reject);
    connect(m_aggiorna, &QPushButton::clicked, this, &Comunicazioni::aggiornaTabelle);
    connect(m_codici, &QPushButton::clicked, this, &Comunicazioni::indicaCodici);
    // The table status and the list are both read once when the window opens.
    mostraTabelle();
    ricarica();
}

Comunicazioni::~Comunicazioni() = default;

void Comunicazioni::setAttesa(int millisecondi)
{
    m_comunicazione->setAttesa(millisecondi);
    m_aggiornaTabelle->setAttesa(millisecondi);
}

Elenco Comunicazioni::elenco() const
{
    // The cast relies on the combo's three items being in the same order as Elenco's values.
    return static_cast<Elenco>(m_filtro->currentIndex());
}

// Setting a different index emits currentIndexChanged, which reloads. The same index emits
// nothing, so the reload is done directly.
void Comunicazioni::mostra(Elenco elenco)
{
    if (m_filtro->currentIndex() == int(elenco))
        ricarica();
    else
        m_filtro->setCurrentIndex(int(elenco));
}

// On a read error the message is shown and the empty list still fills the grid, so stale rows are
// cleared.
void Comunicazioni::ricarica()
{
    QList<VoceInvio> voci;
    try {
        voci = elencoInvii(db(), elenco());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("IMPOSSIBILE LEGGERE LE COMUNICAZIONI:\n") + e.description());
    }
    // In the Inviate list the column always shows the receipt. In the other lists, refused
    // contracts show the platform's message instead.
    const bool rifiutate = elenco() != Elenco::Inviate;
    std::vector<QString> testi;
    testi.reserve(size_t(voci.size()) * NumColonne);
    for (const VoceInvio &v : voci) {
        const bool conMessaggio = rifiutate && v.stato == QLatin1String("rifiutato");
        testi.push_back(QString::number(v.idNoleggio));
        testi.push_back(uscita(v.uscita));
        testi.push_back(v.cliente);
        testi.push_back(v.targa);
        testi.push_back(statoLeggibile(v));
        testi.push_back(conMessaggio ? v.messaggio : v.transazione);
        testi.push_back(inviatoIl(v.inviatoIl));
        testi.push_back(v.operatore);
    }
    // `testi` is row by row, with NumColonne texts per row. abilita follows because the rows, and
    // with them the selection, changed.
    m_grid->grid()->fill(int(voci.size()), NumColonne, std::move(testi));
    abilita();
}

// Rows are matched by the number in ColNumero. Ids not in the grid are ignored, and the old
// selection is replaced, so an empty list clears it.
void Comunicazioni::selezionaContratti(const QList<qint64> &ids)
{
    const QSet<qint64> cercati(ids.begin(), ids.end());
    QItemSelection selezione;
    auto *model = m_grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        if (cercati.contains(m_grid->grid()->text(r, ColNumero).toLongLong()))
            selezione.select(model->index(r, 0), model->index(r, NumColonne - 1));
    m_grid->selectionModel()->select(selezione, QItemSelectionModel::ClearAndSelect);
}

// A cell that is not a number reads as 0.
QList<qint64> Comunicazioni::contrattiSelezionati() const
{
    QList<qint64> ids;
    for (int r : m_grid->selectedGridRows())
        ids << m_grid->textMatrix(r, ColNumero).toLongLong();
    return ids;
}

// While a job runs, every control that could start another job or close the window is off. The
// codes button's visibility depends only on whether unrecognised texts remain.
void Comunicazioni::abilita()
{
    const bool scelti = m_grid->selectionModel()->hasSelection();
    m_invia->setEnabled(!m_occupato && scelti);
    m_controlla->setEnabled(!m_occupato && scelti);
    m_filtro->setEnabled(!m_occupato);
    m_stampa->setEnabled(!m_occupato);
    m_chiudi->setEnabled(!m_occupato);
    m_aggiorna->setEnabled(!m_occupato);
    m_codici->setVisible(!m_ignoti.isEmpty());
    m_codici->setEnabled(!m_occupato);
}

// Texts are kept once per table and per text, compared with whitespace simplified and in upper
// case. For example, " roma " and "ROMA" in the same table give one entry (the first one seen),
// while the same text in another table stays separate.
QList<TestoIgnoto> testiIgnoti(const RisultatoComunicazione &r)
{
    QList<TestoIgnoto> out;
    QSet<QString> visti;
    for (const EsitoContratto &e : r.esiti)
        for (const TestoIgnoto &t : e.ignoti) {
            const QString chiave =
                QString::number(t.tabella) + QLatin1Char('|') + t.testo.simplified().toUpper();
            if (!visti.contains(chiave)) {
                visti.insert(chiave);
                out << t;
            }
        }
    return out;
}

// Each text answered is removed. The loop stops at the first one indicaCodice returns false for,
// which leaves it and the rest for the next press.
void Comunicazioni::indicaCodici()
{
    while (!m_ignoti.isEmpty() && !m_occupato) {
        if (!indicaCodice(this, db(), m_ignoti.first()))
            break;
        m_ignoti.removeFirst();
    }
    abilita();
}

// Finds the oldest download time among the four tables and collects those never downloaded. With
// none downloaded it says so; with some missing it names them; otherwise it gives the oldest time.
void Comunicazioni::mostraTabelle()
{
    QDateTime piuVecchia;
    QStringList mancanti;
    try {
        for (int t : {TipiPagamento, Luoghi, TipiVeicolo, TipiDocumento}) {
            const QDateTime presa = tabellaPresaIl(db(), t);
            if (!presa.isValid())
                mancanti << nomeTabella(t);
            else if (!piuVecchia.isValid() || presa < piuVecchia)
                piuVecchia = presa;
        }
    } catch (const data::EngineError &e) {
        m_tabelle->setText(QStringLiteral("Tabelle Ca.R.G.O.S. non leggibili: ") + e.description());
        return;
    }
    if (!piuVecchia.isValid())
        m_tabelle->setText(QStringLiteral("Tabelle Ca.R.G.O.S. mai scaricate: premere Aggiorna tabelle"));
    else if (!mancanti.isEmpty())
        m_tabelle->setText(QStringLiteral("Tabelle Ca.R.G.O.S. incomplete (mancano: %1): premere Aggiorna "
                                          "tabelle")
                               .arg(mancanti.join(QStringLiteral(", "))));
    else
        m_tabelle->setText(QStringLiteral("Tabelle Ca.R.G.O.S. del %1")
                               .arg(piuVecchia.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
}

// The busy flag is cleared only in tabelleAggiornate, when the job calls back.
void Comunicazioni::aggiornaTabelle()
{
    if (m_occupato)
        return;
    m_occupato = true;
    abilita();
    m_esito->setText(QStringLiteral("Aggiornamento delle tabelle in corso..."));
    m_aggiornaTabelle->avvia([this](const EsitoTabelle &e) { tabelleAggiornate(e); });
}

// Table dates are read again, so the label shows what was just downloaded.
void Comunicazioni::tabelleAggiornate(const EsitoTabelle &e)
{
    m_occupato = false;
    mostraTabelle();
    abilita();
    const QString testo = descrizioneTabelle(e);
    m_esito->setText(testo);
    if (e.errore.isEmpty())
        ui::MessageBox::information(this, kTitolo, testo);
    else
        ui::MessageBox::warning(this, kTitolo, testo);
}

void Comunicazioni::invia()
{
    esegui(true);
}

void Comunicazioni::controlla()
{
    esegui(false);
}

// The range starts at the number selected, but the progress callback resets it to the client's
// total. That total counts only the records actually sent, without the incomplete ones.
void Comunicazioni::esegui(bool invio)
{
    const QList<qint64> ids = contrattiSelezionati();
    if (m_occupato || ids.isEmpty())
        return;
    m_occupato = true;
    abilita();
    m_barra->setRange(0, int(ids.size()));
    m_barra->setValue(0);
    m_esito->setText(invio ? QStringLiteral("Invio in corso...") : QStringLiteral("Controllo in corso..."));
    auto progresso = [this](int fatti, int totale) {
        m_barra->setRange(0, totale);
        m_barra->setValue(fatti);
    };
    // Captures `this`; reject keeps the dialog open while an answer is pending.
    auto fatto = [this, invio](const RisultatoComunicazione &r) { concluso(invio, r); };
    if (invio)
        m_comunicazione->invia(ids, progresso, fatto);
    else
        m_comunicazione->controlla(ids, progresso, fatto);
}

void Comunicazioni::concluso(bool invio, const RisultatoComunicazione &r)
{
    m_occupato = false;
    // Replaced by the new outcome's texts even when empty, which hides the codes button.
    m_ignoti = testiIgnoti(r);
    const QString testo = descrizioneEsito(r, invio);
    // The counts; the contracts one by one are in the message and in the lists.
    QStringList riepilogo;
    // The label keeps the error and the counts. The full text, with each contract, goes to the
    // message box.
    for (const QString &riga : testo.split(QLatin1Char('\n'))) {
        if (riga.startsWith(QLatin1String("Contratto ")))
            break;
        riepilogo << riga;
    }
    m_esito->setText(riepilogo.join(QLatin1Char('\n')));
    // Only a sending changes the stored states. After the reload, contracts no longer in the
    // current list simply are not selected.
    if (invio) {
        // Those still to be sent stay selected, so that a second press retries them.
        QList<qint64> restano;
        for (const EsitoContratto &e : r.esiti)
            if (e.stato != EsitoContratto::Stato::Inviato)
                restano << e.idNoleggio;
        ricarica();
        selezionaContratti(restano);
    }
    abilita();
    // Warns on any call error or any contract not accepted; for example, 4 accepted out of 5 is a
    // warning. A check that passes for all of them gets a single sentence instead of counts.
    if (!r.errore.isEmpty() || r.quanti(EsitoContratto::Stato::Inviato) != r.esiti.size())
        ui::MessageBox::warning(this, kTitolo, testo);
    else if (invio)
        ui::MessageBox::information(this, kTitolo, testo);
    else
        ui::MessageBox::information(
            this, kTitolo, QStringLiteral("La piattaforma accetterebbe tutti i contratti selezionati."));
}

void Comunicazioni::stampa()
{
    // Lists the contracts sent on the chosen day, as returned by inviatiIl.
    const QDate giorno = m_giorno->date();
    QList<VoceInvio> voci;
    try {
        voci = inviatiIl(db(), giorno);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("IMPOSSIBILE LEGGERE LE COMUNICAZIONI:\n") + e.description());
        return;
    }
    if (voci.isEmpty()) {
        ui::MessageBox::information(this, kTitolo,
                                    QStringLiteral("Nessun contratto comunicato il %1.")
                                        .arg(giorno.toString(QStringLiteral("dd/MM/yyyy"))));
        return;
    }
    platform::report::Report r;
    r.layout.title = QStringLiteral("Contratti comunicati alla Polizia di Stato (Ca.R.G.O.S.) il %1")
                         .arg(giorno.toString(QStringLiteral("dd/MM/yyyy")));
    r.layout.landscape = true;
    r.layout.fontSize = 8;
    // Seven relative widths, one per heading column.
    r.layout.widths = {1, 1.2, 3, 1.2, 3.2, 1, 1.5};
    r.heading =
        QStringList{QStringLiteral("N. Contratto"), QStringLiteral("Uscita"),   QStringLiteral("Cliente"),
                    QStringLiteral("Targa"),        QStringLiteral("Ricevuta"), QStringLiteral("Ora"),
                    QStringLiteral("Operatore")};
    r.layout.headingColumns = r.heading;
    r.layout.detailColumns = r.heading;
    for (const VoceInvio &v : voci)
        r.rows << QStringList{
            QString::number(v.idNoleggio), uscita(v.uscita), v.cliente, v.targa, v.transazione,
            v.inviatoIl.mid(11, 5),        v.operatore};
    platform::report::PreviewHooks hooks;
    hooks.percorsoPdf = [this] {
        return ui::FileDialog::getSaveFileName(this, QStringLiteral("Esporta in PDF"), QString(),
                                               QStringLiteral("File PDF (*.pdf)"));
    };
    hooks.errore = [this](const QString &message) { ui::MessageBox::critical(this, kTitolo, message); };
    platform::report::anteprima(this, r, kTitolo, hooks);
}

// QDialog's Escape key also goes through reject, so a pending answer blocks closing by either
// route.
void Comunicazioni::reject()
{
    // An answer on its way is kept only while the window lives.
    if (m_occupato)
        return;
    QDialog::reject();
}

// The Comunicazione lives on the stack, and the local event loop keeps it alive until `fatto` has
// run. `fatto` comes only after invia returns, so the loop is normally entered.
void comunicaContratto(QWidget *parent, const data::Database &db, qint64 idNoleggio)
{
    Comunicazione c(db, operatore());
    // A 0..0 range shows a busy indicator. With no cancel button, the wait ends only when the
    // answer arrives.
    QProgressDialog attesa(QStringLiteral("Comunicazione del contratto %1 in corso...").arg(idNoleggio),
                           QString(), 0, 0, parent);
    attesa.setObjectName(QStringLiteral("attesaComunicazione"));
    attesa.setWindowTitle(kTitolo);
    attesa.setWindowModality(Qt::WindowModal);
    attesa.setMinimumDuration(0);
    attesa.setCancelButton(nullptr);
    std::optional<RisultatoComunicazione> esito;
    QEventLoop ciclo;
    c.invia({idNoleggio}, {}, [&](const RisultatoComunicazione &r) {
        esito = r;
        ciclo.quit();
    });
    attesa.show();
    if (!esito)
        ciclo.exec();
    attesa.close();

    // value(0) gives a default entry if `esiti` is empty.
    const EsitoContratto e = esito->esiti.value(0);
    switch (e.stato) {
    case EsitoContratto::Stato::Inviato:
        ui::MessageBox::information(parent, kTitolo,
                                    QStringLiteral("Contratto %1 comunicato alla Polizia di Stato.\n"
                                                   "Ricevuta (transazione): %2")
                                        .arg(idNoleggio)
                                        .arg(e.transazione));
        return;
    case EsitoContratto::Stato::Rifiutato:
        ui::MessageBox::warning(parent, kTitolo,
                                QStringLiteral("La piattaforma ha rifiutato il contratto %1:\n%2")
                                    .arg(idNoleggio)
                                    .arg(e.messaggi.join(QLatin1Char('\n'))));
        return;
    case EsitoContratto::Stato::Incompleto: {
        const QString testo = QStringLiteral("Contratto %1 non inviato: i dati non sono completi.\n- %2")
                                  .arg(idNoleggio)
                                  .arg(e.messaggi.join(QStringLiteral("\n- ")));
        const QList<TestoIgnoto> ignoti = testiIgnoti(*esito);
        if (ignoti.isEmpty()) {
            ui::MessageBox::warning(parent, kTitolo, testo);
            return;
        }
        // Offers to code the unrecognised texts now, stopping at the first one the operator does
        // not complete.
        if (ui::MessageBox::question(parent, kTitolo,
                                     testo + QStringLiteral("\n\nIndicare ora il codice dei testi non "
                                                            "riconosciuti?"),
                                     ui::MessageBox::Warning) != ui::MessageBox::Yes)
            return;
        for (const TestoIgnoto &t : ignoti)
            if (!indicaCodice(parent, db, t))
                break;
        return;
    }
    case EsitoContratto::Stato::NonInviato:
        break;
    }
    // Joins the call error with the contract's own messages, leaving out empty and repeated ones.
    QStringList motivi;
    if (!esito->errore.isEmpty())
        motivi << esito->errore;
    for (const QString &m : e.messaggi)
        if (!m.isEmpty() && !motivi.contains(m))
            motivi << m;
    ui::MessageBox::critical(parent, kTitolo,
                             QStringLiteral("Contratto %1 non inviato.\n").arg(idNoleggio) +
                                 motivi.join(QLatin1Char('\n')));
}

// A read error is reported and nothing is offered. An already communicated contract passes
// silently.
void avvisoConsegna(QWidget *parent, const data::Database &db, qint64 idNoleggio)
{
    VoceInvio v;
    try {
        v = statoInvio(db, idNoleggio);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(parent, kTitolo,
                                 QStringLiteral("IMPOSSIBILE LEGGERE LA COMUNICAZIONE:\n") + e.description());
        return;
    }
    if (comunicato(v))
        return;
    if (ui::MessageBox::question(
            parent, kTitolo,
            QStringLiteral("Comunicazione Ca.R.G.O.S. non ancora inviata per il contratto "
                           "%1.\nComunicarlo ora, prima della consegna del veicolo?")
                .arg(idNoleggio),
            ui::MessageBox::Warning) == ui::MessageBox::Yes)
        comunicaContratto(parent, db, idNoleggio);
}

} // namespace police
