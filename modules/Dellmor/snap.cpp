// Snap points: node forming, node positions, merging and moving, on plain
// data (no host calls).
#include "dellmor.hpp"

#include <geometry/geometry.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace dellmor {

void SnapPoints::AddPath(std::span<const PathSegment> segments, bool isProtected) {
    if (firstPoint.empty()) firstPoint.push_back(0);
    const auto path = static_cast<int32_t>(onProtectedLayer.size());
    IndexBox box{1e15f, 1e15f, -1e15f, -1e15f};
    for (const PathSegment& s : segments) {
        points.push_back(s);
        pathOf.push_back(path);
        box.minX = std::min(box.minX, s.anchor.x);
        box.minY = std::min(box.minY, s.anchor.y);
        box.maxX = std::max(box.maxX, s.anchor.x);
        box.maxY = std::max(box.maxY, s.anchor.y);
    }
    firstPoint.push_back(static_cast<int32_t>(points.size()));
    onProtectedLayer.push_back(isProtected ? 1 : 0);
    boxes.push_back(box);
}

bool WithinSnapDistance(const FloatPoint& a, const FloatPoint& b, double d, double& distance) {
    if (!(std::fabs(static_cast<double>(b.x) - a.x) < d && std::fabs(static_cast<double>(b.y) - a.y) < d))
        return false;
    distance = ComputeDistance(a.x, a.y, b.x, b.y);
    return distance < d;
}

bool TakesPart(const SnapPoints& points, int32_t point, bool endsOnly) {
    if (!endsOnly) return true;
    const int32_t path = points.pathOf[static_cast<std::size_t>(point)];
    return point == points.firstPoint[static_cast<std::size_t>(path)] ||
           point == points.firstPoint[static_cast<std::size_t>(path) + 1] - 1;
}

bool BoxesWithin(const IndexBox& a, const IndexBox& b, double d) {
    return b.maxX > a.minX - d && a.maxX > b.minX - d && b.maxY > a.minY - d && a.maxY > b.minY - d;
}

std::vector<SnapNode> FormSnapNodes(const SnapPoints& points, double d, bool endsOnly, bool protectedLayerOn,
                                    std::vector<int32_t>& pairCounts, std::vector<int32_t>& nodeOf) {
    std::vector<SnapNode> nodes;
    const int32_t pathCount = points.PathCount();
    pairCounts.assign(static_cast<std::size_t>(pathCount), 0);
    nodeOf.assign(points.points.size(), -1);

    std::vector<StaticPointGrid::Point> all;
    all.reserve(points.points.size());
    for (std::size_t i = 0; i < points.points.size(); ++i)
        all.push_back({static_cast<int32_t>(i), points.points[i].anchor.x, points.points[i].anchor.y});
    const StaticPointGrid grid(d, all);

    auto isProtected = [&](int32_t point) {
        return protectedLayerOn &&
               points.onProtectedLayer[static_cast<std::size_t>(points.pathOf[static_cast<std::size_t>(point)])] != 0;
    };

    std::vector<int32_t> candidates, near;
    for (int32_t pathA = 0; pathA + 1 < pathCount; ++pathA) {
        const IndexBox& boxA = points.boxes[static_cast<std::size_t>(pathA)];
        const int32_t first = points.firstPoint[static_cast<std::size_t>(pathA)];
        const int32_t end = points.firstPoint[static_cast<std::size_t>(pathA) + 1];
        for (int32_t a = first; a < end; ++a) {
            if (!TakesPart(points, a, endsOnly)) continue;
            const FloatPoint& pa = points.points[static_cast<std::size_t>(a)].anchor;
            SnapNode node;
            candidates.clear();
            grid.Candidates(pa.x, pa.y, d, candidates);
            std::sort(candidates.begin(), candidates.end());

            // Per later path, its nearest free point; then the reverse test.
            auto pair = [&](int32_t b, double distance) {
                const FloatPoint& pb = points.points[static_cast<std::size_t>(b)].anchor;
                near.clear();
                grid.Candidates(pb.x, pb.y, d, near);
                for (int32_t p : near) {
                    if (p <= a || p >= end) continue;
                    double other = 0;
                    if (WithinSnapDistance(points.points[static_cast<std::size_t>(p)].anchor, pb, d, other) &&
                        other <= distance)
                        return;  // a later point of a's path is at least as near
                }
                const auto index = static_cast<int32_t>(nodes.size());
                if (node.members.empty()) {
                    node.members.push_back(a);
                    nodeOf[static_cast<std::size_t>(a)] = index;
                    if (isProtected(a)) ++node.protectedCount;
                }
                node.members.push_back(b);
                nodeOf[static_cast<std::size_t>(b)] = index;
                if (isProtected(b)) ++node.protectedCount;
                ++pairCounts[static_cast<std::size_t>(pathA)];
                ++pairCounts[static_cast<std::size_t>(points.pathOf[static_cast<std::size_t>(b)])];
            };

            int32_t currentPath = -1, best = -1;
            double bestDistance = 0;
            for (int32_t c : candidates) {
                const int32_t pathB = points.pathOf[static_cast<std::size_t>(c)];
                if (pathB <= pathA) continue;
                if (pathB != currentPath) {
                    if (best >= 0) pair(best, bestDistance);
                    currentPath = pathB;
                    best = -1;
                }
                if (!BoxesWithin(boxA, points.boxes[static_cast<std::size_t>(pathB)], d)) continue;
                if (nodeOf[static_cast<std::size_t>(c)] != -1 || !TakesPart(points, c, endsOnly)) continue;
                double distance = 0;
                if (!WithinSnapDistance(pa, points.points[static_cast<std::size_t>(c)].anchor, d, distance)) continue;
                if (best < 0 || distance < bestDistance) {
                    best = c;
                    bestDistance = distance;
                }
            }
            if (best >= 0) pair(best, bestDistance);
            if (!node.members.empty()) nodes.push_back(std::move(node));
        }
    }
    return nodes;
}

void MovePoint(PathSegment& point, float x, float y, uint8_t& moved) {
    const float dx = x - point.anchor.x, dy = y - point.anchor.y;
    point.anchor = FloatPoint{x, y};
    point.in.x += dx;
    point.in.y += dy;
    point.out.x += dx;
    point.out.y += dy;
    if (std::fabs(dx) > kMoveThreshold || std::fabs(dy) > kMoveThreshold) moved = 1;
}

void PlaceSnapNodes(std::vector<SnapNode>& nodes, SnapPoints& points, double d, std::vector<uint8_t>& moved) {
    for (SnapNode& node : nodes) {
        const auto f = static_cast<double>(node.members.size());
        double sx = 0, sy = 0;
        for (int32_t m : node.members) {
            sx += points.points[static_cast<std::size_t>(m)].anchor.x / f;
            sy += points.points[static_cast<std::size_t>(m)].anchor.y / f;
        }
        node.x = static_cast<float>(sx);
        node.y = static_cast<float>(sy);
        if (node.protectedCount == 0) continue;
        auto isProtected = [&](int32_t m) {
            return points.onProtectedLayer[static_cast<std::size_t>(points.pathOf[static_cast<std::size_t>(m)])] != 0;
        };
        if (node.protectedCount == 1) {
            for (int32_t m : node.members)
                if (isProtected(m)) {
                    node.x = points.points[static_cast<std::size_t>(m)].anchor.x;
                    node.y = points.points[static_cast<std::size_t>(m)].anchor.y;
                    break;
                }
            continue;
        }
        // Several protected members: each unprotected one, from the last,
        // goes onto its nearest protected member within d (the last of
        // equal ones), or stays, and leaves the node.
        for (std::size_t k = node.members.size(); k-- > 0;) {
            const int32_t u = node.members[k];
            if (isProtected(u)) continue;
            PathSegment& point = points.points[static_cast<std::size_t>(u)];
            int32_t target = -1;
            double best = 0;
            for (int32_t m : node.members) {
                if (!isProtected(m)) continue;
                double distance = 0;
                if (WithinSnapDistance(point.anchor, points.points[static_cast<std::size_t>(m)].anchor, d, distance) &&
                    (target < 0 || distance <= best)) {
                    target = m;
                    best = distance;
                }
            }
            if (target >= 0) {
                const FloatPoint to = points.points[static_cast<std::size_t>(target)].anchor;
                MovePoint(point, to.x, to.y, moved[static_cast<std::size_t>(u)]);
            }
            node.members.erase(node.members.begin() + static_cast<std::ptrdiff_t>(k));
        }
        node.protectedCount = kAllProtected;
    }
}

namespace {

bool SharePath(const SnapNode& a, const SnapNode& b, const SnapPoints& points) {
    for (int32_t m : a.members)
        for (int32_t n : b.members)
            if (points.pathOf[static_cast<std::size_t>(m)] == points.pathOf[static_cast<std::size_t>(n)]) return true;
    return false;
}

}  // namespace

void MergeSnapNodes(std::vector<SnapNode>& nodes, const SnapPoints& points, double d) {
    std::vector<StaticPointGrid::Point> free;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].protectedCount == 0) free.push_back({static_cast<int32_t>(i), nodes[i].x, nodes[i].y});
    const StaticPointGrid grid(d, free);
    std::vector<int32_t> candidates;
    for (std::size_t g = 0; g < nodes.size(); ++g) {
        if (nodes[g].protectedCount != 0) continue;
        candidates.clear();
        grid.Candidates(nodes[g].x, nodes[g].y, d, candidates);
        std::sort(candidates.begin(), candidates.end());
        for (int32_t p : candidates) {
            if (p <= static_cast<int32_t>(g)) continue;
            const SnapNode& other = nodes[static_cast<std::size_t>(p)];
            if (!(std::fabs(static_cast<double>(other.x) - nodes[g].x) < d &&
                  std::fabs(static_cast<double>(other.y) - nodes[g].y) < d))
                continue;
            if (ComputeDistance(nodes[g].x, nodes[g].y, other.x, other.y) > d) continue;
            if (SharePath(nodes[g], other, points)) nodes[g].merged.push_back(p);
        }
    }
}

void ApplySnapNodes(std::vector<SnapNode>& nodes, SnapPoints& points, std::vector<uint8_t>& moved) {
    // Groups: the nodes joined through merge lists, either way.
    std::vector<int32_t> parent(nodes.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int32_t x) {
        while (parent[static_cast<std::size_t>(x)] != x) {
            parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
            x = parent[static_cast<std::size_t>(x)];
        }
        return x;
    };
    for (std::size_t g = 0; g < nodes.size(); ++g)
        for (int32_t p : nodes[g].merged) {
            const int32_t a = find(static_cast<int32_t>(g)), b = find(p);
            if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
        }
    // The members of each group, its first node first.
    std::vector<std::vector<int32_t>> groupOf(nodes.size());
    for (std::size_t g = 0; g < nodes.size(); ++g)
        groupOf[static_cast<std::size_t>(find(static_cast<int32_t>(g)))].push_back(static_cast<int32_t>(g));

    std::vector<uint8_t> visited(nodes.size(), 0);
    std::vector<int32_t> order, stack;
    auto movePoints = [&](const SnapNode& node, float x, float y) {
        for (int32_t m : node.members) MovePoint(points.points[static_cast<std::size_t>(m)], x, y, moved[static_cast<std::size_t>(m)]);
    };
    for (std::size_t root = 0; root < nodes.size(); ++root) {
        const std::vector<int32_t>& group = groupOf[root];
        if (group.empty()) continue;  // not a group's first node
        SnapNode& first = nodes[root];
        if (group.size() == 1) {
            if (first.protectedCount != kAllProtected) movePoints(first, first.x, first.y);
            continue;
        }
        // The order of combination: along the merge lists from the first
        // node, depth first, each node once; then what only joins the group
        // through another node's list, by index.
        order.clear();
        for (int32_t start : group) {
            if (visited[static_cast<std::size_t>(start)]) continue;
            stack.assign(1, start);
            while (!stack.empty()) {
                const int32_t n = stack.back();
                stack.pop_back();
                if (visited[static_cast<std::size_t>(n)]) continue;
                visited[static_cast<std::size_t>(n)] = 1;
                order.push_back(n);
                const std::vector<int32_t>& list = nodes[static_cast<std::size_t>(n)].merged;
                for (auto it = list.rbegin(); it != list.rend(); ++it)
                    if (!visited[static_cast<std::size_t>(*it)]) stack.push_back(*it);
            }
        }
        double x = first.x, y = first.y, f = static_cast<double>(first.members.size());
        for (std::size_t k = 1; k < order.size(); ++k) {
            const SnapNode& z = nodes[static_cast<std::size_t>(order[k])];
            const auto c = static_cast<double>(z.members.size());
            x = (f * x + c * z.x) / (f + c);
            y = (f * y + c * z.y) / (f + c);
            f += c;
        }
        const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
        for (std::size_t k = 1; k < order.size(); ++k) {
            SnapNode& z = nodes[static_cast<std::size_t>(order[k])];
            z.x = fx;
            z.y = fy;
            movePoints(z, fx, fy);
        }
        first.x = fx;
        first.y = fy;
        movePoints(first, fx, fy);
    }
}

SnapResult SnapAll(SnapPoints& points, double d, bool endsOnly, bool protectedLayerOn) {
    SnapResult result;
    result.moved.assign(points.points.size(), 0);
    std::vector<int32_t> nodeOf;
    std::vector<SnapNode> nodes = FormSnapNodes(points, d, endsOnly, protectedLayerOn, result.pairCounts, nodeOf);
    PlaceSnapNodes(nodes, points, d, result.moved);
    MergeSnapNodes(nodes, points, d);
    ApplySnapNodes(nodes, points, result.moved);
    for (const SnapNode& node : nodes)
        if (node.members.size() > 1) ++result.nodeCount;
    for (uint8_t m : result.moved) result.movedCount += m;
    return result;
}

void DropRepeatedSegments(std::span<const PathSegment> segments, std::vector<PathSegment>& out) {
    out.clear();
    for (const PathSegment& s : segments) {
        if (!out.empty()) {
            const PathSegment& last = out.back();
            if (s.anchor.x == last.anchor.x && s.anchor.y == last.anchor.y && s.in.x == last.in.x &&
                s.in.y == last.in.y && s.out.x == last.out.x && s.out.y == last.out.y)
                continue;
        }
        out.push_back(s);
    }
}

}  // namespace dellmor
