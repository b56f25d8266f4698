// Single bars, squares and rectangles at the size of a whole statistic file,
// in-process: the 9,998 locations of 8 values of the diagram benchmarks, each
// kind drawn with labels and legend into a fresh document (BM_Boxes/3 single
// bars, /4 squares, /9 rectangles), after one untimed run: the first run in a
// process mostly waits for the heap to grow (three to six times the later
// runs). The counter "art" is the number of art objects a run leaves.
#include "quenlor_bench_table.hpp"
#include "quenlor_run.hpp"

#include <benchmark/benchmark.h>

namespace {

// 1 data unit = 1 mm; bars 0.001 mm per unit, squares and rectangles
// 0.05 mm x the square root; parts below 0.3 mm pooled.
quenlor::DiagramParameters Parameters(int16_t type) {
    quenlor::DiagramParameters p = quenlorbench::PlainParameters(type);
    p.root = type == 3 ? 1.0 : 2.0;
    p.factor = type == 3 ? 0.001 : 0.05;
    p.threshold3 = type == 3 ? 300.0 : 36.0;
    p.labels = 1;
    return p;
}

void BM_Boxes(benchmark::State& state) {
    const quenlor::DiagramParameters p = Parameters(static_cast<int16_t>(state.range(0)));
    const auto table = quenlorbench::MakeTable(8);
    const auto fresh = [] { return std::make_unique<host::Document>(); };
    {
        host::Host host;
        host.setDocument(fresh());
        bench::SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
        if (quenlor::RunDiagrams(p, table.get(), nullptr) != kNoErr) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    bench::TimeDiagramRuns(state, p, *table, fresh);
}
BENCHMARK(BM_Boxes)->Arg(3)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
