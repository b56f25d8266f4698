// GEOS polygons for the benchmarks that time our point-in-area searches
// beside GEOS's prepared contains on the same areas. A benchmark that uses
// it includes <geos_c.h> itself, which is what links GEOS to it.
#pragma once

#include <geos_c.h>

#include <cstddef>
#include <vector>

namespace bench {

// GEOS's notices are not wanted in benchmark output.
inline void QuietGeosNotice(const char*, ...) {}

// A polygon through pointAt(0) ... pointAt(count - 1), closed by repeating
// the first point.
template <class PointAt>
GEOSGeometry* GeosClosedPolygon(GEOSContextHandle_t geos, std::size_t count, PointAt pointAt) {
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(geos, static_cast<unsigned>(count + 1), 2);
    for (std::size_t i = 0; i <= count; ++i) {
        const auto q = pointAt(i % count);
        GEOSCoordSeq_setXY_r(geos, sequence, static_cast<unsigned>(i), q.x, q.y);
    }
    return GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, sequence), nullptr, 0);
}

// Rings of points (with x and y) as closed polygons.
template <class Ring>
std::vector<GEOSGeometry*> GeosPolygons(GEOSContextHandle_t geos, const std::vector<Ring>& rings) {
    std::vector<GEOSGeometry*> polygons;
    polygons.reserve(rings.size());
    for (const Ring& ring : rings)
        polygons.push_back(GeosClosedPolygon(geos, ring.size(), [&](std::size_t i) { return ring[i]; }));
    return polygons;
}

// A polygon's box, for the quick rejection before prepared contains.
struct GeosBox {
    double x0, y0, x1, y1;
};

inline GeosBox GeosBoxOf(GEOSContextHandle_t geos, const GEOSGeometry* polygon) {
    GeosBox b{};
    GEOSGeom_getXMin_r(geos, polygon, &b.x0);
    GEOSGeom_getYMin_r(geos, polygon, &b.y0);
    GEOSGeom_getXMax_r(geos, polygon, &b.x1);
    GEOSGeom_getYMax_r(geos, polygon, &b.y1);
    return b;
}

// inside(a, i) for every point i that polygon a contains, polygon by
// polygon: each prepared and asked for the points in its box.
template <class Points, class Inside>
void ForPointsInPolygons(GEOSContextHandle_t geos, const std::vector<GEOSGeometry*>& polygons, const Points& points,
                         Inside inside) {
    for (std::size_t a = 0; a < polygons.size(); ++a) {
        GEOSGeometry* polygon = polygons[a];
        const GEOSPreparedGeometry* prepared = GEOSPrepare_r(geos, polygon);
        const GeosBox box = GeosBoxOf(geos, polygon);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& q = points[i];
            if (q.x < box.x0 || q.x > box.x1 || q.y < box.y0 || q.y > box.y1) continue;
            GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos, q.x, q.y);
            if (GEOSPreparedContains_r(geos, prepared, point) == 1) inside(a, i);
            GEOSGeom_destroy_r(geos, point);
        }
        GEOSPreparedGeom_destroy_r(geos, prepared);
    }
}

}  // namespace bench
