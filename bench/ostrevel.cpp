// Select Inside Areas on a generated map sheet: 200 areas of 1,000 vertices
// each and 10,000 candidate paths, run in-process against the host library.
// The reference benchmark tests every anchor against every area, which is
// what the operation's result is defined by; the module reaches the same
// selection with a bounding-box prefilter.
#include "bench_support.hpp"
#include "ostrevel.hpp"

#include <geometry/geometry.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

namespace {

constexpr int kAreasX = 20, kAreasY = 10, kVertices = 1000, kCandidates = 10000, kAnchors = 6;
constexpr float kCell = 100.0f;

using bench::Corner;
using bench::Sequence;

// The map's generator seed.
constexpr uint32_t kSeed = 12345u;

void BuildSheet(host::Document& doc, std::vector<std::vector<PathSegment>>* areasOut,
                std::vector<std::vector<PathSegment>>* candidatesOut) {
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

void BM_SelectInsideAreas(benchmark::State& state) {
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
        BuildSheet(*doc, nullptr, nullptr);
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        ostrevel::SelectInsideAreas(parameters, &selected);
    }
    state.counters["selected"] = selected;
    state.SetItemsProcessed(state.iterations() * kCandidates);
}
BENCHMARK(BM_SelectInsideAreas)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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
    state.SetItemsProcessed(state.iterations() * (kCandidates / 10));
}
BENCHMARK(BM_AllPairsReference)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
