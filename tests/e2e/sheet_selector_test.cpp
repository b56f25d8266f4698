// Pieces of a road styled by rules of sibling combinators and case flags,
// in a file whose sheet also tests places (so that every piece is written
// with the whole style the sheets gave the road): rendered, the cut road
// draws as the road did.
#include "copy_runs.hpp"
#include "e2e_support.hpp"
#include "render.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

using e2e::differingPixels;
using e2e::render;
using testsupport::runPlughost;
using testsupport::TempDir;

namespace {

// A road crossed twice by streams, cut into three pieces by "Intersection
// by linear Path Objects"; the sheet and the traffic layer's elements given.
std::string cutRoadUnderSheet(const TempDir& dir, const std::string& sheet, const std::string& traffic) {
    return e2e::cutRoadAcrossStreams(dir, "  <style>" + sheet + "</style>\n", traffic);
}

}  // namespace

TEST(SheetSelectors, PiecesDrawAsTheRoadDrewUnderSiblingAndCaseFlagRules) {
    const std::string places = " #traffic > path:nth-child(9) { opacity: .5 }";
    const std::string track = R"(<path class="y" fill="none" stroke="#444444" stroke-width="2" d="M20,100 L60,100"/>)";
    const struct {
        const char* what;
        std::string sheet;
        std::string traffic;
    } cases[] = {
        {"subsequent sibling", "path.y ~ path { stroke: #cc0000 }" + places,
         track + R"(<path id="road" fill="none" stroke="#888888" stroke-width="3" d="M150,10 L150,190"/>)"},
        {"next sibling", "path.y + path { stroke: #cc0000 }" + places,
         track + R"(<path id="road" fill="none" stroke="#888888" stroke-width="3" d="M150,10 L150,190"/>)"},
        {"case flag", "[data-k=\"A\" i] { stroke: #cc0000 }" + places,
         R"(<path id="road" data-k="a" fill="none" stroke="#888888" stroke-width="3" d="M150,10 L150,190"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string out = cutRoadUnderSheet(dir, c.sheet, c.traffic);
        pugi::xml_document written;
        ASSERT_TRUE(written.load_file(out.c_str()));
        EXPECT_GE(written.select_nodes("//*[@id='traffic']/*[local-name()='path']").size(), 3u)
            << testsupport::readFile(out);
        EXPECT_EQ(differingPixels(render(dir, dir.file("in.svg"), "in.png"), render(dir, out, "out.png"), 8), 0u)
            << testsupport::readFile(out);
    }
}

// "Place Symbols" under a sheet whose @media rule names ids the host would
// give the new layer and the placed symbol's group: the rule is not applied,
// yet no new element takes an id it names.
TEST(SheetSelectors, PlacedSymbolsTakeNoIdThatAMediaRuleNames) {
    TempDir dir;
    const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
    testsupport::writeFile(input, R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="200" height="200" viewBox="0 0 200 200">
  <style>@media screen { #g1 path, #layer1 path, #g1 rect, #layer1 rect { fill: #f00 } }</style>
  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs">
    <g id="sym" data-name="Zeichen"><rect id="sq" x="20" y="20" width="20" height="20" fill="#0000ff"/></g>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="targets">
    <path d="M100,60 L180,60 L140,150" fill="none" stroke="#999999" stroke-width="0.5"/>
  </g>
</svg>
)");
    const auto run = e2e::placeSymbolsOnTargets(dir, input, out);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    pugi::xml_document written;
    ASSERT_TRUE(written.load_file(out.c_str()));
    size_t ids = 0;
    for (const pugi::xpath_node& n : written.select_nodes("//*[@id]")) {
        const std::string id = n.node().attribute("id").value();
        ++ids;
        EXPECT_NE(id, "g1") << testsupport::readFile(out);
        EXPECT_NE(id, "layer1") << testsupport::readFile(out);
    }
    EXPECT_GE(ids, 8u) << testsupport::readFile(out);  // four read, the new layer and three groups
    EXPECT_EQ(written.select_nodes("//*[@fill='#0000ff']").size(), 4u) << testsupport::readFile(out);  // the member and three copies
}
