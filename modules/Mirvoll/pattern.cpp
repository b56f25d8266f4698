// The pattern's geometry: flattening a path into a polyline with piece
// lengths and directions, the distances of a run, and the walk that sets
// the symbols by arc length.
#include "mirvoll.hpp"

#include <geometry/bezier.hpp>

#include <array>
#include <cmath>
#include <cstring>

namespace mirvoll {

void WriteDefaults(void* block) {
    auto* p = static_cast<LinePatternParameters*>(block);
    p->symbolEntry1 = 0;
    p->distance1 = kDefaultDistance;
    p->useSymbol2 = 0;
    p->symbolEntry2 = 0;
    p->distance2 = kDefaultDistance;
    p->useSymbol3 = 0;
    p->symbolEntry3 = 0;
    p->distance3 = kDefaultDistance;
    p->exactClosing = 1;
    p->maxScalingPercent = kDefaultMaxScalingPercent;
}

float FlattenPatternPath(std::span<const PathSegment> segments, std::vector<PatternPoint>& points) {
    float length = 0.0f;
    std::array<SubdivisionPoint, kSubdivisions + 1> buffer{};
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const int32_t last =
            SubdivideAndThin(BezierPieceOf(segments[i - 1], segments[i]), buffer, kSubdivisions, kThinningTolerance);
        const std::size_t first = points.size();
        for (int32_t k = 0; k <= last; ++k) {
            points.push_back(PatternPoint{buffer[static_cast<std::size_t>(k)].anchor, 0.0f, 0.0f});
            if (k == 0) continue;
            PatternPoint& previous = points[first + static_cast<std::size_t>(k) - 1];
            const FloatPoint to = points.back().position;
            previous.pieceLength =
                static_cast<float>(ComputeDistance(previous.position.x, previous.position.y, to.x, to.y));
            previous.pieceAngle = static_cast<float>(
                ComputeDirectionAngle(previous.position.x, previous.position.y, to.x, to.y) * 180.0 / 3.1415926535);
            length += previous.pieceLength;
        }
    }
    return length;
}

SlotDistances RunDistances(const LinePatternParameters& parameters) {
    SlotDistances d;
    d.d[0] = parameters.distance1;
    d.d[1] = parameters.useSymbol2 == 1 ? parameters.distance2 : 0.0;
    d.d[2] = parameters.useSymbol3 == 1 ? parameters.distance3 : 0.0;
    return d;
}

bool DistancesUsable(const LinePatternParameters& parameters) {
    auto usable = [](double d) { return std::isfinite(d) && d > 0.0; };
    return usable(parameters.distance1) && (parameters.useSymbol2 != 1 || usable(parameters.distance2)) &&
           (parameters.useSymbol3 != 1 || usable(parameters.distance3));
}

SlotDistances ClosingDistances(const SlotDistances& distances, float length, int16_t exactClosing,
                               double maxScalingPercent) {
    if (exactClosing != 1) return distances;
    const double period = distances.d[0] + distances.d[1] + distances.d[2];
    const double n = std::floor(static_cast<double>(length) / period);
    // No whole period: the quotient below would be infinite, nothing stretches.
    if (!(n >= 1.0)) return distances;
    const double f = static_cast<double>(length) / (period * n) - kStretchCorrection;
    if (!((f - 1.0) * 100.0 < maxScalingPercent)) return distances;
    SlotDistances stretched = distances;
    for (double& d : stretched.d) d *= f;
    return stretched;
}

namespace {

// The slot after this one in the cycle 1 → 2 → 3 → 1 that is switched on.
int32_t NextSlot(const SlotDistances& distances, int32_t slot) {
    for (int32_t step = 1; step <= 3; ++step) {
        const int32_t next = (slot + step) % 3;
        if (next == 0 || distances.d[next] != 0.0) return next;
    }
    return 0;
}

}  // namespace

ErrorCode WalkPattern(std::span<const PatternPoint> points, const SlotDistances& distances,
                      const PlacementHandler& place) {
    if (points.empty()) return kNoErr;
    if (ErrorCode err = place(PatternPlacement{0, points[0].position, points[0].pieceAngle})) return err;
    int32_t slot = NextSlot(distances, 0);
    double next = distances.d[0];  // the distance from the last symbol to the next one
    double travelled = 0.0;        // since the last symbol
    for (std::size_t k = 1; k < points.size(); ++k) {
        const PatternPoint& from = points[k - 1];
        const FloatPoint to = points[k].position;
        const double before = travelled;
        travelled += from.pieceLength;
        double used = 0.0;  // distances used up on this piece
        while (travelled > next) {
            // A piece so long that the distance no longer changes the sum
            // (or an infinite one) would never be walked to its end.
            if (!(travelled - next < travelled)) break;
            used += next;
            const double t = (used - before) / from.pieceLength;
            const FloatPoint at{static_cast<float>(from.position.x + (static_cast<double>(to.x) - from.position.x) * t),
                                static_cast<float>(from.position.y + (static_cast<double>(to.y) - from.position.y) * t)};
            if (ErrorCode err = place(PatternPlacement{slot, at, from.pieceAngle})) return err;
            travelled -= next;
            next = distances.d[slot];
            slot = NextSlot(distances, slot);
        }
    }
    return kNoErr;
}

}  // namespace mirvoll
