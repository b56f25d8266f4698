// Scaled and class symbols in-process on a page of reference symbols:
// every copied point against P + f (point - c) computed from the reference
// art itself, the choice of symbol by position and class value, the size
// tests, marker and label, and the refusals that leave the document as it
// was.
#include "cubic_oracle.hpp"
#include "diagram_test_support.hpp"
#include "support.hpp"

#include <geometry/float_rounding.hpp>
#include <shell/suites.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace diagramtest;
using quenlor::DiagramParameters;

const std::string kSymbolsPage = FIXTURE_DIR "/data/symbols_page.svg";

class SymbolDiagrams : public BuilderTest {
protected:
    void SetUp() override { OpenPage(); }
    void OpenPage() { Open(testsupport::readFile(kSymbolsPage)); }
    void Use(int16_t type, const std::vector<Row>& rows) {
        p = PlainParameters(type);
        p.xOffset = 0;
        p.yOffset = 0;
        table = MakeTable(rows);
    }

    host::Art* References() { return doc().layerByTitle("VRO_SYMBOL_REFERENCES")->root.get(); }
    host::Art* Reference(const std::string& name) {
        for (host::Art* a : Children(*References()))
            if (a->name == name) return a;
        ADD_FAILURE() << "no reference " << name;
        return nullptr;
    }
    // The diagram groups, in table order (the first location's group is
    // made first and so lies lowest).
    std::vector<host::Art*> Groups() {
        const host::Layer* layer = doc().layerByTitle("VRO diagrams");
        if (layer == nullptr) return {};
        std::vector<host::Art*> groups = Children(*layer->root);
        std::reverse(groups.begin(), groups.end());
        return groups;
    }
    std::vector<host::LogEntry> Log() { return host::readMessageLog(*doc().dictionary); }
    // P of a table row as the mapping of these parameters puts it.
    Pt PageAt(int32_t index) {
        const quenlor::LocationRecord& r = table->records[static_cast<std::size_t>(index)];
        return At(FloatPoint{RoundToFloat(r.x * kK), RoundToFloat(r.y * kK)});
    }
};

// Bounds of a reference as drawn, descendants included: each path's curves
// in closed form.
struct Box {
    double left = 1e30, bottom = 1e30, right = -1e30, top = -1e30;
    void Add(const host::Art& art) {
        if (!art.segments.empty()) {
            const oracle::Box b = oracle::DrawnBox(art.segments, art.closed);
            left = std::min(left, static_cast<double>(b.left));
            right = std::max(right, static_cast<double>(b.right));
            bottom = std::min(bottom, static_cast<double>(b.bottom));
            top = std::max(top, static_cast<double>(b.top));
        }
        for (const auto& c : art.children) Add(*c);
    }
};

// The parts of a reference that its copies hold, in its order: its direct
// paths, compound paths and sub-groups (texts and other kinds are not
// copied).
std::vector<const host::Art*> CopiedParts(const host::Art& art) {
    std::vector<const host::Art*> parts;
    for (const auto& c : art.children)
        if (c->type == kPathArt || c->type == kCompoundPathArt || c->type == kGroupArt) parts.push_back(c.get());
    return parts;
}

// The copies in a diagram group: everything but the label and the marker.
std::vector<const host::Art*> CopiesIn(const host::Art& group) {
    std::vector<const host::Art*> copies;
    for (const auto& c : group.children)
        if (c->type != kTextFrameArt && c->name.rfind("*&", 0) != 0) copies.push_back(c.get());
    return copies;
}

// A copied part against its source: of the same kind; a path with each
// point at P + f (point - c), closed like it, filled like it, stroked with
// its width times f or kept; a compound path or sub-group with each of its
// members so.
void ExpectPlacedPart(const host::Art& copy, const host::Art& source, Pt at, double f, double cx, double cy,
                      bool scaleStrokes) {
    ASSERT_EQ(copy.type, source.type);
    if (copy.type != kPathArt) {
        ASSERT_EQ(copy.children.size(), source.children.size());
        for (std::size_t n = 0; n < copy.children.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "member " << n);
            EXPECT_EQ(copy.children[n]->attrs & kArtLocked, source.children[n]->attrs & kArtLocked);
            ExpectPlacedPart(*copy.children[n], *source.children[n], at, f, cx, cy, scaleStrokes);
        }
        return;
    }
    ASSERT_EQ(copy.segments.size(), source.segments.size());
    EXPECT_EQ(copy.closed, source.closed);
    for (std::size_t s = 0; s < copy.segments.size(); ++s) {
        const PathSegment& a = copy.segments[s];
        const PathSegment& b = source.segments[s];
        const std::pair<FloatPoint, FloatPoint> points[3] = {{a.anchor, b.anchor}, {a.in, b.in}, {a.out, b.out}};
        for (const auto& [made, from] : points) {
            EXPECT_NEAR(made.x, at.x + f * (from.x - cx), 1e-3) << s;
            EXPECT_NEAR(made.y, at.y + f * (from.y - cy), 1e-3) << s;
        }
        EXPECT_EQ(a.corner, b.corner);
    }
    EXPECT_EQ(copy.style->fillPaint, source.style->fillPaint);
    EXPECT_TRUE(SameColour(copy.style->fill.color, source.style->fill.color));
    EXPECT_TRUE(SameColour(copy.style->stroke.color, source.style->stroke.color));
    EXPECT_FLOAT_EQ(copy.style->stroke.width,
                    scaleStrokes ? static_cast<float>(source.style->stroke.width * f) : source.style->stroke.width);
}

// The group holds exactly the reference's copied parts, in its order, each
// scaled by f about the centre c of the reference as drawn onto P.
void ExpectCopiesOf(const host::Art& group, const host::Art& reference, Pt at, double f, bool scaleStrokes) {
    Box box;
    box.Add(reference);
    const double cx = (box.left + box.right) / 2, cy = (box.bottom + box.top) / 2;
    const std::vector<const host::Art*> sources = CopiedParts(reference);
    const std::vector<const host::Art*> copies = CopiesIn(group);
    ASSERT_EQ(copies.size(), sources.size()) << group.name;
    for (std::size_t n = 0; n < copies.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "part " << n);
        ExpectPlacedPart(*copies[n], *sources[n], at, f, cx, cy, scaleStrokes);
    }
}

// Type 10 scales by S(total) = 0.1 sqrt(total); type 12 by "VRO_Factor"
// whatever the total, each location with the symbol of its class value
// (the usable ones are Pfeil, Raute, Leer, Strich; 0 and below take the
// layer's first object, the plain path, as it is). Strokes scale or not.
TEST_F(SymbolDiagrams, CopiesAreTheReferencePathsScaledAboutTheBoundsCentre) {
    struct Case {
        int16_t type;
        int16_t position;  // type 10
        double classValue; // type 12 (the location's only value)
        const char* reference;
    };
    const Case cases[] = {
        {10, 0, 0, "Pfeil"},   {10, 1, 0, "Raute"},   {10, 2, 0, "Leer"},    {10, -1, 0, "Linie"},
        {12, 0, 1, "Pfeil"},   {12, 0, 2.7, "Raute"}, {12, 0, 3, "Leer"},    {12, 0, 4.99, "Strich"},
        {12, 0, 0, "Linie"},   {12, 0, -2, "Linie"},  {12, 0, 0.5, "Linie"},
    };
    for (const Case& c : cases)
        for (const bool scaleStrokes : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.type << " " << c.position << " " << c.classValue << " " << scaleStrokes);
            OpenPage();
            // Totals 400 and 100 for type 10; the class value for type 12.
            if (c.type == 10)
                Use(10, {{"Klein", 100, 200, {60, 40}}, {"Gross", 50, 60, {400}}});
            else
                Use(12, {{"Ort", 100, 200, {c.classValue}}});
            p.symbolPosition = c.position;
            p.strokeScaling = scaleStrokes ? 1 : 0;
            p.factor = c.type == 10 ? 0.1 : 1.5;
            ASSERT_EQ(Run(), kNoErr);
            const std::vector<host::Art*> groups = Groups();
            ASSERT_EQ(groups.size(), table->records.size() - 1);
            for (int32_t i = 1; i < static_cast<int32_t>(table->records.size()); ++i) {
                const host::Art& group = *groups[static_cast<std::size_t>(i - 1)];
                const double total = table->records[static_cast<std::size_t>(i)].total;
                EXPECT_EQ(group.name, std::string(table->records[static_cast<std::size_t>(i)].name) + ":" +
                                          quenlor::WholeNumberText(total));
                const double f = c.type == 10 ? 0.1 * std::sqrt(total) : 1.5;
                ExpectCopiesOf(group, *Reference(c.reference), PageAt(i), f, scaleStrokes);
            }
            // The layer's first object, a path, has nothing to copy: its
            // diagrams hold the marker only, are not counted, and the log
            // says why.
            const bool nothing = std::string(c.reference) == "Linie";
            std::vector<std::string> lines{"Anzahl Diagramme: " +
                                           std::to_string(nothing ? 0 : table->records.size() - 1)};
            if (nothing) lines.push_back("Symbol \"Linie\" enthaelt nichts, was kopiert wird: keine Symbole plaziert");
            const std::vector<host::LogEntry> log = Log();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].title, "VRO: Skalierte Symbole");
            EXPECT_EQ(log[0].lineCount, std::to_string(lines.size()));
            EXPECT_EQ(log[0].lines, lines);
        }
}

// A curved reference is scaled about the centre of the curve as drawn: an
// arch whose handles reach y 67 draws only to 65, so c.y = 62 and a class
// symbol at f = 2 starts 6 below P, not 8.
TEST_F(SymbolDiagrams, ACurvedReferenceIsScaledAboutTheCentreOfTheCurveAsDrawn) {
    host::Art* raute = Reference("Raute");
    ASSERT_EQ(raute->children.size(), 1u);
    host::Art& arch = *raute->children[0];
    arch.segments = {PathSegment{{58, 59}, {58, 59}, {58, 67}, 1}, PathSegment{{62, 59}, {62, 67}, {62, 59}, 1}};
    arch.closed = false;
    Use(12, {{"Ort", 100, 200, {2}}});
    p.factor = 2;
    p.strokeScaling = 0;
    ASSERT_EQ(Run(), kNoErr);
    const std::vector<host::Art*> groups = Groups();
    ASSERT_EQ(groups.size(), 1u);
    ExpectCopiesOf(*groups[0], *raute, PageAt(1), 2, false);
    const std::vector<const host::Art*> copies = CopiesIn(*groups[0]);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NEAR(copies[0]->segments[0].anchor.y, PageAt(1).y - 6, 1e-3);
}

// A reference whose parts are drawn as a compound path (two rings) and a
// sub-group (holding a path and a compound path of its own) besides a path
// and a text: the copies hold the compound path and the sub-group whole, in
// their places among the paths, every point of them scaled about c as the
// paths' are, their strokes scaled with them or kept; the text is named in
// the log. The centre is that of the whole reference, text anchor included.
TEST_F(SymbolDiagrams, CompoundPartsAndSubGroupsAreCopiedWholeScaledAboutTheCentre) {
    const auto ring = [&](host::Art* parent, float x, float y, float side, float width) {
        host::Art* path = doc().appendChild(parent, kPathArt);
        for (const FloatPoint& q : {FloatPoint{x, y}, FloatPoint{x + side, y}, FloatPoint{x + side, y + side},
                                    FloatPoint{x, y + side}})
            path->segments.push_back(PathSegment{q, q, q, 1});
        path->closed = true;
        PathStyle style = host::Document::defaultPathStyle();
        style.stroke.width = width;
        path->style = style;
        return path;
    };
    FloatPoint centre{}, corner{};  // of the whole reference; the compound's first corner
    const auto build = [&] {
        host::Art* raute = Reference("Raute");
        host::Art* lozenge = raute->children[0].get();  // a lozenge 10 points wide and high
        Box l;
        l.Add(*lozenge);
        const auto x = [&](double dx) { return static_cast<float>(l.left + dx); };
        const auto y = [&](double dy) { return static_cast<float>(l.bottom + dy); };
        // The parts in the order text, compound, lozenge, sub-group; all of
        // them reach from 5 left of the lozenge to 9 right of it and from 4
        // below it to 4 above it.
        host::Art* label = doc().newArt(kTextFrameArt, kPlaceInsideOnTop, raute);
        label->name = "Beschriftung";
        label->text.emplace().anchor = FloatPoint{x(5), y(5)};
        host::Art* rings = doc().newArt(kCompoundPathArt, kPlaceAbove, lozenge);
        ring(rings, x(11), y(0), 8, 0.5f);
        ring(rings, x(13), y(2), 4, 0.5f);
        host::Art* sub = doc().appendChild(raute, kGroupArt);
        ring(sub, x(-5), y(-4), 3, 1.5f);
        // Locked in the reference, and so in its copies: its strokes scale all the same.
        host::Art* inner = doc().appendChild(sub, kCompoundPathArt);
        inner->attrs = kArtLocked;
        ring(inner, x(-4), y(12), 2, 0.75f);
        ring(inner, x(-2), y(12), 1, 0.75f);
        centre = FloatPoint{x(7), y(5)};
        corner = FloatPoint{x(11), y(0)};
        return raute;
    };
    for (const int16_t type : {10, 12})
        for (const bool scaleStrokes : {false, true}) {
            SCOPED_TRACE(testing::Message() << type << " " << scaleStrokes);
            OpenPage();
            const host::Art* raute = build();
            ASSERT_EQ(CopiedParts(*raute).size(), 3u);
            if (type == 10)
                Use(10, {{"Klein", 100, 200, {25}}, {"Gross", 50, 60, {400}}});
            else
                Use(12, {{"Ort", 100, 200, {2}}, {"Dort", 50, 60, {2}}});
            p.symbolPosition = 1;
            p.strokeScaling = scaleStrokes ? 1 : 0;
            p.factor = type == 10 ? 0.1 : 1.5;
            ASSERT_EQ(Run(), kNoErr);
            const std::vector<host::Art*> groups = Groups();
            ASSERT_EQ(groups.size(), 2u);
            for (int32_t i = 1; i <= 2; ++i) {
                const double f = type == 10 ? 0.1 * std::sqrt(table->records[static_cast<std::size_t>(i)].total) : 1.5;
                ExpectCopiesOf(*groups[static_cast<std::size_t>(i - 1)], *raute, PageAt(i), f, scaleStrokes);
            }
            // The compound's first corner lies 4 right of the centre and 5
            // below it: at P + f (4, -5).
            const host::Art& copiedRings = *CopiesIn(*groups[0])[0];
            const double f1 = type == 10 ? 0.1 * std::sqrt(table->records[1].total) : 1.5;
            ASSERT_EQ(corner.x - centre.x, 4.0f);
            ASSERT_EQ(corner.y - centre.y, -5.0f);
            EXPECT_NEAR(copiedRings.children[0]->segments[0].anchor.x, PageAt(1).x + f1 * 4, 1e-3);
            EXPECT_NEAR(copiedRings.children[0]->segments[0].anchor.y, PageAt(1).y - f1 * 5, 1e-3);
            const std::vector<host::LogEntry> log = Log();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].lineCount, "2");
            EXPECT_EQ(log[0].lines, (std::vector<std::string>{"Anzahl Diagramme: 2",
                                                              "Nicht kopiert aus Symbol \"Raute\": Text \"Beschriftung\""}));
        }
}

// A class symbol with nothing to copy (a text alone): its locations get the
// marker (and the label) only, are not counted as diagrams, and the log
// says so and names the text; the other symbols' diagrams are drawn and
// counted as before.
TEST_F(SymbolDiagrams, ASymbolWithNothingToCopyIsSaidAndItsDiagramsAreNotCounted) {
    host::Art* strich = Reference("Strich");
    while (!strich->children.empty()) doc().disposeArt(strich->children.front().get());
    doc().appendChild(strich, kTextFrameArt)->text.emplace().anchor = FloatPoint{410, 45};
    Use(12, {{"Eins", 10, 20, {4}}, {"Zwei", 30, 40, {2}}, {"Drei", 50, 60, {4}}});
    p.factor = 1;
    ASSERT_EQ(Run(), kNoErr);
    const std::vector<host::Art*> groups = Groups();
    ASSERT_EQ(groups.size(), 3u);
    for (int32_t i = 1; i <= 3; ++i) {
        const host::Art& group = *groups[static_cast<std::size_t>(i - 1)];
        SCOPED_TRACE(group.name);
        EXPECT_EQ(group.children.back()->name, quenlor::MarkerName(i));
        if (table->records[static_cast<std::size_t>(i)].values[0] == 4)
            EXPECT_TRUE(CopiesIn(group).empty());
        else
            ExpectCopiesOf(group, *Reference("Raute"), PageAt(i), 1, false);
    }
    const std::vector<host::LogEntry> log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].lineCount, "3");
    EXPECT_EQ(log[0].lines,
              (std::vector<std::string>{"Anzahl Diagramme: 1", "Nicht kopiert aus Symbol \"Strich\": Text",
                                        "Symbol \"Strich\" enthaelt nichts, was kopiert wird: keine Symbole plaziert"}));
}

// The marker lies at the bottom of the group on P with the location's
// index, stroked black 0.05 pt, every other style field the host's default;
// the label lies on top, 0.4 (type 10) or 0.3 (type 12) of the value-scaled
// size w' = width S(total), h' = height S(total) off P; the header gets the
// mapping.
TEST_F(SymbolDiagrams, MarkerOnThePointAndLabelOffByTheValueScaledSize) {
    for (const int16_t type : {10, 12}) {
        SCOPED_TRACE(type);
        OpenPage();
        Use(type, {{"Eins", 10, 20, {1}}, {"Zwei", 30, 40, {1}}, {"Drei", 50, 60, {1.5}}});
        p.labels = 1;
        p.factor = 0.5;
        p.symbolPosition = 0;
        ASSERT_EQ(Run(), kNoErr);
        EXPECT_EQ(table->header().values[0], 1.0);
        EXPECT_EQ(table->header().values[1], 0.0);
        EXPECT_EQ(table->header().values[2], 0.0);
        const std::vector<host::Art*> groups = Groups();
        ASSERT_EQ(groups.size(), 3u);
        const double share = type == 10 ? 0.4 : 0.3;
        for (int32_t i = 1; i <= 3; ++i) {
            const host::Art& group = *groups[static_cast<std::size_t>(i - 1)];
            const Pt at = PageAt(i);
            ASSERT_EQ(group.children.size(), 5u) << "label, the sub-group and two paths copied, marker";
            const host::Art& marker = *group.children.back();
            EXPECT_EQ(marker.name, quenlor::MarkerName(i));
            ASSERT_EQ(marker.segments.size(), 1u);
            EXPECT_EQ(At(marker.segments[0].anchor).x, at.x);
            EXPECT_EQ(At(marker.segments[0].anchor).y, at.y);
            EXPECT_EQ(At(marker.segments[0].in).x, at.x);
            EXPECT_EQ(At(marker.segments[0].out).y, at.y);
            EXPECT_TRUE(marker.segments[0].corner);
            PathStyle expected = host::Document::defaultPathStyle();
            expected.fillPaint = 0;
            expected.strokePaint = 1;
            expected.stroke.width = 0.05f;
            const PathStyle& s = marker.style;
            EXPECT_EQ(s.fillPaint, 0);
            EXPECT_EQ(s.strokePaint, 1);
            EXPECT_TRUE(SameColour(s.stroke.color, expected.stroke.color));
            EXPECT_FLOAT_EQ(s.stroke.width, 0.05f);
            EXPECT_EQ(s.stroke.cap, expected.stroke.cap);
            EXPECT_EQ(s.stroke.join, expected.stroke.join);
            EXPECT_EQ(s.stroke.miterLimit, expected.stroke.miterLimit);
            EXPECT_EQ(s.stroke.dash.length, expected.stroke.dash.length);
            EXPECT_EQ(s.evenOdd, expected.evenOdd);

            const host::Art& label = *group.children.front();
            ASSERT_EQ(label.type, kTextFrameArt);
            EXPECT_EQ(label.text->contents, table->records[static_cast<std::size_t>(i)].name);
            // Pfeil is 20 x 10 points; S(total) = 0.5 sqrt(total).
            const double scaled = 0.5 * std::sqrt(table->records[static_cast<std::size_t>(i)].total);
            EXPECT_NEAR(label.text->anchor.x, at.x + share * 20 * scaled, 1e-4);
            EXPECT_NEAR(label.text->anchor.y, at.y + share * 10 * scaled, 1e-4);
        }
    }
}

// Pfeil is 20 points wide and 10 high, drawn at f = 1 (total 100): the
// minimum width bounds the width and the minimum height the height, both
// strictly; a flat symbol is never drawn.
TEST_F(SymbolDiagrams, TheMinimumWidthBoundsTheWidthAndTheMinimumHeightTheHeight) {
    // A threshold value t stands for 0.1 sqrt(t) k points: 4900 for 19.84,
    // 5100 for 20.24, 1200 for 9.82, 1300 for 10.22, 100 for 2.83.
    struct Case {
        int16_t position;
        double minWidth;
        double minHeight;
        bool drawn;
    };
    const Case cases[] = {
        {0, 4900, 1200, true}, {0, 5100, 1200, false}, {0, 4900, 1300, false},
        {0, 1300, 100, true},  {0, 100, 1300, false},  {3, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minWidth << " " << c.minHeight);
        OpenPage();
        Use(10, {{"Ort", 10, 10, {100}}, {"Klein", 20, 20, {1}}});
        p.symbolPosition = c.position;
        p.minSymbolWidth = c.minWidth;
        p.minSymbolHeight = c.minHeight;
        ASSERT_EQ(Run(), kNoErr);
        // The small one (f = 0.1) is left out in every case but none at all.
        const std::vector<host::Art*> groups = Groups();
        const bool smallDrawn = c.minWidth == 0 && c.position == 0;
        ASSERT_EQ(groups.size(), (c.drawn ? 1u : 0u) + (smallDrawn ? 1u : 0u));
        if (c.drawn) {
            EXPECT_EQ(groups.front()->name, "Ort:100");
        }
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_EQ(Log()[0].lines, std::vector<std::string>{"Anzahl Diagramme: " + std::to_string(groups.size())});
    }
}

// A position or class value beyond the usable symbols, or a layer without
// any object, is refused before anything is drawn: no diagram layer art,
// no entry, the table's header as it was. A missing layer is the host's
// kNotFound.
TEST_F(SymbolDiagrams, SymbolsBeyondTheLayerAreRefusedBeforeAnythingIsDrawn) {
    struct Case {
        const char* what;
        int16_t type;
        int16_t position;
        std::vector<double> classValues;
        bool emptyLayer;
        bool noLayer;
        ErrorCode result;
    };
    const ErrorCode refused = quenlor::kNoSuchReferenceSymbol;
    const Case cases[] = {
        {"the popup's trailing entry", 10, 4, {1}, false, false, refused},
        {"far beyond", 10, 32000, {1}, false, false, refused},
        {"one class value beyond, the last location", 12, 0, {1, 2, 3, 5}, false, false, refused},
        {"an undefined class value", 12, 0, {1, std::nan("")}, false, false, refused},
        {"an empty layer, first object", 10, -1, {1}, true, false, refused},
        {"an empty layer, class 0", 12, 0, {0}, true, false, refused},
        {"no layer", 10, 0, {1}, false, true, kNotFound},
        {"no layer, class symbols", 12, 0, {1}, false, true, kNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenPage();
        if (c.emptyLayer) References()->children.clear();
        if (c.noLayer) doc().layers.erase(doc().layers.begin());
        // A second value of 100 but for the last row: the last row comes
        // last in table order.
        std::vector<Row> rows;
        for (std::size_t n = 0; n < c.classValues.size(); ++n) {
            const bool last = n + 1 == c.classValues.size();
            rows.push_back({"Ort" + std::to_string(n), 10.0f * static_cast<float>(n), 10,
                            {c.classValues[n], last ? 0.0 : 100.0}});
        }
        Use(c.type, rows);
        p.symbolPosition = c.position;
        const quenlor::LocationTableHeader before = table->header();
        EXPECT_EQ(Run(), c.result);
        EXPECT_TRUE(Groups().empty());
        EXPECT_TRUE(Log().empty());
        EXPECT_EQ(table->header().values[0], before.values[0]);
        EXPECT_EQ(table->header().values[1], before.values[1]);
    }
}

// A host error while reading the symbol ends the run at once, before
// anything is drawn; one while drawing keeps what was made and writes no
// entry.
TEST_F(SymbolDiagrams, AHostErrorEndsTheRunWithoutAnEntry) {
    struct Case {
        const char* function;
        std::size_t groupsLeft;
    };
    for (const Case c : {Case{"GetArtBounds", 0}, Case{"GetPathSegments", 0}, Case{"DuplicateArt", 2},
                         Case{"TransformArt", 2}}) {
        SCOPED_TRACE(c.function);
        OpenPage();
        Use(10, {{"A", 10, 10, {9}}, {"B", 20, 20, {4}}, {"C", 30, 30, {1}}});
        // While copying or placing the fourth part copied: the second
        // location's sub-group ("Pfeil" has a sub-group and two paths).
        const bool drawing = std::string(c.function) == "DuplicateArt" || std::string(c.function) == "TransformArt";
        host.failSuiteCall(c.function, drawing ? 4 : 1, kOutOfMemory);
        EXPECT_EQ(Run(), kOutOfMemory);
        EXPECT_EQ(Groups().size(), c.groupsLeft);
        EXPECT_TRUE(Log().empty());
    }
}

}  // namespace
