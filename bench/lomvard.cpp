// Keep paths selected by geometry on a generated map sheet of 10,000
// selected paths: a line network with areas, copies (same and opposite
// direction, on the same and on another layer), pieces of other paths,
// small paths and doubled anchors.
//
// BM_Tests runs the copy and fragment tests as the module does (classes of
// copies by hash, fragments through an index of anchors) and as all pairs of
// paths, the comparison that defines their results; both give the same
// flags, checked before timing. BM_KeepPathsSelectedByGeometry is the whole
// operation in-process against the host library.
#include "bench_support.hpp"
#include "lomvard.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kPaths = 10000;

using bench::Corner;
using bench::Sequence;

// The sheet's generator seed, and a coordinate from 0 to extent in half points.
constexpr uint32_t kSeed = 20240611u;
float Coordinate(Sequence& random, float extent) {
    return static_cast<float>(random.next(static_cast<uint32_t>(extent * 2))) * 0.5f;
}

LayerHandle LayerToken(int n) { return reinterpret_cast<LayerHandle>(static_cast<uintptr_t>(0x1000 + n)); }

std::vector<lomvard::ExaminedPath> Sheet() {
    Sequence random(kSeed);
    std::vector<lomvard::ExaminedPath> paths;
    paths.reserve(kPaths);
    auto reversed = [](lomvard::ExaminedPath p) {
        const size_t n = p.segments.size();
        std::vector<PathSegment> r(n);
        for (size_t k = 0; k < n; ++k) {
            r[k] = p.segments[p.closed ? (k == 0 ? 0 : n - k) : n - 1 - k];
            std::swap(r[k].in, r[k].out);
        }
        p.segments = r;
        return p;
    };
    while (paths.size() < kPaths) {
        const uint32_t kind = paths.size() < 100 ? 0 : random.next(10);
        lomvard::ExaminedPath p;
        p.layer = LayerToken(static_cast<int>(random.next(3)));
        if (kind <= 5 || kind == 6) {
            // A road from a node of a 40 x 40 grid (nodes 25 points apart), or an area.
            float x = static_cast<float>(random.next(40)) * 25.0f, y = static_cast<float>(random.next(40)) * 25.0f;
            const uint32_t n = kind == 6 ? 6 + random.next(25) : 4 + random.next(21);
            for (uint32_t k = 0; k < n; ++k) {
                p.segments.push_back(Corner(x, y));
                x += Coordinate(random, 8.0f) - 3.5f;
                y += Coordinate(random, 8.0f) - 3.5f;
                if (random.next(40) == 0) p.segments.push_back(Corner(x + 0.0004f, y));  // a doubled anchor
            }
            p.closed = kind == 6;
        } else if (kind == 7) {
            // A copy of an earlier path, half of them run the other way.
            p = paths[random.next(static_cast<uint32_t>(paths.size()))];
            if (random.next(2)) p = reversed(p);
            p.layer = LayerToken(static_cast<int>(random.next(3)));
        } else if (kind == 8) {
            // A piece of an earlier path.
            const lomvard::ExaminedPath& whole = paths[random.next(static_cast<uint32_t>(paths.size()))];
            const uint32_t n = static_cast<uint32_t>(whole.segments.size());
            if (n < 3) continue;
            const uint32_t first = random.next(n), length = 2 + random.next(n - 2);
            for (uint32_t k = 0; k < length && (whole.closed || first + k < n); ++k)
                p.segments.push_back(whole.segments[(first + k) % n]);
            if (random.next(2)) p = reversed(p);
        } else {
            // A small path or a point.
            const float x = Coordinate(random, 1000.0f), y = Coordinate(random, 1000.0f);
            const uint32_t n = 1 + random.next(3);
            for (uint32_t k = 0; k < n; ++k) p.segments.push_back(Corner(x + 0.5f * static_cast<float>(k), y));
        }
        paths.push_back(std::move(p));
    }
    return paths;
}

void Pairwise(std::vector<lomvard::ExaminedPath>& paths, bool tangents) {
    for (size_t a = 0; a < paths.size(); ++a)
        for (size_t b = a + 1; b < paths.size(); ++b)
            if (lomvard::AreCopies(paths[a], paths[b], tangents)) {
                paths[a].keep = true;
                if (paths[a].layer != paths[b].layer) paths[b].keep = true;
            }
    for (size_t a = 0; a < paths.size(); ++a)
        for (size_t b = 0; b < paths.size(); ++b)
            if (a != b && lomvard::IsFragmentOf(paths[b], paths[a], tangents)) paths[b].keep = true;
}

void Indexed(std::vector<lomvard::ExaminedPath>& paths, bool tangents) {
    lomvard::KeepCopies(paths, tangents);
    lomvard::KeepFragments(paths, tangents);
}

int Kept(const std::vector<lomvard::ExaminedPath>& paths) {
    int kept = 0;
    for (const auto& p : paths) kept += p.keep ? 1 : 0;
    return kept;
}

// The two ways must agree before either is timed.
const std::vector<lomvard::ExaminedPath>& CheckedSheet() {
    static const std::vector<lomvard::ExaminedPath> sheet = [] {
        std::vector<lomvard::ExaminedPath> s = Sheet(), a = s, b = s;
        Indexed(a, false);
        Pairwise(b, false);
        for (size_t i = 0; i < s.size(); ++i)
            if (a[i].keep != b[i].keep) {
                std::fprintf(stderr, "indexed and pairwise tests differ at path %zu\n", i);
                std::abort();
            }
        return s;
    }();
    return sheet;
}

void BM_Tests(benchmark::State& state) {
    const bool pairwise = state.range(0) != 0;
    const std::vector<lomvard::ExaminedPath>& sheet = CheckedSheet();
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<lomvard::ExaminedPath> paths = sheet;
        state.ResumeTiming();
        if (pairwise)
            Pairwise(paths, false);
        else
            Indexed(paths, false);
        kept = Kept(paths);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * kPaths);
    state.SetLabel(pairwise ? "all pairs" : "indexed");
}
BENCHMARK(BM_Tests)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tests)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The sheet as a document: every path selected, on three layers.
std::unique_ptr<host::Document> SheetDocument() {
    auto doc = std::make_unique<host::Document>();
    host::Layer* layers[3] = {doc->layers.front().get(), nullptr, nullptr};
    layers[0]->title = "Strassen";
    layers[1] = doc->insertLayer(layers[0], kPlaceBelow, "Wege");
    layers[2] = doc->insertLayer(layers[1], kPlaceBelow, "Gewaesser");
    for (const lomvard::ExaminedPath& p : CheckedSheet()) {
        const auto layer = static_cast<size_t>(reinterpret_cast<uintptr_t>(p.layer) - 0x1000);
        host::Art* art = doc->appendChild(layers[layer]->root.get(), kPathArt);
        art->segments = p.segments;
        art->closed = p.closed;
        art->attrs = kArtSelected;
    }
    return doc;
}

void BM_KeepPathsSelectedByGeometry(benchmark::State& state) {
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    lomvard::GeometryKeepParameters parameters{};
    lomvard::WriteDefaults(&parameters);
    parameters.keepClosed = parameters.keepSinglePoint = parameters.keepTooSmall = 1;
    parameters.keepCopies = parameters.keepFragments = 1;
    lomvard::RunSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(SheetDocument());
        state.ResumeTiming();
        lomvard::KeepPathsSelectedByGeometry(parameters, &summary);
    }
    state.counters["kept"] = summary.kept;
    state.counters["deleted"] = static_cast<double>(summary.deletedPoints.size());
    state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_KeepPathsSelectedByGeometry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
