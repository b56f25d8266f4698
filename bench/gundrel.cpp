// The area builder on generated line networks. A quad grid of 55 x 55
// cells (3,025 faces) whose sides are paths of two to four points, corners
// and inner points jittered, at depth 4: the filter in-process against the
// host library, and the noding and face walk beside GEOS's polygonize on the
// same lines, with the ratio ours/GEOS and whether both found the same faces
// (as vertex sets). On generated county-arc maps (junction-to-junction arcs
// of a county map, tests/modules/Gundrel/county_arcs.hpp) at 1, 4 and 16
// times 600 arcs and at about 3,000 arcs: the whole filter at depth 10
// beside GEOS making the lines and polygonizing them, in CPU time of the
// thread, and how many of GEOS's faces are ours too; the steps alone, and
// the count of places where lines meet away from their nodes. Networks that
// meet in many places at once, each at three sizes 4 x apart: lines from one
// point with their ends jittered beyond the node tolerance, one border
// digitised 8 times, and one border drawn as overlapping pieces; the whole
// filter beside GEOS polygonizing the lines as drawn.
#include "bench_support.hpp"
#include "gundrel.hpp"

#include "../tests/modules/Gundrel/county_arcs.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>
#include <geos_c.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using Lines_ = std::vector<std::vector<PathSegment>>;

constexpr int kCells = 55;

// The filter's parameters in these benchmarks: its defaults without a time
// limit, the areas going into the layer "Areas".
gundrel::AreaSearchParameters AreaParameters() {
    gundrel::AreaSearchParameters block{};
    gundrel::WriteDefaults(&block);
    block.maxSeconds = 1000;
    std::strcpy(block.layerName, "Areas");
    return block;
}

// A new document of the lines as selected paths, with the layer "Areas"
// above them, made the host's document; that layer.
host::Layer* LoadSelectedLines(host::Host& host, const Lines_& lines) {
    auto doc = std::make_unique<host::Document>();
    host::Layer* layer = doc->layers.front().get();
    host::Layer* target = doc->insertLayer(nullptr, kPlaceAboveAll, "Areas");
    for (const auto& line : lines) {
        host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
        art->segments = line;
        art->attrs = kArtSelected;
    }
    host.setDocument(std::move(doc));
    return target;
}

// GEOS polygonize on the lines as drawn (line strings through their anchors);
// the polygons, for the caller to destroy.
GEOSGeometry* GeosPolygonizeLines(GEOSContextHandle_t geos, const Lines_& lines) {
    std::vector<GEOSGeometry*> geometries;
    geometries.reserve(lines.size());
    for (const auto& line : lines) {
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(geos, static_cast<unsigned>(line.size()), 2);
        for (size_t i = 0; i < line.size(); ++i)
            GEOSCoordSeq_setXY_r(geos, sequence, static_cast<unsigned>(i), line[i].anchor.x, line[i].anchor.y);
        geometries.push_back(GEOSGeom_createLineString_r(geos, sequence));
    }
    GEOSGeometry* polygons = GEOSPolygonize_r(geos, geometries.data(), static_cast<unsigned>(geometries.size()));
    for (GEOSGeometry* g : geometries) GEOSGeom_destroy_r(geos, g);
    return polygons;
}

const std::vector<std::vector<PathSegment>>& Lines() {
    static const std::vector<std::vector<PathSegment>> lines = [] {
        bench::Sequence random(4242u);
        const auto jitter = [&] { return (random.next() - 0.5f) * 4.0f; };
        std::vector<std::vector<FloatPoint>> corner(kCells + 1, std::vector<FloatPoint>(kCells + 1));
        for (auto& column : corner)
            for (auto& p : column) p = {0, 0};
        for (int i = 0; i <= kCells; ++i)
            for (int j = 0; j <= kCells; ++j)
                corner[static_cast<size_t>(i)][static_cast<size_t>(j)] = {static_cast<float>(i) * 30.0f + jitter(),
                                                                           static_cast<float>(j) * 30.0f + jitter()};
        std::vector<std::vector<PathSegment>> out;
        const auto side = [&](FloatPoint a, FloatPoint b) {
            std::vector<PathSegment> s{bench::Corner(a.x, a.y)};
            const int inner = static_cast<int>(random.next(3));
            for (int k = 1; k <= inner; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(inner + 1);
                s.push_back(bench::Corner(a.x + (b.x - a.x) * t + jitter(), a.y + (b.y - a.y) * t + jitter()));
            }
            s.push_back(bench::Corner(b.x, b.y));
            return s;
        };
        for (int i = 0; i <= kCells; ++i)
            for (int j = 0; j <= kCells; ++j) {
                const FloatPoint a = corner[static_cast<size_t>(i)][static_cast<size_t>(j)];
                if (i < kCells) out.push_back(side(a, corner[static_cast<size_t>(i + 1)][static_cast<size_t>(j)]));
                if (j < kCells) out.push_back(side(a, corner[static_cast<size_t>(i)][static_cast<size_t>(j + 1)]));
            }
        return out;
    }();
    return lines;
}

using Face = std::set<std::pair<double, double>>;

// The outer rings of polygonize's polygons, as point sets.
std::multiset<Face> FacesOf(GEOSContextHandle_t geos, const GEOSGeometry* polygons) {
    std::multiset<Face> faces;
    for (int i = 0; i < GEOSGetNumGeometries_r(geos, polygons); ++i) {
        const GEOSGeometry* ring = GEOSGetExteriorRing_r(geos, GEOSGetGeometryN_r(geos, polygons, i));
        const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(geos, ring);
        unsigned size = 0;
        GEOSCoordSeq_getSize_r(geos, sequence, &size);
        Face f;
        for (unsigned k = 0; k < size; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(geos, sequence, k, &x, &y);
            f.insert({x, y});
        }
        faces.insert(std::move(f));
    }
    return faces;
}

std::multiset<Face> OurFaces(int64_t* fields = nullptr) {
    gundrel::Network network;
    for (const auto& line : Lines()) network.AddPath(nullptr, line);
    const gundrel::FieldSearchResult found = gundrel::FindFields(network, 4, gundrel::MaxCycles(4));
    std::multiset<Face> faces;
    for (const gundrel::Field& field : found.fields) {
        Face f;
        for (const PathSegment& s : field.rings.front()) f.insert({s.anchor.x, s.anchor.y});
        faces.insert(std::move(f));
    }
    if (fields != nullptr) *fields = static_cast<int64_t>(found.fields.size());
    return faces;
}

std::multiset<Face> GeosFaces(GEOSContextHandle_t geos) {
    GEOSGeometry* polygons = GeosPolygonizeLines(geos, Lines());
    std::multiset<Face> faces = FacesOf(geos, polygons);
    GEOSGeom_destroy_r(geos, polygons);
    return faces;
}

void BM_BuildAreas(benchmark::State& state) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    gundrel::RunCounts counts;
    gundrel::AreaSearchParameters block = AreaParameters();
    block.depth = 4;
    for (auto _ : state) {
        state.PauseTiming();
        LoadSelectedLines(host, Lines());
        state.ResumeTiming();
        gundrel::BuildAreas(block, nullptr, &counts);
    }
    state.counters["paths"] = static_cast<double>(counts.paths);
    state.counters["cycles"] = static_cast<double>(counts.cycles);
    state.counters["areas"] = static_cast<double>(counts.areas);
}
BENCHMARK(BM_BuildAreas)->Unit(benchmark::kMillisecond);

// Ours (network, noding, faces, outlines) beside GEOS's polygonize.
void BM_AreasBesideGeosPolygonize(benchmark::State& state) {
    GEOSContextHandle_t geos = GEOS_init_r();
    double ours = 0, theirs = 0;
    std::multiset<Face> a, b;
    int64_t fields = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        a = OurFaces(&fields);
        const auto t1 = std::chrono::steady_clock::now();
        b = GeosFaces(geos);
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours ms"] = ours / n;
    state.counters["GEOS ms"] = theirs / n;
    state.counters["ours/GEOS"] = ours / theirs;
    state.counters["fields"] = static_cast<double>(fields);
    state.counters["our faces"] = static_cast<double>(a.size());
    state.counters["GEOS faces"] = static_cast<double>(b.size());
    state.counters["same faces"] = a == b ? 1 : 0;
    if (a != b) {
        size_t shown = 0;
        for (const Face& f : a)
            if (b.count(f) == 0 && shown++ < 2) {
                std::printf("ours only:");
                for (const auto& [x, y] : f) std::printf(" %.9g,%.9g", x, y);
                std::printf("\n");
            }
        shown = 0;
        for (const Face& f : b)
            if (a.count(f) == 0 && shown++ < 2) {
                std::printf("GEOS only:");
                for (const auto& [x, y] : f) std::printf(" %.9g,%.9g", x, y);
                std::printf("\n");
            }
    }
    GEOS_finish_r(geos);
}
BENCHMARK(BM_AreasBesideGeosPolygonize)->Unit(benchmark::kMillisecond);

// ---- county-arc maps ------------------------------------------------------------

// Page faults of the thread so far: on a virtual machine each costs
// microseconds, so fresh memory is much of a run's time.
long ThreadFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const county::Map& CountyMap(int columns, int rows) {
    static std::map<std::pair<int, int>, county::Map> maps;
    auto it = maps.find({columns, rows});
    if (it == maps.end()) it = maps.emplace(std::pair{columns, rows}, county::Arcs(777u, columns, rows)).first;
    return it->second;
}

// GEOS's faces (their outer rings as vertex sets) and its time in CPU
// seconds, the lines made from the arcs' anchors included.
std::multiset<Face> GeosPolygonize(GEOSContextHandle_t geos, const county::Map& map, double* seconds) {
    const double t0 = ThreadSeconds();
    GEOSGeometry* polygons = GeosPolygonizeLines(geos, map.arcs);
    *seconds = ThreadSeconds() - t0;
    std::multiset<Face> faces = FacesOf(geos, polygons);
    GEOSGeom_destroy_r(geos, polygons);
    return faces;
}

// The whole filter at depth 10 on a county-arc map of columns x rows lattice
// cells, beside GEOS polygonize on the same arcs. Each side starts from a
// trimmed heap, as a run in a process of its own does (the side run second
// would otherwise reuse the pages the first one freed).
void BM_CountyArcsBesideGeos(benchmark::State& state) {
    const county::Map& map = CountyMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    GEOSContextHandle_t geos = GEOS_init_r();
    gundrel::RunCounts counts;
    const gundrel::AreaSearchParameters block = AreaParameters();
    double ours = 0, theirs = 0, ourFaults = 0, theirFaults = 0;
    std::multiset<Face> areas, faces;
    for (auto _ : state) {
        state.PauseTiming();
        host::Layer* target = LoadSelectedLines(host, map.arcs);
        malloc_trim(0);
        state.ResumeTiming();
        const double t0 = ThreadSeconds();
        const long f0 = ThreadFaults();
        gundrel::BuildAreas(block, nullptr, &counts);
        ours += ThreadSeconds() - t0;
        ourFaults += static_cast<double>(ThreadFaults() - f0);
        state.PauseTiming();
        areas.clear();
        host::Document::walkLayer(*target, [&](host::Art* a) {
            if (a->type != kPathArt) return;
            Face f;
            for (const PathSegment& s : a->segments) f.insert({s.anchor.x, s.anchor.y});
            areas.insert(std::move(f));
        });
        double seconds = 0;
        malloc_trim(0);
        const long g0 = ThreadFaults();
        faces = GeosPolygonize(geos, map, &seconds);
        theirs += seconds;
        theirFaults += static_cast<double>(ThreadFaults() - g0);
        state.ResumeTiming();
    }
    size_t shared = 0;
    for (const Face& f : faces) shared += areas.count(f) > 0 ? 1 : 0;
    const auto n = static_cast<double>(state.iterations());
    state.counters["arcs"] = static_cast<double>(map.arcs.size());
    state.counters["islands"] = map.islands;
    state.counters["fields"] = static_cast<double>(counts.cycles);
    state.counters["areas"] = static_cast<double>(counts.areas);
    state.counters["GEOS faces"] = static_cast<double>(faces.size());
    state.counters["GEOS faces ours too"] = static_cast<double>(shared);
    state.counters["ours cpu ms"] = ours / n * 1e3;
    state.counters["GEOS cpu ms"] = theirs / n * 1e3;
    state.counters["ours/GEOS"] = ours / theirs;
    state.counters["ours faults"] = ourFaults / n;
    state.counters["GEOS faults"] = theirFaults / n;
    GEOS_finish_r(geos);
}
// The steps of the operation alone at depth 10, in CPU time of the thread:
// the network, and the noding, faces, places and outlines.
void BM_CountyArcsSteps(benchmark::State& state) {
    const county::Map& map = CountyMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double network = 0, fields = 0;
    int64_t places = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        gundrel::Network net;
        for (const auto& arc : map.arcs) net.AddPath(nullptr, arc);
        const double t1 = ThreadSeconds();
        const gundrel::FieldSearchResult found = gundrel::FindFields(net, 10, gundrel::MaxCycles(10));
        const double t2 = ThreadSeconds();
        places = found.places;
        benchmark::DoNotOptimize(found.fields.data());
        network += t1 - t0, fields += t2 - t1;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["network ms"] = network / n * 1e3;
    state.counters["fields ms"] = fields / n * 1e3;
    state.counters["places off nodes"] = static_cast<double>(places);
}
BENCHMARK(BM_CountyArcsSteps)->Args({22, 22})->Args({44, 44})->Args({50, 50})->Args({88, 88})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The places where lines meet away from their nodes, through the grid of
// pieces, on county-arc maps at 1 x, 4 x and 16 x; and every pair of pieces
// (the tests' oracle) on the smallest.
void BM_MeetingsOffNodes(benchmark::State& state) {
    const county::Map& map = CountyMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    gundrel::Network net;
    for (const auto& arc : map.arcs) net.AddPath(nullptr, arc);
    int64_t places = 0;
    for (auto _ : state) places = gundrel::CountMeetingsOffNodes(net);
    state.counters["arcs"] = static_cast<double>(map.arcs.size());
    state.counters["places"] = static_cast<double>(places);
}
BENCHMARK(BM_MeetingsOffNodes)->Args({22, 22})->Args({44, 44})->Args({88, 88})->Unit(benchmark::kMillisecond);

// 1 x, 4 x, 16 x (about 600, 2,400 and 9,300 arcs) and about 3,000 arcs.
BENCHMARK(BM_CountyArcsBesideGeos)
    ->Args({22, 22})
    ->Args({44, 44})
    ->Args({88, 88})
    ->Args({50, 50})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// ---- lines that meet in many places -------------------------------------------

// n lines from (300, 300) out to a circle of 200, their first points jittered
// by up to 0.004 (beyond the node tolerance: they do not meet there).
Lines_ JitteredHub(int n) {
    bench::Sequence random(99u);
    Lines_ lines;
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        lines.push_back({bench::Corner(300 + (random.next() - 0.5f) * 0.008f, 300 + (random.next() - 0.5f) * 0.008f),
                         bench::Corner(static_cast<float>(300 + 200 * std::cos(a)), static_cast<float>(300 + 200 * std::sin(a)))});
    }
    return lines;
}

// One wavy border of n points digitised 8 times, each point within 0.004.
Lines_ BorderEightTimes(int n) {
    bench::Sequence random(7u);
    Lines_ lines;
    for (int copy = 0; copy < 8; ++copy) {
        std::vector<PathSegment> line;
        for (int k = 0; k < n; ++k) {
            const double x = 100 + 600.0 * k / (n - 1);
            line.push_back(bench::Corner(static_cast<float>(x + (random.next() - 0.5f) * 0.008f),
                                         static_cast<float>(300 + 40 * std::sin(x / 37) + (random.next() - 0.5f) * 0.008f)));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// One straight border drawn as n overlapping pieces of 50 pt, each starting
// about 1 pt after the one before.
Lines_ OverlappingPieces(int n) {
    bench::Sequence random(5u);
    Lines_ lines;
    for (int i = 0; i < n; ++i) {
        const float start = 100.0f + static_cast<float>(i) + (random.next() - 0.5f) * 0.7f;
        lines.push_back({bench::Corner(start, 200), bench::Corner(start + 50, 200)});
    }
    return lines;
}

// The whole filter at depth 10 beside GEOS polygonizing the same lines as
// drawn, in CPU time of the thread, each from a trimmed heap.
void RunBesideGeos(benchmark::State& state, const Lines_& lines) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    GEOSContextHandle_t geos = GEOS_init_r();
    gundrel::RunCounts counts;
    const gundrel::AreaSearchParameters block = AreaParameters();
    double ours = 0, theirs = 0;
    int faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadSelectedLines(host, lines);
        malloc_trim(0);
        state.ResumeTiming();
        const double t0 = ThreadSeconds();
        gundrel::BuildAreas(block, nullptr, &counts);
        ours += ThreadSeconds() - t0;
        state.PauseTiming();
        malloc_trim(0);
        const double g0 = ThreadSeconds();
        GEOSGeometry* polygons = GeosPolygonizeLines(geos, lines);
        faces = GEOSGetNumGeometries_r(geos, polygons);
        GEOSGeom_destroy_r(geos, polygons);
        theirs += ThreadSeconds() - g0;
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["areas"] = static_cast<double>(counts.areas);
    state.counters["places"] = static_cast<double>(counts.meetingsOffNodes);
    state.counters["estimate s"] = static_cast<double>(counts.estimate);
    state.counters["ours cpu ms"] = ours / n * 1e3;
    state.counters["GEOS cpu ms"] = theirs / n * 1e3;
    state.counters["ours/GEOS"] = ours / theirs;
    state.counters["GEOS faces"] = faces;
    GEOS_finish_r(geos);
}

void BM_JitteredHub(benchmark::State& state) { RunBesideGeos(state, JitteredHub(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_JitteredHub)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_BorderEightTimes(benchmark::State& state) { RunBesideGeos(state, BorderEightTimes(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_BorderEightTimes)->Arg(625)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_OverlappingPieces(benchmark::State& state) { RunBesideGeos(state, OverlappingPieces(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_OverlappingPieces)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
