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

// SplitBezier of a cubic into a record; false (record untouched) outside (0, 1).
bool SplitInto(const Cubic& c, double t, SubdivisionPoint& rec) {
    double deviation, before, after;
    return SplitBezier(c.p0.x, c.p0.y, c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y, t, rec.P01,
                       rec.in, rec.out, rec.P23, rec.anchor, deviation, before, after) == 0;
}

double Distance(FloatPoint a, FloatPoint b) { return ComputeDistance(a.x, a.y, b.x, b.y); }

bool SamePoint(FloatPoint a, FloatPoint b) { return a.x == b.x && a.y == b.y; }

bool PrecisionValid(int16_t precision) { return precision >= 1 && precision <= 3; }

// The most steps of the walk toward a hit; each step moves the parameter by
// at least the initial step, and the adaptive step normally arrives in a few.
constexpr int kMaxWalkSteps = 1000;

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

int32_t IntersectLineBezier(FloatPoint lineStart, FloatPoint lineEnd, const BezierPiece& piece,
                            std::span<SubdivisionPoint> hits, double& totalLength, int16_t precision,
                            double tolerance, SegmentIntersectionVariant variant) {
    if (!PrecisionValid(precision)) return -2;
    if (tolerance < 0.0) return -3;

    const double f = std::pow(0.1, precision);
    std::vector<FlattenedNode> nodes;
    FlattenBezier(piece, f, totalLength, nodes);
    const double total = totalLength;
    if (!(total > 0.0) || !std::isfinite(total)) return 0;

    constexpr double kFar = std::numeric_limits<double>::infinity();
    const std::size_t n = nodes.size();
    // Parameters (from the flattened lengths) are on the whole piece, so the
    // walk splits the whole piece; the record is then the split of what is
    // left after the previous hit, at the same curve point.
    const Cubic whole = CurveOf(piece);
    Cubic current = whole;
    double previousT = 0.0;
    std::size_t found = 0;
    std::size_t start = 0;
    while (start + 1 < n) {
        // The first chord from `start` on that crosses the segment.
        std::size_t j = start;
        double hx = 0.0, hy = 0.0;
        for (; j + 1 < n; ++j) {
            const FloatPoint& a = nodes[j].anchor;
            const FloatPoint& b = nodes[j + 1].anchor;
            if (IntersectSegmentsAs(variant, a.x, a.y, b.x, b.y, lineStart.x, lineStart.y, lineEnd.x,
                                    lineEnd.y, hx, hy, tolerance) == 1)
                break;
        }
        if (j + 1 >= n || found >= hits.size()) break;
        const FloatPoint hit{RoundToFloat(hx), RoundToFloat(hy)};

        // The crossing's parameter on the whole piece and the first step.
        double t = nodes[j].length / total;
        double s = f * nodes[start + 1].length / total;
        start = j + 1;

        // The record always holds a split: at t itself (clamped) until a
        // proper split replaces it. A side whose parameter is not inside
        // (0, 1) makes no split and counts as infinitely far.
        SubdivisionPoint rec;
        double recT = std::clamp(t, 0.0, 1.0);  // where rec splits the whole piece
        DeCasteljau(whole, recT, rec);
        auto splitWhole = [&](double at) {
            if (!SplitInto(whole, at, rec)) return false;
            recT = at;
            return true;
        };
        double dMinus = kFar;
        double dPlus = kFar;
        if (splitWhole(t - s)) dMinus = Distance(rec.anchor, hit);
        if (splitWhole(t + s)) dPlus = Distance(rec.anchor, hit);
        double best;
        if (dPlus > dMinus) {
            s = -s;
            best = dMinus;
        } else {
            best = dPlus;
        }
        t += s;

        // Walk toward the hit while the distance does not grow; the step
        // scales with the distance left over the change between the sides.
        const double spread = std::fabs(dPlus - dMinus);
        double previous = best;
        double distance = best;
        for (int step = 0; step < kMaxWalkSteps && previous >= distance; ++step) {
            const double r = s * distance / spread;
            const double dt = std::fabs(s) < std::fabs(r) ? r : s;
            if (dt == 0.0) break;
            t += dt;
            if (!(t > 0.0 && t < 1.0)) break;
            splitWhole(t);
            previous = distance;
            distance = Distance(rec.anchor, hit);
        }

        // The same curve point as a split of the remainder.
        const double reached = std::clamp(recT, previousT, 1.0);
        if (previousT > 0.0) {
            const double u = previousT < 1.0 ? (reached - previousT) / (1.0 - previousT) : 0.0;
            DeCasteljau(current, std::clamp(u, 0.0, 1.0), rec);
        }
        previousT = reached;

        // Move the split point onto the crossing, its handles with it.
        const double ox = static_cast<double>(hit.x) - rec.anchor.x;
        const double oy = static_cast<double>(hit.y) - rec.anchor.y;
        rec.in = {RoundToFloat(rec.in.x + ox), RoundToFloat(rec.in.y + oy)};
        rec.out = {RoundToFloat(rec.out.x + ox), RoundToFloat(rec.out.y + oy)};
        rec.anchor = hit;
        hits[found++] = rec;

        current = {hit, rec.out, rec.P23, current.p3};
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
            if (IntersectLineBezier(b1, b2, remaining, std::span(&first, 1), length, precision, 0.0,
                                    variant) <= 0)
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
