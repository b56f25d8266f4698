// The faces of a straight-line network found the plain way, sharing nothing
// with the area builder: the lines' vertices merged where they lie within a
// radius, every line piece an edge of a planar graph (a piece drawn twice,
// in either direction, is one edge), and the faces traced by turning at each
// vertex to the next edge clockwise. A bounded face is expected as an area
// when its border, without the pieces that have the face on both sides
// (dangles, bridges), is one simple ring, when no other part of the network
// that encloses a face lies inside it (an area holding another is not
// innermost), and when at most maxPaths lines border it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

namespace oracle {

struct Point {
    double x, y;
};

struct Face {
    double area;        // positive
    double cx, cy;      // centroid
    int paths;          // lines along its border
};

class FaceFinder {
public:
    // lines: each a polyline of vertices; vertices within merge of one
    // another are one vertex (at the first one's position).
    FaceFinder(const std::vector<std::vector<Point>>& lines, double merge) {
        // Vertices, merged through a grid of cells of the merge radius.
        std::map<std::pair<int64_t, int64_t>, std::vector<int>> cells;
        std::vector<std::vector<int>> ids(lines.size());
        for (std::size_t l = 0; l < lines.size(); ++l)
            for (const Point& p : lines[l]) {
                const int64_t cx = static_cast<int64_t>(std::floor(p.x / merge));
                const int64_t cy = static_cast<int64_t>(std::floor(p.y / merge));
                int found = -1;
                for (int64_t dx = -1; dx <= 1 && found < 0; ++dx)
                    for (int64_t dy = -1; dy <= 1 && found < 0; ++dy) {
                        auto it = cells.find({cx + dx, cy + dy});
                        if (it == cells.end()) continue;
                        for (const int v : it->second)
                            if (std::hypot(vertices_[static_cast<std::size_t>(v)].x - p.x,
                                           vertices_[static_cast<std::size_t>(v)].y - p.y) <= merge) {
                                found = v;
                                break;
                            }
                    }
                if (found < 0) {
                    found = static_cast<int>(vertices_.size());
                    vertices_.push_back(p);
                    cells[{cx, cy}].push_back(found);
                }
                ids[l].push_back(found);
            }
        // Edges, each once, named after the first line that draws it.
        std::map<std::pair<int, int>, int> edgeLine;
        for (std::size_t l = 0; l < lines.size(); ++l)
            for (std::size_t k = 0; k + 1 < ids[l].size(); ++k) {
                const int a = ids[l][k], b = ids[l][k + 1];
                if (a == b) continue;
                edgeLine.emplace(std::pair{std::min(a, b), std::max(a, b)}, static_cast<int>(l));
            }
        // Half-edges 2e (a -> b) and 2e + 1 (b -> a); each vertex's outgoing
        // half-edges by angle, counter-clockwise.
        for (const auto& [key, line] : edgeLine) {
            from_.push_back(key.first), from_.push_back(key.second);
            line_.push_back(line), line_.push_back(line);
        }
        around_.assign(vertices_.size(), {});
        for (std::size_t h = 0; h < from_.size(); ++h) around_[static_cast<std::size_t>(from_[h])].push_back(static_cast<int>(h));
        for (auto& list : around_)
            std::sort(list.begin(), list.end(), [&](int a, int b) { return Angle(a) < Angle(b); });
        slot_.assign(from_.size(), 0);
        for (auto& list : around_)
            for (std::size_t i = 0; i < list.size(); ++i) slot_[static_cast<std::size_t>(list[i])] = static_cast<int>(i);
        // Components, for the islands.
        component_.resize(vertices_.size());
        std::iota(component_.begin(), component_.end(), 0);
        for (std::size_t h = 0; h < from_.size(); h += 2) Join(from_[h], from_[h + 1]);
        Trace();
    }

    // The faces expected as areas.
    std::vector<Face> Expected(int maxPaths) const {
        // A vertex of each part that has a bounded face of its own.
        std::map<int, int> enclosing;
        for (const Traced& t : traced_)
            if (t.area > 0) enclosing.emplace(Root(from_[static_cast<std::size_t>(t.halves.front())]), from_[static_cast<std::size_t>(t.halves.front())]);
        std::vector<Face> out;
        for (const Traced& t : traced_) {
            if (t.area <= 0 || !t.simple || t.paths > maxPaths) continue;
            const int own = Root(from_[static_cast<std::size_t>(t.halves.front())]);
            bool holds = false;
            for (const auto& [part, v] : enclosing)
                if (part != own && Inside(t, vertices_[static_cast<std::size_t>(v)])) holds = true;
            if (!holds) out.push_back(Face{t.area, t.cx, t.cy, t.paths});
        }
        return out;
    }

private:
    struct Traced {
        std::vector<int> halves;
        double area = 0, cx = 0, cy = 0;
        bool simple = false;
        int paths = 0;
    };

    int To(int h) const { return from_[static_cast<std::size_t>(h ^ 1)]; }
    double Angle(int h) const {
        const Point& a = vertices_[static_cast<std::size_t>(from_[static_cast<std::size_t>(h)])];
        const Point& b = vertices_[static_cast<std::size_t>(To(h))];
        return std::atan2(b.y - a.y, b.x - a.x);
    }
    int Root(int v) const {
        while (component_[static_cast<std::size_t>(v)] != v) v = component_[static_cast<std::size_t>(v)];
        return v;
    }
    void Join(int a, int b) {
        a = Root(a), b = Root(b);
        if (a != b) component_[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }

    // Each face: from a half-edge u -> v on to v -> w, w the neighbour of v
    // next clockwise from u; bounded faces come out counter-clockwise.
    void Trace() {
        std::vector<int> face(from_.size(), -1);
        for (std::size_t start = 0; start < from_.size(); ++start) {
            if (face[start] >= 0) continue;
            Traced t;
            int h = static_cast<int>(start);
            do {
                face[static_cast<std::size_t>(h)] = static_cast<int>(traced_.size());
                t.halves.push_back(h);
                const int twin = h ^ 1;
                const auto& list = around_[static_cast<std::size_t>(To(h))];
                const int i = slot_[static_cast<std::size_t>(twin)];
                h = list[static_cast<std::size_t>((i + static_cast<int>(list.size()) - 1) % static_cast<int>(list.size()))];
            } while (h != static_cast<int>(start));
            traced_.push_back(std::move(t));
        }
        for (Traced& t : traced_) {
            const Point& o = vertices_[static_cast<std::size_t>(from_[static_cast<std::size_t>(t.halves.front())])];
            double a2 = 0, sx = 0, sy = 0;
            for (const int h : t.halves) {
                const Point& p = vertices_[static_cast<std::size_t>(from_[static_cast<std::size_t>(h)])];
                const Point& q = vertices_[static_cast<std::size_t>(To(h))];
                const double px = p.x - o.x, py = p.y - o.y, qx = q.x - o.x, qy = q.y - o.y;
                const double c = px * qy - qx * py;
                a2 += c;
                sx += (px + qx) * c;
                sy += (py + qy) * c;
            }
            t.area = a2 / 2;
            if (a2 != 0) t.cx = o.x + sx / (3 * a2), t.cy = o.y + sy / (3 * a2);
            // The border without the pieces that have this face on both sides.
            std::vector<int> border;
            for (const int h : t.halves)
                if (face[static_cast<std::size_t>(h ^ 1)] != face[static_cast<std::size_t>(h)]) border.push_back(h);
            std::set<int> seen, lines;
            bool simple = !border.empty();
            for (std::size_t i = 0; i < border.size() && simple; ++i) {
                const int h = border[i], next = border[(i + 1) % border.size()];
                simple = To(h) == from_[static_cast<std::size_t>(next)] && seen.insert(from_[static_cast<std::size_t>(h)]).second;
                lines.insert(line_[static_cast<std::size_t>(h)]);
            }
            t.simple = simple;
            t.paths = static_cast<int>(lines.size());
        }
    }

    // Even-odd on the face's border (pieces drawn both ways cancel).
    bool Inside(const Traced& t, const Point& p) const {
        bool in = false;
        for (const int h : t.halves) {
            const Point& a = vertices_[static_cast<std::size_t>(from_[static_cast<std::size_t>(h)])];
            const Point& b = vertices_[static_cast<std::size_t>(To(h))];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
        }
        return in;
    }

    std::vector<Point> vertices_;
    std::vector<int> from_, line_;
    std::vector<std::vector<int>> around_;
    std::vector<int> slot_;
    std::vector<int> component_;
    std::vector<Traced> traced_;
};

}  // namespace oracle
