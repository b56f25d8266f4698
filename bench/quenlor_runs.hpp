// The diagram filter's run in a benchmark: the builder of the parameters'
// type drawing the whole table, each iteration into a fresh document (made
// outside the timing); the counter "art" holds the art the last run left.
#pragma once

#include "bench_support.hpp"
#include "diagram_builders.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <memory>

namespace bench {

inline void RunDiagramsOnFreshDocuments(benchmark::State& state, const quenlor::DiagramParameters& p,
                                        quenlor::LocationTable& table) {
    host::Host host;
    std::size_t art = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(std::make_unique<host::Document>());
        state.ResumeTiming();
        {
            SuiteScope suites(host, shell::kQuenlorTaviroSuiteTable);
            if (quenlor::RunDiagrams(p, &table, nullptr) != kNoErr) {
                state.SkipWithError("the run failed");
                return;
            }
        }
        art = host.document()->liveArtCount();
    }
    state.counters["art"] = static_cast<double>(art);
}

}  // namespace bench
