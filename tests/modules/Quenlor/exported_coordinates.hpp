// A statistic file exported from the markers of unmoved diagrams against
// the file they were drawn from: the same names in the same order, each
// location's coordinates back within float rounding.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace quenlortest {

// original: lines "name x y values..."; exported: lines "x y name values...".
inline void ExpectCoordinatesBack(const std::string& original, const std::string& exported, int locations) {
    std::istringstream before(original), after(exported);
    std::string in, out;
    int lines = 0;
    while (std::getline(before, in) && std::getline(after, out)) {
        ++lines;
        std::istringstream a(in), b(out);
        std::string name, otherName;
        double x = 0, y = 0, ex = 0, ey = 0;
        a >> name >> x >> y;
        b >> ex >> ey >> otherName;
        EXPECT_EQ(name, otherName);
        EXPECT_NEAR(ex, x, 0.5) << name;  // a float holds 3,500,000 to 0.25
        EXPECT_NEAR(ey, y, 0.5) << name;
    }
    EXPECT_EQ(lines, locations);
}

}  // namespace quenlortest
