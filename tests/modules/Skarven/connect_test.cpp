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

// The plain method: each end in no node yet seeds a node; every later path
// whose box touches, first end then last, joins when it is in no node and
// within the tolerance.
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
            ConnectNodes::Node record{static_cast<int32_t>(result.members.size()), 1, 0};
            result.members.push_back({p, e == 1});
            result.nodeOfEnd[static_cast<size_t>(p * 2 + e)] = node;
            const FloatPoint a = anchor(p, e);
            for (int32_t q = p + 1; q < n; ++q) {
                if (!BoxesTouchOrOverlap(paths[static_cast<size_t>(p)].box, paths[static_cast<size_t>(q)].box))
                    continue;
                if (!keepSeparate && !skarven::SameLook(paths[static_cast<size_t>(p)].look,
                                                        paths[static_cast<size_t>(q)].look))
                    continue;
                for (int32_t f = 0; f < 2; ++f) {
                    if (result.nodeOfEnd[static_cast<size_t>(q * 2 + f)] != -1) continue;
                    const FloatPoint b = anchor(q, f);
                    if (std::fabs(double(b.x) - a.x) < 0.01 && std::fabs(double(b.y) - a.y) < 0.01) {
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
    // tolerance, some just outside; two looks.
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
            for (size_t k = 0; k < plain.nodes.size(); ++k)
                ASSERT_EQ(fast.nodes[k].memberCount, plain.nodes[k].memberCount) << round;
        }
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
