// Exact areas for the tests, in square millimetres.
#ifndef WENDRIK_TESTS_EXACT_AREA_HPP
#define WENDRIK_TESTS_EXACT_AREA_HPP

#include "area_raster.hpp"

#include <cmath>
#include <vector>

namespace wendrik::testing {

inline constexpr double kSquarePointsPerSquareMm = kPointsPerMillimetre * kPointsPerMillimetre;

// The area inside a closed outline of cubic pieces (segments with the first
// repeated at the end), by Green's theorem: x(t)·y'(t) is a polynomial of
// degree 5, which three-point Gauss-Legendre integrates exactly. Straight
// segments (handles on their anchors) are cubics too.
inline double ExactArea(const std::vector<PathSegment>& closedOutline) {
    const double nodes[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)};
    const double weights[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    double area = 0;
    for (std::size_t i = 0; i + 1 < closedOutline.size(); ++i) {
        const FloatPoint p[4] = {closedOutline[i].anchor, closedOutline[i].out, closedOutline[i + 1].in,
                                 closedOutline[i + 1].anchor};
        for (int g = 0; g < 3; ++g) {
            const double t = 0.5 * (nodes[g] + 1), u = 1 - t;
            const double x = u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x;
            const double dy =
                3 * u * u * (p[1].y - p[0].y) + 6 * u * t * (p[2].y - p[1].y) + 3 * t * t * (p[3].y - p[2].y);
            area += 0.5 * weights[g] * x * dy;
        }
    }
    return std::fabs(area) / kSquarePointsPerSquareMm;
}

// The polygon area of a ring (its anchors; the last repeats the first).
inline double RingArea(const std::vector<PathSegment>& ring) {
    double twice = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        twice += static_cast<double>(ring[i].anchor.x) * ring[i + 1].anchor.y -
                 static_cast<double>(ring[i + 1].anchor.x) * ring[i].anchor.y;
    return std::fabs(twice) / 2 / kSquarePointsPerSquareMm;
}

// The ring's length in points.
inline double RingLength(const std::vector<PathSegment>& ring) {
    double length = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        length += std::hypot(static_cast<double>(ring[i + 1].anchor.x) - ring[i].anchor.x,
                             static_cast<double>(ring[i + 1].anchor.y) - ring[i].anchor.y);
    return length;
}

// What the measured area of a closed outline may deviate from its exact
// area: the raster's bound (area_raster.hpp) and, for a curved outline, a
// band of the thinning tolerance along the ring (each point the thinning
// removed lay within 0.2 points of the chord that replaced it).
inline double MeasurementBound(const std::vector<PathSegment>& closedOutline) {
    std::vector<PathSegment> ring;
    const Measurement m = MeasureOutline(closedOutline, &ring);
    double bound = RasterErrorBound(ring, m.raster, m.maxX, m.maxY);
    if (m.curved) bound += RingLength(ring) * kThinningTolerance / kSquarePointsPerSquareMm;
    return bound;
}

// A path's segments with the first repeated at the end.
inline std::vector<PathSegment> Closed(std::vector<PathSegment> segments) {
    segments.push_back(segments.front());
    return segments;
}

}  // namespace wendrik::testing

#endif
