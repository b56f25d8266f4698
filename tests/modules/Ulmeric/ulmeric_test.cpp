// Create Triangle in-process: the frame and grid lines against the closed
// forms of an equilateral triangle, the names and stroke widths of the
// subdivision choices, and the drawing in a host document.
#include "ulmeric.hpp"

#include "module_fixture.hpp"

#include <host/model/document.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using ulmeric::TriangleParameters;
using ulmeric::TrianglePath;

TriangleParameters Parameters(int32_t choice, float side = 283.4647f, float cx = 300.0f, float cy = 400.0f) {
    TriangleParameters p{};
    ulmeric::WriteDefaults(&p);
    p.subdivisionChoice = choice;
    p.sideLength = side;
    p.centreX = cx;
    p.centreY = cy;
    return p;
}

// Distance of p from the line through a and b.
double DistanceToLine(FloatPoint p, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    return std::fabs((p.x - ax) * dy - (p.y - ay) * dx) / std::hypot(dx, dy);
}

TEST(TriangleGeometry, TheFrameIsEquilateralAboutTheCentreAndTheGridLinesRunBetweenItsSides) {
    for (int32_t choice = 1; choice <= 7; ++choice) {
        const double s = 283.4647f, cx = 300.0, cy = 400.0;  // the side as the block holds it
        const std::vector<TrianglePath> paths = ulmeric::TrianglePaths(Parameters(choice));
        const int32_t n = ulmeric::Subdivisions(choice);
        ASSERT_EQ(paths.size(), 1u + 3u * static_cast<std::size_t>(n - 1)) << choice;

        // The frame as the diagram module reads it: corner, side along x, apex at s sin 60 above.
        const TrianglePath& frame = paths.front();
        EXPECT_EQ(frame.name, "Frame");
        EXPECT_DOUBLE_EQ(frame.strokeWidth, s / 300);
        ASSERT_EQ(frame.anchors.size(), 4u);
        const double x0 = cx - s / 2, y0 = cy - s / (2 * std::sqrt(3.0)), h = s * std::sqrt(3.0) / 2;
        const FloatPoint corners[4] = {{float(x0), float(y0)}, {float(x0 + s), float(y0)}, {float(x0 + s / 2), float(y0 + h)},
                                       {float(x0), float(y0)}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(frame.anchors[i].x, corners[i].x, 1e-4) << i;
            EXPECT_NEAR(frame.anchors[i].y, corners[i].y, 1e-4) << i;
        }
        EXPECT_EQ(frame.anchors[0].x, frame.anchors[3].x);
        EXPECT_EQ(frame.anchors[0].y, frame.anchors[3].y);
        EXPECT_NEAR((frame.anchors[0].x + frame.anchors[1].x + frame.anchors[2].x) / 3.0, cx, 1e-4);
        EXPECT_NEAR((frame.anchors[0].y + frame.anchors[1].y + frame.anchors[2].y) / 3.0, cy, 1e-4);

        // Families by slope: 0 (toTop), +tan 60 (toRight), -tan 60 (toLeft);
        // each line has n - j anchors, one per grid crossing, and ends on two sides.
        const struct {
            const char* family;
            double slope;
        } families[] = {{"toTop", 0.0}, {"toRight", std::sqrt(3.0)}, {"toLeft", -std::sqrt(3.0)}};
        for (int f = 0; f < 3; ++f) {
            for (int32_t j = 0; j <= n - 2; ++j) {
                const TrianglePath& line = paths[1 + f * (n - 1) + j];
                EXPECT_EQ(line.name.substr(0, line.name.find(' ')), families[f].family);
                ASSERT_EQ(line.anchors.size(), static_cast<std::size_t>(n - j)) << line.name;
                for (std::size_t k = 1; k < line.anchors.size(); ++k) {
                    const FloatPoint a = line.anchors[k - 1], b = line.anchors[k];
                    EXPECT_NEAR((double(b.y) - a.y) - families[f].slope * (double(b.x) - a.x), 0.0, 1e-3) << line.name;
                    EXPECT_NEAR(std::hypot(double(b.x) - a.x, double(b.y) - a.y), s / n, 1e-3) << line.name;
                }
                const FloatPoint first = line.anchors.front(), last = line.anchors.back();
                const double base = std::fabs(first.y - y0);
                const double left = DistanceToLine(first, x0, y0, x0 + s / 2, y0 + h);
                const double right = DistanceToLine(last, x0 + s, y0, x0 + s / 2, y0 + h);
                const double leftOfLast = DistanceToLine(last, x0, y0, x0 + s / 2, y0 + h);
                switch (f) {
                    case 0:  // from the left side to the right side, (j+1)/n of the height up
                        EXPECT_NEAR(left, 0.0, 1e-3) << line.name;
                        EXPECT_NEAR(right, 0.0, 1e-3) << line.name;
                        EXPECT_NEAR(first.y - y0, (j + 1) * h / n, 1e-3) << line.name;
                        break;
                    case 1:  // from the base, (j+1)/n of the side right of the corner, to the right side
                        EXPECT_NEAR(base, 0.0, 1e-3) << line.name;
                        EXPECT_NEAR(first.x - x0, (j + 1) * s / n, 1e-3) << line.name;
                        EXPECT_NEAR(right, 0.0, 1e-3) << line.name;
                        break;
                    case 2:  // from the base, (j+1)/n of the side left of the right corner, to the left side
                        EXPECT_NEAR(base, 0.0, 1e-3) << line.name;
                        EXPECT_NEAR(x0 + s - first.x, (j + 1) * s / n, 1e-3) << line.name;
                        EXPECT_NEAR(leftOfLast, 0.0, 1e-3) << line.name;
                        break;
                }
            }
        }
    }
}

// The stroke-width table, written out as the sets of line indices.
std::set<int32_t> Every(int32_t from, int32_t to, int32_t step = 10) {
    std::set<int32_t> s;
    for (int32_t j = from; j <= to; j += step) s.insert(j);
    return s;
}

TEST(TriangleGeometry, NamesAndStrokeWidthsFollowTheTable) {
    const double s = 283.4647f;
    const struct {
        int32_t choice;
        std::set<int32_t> strong;  // s / 500
        std::set<int32_t> middle;  // s / 1000
        double rest;
    } table[] = {
        {1, Every(0, 3, 1), {}, 0},
        {2, {4}, {}, s / 1000},
        {3, {4, 9, 14}, {}, s / 1000},
        {4, {4, 9, 14, 19}, {}, s / 1000},
        {5, {9, 19, 29}, {4, 14, 24, 34}, s / 1500},
        {6, {9, 19, 29, 39}, {4, 14, 24, 34, 44}, s / 1500},
        {7, Every(9, 89), Every(4, 94), s / 1500},
    };
    for (const auto& row : table) {
        const int32_t n = ulmeric::Subdivisions(row.choice);
        for (int32_t j = 0; j <= n - 2; ++j) {
            const double expected = row.strong.count(j) ? s / 500 : row.middle.count(j) ? s / 1000 : row.rest;
            EXPECT_DOUBLE_EQ(ulmeric::GridStrokeWidth(row.choice, j, s), expected) << row.choice << " " << j;
        }
    }

    // "10%": nine lines a family, numbered 10 to 90 three wide; the fifth at s / 500.
    std::vector<TrianglePath> paths = ulmeric::TrianglePaths(Parameters(2));
    EXPECT_EQ(paths[1].name, "toTop  10");
    EXPECT_EQ(paths[9].name, "toTop  90");
    EXPECT_EQ(paths[10].name, "toRight  10");
    EXPECT_EQ(paths[27].name, "toLeft  90");
    EXPECT_DOUBLE_EQ(paths[5].strokeWidth, s / 500);
    EXPECT_DOUBLE_EQ(paths[4].strokeWidth, s / 1000);
    // "2,5%": 39 lines a family, numbers stepping by 100 div 40 = 2, from 2 to 78.
    paths = ulmeric::TrianglePaths(Parameters(5));
    ASSERT_EQ(paths.size(), 1u + 3u * 39u);
    EXPECT_EQ(paths[1].name, "toTop   2");
    EXPECT_EQ(paths[2].name, "toTop   4");
    EXPECT_EQ(paths[39].name, "toTop  78");
    EXPECT_EQ(paths[40].name, "toRight   2");
    EXPECT_EQ(paths[117].name, "toLeft  78");
    // "1%": 100 div 100 = 1, up to 99.
    paths = ulmeric::TrianglePaths(Parameters(7));
    EXPECT_EQ(paths[99].name, "toTop  99");
}

TEST(TriangleGeometry, AnyOtherChoiceIsOneSubdivisionWithoutGridLines) {
    for (int32_t choice : {0, 8, -1, 1000}) {
        EXPECT_EQ(ulmeric::Subdivisions(choice), 1);
        EXPECT_EQ(ulmeric::TrianglePaths(Parameters(choice)).size(), 1u) << choice;
    }
}

class DrawTriangleTest : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {};

TEST_F(DrawTriangleTest, DrawsIntoANewGroupOnTheTriangleLayerEachRun) {
    Open(std::make_unique<host::Document>());
    host::Layer* current = doc().currentLayer;
    const TriangleParameters p = Parameters(1, 100.0f, 50.0f, 60.0f);
    ASSERT_EQ(ulmeric::DrawTriangle(p), kNoErr);
    host::Layer* layer = doc().layerByTitle("VRO triangle");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(doc().layerIndex(layer), 0);
    EXPECT_EQ(doc().currentLayer, current);
    ASSERT_EQ(layer->root->children.size(), 1u);
    const host::Art& group = *layer->root->children.front();
    EXPECT_EQ(group.name, "VRO triangle");

    // The paths lie in the group in the order made, each open, stroked process black, unfilled.
    const std::vector<TrianglePath> expected = ulmeric::TrianglePaths(p);
    ASSERT_EQ(group.children.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const host::Art& path = *group.children[i];
        EXPECT_EQ(path.name, expected[i].name);
        EXPECT_FALSE(path.closed);
        EXPECT_EQ(path.style->fillPaint, 0);
        EXPECT_EQ(path.style->strokePaint, 1);
        EXPECT_EQ(path.style->stroke.color.kind, kProcessColor);
        EXPECT_EQ(path.style->stroke.color.cmyk.black, 1.0f);
        EXPECT_EQ(path.style->stroke.color.cmyk.cyan, 0.0f);
        EXPECT_FLOAT_EQ(path.style->stroke.width, static_cast<float>(expected[i].strokeWidth));
        ASSERT_EQ(path.segments.size(), expected[i].anchors.size());
        for (std::size_t k = 0; k < path.segments.size(); ++k) {
            const PathSegment& s = path.segments[k];
            EXPECT_EQ(s.anchor.x, expected[i].anchors[k].x);
            EXPECT_EQ(s.anchor.y, expected[i].anchors[k].y);
            EXPECT_EQ(s.in.x, s.anchor.x);
            EXPECT_EQ(s.out.y, s.anchor.y);
            EXPECT_EQ(s.corner, 1);
        }
    }
    const auto line = [&](const std::string& key) { return doc().dictionary->find(key)->string; };
    EXPECT_EQ(line("PlugInMessage00"), "Dreieck f. Klassenbildung");
    EXPECT_EQ(line("PlugInMessageN0"), "2");
    EXPECT_EQ(line("PlugInMessage10"), "Anzahl Unterteilungen: 5");
    EXPECT_EQ(line("PlugInMessage20"), "Anzahl Dreiecksfelder: 25");

    // A second run adds a second group to the same layer.
    ASSERT_EQ(ulmeric::DrawTriangle(Parameters(2, 100.0f, 50.0f, 60.0f)), kNoErr);
    EXPECT_EQ(doc().layers.size(), 2u);
    ASSERT_EQ(layer->root->children.size(), 2u);
    EXPECT_EQ(layer->root->children.front()->children.size(), 28u);
}

TEST_F(DrawTriangleTest, ALockedTriangleLayerEndsTheRunWithoutAnEntry) {
    auto document = std::make_unique<host::Document>();
    document->insertLayer(document->layers.front().get(), kPlaceAbove, "VRO triangle")->editable = false;
    Open(std::move(document));
    EXPECT_EQ(ulmeric::DrawTriangle(Parameters(2)), kLayerLockedOrHidden);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
}

}  // namespace
