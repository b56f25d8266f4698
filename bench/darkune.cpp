// Rock bands on a generated map sheet, in-process against the host library:
// 1,000 selected band outlines of 20 points per edge (40 anchors each; a
// mountain sheet's rock bands), and one long band of 1,000 points per edge
// (2,000 anchors, a mask of 9,993 points).
//
// BM_CreateBands is a press of "Felsbänder erzeugen" ("Schattenseite",
// "gross", "konvex", mask on): layer, selection, the generator, every
// stroke piece and mask written into the document. BM_ComputeRockBand is
// the generator's geometry alone (strokes, widths, outline), without the
// document.
#include "bench_support.hpp"
#include "darkune.hpp"
#include "rock_band.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bench::Corner;
using bench::Sequence;

constexpr uint32_t kSeed = 4711u;
constexpr float kMm = 2.834647f;

// One band outline: the upper edge left to right, the lower edge back,
// both wavy, the band 3 to 6 mm wide, points 1 to 2 mm apart.
std::vector<PathSegment> BandOutline(Sequence& random, float x0, float y0, int pointsPerEdge) {
    std::vector<FloatPoint> upper, lower;
    const float width = (3.0f + 3.0f * random.next()) * kMm;
    const float phase = 6.283185f * random.next();
    float x = x0;
    for (int i = 0; i < pointsPerEdge; ++i) {
        const float y = y0 + 2.0f * kMm * std::sin(phase + 0.3f * static_cast<float>(i)) + 0.5f * kMm * random.next();
        upper.push_back({x, y});
        lower.push_back({x + 0.3f * kMm * random.next(), y - width - kMm * random.next()});
        x += (1.0f + random.next()) * kMm;
    }
    std::vector<PathSegment> outline;
    for (const FloatPoint& p : upper) outline.push_back(Corner(p.x, p.y));
    for (auto p = lower.rbegin(); p != lower.rend(); ++p) outline.push_back(Corner(p->x, p->y));
    return outline;
}

std::vector<std::vector<PathSegment>> Bands(int count, int pointsPerEdge) {
    Sequence random(kSeed);
    std::vector<std::vector<PathSegment>> bands;
    const int columns = count >= 40 ? 40 : 1;
    for (int b = 0; b < count; ++b) {
        const float x0 = static_cast<float>(b % columns) * 45.0f * kMm;
        const float y0 = static_cast<float>(b / columns) * 12.0f * kMm;
        bands.push_back(BandOutline(random, x0, y0, pointsPerEdge));
    }
    return bands;
}

std::unique_ptr<host::Document> Sheet(const std::vector<std::vector<PathSegment>>& bands) {
    auto doc = std::make_unique<host::Document>();
    host::Layer* layer = doc->layers.front().get();
    layer->title = "Felsen";
    for (const auto& outline : bands) {
        host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
        art->closed = true;
        art->attrs = kArtSelected;
        art->segments = outline;
    }
    return doc;
}

darkune::BandChoices ShadowLargeWithMask() {
    darkune::BandChoices choices;
    choices.lighting = darkune::kShadowSide;
    choices.size = darkune::kLarge;
    choices.cavity = darkune::kConvex;
    choices.widthEdits = darkune::PresetWidths(choices.lighting, choices.size);
    choices.mask = true;
    return choices;
}

// Arguments: number of bands, points per edge.
void BM_CreateBands(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    const auto bands = Bands(count, points);
    host::Host host;
    const bench::SuiteScope suites(host, shell::kDarkuneSuiteTable);
    darkune::BandRun run;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(Sheet(bands));
        state.ResumeTiming();
        run = darkune::CreateBands(ShadowLargeWithMask());
        state.PauseTiming();
        host.setDocument(nullptr);  // the document's teardown is not the palette's time
        state.ResumeTiming();
    }
    state.counters["bands"] = run.drawn;
    state.counters["pieces"] = static_cast<double>(run.drawn) * 5 * (3 * points - 2);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateBands)->Args({1000, 20})->Args({1, 1000})->Unit(benchmark::kMillisecond);

void BM_ComputeRockBand(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    std::vector<std::vector<FloatPoint>> uppers, lowers;
    for (const auto& outline : Bands(count, points)) {
        std::vector<FloatPoint> upper, lower;
        for (int k = 0; k < points; ++k) {
            upper.push_back(outline[static_cast<std::size_t>(k)].anchor);
            lower.push_back(outline[static_cast<std::size_t>(2 * points - 1 - k)].anchor);
        }
        uppers.push_back(std::move(upper));
        lowers.push_back(std::move(lower));
    }
    std::size_t strokes = 0;
    for (auto _ : state) {
        strokes = 0;
        for (std::size_t b = 0; b < uppers.size(); ++b) {
            const darkune::RockBandDrawing drawing = darkune::ComputeRockBand(
                uppers[b], lowers[b], darkune::kShadowSideCode, darkune::kConvexCode);
            strokes += drawing.strokes.size();
            benchmark::DoNotOptimize(drawing.outline.data());
        }
    }
    state.counters["strokes"] = static_cast<double>(strokes);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ComputeRockBand)->Args({1000, 20})->Args({1, 1000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
