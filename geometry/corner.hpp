// The host's corner rule for one path segment, shared by the host (which
// recomputes the flags of what it reads) and the modules (which give it to
// every segment they create or rebuild): a segment is a corner when one of
// its handles lies on its anchor, when both handles point to the same side,
// or when they do not lie on one line through the anchor.
#ifndef CARTO_GEOMETRY_CORNER_HPP
#define CARTO_GEOMETRY_CORNER_HPP

#include <geometry/types.h>

#include <cmath>
#include <cstdint>

inline uint8_t SegmentCornerFlag(const PathSegment& s) {
    const double ux = static_cast<double>(s.in.x) - s.anchor.x, uy = static_cast<double>(s.in.y) - s.anchor.y;
    const double vx = static_cast<double>(s.out.x) - s.anchor.x, vy = static_cast<double>(s.out.y) - s.anchor.y;
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return 1;
    if (ux * vx + uy * vy >= 0) return 1;  // both handles on one side: a cusp
    const double cross = ux * vy - uy * vx;
    // The squares decide unless they lie within a relative 1e-9 of each
    // other, far beyond their rounding: then the lengths as the rule has them.
    // (Squares of float differences neither overflow nor underflow a double.)
    const double crossSquared = cross * cross, bound = 1e-6 * (ux * ux + uy * uy) * (vx * vx + vy * vy);
    if (crossSquared > bound * (1 + 1e-9)) return 1;
    if (crossSquared < bound * (1 - 1e-9)) return 0;
    return std::fabs(cross) > 1e-3 * std::hypot(ux, uy) * std::hypot(vx, vy) ? 1 : 0;
}

#endif
