// The pattern's geometry without a host: the flattened polyline against the
// cubic, and the walk against an arc-length interpolation written apart
// from it, for the symbol sequences, a closed path, a short path, a Bézier
// path, exact closing and a path of more than 32,767 flattened points.
#include "mirvoll.hpp"
#include "tests/support/path_points.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace mirvoll;

using testsupport::Corner;
PathSegment Smooth(float x, float y, float dx, float dy) {
    return PathSegment{{x, y}, {x - dx, y - dy}, {x + dx, y + dy}, 0};
}

FloatPoint Cubic(FloatPoint p0, FloatPoint p1, FloatPoint p2, FloatPoint p3, double t) {
    const double s = 1 - t;
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return FloatPoint{static_cast<float>(a * p0.x + b * p1.x + c * p2.x + d * p3.x),
                      static_cast<float>(a * p0.y + b * p1.y + c * p2.y + d * p3.y)};
}

// ---- the oracle: symbols at arc lengths 0, d1, d1 + d2, ... along the polyline ----

struct Expected {
    int32_t slot;
    double x, y, angle;
};

std::vector<Expected> ArcLengthOracle(const std::vector<FloatPoint>& polyline, const double (&d)[3]) {
    std::vector<double> at(polyline.size(), 0.0);  // arc length at each point
    for (std::size_t i = 1; i < polyline.size(); ++i)
        at[i] = at[i - 1] + std::hypot(double(polyline[i].x) - polyline[i - 1].x,
                                       double(polyline[i].y) - polyline[i - 1].y);
    const double total = at.back();
    std::vector<int32_t> cycle = {0};
    if (d[1] != 0) cycle.push_back(1);
    if (d[2] != 0) cycle.push_back(2);
    std::vector<Expected> out;
    double s = 0;
    for (std::size_t k = 0; s < total || k == 0; ++k) {
        const int32_t slot = cycle[k % cycle.size()];
        // The piece holding s: the last one of positive length that starts at or before it.
        std::size_t piece = 0;
        for (std::size_t i = 0; i + 1 < polyline.size(); ++i)
            if (at[i + 1] > at[i] && at[i] <= s) piece = i;
        const FloatPoint a = polyline[piece], b = polyline[piece + 1];
        const double t = (s - at[piece]) / (at[piece + 1] - at[piece]);
        out.push_back(Expected{slot, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                               std::atan2(double(b.y) - a.y, double(b.x) - a.x) * 180 / M_PI});
        s += d[slot];
    }
    return out;
}

std::vector<PatternPlacement> Walk(const std::vector<PatternPoint>& points, const SlotDistances& d) {
    std::vector<PatternPlacement> placed;
    EXPECT_EQ(WalkPattern(points, d, [&](const PatternPlacement& p) {
                  placed.push_back(p);
                  return kNoErr;
              }),
              kNoErr);
    return placed;
}

double AngleGap(double a, double b) {
    double g = std::fmod(std::fabs(a - b), 360.0);
    return std::min(g, 360.0 - g);
}

struct WalkCase {
    std::string name;
    std::vector<PathSegment> segments;  // a closed path repeats its first segment
    double d[3];
};

TEST(MirvollPattern, PlacementsFollowTheArcLengthOfTheFlattenedPolyline) {
    const std::vector<WalkCase> cases = {
        {"symbol 1 alone", {Corner(0, 0), Corner(40, 0), Corner(40, 30)}, {7, 0, 0}},
        {"symbols 1 and 3", {Corner(0, 0), Corner(40, 0), Corner(40, 30)}, {5, 0, 3}},
        {"symbols 1, 2 and 3", {Corner(0, 0), Corner(30, 40), Corner(-10, 60)}, {4, 2.5, 6}},
        {"closed square", {Corner(0, 0), Corner(50, 0), Corner(50, 50), Corner(0, 50), Corner(0, 0)}, {9, 11, 0}},
        {"shorter than the period", {Corner(0, 0), Corner(10, 0)}, {6, 7, 0}},
        {"Bezier", {Smooth(0, 0, 10, 20), Smooth(60, 10, 15, -25), Smooth(100, -20, 10, 0)}, {3.3, 1.7, 2.9}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PatternPoint> points;
        FlattenPatternPath(c.segments, points);
        std::vector<FloatPoint> polyline;
        for (const PatternPoint& p : points) polyline.push_back(p.position);
        const std::vector<Expected> expected = ArcLengthOracle(polyline, c.d);
        SlotDistances d;
        for (int i = 0; i < 3; ++i) d.d[i] = c.d[i];
        const auto placed = Walk(points, d);
        ASSERT_EQ(placed.size(), expected.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].slot, expected[i].slot) << i;
            EXPECT_NEAR(placed[i].position.x, expected[i].x, 1e-3) << i;
            EXPECT_NEAR(placed[i].position.y, expected[i].y, 1e-3) << i;
            EXPECT_LT(AngleGap(placed[i].angle, expected[i].angle), 1e-3) << i;
        }
    }
}

TEST(MirvollPattern, FlatteningKeepsPointsOfTheCubicAndRepeatsEachJoint) {
    // A straight segment thins to its two ends; a curved one keeps points of
    // the cubic at t = k / 20, from anchor to anchor; the second segment
    // starts on the first one's end with a piece of length 0.
    const PathSegment a = Corner(0, 0), b{{40, 0}, {40, 0}, {40, 20}, 0}, c{{40, 60}, {10, 60}, {40, 60}, 1};
    std::vector<PatternPoint> points;
    const float length = FlattenPatternPath(std::vector<PathSegment>{a, b, c}, points);
    ASSERT_GT(points.size(), 4u);
    EXPECT_EQ(points[0].position.x, 0);
    EXPECT_EQ(points[1].position.x, 40);
    EXPECT_EQ(points[1].pieceLength, 0);
    EXPECT_EQ(points[2].position.x, 40);
    EXPECT_EQ(points[2].position.y, 0);
    EXPECT_EQ(points.back().position.y, 60);
    EXPECT_EQ(points.back().pieceLength, 0);
    float sum = 0;
    for (std::size_t i = 2; i + 1 < points.size(); ++i) {
        bool onCurve = false;
        for (int k = 0; k <= 20; ++k) {
            const FloatPoint q = Cubic(b.anchor, b.out, c.in, c.anchor, k / 20.0);
            onCurve = onCurve || (std::fabs(q.x - points[i].position.x) < 1e-4f &&
                                  std::fabs(q.y - points[i].position.y) < 1e-4f);
        }
        EXPECT_TRUE(onCurve) << i;
    }
    for (const PatternPoint& p : points) sum += p.pieceLength;
    EXPECT_FLOAT_EQ(length, sum);
    EXPECT_NEAR(points[0].pieceAngle, 0, 1e-6);
}

TEST(MirvollPattern, PlacementsOnOneLongPieceLieExactlyTheDistanceApartAndTurnWithIt) {
    std::vector<PatternPoint> points;
    FlattenPatternPath(std::vector<PathSegment>{Corner(10, 10), Corner(10, 210)}, points);
    ASSERT_EQ(points.size(), 2u);
    SlotDistances d;
    d.d[0] = 2.5;
    const auto placed = Walk(points, d);
    ASSERT_EQ(placed.size(), 80u);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].position.x, 10.0f);
        EXPECT_EQ(placed[i].position.y, static_cast<float>(10 + 2.5 * i)) << i;
        EXPECT_NEAR(placed[i].angle, 90.0, 1e-5);
    }
}

TEST(MirvollPattern, ExactClosingPutsTheLastSymbolOneJustBeforeTheEnd) {
    struct Case {
        double d[3];
        std::size_t count;
        double lastAt;  // L - 0.0001 n W
    };
    // L = 100: W = 3 gives n = 33, W = 10 gives n = 10 (f just below 1).
    for (const Case& c : {Case{{3, 0, 0}, 34, 100 - 0.0001 * 99}, Case{{2, 3, 5}, 31, 100 - 0.0001 * 100}}) {
        std::vector<PatternPoint> points;
        const float length = FlattenPatternPath(std::vector<PathSegment>{Corner(0, 0), Corner(100, 0)}, points);
        SlotDistances d;
        for (int i = 0; i < 3; ++i) d.d[i] = c.d[i];
        const auto placed = Walk(points, ClosingDistances(d, length, 1, 5.0));
        ASSERT_EQ(placed.size(), c.count);
        EXPECT_EQ(placed.back().slot, 0);
        EXPECT_NEAR(placed.back().position.x, c.lastAt, 2e-4);
    }
}

TEST(MirvollPattern, ClosingStretchesOnlyBelowTheLimit) {
    struct Case {
        float length;
        int16_t exact;
        double limit;
        double factor;  // 1: unchanged
    };
    const Case cases[] = {
        {104, 1, 5, 1.04 - 0.0001},   // 4 % stretch
        {200, 1, 5, 1 - 0.0001},      // a whole number of periods shrinks a little
        {106, 1, 5, 1},               // 6 %: beyond the limit
        {106, 1, 6.5, 1.06 - 0.0001}, // the limit raised
        {104, 0, 5, 1},               // closing off
        {99, 1, 5, 1},                // shorter than one period
        {0, 1, 5, 1},                 // nothing to stretch
    };
    // Exactly at the limit: not stretched.
    const double f = 104.0 / 100.0 - 0.0001;
    const Case atLimit{104, 1, (f - 1.0) * 100.0, 1};
    for (const Case& c : {cases[0], cases[1], cases[2], cases[3], cases[4], cases[5], cases[6], atLimit}) {
        SlotDistances d;
        d.d[0] = 60;
        d.d[2] = 40;
        const SlotDistances out = ClosingDistances(d, c.length, c.exact, c.limit);
        EXPECT_NEAR(out.d[0], 60 * c.factor, 1e-9) << c.length << " " << c.limit;
        EXPECT_NEAR(out.d[2], 40 * c.factor, 1e-9) << c.length << " " << c.limit;
        EXPECT_EQ(out.d[1], 0);
    }
}

TEST(MirvollPattern, OnlyPositiveFiniteDistancesThatTakePartAreUsable) {
    struct Case {
        double d1, d2, d3;
        int16_t use2, use3;
        bool usable;
    };
    const double inf = INFINITY, nan = NAN;
    const Case cases[] = {
        {1, 1, 1, 1, 1, true}, {0, 1, 1, 0, 0, false},   {-1, 1, 1, 0, 0, false}, {nan, 1, 1, 0, 0, false},
        {inf, 1, 1, 0, 0, false}, {1, 0, -5, 0, 0, true}, {1, 0, 1, 1, 0, false}, {1, 1, nan, 1, 1, false},
        {1, 1, -1, 1, 2, true},  // only 1 switches a symbol on
    };
    for (const Case& c : cases) {
        LinePatternParameters p{};
        WriteDefaults(&p);
        p.distance1 = c.d1;
        p.distance2 = c.d2;
        p.distance3 = c.d3;
        p.useSymbol2 = c.use2;
        p.useSymbol3 = c.use3;
        EXPECT_EQ(DistancesUsable(p), c.usable) << c.d1 << " " << c.d2 << " " << c.d3;
    }
}

TEST(MirvollPattern, APathOfMoreThan32767FlattenedPointsIsWalkedWhole) {
    // 3,000 deep S-shaped segments keep most of their 21 points each.
    std::vector<PathSegment> segments;
    for (int i = 0; i <= 3000; ++i) segments.push_back(Smooth(static_cast<float>(20 * i), 0, 0, i % 2 ? 40 : -40));
    std::vector<PatternPoint> points;
    FlattenPatternPath(segments, points);
    ASSERT_GT(points.size(), 32767u);
    double length = 0;  // summed as the walk sums
    for (const PatternPoint& p : points) length += p.pieceLength;
    SlotDistances d;
    d.d[0] = 10;
    const auto placed = Walk(points, d);
    EXPECT_EQ(placed.size(), static_cast<std::size_t>(std::floor(length / 10.0)) + 1);
    EXPECT_GT(placed.back().position.x, 60000 - 30);
}

TEST(MirvollPattern, APieceTooLongForTheDistanceEndsTheWalk) {
    // The distance no longer changes the travelled sum on a piece this long:
    // the walk ends instead of running for ever.
    std::vector<PatternPoint> points = {{{0, 0}, 3e30f, 0}, {{3e30f, 0}, 0, 0}};
    SlotDistances d;
    d.d[0] = 1;
    EXPECT_EQ(Walk(points, d).size(), 1u);
}

}  // namespace
