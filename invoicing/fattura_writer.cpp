/*
 * Writes a FatturaDati as FatturaPA 1.2 XML and keeps the invoice counters in the program's ini
 * files. intestazione and corpo build Nodo trees that mirror the format; emetti serializes them
 * with fixed indentation and CRLF line ends, dropping containers that end up empty. fatturaXml
 * puts the XML declaration and the prefixed root in front. scriviFileFattura runs the schema check
 * and then controlliSdi on those exact bytes and writes through QSaveFile only when both pass;
 * creaFatturaXml first refuses data without a customer identifier or document number.
 */
#include "invoicing/fattura_writer.h"

#include "data/appstate.h"
#include "data/contatori_fattura.h"
#include "data/settings_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>

namespace invoicing {

namespace {

// A small element tree: the writer decides what goes in, the emitter decides how it looks.
struct Nodo
{
    // Element name; with foglia set it is written as a single line carrying testo, otherwise as a
    // container of figli.
    QString nome;
    QString testo;
    bool foglia = false;
    bool anchePrivoDiFigli = false; // written even with no children (DatiBeniServizi without lines)
    QList<Nodo> figli;

    // The reference points into figli, so it stays usable only until another child is added to the
    // same parent; the builders below finish each container before opening its sibling.
    Nodo &contenitore(const QString &n)
    {
        figli.append(Nodo{n, {}, false, false, {}});
        return figli.last();
    }
    // A row written whatever its content: an empty mandatory value stays visible to the schema check.
    void campo(const QString &n, const QString &t) { figli.append(Nodo{n, t, true, false, {}}); }
    // A row the format allows to omit: left out when its text is empty.
    void facoltativo(const QString &n, const QString &t)
    {
        if (!t.isEmpty())
            campo(n, t);
    }
    // A leaf is never empty, even with empty text; a container is empty when every child is,
    // recursively, unless anchePrivoDiFigli is set.
    bool vuoto() const
    {
        if (foglia || anchePrivoDiFigli)
            return false;
        for (const Nodo &f : figli)
            if (!f.vuoto())
                return false;
        return true;
    }
};

const QByteArray kCrLf("\r\n");

// Levels 1, 2 and 3 give 4, 6 and 8 spaces; level 0 is raised to 1 and also gives 4.
QByteArray rientro(int livello)
{
    // 4 spaces for the children of the root, then 6, 8, 10 and two more for each deeper level.
    const int spazi = 4 + 2 * (qMax(livello, 1) - 1);
    return QByteArray(spazi, ' ');
}

// Empty containers produce nothing at all, so an optional block whose fields are all left out
// disappears with its tags.
void emetti(const Nodo &n, int livello, QByteArray &out)
{
    if (n.vuoto())
        return;
    const QByteArray nome = n.nome.toUtf8();
    out += rientro(livello);
    if (n.foglia) {
        out += '<' + nome + '>' + escapeXml(n.testo).toUtf8() + "</" + nome + '>' + kCrLf;
        return;
    }
    out += '<' + nome + '>' + kCrLf;
    for (const Nodo &f : n.figli)
        emetti(f, livello + 1, out);
    out += rientro(livello) + "</" + nome + '>' + kCrLf;
}

QString data(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Trims and cuts to the given length: " RF01 x" with length 4 gives "RF01".
QString codice(const QString &voce, int lunghezza)
{
    return voce.trimmed().left(lunghezza);
}

QString importo(const data::Money &m)
{
    return m.toDotString(2);
}

// Rounded to two decimals first, so a rate of 0.004 counts as zero and gets a Natura.
bool aliquotaZero(const data::Money &aliquota)
{
    return aliquota.rounded(2).isZero();
}

// Last Sunday of a month.
QDate ultimaDomenica(int anno, int mese)
{
    // Starts from the month's last day and steps back until it reaches a Sunday, at most six
    // steps.
    QDate d(anno, mese, QDate(anno, mese, 1).daysInMonth());
    while (d.dayOfWeek() != Qt::Sunday)
        d = d.addDays(-1);
    return d;
}

// Indirizzo, CAP, Comune and Nazione are always written, even empty, so the schema check reports
// them; only Provincia may be left out.
void campiSede(Nodo &sede, const QString &indirizzo, const QString &cap, const QString &comune,
               const QString &provincia, const QString &nazione)
{
    sede.campo(QStringLiteral("Indirizzo"), maiuscolo(indirizzo));
    sede.campo(QStringLiteral("CAP"), maiuscolo(cap));
    sede.campo(QStringLiteral("Comune"), maiuscolo(comune));
    sede.facoltativo(QStringLiteral("Provincia"), maiuscolo(provincia));
    sede.campo(QStringLiteral("Nazione"), maiuscolo(nazione));
}

// Builds the header from d: transmission data, the issuer and the customer, in the order the
// format requires.
Nodo intestazione(const FatturaDati &d)
{
    Nodo h{QStringLiteral("FatturaElettronicaHeader"), {}, false, false, {}};

    Nodo &tr = h.contenitore(QStringLiteral("DatiTrasmissione"));
    Nodo &idt = tr.contenitore(QStringLiteral("IdTrasmittente"));
    // The transmitter's country is always written as "IT", whatever paeseTrasmittente holds.
    idt.campo(QStringLiteral("IdPaese"), QStringLiteral("IT"));
    idt.campo(QStringLiteral("IdCodice"), d.codiceTrasmittente);
    tr.campo(QStringLiteral("ProgressivoInvio"), d.progressivoInvio);
    tr.campo(QStringLiteral("FormatoTrasmissione"), maiuscolo(d.formatoTrasmissione));
    tr.campo(QStringLiteral("CodiceDestinatario"), maiuscolo(d.codiceDestinatario));
    // The PEC address is written lower-cased and only when the option is on and the address is not
    // empty.
    if (d.abilitaAltriIndirizzi)
        tr.facoltativo(QStringLiteral("PECDestinatario"), d.pecDestinatario.toLower());

    Nodo &ced = h.contenitore(QStringLiteral("CedentePrestatore"));
    Nodo &cda = ced.contenitore(QStringLiteral("DatiAnagrafici"));
    Nodo &civa = cda.contenitore(QStringLiteral("IdFiscaleIVA"));
    civa.campo(QStringLiteral("IdPaese"), d.cedentePaese);
    civa.campo(QStringLiteral("IdCodice"), d.cedentePartitaIva);
    // The issuer's fiscal code is its VAT number, as for every company.
    cda.facoltativo(QStringLiteral("CodiceFiscale"), d.cedentePartitaIva);
    cda.contenitore(QStringLiteral("Anagrafica"))
        .campo(QStringLiteral("Denominazione"), maiuscolo(d.cedenteDenominazione));
    cda.campo(QStringLiteral("RegimeFiscale"), maiuscolo(codice(d.regimeFiscale, 4)));
    campiSede(ced.contenitore(QStringLiteral("Sede")), d.cedenteIndirizzo, d.cedenteCap, d.cedenteComune,
              d.cedenteProvincia, d.cedenteNazione);

    Nodo &ces = h.contenitore(QStringLiteral("CessionarioCommittente"));
    Nodo &ada = ces.contenitore(QStringLiteral("DatiAnagrafici"));
    // Each customer identifier is written only when it has non-blank content; controllaFattura has
    // already required at least one of them.
    if (!d.cessionarioPartitaIva.trimmed().isEmpty()) {
        Nodo &iva = ada.contenitore(QStringLiteral("IdFiscaleIVA"));
        iva.campo(QStringLiteral("IdPaese"), d.cessionarioPaese);
        iva.campo(QStringLiteral("IdCodice"), maiuscolo(d.cessionarioPartitaIva));
    }
    if (!d.cessionarioCodiceFiscale.trimmed().isEmpty())
        ada.campo(QStringLiteral("CodiceFiscale"), d.cessionarioCodiceFiscale);
    ada.contenitore(QStringLiteral("Anagrafica"))
        .campo(QStringLiteral("Denominazione"), maiuscolo(d.cessionarioDenominazione));
    campiSede(ces.contenitore(QStringLiteral("Sede")), d.cessionarioIndirizzo, d.cessionarioCap,
              d.cessionarioComune, d.cessionarioProvincia, d.cessionarioNazione);
    return h;
}

// Builds the body from d: general data, lines, VAT summary and payment.
Nodo corpo(const FatturaDati &d)
{
    Nodo b{QStringLiteral("FatturaElettronicaBody"), {}, false, false, {}};
    Nodo &gen = b.contenitore(QStringLiteral("DatiGenerali"));

    Nodo &doc = gen.contenitore(QStringLiteral("DatiGeneraliDocumento"));
    doc.campo(QStringLiteral("TipoDocumento"), maiuscolo(codice(d.tipoDocumento, 4)));
    doc.campo(QStringLiteral("Divisa"), maiuscolo(d.divisa));
    doc.campo(QStringLiteral("Data"), data(d.dataDocumento));
    doc.campo(QStringLiteral("Numero"), d.numeroDocumento);
    // The stamp block always carries the fixed amount "2.00".
    if (d.bollo) {
        Nodo &bollo = doc.contenitore(QStringLiteral("DatiBollo"));
        bollo.campo(QStringLiteral("BolloVirtuale"), QStringLiteral("SI"));
        bollo.campo(QStringLiteral("ImportoBollo"), QStringLiteral("2.00"));
    }
    // An empty reason is left out: the format refuses an empty Causale.
    doc.facoltativo(QStringLiteral("Causale"), d.causale);
    if (d.attivaSecondaCausale)
        doc.facoltativo(QStringLiteral("Causale"), d.causale2);

    // Order and contract blocks are written together; IdDocumento is written even when empty, so
    // neither block can vanish.
    if (d.abilitaOrdineContratto) {
        Nodo &ord = gen.contenitore(QStringLiteral("DatiOrdineAcquisto"));
        ord.facoltativo(QStringLiteral("RiferimentoNumeroLinea"), d.ordineRiferimentoLinea);
        ord.campo(QStringLiteral("IdDocumento"), d.ordineIdDocumento);
        ord.facoltativo(QStringLiteral("NumItem"), d.ordineNumItem);
        Nodo &con = gen.contenitore(QStringLiteral("DatiContratto"));
        con.facoltativo(QStringLiteral("RiferimentoNumeroLinea"), d.contrattoRiferimentoLinea);
        con.campo(QStringLiteral("IdDocumento"), d.contrattoIdDocumento);
        con.facoltativo(QStringLiteral("Data"), data(d.contrattoData));
        con.facoltativo(QStringLiteral("NumItem"), d.contrattoNumItem);
        con.facoltativo(QStringLiteral("CodiceCUP"), d.codiceCUP);
        con.facoltativo(QStringLiteral("CodiceCIG"), d.codiceCIG);
    }

    if (d.abilitaTrasporto) {
        Nodo &tra = gen.contenitore(QStringLiteral("DatiTrasporto"));
        Nodo &vet = tra.contenitore(QStringLiteral("DatiAnagraficiVettore"));
        Nodo &iva = vet.contenitore(QStringLiteral("IdFiscaleIVA"));
        iva.campo(QStringLiteral("IdPaese"), d.vettorePaese);
        iva.campo(QStringLiteral("IdCodice"), d.vettorePartitaIva);
        vet.contenitore(QStringLiteral("Anagrafica"))
            .campo(QStringLiteral("Denominazione"), d.vettoreDenominazione);
        // The delivery time gets zero seconds and the Italian offset: an afternoon time in summer
        // reads like "T14:30:00.000+02:00".
        if (d.dataConsegna.isValid() && d.oraConsegna.isValid()) {
            tra.campo(QStringLiteral("DataOraConsegna"), data(d.dataConsegna) + QLatin1Char('T') +
                                                             d.oraConsegna.toString(QStringLiteral("HH:mm")) +
                                                             QStringLiteral(":00.000") +
                                                             offsetItalia(d.dataConsegna, d.oraConsegna));
        }
    }

    Nodo &beni = b.contenitore(QStringLiteral("DatiBeniServizi"));
    // Set so that an invoice with no lines still writes DatiBeniServizi.
    beni.anchePrivoDiFigli = true;
    int numero = 0;
    for (const RigaFattura &r : d.righe) {
        Nodo &riga = beni.contenitore(QStringLiteral("DettaglioLinee"));
        // Lines are renumbered from 1 in list order, whatever numbering the file they came from
        // used.
        riga.campo(QStringLiteral("NumeroLinea"), QString::number(++numero));
        QString descrizione = r.descrizione;
        // Commas in a description become dots, so "a, b" is written as "a. b".
        descrizione.replace(QLatin1Char(','), QLatin1Char('.'));
        riga.campo(QStringLiteral("Descrizione"), descrizione);
        // Quantity and unit price keep every decimal they have (up to eight), so that a price
        // without VAT still gives back its line total once multiplied.
        if (!r.senzaQuantita)
            riga.campo(QStringLiteral("Quantita"), r.quantita.toDotString(2));
        riga.campo(QStringLiteral("PrezzoUnitario"), r.prezzoUnitario.toDotString(2));
        riga.campo(QStringLiteral("PrezzoTotale"), importo(r.prezzoTotale));
        riga.campo(QStringLiteral("AliquotaIVA"), importo(r.aliquota));
        // A zero rate needs its nature, and only a zero rate may carry one.
        if (aliquotaZero(r.aliquota))
            riga.campo(QStringLiteral("Natura"), QStringLiteral("N2.2"));
    }
    // For RF19 the summary entries are written without EsigibilitaIVA.
    const bool forfettario = maiuscolo(codice(d.regimeFiscale, 4)) == QLatin1String("RF19");
    for (const RiepilogoIva &e : d.riepilogo) {
        Nodo &rie = beni.contenitore(QStringLiteral("DatiRiepilogo"));
        rie.campo(QStringLiteral("AliquotaIVA"), importo(e.aliquota));
        if (aliquotaZero(e.aliquota))
            rie.campo(QStringLiteral("Natura"), QStringLiteral("N2.2"));
        rie.campo(QStringLiteral("ImponibileImporto"), importo(e.imponibile));
        rie.campo(QStringLiteral("Imposta"), importo(e.imposta));
        if (!forfettario)
            rie.facoltativo(QStringLiteral("EsigibilitaIVA"), codice(d.esigibilitaIva, 1));
        // The legal reference explains a nature: an entry with a rate has none to explain.
        if (d.bollo && aliquotaZero(e.aliquota))
            rie.campo(QStringLiteral("RiferimentoNormativo"), QStringLiteral("Non soggette - altri casi"));
    }

    Nodo &pag = b.contenitore(QStringLiteral("DatiPagamento"));
    // DatiPagamento is always written, with CondizioniPagamento, ModalitaPagamento and
    // ImportoPagamento present even when empty or zero.
    pag.campo(QStringLiteral("CondizioniPagamento"), codice(d.condizioniPagamento, 4));
    Nodo &det = pag.contenitore(QStringLiteral("DettaglioPagamento"));
    const QString modalita = codice(d.modalitaPagamento, 4);
    det.campo(QStringLiteral("ModalitaPagamento"), modalita);
    det.facoltativo(QStringLiteral("DataScadenzaPagamento"), data(d.dataScadenzaPagamento));
    det.campo(QStringLiteral("ImportoPagamento"), importo(d.importoPagamento));
    // The IBAN is written only with modality MP05 and only when it is not empty.
    if (modalita == QLatin1String("MP05"))
        det.facoltativo(QStringLiteral("IBAN"), d.iban);
    return b;
}

} // namespace

// Upper-cases one UTF-16 unit at a time and keeps the result only when it stays within Latin-1:
// "è" becomes "È", while "ÿ", whose capital lies beyond 0xFF, stays as it is.
QString maiuscolo(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // One character for one: "ß" has no capital of its own and stays, "ÿ" would become a
        // character the file cannot carry and stays too.
        const QChar su = c.toUpper();
        if (su.unicode() <= 0xFF)
            c = su;
    }
    return out;
}

// Escapes the five XML special characters and the carriage return, keeps valid surrogate pairs
// together and silently drops every character XML 1.0 cannot carry.
QString escapeXml(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case '&':
            out += QLatin1String("&amp;");
            continue;
        case '<':
            out += QLatin1String("&lt;");
            continue;
        case '>':
            out += QLatin1String("&gt;");
            continue;
        case '"':
            out += QLatin1String("&quot;");
            continue;
        case '\'':
            out += QLatin1String("&apos;");
            continue;
        case '\r':
            out += QLatin1String("&#13;");
            continue; // kept through the parser's line-end folding
        default:
            break;
        }
        // A high surrogate followed by a low one is copied as a pair; a lone half falls through to
        // the validity test below and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        // XML 1.0 cannot carry other control characters, lone surrogates, U+FFFE or U+FFFF.
        const bool valido =
            u == '\t' || u == '\n' || (u >= 0x20 && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF);
        if (valido)
            out += c;
    }
    return out;
}

namespace {

// Seconds east of UTC as ±HH:MM: 7200 gives "+02:00", -12600 gives "-03:30".
QString testoOffset(int secondi)
{
    const QChar segno = secondi < 0 ? QLatin1Char('-') : QLatin1Char('+');
    secondi = qAbs(secondi);
    return QStringLiteral("%1%2:%3")
        .arg(segno)
        .arg(secondi / 3600, 2, 10, QLatin1Char('0'))
        .arg((secondi % 3600) / 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString offsetItaliaDaRegola(const QDate &giorno, const QTime &ora)
{
    // Summer time from the last Sunday of March at 02:00 to the last Sunday of October at 03:00,
    // local time (the European rule).
    const QDate inizio = ultimaDomenica(giorno.year(), 3);
    const QDate fine = ultimaDomenica(giorno.year(), 10);
    const QTime t = ora.isValid() ? ora : QTime(12, 0);
    // Strictly between the two switch days it is summer time; on a switch day the hour decides,
    // and an invalid hour counts as noon.
    bool estate = giorno > inizio && giorno < fine;
    if (giorno == inizio)
        estate = t >= QTime(2, 0);
    if (giorno == fine)
        estate = t < QTime(3, 0);
    return testoOffset(estate ? 7200 : 3600);
}

// The time-zone database is preferred; the built-in rule is used only when this system lacks
// Europe/Rome.
QString offsetItalia(const QDate &giorno, const QTime &ora)
{
    const QTimeZone roma(QByteArrayLiteral("Europe/Rome"));
    if (!roma.isValid())
        return offsetItaliaDaRegola(giorno, ora);
    return testoOffset(QDateTime(giorno, ora.isValid() ? ora : QTime(12, 0), roma).offsetFromUtc());
}

// The root carries the "p" prefix and versione FPR12 and declares the signature, FatturaPA and XSI
// namespaces together with the schema location.
QByteArray testataFatturaXml()
{
    QByteArray out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kCrLf;
    out += QByteArray("<p:FatturaElettronica versione=\"FPR12\"") + " xmlns:ds=\"" + xml::kNamespaceFirma +
           '"' + " xmlns:p=\"" + xml::kNamespaceFatturaPA + '"' + " xmlns:xsi=\"" + xml::kNamespaceXsi + '"' +
           " xsi:schemaLocation=\"" + xml::kSchemaLocation + "\">" + kCrLf;
    return out;
}

// Header and body are emitted at level 1, as children of the root, and the root is closed here, so
// this output is complete only after testataFatturaXml's.
QByteArray corpoFatturaXml(const FatturaDati &dati)
{
    QByteArray out;
    out.reserve(4096 + 400 * dati.righe.size());
    emetti(intestazione(dati), 1, out);
    emetti(corpo(dati), 1, out);
    out += "</p:FatturaElettronica>" + kCrLf;
    return out;
}

QByteArray fatturaXml(const FatturaDati &dati)
{
    return testataFatturaXml() + corpoFatturaXml(dati);
}

// Country, transmitter code, an underscore, the progressive and ".xml", for example "IT" + code +
// "_00012.xml".
QString nomeFileProposto(const FatturaDati &dati)
{
    return dati.paeseTrasmittente + dati.codiceTrasmittente + QLatin1Char('_') + dati.progressivoInvio +
           QStringLiteral(".xml");
}

qint64 numeroIniziale(const QString &text)
{
    return data::contatori::numeroIniziale(text);
}

QString progressivoCinqueCifre(const QString &text)
{
    // Zero-padded to at least five digits: 12 gives "00012"; a longer number is written in full.
    return QStringLiteral("%1").arg(numeroIniziale(text), 5, 10, QLatin1Char('0'));
}

bool preparaContatoriIni()
{
    bool ok = true;
    const struct
    {
        const char *file, *sezione, *chiave;
    } contatori[] = {{"Config.ini", "Prog_Invio", "progressivo"},
                     {"prog_fat.ini", "Prog_Fattura_elettronica", "Numero_Fattura_elettronica"}};
    for (const auto &c : contatori) {
        const QString file = data::appstate::programFile(QString::fromLatin1(c.file));
        // Only counters that are missing or blank are seeded with "1". The write is placed before
        // && ok, so every file is attempted even after an earlier failure.
        if (data::settings::leggiIni(file, QString::fromLatin1(c.sezione), QString::fromLatin1(c.chiave))
                .trimmed()
                .isEmpty())
            ok = data::settings::scriviIni(file, QString::fromLatin1(c.sezione),
                                           QString::fromLatin1(c.chiave), QStringLiteral("1")) &&
                 ok;
    }
    return ok;
}

QString leggiProgressivoIni()
{
    return progressivoCinqueCifre(
        data::settings::leggiIni(data::appstate::programFile(QStringLiteral("Config.ini")),
                                 QStringLiteral("Prog_Invio"), QStringLiteral("progressivo")));
}

bool avanzaProgressivoIni(const QString &progressivoUsato)
{
    // Stores the number numeroIniziale reads from the progressive just used, plus one, so the next
    // invoice gets the following one.
    return data::settings::scriviIni(data::appstate::programFile(QStringLiteral("Config.ini")),
                                     QStringLiteral("Prog_Invio"), QStringLiteral("progressivo"),
                                     QString::number(numeroIniziale(progressivoUsato) + 1));
}

QString leggiNumeroFatturaIni()
{
    return data::settings::leggiIni(data::appstate::programFile(QStringLiteral("prog_fat.ini")),
                                    QStringLiteral("Prog_Fattura_elettronica"),
                                    QStringLiteral("Numero_Fattura_elettronica"));
}

bool avanzaNumeroFatturaIni(const QString &numeroDocumento)
{
    // Stores the number numeroIniziale reads from the document number just used, plus one.
    return data::settings::scriviIni(data::appstate::programFile(QStringLiteral("prog_fat.ini")),
                                     QStringLiteral("Prog_Fattura_elettronica"),
                                     QStringLiteral("Numero_Fattura_elettronica"),
                                     QString::number(numeroIniziale(numeroDocumento) + 1));
}

EsitoScrittura scriviFileFattura(const QString &path, const FatturaDati &dati, QList<xml::ErroreXml> *errori,
                                 QList<ControlloSdi> *controlli)
{
    const QByteArray testo = fatturaXml(dati);
    // The very bytes that go to disk are checked first: a refused document never reaches the
    // chosen path, and a file of the same name already there stays as it was.
    QList<xml::ErroreXml> problemi = xml::validaFatturaPA(testo);
    EsitoScrittura esito = EsitoScrittura::Scritto;
    // A schema-valid file can still be rejected by the exchange system: its own checks come next.
    const QList<ControlloSdi> falliti = problemi.isEmpty() ? controlliSdi(testo) : QList<ControlloSdi>{};
    if (controlli)
        *controlli = falliti;
    if (!problemi.isEmpty()) {
        esito = EsitoScrittura::NonValido;
    } else if (!falliti.isEmpty()) {
        esito = EsitoScrittura::Scartata;
    } else {
        QSaveFile file(path);
        // QSaveFile writes a temporary file and renames it on commit; the fallback lets it write
        // directly when no temporary can be created beside the target.
        file.setDirectWriteFallback(
            true); // an existing writable file in a read-only folder: overwritten in place
        if (!file.open(QIODevice::WriteOnly) || file.write(testo) != testo.size() || !file.commit()) {
            // A write failure is reported through the same error list, with an empty first field,
            // the device's message and 0.
            problemi.append(xml::ErroreXml{QString(), file.errorString(), 0});
            esito = EsitoScrittura::ErroreScrittura;
        }
    }
    if (errori)
        *errori = problemi;
    return esito;
}

EsitoCreazione controllaFattura(const FatturaDati &dati)
{
    // A code made only of blanks identifies nobody: the exchange system rejects it (00417).
    if (dati.cessionarioPartitaIva.trimmed().isEmpty() && dati.cessionarioCodiceFiscale.trimmed().isEmpty())
        return EsitoCreazione::ClienteSenzaIdentificativo;
    // The document number is tested untrimmed: a number made only of blanks passes this check.
    if (dati.numeroDocumento.isEmpty())
        return EsitoCreazione::NumeroDocumentoVuoto;
    return EsitoCreazione::Creata;
}

QString cartellaFatture()
{
    const QString cartella = QDir::home().filePath(QStringLiteral("Fatture Elettroniche"));
    // Falls back to the home folder itself when "Fatture Elettroniche" does not exist there.
    return QFileInfo::exists(cartella) ? cartella : QDir::homePath();
}

QString percorsoProposto(const FatturaDati &dati)
{
    return QDir(cartellaFatture()).filePath(nomeFileProposto(dati));
}

RisultatoCreazione creaFatturaXml(const QString &percorso, const FatturaDati &dati)
{
    RisultatoCreazione r;
    r.esito = controllaFattura(dati);
    if (r.esito != EsitoCreazione::Creata)
        return r;
    r.percorso = percorso;
    // The content checks come first, so an empty path, which stands for a cancelled file dialog,
    // is reported as cancelled only for otherwise acceptable data.
    if (percorso.isEmpty()) {
        r.esito = EsitoCreazione::Annullata;
        return r;
    }
    switch (scriviFileFattura(percorso, dati, &r.errori, &r.controlli)) {
    case EsitoScrittura::Scritto:
        r.esito = EsitoCreazione::Creata;
        break;
    case EsitoScrittura::NonValido:
        r.esito = EsitoCreazione::NonValida;
        break;
    case EsitoScrittura::Scartata:
        r.esito = EsitoCreazione::Scartata;
        break;
    case EsitoScrittura::ErroreScrittura:
        r.esito = EsitoCreazione::ErroreScrittura;
        break;
    }
    return r;
}

} // namespace invoicing
