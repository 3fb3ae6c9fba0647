// The list grid with 100 000 rows of 34 columns, as a long contract list fills it: the plain fill, a
// marker column coloured cell by cell and in bulk with the texts, and a sort of the coloured grid.
#include "ui/flexgrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 34;
constexpr int kMarker = 0; // the coloured column, as the contract list colours its first one

std::vector<QString> texts()
{
    std::vector<QString> t;
    t.reserve(size_t(kRows) * kCols);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            // A mix the generic sort meets in a real list: names, amounts, dates, keys.
            switch (c % 4) {
            case 0:
                t.push_back(QStringLiteral("Cliente %1").arg((r * 7919) % kRows));
                break;
            case 1:
                t.push_back(QStringLiteral("%1,50").arg((r * 31) % 10000));
                break;
            case 2:
                t.push_back(QStringLiteral("%1/05/2024").arg(1 + r % 28, 2, 10, QLatin1Char('0')));
                break;
            default:
                t.push_back(QString::number(r));
                break;
            }
        }
    }
    return t;
}

// Open contracts green, returned ones red: every row of the marker column is coloured.
ui::GridModel::CellStyle markerStyle(int row)
{
    return row % 3 ? ui::GridModel::CellStyle{ui::vbColor(0xC0FFC0), QColor(), false}
                   : ui::GridModel::CellStyle{ui::vbColor(12632319), QColor(), true};
}

// Refills a grid that is on screen (the view hears of every change, as in a window) once per
// iteration; making the texts is not timed, `fill` is.
template <typename Fill> void refill(benchmark::State &state, Fill fill)
{
    ui::FlexGrid grid;
    grid.resize(1200, 800);
    grid.show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> t = texts();
        state.ResumeTiming();
        fill(*grid.grid(), std::move(t));
    }
}

void BM_FillPlain(benchmark::State &state)
{
    refill(state, [](ui::GridModel &m, std::vector<QString> &&t) { m.fill(kRows, kCols, std::move(t)); });
}
BENCHMARK(BM_FillPlain)->Unit(benchmark::kMillisecond);

void BM_FillColouredCellByCell(benchmark::State &state)
{
    refill(state, [](ui::GridModel &m, std::vector<QString> &&t) {
        m.fill(kRows, kCols, std::move(t));
        for (int r = 0; r < kRows; ++r)
            m.setCellStyle(r, kMarker, markerStyle(r));
    });
}
BENCHMARK(BM_FillColouredCellByCell)->Unit(benchmark::kMillisecond);

void BM_FillColouredInBulk(benchmark::State &state)
{
    refill(state, [](ui::GridModel &m, std::vector<QString> &&t) {
        ui::GridModel::Styles styles(kRows, kCols);
        const quint32 open = styles.add(markerStyle(1));
        const quint32 returned = styles.add(markerStyle(0));
        for (int r = 0; r < kRows; ++r)
            styles.set(r, kMarker, r % 3 ? open : returned);
        m.fill(kRows, kCols, std::move(t), std::move(styles));
    });
}
BENCHMARK(BM_FillColouredInBulk)->Unit(benchmark::kMillisecond);

// Sorting the coloured grid on a name column, then on an amount column (styles move with the rows).
void BM_SortColoured(benchmark::State &state)
{
    ui::FlexGrid grid;
    grid.resize(1200, 800);
    grid.show();
    ui::GridModel::Styles styles(kRows, kCols);
    for (int r = 0; r < kRows; ++r)
        styles.set(r, kMarker, markerStyle(r));
    grid.grid()->fill(kRows, kCols, texts(), std::move(styles));
    bool names = true;
    for (auto _ : state) {
        ui::ordinaGriglia(names ? 4 : 1, &grid, false);
        names = !names;
    }
}
BENCHMARK(BM_SortColoured)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
