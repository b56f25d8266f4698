// Diagrams at the size of a whole statistic file, in-process:
// - BM_SectorDiagrams: 9,998 locations of 8 values drawn as sector diagrams
//   with their legend (about 100,000 paths).
// - BM_Regionalisation: the whole regionalisation of 9,998 locations by 300
//   selected regions of 1,000 anchors each.
// - BM_RegionMembers: only the search for the locations inside the regions
//   (sort by x and bounding boxes), BM_RegionMembersPlain the same by testing
//   every location in every region (the plain method, same members), and
//   BM_RegionMembersGeos GEOS's prepared contains on the same input, with
//   the ratio ours/geos; also for 1,000 regions of 500 anchors.
// - BM_AreaColouring: area colouring by position of 9,998 locations in
//   1,000 selected areas of 500 anchors.
// - BM_AreaColumn: the area calculation with a table column on the same
//   sheet (measurement, labels, the new column), the table's column count
//   reset before every run; BM_AreaColumnLocations only its search for the
//   locations in the areas beside GEOS's prepared contains on the same
//   input, both assigning every location to the same area (the counter
//   "same" is 1), with the ratio ours/geos; BM_AreaColumnLocationsPlain
//   the method as written (every location in every area by the angle sum)
//   on the first 20 areas.
#include "bench_support.hpp"
#include "diagram_builders.hpp"
#include "geos_polygons.hpp"
#include "quenlor_bench_table.hpp"
#include "quenlor_run.hpp"
#include "regionalisation.hpp"
#include "statistic_reader.hpp"

#include <artkit/area_calculation.hpp>
#include <geometry/geometry.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using quenlorbench::kLocations;
using quenlorbench::MakeTable;
constexpr double kK = 2.834645748138428;
constexpr int kColumns = 20, kRows = 15;  // 300 regions
constexpr int kRegionAnchors = 1000;
constexpr double kCell = 50.0;  // mm

quenlor::DiagramParameters Parameters(int16_t type) {
    quenlor::DiagramParameters p = quenlorbench::PlainParameters(type);
    p.factor = 0.05;
    p.threshold3 = 400.0;  // sectors with a chord below 1 mm are pooled
    return p;
}

// One wobbly ring of `anchors` anchors inside each cell of a columns x rows
// grid over the locations' width (page points); by default 300 rings of
// 1,000 anchors in cells of 50 mm.
std::vector<std::vector<FloatPoint>> MakeRegions(int columns = kColumns, int rows = kRows,
                                                 int anchors = kRegionAnchors) {
    bench::Sequence random(77);
    const double cell = kColumns * kCell / columns;
    std::vector<std::vector<FloatPoint>> regions;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const double cx = (column + 0.5) * cell, cy = (row + 0.5) * cell;
            std::vector<FloatPoint>& ring = regions.emplace_back();
            for (int a = 0; a < anchors; ++a) {
                const double angle = a * 2.0 * M_PI / anchors;
                const double radius = (0.36 + 0.12 * random.next()) * cell * kK;
                ring.push_back({static_cast<float>(cx * kK + radius * std::cos(angle)),
                                static_cast<float>(cy * kK + radius * std::sin(angle))});
            }
        }
    return regions;
}

std::vector<FloatPoint> PagePoints(const quenlor::LocationTable& table) {
    std::vector<FloatPoint> points;
    for (int i = 1; i <= kLocations; ++i) {
        const quenlor::LocationRecord& r = table.records[static_cast<std::size_t>(i)];
        points.push_back({static_cast<float>(r.x * kK), static_cast<float>(r.y * kK)});
    }
    return points;
}

// The rings as selected closed paths on the first layer.
void SelectRings(host::Document& doc, const std::vector<std::vector<FloatPoint>>& rings) {
    for (const std::vector<FloatPoint>& ring : rings) {
        host::Art* path = doc.newArt(kPathArt, kPlaceInsideOnTop, doc.layers.front()->root.get());
        for (const FloatPoint& q : ring) path->segments.push_back(bench::Corner(q.x, q.y));
        path->closed = true;
        host::Document::setSelected(path, true);
    }
}

void BM_SectorDiagrams(benchmark::State& state) {
    bench::TimeDiagramRuns(state, Parameters(1), *MakeTable(8), [] { return std::make_unique<host::Document>(); });
}
BENCHMARK(BM_SectorDiagrams)->Unit(benchmark::kMillisecond);

void BM_Regionalisation(benchmark::State& state) {
    const auto original = MakeTable(8);
    const std::vector<std::vector<FloatPoint>> regions = MakeRegions();
    host::Host host;
    host.setDocument(std::make_unique<host::Document>());
    SelectRings(*host.document(), regions);
    const quenlor::DiagramParameters p = Parameters(16);
    int32_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<quenlor::LocationTable>(*original);
        state.ResumeTiming();
        bench::SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
        if (quenlor::RunDiagrams(p, table.get(), nullptr) != kNoErr) {
            state.SkipWithError("the run failed");
            return;
        }
        left = table->LocationCount();
    }
    state.counters["locations_left"] = left;
}
BENCHMARK(BM_Regionalisation)->Unit(benchmark::kMillisecond);

int64_t MemberCount(const std::vector<std::vector<int32_t>>& members) {
    int64_t count = 0;
    for (const auto& m : members) count += static_cast<int64_t>(m.size());
    return count;
}

void BM_RegionMembers(benchmark::State& state) {
    const std::vector<FloatPoint> points = PagePoints(*MakeTable(1));
    const std::vector<std::vector<FloatPoint>> regions = MakeRegions();
    int64_t found = 0;
    for (auto _ : state) found = MemberCount(quenlor::FindRegionMembers(regions, points));
    state.counters["inside"] = static_cast<double>(found);
}
BENCHMARK(BM_RegionMembers)->Unit(benchmark::kMillisecond);

void BM_RegionMembersPlain(benchmark::State& state) {
    const std::vector<FloatPoint> points = PagePoints(*MakeTable(1));
    const std::vector<std::vector<FloatPoint>> regions = MakeRegions();
    int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::vector<FloatPoint>& region : regions) {
            std::vector<FloatPoint> ring = region;
            ring.push_back(region[0]);
            for (const FloatPoint& q : points)
                found += PointInClosedPolygon(ring, static_cast<int32_t>(region.size()), q.x, q.y);
        }
    }
    state.counters["inside"] = static_cast<double>(found);
}
BENCHMARK(BM_RegionMembersPlain)->Iterations(1)->Unit(benchmark::kMillisecond);

// GEOS: one prepared polygon per region, asked for the locations in its box;
// the grid's columns, rows and anchors as arguments.
void BM_RegionMembersGeos(benchmark::State& state) {
    const std::vector<FloatPoint> points = PagePoints(*MakeTable(1));
    const std::vector<std::vector<FloatPoint>> regions = MakeRegions(
        static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    GEOSContextHandle_t geos = initGEOS_r(bench::QuietGeosNotice, bench::QuietGeosNotice);
    const std::vector<GEOSGeometry*> polygons = bench::GeosPolygons(geos, regions);
    const auto count = [&] {
        int64_t inside = 0;
        bench::ForPointsInPolygons(geos, polygons, points, [&](std::size_t, std::size_t) { ++inside; });
        return inside;
    };
    int64_t found = 0;
    double geosSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        found = count();
        geosSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const auto start = std::chrono::steady_clock::now();
    int64_t ours = 0;
    for (int64_t i = 0; i < state.iterations(); ++i) ours = MemberCount(quenlor::FindRegionMembers(regions, points));
    const double oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (GEOSGeometry* polygon : polygons) GEOSGeom_destroy_r(geos, polygon);
    GEOS_finish_r(geos);
    state.counters["inside"] = static_cast<double>(found);
    state.counters["ours_inside"] = static_cast<double>(ours);
    state.counters["ours/geos"] = oursSeconds / geosSeconds;
}
BENCHMARK(BM_RegionMembersGeos)
    ->Args({kColumns, kRows, kRegionAnchors})
    ->Args({40, 25, 500})
    ->Unit(benchmark::kMillisecond);

// Area colouring by position: 1,000 selected areas of 500 anchors, 9,998
// locations, the whole run with its legend.
void BM_AreaColouring(benchmark::State& state) {
    auto table = MakeTable(1);
    for (int i = 1; i <= kLocations; ++i) table->records[static_cast<std::size_t>(i)].values[0] = i % 20 + 1;
    const std::vector<std::vector<FloatPoint>> regions = MakeRegions(40, 25, 500);
    host::Host host;
    host.setDocument(std::make_unique<host::Document>());
    SelectRings(*host.document(), regions);
    quenlor::DiagramParameters p = Parameters(14);
    p.classColumn = 1;
    p.matchBy = 2;
    p.labels = 0;
    int32_t assigned = 0;
    for (auto _ : state) {
        bench::SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
        if (quenlor::RunDiagrams(p, table.get(), nullptr) != kNoErr) {
            state.SkipWithError("the run failed");
            return;
        }
        assigned = 0;
        for (int i = 1; i <= kLocations; ++i) assigned += table->records[static_cast<std::size_t>(i)].regionHits;
    }
    state.counters["assigned"] = assigned;
}
BENCHMARK(BM_AreaColouring)->Unit(benchmark::kMillisecond);

// Area calculation with a table column: 1,000 selected areas of 500 anchors,
// 9,998 locations, the whole run with its labels.
void BM_AreaColumn(benchmark::State& state) {
    const auto original = MakeTable(1);
    const std::vector<std::vector<FloatPoint>> regions = MakeRegions(40, 25, 500);
    host::Host host;
    const quenlor::DiagramParameters p = Parameters(15);
    int32_t located = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<quenlor::LocationTable>(*original);
        host.setDocument(std::make_unique<host::Document>());
        SelectRings(*host.document(), regions);
        state.ResumeTiming();
        bench::SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
        if (quenlor::RunDiagrams(p, table.get(), nullptr) != kNoErr) {
            state.SkipWithError("the run failed");
            return;
        }
        located = 0;
        for (int i = 1; i <= kLocations; ++i) located += table->records[static_cast<std::size_t>(i)].values[1] > 0.0;
    }
    state.counters["located"] = located;
}
BENCHMARK(BM_AreaColumn)->Unit(benchmark::kMillisecond);

// The first `count` rings as the selected closed paths of an area calculation.
SelectedAreas SelectedAreasOf(const std::vector<std::vector<FloatPoint>>& rings, std::size_t count) {
    SelectedAreas selected;
    for (std::size_t r = 0; r < count; ++r) {
        AreaOutline outline;
        outline.firstPoint = selected.points.size();
        outline.pointCount = rings[r].size() + 1;
        for (const FloatPoint& q : rings[r]) selected.points.push_back(bench::Corner(q.x, q.y));
        selected.points.push_back(selected.points[outline.firstPoint]);
        selected.outlines.push_back(outline);
    }
    return selected;
}

// The search for the locations in the areas alone, beside GEOS: one prepared
// polygon per area asked for the locations in its box, the last area
// holding a location kept as ours keeps it.
void BM_AreaColumnLocations(benchmark::State& state) {
    const std::vector<FloatPoint> points = PagePoints(*MakeTable(1));
    const std::vector<std::vector<FloatPoint>> regions = MakeRegions(40, 25, 500);
    const SelectedAreas selected = SelectedAreasOf(regions, regions.size());
    const MeasuredAreas measured = MeasureSelectedAreas(selected, quenlor::AreaColumnPrecision(1));
    const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, measured, quenlor::AreaColumnPrecision(1));

    GEOSContextHandle_t geos = initGEOS_r(bench::QuietGeosNotice, bench::QuietGeosNotice);
    const std::vector<GEOSGeometry*> polygons = bench::GeosPolygons(geos, regions);
    std::vector<int32_t> theirs(points.size());
    const auto assign = [&] {
        std::fill(theirs.begin(), theirs.end(), -1);
        bench::ForPointsInPolygons(geos, polygons, points,
                            [&](std::size_t a, std::size_t i) { theirs[i] = static_cast<int32_t>(a); });
    };
    double geosSeconds = 0, oursSeconds = 0;
    quenlor::LocationAreas ours;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ours = quenlor::FindLocationAreas(measured, labels, points);
        const auto middle = std::chrono::steady_clock::now();
        assign();
        const auto end = std::chrono::steady_clock::now();
        oursSeconds += std::chrono::duration<double>(middle - start).count();
        geosSeconds += std::chrono::duration<double>(end - middle).count();
    }
    for (GEOSGeometry* polygon : polygons) GEOSGeom_destroy_r(geos, polygon);
    GEOS_finish_r(geos);
    const auto located = std::count_if(theirs.begin(), theirs.end(), [](int32_t a) { return a >= 0; });
    state.counters["located"] = static_cast<double>(located);
    state.counters["same"] = ours.areaOfLocation == theirs ? 1 : 0;
    state.counters["ours_ms"] = oursSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["geos_ms"] = geosSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["ours/geos"] = oursSeconds / geosSeconds;
}
BENCHMARK(BM_AreaColumnLocations)->Unit(benchmark::kMillisecond);

// The method as written on the first 20 areas: every location tested in
// every area by the angle sum; the time for all 1,000 areas is 50 times as
// long.
void BM_AreaColumnLocationsPlain(benchmark::State& state) {
    constexpr std::size_t kAreas = 20;
    const std::vector<FloatPoint> points = PagePoints(*MakeTable(1));
    const std::vector<std::vector<FloatPoint>> regions = MakeRegions(40, 25, 500);
    const SelectedAreas selected = SelectedAreasOf(regions, kAreas);
    const MeasuredAreas measured = MeasureSelectedAreas(selected, quenlor::AreaColumnPrecision(1));
    const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, measured, quenlor::AreaColumnPrecision(1));
    int64_t located = 0;
    for (auto _ : state) {
        located = 0;
        for (const AreaLabel& label : labels)
            for (const FloatPoint& q : points) located += InsideAreaLabel(measured, label, q.x, q.y) ? 1 : 0;
    }
    state.counters["areas"] = static_cast<double>(kAreas);
    state.counters["located"] = static_cast<double>(located);
}
BENCHMARK(BM_AreaColumnLocationsPlain)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
