/*
 * Turns FatturaPA 1.2 XML into a FatturaDati for the editor. leggiFileFattura checks and reads the
 * file and hands the bytes to leggiFatturaXml. That function parses with libxml2, with network
 * access off and the first parser error captured by CatturaErrori, then refuses roots, versions
 * and multi-body files it cannot show. It then runs leggiDocumento on a copy of the caller's data.
 * leggiDocumento reads each value through Selettore, whose XPath lookups ignore namespaces, and
 * any ErroreLettura it throws discards that copy, so the caller's data changes only on full
 * success.
 */
#include "invoicing/fattura_reader.h"

#include "invoicing/fattura_xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <memory>
#include <optional>

namespace invoicing {

namespace {

#if LIBXML_VERSION >= 21200
using ErrorPtr = const xmlError *;
#else
using ErrorPtr = xmlErrorPtr;
#endif

// Far beyond any real invoice; keeps a stray huge file from exhausting memory.
constexpr qint64 kDimensioneMassima = 64LL * 1024 * 1024;

// Thrown by the helpers under leggiDocumento and caught only in leggiFatturaXml, which turns testo
// into the result's message and discards the partly filled copy.
struct ErroreLettura
{
    QString testo;
};

// libxml2 structured-error callback: ctx is the QString given to CatturaErrori, and only the first
// error above warning level is kept, as "riga N: message"; later errors find the string non-empty
// and leave it alone.
void primoErrore(void *ctx, ErrorPtr e)
{
    auto *msg = static_cast<QString *>(ctx);
    if (!msg || !e || e->level == XML_ERR_WARNING || !msg->isEmpty())
        return;
    *msg = QStringLiteral("riga %1: %2")
               .arg(e->line)
               .arg(QString::fromUtf8(e->message ? e->message : "").trimmed());
}

// While alive, routes libxml2's structured errors to primoErrore with the given string. The
// destructor unhooks it, so a later parse cannot write into a string that no longer exists; it
// must therefore be created before the parse and outlive it.
class CatturaErrori
{
public:
    explicit CatturaErrori(QString *msg) { xmlSetStructuredErrorFunc(msg, primoErrore); }
    ~CatturaErrori() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    CatturaErrori(const CatturaErrori &) = delete;
    CatturaErrori &operator=(const CatturaErrori &) = delete;
};

// Text of an element: its own text and CDATA children (the leaves of an invoice hold nothing else).
// References to entities declared by the file itself are not expanded.
QString testo(const xmlNode *n)
{
    QByteArray t;
    // Only direct children count: text inside nested elements adds nothing, and a null node gives
    // an empty string.
    for (const xmlNode *c = n ? n->children : nullptr; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            t += reinterpret_cast<const char *>(c->content);
    return QString::fromUtf8(t);
}

// Lookups by slash paths of unqualified names: every step matches an element by its local name,
// so the root's prefix, a default namespace or other prefixes make no difference.
class Selettore
{
public:
    // If the context cannot be created, m_ctx is null: valido() reports it and nodi returns empty
    // lists instead of evaluating.
    explicit Selettore(xmlDocPtr doc) : m_ctx(xmlXPathNewContext(doc), &xmlXPathFreeContext) {}
    ~Selettore()
    {
        // The cache owns every compiled expression, so none returned by compilato may be used once
        // the selector is gone.
        for (xmlXPathCompExprPtr c : std::as_const(m_compilati))
            xmlXPathFreeCompExpr(c);
    }
    Selettore(const Selettore &) = delete;
    Selettore &operator=(const Selettore &) = delete;

    bool valido() const { return m_ctx != nullptr; }

    // Elements matching `percorso` below `base`, in document order.
    QList<xmlNodePtr> nodi(xmlNodePtr base, const char *percorso)
    {
        QList<xmlNodePtr> out;
        xmlXPathCompExprPtr expr = compilato(percorso);
        if (!expr || !m_ctx)
            return out;
        // The one shared context is repointed at each call, so the path is relative to base. From
        // the root element it starts at the root's children; from a DettaglioLinee node it starts
        // at that line's children.
        m_ctx->node = base;
        // The result object is freed when it goes out of scope; the node pointers copied out
        // belong to the document, not to the result, so they remain usable while the document
        // lives.
        std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> r(
            xmlXPathCompiledEval(expr, m_ctx.get()), &xmlXPathFreeObject);
        if (r && r->type == XPATH_NODESET && r->nodesetval) {
            out.reserve(r->nodesetval->nodeNr);
            for (int i = 0; i < r->nodesetval->nodeNr; ++i)
                out.append(r->nodesetval->nodeTab[i]);
        }
        return out;
    }
    QStringList testi(xmlNodePtr base, const char *percorso)
    {
        QStringList out;
        for (xmlNodePtr n : nodi(base, percorso))
            out.append(testo(n));
        return out;
    }
    // The last match wins, as when each match is applied in turn; nullopt when nothing matches.
    std::optional<QString> ultimo(xmlNodePtr base, const char *percorso)
    {
        const QList<xmlNodePtr> n = nodi(base, percorso);
        if (n.isEmpty())
            return std::nullopt;
        return testo(n.last());
    }

private:
    xmlXPathCompExprPtr compilato(const char *percorso)
    {
        // The cache is keyed by the address of the path text, not its content, so callers pass
        // string literals, which outlive the selector.
        auto it = m_compilati.constFind(percorso);
        if (it != m_compilati.constEnd())
            return it.value();
        QByteArray expr;
        for (const QByteArray &passo : QByteArray(percorso).split('/')) {
            if (!expr.isEmpty())
                expr += '/';
            expr += "*[local-name()='" + passo + "']";
        }
        xmlXPathCompExprPtr c = xmlXPathCompile(reinterpret_cast<const xmlChar *>(expr.constData()));
        // A failed compile is cached as null too, so it is not retried and nodi returns an empty
        // list for that path.
        m_compilati.insert(percorso, c);
        return c;
    }

    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> m_ctx;
    QHash<const char *, xmlXPathCompExprPtr> m_compilati;
};

// An absent element leaves the field as it was; a present but empty element does overwrite it with
// an empty string.
void assegna(const std::optional<QString> &v, QString &campo)
{
    if (v)
        campo = *v;
}

void assegnaData(const std::optional<QString> &v, QDate &campo)
{
    if (!v)
        return;
    // Only the first ten characters after trimming are parsed, so a value carrying a time or
    // offset after the date still reads; an invalid date leaves the field unchanged.
    const QDate d = QDate::fromString(v->trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        campo = d;
}

// A code of the editor's lists ("RF07"): prefix and a number within 1..massimo.
bool codiceInLista(const QString &codice, const QString &prefisso, int massimo)
{
    // Worked cases with prefix "RF" and maximum 19: "RF07" gives 7 and passes; "RF00" fails the
    // range, "RF7" the length, and "RF+7" the digit test even though toInt accepts "+7". The
    // prefix comparison is case-sensitive.
    if (codice.size() != 4 || !codice.startsWith(prefisso))
        return false;
    bool ok = false;
    const int n = codice.mid(2).toInt(&ok);
    return ok && codice.at(2).isDigit() && codice.at(3).isDigit() && n >= 1 && n <= massimo;
}

// Reads a Money amount with a dot decimal: absent gives a default Money and *presente false. Text
// that parseDot rejects throws, naming the line (or the VAT summary when linea is 0), the element
// and at most 40 characters of the value.
data::Money numero(const std::optional<QString> &v, const QString &elemento, int linea, bool *presente)
{
    if (presente)
        *presente = v.has_value();
    if (!v)
        return {};
    const auto m = data::Money::parseDot(*v);
    if (!m) {
        const QString dove =
            linea > 0 ? QStringLiteral("NELLA LINEA %1").arg(linea) : QStringLiteral("NEL RIEPILOGO IVA");
        throw ErroreLettura{
            QStringLiteral("VALORE NON VALIDO %1 (%2): \"%3\"").arg(dove, elemento, v->left(40))};
    }
    return *m;
}

// As numero, but into the eight-decimal Decimale used for quantity and unit price; the message
// always names a line.
Decimale numero8(const std::optional<QString> &v, const QString &elemento, int linea, bool *presente)
{
    if (presente)
        *presente = v.has_value();
    if (!v)
        return {};
    const auto m = Decimale::parseDot(*v);
    if (!m)
        throw ErroreLettura{QStringLiteral("VALORE NON VALIDO NELLA LINEA %1 (%2): \"%3\"")
                                .arg(linea)
                                .arg(elemento, v->left(40))};
    return *m;
}

// Denominazione, or the name and surname of a person when the party is one.
std::optional<QString> denominazione(Selettore &s, xmlNodePtr root, const char *anagrafica, const char *nome,
                                     const char *cognome)
{
    // A Denominazione element, even an empty one, wins over the name and surname.
    if (auto d = s.ultimo(root, anagrafica))
        return d;
    const auto n = s.ultimo(root, nome);
    const auto c = s.ultimo(root, cognome);
    if (!n && !c)
        return std::nullopt;
    // The name and surname are joined by a space and trimmed, so when only one of them exists no
    // stray space remains.
    return QString(n.value_or(QString()) + QLatin1Char(' ') + c.value_or(QString())).trimmed();
}

// Fills d in header, document, lines and payment order, each single value taken from the last
// match of its path. Codes outside the editor's lists and unreadable numbers throw ErroreLettura.
// d is the caller's copy, so a throw midway needs no undoing here.
void leggiDocumento(Selettore &s, xmlNodePtr root, FatturaDati &d, EsitoLettura &esito)
{
    // --- Header ---
    assegna(s.ultimo(root, "FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente/IdPaese"),
            d.paeseTrasmittente);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente/IdCodice"),
            d.codiceTrasmittente);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/DatiTrasmissione/ProgressivoInvio"), d.progressivoInvio);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/DatiTrasmissione/FormatoTrasmissione"),
            d.formatoTrasmissione);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario"),
            d.codiceDestinatario);
    // A present PEC address overwrites the field even when empty, but only a non-empty one turns
    // on the option.
    if (auto pec = s.ultimo(root, "FatturaElettronicaHeader/DatiTrasmissione/PECDestinatario")) {
        d.pecDestinatario = *pec;
        if (!pec->isEmpty())
            d.abilitaAltriIndirizzi = true; // so that a file created again keeps it
    }

    assegna(s.ultimo(root, "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/IdFiscaleIVA/IdPaese"),
            d.cedentePaese);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/IdFiscaleIVA/IdCodice"),
            d.cedentePartitaIva);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/CodiceFiscale"),
            d.cedenteCodiceFiscale);
    assegna(denominazione(
                s, root, "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/Anagrafica/Denominazione",
                "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/Anagrafica/Nome",
                "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/Anagrafica/Cognome"),
            d.cedenteDenominazione);
    // Accepted only as RF01 to RF19 after trimming, and stored trimmed; anything else refuses the
    // file.
    if (auto rf = s.ultimo(root, "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/RegimeFiscale")) {
        const QString c = rf->trimmed();
        if (!codiceInLista(c, QStringLiteral("RF"), 19))
            throw ErroreLettura{QStringLiteral("REGIME FISCALE NON GESTITO: \"%1\"").arg(c.left(20))};
        d.regimeFiscale = c;
    }
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CedentePrestatore/Sede/Indirizzo"), d.cedenteIndirizzo);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CedentePrestatore/Sede/CAP"), d.cedenteCap);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CedentePrestatore/Sede/Comune"), d.cedenteComune);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CedentePrestatore/Sede/Provincia"), d.cedenteProvincia);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CedentePrestatore/Sede/Nazione"), d.cedenteNazione);

    assegna(
        s.ultimo(root, "FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdPaese"),
        d.cessionarioPaese);
    assegna(s.ultimo(root,
                     "FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdCodice"),
            d.cessionarioPartitaIva);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/CodiceFiscale"),
            d.cessionarioCodiceFiscale);
    assegna(denominazione(
                s, root,
                "FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/Anagrafica/Denominazione",
                "FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/Anagrafica/Nome",
                "FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/Anagrafica/Cognome"),
            d.cessionarioDenominazione);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CessionarioCommittente/Sede/Indirizzo"),
            d.cessionarioIndirizzo);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CessionarioCommittente/Sede/CAP"), d.cessionarioCap);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CessionarioCommittente/Sede/Comune"),
            d.cessionarioComune);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CessionarioCommittente/Sede/Provincia"),
            d.cessionarioProvincia);
    assegna(s.ultimo(root, "FatturaElettronicaHeader/CessionarioCommittente/Sede/Nazione"),
            d.cessionarioNazione);

    // --- Document ---
    if (auto td = s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/TipoDocumento")) {
        // Accepted only as TD01 to TD06 after trimming; an absent element leaves the document type
        // untouched.
        const QString c = td->trimmed();
        if (!codiceInLista(c, QStringLiteral("TD"), 6))
            throw ErroreLettura{QStringLiteral("TIPO DOCUMENTO NON GESTITO: \"%1\"").arg(c.left(20))};
        d.tipoDocumento = c;
    }
    assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Divisa"), d.divisa);
    assegnaData(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Data"),
                d.dataDocumento);
    assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Numero"),
            d.numeroDocumento);
    // The comparison is exact and untrimmed: any present value other than "SI" turns the stamp
    // duty off.
    if (auto b = s.ultimo(
            root, "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/DatiBollo/BolloVirtuale"))
        d.bollo = *b == QLatin1String("SI");
    const QStringList causali =
        s.testi(root, "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Causale");
    // Only the first two Causale elements are kept; a third or later one is dropped.
    if (!causali.isEmpty())
        d.causale = causali.at(0);
    if (causali.size() > 1) {
        d.causale2 = causali.at(1);
        d.attivaSecondaCausale = true; // so that a file created again keeps it
    }

    // Order and contract references.
    const bool ordine = !s.nodi(root, "FatturaElettronicaBody/DatiGenerali/DatiOrdineAcquisto").isEmpty();
    // Either block alone enables both: the editor keeps order and contract under one switch, and
    // subfields the file lacks keep their old values.
    const bool contratto = !s.nodi(root, "FatturaElettronicaBody/DatiGenerali/DatiContratto").isEmpty();
    if (ordine || contratto) {
        d.abilitaOrdineContratto = true;
        assegna(
            s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiOrdineAcquisto/RiferimentoNumeroLinea"),
            d.ordineRiferimentoLinea);
        assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiOrdineAcquisto/IdDocumento"),
                d.ordineIdDocumento);
        assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiOrdineAcquisto/NumItem"),
                d.ordineNumItem);
        assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiContratto/RiferimentoNumeroLinea"),
                d.contrattoRiferimentoLinea);
        assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiContratto/IdDocumento"),
                d.contrattoIdDocumento);
        assegnaData(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiContratto/Data"),
                    d.contrattoData);
        assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiContratto/NumItem"),
                d.contrattoNumItem);
        assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiContratto/CodiceCUP"), d.codiceCUP);
        assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiContratto/CodiceCIG"), d.codiceCIG);
    }

    // Carrier and delivery.
    if (!s.nodi(root, "FatturaElettronicaBody/DatiGenerali/DatiTrasporto").isEmpty()) {
        d.abilitaTrasporto = true;
        assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiTrasporto/DatiAnagraficiVettore/"
                               "IdFiscaleIVA/IdPaese"),
                d.vettorePaese);
        assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiTrasporto/DatiAnagraficiVettore/"
                               "IdFiscaleIVA/IdCodice"),
                d.vettorePartitaIva);
        assegna(s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiTrasporto/DatiAnagraficiVettore/"
                               "Anagrafica/Denominazione"),
                d.vettoreDenominazione);
        // Date and time are taken only when both are valid; an hour such as 25 gives an invalid
        // QTime and leaves both fields as they were.
        if (auto dc = s.ultimo(root, "FatturaElettronicaBody/DatiGenerali/DatiTrasporto/DataOraConsegna")) {
            // The local date and hour as written; the offset only places it in time.
            static const QRegularExpression re(
                QStringLiteral("^\\s*(\\d{4}-\\d{2}-\\d{2})T(\\d{2}):(\\d{2})"));
            const auto m = re.match(*dc);
            if (m.hasMatch()) {
                const QDate giorno = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
                const QTime ora(m.captured(2).toInt(), m.captured(3).toInt());
                if (giorno.isValid() && ora.isValid()) {
                    d.dataConsegna = giorno;
                    d.oraConsegna = ora;
                }
            }
        }
    }

    // --- Lines: each value is taken from its own line ---
    for (const QString &n :
         s.testi(root, "FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee/NumeroLinea")) {
        // Each NumeroLinea must be an integer within the signed 16-bit range or the file is
        // refused; the count includes lines that are later hidden for lacking a description.
        bool ok = false;
        const int v = n.trimmed().toInt(&ok);
        if (!ok || v < -32768 || v > 32767)
            throw ErroreLettura{QStringLiteral("NUMERO DI LINEA NON VALIDO: \"%1\"").arg(n.left(20))};
        ++esito.lineeNelFile;
    }
    QList<RigaFattura> righe;
    int posizione = 0;
    // posizione is the element's order in the file, starting at 1, and is what error messages
    // cite, whatever NumeroLinea says.
    for (xmlNodePtr linea : s.nodi(root, "FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee")) {
        ++posizione;
        RigaFattura r;
        r.descrizione = s.ultimo(linea, "Descrizione").value_or(QString());
        bool haQuantita = false;
        r.quantita = numero8(s.ultimo(linea, "Quantita"), QStringLiteral("Quantita"), posizione, &haQuantita);
        // A line without Quantita is flagged so that writing it again leaves Quantita out rather
        // than writing zero.
        r.senzaQuantita = !haQuantita;
        r.prezzoUnitario =
            numero8(s.ultimo(linea, "PrezzoUnitario"), QStringLiteral("PrezzoUnitario"), posizione, nullptr);
        // The editor has no place for discounts and surcharges: showing the line without them
        // would show another invoice.
        if (!s.nodi(linea, "ScontoMaggiorazione").isEmpty())
            throw ErroreLettura{QStringLiteral("LA LINEA %1 HA SCONTI O MAGGIORAZIONI (ScontoMaggiorazione), "
                                               "CHE IL PROGRAMMA NON PUO' MOSTRARE: FILE NON APERTO")
                                    .arg(posizione)};
        r.prezzoTotale =
            numero(s.ultimo(linea, "PrezzoTotale"), QStringLiteral("PrezzoTotale"), posizione, nullptr);
        r.aliquota =
            numero(s.ultimo(linea, "AliquotaIVA"), QStringLiteral("AliquotaIVA"), posizione, nullptr);
        // The skip comes after every check, so a hidden line with a bad amount or a discount still
        // refuses the file.
        if (r.descrizione.isEmpty())
            continue; // a line without description is not shown
        righe.append(r);
    }
    QList<RiepilogoIva> riepilogo;
    QStringList esigibilita;
    for (xmlNodePtr voce : s.nodi(root, "FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo")) {
        RiepilogoIva e;
        // Line number 0 makes numero's message say "NEL RIEPILOGO IVA" instead of naming a line.
        e.aliquota = numero(s.ultimo(voce, "AliquotaIVA"), QStringLiteral("AliquotaIVA"), 0, nullptr);
        // The editor keeps one summary entry per rate and one chargeability for all: anything more
        // would be collapsed on screen, so the file is refused instead.
        for (const RiepilogoIva &altra : std::as_const(riepilogo))
            if (altra.aliquota == e.aliquota)
                throw ErroreLettura{QStringLiteral("IL RIEPILOGO IVA HA PIU' VOCI PER L'ALIQUOTA %1 "
                                                   "(DatiRiepilogo), CHE IL PROGRAMMA NON PUO' MOSTRARE "
                                                   "SEPARATE: FILE NON APERTO")
                                        .arg(e.aliquota.toDotString(2))};
        // Blank values are ignored and repeats counted once, so two entries both marked "I" pass,
        // while "I" and "S" refuse the file.
        const QString es = s.ultimo(voce, "EsigibilitaIVA").value_or(QString()).trimmed();
        if (!es.isEmpty() && !esigibilita.contains(es))
            esigibilita << es;
        if (esigibilita.size() > 1)
            throw ErroreLettura{QStringLiteral("IL RIEPILOGO IVA HA ESIGIBILITA' DIVERSE (%1) "
                                               "(EsigibilitaIVA), CHE IL PROGRAMMA NON PUO' MOSTRARE: "
                                               "FILE NON APERTO")
                                    .arg(esigibilita.join(QStringLiteral(", ")))};
        e.imponibile =
            numero(s.ultimo(voce, "ImponibileImporto"), QStringLiteral("ImponibileImporto"), 0, nullptr);
        e.imposta = numero(s.ultimo(voce, "Imposta"), QStringLiteral("Imposta"), 0, nullptr);
        riepilogo.append(e);
    }
    // Lines and summary replace the caller's lists wholesale, even with empty lists when the file
    // has none.
    d.righe = righe;
    d.riepilogo = riepilogo;
    // The path matches every summary entry, so the last entry's value decides; a code other than
    // I, D or S leaves the field as it was.
    if (auto es = s.ultimo(root, "FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo/EsigibilitaIVA")) {
        const QString c = es->trimmed();
        if (c == QLatin1String("I") || c == QLatin1String("D") || c == QLatin1String("S"))
            d.esigibilitaIva = c;
    }

    // --- Payment ---
    if (auto tp = s.ultimo(root, "FatturaElettronicaBody/DatiPagamento/CondizioniPagamento")) {
        // Unlike the payment modality, a condition outside TP01 to TP03 is ignored silently and
        // the old value stays.
        const QString c = tp->trimmed();
        if (codiceInLista(c, QStringLiteral("TP"), 3))
            d.condizioniPagamento = c;
    }
    if (auto mp =
            s.ultimo(root, "FatturaElettronicaBody/DatiPagamento/DettaglioPagamento/ModalitaPagamento")) {
        const QString c = mp->trimmed();
        // Accepted only as MP01 to MP22; anything else refuses the whole file.
        if (!codiceInLista(c, QStringLiteral("MP"), 22))
            throw ErroreLettura{QStringLiteral("MODALITA' DI PAGAMENTO NON GESTITA: \"%1\"").arg(c.left(20))};
        d.modalitaPagamento = c;
    }
    assegnaData(
        s.ultimo(root, "FatturaElettronicaBody/DatiPagamento/DettaglioPagamento/DataScadenzaPagamento"),
        d.dataScadenzaPagamento);
    if (auto imp =
            s.ultimo(root, "FatturaElettronicaBody/DatiPagamento/DettaglioPagamento/ImportoPagamento")) {
        // An amount parseDot rejects is ignored silently here, whereas line and summary amounts
        // refuse the file.
        if (const auto m = data::Money::parseDot(*imp))
            d.importoPagamento = *m;
    }
    assegna(s.ultimo(root, "FatturaElettronicaBody/DatiPagamento/DettaglioPagamento/IBAN"), d.iban);
}

} // namespace

EsitoLettura leggiFatturaXml(const QByteArray &contenuto, FatturaDati &dati)
{
    // Run before any parse, on both the file path and the bytes path.
    xml::proteggiDallaRete();
    EsitoLettura esito;
    // Checked here too because callers may pass bytes without going through leggiFileFattura; the
    // limit also keeps the int cast below in range.
    if (contenuto.size() > kDimensioneMassima) {
        esito.errore = QStringLiteral("IL FILE E' TROPPO GRANDE PER ESSERE UNA FATTURA ELETTRONICA");
        return esito;
    }
    QString erroreXml;
    // Created before the parse so the first parser error reaches erroreXml, and destroyed after
    // doc, at the end of the function.
    CatturaErrori cattura(&erroreXml);
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(contenuto.constData(), int(contenuto.size()), "fattura.xml", nullptr, XML_PARSE_NONET),
        &xmlFreeDoc);
    if (!doc) {
        esito.errore = QStringLiteral("IL FILE NON E' UN DOCUMENTO XML CORRETTO");
        if (!erroreXml.isEmpty())
            esito.errore += QStringLiteral(" (") + erroreXml + QLatin1Char(')');
        return esito;
    }
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    // root->name is the local name, so a prefixed root such as p:FatturaElettronicaSemplificata is
    // recognised too.
    if (root && root->name &&
        qstrcmp(reinterpret_cast<const char *>(root->name), "FatturaElettronicaSemplificata") == 0) {
        esito.errore =
            QStringLiteral("IL FILE E' UNA FATTURA ELETTRONICA SEMPLIFICATA (FSM10), CHE IL PROGRAMMA "
                           "NON GESTISCE: SERVE IL FORMATO ORDINARIO 1.2 (FPR12)");
        return esito;
    }
    if (!root || !root->name ||
        qstrcmp(reinterpret_cast<const char *>(root->name), "FatturaElettronica") != 0) {
        esito.errore = QStringLiteral("IL FILE NON CONTIENE UNA FATTURA ELETTRONICA");
        return esito;
    }
    // Formats the editor cannot show are named, so the operator knows what was received.
    const QString ns = root->ns && root->ns->href
                           ? QString::fromUtf8(reinterpret_cast<const char *>(root->ns->href))
                           : QString();
    // xmlGetProp returns a copy the caller owns, freed right after it is converted.
    xmlChar *attr = xmlGetProp(root, reinterpret_cast<const xmlChar *>("versione"));
    const QString versione =
        attr ? QString::fromUtf8(reinterpret_cast<const char *>(attr)).trimmed() : QString();
    xmlFree(attr);
    // Either sign is enough: a namespace ending in "/v1.1" or a versione attribute of "1.1".
    if (ns.endsWith(QLatin1String("/v1.1")) || versione == QLatin1String("1.1")) {
        esito.errore =
            QStringLiteral("IL FILE E' UNA FATTURA ELETTRONICA NELLA VERSIONE PRECEDENTE 1.1, CHE IL "
                           "PROGRAMMA NON GESTISCE: SERVE LA VERSIONE 1.2 (FPR12)");
        return esito;
    }
    Selettore selettore(doc.get());
    // With no XPath context this count is 0, so a failed context always reaches the memory message
    // below instead of being mistaken for a multi-body file.
    const int corpi = int(selettore.nodi(root, "FatturaElettronicaBody").size());
    if (corpi > 1) {
        esito.errore = QStringLiteral("IL FILE CONTIENE %1 FATTURE (FatturaElettronicaBody): IL PROGRAMMA NE "
                                      "APRE UNA SOLA PER FILE, FILE NON APERTO")
                           .arg(corpi);
        return esito;
    }
    if (!selettore.valido()) {
        esito.errore = QStringLiteral("MEMORIA INSUFFICIENTE PER LEGGERE IL FILE");
        return esito;
    }
    // All reading goes into this copy; dati is overwritten only after leggiDocumento returns
    // without throwing.
    FatturaDati letti = dati;
    try {
        leggiDocumento(selettore, root, letti, esito);
    } catch (const ErroreLettura &e) {
        // The result is reset first, so a refused file also reports zero lines.
        esito = EsitoLettura{};
        esito.errore = e.testo;
        return esito;
    }
    dati = letti;
    esito.ok = true;
    return esito;
}

EsitoLettura leggiFileFattura(const QString &path, FatturaDati &dati)
{
    EsitoLettura esito;
    QFile file(path);
    // A directory or missing path fails here with the same message as a file that cannot be
    // opened.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        esito.errore = QStringLiteral("IMPOSSIBILE LEGGERE IL FILE:\n%1").arg(QDir::toNativeSeparators(path));
        return esito;
    }
    // The size is checked before reading so a huge file is never loaded into memory.
    if (file.size() > kDimensioneMassima) {
        esito.errore = QStringLiteral("IL FILE E' TROPPO GRANDE PER ESSERE UNA FATTURA ELETTRONICA");
        return esito;
    }
    const QByteArray contenuto = file.readAll();
    // readAll can return short data on a device error; that error is checked so a truncated file
    // is not parsed.
    if (file.error() != QFileDevice::NoError) {
        esito.errore = QStringLiteral("IMPOSSIBILE LEGGERE IL FILE:\n%1").arg(QDir::toNativeSeparators(path));
        return esito;
    }
    return leggiFatturaXml(contenuto, dati);
}

} // namespace invoicing
