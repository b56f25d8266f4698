// Kestrin runs in-process against the host library: what reaches a run from
// stored blocks, the corner flags of rebuilt paths (SVG keeps none), paths
// without anchors, and the effect's walk.
#include "kestrin.hpp"

#include <host/model/document.hpp>
#include <host/suites/handles.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include "module_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using kestrin::KestrinParameters;

class KestrinInProcess : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override { Open(std::make_unique<host::Document>()); }

    host::Art* AddPath(const std::vector<FloatPoint>& anchors, bool closed, host::Art* parent = nullptr,
                       bool selected = true) {
        host::Document& d = doc();
        host::Art* art = d.appendChild(parent != nullptr ? parent : d.layers.front()->root.get(), kPathArt);
        for (const FloatPoint& a : anchors) art->segments.push_back(PathSegment{a, a, a, 1});
        art->closed = closed;
        if (selected) art->attrs |= kArtSelected;
        return art;
    }
};

TEST(KestrinParameters, StoredValuesAreBroughtIntoTheDialogRanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        KestrinParameters stored;
        KestrinParameters used;
    };
    const Case cases[] = {
        {{1.0f, 0.0f, 0.02834647f, 120.0f, 0, 0, 0, 0, 0}, {1.0f, 0.0f, 0.02834647f, 120.0f, 0, 0, 0, 0, 0}},
        {{7.0f, -2.0f, 50.0f, 500.0f, 2.0f, 0.5f, -1.0f, 5, 1}, {1.0f, 0.0f, 28.34647f, 180.0f, 1, 0, 1, 5, 1}},
        {{-1.0f, 3.0f, -4.0f, 0.0f, 1, 1, 1, 0, 0}, {0.0f, 1.0f, 0.0f, 0.001f, 1, 1, 1, 0, 0}},
        {{nan, nan, nan, nan, nan, nan, nan, 0, 0}, {1.0f, 0.0f, 0.02834647f, 120.0f, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const KestrinParameters p = kestrin::ClampedForRun(c.stored);
        EXPECT_EQ(p.tangentStrength, c.used.tangentStrength);
        EXPECT_EQ(p.smoothing, c.used.smoothing);
        EXPECT_EQ(p.snapDistance, c.used.snapDistance);
        EXPECT_EQ(p.angleLimit, c.used.angleLimit);
        EXPECT_EQ(p.continuity, c.used.continuity);
        EXPECT_EQ(p.branches, c.used.branches);
        EXPECT_EQ(p.angleCheck, c.used.angleCheck);
        EXPECT_EQ(p.reserved, c.used.reserved);
    }
    // The effect never snaps, joins or attaches, whatever its record says.
    KestrinParameters all = kestrin::DefaultParameters();
    all.continuity = all.branches = 1.0f;
    const kestrin::RunSettings effect = kestrin::EffectSettings(all);
    EXPECT_FALSE(effect.continuity || effect.branches);
    EXPECT_EQ(effect.snapDistance, 0.0);
}

TEST_F(KestrinInProcess, RebuiltPointsGetTheCornerRuleAndAnglesBeyondTheLimitStayCorners) {
    host::Art* curve = AddPath({{0, 0}, {10, 0}, {20, 10}, {30, 10}}, false);
    host::Art* kink = AddPath({{0, 50}, {10, 50}, {0, 51}}, false);
    host::Art* empty = AddPath({}, true);
    KestrinParameters p = kestrin::DefaultParameters();
    p.angleCheck = 1.0f;
    kestrin::RunCounts counts;
    ASSERT_EQ(kestrin::ConvertSelection(p, &counts), kNoErr);
    ASSERT_EQ(curve->segments.size(), 4u);
    EXPECT_EQ(curve->segments[0].corner, 1);  // a free end
    EXPECT_EQ(curve->segments[1].corner, 0);
    EXPECT_EQ(curve->segments[2].corner, 0);
    EXPECT_EQ(curve->segments[3].corner, 1);
    EXPECT_EQ(kink->segments[1].corner, 1);  // turns by about 174 degrees
    EXPECT_EQ(kink->segments[1].in.x, 10.0f);
    EXPECT_TRUE(empty->segments.empty());
    EXPECT_TRUE(empty->closed);
    EXPECT_EQ(counts.anchors, 7);
    EXPECT_EQ(counts.paths, 3);
    EXPECT_EQ(counts.junctions, 0);
}

TEST_F(KestrinInProcess, AStrengthThatIsNotANumberRunsAtTheDefault) {
    host::Art* a = AddPath({{0, 0}, {10, 0}, {20, 10}}, false);
    KestrinParameters p = kestrin::DefaultParameters();
    p.tangentStrength = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(kestrin::ConvertSelection(p), kNoErr);
    EXPECT_NEAR(a->segments[0].out.x, 3.4883, 1e-4);
}

TEST_F(KestrinInProcess, TheEffectRebuildsEachPathAlone) {
    // Ends that would meet stay apart: the effect never joins.
    host::Art* first = AddPath({{0, 0}, {10, 0}, {20, 5}}, false);
    host::Art* second = AddPath({{20, 5}, {30, 10}, {40, 10}}, false);
    KestrinParameters p = kestrin::DefaultParameters();
    p.continuity = p.branches = 1.0f;
    p.effects = 1;
    ASSERT_EQ(kestrin::ConvertEffectPath(host::toHandle(first), p), kNoErr);
    ASSERT_EQ(kestrin::ConvertEffectPath(host::toHandle(second), p), kNoErr);
    EXPECT_EQ(first->segments[2].in.x != first->segments[2].anchor.x, true);
    EXPECT_EQ(first->segments[2].out.x, 20.0f);  // still a free end
    EXPECT_EQ(second->segments[0].in.x, 20.0f);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
}

}  // namespace
