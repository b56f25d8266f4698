// Point elimination on a generated map sheet: 10,000 areas in a 100 x 100
// grid whose shared borders are noisy polylines (the same points in both
// areas), 1,000,000 points in all, 100 per area. Measured:
// - the filter as it runs in-process against the host library (reading, the
//   area-node pass, thinning with protected nodes, rewriting, the entry);
// - the area-node pass alone, indexed, and the plain pass (every pair of
//   boxes within the tolerance, every pair of vertices, every node);
// - the thinning alone next to GEOS's Douglas-Peucker simplification of the
//   same rings at the same tolerance: times, the ratio ours/GEOS, the points
//   kept and the largest Hausdorff distance of a ring to its original (the
//   results differ by design: the height over the neighbours' chord against
//   the distance to the simplified line);
// - one path of 32,767 points, queue-driven against the plain rescan;
// - the filter on outlines meeting in many places at once
//   (bench/area_hubs.hpp) at three sizes, each 4 times the last: wedges
//   round one centre, turned strips.
#include "area_hubs.hpp"
#include "area_sheet.hpp"
#include "bench_support.hpp"
#include "ravisk.hpp"

#include "../tests/geometry/area_nodes_plain.hpp"
#include "../tests/modules/Ravisk/ravisk_plain.hpp"

#include <geometry/area_nodes.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/huge_heap.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#if CARTO_HAVE_GEOS
#include <geos_c.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bench::Sequence;

using bench::TheSheet;

std::vector<PathSegment> Segments(const std::vector<FloatPoint>& ring) {
    std::vector<PathSegment> segments;
    segments.reserve(ring.size());
    for (const FloatPoint& p : ring) segments.push_back(bench::Corner(p.x, p.y));
    return segments;
}

std::vector<AreaPath> AreaPaths() {
    std::vector<AreaPath> paths;
    for (const auto& ring : TheSheet().rings) {
        AreaPath p;
        for (const FloatPoint& a : ring) p.vertices.push_back(AreaVertex{a, a, a, -1});
        paths.push_back(std::move(p));
    }
    return paths;
}

int64_t PointCount() {
    int64_t n = 0;
    for (const auto& ring : TheSheet().rings) n += static_cast<int64_t>(ring.size());
    return n;
}

void BM_EliminateSelection(benchmark::State& state) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    ravisk::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Layer* layer = doc->layers.front().get();
        for (const auto& ring : TheSheet().rings) {
            host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
            art->segments = Segments(ring);
            art->closed = true;
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        ravisk::EliminateSelection(ravisk::DefaultParameters(), &counts);
    }
    state.counters["points"] = static_cast<double>(counts.points);
    state.counters["removed"] = static_cast<double>(counts.removed);
    state.counters["nodes"] = static_cast<double>(counts.nodes);
    state.SetItemsProcessed(state.iterations() * counts.points);
}
BENCHMARK(BM_EliminateSelection)->Unit(benchmark::kMillisecond);

void BM_FindAreaNodes(benchmark::State& state) {
    const std::vector<AreaPath> source = AreaPaths();
    size_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<AreaPath> paths = source;
        std::vector<AreaNode> found;
        state.ResumeTiming();
        FindAreaNodes(paths, found);
        nodes = found.size();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_FindAreaNodes)->Unit(benchmark::kMillisecond);

void BM_FindAreaNodesPlain(benchmark::State& state) {
    const std::vector<AreaPath> source = AreaPaths();
    size_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<AreaPath> paths = source;
        std::vector<AreaNode> found;
        state.ResumeTiming();
        plain::AreaNodes(paths, found);
        nodes = found.size();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_FindAreaNodesPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// The thinning of every ring without nodes, as the effect thins them.
int64_t ThinAll(std::vector<std::vector<PathSegment>>& results) {
    const ravisk::EliminationSettings settings = ravisk::SettingsOf(ravisk::DefaultParameters());
    int64_t kept = 0;
    const auto& rings = TheSheet().rings;
    results.resize(rings.size());
    for (size_t i = 0; i < rings.size(); ++i) {
        ravisk::EliminateSegments(Segments(rings[i]), true, settings, ravisk::Protection{}, results[i]);
        kept += static_cast<int64_t>(results[i].size());
    }
    return kept;
}

void BM_Thinning(benchmark::State& state) {
    std::vector<std::vector<PathSegment>> results;
    int64_t kept = 0;
    for (auto _ : state) kept = ThinAll(results);
    state.counters["points kept"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * PointCount());
}
BENCHMARK(BM_Thinning)->Unit(benchmark::kMillisecond);

#if CARTO_HAVE_GEOS

GEOSGeometry* Ring(GEOSContextHandle_t geos, const std::vector<FloatPoint>& points) {
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(geos, static_cast<unsigned>(points.size() + 1), 2);
    for (size_t i = 0; i <= points.size(); ++i) {
        const FloatPoint& p = points[i % points.size()];
        GEOSCoordSeq_setXY_r(geos, sequence, static_cast<unsigned>(i), p.x, p.y);
    }
    return GEOSGeom_createLineString_r(geos, sequence);
}

// Ours and GEOS's on the same rings: the ratio of the times, the points kept
// and the largest Hausdorff distance (GEOS's discrete measure for both).
void BM_ThinningBesideGeos(benchmark::State& state) {
    GEOSContextHandle_t geos = GEOS_init_r();
    const auto& rings = TheSheet().rings;
    std::vector<GEOSGeometry*> inputs;
    for (const auto& ring : rings) inputs.push_back(Ring(geos, ring));
    const double tolerance = ravisk::kDefaultDeviation;

    std::vector<std::vector<PathSegment>> ours;
    std::vector<GEOSGeometry*> theirs(rings.size(), nullptr);
    double oursSeconds = 0, geosSeconds = 0;
    int64_t oursKept = 0, geosKept = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        oursKept = ThinAll(ours);
        const auto t1 = std::chrono::steady_clock::now();
        geosKept = 0;
        for (size_t i = 0; i < inputs.size(); ++i) {
            if (theirs[i] != nullptr) GEOSGeom_destroy_r(geos, theirs[i]);
            theirs[i] = GEOSSimplify_r(geos, inputs[i], tolerance);
            geosKept += GEOSGeomGetNumPoints_r(geos, theirs[i]) - 1;  // without the closing point
        }
        const auto t2 = std::chrono::steady_clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        geosSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double oursHausdorff = 0, geosHausdorff = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::vector<FloatPoint> kept;
        for (const PathSegment& s : ours[i]) kept.push_back(s.anchor);
        GEOSGeometry* ourRing = Ring(geos, kept);
        double d = 0;
        GEOSHausdorffDistance_r(geos, inputs[i], ourRing, &d);
        oursHausdorff = std::max(oursHausdorff, d);
        GEOSHausdorffDistance_r(geos, inputs[i], theirs[i], &d);
        geosHausdorff = std::max(geosHausdorff, d);
        GEOSGeom_destroy_r(geos, ourRing);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours ms"] = oursSeconds / n * 1e3;
    state.counters["GEOS ms"] = geosSeconds / n * 1e3;
    state.counters["ours/GEOS"] = oursSeconds / geosSeconds;
    state.counters["points"] = static_cast<double>(PointCount());
    state.counters["ours kept"] = static_cast<double>(oursKept);
    state.counters["GEOS kept"] = static_cast<double>(geosKept);
    state.counters["ours Hausdorff"] = oursHausdorff;
    state.counters["GEOS Hausdorff"] = geosHausdorff;
    for (GEOSGeometry* g : inputs) GEOSGeom_destroy_r(geos, g);
    for (GEOSGeometry* g : theirs)
        if (g != nullptr) GEOSGeom_destroy_r(geos, g);
    GEOS_finish_r(geos);
}
BENCHMARK(BM_ThinningBesideGeos)->Unit(benchmark::kMillisecond);

#endif

// One path of the longest kind: a noisy line of 32,767 points.
std::vector<PathSegment> LongLine() {
    Sequence random(1913u);
    std::vector<PathSegment> segments;
    float y = 0;
    for (int i = 0; i < 32'767; ++i) {
        y += (random.next() - 0.5f) * 0.6f;
        segments.push_back(bench::Corner(static_cast<float>(i) * 0.5f, y));
    }
    return segments;
}

void BM_ThinLongPath(benchmark::State& state) {
    const std::vector<PathSegment> line = LongLine();
    const ravisk::EliminationSettings settings = ravisk::SettingsOf(ravisk::DefaultParameters());
    std::vector<PathSegment> out;
    int64_t removed = 0;
    for (auto _ : state) removed = ravisk::EliminateSegments(line, false, settings, ravisk::Protection{}, out);
    state.counters["removed"] = static_cast<double>(removed);
}
BENCHMARK(BM_ThinLongPath)->Unit(benchmark::kMillisecond);

void BM_ThinLongPathPlain(benchmark::State& state) {
    const std::vector<PathSegment> line = LongLine();
    const ravisk::EliminationSettings settings = ravisk::SettingsOf(ravisk::DefaultParameters());
    const std::vector<char> fixed(line.size(), 0);
    std::vector<PathSegment> out;
    size_t removed = 0;
    for (auto _ : state)
        removed = plain::RemovalLoop(line, fixed, false, settings.maxDeviation, settings.angleLimit, out).size();
    state.counters["removed"] = static_cast<double>(removed);
}
BENCHMARK(BM_ThinLongPathPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole filter at the defaults on the given outlines, all selected and
// closed.
void RunFilterOn(benchmark::State& state, const std::vector<std::vector<FloatPoint>>& rings) {
    // The heap as plughost sets it up: freed blocks stay with the process,
    // so a run pays for the memory it needs, not for fresh pages each time.
    host::preferHugePageHeap(size_t{1} << 30);
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    ravisk::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Layer* layer = doc->layers.front().get();
        for (const auto& ring : rings) {
            host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
            art->segments = Segments(ring);
            art->closed = true;
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        ravisk::EliminateSelection(ravisk::DefaultParameters(), &counts);
    }
    state.counters["nodes"] = static_cast<double>(counts.nodes);
    state.counters["removed"] = static_cast<double>(counts.removed);
}

void BM_EliminateSelectionWedges(benchmark::State& state) {
    RunFilterOn(state, bench::Wedges(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_EliminateSelectionWedges)->Unit(benchmark::kMillisecond)->Arg(4'000)->Arg(16'000)->Arg(64'000);

void BM_EliminateSelectionStrips(benchmark::State& state) {
    RunFilterOn(state, bench::TurnedStrips(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_EliminateSelectionStrips)->Unit(benchmark::kMillisecond)->Arg(2'000)->Arg(8'000)->Arg(32'000);

}  // namespace

BENCHMARK_MAIN();
