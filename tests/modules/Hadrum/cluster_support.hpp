// Helpers of the cluster tests: objects, grids and their blobs, rings.
#pragma once

#include "raster.hpp"
#include "work_path.hpp"

#include <sdk/types.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace clustertest {

inline constexpr double kMm = 2.834647;  // points per millimetre
inline constexpr double kD = 2 * kMm;    // the default distance, 2 mm

inline PathSegment At(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }

// A closed square object of side s around (x, y).
inline void AddSquare(hadrum::ObjectSet& set, float x, float y, float s) {
    const float h = s / 2;
    const PathSegment ring[4] = {At(x - h, y - h), At(x + h, y - h), At(x + h, y + h), At(x - h, y + h)};
    set.AddPath(FloatRect{x - h, y + h, x + h, y - h}, true, ring);
}

// A closed polygon object with its bounds.
inline void AddPolygon(hadrum::ObjectSet& set, const std::vector<FloatPoint>& anchors) {
    std::vector<PathSegment> ring;
    FloatRect b{anchors[0].x, anchors[0].y, anchors[0].x, anchors[0].y};
    for (const FloatPoint& p : anchors) {
        ring.push_back(At(p.x, p.y));
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    set.AddPath(b, true, ring);
}

inline hadrum::ObjectSet Objects(hadrum::ObjectType type, double distance = kD) {
    hadrum::ObjectSet set;
    set.type = type;
    set.distance = distance;
    return set;
}

// The grid of the objects after drawing, closing and gap filling.
inline hadrum::ClusterGrid Rasterise(const hadrum::ObjectSet& set, bool tidy = true) {
    hadrum::GridFrame frame;
    if (!hadrum::FrameFor(set, frame)) throw std::runtime_error("grid too large");
    hadrum::ClusterGrid grid(frame);
    hadrum::DrawObjects(set, grid);
    if (tidy) {
        hadrum::CloseDiagonals(grid);
        hadrum::FillGaps(grid);
    }
    return grid;
}

// The blobs: 4-connected components of marked cells.
inline int32_t CountBlobs(const hadrum::ClusterGrid& g) {
    std::vector<uint8_t> seen(static_cast<std::size_t>(g.nx()) * g.ny(), 0);
    int32_t blobs = 0;
    std::vector<std::pair<int32_t, int32_t>> stack;
    for (int32_t i = 0; i < g.nx(); ++i)
        for (int32_t j = 0; j < g.ny(); ++j) {
            if (!g.marked(i, j) || seen[static_cast<std::size_t>(i) * g.ny() + j]) continue;
            ++blobs;
            stack.push_back({i, j});
            seen[static_cast<std::size_t>(i) * g.ny() + j] = 1;
            while (!stack.empty()) {
                auto [a, b] = stack.back();
                stack.pop_back();
                const int32_t next[4][2] = {{a - 1, b}, {a + 1, b}, {a, b - 1}, {a, b + 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= g.nx() || n[1] >= g.ny()) continue;
                    const std::size_t k = static_cast<std::size_t>(n[0]) * g.ny() + n[1];
                    if (g.marked(n[0], n[1]) && !seen[k]) {
                        seen[k] = 1;
                        stack.push_back({n[0], n[1]});
                    }
                }
            }
        }
    return blobs;
}

// A grid from rows of digits (row 0 is the top, so j counts up from the last
// row; column i from the left), for hand-made counters.
inline hadrum::ClusterGrid GridOf(const std::vector<std::string>& rows) {
    hadrum::GridFrame f;
    f.h = 1;
    f.nx = static_cast<int32_t>(rows.front().size());
    f.ny = static_cast<int32_t>(rows.size());
    hadrum::ClusterGrid g(f);
    for (int32_t r = 0; r < f.ny; ++r)
        for (int32_t i = 0; i < f.nx; ++i)
            g.set(i, f.ny - 1 - r, static_cast<int16_t>(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)] - '0'));
    return g;
}

inline std::vector<std::string> RowsOf(const hadrum::ClusterGrid& g) {
    std::vector<std::string> rows;
    for (int32_t j = g.ny() - 1; j >= 0; --j) {
        std::string row;
        for (int32_t i = 0; i < g.nx(); ++i) row += static_cast<char>('0' + std::min<int16_t>(g.at(i, j), 9));
        rows.push_back(row);
    }
    return rows;
}

// Twice the signed area of a ring of anchors (closed or with the first repeated).
inline double SignedArea(const std::vector<PathSegment>& ring) {
    double twice = 0;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const FloatPoint p = ring[k].anchor, q = ring[(k + 1) % ring.size()].anchor;
        twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return twice / 2;
}

// Even-odd test of a closed ring of anchors.
inline bool InsideEvenOdd(const std::vector<PathSegment>& ring, double x, double y) {
    bool inside = false;
    for (std::size_t k = 0, l = ring.size() - 1; k < ring.size(); l = k++) {
        const FloatPoint a = ring[k].anchor, b = ring[l].anchor;
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (static_cast<double>(b.y) - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

}  // namespace clustertest
