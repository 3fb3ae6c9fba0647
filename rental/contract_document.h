#pragma once

#include "rental/contract.h"
#include "rental/contract_store.h"

#include <QList>
#include <QString>

namespace data {
class Database;
}

namespace platform::wp {
class Documento;
}

// The printed rental contract (DOC_ESTERNI): which template, the placeholders of the templates in
// `doc_file` and the values the selected contract puts into them, as the list's detail tabs show
// them. No widgets and no word processor here beyond filling a document already opened.
namespace rental::documento {

enum class Modello { Normale, Breve, Polacco };

// The template file for the options of the list: "Contratto Polacco" wins over Normale/Breve.
Modello sceltaModello(bool breve, bool polacco);
QString nomeModello(Modello m);
// The template's path in the data folder `cartellaDati`.
QString percorsoModello(const QString &cartellaDati, Modello m);

// One placeholder: the exact search text (trailing spaces included), how many replacement calls are
// made for it, and the value.
struct Sostituzione
{
    QString cerca;
    int volte = 1;
    QString valore;
};

// What the contract document is made of.
struct DatiContratto
{
    QString ditta; // Nome_Ditta of Config.ini
    SchedaCliente cliente;
    Contratto contratto;
    SchedaVeicolo veicolo;
    QList<Conducente> conducenti;
    bool polacco = false;
};

// The drivers' text (elencoConducenti): short "NAME, " per driver, or full
// "NAME, BIRTH, PLACE, DOCUMENT, NUMBER - " per driver; an empty list gives an empty text.
QString elencoConducenti(const QList<Conducente> &conducenti, bool breve);

// The 52 replacements in their order.
QList<Sostituzione> sostituzioni(const DatiContratto &d);

// Reads what the document of contract `idNoleggio` needs (customer, contract, vehicle, drivers);
// the company name comes from the caller. Returns false when the contract is gone.
bool leggiDati(const data::Database &db, qint64 idNoleggio, DatiContratto &out);

// Runs the replacements on `doc`, each placeholder as many times as its table says.
void compila(platform::wp::Documento &doc, const QList<Sostituzione> &tabella);

// Every search text of the contract templates, each as often as the table replaces it (the shipped
// templates hold them all).
QStringList segnaposti();

} // namespace rental::documento
