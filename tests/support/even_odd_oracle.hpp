// Oracles for areas under the even-odd rule, written apart from the geometry
// library: an outline drawn as a dense polyline (curves evaluated at many
// parameters), the exact even-odd area of polylines by horizontal slabs,
// and whether a point lies inside by the parity of crossings of a ray.
#pragma once

#include <geometry/types.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace oracle {

struct Vertex {
    double x, y;
};
using Polyline = std::vector<Vertex>;  // closed implicitly: the last vertex joins the first

// A closed path's outline (its segments in order, the last joining the
// first) with each cubic piece evaluated at steps parameters.
inline Polyline DenseOutline(const std::vector<PathSegment>& segments, int steps = 1000) {
    Polyline out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const PathSegment& a = segments[i];
        const PathSegment& b = segments[(i + 1) % segments.size()];
        const double px[4] = {a.anchor.x, a.out.x, b.in.x, b.anchor.x};
        const double py[4] = {a.anchor.y, a.out.y, b.in.y, b.anchor.y};
        for (int k = 0; k < steps; ++k) {
            const double t = static_cast<double>(k) / steps, u = 1 - t;
            const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
            out.push_back({w[0] * px[0] + w[1] * px[1] + w[2] * px[2] + w[3] * px[3],
                           w[0] * py[0] + w[1] * py[1] + w[2] * py[2] + w[3] * py[3]});
        }
    }
    return out;
}

// The total width at height y of the parts of the line y that lie inside
// an odd number of crossings: the crossings of every edge, sorted, paired.
inline double OddWidthAt(const std::vector<Polyline>& rings, double y) {
    std::vector<double> xs;
    for (const Polyline& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vertex a = ring[i], b = ring[(i + 1) % ring.size()];
            if ((a.y <= y) != (b.y <= y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
    std::sort(xs.begin(), xs.end());
    double width = 0;
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) width += xs[k + 1] - xs[k];
    return width;
}

// The exact area that the rings cover under the even-odd rule: between two
// consecutive vertex heights the inside width is linear in y, so its value
// at the slab's middle times the slab's height is the slab's area.
inline double EvenOddArea(const std::vector<Polyline>& rings) {
    std::vector<double> ys;
    for (const Polyline& ring : rings)
        for (const Vertex& v : ring) ys.push_back(v.y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    double area = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k)
        area += OddWidthAt(rings, (ys[k] + ys[k + 1]) / 2) * (ys[k + 1] - ys[k]);
    return area;
}

// Whether (x, y) lies inside under the even-odd rule: the parity of the
// edges that cross the ray to its right.
inline bool EvenOddHolds(const std::vector<Polyline>& rings, double x, double y) {
    bool odd = false;
    for (const Polyline& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vertex a = ring[i], b = ring[(i + 1) % ring.size()];
            if ((a.y <= y) != (b.y <= y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) odd = !odd;
        }
    return odd;
}

// How far (x, y) lies from the nearest edge of the rings.
inline double DistanceToOutline(const std::vector<Polyline>& rings, double x, double y) {
    double best = INFINITY;
    for (const Polyline& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vertex a = ring[i], b = ring[(i + 1) % ring.size()];
            const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
            const double t = length > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
        }
    return best;
}

}  // namespace oracle
