// A symbol instance moved by plughost: the saved file keeps its <use>,
// placed anew by its own transform, and renders the symbol where it was
// moved to (compared with the same map placed there by hand).
#include "e2e_support.hpp"
#include "text.hpp"

#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <string>

using testsupport::runPlughost;

namespace {

// User units are points, y down; the house at (x, y).
std::string map(const std::string& x, const std::string& y) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100"
    xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">
  <defs><symbol id="haus" viewBox="0 0 10 10"><path d="M0 0 H10 V10 H0 Z" fill="#c00000"/></symbol></defs>
  <g inkscape:groupmode="layer" inkscape:label="Karte">
    <use data-name="Haus" href="#haus" x=")" +
           x + R"(" y=")" + y + R"(" width="10" height="10"/>
    <rect x="60" y="60" width="10" height="10" fill="#0000c0"/>
  </g>
</svg>
)";
}

using testsupport::count;

}  // namespace

TEST(SymbolMove, AMovedUseStaysAUseAndShowsWhereItWasMoved) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("map.svg"), map("20", "30"));
    // 15 to the right and 5 up: the house by hand at (35, 25).
    testsupport::writeFile(dir.file("by-hand.svg"), map("35", "25"));
    testsupport::writeFile(dir.file("batch.json"), R"({"steps": [{"open": "map.svg"}, {"select": "name:Haus"},
        {"move": {"by": [15, 5]}}, {"save": "moved.svg"}]})");
    const auto run = runPlughost({"batch", dir.file("batch.json"), "--plugins", e2e::testPluginsDir(),
                                  "--no-preferences"});
    ASSERT_EQ(run.status, 0) << run.err << run.out;

    const std::string moved = testsupport::readFile(dir.file("moved.svg"));
    EXPECT_EQ(count(moved, "<use "), 1u) << moved;
    EXPECT_NE(moved.find(R"~(href="#haus" x="20" y="30" width="10" height="10" transform="translate(15 -5)")~"),
              std::string::npos)
        << moved;
    EXPECT_EQ(count(moved, "<path"), 1u) << moved;  // the symbol's own, nothing written out of it
    std::string error;
    auto again = host::readSvgFile(dir.file("moved.svg"), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->layers[0]->root->children.back()->type, kSymbolArt);

    auto render = [&](const std::string& name) {
        const auto png = testsupport::runProgram("rsvg-convert", {dir.file(name + ".svg"), "-o", dir.file(name + ".png")});
        EXPECT_EQ(png.status, 0) << png.err;
        return testsupport::readFile(dir.file(name + ".png"));
    };
    const std::string picture = render("moved");
    EXPECT_FALSE(picture.empty());
    EXPECT_EQ(picture, render("by-hand"));
    EXPECT_NE(picture, render("map"));  // the comparison sees a house that did not move
}
