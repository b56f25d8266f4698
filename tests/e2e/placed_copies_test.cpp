// Copies that the symbol modules place and pieces that Smooth Line Width
// cuts, as a renderer shows them. A placed symbol is a copy of each member
// of its reference, placed by a transform: a member filled with a gradient
// in user space, one clipped by a clip path and one masked draw on every
// copy as on the member under the placement (moved, turned, scaled), with
// the stroke width the module gives. The test builds the picture it expects
// from the input, with the members copied under the placement by hand, and
// compares it with the saved file's pixel by pixel. The pieces of a river
// painted by a class keep the river's class, data-*, title and, for the
// first piece, its id, and nothing of an unrelated line of their colour and
// width.
#include "copy_runs.hpp"
#include "e2e_support.hpp"
#include "measures.hpp"
#include "render.hpp"
#include "xml_files.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using e2e::dialogs;
using e2e::differingFromExpected;
using e2e::differingPixels;
using e2e::number;
using e2e::render;
using testsupport::runPlughost;
using testsupport::runProgram;
using testsupport::TempDir;

namespace {

using e2e::kPi;
using e2e::kPointsPerMillimetre;

// The reference symbol "Zeichen": a square filled with a gradient from red
// to blue in user space (from x 20 to x 40), a square with a black outline
// of width `stroke` cut to its left half by a clip path, and a band masked
// to its left half; the clipped square is locked. Its bounds run from
// (20, 20) to (60, 50), so that its centre is (40, 35). The file's members
// carry ids, the hand-made copies none.
const double kCentreX = 40, kCentreY = 35;

std::string members(const std::string& stroke, bool ids) {
    auto id = [&](const char* name) { return ids ? std::string(" id=\"") + name + "\"" : std::string(); };
    return "<rect" + id("sq") +
           R"x( data-name="Verlauf" class="ramp" x="20" y="20" width="20" height="20" fill="url(#ramp)"><title>Verlaufsquadrat</title></rect>)x"
           "<rect" + id("cl") +
           R"x( sodipodi:insensitive="true" x="40" y="20" width="20" height="20" fill="#2e7d32" stroke="#000000" stroke-width=")x" +
           stroke + R"x(" clip-path="url(#half)"/>)x"
           "<path" + id("mk") + R"x( data-kind="band" d="M20,40 H60 V50 H20 Z" fill="#ff9800" mask="url(#fade)"/>)x";
}

std::string page(double width, double height, const std::string& layers) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" xmlns:carto="urn:x-carto-host:svg" width=")" +
           number(width) + R"(" height=")" + number(height) + R"(" viewBox="0 0 )" + number(width) + " " + number(height) +
           R"(">
  <metadata>
    <carto:swatch name="[None]" color="none"/>
    <carto:swatch name="[Registration]" color="#000000"/>
    <carto:swatch name="Rot" color="#ff0000"/>
    <carto:swatch name="Blau" color="#0000ff"/>
  </metadata>
  <style>.ramp { stroke: none; }</style>
  <defs>
    <linearGradient id="ramp" gradientUnits="userSpaceOnUse" x1="20" y1="0" x2="40" y2="0">
      <stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>
    </linearGradient>
    <clipPath id="half"><rect x="40" y="20" width="10" height="20"/></clipPath>
    <mask id="fade"><rect x="20" y="40" width="20" height="10" fill="#ffffff"/></mask>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs">
    <g id="sym" data-name="Zeichen">)" +
           members("2", true) + R"(</g>
  </g>
)" + layers + "</svg>\n";
}

// The file as read with copies of the members on top, each under its
// placement (an SVG transform), in the order given: what the saved file
// must show.
std::string expected(const std::string& input, const std::vector<std::pair<std::string, std::string>>& copies) {
    std::string layer = "<g>";
    for (const auto& [transform, stroke] : copies)
        layer += "<g transform=\"" + transform + "\">" + members(stroke, false) + "</g>";
    layer += "</g>";
    std::string out = input;
    out.insert(out.rfind("</svg>"), layer);
    return out;
}

using e2e::parse;

std::string listed(const pugi::xml_node& node) {
    std::string s = std::string("<") + node.name();
    for (const pugi::xml_attribute& a : node.attributes()) s += std::string(" ") + a.name() + "=\"" + a.value() + "\"";
    s += ">";
    if (const pugi::xml_node title = node.child("title")) s += "<title>" + std::string(title.child_value()) + "</title>";
    return s;
}

// The file is valid XML with every id once.
void expectValidWithUniqueIds(const std::string& path) {
    const auto lint = runProgram("xmllint", {"--noout", path});
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_EQ(lint.err, "");
    const pugi::xml_document doc = parse(path);
    std::set<std::string> ids;
    for (const pugi::xpath_node& n : doc.select_nodes("//*[@id]"))
        EXPECT_TRUE(ids.insert(n.node().attribute("id").value()).second) << "twice: " << n.node().attribute("id").value();
}

// The copies of the members in a placed symbol (bottom first; a diagram's
// marker left out), each with what its member carries, placed by a
// transform; unlocked and unselected.
void expectCopiesOfTheMembers(const pugi::xml_node& group) {
    std::vector<pugi::xml_node> copies;
    for (const pugi::xml_node& c : group.children())
        if (c.type() == pugi::node_element && std::string(c.name()) != "metadata" &&
            std::string(c.attribute("data-name").value()).rfind("*&", 0) != 0)
            copies.push_back(c);
    ASSERT_EQ(copies.size(), 3u) << listed(group);
    const struct {
        const char* attribute;
        const char* value;
    } carried[][3] = {
        {{"fill", "url(#ramp)"}, {"class", "ramp"}, {"title", "Verlaufsquadrat"}},
        {{"clip-path", "url(#half)"}, {"fill", "#2e7d32"}, {"stroke", "#000000"}},
        {{"mask", "url(#fade)"}, {"data-kind", "band"}, {"fill", "#ff9800"}},
    };
    for (size_t k = 0; k < copies.size(); ++k) {
        const pugi::xml_node copy = copies[k];
        SCOPED_TRACE(listed(copy));
        for (const auto& [attribute, value] : carried[k]) {
            if (std::string(attribute) == "title") EXPECT_STREQ(copy.child("title").child_value(), value);
            else EXPECT_STREQ(copy.attribute(attribute).value(), value) << attribute;
        }
        EXPECT_TRUE(copy.attribute("transform")) << "placed by a transform";
        EXPECT_FALSE(copy.attribute("sodipodi:insensitive")) << "a copy is not locked";
        EXPECT_STRNE(copy.attribute("data-selected").value(), "true");
        EXPECT_STRNE(copy.attribute("data-name").value(), "Verlauf") << "no name of its own";
        const std::string id = copy.attribute("id").value();
        EXPECT_TRUE(id != "sq" && id != "cl" && id != "mk") << id;
    }
}

// A diagram of the diagram module, named with its place and its total: its
// scale (from the total) and the placement of its copies (from its marker, a
// one-point path on the place, about the symbol's centre).
void readScaledDiagram(const pugi::xml_node& g, double& scale, std::string& placement) {
    const std::string name = g.attribute("data-name").value();
    ASSERT_NE(name.find(':'), std::string::npos) << name;
    scale = 0.5 * std::sqrt(std::stod(name.substr(name.find(':') + 1)));
    pugi::xml_node marker;
    for (const pugi::xml_node& p : g.children("path"))
        if (std::string(p.attribute("data-name").value()).rfind("*&", 0) == 0) marker = p;
    ASSERT_TRUE(marker) << listed(g);
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(marker.attribute("d").value(), "M%lf,%lf", &x, &y), 2) << listed(marker);
    placement = "translate(" + number(x) + " " + number(y) + ") scale(" + number(scale) + ") translate(" +
                number(-kCentreX) + " " + number(-kCentreY) + ")";
}

}  // namespace

// "Place Symbols" on every point of a line of three points, and "Regular
// Line Pattern" every 20 mm along a line rising at atan(3/4): three copies
// each, moved, and turned along the line.
TEST(PlacedCopies, MembersWithUserSpacePaintClipAndMaskDrawAsTheMemberPlaced) {
    const double height = 200;
    struct Case {
        const char* filter;
        std::string targets;
        std::string script;
        std::vector<std::string> transforms;  // what each copy's placement is, in SVG's coordinates
    };
    std::vector<Case> cases;
    {
        Case c{"Place Symbols",
               R"(<path d="M100,60 L180,60 L140,150" fill="none" stroke="#999999" stroke-width="0.5"/>)",
               e2e::placeSymbolsScript(),
               {}};
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{{100, 60}, {180, 60}, {140, 150}})
            c.transforms.push_back("translate(" + number(x - kCentreX) + " " + number(y - kCentreY) + ")");
        cases.push_back(c);
    }
    {
        Case c{"Regular Line Pattern",
               R"(<path d="M80,170 L200,80" fill="none" stroke="#999999" stroke-width="0.5"/>)",
               R"({"dialogs":[{"dialog":"Mirvoll Plug-in Dialog","actions":[{"pick":12,"text":"Zeichen"},)"
               R"({"set":13,"value":"20"},{"check":41,"on":false},{"press":1}]}]})",
               {}};
        // Along the line (4, -3) / 5 in SVG's coordinates, turned by
        // atan(3/4) counter-clockwise on the page.
        const double angle = std::atan2(3.0, 4.0) * 180.0 / kPi;
        for (int k = 0; k < 3; ++k) {
            const double s = k * 20 * kPointsPerMillimetre;
            c.transforms.push_back("translate(" + number(80 + 0.8 * s) + " " + number(170 - 0.6 * s) + ") rotate(" +
                                   number(-angle) + ") translate(" + number(-kCentreX) + " " + number(-kCentreY) + ")");
        }
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        const std::string text =
            page(240, height, R"(  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="ziele">)" + c.targets + "</g>\n");
        testsupport::writeFile(input, text);
        const auto run = runPlughost({"run", "--filter", c.filter, "--in", input, "--out", out, "--select", "layer:Ziele",
                                      "--no-preferences", "--dialogs", dialogs(dir, c.script)});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        expectValidWithUniqueIds(out);
        const pugi::xml_document written = parse(out);
        const pugi::xml_node occurrences = e2e::labelledLayer(written, "VRO_SYMBOL_OCCURRENCES");
        ASSERT_TRUE(occurrences) << testsupport::readFile(out);
        size_t groups = 0;
        for (const pugi::xml_node& g : occurrences.children("g")) {
            ++groups;
            expectCopiesOfTheMembers(g);
        }
        EXPECT_EQ(groups, 3u);
        std::vector<std::pair<std::string, std::string>> copies;
        for (const std::string& t : c.transforms) copies.emplace_back(t, "2");
        EXPECT_EQ(differingFromExpected(dir, out, expected(text, copies)), 0u) << testsupport::readFile(out);
    }
}

// Quenlor's scaled symbols at three places with totals 1, 4 and 9 (scale
// 0.5, 1 and 1.5 about the symbol's centre): the outline of the clipped
// square is as wide as the member's times the scale where strokes scale,
// and as wide as the member's where they do not.
TEST(PlacedCopies, ScaledSymbolsDrawAsTheMemberScaledWithTheirStrokeWidth) {
    for (const bool scaleStrokes : {true, false}) {
        SCOPED_TRACE(scaleStrokes ? "strokes scaled" : "strokes kept");
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        const std::string text = page(595.28, 841.89, "");
        testsupport::writeFile(input, text);
        const auto run = e2e::placeScaledDiagrams(dir, input, out, scaleStrokes);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("Anzahl Diagramme: 3"), std::string::npos) << run.out;
        expectValidWithUniqueIds(out);
        const pugi::xml_document written = parse(out);
        const pugi::xml_node diagrams = e2e::labelledLayer(written, "VRO diagrams");
        ASSERT_TRUE(diagrams) << testsupport::readFile(out);
        // Each diagram, named with its place and its total: its copies and
        // its marker (a one-point path on the place).
        std::vector<std::pair<std::string, std::string>> copies;
        size_t k = 0;
        for (const pugi::xml_node& g : diagrams.children("g")) {
            ASSERT_LT(k++, 3u);
            double f = 0;
            std::string placement;
            ASSERT_NO_FATAL_FAILURE(readScaledDiagram(g, f, placement));
            copies.emplace_back(placement,
                                number(scaleStrokes ? 2 : 2 / f));
            expectCopiesOfTheMembers(g);
        }
        EXPECT_EQ(k, 3u);
        EXPECT_EQ(differingFromExpected(dir, out, expected(text, copies)), 0u) << testsupport::readFile(out);
    }
}

// The same diagrams with the clipped square stroked by a non-scaling
// stroke: its width is the source's under every placement, or the module's
// where it scales strokes, never divided by the placement.
TEST(PlacedCopies, ScaledSymbolsWithANonScalingStrokeKeepItsWidth) {
    const std::string clip = R"x(clip-path="url(#half)")x";
    const std::string nonScaling = clip + R"( vector-effect="non-scaling-stroke")";
    auto withNonScaling = [&](std::string text) {
        for (size_t at = text.find(clip); at != std::string::npos; at = text.find(clip, at + nonScaling.size()))
            if (text.compare(at, nonScaling.size(), nonScaling) != 0) text.replace(at, clip.size(), nonScaling);
        return text;
    };
    for (const bool scaleStrokes : {true, false}) {
        SCOPED_TRACE(scaleStrokes ? "strokes scaled" : "strokes kept");
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        const std::string text = withNonScaling(page(595.28, 841.89, ""));
        testsupport::writeFile(input, text);
        const auto run = e2e::placeScaledDiagrams(dir, input, out, scaleStrokes);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const pugi::xml_document written = parse(out);
        const pugi::xml_node diagrams = e2e::labelledLayer(written, "VRO diagrams");
        ASSERT_TRUE(diagrams) << testsupport::readFile(out);
        std::vector<std::pair<std::string, std::string>> copies;
        for (const pugi::xml_node& g : diagrams.children("g")) {
            double f = 0;
            std::string placement;
            ASSERT_NO_FATAL_FAILURE(readScaledDiagram(g, f, placement));
            copies.emplace_back(placement,
                                number(scaleStrokes ? 2 * f : 2));
        }
        EXPECT_EQ(copies.size(), 3u);
        EXPECT_EQ(differingFromExpected(dir, out, withNonScaling(expected(text, copies))), 0u)
            << testsupport::readFile(out);
    }
}

// "Smooth Line Width" on a river of two paths (widths 1 and 3) painted by a
// class, beside a selected mill race of the river's colour and of width 2
// (the width at the junction) that its clip path hides: every piece keeps
// its river's class, data-kind and title, the first piece of each river
// its id, and none takes anything of the mill race. The picture is the one
// the same run draws without the mill race.
TEST(PlacedCopies, PiecesOfARiverPaintedByAClassAreCopiesOfTheirRiver) {
    const auto file = [](bool millRace) {
        return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="240" height="120" viewBox="0 0 240 120">
  <style>.river { stroke: #1565c0; fill: none; }</style>
  <defs><clipPath id="nothing"><rect x="0" y="0" width="1" height="1"/></clipPath></defs>
  <g inkscape:groupmode="layer" inkscape:label="Gewässer" id="wasser">
    <path id="ober" class="river" data-kind="fluss" stroke-width="1" d="M20,60 C40,40 60,40 80,60 L120,60"><title>Oberlauf</title></path>
    <path id="unter" class="river" data-kind="fluss" stroke-width="3" d="M120,60 L160,60 C180,80 200,80 220,60"><title>Unterlauf</title></path>
)") + (millRace ? R"x(    <path id="muehle" data-kind="kanal" stroke="#1565c0" fill="none" stroke-width="2" clip-path="url(#nothing)" d="M20,100 L220,100"><title>Mühlgraben</title></path>
)x"
                                : "") +
               "  </g>\n</svg>\n";
    };
    TempDir dir;
    std::string outs[2];
    for (const bool millRace : {true, false}) {
        const std::string input = dir.file(millRace ? "with.svg" : "without.svg");
        const std::string out = dir.file(millRace ? "with-out.svg" : "without-out.svg");
        testsupport::writeFile(input, file(millRace));
        const auto run = runPlughost({"run", "--filter", "Smooth Line Width", "--in", input, "--out", out, "--select",
                                      "all", "--no-preferences", "--dialogs",
                                      dialogs(dir, R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[)"
                                                   R"({"check":5,"on":false},{"press":1}]}]})")});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("Anzahl verarbeiteter Paths: " + std::string(millRace ? "3" : "2")), std::string::npos)
            << run.out;
        expectValidWithUniqueIds(out);
        outs[millRace ? 0 : 1] = out;
    }
    const pugi::xml_document written = parse(outs[0]);
    std::map<std::string, int> pieces;  // by title
    std::set<std::string> ids;
    for (const pugi::xpath_node& n : written.select_nodes("//*[local-name()='path']")) {
        const pugi::xml_node piece = n.node();
        const std::string title = piece.child("title").child_value();
        SCOPED_TRACE(listed(piece));
        if (title == "Mühlgraben") {
            EXPECT_STREQ(piece.attribute("id").value(), "muehle") << "the mill race stays as it was";
            continue;
        }
        ASSERT_TRUE(title == "Oberlauf" || title == "Unterlauf");
        ++pieces[title];
        EXPECT_STREQ(piece.attribute("class").value(), "river");
        EXPECT_STREQ(piece.attribute("data-kind").value(), "fluss");
        EXPECT_FALSE(piece.attribute("clip-path"));
        EXPECT_FALSE(piece.attribute("transform"));
        ids.insert(piece.attribute("id").value());
    }
    EXPECT_EQ(pieces["Oberlauf"], 2) << "one piece per segment";
    EXPECT_EQ(pieces["Unterlauf"], 2);
    EXPECT_TRUE(ids.count("ober") && ids.count("unter")) << "the first piece of each river keeps its id";
    EXPECT_EQ(differingPixels(render(dir, outs[0], "with.png"), render(dir, outs[1], "without.png"), 8), 0u)
        << testsupport::readFile(outs[0]);
}
