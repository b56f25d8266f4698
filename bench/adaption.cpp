// Adaption to one path on generated input: a reference of 10,000 vertices
// (a wavy boundary about 20,000 points long) and 10,000 paths, each running
// along a stretch of about 20 points of it at up to 0.3 points off, coming
// from and leaving to the side. Measured: the filter in-process against the
// host library (reading, the reference list, the runs, rewriting, the
// entry); the adaptation alone with the grid searches; and the plain
// searches (every reference point against every point of the path, every
// path point against every reference point) on the first 100 paths.
#include "adaption.hpp"
#include "bench_support.hpp"

#include "../tests/modules/Adaption/adaption_plain.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kVertices = 10'000;
constexpr int kPaths = 10'000;

struct Input {
    std::vector<PathSegment> reference;
    std::vector<std::vector<PathSegment>> paths;
};

const Input& TheInput() {
    static const Input input = [] {
        Input in;
        bench::Sequence random(31u);
        for (int i = 0; i < kVertices; ++i) {
            const float x = static_cast<float>(i) * 2.0f;
            in.reference.push_back(bench::Corner(x, 20.0f * std::sin(x / 150.0f) + (random.next() - 0.5f) * 1.5f));
        }
        const auto along = [&](float x) {
            // The reference's height at x, between its vertices.
            const int i = std::min(kVertices - 2, static_cast<int>(x / 2.0f));
            const float f = x / 2.0f - static_cast<float>(i);
            return in.reference[static_cast<size_t>(i)].anchor.y * (1 - f) +
                   in.reference[static_cast<size_t>(i) + 1].anchor.y * f;
        };
        for (int p = 0; p < kPaths; ++p) {
            const float x0 = 10.0f + static_cast<float>(random.next(19'900));
            const float side = random.next(2) == 0 ? 1.0f : -1.0f;
            std::vector<PathSegment> path{bench::Corner(x0, along(x0) + side * 15.0f)};
            for (int k = 0; k <= 5; ++k) {
                const float x = x0 + static_cast<float>(k) * 4.0f;
                path.push_back(bench::Corner(x, along(x) + side * (random.next() * 0.3f)));
            }
            path.push_back(bench::Corner(x0 + 20.0f, along(x0 + 20.0f) + side * 15.0f));
            in.paths.push_back(std::move(path));
        }
        return in;
    }();
    return input;
}

constexpr double kT = 0.5669294 * 1.414;

void BM_AdaptSelection(benchmark::State& state) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    adaption::AdaptionParameters block{};
    adaption::WriteDefaults(&block);
    std::strcpy(block.layerName, "Reference");
    adaption::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Layer* paths = doc->layers.front().get();
        host::Layer* reference = doc->insertLayer(nullptr, kPlaceAboveAll, "Reference");
        host::Art* ref = doc->appendChild(reference->root.get(), kPathArt);
        ref->segments = TheInput().reference;
        ref->attrs = kArtSelected;
        for (const auto& p : TheInput().paths) {
            host::Art* art = doc->appendChild(paths->root.get(), kPathArt);
            art->segments = p;
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        adaption::AdaptSelection(block, &counts);
    }
    state.counters["paths"] = static_cast<double>(counts.paths);
    state.counters["written"] = static_cast<double>(counts.written);
    state.counters["deleted"] = static_cast<double>(counts.deleted);
}
BENCHMARK(BM_AdaptSelection)->Unit(benchmark::kMillisecond);

template <class Matcher>
void Adapt(benchmark::State& state, int paths) {
    const adaption::Reference ref = adaption::BuildReference(TheInput().reference, false, kT);
    Matcher matcher(ref, kT);
    size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (int p = 0; p < paths; ++p) {
            const adaption::AdaptedPath a =
                adaption::AdaptPath(ref, TheInput().paths[static_cast<size_t>(p)], false, kT, matcher);
            points += a.segments.size();
        }
    }
    state.counters["reference points"] = static_cast<double>(ref.points.size());
    state.counters["points written"] = static_cast<double>(points);
}

void BM_AdaptPaths(benchmark::State& state) { Adapt<adaption::GridMatcher>(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_AdaptPaths)->Arg(100)->Arg(kPaths)->Unit(benchmark::kMillisecond);

void BM_AdaptPathsPlain(benchmark::State& state) { Adapt<plain::ScanMatcher>(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_AdaptPathsPlain)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
