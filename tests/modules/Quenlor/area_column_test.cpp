// Area calculation with a table column in-process: areas in square units of
// the data at two scales within the raster's error bound, the new column and
// the label at the last location inside, compound paths (a location in a
// hole keeps 0), the label formats, nothing selected, the extra paths of a
// circle in the three precisions, a full table refused, host errors; and the
// indexed search for the locations in the areas against the plain test of
// every location in every area.
#include "diagram_test_support.hpp"
#include "quenlor_test_support.hpp"

#include <even_odd_oracle.hpp>

#include <artkit/area_calculation.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace diagramtest;
using quenlor::DiagramParameters;

constexpr int16_t kAreaColumn = 15;
const std::string kEntryTitle = "VRO: Flächenberechng.";

std::vector<PathSegment> ClosedSquare(double left, double bottom, double side) {
    const double xs[4] = {left, left + side, left + side, left};
    const double ys[4] = {bottom, bottom, bottom + side, bottom + side};
    std::vector<PathSegment> segments;
    for (int k = 0; k < 4; ++k) {
        const FloatPoint q{static_cast<float>(xs[k] * kK), static_cast<float>(ys[k] * kK)};
        segments.push_back(PathSegment{q, q, q, 1});
    }
    return segments;
}

// A Bézier circle (four quarter arcs) in millimetres.
std::vector<PathSegment> Circle(double cx, double cy, double r) {
    const auto f = [](double v) { return static_cast<float>(v * kK); };
    const double h = 0.5522848 * r;
    return {{{f(cx), f(cy + r)}, {f(cx - h), f(cy + r)}, {f(cx + h), f(cy + r)}, 0},
            {{f(cx + r), f(cy)}, {f(cx + r), f(cy + h)}, {f(cx + r), f(cy - h)}, 0},
            {{f(cx), f(cy - r)}, {f(cx + h), f(cy - r)}, {f(cx - h), f(cy - r)}, 0},
            {{f(cx - r), f(cy)}, {f(cx - r), f(cy - h)}, {f(cx - r), f(cy + h)}, 0}};
}

std::vector<PathSegment> WithClosingPoint(std::vector<PathSegment> segments) {
    segments.push_back(segments.front());
    return segments;
}

class AreaColumn : public BuilderTest {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        p = PlainParameters(kAreaColumn);
        p.areaPrecision = 1;
        p.areaExtraPaths = 0;
        areas = doc().layers.front().get();
        areas->title = "Flaechen";
    }
    host::Art* Root() { return areas->root.get(); }
    host::Art* Path(host::Art* parent, const std::vector<PathSegment>& segments, bool selected = true) {
        host::Art* art = doc().newArt(kPathArt, kPlaceInsideOnBottom, parent);
        art->segments = segments;
        art->closed = true;
        if (selected) host::Document::setSelected(art, true);
        return art;
    }
    host::Art* Compound() {
        host::Art* art = doc().newArt(kCompoundPathArt, kPlaceInsideOnBottom, Root());
        host::Document::setSelected(art, true);
        return art;
    }
    std::vector<host::LogEntry> Log() { return host::readMessageLog(*doc().dictionary); }
    const host::Layer* Labels() { return doc().layerByTitle(artkit::kCalculatedAreasLayer); }
    std::vector<const host::Art*> Texts() {
        std::vector<const host::Art*> texts;
        if (const host::Layer* layer = Labels())
            for (const auto& a : layer->root->children)
                if (a->type == kTextFrameArt) texts.push_back(a.get());
        return texts;
    }
    double Value(const std::string& name, int column) {
        for (std::size_t i = 1; i < table->records.size(); ++i)
            if (name == table->records[i].name) return table->records[i].values[column];
        ADD_FAILURE() << "no location " << name;
        return -1;
    }
    // The page point of a location of the plain mapping (1 data unit = 1 mm).
    static FloatPoint Page(double x, double y, double scale = 1.0) {
        return {static_cast<float>(x * scale * kK), static_cast<float>(y * scale * kK)};
    }

    host::Layer* areas = nullptr;
};

// The square of 10 mm on the page holds 100 square units at s = 1 and 400
// at s = 0.5 (a unit is then 0.5 mm on the page), within the raster's bound.
// Both locations inside get the area in the new column, the label sits at
// the later of them in table order, the location outside keeps 0 and every
// total stays.
TEST_F(AreaColumn, SquaresAtTwoScalesWithinTheRasterBound) {
    for (const double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        SetUp();
        p.units = 1000.0 * scale;
        // Data coordinates whose page points lie at 3, 7 and 30 mm.
        table = MakeTable({{"Gross", static_cast<float>(3 / scale), static_cast<float>(3 / scale), {5, 7}},
                           {"Klein", static_cast<float>(7 / scale), static_cast<float>(7 / scale), {1, 1}},
                           {"Aussen", static_cast<float>(30 / scale), static_cast<float>(3 / scale), {2, 2}}});
        const std::vector<PathSegment> square = ClosedSquare(0, 0, 10);
        Path(Root(), square);
        ASSERT_EQ(Run(), kNoErr);

        std::vector<PathSegment> ring;
        const AreaMeasurement m =
            MeasureAreaOutline(WithClosingPoint(square), quenlor::AreaColumnPrecision(1), &ring);
        const double bound = RasterErrorBound(ring, m.raster, m.maxX, m.maxY) / (scale * scale);
        const double exact = 100.0 / (scale * scale);
        EXPECT_EQ(table->header().x, 3.0f);
        EXPECT_NEAR(Value("Gross", 2), exact, bound);
        EXPECT_GT(Value("Gross", 2), 0.0);
        EXPECT_EQ(Value("Klein", 2), Value("Gross", 2));
        EXPECT_EQ(Value("Aussen", 2), 0.0);
        EXPECT_EQ(table->records[1].total, 12.0);
        EXPECT_EQ(table->records[3].total, 2.0);  // Klein, last in table order

        const auto texts = Texts();
        ASSERT_EQ(texts.size(), 1u);
        char expected[kAreaLabelTextSize];
        FormatAreaLabel(Value("Gross", 2), 20.0, expected, sizeof expected);
        EXPECT_EQ(texts[0]->text->contents, expected);
        const FloatPoint klein = Page(7, 7);
        EXPECT_EQ(texts[0]->text->anchor.x, klein.x);
        EXPECT_EQ(texts[0]->text->anchor.y, klein.y);

        ASSERT_EQ(Log().size(), 1u);
        EXPECT_EQ(Log().back().title, kEntryTitle);
        EXPECT_EQ(Log().back().lineCount, "2");
        EXPECT_EQ(Log().back().lines, (std::vector<std::string>{"Berechnete Flächen: 1",
                                                                "davon einfache Componds: 0"}));
    }
}

// One decimal from 20 to 1000, two below 20, the whole part above 1000.
TEST(AreaColumnLabels, FormatsAtTwentyAndAThousand) {
    const double from = quenlor::AreaColumnPrecision(2).oneDecimalFrom;
    const struct {
        double area;
        const char* text;
    } cases[] = {{19.99, "   19.99"}, {20.0, "    20.0"}, {1000.0, "  1000.0"}, {1000.7, "    1000"}, {0.0, "    0.00"}};
    for (const auto& c : cases) {
        char text[kAreaLabelTextSize];
        FormatAreaLabel(c.area, from, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.area;
    }
}

// A ring (outer 10 mm, hole 4 mm): the compound's area is about 84, a
// location in the hole keeps 0 (the largest member alone would give it 84);
// two separate squares in one compound: a location in the added square gets
// the sum.
TEST_F(AreaColumn, CompoundPathsHoldTheirLocationsWhereTheirAreaIs) {
    table = MakeTable({{"Ring", 1, 1, {1}},
                       {"Loch", 5, 5, {2}},
                       {"Links", 31, 1, {3}},
                       {"Rechts", 48, 1, {4}},
                       {"Zwischen", 43, 1, {5}}});
    host::Art* ring = Compound();
    Path(ring, ClosedSquare(0, 0, 10));
    Path(ring, ClosedSquare(3, 3, 4));
    host::Art* pair = Compound();
    Path(pair, ClosedSquare(30, 0, 10));
    Path(pair, ClosedSquare(45, 0, 5));
    ASSERT_EQ(Run(), kNoErr);

    EXPECT_NEAR(Value("Ring", 1), 84.0, 3.0);
    EXPECT_EQ(Value("Loch", 1), 0.0);
    EXPECT_NEAR(Value("Links", 1), 125.0, 3.0);
    EXPECT_EQ(Value("Rechts", 1), Value("Links", 1));
    EXPECT_EQ(Value("Zwischen", 1), 0.0);

    // Labels at the last location inside: "Ring" and, of the pair, "Links"
    // (table order is by total, largest first: Rechts before Links).
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    std::vector<FloatPoint> anchors;
    for (const host::Art* t : texts) anchors.push_back(t->text->anchor);
    const FloatPoint ringAt = Page(1, 1), pairAt = Page(31, 1);
    EXPECT_TRUE((anchors[0].x == ringAt.x && anchors[1].x == pairAt.x) ||
                (anchors[1].x == ringAt.x && anchors[0].x == pairAt.x));
    EXPECT_EQ(Log().back().lines[0], "Berechnete Flächen: 2");
    EXPECT_EQ(Log().back().lines[1], "davon einfache Componds: 2");
}

// A municipality drawn as one compound path: an outer square of 100 mm, a
// lake of 60 mm, an island of 20 mm in the lake and an exclave of 20 mm. Its
// area under the even-odd rule, 100² - 60² + 20² + 20² = 7,200 square units
// at s = 1, in every precision; the locations in the main body, on the
// island and in the exclave get it, the one in the lake the value of the
// enclave drawn there, the one outside 0.
TEST_F(AreaColumn, AnIslandInALakeIsLand) {
    constexpr double kExact = 100.0 * 100.0 - 60.0 * 60.0 + 20.0 * 20.0 + 20.0 * 20.0;
    const std::vector<PathSegment> members[4] = {ClosedSquare(0, 0, 100), ClosedSquare(20, 20, 60),
                                                 ClosedSquare(40, 40, 20), ClosedSquare(120, 40, 20)};
    const std::vector<PathSegment> enclave = ClosedSquare(25, 25, 10);
    for (const int16_t precision : {1, 2, 3}) {
        SCOPED_TRACE(precision);
        SetUp();
        p.areaPrecision = precision;
        table = MakeTable({{"Haupt", 10, 10, {1}},
                           {"Insel", 50, 50, {2}},
                           {"Exklave", 130, 50, {3}},
                           {"See", 30, 30, {4}},
                           {"Aussen", 180, 180, {5}}});
        host::Art* municipality = Compound();
        for (const auto& member : members) Path(municipality, member);
        Path(Root(), enclave);
        ASSERT_EQ(Run(), kNoErr);

        const auto bound = [&](const std::vector<PathSegment>& outline) {
            std::vector<PathSegment> ring;
            const AreaMeasurement m =
                MeasureAreaOutline(WithClosingPoint(outline), quenlor::AreaColumnPrecision(precision), &ring);
            return RasterErrorBound(ring, m.raster, m.maxX, m.maxY);
        };
        double total = 0;
        for (const auto& member : members) total += bound(member);
        EXPECT_NEAR(Value("Haupt", 1), kExact, total);
        EXPECT_EQ(Value("Insel", 1), Value("Haupt", 1));
        EXPECT_EQ(Value("Exklave", 1), Value("Haupt", 1));
        EXPECT_NEAR(Value("See", 1), 100.0, bound(enclave));
        EXPECT_EQ(Value("Aussen", 1), 0.0);

        std::vector<std::string> texts;
        for (const host::Art* t : Texts()) texts.push_back(t->text->contents);
        char expected[kAreaLabelTextSize];
        FormatAreaLabel(Value("Haupt", 1), 20.0, expected, sizeof expected);
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    }
}

// Compounds as drawn, in page points: two 40 pt squares overlapping by
// 20 x 20, a triangle on three corners of a 60 pt square, and a 6 x 6 pt
// hole at radius 33 between two anchors of a four-arc circle of radius 40,
// beyond the anchors' polygon. Each area is the even-odd area of dense
// polylines of the outlines (apart from the raster) within a quarter of the
// smallest piece a wrong combination would move; the locations in the
// overlap, in the triangle and in the circle's hole keep 0, those in the
// rest of each area get it, also one inside the circle near its rim.
TEST_F(AreaColumn, CompoundsHoldWhatIsDrawnUnderTheEvenOddRule) {
    const auto ring = [](std::vector<FloatPoint> corners) {
        std::vector<PathSegment> out;
        for (const FloatPoint& q : corners) out.push_back(PathSegment{q, q, q, 1});
        return out;
    };
    const float h = 22.09139f;  // the handle of a four-arc circle of radius 40
    const std::vector<PathSegment> circle = {{{250, 140}, {250 - h, 140}, {250 + h, 140}, 0},
                                             {{290, 100}, {290, 100 + h}, {290, 100 - h}, 0},
                                             {{250, 60}, {250 + h, 60}, {250 - h, 60}, 0},
                                             {{210, 100}, {210, 100 - h}, {210, 100 + h}, 0}};
    const float c = 250 + 23.33452f, d = 100 + 23.33452f;  // the hole's centre, radius 33 at 45 degrees
    struct Drawn {
        const char* inside;   // a location that gets the area
        const char* outside;  // one that keeps 0
        std::vector<std::vector<PathSegment>> members;
        double smallest;  // square points
    };
    const Drawn drawn[3] = {
        {"Quadrat", "Ueberlapp", {ring({{0, 0}, {40, 0}, {40, 40}, {0, 40}}), ring({{20, 20}, {60, 20}, {60, 60}, {20, 60}})}, 400},
        {"Rest", "Dreieck", {ring({{100, 0}, {160, 0}, {160, 60}, {100, 60}}), ring({{100, 0}, {160, 0}, {160, 60}})}, 1800},
        {"Rand", "Loch", {circle, ring({{c - 3, d - 3}, {c + 3, d - 3}, {c + 3, d + 3}, {c - 3, d + 3}})}, 36},
    };
    const auto mm = [](double points) { return static_cast<float>(points / kK); };
    table = MakeTable({{"Quadrat", mm(10), mm(10), {1}},
                       {"Quadrat2", mm(50), mm(50), {2}},
                       {"Ueberlapp", mm(30), mm(30), {3}},
                       {"Rest", mm(115), mm(45), {4}},
                       {"Dreieck", mm(145), mm(15), {5}},
                       {"Rand", mm(250 - 26.87), mm(100 - 26.87), {6}},
                       {"Mitte", mm(250), mm(100), {7}},
                       {"Loch", mm(c), mm(d), {8}}});
    for (const Drawn& area : drawn) {
        host::Art* compound = Compound();
        for (const auto& member : area.members) Path(compound, member);
    }
    ASSERT_EQ(Run(), kNoErr);
    for (const Drawn& area : drawn) {
        SCOPED_TRACE(area.inside);
        std::vector<oracle::Polyline> outlines;
        for (const auto& member : area.members) outlines.push_back(oracle::DenseOutline(member));
        const double exact = oracle::EvenOddArea(outlines) / (kK * kK);
        EXPECT_NEAR(Value(area.inside, 1), exact, area.smallest / (kK * kK) / 4);
        EXPECT_EQ(Value(area.outside, 1), 0.0);
    }
    EXPECT_EQ(Value("Quadrat2", 1), Value("Quadrat", 1));
    EXPECT_EQ(Value("Mitte", 1), Value("Rand", 1));
}

// Nothing selected: the run ends as the selection routine says, after the
// column of zeros was added; a second run adds a second one.
TEST_F(AreaColumn, NothingSelectedStillAddsAColumnOfZeros) {
    table = MakeTable({{"A", 5, 5, {1, 2}}, {"B", 50, 5, {3, 4}}});
    table->records[1].values[2] = 99.0;  // a stale value beyond the count
    Path(Root(), ClosedSquare(0, 0, 10), false);
    EXPECT_EQ(Run(), kSelectionInvalid);
    EXPECT_EQ(Run(), kSelectionInvalid);
    EXPECT_EQ(table->header().x, 4.0f);
    for (std::size_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(table->records[i].values[2], 0.0);
        EXPECT_EQ(table->records[i].values[3], 0.0);
    }
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(Log().empty());
}

// A circle with the extra paths, in each precision: its label, one closed
// polyline (the thinned ring, longer at finer tolerances) and one one-point
// path per counted cell; the area is the count over v² with v from the
// precision's bounds, worked out by hand for the circle's box.
TEST_F(AreaColumn, TheExtraPathsOfACircleInTheThreePrecisions) {
    // Radius 5 mm: the ring's box is close to 28.35 points square, P ≈ 803.
    const std::vector<PathSegment> circle = Circle(20, 20, 5);
    std::size_t previousRing = 0;
    for (const int16_t precision : {1, 2, 3}) {
        SCOPED_TRACE(precision);
        SetUp();
        p.areaPrecision = precision;
        p.areaExtraPaths = 1;
        table = MakeTable({{"Mitte", 20, 20, {1}}});
        Path(Root(), circle);
        ASSERT_EQ(Run(), kNoErr);

        const host::Layer* layer = Labels();
        ASSERT_NE(layer, nullptr);
        std::vector<const host::Art*> rings, points, texts;
        for (const auto& a : layer->root->children) {
            if (a->type == kTextFrameArt)
                texts.push_back(a.get());
            else if (a->type == kPathArt && a->closed)
                rings.push_back(a.get());
            else if (a->type == kPathArt && a->segments.size() == 1)
                points.push_back(a.get());
        }
        ASSERT_EQ(texts.size(), 1u);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_EQ(rings[0]->segments.front().anchor.x, circle[0].anchor.x);
        EXPECT_EQ(rings[0]->segments.back().anchor.y, circle[0].anchor.y);
        EXPECT_GT(rings[0]->segments.size(), previousRing);
        previousRing = rings[0]->segments.size();
        ASSERT_GT(points.size(), 1000u);
        for (const host::Art* q : {points.front(), points.back()})
            EXPECT_EQ(PointInRingByAngleSum(rings[0]->segments, q->segments[0].anchor.x, q->segments[0].anchor.y), 1);

        // The box of the thinned ring, as the raster law takes it.
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (const PathSegment& s : rings[0]->segments) {
            minX = std::min(minX, s.anchor.x);
            maxX = std::max(maxX, s.anchor.x);
            minY = std::min(minY, s.anchor.y);
            maxY = std::max(maxY, s.anchor.y);
        }
        const double product = (static_cast<double>(maxX) - minX) * (static_cast<double>(maxY) - minY);
        const double lower[3] = {56.69291496276856, 283.46457481384283, 708.661437034607};
        const double upper[3] = {14173.22874069214, 28346.45748138428, 85039.37244415285};
        const int k = precision - 1;
        ASSERT_GT(product, lower[k]);
        const double v = 10.0 - 9.0 * (product - lower[k]) / (upper[k] - lower[k]);
        EXPECT_DOUBLE_EQ(Value("Mitte", 1), static_cast<double>(points.size()) / (v * v));
        EXPECT_NEAR(Value("Mitte", 1), 3.14159265 * 25, 2.5);
    }
}

// A full table (257 values per location) gets no column and nothing is
// drawn; the refusal's entry has its one line.
TEST_F(AreaColumn, AFullTableIsRefused) {
    table = MakeTable({{"A", 5, 5, std::vector<double>(257, 1.0)}});
    Path(Root(), ClosedSquare(0, 0, 10));
    const quenlor::LocationTable before = *table;
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(table->header().x, 257.0f);
    EXPECT_EQ(std::memcmp(table->records.data(), before.records.data(),
                          before.records.size() * sizeof(quenlor::LocationRecord)),
              0);
    EXPECT_EQ(Labels(), nullptr);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log().back().title, kEntryTitle);
    EXPECT_EQ(Log().back().lineCount, "1");
    EXPECT_EQ(Log().back().lines,
              (std::vector<std::string>{"Tabelle voll: 257 Werte je Ort, keine Spalte angefuegt!"}));
}

// A host error ends the run at once: labels made stay, the column stays with
// the values set so far, no entry (and the fixture sees the art set released).
TEST_F(AreaColumn, AHostErrorKeepsTheColumnAndWritesNoEntry) {
    table = MakeTable({{"A", 5, 5, {1}}, {"B", 25, 5, {2}}});
    Path(Root(), ClosedSquare(0, 0, 10));
    Path(Root(), ClosedSquare(20, 0, 10));
    host.failSuiteCall("NewPointText", 2, SDK_FOURCC('T', 'E', 'S', 'T'));
    EXPECT_EQ(Run(), SDK_FOURCC('T', 'E', 'S', 'T'));
    EXPECT_EQ(table->header().x, 2.0f);
    EXPECT_GT(Value("A", 1), 90.0);
    EXPECT_GT(Value("B", 1), 90.0);
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_TRUE(Log().empty());
}

// An outline far longer than the old work arrays (8192 anchors) is measured
// whole.
TEST_F(AreaColumn, OutlinesOfAnyLength) {
    std::vector<PathSegment> polygon;
    constexpr int kAnchors = 20000;
    for (int a = 0; a < kAnchors; ++a) {
        const double angle = 6.283185307 * a / kAnchors;
        const FloatPoint q{static_cast<float>((50 + 20 * std::cos(angle)) * kK),
                           static_cast<float>((50 + 20 * std::sin(angle)) * kK)};
        polygon.push_back(PathSegment{q, q, q, 1});
    }
    table = MakeTable({{"Mitte", 50, 50, {1}}, {"Rand", 50, 69.9f, {1}}});
    Path(Root(), polygon);
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_NEAR(Value("Mitte", 1), 3.14159265 * 400, 100.0);  // at about 1.8 cells per millimetre
    EXPECT_EQ(Value("Rand", 1), Value("Mitte", 1));
}

// ---- the locations in the areas: indexed against the plain test ----------

// Every location tested against every label with InsideAreaLabel, in label
// order: the method as written, kept as the oracle.
quenlor::LocationAreas PlainLocationAreas(const MeasuredAreas& measured, const std::vector<AreaLabel>& labels,
                                          const std::vector<FloatPoint>& points) {
    quenlor::LocationAreas found;
    found.areaOfLocation.assign(points.size(), -1);
    found.lastLocationOfArea.assign(labels.size(), -1);
    for (std::size_t l = 0; l < labels.size(); ++l)
        for (std::size_t i = 0; i < points.size(); ++i)
            if (InsideAreaLabel(measured, labels[l], points[i].x, points[i].y)) {
                found.areaOfLocation[i] = static_cast<int32_t>(l);
                found.lastLocationOfArea[l] = static_cast<int32_t>(i);
            }
    return found;
}

TEST(AreaColumnLocations, TheIndexedSearchFindsWhatThePlainTestFinds) {
    LinearCongruentialGenerator random(1515);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        SelectedAreas selected;
        const auto add = [&](const std::vector<FloatPoint>& ring, ArtHandle compound) {
            AreaOutline outline;
            outline.compound = compound;
            outline.firstPoint = selected.points.size();
            outline.pointCount = ring.size() + 1;
            for (const FloatPoint& q : ring) selected.points.push_back(PathSegment{q, q, q, 1});
            selected.points.push_back(selected.points[outline.firstPoint]);
            selected.outlines.push_back(outline);
        };
        // Rings on a coarse grid so that locations hit vertices and edges
        // exactly; some grouped into compounds (holes and added members).
        std::vector<FloatPoint> points;
        const auto grid = [&] { return static_cast<float>(random.Next() % 21) * 5.0f; };
        const int rings = 2 + static_cast<int>(random.Next() % 8);
        std::vector<int> compoundIds(static_cast<std::size_t>(rings));
        for (int r = 0; r < rings; ++r) {
            std::vector<FloatPoint> ring;
            const int n = 3 + static_cast<int>(random.Next() % 6);
            for (int k = 0; k < n; ++k) ring.push_back({grid(), grid()});
            const auto id = static_cast<uintptr_t>(random.Next() % 4);  // 0: standalone
            add(ring, id == 0 ? nullptr : reinterpret_cast<ArtHandle>(id));
            for (const FloatPoint& q : ring)
                if (random.Next() % 2 == 0) points.push_back(q);
        }
        // From a few locations (each ring tested edge by edge) to many (prepared rings).
        const std::size_t count = 10 + static_cast<std::size_t>(round) * 10;
        while (points.size() < count) points.push_back({grid(), grid()});
        const AreaPrecision precision = quenlor::AreaColumnPrecision(1);
        const MeasuredAreas measured = MeasureSelectedAreas(selected, precision);
        const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, measured, precision);

        const quenlor::LocationAreas indexed = quenlor::FindLocationAreas(measured, labels, points);
        const quenlor::LocationAreas plain = PlainLocationAreas(measured, labels, points);
        EXPECT_EQ(indexed.areaOfLocation, plain.areaOfLocation);
        EXPECT_EQ(indexed.lastLocationOfArea, plain.lastLocationOfArea);
    }
}

}  // namespace
