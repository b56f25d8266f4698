// Real-world-shaped documents through plughost: an A4 map drawn in
// millimetres (and the same map in points) with definitions, a gradient
// fill, a clip path, nested layers, clones, a linked picture, text with
// fonts and the metadata of another drawing program. What nobody changed
// comes back as it went in; a change touches only the element it changed;
// a length typed in millimetres measures that many millimetres in the file.
#include "e2e_support.hpp"
#include "xml_files.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using e2e::fixture;
using testsupport::runPlughost;

namespace {

// Numbers in a text rounded to 1e-4 (of the document's unit), so that only
// differences beyond that count.
std::string roundedNumbers(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        bool starts = std::isdigit(static_cast<unsigned char>(c)) ||
                      ((c == '-' || c == '.') && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])));
        if (!starts) {
            out += c;
            ++i;
            continue;
        }
        size_t used = 0;
        double v = std::stod(text.substr(i), &used);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.4f", std::round(v * 1e4) / 1e4);
        std::string s = buf;
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        if (s == "-0") s = "0";
        out += s;
        i += used;
    }
    return out;
}

// A canonical text of an element: name, attributes sorted by name with their
// numbers rounded, then the children; white space between elements is
// layout and goes.
void canonical(const pugi::xml_node& node, std::string& out, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    switch (node.type()) {
        case pugi::node_element: {
            out += pad + "<" + node.name();
            std::vector<std::pair<std::string, std::string>> attrs;
            for (const pugi::xml_attribute& a : node.attributes()) attrs.emplace_back(a.name(), roundedNumbers(a.value()));
            std::sort(attrs.begin(), attrs.end());
            for (const auto& [n, v] : attrs) out += " " + n + "=\"" + v + "\"";
            out += ">\n";
            for (const pugi::xml_node& c : node.children()) canonical(c, out, depth + 1);
            break;
        }
        case pugi::node_pcdata: {
            std::string t = node.value();
            if (t.find_first_not_of(" \t\r\n") != std::string::npos) out += pad + "text " + t + "\n";
            break;
        }
        case pugi::node_comment: out += pad + "comment " + node.value() + "\n"; break;
        case pugi::node_pi: out += pad + "pi " + node.name() + " " + node.value() + "\n"; break;
        default: break;
    }
}

// The document's canonical text, leaving out the elements with the given
// ids and the host's own <metadata> (its message log).
std::string canonicalFile(const std::string& path, const std::vector<std::string>& without = {}) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_comments |
                                                                    pugi::parse_pi | pugi::parse_ws_pcdata);
    EXPECT_TRUE(parsed) << path << ": " << parsed.description();
    for (const std::string& id : without)
        for (pugi::xml_node n = doc.find_node([&](pugi::xml_node x) { return id == x.attribute("id").value(); }); n;
             n = doc.find_node([&](pugi::xml_node x) { return id == x.attribute("id").value(); }))
            n.parent().remove_child(n);
    for (pugi::xml_node m = doc.document_element().child("metadata"); m;) {
        pugi::xml_node next = m.next_sibling("metadata");
        if (m.child("carto:dictionary")) doc.document_element().remove_child(m);
        m = next;
    }
    doc.document_element().remove_attribute("xmlns:carto");
    std::string out;
    for (const pugi::xml_node& c : doc.children()) canonical(c, out, 0);
    return out;
}

using e2e::byId;

// The first coordinate pair of path data, in the file's own units.
std::pair<double, double> firstPoint(const std::string& d) {
    size_t i = d.find_first_of("-.0123456789");
    size_t used = 0;
    double x = std::stod(d.substr(i), &used);
    i = d.find_first_of("-.0123456789", i + used);
    double y = std::stod(d.substr(i));
    return {x, y};
}

const char* const kDocuments[] = {"corpus/a4-millimetres.svg", "corpus/a4-points.svg"};

}  // namespace

// A filter that changes nothing (Keep Selected by Name finds no symbol
// reference layer) gives every document back as it came.
TEST(SvgCorpus, RunThatChangesNothingGivesTheDocumentBack) {
    for (const char* name : kDocuments) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        const std::string out = dir.file("out.svg");
        auto r = runPlughost({"run", "--filter", "Keep Selected by Name", "--in", fixture(name), "--out", out,
                              "--no-preferences"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(canonicalFile(out), canonicalFile(fixture(name)));
        // Nothing of the document was left out: the linked picture (which
        // does not exist, and was never looked for) included.
        const std::string text = testsupport::readFile(out);
        for (const char* kept : {"xlink:href=\"luftbild-seewalde.jpg\"", "<sodipodi:namedview", "<dc:title>",
                                 "<!-- digitised from the 1:5000 sheet -->", "clip-path=\"url(#blattrand)\"",
                                 "font-family:'DejaVu Serif'", "gis:source=\"ATKIS\"", "<use xlink:href=\"#marktplatz\""})
            EXPECT_NE(text.find(kept), std::string::npos) << kept;
    }
}

// Moving one path by 10 mm (the test plug-in's millimetre fields) changes
// that element and nothing else, and the path moves 10 mm in the file:
// 10 user units on the millimetre page, 28.3465 on the point page.
TEST(SvgCorpus, MovingOnePathChangesOnlyItAndMeasuresInMillimetres) {
    const struct {
        const char* name;
        double unitsFor10mm;
    } cases[] = {{"corpus/a4-millimetres.svg", 10.0}, {"corpus/a4-points.svg", 10.0 * 72 / 25.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string out = dir.file("out.svg");
        testsupport::writeFile(dir.file("move.json"),
                               R"({"dialogs": [{"dialog": "TestPlugin Plug-in Dialog",)"
                               R"( "actions": [{"set": 4, "value": "10"}, {"set": 6, "value": "0"}, {"press": 1}]}]})");
        auto r = runPlughost({"run", "--filter", "Move Selection", "--in", fixture(c.name), "--out", out, "--plugins",
                              e2e::testPluginsDir(), "--no-preferences", "--select", "name:Seewalder See", "--dialogs",
                              dir.file("move.json")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(canonicalFile(out, {"see"}), canonicalFile(fixture(c.name), {"see"}));

        pugi::xml_document before, after;
        ASSERT_TRUE(before.load_file(fixture(c.name).c_str()));
        ASSERT_TRUE(after.load_file(out.c_str()));
        pugi::xml_node was = byId(before, "see"), is = byId(after, "see");
        ASSERT_TRUE(is);
        // Its id, label, style (the gradient fill) and the attributes of
        // other programs stay; its path is new; it is the selection.
        for (const char* a : {"inkscape:label", "style", "gis:source"})
            EXPECT_STREQ(is.attribute(a).value(), was.attribute(a).value()) << a;
        EXPECT_FALSE(is.attribute("sodipodi:nodetypes")) << "node types of the old path would no longer fit";
        EXPECT_STREQ(is.attribute("data-selected").value(), "true");
        auto [x0, y0] = firstPoint(was.attribute("d").value());
        auto [x1, y1] = firstPoint(is.attribute("d").value());
        EXPECT_NEAR(x1 - x0, c.unitsFor10mm, 1e-4);
        EXPECT_NEAR(y1 - y0, 0.0, 1e-4);
        EXPECT_STREQ(after.document_element().attribute("width").value(),
                     before.document_element().attribute("width").value());
        EXPECT_STREQ(after.document_element().attribute("viewBox").value(),
                     before.document_element().attribute("viewBox").value());
    }
}
