// Wing and subdivided wing diagrams in-process, checked from the output
// paths: wing angles and radii, areas against values, the Bézier arcs
// against their circle, total circles, the facing edges of subdivided wings,
// sub-sector angles and colours, replacement circles and legends.
#include "diagram_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace diagramtest;
using quenlor::DiagramParameters;

class Wings : public BuilderTest {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        p = PlainParameters(2);
    }
    void Fresh() { Open(std::make_unique<host::Document>()); }
    host::Art* Child(const host::Art& parent, const std::string& name) {
        for (host::Art* a : Children(parent))
            if (a->name == name) return a;
        ADD_FAILURE() << "no " << name;
        return nullptr;
    }
    std::vector<host::Art*> Filled(const host::Art& group) {
        std::vector<host::Art*> found;
        for (host::Art* a : Children(group))
            if (IsFilled(*a)) found.push_back(a);
        return found;
    }
    std::vector<host::Art*> Arcs(const host::Art& group) {
        std::vector<host::Art*> found;
        for (host::Art* a : Children(group))
            if (a->type == kPathArt && !a->closed && a->segments.size() == 3) found.push_back(a);
        return found;
    }
    std::vector<std::string> LastLines() { return host::readMessageLog(*doc().dictionary).back().lines; }
};

TEST_F(Wings, EqualAnglesRadiiByValueAndTheGap) {
    table = MakeTable({{"Ort", 10, 10, {400, 100, 0, 25}}});
    ASSERT_EQ(Run(), kNoErr);
    host::Art* group = Group("Ort:400");
    ASSERT_NE(group, nullptr);
    const Pt centre{10 * kK, 10 * kK};
    const std::vector<host::Art*> wings = Filled(*group);
    ASSERT_EQ(wings.size(), 3u);
    const double values[3] = {400, 100, 25};
    const int slots[3] = {0, 1, 3};
    for (int w = 0; w < 3; ++w) {
        EXPECT_EQ(wings[w]->name, quenlor::WholeNumberText(values[w]));
        const auto& s = wings[w]->segments;
        const double from = M_PI / 2 - slots[w] * M_PI / 2;
        EXPECT_NEAR(std::remainder(AngleOf(centre, At(s[1].anchor)) - from, 2 * M_PI), 0, 1e-5) << w;
        EXPECT_NEAR(std::remainder(AngleOf(centre, At(s.back().anchor)) - (from - M_PI / 2), 2 * M_PI), 0, 1e-5);
    }
    // Arc radii 2, 1 and 0.5 mm, three pieces per 90 degrees.
    std::vector<double> radii;
    for (host::Art* arc : Arcs(*group)) radii.push_back(Distance(At(arc->segments[0].anchor), centre) / kK);
    ASSERT_EQ(radii.size(), 9u);
    std::sort(radii.begin(), radii.end());
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(radii[i], i < 3 ? 0.5 : i < 6 ? 1.0 : 2.0, 1e-4);
    EXPECT_EQ(LastLines(),
              (std::vector<std::string>{"Anzahl Diagramme: 1", "Anzahl Fluegel: 3", "Anzahl Summenkreise: 0"}));
}

// With root 2 a wing's area is proportional to its value and the total
// circle's area is the sum of the wings' areas.
TEST_F(Wings, AreasFollowTheValuesAndTheTotalCircleTheirSum) {
    table = MakeTable({{"Ort", 10, 10, {400, 100, 0, 25}}});
    p.wingCircleThreshold = 5;
    ASSERT_EQ(Run(), kNoErr);
    host::Art* group = Group("Ort:525");
    ASSERT_NE(group, nullptr);
    double sum = 0;
    std::vector<double> areas;
    for (host::Art* wing : Filled(*group)) {
        areas.push_back(ShoelaceArea(Outline(*wing)));
        sum += areas.back();
    }
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_NEAR(areas[0] / areas[1], 4.0, 0.04);
    EXPECT_NEAR(areas[0] / areas[2], 16.0, 0.16);
    host::Art* circle = Child(*group, "Summe: 1");  // S(525) / 2 = 1.146 mm
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(ShoelaceArea(Outline(*circle)) / sum, 1.0, 0.01);
    EXPECT_EQ(LastLines()[2], "Anzahl Summenkreise: 1");
}

TEST_F(Wings, BezierArcsStayOnTheirCircle) {
    for (const int n : {2, 3, 4, 7, 12}) {
        SCOPED_TRACE(n);
        Fresh();
        table = MakeTable({{"Ort", 10, 10, std::vector<double>(static_cast<std::size_t>(n), 900.0)}});
        ASSERT_EQ(Run(), kNoErr);
        const Pt centre{10 * kK, 10 * kK};
        const double radius = 3 * kK;
        const std::vector<host::Art*> arcs = Arcs(*Group("Ort:900"));
        ASSERT_FALSE(arcs.empty());
        for (host::Art* arc : arcs)
            for (const Pt& q : Outline(*arc)) EXPECT_NEAR(Distance(q, centre) / radius, 1.0, 0.005);
    }
}

TEST_F(Wings, TheTotalCircleForTooFewWings) {
    // Two drawable wings, minimum three: the circle, the wings, the group named with the total.
    table = MakeTable({{"Ort", 10, 10, {400, 100, 1, 0}}});
    p.wingCircleThreshold = 3;
    p.threshold1 = 4;  // 0.2 mm: the wing of 1 is dropped
    ASSERT_EQ(Run(), kNoErr);
    host::Art* group = Group("Ort:501");
    ASSERT_NE(group, nullptr);
    host::Art* circle = Child(*group, "Summe: 1");
    ASSERT_NE(circle, nullptr);
    const FloatRect box = segmentsBounds(circle->segments, circle->closed);
    EXPECT_NEAR((box.right - box.left) / 2 / kK, 0.1 * std::sqrt(501.0) / 2, 1e-4);
    EXPECT_EQ(Filled(*group).size(), 2u);

    // Every wing below the threshold: only the circle, the marker, the label.
    Fresh();
    p.threshold1 = 1e6;
    p.threshold3 = 0;
    p.labels = 1;
    ASSERT_EQ(Run(), kNoErr);
    group = Group("Ort:501");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->children.size(), 3u);
    EXPECT_EQ(LastLines(),
              (std::vector<std::string>{"Anzahl Diagramme: 1", "Anzahl Fluegel: 0", "Anzahl Summenkreise: 1"}));

    // Minimum 0: never a total circle; nothing drawn, yet the legend appears.
    Fresh();
    p.wingCircleThreshold = 0;
    ASSERT_EQ(Run(), kNoErr);
    const std::vector<host::Art*> top = Children(*Container());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->name, "Legende");
    EXPECT_EQ(LastLines()[0], "Anzahl Diagramme: 0");
}

TEST_F(Wings, OneValueDrawsDiscs) {
    table = MakeTable({{"A", 10, 10, {400}}, {"B", 40, 10, {100}}, {"C", 70, 10, {25}}});
    p.outlineMin = p.outlineMax = 0.4;
    ASSERT_EQ(Run(), kNoErr);
    host::Art* group = Group("A:400");
    ASSERT_NE(group, nullptr);
    const Pt centre{10 * kK, 10 * kK};
    const std::vector<host::Art*> wings = Filled(*group);
    ASSERT_EQ(wings.size(), 1u);
    for (const PathSegment& s : wings[0]->segments)
        if (Distance(At(s.anchor), centre) > 0.01) {
            EXPECT_NEAR(Distance(At(s.anchor), centre), (2 + 0.4 / 4) * kK, 1e-3);
        }
    EXPECT_TRUE(Arcs(*group).empty());
    int circles = 0;
    for (host::Art* a : Children(*group))
        if (a->closed && !IsFilled(*a)) {
            ++circles;
            EXPECT_NEAR(Distance(At(a->segments[0].anchor), centre), 2 * kK, 1e-3);
        }
    EXPECT_EQ(circles, 1);
    // The legend's wings are full circles too.
    for (host::Art* a : Children(*Group("Legende")))
        if (a->type == kPathArt && a->segments.size() > 2) {
            EXPECT_TRUE(a->closed);
        }
}

// ---- subdivided wings --------------------------------------------------------

class SubdividedWings : public Wings {
protected:
    void SetUp() override {
        Wings::SetUp();
        p = PlainParameters(8);
        p.partsPerDiagram = 4;
        p.valuesPerPart = 3;
        p.distanceMin = p.distanceMax = 3.0;
    }
    host::Art* Wing(const host::Art& group, int number) {
        for (host::Art* a : Children(group))
            if (a->type == kGroupArt && a->name.rfind("Fluegel" + std::to_string(number) + ":", 0) == 0) return a;
        ADD_FAILURE() << "no wing " << number;
        return nullptr;
    }
};

TEST_F(SubdividedWings, FacingEdgesAreParallelAtTheWingDistance) {
    table = MakeTable({{"Ort", 10, 10, {100, 50, 50, 300, 100, 0, 20, 30, 50, 250, 150, 0}}});
    ASSERT_EQ(Run(), kNoErr);
    host::Art* group = Group("Ort:100");  // named with the first drawn sub-sector
    ASSERT_NE(group, nullptr);
    const double o = M_PI / 2;
    // The edge of each wing at angle a: the line from the apex in that direction.
    auto edgeAt = [&](host::Art* wing, double angle, Pt& from, Pt& to) {
        for (host::Art* a : Children(*wing)) {
            if (!IsOpenLine(*a)) continue;
            from = At(a->segments[0].anchor);
            to = At(a->segments[1].anchor);
            if (std::fabs(std::remainder(AngleOf(from, to) - angle, 2 * M_PI)) < 1e-4) return true;
        }
        return false;
    };
    for (int v = 0; v < 4; ++v) {
        host::Art* wing = Wing(*group, v + 1);
        host::Art* next = Wing(*group, (v + 1) % 4 + 1);
        ASSERT_TRUE(wing && next);
        const double between = M_PI / 2 - (v + 1) * o;  // the end of wing v, the start of wing v + 1
        Pt a0, a1, b0, b1;
        ASSERT_TRUE(edgeAt(wing, between, a0, a1)) << v;
        ASSERT_TRUE(edgeAt(next, between, b0, b1)) << v;
        const Pt dir{std::cos(between), std::sin(between)};
        const double gap = std::fabs((b0.x - a0.x) * dir.y - (b0.y - a0.y) * dir.x);
        EXPECT_NEAR(gap, 3.0, 1e-3) << v;
    }
}

TEST_F(SubdividedWings, SubSectorsFillTheWingAngleByTheirValues) {
    table = MakeTable({{"Ort", 10, 10, {100, 50, 50, 300, 100, 0, 20, 30, 50, 250, 150, 0}}});
    ASSERT_EQ(Run(), kNoErr);
    host::Art* wing = Wing(*Group("Ort:100"), 1);
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(wing->name, "Fluegel1::   200");
    const std::vector<host::Art*> sectors = Filled(*wing);
    ASSERT_EQ(sectors.size(), 3u);
    const double values[3] = {100, 50, 50};
    double start = M_PI / 2;
    for (int u = 0; u < 3; ++u) {
        const auto& s = sectors[u]->segments;
        const Pt apex = At(s[0].anchor);
        const double span = values[u] / 200 * M_PI / 2;
        EXPECT_EQ(sectors[u]->name, " " + quenlor::WholeNumberText(values[u]));
        EXPECT_NEAR(std::remainder(AngleOf(apex, At(s[1].anchor)) - start, 2 * M_PI), 0, 1e-5) << u;
        EXPECT_NEAR(std::remainder(AngleOf(apex, At(s.back().anchor)) - (start - span), 2 * M_PI), 0, 1e-5) << u;
        start -= span;
    }
    // Diagram-wise colours: wing 2's first sub-sector has swatch 2 + 3.
    const std::vector<host::Art*> second = Filled(*Wing(*Group("Ort:100"), 2));
    EXPECT_TRUE(SameColour(second[0]->style->fill.color, doc().swatches[5].color));
}

TEST_F(SubdividedWings, TwoWingsWingWiseMirrorTheColours) {
    p.partsPerDiagram = 2;
    p.colourAssignment = 1;
    table = MakeTable({{"Ort", 10, 10, {100, 50, 50, 100, 50, 50}}});
    ASSERT_EQ(Run(), kNoErr);
    host::Art* group = Group("Ort:100");
    ASSERT_NE(group, nullptr);
    const int expected[2][3] = {{2, 3, 4}, {4, 3, 2}};
    for (int v = 0; v < 2; ++v) {
        const std::vector<host::Art*> sectors = Filled(*Wing(*group, v + 1));
        ASSERT_EQ(sectors.size(), 3u);
        for (int u = 0; u < 3; ++u) {
            const Color& want = doc().swatches[static_cast<std::size_t>(expected[v][u])].color;
            EXPECT_TRUE(SameColour(sectors[u]->style->fill.color, want)) << v << u;
        }
    }
}

TEST_F(SubdividedWings, AOneValueTableAndASingleWing) {
    p.partsPerDiagram = 1;
    p.valuesPerPart = 1;
    table = MakeTable({{"A", 10, 10, {400}}, {"B", 40, 10, {100}}, {"C", 70, 10, {25}}});
    ASSERT_EQ(Run(), kNoErr);
    // The apex is the centre despite the wing distance; one sector and a circle.
    host::Art* wing = Wing(*Group("A:400"), 1);
    ASSERT_NE(wing, nullptr);
    const std::vector<host::Art*> sectors = Filled(*wing);
    ASSERT_EQ(sectors.size(), 1u);
    EXPECT_EQ(sectors[0]->segments[0].anchor.x, static_cast<float>(10 * kK));
    EXPECT_EQ(sectors[0]->segments[0].anchor.y, static_cast<float>(10 * kK));
    int circles = 0;
    for (host::Art* a : Children(*wing)) circles += a->closed && !IsFilled(*a) ? 1 : 0;
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(LastLines(),
              (std::vector<std::string>{"Anzahl Diagramme: 3", "Anzahl Fluegel: 6", "Anzahl Flaechen: 6"}));
    // The legend's arcs are full circles.
    for (host::Art* a : Children(*Group("Legende")))
        if (a->type == kPathArt && a->segments.size() > 2) {
            EXPECT_TRUE(a->closed);
        }
}

TEST_F(SubdividedWings, ReplacementCircleKeepsTheMarkerOnTheCentre) {
    p.partsPerDiagram = 2;
    p.valuesPerPart = 1;
    p.unitSign = 1;
    p.threshold1 = 400;  // 2 mm
    p.outlineMin = 0.25;
    table = MakeTable({{"Klein", 10, 10, {4, 1}}, {"Gross", 40, 10, {900, 900}}});
    ASSERT_EQ(Run(), kNoErr);
    host::Art* group = Group("Klein:5");
    ASSERT_NE(group, nullptr);
    const double radius = 0.33 * 2.0 * kK;
    int circles = 0;
    for (host::Art* a : Children(*group)) {
        if (a->closed) {
            ++circles;
            const FloatRect box = segmentsBounds(a->segments, a->closed);
            EXPECT_NEAR((box.right - box.left) / 2, radius, 1e-3);
            EXPECT_EQ(a->style->stroke.width, 0.25f);
        }
        if (a->name.rfind("*&", 0) == 0) {
            EXPECT_EQ(a->segments[0].anchor.x, static_cast<float>(10 * kK));
            EXPECT_EQ(a->segments[0].anchor.y, static_cast<float>(10 * kK));
        }
    }
    EXPECT_EQ(circles, 1);
}

}  // namespace
