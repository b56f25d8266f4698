// Generalize Buildings on generated groups. A group is buildings on a grid
// turned by 17 degrees, each turned a further -2 to +2 degrees, of 4 to 14
// corners (rectangles with stepped corners), shaken by up to 0.2 points.
//
// - BM_GeneralizeSelection: the filter's run on one group of 1,000
//   buildings (about 10,000 points) at each resolution, in-process against
//   the host library (reading, orientation, raster, figure, entry).
// - BM_MainOrientation: the orientation alone, indexed, up to 4,000,000
//   points (the operation's old capacity was 2,000,001);
//   BM_PairwiseOrientation: the same by summing every pair, on small groups.
// - BM_Coverage*: the raster count of the 1,000-building group at each
//   resolution: each building on the cells of its box (ours), every cell
//   against every building (the plain count, "klein" only), and GEOS's
//   prepared polygons asked for the same cells (the counter ours/geos).
#include "bench_support.hpp"
#include "geos_polygons.hpp"
#include "holmbrak.hpp"

#include <geometry/geometry.hpp>
#include <geometry/orientation.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using bench::Sequence;

struct Group {
    std::vector<FloatPoint> points;  // each ring closed by its first point again
    std::vector<holmbrak::BuildingRing> rings;
    FloatRect extent{1e15f, -1e15f, -1e15f, 1e15f};
};

// A uniform number from 0 to 1 of two draws (30 bits): map coordinates
// vary finely, and so should the generated ones.
double Fine(Sequence& random) {
    const double high = random.bits();
    return (high * 32768.0 + random.bits()) / (32768.0 * 32768.0);
}

Group MakeGroup(int buildings, uint32_t seed) {
    Sequence random(seed);
    Group g;
    const int columns = std::max(1, static_cast<int>(std::sqrt(buildings * 1.6)));
    const double grid = 17 * std::numbers::pi / 180;
    for (int b = 0; b < buildings; ++b) {
        const double gx = 30.0 * (b % columns), gy = 30.0 * (b / columns);
        const double x = gx * std::cos(grid) - gy * std::sin(grid), y = gx * std::sin(grid) + gy * std::cos(grid);
        const double own = grid + (Fine(random) - 0.5) * 4 * std::numbers::pi / 180;
        const double w = 12 + 12 * random.next(), h = 10 + 10 * random.next();
        const int steps = static_cast<int>(random.next(6));
        std::vector<std::pair<double, double>> local;
        const double cx[4] = {0, w, w, 0}, cy[4] = {0, 0, h, h};
        const double dx[4] = {1, -1, -1, 1}, dy[4] = {1, 1, -1, -1};
        for (int c = 0; c < 4; ++c) {
            const int here = steps > c ? (steps > c + 4 ? 2 : 1) : 0;  // up to two steps at one corner
            if (here == 0) {
                local.push_back({cx[c], cy[c]});
                continue;
            }
            const double s = 2 + 2 * random.next();
            if (c % 2 == 0) {
                local.push_back({cx[c], cy[c] + s * dy[c]});
                if (here == 2) {
                    local.push_back({cx[c] + s / 2 * dx[c], cy[c] + s * dy[c]});
                    local.push_back({cx[c] + s / 2 * dx[c], cy[c] + s / 2 * dy[c]});
                }
                local.push_back({cx[c] + s * dx[c], cy[c] + (here == 2 ? s / 2 : s) * dy[c]});
                local.push_back({cx[c] + s * dx[c], cy[c]});
            } else {
                local.push_back({cx[c] + s * dx[c], cy[c]});
                local.push_back({cx[c] + s * dx[c], cy[c] + s * dy[c]});
                local.push_back({cx[c], cy[c] + s * dy[c]});
            }
        }
        g.rings.push_back({g.points.size(), local.size() + 1});
        const std::size_t first = g.points.size();
        for (const auto& [u, v] : local) {
            const FloatPoint p{static_cast<float>(x + u * std::cos(own) - v * std::sin(own) + 0.4 * (Fine(random) - 0.5)),
                               static_cast<float>(y + u * std::sin(own) + v * std::cos(own) + 0.4 * (Fine(random) - 0.5))};
            g.points.push_back(p);
            g.extent.left = std::min(g.extent.left, p.x);
            g.extent.right = std::max(g.extent.right, p.x);
            g.extent.bottom = std::min(g.extent.bottom, p.y);
            g.extent.top = std::max(g.extent.top, p.y);
        }
        g.points.push_back(g.points[first]);
    }
    return g;
}

constexpr int kGroupBuildings = 1000;
constexpr uint32_t kSeed = 31u;
const char* const kResolutionNames[] = {"hoch", "mittel", "klein"};

void Load(host::Host& host, const Group& g) {
    auto doc = std::make_unique<host::Document>();
    doc->layers.front()->title = "Gebäude";
    doc->insertLayer(nullptr, kPlaceAboveAll, "Generalisiert");
    host::Art* root = doc->layerByTitle("Gebäude")->root.get();
    for (const holmbrak::BuildingRing& r : g.rings) {
        host::Art* art = doc->appendChild(root, kPathArt);
        for (std::size_t i = r.first; i + 1 < r.first + r.count; ++i)
            art->segments.push_back(bench::Corner(g.points[i].x, g.points[i].y));
        art->closed = true;
        art->attrs = kArtSelected;
    }
    host.setDocument(std::move(doc));
}

void BM_GeneralizeSelection(benchmark::State& state) {
    const Group g = MakeGroup(kGroupBuildings, kSeed);
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    holmbrak::HolmbrakParameters block{};
    holmbrak::WriteDefaults(&block);
    block.resolution = static_cast<int16_t>(state.range(0));
    block.kind = holmbrak::kCorner;
    std::strcpy(block.layerName, "Generalisiert");
    int32_t read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Load(host, g);
        state.ResumeTiming();
        holmbrak::GeneralizeSelection(block, &read);
    }
    state.SetLabel(kResolutionNames[state.range(0)]);
    state.counters["buildings"] = read;
    state.counters["points"] = static_cast<double>(g.points.size());
}
BENCHMARK(BM_GeneralizeSelection)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_MainOrientation(benchmark::State& state) {
    const Group g = MakeGroup(static_cast<int>(state.range(0)), kSeed);
    double theta = 0;
    for (auto _ : state) {
        theta = holmbrak::MainOrientation(g.points);
        benchmark::DoNotOptimize(theta);
    }
    state.counters["points"] = static_cast<double>(g.points.size());
    state.counters["theta"] = theta;
}
BENCHMARK(BM_MainOrientation)->Arg(1000)->Arg(200'000)->Arg(400'000)->Unit(benchmark::kMillisecond);

// Every pair of edges, as the orientation was first described.
void BM_PairwiseOrientation(benchmark::State& state) {
    const Group g = MakeGroup(static_cast<int>(state.range(0)), kSeed);
    const std::size_t edges = g.points.size() - 1;
    std::vector<double> d(edges);
    for (std::size_t i = 0; i < edges; ++i)
        d[i] = EdgeDirectionDegrees(g.points[i].x, g.points[i].y, g.points[i + 1].x, g.points[i + 1].y);
    double total = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < edges; ++i) total += DeviationSum(d, i);
        benchmark::DoNotOptimize(total);
    }
    state.counters["points"] = static_cast<double>(g.points.size());
}
BENCHMARK(BM_PairwiseOrientation)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The group turned into its orientation and its raster, as a run makes them.
struct Raster {
    std::vector<FloatPoint> turned;
    double originX = 1e15, originY = 1e15;
    holmbrak::RasterPlan plan;
};

Raster Prepare(const Group& g, int16_t resolution) {
    Raster r;
    const double theta = holmbrak::MainOrientation(g.points);
    r.turned = g.points;
    double maxX = -1e15, maxY = -1e15;
    for (FloatPoint& p : r.turned) {
        RotatePoint(p.x, p.y, p.x, p.y, g.extent.left, g.extent.bottom, -theta);
        r.originX = std::min<double>(r.originX, p.x);
        r.originY = std::min<double>(r.originY, p.y);
        maxX = std::max<double>(maxX, p.x);
        maxY = std::max<double>(maxY, p.y);
    }
    r.plan = holmbrak::PlanRaster(maxX - r.originX, maxY - r.originY, holmbrak::CellsPerPoint(resolution));
    return r;
}

void BM_CoverageIndexed(benchmark::State& state) {
    const Group g = MakeGroup(kGroupBuildings, kSeed);
    const Raster r = Prepare(g, static_cast<int16_t>(state.range(0)));
    int64_t covered = 0;
    for (auto _ : state) {
        covered = holmbrak::MeasureCoverage(r.plan, r.originX, r.originY, r.turned, g.rings).covered;
        benchmark::DoNotOptimize(covered);
    }
    state.SetLabel(kResolutionNames[state.range(0)]);
    state.counters["cells"] = static_cast<double>(r.plan.cells);
    state.counters["covered"] = static_cast<double>(covered);
}
BENCHMARK(BM_CoverageIndexed)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_CoveragePlain(benchmark::State& state) {
    const Group g = MakeGroup(kGroupBuildings, kSeed);
    const Raster r = Prepare(g, static_cast<int16_t>(state.range(0)));
    std::vector<std::vector<PathSegment>> rings;
    for (const holmbrak::BuildingRing& b : g.rings) {
        rings.emplace_back();
        for (std::size_t i = b.first; i < b.first + b.count; ++i)
            rings.back().push_back(PathSegment{r.turned[i], r.turned[i], r.turned[i], 1});
    }
    int64_t covered = 0;
    for (auto _ : state) {
        covered = 0;
        for (int32_t ix = 1; ix <= r.plan.nx - 2; ++ix)
            for (int32_t iy = 1; iy <= r.plan.ny - 2; ++iy) {
                const float x = holmbrak::CellCentre(r.originX, ix, r.plan.k);
                const float y = holmbrak::CellCentre(r.originY, iy, r.plan.k);
                uint32_t counter = 0;
                for (const std::vector<PathSegment>& ring : rings) counter += PointInRingSkipVertex(ring, x, y);
                covered += counter != 0;
            }
        benchmark::DoNotOptimize(covered);
    }
    state.SetLabel(kResolutionNames[state.range(0)]);
    state.counters["cells"] = static_cast<double>(r.plan.cells);
    state.counters["covered"] = static_cast<double>(covered);
}
BENCHMARK(BM_CoveragePlain)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// GEOS: one prepared polygon per building, asked for the centres of the
// cells in its box. Boundary points count differently (GEOS's contains
// leaves them out), so the covered count may differ slightly.
void BM_CoverageGeos(benchmark::State& state) {
    const Group g = MakeGroup(kGroupBuildings, kSeed);
    const Raster r = Prepare(g, static_cast<int16_t>(state.range(0)));
    GEOSContextHandle_t geos = initGEOS_r(bench::QuietGeosNotice, bench::QuietGeosNotice);
    std::vector<GEOSGeometry*> polygons;
    for (const holmbrak::BuildingRing& b : g.rings) {
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(geos, static_cast<unsigned>(b.count), 2);
        for (std::size_t i = 0; i < b.count; ++i)
            GEOSCoordSeq_setXY_r(geos, sequence, static_cast<unsigned>(i), r.turned[b.first + i].x,
                                 r.turned[b.first + i].y);
        polygons.push_back(GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, sequence), nullptr, 0));
    }
    const auto count = [&] {
        std::vector<uint32_t> counters(static_cast<std::size_t>(r.plan.cells), 0);
        for (GEOSGeometry* polygon : polygons) {
            const GEOSPreparedGeometry* prepared = GEOSPrepare_r(geos, polygon);
            const bench::GeosBox box = bench::GeosBoxOf(geos, polygon);
            for (int32_t ix = 1; ix <= r.plan.nx - 2; ++ix) {
                const float x = holmbrak::CellCentre(r.originX, ix, r.plan.k);
                if (x < box.x0 || x > box.x1) continue;
                for (int32_t iy = 1; iy <= r.plan.ny - 2; ++iy) {
                    const float y = holmbrak::CellCentre(r.originY, iy, r.plan.k);
                    if (y < box.y0 || y > box.y1) continue;
                    GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos, x, y);
                    if (GEOSPreparedContains_r(geos, prepared, point) == 1)
                        ++counters[static_cast<std::size_t>(ix) * r.plan.ny + iy];
                    GEOSGeom_destroy_r(geos, point);
                }
            }
            GEOSPreparedGeom_destroy_r(geos, prepared);
        }
        return static_cast<int64_t>(std::count_if(counters.begin(), counters.end(), [](uint32_t c) { return c != 0; }));
    };
    int64_t covered = 0;
    double geosSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        covered = count();
        geosSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(covered);
    }
    // Ours on the same raster, timed the same way.
    const auto start = std::chrono::steady_clock::now();
    int64_t ours = 0;
    const int64_t repeats = state.iterations();
    for (int64_t i = 0; i < repeats; ++i)
        ours = holmbrak::MeasureCoverage(r.plan, r.originX, r.originY, r.turned, g.rings).covered;
    const double oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (GEOSGeometry* polygon : polygons) GEOSGeom_destroy_r(geos, polygon);
    GEOS_finish_r(geos);
    state.SetLabel(kResolutionNames[state.range(0)]);
    state.counters["covered"] = static_cast<double>(covered);
    state.counters["ours_covered"] = static_cast<double>(ours);
    state.counters["ours/geos"] = oursSeconds / geosSeconds;
}
BENCHMARK(BM_CoverageGeos)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
