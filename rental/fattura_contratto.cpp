/*
 * Runs "Fattura" for one contract. It stops with a warning unless the preparation is ready, and
 * asks first when the preparation carries a question. Then it opens the invoice editor on the
 * draft and attaches the file the editor returns, reporting a failed attach.
 */
#include "rental/fattura_contratto.h"

#include "rental/contract_invoice.h"
#include "ui/messagebox.h"

namespace rental {

QString fatturaContratto(QWidget *parent, const data::Database &db, qint64 idNoleggio)
{
    const QString titolo = QStringLiteral("Fattura");
    const PreparazioneFattura p = preparaFattura(db, idNoleggio);
    if (p.esito != PreparazioneFattura::Esito::Pronta) {
        ui::MessageBox::warning(parent, titolo, p.messaggio);
        return {};
    }
    if (!p.domanda.isEmpty() && ui::MessageBox::question(parent, titolo, p.domanda) != ui::MessageBox::Yes)
        return {};
    // An empty path means the editor created no file, so nothing is attached and the function
    // returns empty.
    const QString creato = apriFattura()(parent, p.bozza);
    if (creato.isEmpty())
        return {};
    const EsitoAllegatoFattura esito = allegaFattura(db, idNoleggio, creato);
    if (!esito.allegato) {
        ui::MessageBox::critical(parent, titolo, esito.errore);
        return {};
    }
    return creato;
}

} // namespace rental
