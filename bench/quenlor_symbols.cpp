// Symbol diagrams at the size of a whole statistic file, in-process:
// - BM_ScaledSymbols: 9,998 locations, each with a copy of a reference
//   symbol of two paths (a circle and an open angle) scaled by its total, with
//   marker and label.
// - BM_ClassSymbols: the same locations with class values 1 to 5, each
//   taking the reference symbol of its class.
#include "bench_support.hpp"
#include "diagram_builders.hpp"
#include "quenlor_bench_table.hpp"
#include "quenlor_run.hpp"
#include "statistic_reader.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/svg/svg.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using quenlorbench::kLocations;

// Five reference groups, each a circle and an open angle.
std::string ReferencePage() {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="595pt" height="842pt" viewBox="0 0 595 842">)"
                      R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES">)";
    for (int s = 0; s < 5; ++s) {
        const int x = 20 + 30 * s;
        char group[400];
        std::snprintf(group, sizeof group,
                      R"(<g data-name="Symbol %d"><circle cx="%d" cy="20" r="%d" fill="#ff8000" stroke="#000000" stroke-width="0.5"/>)"
                      R"(<path fill="none" stroke="#000000" stroke-width="0.3" d="M%d,14 L%d,20 %d,26"/></g>)",
                      s + 1, x, 4 + s, x - 6, x + 6, x - 6);
        svg += group;
    }
    return svg + "</g></svg>";
}

// Locations spread over 1,000 x 750 mm; one value each, from 1 to 5 for the
// classes or from 1 to 4,096 for the scaled symbols.
std::unique_ptr<quenlor::LocationTable> MakeTable(bool classes) {
    bench::Sequence random(1848);
    std::vector<quenlor::LocationRecord> rows(kLocations);
    for (int i = 0; i < kLocations; ++i) {
        quenlor::LocationRecord& r = rows[static_cast<std::size_t>(i)];
        r.lineNumber = i + 1;
        r.x = static_cast<float>(random.next() * 1000.0);
        r.y = static_cast<float>(random.next() * 750.0);
        std::snprintf(r.name, sizeof r.name, "Gemeinde %d", i + 1);
        r.values[0] = classes ? 1.0 + random.bits() % 5 : 1.0 + random.bits() % 4096;
        r.total = r.values[0];
    }
    return quenlorbench::TableOf(rows, 1);
}

void RunSymbols(benchmark::State& state, int16_t type) {
    const auto table = MakeTable(type == 12);
    quenlor::DiagramParameters p{};
    quenlor::WriteDiagramDefaults(&p);
    p.diagramType = type;
    p.mapScale = 1000.0;
    p.units = 1000.0;
    p.factor = type == 12 ? 1.0 : 0.05;
    p.labels = 1;
    const std::string page = ReferencePage();
    bench::TimeDiagramRuns(state, p, *table, [&] {
        std::string error;
        return host::readSvgString(page, error);
    });
}

void BM_ScaledSymbols(benchmark::State& state) {
    RunSymbols(state, 10);
}
BENCHMARK(BM_ScaledSymbols)->Unit(benchmark::kMillisecond);

void BM_ClassSymbols(benchmark::State& state) {
    RunSymbols(state, 12);
}
BENCHMARK(BM_ClassSymbols)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
