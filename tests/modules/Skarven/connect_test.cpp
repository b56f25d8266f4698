// Node forming against the plain method of testing every later path (hubs
// of many ends at one place included), and chains of generated arcs cut
// into pieces.
#include "skarven.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using skarven::ConnectNodes;
using skarven::ConnectPath;
using skarven::PathEnd;

using testsupport::Corner;

bool Near(FloatPoint a, FloatPoint b) { return std::fabs(double(b.x) - a.x) < 0.01 && std::fabs(double(b.y) - a.y) < 0.01; }

ConnectPath MakePath(std::vector<FloatPoint> anchors, LayerHandle layer = nullptr) {
    ConnectPath path;
    for (const FloatPoint& a : anchors) path.segments.push_back(Corner(a.x, a.y));
    path.look.layer = layer;
    path.box = skarven::AnchorBox(path.segments);
    return path;
}

// The plain single-linkage clustering of the ends, without boxes or grid:
// two ends link when they lie within the tolerance of each other (with
// keepSeparate off, only ends of paths of one look); a cluster is every end
// reachable by links, found by a flood from its lowest end. Clusters in the
// order of their lowest end, each as its ends in increasing order.
std::vector<std::vector<int32_t>> PlainClusters(const std::vector<ConnectPath>& paths, bool keepSeparate) {
    const auto ends = static_cast<int32_t>(paths.size() * 2);
    auto anchor = [&](int32_t end) {
        const auto& s = paths[static_cast<size_t>(end / 2)].segments;
        return end % 2 ? s.back().anchor : s.front().anchor;
    };
    auto linked = [&](int32_t e, int32_t f) {
        return Near(anchor(e), anchor(f)) &&
               (keepSeparate || skarven::SameLook(paths[static_cast<size_t>(e / 2)].look,
                                                  paths[static_cast<size_t>(f / 2)].look));
    };
    std::vector<char> taken(static_cast<size_t>(ends), 0);
    std::vector<std::vector<int32_t>> clusters;
    for (int32_t seed = 0; seed < ends; ++seed) {
        if (taken[static_cast<size_t>(seed)]) continue;
        std::vector<int32_t> cluster{seed};
        taken[static_cast<size_t>(seed)] = 1;
        for (size_t k = 0; k < cluster.size(); ++k)
            for (int32_t f = 0; f < ends; ++f)
                if (!taken[static_cast<size_t>(f)] && linked(cluster[k], f)) {
                    taken[static_cast<size_t>(f)] = 1;
                    cluster.push_back(f);
                }
        std::sort(cluster.begin(), cluster.end());
        clusters.push_back(cluster);
    }
    return clusters;
}

// The module's nodes in the same form, after checking that they agree with
// the members and the ends' node numbers.
std::vector<std::vector<int32_t>> NodeClusters(const ConnectNodes& nodes) {
    std::vector<std::vector<int32_t>> clusters;
    for (int32_t n = 0; n < static_cast<int32_t>(nodes.nodes.size()); ++n) {
        std::vector<int32_t> cluster;
        for (const PathEnd& end : nodes.MembersOf(n)) {
            const int32_t id = end.path * 2 + (end.last ? 1 : 0);
            EXPECT_EQ(nodes.nodeOfEnd[static_cast<size_t>(id)], n);
            cluster.push_back(id);
        }
        clusters.push_back(cluster);
    }
    return clusters;
}

TEST(ConnectNodes, NodesAreTheSingleLinkageClustersOfTheEnds) {
    // Ends on a coarse lattice, jittered in steps of 0.004, so that many
    // meet exactly or within the tolerance, some just outside, and many are
    // strung out in chains of ends each within the tolerance of the next but
    // not of the others; and ends along random walks of 0.002 to 0.012 per
    // step, long clusters of single links. Two looks.
    LinearCongruentialGenerator random(7);
    const LayerHandle layers[2] = {reinterpret_cast<LayerHandle>(0x10), reinterpret_cast<LayerHandle>(0x20)};
    int strungOut = 0;
    for (int round = 0; round < 120; ++round) {
        std::vector<ConnectPath> paths;
        const int count = 5 + random.Next() % 60;
        FloatPoint walk{float(random.Next() % 6), float(random.Next() % 6)};
        auto lattice = [&] {
            if (round % 2) {
                const double step = 0.002 + 0.01 * random.NextUniform(), t = 6.2832 * random.NextUniform();
                walk = {float(walk.x + step * std::cos(t)), float(walk.y + step * std::sin(t))};
                if (random.Next() % 8 == 0) walk = {float(random.Next() % 6), float(random.Next() % 6)};
                return walk;
            }
            const float jitter = (random.Next() % 5) * 0.004f;
            return FloatPoint{float(random.Next() % 6) + jitter, float(random.Next() % 6) - jitter};
        };
        for (int i = 0; i < count; ++i) {
            ConnectPath path;
            const FloatPoint first = lattice();
            path.segments = {Corner(first.x, first.y)};
            const int inner = random.Next() % 3;
            for (int k = 0; k < inner; ++k)
                path.segments.push_back(Corner(float(random.Next() % 600) / 100, float(random.Next() % 600) / 100));
            const FloatPoint last = lattice();
            path.segments.push_back(Corner(last.x, last.y));
            path.look.layer = layers[random.Next() % 2];
            path.box = skarven::AnchorBox(path.segments);
            paths.push_back(path);
        }
        for (bool keepSeparate : {false, true}) {
            const auto plain = PlainClusters(paths, keepSeparate);
            const ConnectNodes nodes = skarven::FormNodes(paths, keepSeparate);
            ASSERT_EQ(NodeClusters(nodes), plain) << round;
            for (const auto& cluster : plain) {
                // A cluster with two ends that do not meet themselves.
                bool apart = false;
                for (int32_t e : cluster)
                    for (int32_t f : cluster) {
                        const auto& pe = paths[static_cast<size_t>(e / 2)].segments;
                        const auto& pf = paths[static_cast<size_t>(f / 2)].segments;
                        apart = apart || !Near(e % 2 ? pe.back().anchor : pe.front().anchor,
                                               f % 2 ? pf.back().anchor : pf.front().anchor);
                    }
                strungOut += apart;
            }
        }
    }
    EXPECT_GT(strungOut, 200);  // the fixture does what it is for
}

// Hubs: many ends at exactly one place (as where lines drawn from one point
// meet), others a step of 0.004 to 0.012 beside it, a few anywhere, and a
// hub at the origin reached as -0 too; three looks by layer and stroke width,
// one of them a width that is not a number (alike with nothing), and now and
// then an end that is not finite. The nodes are the plain clusters.
TEST(ConnectNodes, HubsOfManyEndsAtOnePlaceAreTheSingleLinkageClusters) {
    LinearCongruentialGenerator random(31);
    const LayerHandle layers[2] = {reinterpret_cast<LayerHandle>(0x10), reinterpret_cast<LayerHandle>(0x20)};
    const float widths[3] = {1.0f, 2.0f, std::nanf("")};
    for (int round = 0; round < 40; ++round) {
        std::vector<FloatPoint> hubs{{0, 0}};
        for (int h = 0; h < 3; ++h) hubs.push_back({float(random.Next() % 4) * 0.02f, float(random.Next() % 4) * 0.5f});
        auto end = [&]() -> FloatPoint {
            const uint32_t kind = random.Next() % 20;
            FloatPoint at = hubs[random.Next() % hubs.size()];
            if (kind < 12) return at.x == 0 && at.y == 0 && kind % 2 ? FloatPoint{-0.0f, 0} : at;
            if (kind < 17) {
                const float step = float(1 + random.Next() % 3) * 0.004f;
                (random.Next() % 2 ? at.x : at.y) += random.Next() % 2 ? step : -step;
                return at;
            }
            if (kind < 19) return {float(random.Next() % 100) / 10, float(random.Next() % 100) / 10};
            return {std::numeric_limits<float>::infinity(), 0};
        };
        std::vector<ConnectPath> paths;
        const int count = 20 + static_cast<int>(random.Next() % 60);
        for (int i = 0; i < count; ++i) {
            const FloatPoint first = end(), last = end();
            ConnectPath path = MakePath({first, last}, layers[random.Next() % 2]);
            path.look.strokeWidth = widths[random.Next() % 3];
            paths.push_back(path);
        }
        for (bool keepSeparate : {false, true})
            ASSERT_EQ(NodeClusters(skarven::FormNodes(paths, keepSeparate)), PlainClusters(paths, keepSeparate))
                << round << " " << keepSeparate;
    }
}

// Three ends at x = 700, 700.006 and 700.012 (each within the tolerance of
// the next) in one node, whichever path comes first; a fourth end 0.009
// beyond the last one joins them too, one 0.011 beyond stays a free end.
TEST(ConnectNodes, EndsStrungOutWithinTheToleranceFormOneNode) {
    for (const float fourth : {700.021f, 700.023f}) {
        std::vector<ConnectPath> paths{MakePath({{690, 100}, {700, 100}}),
                                       MakePath({{700.006f, 100}, {700.006f, 90}}),
                                       MakePath({{700.012f, 100}, {710, 100}}),
                                       MakePath({{fourth, 100}, {fourth, 120}})};
        for (int order = 0; order < 4; ++order) {
            const ConnectNodes nodes = skarven::FormNodes(paths, true);
            EXPECT_EQ(NodeClusters(nodes), PlainClusters(paths, true));
            // The node of b's first end, at 700.006.
            const auto b = std::find_if(paths.begin(), paths.end(), [](const ConnectPath& p) {
                return p.segments.front().anchor.x == 700.006f;
            });
            const int32_t node = nodes.nodeOfEnd[static_cast<size_t>(b - paths.begin()) * 2];
            const int32_t expected = fourth < 700.022f ? 4 : 3;
            EXPECT_EQ(nodes.nodes[static_cast<size_t>(node)].memberCount, expected) << fourth << " " << order;
            EXPECT_TRUE(nodes.nodes[static_cast<size_t>(node)].IsJunction());
            const skarven::ChainPlan plan = skarven::PlanChains(paths, nodes, true);
            EXPECT_TRUE(plan.chains.empty());
            EXPECT_EQ(plan.protectedNodes, 1);
            std::rotate(paths.begin(), paths.begin() + 1, paths.end());
        }
    }
}

// ---- junctions against an independent line merge -----------------------------------

// The line merge of a network, written from the meaning alone: two ends of
// different paths are joined when each is the only other end within the
// tolerance of the other (with keepSeparate off, counting only ends of its
// own look; with it on, the two paths must also look alike). Joined paths
// form chains; a chain that closes on itself (a ring) stays as it is. Each
// chain of two or more paths comes back as its paths in running order, read
// from the end with the smaller path number.
std::vector<std::vector<int32_t>> LineMerge(const std::vector<ConnectPath>& paths, bool keepSeparate) {
    const auto n = static_cast<int32_t>(paths.size());
    auto anchor = [&](int32_t end) {
        const auto& s = paths[static_cast<size_t>(end / 2)].segments;
        return end % 2 ? s.back().anchor : s.front().anchor;
    };
    auto alike = [&](int32_t p, int32_t q) {
        return skarven::SameLook(paths[static_cast<size_t>(p)].look, paths[static_cast<size_t>(q)].look);
    };
    std::vector<std::vector<int32_t>> near(static_cast<size_t>(2 * n));
    for (int32_t e = 0; e < 2 * n; ++e)
        for (int32_t f = 0; f < 2 * n; ++f)
            if (Near(anchor(e), anchor(f)) && (keepSeparate || alike(e / 2, f / 2)))
                near[static_cast<size_t>(e)].push_back(f);
    std::vector<int32_t> partner(static_cast<size_t>(2 * n), -1);
    for (int32_t e = 0; e < 2 * n; ++e) {
        const auto& around = near[static_cast<size_t>(e)];
        if (around.size() != 2) continue;
        const int32_t f = around[0] == e ? around[1] : around[0];
        if (f / 2 == e / 2 || near[static_cast<size_t>(f)].size() != 2 || !alike(e / 2, f / 2)) continue;
        partner[static_cast<size_t>(e)] = f;
    }
    std::vector<std::vector<int32_t>> chains;
    std::vector<char> seen(static_cast<size_t>(n), 0);
    auto walk = [&](int32_t path, int32_t enteredEnd) {
        std::vector<int32_t> chain;
        for (;;) {
            chain.push_back(path);
            seen[static_cast<size_t>(path)] = 1;
            const int32_t exit = path * 2 + (enteredEnd % 2 == 0 ? 1 : 0);
            const int32_t next = partner[static_cast<size_t>(exit)];
            if (next < 0 || seen[static_cast<size_t>(next / 2)]) break;
            path = next / 2;
            enteredEnd = next;
        }
        return chain;
    };
    // Chains start at paths with an end that joins nothing; what is left is rings.
    for (int32_t p = 0; p < n; ++p)
        for (int32_t e = 0; e < 2; ++e)
            if (!seen[static_cast<size_t>(p)] && partner[static_cast<size_t>(p * 2 + e)] < 0) {
                std::vector<int32_t> chain = walk(p, p * 2 + e);
                if (chain.back() < chain.front()) std::reverse(chain.begin(), chain.end());
                if (chain.size() > 1) chains.push_back(chain);
            }
    std::sort(chains.begin(), chains.end());
    return chains;
}

// The chains the module plans, in the same form.
std::vector<std::vector<int32_t>> PlannedChains(const std::vector<ConnectPath>& paths, bool keepSeparate) {
    const skarven::ChainPlan plan = skarven::PlanChains(paths, skarven::FormNodes(paths, keepSeparate), keepSeparate);
    std::vector<std::vector<int32_t>> chains;
    for (const skarven::Chain& chain : plan.chains) {
        std::vector<int32_t> order;
        for (const auto& step : chain.steps) order.push_back(step.path);
        if (order.back() < order.front()) std::reverse(order.begin(), order.end());
        chains.push_back(order);
    }
    std::sort(chains.begin(), chains.end());
    return chains;
}

// A map-like network: junctions on a jittered lattice, arcs (straight or
// curved) between neighbouring junctions, each arc cut into one to three
// paths that share their cut points exactly, random directions and looks.
// Some junctions are split in two by a short arc (0.002 to 0.0085 pt); some
// line ends and cut points carry a short dangling arc; the ends meeting at
// a junction are jittered by up to 0.0005, so every end of a junction and of
// its short arcs lies within the tolerance of every other: the meaning of
// the tolerance is never in doubt. Islands: small rings of arcs apart from
// the rest.
std::vector<ConnectPath> RandomNetwork(LinearCongruentialGenerator& random) {
    const LayerHandle looks[2] = {reinterpret_cast<LayerHandle>(0x10), reinterpret_cast<LayerHandle>(0x20)};
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * random.NextUniform(); };
    auto jitter = [&](FloatPoint p, double j) {
        return FloatPoint{float(p.x + uniform(-j, j)), float(p.y + uniform(-j, j))};
    };
    const int side = 3 + int(random.Next() % 4);
    std::vector<FloatPoint> junction;
    for (int i = 0; i < side; ++i)
        for (int k = 0; k < side; ++k)
            junction.push_back({float(20 * i + uniform(-3, 3)), float(20 * k + uniform(-3, 3))});
    // Where each junction's arcs end: the junction itself, or the far end of
    // a short arc that splits it.
    std::vector<ConnectPath> paths;
    std::vector<FloatPoint> split(junction.size());
    for (size_t j = 0; j < junction.size(); ++j) {
        split[j] = junction[j];
        if (random.Next() % 4 == 0) {
            const double d = uniform(0.002, 0.0085), t = uniform(0, 6.283);
            split[j] = {float(junction[j].x + d * std::cos(t)), float(junction[j].y + d * std::sin(t))};
            paths.push_back(MakePath({junction[j], split[j]}, looks[random.Next() % 2]));
        }
    }
    auto arc = [&](FloatPoint from, FloatPoint to, LayerHandle look) {
        // Cut points along a straight or bowed course; each piece 2 to 4 anchors.
        const double bow = random.Next() % 2 ? uniform(-4, 4) : 0.0;
        auto at = [&](double t) {
            const double nx = -(to.y - from.y), ny = to.x - from.x, len = std::hypot(nx, ny);
            const double b = bow * 4 * t * (1 - t) / (len > 0 ? len : 1);
            return FloatPoint{float(from.x + t * (to.x - from.x) + b * nx), float(from.y + t * (to.y - from.y) + b * ny)};
        };
        const int pieces = 1 + int(random.Next() % 3);
        for (int k = 0; k < pieces; ++k) {
            std::vector<FloatPoint> anchors;
            const int inner = int(random.Next() % 3);
            for (int i = 0; i <= inner + 1; ++i) anchors.push_back(at((k + double(i) / (inner + 1)) / pieces));
            if (k == 0) anchors.front() = from;
            if (k + 1 == pieces) anchors.back() = to;
            if (random.Next() % 2) std::reverse(anchors.begin(), anchors.end());
            // A look of its own now and then: a change of look at a cut point.
            paths.push_back(MakePath(anchors, random.Next() % 8 == 0 ? looks[random.Next() % 2] : look));
            if (k > 0 && random.Next() % 10 == 0) {  // a short dangling arc at the cut point
                const FloatPoint cut = at(double(k) / pieces);
                paths.push_back(MakePath({cut, {float(cut.x + uniform(0.002, 0.008)), cut.y}}, look));
            }
        }
    };
    // Each junction's arcs leave from one of its two points.
    auto endAt = [&](size_t j) { return jitter(random.Next() % 2 ? split[j] : junction[j], 0.0005); };
    for (int i = 0; i < side; ++i)
        for (int k = 0; k < side; ++k) {
            const size_t j = static_cast<size_t>(i * side + k);
            const LayerHandle look = looks[random.Next() % 2];
            if (i + 1 < side && random.Next() % 3) arc(endAt(j), endAt(j + static_cast<size_t>(side)), look);
            if (k + 1 < side && random.Next() % 3) arc(endAt(j), endAt(j + 1), look);
        }
    // Dangles: lines from a junction into the open, some with a short arc at their free end.
    for (size_t j = 0; j < junction.size(); ++j)
        if (random.Next() % 5 == 0) {
            const FloatPoint free{float(junction[j].x + uniform(3, 8)), float(junction[j].y + uniform(3, 8))};
            arc(endAt(j), free, looks[random.Next() % 2]);
            if (random.Next() % 2)
                paths.push_back(MakePath({free, {free.x, float(free.y + uniform(0.002, 0.008))}}, looks[0]));
        }
    // Islands: rings of two to four arcs far from the network.
    const int islands = int(random.Next() % 3);
    for (int r = 0; r < islands; ++r) {
        const FloatPoint c{float(-100 - 40 * r), float(uniform(0, 50))};
        const int corners = 2 + int(random.Next() % 3);
        std::vector<FloatPoint> ring;
        for (int q = 0; q < corners; ++q)
            ring.push_back({float(c.x + 10 * std::cos(6.283 * q / corners)), float(c.y + 10 * std::sin(6.283 * q / corners))});
        for (int q = 0; q < corners; ++q) arc(ring[static_cast<size_t>(q)], ring[static_cast<size_t>((q + 1) % corners)], looks[0]);
    }
    for (size_t k = paths.size(); k > 1; --k) std::swap(paths[k - 1], paths[random.Next() % k]);
    return paths;
}

TEST(ConnectJunctions, RandomNetworksJoinAsTheLineMergeDoes) {
    LinearCongruentialGenerator random(2024);
    int junctionsWithShortArcs = 0, joins = 0;
    for (int round = 0; round < 150; ++round) {
        const std::vector<ConnectPath> paths = RandomNetwork(random);
        for (bool keepSeparate : {true, false}) {
            const auto expected = LineMerge(paths, keepSeparate);
            ASSERT_EQ(PlannedChains(paths, keepSeparate), expected) << "round " << round << " keepSeparate "
                                                                     << keepSeparate;
            joins += static_cast<int>(expected.size());
        }
        for (const ConnectPath& p : paths)
            junctionsWithShortArcs += p.segments.size() == 2 &&
                                      std::fabs(double(p.segments[0].anchor.x) - p.segments[1].anchor.x) < 0.01 &&
                                      std::fabs(double(p.segments[0].anchor.y) - p.segments[1].anchor.y) < 0.01;
    }
    // The fixture does what it is for: many short arcs, many joins.
    EXPECT_GT(junctionsWithShortArcs, 100);
    EXPECT_GT(joins, 500);
}

// Paths A and B and a path M of 0.008 pt meet at (10, 10); M's other end
// meets S at (10.008, 10). The junction has three ends, and five ends lie
// within the tolerance of each other: nothing is joined, in either order.
// When A and B lie a little to the left, S is no longer within the
// tolerance of them, but each junction still has three ends.
TEST(ConnectJunctions, AShortPathAtAJunctionJoinsNothingThroughIt) {
    for (const float left : {10.0f, 9.996f}) {
        std::vector<ConnectPath> paths{MakePath({{0, 10}, {left, 10}}), MakePath({{left, 20}, {left, 10}}),
                                       MakePath({{10, 10}, {10.008f, 10}}), MakePath({{10.008f, 10}, {20, 10}})};
        for (int order = 0; order < 2; ++order) {
            for (bool keepSeparate : {true, false}) {
                SCOPED_TRACE(testing::Message() << "left " << left << " order " << order << " keep " << keepSeparate);
                const skarven::ChainPlan plan =
                    skarven::PlanChains(paths, skarven::FormNodes(paths, keepSeparate), keepSeparate);
                EXPECT_TRUE(plan.chains.empty());
                EXPECT_GE(plan.protectedNodes, 1);
            }
            std::reverse(paths.begin(), paths.end());
        }
    }
}

// A path whose box lies just beside another's, ends 0.005 apart: joined in
// every direction of approach (the boxes are grown by the tolerance).
TEST(ConnectNodes, EndsWithinTheToleranceJoinAcrossSeparateBoxes) {
    const struct {
        FloatPoint a0, a1, b0, b1;
    } cases[] = {
        {{0, 0}, {10, 0}, {10.005f, 0}, {20, 0}},              // along x
        {{0, 0}, {0, 10}, {0, 10.005f}, {0, 20}},              // along y
        {{0, 0}, {10, 10}, {10.006f, 9.995f}, {20, 0}},       // apart on both axes
        {{20, 20}, {10, 10}, {9.991f, 9.992f}, {0, 0}},       // from above right
    };
    for (const auto& c : cases) {
        std::vector<ConnectPath> paths{MakePath({c.a0, c.a1}), MakePath({c.b0, c.b1})};
        const skarven::ChainPlan plan = skarven::PlanChains(paths, skarven::FormNodes(paths, true), true);
        ASSERT_EQ(plan.chains.size(), 1u) << c.b0.x;
        EXPECT_EQ(plan.chains[0].pointCount, 3);
    }
}

// Arcs (polylines along circles) cut at random anchors into pieces, the
// pieces shuffled and some reversed: joining gives back each arc, up to its
// direction, and keeps the corner flags of the points it copies.
TEST(ConnectChains, ArcsCutIntoPiecesComeBackWhole) {
    LinearCongruentialGenerator random(11);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::vector<PathSegment>> arcs;
        std::vector<ConnectPath> pieces;
        const int arcCount = 1 + random.Next() % 8;
        for (int a = 0; a < arcCount; ++a) {
            std::vector<PathSegment> arc;
            const int points = 4 + random.Next() % 40;
            const double cx = a * 100.0, radius = 20 + random.Next() % 20;
            for (int k = 0; k < points; ++k) {
                const double t = 3.0 * k / points;  // less than a full turn: the ends stay apart
                PathSegment s = Corner(float(cx + radius * std::cos(t)), float(radius * std::sin(t)));
                s.corner = static_cast<uint8_t>(k % 2);
                arc.push_back(s);
            }
            // Cut points strictly inside, each piece at least 2 anchors.
            std::vector<int> cuts{0};
            for (int k = 1; k + 1 < points; ++k)
                if (random.Next() % 4 == 0) cuts.push_back(k);
            cuts.push_back(points - 1);
            for (size_t c = 0; c + 1 < cuts.size(); ++c) {
                ConnectPath piece;
                piece.segments.assign(arc.begin() + cuts[c], arc.begin() + cuts[c + 1] + 1);
                if (random.Next() % 2) std::reverse(piece.segments.begin(), piece.segments.end());
                piece.box = skarven::AnchorBox(piece.segments);
                pieces.push_back(piece);
            }
            arcs.push_back(arc);
        }
        for (size_t k = pieces.size(); k > 1; --k) std::swap(pieces[k - 1], pieces[random.Next() % k]);

        const ConnectNodes nodes = skarven::FormNodes(pieces, true);
        const skarven::ChainPlan plan = skarven::PlanChains(pieces, nodes, true);
        EXPECT_EQ(plan.protectedNodes, 0);
        std::vector<std::vector<PathSegment>> joined;
        std::vector<bool> used(pieces.size(), false);
        for (const skarven::Chain& chain : plan.chains) {
            std::vector<PathSegment> out;
            skarven::BuildChainSegments(pieces, chain, out);
            EXPECT_EQ(static_cast<int32_t>(out.size()), chain.pointCount);
            joined.push_back(out);
            for (const auto& step : chain.steps) used[static_cast<size_t>(step.path)] = true;
        }
        for (size_t k = 0; k < pieces.size(); ++k)
            if (!used[k]) joined.push_back(pieces[k].segments);  // an arc of one piece
        ASSERT_EQ(joined.size(), arcs.size()) << round;
        for (const auto& arc : arcs) {
            const auto same = [&](const std::vector<PathSegment>& path) {
                if (path.size() != arc.size()) return false;
                const bool reversed = path.front().anchor.x != arc.front().anchor.x ||
                                      path.front().anchor.y != arc.front().anchor.y;
                for (size_t k = 0; k < arc.size(); ++k) {
                    const PathSegment& p = path[reversed ? arc.size() - 1 - k : k];
                    if (p.anchor.x != arc[k].anchor.x || p.anchor.y != arc[k].anchor.y) return false;
                }
                return true;
            };
            EXPECT_EQ(std::count_if(joined.begin(), joined.end(), same), 1) << round;
        }
    }
}

}  // namespace
