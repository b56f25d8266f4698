// Runs that the tests of copies and pieces share: a page to start a file
// with, symbols placed on the points of a layer, a road cut by two streams, "Smooth Line Width" on a pair of files,
// the diagram module's scaled symbols, and the moves that build the picture
// expected from the pieces of a line standing alone.
#pragma once

#include "render.hpp"
#include "support.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <initializer_list>
#include <string>
#include <vector>

namespace e2e {

// The XML declaration and the opening tag of a page width by height, with
// the layer namespace declared.
inline std::string pageStart(double width, double height) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width=")" +
           number(width) + R"(" height=")" + number(height) + R"(" viewBox="0 0 )" + number(width) + " " +
           number(height) + "\">\n";
}

// A road crossed twice by streams (300 by 200), cut into three pieces by
// "Intersection by linear Path Objects"; head (what stands before the
// layers: a sheet, defs) and the traffic layer's elements given. The saved
// file; dir/in.svg is the file read.
inline std::string cutRoadAcrossStreams(const testsupport::TempDir& dir, const std::string& head,
                                        const std::string& traffic) {
    const std::string input = dir.file("in.svg"), out = dir.file("out.svg"), script = dir.file("cut.json");
    testsupport::writeFile(input, pageStart(300, 200) + head +
                                      R"(  <g inkscape:groupmode="layer" inkscape:label="Hydrografie" id="hydro">
    <path id="stream" fill="none" stroke="#2b83ba" stroke-width="1" d="M0,60 L300,60"/>
    <path id="brook" fill="none" stroke="#2b83ba" stroke-width="1" d="M0,140 L300,140"/>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Verkehr" id="traffic">)" +
                                      traffic + "</g>\n</svg>\n");
    testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                   R"({"pick":8,"text":"Hydrografie"},{"pick":9,"text":"hoch"},)"
                                   R"({"check":7,"on":true},{"press":1}]}]})");
    const auto run = testsupport::runPlughost({"run", "--filter", "Intersection by linear Path Objects", "--in", input,
                                               "--out", out, "--select", "all", "--no-preferences", "--dialogs", script});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return out;
}

// The dialog script of "Place Symbols" that places the symbol named symbol
// on every point of the selected paths.
inline std::string placeSymbolsScript(const std::string& symbol = "Zeichen") {
    return R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"pick":8,"text":")" + symbol + R"("},)"
           R"({"pick":9,"text":"alle Punkte der Path- Objekte"},{"press":1}]}]})";
}

// "Place Symbols" of the symbol named symbol on every point of the paths of
// the layer "Ziele" of input, saved to out.
inline testsupport::ProcessResult placeSymbolsOnTargets(const testsupport::TempDir& dir, const std::string& input,
                                                        const std::string& out, const std::string& symbol = "Zeichen") {
    return testsupport::runPlughost({"run", "--filter", "Place Symbols", "--in", input, "--out", out, "--select",
                                     "layer:Ziele", "--no-preferences", "--dialogs",
                                     dialogs(dir, placeSymbolsScript(symbol))});
}

// "Smooth Line Width" with the dialog script given on each file, saved
// beside it as <file>.out.svg. Call it under ASSERT_NO_FATAL_FAILURE.
inline void smoothLineWidth(const testsupport::TempDir& dir, std::initializer_list<std::string> files,
                            const std::string& script) {
    for (const std::string& in : files) {
        const auto run = testsupport::runPlughost({"run", "--filter", "Smooth Line Width", "--in", in, "--out",
                                                   in + ".out.svg", "--select", "all", "--no-preferences", "--dialogs",
                                                   dialogs(dir, script)});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }
}

// The layer labelled label in doc (null where there is none).
inline pugi::xml_node labelledLayer(const pugi::xml_node& doc, const std::string& label) {
    return doc.find_node(
        [&](const pugi::xml_node& n) { return std::string(n.attribute("inkscape:label").value()) == label; });
}

// The pieces moved from where they stand into wrapper, in their order.
inline void moveInto(pugi::xml_node wrapper, const std::vector<pugi::xml_node>& pieces) {
    for (const pugi::xml_node& p : pieces) {
        wrapper.append_copy(p);
        p.parent().remove_child(p);
    }
}

// The diagram module's dialog script for scaled symbols (scale column 0.5
// to 2 of "Zeichen"), strokes scaled with them or not.
inline std::string scaledDiagramsScript(bool scaleStrokes) {
    return R"({"dialogs":[{"dialog":"Diagram Plug-in Dialog","actions":[{"set":1003,"value":"25000"},{"press":55},)"
           R"({"pick":12,"text":"Skalierung von Symbolen"},{"set":7,"value":"0.5"},{"set":8,"value":"2"},)"
           R"({"check":1059,"on":false},{"press":1}]},)"
           R"({"dialog":"Figur Dialog","actions":[{"pick":10652,"text":"Zeichen"},{"check":10653,"on":)" +
           std::string(scaleStrokes ? "true" : "false") + R"(},{"press":140}]}]})";
}

// The diagram module's scaled symbols on input, saved to out: diagrams of
// totals 1, 4 and 9 (scales 0.5, 1 and 1.5) from dir/data.vro.
inline testsupport::ProcessResult placeScaledDiagrams(const testsupport::TempDir& dir, const std::string& input,
                                                      const std::string& out, bool scaleStrokes) {
    testsupport::writeFile(dir.file("data.vro"),
                           "Eins\t3500000\t5400000\t1\nVier\t3501000\t5400000\t4\nNeun\t3500000\t5401000\t9\n");
    return testsupport::runPlughost({"run", "--filter", "Quenlor:Diagrams", "--in", input, "--out", out, "--place",
                                     "Tab separated Excel text file=" + dir.file("data.vro"), "--no-preferences",
                                     "--dialogs", dialogs(dir, scaledDiagramsScript(scaleStrokes))});
}

}  // namespace e2e
