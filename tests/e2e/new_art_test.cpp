// What new art takes from the document, through plughost on saved files:
// art a module makes with NewArt takes exactly the style it is given (the
// paint as drawn, style sheets' attribute and structural selectors
// included) and nothing of any other element, whatever the modules read
// before; a copy never repeats an id. Each run is rendered and compared
// pixel by pixel with a picture built independently (the same run without
// the unrelated element, or on a file that paints alike by plain
// attributes), the new art's attributes are listed, and every saved file
// passes xmllint.
#include "e2e_support.hpp"
#include "render.hpp"
#include "xml_files.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using e2e::differingPixels;
using e2e::render;
using testsupport::Picture;
using testsupport::runPlughost;
using testsupport::TempDir;

namespace {

std::string newArt(const std::string& name) { return e2e::fixture("newart/" + name); }

using e2e::parse;

// An element's attributes as name="value" pairs, and its element children.
std::string describeElement(const pugi::xml_node& node) {
    std::string s = std::string("<") + node.name();
    for (const pugi::xml_attribute& a : node.attributes()) s += std::string(" ") + a.name() + "=\"" + a.value() + "\"";
    s += ">";
    for (const pugi::xml_node& c : node.children())
        if (c.type() == pugi::node_element) s += std::string("<") + c.name() + ">";
    return s;
}

// The elements of the file that were not in the input (by id).
std::vector<pugi::xml_node> madeElements(const pugi::xml_document& read, const pugi::xml_document& written,
                                         const char* name) {
    std::set<std::string> known;
    for (const pugi::xpath_node& n : read.select_nodes("//*[@id]")) known.insert(n.node().attribute("id").value());
    std::vector<pugi::xml_node> out;
    for (const pugi::xpath_node& n : written.select_nodes((std::string("//") + name).c_str()))
        if (!known.count(n.node().attribute("id").value())) out.push_back(n.node());
    return out;
}

using e2e::expectValidXml;

std::string smoothLineWidth(const std::string& input, const std::string& out) {
    const auto run = runPlughost({"run", "--filter", "Smooth Line Width", "--in", input, "--out", out, "--select",
                                  "all", "--dialogs", std::string(CARTO_EXAMPLES_DIR) + "/smooth-line-width.json",
                                  "--no-preferences"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return run.out;
}

}  // namespace

// "Smooth Line Width" on two reaches beside a selected mill race of the
// river's colour and of a width the pieces take: no piece takes the mill
// race's clip path, filter, transform, class, data-* or title, and the
// river renders as the same run without the mill race renders it.
TEST(NewArt, RiverPiecesTakeNothingOfAnUnrelatedPathOfTheirPaint) {
    TempDir dir;
    const std::string with = dir.file("with.svg"), without = dir.file("without.svg");
    const std::string log = smoothLineWidth(newArt("river-millrace.svg"), with);
    smoothLineWidth(newArt("river-alone.svg"), without);
    EXPECT_NE(log.find("Anzahl Unterteilungen: 24"), std::string::npos) << log;
    const pugi::xml_document read = parse(newArt("river-millrace.svg")), written = parse(with);
    const auto pieces = madeElements(read, written, "path");
    ASSERT_GT(pieces.size(), 20u);
    for (const pugi::xml_node& piece : pieces) {
        SCOPED_TRACE(describeElement(piece));
        for (const char* foreign : {"clip-path", "filter", "transform", "class", "data-kind"})
            EXPECT_FALSE(piece.attribute(foreign)) << foreign;
        EXPECT_FALSE(piece.child("title"));
        EXPECT_STREQ(piece.attribute("stroke").value(), "#1f5fbf");
    }
    expectValidXml(with);
    // The mill race is clipped away: the picture is the river's alone.
    EXPECT_EQ(differingPixels(render(dir, with, "with.png"), render(dir, without, "without.png")), 0u);
}

// A river whose paint and widths only a style sheet's attribute selectors
// and structural pseudo-classes give: the model reads them (the module sees
// the widths 1 and 3 and smooths between them), and the pieces render as
// those of a river painted by plain attributes.
TEST(NewArt, PaintFromAttributeSelectorsReachesThePieces) {
    TempDir dir;
    const std::string bySheet = dir.file("sheet.svg"), byAttributes = dir.file("attributes.svg");
    const std::string log = smoothLineWidth(newArt("river-selectors.svg"), bySheet);
    smoothLineWidth(newArt("river-alone.svg"), byAttributes);
    EXPECT_NE(log.find("Anzahl Unterteilungen: 24"), std::string::npos) << log;
    const pugi::xml_document read = parse(newArt("river-selectors.svg")), written = parse(bySheet);
    const auto pieces = madeElements(read, written, "path");
    ASSERT_GT(pieces.size(), 20u);
    std::set<std::string> widths;
    for (const pugi::xml_node& piece : pieces) {
        SCOPED_TRACE(describeElement(piece));
        const std::string style = piece.attribute("style").value();
        // A piece is a copy of its river: the sheet paints it by the
        // attribute it keeps, or its style carries that paint.
        const bool paintedBySheet = std::string(piece.attribute("data-kind").value()) == "river";
        EXPECT_TRUE(paintedBySheet || style.find("stroke:#1f5fbf") != std::string::npos);
        EXPECT_TRUE(paintedBySheet || style.find("fill:none") != std::string::npos);
        const size_t width = style.find("stroke-width:");
        ASSERT_NE(width, std::string::npos);
        widths.insert(style.substr(width, style.find(';', width) - width));
    }
    EXPECT_GT(widths.size(), 5u) << "the widths run from 1 to 3";
    expectValidXml(bySheet);
    EXPECT_EQ(differingPixels(render(dir, bySheet, "sheet.png"), render(dir, byAttributes, "attributes.png")), 0u);
}

// Pieces of a road known by id and xml:id, with a titled child known by
// both too: the first piece keeps them, the others carry none of them, so
// that the saved file has no repeated id; the picture is the road's.
TEST(NewArt, PiecesOfAPathWithXmlIdRepeatNoId) {
    TempDir dir;
    const std::string input = newArt("road-xml-id.svg"), out = dir.file("out.svg"), script = dir.file("cut.json");
    testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                   R"({"pick":8,"text":"Hydrografie"},{"pick":9,"text":"hoch"},)"
                                   R"({"check":7,"on":true},{"press":1}]}]})");
    const auto run = runPlughost({"run", "--filter", "Intersection by linear Path Objects", "--in", input, "--out", out,
                                  "--select", "all", "--no-preferences", "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    expectValidXml(out);
    const pugi::xml_document written = parse(out);
    std::vector<pugi::xml_node> pieces;
    for (const pugi::xpath_node& n : written.select_nodes("//*[@stroke='#d7191c']")) pieces.push_back(n.node());
    ASSERT_EQ(pieces.size(), 3u);
    std::map<std::string, int> seen;
    for (const pugi::xml_node& piece : pieces) {
        SCOPED_TRACE(describeElement(piece));
        EXPECT_STREQ(piece.child("title").child_value(), "Landstraße");
        for (const pugi::xml_node& n : {piece, piece.child("title")})
            for (const char* name : {"id", "xml:id"})
                if (const pugi::xml_attribute a = n.attribute(name)) ++seen[std::string(name) + "=" + a.value()];
    }
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << id;
    for (const char* id : {"id=road", "xml:id=road-xml", "id=road-title", "xml:id=road-title"})
        EXPECT_EQ(seen[id], 1) << id;
    EXPECT_EQ(differingPixels(render(dir, input, "before.png"), render(dir, out, "after.png"), 8), 0u);
}

namespace {

// The file without the layers of the given titles.
std::string withoutLayers(const TempDir& dir, const std::string& path, const std::vector<std::string>& titles,
                          const std::string& name) {
    pugi::xml_document doc = parse(path);
    std::vector<pugi::xml_node> gone;
    for (const pugi::xml_node& g : doc.document_element().children("g"))
        for (const std::string& t : titles)
            if (t == g.attribute("inkscape:label").value()) gone.push_back(g);
    for (const pugi::xml_node& g : gone) doc.document_element().remove_child(g);
    const std::string out = dir.file(name);
    EXPECT_TRUE(doc.save_file(out.c_str()));
    return out;
}

pugi::xml_node layer(const pugi::xml_document& doc, const std::string& title) {
    for (const pugi::xml_node& g : doc.document_element().children("g"))
        if (title == g.attribute("inkscape:label").value()) return g;
    return {};
}

}  // namespace

// "Irregular Pattern" fills a classed, titled forest area drawn with a
// relief filter with trees whose crown has the forest's own gradient, once
// as it is and once after reading 300 obstacle paths: every tree is filled
// with the gradient and takes nothing of the forest's element, and the
// trees render as those of the same run on a plain forest area.
TEST(NewArt, SymbolsOfTheirAreasPaintTakeNothingOfTheArea) {
    TempDir dir;
    const std::string script = dir.file("pattern.json");
    testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"press":1}]}]})");
    auto pattern = [&](const std::string& input, const std::string& out) {
        const auto run = runPlughost(
            {"run", "--filter", "Irregular Pattern", "--in", input, "--out", out, "--dialogs", script, "--no-preferences"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("Anzahl generierter Symbole: 117\n"), std::string::npos) << run.out;
    };
    const std::string plain = dir.file("plain.svg");
    pattern(newArt("forest-plain.svg"), plain);
    const Picture expected =
        render(dir, withoutLayers(dir, plain, {"Wald"}, "plain-trees.svg"), "expected.png");
    for (const char* input : {"forest.svg", "forest-obstacles.svg"}) {
        SCOPED_TRACE(input);
        const std::string out = dir.file(std::string("out-") + input);
        pattern(newArt(input), out);
        expectValidXml(out);
        const pugi::xml_document written = parse(out);
        const pugi::xml_node occurrences = layer(written, "VRO_SYMBOL_OCCURRENCES");
        ASSERT_TRUE(occurrences);
        size_t trees = 0;
        for (const pugi::xpath_node& n : occurrences.select_nodes(".//path")) {
            const pugi::xml_node tree = n.node();
            SCOPED_TRACE(describeElement(tree));
            ++trees;
            EXPECT_STREQ(tree.attribute("fill").value(), "url(#krone)");
            for (const char* foreign : {"class", "data-osm", "filter"}) EXPECT_FALSE(tree.attribute(foreign)) << foreign;
            EXPECT_FALSE(tree.child("title"));
        }
        EXPECT_EQ(trees, 117u);
        const Picture trees_ = render(
            dir, withoutLayers(dir, out, {"Wald", "Hindernisse"}, std::string("trees-") + input), "trees.png");
        EXPECT_EQ(differingPixels(trees_, expected), 0u);
    }
}

// A batch whose first step ("Connect Paths" on a legend line alone) reads a
// line of process black with a clip path, a marker on every vertex, a
// transform, a class and a title, and whose later step draws paths of that
// paint: cluster outlines ("Point Cluster") or hachures (the rock-band
// palette). The new paths take nothing of the line, and the batch renders
// as the later step run alone.
TEST(NewArt, ALaterBatchStepTakesNothingOfArtAnEarlierStepRead) {
    const std::string connect =
        R"({"select":["none","layer:Legende"]},)"
        R"({"filter":"Connect Paths","dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"check":7,"on":true},{"press":1}]}]},)";
    const struct {
        const char* name;
        const char* step;
        size_t made;  // paths the later step makes
    } cases[] = {
        {"cluster outlines",
         R"({"select":["none","layer:Häuser"]},)"
         R"({"filter":"Point Cluster","dialogs":[{"dialog":"Hadrum Plug-in Dialog","actions":[{"pick":8,"text":"Flächen"},{"press":1}]}]},)",
         2},
        {"hachures",
         R"({"select":["none","layer:Karte"]},)"
         R"({"palette":"Felsbänder Dialog","actions":[{"pick":10,"text":"Schattenseite"},{"pick":11,"text":"gross"},{"press":4},{"press":3}]},)",
         20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto batch = [&](const std::string& steps, const std::string& out) {
            const std::string script = dir.file("batch.json");
            testsupport::writeFile(script, R"({"steps":[{"open":")" + newArt("legend-line.svg") + "\"}," + steps +
                                               R"({"save":")" + out + "\"}]}");
            const auto run = runPlughost({"batch", script, "--no-preferences"});
            EXPECT_EQ(run.status, 0) << run.out << run.err;
        };
        const std::string both = dir.file("both.svg"), alone = dir.file("alone.svg");
        batch(connect + c.step, both);
        batch(c.step, alone);
        expectValidXml(both);
        const pugi::xml_document read = parse(newArt("legend-line.svg")), written = parse(both);
        const auto made = madeElements(read, written, "path");
        EXPECT_GE(made.size(), c.made);
        for (const pugi::xml_node& path : made) {
            SCOPED_TRACE(describeElement(path));
            for (const char* foreign : {"clip-path", "marker-mid", "transform", "class", "data-kind"})
                EXPECT_FALSE(path.attribute(foreign)) << foreign;
            EXPECT_FALSE(path.child("title"));
        }
        EXPECT_EQ(differingPixels(render(dir, both, "both.png"), render(dir, alone, "alone.png")), 0u);
    }
}

// Scaled symbols ("Quenlor:Diagrams", strokes scaled) of a reference made
// of two circles of one paint: a ring with a class, a data-* attribute and
// the title "outer ring", and a core titled "core dot". No copy of the core
// takes what the ring has: a copy carries the ring's class, data-* and
// title only where it carries them all (a copy of the ring), and as many
// copies say "core dot" as say "outer ring". The picture is that of the
// same run on a reference without classes, data-* and titles.
TEST(NewArt, ScaledSymbolsOfTwoMembersOfOnePaintKeepTheirOwn) {
    TempDir dir;
    const std::string map = testsupport::readFile(std::string(CARTO_EXAMPLES_DIR) + "/map.svg");
    const std::string symbol =
        R"(<circle id="symbol-1-kreis" data-name="Kreis" cx="70" cy="790" r="5" fill="#000000" data-fill-cmyk="0,0,0,1" stroke="none"/>)";
    const size_t at = map.find(symbol);
    ASSERT_NE(at, std::string::npos);
    auto variant = [&](const std::string& members, const std::string& name) {
        std::string text = map;
        text.replace(at, symbol.size(), members);
        testsupport::writeFile(dir.file(name), text);
        return dir.file(name);
    };
    const std::string titled = variant(
        R"(<circle id="symbol-1-ring" class="halo" data-part="ring" cx="70" cy="790" r="5" fill="none" stroke="#c03020" stroke-width="1.5"><title>outer ring</title></circle>)"
        R"(<circle id="symbol-1-kern" cx="70" cy="790" r="2" fill="none" stroke="#c03020" stroke-width="1.5"><title>core dot</title></circle>)",
        "titled.svg");
    const std::string plain = variant(
        R"(<circle id="symbol-1-ring" cx="70" cy="790" r="5" fill="none" stroke="#c03020" stroke-width="1.5"/>)"
        R"(<circle id="symbol-1-kern" cx="70" cy="790" r="2" fill="none" stroke="#c03020" stroke-width="1.5"/>)",
        "plain.svg");
    std::string script = testsupport::readFile(std::string(CARTO_EXAMPLES_DIR) + "/scaled-symbols.json");
    const std::string unscaled = R"({"check": 10653, "on": false})";
    ASSERT_NE(script.find(unscaled), std::string::npos);
    script.replace(script.find(unscaled), unscaled.size(), R"({"check": 10653, "on": true})");
    testsupport::writeFile(dir.file("scaled.json"), script);
    auto scaled = [&](const std::string& input, const std::string& out) {
        const auto run = runPlughost({"run", "--filter", "Quenlor:Diagrams", "--in", input, "--out", out, "--place",
                                      "Tab separated Excel text file=" + std::string(CARTO_EXAMPLES_DIR) +
                                          "/statistic-data.vro",
                                      "--dialogs", dir.file("scaled.json"), "--no-preferences"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("Anzahl Diagramme: 8\n"), std::string::npos) << run.out;
    };
    const std::string out = dir.file("out.svg"), expected = dir.file("expected.svg");
    scaled(titled, out);
    scaled(plain, expected);
    expectValidXml(out);
    const pugi::xml_document read = parse(titled), written = parse(out);
    const auto copies = madeElements(read, written, "*[self::path or self::circle]");
    ASSERT_GE(copies.size(), 16u);
    size_t rings = 0, cores = 0;
    for (const pugi::xml_node& copy : copies) {
        SCOPED_TRACE(describeElement(copy));
        const std::string title = copy.child("title").child_value();
        const bool ring = title == "outer ring";
        rings += ring;
        cores += title == "core dot";
        EXPECT_EQ(copy.attribute("class").value() == std::string("halo"), ring);
        EXPECT_EQ(copy.attribute("data-part").value() == std::string("ring"), ring);
    }
    EXPECT_EQ(rings, cores);
    EXPECT_EQ(differingPixels(render(dir, out, "out.png"), render(dir, expected, "expected.png")), 0u);
}

// Place Symbols with a reference symbol painted by :first-child: each
// copy's first member draws red and its second blue wherever the copy
// stands among its siblings, and no copy takes the legend box's class or
// title.
TEST(NewArt, CopiesOfASymbolPaintedByPlaceDrawAsTheSymbol) {
    TempDir dir;
    const std::string out = dir.file("out.svg"), script = dir.file("place.json");
    testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                   R"({"pick":8,"text":"Zeichen"},{"pick":9,"text":"alle Punkte der Path- Objekte"},)"
                                   R"({"press":1}]}]})");
    const auto run = runPlughost({"run", "--filter", "Place Symbols", "--in", newArt("symbol-first-child.svg"), "--out",
                                  out, "--select", "layer:Ziele", "--no-preferences", "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    expectValidXml(out);
    const pugi::xml_document written = parse(out);
    const Picture picture = render(dir, out, "out.png");
    int copies = 0;
    for (const pugi::xpath_node& n : written.select_nodes("//*[starts-with(@transform,'translate(')]")) {
        const pugi::xml_node copy = n.node();
        SCOPED_TRACE(describeElement(copy));
        EXPECT_FALSE(copy.attribute("class")) << "a copy takes nothing of the legend box";
        EXPECT_FALSE(copy.child("title"));
        double tx = 0, ty = 0;
        ASSERT_EQ(std::sscanf(copy.attribute("transform").value(), "translate(%lf %lf)", &tx, &ty), 2);
        // The member's square from x 10 (first) or 20 (second) to 10 wider.
        const bool first = std::string(copy.attribute("d").value()).rfind("M10,10", 0) == 0;
        const auto p = e2e::onWhite(picture.at(static_cast<int>(tx + (first ? 15 : 25)), static_cast<int>(ty + 15)));
        EXPECT_EQ(e2e::text(p), first ? "rgba(204,0,0,255)" : "rgba(0,0,204,255)");
        ++copies;
    }
    EXPECT_EQ(copies, 14);  // two members at each of the seven points
}
