// The check of a statistic file exported after diagrams were drawn: every
// line of the placed data comes back with its name and, from the markers of
// unmoved diagrams, its coordinates within float rounding.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace quenlortest {

// data: lines of name, x, y, values; exported: lines of x, y, name, values.
inline void ExpectCoordinatesBack(const std::string& data, const std::string& exported, int lines) {
    std::istringstream original(data), written(exported);
    std::string in, out;
    int compared = 0;
    while (std::getline(original, in) && std::getline(written, out)) {
        ++compared;
        std::istringstream a(in), b(out);
        std::string name, otherName;
        double x = 0, y = 0, ex = 0, ey = 0;
        a >> name >> x >> y;
        b >> ex >> ey >> otherName;
        EXPECT_EQ(name, otherName);
        EXPECT_NEAR(ex, x, 0.5) << name;  // a float holds 3,500,000 to 0.25
        EXPECT_NEAR(ey, y, 0.5) << name;
    }
    EXPECT_EQ(compared, lines);
}

}  // namespace quenlortest
