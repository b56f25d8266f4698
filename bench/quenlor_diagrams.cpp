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
#include "bench_support.hpp"
#include "diagram_builders.hpp"
#include "quenlor_run.hpp"
#include "regionalisation.hpp"
#include "statistic_reader.hpp"

#include <geometry/geometry.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLocations = 9998;
constexpr double kK = 2.834645748138428;
constexpr int kColumns = 20, kRows = 15;  // 300 regions
constexpr int kRegionAnchors = 1000;
constexpr double kCell = 50.0;  // mm

// Locations spread over 1,000 x 750 mm, totals from 10 to about 33,000.
std::unique_ptr<quenlor::LocationTable> MakeTable(int values) {
    bench::Sequence random(1848);
    auto table = std::make_unique<quenlor::LocationTable>();
    table->records.resize(kLocations + 1);
    std::vector<double> totals;
    std::vector<quenlor::LocationRecord> rows(kLocations);
    for (int i = 0; i < kLocations; ++i) {
        quenlor::LocationRecord& r = rows[static_cast<std::size_t>(i)];
        r.lineNumber = i + 1;
        r.x = static_cast<float>(random.next() * kColumns * kCell);
        r.y = static_cast<float>(random.next() * kRows * kCell);
        std::snprintf(r.name, sizeof r.name, "Gemeinde %d", i + 1);
        for (int v = 0; v < values; ++v) {
            r.values[v] = 1.0 + random.bits() % 4096;
            r.total += r.values[v];
        }
        totals.push_back(r.total);
    }
    const std::vector<std::size_t> order = quenlor::OrderByTotal(totals);
    double largest = -1e300, smallest = 1e300;
    for (int i = 0; i < kLocations; ++i) {
        table->records[static_cast<std::size_t>(i) + 1] = rows[order[static_cast<std::size_t>(i)]];
        largest = std::max(largest, totals[static_cast<std::size_t>(i)]);
        smallest = std::min(smallest, totals[static_cast<std::size_t>(i)]);
    }
    quenlor::LocationTableHeader& h = table->header();
    h.x = static_cast<float>(values);
    h.y = static_cast<float>(kLocations);
    h.total = quenlor::kHeaderMark;
    h.values[quenlor::kHeaderLargestTotal] = largest;
    h.values[quenlor::kHeaderSmallestTotal] = smallest;
    return table;
}

quenlor::DiagramParameters Parameters(int16_t type) {
    quenlor::DiagramParameters p{};
    quenlor::WriteDiagramDefaults(&p);
    p.diagramType = type;
    p.mapScale = 1000.0;
    p.units = 1000.0;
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
    const auto table = MakeTable(8);
    bench::TimeDiagramRuns(state, Parameters(1), *table, [] { return std::make_unique<host::Document>(); });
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

void NoticeHandler(const char*, ...) {}

// GEOS: one prepared polygon per region, asked for the locations in its box;
// the grid's columns, rows and anchors as arguments.
void BM_RegionMembersGeos(benchmark::State& state) {
    const std::vector<FloatPoint> points = PagePoints(*MakeTable(1));
    const std::vector<std::vector<FloatPoint>> regions = MakeRegions(
        static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    GEOSContextHandle_t geos = initGEOS_r(NoticeHandler, NoticeHandler);
    std::vector<GEOSGeometry*> polygons;
    for (const std::vector<FloatPoint>& ring : regions) {
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(geos, static_cast<unsigned>(ring.size() + 1), 2);
        for (std::size_t i = 0; i <= ring.size(); ++i) {
            const FloatPoint& q = ring[i % ring.size()];
            GEOSCoordSeq_setXY_r(geos, sequence, static_cast<unsigned>(i), q.x, q.y);
        }
        polygons.push_back(GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, sequence), nullptr, 0));
    }
    const auto count = [&] {
        int64_t inside = 0;
        for (GEOSGeometry* polygon : polygons) {
            const GEOSPreparedGeometry* prepared = GEOSPrepare_r(geos, polygon);
            double x0, y0, x1, y1;
            GEOSGeom_getXMin_r(geos, polygon, &x0);
            GEOSGeom_getYMin_r(geos, polygon, &y0);
            GEOSGeom_getXMax_r(geos, polygon, &x1);
            GEOSGeom_getYMax_r(geos, polygon, &y1);
            for (const FloatPoint& q : points) {
                if (q.x < x0 || q.x > x1 || q.y < y0 || q.y > y1) continue;
                GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos, q.x, q.y);
                inside += GEOSPreparedContains_r(geos, prepared, point) == 1 ? 1 : 0;
                GEOSGeom_destroy_r(geos, point);
            }
            GEOSPreparedGeom_destroy_r(geos, prepared);
        }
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

}  // namespace

BENCHMARK_MAIN();
