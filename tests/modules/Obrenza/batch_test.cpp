// The map-fitting palette end to end: plughost loads the module from its
// shared object and runs whole workflows with `plughost batch`, the lists
// living across the palette's presses in one host run. The fixture holds
// reference lines, the same lines of the map shifted by (1.5, -1) points
// (below the greatest vector length of 1 mm) and a work area; the marks,
// message lines, message-log entries and moved anchors are checked, then the
// refusals: a saved copy opened again (in the batch and in a new run) has no
// lists, active nodes that find none, five circles read back as two nodes,
// two work areas and a five-anchor one.
#include "support.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct BatchFolder {
    testsupport::TempDir dir;
    BatchFolder() {
        for (const char* name : {"fitting.svg", "marks.svg"})
            fs::copy_file(std::string(FIXTURE_DIR) + "/" + name, dir.file(name));
    }
    testsupport::ProcessResult Run(const std::string& script) {
        testsupport::writeFile(dir.file("batch.json"), script);
        return testsupport::runPlughost(
            {"batch", dir.file("batch.json"), "--plugins", testsupport::pluginsDir(), "--no-preferences"});
    }
    std::unique_ptr<host::Document> Read(const std::string& name) const {
        std::string error;
        auto doc = host::readSvgFile(dir.file(name), error);
        EXPECT_TRUE(doc) << error;
        return doc;
    }
};

const host::Art* Named(const host::Document& doc, const std::string& name) {
    const host::Art* found = nullptr;
    doc.walk([&](host::Art* art) {
        if (art->name == name && found == nullptr) found = art;
    });
    return found;
}

using testsupport::contains;

// The lines of a message-log entry "Einpassung" as a step prints them.
std::string LogEntry(int step, const std::vector<std::string>& lines) {
    std::string text = "[" + std::to_string(step) + "] [message log] Einpassung\n";
    for (const std::string& line : lines) text += "[" + std::to_string(step) + "]     " + line + "\n";
    return text;
}

std::string MessageLine(int step, const std::string& text) {
    return "[" + std::to_string(step) + "]     33: " + text + "\n";
}

// The fixture with one selection mark, on the locked line "Karte 1": the
// host reads it with nothing selected, so fitting moves nothing and says
// so; the line stays.
TEST(MapFittingBatch, AMarkOnALockedLineSelectsNothingToFit) {
    BatchFolder b;
    std::string map = testsupport::readFile(b.dir.file("fitting.svg"));
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{R"(data-name="Karte 1")",
                                              R"(data-name="Karte 1" sodipodi:insensitive="true" data-selected="true")"},
          {"xmlns:inkscape=", R"(xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" xmlns:inkscape=)"}}) {
        const std::size_t at = map.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        map.replace(at, from.size(), to);
    }
    testsupport::writeFile(b.dir.file("locked.svg"), map);
    const testsupport::ProcessResult run = b.Run(R"({"steps": [
        {"open": "locked.svg"},
        {"palette": "Obrenza Dialog", "actions": [{"press": 7}]},
        {"save": "after.svg"}
    ]})");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_TRUE(contains(run.out, MessageLine(2, "Bewegte Elemente: 0 und Punkte: 0"))) << run.out;
    EXPECT_TRUE(contains(run.out, LogEntry(2, {"Anzahl Vektoren: 0", "Bewegte Elemente: 0 und Punkte: 0"}))) << run.out;
    auto after = b.Read("after.svg");
    ASSERT_TRUE(after);
    const host::Art* line = Named(*after, "Karte 1");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->segments.at(0).anchor.x, 101.5f);
    EXPECT_EQ(line->segments.at(0).anchor.y, 99.0f);
    EXPECT_TRUE(line->attrs & kArtLocked);
    EXPECT_FALSE(line->attrs & kArtSelected);
}

TEST(MapFittingBatch, ReferenceNodesActiveNodesRereadVectorsFitSave) {
    BatchFolder b;
    const testsupport::ProcessResult run = b.Run(R"({"steps": [
        {"open": "fitting.svg"},
        {"select": ["none", "layer:Referenz"]},
        {"palette": "Obrenza Dialog", "actions": [
            {"press": 3},
            {"select": ["none", "layer:Karte"]},
            {"press": 4},
            {"select": ["none", "layer:MARKIERUNG Ref.-Knoten", "layer:MARKIERUNG Akt.-Knoten"]},
            {"press": 5},
            {"select": "none"},
            {"press": 6},
            {"select": ["none", "layer:Karte", "name:Rahmen"]},
            {"press": 7}]},
        {"save": "fitted.svg"},
        {"open": "fitted.svg"},
        {"palette": "Obrenza Dialog", "actions": [{"press": 6}]}
    ]})");
    ASSERT_EQ(run.status, 0) << run.err << run.out;

    // Each press's message line and its log entry.
    for (const std::string& expected :
         {MessageLine(3, "Anzahl Referenzknoten: 2"), LogEntry(3, {"Anzahl Referenzknoten: 2"}),
          MessageLine(3, "Anzahl Knoten zum Einpassen: 2"), LogEntry(3, {"Anzahl Knoten zum Einpassen: 2"}),
          MessageLine(3, "Referenzknoten: 2, Einpassknoten: 2"),
          LogEntry(3, {"Anzahl Referenzknoten: 2", "Anzahl Knoten zum Einpassen: 2"}),
          MessageLine(3, "Anzahl Vektoren: 2"),
          LogEntry(3, {"Anzahl Referenzknoten: 2", "Anzahl Knoten zum Einpassen: 2", "Anzahl Vektoren: 2"}),
          MessageLine(3, "Bewegte Elemente: 4 und Punkte: 6"),
          LogEntry(3, {"Anzahl Vektoren: 2", "Bewegte Elemente: 4 und Punkte: 6"}),
          // The saved copy, opened again: its entries name no list of this run.
          MessageLine(6, "Weder Ref.- noch Einpassknoten gespeichert!"),
          LogEntry(6, {"Anzahl Referenzknoten: 0", "Anzahl Knoten zum Einpassen: 0", "Anzahl Vektoren: 0"})})
        EXPECT_TRUE(contains(run.out, expected)) << expected << "\n" << run.out;

    auto fitted = b.Read("fitted.svg");
    ASSERT_TRUE(fitted);
    // The marks: two node marks of each kind (groups of two circles), two vector lines.
    for (const char* title : {"MARKIERUNG Ref.-Knoten", "MARKIERUNG Akt.-Knoten"}) {
        const host::Layer* layer = fitted->layerByTitle(title);
        ASSERT_NE(layer, nullptr) << title;
        ASSERT_EQ(layer->root->children.size(), 2u) << title;
        for (const auto& mark : layer->root->children) EXPECT_EQ(mark->children.size(), 2u) << title;
    }
    ASSERT_NE(fitted->layerByTitle("MARKIERUNG Vector"), nullptr);
    EXPECT_EQ(fitted->layerByTitle("MARKIERUNG Vector")->root->children.size(), 2u);
    // Anchors inside the work area moved back onto the reference lines; the
    // others, and the reference lines, stayed.
    struct Anchor {
        const char* path;
        std::size_t index;
        float x, y;
    };
    for (const Anchor& a : {Anchor{"Karte 1", 0, 100, 100}, Anchor{"Karte 1", 1, 200, 100},
                            Anchor{"Karte 2", 1, 200, 200}, Anchor{"Karte 3", 0, 200, 200},
                            Anchor{"Karte 3", 1, 301.5f, 199}, Anchor{"Weg", 0, 148.5f, 151},
                            Anchor{"Weg", 1, 250, 300}, Anchor{"Ref 1", 0, 100, 100}}) {
        const host::Art* art = Named(*fitted, a.path);
        ASSERT_NE(art, nullptr) << a.path;
        EXPECT_NEAR(art->segments.at(a.index).anchor.x, a.x, 1e-3) << a.path << " " << a.index;
        EXPECT_NEAR(art->segments.at(a.index).anchor.y, a.y, 1e-3) << a.path << " " << a.index;
    }

    // The saved file in a new host run: no lists either.
    testsupport::writeFile(b.dir.file("vectors.json"),
                           R"({"dialogs": [{"dialog": "Obrenza", "actions": [{"press": 6}]}]})");
    const testsupport::ProcessResult again = testsupport::runPlughost(
        {"palette", "--palette", "Obrenza Dialog", "--in", b.dir.file("fitted.svg"), "--out", b.dir.file("again.svg"),
         "--dialogs", b.dir.file("vectors.json"), "--plugins", testsupport::pluginsDir(), "--no-preferences"});
    ASSERT_EQ(again.status, 0) << again.err << again.out;
    EXPECT_TRUE(contains(again.out, "    33: Weder Ref.- noch Einpassknoten gespeichert!\n")) << again.out;
    EXPECT_TRUE(contains(again.out, "[message log] Einpassung\n    Anzahl Referenzknoten: 0\n"
                                    "    Anzahl Knoten zum Einpassen: 0\n    Anzahl Vektoren: 0\n"))
        << again.out;
}

TEST(MapFittingBatch, MissingNodesFiveCirclesAndBadWorkAreas) {
    BatchFolder b;
    const testsupport::ProcessResult run = b.Run(R"({"steps": [
        {"open": "fitting.svg"},
        {"select": ["none", "layer:Referenz"]},
        {"palette": "Obrenza Dialog", "actions": [
            {"press": 3},
            {"select": "none"},
            {"press": 4},
            {"select": "none"},
            {"press": 6},
            {"select": ["none", "layer:Karte", "name:Rahmen", "name:Zweiter Rahmen"]},
            {"press": 7},
            {"select": ["none", "layer:Karte", "name:Fuenfeck"]},
            {"press": 7}]},
        {"save": "refused.svg"},
        {"open": "marks.svg"},
        {"select": ["none", "layer:MARKIERUNG Ref.-Knoten"]},
        {"palette": "Obrenza Dialog", "actions": [{"press": 5}, {"select": "none"}, {"press": 6}]}
    ]})");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    for (const std::string& expected :
         {MessageLine(3, "Anzahl Knoten zum Einpassen: 0"), LogEntry(3, {"Anzahl Knoten zum Einpassen: 0"}),
          MessageLine(3, "Es sind keine Einpassknoten gespeichert!"),
          LogEntry(3, {"Anzahl Referenzknoten: 2", "Anzahl Knoten zum Einpassen: 0", "Anzahl Vektoren: 0"}),
          MessageLine(3, "2 Arbeitsbereiche!!!"), MessageLine(3, "Der Arbeitsbereich muss ein Rechteck sein!"),
          MessageLine(7, "Referenzknoten: 2, Einpassknoten: 0"),
          LogEntry(7, {"Anzahl Referenzknoten: 2", "Anzahl Knoten zum Einpassen: 0"}),
          MessageLine(7, "Es sind keine Einpassknoten gespeichert!")})
        EXPECT_TRUE(contains(run.out, expected)) << expected << "\n" << run.out;
    // The refused fittings moved and logged nothing: the run's entries are
    // the three presses before them.
    auto refused = b.Read("refused.svg");
    ASSERT_TRUE(refused);
    EXPECT_EQ(host::readMessageLog(*refused->dictionary).size(), 3u);
    EXPECT_FLOAT_EQ(Named(*refused, "Karte 1")->segments[0].anchor.x, 101.5f);
    EXPECT_FLOAT_EQ(Named(*refused, "Weg")->segments[0].anchor.y, 150.0f);
}

}  // namespace
