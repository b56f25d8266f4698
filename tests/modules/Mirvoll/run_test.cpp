// The run in-process against the host library: the placed groups and their
// paths against RotatePoint of the reference, the skipped layers and paths,
// the reference point of a one-anchor first child, and the refusals that
// leave the document as it was.
#include "mirvoll.hpp"
#include "module_fixture.hpp"
#include "tests/support/path_points.hpp"

#include <host/model/document.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using mirvoll::LinePatternParameters;

using testsupport::Corner;

class MirvollRun : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        rivers = doc().layers.front().get();
        rivers->title = "Flüsse";
        references = doc().insertLayer(nullptr, kPlaceAboveAll, "VRO_SYMBOL_REFERENCES");
        // A path before the groups: it is no symbol and shifts no entry.
        AddPath(references->root.get(), "", {{0, 0}, {1, 1}}, false, false);
        // SYMBOL_1: a box about (100, 100) and a tick to (103, 100): the centre of
        // its bounds is (100.5, 100).
        symbol1 = AddGroup(references->root.get(), "SYMBOL_1");
        AddPath(symbol1, "", {{98, 99}, {102, 99}, {102, 101}, {98, 101}}, true, false);
        AddPath(symbol1, "", {{100, 100}, {103, 100}}, false, false);
        // SYMBOL_2: a one-anchor first child marks its point (200, 200).
        symbol2 = AddGroup(references->root.get(), "SYMBOL_2");
        AddPath(symbol2, "", {{200, 200}}, false, false);
        AddPath(symbol2, "", {{200, 200}, {206, 204}}, false, false);
        mirvoll::WriteDefaults(&parameters);
        parameters.exactClosing = 0;
    }

    host::Art* AddGroup(host::Art* parent, const std::string& name) {
        host::Art* g = doc().appendChild(parent, kGroupArt);
        g->name = name;
        return g;
    }
    host::Art* AddPath(host::Art* parent, const std::string& name, const std::vector<FloatPoint>& anchors,
                       bool closed, bool selected = true) {
        host::Art* art = doc().appendChild(parent, kPathArt);
        art->name = name;
        for (const FloatPoint& p : anchors) art->segments.push_back(Corner(p.x, p.y));
        art->closed = closed;
        art->attrs = selected ? kArtSelected : 0;
        art->style = host::Document::defaultPathStyle();
        return art;
    }
    // The placed groups, in the order they were made (the newest is on top).
    std::vector<const host::Art*> Placed() {
        std::vector<const host::Art*> groups;
        if (const host::Layer* layer = doc().layerByTitle("VRO_SYMBOL_OCCURRENCES"))
            for (auto it = layer->root->children.rbegin(); it != layer->root->children.rend(); ++it)
                groups.push_back(it->get());
        return groups;
    }
    std::string Log(const std::string& key) {
        const host::DictEntry* entry = doc().dictionary->find(key);
        return entry != nullptr ? entry->string : "<absent>";
    }
    bool HasLog() { return doc().dictionary->find("ActuellMessages") != nullptr; }

    // Whether group holds the reference's path children moved from origin
    // to at and turned about it by angle degrees, as RotatePoint turns them.
    void ExpectCopy(const host::Art* group, const host::Art* reference, FloatPoint origin, FloatPoint at,
                    double angle) {
        ASSERT_EQ(group->type, kGroupArt);
        EXPECT_EQ(group->name, reference->name);
        ASSERT_EQ(group->children.size(), reference->children.size());
        for (std::size_t c = 0; c < reference->children.size(); ++c) {
            const host::Art& from = *reference->children[c];
            const host::Art& to = *group->children[c];
            EXPECT_EQ(to.closed, from.closed);
            EXPECT_EQ(to.style->stroke.width, from.style->stroke.width);
            ASSERT_EQ(to.segments.size(), from.segments.size());
            for (std::size_t s = 0; s < from.segments.size(); ++s) {
                const FloatPoint p = from.segments[s].anchor;
                float x = static_cast<float>(p.x + (static_cast<double>(at.x) - origin.x));
                float y = static_cast<float>(p.y + (static_cast<double>(at.y) - origin.y));
                RotatePoint(x, y, x, y, at.x, at.y, angle);
                EXPECT_NEAR(to.segments[s].anchor.x, x, 1e-4) << c << "/" << s;
                EXPECT_NEAR(to.segments[s].anchor.y, y, 1e-4) << c << "/" << s;
            }
        }
    }

    host::Layer* rivers = nullptr;
    host::Layer* references = nullptr;
    host::Art* symbol1 = nullptr;
    host::Art* symbol2 = nullptr;
    LinePatternParameters parameters{};
};

TEST_F(MirvollRun, SymbolOneEveryDistanceTurnedAlongThePath) {
    // 50 points long at 53.13 degrees: symbols at 0, 10, 20, 30 and 40.
    AddPath(rivers->root.get(), "Lauter", {{0, 0}, {30, 40}}, false);
    parameters.distance1 = 10;
    mirvoll::RunCounts counts;
    ASSERT_EQ(mirvoll::PlacePattern(parameters, &counts), kNoErr);

    EXPECT_EQ(doc().layers.front()->title, "VRO_SYMBOL_OCCURRENCES");
    const auto placed = Placed();
    ASSERT_EQ(placed.size(), 5u);
    const double angle = std::atan2(40.0, 30.0) * 180 / M_PI;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const FloatPoint at{static_cast<float>(6.0 * i), static_cast<float>(8.0 * i)};
        ExpectCopy(placed[i], symbol1, {100.5f, 100}, at, angle);
        EXPECT_EQ(placed[i]->attrs & kArtSelected, 0);
    }
    EXPECT_EQ(Log("PlugInMessage00"), "Regular Line Pattern");
    EXPECT_EQ(Log("PlugInMessageN0"), "3");
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl verarbeiteter Paths: 1");
    EXPECT_EQ(Log("PlugInMessage20"), "mit 2 Segmenten");
    EXPECT_EQ(Log("PlugInMessage30"), "Anzahl Symbole 5");
}

TEST_F(MirvollRun, AOneAnchorFirstChildSitsOnThePath) {
    AddPath(rivers->root.get(), "Bach", {{0, 0}, {0, 25}}, false);
    parameters.distance1 = 10;
    parameters.useSymbol2 = 1;
    parameters.symbolEntry2 = 1;
    parameters.distance2 = 5;
    ASSERT_EQ(mirvoll::PlacePattern(parameters), kNoErr);
    // 1 at 0, 2 at 10, 1 at 15; the next symbol would be at 25, the end itself.
    const auto placed = Placed();
    ASSERT_EQ(placed.size(), 3u);
    ExpectCopy(placed[0], symbol1, {100.5f, 100}, {0, 0}, 90);
    ExpectCopy(placed[1], symbol2, {200, 200}, {0, 10}, 90);
    ExpectCopy(placed[2], symbol1, {100.5f, 100}, {0, 15}, 90);
    EXPECT_NEAR(placed[1]->children[0]->segments[0].anchor.x, 0, 1e-5);
    EXPECT_NEAR(placed[1]->children[0]->segments[0].anchor.y, 10, 1e-5);
}

TEST_F(MirvollRun, SkipsTheSymbolLayersAndOneAnchorPathsButNotMarkerLayers) {
    AddPath(rivers->root.get(), "", {{0, 0}, {5, 0}, {5, 5}}, true);  // 3 segments, walked round
    AddPath(rivers->root.get(), "", {{50, 50}}, false);                 // one anchor
    host::Layer* marks = doc().insertLayer(nullptr, kPlaceAboveAll, "MARKIERUNG Test");
    AddPath(marks->root.get(), "", {{0, 100}, {4, 100}}, false);
    host::Layer* placedBefore = doc().insertLayer(nullptr, kPlaceAboveAll, "VRO_SYMBOL_OCCURRENCES");
    AddPath(placedBefore->root.get(), "", {{0, 200}, {4, 200}}, false);
    symbol1->children.back()->attrs = kArtSelected;  // a selected path of the reference layer
    parameters.distance1 = 3;
    ASSERT_EQ(mirvoll::PlacePattern(parameters), kNoErr);
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl verarbeiteter Paths: 2");
    EXPECT_EQ(Log("PlugInMessage20"), "mit 5 Segmenten");
    // The triangle is 17.07 long: 0, 3, ..., 15 (6); the marker path 4: 0, 3 (2).
    EXPECT_EQ(Log("PlugInMessage30"), "Anzahl Symbole 8");
    // The existing occurrence layer took them.
    EXPECT_EQ(placedBefore->root->children.size(), 9u);
}

TEST_F(MirvollRun, RefusalsLeaveTheDocumentAsItWas) {
    AddPath(rivers->root.get(), "Lauter", {{0, 0}, {30, 40}}, false);
    struct Case {
        const char* name;
        void (*change)(LinePatternParameters&);
        ErrorCode expected;
    };
    const Case cases[] = {
        {"symbol 1 beyond the groups", [](LinePatternParameters& p) { p.symbolEntry1 = 2; }, kNotFound},
        {"symbol 3 stale while switched on",
         [](LinePatternParameters& p) {
             p.useSymbol3 = 1;
             p.symbolEntry3 = 7;
         },
         kNotFound},
        {"distance 0", [](LinePatternParameters& p) { p.distance1 = 0; }, kBadParameter},
        {"distance 2 negative while switched on",
         [](LinePatternParameters& p) {
             p.useSymbol2 = 1;
             p.distance2 = -1;
         },
         kBadParameter},
    };
    for (const Case& c : cases) {
        LinePatternParameters p = parameters;
        c.change(p);
        EXPECT_EQ(mirvoll::PlacePattern(p), c.expected) << c.name;
        EXPECT_EQ(doc().layerByTitle("VRO_SYMBOL_OCCURRENCES"), nullptr) << c.name;
        EXPECT_FALSE(HasLog()) << c.name;
    }
    // A stale entry of a symbol that takes no part does not matter.
    parameters.symbolEntry3 = 7;
    EXPECT_EQ(mirvoll::PlacePattern(parameters), kNoErr);
}

TEST_F(MirvollRun, AMissingReferenceLayerOrNothingSelectedChangesNothing) {
    AddPath(rivers->root.get(), "Lauter", {{0, 0}, {30, 40}}, false);
    doc().deleteLayer(references);
    EXPECT_EQ(mirvoll::PlacePattern(parameters), kNotFound);
    EXPECT_EQ(doc().layers.size(), 1u);
    EXPECT_FALSE(HasLog());

    rivers->root->children.front()->attrs = 0;
    EXPECT_EQ(mirvoll::PlacePattern(parameters), kSelectionInvalid);
    EXPECT_FALSE(HasLog());
}

TEST_F(MirvollRun, CancelWhileReadingPlacesNothing) {
    AddPath(rivers->root.get(), "", {{0, 0}, {30, 40}}, false);
    AddPath(rivers->root.get(), "", {{0, 10}, {30, 50}}, false);
    host.user().cancelAfter = 2;
    EXPECT_EQ(mirvoll::PlacePattern(parameters), kCancelled);
    EXPECT_TRUE(Placed().empty());
    EXPECT_FALSE(HasLog());
}

TEST_F(MirvollRun, AGoWithoutABlockRunsOnTheDefaults) {
    // 1 mm, exact closing within 5 %: 20 points hold 7 whole millimetres,
    // stretched by 0.8 %, so 8 symbols.
    AddPath(rivers->root.get(), "", {{0, 0}, {20, 0}}, false);
    FilterMessage message{};
    ASSERT_EQ(mirvoll::FilterAlgorithms::RunFilter(&message), kNoErr);
    EXPECT_EQ(Placed().size(), 8u);
    EXPECT_EQ(Log("PlugInMessage30"), "Anzahl Symbole 8");
}

TEST_F(MirvollRun, NoPathStartsBeyondTheSegmentStop) {
    // Stop after 3 stored segments: the first two paths (2 + 3 segments,
    // the closed one with its copy) are read, the third is not.
    AddPath(rivers->root.get(), "", {{0, 0}, {10, 0}}, false);
    AddPath(rivers->root.get(), "", {{0, 20}, {10, 20}}, true);
    AddPath(rivers->root.get(), "", {{0, 40}, {10, 40}}, false);
    parameters.distance1 = 100;
    mirvoll::RunCounts counts;
    ASSERT_EQ(mirvoll::PlacePattern(parameters, &counts, 3), kNoErr);
    EXPECT_EQ(counts.paths, 2);
    EXPECT_EQ(counts.segments, 4);
    EXPECT_EQ(counts.symbols, 2);
}

}  // namespace
