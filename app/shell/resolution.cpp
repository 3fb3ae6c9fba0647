/*
 * Asks the display layer to switch the screen to the given size and turns each of its three
 * outcomes into what the operator sees. Returns true only when the new size is already in effect.
 */
#include "app/shell/resolution.h"

#include "platform/display.h"
#include "ui/messagebox.h"

#include <QProcess>
#include <QWidget>

namespace app::shell {

bool cambiaRisoluzione(QWidget *mainWindow, int width, int height)
{
    QString error;
    switch (platform::display::changeSize(QSize(width, height), &error)) {
    case platform::display::ChangeResult::Changed:
        if (mainWindow)
            mainWindow->showMaximized();
        return true;
    // The size is not in effect until a restart, so this returns false whether or not the operator
    // chooses to reboot now.
    case platform::display::ChangeResult::RestartNeeded:
        if (ui::MessageBox::question(
                mainWindow, QStringLiteral("Resoluzione Schermo"),
                QStringLiteral("Devi riavviare il computer per applicare i cambiamenti!") +
                    QStringLiteral("\r\n\r\n") + QStringLiteral("Vuoi farlo ora?"),
                ui::MessageBox::NoIcon) == ui::MessageBox::Yes)
            QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("reboot")});
        return false;
    // Falls through to the shared error message below the switch.
    case platform::display::ChangeResult::Failed:
        break;
    }
    ui::MessageBox::plain(mainWindow, QStringLiteral("Errore"), QStringLiteral("Risolozione non supportata"));
    return false;
}

} // namespace app::shell
