#include <geometry/bezier.hpp>

#include <geometry/float_rounding.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// The curve of a piece: P0 = first anchor, P1 = its out handle, P2 = the
// second in handle, P3 = the second anchor.
struct Cubic {
    FloatPoint p0, p1, p2, p3;
};

Cubic CurveOf(const BezierPiece& piece) {
    return {piece.anchor0, piece.out0, piece.in1, piece.anchor1};
}

FloatPoint Lerp(FloatPoint a, FloatPoint b, double t) {
    FloatPoint out;
    InterpolatePoint(a.x, a.y, b.x, b.y, out, t);
    return out;
}

// De Casteljau at any t (no range check) into a split record.
void DeCasteljau(const Cubic& c, double t, SubdivisionPoint& rec) {
    const FloatPoint p01 = Lerp(c.p0, c.p1, t);
    const FloatPoint p12 = Lerp(c.p1, c.p2, t);
    const FloatPoint p23 = Lerp(c.p2, c.p3, t);
    const FloatPoint p012 = Lerp(p01, p12, t);
    const FloatPoint p123 = Lerp(p12, p23, t);
    rec.P01 = p01;
    rec.in = p012;
    rec.out = p123;
    rec.P23 = p23;
    rec.anchor = Lerp(p012, p123, t);
}

double Distance(FloatPoint a, FloatPoint b) { return ComputeDistance(a.x, a.y, b.x, b.y); }

bool SamePoint(FloatPoint a, FloatPoint b) { return a.x == b.x && a.y == b.y; }

bool PrecisionValid(int16_t precision) { return precision >= 1 && precision <= 3; }

constexpr double kNoPassDeviation = 99999999999.0;

}  // namespace

int32_t InterpolatePoint(float ax, float ay, float bx, float by, FloatPoint& out, double t) {
    out.x = RoundToFloat(ax + (static_cast<double>(bx) - ax) * t);
    out.y = RoundToFloat(ay + (static_cast<double>(by) - ay) * t);
    return 0;
}

int32_t SplitBezier(float p0x, float p0y, float p1x, float p1y, float p2x, float p2y, float p3x,
                    float p3y, double t, FloatPoint& P01, FloatPoint& P012, FloatPoint& P123,
                    FloatPoint& P23, FloatPoint& S, double& deviation, double& lengthBefore,
                    double& lengthAfter) {
    if (!(t > 0.0 && t < 1.0)) return 1;
    const Cubic c{{p0x, p0y}, {p1x, p1y}, {p2x, p2y}, {p3x, p3y}};
    SubdivisionPoint rec;
    DeCasteljau(c, t, rec);
    P01 = rec.P01;
    P012 = rec.in;
    P123 = rec.out;
    P23 = rec.P23;
    S = rec.anchor;
    lengthBefore = Distance(c.p0, rec.anchor);
    lengthAfter = Distance(rec.anchor, c.p3);
    deviation = Distance(Lerp(c.p0, c.p3, t), rec.anchor);
    return 0;
}

int32_t SubdivideBezier(const BezierPiece& piece, std::span<SubdivisionPoint> records, int32_t m) {
    if (m > kMaxBezierNodes) return 0;
    if (records.size() < static_cast<std::size_t>(std::max<int32_t>(m, 1))) return 0;
    const Cubic c = CurveOf(piece);
    // The split's points without its measures, which records do not keep.
    for (int32_t k = 1; k < m; ++k) DeCasteljau(c, static_cast<double>(k) / m, records[static_cast<std::size_t>(k)]);
    records[0].in = piece.in0;
    records[0].anchor = piece.anchor0;
    records[0].out = piece.out0;
    return 1;
}

int32_t SubdivideAndThin(const BezierPiece& piece, std::span<SubdivisionPoint> records, int32_t m, double tolerance) {
    if (m < 1 || m > kMaxBezierNodes || records.size() < static_cast<std::size_t>(m) + 1) return -1;
    const std::span<SubdivisionPoint> used = records.first(static_cast<std::size_t>(m) + 1);
    std::fill(used.begin(), used.end(), SubdivisionPoint{});
    SubdivideBezier(piece, used, m);
    used[static_cast<std::size_t>(m)].anchor = piece.anchor1;
    int32_t last = m;
    ThinPolyline(used, last, tolerance);
    return last;
}

int32_t FlattenBezier(const BezierPiece& piece, double tolerance, double& totalLength,
                      std::vector<FlattenedNode>& nodes) {
    nodes.assign({FlattenedNode{0.0, piece.in0, piece.anchor0, piece.out0},
                  FlattenedNode{0.0, piece.in1, piece.anchor1, piece.out1}});
    std::vector<FlattenedNode> next;
    double largestDeviation = kNoPassDeviation;
    double length = 0.0;
    bool passed = false;
    while (tolerance < largestDeviation && 2 * nodes.size() - 1 <= kMaxBezierNodes) {
        const std::size_t n = nodes.size();
        next.assign(2 * n - 1, FlattenedNode{});
        largestDeviation = 0.0;
        length = 0.0;
        next[0].in = nodes[0].in;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const FlattenedNode& a = nodes[i];
            const FlattenedNode& b = nodes[i + 1];
            FloatPoint p01, p012, p123, p23, s;
            double deviation, before, after;
            SplitBezier(a.anchor.x, a.anchor.y, a.out.x, a.out.y, b.in.x, b.in.y, b.anchor.x,
                        b.anchor.y, 0.5, p01, p012, p123, p23, s, deviation, before, after);
            FlattenedNode& left = next[2 * i];
            FlattenedNode& middle = next[2 * i + 1];
            FlattenedNode& right = next[2 * i + 2];
            left.anchor = a.anchor;
            left.out = p01;
            middle.in = p012;
            middle.anchor = s;
            middle.out = p123;
            right.in = p23;
            right.anchor = b.anchor;
            largestDeviation = std::max(largestDeviation, deviation);
            left.length = length;
            length += before + after;
            middle.length = length - after;
        }
        next.back().out = nodes.back().out;
        next.back().length = length;
        nodes.swap(next);
        passed = true;
    }
    if (passed) totalLength = length;
    return 0;
}

namespace {

// A cubic in 64-bit floats, for finding crossings on the true curve.
struct ExactCubic {
    double x[4], y[4];
};

ExactCubic ExactOf(const Cubic& c) {
    return {{c.p0.x, c.p1.x, c.p2.x, c.p3.x}, {c.p0.y, c.p1.y, c.p2.y, c.p3.y}};
}

// De Casteljau at t: the curve point, and the control points of the parts
// before and after it.
void SplitExact(const ExactCubic& c, double t, ExactCubic* before, ExactCubic* after, double& px, double& py) {
    auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    double v[2][7];
    for (int axis = 0; axis < 2; ++axis) {
        const double* p = axis == 0 ? c.x : c.y;
        const double p01 = lerp(p[0], p[1]), p12 = lerp(p[1], p[2]), p23 = lerp(p[2], p[3]);
        const double p012 = lerp(p01, p12), p123 = lerp(p12, p23);
        const double s = lerp(p012, p123);
        const double row[7] = {p[0], p01, p012, s, p123, p23, p[3]};
        std::copy(row, row + 7, v[axis]);
    }
    px = v[0][3];
    py = v[1][3];
    if (before) *before = {{v[0][0], v[0][1], v[0][2], v[0][3]}, {v[1][0], v[1][1], v[1][2], v[1][3]}};
    if (after) *after = {{v[0][3], v[0][4], v[0][5], v[0][6]}, {v[1][3], v[1][4], v[1][5], v[1][6]}};
}

// The part of the curve from parameter a to b (0 <= a < b <= 1).
ExactCubic PartOf(const ExactCubic& c, double a, double b) {
    ExactCubic head = c;
    double x, y;
    if (b < 1.0) SplitExact(c, b, &head, nullptr, x, y);
    if (a <= 0.0) return head;
    ExactCubic tail;
    SplitExact(head, a / b, nullptr, &tail, x, y);
    return tail;
}

FloatPoint Rounded(double x, double y) { return {RoundToFloat(x), RoundToFloat(y)}; }

// The side of the line a curve point lies on: the cross product of the
// line's direction with the point's offset from the line's start (its
// distance from the line times the line's length).
struct LineSide {
    double x0, y0, dx, dy, length;
    double operator()(const ExactCubic& c, double t) const {
        double x, y;
        SplitExact(c, t, nullptr, nullptr, x, y);
        return dx * (y - y0) - dy * (x - x0);
    }
};

// The parameter in [lo, hi] where the side changes sign (glo and ghi of
// opposite signs or one of them 0), by bisection to the last bit.
double Bisect(const ExactCubic& c, const LineSide& side, double lo, double hi, double glo, double ghi) {
    if (glo == 0.0) return lo;
    if (ghi == 0.0) return hi;
    for (int step = 0; step < 80; ++step) {
        const double mid = 0.5 * (lo + hi);
        if (!(mid > lo && mid < hi)) break;
        const double g = side(c, mid);
        if (g == 0.0) return mid;
        if ((g < 0.0) == (glo < 0.0)) {
            lo = mid;
            glo = g;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

// The side values of the part of the curve from lo to hi at its four
// control points: the coefficients of the side as a cubic in Bernstein form,
// whose values lie within their hull.
void SideCoefficients(const ExactCubic& c, const LineSide& side, double lo, double hi, double (&b)[4]) {
    const ExactCubic part = PartOf(c, lo, hi);
    for (int k = 0; k < 4; ++k) b[k] = side.dx * (part.y[k] - side.y0) - side.dy * (part.x[k] - side.x0);
}

// Every parameter in [lo, hi] where the curve crosses or touches the line:
// parts whose control points all lie strictly on one side are left out;
// a part along which the side only rises or only falls holds at most one
// crossing, found by bisection; other parts are halved, down to a width of
// 1e-12 or until the part's control points lie on the line, where the curve
// touches it.
void FindCrossings(const ExactCubic& c, const LineSide& side, double lo, double hi, int depth,
                   std::vector<double>& roots) {
    double b[4];
    SideCoefficients(c, side, lo, hi, b);
    int positive = 0, negative = 0;
    for (double v : b) {
        positive += v > 0.0;
        negative += v < 0.0;
    }
    if (positive == 4 || negative == 4) return;
    if (positive == 0 && negative == 0) {
        // A stretch of the flattening along the line holds no crossing; a
        // part found by halving is where the curve touches the line.
        if (depth > 0) roots.push_back(0.5 * (lo + hi));
        return;
    }
    const bool rising = b[0] < b[1] && b[1] < b[2] && b[2] < b[3];
    const bool falling = b[0] > b[1] && b[1] > b[2] && b[2] > b[3];
    if (rising || falling) {
        // b[0] and b[3] are the side at lo and hi.
        if ((b[0] <= 0.0 && b[3] >= 0.0) || (b[0] >= 0.0 && b[3] <= 0.0))
            roots.push_back(Bisect(c, side, lo, hi, b[0], b[3]));
        return;
    }
    const double mid = 0.5 * (lo + hi);
    if (depth >= 60 || hi - lo < 1e-12 || !(mid > lo && mid < hi)) {
        roots.push_back(mid);
        return;
    }
    FindCrossings(c, side, lo, mid, depth + 1, roots);
    FindCrossings(c, side, mid, hi, depth + 1, roots);
}

// A crossing this far beyond an end of the segment still counts.
constexpr double kEndSlack = 0.001;

}  // namespace

int32_t IntersectLineBezier(FloatPoint lineStart, FloatPoint lineEnd, const BezierPiece& piece,
                            std::span<SubdivisionPoint> hits, double& totalLength, int16_t precision,
                            double tolerance) {
    if (!PrecisionValid(precision)) return -2;
    if (tolerance < 0.0) return -3;

    const double f = std::pow(0.1, precision);
    std::vector<FlattenedNode> nodes;
    FlattenBezier(piece, f, totalLength, nodes);
    const double total = totalLength;
    if (!(total > 0.0) || !std::isfinite(total)) return 0;

    const LineSide side{lineStart.x, lineStart.y, static_cast<double>(lineEnd.x) - lineStart.x,
                        static_cast<double>(lineEnd.y) - lineStart.y,
                        std::hypot(static_cast<double>(lineEnd.x) - lineStart.x,
                                   static_cast<double>(lineEnd.y) - lineStart.y)};
    if (!(side.length > 0.0) || !std::isfinite(side.length)) return 0;
    const ExactCubic curve = ExactOf(CurveOf(piece));

    // Node k of the flattening is the curve point at k / (n - 1): the
    // stretches between nodes are searched for crossings one by one, in
    // order along the curve.
    const std::size_t n = nodes.size();
    const double last = static_cast<double>(n - 1);
    std::vector<double> roots;
    for (std::size_t j = 0; j + 1 < n; ++j)
        FindCrossings(curve, side, static_cast<double>(j) / last, static_cast<double>(j + 1) / last, 0, roots);
    std::sort(roots.begin(), roots.end());

    // Crossings within the segment (its ends widened by the tolerance or a
    // thousandth of a point), one for each place: crossings that coincide
    // within 0.01 in x and y with the one before count once.
    const double slack = std::max(tolerance, kEndSlack);
    std::size_t found = 0;
    double previousT = 0.0;
    FloatPoint previousPoint{};
    for (const double t : roots) {
        if (found >= hits.size()) break;
        double x, y;
        SplitExact(curve, t, nullptr, nullptr, x, y);
        const double along = (side.dx * (x - side.x0) + side.dy * (y - side.y0)) / side.length;
        if (along < -slack || along > side.length + slack) continue;
        const FloatPoint point = Rounded(x, y);
        if (found > 0 && PointsCoincide(point.x, point.y, previousPoint.x, previousPoint.y, kCrossingCoincidence))
            continue;
        // The split of what is left after the previous crossing, at this one.
        const ExactCubic before = PartOf(curve, previousT, t);
        ExactCubic after;
        double sx, sy;
        SplitExact(curve, t, nullptr, &after, sx, sy);
        SubdivisionPoint& rec = hits[found++];
        rec.P01 = Rounded(before.x[1], before.y[1]);
        rec.in = Rounded(before.x[2], before.y[2]);
        rec.anchor = point;
        rec.out = Rounded(after.x[1], after.y[1]);
        rec.P23 = Rounded(after.x[2], after.y[2]);
        previousT = t;
        previousPoint = point;
    }
    return static_cast<int32_t>(found);
}

int32_t IntersectBeziers(const BezierPiece& a, std::span<SubdivisionPoint> hits, const BezierPiece& b,
                         int16_t precision, SegmentIntersectionVariant variant) {
    const bool same = SamePoint(a.in0, b.in0) && SamePoint(a.anchor0, b.anchor0) &&
                      SamePoint(a.out0, b.out0) && SamePoint(a.in1, b.in1) &&
                      SamePoint(a.anchor1, b.anchor1) && SamePoint(a.out1, b.out1);
    const bool reversed = SamePoint(b.in0, a.in1) && SamePoint(b.anchor0, a.anchor1) &&
                          SamePoint(b.out0, a.out1) && SamePoint(b.in1, a.in0) &&
                          SamePoint(b.anchor1, a.anchor0) && SamePoint(b.out1, a.out0);
    if (same || reversed) return -1;
    if (!PrecisionValid(precision)) return -2;

    FloatPoint minA, maxA, minB, maxB;
    BoundSegmentPair(a, minA, maxA);
    BoundSegmentPair(b, minB, maxB);
    if (maxA.x < minB.x || maxB.x < minA.x || maxA.y < minB.y || maxB.y < minA.y) return 0;

    const double f = std::pow(0.1, precision);
    double lengthA = 0.0, lengthB = 0.0;
    std::vector<FlattenedNode> nodesA, nodesB;
    FlattenBezier(a, f, lengthA, nodesA);
    FlattenBezier(b, f, lengthB, nodesB);

    BezierPiece remaining = a;
    std::size_t found = 0;
    for (std::size_t j = 0; j + 1 < nodesA.size(); ++j) {
        const FloatPoint& a1 = nodesA[j].anchor;
        const FloatPoint& a2 = nodesA[j + 1].anchor;
        for (std::size_t k = 0; k + 1 < nodesB.size(); ++k) {
            const FloatPoint& b1 = nodesB[k].anchor;
            const FloatPoint& b2 = nodesB[k + 1].anchor;
            if (BoxesOverlap(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y) != 1) continue;
            double x, y;
            if (IntersectSegmentsAs(variant, a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, x, y,
                                    0.5) != 1)
                continue;
            if (found >= hits.size()) return static_cast<int32_t>(found);
            // Only the first crossing along the remainder of A is used.
            SubdivisionPoint first;
            double length;
            if (IntersectLineBezier(b1, b2, remaining, std::span(&first, 1), length, precision, 0.0) <= 0)
                return static_cast<int32_t>(found);
            hits[found++] = first;
            remaining.anchor0 = first.anchor;
            remaining.in0 = first.in;
            remaining.out0 = first.out;
            remaining.in1 = first.P23;
        }
    }
    return static_cast<int32_t>(found);
}
