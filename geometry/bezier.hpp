// Routines on one cubic Bézier piece (see BezierPiece): de Casteljau
// splitting, uniform subdivision, adaptive flattening with cumulative
// lengths, and the intersection of a piece with a straight segment or with
// another piece.
//
// Every de Casteljau point is rounded to float before it is used again, so
// the results match what the modules store in their float records.
#ifndef CARTO_GEOMETRY_BEZIER_HPP
#define CARTO_GEOMETRY_BEZIER_HPP

#include <geometry/geometry.hpp>

#include <cstdint>
#include <span>
#include <vector>

// One node of a flattened piece: the polyline length from node 0 to this
// node, and the node's Bézier handles and point.
struct FlattenedNode {
    double length;
    FloatPoint in;
    FloatPoint anchor;
    FloatPoint out;
};

// The most pieces SubdivideBezier makes and the most nodes FlattenBezier
// produces.
inline constexpr int32_t kMaxBezierNodes = 8193;

// out = a + (b - a)t per coordinate, rounded to float. Returns 0.
int32_t InterpolatePoint(float ax, float ay, float bx, float by, FloatPoint& out, double t);

// Splits the cubic P0 P1 P2 P3 at t by de Casteljau: P01, P012, P123, P23 and
// the curve point S; lengthBefore = |P0 S|, lengthAfter = |S P3|, deviation =
// the distance of S from the chord point at the same t. Returns 1 and writes
// nothing when t is not inside (0, 1), else 0.
int32_t SplitBezier(float p0x, float p0y, float p1x, float p1y, float p2x, float p2y, float p3x,
                    float p3y, double t, FloatPoint& P01, FloatPoint& P012, FloatPoint& P123,
                    FloatPoint& P23, FloatPoint& S, double& deviation, double& lengthBefore,
                    double& lengthAfter);

// Uniform subdivision of the piece into m parts: record 0 gets the first
// segment's in, anchor and out as given (its P01 and P23 are left alone);
// record k = 1 .. m-1 is the split of the whole piece at t = k/m. The end
// anchor (t = 1) is not written. m <= 1 writes record 0 only.
// Returns 1; returns 0 and writes nothing when m > 8193 or when the span has
// fewer than max(m, 1) records.
int32_t SubdivideBezier(const BezierPiece& piece, std::span<SubdivisionPoint> records, int32_t m);

// The piece as a polyline to walk along: records 0 .. m receive the uniform
// subdivision into m parts (SubdivideBezier) and, as record m, the end
// anchor (its other fields zero); then ThinPolyline with the tolerance
// removes interior records (none at a tolerance of 0 or less). Answers the
// last index, m when nothing was removed; -1 and nothing written when m is
// below 1 or above 8193 or the span holds fewer than m + 1 records.
int32_t SubdivideAndThin(const BezierPiece& piece, std::span<SubdivisionPoint> records, int32_t m, double tolerance);

// Flattens the piece by repeated halving: starting from the two segments,
// every pass splits each piece at t = 0.5 and doubles the node count, while
// the tolerance is below the largest deviation of the previous pass and the
// next pass stays within 8193 nodes. nodes receives the result (2^k + 1
// nodes after k passes), each with its cumulative polyline length;
// totalLength receives the polyline's length. A tolerance of 99999999999.0
// or more makes no pass: nodes holds the two segments with length 0 and
// totalLength is not written. Returns 0.
int32_t FlattenBezier(const BezierPiece& piece, double tolerance, double& totalLength,
                      std::vector<FlattenedNode>& nodes);

// Crossings of one line with a piece closer than this in x and in y are one
// crossing.
inline constexpr double kCrossingCoincidence = 0.01;

// Intersections of the straight segment lineStart-lineEnd with the piece, in
// order along the piece. The piece is flattened to 0.1^precision, and the
// stretch of the curve between each two nodes is searched for the places
// where the true curve crosses or touches the segment's line (in 64-bit
// floats: stretches whose control points lie on one side of the line are
// left out, stretches along which the side only changes one way are
// bisected to the last bit, others halved). A crossing counts when it lies
// within the segment's ends widened by max(tolerance, 0.001), and once
// where crossings coincide within kCrossingCoincidence in x and y. hits[k]
// is the split, by de Casteljau on the whole piece, of the curve left after
// the previous hit at this one: P01 the new out handle of the previous
// point, in, anchor (on the curve) and out the new point, P23 the new in
// handle of the piece's end; so the split pieces lie on the original curve.
// The precision decides only how finely the search starts. Stops when
// `hits` is full. totalLength receives the flattened length.
// Returns the number of hits; -2 for a precision outside 1..3, -3 for a
// negative tolerance. A piece of length 0, or a segment of length 0, gives
// no hit.
int32_t IntersectLineBezier(FloatPoint lineStart, FloatPoint lineEnd, const BezierPiece& piece,
                            std::span<SubdivisionPoint> hits, double& totalLength, int16_t precision,
                            double tolerance);

// Intersections of piece A with piece B. Both are flattened to
// 0.1^precision; for every chord of A (outer loop) and chord of B whose boxes
// overlap and which cross (by the module's segment-intersection variant,
// tolerance 0.5), IntersectLineBezier of B's chord
// with the remainder of A gives the next hit; A then continues after that
// hit. hits[k] is as in IntersectLineBezier.
// Returns the number of hits found (also when a step finds nothing, or when
// `hits` is full, which end the search); -1 for identical pieces (also with
// the segments swapped); -2 for a precision outside 1..3; 0 when the
// bounding boxes are apart.
int32_t IntersectBeziers(const BezierPiece& a, std::span<SubdivisionPoint> hits, const BezierPiece& b,
                         int16_t precision,
                         SegmentIntersectionVariant variant = SegmentIntersectionVariant::kPlain);

#endif
