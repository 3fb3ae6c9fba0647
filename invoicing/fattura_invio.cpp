#include "invoicing/fattura_invio.h"

#include "ui/messagebox.h"

namespace invoicing {

void invia_fattura_per_mail(QWidget *parent, const QString &, const QString &, const QString &, const QString &)
{
    // The e-mail window is not part of this build yet: say so instead of pretending to send.
    ui::MessageBox::warning(parent, QStringLiteral("Fattura Elettronica"),
                            QStringLiteral("INVIO PER E-MAIL NON DISPONIBILE IN QUESTA VERSIONE."));
}

} // namespace invoicing
