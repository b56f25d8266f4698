// Angle-sum winding tests: rings of path segments (no implicit closing) and
// closed polygons of float points (closed by the routine).
#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<PathSegment> Ring(std::initializer_list<FloatPoint> anchors) {
    std::vector<PathSegment> ring;
    for (const FloatPoint& a : anchors) ring.push_back(PathSegment{a, a, a, 1});
    return ring;
}

// The square (0,0)-(10,10) counter-clockwise, closed by repeating its first corner.
const std::vector<PathSegment> kClosedSquare = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
const std::vector<PathSegment> kClosedSquareClockwise =
    Ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
const std::vector<PathSegment> kOpenSquare = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
// Triangle whose apex (5, 5) is a vertex in the middle of the anchor list.
const std::vector<PathSegment> kTriangle = Ring({{0, 0}, {10, 0}, {5, 5}, {0, 0}});
// A square walked around twice.
const std::vector<PathSegment> kTwiceWound =
    Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
// Two anchors seen from the origin under an angle of 5e-5 radians.
const std::vector<PathSegment> kNarrowFan = Ring({{10, 0}, {10, 0.0005f}});

using RingTest = std::function<int32_t(std::span<const PathSegment>, float, float)>;

struct RingCase {
    const char* name;
    const std::vector<PathSegment>* ring;
    float px, py;
    int32_t byAngleSum, skipVertex, skipVertexCoarse;
};

TEST(PointInRing, VariantsAgreeExceptOnVerticesAndThreshold) {
    const RingCase cases[] = {
        {"centre of closed square", &kClosedSquare, 5, 5, 1, 1, 1},
        {"centre of clockwise square", &kClosedSquareClockwise, 5, 5, 1, 1, 1},
        {"outside closed square", &kClosedSquare, 15, 5, 0, 0, 0},
        // No closing edge is added: an open chain's turn is almost never 0, so
        // even a point outside the unclosed square comes out inside.
        {"centre of open square", &kOpenSquare, 5, 5, 1, 1, 1},
        {"outside open square", &kOpenSquare, 15, 5, 1, 1, 1},
        {"twice wound", &kTwiceWound, 5, 5, 1, 1, 1},
        // On a vertex: inside at once, or decided by the remaining anchors.
        {"apex of triangle", &kTriangle, 5, 5, 1, 0, 0},
        {"first corner of square", &kClosedSquare, 0, 0, 1, 1, 1},
        {"narrow open fan", &kNarrowFan, 0, 0, 1, 1, 0},
    };
    for (const RingCase& c : cases) {
        EXPECT_EQ(PointInRingByAngleSum(*c.ring, c.px, c.py), c.byAngleSum) << c.name;
        EXPECT_EQ(PointInRingSkipVertex(*c.ring, c.px, c.py), c.skipVertex) << c.name;
        EXPECT_EQ(PointInRingSkipVertexCoarse(*c.ring, c.px, c.py), c.skipVertexCoarse) << c.name;
    }
}

TEST(PointInRing, EmptyAndSingleAnchorRingsAreOutside) {
    const std::vector<PathSegment> one = Ring({{3, 3}});
    EXPECT_EQ(PointInRingByAngleSum({}, 0, 0), 0);
    EXPECT_EQ(PointInRingSkipVertex({}, 0, 0), 0);
    EXPECT_EQ(PointInRingByAngleSum(one, 0, 0), 0);
    EXPECT_EQ(PointInRingByAngleSum(one, 3, 3), 1);
    EXPECT_EQ(PointInRingSkipVertex(one, 3, 3), 0);
}

TEST(PointInRing, ReadsOnlyTheAnchors) {
    std::vector<PathSegment> ring = kClosedSquare;
    for (PathSegment& s : ring) {
        s.in = {5, 5};
        s.out = {5, 5};
    }
    EXPECT_EQ(PointInRingSkipVertex(ring, 5, 5), 1);
    EXPECT_EQ(PointInRingByAngleSum(ring, 20, 20), 0);
}

// ---- closed polygons --------------------------------------------------

struct PolygonCase {
    const char* name;
    std::vector<FloatPoint> outline;  // without the closing place
    double x, y;
    int32_t inside;
};

TEST(PointInClosedPolygon, ClosesTheOutlineItself) {
    const std::vector<FloatPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<FloatPoint> clockwise{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const std::vector<FloatPoint> twice{{0, 0}, {10, 0}, {10, 10}, {0, 10},
                                        {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const PolygonCase cases[] = {
        {"centre", square, 5, 5, 1},
        {"centre, clockwise", clockwise, 5, 5, 1},
        {"outside", square, 12, 5, 0},
        {"twice wound", twice, 5, 5, 1},
        {"on a vertex", square, 10, 10, 1},
        {"just off a vertex, outside", square, 10.000001, 10.0, 0},
        // An edge point sees a half turn, which counts as inside.
        {"on an edge", square, 5, 0, 1},
        {"single vertex, equal", {{2, 3}}, 2, 3, 1},
        {"single vertex, elsewhere", {{2, 3}}, 2, 4, 0},
    };
    for (const PolygonCase& c : cases) {
        std::vector<FloatPoint> points = c.outline;
        const int32_t n = static_cast<int32_t>(points.size());
        points.push_back({-99, -99});
        EXPECT_EQ(PointInClosedPolygon(points, n, c.x, c.y), c.inside) << c.name;
        EXPECT_EQ(points[n].x, points[0].x) << c.name;
        EXPECT_EQ(points[n].y, points[0].y) << c.name;

        points[n] = {-99, -99};
        EXPECT_EQ(PointOutsideClosedPolygon(points, n, c.x, c.y), 1 - c.inside) << c.name;
        EXPECT_EQ(points[n].x, points[0].x) << c.name;
    }
}

TEST(PointInClosedPolygon, ZeroVerticesOnlyMatchVertexZero) {
    std::vector<FloatPoint> points{{4, 4}};
    EXPECT_EQ(PointInClosedPolygon(points, 0, 4.0, 4.0), 1);
    EXPECT_EQ(PointInClosedPolygon(points, 0, 4.0, 5.0), 0);
}

TEST(PointInClosedPolygon, ComparesTheDoublePointExactly) {
    std::vector<FloatPoint> points{{0.1f, 0}, {10, 0}, {10, 10}, {0, 10}, {}};
    // 0.1 as a double differs from 0.1f widened: not a vertex, and outside.
    EXPECT_EQ(PointInClosedPolygon(points, 4, 0.1, 0.0), 0);
    EXPECT_EQ(PointInClosedPolygon(points, 4, static_cast<double>(0.1f), 0.0), 1);
}

TEST(PointInClosedPolygon, RefusesAnArrayWithoutTheClosingPlace) {
    std::vector<FloatPoint> points{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(PointInClosedPolygon(points, 4, 5.0, 5.0), 0);
    EXPECT_EQ(PointInClosedPolygon(points, -1, 5.0, 5.0), 0);
    EXPECT_EQ(PointOutsideClosedPolygon(points, 4, 5.0, 5.0), 1);
    EXPECT_EQ(PointInClosedPolygon(std::span(points).first(3), 3, 5.0, 5.0), 0);
    EXPECT_EQ(points[3].x, 0);  // nothing written
}

}  // namespace
