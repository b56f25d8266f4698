// Names that a file can make costly, at 1x, 4x and 16x of the input, so
// that the growth per 4x shows (each should stay near 4x):
//   BM_SaveReboundPrefix/N   N prefixes declared on the root, one of them
//                            bound again further down, and N paths with an
//                            attribute under one of them each; every path
//                            changed and the file saved (its attributes are
//                            written anew, each one's prefix looked up)
//   BM_SaveNestedRebinding/B B nests of 250 groups, each group binding one
//                            prefix again and holding a path with an
//                            attribute under a prefix of the root; saved
//                            with every path changed (also at 64x: the
//                            first step is where the document outgrows
//                            the processor's caches)
//   BM_ReadLayerTitles/N     N layers titled "Layer 1" ... "Layer N", each
//                            followed by loose art, which the host puts in
//                            layers of its own named after the first free
//                            "Layer k"; read
//   BM_ReadOtherTitles/N     the same with titles "L 1" ... "L N"
#include "peak_memory.hpp"

#include <host/svg/svg.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* kHead = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\"";

std::unique_ptr<host::Document> read(benchmark::State& state, const std::string& text) {
    std::string error;
    auto doc = host::readSvgString(text, error);
    if (!doc) state.SkipWithError(error.c_str());
    return doc;
}

// Writes the document with every path moved a little, again and again.
void saveChanged(benchmark::State& state, const std::string& text) {
    bench::ResetPeakMemory();
    auto doc = read(state, text);
    if (!doc) return;
    // One save first: the heap grows to its size before the timing starts.
    benchmark::DoNotOptimize(host::writeSvgString(*doc).data());
    size_t bytes = 0;
    for (auto _ : state) {
        doc->walk([](host::Art* a) {
            for (PathSegment& s : a->segments)
                for (FloatPoint* p : {&s.anchor, &s.in, &s.out}) p->x += 0.5f;
        });
        std::string out = host::writeSvgString(*doc);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_MB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["saved_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["peak_MB"] = bench::PeakMegabytes();
}

void BM_SaveReboundPrefix(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string s = kHead;
    for (int i = 0; i < n; ++i) s += " xmlns:n" + std::to_string(i) + "=\"urn:n" + std::to_string(i) + "\"";
    s += "><g xmlns:n0=\"urn:other\"/><g>";
    for (int i = 0; i < n; ++i)
        s += "<path n" + std::to_string(i) + ":k=\"v\" d=\"M" + std::to_string(i % 1000) + " 0 L5 5\"/>";
    s += "</g></svg>";
    saveChanged(state, s);
}
BENCHMARK(BM_SaveReboundPrefix)->Arg(12'500)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

void BM_SaveNestedRebinding(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    constexpr int kLevels = 250;
    std::string s = std::string(kHead) + " xmlns:q=\"urn:q\"><g>";
    for (int b = 0; b < blocks; ++b) {
        for (int l = 0; l < kLevels; ++l)
            s += "<g xmlns:p=\"urn:p" + std::to_string(l) + "\" p:k=\"v\"><path q:k=\"v\" d=\"M" + std::to_string(l) +
                 " 0 L5 5\"/>";
        for (int l = 0; l < kLevels; ++l) s += "</g>";
    }
    s += "</g></svg>";
    saveChanged(state, s);
}
BENCHMARK(BM_SaveNestedRebinding)->Arg(20)->Arg(80)->Arg(320)->Arg(1280)->Unit(benchmark::kMillisecond);

void readTitles(benchmark::State& state, const char* title) {
    const int n = static_cast<int>(state.range(0));
    std::string s = std::string(kHead) +
                    " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">";
    for (int i = 1; i <= n; ++i)
        s += "<g inkscape:groupmode=\"layer\" inkscape:label=\"" + std::string(title) + std::to_string(i) +
             "\"><path d=\"M0 0 L1 1\"/></g><path d=\"M2 2 L3 3\"/>";
    s += "</svg>";
    bench::ResetPeakMemory();
    benchmark::DoNotOptimize(read(state, s).get());  // the heap grows before the timing starts
    size_t layers = 0;
    for (auto _ : state) {
        auto doc = read(state, s);
        if (!doc) return;
        layers = doc->layers.size();
        benchmark::DoNotOptimize(doc.get());
    }
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["file_MB"] = static_cast<double>(s.size()) / (1 << 20);
    state.counters["peak_MB"] = bench::PeakMegabytes();
}

void BM_ReadLayerTitles(benchmark::State& state) { readTitles(state, "Layer "); }
BENCHMARK(BM_ReadLayerTitles)->Arg(2'000)->Arg(8'000)->Arg(32'000)->Unit(benchmark::kMillisecond);

void BM_ReadOtherTitles(benchmark::State& state) { readTitles(state, "L "); }
BENCHMARK(BM_ReadOtherTitles)->Arg(2'000)->Arg(8'000)->Arg(32'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
