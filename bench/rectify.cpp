// Rectify closed paths on a generated map sheet: 100,000 building outlines
// of 4 to 12 corners (rectilinear shapes: a rectangle with up to four
// stepped corners), each turned by its own angle and shaken by up to 0.4
// points so that its edges are a few degrees off square. Run in-process
// against the host library as the filter runs them (reading, squaring,
// rewriting, the message-log entry), on the buildings' own orientation and
// on a reference line. BM_SquarePolygons measures the squaring alone.
#include "bench_support.hpp"
#include "rectify.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int kBuildings = 100'000;
constexpr uint32_t kSeed = 1907u;

using bench::Sequence;

// A rectilinear outline of 4 + 2 steps corners around (x, y), turned by
// angle degrees, every corner moved by up to 0.4 points.
std::vector<FloatPoint> Outline(Sequence& random, double x, double y, int steps, double angle) {
    const double w = 12 + 16 * random.next(), h = 10 + 12 * random.next();
    // Counter-clockwise corners of the rectangle; a step replaces a corner
    // by three points (in, notch, out).
    const double cx[4] = {0, w, w, 0}, cy[4] = {0, 0, h, h};
    const double dx[4] = {1, -1, -1, 1}, dy[4] = {1, 1, -1, -1};
    std::vector<std::pair<double, double>> local;
    for (int c = 0; c < 4; ++c) {
        if (c < steps) {
            const double sx = (2 + 3 * random.next()) * dx[c], sy = (2 + 3 * random.next()) * dy[c];
            const bool horizontalFirst = c % 2 == 0;
            if (horizontalFirst) {
                local.push_back({cx[c], cy[c] + sy});
                local.push_back({cx[c] + sx, cy[c] + sy});
                local.push_back({cx[c] + sx, cy[c]});
            } else {
                local.push_back({cx[c] + sx, cy[c]});
                local.push_back({cx[c] + sx, cy[c] + sy});
                local.push_back({cx[c], cy[c] + sy});
            }
        } else {
            local.push_back({cx[c], cy[c]});
        }
    }
    const double a = angle * std::numbers::pi / 180;
    std::vector<FloatPoint> points;
    for (const auto& [u, v] : local)
        points.push_back({static_cast<float>(x + u * std::cos(a) - v * std::sin(a) + 0.8 * (random.next() - 0.5)),
                          static_cast<float>(y + u * std::sin(a) + v * std::cos(a) + 0.8 * (random.next() - 0.5))});
    return points;
}

std::vector<std::vector<FloatPoint>> Sheet() {
    Sequence random(kSeed);
    std::vector<std::vector<FloatPoint>> outlines;
    outlines.reserve(kBuildings);
    for (int i = 0; i < kBuildings; ++i) {
        const int steps = static_cast<int>(random.next(5));  // 4 to 12 corners
        outlines.push_back(Outline(random, 40.0 * (i % 400), 40.0 * (i / 400), steps, 90 * random.next()));
    }
    return outlines;
}

void Load(host::Host& host, const std::vector<std::vector<FloatPoint>>& outlines) {
    auto doc = std::make_unique<host::Document>();
    host::Layer* layer = doc->layers.front().get();
    for (const std::vector<FloatPoint>& outline : outlines) {
        host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
        for (const FloatPoint& p : outline) art->segments.push_back(bench::Corner(p.x, p.y));
        art->closed = true;
        art->attrs = kArtSelected;
    }
    host.setDocument(std::move(doc));
}

void BM_RectifySelection(benchmark::State& state) {
    const bool orient = state.range(0) != 0;
    const std::vector<std::vector<FloatPoint>> outlines = Sheet();
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    rectify::RectifyParameters parameters{};
    parameters.maxAngle = 15;
    if (orient) {
        parameters.orient = 1;
        parameters.adjust = 1;
        parameters.distance = 5.669294f;
        parameters.referenceAngle = 0.2f;
    }
    int32_t closed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Load(host, outlines);
        state.ResumeTiming();
        rectify::RectifySelection(parameters, &closed);
    }
    state.counters["buildings"] = closed;
    state.SetItemsProcessed(state.iterations() * kBuildings);
}
BENCHMARK(BM_RectifySelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SquarePolygons(benchmark::State& state) {
    const std::vector<std::vector<FloatPoint>> outlines = Sheet();
    rectify::RectifyParameters parameters{};
    parameters.maxAngle = 15;
    int64_t changes = 0;
    for (auto _ : state) {
        changes = 0;
        for (const std::vector<FloatPoint>& outline : outlines)
            changes += rectify::SquarePolygon(outline, parameters, FloatRect{}).changes;
        benchmark::DoNotOptimize(changes);
    }
    state.counters["changes"] = static_cast<double>(changes);
    state.SetItemsProcessed(state.iterations() * kBuildings);
}
BENCHMARK(BM_SquarePolygons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
