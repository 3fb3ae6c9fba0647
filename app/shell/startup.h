#pragma once

class QApplication;

namespace app::shell {
// Runs the program: splash, login, main window. Returns the exit code.
int run(QApplication &app);
} // namespace app::shell
