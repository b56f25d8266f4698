// The run in-process against the host library: the new paths, their widths,
// styles, layers and groups, the log entry, and host errors forced at every
// step, after which no line is doubled or lost.
#include "varnesk.hpp"
#include "module_fixture.hpp"
#include "tests/support/path_points.hpp"

#include <host/model/document.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using varnesk::VarneskParameters;

using testsupport::Corner;

class VarneskRun : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        water = doc().layers.front().get();
        water->title = "Gewaesser";
        varnesk::WriteDefaults(&parameters);
    }

    host::Art* AddPath(host::Layer* layer, const std::string& name, const std::vector<FloatPoint>& anchors,
                       float width, bool closed = false, bool selected = true) {
        host::Art* art = doc().appendChild(layer->root.get(), kPathArt);
        art->name = name;
        for (const FloatPoint& p : anchors) art->segments.push_back(Corner(p.x, p.y));
        art->closed = closed;
        art->attrs = selected ? kArtSelected : 0;
        art->style = host::Document::defaultPathStyle();
        art->style.edit().stroke.width = width;
        added_[name] = art->serial;
        return art;
    }

    // The art a run made: the paths that were not added (pieces carry their
    // source's name), in stacking order from the bottom (the order they were
    // made in), with their layer.
    std::vector<const host::Art*> NewPaths() {
        std::vector<const host::Art*> found;
        doc().walk([&](host::Art* a) {
            if (a->type != kPathArt) return;
            for (const auto& [name, serial] : added_)
                if (a->serial == serial) return;
            found.push_back(a);
        });
        std::reverse(found.begin(), found.end());
        return found;
    }
    // The path added as name, while it is in the document.
    const host::Art* Named(const std::string& name) {
        const auto it = added_.find(name);
        return it != added_.end() ? doc().artBySerial(it->second) : nullptr;
    }
    std::string Log(const std::string& key) {
        const host::DictEntry* entry = doc().dictionary->find(key);
        return entry != nullptr ? entry->string : "<absent>";
    }
    bool HasLog() { return doc().dictionary->find("ActuellMessages") != nullptr; }

    host::Layer* water = nullptr;
    VarneskParameters parameters{};

private:
    std::map<std::string, uint64_t> added_;  // the serial of each path added, by name
};


double Width(const host::Art* art) { return art->style->stroke.width; }

TEST_F(VarneskRun, WidthsOneAndThreeMeetAtTwo) {
    // A runs 10 then 20 points at width 1, B 10 points at width 3.
    AddPath(water, "a", {{0, 0}, {10, 0}, {30, 0}}, 1);
    AddPath(water, "b", {{30, 0}, {40, 0}}, 3);
    varnesk::RunCounts counts;
    ASSERT_EQ(varnesk::SmoothSelection(parameters, &counts), kNoErr);

    EXPECT_EQ(Named("a"), nullptr);
    EXPECT_EQ(Named("b"), nullptr);
    const auto made = NewPaths();
    ASSERT_EQ(made.size(), 3u);
    // Each new path takes the width at its end: linear by polyline length
    // along A to the mean 2, then B's own width at the chain's far end.
    const double expected[] = {1 + 1.0 / 3, 2, 3};
    const float starts[] = {0, 10, 30};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(made[i]->segments.size(), 2u);
        EXPECT_FALSE(made[i]->closed);
        EXPECT_EQ(made[i]->segments[0].anchor.x, starts[i]);
        EXPECT_NEAR(Width(made[i]), expected[i], 1e-6) << i;
        EXPECT_EQ(made[i]->segments[0].corner, 1);
        EXPECT_EQ(made[i]->parent, water->root.get());
    }
    EXPECT_EQ(counts.paths, 2);
    EXPECT_EQ(Log("PlugInMessage00"), "Smooth Line Width");
    EXPECT_EQ(Log("PlugInMessageN0"), "4");
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl verarbeiteter Paths: 2");
    EXPECT_EQ(Log("PlugInMessage20"), "mit 5 Segmenten");
    EXPECT_EQ(Log("PlugInMessage30"), "Anzahl Unterteilungen: 0");
    EXPECT_EQ(Log("PlugInMessage40"), "zusammengefasst in 0 Gruppen");
}

// The cubic of a segment, evaluated apart from the module.
FloatPoint Cubic(FloatPoint p0, FloatPoint p1, FloatPoint p2, FloatPoint p3, double t) {
    const double s = 1 - t;
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return FloatPoint{static_cast<float>(a * p0.x + b * p1.x + c * p2.x + d * p3.x),
                      static_cast<float>(a * p0.y + b * p1.y + c * p2.y + d * p3.y)};
}

TEST_F(VarneskRun, AChangeAboveTheThresholdIsCutIntoSteppedPieces) {
    // Widths 1 and 2, one segment each: both segments change by 0.5 point,
    // which at 0.2 mm makes int(0.5 / 0.2 + 1) = 3 pieces each.
    host::Art* a = AddPath(water, "a", {{0, 0}, {10, 0}}, 1);
    a->segments[0].out = {3, 4};
    a->segments[1].in = {7, 4};
    a->style.edit().stroke.color.kind = kProcessColor;
    a->style.edit().stroke.color.cmyk = {1, 0.3f, 0, 0};
    AddPath(water, "b", {{10, 0}, {20, 0}}, 2);
    parameters.subdivide = 1;
    varnesk::RunCounts counts;
    ASSERT_EQ(varnesk::SmoothSelection(parameters, &counts), kNoErr);
    const auto made = NewPaths();
    ASSERT_EQ(made.size(), 6u);
    const double widths[] = {1, 1 + 0.5 / 3, 1 + 1.0 / 3, 1.5, 1.5 + 0.5 / 3, 1.5 + 1.0 / 3};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(Width(made[i]), widths[i], 1e-6) << i;
    EXPECT_EQ(counts.subdivisions, 6);
    EXPECT_EQ(Log("PlugInMessage30"), "Anzahl Unterteilungen: 6");

    // A's pieces follow its curve at t = 1/3 and 2/3; their handles are the
    // split's, scaled by 1/3; the inner ends have a handle on the point.
    const FloatPoint p0{0, 0}, p1{3, 4}, p2{7, 4}, p3{10, 0};
    for (int i = 0; i < 3; ++i) {
        const FloatPoint from = Cubic(p0, p1, p2, p3, i / 3.0);
        const FloatPoint to = Cubic(p0, p1, p2, p3, (i + 1) / 3.0);
        const PathSegment& s = made[static_cast<std::size_t>(i)]->segments[0];
        const PathSegment& e = made[static_cast<std::size_t>(i)]->segments[1];
        EXPECT_NEAR(s.anchor.x, from.x, 1e-4) << i;
        EXPECT_NEAR(s.anchor.y, from.y, 1e-4) << i;
        EXPECT_NEAR(e.anchor.x, to.x, 1e-4) << i;
        EXPECT_NEAR(e.anchor.y, to.y, 1e-4) << i;
        EXPECT_EQ(s.in.x, s.anchor.x);
        EXPECT_EQ(e.out.y, e.anchor.y);
    }
    EXPECT_NEAR(made[0]->segments[0].out.x, 1, 1e-6);  // (3, 4) / 3
    EXPECT_NEAR(made[0]->segments[0].out.y, 4.0 / 3, 1e-6);
    EXPECT_NEAR(made[2]->segments[1].in.x, 9, 1e-6);  // 10 + (7 - 10) / 3
    // The source's style with only the width replaced.
    EXPECT_EQ(made[1]->style->stroke.color.kind, kProcessColor);
    EXPECT_FLOAT_EQ(made[1]->style->stroke.color.cmyk.magenta, 0.3f);
    EXPECT_EQ(made[4]->style->stroke.color.kind, host::Document::defaultPathStyle().stroke.color.kind);
}

TEST_F(VarneskRun, ADecreasingWidthStepsDown) {
    AddPath(water, "a", {{0, 0}, {10, 0}}, 2);
    AddPath(water, "b", {{10, 0}, {20, 0}}, 1);
    parameters.subdivide = 1;
    ASSERT_EQ(varnesk::SmoothSelection(parameters), kNoErr);
    const auto made = NewPaths();
    ASSERT_EQ(made.size(), 6u);
    const double widths[] = {2, 2 - 0.5 / 3, 2 - 1.0 / 3, 1.5, 1.5 - 0.5 / 3, 1.5 - 1.0 / 3};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(Width(made[i]), widths[i], 1e-6) << i;
}

TEST_F(VarneskRun, AChangeOfMoreThan8192ThresholdsMakes8193Pieces) {
    AddPath(water, "a", {{0, 0}, {10, 0}}, 1);
    AddPath(water, "b", {{10, 0}, {20, 0}}, 18);
    parameters.subdivide = 1;
    parameters.widthThreshold = 0.002834647f;  // 0.001 mm: t = 0.001, the change 8.5 is 8500 thresholds
    varnesk::RunCounts counts;
    ASSERT_EQ(varnesk::SmoothSelection(parameters, &counts), kNoErr);
    EXPECT_EQ(counts.subdivisions, 2 * 8193);
    const auto made = NewPaths();
    ASSERT_EQ(made.size(), 2u * 8193);
    EXPECT_NEAR(Width(made[8192]), 1 + 8.5 * 8192 / 8193, 1e-4);
    EXPECT_NEAR(made[8192]->segments[1].anchor.x, 10, 1e-5);
}

TEST_F(VarneskRun, GroupsHoldThePiecesOfOneSourcePathEach) {
    host::Layer* roads = doc().insertLayer(water, kPlaceAbove, "Strassen");
    AddPath(water, "a", {{0, 0}, {10, 0}, {20, 0}}, 1);
    AddPath(water, "b", {{20, 0}, {30, 0}}, 2);
    AddPath(roads, "c", {{0, 50}, {10, 50}}, 1);
    AddPath(roads, "d", {{10, 50}, {20, 50}}, 1);
    parameters.subdivide = 1;
    parameters.groupPieces = 1;
    varnesk::RunCounts counts;
    ASSERT_EQ(varnesk::SmoothSelection(parameters, &counts), kNoErr);
    // Each source path's group lies in its own layer; C and D keep width 1.
    // A's two segments change by 0.25 point each (two pieces each), B's by
    // 0.5 (three pieces).
    ASSERT_EQ(water->root->children.size(), 2u);
    ASSERT_EQ(roads->root->children.size(), 2u);
    EXPECT_EQ(counts.groups, 4);
    EXPECT_EQ(Log("PlugInMessage40"), "zusammengefasst in 4 Gruppen");
    const host::Art* groupOfA = water->root->children.back().get();  // made first, now lowest
    ASSERT_EQ(groupOfA->type, kGroupArt);
    EXPECT_EQ(groupOfA->children.size(), 4u);
    EXPECT_EQ(water->root->children.front()->children.size(), 3u);
    for (const auto& road : roads->root->children) {
        ASSERT_EQ(road->type, kGroupArt);
        ASSERT_EQ(road->children.size(), 1u);
        EXPECT_EQ(Width(road->children[0].get()), 1.0);
    }
}

TEST_F(VarneskRun, WhatStaysUnchanged) {
    // A lone path, ends 0.01 apart, a closed path, a path of one anchor, an
    // unselected neighbour: nothing joins.
    host::Art* lone = AddPath(water, "lone", {{0, 0}, {10, 10}}, 1);
    AddPath(water, "left", {{20, 0}, {30, 0}}, 1);
    AddPath(water, "right", {{30.01f, 0}, {40, 0}}, 3);
    AddPath(water, "ring", {{0, 50}, {10, 50}, {10, 60}}, 2, true);
    AddPath(water, "dot", {{0, 0}}, 2);
    AddPath(water, "idle", {{10, 10}, {20, 20}}, 3, false, false);
    varnesk::RunCounts counts;
    ASSERT_EQ(varnesk::SmoothSelection(parameters, &counts), kNoErr);
    EXPECT_TRUE(NewPaths().empty());
    for (const char* name : {"lone", "left", "right", "ring", "dot", "idle"}) EXPECT_NE(Named(name), nullptr) << name;
    EXPECT_EQ(Width(lone), 1.0);
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl verarbeiteter Paths: 3");
    EXPECT_EQ(Log("PlugInMessage20"), "mit 6 Segmenten");
}

TEST_F(VarneskRun, EndsNearEachOtherJoinThoughTheirBoxesLieApart) {
    // 0.005 apart on a straight line along x: the boxes do not touch.
    AddPath(water, "left", {{20, 0}, {30, 0}}, 1);
    AddPath(water, "right", {{30.005f, 0}, {40, 0}}, 3);
    ASSERT_EQ(varnesk::SmoothSelection(parameters), kNoErr);
    EXPECT_EQ(Named("left"), nullptr);
    EXPECT_EQ(Named("right"), nullptr);
    const auto made = NewPaths();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NEAR(Width(made[0]), 2, 1e-6);  // the mean at the junction
    EXPECT_NEAR(Width(made[1]), 3, 1e-6);
}

TEST_F(VarneskRun, NothingSelectedChangesNothingAndWritesNoEntry) {
    AddPath(water, "a", {{0, 0}, {10, 0}}, 1, false, false);
    AddPath(water, "b", {{10, 0}, {20, 0}}, 3, false, false);
    EXPECT_EQ(varnesk::SmoothSelection(parameters), kSelectionInvalid);
    EXPECT_TRUE(NewPaths().empty());
    EXPECT_FALSE(HasLog());
}

TEST_F(VarneskRun, CancelWhileReadingChangesNothing) {
    AddPath(water, "a", {{0, 0}, {10, 0}}, 1);
    AddPath(water, "b", {{10, 0}, {20, 0}}, 3);
    host.user().cancelAfter = 2;
    EXPECT_EQ(varnesk::SmoothSelection(parameters), kCancelled);
    EXPECT_TRUE(NewPaths().empty());
    EXPECT_NE(Named("a"), nullptr);
    EXPECT_FALSE(HasLog());
}

// ---- host errors ---------------------------------------------------------------------

TEST_F(VarneskRun, AHostErrorLeavesNoLineDoubledOrLost) {
    // Two chains of two paths, one segment each, cut into two pieces each
    // (a change of 0.25 point at t = 0.2), in two groups per chain.
    auto build = [this] {
        Open(std::make_unique<host::Document>());
        water = doc().layers.front().get();
        AddPath(water, "a", {{0, 0}, {10, 0}}, 1);
        AddPath(water, "b", {{10, 0}, {20, 0}}, 1.5f);
        AddPath(water, "c", {{0, 50}, {10, 50}}, 1);
        AddPath(water, "d", {{10, 50}, {20, 50}}, 1.5f);
    };
    parameters.subdivide = 1;
    parameters.groupPieces = 1;
    struct Case {
        const char* function;
        int64_t call;
        ErrorCode code;
    };
    const Case cases[] = {
        // The work records, the last of them (the list of art made) while
        // the first group is being made.
        {"AllocateBlock", 1, kOutOfMemory},      {"AllocateBlock", 4, kOutOfMemory},
        {"AllocateBlock", 9, kOutOfMemory},      {"AllocateBlock", 10, kOutOfMemory},
        // The groups are new art, the pieces duplicates of their sources.
        {"NewArt", 1, kUnexpectedException},     {"NewArt", 3, kUnexpectedException},
        {"DuplicateArt", 2, kUnexpectedException}, {"DuplicateArt", 5, kUnexpectedException},
        {"SetArtUserAttr", 3, kUnexpectedException}, {"SetPathSegmentCount", 6, kUnexpectedException},
        {"SetPathStyle", 3, kLayerLockedOrHidden}, {"GetPathStyle", 6, kUnexpectedException},
        {"SetPathSegments", 8, kUnexpectedException}, {"GetFirstArtOfLayer", 2, kUnexpectedException},
        {"DisposeArt", 1, kUnexpectedException}, {"DisposeArt", 3, kUnexpectedException},
        {"DisposeArt", 4, kUnexpectedException},
    };
    for (const Case& c : cases) {
        build();
        host.failSuiteCall(c.function, c.call, c.code);
        EXPECT_EQ(varnesk::SmoothSelection(parameters), c.code) << c.function << " " << c.call;
        EXPECT_FALSE(HasLog()) << c.function << " " << c.call;
        // Each source is either still there without pieces, or gone with
        // its group of two pieces.
        for (const char* name : {"a", "b", "c", "d"}) {
            const host::Art* source = Named(name);
            const float y = (name[0] == 'a' || name[0] == 'b') ? 0.0f : 50.0f;
            const float x = (name[0] == 'a' || name[0] == 'c') ? 0.0f : 10.0f;
            int pieces = 0;
            for (const host::Art* piece : NewPaths())
                if (piece->segments[0].anchor.y == y && piece->segments[0].anchor.x >= x &&
                    piece->segments[0].anchor.x < x + 10)
                    ++pieces;
            EXPECT_EQ(pieces, source != nullptr ? 0 : 2) << c.function << " " << c.call << ": " << name;
        }
        int groups = 0;
        for (const auto& art : water->root->children) groups += art->type == kGroupArt;
        EXPECT_EQ(groups, 4 - [&] {
            int left = 0;
            for (const char* name : {"a", "b", "c", "d"}) left += Named(name) != nullptr;
            return left;
        }()) << c.function << " " << c.call << ": no group without its pieces";
        host.failSuiteCall("", 0, kNoErr);
    }
}

}  // namespace
