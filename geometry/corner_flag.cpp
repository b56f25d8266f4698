// The corner rule lives in a file of its own: the host links it too.
#include <geometry/geometry.hpp>

#include <cmath>

uint8_t CornerFlag(const PathSegment& s) {
    const double ux = double(s.in.x) - s.anchor.x, uy = double(s.in.y) - s.anchor.y;
    const double vx = double(s.out.x) - s.anchor.x, vy = double(s.out.y) - s.anchor.y;
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return 1;
    const double dot = ux * vx + uy * vy;
    if (dot >= 0) return 1;  // both handles on one side: a cusp
    const double cross = ux * vy - uy * vx;
    return std::fabs(cross) > 1e-3 * std::hypot(ux, uy) * std::hypot(vx, vy) ? 1 : 0;
}
