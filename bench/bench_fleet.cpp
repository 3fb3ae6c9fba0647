// Loading the whole fleet and a long maintenance list, as the two vehicle windows do on opening.
#include "tests/common/testenv.h"

#include "data/database.h"
#include "ui/flexgrid.h"
#include "vehicles/fleet_store.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/maintenance_store.h"
#include "vehicles/veicolo_noleggio.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

using vehicles::intervento_manutenzione;
using vehicles::Veicolo_noleggio;

namespace {

// Owns the test environment for the whole run; main creates it after QApplication and resets it
// before returning.
std::unique_ptr<TestEnv> g_env;

// Seeds the shared database. Every fifth vehicle gets Impegnato -1 and the rest 0. A plate pads
// the index to five digits, so i = 42 gives "AB00042CD". Interventions cycle their type over the
// letters A to Z and their date over 1500 days from 2020-01-01.
void fillDatabase(int vehicles, int interventions)
{
    auto &db = data::Database::shared();
    // All inserts run inside one transaction, so they are committed together.
    db.transaction([&] {
        for (int i = 0; i < vehicles; ++i)
            db.run(QStringLiteral(
                       "INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Cilindrata, "
                       "Km_Iniziali, Notes, Altro, Data_Arrivo, Impegnato) VALUES "
                       "('Auto', ?, ?, ?, '1200', ?, 'nota', 'telaio', '2024-03-01', ?)"),
                   {QStringLiteral("Marca%1").arg(i % 97), QStringLiteral("Modello%1").arg(i),
                    QStringLiteral("AB%1CD").arg(i, 5, 10, QLatin1Char('0')), i * 37, i % 5 == 0 ? -1 : 0});
        // Every intervention has campo_relazione 0.
        for (int i = 0; i < interventions; ++i)
            db.run(QStringLiteral("INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, "
                                  "Data_intervento, Costo, Altro) VALUES (0, ?, ?, ?, 'x')"),
                   {QStringLiteral("TIPO%1").arg(QChar(QLatin1Char('A' + i % 26))),
                    QDate(2020, 1, 1).addDays(i % 1500).toString(Qt::ISODate), qlonglong(i) * 10000});
    });
}

// Times the fleet store's read alone, without any window.
void BM_LoadAllVehicles(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vehicles::fleet::loadAll(data::Database::shared()));
}
BENCHMARK(BM_LoadAllVehicles)->Unit(benchmark::kMillisecond);

void BM_FleetWindowReload(benchmark::State &state)
{
    // The window is built once, outside the loop, so only carica_Veicoli is timed.
    Veicolo_noleggio w;
    for (auto _ : state)
        w.carica_Veicoli();
}
BENCHMARK(BM_FleetWindowReload)->Unit(benchmark::kMillisecond);

void BM_MaintenanceListing(benchmark::State &state)
{
    // Built once, so each iteration times only leggi_interventi.
    intervento_manutenzione w(nullptr, 0);
    for (auto _ : state)
        w.leggi_interventi();
}
BENCHMARK(BM_MaintenanceListing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform, so the benchmarks run without a display, but keeps any
    // platform already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_env = std::make_unique<TestEnv>();
    // If the environment fails to set up, its error is printed and the program exits with 1 before
    // seeding.
    if (!g_env->ok()) {
        qWarning("%s", qPrintable(g_env->error()));
        return 1;
    }
    // 20 000 vehicles and 50 000 interventions: well beyond a small rental fleet.
    fillDatabase(20000, 50000);
    // Lets the benchmark library read its own command-line flags before the registered benchmarks
    // run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the environment while QApplication still exists.
    g_env.reset();
    return 0;
}
