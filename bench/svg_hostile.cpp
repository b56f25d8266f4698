// Hostile SVG files that expand through <use>, each answered within the
// reader's limits: the time to the answer and the process's peak resident
// memory (run each alone, --benchmark_filter=NAME, as the peak is per
// process).
//   BM_UseMetadata/N   symbol art with 10,000 effects, three levels of N
//                      copies (1.5 MB at N=100): refused at the entry limit
//   BM_UseLongPath/N   a 10 MB path of two segments used N times: read
//   BM_UseDensePath/N  a path of a million segments used N times: refused
//                      at the segment limit
#include "peak_memory.hpp"

#include <host/svg/svg.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string page(const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">" + body + "</svg>";
}

void answer(benchmark::State& state, const std::string& text, bool reads) {
    bench::ResetPeakMemory();
    std::string error;
    for (auto _ : state) {
        auto doc = host::readSvgString(text, error);
        if (static_cast<bool>(doc) != reads) {
            state.SkipWithError(reads ? error.c_str() : "read although it should not");
            return;
        }
        benchmark::DoNotOptimize(doc.get());
    }
    state.counters["file_MB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["peak_MB"] = bench::PeakMegabytes();
    if (!reads) state.SetLabel(error);
}

void BM_UseMetadata(benchmark::State& state) {
    const size_t copies = static_cast<size_t>(state.range(0));
    std::string s = "<defs><symbol id=\"s\"><path d=\"M0 0 L1 1\"><metadata>" +
                    repeat("<carto:effect name=\"e\"/>", 10'000) + "</metadata></path></symbol>";
    s += "<g id=\"l1\">" + repeat("<use href=\"#s\"/>", copies) + "</g>";
    s += "<g id=\"l2\">" + repeat("<use href=\"#l1\"/>", copies) + "</g>";
    s += "<g id=\"l3\">" + repeat("<use href=\"#l2\"/>", copies) + "</g></defs><use href=\"#l3\"/>";
    answer(state, page(s), false);
}
BENCHMARK(BM_UseMetadata)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_UseLongPath(benchmark::State& state) {
    const std::string d = "M0 0 L1 1" + std::string(10u << 20, ' ') + "L2 0";
    answer(state,
           page("<defs><path id=\"p\" d=\"" + d + "\"/></defs>" +
                repeat("<use href=\"#p\"/>", static_cast<size_t>(state.range(0)))),
           true);
}
BENCHMARK(BM_UseLongPath)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_UseDensePath(benchmark::State& state) {
    const std::string d = "M0 0" + repeat(" L1 1", 1'000'000);
    answer(state,
           page("<defs><path id=\"p\" d=\"" + d + "\"/></defs>" +
                repeat("<use href=\"#p\"/>", static_cast<size_t>(state.range(0)))),
           false);
}
BENCHMARK(BM_UseDensePath)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
