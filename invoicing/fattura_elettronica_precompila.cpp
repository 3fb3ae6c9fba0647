/*
 * Fills the electronic invoice editor from a Precompilazione: the customer, the grid lines, the
 * reason text and the payment mode, then shows a note with what was already paid. The customer
 * comes from the invoice-customer list when its code is found there. Otherwise, once the operator
 * agrees, one is built from the record's own fields and kept in m_clienteDaCreare rather than
 * stored at once. Every line gets one VAT rate and goes through impostaRighe and ricalcola, so the
 * totals and the summary follow. A payment that is not recognised leaves the mode unset, warns,
 * and ends on the payment tab.
 */
#include "data/database.h"
#include "invoicing/fattura_editor_map.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/invoice_party_store.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace invoicing {

// True only for exactly 11 digits after trimming: " 01234567890 " passes, while "IT01234567890" or
// a 16-character fiscal code does not.
bool ePartitaIva(const QString &codice)
{
    const QString k = codice.trimmed();
    return k.size() == 11 && std::all_of(k.begin(), k.end(), [](QChar ch) { return ch.isDigit(); });
}

namespace {

// Italy's ordinary VAT rate, for a Mastrino without rates.
const data::Money kAliquotaOrdinaria = data::Money::fromEuros(22);

} // namespace

void FatturaElettronica::precompila(const Precompilazione &p)
{
    const data::Database &db = data::Database::shared();

    // The customer: the invoice-customer list first, so that its recipient code and address win.
    m_clienteDaCreare.reset();
    if (const auto trovato = trovaClienteFattura(db, p.codice)) {
        applica_cliente(*trovato);
    } else if (!p.cliente.trimmed().isEmpty() &&
               ui::MessageBox::question(this, QStringLiteral("Fattura Elettronica"),
                                        QStringLiteral("IL CLIENTE %1 (%2) NON E' NELLA LISTA CLIENTI "
                                                       "FATTURA.\nVUOI AGGIUNGERLO DALL'ANAGRAFICA?\n\n"
                                                       "Sara' salvato quando la fattura viene creata.")
                                            .arg(p.cliente.trimmed(), p.codice.trimmed())) ==
                   ui::MessageBox::Yes) {
        // Reached only when the name is not empty and the operator answers Yes; any other answer
        // leaves the customer fields as they were.
        ClienteFattura nuovo;
        nuovo.cliente = p.cliente.trimmed().left(kMaxDenominazione);
        nuovo.via = p.via.trimmed();
        nuovo.citta = p.citta.trimmed();
        // Spaces anywhere are dropped and letters upper-cased, so " ab 12 cd " becomes "AB12CD"
        // before the 11-digit test.
        const QString codice = p.codice.simplified().remove(QLatin1Char(' ')).toUpper();
        if (ePartitaIva(codice))
            nuovo.partitaIva = codice; // a company: its VAT number is its fiscal code as well
        nuovo.codiceFiscale = codice;
        nuovo.email = p.email.trimmed();
        nuovo.telefono = p.telefono.trimmed();
        applica_cliente(nuovo);
        // Reset at the start of each call, so a customer found in the list never leaves a pending
        // one from an earlier pre-fill.
        m_clienteDaCreare = nuovo;
    }

    // The lines, each at the standard rate: the highest Mastrino offers.
    const QList<data::Money> aliquote = aliquoteMastrino(db, std::numeric_limits<int>::max());
    // The last entry of the list is used, e.g. 22 from 4, 10, 22; with no rates at all the
    // ordinary 22 applies.
    const data::Money aliquota = aliquote.isEmpty() ? kAliquotaOrdinaria : aliquote.last();
    RigheGriglia righe;
    for (const Precompilazione::Riga &r : p.righe) {
        RigaGriglia g;
        g.descrizione = r.descrizione.left(kMaxDescrizione);
        // The quantity passes through Money only for its two-decimal text; the total is price
        // times quantity, e.g. 12.50 × 3 gives 37.50; the rate alone uses a dot string.
        g.quantita = data::Money::fromEuros(r.quantita).toItalianPlain(2);
        g.valoreUnitario = r.prezzoUnitario.toItalianPlain(2);
        g.valoreTotale = (r.prezzoUnitario * r.quantita).toItalianPlain(2);
        g.aliquota = aliquota.toDotString(2);
        righe.append(g);
    }
    impostaRighe(righe);
    // The next line number is one past the lines just loaded.
    impostaNumeroLinea(int(righe.size()) + 1);
    ricalcola();

    m_c.causale->setPlainText(p.causale.left(kMaxCausale));

    // Payment: the mapped code, or no choice at all so that "Crea fattura" asks for one.
    const bool riconosciuta = !p.modalita.isEmpty() && codici::selezionaCodice(m_c.modalita, p.modalita);
    if (!riconosciuta) {
        // Index -1 leaves the combo blank instead of keeping an earlier choice.
        m_c.modalita->setCurrentIndex(-1);
        ui::MessageBox::warning(this, QStringLiteral("Fattura Elettronica"),
                                QStringLiteral("PAGAMENTO \"%1\" NON RICONOSCIUTO:\nSCEGLIERE LA MODALITA' "
                                               "DI PAGAMENTO NELLA SCHEDA \"Dati Trasporto e pagamenti\".")
                                    .arg(p.pagamento));
    }

    // What the customer paid already is shown, not taken off the invoice.
    auto *nota = findChild<QLabel *>(QStringLiteral("lblPrecompilata"));
    // Looked up by object name so repeated pre-fills reuse one note; it joins the layout at
    // position 2 only when the top layout is a QVBoxLayout.
    if (!nota) {
        nota = new QLabel(this);
        nota->setObjectName(QStringLiteral("lblPrecompilata"));
        nota->setWordWrap(true);
        nota->setStyleSheet(QStringLiteral("background:#fff4c0; padding:4px;"));
        if (auto *outer = qobject_cast<QVBoxLayout *>(layout()))
            outer->insertWidget(2, nota);
    }
    nota->setText(QStringLiteral("%1 - Pagamento: %2 - Caparra versata: %3 - Deposito cauzionale: %4 "
                                 "(non detratti dalla fattura)")
                      .arg(p.riferimento, p.pagamento.isEmpty() ? QStringLiteral("-") : p.pagamento,
                           p.caparra.toCurrency(), p.deposito.toCurrency()));
    nota->show();

    // Done after the note is set, so the operator ends on the payment tab with the mode combo
    // focused.
    if (!riconosciuta) {
        m_c.schede->setCurrentIndex(2);
        m_c.modalita->setFocus();
    }
}

} // namespace invoicing
