// Single bars, squares and rectangles in-process, checked from the output
// paths against the size law computed here: the box around the location's
// point, the parts' heights against the values, pooling and undivided boxes,
// replacement squares, names, markers and labels, the legends and the
// entries, and settings a hand-made block may hold.
#include "diagram_test_support.hpp"

#include <host/runtime/host.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace diagramtest;
using quenlor::DiagramParameters;

// A drawn box read back from its paths.
struct Drawn {
    const host::Art* outline = nullptr;      // open five-point stroked path
    std::vector<const host::Art*> parts;     // bottom up
    std::vector<const host::Art*> lines;     // open two-point separators
    const host::Art* marker = nullptr;
    const host::Art* label = nullptr;
    const host::Art* square = nullptr;       // replacement square
};

// The extremes of a path's anchors.
struct Extent {
    double left = 1e300, right = -1e300, low = 1e300, high = -1e300;
};
Extent ExtentOf(const host::Art& path) {
    Extent e;
    for (const auto& s : path.segments) {
        e.left = std::min(e.left, double{s.anchor.x});
        e.right = std::max(e.right, double{s.anchor.x});
        e.low = std::min(e.low, double{s.anchor.y});
        e.high = std::max(e.high, double{s.anchor.y});
    }
    return e;
}
double Low(const host::Art& path) { return ExtentOf(path).low; }
double High(const host::Art& path) { return ExtentOf(path).high; }
double Left(const host::Art& path) { return ExtentOf(path).left; }
double Right(const host::Art& path) { return ExtentOf(path).right; }

Drawn Read(const host::Art& group) {
    Drawn d;
    for (const host::Art* a : Children(group)) {
        if (a->type == kTextFrameArt) {
            d.label = a;
        } else if (a->name.rfind("*&", 0) == 0) {
            d.marker = a;
        } else if (IsFilled(*a)) {
            d.parts.push_back(a);
        } else if (IsOpenLine(*a)) {
            d.lines.push_back(a);
        } else if (a->segments.size() == 5 && !a->closed) {
            d.outline = a;
        } else if (a->closed && a->segments.size() == 4) {
            d.square = a;
        }
    }
    std::sort(d.parts.begin(), d.parts.end(), [](const host::Art* a, const host::Art* b) { return Low(*a) < Low(*b); });
    std::sort(d.lines.begin(), d.lines.end(), [](const host::Art* a, const host::Art* b) { return Low(*a) < Low(*b); });
    return d;
}

class Bars : public BuilderTest {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        p = Linear(3);
    }
    void Draw(int16_t type, const std::vector<Row>& rows) {
        Open(std::make_unique<host::Document>());
        table = MakeTable(rows);
        p.diagramType = type;
        ASSERT_EQ(Run(), kNoErr);
    }
    const host::Art* Group(const std::string& name) {
        for (host::Art* a : Children(*Container()))
            if (a->name == name) return a;
        return nullptr;
    }
    const host::Art* Legend() { return Group("Legende"); }
    std::size_t GroupCount() { return Container()->children.size(); }
    // The location's page point with the plain mapping: 1 data unit = 1 mm.
    static Pt Page(double x, double y) { return {x * kK, y * kK}; }
    Color Swatch(int j) { return doc().swatches[static_cast<std::size_t>(p.colour + j + 2)].color; }

    // Parameters: linear sizes 0.1 mm per unit, an 8 pt bar, outlines from
    // 0.2 to 1 pt.
    static DiagramParameters Linear(int16_t type) {
        DiagramParameters q = PlainParameters(type);
        q.root = 1.0;
        q.barWidth = 8.0;
        q.outlineMin = 0.2;
        q.outlineMax = 1.0;
        return q;
    }
};

// The box's outline and parts measured against width, height and the values;
// the parts are the values' shares of the outline's height, and the colour of
// each is the swatch of its value index.
void ExpectStack(const Drawn& d, Pt corner, double width, double height, const std::vector<double>& values,
                 const std::vector<int>& indexes, const std::vector<Color>& colours) {
    ASSERT_NE(d.outline, nullptr);
    const auto& o = d.outline->segments;
    EXPECT_NEAR(o[0].anchor.x, corner.x, 1e-3);
    EXPECT_NEAR(o[0].anchor.y, corner.y, 1e-3);
    EXPECT_NEAR(o[1].anchor.x - o[0].anchor.x, width, 1e-3);
    EXPECT_NEAR(o[2].anchor.y - o[1].anchor.y, height, 1e-3);
    EXPECT_NEAR(o[3].anchor.x, corner.x, 1e-3);
    EXPECT_NEAR(o[4].anchor.x, corner.x, 1e-3);
    EXPECT_NEAR(o[4].anchor.y, corner.y - d.outline->style->stroke.width / 2.0, 1e-3) << "open, half a stroke below";

    ASSERT_EQ(d.parts.size(), values.size());
    double sum = 0.0;
    for (double v : values) sum += v;
    double bottom = corner.y;
    for (std::size_t j = 0; j < values.size(); ++j) {
        SCOPED_TRACE(j);
        const host::Art& part = *d.parts[j];
        EXPECT_TRUE(part.closed);
        EXPECT_EQ(part.segments.size(), 4u);
        EXPECT_EQ(part.style->strokePaint, 0);
        EXPECT_NEAR(Left(part), corner.x, 1e-3);
        EXPECT_NEAR(Right(part) - Left(part), width, 1e-3);
        EXPECT_NEAR(Low(part), bottom, 1e-3);
        EXPECT_NEAR(High(part) - Low(part), height * values[j] / sum, 1e-3);
        EXPECT_EQ(part.name, quenlor::WholeNumberText(values[j]));
        EXPECT_TRUE(SameColour(part.style->fill.color, colours[static_cast<std::size_t>(indexes[j])]));
        bottom = High(part);
    }
    EXPECT_NEAR(bottom, corner.y + height, 1e-3) << "the parts fill the outline";
}

TEST_F(Bars, ABarStandsCentredOnItsLocationAndIsCutByTheValues) {
    Draw(3, {{"Ort", 100, 50, {300, 100, 600}}, {"Klein", 10, 20, {20, 30}}});
    const std::vector<Color> colours{Swatch(0), Swatch(1), Swatch(2)};
    struct Case {
        const char* group;
        Pt at;
        double total;
        std::vector<double> values;
    };
    for (const Case& c : {Case{"Ort1000", Page(100, 50), 1000, {300, 100, 600}},
                          Case{"Klein50", Page(10, 20), 50, {20, 30}}}) {
        SCOPED_TRACE(c.group);
        const host::Art* group = Group(c.group);
        ASSERT_NE(group, nullptr);
        const Drawn d = Read(*group);
        // Width W centred on P, height k F T (root 1).
        ExpectStack(d, {c.at.x - 4.0, c.at.y}, 8.0, kK * 0.1 * c.total, c.values, {0, 1, 2}, colours);
        // A separator on the lower edge of every part but the lowest.
        ASSERT_EQ(d.lines.size(), c.values.size() - 1);
        for (std::size_t j = 0; j < d.lines.size(); ++j) {
            EXPECT_NEAR(Low(*d.lines[j]), Low(*d.parts[j + 1]), 1e-4);
            EXPECT_NEAR(Right(*d.lines[j]) - Left(*d.lines[j]), 8.0, 1e-4);
            EXPECT_FLOAT_EQ(d.lines[j]->style->stroke.width, static_cast<float>(p.subdivisionWidth));
        }
        // The marker on P itself; no label when labels are off.
        ASSERT_NE(d.marker, nullptr);
        EXPECT_NEAR(d.marker->segments[0].anchor.x, c.at.x, 1e-3);
        EXPECT_NEAR(d.marker->segments[0].anchor.y, c.at.y, 1e-3);
        EXPECT_EQ(d.label, nullptr);
    }
    // Outline widths from KonturMin at the smallest total to KonturMax at the largest.
    EXPECT_FLOAT_EQ(Read(*Group("Ort1000")).outline->style->stroke.width, 1.0f);
    EXPECT_FLOAT_EQ(Read(*Group("Klein50")).outline->style->stroke.width, 0.2f);
    const host::LogEntry entry = LastEntry();
    EXPECT_EQ(entry.title, "VRO: Einzelstaebe");
    EXPECT_EQ(entry.lines, (std::vector<std::string>{"Anzahl Diagramme: 2", "Anzahl Flaechen: 5"}));
}

// Thresholds are values compared as sizes (0.1 mm per unit, linear). Bars
// stack all values up to a total of 100 (10 mm); rectangles are 5 mm wide
// by their first value of 50 and stack the further ones, a line on every
// part's lower edge.
TEST_F(Bars, SmallPartsArePooledAndLowBoxesUndivided) {
    struct Case {
        int16_t type;
        const char* what;
        std::vector<double> values;
        double t2, t3;
        std::vector<double> parts;  // bottom up, after the spread
        std::vector<int> indexes;   // their colours' value indexes
        std::size_t lines;
    };
    const std::vector<Case> cases{
        {3, "all parts", {60, 30, 10}, 0, 0, {60, 30, 10}, {0, 1, 2}, 2},
        // The part of 10 is below T3 = 15: its amount is spread 60 : 30.
        {3, "one pooled", {60, 30, 10}, 0, 15, {60 + 10 * 60.0 / 90, 30 + 10 * 30.0 / 90}, {0, 1}, 1},
        // Only the largest reaches T3: one part carrying the total.
        {3, "one left", {60, 30, 10}, 0, 40, {100}, {0}, 0},
        // Below T2: undivided, at the largest value's index and colour.
        {3, "below T2", {20, 50, 30}, 150, 0, {100}, {1}, 0},
        // Equal largest values: the first one.
        {3, "tie", {40, 40, 20}, 150, 0, {100}, {0}, 0},
        // The lowest value pooled: the separator of the next stays on the bottom.
        {3, "lowest pooled", {5, 50, 45}, 0, 10, {50 + 5 * 50.0 / 95, 45 + 5 * 45.0 / 95}, {1, 2}, 2},
        {9, "pooled", {50, 60, 35, 5}, 0, 10, {60 + 5 * 60.0 / 95, 35 + 5 * 35.0 / 95}, {0, 1}, 2},
        {9, "below T2", {50, 30, 45, 25}, 200, 0, {100}, {1}, 0},
        {9, "tie", {50, 40, 40, 20}, 200, 0, {100}, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " type " + std::to_string(c.type));
        p = Linear(c.type);
        p.threshold2 = c.t2;
        p.threshold3 = c.t3;
        Draw(c.type, {{"Ort", 10, 10, c.values}});
        const host::Art* group = Group(c.type == 3 ? "Ort100" : "Ort150");
        ASSERT_NE(group, nullptr);
        const Drawn d = Read(*group);
        const double width = c.type == 3 ? 8.0 : kK * 5.0;
        ExpectStack(d, {Page(10, 10).x - width / 2.0, Page(10, 10).y}, width, kK * 10.0, c.parts, c.indexes,
                    {Swatch(0), Swatch(1), Swatch(2)});
        EXPECT_EQ(d.lines.size(), c.lines);
    }
}

TEST_F(Bars, OneValuePerLocationGivesWholeBars) {
    Draw(3, {{"A", 0, 0, {40}}, {"B", 30, 0, {70}}});
    for (const char* name : {"A40", "B70"}) {
        const Drawn d = Read(*Group(name));
        EXPECT_EQ(d.parts.size(), 1u);
        EXPECT_TRUE(d.lines.empty());
    }
}

// Below T1 a location is left out, or with "VRO_Einheitssignatur" gets the
// square of half side 0.33 x T1 x k around P, named with a colon; its marker
// lies on P and its label 12 points below the square's corner.
TEST_F(Bars, ReplacementSquaresForLocationsBelowTheDiagramThreshold) {
    for (const int16_t type : {3, 4, 9}) {
        SCOPED_TRACE(type);
        p = Linear(type);
        p.threshold1 = 50;  // 5 mm
        p.labels = 1;
        Draw(type, {{"Gross", 100, 100, {300, 900}}, {"Ort", 20, 30, {10, 14.9}}});
        EXPECT_EQ(GroupCount(), type == 9 ? 1u : 2u) << "the large diagram and the legend of bars and squares";
        EXPECT_EQ(LastEntry().lines.front(), "Anzahl Diagramme: 1");

        p.unitSign = 1;
        Draw(type, {{"Gross", 100, 100, {300, 900}}, {"Ort", 20, 30, {10, 14.9}}});
        const host::Art* group = Group("Ort:24");
        ASSERT_NE(group, nullptr);
        const Drawn d = Read(*group);
        ASSERT_NE(d.square, nullptr);
        EXPECT_TRUE(d.parts.empty());
        const double h = 0.33 * 5.0 * kK;
        const Pt at = Page(20, 30);
        EXPECT_NEAR(Left(*d.square), at.x - h, 1e-3);
        EXPECT_NEAR(Right(*d.square), at.x + h, 1e-3);
        EXPECT_NEAR(Low(*d.square), at.y - h, 1e-3);
        EXPECT_NEAR(High(*d.square), at.y + h, 1e-3);
        EXPECT_FLOAT_EQ(d.square->style->stroke.width, static_cast<float>(p.outlineMin));
        ASSERT_NE(d.marker, nullptr);
        EXPECT_NEAR(d.marker->segments[0].anchor.x, at.x, 1e-3);
        EXPECT_NEAR(d.marker->segments[0].anchor.y, at.y, 1e-3);
        EXPECT_EQ(d.marker->name, "*&10002");
        ASSERT_NE(d.label, nullptr);
        EXPECT_NEAR(d.label->text->anchor.x, at.x - h, 1e-3);
        EXPECT_NEAR(d.label->text->anchor.y, at.y - h - 12.0, 1e-3);
        EXPECT_EQ(d.label->text->contents, "Ort");
        EXPECT_EQ(LastEntry().lines.front(), "Anzahl Diagramme: 2");
    }
}

// Labels 12 points below the box's lower left corner, markers on P.
TEST_F(Bars, LabelsStandBelowTheBoxAndMarkersOnTheLocation) {
    for (const int16_t type : {3, 4, 9}) {
        SCOPED_TRACE(type);
        p = Linear(type);
        p.labels = 1;
        Draw(type, {{"Ort", 40, 60, {400, 834.9}}});
        const host::Art* group = Group("Ort1234");
        ASSERT_NE(group, nullptr);
        const Drawn d = Read(*group);
        ASSERT_NE(d.outline, nullptr);
        ASSERT_NE(d.label, nullptr);
        EXPECT_EQ(d.label->text->contents, "Ort");
        EXPECT_NEAR(d.label->text->anchor.x, d.outline->segments[0].anchor.x, 1e-3);
        EXPECT_NEAR(d.label->text->anchor.y, d.outline->segments[0].anchor.y - 12.0, 1e-3);
        ASSERT_NE(d.marker, nullptr);
        EXPECT_EQ(d.marker->name, "*&10001");
        EXPECT_NEAR(d.marker->segments[0].anchor.x, Page(40, 60).x, 1e-3);
        EXPECT_NEAR(d.marker->segments[0].anchor.y, Page(40, 60).y, 1e-3);
        // The box is centred on the marker.
        EXPECT_NEAR((Left(*d.outline) + Right(*d.outline)) / 2.0, Page(40, 60).x, 1e-3);
    }
}

// Squares: width k S(T) (S with root 2: the area follows T), height the
// ratio times the width, bands by the values.
TEST_F(Bars, SquaresTakeTheirWidthFromTheTotalAndTheirHeightFromTheRatio) {
    struct Case {
        double ratio;  // in the block
        double used;   // by the builder
    };
    for (const Case& c : {Case{1.0, 1.0}, Case{2.5, 2.5}, Case{0.0, 0.1}, Case{-3.0, 0.1}, Case{50.0, 20.0},
                          Case{std::nan(""), 0.1}}) {
        SCOPED_TRACE(c.ratio);
        p = PlainParameters(4);
        p.aspectRatio = c.ratio;
        Draw(4, {{"Ort", 50, 50, {100, 300, 500}}, {"Klein", 0, 0, {100}}});
        const double width = kK * 0.1 * std::sqrt(900.0);
        const Drawn d = Read(*Group("Ort900"));
        ExpectStack(d, {Page(50, 50).x - width / 2.0, Page(50, 50).y}, width, width * c.used, {100, 300, 500},
                    {0, 1, 2}, {Swatch(0), Swatch(1), Swatch(2)});
        ASSERT_EQ(d.lines.size(), 2u);
        EXPECT_TRUE(std::isfinite(d.outline->style->stroke.width));
    }
}

TEST_F(Bars, RectanglesTakeTheirSidesFromTheFirstValueAndTheRest) {
    // The worked example: (4, 1, 3) with all thresholds 0: width and height
    // S(4), two parts 1 : 3, the value 1 at the bottom in the first colour,
    // a line on each part's lower edge.
    p = PlainParameters(9);
    Draw(9, {{"Ort", 20, 20, {4, 1, 3}}, {"Breit", 60, 20, {25, 2, 0, 7}}});
    const double side = kK * 0.1 * 2.0;
    Drawn d = Read(*Group("Ort8"));
    ExpectStack(d, {Page(20, 20).x - side / 2.0, Page(20, 20).y}, side, side, {1, 3}, {0, 1}, {Swatch(0), Swatch(1)});
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_NEAR(Low(*d.lines[0]), Page(20, 20).y, 1e-4);
    EXPECT_NEAR(Low(*d.lines[1]), Low(*d.parts[1]), 1e-4);
    // Width S(25), height S(9); the empty value takes no place but keeps the colours.
    d = Read(*Group("Breit34"));
    ExpectStack(d, {Page(60, 20).x - kK * 0.5 / 2.0, Page(60, 20).y}, kK * 0.5, kK * 0.3, {2, 7}, {0, 2},
                {Swatch(0), Swatch(1), Swatch(2)});
    EXPECT_EQ(LastEntry().title, "VRO: Rechtecke");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Diagramme: 2", "Anzahl Flaechen: 4"}));
    EXPECT_EQ(Legend(), nullptr) << "rectangles have no legend";
}

// No rectangle without width (b > T4 fails even at 0) or without further
// values; a width at or below T4 neither.
TEST_F(Bars, RectanglesNeedAWidthAboveTheThreshold) {
    p = PlainParameters(9);
    Draw(9, {{"Null", 10, 10, {0, 5, 3}}, {"Ort", 40, 10, {4, 1, 3}}});
    EXPECT_EQ(GroupCount(), 1u);
    EXPECT_NE(Group("Ort8"), nullptr);
    p.threshold4 = 4;
    Draw(9, {{"Null", 10, 10, {0, 5, 3}}, {"Ort", 40, 10, {4, 1, 3}}});
    EXPECT_EQ(GroupCount(), 0u);
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Diagramme: 0", "Anzahl Flaechen: 0"}));
    p.threshold4 = 0;
    p.unitSign = 1;
    Draw(9, {{"Einzeln", 10, 10, {7}}, {"Auch", 40, 10, {3}}});
    EXPECT_EQ(GroupCount(), 2u) << "only replacement squares";
    EXPECT_NE(Group("Einzeln:7"), nullptr);
}

// The legend: a frame of the largest bar at the bar width (squares: the
// largest square), (Lmax + 10) mm left of the leftmost diagram on the highest
// diagram's foot, with a tick at k x S(value) for each scale value.
TEST_F(Bars, LegendTicksStandAtTheSizesOfTheirValues) {
    struct Case {
        int16_t type;
        double factor;
        std::vector<Row> rows;
        std::vector<std::string> ticks;
    };
    const std::vector<Case> cases{
        {3, 1.0, {{"A", 0, 0, {200, 150}}, {"B", 100, 30, {20}}},
         {"20", "50", "100", "150", "200", "250", "300", "350"}},
        {4, 0.5, {{"A", 0, 0, {1000, 500}}, {"B", 100, 30, {60, 40}}},
         {"100", "250", "500", "750", "1000", "1250", "1500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        p = PlainParameters(c.type);
        p.root = 2.0;
        p.factor = c.factor;
        p.barWidth = 8.0;
        p.outlineMin = 0.2;
        p.outlineMax = 1.0;
        p.labels = 1;
        Draw(c.type, c.rows);
        const host::Art* legend = Legend();
        ASSERT_NE(legend, nullptr);
        const double lmax = c.factor * std::sqrt(table->header().values[quenlor::kHeaderLargestTotal]);
        const double width = c.type == 3 ? 8.0 : kK * lmax;
        // The leftmost corner is A's, the highest foot B's.
        const double leftmost = c.type == 3 ? -4.0 : -kK * lmax / 2.0;
        const double lx = leftmost - (lmax + 10.0) * kK;
        const double ly = Page(100, 30).y;

        const host::Art* frame = nullptr;
        std::vector<const host::Art*> ticks;
        std::vector<std::string> texts;
        for (const host::Art* a : Children(*legend)) {
            if (a->type == kTextFrameArt)
                texts.push_back(a->text->contents);
            else if (a->segments.size() == 5)
                frame = a;
            else
                ticks.push_back(a);
        }
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->closed);
        EXPECT_NEAR(frame->segments[0].anchor.x, lx, 1e-3);
        EXPECT_NEAR(frame->segments[0].anchor.y, ly, 1e-3);
        EXPECT_NEAR(frame->segments[2].anchor.x - lx, width, 1e-3);
        EXPECT_NEAR(frame->segments[2].anchor.y - ly, kK * lmax, 1e-3);
        EXPECT_NEAR(frame->segments[4].anchor.y, ly - 0.2 / 2.0, 1e-3) << "the last drawn box's stroke, B's";

        std::reverse(ticks.begin(), ticks.end());  // inside on top: the first made is the last child
        std::reverse(texts.begin(), texts.end());
        ASSERT_EQ(ticks.size(), c.ticks.size());
        EXPECT_EQ(texts, c.ticks);
        for (std::size_t e = 0; e < ticks.size(); ++e) {
            SCOPED_TRACE(c.ticks[e]);
            EXPECT_EQ(ticks[e]->name, c.ticks[e]);
            EXPECT_FALSE(ticks[e]->closed);
            const double y = ly + kK * c.factor * std::sqrt(std::stod(c.ticks[e]));
            EXPECT_NEAR(ticks[e]->segments[0].anchor.y, y, 1e-3);
            EXPECT_NEAR(ticks[e]->segments[0].anchor.x, lx, 1e-3);
            EXPECT_NEAR(ticks[e]->segments[1].anchor.x - lx, width, 1e-3);
        }
    }
}

// Without any diagram no legend, but the entry; with replacement squares
// only, the legend stands at their centres and the frame's fifth point uses
// "VRO_KonturMin".
TEST_F(Bars, LegendWithoutBoxes) {
    for (const int16_t type : {3, 4}) {
        SCOPED_TRACE(type);
        p = Linear(type);
        p.threshold1 = 1e6;
        Draw(type, {{"A", 0, 0, {20, 30}}, {"B", 10, 10, {5}}});
        EXPECT_EQ(GroupCount(), 0u);
        EXPECT_EQ(LastEntry().lines.front(), "Anzahl Diagramme: 0");

        p.unitSign = 1;
        Draw(type, {{"A", 0, 0, {20, 30}}, {"B", 10, 10, {5}}});
        const host::Art* legend = Legend();
        ASSERT_NE(legend, nullptr);
        const host::Art* frame = Children(*legend).back();
        ASSERT_EQ(frame->segments.size(), 5u);
        const double lmax = 0.1 * 50.0;
        EXPECT_NEAR(frame->segments[0].anchor.x, Page(0, 0).x - (lmax + 10.0) * kK, 1e-3);
        EXPECT_NEAR(frame->segments[0].anchor.y, Page(10, 10).y, 1e-3);
        EXPECT_NEAR(frame->segments[4].anchor.y, Page(10, 10).y - p.outlineMin / 2.0, 1e-3);
    }
}

// Work data sized from the table: 150 values per location all drawn.
TEST_F(Bars, MoreThanAHundredValues) {
    std::vector<double> values(150, 2.0);
    for (const int16_t type : {3, 4, 9}) {
        SCOPED_TRACE(type);
        p = PlainParameters(type);
        Draw(type, {{"Viele", 10, 10, values}});
        ASSERT_EQ(GroupCount(), type == 9 ? 1u : 2u);
        const host::Art* group = Group("Viele300");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(Read(*group).parts.size(), type == 9 ? 149u : 150u);
    }
}

// Group names keep the whole name and the whole number, also beyond 32 bits.
TEST_F(Bars, LongNamesAndLargeTotalsStayWhole) {
    const std::string name(255, 'n');
    for (const int16_t type : {3, 4, 9}) {
        SCOPED_TRACE(type);
        p = PlainParameters(type);
        p.threshold1 = 4e9;  // only the replacement square for the small one
        p.unitSign = 1;
        Draw(type, {{name, 10, 10, {1e9, 5e9}}, {name, 20, 20, {1, 2}}});
        EXPECT_NE(Group(name + "6000000000"), nullptr);
        EXPECT_NE(Group(name + ":3"), nullptr);
    }
}

// A host error ends the run with its code and leaves no entry.
TEST_F(Bars, AHostErrorEndsTheRunWithItsCode) {
    const ErrorCode code = SDK_FOURCC('T', 'E', 'S', 'T');
    for (const char* function : {"NewArt", "SetArtName", "SetPathStyle", "SetPathSegments", "SetPathClosed",
                                 "NewPointText"}) {
        for (const int16_t type : {3, 4, 9}) {
            SCOPED_TRACE(std::string(function) + " type " + std::to_string(type));
            Open(std::make_unique<host::Document>());
            table = MakeTable({{"A", 0, 0, {20, 30, 40}}, {"B", 10, 10, {5, 6}}, {"C", 20, 20, {7, 8}}});
            p = Linear(type);
            p.labels = 1;
            host.failSuiteCall(function, 3, code);
            EXPECT_EQ(Run(), code);
            EXPECT_TRUE(host::readMessageLog(*doc().dictionary).empty());
            host.failSuiteCall(function, 0, kNoErr);
        }
    }
}

}  // namespace
