// The contract list's documents: the printed contract from its template, the driver-data
// communication for a fine, and handing an attachment to the e-mail window.
#include "rental/carica_noleggi.h"
#include "rental/comunicazione_polizia.h"

#include "data/appstate.h"
#include "data/database.h"
#include "data/settings_files.h"
#include "platform/printer_choice.h"
#include "platform/word_processor.h"
#include "rental/aggiugi_a_volo.h"
#include "rental/contract_document.h"
#include "rental/contract_list.h"
#include "rental/fine_notice.h"
#include "ui/anteprima_documento.h"
#include "ui/attesa.h"
#include "ui/clessidra.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>

namespace rental {

using namespace lista;

namespace {

// Title of the message boxes that report this file's errors and results.
const QString kTitolo = QStringLiteral("Tarvio 1.1");

// Every read and write in this file goes through the one shared database object.
const data::Database &db()
{
    return data::Database::shared();
}

using ui::Clessidra;

// Holds the e-mail opener installed through setInviaMail. As a function-local static it is built
// on first use and stays empty until a caller installs one; inviaMail checks for that before
// calling it.
Carica_noleggi::InviaMail &inviaMailFn()
{
    static Carica_noleggi::InviaMail fn;
    return fn;
}

// Returns the PDF_File folder of the program and creates it, with any missing parents, on every
// call, so the save dialogs can propose a path inside it. The result of mkpath is not checked.
QString cartellaPdf()
{
    const QString d = data::appstate::programFile(QStringLiteral("PDF_File"));
    QDir().mkpath(d);
    return d;
}

} // namespace

// Replaces any previous opener. An empty function makes inviaMail report that e-mail is not
// available.
void Carica_noleggi::setInviaMail(InviaMail apri)
{
    inviaMailFn() = std::move(apri);
}

// Builds the proposed PDF path for a document title. Characters a file name cannot hold become
// spaces, runs of whitespace collapse to one space, the ends are trimmed, and ".pdf" is added
// inside the PDF folder. For example, "Contratto 12 A/B" becomes "Contratto 12 A B.pdf".
QString Carica_noleggi::proponiPdf(const QString &nome) const
{
    QString n = nome;
    // The class covers slash, backslash, < > : " | ? * and the control characters 0 to 31.
    n.replace(QRegularExpression(QStringLiteral("[/\\\\<>:\"|?*\\x00-\\x1f]")), QStringLiteral(" "));
    return QDir(cartellaPdf()).filePath(n.simplified() + QStringLiteral(".pdf"));
}

// Grid rows count the heading as row 0, so data rows run from 1 to rows()-1, while the view's
// selection is zero-based, hence row - 1. After selecting, it calls seleziona(), as
// aggiungiAllegato does after adding an attachment.
void Carica_noleggi::riselezionaRiga(int row)
{
    if (row < 1 || row >= m_grid->rows())
        return;
    m_grid->setCurrent(row, 0);
    m_grid->selectRow(row - 1);
    seleziona();
}

// Produces the selected contract from the template chosen by the short-form and Polish options.
// The PDF check wins over the print check, and with neither checked the preview opens.
void Carica_noleggi::DOC_ESTERNI()
{
    const int r = rigaCorrente();
    if (r < 1)
        return;
    // The contract id comes from the grid's hidden id column of the current row.
    const qint64 id = cella(r, ColIdNoleggio).toLongLong();
    // The contract is printed when the car is handed over: its police communication goes first.
    if (!rigaChiusaGriglia(r) && polizia::avvisoConsegna())
        polizia::avvisoConsegna()(this, id);
    // The same flag picks the template and is stored in the data, so the filled text matches the
    // template's language.
    const bool polacco = m_check2->isChecked();
    const QString modello = documento::percorsoModello(
        data::appstate::state().dataFolder, documento::sceltaModello(m_breve->isChecked(), polacco));
    // This title names the print job, the preview and the proposed PDF file. For example, id 57
    // gives "Contratto 57 " followed by the customer cell.
    const QString titolo = QStringLiteral("Contratto %1 %2").arg(id).arg(cella(r, ColCliente));
    try {
        platform::wp::Documento doc;
        {
            // The hourglass lives only for reading and filling and is gone before any dialog
            // opens. When leggiDati reports no data, the method leaves without any message.
            Clessidra c;
            documento::DatiContratto d;
            if (!documento::leggiDati(db(), id, d))
                return;
            // The company name is read from the Ditta/Nome_Ditta entry of Config.ini in the data
            // folder each time a contract is produced.
            d.ditta = data::settings::leggiIni(data::appstate::dataFile(QStringLiteral("Config.ini")),
                                               QStringLiteral("Ditta"), QStringLiteral("Nome_Ditta"));
            d.polacco = polacco;
            doc = platform::wp::apri(modello);
            documento::compila(doc, documento::sostituzioni(d));
        }
        // Empty, zero, negative or non-numeric text in the copies box counts as one copy.
        const int copie = qMax(1, m_copie->text().toInt());
        if (m_check3->isChecked()) {
            // The program's own PDF output: the operator says where the file goes.
            const QString percorso =
                ui::FileDialog::getSaveFileName(this, QStringLiteral("Salva contratto in PDF"),
                                                proponiPdf(titolo), QStringLiteral("PDF Files (*.pdf)"));
            // Cancelling the save dialog drops the filled document and writes nothing.
            if (percorso.isEmpty())
                return;
            // inAttesa shows the waiting message around the save. The lambda captures the document
            // and the path by reference.
            ui::inAttesa(this, QStringLiteral("Salvataggio del contratto in PDF in corso..."),
                         [&] { platform::wp::salvaCome(doc, percorso, platform::wp::Formato::Pdf); });
            ui::MessageBox::information(
                this, kTitolo, QStringLiteral("Salvato in %1").arg(QDir::toNativeSeparators(percorso)));
        } else if (m_check1->isChecked()) {
            // The printer name is read before the wait begins, so the job goes to the printer that
            // is current at this moment.
            const QString stampante = platform::printers::currentName();
            ui::inAttesa(this, QStringLiteral("Stampa del contratto in corso..."),
                         [&] { platform::wp::stampa(doc, stampante, copie, titolo); });
        } else {
            // The PDF that would print, in the program's own viewer: the word processor installed
            // for the productions has no windows to show a document in.
            ui::Anteprima_documento::apri(this, {doc, titolo, proponiPdf(titolo), copie});
        }
    } catch (const platform::wp::Error &e) {
        // Word-processor errors are shown with their own text. Database errors get a prefix saying
        // the contract could not be read.
        ui::MessageBox::critical(this, kTitolo, e.message());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("CONTRATTO NON LEGGIBILE:\n") + e.description());
    }
}

// Opens the fine-communication dialog for the selected contract. The dialog's output choice comes
// back through the callback, which reads the current row again when it runs.
void Carica_noleggi::apriMulta()
{
    if (rigaCorrente() < 1)
        return;
    // The output choice travels as an int and is cast back to Uscita in doc_esterno_multa.
    Aggiugi_a_volo w([this](const multa::Intestazione &t, Aggiugi_a_volo::Uscita u,
                            int copie) { doc_esterno_multa(t, int(u), copie); },
                     this);
    w.exec();
}

// Fills the fine template with the customer's card and the header t, then saves it as PDF, prints
// it, previews it, or saves it as a .doc attached to the contract. Only Salva leaves the switch
// and reaches the naming loop.
void Carica_noleggi::doc_esterno_multa(const multa::Intestazione &t, int uscita, int copie)
{
    const int r = rigaCorrente();
    if (r < 1)
        return;
    const qint64 idNoleggio = cella(r, ColIdNoleggio).toLongLong();
    const qint64 idCliente = cella(r, ColIdCliente).toLongLong();
    const QString titoloDoc = QStringLiteral("Comunicazione %1 %2").arg(idNoleggio).arg(cella(r, ColCliente));
    const auto u = Aggiugi_a_volo::Uscita(uscita);
    try {
        SchedaCliente cliente;
        platform::wp::Documento doc;
        {
            Clessidra c;
            // A customer who is not found yields an empty card, so the document is still filled,
            // with blank fields. A database error goes to the catch below instead.
            cliente = rental::leggiSchedaCliente(db(), idCliente).value_or(SchedaCliente{});
            doc = platform::wp::apri(multa::percorsoModello(data::appstate::state().dataFolder));
            documento::compila(doc, multa::sostituzioni(cliente, t));
        }
        switch (u) {
        case Aggiugi_a_volo::Uscita::Pdf: {
            const QString percorso =
                ui::FileDialog::getSaveFileName(this, QStringLiteral("Salva in PDF"), proponiPdf(titoloDoc),
                                                QStringLiteral("PDF Files (*.pdf)"));
            if (percorso.isEmpty())
                return;
            ui::inAttesa(this, QStringLiteral("Salvataggio della comunicazione in PDF in corso..."),
                         [&] { platform::wp::salvaCome(doc, percorso, platform::wp::Formato::Pdf); });
            ui::MessageBox::information(
                this, kTitolo, QStringLiteral("Salvato in %1").arg(QDir::toNativeSeparators(percorso)));
            return;
        }
        case Aggiugi_a_volo::Uscita::Stampa: {
            const QString stampante = platform::printers::currentName();
            ui::inAttesa(this, QStringLiteral("Stampa della comunicazione in corso..."),
                         [&] { platform::wp::stampa(doc, stampante, copie, titoloDoc); });
            return;
        }
        case Aggiugi_a_volo::Uscita::Anteprima:
            // The preview always gets at least one copy.
            ui::Anteprima_documento::apri(this, {doc, titoloDoc, proponiPdf(titoloDoc), qMax(1, copie)});
            return;
        case Aggiugi_a_volo::Uscita::Salva:
            break;
        }
        // Saved as "NAME (ROW) contratto ID.doc" in Allegati and attached to the contract. The name is
        // a file name: a refused one is asked again, as is one whose file the operator will not replace.
        QString proposta = cliente.cliente.toUpper();
        for (;;) {
            bool ok = false;
            const QString nome =
                ui::InputBox::getText(this, QStringLiteral("Salvataggio certificato"),
                                      QStringLiteral("Inserire nome e cognome del cliente"), proposta, &ok);
            if (!ok || nome.isEmpty())
                return; // nothing saved, nothing attached
            proposta = nome;
            // controllaNome returns an empty string for an acceptable name; otherwise it returns
            // the text to show.
            const QString errore = multa::controllaNome(nome);
            if (!errore.isEmpty()) {
                ui::MessageBox::critical(this, QStringLiteral("Salvataggio certificato"), errore);
                continue;
            }
            // The path depends on the program folder, the name, the grid row r and the contract
            // id, so the same name on another row or contract gives another file.
            const QString percorso =
                multa::percorsoSalvataggio(data::appstate::programFolder(), nome, r, idNoleggio);
            // An existing file is overwritten only after a Yes. Any other answer loops back to the
            // name box.
            if (QFileInfo::exists(percorso) &&
                ui::MessageBox::question(this, QStringLiteral("Salvataggio certificato"),
                                         QStringLiteral("IL FILE ESISTE GIÀ:\n%1\nSOSTITUIRLO?")
                                             .arg(QDir::toNativeSeparators(percorso))) != ui::MessageBox::Yes)
                continue;
            // The folder is created first so the save cannot fail on a missing directory.
            QDir().mkpath(QFileInfo(percorso).absolutePath());
            ui::inAttesa(this, QStringLiteral("Salvataggio della comunicazione in corso..."),
                         [&] { platform::wp::salvaCome(doc, percorso, platform::wp::Formato::Doc); });
            ui::MessageBox::ok(this, QStringLiteral("Salvataggio effettuato"),
                               QStringLiteral("Salvataggio effettuato"), ui::MessageBox::NoIcon);
            // A replaced file already attached to this contract is not listed twice.
            const QList<Allegato> stessoFile = allegatiDelFile(db(), percorso);
            // Attaches only when no attachment of this same file already belongs to this contract.
            // An attachment of the file to another contract does not prevent it.
            if (std::none_of(stessoFile.cbegin(), stessoFile.cend(),
                             [&](const Allegato &a) { return a.contratto == idNoleggio; }))
                rental::aggiungiAllegato(db(), idNoleggio, QDate::currentDate(), percorso);
            // Row r is selected again and seleziona() runs after the save and the attachment.
            riselezionaRiga(r);
            return;
        }
    } catch (const platform::wp::Error &e) {
        ui::MessageBox::critical(this, kTitolo, e.message());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("OPERAZIONE NON RIUSCITA:\n") + e.description());
    }
}

// Passes the path in column 2 of the attachments grid's current row to the installed e-mail
// opener.
void Carica_noleggi::inviaMail()
{
    const int r = m_allegati->row();
    // The heading row 0 and rows past the end are ignored.
    if (r < 1 || r >= m_allegati->rows())
        return;
    const QString percorso = m_allegati->textMatrix(r, 2);
    if (percorso.isEmpty())
        return;
    if (!inviaMailFn()) {
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("INVIO E-MAIL NON DISPONIBILE"));
        return;
    }
    inviaMailFn()(this, percorso);
}

} // namespace rental
