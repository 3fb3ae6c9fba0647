#pragma once

#include <QString>

class QWidget;

namespace invoicing {

// "Invia Fattura": hands the invoice file to the e-mail window with the prepared subject, body and
// recipient ("To: " line), and shows that window modally.
void invia_fattura_per_mail(QWidget *parent, const QString &percorsoFile, const QString &oggetto, const QString &corpo,
                            const QString &destinatario);

} // namespace invoicing
