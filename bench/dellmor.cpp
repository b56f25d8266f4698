// Snap points on 51,200 generated points: 6,400 square areas of 8 points
// each (corners and edge midpoints) whose shared border points every area
// drew with its own jitter below d / 3, d = 0.5 pt.
//
// BM_SnapFilter runs the filter in-process against the host library
// (reading, snapping, rewriting). BM_SnapAll measures the module's own part
// (nodes from the grid, positions, merges, moves) beside GEOS snapping the
// same lines onto themselves at the same tolerance (GEOSSnap), and prints
// ours over theirs. BM_NodesPlainScan forms the nodes by testing every
// later path, as the reference for the grid.
//
// Hubs at 2,000, 8,000 and 32,000 paths (the growth per 4 x shows in the
// CPU time), at 0.2 mm: BM_StarFilter/N runs the filter on N lines
// radiating from one point, BM_WedgesFilter/N on N closed wedges (the
// centre and two points of the circle, neighbours sharing their sides) round
// one centre. Their outer ends lie 0.314 pt apart round the circle at every
// size (400 pt from the centre at 8,000, 100 and 1,600 pt at 2,000 and
// 32,000), so each size has the same shape, only more of it.
// BM_StarFilter400/N and BM_WedgesFilter400/N keep the circle at 400 pt for
// 8,000 and 32,000 paths. BM_StarSnapAll/N and BM_WedgesSnapAll/N are the
// module's part (nodes, positions, merges, moves) of the same inputs.
#include "bench_support.hpp"
#include "geos_lines.hpp"
#include "dellmor.hpp"

#include <geometry/geometry.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 80;
constexpr double kDistance = 0.5;

std::vector<std::vector<PathSegment>> MakeAreas() {
    std::vector<std::vector<PathSegment>> areas;
    bench::Sequence random(99u);
    auto jitter = [&] { return (random.next() - 0.5f) * 0.32f; };
    for (int cx = 0; cx < kCells; ++cx)
        for (int cy = 0; cy < kCells; ++cy) {
            const int ring[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
            std::vector<PathSegment> area;
            for (const auto& v : ring)
                area.push_back(bench::Corner(static_cast<float>(cx * 20 + v[0] * 10) + jitter(),
                                             static_cast<float>(cy * 20 + v[1] * 10) + jitter()));
            areas.push_back(std::move(area));
        }
    return areas;
}

const std::vector<std::vector<PathSegment>>& Areas() {
    static const auto areas = MakeAreas();
    return areas;
}

dellmor::SnapPoints Points() {
    dellmor::SnapPoints points;
    for (const auto& area : Areas()) points.AddPath(area, false);
    return points;
}

void BM_SnapFilter(benchmark::State& state) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    dellmor::SnapParameters parameters{};
    dellmor::WriteDefaults(&parameters);
    parameters.snapDistance = static_cast<float>(kDistance);
    dellmor::RunSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Art* root = doc->layers.front()->root.get();
        for (const auto& area : Areas()) {
            host::Art* art = doc->appendChild(root, kPathArt);
            art->segments = area;
            art->closed = true;
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        dellmor::SnapSelection(parameters, &summary);
    }
    state.counters["points"] = summary.points;
    state.counters["nodes"] = summary.nodes;
    state.counters["moved"] = summary.moved;
}
BENCHMARK(BM_SnapFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SnapAll(benchmark::State& state) {
    bench::GeosLines geos;
    for (const auto& area : Areas()) geos.add(area, true);
    int32_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dellmor::SnapPoints points = Points();
        state.ResumeTiming();
        geos.time([&] { nodes = dellmor::SnapAll(points, kDistance, false, false).nodeCount; },
                  [](GEOSContextHandle_t context, GEOSGeometry* all) {
                      return GEOSSnap_r(context, all, all, kDistance);
                  });
    }
    geos.report(state);
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_SnapAll)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each point against the points of every later path whose box lies within d.
void BM_NodesPlainScan(benchmark::State& state) {
    const dellmor::SnapPoints points = Points();
    int64_t pairs = 0;
    for (auto _ : state) {
        std::vector<int32_t> nodeOf(points.points.size(), -1);
        pairs = 0;
        for (int32_t A = 0; A + 1 < points.PathCount(); ++A)
            for (int32_t a = points.firstPoint[static_cast<std::size_t>(A)];
                 a < points.firstPoint[static_cast<std::size_t>(A) + 1]; ++a)
                for (int32_t B = A + 1; B < points.PathCount(); ++B) {
                    if (!dellmor::BoxesWithin(points.boxes[static_cast<std::size_t>(A)],
                                              points.boxes[static_cast<std::size_t>(B)], kDistance))
                        continue;
                    int32_t best = -1;
                    double bestDistance = 0;
                    for (int32_t b = points.firstPoint[static_cast<std::size_t>(B)];
                         b < points.firstPoint[static_cast<std::size_t>(B) + 1]; ++b) {
                        double distance = 0;
                        if (nodeOf[static_cast<std::size_t>(b)] == -1 &&
                            dellmor::WithinSnapDistance(points.points[static_cast<std::size_t>(a)].anchor,
                                                        points.points[static_cast<std::size_t>(b)].anchor, kDistance,
                                                        distance) &&
                            (best < 0 || distance < bestDistance))
                            best = b, bestDistance = distance;
                    }
                    if (best >= 0) {
                        nodeOf[static_cast<std::size_t>(best)] = a;
                        ++pairs;
                    }
                }
        benchmark::DoNotOptimize(nodeOf.data());
    }
    state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_NodesPlainScan)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr double kHubDistance = 0.2 * 72.0 / 25.4;  // 0.2 mm

// The radius that puts n points 0.314 pt apart round the circle.
double SameSpacing(int n) { return 400.0 * n / 8000; }

FloatPoint OnCircle(int k, int n, double radius) {
    const double angle = 2 * 3.14159265358979323846 * k / n;
    return FloatPoint{static_cast<float>(300 + radius * std::cos(angle)), static_cast<float>(300 + radius * std::sin(angle))};
}

std::vector<std::vector<PathSegment>> Star(int n, double radius) {
    std::vector<std::vector<PathSegment>> lines;
    for (int k = 0; k < n; ++k) {
        const FloatPoint outer = OnCircle(k, n, radius);
        lines.push_back({bench::Corner(300, 300), bench::Corner(outer.x, outer.y)});
    }
    return lines;
}

std::vector<std::vector<PathSegment>> Wedges(int n, double radius) {
    std::vector<std::vector<PathSegment>> wedges;
    for (int k = 0; k < n; ++k) {
        const FloatPoint from = OnCircle(k, n, radius), to = OnCircle(k + 1, n, radius);
        wedges.push_back({bench::Corner(300, 300), bench::Corner(from.x, from.y), bench::Corner(to.x, to.y)});
    }
    return wedges;
}

void RunFilterOn(benchmark::State& state, const std::vector<std::vector<PathSegment>>& paths, bool closed) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    dellmor::SnapParameters parameters{};
    dellmor::WriteDefaults(&parameters);
    parameters.snapDistance = static_cast<float>(kHubDistance);
    dellmor::RunSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Art* root = doc->layers.front()->root.get();
        for (const auto& path : paths) {
            host::Art* art = doc->appendChild(root, kPathArt);
            art->segments = path;
            art->closed = closed;
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        dellmor::SnapSelection(parameters, &summary);
    }
    state.counters["nodes"] = summary.nodes;
    state.counters["moved"] = summary.moved;
}

int N(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_StarFilter(benchmark::State& state) { RunFilterOn(state, Star(N(state), SameSpacing(N(state))), false); }
BENCHMARK(BM_StarFilter)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WedgesFilter(benchmark::State& state) { RunFilterOn(state, Wedges(N(state), SameSpacing(N(state))), true); }
BENCHMARK(BM_WedgesFilter)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StarFilter400(benchmark::State& state) { RunFilterOn(state, Star(N(state), 400), false); }
BENCHMARK(BM_StarFilter400)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WedgesFilter400(benchmark::State& state) { RunFilterOn(state, Wedges(N(state), 400), true); }
BENCHMARK(BM_WedgesFilter400)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

void SnapAllOn(benchmark::State& state, const std::vector<std::vector<PathSegment>>& paths) {
    dellmor::SnapPoints given;
    for (const auto& path : paths) given.AddPath(path, false);
    int32_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dellmor::SnapPoints points = given;
        state.ResumeTiming();
        nodes = dellmor::SnapAll(points, kHubDistance, false, false).nodeCount;
    }
    state.counters["nodes"] = nodes;
}

void BM_StarSnapAll(benchmark::State& state) { SnapAllOn(state, Star(N(state), SameSpacing(N(state)))); }
BENCHMARK(BM_StarSnapAll)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WedgesSnapAll(benchmark::State& state) { SnapAllOn(state, Wedges(N(state), SameSpacing(N(state)))); }
BENCHMARK(BM_WedgesSnapAll)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
