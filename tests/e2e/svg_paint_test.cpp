// The paint of changed art as a renderer shows it: shapes filled with a
// gradient, a pattern, a style sheet's class on the shape or on its group,
// or a colour inherited from the group, each drawn plain and turned by its
// own transform, are changed by a filter and by a move; rsvg-convert renders
// the file before and after, and every sample point inside a changed shape
// keeps the colour it had. Rivers coloured and sized by classes keep their
// colour when a module cuts them into new pieces.
#include "e2e_support.hpp"
#include "render.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

using e2e::fixture;
using e2e::near;
using e2e::render;
using e2e::text;
using testsupport::Picture;
using testsupport::runPlughost;

namespace {

// The shapes of paint-kinds.svg: ellipses of radii 45 and 22 around
// (80, cy) and, turned by 30 degrees about their centre, (230, cy).
struct Shape {
    const char* id;
    double cx, cy;
    bool turned;
    Picture::Pixel solid;  // the colour a renderer shows inside, when it is one colour
};
const Shape kShapes[] = {
    {"gradient-plain", 80, 40, false, {}},
    {"gradient-turned", 230, 40, true, {}},
    {"pattern-plain", 80, 110, false, {}},
    {"pattern-turned", 230, 110, true, {}},
    {"element-class-plain", 80, 180, false, {0x30, 0x70, 0xc0, 255}},
    {"element-class-turned", 230, 180, true, {0x30, 0x70, 0xc0, 255}},
    {"group-class-plain", 80, 250, false, {0x2a, 0x9d, 0x3a, 255}},
    {"group-class-turned", 230, 250, true, {0x2a, 0x9d, 0x3a, 255}},
    {"inherited-plain", 80, 320, false, {0xc0, 0x40, 0x20, 255}},
    {"inherited-turned", 230, 320, true, {0xc0, 0x40, 0x20, 255}},
};

// Points well inside an ellipse, relative to its centre along its own axes:
// across the gradient, and on the middle of the pattern's stripes (a tile is
// a quarter of the shape's width, half of it green).
const double kAlong[] = {-30, -16.875, -5.625, 5.625, 16.875, 30};
const double kAcross[] = {-8, 0, 8};

// A sample point on the page (y down).
std::pair<int, int> samplePoint(const Shape& s, double along, double across, double shiftX) {
    double x = along, y = across;
    if (s.turned) {
        const double a = 30 * std::numbers::pi / 180;
        x = along * std::cos(a) - across * std::sin(a);
        y = along * std::sin(a) + across * std::cos(a);
    }
    return {static_cast<int>(std::floor(s.cx + x + shiftX)), static_cast<int>(std::floor(s.cy + y))};
}

// Every sample point of every shape shows after the change (the shapes moved
// by shiftX) what it showed before.
void expectSamePaint(const Picture& before, const Picture& after, double shiftX) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.id);
        std::vector<Picture::Pixel> seen;
        for (double along : kAlong) {
            for (double across : kAcross) {
                auto [x0, y0] = samplePoint(s, along, across, 0);
                auto [x1, y1] = samplePoint(s, along, across, shiftX);
                const Picture::Pixel was = before.at(x0, y0), is = after.at(x1, y1);
                EXPECT_TRUE(near(was, is, 24)) << "at " << along << "," << across << ": " << text(was) << " became "
                                                << text(is);
                if (s.solid.a) {
                    EXPECT_TRUE(near(was, s.solid, 3)) << "the fixture renders " << text(was);
                }
                seen.push_back(was);
            }
        }
        if (!s.solid.a) {
            // Gradient and pattern: more than one colour inside.
            bool several = false;
            for (const auto& p : seen) several = several || !near(p, seen.front(), 60);
            EXPECT_TRUE(several) << "the fixture's paint is not one colour";
        }
    }
}

}  // namespace

TEST(SvgPaint, ChangedShapesKeepTheirPaintInTheRenderedPicture) {
    testsupport::TempDir dir;
    const std::string input = dir.file("kinds.svg");
    testsupport::writeFile(input, testsupport::readFile(fixture("corpus/paint-kinds.svg")));
    const Picture before = render(dir, input, "before.png");

    {
        SCOPED_TRACE("a filter turns the outlines into polylines");
        const std::string out = dir.file("filtered.svg");
        auto r = runPlughost({"run", "--filter", "Zentrov", "--in", input, "--out", out, "--select", "all",
                              "--no-preferences"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string written = testsupport::readFile(out);
        for (const Shape& s : kShapes)  // every shape was changed
            EXPECT_NE(written.find("<path id=\"" + std::string(s.id) + "\""), std::string::npos) << s.id;
        expectSamePaint(before, render(dir, out, "filtered.png"), 0);
    }
    {
        SCOPED_TRACE("a batch move by 20 points");
        testsupport::writeFile(dir.file("move.json"), R"({"steps": [{"open": "kinds.svg"}, {"select": "all"},)"
                                                      R"( {"move": {"by": [20, 0]}}, {"save": "moved.svg"}]})");
        auto r = runPlughost({"batch", dir.file("move.json"), "--no-preferences"});
        ASSERT_EQ(r.status, 0) << r.err;
        expectSamePaint(before, render(dir, dir.file("moved.svg"), "moved.png"), 20);
    }
}

// Two reaches whose colour and widths come from classes: the model reads
// them (the module sees the widths 0.5 and 3 and smooths the jump between
// them), and the pieces it makes render in the river's blue.
TEST(SvgPaint, PiecesOfClassStyledRiversRenderInTheirColour) {
    testsupport::TempDir dir;
    const std::string input = fixture("corpus/rivers-classes.svg");
    const std::string out = dir.file("out.svg");
    auto r = runPlughost({"run", "--filter", "Smooth Line Width", "--in", input, "--out", out, "--select", "all",
                          "--dialogs", std::string(CARTO_EXAMPLES_DIR) + "/smooth-line-width.json",
                          "--no-preferences"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE((r.out + r.err).find(" created, 2 deleted"), std::string::npos) << r.out << r.err;
    // Each piece keeps the classes of the reach it was cut from (those
    // starting east of x = 100 come from the wide one), or is stroked in the
    // river's colour itself.
    const std::string written = testsupport::readFile(out);
    size_t pieces = 0;
    for (size_t at = written.find("<path "); at != std::string::npos; at = written.find("<path ", at + 1), ++pieces) {
        const std::string tag = written.substr(at, written.find('>', at) - at);
        const size_t d = tag.find(" d=\"M");
        ASSERT_NE(d, std::string::npos) << tag;
        const double x = std::stod(tag.substr(d + 5));
        EXPECT_TRUE(tag.find(x > 100 ? R"(class="river wide")" : R"(class="river small")") != std::string::npos ||
                    tag.find("stroke:#268bd2") != std::string::npos)
            << tag;
    }
    EXPECT_GT(pieces, 2u);
    auto blue = [](const Picture& p) {
        size_t n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (const auto px = p.at(x, y); px.a > 128 && near({px.r, px.g, px.b, 255}, {0x26, 0x8b, 0xd2, 255}, 40))
                    ++n;
        return n;
    };
    const std::vector<std::string> zoom = {"--zoom=4"};
    const Picture before = render(dir, input, "before.png", zoom), after = render(dir, out, "after.png", zoom);
    const size_t was = blue(before), is = blue(after);
    ASSERT_GT(was, 1000u);
    EXPECT_GT(is, was / 2) << "the river is drawn in its blue";
    // Nothing of the river turned black.
    size_t dark = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            if (const auto px = after.at(x, y); px.a > 128 && px.r < 40 && px.g < 40 && px.b < 40) ++dark;
    EXPECT_EQ(dark, 0u);
}
