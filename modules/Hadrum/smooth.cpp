#include "smooth.hpp"

#include <geometry/float_rounding.hpp>
#include <geometry/corner.hpp>
#include <geometry/geometry.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hadrum {

double ChoiceFactor(int32_t choice) {
    static constexpr double kFactors[] = {0.0, 0.3, 0.6, 1.0};
    return (choice >= 0 && choice < 4) ? kFactors[choice] : 0.0;
}

FloatPoint SmoothVertex(double ks, std::span<const FloatPoint> p, std::size_t k) {
    const std::size_t n = p.size();
    const FloatPoint before = p[(k + n - 1) % n], at = p[k], after = p[(k + 1) % n];
    const double l1 = ComputeDistance(before.x, before.y, at.x, at.y);
    const double l2 = ComputeDistance(at.x, at.y, after.x, after.y);
    const double a1 = ComputeDirectionAngle(at.x, at.y, before.x, before.y);
    const double a2 = ComputeDirectionAngle(at.x, at.y, after.x, after.y);
    double delta = std::fabs(a2 - a1);
    double beta = (a1 + a2) / 2;
    if (delta > 3.1415926535) beta += 3.1415926535;
    if (delta > 3.1415926535) delta = 6.283185307 - delta;
    const double r = std::min(l1, l2) * std::cos(delta / 2);
    return {RoundToFloat(at.x + 0.5 * ks * r * std::cos(beta)),
            RoundToFloat(at.y + 0.5 * ks * r * std::sin(beta))};
}

void SmoothOutline(WorkPath& path, double ki, double ks) {
    std::vector<PathSegment>& s = path.segments;
    const std::size_t n = s.size();
    if (!path.closed || n < 3) {
        for (PathSegment& segment : s) {
            segment.in = segment.out = segment.anchor;
            segment.corner = SegmentCornerFlag(segment);
        }
        return;
    }
    std::vector<FloatPoint> p(n);
    for (std::size_t k = 0; k < n; ++k) p[k] = s[k].anchor;
    if (ks > 0) {
        std::vector<FloatPoint> moved(n);
        for (std::size_t k = 0; k < n; ++k) moved[k] = SmoothVertex(ks, p, k);
        p = std::move(moved);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const FloatPoint before = p[(k + n - 1) % n], at = p[k], after = p[(k + 1) % n];
        const double t = ComputeDirectionAngle(before.x, before.y, after.x, after.y);
        const double inLength = kHandleFactor * ki * ComputeDistance(before.x, before.y, at.x, at.y);
        const double outLength = kHandleFactor * ki * ComputeDistance(at.x, at.y, after.x, after.y);
        PathSegment& segment = s[k];
        segment.anchor = at;
        segment.in = {RoundToFloat(at.x - inLength * std::cos(t)), RoundToFloat(at.y - inLength * std::sin(t))};
        segment.out = {RoundToFloat(at.x + outLength * std::cos(t)),
                       RoundToFloat(at.y + outLength * std::sin(t))};
        segment.corner = SegmentCornerFlag(segment);
    }
}

}  // namespace hadrum
