// Keep paths selected by geometry end to end: the module loaded by plughost
// from its shared object, its dialog driven by a script, the result read back.
#include "support.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kFixture = std::string(FIXTURE_DIR) + "/keep_by_geometry.svg";

using testsupport::ProcessResult;
using testsupport::TempDir;

// plughost with the build's plug-ins folder; standard error in the same text.
ProcessResult RunPlughost(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--plugins", testsupport::pluginsDir()});
    return testsupport::runPlughost(arguments, {.mergeStderr = true});
}

std::string Script(const TempDir& scratch, const std::string& actions) {
    const std::string path = scratch.file("dialogs.json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)" + actions + "]}]}");
    return path;
}

std::set<std::string> SelectedNames(const host::Document& doc) {
    std::set<std::string> names;
    doc.walk([&](host::Art* art) {
        if (art->type == kPathArt && (art->attrs & kArtSelected)) names.insert(art->name);
    });
    return names;
}

const host::Art* Named(const host::Document& doc, const std::string& name) {
    const host::Art* found = nullptr;
    doc.walk([&](host::Art* art) {
        if (art->name == name) found = art;
    });
    return found;
}

std::string Entry(const host::Document& doc, const std::string& key) {
    const host::DictEntry* entry = doc.dictionary->find(key);
    return entry ? entry->string : "<absent>";
}

struct TestCase {
    const char* name;
    const char* actions;
    std::set<std::string> kept;  // besides the path on the marker layer
};

void PrintTo(const TestCase& c, std::ostream* os) { *os << c.name; }

class KeepByGeometry : public ::testing::TestWithParam<TestCase> {};

TEST_P(KeepByGeometry, KeepsTheMatchesDeletesCoincidentAnchorsAndLogs) {
    const TestCase& c = GetParam();
    TempDir scratch;
    const std::string out = scratch.file("out.svg");
    const ProcessResult run = RunPlughost(
        {"run", "--filter", "Lomvard", "--in", kFixture, "--out", out, "--dialogs", Script(scratch, c.actions)});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err.find("[dialog script]"), std::string::npos) << run.err;  // script warnings

    std::string error;
    auto doc = host::readSvgFile(out, error);
    ASSERT_TRUE(doc) << error;
    std::set<std::string> expected = c.kept;
    expected.insert("old-mark");  // on a marker layer: not examined, still selected
    EXPECT_EQ(SelectedNames(*doc), expected);

    // The square's repeated first anchor and the lower-case layer's double
    // anchor are gone and marked; the marker layer's path is untouched.
    EXPECT_EQ(Named(*doc, "ring")->segments.size(), 4u);
    EXPECT_EQ(Named(*doc, "lowercase")->segments.size(), 2u);
    EXPECT_EQ(Named(*doc, "old-mark")->segments.size(), 3u);
    const host::Layer* marks = doc->layerByTitle("MARKIERUNG Keep Path Selected");
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->root->children.size(), 2u);
    EXPECT_EQ(doc->layers.front().get(), marks);

    EXPECT_EQ(doc->dictionary->find("ActuellMessages")->integer, 0);
    EXPECT_EQ(Entry(*doc, "PlugInMessage00"), "Lomvard");
    EXPECT_EQ(Entry(*doc, "PlugInMessageN0"), "1");
    EXPECT_EQ(Entry(*doc, "PlugInMessage10"), "Anzahl geloeschter Punkte: 2");
    EXPECT_EQ(Entry(*doc, "PlugInMessage20"), "<absent>");
    EXPECT_NE(run.out.find("[message log] Lomvard\n    Anzahl geloeschter Punkte: 2\n"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Tests, KeepByGeometry,
    ::testing::Values(
        TestCase{"NoTestTicked", "", {}},
        TestCase{"Closed", R"({"check":7,"on":true})", {"ring", "hexagon"}},
        TestCase{"SinglePoint", R"({"check":8,"on":true})", {"dot"}},
        // 0.4 x 0.4 mm stays, 0.4 x 0.6 mm does not; a point has no extent.
        TestCase{"TooSmall", R"({"check":12,"on":true},{"set":13,"value":"0.5"})", {"dot", "tiny"}},
        // In art order (top first) road-a, road-b, road-c lie on one layer:
        // the last is deselected; lane-b runs against lane-a; brook and creek
        // lie on two layers.
        TestCase{"Copies", R"({"check":9,"on":true})", {"road-a", "road-b", "lane-a", "brook", "creek"}},
        // Along the hexagon across its closing point, both ways; overhang runs
        // on beyond road's end and hexagon-open has as many anchors.
        TestCase{"Fragments", R"({"check":11,"on":true})", {"fragment-across", "fragment-backwards"}},
        TestCase{"Everything",
                 R"({"check":7,"on":true},{"check":8,"on":true},{"check":12,"on":true},{"check":9,"on":true},)"
                 R"({"check":10,"on":true},{"check":11,"on":true})",
                 {"ring", "hexagon", "dot", "tiny", "road-a", "road-b", "lane-a", "brook", "creek", "fragment-across",
                  "fragment-backwards"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeepByGeometryDialog, ShowsTheDefaultsAndEnablesFieldsWithTheirCheckBoxes) {
    TempDir scratch;
    ProcessResult run =
        RunPlughost({"run", "--filter", "Lomvard Filter", "--in", kFixture, "--out", scratch.file("out.svg")});
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* line :
         {"[dialog] Dellmor Plug-in Dialog -> 1\n", "    7: [ ] Geschlossene Path- Objekte\n",
          "    12: [ ] Zu kleine Paths?  Quadratseite<\n", "    13: 0.50 (disabled)\n",
          "    10: [ ] ident. Tangentenpunkte? (disabled)\n",
          "    14: [x] Aufeinanderfolgende, lagegleiche Punkte löschen?\n",
          "    15: [x] Sollen die gelöschten Punkte markiert werden? \n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;

    run = RunPlughost({"run", "--filter", "Lomvard", "--in", kFixture, "--out", scratch.file("out.svg"), "--dialogs",
                       Script(scratch, R"({"check":9,"on":true},{"check":10,"on":true},)"
                                       R"({"check":12,"on":true},{"set":13,"value":"0.4"},)"
                                       R"({"check":12,"on":false})")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err.find("[dialog script]"), std::string::npos) << run.err;  // script warnings
    EXPECT_NE(run.out.find("    10: [x] ident. Tangentenpunkte?\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("    13: 0.40 (disabled)\n"), std::string::npos) << run.out;
}

TEST(KeepByGeometryDialog, WithoutDeletionTheLogEntryHasNoLine) {
    TempDir scratch;
    const std::string out = scratch.file("out.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Lomvard", "--in", kFixture, "--out", out, "--dialogs",
                                           Script(scratch, R"({"check":14,"on":false},{"check":15,"on":false})")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("[message log] Lomvard\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Anzahl"), std::string::npos) << run.out;
    std::string error;
    auto doc = host::readSvgFile(out, error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(Entry(*doc, "PlugInMessage00"), "Lomvard");
    EXPECT_EQ(Entry(*doc, "PlugInMessageN0"), "0");
    EXPECT_EQ(Entry(*doc, "PlugInMessage10"), "<absent>");
    EXPECT_EQ(Named(*doc, "ring")->segments.size(), 5u);
    EXPECT_EQ(doc->layerByTitle("MARKIERUNG Keep Path Selected"), nullptr);
}

TEST(KeepByGeometryDialog, NothingSelectedShowsTheNoticeAndStops) {
    TempDir scratch;
    const std::string out = scratch.file("out.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Lomvard", "--in", kFixture, "--out", out, "--select", "none"});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find("\"Plug-in Error\" -> 1\n    1: OK\n    2: Message\n    3: Code\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("Dellmor Plug-in Dialog"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;
}

TEST(KeepByGeometryDialog, CancelChangesNothing) {
    TempDir scratch;
    const ProcessResult run = RunPlughost({"run", "--filter", "Lomvard", "--in", kFixture, "--out",
                                           scratch.file("out.svg"), "--dialogs", Script(scratch, R"({"press":2})")});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;
}

}  // namespace
