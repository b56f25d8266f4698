// Adjust symbols on a generated road network at the module's capacity:
// 10,000 tracks of 10 anchors each (roads meeting end to end in a grid of
// towns), flattened without curves (two points per segment), and 10,000
// placeholders, half of them beside a road, half farther away.
//
// BM_Network runs the junctions, the snap onto track points and the
// projection onto pieces through the grids (/0) and by the plain methods
// that the tests keep as oracles (/1): every pair of tracks, every point
// for every placeholder, every placeholder for every piece.
#include "bench_support.hpp"
#include "tessaly.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using bench::Sequence;

constexpr int kTracks = 10'000;
constexpr int kAnchors = 10;
constexpr int kPlaceholders = 10'000;

struct Input {
    tessaly::TrackNetwork network;
    std::vector<tessaly::Placeholder> placeholders;
};

// Towns on a 100 × 100 lattice 50 points apart; each track runs from one
// town to a neighbouring one in 9 jittered steps, so that its ends meet the
// ends of the other tracks at the towns.
Input MakeInput() {
    Sequence random(77u);
    Input in;
    std::vector<FloatPoint> points;
    for (int t = 0; t < kTracks; ++t) {
        const int town = static_cast<int>(random.next(100 * 100));
        const int tx = town % 100, ty = town / 100;
        const bool east = random.next(2) == 0;
        const FloatPoint a{static_cast<float>(tx * 50), static_cast<float>(ty * 50)};
        const FloatPoint b{a.x + (east ? 50.0f : 0.0f), a.y + (east ? 0.0f : 50.0f)};
        points.clear();
        FloatPoint lo = a, hi = a;
        for (int i = 0; i < kAnchors; ++i) {
            const float f = static_cast<float>(i) / (kAnchors - 1);
            const float jitter = (i == 0 || i == kAnchors - 1) ? 0.0f : (random.next() - 0.5f) * 4.0f;
            const FloatPoint p{a.x + (b.x - a.x) * f + (east ? 0.0f : jitter), a.y + (b.y - a.y) * f + (east ? jitter : 0.0f)};
            points.push_back(p);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        in.network.AddTrack(lo, hi, points);
    }
    for (int i = 0; i < kPlaceholders; ++i) {
        const auto& t = in.network.tracks[random.next(kTracks)];
        const FloatPoint p = in.network.points[static_cast<std::size_t>(t.firstPoint + 1 + random.next(kAnchors - 2))];
        const float off = i % 2 == 0 ? 0.8f : 6.0f;
        in.placeholders.push_back({{p.x + off * random.next(), p.y + off * random.next()}, 0.0, tessaly::kNotAdjusted});
    }
    return in;
}

void BM_Network(benchmark::State& state) {
    const Input input = MakeInput();
    const bool plain = state.range(0) == 1;
    double junctionsMs = 0, snapMs = 0, projectMs = 0;
    std::size_t junctions = 0;
    int placed = 0;
    for (auto _ : state) {
        Input in = input;
        const auto t0 = std::chrono::steady_clock::now();
        plain ? tessaly::FindJunctionsByPairs(in.network) : tessaly::FindJunctions(in.network);
        const auto t1 = std::chrono::steady_clock::now();
        plain ? tessaly::SnapToTrackPointsByScan(in.network, in.placeholders, tessaly::kDefaultMaxDistance)
              : tessaly::SnapToTrackPoints(in.network, in.placeholders, tessaly::kDefaultMaxDistance);
        const auto t2 = std::chrono::steady_clock::now();
        plain ? tessaly::ProjectOntoPiecesByWalk(in.network, in.placeholders, tessaly::kDefaultMaxDistance)
              : tessaly::ProjectOntoPieces(in.network, in.placeholders, tessaly::kDefaultMaxDistance);
        const auto t3 = std::chrono::steady_clock::now();
        junctionsMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        snapMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        projectMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
        junctions = in.network.junctions.size();
        placed = 0;
        for (const auto& p : in.placeholders) placed += p.state >= tessaly::kToReplace;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["junctions_ms"] = junctionsMs / n;
    state.counters["snap_ms"] = snapMs / n;
    state.counters["project_ms"] = projectMs / n;
    state.counters["junctions"] = static_cast<double>(junctions);
    state.counters["placed"] = placed;
}
BENCHMARK(BM_Network)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
