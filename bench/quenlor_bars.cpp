// Single bars, squares and rectangles at the size of a whole statistic file,
// in-process: 9,998 locations of 8 values spread over 1,000 x 750 mm, each
// kind drawn with its legend into a fresh document (BM_Boxes/3 single bars,
// /4 squares, /9 rectangles). The counter "art" is the number of art objects
// the run leaves.
#include "bench_support.hpp"
#include "diagram_builders.hpp"
#include "statistic_reader.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kLocations = 9998;
constexpr int kValues = 8;

// Totals from 8 to about 33,000, in the reader's order.
std::unique_ptr<quenlor::LocationTable> MakeTable() {
    bench::Sequence random(2718);
    std::vector<quenlor::LocationRecord> rows(kLocations);
    std::vector<double> totals;
    for (int i = 0; i < kLocations; ++i) {
        quenlor::LocationRecord& r = rows[static_cast<std::size_t>(i)];
        r.lineNumber = i + 1;
        r.x = static_cast<float>(random.next() * 1000.0);
        r.y = static_cast<float>(random.next() * 750.0);
        std::snprintf(r.name, sizeof r.name, "Ort %d", i + 1);
        for (int v = 0; v < kValues; ++v) {
            r.values[v] = 1.0 + random.bits() % 4096;
            r.total += r.values[v];
        }
        totals.push_back(r.total);
    }
    auto table = std::make_unique<quenlor::LocationTable>();
    table->records.resize(kLocations + 1);
    const std::vector<std::size_t> order = quenlor::OrderByTotal(totals);
    for (int i = 0; i < kLocations; ++i)
        table->records[static_cast<std::size_t>(i) + 1] = rows[order[static_cast<std::size_t>(i)]];
    quenlor::LocationTableHeader& h = table->header();
    h.x = static_cast<float>(kValues);
    h.y = static_cast<float>(kLocations);
    h.total = quenlor::kHeaderMark;
    h.values[quenlor::kHeaderLargestTotal] = table->records[1].total;
    h.values[quenlor::kHeaderSmallestTotal] = table->records[kLocations].total;
    return table;
}

// 1 data unit = 1 mm; bars 0.001 mm per unit, squares and rectangles
// 0.05 mm x the square root; parts below 0.3 mm pooled.
quenlor::DiagramParameters Parameters(int16_t type) {
    quenlor::DiagramParameters p{};
    quenlor::WriteDiagramDefaults(&p);
    p.diagramType = type;
    p.mapScale = 1000.0;
    p.units = 1000.0;
    p.root = type == 3 ? 1.0 : 2.0;
    p.factor = type == 3 ? 0.001 : 0.05;
    p.threshold3 = type == 3 ? 300.0 : 36.0;
    p.labels = 1;
    return p;
}

void BM_Boxes(benchmark::State& state) {
    const auto table = MakeTable();
    const quenlor::DiagramParameters p = Parameters(static_cast<int16_t>(state.range(0)));
    host::Host host;
    const auto draw = [&] {
        host.setDocument(std::make_unique<host::Document>());
        bench::SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
        return quenlor::RunDiagrams(p, table.get(), nullptr);
    };
    // One run untimed: the first one in a process mostly waits for the heap
    // to grow (three to six times the later runs).
    if (draw() != kNoErr) {
        state.SkipWithError("the run failed");
        return;
    }
    std::size_t art = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(std::make_unique<host::Document>());
        state.ResumeTiming();
        {
            bench::SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
            if (quenlor::RunDiagrams(p, table.get(), nullptr) != kNoErr) {
                state.SkipWithError("the run failed");
                return;
            }
        }
        art = host.document()->liveArtCount();
    }
    state.counters["art"] = static_cast<double>(art);
}
BENCHMARK(BM_Boxes)->Arg(3)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
