// The removal loop of point elimination as its method describes it. The
// oracle of the queue-driven loop (tests) and its comparison (benchmarks).
#pragma once

#include <geometry/geometry.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plain {

// The removal loop as the method describes it: working arrays with a copy of
// the last anchor in front and of the first behind for a closed path, a full
// scan for the lowest point after every removal.
inline std::vector<int32_t> RemovalLoop(std::vector<PathSegment> points, std::vector<char> fixed, bool closed, double d,
                               double a, std::vector<PathSegment>& out) {
    const double pi = 4.0 * std::atan(1.0);
    const int w = closed ? 1 : 0;
    std::vector<PathSegment> places;
    std::vector<char> flags;
    std::vector<int32_t> origin;
    const auto n = static_cast<int32_t>(points.size());
    if (closed) {
        places.push_back(points.back());
        flags.push_back(fixed.back());
        origin.push_back(n - 1);
    }
    for (int32_t k = 0; k < n; ++k) {
        places.push_back(points[static_cast<size_t>(k)]);
        flags.push_back(fixed[static_cast<size_t>(k)]);
        origin.push_back(k);
    }
    if (closed) {
        places.push_back(points.front());
        flags.push_back(fixed.front());
        origin.push_back(0);
    }
    auto deg = [&](const PathSegment& p, const PathSegment& q) {
        return ComputeDirectionAngle(p.anchor.x, p.anchor.y, q.anchor.x, q.anchor.y) * 180.0 / pi;
    };
    std::vector<int32_t> removed;
    auto m = static_cast<int32_t>(places.size());
    double H = 0;
    while (d > H && m > 3 * w + 2) {
        H = 999999999999999.0;
        int32_t best = -1;
        for (int32_t k = 1; k <= m - 2; ++k) {
            const PathSegment &A = places[static_cast<size_t>(k - 1)], &P = places[static_cast<size_t>(k)],
                              &C = places[static_cast<size_t>(k + 1)];
            const double in = deg(A, P), out = deg(P, C);
            if (flags[static_cast<size_t>(k)]) continue;
            if (a < FoldDirectionDifference(in - out)) continue;
            const double e = FoldDirectionDifference(in - deg(A, C));
            const double h = std::fabs(std::sin(std::fabs(e) * pi / 180.0) *
                                       ComputeDistance(A.anchor.x, A.anchor.y, P.anchor.x, P.anchor.y));
            if (h < H) {
                H = h;
                best = k;
            }
        }
        if (best >= 0 && d >= H) {
            removed.push_back(origin[static_cast<size_t>(best)]);
            places.erase(places.begin() + best);
            flags.erase(flags.begin() + best);
            origin.erase(origin.begin() + best);
            --m;
            if (closed && best == 1) {
                places[static_cast<size_t>(m - 1)] = places[1];
                flags[static_cast<size_t>(m - 1)] = flags[1];
                origin[static_cast<size_t>(m - 1)] = origin[1];
            }
            if (closed && m == best + 1) {
                places[0] = places[static_cast<size_t>(m - 2)];
                flags[0] = flags[static_cast<size_t>(m - 2)];
                origin[0] = origin[static_cast<size_t>(m - 2)];
            }
        }
    }
    out.assign(places.begin() + w, places.end() - w);
    return removed;
}

}  // namespace plain
