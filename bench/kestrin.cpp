// Polyline to Bézier on a generated river network: 4,000 open polylines of
// 250 anchors (1,000,000 points) on a sheet of 20 x 20 km-sized points; of
// each later river, a third starts at the end of an earlier river (within
// 0.01 points, so continuity joins them), a third at an interior anchor of
// an earlier river (so the branch step attaches it), the rest anywhere.
// Measured with continuity and branches on:
// - the filter as it runs in-process against the host library (reading,
//   pairing, rebuilding, writing, the entry);
// - the pairing pass alone, indexed, and the plain pass that compares every
//   path with every earlier one;
// - the filter on a hub of many lines drawn from one point (BM_ConvertStar).
#include "bench_support.hpp"
#include "kestrin.hpp"

#include "../tests/modules/Kestrin/kestrin_plain.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bench::Sequence;

constexpr int kRivers = 4'000;
constexpr int kAnchors = 250;
constexpr float kSheet = 20'000.0f;
constexpr uint32_t kSeed = 1848u;

const std::vector<std::vector<FloatPoint>>& Rivers() {
    static const std::vector<std::vector<FloatPoint>> rivers = [] {
        std::vector<std::vector<FloatPoint>> all;
        Sequence random(kSeed);
        for (int r = 0; r < kRivers; ++r) {
            FloatPoint at{random.next() * kSheet, random.next() * kSheet};
            const uint32_t kind = r == 0 ? 2 : random.next(3);
            if (kind == 0) {  // from an earlier river's end
                const auto& earlier = all[random.next(static_cast<uint32_t>(all.size()))];
                at = {earlier.back().x + 0.01f, earlier.back().y};
            } else if (kind == 1) {  // from an interior anchor of an earlier river
                const auto& earlier = all[random.next(static_cast<uint32_t>(all.size()))];
                const FloatPoint q = earlier[1 + random.next(kAnchors - 2)];
                at = {q.x, q.y + 0.01f};
            }
            std::vector<FloatPoint> river{at};
            double heading = random.next() * 6.283185307;
            for (int i = 1; i < kAnchors; ++i) {
                heading += (random.next() - 0.5) * 0.6;
                at = {static_cast<float>(at.x + 3.0 * std::cos(heading)), static_cast<float>(at.y + 3.0 * std::sin(heading))};
                river.push_back(at);
            }
            all.push_back(std::move(river));
        }
        return all;
    }();
    return rivers;
}

kestrin::KestrinParameters Parameters() {
    kestrin::KestrinParameters p = kestrin::DefaultParameters();
    p.continuity = 1.0f;
    p.branches = 1.0f;
    p.smoothing = 0.3f;
    return p;
}

kestrin::AnchorTable Table() {
    kestrin::AnchorTable table;
    for (const auto& river : Rivers()) table.AddPath(nullptr, river, false);
    return table;
}

void BM_ConvertSelection(benchmark::State& state) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    kestrin::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Layer* layer = doc->layers.front().get();
        for (const auto& river : Rivers()) {
            host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
            for (const FloatPoint& p : river) art->segments.push_back(bench::Corner(p.x, p.y));
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        kestrin::ConvertSelection(Parameters(), &counts);
    }
    state.counters["anchors"] = static_cast<double>(counts.anchors);
    state.counters["junctions"] = static_cast<double>(counts.junctions);
    state.SetItemsProcessed(state.iterations() * counts.anchors);
}
BENCHMARK(BM_ConvertSelection)->Unit(benchmark::kMillisecond);

// A hub: N lines of two anchors, 400 pt long, all starting at one point,
// their far ends on a circle; the filter with continuity and branches, at
// 2,000, 8,000 and 32,000 lines.
void BM_ConvertStar(benchmark::State& state) {
    const auto lines = static_cast<int>(state.range(0));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    kestrin::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Layer* layer = doc->layers.front().get();
        for (int k = 0; k < lines; ++k) {
            const double angle = 6.283185307179586 * k / lines;
            host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
            art->segments = {bench::Corner(300, 300), bench::Corner(static_cast<float>(300 + 400 * std::cos(angle)),
                                                                    static_cast<float>(300 + 400 * std::sin(angle)))};
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        kestrin::ConvertSelection(Parameters(), &counts);
    }
    state.counters["junctions"] = static_cast<double>(counts.junctions);
}
BENCHMARK(BM_ConvertStar)->Arg(2'000)->Arg(8'000)->Arg(32'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// How many ends the pairing moved or joined.
int64_t Changed(const kestrin::AnchorTable& before, const kestrin::AnchorTable& after) {
    int64_t changed = 0;
    for (size_t i = 0; i < before.anchors.size(); ++i)
        changed += before.anchors[i].point.x != after.anchors[i].point.x ||
                   before.anchors[i].point.y != after.anchors[i].point.y || after.anchors[i].junction >= 0;
    return changed;
}

void BM_PairPaths(benchmark::State& state) {
    const kestrin::AnchorTable source = Table();
    const kestrin::RunSettings settings = kestrin::FilterSettings(Parameters());
    kestrin::AnchorTable table;
    for (auto _ : state) {
        state.PauseTiming();
        table = source;
        state.ResumeTiming();
        kestrin::PairPaths(table, settings);
    }
    state.counters["junctions"] = static_cast<double>(table.junctions.size());
    state.counters["ends changed"] = static_cast<double>(Changed(source, table));
}
BENCHMARK(BM_PairPaths)->Unit(benchmark::kMillisecond);

void BM_PairPathsPlain(benchmark::State& state) {
    const kestrin::AnchorTable source = Table();
    const kestrin::RunSettings settings = kestrin::FilterSettings(Parameters());
    kestrin::AnchorTable table;
    for (auto _ : state) {
        state.PauseTiming();
        table = source;
        state.ResumeTiming();
        plain::PairPaths(table, settings);
    }
    state.counters["junctions"] = static_cast<double>(table.junctions.size());
    state.counters["ends changed"] = static_cast<double>(Changed(source, table));
}
BENCHMARK(BM_PairPathsPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
