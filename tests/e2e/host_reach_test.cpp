// What the host hands the modules: a path too long for them is never handed
// to one (it stays as read, and the reader says so once), and art that is
// locked or hidden, itself or through its layer or a group around it, is
// never selected by a module. Checked through plughost with the real
// modules, on the saved file's text and marks.
#include "e2e_support.hpp"
#include "text.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

using testsupport::runPlughost;
using testsupport::TempDir;

namespace {

using testsupport::contains;

std::string fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// A path element of `points` anchors zigzagging between y and y + 10 from
// x0 to x1.
std::string zigzag(const std::string& id, size_t points, double x0, double x1, double y) {
    std::string d = "M" + fixed(x0) + " " + fixed(y);
    for (size_t i = 1; i < points; ++i)
        d += " L" + fixed(x0 + (x1 - x0) * static_cast<double>(i) / static_cast<double>(points - 1)) + " " +
             fixed(i % 2 ? y + 10 : y);
    return "<path id=\"" + id + "\" d=\"" + d + "\" style=\"fill:none;stroke:#000000\"/>";
}

// Targets and cutters on two layers, the areas on a third: "zickzack" holds
// 40,001 segments (more than a module can take), "saege" 20,000 crossed
// 20,000 times by the level cutter, so that the unsplit result would hold
// 40,000; "road" and "road2" meet end to end and the river crosses "road".
struct LongPathMap {
    std::string zickzack = zigzag("zickzack", 40001, 0, 400, 300);
    std::string text;
    LongPathMap() {
        text = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="500" height="500">
<g inkscape:groupmode="layer" inkscape:label="Flaechen"><path id="gebiet" d="M20 20 L480 20 L480 480 L20 480 Z" style="fill:none;stroke:#000000"/></g>
<g inkscape:groupmode="layer" inkscape:label="Strassen">
)" + zickzack + "\n" + zigzag("saege", 20000, 0, 400, 400) + R"(
<path id="road" d="M100 100 L300 100" style="fill:none;stroke:#000000"/>
<path id="road2" d="M300 100 L400 100" style="fill:none;stroke:#000000"/>
</g>
<g inkscape:groupmode="layer" inkscape:label="Fluss">
<path id="river" d="M200 50 L200 150" style="fill:none;stroke:#0000ff"/>
<path id="level" d="M-10 405 L410 405" style="fill:none;stroke:#0000ff"/>
</g>
</svg>
)";
    }
};

struct ModuleRun {
    testsupport::ProcessResult process;
    std::string saved;
};

ModuleRun runOn(const TempDir& dir, const std::string& input, const std::string& filter, const std::string& actions,
          const std::vector<std::string>& selection) {
    testsupport::writeFile(dir.file("in.svg"), input);
    testsupport::writeFile(dir.file("dialogs.json"),
                           R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)" + actions + "]}]}");
    std::vector<std::string> args = {"run", "--filter", filter, "--in", dir.file("in.svg"), "--out",
                                     dir.file("out.svg"), "--dialogs", dir.file("dialogs.json"), "--plugins",
                                     testsupport::pluginsDir(), "--no-preferences", "--select", "none"};
    for (const std::string& s : selection) args.insert(args.end(), {"--select", s});
    ModuleRun run{runPlughost(args), {}};
    if (testsupport::fileExists(dir.file("out.svg"))) run.saved = testsupport::readFile(dir.file("out.svg"));
    return run;
}

// Path elements of the saved file with this id or name (pieces of a cut
// path keep its name).
size_t pieces(const std::string& svg, const std::string& id) {
    pugi::xml_document doc;
    if (!doc.load_string(svg.c_str())) return 0;
    size_t n = 0;
    for (const pugi::xpath_node& p : doc.select_nodes("//*[local-name()='path']")) {
        const std::string pid = p.node().attribute("id").value();
        const std::string name = p.node().attribute("data-name").value();
        n += pid == id || name == id;
    }
    return n;
}

TEST(HostReach, APathTooLongForTheModulesIsNeverHandedToOne) {
    const LongPathMap map;
    const std::string warning = "path \"zickzack\" has 40,001 segments, more than a module can take (32,767): it is "
                                "kept as read and no module is handed it\n";
    const std::vector<std::string> roads = {"name:road", "name:road2", "name:zickzack", "name:river"};
    struct Case {
        const char* filter;
        std::string actions;
        std::vector<std::string> selection;
        std::string entry;  // the module's message-log entry, whole
    };
    const Case cases[] = {
        {"Intersection by linear Path Objects", R"({"pick":8,"text":"Fluss"},{"check":7,"on":true},{"press":1})",
         roads, "[message log] Intersection by linear Path Objects\n    Anzahl Schnittpunkte: 1\n"},
        {"Connect Paths", R"({"check":7,"on":false},{"press":1})", roads,
         "[message log] Skarven\n    Anzahl verbundener Paths: 1\n"},
        {"Snap Points", R"({"set":4,"value":"0.5"},{"press":1})", roads, "[message log] Dellmor\n"},
        // Every path inside the area but the long one: road, road2, saege,
        // river, level; the entry counts them minus one.
        {"Select Inside Areas",
         R"({"pick":8,"text":"Flaechen"},{"pick":9,"text":"mindestens mit einem Punkt"},{"press":1})",
         {"name:gebiet"}, "[message log] Ostrevel\n    Anzahl selektierter Path - Objekte: 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        TempDir dir;
        const ModuleRun run = runOn(dir, map.text, c.filter, c.actions, c.selection);
        ASSERT_EQ(run.process.status, 0) << run.process.out << run.process.err;
        EXPECT_TRUE(contains(run.process.err, warning)) << run.process.err;
        EXPECT_TRUE(contains(run.process.out, c.entry)) << run.process.out;
        EXPECT_FALSE(contains(run.process.out + run.process.err, "INDX")) << run.process.out;
        EXPECT_FALSE(contains(run.process.out, "Plug-in Error")) << run.process.out;
        // The long path's element is written back byte for byte.
        EXPECT_TRUE(contains(run.saved, map.zickzack));
    }
    // What the modules did to the small paths beside it.
    TempDir dir;
    const ModuleRun cut = runOn(dir, map.text, "Intersection by linear Path Objects",
                          R"({"pick":8,"text":"Fluss"},{"check":7,"on":true},{"press":1})", roads);
    EXPECT_EQ(pieces(cut.saved, "road"), 2u);
    EXPECT_EQ(pieces(cut.saved, "zickzack"), 1u);
}

// Without splitting, a target whose crossings would take it past a path's
// limit stays as it is and the log names it; the other target gets its anchor.
TEST(HostReach, ATargetWhoseResultWouldBeTooLongStaysAndIsNamed) {
    const LongPathMap map;
    TempDir dir;
    const ModuleRun run = runOn(dir, map.text, "Intersection by linear Path Objects",
                          R"({"pick":8,"text":"Fluss"},{"check":7,"on":false},{"press":1})",
                          {"name:saege", "name:level", "name:road", "name:river"});
    ASSERT_EQ(run.process.status, 0) << run.process.out << run.process.err;
    EXPECT_TRUE(contains(run.process.out, "[message log] Intersection by linear Path Objects\n"
                                          "    Anzahl Schnittpunkte: 1\n"
                                          "    unveraendert, mehr als 32767 Segmente: saege\n"))
        << run.process.out;
    const std::string saege = zigzag("saege", 20000, 0, 400, 400);
    const size_t at = map.text.find(saege);
    ASSERT_NE(at, std::string::npos);
    // Its path data is written back as read.
    const std::string d = saege.substr(saege.find(" d=\""), saege.find("\" style") - saege.find(" d=\""));
    EXPECT_TRUE(contains(run.saved, d));
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_string(run.saved.c_str()));
    const pugi::xml_node road = saved.find_node([](const pugi::xml_node& n) {
        return std::string(n.name()) == "path" && (std::string(n.attribute("id").value()) == "road" ||
                                                   std::string(n.attribute("data-name").value()) == "road");
    });
    ASSERT_TRUE(road);
    EXPECT_EQ(std::string(road.attribute("d").value()).find(" L200"), std::string(road.attribute("d").value()).find(" L"))
        << road.attribute("d").value();
}

// ---- locked and hidden art ---------------------------------------------

// A generated map for "Select Inside Areas": an area over everything on the
// layer "Gemeinden", and layers of paths and groups (nested up to two
// deep), each layer, group and path locked, hidden or open at random, some
// open paths marked selected in the file. The oracle counts a path selectable
// when neither it, nor a group around it, nor its layer is locked or hidden.
struct LockedMap {
    std::string text;
    std::set<std::string> selectable;

    explicit LockedMap(unsigned seed) {
        std::mt19937 random(seed);
        auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
        int next = 0;
        auto flags = [&](bool& blocked, int lockPercent, int hidePercent) {
            std::string f;
            if (chance(lockPercent)) f += R"( sodipodi:insensitive="true")", blocked = true;
            if (chance(hidePercent)) f += R"( style="display:none")", blocked = true;
            return f;
        };
        std::function<std::string(int, bool)> item = [&](int depth, bool blocked) -> std::string {
            if (depth < 2 && chance(30)) {
                bool inner = blocked;
                std::string g = "<g id=\"g" + std::to_string(next++) + "\"" + flags(inner, 20, 15) + ">";
                const int members = 1 + static_cast<int>(random() % 4);
                for (int m = 0; m < members; ++m) g += item(depth + 1, inner);
                return g + "</g>";
            }
            bool own = blocked;
            const std::string id = "p" + std::to_string(next++);
            const double x = 40 + static_cast<double>(random() % 900), y = 40 + static_cast<double>(random() % 900);
            std::string p = "<path id=\"" + id + "\" d=\"M" + fixed(x) + " " + fixed(y) + " L" + fixed(x + 5) + " " +
                            fixed(y + 3) + "\"" + flags(own, 15, 10);
            // Some open paths come selected (a mark on locked or hidden art
            // would be written back as read, and read as no selection).
            if (!own && chance(20)) p += R"( data-selected="true")";
            p += "/>";
            if (!own) selectable.insert(id);
            return p;
        };
        text = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="1000" height="1000">
<g inkscape:groupmode="layer" inkscape:label="Gemeinden"><path id="gebiet" d="M10 10 L990 10 L990 990 L10 990 Z"/></g>
)";
        // The hand cases first: a locked layer, a hidden layer, a locked
        // group and a hidden group on an open layer, a locked and a hidden
        // path beside an open one.
        const char* const hand[] = {
            R"(<g inkscape:groupmode="layer" inkscape:label="Gesperrt" sodipodi:insensitive="true"><path id="h1" d="M100 100 L120 120"/></g>)",
            R"(<g inkscape:groupmode="layer" inkscape:label="Versteckt" style="display:none"><path id="h2" d="M100 100 L120 120"/></g>)",
            R"(<g inkscape:groupmode="layer" inkscape:label="Offen"><g id="h3" sodipodi:insensitive="true"><path id="h4" d="M100 100 L120 120"/></g><g id="h5" style="display:none"><path id="h6" d="M100 100 L120 120"/></g><path id="h7" sodipodi:insensitive="true" d="M100 100 L120 120"/><path id="h8" style="display:none" d="M100 100 L120 120"/><path id="h9" d="M100 100 L120 120"/></g>)",
        };
        for (const char* h : hand) text += std::string(h) + "\n";
        selectable.insert("h9");
        const int layers = 2 + static_cast<int>(random() % 4);
        for (int l = 0; l < layers; ++l) {
            bool blocked = false;
            std::string g = "<g inkscape:groupmode=\"layer\" inkscape:label=\"Ebene " + std::to_string(l) + "\"" +
                            flags(blocked, 25, 25) + ">";
            const int items = 3 + static_cast<int>(random() % 12);
            for (int i = 0; i < items; ++i) g += item(0, blocked);
            text += g + "</g>\n";
        }
        text += "</svg>\n";
    }
};

// The paths the saved file marks selected (by their own mark or a group's
// around them), the areas' layer left out.
std::set<std::string> markedPaths(const std::string& svg) {
    std::set<std::string> marked;
    pugi::xml_document doc;
    if (!doc.load_string(svg.c_str())) return marked;
    for (const pugi::xpath_node& p : doc.select_nodes("//*[local-name()='path']")) {
        bool selected = false, areas = false;
        for (pugi::xml_node n = p.node(); n; n = n.parent()) {
            if (std::string(n.attribute("inkscape:groupmode").value()) == "layer") {
                areas = std::string(n.attribute("inkscape:label").value()) == "Gemeinden";
                break;
            }
            selected = selected || std::string(n.attribute("data-selected").value()) == "true";
        }
        if (selected && !areas) marked.insert(p.node().attribute("id").value());
    }
    return marked;
}

TEST(HostReach, ModulesNeverSelectLockedOrHiddenArt) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const LockedMap map(seed);
        TempDir dir;
        const ModuleRun run = runOn(dir, map.text, "Select Inside Areas",
                              R"({"pick":8,"text":"Gemeinden"},{"pick":9,"text":"mindestens mit einem Punkt"},{"press":1})",
                              {"name:gebiet"});
        ASSERT_EQ(run.process.status, 0) << run.process.out << run.process.err;
        EXPECT_EQ(markedPaths(run.saved), map.selectable);
        EXPECT_TRUE(contains(run.process.out, "[message log] Ostrevel\n    Anzahl selektierter Path - Objekte: " +
                                                  std::to_string(static_cast<int>(map.selectable.size()) - 1) + "\n"))
            << run.process.out;
    }
}

}  // namespace
