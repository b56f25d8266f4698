// Area Calculation on a generated map sheet: 1,000 selected polygons of 500
// vertices each (wavy outlines 8 to 40 mm across, as municipalities or
// parcels on a sheet), run in-process against the host library.
//
// BM_CalculateAreas is the whole operation (layer, selection, measurement,
// labels, message log) on the sheet and on 4 and 16 sheets side by side:
// the time per polygon should stay the same. Each run is a single cold one,
// as in a host run (repeated runs of the small sheet would reuse memory that
// the larger ones must fault in); the median of three is reported. BM_RasterCount counts the samples of every polygon
// per raster row by sorted edge crossings; BM_RasterCountByAngleSum counts
// the first few polygons by testing every sample against every edge, which
// is the count's definition: compare the polygons per second. Both counts
// are reported and are the same.
#include "area_raster.hpp"
#include "bench_support.hpp"
#include "wendrik.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 40, kRows = 25, kVertices = 500;
constexpr int kPolygons = kColumns * kRows;
constexpr float kMm = 2.834647f;
constexpr float kSpacing = 45 * kMm;

using bench::Corner;
using bench::Sequence;

// The sheet's generator seed.
constexpr uint32_t kSeed = 12345u;

// The polygons as closed outlines (segments and the closing copy of the first).
std::vector<std::vector<PathSegment>> Polygons(int sheets = 1) {
    Sequence random(kSeed);
    std::vector<std::vector<PathSegment>> polygons;
    for (int i = 0; i < kColumns * sheets; ++i)
        for (int j = 0; j < kRows; ++j) {
            const float cx = (i + 0.5f) * kSpacing, cy = (j + 0.5f) * kSpacing;
            const float r = (4.0f + 16.0f * random.next()) * kMm;
            const float wave = 0.05f + 0.15f * random.next();
            const int lobes = 3 + static_cast<int>(random.next() * 9);
            std::vector<PathSegment> outline;
            for (int k = 0; k < kVertices; ++k) {
                const double a = 6.283185307 * k / kVertices;
                const double radius = r * (1.0 - wave * std::sin(lobes * a) - 0.02 * random.next());
                outline.push_back(Corner(cx + static_cast<float>(radius * std::cos(a)),
                                         cy + static_cast<float>(radius * std::sin(a))));
            }
            outline.push_back(outline.front());
            polygons.push_back(std::move(outline));
        }
    return polygons;
}

std::unique_ptr<host::Document> Sheet(const std::vector<std::vector<PathSegment>>& polygons) {
    auto doc = std::make_unique<host::Document>();
    host::Layer* layer = doc->layers.front().get();
    layer->title = "Gemeinden";
    for (const auto& outline : polygons) {
        host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
        art->closed = true;
        art->attrs = kArtSelected;
        art->segments.assign(outline.begin(), outline.end() - 1);
    }
    return doc;
}

void BM_CalculateAreas(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    const auto polygons = Polygons(sheets);
    host::Host host;
    const bench::SuiteScope suites(host, shell::kWendrikSuiteTable);
    wendrik::RunSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(Sheet(polygons));
        state.ResumeTiming();
        wendrik::CalculateAreas(&summary);
    }
    state.counters["labels"] = summary.labelCount;
    state.SetItemsProcessed(state.iterations() * kPolygons * sheets);
}
BENCHMARK(BM_CalculateAreas)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

struct Prepared {
    std::vector<PathSegment> ring;
    wendrik::Raster raster;
};

std::vector<Prepared> Prepare(int count) {
    std::vector<Prepared> prepared;
    const auto polygons = Polygons();
    for (int p = 0; p < count; ++p) {
        Prepared item;
        const wendrik::Measurement m = wendrik::MeasureOutline(polygons[static_cast<std::size_t>(p)], &item.ring);
        item.raster = m.raster;
        prepared.push_back(std::move(item));
    }
    return prepared;
}

template <int64_t (*Count)(std::span<const PathSegment>, const wendrik::Raster&)>
void RasterCount(benchmark::State& state, int polygons) {
    const std::vector<Prepared> prepared = Prepare(polygons);
    int64_t inside = 0, samples = 0;
    for (const Prepared& p : prepared) samples += p.raster.columns * p.raster.rows;
    for (auto _ : state) {
        inside = 0;
        for (const Prepared& p : prepared) inside += Count(p.ring, p.raster);
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = static_cast<double>(inside);
    state.counters["samples"] = static_cast<double>(samples);
    state.SetItemsProcessed(state.iterations() * polygons);
}

void BM_RasterCount(benchmark::State& state) {
    RasterCount<wendrik::CountInsideSamples>(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RasterCount)->Arg(5)->Arg(kPolygons)->Unit(benchmark::kMillisecond);

void BM_RasterCountByAngleSum(benchmark::State& state) {
    RasterCount<wendrik::CountInsideSamplesByAngleSum>(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RasterCountByAngleSum)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

// The sheet as one compound path, a lake district: a frame around it (land),
// every polygon of the first `range` a lake in it, and in every lake an
// island (the lake's outline shrunk to 40 % about its centre): up to 2,001
// members of up to 500 vertices, all counted together on the frame's
// raster. BM_CompoundArea measures every member and the compound's area
// under the even-odd rule, and reports the samples inside.
SelectedAreas LakeDistrict(int lakes) {
    const auto polygons = Polygons();
    SelectedAreas selected;
    static const int compound = 0;
    const auto add = [&](const std::vector<PathSegment>& ring) {
        AreaOutline outline;
        outline.compound = &compound;
        outline.firstPoint = selected.points.size();
        outline.pointCount = ring.size();
        selected.points.insert(selected.points.end(), ring.begin(), ring.end());
        selected.outlines.push_back(outline);
    };
    const float width = kColumns * kSpacing, height = kRows * kSpacing;
    add({Corner(0, 0), Corner(width, 0), Corner(width, height), Corner(0, height), Corner(0, 0)});
    for (int p = 0; p < lakes; ++p) {
        const std::vector<PathSegment>& lake = polygons[static_cast<std::size_t>(p)];
        add(lake);
        float cx = 0, cy = 0;
        for (std::size_t k = 0; k + 1 < lake.size(); ++k) {
            cx += lake[k].anchor.x;
            cy += lake[k].anchor.y;
        }
        cx /= static_cast<float>(lake.size() - 1);
        cy /= static_cast<float>(lake.size() - 1);
        std::vector<PathSegment> island;
        for (const PathSegment& s : lake)
            island.push_back(Corner(cx + 0.4f * (s.anchor.x - cx), cy + 0.4f * (s.anchor.y - cy)));
        add(island);
    }
    return selected;
}

void BM_CompoundArea(benchmark::State& state) {
    const SelectedAreas selected = LakeDistrict(static_cast<int>(state.range(0)));
    int64_t count = 0;
    for (auto _ : state) {
        const MeasuredAreas measured = MeasureSelectedAreas(selected, wendrik::kPrecision);
        const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, measured, wendrik::kPrecision);
        count = labels.front().clusters.front().count;
        benchmark::DoNotOptimize(labels);
    }
    state.counters["members"] = static_cast<double>(selected.outlines.size());
    state.counters["inside"] = static_cast<double>(count);
}
BENCHMARK(BM_CompoundArea)->Arg(kPolygons / 16)->Arg(kPolygons / 4)->Arg(kPolygons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
