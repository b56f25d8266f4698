// Bar rows end to end through plughost: each kind drawn from a placed
// statistic file with its exact message-log entry and a picture that
// rsvg-convert renders, and a batch that draws both kinds, centred and
// trimmed, and exports the table from their markers.
#include "dialog_test_support.hpp"
#include "diagram_run_checks.hpp"
#include "export_check.hpp"

#include "support.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quenlortest;
using testsupport::TempDir;

// Linear bars of 0.5 mm per value, then the kind's own dialog.
std::string BarRowEntries(const std::string& type, const std::string& subDialog, const std::string& actions) {
    return MainDialog(type, R"({"set": 7, "value": "0.5"}, {"set": 8, "value": "1"})") + ", " +
           Entry(subDialog, actions);
}

const char* const kSubdivided = "Stabreihen, unterteilte Stäbe";
const char* const kWhole = "Stabreihen, ganze Stäbe";
// Centred rows, and whole bars cut every 5 mm.
const std::string kCentred = R"({"pick": 40, "text": "mitte"})";
const std::string kTrimmed = kCentred + R"(, {"check": 10651, "on": true}, {"set": 65, "value": "5"})";

TEST(BarRowsPlughost, EachKindWithItsEntryAndAPicture) {
    struct Case {
        const char* type;
        const char* dialog;
        std::string actions;
        const char* entry;
    };
    const Case cases[] = {
        {kSubdivided, "UnterteilteStaebe Dialog", kCentred,
         "[message log] VRO: Stabreihen, unterteilt\n    Anzahl Diagramme: 6\n    Anzahl Staebe: 24\n"
         "    Anzahl Flaechen: 48\n"},
        {kWhole, "Stabreihen Dialog", kTrimmed,
         "[message log] VRO: Stabreihen, ungeteilt\n    Anzahl Diagramme: 6\n    Anzahl Staebe: 24\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TempDir dir;
        const auto run = RunOnDiagramPage(dir, kEightValues, Script(BarRowEntries(c.type, c.dialog, c.actions)));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(Contains(run.out, c.entry)) << run.out;

        ExpectDiagramLayerAndPicture(dir.file("out.svg"), dir.file("out.png"), 7);  // six diagrams and the legend
    }
}

// One host run: place, draw both kinds (centred; whole bars trimmed, which
// moves the rest of a row), select everything, export. The markers lie on
// the locations, so the unmoved diagrams give the file's coordinates back
// within float rounding.
TEST(BarRowsPlughost, ABatchDrawsBothKindsAndExportsTheCoordinates) {
    TempDir dir;
    testsupport::writeFile(dir.file("F.vro"), kEightValues);
    std::string steps = R"({"open": ")" + kDiagramPage + R"("}, {"place": {"format": ")" + kFormat +
                        R"(", "file": "F.vro"}})";
    steps += R"(, {"filter": "Quenlor:Diagrams", "dialogs": [)" +
             BarRowEntries(kSubdivided, "UnterteilteStaebe Dialog", kCentred) + "]}";
    steps += R"(, {"filter": "Quenlor:Diagrams", "dialogs": [)" + BarRowEntries(kWhole, "Stabreihen Dialog", kTrimmed) +
             "]}";
    steps += R"(, {"select": "all"}, {"export": {"format": ")" + kFormat + R"(", "file": "out.vro"}})";
    testsupport::writeFile(dir.file("batch.json"), R"({"steps": [)" + steps + "]}");
    const auto run = testsupport::runPlughost(WithPlugins({"batch", dir.file("batch.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "Von: 6 Ortspositionen wurden\n[6]     12 Orte aus dem Dokument entnommen\n"))
        << run.out;

    ExpectCoordinatesBack(kEightValues, testsupport::readFile(dir.file("out.vro")), 6);
}

// The example script on the example map: the land use's three bars per
// place, the tallest ones cut into pieces of 15 mm.
TEST(BarRowsPlughost, TheExampleOnTheExampleMap) {
    TempDir dir;
    const auto run = testsupport::runPlughost(WithPlugins(
        {"run", "--filter", "Quenlor:Diagrams", "--in", EXAMPLES_DIR "/map.svg", "--out", dir.file("out.svg"),
         "--place", kFormat + "=" EXAMPLES_DIR "/statistic-data.vro", "--dialogs", EXAMPLES_DIR "/bar-rows.json"}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "[message log] VRO: Stabreihen, ungeteilt\n    Anzahl Diagramme: 8\n"
                                  "    Anzahl Staebe: 24\n"))
        << run.out;
    std::string error;
    const auto saved = host::readSvgFile(dir.file("out.svg"), error);
    ASSERT_TRUE(saved) << error;
    const host::Layer* layer = saved->layerByTitle("VRO diagrams");
    ASSERT_NE(layer, nullptr);
    // Tannfeld's field (655 ha, 26.2 mm): a bar group of two fills and two outlines.
    bool cut = false;
    for (const auto& diagram : layer->root->children)
        if (diagram->name.rfind("Tannfeld:", 0) == 0)
            for (const auto& bar : diagram->children)
                cut = cut || (bar->name == "Stab1::   655" && bar->children.size() == 4u);
    EXPECT_TRUE(cut);
}

}  // namespace
