#pragma once

namespace app::shell {

class MDIForm1;

// Connects the toolbar buttons of the main window to the windows they open. A button stays disabled
// until its window is wired here.
void wireMainWindow(MDIForm1 &window);

} // namespace app::shell
