// The placement stages on generated areas, checked against independent
// tests on the result: the generator's sequence, the type table, the grid at
// variation 0, separation, clearance from border, holes and obstacles, and
// the gap symbols keeping clear of the placed ones.
#include "pattern.hpp"

#include <gtest/gtest.h>

#include <geometry/geometry.hpp>

#include <cmath>
#include <random>
#include <span>
#include <vector>

namespace {

using namespace solvane;

TEST(Generator, FirstValuesForBothSeeds) {
    const std::vector<std::pair<uint32_t, std::vector<uint32_t>>> cases = {
        {123, {440, 19053, 23075, 13104, 32363}}, {5, {54, 28693, 12255, 24449, 27660}}};
    for (const auto& [seed, expected] : cases) {
        LinearCongruentialGenerator random(seed);
        for (uint32_t value : expected) EXPECT_EQ(random.Next(), value) << "seed " << seed;
    }
}

TEST(TypeTable, SharesRoundToExactlyHundredEntriesNoneNegative) {
    struct Case {
        std::array<float, 6> percent;
        int count;
        std::array<int, 6> expected;
    };
    const std::vector<Case> cases = {
        {{33.3f, 33.3f, 33.4f, 0, 0, 0}, 3, {34, 33, 33, 0, 0, 0}},
        {{60, 40, 0, 0, 0, 0}, 2, {60, 40, 0, 0, 0, 0}},
        // Rounding up five times: the excess of 3 comes off the largest shares,
        // the first one on a tie.
        {{0.5f, 20.5f, 20.5f, 20.5f, 20.5f, 17.5f}, 6, {1, 20, 20, 20, 21, 18}},
        // Symbol 1 takes the missing percent also with a share of 0.
        {{0, 50, 0, 0, 0, 0}, 2, {50, 50, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto rounded = RoundedShares(c.percent, c.count);
        int sum = 0;
        for (int k = 0; k < 6; ++k) {
            EXPECT_GE(rounded[k], 0);
            sum += rounded[k];
        }
        EXPECT_EQ(sum, 100);
        EXPECT_EQ(rounded, c.expected);
        const auto table = TypeTable(rounded, c.count);
        std::array<int, 6> counted{};
        for (int16_t k : table) ++counted[static_cast<std::size_t>(k)];
        EXPECT_EQ(counted, rounded);
    }
}

std::vector<FloatPoint> Square(float x0, float y0, float side) {
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

PatternContext Context(bool diagonal, double variation) {
    PatternContext c;
    c.settings.diagonal = diagonal;
    c.settings.columnSpacing = c.settings.rowSpacing = 10.0;
    c.settings.horizontalVariation = c.settings.verticalVariation = variation;
    c.settings.minHorizontalDistance = c.settings.minVerticalDistance = 1.0;
    c.settings.borderDistance = 1.0;
    c.settings.obstacleDistance = 1.0;
    c.sizes = {{2.0, 2.0}};
    c.types.fill(0);
    return c;
}

bool Inside(const std::vector<FloatPoint>& ring, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if ((ring[i].y > y) != (ring[j].y > y) &&
            x < (ring[j].x - ring[i].x) * (y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
            in = !in;
    return in;
}

// Least distance of a w x h box at (x, y) to a polyline (0 when crossed).
double BoxDistance(double x, double y, double w, double h, const std::vector<FloatPoint>& line, bool closed) {
    double best = 1e300;
    const std::size_t n = line.size();
    for (std::size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const FloatPoint a = line[i], b = line[(i + 1) % n];
        // Sample the box outline and the segment against each other.
        for (int s = 0; s <= 40; ++s) {
            const double t = s / 40.0;
            const FloatPoint q{static_cast<float>(a.x + t * (b.x - a.x)), static_cast<float>(a.y + t * (b.y - a.y))};
            const double ddx = std::max(0.0, std::abs(q.x - x) - w / 2), ddy = std::max(0.0, std::abs(q.y - y) - h / 2);
            best = std::min(best, std::hypot(ddx, ddy));
        }
    }
    return best;
}

TEST(Grid, VariationZeroGivesOneSymbolPerInnerGridPoint) {
    for (bool diagonal : {false, true}) {
        PatternContext c = Context(diagonal, 0.0);
        PatternArea area{MakeRing(Square(0, 0, 100), 0.0), {}};
        PlacementGrid grid;
        PlaceGrid(c, area, grid);
        ASSERT_GE(grid.rowCount.size(), 3u);
        for (std::size_t r = 0; r < grid.rowCount.size(); ++r)
            for (int32_t i = 0; i < grid.rowCount[r]; ++i) {
                const Placement& p = grid.records[grid.rowStart[r] + static_cast<std::size_t>(i)];
                const double expectX = -15.0 + i * 10.0 + (diagonal && r % 2 == 0 ? 5.0 : 0.0);
                EXPECT_NEAR(p.x, expectX, 1e-4);
                EXPECT_NEAR(p.y, -15.0 + static_cast<double>(r) * 10.0, 1e-4);
                // Placed exactly when the symbol with half the margin lies inside.
                const bool fits = p.x - 1.5 >= 0 && p.x + 1.5 <= 100 && p.y - 1.5 >= 0 && p.y + 1.5 <= 100;
                EXPECT_EQ(p.status > 0, fits) << p.x << "," << p.y;
                if (p.status > 0) {
                    EXPECT_EQ(p.status, 1);
                }
            }
    }
}

TEST(Separation, AdjacentDiagonalSymbolsSeparateByOneMoveEach) {
    PatternContext c = Context(true, 0.0);
    c.sizes = {{9.4, 2.0}};
    PlacementGrid grid;
    grid.rowCount = {3, 3, 3};
    grid.rowStart = {0, 3, 6};
    grid.records.resize(9);
    // Centre cell and its right neighbour: boxes (9.4 + 1) wide, 10 apart:
    // they overlap by 0.4, less than one step (0.2 x 2 moves).
    grid.records[4] = {1, 0, 50.0f, 50.0f};
    grid.records[5] = {1, 0, 60.0f, 50.0f};
    const int32_t remaining = SeparateOverlaps(c, grid);
    EXPECT_EQ(remaining, 0);
    EXPECT_FLOAT_EQ(grid.records[4].x, 49.8f);
    EXPECT_FLOAT_EQ(grid.records[5].x, 60.2f);

    // Two symbols on one point move apart along x; the loop ends.
    grid.records[5] = {1, 0, 50.0f, 50.0f};
    grid.records[4] = {1, 0, 50.0f, 50.0f};
    EXPECT_EQ(SeparateOverlaps(c, grid), 0);
    EXPECT_LT(grid.records[4].x, grid.records[5].x);
}

TEST(Separation, OrthogonalSwingEndsAndCountsTheOverlapsOfTheLastPass) {
    PatternContext c = Context(false, 0.0);
    c.sizes = {{15.0, 2.0}};  // wider than the spacing: the pair can never separate
    PlacementGrid grid;
    grid.rowCount = {3, 3, 3};
    grid.rowStart = {0, 3, 6};
    grid.x0 = 0;
    grid.y0 = 0;
    grid.records.resize(9);
    grid.records[4] = {1, 0, 10.0f, 10.0f};  // on its cell point: does not move
    grid.records[5] = {1, 0, 20.3f, 10.0f};
    EXPECT_EQ(SeparateOverlaps(c, grid), 1);
    EXPECT_FLOAT_EQ(grid.records[4].x, 10.0f);
}

TEST(RectangleTouchesPolyline, Cases) {
    struct Case {
        std::vector<FloatPoint> line;
        int32_t expected;
        const char* what;
    };
    // Rectangle [0, 10] x [0, 10].
    const std::vector<Case> cases = {
        {{{-5, 5}, {15, 5}}, 1, "horizontal through"},
        {{{-5, -2}, {15, 12}}, 1, "diagonal through, no end inside"},
        {{{-5, -5}, {0, 5}, {15, -5}}, 1, "a segment ends on the border"},
        {{{-5, 5}, {-1, 20}}, 0, "beside it"},
        {{{-5, 5}, {5, 15}}, 0, "through the corner (0, 10) without entering"},
        {{{20, 20}, {30, 30}}, 0, "corners miss"},
        {{{11, -5}, {11, 15}}, 0, "vertical beside it"},
    };
    for (const Case& c : cases) {
        Ring r = MakeRing(c.line, 0.0, false);
        EXPECT_EQ(RectangleTouchesPolyline(r.points.data(), r.Count(), r.maxX, r.maxY, r.minX, r.minY, 0, 10, 10, 0),
                  c.expected)
            << c.what;
    }
}

// The whole per-area pipeline on a square with a hole and a Bézier-like
// octagon, with an open and a closed obstacle; every symbol is checked with
// an independent point-in-polygon and distance test.
TEST(Pipeline, SymbolsKeepClearOfBorderHolesObstaclesAndEachOther) {
    const std::vector<std::vector<FloatPoint>> outers = {
        Square(0, 0, 200),
        {{100, 0}, {170, 30}, {200, 100}, {170, 170}, {100, 200}, {30, 170}, {0, 100}, {30, 30}}};
    for (const auto& outline : outers)
        for (bool diagonal : {false, true}) {
            PatternContext c = Context(diagonal, 100.0);
            c.sizes = {{3.0, 3.0}, {4.0, 2.0}};
            for (std::size_t i = 0; i < 100; ++i) c.types[i] = static_cast<int16_t>(i % 2);
            const std::vector<FloatPoint> open = {{10, 120}, {190, 130}};
            const std::vector<FloatPoint> closed = Square(120, 40, 30);
            c.obstacles.push_back(MakeRing(open, 1.0, false));
            c.obstacles.push_back(MakeRing(closed, 0.0, true));
            const std::vector<FloatPoint> hole = Square(50, 50, 30);
            PatternArea area{MakeRing(outline, 0.5), {MakeRing(hole, 0.0)}};
            PlacementGrid grid;
            PlaceGrid(c, area, grid);
            SeparateOverlaps(c, grid);
            ClearPlacements(c, area, grid);
            struct Placed {
                int16_t k;
                double x, y;
            };
            std::vector<Placed> placed;
            for (const Placement& p : grid.records)
                if (p.status > 0) placed.push_back({p.symbol, p.x, p.y});
            const std::size_t fromGrid = placed.size();
            c.settings.horizontalVariation = c.settings.verticalVariation = 0.0;
            FillGaps(c, area, grid, [&](int16_t k, double x, double y) {
                placed.push_back({k, x, y});
                return true;
            });
            ASSERT_GT(fromGrid, 100u);
            for (std::size_t i = 0; i < placed.size(); ++i) {
                const auto& [k, x, y] = placed[i];
                const double w = c.sizes[static_cast<std::size_t>(k)].width, h = c.sizes[static_cast<std::size_t>(k)].height;
                EXPECT_TRUE(Inside(outline, x, y));
                EXPECT_GE(BoxDistance(x, y, w, h, outline, true), c.settings.borderDistance - 1e-3) << x << "," << y;
                EXPECT_FALSE(Inside(hole, x, y));
                EXPECT_GT(BoxDistance(x, y, w, h, hole, true), 0.0);
                EXPECT_GE(BoxDistance(x, y, w, h, open, false), c.settings.obstacleDistance - 1e-3);
                EXPECT_FALSE(Inside(closed, x, y));
                EXPECT_GE(BoxDistance(x, y, w, h, closed, true), c.settings.obstacleDistance - 1e-3);
                // Gap symbols keep the minimum distances to the placed ones.
                if (i < fromGrid) continue;
                for (std::size_t j = 0; j < fromGrid; ++j) {
                    const auto& q = placed[j];
                    const double qw = c.sizes[static_cast<std::size_t>(q.k)].width;
                    const double qh = c.sizes[static_cast<std::size_t>(q.k)].height;
                    const bool apart = std::abs(q.x - x) >= (w + qw) / 2 + c.settings.minHorizontalDistance - 1e-3 ||
                                       std::abs(q.y - y) >= (h + qh) / 2 + c.settings.minVerticalDistance - 1e-3;
                    EXPECT_TRUE(apart) << x << "," << y << " vs " << q.x << "," << q.y;
                }
            }
        }
}

TEST(Pipeline, SharesOfEqualSymbolsFollowTheTypeTable) {
    PatternContext c = Context(false, 100.0);
    c.sizes = {{2.0, 2.0}, {2.0, 2.0}, {2.0, 2.0}};
    c.types = TypeTable(RoundedShares({50, 30, 20, 0, 0, 0}, 3), 3);
    PatternArea area{MakeRing(Square(0, 0, 800), 0.0), {}};
    PlacementGrid grid;
    PlaceGrid(c, area, grid);
    SeparateOverlaps(c, grid);
    ClearPlacements(c, area, grid);
    std::array<int, 3> count{};
    int total = 0;
    for (const Placement& p : grid.records)
        if (p.status > 0) ++count[static_cast<std::size_t>(p.symbol)], ++total;
    ASSERT_GT(total, 3000);
    EXPECT_NEAR(100.0 * count[0] / total, 50.0, 3.0);
    EXPECT_NEAR(100.0 * count[1] / total, 30.0, 3.0);
    EXPECT_NEAR(100.0 * count[2] / total, 20.0, 3.0);
}

}  // namespace

namespace {

// The fast ring test against the angle sum kept as the oracle, on random
// rings (self-crossing ones included) and points near and on their edges.
TEST(OutsideRing, AgreesWithTheAngleSum) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(0.0f, 100.0f);
    std::uniform_real_distribution<double> t(0.0, 1.0);
    for (int r = 0; r < 200; ++r) {
        std::vector<FloatPoint> anchors;
        const int n = 3 + r % 20;
        for (int i = 0; i < n; ++i) anchors.push_back({coord(rng), coord(rng)});
        Ring ring = MakeRing(anchors, 0.0);
        std::vector<FloatPoint> oracle = ring.points;
        for (int k = 0; k < 300; ++k) {
            double x = coord(rng), y = coord(rng);
            if (k % 3 == 0) {  // on or just beside an edge, or on an anchor
                const FloatPoint a = anchors[static_cast<std::size_t>(k) % anchors.size()];
                const FloatPoint b = anchors[(static_cast<std::size_t>(k) + 1) % anchors.size()];
                const double s = k % 2 ? t(rng) : 0.0;
                x = a.x + s * (b.x - a.x) + (k % 9 == 0 ? 1e-4 : 0.0);
                y = a.y + s * (b.y - a.y);
            }
            EXPECT_EQ(OutsideRing(ring, x, y),
                      PointOutsideClosedPolygon(std::span<FloatPoint>(oracle), n, x, y) != 0)
                << r << ": " << x << "," << y;
        }
    }
}

}  // namespace
