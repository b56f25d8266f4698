// The area builder's network as its method describes it, scanning instead
// of indexing: repeated paths found against every path read before (the
// paths here are polylines, whose middle point is the mean), node
// attachment against every node in creation order. The oracle of the
// indexed form.
#pragma once

#include "gundrel.hpp"

#include <geometry/geometry.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plain {

struct Member {
    int32_t edge;
    bool first;
};
struct Node {
    float x, y;
    std::vector<Member> members;
};
struct Edge {
    int32_t startNode, endNode;
};

struct Network {
    std::vector<Node> nodes;
    std::vector<Edge> edges;
    std::vector<std::vector<PathSegment>> lines;  // the paths that made edges, as drawn

    // Whether kept repeats a line read before, forwards or backwards: the
    // anchors and the handles between them within 0.0001.
    bool Repeats(const std::vector<PathSegment>& kept) const {
        const auto near = [](const FloatPoint& a, const FloatPoint& b) {
            return PointsCoincide(a.x, a.y, b.x, b.y, 0.0001) != 0;
        };
        for (const auto& line : lines) {
            if (line.size() != kept.size()) continue;
            const std::size_t n = line.size();
            for (const bool reversed : {false, true}) {
                bool same = true;
                for (std::size_t i = 0; i < n && same; ++i) {
                    const PathSegment& p = line[reversed ? n - 1 - i : i];
                    same = near(kept[i].anchor, p.anchor) && (i == 0 || near(kept[i].in, reversed ? p.out : p.in)) &&
                           (i + 1 == n || near(kept[i].out, reversed ? p.in : p.out));
                }
                if (same) return true;
            }
        }
        return false;
    }

    int32_t First(const FloatPoint& p) const {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (PointsCoincide(p.x, p.y, nodes[i].x, nodes[i].y, 0.0001) != 0) return static_cast<int32_t>(i);
        return -1;
    }
    int32_t Nearest(const FloatPoint& p) const {
        int32_t best = -1;
        double bestDistance = 0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (PointsCoincide(p.x, p.y, nodes[i].x, nodes[i].y, 0.0001) == 0) continue;
            const double d = ComputeDistance(p.x, p.y, nodes[i].x, nodes[i].y);
            if (best < 0 || d < bestDistance) best = static_cast<int32_t>(i), bestDistance = d;
        }
        return best;
    }
    int32_t Attach(int32_t node, const FloatPoint& p, int32_t edge, bool first) {
        if (node < 0) {
            nodes.push_back(Node{p.x, p.y, {{edge, first}}});
            return static_cast<int32_t>(nodes.size() - 1);
        }
        Node& n = nodes[static_cast<std::size_t>(node)];
        const double m = static_cast<double>(n.members.size());
        n.x = static_cast<float>((m * n.x + p.x) / (m + 1.0));
        n.y = static_cast<float>((m * n.y + p.y) / (m + 1.0));
        n.members.push_back({edge, first});
        return node;
    }
    void AddEdge(const FloatPoint& first, const FloatPoint& last) {
        const auto edge = static_cast<int32_t>(edges.size());
        int32_t f = -2, l = -2;
        if (!nodes.empty() && PointsCoincide(first.x, first.y, last.x, last.y, 0.0001) != 0) {
            const int32_t s = Nearest(first), e = Nearest(last);
            if (s >= 0 && s == e) {
                const Node& n = nodes[static_cast<std::size_t>(s)];
                if (ComputeDistance(last.x, last.y, n.x, n.y) > ComputeDistance(first.x, first.y, n.x, n.y))
                    f = s, l = -1;
                else
                    f = -1, l = e;
            }
        }
        Edge e{Attach(f == -2 ? First(first) : f, first, edge, true), -1};
        edges.push_back(e);
        edges.back().endNode = Attach(l == -2 ? First(last) : l, last, edge, false);
    }
    // The anchors of one path, its duplicates dropped and a middle added as the method says.
    void AddPath(const std::vector<PathSegment>& segments) {
        std::vector<PathSegment> kept;
        for (const PathSegment& s : segments) {
            if (!kept.empty()) {
                const PathSegment& k = kept.back();
                if (k.anchor.x == s.anchor.x && k.anchor.y == s.anchor.y && k.in.x == s.in.x && k.in.y == s.in.y &&
                    k.out.x == s.out.x && k.out.y == s.out.y)
                    continue;
            }
            kept.push_back(s);
        }
        if (kept.size() < 2 || Repeats(kept)) return;
        lines.push_back(kept);
        if (kept.size() == 2) {
            PathSegment m{};
            m.anchor = {static_cast<float>((static_cast<double>(kept[0].anchor.x) + kept[1].anchor.x) / 2.0),
                        static_cast<float>((static_cast<double>(kept[0].anchor.y) + kept[1].anchor.y) / 2.0)};
            kept.insert(kept.begin() + 1, m);
        }
        const std::size_t n = kept.size(), h = n / 2 + 1;
        AddEdge(kept[0].anchor, kept[h - 1].anchor);
        AddEdge(kept[h - 1].anchor, kept[n - 1].anchor);
    }
};

}  // namespace plain
