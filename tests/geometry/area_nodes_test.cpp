// The area-node pass: shared borders of neighbouring outlines, the nodes
// where shared stretches begin and end, corners drawn several times, and the
// indexed pass against a plain transcription of the method (every pair of
// paths, every pair of vertices) on random input full of exact ties.
#include "geometry/area_nodes.hpp"

#include "area_nodes_plain.hpp"

#include "geometry/geometry.hpp"
#include "geometry/random.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

AreaPath PathOf(std::initializer_list<FloatPoint> anchors) {
    AreaPath p;
    for (const FloatPoint& a : anchors) p.vertices.push_back(AreaVertex{a, a, a, -1});
    return p;
}

bool SameBits(const FloatPoint& a, const FloatPoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameResult(const std::vector<AreaPath>& a, const std::vector<AreaNode>& an, const std::vector<AreaPath>& b,
                      const std::vector<AreaNode>& bn, const std::string& what) {
    ASSERT_EQ(an.size(), bn.size()) << what;
    for (size_t i = 0; i < an.size(); ++i) {
        EXPECT_TRUE(SameBits(an[i].position, bn[i].position)) << what << " node " << i;
        EXPECT_EQ(an[i].members, bn[i].members) << what << " node " << i;
    }
    for (size_t p = 0; p < a.size(); ++p)
        for (size_t v = 0; v < a[p].vertices.size(); ++v) {
            const AreaVertex &x = a[p].vertices[v], &y = b[p].vertices[v];
            ASSERT_TRUE(SameBits(x.anchor, y.anchor) && SameBits(x.in, y.in) && SameBits(x.out, y.out) &&
                        x.node == y.node && x.shared == y.shared)
                << what << " path " << p << " vertex " << v;
        }
}

// ---- cases by hand ----------------------------------------------------------------

TEST(AreaNodes, TwoSquaresSharingASideGetTwoNodesIdenticalInBothPaths) {
    // The right square's shared corners lie 0.004 and 0.008 off (inwards:
    // the boxes must touch or overlap, there is no tolerance).
    std::vector<AreaPath> paths = {
        PathOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
        PathOf({{9.996f, 10.008f}, {9.996f, 0.008f}, {20, 0}, {20, 10}}),
    };
    paths[0].vertices[1].out = {11, 1};  // a handle moves with its anchor
    std::vector<AreaNode> nodes;
    FindAreaNodes(paths, nodes);
    ASSERT_EQ(nodes.size(), 2u);
    const AreaVertex& a1 = paths[0].vertices[1];
    const AreaVertex& a2 = paths[0].vertices[2];
    const AreaVertex& b0 = paths[1].vertices[0];
    const AreaVertex& b1 = paths[1].vertices[1];
    EXPECT_TRUE(SameBits(a1.anchor, b1.anchor));
    EXPECT_TRUE(SameBits(a2.anchor, b0.anchor));
    EXPECT_FLOAT_EQ(a1.anchor.x, 9.998f);
    EXPECT_FLOAT_EQ(a1.anchor.y, 0.004f);
    EXPECT_FLOAT_EQ(a1.out.x, 10.998f);
    EXPECT_FLOAT_EQ(a1.out.y, 1.004f);
    // Nodes in the order of T's run ends: b0 (made), b1 (made); then K's join them.
    EXPECT_TRUE(SameBits(nodes[0].position, b0.anchor));
    EXPECT_TRUE(SameBits(nodes[1].position, b1.anchor));
    EXPECT_EQ(nodes[0].members, (std::vector<AreaNodeMember>{{1, 0}, {0, 2}}));
    EXPECT_EQ(nodes[1].members, (std::vector<AreaNodeMember>{{1, 1}, {0, 1}}));
    EXPECT_EQ(a1.node, 1);
    EXPECT_EQ(b0.node, 0);
    // Unshared corners stay.
    EXPECT_EQ(paths[0].vertices[0].anchor.x, 0.0f);
    EXPECT_EQ(paths[0].vertices[0].node, -1);
}

TEST(AreaNodes, EndsOfAnOpenPathCountAsNeighboursAndPointsTooFarApartDoNotMatch) {
    // Path 1 runs along path 0 from its last vertex over its first: the
    // shared run 3-0-1 of path 0 has the ends 1 and 3, not 0.
    std::vector<AreaPath> paths = {
        PathOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
        PathOf({{0, 10}, {0, 0}, {10, 0}}),
        PathOf({{10.0101f, 10}, {30, 30}}),  // 0.0101 away: no match
    };
    std::vector<AreaNode> nodes;
    FindAreaNodes(paths, nodes);
    EXPECT_EQ(paths[0].vertices[0].node, -1);
    EXPECT_GE(paths[0].vertices[1].node, 0);
    EXPECT_GE(paths[0].vertices[3].node, 0);
    // Path 1 is open, but its first and last vertices are neighbours: all
    // three are shared, so none ends a run; its vertices on path 0's run
    // ends belong to those nodes all the same.
    for (const AreaNode& node : nodes)
        for (const AreaNodeMember& m : node.members) EXPECT_EQ(m.path, 0);
    EXPECT_EQ(paths[1].vertices[0].node, paths[0].vertices[3].node);
    EXPECT_EQ(paths[1].vertices[1].node, -1);
    EXPECT_TRUE(paths[1].vertices[1].shared);
    EXPECT_EQ(nodes.size(), 2u);
    EXPECT_EQ(paths[2].vertices[0].anchor.x, 10.0101f);
    EXPECT_FALSE(paths[2].vertices[0].shared);
}

TEST(AreaNodes, ThreeAreasMeetingAtOnePointShareOneNode) {
    std::vector<AreaPath> paths = {
        PathOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
        PathOf({{10, 0}, {20, 0}, {20, 10}, {10, 10}}),
        PathOf({{0, 10}, {10, 10}, {10, 20}, {0, 20}}),
    };
    std::vector<AreaNode> nodes;
    FindAreaNodes(paths, nodes);
    const int32_t centre = paths[0].vertices[2].node;
    ASSERT_GE(centre, 0);
    EXPECT_EQ(paths[1].vertices[3].node, centre);
    EXPECT_EQ(paths[2].vertices[1].node, centre);
    // Path 0's corner comes in two pairs but is one member.
    EXPECT_EQ(nodes[static_cast<size_t>(centre)].members,
              (std::vector<AreaNodeMember>{{1, 3}, {0, 2}, {2, 1}}));
}

// ---- against the plain method -----------------------------------------------------

// Copies of one point join through each other: K's corner lies 0.0144 from
// T's but within the tolerance of J's, which lies within it of T's.
TEST(AreaNodes, CopiesJoinThroughEachOther) {
    std::vector<AreaPath> paths = {
        PathOf({{10.009f, 0}, {12, -10}}),  // J
        PathOf({{0, 0}, {10, 0}}),          // K
        PathOf({{10.0144f, 0}, {20, 0}}),   // T
    };
    std::vector<AreaPath> expected = paths;
    std::vector<AreaNode> nodes, expectedNodes;
    FindAreaNodes(paths, nodes);
    plain::AreaNodes(expected, expectedNodes);
    ExpectSameResult(paths, nodes, expected, expectedNodes, "chain");
    EXPECT_TRUE(SameBits(paths[1].vertices[1].anchor, paths[2].vertices[0].anchor));
    EXPECT_TRUE(SameBits(paths[0].vertices[0].anchor, paths[2].vertices[0].anchor));
    EXPECT_FLOAT_EQ(paths[1].vertices[1].anchor.x, static_cast<float>((10.009f + 10.0 + 10.0144f) / 3));
}

// Four squares meet at (100, 100), each with its own copy of that corner:
// the second's copy lies within the tolerance of the first's and the
// third's, the fourth's only of the first's and the third's. Read in either
// order, all four end on one node at the copies' mean.
TEST(AreaNodes, ACornerDrawnFourTimesEndsOnOneNode) {
    const FloatPoint copies[] = {{100.0078f, 100.0078f}, {100, 100.0078f}, {100.0078f, 100}, {100.0156f, 100}};
    auto square = [](float x0, float y0, FloatPoint corner) {
        std::vector<FloatPoint> ring{{x0, y0}, {x0 + 100, y0}, {x0 + 100, y0 + 100}, {x0, y0 + 100}};
        for (FloatPoint& p : ring)
            if (p.x == 100 && p.y == 100) p = corner;
        AreaPath path;
        for (const FloatPoint& p : ring) path.vertices.push_back(AreaVertex{p, p, p, -1});
        return path;
    };
    const float lowerLeft[4][2] = {{100, 100}, {0, 100}, {100, 0}, {0, 0}};
    for (const bool reversed : {false, true}) {
        std::vector<AreaPath> paths;
        for (int i = 0; i < 4; ++i) {
            const int s = reversed ? 3 - i : i;
            paths.push_back(square(lowerLeft[s][0], lowerLeft[s][1], copies[s]));
        }
        std::vector<AreaNode> nodes;
        FindAreaNodes(paths, nodes);
        std::vector<FloatPoint> ends;
        for (const AreaPath& p : paths)
            for (const AreaVertex& v : p.vertices)
                if (std::fabs(v.anchor.x - 100) < 0.1 && std::fabs(v.anchor.y - 100) < 0.1) {
                    ends.push_back(v.anchor);
                    EXPECT_GE(v.node, 0);
                }
        ASSERT_EQ(ends.size(), 4u);
        for (const FloatPoint& e : ends) EXPECT_TRUE(SameBits(e, ends[0])) << reversed;
        EXPECT_NEAR(ends[0].x, 100.0078, 1e-4);
        EXPECT_NEAR(ends[0].y, 100.0039, 1e-4);
        EXPECT_EQ(nodes.size(), 5u);  // the centre and the four ends of the shared sides
    }
}

// A border drawn in steps shorter than the tolerance, shared exactly by two
// paths: every vertex lies near the next, but the chain is not one point.
// The exactly shared vertices stay where they are; the run's ends are nodes.
TEST(AreaNodes, AChainOfCloseVerticesIsNotMergedIntoOnePoint) {
    std::vector<FloatPoint> border;
    for (int i = 0; i <= 10; ++i) border.push_back({10 + 0.006f * static_cast<float>(i), 5});
    AreaPath a, b;
    a.vertices.push_back(AreaVertex{{0, 0}, {0, 0}, {0, 0}, -1});
    for (const FloatPoint& p : border) a.vertices.push_back(AreaVertex{p, p, p, -1});
    for (auto it = border.rbegin(); it != border.rend(); ++it) b.vertices.push_back(AreaVertex{*it, *it, *it, -1});
    b.vertices.push_back(AreaVertex{{10, 10}, {10, 10}, {10, 10}, -1});
    std::vector<AreaPath> paths = {a, b};
    std::vector<AreaNode> nodes;
    FindAreaNodes(paths, nodes);
    for (size_t i = 0; i < border.size(); ++i) {
        EXPECT_TRUE(SameBits(paths[0].vertices[i + 1].anchor, border[i])) << i;
        EXPECT_TRUE(paths[0].vertices[i + 1].shared) << i;
    }
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_TRUE(SameBits(nodes[0].position, border.back()));  // b's first vertex
    EXPECT_TRUE(SameBits(nodes[1].position, border.front()));
}

// Paths along random walks on a coarse lattice, every anchor nudged by one of
// a few offsets around the tolerance, some paths long enough for the grid.
std::vector<AreaPath> RandomPaths(uint32_t seed) {
    LinearCongruentialGenerator random(seed);
    const float nudges[] = {0.0f, 0.003f, -0.004f, 0.005f, 0.01f, -0.01f, 0.0125f, 0.007f};
    std::vector<AreaPath> paths;
    const int count = 4 + static_cast<int>(random.Next() % 10);
    for (int p = 0; p < count; ++p) {
        AreaPath path;
        const int n = random.Next() % 4 == 0 ? 129 + static_cast<int>(random.Next() % 100)
                                             : 1 + static_cast<int>(random.Next() % 9);
        int x = static_cast<int>(random.Next() % 6), y = static_cast<int>(random.Next() % 6);
        for (int i = 0; i < n; ++i) {
            const FloatPoint a{static_cast<float>(x) + nudges[random.Next() % 8],
                               static_cast<float>(y) + nudges[random.Next() % 8]};
            const FloatPoint in{a.x - 0.25f, a.y}, out{a.x + 0.25f, a.y + 0.125f};
            path.vertices.push_back(AreaVertex{in, a, out, -1});
            switch (random.Next() % 4) {
                case 0: x = (x + 1) % 6; break;
                case 1: y = (y + 1) % 6; break;
                case 2: x = (x + 5) % 6; break;
                default: y = (y + 5) % 6; break;
            }
        }
        paths.push_back(std::move(path));
    }
    if (random.Next() % 3 == 0) paths.push_back(AreaPath{});  // a path without anchors
    return paths;
}

TEST(AreaNodes, IndexedPassGivesThePlainResultsBitForBit) {
    int withNodes = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::vector<AreaPath> indexed = RandomPaths(seed);
        std::vector<AreaPath> expected = indexed;
        std::vector<AreaNode> indexedNodes, expectedNodes;
        FindAreaNodes(indexed, indexedNodes);
        plain::AreaNodes(expected, expectedNodes);
        ExpectSameResult(indexed, indexedNodes, expected, expectedNodes, "seed " + std::to_string(seed));
        if (HasFailure()) return;
        withNodes += expectedNodes.empty() ? 0 : 1;
    }
    EXPECT_GT(withNodes, 200);  // the input really exercises the node step
}

// Outlines that meet in many places at once: wedges round one centre whose
// copies of the centre are drawn exactly or a little off (some farther
// apart than the tolerance, so that they join only through others), and
// strips turned by a random angle side by side, their shared corners copied
// exactly or a little off, some strips drawn twice. Paths in a shuffled
// order, some reversed.
std::vector<AreaPath> RandomHubsAndStrips(uint32_t seed) {
    LinearCongruentialGenerator random(seed);
    const auto uniform = [&] { return random.NextUniform() - 0.5; };
    const float offs[] = {0.0f, 0.0f, 0.004f, -0.006f, 0.0078f, 0.0156f};
    const auto nudged = [&](double x, double y) {
        return FloatPoint{static_cast<float>(x) + offs[random.Next() % 6], static_cast<float>(y) + offs[random.Next() % 6]};
    };
    std::vector<std::vector<FloatPoint>> rings;
    const double pi = 4.0 * std::atan(1.0);
    // Wedges.
    const int wedges = 3 + static_cast<int>(random.Next() % 12);
    const double cx = 50 + uniform() * 10, cy = 50 + uniform() * 10;
    std::vector<FloatPoint> rim;
    for (int i = 0; i < wedges; ++i) {
        const double a = 2 * pi * i / wedges;
        rim.push_back({static_cast<float>(cx + 20 * std::cos(a)), static_cast<float>(cy + 20 * std::sin(a))});
    }
    for (int i = 0; i < wedges; ++i)
        rings.push_back({nudged(cx, cy), rim[static_cast<size_t>(i)], rim[static_cast<size_t>((i + 1) % wedges)]});
    // Strips.
    const int strips = 2 + static_cast<int>(random.Next() % 10);
    const double angle = uniform() * pi, c = std::cos(angle), sn = std::sin(angle);
    const double width = 0.02 + 0.5 * random.NextUniform();
    auto turned = [&](double x, double y) { return std::pair<double, double>{100 + c * x - sn * y, 20 + sn * x + c * y}; };
    for (int i = 0; i < strips; ++i) {
        std::vector<FloatPoint> ring;
        for (const auto& [x, y] : {turned(i * width, 0), turned((i + 1) * width, 0), turned((i + 1) * width, 30),
                                   turned(i * width, 30)})
            ring.push_back(nudged(x, y));
        rings.push_back(ring);
        if (random.Next() % 5 == 0) rings.push_back(ring);
    }
    // Shuffled, some reversed or started elsewhere.
    for (size_t i = rings.size(); i > 1; --i) std::swap(rings[i - 1], rings[random.Next() % i]);
    std::vector<AreaPath> paths;
    for (auto& ring : rings) {
        if (random.Next() % 3 == 0) std::reverse(ring.begin(), ring.end());
        std::rotate(ring.begin(), ring.begin() + random.Next() % ring.size(), ring.end());
        AreaPath path;
        for (const FloatPoint& a : ring) path.vertices.push_back(AreaVertex{{a.x - 1, a.y}, a, {a.x + 1, a.y + 1}, -1});
        paths.push_back(std::move(path));
    }
    return paths;
}

TEST(AreaNodes, HubsAndStripsGiveThePlainResultsBitForBit) {
    int hubs = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::vector<AreaPath> indexed = RandomHubsAndStrips(seed);
        std::vector<AreaPath> expected = indexed;
        std::vector<AreaNode> indexedNodes, expectedNodes;
        FindAreaNodes(indexed, indexedNodes);
        plain::AreaNodes(expected, expectedNodes);
        ExpectSameResult(indexed, indexedNodes, expected, expectedNodes, "seed " + std::to_string(seed));
        if (HasFailure()) return;
        size_t largest = 0;
        for (const AreaNode& n : expectedNodes) largest = std::max(largest, n.members.size());
        hubs += largest >= 3 ? 1 : 0;
    }
    // Mostly the centre is one node of many members (not where its copies
    // spread farther than a shared point may).
    EXPECT_GT(hubs, 40);
}

}  // namespace
