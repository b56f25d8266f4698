// Ravisk runs in-process against the host library: protected area nodes,
// marker layers, marks, paths that are too short, stored values, and corner
// flags (SVG keeps none).
#include "ravisk.hpp"

#include <host/model/document.hpp>
#include <host/suites/handles.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include "module_fixture.hpp"
#include "ravisk_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using ravisk::RaviskParameters;
using ravisk::RunCounts;

class RaviskInProcess : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override { Open(std::make_unique<host::Document>()); }

    host::Layer* LayerTitled(const std::string& title) {
        host::Layer* layer = doc().insertLayer(nullptr, kPlaceAboveAll, title);
        return layer;
    }

    host::Art* AddPath(const std::vector<FloatPoint>& anchors, bool closed, host::Layer* layer = nullptr) {
        host::Document& d = doc();
        host::Art* art = d.appendChild((layer != nullptr ? layer : d.layers.back().get())->root.get(), kPathArt);
        for (const FloatPoint& a : anchors) art->segments.push_back(PathSegment{a, a, a, 1});
        art->closed = closed;
        art->attrs |= kArtSelected;
        return art;
    }

    std::string LogLine(int line) {
        const host::DictEntry* e = doc().dictionary->find("PlugInMessage" + std::to_string(line) + "0");
        return e != nullptr ? e->string : std::string();
    }
};

RaviskParameters Parameters(float d, int16_t marks = 0) {
    RaviskParameters p = ravisk::DefaultParameters();
    p.maxDeviation = d;
    p.markRemoved = marks;
    return p;
}

using ravisktest::SameBits;

TEST(RaviskParameters, StoredValuesAreBroughtIntoTheDialogRanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        RaviskParameters stored;
        float deviation, angle;
        int16_t flags;
    };
    const Case cases[] = {
        {{0.5669294f, 30.0f, 0, 0, 0, 0}, 0.5669294f, 30.0f, 0},
        {{500.0f, 300.0f, 3, -1, 7, 1}, 100.0f, 180.0f, 1},
        {{-2.0f, -5.0f, 1, 1, 1, 0}, 0.0f, 0.0f, 1},
        {{nan, nan, 0, 0, 0, 0}, 0.5669294f, 30.0f, 0},
    };
    for (const Case& c : cases) {
        const RaviskParameters p = ravisk::ClampedForRun(c.stored);
        EXPECT_EQ(p.maxDeviation, c.deviation);
        EXPECT_EQ(p.angleLimit, c.angle);
        EXPECT_EQ(p.angleLimitOn, c.flags);
        EXPECT_EQ(p.jitter, c.flags);
        EXPECT_EQ(p.markRemoved, c.flags);
    }
    // The limit is 180 degrees unless it is switched on.
    RaviskParameters p = ravisk::DefaultParameters();
    EXPECT_EQ(ravisk::SettingsOf(p).angleLimit, 180.0);
    p.angleLimitOn = 1;
    EXPECT_EQ(ravisk::SettingsOf(p).angleLimit, 30.0);
}

TEST_F(RaviskInProcess, TwoSquaresSharingASideKeepTwoIdenticalProtectedNodes) {
    // The right square's shared corners lie 0.004 and 0.008 off; with the
    // largest deviation every other point could go.
    host::Art* left = AddPath({{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}, true);
    host::Art* right = AddPath({{9.996f, 10.008f}, {9.998f, 5}, {9.996f, 0.008f}, {20, 0}, {20, 10}}, true);
    RunCounts counts;
    ASSERT_EQ(ravisk::EliminateSelection(Parameters(100), &counts), kNoErr);
    EXPECT_EQ(counts.nodes, 2);
    ASSERT_EQ(left->segments.size(), 3u);
    ASSERT_EQ(right->segments.size(), 3u);
    // Both node corners survive in both paths, bit for bit, as corners.
    auto middle = [](float a, float b) { return static_cast<float>((static_cast<double>(a) + b) / 2.0); };
    const FloatPoint lower{middle(10, 9.996f), middle(0, 0.008f)}, upper{middle(10, 9.996f), middle(10, 10.008f)};
    for (const host::Art* art : {left, right}) {
        int found = 0;
        for (const PathSegment& s : art->segments)
            if (SameBits(s.anchor, lower) || SameBits(s.anchor, upper)) {
                ++found;
                EXPECT_EQ(s.corner, 1);
                EXPECT_TRUE(SameBits(s.in, s.anchor) && SameBits(s.out, s.anchor));
            }
        EXPECT_EQ(found, 2);
    }
    EXPECT_EQ(LogLine(1), "Anzahl bearbeiteter Paths: 2");
    EXPECT_EQ(LogLine(2), "Anzahl geschuetzter Flaechenknoten: 2");
    EXPECT_EQ(LogLine(3), "Anzahl geloeschter Punkte: 4");
    EXPECT_EQ(LogLine(4), "Anteil in Prozent: 40");
}

// Four squares meet at (100, 100), each with its own copy of that corner,
// two of the copies 0.0156 apart: the corner is one protected node, and
// every square keeps it, bit for bit, at the copies' mean.
TEST_F(RaviskInProcess, ACornerDrawnFourTimesIsOneProtectedNode) {
    const FloatPoint copies[] = {{100.0078f, 100.0078f}, {100, 100.0078f}, {100.0078f, 100}, {100.0156f, 100}};
    const float lowerLeft[4][2] = {{100, 100}, {0, 100}, {100, 0}, {0, 0}};
    std::vector<host::Art*> squares;
    for (int s = 0; s < 4; ++s) {
        const float x0 = lowerLeft[s][0], y0 = lowerLeft[s][1];
        std::vector<FloatPoint> ring;
        for (const FloatPoint p : {FloatPoint{x0, y0}, {x0 + 100, y0}, {x0 + 100, y0 + 100}, {x0, y0 + 100}})
            ring.push_back(p.x == 100 && p.y == 100 ? copies[s] : p);
        squares.push_back(AddPath(ring, true));
    }
    RunCounts counts;
    ASSERT_EQ(ravisk::EliminateSelection(Parameters(0.5f), &counts), kNoErr);
    EXPECT_EQ(counts.nodes, 5);
    std::vector<FloatPoint> ends;
    for (const host::Art* a : squares)
        for (const PathSegment& s : a->segments)
            if (std::fabs(s.anchor.x - 100) < 0.1 && std::fabs(s.anchor.y - 100) < 0.1) ends.push_back(s.anchor);
    ASSERT_EQ(ends.size(), 4u);
    for (const FloatPoint& e : ends) EXPECT_TRUE(SameBits(e, ends[0]));
    EXPECT_NEAR(ends[0].x, 100.0078, 1e-4);
    EXPECT_NEAR(ends[0].y, 100.0039, 1e-4);
}

TEST_F(RaviskInProcess, PathsOnMarkerLayersStayAndARunOnNothingReadableReportsZero) {
    host::Layer* marks = LayerTitled("MARKIERUNG alt");
    host::Art* old = AddPath({{0, 0}, {1, 0}, {2, 0}}, false, marks);
    RunCounts counts;
    ASSERT_EQ(ravisk::EliminateSelection(Parameters(1), &counts), kNoErr);
    EXPECT_EQ(old->segments.size(), 3u);
    EXPECT_EQ(counts.paths, 0);
    EXPECT_EQ(LogLine(1), "Anzahl bearbeiteter Paths: 0");
    EXPECT_EQ(LogLine(4), "Anteil in Prozent: 0");
    // The effect leaves them too.
    ASSERT_EQ(ravisk::EliminateEffectPath(host::toHandle(old), Parameters(1)), kNoErr);
    EXPECT_EQ(old->segments.size(), 3u);
}

TEST_F(RaviskInProcess, ThreeRemovalsGiveThreeCirclesInTheMarkerLayer) {
    host::Layer* current = doc().layers.back().get();
    doc().currentLayer = current;
    AddPath({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false);
    AddPath({{50, 50}}, false);  // a lone anchor survives
    RunCounts counts;
    ASSERT_EQ(ravisk::EliminateSelection(Parameters(1, 1), &counts), kNoErr);
    EXPECT_EQ(counts.removed, 3);
    host::Layer* layer = doc().layerByTitle("MARKIERUNG Point Elimination");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->root->children.size(), 3u);
    const float centres[] = {1, 2, 3};  // in removal order: the first of equal heights goes first
    for (size_t i = 0; i < 3; ++i) {
        const host::Art* circle = layer->root->children[2 - i].get();  // the newest on top
        ASSERT_EQ(circle->segments.size(), 4u);
        EXPECT_TRUE(circle->closed);
        EXPECT_FLOAT_EQ(circle->segments[0].anchor.x, centres[i]);
        EXPECT_FLOAT_EQ(circle->segments[0].anchor.y, 0.5f);
        EXPECT_FLOAT_EQ(circle->segments[1].anchor.x, centres[i] + 0.5f);
        EXPECT_EQ(circle->style->fill.color.cmyk.cyan, 0.4f);
        EXPECT_EQ(circle->style->stroke.color.cmyk.magenta, 0.25f);
        EXPECT_EQ(circle->style->stroke.width, 0.08f);
        EXPECT_TRUE(circle->style->fillPaint && circle->style->strokePaint);
    }
    EXPECT_EQ(doc().currentLayer, current);
    EXPECT_EQ(current->root->children.size(), 2u);
    EXPECT_EQ(current->root->children[1]->segments.size(), 1u);
}

TEST_F(RaviskInProcess, PathsShorterThanTheThinningKeepsStayAsTheyAre) {
    host::Art* lone = AddPath({{5, 5}}, false);
    host::Art* twoClosed = AddPath({{0, 0}, {1, 0}}, true);
    host::Art* empty = AddPath({}, false);
    RunCounts counts;
    ASSERT_EQ(ravisk::EliminateSelection(Parameters(100), &counts), kNoErr);
    EXPECT_EQ(lone->segments.size(), 1u);
    EXPECT_EQ(twoClosed->segments.size(), 2u);
    EXPECT_TRUE(twoClosed->closed);
    EXPECT_TRUE(empty->segments.empty());
    EXPECT_TRUE(doc().isLive(lone) && doc().isLive(twoClosed) && doc().isLive(empty));
    EXPECT_EQ(counts.paths, 3);
    EXPECT_EQ(counts.removed, 0);
}

TEST_F(RaviskInProcess, TheEffectNeverMarksAndUsesNoNodes) {
    host::Art* a = AddPath({{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}, true);
    AddPath({{10, 10}, {10, 5}, {10, 0}, {20, 0}, {20, 10}}, true);
    ASSERT_EQ(ravisk::EliminateEffectPath(host::toHandle(a), Parameters(100, 1)), kNoErr);
    EXPECT_EQ(a->segments.size(), 3u);  // no node keeps a shared corner
    EXPECT_EQ(doc().layerByTitle("MARKIERUNG Point Elimination"), nullptr);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
}

}  // namespace
