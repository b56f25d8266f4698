// Node forming against the plain method of testing every later path, and
// chains of generated arcs cut into pieces.
#include "skarven.hpp"

#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using skarven::ConnectNodes;
using skarven::ConnectPath;
using skarven::PathEnd;

PathSegment Corner(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }

bool Near(FloatPoint a, FloatPoint b) { return std::fabs(double(b.x) - a.x) < 0.01 && std::fabs(double(b.y) - a.y) < 0.01; }

// The plain method, without boxes: each end in no node yet seeds a node;
// every later path, first end then last, joins when it is in no node and
// within the tolerance. A node's near ends: every end of any path within
// the tolerance of the seed (of the seed's look unless keepSeparate).
ConnectNodes PlainNodes(const std::vector<ConnectPath>& paths, bool keepSeparate) {
    ConnectNodes result;
    const auto n = static_cast<int32_t>(paths.size());
    result.nodeOfEnd.assign(static_cast<size_t>(n) * 2, -1);
    auto anchor = [&](int32_t p, int32_t e) {
        const auto& s = paths[static_cast<size_t>(p)].segments;
        return e ? s.back().anchor : s.front().anchor;
    };
    for (int32_t p = 0; p < n; ++p)
        for (int32_t e = 0; e < 2; ++e) {
            if (result.nodeOfEnd[static_cast<size_t>(p * 2 + e)] != -1) continue;
            const auto node = static_cast<int32_t>(result.nodes.size());
            ConnectNodes::Node record{static_cast<int32_t>(result.members.size()), 1, 0, 0};
            result.members.push_back({p, e == 1});
            result.nodeOfEnd[static_cast<size_t>(p * 2 + e)] = node;
            const FloatPoint a = anchor(p, e);
            auto alike = [&](int32_t q) {
                return keepSeparate ||
                       skarven::SameLook(paths[static_cast<size_t>(p)].look, paths[static_cast<size_t>(q)].look);
            };
            for (int32_t q = 0; q < n; ++q)
                for (int32_t f = 0; f < 2; ++f) record.nearEnds += alike(q) && Near(a, anchor(q, f));
            for (int32_t q = p + 1; q < n; ++q) {
                if (!alike(q)) continue;
                for (int32_t f = 0; f < 2; ++f) {
                    if (result.nodeOfEnd[static_cast<size_t>(q * 2 + f)] != -1) continue;
                    if (Near(a, anchor(q, f))) {
                        result.members.push_back({q, f == 1});
                        result.nodeOfEnd[static_cast<size_t>(q * 2 + f)] = node;
                        ++record.memberCount;
                    }
                }
            }
            result.nodes.push_back(record);
        }
    return result;
}

TEST(ConnectNodes, TheGridFormsTheNodesOfThePlainMethod) {
    // Ends on a coarse lattice, so that many meet exactly or within the
    // tolerance, some just outside, and many of the paths that meet have
    // boxes a few thousandths apart; two looks.
    LinearCongruentialGenerator random(7);
    const LayerHandle layers[2] = {reinterpret_cast<LayerHandle>(0x10), reinterpret_cast<LayerHandle>(0x20)};
    for (int round = 0; round < 60; ++round) {
        std::vector<ConnectPath> paths;
        const int count = 5 + random.Next() % 60;
        auto lattice = [&] {
            const float jitter = (random.Next() % 5) * 0.004f;
            return FloatPoint{float(random.Next() % 6) + jitter, float(random.Next() % 6) - jitter};
        };
        for (int i = 0; i < count; ++i) {
            ConnectPath path;
            path.segments = {Corner(lattice().x, lattice().y)};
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
            const ConnectNodes plain = PlainNodes(paths, keepSeparate);
            const ConnectNodes fast = skarven::FormNodes(paths, keepSeparate);
            ASSERT_EQ(fast.nodes.size(), plain.nodes.size()) << round;
            ASSERT_EQ(fast.members, plain.members) << round;
            ASSERT_EQ(fast.nodeOfEnd, plain.nodeOfEnd) << round;
            for (size_t k = 0; k < plain.nodes.size(); ++k) {
                ASSERT_EQ(fast.nodes[k].memberCount, plain.nodes[k].memberCount) << round;
                ASSERT_EQ(fast.nodes[k].nearEnds, plain.nodes[k].nearEnds) << round;
            }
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

ConnectPath MakePath(std::vector<FloatPoint> anchors, LayerHandle layer = nullptr) {
    ConnectPath path;
    for (const FloatPoint& a : anchors) path.segments.push_back(Corner(a.x, a.y));
    path.look.layer = layer;
    path.box = skarven::AnchorBox(path.segments);
    return path;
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
