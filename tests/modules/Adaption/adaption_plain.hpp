// The nearest-point searches as the method describes them: every reference
// point against every point of the path, every path point against every
// reference point of the pass's range. The oracle of the grid searches.
#pragma once

#include "adaption.hpp"

#include <geometry/geometry.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace plain {

class ScanMatcher final : public adaption::Matcher {
public:
    ScanMatcher(const adaption::Reference& reference, double t) : ref_(reference), t_(t) {}

    const std::vector<int32_t>& MatchReference(std::span<const adaption::WorkPoint> path) override {
        match_.assign(ref_.points.size(), -1);
        for (std::size_t r = 0; r < ref_.points.size(); ++r) {
            const FloatPoint& a = ref_.points[r].point.anchor;
            double best = 0;
            for (std::size_t p = 0; p < path.size(); ++p) {
                const double d = ComputeDistance(a.x, a.y, path[p].anchor.x, path[p].anchor.y);
                if (d <= t_ && (match_[r] < 0 || d < best)) match_[r] = static_cast<int32_t>(p), best = d;
            }
        }
        return match_;
    }

    void MatchPath(std::span<adaption::WorkPoint> path, int32_t lo, int32_t hi) override {
        for (adaption::WorkPoint& p : path) {
            p.match = -1;
            double best = 0;
            for (int32_t r = lo; r < hi; ++r) {
                const FloatPoint& b = ref_.points[static_cast<std::size_t>(r)].point.anchor;
                const double d = ComputeDistance(p.anchor.x, p.anchor.y, b.x, b.y);
                if (d <= t_ && (p.match < 0 || d < best)) p.match = r, best = d;
            }
        }
    }

private:
    const adaption::Reference& ref_;
    double t_;
    std::vector<int32_t> match_;
};

}  // namespace plain
