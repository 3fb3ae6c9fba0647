// FatturaPA files of 500 lines: build the XML text, validate it against the shipped schema, write
// it, and read it back. The whole cycle is what "Crea fattura" followed by "Apri Fattura" costs.

#include "invoicing/fattura_reader.h"
#include "invoicing/fattura_writer.h"
#include "invoicing/fattura_xml.h"
#include "tests/invoicing/fattura_campione.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

invoicing::FatturaDati fattura500()
{
    invoicing::FatturaDati d = campione::fattura();
    // The sample's own lines are dropped, so the file holds exactly the 500 lines built below,
    // which the read-back check counts.
    d.righe.clear();
    const char *aliquote[] = {"22", "10", "4", "0"};
    for (int i = 0; i < 500; ++i) {
        // Each description contains &, < and >, so it must be escaped in XML when written and
        // unescaped when read. Rates cycle over four values, 125 lines each.
        d.righe.append(
            campione::riga(QStringLiteral("Noleggio veicolo giorno %1 & accessori <base>").arg(i + 1), "2",
                           "123.45", "246.90", aliquote[i % 4]));
    }
    d.bollo = true;
    return d;
}

void BM_ScriviValidaRileggi500(benchmark::State &state)
{
    const invoicing::FatturaDati d = fattura500();
    QTemporaryDir dir;
    // One path is reused by every pass, so each write replaces the previous file.
    const QString path = dir.filePath(QStringLiteral("IT01234567890_00007.xml"));
    for (auto _ : state) {
        QList<invoicing::xml::ErroreXml> errori;
        // Any result other than Scritto stops the benchmark with an error. The messages gathered
        // in errori are not reported.
        if (invoicing::scriviFileFattura(path, d, &errori) != invoicing::EsitoScrittura::Scritto) {
            state.SkipWithError("file refused");
            break;
        }
        invoicing::FatturaDati letto;
        const invoicing::EsitoLettura e = invoicing::leggiFileFattura(path, letto);
        // A read that fails or returns a line count other than 500 also stops it, so a time is
        // reported only for a complete round trip.
        if (!e.ok || letto.righe.size() != 500) {
            state.SkipWithError("read back failed");
            break;
        }
        benchmark::DoNotOptimize(letto);
    }
}
BENCHMARK(BM_ScriviValidaRileggi500)->Unit(benchmark::kMillisecond);

void BM_Scrivi500(benchmark::State &state)
{
    const invoicing::FatturaDati d = fattura500();
    for (auto _ : state)
        benchmark::DoNotOptimize(invoicing::fatturaXml(d));
}
BENCHMARK(BM_Scrivi500)->Unit(benchmark::kMillisecond);

void BM_Valida500(benchmark::State &state)
{
    const QByteArray x = invoicing::fatturaXml(fattura500());
    invoicing::xml::validaFatturaPA(x); // the schema is compiled once per program
    for (auto _ : state)
        benchmark::DoNotOptimize(invoicing::xml::validaFatturaPA(x));
}
BENCHMARK(BM_Valida500)->Unit(benchmark::kMillisecond);

void BM_Leggi500(benchmark::State &state)
{
    const QByteArray x = invoicing::fatturaXml(fattura500());
    for (auto _ : state) {
        // A fresh FatturaDati each pass, so every read starts from empty data.
        invoicing::FatturaDati letto;
        benchmark::DoNotOptimize(invoicing::leggiFatturaXml(x, letto));
    }
}
BENCHMARK(BM_Leggi500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
