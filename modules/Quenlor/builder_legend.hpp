// The scale of the bar and square legends: a column of ticks at round values
// from the smallest to the largest diagram, each at the height its value is
// drawn with (k x S(value)).
//
// The round step comes from the largest value's leading digits: with v the
// largest value scaled into [1, 10], the step is 2, 1, 0.5 or 0.25 times the
// power of ten, for v above 6, 4, 2 and 1; a v of exactly 1 takes 1. The
// first entry is the smallest diagram, the last one the largest diagram
// with its own value; the round values lie between.
#ifndef QUENLOR_BUILDER_LEGEND_HPP
#define QUENLOR_BUILDER_LEGEND_HPP

#include "builder_conventions.hpp"

namespace quenlor {

inline constexpr double kBarLegendSteps[4] = {2.0, 1.0, 0.5, 0.25};
// The size below which a legend's smallest entry is raised, and which the
// largest must exceed for any tick to be drawn (millimetres).
inline constexpr double kBarLegendLeastSize = 0.1;

// The step between the round values of a scale up to `largest` (positive),
// with its index into kBarLegendSteps.
struct BarLegendStep {
    int index = 1;
    double step = 0.0;
};
BarLegendStep BarLegendStepOf(double largest);

// A legend's scale: the sizes (millimetres) and values of its ticks, from the
// smallest up, and the size of the largest, which the legend's frame takes.
struct BarLegendScale {
    double largestSize = 0.0;
    LegendSeries ticks;
};

// The scale between the values `smallest` and `largest` (both at least 0:
// the caller passes magnitudes). The smallest entry's size is raised to
// kBarLegendLeastSize, then to the diagram threshold t1 (a size), and takes
// the value of that size. No ticks when the largest size is not above
// kBarLegendLeastSize.
BarLegendScale MakeBarLegendScale(const SizeLaw& law, double largest, double smallest, double t1);

// The magnitudes a scale spans for signed extremes: the larger of the two
// magnitudes, and the smaller one when both have one sign, else 0 (some
// diagram may then be as small as wanted). Positive extremes pass unchanged.
struct LegendMagnitudes {
    double largest = 0.0;
    double smallest = 0.0;
};
LegendMagnitudes MagnitudesOf(double largest, double smallest);

}  // namespace quenlor

#endif
