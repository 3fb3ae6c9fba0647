/*
 * Validates FatturaPA documents with libxml2 against the schema shipped in the program's
 * resources, and turns the library's errors into ErroreXml entries. The two schema files are
 * copied into a temporary folder and compiled once, on the first call that needs them, into a
 * static object that lives until the program ends. Each public entry point first calls
 * proteggiDallaRete(). Validation collects errors in two ways: the library-wide handler
 * (CatturaErrori) catches parse errors, and a handler on the validation context catches schema
 * errors.
 */
#include "invoicing/fattura_xml.h"

#include "resources/tarvio_resources.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <memory>

namespace invoicing::xml {

namespace {

#if LIBXML_VERSION >= 21200
using ErrorPtr = const xmlError *;
#else
using ErrorPtr = xmlErrorPtr;
#endif

// Both files go into the same folder, so the main schema's relative import finds the signature
// schema there.
const char *const kFileSchema = "Schema_del_file_xml_FatturaPA_versione_1.2.xsd";
const char *const kFileFirma = "xmldsig-core-schema.xsd";

// Every structured error from libxml2 passes through here; `ctx` is the QList<ErroreXml> the
// caller registered. Warnings are dropped, so a document that raises only warnings yields no
// entries.
void raccogliErrore(void *ctx, ErrorPtr e)
{
    if (!ctx || !e || e->level == XML_ERR_WARNING)
        return;
    auto *lista = static_cast<QList<ErroreXml> *>(ctx);
    ErroreXml x;
    x.messaggio = QString::fromUtf8(e->message ? e->message : "").trimmed();
    x.riga = e->line;
    x.elemento = percorsoNodo(e->node);
    lista->append(x);
}

// The schema, copied out of the resources once and compiled once for the life of the program.
struct SchemaCompilato
{
    // Deleted along with the static object at program end; the compiled schema is freed first, in
    // the destructor body.
    QTemporaryDir cartella;
    xmlSchemaPtr schema = nullptr;
    QString errore;

    SchemaCompilato()
    {
        tarvio::initResources();
        if (!cartella.isValid()) {
            errore = QStringLiteral("cartella temporanea per lo schema non disponibile");
            return;
        }
        // If either copy fails, `schema` stays null and `errore` records which file failed; every
        // later validation then returns that message.
        for (const char *nome : {kFileSchema, kFileFirma}) {
            const QString origine = QStringLiteral(":/fatturapa/") + QString::fromLatin1(nome);
            const QString destinazione = cartella.filePath(QString::fromLatin1(nome));
            if (!QFile::copy(origine, destinazione)) {
                errore = QStringLiteral("schema %1 non disponibile").arg(QString::fromLatin1(nome));
                return;
            }
        }
        QList<ErroreXml> problemi;
        // libxml2 takes a byte path, so the name is encoded the way the platform expects file
        // names.
        const QByteArray percorso = QFile::encodeName(cartella.filePath(QString::fromLatin1(kFileSchema)));
        xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewParserCtxt(percorso.constData());
        if (!pctxt) {
            errore = QStringLiteral("schema FatturaPA non leggibile");
            return;
        }
        // Only the first parser problem reaches `errore`; the rest are collected and discarded.
        xmlSchemaSetParserStructuredErrors(pctxt, raccogliErrore, &problemi);
        schema = xmlSchemaParse(pctxt);
        xmlSchemaFreeParserCtxt(pctxt);
        if (!schema) {
            errore = QStringLiteral("schema FatturaPA non valido");
            if (!problemi.isEmpty())
                errore += QStringLiteral(": ") + problemi.first().messaggio;
        }
    }
    ~SchemaCompilato()
    {
        if (schema)
            xmlSchemaFree(schema);
    }
};

// Built on the first call only. A failed build is never retried, so its `errore` lasts for the
// whole run.
SchemaCompilato &schemaCompilato()
{
    static SchemaCompilato s;
    return s;
}

// Sends the library's generic errors (those not tied to a context of ours) into a list for the
// duration of one operation, instead of printing them on the console.
class CatturaErrori
{
public:
    // Installs the library-wide error handler for this object's lifetime; the destructor clears it
    // rather than restoring any earlier handler.
    explicit CatturaErrori(QList<ErroreXml> *lista) { xmlSetStructuredErrorFunc(lista, raccogliErrore); }
    ~CatturaErrori() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    CatturaErrori(const CatturaErrori &) = delete;
    CatturaErrori &operator=(const CatturaErrori &) = delete;
};

} // namespace

void proteggiDallaRete()
{
    // The lambda runs only once. The parser is initialised before the loader is replaced.
    static const bool fatto = [] {
        xmlInitParser();
        // The library's own loader that refuses http:// and ftp:// addresses.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        return true;
    }();
    (void)fatto;
}

QString cartellaSchema()
{
    proteggiDallaRete();
    // Building the schema here creates the folder and its copies. The result is empty only when
    // the temporary folder itself could not be made.
    SchemaCompilato &s = schemaCompilato();
    return s.cartella.isValid() ? s.cartella.path() : QString();
}

QString fileSchema()
{
    const QString c = cartellaSchema();
    return c.isEmpty() ? QString() : QDir(c).filePath(QString::fromLatin1(kFileSchema));
}

QString percorsoNodo(const void *nodo)
{
    auto n = static_cast<const xmlNode *>(nodo);
    // An attribute is reported under the element that owns it.
    if (n && n->type == XML_ATTRIBUTE_NODE)
        n = n->parent;
    QStringList parti;
    // The walk stops at the document node. Example: root/FatturaElettronicaHeader/Sede/CAP becomes
    // "FatturaElettronicaHeader/Sede/CAP", and the root on its own gives "".
    while (n && n->type == XML_ELEMENT_NODE) {
        parti.prepend(QString::fromUtf8(reinterpret_cast<const char *>(n->name)));
        n = n->parent;
    }
    if (!parti.isEmpty())
        parti.removeFirst(); // the document element
    return parti.join(QLatin1Char('/'));
}

QList<ErroreXml> validaFatturaPA(const QByteArray &xmlText)
{
    proteggiDallaRete();
    SchemaCompilato &s = schemaCompilato();
    if (!s.schema)
        return {ErroreXml{QString(), s.errore, 0}};

    QList<ErroreXml> problemi;
    // Stays in scope through the validation as well, so generic errors raised there also land in
    // `problemi`.
    CatturaErrori cattura(&problemi);
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xmlText.constData(), int(xmlText.size()), "fattura.xml", nullptr, XML_PARSE_NONET),
        &xmlFreeDoc);
    if (!doc) {
        if (problemi.isEmpty())
            problemi.append(ErroreXml{QString(), QStringLiteral("documento XML non leggibile"), 0});
        return problemi;
    }
    // Namespace faults leave the document readable but are reported: they stay in the list.
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> v(xmlSchemaNewValidCtxt(s.schema),
                                                                             &xmlSchemaFreeValidCtxt);
    if (!v)
        return {ErroreXml{QString(), QStringLiteral("validatore non disponibile"), 0}};
    xmlSchemaSetValidStructuredErrors(v.get(), raccogliErrore, &problemi);
    const int rc = xmlSchemaValidateDoc(v.get(), doc.get());
    // A nonzero result with nothing collected (only warnings, or an internal failure) still counts
    // as not valid, and the code is kept in the message.
    if (rc != 0 && problemi.isEmpty())
        problemi.append(ErroreXml{
            QString(), QStringLiteral("documento non conforme allo schema (codice %1)").arg(rc), 0});
    return problemi;
}

} // namespace invoicing::xml
