// Distances, directions, coincidence, boxes and the straight-segment
// intersection with its three guard variants.
#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ComputeDistance, IsEuclideanInDouble) {
    EXPECT_DOUBLE_EQ(ComputeDistance(1.0f, 2.0f, 4.0f, 6.0f), 5.0);
    // The differences are formed in double: 1 - (-1e-8) is not rounded to 1.
    EXPECT_GT(ComputeDistance(-1e-8f, 0.0f, 1.0f, 0.0f), 1.0);
}

struct DirectionCase {
    const char* name;
    float x1, y1, x2, y2;
    double expected;
};

class ComputeDirectionAngleTable : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(ComputeDirectionAngleTable, GivesTheSpecialValuesExactly) {
    const DirectionCase& c = GetParam();
    EXPECT_EQ(ComputeDirectionAngle(c.x1, c.y1, c.x2, c.y2), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeDirectionAngleTable,
    ::testing::Values(
        DirectionCase{"zero vector", 3.0f, 4.0f, 3.0f, 4.0f, 1e-31},
        DirectionCase{"straight up", 0.0f, 0.0f, 0.0f, 5.0f, 1.57079632675},
        DirectionCase{"straight down", 0.0f, 0.0f, 0.0f, -5.0f, -1.57079632675},
        DirectionCase{"dx below 1e-31 counts as vertical", 0.0f, 0.0f, 1e-32f, 1.0f, 1.57079632675},
        DirectionCase{"along +x", 0.0f, 0.0f, 2.0f, 0.0f, 0.0},
        // atan2 rounded to float before it is returned.
        DirectionCase{"diagonal", 0.0f, 0.0f, 1.0f, 1.0f,
                      static_cast<double>(static_cast<float>(std::atan2(1.0, 1.0)))},
        // float(pi) exceeds the short pi, so +pi is folded to just above -pi.
        DirectionCase{"along -x", 0.0f, 0.0f, -1.0f, 0.0f,
                      static_cast<double>(static_cast<float>(
                          static_cast<double>(static_cast<float>(M_PI)) - 6.283185307))}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ComputeDirectionAngle, AlongMinusXIsJustAboveMinusPi) {
    const double a = ComputeDirectionAngle(0.0f, 0.0f, -1.0f, 0.0f);
    EXPECT_GT(a, -3.1415926535);
    EXPECT_LT(a, -3.14159);
}

TEST(PointsCoincide, BoundsAreInclusive) {
    EXPECT_EQ(PointsCoincide(0.0, 0.0, 0.5, -0.5, 0.5), 1);
    EXPECT_EQ(PointsCoincide(0.0, 0.0, 0.5, 0.51, 0.5), 0);
    EXPECT_EQ(PointsCoincide(1.0, 1.0, 1.0, 1.0, 0.0), 1);
}

TEST(FloatPointsCoincide, FormsTheDifferenceInFloat) {
    // 1 - (-1e-8) rounds to 1.0f, which is within a tolerance of 1; in double
    // it is not.
    EXPECT_EQ(FloatPointsCoincide(1.0f, 0.0f, -1e-8f, 0.0f, 1.0), 1);
    EXPECT_EQ(PointsCoincide(1.0, 0.0, static_cast<double>(-1e-8f), 0.0, 1.0), 0);
    EXPECT_EQ(FloatPointsCoincide(0.0f, 0.0f, 0.0f, 0.02f, 0.01), 0);
}

TEST(PointInWidenedBox, WidensEverySideInclusively) {
    struct Case {
        float px, py;
        int32_t expected;
    };
    // Box (0,0)-(10,5) widened by 1.
    const Case cases[] = {{5, 2, 1}, {-1, 2, 1}, {11, 2, 1}, {5, -1, 1}, {5, 6, 1},
                          {-1.5f, 2, 0}, {11.5f, 2, 0}, {5, -1.5f, 0}, {5, 6.5f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PointInWidenedBox(c.px, c.py, 0, 0, 10, 5, 1.0), c.expected) << c.px << "," << c.py;
}

TEST(OrderSegmentBounds, OrdersEachAxis) {
    FloatPoint lo, hi;
    EXPECT_EQ(OrderSegmentBounds(5, -1, 2, 3, lo, hi), 0);
    EXPECT_EQ(lo.x, 2);
    EXPECT_EQ(lo.y, -1);
    EXPECT_EQ(hi.x, 5);
    EXPECT_EQ(hi.y, 3);
}

TEST(BoundSegmentPair, CoversTheOuterHandlesToo) {
    const BezierPiece piece{{-7, 1}, {0, 0}, {2, 9}, {4, -3}, {5, 1}, {12, 2}};
    FloatPoint lo, hi;
    EXPECT_EQ(BoundSegmentPair(piece, lo, hi), 0);
    EXPECT_EQ(lo.x, -7);
    EXPECT_EQ(lo.y, -3);
    EXPECT_EQ(hi.x, 12);
    EXPECT_EQ(hi.y, 9);
}

TEST(BezierPieceOf, TakesInAnchorOutOfEachSegment) {
    PathSegment a{{1, 2}, {3, 4}, {5, 6}, 1};
    PathSegment b{{7, 8}, {9, 10}, {11, 12}, 0};
    const BezierPiece p = BezierPieceOf(a, b);
    EXPECT_EQ(p.in0.x, 3);
    EXPECT_EQ(p.anchor0.x, 1);
    EXPECT_EQ(p.out0.x, 5);
    EXPECT_EQ(p.in1.x, 9);
    EXPECT_EQ(p.anchor1.x, 7);
    EXPECT_EQ(p.out1.x, 11);
}

struct OverlapCase {
    const char* name;
    float a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y;
    int32_t expected;
};

TEST(BoxesOverlap, NeedsPositiveExtentOnBothAxes) {
    const OverlapCase cases[] = {
        {"box with itself", 0, 0, 4, 4, 4, 4, 0, 0, 1},
        {"shared edge", 0, 0, 4, 4, 4, 0, 8, 4, 0},
        {"shared corner", 0, 0, 4, 4, 4, 4, 8, 8, 0},
        {"apart", 0, 0, 1, 1, 2, 2, 3, 3, 0},
        {"horizontal segment through a box", 0, 5, 10, 5, 2, 0, 8, 10, 1},
        {"horizontal segment on a box's bottom", 0, 5, 10, 5, 2, 5, 8, 10, 0},
        {"horizontal segment touching in x only", 0, 5, 2, 5, 2, 0, 8, 10, 0},
        {"zero-height segment with itself", 0, 5, 10, 5, 0, 5, 10, 5, 0},
    };
    for (const OverlapCase& c : cases)
        EXPECT_EQ(BoxesOverlap(c.a1x, c.a1y, c.a2x, c.a2y, c.b1x, c.b1y, c.b2x, c.b2y), c.expected)
            << c.name;
}

// ---- segment intersection ---------------------------------------------

struct IntersectCase {
    const char* name;
    SegmentIntersectionVariant variant;
    float x1, y1, x2, y2, x3, y3, x4, y4;
    double tolerance;
    int32_t expected;
    double x, y;      // expected point
    double within;    // allowed distance of the point
};

constexpr auto kPlain = SegmentIntersectionVariant::kPlain;
constexpr auto kXNudge = SegmentIntersectionVariant::kXNudge;
constexpr auto kUnit = SegmentIntersectionVariant::kUnitNudge;

class IntersectSegmentsTable : public ::testing::TestWithParam<IntersectCase> {};

TEST_P(IntersectSegmentsTable, AnswersAndWritesThePoint) {
    const IntersectCase& c = GetParam();
    double x = -12345.0, y = -12345.0;
    EXPECT_EQ(IntersectSegmentsAs(c.variant, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, x, y,
                                  c.tolerance),
              c.expected)
        << c.name;
    EXPECT_NEAR(x, c.x, c.within) << c.name;
    EXPECT_NEAR(y, c.y, c.within) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntersectSegmentsTable,
    ::testing::Values(
        IntersectCase{"crossing diagonals", kPlain, 0, 0, 10, 10, 0, 10, 10, 0, 0.0, 1, 5, 5, 1e-9},
        IntersectCase{"crossing outside A", kPlain, 0, 0, 4, 4, 0, 10, 10, 0, 0.0, 0, 5, 5, 1e-9},
        IntersectCase{"tolerance reaches the crossing", kPlain, 0, 0, 4, 4, 0, 10, 10, 0, 1.0, 1, 5, 5,
                      1e-9},
        // Collinear: den is floored and u is 0, so the point is A's start.
        IntersectCase{"collinear, A's start inside B", kPlain, 0, 0, 10, 10, -5, -5, 5, 5, 0.0, 1, 0, 0,
                      1e-9},
        IntersectCase{"collinear, A's start outside B", kPlain, 0, 0, 10, 10, 5, 5, 15, 15, 0.0, 0, 0,
                      0, 1e-9},
        // Vertical A and horizontal B through its middle: found within the nudge.
        IntersectCase{"vertical meets horizontal", kPlain, 5, 0, 5, 10, 0, 5, 10, 5, 0.0, 1, 5, 5, 0.01},
        // Parallel horizontals: the floored slope difference sends the point far away.
        IntersectCase{"parallel", kPlain, 0, 0, 10, 0, 0, 1, 10, 1, 0.0, 0, 100, 0.1, 1e-6},
        IntersectCase{"x-nudge crossing diagonals", kXNudge, 0, 0, 10, 10, 0, 10, 10, 0, 0.0, 1, 5, 5,
                      1e-9},
        // Only x extents are nudged: the tiny u of the steep A snaps to 0, so
        // the point is A's start and misses B.
        IntersectCase{"x-nudge vertical meets horizontal", kXNudge, 5, 0, 5, 10, 0, 5, 10, 5, 0.0, 0, 5,
                      0, 1e-9},
        // A nudge of a whole point moves the crossing by about half a point.
        IntersectCase{"unit-nudge vertical meets horizontal", kUnit, 5, 0, 5, 10, 0, 5, 10, 5, 0.0, 1,
                      5.5556, 5.5556, 1e-3},
        IntersectCase{"unit-nudge crossing diagonals", kUnit, 0, 0, 10, 10, 0, 10, 10, 0, 0.0, 1, 5, 5,
                      1e-9}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(IntersectSegments, NamedVariantsMatchTheirGuards) {
    const float s[8] = {5, 0, 5, 10, 0, 5, 10, 5};
    double x1, y1, x2, y2;
    EXPECT_EQ(IntersectSegments(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], x1, y1, 0.0),
              IntersectSegmentsAs(kPlain, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], x2, y2, 0.0));
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(IntersectSegmentsXNudge(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], x1, y1, 0.0),
              IntersectSegmentsAs(kXNudge, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], x2, y2, 0.0));
    EXPECT_EQ(y1, y2);
    EXPECT_EQ(IntersectSegmentsUnitNudge(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], x1, y1, 0.0),
              IntersectSegmentsAs(kUnit, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], x2, y2, 0.0));
    EXPECT_EQ(x1, x2);
}

TEST(IntersectSegments, RangeTestUsesTheNudgedEnd) {
    // A is horizontal, so its end moves up to y = 0.01; B crosses A's line
    // at y = 0.0055, inside the moved range but above the original one.
    double x, y;
    EXPECT_EQ(IntersectSegments(0, 0, 10, 0, 5, -1, 6, 1, x, y, 0.0), 1);
    EXPECT_NEAR(y, 0.0055, 1e-4);
}

}  // namespace
