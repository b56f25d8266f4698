/*
 * The plain value records of document geometry: points, rectangles and path
 * segments in document points (1/72 inch), y up. They are geometry's own and
 * depend on nothing; the module/host contract (sdk/types.h) passes them as
 * they are, so they keep their C layout and compile as C.
 */
#ifndef CARTO_GEOMETRY_TYPES_H
#define CARTO_GEOMETRY_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A point in document points (1/72 inch), y up. */
typedef struct FloatPoint {
    float x;
    float y;
} FloatPoint;

/* A rectangle in document points; top > bottom because y grows upward. */
typedef struct FloatRect {
    float left;
    float top;
    float right;
    float bottom;
} FloatRect;

/* One segment of a path: the anchor, its two control points, the corner flag. */
typedef struct PathSegment {
    FloatPoint anchor;
    FloatPoint in;
    FloatPoint out;
    uint8_t corner;
} PathSegment;

#ifdef __cplusplus
}
#endif
#endif
