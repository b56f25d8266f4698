// Bar rows in-process, checked from the output paths: where each bar starts,
// its height, its parts filling it, hanging bars, colours, the turn about
// the location, the base line, trimming of whole bars, replacement squares,
// markers on the location's point, the legend's scale and the entries.
#include "diagram_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace diagramtest;
using quenlor::DiagramParameters;

class BarRows : public BuilderTest {
protected:
    void SetUp() override { Fresh(6); }
    // A new document with twelve distinct swatches from index 2 on, and a
    // plain block for the type: sizes of 1 mm per value, bars 10 points
    // wide, 2 apart, in groups of 2 with 5 points between the groups.
    void Fresh(int16_t type) {
        Open(std::make_unique<host::Document>());
        doc().swatches.resize(2);
        for (int i = 0; i < 12; ++i) {
            host::Swatch swatch;
            swatch.name = "S" + std::to_string(i + 2);
            swatch.color.kind = kProcessColor;
            swatch.color.cmyk = CMYKColor{static_cast<float>(i) / 16.0f, 0.5f, 0.0f, 0.0f};
            doc().swatches.push_back(swatch);
        }
        p = PlainParameters(type);
        p.root = 1.0;
        p.factor = 1.0;
        p.barWidth = 10.0;
        p.barSpacing = 2.0;
        p.groups = 1;
        p.barsPerGroup = 2;
        p.groupSpacing = 5.0;
        p.baseLine = 0;
        p.partsPerDiagram = 4;
        p.valuesPerPart = 2;
        p.alignment = 1;
        p.colourAssignment = 1;
    }
};

// The pieces of one bar group, in the order they were made.
struct Bar {
    std::string name;
    std::vector<host::Art*> fills;
    std::vector<host::Art*> outlines;
    std::vector<host::Art*> separators;
};

std::vector<Bar> BarsOf(const host::Art& diagram) {
    std::vector<Bar> bars;
    for (host::Art* a : Children(diagram)) {
        if (a->type != kGroupArt) continue;
        Bar bar{a->name, {}, {}, {}};
        for (host::Art* c : Children(*a)) {
            if (IsFilled(*c))
                bar.fills.push_back(c);
            else if (c->closed)
                bar.outlines.push_back(c);
            else
                bar.separators.push_back(c);
        }
        bars.push_back(bar);
    }
    return bars;
}

const host::Art* Marker(const host::Art& diagram) {
    for (host::Art* a : Children(diagram))
        if (a->name.rfind("*&", 0) == 0) return a;
    return nullptr;
}

const host::Art* BaseLine(const host::Art& diagram) {
    for (host::Art* a : Children(diagram))
        if (a->type == kPathArt && IsOpenLine(*a)) return a;
    return nullptr;
}

// The index of a colour among the document's swatches.
int SwatchOf(const host::Document& document, const Color& colour) {
    for (std::size_t i = 0; i < document.swatches.size(); ++i)
        if (SameColour(document.swatches[i].color, colour)) return static_cast<int>(i);
    return -1;
}

bool Near(float a, double b) {
    return std::fabs(a - b) < 1e-3;
}

// A box's corners in the builder's order: foot left, foot right, top right,
// top left.
void ExpectBox(const host::Art& art, double x, double y, double width, double height) {
    ASSERT_EQ(art.segments.size(), 4u);
    const double xs[4] = {x, x + width, x + width, x};
    const double ys[4] = {y, y, y + height, y + height};
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(art.segments[c].anchor.x, xs[c], 2e-3) << art.name << " corner " << c;
        EXPECT_NEAR(art.segments[c].anchor.y, ys[c], 2e-3) << art.name << " corner " << c;
    }
    EXPECT_TRUE(art.closed);
}

// Four bars of two values in groups of two: the bars start at x0, x0 + 12,
// x0 + 29, x0 + 41, where x0 is the location's point shifted by the
// alignment (D = 53.5); each is k x S(sum) tall, its parts stacked from
// the foot by their values; the marker stays on the location's point.
TEST_F(BarRows, SubdividedBarsStandSideBySideInTheirGroups) {
    const std::vector<std::vector<double>> bars{{3, 1}, {6, 2}, {1, 1}, {5, 5}};
    std::vector<double> values;
    for (const auto& b : bars) values.insert(values.end(), b.begin(), b.end());
    struct Case {
        int16_t alignment;
        double shift;
    };
    for (const Case c : {Case{1, 0.0}, Case{2, -26.75}, Case{3, -53.5}}) {
        SCOPED_TRACE(c.alignment);
        Fresh(6);
        p.alignment = c.alignment;
        table = MakeTable({{"Ort", 100, 50, values}});
        ASSERT_EQ(Run(), kNoErr);
        host::Art* diagram = Group("Ort:      24");
        ASSERT_NE(diagram, nullptr);
        const double px = static_cast<float>(100 * kK), py = static_cast<float>(50 * kK);
        const double x0 = px + c.shift;
        const std::vector<Bar> drawn = BarsOf(*diagram);
        ASSERT_EQ(drawn.size(), 4u);
        const double starts[4] = {0, 12, 29, 41};
        for (std::size_t j = 0; j < 4; ++j) {
            SCOPED_TRACE(j);
            const Bar& bar = drawn[j];
            const double sum = bars[j][0] + bars[j][1];
            ASSERT_EQ(bar.outlines.size(), 1u);
            ExpectBox(*bar.outlines[0], x0 + starts[j], py, 10, kK * sum);
            ASSERT_EQ(bar.fills.size(), 2u);
            ExpectBox(*bar.fills[0], x0 + starts[j], py, 10, kK * bars[j][0]);
            ExpectBox(*bar.fills[1], x0 + starts[j], py + kK * bars[j][0], 10, kK * bars[j][1]);
            EXPECT_EQ(bar.fills[1]->name, " " + quenlor::WholeNumberText(bars[j][1]));
            ASSERT_EQ(bar.separators.size(), 1u);
            EXPECT_TRUE(Near(bar.separators[0]->segments[0].anchor.y, py + kK * bars[j][0]));
        }
        const host::Art* marker = Marker(*diagram);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->segments[0].anchor.x, static_cast<float>(px));
        EXPECT_EQ(marker->segments[0].anchor.y, static_cast<float>(py));
    }
    EXPECT_EQ(LastEntry().title, "VRO: Stabreihen, unterteilt");
    EXPECT_EQ(LastEntry().lines,
              (std::vector<std::string>{"Anzahl Diagramme: 1", "Anzahl Staebe: 4", "Anzahl Flaechen: 8"}));
}

// Pooling and undivided bars, with the thresholds as sizes (1 mm per value):
// the pooled amount is spread over the parts left, in proportion, so that
// they fill the outline; a hanging bar's parts fill its outline downwards.
TEST_F(BarRows, PooledPartsFillTheOutlineUpwardsAndDownwards) {
    struct Case {
        std::vector<double> values;  // one bar
        double t2, t3;
        std::vector<double> parts;
    };
    const std::vector<Case> cases{
        {{50, 45, 5}, 0, 6, {50 * 100 / 95.0, 45 * 100 / 95.0}},
        {{-50, -45, -5}, 0, 6, {-50 * 100 / 95.0, -45 * 100 / 95.0}},
        {{50, 45, 5}, 0, 0, {50, 45, 5}},
        {{-30, -60, -10}, 0, 40, {-100}},  // only one part left: undivided
        {{30, 60, 10}, 150, 0, {100}},     // below the subdivision threshold
        {{-30, -60, -10}, 150, 0, {-100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        Fresh(6);
        p.partsPerDiagram = 1;
        p.valuesPerPart = static_cast<int16_t>(c.values.size());
        p.threshold2 = c.t2;
        p.threshold3 = c.t3;
        table = MakeTable({{"Ort", 100, 50, c.values}});
        ASSERT_EQ(Run(), kNoErr);
        const host::Art* diagram = Children(*Container()).back();
        const std::vector<Bar> drawn = BarsOf(*diagram);
        ASSERT_EQ(drawn.size(), 1u);
        const Bar& bar = drawn[0];
        const double py = static_cast<float>(50 * kK);
        const double e = c.values[0] < 0 ? -1 : 1;
        ExpectBox(*bar.outlines[0], static_cast<float>(100 * kK), py, 10, kK * 100 * e);
        ASSERT_EQ(bar.fills.size(), c.parts.size());
        double y = py;
        for (std::size_t u = 0; u < c.parts.size(); ++u) {
            ExpectBox(*bar.fills[u], static_cast<float>(100 * kK), y, 10, kK * c.parts[u]);
            EXPECT_EQ(bar.fills[u]->name, " " + quenlor::WholeNumberText(c.parts[u]));
            y += kK * c.parts[u];
        }
        EXPECT_NEAR(y, py + kK * 100 * e, 2e-3) << "the parts fill the outline";
        EXPECT_EQ(bar.separators.size(), c.parts.size() - 1);
    }
}

// Swatch numbers with "VRO_Color" 0, four bars of two values in groups of
// two: per bar 2, 3 everywhere; per group 2, 3 and 4, 5 by the place in the
// group; per diagram 2 + 2j, 3 + 2j; without groups "per group" is per bar.
// Whole bars take one colour each: 2; 2, 3, 2, 3; 2, 3, 4, 5.
TEST_F(BarRows, ColoursPerBarGroupAndDiagram) {
    struct Case {
        int16_t type;
        int16_t assignment;
        int16_t groups;
        std::vector<std::vector<int>> swatches;  // per bar, per part
    };
    const std::vector<Case> cases{
        {6, 1, 1, {{2, 3}, {2, 3}, {2, 3}, {2, 3}}},
        {6, 2, 1, {{2, 3}, {4, 5}, {2, 3}, {4, 5}}},
        {6, 3, 1, {{2, 3}, {4, 5}, {6, 7}, {8, 9}}},
        {6, 2, 0, {{2, 3}, {2, 3}, {2, 3}, {2, 3}}},
        {7, 1, 1, {{2}, {2}, {2}, {2}}},
        {7, 2, 1, {{2}, {3}, {2}, {3}}},
        {7, 3, 1, {{2}, {3}, {4}, {5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.assignment << " groups " << c.groups);
        Fresh(c.type);
        p.colourAssignment = c.assignment;
        p.groups = c.groups;
        table = MakeTable({{"Ort", 100, 50, {3, 1, 6, 2, 1, 1, 5, 5}}});
        ASSERT_EQ(Run(), kNoErr);
        const std::vector<Bar> drawn = BarsOf(*Children(*Container()).back());
        ASSERT_EQ(drawn.size(), 4u);
        for (std::size_t j = 0; j < 4; ++j) {
            std::vector<int> got;
            for (const host::Art* f : drawn[j].fills) got.push_back(SwatchOf(doc(), f->style->fill.color));
            EXPECT_EQ(got, c.swatches[j]) << "bar " << j;
        }
    }
}

// Turned by 90 degrees, every corner (dx, dy) about the centre becomes
// (-dy, dx): the centre is the location's x on the base line's height
// (2 points below the row's foot for subdivided bars, on it for whole
// bars); the marker and the label stay where they were.
TEST_F(BarRows, ATurnBy90DegreesTurnsTheRowAboutTheLocation) {
    for (const int16_t type : {int16_t{6}, int16_t{7}}) {
        SCOPED_TRACE(type);
        std::vector<std::vector<FloatPoint>> straight, turned;
        std::vector<FloatPoint> fixed[2];
        for (const double rotation : {0.0, 90.0}) {
            Fresh(type);
            p.rotation = rotation;
            p.alignment = 2;
            p.baseLine = 1;
            p.baseLineDistance = 2.0;
            p.baseLineExtension = 3.0;
            p.labels = 1;
            table = MakeTable({{"Ort", 100, 50, {3, 1, -6, -2, 1, 1, 5, 5}}});
            ASSERT_EQ(Run(), kNoErr);
            auto& paths = rotation == 0.0 ? straight : turned;
            for (const host::Art* a : Children(*Children(*Container()).back())) {
                if (a->name.rfind("*&", 0) == 0) {
                    fixed[rotation == 0.0 ? 0 : 1].push_back(a->segments[0].anchor);
                } else if (a->type == kTextFrameArt) {
                    fixed[rotation == 0.0 ? 0 : 1].push_back(a->text->anchor);
                } else if (a->type == kGroupArt) {
                    for (const host::Art* c : Children(*a)) {
                        paths.emplace_back();
                        for (const PathSegment& s : c->segments) paths.back().push_back(s.anchor);
                    }
                } else {
                    paths.emplace_back();
                    for (const PathSegment& s : a->segments) paths.back().push_back(s.anchor);
                }
            }
        }
        const double cx = static_cast<float>(100 * kK);
        const double cy = static_cast<float>(50 * kK) - (type == 6 ? 2.0 : 0.0);
        ASSERT_EQ(straight.size(), turned.size());
        ASSERT_GT(straight.size(), 8u);
        for (std::size_t i = 0; i < straight.size(); ++i) {
            ASSERT_EQ(straight[i].size(), turned[i].size());
            for (std::size_t k = 0; k < straight[i].size(); ++k) {
                const double dx = straight[i][k].x - cx, dy = straight[i][k].y - cy;
                EXPECT_NEAR(turned[i][k].x, cx - dy, 2e-3) << i << "/" << k;
                EXPECT_NEAR(turned[i][k].y, cy + dx, 2e-3) << i << "/" << k;
            }
        }
        ASSERT_EQ(fixed[0].size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(fixed[0][i].x, fixed[1][i].x);
            EXPECT_EQ(fixed[0][i].y, fixed[1][i].y);
        }
    }
}

// The base line: from BE + BW / 2 left of the first bar to BE + BW / 2
// right of the last one. Subdivided bars stand on it BD above the
// location's height; whole bars start BD above it (below it when
// negative) and it passes through the location's height. The label lies
// 12 points below the middle of the row's base line.
TEST_F(BarRows, TheBaseLineAndTheBarsFeet) {
    for (const int16_t type : {int16_t{6}, int16_t{7}}) {
        SCOPED_TRACE(type);
        Fresh(type);
        p.baseLine = 1;
        p.baseLineDistance = 2.0;
        p.baseLineExtension = 3.0;
        p.baseLineWidth = 1.0;
        p.labels = 1;
        p.partsPerDiagram = 2;
        p.valuesPerPart = 1;
        table = MakeTable({{"Ort", 100, 50, {4, -57.9}}});
        ASSERT_EQ(Run(), kNoErr);
        const host::Art* diagram = Children(*Container()).back();
        const double x0 = static_cast<float>(100 * kK), y0 = static_cast<float>(50 * kK);
        const host::Art* line = BaseLine(*diagram);
        ASSERT_NE(line, nullptr);
        const double base = type == 6 ? y0 - 2.0 : y0;
        EXPECT_NEAR(line->segments[0].anchor.x, x0 - 3.5, 2e-3);
        EXPECT_NEAR(line->segments[1].anchor.x, x0 + 12 + 10 + 3.5, 2e-3);
        EXPECT_NEAR(line->segments[0].anchor.y, base, 2e-3);
        EXPECT_NEAR(line->segments[1].anchor.y, base, 2e-3);
        EXPECT_EQ(line->style->stroke.width, 1.0f);

        const std::vector<Bar> drawn = BarsOf(*diagram);
        ASSERT_EQ(drawn.size(), 2u);
        const double up = type == 6 ? y0 : y0 + 2.0;
        const double down = type == 6 ? y0 : y0 - 2.0;
        ExpectBox(*drawn[0].outlines[0], x0, up, 10, 4 * kK);
        ExpectBox(*drawn[1].outlines[0], x0 + 12, down, 10, -57.9 * kK);
        EXPECT_EQ(drawn[1].name, "Stab2::   57");
        EXPECT_EQ(drawn[1].fills[0]->name, " -57");

        for (const host::Art* a : Children(*diagram))
            if (a->type == kTextFrameArt) {
                EXPECT_NEAR(a->text->anchor.x, x0 + (-3.0 + 12 + 10 + 3.0) / 2.0, 2e-3);
                EXPECT_NEAR(a->text->anchor.y, y0 - 12.0, 2e-3);
                EXPECT_EQ(a->text->contents, "Ort");
            }
    }
}

// Names: the diagram group takes the total right-aligned in eight places,
// a bar group "Stab", its number, two colons, three blanks and its sum.
TEST_F(BarRows, Names) {
    for (const int16_t type : {int16_t{6}, int16_t{7}}) {
        Fresh(type);
        p.partsPerDiagram = 2;
        p.valuesPerPart = 1;
        table = MakeTable({{"Ort", 100, 50, {1177, 57.9}}});
        ASSERT_EQ(Run(), kNoErr);
        host::Art* diagram = Group("Ort:    1234");
        ASSERT_NE(diagram, nullptr);
        const std::vector<Bar> drawn = BarsOf(*diagram);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].name, "Stab1::   1177");
        EXPECT_EQ(drawn[1].name, "Stab2::   57");
        EXPECT_EQ(drawn[1].fills[0]->name, " 57");
        EXPECT_EQ(Marker(*diagram)->name, "*&10001");
    }
}

// Trimming whole bars 10 mm at a time, 0.25 mm apart (1 mm per value, the
// bar 10 points wide, the next bar 2 points after the last piece). A rest
// at or below the threshold (0.5 mm) is dropped; a trimming height of 0 or
// below draws the bar whole.
TEST_F(BarRows, TrimmedBarsStandInPiecesSideBySide) {
    struct Case {
        double value;
        double trimHeight;  // mm
        std::vector<double> pieces;  // mm
    };
    const std::vector<Case> cases{
        {25, 10, {10, 10, 5}},
        {20, 10, {10, 10}},  // exactly twice: the rest is not cut again
        {10, 10, {10}},
        {9, 10, {9}},
        {20.3, 10, {10, 10}},  // a rest of 0.3 mm is dropped
        {-25, 10, {10, 10, 5}},
        {25, 0, {25}},
        {25, -3, {25}},
    };
    const double td = 0.25 * kK;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " by " << c.trimHeight);
        Fresh(7);
        p.trim = 1;
        p.trimHeight = c.trimHeight * kK;
        p.trimSpacing = td;
        p.threshold1 = 0.5;
        p.partsPerDiagram = 2;
        table = MakeTable({{"Ort", 100, 50, {c.value, 3}}});
        ASSERT_EQ(Run(), kNoErr);
        const host::Art* diagram = Children(*Container()).back();
        const std::vector<Bar> drawn = BarsOf(*diagram);
        ASSERT_EQ(drawn.size(), 2u);
        const double x0 = static_cast<float>(100 * kK), y0 = static_cast<float>(50 * kK);
        const double e = c.value < 0 ? -1 : 1;
        const Bar& bar = drawn[0];
        ASSERT_EQ(bar.fills.size(), c.pieces.size());
        ASSERT_EQ(bar.outlines.size(), c.pieces.size());
        for (std::size_t k = 0; k < c.pieces.size(); ++k) {
            ExpectBox(*bar.fills[k], x0 + k * (10 + td), y0, 10, kK * c.pieces[k] * e);
            ExpectBox(*bar.outlines[k], x0 + k * (10 + td), y0, 10, kK * c.pieces[k] * e);
        }
        // The next bar after the last piece's place, whether its rest was drawn or not.
        const double full = c.trimHeight > 0 ? std::floor(std::fabs(c.value) / c.trimHeight - 1e-9) : 0.0;
        ExpectBox(*drawn[1].fills[0], x0 + full * (10 + td) + 10 + 2, y0, 10, 3 * kK);
        EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Diagramme: 1", "Anzahl Staebe: 2"}));
    }
}

// A bar of 5,000 mm cut every millimetre: 1,000 full pieces, then the
// last piece takes the rest.
TEST_F(BarRows, ATrimmedBarHasAtMostAThousandFullPieces) {
    Fresh(7);
    p.trim = 1;
    p.trimHeight = 1 * kK;
    p.trimSpacing = 0;
    p.partsPerDiagram = 1;
    table = MakeTable({{"Ort", 100, 50, {5000}}});
    ASSERT_EQ(Run(), kNoErr);
    const std::vector<Bar> drawn = BarsOf(*Children(*Container()).back());
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].fills.size(), 1001u);
    const double x0 = static_cast<float>(100 * kK), y0 = static_cast<float>(50 * kK);
    ExpectBox(*drawn[0].fills[999], x0 + 999 * 10, y0, 10, kK);
    const FloatRect last = segmentsBounds(drawn[0].fills.back()->segments, drawn[0].fills.back()->closed);
    EXPECT_NEAR(last.left, x0 + 1000 * 10, 2e-3);
    EXPECT_NEAR(last.top - last.bottom, 4000 * kK, 0.05);
}

// Fills lie above their outlines, every piece named with the bar's value.
TEST_F(BarRows, WholeBarPiecesAreNamedAndOutlinedBelowTheFills) {
    Fresh(7);
    p.trim = 1;
    p.trimHeight = 10 * kK;
    p.partsPerDiagram = 1;
    table = MakeTable({{"Ort", 100, 50, {-25.9}}});
    ASSERT_EQ(Run(), kNoErr);
    const host::Art* diagram = Children(*Container()).back();
    const std::vector<host::Art*> pieces = Children(*Children(*diagram).front());
    ASSERT_EQ(pieces.size(), 6u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(IsFilled(*pieces[k]));
        EXPECT_EQ(pieces[k]->name, " -25");
        EXPECT_FALSE(IsFilled(*pieces[k + 3]));
        EXPECT_TRUE(pieces[k + 3]->name.empty());
    }
}

// Below the threshold every bar: nothing, or with the replacement sign a
// square of half side 0.33 x T1 x k around the location, its marker on the
// location, a label, no base line.
TEST_F(BarRows, ReplacementSquares) {
    for (const int16_t type : {int16_t{6}, int16_t{7}}) {
        SCOPED_TRACE(type);
        for (const int16_t sign : {int16_t{0}, int16_t{1}}) {
            Fresh(type);
            p.unitSign = sign;
            p.threshold1 = 20;  // 20 mm
            p.baseLine = 1;
            p.labels = 1;
            p.partsPerDiagram = 2;
            p.valuesPerPart = 1;
            table = MakeTable({{"Gross", 10, 10, {30, 40}}, {"Klein", 100, 50, {2, 3}}});
            ASSERT_EQ(Run(), kNoErr);
            const std::vector<std::string> lines = LastEntry().lines;
            EXPECT_EQ(lines[0], sign ? "Anzahl Diagramme: 2" : "Anzahl Diagramme: 1");
            EXPECT_EQ(lines[1], "Anzahl Staebe: 2");
            bool found = false;
            for (host::Art* a : Children(*Container())) {
                if (a->name != "Klein:5") continue;
                found = true;
                const std::vector<host::Art*> children = Children(*a);
                ASSERT_EQ(children.size(), 3u) << "label, square, marker";
                EXPECT_EQ(children[0]->type, kTextFrameArt);
                const double r = 0.33 * 20 * kK;
                const double px = static_cast<float>(100 * kK), py = static_cast<float>(50 * kK);
                ExpectBox(*children[1], px - r, py - r, 2 * r, 2 * r);
                EXPECT_EQ(children[1]->style->stroke.width, static_cast<float>(p.outlineMin));
                EXPECT_EQ(children[2]->name, "*&10002");
                EXPECT_EQ(children[2]->segments[0].anchor.x, static_cast<float>(px));
                EXPECT_EQ(children[2]->segments[0].anchor.y, static_cast<float>(py));
            }
            EXPECT_EQ(found, sign != 0);
        }
    }
}

// The legend's scale with root 2 and factor 1: smallest 20, largest 350
// gives ticks 20, 50, ..., 350; largest 360 adds 360 after 350. Hanging
// bars give the same scale from their magnitudes. The frame is the bar
// width wide and k x S(largest) tall, left of the leftmost row on the
// highest base line.
TEST_F(BarRows, LegendTicksOnARoundedScale) {
    const std::vector<std::string> to350{"20", "50", "100", "150", "200", "250", "300", "350"};
    std::vector<std::string> to360 = to350;
    to360.push_back("360");
    struct Case {
        int16_t type;
        double small, large;
        std::vector<std::string> ticks;
    };
    const std::vector<Case> cases{
        {6, 20, 350, to350}, {6, 20, 360, to360}, {6, -20, -350, to350}, {7, 20, 360, to360}, {7, -20, -360, to360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << ": " << c.small << " to " << c.large);
        Fresh(c.type);
        p.root = 2.0;
        p.partsPerDiagram = 1;
        p.valuesPerPart = 1;
        p.labels = 1;
        table = MakeTable({{"A", 100, 50, {c.large}}, {"B", 80, 70, {c.small}}});
        ASSERT_EQ(Run(), kNoErr);
        host::Art* legend = Group("Legende");
        ASSERT_NE(legend, nullptr);
        std::vector<std::string> ticks, texts;
        const host::Art* frame = nullptr;
        const double lmax = std::sqrt(std::fabs(c.large));
        const double lx = static_cast<float>(80 * kK) - (lmax + 10.0) * kK;
        const double ly = static_cast<float>(70 * kK);
        for (host::Art* a : Children(*legend)) {
            if (a->type == kTextFrameArt) texts.insert(texts.begin(), a->text->contents);
            if (a->type != kPathArt) continue;
            if (a->closed) {
                frame = a;
                continue;
            }
            ticks.insert(ticks.begin(), a->name);  // top first: the last made first
            const double value = std::stod(a->name);
            EXPECT_NEAR(a->segments[0].anchor.x, lx, 2e-3);
            EXPECT_NEAR(a->segments[1].anchor.x, lx + 10, 2e-3);
            EXPECT_NEAR(a->segments[0].anchor.y, ly + kK * std::sqrt(value), 2e-3) << a->name;
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(texts, c.ticks);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->segments.size(), 5u);
        EXPECT_NEAR(frame->segments[2].anchor.y, ly + kK * lmax, 2e-3);
        EXPECT_NEAR(frame->segments[4].anchor.y, ly - p.outlineMin / 2.0, 2e-3);
    }
}

// Nothing drawn: the legend's fifth point uses "VRO_KonturMin"; a block
// with a group size of 0 takes groups of 1; no locations, no legend; more
// than 100 values a bar are drawn whole.
TEST_F(BarRows, HandMadeBlocksDrawSoundDiagrams) {
    Fresh(6);
    p.threshold1 = 1e6;
    p.outlineMin = 0.7;
    table = MakeTable({{"Ort", 100, 50, {3, 1, 6, 2, 1, 1, 5, 5}}});
    ASSERT_EQ(Run(), kNoErr);
    const host::Art* frame = Children(*Group("Legende")).back();
    ASSERT_EQ(frame->segments.size(), 5u);
    EXPECT_NEAR(frame->segments[4].anchor.y, frame->segments[0].anchor.y - 0.35, 1e-4);
    EXPECT_EQ(LastEntry().lines,
              (std::vector<std::string>{"Anzahl Diagramme: 0", "Anzahl Staebe: 0", "Anzahl Flaechen: 0"}));

    for (const int16_t type : {int16_t{6}, int16_t{7}}) {
        Fresh(type);
        p.barsPerGroup = 0;
        table = MakeTable({{"Ort", 100, 50, {3, 1, 6, 2, 1, 1, 5, 5}}});
        ASSERT_EQ(Run(), kNoErr);
        const std::vector<Bar> drawn = BarsOf(*Children(*Container()).back());
        ASSERT_EQ(drawn.size(), 4u);
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(drawn[j].outlines[0]->segments[0].anchor.x, static_cast<float>(100 * kK) + 17.0 * j, 2e-3);
    }

    // A table without locations: no legend, the entry all the same.
    Fresh(7);
    table = MakeTable({});
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_TRUE(Container()->children.empty());
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Diagramme: 0", "Anzahl Staebe: 0"}));

    Fresh(6);
    p.partsPerDiagram = 2;
    p.valuesPerPart = 120;
    std::vector<double> values(240, 0.5);
    table = MakeTable({{"Viele", 100, 50, values}});
    ASSERT_EQ(Run(), kNoErr);
    const std::vector<Bar> drawn = BarsOf(*Children(*Container()).back());
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].fills.size(), 120u);
    EXPECT_NEAR(segmentsBounds(drawn[1].fills.back()->segments, drawn[1].fills.back()->closed).top, static_cast<float>(50 * kK) + 60 * kK, 2e-3);
}

}  // namespace
