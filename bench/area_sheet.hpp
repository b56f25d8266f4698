// A generated map sheet for the area benchmarks: 10,000 areas in a 100 x 100
// grid whose shared borders are noisy polylines (the same points in both
// areas), 1,000,000 points in all, 100 per area.
#pragma once

#include "bench_support.hpp"

#include <sdk/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

inline constexpr int kSheetGrid = 100;       // areas per row and column
inline constexpr int kSheetEdgePoints = 24;  // points between two corners of a border
inline constexpr float kSheetCell = 100.0f;  // points

// The borders: horizontal[i][j] runs from corner (i, j) to (i + 1, j),
// vertical[i][j] from (i, j) to (i, j + 1); each is a wavy line that drifts
// up to about a point from the straight border.
struct Sheet {
    std::vector<std::vector<FloatPoint>> horizontal, vertical;
    std::vector<std::vector<FloatPoint>> rings;  // the areas' anchors
};

inline std::vector<FloatPoint> SheetBorder(Sequence& random, FloatPoint from, FloatPoint to) {
    std::vector<FloatPoint> points;
    float offset = 0.0f;
    for (int k = 1; k <= kSheetEdgePoints; ++k) {
        const float t = static_cast<float>(k) / (kSheetEdgePoints + 1);
        offset = std::clamp(offset + (random.next() - 0.5f) * 0.8f, -1.2f, 1.2f);
        const float x = from.x + (to.x - from.x) * t, y = from.y + (to.y - from.y) * t;
        // Perpendicular to the border.
        points.push_back(from.y == to.y ? FloatPoint{x, y + offset} : FloatPoint{x + offset, y});
    }
    return points;
}

inline const Sheet& TheSheet() {
    static const Sheet sheet = [] {
        constexpr int n = kSheetGrid;
        Sheet s;
        Sequence random(1912u);
        auto corner = [](int i, int j) {
            return FloatPoint{static_cast<float>(i) * kSheetCell, static_cast<float>(j) * kSheetCell};
        };
        s.horizontal.assign(static_cast<size_t>(n) * (n + 1), {});
        s.vertical.assign(static_cast<size_t>(n + 1) * n, {});
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= n; ++j)
                s.horizontal[static_cast<size_t>(i * (n + 1) + j)] = SheetBorder(random, corner(i, j), corner(i + 1, j));
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j < n; ++j)
                s.vertical[static_cast<size_t>(i * n + j)] = SheetBorder(random, corner(i, j), corner(i, j + 1));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                std::vector<FloatPoint> ring;
                const auto& bottom = s.horizontal[static_cast<size_t>(i * (n + 1) + j)];
                const auto& top = s.horizontal[static_cast<size_t>(i * (n + 1) + j + 1)];
                const auto& left = s.vertical[static_cast<size_t>(i * n + j)];
                const auto& right = s.vertical[static_cast<size_t>((i + 1) * n + j)];
                ring.push_back(corner(i, j));
                ring.insert(ring.end(), bottom.begin(), bottom.end());
                ring.push_back(corner(i + 1, j));
                ring.insert(ring.end(), right.begin(), right.end());
                ring.push_back(corner(i + 1, j + 1));
                ring.insert(ring.end(), top.rbegin(), top.rend());
                ring.push_back(corner(i, j + 1));
                ring.insert(ring.end(), left.rbegin(), left.rend());
                s.rings.push_back(std::move(ring));
            }
        return s;
    }();
    return sheet;
}

}  // namespace bench
