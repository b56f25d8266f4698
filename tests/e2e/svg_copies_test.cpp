// Art that the host writes as a new element, and elements it rewrites only
// for their selection, as a renderer shows them. Documents shaped like an
// editor's drawing, a plotting library's figure and a GIS export go through
// plughost: a run that only selects art renders exactly as read and keeps
// every attribute where it stood; a clone whose content was selected stays a
// <use>; pieces cut from a target, pieces of a river and placed symbols are
// copies of their source's element (its paint servers, markers, clip path,
// filter, class, foreign attributes, title and id) with only what the module
// changed written anew.
#include "e2e_support.hpp"
#include "render.hpp"
#include "xml_files.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using e2e::differingPixels;
using e2e::near;
using e2e::render;
using e2e::text;
using testsupport::Picture;
using testsupport::runPlughost;
using testsupport::TempDir;

namespace {

std::string copies(const std::string& name) { return e2e::fixture("copies/" + name); }

using e2e::parse;

using Attributes = std::map<std::string, std::string>;

// style="" as its declarations, trimmed (the space between them is no part of them).
std::string declarations(const std::string& style) {
    std::string out;
    size_t at = 0;
    while (at <= style.size()) {
        size_t semi = style.find(';', at);
        if (semi == std::string::npos) semi = style.size();
        std::string d = style.substr(at, semi - at);
        d.erase(0, d.find_first_not_of(" \t\n"));
        d.erase(d.find_last_not_of(" \t\n") + 1);
        if (!d.empty()) out += (out.empty() ? "" : ";") + d;
        at = semi + 1;
    }
    return out;
}

// An element's attributes but the named ones.
Attributes attributes(const pugi::xml_node& node, const std::set<std::string>& except = {}) {
    Attributes out;
    for (const pugi::xml_attribute& a : node.attributes())
        if (!except.count(a.name()))
            out[a.name()] = std::string(a.name()) == "style" ? declarations(a.value()) : a.value();
    return out;
}

std::string describe(const Attributes& a) {
    std::string s;
    for (const auto& [name, value] : a) s += " " + name + "=\"" + value + "\"";
    return s;
}

// The element children of a node as name and text (title, desc), in order.
std::vector<std::string> childElements(const pugi::xml_node& node) {
    std::vector<std::string> out;
    for (const pugi::xml_node& c : node.children())
        if (c.type() == pugi::node_element && std::string(c.name()) != "metadata")
            out.push_back(std::string(c.name()) + ":" + c.child_value());
    return out;
}

using e2e::byId;

std::vector<pugi::xml_node> elements(const pugi::xml_node& root, const char* name) {
    std::vector<pugi::xml_node> out;
    for (const pugi::xpath_node& n : root.select_nodes((std::string("//") + name).c_str())) out.push_back(n.node());
    return out;
}

// The layers' subtrees of two files are alike element by element: the same
// names, the same attributes (but the selection marks) and the same text.
void expectSameLayers(const pugi::xml_document& read, const pugi::xml_document& written) {
    auto layers = [](const pugi::xml_document& doc) {
        std::vector<pugi::xml_node> out;
        for (const pugi::xml_node& g : doc.document_element().children("g"))
            if (std::string(g.attribute("inkscape:groupmode").value()) == "layer") out.push_back(g);
        return out;
    };
    const auto a = layers(read), b = layers(written);
    ASSERT_EQ(a.size(), b.size());
    auto walk = [&](auto& self, const pugi::xml_node& x, const pugi::xml_node& y) -> void {
        SCOPED_TRACE(std::string("<") + x.name() + " id=\"" + x.attribute("id").value() + "\">");
        ASSERT_STREQ(x.name(), y.name());
        const std::set<std::string> selection = {"data-selected", "data-selected-members", "data-selected-anchors"};
        EXPECT_EQ(describe(attributes(x, selection)), describe(attributes(y, selection)));
        std::vector<pugi::xml_node> xs, ys;
        for (const pugi::xml_node& c : x.children())
            if (c.type() == pugi::node_element && std::string(c.name()) != "metadata") xs.push_back(c);
        for (const pugi::xml_node& c : y.children())
            if (c.type() == pugi::node_element && std::string(c.name()) != "metadata") ys.push_back(c);
        ASSERT_EQ(xs.size(), ys.size());
        for (size_t i = 0; i < xs.size(); ++i) self(self, xs[i], ys[i]);
        EXPECT_EQ(std::string(x.child_value()), std::string(y.child_value()));
    };
    for (size_t i = 0; i < a.size(); ++i) walk(walk, a[i], b[i]);
}

std::string dialogScript(const TempDir& dir, const std::string& dialog, const std::string& actions) {
    const std::string path = dir.file("dialogs.json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":")" + dialog + R"(","actions":[)" + actions + "]}]}");
    return path;
}

}  // namespace

// "Select Inside Areas" selects everything inside the area and changes
// nothing else: each file renders exactly as read, every element keeps its
// attributes (presentation attributes beside style="" and under a sheet's
// rules included) where they stood, and a clone whose content it selected
// is still that <use>, marked selected.
TEST(SvgCopies, ElementsRewrittenForTheirSelectionRenderAsRead) {
    const struct {
        const char* file;
        int selected;  // art the run selects
    } cases[] = {
        {"editor-selection.svg", 6},
        {"plot-selection.svg", 4},
        {"gis-selection.svg", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string input = copies(c.file), out = dir.file("out.svg");
        const auto run = runPlughost({"run", "--filter", "Select Inside Areas", "--in", input, "--out", out,
                                      "--no-preferences", "--dialogs",
                                      dialogScript(dir, "Dellmor Plug-in Dialog",
                                                   R"({"pick":8,"text":"Flächen"},)"
                                                   R"({"pick":9,"text":"mindestens mit einem Punkt"},{"press":1})")});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const pugi::xml_document read = parse(input), written = parse(out);
        EXPECT_EQ(elements(written, "*[@data-selected='true']").size(), static_cast<size_t>(c.selected))
            << testsupport::readFile(out);
        expectSameLayers(read, written);
        EXPECT_EQ(differingPixels(render(dir, input, "before.png"), render(dir, out, "after.png")), 0u);
    }
    // The clone of a line outside the area, standing inside it.
    TempDir dir;
    const std::string out = dir.file("out.svg");
    ASSERT_EQ(runPlughost({"run", "--filter", "Select Inside Areas", "--in", copies("editor-selection.svg"), "--out",
                           out, "--no-preferences", "--dialogs",
                           dialogScript(dir, "Dellmor Plug-in Dialog",
                                        R"({"pick":8,"text":"Flächen"},)"
                                        R"({"pick":9,"text":"mindestens mit einem Punkt"},{"press":1})")})
                  .status,
              0);
    const pugi::xml_document written = parse(out);
    const pugi::xml_node clone = byId(written, "clone");
    EXPECT_STREQ(clone.name(), "use");
    EXPECT_STREQ(clone.attribute("xlink:href").value(), "#source-line");
    EXPECT_STREQ(clone.attribute("data-selected-members").value(), "0") << "what it shows is selected";
    EXPECT_FALSE(byId(written, "source-line").attribute("data-selected"));
}

namespace {

// The targets of the road maps, each crossed by the cutter once or more.
struct RoadMap {
    const char* file;
    const char* cutterLayer;
    std::vector<std::string> targets;
};
const RoadMap kRoadMaps[] = {
    {"roads-editor.svg",
     "Gewässer",
     {"gradient-road", "one-way", "hatched", "faded", "clipped", "motorway", "lane", "turned"}},
    {"roads-gis.svg", "Hydrografie", {"road-1", "road-2", "district"}},
};

}  // namespace

// "Intersection by linear Path Objects" replaces each target by duplicates:
// without splitting, the one duplicate is the target's element with the
// crossing points in its path (same id, attributes, title; the picture
// unchanged); split, every piece is a copy of the target's element, the
// first with its id, the others with new ones.
TEST(SvgCopies, IntersectedTargetsAreCopiesOfTheirElement) {
    for (const RoadMap& map : kRoadMaps) {
        for (const bool split : {false, true}) {
            SCOPED_TRACE(std::string(map.file) + (split ? ", split" : ", not split"));
            TempDir dir;
            const std::string input = copies(map.file), out = dir.file("out.svg");
            const auto run = runPlughost(
                {"run", "--filter", "Intersection by linear Path Objects", "--in", input, "--out", out, "--select",
                 "all", "--no-preferences", "--dialogs",
                 dialogScript(dir, "Dellmor Plug-in Dialog",
                              std::string(R"({"pick":8,"text":")") + map.cutterLayer +
                                  R"("},{"pick":9,"text":"hoch"},)" + R"({"check":7,"on":)" +
                                  (split ? "true" : "false") + "},{\"press\":1}")});
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            const pugi::xml_document read = parse(input), written = parse(out);
            std::set<std::string> ids;
            for (const pugi::xml_node& n : elements(written, "*[@id]"))
                EXPECT_TRUE(ids.insert(n.attribute("id").value()).second) << "twice: " << n.attribute("id").value();
            // The host's own: path, id, selection, and the name where the id no longer gives it.
            const std::set<std::string> own = {"d", "data-end-handles", "id", "data-selected", "data-name"};
            for (const std::string& id : map.targets) {
                SCOPED_TRACE(id);
                const pugi::xml_node source = byId(read, id);
                const pugi::xml_node first = byId(written, id);
                ASSERT_TRUE(first) << "the first piece keeps the id";
                EXPECT_STREQ(first.name(), "path");
                EXPECT_EQ(describe(attributes(first, {"d", "data-end-handles", "data-selected"})),
                          describe(attributes(source, {"d", "data-end-handles", "data-selected"})));
                const std::string d = first.attribute("d").value();
                EXPECT_NE(d, source.attribute("d").value()) << "points were inserted";
                // The pieces: the elements with the source's name beside it.
                std::vector<pugi::xml_node> pieces;
                for (const pugi::xml_node& n : first.parent().children("path")) {
                    const std::string nid = n.attribute("id").value();
                    if (nid == id || (!nid.empty() && !byId(read, nid) &&
                                      n.attribute("stroke").value() == std::string(source.attribute("stroke").value()) &&
                                      n.attribute("class").value() == std::string(source.attribute("class").value()) &&
                                      n.attribute("fill").value() == std::string(source.attribute("fill").value()) &&
                                      n.attribute("style").value() == std::string(source.attribute("style").value()) &&
                                      n.attribute("transform").value() ==
                                          std::string(source.attribute("transform").value())))
                        pieces.push_back(n);
                }
                if (split) EXPECT_GE(pieces.size(), 2u) << testsupport::readFile(out);
                else EXPECT_EQ(pieces.size(), 1u) << testsupport::readFile(out);
                for (const pugi::xml_node& piece : pieces) {
                    EXPECT_EQ(describe(attributes(piece, own)), describe(attributes(source, own)));
                    EXPECT_EQ(childElements(piece), childElements(source));
                }
            }
            if (!split) {
                // Points inserted on the lines: the picture is the input's.
                EXPECT_EQ(differingPixels(render(dir, input, "before.png"), render(dir, out, "after.png"), 8), 0u);
            }
        }
    }
}

// "Smooth Line Width" cuts a river stroked with a gradient into pieces of
// changing width: each piece is stroked with that gradient, so the river
// still runs from red at its source to blue at its mouth.
TEST(SvgCopies, PiecesOfAGradientStrokedRiverKeepTheGradient) {
    TempDir dir;
    const std::string input = copies("river-gradient.svg"), out = dir.file("out.svg");
    const auto run = runPlughost({"run", "--filter", "Smooth Line Width", "--in", input, "--out", out, "--select", "all",
                                  "--dialogs", std::string(CARTO_EXAMPLES_DIR) + "/smooth-line-width.json",
                                  "--no-preferences"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const pugi::xml_document written = parse(out);
    const auto paths = elements(written, "path");
    ASSERT_GT(paths.size(), 2u);
    for (const pugi::xml_node& p : paths) {
        SCOPED_TRACE(describe(attributes(p)));
        EXPECT_STREQ(p.attribute("stroke").value(), "url(#flow)");
        EXPECT_EQ(std::string(p.attribute("style").value()).find("stroke:"), std::string::npos)
            << "no piece in the first stop's red";
    }
    // Along the river: red near the source, blue near the mouth, as read.
    const Picture before = render(dir, input, "before.png"), after = render(dir, out, "after.png");
    for (int x = 24; x <= 176; x += 8) {
        SCOPED_TRACE(x);
        const auto was = before.at(x, 50), is = after.at(x, 50);
        ASSERT_GT(is.a, 128) << text(is);
        EXPECT_TRUE(near({was.r, was.g, was.b, 255}, {is.r, is.g, is.b, 255}, 40)) << text(was) << " became " << text(is);
    }
}

// "Place Symbols" and "Regular Line Pattern" place copies of a reference
// symbol whose disc is filled through a class rule with a radial gradient
// and whose square is filled with a linear one: every copy keeps the class
// and the paint reference, and draws what the reference draws.
TEST(SvgCopies, PlacedSymbolsAreCopiesOfTheReference) {
    const struct {
        const char* filter;
        const char* dialog;
        const char* actions;
    } cases[] = {
        {"Place Symbols", "Dellmor Plug-in Dialog", R"({"pick":8,"text":"Brunnen"},{"pick":9,"text":"die Zentren"},{"press":1})"},
        {"Regular Line Pattern", "Mirvoll Plug-in Dialog", R"({"pick":12,"text":"Brunnen"},{"set":13,"value":"30"},{"press":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        TempDir dir;
        const std::string input = copies("symbols.svg"), out = dir.file("out.svg");
        const auto run = runPlughost({"run", "--filter", c.filter, "--in", input, "--out", out, "--no-preferences",
                                      "--dialogs", dialogScript(dir, c.dialog, c.actions)});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const pugi::xml_document written = parse(out);
        const pugi::xml_node occurrences =
            written.find_node([](const pugi::xml_node& n) {
                return std::string(n.attribute("inkscape:label").value()) == "VRO_SYMBOL_OCCURRENCES";
            });
        ASSERT_TRUE(occurrences) << testsupport::readFile(out);
        size_t sampled = 0;
        const Picture before = render(dir, input, "before.png"), after = render(dir, out, "after.png");
        for (const pugi::xml_node& group : occurrences.children("g")) {
            std::vector<pugi::xml_node> members;
            for (const pugi::xml_node& m : group.children("path")) members.push_back(m);
            ASSERT_EQ(members.size(), 2u);
            // Bottom first, as in the reference: the disc, then the square.
            const pugi::xml_node disc = members[0], square = members[1];
            EXPECT_STREQ(disc.attribute("class").value(), "disc") << describe(attributes(disc));
            EXPECT_FALSE(disc.attribute("fill")) << describe(attributes(disc));
            EXPECT_STREQ(square.attribute("fill").value(), "url(#lg)") << describe(attributes(square));
            for (const pugi::xml_node& m : members)
                EXPECT_EQ(std::string(m.attribute("style").value()).find("fill"), std::string::npos);
            // Where the copy stands: both members are placed by one shift
            // unless turned (turned copies are compared in placed_copies_test).
            double dx = 0, dy = 0, sx = 0, sy = 0;
            if (std::sscanf(disc.attribute("transform").value(), "translate(%lf %lf)", &dx, &dy) != 2) continue;
            ASSERT_EQ(std::sscanf(square.attribute("transform").value(), "translate(%lf %lf)", &sx, &sy), 2);
            EXPECT_EQ(sx, dx);
            EXPECT_EQ(sy, dy);
            ++sampled;
            // Sample points inside the disc and the square, away from their edges.
            for (const auto& [px, py] : std::vector<std::pair<double, double>>{
                     {30, 30}, {24, 30}, {36, 30}, {30, 22}, {30, 38}, {47, 23}, {54, 30}, {61, 37}, {50, 34}}) {
                const auto was = before.at(static_cast<int>(px), static_cast<int>(py));
                const auto is = after.at(static_cast<int>(std::floor(px + dx)), static_cast<int>(std::floor(py + dy)));
                EXPECT_TRUE(near(was, is, 24)) << "at " << px << "," << py << ": " << text(was) << " became " << text(is);
            }
        }
        EXPECT_GT(sampled, 0u);
    }
}
