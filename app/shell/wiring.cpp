#include "app/shell/wiring.h"

#include "app/options/opzioni_form.h"
#include "app/shell/mdi_form1.h"
#include "app/users/utente.h"
#include "calendar/memo_form.h"
#include "calendar/outlook.h"
#include "customers/customer_store.h"
#include "customers/nuovo_cliente_ana.h"
#include "customers/stampa_immagine.h"
#include "data/database.h"
#include "deadlines/scadenze.h"
#include "deadlines/scadenze_in_griglia.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/fattura_writer.h"
#include "invoicing/invia_mail.h"
#include "platform/printer_choice.h"
#include "police/cargos_bozza_store.h"
#include "police/comunicazioni.h"
#include "police/controllo_uscita.h"
#include "rental/carica_noleggi.h"
#include "rental/collega.h"
#include "rental/comunicazione_polizia.h"
#include "rental/contract_invoice.h"
#include "rental/planning_window.h"
#include "rental/prenotazione.h"
#include "ui/flexgrid.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/veicolo_noleggio.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QImage>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>

namespace app::shell {

namespace {

// Makes the row of `grid` whose column `colonna` holds `id` the current one; its number, or 0.
int selezionaPerId(ui::FlexGrid *grid, int colonna, qint64 id)
{
    if (!grid)
        return 0;
    for (int r = 1; r < grid->rows(); ++r)
        if (grid->textMatrix(r, colonna).toLongLong() == id) {
            grid->setCurrent(r, 0);
            grid->selectRow(r - 1);
            grid->scrollTo(grid->model()->index(r - 1, 0));
            return r;
        }
    return 0;
}

// The police communication of the contracts: the window of what is sent, the contract's own
// "Comunica", the check of a new contract before the car leaves and the warning at its hand-over.
void wirePolizia(MDIForm1 &window)
{
    window.setOpener(13, [&window] {
        police::Comunicazioni dialog(&window);
        dialog.exec();
    });
    rental::polizia::setComunica([](QWidget *parent, qint64 idNoleggio) {
        police::comunicaContratto(parent, data::Database::shared(), idNoleggio);
    });
    rental::polizia::setAvvisoConsegna([](QWidget *parent, qint64 idNoleggio) {
        police::avvisoConsegna(parent, data::Database::shared(), idNoleggio);
    });
    // The customer's registry is a child of the frame; over the contract window it opens as a window
    // of its own, on the customer of the contract, and the check goes on once it has closed.
    const auto apriCliente = [](QWidget *parent, qint64 idCliente) {
        auto *registro = new customers::nuovo_cliente_ana(parent);
        registro->setWindowFlag(Qt::Window, true);
        registro->setWindowModality(Qt::ApplicationModal);
        registro->setAttribute(Qt::WA_DeleteOnClose);
        const int riga = selezionaPerId(registro->findChild<ui::FlexGrid *>(QStringLiteral("MSFlexGrid1")),
                                        customers::ColId, idCliente);
        if (riga > 0)
            registro->leggi_griglia(riga);
        QEventLoop attesa;
        QObject::connect(registro, &QObject::destroyed, &attesa, &QEventLoop::quit);
        registro->show();
        attesa.exec();
    };
    const auto apriVeicolo = [](QWidget *parent, qint64 idVeicolo) {
        vehicles::Veicolo_noleggio dialog(parent);
        selezionaPerId(dialog.findChild<ui::FlexGrid *>(QStringLiteral("MSFlexGrid1")),
                       vehicles::Veicolo_noleggio::ColId, idVeicolo);
        dialog.exec();
    };
    rental::polizia::setControlloUscita(
        [apriCliente, apriVeicolo](QWidget *parent, const rental::polizia::Uscita &u) {
            police::BozzaContratto b;
            b.idCliente = u.idCliente;
            b.idVeicolo = u.idVeicolo;
            b.dataUscita = u.dataUscita;
            b.oraUscita = u.oraUscita;
            b.rientroPattuito = u.rientroPattuito;
            b.pagamento = u.pagamento;
            b.il = u.il;
            b.luogoRitiro = u.luogoRitiro;
            b.luogoRiconsegna = u.luogoRiconsegna;
            return police::controllaUscita(parent, data::Database::shared(), b, apriCliente, apriVeicolo);
        });
}

} // namespace

void wireMainWindow(MDIForm1 &window)
{
    wirePolizia(window);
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
        return customers::stampaImmagine(image, printer, error);
    });
    // "&Ricerche": the deadline searches. The contract they lead to is shown in the contract list as
    // its only row.
    deadlines::Scadenze::setApriContratto([](QWidget *parent, qint64 idNoleggio) {
        rental::Carica_noleggi list(parent);
        list.mostraContratti({idNoleggio});
        list.exec();
    });
    window.setOpener(2, [&window] {
        deadlines::Scadenze dialog(&window);
        dialog.exec();
    });
    // A double click on the frame's empty background: the year's deadline grid.
    QObject::connect(&window, &MDIForm1::backgroundDoubleClicked, &window, [&window] {
        deadlines::scadenze_in_griglia dialog(&window);
        dialog.exec();
    });
    // "invia mail" on an attachment: the invoicing's e-mail window, with the file among its attachments.
    rental::Carica_noleggi::setInviaMail([](QWidget *parent, const QString &percorso) {
        invoicing::invia_mail *w = invoicing::invia_mail::finestra(parent);
        w->aggiungiAllegato(percorso);
        w->exec();
    });
    // "Fattura" on a contract: the invoice editor filled from the contract; the file it creates comes
    // back to be attached to the contract.
    rental::setApriFattura([](QWidget *parent, const rental::BozzaFattura &b) {
        invoicing::Precompilazione p;
        p.cliente = b.cliente;
        p.via = b.via;
        p.citta = b.citta;
        p.codice = b.codiceFiscale;
        p.email = b.email;
        p.telefono = b.telefono;
        for (const rental::RigaBozza &r : b.righe)
            p.righe.append({r.descrizione, r.quantita, r.prezzoUnitario});
        p.pagamento = b.pagamento;
        p.modalita = b.modalita;
        p.causale = b.causale;
        p.riferimento = QStringLiteral("Contratto n. %1").arg(b.idNoleggio);
        p.caparra = b.caparra;
        p.deposito = b.deposito;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        invoicing::FatturaElettronica editor(parent);
        QApplication::restoreOverrideCursor();
        editor.precompila(p);
        return editor.exec() == QDialog::Accepted ? editor.percorsoCreato() : QString();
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
    // "&Opzioni", status-bar panel 1 and the start-up checks: the options window. The start-up opens
    // it without waiting (the main window is not shown yet); the others wait for it to close.
    const auto apriOpzioni = [&window](const MDIForm1::OptionsRequest &r) {
        auto *dialog = new options::opzioni_form(&window);
        // Windows left open on the archive of before would show its rows and save them by their keys
        // into the new one, over another customer's record.
        dialog->setPrimaDelCambio([&window] { return window.chiudiFinestreDati(); });
        QObject::connect(dialog, &options::opzioni_form::impostazioniCambiate, &window,
                         &MDIForm1::aggiornaPannelli);
        dialog->mostraScheda(r.tab);
        if (r.dataFolderMissing)
            dialog->proponiCartellaProgramma();
        if (r.modal) {
            dialog->exec();
            delete dialog;
        } else {
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        }
    };
    window.setOptionsOpener(apriOpzioni);
    window.setOpener(6, [apriOpzioni] { apriOpzioni(MDIForm1::OptionsRequest{0, true, false}); });
    window.setOpener(8, [&window] {
        rental::Collega dialog(&window);
        dialog.setApriElencoContratti([&window] { window.button(3)->click(); });
        dialog.exec();
    });
    // "Planning": the fleet's weeks, beside "&Noleggia".
    window.setOpener(12, [&window] {
        rental::Planning dialog(&window);
        dialog.exec();
    });
    // The planner opens and starts bookings in the booking window.
    rental::Planning::setApriPrenotazione([&window](qint64 id) {
        rental::prenotazioni::Prenotazione dialog(QApplication::activeWindow() ? QApplication::activeWindow()
                                                                               : &window);
        if (dialog.apri(id))
            dialog.exec();
    });
    rental::Planning::setNuovaPrenotazione([&window](qint64 idVeicolo, const QDateTime &dal,
                                                     const QDateTime &al) {
        rental::prenotazioni::Prenotazione dialog(QApplication::activeWindow() ? QApplication::activeWindow()
                                                                               : &window);
        dialog.nuovaPerVeicolo(idVeicolo, dal, al);
        dialog.exec();
    });
    window.setOpener(7, [&window] {
        calendar::Memo_form dialog(&window);
        dialog.exec();
    });
    // "&Scadenze": the weekly calendar, a child window of the frame shown maximised; a second press
    // brings the open one forward.
    window.setOpener(9, [&window] {
        window.openChild(QStringLiteral("outlook"), [&window]() -> QWidget * {
            auto *calendario = new calendar::outlook(window.mdiArea());
            QMetaObject::invokeMethod(
                calendario,
                [calendario] {
                    if (auto *sub = qobject_cast<QMdiSubWindow *>(calendario->parentWidget()))
                        sub->showMaximized();
                },
                Qt::QueuedConnection);
            return calendario;
        });
    });
    // A new program folder gets its invoice counters at start-up, so the first invoice is number 1.
    invoicing::preparaContatoriIni();
    window.setOpener(11, [&window] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        invoicing::FatturaElettronica dialog(&window);
        QApplication::restoreOverrideCursor();
        dialog.exec();
    });
}

} // namespace app::shell
