// Map fitting on generated inputs.
//
// BM_FitMap: "Einpassen" in-process against the host library on 1,000
// selected paths of 100 anchors (100,000 selected points, each moved with
// its handles, so 300,000 displacements) with 1,000 stored vectors.
// BM_FindVectors: pairing 1,000 reference nodes with 1,000 active nodes (a
// greatest length of 1 mm), from a grid and by the plain rounds over every pair.
// BM_FindNodes: the node finder on 10,000 paths of 10
// points meeting at their ends (a street network of 100 x 100 blocks), from
// grids and by the plain scans of every pair of paths and every node.
#include "../tests/modules/Obrenza/plain_fitting.hpp"
#include "bench_support.hpp"
#include "fit_geometry.hpp"
#include "obrenza.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/scoped.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using bench::Corner;
using bench::Sequence;

constexpr uint32_t kSeed = 9876u;
constexpr float kMm = 2.834647f;
constexpr float kSheet = 1000.0f * kMm;  // a sheet of 1 x 1 m

std::vector<obrenza::FitVector> Vectors(int count) {
    Sequence random(kSeed);
    std::vector<obrenza::FitVector> vectors;
    for (int i = 0; i < count; ++i) {
        obrenza::FitVector v;
        v.x = kSheet * random.next();
        v.y = kSheet * random.next();
        v.dx = (2 * random.next() - 1) * kMm;
        v.dy = (2 * random.next() - 1) * kMm;
        vectors.push_back(v);
    }
    return vectors;
}

std::unique_ptr<host::Document> Sheet(int paths, int anchors) {
    Sequence random(kSeed + 1);
    auto doc = std::make_unique<host::Document>();
    host::Layer* layer = doc->layers.front().get();
    for (int p = 0; p < paths; ++p) {
        host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
        art->attrs = kArtSelected;
        float x = kSheet * random.next(), y = kSheet * random.next();
        for (int k = 0; k < anchors; ++k) {
            art->segments.push_back(Corner(x, y));
            x += (2 * random.next() - 1) * 3 * kMm;
            y += (2 * random.next() - 1) * 3 * kMm;
        }
    }
    return doc;
}

void BM_FitMap(benchmark::State& state) {
    const int paths = static_cast<int>(state.range(0));
    const int anchors = static_cast<int>(state.range(1));
    const auto vectors = Vectors(static_cast<int>(state.range(2)));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kObrenzaSuiteTable);
    obrenza::FitSettings settings;
    settings.damping = true;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(Sheet(paths, anchors));
        obrenza::FitListStore lists;
        DocumentHandle document = nullptr;
        sDocument->GetDocument(&document);
        {
            shell::ScopedDictionary dictionary;
            sDocument->GetDocumentDictionary(&dictionary.dictionary);
            obrenza::StoreVectors(lists, document, dictionary.dictionary, vectors);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(obrenza::FitMap(lists, settings));
        state.PauseTiming();
        host.setDocument(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * paths * anchors);
}
BENCHMARK(BM_FitMap)->Args({1000, 100, 1000})->Unit(benchmark::kMillisecond);

// The nearest-vector choice alone for 300,000 points, from the grid and by the plain scan.
void BM_NearestVectors(benchmark::State& state) {
    const auto vectors = Vectors(1000);
    const obrenza::VectorIndex index(vectors);
    Sequence random(kSeed + 2);
    std::vector<FloatPoint> points;
    for (int i = 0; i < 300000; ++i) points.push_back({kSheet * random.next(), kSheet * random.next()});
    std::vector<obrenza::FitSlot> slots;
    const bool plain = state.range(0) != 0;
    for (auto _ : state) {
        std::size_t chosen = 0;
        for (FloatPoint p : points) {
            if (plain) {
                chosen += plainfit::PlainNearest(vectors, p, 6, 100 * kMm).size();
            } else {
                index.Nearest(p, 6, 100 * kMm, slots);
                chosen += slots.size();
            }
        }
        benchmark::DoNotOptimize(chosen);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_NearestVectors)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference nodes on the sheet and active nodes 0 to 0.7 mm off them.
void NodeLists(std::vector<obrenza::FitNode>& references, std::vector<obrenza::FitNode>& actives, int count) {
    Sequence random(kSeed + 3);
    for (int i = 0; i < count; ++i) {
        obrenza::FitNode reference, active;
        reference.x = kSheet * random.next();
        reference.y = kSheet * random.next();
        active.x = reference.x + (2 * random.next() - 1) * 0.5f * kMm;
        active.y = reference.y + (2 * random.next() - 1) * 0.5f * kMm;
        references.push_back(reference);
        actives.push_back(active);
    }
}

// Argument: 0 from the grid, 1 by the plain rounds.
void BM_FindVectors(benchmark::State& state) {
    std::vector<obrenza::FitNode> references, actives;
    NodeLists(references, actives, 1000);
    const bool plain = state.range(0) != 0;
    std::size_t pairs = 0;
    for (auto _ : state)
        pairs = plain ? plainfit::PlainRounds(references, actives, 1.0 * kMm).size()
                      : obrenza::PairNodes(references, actives, 1.0 * kMm).size();
    state.counters["vectors"] = static_cast<double>(pairs);
}
BENCHMARK(BM_FindVectors)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A street network of blocks of 30 x 30 mm: per block one path of 10
// points down its left side (5 points, the top one first) and along its
// bottom to the right (5 more). At every corner of the lattice a block's
// corner point meets the first point of the block below and the last point
// of the block to the left.
obrenza::FinderTable Streets(int blocksPerSide) {
    obrenza::FinderTable table;
    const float side = 30 * kMm;
    for (int by = 0; by < blocksPerSide; ++by) {
        for (int bx = 0; bx < blocksPerSide; ++bx) {
            const float x0 = static_cast<float>(bx) * side, y0 = static_cast<float>(by) * side;
            std::vector<PathSegment> segments;
            for (int k = 0; k <= 4; ++k) segments.push_back(Corner(x0, y0 + side * static_cast<float>(4 - k) / 4));
            for (int k = 1; k <= 5; ++k) segments.push_back(Corner(x0 + side * static_cast<float>(k) / 5, y0));
            table.AddPath(segments);
        }
    }
    return table;
}

void BM_FindNodes(benchmark::State& state) {
    const obrenza::FinderTable streets = Streets(static_cast<int>(state.range(0)));
    const bool plain = state.range(1) != 0;
    std::vector<obrenza::FitNode> nodes;
    int32_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        obrenza::FinderTable table = streets;
        state.ResumeTiming();
        found = plain ? plainfit::PlainFindNodes(table, 0.1 * kMm, nodes) : obrenza::FindNodesIn(table, 0.1 * kMm, nodes);
    }
    state.counters["nodes"] = found;
    state.counters["paths"] = static_cast<double>(streets.paths.size());
}
BENCHMARK(BM_FindNodes)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
