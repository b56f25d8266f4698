// Sector diagrams in-process, checked from the output paths: where each
// sector starts and ends on the circle, its area against the value, the
// outline's radius, pooling, undivided circles, replacement circles, the
// legend and the entry.
#include "diagram_test_support.hpp"
#include "statistic_file.hpp"
#include "support.hpp"

#include <host/suites/handles.hpp>
#include <shell/suites.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace diagramtest;
using quenlor::DiagramParameters;

class Sectors : public BuilderTest {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        p = PlainParameters(1);
    }
    std::vector<host::Art*> Sectors_(const host::Art& group) {
        std::vector<host::Art*> sectors;
        for (host::Art* a : Children(group))
            if (IsFilled(*a)) sectors.push_back(a);
        return sectors;  // inside on bottom: in drawing order
    }
    int Lines(const host::Art& group) {
        int lines = 0;
        for (host::Art* a : Children(group)) lines += IsOpenLine(*a) ? 1 : 0;
        return lines;
    }
};

// Rotation r: sector j spans 2 pi v_j / T clockwise, from 12 o'clock plus r;
// the areas follow the values within the arc polygons' error.
TEST_F(Sectors, SectorsSpanTheirShareClockwiseFromTheTop) {
    for (const double rotation : {0.0, 30.0}) {
        SCOPED_TRACE(rotation);
        Open(std::make_unique<host::Document>());
        table = MakeTable({{"Ort", 100, 100, {3, 1}}, {"Gross", 20, 20, {500, 200, 300, 0, 1000}}});
        p.rotation = rotation;
        ASSERT_EQ(Run(), kNoErr);
        struct Case {
            const char* group;
            std::vector<double> values;
        };
        for (const Case& c : {Case{"Ort:4", {3, 1}}, Case{"Gross:2000", {500, 200, 300, 1000}}}) {
            host::Art* group = Group(c.group);
            ASSERT_NE(group, nullptr);
            double total = 0;
            for (double v : c.values) total += v;
            const std::vector<host::Art*> sectors = Sectors_(*group);
            ASSERT_EQ(sectors.size(), c.values.size());
            const Pt centre = At(sectors[0]->segments[0].anchor);
            double start = quenlor::kHalfPi + rotation * quenlor::kPi / 180.0;
            double areaSum = 0;
            std::vector<double> areas;
            for (std::size_t j = 0; j < sectors.size(); ++j) {
                const auto& s = sectors[j]->segments;
                EXPECT_EQ(sectors[j]->name, quenlor::WholeNumberText(c.values[j]));
                const double span = 2 * M_PI * c.values[j] / total;
                const double first = AngleOf(centre, At(s[1].anchor));
                const double last = AngleOf(centre, At(s.back().anchor));
                EXPECT_NEAR(std::remainder(first - start, 2 * M_PI), 0.0, 2e-4) << j;  // float anchors
                EXPECT_NEAR(std::remainder(last - (start - span), 2 * M_PI), 0.0, 2e-4) << j;
                start -= span;
                areas.push_back(ShoelaceArea(Outline(*sectors[j])));
                areaSum += areas.back();
            }
            for (std::size_t j = 0; j < sectors.size(); ++j)
                EXPECT_NEAR(areas[j] / areaSum, c.values[j] / total, 0.01) << j;
            // Outline radius k x F x T^(1/W).
            for (host::Art* a : Children(*group))
                if (a->closed && !IsFilled(*a)) {
                    EXPECT_NEAR(Distance(At(a->segments[0].anchor), centre), kK * 0.1 * std::sqrt(total), 1e-3);
                }
            // A separator at each sector's start but the first, and the closing one.
            EXPECT_EQ(Lines(*group), static_cast<int>(c.values.size()));
        }
    }
}

TEST_F(Sectors, ThePartsExamples) {
    struct Case {
        std::vector<double> values;
        double t2;  // subdivision threshold, as a value
        double t3;  // sector threshold, as a value
        std::vector<std::string> names;
        int lines;
    };
    // Total 100 gives S = 1 mm; a value's chord is 2 S sin(pi v / T); the
    // thresholds are values, compared as sizes 0.1 sqrt(t).
    const std::vector<Case> cases{
        {{3, 1}, 0, 0, {"3", "1"}, 2},
        // T3 = 0.1 mm: above the chords of 1 % (0.063 mm), below that of 98 % (0.126 mm).
        {{98, 1, 1}, 0, 1, {"100"}, 0},
        // T3 = 0.5 mm: only the chord of 5 % (0.313 mm) is below it.
        {{50, 45, 5}, 0, 25, {"52", "47"}, 2},
        // T2 = 1.22 mm above S: undivided.
        {{60, 40}, 150, 0, {"100"}, 0},
    };
    for (const Case& c : cases) {
        Open(std::make_unique<host::Document>());
        table = MakeTable({{"Ort", 10, 10, c.values}});
        p = PlainParameters(1);
        p.threshold2 = c.t2;
        p.threshold3 = c.t3;
        ASSERT_EQ(Run(), kNoErr);
        double total = 0;
        for (double v : c.values) total += v;
        host::Art* group = Group("Ort:" + quenlor::WholeNumberText(total));
        ASSERT_NE(group, nullptr);
        std::vector<std::string> names;
        for (host::Art* s : Sectors_(*group)) names.push_back(s->name);
        EXPECT_EQ(names, c.names) << c.values.size();
        EXPECT_EQ(Lines(*group), c.lines);
    }
}

TEST_F(Sectors, TheUndividedCircleTakesTheLargestValuesColour) {
    table = MakeTable({{"Ort", 10, 10, {10, 70, 20}}});
    p.threshold2 = 1e6;
    ASSERT_EQ(Run(), kNoErr);
    const std::vector<host::Art*> sectors = Sectors_(*Group("Ort:100"));
    ASSERT_EQ(sectors.size(), 1u);
    EXPECT_EQ(sectors[0]->name, "100");
    EXPECT_TRUE(SameColour(sectors[0]->style->fill.color, doc().swatches[3].color));
    // It covers the whole circle: first and last rim point at the top.
    const auto& s = sectors[0]->segments;
    EXPECT_NEAR(Distance(At(s[1].anchor), At(s.back().anchor)), 0.0, 1e-3);
}

TEST_F(Sectors, ReplacementCircleBelowTheDiagramThreshold) {
    table = MakeTable({{"Klein", 10, 10, {1, 3}}, {"Gross", 50, 50, {600, 300}}});
    p.threshold1 = 100;  // size 1 mm
    p.unitSign = 1;
    p.unitSignSize = 25;  // size 0.5 mm
    p.labels = 1;
    p.outlineMin = 0.3;
    ASSERT_EQ(Run(), kNoErr);
    host::Art* group = Group("Klein:4");
    ASSERT_NE(group, nullptr);
    const std::vector<host::Art*> children = Children(*group);
    int circles = 0;
    for (host::Art* a : children) {
        if (a->closed) {
            ++circles;
            EXPECT_TRUE(a->style->fillPaint && a->style->strokePaint);
            EXPECT_EQ(a->style->stroke.width, 0.3f);
            EXPECT_TRUE(SameColour(a->style->fill.color, doc().swatches[3].color));
            const FloatRect box = segmentsBounds(a->segments, a->closed);
            EXPECT_NEAR((box.right - box.left) / 2, 0.5 * kK, 1e-3);
        }
        if (a->name == "*&10002") {
            EXPECT_EQ(a->style->stroke.width, 0.3f) << "the marker of a replacement circle";
            EXPECT_EQ(a->segments[0].anchor.x, static_cast<float>(10 * kK));
        }
    }
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Diagramme: 2", "Anzahl Flaechen: 2"}));

    // Without the replacement sign nothing is drawn for it.
    Open(std::make_unique<host::Document>());
    p.unitSign = 0;
    ASSERT_EQ(Run(), kNoErr);
    for (host::Art* a : Children(*Container())) EXPECT_NE(a->name, "Klein:4");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Diagramme: 1", "Anzahl Flaechen: 2"}));
}

TEST_F(Sectors, LegendOfNestedCircles) {
    table = MakeTable({{"A", 10, 10, {4000}}, {"B", 30, 5, {100}}});
    p.labels = 1;
    ASSERT_EQ(Run(), kNoErr);
    host::Art* legend = Group("Legende");
    ASSERT_NE(legend, nullptr);
    std::vector<std::string> circles, texts;
    double bottom = 0;
    bool first = true;
    for (host::Art* a : Children(*legend)) {
        if (a->type == kTextFrameArt) texts.push_back(a->text->contents);
        if (a->type != kPathArt || !a->closed) continue;
        circles.push_back(a->name);
        const FloatRect box = segmentsBounds(a->segments, a->closed);
        if (first) bottom = box.bottom;
        first = false;
        EXPECT_NEAR(box.bottom, bottom, 1e-3) << "the circles stand on one line";
    }
    // Top first: the last made first.
    EXPECT_EQ(circles, (std::vector<std::string>{"100", "200", "500", "1000", "2000", "4000"}));
    EXPECT_EQ(texts, circles);
    // The legend lies left of the leftmost diagram and on the highest one's line.
    EXPECT_NEAR(bottom, 10 * kK, 1e-3);
}

TEST_F(Sectors, NothingDrawnGivesNoLegendButTheEntry) {
    table = MakeTable({{"A", 10, 10, {4}}, {"B", 30, 5, {1}}});
    p.threshold1 = 1e6;
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_TRUE(Container()->children.empty());
    EXPECT_EQ(LastEntry().title, "VRO: Kreissektoren");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Diagramme: 0", "Anzahl Flaechen: 0"}));
}

TEST_F(Sectors, MoreValuesThanTheOldWorkArraysHeld) {
    std::vector<double> values(250, 1.0);
    table = MakeTable({{"Viele", 10, 10, values}});
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(Sectors_(*Group("Viele:250")).size(), 250u);
}

}  // namespace

// The writer takes moved diagrams' positions from their markers: a group
// moved by (dx, dy) points moves its location by (dx, dy) / (k x scale).
TEST_F(Sectors, MovedDiagramsMoveTheirLocationsOnExport) {
    std::vector<Row> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back({"Ort" + std::to_string(i), 600.5f + 37.25f * i, 200.0f - 11.5f * i, {100.0 + i, 50.0}});
    table = MakeTable(rows);
    const std::vector<quenlor::LocationRecord> before(table->records.begin(), table->records.end());
    p.units = 2000.0;  // scale 2
    p.xOffset = 15.0;
    ASSERT_EQ(Run(), kNoErr);

    const struct {
        const char* group;
        float dx, dy;
    } moves[] = {{"Ort0:150", 10.0f, -4.0f}, {"Ort3:153", -7.5f, 3.25f}, {"Ort5:155", 100.0f, 0.0f}};
    for (const auto& m : moves) {
        host::Art* group = Group(m.group);
        ASSERT_NE(group, nullptr);
        const FloatMatrix shift{1, 0, 0, 1, m.dx, m.dy};
        ASSERT_EQ(sArt->TransformArt(host::toHandle(group), &shift), kNoErr);
    }
    for (host::Art* a : Children(*Container())) host::Document::setSelected(a, true);
    testsupport::TempDir dir;
    ASSERT_EQ(quenlor::WriteStatisticData(*table, dir.file("out.vro").c_str()), kNoErr);

    for (std::size_t i = 1; i < before.size(); ++i) {
        const quenlor::LocationRecord& now = table->records[i];
        double dx = 0, dy = 0;
        for (const auto& m : moves)
            if (std::string(m.group).rfind(std::string(now.name) + ":", 0) == 0) dx = m.dx, dy = m.dy;
        SCOPED_TRACE(now.name);
        EXPECT_NEAR(now.x, before[i].x + dx / (kK * 2.0), 1e-4);
        EXPECT_NEAR(now.y, before[i].y + dy / (kK * 2.0), 1e-4);
    }
}
