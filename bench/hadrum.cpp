// Point Cluster on a generated map sheet of 600 × 600 mm at a distance of
// 2 mm: 100,000 points in 1,000 clusters (object type 0) and 10,000 building
// footprints in 100 settlements (type 1), each run as the whole operation
// in-process against the host library (reading the selection, the grid, the
// edges, assembly, generalisation, smoothing and writing the outlines).
//
// GEOS does comparable jobs on the same input, with results that differ by
// design (its geometry is exact, ours a grid of d / 15 with tidying and
// generalisation):
// - the union of the discs of radius d / 2 around the points (GEOSBuffer,
//   8 segments per quarter circle, then GEOSUnaryUnion): the same area;
// - GEOSConcaveHull (ratio 0.3, no holes) of each cluster the run found
//   (single linkage at d), another way to outline a cluster;
// - the union of the footprints' boxes widened by d / 2 (mitred buffers,
//   GEOSUnaryUnion): the same area as type 1.
// The program prints our time over GEOS's after the table.
//
// BM_NodeSearch compares assembly's indexed node search with the plain one
// (each end against the ends of every later edge) on a tenth of the clusters.
//
// BM_PointClusterPage and BM_AssemblyPage fill the same sheet with 1, 4 and
// 16 times 40,000 points in clusters of 100 (the whole run; assembly alone),
// for the growth with the input.
#include "bench_support.hpp"
#include "assembly.hpp"
#include "hadrum.hpp"
#include "plain_nodes.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr double kMm = 2.834647;
constexpr double kSheet = 600 * kMm;
constexpr double kDistance = 2 * kMm;
constexpr int kClusters = 1000, kPointsPerCluster = 100;
constexpr int kSettlements = 100, kBuildingsPerSettlement = 100;

using bench::Sequence;

// A normal deviate from the sequence (Box-Muller).
double Normal(Sequence& random) {
    const double u = std::max(static_cast<double>(random.next()), 1e-6), v = random.next();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.14159265358979 * v);
}

// Clusters with a spread of 1.5 mm around random centres.
std::vector<FloatPoint> Points(int clusters = kClusters, uint32_t seed = 20240611u) {
    Sequence random(seed);
    std::vector<FloatPoint> points;
    for (int c = 0; c < clusters; ++c) {
        const double cx = 10 * kMm + random.next() * (kSheet - 20 * kMm);
        const double cy = 10 * kMm + random.next() * (kSheet - 20 * kMm);
        for (int k = 0; k < kPointsPerCluster; ++k)
            points.push_back({static_cast<float>(cx + Normal(random) * 1.5 * kMm),
                              static_cast<float>(cy + Normal(random) * 1.5 * kMm)});
    }
    return points;
}

// Footprints of 0.4 to 1.2 mm (10 to 30 m at 1:25,000) spread by 2.5 mm.
std::vector<FloatRect> Buildings() {
    Sequence random(4242u);
    std::vector<FloatRect> boxes;
    for (int s = 0; s < kSettlements; ++s) {
        const double cx = 15 * kMm + random.next() * (kSheet - 30 * kMm);
        const double cy = 15 * kMm + random.next() * (kSheet - 30 * kMm);
        for (int k = 0; k < kBuildingsPerSettlement; ++k) {
            const double x = cx + Normal(random) * 2.5 * kMm, y = cy + Normal(random) * 2.5 * kMm;
            const double w = (0.4 + 0.8 * random.next()) * kMm, h = (0.4 + 0.8 * random.next()) * kMm;
            boxes.push_back({static_cast<float>(x), static_cast<float>(y + h), static_cast<float>(x + w),
                             static_cast<float>(y)});
        }
    }
    return boxes;
}

// A document with the objects as selected closed four-anchor paths on one
// layer and an empty output layer "Cluster".
std::unique_ptr<host::Document> Sheet(const std::vector<FloatRect>& objects) {
    auto doc = std::make_unique<host::Document>();
    host::Layer* layer = doc->layers.front().get();
    layer->title = "Objekte";
    doc->insertLayer(layer, kPlaceAbove, "Cluster");
    for (const FloatRect& b : objects) {
        host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
        art->closed = true;
        art->attrs = kArtSelected;
        art->segments = {bench::Corner(b.left, b.bottom), bench::Corner(b.right, b.bottom),
                         bench::Corner(b.right, b.top), bench::Corner(b.left, b.top)};
    }
    return doc;
}

std::vector<FloatRect> AsDots(const std::vector<FloatPoint>& points) {
    std::vector<FloatRect> dots;
    for (const FloatPoint& p : points) dots.push_back({p.x - 0.3f, p.y + 0.3f, p.x + 0.3f, p.y - 0.3f});
    return dots;
}

// The fastest time of each benchmark, for the ratios.
std::map<std::string, double> gSeconds;

void Record(const char* name, double seconds) {
    auto [it, fresh] = gSeconds.try_emplace(name, seconds);
    if (!fresh) it->second = std::min(it->second, seconds);
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RunOperation(benchmark::State& state, const std::vector<FloatRect>& objects, int16_t type, const char* name) {
    hadrum::ClusterParameters parameters{};
    hadrum::WriteDefaults(&parameters);
    parameters.objectType = type;
    std::strcpy(parameters.outputLayerTitle, "Cluster");
    hadrum::RunSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        host::Host host;
        host.setDocument(Sheet(objects));
        bench::SuiteScope suites(host, shell::kStandardSuiteTable);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const ErrorCode result = hadrum::RunPointCluster(parameters, &summary);
        Record(name, Seconds(start));
        state.PauseTiming();
        if (result != kNoErr) state.SkipWithError("the run failed");
        state.ResumeTiming();
    }
    state.counters["objects"] = summary.objects;
    state.counters["edges"] = summary.edges;
    state.counters["outlines"] = summary.outlines;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}

void BM_PointCluster(benchmark::State& state) {
    static const std::vector<FloatRect> dots = AsDots(Points());
    RunOperation(state, dots, hadrum::kPointObjects, "points");
}
BENCHMARK(BM_PointCluster)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildingOutlines(benchmark::State& state) {
    static const std::vector<FloatRect> buildings = Buildings();
    RunOperation(state, buildings, hadrum::kBoxObjects, "buildings");
}
BENCHMARK(BM_BuildingOutlines)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- GEOS ----------------------------------------------------------------------------

void GeosMessage(const char*, ...) {}

struct Geos {
    Geos() { initGEOS(GeosMessage, GeosMessage); }
    ~Geos() { finishGEOS(); }
};

double UnionArea(std::vector<GEOSGeometry*>& parts) {
    GEOSGeometry* all = GEOSGeom_createCollection(GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                  static_cast<unsigned>(parts.size()));
    GEOSGeometry* merged = GEOSUnaryUnion(all);
    double area = 0;
    GEOSArea(merged, &area);
    GEOSGeom_destroy(merged);
    GEOSGeom_destroy(all);
    return area;
}

void BM_GeosDiscUnion(benchmark::State& state) {
    static const std::vector<FloatPoint> points = Points();
    Geos geos;
    double area = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<GEOSGeometry*> discs;
        for (const FloatPoint& p : points) {
            GEOSGeometry* point = GEOSGeom_createPointFromXY(p.x, p.y);
            discs.push_back(GEOSBuffer(point, kDistance / 2, 8));
            GEOSGeom_destroy(point);
        }
        area = UnionArea(discs);
        Record("disc union", Seconds(start));
    }
    state.counters["area_mm2"] = area / (kMm * kMm);
}
BENCHMARK(BM_GeosDiscUnion)->Unit(benchmark::kMillisecond)->Iterations(3);

// The clusters the run finds: single linkage at d through a grid of d.
std::vector<std::vector<int>> Clusters(const std::vector<FloatPoint>& points) {
    std::vector<int> parent(points.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    std::map<std::pair<int, int>, std::vector<int>> grid;
    const auto cell = [](float v) { return static_cast<int>(std::floor(v / kDistance)); };
    for (int k = 0; k < static_cast<int>(points.size()); ++k) grid[{cell(points[k].x), cell(points[k].y)}].push_back(k);
    for (int k = 0; k < static_cast<int>(points.size()); ++k)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const auto it = grid.find({cell(points[k].x) + dx, cell(points[k].y) + dy});
                if (it == grid.end()) continue;
                for (int m : it->second)
                    if (m > k && std::hypot(points[k].x - points[m].x, points[k].y - points[m].y) < kDistance)
                        parent[find(k)] = find(m);
            }
    std::map<int, std::vector<int>> groups;
    for (int k = 0; k < static_cast<int>(points.size()); ++k) groups[find(k)].push_back(k);
    std::vector<std::vector<int>> clusters;
    for (auto& [root, members] : groups) clusters.push_back(std::move(members));
    return clusters;
}

void BM_GeosConcaveHulls(benchmark::State& state) {
    static const std::vector<FloatPoint> points = Points();
    static const std::vector<std::vector<int>> clusters = Clusters(points);
    Geos geos;
    int hulls = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        hulls = 0;
        for (const std::vector<int>& members : clusters) {
            if (members.size() < 3) continue;
            std::vector<GEOSGeometry*> pts;
            for (int m : members) pts.push_back(GEOSGeom_createPointFromXY(points[m].x, points[m].y));
            GEOSGeometry* multi =
                GEOSGeom_createCollection(GEOS_MULTIPOINT, pts.data(), static_cast<unsigned>(pts.size()));
            GEOSGeometry* hull = GEOSConcaveHull(multi, 0.3, 0);
            hulls += hull != nullptr;
            GEOSGeom_destroy(hull);
            GEOSGeom_destroy(multi);
        }
        Record("concave hulls", Seconds(start));
    }
    state.counters["hulls"] = hulls;
}
BENCHMARK(BM_GeosConcaveHulls)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GeosWidenedBoxUnion(benchmark::State& state) {
    static const std::vector<FloatRect> buildings = Buildings();
    Geos geos;
    double area = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<GEOSGeometry*> boxes;
        for (const FloatRect& b : buildings) {
            GEOSGeometry* box = GEOSGeom_createRectangle(b.left, b.bottom, b.right, b.top);
            boxes.push_back(GEOSBufferWithStyle(box, kDistance / 2, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 5));
            GEOSGeom_destroy(box);
        }
        area = UnionArea(boxes);
        Record("widened box union", Seconds(start));
    }
    state.counters["area_mm2"] = area / (kMm * kMm);
}
BENCHMARK(BM_GeosWidenedBoxUnion)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the node search --------------------------------------------------------------------

void BM_NodeSearch(benchmark::State& state) {
    static const std::vector<hadrum::Edge> edges = [] {
        std::vector<FloatPoint> points = Points();
        points.resize(points.size() / 10);
        hadrum::ObjectSet set;
        set.distance = kDistance;
        for (const FloatRect& r : AsDots(points)) {
            const PathSegment a = bench::Corner(r.left, r.bottom);
            set.AddPath(r, true, std::span<const PathSegment>(&a, 1));
        }
        hadrum::GridFrame frame;
        hadrum::FrameFor(set, frame);
        hadrum::ClusterGrid grid(frame);
        hadrum::DrawObjects(set, grid);
        hadrum::CloseDiagonals(grid);
        hadrum::FillGaps(grid);
        return hadrum::TraceEdges(grid);
    }();
    const bool plain = state.range(0) != 0;
    std::size_t nodes = 0;
    for (auto _ : state) nodes = (plain ? clustertest::PlainNodes(edges) : hadrum::BuildNodes(edges)).nodes.size();
    state.counters["edges"] = static_cast<double>(edges.size());
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetLabel(plain ? "every later edge" : "indexed");
}
BENCHMARK(BM_NodeSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- one page filling up ------------------------------------------------------------------

// range(0) × 40,000 points in clusters of 100 on the one sheet: the clusters
// merge into ever larger outlines with many holes, and the centre count
// tests every centre in an outline's box against the outline.
std::vector<FloatRect> PagePoints(int scale) { return AsDots(Points(400 * scale, 77u + static_cast<uint32_t>(scale))); }

void BM_PointClusterPage(benchmark::State& state) {
    const std::vector<FloatRect> dots = PagePoints(static_cast<int>(state.range(0)));
    RunOperation(state, dots, hadrum::kPointObjects, "page");
}
BENCHMARK(BM_PointClusterPage)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

// The assembly of the same runs alone: joining the edges, counting the
// centres in every ring and finding the rings around the holes.
void BM_AssemblyPage(benchmark::State& state) {
    const std::vector<FloatRect> dots = PagePoints(static_cast<int>(state.range(0)));
    hadrum::ObjectSet set;
    set.distance = kDistance;
    for (const FloatRect& r : dots) {
        const PathSegment a = bench::Corner(r.left, r.bottom);
        set.AddPath(r, true, std::span<const PathSegment>(&a, 1));
    }
    hadrum::GridFrame frame;
    hadrum::FrameFor(set, frame);
    std::vector<hadrum::Edge> edges;
    {
        hadrum::ClusterGrid grid(frame);
        hadrum::DrawObjects(set, grid);
        hadrum::CloseDiagonals(grid);
        hadrum::FillGaps(grid);
        edges = hadrum::TraceEdges(grid);
    }
    std::size_t outlines = 0;
    for (auto _ : state) outlines = hadrum::AssembleOutlines(edges, set.records, 3).outlines.size();
    state.counters["points"] = static_cast<double>(dots.size());
    state.counters["edges"] = static_cast<double>(edges.size());
    state.counters["outlines"] = static_cast<double>(outlines);
}
BENCHMARK(BM_AssemblyPage)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ratio = [](const char* ours, const char* theirs) {
        if (gSeconds.count(ours) && gSeconds.count(theirs))
            std::printf("ours / GEOS, %s / %s: %.2f\n", ours, theirs, gSeconds[ours] / gSeconds[theirs]);
    };
    ratio("points", "disc union");
    ratio("points", "concave hulls");
    ratio("buildings", "widened box union");
    return 0;
}
