/*
 * Converts a rental contract between its typed form and the texts of the contract window's boxes,
 * and checks those texts. aModulo fills the boxes from a stored Contratto; daModulo reads them
 * back in box order and stops at the first unreadable text, giving a message and the objectName of
 * the box to focus. rientroDaModulo reads only the return date and hour for the hand-over, taking
 * the current moment where the box still shows the empty mark. testoModo and modoDaTesto map the
 * mode banner both ways, and schedaNoleggio gives the list tab's texts.
 */
#include "rental/contract.h"

#include "data/format.h"
#include "rental/pricing.h"

namespace rental {

namespace f = data::fmt;
using data::Money;

// The message also becomes the runtime_error text through toStdString, so what() reports it; box
// and title travel alongside for the window to use.
Refused::Refused(const QString &message, const QString &box, const QString &title)
    : std::runtime_error(message.toStdString()), m_message(message), m_box(box), m_title(title)
{
}

// These are the exact banner texts modoDaTesto compares against; a value outside the enum falls
// out of the switch and gives an empty string.
QString testoModo(Modo m)
{
    switch (m) {
    case Modo::Uscita:
        return QStringLiteral("Uscita Veicolo");
    case Modo::Consegna:
        return QStringLiteral("Consegna Veicolo");
    case Modo::Prolungamento:
        return QStringLiteral("Prolungamento Contratto");
    }
    return {};
}

// Each mode is tried in turn against the trimmed banner, so surrounding spaces are ignored but
// wording and case must match exactly: " Consegna Veicolo " gives Modo::Consegna, any other text
// gives nullopt.
std::optional<Modo> modoDaTesto(const QString &banner)
{
    for (Modo m : {Modo::Uscita, Modo::Consegna, Modo::Prolungamento})
        if (banner.trimmed() == testoModo(m))
            return m;
    return std::nullopt;
}

// Plain digits with no grouping: 12345 gives "12345", and a negative value keeps its minus sign.
QString testoKm(qint64 km)
{
    return QString::number(km);
}

QString testoData(const QDate &d)
{
    // Invalid dates and the stored zero date both show as empty, so an unset date never appears as
    // a real day.
    if (!d.isValid() || f::isZeroDate(d))
        return {};
    return f::formatDate(d);
}

QString testoDataContratto(const QDate &d)
{
    // Same rule as testoData, but the empty case shows the mark "0.00.00", which dataVuota and
    // rientroDaModulo recognise as the empty return date.
    if (!d.isValid() || f::isZeroDate(d))
        return QStringLiteral("0.00.00");
    return f::formatDate(d);
}

bool dataContrattoAccettabile(const QDate &d)
{
    // The bound is inclusive: 1 January 1900 passes, while 31 December 1899 and any invalid date
    // fail.
    return d.isValid() && d >= QDate(1900, 1, 1);
}

QString messaggioDataAnteriore(const QString &quale)
{
    return QStringLiteral("ATTENZIONE!! %1 NON PUO' ESSERE ANTERIORE AL 01/01/1900").arg(quale);
}

QString messaggioRientroPrimaUscita()
{
    return QStringLiteral("ATTENZIONE!! IL RIENTRO PATTUITO NON PUO' PRECEDERE LA DATA DI USCITA");
}

namespace {

// The empty contract date as a box may show it.
bool dataVuota(const QString &t)
{
    // Trimmed first, so a box of blanks counts as empty; both the single- and double-zero forms of
    // the mark are accepted.
    const QString s = t.trimmed();
    return s.isEmpty() || s == QLatin1String("0.00.00") || s == QLatin1String("00.00.00");
}

// An extra as the boxes show it: an amount as "#,##0.00", anything else ("10%") as typed.
QString testoFranchigia(const QString &stored)
{
    // A blank text comes back untouched rather than as an amount; a text Money::parse accepts
    // comes back in the "#,##0.00" form, while "10%" fails the parse and stays as typed.
    const QString t = stored.trimmed();
    if (t.isEmpty())
        return stored;
    const auto m = Money::parse(t);
    return m ? m->toItalian() : stored;
}

} // namespace

Modulo moduloIniziale(const QDateTime &adesso)
{
    const QString zero = QStringLiteral("0,00");
    Modulo m;
    // The agreed return keeps only the hour and forces the minutes to ":00": at 14:37 the exit
    // hour is "14:37" and the agreed return is today's date followed by "14:00". Initial km,
    // return date and the free texts stay empty.
    m.dataUscita = f::formatDate(adesso.date());
    m.oraUscita = adesso.time().toString(QStringLiteral("HH:mm"));
    m.rientroPattuito = f::formatDate(adesso.date()) + QLatin1Char(' ') +
                        adesso.time().toString(QStringLiteral("HH")) + QStringLiteral(":00");
    m.oraRientro = QStringLiteral("00:00");
    m.kmFinali = QStringLiteral("0");
    m.kmPercorsi = QStringLiteral("0");
    m.tariffa = zero;
    m.giorni = QStringLiteral("0");
    m.spese = zero;
    m.totale = zero;
    m.caparra = zero;
    m.saldo = zero;
    m.deposito = zero;
    m.il = f::formatDate(adesso.date());
    m.kmEccedenza = zero;
    m.franchigiaRca = zero;
    m.franchigiaCasco = zero;
    m.franchigiaFurto = zero;
    return m;
}

Modulo aModulo(const Contratto &c)
{
    // Each box gets the text form its parser in daModulo reads back; the agreed return is empty
    // when invalid or the zero date.
    Modulo m;
    m.dataUscita = testoData(c.dataUscita);
    m.oraUscita = f::formatTime(c.oraUscita);
    m.kmIniziali = testoKm(c.kmInizio);
    m.rientroPattuito = c.rientroPattuito.isValid() && !f::isZeroDate(c.rientroPattuito.date())
                            ? f::formatDateTime(c.rientroPattuito)
                            : QString();
    // A contract counts as returned only with a valid, non-zero return date; this flag decides
    // below whether the return hour shows.
    const bool rientrato = c.dataRientro.isValid() && !f::isZeroDate(c.dataRientro);
    // Return hour cases: not returned with an invalid or 00:00 hour shows "0.00.00" like the date;
    // returned with an invalid hour shows 00:00; a non-midnight hour shows even when the date is
    // empty.
    m.dataRientro = testoDataContratto(c.dataRientro);
    // Never returned: the hour shows as empty as the date does, so that the return takes "now".
    m.oraRientro = rientrato || (c.oraRientro.isValid() && c.oraRientro != QTime(0, 0))
                       ? f::formatTime(c.oraRientro.isValid() ? c.oraRientro : QTime(0, 0))
                       : QStringLiteral("0.00.00");
    m.kmFinali = testoKm(c.kmFinali);
    m.kmPercorsi = testoKm(c.kmPercorsi);
    m.dichiaro = c.dichiaroChe;
    m.serbatoio = c.serbatoio;
    m.tariffa = c.tariffa.toItalian();
    m.giorni = QString::number(c.perGiorni);
    m.spese = c.speseAccessorie.toItalian();
    m.totale = c.totale.toItalian();
    m.pagamento = c.modalitaPagamento;
    m.caparra = c.caparra.toItalian();
    m.saldo = c.saldo.toItalian();
    m.deposito = c.deposito.toItalian();
    m.il = testoData(c.il);
    m.mezzo = c.mezzo;
    m.luogoRitiro = c.luogoRitiro;
    m.luogoRiconsegna = c.luogoRiconsegna;
    // Each extra goes through testoFranchigia, so stored amounts are reformatted while percentages
    // and other texts stay as typed.
    m.kmEccedenza = testoFranchigia(c.franchigie.kmEccedenza);
    m.franchigiaRca = testoFranchigia(c.franchigie.franchigiaRca);
    m.franchigiaCasco = testoFranchigia(c.franchigie.franchigiaCasco);
    m.franchigiaFurto = testoFranchigia(c.franchigie.franchigiaFurto);
    // No included kilometres means unlimited and leaves the box empty, which daModulo reads back
    // as unlimited.
    m.kmInclusi = c.franchigie.kmInclusi ? testoKm(*c.franchigie.kmInclusi) : QString();
    return m;
}

bool moduloSenzaUscita(const Modulo &m)
{
    // Both exit boxes must be blank after trimming; one filled box is enough for the form to count
    // as having an exit.
    return m.dataUscita.trimmed().isEmpty() && m.oraUscita.trimmed().isEmpty();
}

EsitoModulo daModulo(const Modulo &m, const QDate &oggi)
{
    // Checks run in box order and the first failure returns at once, so out.contratto stays unset
    // and only one message with its box is reported.
    EsitoModulo out;
    // rifiuta records message and box and returns a copy of out, so checks can write return
    // rifiuta(...); the importo and km helpers call it only for that record and return false, and
    // their callers then return out.
    auto rifiuta = [&](const QString &msg, const QString &box) {
        out.messaggio = msg;
        out.box = box;
        return out;
    };
    auto importo = [&](const QString &testo, const QString &nome, const QString &box, Money *dest) -> bool {
        const auto v = Money::parse(testo); // empty = 0,00
        if (!v) {
            rifiuta(QStringLiteral("ATTENZIONE!! \"%1\" NON E' UN IMPORTO VALIDO (ES. 1.250,00)").arg(nome),
                    box);
            return false;
        }
        // Stored as the box shows it ("#,##0.00"): "1.000.000,999" is 1.000.001,00 on screen and
        // in the archive alike.
        *dest = v->rounded(2);
        return true;
    };
    // Reads whole kilometres through leggiKm; any text it cannot read is refused with the field's
    // name in the message.
    auto km = [&](const QString &testo, const QString &nome, const QString &box, qint64 *dest) -> bool {
        const auto v = leggiKm(testo);
        if (!v) {
            rifiuta(QStringLiteral("ATTENZIONE!! \"%1\" DEVE ESSERE UN NUMERO INTERO").arg(nome), box);
            return false;
        }
        *dest = *v;
        return true;
    };

    Contratto c;
    // An empty exit date is refused before parsing so it gets its own message; the exit hour has
    // no such check and is refused only when parseTime gives an invalid time.
    if (m.dataUscita.trimmed().isEmpty())
        return rifiuta(QStringLiteral("ATTENZIONE!! INSERIRE LA DATA DI USCITA"), QStringLiteral("Text1(0)"));
    c.dataUscita = f::parseDate(m.dataUscita);
    if (!c.dataUscita.isValid())
        return rifiuta(QStringLiteral("ATTENZIONE!! LA DATA DI USCITA NON E' VALIDA (GG/MM/AAAA)"),
                       QStringLiteral("Text1(0)"));
    if (!dataContrattoAccettabile(c.dataUscita))
        return rifiuta(messaggioDataAnteriore(QStringLiteral("LA DATA DI USCITA")),
                       QStringLiteral("Text1(0)"));
    c.oraUscita = f::parseTime(m.oraUscita);
    if (!c.oraUscita.isValid())
        return rifiuta(QStringLiteral("ATTENZIONE!! L'ORA DI USCITA NON E' VALIDA (HH:MM)"),
                       QStringLiteral("Text1(1)"));
    if (!km(m.kmIniziali, QStringLiteral("Km Iniziali"), QStringLiteral("Text1(2)"), &c.kmInizio))
        return out;
    // An empty agreed return leaves rientroPattuito invalid, meaning not agreed. When given, only
    // its date is compared with the exit date: the same day at an earlier hour than the exit
    // passes, the day before is refused.
    if (!dataVuota(m.rientroPattuito)) {
        c.rientroPattuito = f::parseDateTime(m.rientroPattuito);
        if (!c.rientroPattuito.isValid())
            return rifiuta(QStringLiteral("ATTENZIONE!! LA DATA E ORA DI RIENTRO PATTUITO NON E' VALIDA "
                                          "(GG/MM/AAAA HH:MM)"),
                           QStringLiteral("Text1(3)"));
        if (!dataContrattoAccettabile(c.rientroPattuito.date()))
            return rifiuta(messaggioDataAnteriore(QStringLiteral("LA DATA DI RIENTRO PATTUITO")),
                           QStringLiteral("Text1(3)"));
        if (c.rientroPattuito.date() < c.dataUscita)
            return rifiuta(messaggioRientroPrimaUscita(), QStringLiteral("Text1(3)"));
    }
    // An empty or marked return date leaves dataRientro invalid, which the Contratto reads as not
    // returned.
    if (!dataVuota(m.dataRientro)) {
        c.dataRientro = f::parseDate(m.dataRientro);
        if (!c.dataRientro.isValid())
            return rifiuta(
                QStringLiteral("ATTENZIONE!! LA DATA DI RIENTRO EFFETTIVO NON E' VALIDA (GG/MM/AAAA)"),
                QStringLiteral("Text1(4)"));
        if (!dataContrattoAccettabile(c.dataRientro))
            return rifiuta(messaggioDataAnteriore(QStringLiteral("LA DATA DI RIENTRO EFFETTIVO")),
                           QStringLiteral("Text1(4)"));
    }
    // A blank or marked return hour is stored as 00:00, the form the table uses for a contract not
    // returned.
    if (dataVuota(m.oraRientro)) {
        c.oraRientro = QTime(0, 0);
    } else {
        c.oraRientro = f::parseTime(m.oraRientro);
        if (!c.oraRientro.isValid())
            return rifiuta(QStringLiteral("ATTENZIONE!! L'ORA DI RIENTRO EFFETTIVO NON E' VALIDA (HH:MM)"),
                           QStringLiteral("Text1(5)"));
    }
    if (!km(m.kmFinali, QStringLiteral("Km Finali"), QStringLiteral("Text1(6)"), &c.kmFinali))
        return out;
    if (!km(m.kmPercorsi, QStringLiteral("Km Percorsi"), QStringLiteral("Text1(7)"), &c.kmPercorsi))
        return out;
    // Compared only after both kilometre boxes have been read, and the fault is pinned on the
    // final kilometres box.
    if (!kmFinaliAccettabili(c.kmInizio, c.kmFinali))
        return rifiuta(messaggioKmFinali(), QStringLiteral("Text1(6)"));
    c.dichiaroChe = m.dichiaro;
    // The fuel level is validated before it is copied, so a refused text never reaches the
    // contract.
    if (!serbatoioValido(m.serbatoio))
        return rifiuta(messaggioSerbatoio(), QStringLiteral("Text1(9)"));
    c.serbatoio = m.serbatoio;

    if (!importo(m.tariffa, QStringLiteral("Tariffa Noleggio"), QStringLiteral("Text2(0)"), &c.tariffa))
        return out;
    // Unreadable days and a negative count are refused with different messages, both pointing at
    // Text2(1).
    const auto giorni = giorniInteri(m.giorni);
    if (!giorni)
        return rifiuta(QStringLiteral("ATTENZIONE!! IL NUMERO DI GIORNI NON E' VALIDO"),
                       QStringLiteral("Text2(1)"));
    if (*giorni < 0)
        return rifiuta(messaggioGiorniNegativi(), QStringLiteral("Text2(1)"));
    c.perGiorni = *giorni;
    c.perOre = *giorni;
    if (!importo(m.spese, QStringLiteral("Spese Acces."), QStringLiteral("Text2(2)"), &c.speseAccessorie))
        return out;
    if (!importo(m.totale, QStringLiteral("Totale Complessivo"), QStringLiteral("Text2(3)"), &c.totale))
        return out;
    c.modalitaPagamento = m.pagamento;
    if (!importo(m.caparra, QStringLiteral("Eventuale Caparra"), QStringLiteral("Text2(5)"), &c.caparra))
        return out;
    if (!importo(m.saldo, QStringLiteral("Saldo alla Riconsegna"), QStringLiteral("Text2(6)"), &c.saldo))
        return out;
    if (!importo(m.deposito, QStringLiteral("Deposito Cauzionale"), QStringLiteral("Text2(7)"), &c.deposito))
        return out;
    // A blank deposit date takes the caller's oggi instead of being refused; a typed one gets the
    // same validity and 1900 checks as the other dates.
    if (m.il.trimmed().isEmpty()) {
        c.il = oggi;
    } else {
        c.il = f::parseDate(m.il);
        if (!c.il.isValid())
            return rifiuta(QStringLiteral("ATTENZIONE!! LA DATA DEL DEPOSITO NON E' VALIDA (GG/MM/AAAA)"),
                           QStringLiteral("Text2(8)"));
        if (!dataContrattoAccettabile(c.il))
            return rifiuta(messaggioDataAnteriore(QStringLiteral("LA DATA DEL DEPOSITO")),
                           QStringLiteral("Text2(8)"));
    }
    c.mezzo = m.mezzo;
    c.luogoRitiro = m.luogoRitiro;
    c.luogoRiconsegna = m.luogoRiconsegna;
    // The four extras are kept as typed, unlike the amounts; only the included kilometres are read
    // as a number, and blank means unlimited.
    c.franchigie = {m.kmEccedenza, m.franchigiaRca, m.franchigiaCasco, m.franchigiaFurto};
    if (!m.kmInclusi.trimmed().isEmpty()) {
        const auto inclusi = leggiKm(m.kmInclusi);
        if (!inclusi)
            return rifiuta(QStringLiteral("ATTENZIONE!! \"Km inclusi al giorno\" DEVE ESSERE UN NUMERO "
                                          "INTERO (VUOTO = ILLIMITATI)"),
                           QStringLiteral("Text3(4)"));
        c.franchigie.kmInclusi = *inclusi;
    }
    // The contract is set only here, after every check passed, with its ids still 0.
    out.contratto = c;
    return out;
}

EsitoRientro rientroDaModulo(const QString &dataRientro, const QString &oraRientro, const QDateTime &adesso)
{
    // Unlike daModulo, an empty return date is refused here, while the empty mark means the
    // vehicle is coming back now.
    EsitoRientro r;
    const QString d = dataRientro.trimmed();
    // True when the date box still shows the mark the window puts there for a contract not yet
    // returned.
    const bool maiInserita = d == QLatin1String("0.00.00") || d == QLatin1String("00.00.00");
    if (d.isEmpty()) {
        r.messaggio = QStringLiteral("ATTENZIONE!! INSERIRE LA DATA DI RIENTRO EFFETTIVO");
        r.box = QStringLiteral("Text1(4)");
        return r;
    }
    r.data = maiInserita ? adesso.date() : f::parseDate(d);
    if (!r.data.isValid()) {
        r.messaggio = QStringLiteral("ATTENZIONE!! LA DATA DI RIENTRO EFFETTIVO NON E' VALIDA (GG/MM/AAAA)");
        r.box = QStringLiteral("Text1(4)");
        return r;
    }
    if (!dataContrattoAccettabile(r.data)) {
        r.messaggio = messaggioDataAnteriore(QStringLiteral("LA DATA DI RIENTRO EFFETTIVO"));
        r.box = QStringLiteral("Text1(4)");
        return r;
    }
    const QString o = oraRientro.trimmed();
    // Now is cut to whole minutes, so 14:37:52 becomes 14:37.
    const QTime oraAdesso(adesso.time().hour(), adesso.time().minute());
    // The hour takes now when blank or marked, or when the date was the mark and the hour still
    // reads "00:00": marks in both boxes at 14:37 give today and 14:37, while a typed date with
    // "00:00" keeps midnight.
    if (o.isEmpty() || o == QLatin1String("0.00.00") || o == QLatin1String("00.00.00") ||
        (maiInserita && o == QLatin1String("00:00"))) {
        r.ora = oraAdesso;
    } else {
        r.ora = f::parseTime(o);
        // An unreadable hour sets the message but the date already read is still returned; callers
        // must check ok() before using either value.
        if (!r.ora.isValid()) {
            r.messaggio = QStringLiteral("ATTENZIONE!! L'ORA DI RIENTRO EFFETTIVO NON E' VALIDA (HH:MM)");
            r.box = QStringLiteral("Text1(5)");
        }
    }
    return r;
}

QStringList schedaNoleggio(const Contratto &c)
{
    // Gives the tab's texts in label order, so inserting or moving an entry shifts every later
    // label; the return hour is blank unless the return date is real, and the six amounts use
    // toCurrency rather than the boxes' Italian form.
    const QString rientro = c.rientroPattuito.isValid() && !f::isZeroDate(c.rientroPattuito.date())
                                ? f::formatDateTime(c.rientroPattuito)
                                : QString();
    const bool rientrato = c.dataRientro.isValid() && !f::isZeroDate(c.dataRientro);
    return {testoData(c.dataUscita),
            f::formatTime(c.oraUscita),
            testoKm(c.kmInizio),
            rientro,
            testoDataContratto(c.dataRientro),
            rientrato ? f::formatTime(c.oraRientro) : QString(),
            testoKm(c.kmFinali),
            testoKm(c.kmPercorsi),
            c.dichiaroChe,
            c.tariffa.toCurrency(),
            QString::number(c.perGiorni),
            c.speseAccessorie.toCurrency(),
            c.totale.toCurrency(),
            c.modalitaPagamento,
            c.caparra.toCurrency(),
            c.saldo.toCurrency(),
            c.deposito.toCurrency(),
            testoData(c.il),
            c.mezzo,
            c.luogoRitiro,
            c.luogoRiconsegna,
            c.serbatoio,
            c.franchigie.kmEccedenza,
            c.franchigie.franchigiaRca,
            c.franchigie.franchigiaCasco,
            c.franchigie.franchigiaFurto};
}

} // namespace rental
