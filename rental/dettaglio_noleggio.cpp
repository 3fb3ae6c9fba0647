#include "rental/dettaglio_noleggio.h"

#include "data/database.h"
#include "data/format.h"
#include "data/money.h"
#include "rental/comunicazione_polizia.h"
#include "rental/contract_invoice.h"
#include "rental/contract_store.h"
#include "rental/dettaglio_noleggio_p.h"
#include "rental/fattura_contratto.h"
#include "rental/pricing.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"
#include "ui/routines.h"

#include <QDateTime>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace rental {

namespace {

namespace f = data::fmt;
using MB = ui::MessageBox;

const QString &kTitolo = kTitoloDettaglio;
const QString &kSenzaId = kSenzaIdNoleggio;

// The focus colours: light yellow for every box, light green for the agreed return while the window
// extends a contract (the one box the operator came to change).
QColor gialloFocus()
{
    return ui::vbColor(0xC0FFFF);
}
QColor verdeFocus()
{
    return ui::vbColor(0xC0FFC0);
}

Modo modoStore(Dettaglio_noleggio::Mode m)
{
    switch (m) {
    case Dettaglio_noleggio::Mode::Uscita:
        return Modo::Uscita;
    case Dettaglio_noleggio::Mode::Consegna:
        return Modo::Consegna;
    case Dettaglio_noleggio::Mode::Prolungamento:
        return Modo::Prolungamento;
    }
    return Modo::Uscita;
}

bool isEnter(const QKeyEvent *k)
{
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

bool isCifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The return frame's boxes still show the engine's empty date for a contract not yet returned.
bool mostraDataVuota(const QString &t)
{
    const QString s = t.trimmed();
    return s == QLatin1String("0.00.00") || s == QLatin1String("00.00.00");
}

// The caption of a money box of the price frame, as the refusals name it.
QString nomeImporto(const QWidget *box)
{
    static const QHash<QString, QString> nomi{
        {QStringLiteral("Text2(0)"), QStringLiteral("Tariffa Noleggio")},
        {QStringLiteral("Text2(2)"), QStringLiteral("Spese Acces.")},
        {QStringLiteral("Text2(5)"), QStringLiteral("Eventuale Caparra")},
        {QStringLiteral("Text2(6)"), QStringLiteral("Saldo alla Riconsegna")},
        {QStringLiteral("Text2(7)"), QStringLiteral("Deposito Cauzionale")},
    };
    return nomi.value(box->objectName(), box->objectName());
}

} // namespace

// --- the boxes as texts ---

Modulo Dettaglio_noleggio::Impl::modulo() const
{
    Modulo m;
    m.dataUscita = text1[0]->text();
    m.oraUscita = text1[1]->text();
    m.kmIniziali = text1[2]->text();
    m.rientroPattuito = text1[3]->text();
    m.dataRientro = text1[4]->text();
    m.oraRientro = text1[5]->text();
    m.kmFinali = text1[6]->text();
    m.kmPercorsi = text1[7]->text();
    m.dichiaro = dichiaro->toPlainText();
    m.serbatoio = text1[9]->text();
    m.tariffa = text2[0]->text();
    m.giorni = text2[1]->text();
    m.spese = text2[2]->text();
    m.totale = text2[3]->text();
    m.pagamento = text2[4]->text();
    m.caparra = text2[5]->text();
    m.saldo = text2[6]->text();
    m.deposito = text2[7]->text();
    m.il = text2[8]->text();
    m.mezzo = text2[9]->text();
    m.luogoRitiro = text2[10]->text();
    m.luogoRiconsegna = text2[11]->text();
    m.kmEccedenza = text3[0]->text();
    m.franchigiaRca = text3[1]->text();
    m.franchigiaCasco = text3[2]->text();
    m.franchigiaFurto = text3[3]->text();
    m.kmInclusi = text3[4]->text();
    return m;
}

// The boxes outside the return frame that differ from what the stored contract showed, by caption.
QStringList Dettaglio_noleggio::Impl::caselleCambiate() const
{
    const Modulo ora = modulo();
    const std::pair<QString Modulo::*, const char *> caselle[] = {
        {&Modulo::dataUscita, "Data Uscita"},
        {&Modulo::oraUscita, "Ora Uscita"},
        {&Modulo::kmIniziali, "Km Iniziali"},
        {&Modulo::rientroPattuito, "Data e Ora Rient. Patt"},
        {&Modulo::serbatoio, "Serbat. Uscita (1/4)"},
        {&Modulo::tariffa, "Tariffa Noleggio"},
        {&Modulo::giorni, "Per Giorni/Ore"},
        {&Modulo::spese, "Spese Acces."},
        {&Modulo::totale, "Totale Complessivo"},
        {&Modulo::pagamento, "Mod. Pagamento"},
        {&Modulo::caparra, "Eventuale Caparra"},
        {&Modulo::saldo, "Saldo alla Riconsegna"},
        {&Modulo::deposito, "Deposito Cauzionale"},
        {&Modulo::il, "il"},
        {&Modulo::mezzo, "Mezzo"},
        {&Modulo::luogoRitiro, "Luogo Ritiro"},
        {&Modulo::luogoRiconsegna, "Luogo di Riconsegna"},
        {&Modulo::kmEccedenza, "KM in eccedenza"},
        {&Modulo::franchigiaRca, "Franchigia RCA"},
        {&Modulo::franchigiaCasco, "Franchigia Casco"},
        {&Modulo::franchigiaFurto, "Franchigia Furto"},
        {&Modulo::kmInclusi, "Km inclusi al giorno"},
    };
    QStringList out;
    for (const auto &[campo, nome] : caselle)
        if ((ora.*campo).trimmed() != (aperto.*campo).trimmed())
            out << QLatin1Char('"') + QString::fromUtf8(nome) + QLatin1Char('"');
    return out;
}

void Dettaglio_noleggio::Impl::mostra(const Modulo &m)
{
    text1[0]->setText(m.dataUscita);
    text1[1]->setText(m.oraUscita);
    text1[2]->setText(m.kmIniziali);
    text1[3]->setText(m.rientroPattuito);
    text1[4]->setText(m.dataRientro);
    text1[5]->setText(m.oraRientro);
    text1[6]->setText(m.kmFinali);
    text1[7]->setText(m.kmPercorsi);
    dichiaro->setPlainText(m.dichiaro);
    text1[9]->setText(m.serbatoio);
    text2[0]->setText(m.tariffa);
    text2[1]->setText(m.giorni);
    text2[2]->setText(m.spese);
    text2[3]->setText(m.totale);
    text2[4]->setText(m.pagamento);
    text2[5]->setText(m.caparra);
    text2[6]->setText(m.saldo);
    text2[7]->setText(m.deposito);
    text2[8]->setText(m.il);
    text2[9]->setText(m.mezzo);
    text2[10]->setText(m.luogoRitiro);
    text2[11]->setText(m.luogoRiconsegna);
    text3[0]->setText(m.kmEccedenza);
    text3[1]->setText(m.franchigiaRca);
    text3[2]->setText(m.franchigiaCasco);
    text3[3]->setText(m.franchigiaFurto);
    text3[4]->setText(m.kmInclusi);
}

// --- activation: buttons and return frame by mode, the vehicle's extras ---

void Dettaglio_noleggio::Impl::attivazione()
{
    const bool salvato = idNoleggio != 0;
    bool rientroAttivo = salvato;
    bool consegnaVisibile = salvato;
    QString didascalia = salvato ? QStringLiteral("Risalva") : QStringLiteral("Salva");
    if (mode == Mode::Prolungamento) {
        consegnaVisibile = false;
        rientroAttivo = false;
        didascalia = QStringLiteral("Salva");
    } else if (mode == Mode::Consegna) {
        consegnaVisibile = true;
        rientroAttivo = true;
    }
    salva->setText(didascalia);
    consegna->setVisible(consegnaVisibile);
    for (int i = 4; i <= 7; ++i)
        text1[i]->setEnabled(rientroAttivo);
    dichiaro->setEnabled(rientroAttivo);
    oggi->setEnabled(rientroAttivo);
    adesso->setEnabled(rientroAttivo);
    calRientro->setEnabled(rientroAttivo);
    // A closed contract is shown, never changed: neither saved again nor returned twice.
    const bool scrivibile = caricato && !chiuso;
    salva->setEnabled(scrivibile);
    consegna->setEnabled(scrivibile);
    // A new contract takes the vehicle's extras as they are today; a saved one (and its extension)
    // keeps the allowance, rates and deductibles it was made with.
    if (!salvato && mode == Mode::Uscita)
        q->leggi_franchige();
    aggiornaFattura();
}

// A returned contract can be invoiced from here; the mark tells it has been already.
void Dettaglio_noleggio::Impl::aggiornaFattura()
{
    const bool restituito = caricato && chiuso && idNoleggio != 0 && mode == Mode::Consegna;
    fattura->setVisible(restituito);
    fatturato->setVisible(restituito && contrattoFatturato(data::Database::shared(), idNoleggio));
    comunica->setVisible(caricato && idNoleggio != 0 && static_cast<bool>(polizia::comunica()));
}

// --- refusals: the message, then the focus back on the box at fault ---

void Dettaglio_noleggio::Impl::rifiutaIn(QWidget *target, const QString &message, const QString &title,
                                         MB::Icon icon)
{
    const bool prima = rifiutando;
    rifiutando = true;
    if (icon == MB::Critical)
        MB::critical(q, title, message);
    else
        MB::warning(q, title, message);
    if (target && target->isEnabled()) {
        target->setFocus(Qt::OtherFocusReason);
        if (auto *e = qobject_cast<QLineEdit *>(target))
            e->selectAll();
    }
    rifiutando = prima;
}

void Dettaglio_noleggio::Impl::rifiuta(const QString &message, const QString &boxName, const QString &title,
                                       MB::Icon icon)
{
    QWidget *target = boxName.isEmpty() ? nullptr : q->findChild<QWidget *>(boxName);
    rifiutaIn(target, message, title, icon);
}

// --- the total ---

bool Dettaglio_noleggio::Impl::ricalcolaTotale(bool silenzioso)
{
    const Prezzo p =
        rental::calcolaTotale(text2[1]->text(), text2[0]->text(), text2[2]->text(), text2[5]->text());
    if (!p.totale) {
        if (!silenzioso)
            rifiuta(p.messaggio, p.box);
        return false;
    }
    text2[3]->setText(p.totale->toItalian());
    return true;
}

// --- leaving a box ---

void Dettaglio_noleggio::Impl::lasciato(QWidget *w)
{
    auto *b = qobject_cast<QLineEdit *>(w);
    if (!b)
        return;
    if (b == text1[0] || b == text1[1] || b == text1[2]) {
        const QString t = f::inizialiMaiuscole(b->text());
        if (t != b->text())
            b->setText(t);
        if (b == text1[0])
            rifiutaDataAnteriore(b, f::parseDate(t), QStringLiteral("LA DATA DI USCITA"));
        return;
    }
    if (b == text1[3]) {
        const QString t = b->text().trimmed();
        if (t.isEmpty())
            return;
        const QDateTime dt = f::parseDateTime(t);
        if (!dt.isValid()) {
            rifiutaIn(b, QStringLiteral("ATTENZIONE!! LA DATA E ORA DI RIENTRO PATTUITO NON E' VALIDA "
                                        "(GG/MM/AAAA HH:MM)"));
            return;
        }
        b->setText(f::formatDateTime(dt));
        if (rifiutaDataAnteriore(b, dt.date(), QStringLiteral("LA DATA DI RIENTRO PATTUITO")))
            return;
        q->giorni_noleggio();
        return;
    }
    if (b == text1[4]) {
        const QString t = b->text().trimmed();
        if (t.isEmpty() || mostraDataVuota(t))
            return;
        // controllaData shows its own message and puts the focus back itself.
        rifiutando = true;
        const bool valida = ui::controllaDataTesto(b);
        rifiutando = false;
        if (valida && !f::parseDate(t).isValid())
            rifiutaIn(b,
                      QStringLiteral("ATTENZIONE!! LA DATA DI RIENTRO EFFETTIVO NON E' VALIDA (GG/MM/AAAA)"));
        else if (valida)
            rifiutaDataAnteriore(b, f::parseDate(t), QStringLiteral("LA DATA DI RIENTRO EFFETTIVO"));
        return;
    }
    if (b == text2[8]) {
        rifiutaDataAnteriore(b, f::parseDate(b->text()), QStringLiteral("LA DATA DEL DEPOSITO"));
        return;
    }
    if (b == text1[5]) {
        const QString t = b->text().trimmed();
        if (t.isEmpty() || mostraDataVuota(t))
            return;
        const QTime ora = f::parseTime(t);
        if (!ora.isValid()) {
            rifiutaIn(b, QStringLiteral("ATTENZIONE!! L'ORA DI RIENTRO EFFETTIVO NON E' VALIDA (HH:MM)"));
            return;
        }
        b->setText(f::formatTime(ora));
        return;
    }
    if (b == text1[6]) {
        const auto finali = leggiKm(b->text());
        const auto iniziali = leggiKm(text1[2]->text());
        if (!finali) {
            rifiutaIn(b, QStringLiteral("ATTENZIONE!! \"Km Finali\" DEVE ESSERE UN NUMERO INTERO"));
            return;
        }
        if (*finali == 0 || !iniziali)
            return;
        if (!kmFinaliAccettabili(*iniziali, *finali)) {
            rifiutaIn(b, messaggioKmFinali());
            return;
        }
        text1[7]->setText(testoKm(*finali - *iniziali));
        mostraEccedenza(true);
        return;
    }
    if (b == text1[9]) {
        if (!serbatoioValido(b->text()))
            rifiutaIn(b, messaggioSerbatoio(), titoloSerbatoio(), MB::Critical);
        return;
    }
    if (b == text2[10]) {
        const QString t = f::inizialiMaiuscole(b->text());
        b->setText(t);
        text2[11]->setText(t);
        return;
    }
    if (b == text2[1]) {
        // New days price the rental anew; a tariff still to be typed is asked for when its box is left.
        ricalcolaTotale(true);
        return;
    }
    if (b == text2[3]) {
        const QString t = b->text().trimmed();
        const auto v = data::Money::parse(t);
        if (!v) {
            rifiutaIn(b, QStringLiteral(
                             "ATTENZIONE!! \"Totale Complessivo\" NON E' UN IMPORTO VALIDO (ES. 1.250,00)"));
            return;
        }
        if (!t.isEmpty())
            b->setText(v->toItalian());
        return;
    }
    if (b == text2[0] || b == text2[2] || b == text2[5] || b == text2[6] || b == text2[7]) {
        if (text2[5]->text().trimmed().isEmpty())
            text2[5]->setText(QStringLiteral("0,00"));
        const QString t = b->text().trimmed();
        if (!t.isEmpty()) {
            const auto v = data::Money::parse(t);
            if (!v) {
                rifiutaIn(b, QStringLiteral("ATTENZIONE!! \"%1\" NON E' UN IMPORTO VALIDO (ES. 1.250,00)")
                                 .arg(nomeImporto(b)));
                return;
            }
            b->setText(v->toItalian());
        }
        ricalcolaTotale(false);
        return;
    }
}

bool Dettaglio_noleggio::Impl::rifiutaDataAnteriore(QLineEdit *box, const QDate &data, const QString &quale)
{
    // An unreadable date is the save's to refuse; here only a real date before 1900.
    if (!data.isValid() || dataContrattoAccettabile(data))
        return false;
    rifiutaIn(box, messaggioDataAnteriore(quale));
    return true;
}

// --- excess kilometres at the return ---

void Dettaglio_noleggio::Impl::mostraEccedenza(bool proponi)
{
    addebita->setEnabled(false);
    addebitoProposto = {};
    const auto finali = leggiKm(text1[6]->text());
    const auto iniziali = leggiKm(text1[2]->text());
    const auto percorsi = finali && iniziali ? calcolaKmPercorsi(*iniziali, *finali) : std::nullopt;
    if (!percorsi || mode != Mode::Consegna) {
        eccedenza->clear();
        return;
    }
    std::optional<qint64> inclusi;
    if (!text3[4]->text().trimmed().isEmpty())
        inclusi = leggiKm(text3[4]->text());
    // Unreadable days or tariff count as nothing included and a tariff that is not one: the
    // calculation then says which box is wrong, as the total does.
    const qint64 giorni = giorniInteri(text2[1]->text()).value_or(0);
    const data::Money tariffa = data::Money::parse(text2[0]->text()).value_or(data::Money::fromUnits(-1));
    const Eccedenza e = eccedenzaKm(*percorsi, inclusi, giorni, text3[0]->text(), tariffa);
    if (!e.ok()) {
        eccedenza->setText(e.messaggio);
        if (proponi)
            rifiuta(e.messaggio, e.box);
        return;
    }
    addebitoProposto = e.addebito;
    // A charge already in the extras is not added again: the button only offers to put a different
    // charge (a corrected reading) in its place.
    const data::Money inSpese = addebitoKm.value_or(data::Money());
    QString testo = testoEccedenza(e);
    if (addebitoKm)
        testo += e.addebito == inSpese ? QStringLiteral("   (aggiunto a Spese Acces.)")
                                       : QStringLiteral("   (in Spese Acces.: %1)").arg(inSpese.toCurrency());
    eccedenza->setText(testo);
    addebita->setText(addebitoKm ? QStringLiteral("Sostituisci in Spese Acces.")
                                 : QStringLiteral("Aggiungi a Spese Acces."));
    addebita->setEnabled(proponi && !chiuso && e.addebito != inSpese);
}

void Dettaglio_noleggio::Impl::confermaEccedenza()
{
    const auto spese = data::Money::parse(text2[2]->text());
    if (!spese) {
        rifiuta(QStringLiteral("ATTENZIONE!! LE SPESE ACCESSORIE NON SONO UN IMPORTO VALIDO (ES. 1.250,00)"),
                text2[2]->objectName());
        return;
    }
    // The charge already there, if any, makes room for the new one.
    const data::Money inSpese = addebitoKm.value_or(data::Money());
    text2[2]->setText((*spese - inSpese + addebitoProposto).toItalian());
    ricalcolaTotale(false);
    addebitoKm = addebitoProposto;
    addebitoDaSalvare = true;
    mostraEccedenza(false);
}

// --- keys ---

// Returns true when the key is swallowed.
bool Dettaglio_noleggio::Impl::tasto(QWidget *w, QKeyEvent *k)
{
    if (w == dichiaro) {
        // The declaration follows the other boxes: Enter moves on.
        if (isEnter(k)) {
            q->focusNextChild();
            return true;
        }
        return false;
    }
    // The fuel box: Delete empties it (a digit typed fills it, see textEdited).
    if (w == text1[9] && k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
        text1[9]->clear();
        return true;
    }
    return false;
}

void Dettaglio_noleggio::Impl::aggiornaLampeggio()
{
    QPalette p = label8->palette();
    p.setColor(QPalette::WindowText, lampeggioGiallo ? QColor(Qt::yellow) : ui::vbColor(0x808000));
    label8->setPalette(p);
}

// --- the window ---

Dettaglio_noleggio::Dettaglio_noleggio(QWidget *parent) : QDialog(parent), d(new Impl)
{
    d->q = this;
    d->costruisci();

    // --- box behaviours ---
    for (QLineEdit *b : findChildren<QLineEdit *>()) {
        ui::enterComeTab(b);
        if (b != d->text1[3])
            ui::coloraFocus(b, gialloFocus());
        b->installEventFilter(this);
    }
    // The agreed return is the box an extension comes to change: it stands out in green then.
    ui::coloraFocus(d->text1[3],
                    [this] { return d->mode == Mode::Prolungamento ? verdeFocus() : gialloFocus(); });
    ui::coloraFocus(d->dichiaro, gialloFocus());
    ui::lunghezzaMassima(d->dichiaro, 255);
    d->dichiaro->installEventFilter(this);
    for (int i : {2, 6, 7, 9})
        ui::soloCifre(d->text1[i]);
    ui::casellaData(d->text1[0], ui::TastiData::Liberi);
    ui::casellaData(d->text1[3], ui::TastiData::DataOra);
    ui::casellaData(d->text1[4], ui::TastiData::Liberi);
    // A second comma is let through: controllaImporto, run on every change, says what is wrong.
    for (int i : {0, 1, 2, 3, 5, 6, 7})
        ui::casellaImporto(d->text2[i], {ui::PuntoImporto::Accetta, false, {}});
    ui::soloCifre(d->text3[4]);
    for (QLineEdit *b : {d->text3[0], d->text3[1], d->text3[2], d->text3[3]})
        ui::casellaImporto(b, {ui::PuntoImporto::Virgola, false, QStringLiteral("%")});
    connect(d->text1[9], &QLineEdit::textEdited, this, [this](const QString &t) {
        // One digit is the whole entry: the quarters follow by themselves.
        if (t.size() == 1 && isCifra(t.at(0))) {
            d->text1[9]->setText(serbatoioDaCifra(t.at(0)));
            d->text1[9]->setCursorPosition(1);
        }
    });
    for (int i : {0, 1, 2, 3, 5, 6, 7}) {
        QLineEdit *b = d->text2[i];
        connect(b, &QLineEdit::textChanged, this,
                [this, b] { ui::controllaImporto(b, d->ultimoAccettato[b]); });
    }

    connect(d->addebita, &QPushButton::clicked, this, [this] { d->confermaEccedenza(); });
    connect(d->salva, &QPushButton::clicked, this, &Dettaglio_noleggio::salva);
    connect(d->consegna, &QPushButton::clicked, this, &Dettaglio_noleggio::consegnaVeicolo);
    connect(d->chiudi, &QPushButton::clicked, this, &Dettaglio_noleggio::reject);
    connect(d->fattura, &QPushButton::clicked, this, [this] {
        fatturaContratto(this, data::Database::shared(), d->idNoleggio);
        d->aggiornaFattura();
    });
    connect(d->comunica, &QPushButton::clicked, this, [this] {
        if (d->idNoleggio != 0 && polizia::comunica())
            polizia::comunica()(this, d->idNoleggio);
    });
    connect(d->oggi, &QPushButton::clicked, this,
            [this] { d->text1[4]->setText(f::formatDate(QDate::currentDate())); });
    connect(d->adesso, &QPushButton::clicked, this,
            [this] { d->text1[5]->setText(f::formatTime(QTime::currentTime())); });
    // A picker writes into this window's boxes itself; once it closes the window is active again, and
    // reads the vehicle's extras as on every activation.
    connect(d->calRientro, &QPushButton::clicked, this, [this] {
        ui::pickers::apriDatePicker(this, 1);
        d->attivazione();
    });
    connect(d->calPattuito, &QPushButton::clicked, this, [this] {
        ui::pickers::apriDatePicker(this, 14);
        d->attivazione();
    });
    connect(d->orologio, &QPushButton::clicked, this, [this] {
        ui::pickers::apriOrologio(this, 3);
        d->attivazione();
    });

    d->lampeggio = new QTimer(this);
    d->lampeggio->setObjectName(QStringLiteral("Timer1"));
    d->lampeggio->setInterval(300);
    connect(d->lampeggio, &QTimer::timeout, this, [this] {
        d->lampeggioGiallo = !d->lampeggioGiallo;
        d->aggiornaLampeggio();
    });

    d->mostra(moduloIniziale(QDateTime::currentDateTime()));
    d->attivazione();
}

Dettaglio_noleggio::~Dettaglio_noleggio()
{
    ui::pickers::unregisterDateHandler(14);
    delete d;
}

void Dettaglio_noleggio::apriNuovo(qint64 idCliente, qint64 idVeicolo, const QString &bannerCliente,
                                   const QString &bannerVeicolo, qint64 kmIniziali)
{
    d->mode = Mode::Uscita;
    d->idNoleggio = 0;
    d->idCliente = idCliente;
    d->idVeicolo = idVeicolo;
    d->idPrenotazione = 0;
    d->chiuso = false;
    d->caricato = true;
    d->conducenti.clear();
    d->addebitoKm.reset();
    d->addebitoDaSalvare = false;
    d->label2->setText(QString::number(idCliente));
    d->label3->setText(QString::number(idVeicolo));
    d->label4->setText(kSenzaId);
    d->bannerCliente->setText(bannerCliente);
    d->bannerVeicolo->setText(bannerVeicolo);
    d->text1[2]->setText(testoKm(kmIniziali));
    d->label8->setText(testoModo(Modo::Uscita));
    d->label8->show();
    d->lampeggio->stop();
    d->attivazione();
}

void Dettaglio_noleggio::apriContratto(qint64 idNoleggio, Mode mode, const QString &bannerCliente,
                                       const QString &bannerVeicolo, const QList<qint64> &conducenti)
{
    // A stored contract is changed, returned or extended; it never leaves again.
    d->mode = mode == Mode::Uscita ? Mode::Consegna : mode;
    d->conducenti = conducenti;
    d->bannerCliente->setText(bannerCliente);
    d->bannerVeicolo->setText(bannerVeicolo);
    d->label8->setText(testoModo(modoStore(d->mode)));
    d->label8->show();

    std::optional<Contratto> c;
    QString problema;
    try {
        c = leggiContratto(data::Database::shared(), idNoleggio);
        if (!c)
            problema =
                QStringLiteral("ATTENZIONE!! IL CONTRATTO NON ESISTE PIU': NESSUNA OPERAZIONE POSSIBILE");
    } catch (const data::EngineError &e) {
        problema = QStringLiteral("IMPOSSIBILE LEGGERE IL CONTRATTO:\r") + e.description();
    }
    if (!c) {
        d->caricato = false;
        d->idNoleggio = 0;
        d->attivazione();
        MB::critical(this, kTitolo, problema);
        return;
    }
    d->caricato = true;
    d->idPrenotazione = 0;
    d->idNoleggio = c->id;
    d->idCliente = c->idCliente;
    d->idVeicolo = c->idVeicolo;
    d->chiuso = !c->isOpen();
    d->addebitoKm = c->addebitoKm;
    d->addebitoDaSalvare = false;
    d->label2->setText(QString::number(c->idCliente));
    d->label3->setText(QString::number(c->idVeicolo));
    d->label4->setText(QString::number(c->id));
    d->mostra(aModulo(*c));
    if (d->mode == Mode::Prolungamento) {
        d->lampeggioGiallo = true;
        d->aggiornaLampeggio();
        d->lampeggio->start();
    } else {
        d->lampeggio->stop();
    }
    d->attivazione();
    d->mostraEccedenza(false);
    d->aperto = d->modulo();
}

void Dettaglio_noleggio::daPrenotazione(qint64 idPrenotazione, const QDateTime &rientroPattuito,
                                        const data::Money &tariffa, const data::Money &deposito,
                                        const QString &luogoRitiro, const QString &luogoRiconsegna)
{
    if (d->mode != Mode::Uscita || d->idNoleggio != 0)
        return;
    d->idPrenotazione = idPrenotazione;
    d->text1[3]->setText(f::formatDateTime(rientroPattuito));
    d->text2[0]->setText(tariffa.toItalian());
    d->text2[7]->setText(deposito.toItalian());
    d->text2[10]->setText(luogoRitiro);
    d->text2[11]->setText(luogoRiconsegna);
    giorni_noleggio();
}

qint64 Dettaglio_noleggio::idPrenotazione() const
{
    return d->idPrenotazione;
}

Dettaglio_noleggio::Mode Dettaglio_noleggio::mode() const
{
    return d->mode;
}

qint64 Dettaglio_noleggio::idNoleggio() const
{
    return d->idNoleggio;
}

bool Dettaglio_noleggio::contrattoCaricato() const
{
    return d->caricato;
}

void Dettaglio_noleggio::giorni_noleggio()
{
    const auto giorni = rental::giorniNoleggio(d->text1[0]->text(), d->text1[3]->text());
    if (!giorni)
        return;
    if (*giorni < 0) {
        // The days keep their last value: the agreed return is the box to put right.
        d->rifiutaIn(d->text1[3], messaggioRientroPrimaUscita());
        return;
    }
    d->text2[1]->setText(QString::number(*giorni));
    // The price follows the days; a tariff still to be typed is asked for when its box is left.
    d->ricalcolaTotale(true);
}

bool Dettaglio_noleggio::CALCOLA()
{
    return d->ricalcolaTotale(false);
}

void Dettaglio_noleggio::leggi_franchige()
{
    if (d->idVeicolo <= 0)
        return;
    std::optional<Franchigie> fr;
    try {
        fr = rental::leggiFranchigie(data::Database::shared(), d->idVeicolo);
    } catch (const data::EngineError &) {
        // The extras on screen stay as they are; the save writes what the boxes show.
        return;
    }
    if (!fr)
        return;
    d->text3[0]->setText(fr->kmEccedenza);
    d->text3[1]->setText(fr->franchigiaRca);
    d->text3[2]->setText(fr->franchigiaCasco);
    d->text3[3]->setText(fr->franchigiaFurto);
    d->text3[4]->setText(fr->kmInclusi ? testoKm(*fr->kmInclusi) : QString());
}

void Dettaglio_noleggio::salva()
{
    if (!d->caricato || d->chiuso)
        return;
    const bool nuovo = d->idNoleggio == 0 && d->mode == Mode::Uscita;
    const bool prolunga = d->idNoleggio != 0 && d->mode == Mode::Prolungamento;
    if (prolunga) {
        if (MB::question(this, kTitolo, QStringLiteral("CONFERMI IL PROLUNGAMENTO DEL CONTRATTO? \r"),
                         MB::Information) != MB::Yes)
            return;
    } else if (!nuovo) {
        if (MB::question(
                this, kTitolo,
                QStringLiteral("ATTENZIONE!!! QUESTA E' SOLO LA MODIFICA DEI DATI DEL CONTRATTO NON LA "
                               "CONSEGNA DEL VEICOLO, CONFERMI? \r"),
                MB::Information) != MB::Yes)
            return;
    }
    const Modulo m = d->modulo();
    if ((nuovo || prolunga) && moduloSenzaUscita(m))
        return;
    const EsitoModulo esito = daModulo(m, QDate::currentDate());
    if (!esito.contratto) {
        // The fuel level keeps the title and icon it has when its box is left.
        if (esito.box == d->text1[9]->objectName())
            d->rifiuta(esito.messaggio, esito.box, titoloSerbatoio(), MB::Critical);
        else
            d->rifiuta(esito.messaggio, esito.box);
        return;
    }
    Contratto c = *esito.contratto;
    c.idCliente = d->idCliente;
    c.idVeicolo = d->idVeicolo;
    // The extras carry the excess-kilometre charge they hold, into an extension too.
    c.addebitoKm = d->addebitoKm;
    // The car must not leave before its police communication: what it still lacks is said now,
    // while the customer is at the desk.
    if (nuovo && polizia::controlloUscita()) {
        const polizia::Uscita u{c.idCliente, c.idVeicolo,       c.dataUscita,
                                c.oraUscita, c.rientroPattuito, c.modalitaPagamento,
                                c.il,        c.luogoRitiro,     c.luogoRiconsegna};
        if (!polizia::controlloUscita()(this, u))
            return;
    }
    qint64 inVigore = 0;
    try {
        const auto &db = data::Database::shared();
        if (nuovo) {
            inVigore = nuovoContratto(db, c, d->idPrenotazione);
        } else if (prolunga) {
            inVigore = prolungaContratto(db, d->idNoleggio, c, d->conducenti);
        } else {
            c.id = d->idNoleggio;
            modificaContratto(db, c);
            inVigore = c.id;
        }
    } catch (const Refused &r) {
        d->rifiuta(r.message(), r.box(), r.title(),
                   r.title() == titoloSerbatoio() ? MB::Critical : MB::Warning);
        return;
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo,
                     QStringLiteral("IMPOSSIBILE SALVARE IL CONTRATTO, NULLA E' STATO SCRITTO:\r") +
                         e.description());
        return;
    }
    emit contrattoSalvato(inVigore);
    // The vehicle leaves with this save.
    if (nuovo && polizia::avvisoConsegna())
        polizia::avvisoConsegna()(this, inVigore);
    accept();
}

void Dettaglio_noleggio::consegnaVeicolo()
{
    if (!d->caricato || d->chiuso || d->idNoleggio == 0 || d->mode != Mode::Consegna)
        return;
    // The return writes dates and declaration only: a charge just put into the extras would be lost.
    if (d->addebitoDaSalvare) {
        d->rifiuta(QStringLiteral("ATTENZIONE!! L'ADDEBITO DEI KM IN ECCEDENZA NON E' ANCORA SALVATO: "
                                  "PREMERE \"Risalva\" E RIAPRIRE IL CONTRATTO PER LA CONSEGNA"),
                   d->salva->objectName());
        return;
    }
    // The return writes the return frame only: other boxes changed and not saved would be dropped
    // without a word, so the operator is told which and may go back to "Risalva" first.
    const QStringList cambiate = d->caselleCambiate();
    if (!cambiate.isEmpty() &&
        MB::question(
            this, kTitolo,
            QStringLiteral("ATTENZIONE!! MODIFICHE NON SALVATE IN: %1.\rLA CONSEGNA NON LE REGISTRA: PER "
                           "TENERLE RISPONDERE \"No\", PREMERE \"Risalva\" E RIAPRIRE IL CONTRATTO.\r"
                           "CONSEGNARE IL VEICOLO SENZA QUESTE MODIFICHE?")
                .arg(cambiate.join(QStringLiteral(", "))),
            MB::Warning) != MB::Yes)
        return;
    // The final reading typed here goes with the return; it is checked before anything is asked.
    const auto kmFinali = leggiKm(d->text1[6]->text());
    const auto kmIniziali = leggiKm(d->text1[2]->text());
    if (!kmFinali) {
        d->rifiuta(QStringLiteral("ATTENZIONE!! \"Km Finali\" DEVE ESSERE UN NUMERO INTERO"),
                   d->text1[6]->objectName());
        return;
    }
    if (kmIniziali && !kmFinaliAccettabili(*kmIniziali, *kmFinali)) {
        d->rifiuta(messaggioKmFinali(), d->text1[6]->objectName());
        return;
    }
    const QString domanda =
        *kmFinali == 0
            ? QStringLiteral("ATTENZIONE!! I KM FINALI NON SONO STATI INSERITI: IL CONTRATTO SARA' CHIUSO "
                             "SENZA KM FINALI E NON POTRA' PIU' ESSERE CORRETTO.\rCONFERMI LA CONSEGNA DEL "
                             "VEICOLO? \r")
            : QStringLiteral("CONFERMI LA CONSEGNA DEL VEICOLO? \r");
    if (MB::question(this, kTitolo, domanda, *kmFinali == 0 ? MB::Warning : MB::Information) != MB::Yes)
        return;
    const EsitoRientro r =
        rientroDaModulo(d->text1[4]->text(), d->text1[5]->text(), QDateTime::currentDateTime());
    if (!r.ok()) {
        d->rifiuta(r.messaggio, r.box);
        return;
    }
    // What is stored is what the boxes show: the empty date became today, the empty hour now.
    d->text1[4]->setText(f::formatDate(r.data));
    d->text1[5]->setText(f::formatTime(r.ora));
    try {
        rental::consegnaVeicolo(data::Database::shared(), d->idNoleggio, r.data, r.ora,
                                d->dichiaro->toPlainText(), *kmFinali);
    } catch (const Refused &e) {
        d->rifiuta(e.message(), e.box(), e.title());
        return;
    } catch (const data::EngineError &e) {
        MB::critical(this, kTitolo,
                     QStringLiteral("IMPOSSIBILE REGISTRARE LA CONSEGNA, NULLA E' STATO SCRITTO:\r") +
                         e.description());
        return;
    }
    emit veicoloConsegnato(d->idNoleggio);
    accept();
}

void Dettaglio_noleggio::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Every time the window comes back to the front (a picker or a message closed) it reads the
    // vehicle's extras again and sets its buttons by mode.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        d->attivazione();
}

void Dettaglio_noleggio::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Number 14 of the date picker: the agreed return, the clock button, the days.
    QPointer<Dettaglio_noleggio> self(this);
    ui::pickers::registerDateHandler(14, [self](const QString &text, const QDate &) {
        if (!self)
            return;
        self->d->text1[3]->setText(text);
        self->d->orologio->setEnabled(true);
        self->giorni_noleggio();
    });
}

void Dettaglio_noleggio::hideEvent(QHideEvent *event)
{
    d->lampeggio->stop();
    ui::pickers::unregisterDateHandler(14);
    QDialog::hideEvent(event);
}

bool Dettaglio_noleggio::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (d->tasto(w, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::FocusOut: {
        // Switching to another window or opening a menu is not leaving the box.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || d->rifiutando)
            break;
        d->lasciato(w);
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace rental
