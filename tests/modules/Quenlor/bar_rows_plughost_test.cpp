// Bar rows end to end through plughost: each kind drawn from a placed
// statistic file with its exact message-log entry and a picture that
// rsvg-convert renders, and a batch that draws both kinds, centred and
// trimmed, and exports the table from their markers.
#include "dialog_test_support.hpp"
#include "diagram_run_checks.hpp"
#include "export_check.hpp"

#include "support.hpp"
#include "text.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quenlortest;
using testsupport::TempDir;
using testsupport::contains;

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
        EXPECT_TRUE(contains(run.out, c.entry)) << run.out;

        ExpectDiagramLayerAndPicture(dir.file("out.svg"), dir.file("out.png"), 7);  // six diagrams and the legend
    }
}

// Ordinary tables: three places of three values, one bar per value, bars
// grouped by two, every threshold 0, at several sizes per value. Bars far
// smaller than the smallest place's total once asked the host for a
// negative outline width, which it refused; every bar is drawn now, its
// outline no thinner than nothing.
TEST(BarRowsPlughost, OrdinaryTablesDrawEveryBar) {
    const std::string tables[] = {
        "Lindenau\t3500000\t5400000\t5\t3\t4\nBirkhain\t3504000\t5400500\t2\t7\t1\n"
        "Kirchbach\t3502000\t5406000\t9\t1\t2\n",
        "Lindenau\t3500000\t5400000\t120\t3\t40\nBirkhain\t3504000\t5400500\t2\t700\t1\n"
        "Kirchbach\t3502000\t5406000\t0.5\t18\t2\n",
        "Lindenau\t3500000\t5400000\t-5\t3\t4\nBirkhain\t3504000\t5400500\t2\t7\t1\n"
        "Kirchbach\t3502000\t5406000\t9\t1\t2\n",
    };
    const std::string grouped = R"({"set": 30, "value": "3"}, {"check": 1038, "on": true}, {"set": 35, "value": "2"}, )"
                                R"({"set": 25, "value": "0"})";
    struct Kind {
        const char* type;
        const char* dialog;
        std::string actions;
        const char* entry;
    };
    const Kind kinds[] = {
        {kSubdivided, "UnterteilteStaebe Dialog",
         grouped + R"(, {"set": 31, "value": "1"}, {"set": 26, "value": "0"}, {"set": 27, "value": "0"})",
         "[message log] VRO: Stabreihen, unterteilt\n    Anzahl Diagramme: 3\n    Anzahl Staebe: 9\n"
         "    Anzahl Flaechen: 9\n"},
        {kWhole, "Stabreihen Dialog", grouped,
         "[message log] VRO: Stabreihen, ungeteilt\n    Anzahl Diagramme: 3\n    Anzahl Staebe: 9\n"},
    };
    for (const std::string& table : tables)
        for (const Kind& kind : kinds)
            for (const char* size : {"0.05", "0.5", "3"}) {
                SCOPED_TRACE(std::string(kind.type) + " at " + size + " mm per value, table " + table.substr(0, 30));
                TempDir dir;
                const std::string main = MainDialog(kind.type, std::string(R"({"set": 7, "value": ")") + size +
                                                                   R"("}, {"set": 8, "value": "1"})");
                const auto run = RunOnDiagramPage(dir, table, Script(main + ", " + Entry(kind.dialog, kind.actions)));
                ASSERT_EQ(run.status, 0) << run.out << run.err;
                EXPECT_TRUE(contains(run.out, kind.entry)) << run.out;
                EXPECT_FALSE(contains(run.out + run.err, "unknown error")) << run.out;
                EXPECT_FALSE(contains(testsupport::readFile(dir.file("out.svg")), "stroke-width:-"));
            }
}

// A subdivided bar of mixed signs: the warning, then the bar drawn by the
// sign of its sum, the part of the other sign pooled into the rest, so that
// its parts fill the outline of the sum (4 = 5 - 2 + 1).
TEST(BarRowsPlughost, AMixedSignBarIsDrawnByItsSumAfterTheWarning) {
    TempDir dir;
    const std::string table =
        "Lindenau\t3500000\t5400000\t5\t-2\t1\nBirkhain\t3504000\t5400500\t2\t7\t1\n"
        "Kirchbach\t3502000\t5406000\t9\t1\t2\n";
    const std::string actions = R"({"set": 30, "value": "1"}, {"set": 31, "value": "3"}, {"set": 25, "value": "0"}, )"
                                R"({"set": 26, "value": "0"}, {"set": 27, "value": "0"})";
    const auto run = RunOnDiagramPage(
        dir, table,
        Script(BarRowEntries(kSubdivided, "UnterteilteStaebe Dialog", actions)));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const size_t warning = run.out.find("[dialog] dialog 16063 \"Plug-in Warning\" -> 1\n");
    const size_t entry = run.out.find("[message log] VRO: Stabreihen, unterteilt\n    Anzahl Diagramme: 3\n"
                                      "    Anzahl Staebe: 3\n    Anzahl Flaechen: 8\n");
    ASSERT_NE(warning, std::string::npos) << run.out;
    ASSERT_NE(entry, std::string::npos) << run.out;
    EXPECT_LT(warning, entry);
    EXPECT_NE(run.out.find("Unterteilte St\xc3\xa4""be m\xc3\xbcssen Werte mit einheitliche Vorzeichen haben!"),
              std::string::npos)
        << run.out;

    std::string error;
    const auto saved = host::readSvgFile(dir.file("out.svg"), error);
    ASSERT_TRUE(saved) << error;
    const host::Art* bar = nullptr;
    saved->walk([&](host::Art* a) {
        if (a->name == "Stab1::   4") bar = a;
    });
    ASSERT_NE(bar, nullptr);
    // Two parts (5 and 1 spread over the sum: 3.33 and 0.67), the separator
    // between them and the outline; the parts' heights add up to the outline's.
    float parts = 0, outline = 0;
    for (const auto& c : bar->children) {
        if (c->segments.size() == 2u) continue;  // the separator
        ASSERT_EQ(c->segments.size(), 4u);
        const float height = c->segments[2].anchor.y - c->segments[1].anchor.y;
        if (c->style->fillPaint)
            parts += height;
        else
            outline = height;
    }
    EXPECT_EQ(bar->children.size(), 4u);
    EXPECT_GT(outline, 0.0f);
    EXPECT_NEAR(parts, outline, 1e-3f);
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
    EXPECT_TRUE(contains(run.out, "Von: 6 Ortspositionen wurden\n[6]     12 Orte aus dem Dokument entnommen\n"))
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
    EXPECT_TRUE(contains(run.out, "[message log] VRO: Stabreihen, ungeteilt\n    Anzahl Diagramme: 8\n"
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
