#include "app/shell/startup.h"

#include <QApplication>

namespace app::shell {
// Temporary: replaced by the splash/login/main-window start-up.
int run(QApplication &app)
{
    return app.exec();
}
} // namespace app::shell
