// Scaled and class symbols end to end through plughost: each kind drawn
// from a placed statistic file with its exact entry and a picture that
// rsvg-convert renders, the popup's trailing empty entry refused with the
// error box, and a batch that draws both kinds and exports the table.
#include "diagram_run_checks.hpp"
#include "dialog_test_support.hpp"
#include "export_check.hpp"

#include "support.hpp"
#include "text.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace quenlortest;
using testsupport::TempDir;
using testsupport::contains;

// Type 10 at 1 mm x the square root of the total with the symbol "Quadrat";
// type 12 at "VRO_Factor" 1 with the class values 1 to 3.
const std::string kScaled = MainDialog("Skalierung von Symbolen", R"({"set": 7, "value": "1"})") + ", " +
                            Entry("Figur Dialog", R"({"pick": 10652, "text": "Quadrat"}, {"press": 140})");
const std::string kSymbolClasses = MainDialog("Klassendarstellung durch Symbole", R"({"set": 7, "value": "1"})");

TEST(SymbolDiagramsPlughost, EachKindWithItsEntryAndAPicture) {
    struct Case {
        const char* what;
        const std::string& data;
        const std::string& dialogs;
    };
    const Case cases[] = {{"scaled", kEightValues, kScaled}, {"classes", kClassValues, kSymbolClasses}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto run = RunOnDiagramPage(dir, c.data, Script(c.dialogs));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(contains(run.out, "[message log] VRO: Skalierte Symbole\n    Anzahl Diagramme: 6\n")) << run.out;

        std::string error;
        const auto saved = host::readSvgFile(dir.file("out.svg"), error);
        ASSERT_TRUE(saved) << error;
        const host::Layer* layer = saved->layerByTitle("VRO diagrams");
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->root->children.size(), 6u) << "six diagrams, no legend";
        for (const auto& group : layer->root->children) {
            // The label, the copy, the marker.
            ASSERT_EQ(group->children.size(), 3u) << group->name;
            EXPECT_EQ(group->children.front()->type, kTextFrameArt);
            EXPECT_EQ(group->children[1]->type, kPathArt);
            EXPECT_EQ(group->children.back()->name.substr(0, 2), "*&");
        }

        const auto picture = testsupport::runProgram("rsvg-convert", {dir.file("out.svg"), "-o", dir.file("out.png")});
        EXPECT_EQ(picture.status, 0) << picture.err;
        EXPECT_GT(fs::file_size(dir.file("out.png")), 1000u);
    }
}

// The example scripts on the example map: the circle "Symbol 1" at all
// eight municipalities, and the class symbols at the six with a class.
TEST(SymbolDiagramsPlughost, TheExampleScriptsOnTheExampleMap) {
    struct Case {
        const char* data;
        const char* script;
        const char* entry;
    };
    const Case cases[] = {
        {"statistic-data.vro", "scaled-symbols.json", "[message log] VRO: Skalierte Symbole\n    Anzahl Diagramme: 8\n"},
        {"area-classes.vro", "class-symbols.json", "[message log] VRO: Skalierte Symbole\n    Anzahl Diagramme: 6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        const auto run = testsupport::runPlughost(WithPlugins(
            {"run", "--filter", "Quenlor:Diagrams", "--in", EXAMPLES_DIR "/map.svg", "--out", dir.file("out.svg"),
             "--place", kFormat + "=" + EXAMPLES_DIR + "/" + c.data, "--dialogs",
             std::string(EXAMPLES_DIR) + "/" + c.script}));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(contains(run.out, c.entry)) << run.out;
        EXPECT_FALSE(contains(run.out, "[dialog script]")) << run.out;
    }
}

// The popup's trailing empty entry stands for the position after the last
// symbol: the run is refused with the error box and writes no entry.
TEST(SymbolDiagramsPlughost, ThePopupsEmptyEntryIsRefusedWithTheErrorBox) {
    TempDir dir;
    const auto run = RunOnDiagramPage(dir, kEightValues,
                                      Script(MainDialog("Skalierung von Symbolen") + ", " +
                                             Entry("Figur Dialog", R"({"pick": 10652, "position": 3}, {"press": 140})")));
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(contains(run.out, "[error box] Error Dialog -> 1\n"
                                  "    2: The filter cannot complete because of an unknown error.\n    3: VSym\n"))
        << run.out;
    EXPECT_FALSE(contains(run.out, "VRO: Skalierte Symbole")) << run.out;
}

// One host run: place, draw both kinds, select everything, export. The
// markers of unmoved diagrams give the file's coordinates back within float
// rounding.
TEST(SymbolDiagramsPlughost, ABatchDrawsBothKindsAndExportsTheCoordinates) {
    TempDir dir;
    testsupport::writeFile(dir.file("F.vro"), kClassValues);
    const std::string steps = R"({"open": ")" + kDiagramPage + R"("}, {"place": {"format": ")" + kFormat +
                              R"(", "file": "F.vro"}}, {"filter": "Quenlor:Diagrams", "dialogs": [)" + kScaled +
                              R"(]}, {"filter": "Quenlor:Diagrams", "dialogs": [)" + kSymbolClasses +
                              R"(]}, {"select": "all"}, {"export": {"format": ")" + kFormat +
                              R"(", "file": "out.vro"}})";
    testsupport::writeFile(dir.file("batch.json"), R"({"steps": [)" + steps + "]}");
    const auto run = testsupport::runPlughost(WithPlugins({"batch", dir.file("batch.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Two markers per location, one of each kind.
    EXPECT_TRUE(contains(run.out, "[6]     Von: 6 Ortspositionen wurden\n[6]     12 Orte aus dem Dokument entnommen\n"))
        << run.out;

    ExpectCoordinatesBack(kClassValues, testsupport::readFile(dir.file("out.vro")), 6);
}

}  // namespace
