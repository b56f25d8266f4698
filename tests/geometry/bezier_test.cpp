// Splitting, subdivision, flattening and the Bézier intersections.
#include <geometry/bezier.hpp>

#include "cubic_oracle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// A straight piece from (0,0) to (30,0) with its handles at the thirds.
const BezierPiece kStraight{{0, 0}, {0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 0}};
// An arch from (0,0) to (100,0) whose handles rise to y = 60.
const BezierPiece kArch{{-5, 0}, {0, 0}, {0, 60}, {100, 60}, {100, 0}, {105, 0}};
// An asymmetric S that crosses y = 0 three times.
const BezierPiece kS{{0, 0}, {0, -10}, {30, 80}, {60, -90}, {100, 10}, {100, 10}};

FloatPoint CurvePoint(const BezierPiece& p, double t) {
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {static_cast<float>(a * p.anchor0.x + b * p.out0.x + c * p.in1.x + d * p.anchor1.x),
            static_cast<float>(a * p.anchor0.y + b * p.out0.y + c * p.in1.y + d * p.anchor1.y)};
}

double Distance(FloatPoint a, FloatPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance of q from the curve, by dense sampling.
double DistanceFromCurve(const BezierPiece& p, FloatPoint q) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= 20000; ++i) best = std::min(best, Distance(CurvePoint(p, i / 20000.0), q));
    return best;
}

bool SameBytes(const SubdivisionPoint& a, const SubdivisionPoint& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

SubdivisionPoint Filled(float v) {
    return {{v, v}, {v, v}, {v, v}, {v, v}, {v, v}};
}

// ---- SplitBezier ------------------------------------------------------

TEST(SplitBezier, RefusesParametersOutsideTheOpenUnitInterval) {
    for (double t : {0.0, 1.0, -0.5, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
        FloatPoint p01{7, 7}, p012{7, 7}, p123{7, 7}, p23{7, 7}, s{7, 7};
        double dev = 7, before = 7, after = 7;
        EXPECT_EQ(SplitBezier(0, 0, 0, 1, 1, 1, 1, 0, t, p01, p012, p123, p23, s, dev, before, after), 1)
            << t;
        EXPECT_EQ(p01.x, 7);
        EXPECT_EQ(s.y, 7);
        EXPECT_EQ(dev, 7);
        EXPECT_EQ(after, 7);
    }
}

TEST(SplitBezier, GivesTheDeCasteljauPointsAndMeasures) {
    FloatPoint p01, p012, p123, p23, s;
    double dev, before, after;
    ASSERT_EQ(SplitBezier(0, 0, 0, 1, 1, 1, 1, 0, 0.5, p01, p012, p123, p23, s, dev, before, after), 0);
    EXPECT_EQ(p01.x, 0.0f);
    EXPECT_EQ(p01.y, 0.5f);
    EXPECT_EQ(p012.x, 0.25f);
    EXPECT_EQ(p012.y, 0.75f);
    EXPECT_EQ(s.x, 0.5f);
    EXPECT_EQ(s.y, 0.75f);
    EXPECT_EQ(p123.x, 0.75f);
    EXPECT_EQ(p23.y, 0.5f);
    EXPECT_DOUBLE_EQ(dev, 0.75);  // from the chord point (0.5, 0)
    EXPECT_DOUBLE_EQ(before, std::hypot(0.5, 0.75));
    EXPECT_DOUBLE_EQ(after, std::hypot(0.5, 0.75));
}

TEST(SplitBezier, StraightPieceWithHandlesAtThirdsHasNoDeviation) {
    FloatPoint p01, p012, p123, p23, s;
    double dev, before, after;
    ASSERT_EQ(SplitBezier(0, 0, 10, 0, 20, 0, 30, 0, 0.5, p01, p012, p123, p23, s, dev, before, after),
              0);
    EXPECT_EQ(dev, 0.0);
    EXPECT_EQ(before, 15.0);
    EXPECT_EQ(after, 15.0);
}

TEST(InterpolatePoint, RoundsToFloat) {
    FloatPoint out;
    EXPECT_EQ(InterpolatePoint(0, 0, 1, 3, out, 0.1), 0);
    EXPECT_EQ(out.x, 0.1f);
    EXPECT_EQ(out.y, static_cast<float>(0.1 * 3));
}

// ---- SubdivideBezier --------------------------------------------------

TEST(SubdivideBezier, RecordsAreSplitsOfTheWholePiece) {
    std::vector<SubdivisionPoint> records(5, Filled(-1));
    ASSERT_EQ(SubdivideBezier(kArch, records, 4), 1);
    EXPECT_EQ(records[0].anchor.x, kArch.anchor0.x);
    EXPECT_EQ(records[0].in.x, kArch.in0.x);
    EXPECT_EQ(records[0].out.y, kArch.out0.y);
    EXPECT_EQ(records[0].P01.x, -1);  // not set
    EXPECT_EQ(records[0].P23.x, -1);
    for (int k = 1; k < 4; ++k) {
        SubdivisionPoint e;
        double dev, before, after;
        SplitBezier(0, 0, 0, 60, 100, 60, 100, 0, k / 4.0, e.P01, e.in, e.out, e.P23, e.anchor, dev,
                    before, after);
        EXPECT_TRUE(SameBytes(records[k], e)) << k;
    }
    EXPECT_EQ(records[4].anchor.x, -1);  // the end anchor is the caller's
}

TEST(SubdivideBezier, HonoursTheLargestCount) {
    std::vector<SubdivisionPoint> records(8194, Filled(-1));
    EXPECT_EQ(SubdivideBezier(kArch, records, 8194), 0);
    for (const SubdivisionPoint& r : records) ASSERT_EQ(r.anchor.x, -1);

    EXPECT_EQ(SubdivideBezier(kArch, records, 8193), 1);
    EXPECT_NEAR(Distance(records[8192].anchor, CurvePoint(kArch, 8192.0 / 8193)), 0.0, 1e-3);
    EXPECT_EQ(records[8193].anchor.x, -1);
}

TEST(SubdivideBezier, SmallCountsWriteRecordZeroOnly) {
    for (int32_t m : {1, 0, -3}) {
        std::vector<SubdivisionPoint> records(2, Filled(-1));
        EXPECT_EQ(SubdivideBezier(kArch, records, m), 1) << m;
        EXPECT_EQ(records[0].anchor.x, 0) << m;
        EXPECT_EQ(records[1].anchor.x, -1) << m;
    }
}

TEST(SubdivideBezier, RefusesASpanWithoutRoom) {
    std::vector<SubdivisionPoint> records(4, Filled(-1));
    EXPECT_EQ(SubdivideBezier(kArch, std::span(records).first(3), 4), 0);
    EXPECT_EQ(SubdivideBezier(kArch, {}, 1), 0);
    for (const SubdivisionPoint& r : records) EXPECT_EQ(r.anchor.x, -1);
}

// ---- FlattenBezier ----------------------------------------------------

TEST(FlattenBezier, StopsWhenThePassDeviatesNoMoreThanTheTolerance) {
    struct Case {
        const char* name;
        const BezierPiece* piece;
        double tolerance;
        std::size_t nodes;
    };
    const Case cases[] = {
        {"straight, tolerance 0", &kStraight, 0.0, 3},
        {"straight, tolerance 5", &kStraight, 5.0, 3},
        // The arch's first split lies 45 above the chord point.
        {"arch, deviation equals tolerance", &kArch, 45.0, 3},
        {"arch, tolerance just below", &kArch, 44.99, 5},
    };
    for (const Case& c : cases) {
        std::vector<FlattenedNode> nodes;
        double total = -1;
        EXPECT_EQ(FlattenBezier(*c.piece, c.tolerance, total, nodes), 0);
        EXPECT_EQ(nodes.size(), c.nodes) << c.name;
        EXPECT_EQ(total, nodes.back().length) << c.name;
    }
}

TEST(FlattenBezier, StraightPieceHasLengthsZeroHalfWhole) {
    std::vector<FlattenedNode> nodes;
    double total = -1;
    FlattenBezier(kStraight, 0.0, total, nodes);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].length, 0.0);
    EXPECT_EQ(nodes[1].length, 15.0);
    EXPECT_EQ(nodes[2].length, 30.0);
    EXPECT_EQ(total, 30.0);
}

TEST(FlattenBezier, HugeToleranceMakesNoPass) {
    std::vector<FlattenedNode> nodes;
    double total = -1;
    FlattenBezier(kArch, 99999999999.0, total, nodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(total, -1);  // not written
    EXPECT_EQ(nodes[0].in.x, kArch.in0.x);
    EXPECT_EQ(nodes[0].out.y, kArch.out0.y);
    EXPECT_EQ(nodes[1].anchor.x, kArch.anchor1.x);
    EXPECT_EQ(nodes[1].out.x, kArch.out1.x);
}

TEST(FlattenBezier, ZeroToleranceStopsAtTheLargestNodeCount) {
    std::vector<FlattenedNode> nodes;
    double total = 0;
    FlattenBezier(kArch, 0.0, total, nodes);
    ASSERT_EQ(nodes.size(), 8193u);
    // The outer handles are carried, the nodes lie on the curve and each
    // length is the polyline's length up to the node.
    EXPECT_EQ(nodes.front().in.x, kArch.in0.x);
    EXPECT_EQ(nodes.back().out.x, kArch.out1.x);
    for (std::size_t i = 0; i < nodes.size(); i += 97)
        EXPECT_LT(Distance(nodes[i].anchor, CurvePoint(kArch, i / 8192.0)), 1e-3) << i;
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const double step = Distance(nodes[i - 1].anchor, nodes[i].anchor);
        ASSERT_NEAR(nodes[i].length - nodes[i - 1].length, step, 1e-9) << i;
    }
    EXPECT_EQ(total, nodes.back().length);
}

// ---- IntersectLineBezier ----------------------------------------------

TEST(IntersectLineBezier, RejectsBadArgumentsBeforeAnythingElse) {
    struct Case {
        int16_t precision;
        double tolerance;
        int32_t expected;
    };
    const Case cases[] = {{0, 0.0, -2}, {4, 0.0, -2}, {0, -1.0, -2}, {2, -0.1, -3}};
    for (const Case& c : cases) {
        SubdivisionPoint hit = Filled(-7);
        double total = -7;
        EXPECT_EQ(IntersectLineBezier({-10, 20}, {110, 20}, kArch, std::span(&hit, 1), total,
                                      c.precision, c.tolerance),
                  c.expected);
        EXPECT_EQ(total, -7);
        EXPECT_EQ(hit.anchor.x, -7);
    }
}

TEST(IntersectLineBezier, FindsCrossingsInOrderAlongThePiece) {
    for (int16_t precision = 1; precision <= 3; ++precision) {
        std::vector<SubdivisionPoint> hits(4);
        double total = 0;
        ASSERT_EQ(IntersectLineBezier({-10, 20}, {110, 20}, kArch, hits, total, precision, 0.0), 2);
        EXPECT_NEAR(total, 150.77, 0.05);
        EXPECT_LT(hits[0].anchor.x, 50);
        EXPECT_GT(hits[1].anchor.x, 50);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(hits[i].anchor.y, 20, 0.02);  // the line's end is nudged by 0.01
            EXPECT_LT(DistanceFromCurve(kArch, hits[i].anchor), 5 * std::pow(0.1, precision));
        }
    }
    std::vector<SubdivisionPoint> hits(4);
    double total = 0;
    ASSERT_EQ(IntersectLineBezier({-10, 0}, {110, 0}, kS, hits, total, 3, 0.0), 3);
    EXPECT_LT(hits[0].anchor.x, hits[1].anchor.x);
    EXPECT_LT(hits[1].anchor.x, hits[2].anchor.x);
    for (int i = 0; i < 3; ++i) EXPECT_LT(DistanceFromCurve(kS, hits[i].anchor), 0.01) << i;
}

TEST(IntersectLineBezier, SplitPiecesKeepTheCurvesShape) {
    std::vector<SubdivisionPoint> hits(2);
    double total;
    ASSERT_EQ(IntersectLineBezier({50, -10}, {51, 100}, kArch, hits, total, 3, 0.0), 1);
    const SubdivisionPoint& h = hits[0];
    const BezierPiece before{{}, kArch.anchor0, h.P01, h.in, h.anchor, {}};
    const BezierPiece after{{}, h.anchor, h.out, h.P23, kArch.anchor1, {}};
    for (double t : {0.25, 0.5, 0.75}) {
        EXPECT_LT(DistanceFromCurve(kArch, CurvePoint(before, t)), 0.01) << t;
        EXPECT_LT(DistanceFromCurve(kArch, CurvePoint(after, t)), 0.01) << t;
    }
}

// The pieces a line's hits cut a piece into, as host segments (the outer
// handles are not drawn).
std::vector<PathSegment> CutPiece(const BezierPiece& piece, std::span<const SubdivisionPoint> hits) {
    std::vector<PathSegment> path{PathSegment{piece.anchor0, piece.anchor0, piece.out0, 0}};
    for (const SubdivisionPoint& h : hits) {
        path.back().out = h.P01;
        path.push_back(PathSegment{h.anchor, h.in, h.out, 0});
    }
    path.push_back(PathSegment{piece.anchor1, hits.empty() ? piece.in1 : hits.back().P23, piece.anchor1, 0});
    return path;
}

std::vector<PathSegment> Whole(const BezierPiece& piece) { return CutPiece(piece, {}); }

// Checks the hits of the segment a-b against the crossings that subdivision
// finds: as many, each within 0.001 of its crossing, and the cut pieces on
// the original curve (0.01 both ways).
void ExpectTrueCrossings(const BezierPiece& piece, FloatPoint a, FloatPoint b, int16_t precision,
                         const std::string& label) {
    const auto exact = oracle::Crossings(oracle::CubicOf(piece.anchor0, piece.out0, piece.in1, piece.anchor1), a, b);
    std::vector<SubdivisionPoint> hits(6);
    double total = 0;
    const int32_t n = IntersectLineBezier(a, b, piece, hits, total, precision, 0.0);
    ASSERT_EQ(n, static_cast<int32_t>(exact.size())) << label << " precision " << precision;
    for (int32_t k = 0; k < n; ++k) {
        EXPECT_NEAR(hits[static_cast<size_t>(k)].anchor.x, static_cast<double>(exact[static_cast<size_t>(k)].x), 1e-3)
            << label << " " << k;
        EXPECT_NEAR(hits[static_cast<size_t>(k)].anchor.y, static_cast<double>(exact[static_cast<size_t>(k)].y), 1e-3)
            << label << " " << k;
    }
    EXPECT_LE(oracle::PathsApart(Whole(piece), CutPiece(piece, std::span(hits).first(static_cast<size_t>(n)))), 0.01)
        << label << " precision " << precision;
}

TEST(IntersectLineBezier, HitsAreTheTrueCrossingsAndCutOnTheCurve) {
    // An arch from (0, 0) to (100, 0) reaching y = 75 at x = 50.
    const BezierPiece arch{{0, 0}, {0, 0}, {0, 100}, {100, 100}, {100, 0}, {100, 0}};
    // An S through (100, 50) at its middle, rising steeply from both anchors.
    const BezierPiece s{{0, 0}, {0, 0}, {50, 250}, {150, -150}, {200, 100}, {200, 100}};
    // A long flat curve: the flattening's pieces are long.
    const BezierPiece flat{{0, 0}, {0, 0}, {300, 40}, {600, -40}, {900, 0}, {900, 0}};
    struct Case {
        const char* label;
        BezierPiece piece;
        FloatPoint a, b;
        size_t expected;
    };
    const Case cases[] = {
        {"arch crossed twice", arch, {-10, 40}, {110, 40}, 2},
        {"arch crossed once, slanted", arch, {20, -10}, {35, 90}, 1},
        {"arch crossed by a plumb line", arch, {30, -10}, {30, 100}, 1},
        {"arch touched at its top", arch, {0, 75}, {100, 75}, 1},
        {"arch missed just above its top", arch, {0, 75.01f}, {100, 75.01f}, 0},
        {"arch crossed twice just below its top", arch, {0, 74.98f}, {100, 74.98f}, 2},
        {"arch crossed through its start anchor", arch, {-10, -10}, {110, 110}, 2},
        {"arch: segment ending on the curve", arch, {50, 10}, {50, 75}, 1},
        {"arch: segment ending short of the curve", arch, {50, 10}, {50, 74.9f}, 0},
        {"S crossed three times", s, {-10, 50}, {210, 50}, 3},
        {"S crossed at its middle only", s, {100, 40}, {100, 60}, 1},
        {"S along its chord, 0.007 from both anchors", s, {-0.005f, 0.005f}, {200.005f, 99.995f}, 3},
        {"flat curve crossed near its start anchor", flat, {0.02f, -5}, {0.02f, 5}, 1},
        {"flat curve crossed at a node of the flattening", flat, {450, -20}, {450, 20}, 1},
    };
    for (const Case& c : cases) {
        const auto exact =
            oracle::Crossings(oracle::CubicOf(c.piece.anchor0, c.piece.out0, c.piece.in1, c.piece.anchor1), c.a, c.b);
        ASSERT_EQ(exact.size(), c.expected) << c.label;  // the table itself
        for (int16_t precision = 1; precision <= 3; ++precision) ExpectTrueCrossings(c.piece, c.a, c.b, precision, c.label);
    }
}

// Random pieces shaped like drawn curves (arcs, S-bends, loops of a few
// hundred points) and random segments: the same crossings as subdivision,
// except where rounding may decide (crossings at a segment's end, or about
// 0.01 apart).
TEST(IntersectLineBezier, RandomPiecesMeetSegmentsWhereSubdivisionFindsThem) {
    std::mt19937 random(29);
    std::uniform_real_distribution<float> coordinate(0, 300), handle(-150, 150);
    int compared = 0, crossings = 0;
    for (int round = 0; round < 600; ++round) {
        const FloatPoint p0{coordinate(random), coordinate(random)}, p3{coordinate(random), coordinate(random)};
        const FloatPoint p1{p0.x + handle(random), p0.y + handle(random)};
        const FloatPoint p2{p3.x + handle(random), p3.y + handle(random)};
        const BezierPiece piece{p0, p0, p1, p2, p3, p3};
        const FloatPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
        const int16_t precision = static_cast<int16_t>(1 + round % 3);
        const auto exact = oracle::Crossings(oracle::CubicOf(p0, p1, p2, p3), a, b);
        bool doubtful = false;
        const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        for (size_t k = 0; k < exact.size(); ++k) {
            if (std::fabs(exact[k].along) < 0.01 || std::fabs(exact[k].along - length) < 0.01) doubtful = true;
            if (k > 0 && std::max(std::fabs(double(exact[k].x - exact[k - 1].x)),
                                  std::fabs(double(exact[k].y - exact[k - 1].y))) < 0.02)
                doubtful = true;
        }
        if (doubtful) continue;
        ++compared;
        crossings += static_cast<int>(exact.size());
        ExpectTrueCrossings(piece, a, b, precision, "round " + std::to_string(round));
    }
    EXPECT_GT(compared, 500);
    EXPECT_GT(crossings, 150);
}

TEST(IntersectLineBezier, ResultDoesNotDependOnTheOutputsEarlierContent) {
    // A crossing on the first chord: the backward side's parameter is not in
    // (0, 1), so no split is made there.
    const BezierPiece piece = kArch;
    std::vector<SubdivisionPoint> reference(1, Filled(0));
    double total;
    ASSERT_EQ(IntersectLineBezier({0, -10}, {0, 10}, piece, reference, total, 2, 0.0), 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const SubdivisionPoint& prior :
         {Filled(nan), Filled(1e30f), SubdivisionPoint{{}, {}, reference[0].anchor, {}, {}}}) {
        std::vector<SubdivisionPoint> hits(1, prior);
        ASSERT_EQ(IntersectLineBezier({0, -10}, {0, 10}, piece, hits, total, 2, 0.0), 1);
        EXPECT_TRUE(SameBytes(hits[0], reference[0]));
    }
    EXPECT_LT(DistanceFromCurve(piece, reference[0].anchor), 0.05);
}

TEST(IntersectLineBezier, StopsWhenTheOutputIsFull) {
    std::vector<SubdivisionPoint> all(4);
    double total;
    ASSERT_EQ(IntersectLineBezier({-10, 0}, {110, 0}, kS, all, total, 3, 0.0), 3);
    std::vector<SubdivisionPoint> hits(3, Filled(-9));
    EXPECT_EQ(IntersectLineBezier({-10, 0}, {110, 0}, kS, std::span(hits).first(2), total, 3, 0.0), 2);
    EXPECT_TRUE(SameBytes(hits[0], all[0]));
    EXPECT_TRUE(SameBytes(hits[1], all[1]));
    EXPECT_TRUE(SameBytes(hits[2], Filled(-9)));
    EXPECT_EQ(IntersectLineBezier({-10, 0}, {110, 0}, kS, {}, total, 3, 0.0), 0);
}

TEST(IntersectLineBezier, PieceOfLengthZeroGivesNoHit) {
    const BezierPiece dot{{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}};
    SubdivisionPoint hit = Filled(-1);
    double total = -1;
    EXPECT_EQ(IntersectLineBezier({0, 0}, {10, 10}, dot, std::span(&hit, 1), total, 2, 1.0), 0);
    EXPECT_EQ(total, 0.0);
    EXPECT_EQ(hit.anchor.x, -1);
}

TEST(IntersectLineBezier, EndsTheWalkOnAZeroStep) {
    // All handles on the start: the first chord of the flattening rounds to
    // length 0, so the first step is 0.
    const BezierPiece cusp{{1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1000}, {1001, 1000},
                           {1001, 1000}};
    std::vector<FlattenedNode> nodes;
    double total;
    FlattenBezier(cusp, 0.001, total, nodes);
    ASSERT_EQ(nodes[1].length, 0.0);

    SubdivisionPoint hit;
    ASSERT_EQ(IntersectLineBezier({1000.5f, 999}, {1000.5f, 1001}, cusp, std::span(&hit, 1), total, 3,
                                  0.0),
              1);
    EXPECT_NEAR(hit.anchor.x, 1000.5, 0.02);
    EXPECT_NEAR(hit.anchor.y, 1000, 0.02);
}

// ---- IntersectBeziers -------------------------------------------------

TEST(IntersectBeziers, RecognisesIdenticalPiecesFirst) {
    const BezierPiece reversed{kArch.in1, kArch.anchor1, kArch.out1, kArch.in0, kArch.anchor0, kArch.out0};
    std::vector<SubdivisionPoint> hits(2);
    EXPECT_EQ(IntersectBeziers(kArch, hits, kArch, 2), -1);
    EXPECT_EQ(IntersectBeziers(kArch, hits, reversed, 2), -1);
    EXPECT_EQ(IntersectBeziers(kArch, hits, kArch, 0), -1);
    EXPECT_EQ(IntersectBeziers(kArch, hits, kS, 0), -2);
    EXPECT_EQ(IntersectBeziers(kArch, hits, kS, 4), -2);
}

TEST(IntersectBeziers, PiecesWithBoxesApartDoNotMeet) {
    BezierPiece far = kArch;
    for (FloatPoint* p : {&far.in0, &far.anchor0, &far.out0, &far.in1, &far.anchor1, &far.out1})
        p->x += 200;
    std::vector<SubdivisionPoint> hits(2);
    EXPECT_EQ(IntersectBeziers(kArch, hits, far, 2), 0);
}

TEST(IntersectBeziers, FindsACrossingOnBothPieces) {
    const BezierPiece wavy{{-10, 30}, {-10, 30}, {40, 10}, {60, 25}, {110, 10}, {110, 10}};
    std::vector<SubdivisionPoint> hits(4);
    ASSERT_GE(IntersectBeziers(kArch, hits, wavy, 3), 1);
    EXPECT_LT(hits[0].anchor.x, 50);  // the first along A
    EXPECT_LT(DistanceFromCurve(kArch, hits[0].anchor), 0.01);
    EXPECT_LT(DistanceFromCurve(wavy, hits[0].anchor), 0.01);

    SubdivisionPoint untouched = Filled(-3);
    EXPECT_EQ(IntersectBeziers(kArch, std::span(&untouched, 0), wavy, 3), 0);
    EXPECT_TRUE(SameBytes(untouched, Filled(-3)));
}

TEST(IntersectBeziers, KeepsTheHitsFoundBeforeAStepFindsNothing) {
    // A nearly straight A; B crosses it once and then ends just above it, so
    // a later chord pair passes the coarse test but the exact step finds no
    // crossing.
    const BezierPiece a{{0, 0}, {0, 0}, {100.0f / 3, 1.0f / 3}, {200.0f / 3, 2.0f / 3}, {100, 1}, {100, 1}};
    const BezierPiece b{{10, -10}, {10, -10}, {25, 40}, {76, 30}, {76, 0.8f}, {76, 0.8f}};
    for (int16_t precision = 1; precision <= 3; ++precision) {
        std::vector<SubdivisionPoint> hits(4);
        ASSERT_EQ(IntersectBeziers(a, hits, b, precision), 1) << precision;
        EXPECT_LT(DistanceFromCurve(b, hits[0].anchor), 0.05) << precision;
        EXPECT_NEAR(hits[0].anchor.y, hits[0].anchor.x / 100, 0.01) << precision;
    }
}

}  // namespace
