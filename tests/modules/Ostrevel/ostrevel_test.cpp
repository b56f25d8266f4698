// Select Inside Areas end to end: the module loaded by plughost from its
// shared object, its dialog driven by a script, the result read back.
#include "cubic_oracle.hpp"
#include "support.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixture = FIXTURE_DIR "/select_inside_areas.svg";

// plughost with the build's plug-ins folder; standard error in the same text.
testsupport::ProcessResult RunPlughost(std::vector<std::string> args) {
    args.insert(args.end(), {"--plugins", testsupport::pluginsDir()});
    return testsupport::runPlughost(args, {.mergeStderr = true});
}

// A path in a folder of the test program's own, removed when it ends.
fs::path TempFile(const std::string& name) {
    static const testsupport::TempDir dir;
    return dir.file(name);
}

std::string WriteScript(const std::string& name, const std::string& json) {
    const std::string path = TempFile(name + ".json").string();
    testsupport::writeFile(path, json);
    return path;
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
    const fs::path out = TempFile("ostrevel_" + std::to_string(c.mode) + ".svg");
    const testsupport::ProcessResult run = RunPlughost(
        {"run", "--filter", "Select Inside Areas", "--in", kFixture, "--out", out.string(), "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;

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
    EXPECT_NE(run.out.find("Anzahl selektierter Path - Objekte: " + std::to_string(counted - 1)), std::string::npos);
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
    const fs::path out = TempFile("ostrevel_default.svg");
    const testsupport::ProcessResult run =
        RunPlughost({"run", "--filter", "Ostrevel Filter", "--in", kFixture, "--out", out.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("8: Flächen"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("9: komplett"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Anzahl selektierter Path - Objekte: 3"), std::string::npos) << run.out;
    fs::remove(out);
}

TEST(SelectInsideAreasDialog, CancelChangesNothingAndAnswersStop) {
    const std::string script =
        WriteScript("ostrevel_cancel", R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"press":2}]}]})");
    const fs::path out = TempFile("ostrevel_cancel.svg");
    const testsupport::ProcessResult run = RunPlughost(
        {"run", "--filter", "Select Inside Areas", "--in", kFixture, "--out", out.string(), "--dialogs", script});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out.find("Anzahl"), std::string::npos);
    fs::remove(out);
    fs::remove(script);
}

// "mit dem Zentrum" takes the centre of the curve as drawn: a bow whose
// handles reach y 100 (the curve only 75) has its drawn centre (5, 37.5)
// outside an area covering y 45..60, though its handle box's centre (5, 50)
// lies inside; a bow whose drawn centre lies inside is selected. The
// expectation comes from each path's box in closed form.
TEST(SelectInsideAreasCentre, TheCentreIsThatOfTheCurveAsDrawn) {
    const fs::path in = TempFile("ostrevel_curves.svg");
    testsupport::writeFile(in.string(), R"(<svg xmlns="http://www.w3.org/2000/svg"
     xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="100" height="200">
  <g inkscape:groupmode="layer" inkscape:label="Wege">
    <path data-name="bogen" d="M0,0 C0,100 10,100 10,0"/>
    <path data-name="bogen-tief" d="M0,30 C0,90 10,90 10,30"/>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Flächen">
    <rect data-name="streifen" x="-10" y="45" width="30" height="15" data-selected="true"/>
  </g>
</svg>)");
    std::string error;
    auto input = host::readSvgFile(in.string(), error);
    ASSERT_TRUE(input) << error;
    // The area's box in host coordinates (y up), and which centres lie in it.
    FloatRect area{};
    ASSERT_TRUE(input->bounds(input->layerByTitle("Flächen")->root.get(), area));
    std::set<std::string> expected{"streifen"};
    input->walk([&](host::Art* a) {
        if (a->name.rfind("bogen", 0) != 0) return;
        const oracle::Box box = oracle::DrawnBox(a->segments, a->closed);
        const long double cy = box.CentreY();
        if (cy > area.bottom && cy < area.top) expected.insert(a->name);
    });
    EXPECT_EQ(expected, (std::set<std::string>{"streifen", "bogen-tief"}));

    const std::string script = WriteScript(
        "ostrevel_curves", R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"pick":8,"text":"Flächen"},)"
                           R"({"pick":9,"position":1}]}]})");
    const fs::path out = TempFile("ostrevel_curves_out.svg");
    const testsupport::ProcessResult run = RunPlughost(
        {"run", "--filter", "Select Inside Areas", "--in", in.string(), "--out", out.string(), "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    auto doc = host::readSvgFile(out.string(), error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(SelectedNames(*doc), expected);
}

}  // namespace
