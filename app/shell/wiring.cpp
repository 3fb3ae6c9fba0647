#include "app/shell/wiring.h"

#include "app/shell/main_window.h"
#include "app/users/users_window.h"
#include "customers/nuovo_cliente_ana.h"
#include "invoicing/fattura_elettronica.h"
#include "rental/collega.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/veicolo_noleggio.h"

#include <QApplication>
#include <QCursor>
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
        Veicolo_noleggio dialog(&window);
        dialog.exec();
    });
    // Maintenance from the toolbar covers every vehicle (vehicle 0).
    window.setOpener(4, [&window] {
        intervento_manutenzione dialog(&window, 0, QStringLiteral("Manutenzione"));
        dialog.exec();
    });
    window.setOpener(5, [&window] {
        users::UsersWindow dialog(&window);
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
