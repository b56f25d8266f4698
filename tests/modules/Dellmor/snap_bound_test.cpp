// Lines bundled closer than the snap distance, lines radiating from one
// point and hubs of many ends: no anchor moves farther than two levels of
// merging take it (6 d), points that move together end on one position, and
// the indexed node forming and merging give the plain methods' result.
#include "dellmor.hpp"
#include "plain_snap.hpp"

#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using dellmor::SnapNode;
using dellmor::SnapPoints;
using snaptest::Corner;

constexpr double kMillimetre = 72.0 / 25.4;
const double kD = 0.2 * kMillimetre;  // 0.2 mm
// Two levels of merging: member to node 2 d, node to root 2 d, root to the
// group's mean 2 d; a little more for the float positions.
const double kMostMove = 6 * kD + 1e-4;

double Distance(const FloatPoint& a, const FloatPoint& b) { return ComputeDistance(a.x, a.y, b.x, b.y); }

double Length(const SnapPoints& points, int32_t path) {
    const auto first = static_cast<size_t>(points.firstPoint[static_cast<size_t>(path)]);
    return Distance(points.points[first].anchor, points.points[first + 1].anchor);
}

// 40 lines 400 pt long, 0.3 pt apart: each line's ends form a node with the
// next line's, so at each end 39 nodes 0.3 pt apart chain through the
// merges. The first root takes two levels: lines 0 to 3 meet on the mean of
// the nodes (0, 1), (1, 2), (2, 3), y = 500.45; the others stay as drawn.
TEST(SnapBound, ABundleOfParallelLinesMovesNoAnchorFartherThanSixD) {
    SnapPoints points;
    for (int k = 0; k < 40; ++k) {
        const auto y = static_cast<float>(500 + 0.3 * k);
        points.AddPath(std::vector<PathSegment>{Corner(100, y), Corner(500, y)}, false);
    }
    const SnapPoints before = points;
    const dellmor::SnapResult result = dellmor::SnapAll(points, kD, false, false);
    EXPECT_EQ(result.nodeCount, 78);
    EXPECT_EQ(result.movedCount, 8);
    for (size_t i = 0; i < points.points.size(); ++i) {
        const FloatPoint& drawn = before.points[i].anchor;
        const FloatPoint& now = points.points[i].anchor;
        EXPECT_LE(Distance(drawn, now), kMostMove) << i;
        EXPECT_EQ(now.x, drawn.x) << i;
        if (i < 8)
            EXPECT_NEAR(now.y, 500.45, 1e-4) << i;
        else
            EXPECT_EQ(now.y, drawn.y) << i;
    }
    EXPECT_EQ(points.points[1].anchor.y, points.points[7].anchor.y);  // both ends of a line the same
}

// Lines 400 pt long from one point, their outer ends 0.31 pt apart round the
// circle: the outer ends chain round the circle through the merges. Every
// line keeps its length within 6 d; the centre stays.
TEST(SnapBound, LinesRadiatingFromOnePointKeepTheirLength) {
    const int n = 8000;
    SnapPoints points;
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * std::numbers::pi * k / n;
        points.AddPath(std::vector<PathSegment>{Corner(300, 300), Corner(static_cast<float>(300 + 400 * std::cos(angle)),
                                                                         static_cast<float>(300 + 400 * std::sin(angle)))},
                       false);
    }
    const SnapPoints before = points;
    dellmor::SnapAll(points, kD, false, false);
    int movedEnds = 0;
    for (int32_t k = 0; k < n; ++k) {
        EXPECT_NEAR(Length(points, k), Length(before, k), 6 * kD) << k;
        const auto centre = static_cast<size_t>(2 * k), outer = centre + 1;
        EXPECT_EQ(points.points[centre].anchor.x, 300.0f);
        EXPECT_EQ(points.points[centre].anchor.y, 300.0f);
        EXPECT_LE(Distance(points.points[outer].anchor, before.points[outer].anchor), kMostMove) << k;
        if (Distance(points.points[outer].anchor, before.points[outer].anchor) > 0) {
            ++movedEnds;
            // The ends that moved went together: the first root's group.
            EXPECT_EQ(points.points[outer].anchor.x, points.points[1].anchor.x) << k;
            EXPECT_EQ(points.points[outer].anchor.y, points.points[1].anchor.y) << k;
        }
    }
    EXPECT_EQ(movedEnds, 5);  // lines n - 1, 0, 1, 2, 3
}

// ---- the sweep ---------------------------------------------------------------------

struct Shapes {
    std::mt19937 random;
    SnapPoints points;

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    void Add(const std::vector<std::pair<double, double>>& at) {
        std::vector<PathSegment> segments;
        for (auto [x, y] : at) segments.push_back(Corner(static_cast<float>(x), static_cast<float>(y)));
        points.AddPath(segments, false);
    }

    // Parallel lines closer than d, turned, their ends a little off.
    void Bundle(double cx, double cy) {
        const int lines = Between(3, 40);
        const double gap = Uniform(0.2, 0.95) * kD, length = Uniform(4, 60), turn = Uniform(0, std::numbers::pi);
        const double ux = std::cos(turn), uy = std::sin(turn);
        for (int k = 0; k < lines; ++k) {
            const double off = k * gap, e0 = Uniform(-0.1, 0.1) * gap, e1 = Uniform(-0.1, 0.1) * gap;
            const double bx = cx - uy * off, by = cy + ux * off;
            std::vector<std::pair<double, double>> at{{bx + ux * e0, by + uy * e0}};
            if (Between(0, 2) == 0) at.push_back({bx + ux * length / 2, by + uy * length / 2});  // a middle vertex
            at.push_back({bx + ux * (length + e1), by + uy * (length + e1)});
            Add(at);
        }
    }

    // Lines from one point (ends jittered within a third of d) whose outer
    // ends lie closer than d round the circle.
    void Star(double cx, double cy) {
        const int lines = Between(12, 300);
        const double gap = Uniform(0.3, 0.95) * kD, radius = gap / (2 * std::sin(std::numbers::pi / lines));
        const double jitter = Between(0, 1) * kD / 3;
        for (int k = 0; k < lines; ++k) {
            const double angle = 2 * std::numbers::pi * k / lines;
            const std::pair<double, double> centre{cx + Uniform(-jitter, jitter), cy + Uniform(-jitter, jitter)};
            const std::pair<double, double> outer{cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
            if (Between(0, 3) == 0)
                Add({outer, centre});
            else
                Add({centre, outer});
        }
    }

    // Many ends near one point, spread over up to 2 d, so that several nodes
    // form there and merge; some paths leave and come back, some wind
    // round the hub with many points.
    void Hub(double cx, double cy) {
        const int paths = Between(5, 60);
        const double spread = Uniform(0.2, 2.0) * kD;
        auto nearHub = [&] { return std::pair<double, double>{cx + Uniform(-spread, spread), cy + Uniform(-spread, spread)}; };
        for (int k = 0; k < paths; ++k) {
            const double angle = Uniform(0, 2 * std::numbers::pi), length = Uniform(1, 20);
            const std::pair<double, double> far{cx + length * std::cos(angle), cy + length * std::sin(angle)};
            switch (Between(0, 5)) {
            case 0: Add({nearHub(), far, nearHub()}); break;
            case 1: {
                std::vector<std::pair<double, double>> winding;
                for (int i = Between(18, 30); i > 0; --i) winding.push_back(nearHub());
                Add(winding);
                break;
            }
            case 2: Add({far, nearHub()}); break;
            default: Add({nearHub(), far}); break;
            }
        }
    }
};

// Every root gathers its list and its list's lists, each node in the first
// group that reaches it; a point ends on the last group that holds it, the
// member-weighted mean of that group's node positions; a point in no group
// stays.
void ExpectTwoLevelGroups(const SnapPoints& before, const SnapPoints& after, const std::vector<SnapNode>& nodes) {
    const size_t n = nodes.size();
    std::vector<bool> listed(n, false);
    for (const SnapNode& node : nodes)
        for (int32_t p : node.merged) listed[static_cast<size_t>(p)] = true;
    std::vector<int> groupOfNode(n, -1);
    std::vector<std::vector<size_t>> groups;
    for (size_t root = 0; root < n; ++root) {
        if (listed[root]) continue;
        std::vector<size_t> group{root};
        groupOfNode[root] = static_cast<int>(groups.size());
        for (int level = 0, from = 0; level < 2; ++level) {
            const size_t to = group.size();
            for (size_t k = static_cast<size_t>(from); k < to; ++k)
                for (int32_t p : nodes[group[k]].merged)
                    if (groupOfNode[static_cast<size_t>(p)] < 0) {
                        groupOfNode[static_cast<size_t>(p)] = static_cast<int>(groups.size());
                        group.push_back(static_cast<size_t>(p));
                    }
            from = static_cast<int>(to);
        }
        groups.push_back(group);
    }
    std::vector<int> lastGroup(before.points.size(), -1);
    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t node : groups[g])
            for (int32_t m : nodes[node].members) lastGroup[static_cast<size_t>(m)] = static_cast<int>(g);
    std::vector<int> firstPointOf(groups.size(), -1);
    for (size_t i = 0; i < before.points.size(); ++i) {
        const int g = lastGroup[i];
        if (g < 0) {
            EXPECT_EQ(after.points[i].anchor.x, before.points[i].anchor.x) << i;
            EXPECT_EQ(after.points[i].anchor.y, before.points[i].anchor.y) << i;
            continue;
        }
        if (firstPointOf[static_cast<size_t>(g)] < 0) {
            firstPointOf[static_cast<size_t>(g)] = static_cast<int>(i);
            double sx = 0, sy = 0, count = 0;
            for (size_t node : groups[static_cast<size_t>(g)]) {
                const auto f = static_cast<double>(nodes[node].members.size());
                sx += f * nodes[node].x;
                sy += f * nodes[node].y;
                count += f;
            }
            EXPECT_NEAR(after.points[i].anchor.x, sx / count, 1e-4) << i;
            EXPECT_NEAR(after.points[i].anchor.y, sy / count, 1e-4) << i;
        }
        const FloatPoint& same = after.points[static_cast<size_t>(firstPointOf[static_cast<size_t>(g)])].anchor;
        EXPECT_EQ(after.points[i].anchor.x, same.x) << i;
        EXPECT_EQ(after.points[i].anchor.y, same.y) << i;
    }
}

// Seeded bundles, stars and hubs, alone and side by side: every anchor moves
// at most 6 d; the points end as two levels of grouping place them, checked
// on the nodes and merges of the plain methods; and the whole run gives the
// plain methods' points exactly.
TEST(SnapBound, BundlesStarsAndHubsMoveNoAnchorFartherThanSixD) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Shapes shapes{std::mt19937(seed), {}};
        const int parts = shapes.Between(1, 3);
        for (int k = 0; k < parts; ++k) {
            // Side by side, close enough that some shapes touch.
            const double cx = 100 + k * shapes.Uniform(1, 30), cy = 100 + shapes.Uniform(-2, 2);
            switch (shapes.Between(0, 2)) {
            case 0: shapes.Bundle(cx, cy); break;
            case 1: shapes.Star(cx, cy); break;
            default: shapes.Hub(cx, cy); break;
            }
        }
        const SnapPoints before = shapes.points;
        SnapPoints fast = before;
        dellmor::SnapAll(fast, kD, false, false);
        for (size_t i = 0; i < before.points.size(); ++i)
            ASSERT_LE(Distance(before.points[i].anchor, fast.points[i].anchor), kMostMove) << seed << " point " << i;

        SnapPoints plain = before;
        std::vector<int32_t> pairCounts;
        std::vector<SnapNode> nodes = snaptest::PlainNodes(plain, kD, false, false, pairCounts);
        std::vector<uint8_t> moved(plain.points.size(), 0);
        dellmor::PlaceSnapNodes(nodes, plain, kD, moved);
        snaptest::PlainMerge(nodes, plain, kD);
        const std::vector<SnapNode> placed = nodes;
        dellmor::ApplySnapNodes(nodes, plain, moved);
        for (size_t i = 0; i < before.points.size(); ++i) {
            ASSERT_EQ(fast.points[i].anchor.x, plain.points[i].anchor.x) << seed << " point " << i;
            ASSERT_EQ(fast.points[i].anchor.y, plain.points[i].anchor.y) << seed << " point " << i;
        }
        SCOPED_TRACE(seed);
        ExpectTwoLevelGroups(before, fast, placed);
    }
}

}  // namespace
