// The spatial indexes answer at least what an exact test accepts: compared
// with testing every point and every pair of boxes on random input with
// exact ties (shared coordinates, touching boxes, inverted boxes).
#include "geometry/spatial_index.hpp"

#include "geometry/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

double Lattice(LinearCongruentialGenerator& random, int cells, double step) {
    return static_cast<double>(random.Next() % static_cast<uint32_t>(cells)) * step;
}

TEST(PointGrid, FindsEveryPointWithinReachAlsoAfterMovesAndRemovals) {
    LinearCongruentialGenerator random(99);
    const int kPoints = 400;
    std::vector<double> xs(kPoints), ys(kPoints);
    std::vector<bool> present(kPoints, true);
    PointGrid grid(0.5);
    for (int i = 0; i < kPoints; ++i) {
        xs[i] = Lattice(random, 40, 0.125);
        ys[i] = Lattice(random, 40, 0.125);
        grid.Insert(i, xs[i], ys[i]);
    }
    for (int round = 0; round < 6; ++round)  // moves across cell borders, emptying and filling cells
        for (int i = round % 3; i < kPoints; i += 3) {
            xs[i] += 0.25 * static_cast<double>(random.Next() % 5) - 0.5;
            ys[i] += 0.5 * static_cast<double>(random.Next() % 5) - 1.0;
            grid.Move(i, xs[i], ys[i]);
        }
    for (int i = 1; i < kPoints; i += 7) {
        grid.Remove(i);
        present[i] = false;
    }
    EXPECT_EQ(grid.size(), static_cast<size_t>(std::count(present.begin(), present.end(), true)));

    for (const double reach : {0.0, 0.01, 0.125, 0.6, 3.0, 50.0}) {
        for (int q = 0; q < 200; ++q) {
            const double x = Lattice(random, 44, 0.125) - 0.25, y = Lattice(random, 44, 0.125) - 0.25;
            std::vector<int32_t> found;
            grid.Candidates(x, y, reach, found);
            std::vector<int32_t> sorted = found;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "an id twice";
            for (int i = 0; i < kPoints; ++i) {
                const bool within = std::fabs(xs[i] - x) <= reach && std::fabs(ys[i] - y) <= reach;
                const bool answered = std::binary_search(sorted.begin(), sorted.end(), i);
                if (!present[i]) {
                    EXPECT_FALSE(answered) << i;
                } else if (within) {
                    EXPECT_TRUE(answered) << "point " << i << " reach " << reach;
                }
            }
        }
    }

    // Points that are not finite are kept and found where they sit.
    grid.Insert(kPoints, std::numeric_limits<double>::quiet_NaN(), 1.0);
    grid.Insert(kPoints + 1, std::numeric_limits<double>::infinity(), 1.0);
    std::vector<int32_t> nan;
    grid.Candidates(std::numeric_limits<double>::quiet_NaN(), 1.0, 0.01, nan);
    EXPECT_NE(std::find(nan.begin(), nan.end(), kPoints), nan.end());
    EXPECT_TRUE(grid.Contains(kPoints + 1));
}

TEST(BoxOverlapIndex, GivesExactlyThePartnersOfTheFullScanInItsOrder) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        LinearCongruentialGenerator random(seed);
        std::vector<IndexBox> boxes;
        const int count = 60 + static_cast<int>(random.Next() % 60);
        for (int i = 0; i < count; ++i) {
            const auto x = static_cast<float>(Lattice(random, 30, 1.0));
            const auto y = static_cast<float>(Lattice(random, 30, 1.0));
            // Mostly small boxes, some points, some large, a few inverted.
            const uint32_t kind = random.Next() % 10;
            const float w = kind == 0 ? 0.0f : kind == 1 ? 25.0f : static_cast<float>(random.Next() % 4);
            const float h = kind == 0 ? 0.0f : kind == 1 ? 3.0f : static_cast<float>(random.Next() % 4);
            if (kind == 2)
                boxes.push_back({999999999999999.0f, 999999999999999.0f, -999999999999999.0f, -999999999999999.0f});
            else
                boxes.push_back({x, y, x + w, y + h});
        }
        const BoxOverlapIndex index(boxes);
        for (int i = 0; i < count; ++i) {
            std::vector<int32_t> expected;
            for (int j = i + 1; j < count; ++j)
                if (BoxesTouchOrOverlap(boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>(j)]))
                    expected.push_back(j);
            std::vector<int32_t> found;
            index.LaterOverlapping(i, found);
            EXPECT_EQ(found, expected) << "seed " << seed << " box " << i;

            // A box of the caller's: this one grown a little or a lot, one
            // that covers everything, one that holds nothing.
            const IndexBox& b = boxes[static_cast<size_t>(i)];
            const float grow = static_cast<float>(random.Next() % 3) * 0.75f;
            for (const IndexBox& query : {IndexBox{b.minX - grow, b.minY - grow, b.maxX + grow, b.maxY + grow},
                                          IndexBox{-1e30f, -1e30f, 1e30f, 1e30f}, IndexBox{5, 5, 4, 4}}) {
                expected.clear();
                for (int j = i + 1; j < count; ++j)
                    if (BoxesTouchOrOverlap(query, boxes[static_cast<size_t>(j)])) expected.push_back(j);
                found.clear();
                index.LaterOverlapping(i, query, found);
                EXPECT_EQ(found, expected) << "seed " << seed << " box " << i << " grown " << grow;
            }
        }
    }
}

// Boxes grown by the tolerance touch exactly when some point of one and some
// point of the other are within the tolerance on both axes: a table of
// boxes just apart and just within, on each side and each axis.
TEST(BoxesTouchWithin, TouchWhenTheirPointsMayLieWithinTheTolerance) {
    const IndexBox a{10, 10, 20, 20};
    const struct {
        IndexBox b;
        bool within;
    } cases[] = {
        {{20.0099f, 10, 30, 20}, true},  {{20.0101f, 10, 30, 20}, false}, {{0, 10, 9.995f, 20}, true},
        {{0, 10, 9.989f, 20}, false},    {{10, 20.004f, 20, 30}, true},   {{10, 20.011f, 20, 30}, false},
        {{10, 0, 20, 9.991f}, true},     {{10, 0, 20, 9.98f}, false},     {{20.009f, 20.009f, 30, 30}, true},
        {{20.009f, 20.011f, 30, 30}, false}, {{12, 12, 13, 13}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoxesTouchWithin(a, c.b, 0.01), c.within) << c.b.minX << " " << c.b.minY;
        EXPECT_EQ(BoxesTouchWithin(c.b, a, 0.01), c.within) << c.b.minX << " " << c.b.minY;
        // The points at the near corners: the test that the box test guards.
        const double dx = std::max({0.0, double(c.b.minX) - a.maxX, double(a.minX) - c.b.maxX});
        const double dy = std::max({0.0, double(c.b.minY) - a.maxY, double(a.minY) - c.b.maxY});
        EXPECT_EQ(dx <= 0.01 && dy <= 0.01, c.within) << c.b.minX << " " << c.b.minY;
    }
}

}  // namespace
