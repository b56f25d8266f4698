// The host's own records (the document's dictionary with the message log)
// change no match of a style sheet that counts the root's children:
// after Place Symbols, the saved file without the layer the module made
// draws exactly as the input (the module's art may change matches, the
// host's records may not). A file whose sheets count nothing keeps the
// records in a <metadata> element, as files the host wrote before.
#include "e2e_support.hpp"
#include "render.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>

using testsupport::runPlughost;

namespace {

std::string recordsMap(const std::string& sheet) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="300" height="200" viewBox="0 0 300 200">
  <g inkscape:groupmode="layer" inkscape:label="Flächen">
    <path id="a" d="M20 20 H80 V80 H20 Z"/>
    <path id="b" d="M120 20 H180 V80 H120 Z"/>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES">
    <g id="sym"><path d="M-8 -8 H8 V8 H-8 Z" fill="#00c"/></g>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Rest">
    <path id="c" d="M220 120 H280 V180 H220 Z"/>
    <style>)" + sheet + R"(</style>
  </g>
</svg>
)";
}

// The saved file less the layer the module made, as text.
std::string withoutLayer(const std::string& svg, const std::string& title) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(svg.c_str(), pugi::parse_default | pugi::parse_pi | pugi::parse_comments));
    pugi::xml_node root = doc.document_element();
    for (pugi::xml_node c = root.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (std::string(c.attribute("inkscape:label").value()) == title) root.remove_child(c);
        c = next;
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// "Place Symbols" of "sym" on the centres of the areas of the layer
// "Flächen" of dir/in, saved to dir/out.
testsupport::ProcessResult placeAtCentres(const testsupport::TempDir& dir, const std::string& in, const std::string& out) {
    testsupport::writeFile(dir.file("dialogs.json"),
                           R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [)"
                           R"({"pick": 8, "text": "sym"}, {"pick": 9, "text": "die Zentren"}, {"press": 1}]}]})");
    return runPlughost({"run", "--filter", "Place Symbols", "--in", dir.file(in), "--out", dir.file(out), "--select",
                        "layer:Flächen", "--dialogs", dir.file("dialogs.json"), "--no-preferences"});
}

// The pixels in which the saved file less the module's layer (written to
// dir/<rest>.svg) differs from the map as read (dir/map.svg).
size_t differingFromMap(const testsupport::TempDir& dir, const std::string& saved, const std::string& rest) {
    testsupport::writeFile(dir.file(rest + ".svg"), withoutLayer(saved, "VRO_SYMBOL_OCCURRENCES"));
    return e2e::differingPixels(e2e::render(dir, dir.file("map.svg"), "map.png"),
                                e2e::render(dir, dir.file(rest + ".svg"), rest + ".png"));
}

}  // namespace

TEST(HostRecords, ChangeNoStructuralMatch) {
    const std::string sheet = R"(
      svg > g:first-child path { fill: #c00 }
      svg > :nth-child(2) path { stroke: #0a0; stroke-width: 5 }
      svg > :last-child path { fill: #fa0 }
      svg > g:nth-child(odd) path { stroke: #000; stroke-width: 2 }
    )";
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("map.svg"), recordsMap(sheet));
    const auto run = placeAtCentres(dir, "map.svg", "out.svg");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string saved = testsupport::readFile(dir.file("out.svg"));
    ASSERT_NE(saved.find("Anzahl plazierter Symbole: 2"), std::string::npos) << saved;
    EXPECT_EQ(differingFromMap(dir, saved, "rest"), 0u) << saved;
    // The log reads back, and a second run adds to it in place.
    const auto log = runPlughost({"log", dir.file("out.svg"), "--no-preferences"});
    EXPECT_EQ(log.status, 0) << log.err;
    EXPECT_NE(log.out.find("Anzahl plazierter Symbole: 2"), std::string::npos) << log.out;
    const auto again = placeAtCentres(dir, "out.svg", "again.svg");
    ASSERT_EQ(again.status, 0) << again.err << again.out;
    const std::string twice = testsupport::readFile(dir.file("again.svg"));
    EXPECT_EQ(differingFromMap(dir, twice, "rest2"), 0u) << twice;
    const auto log2 = runPlughost({"log", dir.file("again.svg"), "--no-preferences"});
    EXPECT_NE(log2.out.find("Anzahl plazierter Symbole: 2"), log2.out.rfind("Anzahl plazierter Symbole: 2")) << log2.out;
}

// Without a sheet that counts places, the records stay a <metadata> element.
TEST(HostRecords, StayMetadataWhereNoSheetCountsPlaces) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("map.svg"), recordsMap("path { stroke: #000 }"));
    const auto run = placeAtCentres(dir, "map.svg", "out.svg");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string saved = testsupport::readFile(dir.file("out.svg"));
    EXPECT_NE(saved.find("<metadata>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("<?carto-records"), std::string::npos) << saved;
}
