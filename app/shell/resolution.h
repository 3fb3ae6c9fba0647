#pragma once

class QWidget;

namespace app::shell {

// Switches the screen to width x height; on success maximises `mainWindow`. Failures are told to the
// operator ("Risolozione non supportata"). Returns true when the new size is in use.
bool cambiaRisoluzione(QWidget *mainWindow, int width, int height);

} // namespace app::shell
