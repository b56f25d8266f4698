// Restore Area Nodes in-process: shared sides, tolerances, open and isolated
// paths, three areas at a point, a jittered partition, and the node lookup
// of the writing against a scan of every node.
#include "nivrel.hpp"

#include "module_fixture.hpp"

#include "../../geometry/area_nodes_plain.hpp"
#include "nivrel_test_support.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/geometry.hpp>
#include <geometry/random.hpp>
#include <host/model/document.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using nivrel::RunCounts;

using nivreltest::SameBits;

PathSegment Smooth(float x, float y) { return PathSegment{{x, y}, {x - 1, y}, {x + 1, y}, 0}; }
using testsupport::Corner;

class NivrelInProcess : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override { Open(std::make_unique<host::Document>()); }

    host::Art* Add(std::vector<PathSegment> segments, bool closed, bool selected = true) {
        host::Art* art = doc().appendChild(doc().layers.front()->root.get(), kPathArt);
        art->segments = std::move(segments);
        art->closed = closed;
        if (selected) art->attrs |= kArtSelected;
        return art;
    }
    std::string LogLine(int line) {
        const host::DictEntry* e = doc().dictionary->find("PlugInMessage" + std::to_string(line) + "0");
        return e != nullptr ? e->string : std::string();
    }
};

TEST_F(NivrelInProcess, TwoSquaresSharingASideGetTwoNodesWithExactCornersAndRetractedHandles) {
    // The right side of A and the left side of B, drawn up to 0.006 apart, with handles.
    host::Art* a = Add({Corner(0, 0), Smooth(10, 0), Smooth(10, 10), Corner(0, 10)}, true);
    host::Art* b = Add({Smooth(9.996f, -0.004f), Corner(20, 0), Corner(20, 10), Smooth(9.994f, 10.006f)}, true);
    RunCounts counts;
    ASSERT_EQ(nivrel::RestoreSelection(&counts), kNoErr);
    EXPECT_EQ(counts.paths, 2);
    EXPECT_EQ(counts.nodes, 2);
    EXPECT_EQ(LogLine(0), "Restore Area Nodes");
    EXPECT_EQ(LogLine(1), "Anzahl betroffener Flaechen: 2");
    EXPECT_EQ(LogLine(2), "Anzahl wiederhergestellter Knoten: 2");
    for (const auto& [va, vb] : {std::pair{1, 0}, {2, 3}}) {
        const PathSegment& sa = a->segments[static_cast<size_t>(va)];
        const PathSegment& sb = b->segments[static_cast<size_t>(vb)];
        EXPECT_TRUE(SameBits(sa.anchor, sb.anchor)) << va;
        for (const PathSegment* s : {&sa, &sb}) {
            EXPECT_TRUE(SameBits(s->in, s->anchor) && SameBits(s->out, s->anchor)) << va;
            EXPECT_EQ(s->corner, 1);
        }
    }
    EXPECT_NEAR(a->segments[1].anchor.x, 9.998, 1e-5);
    EXPECT_NEAR(a->segments[1].anchor.y, -0.002, 1e-5);
    // The corners on no node are written as read, flags included.
    EXPECT_TRUE(SameBits(a->segments[0].anchor, FloatPoint{0, 0}));
    EXPECT_TRUE(SameBits(b->segments[1].anchor, FloatPoint{20, 0}));
    EXPECT_TRUE(a->closed && b->closed);
}

TEST_F(NivrelInProcess, FarVerticesIsolatedPathsAndOpenPaths) {
    // 0.011 apart on one axis (the boxes overlap): no match, no node. An
    // isolated closed path is written as read; an open path is matched and
    // counted but not written.
    host::Art* a = Add({Corner(0, 0), Corner(10, 0), Corner(10, 10), Corner(0, 10)}, true);
    host::Art* b = Add({Corner(9.989f, 0), Corner(20, 0), Corner(20, 10), Corner(9.989f, 10)}, true);
    host::Art* alone = Add({Smooth(100, 100), Corner(110, 100), Corner(105, 108)}, true);
    host::Art* open = Add({Corner(19.996f, 0.003f), Corner(30, 0), Corner(30, 10), Corner(19.995f, 9.996f)}, false);
    const std::vector<PathSegment> aloneBefore = alone->segments, openBefore = open->segments;
    RunCounts counts;
    ASSERT_EQ(nivrel::RestoreSelection(&counts), kNoErr);
    EXPECT_EQ(counts.paths, 4);
    EXPECT_EQ(counts.nodes, 2);  // between b and the open path
    EXPECT_EQ(a->segments[1].anchor.x, 10.0f);
    EXPECT_EQ(alone->segments.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&alone->segments[i], &aloneBefore[i], sizeof(PathSegment)), 0) << i;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(&open->segments[i], &openBefore[i], sizeof(PathSegment)), 0) << i;
    // b's corners moved onto the nodes shared with the open path.
    EXPECT_NEAR(b->segments[2].anchor.x, 19.9975, 1e-5);
    EXPECT_FALSE(open->closed);
}

TEST_F(NivrelInProcess, ThreeAreasMeetingAtOnePointShareOneNode) {
    // A north-east square, B north-west, C the southern half; they meet at
    // (0, 0), each copy of that point drawn a little off.
    host::Art* a = Add({Corner(0.003f, 0.001f), Corner(10, 0), Corner(10, 10), Corner(0, 10)}, true);
    host::Art* b = Add({Corner(-0.002f, 0.004f), Corner(0, 10), Corner(-10, 10), Corner(-10, 0)}, true);
    host::Art* c = Add({Corner(-10, 0), Corner(-10, -10), Corner(10, -10), Corner(10, 0), Corner(0.001f, -0.003f)}, true);
    RunCounts counts;
    ASSERT_EQ(nivrel::RestoreSelection(&counts), kNoErr);
    EXPECT_EQ(counts.nodes, 4);  // the meeting point and the three ends of the shared sides
    EXPECT_TRUE(SameBits(a->segments[0].anchor, b->segments[0].anchor));
    EXPECT_TRUE(SameBits(a->segments[0].anchor, c->segments[4].anchor));
    EXPECT_NEAR(a->segments[0].anchor.x, 0.0, 0.004);
}

TEST_F(NivrelInProcess, NothingSelectedChangesNothingAndWritesNoEntry) {
    host::Art* a = Add({Corner(0, 0), Corner(10, 0), Corner(10, 10)}, true, false);
    const std::vector<PathSegment> before = a->segments;
    EXPECT_EQ(nivrel::RestoreSelection(), kSelectionInvalid);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
    EXPECT_EQ(std::memcmp(a->segments.data(), before.data(), before.size() * sizeof(PathSegment)), 0);
}

TEST_F(NivrelInProcess, CancelWhileReadingChangesNothing) {
    host::Art* a = Add({Corner(0, 0), Corner(10, 0), Corner(10, 10), Corner(0, 10)}, true);
    Add({Corner(10.004f, 0), Corner(20, 0), Corner(20, 10), Corner(10.004f, 10)}, true);
    host.user().cancelAfter = 2;
    EXPECT_EQ(nivrel::RestoreSelection(), kCancelled);
    EXPECT_EQ(a->segments[1].anchor.x, 10.0f);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
}

// The rings of a grid of nx x ny areas, anticlockwise from each area's lower
// left corner: corners from at(i, j), the inner points of the borders from
// corner (i, j) along x and along y from alongX and alongY.
template <class Corner>
std::vector<std::vector<FloatPoint>> GridRings(int nx, int ny, Corner at,
                                               std::map<std::pair<int, int>, std::vector<FloatPoint>>& alongX,
                                               std::map<std::pair<int, int>, std::vector<FloatPoint>>& alongY) {
    std::vector<std::vector<FloatPoint>> rings;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            std::vector<FloatPoint> ring{at(i, j)};
            for (const FloatPoint& p : alongX[{i, j}]) ring.push_back(p);
            ring.push_back(at(i + 1, j));
            for (const FloatPoint& p : alongY[{i + 1, j}]) ring.push_back(p);
            ring.push_back(at(i + 1, j + 1));
            const auto& top = alongX[{i, j + 1}];
            ring.insert(ring.end(), top.rbegin(), top.rend());
            ring.push_back(at(i, j + 1));
            const auto& left = alongY[{i, j}];
            ring.insert(ring.end(), left.rbegin(), left.rend());
            rings.push_back(ring);
        }
    return rings;
}

// A partition of the plane into a grid of areas; every area's copy of a
// point is jittered on its own by less than 0.0045 on each axis. The shared
// borders wave from side to side between the corners (so that neighbours'
// boxes overlap), or run straight along the axes (so that many neighbours'
// boxes lie a few thousandths apart).
void ExpectEveryCopyOfAPointBitIdentical(bool wavy, uint32_t seed) {
    constexpr int kN = 10, kBorderPoints = 4;
    constexpr float kCell = 20.0f;
    LinearCongruentialGenerator random(seed);
    const auto jitter = [&] { return static_cast<float>((random.NextUniform() - 0.5) * 0.0089); };
    // The borders from corner (i, j): along x and along y, their inner points.
    const auto border = [&](float x0, float y0, bool alongX) {
        std::vector<FloatPoint> points;
        for (int k = 1; k <= kBorderPoints; ++k) {
            const float t = static_cast<float>(k) / (kBorderPoints + 1) * kCell;
            const float wave =
                wavy ? static_cast<float>((k % 2 == 0 ? 1 : -1) * (0.5 + random.NextUniform() * 0.5)) : 0.0f;
            points.push_back(alongX ? FloatPoint{x0 + t, y0 + wave} : FloatPoint{x0 + wave, y0 + t});
        }
        return points;
    };
    std::map<std::pair<int, int>, std::vector<FloatPoint>> alongX, alongY;
    for (int i = 0; i <= kN; ++i)
        for (int j = 0; j <= kN; ++j) {
            alongX[{i, j}] = border(static_cast<float>(i) * kCell, static_cast<float>(j) * kCell, true);
            alongY[{i, j}] = border(static_cast<float>(i) * kCell, static_cast<float>(j) * kCell, false);
        }
    // The true points of each area's ring.
    const auto corner = [&](int a, int b) { return FloatPoint{static_cast<float>(a) * kCell, static_cast<float>(b) * kCell}; };
    const std::vector<std::vector<FloatPoint>> rings = GridRings(kN, kN, corner, alongX, alongY);
    std::vector<nivrel::AreaOutline> outlines;
    for (const auto& ring : rings) {
        nivrel::AreaOutline o;
        o.closed = true;
        for (const FloatPoint& p : ring) o.segments.push_back(Corner(p.x + jitter(), p.y + jitter()));
        outlines.push_back(std::move(o));
    }
    const std::vector<AreaNode> nodes = nivrel::RestoreAreaNodes(outlines);
    // Every true point's copies, one per area holding it.
    std::map<std::pair<float, float>, std::vector<FloatPoint>> copies;
    for (size_t k = 0; k < rings.size(); ++k)
        for (size_t v = 0; v < rings[k].size(); ++v)
            copies[{rings[k][v].x, rings[k][v].y}].push_back(outlines[k].segments[v].anchor);
    int shared = 0, apart = 0;
    for (const auto& [point, list] : copies) {
        for (const FloatPoint& p : list) apart += SameBits(p, list.front()) ? 0 : 1;
        shared += list.size() > 1 ? 1 : 0;
    }
    EXPECT_EQ(apart, 0) << "wavy " << wavy << " seed " << seed;
    EXPECT_GT(shared, 300);
    // A node at every inner corner and where the outer borders leave the grid.
    EXPECT_EQ(nodes.size(), static_cast<size_t>((kN + 1) * (kN + 1) - 4)) << "wavy " << wavy << " seed " << seed;
}

TEST(RestoreAreaNodes, AJitteredPartitionEndsWithEveryCopyOfAPointBitIdentical) {
    for (const bool wavy : {true, false})
        for (const uint32_t seed : {77u, 78u, 79u}) ExpectEveryCopyOfAPointBitIdentical(wavy, seed);
}

// A mosaic of 120 cells on a jittered lattice, each border with three inner
// points; every cell's copy of a point is jittered on its own by up to 0.006
// on each axis, so that some copies lie apart by more than the tolerance and
// join only through a third. Every two copies within the tolerance of each
// other as read end bit-identical, and the whole result is the plain
// method's: its pass (area_nodes_plain.hpp) and the writing rule scanned
// node by node.
void ExpectTheMosaicRestoredAsThePlainMethodDoes(uint32_t seed, double offset) {
    constexpr int kNX = 12, kNY = 10;
    constexpr double kCell = 20;
    LinearCongruentialGenerator random(seed);
    const auto uniform = [&] { return random.NextUniform() - 0.5; };
    std::vector<std::vector<FloatPoint>> corner(kNX + 1, std::vector<FloatPoint>(kNY + 1));
    for (int i = 0; i <= kNX; ++i)
        for (int j = 0; j <= kNY; ++j)
            corner[static_cast<size_t>(i)][static_cast<size_t>(j)] = {
                static_cast<float>(offset + i * kCell + (i > 0 && i < kNX ? uniform() * 8 : 0)),
                static_cast<float>(offset + j * kCell + (j > 0 && j < kNY ? uniform() * 8 : 0))};
    const auto at = [&](int i, int j) { return corner[static_cast<size_t>(i)][static_cast<size_t>(j)]; };
    std::map<std::pair<int, int>, std::vector<FloatPoint>> alongX, alongY;
    const auto border = [&](FloatPoint a, FloatPoint b) {
        std::vector<FloatPoint> points;
        for (int k = 1; k <= 3; ++k) {
            const double t = k / 4.0;
            points.push_back({static_cast<float>(a.x + (b.x - a.x) * t + uniform() * 2),
                              static_cast<float>(a.y + (b.y - a.y) * t + uniform() * 2)});
        }
        return points;
    };
    for (int i = 0; i <= kNX; ++i)
        for (int j = 0; j <= kNY; ++j) {
            if (i < kNX) alongX[{i, j}] = border(at(i, j), at(i + 1, j));
            if (j < kNY) alongY[{i, j}] = border(at(i, j), at(i, j + 1));
        }
    const std::vector<std::vector<FloatPoint>> rings = GridRings(kNX, kNY, at, alongX, alongY);
    std::vector<nivrel::AreaOutline> outlines;
    for (const auto& ring : rings) {
        nivrel::AreaOutline o;
        o.closed = true;
        for (const FloatPoint& p : ring)
            o.segments.push_back(Smooth(static_cast<float>(p.x + uniform() * 0.012),
                                        static_cast<float>(p.y + uniform() * 0.012)));
        outlines.push_back(std::move(o));
    }
    const std::vector<nivrel::AreaOutline> before = outlines;

    // The plain method.
    std::vector<AreaPath> paths;
    for (const auto& o : outlines) {
        AreaPath p;
        for (const PathSegment& s : o.segments) p.vertices.push_back(AreaVertex{s.in, s.anchor, s.out, -1});
        paths.push_back(std::move(p));
    }
    std::vector<AreaNode> expectedNodes;
    plain::AreaNodes(paths, expectedNodes);
    for (AreaPath& p : paths)
        for (AreaVertex& v : p.vertices) {
            int32_t node = v.node;
            if (!v.shared)
                for (size_t i = 0; i < expectedNodes.size(); ++i)
                    if (PointsCoincide(v.anchor.x, v.anchor.y, expectedNodes[i].position.x,
                                       expectedNodes[i].position.y, kAreaNodeTolerance) != 0)
                        node = static_cast<int32_t>(i);
            if (node >= 0) v.in = v.anchor = v.out = expectedNodes[static_cast<size_t>(node)].position;
        }

    const std::vector<AreaNode> nodes = nivrel::RestoreAreaNodes(outlines);
    ASSERT_EQ(nodes.size(), expectedNodes.size()) << seed;
    for (size_t k = 0; k < outlines.size(); ++k)
        for (size_t v = 0; v < outlines[k].segments.size(); ++v) {
            const PathSegment& s = outlines[k].segments[v];
            const AreaVertex& e = paths[k].vertices[v];
            ASSERT_TRUE(SameBits(s.anchor, e.anchor) && SameBits(s.in, e.in) && SameBits(s.out, e.out))
                << "seed " << seed << " path " << k << " vertex " << v;
        }

    // Copies of one point within the tolerance of each other end as one.
    std::map<std::pair<float, float>, std::vector<std::pair<FloatPoint, FloatPoint>>> copies;
    for (size_t k = 0; k < rings.size(); ++k)
        for (size_t v = 0; v < rings[k].size(); ++v)
            copies[{rings[k][v].x, rings[k][v].y}].push_back(
                {before[k].segments[v].anchor, outlines[k].segments[v].anchor});
    int joined = 0, apart = 0;
    for (const auto& [point, list] : copies)
        for (size_t a = 0; a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size(); ++b) {
                const FloatPoint &p = list[a].first, &q = list[b].first;
                if (PointsCoincide(p.x, p.y, q.x, q.y, kAreaNodeTolerance) == 0) continue;
                ++joined;
                apart += SameBits(list[a].second, list[b].second) ? 0 : 1;
            }
    EXPECT_EQ(apart, 0) << "seed " << seed << " offset " << offset;
    EXPECT_GT(joined, 300);
}

TEST(RestoreAreaNodes, CopiesOfACornerWithinTheToleranceEndAsOneAsInThePlainMethod) {
    for (const double offset : {0.0, 1e5})
        for (const uint32_t seed : {3u, 4u, 5u}) ExpectTheMosaicRestoredAsThePlainMethodDoes(seed, offset);
}

// The corner of four squares drawn four times, through the plug-in's reading
// order (the last drawn first): one node, the four copies bit-identical.
TEST_F(NivrelInProcess, ACornerDrawnFourTimesEndsOnOneNode) {
    const FloatPoint copies[] = {{100.0078f, 100.0078f}, {100, 100.0078f}, {100.0078f, 100}, {100.0156f, 100}};
    const float lowerLeft[4][2] = {{100, 100}, {0, 100}, {100, 0}, {0, 0}};
    std::vector<host::Art*> squares;
    for (int s = 0; s < 4; ++s) {
        std::vector<PathSegment> ring;
        const float x0 = lowerLeft[s][0], y0 = lowerLeft[s][1];
        for (const FloatPoint p : {FloatPoint{x0, y0}, {x0 + 100, y0}, {x0 + 100, y0 + 100}, {x0, y0 + 100}})
            ring.push_back(p.x == 100 && p.y == 100 ? Corner(copies[s].x, copies[s].y) : Corner(p.x, p.y));
        squares.push_back(Add(ring, true));
    }
    RunCounts counts;
    ASSERT_EQ(nivrel::RestoreSelection(&counts), kNoErr);
    EXPECT_EQ(counts.nodes, 5);
    std::vector<FloatPoint> ends;
    for (const host::Art* a : squares)
        for (const PathSegment& s : a->segments)
            if (std::fabs(s.anchor.x - 100) < 0.1 && std::fabs(s.anchor.y - 100) < 0.1) ends.push_back(s.anchor);
    ASSERT_EQ(ends.size(), 4u);
    for (const FloatPoint& e : ends) EXPECT_TRUE(SameBits(e, ends[0]));
    // No farther from any copy than the farthest two copies lay apart.
    for (const FloatPoint& c : copies) EXPECT_LE(std::max(std::fabs(ends[0].x - c.x), std::fabs(ends[0].y - c.y)), 0.0156f);
}

// The lookup of the writing against the plain scan of every node in order.
TEST(LastNodeNear, FindsTheLastCoincidingNodeAsAScanOfEveryNode) {
    LinearCongruentialGenerator random(5);
    for (int round = 0; round < 40; ++round) {
        std::vector<AreaNode> nodes;
        const int count = 1 + static_cast<int>(random.Next() % 60);
        for (int i = 0; i < count; ++i) {
            // On a coarse lattice of 0.005, so that coordinates tie and lie exactly 0.01 apart.
            const auto x = static_cast<float>(static_cast<int>(random.Next() % 8) * 0.005);
            const auto y = static_cast<float>(static_cast<int>(random.Next() % 8) * 0.005);
            nodes.push_back(AreaNode{{x, y}, {}});
        }
        const AreaNodeLocator locator(nodes);
        for (int q = 0; q < 50; ++q) {
            const double x = static_cast<int>(random.Next() % 10) * 0.005 - 0.005;
            const double y = static_cast<int>(random.Next() % 10) * 0.005 - 0.005;
            int32_t expected = -1;
            for (size_t i = 0; i < nodes.size(); ++i)
                if (PointsCoincide(x, y, nodes[i].position.x, nodes[i].position.y, kAreaNodeTolerance) != 0)
                    expected = static_cast<int32_t>(i);
            EXPECT_EQ(nivrel::LastNodeNear(locator, x, y), expected) << round << " " << q;
        }
    }
}

}  // namespace
