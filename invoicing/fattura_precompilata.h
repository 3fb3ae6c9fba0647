#pragma once

#include "data/money.h"

#include <QList>
#include <QString>

namespace invoicing {

// An invoice prepared elsewhere (a rental contract) for the editor to open already filled.
struct Precompilazione
{
    // The customer as the other registry knows them; `codice` is a fiscal code or a VAT number.
    QString cliente, via, citta, codice, email, telefono;

    struct Riga
    {
        QString descrizione;
        qint64 quantita = 1;
        data::Money prezzoUnitario;
    };
    QList<Riga> righe;

    QString pagamento; // the payment as the source wrote it ("contanti")
    QString modalita;  // its FatturaPA code ("MP01"); empty: the operator chooses
    QString causale;
    QString riferimento;           // what the invoice is for, shown above the tabs ("Contratto n. 12")
    data::Money caparra, deposito; // already paid: shown, never deducted
};

// A fiscal code or VAT number that is a VAT number (eleven digits).
bool ePartitaIva(const QString &codice);

} // namespace invoicing
