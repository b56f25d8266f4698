// SVG's elements are map art by their namespace: a path written with
// another prefix bound to SVG is measured and moved like any path, while
// elements of another namespace (a foreign default, svg: bound elsewhere)
// are no art, get no area label and come back as read.
#include "e2e_support.hpp"
#include "render.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>
#include <string>
#include <utility>

using testsupport::runPlughost;

namespace {

const std::string kHead =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="200" height="120" viewBox="0 0 200 120">)~";
const std::string kIsland = R"~(<g xmlns="urn:foreign"><path d="M 110,10 L 150,10 L 130,50 Z" fill="#c88"/></g>)~";
const std::string kOther = R"~(<svg:path xmlns:svg="urn:other" d="M 160,10 L 190,10 L 175,50 Z" fill="#cc8"/>)~";
const std::string kBody = R"~(
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Flächen">
    <path id="plain" d="M 10,10 L 50,10 L 50,50 L 10,50 Z" fill="#8c8"/>
    <s:path xmlns:s="http://www.w3.org/2000/svg" id="prefixed" d="M 60,10 L 100,10 L 80,50 Z" fill="#88c"/>
    )~" + kIsland + "\n    " + kOther + R"~(
  </g>)~";

}  // namespace

TEST(SvgElementNamespace, AreaCalculationLabelsTheSvgAreasOnly) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("map.svg"), kHead + kBody + "\n</svg>\n");
    const auto run = runPlughost({"run", "--filter", "Area Calculation (incl. Bezier)", "--in", dir.file("map.svg"),
                                  "--out", dir.file("out.svg"), "--select", "all", "--no-preferences"});
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("Anzahl berechneter Flaechen: 2"), std::string::npos) << run.out;

    pugi::xml_document out;
    ASSERT_TRUE(out.load_file(dir.file("out.svg").c_str()));
    std::set<std::pair<std::string, std::string>> labels;
    for (const pugi::xpath_node& n : out.select_nodes("//*[@inkscape:label='calculated areas']/*[local-name()='text']"))
        labels.emplace(n.node().attribute("x").value(), n.node().attribute("y").value());
    // The square and the prefixed triangle, each labelled at its centre.
    EXPECT_EQ(labels, (std::set<std::pair<std::string, std::string>>{{"30", "30"}, {"80", "30"}}))
        << testsupport::readFile(dir.file("out.svg"));
    const std::string saved = testsupport::readFile(dir.file("out.svg"));
    EXPECT_NE(saved.find(kIsland), std::string::npos) << saved;
    EXPECT_NE(saved.find(kOther), std::string::npos) << saved;
}

TEST(SvgElementNamespace, APrefixedPathMovesWithTheMap) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("map.svg"), kHead + kBody + "\n</svg>\n");
    // SVG's y runs down: a move up by 10 is a translation by -10.
    testsupport::writeFile(dir.file("expected.svg"),
                           kHead + "<g transform=\"translate(40 -10)\">" + kBody + "</g>\n</svg>\n");
    testsupport::writeFile(dir.file("batch.json"),
                           R"~({"steps": [{"open": "map.svg"}, {"select": "all"}, {"move": {"by": [40, 10]}},
                                          {"select": "none"}, {"save": "moved.svg"}]})~");
    const auto run = runPlughost({"batch", dir.file("batch.json"), "--no-preferences"});
    ASSERT_EQ(run.status, 0) << run.err << run.out;

    const auto original = e2e::render(dir, dir.file("map.svg"), "map.png");
    const auto expected = e2e::render(dir, dir.file("expected.svg"), "expected.png");
    const auto moved = e2e::render(dir, dir.file("moved.svg"), "moved.png");
    EXPECT_GT(e2e::differingPixels(original, expected), 0u) << "the move shows";
    EXPECT_EQ(e2e::differingPixels(moved, expected, 2), 0u) << testsupport::readFile(dir.file("moved.svg"));
    const std::string saved = testsupport::readFile(dir.file("moved.svg"));
    EXPECT_NE(saved.find(kIsland), std::string::npos) << saved;
    EXPECT_NE(saved.find(kOther), std::string::npos) << saved;
}
