// The diagram builders end to end through plughost: each kind drawn from a
// placed statistic file with its exact message-log entry and a picture that
// rsvg-convert renders; area colouring of the example map and without a
// selected area; regionalisation of selected regions; and batches
// that draw every kind or regionalise and then export the table.
#include "diagram_run_checks.hpp"
#include "dialog_test_support.hpp"
#include "export_check.hpp"

#include "support.hpp"
#include "text.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quenlortest;
using testsupport::TempDir;
using testsupport::contains;

const std::string kRegionsPage = FIXTURE_DIR "/data/regions_page.svg";
const std::string kRegionsData = FIXTURE_DIR "/data/regions_data.vro";
const std::string kMap = EXAMPLES_DIR "/map.svg";
const std::string kClasses = EXAMPLES_DIR "/area-classes.vro";
const std::string kScript = EXAMPLES_DIR "/area-colouring.json";

// Sizes of 1 mm x the square root of the total, on the page at 1:25000.
std::string Kind(const std::string& type) {
    return Script(MainDialog(type, R"({"set": 7, "value": "1"})"));
}

TEST(DiagramsPlughost, EachKindWithItsEntryAndAPicture) {
    struct Case {
        const char* type;
        const char* entry;
    };
    const Case cases[] = {
        {"Sektordiagramm", "[message log] VRO: Kreissektoren\n    Anzahl Diagramme: 6\n    Anzahl Flaechen: 48\n"},
        {"Flügeldiagramm",
         "[message log] VRO: Fluegeldiagramme\n    Anzahl Diagramme: 6\n    Anzahl Fluegel: 48\n"
         "    Anzahl Summenkreise: 0\n"},
        {"Unterteilte Flügel",
         "[message log] VRO:unterteilte Fluegel\n    Anzahl Diagramme: 6\n    Anzahl Fluegel: 24\n"
         "    Anzahl Flaechen: 48\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TempDir dir;
        const auto run = RunOnDiagramPage(dir, kEightValues, Kind(c.type));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(contains(run.out, c.entry)) << run.out;

        ExpectDiagramLayerAndPicture(dir.file("out.svg"), dir.file("out.png"), 7);  // six diagrams and the legend
    }
}

TEST(DiagramsPlughost, RegionalisationOfTheSelectedRegions) {
    TempDir dir;
    testsupport::writeFile(dir.file("script.json"),
                           Script(R"({"dialog": "Diagram Plug-in Dialog", "actions": [{"set": 1003, "value": "1000"},)"
                                  R"( {"set": 64, "value": "1000"}, {"pick": 12, "text": "Regionalisieren"},)"
                                  R"( {"press": 1}]})"));
    const auto run = testsupport::runPlughost(
        WithPlugins({"run", "--filter", "Quenlor:Diagrams", "--in", kRegionsPage, "--out", dir.file("out.svg"),
                     "--place", kFormat + "=" + kRegionsData, "--dialogs", dir.file("script.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out,
                         "[message log] VRO: Regionalisieren\n    5 Diagramme wurden zu\n    2 Diagramme zusammengefasst\n"))
        << run.out;
}

// One host run: place, regionalise, export. The merged table: A1 with the
// sums of the southern region, B1 with those of the middle one, and the
// location outside every region; the one with a total of 0 is gone.
TEST(DiagramsPlughost, ABatchRegionalisesAndExportsTheMergedTable) {
    TempDir dir;
    const std::string script = R"({"steps": [
        {"open": ")" + kRegionsPage + R"("},
        {"place": {"format": ")" + kFormat + R"(", "file": ")" + kRegionsData + R"("}},
        {"select": ["none", "layer:Regionen"]},
        {"filter": "Quenlor:Diagrams", "dialogs": [{"dialog": "Diagram Plug-in Dialog", "actions": [
            {"set": 1003, "value": "1000"}, {"set": 64, "value": "1000"},
            {"pick": 12, "text": "Regionalisieren"}, {"press": 1}]}]},
        {"export": {"format": ")" + kFormat + R"(", "file": "merged.vro"}}
    ]})";
    testsupport::writeFile(dir.file("batch.json"), script);
    const auto run = testsupport::runPlughost(WithPlugins({"batch", dir.file("batch.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(testsupport::readFile(dir.file("merged.vro")),
              "20.000000\t20.000000\tA1\t60.000000\t40.000000\n"
              "150.000000\t150.000000\tB1\t9.000000\t6.000000\n"
              "100.000000\t250.000000\tAussen\t4.000000\t3.000000\n");
}

// Regions drawn as compound paths, regionalised in one host run and
// exported: Nordkreis (main body and exclave) is one region whose three
// locations become Haupt with 45/55; Seegemeinde (a square with a lake,
// even-odd) holds Ufer and Dorf around the lake and is no overlap; See, in
// the lake, lies in no region and stays as it was.
TEST(DiagramsPlughost, CompoundRegionsAreOneRegionEach) {
    TempDir dir;
    const std::string script = R"({"steps": [
        {"open": ")" FIXTURE_DIR R"(/data/compound_regions_page.svg"},
        {"place": {"format": ")" + kFormat + R"(", "file": ")" FIXTURE_DIR R"(/data/compound_regions_data.vro"}},
        {"select": ["none", "layer:Regionen"]},
        {"filter": "Quenlor:Diagrams", "dialogs": [{"dialog": "Diagram Plug-in Dialog", "actions": [
            {"set": 1003, "value": "1000"}, {"set": 64, "value": "1000"},
            {"pick": 12, "text": "Regionalisieren"}, {"press": 1}]}]},
        {"export": {"format": ")" + kFormat + R"(", "file": "merged.vro"}}
    ]})";
    testsupport::writeFile(dir.file("batch.json"), script);
    const auto run = testsupport::runPlughost(WithPlugins({"batch", dir.file("batch.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "VRO: Regionalisieren\n[4]     5 Diagramme wurden zu\n[4]     2 Diagramme zusammengefasst\n"))
        << run.out;
    EXPECT_FALSE(contains(run.out, "Orte liegen in mehreren Regionen")) << run.out;
    EXPECT_EQ(testsupport::readFile(dir.file("merged.vro")),
              "30.000000\t20.000000\tHaupt\t45.000000\t55.000000\n"
              "20.000000\t110.000000\tUfer\t12.000000\t6.000000\n"
              "60.000000\t150.000000\tSee\t3.000000\t3.000000\n");
}

// One host run: place, draw every kind, select everything, export. The
// markers of unmoved diagrams give the file's coordinates back within float
// rounding.
TEST(DiagramsPlughost, ABatchDrawsEveryKindAndExportsTheCoordinates) {
    TempDir dir;
    testsupport::writeFile(dir.file("F.vro"), kEightValues);
    std::string steps = R"({"open": ")" + kDiagramPage + R"("}, {"place": {"format": ")" + kFormat +
                        R"(", "file": "F.vro"}})";
    for (const char* type : {"Sektordiagramm", "Flügeldiagramm", "Unterteilte Flügel"})
        steps += R"(, {"filter": "Quenlor:Diagrams", "dialogs": [)" + MainDialog(type, R"({"set": 7, "value": "1"})") +
                 "]}";
    steps += R"(, {"select": "all"}, {"export": {"format": ")" + kFormat +
             R"(", "file": "out.vro"}}, {"save": "out.svg"})";
    testsupport::writeFile(dir.file("batch.json"), R"({"steps": [)" + steps + "]}");
    const auto run = testsupport::runPlughost(WithPlugins({"batch", dir.file("batch.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Three markers per location, one of each kind.
    EXPECT_TRUE(contains(run.out, "[7]     Von: 6 Ortspositionen wurden\n[7]     18 Orte aus dem Dokument entnommen\n"))
        << run.out;

    ExpectCoordinatesBack(kEightValues, testsupport::readFile(dir.file("out.vro")), 6);
}

const host::Art* Named(const host::Art& art, const std::string& name) {
    if (art.name == name && art.type != kTextFrameArt) return &art;
    for (const auto& c : art.children)
        if (const host::Art* found = Named(*c, name)) return found;
    return nullptr;
}

// The example's classes from the yellow swatch on: Tannfeld 1 (yellow),
// Kirchbach 4, Seewalde 5 (dark green); matched by name or by the
// locations' positions, and by position with Kirchbach's location in its
// exclave, which fills a hole of Tannfeld: Kirchbach is coloured whole,
// Tannfeld keeps its own class.
TEST(DiagramsPlughost, ColouringTheExampleMapByNameAndByPosition) {
    struct Case {
        std::string script;
        std::string data;
        const char* from;
        const char* to;
    };
    const Case cases[] = {{kScript, kClasses, "\"Namen\"", "\"Namen\""},
                          {kScript, kClasses, "\"Namen\"", "\"Koordinaten\""},
                          {EXAMPLES_DIR "/area-colouring-exclave.json", EXAMPLES_DIR "/area-classes-exclave.vro",
                           "\"Koordinaten\"", "\"Koordinaten\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data + " " + c.to);
        TempDir dir;
        std::string script = testsupport::readFile(c.script);
        script.replace(script.find(c.from), std::string(c.from).size(), c.to);
        testsupport::writeFile(dir.file("script.json"), script);
        const auto run = testsupport::runPlughost(
            WithPlugins({"run", "--filter", "Quenlor:Diagrams", "--in", kMap, "--out", dir.file("out.svg"), "--select",
                         "layer:Gemeinden", "--place", kFormat + "=" + c.data, "--dialogs", dir.file("script.json")}));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(contains(run.out, "[message log] VRO: Einfaerben\n    Anzahl Flaechen: 6\n"
                                      "    Anzahl vorkommender Klassen: 5\n"))
            << run.out;
        EXPECT_FALSE(contains(run.out, "16056")) << run.out;

        std::string error;
        const auto saved = host::readSvgFile(dir.file("out.svg"), error);
        ASSERT_TRUE(saved) << error;
        const host::Layer* municipalities = saved->layerByTitle("Gemeinden");
        ASSERT_NE(municipalities, nullptr);
        const host::Art* tannfeld = Named(*municipalities->root, "Tannfeld");
        const host::Art* seewalde = Named(*municipalities->root, "Seewalde");
        const host::Art* kirchbach = Named(*municipalities->root, "Kirchbach");
        ASSERT_NE(tannfeld, nullptr);
        ASSERT_NE(seewalde, nullptr);
        ASSERT_NE(kirchbach, nullptr);
        ASSERT_EQ(kirchbach->type, kCompoundPathArt);
        const auto paint = [](const host::Art& art) {
            const host::Art& path = art.children.empty() ? art : *art.children.front();
            return path.style->fill.color.cmyk;
        };
        EXPECT_FLOAT_EQ(paint(*tannfeld).yellow, 0.9f);
        EXPECT_FLOAT_EQ(paint(*tannfeld).cyan, 0.05f);
        EXPECT_FLOAT_EQ(paint(*seewalde).cyan, 0.9f);
        EXPECT_FLOAT_EQ(paint(*seewalde).black, 0.3f);
        EXPECT_FLOAT_EQ(paint(*kirchbach).cyan, 0.75f);
        EXPECT_FLOAT_EQ(paint(*kirchbach).yellow, 1.0f);

        const auto picture = testsupport::runProgram("rsvg-convert", {dir.file("out.svg"), "-o", dir.file("out.png")});
        EXPECT_EQ(picture.status, 0) << picture.err;
    }
}

// Nothing selected: dialog 16060, and every location listed as unassigned
// (the first six of seven).
TEST(DiagramsPlughost, ColouringNoSelectedAreaShowsItsDialogAndListsTheLocations) {
    TempDir dir;
    testsupport::writeFile(dir.file("F.vro"), kClassValues + "Erlenhof\t3502500\t5404000\t2\n");
    testsupport::writeFile(dir.file("script.json"),
                           Script(MainDialog("Einfärben von Flächen") + ", " +
                                  Entry("Flaechen Dialog", R"({"pick": 60, "text": "Koordinaten"}, {"press": 141})")));
    const auto run = testsupport::runPlughost(
        WithPlugins({"run", "--filter", "Quenlor:Diagrams", "--in", kDiagramPage, "--out", dir.file("out.svg"),
                     "--select", "none", "--place", kFormat + "=" + dir.file("F.vro"), "--dialogs",
                     dir.file("script.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "[dialog] dialog 16060 \"Plug-in Error\" -> 1\n")) << run.out;
    EXPECT_FALSE(contains(run.out, "dialog 16056")) << run.out;
    EXPECT_TRUE(contains(run.out,
                         "[message log] VRO:Fehler b. Einfaerben\n    Anzahl Flaechen: 0\n"
                         "    Anzahl vorkommender Klassen: 0\n    7 Datenzeilen ohne Zuweisung!\n"
                         "    Hohenau\n    Kirchbach\n    Erlenhof\n    Tannfeld\n    Birkhain\n    Seewalde\n"))
        << run.out;
}

}  // namespace
