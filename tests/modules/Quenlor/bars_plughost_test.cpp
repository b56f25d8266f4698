// Single bars, squares and rectangles end to end through plughost: each kind
// drawn from a placed statistic file with its exact message-log entry and a
// picture that rsvg-convert renders, the example, and a batch that draws the
// three kinds and exports the table from their markers.
#include "diagram_run_checks.hpp"
#include "dialog_test_support.hpp"
#include "export_check.hpp"

#include "support.hpp"
#include "text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quenlortest;
using testsupport::TempDir;
using testsupport::contains;

struct BarKind {
    const char* type;
    const char* sizes;  // main dialog: size factor and root
    const char* entry;
    std::size_t groups;  // diagrams, and the legend of bars and squares
    bool legend;
};
// Bars and rectangles linear, squares by area; totals from 16 to 81.
const BarKind kKinds[] = {
    {"Stabdiagramm", R"({"set": 7, "value": "0.5"}, {"set": 8, "value": "1"})",
     "[message log] VRO: Einzelstaebe\n    Anzahl Diagramme: 6\n    Anzahl Flaechen: 48\n", 7, true},
    {"Quadrate", R"({"set": 7, "value": "2"})",
     "[message log] VRO: Quadrate\n    Anzahl Diagramme: 6\n    Anzahl Flaechen: 48\n", 7, true},
    {"Rechtecke mit unabh. Seiten", R"({"set": 7, "value": "0.3"}, {"set": 8, "value": "1"})",
     "[message log] VRO: Rechtecke\n    Anzahl Diagramme: 6\n    Anzahl Flaechen: 42\n", 6, false},
};

TEST(BarsPlughost, EachKindWithItsEntryAndAPicture) {
    for (const BarKind& c : kKinds) {
        SCOPED_TRACE(c.type);
        TempDir dir;
        const auto run = RunOnDiagramPage(dir, kEightValues, Script(MainDialog(c.type, c.sizes)));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(contains(run.out, c.entry)) << run.out;
        EXPECT_FALSE(contains(run.out, "dialog 1605")) << "no notice: " << run.out;

        ExpectDiagramLayerAndPicture(dir.file("out.svg"), dir.file("out.png"), c.groups, c.legend);
    }
}

// The example: the land use of the example data as single bars on the
// example map.
TEST(BarsPlughost, TheExampleDrawsTheLandUseAsBars) {
    TempDir dir;
    const auto run = testsupport::runPlughost(WithPlugins(
        {"run", "--filter", "Quenlor:Diagrams", "--in", EXAMPLES_DIR "/map.svg", "--out", dir.file("out.svg"),
         "--place", kFormat + "=" EXAMPLES_DIR "/statistic-data.vro", "--dialogs", EXAMPLES_DIR "/bar-diagrams.json"}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "[message log] VRO: Einzelstaebe\n    Anzahl Diagramme: 8\n    Anzahl Flaechen: 24\n"))
        << run.out;
}

// One host run: place, draw the three kinds, select everything, export. The
// markers of unmoved diagrams give the file's coordinates back within float
// rounding.
TEST(BarsPlughost, ABatchDrawsTheKindsAndExportsTheCoordinates) {
    TempDir dir;
    testsupport::writeFile(dir.file("F.vro"), kEightValues);
    std::string steps = R"({"open": ")" + kDiagramPage + R"("}, {"place": {"format": ")" + kFormat +
                        R"(", "file": "F.vro"}})";
    for (const BarKind& c : kKinds)
        steps += R"(, {"filter": "Quenlor:Diagrams", "dialogs": [)" + MainDialog(c.type, c.sizes) + "]}";
    steps += R"(, {"select": "all"}, {"export": {"format": ")" + kFormat +
             R"(", "file": "out.vro"}})";
    testsupport::writeFile(dir.file("batch.json"), R"({"steps": [)" + steps + "]}");
    const auto run = testsupport::runPlughost(WithPlugins({"batch", dir.file("batch.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "[7]     Von: 6 Ortspositionen wurden\n[7]     18 Orte aus dem Dokument entnommen\n"))
        << run.out;

    ExpectCoordinatesBack(kEightValues, testsupport::readFile(dir.file("out.vro")), 6);
}

}  // namespace
