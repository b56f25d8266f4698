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

// The plain method: the full matrix of the optimal string alignment
// distance for each candidate, the first nearest within a third.
size_t plainDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

void BM_DialogNameNotFoundPlain(benchmark::State& state) {
    bench::ResetPeakMemory();
    const std::string name(static_cast<size_t>(state.range(0)), 'D');
    for (auto _ : state) {
        std::string best;
        size_t bestDistance = SIZE_MAX;
        for (const auto& c : kDialogNames) {
            const size_t d = plainDistance(name, c);
            if (d <= std::max<size_t>(1, std::max(name.size(), c.size()) / 3) && d < bestDistance) {
                best = c;
                bestDistance = d;
            }
        }
        benchmark::DoNotOptimize(best);
    }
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
