// Copies whose sources the file's style sheet styles through their
// ancestors: by the id, class or an attribute of the reference layer or of
// the symbol group, !important, a rule beside the member's own attribute.
// A copy draws as its source drew, whatever rule gave it its look, and no
// rule at its new place changes that. Each picture is compared pixel by
// pixel with one built by hand: the source copied verbatim with its
// ancestors (their ids and classes, so that the sheet reaches it as it
// reached the source) under the placement.
#include "copy_runs.hpp"
#include "e2e_support.hpp"
#include "render.hpp"

#include <host/svg/svg.hpp>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using e2e::dialogs;
using e2e::differingFromExpected;
using e2e::number;
using testsupport::runPlughost;
using testsupport::TempDir;

namespace {

std::string sheetPage(double width, double height, const std::string& sheet, const std::string& content) {
    return e2e::pageStart(width, height) + "  <style>" + sheet + "</style>\n" + content + "</svg>\n";
}

// "Place Symbols" of the symbol "Zeichen" on every point of the selected layer's paths.
void placeSymbols(const TempDir& dir, const std::string& input, const std::string& out) {
    const auto run = e2e::placeSymbolsOnTargets(dir, input, out);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
}

}  // namespace

// Each sheet styles the member only through the layer or group around it
// (or beats the member's own attribute); the copies stand in the target
// layer, which a last rule paints otherwise.
TEST(CopySheets, PlacedSymbolsDrawWhatRulesThroughTheirAncestorsGave) {
    struct Case {
        const char* what;
        std::string sheet;
        std::string layer;   // attributes of the reference layer beside its id
        std::string group;   // attributes of the symbol group beside its id and name
        std::string member;  // the member, bounds (20, 20) to (60, 50)
    };
    const std::string plain = R"(<path d="M20,20 H60 V50 H20 Z" stroke="#000" stroke-width="2"/>)";
    const Case cases[] = {
        {"attribute test of the layer", "[id=refs] path { fill: #c00 }", "", "",
         R"(<path d="M20,20 H60 V50 H20 Z" fill="#888" stroke="#000" stroke-width="2"/>)"},
        {"class of the layer", ".lib path { fill: #c00; stroke: #060; stroke-width: 5 }", R"( class="lib")", "",
         R"(<path d="M20,20 H60 V50 H20 Z"/>)"},
        {"!important through the layer's id", "#refs path { fill: #c00 !important }", "", "",
         R"(<path d="M20,20 H60 V50 H20 Z" style="fill:#888" stroke="#000" stroke-width="2"/>)"},
        {"class of the group", ".a path { fill: #c00; stroke-dasharray: 4 2 }", "", R"( class="a")", plain},
        {"id of the group", "#symA path { fill: #c00; stroke: #00c }", "", "", plain},
        {"rule beside the member's own width", "#refs path { stroke-width: 1 }", "", "",
         R"(<path d="M20,20 H60 V50 H20 Z" fill="#888" stroke="#000" stroke-width="8"/>)"},
        {"rule of the copy's new place", "#ziele path { fill: #00c !important; stroke-width: 9 }", "", "", plain},
        {"child rule of the group", "#symA > path { fill: #c00 } g path { stroke: #0a0 }", "", "", plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        auto reference = [&](const std::string& members) {
            return R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs")" + c.layer +
                   "><g id=\"symA\" data-name=\"Zeichen\"" + c.group + ">" + members + "</g></g>";
        };
        const std::string targets =
            R"(  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="ziele">)"
            R"(<path d="M100,60 L180,60 L140,150" fill="none" stroke="#999999" stroke-width="0.5"/></g>)"
            "\n";
        testsupport::writeFile(input, sheetPage(300, 200, c.sheet, "  " + reference(c.member) + "\n" + targets));
        placeSymbols(dir, input, out);
        std::string copies;
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{{100, 60}, {180, 60}, {140, 150}})
            copies += "<g transform=\"translate(" + number(x - 40) + " " + number(y - 35) + ")\">" + reference(c.member) +
                      "</g>";
        const std::string expected = sheetPage(300, 200, c.sheet, "  " + reference(c.member) + "\n" + targets + copies);
        EXPECT_EQ(differingFromExpected(dir, out, expected), 0u) << testsupport::readFile(out);
    }
}

// The symbol's group clips, masks or filters its member (a clip and a mask
// in user space, under a transform of the group): every copy keeps the
// effect, laid on it as on its source.
TEST(CopySheets, PlacedSymbolsKeepTheEffectsOfTheGroupsTheyLeave) {
    struct Case {
        const char* what;
        std::string group;  // attributes of the group around the symbol
    };
    const std::string defs =
        R"(<defs><clipPath id="cut"><rect x="20" y="20" width="25" height="40"/></clipPath>)"
        R"(<mask id="veil"><rect x="30" y="10" width="40" height="40" fill="#fff"/></mask>)"
        R"(<filter id="shade" x="-1" y="-1" width="3" height="3"><feOffset dx="4" dy="4" in="SourceAlpha" result="o"/>)"
        R"(<feMerge><feMergeNode in="o"/><feMergeNode in="SourceGraphic"/></feMerge></filter></defs>)";
    const Case cases[] = {
        {"clip", R"x( clip-path="url(#cut)")x"},
        {"mask", R"x( mask="url(#veil)")x"},
        {"filter", R"x( filter="url(#shade)")x"},
        {"clip under a transform, filter by the sheet", R"x( class="fx" clip-path="url(#cut)" transform="translate(2 3)")x"},
    };
    const std::string member = R"(<path d="M20,20 H60 V50 H20 Z" fill="#c00" stroke="#000" stroke-width="2"/>)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        const std::string sheet = ".fx { filter: url(#shade) }";
        const std::string group = "<g id=\"symA\" data-name=\"Zeichen\"" + c.group + ">" + member + "</g>";
        const std::string targets =
            R"(  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="ziele">)"
            R"(<path d="M100,60 L180,60 L140,150" fill="none" stroke="#999999" stroke-width="0.5"/></g>)"
            "\n";
        const std::string reference =
            R"(  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs">)" + group + "</g>\n";
        testsupport::writeFile(input, sheetPage(300, 200, sheet, defs + reference + targets));
        placeSymbols(dir, input, out);
        // The symbol's centre in the page, where the group's transform put it.
        const bool moved = std::string(c.group).find("translate") != std::string::npos;
        const double cx = 40 + (moved ? 2 : 0), cy = 35 + (moved ? 3 : 0);
        std::string copies;
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{{100, 60}, {180, 60}, {140, 150}})
            copies += "<g transform=\"translate(" + number(x - cx) + " " + number(y - cy) + ")\">" + group + "</g>";
        const std::string expected = sheetPage(300, 200, sheet, defs + reference + targets + copies);
        EXPECT_EQ(differingFromExpected(dir, out, expected), 0u) << testsupport::readFile(out);
    }
}

namespace {

// A road crossed by two streams, cut into three pieces by "Intersection by
// linear Path Objects"; the file's defs and the road given. The saved file.
std::string cutRoadWith(const TempDir& dir, const std::string& defs, const std::string& road) {
    return e2e::cutRoadAcrossStreams(dir, "  <style></style>\n  <defs>" + defs + "</defs>\n", road);
}

}  // namespace

// A road stroked with a pattern laid out on its box (its tile, or its tile
// and content): the pieces show the tiles where the road showed them.
TEST(CopySheets, PiecesOfPatternPaintKeepTheTilesOfTheirSourcesBox) {
    const std::string patterns[] = {
        R"(<pattern id="dots" width="0.25" height="0.25"><rect width="20" height="20" fill="#c00"/></pattern>)",
        R"(<pattern id="dots" width="0.2" height="0.25" patternContentUnits="objectBoundingBox">)"
        R"(<rect width="0.1" height="0.1" fill="#c00"/></pattern>)",
    };
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE(pattern);
        TempDir dir;
        const std::string out = cutRoadWith(dir, pattern,
                                            R"x(<path id="road" fill="none" stroke="url(#dots)" stroke-width="20" )x"
                                            R"(d="M60,10 L60,190 L240,190"/>)");
        pugi::xml_document written;
        ASSERT_TRUE(written.load_file(out.c_str()));
        EXPECT_EQ(written.select_nodes("//*[@id='traffic']/*[local-name()='path']").size(), 3u)
            << testsupport::readFile(out);
        EXPECT_EQ(e2e::differingPixels(e2e::render(dir, dir.file("in.svg"), "in.png"), e2e::render(dir, out, "out.png"), 8),
                  0u)
            << testsupport::readFile(out);
    }
}

namespace {

// The art of a saved file read back that bears a name.
size_t namedArt(const std::string& file, const std::string& name) {
    std::string error;
    const auto doc = host::readSvgFile(file, error);
    EXPECT_TRUE(doc) << error;
    if (!doc) return 0;
    size_t count = 0;
    doc->walk([&](host::Art* a) { count += a->name == name; });
    return count;
}

}  // namespace

// Where the sheet tests data-name, copies and pieces keep their source's
// name all the same (read back from the file), and look as their sources.
TEST(CopySheets, CopiesKeepTheirSourcesNamesWhereTheSheetTestsDataName) {
    {
        SCOPED_TRACE("placed symbols");
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        const std::string sheet = "[data-name] path { stroke: #0a0 } g[data-name=\"Sym A\"] > path { fill: #c00 }";
        auto reference = [&](const std::string& attributes) {
            return "<g" + attributes + R"( data-name="Sym A"><path d="M20,20 H60 V50 H20 Z" stroke-width="3"/></g>)";
        };
        const std::string content =
            R"(  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs">)" + reference(" id=\"symA\"") +
            "</g>\n" +
            R"(  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="ziele">)"
            R"(<path d="M100,60 L180,60 L140,150" fill="none" stroke="#999999" stroke-width="0.5"/></g>)"
            "\n";
        testsupport::writeFile(input, sheetPage(300, 200, sheet, content));
        const auto run = e2e::placeSymbolsOnTargets(dir, input, out, "Sym A");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(namedArt(out, "Sym A"), 4u) << testsupport::readFile(out);
        std::string copies;
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{{100, 60}, {180, 60}, {140, 150}})
            copies += "<g transform=\"translate(" + number(x - 40) + " " + number(y - 35) + ")\">" + reference("") + "</g>";
        EXPECT_EQ(differingFromExpected(dir, out, sheetPage(300, 200, sheet, content + copies)), 0u)
            << testsupport::readFile(out);
    }
    {
        SCOPED_TRACE("pieces of a cut road");
        TempDir dir;
        const std::string out = cutRoadWith(dir, "",
                                            R"(<path id="Weg_1" fill="none" stroke="#d7191c" stroke-width="3" )"
                                            R"(d="M150,10 L150,190"/><style>[data-name^=W] { stroke: #000 }</style>)");
        EXPECT_EQ(namedArt(out, "Weg_1"), 3u) << testsupport::readFile(out);
        EXPECT_EQ(e2e::differingPixels(e2e::render(dir, dir.file("in.svg"), "in.png"), e2e::render(dir, out, "out.png"), 8),
                  0u)
            << testsupport::readFile(out);
    }
}

// "Smooth Line Width" on a river in a group that clips it and casts its
// shadow, with the pieces grouped and not: the pieces show as the river did,
// inside its clip and over its shadow. The picture expected: the same run
// on the river standing alone, its pieces put together into a group that
// clips and shadows as the river's group did.
TEST(CopySheets, PiecesOfSmoothLineWidthKeepTheirGroupsClipAndShadow) {
    const std::string defs =
        R"(<defs><clipPath id="bank"><rect x="0" y="0" width="150" height="100"/></clipPath>)"
        R"(<filter id="shadow" x="-0.5" y="-0.5" width="2" height="2"><feOffset dx="3" dy="3" in="SourceAlpha" result="o"/>)"
        R"(<feMerge><feMergeNode in="o"/><feMergeNode in="SourceGraphic"/></feMerge></filter></defs>)";
    const std::string river =
        R"(<path d="M20,60 L80,60 L120,50" fill="none" stroke="#1e88e5" stroke-width="2"/>)"
        R"(<path d="M120,50 L160,40 L220,60" fill="none" stroke="#1e88e5" stroke-width="6"/>)";
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped" : "not grouped");
        TempDir dir;
        auto file = [&](const std::string& content) {
            return sheetPage(240, 100, "", defs + R"(  <g inkscape:groupmode="layer" inkscape:label="Linien" id="linien">)" +
                                               content + "</g>\n");
        };
        const std::string within = dir.file("within.svg"), alone = dir.file("alone.svg");
        testsupport::writeFile(within, file(R"x(<g id="river" clip-path="url(#bank)" filter="url(#shadow)">)x" + river + "</g>"));
        testsupport::writeFile(alone, file(river));
        const std::string script = std::string(R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[{"check":5,"on":)") +
                                   (grouped ? "true" : "false") + R"(},{"press":1}]}]})";
        ASSERT_NO_FATAL_FAILURE(e2e::smoothLineWidth(dir, {within, alone}, script));
        pugi::xml_document expected;
        ASSERT_TRUE(expected.load_file((alone + ".out.svg").c_str()));
        pugi::xml_node layer = e2e::labelledLayer(expected, "Linien");
        ASSERT_TRUE(layer);
        pugi::xml_node wrapper = layer.append_child("g");
        wrapper.append_attribute("clip-path") = "url(#bank)";
        wrapper.append_attribute("filter") = "url(#shadow)";
        std::vector<pugi::xml_node> pieces;
        for (const pugi::xml_node& p : layer.children())
            if (p != wrapper) pieces.push_back(p);
        e2e::moveInto(wrapper, pieces);
        std::ostringstream text;
        expected.save(text);
        EXPECT_EQ(differingFromExpected(dir, within + ".out.svg", text.str()), 0u)
            << testsupport::readFile(within + ".out.svg");
    }
}

// "Regular Line Pattern", "Irregular Pattern" and "Adjust Symbols" with the
// reference member styled by rules on its layer or group (one of them
// !important): each run draws as the same run on a file where the member
// says that style itself and no sheet is.
TEST(CopySheets, PatternAndAdjustedSymbolsDrawWhatRulesThroughTheirAncestorsGave) {
    struct Case {
        const char* filter;
        std::string file;  // with {SHEET}, {MEMBER_STYLE} and {LAYER_CLASS} to fill
        std::string sheet;
        std::string style;  // the same look said by the member
        std::vector<std::string> arguments;
        std::string script;
        std::vector<std::string> render;
    };
    const std::string head =
        R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="300" height="200" viewBox="0 0 300 200">
  <style>{SHEET}</style>
)";
    std::string roads = testsupport::readFile(std::string(E2E_FIXTURES_DIR) + "/../../modules/Tessaly/roads.svg");
    const std::string tick = R"(<path id="strich" fill="none" stroke="#000000" stroke-width="0.5")";
    ASSERT_NE(roads.find(tick), std::string::npos);
    roads.replace(roads.find(tick), tick.size(), R"(<path id="strich" fill="none" stroke="#000000" stroke-width="0.5" {MEMBER_STYLE})");
    roads.insert(roads.find('>', roads.find("<svg ")) + 1, "<style>{SHEET}</style>");
    const Case cases[] = {
        {"Regular Line Pattern",
         head + R"(  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs"{LAYER_CLASS}>)"
                R"(<g id="symA" data-name="Zeichen"><path d="M20,20 H40 V30 H20 Z" fill="#888" stroke="#000" stroke-width="2" {MEMBER_STYLE}/></g></g>
  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="ziele"><path d="M40,170 L260,40" fill="none" stroke="#999999" stroke-width="0.5"/></g>
</svg>
)",
         ".lib path { stroke: #0a0; stroke-width: 3 } #refs g > path { fill: #f0f !important }",
         R"(style="stroke:#0a0;stroke-width:3;fill:#f0f")",
         {"--select", "layer:Ziele"},
         R"({"dialogs":[{"dialog":"Mirvoll Plug-in Dialog","actions":[{"pick":12,"text":"Zeichen"},)"
         R"({"set":13,"value":"20"},{"check":41,"on":false},{"press":1}]}]})",
         {}},
        {"Irregular Pattern",
         head + R"(  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs"{LAYER_CLASS}>)"
                R"(<g data-name="Baum"><circle cx="280" cy="20" r="3" {MEMBER_STYLE}/></g></g>
  <g inkscape:groupmode="layer" inkscape:label="Wald">
    <path data-name="Stadtwald" data-selected="true" fill="none" stroke="none" d="M 20 20 L 120 20 L 120 120 L 20 120 Z"/>
  </g>
</svg>
)",
         "[id=refs] circle { fill: #f0f; stroke: #000; stroke-width: 1 }", R"(style="fill:#f0f;stroke:#000;stroke-width:1")",
         {}, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"press":1}]}]})", {}},
        {"Adjust Symbols", roads, "#referenzen path { stroke: #f0f; stroke-width: 1 }",
         R"(style="stroke:#f0f;stroke-width:1")", {}, "", {"--zoom", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        TempDir dir;
        auto fill = [](std::string text, const std::string& sheet, const std::string& style, const std::string& cls) {
            for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                     {"{SHEET}", sheet}, {"{MEMBER_STYLE}", style}, {"{LAYER_CLASS}", cls}})
                for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
            return text;
        };
        std::string outs[2];
        for (int k = 0; k < 2; ++k) {
            const std::string input = dir.file(k ? "said.svg" : "sheet.svg");
            outs[k] = input + ".out.svg";
            testsupport::writeFile(input, k ? fill(c.file, "", c.style, "") : fill(c.file, c.sheet, "", R"( class="lib")"));
            std::vector<std::string> args = {"run", "--filter", c.filter, "--in", input, "--out", outs[k], "--no-preferences"};
            args.insert(args.end(), c.arguments.begin(), c.arguments.end());
            if (!c.script.empty()) args.insert(args.end(), {"--dialogs", dialogs(dir, c.script)});
            const auto run = runPlughost(args);
            ASSERT_EQ(run.status, 0) << run.out << run.err;
        }
        EXPECT_EQ(e2e::differingPixels(e2e::render(dir, outs[0], "sheet.png", c.render),
                                       e2e::render(dir, outs[1], "said.png", c.render), 8),
                  0u)
            << testsupport::readFile(outs[0]);
    }
}
