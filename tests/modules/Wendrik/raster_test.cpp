// The raster measurement: the row-crossing count against the definition
// (every sample tested by the angle sum), the raster law at its bounds, and
// measured areas against exact ones within the documented error bound.
#include "area_raster.hpp"
#include "exact_area.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/geometry.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using wendrik::kPointsPerMillimetre;
using namespace wendrik::testing;

constexpr float kMm = 2.834647f;

// The generator of the test shapes: a linear congruential sequence.
struct Sequence {
    uint32_t state;
    int32_t next() {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
    double uniform() {
        return next() / 32767.0;
    }
};

using testsupport::Corner;

// A ring of the given points with the first repeated at the end.
std::vector<PathSegment> Ring(const std::vector<FloatPoint>& points) {
    std::vector<PathSegment> ring;
    for (FloatPoint p : points) ring.push_back(Corner(p.x, p.y));
    ring.push_back(ring.front());
    return ring;
}

struct Box {
    float minX, minY, maxX, maxY;
};

Box BoxOf(const std::vector<PathSegment>& ring) {
    Box b{ring[0].anchor.x, ring[0].anchor.y, ring[0].anchor.x, ring[0].anchor.y};
    for (const PathSegment& s : ring) {
        b.minX = std::min(b.minX, s.anchor.x);
        b.minY = std::min(b.minY, s.anchor.y);
        b.maxX = std::max(b.maxX, s.anchor.x);
        b.maxY = std::max(b.maxY, s.anchor.y);
    }
    return b;
}

wendrik::Raster RasterOf(const std::vector<PathSegment>& ring, bool curved = false) {
    const Box b = BoxOf(ring);
    return wendrik::RasterOfBox(b.minX, b.minY, b.maxX, b.maxY, curved);
}

// A star-shaped outline of n vertices around (cx, cy) with radii between
// 0.3 r and r.
std::vector<FloatPoint> Star(Sequence& random, float cx, float cy, float r, int n) {
    std::vector<FloatPoint> points;
    for (int k = 0; k < n; ++k) {
        const double a = 6.283185307 * k / n;
        const double radius = r * (0.3 + 0.7 * random.uniform());
        points.push_back(
            {cx + static_cast<float>(radius * std::cos(a)), cy + static_cast<float>(radius * std::sin(a))});
    }
    return points;
}

// Moves every point that does not hold the box onto the nearest sample of
// the raster, so that edges run along sample rows and columns and vertices
// sit on samples: the cases in which the angle sum alone decides.
std::vector<PathSegment> SnappedToSamples(std::vector<FloatPoint> points) {
    const std::vector<PathSegment> ring = Ring(points);
    const Box b = BoxOf(ring);
    const wendrik::Raster raster = RasterOf(ring);
    for (FloatPoint& p : points) {
        if (p.x == b.minX || p.x == b.maxX || p.y == b.minY || p.y == b.maxY) continue;
        const auto i = static_cast<int64_t>(std::llround((p.x - (b.minX - 1.0)) / raster.cell));
        const auto j = static_cast<int64_t>(std::llround((p.y - (b.minY - 1.0)) / raster.cell));
        p = {raster.SampleX(i), raster.SampleY(j)};
        p.x = std::clamp(p.x, b.minX, b.maxX);
        p.y = std::clamp(p.y, b.minY, b.maxY);
    }
    return Ring(points);
}

struct RingCase {
    std::string name;
    std::vector<PathSegment> ring;
    bool curved = false;
};

void PrintTo(const RingCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<RingCase> RingCases() {
    std::vector<RingCase> cases;
    Sequence random{7};
    for (int k = 0; k < 12; ++k) {
        const float r = static_cast<float>(3 + random.next() % 60) * kMm / 2;  // 3 to 62 mm across
        cases.push_back({"star" + std::to_string(k), Ring(Star(random, 100.0f + k, 200.0f - k, r, 40 + k * 7))});
    }
    for (int k = 0; k < 12; ++k) {
        const float r = static_cast<float>(2 + random.next() % 30) * kMm / 2;
        cases.push_back({"snapped" + std::to_string(k), SnappedToSamples(Star(random, 50.5f, 60.25f, r, 24 + k))});
    }
    // A notched rectangle whose inner edges lie on sample rows and columns.
    cases.push_back(
        {"notched",
         SnappedToSamples({{0, 0}, {40, 0}, {40, 30}, {30, 30}, {30, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0.5f}})});
    // Self-overlapping outlines: the bow tie (winding +1 and -1), the
    // pentagram (winding 2 in its middle) and a square wound twice.
    cases.push_back({"bow tie", Ring({{0, 0}, {30, 20}, {30, 0}, {0, 20}})});
    cases.push_back({"pentagram", Ring({{15, 0}, {24, 28}, {0, 10}, {30, 10}, {6, 28}})});
    cases.push_back({"twice", Ring({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 20}, {0, 20}})});
    // Repeated and collinear points, zero-length edges.
    cases.push_back(
        {"repeats", Ring({{0, 0}, {0, 0}, {10, 0}, {20, 0}, {20, 0}, {20, 15}, {10, 15}, {0, 15}, {0, 0}})});
    // One segment: a ring of one point repeated; a point on a sample.
    cases.push_back({"one point", Ring({{5, 5}})});
    {
        const std::vector<PathSegment> probe = Ring({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
        const wendrik::Raster raster = RasterOf(probe);
        cases.push_back({"vertex on sample", Ring({{0, 0}, {2, 0}, {raster.SampleX(2), raster.SampleY(2)}, {0, 2}})});
    }
    // Coordinates far from the origin (few float digits left over for the raster).
    cases.push_back({"far away", Ring(Star(random, 250000.0f, -180000.0f, 15 * kMm, 30))});
    // So far away that several samples in a row round to the same float.
    cases.push_back({"very far away", Ring(Star(random, 3.0e7f, 2.0e7f, 15 * kMm, 30))});
    // A curved outline's ring.
    {
        const float k = 0.5522848f * 10 * kMm, r = 10 * kMm, cx = 40, cy = 40;
        const std::vector<PathSegment> circle = {{{cx, cy + r}, {cx - k, cy + r}, {cx + k, cy + r}, 0},
                                                 {{cx + r, cy}, {cx + r, cy + k}, {cx + r, cy - k}, 0},
                                                 {{cx, cy - r}, {cx + k, cy - r}, {cx - k, cy - r}, 0},
                                                 {{cx - r, cy}, {cx - r, cy - k}, {cx - r, cy + k}, 0},
                                                 {{cx, cy + r}, {cx - k, cy + r}, {cx + k, cy + r}, 0}};
        cases.push_back({"circle ring", wendrik::RingOfOutline(circle, true), true});
    }
    return cases;
}

class RowCrossingCount : public ::testing::TestWithParam<RingCase> {};

TEST_P(RowCrossingCount, EqualsTheAngleSumOverEverySample) {
    const RingCase& c = GetParam();
    const wendrik::Raster raster = RasterOf(c.ring, c.curved);
    ASSERT_GT(raster.columns * raster.rows, 0);
    EXPECT_EQ(wendrik::CountInsideSamples(c.ring, raster), wendrik::CountInsideSamplesByAngleSum(c.ring, raster));
}

INSTANTIATE_TEST_SUITE_P(Rings, RowCrossingCount, ::testing::ValuesIn(RingCases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(RowCrossingCount, SamplesOnTheOutlineAreDecidedByTheAngleSum) {
    // A rectangle laid out on the samples: its edges run through sample rows
    // and columns, so dozens of samples lie exactly on the outline.
    const std::vector<PathSegment> probe = Ring({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    const wendrik::Raster raster = RasterOf(probe);
    const float x0 = raster.SampleX(3), y0 = raster.SampleY(3), x1 = raster.SampleX(12), y1 = raster.SampleY(9);
    const std::vector<PathSegment> ring =
        Ring({{0, 0}, {20, 0}, {20, 20}, {x1, 20}, {x1, y1}, {x0, y1}, {x0, y0}, {x1, y0}, {x1, 20}, {0, 20}});
    int64_t onOutline = 0;
    for (int64_t i = 0; i < raster.columns; ++i)
        for (int64_t j = 0; j < raster.rows; ++j) {
            const float x = raster.SampleX(i), y = raster.SampleY(j);
            if (((x == x0 || x == x1) && y >= y0 && y <= y1) || ((y == y0 || y == y1) && x >= x0 && x <= x1))
                ++onOutline;
        }
    EXPECT_GT(onOutline, 20);
    EXPECT_EQ(wendrik::CountInsideSamples(ring, raster), wendrik::CountInsideSamplesByAngleSum(ring, raster));
}

TEST(RowCrossingCount, AnOpenRingIsCountedByTheAngleSum) {
    // Without its closing point the angle sum misses the closing edge, and
    // only the definition itself gives its count.
    std::vector<PathSegment> ring = Ring({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    const wendrik::Raster raster = RasterOf(ring);
    ring.pop_back();
    EXPECT_EQ(wendrik::CountInsideSamples(ring, raster), wendrik::CountInsideSamplesByAngleSum(ring, raster));
}

// ---- the raster law ---------------------------------------------------

struct LawCase {
    std::string name;
    Box box;
    bool curved;
    double density;
    int64_t columns, rows;
};

void PrintTo(const LawCase& c, std::ostream* os) {
    *os << c.name;
}

class RasterLaw : public ::testing::TestWithParam<LawCase> {};

TEST_P(RasterLaw, DensityAndSize) {
    const LawCase& c = GetParam();
    const wendrik::Raster r = wendrik::RasterOfBox(c.box.minX, c.box.minY, c.box.maxX, c.box.maxY, c.curved);
    EXPECT_NEAR(r.density, c.density, 1e-6);
    EXPECT_EQ(r.columns, c.columns);
    EXPECT_EQ(r.rows, c.rows);
    EXPECT_EQ(r.SampleX(0), c.box.minX - 1.0f);
    EXPECT_EQ(r.SampleY(0), c.box.minY - 1.0f);
}

// Densities and sizes worked out by hand from the law.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RasterLaw,
    ::testing::Values(
        // 2 mm square: P = 32.14 square points, below the lower bound: 10 cells per mm;
        // (5.669294 + 3) * 10 / 2.834647 = 30.58.
        LawCase{"small", {0, 0, 2 * kMm, 2 * kMm}, false, 10.0, 30, 30},
        // 10 mm square: P = 803.52, v = 10 - 9 * (803.52 - 56.69) / 84982.72 = 9.920908;
        // (28.34647 + 3) * v / 2.834647 = 109.71.
        LawCase{"10 mm", {0, 0, 10 * kMm, 10 * kMm}, false, 9.9209079, 109, 109},
        // The same box curved: upper bound 14173.235, v = 10 - 9 * 746.83 / 14116.54 = 9.523859;
        // margin 2: (28.34647 + 2) * v / 2.834647 = 101.96.
        LawCase{"10 mm curved", {0, 0, 10 * kMm, 10 * kMm}, true, 9.5238590, 101, 101},
        // 200 by 500 points: P = 100000 > 85039.41: 1 cell per mm; 203 / 2.834647 = 71.6, 503 / 2.834647 = 177.4.
        LawCase{"large", {10, 20, 210, 520}, false, 1.0, 71, 177},
        // A horizontal line: P = 0, 10 cells per mm and a raster 3 points high.
        LawCase{"flat", {0, 5, 100, 5}, false, 10.0, 363, 10}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// ---- measured against exact areas ------------------------------------

std::vector<PathSegment> Circle(float cx, float cy, float r) {
    const float k = 0.5522848f * r;
    std::vector<PathSegment> c = {{{cx, cy + r}, {cx - k, cy + r}, {cx + k, cy + r}, 0},
                                  {{cx + r, cy}, {cx + r, cy + k}, {cx + r, cy - k}, 0},
                                  {{cx, cy - r}, {cx + k, cy - r}, {cx - k, cy - r}, 0},
                                  {{cx - r, cy}, {cx - r, cy - k}, {cx - r, cy + k}, 0}};
    c.push_back(c.front());
    return c;
}

TEST(MeasuredArea, PolygonsWithinTheRasterBound) {
    struct Case {
        const char* name;
        std::vector<PathSegment> outline;
        double exact;
    };
    const Case cases[] = {
        {"10 mm square", Ring({{20, 20}, {20 + 10 * kMm, 20}, {20 + 10 * kMm, 20 + 10 * kMm}, {20, 20 + 10 * kMm}}),
         100},
        {"2 mm square", Ring({{5, 5}, {5 + 2 * kMm, 5}, {5 + 2 * kMm, 5 + 2 * kMm}, {5, 5 + 2 * kMm}}), 4},
        {"triangle 40 by 30 mm", Ring({{0, 0}, {40 * kMm, 0}, {0, 30 * kMm}}), 600},
        {"square 150 mm, 1 cell per mm", Ring({{0, 0}, {150 * kMm, 0}, {150 * kMm, 150 * kMm}, {0, 150 * kMm}}), 22500},
    };
    for (const Case& c : cases) {
        std::vector<PathSegment> ring;
        const wendrik::Measurement m = wendrik::MeasureOutline(c.outline, &ring);
        EXPECT_FALSE(m.curved) << c.name;
        const double bound = wendrik::RasterErrorBound(ring, m.raster, m.maxX, m.maxY);
        EXPECT_NEAR(RingArea(ring), c.exact, c.exact * 1e-5) << c.name;
        EXPECT_NEAR(m.area, c.exact, bound) << c.name << ": density " << m.raster.density;
        EXPECT_DOUBLE_EQ(m.area, static_cast<double>(m.count) / (m.raster.density * m.raster.density)) << c.name;
    }
}

TEST(MeasuredArea, BezierCircleWithinTheRasterAndThinningBounds) {
    // The ring is the curve subdivided and thinned: every removed point lay
    // within 0.2 points of the chord that replaced it, so the ring's area
    // differs from the curve's by at most its length times 0.2 points; the
    // raster adds its own bound on top (MeasurementBound).
    for (float radius : {5 * kMm, 10 * kMm, 40 * kMm}) {
        const std::vector<PathSegment> outline = Circle(100, 100, radius);
        std::vector<PathSegment> ring;
        const wendrik::Measurement m = wendrik::MeasureOutline(outline, &ring);
        ASSERT_TRUE(m.curved);
        const double exact = ExactArea(outline);
        const double thinning = RingLength(ring) * wendrik::kThinningTolerance / kSquarePointsPerSquareMm;
        EXPECT_NEAR(RingArea(ring), exact, thinning) << radius;
        EXPECT_NEAR(m.area, exact, MeasurementBound(outline))
            << "radius " << radius << ", density " << m.raster.density;
        EXPECT_FLOAT_EQ(m.label.x, 100.0f);
        EXPECT_FLOAT_EQ(m.label.y, 100.0f);
    }
}

TEST(MeasuredArea, CurvatureDecidesTheRing) {
    // Handles on their anchors: a polyline; a single segment: straight
    // whatever its handles; one handle off its anchor: curved.
    std::vector<PathSegment> square = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_FALSE(wendrik::IsCurved(std::span(square).first(4)));
    PathSegment single{{5, 5}, {1, 2}, {8, 9}, 0};
    EXPECT_FALSE(wendrik::IsCurved(std::span(&single, 1)));
    square[2].out.x += 0.001f;
    EXPECT_TRUE(wendrik::IsCurved(std::span(square).first(4)));

    // A curved ring starts at the first anchor, closes on it, and carries
    // its points as anchor, in and out alike.
    const std::vector<PathSegment> ring = wendrik::RingOfOutline(Circle(0, 0, 30), true);
    ASSERT_GT(ring.size(), 8u);
    EXPECT_EQ(ring.front().anchor.x, 0.0f);
    EXPECT_EQ(ring.front().anchor.y, 30.0f);
    EXPECT_EQ(ring.back().anchor.x, ring.front().anchor.x);
    EXPECT_EQ(ring.back().anchor.y, ring.front().anchor.y);
    for (const PathSegment& s : ring) {
        EXPECT_EQ(s.in.x, s.anchor.x);
        EXPECT_EQ(s.out.y, s.anchor.y);
    }
}

// The curve's samples with every de Casteljau step stored as a float (a
// volatile store, which no optimiser keeps in double), then thinned.
std::vector<FloatPoint> ReferenceRing(const std::vector<PathSegment>& closedOutline) {
    auto stored = [](double v) {
        volatile float f = static_cast<float>(v);
        return static_cast<float>(f);
    };
    auto lerp = [&](FloatPoint a, FloatPoint b, double t) {
        return FloatPoint{stored(a.x + (static_cast<double>(b.x) - a.x) * t),
                          stored(a.y + (static_cast<double>(b.y) - a.y) * t)};
    };
    std::vector<FloatPoint> ring;
    for (size_t i = 0; i + 1 < closedOutline.size(); ++i) {
        const PathSegment &s = closedOutline[i], &e = closedOutline[i + 1];
        std::vector<SubdivisionPoint> piece(static_cast<size_t>(wendrik::kBezierPieces) + 1);
        piece[0].anchor = s.anchor;
        for (int k = 1; k < wendrik::kBezierPieces; ++k) {
            const double t = static_cast<double>(k) / wendrik::kBezierPieces;
            const FloatPoint p01 = lerp(s.anchor, s.out, t), p12 = lerp(s.out, e.in, t), p23 = lerp(e.in, e.anchor, t);
            piece[static_cast<size_t>(k)].anchor = lerp(lerp(p01, p12, t), lerp(p12, p23, t), t);
        }
        piece.back().anchor = e.anchor;
        int32_t last = wendrik::kBezierPieces;
        ThinPolyline(piece, last, wendrik::kThinningTolerance);
        for (int32_t k = 0; k < last; ++k) ring.push_back(piece[static_cast<size_t>(k)].anchor);
    }
    ring.push_back(ring.front());
    return ring;
}

TEST(MeasuredArea, CurvedOutlinesAreSampledWithEveryStepRoundedToFloat) {
    // Kept in double after inlining, the samples of most of these outlines
    // moved, and with them the counts (a circle of radius 20 points read
    // 155.1 mm² instead of 155.0).
    LinearCongruentialGenerator random(2026);
    for (int round = 0; round < 40; ++round) {
        const float cx = 100.0f + static_cast<float>(random.NextUniform()) * 300.0f;
        const float cy = 100.0f + static_cast<float>(random.NextUniform()) * 300.0f;
        std::vector<PathSegment> outline;
        const int n = 3 + static_cast<int>(random.Next() % 4);
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307 * i / n;
            const double r = 10.0 + random.NextUniform() * 40.0;
            const FloatPoint p{cx + static_cast<float>(r * std::cos(a)), cy + static_cast<float>(r * std::sin(a))};
            const auto dx = static_cast<float>(-std::sin(a) * r * 0.5), dy = static_cast<float>(std::cos(a) * r * 0.5);
            outline.push_back({p, {p.x - dx, p.y - dy}, {p.x + dx, p.y + dy}, 0});
        }
        outline.push_back(outline.front());
        std::vector<PathSegment> ring;
        wendrik::MeasureOutline(outline, &ring);
        const std::vector<FloatPoint> expected = ReferenceRing(outline);
        ASSERT_EQ(ring.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < ring.size(); ++i)
            ASSERT_TRUE(std::bit_cast<uint64_t>(ring[i].anchor) == std::bit_cast<uint64_t>(expected[i]))
                << "round " << round << " point " << i;
    }
}

}  // namespace
