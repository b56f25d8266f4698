// Rectify in-process: the squaring of single polygons against values worked
// out by hand, the values a run takes from stored blocks, and the filter's
// and effect's walks against the host library.
#include "rectify.hpp"

#include "module_fixture.hpp"
#include "rectify_test_support.hpp"

#include <geometry/geometry.hpp>
#include <geometry/orientation.hpp>
#include <host/model/document.hpp>
#include <host/suites/handles.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using rectify::RectifyParameters;
using rectify::SquaredPolygon;

using rectifytest::kDeg;

RectifyParameters Parameters(float maxAngle) {
    RectifyParameters p{};
    p.maxAngle = maxAngle;
    return p;
}

// The direction of a vector in degrees, brought into [0, 90).
double Residue90(double degrees) {
    double r = std::fmod(degrees, 90.0);
    if (r < 0) r += 90.0;
    return r;
}
// The distance of two directions modulo 90 degrees.
double OffRightAngle(double a, double b) {
    const double d = std::fabs(Residue90(a) - Residue90(b));
    return std::min(d, 90.0 - d);
}

double EdgeDegrees(FloatPoint a, FloatPoint b) { return std::atan2(double{b.y} - a.y, double{b.x} - a.x) / kDeg; }

// The distance of point p from the line through a and b.
double DistanceFromLine(FloatPoint p, FloatPoint a, FloatPoint b) {
    const double dx = double{b.x} - a.x, dy = double{b.y} - a.y;
    return std::fabs((double{p.x} - a.x) * dy - (double{p.y} - a.y) * dx) / std::hypot(dx, dy);
}

FloatPoint Mid(FloatPoint a, FloatPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// A closed quadrilateral whose edges run at 3, 87, 183.2 and 266.8 degrees:
// 3 degrees off square at its first two edges, 3.2 at the others, so that
// the first two have the smallest deviation sums and the main direction is
// their mean, 0.
std::vector<FloatPoint> OffSquare() {
    const double a0 = 3 * kDeg, a1 = 87 * kDeg, a2 = 183.2 * kDeg, a3 = 266.8 * kDeg;
    const double x1 = 100 * std::cos(a0), y1 = 100 * std::sin(a0);
    const double x2 = x1 + 60 * std::cos(a1), y2 = y1 + 60 * std::sin(a1);
    // P3 = P2 + c u2 and P0 = P3 + d u3 = 0: solve for c.
    const double c = (x2 * std::sin(a3) - y2 * std::cos(a3)) / (std::sin(a2) * std::cos(a3) - std::cos(a2) * std::sin(a3));
    const double x3 = x2 + c * std::cos(a2), y3 = y2 + c * std::sin(a2);
    return {{0, 0}, {float(x1), float(y1)}, {float(x2), float(y2)}, {float(x3), float(y3)}};
}

TEST(SquarePolygon, ARectangleThreeDegreesOffBecomesExactAt15AndStaysAt2) {
    const std::vector<FloatPoint> input = OffSquare();
    const SquaredPolygon at15 = rectify::SquarePolygon(input, Parameters(15), FloatRect{});
    ASSERT_GT(at15.changes, 0);
    EXPECT_NEAR(at15.mainDirection, 0.0, 1e-5);
    ASSERT_EQ(at15.points.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        // The directions before writing are the main direction's right angles.
        EXPECT_LT(OffRightAngle(at15.directions[k], at15.mainDirection), 1e-9) << k;
        // The written points: every edge at a right angle to the main
        // direction, on the line through its old midpoint.
        const FloatPoint a = at15.points[k], b = at15.points[(k + 1) % 4];
        EXPECT_LT(OffRightAngle(EdgeDegrees(a, b), at15.mainDirection), 1e-3) << k;
        EXPECT_LT(DistanceFromLine(Mid(input[k], input[(k + 1) % 4]), a, b), 1e-3) << k;
    }
    const SquaredPolygon at2 = rectify::SquarePolygon(input, Parameters(2), FloatRect{});
    EXPECT_EQ(at2.changes, 0);
}

TEST(SquarePolygon, AnLShapeWithOneEdge20DegreesOffKeepsThatEdge) {
    // Edge 0 is 1 degree off and is squared about its midpoint; edge 3 runs
    // 20 degrees off vertical and keeps its line, its corners where the
    // squared neighbours meet it.
    const float rise = static_cast<float>(100 * std::tan(1 * kDeg));
    const float lean = static_cast<float>(40 + 60 * std::tan(20 * kDeg));
    const std::vector<FloatPoint> input = {{0, 0}, {100, rise}, {100, 40}, {40, 40}, {lean, 100}, {0, 100}};
    const SquaredPolygon out = rectify::SquarePolygon(input, Parameters(15), FloatRect{});
    ASSERT_GT(out.changes, 0);
    EXPECT_EQ(out.squared, (std::vector<uint8_t>{1, 1, 1, 0, 1, 1}));
    const float y0 = rise / 2;  // edge 0's midpoint height
    const std::vector<FloatPoint> expected = {{0, y0}, {100, y0}, {100, 40}, {40, 40}, {lean, 100}, {0, 100}};
    ASSERT_EQ(out.points.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(out.points[k].x, expected[k].x, 1e-3) << k;
        EXPECT_NEAR(out.points[k].y, expected[k].y, 1e-3) << k;
    }
}

TEST(SquarePolygon, ThreeCollinearPointsKeepTheirCornersAndCountAChange) {
    // Edges 0 and 1 run on one line: corners 0 and 1 (the points after them)
    // stay, and the pair counts as a change. The slanted right edge is squared.
    const std::vector<FloatPoint> input = {{0, 0}, {50, 0}, {100, 0}, {101, 50}, {0, 50}};
    const SquaredPolygon out = rectify::SquarePolygon(input, Parameters(15), FloatRect{});
    EXPECT_GT(out.changes, 0);
    EXPECT_EQ(out.fixedCorners[0], 1);
    EXPECT_EQ(out.fixedCorners[1], 1);
    EXPECT_EQ(out.points[1].x, 50.0f);
    EXPECT_EQ(out.points[1].y, 0.0f);
    EXPECT_EQ(out.points[2].x, 100.0f);
    EXPECT_EQ(out.points[2].y, 0.0f);
    EXPECT_EQ(out.squared[1], 0);  // the second of the pair keeps its direction
    // Corner 2 is where the squared right edge (x = 100.5) meets the top.
    EXPECT_NEAR(out.points[3].x, 100.5, 1e-3);
}

TEST(SquarePolygon, ADiagonalWallSplitInTwoKeepsItsCorner) {
    // Both halves of the diagonal are 45 degrees off and keep their
    // direction; the point between them stays where it is (their lines are
    // one line, so no meeting point can be computed).
    const std::vector<FloatPoint> input = {{0, 0}, {100, 0}, {100, 50}, {75, 75}, {50, 100}, {0, 100}};
    const SquaredPolygon out = rectify::SquarePolygon(input, Parameters(15), FloatRect{});
    ASSERT_GT(out.changes, 0);
    EXPECT_EQ(out.squared[2], 0);
    EXPECT_EQ(out.squared[3], 0);
    for (std::size_t k = 0; k < input.size(); ++k) {
        ASSERT_TRUE(std::isfinite(out.points[k].x) && std::isfinite(out.points[k].y)) << k;
        EXPECT_NEAR(out.points[k].x, input[k].x, 1e-4) << k;
        EXPECT_NEAR(out.points[k].y, input[k].y, 1e-4) << k;
    }
    EXPECT_EQ(out.points[3].x, 75.0f);
    EXPECT_EQ(out.points[3].y, 75.0f);
}

TEST(SquarePolygon, OrientsOnAReferenceLineAndMovesToTheWantedDistance) {
    // A square about 4 degrees off a reference line at 30 degrees, left of it.
    const FloatPoint start{10, 20};
    const double line = 30 * kDeg;
    std::vector<FloatPoint> input;
    const double turn = 34 * kDeg;
    const double ox = 40, oy = 90;
    for (auto [u, v] : {std::pair{0.0, 0.0}, {30.0, 0.0}, {30.0, 20.0}, {0.0, 20.0}})
        input.push_back({float(ox + u * std::cos(turn) - v * std::sin(turn)), float(oy + u * std::sin(turn) + v * std::cos(turn))});
    RectifyParameters p = Parameters(15);
    p.orient = 1;
    p.referenceStartX = start.x;
    p.referenceStartY = start.y;
    p.referenceAngle = static_cast<float>(line);
    const FloatPoint along{float(start.x + 100 * std::cos(line)), float(start.y + 100 * std::sin(line))};

    const SquaredPolygon oriented = rectify::SquarePolygon(input, rectify::SanitisedForRun(p), FloatRect{});
    ASSERT_GT(oriented.changes, 0);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_LT(OffRightAngle(EdgeDegrees(oriented.points[k], oriented.points[(k + 1) % 4]), 30.0), 1e-3) << k;

    p.adjust = 1;
    p.distance = static_cast<float>(2 * 2.834647);  // 2 mm
    FloatRect bounds{1e9f, -1e9f, -1e9f, 1e9f};
    for (const FloatPoint& q : input) {
        bounds.left = std::min(bounds.left, q.x);
        bounds.right = std::max(bounds.right, q.x);
        bounds.bottom = std::min(bounds.bottom, q.y);
        bounds.top = std::max(bounds.top, q.y);
    }
    const SquaredPolygon adjusted = rectify::SquarePolygon(input, rectify::SanitisedForRun(p), bounds);
    double nearest = 1e9;
    for (std::size_t k = 0; k < 4; ++k) {
        const FloatPoint m = Mid(adjusted.points[k], adjusted.points[(k + 1) % 4]);
        nearest = std::min(nearest, DistanceFromLine(m, start, along));
        EXPECT_LT(OffRightAngle(EdgeDegrees(adjusted.points[k], adjusted.points[(k + 1) % 4]), 30.0), 1e-3) << k;
        // Every corner on the side where the building was (left of the line).
        const double cross = (double{along.x} - start.x) * (double{adjusted.points[k].y} - start.y) -
                             (double{along.y} - start.y) * (double{adjusted.points[k].x} - start.x);
        EXPECT_GT(cross, 0.0) << k;
    }
    EXPECT_NEAR(nearest, 5.669294, 1e-3);
}

TEST(SanitisedForRun, ClampsStoredValuesAndDropsAReferenceThatIsNotANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float maxAngle, distance, x, angle;
        int16_t orient, adjust;
        float wantMaxAngle, wantDistance;
        int16_t wantOrient, wantAdjust;
    };
    const Case cases[] = {
        {15, 5, 0, 0.5f, 1, 1, 15, 5, 1, 1},
        {90, 500, 0, 0.5f, 1, 1, 45, 100, 1, 1},
        {-3, -1, 0, 0.5f, 1, 0, 0, 0, 1, 0},
        {nan, nan, 0, 0.5f, 0, 1, 15, 0, 0, 0},  // adjust only with orient
        {10, 5, inf, 0.5f, 1, 1, 10, 5, 0, 0},
        {10, 5, 0, nan, 1, 1, 10, 5, 0, 0},
    };
    for (const Case& c : cases) {
        RectifyParameters p{};
        p.maxAngle = c.maxAngle;
        p.distance = c.distance;
        p.referenceStartX = c.x;
        p.referenceAngle = c.angle;
        p.orient = c.orient;
        p.adjust = c.adjust;
        const RectifyParameters s = rectify::SanitisedForRun(p);
        EXPECT_EQ(s.maxAngle, c.wantMaxAngle);
        EXPECT_EQ(s.distance, c.wantDistance);
        EXPECT_EQ(s.orient, c.wantOrient);
        EXPECT_EQ(s.adjust, c.wantAdjust);
    }
    RectifyParameters far{};
    far.referenceAngle = static_cast<float>(30 * kDeg + 2000 * std::numbers::pi);
    EXPECT_NEAR(rectify::SanitisedForRun(far).referenceAngle, 30 * kDeg, 1e-3);
    far.referenceAngle = 1e30f;
    const float reduced = rectify::SanitisedForRun(far).referenceAngle;
    EXPECT_LE(std::fabs(reduced), std::numbers::pi + 1e-6);
}

TEST(SquarePolygon, AHugeReferenceAngleStillEndsAndSquares) {
    RectifyParameters p = Parameters(15);
    p.orient = 1;
    p.referenceAngle = 3e38f;
    const SquaredPolygon out = rectify::SquarePolygon(OffSquare(), rectify::SanitisedForRun(p), FloatRect{});
    for (const FloatPoint& q : out.points) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
}

TEST(DistinctPoints, CountsRepeatsOnceTheClosingOneIncluded) {
    const auto S = [](float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; };
    struct Case {
        std::vector<PathSegment> in;
        std::size_t distinct;
    };
    const Case cases[] = {
        {{S(0, 0), S(1, 0), S(1, 1), S(0, 1)}, 4},
        {{S(0, 0), S(1, 0), S(1, 0), S(1, 1), S(0, 1)}, 4},
        {{S(0, 0), S(1, 0), S(1, 1), S(0, 1), S(0, 0)}, 4},
        {{S(0, 0), S(0, 0), S(1, 0), S(0, 0), S(0, 0)}, 2},
        {{S(3, 3), S(3, 3), S(3, 3)}, 1},
        {{S(0, 0), S(1, 0), S(0, 0), S(1, 0)}, 4},  // repeats that are not next to each other stay
    };
    for (const Case& c : cases) EXPECT_EQ(rectify::DistinctPoints(c.in).size(), c.distinct);
}

// ---- against the host library --------------------------------------------------------

class RectifyInProcess : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override { Open(std::make_unique<host::Document>()); }

    host::Art* AddPath(const std::vector<FloatPoint>& points, bool closed, bool selected = true,
                       host::Layer* layer = nullptr) {
        host::Layer* target = layer != nullptr ? layer : doc().layers.front().get();
        host::Art* art = doc().appendChild(target->root.get(), kPathArt);
        for (const FloatPoint& p : points) art->segments.push_back(PathSegment{p, p, p, 1});
        art->closed = closed;
        if (selected) art->attrs |= kArtSelected;
        return art;
    }
    std::string LogLine() {
        const host::DictEntry* e = doc().dictionary->find("PlugInMessage10");
        return e != nullptr ? e->string : std::string("no entry");
    }
};

TEST_F(RectifyInProcess, TheFilterCountsEveryClosedPathAndSquaresThePolygons) {
    host::Art* square = AddPath(OffSquare(), true);
    host::Art* repeated = AddPath({{0, 200}, {100, 201}, {100, 201}, {100, 300}, {0, 300}, {0, 200}}, true);
    host::Art* curve = AddPath({{300, 0}, {400, 0}, {400, 100}}, true);
    curve->segments[1].out = {400, 50};  // a handle off its anchor
    host::Art* open = AddPath({{0, 400}, {100, 402}, {100, 500}}, false);
    host::Art* two = AddPath({{0, 600}, {50, 600}, {50, 600}}, true);  // two distinct points
    host::Art* unselected = AddPath(OffSquare(), true, false);
    const std::vector<PathSegment> curveBefore = curve->segments, openBefore = open->segments,
                                   twoBefore = two->segments, unselectedBefore = unselected->segments;

    RectifyParameters block{};
    block.maxAngle = 15;
    block.adjust = 1;  // without orient: cleared in the block
    int32_t closedPaths = -1;
    ASSERT_EQ(rectify::RectifySelection(block, &closedPaths), kNoErr);
    EXPECT_EQ(block.adjust, 0);
    EXPECT_EQ(closedPaths, 4);  // the curve and the two-point polygon counted too
    EXPECT_EQ(doc().dictionary->find("PlugInMessage00")->string, "Rectify (to one specified Path)");
    EXPECT_EQ(LogLine(), "Anzahl anzupassende Flaechen: 4");

    ASSERT_EQ(square->segments.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const FloatPoint a = square->segments[k].anchor, b = square->segments[(k + 1) % 4].anchor;
        EXPECT_LT(OffRightAngle(EdgeDegrees(a, b), 0.0), 1e-3);
        EXPECT_EQ(square->segments[k].in.x, a.x);
        EXPECT_EQ(square->segments[k].out.y, a.y);
    }
    // The repeat and the closing repeat are gone: one segment fewer twice.
    EXPECT_EQ(repeated->segments.size(), 4u);
    EXPECT_TRUE(repeated->closed);
    const auto same = [](const std::vector<PathSegment>& a, const std::vector<PathSegment>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].anchor.x != b[i].anchor.x || a[i].anchor.y != b[i].anchor.y || a[i].out.x != b[i].out.x ||
                a[i].out.y != b[i].out.y)
                return false;
        return true;
    };
    EXPECT_TRUE(same(curve->segments, curveBefore));
    EXPECT_TRUE(same(open->segments, openBefore));
    EXPECT_TRUE(same(two->segments, twoBefore));
    EXPECT_TRUE(same(unselected->segments, unselectedBefore));
}

TEST_F(RectifyInProcess, NothingSelectedLogsZero) {
    AddPath(OffSquare(), true, false);
    RectifyParameters block = Parameters(15);
    ASSERT_EQ(rectify::RectifySelection(block), kNoErr);
    EXPECT_EQ(LogLine(), "Anzahl anzupassende Flaechen: 0");
}

TEST_F(RectifyInProcess, TheFilterSquaresOnMarkerLayersAndTheEffectPassesThemOver) {
    host::Layer* marks = doc().insertLayer(nullptr, kPlaceAboveAll, "MARKIERUNG Kontrolle");
    host::Art* marked = AddPath(OffSquare(), true, true, marks);
    const std::vector<PathSegment> before = marked->segments;

    // The effect on a group holding a polygon, an open path and a nested group.
    host::Art* group = doc().appendChild(doc().layers.back()->root.get(), kGroupArt);
    host::Art* inner = doc().appendChild(group, kGroupArt);
    host::Art* deep = doc().appendChild(inner, kPathArt);
    for (const FloatPoint& p : OffSquare()) deep->segments.push_back(PathSegment{p, p, p, 1});
    deep->closed = true;
    host::Art* open = doc().appendChild(group, kPathArt);
    for (const FloatPoint& p : OffSquare()) open->segments.push_back(PathSegment{p, p, p, 1});
    const std::vector<PathSegment> openBefore = open->segments;

    RectifyParameters p = Parameters(15);
    ASSERT_EQ(rectify::RectifyEffectArt(host::toHandle(marked), p), kNoErr);
    EXPECT_EQ(marked->segments[1].anchor.y, before[1].anchor.y);  // on a marker layer: passed over
    ASSERT_EQ(rectify::RectifyEffectArt(host::toHandle(group), p), kNoErr);
    EXPECT_NE(deep->segments[1].anchor.y, OffSquare()[1].y);  // inside the nested group: squared
    EXPECT_EQ(open->segments[1].anchor.y, openBefore[1].anchor.y);

    ASSERT_EQ(rectify::RectifySelection(p), kNoErr);
    EXPECT_NE(marked->segments[1].anchor.y, before[1].anchor.y);  // the filter squares it
}

}  // namespace
