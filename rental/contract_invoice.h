#pragma once

#include "data/money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace data {
class Database;
}

// The invoice of one rental contract, described without any invoicing type: the customer as the
// rental registry holds them, the lines the contract's figures give, the payment method and the
// reason. The shell hands it to the invoice editor; the editor's file comes back to be attached.
namespace rental {

// One invoice line: quantity x unit price (the rate is the editor's business).
struct RigaBozza
{
    QString descrizione;
    qint64 quantita = 1;
    data::Money prezzoUnitario;

    bool operator==(const RigaBozza &) const = default;
};

struct BozzaFattura
{
    qint64 idNoleggio = 0;
    QString targa;
    QDate dal, al; // exit date; return date (the agreed one while the vehicle is out)

    // The customer from Anagrafica_Cliente. Its Cod_Fisc holds a fiscal code or, for a company, its
    // VAT number: the invoice customer is matched on both.
    QString cliente, via, citta, codiceFiscale, email, telefono;

    QList<RigaBozza> righe;
    // The contract's own payment text and its FatturaPA code (empty: the operator chooses it).
    QString pagamento, modalita;
    QString causale;
    // Already paid by the customer: shown to the operator, never taken off the lines.
    data::Money caparra, deposito;
};

// The FatturaPA payment code for the contract's payment text: "contanti" MP01, "carta" MP08,
// "bonifico" MP05 (any case, surrounding blanks ignored; "carta di credito", "carta di debito" and
// "bancomat" are cards too); empty for anything else.
QString codicePagamento(const QString &pagamento);

// The reason written in the invoice: "Noleggio contratto n. 12, veicolo AB123CD, dal 01/03/2026 al
// 05/03/2026".
QString causaleFattura(qint64 idNoleggio, const QString &targa, const QDate &dal, const QDate &al);

// The draft of contract `idNoleggio`: the rental days x the daily tariff (one day at least), the
// accessory charges when there are any (the excess kilometres accepted at the return are part of
// them), payment and reason. nullopt when the contract is gone.
std::optional<BozzaFattura> bozzaFattura(const data::Database &db, qint64 idNoleggio);

// The contract has been invoiced: one of its attachments is an invoice file (.xml).
bool contrattoFatturato(const data::Database &db, qint64 idNoleggio);

// The invoice editor, opened on `bozza`: returns the file it created, empty when the operator closed
// it without creating one. Set at start-up (the editor belongs to the invoicing).
using ApriFattura = std::function<QString(QWidget *parent, const BozzaFattura &bozza)>;
void setApriFattura(ApriFattura apri);

// The editor set at start-up; empty when none was.
const ApriFattura &apriFattura();

// What "Fattura" finds before the editor opens: the draft, or the warning that stops it there, and
// whether the operator must be asked first because the contract has been invoiced already.
struct PreparazioneFattura
{
    enum class Esito { Pronta, NonDisponibile, ContrattoNonTrovato };
    Esito esito = Esito::Pronta;
    QString messaggio; // the warning when it is not ready
    BozzaFattura bozza;
    // Not empty when the contract has been invoiced already: the question to ask, Yes to go on.
    QString domanda;
};
PreparazioneFattura preparaFattura(const data::Database &db, qint64 idNoleggio);

// Attaches the file the editor created to contract `idNoleggio`, dated today. On a failure the file
// is there but not attached: `errore` says so, naming the file so that it can be attached by hand.
struct EsitoAllegatoFattura
{
    bool allegato = false;
    QString errore;
};
EsitoAllegatoFattura allegaFattura(const data::Database &db, qint64 idNoleggio, const QString &file);

} // namespace rental
