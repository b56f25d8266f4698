// Thinning single paths: what stays and goes, the loop's limits, the angle
// limit, ties, jitter, protected points, and the queue-driven loop against a
// plain transcription that rescans the path after every removal.
#include "ravisk.hpp"

#include "ravisk_plain.hpp"
#include "ravisk_test_support.hpp"

#include <geometry/geometry.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

// Points compare and print by value in these tests.
bool operator==(const FloatPoint& a, const FloatPoint& b) { return a.x == b.x && a.y == b.y; }
void PrintTo(const FloatPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

using ravisk::EliminateSegments;
using ravisk::EliminationSettings;
using ravisk::Protection;

std::vector<PathSegment> Corners(const std::vector<FloatPoint>& points) {
    std::vector<PathSegment> s;
    for (const FloatPoint& p : points) s.push_back(PathSegment{p, p, p, 1});
    return s;
}

std::vector<FloatPoint> Anchors(const std::vector<PathSegment>& segments) {
    std::vector<FloatPoint> a;
    for (const PathSegment& s : segments) a.push_back(s.anchor);
    return a;
}

EliminationSettings Settings(double d, double angle = 180.0, bool jitter = false) {
    EliminationSettings s;
    s.maxDeviation = d;
    s.angleLimit = angle;
    s.jitter = jitter;
    return s;
}

TEST(RaviskThinning, WhatStaysAndWhatGoes) {
    struct Case {
        const char* what;
        std::vector<FloatPoint> points;
        bool closed;
        EliminationSettings settings;
        std::vector<FloatPoint> kept;
        int64_t removed;
    };
    const Case cases[] = {
        {"a collinear polyline keeps its ends", {{0, 0}, {1, 0}, {2, 0}, {5, 0}, {9, 0}}, false, Settings(0.5),
         {{0, 0}, {9, 0}}, 3},
        {"a closed polygon stops at 3 points", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 3}}, true, Settings(50),
         {{0, 0}, {2, 0}, {0, 3}}, 3},
        {"a height above the deviation stays", {{0, 0}, {10, 1}, {20, 0}}, false, Settings(0.9),
         {{0, 0}, {10, 1}, {20, 0}}, 0},
        {"deviation 0 removes nothing", {{0, 0}, {1, 0}, {2, 0}}, false, Settings(0), {{0, 0}, {1, 0}, {2, 0}}, 0},
        {"a turn of 45 degrees stays with the limit at 30", {{0, 0}, {0.5f, 0}, {1, 0}, {1.5f, 0.5f}}, false,
         Settings(1.0, 30), {{0, 0}, {1, 0}, {1.5f, 0.5f}}, 1},
        {"the same turn goes without the limit", {{0, 0}, {0.5f, 0}, {1, 0}, {1.5f, 0.5f}}, false, Settings(1.0),
         {{0, 0}, {1.5f, 0.5f}}, 2},
    };
    for (const Case& c : cases) {
        std::vector<PathSegment> out;
        const int64_t removed = EliminateSegments(Corners(c.points), c.closed, c.settings, Protection{}, out);
        EXPECT_EQ(removed, c.removed) << c.what;
        EXPECT_EQ(Anchors(out), c.kept) << c.what;
    }
}

// The height of P over the chord of A and C as the method measures it.
double Height(FloatPoint a, FloatPoint p, FloatPoint c) {
    const double pi = 4.0 * std::atan(1.0);
    const double in = ComputeDirectionAngle(a.x, a.y, p.x, p.y) * 180.0 / pi;
    const double chord = ComputeDirectionAngle(a.x, a.y, c.x, c.y) * 180.0 / pi;
    return std::fabs(std::sin(std::fabs(FoldDirectionDifference(in - chord)) * pi / 180.0) *
                     ComputeDistance(a.x, a.y, p.x, p.y));
}

TEST(RaviskThinning, AHeightOfExactlyTheDeviationGoesAndEndsTheLoop) {
    // Three points of one height: the first goes, the loop ends.
    const std::vector<FloatPoint> zigzag = {{0, 0}, {10, 1}, {20, 0}, {30, 1}, {40, 0}};
    const double h = Height(zigzag[0], zigzag[1], zigzag[2]);
    ASSERT_EQ(Height(zigzag[1], zigzag[2], zigzag[3]), h);
    std::vector<PathSegment> out;
    EXPECT_EQ(EliminateSegments(Corners(zigzag), false, Settings(h), Protection{}, out), 1);
    EXPECT_EQ(Anchors(out), (std::vector<FloatPoint>{{0, 0}, {20, 0}, {30, 1}, {40, 0}}));
    EXPECT_EQ(EliminateSegments(Corners(zigzag), false, Settings(std::nextafter(h, 0.0)), Protection{}, out), 0);
}

TEST(RaviskThinning, OfEqualHeightsThePointNearerTheStartGoesFirst) {
    const std::vector<FloatPoint> points = {{0, 0}, {1, 0.5f}, {2, 0}, {10, 5}, {20, 0}, {21, 0.5f}, {22, 0}};
    ASSERT_EQ(Height(points[0], points[1], points[2]), Height(points[4], points[5], points[6]));
    std::vector<PathSegment> out;
    std::vector<FloatPoint> removed;
    EXPECT_EQ(EliminateSegments(Corners(points), false, Settings(0.6), Protection{}, out, &removed), 2);
    EXPECT_EQ(removed, (std::vector<FloatPoint>{{1, 0.5f}, {21, 0.5f}}));
}

TEST(RaviskThinning, PathsWithFewerPointsThanTheThinningKeepsStayAsTheyAre) {
    struct Case {
        std::vector<FloatPoint> points;
        bool closed;
        int64_t removed;
    };
    const Case cases[] = {{{}, false, -1}, {{{5, 5}}, false, -1}, {{{5, 5}}, true, -1},
                          {{{0, 0}, {1, 0}}, true, -1}, {{{0, 0}, {1, 0}}, false, 0}, {{{0, 0}, {1, 0}, {0, 1}}, true, 0}};
    for (const Case& c : cases) {
        std::vector<PathSegment> out;
        EXPECT_EQ(EliminateSegments(Corners(c.points), c.closed, Settings(100), Protection{}, out), c.removed)
            << c.points.size() << (c.closed ? " closed" : " open");
        EXPECT_EQ(Anchors(out), c.points);
    }
}

TEST(RaviskJitter, MovesEachAnchorByItsOwnTinyAmount) {
    // x + y = 0: seed 0, first draw 38, 38 / 89000 on both axes.
    const FloatPoint moved = ravisk::Jittered({5.0f, -5.0f});
    EXPECT_EQ(moved.x, static_cast<float>(5.0 + 38.0 / 89000.0));
    EXPECT_EQ(moved.y, static_cast<float>(-5.0 + 38.0 / 89000.0));
    EXPECT_EQ(ravisk::Jittered({0, 0}).x, static_cast<float>(38.0 / 89000.0));
    // A negative integer part seeds with its negative remainder.
    const double whole = std::trunc((-3.25 + -1.0) * 1111.1);
    LinearCongruentialGenerator g(static_cast<uint32_t>(static_cast<int32_t>(std::fmod(whole, 89.0))));
    EXPECT_EQ(ravisk::Jittered({-3.25f, -1.0f}).x, static_cast<float>(-3.25 + (g.Next() % 89) / 89000.0));
    // No anchor moves by more than 0.000989 (plus the float spacing near 10).
    LinearCongruentialGenerator random(5);
    for (int i = 0; i < 2000; ++i) {
        const FloatPoint p{static_cast<float>(random.NextUniform() * 20 - 10),
                           static_cast<float>(random.NextUniform() * 20 - 10)};
        const FloatPoint j = ravisk::Jittered(p);
        // Float differences of nearby floats are exact.
        EXPECT_GE(j.x, p.x);
        EXPECT_GE(j.y, p.y);
        EXPECT_LE(j.x - p.x, 0.000989f + 1e-6f);
        EXPECT_LE(j.y - p.y, 0.000989f + 1e-6f);
    }
    // Huge coordinates are no trouble.
    const FloatPoint huge = ravisk::Jittered({3e30f, 3e30f});
    EXPECT_EQ(huge.x, 3e30f);
}

TEST(RaviskThinning, JitterBreaksTiesOfSymmetricShapesAndMovesLittle) {
    // A square with midpoints: every midpoint has height 0; without jitter
    // the first goes first, with jitter the result stays within 0.000989.
    const std::vector<FloatPoint> square = {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}};
    std::vector<PathSegment> out;
    EXPECT_EQ(EliminateSegments(Corners(square), true, Settings(0.5, 180, true), Protection{}, out), 4);
    ASSERT_EQ(out.size(), 4u);
    for (const PathSegment& s : out) {
        bool near = false;
        for (const FloatPoint& p : square)
            near |= std::fabs(double(s.anchor.x) - p.x) <= 0.000989 && std::fabs(double(s.anchor.y) - p.y) <= 0.000989;
        EXPECT_TRUE(near) << s.anchor.x << ", " << s.anchor.y;
        EXPECT_EQ(s.corner, 1);  // a moved polyline point: both handles on one side
    }
}

TEST(RaviskThinning, JitterMovesHandlesOnTheirAnchorAndLeavesTheOthers) {
    // Deviation 0 keeps every point, so each written point is its jittered self.
    struct Case {
        const char* what;
        PathSegment point;
        bool inMoves, outMoves;
        uint8_t corner;
    };
    const Case cases[] = {
        {"corner", {{10, 20}, {10, 20}, {10, 20}, 1}, true, true, 1},
        {"smooth", {{30, 20}, {26, 17}, {34, 23}, 0}, false, false, 0},
        {"in on the anchor", {{50, 20}, {50, 20}, {54, 25}, 1}, true, false, 1},
        {"out on the anchor", {{70, 20}, {66, 25}, {70, 20}, 1}, false, true, 1},
        {"both handles off on one side (a cusp)", {{90, 20}, {86, 24}, {86, 16}, 1}, false, false, 1},
    };
    std::vector<PathSegment> path = {{{0, 0}, {0, 0}, {0, 0}, 1}};
    for (const Case& c : cases) path.push_back(c.point);
    path.push_back({{100, 0}, {100, 0}, {100, 0}, 1});
    std::vector<PathSegment> out;
    ASSERT_EQ(EliminateSegments(path, false, Settings(0, 180, true), Protection{}, out), 0);
    ASSERT_EQ(out.size(), path.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const PathSegment& s = out[i + 1];
        const FloatPoint moved = ravisk::Jittered(c.point.anchor);
        ASSERT_NE(moved, c.point.anchor) << c.what;
        EXPECT_EQ(s.anchor, moved) << c.what;
        EXPECT_EQ(s.in, c.inMoves ? moved : c.point.in) << c.what;
        EXPECT_EQ(s.out, c.outMoves ? moved : c.point.out) << c.what;
        EXPECT_EQ(s.corner, c.corner) << c.what;
    }
    // A whole polyline stays one: every handle on its anchor.
    for (const PathSegment& s : {out.front(), out.back()}) {
        EXPECT_EQ(s.in, s.anchor);
        EXPECT_EQ(s.out, s.anchor);
    }
}

TEST(RaviskThinning, ProtectedPointsStayOnTheirNodeAsCorners) {
    std::vector<AreaNode> nodes = {AreaNode{{1.004f, 0.003f}, {}}};
    const AreaNodeLocator locator(nodes);
    std::vector<PathSegment> segments = Corners({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    segments[1].in = {0.5f, 0.1f};
    segments[1].out = {1.5f, -0.1f};
    segments[1].corner = 0;
    std::vector<PathSegment> out;
    std::vector<FloatPoint> removed;
    EXPECT_EQ(EliminateSegments(segments, false, Settings(1), Protection{nodes, &locator}, out, &removed), 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].anchor, nodes[0].position);
    EXPECT_EQ(out[1].in, nodes[0].position);
    EXPECT_EQ(out[1].out, nodes[0].position);
    EXPECT_EQ(out[1].corner, 1);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], (FloatPoint{2, 0}));
    // A point written as read keeps its flag and its handles.
    std::vector<PathSegment> bezier = segments;
    bezier[1].corner = 0;
    EliminateSegments(bezier, false, Settings(0), Protection{}, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].corner, 0);
    EXPECT_EQ(out[1].in, (FloatPoint{0.5f, 0.1f}));
}

// ---- against the plain method -----------------------------------------------------

using ravisktest::SameBits;

TEST(RaviskThinning, QueueDrivenLoopGivesThePlainResults) {
    LinearCongruentialGenerator random(31);
    const double deviations[] = {0.5, 1.0, 2.0, 100.0};
    const double limits[] = {180.0, 30.0, 90.0, 0.0};
    int thinned = 0;
    for (int round = 0; round < 800; ++round) {
        const bool closed = round % 2 == 1;
        const int n = 1 + static_cast<int>(random.Next() % 40);
        // Lattice points give exact ties of heights and turns.
        std::vector<FloatPoint> points;
        int x = 0, y = 0;
        for (int i = 0; i < n; ++i) {
            points.push_back({static_cast<float>(x), static_cast<float>(y)});
            x += static_cast<int>(random.Next() % 3);
            y += static_cast<int>(random.Next() % 5) - 2;
        }
        std::vector<PathSegment> segments = Corners(points);
        // Some points protected by nodes on them.
        std::vector<AreaNode> nodes;
        for (const FloatPoint& p : points)
            if (random.Next() % 7 == 0) nodes.push_back(AreaNode{p, {}});
        const AreaNodeLocator locator(nodes);
        const EliminationSettings settings =
            Settings(deviations[random.Next() % 4], limits[random.Next() % 4], round % 5 == 0);

        std::vector<PathSegment> out;
        std::vector<FloatPoint> removed;
        const int64_t count = EliminateSegments(segments, closed, settings, Protection{nodes, &locator}, out, &removed);

        // The plain loop on the same prepared points.
        std::vector<char> fixed(points.size(), 0);
        for (size_t k = 0; k < segments.size(); ++k) {
            PathSegment& s = segments[k];
            if (settings.jitter) {
                // The points are corners: their handles move with them.
                s.anchor = ravisk::Jittered(s.anchor);
                s.in = s.out = s.anchor;
            }
            const int32_t node = locator.FirstNear(s.anchor.x, s.anchor.y);
            if (node >= 0) {
                s.anchor = s.in = s.out = nodes[static_cast<size_t>(node)].position;
                fixed[k] = 1;
            }
        }
        if (n - (closed ? 1 : 0) < 2) {
            EXPECT_EQ(count, -1);
            continue;
        }
        std::vector<PathSegment> expected;
        const std::vector<int32_t> order =
            plain::RemovalLoop(segments, fixed, closed, settings.maxDeviation, settings.angleLimit, expected);
        ASSERT_EQ(count, static_cast<int64_t>(order.size())) << "round " << round;
        ASSERT_EQ(out.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE(SameBits(out[i].anchor, expected[i].anchor) && SameBits(out[i].in, expected[i].in))
                << "round " << round << " point " << i;
        for (size_t i = 0; i < order.size(); ++i)
            ASSERT_TRUE(SameBits(removed[i], segments[static_cast<size_t>(order[i])].anchor)) << "round " << round;
        thinned += order.empty() ? 0 : 1;
    }
    EXPECT_GT(thinned, 400);
}

}  // namespace
