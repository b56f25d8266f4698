// Classes in the triangle at the size of a whole statistic file, in-process:
// 9,998 locations of three values placed in a triangle of 300 points side,
// then assigned to 20 selected class areas that tile the triangle's box
// (a 5 x 4 grid whose shared borders are noisy polylines, 400 anchors per
// area).
// - BM_TriangleAssign: the whole assigning run (reading the areas, the
//   prepared rings, the check and the entry).
// - BM_TriangleAssignPlain: the same assignment by PointInClosedPolygon for
//   every location in every area (the plain method, same classes).
// - BM_TriangleAssignGeos: GEOS's prepared contains assigning the same
//   locations (the last area holding a location wins, as in the run), with
//   the ratio ours/geos and the number of locations both assign alike.
#include "area_sheet.hpp"
#include "bench_support.hpp"
#include "diagram_builders.hpp"
#include "geos_polygons.hpp"
#include "quenlor_bench_table.hpp"
#include "statistic_reader.hpp"
#include "triangle_classes.hpp"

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
#include <memory>
#include <vector>

namespace {

using quenlorbench::kLocations;
constexpr int kColumns = 5, kRows = 4;
constexpr int kPiecesPerSide = 4;  // noisy pieces between two grid corners
constexpr float kX0 = 100.0f, kY0 = 200.0f, kSide = 300.0f;

std::unique_ptr<quenlor::LocationTable> MakeTable() {
    bench::Sequence random(1848);
    std::vector<quenlor::LocationRecord> rows(kLocations);
    for (int i = 0; i < kLocations; ++i) {
        quenlor::LocationRecord& r = rows[static_cast<std::size_t>(i)];
        r.lineNumber = i + 1;
        std::snprintf(r.name, sizeof r.name, "Ort %d", i + 1);
        for (int v = 0; v < 3; ++v) {
            r.values[v] = random.bits() % 1000;
            r.total += r.values[v];
        }
        r.values[2] += 1.0;
        r.total += 1.0;
    }
    return quenlorbench::TableOf(rows, 3);
}

// The class areas: cell (i, j) of the grid over the triangle's box, its
// borders shared with its neighbours.
std::vector<std::vector<FloatPoint>> MakeAreas() {
    bench::Sequence random(31);
    const float height = kSide * std::sin(static_cast<float>(M_PI / 3));
    auto corner = [&](int i, int j) {
        return FloatPoint{kX0 + kSide * static_cast<float>(i) / kColumns, kY0 + height * static_cast<float>(j) / kRows};
    };
    // A border from corner a to corner b: its corners' points and the noisy
    // pieces between them, without b.
    auto border = [&](FloatPoint a, FloatPoint b) {
        std::vector<FloatPoint> points;
        for (int k = 0; k < kPiecesPerSide; ++k) {
            const float t0 = static_cast<float>(k) / kPiecesPerSide, t1 = static_cast<float>(k + 1) / kPiecesPerSide;
            const FloatPoint from{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0};
            const FloatPoint to{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
            points.push_back(from);
            const std::vector<FloatPoint> piece = bench::SheetBorder(random, from, to);
            points.insert(points.end(), piece.begin(), piece.end());
        }
        return points;
    };
    std::vector<std::vector<FloatPoint>> horizontal, vertical;  // (i, j) to (i + 1, j) and (i, j) to (i, j + 1)
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j <= kRows; ++j) horizontal.push_back(border(corner(i, j), corner(i + 1, j)));
    for (int i = 0; i <= kColumns; ++i)
        for (int j = 0; j < kRows; ++j) vertical.push_back(border(corner(i, j), corner(i, j + 1)));
    auto reversedWithEnd = [](const std::vector<FloatPoint>& points, FloatPoint end) {
        std::vector<FloatPoint> r{end};
        r.insert(r.end(), points.rbegin(), points.rend() - 1);
        return r;
    };
    std::vector<std::vector<FloatPoint>> areas;
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            std::vector<FloatPoint>& ring = areas.emplace_back();
            const auto& bottom = horizontal[static_cast<std::size_t>(i * (kRows + 1) + j)];
            const auto& right = vertical[static_cast<std::size_t>((i + 1) * kRows + j)];
            const auto top = reversedWithEnd(horizontal[static_cast<std::size_t>(i * (kRows + 1) + j + 1)],
                                             corner(i + 1, j + 1));
            const auto left = reversedWithEnd(vertical[static_cast<std::size_t>(i * kRows + j)], corner(i, j + 1));
            for (const auto* side : {&bottom, &right, &top, &left}) ring.insert(ring.end(), side->begin(), side->end());
        }
    return areas;
}

// A document with the triangle's frame selected, the symbols placed by a
// create run, and the areas selected on "VRO triangle areas".
struct TriangleSheet {
    host::Host host;
    std::unique_ptr<quenlor::LocationTable> table = MakeTable();
    std::vector<std::vector<FloatPoint>> areas = MakeAreas();
    quenlor::DiagramParameters p{};
    quenlor::TriangleStore store{nullptr, 0};

    TriangleSheet() {
        quenlor::WriteDiagramDefaults(&p);
        p.diagramType = 13;
        host.setDocument(std::make_unique<host::Document>());
        host::Document& doc = *host.document();
        host::Layer* triangle = doc.insertLayer(nullptr, kPlaceAboveAll, quenlor::kTriangleLayerTitle);
        host::Art* frame = doc.newArt(kPathArt, kPlaceInsideOnTop, triangle->root.get());
        for (const FloatPoint q : {FloatPoint{kX0, kY0}, FloatPoint{kX0 + kSide, kY0}})
            frame->segments.push_back(bench::Corner(q.x, q.y));
        frame->name = quenlor::kTriangleFrameName;
        host::Document::setSelected(frame, true);
        doc.currentLayer = doc.insertLayer(nullptr, kPlaceAboveAll, "VRO diagrams");
        Run(0);
        host::Layer* layer = doc.layerByTitle(quenlor::kTriangleAreasLayerTitle);
        // Drawn last to first, so that the selection numbers them in order.
        for (auto area = areas.rbegin(); area != areas.rend(); ++area) {
            host::Art* path = doc.newArt(kPathArt, kPlaceInsideOnTop, layer->root.get());
            for (const FloatPoint& q : *area) path->segments.push_back(bench::Corner(q.x, q.y));
            path->closed = true;
            host::Document::setSelected(path, true);
        }
    }
    ~TriangleSheet() { quenlor::ReleaseTriangleStore(store); }

    bool Run(int32_t mode) {
        bench::SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
        p.triangleMode = mode;
        quenlor::TriangleRun run{store, 1, 0};
        const ErrorCode err = quenlor::RunTriangleClasses(quenlor::DiagramRequest{p, *table, nullptr, nullptr}, run);
        if (run.madeToken != 0) p.trianglePositionTable = run.madeToken;
        return err == kNoErr && store.copy != nullptr;
    }
    FloatPoint Position(int j) const {
        const quenlor::LocationRecord& r = store.copy->records[static_cast<std::size_t>(j)];
        return {r.x, r.y};
    }
    int64_t Assigned() const {
        int64_t assigned = 0;
        for (int j = 1; j <= kLocations; ++j)
            assigned += store.copy->records[static_cast<std::size_t>(j)].values[0] > 0;
        return assigned;
    }
};

void BM_TriangleAssign(benchmark::State& state) {
    TriangleSheet sheet;
    for (auto _ : state) {
        if (!sheet.Run(1)) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    state.counters["assigned"] = static_cast<double>(sheet.Assigned());
}
BENCHMARK(BM_TriangleAssign)->Unit(benchmark::kMillisecond);

void BM_TriangleAssignPlain(benchmark::State& state) {
    TriangleSheet sheet;
    sheet.Run(1);
    int64_t same = 0;
    for (auto _ : state) {
        std::vector<int32_t> classes(kLocations + 1, 0);
        for (std::size_t k = 0; k < sheet.areas.size(); ++k) {
            std::vector<FloatPoint> ring = sheet.areas[k];
            ring.push_back(ring.front());
            const auto n = static_cast<int32_t>(sheet.areas[k].size());
            for (int j = 1; j <= kLocations; ++j) {
                const FloatPoint q = sheet.Position(j);
                if (PointInClosedPolygon(ring, n, q.x, q.y) == 1)
                    classes[static_cast<std::size_t>(j)] = static_cast<int32_t>(k) + 1;
            }
        }
        same = 0;
        for (int j = 1; j <= kLocations; ++j)
            same += sheet.store.copy->records[static_cast<std::size_t>(j)].values[0] ==
                    classes[static_cast<std::size_t>(j)];
    }
    state.counters["same"] = static_cast<double>(same);
}
BENCHMARK(BM_TriangleAssignPlain)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TriangleAssignGeos(benchmark::State& state) {
    TriangleSheet sheet;
    GEOSContextHandle_t geos = initGEOS_r(bench::QuietGeosNotice, bench::QuietGeosNotice);
    const std::vector<GEOSGeometry*> polygons = bench::GeosPolygons(geos, sheet.areas);
    // The locations as the run leaves them, read where they are stored.
    struct Positions {
        const TriangleSheet& sheet;
        std::size_t size() const { return kLocations; }
        FloatPoint operator[](std::size_t i) const { return sheet.Position(static_cast<int>(i) + 1); }
    };
    std::vector<int32_t> classes(kLocations + 1, 0);
    const auto assign = [&] {
        std::fill(classes.begin(), classes.end(), 0);
        bench::ForPointsInPolygons(geos, polygons, Positions{sheet}, [&](std::size_t k, std::size_t i) {
            classes[i + 1] = static_cast<int32_t>(k) + 1;
        });
    };
    double geosSeconds = 0, oursSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        assign();
        const auto middle = std::chrono::steady_clock::now();
        if (!sheet.Run(1)) {
            state.SkipWithError("the run failed");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        geosSeconds += std::chrono::duration<double>(middle - start).count();
        oursSeconds += std::chrono::duration<double>(end - middle).count();
    }
    int64_t same = 0;
    for (int j = 1; j <= kLocations; ++j)
        same +=
            sheet.store.copy->records[static_cast<std::size_t>(j)].values[0] == classes[static_cast<std::size_t>(j)];
    for (GEOSGeometry* polygon : polygons) GEOSGeom_destroy_r(geos, polygon);
    GEOS_finish_r(geos);
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursSeconds * 1000 / n;
    state.counters["geos_ms"] = geosSeconds * 1000 / n;
    state.counters["ours/geos"] = oursSeconds / geosSeconds;
    state.counters["assigned"] = static_cast<double>(sheet.Assigned());
    state.counters["same"] = static_cast<double>(same);
}
BENCHMARK(BM_TriangleAssignGeos)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
