// The compound law of the area calculations: a compound path's area is the
// area of the even-odd rule over all its members at once and its inside is
// that rule's, against nested squares whose depths are known by
// construction (islands in lakes, ponds on islands, members that touch their
// container at a corner or along an edge, any start and direction) and
// against the exact even-odd area of seeded random compounds shaped like
// municipalities (lakes sharing the border's vertices, holes whose every
// vertex lies on the outline, overlapping members, exclaves); and the row
// sweep of several rings against testing every sample.
#include <geometry/area_calculation.hpp>
#include <geometry/geometry.hpp>
#include <geometry/random.hpp>

#include <even_odd_oracle.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr AreaPrecision kFilter = kAreaCalculationPrecision;
constexpr double kSquarePointsPerSquareMm = kFilter.pointsPerMillimetre * kFilter.pointsPerMillimetre;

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

// A ring of corners as a member of the compound, from a random start in a
// random direction.
void AddRing(LinearCongruentialGenerator& random, SelectedAreas& selected, const std::vector<FloatPoint>& corners,
             const void* compound) {
    const auto n = static_cast<int>(corners.size());
    const int start = static_cast<int>(random.Next() % static_cast<uint32_t>(n));
    const bool reverse = random.Next() % 2 == 0;
    AreaOutline outline;
    outline.compound = compound;
    outline.firstPoint = selected.points.size();
    outline.pointCount = corners.size() + 1;
    for (int k = 0; k < n; ++k) {
        const FloatPoint q = corners[static_cast<std::size_t>((start + (reverse ? n - k : k)) % n)];
        selected.points.push_back(PathSegment{q, q, q, 1});
    }
    selected.points.push_back(selected.points[outline.firstPoint]);
    selected.outlines.push_back(outline);
}

std::vector<FloatPoint> Corners(const Square& s, double offset) {
    const auto f = [&](double v) { return static_cast<float>(v + offset); };
    return {{f(s.left), f(s.bottom)},
            {f(s.left + s.side), f(s.bottom)},
            {f(s.left + s.side), f(s.bottom + s.side)},
            {f(s.left), f(s.bottom + s.side)}};
}

// What the label's area may deviate from the exact area of its rings: for
// each cluster, the raster bound of every member's ring on the cluster's
// raster (a cell that no edge touches is decided rightly by its sample).
double LabelBound(const MeasuredAreas& measured, const AreaLabel& label) {
    double bound = 0;
    for (const AreaCluster& c : label.clusters) {
        float maxX = -INFINITY, maxY = -INFINITY;
        for (const std::size_t m : c.members) {
            maxX = std::max(maxX, measured.outlines[m].maxX);
            maxY = std::max(maxY, measured.outlines[m].maxY);
        }
        for (const std::size_t m : c.members) bound += RasterErrorBound(measured.rings[m], c.raster, maxX, maxY);
    }
    return bound;
}

std::vector<oracle::Polyline> PolylinesOf(const SelectedAreas& selected) {
    std::vector<oracle::Polyline> rings;
    for (std::size_t r = 0; r < selected.outlines.size(); ++r) {
        oracle::Polyline ring;
        const auto outline = selected.Outline(r);
        for (std::size_t k = 0; k + 1 < outline.size(); ++k) ring.push_back({outline[k].anchor.x, outline[k].anchor.y});
        rings.push_back(ring);
    }
    return rings;
}

TEST(CompoundLaw, NestedSquaresMeasureTheirEvenOddArea) {
    LinearCongruentialGenerator random(5417);
    int deep = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Two or three land squares side by side (exclaves), each nested.
        std::vector<Square> squares;
        const int roots = 2 + static_cast<int>(random.Next() % 2);
        for (int r = 0; r < roots; ++r) {
            squares.push_back({r * 1000.0, 0.0, 512.0 + 64.0 * (random.Next() % 4), 0});
            Nest(random, squares.back(), squares);
        }
        // Far from the origin in some rounds.
        const double offset = round % 4 == 3 ? 1e5 : 0.0;
        std::vector<std::size_t> order(squares.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.Next() % i]);
        SelectedAreas selected;
        const int compound = 1;
        double exact = 0;
        for (const std::size_t i : order) {
            const Square& s = squares[i];
            AddRing(random, selected, Corners(s, offset), &compound);
            exact += (s.depth % 2 == 0 ? 1.0 : -1.0) * s.side * s.side / kSquarePointsPerSquareMm;
            if (s.depth >= 2) ++deep;
        }
        const MeasuredAreas measured = MeasureSelectedAreas(selected, kFilter);
        const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, measured, kFilter);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_NEAR(labels[0].area, exact, LabelBound(measured, labels[0]));
        EXPECT_EQ(labels[0].clusters.size(), static_cast<std::size_t>(roots));  // the exclaves apart

        // Points at quarter units never lie on an edge: inside where an odd
        // number of squares hold them.
        for (int t = 0; t < 200; ++t) {
            const double x = static_cast<double>(random.Next() % 3000) + 0.25;
            const double y = static_cast<double>(random.Next() % 800) + 0.25;
            int holding = 0;
            for (const Square& s : squares)
                if (x > s.left && x < s.left + s.side && y > s.bottom && y < s.bottom + s.side) ++holding;
            EXPECT_EQ(InsideAreaLabel(measured, labels[0], static_cast<float>(x + offset), static_cast<float>(y + offset)),
                      holding % 2 == 1)
                << x << " " << y;
        }
    }
    EXPECT_GT(deep, 40);  // islands in lakes and deeper were met
}

// A municipality by hand: outer 100, lake 60, island 20 in the lake,
// exclave 20: 7,200 square points, whichever member starts; the outer
// square carries the label, and separate parts measure the sum of their
// own measurements.
TEST(CompoundLaw, TheMunicipalityWithAnIslandInItsLake) {
    const Square squares[4] = {{0, 0, 100, 0}, {20, 20, 60, 1}, {40, 40, 20, 2}, {120, 40, 20, 0}};
    for (uint32_t seed = 0; seed < 8; ++seed) {
        LinearCongruentialGenerator random(seed);
        SelectedAreas selected;
        const int compound = 1;
        for (int k = 0; k < 4; ++k) AddRing(random, selected, Corners(squares[(k + static_cast<int>(seed)) % 4], 0.0), &compound);
        const MeasuredAreas measured = MeasureSelectedAreas(selected, kFilter);
        const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, measured, kFilter);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_NEAR(labels[0].area, 7200.0 / kSquarePointsPerSquareMm, LabelBound(measured, labels[0])) << seed;
        const std::size_t outer = (4 - seed % 4) % 4, exclave = (7 - seed % 4) % 4;
        EXPECT_EQ(labels[0].record, outer);
        ASSERT_EQ(labels[0].clusters.size(), 2u);
        const AreaCluster& apart = labels[0].clusters[labels[0].clusters[0].members.size() == 1 ? 0 : 1];
        EXPECT_EQ(apart.members, std::vector<std::size_t>{exclave});
        EXPECT_EQ(apart.count, measured.outlines[exclave].count);
        EXPECT_TRUE(InsideAreaLabel(measured, labels[0], 50, 50));    // the island
        EXPECT_FALSE(InsideAreaLabel(measured, labels[0], 30, 30));   // the lake
        EXPECT_TRUE(InsideAreaLabel(measured, labels[0], 10, 10));    // the main body
        EXPECT_TRUE(InsideAreaLabel(measured, labels[0], 130, 50));   // the exclave
        EXPECT_FALSE(InsideAreaLabel(measured, labels[0], 110, 50));  // between
    }
}

// A star-shaped ring around (cx, cy): corners at increasing angles, each at
// its own radius, on a grid of whole points.
std::vector<FloatPoint> StarRing(LinearCongruentialGenerator& random, double cx, double cy, double radius, int n) {
    std::vector<FloatPoint> ring;
    for (int k = 0; k < n; ++k) {
        const double angle = 6.283185307 * (k + 0.3 * random.NextUniform()) / n;
        const double r = radius * (0.6 + 0.4 * random.NextUniform());
        ring.push_back({static_cast<float>(std::round(cx + r * std::cos(angle))),
                        static_cast<float>(std::round(cy + r * std::sin(angle)))});
    }
    return ring;
}

// Seeded random municipalities: a border, lakes inside it (some sharing a
// vertex of the border, some triangles cut from the border whose every
// vertex lies on it), members overlapping the border or each other, an
// exclave; every member from any start in either direction, in random
// order. The measured area keeps within the raster's bound of the exact
// even-odd area of the rings, and a point clear of every edge is inside
// where the parity of crossings says so.
TEST(CompoundLaw, RandomMunicipalitiesAgainstTheExactEvenOddArea) {
    LinearCongruentialGenerator random(2027);
    int failures = 0, sharedVertices = 0, overlaps = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::vector<FloatPoint>> members;
        const double scale = 20.0 + 10.0 * (random.Next() % 20);  // points
        members.push_back(StarRing(random, 0, 0, scale, 6 + static_cast<int>(random.Next() % 20)));
        const std::vector<FloatPoint> border = members.front();
        const int lakes = static_cast<int>(random.Next() % 5);
        for (int l = 0; l < lakes; ++l) {
            switch (random.Next() % 4) {
            case 0: {  // a triangle of three border vertices: wholly on the outline
                const std::size_t a = random.Next() % border.size();
                members.push_back({border[a], border[(a + 1) % border.size()], border[(a + 2) % border.size()]});
                ++sharedVertices;
                break;
            }
            case 1: {  // a lake touching the border at one of its vertices
                const std::size_t a = random.Next() % border.size();
                const FloatPoint v = border[a];
                const float ix = std::round(v.x * 0.5f), iy = std::round(v.y * 0.5f);
                members.push_back({v, {ix + 3, iy}, {ix, iy + 3}});
                ++sharedVertices;
                break;
            }
            case 2: {  // overlapping the border and poking out of it
                const FloatPoint v = border[random.Next() % border.size()];
                members.push_back(StarRing(random, v.x, v.y, scale * 0.3, 5));
                ++overlaps;
                break;
            }
            default:  // a lake well inside
                members.push_back(StarRing(random, 0, 0, scale * 0.3, 7));
                break;
            }
        }
        if (random.Next() % 2 == 0) members.push_back(StarRing(random, 3 * scale, 0, scale * 0.5, 5));  // an exclave
        for (std::size_t i = members.size(); i > 1; --i) std::swap(members[i - 1], members[random.Next() % i]);

        SelectedAreas selected;
        const int compound = 1;
        for (const auto& m : members) AddRing(random, selected, m, &compound);
        const MeasuredAreas measured = MeasureSelectedAreas(selected, kFilter);
        const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, measured, kFilter);
        ASSERT_EQ(labels.size(), 1u);
        const std::vector<oracle::Polyline> rings = PolylinesOf(selected);
        const double exact = oracle::EvenOddArea(rings) / kSquarePointsPerSquareMm;
        if (std::fabs(labels[0].area - exact) > LabelBound(measured, labels[0])) {
            ++failures;
            ADD_FAILURE() << labels[0].area << " against " << exact;
        }
        // Sample by sample: each cluster counts the samples of its raster
        // that the crossing parity over its members puts inside, but for
        // samples on an edge.
        for (const AreaCluster& c : labels[0].clusters) {
            std::vector<oracle::Polyline> clusterRings;
            for (const std::size_t m : c.members) clusterRings.push_back(rings[m]);
            int64_t inside = 0, onEdge = 0;
            for (int64_t j = 0; j < c.raster.rows; ++j)
                for (int64_t i = 0; i < c.raster.columns; ++i) {
                    const double x = c.raster.SampleX(i), y = c.raster.SampleY(j);
                    if (oracle::DistanceToOutline(clusterRings, x, y) < 1e-3)
                        ++onEdge;
                    else if (oracle::EvenOddHolds(clusterRings, x, y))
                        ++inside;
                }
            EXPECT_LE(std::llabs(c.count - inside), onEdge);
        }
        for (int t = 0; t < 100; ++t) {
            const double x = -1.2 * scale + 5 * scale * random.NextUniform(), y = -1.2 * scale + 2.4 * scale * random.NextUniform();
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            if (oracle::DistanceToOutline(rings, fx, fy) < 1e-3) continue;
            EXPECT_EQ(InsideAreaLabel(measured, labels[0], fx, fy), oracle::EvenOddHolds(rings, fx, fy)) << x << " " << y;
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(sharedVertices, 10);
    EXPECT_GT(overlaps, 5);
}

// Members taken one by one would misjudge these: two squares that
// overlap by a quarter of each leave the overlap out, whichever is drawn
// first; a triangle on three corners of a square is a hole.
TEST(CompoundLaw, OverlapsAndHolesOnTheOutlineByClosedForm) {
    struct Case {
        const char* name;
        std::vector<std::vector<FloatPoint>> members;
        double exact;  // square points
    };
    const std::vector<Case> cases = {
        {"overlapping squares", {{{0, 0}, {40, 0}, {40, 40}, {0, 40}}, {{20, 20}, {60, 20}, {60, 60}, {20, 60}}}, 2400},
        {"overlapping squares, the other first",
         {{{20, 20}, {60, 20}, {60, 60}, {20, 60}}, {{0, 0}, {40, 0}, {40, 40}, {0, 40}}},
         2400},
        {"a triangle on the corners", {{{0, 0}, {60, 0}, {60, 60}, {0, 60}}, {{0, 0}, {60, 0}, {60, 60}}}, 1800},
        {"the triangle first", {{{60, 0}, {60, 60}, {0, 0}}, {{0, 60}, {0, 0}, {60, 0}, {60, 60}}}, 1800},
        {"two rings drawn the same way",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{30, 30}, {70, 30}, {70, 70}, {30, 70}}},
         8400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectedAreas selected;
        const int compound = 1;
        LinearCongruentialGenerator random(7);
        for (const auto& m : c.members) AddRing(random, selected, m, &compound);
        const MeasuredAreas measured = MeasureSelectedAreas(selected, kFilter);
        const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, measured, kFilter);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_NEAR(labels[0].area, c.exact / kSquarePointsPerSquareMm, LabelBound(measured, labels[0]));
    }
}

// Random rings on a coarse grid, so that samples meet vertices and edges
// and rings share edges, cross each other and themselves: the row sweep
// counts and lists exactly the samples that lie inside an odd number of the
// rings by PointInRingByAngleSum, one ring or many, closed or not.
TEST(OddInsideSamples, TheRowSweepCountsWhatEverySampleSays) {
    LinearCongruentialGenerator random(99);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::vector<PathSegment>> rings(1 + random.Next() % 5);
        for (auto& ring : rings) {
            const int n = 3 + static_cast<int>(random.Next() % 6);
            for (int k = 0; k < n; ++k) {
                const FloatPoint q{static_cast<float>(random.Next() % 9) * 2.834647f, static_cast<float>(random.Next() % 9) * 2.834647f};
                ring.push_back(PathSegment{q, q, q, 1});
            }
            if (random.Next() % 8 != 0) ring.push_back(ring.front());  // now and then not closed
        }
        const AreaRaster raster = AreaRasterOfBox(0, 0, 8 * 2.834647f, 8 * 2.834647f, round % 2 == 0, kFilter);
        std::vector<std::span<const PathSegment>> spans(rings.begin(), rings.end());
        std::vector<FloatPoint> plain;
        for (int64_t j = 0; j < raster.rows; ++j)
            for (int64_t i = 0; i < raster.columns; ++i) {
                bool odd = false;
                for (const auto& ring : rings)
                    if (PointInRingByAngleSum(ring, raster.SampleX(i), raster.SampleY(j)) == 1) odd = !odd;
                if (odd) plain.push_back({raster.SampleX(i), raster.SampleY(j)});
            }
        EXPECT_EQ(CountOddInsideSamples(spans, raster), static_cast<int64_t>(plain.size()));
        const std::vector<FloatPoint> listed = OddInsideSamples(spans, raster);
        ASSERT_EQ(listed.size(), plain.size());
        for (std::size_t k = 0; k < plain.size(); ++k) {
            EXPECT_EQ(listed[k].x, plain[k].x);
            EXPECT_EQ(listed[k].y, plain[k].y);
        }
    }
}

}  // namespace
