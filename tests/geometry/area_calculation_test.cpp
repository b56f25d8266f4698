// The compound law of the area calculations: which members of a compound
// path are holes (inside an odd number of the others), the compound's area
// and where a point belongs to it, against nested squares whose depths are
// known by construction (islands in lakes, ponds on islands, members that
// touch their container at a corner or along an edge, any start and
// direction); and the box index against asking every member of every other.
#include <geometry/area_calculation.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Square {
    double left, bottom, side;
    int depth;  // how many squares of the compound hold it
};

// Children in the quadrants of each square, down to four levels; a child
// keeps a margin of 0 (touching its parent at the quadrant's outer corner
// and edges) or more to its quadrant's sides.
void Nest(LinearCongruentialGenerator& random, const Square parent, std::vector<Square>& out) {
    if (parent.depth >= 4 || parent.side < 16) return;
    const double q = std::floor(parent.side / 2);  // whole units, so that no edge lies at a quarter
    for (int k = 0; k < 4; ++k) {
        if (random.Next() % 3 == 0) continue;
        const double margin = random.Next() % 3 == 0 ? 0.0 : static_cast<double>(1 + random.Next() % static_cast<uint32_t>(q / 8));
        const double left = parent.left + (k % 2) * q + ((k % 2) == 0 ? margin : 0.0);
        const double bottom = parent.bottom + (k / 2) * q + ((k / 2) == 0 ? margin : 0.0);
        const Square child{left, bottom, q - margin, parent.depth + 1};
        out.push_back(child);
        Nest(random, child, out);
    }
}

// A square as a member: its corners from a random one, in a random direction.
void AddMember(LinearCongruentialGenerator& random, SelectedAreas& selected, const Square& s, double offset,
               const void* compound) {
    const double xs[4] = {s.left, s.left + s.side, s.left + s.side, s.left};
    const double ys[4] = {s.bottom, s.bottom, s.bottom + s.side, s.bottom + s.side};
    const int start = static_cast<int>(random.Next() % 4);
    const bool reverse = random.Next() % 2 == 0;
    AreaOutline outline;
    outline.compound = compound;
    outline.firstPoint = selected.points.size();
    outline.pointCount = 5;
    for (int k = 0; k < 4; ++k) {
        const int c = (start + (reverse ? 4 - k : k)) % 4;
        const FloatPoint q{static_cast<float>(xs[c] + offset), static_cast<float>(ys[c] + offset)};
        selected.points.push_back(PathSegment{q, q, q, 1});
    }
    selected.points.push_back(selected.points[outline.firstPoint]);
    selected.outlines.push_back(outline);
}

TEST(CompoundLaw, NestedSquaresAreHolesAtOddDepths) {
    LinearCongruentialGenerator random(5417);
    int compounds = 0, deep = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Two or three land squares side by side (exclaves), each nested.
        std::vector<Square> squares;
        const int roots = 2 + static_cast<int>(random.Next() % 2);
        for (int r = 0; r < roots; ++r) {
            squares.push_back({r * 1000.0, 0.0, 512.0 + 64.0 * (random.Next() % 4), 0});
            Nest(random, squares.back(), squares);
        }
        // Far from the origin in some rounds: the on-outline tolerance grows.
        const double offset = round % 4 == 3 ? 1e5 : 0.0;
        std::vector<std::size_t> order(squares.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.Next() % i]);
        SelectedAreas selected;
        const int compound = 1;
        std::vector<double> areas;
        double exact = 0;
        for (const std::size_t i : order) {
            const Square& s = squares[i];
            AddMember(random, selected, s, offset, &compound);
            areas.push_back(s.side * s.side);
            exact += (s.depth % 2 == 0 ? 1.0 : -1.0) * s.side * s.side;
            if (s.depth >= 2) ++deep;
        }
        const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, areas);
        ASSERT_EQ(labels.size(), 1u);
        ++compounds;
        EXPECT_EQ(labels[0].area, exact);
        std::vector<std::size_t> holes;
        for (std::size_t k = 0; k < order.size(); ++k)
            if (squares[order[k]].depth % 2 == 1) holes.push_back(k);
        EXPECT_EQ(labels[0].holes, holes);

        // Points at quarter units never lie on an edge: inside where an odd
        // number of squares hold them.
        for (int t = 0; t < 200; ++t) {
            const double x = static_cast<double>(random.Next() % 3000) + 0.25;
            const double y = static_cast<double>(random.Next() % 800) + 0.25;
            int holding = 0;
            for (const Square& s : squares)
                if (x > s.left && x < s.left + s.side && y > s.bottom && y < s.bottom + s.side) ++holding;
            EXPECT_EQ(InsideAreaLabel(selected, labels[0], static_cast<float>(x + offset), static_cast<float>(y + offset)),
                      holding % 2 == 1)
                << x << " " << y;
        }
    }
    EXPECT_EQ(compounds, 40);
    EXPECT_GT(deep, 40);  // islands in lakes and deeper were met
}

// The municipality by hand: outer 100, lake 60, island 20 in the
// lake, exclave 20: 7,200, whichever member starts.
TEST(CompoundLaw, TheMunicipalityWithAnIslandInItsLake) {
    const Square squares[4] = {{0, 0, 100, 0}, {20, 20, 60, 1}, {40, 40, 20, 2}, {120, 40, 20, 0}};
    for (uint32_t seed = 0; seed < 8; ++seed) {
        LinearCongruentialGenerator random(seed);
        SelectedAreas selected;
        const int compound = 1;
        std::vector<double> areas;
        for (int k = 0; k < 4; ++k) {
            const Square& s = squares[(k + static_cast<int>(seed)) % 4];
            AddMember(random, selected, s, 0.0, &compound);
            areas.push_back(s.side * s.side);
        }
        const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, areas);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].area, 7200.0) << seed;
        EXPECT_EQ(labels[0].record, (4 - seed % 4) % 4);  // the outer square carries the label
        EXPECT_TRUE(InsideAreaLabel(selected, labels[0], 50, 50));    // the island
        EXPECT_FALSE(InsideAreaLabel(selected, labels[0], 30, 30));   // the lake
        EXPECT_TRUE(InsideAreaLabel(selected, labels[0], 10, 10));    // the main body
        EXPECT_TRUE(InsideAreaLabel(selected, labels[0], 130, 50));   // the exclave
        EXPECT_FALSE(InsideAreaLabel(selected, labels[0], 110, 50));  // between
    }
}

// The holes found through the box index equal those of asking every member
// whether it lies inside every other, on random members that cross, touch
// and repeat vertices on a coarse grid.
TEST(CompoundLaw, TheBoxIndexAsksWhatEveryPairWouldAnswer) {
    LinearCongruentialGenerator random(808);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        SelectedAreas selected;
        const int compound = 1;
        const double offset = round % 5 == 4 ? 2e5 : 0.0;
        const int members = 2 + static_cast<int>(random.Next() % 12);
        std::vector<std::size_t> records;
        for (int m = 0; m < members; ++m) {
            AreaOutline outline;
            outline.compound = &compound;
            outline.firstPoint = selected.points.size();
            const int n = 3 + static_cast<int>(random.Next() % 6);
            const double cx = static_cast<double>(random.Next() % 10) * 10, cy = static_cast<double>(random.Next() % 10) * 10;
            const double r = 5.0 * (1 + random.Next() % 8);
            for (int k = 0; k < n; ++k) {
                const double angle = 6.283185307 * k / n;
                const FloatPoint q{static_cast<float>(offset + std::round(cx + r * std::cos(angle))),
                                   static_cast<float>(offset + std::round(cy + r * std::sin(angle)))};
                selected.points.push_back(PathSegment{q, q, q, 1});
            }
            selected.points.push_back(selected.points[outline.firstPoint]);
            outline.pointCount = static_cast<std::size_t>(n) + 1;
            records.push_back(selected.outlines.size());
            selected.outlines.push_back(outline);
        }
        std::vector<bool> plain(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            bool odd = false;
            for (std::size_t j = 0; j < records.size(); ++j)
                if (j != i && MemberInsideMember(selected.Outline(records[i]), selected.Outline(records[j]))) odd = !odd;
            plain[i] = odd;
        }
        EXPECT_EQ(CompoundHoles(selected, records), plain);
    }
}

// An anchor on the other outline tells nothing: the next one decides; a
// member lying wholly on the other's outline is not inside it.
TEST(CompoundLaw, AnchorsOnTheOtherOutlineTellNothing) {
    const auto ring = [](std::vector<FloatPoint> corners) {
        std::vector<PathSegment> r;
        for (const FloatPoint& q : corners) r.push_back(PathSegment{q, q, q, 1});
        r.push_back(r.front());
        return r;
    };
    const std::vector<PathSegment> outer = ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const std::vector<PathSegment> lake = ring({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    EXPECT_TRUE(MemberInsideMember(lake, outer));
    EXPECT_FALSE(MemberInsideMember(outer, lake));
    // A vertex snapped onto the other's edge, off by rounding.
    const std::vector<PathSegment> bay = ring({{100.0004f, 50}, {60, 40}, {60, 60}});
    EXPECT_TRUE(MemberInsideMember(bay, outer));
    EXPECT_FALSE(MemberInsideMember(outer, bay));
    EXPECT_FALSE(MemberInsideMember(outer, outer));
}

}  // namespace
