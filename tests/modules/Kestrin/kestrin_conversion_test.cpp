// The conversion of single paths: smoothing of points, handles by hand,
// tangent strength, the angle check, closed paths, and the invariants on
// random polylines.
#include "kestrin.hpp"

#include <geometry/geometry.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using kestrin::AnchorTable;
using kestrin::BuildBezierPath;
using kestrin::RunSettings;
using kestrin::SmoothPoint;

constexpr double kDegree = std::numbers::pi / 180.0;

std::vector<PathSegment> Build(const std::vector<FloatPoint>& points, bool closed, const RunSettings& settings) {
    AnchorTable table;
    table.AddPath(nullptr, points, closed);
    return BuildBezierPath(table, 0, settings);
}

RunSettings Settings(double t, double s) {
    RunSettings r;
    r.tangentStrength = t;
    r.smoothing = s;
    return r;
}

void ExpectNear(FloatPoint actual, double x, double y, const char* what) {
    EXPECT_NEAR(actual.x, x, 1e-4) << what;
    EXPECT_NEAR(actual.y, y, 1e-4) << what;
}

// ---- SmoothPoint --------------------------------------------------------------------

TEST(KestrinSmoothPoint, MovesHalfTheShorterDistanceTimesCosHalfTheOpeningAlongTheBisector) {
    struct Case {
        const char* what;
        FloatPoint previous, current, next;
        double s;
        double x, y;
    };
    // Zigzag at (10, 10): opening 90 degrees, shorter distance 14.142, the
    // bisector points down: 0.5 x 14.142 x cos 45 = 5.
    // Bent at (10, 0) between (0, 0) and (20, 10): opening 135 degrees,
    // bisector at 112.5 degrees, 0.5 x 10 x cos 67.5 = 1.913417.
    const Case cases[] = {
        {"zigzag", {0, 0}, {10, 10}, {20, 0}, 1.0, 10, 5},
        {"zigzag, half strength", {0, 0}, {10, 10}, {20, 0}, 0.5, 10, 7.5},
        {"bent", {0, 0}, {10, 0}, {20, 10}, 1.0, 10 + 1.913417 * std::cos(112.5 * kDegree),
         1.913417 * std::sin(112.5 * kDegree)},
        {"uneven sides use the shorter", {0, 0}, {10, 10}, {40, -20}, 1.0, 10, 5},
        {"collinear", {0, 3}, {10, 3}, {25, 3}, 1.0, 10, 3},
        {"collinear, vertical", {4, 0}, {4, 10}, {4, 20}, 1.0, 4, 10},
        {"strength 0", {0, 0}, {10, 10}, {20, 0}, 0.0, 10, 10},
    };
    for (const Case& c : cases) {
        const auto [x, y] = SmoothPoint(c.s, c.previous, c.current, c.next);
        EXPECT_NEAR(x, c.x, 1e-5) << c.what;
        EXPECT_NEAR(y, c.y, 1e-5) << c.what;
    }
    // Strength 0 leaves the point exactly where it is.
    const auto [x, y] = SmoothPoint(0.0, {0.1f, 0.3f}, {10.7f, 10.3f}, {20.9f, 0.1f});
    EXPECT_EQ(static_cast<float>(x), 10.7f);
    EXPECT_EQ(static_cast<float>(y), 10.3f);
}

// ---- one path -------------------------------------------------------------------------

TEST(KestrinBuild, HandlesOfAThreePointPathByHand) {
    const std::vector<PathSegment> s = Build({{0, 0}, {10, 0}, {20, 10}}, false, Settings(1, 0));
    ASSERT_EQ(s.size(), 3u);
    ExpectNear(s[0].anchor, 0, 0, "start anchor");
    ExpectNear(s[0].in, 0, 0, "start in on the anchor");
    ExpectNear(s[0].out, 3.4883, -1.7441, "start out");
    ExpectNear(s[1].anchor, 10, 0, "middle anchor");
    ExpectNear(s[1].in, 6.5117, -1.7441, "middle in");
    ExpectNear(s[1].out, 14.9332, 2.4666, "middle out");
    ExpectNear(s[2].in, 17.5334, 5.0668, "end in");
    ExpectNear(s[2].out, 20, 10, "end out on the anchor");
    EXPECT_EQ(s[0].corner, 1);
    EXPECT_EQ(s[1].corner, 0);
    EXPECT_EQ(s[2].corner, 1);
}

TEST(KestrinBuild, TangentStrengthZeroPutsEveryHandleOnItsAnchor) {
    for (const bool closed : {false, true})
        for (const double s : {0.0, 0.7}) {
            const std::vector<PathSegment> segments =
                Build({{0, 0}, {10, 0}, {20, 10}, {5, 18}, {-3, 9}}, closed, Settings(0, s));
            ASSERT_EQ(segments.size(), 5u);
            for (const PathSegment& p : segments) {
                EXPECT_EQ(p.in.x, p.anchor.x);
                EXPECT_EQ(p.in.y, p.anchor.y);
                EXPECT_EQ(p.out.x, p.anchor.x);
                EXPECT_EQ(p.out.y, p.anchor.y);
                EXPECT_EQ(p.corner, 1);
            }
        }
}

TEST(KestrinBuild, TwoAnchorsMakeAStraightLineAndAPathWithoutAnchorsStaysAsItIs) {
    for (const bool closed : {false, true}) {
        const std::vector<PathSegment> s = Build({{0, 0}, {10, 5}}, closed, Settings(1, 1));
        ASSERT_EQ(s.size(), 2u);
        for (const PathSegment& p : s) {
            EXPECT_EQ(p.in.x, p.anchor.x);
            EXPECT_EQ(p.out.y, p.anchor.y);
        }
        EXPECT_EQ(s[1].anchor.x, 10.0f);
    }
    EXPECT_EQ(Build({{4, 4}}, false, Settings(1, 1)).size(), 1u);
    EXPECT_TRUE(Build({}, false, Settings(1, 1)).empty());
    EXPECT_TRUE(Build({}, true, Settings(1, 1)).empty());
}

TEST(KestrinBuild, AngleCheckMakesCornersWhereTheTurnExceedsTheLimit) {
    struct Case {
        double in, out;  // directions of the pieces before and after the middle point, degrees
        bool corner;
    };
    const Case cases[] = {{0, 150, true}, {0, 90, false}, {100, -100, true} /* -200 counts as 160 */,
                          {0, -119, false}, {170, -60, true} /* -230 counts as 130 */};
    for (const Case& c : cases) {
        const FloatPoint b{50, 50};
        const FloatPoint a{static_cast<float>(b.x - 10 * std::cos(c.in * kDegree)),
                           static_cast<float>(b.y - 10 * std::sin(c.in * kDegree))};
        const FloatPoint e{static_cast<float>(b.x + 10 * std::cos(c.out * kDegree)),
                           static_cast<float>(b.y + 10 * std::sin(c.out * kDegree))};
        RunSettings settings = Settings(1, 0);
        settings.angleCheck = true;
        settings.angleLimit = 120;
        const std::vector<PathSegment> s = Build({a, b, e}, false, settings);
        ASSERT_EQ(s.size(), 3u);
        const bool onAnchor = s[1].in.x == b.x && s[1].in.y == b.y && s[1].out.x == b.x && s[1].out.y == b.y;
        EXPECT_EQ(onAnchor, c.corner) << c.in << " -> " << c.out;
        EXPECT_EQ(s[1].corner, c.corner ? 1 : 0) << c.in << " -> " << c.out;
        // Without the check every point is smooth.
        EXPECT_EQ(Build({a, b, e}, false, Settings(1, 0))[1].corner, 0);
    }
}

// The handles at segment i run along the chord of the anchors written
// before and after it.
void ExpectHandlesAlongNeighbourChords(const std::vector<PathSegment>& s, bool closed, const char* what) {
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        if (!closed && (i == 0 || i + 1 == n)) continue;
        const FloatPoint a = s[(i + n - 1) % n].anchor, c = s[(i + 1) % n].anchor, b = s[i].anchor;
        const double cx = double(c.x) - a.x, cy = double(c.y) - a.y;
        const double chord = std::hypot(cx, cy);
        for (const FloatPoint h : {s[i].in, s[i].out}) {
            const double hx = double(h.x) - b.x, hy = double(h.y) - b.y;
            const double length = std::hypot(hx, hy);
            if (length == 0) continue;
            // Within the float rounding of the handle's coordinates.
            const double rounding = 2.4e-7 * std::max(std::fabs(b.x), std::fabs(b.y)) / length;
            EXPECT_LT(std::fabs(hx * cy - hy * cx) / (length * chord), 1e-6 + rounding) << what << " point " << i;
        }
        const double inDot = (double(s[i].in.x) - b.x) * cx + (double(s[i].in.y) - b.y) * cy;
        EXPECT_LE(inDot, 0) << what << " point " << i << ": the in handle points back";
    }
}

TEST(KestrinBuild, SmoothedClosedPathsAreSmoothEverywhereAndFollowTheWrittenNeighbours) {
    RunSettings settings = Settings(1, 0.8);
    settings.angleCheck = true;  // not applied to smoothed closed paths
    settings.angleLimit = 10;
    const std::vector<FloatPoint> zigzag = {{0, 0}, {20, 2}, {40, 0}, {42, 20}, {40, 40}, {20, 30}, {0, 40}, {5, 20}};
    const std::vector<PathSegment> s = Build(zigzag, true, settings);
    ASSERT_EQ(s.size(), zigzag.size());
    for (const PathSegment& p : s) EXPECT_EQ(p.corner, 0);
    // The last anchor too: its chord runs to the smoothed first anchor.
    ExpectHandlesAlongNeighbourChords(s, true, "smoothed ring");
    // Every anchor is its own smoothed position.
    const size_t n = zigzag.size();
    for (size_t i = 0; i < n; ++i) {
        const auto [x, y] = SmoothPoint(0.8, zigzag[(i + n - 1) % n], zigzag[i], zigzag[(i + 1) % n]);
        EXPECT_EQ(s[i].anchor.x, static_cast<float>(x)) << i;
        EXPECT_EQ(s[i].anchor.y, static_cast<float>(y)) << i;
    }
    // Without smoothing the angle check applies on a closed path.
    RunSettings plain = settings;
    plain.smoothing = 0;
    EXPECT_EQ(Build(zigzag, true, plain)[1].corner, 1);
}

TEST(KestrinBuild, WithoutSmoothingNoAnchorMovesAndInnerHandlesFollowTheNeighbourChord) {
    LinearCongruentialGenerator random(2024);
    for (int k = 0; k < 200; ++k) {
        const bool closed = k % 3 == 0;
        const int n = 3 + static_cast<int>(random.Next() % 12);
        std::vector<FloatPoint> points;
        for (int i = 0; i < n; ++i)
            points.push_back({static_cast<float>(random.NextUniform() * 500), static_cast<float>(random.NextUniform() * 500)});
        const std::vector<PathSegment> s = Build(points, closed, Settings(random.NextUniform(), 0));
        ASSERT_EQ(s.size(), points.size());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(s[static_cast<size_t>(i)].anchor.x, points[static_cast<size_t>(i)].x);
            ASSERT_EQ(s[static_cast<size_t>(i)].anchor.y, points[static_cast<size_t>(i)].y);
        }
        ExpectHandlesAlongNeighbourChords(s, closed, "random polyline");
        if (HasFailure()) return;
    }
}

}  // namespace
