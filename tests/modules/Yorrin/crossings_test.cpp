// Crossings against the plain method (every piece of every touching cutter,
// the scan restarted from the first segment after each insertion), against
// an independent exact segment intersection, and the written forms.
#include "yorrin.hpp"

#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using yorrin::CutterSet;
using yorrin::TargetPoint;

PathSegment Corner(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }
PathSegment Smooth(float x, float y, float hx, float hy) {
    return PathSegment{{x, y}, {x - hx, y - hy}, {x + hx, y + hy}, 0};
}

int32_t PlainCut(std::vector<TargetPoint>& points, const IndexBox& box, const CutterSet& cutters, int16_t precision) {
    yorrin::CrossingCounts counts;
    int32_t total = 0;
    for (int32_t i = 1; i < static_cast<int32_t>(points.size()); ++i)
        for (size_t id = 0; id < cutters.pieces.size(); ++id) {
            const CutterSet::Piece& piece = cutters.pieces[id];
            if (!BoxesTouchOrOverlap(cutters.cutterBoxes[static_cast<size_t>(piece.cutter)], box)) continue;
            const int32_t added =
                yorrin::InsertCrossings(points, i, piece, static_cast<int32_t>(id), precision, counts);
            if (added > 0) {
                total += added;
                i = 0;  // from the first segment again
                break;
            }
        }
    return total;
}

bool SamePoints(const std::vector<TargetPoint>& a, const std::vector<TargetPoint>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        const PathSegment &s = a[k].segment, &t = b[k].segment;
        if (s.anchor.x != t.anchor.x || s.anchor.y != t.anchor.y || s.in.x != t.in.x || s.in.y != t.in.y ||
            s.out.x != t.out.x || s.out.y != t.out.y || a[k].inserted != b[k].inserted)
            return false;
    }
    return true;
}

TEST(Crossings, TheIndexAndTheResumedScanGiveThePlainResult) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(0, 100), handle(-15, 15);
    std::uniform_int_distribution<int> count(2, 5), coin(0, 2);
    for (int round = 0; round < 90; ++round) {
        CutterSet cutters;
        const int cutterCount = count(random);
        for (int c = 0; c < cutterCount; ++c) {
            std::vector<PathSegment> cutter;
            for (int k = count(random); k > 0; --k) cutter.push_back(Corner(coordinate(random), coordinate(random)));
            cutters.AddCutter(cutter, coin(random) == 0);
        }
        const yorrin::PieceIndex index(cutters);
        for (int t = 0; t < 5; ++t) {
            std::vector<PathSegment> target;
            const bool curved = coin(random) == 0;
            for (int k = count(random); k > 0; --k)
                target.push_back(curved ? Smooth(coordinate(random), coordinate(random), handle(random), handle(random))
                                        : Corner(coordinate(random), coordinate(random)));
            const bool closed = coin(random) == 0;
            {
                // "hoch" flattens finely and costs most: every sixth round.
                const auto precision = static_cast<int16_t>(round % 6 == 5 ? 3 : 1 + round % 2);
                std::vector<TargetPoint> plain = yorrin::TargetPoints(target, closed);
                std::vector<TargetPoint> fast = plain;
                const IndexBox box = yorrin::TargetBox(plain);
                const int32_t plainCount = PlainCut(plain, box, cutters, precision);
                const int32_t fastCount = yorrin::CutTarget(fast, box, cutters, index, precision);
                ASSERT_EQ(fastCount, plainCount) << round << " " << t;
                ASSERT_TRUE(SamePoints(fast, plain)) << round << " " << t;
            }
        }
    }
}

// Random straight networks: the inserted points equal the crossings an
// exact intersection finds, where the segment routine's numeric guards
// cannot decide otherwise.
TEST(Crossings, StraightNetworksGetEveryExactCrossing) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(0, 200);
    for (int round = 0; round < 40; ++round) {
        CutterSet cutters;
        std::vector<std::pair<FloatPoint, FloatPoint>> cutterSegments;
        for (int c = 0; c < 30; ++c) {
            const FloatPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
            cutters.AddCutter(std::vector<PathSegment>{Corner(a.x, a.y), Corner(b.x, b.y)}, false);
            cutterSegments.push_back({a, b});
        }
        const yorrin::PieceIndex index(cutters);
        int checked = 0;
        for (int t = 0; t < 30; ++t) {
            const FloatPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
            // The exact crossings, and whether any pair is one the guards may decide.
            std::vector<FloatPoint> exact;
            bool doubtful = std::fabs(double(b.x) - a.x) < 0.01 || std::fabs(double(b.y) - a.y) < 0.01;
            for (const auto& [c, d] : cutterSegments) {
                const double rx = double(b.x) - a.x, ry = double(b.y) - a.y;
                const double sx = double(d.x) - c.x, sy = double(d.y) - c.y;
                const double denominator = rx * sy - ry * sx;
                if (std::fabs(sx) < 0.01 || std::fabs(sy) < 0.01 || std::fabs(ry / rx - sy / sx) < 0.01) {
                    doubtful = true;
                    continue;
                }
                const double u = ((double(c.x) - a.x) * sy - (double(c.y) - a.y) * sx) / denominator;
                const double v = ((double(c.x) - a.x) * ry - (double(c.y) - a.y) * rx) / denominator;
                if (u < -1e-3 || u > 1 + 1e-3 || v < -1e-3 || v > 1 + 1e-3) continue;
                if (u < 1e-3 || u > 1 - 1e-3 || v < 1e-3 || v > 1 - 1e-3) doubtful = true;
                exact.push_back({float(a.x + u * rx), float(a.y + u * ry)});
            }
            for (size_t p = 0; p < exact.size(); ++p) {
                if (PointsCoincide(exact[p].x, exact[p].y, a.x, a.y, 0.05) ||
                    PointsCoincide(exact[p].x, exact[p].y, b.x, b.y, 0.05))
                    doubtful = true;
                for (size_t q = p + 1; q < exact.size(); ++q)
                    if (PointsCoincide(exact[p].x, exact[p].y, exact[q].x, exact[q].y, 0.05)) doubtful = true;
            }
            if (doubtful) continue;
            std::vector<TargetPoint> points = yorrin::TargetPoints(
                std::vector<PathSegment>{Corner(a.x, a.y), Corner(b.x, b.y)}, false);
            EXPECT_EQ(yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 1),
                      static_cast<int32_t>(exact.size()))
                << round << " " << t;
            ++checked;
        }
        EXPECT_GT(checked, 5);
    }
}

double DistanceToPolyline(const FloatPoint& p, const std::vector<FloatPoint>& line) {
    double best = 1e30;
    for (size_t k = 1; k < line.size(); ++k) {
        const double ax = line[k - 1].x, ay = line[k - 1].y, bx = line[k].x, by = line[k].y;
        const double dx = bx - ax, dy = by - ay, l = dx * dx + dy * dy;
        const double t = l > 0 ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / l, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x - (ax + t * dx), p.y - (ay + t * dy)));
    }
    return best;
}

std::vector<FloatPoint> Sample(const std::vector<PathSegment>& path, int perSegment) {
    std::vector<FloatPoint> out;
    for (size_t k = 1; k < path.size(); ++k) {
        const PathSegment &s = path[k - 1], &e = path[k];
        for (int j = 0; j <= perSegment; ++j) {
            const double t = double(j) / perSegment, u = 1 - t;
            const double x = u * u * u * s.anchor.x + 3 * u * u * t * s.out.x + 3 * u * t * t * e.in.x + t * t * t * e.anchor.x;
            const double y = u * u * u * s.anchor.y + 3 * u * u * t * s.out.y + 3 * u * t * t * e.in.y + t * t * t * e.anchor.y;
            out.push_back({float(x), float(y)});
        }
    }
    return out;
}

TEST(Crossings, ACurvedSegmentCrossedTwiceKeepsItsShape) {
    // An arch from (0, 0) to (100, 0) rising to 75, cut by a line at y = 40.
    const std::vector<PathSegment> arch{PathSegment{{0, 0}, {0, 0}, {0, 100}, 1},
                                        PathSegment{{100, 0}, {100, 100}, {100, 0}, 1}};
    CutterSet cutters;
    cutters.AddCutter(std::vector<PathSegment>{Corner(-10, 40), Corner(110, 40)}, false);
    const yorrin::PieceIndex index(cutters);
    // The bound by precision: the split parameter is found from the
    // flattening, which "gering" keeps coarse (its crossings still lie on the line).
    for (auto [precision, bound] : std::vector<std::pair<int16_t, double>>{{1, 2.5}, {2, 0.3}, {3, 0.1}}) {
        std::vector<TargetPoint> points = yorrin::TargetPoints(arch, false);
        ASSERT_EQ(yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, precision), 2);
        ASSERT_EQ(points.size(), 4u);
        EXPECT_NEAR(points[1].segment.anchor.y, 40, 0.1);
        EXPECT_NEAR(points[2].segment.anchor.y, 40, 0.1);
        EXPECT_EQ(points[1].segment.corner, 0);  // smooth: the split handles lie on one line
        const std::vector<FloatPoint> original = Sample(arch, 400);
        for (const FloatPoint& p : Sample(yorrin::WholeTarget(points, false), 50))
            EXPECT_LT(DistanceToPolyline(p, original), bound) << precision;
    }
}

TEST(Crossings, ACrossingOnAnAnchorDropsOnlyThatCrossing) {
    // The diagonal meets the arch first at its start anchor, then at (69.6, 69.6).
    const std::vector<PathSegment> arch{PathSegment{{0, 0}, {0, 0}, {0, 100}, 1},
                                        PathSegment{{100, 0}, {100, 100}, {100, 0}, 1}};
    CutterSet cutters;
    cutters.AddCutter(std::vector<PathSegment>{Corner(-10, -10), Corner(110, 110)}, false);
    const yorrin::PieceIndex index(cutters);
    std::vector<TargetPoint> points = yorrin::TargetPoints(arch, false);
    ASSERT_EQ(yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 3), 1);
    EXPECT_NEAR(points[1].segment.anchor.x, 69.6, 0.1);
    EXPECT_NEAR(points[1].segment.anchor.y, 69.6, 0.1);
}

TEST(Crossings, ACrossingOnAnAnchorAddsNothing) {
    CutterSet cutters;
    cutters.AddCutter(std::vector<PathSegment>{Corner(50.002f, -10), Corner(50.002f, 10)}, false);
    const yorrin::PieceIndex index(cutters);
    std::vector<TargetPoint> points =
        yorrin::TargetPoints(std::vector<PathSegment>{Corner(0, 0), Corner(50, 0), Corner(100, 0)}, false);
    EXPECT_EQ(yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 1), 0);
    EXPECT_EQ(points.size(), 3u);
}

// A square crossed by two vertical cutters, one through the side across its
// first anchor.
std::vector<TargetPoint> CutSquare(bool closed) {
    CutterSet cutters;
    cutters.AddCutter(std::vector<PathSegment>{Corner(30, -10), Corner(30, 110)}, false);
    const yorrin::PieceIndex index(cutters);
    std::vector<PathSegment> square{Corner(50, 0), Corner(100, 0), Corner(100, 100), Corner(0, 100), Corner(0, 0)};
    std::vector<TargetPoint> points = yorrin::TargetPoints(square, closed);
    EXPECT_EQ(yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 1), 2);
    return points;
}

TEST(WrittenForms, SplitOpenTargetsInThreeClosedInTwoThroughTheFirstAnchor) {
    // Open: the cutter crosses the top side and the closing side is missing,
    // so add a second cutter crossing the bottom's first segment.
    CutterSet cutters;
    cutters.AddCutter(std::vector<PathSegment>{Corner(30, -10), Corner(30, 110)}, false);
    cutters.AddCutter(std::vector<PathSegment>{Corner(70, -10), Corner(70, 10)}, false);
    const yorrin::PieceIndex index(cutters);
    std::vector<TargetPoint> open = yorrin::TargetPoints(
        std::vector<PathSegment>{Corner(50, 0), Corner(100, 0), Corner(100, 100), Corner(0, 100)}, false);
    ASSERT_EQ(yorrin::CutTarget(open, yorrin::TargetBox(open), cutters, index, 1), 2);
    const auto pieces = yorrin::SplitTarget(open, false);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 2u);  // (50,0) (70,0)
    // The vertical cutters are nudged by 0.01 in x.
    EXPECT_NEAR(pieces[1].front().anchor.x, 70.0f, 0.02);
    EXPECT_NEAR(pieces[1].back().anchor.x, 30.0f, 0.02);
    EXPECT_EQ(pieces[2].back().anchor.x, 0.0f);

    const std::vector<TargetPoint> closed = CutSquare(true);
    const auto rings = yorrin::SplitTarget(closed, true);
    ASSERT_EQ(rings.size(), 2u);
    // The first runs from the top crossing round to the bottom one through
    // the first anchor (50, 0), which it holds once.
    const std::vector<PathSegment>& across = rings[1];
    int firstAnchor = 0;
    for (size_t k = 0; k < across.size(); ++k) {
        firstAnchor += across[k].anchor.x == 50 && across[k].anchor.y == 0;
        if (k > 0) {
            EXPECT_FALSE(across[k].anchor.x == across[k - 1].anchor.x && across[k].anchor.y == across[k - 1].anchor.y);
        }
    }
    EXPECT_EQ(firstAnchor, 1);
    EXPECT_EQ(rings[0].front().anchor.x, rings[1].back().anchor.x);
    EXPECT_EQ(rings[1].front().anchor.x, rings[0].back().anchor.x);
}

TEST(WrittenForms, AnUnsplitClosedTargetHasNoZeroLengthSegment) {
    const std::vector<TargetPoint> closed = CutSquare(true);
    const std::vector<PathSegment> whole = yorrin::WholeTarget(closed, true);
    ASSERT_EQ(whole.size(), 7u);  // five corners, two crossings, no closing copy
    for (size_t k = 0; k < whole.size(); ++k) {
        const PathSegment& next = whole[(k + 1) % whole.size()];
        EXPECT_FALSE(whole[k].anchor.x == next.anchor.x && whole[k].anchor.y == next.anchor.y) << k;
    }
}

TEST(IntersectParameters, BlockValuesAreClamped) {
    yorrin::IntersectParameters block{};
    std::memset(&block, 'x', sizeof block);
    for (auto [given, expected] : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {-7, 1}, {2, 2}, {9, 3}}) {
        block.bezierPrecision = given;
        const yorrin::IntersectParameters clamped = yorrin::ClampedParameters(block);
        EXPECT_EQ(clamped.bezierPrecision, expected);
        EXPECT_EQ(std::strlen(clamped.cutterLayerTitle), 100u);
    }
}

}  // namespace
