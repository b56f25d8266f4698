// Irregular Pattern's placement on 1,000 generated areas (about 200 anchors,
// 30 to 60 mm across, a hole in every tenth) with 500 open obstacle lines,
// 3 mm spacings, separation and gap filling on: the grid with its
// acceptance test, separation, clearance and gap filling, as the run does
// them area by area. Counters: symbols generated and remaining overlaps.
#include "pattern.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace solvane;

constexpr double kMm = 2.834647;

struct Input {
    std::vector<PatternArea> areas;
    std::vector<Ring> obstacles;
};

std::vector<FloatPoint> Blob(std::mt19937& rng, double cx, double cy, double radius, int anchors) {
    std::uniform_real_distribution<double> wobble(0.85, 1.0);
    std::vector<FloatPoint> ring;
    for (int i = 0; i < anchors; ++i) {
        const double a = 2 * M_PI * i / anchors;
        const double r = radius * wobble(rng);
        ring.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
    }
    return ring;
}

Input MakeInput() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> size(15 * kMm, 30 * kMm);
    Input in;
    const int perRow = 32;
    for (int i = 0; i < 1000; ++i) {
        const double cx = (i % perRow) * 65 * kMm, cy = (i / perRow) * 65 * kMm;
        const double radius = size(rng);
        PatternArea area{MakeRing(Blob(rng, cx, cy, radius, 200), 0.5), {}};
        if (i % 10 == 0) area.holes.push_back(MakeRing(Blob(rng, cx, cy, radius / 3, 40), 0.0));
        in.areas.push_back(std::move(area));
    }
    std::uniform_real_distribution<double> x(0, perRow * 65 * kMm), y(0, 32 * 65 * kMm), d(-40 * kMm, 40 * kMm);
    for (int i = 0; i < 500; ++i) {
        const double x0 = x(rng), y0 = y(rng);
        std::vector<FloatPoint> line;
        for (int k = 0; k < 10; ++k)
            line.push_back({static_cast<float>(x0 + k * d(rng) / 10), static_cast<float>(y0 + k * d(rng) / 10)});
        in.obstacles.push_back(MakeRing(std::move(line), 1.0, false));
    }
    return in;
}

void BM_IrregularPattern(benchmark::State& state) {
    const Input input = MakeInput();
    int64_t symbols = 0, overlaps = 0;
    for (auto _ : state) {
        PatternContext c;
        c.settings.columnSpacing = c.settings.rowSpacing = 3 * kMm;
        c.settings.horizontalVariation = c.settings.verticalVariation = 95.0;
        c.sizes = {{1.0 * kMm, 1.0 * kMm}, {0.8 * kMm, 0.6 * kMm}};
        c.types = TypeTable(RoundedShares({60, 40, 0, 0, 0, 0}, 2), 2);
        c.obstacles = input.obstacles;
        symbols = overlaps = 0;
        PlacementGrid grid;
        for (PatternArea area : input.areas) {
            PlaceGrid(c, area, grid);
            overlaps += SeparateOverlaps(c, grid);
            ClearPlacements(c, area, grid);
            for (const Placement& p : grid.records) symbols += p.status > 0;
            FillGaps(c, area, grid, [&](int16_t, double, double) {
                ++symbols;
                return true;
            });
        }
        benchmark::DoNotOptimize(symbols);
    }
    state.counters["symbols"] = static_cast<double>(symbols);
    state.counters["remaining_overlaps"] = static_cast<double>(overlaps);
}
BENCHMARK(BM_IrregularPattern)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
