#include "builder_legend.hpp"

#include <algorithm>
#include <cmath>

namespace quenlor {

BarLegendStep BarLegendStepOf(double largest) {
    BarLegendStep result;
    if (!(largest > 0.0) || !std::isfinite(largest)) return result;
    double v = largest;
    int exponent = 0;
    while (v < 1.0) {
        v *= 10.0;
        --exponent;
    }
    while (v > 10.0) {
        v /= 10.0;
        ++exponent;
    }
    if (v > 6.0)
        result.index = 0;
    else if (v > 4.0)
        result.index = 1;
    else if (v > 2.0)
        result.index = 2;
    else if (v > 1.0)
        result.index = 3;
    else
        result.index = 1;  // exactly a power of ten
    result.step = kBarLegendSteps[result.index] * std::pow(10.0, exponent);
    return result;
}

BarLegendScale MakeBarLegendScale(const SizeLaw& law, double largest, double smallest, double t1) {
    BarLegendScale scale;
    scale.largestSize = law.Size(largest);
    if (!(scale.largestSize > kBarLegendLeastSize)) return scale;

    double smallestSize = law.Size(smallest);
    if (!(smallestSize >= kBarLegendLeastSize)) smallestSize = kBarLegendLeastSize;
    if (smallestSize < t1) smallestSize = t1;
    LegendSeries& ticks = scale.ticks;
    ticks.sizes.push_back(smallestSize);
    ticks.values.push_back(law.ValueOfSize(smallestSize));

    // The round values as multiples of the step (not a running sum, which
    // drifts off them for decimal steps).
    const double step = BarLegendStepOf(largest).step;
    for (double m = 1.0; ticks.sizes.back() < scale.largestSize && ticks.sizes.size() < kLegendCapacity; m += 1.0) {
        const double value = m * step;
        const double size = law.Size(value);
        if (!(size < scale.largestSize) && !(size >= scale.largestSize)) break;  // undefined size
        if (size > smallestSize) {
            ticks.sizes.push_back(size);
            ticks.values.push_back(value);
        }
    }
    ticks.sizes.back() = scale.largestSize;
    ticks.values.back() = largest;
    return scale;
}

LegendMagnitudes MagnitudesOf(double largest, double smallest) {
    const double a = std::fabs(largest);
    const double b = std::fabs(smallest);
    LegendMagnitudes m;
    m.largest = std::max(a, b);
    m.smallest = (largest < 0.0) == (smallest < 0.0) ? std::min(a, b) : 0.0;
    return m;
}

}  // namespace quenlor
