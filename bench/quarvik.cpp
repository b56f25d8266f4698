// Select by same Geometry on generated map sheets, in-process against the
// host library.
//
// BM_SelectSameGeometry: a sheet of 100,000 paths of the symbol's segment
// count (most differ from it) and 1,000 groups of 20 symbol copies each, in
// both modes: one pass over the document.
//
// Complete groups with one large group of N equal symbols: every copy
// matches, and each match stands for all N paths of its group. Walking the
// group again for every match (the reference) costs N * N selections; the
// module walks each group once and counts the later matches from it, with
// the same selection and the same counts.
#include "bench_support.hpp"
#include "quarvik.hpp"

#include <artkit/selection.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bench::Corner;
using bench::Sequence;

// The sheet's generator seed.
constexpr uint32_t kSeed = 12345u;

// A small house-shaped symbol with one curved side, at (x, y).
std::vector<PathSegment> Symbol(float x, float y) {
    std::vector<PathSegment> s = {Corner(x, y), Corner(x + 4, y), Corner(x + 4, y + 3), Corner(x + 2, y + 5),
                                  Corner(x, y + 3), Corner(x, y + 1)};
    s[4].out = {x - 0.5f, y + 2.5f};
    s[5].in = {x - 0.5f, y + 1.5f};
    return s;
}

// Six corners at random.
std::vector<PathSegment> Scribble(Sequence& random, float x, float y) {
    std::vector<PathSegment> s;
    for (int k = 0; k < 6; ++k) s.push_back(Corner(x + random.next() * 30.0f, y + random.next() * 30.0f));
    return s;
}

host::Art* AddPath(host::Document& doc, host::Art* parent, std::vector<PathSegment> segments) {
    host::Art* art = doc.appendChild(parent, kPathArt);
    art->segments = std::move(segments);
    return art;
}

std::unique_ptr<host::Document> Sheet(int otherPaths, int groups, int copiesPerGroup) {
    auto doc = std::make_unique<host::Document>();
    host::Art* root = doc->layers.front()->root.get();
    Sequence random(kSeed);
    AddPath(*doc, root, Symbol(0, 0))->attrs = kArtSelected;  // the reference
    for (int i = 0; i < otherPaths; ++i)
        AddPath(*doc, root, Scribble(random, random.next() * 10000.0f, random.next() * 10000.0f));
    for (int g = 0; g < groups; ++g) {
        host::Art* group = doc->appendChild(root, kGroupArt);
        for (int c = 0; c < copiesPerGroup; ++c)
            AddPath(*doc, group, Symbol(random.next() * 10000.0f, random.next() * 10000.0f));
        AddPath(*doc, group, Scribble(random, random.next() * 10000.0f, random.next() * 10000.0f));
    }
    return doc;
}

void BM_SelectSameGeometry(benchmark::State& state) {
    const auto mode = static_cast<int16_t>(state.range(0));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    quarvik::SelectCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(Sheet(100000, 1000, 20));
        state.ResumeTiming();
        quarvik::SelectSameGeometry({mode, quarvik::kDefaultTolerance}, &counts);
    }
    state.counters["paths"] = counts.paths;
    state.counters["groups"] = counts.groups;
    state.SetItemsProcessed(state.iterations() * 121001);
}
BENCHMARK(BM_SelectSameGeometry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CompleteGroupsOneLargeGroup(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    quarvik::SelectCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(Sheet(0, 1, copies));
        state.ResumeTiming();
        quarvik::SelectSameGeometry({quarvik::kSelectCompleteGroups, quarvik::kDefaultTolerance}, &counts);
    }
    state.counters["paths"] = counts.paths;
    state.counters["groups"] = counts.groups;
}
BENCHMARK(BM_CompleteGroupsOneLargeGroup)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The reference: every match walks its group again and selects every path of it.
void BM_CompleteGroupsRewalkReference(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    const std::vector<PathSegment> reference = Symbol(0, 0);
    int64_t paths = 0, groups = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.setDocument(Sheet(0, 1, copies));
        state.ResumeTiming();
        paths = groups = 0;
        ArtSetHandle all = nullptr;
        int32_t count = 0;
        artkit::CollectArtByKind(&all, artkit::kArtKindPath, &count, 0);
        std::vector<PathSegment> segments;
        for (int32_t i = 0; i < count; ++i) {
            ArtHandle art = nullptr;
            sArtSet->IndexArtSet(all, i, &art);
            int16_t n = 0;
            sPath->GetPathSegmentCount(art, &n);
            if (n != static_cast<int16_t>(reference.size())) continue;
            segments.resize(static_cast<size_t>(n));
            sPath->GetPathSegments(art, 0, n, segments.data());
            if (!quarvik::SameGeometry(reference.data(), segments.data(), reference.size(),
                                       quarvik::kDefaultTolerance))
                continue;
            ArtHandle parent = nullptr, grandparent = nullptr;
            sArt->GetArtParent(art, &parent);
            sArt->GetArtParent(parent, &grandparent);
            if (!grandparent) {
                sArt->SetArtUserAttr(art, kArtSelected, kArtSelected);
                ++paths;
                continue;
            }
            ++groups;
            ArtHandle child = nullptr;
            for (sArt->GetArtFirstChild(parent, &child); child; sArt->GetArtSibling(child, &child)) {
                int16_t type = 0;
                sArt->GetArtType(child, &type);
                if (type != kPathArt) continue;
                sArt->SetArtUserAttr(child, kArtSelected, kArtSelected);
                ++paths;
            }
        }
        sArtSet->DisposeArtSet(&all);
    }
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_CompleteGroupsRewalkReference)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
