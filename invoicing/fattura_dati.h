#pragma once

#include "data/money.h"
#include "invoicing/decimale.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace invoicing {

// One invoice line of the editor's grid.
struct RigaFattura
{
    QString descrizione;      // "Descrizione bene/servizio", as typed (commas included)
    Decimale quantita;        // "Quantita'" (up to eight decimals)
    Decimale prezzoUnitario;  // "Valore unitario" (up to eight decimals)
    data::Money prezzoTotale; // "Valore totale" (not recomputed by the writer)
    data::Money aliquota;     // "IVA (%)": 22.00 is data::Money 22 (a rate of 0 means no VAT)
    // A line read from a file without Quantita (allowed for received invoices): the grid shows the
    // cell empty and a file written again leaves Quantita out as well.
    bool senzaQuantita = false;

    bool operator==(const RigaFattura &) const = default;
};

// One entry of the per-rate VAT summary, in the editor's order (highest rate first).
struct RiepilogoIva
{
    data::Money aliquota;   // "Aliquota IVA (%)"
    data::Money imponibile; // "Totale imponibile/importo" (written with two decimals)
    data::Money imposta;    // "Totale imposta" (written with two decimals)

    bool operator==(const RiepilogoIva &) const = default;
};

// Every value of one electronic invoice (FPR12), as the editor Fattura_Elettronica holds it: the
// writer takes it, the reader gives it back. Texts are kept as typed; the writer applies the
// upper/lower-casing of the format. Code fields accept the bare code ("RF01") or the whole list
// item ("RF01 - Ordinario"): the writer keeps the leading code only.
struct FatturaDati
{
    // --- Tab "Dati Trasmissione": transmission ---
    QString paeseTrasmittente =
        QStringLiteral("IT");   // first box of "Identificativo del soggetto trasmittente" (file name only)
    QString codiceTrasmittente; // second box: IdTrasmittente/IdCodice
    QString progressivoInvio;   // "Progressivo di Invio", "00007"
    QString formatoTrasmissione = QStringLiteral("FPR12"); // "Formato Trasmissione"
    QString codiceDestinatario;         // "Codice Destinatario" (7 characters, "0000000" for PEC)
    bool abilitaAltriIndirizzi = false; // box "Abilita altri indirizzi": PECDestinatario is written
    QString pecDestinatario;            // "PEC"

    // --- Issuer (Cedente / Prestatore) ---
    QString cedentePaese = QStringLiteral("IT"); // "Identificativo Fiscale ai fini IVA", country
    QString cedentePartitaIva;                   // VAT number (also written as its CodiceFiscale)
    QString cedenteCodiceFiscale; // issuer "Codice Fiscale" box: filled by the reader only, never written
    QString cedenteDenominazione; // "Denominazione"
    QString regimeFiscale = QStringLiteral("RF01"); // "Regime Fiscale": "RF01".."RF19"
    QString cedenteIndirizzo;                       // "Dati della Sede": "Indirizzo"
    QString cedenteCap;                             // "CAP"
    QString cedenteComune;                          // "Comune"
    QString cedenteProvincia;                       // "Provincia" (2 letters)
    QString cedenteNazione = QStringLiteral("IT");  // "Nazione"

    // --- Customer (Cessionario / Committente) ---
    QString cessionarioPaese = QStringLiteral("IT");   // "Identificativo Fiscale ai fini IVA", country
    QString cessionarioPartitaIva;                     // VAT number; empty = no IdFiscaleIVA
    QString cessionarioCodiceFiscale;                  // "Codice Fiscale"; empty (trimmed) = not written
    QString cessionarioDenominazione;                  // "Denominazione"
    QString cessionarioIndirizzo;                      // "Indirizzo"
    QString cessionarioCap;                            // "CAP"
    QString cessionarioComune;                         // "Comune"
    QString cessionarioProvincia;                      // "Provincia"
    QString cessionarioNazione = QStringLiteral("IT"); // "Nazione"

    // --- Tab "Dati Documento" ---
    QString tipoDocumento = QStringLiteral("TD01"); // "Tipologia Documento": "TD01".."TD06"
    QString divisa = QStringLiteral("EUR");         // "Valuta Importi"
    QDate dataDocumento;                            // "Data Documento"
    QString numeroDocumento;                        // "Numero Documento"
    bool bollo = false;                             // box "Bollo": DatiBollo (virtual stamp of 2.00)
    QString causale;                                // first "Causale" (left out when empty)
    bool attivaSecondaCausale = false;              // box "Attiva 2° Causale"
    QString causale2;                               // second "Causale"

    // Order and contract references, written only with their box "Abilita campi".
    bool abilitaOrdineContratto = false;
    QString ordineRiferimentoLinea = QStringLiteral("1"); // "Numero di linea di fattura a cui si riferisce"
    QString ordineIdDocumento = QStringLiteral("00000");  // "Identificativo ordine di acquisto"
    QString ordineNumItem = QStringLiteral("1");          // "Numero linea ordine di acquisto"
    QString contrattoRiferimentoLinea = QStringLiteral("1"); // "Numero linea di fattura a cui si riferisce"
    QString contrattoIdDocumento = QStringLiteral("00000");  // "Identificativo contratto"
    QDate contrattoData;                                     // "Data contratto"
    QString contrattoNumItem = QStringLiteral("1");          // "Numero linea contratto"
    QString codiceCUP;                                       // "Codice Unitario Progetto (CUP)"
    QString codiceCIG;                                       // "Codice Identificativo Gara (CIG)"

    // --- Tab "Dati Trasporto e pagamenti" ---
    // Carrier and delivery, written only with the transport box "Abilita Campi".
    bool abilitaTrasporto = false;
    QString vettorePaese = QStringLiteral("IT"); // carrier country
    QString vettorePartitaIva;                   // carrier VAT number
    QString vettoreDenominazione;                // carrier "Denominazione"
    QDate dataConsegna;                          // "Data e ora consegna", date
    QTime oraConsegna;                           // "Data e ora consegna", hour (hh:mm)

    QList<RigaFattura> righe;      // the line grid, in grid order
    QList<RiepilogoIva> riepilogo; // the VAT summary, one entry per distinct rate

    QString esigibilitaIva = QStringLiteral("I");         // "Esigibilita' IVA": "I", "D" or "S"
    QString condizioniPagamento = QStringLiteral("TP02"); // "Condizioni di pagamento": "TP01".."TP03"
    QString modalitaPagamento = QStringLiteral("MP01");   // "Modalita'": "MP01".."MP22"
    QDate dataScadenzaPagamento;                          // "Data scadenza pagamento"
    data::Money importoPagamento;                         // "Importo" (amount due)
    QString iban;                                         // "IBAN": written only with method "MP05"

    bool operator==(const FatturaDati &) const = default;
};

} // namespace invoicing
