// The host's art tree under the edits that modules make one art at a time on
// a whole sheet: a layer of n paths (25,000 and 100,000) disposed of one by
// one, in the walk's order (top first), from the bottom up, and in a random
// order (what a module that deletes the paths it merged does); and n paths
// placed one by one above a sibling in the middle of the layer. Each step
// should cost the same whatever the layer's size: compare the time per item
// of the two sizes.
#include <host/model/document.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// A document whose first layer holds n small paths, top first in `order`.
std::unique_ptr<host::Document> Layer(int n, std::vector<host::Art*>& order) {
    auto doc = std::make_unique<host::Document>();
    host::Art* root = doc->layers.front()->root.get();
    order.clear();
    for (int i = 0; i < n; ++i) {
        host::Art* art = doc->appendChild(root, kPathArt);
        const float x = static_cast<float>(i);
        art->segments = {PathSegment{{x, 0}, {x, 0}, {x, 0}, 1}, PathSegment{{x, 10}, {x, 10}, {x, 10}, 1}};
        order.push_back(art);
    }
    return doc;
}

enum Order { kTopFirst, kBottomFirst, kRandom };

void DisposeOneByOne(benchmark::State& state, Order order) {
    const int n = static_cast<int>(state.range(0));
    std::vector<host::Art*> art;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = Layer(n, art);
        if (order == kBottomFirst) std::reverse(art.begin(), art.end());
        if (order == kRandom) std::shuffle(art.begin(), art.end(), std::mt19937(7u));
        state.ResumeTiming();
        for (host::Art* a : art) doc->disposeArt(a);
        benchmark::DoNotOptimize(doc->liveArtCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DisposeTopFirst(benchmark::State& state) { DisposeOneByOne(state, kTopFirst); }
void BM_DisposeBottomFirst(benchmark::State& state) { DisposeOneByOne(state, kBottomFirst); }
void BM_DisposeRandomOrder(benchmark::State& state) { DisposeOneByOne(state, kRandom); }
// Single runs, the median of five: the first run in a process also pays for growing the heap.
#define ART_TREE_RUNS Arg(25'000)->Arg(100'000)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
BENCHMARK(BM_DisposeTopFirst)->ART_TREE_RUNS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisposeBottomFirst)->ART_TREE_RUNS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisposeRandomOrder)->ART_TREE_RUNS->Unit(benchmark::kMillisecond);

// New art placed above one sibling in the middle of a layer of n paths.
void BM_InsertAboveMiddleSibling(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<host::Art*> art;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = Layer(n, art);
        host::Art* middle = art[art.size() / 2];
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(doc->newArt(kPathArt, kPlaceAbove, middle));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InsertAboveMiddleSibling)->ART_TREE_RUNS->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
