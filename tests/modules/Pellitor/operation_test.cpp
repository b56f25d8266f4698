// The run in-process against the host library: what it writes back and
// logs, per-anchor selection kept through merging, an empty selection, and
// host errors forced at every step, which leave every path whole.
#include "pellitor.hpp"
#include "module_fixture.hpp"
#include "tests/support/path_points.hpp"

#include <host/model/document.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using pellitor::PellitorParameters;

using testsupport::Corner;

class PellitorRun : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        layer = doc().layers.front().get();
        pellitor::WriteDefaults(&parameters);
    }

    host::Art* AddPath(const std::string& name, const std::vector<FloatPoint>& anchors, bool closed = false,
                       bool selected = true) {
        host::Art* art = doc().appendChild(layer->root.get(), kPathArt);
        art->name = name;
        for (const FloatPoint& p : anchors) art->segments.push_back(Corner(p.x, p.y));
        art->closed = closed;
        art->attrs = selected ? kArtSelected : 0;
        return art;
    }

    std::string Log(const std::string& key) {
        const host::DictEntry* entry = doc().dictionary->find(key);
        return entry != nullptr ? entry->string : "<absent>";
    }
    bool HasLog() { return doc().dictionary->find("ActuellMessages") != nullptr; }

    host::Layer* layer = nullptr;
    PellitorParameters parameters{};
};

TEST_F(PellitorRun, MergesClosesRebuildsAndLogs) {
    // A contour line with two close anchors and ends 0.2 point apart; a
    // closed square; a path of two anchors; an unselected line.
    host::Art* contour = AddPath("contour", {{0, 0}, {10, 0}, {10.3f, 0}, {20, 5}, {10, 10}, {0.2f, 0}});
    host::Art* square = AddPath("square", {{0, 20}, {10, 20}, {10, 30}, {0, 30}}, true);
    host::Art* two = AddPath("two", {{0, 40}, {0.1f, 40}});
    host::Art* other = AddPath("other", {{0, 50}, {0.1f, 50}, {0.2f, 50}, {5, 55}}, false, false);
    parameters.mergePoints = 1;
    parameters.closeOpenPaths = 1;
    parameters.rebuildMode = pellitor::kRebuildAll;
    pellitor::RunCounts counts;
    ASSERT_EQ(pellitor::ImproveSelection(parameters, &counts), kNoErr);

    ASSERT_EQ(contour->segments.size(), 4u);
    EXPECT_TRUE(contour->closed);
    EXPECT_NEAR(contour->segments[0].anchor.x, 0.1, 1e-6);
    EXPECT_NEAR(contour->segments[1].anchor.x, 10.15, 1e-5);
    EXPECT_EQ(square->segments.size(), 4u);
    EXPECT_NEAR(square->segments[1].in.x, 7.2423, 1e-4);
    EXPECT_NEAR(square->segments[1].in.y, 17.2423, 1e-4);
    for (const host::Art* unchanged : {two, other})
        for (const PathSegment& s : unchanged->segments) EXPECT_EQ(s.in.x, s.anchor.x) << unchanged->name;
    EXPECT_EQ(other->segments.size(), 4u);

    EXPECT_EQ(counts.closedPaths, 1);
    EXPECT_EQ(counts.deletedPoints, 1);
    EXPECT_EQ(counts.interpolatedPoints, 8);  // the closed contour's 4 anchors and the square's 4
    EXPECT_EQ(Log("PlugInMessage00"), "Improve Beziers and (Contour-)Lines");
    EXPECT_EQ(Log("PlugInMessageN0"), "3");
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl geschlossener Paths: 1");
    EXPECT_EQ(Log("PlugInMessage20"), "Anzahl geloeschter Punkte: 1");
    EXPECT_EQ(Log("PlugInMessage30"), "Anzahl interpolierter Punkte: 8");
}

TEST_F(PellitorRun, ModeFourStillMergesAndCloses) {
    host::Art* contour = AddPath("contour", {{0, 0}, {10, 0}, {10.3f, 0}, {20, 5}, {10, 10}, {0.2f, 0}});
    parameters.mergePoints = 1;
    parameters.closeOpenPaths = 1;
    parameters.rebuildMode = pellitor::kRebuildNone;
    ASSERT_EQ(pellitor::ImproveSelection(parameters), kNoErr);
    EXPECT_EQ(contour->segments.size(), 4u);
    EXPECT_TRUE(contour->closed);
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl geschlossener Paths: 1");
    EXPECT_EQ(Log("PlugInMessage20"), "Anzahl geloeschter Punkte: 1");
    EXPECT_EQ(Log("PlugInMessage30"), "Anzahl interpolierter Punkte: 0");
}

TEST_F(PellitorRun, MergedPathsKeepEachAnchorsSelection) {
    // Only the anchor after the merged pair is selected: after the merge it
    // is still that anchor, now at index 2, which mode 3 rebuilds alone.
    host::Art* line = AddPath("line", {{0, 0}, {10, 0}, {10.3f, 0}, {20, 10}, {30, 10}, {40, 0}});
    line->setSegmentSelection(0, kSegmentNotSelected);
    for (size_t i = 0; i < 6; ++i) line->setSegmentSelection(i, i == 3 ? kSegmentAnchorSelected : kSegmentNotSelected);
    parameters.mergePoints = 1;
    parameters.rebuildMode = pellitor::kRebuildAll;
    pellitor::RunCounts counts;
    ASSERT_EQ(pellitor::ImproveSelection(parameters, &counts), kNoErr);
    ASSERT_EQ(line->segments.size(), 5u);
    EXPECT_EQ(counts.interpolatedPoints, 1);
    std::vector<int16_t> states;
    for (size_t i = 0; i < 5; ++i) states.push_back(line->segmentSelectionAt(i));
    EXPECT_EQ(states, (std::vector<int16_t>{0, 0, 1, 0, 0}));
    EXPECT_NE(line->segments[2].in.x, 20.0f) << "the selected anchor is rebuilt";
    EXPECT_EQ(line->segments[1].in.x, line->segments[1].anchor.x) << "the merged anchor is not selected";
}

TEST_F(PellitorRun, AnEmptySelectionIsNoErrorAndLogsZeros) {
    host::Art* idle = AddPath("idle", {{0, 0}, {10, 0}, {10.3f, 0}, {20, 0}}, false, false);
    parameters.mergePoints = 1;
    ASSERT_EQ(pellitor::ImproveSelection(parameters), kNoErr);
    EXPECT_EQ(idle->segments.size(), 4u);
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl geschlossener Paths: 0");
    EXPECT_EQ(Log("PlugInMessage20"), "Anzahl geloeschter Punkte: 0");
    EXPECT_EQ(Log("PlugInMessage30"), "Anzahl interpolierter Punkte: 0");
}

TEST_F(PellitorRun, WorkArraysThatCannotBeHadChangeNothing) {
    host::Art* contour = AddPath("contour", {{0, 0}, {10, 0}, {10.3f, 0}, {20, 5}, {10, 10}, {0.2f, 0}});
    parameters.mergePoints = 1;
    parameters.closeOpenPaths = 1;
    EXPECT_EQ(pellitor::ImproveSelection(parameters, nullptr, 5), kOutOfMemory);
    EXPECT_EQ(contour->segments.size(), 6u);
    EXPECT_FALSE(contour->closed);
    EXPECT_FALSE(HasLog());
}

// ---- host errors ---------------------------------------------------------------------

// Every path's segments (handles included) and closed flag, by name.
struct PathState {
    std::vector<PathSegment> segments;
    bool closed;
    bool operator==(const PathState& o) const {
        if (closed != o.closed || segments.size() != o.segments.size()) return false;
        for (size_t i = 0; i < segments.size(); ++i) {
            const PathSegment& a = segments[i];
            const PathSegment& b = o.segments[i];
            if (a.anchor.x != b.anchor.x || a.anchor.y != b.anchor.y || a.in.x != b.in.x || a.in.y != b.in.y ||
                a.out.x != b.out.x || a.out.y != b.out.y)
                return false;
        }
        return true;
    }
};
using Snapshot = std::map<std::string, PathState>;

TEST_F(PellitorRun, AHostErrorAtAnyStepLeavesEveryPathWhole) {
    // Each path as it was, after pass 1 and after the whole run: a failed run
    // must leave each path in one of these states, and write no entry.
    auto build = [this] {
        Open(std::make_unique<host::Document>());
        layer = doc().layers.front().get();
        AddPath("a", {{0, 0}, {10, 0}, {10.3f, 0}, {20, 5}, {10, 10}, {0.2f, 0}});
        AddPath("b", {{0, 20}, {10, 20}, {10.2f, 20}, {20, 25}, {30, 20}});
        host::Art* c = AddPath("c", {{0, 40}, {10, 40}, {10.4f, 40}, {20, 45}, {30, 40}, {40, 45}});
        c->setSegmentSelection(4, kSegmentNotSelected);  // its states are written back after the merge
    };
    auto snapshot = [this] {
        Snapshot s;
        for (const auto& art : layer->root->children) s[art->name] = PathState{art->segments, art->closed};
        return s;
    };
    parameters.mergePoints = 1;
    parameters.closeOpenPaths = 1;
    parameters.rebuildMode = pellitor::kRebuildAll;
    build();
    const Snapshot original = snapshot();
    PellitorParameters passOne = parameters;
    passOne.rebuildMode = pellitor::kRebuildNone;
    ASSERT_EQ(pellitor::ImproveSelection(passOne), kNoErr);
    const Snapshot merged = snapshot();
    build();
    ASSERT_EQ(pellitor::ImproveSelection(parameters), kNoErr);
    const Snapshot rebuilt = snapshot();
    for (const auto& [name, state] : merged) {
        ASSERT_FALSE(state == original.at(name)) << name;
        ASSERT_FALSE(state == rebuilt.at(name)) << name;
    }

    struct Case {
        const char* function;
        int64_t call;
    };
    const Case cases[] = {
        {"SetPathSegmentCount", 1}, {"SetPathSegmentCount", 3}, {"SetPathSegments", 1},
        {"SetPathSegments", 3},     {"SetPathClosed", 1},       {"SetPathSegmentSelected", 2},
        {"SetPathSegments", 5},     {"GetPathSegments", 5},     {"GetPathSegmentSelected", 9},
        {"IndexArtSet", 2},
    };
    for (const Case& c : cases) {
        build();
        host.failSuiteCall(c.function, c.call, kUnexpectedException);
        EXPECT_EQ(pellitor::ImproveSelection(parameters), kUnexpectedException) << c.function << " " << c.call;
        for (const auto& [name, state] : snapshot())
            EXPECT_TRUE(state == original.at(name) || state == merged.at(name) || state == rebuilt.at(name))
                << c.function << " " << c.call << ": " << name << " has " << state.segments.size() << " anchors";
        EXPECT_FALSE(HasLog()) << c.function << " " << c.call;
        host.failSuiteCall("", 0, kNoErr);
    }
}

}  // namespace
