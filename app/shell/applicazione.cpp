/*
 * Turns an exception thrown while any event is delivered into a critical message to the operator
 * instead of ending the program. Archive errors show their own description; any other standard
 * exception shows its text, converted from the local 8-bit encoding. finestraDelMessaggio picks
 * the message's parent.
 */
#include "app/shell/applicazione.h"

#include "data/database.h"
#include "ui/messagebox.h"

#include <QWidget>

#include <exception>

namespace app::shell {

namespace {
const QString kTitle = QStringLiteral("Tarvio 1.1");

// Tries an open modal dialog first, so the message is not hidden behind it, then the receiver's
// top-level window, then the active window, which may be null.
QWidget *finestraDelMessaggio(QObject *receiver)
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (auto *w = qobject_cast<QWidget *>(receiver))
        return w->window();
    return QApplication::activeWindow();
}
} // namespace

Applicazione::Applicazione(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool Applicazione::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const data::EngineError &e) {
        // The work of that event is abandoned; what was confirmed before it is in the archive.
        ui::MessageBox::critical(finestraDelMessaggio(receiver), kTitle,
                                 QStringLiteral("OPERAZIONE NON ESEGUITA:\r") + e.description());
    } catch (const std::exception &e) {
        ui::MessageBox::critical(finestraDelMessaggio(receiver), kTitle,
                                 QStringLiteral("OPERAZIONE NON ESEGUITA PER UN ERRORE IMPREVISTO:\r") +
                                     QString::fromLocal8Bit(e.what()));
    }
    // Reached only after a caught exception: the event counts as not handled.
    return false;
}

} // namespace app::shell
