// Select Inside Areas end to end: the module loaded by plughost from its
// shared object, its dialog driven by a script, the result read back.
#include <host/document.hpp>
#include <host/svg.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;
};

RunResult RunPlughost(const std::string& arguments) {
    const fs::path out = fs::temp_directory_path() / ("ostrevel_out_" + std::to_string(::getpid()) + ".txt");
    const std::string command = std::string("'") + PLUGHOST_EXE + "' " + arguments + " --plugins '" + PLUGINS_DIR +
                                "' >'" + out.string() + "' 2>&1";
    RunResult result;
    const int status = std::system(command.c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    fs::remove(out);
    return result;
}

std::string WriteScript(const std::string& name, const std::string& json) {
    const fs::path path = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << json;
    return path.string();
}

std::set<std::string> SelectedNames(const host::Document& doc) {
    std::set<std::string> names;
    doc.walk([&](host::Art* art) {
        if (art->type == kPathArt && (art->attrs & kArtSelected)) names.insert(art->name);
    });
    return names;
}

struct ModeCase {
    int mode;
    std::set<std::string> selectedCandidates;  // besides the areas and the preselected path
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class SelectInsideAreas : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SelectInsideAreas, SelectsByModeAndLogsTheCountMinusOne) {
    const ModeCase& c = GetParam();
    const std::string script = WriteScript(
        "ostrevel_mode", R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"pick":8,"text":"Flächen"},)"
                         R"({"pick":9,"position":)" +
                             std::to_string(c.mode) + "}]}]}");
    const fs::path out = fs::temp_directory_path() / ("ostrevel_" + std::to_string(c.mode) + ".svg");
    const RunResult run = RunPlughost("run --filter \"Select Inside Areas\" --in '" FIXTURE_DIR
                                      "/select_inside_areas.svg' --out '" +
                                      out.string() + "' --dialogs '" + script + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::string error;
    auto doc = host::readSvgFile(out.string(), error);
    ASSERT_TRUE(doc) << error;
    std::set<std::string> expected = c.selectedCandidates;
    // Never deselected: the areas, the open path on their layer, the path selected before.
    expected.insert({"area-1", "area-2", "open-not-area", "preselected-outside"});
    EXPECT_EQ(SelectedNames(*doc), expected);

    // Counted: every selected candidate off the areas' layer (the preselected
    // path included), logged minus one.
    const int counted = static_cast<int>(c.selectedCandidates.size()) + 1;
    const host::DictEntry* last = doc->dictionary->find("ActuellMessages");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->integer, 0);
    EXPECT_EQ(doc->dictionary->find("PlugInMessage00")->string, "Ostrevel");
    EXPECT_EQ(doc->dictionary->find("PlugInMessageN0")->string, "1");
    EXPECT_EQ(doc->dictionary->find("PlugInMessage10")->string,
              "Anzahl selektierter Path - Objekte: " + std::to_string(counted - 1));
    EXPECT_NE(run.output.find("Anzahl selektierter Path - Objekte: " + std::to_string(counted - 1)),
              std::string::npos);
    fs::remove(out);
    fs::remove(script);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SelectInsideAreas,
    ::testing::Values(
        // Completely: every anchor inside some area (each may lie in another one).
        ModeCase{0, {"inside", "spans-both", "in-second-area"}},
        // Centre of the bounds inside.
        ModeCase{1, {"inside", "straddle-centre-in", "in-second-area"}},
        // At least one anchor inside.
        ModeCase{2, {"inside", "straddle-centre-in", "straddle-centre-out", "spans-both", "in-second-area"}}),
    [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST(SelectInsideAreasDialog, OffersOnlyLayersWithSelectedArtAndKeepsDefaultsWithoutScript) {
    // Without a script OK is pressed on the defaults: position 0 of the layer
    // popup and mode 0. Layers are offered top first, and only those that hold
    // selected art: the top layer "Punkte" holds none, so "Flächen" comes first.
    const fs::path out = fs::temp_directory_path() / "ostrevel_default.svg";
    const RunResult run = RunPlughost("run --filter \"Ostrevel Filter\" --in '" FIXTURE_DIR
                                      "/select_inside_areas.svg' --out '" +
                                      out.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("8: Flächen"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("9: komplett"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Anzahl selektierter Path - Objekte: 3"), std::string::npos) << run.output;
    fs::remove(out);
}

TEST(SelectInsideAreasDialog, CancelChangesNothingAndAnswersStop) {
    const std::string script =
        WriteScript("ostrevel_cancel", R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"press":2}]}]})");
    const fs::path out = fs::temp_directory_path() / "ostrevel_cancel.svg";
    const RunResult run = RunPlughost("run --filter \"Select Inside Areas\" --in '" FIXTURE_DIR
                                      "/select_inside_areas.svg' --out '" +
                                      out.string() + "' --dialogs '" + script + "'");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(run.output.find("Anzahl"), std::string::npos);
    fs::remove(out);
    fs::remove(script);
}

}  // namespace
