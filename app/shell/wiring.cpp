#include "app/shell/wiring.h"

#include "app/shell/mdi_form1.h"
#include "app/users/utente.h"
#include "customers/nuovo_cliente_ana.h"
#include "invoicing/fattura_elettronica.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/veicolo_noleggio.h"

#include <QApplication>
#include <QCursor>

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
    // Maintenance from the toolbar covers every vehicle (vehicle 0).
    window.setOpener(4, [&window] {
        vehicles::intervento_manutenzione dialog(&window, 0, QStringLiteral("Manutenzione"));
        dialog.exec();
    });
    window.setOpener(5, [&window] {
        users::utente dialog(&window);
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
