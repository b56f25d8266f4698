// Area outlines that meet in many places at once, for the area-node
// benchmarks: wedges round one shared centre (every pair of wedges touches
// there), and parcel strips turned 45 degrees side by side in a fixed sheet
// (every strip's box overlaps most others' while each strip touches only
// its two neighbours). Shared points are computed once, so every outline
// that holds one holds it bit for bit.
#pragma once

#include <geometry/types.h>

#include <cmath>
#include <vector>

namespace bench {

// n wedges round (300, 300) of radius 200: wedge i holds the centre and the
// circle's points i and i + 1.
inline std::vector<std::vector<FloatPoint>> Wedges(int n) {
    const double pi = 4.0 * std::atan(1.0);
    std::vector<FloatPoint> rim;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * pi * i / n;
        rim.push_back({static_cast<float>(300 + 200 * std::cos(a)), static_cast<float>(300 + 200 * std::sin(a))});
    }
    std::vector<std::vector<FloatPoint>> rings;
    for (int i = 0; i < n; ++i) rings.push_back({{300, 300}, rim[static_cast<size_t>(i)], rim[static_cast<size_t>((i + 1) % n)]});
    return rings;
}

// n strips 500 / n wide and 470 high side by side, the sheet turned 45
// degrees about (400, 50): strip i is the rectangle from x = 500 i / n to
// 500 (i + 1) / n, neighbours sharing their long sides.
inline std::vector<std::vector<FloatPoint>> TurnedStrips(int n) {
    const double c = std::sqrt(0.5);
    auto turned = [c](double x, double y) {
        return FloatPoint{static_cast<float>(400 + c * (x - y)), static_cast<float>(50 + c * (x + y))};
    };
    std::vector<FloatPoint> bottom, top;
    for (int i = 0; i <= n; ++i) {
        const double x = 500.0 * i / n;
        bottom.push_back(turned(x, 0));
        top.push_back(turned(x, 470));
    }
    std::vector<std::vector<FloatPoint>> rings;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) rings.push_back({bottom[i], bottom[i + 1], top[i + 1], top[i]});
    return rings;
}

}  // namespace bench
