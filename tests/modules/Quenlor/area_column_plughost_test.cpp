// Area calculation with a table column end to end through plughost: a
// statistic file placed on a fixture page with a square, a ring and a
// circle, its exact message-log entry and the labels at the locations; a
// batch that fills the table to 257 values per location by three runs and
// then sees the fourth refused, drawing nothing and leaving the table as it
// was.
#include "diagram_run_checks.hpp"

#include "support.hpp"
#include "text.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;
using testsupport::contains;

using quenlortest::kFormat;
using quenlortest::WithPlugins;

const std::string kAreaColumnPage = FIXTURE_DIR "/data/area_column_page.svg";
const std::string kData = FIXTURE_DIR "/data/area_column_data.vro";

// 1 mm of data per mm of page from the page's origin; the precision by its
// popup entry.
std::string Dialogs(const std::string& precision) {
    return R"([{"dialog": "Diagram Plug-in Dialog", "actions": [{"set": 1003, "value": "1000"},)"
           R"( {"set": 64, "value": "1000"}, {"set": 5, "value": "0"}, {"set": 6, "value": "0"},)"
           R"js( {"pick": 12, "text": "Flächenberechnung (incl. Bezier)"}, {"press": 1}]},)js"
           R"( {"dialog": "Area Calculation Dialog", "actions": [{"pick": 48, "text": ")" +
           precision + R"("}, {"press": 143}]}])";
}

std::vector<const host::Art*> Labels(const host::Document& doc) {
    std::vector<const host::Art*> texts;
    if (const host::Layer* layer = doc.layerByTitle("calculated areas"))
        for (const auto& a : layer->root->children)
            if (a->type == kTextFrameArt) texts.push_back(a.get());
    return texts;
}

// The square (about 100 mm²), the ring (400 less its hole of 100) and the
// circle (about 201): one label each at the last location inside; Gamma in
// the ring's hole and Epsilon outside hold none.
TEST(AreaColumnPlughost, PlacedDataOnAFixturePage) {
    TempDir dir;
    testsupport::writeFile(dir.file("script.json"), R"({"dialogs": )" + Dialogs("mittel") + "}");
    const auto run = testsupport::runPlughost(
        WithPlugins({"run", "--filter", "Quenlor:Diagrams", "--in", kAreaColumnPage, "--out", dir.file("out.svg"),
                     "--select", "layer:Flaechen", "--place", kFormat + "=" + kData, "--dialogs",
                     dir.file("script.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out,
                         "[message log] VRO: Flächenberechng.\n    Berechnete Flächen: 3\n"
                         "    davon einfache Componds: 1\n"))
        << run.out;

    std::string error;
    const auto saved = host::readSvgFile(dir.file("out.svg"), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->layers.front()->title, "calculated areas");
    const auto labels = Labels(*saved);
    ASSERT_EQ(labels.size(), 3u);
    constexpr double k = 2.834645748138428;
    const struct {
        double x, y, area, tolerance;
    } expected[] = {{25, 25, 100, 2}, {52, 22, 300, 4}, {100, 30, 201.06, 3}};
    for (std::size_t l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        EXPECT_NEAR(labels[l]->text->anchor.x, expected[l].x * k, 1e-3);
        EXPECT_NEAR(labels[l]->text->anchor.y, expected[l].y * k, 1e-3);
        EXPECT_NEAR(std::stod(labels[l]->text->contents), expected[l].area, expected[l].tolerance);
        EXPECT_EQ(labels[l]->text->contents.size(), 8u);  // "%8.1f"
    }
}

// The README's example: the municipalities of the example map, each holding
// its location (three are compound paths).
TEST(AreaColumnPlughost, TheExampleOnTheExampleMap) {
    TempDir dir;
    const auto run = testsupport::runPlughost(WithPlugins(
        {"run", "--filter", "Quenlor:Diagrams", "--in", EXAMPLES_DIR "/map.svg", "--out", dir.file("out.svg"),
         "--select", "layer:Gemeinden", "--place", kFormat + "=" EXAMPLES_DIR "/area-classes.vro", "--dialogs",
         EXAMPLES_DIR "/area-column.json"}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out,
                         "[message log] VRO: Flächenberechng.\n    Berechnete Flächen: 6\n"
                         "    davon einfache Componds: 3\n"))
        << run.out;
    std::string error;
    const auto saved = host::readSvgFile(dir.file("out.svg"), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(Labels(*saved).size(), 6u);
}

// One host run: a file of 254 values, three runs (255, 256 and 257 values),
// an export, the fourth run refused with its dialog and entry, an export
// that matches the first, the labels of three runs only.
TEST(AreaColumnPlughost, AFullTableIsRefusedAndStaysAsItWas) {
    TempDir dir;
    std::string values;
    for (int v = 1; v <= 254; ++v) values += "\t" + std::to_string(v);
    testsupport::writeFile(dir.file("full.vro"),
                           "Alpha\t25\t25" + values + "\nGamma\t60\t30" + values + "\nEpsilon\t150\t150" + values + "\n");
    const std::string area = R"({"filter": "Quenlor:Diagrams", "dialogs": )" + Dialogs("gering") + "}";
    const std::string script = R"({"steps": [{"open": ")" + kAreaColumnPage + R"("},)"
                               R"( {"place": {"format": ")" + kFormat + R"(", "file": "full.vro"}},)"
                               R"( {"select": ["none", "layer:Flaechen"]}, )" +
                               area + ", " + area + ", " + area + R"(, {"export": {"format": ")" + kFormat +
                               R"(", "file": "before.vro"}}, )" + area + R"(, {"export": {"format": ")" + kFormat +
                               R"(", "file": "after.vro"}}, {"save": "out.svg"}]})";
    testsupport::writeFile(dir.file("batch.json"), script);
    const auto run = testsupport::runPlughost(WithPlugins({"batch", dir.file("batch.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out,
                         "[8] [dialog] Tabelle voll -> 171\n[8]     171: OK\n"
                         "[8]     332: Fehler wird unter <Messages> ersichtlich!\n"
                         "[8] [message log] VRO: Flächenberechng.\n"
                         "[8]     Tabelle voll: 257 Werte je Ort, keine Spalte angefuegt!\n"))
        << run.out;

    const std::string before = testsupport::readFile(dir.file("before.vro"));
    EXPECT_EQ(testsupport::readFile(dir.file("after.vro")), before);
    // Alpha's three new values are the square's area, Gamma's (in no area) 0.
    std::istringstream lines(before);
    std::string line;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(lines, line)) {
        std::vector<std::string>& fields = rows.emplace_back();
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t')) fields.push_back(cell);
    }
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& fields : rows) {
        ASSERT_EQ(fields.size(), 3u + 257u);
        const double added = std::stod(fields.back());
        EXPECT_EQ(fields[fields.size() - 2], fields.back());
        EXPECT_EQ(fields[fields.size() - 4], "254.000000");
        if (fields[2] == "Alpha")
            EXPECT_NEAR(added, 100.0, 2.0);
        else
            EXPECT_EQ(added, 0.0) << fields[2];
    }

    std::string error;
    const auto saved = host::readSvgFile(dir.file("out.svg"), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(Labels(*saved).size(), 9u);
}

}  // namespace
