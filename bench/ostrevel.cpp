// Select Inside Areas on a generated map sheet: 200 areas of 1,000 vertices
// each and 10,000 candidate paths, run in-process against the host library.
// The reference benchmark tests every anchor against every area, which is
// what the operation's result is defined by; the module reaches the same
// selection with an index of the areas' boxes and rings prepared for point
// tests.
//
// The large map: 3,000 areas of 500 vertices and 100,000 candidate paths of
// six anchors, the whole operation in-process, and the point tests alone
// beside GEOS's prepared polygons (an STR tree of the areas' envelopes, then
// prepared contains), timed in one run: ours/GEOS is printed. Points on an
// area's outline count differently in GEOS; the counts are printed too.
#include "bench_support.hpp"
#include "geos_polygons.hpp"
#include "ostrevel.hpp"

#include <geometry/geometry.hpp>
#include <geometry/ring_index.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <algorithm>
#include <vector>

namespace {

// A map: areas in a grid of cells, candidates scattered over it.
struct MapSize {
    int areasX, areasY, vertices, candidates;
};
constexpr MapSize kSheet{20, 10, 1000, 10000};
constexpr MapSize kLarge{60, 50, 500, 100000};
constexpr int kAnchors = 6;
constexpr float kCell = 100.0f;

using bench::Corner;
using bench::Sequence;

// The map's generator seed.
constexpr uint32_t kSeed = 12345u;

void BuildSheet(host::Document& doc, std::vector<std::vector<PathSegment>>* areasOut,
                std::vector<std::vector<PathSegment>>* candidatesOut, const MapSize& size = kSheet) {
    const int kAreasX = size.areasX, kAreasY = size.areasY, kVertices = size.vertices, kCandidates = size.candidates;
    host::Layer* objects = doc.layers.front().get();
    objects->title = "Objekte";
    host::Layer* areas = doc.insertLayer(objects, kPlaceAbove, "Flächen");
    Sequence random(kSeed);
    for (int i = 0; i < kAreasX; ++i)
        for (int j = 0; j < kAreasY; ++j) {
            host::Art* art = doc.appendChild(areas->root.get(), kPathArt);
            art->closed = true;
            art->attrs = kArtSelected;
            const float cx = (i + 0.5f) * kCell, cy = (j + 0.5f) * kCell;
            for (int k = 0; k < kVertices; ++k) {
                const double a = 6.283185307 * k / kVertices;
                const float r = 40.0f + 8.0f * static_cast<float>(std::sin(7 * a));  // a wavy outline
                art->segments.push_back(Corner(cx + r * static_cast<float>(std::cos(a)),
                                               cy + r * static_cast<float>(std::sin(a))));
            }
            if (areasOut) areasOut->push_back(art->segments);
        }
    for (int c = 0; c < kCandidates; ++c) {
        host::Art* art = doc.appendChild(objects->root.get(), kPathArt);
        const float x = random.next() * kAreasX * kCell, y = random.next() * kAreasY * kCell;
        for (int k = 0; k < kAnchors; ++k)
            art->segments.push_back(Corner(x + random.next() * 20.0f, y + random.next() * 20.0f));
        if (candidatesOut) candidatesOut->push_back(art->segments);
    }
}

void SelectInsideAreas(benchmark::State& state, const MapSize& size) {
    const int16_t mode = static_cast<int16_t>(state.range(0));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    shell::PopupChoiceParameters parameters{};
    std::snprintf(parameters.firstText, sizeof parameters.firstText, "Fl\xE4" "chen");  // as the host hands titles to modules
    parameters.secondEntry = mode;
    int32_t selected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        BuildSheet(*doc, nullptr, nullptr, size);
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        ostrevel::SelectInsideAreas(parameters, &selected);
    }
    state.counters["selected"] = selected;
    state.SetItemsProcessed(state.iterations() * size.candidates);
}

void BM_SelectInsideAreas(benchmark::State& state) { SelectInsideAreas(state, kSheet); }
BENCHMARK(BM_SelectInsideAreas)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SelectInsideAreasLarge(benchmark::State& state) { SelectInsideAreas(state, kLarge); }
BENCHMARK(BM_SelectInsideAreasLarge)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Every anchor of every candidate of the large map: is it inside any area?
// Ours (box index and prepared rings, as the module runs them) and GEOS's
// (STR tree and prepared polygons), preparation included in both.
void BM_PointsInAreasBesideGeos(benchmark::State& state) {
    host::Document doc;
    std::vector<std::vector<PathSegment>> areas, candidates;
    BuildSheet(doc, &areas, &candidates, kLarge);
    GEOSContextHandle_t geos = initGEOS_r(bench::QuietGeosNotice, bench::QuietGeosNotice);
    std::vector<GEOSGeometry*> polygons;
    for (const auto& ring : areas)
        polygons.push_back(bench::GeosClosedPolygon(geos, ring.size(), [&](size_t i) { return ring[i].anchor; }));
    // The areas as the module holds them: closed rings and their boxes.
    std::vector<IndexBox> boxes;
    for (auto& ring : areas) {
        IndexBox box{ring[0].anchor.x, ring[0].anchor.y, ring[0].anchor.x, ring[0].anchor.y};
        for (const PathSegment& s : ring)
            box = {std::min(box.minX, s.anchor.x), std::min(box.minY, s.anchor.y), std::max(box.maxX, s.anchor.x),
                   std::max(box.maxY, s.anchor.y)};
        boxes.push_back(box);
        ring.push_back(ring.front());
    }
    double oursSeconds = 0, geosSeconds = 0;
    int64_t oursInside = 0, geosInside = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        {
            std::vector<PreparedRing> rings;
            rings.reserve(areas.size());
            for (const auto& ring : areas) rings.emplace_back(ring, AngleSumRule::kSkipVertex);
            const BoxContainmentIndex index(boxes);
            std::vector<int32_t> holding;
            oursInside = 0;
            for (const auto& candidate : candidates)
                for (const PathSegment& s : candidate) {
                    index.Holding(s.anchor.x, s.anchor.y, holding);
                    for (const int32_t id : holding)
                        if (rings[static_cast<size_t>(id)].Contains(s.anchor.x, s.anchor.y)) {
                            ++oursInside;
                            break;
                        }
                }
        }
        const auto t1 = Clock::now();
        {
            GEOSSTRtree* tree = GEOSSTRtree_create_r(geos, 10);
            std::vector<const GEOSPreparedGeometry*> prepared;
            for (size_t i = 0; i < polygons.size(); ++i) {
                prepared.push_back(GEOSPrepare_r(geos, polygons[i]));
                GEOSSTRtree_insert_r(geos, tree, polygons[i], reinterpret_cast<void*>(i));
            }
            struct Query {
                GEOSContextHandle_t geos;
                const std::vector<const GEOSPreparedGeometry*>* prepared;
                const GEOSGeometry* point;
                bool inside;
            } query{geos, &prepared, nullptr, false};
            geosInside = 0;
            for (const auto& candidate : candidates)
                for (const PathSegment& s : candidate) {
                    GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos, s.anchor.x, s.anchor.y);
                    query.point = point;
                    query.inside = false;
                    GEOSSTRtree_query_r(
                        geos, tree, point,
                        [](void* item, void* data) {
                            auto* q = static_cast<Query*>(data);
                            if (q->inside) return;
                            const auto i = reinterpret_cast<size_t>(item);
                            q->inside = GEOSPreparedContains_r(q->geos, (*q->prepared)[i], q->point) == 1;
                        },
                        &query);
                    geosInside += query.inside ? 1 : 0;
                    GEOSGeom_destroy_r(geos, point);
                }
            GEOSSTRtree_destroy_r(geos, tree);
            for (const GEOSPreparedGeometry* p : prepared) GEOSPreparedGeom_destroy_r(geos, p);
        }
        const auto t2 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        geosSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    for (GEOSGeometry* polygon : polygons) GEOSGeom_destroy_r(geos, polygon);
    GEOS_finish_r(geos);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours ms"] = oursSeconds / n * 1e3;
    state.counters["GEOS ms"] = geosSeconds / n * 1e3;
    state.counters["ours/GEOS"] = oursSeconds / geosSeconds;
    state.counters["inside ours"] = static_cast<double>(oursInside);
    state.counters["inside GEOS"] = static_cast<double>(geosInside);
}
BENCHMARK(BM_PointsInAreasBesideGeos)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every anchor against every area, without the prefilter (mode 2), on the
// first tenth of the candidates; compare the candidates per second.
void BM_AllPairsReference(benchmark::State& state) {
    host::Document doc;
    std::vector<std::vector<PathSegment>> areas, candidates;
    BuildSheet(doc, &areas, &candidates);
    for (auto& ring : areas) ring.push_back(ring.front());
    int selected = 0;
    for (auto _ : state) {
        selected = 0;
        for (size_t c = 0; c < candidates.size() / 10; ++c) {
            const auto& candidate = candidates[c];
            bool any = false;
            for (const auto& s : candidate)
                for (const auto& ring : areas)
                    if (PointInRingSkipVertex(ring, s.anchor.x, s.anchor.y)) any = true;
            selected += any;
        }
        benchmark::DoNotOptimize(selected);
    }
    state.counters["selected"] = selected;
    state.SetItemsProcessed(state.iterations() * (kSheet.candidates / 10));
}
BENCHMARK(BM_AllPairsReference)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
