// What the host itself writes into a file, through plughost on saved files:
// new elements are SVG where they stand, whatever prefix a layer binds
// again; a new element's id and attributes change no rule of the file's
// style sheets; path data keeps what draws (a moveto that markers draw on)
// and the text of the numbers that a module did not change. Each saved
// file is read back by the host, and where the picture tells, rendered and
// compared pixel by pixel with a picture built independently.
#include "e2e_support.hpp"
#include "render.hpp"
#include "xml_files.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

using e2e::differingPixels;
using e2e::render;
using testsupport::runPlughost;
using testsupport::TempDir;

namespace {

std::unique_ptr<host::Document> readBack(const std::string& path) {
    std::string error;
    auto doc = host::readSvgFile(path, error);
    EXPECT_TRUE(doc) << error;
    return doc;
}

// The art of a layer (its tree, groups and their members).
size_t artIn(const host::Document& doc, const std::string& title) {
    const host::Layer* layer = doc.layerByTitle(title);
    if (!layer) return 0;
    size_t n = 0;
    host::Document::walkLayer(*layer, [&](host::Art*) { ++n; });
    return n;
}

using e2e::expectValidXml;

const char* const kSvg = "http://www.w3.org/2000/svg";
const char* const kInkscape = "http://www.inkscape.org/namespaces/inkscape";

// A file with two buildings on a layer and a layer for the generalised
// figure; head and tail are the root's start and end, target the figure
// layer's start and end.
std::string buildingsFile(const std::string& root, const std::string& rootEnd, const std::string& p,
                          const std::string& targetStart, const std::string& targetEnd, const std::string& tp) {
    return root + "\n  <" + p + "g inkscape:groupmode=\"layer\" inkscape:label=\"Gebäude\">\n    <" + p +
           "path d=\"M 10,10 L 50,10 L 50,40 L 10,40 Z\" fill=\"#c00\"/>\n    <" + p +
           "path d=\"M 60,10 L 90,10 L 90,40 L 60,40 Z\" fill=\"#c00\"/>\n  </" + p + "g>\n  " + targetStart +
           "\n    <" + tp + "circle cx=\"150\" cy=\"50\" r=\"5\" fill=\"#00c\"/>\n  " + targetEnd + "\n" + rootEnd +
           "\n";
}

}  // namespace

// Generalize Buildings draws its figure into a layer that binds the root's
// prefix, or the default namespace, to another namespace: the figure is an
// SVG element there (read back, the layer holds it; rendered, it draws as
// the same run on a file without the rebinding draws it).
TEST(HostWriting, NewArtUnderAReboundPrefixIsSvg) {
    const std::string head = std::string("xmlns:inkscape=\"") + kInkscape + "\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\"";
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"the root's prefix bound again",
         buildingsFile(std::string("<svg:svg xmlns:svg=\"") + kSvg + "\" " + head + ">", "</svg:svg>", "svg:",
                       std::string("<x:g xmlns:x=\"") + kSvg +
                           "\" xmlns:svg=\"urn:other\" inkscape:groupmode=\"layer\" inkscape:label=\"Generalisiert\">",
                       "</x:g>", "x:")},
        {"the default namespace bound again",
         buildingsFile(std::string("<svg xmlns=\"") + kSvg + "\" xmlns:s=\"" + kSvg + "\" " + head + ">", "</svg>",
                       "",
                       "<s:g xmlns=\"urn:foreign-tool\" inkscape:groupmode=\"layer\" inkscape:label=\"Generalisiert\">",
                       "</s:g>", "s:")},
    };
    TempDir dir;
    const std::string script = dir.file("generalize.json");
    testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Holmbrak Plug-in Dialog","actions":[)"
                                   R"({"pick":8,"text":"Generalisiert"},{"press":1}]}]})");
    auto run = [&](const std::string& in, const std::string& out) {
        const auto r = runPlughost({"run", "--filter", "Generalize Buildings", "--in", in, "--out", out, "--select",
                                    "layer:Gebäude", "--dialogs", script, "--no-preferences"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.err.find("1 created"), std::string::npos) << r.err;
    };
    // The picture expected: the same run on the file without rebinding.
    const std::string plain = dir.file("plain.svg");
    testsupport::writeFile(plain, buildingsFile(std::string("<svg xmlns=\"") + kSvg + "\" " + head + ">", "</svg>",
                                                "", "<g inkscape:groupmode=\"layer\" inkscape:label=\"Generalisiert\">",
                                                "</g>", ""));
    run(plain, dir.file("plain-out.svg"));
    const auto input = render(dir, plain, "plain.png");
    const auto expected = render(dir, dir.file("plain-out.svg"), "plain-out.png");
    ASSERT_GT(differingPixels(input, expected), 100u) << "the figure draws";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string in = dir.file("in.svg"), out = dir.file("out.svg");
        testsupport::writeFile(in, c.file);
        run(in, out);
        expectValidXml(out);
        auto doc = readBack(out);
        ASSERT_TRUE(doc);
        EXPECT_EQ(artIn(*doc, "Generalisiert"), 2u) << testsupport::readFile(out);
        EXPECT_EQ(differingPixels(render(dir, out, "out.png"), expected), 0u) << testsupport::readFile(out);
    }
}

// Place Symbols puts its copies into an occurrence layer that binds the
// root's prefix to another namespace: every copy is seen when read back
// and draws as the copies of a file without the rebinding.
TEST(HostWriting, CopiesUnderAReboundPrefixAreSvg) {
    auto file = [](bool rebound) {
        const std::string p = rebound ? "svg:" : "";
        const std::string root = rebound ? std::string("<svg:svg xmlns:svg=\"") + kSvg + "\""
                                         : std::string("<svg xmlns=\"") + kSvg + "\"";
        const std::string occurrences =
            rebound ? std::string("<x:g xmlns:x=\"") + kSvg +
                          "\" xmlns:svg=\"urn:other\" inkscape:groupmode=\"layer\" inkscape:label=\"VRO_SYMBOL_OCCURRENCES\"/>"
                    : "<g inkscape:groupmode=\"layer\" inkscape:label=\"VRO_SYMBOL_OCCURRENCES\"/>";
        return root + " xmlns:inkscape=\"" + kInkscape + "\" width=\"300\" height=\"200\">\n  <" + p +
               "g inkscape:groupmode=\"layer\" inkscape:label=\"VRO_SYMBOL_REFERENCES\">\n    <" + p +
               "g data-name=\"Zeichen\"><" + p + "path d=\"M10,10 h10 v10 h-10 z\" fill=\"#c00\"/><" + p +
               "path d=\"M20,10 h10 v10 h-10 z\" fill=\"#00c\"/></" + p + "g>\n  </" + p + "g>\n  <" + p +
               "g inkscape:groupmode=\"layer\" inkscape:label=\"Ziele\">\n    <" + p +
               "path d=\"M100,60 L180,60 L140,150\" fill=\"none\" stroke=\"#999999\" stroke-width=\"0.5\"/>\n  </" + p +
               "g>\n  " + occurrences + "\n</" + (rebound ? "svg:svg" : "svg") + ">\n";
    };
    TempDir dir;
    const std::string script = dir.file("place.json");
    testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                   R"({"pick":8,"text":"Zeichen"},{"pick":9,"text":"alle Punkte der Path- Objekte"},)"
                                   R"({"press":1}]}]})");
    std::vector<testsupport::Picture> pictures;
    for (const bool rebound : {false, true}) {
        SCOPED_TRACE(rebound ? "rebound" : "plain");
        const std::string in = dir.file("in.svg"), out = dir.file(rebound ? "rebound.svg" : "plain.svg");
        testsupport::writeFile(in, file(rebound));
        const auto r = runPlughost({"run", "--filter", "Place Symbols", "--in", in, "--out", out, "--select",
                                    "layer:Ziele", "--dialogs", script, "--no-preferences"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        expectValidXml(out);
        auto doc = readBack(out);
        ASSERT_TRUE(doc);
        // Three placed symbols of two members each.
        EXPECT_EQ(artIn(*doc, "VRO_SYMBOL_OCCURRENCES"), 9u) << testsupport::readFile(out);
        pictures.push_back(render(dir, out, rebound ? "rebound.png" : "plain.png"));
    }
    EXPECT_EQ(differingPixels(pictures[0], pictures[1]), 0u);
}

namespace {

// Two roads (one known by id) and three rivers that cut them, under a
// style sheet; the roads' pieces lie where the roads were.
std::string roadsFile(const std::string& sheet) {
    return std::string("<svg xmlns=\"") + kSvg + "\" xmlns:inkscape=\"" + kInkscape +
           "\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">\n  <style>" + sheet +
           "</style>\n"
           "  <g inkscape:groupmode=\"layer\" inkscape:label=\"Straßen\">\n"
           "    <path id=\"road\" d=\"M10 50 L190 50\" stroke=\"#00c\" stroke-width=\"4\" fill=\"none\"/>\n"
           "    <path d=\"M10 80 L190 80\" stroke=\"#00c\" stroke-width=\"4\" fill=\"none\"/>\n"
           "  </g>\n"
           "  <g inkscape:groupmode=\"layer\" inkscape:label=\"Hydrografie\">\n"
           "    <path d=\"M50 10 L50 90\" stroke=\"#0c0\" fill=\"none\"/>\n"
           "    <path d=\"M100 10 L100 90\" stroke=\"#0c0\" fill=\"none\"/>\n"
           "    <path d=\"M150 10 L150 90\" stroke=\"#0c0\" fill=\"none\"/>\n"
           "  </g>\n</svg>\n";
}

// The attribute names that stand empty somewhere in a file.
std::set<std::string> emptyAttributes(const pugi::xml_document& doc) {
    std::set<std::string> out;
    for (const pugi::xpath_node& n : doc.select_nodes("//*"))
        for (const pugi::xml_attribute& a : n.node().attributes())
            if (!*a.value()) out.insert(a.name());
    return out;
}

}  // namespace

// Intersection by linear Path Objects cuts the roads into pieces under
// style sheets that test ids and data-name: the pieces' ids and names meet
// none of the tests, so that the roads draw as they did (the picture of the
// input is the oracle), and no piece carries an empty attribute.
TEST(HostWriting, PiecesIdsAndNamesMeetNoSelector) {
    const char* const sheets[] = {
        "[id^=\"path\"] { stroke-width: 9 }",
        "[id*=\"ATH\" i], [id$=\"1\"], [id|=\"n\"], [id~=\"q1\"] { stroke-width: 9 }",
        "path[data-name] { stroke-dasharray: 4 4 }",
        "path:not(#path2):not(#path3) { stroke: #808 } [id=\"path1\"] { stroke: #f00 }",
        "[id] { stroke: #f80 }",
        "#road { stroke: #f00 }",
    };
    TempDir dir;
    const std::string script = dir.file("cut.json");
    testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                   R"({"pick":8,"text":"Hydrografie"},{"pick":9,"text":"hoch"},)"
                                   R"({"check":7,"on":true},{"press":1}]}]})");
    for (const char* sheet : sheets) {
        SCOPED_TRACE(sheet);
        const std::string in = dir.file("in.svg"), out = dir.file("out.svg");
        testsupport::writeFile(in, roadsFile(sheet));
        const auto run = runPlughost({"run", "--filter", "Intersection by linear Path Objects", "--in", in, "--out",
                                      out, "--select", "all", "--no-preferences", "--dialogs", script});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        ASSERT_NE(run.out.find("Anzahl Schnittpunkte: 6"), std::string::npos) << run.out;
        expectValidXml(out);
        pugi::xml_document written;
        ASSERT_TRUE(written.load_file(out.c_str()));
        EXPECT_EQ(written.select_nodes("//*[local-name()='path']").size(), 11u);
        EXPECT_TRUE(emptyAttributes(written).empty()) << testsupport::readFile(out);
        EXPECT_EQ(differingPixels(render(dir, in, "in.png"), render(dir, out, "out.png"), 8), 0u)
            << testsupport::readFile(out);
    }
}

// Place Symbols copies the members of a symbol that have no id and no
// name: the copies carry neither, and no attribute stands empty.
TEST(HostWriting, CopiesOfUnnamedMembersCarryNoEmptyName) {
    TempDir dir;
    const std::string out = dir.file("out.svg"), script = dir.file("place.json");
    testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                   R"({"pick":8,"text":"Zeichen"},{"pick":9,"text":"alle Punkte der Path- Objekte"},)"
                                   R"({"press":1}]}]})");
    const std::string in = e2e::fixture("newart/symbol-first-child.svg");
    const auto run = runPlughost({"run", "--filter", "Place Symbols", "--in", in, "--out", out, "--select",
                                  "layer:Ziele", "--no-preferences", "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    pugi::xml_document read, written;
    ASSERT_TRUE(read.load_file(in.c_str()));
    ASSERT_TRUE(written.load_file(out.c_str()));
    EXPECT_EQ(emptyAttributes(written), emptyAttributes(read)) << testsupport::readFile(out);
    size_t copies = 0;
    for (const pugi::xpath_node& n : written.select_nodes("//*[starts-with(@transform,'translate(')]")) {
        ++copies;
        EXPECT_FALSE(n.node().attribute("id")) << n.node().attribute("id").value();
        EXPECT_FALSE(n.node().attribute("data-name"));
    }
    EXPECT_EQ(copies, 14u);
}

namespace {

const char* const kMarkerDefs =
    "<defs><marker id=\"m\" markerWidth=\"8\" markerHeight=\"8\" refX=\"4\" refY=\"4\" markerUnits=\"userSpaceOnUse\">"
    "<circle cx=\"4\" cy=\"4\" r=\"4\" fill=\"#c00\"/></marker></defs>";

std::string markerFile(const std::string& layers, int width = 200, int height = 100) {
    return std::string("<svg xmlns=\"") + kSvg + "\" xmlns:inkscape=\"" + kInkscape + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
           std::to_string(width) + " " + std::to_string(height) + "\">\n  " + kMarkerDefs + "\n" + layers + "</svg>\n";
}


// The vertex that SVG draws marker-end on: the last point of the path data
// (a moveto's, a closepath's start of its subpath), read from absolute
// commands (M, L, C, Z) as the host writes them.
std::pair<double, double> finalVertex(const std::string& d) {
    std::pair<double, double> last{0, 0}, start{0, 0};
    std::istringstream in(d);
    char command = 0;
    std::string token;
    std::vector<double> numbers;
    auto flush = [&] {
        if (command == 'Z') last = start;
        if (numbers.size() >= 2) last = {numbers[numbers.size() - 2], numbers.back()};
        if (command == 'M' && numbers.size() >= 2) start = {numbers[0], numbers[1]};
        numbers.clear();
    };
    for (char ch : d) {
        if (std::isalpha(static_cast<unsigned char>(ch)) && ch != 'e') {
            if (!token.empty()) numbers.push_back(std::stod(token)), token.clear();
            flush();
            command = ch;
        } else if (ch == ' ' || ch == ',') {
            if (!token.empty()) numbers.push_back(std::stod(token)), token.clear();
        } else {
            token += ch;
        }
    }
    if (!token.empty()) numbers.push_back(std::stod(token));
    flush();
    return last;
}

}  // namespace

// A path whose data ends with a moveto, with a marker at its end (SVG puts
// marker-end on the path's last vertex, that moveto): Snap Points moves the
// end of its line, and the last vertex stays the moveto's; a road cut by
// Intersection by linear Path Objects keeps it on its last piece. (The
// renderer the tests use draws no marker there, so the path data is read.)
TEST(HostWriting, AMovetoThatMarkersDrawOnStays) {
    TempDir dir;
    {
        SCOPED_TRACE("Snap Points");
        const std::string in = dir.file("snap.svg"), out = dir.file("snapped.svg");
        testsupport::writeFile(in, markerFile("  <g inkscape:groupmode=\"layer\" inkscape:label=\"L\">\n"
                                              "    <path d=\"M10 10 L50 10 M80 10\" stroke=\"#000\" fill=\"none\" marker-end=\"url(#m)\"/>\n"
                                              "    <path d=\"M50.05 10 L50.05 35\" stroke=\"#000\" fill=\"none\"/>\n  </g>\n",
                                              100, 40));
        const std::string script = dir.file("snap.json");
        testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                       R"({"set":4,"value":"0.5"},{"press":1}]}]})");
        const auto run = runPlughost({"run", "--filter", "Snap Points", "--in", in, "--out", out, "--select", "all",
                                      "--no-preferences", "--dialogs", script});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        ASSERT_NE(run.out.find("wurden 2 Punkte bewegt"), std::string::npos) << run.out;
        pugi::xml_document written;
        ASSERT_TRUE(written.load_file(out.c_str()));
        const pugi::xml_node marked = written.select_node("//*[@marker-end]").node();
        const std::string d = marked.attribute("d").value();
        EXPECT_NE(d.find("L50.025,10"), std::string::npos) << d;
        EXPECT_EQ(finalVertex(d), (std::pair<double, double>{80, 10})) << d;
        auto doc = readBack(out);
        ASSERT_TRUE(doc);
        EXPECT_EQ(artIn(*doc, "L"), 2u) << "the moveto is no subpath when read back";
    }
    {
        SCOPED_TRACE("Intersection by linear Path Objects");
        const std::string in = dir.file("cut.svg"), out = dir.file("cut-out.svg");
        testsupport::writeFile(in, markerFile("  <g inkscape:groupmode=\"layer\" inkscape:label=\"Straßen\">\n"
                                              "    <path d=\"M10 50 L150 50 M185 50\" stroke=\"#00c\" stroke-width=\"2\" fill=\"none\" marker-end=\"url(#m)\"/>\n"
                                              "    <path d=\"M10 80 L150 80\" stroke=\"#00c\" stroke-width=\"2\" fill=\"none\"/>\n"
                                              "  </g>\n  <g inkscape:groupmode=\"layer\" inkscape:label=\"Hydrografie\">\n"
                                              "    <path d=\"M60 10 L60 90\" stroke=\"#0c0\" fill=\"none\"/>\n"
                                              "    <path d=\"M100 10 L100 90\" stroke=\"#0c0\" fill=\"none\"/>\n  </g>\n"));
        const std::string script = dir.file("cut.json");
        testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                       R"({"pick":8,"text":"Hydrografie"},{"pick":9,"text":"hoch"},)"
                                       R"({"check":7,"on":true},{"press":1}]}]})");
        const auto run = runPlughost({"run", "--filter", "Intersection by linear Path Objects", "--in", in, "--out",
                                      out, "--select", "layer:Straßen", "--select", "layer:Hydrografie",
                                      "--no-preferences", "--dialogs", script});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        pugi::xml_document written;
        ASSERT_TRUE(written.load_file(out.c_str()));
        std::vector<std::pair<double, double>> ends;
        size_t withMove = 0;
        for (const pugi::xpath_node& n : written.select_nodes("//*[@marker-end]")) {
            const std::string d = n.node().attribute("d").value();
            withMove += d.find(" M") != std::string::npos;
            ends.push_back(finalVertex(d));
        }
        ASSERT_EQ(ends.size(), 3u) << testsupport::readFile(out);
        EXPECT_EQ(withMove, 1u) << testsupport::readFile(out);
        EXPECT_EQ(std::count(ends.begin(), ends.end(), std::pair<double, double>{185, 50}), 1) << testsupport::readFile(out);
    }
}

namespace {

// The vertices of every path of a saved file as doubles, read as a program
// that reads SVG as doubles reads them (absolute M, L, C and Z alone, as
// the host writes them and as these files are written).
std::vector<std::vector<std::pair<double, double>>> pathVertices(const std::string& path) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path.c_str()));
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const pugi::xpath_node& n : doc.select_nodes("//*[local-name()='path']")) {
        std::vector<double> numbers;
        std::string token;
        for (const char ch : std::string(n.node().attribute("d").value()) + " ") {
            if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == 'e') {
                token += ch;
            } else if (!token.empty()) {
                numbers.push_back(std::strtod(token.c_str(), nullptr));
                token.clear();
            }
        }
        auto& points = out.emplace_back();
        for (size_t k = 0; k + 1 < numbers.size(); k += 2) points.emplace_back(numbers[k], numbers[k + 1]);
    }
    return out;
}

}  // namespace

// Snap Points rewrites a municipality whose corner lies near another's: the
// vertex it shares exactly with a neighbour it left alone (written by a GIS
// as the float's exact decimal) is written with that text, so that read as
// doubles the two still share it, and the two snapped corners are one point.
TEST(HostWriting, ASharedVertexStaysSharedReadAsDoubles) {
    TempDir dir;
    const std::string in = dir.file("share.svg"), out = dir.file("snapped.svg");
    testsupport::writeFile(
        in, std::string("<svg xmlns=\"") + kSvg + "\" xmlns:inkscape=\"" + kInkscape +
                "\" width=\"300\" height=\"100\" viewBox=\"0 0 300 100\">\n"
                "  <g inkscape:groupmode=\"layer\" inkscape:label=\"Gemeinden\">\n"
                "    <path d=\"M100.001953125 10.5 L135.19140625 52.2734375 L100 90.25 L60.5 50.25 Z\" fill=\"#ccc\"/>\n"
                "    <path d=\"M135.19140625 52.2734375 L170.125 10.5 L200.0078125 50.03125 L170 90 Z\" fill=\"#aaa\"/>\n"
                "    <path d=\"M60.6 50.2 L20 20 L20 80 Z\" fill=\"#eee\"/>\n  </g>\n</svg>\n");
    const std::string script = dir.file("snap.json");
    testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                   R"({"set":4,"value":"0.5"},{"press":1}]}]})");
    const auto run = runPlughost({"run", "--filter", "Snap Points", "--in", in, "--out", out, "--select", "all",
                                  "--no-preferences", "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_NE(run.out.find("wurden 2 Punkte bewegt"), std::string::npos) << run.out;
    const auto paths = pathVertices(out);
    ASSERT_EQ(paths.size(), 3u);
    ASSERT_EQ(paths[0].size(), 4u) << testsupport::readFile(out);
    const std::pair<double, double> shared{135.19140625, 52.2734375};
    EXPECT_EQ(paths[0][1], shared) << testsupport::readFile(out);
    EXPECT_EQ(paths[1][0], shared);
    // The first vertex, which no module moved, keeps its value as a double.
    EXPECT_EQ(paths[0][0], (std::pair<double, double>{100.001953125, 10.5}));
    EXPECT_EQ(paths[0][3], paths[2][0]) << "the snapped corners";
}
