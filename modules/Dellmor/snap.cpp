// Snap points: node forming, node positions, merging and moving, on plain
// data (no host calls).
#include "dellmor.hpp"

#include <geometry/geometry.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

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

namespace {

constexpr int64_t kEdgeCell = int64_t{1} << 30;

int64_t CellOf(double v, double cell) {
    if (std::isnan(v)) return kEdgeCell;
    const double q = std::floor(v / cell);
    if (!(q < static_cast<double>(kEdgeCell))) return kEdgeCell;
    if (!(q > static_cast<double>(-kEdgeCell))) return -kEdgeCell;
    return static_cast<int64_t>(q);
}

uint64_t CellKey(int64_t ix, int64_t iy) {
    return (static_cast<uint64_t>(ix + (int64_t{1} << 31)) << 32) | static_cast<uint32_t>(iy + (int64_t{1} << 31));
}

// The points that may still become a partner, by cells of the snap
// distance. A point taken into a node leaves its cell's list at the cell's
// next visit, so a hub that many seeds look at costs each taken point once.
class FreePoints {
public:
    FreePoints(double cell, const SnapPoints& points, bool endsOnly) : cell_(cell), free_(points.points.size(), 0) {
        std::vector<std::pair<uint64_t, int32_t>> entries;
        entries.reserve(points.points.size());
        for (std::size_t i = 0; i < points.points.size(); ++i) {
            const auto id = static_cast<int32_t>(i);
            if (!TakesPart(points, id, endsOnly)) continue;
            const FloatPoint& p = points.points[i].anchor;
            entries.push_back({CellKey(CellOf(p.x, cell_), CellOf(p.y, cell_)), id});
            free_[i] = 1;
        }
        std::sort(entries.begin(), entries.end());
        ids_.reserve(entries.size());
        for (const auto& [key, id] : entries) {
            if (keys_.empty() || keys_.back() != key) {
                keys_.push_back(key);
                begin_.push_back(static_cast<uint32_t>(ids_.size()));
                end_.push_back(static_cast<uint32_t>(ids_.size()));
            }
            ids_.push_back(id);
            ++end_.back();
        }
    }

    bool IsFree(int32_t id) const { return free_[static_cast<std::size_t>(id)] != 0; }
    void Take(int32_t id) { free_[static_cast<std::size_t>(id)] = 0; }

    // Appends every free point of the cells that reach within d of (x, y) on
    // both axes, each cell in point order.
    void Near(double x, double y, double d, std::vector<int32_t>& out) {
        double magnitude = std::max(std::fabs(x), std::fabs(y));
        if (!std::isfinite(magnitude)) magnitude = 0;
        const double margin = 1e-9 * (1.0 + magnitude + d);
        const int64_t x0 = CellOf(x - d - margin, cell_), x1 = CellOf(x + d + margin, cell_);
        const int64_t y0 = CellOf(y - d - margin, cell_), y1 = CellOf(y + d + margin, cell_);
        for (int64_t ix = x0; ix <= x1; ++ix)
            for (int64_t iy = y0; iy <= y1; ++iy) {
                const auto at = std::lower_bound(keys_.begin(), keys_.end(), CellKey(ix, iy));
                if (at == keys_.end() || *at != CellKey(ix, iy)) continue;
                const auto c = static_cast<std::size_t>(at - keys_.begin());
                uint32_t kept = begin_[c];
                for (uint32_t k = begin_[c]; k < end_[c]; ++k) {
                    const int32_t id = ids_[k];
                    if (!IsFree(id)) continue;
                    ids_[kept++] = id;
                    out.push_back(id);
                }
                end_[c] = kept;
            }
    }

private:
    double cell_;
    std::vector<uint8_t> free_;
    std::vector<uint64_t> keys_;  // the occupied cells, sorted
    std::vector<uint32_t> begin_, end_;
    std::vector<int32_t> ids_;  // by cell, each cell in point order
};

// Paths whose points after the seed are this many or fewer are scanned
// directly in the reverse test; longer ones through a grid of their points.
constexpr int32_t kScanPoints = 16;

}  // namespace

std::vector<SnapNode> FormSnapNodes(const SnapPoints& points, double d, bool endsOnly, bool protectedLayerOn,
                                    std::vector<int32_t>& pairCounts, std::vector<int32_t>& nodeOf) {
    std::vector<SnapNode> nodes;
    const int32_t pathCount = points.PathCount();
    pairCounts.assign(static_cast<std::size_t>(pathCount), 0);
    nodeOf.assign(points.points.size(), -1);
    // A partner comes from a later path and belongs to no node yet: once a
    // point is in a node, or its path has seeded, it is never a partner.
    FreePoints free(d, points, endsOnly);

    auto isProtected = [&](int32_t point) {
        return protectedLayerOn &&
               points.onProtectedLayer[static_cast<std::size_t>(points.pathOf[static_cast<std::size_t>(point)])] != 0;
    };
    auto anchor = [&](int32_t point) -> const FloatPoint& { return points.points[static_cast<std::size_t>(point)].anchor; };

    std::vector<int32_t> candidates, near;
    for (int32_t pathA = 0; pathA + 1 < pathCount; ++pathA) {
        const IndexBox& boxA = points.boxes[static_cast<std::size_t>(pathA)];
        const int32_t first = points.firstPoint[static_cast<std::size_t>(pathA)];
        const int32_t end = points.firstPoint[static_cast<std::size_t>(pathA) + 1];
        // The path's own points for the reverse test, made when first needed.
        std::vector<StaticPointGrid::Point> own;
        std::unique_ptr<StaticPointGrid> ownGrid;
        for (int32_t a = first; a < end; ++a) {
            if (!TakesPart(points, a, endsOnly)) continue;
            const FloatPoint& pa = anchor(a);
            SnapNode node;
            candidates.clear();
            free.Near(pa.x, pa.y, d, candidates);
            std::sort(candidates.begin(), candidates.end());

            // b is taken unless a later point of a's path is at least as near.
            auto laterPointAsNear = [&](const FloatPoint& pb, double distance) {
                auto asNear = [&](int32_t p) {
                    double other = 0;
                    return WithinSnapDistance(anchor(p), pb, d, other) && other <= distance;
                };
                if (end - a - 1 <= kScanPoints) {
                    for (int32_t p = a + 1; p < end; ++p)
                        if (asNear(p)) return true;
                    return false;
                }
                if (!ownGrid) {
                    own.clear();
                    for (int32_t p = first; p < end; ++p) own.push_back({p, anchor(p).x, anchor(p).y});
                    ownGrid = std::make_unique<StaticPointGrid>(d, own);
                }
                near.clear();
                ownGrid->Candidates(pb.x, pb.y, d, near);
                for (int32_t p : near)
                    if (p > a && asNear(p)) return true;
                return false;
            };
            auto pair = [&](int32_t b, double distance) {
                if (laterPointAsNear(anchor(b), distance)) return;
                const auto index = static_cast<int32_t>(nodes.size());
                if (node.members.empty()) {
                    node.members.push_back(a);
                    nodeOf[static_cast<std::size_t>(a)] = index;
                    free.Take(a);
                    if (isProtected(a)) ++node.protectedCount;
                }
                node.members.push_back(b);
                nodeOf[static_cast<std::size_t>(b)] = index;
                free.Take(b);
                if (isProtected(b)) ++node.protectedCount;
                ++pairCounts[static_cast<std::size_t>(pathA)];
                ++pairCounts[static_cast<std::size_t>(points.pathOf[static_cast<std::size_t>(b)])];
            };

            // Per later path, its nearest free point (the first of equal ones).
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
                double distance = 0;
                if (!WithinSnapDistance(pa, anchor(c), d, distance)) continue;
                if (best < 0 || distance < bestDistance) {
                    best = c;
                    bestDistance = distance;
                }
            }
            if (best >= 0) pair(best, bestDistance);
            if (!node.members.empty()) nodes.push_back(std::move(node));
        }
        for (int32_t p = first; p < end; ++p) free.Take(p);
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
        }
        std::erase_if(node.members, [&](int32_t m) { return !isProtected(m); });
        node.protectedCount = kAllProtected;
    }
}

namespace {

// The paths of a node's members, sorted, each once.
std::vector<int32_t> PathsOf(const SnapNode& node, const SnapPoints& points) {
    std::vector<int32_t> paths;
    paths.reserve(node.members.size());
    for (int32_t m : node.members) paths.push_back(points.pathOf[static_cast<std::size_t>(m)]);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

bool SharePath(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    const std::vector<int32_t>& few = a.size() <= b.size() ? a : b;
    const std::vector<int32_t>& many = a.size() <= b.size() ? b : a;
    for (int32_t path : few)
        if (std::binary_search(many.begin(), many.end(), path)) return true;
    return false;
}

}  // namespace

void MergeSnapNodes(std::vector<SnapNode>& nodes, const SnapPoints& points, double d) {
    std::vector<StaticPointGrid::Point> free;
    std::vector<std::vector<int32_t>> pathsOf(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].protectedCount == 0) {
            free.push_back({static_cast<int32_t>(i), nodes[i].x, nodes[i].y});
            pathsOf[i] = PathsOf(nodes[i], points);
        }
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
            if (SharePath(pathsOf[g], pathsOf[static_cast<std::size_t>(p)])) nodes[g].merged.push_back(p);
        }
    }
}

void ApplySnapNodes(std::vector<SnapNode>& nodes, SnapPoints& points, std::vector<uint8_t>& moved) {
    // Roots: the nodes no earlier node took over.
    std::vector<uint8_t> listed(nodes.size(), 0);
    for (const SnapNode& node : nodes)
        for (int32_t p : node.merged) listed[static_cast<std::size_t>(p)] = 1;

    constexpr int32_t kNoGroup = -1;
    std::vector<int32_t> groupOf(nodes.size(), kNoGroup);
    std::vector<int32_t> group;
    auto movePoints = [&](const SnapNode& node, float x, float y) {
        for (int32_t m : node.members) MovePoint(points.points[static_cast<std::size_t>(m)], x, y, moved[static_cast<std::size_t>(m)]);
    };
    for (std::size_t root = 0; root < nodes.size(); ++root) {
        if (listed[root]) continue;
        SnapNode& first = nodes[root];
        if (first.merged.empty()) {
            if (first.protectedCount != kAllProtected) movePoints(first, first.x, first.y);
            continue;
        }
        // The root's list, then the lists of those nodes: two levels, each
        // node in the first group that reaches it. Positions within d of
        // one another each step, so a group's nodes lie within 2 d of its
        // root and its combined position within 2 d of the root too.
        const auto self = static_cast<int32_t>(root);
        groupOf[root] = self;
        group.assign(1, self);
        auto take = [&](int32_t p) {
            if (groupOf[static_cast<std::size_t>(p)] != kNoGroup) return;
            groupOf[static_cast<std::size_t>(p)] = self;
            group.push_back(p);
        };
        for (int32_t p : first.merged) take(p);
        const std::size_t firstLevel = group.size();
        for (std::size_t k = 1; k < firstLevel; ++k)
            for (int32_t p : nodes[static_cast<std::size_t>(group[k])].merged) take(p);

        double x = first.x, y = first.y, f = static_cast<double>(first.members.size());
        for (std::size_t k = 1; k < group.size(); ++k) {
            const SnapNode& z = nodes[static_cast<std::size_t>(group[k])];
            const auto c = static_cast<double>(z.members.size());
            x = (f * x + c * z.x) / (f + c);
            y = (f * y + c * z.y) / (f + c);
            f += c;
        }
        const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
        for (std::size_t k = 1; k < group.size(); ++k) {
            SnapNode& z = nodes[static_cast<std::size_t>(group[k])];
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
