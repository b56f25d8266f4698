#include <geometry/geometry.hpp>

#include <geometry/float_rounding.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory_resource>
#include <utility>
#include <vector>

namespace {

// The short constants that the modules' arithmetic is built on; results are
// compared exactly against them, so they stay as written.
constexpr double kShortPi = 3.1415926535;
constexpr double kShortTwoPi = 6.283185307;
constexpr double kShortHalfPi = 1.57079632675;

// ---- segment intersection guards ----------------------------------------

struct SegmentGuards {
    double nudge;      // replaces a zero extent
    bool nudgeY;       // y extents are nudged too
    double floor;      // smallest slope difference
    bool snapSmallU;   // |u| below the floor becomes 0
};

SegmentGuards GuardsOf(SegmentIntersectionVariant variant) {
    switch (variant) {
    case SegmentIntersectionVariant::kXNudge:
        return {0.0001, false, 0.0001, true};
    case SegmentIntersectionVariant::kUnitNudge:
        return {1.0, true, 1e-21, false};
    case SegmentIntersectionVariant::kPlain:
        break;
    }
    return {0.01, true, 0.01, false};
}

// A zero extent becomes the nudge and the end coordinate moves by it.
void NudgeExtent(double& extent, float& end, double nudge) {
    if (extent == 0.0) {
        end = RoundToFloat(static_cast<double>(end) + nudge);
        extent = nudge;
    }
}

bool WithinWidened(double v, float a, float b, double tolerance) {
    const double lo = std::min<double>(a, b) - tolerance;
    const double hi = std::max<double>(a, b) + tolerance;
    return lo <= v && v <= hi;
}

// ---- angle-sum winding tests --------------------------------------------

enum class OnVertex { kInside, kSkip };

// How an angle difference is brought back into a half-turn range. The ring
// tests add a turn below -pi; the closed-polygon test adds one below +pi and
// takes it off again above +pi, so its steps land in (-pi, pi].
enum class StepFold { kBelowMinusPi, kBelowPlusPi };

struct WindingRule {
    OnVertex onVertex;
    StepFold fold;
    double threshold;
};

// Sums the turns of the direction from (px, py) to the vertices 0 .. count-1
// given by vertexAt(i). Answers 1 for inside, 0 for outside.
template <typename VertexAt>
int32_t WindingTest(std::size_t count, VertexAt vertexAt, double px, double py, WindingRule rule) {
    double sum = 0.0;
    double previous = 0.0;
    bool havePrevious = false;
    for (std::size_t i = 0; i < count; ++i) {
        const FloatPoint v = vertexAt(i);
        const double dx = static_cast<double>(v.x) - px;
        const double dy = static_cast<double>(v.y) - py;
        if (dx == 0.0 && dy == 0.0) {
            if (rule.onVertex == OnVertex::kInside) return 1;
            continue;
        }
        double a = std::atan2(dy, dx);
        if (a < 0.0) a += kShortTwoPi;
        if (havePrevious) {
            double d = previous - a;
            if (rule.fold == StepFold::kBelowMinusPi) {
                if (d < -kShortPi) d += kShortTwoPi;
            } else {
                if (d < kShortPi) d += kShortTwoPi;
            }
            if (d > kShortPi) d -= kShortTwoPi;
            sum += d;
        }
        previous = a;
        havePrevious = true;
    }
    return std::fabs(sum) > rule.threshold ? 1 : 0;
}

int32_t RingTest(std::span<const PathSegment> ring, float px, float py, WindingRule rule) {
    return WindingTest(
        ring.size(), [ring](std::size_t i) { return ring[i].anchor; }, px, py, rule);
}

// ---- thinning -----------------------------------------------------------

// Height of `point` above the chord from `before` to `after`: the length of
// the incoming piece times the sine of its angle to the chord.
double HeightOverChord(const FloatPoint& before, const FloatPoint& point, const FloatPoint& after,
                       double pi) {
    const double p = ComputeDirectionAngle(before.x, before.y, point.x, point.y) * 180.0 / pi;
    const double q = ComputeDirectionAngle(before.x, before.y, after.x, after.y) * 180.0 / pi;
    const double diff = p - q;
    double delta = std::fabs(diff + -360.0);
    for (double k : {-180.0, 0.0, 180.0, 360.0}) delta = std::min(delta, std::fabs(diff + k));
    const double length = ComputeDistance(before.x, before.y, point.x, point.y);
    return std::fabs(std::sin(delta * pi / 180.0) * length);
}

}  // namespace

BezierPiece BezierPieceOf(const PathSegment& first, const PathSegment& second) {
    return {first.in, first.anchor, first.out, second.in, second.anchor, second.out};
}

// ---- distances, directions, coincidence -------------------------------

double ComputeDistance(float x1, float y1, float x2, float y2) {
    return std::hypot(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
}

double ComputeDirectionAngle(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const bool dxTiny = std::fabs(dx) < 1e-31;
    if (dxTiny && std::fabs(dy) < 1e-31) return 1e-31;
    if (dxTiny && dy > 0.0f) return kShortHalfPi;
    if (dxTiny && dy < 0.0f) return -kShortHalfPi;
    float a = RoundToFloat(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    if (a > kShortPi) a = RoundToFloat(a - kShortTwoPi);
    if (a < -kShortPi) a = RoundToFloat(a + kShortTwoPi);
    return a;
}

int32_t PointsCoincide(double x1, double y1, double x2, double y2, double tolerance) {
    return std::fabs(x1 - x2) <= tolerance && std::fabs(y1 - y2) <= tolerance ? 1 : 0;
}

int32_t FloatPointsCoincide(float x1, float y1, float x2, float y2, double tolerance) {
    const float dx = std::fabs(x1 - x2);
    const float dy = std::fabs(y1 - y2);
    return dx <= tolerance && dy <= tolerance ? 1 : 0;
}

int32_t PointInWidenedBox(float px, float py, float minX, float minY, float maxX, float maxY,
                          double tolerance) {
    return minX - tolerance <= px && px <= maxX + tolerance && minY - tolerance <= py &&
                   py <= maxY + tolerance
               ? 1
               : 0;
}

double FoldDirectionDifference(double degrees) {
    double best = 720.0;
    for (const double candidate : {degrees - 360.0, degrees, degrees + 360.0}) {
        const double magnitude = std::fabs(candidate);
        if (!(magnitude < best)) break;
        best = magnitude;
    }
    return best;
}

// ---- boxes ------------------------------------------------------------

int32_t OrderSegmentBounds(float ax, float ay, float bx, float by, FloatPoint& min, FloatPoint& max) {
    min = {std::min(ax, bx), std::min(ay, by)};
    max = {std::max(ax, bx), std::max(ay, by)};
    return 0;
}

int32_t BoundSegmentPair(const BezierPiece& piece, FloatPoint& min, FloatPoint& max) {
    const FloatPoint points[] = {piece.in0, piece.anchor0, piece.out0,
                                 piece.in1, piece.anchor1, piece.out1};
    FloatPoint lo = points[0];
    FloatPoint hi = points[0];
    for (const FloatPoint& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    min = lo;
    max = hi;
    return 0;
}

int32_t BoxesOverlap(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y, float b2x,
                     float b2y) {
    FloatPoint minA, maxA, minB, maxB;
    OrderSegmentBounds(a1x, a1y, a2x, a2y, minA, maxA);
    OrderSegmentBounds(b1x, b1y, b2x, b2y, minB, maxB);
    return maxB.x > minA.x && maxA.x > minB.x && maxB.y > minA.y && maxA.y > minB.y ? 1 : 0;
}

// ---- straight-segment intersection ------------------------------------

int32_t IntersectSegmentsAs(SegmentIntersectionVariant variant, float x1, float y1, float x2, float y2,
                            float x3, float y3, float x4, float y4, double& x, double& y,
                            double tolerance) {
    const SegmentGuards g = GuardsOf(variant);
    double dxA = static_cast<double>(x2) - x1;
    double dxB = static_cast<double>(x4) - x3;
    double dyA = static_cast<double>(y2) - y1;
    double dyB = static_cast<double>(y4) - y3;
    NudgeExtent(dxA, x2, g.nudge);
    NudgeExtent(dxB, x4, g.nudge);
    if (g.nudgeY) {
        NudgeExtent(dyA, y2, g.nudge);
        NudgeExtent(dyB, y4, g.nudge);
    }
    const double slopeA = dyA / dxA;
    const double slopeB = dyB / dxB;
    double den = slopeA - slopeB;
    if (std::fabs(den) < g.floor) den = g.floor;
    double u = ((static_cast<double>(y3) - y1) - (static_cast<double>(x3) - x1) * slopeB) / den;
    if (g.snapSmallU && std::fabs(u) < g.floor) u = 0.0;
    x = x1 + u;
    y = y1 + slopeA * u;
    return WithinWidened(x, x1, x2, tolerance) && WithinWidened(y, y1, y2, tolerance) &&
                   WithinWidened(x, x3, x4, tolerance) && WithinWidened(y, y3, y4, tolerance)
               ? 1
               : 0;
}

int32_t IntersectSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                          double& x, double& y, double tolerance) {
    return IntersectSegmentsAs(SegmentIntersectionVariant::kPlain, x1, y1, x2, y2, x3, y3, x4, y4, x, y,
                               tolerance);
}

int32_t IntersectSegmentsXNudge(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                float y4, double& x, double& y, double tolerance) {
    return IntersectSegmentsAs(SegmentIntersectionVariant::kXNudge, x1, y1, x2, y2, x3, y3, x4, y4, x,
                               y, tolerance);
}

int32_t IntersectSegmentsUnitNudge(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                   float y4, double& x, double& y, double tolerance) {
    return IntersectSegmentsAs(SegmentIntersectionVariant::kUnitNudge, x1, y1, x2, y2, x3, y3, x4, y4,
                               x, y, tolerance);
}

// ---- point in ring ----------------------------------------------------

int32_t PointInRingByAngleSum(std::span<const PathSegment> ring, float px, float py) {
    return RingTest(ring, px, py, {OnVertex::kInside, StepFold::kBelowMinusPi, 1e-6});
}

int32_t PointInRingSkipVertex(std::span<const PathSegment> ring, float px, float py) {
    return RingTest(ring, px, py, {OnVertex::kSkip, StepFold::kBelowMinusPi, 1e-6});
}

int32_t PointInRingSkipVertexCoarse(std::span<const PathSegment> ring, float px, float py) {
    return RingTest(ring, px, py, {OnVertex::kSkip, StepFold::kBelowMinusPi, 1e-4});
}

int32_t PointInRingAsClosedPolygon(std::span<const PathSegment> ring, float px, float py) {
    return RingTest(ring, px, py, {OnVertex::kInside, StepFold::kBelowPlusPi, 0.001});
}

int32_t PointInClosedPolygon(std::span<FloatPoint> points, int32_t n, double x, double y) {
    if (n < 0 || points.size() <= static_cast<std::size_t>(n)) return 0;
    points[static_cast<std::size_t>(n)] = points[0];
    return WindingTest(
        static_cast<std::size_t>(n) + 1, [points](std::size_t i) { return points[i]; }, x, y,
        {OnVertex::kInside, StepFold::kBelowPlusPi, 0.001});
}

int32_t PointOutsideClosedPolygon(std::span<FloatPoint> points, int32_t n, double x, double y) {
    return PointInClosedPolygon(points, n, x, y) == 1 ? 0 : 1;
}

// ---- polyline thinning ------------------------------------------------

// Each pass of the thinning looks for the lowest interior point; only the two
// neighbours of a removed point change height. The points are therefore kept
// in a linked list, and each interior point has one key in a selector that
// answers the lowest key, the lowest index on a tie (removal keeps the order,
// so the lowest index is the first point in a scan): a winner tree over the
// points, or for a few points a flat scan.
//
// The height by the float-rounded directions costs two arc tangents and a
// sine. A point's key is first a lower bound of its height, its distance
// from the chord by a cross product less what the rounding of the two
// directions can change (each is rounded to a float twice and formed from
// float differences: well below 1e-6 radians together); only when a bound is
// the lowest key is the height itself measured and made the key. A height
// that is the lowest key is therefore lower than every other point's height,
// or equal with a higher index. A bound that is the lowest key and whose
// upper end lies below the tolerance, the scan's start value and every other
// key needs no measuring at all: that point is the lowest and goes. Heights
// that a scan could never pick (NaN, or not below the scan's start value)
// get no key.
namespace {

constexpr double kNoHeight = 999999999999999.0;
constexpr double kNoKey = std::numeric_limits<double>::infinity();
// What the rounding of the directions can change a height by, per point of
// the incoming piece's length (generous against the rounding's 7e-7).
constexpr double kHeightSlackPerLength = 4e-6;

// Bounds of a point's height: [lower, upper].
struct HeightBounds {
    double lower, upper;
};

HeightBounds BoundHeight(const FloatPoint& before, const FloatPoint& point, const FloatPoint& after) {
    constexpr HeightBounds kUnknown{0.0, kNoKey};
    const double ax = before.x, ay = before.y;
    const double ux = point.x - ax, uy = point.y - ay;
    const double vx = after.x - ax, vy = after.y - ay;
    const double length = std::sqrt(ux * ux + uy * uy);
    const double chord = std::sqrt(vx * vx + vy * vy);
    // Degenerate or extreme pieces (directions of near-zero vectors, float
    // differences that overflow) have no useful bounds.
    constexpr double kSmallest = 1e-20, kLargest = 1e36;
    if (!(chord > kSmallest) || !(length > kSmallest) || !(std::fabs(ax) < kLargest) || !(std::fabs(ay) < kLargest) ||
        !(std::fabs(point.x) < kLargest) || !(std::fabs(point.y) < kLargest) || !(std::fabs(after.x) < kLargest) ||
        !(std::fabs(after.y) < kLargest))
        return kUnknown;
    const double distance = std::fabs(ux * vy - uy * vx) / chord;
    const double slack = kHeightSlackPerLength * length;
    return {std::max(0.0, distance * (1.0 - 1e-12) - slack), distance * (1.0 + 1e-12) + slack};
}

// The keys of the interior points by slot and the lowest of them, the lowest
// slot on a tie, by a winner tree: each inner node holds the lower of its two
// children's winners (key and slot), the left one on a tie (left slots come
// first). Keys are never negative or NaN, so their bit patterns order as
// integers; the tree compares those, without branches (the comparisons follow
// no pattern that a predictor could learn).
class WinnerTree {
public:
    WinnerTree(std::size_t slots, std::pmr::memory_resource* memory) : width_(1), key_(memory), slot_(memory) {
        while (width_ < slots) width_ *= 2;
        key_.assign(2 * width_, std::bit_cast<uint64_t>(kNoKey));
        slot_.resize(2 * width_);
        for (std::size_t s = 0; s < width_; ++s) slot_[width_ + s] = static_cast<uint32_t>(s);
    }

    double Key(std::size_t slot) const { return std::bit_cast<double>(key_[width_ + slot]); }

    // Sets a key without updating the winners (before Build or Refresh).
    void Preset(std::size_t slot, double key) { key_[width_ + slot] = std::bit_cast<uint64_t>(key); }

    // Finds all winners after Preset.
    void Build() {
        for (std::size_t node = width_ - 1; node >= 1; --node) Recompute(node);
    }

    // Finds the winners above three preset slots (in order; a slot may be
    // given twice), each node once.
    void Refresh(std::size_t first, std::size_t middle, std::size_t last) {
        std::size_t a = width_ + first, b = width_ + middle, c = width_ + last;
        while (b > 1) {
            a >>= 1;
            b >>= 1;
            c >>= 1;
            if (a != b) Recompute(a);
            Recompute(b);
            if (c != b) Recompute(c);
        }
    }

    void Set(std::size_t slot, double key) {
        Preset(slot, key);
        Refresh(slot, slot, slot);
    }

    std::size_t Lowest() const { return slot_[1]; }

    // The lowest key of every slot but this one: the winners beside the path
    // from its leaf to the root.
    double LowestOtherKey(std::size_t slot) const {
        uint64_t lowest = std::bit_cast<uint64_t>(kNoKey);
        for (std::size_t node = width_ + slot; node > 1; node >>= 1) lowest = std::min(lowest, key_[node ^ 1]);
        return std::bit_cast<double>(lowest);
    }

private:
    void Recompute(std::size_t node) {
        const uint64_t left = key_[2 * node], right = key_[2 * node + 1];
        const uint64_t rightWins = right < left ? ~uint64_t{0} : 0;
        key_[node] = left ^ ((left ^ right) & rightWins);
        const uint32_t leftSlot = slot_[2 * node];
        slot_[node] = leftSlot ^ ((leftSlot ^ slot_[2 * node + 1]) & static_cast<uint32_t>(rightWins));
    }

    std::size_t width_;
    std::pmr::vector<uint64_t> key_;  // nodes from 1, leaves from width_
    std::pmr::vector<uint32_t> slot_;
};

// The same for a few keys by scanning them all.
class FlatScan {
public:
    FlatScan(std::size_t slots, std::pmr::memory_resource* memory) : key_(slots, kNoKey, memory) {}

    double Key(std::size_t slot) const { return key_[slot]; }
    void Preset(std::size_t slot, double key) { key_[slot] = key; }
    void Build() {}
    void Refresh(std::size_t, std::size_t, std::size_t) {}
    void Set(std::size_t slot, double key) { key_[slot] = key; }

    std::size_t Lowest() const {
        std::size_t lowest = 0;
        for (std::size_t s = 1; s < key_.size(); ++s)
            if (key_[s] < key_[lowest]) lowest = s;
        return lowest;
    }

    double LowestOtherKey(std::size_t slot) const {
        double lowest = kNoKey;
        for (std::size_t s = 0; s < key_.size(); ++s)
            if (s != slot) lowest = std::min(lowest, key_[s]);
        return lowest;
    }

private:
    std::pmr::vector<double> key_;
};

// Up to this many interior points a scan finds the lowest faster than a tree.
constexpr std::size_t kFlatScanPoints = 16;

// The thinning of points[0 .. count - 1] (count at least 3) with the keys
// kept by a Selector; answers how many points remain.
template <class Selector>
std::size_t Thin(std::span<SubdivisionPoint> points, std::size_t count, double tolerance,
                 std::pmr::memory_resource* memory) {
    const double pi = 4.0 * std::atan(1.0);
    // Slot s belongs to interior point s + 1; its key is the height or a
    // lower bound of it (kNoKey: none).
    const std::size_t slots = count - 2;
    Selector keys(slots, memory);
    std::pmr::vector<double> upper(slots, memory);  // the height or an upper bound of it
    std::pmr::vector<uint8_t> exact(slots, 0, memory);  // the key is the height itself
    std::pmr::vector<uint32_t> prev(count, memory), next(count, memory);
    for (std::size_t i = 0; i < count; ++i) {
        prev[i] = static_cast<uint32_t>(i - 1);  // prev of 0 never read
        next[i] = static_cast<uint32_t>(i + 1);
    }
    auto bound = [&](std::size_t i) {
        const HeightBounds b = BoundHeight(points[prev[i]].anchor, points[i].anchor, points[next[i]].anchor);
        upper[i - 1] = b.upper;
        exact[i - 1] = 0;
        return b.lower;
    };
    for (std::size_t i = 1; i + 1 < count; ++i) keys.Preset(i - 1, bound(i));
    keys.Build();

    std::size_t remaining = count;
    while (remaining > 2) {
        const std::size_t s = keys.Lowest();
        if (!(keys.Key(s) < kNoKey)) break;  // no point left that a scan could pick
        // Every height lies above the tolerance (the key is a lower bound of
        // the lowest): the next pass would remove nothing.
        if (keys.Key(s) > tolerance) break;
        const std::size_t i = s + 1;
        // A point whose height surely lies below the tolerance, below the
        // scan's start value and below every other key is the lowest point
        // and goes, its height unmeasured.
        if (!exact[s] && !(upper[s] < tolerance && upper[s] < kNoHeight && upper[s] < keys.LowestOtherKey(s))) {
            const double h = HeightOverChord(points[prev[i]].anchor, points[i].anchor, points[next[i]].anchor, pi);
            upper[s] = h < kNoHeight ? h : kNoKey;
            exact[s] = 1;
            keys.Set(s, upper[s]);
            continue;
        }
        const double h = upper[s];
        if (h <= tolerance) {
            const std::size_t before = prev[i];
            const std::size_t after = next[i];
            next[before] = static_cast<uint32_t>(after);
            prev[after] = static_cast<uint32_t>(before);
            next[i] = 0;  // marks the point as gone
            --remaining;
            keys.Preset(s, kNoKey);
            // The neighbours' slots, or this one's for an end point.
            std::size_t first = s, last = s;
            if (before != 0) {
                first = before - 1;
                keys.Preset(first, bound(before));
            }
            if (after != count - 1) {
                last = after - 1;
                keys.Preset(last, bound(after));
            }
            keys.Refresh(first, s, last);
        }
        if (!(tolerance > h)) break;
    }

    if (remaining != count) {
        std::size_t to = 1;
        for (std::size_t from = 1; from < count; ++from)
            if (next[from] != 0) points[to++] = points[from];
        for (; to < count; ++to) points[to] = points[count - 1];
    }
    return remaining;
}

}  // namespace

int32_t ThinPolyline(std::span<SubdivisionPoint> points, int32_t& lastIndex, double tolerance) {
    if (lastIndex < 0 || static_cast<std::size_t>(lastIndex) >= points.size()) return 0;
    const std::size_t count = static_cast<std::size_t>(lastIndex) + 1;
    if (!(tolerance > 0.0) || count <= 2) return 0;

    // Work arrays on the stack for the usual sizes (the effects thin each
    // curved segment's samples in a call of its own), on the heap beyond.
    std::byte stack[16384];
    std::pmr::monotonic_buffer_resource arena(stack, sizeof stack);
    const std::size_t remaining = count - 2 <= kFlatScanPoints ? Thin<FlatScan>(points, count, tolerance, &arena)
                                                               : Thin<WinnerTree>(points, count, tolerance, &arena);
    lastIndex = static_cast<int32_t>(remaining) - 1;
    return 0;
}

// ---- rotation ---------------------------------------------------------

void RotatePoint(float x, float y, float& outX, float& outY, float centreX, float centreY,
                 double angle) {
    const double dx = static_cast<double>(x) - centreX;
    const double dy = static_cast<double>(y) - centreY;
    const double r = std::sqrt(dx * dx + dy * dy);
    double start = 0.0;
    if (r > 0.0) start = dx >= 0.0 ? std::asin(dy / r) : std::asin(-dy / r) + kShortPi;
    const double turned = angle * kShortPi / 180.0 + start;
    outX = RoundToFloat(r * std::cos(turned) + centreX);
    outY = RoundToFloat(r * std::sin(turned) + centreY);
}

void RotationOf(double angle, double& cosine, double& sine) {
    const double turn = angle * kShortPi / 180.0;
    cosine = std::cos(turn);
    sine = std::sin(turn);
}

// ---- circle ------------------------------------------------------------

std::array<PathSegment, 4> CircleSegments(float cx, float cy, double radius) {
    const float r = RoundToFloat(radius);
    const float h = RoundToFloat(radius / 1.8);
    auto corner = [](FloatPoint anchor, FloatPoint in, FloatPoint out) {
        PathSegment s{};
        s.anchor = anchor;
        s.in = in;
        s.out = out;
        s.corner = 1;
        return s;
    };
    return {
        corner({cx, cy + r}, {cx - h, cy + r}, {cx + h, cy + r}),
        corner({cx + r, cy}, {cx + r, cy + h}, {cx + r, cy - h}),
        corner({cx, cy - r}, {cx + h, cy - r}, {cx - h, cy - r}),
        corner({cx - r, cy}, {cx - r, cy - h}, {cx - r, cy + h}),
    };
}
