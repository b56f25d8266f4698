// Irregular Pattern in-process: the areas a selection gives (compound paths
// with holes and open members, thin outlines), the skipped layers, the
// output form of one- and several-path references, and the runs that end
// before anything is made. The fixture checks that every art set is
// given back.
#include "solvane.hpp"

#include "module_fixture.hpp"

#include <artkit/symbol_occurrence.hpp>
#include <host/model/document.hpp>
#include <host/svg/svg.hpp>
#include <shell/suite_table.hpp>
#include <support.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace solvane;

class PatternRunTest : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    static std::string Map(const std::string& body) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="300" height="300" viewBox="0 0 300 300">)"
               R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES">)"
               R"(<g data-name="Punkt"><circle cx="280" cy="20" r="1"/></g>)"
               R"(<g data-name="Paar"><rect x="270" y="30" width="1" height="1"/><rect x="272" y="30" width="1" height="1"/></g>)"
               R"(</g>)" +
               body + "</svg>";
    }
    PatternParameters Parameters(int16_t count) {
        PatternParameters p{};
        WriteDefaults(&p);
        p.symbolCount = count;
        std::snprintf(p.fillLayerTitle, sizeof p.fillLayerTitle, "%s", "Flaechen");
        return p;
    }
    host::Layer* Occurrences() { return doc().layerByTitle(artkit::kSymbolOccurrenceLayerTitle); }
    std::string Canonical() { return host::writeSvgString(doc()); }
};

// y is up in the document: SVG y 300 - Y.
TEST_F(PatternRunTest, CompoundRingKeepsItsHoleFreeAndCountsAreasAndObstacles) {
    Open(Map(R"(<g inkscape:groupmode="layer" inkscape:label="MARKIERUNG Dellmor"><path data-selected="true" d="M0,150 L300,150"/></g>)"
             R"(<g inkscape:groupmode="layer" inkscape:label="Wege"><path data-selected="true" d="M0,40 L300,45"/>)"
             R"(<path data-selected="true" d="M0,0 L2,2 Z"/></g>)"
             R"(<g inkscape:groupmode="layer" inkscape:label="Flaechen">)"
             R"(<path data-selected="true" fill-rule="evenodd" d="M100,100 L140,100 L140,140 L100,140 Z M10,60 L250,60 L250,250 L10,250 Z M20,20 L30,30"/>)"
             R"(<path data-selected="true" d="M10,260 L20,270 Z"/>)"
             R"(</g>)"));
    PatternParameters p = Parameters(2);
    Symbol(p, 0).percent = 50;
    Symbol(p, 1).percent = 50;
    Symbol(p, 1).entry = 1;
    PatternCounts counts;
    ASSERT_EQ(FillIrregularPattern(p, &counts), kNoErr);
    EXPECT_EQ(counts.areas, 1);
    EXPECT_EQ(counts.obstacles, 1);  // the marker layer and the thin closed outline do not count
    EXPECT_EQ(p.orthogonalLayout, 1);
    host::Layer* layer = Occurrences();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(static_cast<int32_t>(layer->root->children.size()), counts.symbols);
    int paths = 0, groups = 0;
    for (const auto& art : layer->root->children) {
        FloatRect b{};
        double cx = 0, cy = 0;
        std::size_t n = 0;
        auto add = [&](const host::Art& a) {
            for (const auto& s : a.segments) cx += s.anchor.x, cy += s.anchor.y, ++n;
        };
        if (art->children.empty()) {
            EXPECT_EQ(art->name, "Punkt");
            ++paths;
            add(*art);
        } else {
            EXPECT_EQ(art->name, "Paar");
            EXPECT_EQ(art->children.size(), 2u);
            ++groups;
            for (const auto& c : art->children) add(*c);
        }
        (void)b;
        ASSERT_GT(n, 0u);
        cx /= static_cast<double>(n);
        cy /= static_cast<double>(n);
        // Not in the hole (x 100..140, y 160..200 with y up), inside the ring, clear of the road (y ~ 258).
        EXPECT_FALSE(cx > 99 && cx < 141 && cy > 159 && cy < 201) << cx << "," << cy;
        EXPECT_TRUE(cx > 10 && cx < 250 && cy > 50 && cy < 240) << cx << "," << cy;
        EXPECT_TRUE(std::abs(cy - (300 - 40 - 5 * cx / 300)) > 1.5) << cx << "," << cy;
    }
    EXPECT_GT(paths, 50);
    EXPECT_GT(groups, 50);
    EXPECT_EQ(doc().dictionary->find("PlugInMessage00")->string, "Solvane");
}

// A curved outline counts as its anchors: a circle of four Bézier curves
// is filled only inside the diamond of its four anchors.
TEST_F(PatternRunTest, ABezierOutlineIsFilledWithinItsAnchorPolygon) {
    Open(Map(R"(<g inkscape:groupmode="layer" inkscape:label="Flaechen"><path data-selected="true" )"
             R"(d="M250,150 C250,205.2 205.2,250 150,250 C94.8,250 50,205.2 50,150 C50,94.8 94.8,50 150,50 )"
             R"(C205.2,50 250,94.8 250,150 Z"/></g>)"));
    PatternParameters p = Parameters(1);
    Symbol(p, 0).percent = 100;
    PatternCounts counts;
    ASSERT_EQ(FillIrregularPattern(p, &counts), kNoErr);
    EXPECT_EQ(counts.areas, 1);
    host::Layer* layer = Occurrences();
    ASSERT_NE(layer, nullptr);
    ASSERT_GT(layer->root->children.size(), 10u);
    for (const auto& art : layer->root->children) {
        double cx = 0, cy = 0;
        std::size_t n = 0;
        for (const auto& s : art->segments) cx += s.anchor.x, cy += s.anchor.y, ++n;
        for (const auto& c : art->children)
            for (const auto& s : c->segments) cx += s.anchor.x, cy += s.anchor.y, ++n;
        ASSERT_GT(n, 0u);
        cx /= static_cast<double>(n);
        cy /= static_cast<double>(n);
        EXPECT_LT(std::abs(cx - 150) + std::abs(cy - 150), 100.0) << cx << "," << cy;
    }
}

TEST_F(PatternRunTest, NoSymbolOrADeletedGroupLeavesTheDocumentUnchanged) {
    Open(Map(R"(<g inkscape:groupmode="layer" inkscape:label="Flaechen"><path data-selected="true" d="M10,10 L200,10 L200,200 L10,200 Z"/></g>)"));
    const std::string before = Canonical();
    PatternParameters none = Parameters(0);
    EXPECT_NE(FillIrregularPattern(none), kNoErr);
    PatternParameters gone = Parameters(2);
    Symbol(gone, 1).entry = 2;  // only two groups are listed
    EXPECT_EQ(FillIrregularPattern(gone), kNotFound);
    EXPECT_EQ(Canonical(), before);
    EXPECT_EQ(Occurrences(), nullptr);
}

TEST_F(PatternRunTest, OpenPathsAndACompoundWithoutClosedMemberMakeNoAreaAndNoLayer) {
    Open(Map(R"(<g inkscape:groupmode="layer" inkscape:label="Flaechen">)"
             R"(<path data-selected="true" d="M10,10 L200,10 L200,200"/>)"
             R"(<path data-selected="true" fill-rule="evenodd" d="M10,10 L200,10 L200,200 M20,20 L30,30"/></g>)"));
    PatternParameters p = Parameters(1);
    PatternCounts counts;
    ASSERT_EQ(FillIrregularPattern(p, &counts), kNoErr);
    EXPECT_EQ(counts.areas, 0);
    EXPECT_EQ(counts.symbols, 0);
    EXPECT_EQ(Occurrences(), nullptr);
}

// A symbol with nothing to copy (a text alone) places nothing and is not
// counted; the log names its text and says that it places nothing, once
// however many entries draw from it. A symbol no share draws from is not
// named.
TEST_F(PatternRunTest, ASymbolWithNothingToCopyIsSaidOnceAndNotCounted) {
    const std::string map =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="300" height="300" viewBox="0 0 300 300">)"
        R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES">)"
        R"(<g data-name="Punkt"><circle cx="280" cy="20" r="1"/></g>)"
        R"(<g data-name="Schrift"><text x="270" y="40">A</text></g>)"
        R"(<g data-name="Notiz"><text x="270" y="60">B</text></g>)"
        R"(</g><g inkscape:groupmode="layer" inkscape:label="Flaechen">)"
        R"(<path data-selected="true" d="M10,10 L200,10 L200,200 L10,200 Z"/></g></svg>)";
    struct Share {
        int16_t entry;
        float percent;
    };
    // The groups are numbered from the top of the layer: Notiz 0, Schrift 1, Punkt 2.
    const std::vector<Share> cases[] = {
        {{2, 50}, {1, 25}, {1, 25}, {0, 0}},  // Punkt and Schrift twice; Notiz draws nothing
        {{1, 100}},                           // Schrift alone
    };
    for (const std::vector<Share>& shares : cases) {
        SCOPED_TRACE(shares.size());
        Open(map);
        PatternParameters p = Parameters(static_cast<int16_t>(shares.size()));
        for (std::size_t k = 0; k < shares.size(); ++k) {
            Symbol(p, static_cast<int>(k)).entry = shares[k].entry;
            Symbol(p, static_cast<int>(k)).percent = shares[k].percent;
        }
        PatternCounts counts;
        ASSERT_EQ(FillIrregularPattern(p, &counts), kNoErr);
        EXPECT_EQ(counts.areas, 1);
        const host::Layer* layer = Occurrences();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(static_cast<int32_t>(layer->root->children.size()), counts.symbols);
        for (const auto& art : layer->root->children) EXPECT_EQ(art->name, "Punkt");
        if (shares.size() > 1)
            EXPECT_GT(counts.symbols, 20);
        else
            EXPECT_EQ(counts.symbols, 0);
        const auto line = [&](int k) { return doc().dictionary->find("PlugInMessage" + std::to_string(k) + "0")->string; };
        EXPECT_EQ(line(1), "Anzahl generierter Symbole: " + std::to_string(counts.symbols));
        EXPECT_EQ(doc().dictionary->find("PlugInMessageN0")->string, "6");
        EXPECT_EQ(line(5), "Nicht kopiert aus Symbol \"Schrift\": Text");
        EXPECT_EQ(line(6), "Symbol \"Schrift\" enthaelt nichts, was kopiert wird: keine Symbole plaziert");
    }
}

}  // namespace
