// The area builder in-process: the method's examples, the estimate and its
// entries, a generated planar network against its known faces, and the
// indexed node attachment against the plain scan.
#include "gundrel.hpp"
#include "gundrel_plain.hpp"

#include "gundrel_fixture.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/random.hpp>
#include <host/model/document.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using gundrel::AreaSearchParameters;
using gundrel::RunCounts;

using testsupport::Corner;

std::vector<PathSegment> Line(std::initializer_list<FloatPoint> points) {
    std::vector<PathSegment> s;
    for (const FloatPoint& p : points) s.push_back(Corner(p.x, p.y));
    return s;
}

// Layer names in the block are Windows-1252, as the dialog delivers them.
AreaSearchParameters Block(int32_t depth, int16_t maxSeconds = 10, const char* layer = "Fl\xE4" "chen") {
    AreaSearchParameters b{};
    gundrel::WriteDefaults(&b);
    b.depth = depth;
    b.maxSeconds = maxSeconds;
    std::strcpy(b.layerName, layer);
    return b;
}

class GundrelInProcess : public GundrelDocumentTest {
protected:
    GundrelInProcess() : GundrelDocumentTest("Flächen") {}
    RunCounts Run(int32_t depth) {
        RunCounts c;
        EXPECT_EQ(gundrel::BuildAreas(Block(depth), nullptr, &c), kNoErr);
        return c;
    }
};

TEST_F(GundrelInProcess, ALoopPathMakesNoArea) {
    Add(Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    const RunCounts c = Run(10);
    EXPECT_EQ(c.paths, 1);
    EXPECT_EQ(c.areas, 0);
}

TEST_F(GundrelInProcess, TwoPathsBetweenTheSameEndsMakeOneAreaWithoutTheirMiddlePoints) {
    host::Art* straight = Add(Line({{0, 0}, {10, 0}}));
    host::Art* bent = Add(Line({{0, 0}, {4, 7}, {10, 0}}));
    host::Art* loose = Add(Line({{30, 30}, {40, 31}}));
    const RunCounts c = Run(10);
    EXPECT_EQ(c.areas, 1);
    EXPECT_EQ(c.cycles, 1);
    const auto areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(areas[0]->closed);
    // The added middle (5, 0) is gone; (4, 7) is the bent path's own middle.
    std::set<std::pair<float, float>> anchors;
    for (const PathSegment& s : areas[0]->segments) anchors.insert({s.anchor.x, s.anchor.y});
    EXPECT_EQ(anchors, (std::set<std::pair<float, float>>{{0, 0}, {10, 0}, {4, 7}}));
    // The paths of the area are deselected, the loose one stays selected.
    EXPECT_FALSE(straight->attrs & kArtSelected);
    EXPECT_FALSE(bent->attrs & kArtSelected);
    EXPECT_TRUE(loose->attrs & kArtSelected);
    // The new path takes the host's default style and goes on top of the layer's group.
    EXPECT_EQ(doc().currentLayer, doc().layerByTitle("Flächen"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Gundrel", "Von 3 selektierten Paths", "und 7 selektierten Punkten",
                                               "und bei 1 getesteten Flaechenvarianten", "wurden 1 Flaechen erzeugt.",
                                               "Ungefaehre Laufzeit in Sekunden: 0 "}));
}

TEST_F(GundrelInProcess, RingsNeedADepthOfTheirPathCount) {
    struct Case {
        int paths;
        int32_t depth;
        int64_t areas;
    };
    for (const Case c : {Case{3, 3, 1}, {4, 3, 0}, {4, 4, 1}}) {
        Open(std::make_unique<host::Document>());
        SetUp();
        const FloatPoint corners[] = {{0, 0}, {10, 1}, {11, 12}, {-1, 9}};
        for (int i = 0; i < c.paths; ++i) {
            const FloatPoint a = corners[i], b = corners[(i + 1) % c.paths];
            Add(Line({a, {(a.x + b.x) / 2 + 0.3f, (a.y + b.y) / 2 + 0.2f}, b}));
        }
        const RunCounts counts = Run(c.depth);
        EXPECT_EQ(counts.areas, c.areas) << c.paths << " paths, depth " << c.depth;
        // Found from every start node in both directions, stored once.
        EXPECT_EQ(counts.cycles, c.areas) << c.paths << " paths, depth " << c.depth;
        if (c.areas == 1) {
            EXPECT_EQ(Areas().front()->segments.size(), static_cast<size_t>(2 * c.paths));
        }
    }
}

TEST_F(GundrelInProcess, TwoAreasSideBySideStayAndTheOuterRingGoes) {
    // A square split by a path from the bottom to the top.
    Add(Line({{0, 0}, {5, -0.5f}, {10, 0}}));
    Add(Line({{10, 0}, {10.5f, 5}, {10, 10}}));
    Add(Line({{10, 10}, {5, 10.5f}, {0, 10}}));
    Add(Line({{0, 10}, {-0.5f, 5}, {0, 0}}));
    Add(Line({{5, -0.5f}, {5.5f, 5}, {5, 10.5f}}));
    const RunCounts c = Run(10);
    // The ring round both is no field of its own and is not counted.
    EXPECT_EQ(c.cycles, 2);
    EXPECT_EQ(c.areas, 2);
}

TEST_F(GundrelInProcess, ASelfLoopEdgeIsPassedOver) {
    // The first path's first half leaves (0, 0) and comes back to it: an edge
    // with both ends at one node. A triangle of three paths meets there.
    const std::vector<PathSegment> loop = Line({{0, 0}, {-5, 3}, {0, 0}, {-4, -2}, {-8, -1}});
    Add(loop);
    Add(Line({{0, 0}, {5, 1}, {10, 0}}));
    Add(Line({{10, 0}, {6, 4}, {5, 8}}));
    Add(Line({{5, 8}, {2, 5}, {0, 0}}));
    gundrel::Network network;
    network.AddPath(nullptr, loop);
    ASSERT_EQ(network.edges().size(), 2u);
    EXPECT_EQ(network.edges()[0].startNode, network.edges()[0].endNode);
    const RunCounts c = Run(3);
    EXPECT_EQ(c.cycles, 1);
    EXPECT_EQ(c.areas, 1);
}

TEST_F(GundrelInProcess, OnlyClosedPathsGiveTheSuccessEntryWithNothing) {
    Add(Line({{0, 0}, {10, 0}, {10, 10}}), true);
    const RunCounts c = Run(10);
    EXPECT_EQ(c.paths, 0);
    EXPECT_EQ(Log()[1], "Von 0 selektierten Paths");
    EXPECT_EQ(Log()[4], "wurden 0 Flaechen erzeugt.");
}

TEST_F(GundrelInProcess, NothingSelectedWritesTheWarning) {
    Add(Line({{0, 0}, {10, 0}}))->attrs = 0;
    EXPECT_EQ(gundrel::BuildAreas(Block(10)), kNoErr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Gundrel", "W A R N U N G", "Bitte Objekte selektieren!"}));
}

TEST_F(GundrelInProcess, AMissingLayerEndsTheRunBeforeTheSearch) {
    host::Art* a = Add(Line({{0, 0}, {10, 0}}));
    Add(Line({{0, 0}, {4, 7}, {10, 0}}));
    EXPECT_EQ(gundrel::BuildAreas(Block(10, 10, "")), kNotFound);
    EXPECT_EQ(gundrel::BuildAreas(Block(10, 10, "Gelöscht")), kNotFound);
    EXPECT_TRUE(Areas().empty());
    EXPECT_TRUE(a->attrs & kArtSelected);
    EXPECT_TRUE(Log().empty());
}

TEST_F(GundrelInProcess, ATooLongEstimateWritesItsEntryAndCreatesNothing) {
    // 200 points at depth 1000: n = 200,000, s = 1, 1000^4 / 50,000 seconds.
    std::vector<PathSegment> long_;
    for (int i = 0; i < 200; ++i) long_.push_back(Corner(static_cast<float>(i), static_cast<float>(i % 3)));
    Add(long_);
    RunCounts c;
    ASSERT_EQ(gundrel::BuildAreas(Block(1000, 3), nullptr, &c), kNoErr);
    EXPECT_TRUE(c.tooLong);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Gundrel", "W A R N U N G", "Die Ausfuehrung wuerde zu lange dauern,",
                                               "ca. 20000000 Sekunden", "Bitte weniger selektieren resp.",
                                               "kleinere Objektweite eingeben", "oder Vorgabezeit erhoehen!."}));
    EXPECT_TRUE(Areas().empty());
}

TEST(RunTimeEstimate, FollowsTheFormulaAndSaturates) {
    struct Case {
        int64_t junctions, nodes, points;
        int32_t depth;
        int64_t estimate;
    };
    const Case cases[] = {
        {100, 1000, 99, 1000, 0},    // n = 199,000 < 200,000: 0 at any depth
        {0, 0, 400, 10, 0},          // n = 400,000: 2 x 10,000 / 50,000
        {0, 0, 400, 20, 6},          // 2 x 160,000 / 50,000
        {1000, 400, 0, 20, 6},       // the junction term counts alike
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 1'000'000'000, 1000,
         std::numeric_limits<int64_t>::max() / 50000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gundrel::RunTimeEstimate(c.junctions, c.nodes, c.points, c.depth), c.estimate) << c.depth;
}

TEST(SanitisedForRun, ClampsTheCountsAndCutsTheLayerName) {
    AreaSearchParameters b{};
    b.depth = 0;
    b.maxSeconds = -5;
    std::memset(b.layerName, 'A', sizeof b.layerName);
    gundrel::RunParameters p = gundrel::SanitisedForRun(b);
    EXPECT_EQ(p.depth, 3);
    EXPECT_EQ(p.maxSeconds, 3);
    EXPECT_EQ(std::string(p.layerName), std::string(100, 'A'));
    b.depth = 5000;
    b.maxSeconds = 30000;
    p = gundrel::SanitisedForRun(b);
    EXPECT_EQ(p.depth, 1000);
    EXPECT_EQ(p.maxSeconds, 1000);
    EXPECT_EQ(gundrel::MaxCycles(3), 10000);
    EXPECT_EQ(gundrel::MaxCycles(1000), 250);
}

// ---- generated planar networks ---------------------------------------------------

// A grid of cells whose sides are paths of two to four points with corners
// and inner points jittered (no point midway between its neighbours); some
// inner sides are left out, each merging two cells into one face of six
// paths. The faces are known from the construction.
struct PlanarGrid {
    std::vector<std::vector<PathSegment>> paths;
    std::vector<std::set<std::pair<float, float>>> faces;  // vertex sets
    std::vector<int> facePaths;                            // paths around each face
};

PlanarGrid MakeGrid(uint32_t seed, int n, float offset) {
    LinearCongruentialGenerator random(seed);
    const auto jitter = [&] { return static_cast<float>((random.NextUniform() - 0.5) * 2.0); };
    std::vector<std::vector<FloatPoint>> corner(static_cast<size_t>(n + 1), std::vector<FloatPoint>(static_cast<size_t>(n + 1)));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            corner[static_cast<size_t>(i)][static_cast<size_t>(j)] = {offset + static_cast<float>(i * 20) + jitter(),
                                                                       offset + static_cast<float>(j * 20) + jitter()};
    // side key: (i, j, 0) from (i, j) to (i+1, j); (i, j, 1) from (i, j) to (i, j+1).
    std::map<std::tuple<int, int, int>, std::vector<FloatPoint>> sides;
    const auto side = [&](int i, int j, int d) {
        const FloatPoint a = corner[static_cast<size_t>(i)][static_cast<size_t>(j)];
        const FloatPoint b = corner[static_cast<size_t>(i + (d == 0))][static_cast<size_t>(j + (d == 1))];
        std::vector<FloatPoint> pts{a};
        const int inner = static_cast<int>(random.Next() % 3);
        for (int k = 1; k <= inner; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(inner + 1);
            pts.push_back({a.x + (b.x - a.x) * t + jitter(), a.y + (b.y - a.y) * t + jitter()});
        }
        pts.push_back(b);
        return pts;
    };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            if (i < n) sides[{i, j, 0}] = side(i, j, 0);
            if (j < n) sides[{i, j, 1}] = side(i, j, 1);
        }
    // Merge pairs of cells: a vertical inner side out when neither cell is merged yet.
    std::vector<std::vector<int>> merged(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n), 0));
    std::set<std::tuple<int, int, int>> removed;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (random.Next() % 4 == 0 && !merged[static_cast<size_t>(i - 1)][static_cast<size_t>(j)] &&
                !merged[static_cast<size_t>(i)][static_cast<size_t>(j)]) {
                removed.insert({i, j, 1});
                merged[static_cast<size_t>(i - 1)][static_cast<size_t>(j)] = merged[static_cast<size_t>(i)][static_cast<size_t>(j)] = 1;
            }
    PlanarGrid g;
    for (const auto& [key, pts] : sides) {
        if (removed.count(key)) continue;
        std::vector<PathSegment> s;
        for (const FloatPoint& p : pts) s.push_back(Corner(p.x, p.y));
        g.paths.push_back(std::move(s));
    }
    const auto cellSides = [](int i, int j) {
        return std::vector<std::tuple<int, int, int>>{{i, j, 0}, {i, j + 1, 0}, {i, j, 1}, {i + 1, j, 1}};
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            std::vector<std::tuple<int, int, int>> around = cellSides(i, j);
            if (removed.count({i, j, 1})) continue;  // the right half of a merged pair
            if (removed.count({i + 1, j, 1})) {
                for (const auto& k : cellSides(i + 1, j)) around.push_back(k);
            }
            std::set<std::pair<float, float>> face;
            int count = 0;
            for (const auto& k : around) {
                if (removed.count(k)) continue;
                ++count;
                for (const FloatPoint& p : sides[k]) face.insert({p.x, p.y});
            }
            g.faces.push_back(std::move(face));
            g.facePaths.push_back(count);
        }
    return g;
}

// Far from the origin (5,000 points) floats are coarser than the middle-point
// tolerance; the middles added to two-point paths still go.
TEST(GundrelNetwork, TheAreasOfAPlanarNetworkAreItsFacesOfAtMostDepthPaths) {
    for (const auto& [seed, depth, offset] : {std::tuple{11u, 4, 0.0f}, {12u, 6, 0.0f}, {13u, 6, 5000.0f}}) {
        const PlanarGrid g = MakeGrid(seed, 9, offset);
        gundrel::Network network;
        for (const auto& p : g.paths) network.AddPath(nullptr, p);
        const gundrel::FieldSearchResult found = gundrel::FindFields(network, depth, gundrel::MaxCycles(depth));
        std::multiset<std::set<std::pair<float, float>>> ours, expected;
        for (const gundrel::Field& f : found.fields) {
            ASSERT_EQ(f.rings.size(), 1u);
            std::set<std::pair<float, float>> face;
            for (const PathSegment& s : f.rings.front()) face.insert({s.anchor.x, s.anchor.y});
            ours.insert(face);
        }
        int64_t over = 0;
        for (size_t f = 0; f < g.faces.size(); ++f) {
            if (g.facePaths[f] <= depth)
                expected.insert(g.faces[f]);
            else
                ++over;
        }
        EXPECT_EQ(ours.size(), expected.size()) << seed;
        EXPECT_TRUE(ours == expected) << seed;
        EXPECT_EQ(found.overDepth, over) << seed;
        EXPECT_EQ(found.places, 0) << seed;
    }
}

// ---- the indexed steps against the plain scans ------------------------------------

// Small random networks on a lattice of 0.00005 so that ends coincide within
// 0.0001 in chains and at exactly the tolerance, with closed-looking edges.
std::vector<std::vector<PathSegment>> RandomPaths(uint32_t seed) {
    LinearCongruentialGenerator random(seed);
    const auto coord = [&] { return static_cast<float>(static_cast<int>(random.Next() % 6) * 0.00005 + (random.Next() % 4)); };
    std::vector<std::vector<PathSegment>> paths;
    const int count = 5 + static_cast<int>(random.Next() % 40);
    for (int i = 0; i < count; ++i) {
        std::vector<PathSegment> p;
        const int n = 2 + static_cast<int>(random.Next() % 4);
        for (int k = 0; k < n; ++k) p.push_back(Corner(coord(), coord()));
        if (random.Next() % 5 == 0) p.back() = p.front();
        if (random.Next() % 6 == 0) p[1] = p[0];  // a repeated point
        paths.push_back(std::move(p));
    }
    return paths;
}

TEST(GundrelNetwork, IndexedStepsGiveThePlainResults) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        const auto paths = RandomPaths(seed);
        gundrel::Network indexed;
        plain::Network scanned;
        for (const auto& p : paths) {
            indexed.AddPath(nullptr, p);
            scanned.AddPath(p);
        }
        ASSERT_EQ(indexed.nodes().size(), scanned.nodes.size()) << seed;
        for (size_t i = 0; i < scanned.nodes.size(); ++i) {
            const gundrel::NetworkNode& a = indexed.nodes()[i];
            const plain::Node& b = scanned.nodes[i];
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.members.size() == b.members.size()) << seed << " node " << i;
            for (size_t m = 0; m < b.members.size(); ++m)
                ASSERT_TRUE(a.members[m].edge == b.members[m].edge && a.members[m].first == b.members[m].first) << seed;
        }
    }
}

}  // namespace
