#include "app/shell/wiring.h"

#include "app/shell/main_window.h"
#include "app/users/users_window.h"

namespace app::shell {

void wireMainWindow(MDIForm1 &window)
{
    window.setOpener(5, [&window] {
        users::UsersWindow dialog(&window);
        dialog.exec();
    });
}

} // namespace app::shell
