// The corner rule shared by host and modules, and the folding of a change of
// direction into its size.
#include "geometry/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CornerFlag, SmoothOnlyWhenBothHandlesLieOnOneLineThroughTheAnchorOnOppositeSides) {
    struct Case {
        FloatPoint in, out;
        uint8_t corner;
    };
    const Case cases[] = {
        {{-1, 0}, {2, 0}, 0},       // opposite, collinear
        {{0, 0}, {2, 0}, 1},        // a handle on the anchor
        {{0, 0}, {0, 0}, 1},        // a polyline point
        {{1, 0}, {2, 0}, 1},        // both to one side: a cusp
        {{-1, 0}, {1, 1}, 1},       // a kink
        {{-1, 0}, {1, 0.0005f}, 0}, // within the collinearity tolerance
    };
    for (const Case& c : cases) {
        const PathSegment s{{0, 0}, c.in, c.out, 7};
        EXPECT_EQ(SegmentCornerFlag(s), c.corner) << c.in.x << "," << c.in.y << " / " << c.out.x << "," << c.out.y;
    }
}

TEST(FoldDirectionDifference, GivesTheSizeOfTheTurn) {
    struct Case {
        double in, folded;
    };
    const Case cases[] = {{150, 150}, {-200, 160}, {270, 90}, {-90, 90}, {0, 0}, {360, 0}, {540, 180}, {-30, 30}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(FoldDirectionDifference(c.in), c.folded) << c.in;
    EXPECT_EQ(FoldDirectionDifference(std::nan("")), 720.0);
}

}  // namespace
