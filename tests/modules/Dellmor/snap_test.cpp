// Node forming and merging against the plain methods of testing every later
// path and every pair of nodes; merge groups; generated areas whose shared
// borders were drawn apart.
#include "dellmor.hpp"
#include "plain_snap.hpp"

#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

using dellmor::SnapNode;
using dellmor::SnapPoints;
using snaptest::Corner;
using snaptest::PlainMerge;
using snaptest::PlainNodes;

// Paths of a few points (up to longest) on a coarse lattice (exact ties),
// some on the protected layer.
SnapPoints RandomPoints(std::mt19937& random, int longest = 6) {
    SnapPoints points;
    std::uniform_int_distribution<int> coordinate(0, 12), length(1, longest), paths(2, 25), coin(0, 3);
    const int count = paths(random);
    for (int p = 0; p < count; ++p) {
        std::vector<PathSegment> segments;
        const int n = length(random);
        for (int k = 0; k < n; ++k) segments.push_back(Corner(coordinate(random) * 0.25f, coordinate(random) * 0.25f));
        points.AddPath(segments, coin(random) == 0);
    }
    return points;
}

TEST(SnapNodes, TheGridFormsAndMergesTheNodesOfThePlainMethods) {
    std::mt19937 random(5);
    // The last rounds have paths long enough that the reverse test looks
    // their later points up in a grid.
    for (int round = 0; round < 360; ++round) {
        const SnapPoints points = RandomPoints(random, round < 300 ? 6 : 40);
        for (double d : {0.3, 0.5, 0.8})
            for (bool endsOnly : {false, true})
                for (bool protectedOn : {false, true}) {
                    std::vector<int32_t> plainPairs, fastPairs, nodeOf;
                    std::vector<SnapNode> plain = PlainNodes(points, d, endsOnly, protectedOn, plainPairs);
                    std::vector<SnapNode> fast =
                        dellmor::FormSnapNodes(points, d, endsOnly, protectedOn, fastPairs, nodeOf);
                    ASSERT_EQ(fast.size(), plain.size()) << round;
                    for (size_t k = 0; k < plain.size(); ++k) {
                        ASSERT_EQ(fast[k].members, plain[k].members) << round << " node " << k;
                        ASSERT_EQ(fast[k].protectedCount, plain[k].protectedCount) << round;
                    }
                    ASSERT_EQ(fastPairs, plainPairs);

                    SnapPoints moved = points;
                    std::vector<uint8_t> flags(points.points.size(), 0);
                    dellmor::PlaceSnapNodes(plain, moved, d, flags);
                    fast = plain;
                    PlainMerge(plain, moved, d);
                    dellmor::MergeSnapNodes(fast, moved, d);
                    for (size_t k = 0; k < plain.size(); ++k) ASSERT_EQ(fast[k].merged, plain[k].merged) << round;
                }
    }
}

// Nodes 0.4 apart in a row, each sharing a path with the next: a merge
// chain three levels deep. The first three nodes end on their
// member-weighted mean; the fourth, reached only at the third level, stays
// where it is.
TEST(SnapNodes, AMergeChainEndsAfterTwoLevels) {
    SnapPoints points;
    // Path k holds the points at node k and node k + 1; node 0 has one more member.
    for (int k = 0; k < 4; ++k) points.AddPath(std::vector<PathSegment>{Corner(0.4f * k, 0), Corner(0.4f * (k + 1), 0)}, false);
    points.AddPath(std::vector<PathSegment>{Corner(0, 0.1f)}, false);
    std::vector<SnapNode> nodes(4);
    const int32_t memberLists[4][3] = {{0, 8, -1}, {1, 2, -1}, {3, 4, -1}, {5, 6, -1}};
    for (int n = 0; n < 4; ++n)
        for (int32_t m : memberLists[n])
            if (m >= 0) nodes[static_cast<size_t>(n)].members.push_back(m);
    std::vector<uint8_t> moved(points.points.size(), 0);
    dellmor::PlaceSnapNodes(nodes, points, 0.5, moved);
    dellmor::MergeSnapNodes(nodes, points, 0.5);
    ASSERT_EQ(nodes[0].merged, std::vector<int32_t>{1});
    ASSERT_EQ(nodes[1].merged, std::vector<int32_t>{2});
    ASSERT_EQ(nodes[2].merged, std::vector<int32_t>{3});
    dellmor::ApplySnapNodes(nodes, points, moved);
    // The member-weighted mean of the three node positions: the mean of their members.
    const double sx = (0 + 0 + 0.4 + 0.4 + 0.8 + 0.8) / 6.0, sy = 0.1 / 6.0;
    for (int32_t m : {0, 1, 2, 3, 4, 8}) {
        EXPECT_NEAR(points.points[static_cast<size_t>(m)].anchor.x, sx, 1e-6) << m;
        EXPECT_NEAR(points.points[static_cast<size_t>(m)].anchor.y, sy, 1e-6) << m;
        EXPECT_EQ(points.points[static_cast<size_t>(m)].anchor.x, points.points[0].anchor.x);
        EXPECT_EQ(points.points[static_cast<size_t>(m)].anchor.y, points.points[0].anchor.y);
    }
    for (int32_t m : {5, 6}) EXPECT_EQ(points.points[static_cast<size_t>(m)].anchor.x, 1.2f) << m;
    EXPECT_EQ(moved[5] + moved[6], 0);
    EXPECT_EQ(points.points[7].anchor.x, 1.6f);  // in no node
}

// A grid of square areas whose shared border vertices each area drew with
// its own jitter below d / 3: every set of copies of one vertex (found by
// brute force) ends on one point, the mean of the copies or, with the
// protected layer, the protected copy.
TEST(SnapNodes, SharedBordersOfGeneratedAreasEndOnOnePoint) {
    const double d = 0.6;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> jitter(-0.19f, 0.19f);
    for (bool protectedOn : {false, true}) {
        SnapPoints points;
        std::vector<std::pair<int, int>> vertexOf;  // lattice vertex of every point
        const int cells = 6;
        for (int cx = 0; cx < cells; ++cx)
            for (int cy = 0; cy < cells; ++cy) {
                std::vector<PathSegment> ring;
                const std::pair<int, int> corners[] = {{cx, cy}, {cx + 1, cy}, {cx + 1, cy + 1}, {cx, cy + 1}};
                for (auto [vx, vy] : corners) {
                    ring.push_back(Corner(vx * 10.0f + jitter(random), vy * 10.0f + jitter(random)));
                    vertexOf.push_back({vx, vy});
                }
                points.AddPath(ring, cx % 2 == 0 && cy % 2 == 0);  // no vertex has two protected copies
            }
        const SnapPoints before = points;
        dellmor::SnapAll(points, d, false, protectedOn);
        std::map<std::pair<int, int>, std::vector<size_t>> copies;
        for (size_t i = 0; i < vertexOf.size(); ++i) copies[vertexOf[i]].push_back(i);
        for (const auto& [vertex, list] : copies) {
            double mx = 0, my = 0;
            int protectedCopies = 0;
            FloatPoint protectedAt{};
            for (size_t i : list) {
                mx += before.points[i].anchor.x / double(list.size());
                my += before.points[i].anchor.y / double(list.size());
                if (protectedOn && points.onProtectedLayer[static_cast<size_t>(points.pathOf[i])]) {
                    ++protectedCopies;
                    protectedAt = before.points[i].anchor;
                }
            }
            for (size_t i : list) {
                EXPECT_EQ(points.points[i].anchor.x, points.points[list[0]].anchor.x);
                EXPECT_EQ(points.points[i].anchor.y, points.points[list[0]].anchor.y);
            }
            if (protectedCopies == 1) {
                EXPECT_EQ(points.points[list[0]].anchor.x, protectedAt.x);
                EXPECT_EQ(points.points[list[0]].anchor.y, protectedAt.y);
            } else if (list.size() > 1) {
                EXPECT_NEAR(points.points[list[0]].anchor.x, mx, 1e-4);
                EXPECT_NEAR(points.points[list[0]].anchor.y, my, 1e-4);
            }
        }
    }
}

TEST(SnapSegments, RepeatedSegmentsAfterSnappingDropTheFirstStays) {
    std::vector<PathSegment> segments{Corner(1, 1), Corner(1, 1), Corner(2, 2), Corner(2, 2), Corner(1, 1)};
    PathSegment handle = Corner(2, 2);
    handle.out.x = 3;  // differs in a handle only: kept
    segments.insert(segments.begin() + 4, handle);
    std::vector<PathSegment> out;
    dellmor::DropRepeatedSegments(segments, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].out.x, 3.0f);
    EXPECT_EQ(out[3].anchor.x, 1.0f);
}

TEST(SnapParameters, BlockValuesAreClampedToTheDialogsRanges) {
    dellmor::SnapParameters block{};
    std::memset(&block, 'x', sizeof block);  // a title without a terminator
    for (auto [given, expected] : std::vector<std::pair<float, float>>{
             {-3.0f, 0.0f}, {250.0f, 100.0f}, {std::nanf(""), dellmor::kDefaultSnapDistance}, {0.5f, 0.5f}}) {
        block.snapDistance = given;
        const dellmor::SnapParameters clamped = dellmor::ClampedParameters(block);
        EXPECT_EQ(clamped.snapDistance, expected);
        EXPECT_EQ(std::strlen(clamped.protectedLayerTitle), 100u);
    }
}

}  // namespace
