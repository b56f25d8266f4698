// Restore Area Nodes on the generated map sheet (bench/area_sheet.hpp):
// 10,000 areas, 1,000,000 vertices, every area's copy of a shared point
// jittered on its own by less than 0.005 point on each axis, as areas
// digitised one by one are. Measured: the filter in-process against the host
// library (reading, the area-node pass, the writing with its node lookup,
// the entry); the restoration alone; and the plain method (every pair of
// boxes within the tolerance, every pair of vertices, and for each written
// vertex that shares no point every node in order). Then the filter on
// outlines meeting in many places at once (bench/area_hubs.hpp) at three
// sizes, each 4 times the last: wedges round one centre, turned strips.
#include "area_hubs.hpp"
#include "area_sheet.hpp"
#include "bench_support.hpp"
#include "nivrel.hpp"

#include "../tests/geometry/area_nodes_plain.hpp"

#include <geometry/area_nodes.hpp>
#include <geometry/geometry.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/huge_heap.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const std::vector<nivrel::AreaOutline>& Outlines() {
    static const std::vector<nivrel::AreaOutline> outlines = [] {
        bench::Sequence random(2024u);
        std::vector<nivrel::AreaOutline> list;
        for (const auto& ring : bench::TheSheet().rings) {
            nivrel::AreaOutline o;
            o.closed = true;
            for (const FloatPoint& p : ring) {
                const float x = p.x + (random.next() - 0.5f) * 0.0098f, y = p.y + (random.next() - 0.5f) * 0.0098f;
                o.segments.push_back(bench::Corner(x, y));
            }
            list.push_back(std::move(o));
        }
        return list;
    }();
    return outlines;
}

int64_t Vertices() {
    int64_t n = 0;
    for (const auto& o : Outlines()) n += static_cast<int64_t>(o.segments.size());
    return n;
}

void BM_RestoreSelection(benchmark::State& state) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    nivrel::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Layer* layer = doc->layers.front().get();
        for (const auto& o : Outlines()) {
            host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
            art->segments = o.segments;
            art->closed = true;
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        nivrel::RestoreSelection(&counts);
    }
    state.counters["nodes"] = static_cast<double>(counts.nodes);
    state.SetItemsProcessed(state.iterations() * Vertices());
}
BENCHMARK(BM_RestoreSelection)->Unit(benchmark::kMillisecond);

void BM_RestoreAreaNodes(benchmark::State& state) {
    size_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<nivrel::AreaOutline> outlines = Outlines();
        state.ResumeTiming();
        nodes = nivrel::RestoreAreaNodes(outlines).size();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_RestoreAreaNodes)->Unit(benchmark::kMillisecond);

// The method as written: the plain pass, then every vertex of a closed path
// that shares no point against every node in creation order, the last
// coinciding one kept.
void BM_RestoreAreaNodesPlain(benchmark::State& state) {
    size_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<AreaPath> paths;
        for (const auto& o : Outlines()) {
            AreaPath p;
            for (const PathSegment& s : o.segments) p.vertices.push_back(AreaVertex{s.in, s.anchor, s.out, -1});
                paths.push_back(std::move(p));
        }
        std::vector<AreaNode> found;
        state.ResumeTiming();
        plain::AreaNodes(paths, found);
        for (AreaPath& p : paths)
            for (AreaVertex& v : p.vertices) {
                const AreaNode* last = v.node >= 0 ? &found[static_cast<size_t>(v.node)] : nullptr;
                if (!v.shared)
                    for (const AreaNode& n : found)
                        if (PointsCoincide(v.anchor.x, v.anchor.y, n.position.x, n.position.y, kAreaNodeTolerance) != 0)
                            last = &n;
                if (last != nullptr) v.in = v.anchor = v.out = last->position;
            }
        benchmark::DoNotOptimize(paths.data());
        nodes = found.size();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_RestoreAreaNodesPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole filter on the given outlines, all selected and closed.
void RunFilterOn(benchmark::State& state, const std::vector<std::vector<FloatPoint>>& rings) {
    // The heap as plughost sets it up: freed blocks stay with the process,
    // so a run pays for the memory it needs, not for fresh pages each time.
    host::preferHugePageHeap(size_t{1} << 30);
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    nivrel::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Layer* layer = doc->layers.front().get();
        for (const auto& ring : rings) {
            host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
            for (const FloatPoint& p : ring) art->segments.push_back(bench::Corner(p.x, p.y));
            art->closed = true;
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        nivrel::RestoreSelection(&counts);
    }
    state.counters["nodes"] = static_cast<double>(counts.nodes);
}

void BM_RestoreSelectionWedges(benchmark::State& state) {
    RunFilterOn(state, bench::Wedges(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_RestoreSelectionWedges)->Unit(benchmark::kMillisecond)->Arg(4'000)->Arg(16'000)->Arg(64'000);

void BM_RestoreSelectionStrips(benchmark::State& state) {
    RunFilterOn(state, bench::TurnedStrips(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_RestoreSelectionStrips)->Unit(benchmark::kMillisecond)->Arg(2'000)->Arg(8'000)->Arg(32'000);

}  // namespace

BENCHMARK_MAIN();
