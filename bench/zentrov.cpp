// Bézier to polyline on a generated map sheet: 10,000 open contour-like
// paths of 11 anchors each, 100,000 Bézier segments in all, run in-process
// against the host library as the filter runs them (reading, sampling,
// thinning, rewriting and the message-log entry), at the default deviation
// with 10, 30 and 100 samples per segment. BM_BuildPolylines measures the
// sampling and thinning alone on the same curves.
#include "bench_support.hpp"
#include "zentrov.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kPaths = 10'000;
constexpr int kAnchors = 11;  // 10 segments per path

using bench::Sequence;

// The sheet's generator seed.
constexpr uint32_t kSeed = 2024u;

// A wavy line: anchors 40 to 60 points apart, handles a third of the way
// along, lifted to either side.
std::vector<PathSegment> WavyLine(Sequence& random, float x0, float y0) {
    std::vector<PathSegment> segments;
    float x = x0;
    for (int i = 0; i < kAnchors; ++i) {
        const float y = y0 + 20.0f * (random.next() - 0.5f);
        const float lift = 30.0f * (random.next() - 0.5f);
        segments.push_back(PathSegment{{x, y}, {x - 15.0f, y - lift}, {x + 15.0f, y + lift}, 0});
        x += 40.0f + 20.0f * random.next();
    }
    return segments;
}

void BuildSheet(host::Document& doc) {
    Sequence random(kSeed);
    host::Layer* layer = doc.layers.front().get();
    for (int i = 0; i < kPaths; ++i) {
        host::Art* art = doc.appendChild(layer->root.get(), kPathArt);
        art->segments = WavyLine(random, static_cast<float>(i % 20) * 600.0f, static_cast<float>(i / 20) * 30.0f);
        art->attrs = kArtSelected;
    }
}

void BM_ConvertSelection(benchmark::State& state) {
    const auto points = static_cast<int32_t>(state.range(0));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    const zentrov::ZentrovParameters parameters{zentrov::kDefaultDeviation, points, 0, 0};
    zentrov::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        BuildSheet(*doc);
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        zentrov::ConvertSelection(parameters, &counts);
    }
    state.counters["segments"] = counts.segmentTotal - kPaths;  // the total counts anchors
    state.counters["points"] = counts.pointsWritten;
    state.SetItemsProcessed(state.iterations() * kPaths * (kAnchors - 1));
}
BENCHMARK(BM_ConvertSelection)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_BuildPolylines(benchmark::State& state) {
    const auto points = static_cast<int32_t>(state.range(0));
    Sequence random(kSeed);
    std::vector<std::vector<zentrov::CurveAnchorRecord>> paths;
    for (int i = 0; i < kPaths; ++i) {
        std::vector<zentrov::CurveAnchorRecord> records;
        for (const PathSegment& s : WavyLine(random, 0.0f, static_cast<float>(i)))
            records.push_back({s.in, s.anchor, s.out});
        paths.push_back(std::move(records));
    }
    std::vector<SubdivisionPoint> samples(zentrov::kSampleBufferSize);
    std::vector<FloatPoint> polyline;
    size_t written = 0;
    for (auto _ : state) {
        written = 0;
        for (const auto& records : paths) {
            zentrov::BuildPolyline(records, kAnchors, false, zentrov::kDefaultDeviation, points + 1, samples, polyline,
                                   10'000);
            written += polyline.size();
        }
        benchmark::DoNotOptimize(written);
    }
    state.counters["points"] = static_cast<double>(written);
    state.SetItemsProcessed(state.iterations() * kPaths * (kAnchors - 1));
}
BENCHMARK(BM_BuildPolylines)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
