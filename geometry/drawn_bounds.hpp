// The box of what a path draws, shared by the host (its bounds query) and
// the modules that measure art themselves: the exact extent of each cubic
// piece the path strokes, not the box of its control points.
//
// A piece runs from one anchor through its out handle and the next
// segment's in handle to the next anchor; a closed path adds the piece from
// the last anchor back to the first. The first segment's in handle and the
// last one's out handle of an open path draw nothing and are left out. A
// cubic reaches its extremes on an axis at its end points or where its
// derivative on that axis is zero, so each piece adds its ends and the real
// roots in (0, 1) of that quadratic (closed form, in doubles). A path of one
// open segment is its anchor.
#ifndef CARTO_GEOMETRY_DRAWN_BOUNDS_HPP
#define CARTO_GEOMETRY_DRAWN_BOUNDS_HPP

#include <geometry/types.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

// A box being grown in doubles.
struct DrawnBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true;

    void Add(double x, double y) {
        if (empty) {
            minX = maxX = x;
            minY = maxY = y;
            empty = false;
            return;
        }
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
};

// The parameters in (0, 1) where the cubic p0 p1 p2 p3 of one axis turns:
// roots of a t^2 + b t + c (the derivative divided by 3). Writes up to two
// into t and answers how many.
inline int DrawnCubicTurns(double p0, double p1, double p2, double p3, double t[2]) {
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    int n = 0;
    const auto keep = [&](double r) {
        if (r > 0 && r < 1) t[n++] = r;
    };
    if (a == 0) {
        if (b != 0) keep(-c / b);
        return n;
    }
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return n;
    // The form that loses no digits when b*b dwarfs a*c.
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    keep(q / a);
    if (q != 0) {
        const double r = c / q;
        if (n == 0 || r != t[0]) keep(r);
    }
    return n;
}

// Grows the box by the cubic piece from p0 through p1 and p2 to p3.
inline void AddDrawnCubic(DrawnBox& box, FloatPoint p0, FloatPoint p1, FloatPoint p2, FloatPoint p3) {
    box.Add(p0.x, p0.y);
    box.Add(p3.x, p3.y);
    const auto at = [](double t, double a, double b, double c, double d) {
        const double m = 1 - t;
        return m * m * m * a + 3 * m * m * t * b + 3 * m * t * t * c + t * t * t * d;
    };
    double t[2];
    const int nx = DrawnCubicTurns(p0.x, p1.x, p2.x, p3.x, t);
    for (int k = 0; k < nx; ++k) {
        const double x = at(t[k], p0.x, p1.x, p2.x, p3.x);
        box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
    }
    const int ny = DrawnCubicTurns(p0.y, p1.y, p2.y, p3.y, t);
    for (int k = 0; k < ny; ++k) {
        const double y = at(t[k], p0.y, p1.y, p2.y, p3.y);
        box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
    }
}

// Grows the box by everything the path draws.
inline void AddDrawnPath(DrawnBox& box, std::span<const PathSegment> segments, bool closed) {
    if (segments.empty()) return;
    box.Add(segments[0].anchor.x, segments[0].anchor.y);
    for (std::size_t i = 1; i < segments.size(); ++i)
        AddDrawnCubic(box, segments[i - 1].anchor, segments[i - 1].out, segments[i].in, segments[i].anchor);
    if (closed)
        AddDrawnCubic(box, segments.back().anchor, segments.back().out, segments.front().in,
                      segments.front().anchor);
}

// The box (y up: top is the largest y) of what the path draws, each side
// rounded to the nearest float. Answers false and leaves box alone for a
// path without segments.
inline bool DrawnPathBounds(std::span<const PathSegment> segments, bool closed, FloatRect& box) {
    DrawnBox grown;
    AddDrawnPath(grown, segments, closed);
    if (grown.empty) return false;
    box = {static_cast<float>(grown.minX), static_cast<float>(grown.maxY), static_cast<float>(grown.maxX),
           static_cast<float>(grown.minY)};
    return true;
}

#endif
