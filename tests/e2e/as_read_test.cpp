// What no module changed is written as read, and what a module changed is
// written: plughost runs on small maps shaped like what editors and plotting
// libraries write, each saved file rendered with rsvg-convert and compared
// pixel by pixel with the picture it must show (the input itself, the input
// under a move's translation, or the input with only the module's change).
#include "e2e_support.hpp"
#include "render.hpp"
#include "text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::runPlughost;

namespace {

const std::string kLandscapeSheetRoot =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )~"
    R"~(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="300" height="200" viewBox="0 0 300 200">)~";

// A rectangle filled with a gradient in user space, and its clone.
const std::string kGradientClone = kLandscapeSheetRoot + R"~(
  <defs>
    <linearGradient id="lg" gradientUnits="userSpaceOnUse" x1="10" y1="0" x2="110" y2="0">
      <stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>
    </linearGradient>
  </defs>
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Karte">
    <rect id="box" x="10" y="10" width="100" height="60" fill="url(#lg)" stroke="#000"/>
    <use id="clone" xlink:href="#box" x="150" y="100"/>
  </g>
</svg>
)~";

// A clipped sign (a road with markers, a blurred dot, a label in the
// group's font, a title) and its clone.
const std::string kGroupClone = kLandscapeSheetRoot + R"~(
  <defs>
    <marker id="m" viewBox="0 0 10 10" refX="5" refY="5" markerWidth="4" markerHeight="4" orient="auto"><path d="M0,0 L10,5 L0,10 z" fill="#000"/></marker>
    <clipPath id="cp"><rect x="0" y="0" width="90" height="90"/></clipPath>
    <filter id="blur"><feGaussianBlur stdDeviation="1"/></filter>
  </defs>
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Karte">
    <g id="sign" clip-path="url(#cp)" font-family="serif"><title>Schild</title>
      <path id="road" d="M10,10 L50,40 L80,20" fill="none" stroke="#c00" stroke-width="3" marker-mid="url(#m)" marker-end="url(#m)"/>
      <circle id="dot" cx="40" cy="70" r="12" fill="#00c" filter="url(#blur)"/>
      <text id="label" x="10" y="85" font-size="12">Ab</text>
    </g>
    <use id="clone" xlink:href="#sign" x="150" y="100"/>
  </g>
</svg>
)~";

// A path whose clone stands, rotated, in a group of its own.
const std::string kClonedInGroup = kLandscapeSheetRoot + R"~(
  <defs>
    <linearGradient id="lg" gradientUnits="userSpaceOnUse" x1="10" y1="0" x2="110" y2="0">
      <stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>
    </linearGradient>
  </defs>
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Karte">
    <path id="p" d="M10,10 H110 V70 H10 Z" fill="url(#lg)" stroke="#000"/>
    <g id="grp"><use id="clone" xlink:href="#p" transform="rotate(10) translate(140 60)"/></g>
  </g>
</svg>
)~";

// A forest filled with a radial gradient at partial fill and stroke
// opacity, a road across it, and the forest's clone.
const std::string kForestClone = kLandscapeSheetRoot + R"~(
  <defs>
    <radialGradient id="rg" gradientUnits="userSpaceOnUse" cx="60" cy="60" r="50">
      <stop offset="0" stop-color="#ffff00"/><stop offset="1" stop-color="#008000"/>
    </radialGradient>
  </defs>
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Karte">
    <path id="wald" d="M20,20 L100,25 L110,100 L30,90 Z" fill="url(#rg)" fill-opacity="0.6" stroke="#003000" stroke-opacity="0.4" stroke-width="4"/>
    <path id="weg" d="M10,60 L130,60" fill="none" stroke="#800000" stroke-width="2"/>
    <use id="clone" xlink:href="#wald" x="150" y="60"/>
  </g>
</svg>
)~";

using testsupport::count;

// The document with its drawing under a translation (SVG's units, y down).
std::string translated(const std::string& svg, const std::string& by) {
    const size_t open = svg.find('>', svg.find("<svg")) + 1, close = svg.rfind("</svg>");
    return svg.substr(0, open) + "<g transform=\"translate(" + by + ")\">" + svg.substr(open, close - open) + "</g>" +
           svg.substr(close);
}

// The pixels in which the pictures of two files differ.
size_t differingRenders(const testsupport::TempDir& dir, const std::string& a, const std::string& b,
                        int tolerance = 0) {
    return e2e::differingPixels(e2e::render(dir, dir.file(a), a + ".png"), e2e::render(dir, dir.file(b), b + ".png"),
                                tolerance);
}

std::string lomvard() { return std::string(CARTO_EXAMPLES_DIR) + "/lomvard-keep-copies-and-fragments.json"; }

}  // namespace

// A run that changes only the selection of an original or of a clone's
// members draws the input itself, each <use> written as the <use> it was.
TEST(Clones, SelectionChangesDrawTheInputItself) {
    struct Case {
        const char* what;
        const std::string& svg;
        std::vector<std::string> select;
    };
    const Case cases[] = {
        {"everything, a gradient's clone", kGradientClone, {"--select", "all"}},
        {"the original and the clone's copy by name", kGradientClone, {"--select", "none", "--select", "name:box"}},
        {"everything, a group's clone", kGroupClone, {"--select", "all"}},
        {"a member of the group and of its clone by name", kGroupClone, {"--select", "none", "--select", "name:road"}},
        {"the group and the clone's copy by name", kGroupClone, {"--select", "none", "--select", "name:sign"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        testsupport::writeFile(dir.file("map.svg"), c.svg);
        std::vector<std::string> args = {"run", "--filter", "Keep Selected by Name", "--in", dir.file("map.svg"),
                                         "--out", dir.file("out.svg"), "--no-preferences"};
        args.insert(args.end(), c.select.begin(), c.select.end());
        const auto run = runPlughost(args);
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        const std::string saved = testsupport::readFile(dir.file("out.svg"));
        EXPECT_EQ(count(saved, "<use "), 1u) << saved;
        EXPECT_EQ(differingRenders(dir, "map.svg", "out.svg"), 0u) << saved;
    }
}

// A batch move of an original draws its clone moved with it, once: the
// whole drawing shows under the move's translation, the <use> kept.
TEST(Clones, AMoveOfTheOriginalMovesTheCloneOnce) {
    struct Case {
        const char* what;
        const std::string& svg;
        std::string select;  // JSON
        std::string by;      // points, y up
        std::string translation;
    };
    const Case cases[] = {
        {"the original (and by its name the clone's copy)", kGradientClone, R"(["none", "name:box"])", "5, 0", "5 0"},
        {"everything", kGradientClone, R"("all")", "5, 3", "5 -3"},
        {"the group's original", kGroupClone, R"(["none", "name:sign"])", "-4, 6", "-4 -6"},
        {"a path whose rotated clone stands in an unselected group", kClonedInGroup, R"(["none", "name:p"])", "1, 0",
         "1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        testsupport::writeFile(dir.file("map.svg"), c.svg);
        testsupport::writeFile(dir.file("expected.svg"), translated(c.svg, c.translation));
        testsupport::writeFile(dir.file("batch.json"), R"({"steps": [{"open": "map.svg"}, {"select": )" + c.select +
                                                           R"(}, {"move": {"by": [)" + c.by +
                                                           R"(]}}, {"select": "none"}, {"save": "moved.svg"}]})");
        const auto run = runPlughost({"batch", dir.file("batch.json"), "--no-preferences"});
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        const std::string saved = testsupport::readFile(dir.file("moved.svg"));
        EXPECT_EQ(count(saved, "<use "), 1u) << saved;
        EXPECT_EQ(differingRenders(dir, "expected.svg", "moved.svg"), 0u) << saved;
    }
}

// Modules run on a selection that holds a clone's original: where they
// change nothing the input comes back; where they change the original and
// the clone, the clone becomes a group of copies of what its original shows
// (the radial gradient, the fill and stroke opacities), drawn as the input
// with the original's new path in both places.
TEST(Clones, ModuleRunsKeepWhatTheCloneShows) {
    for (const char* filter : {"Intersection by linear Path Objects", "Ravisk", "Zentrov", "Kestrin"}) {
        SCOPED_TRACE(filter);
        testsupport::TempDir dir;
        testsupport::writeFile(dir.file("map.svg"), kForestClone);
        const auto run = runPlughost({"run", "--filter", filter, "--in", dir.file("map.svg"), "--out",
                                      dir.file("out.svg"), "--select", "all", "--no-preferences"});
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        const std::string saved = testsupport::readFile(dir.file("out.svg"));
        // The input with the forest's path as the module left it.
        const std::string tag = "<path id=\"wald\"";
        const size_t at = saved.find(tag);
        ASSERT_NE(at, std::string::npos) << saved;
        const size_t d = saved.find(" d=\"", at) + 4;
        const std::string path = saved.substr(d, saved.find('"', d) - d);
        std::string expected = kForestClone;
        const size_t was = expected.find("M20,20 L100,25 L110,100 L30,90 Z");
        expected.replace(was, std::string("M20,20 L100,25 L110,100 L30,90 Z").size(), path);
        testsupport::writeFile(dir.file("expected.svg"), expected);
        EXPECT_EQ(count(saved, "url(#rg)"), 2u - count(saved, "<use ")) << saved;
        EXPECT_EQ(count(saved, "fill-opacity=\"0.6\""), 2u - count(saved, "<use ")) << saved;
        EXPECT_EQ(differingRenders(dir, "expected.svg", "out.svg", 2), 0u) << saved;
    }
}

// A module that makes a layer in a file whose art stands outside any layer
// and that has a style sheet leaves that art as read: the picture is the
// input's, gradients and patterns, glyph <use>s and group transforms kept.
TEST(LooseArtBesideANewLayer, IsWrittenAsRead) {
    // A plotting library's figure: a sheet for every element, a gradient, a
    // hatch pattern, glyphs placed by <use> in a flipped, scaled group.
    const std::string figure = R"~(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<svg xmlns:xlink="http://www.w3.org/1999/xlink" width="240pt" height="160pt" viewBox="0 0 240 160" xmlns="http://www.w3.org/2000/svg" version="1.1">
 <defs>
  <style type="text/css">*{stroke-linejoin: round; stroke-linecap: butt}</style>
  <linearGradient id="lg" gradientUnits="userSpaceOnUse" x1="20" y1="0" x2="120" y2="0">
   <stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>
  </linearGradient>
  <pattern id="hatch" patternUnits="userSpaceOnUse" width="6" height="6">
   <rect width="6" height="6" fill="#ffffff"/><path d="M0,6 L6,0" style="stroke:#006000;stroke-width:1.5"/>
  </pattern>
  <path id="Glyph-31" d="M 794 531 L 1825 531 L 1825 4091 L 703 3866 L 703 4441 L 1819 4666 L 2450 4666 L 2450 531 L 3481 531 L 3481 0 L 794 0 L 794 531 z" transform="scale(0.015625)"/>
  <path id="Glyph-32" d="M 1228 531 L 3431 531 L 3431 0 L 469 0 L 469 531 Q 828 903 1448 1529 Q 2069 2156 2228 2338 Q 2531 2678 2651 2914 Q 2772 3150 2772 3378 Q 2772 3750 2511 3984 Q 2250 4219 1831 4219 Q 1534 4219 1204 4116 Q 875 4013 500 3803 L 500 4441 Q 881 4594 1212 4672 Q 1544 4750 1819 4750 Q 2544 4750 2975 4387 Q 3406 4025 3406 3419 Q 3406 3131 3298 2873 Q 3191 2616 2906 2266 Q 2828 2175 2409 1742 Q 1991 1309 1228 531 z" transform="scale(0.015625)"/>
 </defs>
 <g id="figure_1">
  <g id="patch_1"><path d="M 0 160 L 240 160 L 240 0 L 0 0 z" style="fill: #ffffff"/></g>
  <g id="axes_1">
   <g id="patch_2"><path d="M 20 140 L 120 140 L 120 20 L 20 20 z" style="fill: url(#lg); stroke: #000000; stroke-width: 2"/></g>
   <g id="patch_3"><path d="M 130 140 L 220 140 L 220 60 L 130 60 z" style="fill: url(#hatch); stroke: #000000"/></g>
   <g id="line2d_1"><path d="M 20 100 L 60 40 L 100 120 L 140 30 L 220 90" style="fill: none; stroke: #1f77b4; stroke-width: 6"/></g>
   <g id="text_1">
    <g transform="translate(150 40) scale(0.2 -0.2)">
     <use xlink:href="#Glyph-31"/>
     <use xlink:href="#Glyph-32" transform="translate(63.623047 0)"/>
    </g>
   </g>
  </g>
 </g>
</svg>
)~";
    // Loose shapes under sheets that a new layer's <g> would change: one
    // that selects groups, one that tests the parent, one that sets a
    // property no element takes from its parent.
    auto shapes = [](const std::string& sheet) {
        return R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120" viewBox="0 0 200 120">
 <style>)~" + sheet + R"~(</style>
 <path id="a" d="M 20 20 L 100 30 L 60 100 Z" stroke="#000" stroke-width="3"/>
 <path id="b" d="M 60 40 L 180 60 L 120 110 Z" fill="#c00000" stroke="#000"/>
 <g id="grp"><rect id="c" x="10" y="70" width="40" height="30" fill="#00a000"/></g>
</svg>
)~";
    };
    struct Case {
        const char* what;
        std::string svg;
        std::vector<std::string> run;
    };
    const Case cases[] = {
        {"Lomvard's layer beside a figure", figure,
         {"--filter", "Lomvard", "--dialogs", lomvard(), "--select", "all"}},
        {"Ravisk's marker layer beside a figure", figure,
         {"--filter", "Ravisk", "--dialogs", std::string(CARTO_EXAMPLES_DIR) + "/ravisk-protect-area-nodes.json",
          "--select", "none", "--select", "name:patch_2"}},
        {"a sheet that fills groups", shapes("g { fill: #0000c0 }"),
         {"--filter", "Lomvard", "--dialogs", lomvard(), "--select", "all"}},
        {"a sheet for the root's children", shapes("svg > path { stroke-width: 8 }"),
         {"--filter", "Lomvard", "--dialogs", lomvard(), "--select", "all"}},
        {"a sheet that makes every element translucent", shapes("* { opacity: 0.5 }"),
         {"--filter", "Lomvard", "--dialogs", lomvard(), "--select", "all"}},
        // Rules the host does not evaluate may select anything.
        {"a sheet with a sibling combinator", shapes("style + path { fill: #0000c0 }"),
         {"--filter", "Lomvard", "--dialogs", lomvard(), "--select", "all"}},
        {"a sheet with a case flag", shapes("svg > [id=A i] { stroke-width: 8; fill: #e0e000 }"),
         {"--filter", "Lomvard", "--dialogs", lomvard(), "--select", "all"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        testsupport::writeFile(dir.file("map.svg"), c.svg);
        std::vector<std::string> args = {"run", "--in", dir.file("map.svg"), "--out", dir.file("out.svg"),
                                         "--no-preferences"};
        args.insert(args.end(), c.run.begin(), c.run.end());
        const auto run = runPlughost(args);
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_NE(run.err.find("1 layer created"), std::string::npos) << run.err;
        const std::string saved = testsupport::readFile(dir.file("out.svg"));
        EXPECT_EQ(count(saved, "<use "), count(c.svg, "<use ")) << saved;
        EXPECT_EQ(differingRenders(dir, "map.svg", "out.svg"), 0u) << saved;
    }
}

// Geometry that a module changed after a move is written, also where the
// change takes it back to where it was read: a batch moves a road, then
// Special Move drags its ends back one at a time (each end alone within the
// tool's radius).
TEST(ChangeAfterAMove, IsWritten) {
    const std::string road = kLandscapeSheetRoot + R"~(
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Wege">
    <path id="weg" d="M100,100 L200,100" fill="none" stroke="#000" stroke-width="4"/>
  </g>
</svg>
)~";
    struct Case {
        const char* what;
        std::string drags;     // JSON steps
        std::string expected;  // the input with the module's change alone
    };
    std::string oneBack = road;
    oneBack.replace(oneBack.find("M100,100 L200,100"), 17, "M100,100 L205,100");
    const Case cases[] = {
        {"both ends back",
         R"({"tool": "Special Move", "drag": [[105, 100], [100, 100]]}, {"tool": "Special Move", "drag": [[205, 100], [200, 100]]})",
         road},
        {"one end back", R"({"tool": "Special Move", "drag": [[105, 100], [100, 100]]})", oneBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        testsupport::writeFile(dir.file("map.svg"), road);
        testsupport::writeFile(dir.file("expected.svg"), c.expected);
        testsupport::writeFile(dir.file("batch.json"),
                               R"({"steps": [{"open": "map.svg"}, {"select": ["none", "name:weg"]}, {"move": {"by": [5, 0]}}, )" +
                                   c.drags + R"(, {"select": "none"}, {"save": "out.svg"}]})");
        const auto run = runPlughost({"batch", dir.file("batch.json"), "--no-preferences"});
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_NE(run.err.find("1 changed"), std::string::npos) << run.err;
        const std::string saved = testsupport::readFile(dir.file("out.svg"));
        EXPECT_EQ(differingRenders(dir, "expected.svg", "out.svg"), 0u) << saved;
    }
}
