// Keep Selected by Name on a generated map sheet: 100,000 selected paths in
// 1,000 named groups, in-process against the host library. One pass over the
// selection: each path's name and, when it does not match, its parent's.
#include "bench_support.hpp"
#include "pimbrel.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kGroups = 1000, kPathsPerGroup = 100;

using bench::Corner;

std::unique_ptr<host::Document> Sheet() {
    auto doc = std::make_unique<host::Document>();
    host::Layer* roads = doc->layers.front().get();
    roads->title = "Strassen";
    host::Layer* symbols = doc->insertLayer(roads, kPlaceAbove, pimbrel::kSymbolReferenceLayer);
    host::Art* symbol = doc->appendChild(symbols->root.get(), kGroupArt);
    symbol->name = "SYMBOL_1";
    doc->appendChild(symbol, kPathArt)->segments = {Corner(0, 0), Corner(5, 5)};
    for (int g = 0; g < kGroups; ++g) {
        host::Art* group = doc->appendChild(roads->root.get(), kGroupArt);
        group->name = (g % 10 == 0 ? "Hauptstrassen " : "Wege ") + std::to_string(g);
        for (int p = 0; p < kPathsPerGroup; ++p) {
            host::Art* path = doc->appendChild(group, kPathArt);
            path->name = (p % 3 == 0 ? "Strasse " : "Weg ") + std::to_string(g * kPathsPerGroup + p);
            path->segments = {Corner(static_cast<float>(p), static_cast<float>(g)),
                              Corner(static_cast<float>(p) + 1, static_cast<float>(g) + 1)};
            path->attrs = kArtSelected;
        }
    }
    return doc;
}

void BM_KeepSelectedByName(benchmark::State& state) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    pimbrel::PimbrelParameters parameters{};
    std::strcpy(parameters.text, "strasse");  // "Strasse" in no name, "strasse" in every tenth group's name
    pimbrel::KeepCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(Sheet());
        state.ResumeTiming();
        pimbrel::KeepSelectedByName(parameters, &counts);
    }
    state.counters["selected"] = counts.selected;
    state.counters["kept"] = counts.kept;
    state.SetItemsProcessed(state.iterations() * kGroups * kPathsPerGroup);
}
BENCHMARK(BM_KeepSelectedByName)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
