/*
 * Builds the application from the command line, names it and its organization, then returns
 * app::shell::run's result as the exit status.
 */
#include "app/shell/applicazione.h"
#include "app/shell/startup.h"

int main(int argc, char **argv)
{
    app::shell::Applicazione app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvio"));
    QApplication::setOrganizationName(QStringLiteral("Tarvio"));
    return app::shell::run(app);
}
