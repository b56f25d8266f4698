// The operation in-process against the host library: what it deletes,
// selects, marks and logs, and how errors and the user's cancel end it.
#include "lomvard.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/geometry.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Found by argument-dependent lookup, so beside the contract's type.
static bool operator==(const FloatPoint& a, const FloatPoint& b) { return a.x == b.x && a.y == b.y; }
static void PrintTo(const FloatPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

using testsupport::Corner;

std::vector<FloatPoint> Anchors(const host::Art& art) {
    std::vector<FloatPoint> anchors;
    for (const PathSegment& s : art.segments) anchors.push_back(s.anchor);
    return anchors;
}

class Operation : public ::testing::Test {
protected:
    void SetUp() override {
        auto document = std::make_unique<host::Document>();
        doc = document.get();
        roads = doc->layers.front().get();
        roads->title = "Wege";
        doc->currentLayer = roads;
        host.setDocument(std::move(document));
        ASSERT_EQ(shell::AcquireSuiteTable(host.basicServices(), shell::kStandardSuiteTable), kNoErr);
        lomvard::WriteDefaults(&parameters);
    }
    void TearDown() override { shell::ReleaseSuiteTable(host.basicServices(), shell::kStandardSuiteTable); }

    // A selected path, below the layer's earlier ones (so after them in art order).
    host::Art* AddPath(host::Layer* layer, const std::string& name, std::vector<FloatPoint> anchors,
                       bool closed = false, bool selected = true) {
        host::Art* art = doc->appendChild(layer->root.get(), kPathArt);
        art->name = name;
        for (const FloatPoint& p : anchors) art->segments.push_back(Corner(p.x, p.y));
        art->closed = closed;
        art->attrs = selected ? kArtSelected : 0;
        return art;
    }

    static bool Selected(const host::Art* art) { return (art->attrs & kArtSelected) != 0; }

    std::string Log(const std::string& key) const {
        const host::DictEntry* entry = doc->dictionary->find(key);
        return entry ? entry->string : "<absent>";
    }
    bool HasLog() const { return doc->dictionary->find("ActuellMessages") != nullptr; }

    host::Host host;
    host::Document* doc = nullptr;
    host::Layer* roads = nullptr;
    lomvard::GeometryKeepParameters parameters{};
};

TEST_F(Operation, DeletesMarksAndCountsTheSameCoincidentAnchors) {
    // A chain of anchors each 0.0008 from the one before (the third 0.0016
    // from the first), and a last anchor on the first of the closed path.
    host::Art* path = AddPath(roads, "chain",
                              {{0, 0}, {0.0008f, 0}, {0.0016f, 0}, {10, 0}, {10, 10}, {0.0003f, 0.0004f}}, true);
    host::Art* plain = AddPath(roads, "plain", {{50, 50}, {60, 50}});
    lomvard::RunSummary summary;
    ASSERT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters, &summary), kNoErr);

    const std::vector<FloatPoint> deleted{{0.0008f, 0}, {0.0016f, 0}, {0.0003f, 0.0004f}};
    EXPECT_EQ(Anchors(*path), (std::vector<FloatPoint>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(plain->segments.size(), 2u);
    EXPECT_EQ(summary.deletedPoints, deleted);
    EXPECT_EQ(summary.examined, 2);

    host::Layer* marks = doc->layerByTitle("MARKIERUNG Keep Path Selected");
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->root->children.size(), 3u);
    // Each new mark goes on top: the first one made is the bottom-most.
    for (size_t i = 0; i < deleted.size(); ++i) {
        const host::Art& mark = *marks->root->children[deleted.size() - 1 - i];
        ASSERT_EQ(mark.segments.size(), 4u);
        EXPECT_TRUE(mark.closed);
        const float r = static_cast<float>(lomvard::kMarkRadius);
        EXPECT_EQ(mark.segments[0].anchor, (FloatPoint{deleted[i].x, deleted[i].y + r}));
        EXPECT_EQ(mark.segments[1].anchor, (FloatPoint{deleted[i].x + r, deleted[i].y}));
    }

    EXPECT_EQ(Log("PlugInMessage00"), "Lomvard");
    EXPECT_EQ(Log("PlugInMessageN0"), "1");
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl geloeschter Punkte: 3");
}

TEST_F(Operation, MarksGoToTheMarkerLayerInTheirStyleAndTheCurrentLayerStays) {
    host::Layer* water = doc->insertLayer(roads, kPlaceBelow, "Gewaesser");
    doc->currentLayer = water;
    AddPath(roads, "square", {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10.0004f, 10.0003f}}, true);
    ASSERT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters), kNoErr);

    EXPECT_EQ(doc->currentLayer, water);
    EXPECT_TRUE(water->root->children.empty());
    EXPECT_EQ(roads->root->children.size(), 1u);
    ASSERT_EQ(doc->layers.size(), 3u);
    host::Layer* marks = doc->layers.front().get();  // inserted above all
    EXPECT_EQ(marks->title, "MARKIERUNG Keep Path Selected");
    ASSERT_EQ(marks->root->children.size(), 1u);

    const host::Art& mark = *marks->root->children.front();
    const PathStyle expected = host::Document::defaultPathStyle();
    EXPECT_EQ(mark.style->fillPaint, 1);
    EXPECT_EQ(mark.style->fill.color.kind, kProcessColor);
    EXPECT_FLOAT_EQ(mark.style->fill.color.cmyk.magenta, 0.6f);
    EXPECT_FLOAT_EQ(mark.style->fill.color.cmyk.black, 0.4f);
    EXPECT_EQ(mark.style->strokePaint, 1);
    EXPECT_EQ(mark.style->stroke.color.kind, kProcessColor);
    EXPECT_FLOAT_EQ(mark.style->stroke.color.cmyk.cyan, 1.0f);
    EXPECT_FLOAT_EQ(mark.style->stroke.color.cmyk.yellow, 0.5f);
    EXPECT_FLOAT_EQ(mark.style->stroke.width, 0.08f);
    // The fields the module leaves alone are the default style's.
    EXPECT_EQ(mark.style->stroke.cap, expected.stroke.cap);
    EXPECT_EQ(mark.style->stroke.join, expected.stroke.join);
    EXPECT_FLOAT_EQ(mark.style->stroke.miterLimit, expected.stroke.miterLimit);
    EXPECT_EQ(mark.style->stroke.dash.length, expected.stroke.dash.length);

    // The circle of the geometry routine around the deleted anchor.
    const float r = static_cast<float>(lomvard::kMarkRadius), h = static_cast<float>(lomvard::kMarkRadius / 1.8);
    const PathSegment top = mark.segments[0];
    EXPECT_EQ(top.anchor, (FloatPoint{10.0004f, 10.0003f + r}));
    EXPECT_EQ(top.in, (FloatPoint{10.0004f - h, 10.0003f + r}));
    EXPECT_EQ(top.out, (FloatPoint{10.0004f + h, 10.0003f + r}));
}

TEST_F(Operation, TwoRunsShareTheMarkerLayer) {
    AddPath(roads, "first", {{0, 0}, {0, 0.0002f}, {5, 5}});
    ASSERT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters), kNoErr);
    AddPath(roads, "second", {{20, 0}, {20, 0.0002f}, {25, 5}});
    ASSERT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters), kNoErr);
    int markerLayers = 0;
    for (const auto& layer : doc->layers) markerLayers += layer->title == "MARKIERUNG Keep Path Selected";
    EXPECT_EQ(markerLayers, 1);
    EXPECT_EQ(doc->layerByTitle("MARKIERUNG Keep Path Selected")->root->children.size(), 2u);
    EXPECT_EQ(Log("PlugInMessage11"), "Anzahl geloeschter Punkte: 1");
}

TEST_F(Operation, SkipsMarkerLayersOnlyWithTheExactPrefix) {
    host::Layer* old = doc->insertLayer(roads, kPlaceAbove, "MARKIERUNG alt");
    host::Layer* lower = doc->insertLayer(roads, kPlaceAbove, "markierung klein");
    host::Art* marked = AddPath(old, "old", {{0, 0}, {0.0002f, 0}, {5, 0}}, true);
    host::Art* lowered = AddPath(lower, "lower", {{0, 0}, {0.0002f, 0}, {5, 0}}, true);
    lomvard::RunSummary summary;
    ASSERT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters, &summary), kNoErr);  // nothing ticked
    EXPECT_TRUE(Selected(marked));
    EXPECT_EQ(marked->segments.size(), 3u);
    EXPECT_FALSE(Selected(lowered));
    EXPECT_EQ(lowered->segments.size(), 2u);
    EXPECT_EQ(summary.examined, 1);
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl geloeschter Punkte: 1");
}

TEST_F(Operation, KeepsWhatTheTickedTestsMatch) {
    host::Layer* water = doc->insertLayer(roads, kPlaceBelow, "Gewaesser");
    host::Art* ring = AddPath(roads, "ring", {{0, 0}, {10, 0}, {10, 10}}, true);
    host::Art* dot = AddPath(roads, "dot", {{3, 3}});
    host::Art* road = AddPath(roads, "road", {{0, 20}, {10, 20}, {20, 25}, {30, 20}});
    host::Art* again = AddPath(roads, "again", {{30, 20}, {20, 25}, {10, 20}, {0, 20}});
    host::Art* piece = AddPath(roads, "piece", {{10, 20}, {20, 25}});
    host::Art* river = AddPath(water, "river", {{0, 20}, {10, 20}, {20, 25}, {30, 20}});
    host::Art* unselected = AddPath(roads, "unselected", {{7, 7}}, false, false);

    ASSERT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters), kNoErr);  // nothing ticked
    for (host::Art* art : {ring, dot, road, again, piece, river, unselected}) EXPECT_FALSE(Selected(art)) << art->name;

    for (host::Art* art : {ring, dot, road, again, piece, river}) art->attrs = kArtSelected;
    parameters.keepCopies = parameters.keepFragments = 1;
    ASSERT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters), kNoErr);
    // road has later copies; river is a copy on another layer; again is the
    // last copy on road's layer; piece runs along them.
    EXPECT_TRUE(Selected(road));
    EXPECT_TRUE(Selected(again));  // it has river, a later copy
    EXPECT_TRUE(Selected(river));
    EXPECT_TRUE(Selected(piece));
    EXPECT_FALSE(Selected(ring));
    EXPECT_FALSE(Selected(dot));
    EXPECT_FALSE(Selected(unselected));
}

TEST_F(Operation, WithoutDeletionTheAnchorsStayAndTheLogHasNoLine) {
    host::Art* path = AddPath(roads, "square", {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10.0004f, 10.0003f}}, true);
    parameters.deleteCoincidentPoints = 0;
    ASSERT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters), kNoErr);
    EXPECT_EQ(path->segments.size(), 5u);
    EXPECT_EQ(Log("PlugInMessage00"), "Lomvard");
    EXPECT_EQ(Log("PlugInMessageN0"), "0");
    EXPECT_EQ(Log("PlugInMessage10"), "<absent>");
}

TEST_F(Operation, CancelEndsTheRunBeforeTheSelectionChanges) {
    host::Art* first = AddPath(roads, "first", {{0, 0}, {0.0002f, 0}, {5, 5}});
    host::Art* second = AddPath(roads, "second", {{20, 0}, {20.0002f, 0}, {25, 5}});
    host.user().cancelAfter = 1;  // the poll after the first path
    EXPECT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters), kCancelled);
    EXPECT_EQ(first->segments.size(), 2u);  // its deletion was made before the poll
    EXPECT_EQ(second->segments.size(), 3u);
    EXPECT_TRUE(Selected(first));
    EXPECT_TRUE(Selected(second));
    EXPECT_FALSE(HasLog());
    EXPECT_EQ(doc->layerByTitle("MARKIERUNG Keep Path Selected"), nullptr);
}

TEST_F(Operation, AHostErrorEndsTheRunWithoutALogEntry) {
    // The marks cannot go into a locked marker layer; the selection has changed by then.
    host::Layer* marks = doc->insertLayer(roads, kPlaceAbove, "MARKIERUNG Keep Path Selected");
    marks->editable = false;
    host::Art* path = AddPath(roads, "path", {{0, 0}, {0.0002f, 0}, {5, 5}});
    EXPECT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters), kLayerLockedOrHidden);
    EXPECT_FALSE(Selected(path));
    EXPECT_TRUE(marks->root->children.empty());
    EXPECT_FALSE(HasLog());
}

TEST_F(Operation, NothingSelectedChangesNothing) {
    AddPath(roads, "unselected", {{0, 0}, {0.0002f, 0}, {5, 5}}, false, false);
    EXPECT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters), kSelectionInvalid);
    EXPECT_FALSE(HasLog());
    EXPECT_EQ(doc->layers.size(), 1u);
}

TEST_F(Operation, ReleasesWhatItAskedFor) {
    AddPath(roads, "path", {{0, 0}, {0.0002f, 0}, {5, 5}});
    const host::Counters before = host.counters();
    ASSERT_EQ(lomvard::KeepPathsSelectedByGeometry(parameters), kNoErr);
    EXPECT_EQ(host.counters().liveArtSets, before.liveArtSets);
    EXPECT_EQ(host.counters().liveHandles, before.liveHandles);
    EXPECT_EQ(host.counters().dictionaryRefs, before.dictionaryRefs);
    EXPECT_EQ(host.counters().unicodeStrings, before.unicodeStrings);
}

}  // namespace
