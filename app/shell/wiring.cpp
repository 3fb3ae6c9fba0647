#include "app/shell/wiring.h"

#include "app/shell/mdi_form1.h"
#include "app/users/utente.h"
#include "customers/nuovo_cliente_ana.h"
#include "customers/stampa_immagine.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/invia_mail.h"
#include "platform/printer_choice.h"
#include "rental/carica_noleggi.h"
#include "rental/collega.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/veicolo_noleggio.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPrinter>
#include <QPushButton>

namespace app::shell {

void wireMainWindow(MDIForm1 &window)
{
    // "&Anagrafica Clienti": a child window of the frame, one at a time, restored if minimised.
    window.setOpener(0, [&window] {
        window.openChild(QStringLiteral("nuovo_cliente_ana"), [&window]() -> QWidget * {
            return new customers::nuovo_cliente_ana(window.mdiArea());
        });
    });
    window.setOpener(1, [&window] {
        vehicles::Veicolo_noleggio dialog(&window);
        dialog.exec();
    });
    // "Contratto": the contract list. The customer's document pictures on its first tab print as the
    // customer registry prints them.
    rental::Carica_noleggi::setStampaImmagine([](const QImage &image, QString *error) {
        const QString name = platform::printers::currentName();
        if (name.isEmpty()) {
            if (error)
                *error = QStringLiteral("NESSUNA STAMPANTE INSTALLATA");
            return false;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(name);
        return customers::Stampa_immagine(image, printer, error);
    });
    // "invia mail" on an attachment: the invoicing's e-mail window, with the file among its attachments.
    rental::Carica_noleggi::setInviaMail([](QWidget *parent, const QString &percorso) {
        invoicing::invia_mail *w = invoicing::invia_mail::finestra(parent);
        w->aggiungiAllegato(percorso);
        w->exec();
    });
    window.setOpener(3, [&window] {
        rental::Carica_noleggi dialog(&window);
        dialog.exec();
    });
    // Maintenance from the toolbar covers every vehicle (vehicle 0).
    window.setOpener(4, [&window] {
        vehicles::intervento_manutenzione dialog(&window, 0, QStringLiteral("Manutenzione"));
        dialog.exec();
    });
    window.setOpener(5, [&window] {
        users::utente dialog(&window);
        dialog.exec();
    });
    // "&Noleggia": the main window shows the hourglass while the pairing window loads. With its
    // go-to-list option ticked, the pairing window has "Contratto" pressed once it has closed.
    window.setOpener(8, [&window] {
        rental::Collega dialog(&window);
        dialog.setApriElencoContratti([&window] { window.button(3)->click(); });
        dialog.exec();
    });
    window.setOpener(11, [&window] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        invoicing::FatturaElettronica dialog(&window);
        QApplication::restoreOverrideCursor();
        dialog.exec();
    });
}

} // namespace app::shell
