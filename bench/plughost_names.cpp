// The "did you mean" of plughost for names a script gives, at 1x, 4x and
// 16x of a name's length (each should stay near 4x or below):
//   BM_DialogNameNotFound/N  a dialog name of N bytes that no module's
//                            dialog carries, against the names of a
//                            module's dialogs, and the message's bounded,
//                            escaped echo of it (10 MB at the largest)
//   BM_DialogNameNotFoundPlain/N  the plain method it replaced: the whole
//                            matrix of the edit distance per candidate
//   BM_DialogNameMistyped/N  a name of N bytes one edit away from a
//                            candidate of the same length (the band of the
//                            edit distance is a third of the length wide)
#include "peak_memory.hpp"

#include "suggest.hpp"

#include "../tests/tools/plughost/suggest_plain.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kDialogNames = {"About Dialog", "Error Dialog", "Dellmor Plug-in Dialog"};

void BM_DialogNameNotFound(benchmark::State& state) {
    bench::ResetPeakMemory();
    const std::string name(static_cast<size_t>(state.range(0)), 'D');
    for (auto _ : state) {
        benchmark::DoNotOptimize(plughost::nearest(name, kDialogNames));
        benchmark::DoNotOptimize(plughost::escapedText(name, 120));
    }
    state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_DialogNameNotFound)->Arg(640 << 10)->Arg(2560 << 10)->Arg(10240 << 10)->Unit(benchmark::kMillisecond);

void BM_DialogNameNotFoundPlain(benchmark::State& state) {
    bench::ResetPeakMemory();
    const std::string name(static_cast<size_t>(state.range(0)), 'D');
    for (auto _ : state) benchmark::DoNotOptimize(plain::nearest(name, kDialogNames));
    state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_DialogNameNotFoundPlain)->Arg(640 << 10)->Unit(benchmark::kMillisecond);

void BM_DialogNameMistyped(benchmark::State& state) {
    bench::ResetPeakMemory();
    std::string candidate;
    for (int64_t i = 0; i < state.range(0); ++i) candidate += "Dellmor Plug-in Dialog "[i % 23];
    std::string name = candidate;
    name[name.size() / 2] = '#';
    for (auto _ : state) benchmark::DoNotOptimize(plughost::nearest(name, {candidate}));
    state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_DialogNameMistyped)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
