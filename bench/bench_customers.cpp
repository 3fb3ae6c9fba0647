// The customer registry on 20 000 customers: opening the window (whole registry into the grid),
// reloading it, searching it, and the fiscal code computation with its municipality lookup.
#include "tests/common/testenv.h"

#include "customers/codice_fiscale.h"
#include "customers/customer_store.h"
#include "customers/nuovo_cliente_ana.h"
#include "data/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<TestEnv> g_env;

void fillDatabase(int customers)
{
    // Twelve surnames and eight names combine by i % 12 and i % 8, with the number in between
    // keeping each name distinct. Example: i = 13 gives "Bianchi 13 Giulia".
    static const char *const kSurnames[] = {"Rossi", "Bianchi", "D'Amico", "Esposito", "Ferrari", "Conti",
                                            "Russo", "Romano",  "Colombo", "Ricci",    "Marino",  "Greco"};
    static const char *const kNames[] = {"Mario", "Laura",  "Giuseppe", "Anna",
                                         "Luca",  "Giulia", "Paolo",    "Sara"};
    auto &db = data::Database::shared();
    db.transaction([&] {
        for (int i = 0; i < customers; ++i) {
            const QString name = QString::fromUtf8(kSurnames[i % 12]) + QStringLiteral(" %1 ").arg(i) +
                                 QString::fromUtf8(kNames[i % 8]);
            // Sesso is bound to i % 2, so 0 or 1. Every other column is the same literal for all
            // customers, so rows differ only in name and that flag.
            db.run(
                QStringLiteral(
                    "INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare, Nato_a, "
                    "Data_Nascita, "
                    "Posta_elettronica, Cod_Fisc, Adulto_Bambino, Sesso, Foto, Foto_2, Notes, Carta_credito, "
                    "Scadenza_CC, Patente_N, Categoria, Rilasciata_da, Il, Scadenza_patente, Carta_Identita, "
                    "Data_identita) VALUES (?, 'Via Roma 1', 'Roma', '061234567', '3331234567', 'Roma', "
                    "'1980-05-12', 'cliente@example.it', 'RSSMRA80E12H501X', -1, ?, "
                    "'/dati/Fotos/Sconosciuto.bmp', "
                    "'/dati/Fotos/Sconosciuto.bmp', 'note', '4111111111111111', '2030-12-31', 'RM1234567A', "
                    "'B', "
                    "'MCTC Roma', '2015-01-01', '2030-01-01', 'CA12345AB', '2031-06-01')"),
                {name, i % 2});
        }
    });
}

// The registry's statement read with SQLite alone, every column of every row to the last one.
double bareRegistryMs()
{
    // The Qt SQLite driver's handle is a QVariant holding the sqlite3 pointer. Taking it from the
    // shared connection means both reads see the same database.
    const QVariant h = data::Database::shared().connection().driver()->handle();
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.constData());
    // The 23 columns here are the ones the loop below walks with c < 23; the count must change if
    // the list does.
    const char *sql =
        "SELECT Id_Cliente, Cliente, Via, Citta, Telefono, Cellulare, Posta_elettronica, Sesso, "
        "Data_Nascita, "
        "Nato_a, Foto, Notes, Cod_Fisc, Carta_credito, Scadenza_CC, Patente_N, Categoria, Rilasciata_da, Il, "
        "Scadenza_patente, Foto_2, Carta_Identita, Data_identita FROM Anagrafica_Cliente ORDER BY "
        "LOWER(Cliente), Id_Cliente";
    QElapsedTimer t;
    // The clock starts before prepare, so compiling the statement is part of the bare time.
    t.start();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < 23; ++c) {
            // Each value is converted to text before its byte count is read. The running sum goes
            // to DoNotOptimize so the reads cannot be dropped.
            sqlite3_column_text(stmt, c);
            bytes += std::size_t(sqlite3_column_bytes(stmt, c));
        }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(bytes);
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_BareRegistryRead(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRegistryMs());
}
BENCHMARK(BM_BareRegistryRead)->Unit(benchmark::kMillisecond);

void BM_OpenRegistryWindow(benchmark::State &state)
{
    for (auto _ : state) {
        // Constructing the window loads the whole registry into its grid. Its destruction at the
        // end of each pass is timed as well.
        customers::nuovo_cliente_ana w;
        benchmark::DoNotOptimize(&w);
    }
}
BENCHMARK(BM_OpenRegistryWindow)->Unit(benchmark::kMillisecond);

void BM_LoadAllCustomers(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(customers::caricaClienti(data::Database::shared()));
}
BENCHMARK(BM_LoadAllCustomers)->Unit(benchmark::kMillisecond);

void BM_SearchInWindow(benchmark::State &state)
{
    customers::nuovo_cliente_ana w;
    auto *search = w.findChild<QLineEdit *>(QStringLiteral("Text2"));
    // "d'a" matches one customer in twelve; "1999" a handful.
    search->setText(state.range(0) == 0 ? QStringLiteral("d'a") : QStringLiteral("1999"));
    for (auto _ : state)
        w.cerca_ana();
}
BENCHMARK(BM_SearchInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FiscalCode(benchmark::State &state)
{
    // Same inputs every pass: a birthplace with an apostrophe and a date with a two-digit year,
    // resolved against the database each time.
    for (auto _ : state)
        benchmark::DoNotOptimize(customers::cf::calcolaCodiceFiscale(
            data::Database::shared(), QStringLiteral("Rossi"), QStringLiteral("Mario"), QStringLiteral("M"),
            QStringLiteral("05/01/80"), QStringLiteral("L'Aquila")));
}
BENCHMARK(BM_FiscalCode)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_env = std::make_unique<TestEnv>();
    if (!g_env->ok()) {
        qWarning("%s", qPrintable(g_env->error()));
        return 1;
    }
    // The 20000 customers are inserted in one transaction before anything is timed.
    fillDatabase(20000);
    {
        // 1e18 starts each minimum above any real time.
        double bare = 1e18, load = 1e18;
        // Five rounds keep the best time of each read. The printed line gives their ratio: bare
        // 10.0 ms and load 25.0 ms print 2.50x.
        for (int i = 0; i < 5; ++i) {
            bare = std::min(bare, bareRegistryMs());
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(customers::caricaClienti(data::Database::shared()));
            load = std::min(load, double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("20000 customers: bare SQLite read %.1f ms, registry load %.1f ms = %.2fx\n", bare, load,
                    load / bare);
        // Flushed so the line appears before the benchmark library's own report.
        std::fflush(stdout);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_env.reset();
    return 0;
}
