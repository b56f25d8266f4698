// Polygonize of straight lines the plain way, sharing nothing with the area
// builder: every point of every line a vertex (points within the node
// tolerance on each axis are the first of them), every line piece split at
// each vertex within the tolerance of its inside, each stretch once, the
// pieces with one face on both sides (loose ends, bridges) left out, and the
// faces traced by turning at each vertex to the next piece clockwise. A
// traced walk that passes a vertex twice is cut there into rings; rings
// running counter-clockwise are outlines, the others holes, each hole in the
// smallest outline round one of its vertices off that outline. Everything by
// scanning every pair: only for small networks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace polygonize {

struct Point {
    double x, y;
};

struct Polygon {
    double outline = 0;  // area inside the outline
    double holes = 0;    // area of the holes
    int holeCount = 0;
    double cx = 0, cy = 0;  // centroid of the outline
};

inline std::vector<Polygon> Polygons(const std::vector<std::vector<Point>>& lines, double tolerance = 0.0001) {
    std::vector<Point> vertex;
    std::vector<std::vector<int>> ids;
    for (const auto& line : lines) {
        ids.emplace_back();
        for (const Point& p : line) {
            int found = -1;
            for (std::size_t v = 0; v < vertex.size() && found < 0; ++v)
                if (std::fabs(vertex[v].x - p.x) <= tolerance && std::fabs(vertex[v].y - p.y) <= tolerance) found = static_cast<int>(v);
            if (found < 0) {
                found = static_cast<int>(vertex.size());
                vertex.push_back(p);
            }
            ids.back().push_back(found);
        }
    }
    // Pieces, split at the vertices on them.
    std::set<std::pair<int, int>> pieces;
    for (const auto& line : ids)
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            const Point a = vertex[static_cast<std::size_t>(line[k])], b = vertex[static_cast<std::size_t>(line[k + 1])];
            std::vector<std::pair<double, int>> on{{0.0, line[k]}, {1.0, line[k + 1]}};
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            for (std::size_t v = 0; v < vertex.size() && l2 > 0; ++v) {
                const Point& p = vertex[v];
                const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
                if (t <= 0 || t >= 1) continue;
                if (std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy) > tolerance) continue;
                if (std::hypot(p.x - a.x, p.y - a.y) <= tolerance || std::hypot(p.x - b.x, p.y - b.y) <= tolerance) continue;
                on.emplace_back(t, static_cast<int>(v));
            }
            std::sort(on.begin(), on.end());
            for (std::size_t i = 0; i + 1 < on.size(); ++i)
                if (on[i].second != on[i + 1].second)
                    pieces.insert({std::min(on[i].second, on[i + 1].second), std::max(on[i].second, on[i + 1].second)});
        }
    // Half-edges 2e (first to second) and 2e + 1 back.
    std::vector<int> from;
    for (const auto& [a, b] : pieces) from.push_back(a), from.push_back(b);
    const auto to = [&](int h) { return from[static_cast<std::size_t>(h ^ 1)]; };
    const auto angle = [&](int h) {
        const Point& a = vertex[static_cast<std::size_t>(from[static_cast<std::size_t>(h)])];
        const Point& b = vertex[static_cast<std::size_t>(to(h))];
        return std::atan2(b.y - a.y, b.x - a.x);
    };
    std::vector<bool> live(pieces.size(), true);
    std::vector<int> face;
    std::vector<std::vector<int>> walks;
    const auto trace = [&] {
        std::vector<std::vector<int>> around(vertex.size());
        for (std::size_t h = 0; h < from.size(); ++h)
            if (live[h / 2]) around[static_cast<std::size_t>(from[h])].push_back(static_cast<int>(h));
        for (auto& list : around) std::sort(list.begin(), list.end(), [&](int a, int b) { return angle(a) < angle(b); });
        face.assign(from.size(), -1);
        walks.clear();
        for (std::size_t start = 0; start < from.size(); ++start) {
            if (face[start] >= 0 || !live[start / 2]) continue;
            std::vector<int> walk;
            int h = static_cast<int>(start);
            do {
                face[static_cast<std::size_t>(h)] = static_cast<int>(walks.size());
                walk.push_back(h);
                const auto& list = around[static_cast<std::size_t>(to(h))];
                const auto i = static_cast<int>(std::find(list.begin(), list.end(), h ^ 1) - list.begin());
                const int n = static_cast<int>(list.size());
                h = list[static_cast<std::size_t>((i + n - 1) % n)];
            } while (h != static_cast<int>(start));
            walks.push_back(walk);
        }
    };
    trace();
    for (std::size_t e = 0; e < pieces.size(); ++e)
        if (face[2 * e] == face[2 * e + 1]) live[e] = false;
    trace();
    // Rings: a walk cut at each vertex it comes back to.
    std::vector<std::vector<int>> rings;
    for (const auto& walk : walks) {
        std::vector<int> stack;
        for (const int h : walk) {
            const int v = from[static_cast<std::size_t>(h)];
            for (std::size_t i = 0; i < stack.size(); ++i)
                if (from[static_cast<std::size_t>(stack[i])] == v) {
                    rings.emplace_back(stack.begin() + static_cast<std::ptrdiff_t>(i), stack.end());
                    stack.resize(i);
                    break;
                }
            stack.push_back(h);
        }
        if (!stack.empty()) rings.push_back(stack);
    }
    struct Traced {
        std::vector<int> vertices;
        double area, cx, cy;
    };
    std::vector<Traced> outlines, holes;
    for (const auto& ring : rings) {
        Traced t{{}, 0, 0, 0};
        const Point o = vertex[static_cast<std::size_t>(from[static_cast<std::size_t>(ring.front())])];
        double a2 = 0, sx = 0, sy = 0;
        for (const int h : ring) {
            const Point& p = vertex[static_cast<std::size_t>(from[static_cast<std::size_t>(h)])];
            const Point& q = vertex[static_cast<std::size_t>(to(h))];
            const double px = p.x - o.x, py = p.y - o.y, qx = q.x - o.x, qy = q.y - o.y, c = px * qy - qx * py;
            a2 += c, sx += (px + qx) * c, sy += (py + qy) * c;
            t.vertices.push_back(from[static_cast<std::size_t>(h)]);
        }
        if (std::fabs(a2) < 1e-9) continue;
        t.area = a2 / 2, t.cx = o.x + sx / (3 * a2), t.cy = o.y + sy / (3 * a2);
        (a2 > 0 ? outlines : holes).push_back(t);
    }
    const auto inside = [&](const Traced& ring, const Point& p) {
        bool in = false;
        for (std::size_t i = 0, j = ring.vertices.size() - 1; i < ring.vertices.size(); j = i++) {
            const Point& a = vertex[static_cast<std::size_t>(ring.vertices[i])];
            const Point& b = vertex[static_cast<std::size_t>(ring.vertices[j])];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
        }
        return in;
    };
    std::vector<Polygon> out;
    for (const Traced& t : outlines) out.push_back(Polygon{t.area, 0, 0, t.cx, t.cy});
    for (const Traced& hole : holes) {
        int best = -1;
        for (std::size_t s = 0; s < outlines.size(); ++s) {
            const Traced& shell = outlines[s];
            int test = -1;
            for (const int v : hole.vertices)
                if (std::find(shell.vertices.begin(), shell.vertices.end(), v) == shell.vertices.end()) {
                    test = v;
                    break;
                }
            if (test < 0 || !inside(shell, vertex[static_cast<std::size_t>(test)])) continue;
            if (best < 0 || shell.area < outlines[static_cast<std::size_t>(best)].area) best = static_cast<int>(s);
        }
        if (best < 0) continue;
        out[static_cast<std::size_t>(best)].holes += -hole.area;
        ++out[static_cast<std::size_t>(best)].holeCount;
    }
    return out;
}

}  // namespace polygonize
