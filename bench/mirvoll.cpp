// Regular line pattern along 10,000 generated Bézier paths of 20 segments,
// each about 50 mm long (wandering with smooth handles), with three symbols
// 2 mm apart: symbol 1, 2 and 3 in turn, exact closing on.
//
// BM_PlacePattern runs the filter in-process against the host library:
// reading and flattening the paths, the walk, and one new group with its
// turned path copies per symbol. BM_FlattenAndWalk measures the module's
// own geometry alone (flattening and the walk, no host).
#include "bench_support.hpp"
#include "mirvoll.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using bench::Sequence;

constexpr int kPaths = 10'000;
constexpr int kSegments = 20;
constexpr double kPointsPerMillimetre = 2.834647;

// Each path wanders from a random start in steps of 2.5 mm (20 steps: about
// 50 mm along its anchors), its handles a third of a step along the local
// direction.
std::vector<std::vector<PathSegment>> MakePaths() {
    Sequence random(1302u);
    std::vector<std::vector<PathSegment>> paths;
    const double step = 2.5 * kPointsPerMillimetre;
    for (int p = 0; p < kPaths; ++p) {
        double x = random.next() * 5000.0, y = random.next() * 5000.0;
        double heading = random.next() * 6.283185307;
        std::vector<PathSegment> segments;
        for (int i = 0; i <= kSegments; ++i) {
            const double hx = std::cos(heading) * step / 3, hy = std::sin(heading) * step / 3;
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            segments.push_back(PathSegment{{fx, fy},
                                           {static_cast<float>(x - hx), static_cast<float>(y - hy)},
                                           {static_cast<float>(x + hx), static_cast<float>(y + hy)},
                                           0});
            heading += (random.next() - 0.5) * 1.2;
            x += std::cos(heading) * step;
            y += std::sin(heading) * step;
        }
        paths.push_back(std::move(segments));
    }
    return paths;
}

mirvoll::LinePatternParameters ThreeSymbols() {
    mirvoll::LinePatternParameters p{};
    mirvoll::WriteDefaults(&p);
    p.distance1 = p.distance2 = p.distance3 = 2 * kPointsPerMillimetre;
    p.useSymbol2 = p.useSymbol3 = 1;
    p.symbolEntry2 = 1;
    p.symbolEntry3 = 2;
    return p;
}

std::unique_ptr<host::Document> MakeDocument(const std::vector<std::vector<PathSegment>>& paths) {
    auto doc = std::make_unique<host::Document>();
    host::Art* root = doc->layers.front()->root.get();
    for (const auto& segments : paths) {
        host::Art* art = doc->appendChild(root, kPathArt);
        art->segments = segments;
        art->attrs = kArtSelected;
        art->style = host::Document::defaultPathStyle();
    }
    host::Layer* references = doc->insertLayer(nullptr, kPlaceAboveAll, "VRO_SYMBOL_REFERENCES");
    for (int s = 0; s < 3; ++s) {
        host::Art* group = doc->appendChild(references->root.get(), kGroupArt);
        group->name = "SYMBOL_" + std::to_string(s + 1);
        for (int k = 0; k <= s % 2; ++k) {
            host::Art* path = doc->appendChild(group, kPathArt);
            const float y = 10.0f + static_cast<float>(k);
            path->segments = {bench::Corner(-2, y), bench::Corner(2, y), bench::Corner(2, y + 1),
                              bench::Corner(-2, y + 1)};
            path->closed = true;
            path->style = host::Document::defaultPathStyle();
        }
    }
    return doc;
}

void BM_PlacePattern(benchmark::State& state) {
    const auto paths = MakePaths();
    const mirvoll::LinePatternParameters parameters = ThreeSymbols();
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    mirvoll::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(MakeDocument(paths));
        state.ResumeTiming();
        if (mirvoll::PlacePattern(parameters, &counts) != kNoErr) state.SkipWithError("the run failed");
    }
    state.counters["paths"] = counts.paths;
    state.counters["symbols"] = counts.symbols;
    state.counters["symbols_per_s"] =
        benchmark::Counter(static_cast<double>(counts.symbols) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlacePattern)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FlattenAndWalk(benchmark::State& state) {
    const auto paths = MakePaths();
    const mirvoll::LinePatternParameters parameters = ThreeSymbols();
    const mirvoll::SlotDistances distances = mirvoll::RunDistances(parameters);
    std::vector<mirvoll::PatternPoint> points;
    int64_t symbols = 0;
    for (auto _ : state) {
        symbols = 0;
        for (const auto& segments : paths) {
            points.clear();
            const float length = mirvoll::FlattenPatternPath(segments, points);
            const mirvoll::SlotDistances d =
                mirvoll::ClosingDistances(distances, length, parameters.exactClosing, parameters.maxScalingPercent);
            mirvoll::WalkPattern(points, d, [&](const mirvoll::PatternPlacement&) {
                ++symbols;
                return kNoErr;
            });
        }
        benchmark::DoNotOptimize(symbols);
    }
    state.counters["symbols"] = static_cast<double>(symbols);
}
BENCHMARK(BM_FlattenAndWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
