// The area calculation in-process against the host library: compound paths,
// label texts and places, the layer, the message log, errors, and that every
// art set, handle and text range is given back.
#include "exact_area.hpp"
#include "even_odd_oracle.hpp"
#include "wendrik.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using wendrik::kPointsPerMillimetre;
using namespace wendrik::testing;

// A document from SVG text, served to the module's suite variables.
class Session {
public:
    explicit Session(const std::string& svg) {
        std::string error;
        auto doc = host::readSvgString(svg, error);
        EXPECT_TRUE(doc) << error;
        host_.setDocument(std::move(doc));
        shell::AcquireSuiteTable(host_.basicServices(), shell::kWendrikSuiteTable);
    }
    ~Session() {
        shell::ReleaseSuiteTable(host_.basicServices(), shell::kWendrikSuiteTable);
    }

    host::Host& host() {
        return host_;
    }
    host::Document& doc() {
        return *host_.document();
    }

    ErrorCode Run(wendrik::RunSummary* summary = nullptr) {
        const ErrorCode result = wendrik::CalculateAreas(summary);
        const host::Counters& c = host_.counters();
        EXPECT_EQ(c.liveArtSets, 0);
        EXPECT_EQ(c.liveHandles, 0);
        EXPECT_EQ(c.textRanges, 0);
        EXPECT_EQ(c.dictionaryRefs, 0);
        return result;
    }

    host::Art* Named(const std::string& name) {
        host::Art* found = nullptr;
        doc().walk([&](host::Art* a) {
            if (!found && a->name == name) found = a;
        });
        return found;
    }

private:
    host::Host host_;
};

struct LabelText {
    std::string text;
    FloatPoint anchor;
    double value() const {
        return std::strtod(text.c_str(), nullptr);
    }
};

// The labels in the order they were made (the newest is on top).
std::vector<LabelText> Labels(const host::Document& doc) {
    std::vector<LabelText> labels;
    const host::Layer* layer = doc.layerByTitle(wendrik::kCalculatedAreasLayer);
    if (!layer) return labels;
    for (auto it = layer->root->children.rbegin(); it != layer->root->children.rend(); ++it) {
        EXPECT_EQ((*it)->type, kTextFrameArt);
        if ((*it)->text) labels.push_back({(*it)->text->contents, (*it)->text->anchor});
    }
    return labels;
}

// The label placed inside the art's bounds, or null.
const LabelText* LabelIn(const std::vector<LabelText>& labels, const host::Document& doc, const host::Art& art) {
    FloatRect b{};
    doc.bounds(&art, b);
    for (const LabelText& l : labels)
        if (l.anchor.x >= b.left && l.anchor.x <= b.right && l.anchor.y >= b.bottom && l.anchor.y <= b.top) return &l;
    return nullptr;
}

double BoundOf(const host::Art& path) {
    return MeasurementBound(Closed(path.segments));
}

const char* const kHead =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
    R"(xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="600" height="400">)"
    R"(<g inkscape:groupmode="layer" inkscape:label="Gebiete">)";
const char* const kTail = "</g></svg>";

std::string Svg(const std::string& body) {
    return kHead + body + kTail;
}

// 1 mm = 2.834647 points; squares as path data from their lower left corner (in SVG y).
std::string Square(double x, double y, double mm) {
    const double s = mm * kPointsPerMillimetre;
    char d[200];
    std::snprintf(d, sizeof d, "M %.6f %.6f L %.6f %.6f L %.6f %.6f L %.6f %.6f Z", x, y, x + s, y, x + s, y + s, x,
                  y + s);
    return d;
}

// ---- compound paths ---------------------------------------------------

struct CompoundCase {
    std::string name;
    std::string body;  // one selected compound path named "it" (and maybe more)
    int labels;
    std::vector<int> signs;  // how each member of "it" goes into the first label: +1, -1, 0 (open)
    int areaCount, compoundCount;
};

void PrintTo(const CompoundCase& c, std::ostream* os) {
    *os << c.name;
}

class Compounds : public ::testing::TestWithParam<CompoundCase> {};

TEST_P(Compounds, OneLabelOfTheCombinedArea) {
    const CompoundCase& c = GetParam();
    Session s(Svg(c.body));
    const host::Art* it = s.Named("it");
    ASSERT_NE(it, nullptr);
    wendrik::RunSummary summary;
    ASSERT_EQ(s.Run(&summary), kNoErr);
    EXPECT_EQ(summary.areaCount, c.areaCount);
    EXPECT_EQ(summary.compoundCount, c.compoundCount);
    const std::vector<LabelText> labels = Labels(s.doc());
    ASSERT_EQ(static_cast<int>(labels.size()), c.labels);
    if (c.labels == 0) return;
    const LabelText* label = LabelIn(labels, s.doc(), *it);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(it->children.size(), c.signs.size());
    double exact = 0, bound = 0.01;  // the label's rounding
    for (std::size_t m = 0; m < c.signs.size(); ++m) {
        if (c.signs[m] == 0) continue;
        const std::vector<PathSegment> outline = Closed(it->children[m]->segments);
        exact += c.signs[m] * ExactArea(outline);
        bound += MeasurementBound(outline);
    }
    EXPECT_NEAR(label->value(), exact, bound) << label->text;
}

// The compound's members in SVG y (down); 10 mm = 28.34647 points.
INSTANTIATE_TEST_SUITE_P(
    Paths, Compounds,
    ::testing::Values(
        // Outer square 10 mm with a hole of 4 mm: 100 - 16.
        CompoundCase{"ring",
                     R"(<path data-name="it" data-selected="true" d=")" + Square(20, 20, 10) + " " +
                         Square(28.503941, 28.503941, 4) + R"("/>)",
                     1,
                     {1, -1},
                     2,
                     1},
        // The hole listed first: the largest member still carries the label.
        CompoundCase{"hole first",
                     R"(<path data-name="it" data-selected="true" d=")" + Square(28.503941, 28.503941, 4) + " " +
                         Square(20, 20, 10) + R"("/>)",
                     1,
                     {-1, 1},
                     2,
                     1},
        // Two separate squares: 25 + 9.
        CompoundCase{
            "apart",
            R"(<path data-name="it" data-selected="true" d=")" + Square(20, 20, 5) + " " + Square(60, 20, 3) + R"("/>)",
            1,
            {1, 1},
            2,
            1},
        // A Bézier circle (radius 15 mm) with a square hole of 5 mm.
        CompoundCase{
            "circle with hole",
            R"(<path data-name="it" data-selected="true" d="M 100 57.480295 C 123.482985 57.480295 )"
            R"(142.519705 76.517015 142.519705 100 C 142.519705 123.482985 123.482985 142.519705 100 142.519705 )"
            R"(C 76.517015 142.519705 57.480295 123.482985 57.480295 100 C 57.480295 76.517015 76.517015 )"
            R"(57.480295 100 57.480295 Z )" +
                Square(92.913383, 92.913383, 5) + R"("/>)",
            1,
            {1, -1},
            2,
            1},
        // An island in a lake is land, a pond on it a hole again, whatever
        // the order of the members.
        CompoundCase{"island in a lake",
                     R"(<path data-name="it" data-selected="true" d=")" + Square(30, 30, 40) + " " +
                         Square(30 + 10 * 2.834647, 30 + 10 * 2.834647, 20) + " " +
                         Square(30 + 15 * 2.834647, 30 + 15 * 2.834647, 10) + " " +
                         Square(30 + 18 * 2.834647, 30 + 18 * 2.834647, 3) + R"("/>)",
                     1,
                     {1, -1, 1, -1},
                     4,
                     1},
        CompoundCase{"pond first",
                     R"(<path data-name="it" data-selected="true" d=")" +
                         Square(30 + 18 * 2.834647, 30 + 18 * 2.834647, 3) + " " +
                         Square(30 + 15 * 2.834647, 30 + 15 * 2.834647, 10) + " " + Square(30, 30, 40) + " " +
                         Square(30 + 10 * 2.834647, 30 + 10 * 2.834647, 20) + R"("/>)",
                     1,
                     {-1, 1, 1, -1},
                     4,
                     1},
        // A lake on the border, both starting at the shared corner: the
        // corner tells nothing, the next anchors decide.
        CompoundCase{"lake at the border",
                     R"(<path data-name="it" data-selected="true" d=")" + Square(20, 20, 10) + " " +
                         Square(20, 20, 4) + R"("/>)",
                     1,
                     {1, -1},
                     2,
                     1},
        CompoundCase{"lake at the border first",
                     R"(<path data-name="it" data-selected="true" d=")" + Square(20, 20, 4) + " " +
                         Square(20, 20, 10) + R"("/>)",
                     1,
                     {-1, 1},
                     2,
                     1},
        // A compound of one closed member: that member's area.
        CompoundCase{
            "one member",
            R"(<path data-name="it" data-art-type="3" data-selected="true" d=")" + Square(20, 20, 10) + R"("/>)",
            1,
            {1},
            1,
            1},
        // An open member has no area; the closed one is the compound's area.
        CompoundCase{"open member",
                     R"(<path data-name="it" data-selected="true" d="M 200 200 L 300 200 L 300 300 )" +
                         Square(20, 20, 10) + R"("/>)",
                     1,
                     {0, 1},
                     1,
                     1},
        // Only open members: no label, but the compound path is counted.
        CompoundCase{"no closed member",
                     R"(<path data-name="it" data-selected="true" d="M 20 20 L 60 20 L 60 60 M 100 20 L 140 60"/>)",
                     0,
                     {0, 0},
                     0,
                     1},
        // A compound with an open member, and a path after it in the
        // selection's order (before it in the file): the path is no member
        // and gets its own label.
        CompoundCase{"path after compound",
                     R"(<path data-selected="true" d=")" + Square(200, 20, 5) +
                         R"("/><path data-name="it" data-selected="true" d="M 300 200 L 400 200 L 400 300 )" +
                         Square(20, 20, 10) + R"("/>)",
                     2,
                     {0, 1},
                     2,
                     1}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(Compounds, LabelSitsAtTheLargestMembersCentre) {
    Session s(Svg(R"(<path data-name="it" data-selected="true" d=")" + Square(28.503941, 28.503941, 4) + " " +
                  Square(20, 20, 10) + R"("/>)"));
    ASSERT_EQ(s.Run(), kNoErr);
    const std::vector<LabelText> labels = Labels(s.doc());
    ASSERT_EQ(labels.size(), 1u);
    const float half = static_cast<float>(5 * kPointsPerMillimetre);
    EXPECT_FLOAT_EQ(labels[0].anchor.x, 20 + half);
    EXPECT_FLOAT_EQ(labels[0].anchor.y, 400 - (20 + half));  // y flipped against the page height
}

// A municipality drawn as one compound path: an outer square of 100 mm, a
// lake of 60 mm in it, an island of 20 mm in the lake and an exclave of
// 20 mm. Under the even-odd rule its area is 100² - 60² + 20² + 20² = 7,200
// mm², in whichever order the members are drawn; the label sits at the outer
// square's centre.
TEST(Compounds, AMunicipalityWithALakeAnIslandAndAnExclave) {
    constexpr double kExact = 100.0 * 100.0 - 60.0 * 60.0 + 20.0 * 20.0 + 20.0 * 20.0;
    const double mm = kPointsPerMillimetre;
    const std::string outer = Square(20, 20, 100), lake = Square(20 + 20 * mm, 20 + 20 * mm, 60),
                      island = Square(20 + 40 * mm, 20 + 40 * mm, 20), exclave = Square(20 + 120 * mm, 20, 20);
    const std::vector<std::vector<std::string>> orders = {
        {outer, lake, island, exclave}, {island, exclave, lake, outer}, {lake, island, outer, exclave}};
    for (const auto& order : orders) {
        std::string d;
        for (const std::string& member : order) d += member + " ";
        Session s(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
                  R"(width="800" height="400"><g inkscape:groupmode="layer" inkscape:label="Gebiete">)"
                  R"(<path data-name="it" data-selected="true" fill-rule="evenodd" d=")" +
                  d + R"("/></g></svg>)");
        ASSERT_EQ(s.Run(), kNoErr);
        const std::vector<LabelText> labels = Labels(s.doc());
        ASSERT_EQ(labels.size(), 1u);
        double bound = 1.0;  // the label's whole part
        for (const auto& member : s.Named("it")->children) bound += BoundOf(*member);
        EXPECT_NEAR(labels[0].value(), kExact, bound) << labels[0].text;
        const float half = static_cast<float>(50 * mm);
        EXPECT_FLOAT_EQ(labels[0].anchor.x, 20 + half);
        EXPECT_FLOAT_EQ(labels[0].anchor.y, 400 - (20 + half));
    }
}

// Compounds whose members' order, overlaps and shared points decide nothing:
// the label shows the area drawn under the even-odd rule, against the exact
// area by Green's theorem of a dense polyline of each outline (an
// oracle apart from the raster) combined by the even-odd slabs. Each
// deviates from the exact area by far less than half the area of the
// smallest piece a wrong combination would add or leave out.
struct DrawnCase {
    std::string name;
    std::string d;    // the compound's path data, in SVG y (down)
    double smallest;  // square points: the smallest piece a wrong combination moves
};

void PrintTo(const DrawnCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawnCompounds : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(DrawnCompounds, TheLabelShowsTheAreaDrawn) {
    const DrawnCase& c = GetParam();
    Session s(Svg(R"(<path data-name="it" data-selected="true" fill-rule="evenodd" d=")" + c.d + R"("/>)"));
    const host::Art* it = s.Named("it");
    ASSERT_NE(it, nullptr);
    std::vector<oracle::Polyline> outlines;
    for (const auto& member : it->children) outlines.push_back(oracle::DenseOutline(member->segments));
    const double exact = oracle::EvenOddArea(outlines) / kSquarePointsPerSquareMm;
    ASSERT_EQ(s.Run(), kNoErr);
    const std::vector<LabelText> labels = Labels(s.doc());
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NEAR(labels[0].value(), exact, c.smallest / kSquarePointsPerSquareMm / 4) << labels[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    EvenOdd, DrawnCompounds,
    ::testing::Values(
        // Two 40 pt squares overlapping by 20 x 20: 2,400 square points.
        DrawnCase{"overlapping squares", "M 100 100 L 140 100 L 140 140 L 100 140 Z M 120 120 L 160 120 L 160 160 L 120 160 Z",
                  400},
        DrawnCase{"overlapping squares the other first",
                  "M 120 120 L 160 120 L 160 160 L 120 160 Z M 100 100 L 140 100 L 140 140 L 100 140 Z", 400},
        // A triangle on three corners of a 60 pt square: a hole of 1,800.
        DrawnCase{"triangle on the corners", "M 100 100 L 160 100 L 160 160 L 100 160 Z M 100 100 L 160 100 L 160 160 Z",
                  1800},
        DrawnCase{"triangle first", "M 160 100 L 160 160 L 100 100 Z M 100 160 L 100 100 L 160 100 L 160 160 Z", 1800},
        // A 6 x 6 pt hole at radius 33 inside a four-arc circle of radius 40,
        // between two anchors, beyond the anchors' polygon.
        DrawnCase{"hole beyond the anchors of a circle",
                  "M 200 160 C 222.09139 160 240 177.90861 240 200 C 240 222.09139 222.09139 240 200 240 "
                  "C 177.90861 240 160 222.09139 160 200 C 160 177.90861 177.90861 160 200 160 Z "
                  "M 220.33452 220.33452 L 226.33452 220.33452 L 226.33452 226.33452 L 220.33452 226.33452 Z",
                  36},
        DrawnCase{"the same hole drawn first",
                  "M 220.33452 220.33452 L 220.33452 226.33452 L 226.33452 226.33452 L 226.33452 220.33452 Z "
                  "M 200 160 C 222.09139 160 240 177.90861 240 200 C 240 222.09139 222.09139 240 200 240 "
                  "C 177.90861 240 160 222.09139 160 200 C 160 177.90861 177.90861 160 200 160 Z",
                  36}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// ---- labels -----------------------------------------------------------

TEST(LabelText, FormatByValue) {
    struct Case {
        double area;
        const char* text;
    };
    const Case cases[] = {
        {1000.5, "    1000"},  // above 1000: the whole part, no decimals
        {1000.0, "  1000.0"},  // exactly 1000: one decimal
        {50.0, "    50.0"},
        {49.5, "   49.50"},  // just under 50: two decimals
        {4.0, "    4.00"},
        {-12.5, "  -12.50"},    // a compound whose holes outweigh it
        {3.0e9, "3000000000"},  // beyond a 32-bit integer
        {123456789012.7, "123456789012"},
    };
    for (const Case& c : cases) {
        char text[wendrik::kLabelTextSize];
        wendrik::FormatAreaLabel(c.area, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.area;
    }
    // The largest area still fits, whole.
    char text[wendrik::kLabelTextSize];
    wendrik::FormatAreaLabel(1.7e308, text, sizeof text);
    EXPECT_EQ(std::strlen(text), 309u);
    wendrik::FormatAreaLabel(-1.7e308, text, sizeof text);
    EXPECT_EQ(std::strlen(text), 313u);
}

TEST(Labels, SquaresOfTenAndTwoMillimetres) {
    // 10 mm: density just under 10, about 100 with one decimal; 2 mm: density
    // 10, about 4 with two decimals; labels at the squares' centres.
    Session s(Svg(R"(<path data-name="ten" data-selected="true" d=")" + Square(20, 20, 10) +
                  R"("/><path data-name="two" data-selected="true" d=")" + Square(100, 100, 2) + R"("/>)"));
    ASSERT_EQ(s.Run(), kNoErr);
    const std::vector<LabelText> labels = Labels(s.doc());
    ASSERT_EQ(labels.size(), 2u);
    const LabelText* ten = LabelIn(labels, s.doc(), *s.Named("ten"));
    const LabelText* two = LabelIn(labels, s.doc(), *s.Named("two"));
    ASSERT_TRUE(ten && two);
    EXPECT_EQ(ten->text.size(), 8u);
    EXPECT_EQ(ten->text.substr(ten->text.size() - 2, 1), ".") << ten->text;
    EXPECT_NEAR(ten->value(), 100, BoundOf(*s.Named("ten")));
    EXPECT_EQ(two->text.size(), 8u);
    EXPECT_EQ(two->text.substr(two->text.size() - 3, 1), ".") << two->text;
    EXPECT_NEAR(two->value(), 4, BoundOf(*s.Named("two")));
    const float half = static_cast<float>(kPointsPerMillimetre);
    EXPECT_FLOAT_EQ(two->anchor.x, 100 + half);
    EXPECT_FLOAT_EQ(two->anchor.y, 400 - (100 + half));  // y flipped against the page height
}

TEST(Labels, MadeInTheOrderOfTheSelection) {
    // The selection runs top first: the later SVG element is measured and
    // labelled first.
    Session s(Svg(R"(<path data-name="ten" data-selected="true" d=")" + Square(20, 20, 10) +
                  R"("/><path data-name="two" data-selected="true" d=")" + Square(100, 100, 2) + R"("/>)"));
    ASSERT_EQ(s.Run(), kNoErr);
    const std::vector<LabelText> labels = Labels(s.doc());
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(&labels[0], LabelIn(labels, s.doc(), *s.Named("two")));
}

// ---- layer, log, errors -----------------------------------------------

std::string LogString(const host::Document& doc, const std::string& key) {
    const host::DictEntry* e = doc.dictionary->find(key);
    return e ? e->string : std::string("<absent>");
}

TEST(Layer, MadeOnceOnTopAndCurrentAndLabelsOfEveryRun) {
    Session s(Svg(R"(<path data-selected="true" d=")" + Square(20, 20, 10) +
                  R"("/><polyline data-selected="true" points="0,0 50,50"/>)"));
    ASSERT_EQ(s.Run(), kNoErr);
    ASSERT_EQ(s.Run(), kNoErr);
    host::Document& doc = s.doc();
    int layers = 0;
    for (const auto& l : doc.layers) layers += l->title == wendrik::kCalculatedAreasLayer;
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(doc.layers.front()->title, wendrik::kCalculatedAreasLayer);
    EXPECT_EQ(doc.currentLayer, doc.layers.front().get());
    EXPECT_EQ(Labels(doc).size(), 2u);

    EXPECT_EQ(doc.dictionary->find("ActuellMessages")->integer, 1);
    for (const char* n : {"0", "1"}) {
        EXPECT_EQ(LogString(doc, std::string("PlugInMessage0") + n), "Area Calculation");
        EXPECT_EQ(LogString(doc, std::string("PlugInMessageN") + n), "2");
        EXPECT_EQ(LogString(doc, std::string("PlugInMessage1") + n), "Anzahl berechneter Flaechen: 1");
        EXPECT_EQ(LogString(doc, std::string("PlugInMessage2") + n),
                  "davon zusammengesetzte Fl\xE4"
                  "chen: 0");
    }
}

TEST(Layer, AnExistingLayerIsUsedWhereItIs) {
    Session s(kHead + (R"(<path data-selected="true" d=")" + Square(20, 20, 10) + R"("/></g>)") +
              R"(<g inkscape:groupmode="layer" inkscape:label="calculated areas"></g>)"
              R"(<g inkscape:groupmode="layer" inkscape:label="Oben"></g></svg>)");
    ASSERT_EQ(s.Run(), kNoErr);
    host::Document& doc = s.doc();
    ASSERT_EQ(doc.layers.size(), 3u);
    EXPECT_EQ(doc.layers[1]->title, wendrik::kCalculatedAreasLayer);
    EXPECT_EQ(doc.currentLayer, doc.layers[1].get());
    EXPECT_EQ(Labels(doc).size(), 1u);
}

TEST(Errors, NothingSelectedMakesTheLayerCurrentAndLogsNothing) {
    Session s(Svg(R"(<path d=")" + Square(20, 20, 10) + R"("/>)"));
    EXPECT_EQ(s.Run(), kSelectionInvalid);
    host::Document& doc = s.doc();
    EXPECT_EQ(doc.layers.front()->title, wendrik::kCalculatedAreasLayer);
    EXPECT_EQ(doc.currentLayer, doc.layers.front().get());
    EXPECT_TRUE(Labels(doc).empty());
    EXPECT_EQ(doc.dictionary->find("ActuellMessages"), nullptr);
}

TEST(Errors, OpenPathsOnlyLogZeroes) {
    Session s(Svg(R"(<polyline data-selected="true" points="0,0 50,50 80,0"/>)"));
    wendrik::RunSummary summary;
    ASSERT_EQ(s.Run(&summary), kNoErr);
    EXPECT_TRUE(Labels(s.doc()).empty());
    EXPECT_EQ(LogString(s.doc(), "PlugInMessage10"), "Anzahl berechneter Flaechen: 0");
    EXPECT_EQ(LogString(s.doc(), "PlugInMessage20"),
              "davon zusammengesetzte Fl\xE4"
              "chen: 0");
}

TEST(Errors, AClosedPathWithoutSegmentsHasNoArea) {
    // Nothing to read a first anchor from: skipped like an open path.
    Session s(Svg(R"(<path data-selected="true" d=")" + Square(20, 20, 10) + R"("/>)"));
    host::Art* empty = s.doc().appendChild(s.doc().layers.back()->root.get(), kPathArt);
    empty->closed = true;
    empty->attrs = kArtSelected;
    wendrik::RunSummary summary;
    ASSERT_EQ(s.Run(&summary), kNoErr);
    EXPECT_EQ(summary.areaCount, 1);
    EXPECT_EQ(Labels(s.doc()).size(), 1u);
}

TEST(Errors, ALockedLabelLayerEndsTheRunWithTheHostsError) {
    // The layer can be made current, but no label can be made on it: the run
    // ends with that error, logs nothing and gives back its art set.
    Session s(
        kHead + (R"(<path data-selected="true" d=")" + Square(20, 20, 10) + R"("/></g>)") +
        R"(<g inkscape:groupmode="layer" inkscape:label="calculated areas" sodipodi:insensitive="true"></g></svg>)");
    wendrik::RunSummary summary;
    EXPECT_EQ(s.Run(&summary), kLayerLockedOrHidden);
    EXPECT_EQ(summary.areaCount, 1);
    EXPECT_EQ(summary.labelCount, 0);
    EXPECT_TRUE(Labels(s.doc()).empty());
    EXPECT_EQ(s.doc().dictionary->find("ActuellMessages"), nullptr);
}

}  // namespace
