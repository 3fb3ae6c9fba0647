#include "app/shell/startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvio"));
    QApplication::setOrganizationName(QStringLiteral("Tarvio"));
    return app::shell::run(app);
}
