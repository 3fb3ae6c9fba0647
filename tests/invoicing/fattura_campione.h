/*
 * Builds one fixed FatturaDati sample and runs the external xmllint schema check. The helpers euro
 * and dec turn dot-decimal literals into Money and Decimale values, and riga uses them to build
 * invoice lines. fattura() fills the header, parties, lines, VAT summary and payment. Its amounts
 * agree with one another: each line total is quantity times unit price, and the summary and
 * payment figures follow from the line totals. xmllint() does not use the sample; it reports
 * through its returned string and the trovato flag.
 */
#pragma once

// A complete invoice used by the FatturaPA writer and reader tests and by the benchmark: three rates
// (22, 10 and 0), payment by bank transfer, texts already in the case the writer produces so that a
// round trip compares equal.

#include "invoicing/fattura_dati.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace campione {

inline data::Money euro(const char *dot)
{
    // The argument must be a literal that parseDot accepts, such as "1234.5".
    return *data::Money::parseDot(QString::fromLatin1(dot));
}

inline invoicing::Decimale dec(const char *dot)
{
    return *invoicing::Decimale::parseDot(QString::fromLatin1(dot));
}

inline invoicing::RigaFattura riga(const QString &descr, const char *q, const char *pu, const char *pt,
                                   const char *iva)
{
    invoicing::RigaFattura r;
    r.descrizione = descr;
    r.quantita = dec(q);
    r.prezzoUnitario = dec(pu);
    r.prezzoTotale = euro(pt);
    r.aliquota = euro(iva);
    return r;
}

inline invoicing::FatturaDati fattura()
{
    invoicing::FatturaDati d;
    d.paeseTrasmittente = QStringLiteral("IT");
    d.codiceTrasmittente = QStringLiteral("01234567890");
    d.progressivoInvio = QStringLiteral("00007");
    d.formatoTrasmissione = QStringLiteral("FPR12");
    d.codiceDestinatario = QStringLiteral("ABC1234");
    d.cedentePaese = QStringLiteral("IT");
    d.cedentePartitaIva = QStringLiteral("01234567890");
    d.cedenteDenominazione = QStringLiteral("AUTONOLEGGIO TARVIO SRL");
    d.regimeFiscale = QStringLiteral("RF01");
    d.cedenteIndirizzo = QStringLiteral("VIA ROMA 1");
    d.cedenteCap = QStringLiteral("00184");
    d.cedenteComune = QStringLiteral("ROMA");
    d.cedenteProvincia = QStringLiteral("RM");
    d.cedenteNazione = QStringLiteral("IT");
    d.cessionarioPaese = QStringLiteral("IT");
    d.cessionarioPartitaIva = QStringLiteral("09876543210");
    d.cessionarioCodiceFiscale = QStringLiteral("RSSMRA80A01H501U");
    d.cessionarioDenominazione = QStringLiteral("ROSSI & FIGLI <SNC> \"LA LUCE\" D'ARTE");
    d.cessionarioIndirizzo = QStringLiteral("CORSO ITALIA 22");
    d.cessionarioCap = QStringLiteral("20122");
    d.cessionarioComune = QStringLiteral("MILANO");
    d.cessionarioProvincia = QStringLiteral("MI");
    d.cessionarioNazione = QStringLiteral("IT");
    d.tipoDocumento = QStringLiteral("TD01");
    d.divisa = QStringLiteral("EUR");
    d.dataDocumento = QDate(2024, 5, 10);
    d.numeroDocumento = QStringLiteral("12");
    d.causale = QStringLiteral("Conto Vendita");
    d.righe = {riga(QStringLiteral("Noleggio Fiat Panda 3 giorni"), "3", "100", "300", "22"),
               riga(QStringLiteral("Lavaggio interno"), "1", "1234.5", "1234.5", "22"),
               riga(QStringLiteral("Assicurazione kasko"), "2", "25", "50", "10"),
               riga(QStringLiteral("Rimborso spese bollo"), "1", "2", "2", "0")};
    // Each summary row holds the rate, the taxable amount and the tax. At 22%, 300 + 1234.5 =
    // 1534.5, with tax 1534.5 × 0.22 = 337.59. At 10%, 50 gives 5. At 0%, 2 gives 0.
    d.riepilogo = {{euro("22"), euro("1534.5"), euro("337.59")},
                   {euro("10"), euro("50"), euro("5")},
                   {euro("0"), euro("2"), euro("0")}};
    d.esigibilitaIva = QStringLiteral("I");
    d.condizioniPagamento = QStringLiteral("TP02");
    d.modalitaPagamento = QStringLiteral("MP05");
    d.dataScadenzaPagamento = QDate(2024, 6, 10);
    // The taxable amounts plus the taxes: 1534.5 + 50 + 2 + 337.59 + 5 = 1929.09.
    d.importoPagamento = euro("1929.09");
    d.iban = QStringLiteral("IT60X0542811101000000123456");
    return d;
}

// Runs the real xmllint against the schema; empty result = valid. Fails with the package name when
// the tool is missing.
inline QString xmllint(const QString &schema, const QString &file, bool *trovato)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    *trovato = !exe.isEmpty();
    if (exe.isEmpty())
        return QStringLiteral("xmllint not found: install the package libxml2-utils");
    QProcess p;
    // --noout stops the document from being echoed back. --nonet forbids network fetches, so every
    // schema import must resolve from local files.
    p.start(exe,
            {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), schema, file});
    // Waits at most 60 seconds, so a hung validator gives a message instead of blocking the test.
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    // An abnormal exit or any non-zero code counts as invalid, and xmllint's error output becomes
    // the result.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError());
    return {};
}

} // namespace campione
