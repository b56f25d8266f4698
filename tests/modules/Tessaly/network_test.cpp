// The track network without a host: the mean of two directions, the
// flattening, and the indexed junctions, snapping and projection against
// the plain methods (every pair, every point, every piece) on random
// networks full of exact ties.
#include "tessaly.hpp"
#include "tests/support/path_points.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace tessaly;

using testsupport::Corner;

TEST(TessalyNetwork, MeanDirectionTakesTheShorterWayRound) {
    struct Case {
        double a, b, mean;
    };
    const Case cases[] = {
        {10, 30, 20},   {179, -179, 180}, {-179, 179, -180}, {170, -100, 215},
        {0, 180, 90},   {90, -90, 180},   {-90, 90, 0},      {-45, -135, -90},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(MeanDirection(c.a, c.b), c.mean) << c.a << " " << c.b;
    // Within 180 degrees of each other: exactly the arithmetic mean.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    for (int i = 0; i < 1000; ++i) {
        const double a = angle(random), b = angle(random);
        if (std::fabs(a - b) < 180.0) {
            EXPECT_EQ(MeanDirection(a, b), (a + b) / 2.0);
        }
    }
}

TEST(TessalyNetwork, FlatteningGivesEverySubdivisionPointWithoutTolerance) {
    // Two curved segments, tolerance 0: 101 points each, the end anchor once.
    const std::vector<PathSegment> open = {PathSegment{{0, 0}, {0, 0}, {10, 20}, 0},
                                           PathSegment{{50, 0}, {40, -20}, {60, 20}, 0}, Corner(100, 0)};
    std::vector<FloatPoint> points;
    FlattenTrack(open, false, 0.0, points);
    ASSERT_EQ(points.size(), 203u);
    EXPECT_EQ(points[101].x, 50);
    EXPECT_EQ(points.back().x, 100);
    // Closed: the closing segment's points but not its end, which is the start.
    std::vector<PathSegment> closed = {Corner(0, 0), Corner(10, 0), Corner(10, 10), Corner(0, 0)};
    points.clear();
    FlattenTrack(closed, true, 0.0, points);
    EXPECT_EQ(points.size(), 303u);
    // Straight pieces thin to their ends; one anchor gives one point.
    points.clear();
    FlattenTrack(closed, true, kDefaultBezierTolerance, points);
    EXPECT_EQ(points.size(), 3u);
    points.clear();
    FlattenTrack(std::vector<PathSegment>{Corner(5, 5)}, false, 0.0, points);
    EXPECT_EQ(points.size(), 1u);
}

// A random network on a coarse lattice, so that ends, points and
// distances tie often; some ends are nudged by 0.04, 0.05 or 0.06.
TrackNetwork RandomNetwork(std::mt19937& random, int tracks) {
    std::uniform_int_distribution<int> lattice(0, 12);
    std::uniform_int_distribution<int> count(2, 6);
    std::uniform_int_distribution<int> nudge(0, 5);
    const float nudges[] = {0, 0, 0, 0.04f, 0.05f, 0.06f};
    TrackNetwork network;
    for (int t = 0; t < tracks; ++t) {
        std::vector<FloatPoint> points;
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            FloatPoint p{static_cast<float>(lattice(random) * 2), static_cast<float>(lattice(random) * 2)};
            if (i == 0 || i == n - 1) p.x += nudges[nudge(random)];
            points.push_back(p);
        }
        FloatPoint lo = points[0], hi = points[0];
        for (const FloatPoint& p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        // Now and then a box that leaves out the last end (as a closed
        // track's box of anchors may).
        if (nudge(random) == 0) hi.x = std::max(lo.x, hi.x - 3);
        network.AddTrack(lo, hi, points);
    }
    return network;
}

std::vector<Placeholder> RandomPlaceholders(std::mt19937& random, int n) {
    std::uniform_int_distribution<int> lattice(0, 50);
    std::vector<Placeholder> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Placeholder{{lattice(random) * 0.5f, lattice(random) * 0.5f}, 0.0, kNotAdjusted});
    return out;
}

bool SamePlaceholders(const std::vector<Placeholder>& a, const std::vector<Placeholder>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].state != b[i].state || std::memcmp(&a[i].position, &b[i].position, sizeof(FloatPoint)) != 0 ||
            std::memcmp(&a[i].angle, &b[i].angle, sizeof(double)) != 0)
            return false;
    return true;
}

TEST(TessalyNetwork, IndexedMethodsMatchThePlainOnes) {
    std::mt19937 random(2024);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        TrackNetwork indexed = RandomNetwork(random, 4 + round % 20);
        TrackNetwork plain = indexed;
        FindJunctions(indexed);
        FindJunctionsByPairs(plain);
        ASSERT_EQ(indexed.junctionOf, plain.junctionOf);
        ASSERT_EQ(indexed.junctions.size(), plain.junctions.size());
        for (std::size_t j = 0; j < plain.junctions.size(); ++j) {
            ASSERT_EQ(indexed.junctions[j].kind(), plain.junctions[j].kind());
            for (std::size_t e = 0; e < plain.junctions[j].ends.size(); ++e) {
                EXPECT_EQ(indexed.junctions[j].ends[e].point, plain.junctions[j].ends[e].point);
                EXPECT_EQ(indexed.junctions[j].ends[e].track, plain.junctions[j].ends[e].track);
            }
        }

        const double reach = (round % 4 + 1) * 0.75;
        std::vector<Placeholder> a = RandomPlaceholders(random, 40);
        std::vector<Placeholder> b = a;
        SnapToTrackPoints(plain, a, reach);
        SnapToTrackPointsByScan(plain, b, reach);
        ASSERT_TRUE(SamePlaceholders(a, b));
        ProjectOntoPieces(plain, a, reach);
        ProjectOntoPiecesByWalk(plain, b, reach);
        ASSERT_TRUE(SamePlaceholders(a, b));
    }
}

TEST(TessalyNetwork, EndsMeetOnlyWhenBothDifferencesAreBelowTheTolerance) {
    struct Case {
        float dx, dy;
        bool meet;
    };
    for (const Case& c : {Case{0.04f, 0.04f, true}, Case{0.05f, 0, false}, Case{0, 0.05f, false},
                          Case{0.049f, -0.049f, true}}) {
        TrackNetwork network;
        network.AddTrack({0, 0}, {10, 0}, std::vector<FloatPoint>{{0, 0}, {10, 0}});
        network.AddTrack({10, 0}, {20, 5}, std::vector<FloatPoint>{{10 + c.dx, c.dy}, {20, 5}});
        FindJunctions(network);
        EXPECT_EQ(network.junctions.size(), c.meet ? 3u : 4u) << c.dx << " " << c.dy;
    }
}

TEST(TessalyNetwork, EndsMeetThoughTheirTracksBoxesLieApart) {
    // The second track starts beside the first one's end and runs away from
    // it, its box a few hundredths apart on one axis or both.
    for (const FloatPoint start : {FloatPoint{10.04f, 0}, FloatPoint{10, 0.045f}, FloatPoint{10.03f, -0.03f}}) {
        TrackNetwork network;
        network.AddTrack({0, 0}, {10, 0}, std::vector<FloatPoint>{{0, 0}, {10, 0}});
        const FloatPoint far{start.x + (start.x > 10 ? 10.0f : 0.0f), start.y + (start.y > 0 ? 10.0f : -10.0f)};
        network.AddTrack({std::min(start.x, far.x), std::min(start.y, far.y)},
                         {std::max(start.x, far.x), std::max(start.y, far.y)}, std::vector<FloatPoint>{start, far});
        FindJunctions(network);
        EXPECT_EQ(network.junctions.size(), 3u) << start.x << " " << start.y;
    }
}

TEST(TessalyNetwork, AJunctionTakesAllItsEndsAndABranchingPointTurnsNothing) {
    // Twelve tracks leave one point: one junction of twelve ends.
    TrackNetwork network;
    for (int t = 0; t < 12; ++t) {
        const float a = static_cast<float>(t) * 0.5f;
        const FloatPoint far{100 * std::cos(a), 100 * std::sin(a)};
        network.AddTrack({std::min(0.0f, far.x), std::min(0.0f, far.y)}, {std::max(0.0f, far.x), std::max(0.0f, far.y)},
                         std::vector<FloatPoint>{{0, 0}, far});
    }
    FindJunctions(network);
    ASSERT_EQ(network.junctions.front().kind(), 12);
    std::vector<Placeholder> p = {{{0.3f, 0.3f}, 7.0, kNotAdjusted}};
    SnapToTrackPoints(network, p, kDefaultMaxDistance);
    EXPECT_EQ(p[0].state, kOnBranching);
    EXPECT_EQ(p[0].angle, 0.0);
    EXPECT_EQ(p[0].position.x, 0.0f);
}

}  // namespace
