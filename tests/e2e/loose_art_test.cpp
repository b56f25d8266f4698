// Art outside any layer goes into layers the host names "Layer N", never
// with a title the file gives a layer: loose shapes inside areas on an
// editor's default layer "Layer 1" are selected by "Select Inside Areas"
// as shapes on another layer.
#include "e2e_support.hpp"

#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::runPlughost;

namespace {

const std::string kSquareSheetRoot =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200"
     xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">)~";

// A loose shape inside the area, the area on "Layer 1" (selected), a path
// inside it on "Wege", another loose shape inside it.
const std::string kAreas = kSquareSheetRoot + R"~(
  <rect id="loose1" x="30" y="30" width="10" height="10" fill="#c00000"/>
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Layer 1">
    <path id="area" d="M 10,10 H 190 V 190 H 10 Z" fill="none" stroke="#000" data-selected="true"/>
  </g>
  <g inkscape:groupmode="layer" id="layer2" inkscape:label="Wege">
    <path id="way" d="M 50,50 L 80,60" stroke="#000"/>
  </g>
  <circle id="loose2" cx="120" cy="120" r="8" fill="#0000c0"/>
</svg>
)~";

std::vector<std::string> titles(const std::string& svg) {
    std::string error;
    auto doc = host::readSvgString(svg, error);
    EXPECT_TRUE(doc) << error;
    std::vector<std::string> out;
    if (doc)
        for (const auto& l : doc->layers) out.push_back(l->title);
    return out;
}

}  // namespace

TEST(LooseArt, LayersTheHostNamesTakeNoTitleOfTheFile) {
    struct Case {
        const char* what;
        std::string svg;
        std::vector<std::string> titles;  // top first
    };
    const Case cases[] = {
        {"loose shapes beside an editor's default layer", kAreas, {"Layer 3", "Wege", "Layer 1", "Layer 2"}},
        {"a plotting library's surface alone",
         kSquareSheetRoot + R"~(<g id="surface1"><path d="M0 0 L5 5"/></g></svg>)~",
         {"Layer 1"}},
        {"an untitled layer below layers titled Layer 1 and Layer 2",
         kSquareSheetRoot + R"~(<g inkscape:groupmode="layer"><path d="M0 0 L5 5"/></g>
           <g inkscape:groupmode="layer" inkscape:label="Layer 2"/><g inkscape:groupmode="layer" id="Layer 1"/>
           <rect width="5" height="5"/></svg>)~",
         {"Layer 4", "Layer 1", "Layer 2", "Layer 3"}},
    };
    for (const Case& c : cases) EXPECT_EQ(titles(c.svg), c.titles) << c.what;
}

TEST(LooseArt, SelectInsideAreasSelectsLooseShapesBesideLayer1) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("map.svg"), kAreas);
    testsupport::writeFile(dir.file("script.json"), R"~({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [
        {"pick": 8, "text": "Layer 1"}, {"pick": 9, "text": "komplett"}, {"press": 1}]}]})~");
    const auto run = runPlughost({"run", "--filter", "Select Inside Areas", "--in", dir.file("map.svg"), "--out",
                                  dir.file("out.svg"), "--dialogs", dir.file("script.json"), "--no-preferences"});
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.err.find("selection 1 \u2192 4"), std::string::npos) << run.err;
    std::string error;
    auto doc = host::readSvgFile(dir.file("out.svg"), error);
    ASSERT_TRUE(doc) << error;
    std::vector<std::string> selected;
    doc->walk([&](host::Art* a) {
        if (a->attrs & kArtSelected) selected.push_back(a->name);
    });
    EXPECT_EQ(selected, (std::vector<std::string>{"loose2", "way", "area", "loose1"}));
}
