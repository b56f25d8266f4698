// Keep paths selected by geometry end to end: the module loaded by plughost
// from its shared object, its dialog driven by a script, the result read back.
#include <host/document.hpp>
#include <host/svg.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixture = std::string(FIXTURE_DIR) + "/keep_by_geometry.svg";

// A folder of its own per test, removed afterwards.
class Scratch {
public:
    Scratch() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("lomvard_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / name;
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

private:
    fs::path dir_;
};

struct RunResult {
    int exitCode = -1;
    std::string output;
};

RunResult RunPlughost(const Scratch& scratch, const std::vector<std::string>& arguments) {
    std::string command = std::string("'") + PLUGHOST_EXE + "'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    const std::string out = scratch.file("transcript.txt");
    command += std::string(" --plugins '") + PLUGINS_DIR + "' >'" + out + "' 2>&1";
    RunResult result;
    const int status = std::system(command.c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

std::string Script(const Scratch& scratch, const std::string& actions) {
    const std::string path = scratch.file("dialogs.json");
    std::ofstream(path) << R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)" << actions << "]}]}";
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
    Scratch scratch;
    const std::string out = scratch.file("out.svg");
    const RunResult run = RunPlughost(scratch, {"run", "--filter", "Lomvard", "--in", kFixture, "--out", out,
                                                "--dialogs", Script(scratch, c.actions)});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[dialog script]"), std::string::npos) << run.output;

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
    EXPECT_NE(run.output.find("[message log] Lomvard\n    Anzahl geloeschter Punkte: 2\n"), std::string::npos)
        << run.output;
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
    Scratch scratch;
    RunResult run = RunPlughost(scratch, {"run", "--filter", "Lomvard Filter", "--in", kFixture, "--out",
                                          scratch.file("out.svg")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line :
         {"[dialog] Dellmor Plug-in Dialog -> 1\n", "    7: [ ] Geschlossene Path- Objekte\n",
          "    12: [ ] Zu kleine Paths?  Quadratseite<\n", "    13: 0.50 (disabled)\n",
          "    10: [ ] ident. Tangentenpunkte? (disabled)\n",
          "    14: [x] Aufeinanderfolgende, lagegleiche Punkte löschen?\n",
          "    15: [x] Sollen die gelöschten Punkte markiert werden? \n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;

    run = RunPlughost(scratch, {"run", "--filter", "Lomvard", "--in", kFixture, "--out", scratch.file("out.svg"),
                                "--dialogs",
                                Script(scratch, R"({"check":9,"on":true},{"check":10,"on":true},)"
                                                R"({"check":12,"on":true},{"set":13,"value":"0.4"},)"
                                                R"({"check":12,"on":false})")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[dialog script]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("    10: [x] ident. Tangentenpunkte?\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("    13: 0.40 (disabled)\n"), std::string::npos) << run.output;
}

TEST(KeepByGeometryDialog, WithoutDeletionTheLogEntryHasNoLine) {
    Scratch scratch;
    const std::string out = scratch.file("out.svg");
    const RunResult run =
        RunPlughost(scratch, {"run", "--filter", "Lomvard", "--in", kFixture, "--out", out, "--dialogs",
                              Script(scratch, R"({"check":14,"on":false},{"check":15,"on":false})")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[message log] Lomvard\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Anzahl"), std::string::npos) << run.output;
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
    Scratch scratch;
    const std::string out = scratch.file("out.svg");
    const RunResult run =
        RunPlughost(scratch, {"run", "--filter", "Lomvard", "--in", kFixture, "--out", out, "--select", "none"});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("\"Plug-in Error\" -> 1\n    1: OK\n    2: Message\n    3: Code\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Dellmor Plug-in Dialog"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[message log]"), std::string::npos) << run.output;
}

TEST(KeepByGeometryDialog, CancelChangesNothing) {
    Scratch scratch;
    const RunResult run = RunPlughost(scratch, {"run", "--filter", "Lomvard", "--in", kFixture, "--out",
                                                scratch.file("out.svg"), "--dialogs", Script(scratch, R"({"press":2})")});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(run.output.find("[message log]"), std::string::npos) << run.output;
}

}  // namespace
