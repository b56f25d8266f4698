// Smoothing: the factors, corners pulled along their bisectors, handles
// along the chord of the neighbours, and paths too short to smooth.
#include "cluster_support.hpp"
#include "smooth.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace hadrum;
using namespace clustertest;

WorkPath Square(float side) {
    return WorkPath{{At(0, 0), At(side, 0), At(side, side), At(0, side)}, true, 0};
}

TEST(Smoothing, FactorsOfTheChoices) {
    EXPECT_EQ(ChoiceFactor(0), 0.0);
    EXPECT_EQ(ChoiceFactor(1), 0.3);
    EXPECT_EQ(ChoiceFactor(2), 0.6);
    EXPECT_EQ(ChoiceFactor(3), 1.0);
    EXPECT_EQ(ChoiceFactor(4), 0.0);
    EXPECT_EQ(ChoiceFactor(-1), 0.0);
}

TEST(Smoothing, StrongSmoothingPullsSquareCornersAlongTheirBisectors) {
    const float side = 10;
    const double pull = 0.5 * side * std::cos(3.14159265358979 / 4) / std::sqrt(2.0);  // per axis
    for (const double ks : {1.0, 0.6}) {
        WorkPath path = Square(side);
        SmoothOutline(path, 0, ks);
        const FloatPoint expected[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        const float inward[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        for (int k = 0; k < 4; ++k) {
            const PathSegment& s = path.segments[static_cast<std::size_t>(k)];
            EXPECT_NEAR(s.anchor.x, expected[k].x + inward[k][0] * ks * pull, 1e-4) << k;
            EXPECT_NEAR(s.anchor.y, expected[k].y + inward[k][1] * ks * pull, 1e-4) << k;
            EXPECT_TRUE(s.in.x == s.anchor.x && s.out.y == s.anchor.y);  // no interpolation
            EXPECT_EQ(s.corner, 1);
        }
    }
}

TEST(Smoothing, AStraightVertexStays) {
    WorkPath path{{At(0, 0), At(5, 0), At(10, 0), At(5, 8)}, true, 0};
    SmoothOutline(path, 0, 1);
    EXPECT_NEAR(path.segments[1].anchor.x, 5, 1e-5);
    EXPECT_NEAR(path.segments[1].anchor.y, 0, 1e-5);
}

TEST(Smoothing, HandlesLieAlongTheChordOfTheNeighbours) {
    // An irregular pentagon; interpolation "stark", no smoothing.
    WorkPath path{{At(0, 0), At(7, -1), At(11, 4), At(5, 9), At(-2, 5)}, true, 0};
    const WorkPath before = path;
    SmoothOutline(path, 1.0, 0);
    const std::size_t n = path.segments.size();
    for (std::size_t k = 0; k < n; ++k) {
        const FloatPoint prev = before.segments[(k + n - 1) % n].anchor, at = before.segments[k].anchor,
                         next = before.segments[(k + 1) % n].anchor;
        const double cx = next.x - prev.x, cy = next.y - prev.y, chord = std::hypot(cx, cy);
        const double inLength = 0.39 * std::hypot(at.x - prev.x, at.y - prev.y);
        const double outLength = 0.39 * std::hypot(next.x - at.x, next.y - at.y);
        const PathSegment& s = path.segments[k];
        EXPECT_EQ(s.anchor.x, at.x);
        EXPECT_NEAR(s.in.x, at.x - inLength * cx / chord, 1e-4);
        EXPECT_NEAR(s.in.y, at.y - inLength * cy / chord, 1e-4);
        EXPECT_NEAR(s.out.x, at.x + outLength * cx / chord, 1e-4);
        EXPECT_NEAR(s.out.y, at.y + outLength * cy / chord, 1e-4);
        EXPECT_EQ(s.corner, 0);  // a smooth point by the host's rule
    }
}

TEST(Smoothing, ShortPathsKeepTheirAnchors) {
    WorkPath two{{At(0, 0), At(3, 4)}, true, 0};
    two.segments[1].out = {9, 9};
    SmoothOutline(two, 1, 1);
    EXPECT_EQ(two.segments[1].anchor.x, 3);
    EXPECT_EQ(two.segments[1].out.x, 3);
    EXPECT_EQ(two.segments[1].in.y, 4);
}

}  // namespace
