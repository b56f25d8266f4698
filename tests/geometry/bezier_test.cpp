// Splitting, subdivision, flattening and the Bézier intersections.
#include <geometry/bezier.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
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

TEST(IntersectLineBezier, HandlesFollowTheAnchorByTheWholeOffset) {
    // Precision 1 leaves the last split about 0.4 from the crossing.
    std::vector<SubdivisionPoint> hits(2);
    double total;
    ASSERT_EQ(IntersectLineBezier({-10, 20}, {110, 20}, kArch, hits, total, 1, 0.0), 2);
    const SubdivisionPoint& h = hits[0];
    // The first hit splits the whole arch; its parameter follows from P23 =
    // P2 + (P3 - P2)t with P2 = (100, 60), P3 = (100, 0).
    const double t = (60.0 - h.P23.y) / 60.0;
    SubdivisionPoint split;
    double dev, before, after;
    ASSERT_EQ(SplitBezier(0, 0, 0, 60, 100, 60, 100, 0, t, split.P01, split.in, split.out, split.P23,
                          split.anchor, dev, before, after),
              0);
    ASSERT_GT(Distance(split.anchor, h.anchor), 0.1);
    EXPECT_NEAR(h.in.x - h.anchor.x, split.in.x - split.anchor.x, 1e-3);
    EXPECT_NEAR(h.in.y - h.anchor.y, split.in.y - split.anchor.y, 1e-3);
    EXPECT_NEAR(h.out.x - h.anchor.x, split.out.x - split.anchor.x, 1e-3);
    EXPECT_NEAR(h.out.y - h.anchor.y, split.out.y - split.anchor.y, 1e-3);
    EXPECT_NEAR(h.P01.y, split.P01.y, 1e-3);  // the outer points stay as split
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

TEST(IntersectLineBezier, UsesTheChosenSegmentIntersection) {
    // A vertical line gets an x extent: 0.01 in the plain variant, a whole
    // point in the unit variant, which tilts it and moves the crossing.
    std::vector<SubdivisionPoint> plain(2), unit(2);
    double total;
    ASSERT_EQ(IntersectLineBezier({50, -10}, {50, 100}, kArch, plain, total, 2, 0.0,
                                  SegmentIntersectionVariant::kPlain),
              1);
    ASSERT_EQ(IntersectLineBezier({50, -10}, {50, 100}, kArch, unit, total, 2, 0.0,
                                  SegmentIntersectionVariant::kUnitNudge),
              1);
    EXPECT_NEAR(plain[0].anchor.x, 50.0, 0.02);
    EXPECT_NEAR(unit[0].anchor.x, 50.5, 0.02);  // the line's end moved by a whole point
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
