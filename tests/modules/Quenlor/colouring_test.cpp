// Area colouring in-process: matching areas by name (groups, compound
// paths, layer titles, the "&" rule, long names) and by position, class
// colours and counters, the legend of the classes that occur, the entry and
// its rewrite for unassigned locations, host errors.
#include "diagram_test_support.hpp"
#include "quenlor_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace diagramtest;
using quenlor::DiagramParameters;

constexpr int16_t kColouring = 14;

class Colouring : public BuilderTest {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        p = PlainParameters(kColouring);
        p.classColumn = 1;
        p.matchBy = 2;
        p.colour = 2;  // class 1 is swatch 5, clear of white and black
        areas = doc().layers.front().get();
    }
    host::Art* Root() { return areas->root.get(); }
    // A closed square in millimetres inside parent, named, selected.
    host::Art* Square(host::Art* parent, double left, double bottom, double side, const std::string& name = "",
                      bool closed = true) {
        host::Art* art = doc().newArt(kPathArt, kPlaceInsideOnBottom, parent);
        const double xs[4] = {left, left + side, left + side, left};
        const double ys[4] = {bottom, bottom, bottom + side, bottom + side};
        for (int k = 0; k < 4; ++k) {
            const FloatPoint q{static_cast<float>(xs[k] * kK), static_cast<float>(ys[k] * kK)};
            art->segments.push_back(PathSegment{q, q, q, 1});
        }
        art->closed = closed;
        art->name = name;
        host::Document::setSelected(art, true);
        return art;
    }
    host::Art* Container(int16_t type, const std::string& name) {
        host::Art* art = doc().newArt(type, kPlaceInsideOnBottom, Root());
        art->name = name;
        host::Document::setSelected(art, true);
        return art;
    }
    const Color& ClassColour(int c) { return doc().swatches[static_cast<std::size_t>(p.colour + 1 + c)].color; }
    bool HasClass(const host::Art& art, int c) { return IsFilled(art) && SameColour(art.style.fill.color, ClassColour(c)); }
    host::Art* Group(const std::string& name) {
        const host::Layer* layer = doc().layerByTitle("VRO diagrams");
        if (layer == nullptr) return nullptr;
        for (host::Art* a : Children(*layer->root))
            if (a->name == name) return a;
        return nullptr;
    }
    std::vector<std::string> Texts(const std::string& group) {
        std::vector<std::string> texts;
        host::Art* g = Group(group);
        if (g == nullptr) return texts;
        for (host::Art* a : Children(*g))
            if (a->type == kTextFrameArt) texts.push_back(a->text->contents);
        return texts;
    }

    host::Layer* areas = nullptr;
};

TEST_F(Colouring, ByNameThroughGroupsCompoundsAndTheAmpersandRule) {
    const std::string longName(150, 'L');
    table = MakeTable({{"Gruppe", 0, 0, {1}},
                       {"Verbund", 0, 0, {2}},
                       {longName, 0, 0, {3}},
                       {"Offen", 0, 0, {4}},
                       {"Fehlt", 0, 0, {6}}});
    p.matchBy = 1;
    host::Art* group = Container(kGroupArt, "Gruppe");
    host::Art* first = Square(group, 0, 0, 10, "a");
    host::Art* second = Square(group, 20, 0, 10, "b");
    host::Art* compound = Container(kCompoundPathArt, "Verbund");
    host::Art* member = Square(compound, 40, 0, 10);
    host::Art* open = Square(Root(), 60, 0, 10, "Offen", false);
    host::Art* named = Square(Root(), 80, 0, 10, longName);
    host::Art* cut = Square(Root(), 100, 0, 10, longName.substr(0, 100));
    ASSERT_EQ(Run(), kNoErr);

    EXPECT_TRUE(HasClass(*first, 1)) << "the group's name";
    // After the match every buffer holds "&": the next path of the group
    // no longer matches by the group's name.
    EXPECT_FALSE(IsFilled(*second));
    EXPECT_TRUE(HasClass(*member, 2)) << "the compound path's name";
    EXPECT_FALSE(IsFilled(*open));
    EXPECT_TRUE(HasClass(*named, 3)) << "a name of 150 characters, compared whole";
    EXPECT_FALSE(IsFilled(*cut)) << "its first 100 characters are another name";
    EXPECT_EQ(first->style.strokePaint, 1);
    EXPECT_EQ(first->style.stroke.dash.length, 0);

    EXPECT_EQ(LastEntry().title, "VRO:Fehler b. Einfaerben");
    EXPECT_EQ(LastEntry().lineCount, "5");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Flaechen: 3", "Anzahl vorkommender Klassen: 3",
                                                           "2 Datenzeilen ohne Zuweisung!", "Fehlt", "Offen"}));
}

TEST_F(Colouring, ByNameTheLayerTitleMatches) {
    areas->title = "Nordkreis";
    table = MakeTable({{"Nordkreis", 0, 0, {4}}});
    p.matchBy = 1;
    host::Art* area = Square(Root(), 0, 0, 10, "anders");
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_TRUE(HasClass(*area, 4));
    EXPECT_EQ(LastEntry().title, "VRO: Einfaerben");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Flaechen: 1", "Anzahl vorkommender Klassen: 1"}));
}

// One area holds three locations: counted three times, the last in table
// order wins the colour, each location labelled once although the second
// area colours one of them again.
TEST_F(Colouring, ByPositionEveryPairCountsAndTheLastLocationWins) {
    table = MakeTable({{"Gross", 5, 5, {7, 100}}, {"Mittel", 6, 6, {3, 50}}, {"Klein", 7, 7, {1, 10}}});
    p.labels = 1;
    host::Art* area = Square(Root(), 0, 0, 10);
    host::Art* overlap = Square(Root(), 6.5, 6.5, 10);  // holds Klein only
    Square(Root(), 50, 50, 10);                          // holds nothing
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_TRUE(HasClass(*area, 1));
    EXPECT_TRUE(HasClass(*overlap, 1));
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(table->records[static_cast<std::size_t>(i)].regionHits, 1);
    EXPECT_EQ(LastEntry().title, "VRO: Einfaerben");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Flaechen: 4", "Anzahl vorkommender Klassen: 3"}));
    std::vector<std::string> labels = Texts("Namen");
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"Gross", "Klein", "Mittel"}));
}

// Classes 1, 3 and 7 occur: three boxes from the locations' top left down,
// in the colours and with the names of the swatches of classes 1, 3 and 7.
TEST_F(Colouring, TheLegendShowsTheClassesThatOccur) {
    table = MakeTable({{"A", 10, 40, {7}}, {"B", 30, 20, {1}}, {"C", 50, 30, {3}}, {"D", 52, 32, {3}}});
    p.labels = 1;
    p.outlineMax = 1.0;
    p.outlineMin = 0.5;
    Square(Root(), 0, 0, 60);
    ASSERT_EQ(Run(), kNoErr);
    host::Art* legend = Group("Legende");
    ASSERT_NE(legend, nullptr);
    std::vector<host::Art*> boxes, texts;
    for (host::Art* a : Children(*legend)) (a->type == kPathArt ? boxes : texts).push_back(a);
    ASSERT_EQ(boxes.size(), 3u);
    ASSERT_EQ(texts.size(), 3u);
    // Drawn inside on top: the last box drawn comes first.
    const int classes[3] = {7, 3, 1};
    const double left = 10 * kK, top = 40 * kK;
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const host::Art& box = *boxes[static_cast<std::size_t>(b)];
        EXPECT_TRUE(HasClass(box, classes[b]));
        EXPECT_EQ(box.style.stroke.width, 0.75f);
        EXPECT_EQ(box.style.stroke.color.cmyk.black, 1.0f);
        ASSERT_EQ(box.segments.size(), 5u);
        EXPECT_TRUE(box.closed);
        const double y = top - (2 - b) * 22.677165985107425;
        EXPECT_NEAR(box.segments[0].anchor.x, left, 1e-3);
        EXPECT_NEAR(box.segments[0].anchor.y, y, 1e-3);
        EXPECT_NEAR(box.segments[2].anchor.x, left + 22.677165985107425, 1e-3);
        EXPECT_NEAR(box.segments[2].anchor.y, y + 14.17322874069214, 1e-3);
        EXPECT_EQ(texts[static_cast<std::size_t>(b)]->text->contents,
                  doc().swatches[static_cast<std::size_t>(p.colour + 1 + classes[b])].name);
    }
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Anzahl Flaechen: 4", "Anzahl vorkommender Klassen: 3"}));
}

// Classes 0 and 20 have a colour; 21, 25, -1 and a value that is not a
// number colour nothing and stay unassigned.
TEST_F(Colouring, ClassesOutsideZeroToTwentyStayUnassigned) {
    table = MakeTable({{"Null", 1, 1, {0}},
                       {"Zwanzig", 21, 1, {20}},
                       {"Einundzwanzig", 41, 1, {21}},
                       {"Fuenfundzwanzig", 61, 1, {25}},
                       {"Negativ", 81, 1, {-1}},
                       {"Unbestimmt", 101, 1, {std::nan("")}}});
    std::vector<host::Art*> squares;
    for (int k = 0; k < 6; ++k) squares.push_back(Square(Root(), 20 * k, 0, 10));
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_TRUE(HasClass(*squares[0], 0));
    EXPECT_TRUE(HasClass(*squares[1], 20));
    for (int k = 2; k < 6; ++k) EXPECT_FALSE(IsFilled(*squares[static_cast<std::size_t>(k)])) << k;
    EXPECT_EQ(LastEntry().lineCount, "7");
    // Listed in table order (by total, largest first).
    std::vector<std::string> expected{"Anzahl Flaechen: 2", "Anzahl vorkommender Klassen: 2",
                                      "4 Datenzeilen ohne Zuweisung!"};
    for (int32_t i = 1; i <= 6; ++i) {
        const quenlor::LocationRecord& r = table->records[static_cast<std::size_t>(i)];
        if (r.regionHits == 0) expected.emplace_back(r.name);
    }
    EXPECT_EQ(LastEntry().lines, expected);
    EXPECT_EQ(expected.size(), 7u);
}

// Eight locations without an area: the entry rewritten under its number
// with nine lines, the first six names in table order.
TEST_F(Colouring, EightUnassignedLocationsListSixNames) {
    std::vector<Row> rows;
    for (int k = 1; k <= 8; ++k) rows.push_back({"Ort" + std::to_string(k), 200.0f + k, 200, {double(9 - k)}});
    rows.push_back({"Drin", 5, 5, {1}});
    table = MakeTable(rows);
    Square(Root(), 0, 0, 10);
    ASSERT_EQ(Run(), kNoErr);
    const std::vector<host::LogEntry> log = host::readMessageLog(*doc().dictionary);
    ASSERT_EQ(log.size(), 1u) << "rewritten, not appended";
    std::vector<std::string> expected{"Anzahl Flaechen: 1", "Anzahl vorkommender Klassen: 1",
                                      "8 Datenzeilen ohne Zuweisung!"};
    for (int32_t i = 1; i <= 9 && expected.size() < 9; ++i) {
        const std::string name = table->records[static_cast<std::size_t>(i)].name;
        if (name != "Drin") expected.push_back(name);
    }
    EXPECT_EQ(log.back().title, "VRO:Fehler b. Einfaerben");
    EXPECT_EQ(log.back().lineCount, "9");
    EXPECT_EQ(log.back().lines, expected);
}

TEST_F(Colouring, NothingSelectedListsEveryLocation) {
    table = MakeTable({{"A", 5, 5, {1}}, {"B", 6, 6, {2}}});
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(LastEntry().lineCount, "5");
    EXPECT_EQ(LastEntry().lines[0], "Anzahl Flaechen: 0");
    EXPECT_EQ(LastEntry().lines[2], "2 Datenzeilen ohne Zuweisung!");
}

TEST_F(Colouring, AHostErrorEndsTheRunWithoutAnEntry) {
    table = MakeTable({{"A", 5, 5, {1}}, {"B", 25, 5, {2}}});
    host::Art* first = Square(Root(), 0, 0, 10);
    host::Art* second = Square(Root(), 20, 0, 10);
    host.failSuiteCall("SetPathStyle", 2, SDK_FOURCC('T', 'E', 'S', 'T'));
    EXPECT_EQ(Run(), SDK_FOURCC('T', 'E', 'S', 'T'));
    EXPECT_TRUE(HasClass(*first, 1));
    EXPECT_FALSE(IsFilled(*second));
    EXPECT_TRUE(host::readMessageLog(*doc().dictionary).empty());
}

}  // namespace
