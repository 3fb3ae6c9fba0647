// The weekly calendar over an Agenda of 100 000 entries: the bare week query, the week grid worked
// out from it, and the whole display of a week in the window.
#include "tests/common/testenv.h"

#include "calendar/agenda_store.h"
#include "calendar/outlook.h"
#include "calendar/week.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/format.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<TestEnv> g_env;
const QDate kFirst(2023, 1, 2);
const QDate kMonday(2024, 6, 3); // a week in the middle of the entries

// 100 000 entries over 1 000 days from kFirst: a hundred a day at quarter hours from 08:00 to 20:30
// (every slot taken twice), a fifth of them contract returns.
void fillAgenda(int entries)
{
    auto &db = data::Database::shared();
    db.transaction([&] {
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral(
            "INSERT INTO Agenda (data_agenda, ora_agenda, Indice, Paziente, Notes) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < entries; ++i) {
            const int slot = (i / 2) % 51;
            const int minutes = 8 * 60 + 15 * slot;
            q.bindValue(0, data::fmt::dateToDb(kFirst.addDays(i / 100)));
            q.bindValue(1, QStringLiteral("%1:%2")
                               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                               .arg(minutes % 60, 2, 10, QLatin1Char('0')));
            q.bindValue(2, i % 5 == 0 ? i : 0);
            q.bindValue(3, QStringLiteral("Cliente %1").arg(i % 997));
            q.bindValue(4, QStringLiteral("Fiat Panda AB%1CD").arg(i % 1000, 3, 10, QLatin1Char('0')));
            q.exec();
        }
    });
}

void BM_WeekQuery(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calendar::agenda::settimana(data::Database::shared(), kMonday));
}
BENCHMARK(BM_WeekQuery)->Unit(benchmark::kMillisecond);

void BM_WeekGrid(benchmark::State &state)
{
    const bool details = state.range(0) != 0;
    for (auto _ : state) {
        const auto entries = calendar::agenda::settimana(data::Database::shared(), kMonday);
        benchmark::DoNotOptimize(calendar::costruisciSettimana(kMonday, entries, details));
    }
}
BENCHMARK(BM_WeekGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WindowShowsWeek(benchmark::State &state)
{
    data::clock::imposta([] { return QDateTime(kMonday.addDays(2), QTime(10, 0)); });
    calendar::outlook w;
    w.show();
    for (auto _ : state) {
        w.mostraSettimana();
        QCoreApplication::processEvents();
    }
    data::clock::imposta({});
}
BENCHMARK(BM_WindowShowsWeek)->Unit(benchmark::kMillisecond);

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
    fillAgenda(100000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_env.reset();
    return 0;
}
