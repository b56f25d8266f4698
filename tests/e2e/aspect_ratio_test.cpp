// A page in millimetres whose viewBox has another shape than the page:
// preserveAspectRatio fits the user units onto it as renderers do (one
// scale, the room left over shared out by the alignment), so that a move or
// a module's millimetres are those lengths on the page. The expected
// pictures are built from the closed form of that fit: the input with its
// drawing, or one anchor, shifted by millimetres over the scale in user
// units. "none" with two scales is refused before anything is saved.
#include "e2e_support.hpp"
#include "render.hpp"

#include <gtest/gtest.h>

#include <string>

using testsupport::runPlughost;

namespace {

constexpr double kPointsPerMm = 72 / 25.4;

// A page of 200 mm x 100 mm; body in user units, inside one layer.
std::string aspectPage(const std::string& viewBox, const std::string& ratio, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
           "width=\"200mm\" height=\"100mm\" viewBox=\"" +
           viewBox + "\"" + (ratio.empty() ? "" : " preserveAspectRatio=\"" + ratio + "\"") +
           ">\n  <g inkscape:groupmode=\"layer\" inkscape:label=\"Karte\">\n" + body + "\n  </g>\n</svg>\n";
}

const char* const kAspectDrawing = R"(    <rect x="70" y="70" width="30" height="20" fill="#c00"/>
    <path d="M110 80 L140 120 L100 130 Z" fill="#06c" stroke="#000" stroke-width="2"/>
    <circle cx="90" cy="115" r="8" fill="#0a0"/>)";

size_t aspectRenderDiff(const testsupport::TempDir& dir, const std::string& a, const std::string& b) {
    return e2e::differingPixels(e2e::render(dir, dir.file(a), a + ".png"), e2e::render(dir, dir.file(b), b + ".png"), 8);
}

struct AspectCase {
    const char* ratio;
    const char* viewBox;
    double mmPerUnit;   // the scale the fit gives
    double alignX, alignY;  // 0, 1/2 or 1: where the room left over goes
};

// Meet and slice at several alignments; "none" where both scales are one.
const AspectCase kAspectCases[] = {
    {"", "0 0 200 200", 0.5, 0.5, 0.5},
    {"xMinYMin meet", "0 0 200 200", 0.5, 0, 0},
    {"xMaxYMid", "0 0 200 200", 0.5, 1, 0.5},
    {"xMidYMax meet", "0 0 200 200", 0.5, 0.5, 1},
    {"xMinYMin slice", "0 0 200 200", 1, 0, 0},
    {"xMidYMid slice", "0 0 200 200", 1, 0.5, 0.5},
    {"xMaxYMid slice", "0 0 200 200", 1, 1, 0.5},
    {"none", "0 0 400 200", 0.5, 0, 0},
};

}  // namespace

// A batch move of 10 mm right and 5 mm down moves the drawing by those
// millimetres on the page: 10 / s and 5 / s user units.
TEST(AspectRatio, AMoveIsMillimetresOnThePage) {
    for (const AspectCase& c : kAspectCases) {
        SCOPED_TRACE(c.ratio);
        testsupport::TempDir dir;
        testsupport::writeFile(dir.file("map.svg"), aspectPage(c.viewBox, c.ratio, kAspectDrawing));
        const std::string shift = e2e::number(10 / c.mmPerUnit) + " " + e2e::number(5 / c.mmPerUnit);
        testsupport::writeFile(dir.file("expected.svg"),
                               aspectPage(c.viewBox, c.ratio,
                                          "<g transform=\"translate(" + shift + ")\">" + kAspectDrawing + "</g>"));
        testsupport::writeFile(dir.file("batch.json"),
                               R"({"steps": [{"open": "map.svg"}, {"select": "all"}, {"move": {"by": [)" +
                                   e2e::number(10 * kPointsPerMm) + ", " + e2e::number(-5 * kPointsPerMm) +
                                   R"(]}}, {"select": "none"}, {"save": "out.svg"}]})");
        const auto run = runPlughost({"batch", dir.file("batch.json"), "--no-preferences"});
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(aspectRenderDiff(dir, "expected.svg", "out.svg"), 0u) << testsupport::readFile(dir.file("out.svg"));
    }
}

// Special Move takes its press point on the page and its radius in
// millimetres (20 mm by default): pressed on anchor A (found on the page by
// the alignment) and dragged 10 mm right, A moves 10 mm, B 10 mm to its
// right half that, C far away not at all.
TEST(AspectRatio, ToolPointsAndMillimetreRadiusFollowTheFit) {
    const double pageW = 200 * kPointsPerMm, pageH = 100 * kPointsPerMm;
    for (const AspectCase& c : kAspectCases) {
        SCOPED_TRACE(c.ratio);
        const double s = c.mmPerUnit * kPointsPerMm;  // points per user unit
        double boxW = 200, boxH = 200;
        if (std::string(c.ratio) == "none") boxW = 400;
        const double left = (pageW - boxW * s) * c.alignX, top = (pageH - boxH * s) * c.alignY;
        const double ax = 100, ay = 100, bx = ax + 10 / c.mmPerUnit;
        auto path = [&](double a, double b) {
            return "    <path id=\"p\" d=\"M" + e2e::number(a) + " " + e2e::number(ay) + " L" + e2e::number(b) + " " +
                   e2e::number(ay) + " L20 40 Z\" fill=\"#fc0\" stroke=\"#000\" stroke-width=\"3\"/>";
        };
        testsupport::TempDir dir;
        testsupport::writeFile(dir.file("map.svg"), aspectPage(c.viewBox, c.ratio, path(ax, bx)));
        testsupport::writeFile(dir.file("expected.svg"),
                               aspectPage(c.viewBox, c.ratio, path(ax + 10 / c.mmPerUnit, bx + 5 / c.mmPerUnit)));
        const double px = left + ax * s, py = pageH - (top + ay * s);
        testsupport::writeFile(dir.file("batch.json"),
                               R"({"steps": [{"open": "map.svg"}, {"select": "all"}, {"tool": "Special Move", "drag": [[)" +
                                   e2e::number(px) + ", " + e2e::number(py) + "], [" +
                                   e2e::number(px + 10 * kPointsPerMm) + ", " + e2e::number(py) +
                                   R"(]]}, {"select": "none"}, {"save": "out.svg"}]})");
        const auto run = runPlughost({"batch", dir.file("batch.json"), "--no-preferences"});
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(aspectRenderDiff(dir, "expected.svg", "out.svg"), 0u) << testsupport::readFile(dir.file("out.svg"));
    }
}

// "none" that stretches one direction more than the other: the file is
// refused when it is read, the message names the attribute, and nothing is
// written.
TEST(AspectRatio, NoneWithTwoScalesIsRefused) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("map.svg"), aspectPage("0 0 200 200", "none", kAspectDrawing));
    const auto run = runPlughost({"run", "--filter", "Area Calculation (incl. Bezier)", "--in", dir.file("map.svg"),
                                  "--out", dir.file("out.svg"), "--select", "all", "--no-preferences"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("preserveAspectRatio=\"none\""), std::string::npos) << run.err;
    EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));
}
