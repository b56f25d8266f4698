// Oracles for tests of cut curves, written apart from the geometry library:
// where a straight segment truly crosses a cubic (recursive subdivision in
// long double), how far two drawn paths lie from each other (dense samples
// of each against the other's polyline), and the box of a drawn path (the
// cubic's turning points by the quadratic formula on its Bernstein
// derivative, in long double).
#pragma once

#include <geometry/types.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace oracle {

// P0, P1, P2, P3 of a cubic.
struct Cubic {
    long double x[4], y[4];
};

inline Cubic CubicOf(FloatPoint p0, FloatPoint p1, FloatPoint p2, FloatPoint p3) {
    return {{p0.x, p1.x, p2.x, p3.x}, {p0.y, p1.y, p2.y, p3.y}};
}

inline void PointAt(const Cubic& c, long double t, long double& x, long double& y) {
    const long double u = 1 - t;
    const long double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    x = a * c.x[0] + b * c.x[1] + d * c.x[2] + e * c.x[3];
    y = a * c.y[0] + b * c.y[1] + d * c.y[2] + e * c.y[3];
}

struct Crossing {
    long double t, x, y;
    long double along;  // distance from the segment's start along it
    long double sine;   // of the angle between curve and segment
};

namespace detail {

inline void Halve(const long double (&p)[4], long double (&left)[4], long double (&right)[4]) {
    const long double p01 = (p[0] + p[1]) / 2, p12 = (p[1] + p[2]) / 2, p23 = (p[2] + p[3]) / 2;
    const long double p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2, s = (p012 + p123) / 2;
    left[0] = p[0], left[1] = p01, left[2] = p012, left[3] = s;
    right[0] = s, right[1] = p123, right[2] = p23, right[3] = p[3];
}

// Parameters of sub-curves, halved until 1e-13 wide, whose control points
// do not all lie strictly on one side of the line.
inline void Subdivide(const Cubic& c, long double t0, long double t1, long double ax, long double ay, long double dx,
                      long double dy, std::vector<long double>& out) {
    int below = 0, above = 0;
    for (int k = 0; k < 4; ++k) {
        const long double g = dx * (c.y[k] - ay) - dy * (c.x[k] - ax);
        below += g < 0;
        above += g > 0;
    }
    if (below == 4 || above == 4) return;
    if (below == 0 && above == 0) return;  // lying on the line: no crossing
    if (t1 - t0 < 1e-13L) {
        out.push_back((t0 + t1) / 2);
        return;
    }
    Cubic left, right;
    Halve(c.x, left.x, right.x);
    Halve(c.y, left.y, right.y);
    const long double mid = (t0 + t1) / 2;
    Subdivide(left, t0, mid, ax, ay, dx, dy, out);
    Subdivide(right, mid, t1, ax, ay, dx, dy, out);
}

}  // namespace detail

// Where the cubic meets the segment a-b, in order along the cubic: every
// place where it crosses or touches the segment's line, lying within the
// segment's ends widened by `slack`; places whose points lie within
// `coincide` in x and y of the one before count once.
inline std::vector<Crossing> Crossings(const Cubic& c, FloatPoint a, FloatPoint b, long double slack = 0.001L,
                                      long double coincide = 0.01L) {
    const long double dx = static_cast<long double>(b.x) - a.x, dy = static_cast<long double>(b.y) - a.y;
    const long double length = std::sqrt(dx * dx + dy * dy);
    std::vector<Crossing> found;
    if (!(length > 0)) return found;
    std::vector<long double> ts;
    detail::Subdivide(c, 0, 1, a.x, a.y, dx, dy, ts);
    std::sort(ts.begin(), ts.end());
    long double previous = -1;
    for (long double t : ts) {
        const bool sameRun = t - previous < 1e-9L;
        previous = t;
        if (sameRun) continue;
        Crossing x{t, 0, 0, 0, 0};
        PointAt(c, t, x.x, x.y);
        x.along = ((x.x - a.x) * dx + (x.y - a.y) * dy) / length;
        if (x.along < -slack || x.along > length + slack) continue;
        // The tangent by a small central difference.
        long double x1, y1, x2, y2;
        const long double h = 1e-7L;
        PointAt(c, std::max<long double>(0, t - h), x1, y1);
        PointAt(c, std::min<long double>(1, t + h), x2, y2);
        const long double tx = x2 - x1, ty = y2 - y1, tl = std::sqrt(tx * tx + ty * ty);
        x.sine = tl > 0 ? std::fabs(tx * dy - ty * dx) / (tl * length) : 0;
        if (!found.empty() && std::fabs(found.back().x - x.x) <= coincide && std::fabs(found.back().y - x.y) <= coincide)
            continue;
        found.push_back(x);
    }
    return found;
}

// A drawn path (host segments, open) as dense points along its curves.
inline std::vector<FloatPoint> Samples(const std::vector<PathSegment>& path, int perPiece) {
    std::vector<FloatPoint> out;
    for (size_t k = 1; k < path.size(); ++k) {
        const Cubic c = CubicOf(path[k - 1].anchor, path[k - 1].out, path[k].in, path[k].anchor);
        for (int j = k == 1 ? 0 : 1; j <= perPiece; ++j) {
            long double x, y;
            PointAt(c, static_cast<long double>(j) / perPiece, x, y);
            out.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
    }
    return out;
}

// The distance of p from the polyline's pieces from-1..from to to-2..to-1;
// nearest receives the end of the nearest piece.
inline double DistanceToPolyline(FloatPoint p, const std::vector<FloatPoint>& line, size_t from, size_t to,
                                 size_t& nearest) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = std::max<size_t>(from, 1); k < std::min(to, line.size()); ++k) {
        const double ax = line[k - 1].x, ay = line[k - 1].y, bx = line[k].x, by = line[k].y;
        const double dx = bx - ax, dy = by - ay, l = dx * dx + dy * dy;
        const double t = l > 0 ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / l, 0.0, 1.0) : 0.0;
        const double d = std::hypot(p.x - (ax + t * dx), p.y - (ay + t * dy));
        if (d < best) {
            best = d;
            nearest = k;
        }
    }
    return best;
}

// The largest distance of a point of `from` to the polyline `to`. Each point
// is first measured in a window around the previous point's match; one
// farther than `enough` from it is measured against the whole polyline.
inline double Deviation(const std::vector<FloatPoint>& from, const std::vector<FloatPoint>& to, double enough) {
    double worst = 0;
    size_t at = 1;
    constexpr size_t kWindow = 50;
    for (const FloatPoint& p : from) {
        size_t nearest = at;
        double d = DistanceToPolyline(p, to, at > kWindow ? at - kWindow : 1, at + kWindow, nearest);
        if (d > enough) d = DistanceToPolyline(p, to, 1, to.size(), nearest);
        at = nearest;
        worst = std::max(worst, d);
    }
    return worst;
}

// How far apart two drawn paths are, both ways.
inline double PathsApart(const std::vector<PathSegment>& a, const std::vector<PathSegment>& b, int perPiece = 200) {
    const std::vector<FloatPoint> sa = Samples(a, perPiece), sb = Samples(b, perPiece);
    return std::max(Deviation(sa, sb, 0.005), Deviation(sb, sa, 0.005));
}

// The box of what a path draws: per piece its ends and the points where the
// derivative on an axis vanishes. The derivative of a cubic is
// 3[(1-t)^2 d0 + 2(1-t)t d1 + t^2 d2] with d_i = P_{i+1} - P_i, a quadratic
// A t^2 + B t + C with A = d0 - 2 d1 + d2, B = 2 (d1 - d0), C = d0.
struct Box {
    long double left, bottom, right, top;
    long double CentreX() const { return (left + right) / 2; }
    long double CentreY() const { return (bottom + top) / 2; }
};

namespace detail {

inline void AxisRange(const long double (&p)[4], long double& low, long double& high) {
    low = std::min(p[0], p[3]);
    high = std::max(p[0], p[3]);
    const long double d0 = p[1] - p[0], d1 = p[2] - p[1], d2 = p[3] - p[2];
    const long double A = d0 - 2 * d1 + d2, B = 2 * (d1 - d0), C = d0;
    std::vector<long double> roots;
    if (std::fabs(A) < 1e-18L) {
        if (B != 0) roots.push_back(-C / B);
    } else {
        const long double disc = B * B - 4 * A * C;
        if (disc >= 0) {
            roots.push_back((-B + std::sqrt(disc)) / (2 * A));
            roots.push_back((-B - std::sqrt(disc)) / (2 * A));
        }
    }
    for (long double t : roots) {
        if (!(t > 0 && t < 1)) continue;
        const long double u = 1 - t;
        const long double v = u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
        low = std::min(low, v);
        high = std::max(high, v);
    }
}

}  // namespace detail

inline Box CubicBox(const Cubic& c) {
    Box b{};
    detail::AxisRange(c.x, b.left, b.right);
    detail::AxisRange(c.y, b.bottom, b.top);
    return b;
}

// The drawn box of a path (the closing piece too when it is closed); a path
// of one open segment is its anchor.
inline Box DrawnBox(const std::vector<PathSegment>& path, bool closed) {
    Box box{path[0].anchor.x, path[0].anchor.y, path[0].anchor.x, path[0].anchor.y};
    const auto add = [&](const PathSegment& a, const PathSegment& b) {
        const Box piece = CubicBox(CubicOf(a.anchor, a.out, b.in, b.anchor));
        box.left = std::min(box.left, piece.left), box.right = std::max(box.right, piece.right);
        box.bottom = std::min(box.bottom, piece.bottom), box.top = std::max(box.top, piece.top);
    };
    for (size_t k = 1; k < path.size(); ++k) add(path[k - 1], path[k]);
    if (closed) add(path.back(), path.front());
    return box;
}

}  // namespace oracle
