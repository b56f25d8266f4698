// The area-node pass as its method describes it: every pair of paths, every
// pair of vertices, every node searched in order. The oracle of the indexed
// pass (tests, comparing every pair of paths) and its comparison
// (benchmarks, which pass over pairs whose boxes, grown by the tolerance and
// kept around the anchors as they move, are apart: the same results).
#pragma once

#include "geometry/area_nodes.hpp"
#include "geometry/geometry.hpp"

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

inline void Include(IndexBox& box, const FloatPoint& p) {
    if (p.x < box.minX) box.minX = p.x;
    if (p.y < box.minY) box.minY = p.y;
    if (p.x > box.maxX) box.maxX = p.x;
    if (p.y > box.maxY) box.maxY = p.y;
}

inline void Attach(std::vector<AreaPath>& paths, std::vector<AreaNode>& nodes, std::vector<IndexBox>& boxes,
                   int32_t path, int32_t vertex) {
    AreaVertex& p = paths[static_cast<size_t>(path)].vertices[static_cast<size_t>(vertex)];
    for (size_t i = 0; i < nodes.size(); ++i) {
        AreaNode& node = nodes[i];
        if (!Coincide(p.anchor, node.position)) continue;
        const double m = static_cast<double>(node.members.size());
        node.position = {Stored((m * p.anchor.x + node.position.x) / (m + 1.0)),
                         Stored((m * p.anchor.y + node.position.y) / (m + 1.0))};
        p.anchor = node.position;
        Include(boxes[static_cast<size_t>(path)], p.anchor);
        p.node = static_cast<int32_t>(i);
        bool member = false;
        for (const AreaNodeMember& x : node.members) member |= x.path == path && x.vertex == vertex;
        if (!member) node.members.push_back({path, vertex});
        return;
    }
    nodes.push_back(AreaNode{p.anchor, {{path, vertex}}});
    p.node = static_cast<int32_t>(nodes.size() - 1);
}

inline void NodeVertices(std::vector<AreaPath>& paths, std::vector<AreaNode>& nodes, std::vector<IndexBox>& boxes,
                         int32_t path, const std::vector<char>& shared) {
    const auto n = static_cast<int32_t>(shared.size());
    for (int32_t v = 0; v < n; ++v) {
        if (!shared[static_cast<size_t>(v)]) continue;
        const bool before = shared[static_cast<size_t>((v + n - 1) % n)];
        const bool after = shared[static_cast<size_t>((v + 1) % n)];
        if (!before || !after) Attach(paths, nodes, boxes, path, v);
    }
}

enum class Pairs { All, BoxesNear };

inline void AreaNodes(std::vector<AreaPath>& paths, std::vector<AreaNode>& nodes, Pairs pairs = Pairs::All) {
    std::vector<IndexBox> boxes;
    for (const AreaPath& p : paths) boxes.push_back(AnchorBox(p.vertices));
    for (size_t k = 0; k < paths.size(); ++k) {
        for (size_t t = k + 1; t < paths.size(); ++t) {
            if (pairs == Pairs::BoxesNear && !BoxesTouchWithin(boxes[k], boxes[t], kAreaNodeTolerance)) continue;
            std::vector<AreaVertex>& K = paths[k].vertices;
            std::vector<AreaVertex>& T = paths[t].vertices;
            std::vector<char> sharedK(K.size(), 0), sharedT(T.size(), 0);
            bool any = false;
            for (size_t i = 0; i < K.size(); ++i)
                for (size_t j = 0; j < T.size(); ++j)
                    if (Coincide(K[i].anchor, T[j].anchor)) {
                        sharedK[i] = sharedT[j] = 1;
                        any = true;
                        const auto x = Stored((static_cast<double>(K[i].anchor.x) + T[j].anchor.x) / 2.0);
                        const auto y = Stored((static_cast<double>(K[i].anchor.y) + T[j].anchor.y) / 2.0);
                        ShiftTo(K[i], x, y);
                        ShiftTo(T[j], x, y);
                        Include(boxes[k], K[i].anchor);
                        Include(boxes[t], T[j].anchor);
                    }
            if (!any) continue;
            NodeVertices(paths, nodes, boxes, static_cast<int32_t>(t), sharedT);
            NodeVertices(paths, nodes, boxes, static_cast<int32_t>(k), sharedK);
        }
    }
}

}  // namespace plain
