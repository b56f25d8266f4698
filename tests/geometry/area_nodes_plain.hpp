// The area-node pass as its method describes it, written plainly: every pair
// of vertices of two paths compared as read, every pair of paths walked for
// its shared runs, the nodes made as the pairs meet their node vertices. The
// only pruning: two paths whose boxes lie farther apart than the tolerance
// share nothing. The oracle of the indexed pass (tests) and its comparison
// (benchmarks).
#pragma once

#include "geometry/area_nodes.hpp"
#include "geometry/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plain {

// A double stored as a float: through a volatile, so that no optimiser can
// keep the unrounded value for the next step.
inline float Stored(double v) {
    volatile float f = static_cast<float>(v);
    return f;
}

inline bool Coincide(const FloatPoint& a, const FloatPoint& b) {
    return PointsCoincide(a.x, a.y, b.x, b.y, kAreaNodeTolerance) != 0;
}

inline void ShiftTo(AreaVertex& v, float x, float y) {
    const double dx = static_cast<double>(x) - v.anchor.x, dy = static_cast<double>(y) - v.anchor.y;
    v.in = {Stored(v.in.x + dx), Stored(v.in.y + dy)};
    v.out = {Stored(v.out.x + dx), Stored(v.out.y + dy)};
    v.anchor = {x, y};
}

inline bool SamePosition(const FloatPoint& a, const FloatPoint& b) { return a.x == b.x && a.y == b.y; }

struct Box {
    double minX, minY, maxX, maxY;
};

// The box of each path's anchors; none for a path without anchors.
inline std::vector<Box> Boxes(const std::vector<AreaPath>& paths) {
    std::vector<Box> boxes;
    for (const AreaPath& p : paths) {
        Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const AreaVertex& v : p.vertices) {
            b.minX = std::min(b.minX, static_cast<double>(v.anchor.x));
            b.minY = std::min(b.minY, static_cast<double>(v.anchor.y));
            b.maxX = std::max(b.maxX, static_cast<double>(v.anchor.x));
            b.maxY = std::max(b.maxY, static_cast<double>(v.anchor.y));
        }
        boxes.push_back(b);
    }
    return boxes;
}

// Two paths whose boxes lie farther apart than d have no vertices within d.
inline bool BoxesWithin(const Box& p, const Box& q, double d) {
    return !(q.minX - p.maxX > d || p.minX - q.maxX > d || q.minY - p.maxY > d || p.minY - q.maxY > d);
}

struct Place {
    int32_t path, vertex;
};

// The shared points: for each vertex, the number of its point, or -1.
inline std::vector<std::vector<int32_t>> SharedPoints(std::vector<AreaPath>& paths, const std::vector<Box>& boxes) {
    std::vector<Place> all;
    std::vector<FloatPoint> read;
    for (size_t p = 0; p < paths.size(); ++p)
        for (size_t v = 0; v < paths[p].vertices.size(); ++v) {
            all.push_back({static_cast<int32_t>(p), static_cast<int32_t>(v)});
            read.push_back(paths[p].vertices[v].anchor);
        }
    const size_t n = all.size();
    // Groups of joined vertices, each named by its lowest vertex.
    std::vector<size_t> group(n);
    for (size_t i = 0; i < n; ++i) group[i] = i;
    auto root = [&](size_t i) {
        while (group[i] != i) i = group[i];
        return i;
    };
    std::vector<size_t> first(paths.size() + 1, 0);
    for (size_t p = 0; p < paths.size(); ++p) first[p + 1] = first[p] + paths[p].vertices.size();
    for (size_t k = 0; k < paths.size(); ++k)
        for (size_t t = k + 1; t < paths.size(); ++t) {
            if (!BoxesWithin(boxes[k], boxes[t], kAreaNodeTolerance)) continue;
            for (size_t i = first[k]; i < first[k + 1]; ++i)
                for (size_t j = first[t]; j < first[t + 1]; ++j)
                    if (Coincide(read[i], read[j])) {
                        const size_t a = root(i), b = root(j);
                        group[std::max(a, b)] = std::min(a, b);
                    }
        }
    std::vector<std::vector<size_t>> byGroup(n);
    for (size_t i = 0; i < n; ++i) byGroup[root(i)].push_back(i);
    // The shared points, each a list of vertices in reading order.
    std::vector<std::vector<size_t>> points;
    for (const std::vector<size_t>& members : byGroup) {
        if (members.size() < 2) continue;
        double minX = read[members[0]].x, maxX = minX, minY = read[members[0]].y, maxY = minY;
        for (const size_t i : members) {
            minX = std::min(minX, static_cast<double>(read[i].x));
            maxX = std::max(maxX, static_cast<double>(read[i].x));
            minY = std::min(minY, static_cast<double>(read[i].y));
            maxY = std::max(maxY, static_cast<double>(read[i].y));
        }
        if (maxX - minX <= kSharedPointSpread && maxY - minY <= kSharedPointSpread) {
            points.push_back(members);
            continue;
        }
        // Spread too far: the vertices at one position, of at least two paths.
        std::vector<char> taken(members.size(), 0);
        for (size_t a = 0; a < members.size(); ++a) {
            if (taken[a]) continue;
            std::vector<size_t> same;
            bool severalPaths = false;
            for (size_t b = a; b < members.size(); ++b)
                if (!taken[b] && SamePosition(read[members[a]], read[members[b]])) {
                    taken[b] = 1;
                    same.push_back(members[b]);
                    severalPaths |= all[members[b]].path != all[members[a]].path;
                }
            if (severalPaths) points.push_back(same);
        }
    }
    std::vector<std::vector<int32_t>> pointOf(paths.size());
    for (size_t p = 0; p < paths.size(); ++p) pointOf[p].assign(paths[p].vertices.size(), -1);
    for (size_t k = 0; k < points.size(); ++k) {
        double sx = 0, sy = 0;
        for (const size_t i : points[k]) {
            sx += read[i].x;
            sy += read[i].y;
        }
        const float x = Stored(sx / static_cast<double>(points[k].size()));
        const float y = Stored(sy / static_cast<double>(points[k].size()));
        for (const size_t i : points[k]) {
            AreaVertex& v = paths[static_cast<size_t>(all[i].path)].vertices[static_cast<size_t>(all[i].vertex)];
            ShiftTo(v, x, y);
            v.shared = true;
            pointOf[static_cast<size_t>(all[i].path)][static_cast<size_t>(all[i].vertex)] = static_cast<int32_t>(k);
        }
    }
    return pointOf;
}

inline void AreaNodes(std::vector<AreaPath>& paths, std::vector<AreaNode>& nodes) {
    // Paths that share a point have vertices within the spread of a shared
    // point of each other.
    const std::vector<Box> boxes = Boxes(paths);
    const std::vector<std::vector<int32_t>> pointOf = SharedPoints(paths, boxes);
    std::vector<int32_t> nodeOfPoint;
    // Whether the vertex's shared point holds a vertex of the other path,
    // whose points are listed ascending.
    auto sharedWith = [&](size_t p, size_t v, const std::vector<int32_t>& otherPoints) {
        const int32_t point = pointOf[p][v];
        return point >= 0 && std::binary_search(otherPoints.begin(), otherPoints.end(), point);
    };
    auto pointsOf = [&](size_t p) {
        std::vector<int32_t> list(pointOf[p]);
        std::sort(list.begin(), list.end());
        return list;
    };
    auto attach = [&](size_t p, const std::vector<char>& shared) {
        const size_t n = shared.size();
        for (size_t v = 0; v < n; ++v) {
            if (!shared[v] || (shared[(v + n - 1) % n] && shared[(v + 1) % n])) continue;
            const auto point = static_cast<size_t>(pointOf[p][v]);
            if (nodeOfPoint.size() <= point) nodeOfPoint.resize(point + 1, -1);
            if (nodeOfPoint[point] < 0) {
                nodeOfPoint[point] = static_cast<int32_t>(nodes.size());
                nodes.push_back(AreaNode{paths[p].vertices[v].anchor, {}});
            }
            AreaNode& node = nodes[static_cast<size_t>(nodeOfPoint[point])];
            const AreaNodeMember member{static_cast<int32_t>(p), static_cast<int32_t>(v)};
            if (std::find(node.members.begin(), node.members.end(), member) == node.members.end())
                node.members.push_back(member);
        }
    };
    for (size_t k = 0; k < paths.size(); ++k)
        for (size_t t = k + 1; t < paths.size(); ++t) {
            if (!BoxesWithin(boxes[k], boxes[t], kSharedPointSpread)) continue;
            const std::vector<int32_t> pointsK = pointsOf(k), pointsT = pointsOf(t);
            std::vector<char> sharedK(paths[k].vertices.size()), sharedT(paths[t].vertices.size());
            for (size_t v = 0; v < sharedK.size(); ++v) sharedK[v] = sharedWith(k, v, pointsT);
            for (size_t v = 0; v < sharedT.size(); ++v) sharedT[v] = sharedWith(t, v, pointsK);
            attach(t, sharedT);
            attach(k, sharedK);
        }
    for (size_t p = 0; p < paths.size(); ++p)
        for (size_t v = 0; v < paths[p].vertices.size(); ++v) {
            const int32_t point = pointOf[p][v];
            if (point >= 0 && static_cast<size_t>(point) < nodeOfPoint.size())
                paths[p].vertices[v].node = nodeOfPoint[static_cast<size_t>(point)];
        }
}

}  // namespace plain
