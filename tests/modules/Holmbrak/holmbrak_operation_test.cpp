// Generalize Buildings in-process: the raster plan, the coverage and the
// orientation against the plain methods, the figures against values worked
// out by hand, and the run against the host library.
#include "holmbrak.hpp"

#include "module_fixture.hpp"

#include <geometry/geometry.hpp>
#include <geometry/random.hpp>
#include <host/model/document.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using holmbrak::BuildingRing;
using holmbrak::Generalisation;
using holmbrak::RunParameters;

constexpr double kDeg = std::numbers::pi / 180.0;

// ---- building groups --------------------------------------------------------------

struct Group {
    std::vector<FloatPoint> points;  // each ring closed by its first point again
    std::vector<BuildingRing> rings;
    FloatRect extent{1e15f, -1e15f, -1e15f, 1e15f};

    void add(const std::vector<FloatPoint>& corners) {
        rings.push_back({points.size(), corners.size() + 1});
        for (const FloatPoint& p : corners) {
            points.push_back(p);
            extent.left = std::min(extent.left, p.x);
            extent.right = std::max(extent.right, p.x);
            extent.bottom = std::min(extent.bottom, p.y);
            extent.top = std::max(extent.top, p.y);
        }
        points.push_back(corners.front());
    }
    void rectangle(double x, double y, double w, double h, double degrees = 0, double cx = 0, double cy = 0) {
        std::vector<FloatPoint> c;
        for (auto [u, v] : {std::pair{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}) {
            const double a = degrees * kDeg;
            c.push_back({float(cx + (u - cx) * std::cos(a) - (v - cy) * std::sin(a)),
                         float(cy + (u - cx) * std::sin(a) + (v - cy) * std::cos(a))});
        }
        add(c);
    }
};

RunParameters Parameters(int16_t kind, double factor = 1.0, int16_t resolution = 1, int16_t perRow = 0) {
    holmbrak::HolmbrakParameters block{};
    holmbrak::WriteDefaults(&block);
    block.kind = kind;
    block.factor = factor;
    block.resolution = resolution;
    block.perRow = perRow;
    return holmbrak::SanitisedForRun(block);
}

double Residue90(double degrees) {
    double r = std::fmod(degrees, 90.0);
    return r < 0 ? r + 90.0 : r;
}
double OffRightAngle(double a, double b) {
    const double d = std::fabs(Residue90(a) - Residue90(b));
    return std::min(d, 90.0 - d);
}
double EdgeDegrees(FloatPoint a, FloatPoint b) { return std::atan2(double{b.y} - a.y, double{b.x} - a.x) / kDeg; }

// ---- the raster ------------------------------------------------------------------------

TEST(PlanRaster, TheWorkedExamples) {
    struct Case {
        double width, height;
        int16_t resolution;
        int32_t nx, ny;
        double k;
    };
    const Case cases[] = {
        // 705 x 352 cells first, N' = 198,160, k = 3.52778 / 3.3861.
        {200, 100, 1, 208, 104, 1.04184},
        // 70 x 35 cells first, N' = 50,000, k = 3.52778 / 2.95051.
        {20, 10, 1, 23, 11, 1.19565},
        // H k = 3.59 < 10: k = 10 / 3 gives the short side 10 cells.
        {5, 3, 1, 16, 10, 10.0 / 3.0},
        // Tall: the width is the short side.
        {3, 5, 1, 10, 16, 10.0 / 3.0},
    };
    for (const Case& c : cases) {
        const holmbrak::RasterPlan plan =
            holmbrak::PlanRaster(c.width, c.height, holmbrak::CellsPerPoint(c.resolution));
        EXPECT_EQ(plan.nx, c.nx) << c.width << " x " << c.height;
        EXPECT_EQ(plan.ny, c.ny) << c.width << " x " << c.height;
        EXPECT_EQ(plan.cells, int64_t{c.nx} * c.ny);
        EXPECT_NEAR(plan.k, c.k, 1e-5);
    }
    EXPECT_NEAR(holmbrak::CellsPerPoint(0), 1 / (0.05 * 2.834647), 1e-12);
    EXPECT_NEAR(holmbrak::CellsPerPoint(2), 1 / (0.3 * 2.834647), 1e-12);
}

TEST(PlanRaster, AGridAboveTheCapGetsCoarserUntilItFits) {
    // 20,000 x 20,000 points at "hoch": about 1.9e10 first cells, 1.4e8 after
    // the division; lowered below 16,777,216.
    const holmbrak::RasterPlan big = holmbrak::PlanRaster(20000, 20000, holmbrak::CellsPerPoint(0));
    EXPECT_LE(big.cells, holmbrak::kMaxGridCells);
    EXPECT_GT(big.cells, holmbrak::kMaxGridCells * 9 / 10);
    // A long thin extent: the short side's 10 cells would make too long a row.
    const holmbrak::RasterPlan thin = holmbrak::PlanRaster(1e7, 1, holmbrak::CellsPerPoint(1));
    EXPECT_LE(thin.cells, holmbrak::kMaxGridCells);
    EXPECT_LE(thin.nx, holmbrak::kMaxGridCells);
    // Below the cap a lower cap changes nothing.
    const holmbrak::RasterPlan small = holmbrak::PlanRaster(200, 100, holmbrak::CellsPerPoint(1), 21632);
    EXPECT_EQ(small.cells, 21632);
}

// The coverage as described: every tested cell against every building.
std::vector<uint32_t> PlainCoverage(const holmbrak::RasterPlan& r, double ox, double oy, const Group& g) {
    std::vector<uint32_t> counters(static_cast<std::size_t>(r.cells), 0);
    std::vector<PathSegment> ring;
    for (int32_t ix = 1; ix <= r.nx - 2; ++ix)
        for (int32_t iy = 1; iy <= r.ny - 2; ++iy)
            for (const BuildingRing& b : g.rings) {
                ring.clear();
                for (std::size_t i = b.first; i < b.first + b.count; ++i)
                    ring.push_back(PathSegment{g.points[i], g.points[i], g.points[i], 1});
                if (PointInRingSkipVertex(ring, holmbrak::CellCentre(ox, ix, r.k), holmbrak::CellCentre(oy, iy, r.k)))
                    ++counters[static_cast<std::size_t>(ix) * r.ny + iy];
            }
    return counters;
}

TEST(MeasureCoverage, TestingEachBuildingInItsBoxCountsWhatTestingEveryCellCounts) {
    LinearCongruentialGenerator random(77);
    for (int trial = 0; trial < 60; ++trial) {
        Group g;
        const int buildings = 1 + static_cast<int>(random.Next() % 8);
        for (int b = 0; b < buildings; ++b) {
            if (trial % 2 == 0) {
                // Corners on half cells: centres fall on edges and anchors.
                const double x = 0.5 * (random.Next() % 30), y = 0.5 * (random.Next() % 30);
                const double w = 0.5 * (1 + random.Next() % 16), h = 0.5 * (1 + random.Next() % 16);
                g.rectangle(x, y, w, h);
            } else {
                // Turned and irregular outlines, overlapping one another.
                std::vector<FloatPoint> c;
                const double cx = random.NextUniform() * 20, cy = random.NextUniform() * 20;
                const int n = 3 + static_cast<int>(random.Next() % 8);
                for (int i = 0; i < n; ++i) {
                    const double a = 2 * std::numbers::pi * (i + 0.8 * random.NextUniform()) / n;
                    const double radius = 1 + 6 * random.NextUniform();
                    c.push_back({float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a))});
                }
                g.add(c);
            }
        }
        const double ox = 0, oy = 0;
        const holmbrak::RasterPlan plan{trial % 3 == 0 ? 1.0 : 2.0, trial % 3 == 0 ? 32 : 64, 60,
                                        int64_t{trial % 3 == 0 ? 32 : 64} * 60};
        const holmbrak::Coverage indexed = holmbrak::MeasureCoverage(plan, ox, oy, g.points, g.rings);
        ASSERT_EQ(indexed.counters, PlainCoverage(plan, ox, oy, g)) << "trial " << trial;
    }
}

// ---- the orientation -------------------------------------------------------------------

double Fold(double x, double* shift = nullptr) {
    double best = 720.0, a = 0;
    for (double s : {-360.0, -270.0, -180.0, -90.0, 0.0, 90.0, 180.0, 270.0, 360.0}) {
        if (!(std::fabs(x + s) < best)) break;
        best = std::fabs(x + s);
        a = s;
    }
    if (shift != nullptr) *shift = a;
    return best;
}

// The orientation as described: every pair of edges, P / 2 rounds of
// choosing the first smallest sum, the chosen folded onto the first.
double PlainOrientation(const std::vector<FloatPoint>& p) {
    const std::size_t edges = p.size() - 1;
    std::vector<double> d(edges), sums(edges, 0.0);
    for (std::size_t i = 0; i < edges; ++i)
        d[i] = ComputeDirectionAngle(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y) * 180.0 / 3.1415926535;
    for (std::size_t i = 0; i < edges; ++i)
        for (std::size_t j = 0; j < edges; ++j)
            if (j != i) sums[i] += Fold(d[i] - d[j]);
    std::vector<bool> chosen(edges, false);
    for (std::size_t round = 0; round < p.size() / 2; ++round) {
        std::size_t best = edges;
        for (std::size_t i = 0; i < edges; ++i)
            if (!chosen[i] && (best == edges || sums[i] < sums[best])) best = i;
        chosen[best] = true;
    }
    double ref = 0, total = 0;
    bool first = true;
    for (std::size_t i = 0; i < edges; ++i) {
        if (!chosen[i]) continue;
        if (first) {
            ref = total = d[i];
            first = false;
        } else {
            double a = 0;
            Fold(d[i] - ref, &a);
            total += d[i] + a;
        }
    }
    return total / static_cast<double>(p.size() / 2);
}

TEST(MainOrientation, IsThePlainSumsOrientationOnRandomGroups) {
    LinearCongruentialGenerator random(4242);
    for (int trial = 0; trial < 40; ++trial) {
        Group g;
        const int buildings = 5 + static_cast<int>(random.Next() % 40);
        const double turn = trial % 2 == 0 ? 0.0 : random.NextUniform() * 180 - 90;
        for (int b = 0; b < buildings; ++b) {
            const double x = random.Next() % 400, y = random.Next() % 400;
            if (trial % 4 == 0) {
                g.rectangle(x, y, 5 + random.Next() % 30, 5 + random.Next() % 30);  // exact ties everywhere
            } else {
                g.rectangle(x, y, 5 + random.Next() % 30, 5 + random.Next() % 30,
                            turn + (random.NextUniform() - 0.5) * 8, x, y);
            }
        }
        EXPECT_EQ(holmbrak::MainOrientation(g.points), PlainOrientation(g.points)) << "trial " << trial;
    }
}

TEST(MainOrientation, BuildingsTurnedBy30DegreesGive30) {
    Group g;
    for (int i = 0; i < 6; ++i) g.rectangle(40.0 * i, 25.0 * (i % 2), 30, 18, 30, 100, 50);
    EXPECT_LT(OffRightAngle(holmbrak::MainOrientation(g.points), 30.0), 1e-4);
}

TEST(MainOrientation, NoisyBuildingsOnATurnedGridGiveTheGridsAngle) {
    // Buildings on a grid turned by 17 degrees, each turned a further -2 to
    // +2 degrees and its corners shaken by up to 0.3 points: the mean of the
    // least deviating half of the edges is within 0.5 degrees of 17.
    LinearCongruentialGenerator random(99);
    for (double angle : {17.0, -41.0, 66.5}) {
        Group g;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                const double a = angle * kDeg;
                const double gx = 50.0 * column, gy = 40.0 * row;
                const double x = gx * std::cos(a) - gy * std::sin(a), y = gx * std::sin(a) + gy * std::cos(a);
                const double own = angle + (random.NextUniform() - 0.5) * 4;
                std::vector<FloatPoint> c;
                for (auto [u, v] : {std::pair{0.0, 0.0}, {30.0, 0.0}, {30.0, 20.0}, {0.0, 20.0}}) {
                    const double b = own * kDeg;
                    c.push_back({float(x + u * std::cos(b) - v * std::sin(b) + (random.NextUniform() - 0.5) * 0.6),
                                 float(y + u * std::sin(b) + v * std::cos(b) + (random.NextUniform() - 0.5) * 0.6)});
                }
                g.add(c);
            }
        EXPECT_LT(OffRightAngle(holmbrak::MainOrientation(g.points), angle), 0.5) << angle;
    }
}

// ---- the figures ---------------------------------------------------------------------------

TEST(Generalise, OneRectangleCoversEveryTestedCell) {
    Group g;
    g.rectangle(0, 0, 200, 100);
    for (double factor : {1.0, 0.5, 2.0}) {
        const Generalisation out = holmbrak::Generalise(g.points, g.rings, g.extent, Parameters(1, factor), 1);
        ASSERT_TRUE(out.drawable);
        EXPECT_NEAR(out.theta, 0.0, 1e-5);
        const double nx = out.raster.nx, ny = out.raster.ny;
        EXPECT_EQ(out.coverage.covered, int64_t{out.raster.nx - 2} * (out.raster.ny - 2));
        EXPECT_DOUBLE_EQ(out.scale, std::sqrt((nx - 2) * (ny - 2) / (nx * ny)) * factor);
        ASSERT_EQ(out.figure.size(), 1u);
        const std::vector<FloatPoint>& r = out.figure[0];
        ASSERT_EQ(r.size(), 4u);
        const double hw = 200 * out.scale / 2, hh = 100 * out.scale / 2;
        const FloatPoint expected[] = {{float(100 - hw), float(50 - hh)}, {float(100 + hw), float(50 - hh)},
                                       {float(100 + hw), float(50 + hh)}, {float(100 - hw), float(50 + hh)}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(r[i].x, expected[i].x, 2e-3) << i;
            EXPECT_NEAR(r[i].y, expected[i].y, 2e-3) << i;
        }
    }
}

TEST(Generalise, ARowOfFourStandsSideBySide) {
    Group g;
    for (int i = 0; i < 4; ++i) g.rectangle(50.0 * i, 0, 40, 60);
    const Generalisation out = holmbrak::Generalise(g.points, g.rings, g.extent, Parameters(3), 4);
    ASSERT_TRUE(out.drawable);
    ASSERT_EQ(out.figure.size(), 4u);
    const double s = out.scale;
    const double w = 190 + (1 - s) * 190 / 4;  // lengthened first
    for (int i = 0; i < 4; ++i) {
        const std::vector<FloatPoint>& r = out.figure[i];
        EXPECT_NEAR(r[1].x - r[0].x, w * s / 4, 2e-3) << i;
        EXPECT_NEAR(r[2].y - r[1].y, 1.25 * 60 * s, 2e-3) << i;
        EXPECT_NEAR((r[0].x + r[1].x) / 2, 95 - w / 2 + (i + 0.5) * w / 4, 2e-3) << i;
        EXPECT_NEAR((r[1].y + r[2].y) / 2, 30, 2e-3) << i;
    }
    // A fixed number per row replaces the number of buildings.
    EXPECT_EQ(holmbrak::Generalise(g.points, g.rings, g.extent, Parameters(3, 1.0, 1, 2), 4).figure.size(), 2u);
}

TEST(Generalise, TheCornerFiguresNotchLiesInTheEmptiestQuadrant) {
    // Three blocks fill the quadrants but the one at high x and low y (Q3).
    Group g;
    g.rectangle(0, 0, 48, 48);
    g.rectangle(0, 52, 48, 48);
    g.rectangle(52, 52, 48, 48);
    g.rectangle(99, 0, 1, 1);  // a speck, so that the extent is the whole square
    const Generalisation out = holmbrak::Generalise(g.points, g.rings, g.extent, Parameters(2), 4);
    ASSERT_TRUE(out.drawable);
    EXPECT_EQ(out.notchQuadrant, 3);
    ASSERT_EQ(out.figure.size(), 1u);
    const std::vector<FloatPoint>& c = out.figure[0];
    ASSERT_EQ(c.size(), 6u);
    const auto& q = out.coverage.quadrants;
    const double e = static_cast<double>((out.raster.cells + 2) / 4);
    const double fa = 1.2 * (q[0] + q[2]) / e - 1, fb = 1 - 1.2 * (q[3] + q[2]) / e;
    // (-1, -1), (-1, 1), (1, 1), (1, fb), (fa, fb), (fa, -1) at scale 0.9 about the centre.
    const double uv[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, fb}, {fa, fb}, {fa, -1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(c[i].x, 50 + uv[i][0] * 100 * 0.9 / 2, 2e-3) << i;
        EXPECT_NEAR(c[i].y, 50 + uv[i][1] * 100 * 0.9 / 2, 2e-3) << i;
    }
    // The notch is the region right of fa and below fb: empty in the input.
    EXPECT_GT(fa, 0.0);
    EXPECT_LT(fb, 0.0);

    // Buildings only in the upper half: Q1 and Q3 are equally empty, Q1 wins.
    Group top;
    top.rectangle(0, 60, 100, 40);
    top.rectangle(0, 0, 1, 1);
    EXPECT_EQ(holmbrak::Generalise(top.points, top.rings, top.extent, Parameters(2), 2).notchQuadrant, 1);
}

TEST(Generalise, BuildingsTurnedBy30DegreesGiveARectangleAlignedWithThem) {
    Group g;
    for (int i = 0; i < 5; ++i) g.rectangle(-400 + 35.0 * i, -300 + 10.0 * (i % 2), 25, 40, 30, -400, -300);
    const Generalisation out = holmbrak::Generalise(g.points, g.rings, g.extent, Parameters(1), 5);
    ASSERT_TRUE(out.drawable);
    EXPECT_LT(OffRightAngle(out.theta, 30.0), 1e-4);
    const std::vector<FloatPoint>& r = out.figure[0];
    for (int i = 0; i < 4; ++i) EXPECT_LT(OffRightAngle(EdgeDegrees(r[i], r[(i + 1) % 4]), 30.0), 1e-3) << i;
    // At negative coordinates the figure lies among the buildings.
    for (const FloatPoint& p : r) {
        EXPECT_GT(p.x, g.extent.left - 1);
        EXPECT_LT(p.x, g.extent.right + 1);
        EXPECT_GT(p.y, g.extent.bottom - 1);
        EXPECT_LT(p.y, g.extent.top + 1);
    }
}

TEST(Generalise, NoBuildingOrNoAreaDrawsNothing) {
    Group none;
    EXPECT_FALSE(holmbrak::Generalise(none.points, none.rings, none.extent, Parameters(1), 0).drawable);
    Group flat;  // every point on one line
    flat.add({{0, 0}, {50, 0}, {100, 0}});
    EXPECT_FALSE(holmbrak::Generalise(flat.points, flat.rings, flat.extent, Parameters(1), 1).drawable);
    Group dot;
    dot.add({{5, 5}, {5, 5}});
    EXPECT_FALSE(holmbrak::Generalise(dot.points, dot.rings, dot.extent, Parameters(2), 1).drawable);
    // Ten million points long and one high: the capped grid is one cell high.
    Group thread;
    thread.rectangle(0, 0, 1e7, 1);
    const Generalisation thin = holmbrak::Generalise(thread.points, thread.rings, thread.extent, Parameters(2), 1);
    EXPECT_FALSE(thin.drawable);
    EXPECT_LT(thin.raster.ny, 3);
}

TEST(SanitisedForRun, ClampsToTheDialogsRangesAndCutsTheLayerName) {
    holmbrak::HolmbrakParameters block{};
    block.factor = 9;
    block.resolution = -4;
    block.kind = 7;
    block.perRow = 40;
    std::memset(block.layerName, 'A', sizeof block.layerName);  // no terminator
    RunParameters p = holmbrak::SanitisedForRun(block);
    EXPECT_EQ(p.factor, 2.0);
    EXPECT_EQ(p.resolution, 0);
    EXPECT_EQ(p.kind, 3);
    EXPECT_EQ(p.perRow, 10);
    EXPECT_EQ(std::string(p.layerName), std::string(100, 'A'));
    block.factor = std::nan("");
    block.resolution = 9;
    block.kind = 0;
    block.perRow = -1;
    std::strcpy(block.layerName, "Gebäude");
    p = holmbrak::SanitisedForRun(block);
    EXPECT_EQ(p.factor, 1.0);
    EXPECT_EQ(p.resolution, 2);
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.perRow, 0);
    EXPECT_EQ(std::string(p.layerName), "Gebäude");
    block.factor = 0.1;
    EXPECT_EQ(holmbrak::SanitisedForRun(block).factor, holmbrak::kMinFactor);
}

// ---- against the host library --------------------------------------------------------

class HolmbrakInProcess : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override {
        auto document = std::make_unique<host::Document>();
        document->layers.front()->title = "Gebäude";
        target_ = document->insertLayer(nullptr, kPlaceAboveAll, "Generalisiert");
        document->currentLayer = document->layers.back().get();
        Open(std::move(document));
    }
    host::Art* AddPath(const std::vector<FloatPoint>& points, bool closed, bool selected = true) {
        host::Art* art = doc().appendChild(doc().layerByTitle("Gebäude")->root.get(), kPathArt);
        for (const FloatPoint& p : points) art->segments.push_back(PathSegment{p, p, p, 1});
        art->closed = closed;
        if (selected) art->attrs |= kArtSelected;
        return art;
    }
    holmbrak::HolmbrakParameters Block(int16_t kind) {
        holmbrak::HolmbrakParameters block{};
        holmbrak::WriteDefaults(&block);
        block.kind = kind;
        std::strcpy(block.layerName, "Generalisiert");
        return block;
    }
    std::size_t Figures() const { return target_->root->children.size(); }
    const host::DictEntry* Entry(const char* key) { return doc().dictionary->find(key); }

    host::Layer* target_ = nullptr;
};

TEST_F(HolmbrakInProcess, DrawsTheFigureSelectedOnTheChosenLayerAndLogsTheBuildings) {
    host::Art* a = AddPath({{-500, -300}, {-450, -300}, {-450, -260}, {-500, -260}}, true);
    AddPath({{-440, -300}, {-400, -300}, {-400, -250}, {-440, -250}}, true);
    AddPath({{-500, -200}, {-400, -200}}, false);  // open: not read
    int32_t read = -1;
    ASSERT_EQ(holmbrak::GeneralizeSelection(Block(1), &read), kNoErr);
    EXPECT_EQ(read, 2);
    ASSERT_EQ(Figures(), 1u);
    const host::Art& figure = *target_->root->children[0];
    EXPECT_TRUE(figure.closed);
    EXPECT_TRUE(figure.attrs & kArtSelected);
    EXPECT_TRUE(a->attrs & kArtSelected);  // the buildings stay, selected
    EXPECT_EQ(doc().currentLayer, target_);
    ASSERT_EQ(figure.segments.size(), 4u);
    for (const PathSegment& s : figure.segments) {
        EXPECT_GT(s.anchor.x, -501);  // among the buildings at negative coordinates
        EXPECT_LT(s.anchor.x, -399);
        EXPECT_GT(s.anchor.y, -301);
        EXPECT_LT(s.anchor.y, -249);
        EXPECT_EQ(s.in.x, s.anchor.x);
        EXPECT_EQ(s.out.y, s.anchor.y);
    }
    const PathStyle defaults = host::Document::defaultPathStyle();
    EXPECT_EQ(figure.style->fillPaint, 1);
    EXPECT_EQ(figure.style->fill.color.kind, kProcessColor);
    EXPECT_EQ(figure.style->fill.color.cmyk.cyan, 0.5f);
    EXPECT_EQ(figure.style->fill.color.cmyk.magenta, 0.0f);
    EXPECT_EQ(figure.style->fill.color.cmyk.yellow, 0.5f);
    EXPECT_EQ(figure.style->stroke.color.cmyk.black, 1.0f);
    EXPECT_EQ(figure.style->stroke.width, 0.1f);
    EXPECT_EQ(figure.style->stroke.join, defaults.stroke.join);
    EXPECT_EQ(figure.style->stroke.miterLimit, defaults.stroke.miterLimit);
    EXPECT_EQ(Entry("PlugInMessage00")->string, "Generalize Buildings)");
    EXPECT_EQ(Entry("PlugInMessage10")->string, "Anzahl zusammengefasster Fl\xE4" "chen: 2");
}

TEST_F(HolmbrakInProcess, WithoutAreaOrBuildingsNothingIsDrawnAndZeroIsLogged) {
    AddPath({{0, 0}, {100, 0}}, true, false);
    ASSERT_EQ(holmbrak::GeneralizeSelection(Block(3)), kNoErr);  // nothing selected
    EXPECT_EQ(Figures(), 0u);
    EXPECT_EQ(Entry("PlugInMessage10")->string, "Anzahl zusammengefasster Fl\xE4" "chen: 0");
    AddPath({{0, 10}, {100, 10}, {200, 10}}, true);  // a closed path without area
    ASSERT_EQ(holmbrak::GeneralizeSelection(Block(1)), kNoErr);
    EXPECT_EQ(Figures(), 0u);
    EXPECT_EQ(Entry("PlugInMessage11")->string, "Anzahl zusammengefasster Fl\xE4" "chen: 0");
}

TEST_F(HolmbrakInProcess, ALayerNameThatNamesNoLayerOrMissingMemoryEndsTheRunWithoutAnything) {
    AddPath({{0, 0}, {50, 0}, {50, 40}, {0, 40}}, true);
    holmbrak::HolmbrakParameters block = Block(1);
    block.layerName[0] = '\0';  // a run without the dialog
    EXPECT_EQ(holmbrak::GeneralizeSelection(block), kNotFound);
    std::strcpy(block.layerName, "Geb\xE4ude");  // Windows-1252, as the dialog delivers it
    EXPECT_EQ(holmbrak::GeneralizeSelection(block, nullptr, holmbrak::WorkLimits{1000}), kOutOfMemory);
    EXPECT_EQ(Figures(), 0u);
    EXPECT_EQ(doc().layerByTitle("Gebäude")->root->children.size(), 1u);
    EXPECT_EQ(Entry("ActuellMessages"), nullptr);
    // With the memory it needs the figure goes to the named layer.
    ASSERT_EQ(holmbrak::GeneralizeSelection(block), kNoErr);
    EXPECT_EQ(doc().layerByTitle("Gebäude")->root->children.size(), 2u);
}

}  // namespace
