// Art that visibility hides draws nothing in any renderer: like art under
// display:none, --select all leaves it out and a module that changes every
// selected path (Bezier to polyline) leaves it as read.
#include "e2e_support.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <string>

using testsupport::runPlughost;

namespace {

const std::string kMap = R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="200" height="120" viewBox="0 0 200 120">
  <style>.ghost { visibility: hidden }</style>
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Karte">
    <path id="shown" d="M 10,10 C 40,0 60,40 90,20" fill="none" stroke="#000"/>
    <path id="attr" visibility="hidden" d="M 10,30 C 40,20 60,60 90,40" fill="none" stroke="#c00"/>
    <path id="style" style="fill:none;stroke:#c00;visibility:hidden" d="M 10,50 C 40,40 60,80 90,60"/>
    <path id="sheet" class="ghost" d="M 10,70 C 40,60 60,100 90,80" fill="none" stroke="#c00"/>
    <path id="none" display="none" d="M 10,90 C 40,80 60,120 90,100" fill="none" stroke="#c00"/>
    <g id="group" visibility="hidden">
      <path id="inner" d="M 110,10 C 140,0 160,40 190,20" fill="none" stroke="#c00"/>
      <path id="again" visibility="visible" d="M 110,30 C 140,20 160,60 190,40" fill="none" stroke="#00c"/>
    </g>
  </g>
</svg>
)~";

std::map<std::string, std::string> pathData(const pugi::xml_document& doc) {
    std::map<std::string, std::string> out;
    for (const pugi::xpath_node& n : doc.select_nodes("//*[@d]")) out[n.node().attribute("id").value()] = n.node().attribute("d").value();
    return out;
}

}  // namespace

TEST(HiddenArt, SelectAllAndAModuleLeaveArtThatVisibilityHides) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("map.svg"), kMap);
    const auto run = runPlughost({"run", "--filter", "Zentrov", "--in", dir.file("map.svg"), "--out",
                                  dir.file("out.svg"), "--select", "all", "--no-preferences"});
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    // The shown path, the group that holds art that shows again and that art.
    EXPECT_NE(run.err.find("2 changed; selection 3 \u2192 3"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Anzahl bearbeiteter Paths: 2"), std::string::npos) << run.out;

    pugi::xml_document before, after;
    ASSERT_TRUE(before.load_string(kMap.c_str()));
    ASSERT_TRUE(after.load_file(dir.file("out.svg").c_str()));
    const auto was = pathData(before), is = pathData(after);
    for (const char* id : {"attr", "style", "sheet", "none", "inner"}) {
        EXPECT_EQ(is.at(id), was.at(id)) << id;
        const pugi::xml_node n = after.find_node([&](const pugi::xml_node& e) { return std::string(id) == e.attribute("id").value(); });
        EXPECT_NE(std::string(n.attribute("data-selected").value()), "true") << id;
    }
    for (const char* id : {"shown", "again"}) EXPECT_NE(is.at(id), was.at(id)) << id;
}
