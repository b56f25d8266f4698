// New ids under style sheets that test many ids: a sheet of 100,000
// [id*=zzN] tests and 27 [id$=…] tests that refuse every numbered id but
// those ending in 000, so that each new id is found after a thousand
// candidates. N named paths made new and the document saved:
//   BM_SaveNewIdsUnderManyTests/N   under that sheet
//   BM_SaveNewIdsWithoutSheet/N     the same document without it
// Each candidate costs its own length, however many tests the sheet holds
// (the tests are indexed once), so the first grows with N only.
#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string manyTests() {
    std::string sheet = "<style>";
    for (int i = 0; i < 100'000; ++i) sheet += "[id*=zz" + std::to_string(i) + "]{fill:red}";
    for (int d = 1; d <= 9; ++d)
        for (const char* zeros : {"", "0", "00"})
            sheet += "[id$=\"" + std::to_string(d) + zeros + "\"]{fill:red}";
    return sheet + "</style>";
}

void saveNewIds(benchmark::State& state, const std::string& sheet) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                             "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" viewBox=\"0 0 100 100\">" +
                             sheet + "<g inkscape:groupmode=\"layer\" inkscape:label=\"L\"><path d=\"M0 0 L1 1\"/></g></svg>";
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        auto doc = host::readSvgString(text, error);
        if (!doc) {
            state.SkipWithError(error.c_str());
            return;
        }
        host::Art* layer = doc->layers.front()->root.get();
        for (int i = 0; i < n; ++i) {
            host::Art* a = doc->newArt(kPathArt, kPlaceInsideOnTop, layer);
            a->segments = {PathSegment{{1, 1}, {1, 1}, {1, 1}, 0}, PathSegment{{9, 9}, {9, 9}, {9, 9}, 0}};
            a->name = "Ort " + std::to_string(i);
        }
        state.ResumeTiming();
        const std::string out = host::writeSvgString(*doc);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["saved_kB"] = static_cast<double>(bytes) / 1024;
}

void BM_SaveNewIdsUnderManyTests(benchmark::State& state) {
    static const std::string sheet = manyTests();
    saveNewIds(state, sheet);
}
BENCHMARK(BM_SaveNewIdsUnderManyTests)->Arg(75)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_SaveNewIdsWithoutSheet(benchmark::State& state) { saveNewIds(state, ""); }
BENCHMARK(BM_SaveNewIdsWithoutSheet)->Arg(75)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
