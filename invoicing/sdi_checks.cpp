/*
 * Runs consistency checks on an electronic-invoice XML and turns each failure into a ControlloSdi
 * holding a code, the element path and a message. controlliSdi parses the bytes with libxml2 and
 * hands the root to a Verifica. The Verifica checks the header once, then checks each
 * FatturaElettronicaBody, and appends failures to falliti in the order found. Lookups go by local
 * element name and tolerate null, so a missing element simply skips a check or leaves it reading
 * empty text. Amounts are read as Decimale fixed-point units and compared with integer arithmetic.
 * testoControlliSdi turns the list into the operator's message.
 */
#include "invoicing/sdi_checks.h"

#include "invoicing/decimale.h"
#include "invoicing/fattura_xml.h"

#include <QMap>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace invoicing {

namespace {

using data::Money;

// Children of an element by local name: the checks do not care about prefixes.
QList<const xmlNode *> figli(const xmlNode *n, const char *nome)
{
    // A null parent gives an empty list, so lookups can chain through missing elements without
    // checks.
    QList<const xmlNode *> out;
    for (const xmlNode *c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && qstrcmp(reinterpret_cast<const char *>(c->name), nome) == 0)
            out.append(c);
    return out;
}

const xmlNode *figlio(const xmlNode *n, const char *nome)
{
    const auto f = figli(n, nome);
    return f.isEmpty() ? nullptr : f.first();
}

// A path of local names below `n`.
const xmlNode *percorso(const xmlNode *n, std::initializer_list<const char *> passi)
{
    // Stops at the first step not found: a header without CessionarioCommittente gives null for
    // the whole path.
    for (const char *p : passi) {
        n = figlio(n, p);
        if (!n)
            return nullptr;
    }
    return n;
}

std::optional<QString> testo(const xmlNode *n)
{
    // Null only for a missing element; an element that is present but empty gives an empty string.
    if (!n)
        return std::nullopt;
    QByteArray t;
    // Only direct text and CDATA children are joined, so text inside nested elements is ignored.
    // The result is trimmed.
    for (const xmlNode *c = n->children; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            t += reinterpret_cast<const char *>(c->content);
    return QString::fromUtf8(t).trimmed();
}

std::optional<Decimale> numero(const xmlNode *n)
{
    const auto t = testo(n);
    return t ? Decimale::parseDot(*t) : std::nullopt;
}

QString euro(Decimale d, int minimo = 2)
{
    return d.toDotString(minimo);
}

QString euro(Money m)
{
    return m.toDotString(2);
}

// The key that ties lines to their summary: the rate with two decimals, and the nature.
struct Chiave
{
    Decimale aliquota;
    QString natura;
    // Higher rates sort first, then natura alphabetically: 22.00, then 10.00, then 0.00 N2, then
    // 0.00 N3. QMap iterates in this order, which sets the order of the closing 00419 errors.
    bool operator<(const Chiave &o) const
    {
        return aliquota != o.aliquota ? aliquota > o.aliquota : natura < o.natura;
    }
    QString testo() const
    {
        // Gives "22.00%" without a nature and "0.00% N2" with one.
        return natura.isEmpty() ? QString(euro(aliquota) + QStringLiteral("%"))
                                : QString(euro(aliquota) + QStringLiteral("% ") + natura);
    }
};

// Unit price after the line's discounts and surcharges, in the order the file lists them.
Decimale prezzoScontato(const xmlNode *linea, Decimale prezzo)
{
    // The product of a scaled price and a scaled factor is formed in 128 bits, because it carries
    // the scale twice until the division by cento removes one. Example: price 10.00 with a 10% SC
    // step gives a fattore of 90 scaled, and 10.00 x 90 / 100 = 9.00. Each step works on the price
    // left by the step before it.
    __extension__ typedef __int128 Int128;
    Int128 p = prezzo.unita();
    for (const xmlNode *sm : figli(linea, "ScontoMaggiorazione")) {
        // Any Tipo other than SC counts as a surcharge, and a missing Tipo does too.
        const bool sconto = testo(figlio(sm, "Tipo")).value_or(QString()) == QLatin1String("SC");
        if (const auto perc = numero(figlio(sm, "Percentuale"))) {
            const Int128 cento = Int128(100) * Decimale::kScala;
            const Int128 fattore = sconto ? cento - perc->unita() : cento + perc->unita();
            Int128 v = p * fattore;
            // Rounding is half away from zero: the sign is set aside, the quotient is raised when
            // the remainder is at least half of cento, and the sign is put back.
            const bool neg = v < 0;
            if (neg)
                v = -v;
            Int128 q = v / cento;
            if ((v % cento) * 2 >= cento)
                ++q;
            p = neg ? -q : q;
        } else if (const auto imp = numero(figlio(sm, "Importo"))) {
            p = sconto ? p - imp->unita() : p + imp->unita();
        }
    }
    return Decimale::daUnita(std::int64_t(p));
}

// Its only state is falliti, so a fresh instance per document keeps results apart.
class Verifica
{
public:
    QList<ControlloSdi> falliti;

    void errore(const QString &codice, const QString &elemento, const QString &messaggio)
    {
        falliti.append(ControlloSdi{codice, elemento, messaggio});
    }

    void intestazione(const xmlNode *root)
    {
        // A missing header or DatiTrasmissione makes every lookup below null: the recipient and
        // progressive checks are skipped, and the buyer check reports 00417.
        const xmlNode *h = figlio(root, "FatturaElettronicaHeader");
        const xmlNode *tr = figlio(h, "DatiTrasmissione");
        const QString formato = testo(figlio(tr, "FormatoTrasmissione")).value_or(QString());
        if (const auto cd = testo(figlio(tr, "CodiceDestinatario"))) {
            // FPA12 needs 6 characters. Any other format, or none at all, needs 7, and a missing
            // format is named FPR12 in the message.
            const int attesi = formato == QLatin1String("FPA12") ? 6 : 7;
            if (cd->size() != attesi)
                errore(QStringLiteral("00427"),
                       QStringLiteral("FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario"),
                       QStringLiteral("il Codice Destinatario \"%1\" ha %2 caratteri: il formato %3 ne "
                                      "richiede %4")
                           .arg(*cd)
                           .arg(cd->size())
                           .arg(formato.isEmpty() ? QStringLiteral("FPR12") : formato)
                           .arg(attesi));
        }
        if (const auto prog = testo(figlio(tr, "ProgressivoInvio"))) {
            // An empty progressive counts as invalid, and each character must be an ASCII letter
            // or digit: "A12B" passes, "123456" is too long, and "12-3" fails on the dash.
            bool alfanumerico = !prog->isEmpty();
            for (QChar c : *prog)
                alfanumerico = alfanumerico && c.unicode() < 128 && c.isLetterOrNumber();
            if (prog->size() > 5 || !alfanumerico)
                errore(QStringLiteral("NOME FILE"),
                       QStringLiteral("FatturaElettronicaHeader/DatiTrasmissione/ProgressivoInvio"),
                       QStringLiteral("il progressivo \"%1\" non entra nel nome del file, che ne ammette "
                                      "al massimo 5 caratteri (lettere o cifre)")
                           .arg(*prog));
        }
        const xmlNode *da = percorso(h, {"CessionarioCommittente", "DatiAnagrafici"});
        const QString piva = testo(percorso(da, {"IdFiscaleIVA", "IdCodice"})).value_or(QString());
        const QString cf = testo(figlio(da, "CodiceFiscale")).value_or(QString());
        if (piva.isEmpty() && cf.isEmpty())
            errore(QStringLiteral("00417"),
                   QStringLiteral("FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici"),
                   QStringLiteral("il cessionario/committente non ha né la partita IVA (IdFiscaleIVA) né "
                                  "il codice fiscale (CodiceFiscale)"));
    }

    void corpo(const xmlNode *body, const QString &radice)
    {
        const xmlNode *beni = figlio(body, "DatiBeniServizi");
        // For each key, sommaLinee adds up the lines' PrezzoTotale and primaLinea keeps the path
        // of the first line, which is reported if the key has no summary.
        QMap<Chiave, Decimale> sommaLinee; // sum of PrezzoTotale per rate and nature
        QMap<Chiave, QString> primaLinea;
        int i = 0;
        for (const xmlNode *l : figli(beni, "DettaglioLinee")) {
            ++i;
            // i counts from 1, like an XPath index, and advances for every line, including lines
            // the rate checks skip.
            const QString el = radice + QStringLiteral("/DatiBeniServizi/DettaglioLinee[%1]").arg(i);
            const auto aliquota = numero(figlio(l, "AliquotaIVA"));
            const QString natura = testo(figlio(l, "Natura")).value_or(QString());
            // A line without a parsable AliquotaIVA joins no sum but still gets the price check
            // below.
            if (aliquota) {
                if (aliquota->isZero() && natura.isEmpty())
                    errore(QStringLiteral("00400"), el + QStringLiteral("/Natura"),
                           QStringLiteral("la linea %1 ha aliquota IVA 0.00 ma non indica la Natura "
                                          "dell'operazione")
                               .arg(i));
                if (!aliquota->isZero() && !natura.isEmpty())
                    errore(QStringLiteral("00401"), el + QStringLiteral("/Natura"),
                           QStringLiteral("la linea %1 indica la Natura %2 ma ha aliquota IVA %3: la Natura "
                                          "spetta solo all'aliquota 0.00")
                               .arg(i)
                               .arg(natura, euro(*aliquota)));
                // Natura goes into the key only at rate 0.00, the same way summary keys are built.
                // So a nonzero-rate line that carries a nature (reported above) still pairs with
                // its rate's summary.
                const Chiave k{*aliquota, aliquota->isZero() ? natura : QString()};
                const auto totale = numero(figlio(l, "PrezzoTotale"));
                sommaLinee[k] =
                    Decimale::daUnita(sommaLinee.value(k).unita() + (totale ? totale->unita() : 0));
                if (!primaLinea.contains(k))
                    primaLinea.insert(k, el);
            }
            const auto prezzo = numero(figlio(l, "PrezzoUnitario"));
            const auto totale = numero(figlio(l, "PrezzoTotale"));
            if (prezzo && totale) {
                // A missing Quantita counts as 1, since kScala units make one whole.
                const Decimale q =
                    numero(figlio(l, "Quantita")).value_or(Decimale::daUnita(Decimale::kScala));
                // The expected total uses the discounted price: 10.00 with 10% off and Quantita 2
                // gives p = 9.00 and q = 2, and the message shows totaleRiga of the two.
                const Decimale p = prezzoScontato(l, *prezzo);
                if (scartoTotale(q, p, totale->toMoney()) > 100)
                    errore(QStringLiteral("00423"), el + QStringLiteral("/PrezzoTotale"),
                           QStringLiteral("nella linea %1 il PrezzoTotale %2 non è PrezzoUnitario x "
                                          "Quantita (%3 x %4 = %5)")
                               .arg(i)
                               .arg(euro(*totale), euro(p), euro(q), euro(totaleRiga(q, p))));
            }
        }

        // Records the keys that have at least one summary; they are checked against primaLinea at
        // the end.
        QMap<Chiave, bool> visti;
        int j = 0;
        for (const xmlNode *r : figli(beni, "DatiRiepilogo")) {
            ++j;
            const QString el = radice + QStringLiteral("/DatiBeniServizi/DatiRiepilogo[%1]").arg(j);
            const auto aliquota = numero(figlio(r, "AliquotaIVA"));
            // A summary without a parsable rate is skipped and not marked as seen.
            if (!aliquota)
                continue;
            const QString natura = testo(figlio(r, "Natura")).value_or(QString());
            if (aliquota->isZero() && natura.isEmpty())
                errore(
                    QStringLiteral("00429"), el + QStringLiteral("/Natura"),
                    QStringLiteral("il riepilogo dell'aliquota 0.00 non indica la Natura dell'operazione"));
            if (!aliquota->isZero() && !natura.isEmpty())
                errore(QStringLiteral("00430"), el + QStringLiteral("/Natura"),
                       QStringLiteral("il riepilogo dell'aliquota %1 indica la Natura %2: la Natura spetta "
                                      "solo all'aliquota 0.00")
                           .arg(euro(*aliquota), natura));
            const Chiave k{*aliquota, aliquota->isZero() ? natura : QString()};
            visti[k] = true;
            const auto imponibile = numero(figlio(r, "ImponibileImporto"));
            const auto imposta = numero(figlio(r, "Imposta"));
            if (imponibile && imposta) {
                // Imposta = ImponibileImporto x AliquotaIVA / 100, to the cent.
                const Money attesa = totaleRiga(*imponibile, Decimale::daUnita(aliquota->unita() / 100));
                const std::int64_t scarto =
                    scartoTotale(*imponibile, Decimale::daUnita(aliquota->unita() / 100), imposta->toMoney());
                if (scarto > 100)
                    errore(QStringLiteral("00421"), el + QStringLiteral("/Imposta"),
                           QStringLiteral("l'Imposta %1 del riepilogo %2 non è ImponibileImporto x "
                                          "AliquotaIVA / 100 (%3)")
                               .arg(euro(*imposta), k.testo(), euro(attesa)));
            }
            // ImponibileImporto may differ by up to 1.00 from the lines' sum plus Arrotondamento.
            // Lines of 50.00 and 50.50 with Arrotondamento 0.00 expect 100.50, so 101.00 passes
            // and 102.00 gives 00422.
            if (imponibile && sommaLinee.contains(k)) {
                const Decimale arrot = numero(figlio(r, "Arrotondamento")).value_or(Decimale());
                const std::int64_t atteso = sommaLinee.value(k).unita() + arrot.unita();
                const std::int64_t diff = qAbs(imponibile->unita() - atteso);
                if (diff > Decimale::kScala) // more than 1.00
                    errore(QStringLiteral("00422"), el + QStringLiteral("/ImponibileImporto"),
                           QStringLiteral("l'ImponibileImporto %1 del riepilogo %2 non è la somma delle "
                                          "linee a quell'aliquota (%3)")
                               .arg(euro(*imponibile), k.testo(), euro(Decimale::daUnita(atteso))));
            }
            // A summary whose key matches no line is reported on the summary itself.
            if (!sommaLinee.contains(k))
                errore(QStringLiteral("00419"), el,
                       QStringLiteral("il riepilogo %1 non corrisponde a nessuna linea della fattura")
                           .arg(k.testo()));
        }
        // Lines whose key got no summary are reported once per key, pointing at the first such
        // line.
        for (auto it = primaLinea.cbegin(); it != primaLinea.cend(); ++it)
            if (!visti.contains(it.key()))
                errore(QStringLiteral("00419"), it.value() + QStringLiteral("/AliquotaIVA"),
                       QStringLiteral("l'aliquota %1 delle linee non ha il suo riepilogo (DatiRiepilogo)")
                           .arg(it.key().testo()));
    }
};

} // namespace

QList<ControlloSdi> controlliSdi(const QByteArray &xml)
{
    // Called before parsing. The flags also forbid network access and keep libxml2 from printing
    // errors and warnings.
    xml::proteggiDallaRete();
    // The unique_ptr frees the document on every return, and the node pointers used below live
    // only as long as it does.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), "fattura.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    const xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // An unreadable document gives a single XML failure with no element, and no other check runs.
    if (!root)
        return {
            ControlloSdi{QStringLiteral("XML"), QString(), QStringLiteral("documento XML non leggibile")}};
    Verifica v;
    v.intestazione(root);
    const auto corpi = figli(root, "FatturaElettronicaBody");
    // When there are several bodies, each path carries a 1-based index; a single body is named
    // without one.
    for (int b = 0; b < corpi.size(); ++b)
        v.corpo(corpi.at(b), corpi.size() > 1 ? QStringLiteral("FatturaElettronicaBody[%1]").arg(b + 1)
                                              : QStringLiteral("FatturaElettronicaBody"));
    return v.falliti;
}

QString testoControlliSdi(const QList<ControlloSdi> &falliti)
{
    QString testo = QStringLiteral("ATTENZIONE!! FATTURA NON CREATA: IL SISTEMA DI INTERSCAMBIO LA "
                                   "SCARTEREBBE.");
    // At most four failures are listed. With six failures, four are shown and the text ends with
    // "... e altri 2 errori."; an empty list leaves only the heading.
    const int mostrati = qMin(int(falliti.size()), 4);
    for (int i = 0; i < mostrati; ++i) {
        const ControlloSdi &c = falliti.at(i);
        // An empty element, as in the XML failure, is shown as "(documento)".
        testo += QStringLiteral("\n\nControllo %1 - Elemento errato: %2\n%3")
                     .arg(c.codice, c.elemento.isEmpty() ? QStringLiteral("(documento)") : c.elemento,
                          c.messaggio);
    }
    if (falliti.size() > mostrati)
        testo += QStringLiteral("\n\n... e altri %1 errori.").arg(falliti.size() - mostrati);
    return testo;
}

} // namespace invoicing
