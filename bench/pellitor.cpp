// Improve Béziers and lines on a generated contour sheet: 10,000 contour
// lines of 100 anchors each (1,000,000 anchors), each a wobbly ring drawn as
// an open path whose ends lie 0.1 point apart, with a close pair of anchors
// every 10 anchors. The filter runs in-process against the host library with
// merging (0.5 mm) and closing (0.1 mm) on and every anchor rebuilt (mode
// 3): both passes, every path written back twice, and the message-log entry.
// BM_RepairPasses measures the two passes alone on the same lines.
#include "bench_support.hpp"
#include "pellitor.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bench::Sequence;

constexpr int kLines = 10'000;
constexpr int kAnchors = 100;

std::vector<std::vector<PathSegment>> MakeContours() {
    Sequence random(1848u);
    std::vector<std::vector<PathSegment>> lines;
    for (int i = 0; i < kLines; ++i) {
        const float cx = static_cast<float>(i % 100) * 120.0f;
        const float cy = static_cast<float>(i / 100) * 120.0f;
        const float radius = 30.0f + 20.0f * random.next();
        std::vector<PathSegment> line;
        double angle = 0;
        for (int k = 0; k < kAnchors; ++k) {
            // Every tenth anchor lies about 0.3 point after the one before.
            if (k > 0) angle += (k % 10 == 5) ? 0.3 / radius : 2 * 3.14159265 / kAnchors;
            const float r = k % 10 == 5 ? std::hypot(line.back().anchor.x - cx, line.back().anchor.y - cy)
                                        : radius + 2.0f * (random.next() - 0.5f);
            line.push_back(bench::Corner(cx + r * static_cast<float>(std::cos(angle)),
                                         cy + r * static_cast<float>(std::sin(angle))));
        }
        line.back() = bench::Corner(line.front().anchor.x + 0.1f, line.front().anchor.y);
        lines.push_back(std::move(line));
    }
    return lines;
}

const std::vector<std::vector<PathSegment>>& Contours() {
    static const auto lines = MakeContours();
    return lines;
}

pellitor::PellitorParameters Parameters() {
    pellitor::PellitorParameters p{};
    pellitor::WriteDefaults(&p);
    p.mergePoints = 1;
    p.closeOpenPaths = 1;
    p.rebuildMode = pellitor::kRebuildAll;
    return p;
}

void BM_ImproveContourSheet(benchmark::State& state) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    const pellitor::PellitorParameters parameters = Parameters();
    pellitor::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Art* root = doc->layers.front()->root.get();
        for (const auto& line : Contours()) {
            host::Art* art = doc->appendChild(root, kPathArt);
            art->segments = line;
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        pellitor::ImproveSelection(parameters, &counts);
    }
    state.counters["closed"] = counts.closedPaths;
    state.counters["deleted"] = counts.deletedPoints;
    state.counters["rebuilt"] = counts.interpolatedPoints;
    state.SetItemsProcessed(state.iterations() * kLines * kAnchors);
}
BENCHMARK(BM_ImproveContourSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RepairPasses(benchmark::State& state) {
    const pellitor::PellitorParameters parameters = Parameters();
    std::vector<PathSegment> merged(kAnchors);
    std::vector<pellitor::RepairSegment> repair(kAnchors);
    std::vector<FloatPoint> records(kAnchors + 3);
    std::vector<PathSegment> rebuilt(kAnchors);
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const auto& line : Contours()) {
            std::size_t count = 0;
            const pellitor::MergeOutcome outcome = pellitor::MergeAndClose(line, false, parameters, merged, &count);
            for (std::size_t k = 0; k < count; ++k) repair[k] = {merged[k], kSegmentAnchorSelected};
            total += pellitor::RebuildHandles(std::span(repair.data(), count), outcome.closed, parameters, records,
                                              rebuilt);
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["rebuilt"] = static_cast<double>(total);
    state.SetItemsProcessed(state.iterations() * kLines * kAnchors);
}
BENCHMARK(BM_RepairPasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
