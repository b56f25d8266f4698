// Geometry primitives shared by the modules: distances and directions,
// coincidence and box tests, straight-segment intersection, point-in-ring
// tests by angle sum, polyline thinning, point rotation and the four
// segments of a circle.
//
// Every routine is a stateless free function on document points (32-bit
// floats, y up) that computes in doubles unless its comment says otherwise.
// Tests answer 1 for yes and 0 for no. Arrays are passed as spans: a routine
// reads and writes only inside the span it is given.
//
// The modules link this library statically and are built with hidden
// visibility, so the plain global names never clash between modules.
#ifndef CARTO_GEOMETRY_GEOMETRY_HPP
#define CARTO_GEOMETRY_GEOMETRY_HPP

#include <geometry/corner.hpp>
#include <geometry/types.h>

#include <array>
#include <cstdint>
#include <span>

// A point on a Bézier piece together with the de Casteljau points of the
// split there: P01 = P0 + (P1 - P0)t, in = P012, anchor = the curve point,
// out = P123, P23 = P2 + (P3 - P2)t. Also the record that the subdivision,
// the thinning and the intersection routines read and write.
struct SubdivisionPoint {
    FloatPoint P01;
    FloatPoint in;
    FloatPoint anchor;
    FloatPoint out;
    FloatPoint P23;
};

// One cubic piece between two consecutive path segments, with the outer
// handles carried along: in, anchor and out of the first segment, then of
// the second. The curve is anchor0, out0, in1, anchor1.
struct BezierPiece {
    FloatPoint in0;
    FloatPoint anchor0;
    FloatPoint out0;
    FloatPoint in1;
    FloatPoint anchor1;
    FloatPoint out1;
};

// The piece between two host path segments.
BezierPiece BezierPieceOf(const PathSegment& first, const PathSegment& second);

// ---- distances, directions, coincidence -------------------------------

// Euclidean distance of the two points (std::hypot on the differences).
double ComputeDistance(float x1, float y1, float x2, float y2);

// Direction of the vector from (x1, y1) to (x2, y2) in radians.
// The differences are formed in floats. A vector shorter than 1e-31 on both
// axes gives 1e-31; one with |dx| < 1e-31 gives +-1.57079632675 by the sign
// of dy; otherwise atan2, rounded to float and folded into
// [-3.1415926535, 3.1415926535], so a vector along -x gives a value just
// above -pi (float pi exceeds the short constant and is folded).
double ComputeDirectionAngle(float x1, float y1, float x2, float y2);

// 1 when |x1 - x2| <= tolerance and |y1 - y2| <= tolerance.
int32_t PointsCoincide(double x1, double y1, double x2, double y2, double tolerance);

// As PointsCoincide with the differences and their magnitudes in floats.
int32_t FloatPointsCoincide(float x1, float y1, float x2, float y2, double tolerance);

// 1 when the point lies in the box widened by the tolerance on every side,
// all bounds inclusive.
int32_t PointInWidenedBox(float px, float py, float minX, float minY, float maxX, float maxY,
                          double tolerance);

// The size of a change of direction given in degrees: the smallest
// magnitude among degrees - 360, degrees and degrees + 360, tried in this
// order from 720 and stopping at the first that is not smaller (so -200
// gives 160 and 270 gives 90). NaN gives 720.
double FoldDirectionDifference(double degrees);

// ---- corner flags -----------------------------------------------------

// SegmentCornerFlag (geometry/corner.hpp): the host's corner rule, which a
// segment that is made or rebuilt takes.

// ---- boxes ------------------------------------------------------------

// The box spanned by two points: per-axis minimum and maximum. Returns 0.
int32_t OrderSegmentBounds(float ax, float ay, float bx, float by, FloatPoint& min, FloatPoint& max);

// The box of all six points of a piece (outer handles included). Returns 0.
int32_t BoundSegmentPair(const BezierPiece& piece, FloatPoint& min, FloatPoint& max);

// 1 when the box spanned by a1, a2 and the box spanned by b1, b2 overlap with
// positive extent on both axes; boxes that only touch do not overlap.
int32_t BoxesOverlap(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y, float b2x,
                     float b2y);

// ---- straight-segment intersection ------------------------------------

// The three numeric guards of the segment intersection. Each module uses one
// of them, also inside its Bézier intersections.
//   kPlain:     zero x or y extents nudged by 0.01, slope difference floor 0.01
//   kXNudge:    zero x extents nudged by 0.0001, floor 0.0001, |u| < 0.0001 snaps to 0
//   kUnitNudge: zero x or y extents nudged by 1.0, floor 1e-21
enum class SegmentIntersectionVariant { kPlain, kXNudge, kUnitNudge };

// Intersection of the lines through segment A (x1, y1)-(x2, y2) and segment B
// (x3, y3)-(x4, y4) by slopes. A zero extent is replaced by the nudge (the
// segment's end moved by it, as a float); a slope difference smaller than the
// floor becomes the floor (positive), so parallel and degenerate input still
// gives a (far) point. x and y are always written. Returns 1 when the point
// lies within both segments' x and y ranges widened by the tolerance
// (inclusive, using the moved ends), else 0.
int32_t IntersectSegmentsAs(SegmentIntersectionVariant variant, float x1, float y1, float x2, float y2,
                            float x3, float y3, float x4, float y4, double& x, double& y,
                            double tolerance);

int32_t IntersectSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                          double& x, double& y, double tolerance);
int32_t IntersectSegmentsXNudge(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                float y4, double& x, double& y, double tolerance);
int32_t IntersectSegmentsUnitNudge(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                   float y4, double& x, double& y, double tolerance);

// ---- point in ring ----------------------------------------------------

// Winding tests by summing the signed turns of the direction from the point
// to consecutive anchors (non-zero rule, either orientation). The ring is the
// anchors in array order; no closing edge is added, so a caller that wants a
// closed ring repeats the first anchor at the end. Only anchors are read.

// An anchor equal to the point answers 1 at once; inside when |sum| > 1e-6.
int32_t PointInRingByAngleSum(std::span<const PathSegment> ring, float px, float py);

// An anchor equal to the point is skipped, so the remaining anchors decide;
// inside when |sum| > 1e-6.
int32_t PointInRingSkipVertex(std::span<const PathSegment> ring, float px, float py);

// As PointInRingSkipVertex with the coarser threshold |sum| > 1e-4.
int32_t PointInRingSkipVertexCoarse(std::span<const PathSegment> ring, float px, float py);

// PointInClosedPolygon's rule on a ring whose last anchor repeats the first:
// an anchor equal to the point answers 1 at once; steps folded into
// (-pi, pi]; inside when |sum| > 0.001. The ring of n anchors and the closing
// copy answers as PointInClosedPolygon of those n anchors.
int32_t PointInRingAsClosedPolygon(std::span<const PathSegment> ring, float px, float py);

// Closed-polygon test of an outline of n vertices that the routine closes
// itself: it first copies points[0] into points[n], so the span needs n + 1
// places. A point equal to a vertex is inside; otherwise inside when the
// angle sum exceeds 0.001 in magnitude. A negative n or a span shorter than
// n + 1 answers 0 and writes nothing.
int32_t PointInClosedPolygon(std::span<FloatPoint> points, int32_t n, double x, double y);

// The negation of PointInClosedPolygon: 1 outside, 0 inside or on a vertex.
// Invalid arguments answer 1 (nothing found inside) and write nothing.
int32_t PointOutsideClosedPolygon(std::span<FloatPoint> points, int32_t n, double x, double y);

// ---- polyline thinning ------------------------------------------------

// Removes interior points of points[0 .. lastIndex] by height: each pass
// finds the interior point lowest above the chord of its two neighbours (the
// first one on a tie) and removes it (later records move down) when that
// height does not exceed the tolerance; passes go on while the tolerance
// exceeds the last smallest height and more than two points remain. The first
// and last points stay. Directions come from ComputeDirectionAngle in
// degrees. lastIndex receives the new last index; the places freed at the end
// hold copies of the last record. A tolerance of 0 or less, fewer than three
// points, or a lastIndex outside the span changes nothing. Returns 0.
int32_t ThinPolyline(std::span<SubdivisionPoint> points, int32_t& lastIndex, double tolerance);

// ---- rotation ---------------------------------------------------------

// Turns (x, y) about the centre by angle degrees, counter-clockwise with y
// up; the result is stored as floats into outX, outY (which may be the
// caller's x and y). A point on the centre stays there.
void RotatePoint(float x, float y, float& outX, float& outY, float centreX, float centreY,
                 double angle);
// The cosine and sine of the turn that RotatePoint makes by angle degrees
// (its own value of pi included).
void RotationOf(double angle, double& cosine, double& sine);

// ---- circle ------------------------------------------------------------

// Four corner segments approximating a circle around (cx, cy), clockwise
// from the top, with handles radius / 1.8 long (the circle path of
// artkit/path_io.hpp).
std::array<PathSegment, 4> CircleSegments(float cx, float cy, double radius);

#endif
