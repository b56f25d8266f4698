// Copies written in another coordinate system than their source's, as a
// renderer shows them. A placed symbol's member drawn under a translated
// reference layer, a turned or scaled reference group, or placed into a
// translated occurrence layer, keeps its own coordinates: what it refers to
// in them (a gradient in user space, a clip path, a mask) lies on every copy
// as on the member under the placement. Each picture is compared pixel by
// pixel with one built by hand: the file as read with the members copied
// verbatim, inside the transforms they stand in, under the placement.
#include "copy_runs.hpp"
#include "e2e_support.hpp"
#include "measures.hpp"
#include "render.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using e2e::dialogs;
using e2e::differingFromExpected;
using e2e::differingPixels;
using e2e::number;
using e2e::render;
using testsupport::runPlughost;
using testsupport::TempDir;

namespace {

using e2e::kPi;
using e2e::kPointsPerMillimetre;

// The reference symbol "Zeichen" as in placed_copies_test: a square filled
// with a gradient in user space, an outlined square cut to its left half by
// a clip path, a band masked to its left half; its bounds (20, 20) to
// (60, 50) in its own coordinates.
std::string symbolMembers(bool ids) {
    auto id = [&](const char* name) { return ids ? std::string(" id=\"") + name + "\"" : std::string(); };
    return "<rect" + id("sq") + R"x( x="20" y="20" width="20" height="20" fill="url(#ramp)"/>)x"
           "<rect" + id("cl") +
           R"x( x="40" y="20" width="20" height="20" fill="#2e7d32" stroke="#000000" stroke-width="2" clip-path="url(#half)"/>)x"
           "<path" + id("mk") + R"x( d="M20,40 H60 V50 H20 Z" fill="#ff9800" mask="url(#fade)"/>)x";
}

// Where the symbol stands: the transforms of its layer and of its group
// (empty for none), and an occurrence layer the file already has, with its
// transform, or none.
struct Frames {
    const char* what;
    std::string layer, group, occurrences;
    double centreX = 40, centreY = 35;  // the symbol's centre on the page
};

std::string transformAttribute(const std::string& t) { return t.empty() ? "" : " transform=\"" + t + "\""; }

std::string framedPage(double width, double height, const Frames& f, const std::string& layers,
                       const std::string& occurrencesTitle) {
    std::string occurrences;
    if (!f.occurrences.empty())
        occurrences = R"(  <g inkscape:groupmode="layer" inkscape:label=")" + occurrencesTitle + R"(" id="occ")" +
                      transformAttribute(f.occurrences) + "/>\n";
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width=")" +
           number(width) + R"(" height=")" + number(height) + R"(" viewBox="0 0 )" + number(width) + " " +
           number(height) + R"(">
  <defs>
    <linearGradient id="ramp" gradientUnits="userSpaceOnUse" x1="20" y1="0" x2="40" y2="0">
      <stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>
    </linearGradient>
    <clipPath id="half"><rect x="40" y="20" width="10" height="20"/></clipPath>
    <mask id="fade"><rect x="20" y="40" width="20" height="10" fill="#ffffff"/></mask>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs")" +
           transformAttribute(f.layer) + R"(>
    <g id="sym" data-name="Zeichen")" + transformAttribute(f.group) + ">" + symbolMembers(true) + R"(</g>
  </g>
)" + layers + occurrences + "</svg>\n";
}

// The file as read with the members copied on top under each placement,
// inside the transforms of their layer and group.
std::string expectedWithCopies(const std::string& input, const Frames& f, const std::vector<std::string>& placements) {
    std::string layer = "<g>";
    for (const std::string& p : placements)
        layer += "<g transform=\"" + p + "\"><g" + transformAttribute(f.layer) + "><g" + transformAttribute(f.group) +
                 ">" + symbolMembers(false) + "</g></g></g>";
    layer += "</g>";
    std::string out = input;
    out.insert(out.rfind("</svg>"), layer);
    return out;
}

const std::vector<Frames>& frames() {
    static const std::vector<Frames> all = {
        {"reference layer translated", "translate(0,30)", "", "", 40, 65},
        {"reference layer translated and scaled", "translate(10,30) scale(1.25)", "", "", 60, 73.75},
        {"reference group turned", "", "rotate(90 40 35)", ""},
        {"reference group scaled", "", "translate(40 35) scale(1.5) translate(-40 -35)", ""},
        {"reference group translated in a translated layer", "translate(-10,5)", "translate(10,-5)", ""},
        {"occurrence layer translated", "", "", "translate(30,-20)"},
        {"occurrence layer turned", "", "", "rotate(30 120 100)"},
    };
    return all;
}

// The placements of the diagram module's scaled symbols (type 10, "VRO_Factor"
// 0.5, square root) in a saved file: each diagram scaled by the size of its
// total about the symbol's centre on the page (cx, cy) onto its marker's
// point. False when the file has no diagram layer or a diagram no marker.
bool scaledPlacements(const std::string& out, double cx, double cy, std::vector<std::string>& placements) {
    pugi::xml_document written;
    if (!written.load_file(out.c_str())) return false;
    const pugi::xml_node diagrams = e2e::labelledLayer(written, "VRO diagrams");
    if (!diagrams) return false;
    for (const pugi::xml_node& g : diagrams.children("g")) {
        const std::string name = g.attribute("data-name").value();
        if (name.find(':') == std::string::npos) return false;
        const double scale = 0.5 * std::sqrt(std::stod(name.substr(name.find(':') + 1)));
        double x = 0, y = 0;
        bool found = false;
        for (const pugi::xml_node& p : g.children("path"))
            if (std::string(p.attribute("data-name").value()).rfind("*&", 0) == 0)
                found = std::sscanf(p.attribute("d").value(), "M%lf,%lf", &x, &y) == 2;
        if (!found) return false;
        placements.push_back("translate(" + number(x) + " " + number(y) + ") scale(" + number(scale) + ") translate(" +
                             number(-cx) + " " + number(-cy) + ")");
    }
    return true;
}

}  // namespace

// "Place Symbols" on the points of a line, and "Regular Line Pattern" along
// a rising line: every copy draws as the member does, placed.
TEST(CopyFrame, PlacedSymbolsKeepTheirMembersCoordinates) {
    struct Filter {
        const char* name;
        std::string targets;
        std::string script;
        // The placement of each copy on the page, given the symbol's centre.
        std::vector<std::string> (*placements)(double cx, double cy);
    };
    const Filter filters[] = {
        {"Place Symbols", R"(<path d="M100,60 L180,60 L140,150" fill="none" stroke="#999999" stroke-width="0.5"/>)",
         e2e::placeSymbolsScript(),
         [](double cx, double cy) {
             std::vector<std::string> out;
             for (const auto& [x, y] : std::vector<std::pair<double, double>>{{100, 60}, {180, 60}, {140, 150}})
                 out.push_back("translate(" + number(x - cx) + " " + number(y - cy) + ")");
             return out;
         }},
        {"Regular Line Pattern", R"(<path d="M80,170 L200,80" fill="none" stroke="#999999" stroke-width="0.5"/>)",
         R"({"dialogs":[{"dialog":"Mirvoll Plug-in Dialog","actions":[{"pick":12,"text":"Zeichen"},)"
         R"({"set":13,"value":"20"},{"check":41,"on":false},{"press":1}]}]})",
         [](double cx, double cy) {
             std::vector<std::string> out;
             const double angle = std::atan2(3.0, 4.0) * 180.0 / kPi;
             for (int k = 0; k < 3; ++k) {
                 const double s = k * 20 * kPointsPerMillimetre;
                 out.push_back("translate(" + number(80 + 0.8 * s) + " " + number(170 - 0.6 * s) + ") rotate(" +
                               number(-angle) + ") translate(" + number(-cx) + " " + number(-cy) + ")");
             }
             return out;
         }},
    };
    for (const Filter& filter : filters) {
        for (const Frames& f : frames()) {
            SCOPED_TRACE(std::string(filter.name) + ", " + f.what);
            TempDir dir;
            const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
            const std::string text =
                framedPage(240, 200, f, R"(  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="ziele">)" +
                                            filter.targets + "</g>\n",
                           "VRO_SYMBOL_OCCURRENCES");
            testsupport::writeFile(input, text);
            const auto run = runPlughost({"run", "--filter", filter.name, "--in", input, "--out", out, "--select",
                                          "layer:Ziele", "--no-preferences", "--dialogs", dialogs(dir, filter.script)});
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            const std::string expected = expectedWithCopies(text, f, filter.placements(f.centreX, f.centreY));
            EXPECT_EQ(differingFromExpected(dir, out, expected), 0u) << testsupport::readFile(out);
        }
    }
}

// The diagram module's scaled symbols (totals 1, 4 and 9: scales 0.5, 1
// and 1.5 about the symbol's centre) under the same frames.
TEST(CopyFrame, ScaledSymbolsKeepTheirMembersCoordinates) {
    for (const Frames& f : frames()) {
        if (!f.occurrences.empty()) continue;  // the diagrams go into a layer of their own
        SCOPED_TRACE(f.what);
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        const std::string text = framedPage(595.28, 841.89, f, "", "");
        testsupport::writeFile(input, text);
        const auto run = e2e::placeScaledDiagrams(dir, input, out, true);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        std::vector<std::string> placements;
        ASSERT_TRUE(scaledPlacements(out, f.centreX, f.centreY, placements)) << testsupport::readFile(out);
        EXPECT_EQ(placements.size(), 3u);
        EXPECT_EQ(differingFromExpected(dir, out, expectedWithCopies(text, f, placements)), 0u)
            << testsupport::readFile(out);
    }
}

// A batch places the symbols, moves the occurrences by (30, -20) points
// (y up), places them again and saves: the moved copies draw as the member
// placed and moved, beneath the copies placed after the move.
TEST(CopyFrame, CopiesMovedInTheBatchThatMadeThemKeepTheirPaint) {
    for (const Frames& f : {Frames{"plain", "", "", ""}, frames()[0]}) {
        SCOPED_TRACE(f.what);
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        const std::string text = framedPage(240, 200, f,
                                            R"(  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="ziele">)"
                                            R"(<path d="M100,60 L180,60 L140,150" fill="none" stroke="#999999" stroke-width="0.5"/>)"
                                            "</g>\n",
                                            "");
        testsupport::writeFile(input, text);
        const std::string place =
            R"({"select":["none","layer:Ziele"]},{"filter":"Place Symbols","dialogs":[{"dialog":"Dellmor Plug-in Dialog",)"
            R"("actions":[{"pick":8,"text":"Zeichen"},{"pick":9,"text":"alle Punkte der Path- Objekte"},{"press":1}]}]})";
        testsupport::writeFile(dir.file("batch.json"),
                               R"({"steps":[{"open":")" + input + R"("},)" + place +
                                   R"(,{"select":["none","layer:VRO_SYMBOL_OCCURRENCES"]},{"move":{"by":[30,-20]}},)" +
                                   place + R"(,{"save":")" + out + R"("}]})");
        const auto run = runPlughost({"batch", dir.file("batch.json"), "--no-preferences"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        std::vector<std::string> placements;
        for (const double shift : {30.0, 0.0})
            for (const auto& [x, y] : std::vector<std::pair<double, double>>{{100, 60}, {180, 60}, {140, 150}})
                placements.push_back("translate(" + number(x - f.centreX + shift) + " " +
                                     number(y - f.centreY + shift * 2 / 3) + ")");
        EXPECT_EQ(differingFromExpected(dir, out, expectedWithCopies(text, f, placements)), 0u)
            << testsupport::readFile(out);
    }
}

// A road stroked with a gradient laid out on its own box (red at its left
// end, blue at its right), cut at a river by "Intersection by linear Path
// Objects" or split at its vertices by "Smooth Line Width": each piece draws
// as the part of the road it was cut from, the horizontal and the vertical
// ones (whose own boxes have no height or no width) included. The cut road
// draws as read; the split one as the same run on the road painted with the
// gradient laid out by hand in user space over the road's box.
TEST(CopyFrame, PiecesOfPaintLaidOutOnTheirSourcesBoxDrawAsTheSource) {
    // The roads: one path for the cut, two joined paths of widths 2 and 6
    // for the split (whose boxes run from x 20 to 200 and from 120 to 200).
    const std::string road =
        R"x(<path id="road" stroke="url(#g)" d="M20,40 L200,40 L200,140 L120,140" fill="none" stroke-width="6"/>)x";
    auto roads = [](const char* first, const char* second) {
        return std::string(R"x(<path id="r1" stroke="url(#)x") + first +
               R"x()" d="M20,40 L110,40 L200,60" fill="none" stroke-width="2"/><path id="r2" stroke="url(#)x" + second +
               R"x()" d="M200,60 L200,140 L120,140" fill="none" stroke-width="6"/>)x";
    };
    auto file = [&](const std::string& gradients, const std::string& paths, const std::string& river) {
        return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="240" height="180" viewBox="0 0 240 180">
  <defs>
    <linearGradient id="base"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient>
    )") + gradients + R"(
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="Straßen" id="strassen">
    )" + paths + R"(
  </g>
)" + river + "</svg>\n";
    };
    // The gradient as a path's box lays it out, inherited through a link;
    // and laid out by hand on each road's box.
    const std::string onBox = R"(<linearGradient id="g" xlink:href="#base" x1="0%" y1="0" x2="100%" y2="0%"/>)";
    const std::string inUserSpace =
        R"(<linearGradient id="g1" xlink:href="#base" gradientUnits="userSpaceOnUse" x1="20" y1="0" x2="200" y2="0"/>)"
        R"(<linearGradient id="g2" xlink:href="#base" gradientUnits="userSpaceOnUse" x1="120" y1="0" x2="200" y2="0"/>)";
    {
        SCOPED_TRACE("cut at a river");
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        testsupport::writeFile(input, file(onBox, road,
                                           R"(  <g inkscape:groupmode="layer" inkscape:label="Fluss" id="fluss">)"
                                           R"(<path d="M100,0 L100,180" fill="none" stroke="none"/></g>)"
                                           "\n"));
        const auto run = runPlughost(
            {"run", "--filter", "Intersection by linear Path Objects", "--in", input, "--out", out, "--select", "all",
             "--no-preferences", "--dialogs",
             dialogs(dir, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"pick":8,"text":"Fluss"},)"
                          R"({"pick":9,"text":"hoch"},{"check":7,"on":true},{"press":1}]}]})")});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        pugi::xml_document written;
        ASSERT_TRUE(written.load_file(out.c_str()));
        EXPECT_GE(written.select_nodes("//*[local-name()='path' and @stroke-width='6']").size(), 2u)
            << testsupport::readFile(out);
        EXPECT_EQ(differingPixels(render(dir, input, "in.png"), render(dir, out, "out.png"), 8), 0u)
            << testsupport::readFile(out);
    }
    {
        SCOPED_TRACE("split at its vertices");
        TempDir dir;
        const std::string script = dialogs(
            dir, R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[{"check":5,"on":false},{"press":1}]}]})");
        std::string outs[2];
        for (int k = 0; k < 2; ++k) {
            const std::string input = dir.file(k ? "user.svg" : "box.svg");
            outs[k] = dir.file(k ? "user-out.svg" : "box-out.svg");
            testsupport::writeFile(input, file(k ? inUserSpace : onBox, k ? roads("g1", "g2") : roads("g", "g"), ""));
            const auto run = runPlughost({"run", "--filter", "Smooth Line Width", "--in", input, "--out", outs[k],
                                          "--select", "all", "--no-preferences", "--dialogs", script});
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            pugi::xml_document written;
            ASSERT_TRUE(written.load_file(outs[k].c_str()));
            EXPECT_GT(written.select_nodes("//*[local-name()='path']").size(), 2u) << testsupport::readFile(outs[k]);
        }
        EXPECT_EQ(differingPixels(render(dir, outs[0], "box.png"), render(dir, outs[1], "user.png"), 8), 0u)
            << testsupport::readFile(outs[0]);
    }
}

// "Irregular Pattern" fills a forest with trees whose crown has a gradient
// in user space: under a translated reference layer (the crown drawn where
// it was), each tree draws as the crown placed where the same run on the
// untranslated layer places it.
TEST(CopyFrame, PatternSymbolsKeepTheirMembersCoordinates) {
    auto forest = [](double dy) {
        return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="300" height="200" viewBox="0 0 300 200">
  <defs>
    <radialGradient id="krone" gradientUnits="userSpaceOnUse" cx="280" cy=")") +
               number(20 - dy) + R"(" r="3"><stop offset="0" stop-color="#aaff88"/><stop offset="1" stop-color="#1e5a1e"/></radialGradient>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES")" +
               (dy != 0 ? " transform=\"translate(0," + number(dy) + ")\"" : std::string()) + R"(>
    <g data-name="Baum"><circle cx="280" cy=")" + number(20 - dy) + R"x(" r="3" fill="url(#krone)" stroke="none"/></g>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Wald">
    <path data-name="Stadtwald" data-selected="true" fill="none" stroke="none" d="M 20 20 L 120 20 L 120 120 L 20 120 Z"/>
  </g>
</svg>
)x";
    };
    TempDir dir;
    const std::string script =
        dialogs(dir, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"press":1}]}]})");
    std::string outs[2];
    for (int k = 0; k < 2; ++k) {
        const std::string input = dir.file(k ? "moved.svg" : "plain.svg");
        outs[k] = dir.file(k ? "moved-out.svg" : "plain-out.svg");
        testsupport::writeFile(input, forest(k ? 30 : 0));
        const auto run = runPlughost(
            {"run", "--filter", "Irregular Pattern", "--in", input, "--out", outs[k], "--dialogs", script, "--no-preferences"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }
    // Where the run on the untranslated layer places the trees: each tree's
    // own placement (a translation) on the page.
    pugi::xml_document plain;
    ASSERT_TRUE(plain.load_file(outs[0].c_str()));
    std::string trees = "<g>";
    size_t count = 0;
    for (const pugi::xpath_node& n : plain.select_nodes(
             "//*[@inkscape:label='VRO_SYMBOL_OCCURRENCES']//*[local-name()='path' or local-name()='circle']")) {
        const std::string placement = n.node().attribute("transform").value();
        ASSERT_EQ(placement.rfind("translate(", 0), 0u) << placement;
        trees += "<g transform=\"" + placement + R"x("><g transform="translate(0,30)"><circle cx="280" cy="-10" r="3" fill="url(#krone)" stroke="none"/></g></g>)x";
        ++count;
    }
    trees += "</g>";
    EXPECT_GT(count, 20u) << testsupport::readFile(outs[0]);
    std::string expectedSvg = forest(30);
    expectedSvg.insert(expectedSvg.rfind("</svg>"), trees);
    EXPECT_EQ(differingFromExpected(dir, outs[1], expectedSvg), 0u) << testsupport::readFile(outs[1]);
}

// "Adjust Symbols" places the reference tick (cut to its right part by a
// clip path in its own coordinates) at the placeholders beside the roads,
// turned along them: under a translated reference layer (the tick drawn where
// it was) the copies draw as those of the same run on the untranslated layer.
TEST(CopyFrame, AdjustedSymbolsKeepTheirMembersCoordinates) {
    const std::string roads = testsupport::readFile(std::string(E2E_FIXTURES_DIR) + "/../../modules/Tessaly/roads.svg");
    ASSERT_NE(roads.find(R"(d="M248,30 L252,30 252,28")"), std::string::npos);
    auto variant = [&](double dy) {
        std::string text = roads;
        const std::string tick = R"(d="M248,30 L252,30 252,28")";
        text.replace(text.find(tick), tick.size(),
                     "clip-path=\"url(#rechts)\" d=\"M248," + number(30 - dy) + " L252," + number(30 - dy) + " 252," +
                         number(28 - dy) + "\"");
        const std::string layer = R"(id="referenzen")";
        if (dy != 0) text.replace(text.find(layer), layer.size(), layer + " transform=\"translate(0," + number(dy) + ")\"");
        const std::string clip = "<defs><clipPath id=\"rechts\"><rect x=\"250\" y=\"" + number(20 - dy) +
                                 "\" width=\"10\" height=\"20\"/></clipPath></defs>";
        text.insert(text.find('>', text.find("<svg ")) + 1, clip);
        return text;
    };
    TempDir dir;
    std::string outs[2];
    for (int k = 0; k < 2; ++k) {
        const std::string input = dir.file(k ? "moved.svg" : "plain.svg");
        outs[k] = dir.file(k ? "moved-out.svg" : "plain-out.svg");
        testsupport::writeFile(input, variant(k ? 30 : 0));
        const auto run = runPlughost({"run", "--filter", "Adjust Symbols", "--in", input, "--out", outs[k], "--no-preferences"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("davon werden bewegt: 3"), std::string::npos) << run.out;
    }
    // Drawn four times as large, so that the cut tick shows.
    const std::vector<std::string> zoom = {"--zoom", "4"};
    EXPECT_EQ(differingPixels(render(dir, outs[1], "moved.png", zoom), render(dir, outs[0], "plain.png", zoom), 8), 0u)
        << testsupport::readFile(outs[1]);
}

// A reference whose parts sit in a sub-group (with a transform of its own)
// and one drawn as a compound path (one element of two rings, even-odd):
// "Place Symbols" copies both whole, and every copy draws as the reference
// does, placed, in a reference layer that is itself translated.
TEST(CopyFrame, SubGroupsAndCompoundPartsOfASymbolDrawAsTheirReference) {
    const auto members = [](bool ids) {
        auto id = [&](const char* name) { return ids ? std::string(" id=\"") + name + "\"" : std::string(); };
        return "<g" + id("inner") + R"x( transform="translate(5,0)"><rect x="15" y="20" width="20" height="20" fill="url(#ramp)"/></g>)x"
               "<path" + id("rings") +
               R"x( d="M40,20 H60 V40 H40 Z M45,25 V35 H55 V25 Z" fill="#2e7d32" fill-rule="evenodd" stroke="#000000"/>)x";
    };
    const std::string layer = "translate(0,30)";
    // The parts reach (20, 20) to (60, 40) in their own coordinates (bounds
    // are the geometry's, strokes aside), so the centre on the page is
    // (40, 30 + 30).
    const double cx = 40, cy = 60;
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="240" height="200" viewBox="0 0 240 200">
  <defs>
    <linearGradient id="ramp" gradientUnits="userSpaceOnUse" x1="20" y1="0" x2="40" y2="0">
      <stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>
    </linearGradient>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs" transform=")" +
                             layer + R"(">
    <g id="sym" data-name="Zeichen">)" + members(true) + R"(</g>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="ziele"><path d="M100,60 L180,60 L140,150" fill="none" stroke="#999999" stroke-width="0.5"/></g>
</svg>
)";
    TempDir dir;
    const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
    testsupport::writeFile(input, text);
    const auto run = e2e::placeSymbolsOnTargets(dir, input, out);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Anzahl plazierter Symbole: 3"), std::string::npos) << run.out;
    std::string copies = "<g>";
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{100, 60}, {180, 60}, {140, 150}})
        copies += "<g transform=\"translate(" + number(x - cx) + " " + number(y - cy) + ")\"><g transform=\"" + layer +
                  "\">" + members(false) + "</g></g>";
    copies += "</g>";
    std::string expected = text;
    expected.insert(expected.rfind("</svg>"), copies);
    EXPECT_EQ(differingFromExpected(dir, out, expected), 0u) << testsupport::readFile(out);
}

// "Adjust Symbols" turns its copies: a reference part drawn as a compound
// path (two rings apart, so even-odd keeps both whole) is copied whole and
// turned with the placement, and draws as the same rings given as two
// separate paths, which are copied path by path.
TEST(CopyFrame, ATurnedCompoundPartDrawsAsItsRingsCopiedOneByOne) {
    const std::string roads = testsupport::readFile(std::string(E2E_FIXTURES_DIR) + "/../../modules/Tessaly/roads.svg");
    const std::string tick = R"(<path id="strich" fill="none" stroke="#000000" stroke-width="0.5" d="M248,30 L252,30 252,28"/>)";
    ASSERT_NE(roads.find(tick), std::string::npos);
    const std::string style = R"( fill="#2e7d32" stroke="#000000" stroke-width="0.3")";
    const std::string parts[2] = {
        "<path" + style + R"( d="M247,28 H249 V31 H247 Z M251,28 H253 V30 H251 Z"/>)",
        "<path" + style + R"( d="M247,28 H249 V31 H247 Z"/><path)" + style + R"( d="M251,28 H253 V30 H251 Z"/>)",
    };
    TempDir dir;
    std::string outs[2];
    for (int k = 0; k < 2; ++k) {
        std::string text = roads;
        text.replace(text.find(tick), tick.size(), parts[k]);
        const std::string input = dir.file(k ? "rings.svg" : "compound.svg");
        outs[k] = dir.file(k ? "rings-out.svg" : "compound-out.svg");
        testsupport::writeFile(input, text);
        const auto run = runPlughost({"run", "--filter", "Adjust Symbols", "--in", input, "--out", outs[k], "--no-preferences"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("davon werden bewegt: 3"), std::string::npos) << run.out;
    }
    const std::vector<std::string> zoom = {"--zoom", "4"};
    EXPECT_EQ(differingPixels(render(dir, outs[0], "compound.png", zoom), render(dir, outs[1], "rings.png", zoom), 8), 0u)
        << testsupport::readFile(outs[0]);
}

// The diagram module's scaled symbols (totals 1, 4 and 9: scales 0.5, 1
// and 1.5, strokes scaled with them) of a reference whose parts sit in a
// sub-group (with a transform of its own) and in a compound path: every
// diagram draws the reference's parts, scaled about its centre.
TEST(CopyFrame, ScaledSymbolsDrawTheirSubGroupsAndCompoundPartsAsTheReference) {
    const auto members = [](bool ids) {
        auto id = [&](const char* name) { return ids ? std::string(" id=\"") + name + "\"" : std::string(); };
        return "<g" + id("inner") + R"x( transform="translate(5,0)"><rect x="15" y="20" width="20" height="20" fill="url(#ramp)" stroke="#000000" stroke-width="2"/></g>)x"
               "<path" + id("rings") +
               R"x( d="M40,20 H60 V40 H40 Z M45,25 V35 H55 V25 Z" fill="#2e7d32" fill-rule="evenodd" stroke="#000000"/>)x";
    };
    const std::string layer = "translate(0,30)";
    // The parts reach (20, 20) to (60, 40) in their own coordinates, so the
    // centre on the page is (40, 30 + 30).
    const double cx = 40, cy = 60;
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="595.28" height="841.89" viewBox="0 0 595.28 841.89">
  <defs>
    <linearGradient id="ramp" gradientUnits="userSpaceOnUse" x1="20" y1="0" x2="40" y2="0">
      <stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>
    </linearGradient>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs" transform=")" +
                             layer + R"(">
    <g id="sym" data-name="Zeichen">)" + members(true) + R"(</g>
  </g>
</svg>
)";
    TempDir dir;
    const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
    testsupport::writeFile(input, text);
    const auto run = e2e::placeScaledDiagrams(dir, input, out, true);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Anzahl Diagramme: 3"), std::string::npos) << run.out;
    std::vector<std::string> placements;
    ASSERT_TRUE(scaledPlacements(out, cx, cy, placements)) << testsupport::readFile(out);
    ASSERT_EQ(placements.size(), 3u);
    std::string copies = "<g>";
    for (const std::string& p : placements)
        copies += "<g transform=\"" + p + "\"><g transform=\"" + layer + "\">" + members(false) + "</g></g>";
    copies += "</g>";
    std::string expected = text;
    expected.insert(expected.rfind("</svg>"), copies);
    EXPECT_EQ(differingFromExpected(dir, out, expected), 0u) << testsupport::readFile(out);
}
