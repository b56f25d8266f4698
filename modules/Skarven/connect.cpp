// Connect paths: node forming, chain planning and the joined segments, on
// plain data (no host calls).
#include "skarven.hpp"

#include <artkit/color_compare.hpp>
#include <geometry/corner.hpp>

#include <algorithm>
#include <cmath>

namespace skarven {

bool SameLook(const PathLook& a, const PathLook& b) {
    return a.layer == b.layer && a.strokeWidth == b.strokeWidth &&
           artkit::SameColorComponents(a.strokeColor, b.strokeColor, /*spotsAlike=*/true);
}

IndexBox AnchorBox(std::span<const PathSegment> segments) {
    IndexBox box{1e15f, 1e15f, -1e15f, -1e15f};
    for (const PathSegment& s : segments) {
        box.minX = std::min(box.minX, s.anchor.x);
        box.minY = std::min(box.minY, s.anchor.y);
        box.maxX = std::max(box.maxX, s.anchor.x);
        box.maxY = std::max(box.maxY, s.anchor.y);
    }
    return box;
}

namespace {

const FloatPoint& EndAnchor(const ConnectPath& path, bool last) {
    return last ? path.segments.back().anchor : path.segments.front().anchor;
}

bool EndsMeet(const FloatPoint& a, const FloatPoint& b) {
    return std::fabs(static_cast<double>(b.x) - a.x) < kEndTolerance &&
           std::fabs(static_cast<double>(b.y) - a.y) < kEndTolerance;
}

}  // namespace

ConnectNodes FormNodes(std::span<const ConnectPath> paths, bool keepSeparate) {
    ConnectNodes result;
    const auto pathCount = static_cast<int32_t>(paths.size());
    result.nodeOfEnd.assign(static_cast<std::size_t>(pathCount) * 2, -1);

    std::vector<StaticPointGrid::Point> ends;
    ends.reserve(result.nodeOfEnd.size());
    for (int32_t p = 0; p < pathCount; ++p)
        for (int32_t e = 0; e < 2; ++e) {
            const FloatPoint& a = EndAnchor(paths[static_cast<std::size_t>(p)], e == 1);
            ends.push_back({p * 2 + e, a.x, a.y});
        }
    const StaticPointGrid grid(1.0, ends);

    std::vector<int32_t> candidates;
    for (int32_t p = 0; p < pathCount; ++p) {
        const ConnectPath& seedPath = paths[static_cast<std::size_t>(p)];
        for (int32_t e = 0; e < 2; ++e) {
            const int32_t seed = p * 2 + e;
            if (result.nodeOfEnd[static_cast<std::size_t>(seed)] != -1) continue;
            const FloatPoint& a = EndAnchor(seedPath, e == 1);
            const auto node = static_cast<int32_t>(result.nodes.size());
            ConnectNodes::Node record{static_cast<int32_t>(result.members.size()), 1, 0, 0};
            result.members.push_back({p, e == 1});
            result.nodeOfEnd[static_cast<std::size_t>(seed)] = node;

            // Later paths in order, each first end before its last end.
            candidates.clear();
            grid.Candidates(a.x, a.y, kEndTolerance, candidates);
            std::sort(candidates.begin(), candidates.end());
            for (int32_t id : candidates) {
                const int32_t q = id / 2;
                const ConnectPath& other = paths[static_cast<std::size_t>(q)];
                if (!keepSeparate && !SameLook(seedPath.look, other.look)) continue;
                if (!EndsMeet(a, EndAnchor(other, (id & 1) != 0))) continue;
                // Every end that could meet here counts towards a junction,
                // also one of an earlier path, of the seed's own path, or
                // already held by another node.
                ++record.nearEnds;
                if (q <= p || result.nodeOfEnd[static_cast<std::size_t>(id)] != -1) continue;
                if (!BoxesTouchWithin(seedPath.box, other.box, kEndTolerance)) continue;
                result.members.push_back({q, (id & 1) != 0});
                result.nodeOfEnd[static_cast<std::size_t>(id)] = node;
                ++record.memberCount;
            }
            result.nodes.push_back(record);
        }
    }

    if (keepSeparate)
        for (ConnectNodes::Node& node : result.nodes) {
            const PathLook& first = paths[static_cast<std::size_t>(result.members[static_cast<std::size_t>(
                                                                       node.firstMember)]
                                                                       .path)]
                                        .look;
            for (int32_t m = 1; m < node.memberCount; ++m) {
                const PathEnd& end = result.members[static_cast<std::size_t>(node.firstMember + m)];
                if (!SameLook(first, paths[static_cast<std::size_t>(end.path)].look)) ++node.mismatches;
            }
        }
    return result;
}

namespace {

enum : int8_t { kCollected = 0, kStarted = 1, kAbsorbed = 2, kCarrier = 3 };

// A chain runs through a node of exactly two members that is no junction
// and, with keepSeparate, joins one look; every other node starts chains.
bool Continues(const ConnectNodes::Node& node, bool keepSeparate) {
    return node.memberCount == 2 && !node.IsJunction() && !(keepSeparate && node.mismatches != 0);
}

}  // namespace

ChainPlan PlanChains(std::span<const ConnectPath> paths, const ConnectNodes& nodes, bool keepSeparate) {
    ChainPlan plan;
    std::vector<int8_t> state(paths.size(), kCollected);

    auto otherEndNode = [&](const PathEnd& entered) {
        return nodes.nodeOfEnd[static_cast<std::size_t>(entered.path) * 2 + (entered.last ? 0 : 1)];
    };
    // The end that continues the chain through node n, entered from `from`;
    // none when n is no continuation or its other path is in a chain already.
    auto continuation = [&](int32_t n, const PathEnd& from, PathEnd& next) {
        if (n < 0) return false;
        const ConnectNodes::Node& node = nodes.nodes[static_cast<std::size_t>(n)];
        if (!Continues(node, keepSeparate)) return false;
        const std::span<const PathEnd> members = nodes.MembersOf(n);
        next = members[0] == from ? members[1] : members[0];
        return state[static_cast<std::size_t>(next.path)] == kCollected;
    };

    for (int32_t n = 0; n < static_cast<int32_t>(nodes.nodes.size()); ++n) {
        const ConnectNodes::Node& node = nodes.nodes[static_cast<std::size_t>(n)];
        if (node.IsJunction() || (keepSeparate && node.mismatches != 0)) ++plan.protectedNodes;
        if (Continues(node, keepSeparate)) continue;
        for (const PathEnd& member : nodes.MembersOf(n)) {
            if (state[static_cast<std::size_t>(member.path)] != kCollected) continue;
            state[static_cast<std::size_t>(member.path)] = kStarted;
            // The path runs away from the member's end; the chain goes on
            // through the node at its other end.
            PathEnd exit{member.path, !member.last};
            PathEnd next{};
            if (!continuation(otherEndNode(member), exit, next)) continue;
            Chain chain;
            chain.steps.push_back({member.path, !member.last});
            state[static_cast<std::size_t>(member.path)] = kAbsorbed;
            int64_t points = static_cast<int64_t>(paths[static_cast<std::size_t>(member.path)].segments.size());
            for (;;) {
                state[static_cast<std::size_t>(next.path)] = kAbsorbed;
                chain.steps.push_back({next.path, !next.last});
                points += static_cast<int64_t>(paths[static_cast<std::size_t>(next.path)].segments.size()) - 1;
                exit = PathEnd{next.path, !next.last};
                if (!continuation(otherEndNode(next), exit, next)) break;
            }
            state[static_cast<std::size_t>(chain.steps.back().path)] = kCarrier;
            if (points > kMaxPathSegments) {
                ++plan.tooLong;
                continue;
            }
            chain.pointCount = static_cast<int32_t>(points);
            plan.chains.push_back(std::move(chain));
        }
    }
    return plan;
}

void BuildChainSegments(std::span<const ConnectPath> paths, const Chain& chain, std::vector<PathSegment>& out) {
    out.clear();
    for (std::size_t k = 0; k < chain.steps.size(); ++k) {
        const Chain::Step& step = chain.steps[k];
        const std::vector<PathSegment>& segments = paths[static_cast<std::size_t>(step.path)].segments;
        const std::size_t n = segments.size();
        for (std::size_t i = 0; i < n; ++i) {
            PathSegment s = segments[step.forward ? i : n - 1 - i];
            if (!step.forward) std::swap(s.in, s.out);
            if (i == 0 && k > 0) {
                PathSegment& junction = out.back();
                junction.anchor = s.anchor;
                junction.out = s.out;
                junction.corner = SegmentCornerFlag(junction);
                continue;
            }
            out.push_back(s);
        }
    }
}

}  // namespace skarven
