// Joining, walking and smoothing on records made without a document: the
// junctions found through the grid against the plain scan of every pair of
// paths (kept here as the oracle), the walk's chains, and the widths of the
// documented examples, computed by hand.
#include "varnesk.hpp"
#include "module_fixture.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/random.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using varnesk::ChainPosition;
using varnesk::WidthNetwork;

using testsupport::Corner;

// Layer handles only compared, never used.
LayerHandle Layer(int i) { return reinterpret_cast<LayerHandle>(static_cast<uintptr_t>(0x1000 + i)); }

class Network : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override { Open(std::make_unique<host::Document>()); }

    void Add(WidthNetwork& n, std::vector<FloatPoint> points, float width = 1.0f, int layer = 0) {
        std::vector<PathSegment> segments;
        for (FloatPoint p : points) segments.push_back(Corner(p.x, p.y));
        ASSERT_EQ(varnesk::AppendPath(n, segments, width, Layer(layer), nullptr), kNoErr);
    }

    // The chains the walk hands over, as lists of positions.
    std::vector<std::vector<ChainPosition>> Walk(WidthNetwork& n) {
        EXPECT_EQ(varnesk::FindJunctions(n), kNoErr);
        std::vector<ChainPosition> buffer(n.anchors.size());
        std::vector<std::vector<ChainPosition>> chains;
        EXPECT_EQ(varnesk::WalkChains(n, buffer,
                                      [&](std::span<ChainPosition> chain) {
                                          chains.emplace_back(chain.begin(), chain.end());
                                          return ErrorCode{kNoErr};
                                      }),
                  kNoErr);
        return chains;
    }
};

// ---- the plain scan, kept as the oracle ---------------------------------------------------

struct OracleJunction {
    std::vector<int32_t> anchors;  // member ends in member order
    bool operator==(const OracleJunction&) const = default;
};

struct OracleResult {
    std::vector<OracleJunction> junctions;
    std::vector<int32_t> anchorJunction;  // per anchor
};

// Every end of every later path, compared one by one (no boxes).
OracleResult PlainJunctions(const WidthNetwork& n) {
    OracleResult r;
    r.anchorJunction.assign(n.anchors.size(), -1);
    const auto count = static_cast<int32_t>(n.paths.size());
    for (int32_t i = 0; i < count; ++i) {
        const varnesk::WidthPath& pi = n.paths[i];
        for (int32_t e : {pi.firstAnchor, pi.firstAnchor + pi.anchorCount - 1}) {
            if (r.anchorJunction[e] != -1) continue;
            const auto number = static_cast<int32_t>(r.junctions.size());
            OracleJunction junction{{e}};
            r.anchorJunction[e] = number;
            for (int32_t j = i + 1; j < count; ++j) {
                const varnesk::WidthPath& pj = n.paths[j];
                for (int32_t f : {pj.firstAnchor, pj.firstAnchor + pj.anchorCount - 1}) {
                    const FloatPoint a = n.anchors[e].point;
                    const FloatPoint b = n.anchors[f].point;
                    if (std::fabs(double(a.x) - b.x) < 0.01 && std::fabs(double(a.y) - b.y) < 0.01) {
                        junction.anchors.push_back(f);
                        r.anchorJunction[f] = number;
                    }
                }
            }
            r.junctions.push_back(junction);
        }
    }
    return r;
}

OracleResult IndexedJunctions(const WidthNetwork& n) {
    OracleResult r;
    for (const varnesk::WidthJunction& j : n.junctions.span()) {
        OracleJunction junction;
        for (int32_t m = 0; m < j.memberCount; ++m) junction.anchors.push_back(n.members[j.firstMember + m].anchor);
        r.junctions.push_back(junction);
    }
    for (const varnesk::WidthAnchor& a : n.anchors.span()) r.anchorJunction.push_back(a.junction);
    return r;
}

TEST_F(Network, TheGridFindsTheSameJunctionsAsComparingEveryPair) {
    // Ends on a lattice of 0.004 point steps: neighbours 0.004 and 0.008
    // apart meet, 0.012 apart do not, and many ends tie exactly. Paths
    // without inner points have boxes a few thousandths apart from those of
    // the ends they meet; a few carry coordinates that never meet.
    LinearCongruentialGenerator random(20240521);
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        WidthNetwork n;
        const int paths = 2 + static_cast<int>(random.Next() % 40);
        for (int p = 0; p < paths; ++p) {
            auto end = [&] {
                return FloatPoint{static_cast<float>(random.Next() % 6) * 0.004f + 10.0f,
                                  static_cast<float>(random.Next() % 6) * 0.004f + 20.0f};
            };
            std::vector<FloatPoint> points{end()};
            const int inner = static_cast<int>(random.Next() % 3);
            for (int k = 0; k < inner; ++k)
                points.push_back(FloatPoint{static_cast<float>(random.Next() % 200) * 0.1f - 10.0f,
                                            static_cast<float>(random.Next() % 200) * 0.1f});
            points.push_back(end());
            if (random.Next() % 10 == 0) points.back().x = std::numeric_limits<float>::quiet_NaN();
            if (random.Next() % 10 == 0) points.front().y = std::numeric_limits<float>::infinity();
            Add(n, points, 1.0f, static_cast<int>(random.Next() % 2));
        }
        const OracleResult expected = PlainJunctions(n);
        ASSERT_EQ(varnesk::FindJunctions(n), kNoErr);
        const OracleResult actual = IndexedJunctions(n);
        ASSERT_EQ(actual.junctions, expected.junctions) << "round " << round;
        ASSERT_EQ(actual.anchorJunction, expected.anchorJunction) << "round " << round;
        for (const auto& j : expected.junctions) compared += j.anchors.size() > 2;
    }
    EXPECT_GT(compared, 100) << "the rounds should hold many branching junctions";
}

TEST_F(Network, EndsWithinTheToleranceMeetWhereverTheirBoxesLie) {
    // A ends at (10, 0) and runs left; B starts 0.005 beside it: running
    // away on either axis (boxes apart), or back over A's box. Ends 0.01
    // apart never meet.
    const struct {
        FloatPoint b0, b1;
        bool meet;
    } cases[] = {
        {{10.005f, 0}, {20, 0}, true},       {{10.005f, 0.009f}, {20, 10}, true}, {{9.995f, -0.006f}, {10, -10}, true},
        {{10.005f, 0}, {5, 1}, true},        {{10.01f, 0}, {20, 0}, false},       {{10, 0.0101f}, {10, 10}, false},
    };
    for (const auto& c : cases) {
        WidthNetwork n;
        Add(n, {{0, 0}, {10, 0}});
        Add(n, {c.b0, c.b1});
        ASSERT_EQ(varnesk::FindJunctions(n), kNoErr);
        EXPECT_EQ(n.junctions.size(), c.meet ? 3u : 4u) << c.b0.x << " " << c.b0.y;
        if (c.meet) {
            EXPECT_EQ(n.junctions[1].memberCount, 2) << c.b0.x << " " << c.b0.y;
        }
    }
}

// ---- walking --------------------------------------------------------------------------

std::vector<int32_t> PathsOf(const std::vector<ChainPosition>& chain) {
    std::vector<int32_t> paths;
    for (const ChainPosition& c : chain)
        if (paths.empty() || paths.back() != c.pathIndex) paths.push_back(c.pathIndex);
    return paths;
}

TEST_F(Network, WhichPathsFormChains) {
    struct Case {
        const char* what;
        std::vector<std::vector<FloatPoint>> paths;
        std::vector<int> layers;
        std::vector<std::vector<int32_t>> chains;
    };
    const Case cases[] = {
        {"two paths end to end", {{{0, 0}, {10, 0}}, {{20, 0}, {10, 0}}}, {0, 0}, {{0, 1}}},
        {"a single path", {{{0, 0}, {10, 0}}}, {0}, {}},
        // Three paths at one point: each runs from the branching point to a
        // free end alone; a fourth continues the second into a chain.
        {"three at a point", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{10, 0}, {10, 10}}}, {0, 0, 0}, {}},
        {"three at a point and one more",
         {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{10, 0}, {10, 10}}, {{20, 0}, {30, 0}}},
         {0, 0, 0, 0},
         {{1, 3}}},
        {"a layer change", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}, {0, 1}, {}},
        {"a layer change, then a chain on one layer",
         {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{20, 0}, {30, 0}}},
         {0, 1, 1},
         {{1, 2}}},
        {"a ring", {{{0, 0}, {10, 0}}, {{10, 0}, {5, 8}}, {{5, 8}, {0, 0}}}, {0, 0, 0}, {}},
        // Both ends of a short path touch one end of another: each path is
        // walked once.
        {"a short path touching one end twice",
         {{{10, 0}, {12, 3}, {10.004f, 0}}, {{0, 0}, {10.002f, 0}}},
         {0, 0},
         {{1, 0}}},
    };
    for (const Case& c : cases) {
        WidthNetwork n;
        for (std::size_t i = 0; i < c.paths.size(); ++i) Add(n, c.paths[i], 1.0f, c.layers[i]);
        const auto chains = Walk(n);
        std::vector<std::vector<int32_t>> got;
        for (const auto& chain : chains) got.push_back(PathsOf(chain));
        EXPECT_EQ(got, c.chains) << c.what;
        // Every path is in at most one chain; chained paths are replaced,
        // others not.
        std::vector<int> seen(n.paths.size());
        for (const auto& chain : got)
            for (int32_t p : chain) ++seen[static_cast<std::size_t>(p)];
        for (std::size_t p = 0; p < n.paths.size(); ++p) {
            EXPECT_LE(seen[p], 1) << c.what << ": path " << p;
            EXPECT_EQ(n.paths[p].state == varnesk::kPathReplaced, seen[p] == 1) << c.what << ": path " << p;
        }
    }
}

TEST_F(Network, AChainTakesHandlesInWalkingOrder) {
    // B is walked backwards: its handles swap, and the shared end keeps A's in handle.
    WidthNetwork n;
    std::vector<PathSegment> a = {PathSegment{{0, 0}, {-1, 0}, {1, 1}, 0}, PathSegment{{10, 0}, {9, 1}, {11, -1}, 0}};
    std::vector<PathSegment> b = {PathSegment{{20, 0}, {19, 2}, {21, 2}, 0}, PathSegment{{10, 0}, {12, 3}, {8, 3}, 0}};
    ASSERT_EQ(varnesk::AppendPath(n, a, 1, Layer(0), nullptr), kNoErr);
    ASSERT_EQ(varnesk::AppendPath(n, b, 3, Layer(0), nullptr), kNoErr);
    const auto chains = Walk(n);
    ASSERT_EQ(chains.size(), 1u);
    const auto& c = chains[0];
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1].pathIndex, 1);
    EXPECT_EQ(c[1].in.x, 9.0f) << "A's in handle";
    EXPECT_EQ(c[1].out.x, 12.0f) << "B's in handle, B walked backwards";
    EXPECT_EQ(c[1].width, 3.0f);
    EXPECT_EQ(c[1].segmentLength, 10.0f);
    EXPECT_EQ(c[2].in.x, 21.0f);
    EXPECT_EQ(c[2].out.x, 19.0f);
    EXPECT_EQ(c[2].segmentLength, 0.0f) << "no length is read outside a path";
}

// ---- widths -----------------------------------------------------------------------------

std::vector<float> WidthsOf(const std::vector<ChainPosition>& chain) {
    std::vector<float> w;
    for (const ChainPosition& c : chain) w.push_back(c.width);
    return w;
}

TEST_F(Network, WidthsOfTheDocumentedExamples) {
    struct Case {
        const char* what;
        std::vector<std::vector<FloatPoint>> paths;
        std::vector<float> widths;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // 1 and 3 meet at 2; along A (lengths 10 and 20) by polyline length.
        {"widths 1 and 3", {{{0, 0}, {10, 0}, {30, 0}}, {{30, 0}, {40, 0}}}, {1, 3}, {1, 1 + 1.0 / 3, 2, 3}},
        // A middle path of one segment: the mean at its far joint is taken
        // with the width already smoothed at its near joint.
        {"a one-segment middle path",
         {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{20, 0}, {30, 0}}},
         {1, 2, 3},
         {1, 1.5, 2.25, 3}},
        // A middle path of two segments reaches the plain mean 2.5.
        {"a two-segment middle path",
         {{{0, 0}, {10, 0}}, {{10, 0}, {15, 0}, {20, 0}}, {{20, 0}, {30, 0}}},
         {1, 2, 3},
         {1, 1.5, 2, 2.5, 3}},
        // A path of length 0 (its ends meet A's end twice, so it ends the
        // chain) shares its change equally among its segments.
        {"a zero-length last path", {{{10, 0}, {10, 0}, {10, 0}}, {{0, 0}, {10, 0}}}, {3, 1}, {1, 2, 2.5, 3}},
    };
    for (const Case& c : cases) {
        WidthNetwork n;
        for (std::size_t i = 0; i < c.paths.size(); ++i) Add(n, c.paths[i], c.widths[i]);
        auto chains = Walk(n);
        ASSERT_EQ(chains.size(), 1u) << c.what;
        varnesk::SmoothChainWidths(chains[0], n.paths.span());
        const std::vector<float> w = WidthsOf(chains[0]);
        ASSERT_EQ(w.size(), c.expected.size()) << c.what;
        for (std::size_t k = 0; k < w.size(); ++k) EXPECT_NEAR(w[k], c.expected[k], 1e-6) << c.what << " at " << k;
        for (std::size_t k = 0; k + 1 < w.size(); ++k)
            EXPECT_FLOAT_EQ(chains[0][k].change, w[k + 1] - w[k]) << c.what << " at " << k;
    }
}

TEST(VarneskPieces, TheThresholdAndThePieceCount) {
    varnesk::VarneskParameters p{};
    varnesk::WriteDefaults(&p);
    EXPECT_EQ(varnesk::WorkingThreshold(p), varnesk::kNoSubdivision);
    p.subdivide = 1;
    EXPECT_NEAR(varnesk::WorkingThreshold(p), 0.2, 1e-6) << "0.2 mm subdivides changes above 0.2 point";
    struct Case {
        float stored;
        double threshold;
    };
    for (const Case c : {Case{0, 0.001}, Case{-5, 0.001}, Case{std::numeric_limits<float>::quiet_NaN(), 0.001},
                         Case{10, 1.0}, Case{1.4173235f, 0.5}}) {
        p.widthThreshold = c.stored;
        EXPECT_NEAR(varnesk::WorkingThreshold(p), c.threshold, 1e-6) << c.stored;
    }
    EXPECT_EQ(varnesk::PieceCount(0.2, 0.2), 1);
    EXPECT_EQ(varnesk::PieceCount(0.5, 0.2), 3);
    EXPECT_EQ(varnesk::PieceCount(8.1915, 0.001), 8192);
    EXPECT_EQ(varnesk::PieceCount(8.5, 0.001), 8193);
    EXPECT_EQ(varnesk::PieceCount(1e30, 0.001), 8193);
}

}  // namespace
