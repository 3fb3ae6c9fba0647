/*
 * Fills a rental contract's word-processor template. sceltaModello and percorsoModello pick one of
 * three template files; leggiDati loads the contract with its customer, vehicle and extra drivers;
 * sostituzioni turns those into a table of placeholder, count and value; compila applies that
 * table to the open document. segnaposti lists the placeholders themselves from an empty data set.
 */
#include "rental/contract_document.h"

#include "data/format.h"
#include "platform/word_processor.h"

#include <QDir>

namespace rental::documento {

namespace {

namespace f = data::fmt;

// A label that still shows the empty mark counts as empty.
QString senzaSegno(const QString &s)
{
    // Only the exact mark after trimming is dropped; any other text is returned as it came, spaces
    // included.
    return s.trimmed() == QStringLiteral("??") ? QString() : s;
}

QString cartaIdentita(const SchedaCliente &c)
{
    // Number and expiry join as "number (expiry)"; with both empty or marked the result is " ()".
    return senzaSegno(c.cartaIdentita) + QStringLiteral(" (") + senzaSegno(c.scadenzaIdentita) + u')';
}

} // namespace

Modello sceltaModello(bool breve, bool polacco)
{
    // The Polish choice wins over the short one: polacco true gives Polacco whatever breve says.
    if (polacco)
        return Modello::Polacco;
    return breve ? Modello::Breve : Modello::Normale;
}

QString nomeModello(Modello m)
{
    // Normale breaks out of the switch and, like any value outside the enum, gets the standard
    // file name.
    switch (m) {
    case Modello::Polacco:
        return QStringLiteral("contratto_noleggio_Polonia.dot");
    case Modello::Breve:
        return QStringLiteral("contratto_noleggio_breve.dot");
    case Modello::Normale:
        break;
    }
    return QStringLiteral("contratto_noleggio.dot");
}

QString percorsoModello(const QString &cartellaDati, Modello m)
{
    // Templates sit in the doc_file subfolder of the data folder, so the short one is
    // cartellaDati/doc_file/contratto_noleggio_breve.dot.
    return QDir(cartellaDati).filePath(QStringLiteral("doc_file/") + nomeModello(m));
}

QString elencoConducenti(const QList<Conducente> &conducenti, bool breve)
{
    QString out;
    // The short form keeps only the trimmed name, each followed by ", "; the full one adds birth
    // date, place, document type and number and ends each driver with " - ". The last separator
    // stays, and no drivers give an empty string.
    for (const Conducente &c : conducenti) {
        if (breve)
            out += c.cognomeNome.trimmed() + QStringLiteral(", ");
        else
            out += c.cognomeNome.trimmed() + QStringLiteral(", ") + c.dataNascita + QStringLiteral(", ") +
                   c.luogo + QStringLiteral(", ") + c.tipoDoc + QStringLiteral(", ") + c.numero +
                   QStringLiteral(" - ");
    }
    return out;
}

QList<Sostituzione> sostituzioni(const DatiContratto &d)
{
    const Contratto &k = d.contratto;
    const SchedaCliente &c = d.cliente;
    const SchedaVeicolo &v = d.veicolo;
    // The return is written by hand on the signed paper while the vehicle is out: date, hour and
    // kilometres stay blank until it is back (a printed "00/00/0000" or "0 km" would be signed as true).
    const bool rientrato = k.dataRientro.isValid() && !f::isZeroDate(k.dataRientro);
    const QString rientro = rientrato ? f::formatDate(k.dataRientro) : QString();
    const QString oraRientro =
        rientrato && k.oraRientro.isValid() ? k.oraRientro.toString(QStringLiteral("HH:mm")) : QString();
    const QString kmFinali = rientrato ? testoKm(k.kmFinali) : QString();
    const QString kmPercorsi = rientrato ? testoKm(k.kmPercorsi) : QString();
    const QString pattuito = k.rientroPattuito.isValid() && !f::isZeroDate(k.rientroPattuito.date())
                                 ? k.rientroPattuito.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                 : QString();
    // Serves both the exit-date placeholder and the today's-date one, so the paper carries the
    // exit day rather than the printing day.
    const QString uscita = testoData(k.dataUscita);
    // The deposit date follows the same blank rule as the return date.
    const QString il = k.il.isValid() && !f::isZeroDate(k.il) ? f::formatDate(k.il) : QString();

    // Each entry is placeholder, replacement count and value. Many placeholders carry trailing
    // spaces that are part of the text searched for. The firm's name is replaced 37 times and the
    // customer 4 times, each other placeholder once. The short driver list goes under
    // ALTRIRESPONSABILI only for the Polish template, the full list always under
    // FULLALTRIRESPONSABILI, and commas in the notes become spaces.
    return {
        {QStringLiteral("%%Nominativo_Ditta%%"), 37, d.ditta},
        {QStringLiteral("%%Clientess%%"), 4, c.cliente},
        {QStringLiteral("%%MODELLOZ%%"), 1, v.marcaModello},
        {QStringLiteral("%%CILINDRATAZ%%  "), 1, v.cilindrata + QStringLiteral(" CC")},
        {QStringLiteral("%%Targaz%%  "), 1, v.targa},
        {QStringLiteral("%%NOTESZ%%  "), 1, v.altro},
        {QStringLiteral("%%DATA_USCITAZ%%  "), 1, uscita},
        {QStringLiteral("%%ORA_USCITA%%  "), 1,
         k.oraUscita.isValid() ? k.oraUscita.toString(QStringLiteral("HH:mm")) : QString()},
        {QStringLiteral("%%K_INIZIALIZ%%  "), 1, testoKm(k.kmInizio)},
        {QStringLiteral("%%DATA_ORA_RIENTRO_PATTUITAZ%%"), 1, pattuito},
        {QStringLiteral("%%RIENTRO_EFFETTIVAZ%%"), 1, rientro},
        {QStringLiteral("%%ORA_RIENTROZ%% "), 1, oraRientro},
        {QStringLiteral("%%KM_FINALIZ%% "), 1, kmFinali},
        {QStringLiteral("%%KM_PERCORSIZ%% "), 1, kmPercorsi},
        {QStringLiteral("%%BENZINA%% "), 1, k.serbatoio},
        {QStringLiteral("%%DICHIARO_CHEZ%% "), 1, k.dichiaroChe},
        {QStringLiteral("%%RITIRO%%  "), 1, k.luogoRitiro.toUpper()},
        {QStringLiteral("%%RICONSEGNA_VEICOLO%%  "), 1, k.luogoRiconsegna.toUpper()},
        {QStringLiteral("%%Totale_complessivoz%% "), 1, k.totale.toCurrency()},
        {QStringLiteral("%%modalita_pagamentoz%% "), 1, k.modalitaPagamento},
        {QStringLiteral("%%Caparraz%% "), 1, k.caparra.toCurrency()},
        {QStringLiteral("%%saldo%% "), 1, k.saldo.toCurrency()},
        {QStringLiteral("%%Deposito_Cauzionale%%  "), 1, k.deposito.toCurrency()},
        {QStringLiteral("%%IL%%  "), 1, il},
        {QStringLiteral("%%Mezzo%%  "), 1, k.mezzo},
        {QStringLiteral("%%CLIENTE%%  "), 1, c.cliente.toUpper()},
        {QStringLiteral("%%NATO_A_Z%% "), 1, c.natoA.toUpper()},
        {QStringLiteral("%%NATOIL%% "), 1, c.natoIl},
        {QStringLiteral("%%RESIDENTEZ%%  "), 1, c.citta},
        {QStringLiteral("%%VIAZ%%  "), 1, c.via},
        {QStringLiteral("%%CODICE_FISCALEZ%%  "), 1, c.codFisc},
        {QStringLiteral("%%CARTA_IDENTZ%%  "), 1, cartaIdentita(c)},
        // The paper goes home with the customer: the card number printed as the registry shows it.
        {QStringLiteral("%%CARTA_CREDITOZ%%  "), 1, f::mascheraCarta(c.cartaCredito)},
        {QStringLiteral("%%SCADENZ%%  "), 1, c.scadenzaCC},
        {QStringLiteral("%%TELEFONOZ%%  "), 1, c.cellulare},
        {QStringLiteral("%%EMAILZ%%  "), 1, c.email},
        {QStringLiteral("%%PATENTEZ%%  "), 1, c.patente},
        {QStringLiteral("%%CATEGORIAZ%%  "), 1, c.categoria},
        {QStringLiteral("%%RILASCATAZ%%  "), 1, c.rilasciataDa},
        {QStringLiteral("%%ILZ%%  "), 1, c.rilasciataIl},
        {QStringLiteral("%%SCADENZAZ%%  "), 1, c.scadenzaPatente},
        {QStringLiteral("%%NOTEZ%%  "), 1, QString(c.note).replace(u',', u' ')},
        {QStringLiteral("%%ALTRIRESPONSABILI%%   "), 1, u' ' + elencoConducenti(d.conducenti, d.polacco)},
        {QStringLiteral("%%FULLALTRIRESPONSABILI%%   "), 1, u' ' + elencoConducenti(d.conducenti, false)},
        {QStringLiteral("%%data_oggi%%   "), 1, uscita},
        {QStringLiteral("%%Tariffaz%%  "), 1, k.tariffa.toCurrency()},
        {QStringLiteral("%%giorniz%%  "), 1, QString::number(k.perGiorni)},
        {QStringLiteral("%%Spese_accessorie%% "), 1, k.speseAccessorie.toCurrency()},
        {QStringLiteral("%%Eccedenza_KM%%"), 1, k.franchigie.kmEccedenza},
        {QStringLiteral("%%Franchiga_RCA%%"), 1, k.franchigie.franchigiaRca},
        {QStringLiteral("%%Franchigia_Furto%%"), 1, k.franchigie.franchigiaFurto},
        {QStringLiteral("%%casco%%"), 1, k.franchigie.franchigiaCasco},
    };
}

bool leggiDati(const data::Database &db, qint64 idNoleggio, DatiContratto &out)
{
    // Returns false only when the contract itself is missing; a missing customer or vehicle leaves
    // a default card, so the document still fills, with blanks for those fields.
    const std::optional<Contratto> k = leggiContratto(db, idNoleggio);
    if (!k)
        return false;
    out.contratto = *k;
    out.cliente = leggiSchedaCliente(db, k->idCliente).value_or(SchedaCliente{});
    out.veicolo = leggiSchedaVeicolo(db, k->idVeicolo).value_or(SchedaVeicolo{});
    out.conducenti = caricaConducenti(db, idNoleggio);
    return true;
}

void compila(platform::wp::Documento &doc, const QList<Sostituzione> &tabella)
{
    // Calls sostituisciPrimo volte times per entry, walking the table in order.
    for (const Sostituzione &s : tabella)
        for (int i = 0; i < s.volte; ++i)
            doc.sostituisciPrimo(s.cerca, s.valore);
}

QStringList segnaposti()
{
    QStringList out;
    // Built from an empty DatiContratto, so only the placeholders matter: each appears as many
    // times as its count.
    for (const Sostituzione &s : sostituzioni(DatiContratto{}))
        for (int i = 0; i < s.volte; ++i)
            out.append(s.cerca);
    return out;
}

} // namespace rental::documento
