// Copies written outside the group or layer their source stood in carry
// what the source drew with from there: the `color` that `currentColor`
// paints with, what `inherit` takes, fill and stroke opacities, a group's
// transform and, where the copy leaves the group, the group's opacity (the
// pieces of one group standing together in a group of that opacity). The
// symbol reference layer's own opacity is not carried. Each picture is
// compared pixel by pixel with one built by hand: the members copied
// verbatim inside a group that says what their group said, under the
// placement.
#include "copy_runs.hpp"
#include "e2e_support.hpp"
#include "render.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using e2e::dialogs;
using e2e::differingFromExpected;
using e2e::differingPixels;
using e2e::number;
using e2e::render;
using testsupport::runPlughost;
using testsupport::TempDir;

// "Place Symbols" on three points with symbols whose members draw with
// what their group or layer gives them. Members overlap, so that a group
// opacity applied to each copy alone would show where they overlap.
TEST(CopyInherits, PlacedSymbolsCarryWhatTheirMembersInherited) {
    struct Case {
        const char* what;
        std::string layer;    // attributes of the reference layer
        std::string group;    // attributes of the reference group
        std::string members;  // the members, bounds (20, 20) to (60, 50)
        std::string carried;  // what a copy must draw inside (the group's attributes, the layer's that are inherited)
    };
    const std::string overlap =
        R"(<rect x="20" y="20" width="30" height="30" fill="#d32f2f"/><rect x="30" y="20" width="30" height="30" fill="#1976d2"/>)";
    const Case cases[] = {
        {"currentColor from the group", "", R"( color="#ff8000")",
         R"(<rect x="20" y="20" width="40" height="30" fill="currentColor" stroke="#000000" stroke-width="2"/>)",
         R"( color="#ff8000")"},
        {"currentColor from the layer", R"( color="#00a0a0")", "",
         R"(<rect x="20" y="20" width="40" height="30" fill="#ffffff" stroke="currentColor" stroke-width="6"/>)",
         R"( color="#00a0a0")"},
        {"fill and stroke opacity from the group", "", R"( fill-opacity="0.4" stroke-opacity="0.6")",
         R"(<rect x="20" y="20" width="40" height="30" fill="#2e7d32" stroke="#000000" stroke-width="6"/>)",
         R"( fill-opacity="0.4" stroke-opacity="0.6")"},
        {"inherit from the group", "", R"( fill="#6a1b9a" stroke="#ffb300")",
         R"(<rect x="20" y="20" width="40" height="30" fill="inherit" stroke="inherit" stroke-width="4"/>)",
         R"( fill="#6a1b9a" stroke="#ffb300")"},
        {"the group's opacity", "", R"( opacity="0.3")", overlap, R"( opacity="0.3")"},
        {"the group's opacity, not the layer's", R"( opacity="0.5")", R"( opacity="0.3")", overlap,
         R"( opacity="0.3")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        const std::string text =
            e2e::pageStart(240, 200) +
            R"(  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs")" + c.layer +
            ">\n    <g id=\"sym\" data-name=\"Zeichen\"" + c.group + ">" + c.members + "</g>\n  </g>\n" +
            R"(  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="ziele">)"
            R"(<path d="M100,60 L180,60 L140,150" fill="none" stroke="#999999" stroke-width="0.5"/></g>)" +
            "\n</svg>\n";
        testsupport::writeFile(input, text);
        const auto run = e2e::placeSymbolsOnTargets(dir, input, out);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        std::string copies = "<g>";
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{{100, 60}, {180, 60}, {140, 150}})
            copies += "<g transform=\"translate(" + number(x - 40) + " " + number(y - 35) + ")\"><g" + c.carried + ">" +
                      c.members + "</g></g>";
        copies += "</g>";
        std::string expected = text;
        expected.insert(expected.rfind("</svg>"), copies);
        EXPECT_EQ(differingFromExpected(dir, out, expected), 0u) << testsupport::readFile(out);
    }
}

// "Smooth Line Width" writes the pieces of a line outside the group it
// stood in: they draw as the line did there, its group's opacity over the
// pieces together (round caps overlap at every join), currentColor in the
// group's colour, a user-space gradient where the group's translation put
// it. The picture expected: the same run on the line standing alone, drawn
// in page coordinates with its colour and gradient spelled out, its pieces
// put together into a group of the group's opacity.
TEST(CopyInherits, PiecesOutsideTheirGroupDrawAsTheLineDidInIt) {
    struct Case {
        const char* what;
        std::string defs;     // paint servers
        std::string group;    // the group's attributes
        std::string line;     // the line in the group
        std::string alone;    // the same line on the page, standing alone
        std::string wrapper;  // what the pieces stand in, in the picture expected
    };
    // A line of two paths of widths 2 and 6, which the run smooths into pieces.
    auto line = [](double dx, const std::string& paint) {
        return "<path d=\"M" + number(20 + dx) + ",60 L" + number(80 + dx) + ",60 L" + number(120 + dx) +
               ",50\" fill=\"none\" stroke-width=\"2\" " + paint + "/><path d=\"M" + number(120 + dx) + ",50 L" +
               number(160 + dx) + ",40 L" + number(220 + dx) + ",60\" fill=\"none\" stroke-width=\"6\" " + paint + "/>";
    };
    const std::string round = R"( stroke-linecap="round" stroke-linejoin="round")";
    const Case cases[] = {
        {"group opacity", "", R"( opacity="0.5")", line(0, R"(stroke="#e53935")" + round),
         line(0, R"(stroke="#e53935")" + round), R"( opacity="0.5")"},
        {"currentColor", "", R"( color="#ff8000")", line(0, R"(stroke="currentColor")"),
         line(0, R"(stroke="#ff8000")"), ""},
        {"translation and a gradient in user space",
         R"(<linearGradient id="ramp" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="200" y2="0"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient>)"
         R"(<linearGradient id="ramp10" gradientUnits="userSpaceOnUse" x1="10" y1="0" x2="210" y2="0"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient>)",
         R"x( transform="translate(10,0)")x", line(-10, R"x(stroke="url(#ramp)")x"), line(0, R"x(stroke="url(#ramp10)")x"),
         ""},
    };
    const std::string script =
        R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[{"check":5,"on":false},{"press":1}]}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto file = [&](const std::string& content) {
            return e2e::pageStart(240, 100) + "  <defs>" + c.defs + "</defs>\n" +
                   R"(  <g inkscape:groupmode="layer" inkscape:label="Linien" id="linien">)" + content + "</g>\n</svg>\n";
        };
        const std::string grouped = dir.file("grouped.svg"), alone = dir.file("alone.svg");
        testsupport::writeFile(grouped, file("<g id=\"gruppe\"" + c.group + ">" + c.line + "</g>"));
        testsupport::writeFile(alone, file(c.alone));
        ASSERT_NO_FATAL_FAILURE(e2e::smoothLineWidth(dir, {grouped, alone}, script));
        // The pieces of the line alone, put together in the wrapper.
        pugi::xml_document expected;
        ASSERT_TRUE(expected.load_file((alone + ".out.svg").c_str()));
        pugi::xml_node layer = e2e::labelledLayer(expected, "Linien");
        ASSERT_TRUE(layer);
        pugi::xml_node wrapper = layer.append_child("g");
        if (!c.wrapper.empty()) wrapper.append_attribute("opacity") = "0.5";
        std::vector<pugi::xml_node> pieces;
        for (const pugi::xml_node& p : layer.children())
            if (std::string(p.name()) == "path") pieces.push_back(p);
        EXPECT_GE(pieces.size(), 2u) << testsupport::readFile(alone + ".out.svg");
        e2e::moveInto(wrapper, pieces);
        std::ostringstream text;
        expected.save(text);
        EXPECT_EQ(differingFromExpected(dir, grouped + ".out.svg", text.str()), 0u)
            << testsupport::readFile(grouped + ".out.svg");
    }
}

namespace {

// A road crossed twice by streams, cut into three pieces by "Intersection by
// linear Path Objects"; the file's sheet and the road's element given.
std::string cutRoad(const TempDir& dir, const std::string& sheet, const std::string& road) {
    return e2e::cutRoadAcrossStreams(dir, "  <style>" + sheet + "</style>\n", road);
}

}  // namespace

// Where the file's sheet hides paths by their place (the second by
// visibility, the third by display), the pieces of a road that stood first
// are written with the whole style the sheets gave the road, visibility and
// display included: the road shows whole, as read.
TEST(CopyInherits, PiecesWithTheWholeStyleOfTheirSourceShowWhereTheSheetHidesTheirPlace) {
    TempDir dir;
    const std::string out = cutRoad(
        dir, "#traffic > path:nth-child(2) { visibility: hidden } #traffic > path:nth-child(3) { display: none }",
        R"(<path id="road" fill="none" stroke="#d7191c" stroke-width="3" d="M150,10 L150,190"/>)");
    pugi::xml_document written;
    ASSERT_TRUE(written.load_file(out.c_str()));
    EXPECT_EQ(written.select_nodes("//*[@id='traffic']/*[local-name()='path']").size(), 3u) << testsupport::readFile(out);
    EXPECT_EQ(differingPixels(render(dir, dir.file("in.svg"), "in.png"), render(dir, out, "out.png"), 8), 0u)
        << testsupport::readFile(out);
}

// A road known only by xml:id, with a titled child known only by xml:id:
// the first piece keeps both, as a source known by id keeps its ids; no
// other piece repeats them.
TEST(CopyInherits, TheFirstPieceOfASourceKnownByXmlIdKeepsIt) {
    TempDir dir;
    const std::string out = cutRoad(dir, "",
                                    R"(<path xml:id="road-xml" fill="none" stroke="#d7191c" stroke-width="3" )"
                                    R"(d="M150,10 L150,190"><title xml:id="road-title">Landstraße</title></path>)");
    pugi::xml_document written;
    ASSERT_TRUE(written.load_file(out.c_str()));
    std::map<std::string, int> seen;
    size_t pieces = 0;
    for (const pugi::xpath_node& n : written.select_nodes("//*[@stroke='#d7191c']")) {
        ++pieces;
        for (const pugi::xml_node& e : {n.node(), n.node().child("title")})
            if (const pugi::xml_attribute a = e.attribute("xml:id")) ++seen[a.value()];
    }
    EXPECT_EQ(pieces, 3u);
    EXPECT_EQ(seen["road-xml"], 1) << testsupport::readFile(out);
    EXPECT_EQ(seen["road-title"], 1) << testsupport::readFile(out);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(differingPixels(render(dir, dir.file("in.svg"), "in.png"), render(dir, out, "out.png"), 8), 0u);
}
