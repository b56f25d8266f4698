// Pieces of straight lines whose paint is laid out on the line's box (an
// objectBoundingBox gradient) under a turned and unevenly scaled layer:
// the renderer lays such paint out on the box of the line's box in the
// page's axes, taken back into the line's coordinates, so that even a
// line straight along its own axes shows the gradient. "Smooth Line Width"
// cuts the lines into many pieces (their ends a hair off the line); each
// piece shows the gradient as its line laid it out. The oracle: the saved
// pieces, each painted with a gradient in user space on its line's box as
// worked out here by hand from the line's ends.
#include "e2e_support.hpp"
#include "render.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

using testsupport::runPlughost;
using testsupport::TempDir;

namespace {

struct BoxPaintLine {
    const char* id;
    double x1, y1, x2, y2;
    const char* gradient;
    double width;
};

const BoxPaintLine kBoxPaintLines[] = {
    {"a", -50, 20, -50, 120, "down", 4},
    {"b", -50, 120, -50, 220, "down", 12},
    {"c", 0, 20, 100, 20, "across", 4},
    {"d", 100, 20, 200, 20, "across", 12},
};

// The layer's transform: translate(150,20) rotate(30) scale(1.5 0.7).
struct LayerMatrix {
    double a, b, c, d, e, f;
};
LayerMatrix layerMatrix() {
    const double r = 30 * std::acos(-1.0) / 180;
    return {1.5 * std::cos(r), 1.5 * std::sin(r), -0.7 * std::sin(r), 0.7 * std::cos(r), 150, 20};
}

}  // namespace

TEST(BoxPaintPieces, StraightPiecesShowTheGradientAsTheirLineLaidItOut) {
    TempDir dir;
    std::string page = R"x(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="400" height="300" viewBox="0 0 400 300">
  <defs><linearGradient id="across" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#c00"/><stop offset="1" stop-color="#00c"/></linearGradient>
  <linearGradient id="down" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#c00"/><stop offset="1" stop-color="#00c"/></linearGradient></defs>
  <g inkscape:groupmode="layer" inkscape:label="Linien" id="linien" transform="translate(150,20) rotate(30) scale(1.5 0.7)">
)x";
    for (const BoxPaintLine& l : kBoxPaintLines)
        page += std::string("    <path id=\"") + l.id + "\" d=\"M" + e2e::number(l.x1) + "," + e2e::number(l.y1) + " L" +
                e2e::number(l.x2) + "," + e2e::number(l.y2) + "\" fill=\"none\" stroke=\"url(#" + l.gradient +
                ")\" stroke-width=\"" + e2e::number(l.width) + "\"/>\n";
    page += "  </g>\n</svg>\n";
    const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
    testsupport::writeFile(input, page);
    const auto run = runPlughost(
        {"run", "--filter", "Smooth Line Width", "--in", input, "--out", out, "--select", "all", "--no-preferences",
         "--dialogs",
         e2e::dialogs(dir, R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[{"check":5,"on":true},{"press":1}]}]})")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    // Each line's box as the renderer takes it: its ends in the page, boxed,
    // the box's corners taken back into the layer, boxed there.
    const LayerMatrix m = layerMatrix();
    const double det = m.a * m.d - m.b * m.c;
    std::map<std::string, std::string> gradientOf;
    std::string defs;
    for (const BoxPaintLine& l : kBoxPaintLines) {
        const double px[2] = {m.a * l.x1 + m.c * l.y1 + m.e, m.a * l.x2 + m.c * l.y2 + m.e};
        const double py[2] = {m.b * l.x1 + m.d * l.y1 + m.f, m.b * l.x2 + m.d * l.y2 + m.f};
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (const double X : {std::min(px[0], px[1]), std::max(px[0], px[1])})
            for (const double Y : {std::min(py[0], py[1]), std::max(py[0], py[1])}) {
                const double u = X - m.e, v = Y - m.f;
                const double x = (m.d * u - m.c * v) / det, y = (-m.b * u + m.a * v) / det;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        const std::string id = std::string("box_") + l.id;
        gradientOf[l.id] = "url(#" + id + ")";
        defs += "<linearGradient id=\"" + id + "\" href=\"#" + l.gradient +
                "\" gradientUnits=\"userSpaceOnUse\" gradientTransform=\"matrix(" + e2e::number(x1 - x0) + " 0 0 " +
                e2e::number(y1 - y0) + " " + e2e::number(x0) + " " + e2e::number(y0) + ")\"/>";
    }

    pugi::xml_document expected;
    ASSERT_TRUE(expected.load_file(out.c_str()));
    size_t pieces = 0;
    for (const pugi::xpath_node& p : expected.select_nodes("//*[local-name()='path']")) {
        pugi::xml_node path = p.node();
        const std::string name = path.attribute("data-name") ? path.attribute("data-name").value() : path.attribute("id").value();
        ASSERT_TRUE(gradientOf.count(name)) << name;
        path.attribute("stroke") ? path.attribute("stroke").set_value(gradientOf[name].c_str())
                                 : path.append_attribute("stroke").set_value(gradientOf[name].c_str());
        ++pieces;
    }
    EXPECT_GT(pieces, 20u);
    pugi::xml_document extra;
    ASSERT_TRUE(extra.load_string(("<defs>" + defs + "</defs>").c_str()));
    expected.document_element().prepend_copy(extra.first_child());
    std::ostringstream text;
    expected.save(text);
    EXPECT_EQ(e2e::differingFromExpected(dir, out, text.str()), 0u) << testsupport::readFile(out);
}
