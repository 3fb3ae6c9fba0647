#pragma once

#include "invoicing/fattura_dati.h"
#include "invoicing/fattura_xml.h"
#include "invoicing/sdi_checks.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The FatturaPA 1.2 writer (format FPR12, invoices between private parties): the XML text, the
// proposed file name, the two counters beside the program and the creation run by "Crea fattura".
namespace invoicing {

// --- The document ---

// The whole file as it is written: UTF-8 without byte-order mark, one element per line, CRLF line
// ends. Pure: reads nothing but `dati`.
QByteArray fatturaXml(const FatturaDati &dati);
// Same text in the two steps of the format: the prolog and the root start tag, then everything from
// FatturaElettronicaHeader to the root end tag. fatturaXml() is their concatenation.
QByteArray testataFatturaXml();
QByteArray corpoFatturaXml(const FatturaDati &dati);

// Upper-cased character by character, never leaving Latin-1 nor changing the length ("ß" stays,
// "ÿ" stays): the file's texts are Latin-1 and limited in length.
QString maiuscolo(const QString &text);
// Character data escaped for XML (&, <, >, quotes; characters XML cannot carry are dropped).
QString escapeXml(const QString &text);
// "+01:00" or "+02:00": Italy's offset from UTC at that local date and hour.
QString offsetItalia(const QDate &data, const QTime &ora);
// The same from the European summer-time rule alone, used when the time-zone database is missing.
QString offsetItaliaDaRegola(const QDate &data, const QTime &ora);

// --- File name and counters (INI files in the program folder) ---

// Country box + transmitter code + "_" + progressive + ".xml" (IT01234567890_00007.xml).
QString nomeFileProposto(const FatturaDati &dati);
// The number a text starts with ("12/A" -> 12, "" or "A1" -> 0).
qint64 numeroIniziale(const QString &text);
// A progressive zero-filled on the left to 5 digits ("7" -> "00007"); longer values are kept whole.
QString progressivoCinqueCifre(const QString &text);

// Gives a new program folder its invoice counters: each of Config.ini [Prog_Invio] progressivo and
// prog_fat.ini Numero_Fattura_elettronica that is missing is written as 1, so that the first invoice
// is number 1 with progressive 00001. Existing values are never touched.
bool preparaContatoriIni();
// Config.ini [Prog_Invio] progressivo, zero-filled to 5 digits.
QString leggiProgressivoIni();
// Config.ini [Prog_Invio] progressivo = leading number of `progressivoUsato` + 1.
bool avanzaProgressivoIni(const QString &progressivoUsato);
// prog_fat.ini [Prog_Fattura_elettronica] Numero_Fattura_elettronica, as stored (empty when missing).
QString leggiNumeroFatturaIni();
// prog_fat.ini: leading number of `numeroDocumento` + 1.
bool avanzaNumeroFatturaIni(const QString &numeroDocumento);

// --- Validation and writing ---

enum class EsitoScrittura { Scritto, NonValido, Scartata, ErroreScrittura };

// Writes the file only when the document is valid against the FatturaPA 1.2 schema and passes the
// exchange system's checks (controlliSdi). On Scritto `errori` is empty and the file exists;
// otherwise nothing is left at `path` by this call (a file already there is kept untouched) and
// `errori` (schema, write failure) or `controlli` (Scartata) say why.
EsitoScrittura scriviFileFattura(const QString &path, const FatturaDati &dati, QList<xml::ErroreXml> *errori,
                                 QList<ControlloSdi> *controlli = nullptr);

// --- "Crea fattura" ---

enum class EsitoCreazione {
    Creata,                     // file written and valid
    ClienteSenzaIdentificativo, // no customer VAT number nor fiscal code: nothing written
    NumeroDocumentoVuoto,       // no "Numero Documento": nothing written
    Annullata,                  // no file chosen: nothing written
    NonValida,                  // the schema refused the content: no file
    Scartata,                   // the exchange system's checks would reject it: no file
    ErroreScrittura,            // the file could not be written
    NumeroGiaUsato,             // shared archive: the number was issued already; nothing written
};

struct RisultatoCreazione
{
    EsitoCreazione esito = EsitoCreazione::Annullata;
    QString percorso;              // the chosen file (also when refused)
    QList<xml::ErroreXml> errori;  // why it was refused (a write failure: one entry, no element)
    QList<ControlloSdi> controlli; // the exchange system's checks that failed (Scartata)
    QString numeroLibero;          // the next free number (NumeroGiaUsato)
};

// The checks that refuse an invoice before any file is chosen: Creata when it may go on.
EsitoCreazione controllaFattura(const FatturaDati &dati);
// The folder the invoice file dialogs start in: "Fatture Elettroniche" in the home folder when it
// exists, else the home folder.
QString cartellaFatture();
// The file the save dialog proposes: the proposed name in cartellaFatture().
QString percorsoProposto(const FatturaDati &dati);

// Writes the invoice at `percorso` (a path the operator chose) when it passes the checks and the
// schema. Shows nothing and moves no counter: the caller tells the operator and, on Creata, advances
// the counters (avanzaNumeroFatturaIni, avanzaProgressivoIni). An empty `percorso` is Annullata.
RisultatoCreazione creaFatturaXml(const QString &percorso, const FatturaDati &dati);

} // namespace invoicing
