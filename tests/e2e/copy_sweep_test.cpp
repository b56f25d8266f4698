// A seeded sweep over generated documents: random sheets with descendant,
// child and sibling rules on the ids, classes and attributes of layers and
// symbol groups, !important among them, effects on groups and random transforms.
// Each run of "Place Symbols" is rendered against the source copied with
// its ancestors under each copy's placement; each run of the crossing
// inserter against the file as read (the pieces of a road draw the road);
// each run of "Smooth Line Width" against the same run on the river alone,
// its look said by the river itself, its pieces put into a group that
// places, clips and shadows them as the river's group did.
#include "copy_runs.hpp"
#include "e2e_support.hpp"
#include "measures.hpp"
#include "render.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <random>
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

std::string sweepPage(const std::string& sheet, const std::string& content) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="320" height="240" viewBox="0 0 320 240">
  <defs><clipPath id="cut"><rect x="15" y="15" width="30" height="40"/></clipPath>)"
           R"(<filter id="shade" x="-1" y="-1" width="3" height="3"><feOffset dx="3" dy="3" in="SourceAlpha" result="o"/>)"
           R"(<feMerge><feMergeNode in="o"/><feMergeNode in="SourceGraphic"/></feMerge></filter></defs>
  <style>)" + sheet + "</style>\n" + content + "</svg>\n";
}

template <class T>
const T& pick(std::mt19937& rng, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

// A random sheet of rules that reach paths through their ancestors.
std::string randomSheet(std::mt19937& rng, const std::vector<std::string>& selectors) {
    const std::vector<std::string> declarations = {
        "fill: #c00",        "stroke: #00c",  "stroke-width: 4",      "fill: #0a0 !important",
        "stroke-dasharray: 5 3", "stroke: #e80 !important", "stroke-width: 1", "fill-opacity: 0.5"};
    std::string sheet;
    const int rules = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int i = 0; i < rules; ++i) sheet += pick(rng, selectors) + " { " + pick(rng, declarations) + " } ";
    return sheet;
}

// An axis-aligned transform: its text and how it maps a point.
struct Shift {
    std::string text;
    double sx = 1, sy = 1, dx = 0, dy = 0;
    std::pair<double, double> apply(double x, double y) const { return {sx * x + dx, sy * y + dy}; }
};

Shift randomShift(std::mt19937& rng) {
    const std::vector<Shift> shifts = {{"", 1, 1, 0, 0},
                                       {R"x( transform="translate(6 -4)")x", 1, 1, 6, -4},
                                       {R"x( transform="scale(1.25 0.8)")x", 1.25, 0.8, 0, 0},
                                       {R"x( transform="matrix(0.9 0 0 1.1 -3 5)")x", 0.9, 1.1, -3, 5}};
    return pick(rng, shifts);
}

}  // namespace

// "Place Symbols" on the points of a random line, or "Regular Line Pattern"
// every 20 mm along a rising line (each copy turned along it).
TEST(CopySweep, PlacedSymbolsDrawAsTheirSourcesUnderRandomSheetsEffectsAndTransforms) {
    const std::vector<std::string> selectors = {"#refs path",  "[id=refs] path", ".lib path",   ".a path",
                                                "#symA path",  "#refs > g > path", "g[data-name] > path",
                                                "[id^=sym] path", "#ziele path",  "g path"};
    const std::vector<std::string> effects = {"", R"x( clip-path="url(#cut)")x", R"x( filter="url(#shade)")x"};
    const std::vector<std::string> members = {
        R"(<path d="M20,20 H60 V50 H20 Z" fill="#888" stroke="#000" stroke-width="2"/>)",
        R"(<path d="M20,20 H60 V50 H20 Z" style="stroke:#333;stroke-width:6"/>)",
        R"(<path d="M20,20 H60 V50 H20 Z"/><path d="M30,30 L50,40" fill="none" stroke="#06c" stroke-width="3"/>)"};
    // Later seeds add rules that reach members through their siblings.
    std::vector<std::string> withSiblings = selectors;
    for (const char* s : {"path + path", "#symA > path ~ path", ".a > path:first-child + path", "g > path ~ path"})
        withSiblings.push_back(s);
    for (unsigned seed = 1; seed <= 16; ++seed) {
        const bool pattern = seed % 2 == 0;
        SCOPED_TRACE("seed " + std::to_string(seed) + (pattern ? ", Regular Line Pattern" : ", Place Symbols"));
        std::mt19937 rng(seed);
        const std::string sheet = randomSheet(rng, seed <= 10 ? selectors : withSiblings);
        const Shift layerShift = randomShift(rng), groupShift = randomShift(rng);
        const std::string layerClass = rng() % 2 ? R"( class="lib")" : "";
        const std::string groupClass = rng() % 2 ? R"( class="a")" : "";
        const std::string effect = pick(rng, effects);
        const std::string member = pick(rng, members);
        const std::string reference = R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES" id="refs")" +
                                      layerClass + layerShift.text + R"(><g id="symA" data-name="Zeichen")" + groupClass +
                                      groupShift.text + effect + ">" + member + "</g></g>";
        std::vector<std::pair<double, double>> points;
        std::string d;
        const int count = std::uniform_int_distribution<int>(2, 4)(rng);
        for (int i = 0; i < count; ++i) {
            points.emplace_back(std::uniform_int_distribution<int>(60, 280)(rng),
                                std::uniform_int_distribution<int>(60, 200)(rng));
            d += (i ? " L" : "M") + number(points.back().first) + "," + number(points.back().second);
        }
        if (pattern) d = "M80,170 L200,80";
        const std::string targets = R"(  <g inkscape:groupmode="layer" inkscape:label="Ziele" id="ziele"><path d=")" + d +
                                    R"(" fill="none" stroke="#999999" stroke-width="0.5"/></g>)"
                                    "\n";
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        testsupport::writeFile(input, sweepPage(sheet, "  " + reference + "\n" + targets));
        const std::string script =
            pattern ? R"({"dialogs":[{"dialog":"Mirvoll Plug-in Dialog","actions":[{"pick":12,"text":"Zeichen"},)"
                      R"({"set":13,"value":"20"},{"check":41,"on":false},{"press":1}]}]})"
                    : e2e::placeSymbolsScript();
        const auto run = runPlughost({"run", "--filter", pattern ? "Regular Line Pattern" : "Place Symbols", "--in", input,
                                      "--out", out, "--select", "layer:Ziele", "--no-preferences", "--dialogs",
                                      dialogs(dir, script)});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        // The member's box (20, 20) to (60, 50) in the page: its centre is where each copy's centre goes.
        const auto [gx, gy] = groupShift.apply(40, 35);
        const auto [cx, cy] = layerShift.apply(gx, gy);
        std::string copies;
        if (pattern) {
            const double angle = std::atan2(3.0, 4.0) * 180.0 / e2e::kPi;
            for (int k = 0; k < 3; ++k) {
                const double along = k * 20 * e2e::kPointsPerMillimetre;
                copies += "<g transform=\"translate(" + number(80 + 0.8 * along) + " " + number(170 - 0.6 * along) +
                          ") rotate(" + number(-angle) + ") translate(" + number(-cx) + " " + number(-cy) + ")\">" +
                          reference + "</g>";
            }
        } else {
            for (const auto& [x, y] : points)
                copies += "<g transform=\"translate(" + number(x - cx) + " " + number(y - cy) + ")\">" + reference + "</g>";
        }
        EXPECT_EQ(differingFromExpected(dir, out, sweepPage(sheet, "  " + reference + "\n" + targets + copies)), 0u)
            << sheet << "\n"
            << testsupport::readFile(out);
    }
}

TEST(CopySweep, PiecesOfCutRoadsDrawTheRoadUnderRandomSheetsEffectsAndTransforms) {
    const std::vector<std::string> selectors = {"#traffic path", "[id=traffic] > g > path", ".roads path", "#net path",
                                                "g[data-kind] path", "#traffic > path"};
    const std::vector<std::string> effects = {"", R"x( clip-path="url(#cut)")x", R"x( filter="url(#shade)")x"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed + 100);
        const std::string sheet = randomSheet(rng, selectors);
        const Shift groupShift = randomShift(rng);
        const std::string effect = pick(rng, effects) == "" ? "" : R"x( filter="url(#shade)")x";
        const std::string groupClass = rng() % 2 ? R"( class="roads")" : R"( data-kind="road")";
        const int x = std::uniform_int_distribution<int>(40, 260)(rng);
        const std::string road = R"(<path fill="none" stroke="#d7191c" stroke-width="3" d="M)" + number(x) +
                                 ",10 L" + number(x) + ",230\"/>";
        const std::string content = R"(  <g inkscape:groupmode="layer" inkscape:label="Hydrografie" id="hydro">
    <path fill="none" stroke="#2b83ba" stroke-width="1" d="M0,70 L320,70"/>
    <path fill="none" stroke="#2b83ba" stroke-width="1" d="M0,150 L320,150"/>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Verkehr" id="traffic"><g id="net")" +
                                    groupClass + groupShift.text + effect + ">" + road + "</g></g>\n";
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg");
        testsupport::writeFile(input, sweepPage(sheet, content));
        const auto run = runPlughost(
            {"run", "--filter", "Intersection by linear Path Objects", "--in", input, "--out", out, "--select", "all",
             "--no-preferences", "--dialogs",
             dialogs(dir, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                          R"({"pick":8,"text":"Hydrografie"},{"pick":9,"text":"hoch"},)"
                          R"({"check":7,"on":true},{"press":1}]}]})")});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(e2e::differingPixels(e2e::render(dir, input, "in.png"), e2e::render(dir, out, "out.png"), 8), 0u)
            << sheet << "\n"
            << testsupport::readFile(out);
    }
}

TEST(CopySweep, PiecesOfSmoothedRiversDrawAsTheRiverUnderRandomSheetsEffectsAndShifts) {
    const std::vector<std::string> selectors = {"#river path", "[id=river] > path", ".r path", "g.r > path",
                                                "#linien g path", "[id^=riv] path"};
    // Each property at most once, so that what the sheet gives is their union.
    const std::vector<std::pair<std::string, std::string>> properties = {
        {"stroke", "#e53935"}, {"stroke-linecap", "round"}, {"stroke-dasharray", "6 3"}, {"stroke-opacity", "0.7"},
        {"stroke-linejoin", "bevel"}};
    const std::vector<std::string> effects = {"", R"x( clip-path="url(#cut)")x", R"x( filter="url(#shade)")x",
                                              R"x( clip-path="url(#cut)" filter="url(#shade)")x"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed + 200);
        std::vector<std::pair<std::string, std::string>> chosen = properties;
        std::shuffle(chosen.begin(), chosen.end(), rng);
        chosen.resize(std::uniform_int_distribution<size_t>(1, 3)(rng));
        std::string sheet, said;
        for (const auto& [property, value] : chosen) {
            const bool important = rng() % 3 == 0;
            sheet += pick(rng, selectors) + " { " + property + ": " + value + (important ? " !important" : "") + " } ";
            said += property + ":" + value + ";";
        }
        const int dx = std::uniform_int_distribution<int>(-10, 10)(rng), dy = std::uniform_int_distribution<int>(-10, 10)(rng);
        const std::string shift = "translate(" + number(dx) + " " + number(dy) + ")";
        const std::string effect = pick(rng, effects);
        const bool grouped = rng() % 2;
        // Clip and shadow in the group's coordinates: the clip cuts the river's right part.
        const std::string defs = R"(<defs><clipPath id="cut"><rect x="0" y="0" width="170" height="120"/></clipPath>)"
                                 R"(<filter id="shade" x="-0.5" y="-0.5" width="2" height="2"><feOffset dx="3" dy="3" in="SourceAlpha" result="o"/>)"
                                 R"(<feMerge><feMergeNode in="o"/><feMergeNode in="SourceGraphic"/></feMerge></filter></defs>)";
        auto river = [&](const std::string& style) {
            const std::string attributes = R"( fill="none" stroke="#1e88e5")" + style;
            return R"(<path d="M20,60 L80,60 L120,50" stroke-width="2")" + attributes + "/>" +
                   R"(<path d="M120,50 L160,40 L220,60" stroke-width="6")" + attributes + "/>";
        };
        auto file = [&](const std::string& sheetText, const std::string& content) {
            return e2e::pageStart(260, 120) + "  " + defs + "<style>" + sheetText + "</style>\n" +
                   R"(  <g inkscape:groupmode="layer" inkscape:label="Linien" id="linien">)" + content + "</g>\n</svg>\n";
        };
        TempDir dir;
        const std::string within = dir.file("within.svg"), alone = dir.file("alone.svg");
        testsupport::writeFile(within, file(sheet, R"(<g id="river" class="r" transform=")" + shift + "\"" + effect + ">" +
                                                      river("") + "</g>"));
        testsupport::writeFile(alone, file("", river(" style=\"" + said + "\"")));
        const std::string script = std::string(R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[{"check":5,"on":)") +
                                   (grouped ? "true" : "false") + R"(},{"press":1}]}]})";
        ASSERT_NO_FATAL_FAILURE(e2e::smoothLineWidth(dir, {within, alone}, script));
        pugi::xml_document expected;
        ASSERT_TRUE(expected.load_file((alone + ".out.svg").c_str()));
        pugi::xml_node layer = e2e::labelledLayer(expected, "Linien");
        ASSERT_TRUE(layer);
        std::vector<pugi::xml_node> pieces;
        for (const pugi::xml_node& p : layer.children())
            if (p.type() == pugi::node_element) pieces.push_back(p);
        pugi::xml_node placed = layer.append_child("g");
        placed.append_attribute("transform") = shift.c_str();
        pugi::xml_node wrapper = placed.append_child("g");
        pugi::xml_document effectNode;
        effectNode.load_string(("<g" + effect + "/>").c_str());
        for (const pugi::xml_attribute& a : effectNode.first_child().attributes())
            wrapper.append_attribute(a.name()) = a.value();
        e2e::moveInto(wrapper, pieces);
        std::ostringstream text;
        expected.save(text);
        EXPECT_EQ(differingFromExpected(dir, within + ".out.svg", text.str()), 0u)
            << sheet << "\n"
            << testsupport::readFile(within + ".out.svg");
    }
}
