// Bar rows at the size of a whole statistic file, in-process, each run on a
// fresh document:
// - BM_SubdividedBarRows: 9,998 locations, rows of 4 bars of 2 values each
//   (every bar subdivided: two parts, a separator and an outline), centred,
//   on a base line, with the legend.
// - BM_WholeBarRowsTrimmed: the same locations as rows of 4 whole bars cut
//   into pieces of 10 mm (a bar is up to 41 mm tall: up to 4 full pieces
//   and the rest, each filled and outlined).
#include "bench_support.hpp"
#include "quenlor_bench_table.hpp"
#include "quenlor_run.hpp"
#include "statistic_reader.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using quenlorbench::kLocations;
constexpr int kValues = 8;

// Locations spread over 1,000 x 750 mm, values from 1 to 400, sorted by
// total as the reader leaves them.
std::unique_ptr<quenlor::LocationTable> BarRowTable() {
    bench::Sequence random(2024);
    std::vector<quenlor::LocationRecord> rows(kLocations);
    for (int i = 0; i < kLocations; ++i) {
        quenlor::LocationRecord& r = rows[static_cast<std::size_t>(i)];
        r.lineNumber = i + 1;
        r.x = static_cast<float>(random.next() * 1000.0f);
        r.y = static_cast<float>(random.next() * 750.0f);
        std::snprintf(r.name, sizeof r.name, "Ort %d", i + 1);
        for (int v = 0; v < kValues; ++v) r.total += r.values[v] = 1.0 + random.next(400);
    }
    return quenlorbench::TableOf(rows, kValues);
}

// Linear bars of 0.05 mm per value, 4 bars of 2 values, centred, on a base
// line.
quenlor::DiagramParameters BarRowParameters(int16_t type) {
    quenlor::DiagramParameters p{};
    quenlor::WriteDiagramDefaults(&p);
    p.diagramType = type;
    p.mapScale = 1000.0;
    p.root = 1.0;
    p.factor = 0.05;
    p.alignment = 2;
    p.baseLine = 1;
    p.partsPerDiagram = 4;
    p.valuesPerPart = 2;
    return p;
}

std::unique_ptr<host::Document> FreshDocument() {
    return std::make_unique<host::Document>();
}

void BM_SubdividedBarRows(benchmark::State& state) {
    bench::TimeDiagramRuns(state, BarRowParameters(6), *BarRowTable(), FreshDocument);
}
BENCHMARK(BM_SubdividedBarRows)->Unit(benchmark::kMillisecond);

void BM_WholeBarRowsTrimmed(benchmark::State& state) {
    quenlor::DiagramParameters p = BarRowParameters(7);
    p.factor = 0.1;
    p.trim = 1;
    p.trimHeight = 10.0 * quenlor::kPointsPerMillimetre;
    bench::TimeDiagramRuns(state, p, *BarRowTable(), FreshDocument);
}
BENCHMARK(BM_WholeBarRowsTrimmed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
