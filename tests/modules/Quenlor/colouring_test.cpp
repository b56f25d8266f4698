// Area colouring in-process: matching areas by name (groups, compound
// paths, layer titles, the "&" rule, long names) and by position, class
// colours and counters, the legend of the classes that occur, the entry and
// its rewrite for unassigned locations, host errors; compound paths as
// whole areas (islands, holes with enclaves) checked on the saved file, and
// the in-area test against an even-odd count over all rings.
#include "diagram_test_support.hpp"
#include "quenlor_test_support.hpp"
#include "regionalisation.hpp"

#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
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
    bool HasClass(const host::Art& art, int c) { return IsFilled(art) && SameColour(art.style->fill.color, ClassColour(c)); }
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
    EXPECT_EQ(first->style->strokePaint, 1);
    EXPECT_EQ(first->style->stroke.dash.length, 0);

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
        EXPECT_EQ(box.style->stroke.width, 0.75f);
        EXPECT_EQ(box.style->stroke.color.cmyk.black, 1.0f);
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

// By position a compound path is one area: a location inside an odd number
// of its rings colours every member, so the saved file carries the colour;
// a location in a hole leaves it alone. Single closed paths are tested as
// before, also on a border they share.
struct CompoundCase {
    const char* what;
    // Areas: a name, then squares (left, bottom, side in mm); more than one
    // square makes a compound path. onlyMember: select only that square.
    struct Area {
        std::string name;
        std::vector<std::array<double, 3>> squares;
        int onlyMember = -1;
    };
    std::vector<Area> areas;
    std::vector<Row> locations;           // class value first
    std::map<std::string, int> expected;  // area -> class written, absent: not filled
    int colourings;                       // "Anzahl Flaechen"
};

void PrintTo(const CompoundCase& c, std::ostream* os) { *os << c.what; }

const CompoundCase kCompoundCases[] = {
    {"a location on the second member of an island area",
     {{"Insel", {{0, 0, 10}, {20, 0, 10}}}},
     {{"I", 25, 5, {1}}},
     {{"Insel", 1}},
     1},
    {"a selected member stands for its whole compound",
     {{"Insel", {{0, 0, 10}, {20, 0, 10}}, 1}},
     {{"I", 5, 5, {2}}},
     {{"Insel", 2}},
     1},
    // The enclave's location has the smaller total, so it comes later in
    // table order: were it inside the ring area too, it would win there.
    {"a hole with an enclave area",
     {{"Ring", {{0, 0, 30}, {10, 10, 10}}}, {"Enklave", {{10, 10, 10}}}},
     {{"R", 5, 5, {2}}, {"E", 15, 15, {1}}},
     {{"Ring", 2}, {"Enklave", 1}},
     2},
    {"a nested island in a lake in an island",
     {{"Land", {{0, 0, 50}, {10, 10, 30}, {20, 20, 10}}}},
     {{"L", 25, 25, {3}}, {"See", 12, 12, {4}}},
     {{"Land", 3}},
     1},
    {"the lake alone leaves the area unpainted",
     {{"Land", {{0, 0, 50}, {10, 10, 30}, {20, 20, 10}}}},
     {{"See", 12, 12, {4}}},
     {},
     0},
    // The angle sum puts a point on an edge inside or outside by the edge's
    // direction: of two counter-clockwise squares the one to the right of
    // the shared edge takes it, a compound's member as a single path does.
    {"a location on a shared border goes to one side",
     {{"A", {{0, 0, 10}}}, {"B", {{10, 0, 10}}}, {"C", {{20, 20, 10}, {40, 20, 10}}}, {"D", {{30, 20, 10}}}},
     {{"AB", 10, 5, {1}}, {"CD", 40, 25, {2}}},
     {{"B", 1}, {"C", 2}},
     2},
};

class CompoundAreas : public Colouring, public ::testing::WithParamInterface<CompoundCase> {};

TEST_P(CompoundAreas, TheSavedFileCarriesEachAreasColour) {
    const CompoundCase& c = GetParam();
    table = MakeTable(c.locations);
    for (const CompoundCase::Area& area : c.areas) {
        if (area.squares.size() == 1) {
            Square(Root(), area.squares[0][0], area.squares[0][1], area.squares[0][2], area.name);
            continue;
        }
        host::Art* compound = Container(kCompoundPathArt, area.name);
        std::vector<host::Art*> members;
        for (const auto& q : area.squares) members.push_back(Square(compound, q[0], q[1], q[2]));
        if (area.onlyMember >= 0) {
            host::Document::setSelected(compound, false);
            host::Document::setSelected(members[static_cast<std::size_t>(area.onlyMember)], true);
        }
    }
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(host::readMessageLog(*doc().dictionary).back().lines.at(0),
              "Anzahl Flaechen: " + std::to_string(c.colourings));

    std::string error;
    const auto saved = host::readSvgString(host::writeSvgString(doc()), error);
    ASSERT_TRUE(saved) << error;
    for (const CompoundCase::Area& area : c.areas) {
        SCOPED_TRACE(area.name);
        const host::Art* art = nullptr;
        saved->walk([&](host::Art* a) {
            if (a->name == area.name) art = a;
        });
        ASSERT_NE(art, nullptr);
        ASSERT_EQ(art->type, area.squares.size() == 1 ? kPathArt : kCompoundPathArt);
        const host::Art& path = art->children.empty() ? *art : *art->children.front();
        const auto it = c.expected.find(area.name);
        if (it == c.expected.end()) {
            EXPECT_EQ(path.style->fillPaint, 0);
        } else {
            EXPECT_NE(path.style->fillPaint, 0);
            EXPECT_TRUE(SameColour(path.style->fill.color, ClassColour(it->second)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompoundAreas, ::testing::ValuesIn(kCompoundCases));

// Every member of a coloured compound takes the class colour, each keeping
// its own stroke.
TEST_F(Colouring, EveryMemberOfACompoundIsPainted) {
    table = MakeTable({{"I", 25, 5, {1}}});
    host::Art* compound = Container(kCompoundPathArt, "Insel");
    host::Art* first = Square(compound, 0, 0, 10);
    host::Art* second = Square(compound, 20, 0, 10);
    second->style.edit().stroke.width = 2.5f;
    host::Art* open = Square(compound, 40, 0, 10, "", false);
    ASSERT_EQ(Run(), kNoErr);
    for (const host::Art* member : {first, second, open}) EXPECT_TRUE(HasClass(*member, 1));
    EXPECT_EQ(second->style->stroke.width, 2.5f);
}

// Colouring by position follows the outline as drawn: a location in a hole
// that lies beyond the anchors' polygon of a four-arc circle leaves the
// compound alone (the anchors alone would put it inside an odd number of
// rings), and a location inside a curved outline near its rim, beyond the
// anchors' polygon, colours it, for a compound and for a single path.
TEST_F(Colouring, ByPositionCurvesAreFollowed) {
    const auto circle = [](host::Art* art, double cx, double cy, double r) {
        const auto f = [](double v) { return static_cast<float>(v * kK); };
        const double h = 0.5522847 * r;
        art->segments = {{{f(cx), f(cy + r)}, {f(cx - h), f(cy + r)}, {f(cx + h), f(cy + r)}, 0},
                         {{f(cx + r), f(cy)}, {f(cx + r), f(cy + h)}, {f(cx + r), f(cy - h)}, 0},
                         {{f(cx), f(cy - r)}, {f(cx + h), f(cy - r)}, {f(cx - h), f(cy - r)}, 0},
                         {{f(cx - r), f(cy)}, {f(cx - r), f(cy - h)}, {f(cx - r), f(cy + h)}, 0}};
    };
    // Radius 14 mm, the hole of 2 mm at radius 11.5 mm, 45 degrees; the
    // anchors' polygon reaches 9.9 mm there.
    const double e = 11.5 / std::sqrt(2.0);
    {
        SCOPED_TRACE("a location in the hole");
        table = MakeTable({{"Loch", static_cast<float>(50 + e), static_cast<float>(50 + e), {1}}});
        host::Art* compound = Container(kCompoundPathArt, "Kreis");
        host::Art* rim = Square(compound, 0, 0, 1);
        circle(rim, 50, 50, 14);
        host::Art* hole = Square(compound, 50 + e - 1, 50 + e - 1, 2);
        ASSERT_EQ(Run(), kNoErr);
        EXPECT_FALSE(HasClass(*rim, 1));
        EXPECT_FALSE(HasClass(*hole, 1));
        EXPECT_EQ(table->records[1].regionHits, 0);
    }
    for (const bool inCompound : {true, false}) {
        SCOPED_TRACE(inCompound ? "near the rim of a compound" : "near the rim of a path");
        SetUp();
        table = MakeTable({{"Rand", static_cast<float>(50 - 13.5 / std::sqrt(2.0)), static_cast<float>(50 - 13.5 / std::sqrt(2.0)), {1}}});
        host::Art* rim = Square(inCompound ? Container(kCompoundPathArt, "Kreis") : Root(), 0, 0, 1);
        circle(rim, 50, 50, 14);
        ASSERT_EQ(Run(), kNoErr);
        EXPECT_TRUE(HasClass(*rim, 1));
        EXPECT_EQ(table->records[1].regionHits, 1);
    }
}

// ---- the in-area test against a plain even-odd count -------------------------

// Inside by the crossings of a ray to the right with every edge of every
// ring of the area: odd means inside.
bool EvenOddInside(const std::vector<std::vector<FloatPoint>>& rings, double x, double y) {
    bool inside = false;
    for (const auto& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const double ax = ring[i].x, ay = ring[i].y;
            const double bx = ring[(i + 1) % ring.size()].x, by = ring[(i + 1) % ring.size()].y;
            if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
        }
    return inside;
}

double DistanceToRings(const std::vector<std::vector<FloatPoint>>& rings, double x, double y) {
    double best = 1e300;
    for (const auto& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const double ax = ring[i].x, ay = ring[i].y;
            const double bx = ring[(i + 1) % ring.size()].x, by = ring[(i + 1) % ring.size()].y;
            const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
            double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
        }
    return best;
}

// A star-shaped ring about (cx, cy): n vertices at increasing angles with
// radii in [r0, r1], either way round; many vertices make it a curve.
std::vector<FloatPoint> Star(std::mt19937& rng, double cx, double cy, double r0, double r1, int n) {
    std::uniform_real_distribution<double> radius(r0, r1), jitter(0.0, 0.9);
    std::vector<FloatPoint> ring;
    for (int k = 0; k < n; ++k) {
        const double a = (k + jitter(rng)) * 6.283185307179586 / n;
        const double r = radius(rng);
        ring.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
    }
    if (rng() % 2) std::reverse(ring.begin(), ring.end());
    return ring;
}

// Seeded maps: areas of an outer ring, perhaps a lake with an island in it
// and islands beside; perhaps an enclave area that is the lake's own ring;
// locations anywhere and close to the vertices (short arcs near junctions).
TEST(ColouringAreaMembers, AnOddNumberOfRingsAgreesWithAPlainEvenOddCount) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<std::vector<std::vector<FloatPoint>>> areas;
        const int count = pick(1, 4);
        for (int a = 0; a < count; ++a) {
            const double cx = 40.0 * a, cy = 0.0;
            std::vector<std::vector<FloatPoint>> rings;
            const int vertices = pick(0, 3) == 0 ? 64 : pick(3, 12);
            rings.push_back(Star(rng, cx, cy, 7.0, 10.0, vertices));
            if (pick(0, 1)) {
                std::vector<FloatPoint> lake = Star(rng, cx + 0.3, cy - 0.2, 3.0, 5.5, pick(3, 40));
                if (pick(0, 1)) rings.push_back(Star(rng, cx + 0.4, cy - 0.1, 0.5, 2.0, pick(3, 9)));
                if (pick(0, 1)) areas.push_back({lake});  // the enclave: a border shared with the lake
                rings.insert(rings.begin() + 1, lake);
            }
            for (int k = pick(0, 2); k > 0; --k) rings.push_back(Star(rng, cx + 13.0, cy + 8.0 * k - 12.0, 1.0, 3.5, pick(3, 8)));
            areas.push_back(rings);
        }
        std::vector<std::vector<FloatPoint>> flat;
        std::vector<int32_t> areaOf;
        for (std::size_t a = 0; a < areas.size(); ++a)
            for (const auto& ring : areas[a]) {
                flat.push_back(ring);
                areaOf.push_back(static_cast<int32_t>(a));
            }
        std::vector<FloatPoint> points;
        for (int k = 0; k < 600; ++k)
            points.push_back({static_cast<float>(-12.0 + unit(rng) * (40.0 * count + 12.0)),
                              static_cast<float>(-14.0 + unit(rng) * 28.0)});
        for (int k = 0; k < 200; ++k) {
            const FloatPoint v = flat[static_cast<std::size_t>(pick(0, int(flat.size()) - 1))].front();
            const double d = 1e-3 + unit(rng) * 0.05, angle = unit(rng) * 6.283185307179586;
            points.push_back({static_cast<float>(v.x + d * std::cos(angle)), static_cast<float>(v.y + d * std::sin(angle))});
        }

        const auto members = quenlor::FindAreaMembers(flat, areaOf, static_cast<int32_t>(areas.size()), points);
        ASSERT_EQ(members.size(), areas.size());
        int checked = 0;
        for (std::size_t a = 0; a < areas.size(); ++a) {
            EXPECT_TRUE(std::is_sorted(members[a].begin(), members[a].end()));
            for (std::size_t i = 0; i < points.size(); ++i) {
                const double x = points[i].x, y = points[i].y;
                // On an outline the angle sum says inside; the ray may say either.
                if (DistanceToRings(areas[a], x, y) < 1e-4) continue;
                ++checked;
                const bool found = std::binary_search(members[a].begin(), members[a].end(), static_cast<int32_t>(i));
                ASSERT_EQ(found, EvenOddInside(areas[a], x, y)) << "area " << a << " point " << x << " " << y;
            }
        }
        EXPECT_GT(checked, 500);
    }
}

}  // namespace
