// The contract list window on a large archive, as the operator meets it: opening "Lista Contratti"
// (the full list into the grid with its markers, counters, headings and the first contract on the
// detail tabs), a text search typed in the box, a sort by clicking a heading, and the selection of
// another row (the five detail tabs read again).
//
// Size of the archive (environment): TARVIO_BENCH_CONTRACTS (default 100000); customers are a fifth
// of the contracts, vehicles a two-hundredth (at least 10).
#include "tests/common/testenv.h"

#include "data/database.h"
#include "rental/carica_noleggi.h"
#include "rental/contract_list.h"
#include "ui/flexgrid.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<TestEnv> g_env;
// Contract count used by seed(). main replaces it from TARVIO_BENCH_CONTRACTS before seeding, so
// every benchmark sees the same archive size.
int g_contracts = 100000;

const data::Database &db()
{
    return data::Database::shared();
}

double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss is the peak resident size of this process so far. Read as kilobytes, as on Linux,
    // dividing by 1024 gives megabytes.
    return double(u.ru_maxrss) / 1024.0;
}

void seed()
{
    // With the default 100000 contracts this makes 20000 customers and 500 vehicles. With 1000
    // contracts the floor of 10 vehicles applies, since 1000 / 200 is only 5.
    const int customers = std::max(1, g_contracts / 5);
    const int vehicles = std::max(10, g_contracts / 200);
    const auto sql = db().connection();
    db().transaction([&] {
        QSqlQuery c(sql);
        c.prepare(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare, "
                                 "Cod_Fisc) VALUES (?, 'Via Garibaldi 12', 'Roma', '061234', '3331234', "
                                 "'RSSMRA80E12H501X')"));
        for (int i = 0; i < customers; ++i) {
            c.bindValue(0, QStringLiteral("Cliente %1").arg(i));
            c.exec();
        }
        QSqlQuery v(sql);
        v.prepare(QStringLiteral(
            "INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Km_Iniziali, "
            "Altro, Impegnato) VALUES ('Auto', 'Fiat', 'Panda', ?, 10000, 'Telaio', 0)"));
        for (int i = 0; i < vehicles; ++i) {
            v.bindValue(0, QStringLiteral("AB%1CD").arg(i, 6, 10, QLatin1Char('0')));
            v.exec();
        }
        QSqlQuery n(sql);
        n.prepare(QStringLiteral(
            "INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, Ora_Uscita, "
            "Km_Inizio, Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, Ora_Rientro_effettivo, Km_Finali, "
            "Km_Percorsi, Tariffa_Noleggio, Per_Giorni, Per_Ore, Spese_accessorie, Totale_complessivo, "
            "Modalita_Pagamento, Deposito_Cauzionale, Il, Mezzo, Uscita, Consegnata) VALUES "
            "(?, ?, ?, '09:30', ?, ?, ?, ?, ?, ?, ?, ?, ?, 100000, ?, 'Contanti', 3000000, ?, 'Carta', 0, "
            "?)"));
        const QDate start(2015, 1, 1);
        for (int i = 0; i < g_contracts; ++i) {
            // With 100000 contracts, rows 95000 to 99999 are open. They get fixed return values
            // and zero kilometres in place of a computed return.
            const bool open = i >= g_contracts - g_contracts / 20; // the last 5% still out
            // Every field is derived from i, so the archive is the same on every run. Exit dates
            // cycle over 3650 days and durations run from 1 to 14 days. Example i = 15: out on day
            // 15 for 2 days, km 10015, tariff 450000, total 450000 * 2 + 100000 = 1000000.
            const QDate out = start.addDays(i % 3650);
            const int days = 1 + i % 14;
            const qint64 km = 10000 + i % 90000;
            const qint64 tariff = (30 + i % 90) * 10000LL;
            // Ids are 1 plus a remainder, so they fall in 1..vehicles and 1..customers. That is
            // the range the rows inserted above take when numbered from 1. The stride 7 spreads
            // one customer's contracts apart.
            n.bindValue(0, 1 + i % vehicles);
            n.bindValue(1, 1 + (i * 7) % customers);
            n.bindValue(2, out.toString(Qt::ISODate));
            n.bindValue(3, km);
            n.bindValue(4, QString(out.addDays(days).toString(Qt::ISODate) + QStringLiteral(" 18:00")));
            n.bindValue(5, open ? QStringLiteral("1899-12-30") : out.addDays(days).toString(Qt::ISODate));
            n.bindValue(6, open ? QStringLiteral("00:00") : QStringLiteral("17:45"));
            n.bindValue(7, open ? 0 : km + 150 * days);
            n.bindValue(8, open ? 0 : 150 * days);
            n.bindValue(9, tariff);
            n.bindValue(10, days);
            n.bindValue(11, days);
            n.bindValue(12, tariff * days + 100000LL);
            n.bindValue(13, out.toString(Qt::ISODate));
            // Open contracts bind 0 to Consegnata and closed ones bind -1.
            n.bindValue(14, open ? 0 : -1);
            n.exec();
        }
    });
}

ui::FlexGrid *grid(rental::Carica_noleggi &w)
{
    // The grid is found by object name. If the name changes this returns null and every benchmark
    // below dereferences it.
    return w.findChild<ui::FlexGrid *>(QStringLiteral("MSFlexGrid1"));
}

void BM_OpenList(benchmark::State &state)
{
    for (auto _ : state) {
        rental::Carica_noleggi w;
        w.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(grid(w)->rows());
        // Hiding is kept out of the timing. The window's destruction at the end of each pass is
        // still counted.
        state.PauseTiming();
        w.hide();
        state.ResumeTiming();
    }
    // Read once after all passes, so it is the peak over the whole process so far, seeding
    // included.
    state.counters["peak_MB"] = peakMb();
}
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond);

void BM_TextSearch(benchmark::State &state)
{
    rental::Carica_noleggi w;
    auto *box = w.findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *cerca = w.findChild<QPushButton *>(QStringLiteral("Command3"));
    // Seeded names containing "Cliente 12" are 12, 120 to 129, 1200 to 1299 and 12000 to 12999:
    // 1111 of 20000 customers. "AB0000" appears in plates AB000000CD to AB000099CD: 100 of 500
    // vehicles.
    box->setText(state.range(0) == 0 ? QStringLiteral("Cliente 12") : QStringLiteral("AB0000"));
    for (auto _ : state) {
        // The button is pressed rather than the box edited, so each pass runs one whole search on
        // the same text.
        cerca->click();
        benchmark::DoNotOptimize(grid(w)->rows());
    }
    state.SetLabel(state.range(0) == 0 ? "customer fragment" : "plate fragment");
}
BENCHMARK(BM_TextSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SortByHeading(benchmark::State &state)
{
    rental::Carica_noleggi w;
    auto *g = grid(w);
    int col = rental::lista::ColCliente;
    for (auto _ : state) {
        // Alternate columns so that every pass really reorders the rows.
        col = col == rental::lista::ColCliente ? rental::lista::ColTotale : rental::lista::ColCliente;
        // The heading signal is emitted directly with no mouse event, so the time is that of
        // whatever handles it.
        Q_EMIT g->headingClicked(col);
    }
}
BENCHMARK(BM_SortByHeading)->Unit(benchmark::kMillisecond);

void BM_SelectRow(benchmark::State &state)
{
    rental::Carica_noleggi w;
    auto *g = grid(w);
    int row = 1;
    for (auto _ : state) {
        // Alternates between row 1 and the middle row, so every setCurrent moves the selection and
        // the detail tabs are read again.
        row = row == 1 ? g->rows() / 2 : 1;
        g->setCurrent(row, 1);
    }
}
BENCHMARK(BM_SelectRow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Set unconditionally, overriding any platform chosen in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number. The check
    // below turns that, or a negative value, into the default.
    g_contracts = qEnvironmentVariableIntValue("TARVIO_BENCH_CONTRACTS");
    if (g_contracts <= 0)
        g_contracts = 100000;
    g_env = std::make_unique<TestEnv>();
    if (!g_env->ok()) {
        std::fprintf(stderr, "data folder: %s\n", qPrintable(g_env->error()));
        return 1;
    }
    // Seeding runs once, before any benchmark and inside one transaction, so its cost is never
    // measured.
    seed();
    std::printf("contracts: %d\n", g_contracts);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_env.reset();
    return 0;
}
