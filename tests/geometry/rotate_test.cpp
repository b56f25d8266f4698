// Point rotation.
#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RotateCase {
    const char* name;
    float x, y, cx, cy;
    double angle;
    float ex, ey;
};

TEST(RotatePoint, TurnsCounterClockwiseInDegrees) {
    const RotateCase cases[] = {
        {"quarter turn of (0,1)", 0, 1, 0, 0, 90, -1, 0},
        {"no turn", 0, 1, 0, 0, 0, 0, 1},
        {"full turn", 0, 1, 0, 0, 360, 0, 1},
        {"half turn", 1, 0, 0, 0, 180, -1, 0},
        {"left of the centre", -1, 0, 0, 0, 90, 0, -1},
        {"below-left of the centre", -3, -4, 0, 0, 180, 3, 4},
        {"about another centre", 12, 10, 10, 10, -90, 10, 8},
        {"point on the centre", 7, -2, 7, -2, 123, 7, -2},
    };
    for (const RotateCase& c : cases) {
        float ox = 0, oy = 0;
        RotatePoint(c.x, c.y, ox, oy, c.cx, c.cy, c.angle);
        EXPECT_NEAR(ox, c.ex, 1e-5) << c.name;
        EXPECT_NEAR(oy, c.ey, 1e-5) << c.name;
    }
}

TEST(RotatePoint, PointOnTheCentreStaysExactly) {
    for (double angle : {0.0, 45.0, 90.0, 370.0, -1e6}) {
        float ox = 1, oy = 1;
        RotatePoint(3.25f, -8.5f, ox, oy, 3.25f, -8.5f, angle);
        EXPECT_EQ(ox, 3.25f);
        EXPECT_EQ(oy, -8.5f);
    }
}

TEST(RotatePoint, OutputsMayBeTheInputs) {
    float x = 0, y = 2;
    RotatePoint(x, y, x, y, 0, 0, 90);
    EXPECT_NEAR(x, -2, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);
}

}  // namespace
