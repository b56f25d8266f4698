// Connect paths: node forming, chain planning and the joined segments, on
// plain data (no host calls).
#include "skarven.hpp"

#include <artkit/color_compare.hpp>
#include <geometry/corner.hpp>

#include <algorithm>
#include <cmath>
#include <span>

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
    const auto endCount = static_cast<std::size_t>(pathCount) * 2;
    result.nodeOfEnd.assign(endCount, -1);

    // End 2p is path p's first end, 2p + 1 its last.
    auto anchorOf = [&](int32_t end) -> const FloatPoint& {
        return EndAnchor(paths[static_cast<std::size_t>(end / 2)], (end & 1) != 0);
    };
    // Single linkage: every two ends that meet (and, with keepSeparate off,
    // whose paths look alike) lie in one node, so a node is a connected
    // group of ends, whatever the order of the paths. The groups are found
    // by union-find; each group is represented by its lowest end.
    std::vector<int32_t> parent(endCount);
    for (std::size_t end = 0; end < endCount; ++end) parent[end] = static_cast<int32_t>(end);
    auto root = [&](int32_t end) {
        while (parent[static_cast<std::size_t>(end)] != end) {
            int32_t& up = parent[static_cast<std::size_t>(end)];
            up = parent[static_cast<std::size_t>(up)];  // halve the path
            end = up;
        }
        return end;
    };
    auto link = [&](int32_t e, int32_t f) {
        const int32_t r = root(e), s = root(f);
        if (r != s) parent[static_cast<std::size_t>(std::max(r, s))] = std::min(r, s);
    };
    auto lookOf = [&](int32_t end) -> const PathLook& { return paths[static_cast<std::size_t>(end / 2)].look; };

    // Ends at exactly one place meet each other, so they are linked as a
    // place first, and the grid then pairs places, not ends: a hub where
    // many lines end in one point costs what its ends cost. An end with a
    // coordinate that is not finite meets no end. With keepSeparate off, a
    // place keeps one end per look that its ends show (the looks' first
    // ends), and ends link only within a look; looks that are alike with
    // nothing, not even themselves, stay alone.
    std::vector<int32_t> byPlace;
    byPlace.reserve(endCount);
    for (int32_t end = 0; end < static_cast<int32_t>(endCount); ++end) {
        const FloatPoint& a = anchorOf(end);
        if (std::isfinite(a.x) && std::isfinite(a.y)) byPlace.push_back(end);
    }
    std::sort(byPlace.begin(), byPlace.end(), [&](int32_t e, int32_t f) {
        const FloatPoint& a = anchorOf(e);
        const FloatPoint& b = anchorOf(f);
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return e < f;
    });
    struct Place {
        int32_t firstLook;  // its looks' ends are looks[firstLook .. next place's firstLook)
        FloatPoint at;
    };
    std::vector<Place> places;
    std::vector<int32_t> looks;
    for (std::size_t i = 0; i < byPlace.size();) {
        const FloatPoint at = anchorOf(byPlace[i]);
        places.push_back({static_cast<int32_t>(looks.size()), at});
        const std::size_t first = looks.size();
        for (; i < byPlace.size() && anchorOf(byPlace[i]).x == at.x && anchorOf(byPlace[i]).y == at.y; ++i) {
            const int32_t end = byPlace[i];
            if (keepSeparate && looks.size() > first) {
                link(looks[first], end);
                continue;
            }
            auto alike = looks.begin() + static_cast<std::ptrdiff_t>(first);
            if (!keepSeparate)
                alike = std::find_if(alike, looks.end(), [&](int32_t f) { return SameLook(lookOf(f), lookOf(end)); });
            if (alike != looks.end())
                link(*alike, end);
            else
                looks.push_back(end);
        }
    }
    const auto placeCount = static_cast<int32_t>(places.size());
    auto looksOf = [&](int32_t place) {
        const auto from = static_cast<std::size_t>(places[static_cast<std::size_t>(place)].firstLook);
        const auto to = place + 1 < placeCount ? static_cast<std::size_t>(places[static_cast<std::size_t>(place) + 1].firstLook)
                                               : looks.size();
        return std::span<const int32_t>(looks.data() + from, to - from);
    };

    // Places that meet: the pairs come from a grid of the places, each
    // tested exactly; the same links as testing every pair of ends.
    std::vector<StaticPointGrid::Point> points;
    points.reserve(places.size());
    for (int32_t k = 0; k < placeCount; ++k) points.push_back({k, places[static_cast<std::size_t>(k)].at.x, places[static_cast<std::size_t>(k)].at.y});
    const StaticPointGrid grid(1.0, points);
    std::vector<int32_t> candidates;
    for (int32_t k = 0; k < placeCount; ++k) {
        const FloatPoint& a = places[static_cast<std::size_t>(k)].at;
        candidates.clear();
        grid.Candidates(a.x, a.y, kEndTolerance, candidates);
        for (const int32_t other : candidates) {
            if (other <= k) continue;  // each pair once
            if (!EndsMeet(a, places[static_cast<std::size_t>(other)].at)) continue;
            for (const int32_t e : looksOf(k))
                for (const int32_t f : looksOf(other))
                    if (keepSeparate || SameLook(lookOf(e), lookOf(f))) link(e, f);
        }
    }

    // Nodes in the order of their lowest ends (each path's first, then last
    // end that is in no node yet starts one); members by increasing end, so
    // the first member is the node's lowest end.
    for (int32_t end = 0; end < static_cast<int32_t>(endCount); ++end) {
        const int32_t r = root(end);
        int32_t& node = result.nodeOfEnd[static_cast<std::size_t>(end)];
        if (r == end) {
            node = static_cast<int32_t>(result.nodes.size());
            result.nodes.push_back({0, 0, 0});
        } else {
            node = result.nodeOfEnd[static_cast<std::size_t>(r)];
        }
        ++result.nodes[static_cast<std::size_t>(node)].memberCount;
    }
    int32_t next = 0;
    for (ConnectNodes::Node& node : result.nodes) {
        node.firstMember = next;
        next += node.memberCount;
    }
    result.members.resize(endCount);
    std::vector<int32_t> filled(result.nodes.size(), 0);
    for (int32_t end = 0; end < static_cast<int32_t>(endCount); ++end) {
        const auto node = static_cast<std::size_t>(result.nodeOfEnd[static_cast<std::size_t>(end)]);
        result.members[static_cast<std::size_t>(result.nodes[node].firstMember + filled[node]++)] =
            PathEnd{end / 2, (end & 1) != 0};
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
            chain.pointCount = static_cast<int32_t>(std::min<int64_t>(points, INT32_MAX));
            if (points > kMaxPathSegments) {
                plan.tooLong.push_back(std::move(chain));
                continue;
            }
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
