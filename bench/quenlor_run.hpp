// Timing whole diagram runs of the Quenlor builders in-process: each
// iteration runs on a fresh document, made outside the timing.
#pragma once

#include "bench_support.hpp"
#include "diagram_builders.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <memory>

namespace bench {

// makeDocument() gives each iteration's document; the counter "art" holds
// the live art of the last run's document.
template <class MakeDocument>
void TimeDiagramRuns(benchmark::State& state, const quenlor::DiagramParameters& p, quenlor::LocationTable& table,
                     MakeDocument makeDocument) {
    host::Host host;
    std::size_t art = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(makeDocument());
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
