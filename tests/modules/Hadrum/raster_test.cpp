// Rasterisation on small hand-made inputs: the counters against an
// independent disc count, merging at the distance by each object type's own
// criterion, diagonal closing, gap filling, negative coordinates, the grid
// limit and the traced edges.
#include "cluster_support.hpp"
#include "raster.hpp"

#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <utility>

namespace {

using namespace hadrum;
using namespace clustertest;

// The counters by the integer disc: every object adds 1 to the cells within
// a² + b² < 56.25 of the cell its centre rounds to.
std::vector<int16_t> IndependentDiscCounts(const ObjectSet& set, const GridFrame& f) {
    std::vector<int16_t> counts(static_cast<std::size_t>(f.nx) * f.ny, 0);
    for (const ObjectRecord& r : set.records) {
        const auto ci = static_cast<int64_t>(std::floor((r.centreX - f.minX) * f.h + 0.5));
        const auto cj = static_cast<int64_t>(std::floor((r.centreY - f.minY) * f.h + 0.5));
        for (int64_t i = 0; i < f.nx; ++i)
            for (int64_t j = 0; j < f.ny; ++j)
                if ((i - ci) * (i - ci) + (j - cj) * (j - cj) < 56.25) ++counts[static_cast<std::size_t>(i * f.ny + j)];
    }
    return counts;
}

TEST(Rasterisation, DiscsCountLikeTheIntegerDisc) {
    // Scattered and overlapping objects, on both sides of the origin.
    for (const float origin : {0.0f, -740.0f}) {
        ObjectSet set = Objects(kPointObjects);
        LinearCongruentialGenerator random(4711);
        for (int k = 0; k < 40; ++k)
            AddSquare(set, origin + static_cast<float>(random.Next() % 4000) / 100.0f,
                      origin + static_cast<float>(random.Next() % 3000) / 100.0f, 1.5f);
        AddSquare(set, origin + 3, origin + 3, 1);  // two on one spot
        AddSquare(set, origin + 3, origin + 3, 1);
        const ClusterGrid grid = Rasterise(set, false);
        const std::vector<int16_t> expected = IndependentDiscCounts(set, grid.frame());
        int16_t highest = 0;
        for (int32_t i = 0; i < grid.nx(); ++i)
            for (int32_t j = 0; j < grid.ny(); ++j) {
                ASSERT_EQ(grid.at(i, j), expected[static_cast<std::size_t>(i) * grid.ny() + j]) << i << "," << j;
                highest = std::max(highest, grid.at(i, j));
            }
        EXPECT_GE(highest, 2);
    }
}

TEST(Rasterisation, CountersSaturateInsteadOfWrapping) {
    ObjectSet set = Objects(kPointObjects);
    for (int k = 0; k < 65536; ++k) AddSquare(set, 10, 10, 1);
    const ClusterGrid grid = Rasterise(set, false);
    int32_t full = 0;
    for (int32_t i = 0; i < grid.nx(); ++i)
        for (int32_t j = 0; j < grid.ny(); ++j) {
            EXPECT_TRUE(grid.at(i, j) == 0 || grid.at(i, j) == kCounterLimit);
            full += grid.at(i, j) == kCounterLimit;
        }
    EXPECT_EQ(full, 177);
}

TEST(Rasterisation, TheDiscHas177Cells) {
    EXPECT_EQ(DiscOffsets(kD, kCellsPerDistance / kD, -8, 7).size(), 177u);
    for (const CellOffset& o : DiscOffsets(kD, kCellsPerDistance / kD, -8, 7))
        EXPECT_LT(o.a * o.a + o.b * o.b, 56.25);
}

// Two objects merge into one blob when closer than the distance by the
// type's criterion, and stay two blobs when farther; ε is three cells.
struct MergeCase {
    const char* name;
    ObjectType type;
    double gap;  // in distances d, beside the criterion's distance
    int32_t blobs;
};

void AddPair(ObjectSet& set, ObjectType type, double gap) {
    const auto d = static_cast<float>(kD);
    switch (type) {
        case kPointObjects: {  // centre distance gap × d, along a slanted line
            const float along = static_cast<float>(gap * kD);
            AddSquare(set, 10, 10, 0.5f);
            AddSquare(set, 10 + along * 0.6f, 10 + along * 0.8f, 0.5f);
            break;
        }
        case kBoxObjects: {  // boxes 4 pt wide, gap × d apart on both axes (diagonal neighbours)
            const float g = static_cast<float>(gap * kD);
            AddSquare(set, 10, 10, 4);
            AddSquare(set, 14 + g, 14 + g, 4);
            (void)d;
            break;
        }
        case kExactObjects: {
            // Four-anchor circles of radius 8 pt: diamonds. Along the diagonal
            // their facing sides lie r / √2 from their centres, the circles
            // themselves r: the diamonds' gap is gap × d.
            const double r = 8, along = gap * kD + r * std::sqrt(2.0);
            const float c2 = static_cast<float>(10 + along / std::sqrt(2.0));
            for (const float c : {10.0f, c2})
                AddPolygon(set, {{c, c + 8}, {c + 8, c}, {c, c - 8}, {c - 8, c}});
            break;
        }
    }
}

TEST(Rasterisation, ObjectsMergeByTheirTypesCriterion) {
    const double eps = 3.0 / kCellsPerDistance;
    const MergeCase cases[] = {
        {"points closer than d", kPointObjects, 1 - eps, 1},
        {"points farther than d", kPointObjects, 1 + eps, 2},
        {"boxes' gap below d on both axes", kBoxObjects, 1 - eps, 1},
        {"boxes' gap above d", kBoxObjects, 1 + eps, 2},
        {"diamonds' gap below d", kExactObjects, 1 - eps, 1},
        {"diamonds' gap above d (the circles' gap would be below)", kExactObjects, 1 + eps, 2},
    };
    for (const MergeCase& c : cases) {
        ObjectSet set = Objects(c.type);
        AddPair(set, c.type, c.gap);
        EXPECT_EQ(CountBlobs(Rasterise(set)), c.blobs) << c.name;
    }
    // The diagonal boxes: their corners lie (1 - ε) √2 d apart, more than d.
    ObjectSet points = Objects(kPointObjects);
    AddPair(points, kBoxObjects, 1 - eps);
    EXPECT_EQ(CountBlobs(Rasterise(points)), 2);
}

// Counters are hand-made: the blobs touch at a corner.
TEST(Rasterisation, DiagonalClosingJoinsCornersOfCounterOne) {
    struct Case {
        std::vector<std::string> before, after;
    };
    const Case cases[] = {
        // lower left and upper right
        {{"00000", "00010", "00100", "00000"}, {"00000", "00110", "00110", "00000"}},
        // upper left and lower right
        {{"00000", "01000", "00100", "00000"}, {"00000", "01100", "01100", "00000"}},
        // a counter of 2 on either side: they stay touching at a point
        {{"00000", "00020", "00100", "00000"}, {"00000", "00020", "00100", "00000"}},
        {{"00000", "00010", "00200", "00000"}, {"00000", "00010", "00200", "00000"}},
    };
    for (const Case& c : cases) {
        ClusterGrid grid = GridOf(c.before);
        CloseDiagonals(grid);
        EXPECT_EQ(RowsOf(grid), c.after);
    }
}

TEST(Rasterisation, GapFillingFillsOneCellNotchesAndHolesOnly) {
    ClusterGrid grid = GridOf({
        "0000000000",
        "0111011100",  // a one-cell notch from above
        "0111111100",
        "0110111100",  // a one-cell hole
        "0111110000",  // a notch two cells wide from the right
        "0000000000",
    });
    FillGaps(grid);
    EXPECT_EQ(RowsOf(grid), (std::vector<std::string>{
                                "0000000000",
                                "0111111100",
                                "0111111100",
                                "0111111100",
                                "0111110000",
                                "0000000000",
                            }));
}

// ---- the passes against visiting every cell -------------------------------------------

// Counters of nx × ny cells by column, the passes as plainly described.
struct PlainGrid {
    int32_t nx, ny;
    std::vector<int16_t> c;
    int16_t& at(int32_t i, int32_t j) { return c[static_cast<std::size_t>(i) * ny + j]; }
};

void PlainCloseDiagonals(PlainGrid& g) {
    for (int32_t i = 1; i <= g.nx - 2; ++i)
        for (int32_t j = 1; j <= g.ny - 2; ++j) {
            if (g.at(i, j) != 1) continue;
            if (g.at(i - 1, j - 1) == 1 && g.at(i - 1, j) == 0 && g.at(i, j - 1) == 0) g.at(i - 1, j) = g.at(i, j - 1) = 1;
            if (g.at(i - 1, j + 1) == 1 && g.at(i - 1, j) == 0 && g.at(i, j + 1) == 0) g.at(i - 1, j) = g.at(i, j + 1) = 1;
            if (g.at(i + 1, j + 1) == 1 && g.at(i, j + 1) == 0 && g.at(i + 1, j) == 0) g.at(i, j + 1) = g.at(i + 1, j) = 1;
            if (g.at(i + 1, j - 1) == 1 && g.at(i, j - 1) == 0 && g.at(i + 1, j) == 0) g.at(i, j - 1) = g.at(i + 1, j) = 1;
        }
}

void PlainFillGaps(PlainGrid& g) {
    for (int pass = 0; pass < 3; ++pass)
        for (int32_t i = 1; i <= g.nx - 2; ++i)
            for (int32_t j = 1; j <= g.ny - 2; ++j) {
                if (g.at(i, j) == 0 && g.at(i - 1, j) && g.at(i + 1, j)) g.at(i, j) = 1;
                if (g.at(i, j) == 0 && g.at(i, j - 1) && g.at(i, j + 1)) g.at(i, j) = 1;
            }
}

std::vector<Edge> PlainTrace(PlainGrid& g, const GridFrame& f) {
    std::vector<Edge> edges;
    for (int32_t i = 1; i <= g.nx - 1; ++i)
        for (int32_t j = 1; j <= g.ny - 1; ++j) {
            const bool corner = g.at(i - 1, j - 1) != 0;
            if (corner != (g.at(i, j - 1) != 0)) edges.push_back({{f.X(i), f.Y(j - 1)}, {f.X(i), f.Y(j)}});
            if (corner != (g.at(i - 1, j) != 0)) edges.push_back({{f.X(i - 1), f.Y(j)}, {f.X(i), f.Y(j)}});
        }
    return edges;
}

TEST(Rasterisation, PassesMatchVisitingEveryCell) {
    std::mt19937 random(31);
    for (int round = 0; round < 30; ++round) {
        GridFrame f;
        f.h = 1.5;
        f.minX = -3;
        f.minY = 7;
        f.nx = 40 + static_cast<int32_t>(random() % 200);
        f.ny = 40 + static_cast<int32_t>(random() % 300);
        ClusterGrid grid(f);
        PlainGrid plain{f.nx, f.ny, std::vector<int16_t>(static_cast<std::size_t>(f.nx) * f.ny, 0)};
        // A few speckled patches (counters 1 and 2), some across block rows.
        for (int patch = 0; patch < 4; ++patch) {
            const int32_t i0 = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(f.nx - 12));
            const int32_t j0 = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(f.ny - 12));
            for (int32_t i = i0; i < i0 + 10; ++i)
                for (int32_t j = j0; j < j0 + 10; ++j)
                    if (random() % 3 == 0) {
                        const auto v = static_cast<int16_t>(1 + random() % 2);
                        grid.set(i, j, v);
                        plain.at(i, j) = v;
                    }
        }
        CloseDiagonals(grid);
        PlainCloseDiagonals(plain);
        FillGaps(grid);
        PlainFillGaps(plain);
        ASSERT_EQ(grid.cells(), plain.c) << round;
        const std::vector<Edge> edges = TraceEdges(grid), expected = PlainTrace(plain, f);
        ASSERT_EQ(edges.size(), expected.size()) << round;
        for (std::size_t e = 0; e < edges.size(); ++e) {
            ASSERT_EQ(edges[e].from.x, expected[e].from.x);
            ASSERT_EQ(edges[e].from.y, expected[e].from.y);
            ASSERT_EQ(edges[e].to.x, expected[e].to.x);
            ASSERT_EQ(edges[e].to.y, expected[e].to.y);
        }
    }
}

TEST(Rasterisation, ObjectsBelowMinusOneKeepASmallGrid) {
    ObjectSet set = Objects(kPointObjects);
    AddSquare(set, -300, -200, 1);
    AddSquare(set, -290, -200, 1);
    GridFrame frame;
    ASSERT_TRUE(FrameFor(set, frame));
    EXPECT_NEAR(frame.minX, -300 - kD, 1e-3);
    EXPECT_NEAR(frame.minY, -200 - kD, 1e-3);
    EXPECT_EQ(frame.nx, static_cast<int32_t>((10 + 2 * kD) * frame.h));
    EXPECT_EQ(frame.ny, 30);
}

TEST(Rasterisation, TheGridLimitIs5000CellsAlongAnAxis) {
    const double d = 0.1 * kMm;  // 150 cells per millimetre
    struct Case {
        double centreSpanMm;
        bool fits;
        int32_t nx;
    };
    // The extent is widened by d on both sides: 33.2 mm of centres give
    // 33.4 mm (5,010 cells), 33.1 mm give 33.3 mm (4,995 cells; a little more
    // to stay clear of the rounding of the float coordinates).
    for (const Case c : {Case{33.2, false, 0}, Case{33.105, true, 4995}}) {
        ObjectSet set = Objects(kPointObjects, d);
        AddSquare(set, 0, 0, 0.1f);
        AddSquare(set, static_cast<float>(c.centreSpanMm * kMm), 0, 0.1f);
        GridFrame frame;
        EXPECT_EQ(FrameFor(set, frame), c.fits) << c.centreSpanMm;
        if (c.fits) {
            EXPECT_EQ(frame.nx, c.nx);
        }
    }
    // Types 1 and 2 widen the extent by half the largest width on each side.
    ObjectSet boxes = Objects(kBoxObjects, d);
    AddSquare(boxes, 0, 0, 0.1f);
    AddSquare(boxes, static_cast<float>(32.0 * kMm), 0, static_cast<float>(1.3 * kMm));
    GridFrame frame;
    EXPECT_FALSE(FrameFor(boxes, frame));
}

TEST(Rasterisation, OpenPathsWidenTheExtentsButDrawNothing) {
    ObjectSet set = Objects(kBoxObjects);
    AddSquare(set, 0, 0, 2);
    const PathSegment line[2] = {At(100, 50), At(120, 50)};
    set.AddPath(FloatRect{100, 50, 120, 50}, false, line);
    ASSERT_EQ(set.records.size(), 1u);
    EXPECT_EQ(set.extents.maxX, 110);
    EXPECT_EQ(set.extents.largestWidth, 20);
    EXPECT_EQ(CountBlobs(Rasterise(set)), 1);
}

TEST(Rasterisation, ExactObjectsKeepTheirFirst99AnchorsAndTheFirstAgain) {
    ObjectSet set = Objects(kExactObjects);
    std::vector<FloatPoint> anchors;
    for (int k = 0; k < 120; ++k) {
        const double a = 2 * 3.14159265358979 * k / 120;
        anchors.push_back({static_cast<float>(20 * std::cos(a)), static_cast<float>(20 * std::sin(a))});
    }
    AddPolygon(set, anchors);
    ASSERT_EQ(set.records.size(), 1u);
    ASSERT_EQ(set.records[0].pointCount, 100u);
    EXPECT_EQ(set.points[98].anchor.x, anchors[98].x);
    EXPECT_EQ(set.points[99].anchor.x, anchors[0].x);
    EXPECT_EQ(set.points[99].anchor.y, anchors[0].y);
}

TEST(Rasterisation, EdgesBoundOneBlobWithSharedCornerCoordinates) {
    ClusterGrid grid = GridOf({
        "000000",
        "011100",
        "011100",
        "001100",
        "000000",
    });
    const std::vector<Edge> edges = TraceEdges(grid);
    EXPECT_EQ(edges.size(), 12u);  // the blob's perimeter in cell sides
    // Every corner is the end of exactly two edges, with identical coordinates.
    std::map<std::pair<float, float>, int> ends;
    for (const Edge& e : edges) {
        EXPECT_TRUE(e.from.x == e.to.x || e.from.y == e.to.y);
        ++ends[{e.from.x, e.from.y}];
        ++ends[{e.to.x, e.to.y}];
    }
    for (const auto& [corner, count] : ends) EXPECT_EQ(count, 2);
    EXPECT_EQ(ends.size(), 12u);
}

}  // namespace
