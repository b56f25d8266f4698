// Create Triangle end to end: the module loaded by plughost from its shared
// object, its dialog and its selection notice driven by scripts, the saved
// SVG read back.
#include "cubic_oracle.hpp"
#include "plughost_e2e.hpp"
#include "plugin_runtime.hpp"
#include "ulmeric.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ProcessResult;
constexpr auto Unique = testsupport::programTempFile;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;

const std::string kFixture = std::string(FIXTURE_DIR) + "/centre.svg";

using testsupport::contains;

std::string Script(const std::string& name, const std::string& json) {
    const std::string path = Unique(name + ".json");
    testsupport::writeFile(path, json);
    return path;
}

TEST(UlmericModule, RegistersItsFilter) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Ulmeric.so  plug-in \"Ulmeric\"\n"
                                  "  filter       Thematic Maps > Create Triangle  [Ulmeric Filter]\n"))
        << run.out;
}

TEST(UlmericFilter, DrawsTheTriangleAboutTheSelectedPathAndConsumesIt) {
    const std::string script =
        Script("quarter", R"({"dialogs":[{"dialog":"Triangle Plug-in Dialog","actions":[)"
                          R"({"set":4,"value":"50"},{"pick":6,"text":"2,5%"},{"press":1}]}]})");
    const std::string out = Unique("quarter.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Create Triangle", "--in", kFixture, "--out", out, "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    4: 50.00\n    2002: Unterteilung des Dreiecks:\n    6: 2,5%\n"
                                  "[message log] Dreieck f. Klassenbildung\n"
                                  "    Anzahl Unterteilungen: 40\n"
                                  "    Anzahl Dreiecksfelder: 1600\n"))
        << run.out;

    auto doc = Read(out);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->dictionary->find("PlugInMessage00")->string, "Dreieck f. Klassenbildung");
    EXPECT_EQ(doc->dictionary->find("PlugInMessageN0")->string, "2");
    EXPECT_EQ(doc->dictionary->find("PlugInMessage10")->string, "Anzahl Unterteilungen: 40");
    EXPECT_EQ(doc->dictionary->find("PlugInMessage20")->string, "Anzahl Dreiecksfelder: 1600");

    bool mitteLeft = false;
    doc->walk([&](host::Art* a) { mitteLeft = mitteLeft || a->name == "Mitte"; });
    EXPECT_FALSE(mitteLeft) << "the selected path is consumed";

    const host::Layer* layer = doc->layerByTitle("VRO triangle");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(doc->layerIndex(layer), 0);
    ASSERT_EQ(layer->root->children.size(), 1u);
    const host::Art& group = *layer->root->children.front();
    EXPECT_EQ(group.name, "VRO triangle");
    ASSERT_EQ(group.children.size(), 1u + 3u * 39u);
    // The frame as the diagram module reads it: corner, side along x; its
    // centroid on the rectangle's bounds centre (140, 300 with y up).
    const host::Art& frame = *group.children.front();
    EXPECT_EQ(frame.name, "Frame");
    ASSERT_EQ(frame.segments.size(), 4u);
    const double side = 50 * 2.834647;
    EXPECT_NEAR(frame.segments[1].anchor.x - frame.segments[0].anchor.x, side, 1e-3);
    EXPECT_EQ(frame.segments[1].anchor.y, frame.segments[0].anchor.y);
    const double gx = (frame.segments[0].anchor.x + frame.segments[1].anchor.x + frame.segments[2].anchor.x) / 3.0;
    const double gy = (frame.segments[0].anchor.y + frame.segments[1].anchor.y + frame.segments[2].anchor.y) / 3.0;
    EXPECT_NEAR(gx, 140.0, 1e-3);
    EXPECT_NEAR(gy, 300.0, 1e-3);
    EXPECT_EQ(group.children[1]->name, "toTop   2");
    EXPECT_EQ(group.children[39]->name, "toTop  78");
}

// In one host run the dialog opens again on the last choices, and the second
// triangle is a second group on the same layer.
TEST(UlmericFilter, ASecondRunKeepsTheChoicesAndAddsASecondGroup) {
    const std::string out = Unique("twice.svg");
    const std::string batch = Unique("twice.json");
    testsupport::writeFile(
        batch, R"({"steps":[{"open":")" + kFixture + R"("},)"
               R"({"filter":"Create Triangle","dialogs":[{"dialog":"Triangle Plug-in Dialog","actions":[)"
               R"({"set":4,"value":"40"},{"pick":6,"text":"5%"},{"press":1}]}]},)"
               R"({"select":["none","name:Fluss"]},{"filter":"Create Triangle"},{"save":")" + out + R"("}]})");
    const ProcessResult run = RunPlughost({"batch", batch});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "[4] [dialog] Triangle Plug-in Dialog -> 1\n"
                                  "[4]     1: OK\n[4]     2: Cancel\n[4]     2001: Seitenlaenge des Dreiecks in mm:\n"
                                  "[4]     4: 40.00\n[4]     2002: Unterteilung des Dreiecks:\n[4]     6: 5%\n"))
        << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const host::Layer* layer = doc->layerByTitle("VRO triangle");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->root->children.size(), 2u);
    for (const auto& group : layer->root->children) EXPECT_EQ(group->children.size(), 1u + 3u * 19u);
    EXPECT_EQ(doc->dictionary->find("ActuellMessages")->integer, 1);
}

// Not exactly one path selected: the notice, no dialog, nothing drawn or consumed.
TEST(UlmericFilter, TheNoticeRefusesNoneOrTwoSelectedPaths) {
    for (const char* selection : {"none", "all"}) {
        const std::string script = Script(std::string("notice_") + selection,
                                          R"({"dialogs":[{"dialog":"","actions":[{"press":1}]}]})");
        const std::string out = Unique(std::string("notice_") + selection + ".svg");
        const ProcessResult run = RunPlughost({"run", "--filter", "Create Triangle", "--in", kFixture, "--out", out,
                                               "--select", selection, "--dialogs", script});
        EXPECT_EQ(run.status, 2) << selection << "\n" << run.out;
        EXPECT_TRUE(contains(run.out, "Select Error")) << run.out;
        EXPECT_TRUE(contains(run.out, "Es darf nur  e i n  einfaches Path- Objekt selekiert sein!")) << run.out;
        EXPECT_FALSE(contains(run.out, "Triangle Plug-in Dialog")) << run.out;
        EXPECT_FALSE(contains(run.out, "Dreieck f. Klassenbildung")) << run.out;
        EXPECT_FALSE(std::filesystem::exists(out)) << selection;
    }
}

// Through the runtime in-process: the selection test's art set is given back
// on every way out, Cancel restores the block and keeps the path, and OK
// stores the path's bounds centre before deleting it.
TEST(UlmericRuntime, TheParameterRequestReleasesItsSelectionAndKeepsTheBlockOnRefusal) {
    testsupport::PluginRuntime run(kFixture);
    host::FilterRecord* filter = run.Filter("Create Triangle");
    ASSERT_NE(filter, nullptr);

    run.Named("Fluss")->attrs |= kArtSelected;  // two paths: the notice
    run.Script(R"({"dialogs":[{"dialog":"","actions":[{"press":1}]}]})");
    EXPECT_EQ(run.runtime().runFilter(*filter).code, kCancelled);
    EXPECT_EQ(run.host().counters().liveArtSets, 0);
    EXPECT_EQ(run.host().memory().bytes(filter->parameters), nullptr) << "no block is made for the notice";

    run.Named("Fluss")->attrs &= ~kArtSelected;
    run.Script(R"({"dialogs":[{"dialog":"Triangle Plug-in Dialog","actions":[{"set":4,"value":"20"},{"press":2}]}]})");
    EXPECT_EQ(run.runtime().runFilter(*filter).code, kCancelled);
    EXPECT_EQ(run.host().counters().liveArtSets, 0);
    auto block = run.Parameters<ulmeric::TriangleParameters>(*filter);
    EXPECT_FLOAT_EQ(block.sideLength, 100 * 2.834647f);
    EXPECT_EQ(block.subdivisionChoice, 2);
    EXPECT_FLOAT_EQ(block.centreX, 100 * 2.834647f);
    EXPECT_NE(run.Named("Mitte"), nullptr);

    run.Script(R"({"dialogs":[{"dialog":"Triangle Plug-in Dialog","actions":[{"press":1}]}]})");
    EXPECT_EQ(run.runtime().runFilter(*filter).code, kNoErr);
    EXPECT_EQ(run.host().counters().liveArtSets, 0);
    block = run.Parameters<ulmeric::TriangleParameters>(*filter);
    EXPECT_EQ(block.centreX, 140.0f);
    EXPECT_EQ(block.centreY, 300.0f);
    bool mitteLeft = false;
    run.document().walk([&](host::Art* a) { mitteLeft = mitteLeft || a->name == "Mitte"; });
    EXPECT_FALSE(mitteLeft);
}

// The triangle sits on the centre of the selected curve as drawn: a bow
// whose handles reach far beyond it (handle box y 0..100 in the file, the
// curve 0..75) centres the triangle on the curve's box, computed here in
// closed form from the path as the host reads it.
TEST(UlmericFilter, ACurvedSeedCentresTheTriangleOnTheCurveAsDrawn) {
    const std::string in = Unique("bow.svg");
    testsupport::writeFile(in, R"(<svg xmlns="http://www.w3.org/2000/svg" width="400pt" height="500pt" viewBox="0 0 400 500">
  <path data-name="Bogen" data-selected="true" d="M100,200 C100,300 140,300 140,200" fill="none" stroke="#000"/>
</svg>)");
    auto input = Read(in);
    ASSERT_TRUE(input);
    const host::Art* seed = nullptr;
    input->walk([&](host::Art* a) {
        if (a->name == "Bogen") seed = a;
    });
    ASSERT_NE(seed, nullptr);
    const oracle::Box drawn = oracle::DrawnBox(seed->segments, seed->closed);
    ASSERT_NEAR(static_cast<double>(drawn.top - drawn.bottom), 75.0, 1e-4);

    const std::string out = Unique("bow_out.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Create Triangle", "--in", in, "--out", out});
    ASSERT_EQ(run.status, 0) << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const host::Layer* layer = doc->layerByTitle("VRO triangle");
    ASSERT_NE(layer, nullptr);
    const host::Art& frame = *layer->root->children.front()->children.front();
    ASSERT_EQ(frame.name, "Frame");
    const double gx = (frame.segments[0].anchor.x + frame.segments[1].anchor.x + frame.segments[2].anchor.x) / 3.0;
    const double gy = (frame.segments[0].anchor.y + frame.segments[1].anchor.y + frame.segments[2].anchor.y) / 3.0;
    EXPECT_NEAR(gx, static_cast<double>(drawn.CentreX()), 1e-3);
    EXPECT_NEAR(gy, static_cast<double>(drawn.CentreY()), 1e-3);
}

}  // namespace
