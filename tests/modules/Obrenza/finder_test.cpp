// The node finder on work tables built in the test: its cases by hand, and
// the indexed finder (candidate path pairs from a grid, point pairs and node
// look-ups from grids) against the plain scans of every pair of paths, every
// pair of points and every node, kept here as the oracle, on random line
// networks with exact ties.
#include "fit_geometry.hpp"
#include "plain_fitting.hpp"

#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using obrenza::FinderTable;
using obrenza::FitNode;
using obrenza::kNone;
using obrenza::WorkPath;
using obrenza::WorkPoint;
using plainfit::PlainFindNodes;

std::vector<PathSegment> Line(std::initializer_list<FloatPoint> anchors) {
    std::vector<PathSegment> segments;
    for (FloatPoint p : anchors) segments.push_back(PathSegment{p, p, p, 1});
    return segments;
}

FinderTable Table(std::initializer_list<std::vector<PathSegment>> paths) {
    FinderTable table;
    for (const auto& path : paths) table.AddPath(path);
    return table;
}

void ExpectSameNodes(const std::vector<FitNode>& actual, const std::vector<FitNode>& expected, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t n = 0; n < actual.size(); ++n) {
        EXPECT_EQ(actual[n].x, expected[n].x) << what << " node " << n;
        EXPECT_EQ(actual[n].y, expected[n].y) << what << " node " << n;
        EXPECT_EQ(actual[n].memberCount, expected[n].memberCount) << what << " node " << n;
        EXPECT_EQ(actual[n].memberPoints, expected[n].memberPoints) << what << " node " << n;
        EXPECT_EQ(actual[n].memberPaths, expected[n].memberPaths) << what << " node " << n;
    }
}

// ---- cases by hand ------------------------------------------------------------------

TEST(NodeFinder, TwoLinesMeetingAtTheirEndsGiveOneNodeAtTheMidpoint) {
    FinderTable table = Table({Line({{0, 0}, {10, 0}}), Line({{10.2f, 0.1f}, {20, 5}})});
    std::vector<FitNode> nodes;
    ASSERT_EQ(obrenza::FindNodesIn(table, 0.3, nodes), 1);
    EXPECT_FLOAT_EQ(nodes[0].x, 10.1f);
    EXPECT_FLOAT_EQ(nodes[0].y, 0.05f);
    EXPECT_EQ(nodes[0].memberCount, 2);
    // B's junction first (header 3, point 4), then A's (header 0, point 2).
    EXPECT_EQ(nodes[0].memberPaths[0], 3);
    EXPECT_EQ(nodes[0].memberPoints[0], 4);
    EXPECT_EQ(nodes[0].memberPaths[1], 0);
    EXPECT_EQ(nodes[0].memberPoints[1], 2);

    // Beyond the snap distance, and a single path: no node.
    FinderTable apart = Table({Line({{0, 0}, {10, 0}}), Line({{10.5f, 0}, {20, 5}})});
    EXPECT_EQ(obrenza::FindNodesIn(apart, 0.3, nodes), 0);
    FinderTable single = Table({Line({{0, 0}, {10, 0}, {0, 0}})});
    EXPECT_EQ(obrenza::FindNodesIn(single, 0.3, nodes), 0);
}

// B lies wholly on A: no point of B is a junction; A's junctions are the
// first and the last point of its paired run.
TEST(NodeFinder, APathWhollyOnAnotherGivesTheEndsOfTheRun) {
    FinderTable table = Table({Line({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}), Line({{10, 0}, {20, 0}, {30, 0}})});
    std::vector<FitNode> nodes;
    ASSERT_EQ(obrenza::FindNodesIn(table, 0.1, nodes), 2);
    EXPECT_EQ(nodes[0].x, 10.0f);
    EXPECT_EQ(nodes[1].x, 30.0f);
    for (const FitNode& node : nodes) {
        EXPECT_EQ(node.memberCount, 1);
        EXPECT_EQ(node.memberPaths[0], 0);  // only A's points
    }
}

// Neighbours are cyclic also on an open path: a paired first point whose
// last point is unpaired is a junction, though its next point is paired.
TEST(NodeFinder, TheFirstPointsPreviousNeighbourIsTheLastPoint) {
    FinderTable table = Table({Line({{0, 0}, {10, 0}, {20, 20}}), Line({{0, 0}, {10, 0}})});
    std::vector<FitNode> nodes;
    ASSERT_EQ(obrenza::FindNodesIn(table, 0.1, nodes), 2);
    // A (first path): point 0 (previous neighbour: its unpaired last point)
    // and point 1 (next neighbour unpaired) are junctions; B's two points
    // have each other as both neighbours, both paired.
    EXPECT_EQ(nodes[0].memberPaths[0], 0);
    EXPECT_EQ(nodes[0].memberPoints[0], 1);
    EXPECT_EQ(nodes[1].memberPoints[0], 2);

    // An open path that returns to its start: both ends pair with B's first
    // point and both are junctions (each has the unpaired middle point as a
    // neighbour); all three join one node.
    FinderTable loop = Table({Line({{0, 0}, {10, 0}, {0, 0}}), Line({{0, 0}, {5, 5}})});
    ASSERT_EQ(obrenza::FindNodesIn(loop, 0.1, nodes), 1);
    EXPECT_EQ(nodes[0].memberCount, 3);
}

// Three lines ending near one place: A and B make a node of two; C's end
// joins it as third member at (2 x point + node) / 3; then every further
// junction moves it with n = 3 (all three are members already). Computed
// here step by step in the same arithmetic.
TEST(NodeFinder, ThirdMemberMovesTheNodeByTheJoiningRule) {
    FinderTable table = Table({Line({{0, 0}, {10, 0}}), Line({{10, 0}, {10, 10}}), Line({{10.2f, 0}, {20, 0}})});
    std::vector<FitNode> nodes;
    ASSERT_EQ(obrenza::FindNodesIn(table, 0.3, nodes), 1);
    auto f = [](double v) { return static_cast<float>(v); };
    // (A, B): B's first point makes the node at 10, A's last joins: (1 x 10 + 10) / 2.
    const float x0 = 10.0f;
    // (A, C): A's last point (10) and C's first (10.2) pair at their midpoint;
    // C's point joins as third member, then A's point (a member) with n = 3.
    const float mid = f((10.0 + static_cast<double>(10.2f)) / 2);
    const float x1 = f((2.0 * mid + x0) / 3);
    const float x2 = f((3.0 * mid + x1) / 4);
    // (B, C): B's point (at 10, where it made the node) and C's (at x1, where
    // it joined) pair again; C's, then B's junction move the node with n = 3.
    const float mid2 = f((10.0 + static_cast<double>(x1)) / 2);
    const float x3 = f((3.0 * mid2 + x2) / 4);
    const float x4 = f((3.0 * mid2 + x3) / 4);
    EXPECT_EQ(nodes[0].x, x4);
    EXPECT_EQ(nodes[0].y, 0.0f);
    EXPECT_EQ(nodes[0].memberCount, 3);
    EXPECT_EQ(nodes[0].memberPoints[0], 4);  // B's first point (positions: A 0-2, B 3-5, C 6-8)
    EXPECT_EQ(nodes[0].memberPoints[1], 2);  // A's last
    EXPECT_EQ(nodes[0].memberPoints[2], 7);  // C's first
    EXPECT_EQ(nodes[0].memberPaths[2], 6);
    EXPECT_NE(x1, x0);
}

// Twelve short lines ending at one place: the node keeps ten members; the
// eleventh and twelfth points move it with n = 10, unrecorded.
TEST(NodeFinder, AFullNodeMovesButRecordsNoEleventhMember) {
    FinderTable table;
    for (int k = 0; k < 12; ++k)
        table.AddPath(Line({{static_cast<float>(k) * 0.01f, 0}, {static_cast<float>(k), 50}}));
    FinderTable again = table;
    std::vector<FitNode> nodes;
    const int32_t found = obrenza::FindNodesIn(table, 0.5, nodes);
    std::vector<FitNode> plain;
    ASSERT_EQ(PlainFindNodes(again, 0.5, plain), found);
    ExpectSameNodes(nodes, plain, "twelve lines");
    ASSERT_GE(found, 1);
    EXPECT_EQ(nodes[0].memberCount, 10);
}

// Past 32,767 table positions, partners and node indexes still read right.
TEST(NodeFinder, HeaderPositionsBeyondSixteenBits) {
    FinderTable table;
    std::vector<PathSegment> far;
    for (int k = 0; k < 32767; ++k) far.push_back(PathSegment{{-1000, static_cast<float>(k)}, {}, {}, 1});
    table.AddPath(far);
    table.AddPath(Line({{0, 0}, {10, 0}}));
    table.AddPath(Line({{10, 0}, {10, 10}}));
    std::vector<FitNode> nodes;
    ASSERT_EQ(obrenza::FindNodesIn(table, 0.1, nodes), 1);
    EXPECT_EQ(nodes[0].memberCount, 2);
    EXPECT_EQ(nodes[0].memberPaths[0], 32768 + 3);
    EXPECT_EQ(nodes[0].memberPaths[1], 32768);
}

TEST(NodeFinder, MoreThanTwentyThousandNodesAnswer20001) {
    FinderTable table;
    for (int k = 0; k < 20001; ++k) {
        const float x = static_cast<float>(k % 200) * 10.0f;
        const float y = static_cast<float>(k / 200) * 10.0f;
        table.AddPath(Line({{x, y}, {x + 2, y}}));
        table.AddPath(Line({{x + 2, y}, {x + 2, y + 2}}));
    }
    std::vector<FitNode> nodes;
    EXPECT_EQ(obrenza::FindNodesIn(table, 0.1, nodes), obrenza::kTooManyNodes);
}

// ---- the indexed finder against the plain one ---------------------------------------------

// Random networks on a coarse lattice (many exact coincidences and ties at
// the snap distance), short and long paths, some crossing the whole area.
TEST(NodeFinder, IndexedFinderGivesThePlainScansResult) {
    std::mt19937 random(20240611u);
    for (int round = 0; round < 60; ++round) {
        const int paths = 2 + static_cast<int>(random() % 40);
        const float step = round % 3 == 0 ? 0.5f : 1.0f;
        const double snap = round % 4 == 0 ? 0.0 : (round % 4 == 1 ? 0.5 : (round % 4 == 2 ? 1.0 : 2.25));
        FinderTable table;
        for (int p = 0; p < paths; ++p) {
            const int length = p % 9 == 0 ? 40 + static_cast<int>(random() % 40) : 1 + static_cast<int>(random() % 6);
            float x = step * static_cast<float>(random() % 20), y = step * static_cast<float>(random() % 20);
            std::vector<PathSegment> segments;
            for (int k = 0; k < length; ++k) {
                segments.push_back(PathSegment{{x, y}, {x - step, y}, {x + step, y}, 1});
                x += step * static_cast<float>(static_cast<int>(random() % 5) - 2);
                y += step * static_cast<float>(static_cast<int>(random() % 5) - 2);
            }
            table.AddPath(segments);
        }
        FinderTable plainTable = table;
        std::vector<FitNode> indexed, plain;
        const int32_t found = obrenza::FindNodesIn(table, snap, indexed);
        ASSERT_EQ(found, PlainFindNodes(plainTable, snap, plain)) << "round " << round;
        ExpectSameNodes(indexed, plain, "round " + std::to_string(round));
        for (std::size_t i = 0; i < table.points.size(); ++i) {
            EXPECT_EQ(table.points[i].anchor.x, plainTable.points[i].anchor.x) << round;
            EXPECT_EQ(table.points[i].node, plainTable.points[i].node) << round;
        }
    }
}

}  // namespace
