// The corner rule of path segments, shared by the host (which recomputes the
// flags of paths it reads) and the modules (which give it to every segment
// they create or rebuild; a segment written back as read keeps its flag).
#ifndef CARTO_GEOMETRY_CORNER_HPP
#define CARTO_GEOMETRY_CORNER_HPP

#include <sdk/types.h>

#include <cmath>
#include <cstdint>

// 1 (a corner) when a handle lies on its anchor, when both handles point to
// the same side of the anchor, or when they do not lie on one line through
// it (the cross product beyond 1e-3 of the product of their lengths);
// 0 (smooth) otherwise.
inline uint8_t CornerFlag(const PathSegment& s) {
    const double ux = double(s.in.x) - s.anchor.x, uy = double(s.in.y) - s.anchor.y;
    const double vx = double(s.out.x) - s.anchor.x, vy = double(s.out.y) - s.anchor.y;
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return 1;
    const double dot = ux * vx + uy * vy;
    if (dot >= 0) return 1;
    const double cross = ux * vy - uy * vx;
    return std::fabs(cross) > 1e-3 * std::hypot(ux, uy) * std::hypot(vx, vy) ? 1 : 0;
}

#endif
