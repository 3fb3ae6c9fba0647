#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The word processor behind the contract documents and the fine notices: LibreOffice, run headless
// (`soffice`) with an argument list and a private user profile per run, so that the operator's own
// LibreOffice is never disturbed and two productions never share a profile. A document is held in
// memory as flat ODF (one XML file); placeholders are replaced in that XML, and LibreOffice only
// converts (template to flat ODF, document to PDF or Word 97), prints through CUPS (`lp`) or shows
// the document for the operator to edit. Every process started here is registered with
// platform::processes, so that the program's exit ends whatever is still running.
namespace platform::wp {

// A production that could not be done; message() is the Italian text the window shows. Nothing was
// written at the destination.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A text document in flat ODF. Replacements work on the text of the document's body paragraphs
// (what the operator reads), whatever formatting runs, spans or space elements the word processor
// split it into; the markup around it is kept as it was.
class Documento
{
public:
    Documento() = default;
    // Throws Error when `xml` is not a flat ODF text document.
    static Documento daXml(const QByteArray &xml);

    // Replaces the first occurrence of `cerca` (searching the body from its start) with
    // `sostituisci`; further occurrences stay. Returns false when the text is not there.
    bool sostituisciPrimo(const QString &cerca, const QString &sostituisci);
    // The body's text, one line per paragraph (spaces, tabs and line breaks as the operator sees them).
    QString testo() const;
    const QByteArray &xml() const { return m_xml; }

private:
    QByteArray m_xml;
};

// The program that is run: TARVIO_SOFFICE when set, else `soffice` or `libreoffice` on the PATH;
// empty when none is installed.
QString programma();
// Test hook: the program to run instead (an empty text returns to the default search).
void setProgramma(const QString &percorso);
// Test hook: the folder under which each run makes its work folder and private profile (default:
// the system's temporary folder).
void setCartellaLavoro(const QString &cartella);
QString cartellaLavoro();
// Test hook: arguments added to the visible Writer of mostra() (the tests run it headless).
void setArgomentiMostra(const QStringList &argomenti);

// A template in any format LibreOffice reads (flat ODF is read directly; ODF, Word .doc/.dot/.docx,
// RTF are converted first). Throws Error naming the missing template or word processor.
Documento apri(const QString &modello);

enum class Formato { Pdf, Doc };
// Writes the document at `destinazione` as PDF or Word 97 (.doc), replacing the file there only when
// the conversion succeeded.
void salvaCome(const Documento &doc, const QString &destinazione, Formato formato);

// The CUPS printers and the default one (empty texts when CUPS is not there).
QStringList stampanti();
QString stampantePredefinita();
// Prints `copie` copies on the CUPS printer `stampante`; `titolo` names the job. Throws Error when the
// printer does not exist or refuses the job.
void stampa(const Documento &doc, const QString &stampante, int copie, const QString &titolo);
// The same for a PDF already made (the one a preview shows): no second conversion.
void stampaPdf(const QString &pdf, const QString &stampante, int copie, const QString &titolo);

// True when the installed LibreOffice can open windows, so that mostra() shows the document to the
// operator. The package without a user interface (libreoffice-writer-nogui) runs only headless: a
// document "shown" by it would stay invisible until the program ends. LibreOffice draws its windows
// through its VCL plugins (libvclplug_gen, _gtk3, _kf5, _qt5 …, beside the soffice binary), and the
// headless package ships none.
bool haFinestre();

// Opens the document in LibreOffice Writer, visible, as a new unsaved document named after `nome`,
// for the operator to edit, print or save. Returns at once; the process is registered and ends with
// the program when the operator has not closed it.
void mostra(const Documento &doc, const QString &nome);

} // namespace platform::wp
