// The two passes of the repair on one path's segments: no host calls.
#include "pellitor.hpp"

#include <geometry/float_rounding.hpp>
#include <geometry/corner.hpp>
#include <geometry/geometry.hpp>

#include <algorithm>
#include <cmath>

namespace pellitor {
namespace {

constexpr double kPi = 3.1415926535;
constexpr double kTwoPi = 6.283185307;
constexpr double kHandleFactor = 0.39;

// Moves an anchor with both its handles by (dx, dy).
void Shift(PathSegment& s, double dx, double dy) {
    auto move = [&](FloatPoint& p) {
        p.x = RoundToFloat(p.x + dx);
        p.y = RoundToFloat(p.y + dy);
    };
    move(s.anchor);
    move(s.in);
    move(s.out);
}

// Moves an anchor with its handles halfway towards target.
void ShiftHalfwayTo(PathSegment& s, FloatPoint target) {
    Shift(s, (static_cast<double>(target.x) - s.anchor.x) / 2.0, (static_cast<double>(target.y) - s.anchor.y) / 2.0);
}

bool SamePoint(FloatPoint a, FloatPoint b) { return a.x == b.x && a.y == b.y; }

// The mode's test of one anchor: whether its handles are to be rebuilt.
// The deviation of the tangents is the plain difference of their
// directions, not reduced by full turns.
bool Qualifies(const PathSegment& s, int32_t mode, double alphaRadians) {
    if (mode == kRebuildAll) return true;
    const bool missing = SamePoint(s.in, s.anchor) || SamePoint(s.anchor, s.out);
    const double tIn = ComputeDirectionAngle(s.in.x, s.in.y, s.anchor.x, s.anchor.y);
    const double tOut = ComputeDirectionAngle(s.anchor.x, s.anchor.y, s.out.x, s.out.y);
    const double deviation = std::fabs(tIn - tOut);
    if (mode == kRebuildMissingOrKinked) return missing || deviation > alphaRadians;
    if (mode == kRebuildSmooth) return !missing && deviation < alphaRadians;
    return false;
}

// p + length × (cos angle, sin angle), as a float point.
FloatPoint Along(FloatPoint p, double length, double angle) {
    return FloatPoint{RoundToFloat(p.x + length * std::cos(angle)),
                      RoundToFloat(p.y + length * std::sin(angle))};
}

// An angle difference brought into [-pi, pi] by one full turn at most.
double FoldOnce(double delta) {
    if (delta > kPi) return delta - kTwoPi;
    if (delta < -kPi) return delta + kTwoPi;
    return delta;
}

float ClampedOrLow(float value, float low, float high) {
    if (!(value >= low)) return low;  // also a value that is not a number
    return std::min(value, high);
}

}  // namespace

void WriteDefaults(void* block) {
    auto* p = static_cast<PellitorParameters*>(block);
    p->snapWidth = kDefaultSnapWidth;
    p->mergeDistance = kDefaultMergeDistance;
    p->closeOpenPaths = 0;
    p->mergePoints = 0;
    p->rebuildMode = kDefaultRebuildMode;
    p->interpolationDegree = kDefaultInterpolationDegree;
    p->alpha = kDefaultAlpha;
}

PellitorParameters ClampedForRun(const PellitorParameters& parameters) {
    PellitorParameters p = parameters;
    p.snapWidth = ClampedOrLow(p.snapWidth, 0.0f, kMaxDistance);
    p.mergeDistance = ClampedOrLow(p.mergeDistance, 0.0f, kMaxDistance);
    p.rebuildMode = std::clamp(p.rebuildMode, kMinRebuildMode, kMaxRebuildMode);
    p.interpolationDegree = ClampedOrLow(p.interpolationDegree, 0.0f, 1.0f);
    p.alpha = ClampedOrLow(p.alpha, 0.0f, kMaxAlpha);
    return p;
}

MergeOutcome MergeAndClose(std::span<const PathSegment> segments, bool closed, const PellitorParameters& parameters,
                           std::span<PathSegment> out, std::size_t* count, std::span<std::size_t> origin) {
    MergeOutcome outcome;
    const std::size_t n = segments.size();
    if (out.size() < n || (!origin.empty() && origin.size() < n)) {
        if (count != nullptr) *count = 0;
        return outcome;
    }
    // kept anchors are the path's segments 0 .. kept-1; the path in hand
    // then has kept + (n - j) anchors, of which anchor kept is segments[j].
    std::size_t kept = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const PathSegment& s = segments[j];
        const std::size_t k = kept;
        const std::size_t current = k + (n - j);
        if (parameters.mergePoints != 0 && k >= 2 && k + 2 <= current &&
            ComputeDistance(out[k - 1].anchor.x, out[k - 1].anchor.y, s.anchor.x, s.anchor.y) <=
                parameters.mergeDistance) {
            ShiftHalfwayTo(out[k - 1], s.anchor);
            ++outcome.deleted;
        } else {
            if (!origin.empty()) origin[kept] = j;
            out[kept++] = s;
        }
    }
    if (!closed && parameters.closeOpenPaths != 0 && kept >= 2 &&
        PointsCoincide(out[0].anchor.x, out[0].anchor.y, out[kept - 1].anchor.x, out[kept - 1].anchor.y,
                       parameters.snapWidth) != 0) {
        ShiftHalfwayTo(out[0], out[kept - 1].anchor);
        --kept;
        outcome.closed = true;
    }
    if (count != nullptr) *count = kept;
    return outcome;
}

int32_t RebuildHandles(std::span<const RepairSegment> segments, bool closed, const PellitorParameters& parameters,
                       std::span<FloatPoint> records, std::span<PathSegment> out) {
    const std::size_t n = segments.size();
    if (out.size() < n) return 0;
    for (std::size_t i = 0; i < n; ++i) out[i] = segments[i].segment;
    if (n <= 2 || parameters.rebuildMode == kRebuildNone || records.size() < n + 3) return 0;

    // The anchors' points with neighbours on both sides: a closed path's
    // anchor k is record k + 1, between copies of its last and first anchor.
    if (closed) {
        records[0] = segments[n - 1].segment.anchor;
        for (std::size_t k = 0; k < n; ++k) records[k + 1] = segments[k].segment.anchor;
        records[n + 1] = segments[0].segment.anchor;
        records[n + 2] = segments[1].segment.anchor;
    } else {
        for (std::size_t k = 0; k < n; ++k) records[k] = segments[k].segment.anchor;
    }
    const std::size_t first = 1;
    const std::size_t last = closed ? n : n - 2;
    const double degree = parameters.interpolationDegree;
    const double alphaRadians = parameters.alpha * kPi / 180.0;
    int32_t rebuilt = 0;

    for (std::size_t k = first; k <= last; ++k) {
        const FloatPoint prev = records[k - 1];
        const FloatPoint here = records[k];
        const FloatPoint next = records[k + 1];
        const double a = ComputeDirectionAngle(prev.x, prev.y, next.x, next.y);
        const double dPrev = ComputeDistance(prev.x, prev.y, here.x, here.y);
        const double dNext = ComputeDistance(here.x, here.y, next.x, next.y);
        const double aPrev = ComputeDirectionAngle(prev.x, prev.y, here.x, here.y);
        const double aNext = ComputeDirectionAngle(here.x, here.y, next.x, next.y);

        const std::size_t index = closed ? k - 1 : k;
        const RepairSegment& anchor = segments[index];
        const bool passed = Qualifies(anchor.segment, parameters.rebuildMode, alphaRadians);
        const bool selected = closed ? anchor.selection >= kSegmentAnchorSelected
                                     : anchor.selection == kSegmentAnchorSelected;
        if (passed && selected) {
            PathSegment& s = out[index];
            s.in = Along(here, -kHandleFactor * degree * dPrev, a);
            s.out = Along(here, kHandleFactor * degree * dNext, a);
            s.corner = SegmentCornerFlag(s);
            ++rebuilt;
        }
        if (closed || !passed) continue;

        // The ends of an open path: their inner handle turns from the
        // inner neighbour's chord direction by the interpolation degree.
        if (k == 1 && segments[0].selection == kSegmentAnchorSelected) {
            const double beta = aPrev + degree * FoldOnce(aPrev - a);
            PathSegment& s = out[0];
            s.out = Along(prev, kHandleFactor * degree * dPrev, beta);
            s.corner = SegmentCornerFlag(s);
            ++rebuilt;
        }
        if (k == n - 2 && segments[n - 1].selection == kSegmentAnchorSelected) {
            const double gamma = kPi + aNext + degree * FoldOnce(aNext - a);
            PathSegment& s = out[n - 1];
            s.in = Along(next, kHandleFactor * degree * dNext, gamma);
            s.corner = SegmentCornerFlag(s);
            ++rebuilt;
        }
    }
    return rebuilt;
}

}  // namespace pellitor
