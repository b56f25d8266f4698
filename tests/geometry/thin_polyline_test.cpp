// Polyline thinning by vertex height.
#include <geometry/bezier.hpp>
#include <geometry/geometry.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A subdivision record at (x, y) with distinct handles and control points.
SubdivisionPoint RecordAt(float x, float y) {
    SubdivisionPoint p{};
    p.anchor = {x, y};
    p.in = {x - 1, y};
    p.out = {x + 1, y};
    p.P01 = {x, y - 1};
    p.P23 = {x, y + 1};
    return p;
}

std::vector<SubdivisionPoint> Polyline(std::initializer_list<FloatPoint> anchors) {
    std::vector<SubdivisionPoint> points;
    for (const FloatPoint& a : anchors) points.push_back(RecordAt(a.x, a.y));
    return points;
}

bool SameRecord(const SubdivisionPoint& a, const SubdivisionPoint& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The height of b above the chord a-c as the thinning defines it.
double Height(FloatPoint a, FloatPoint b, FloatPoint c) {
    const double pi = 4.0 * std::atan(1.0);
    const double p = ComputeDirectionAngle(a.x, a.y, b.x, b.y) * 180.0 / pi;
    const double q = ComputeDirectionAngle(a.x, a.y, c.x, c.y) * 180.0 / pi;
    double delta = std::fabs(p - q + -360.0);
    for (double k : {-180.0, 0.0, 180.0, 360.0}) delta = std::min(delta, std::fabs(p - q + k));
    return std::fabs(std::sin(delta * pi / 180.0) * ComputeDistance(a.x, a.y, b.x, b.y));
}

// The thinning as a plain sequence of full passes, each scanning every
// interior point and shifting the records down after a removal.
void ThinByFullPasses(std::vector<SubdivisionPoint>& points, int32_t& last, double tolerance) {
    int32_t n = last + 1;
    double lowest = 0.0;
    while (tolerance > lowest && n > 2) {
        lowest = 999999999999999.0;
        int32_t best = -1;
        for (int32_t i = 1; i <= n - 2; ++i) {
            const double h = Height(points[i - 1].anchor, points[i].anchor, points[i + 1].anchor);
            if (h < lowest) {
                lowest = h;
                best = i;
            }
        }
        if (best < 0) break;
        if (lowest <= tolerance) {
            for (int32_t k = best; k < n - 1; ++k) points[k] = points[k + 1];
            --n;
        }
    }
    last = n - 1;
}

TEST(ThinPolyline, RemovesTheMiddleOfThreeCollinearPoints) {
    auto points = Polyline({{0, 0}, {5, 5}, {10, 10}});
    const SubdivisionPoint end = points[2];
    int32_t last = 2;
    EXPECT_EQ(ThinPolyline(points, last, 1e-9), 0);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(points[0].anchor.x, 0);
    EXPECT_TRUE(SameRecord(points[1], end));  // whole records move
    EXPECT_TRUE(SameRecord(points[2], end));  // the freed place keeps a copy of the last
}

TEST(ThinPolyline, LeavesThePolylineAloneWhenNothingMayGo) {
    struct Case {
        const char* name;
        std::vector<SubdivisionPoint> points;
        double tolerance;
    };
    const Case cases[] = {
        {"two points", Polyline({{0, 0}, {10, 3}}), 100.0},
        {"zero tolerance", Polyline({{0, 0}, {5, 5}, {10, 10}}), 0.0},
        {"negative tolerance", Polyline({{0, 0}, {5, 5}, {10, 10}}), -1.0},
        {"heights above tolerance", Polyline({{0, 0}, {5, 3}, {10, 0}, {15, 3}}), 1.0},
    };
    for (const Case& c : cases) {
        std::vector<SubdivisionPoint> points = c.points;
        int32_t last = static_cast<int32_t>(points.size()) - 1;
        EXPECT_EQ(ThinPolyline(points, last, c.tolerance), 0) << c.name;
        EXPECT_EQ(last, static_cast<int32_t>(c.points.size()) - 1) << c.name;
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(SameRecord(points[i], c.points[i])) << c.name << " record " << i;
    }
}

TEST(ThinPolyline, ALastIndexOutsideTheArrayChangesNothing) {
    auto points = Polyline({{0, 0}, {5, 5}, {10, 10}});
    int32_t last = 3;
    EXPECT_EQ(ThinPolyline(points, last, 1.0), 0);
    EXPECT_EQ(last, 3);
    last = -1;
    EXPECT_EQ(ThinPolyline(points, last, 1.0), 0);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(points[1].anchor.x, 5);
}

TEST(ThinPolyline, WorksOnlyUpToTheLastIndex) {
    auto points = Polyline({{0, 0}, {5, 5}, {10, 10}, {15, 15}, {20, 0}});
    int32_t last = 2;
    ThinPolyline(points, last, 0.5);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(points[3].anchor.x, 15);
    EXPECT_EQ(points[4].anchor.x, 20);
}

TEST(ThinPolyline, TieGoesToTheFirstAndAHeightEqualToTheToleranceEndsTheRun) {
    // A zig-zag whose three interior points have the same height h.
    auto points = Polyline({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}});
    const double h = Height({0, 0}, {1, 1}, {2, 0});
    ASSERT_EQ(h, Height({1, 1}, {2, 0}, {3, 1}));
    int32_t last = 4;
    ThinPolyline(points, last, h);
    // Point 1 goes; the loop ends because the tolerance does not exceed h.
    ASSERT_EQ(last, 3);
    EXPECT_EQ(points[1].anchor.x, 2);
    EXPECT_EQ(points[2].anchor.x, 3);
    EXPECT_EQ(points[3].anchor.x, 4);
}

TEST(ThinPolyline, KeepsTheEndsAndRemovesAllThatFitATolerance) {
    auto points = Polyline({{0, 0}, {1, 0.1f}, {2, -0.1f}, {3, 0.05f}, {4, 0}});
    int32_t last = 4;
    ThinPolyline(points, last, 10.0);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(points[0].anchor.x, 0);
    EXPECT_EQ(points[1].anchor.x, 4);
}

// The thinning tracks only the heights that a removal changes; it must pick
// the same points in the same order as full passes, including ties, exact
// tolerance hits and the records left behind the new end.
TEST(ThinPolyline, MatchesFullPassesOnNoisyLines) {
    uint32_t state = 12345;
    auto random = [&state] {  // 0 .. 32767
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff);
    };
    for (int trial = 0; trial < 60; ++trial) {
        const int count = 3 + random() % 400;
        std::vector<SubdivisionPoint> points;
        float x = 0, y = 0;
        for (int i = 0; i < count; ++i) {
            // Coarse steps give collinear runs and equal heights.
            x += static_cast<float>(random() % 5) * 0.5f;
            y += static_cast<float>(random() % 5 - 2) * (trial % 3 == 0 ? 0.25f : 0.01f);
            SubdivisionPoint p = RecordAt(x, y);
            p.P01.x = static_cast<float>(i);  // tells the records apart
            points.push_back(p);
        }
        double tolerance = 0.001 * (random() % 500);
        if (trial % 4 == 1) {
            const int i = 1 + random() % (count - 2 > 0 ? count - 2 : 1);
            if (i + 1 < count)
                tolerance = Height(points[i - 1].anchor, points[i].anchor, points[i + 1].anchor);
        }
        std::vector<SubdivisionPoint> expected = points;
        int32_t expectedLast = count - 1;
        ThinByFullPasses(expected, expectedLast, tolerance);

        int32_t last = count - 1;
        ThinPolyline(points, last, tolerance);
        ASSERT_EQ(last, expectedLast) << "trial " << trial;
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(SameRecord(points[i], expected[i])) << "trial " << trial << " record " << i;
    }
}

// Samples of curves as the effects thin them: many points of nearly equal,
// tiny heights, repeated points where a piece has no length, and pieces far
// from the origin.
TEST(ThinPolyline, MatchesFullPassesOnSampledCurves) {
    LinearCongruentialGenerator random(4711);
    const double tolerances[] = {1e-6, 0.001, 0.01, 0.1, 1.0};
    int thinned = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const float offset = trial % 3 == 0 ? 30000.0f : 0.0f;
        const float size = trial % 5 == 0 ? 0.01f : 100.0f;
        auto coordinate = [&] { return offset + static_cast<float>(random.NextUniform()) * size; };
        BezierPiece piece{};
        piece.anchor0 = {coordinate(), coordinate()};
        piece.out0 = trial % 7 == 0 ? piece.anchor0 : FloatPoint{coordinate(), coordinate()};
        piece.in1 = {coordinate(), coordinate()};
        piece.anchor1 = trial % 11 == 0 ? piece.anchor0 : FloatPoint{coordinate(), coordinate()};
        const int m = 2 + static_cast<int>(random.Next() % 100);
        std::vector<SubdivisionPoint> points(static_cast<size_t>(m) + 1);
        SubdivideBezier(piece, points, m);
        points[static_cast<size_t>(m)].anchor = piece.anchor1;
        if (trial % 13 == 0) points[3 % m] = points[(3 % m) + 1];  // a repeated sample
        for (int i = 0; i <= m; ++i) points[static_cast<size_t>(i)].P01.x = static_cast<float>(i);
        const double tolerance = tolerances[trial % 5];

        std::vector<SubdivisionPoint> expected = points;
        int32_t expectedLast = m;
        ThinByFullPasses(expected, expectedLast, tolerance);
        int32_t last = m;
        ThinPolyline(points, last, tolerance);
        ASSERT_EQ(last, expectedLast) << "trial " << trial;
        for (int i = 0; i <= m; ++i)
            ASSERT_TRUE(SameRecord(points[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]))
                << "trial " << trial << " record " << i;
        thinned += last < m ? 1 : 0;
    }
    EXPECT_GT(thinned, 150);
}

// Runs the thinning and the full passes on copies of the same records and
// compares every record, the ones behind the new end included.
void ExpectSameAsFullPasses(std::vector<SubdivisionPoint> points, double tolerance, const std::string& what) {
    const int32_t count = static_cast<int32_t>(points.size());
    std::vector<SubdivisionPoint> expected = points;
    int32_t expectedLast = count - 1;
    ThinByFullPasses(expected, expectedLast, tolerance);
    int32_t last = count - 1;
    ThinPolyline(points, last, tolerance);
    ASSERT_EQ(last, expectedLast) << what;
    for (int32_t i = 0; i < count; ++i)
        ASSERT_TRUE(SameRecord(points[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]))
            << what << " record " << i;
}

// Few points are searched by a scan, more by a tree whose width is a power of
// two; the sizes on either side of both limits, with equal heights (a coarse
// grid), a tolerance equal to a height, and points that repeat.
TEST(ThinPolyline, MatchesFullPassesAtSizesAroundItsSearchLimits) {
    const int sizes[] = {3, 4, 5, 9, 17, 18, 19, 20, 33, 34, 35, 65, 66, 67, 129, 130, 131, 258, 259};
    LinearCongruentialGenerator random(99);
    for (int count : sizes) {
        for (int trial = 0; trial < 12; ++trial) {
            std::vector<SubdivisionPoint> points;
            float x = 0, y = 0;
            for (int i = 0; i < count; ++i) {
                x += static_cast<float>(random.Next() % 3);  // steps of 0 repeat a point
                y += static_cast<float>(static_cast<int>(random.Next() % 5) - 2) * (trial % 2 == 0 ? 0.5f : 0.01f);
                SubdivisionPoint p = RecordAt(x, y);
                p.P01.x = static_cast<float>(i);  // tells the records apart
                points.push_back(p);
            }
            double tolerance = 0.002 * static_cast<double>(random.Next() % 500);
            if (trial % 3 == 1) {
                const size_t i = 1 + random.Next() % static_cast<uint32_t>(count - 2);
                tolerance = Height(points[i - 1].anchor, points[i].anchor, points[i + 1].anchor);
            }
            ExpectSameAsFullPasses(points, tolerance,
                                   "count " + std::to_string(count) + " trial " + std::to_string(trial));
        }
    }
}

// A regular zig-zag: every interior point has the same height h, so each
// choice is a tie that must go to the first point, wherever the points lie in
// the search structure; a tolerance of h removes the first point only.
TEST(ThinPolyline, TiesGoToTheFirstPointAtAnySize) {
    for (int count : {6, 19, 40, 130}) {
        std::vector<SubdivisionPoint> points;
        for (int i = 0; i < count; ++i) {
            SubdivisionPoint p = RecordAt(static_cast<float>(i), static_cast<float>(i % 2));
            p.P01.x = static_cast<float>(i);
            points.push_back(p);
        }
        const double h = Height(points[0].anchor, points[1].anchor, points[2].anchor);
        ASSERT_EQ(h, Height(points[1].anchor, points[2].anchor, points[3].anchor));
        ASSERT_EQ(h, Height(points[count - 3].anchor, points[count - 2].anchor, points[count - 1].anchor));
        for (double tolerance : {h, 1.5 * h, 3.0 * h, 100.0})
            ExpectSameAsFullPasses(points, tolerance, "count " + std::to_string(count) + " tolerance " +
                                                          std::to_string(tolerance));
        std::vector<SubdivisionPoint> once = points;
        int32_t last = count - 1;
        ThinPolyline(once, last, h);
        EXPECT_EQ(last, count - 2);
        EXPECT_EQ(once[1].P01.x, 2.0f) << count;
    }
}

// Two neighbours of nearly equal height, a and b, b behind a longer piece
// than a, so that b's bound of its height is lower than a's although a is
// lower: a must go first (b then stands higher than the tolerance and stays).
// The two lie on either side of the middle of the points, in both orders; the
// rest is a steep zig-zag that never goes.
TEST(ThinPolyline, APointWhoseBoundIsLowestGoesOnlyWhenItsHeightIsLowest) {
    const FloatPoint start{0.0f, 0.0f}, a{10.0f, 0.2f}, b{110.0f, 1.1f}, end{300.0f, 2.5197f};
    const double tolerance = 0.15;
    const double heightA = Height(start, a, b);
    ASSERT_LT(heightA, Height(a, b, end));
    ASSERT_LT(Height(a, b, end) - heightA, 2e-4);
    ASSERT_GT(Height(start, b, end), tolerance);

    struct Case {
        const char* name;
        std::vector<FloatPoint> anchors;
        size_t goes, stays;  // the indexes of a and b
    };
    std::vector<FloatPoint> forward, backward;
    for (int k = 0; k < 15; ++k) forward.push_back({static_cast<float>(k - 15), k % 2 == 0 ? 50.0f : 0.0f});
    forward.insert(forward.end(), {start, a, b, end, {301.0f, 50.0f}});
    for (int k = 0; k < 14; ++k) backward.push_back({static_cast<float>(330 - k), k % 2 == 0 ? 0.0f : 50.0f});
    backward.insert(backward.end(), {{301.0f, 50.0f}, end, b, a, start, {-1.0f, 50.0f}});
    const Case cases[] = {{"a before b", forward, 16, 17}, {"b before a", backward, 17, 16}};
    for (const Case& c : cases) {
        std::vector<SubdivisionPoint> points;
        for (const FloatPoint& p : c.anchors) points.push_back(RecordAt(p.x, p.y));
        ASSERT_EQ(points.size(), 20u) << c.name;
        for (size_t i = 0; i < points.size(); ++i) points[i].P01.x = static_cast<float>(i);
        ExpectSameAsFullPasses(points, tolerance, c.name);

        int32_t last = 19;
        ThinPolyline(points, last, tolerance);
        ASSERT_EQ(last, 18) << c.name;
        for (int32_t i = 0; i <= last; ++i)
            EXPECT_NE(points[static_cast<size_t>(i)].P01.x, static_cast<float>(c.goes)) << c.name;
        EXPECT_EQ(points[std::min(c.goes, c.stays)].P01.x, static_cast<float>(c.stays)) << c.name;
    }
}

// A height that a scan could never pick (NaN, or not below the scan's start
// value of 999999999999999) never goes, however large the tolerance; the
// points around it are thinned as usual.
TEST(ThinPolyline, HeightsThatAScanCannotPickNeverGo) {
    const float nan = std::nanf("");
    for (int count : {7, 40}) {
        std::vector<SubdivisionPoint> steep, broken;
        for (int i = 0; i < count; ++i) {
            steep.push_back(RecordAt(static_cast<float>(i), i % 2 == 0 ? 0.0f : 4e15f));
            broken.push_back(RecordAt(static_cast<float>(i), i == count / 2 ? nan : 0.001f * static_cast<float>(i % 3)));
        }
        ExpectSameAsFullPasses(steep, 1e17, "steep, count " + std::to_string(count));
        ExpectSameAsFullPasses(broken, 1.0, "NaN, count " + std::to_string(count));
        int32_t last = count - 1;
        ThinPolyline(steep, last, 1e17);
        EXPECT_EQ(last, count - 1) << count;
    }
}

}  // namespace
