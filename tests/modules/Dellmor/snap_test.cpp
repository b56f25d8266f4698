// Node forming and merging against the plain methods of testing every later
// path and every pair of nodes; merge groups; generated areas whose shared
// borders were drawn apart.
#include "dellmor.hpp"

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

PathSegment Corner(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }

// The plain node forming: every later path whose box lies within d, its
// nearest free point (first on a tie), the reverse test over the seed's
// later points (last on a tie).
std::vector<SnapNode> PlainNodes(const SnapPoints& points, double d, bool endsOnly, bool protectedOn,
                                 std::vector<int32_t>& pairCounts) {
    std::vector<SnapNode> nodes;
    const int32_t paths = points.PathCount();
    pairCounts.assign(static_cast<size_t>(paths), 0);
    std::vector<int32_t> nodeOf(points.points.size(), -1);
    auto anchor = [&](int32_t i) { return points.points[static_cast<size_t>(i)].anchor; };
    auto prot = [&](int32_t i) {
        return protectedOn && points.onProtectedLayer[static_cast<size_t>(points.pathOf[static_cast<size_t>(i)])];
    };
    for (int32_t A = 0; A + 1 < paths; ++A) {
        const int32_t end = points.firstPoint[static_cast<size_t>(A) + 1];
        for (int32_t a = points.firstPoint[static_cast<size_t>(A)]; a < end; ++a) {
            if (!dellmor::TakesPart(points, a, endsOnly)) continue;
            SnapNode node;
            for (int32_t B = A + 1; B < paths; ++B) {
                if (!dellmor::BoxesWithin(points.boxes[static_cast<size_t>(A)], points.boxes[static_cast<size_t>(B)], d))
                    continue;
                int32_t best = -1;
                double bestDistance = 0;
                for (int32_t b = points.firstPoint[static_cast<size_t>(B)];
                     b < points.firstPoint[static_cast<size_t>(B) + 1]; ++b) {
                    double distance = 0;
                    if (nodeOf[static_cast<size_t>(b)] != -1 || !dellmor::TakesPart(points, b, endsOnly)) continue;
                    if (!dellmor::WithinSnapDistance(anchor(a), anchor(b), d, distance)) continue;
                    if (best < 0 || distance < bestDistance) best = b, bestDistance = distance;
                }
                if (best < 0) continue;
                int32_t winner = -1;
                double winnerDistance = 0;
                for (int32_t p = a; p < end; ++p) {
                    double distance = 0;
                    if (dellmor::WithinSnapDistance(anchor(p), anchor(best), d, distance) &&
                        (winner < 0 || distance <= winnerDistance))
                        winner = p, winnerDistance = distance;
                }
                if (winner != a) continue;
                const auto index = static_cast<int32_t>(nodes.size());
                if (node.members.empty()) {
                    node.members.push_back(a);
                    nodeOf[static_cast<size_t>(a)] = index;
                    node.protectedCount += prot(a);
                }
                node.members.push_back(best);
                nodeOf[static_cast<size_t>(best)] = index;
                node.protectedCount += prot(best);
                ++pairCounts[static_cast<size_t>(A)];
                ++pairCounts[static_cast<size_t>(B)];
            }
            if (!node.members.empty()) nodes.push_back(node);
        }
    }
    return nodes;
}

void PlainMerge(std::vector<SnapNode>& nodes, const SnapPoints& points, double d) {
    for (size_t g = 0; g < nodes.size(); ++g)
        for (size_t p = g + 1; p < nodes.size(); ++p) {
            if (nodes[g].protectedCount != 0 || nodes[p].protectedCount != 0) continue;
            if (!(std::fabs(double(nodes[p].x) - nodes[g].x) < d && std::fabs(double(nodes[p].y) - nodes[g].y) < d))
                continue;
            if (ComputeDistance(nodes[g].x, nodes[g].y, nodes[p].x, nodes[p].y) > d) continue;
            bool share = false;
            for (int32_t m : nodes[g].members)
                for (int32_t n : nodes[p].members)
                    share = share || points.pathOf[static_cast<size_t>(m)] == points.pathOf[static_cast<size_t>(n)];
            if (share) nodes[g].merged.push_back(static_cast<int32_t>(p));
        }
}

// Paths of a few points on a coarse lattice (exact ties), some on the
// protected layer.
SnapPoints RandomPoints(std::mt19937& random) {
    SnapPoints points;
    std::uniform_int_distribution<int> coordinate(0, 12), length(1, 6), paths(2, 25), coin(0, 3);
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
    for (int round = 0; round < 300; ++round) {
        const SnapPoints points = RandomPoints(random);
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

// Nodes 0.4 apart in a row, each sharing a path with the next: merges
// three levels deep. Every point ends on the member-weighted mean.
TEST(SnapNodes, AMergeChainOfThreeLevelsEndsOnOnePoint) {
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
    // The member-weighted mean of the node positions: the mean of the members.
    const double sx = (0 + 0 + 0.4 + 0.4 + 0.8 + 0.8 + 1.2 + 1.2) / 8.0, sy = 0.1 / 8.0;
    for (int32_t m : {0, 1, 2, 3, 4, 5, 6, 8}) {
        EXPECT_NEAR(points.points[static_cast<size_t>(m)].anchor.x, sx, 1e-6) << m;
        EXPECT_NEAR(points.points[static_cast<size_t>(m)].anchor.y, sy, 1e-6) << m;
        EXPECT_EQ(points.points[static_cast<size_t>(m)].anchor.x, points.points[0].anchor.x);
    }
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
