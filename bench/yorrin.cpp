// Intersection by linear path objects on 20,000 generated targets (straight
// polylines of 6 anchors, about 60 pt long) and 2,000 cutters (polylines of
// 20 anchors, about 1,000 pt long) over a 3,800 pt square map sheet (about 100,000 crossings).
//
// BM_IntersectFilter runs the filter in-process against the host library
// (reading, crossings, duplicates written, targets disposed), pieces not
// split. BM_CutTargets measures the module's own part (the piece grid and
// every target's crossings) beside GEOS noding the same lines (GEOSNode,
// which computes every intersection of all the lines with each other), and
// prints ours over theirs. BM_CutTargetsPlain cuts the first 2,000 targets
// the plain way: every piece of every cutter whose box touches, the scan
// restarted from the first segment after each insertion.
// BM_CutTargetsScaled cuts sheets of the same kind at 1, 4 and 16 times
// 32,000 targets and 3,200 cutters, for the growth with the input.
//
// BM_SplitZigzag runs the filter, pieces split, on one zigzag target of
// range(0) anchors crossed by one cutter at every segment, and reports the
// process's peak memory (peak_MB) and what the run added to the memory the
// process held before it (added_MB).
#include "bench_support.hpp"
#include "geos_lines.hpp"
#include "peak_memory.hpp"
#include "yorrin.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Sheet {
    std::vector<std::vector<PathSegment>> targets, cutters;
};

std::vector<PathSegment> Wander(bench::Sequence& random, int points, float step, float side = 3800.0f) {
    std::vector<PathSegment> path;
    float x = random.next() * side, y = random.next() * side;
    double angle = random.next() * 6.2831853;
    for (int k = 0; k < points; ++k) {
        path.push_back(bench::Corner(x, y));
        angle += (random.next() - 0.5) * 0.6;
        x += static_cast<float>(std::cos(angle) * step);
        y += static_cast<float>(std::sin(angle) * step);
    }
    return path;
}

const Sheet& MakeSheet() {
    static const Sheet sheet = [] {
        Sheet s;
        bench::Sequence random(31u);
        for (int t = 0; t < 20'000; ++t) s.targets.push_back(Wander(random, 6, 12.0f));
        for (int c = 0; c < 2'000; ++c) s.cutters.push_back(Wander(random, 20, 52.0f));
        return s;
    }();
    return sheet;
}

void BM_IntersectFilter(benchmark::State& state) {
    const Sheet& sheet = MakeSheet();
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    yorrin::IntersectParameters parameters{};
    yorrin::WriteDefaults(&parameters);
    std::strcpy(parameters.cutterLayerTitle, "Schnitt");
    parameters.splitPaths = 0;
    yorrin::RunSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        doc->layers.front()->title = "Ziele";
        host::Layer* cut = doc->insertLayer(nullptr, kPlaceAboveAll, "Schnitt");
        for (const auto& path : sheet.cutters) {
            host::Art* art = doc->appendChild(cut->root.get(), kPathArt);
            art->segments = path;
            art->attrs = kArtSelected;
        }
        for (const auto& path : sheet.targets) {
            host::Art* art = doc->appendChild(doc->layers.back()->root.get(), kPathArt);
            art->segments = path;
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        yorrin::IntersectSelection(parameters, &summary);
    }
    state.counters["crossings"] = summary.crossings;
    state.counters["targets_changed"] = summary.targetsChanged;
}
BENCHMARK(BM_IntersectFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SplitZigzag(benchmark::State& state) {
    const auto anchors = static_cast<int>(state.range(0));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    yorrin::IntersectParameters parameters{};
    yorrin::WriteDefaults(&parameters);
    std::strcpy(parameters.cutterLayerTitle, "Schnitt");
    parameters.splitPaths = 1;
    yorrin::RunSummary summary;
    double peak = 0, added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        doc->layers.front()->title = "Ziele";
        host::Layer* cut = doc->insertLayer(nullptr, kPlaceAboveAll, "Schnitt");
        host::Art* cutter = doc->appendChild(cut->root.get(), kPathArt);
        cutter->segments = {bench::Corner(-1.0f, 100.0f), bench::Corner(static_cast<float>(anchors), 100.5f)};
        cutter->attrs = kArtSelected;
        host::Art* target = doc->appendChild(doc->layers.back()->root.get(), kPathArt);
        target->name = "zigzag";
        target->attrs = kArtSelected;
        for (int k = 0; k < anchors; ++k)
            target->segments.push_back(bench::Corner(static_cast<float>(k), k % 2 == 0 ? 90.0f : 110.0f));
        host.setDocument(std::move(doc));
        const double resident = bench::ResidentMegabytes();
        bench::ResetPeakMemory();
        state.ResumeTiming();
        yorrin::IntersectSelection(parameters, &summary);
        state.PauseTiming();
        peak = bench::PeakMegabytes();
        added = peak - resident;
        host.setDocument(std::make_unique<host::Document>());
        state.ResumeTiming();
    }
    state.counters["crossings"] = summary.crossings;
    state.counters["peak_MB"] = peak;
    state.counters["added_MB"] = added;
}
BENCHMARK(BM_SplitZigzag)->Arg(2'000)->Arg(4'000)->Arg(32'760)->Unit(benchmark::kMillisecond)->Iterations(1);

yorrin::CutterSet Cutters() {
    yorrin::CutterSet cutters;
    for (const auto& path : MakeSheet().cutters) cutters.AddCutter(path, false);
    return cutters;
}

void BM_CutTargets(benchmark::State& state) {
    const Sheet& sheet = MakeSheet();
    const yorrin::CutterSet cutters = Cutters();
    bench::GeosLines geos;
    for (const auto* group : {&sheet.targets, &sheet.cutters})
        for (const auto& path : *group) geos.add(path);
    int64_t crossings = 0;
    int noded = 0;
    for (auto _ : state)
        noded = geos.time(
            [&] {
                const yorrin::PieceIndex index(cutters);
                crossings = 0;
                for (const auto& path : sheet.targets) {
                    std::vector<yorrin::TargetPoint> points = yorrin::TargetPoints(path, false);
                    crossings += yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 1);
                }
            },
            GEOSNode_r);
    geos.report(state);
    state.counters["crossings"] = static_cast<double>(crossings);
    state.counters["geos_pieces"] = noded;
}
BENCHMARK(BM_CutTargets)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CutTargetsPlain(benchmark::State& state) {
    const Sheet& sheet = MakeSheet();
    const yorrin::CutterSet cutters = Cutters();
    int64_t crossings = 0;
    for (auto _ : state) {
        crossings = 0;
        for (std::size_t t = 0; t < 2'000; ++t) {
            std::vector<yorrin::TargetPoint> points = yorrin::TargetPoints(sheet.targets[t], false);
            const IndexBox box = yorrin::TargetBox(points);
            yorrin::CrossingCounts counts;
            for (int32_t i = 1; i < static_cast<int32_t>(points.size()); ++i)
                for (std::size_t id = 0; id < cutters.pieces.size(); ++id) {
                    const auto& piece = cutters.pieces[id];
                    if (!BoxesTouchOrOverlap(cutters.cutterBoxes[static_cast<std::size_t>(piece.cutter)], box))
                        continue;
                    const int32_t added =
                        yorrin::InsertCrossings(points, i, yorrin::ReadSegmentOf(points, i), piece,
                                                static_cast<int32_t>(id), 1, counts);
                    if (added > 0) {
                        crossings += added;
                        i = 0;
                        break;
                    }
                }
        }
    }
    state.counters["crossings"] = static_cast<double>(crossings);
}
BENCHMARK(BM_CutTargetsPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same kind of sheet at range(0) times 32,000 targets and 3,200 cutters,
// on a square grown with them (4,800 pt wide at 1 ×): the crossings grow with
// the input, and so should the time.
const Sheet& ScaledSheet(int scale) {
    static std::map<int, Sheet> sheets;
    auto [it, fresh] = sheets.try_emplace(scale);
    if (fresh) {
        bench::Sequence random(57u);
        const float side = 4800.0f * std::sqrt(static_cast<float>(scale));
        for (int t = 0; t < 32'000 * scale; ++t) it->second.targets.push_back(Wander(random, 6, 12.0f, side));
        for (int c = 0; c < 3'200 * scale; ++c) it->second.cutters.push_back(Wander(random, 20, 52.0f, side));
    }
    return it->second;
}

void BM_CutTargetsScaled(benchmark::State& state) {
    const Sheet& sheet = ScaledSheet(static_cast<int>(state.range(0)));
    yorrin::CutterSet cutters;
    for (const auto& path : sheet.cutters) cutters.AddCutter(path, false);
    int64_t crossings = 0;
    for (auto _ : state) {
        const yorrin::PieceIndex index(cutters);
        crossings = 0;
        for (const auto& path : sheet.targets) {
            std::vector<yorrin::TargetPoint> points = yorrin::TargetPoints(path, false);
            crossings += yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 1);
        }
    }
    state.counters["targets"] = static_cast<double>(sheet.targets.size());
    state.counters["crossings"] = static_cast<double>(crossings);
}
BENCHMARK(BM_CutTargetsScaled)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
