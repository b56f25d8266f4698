// Art moved whole by a batch move takes along what it refers to in its own
// coordinates: gradients and patterns in user space, clip paths, the lines
// of a text and a flowed text's shape. Each document (shaped like what
// drawing programs, plotting libraries and GIS programs export) is moved and
// rendered with rsvg-convert; the expected picture is the input with its
// drawing wrapped in the same translation. The moved elements keep their
// attributes and children as read, a transform placed before their own.
// Moves in a row leave one translation on a clone.
#include "e2e_support.hpp"
#include "png.hpp"
#include "xml_files.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using testsupport::Picture;
using testsupport::runPlughost;

namespace {

Picture pictureOf(const testsupport::TempDir& dir, const std::string& svg) {
    const std::string png = svg + ".png";
    const auto r = testsupport::runProgram("rsvg-convert", {svg, "-o", png});
    EXPECT_EQ(r.status, 0) << r.err;
    Picture picture;
    EXPECT_TRUE(testsupport::decodePng(testsupport::readFile(png), picture)) << png;
    (void)dir;
    return picture;
}

// Pixels that differ by more than a rounding step in any channel.
size_t differing(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return SIZE_MAX;
    size_t n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            if (std::abs(p.r - q.r) > 2 || std::abs(p.g - q.g) > 2 || std::abs(p.b - q.b) > 2 || std::abs(p.a - q.a) > 2)
                ++n;
        }
    return n;
}

using e2e::byId;

std::map<std::string, std::string> attributeMap(const pugi::xml_node& n, bool leaveOutPlacement) {
    std::map<std::string, std::string> out;
    for (const auto& a : n.attributes()) {
        const std::string name = a.name();
        if (leaveOutPlacement && (name == "transform" || name == "data-selected")) continue;
        out[name] = a.value();
    }
    return out;
}

// The element's subtree as text: names, attributes and character data.
std::string subtree(const pugi::xml_node& n) {
    std::string out;
    for (const auto& c : n.children()) {
        if (c.type() == pugi::node_pcdata) {
            out += c.value();
            continue;
        }
        out += "<" + std::string(c.name());
        for (const auto& [k, v] : attributeMap(c, false)) out += " " + k + "=" + v;
        out += ">" + subtree(c) + "</>";
    }
    return out;
}

struct Case {
    const char* what;
    std::string head;  // the root's start tag and the definitions
    std::string body;  // the drawing
    double dx, dy;     // points, y up
    std::vector<std::string> moved;  // ids of elements moved whole: attributes and children kept
};

const std::string kRoot =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )~"
    R"~(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )~"
    R"~(xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="400" height="200" viewBox="0 0 400 200">)~";

const Case kCases[] = {
    {"an editor's lake filled with a horizontal white-to-blue gradient in user space",
     kRoot + R"~(
  <defs id="defs1">
    <linearGradient id="lg" gradientUnits="userSpaceOnUse" x1="10" y1="0" x2="110" y2="0">
      <stop offset="0" style="stop-color:#ffffff"/><stop offset="1" style="stop-color:#0000ff"/>
    </linearGradient>
  </defs>)~",
     R"~(
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Gewässer">
    <path id="lake" style="fill:url(#lg);stroke:#000000;stroke-width:1"
       d="M 10,20 C 40,5 90,10 110,30 C 120,60 90,90 60,95 C 30,95 5,70 10,20 Z"/>
  </g>)~",
     200, 0, {"lake"}},
    {"an editor's area hatched by a pattern in user space",
     kRoot + R"~(
  <defs>
    <pattern id="hatch" patternUnits="userSpaceOnUse" width="8" height="8">
      <path d="M0,8 L8,0" style="stroke:#006000;stroke-width:2"/>
    </pattern>
  </defs>)~",
     R"~(
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Wald">
    <rect id="forest" x="20" y="20" width="90" height="70" style="fill:url(#hatch);stroke:#000000"/>
  </g>)~",
     37, -13, {"forest"}},
    {"a clipped square",
     kRoot + R"~(
  <defs><clipPath id="cp" clipPathUnits="userSpaceOnUse"><circle cx="60" cy="60" r="35"/></clipPath></defs>)~",
     R"~(
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Karte">
    <rect id="square" x="20" y="20" width="80" height="80" fill="#c00000" clip-path="url(#cp)"/>
  </g>)~",
     100, -20, {"square"}},
    {"a plotting library's line clipped to its axes, outside any layer",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="400pt" height="200pt" viewBox="0 0 400 200" version="1.1">)~",
     R"~(
 <g id="figure_1">
  <g id="patch_1">
   <path d="M 0 120 L 150 120 L 150 0 L 0 0 z" style="fill: #ffffff"/>
  </g>
  <g id="axes_1">
   <g id="line2d_1">
    <path d="M 10 110 L 40 20 L 70 90 L 100 5 L 140 115" clip-path="url(#p3f1)" style="fill: none; stroke: #1f77b4; stroke-width: 6; stroke-linecap: square"/>
   </g>
  </g>
 </g>
 <defs>
  <clipPath id="p3f1">
   <rect x="20" y="15" width="110" height="90"/>
  </clipPath>
 </defs>)~",
     120, -30, {"figure_1"}},
    {"a vector graphics library's surface: a group clip and a transformed gradient",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="200" viewBox="0 0 400 200">
<defs>
<linearGradient id="linear0" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="1" y2="0" gradientTransform="matrix(100,0,0,100,10,0)">
<stop offset="0" style="stop-color:rgb(100%,80%,0%);stop-opacity:1;"/>
<stop offset="1" style="stop-color:rgb(0%,50%,0%);stop-opacity:1;"/>
</linearGradient>
<clipPath id="clip1">
  <path d="M 20 20 L 100 20 L 100 100 L 20 100 Z M 20 20 "/>
</clipPath>
</defs>)~",
     R"~(
<g id="surface1">
<g clip-path="url(#clip1)" clip-rule="nonzero">
<path style=" stroke:none;fill-rule:nonzero;fill:url(#linear0);" d="M 10 10 L 110 10 L 110 110 L 10 110 Z M 10 10 "/>
</g>
</g>)~",
     60, 10, {"surface1"}},
    {"an editor's label of two lines",
     kRoot + R"~(
  <defs/>)~",
     R"~(
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Namen">
    <text xml:space="preserve" style="font-size:8px;line-height:1.25;font-family:sans-serif;fill:#000000" x="10" y="30" id="label"><tspan sodipodi:role="line" id="tspan1" x="10" y="30">Hohenau</tspan><tspan sodipodi:role="line" id="tspan2" x="10" y="40">Ortsmitte</tspan></text>
  </g>)~",
     100, 0, {"label"}},
    {"an editor's flowed text and its shape",
     kRoot + R"~(
  <defs><rect id="box" x="10" y="10" width="80" height="40"/></defs>)~",
     R"~(
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Namen">
    <text xml:space="preserve" id="flowed" style="font-size:8px;line-height:1.25;font-family:sans-serif;shape-inside:url(#box);fill:#000000"><tspan x="10" y="17.5" id="tspan3">Flowed words</tspan></text>
  </g>)~",
     150, 0, {"flowed"}},
    {"a GIS export's one-way road stroked with a gradient in user space",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="200" viewBox="0 0 400 200" version="1.2">
 <defs>
  <marker id="oneway" viewBox="0 0 10 10" refX="5" refY="5" markerWidth="4" markerHeight="4" orient="auto">
   <path d="M0,0 L10,5 L0,10 z" fill="#000000"/>
  </marker>
  <linearGradient id="rg" gradientUnits="userSpaceOnUse" x1="20" y1="0" x2="140" y2="0">
   <stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>
  </linearGradient>
 </defs>)~",
     R"~(
 <g id="roads" fill="none" stroke-linecap="round">
  <path id="road" d="M20,100 L60,40 L100,80 L140,30" stroke="url(#rg)" stroke-width="5" marker-end="url(#oneway)"/>
 </g>)~",
     50, -50, {"roads"}},
};

}  // namespace

TEST(MoveKeeps, ArtMovedWholeRendersAsTheSameArtUnderTheSameTranslation) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string input = c.head + c.body + "\n</svg>\n";
        // SVG's y runs down: a move up by dy is a translation by -dy.
        const std::string translation =
            "translate(" + std::to_string(c.dx) + " " + std::to_string(-c.dy) + ")";
        testsupport::writeFile(dir.file("map.svg"), input);
        testsupport::writeFile(dir.file("expected.svg"),
                               c.head + "\n<g transform=\"" + translation + "\">" + c.body + "\n</g>\n</svg>\n");
        testsupport::writeFile(dir.file("batch.json"),
                               R"~({"steps": [{"open": "map.svg"}, {"select": "all"}, {"move": {"by": [)~" +
                                   std::to_string(c.dx) + ", " + std::to_string(c.dy) +
                                   R"~(]}}, {"select": "none"}, {"save": "moved.svg"}]})~");
        const auto run = runPlughost({"batch", dir.file("batch.json"), "--no-preferences"});
        ASSERT_EQ(run.status, 0) << run.err << run.out;

        const Picture original = pictureOf(dir, dir.file("map.svg"));
        const Picture expected = pictureOf(dir, dir.file("expected.svg"));
        const Picture moved = pictureOf(dir, dir.file("moved.svg"));
        EXPECT_GT(differing(original, expected), 0u) << "the move shows";
        EXPECT_EQ(differing(moved, expected), 0u) << testsupport::readFile(dir.file("moved.svg"));

        pugi::xml_document before, after;
        ASSERT_TRUE(before.load_string(input.c_str()));
        ASSERT_TRUE(after.load_file(dir.file("moved.svg").c_str()));
        for (const std::string& id : c.moved) {
            SCOPED_TRACE(id);
            const pugi::xml_node was = byId(before, id), is = byId(after, id);
            ASSERT_TRUE(is) << testsupport::readFile(dir.file("moved.svg"));
            EXPECT_EQ(attributeMap(is, true), attributeMap(was, true));
            EXPECT_EQ(subtree(is), subtree(was));
            EXPECT_EQ(std::string(is.name()), std::string(was.name()));
            EXPECT_EQ(std::string(is.attribute("transform").value()).rfind("translate(", 0), 0u);
        }
        // What the art refers to stays as it was.
        for (const char* id : {"lg", "hatch", "cp", "p3f1", "linear0", "clip1", "box", "rg", "oneway"}) {
            const pugi::xml_node was = byId(before, id);
            if (!was) continue;
            EXPECT_EQ(subtree(byId(after, id)), subtree(was)) << id;
        }
    }
}

// A clone moved five times in a row, a run each (saved and read again in
// between): one translation stands before its transform, and it shows where
// the five moves put it.
TEST(MoveKeeps, MovesInARowLeaveOneTranslation) {
    testsupport::TempDir dir;
    const std::string head = kRoot + R"~(
  <defs><symbol id="haus" viewBox="0 0 10 10"><path d="M0 0 H10 V10 H0 Z" fill="#c00000"/></symbol></defs>
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Karte">
    <path id="tree" d="M 20,20 L 30,40 L 10,40 Z" fill="#006000"/>)~";
    const std::string clone = R"~(
    <use id="tree2" xlink:href="#tree" transform="translate(0,60) rotate(10)"/>
    <use id="house" href="#haus" x="60" y="20" width="10" height="10"/>)~";
    const std::string tail = "\n  </g>\n</svg>\n";
    testsupport::writeFile(dir.file("map.svg"), head + clone + tail);
    testsupport::writeFile(dir.file("expected.svg"),
                           head + "<g transform=\"translate(50 -20)\">" + clone + "</g>" + tail);
    testsupport::writeFile(dir.file("batch.json"), R"~({"steps": [{"open": "map.svg"},
        {"select": ["none", "name:tree2", "name:house"]}, {"move": {"by": [10, 4]}}, {"save": "map.svg"}]})~");
    for (int run = 0; run < 5; ++run) {
        const auto r = runPlughost({"batch", dir.file("batch.json"), "--no-preferences"});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
    }
    pugi::xml_document after;
    ASSERT_TRUE(after.load_file(dir.file("map.svg").c_str()));
    const std::string saved = testsupport::readFile(dir.file("map.svg"));
    EXPECT_EQ(std::string(byId(after, "tree2").name()), "use") << saved;
    EXPECT_EQ(std::string(byId(after, "tree2").attribute("transform").value()), "translate(50 40) rotate(10)")
        << saved;
    EXPECT_EQ(std::string(byId(after, "house").name()), "use") << saved;
    EXPECT_EQ(std::string(byId(after, "house").attribute("transform").value()), "translate(50 -20)") << saved;
    EXPECT_EQ(differing(pictureOf(dir, dir.file("map.svg")), pictureOf(dir, dir.file("expected.svg"))), 0u) << saved;
}
