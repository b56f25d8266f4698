// Generalize Buildings end to end: the module loaded by plughost from its
// shared object, its dialog's popups driven by scripts, the figure read
// back from the saved SVG; and through the runtime in-process where a second
// run must see the block the first left.
#include "holmbrak.hpp"
#include "plughost_e2e.hpp"
#include "plugin_runtime.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::ProcessResult;
constexpr auto Unique = testsupport::programTempFile;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;

const std::string kFixture = std::string(FIXTURE_DIR) + "/farmstead.svg";

std::string Script(const std::string& name, const std::string& actions) {
    const std::string path = Unique(name + ".json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Holmbrak Plug-in Dialog","actions":[)" + actions + "]}]}");
    return path;
}

using testsupport::contains;

// The paths of a layer, top first.
std::vector<const host::Art*> PathsOf(const host::Document& doc, const std::string& layer) {
    std::vector<const host::Art*> paths;
    if (const host::Layer* l = doc.layerByTitle(layer))
        host::Document::walkLayer(*l, [&](host::Art* a) {
            if (a->type == kPathArt) paths.push_back(a);
        });
    return paths;
}

TEST(HolmbrakModule, RegistersItsFilter) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Holmbrak.so  plug-in \"Holmbrak\"\n"
                                  "  filter       Data Harmonization > Generalize Buildings  [Holmbrak Filter]\n"))
        << run.out;
}

TEST(HolmbrakFilter, DrawsTheCornerFigureOnThePickedLayer) {
    const std::string script = Script("corner", R"({"pick":8,"text":"Generalisiert"},{"pick":10,"text":"Ecke"},)"
                                                R"({"pick":9,"text":"hoch"},{"set":7,"value":"1.2"},{"press":1})");
    const std::string out = Unique("corner.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Generalize Buildings", "--in", kFixture, "--out", out, "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    // The popup opened on the defaults: the second listed layer, "Rechteck", "mittel".
    EXPECT_TRUE(contains(run.out, "    8: Generalisiert\n    2002: Art der Generalisierung:\n    10: Ecke\n")) << run.out;
    // Five buildings; the fence is open and not counted.
    EXPECT_TRUE(contains(run.out, "[message log] Generalize Buildings)\n"
                                  "    Anzahl zusammengefasster Flächen: 5\n"))
        << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const std::vector<const host::Art*> figure = PathsOf(*doc, "Generalisiert");
    ASSERT_EQ(figure.size(), 1u);
    EXPECT_EQ(figure[0]->segments.size(), 6u);
    EXPECT_TRUE(figure[0]->closed);
    EXPECT_TRUE(figure[0]->attrs & kArtSelected);
    EXPECT_EQ(doc->currentLayer, doc->layerByTitle("Generalisiert"));
    // The buildings stay, selected; the turned L's edges follow them (20 degrees).
    const std::vector<const host::Art*> buildings = PathsOf(*doc, "Gebäude");
    ASSERT_EQ(buildings.size(), 6u);
    EXPECT_TRUE(buildings[0]->attrs & kArtSelected);
    for (std::size_t k = 0; k < 6; ++k) {
        const FloatPoint a = figure[0]->segments[k].anchor, b = figure[0]->segments[(k + 1) % 6].anchor;
        double r = std::fmod(std::atan2(double{b.y} - a.y, double{b.x} - a.x) * 180 / std::numbers::pi - 20.0, 90.0);
        if (r < 0) r += 90;
        EXPECT_LT(std::min(r, 90 - r), 1e-3) << k;
    }
}

TEST(HolmbrakFilter, ARowOfEveryBuildingAndAFixedRow) {
    for (const auto& [perRow, paths] : {std::pair{"0", 5u}, {"3", 3u}}) {
        const std::string script = Script(std::string("row") + perRow,
                                          R"({"pick":8,"position":0},{"pick":10,"text":"Reihe"},{"set":11,"value":")" +
                                              std::string(perRow) + R"("},{"press":1})");
        const std::string out = Unique(std::string("row") + perRow + ".svg");
        const ProcessResult run = RunPlughost(
            {"run", "--filter", "Generalize Buildings", "--in", kFixture, "--out", out, "--dialogs", script});
        ASSERT_EQ(run.status, 0) << run.out;
        auto doc = Read(out);
        ASSERT_TRUE(doc);
        EXPECT_EQ(PathsOf(*doc, "Generalisiert").size(), paths) << perRow;
    }
}

TEST(HolmbrakFilter, NothingSelectedDrawsNothingAndLogsZero) {
    const std::string script = Script("none", R"({"pick":8,"text":"Generalisiert"},{"press":1})");
    const std::string out = Unique("none.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Generalize Buildings", "--in", kFixture, "--out", out,
                                           "--select", "none", "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "[message log] Generalize Buildings)\n"
                                  "    Anzahl zusammengefasster Flächen: 0\n"))
        << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(PathsOf(*doc, "Generalisiert").empty());
}

TEST(HolmbrakFilter, TheEmptyLastEntryNamesNoLayerAndNothingHappens) {
    // Only the visible, editable layers are listed, then the empty entry.
    const std::string script = Script("empty", R"({"pick":8,"position":3},{"press":1})");
    const std::string out = Unique("empty.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Generalize Buildings", "--in", kFixture, "--out", out, "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;  // the filter answers 0 whatever its run returned
    EXPECT_TRUE(contains(run.out, "    8: \n")) << run.out;
    EXPECT_FALSE(contains(run.out, "[message log]")) << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(PathsOf(*doc, "Generalisiert").empty());
    EXPECT_EQ(PathsOf(*doc, "Straßen").size(), 1u);  // the road alone
    const ProcessResult hidden = RunPlughost({"run", "--filter", "Generalize Buildings", "--in", kFixture, "--out",
                                              out, "--dialogs", Script("hidden", R"({"pick":8,"text":"Versteckt"})")});
    EXPECT_TRUE(contains(hidden.out, "no such entry")) << hidden.out;
}

// ---- in-process: the block a second run finds ----------------------------------------------

class HolmbrakRuntime : public testsupport::OneModuleRuntimeTest {
protected:
    void SetUp() override { Start(HOLMBRAK_SO, "Holmbrak.so", "Generalize Buildings"); }
    const holmbrak::HolmbrakParameters* Block() {
        std::vector<uint8_t>* bytes = host_->memory().bytes(filter_->parameters);
        return bytes != nullptr && bytes->size() >= sizeof(holmbrak::HolmbrakParameters)
                   ? reinterpret_cast<const holmbrak::HolmbrakParameters*>(bytes->data())
                   : nullptr;
    }
};

TEST_F(HolmbrakRuntime, AnEntryNumberThatTheLayerListLacksLeavesTheEmptyEntryChosen) {
    host_->setDocument(Read(kFixture));
    std::string error;
    ASSERT_TRUE(host_->dialogs().loadScript(
        R"({"dialogs":[{"dialog":"Holmbrak Plug-in Dialog","actions":[{"pick":8,"text":"Gebäude"},)"
        R"({"pick":9,"position":2},{"pick":10,"position":2},{"press":1}]}]})",
        error))
        << error;
    ASSERT_EQ(runtime_->runFilter(*filter_).code, kNoErr);
    ASSERT_NE(Block(), nullptr);
    EXPECT_EQ(Block()->layerEntry, 2);
    EXPECT_STREQ(Block()->layerName, "Geb\xE4ude");
    EXPECT_EQ(Block()->resolution, 2);
    EXPECT_EQ(Block()->kind, 3);

    // A map with one layer: entry number 2 is not in the list, so the popup
    // shows its first entry from menu 800, the empty one, now at position 1:
    // OK reads that position and an empty name, and nothing is drawn.
    auto small = std::make_unique<host::Document>();
    host::Art* house = small->appendChild(small->layers.front()->root.get(), kPathArt);
    for (FloatPoint p : {FloatPoint{0, 0}, {40, 0}, {40, 30}, {0, 30}}) house->segments.push_back({p, p, p, 1});
    house->closed = true;
    house->attrs = kArtSelected;
    host_->setDocument(std::move(small));
    ASSERT_EQ(runtime_->runFilter(*filter_).code, kNoErr);
    EXPECT_EQ(Block()->layerEntry, 1);
    EXPECT_STREQ(Block()->layerName, "");
    EXPECT_EQ(host_->document()->layers.front()->root->children.size(), 1u);
    EXPECT_EQ(host_->document()->dictionary->find("ActuellMessages"), nullptr);
}

}  // namespace
