// The diagram dialog's checks of the data on the largest table: 9,998
// locations of 250 values. The negative-value scan and the page extent run
// before every sub-dialog; the area colouring's test counts the ordered pairs
// of locations with equal names, here through a sort (BM_EqualNamePairs)
// against the all-pairs comparison it replaces (BM_EqualNamePairsAllPairs),
// on names of which every second one occurs twice.
#include "bench_support.hpp"
#include "diagram_dialog.hpp"
#include "statistic_reader.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kLocations = 9998;
constexpr int kValues = 250;

const quenlor::LocationTable& Table() {
    static const std::unique_ptr<quenlor::LocationTable> table = [] {
        bench::Sequence random(1848);
        std::string t;
        for (int i = 0; i < kLocations; ++i) {
            t += "Gemeinde" + std::to_string(i % 6666) + "\t" + std::to_string(3500000 + (i % 100) * 250) + "\t" +
                 std::to_string(5800000 + (i / 100) * 250);
            for (int v = 0; v < kValues; ++v) t += "\t" + std::to_string(random.bits() % 20 + 1);
            t += "\n";
        }
        quenlor::StatisticReadResult r = quenlor::ReadStatisticData(t);
        return std::move(r.table);
    }();
    return *table;
}

quenlor::DiagramParameters Parameters() {
    quenlor::DiagramParameters p;
    std::memset(&p, 0, sizeof p);
    quenlor::WriteDiagramDefaults(&p);
    p.mapScale = 25000;
    return p;
}

void BM_NegativeValues(benchmark::State& state) {
    const quenlor::LocationTable& table = Table();
    for (auto _ : state) benchmark::DoNotOptimize(quenlor::HasNegativeValues(table));
    state.counters["values"] = static_cast<double>(kLocations) * kValues;
}
BENCHMARK(BM_NegativeValues)->Unit(benchmark::kMillisecond);

void BM_PageExtent(benchmark::State& state) {
    const quenlor::LocationTable& table = Table();
    const quenlor::DiagramParameters p = Parameters();
    for (auto _ : state) benchmark::DoNotOptimize(quenlor::CheckPageExtent(table, p, 595.28, 841.89));
}
BENCHMARK(BM_PageExtent)->Unit(benchmark::kMicrosecond);

void BM_EqualNamePairs(benchmark::State& state) {
    const quenlor::LocationTable& table = Table();
    int64_t pairs = 0;
    for (auto _ : state) benchmark::DoNotOptimize(pairs = quenlor::CountEqualNamePairs(table));
    state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_EqualNamePairs)->Unit(benchmark::kMillisecond);

void BM_EqualNamePairsAllPairs(benchmark::State& state) {
    const quenlor::LocationTable& table = Table();
    const int32_t n = table.LocationCount();
    int64_t pairs = 0;
    for (auto _ : state) {
        pairs = 0;
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j)
                if (i != j && std::strcmp(table.records[i].name, table.records[j].name) == 0) ++pairs;
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_EqualNamePairsAllPairs)->Unit(benchmark::kMillisecond);

// The whole colouring test: names, the class column and the values above 20.
void BM_ColouringTest(benchmark::State& state) {
    const quenlor::LocationTable& table = Table();
    const quenlor::DiagramParameters p = Parameters();
    for (auto _ : state) benchmark::DoNotOptimize(quenlor::RunColouringTest(table, p).duplicates);
}
BENCHMARK(BM_ColouringTest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
