// How long the invoice editor takes to recompute its sums, rate list and VAT summary: on the plain
// rows, and through the window (grid refill included) when one more line is saved to a long invoice.
#include "invoicing/fattura_elettronica.h"
#include "invoicing/invoice_lines.h"
#include "invoicing/vat_summary.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

using namespace invoicing;

namespace {

// Builds n grid rows with quantity "2,00" and a unit price of 1000 + 37·i cents. For example, i =
// 2 gives 1074 cents and a total of 2148. The rate cycles over 22, 10, 4 and 0.
RigheGriglia righe(int n)
{
    static const char *const rates[] = {"22.00", "10.00", "4.00", "0.00"};
    RigheGriglia out;
    for (int i = 0; i < n; ++i) {
        const auto unit = data::Money::fromCents(1000 + 37 * i);
        out << RigaGriglia{QStringLiteral("Riga %1").arg(i), QStringLiteral("2,00"), unit.toItalianPlain(2),
                           (unit * 2).toItalianPlain(2), QString::fromLatin1(rates[i % 4])};
    }
    return out;
}

void BM_RiepilogoRighe(benchmark::State &state)
{
    // The rows are built once, outside timing. Each iteration works on a copy, so every pass
    // starts from the same order.
    const RigheGriglia base = righe(int(state.range(0)));
    for (auto _ : state) {
        RigheGriglia rs = base;
        const auto somme = calcolaSomme(rs);
        ordinaPerAliquota(rs);
        // The summary is computed on the rows after they are sorted by rate.
        const auto r = spostaInTotale(rs, aliquoteDistinte(rs), true);
        // DoNotOptimize keeps the results from being discarded as unused.
        benchmark::DoNotOptimize(somme);
        benchmark::DoNotOptimize(r.importo);
    }
}
// Runs once for a 10-line invoice and once for a 500-line invoice.
BENCHMARK(BM_RiepilogoRighe)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_EditorSalvaRiga(benchmark::State &state)
{
    TestEnv env;
    FatturaElettronica ed;
    const RigheGriglia base = righe(int(state.range(0)));
    for (auto _ : state) {
        // Restoring the base rows and filling the line fields is not timed; only the save click
        // is.
        state.PauseTiming();
        ed.impostaRighe(base);
        ed.c().descrizione->setPlainText(QStringLiteral("Ultima"));
        ed.c().quantita->setText(QStringLiteral("1"));
        ed.c().valoreUnitario->setText(QStringLiteral("10"));
        ed.c().valoreTotale->setText(QStringLiteral("10"));
        ed.c().aliquota->setText(QStringLiteral("22"));
        state.ResumeTiming();
        ed.c().salvaRiga->click();
    }
}
BENCHMARK(BM_EditorSalvaRiga)->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Always uses the offscreen platform, even when QT_QPA_PLATFORM is already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
