// Connect paths on 100,000 generated open paths: 20,000 lines across a map
// sheet, each drawn as five pieces in random directions whose joints lie up
// to 0.005 pt apart, with one line in ten ending on another line's joint
// (a junction of three ends that stops joining there).
//
// BM_ConnectPaths runs the filter in-process against the host library:
// reading, nodes, chains, writing the joined paths and disposing of the
// others. BM_NodesAndChains measures the module's own part (nodes from the
// grid, chains, joined segments) beside GEOS's line merger on the same
// lines, which likewise merges lines through the points where exactly two
// meet, and prints ours over theirs. BM_NodesPlainScan forms the nodes by
// comparing the ends of every pair of paths, as the reference for the grid.
// BM_ConnectStar runs the filter on a hub of many lines meeting in one point.
#include "bench_support.hpp"
#include "geos_lines.hpp"
#include "skarven.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/suite_table.hpp>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using bench::Sequence;

constexpr int kLines = 20'000;
constexpr int kPiecesPerLine = 5;

std::vector<skarven::ConnectPath> MakePieces() {
    std::vector<skarven::ConnectPath> pieces;
    Sequence random(2024u);
    std::vector<FloatPoint> joints;
    for (int line = 0; line < kLines; ++line) {
        FloatPoint from{random.next() * 20000.0f, random.next() * 20000.0f};
        if (line % 10 == 9 && !joints.empty()) from = joints[random.next(static_cast<uint32_t>(joints.size()))];
        const double angle = random.next() * 6.2831853;
        for (int p = 0; p < kPiecesPerLine; ++p) {
            skarven::ConnectPath piece;
            piece.segments.push_back(bench::Corner(from.x, from.y));
            const int segments = 2 + static_cast<int>(random.next(6));
            FloatPoint at = from;
            for (int s = 0; s < segments; ++s) {
                at.x += static_cast<float>(std::cos(angle) * 10 + (random.next() - 0.5) * 4);
                at.y += static_cast<float>(std::sin(angle) * 10 + (random.next() - 0.5) * 4);
                piece.segments.push_back(bench::Corner(at.x, at.y));
            }
            from = FloatPoint{at.x + 0.005f * random.next(), at.y};
            if (p + 1 < kPiecesPerLine) joints.push_back(at);
            if (random.next(2) == 0) std::reverse(piece.segments.begin(), piece.segments.end());
            piece.box = skarven::AnchorBox(piece.segments);
            pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

const std::vector<skarven::ConnectPath>& Pieces() {
    static const std::vector<skarven::ConnectPath> pieces = MakePieces();
    return pieces;
}

void BM_ConnectPaths(benchmark::State& state) {
    const auto& pieces = Pieces();
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    skarven::RunSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Art* root = doc->layers.front()->root.get();
        for (const auto& piece : pieces) {
            host::Art* art = doc->appendChild(root, kPathArt);
            art->segments = piece.segments;
            art->style = host::Document::defaultPathStyle();
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        skarven::ConnectPaths({1}, &summary);
    }
    state.counters["examined"] = summary.examined;
    state.counters["joined"] = summary.joined;
    state.counters["disposed"] = summary.disposed;
    state.counters["protected"] = summary.protectedNodes;
}
BENCHMARK(BM_ConnectPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

// A hub: N lines of two anchors, 400 pt long, all starting at one point
// (the centre a single node of N ends), their far ends on a circle. The
// whole filter in-process, at 2,000, 8,000 and 32,000 lines.
void BM_ConnectStar(benchmark::State& state) {
    const auto lines = static_cast<int>(state.range(0));
    host::Host host;
    const bench::SuiteScope suites(host, shell::kStandardSuiteTable);
    skarven::RunSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<host::Document>();
        host::Art* root = doc->layers.front()->root.get();
        for (int k = 0; k < lines; ++k) {
            const double angle = 6.283185307179586 * k / lines;
            host::Art* art = doc->appendChild(root, kPathArt);
            art->segments = {bench::Corner(300, 300),
                             bench::Corner(static_cast<float>(300 + 400 * std::cos(angle)),
                                           static_cast<float>(300 + 400 * std::sin(angle)))};
            art->style = host::Document::defaultPathStyle();
            art->attrs = kArtSelected;
        }
        host.setDocument(std::move(doc));
        state.ResumeTiming();
        skarven::ConnectPaths({1}, &summary);
    }
    state.counters["examined"] = summary.examined;
    state.counters["protected"] = summary.protectedNodes;
}
BENCHMARK(BM_ConnectStar)->Arg(2'000)->Arg(8'000)->Arg(32'000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NodesAndChains(benchmark::State& state) {
    const auto& pieces = Pieces();
    bench::GeosLines geos;
    for (const auto& piece : pieces) geos.add(piece.segments);
    std::size_t chains = 0;
    int merged = 0;
    std::vector<PathSegment> buffer;
    for (auto _ : state)
        merged = geos.time(
            [&] {
                const skarven::ConnectNodes nodes = skarven::FormNodes(pieces, true);
                const skarven::ChainPlan plan = skarven::PlanChains(pieces, nodes, true);
                for (const skarven::Chain& chain : plan.chains) skarven::BuildChainSegments(pieces, chain, buffer);
                chains = plan.chains.size();
            },
            GEOSLineMerge_r);
    geos.report(state);
    state.counters["chains"] = static_cast<double>(chains);
    state.counters["geos_lines"] = merged;
}
BENCHMARK(BM_NodesAndChains)->Unit(benchmark::kMillisecond)->Iterations(5);

// Single linkage the plain way: the ends of every pair of paths whose
// boxes, grown by the tolerance, touch (and a path's own two ends) are
// compared and linked by union-find; then checked against the grid's nodes.
void BM_NodesPlainScan(benchmark::State& state) {
    const auto& pieces = Pieces();
    const auto n = static_cast<int32_t>(pieces.size());
    std::vector<int32_t> parent;
    auto root = [&](int32_t e) {
        while (parent[static_cast<std::size_t>(e)] != e) e = parent[static_cast<std::size_t>(e)];
        return e;
    };
    auto end = [&](int32_t e) {
        const auto& s = pieces[static_cast<std::size_t>(e / 2)].segments;
        return e % 2 ? s.back().anchor : s.front().anchor;
    };
    int64_t links = 0;
    for (auto _ : state) {
        parent.resize(static_cast<std::size_t>(n) * 2);
        for (std::size_t e = 0; e < parent.size(); ++e) parent[e] = static_cast<int32_t>(e);
        links = 0;
        for (int32_t p = 0; p < n; ++p)
            for (int32_t q = p; q < n; ++q) {
                if (q != p && !BoxesTouchWithin(pieces[static_cast<std::size_t>(p)].box,
                                                pieces[static_cast<std::size_t>(q)].box, skarven::kEndTolerance))
                    continue;
                for (int32_t e = p * 2; e < p * 2 + 2; ++e)
                    for (int32_t f = std::max(q * 2, e + 1); f < q * 2 + 2; ++f) {
                        const FloatPoint a = end(e), b = end(f);
                        if (std::fabs(double(b.x) - a.x) < 0.01 && std::fabs(double(b.y) - a.y) < 0.01) {
                            const int32_t r = root(e), s = root(f);
                            if (r != s) parent[static_cast<std::size_t>(std::max(r, s))] = std::min(r, s);
                            ++links;
                        }
                    }
            }
        benchmark::DoNotOptimize(parent.data());
    }
    const skarven::ConnectNodes nodes = skarven::FormNodes(pieces, true);
    bool same = true;
    std::size_t clusters = 0;
    for (int32_t e = 0; e < n * 2; ++e) {
        clusters += root(e) == e;
        same = same && nodes.nodeOfEnd[static_cast<std::size_t>(e)] == nodes.nodeOfEnd[static_cast<std::size_t>(root(e))];
    }
    state.counters["links"] = static_cast<double>(links);
    state.counters["same_nodes"] = same && clusters == nodes.nodes.size() ? 1 : 0;
}
BENCHMARK(BM_NodesPlainScan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
