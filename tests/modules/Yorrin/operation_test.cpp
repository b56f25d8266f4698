// The operation in-process against the host library: what it writes, where,
// what it leaves alone, and the log entry.
#include "yorrin.hpp"

#include "module_fixture.hpp"

#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Svg(const std::string& layers) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
           R"(xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="200" height="200">)" +
           layers + "</svg>";
}
std::string Layer(const std::string& title, const std::string& paths) {
    return R"(<g inkscape:groupmode="layer" inkscape:label=")" + title + "\">" + paths + "</g>";
}
std::string Path(const std::string& name, const std::string& d) {
    return R"(<path data-name=")" + name + R"(" data-selected="true" fill="none" stroke="#000000" d=")" + d + R"("/>)";
}

class Intersect : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    yorrin::RunSummary Run(const char* cutterLayer, bool split, ErrorCode expected = kNoErr) {
        yorrin::IntersectParameters parameters{};
        yorrin::WriteDefaults(&parameters);
        std::strncpy(parameters.cutterLayerTitle, cutterLayer, sizeof parameters.cutterLayerTitle - 1);
        parameters.splitPaths = split ? 1 : 0;
        yorrin::RunSummary summary;
        EXPECT_EQ(yorrin::IntersectSelection(parameters, &summary), expected);
        return summary;
    }
    std::vector<const host::Art*> Named(const std::string& name) {
        std::vector<const host::Art*> found;
        doc().walk([&](host::Art* art) {
            if (art->name == name) found.push_back(art);
        });
        return found;
    }
    std::string Log(const std::string& key) {
        const host::DictEntry* entry = doc().dictionary->find(key);
        return entry ? entry->string : "<absent>";
    }
};

// File y runs down; the page is 200 high. Titles reach the module as
// Windows-1252, so these are plain ASCII.
const std::string kRiver = Layer("Wasser", Path("river", "M0,100 L200,100"));

TEST_F(Intersect, OneCrossingGivesOneNewAnchorInADuplicateAboveTheTarget) {
    Open(Svg(kRiver + Layer("Wege", Path("above", "M0,0 L1,1") + Path("road", "M40,20 L60,180") +
                                           Path("dot", "M10,10"))));
    Run("Wasser", false);
    const auto roads = Named("road");
    ASSERT_EQ(roads.size(), 1u);
    ASSERT_EQ(roads[0]->segments.size(), 3u);
    const PathSegment& crossing = roads[0]->segments[1];
    EXPECT_EQ(crossing.anchor.x, 50);  // where the lines cross
    EXPECT_EQ(crossing.anchor.y, 100);
    EXPECT_EQ(crossing.in.x, crossing.anchor.x);
    EXPECT_EQ(crossing.out.y, crossing.anchor.y);
    // In its place: below "above", which the file puts after it.
    const auto& children = roads[0]->parent->children;
    EXPECT_EQ(children[1].get(), roads[0]);
    EXPECT_EQ(Named("river")[0]->segments.size(), 2u);  // cutters stay
    EXPECT_EQ(Named("dot")[0]->segments.size(), 1u);
    EXPECT_EQ(Log("PlugInMessage00"), "Intersection by linear Path Objects");
    EXPECT_EQ(Log("PlugInMessageN0"), "1");
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl Schnittpunkte: 1");
}

TEST_F(Intersect, AStreamEndingOnASlantedRoadCutsItAtItsEnd) {
    // The road falls by 0.1 per point; the plumb stream ends on it at
    // (100, 142) in the file, (100, 58) on the page.
    Open(Svg(Layer("Wasser", Path("stream", "M100,20 L100,142")) + Layer("Wege", Path("road", "M20,150 L180,134"))));
    Run("Wasser", true);
    const auto pieces = Named("road");
    ASSERT_EQ(pieces.size(), 2u);
    for (const host::Art* piece : pieces) {
        ASSERT_EQ(piece->segments.size(), 2u);
        const FloatPoint end = piece->segments[piece->segments[0].anchor.x == 100 ? 0 : 1].anchor;
        EXPECT_EQ(end.x, 100);
        EXPECT_EQ(end.y, 58);
    }
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl Schnittpunkte: 1");
}

TEST_F(Intersect, ClosedTargetsSplitInTwoOrStayClosedWithoutASeam) {
    const std::string svg = Svg(kRiver + Layer("Wege", Path("square", "M140,60 L180,60 180,140 140,140 Z")));
    Open(svg);
    Run("Wasser", true);
    const auto pieces = Named("square");
    ASSERT_EQ(pieces.size(), 2u);
    for (const host::Art* piece : pieces) {
        EXPECT_FALSE(piece->closed);
        EXPECT_EQ(piece->segments.size(), 4u);  // crossing, two corners, crossing
    }
    Open(svg);
    Run("Wasser", false);
    const auto whole = Named("square");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_TRUE(whole[0]->closed);
    ASSERT_EQ(whole[0]->segments.size(), 6u);
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl Schnittpunkte: 2");
}

TEST_F(Intersect, WithoutCuttersNothingChanges) {
    Open(Svg(kRiver + Layer("Wege", Path("road", "M50,20 L50,180"))));
    Run("Strassen", true);
    EXPECT_EQ(Named("road")[0]->segments.size(), 2u);
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl Schnittpunkte: 0");
}

TEST_F(Intersect, ATargetThatWouldExceedThePathLimitStays) {
    Open(Svg(kRiver + Layer("Wege", "")));
    host::Layer* roads = doc().layerByTitle("Wege");
    host::Art* art = doc().appendChild(roads->root.get(), kPathArt);
    art->name = "long";
    art->attrs = kArtSelected;
    // 32,767 anchors zigzagging across the river: any crossing is one too many.
    for (int k = 0; k < 32767; ++k) {
        const float x = 0.001f * static_cast<float>(k);
        art->segments.push_back(PathSegment{{x, k == 0 ? 90.0f : 110.0f}, {x, 0}, {x, 0}, 1});
        art->segments.back().in = art->segments.back().anchor;
        art->segments.back().out = art->segments.back().anchor;
    }
    Run("Wasser", false);
    EXPECT_EQ(Named("long")[0]->segments.size(), 32767u);
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl Schnittpunkte: 0");
}

// A zigzag of n anchors between y = 90 and y = 110 on the layer "Wege",
// between two other paths, and the river at y = 100 crossing every segment.
host::Art* ZigzagBetweenNeighbours(host::Document& doc, int n) {
    host::Layer* roads = doc.layerByTitle("Wege");
    doc.appendChild(roads->root.get(), kPathArt)->name = "above";  // appended art goes below
    host::Art* art = doc.appendChild(roads->root.get(), kPathArt);
    doc.appendChild(roads->root.get(), kPathArt)->name = "below";
    art->name = "zigzag";
    art->attrs = kArtSelected;
    art->style.edit().stroke.width = 2.5f;
    art->dictionary = std::make_shared<host::Dictionary>();
    art->dictionary->set("Klasse").integer = 7;
    for (int k = 0; k < n; ++k) {
        const float x = 10.0f + 0.4f * static_cast<float>(k);
        const float y = k % 2 == 0 ? 90.0f : 110.0f;
        art->segments.push_back(PathSegment{{x, y}, {x, y}, {x, y}, 1});
    }
    return art;
}

// Every piece is a duplicate of the target (style, name, dictionary, its
// place between the target's neighbours, the first piece on top) holding
// storage for its own few segments only, not for the whole target.
TEST_F(Intersect, SplitPiecesCarryTheTargetsLookAndOnlyTheirOwnSegments) {
    Open(Svg(kRiver + Layer("Wege", "")));
    constexpr int kAnchors = 400;
    ZigzagBetweenNeighbours(doc(), kAnchors);
    EXPECT_EQ(Run("Wasser", true).crossings, kAnchors - 1);
    const auto& children = doc().layerByTitle("Wege")->root->children;
    ASSERT_EQ(children.size(), static_cast<size_t>(kAnchors) + 2);
    EXPECT_EQ(children.front()->name, "above");  // top first
    EXPECT_EQ(children.back()->name, "below");
    float previousEnd = 0;
    for (size_t k = 1; k + 1 < children.size(); ++k) {
        const host::Art& piece = *children[k];
        ASSERT_EQ(piece.name, "zigzag");
        EXPECT_EQ(piece.style->stroke.width, 2.5f);
        ASSERT_NE(piece.dictionary, nullptr);
        ASSERT_NE(piece.dictionary->find("Klasse"), nullptr);
        EXPECT_EQ(piece.dictionary->find("Klasse")->integer, 7);
        EXPECT_FALSE(piece.closed);
        const size_t expected = k == 1 || k + 2 == children.size() ? 2 : 3;  // the ends start or end at an anchor
        ASSERT_EQ(piece.segments.size(), expected) << k;
        EXPECT_LE(piece.segments.capacity(), 16u) << k;
        if (k > 1) {
            EXPECT_EQ(piece.segments.front().anchor.x, previousEnd) << k;  // in the target's order
        }
        previousEnd = piece.segments.back().anchor.x;
    }
}

// A run stopped by the host's memory error answers that error, logs nothing
// and leaves the target whole, wherever in the writing it happens.
TEST_F(Intersect, TheHostsMemoryErrorEndsTheRunWithThatError) {
    for (const char* function : {"DuplicateArt", "SetPathSegmentCount", "SetPathSegments"}) {
        Open(Svg(kRiver + Layer("Wege", "")));
        ZigzagBetweenNeighbours(doc(), 5);
        host.failSuiteCall(function, 3, kOutOfMemory);
        Run("Wasser", true, kOutOfMemory);
        host.failSuiteCall("", 0, kNoErr);
        const auto zigzag = Named("zigzag");
        ASSERT_EQ(zigzag.size(), 1u) << function;
        EXPECT_EQ(zigzag[0]->segments.size(), 5u) << function;
        EXPECT_EQ(doc().dictionary->find("PlugInMessage00"), nullptr) << function;
    }
}

TEST_F(Intersect, AnErrorLeavesNoHalfWrittenDuplicate) {
    // The road's layer is locked after the road was selected.
    Open(Svg(kRiver + Layer("Wege", Path("road", "M50,20 L50,180"))));
    doc().layerByTitle("Wege")->editable = false;
    Run("Wasser", true, kLayerLockedOrHidden);
    EXPECT_EQ(Named("road").size(), 1u);
    EXPECT_EQ(Named("road")[0]->segments.size(), 2u);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
}

}  // namespace
