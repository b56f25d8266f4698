// The corner rule shared by host and modules, and the folding of a change of
// direction into its size.
#include "geometry/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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
        {{1, 0}, {-1999999, 2000}, 0},  // 2.5e-13 below the tolerance: the lengths decide
    };
    for (const Case& c : cases) {
        const PathSegment s{{0, 0}, c.in, c.out, 7};
        EXPECT_EQ(SegmentCornerFlag(s), c.corner) << c.in.x << "," << c.in.y << " / " << c.out.x << "," << c.out.y;
    }
}

// The rule as written with the handles' lengths, for the comparison below.
uint8_t CornerByLengths(const PathSegment& s) {
    const double ux = static_cast<double>(s.in.x) - s.anchor.x, uy = static_cast<double>(s.in.y) - s.anchor.y;
    const double vx = static_cast<double>(s.out.x) - s.anchor.x, vy = static_cast<double>(s.out.y) - s.anchor.y;
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return 1;
    if (ux * vx + uy * vy >= 0) return 1;
    return std::fabs(ux * vy - uy * vx) > 1e-3 * std::hypot(ux, uy) * std::hypot(vx, vy) ? 1 : 0;
}

// Handles at every scale of a float, many of them at the collinearity
// tolerance itself (where only the lengths can decide).
TEST(CornerFlag, AgreesWithTheRuleByLengthsOnRandomHandles) {
    uint64_t state = 20261214;
    auto uniform = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    int smooth = 0, corner = 0;
    for (int i = 0; i < 400000; ++i) {
        const double scale = std::pow(10.0, -40 + 78 * uniform());
        const double angle = 6.283185307179586 * uniform(), length = scale * (0.01 + uniform());
        const double back = length * (0.01 + 3 * uniform());
        // The out handle turned off the line through the in handle by about the tolerance.
        const double turn = (i % 2 ? 1e-3 : 1e-4 + 2e-3 * uniform()) * (uniform() < 0.5 ? 1 : -1);
        const auto ax = static_cast<float>(scale * (uniform() - 0.5)), ay = static_cast<float>(scale * (uniform() - 0.5));
        const PathSegment s{{ax, ay},
                            {static_cast<float>(ax + length * std::cos(angle)), static_cast<float>(ay + length * std::sin(angle))},
                            {static_cast<float>(ax - back * std::cos(angle + turn)),
                             static_cast<float>(ay - back * std::sin(angle + turn))},
                            0};
        const uint8_t expected = CornerByLengths(s);
        ASSERT_EQ(SegmentCornerFlag(s), expected) << i;
        ++(expected ? corner : smooth);
    }
    // Both answers occur often, so the comparison is not one-sided.
    EXPECT_GT(smooth, 50000);
    EXPECT_GT(corner, 50000);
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
