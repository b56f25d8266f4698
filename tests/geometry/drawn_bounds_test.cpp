// The box of what a path draws: hand cases with their closed forms, and
// seeded random paths against the long-double oracle and dense samples.
#include "geometry/drawn_bounds.hpp"

#include "cubic_oracle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A path given as SVG writes one cubic: M a C b c d.
std::vector<PathSegment> DrawnCubicPath(FloatPoint a, FloatPoint b, FloatPoint c, FloatPoint d) {
    return {PathSegment{a, a, b, 1}, PathSegment{d, c, d, 1}};
}

TEST(DrawnBounds, HandCasesTakeTheCurveNotItsHandles) {
    struct Case {
        const char* what;
        std::vector<PathSegment> path;
        bool closed;
        FloatRect box;  // left, top, right, bottom
    };
    const Case cases[] = {
        // y(t) = 100 - 300t + 300t^2 has its least value 25 at t = 1/2.
        {"arch", DrawnCubicPath({50, 100}, {50, 0}, {150, 0}, {150, 100}), false, {50, 100, 150, 25}},
        // y(t) = 300t(1 - t): 75 at t = 1/2; handles reach 100.
        {"bow", DrawnCubicPath({0, 0}, {0, 100}, {10, 100}, {10, 0}), false, {0, 75, 10, 0}},
        // The same bow closed by a straight piece: 12 t (1 - t) reaches 3.
        {"closed bow", DrawnCubicPath({0, 0}, {0, 4}, {2, 4}, {2, 0}), true, {0, 3, 2, 0}},
        // 59 + 24t(1 - t) reaches 65.
        {"arrow", DrawnCubicPath({58, 59}, {58, 67}, {62, 67}, {62, 59}), false, {58, 65, 62, 59}},
        // x(t) = 30t(1-t)(1-2t) turns twice, at 1/2 -+ sqrt(3)/6, reaching -+5 sqrt(3)/3.
        {"S on x", DrawnCubicPath({0, 0}, {10, 1}, {-10, 2}, {0, 3}), false,
         {static_cast<float>(-5 * std::sqrt(3.0) / 3), 3, static_cast<float>(5 * std::sqrt(3.0) / 3), 0}},
        // An open path's first in handle and last out handle draw nothing.
        {"dangling handles",
         {PathSegment{{0, 0}, {-50, 80}, {0, 0}, 1}, PathSegment{{10, 5}, {10, 5}, {60, -70}, 1}},
         false,
         {0, 5, 10, 0}},
        {"one open segment", {PathSegment{{3, 4}, {-9, -9}, {9, 9}, 1}}, false, {3, 4, 3, 4}},
        {"polyline", {PathSegment{{1, 1}, {1, 1}, {1, 1}, 1}, PathSegment{{4, -2}, {4, -2}, {4, -2}, 1},
                      PathSegment{{2, 6}, {2, 6}, {2, 6}, 1}},
         true, {1, 6, 4, -2}},
    };
    for (const Case& c : cases) {
        FloatRect box{};
        ASSERT_TRUE(DrawnPathBounds(c.path, c.closed, box)) << c.what;
        EXPECT_FLOAT_EQ(box.left, c.box.left) << c.what;
        EXPECT_FLOAT_EQ(box.right, c.box.right) << c.what;
        EXPECT_FLOAT_EQ(box.top, c.box.top) << c.what;
        EXPECT_FLOAT_EQ(box.bottom, c.box.bottom) << c.what;
    }
    // A closed path's closing piece is drawn with the last out and first in
    // handle: a single closed segment is a loop, x(t) = 30t(1 - t) at most
    // 7.5, y(t) = 30t^2(1 - t) at most 40/9 (t = 2/3).
    FloatRect loop{};
    ASSERT_TRUE(DrawnPathBounds(std::vector<PathSegment>{PathSegment{{0, 0}, {10, 10}, {10, 0}, 0}}, true, loop));
    EXPECT_FLOAT_EQ(loop.right, 7.5f);
    EXPECT_FLOAT_EQ(loop.top, static_cast<float>(40.0 / 9));
    EXPECT_FLOAT_EQ(loop.left, 0.0f);
    // No segments: no box, and the box given stays.
    FloatRect untouched{1, 2, 3, 4};
    EXPECT_FALSE(DrawnPathBounds(std::vector<PathSegment>{}, false, untouched));
    EXPECT_EQ(untouched.left, 1.0f);
    EXPECT_EQ(untouched.bottom, 4.0f);
}

// Paths shaped like digitised map lines: runs of smooth curves with uneven
// handles, cusps, straight pieces and handles on their anchors, open and
// closed, at map coordinates.
TEST(DrawnBounds, RandomPathsMatchTheClosedFormAndDenseSamples) {
    std::mt19937 rng(0x5eed0b0u);
    std::uniform_real_distribution<float> at(-2000.0f, 2000.0f), step(-40.0f, 40.0f), handle(-60.0f, 60.0f);
    std::uniform_int_distribution<int> count(1, 9), kind(0, 3);
    int failures = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<PathSegment> path;
        FloatPoint p{at(rng), at(rng)};
        const int n = count(rng);
        for (int k = 0; k < n; ++k) {
            PathSegment s{p, p, p, 1};
            switch (kind(rng)) {
                case 0: break;  // a polyline point
                case 1: {       // smooth, uneven handles
                    const float dx = handle(rng), dy = handle(rng), scale = 0.1f + std::fabs(step(rng)) / 10;
                    s.out = {p.x + dx, p.y + dy};
                    s.in = {p.x - dx * scale, p.y - dy * scale};
                    break;
                }
                case 2:  // a cusp
                    s.in = {p.x + handle(rng), p.y + handle(rng)};
                    s.out = {p.x + handle(rng), p.y + handle(rng)};
                    break;
                default:  // one handle on the anchor
                    s.out = {p.x + handle(rng), p.y + handle(rng)};
                    break;
            }
            path.push_back(s);
            p = {p.x + step(rng), p.y + step(rng)};
        }
        const bool closed = trial % 3 == 0;
        FloatRect box{};
        ASSERT_TRUE(DrawnPathBounds(path, closed, box));
        const oracle::Box expected = oracle::DrawnBox(path, closed);
        const auto near = [](float got, long double want) {
            return std::fabs(static_cast<long double>(got) - want) <= 1e-4L * (1 + std::fabs(want));
        };
        bool ok = near(box.left, expected.left) && near(box.right, expected.right) &&
                  near(box.bottom, expected.bottom) && near(box.top, expected.top);
        // Every sampled point of the curve lies in the box (within float
        // rounding), and the box reaches no farther than the samples do by
        // more than the sampling step can miss at a turning point.
        oracle::Box sampled{box.right, box.top, box.left, box.bottom};
        const auto sample = [&](const PathSegment& a, const PathSegment& b) {
            const oracle::Cubic c = oracle::CubicOf(a.anchor, a.out, b.in, b.anchor);
            for (int j = 0; j <= 2000; ++j) {
                long double x, y;
                oracle::PointAt(c, j / 2000.0L, x, y);
                sampled.left = std::min(sampled.left, x), sampled.right = std::max(sampled.right, x);
                sampled.bottom = std::min(sampled.bottom, y), sampled.top = std::max(sampled.top, y);
            }
        };
        for (std::size_t k = 1; k < path.size(); ++k) sample(path[k - 1], path[k]);
        if (closed) sample(path.back(), path.front());
        if (path.size() == 1 && !closed) sampled = {path[0].anchor.x, path[0].anchor.y, path[0].anchor.x, path[0].anchor.y};
        const long double slack = 1e-3L;
        ok = ok && sampled.left >= box.left - slack && sampled.right <= box.right + slack &&
             sampled.bottom >= box.bottom - slack && sampled.top <= box.top + slack;
        ok = ok && box.left >= sampled.left - slack && box.right <= sampled.right + slack &&
             box.bottom >= sampled.bottom - slack && box.top <= sampled.top + slack;
        if (!ok) ++failures;
        EXPECT_TRUE(ok) << "trial " << trial << " box " << box.left << " " << box.bottom << " " << box.right << " "
                        << box.top;
        if (failures > 5) break;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
