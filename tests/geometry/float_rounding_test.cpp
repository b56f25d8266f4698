// Every intermediate de Casteljau point is a float before it is used again,
// in optimised builds too: the splits against a reference that passes every
// step through a volatile float, which no optimiser may keep in double.
#include <geometry/bezier.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

float Stored(double v) {
    volatile float f = static_cast<float>(v);
    return f;
}

FloatPoint Lerp(FloatPoint a, FloatPoint b, double t) {
    return {Stored(a.x + (static_cast<double>(b.x) - a.x) * t), Stored(a.y + (static_cast<double>(b.y) - a.y) * t)};
}

struct Split {
    FloatPoint p01, p012, p123, p23, s;
};

Split ReferenceSplit(FloatPoint p0, FloatPoint p1, FloatPoint p2, FloatPoint p3, double t) {
    Split r;
    r.p01 = Lerp(p0, p1, t);
    const FloatPoint p12 = Lerp(p1, p2, t);
    r.p23 = Lerp(p2, p3, t);
    r.p012 = Lerp(r.p01, p12, t);
    r.p123 = Lerp(p12, r.p23, t);
    r.s = Lerp(r.p012, r.p123, t);
    return r;
}

bool Same(FloatPoint a, FloatPoint b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FloatRounding, SplitPointIsInterpolatedFromTheRoundedHandles) {
    // Kept in double, the handles give 300.66018677 here.
    FloatPoint p01, p012, p123, p23, s;
    double deviation, before, after;
    ASSERT_EQ(SplitBezier(170, 300, 170, 311.0456848144531f, 161.0457000732422f, 320, 150, 320, 0.02, p01, p012,
                          p123, p23, s, deviation, before, after),
              0);
    EXPECT_EQ(p012.y, 300.440979f);
    EXPECT_EQ(p123.y, 311.40026855f);
    EXPECT_EQ(s.y, 300.66015625f);
    FloatPoint again;
    InterpolatePoint(p012.x, p012.y, p123.x, p123.y, again, 0.02);
    EXPECT_TRUE(Same(again, s));
}

TEST(FloatRounding, SplitsAndSubdivisionsMatchAReferenceRoundedAtEveryStep) {
    LinearCongruentialGenerator random(9);
    auto coordinate = [&] { return static_cast<float>(random.NextUniform() * 2000.0 - 1000.0); };
    int mismatches = 0;
    for (int round = 0; round < 400; ++round) {
        const BezierPiece piece{{coordinate(), coordinate()}, {coordinate(), coordinate()},
                                {coordinate(), coordinate()}, {coordinate(), coordinate()},
                                {coordinate(), coordinate()}, {coordinate(), coordinate()}};
        const int m = 2 + static_cast<int>(random.Next() % 60);
        std::vector<SubdivisionPoint> records(static_cast<size_t>(m));
        ASSERT_EQ(SubdivideBezier(piece, records, m), 1);
        for (int k = 1; k < m; ++k) {
            const double t = static_cast<double>(k) / m;
            const Split e = ReferenceSplit(piece.anchor0, piece.out0, piece.in1, piece.anchor1, t);
            const SubdivisionPoint& r = records[static_cast<size_t>(k)];
            const bool same = Same(r.P01, e.p01) && Same(r.in, e.p012) && Same(r.anchor, e.s) &&
                              Same(r.out, e.p123) && Same(r.P23, e.p23);
            mismatches += same ? 0 : 1;

            Split g;
            double deviation, before, after;
            SplitBezier(piece.anchor0.x, piece.anchor0.y, piece.out0.x, piece.out0.y, piece.in1.x, piece.in1.y,
                        piece.anchor1.x, piece.anchor1.y, t, g.p01, g.p012, g.p123, g.p23, g.s, deviation, before,
                        after);
            mismatches += Same(g.p01, e.p01) && Same(g.p012, e.p012) && Same(g.s, e.s) && Same(g.p123, e.p123) &&
                                  Same(g.p23, e.p23)
                              ? 0
                              : 1;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FloatRounding, RoundToFloatGivesTheNearestFloat) {
    const double cases[] = {0.1, 300.6601648, -1e-30, 3.4028235677973366e38, 1.0 / 3.0};
    for (const double v : cases) EXPECT_EQ(RoundToFloat(v), Stored(v)) << v;
    const FloatPoint p = RoundToFloatPoint(0.1, -0.2);
    EXPECT_EQ(p.x, 0.1f);
    EXPECT_EQ(p.y, -0.2f);
}

}  // namespace
