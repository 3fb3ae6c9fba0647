// Several desks saving on one archive file at once: 2 and 3 processes (tarvio-postazione), each with
// 2 000 rentals of its own vehicle, every rental saved new, modified, extended and returned. Counted:
// the saves that failed (the figure that matters: 0) and the saves per second of all desks together.
// One fresh data folder per run. Wall-clock time: the work is in the other processes.
#include "tests/common/testenv.h"

#include "data/archive.h"
#include "data/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// state.range(0) is the number of desks and range(1) the rentals each desk makes. The counts add
// up over iterations, and Iterations(1) makes one run per argument pair.
void BM_Postazioni(benchmark::State &state)
{
    const int postazioni = int(state.range(0));
    const int noleggi = int(state.range(1));
    qint64 riusciti = 0;
    qint64 falliti = 0;
    for (auto _ : state) {
        // Setting up the fresh folder, the customer and the vehicles stays out of the measured
        // time. Only the desks' run, from start to their last exit, is timed.
        state.PauseTiming();
        auto env = std::make_unique<TestEnv>();
        if (!env->ok()) {
            state.SkipWithError("cartella dati di prova non creata");
            return;
        }
        const auto &db = data::Database::shared();
        db.run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Rossi Mario')"));
        // All desks rent to this one customer, so its id is passed to every process.
        const qint64 cliente = db.lastInsertId();
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < postazioni; ++i) {
            // Each desk gets a vehicle of its own, with plates AB100CD, AB101CD and so on.
            // lastInsertId below then gives that vehicle's id.
            db.run(QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, "
                                  "Km_Iniziali, Impegnato) VALUES ('Auto', 'Fiat', 'Panda', ?, 10000, 0)"),
                   {QStringLiteral("AB%1CD").arg(100 + i)});
            auto p = std::make_unique<QProcess>();
            p->setProgram(QStringLiteral(TARVIO_POSTAZIONE));
            // The arguments are the archive file, the customer id, this desk's vehicle id and the
            // number of rentals.
            p->setArguments({env->dataFile(QString::fromLatin1(data::archive::kFileName)),
                             QString::number(cliente), QString::number(db.lastInsertId()),
                             QString::number(noleggi)});
            // The desk's stderr goes straight to this process. Stdout stays captured for the count
            // read below.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            desks.push_back(std::move(p));
        }
        state.ResumeTiming();
        // Every desk is started before any is waited on, so they save at the same time.
        for (auto &p : desks)
            p->start();
        for (auto &p : desks) {
            // -1 waits with no timeout, so a desk that hangs stalls the benchmark.
            p->waitForFinished(-1);
            const auto m = QRegularExpression(QStringLiteral("riusciti (\\d+) falliti (\\d+)"))
                               .match(QString::fromUtf8(p->readAllStandardOutput()));
            if (!m.hasMatch()) {
                state.SkipWithError("una postazione non ha dato il suo conto");
                return;
            }
            riusciti += m.captured(1).toLongLong();
            falliti += m.captured(2).toLongLong();
        }
        state.PauseTiming();
        desks.clear();
        env.reset();
        state.ResumeTiming();
    }
    // With one iteration, kAvgIterations leaves the totals as they are. kIsRate divides by real
    // time: for example, 8 000 successful saves in 4 s give al_secondo 2 000.
    state.counters["salvataggi"] =
        benchmark::Counter(double(riusciti + falliti), benchmark::Counter::kAvgIterations);
    state.counters["falliti"] = benchmark::Counter(double(falliti), benchmark::Counter::kAvgIterations);
    state.counters["al_secondo"] = benchmark::Counter(double(riusciti), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Postazioni)
    ->Args({2, 2000})
    ->Args({3, 2000})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
