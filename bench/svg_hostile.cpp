// Hostile SVG files that expand through <use>, each answered within the
// reader's limits: the time to the answer and the process's peak resident
// memory (run each alone, --benchmark_filter=NAME, as the peak is per
// process).
//   BM_UseMetadata/N   symbol art with 10,000 effects, three levels of N
//                      copies (1.5 MB at N=100): refused at the entry limit
//   BM_UseLongPath/N   a 10 MB path of two segments used N times: read
//   BM_UseDensePath/N  a path of a million segments used N times: refused
//                      at the segment limit
// Hostile style sheets and ids, each beside an ordinary file of the same
// size (BM_OrdinaryOfSize/BYTES: paths of a few segments, read as they are):
//   BM_SheetRepeatedClass/N  one path whose class names "c" N times, against
//                            1,000 rules of class c (217 KB at N=100,000)
//   BM_SheetLongCompound/N   a selector of N classes and a path holding them,
//                            used 400 times (264 KB at N=20,000)
//   BM_CollidingIds/N        N paths whose ids all hash alike (the table's
//                            hash is fixed; 27 MB at N=100,000)
//   BM_OrdinaryIds/N         N paths with ordinary ids of the same length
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

// Paths of a few segments up to about the given size.
std::string ordinary(size_t bytes) {
    std::string body;
    for (size_t i = 0; body.size() + 100 < bytes; ++i)
        body += "<path d=\"M" + std::to_string(i % 1000) + " 0 L1 1 L2 0 L3 5 Z\" fill=\"#336699\"/>\n";
    return page(body);
}

void reportSize(benchmark::State& state, size_t bytes) {
    state.counters["file_KB"] = static_cast<double>(bytes) / 1024;
}

void BM_OrdinaryOfSize(benchmark::State& state) {
    const std::string text = ordinary(static_cast<size_t>(state.range(0)));
    answer(state, text, true);
    reportSize(state, text.size());
}
BENCHMARK(BM_OrdinaryOfSize)->Arg(217 << 10)->Arg(264 << 10)->Arg(27 << 20)->Unit(benchmark::kMillisecond);

void BM_SheetRepeatedClass(benchmark::State& state) {
    std::string rules;
    for (int r = 0; r < 1000; ++r) rules += ".c{stroke-width:" + std::to_string(r) + "}";
    const std::string text =
        page("<style>" + rules + "</style><path d=\"M0 0 L1 1\" class=\"" +
             repeat("c ", static_cast<size_t>(state.range(0))) + "\"/>");
    answer(state, text, true);
    reportSize(state, text.size());
}
BENCHMARK(BM_SheetRepeatedClass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SheetLongCompound(benchmark::State& state) {
    std::string selector, classes;
    for (int64_t i = 0; i < state.range(0); ++i) {
        selector += ".k" + std::to_string(i);
        classes += "k" + std::to_string(i) + " ";
    }
    const std::string text = page("<style>" + selector + "{fill:red}</style><defs><path id=\"p\" d=\"M0 0 L1 1\" class=\"" +
                                  classes + "\"/></defs>" + repeat("<use href=\"#p\"/>", 400));
    answer(state, text, true);
    reportSize(state, text.size());
}
BENCHMARK(BM_SheetLongCompound)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Ids of 16 bytes a pair that all hash alike: the top bit flipped in a
// pair's first eight bytes changes the running hash in bits 63 and 32 only,
// which the same flips in the next eight undo.
std::string idsFile(size_t count, bool colliding) {
    size_t pairs = 0;
    while ((size_t{1} << pairs) < count) ++pairs;
    std::string body;
    for (size_t k = 0; k < count; ++k) {
        std::string id;
        for (size_t p = 0; p < pairs; ++p) {
            std::string pair = "county-borderXYZ";
            if (colliding && (k >> p & 1)) {
                pair[7] = static_cast<char>(pair[7] ^ 0x80);
                pair[15] = static_cast<char>(pair[15] ^ 0x80);
                pair[12] = static_cast<char>(pair[12] ^ 0x01);
            } else if (!colliding && p < 8) {
                pair[p] = static_cast<char>('a' + (k >> (3 * p) & 7));
            }
            id += pair;
        }
        body += "<path id=\"" + id + "\" d=\"M0 0 L1 1\"/>\n";
    }
    return page(body);
}

void BM_CollidingIds(benchmark::State& state) {
    const std::string text = idsFile(static_cast<size_t>(state.range(0)), true);
    answer(state, text, true);
    reportSize(state, text.size());
}
BENCHMARK(BM_CollidingIds)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OrdinaryIds(benchmark::State& state) {
    const std::string text = idsFile(static_cast<size_t>(state.range(0)), false);
    answer(state, text, true);
    reportSize(state, text.size());
}
BENCHMARK(BM_OrdinaryIds)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
