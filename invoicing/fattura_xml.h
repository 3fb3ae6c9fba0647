#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The libxml2 side of the FatturaPA files: the shipped schema, validation, and the guard that keeps
// the XML library off the network.
namespace invoicing::xml {

// The FatturaPA 1.2 namespace and the addresses the standard publishes.
inline constexpr const char *kNamespaceFatturaPA =
    "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";
inline constexpr const char *kNamespaceFirma = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char *kNamespaceXsi = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char *kSchemaLocation =
    "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2 "
    "http://www.fatturapa.gov.it/export/fatturazione/sdi/fatturapa/v1.2/"
    "Schema_del_file_xml_FatturaPA_versione_1.2.xsd";

// One problem found by the XML library.
struct ErroreXml
{
    QString elemento;  // path of the offending element below the root ("FatturaElettronicaBody/.../Causale"),
                       // may be empty
    QString messaggio; // the library's own text (English)
    int riga = 0;      // line in the document, 0 when unknown
};

// Installs (once) an entity loader that refuses every non-local address, so that neither the
// schema nor a file being read can make the program reach the network. Called by every entry
// point below; harmless to call again.
void proteggiDallaRete();

// Validates an XML document held in memory against the shipped FatturaPA 1.2 schema. Returns the
// problems found: an empty list means the document is well-formed and valid. When the schema itself
// cannot be loaded, one entry says so (and the document counts as not valid).
QList<ErroreXml> validaFatturaPA(const QByteArray &xml);

// The folder that holds the two schema files, copied once from the program's resources (so that
// the schema's relative import resolves offline). Empty if they cannot be copied.
QString cartellaSchema();
// Full path of the FatturaPA schema file inside cartellaSchema().
QString fileSchema();

// The path of a libxml2 node below the document element, with every prefix dropped
// ("FatturaElettronicaHeader/CessionarioCommittente/Sede/CAP"); empty for the root or no node.
QString percorsoNodo(const void *xmlNode);

} // namespace invoicing::xml
