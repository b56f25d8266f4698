// Smooth line width on a generated river network of 100,000 open paths:
// reaches that fork upstream into two tributaries (three ends meeting at
// each confluence), each reach drawn as three or four pieces in random
// directions whose stroke widths step up downstream, so that every reach is
// one chain of several paths whose joints cut segments into pieces.
//
// BM_SmoothRiverNetwork runs the filter in-process against the host library
// with subdivision on (0.2 mm): reading, joining, walking, smoothing, the new
// paths and the deletion of the sources. BM_JoinAndWalk measures the module's
// own part (records, junctions through the grid, chains and widths) and
// GEOS's line merger on the same lines, which likewise joins lines at their
// end points and merges them through the nodes where exactly two meet, and
// prints ours over theirs. BM_JunctionsPlainScan finds the junctions by
// comparing every pair of paths, as a reference for the grid.
#include "bench_support.hpp"
#include "geos_lines.hpp"
#include "varnesk.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bench::Sequence;

constexpr int kTargetPaths = 100'000;
constexpr int kMaxDepth = 14;  // 32,767 reaches

struct River {
    std::vector<std::vector<PathSegment>> paths;
    std::vector<float> widths;
};

// Reaches from each mouth upstream; a reach of 3 pieces (4 for the first
// ones, to reach the target count) of 2 to 4 segments with jittered anchors.
River MakeRiverNetwork() {
    River river;
    Sequence random(4711u);
    struct Reach {
        FloatPoint mouth;
        double angle;
        double length;
        int depth;
    };
    std::vector<Reach> open{{{0, 0}, 1.5707963, 20000.0, 0}};
    const int reaches = (1 << (kMaxDepth + 1)) - 1;
    const int extra = kTargetPaths - 3 * reaches;
    for (int r = 0; r < static_cast<int>(open.size()); ++r) {
        const Reach reach = open[static_cast<std::size_t>(r)];
        const int pieces = r < extra ? 4 : 3;
        const double dx = std::cos(reach.angle) * reach.length;
        const double dy = std::sin(reach.angle) * reach.length;
        FloatPoint from = reach.mouth;
        for (int p = 0; p < pieces; ++p) {
            const int segments = 2 + static_cast<int>(random.next(3));
            std::vector<PathSegment> path{bench::Corner(from.x, from.y)};
            for (int s = 1; s <= segments; ++s) {
                const double t = (p + static_cast<double>(s) / segments) / pieces;
                const double wobble = (s == segments) ? 0.0 : reach.length * 0.02 * (random.next() - 0.5);
                path.push_back(bench::Corner(static_cast<float>(reach.mouth.x + dx * t - dy / reach.length * wobble),
                                             static_cast<float>(reach.mouth.y + dy * t + dx / reach.length * wobble)));
            }
            from = path.back().anchor;
            if (random.next(2) == 0) std::reverse(path.begin(), path.end());
            river.paths.push_back(std::move(path));
            // Widths grow downstream, in steps of about 1.2 points from
            // piece to piece of a reach, so that joints cut segments.
            river.widths.push_back(0.4f + 0.15f * static_cast<float>(kMaxDepth - reach.depth) +
                                   1.2f * static_cast<float>(pieces - 1 - p) + 0.1f * random.next());
        }
        if (reach.depth < kMaxDepth)
            for (double turn : {-0.6, 0.6})
                open.push_back(Reach{from, reach.angle + turn, reach.length * 0.72, reach.depth + 1});
    }
    return river;
}

const River& Network() {
    static const River river = MakeRiverNetwork();
    return river;
}

void BuildDocument(host::Document& doc, const River& river) {
    host::Art* root = doc.layers.front()->root.get();
    for (std::size_t i = 0; i < river.paths.size(); ++i) {
        host::Art* art = doc.appendChild(root, kPathArt);
        art->segments = river.paths[i];
        art->style = host::Document::defaultPathStyle();
        art->style.edit().stroke.width = river.widths[i];
        art->attrs = kArtSelected;
    }
}

void BM_SmoothRiverNetwork(benchmark::State& state) {
    const River& river = Network();
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    varnesk::VarneskParameters parameters{};
    varnesk::WriteDefaults(&parameters);
    parameters.subdivide = 1;
    varnesk::RunCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        BuildDocument(*doc, river);
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        varnesk::SmoothSelection(parameters, &counts);
    }
    state.counters["paths"] = counts.paths;
    state.counters["anchors"] = counts.anchors;
    state.counters["pieces"] = counts.subdivisions;
    state.SetItemsProcessed(state.iterations() * counts.paths);
}
BENCHMARK(BM_SmoothRiverNetwork)->Unit(benchmark::kMillisecond)->Iterations(3);

// The module's records, junctions, chains and widths; the number of chains.
int JoinAndWalk(const River& river) {
    varnesk::WidthNetwork network;
    for (std::size_t i = 0; i < river.paths.size(); ++i)
        varnesk::AppendPath(network, river.paths[i], river.widths[i], nullptr, nullptr);
    varnesk::FindJunctions(network);
    std::vector<varnesk::ChainPosition> positions(network.anchors.size());
    int chains = 0;
    varnesk::WalkChains(network, positions, [&](std::span<varnesk::ChainPosition> chain) {
        varnesk::SmoothChainWidths(chain, network.paths.span());
        ++chains;
        return ErrorCode{kNoErr};
    });
    return chains;
}

void BM_JoinAndWalk(benchmark::State& state) {
    const River& river = Network();
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);

    bench::GeosLines geos;
    for (const auto& path : river.paths) geos.add(path);
    int chains = 0, merged = 0;
    for (auto _ : state) merged = geos.time([&] { chains = JoinAndWalk(river); }, GEOSLineMerge_r);
    geos.report(state);
    state.counters["chains"] = chains;
    state.counters["geos_lines"] = merged;
}
BENCHMARK(BM_JoinAndWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every end of a path against the ends of every later path whose box
// overlaps: the junction search without the grid, for comparison.
void BM_JunctionsPlainScan(benchmark::State& state) {
    const River& river = Network();
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    varnesk::WidthNetwork network;
    for (std::size_t i = 0; i < river.paths.size(); ++i)
        varnesk::AppendPath(network, river.paths[i], river.widths[i], nullptr, nullptr);
    int64_t joined = 0;
    for (auto _ : state) {
        std::vector<int32_t> junction(network.anchors.size(), -1);
        joined = 0;
        const auto count = static_cast<int32_t>(network.paths.size());
        int32_t next = 0;
        for (int32_t i = 0; i < count; ++i) {
            const varnesk::WidthPath& pi = network.paths[i];
            for (int32_t e : {pi.firstAnchor, pi.firstAnchor + pi.anchorCount - 1}) {
                if (junction[static_cast<std::size_t>(e)] != -1) continue;
                junction[static_cast<std::size_t>(e)] = next;
                for (int32_t j = i + 1; j < count; ++j) {
                    const varnesk::WidthPath& pj = network.paths[j];
                    if (!varnesk::BoxesMayMeet(pi, pj)) continue;
                    for (int32_t f : {pj.firstAnchor, pj.firstAnchor + pj.anchorCount - 1})
                        if (varnesk::EndsMeet(network.anchors[e].point, network.anchors[f].point)) {
                            junction[static_cast<std::size_t>(f)] = next;
                            ++joined;
                        }
                }
                ++next;
            }
        }
        benchmark::DoNotOptimize(junction.data());
    }
    state.counters["joined_ends"] = static_cast<double>(joined);
}
BENCHMARK(BM_JunctionsPlainScan)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FindJunctions(benchmark::State& state) {
    const River& river = Network();
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    varnesk::WidthNetwork network;
    for (std::size_t i = 0; i < river.paths.size(); ++i)
        varnesk::AppendPath(network, river.paths[i], river.widths[i], nullptr, nullptr);
    for (auto _ : state) {
        for (varnesk::WidthAnchor& a : network.anchors.span()) a.junction = -1;
        varnesk::FindJunctions(network);
    }
    state.counters["junctions"] = static_cast<double>(network.junctions.size());
}
BENCHMARK(BM_FindJunctions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
