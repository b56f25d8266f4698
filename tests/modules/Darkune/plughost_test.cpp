// The rock-band palette end to end: the module loaded by plughost from its
// shared object, its palette driven by dialog scripts on a fixture of three
// selected paths (8, 4 and 5 anchors), the result read back from the saved
// SVG. The palette writes no message-log entry.
#include "support.hpp"
#include "darkune_test_support.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ProcessResult;

std::string Unique(const std::string& name) {
    static const testsupport::TempDir dir;
    return dir.file(name);
}

// plughost with the build's plug-ins folder and no preferences; standard
// error in the same text.
ProcessResult RunPlughost(std::vector<std::string> args) {
    if (args.front() != "log") args.insert(args.end(), {"--plugins", testsupport::pluginsDir(), "--no-preferences"});
    return testsupport::runPlughost(args, {.mergeStderr = true});
}

// The palette driven by a script of actions on the "Darkune" dialog.
ProcessResult Palette(const std::string& in, const std::string& out, const std::string& actions,
                      std::vector<std::string> more = {}) {
    const std::string script = Unique(out + ".json");
    testsupport::writeFile(script, R"({"dialogs": [{"dialog": "Darkune", "actions": [)" + actions + "]}]}");
    std::vector<std::string> args = {"palette", "--palette", "Felsbänder Dialog", "--in", in, "--out", Unique(out),
                                     "--dialogs", script};
    args.insert(args.end(), more.begin(), more.end());
    return RunPlughost(args);
}

using darkunetest::kFixture;
// "Schattenseite", "gross", the preset button, the mask, create.
const std::string kShadowLargeWithMask =
    R"({"pick": 10, "text": "Schattenseite"}, {"pick": 11, "text": "gross"}, {"press": 4},
       {"check": 40, "on": true})";
const std::string kCreate = R"({"press": 3})";

std::unique_ptr<host::Document> Read(const std::string& path) {
    std::string error;
    auto doc = host::readSvgFile(path, error);
    EXPECT_TRUE(doc) << error;
    return doc;
}

std::vector<std::string> Titles(const host::Document& doc) {
    std::vector<std::string> titles;
    for (const auto& layer : doc.layers) titles.push_back(layer->title);
    return titles;
}

// Children of the band groups ("Felsband"), top group first.
std::vector<std::size_t> BandGroupSizes(const host::Layer& layer) {
    std::vector<std::size_t> sizes;
    for (const auto& group : layer.root->children) {
        EXPECT_EQ(group->name, "Felsband");
        for (const auto& piece : group->children) EXPECT_EQ(piece->name, "Cliff");
        sizes.push_back(group->children.size());
    }
    return sizes;
}

std::vector<float> StrokeWidths(const host::Layer& layer) {
    std::vector<float> widths;
    for (const auto& group : layer.root->children)
        for (const auto& piece : group->children) widths.push_back(piece->style->stroke.width);
    return widths;
}

using testsupport::contains;

TEST(RockBandPalette, ShadowLargeWithMaskThenAgainOnTheResult) {
    const ProcessResult run = Palette(kFixture, "bands.svg", kShadowLargeWithMask + ", " + kCreate);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "[dialog] Darkune")) << run.out;
    EXPECT_TRUE(contains(run.out, "    32: 1 Felsbänder konnten nicht erzeugt werden\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    26: 0.150\n")) << run.out;  // the preset filled and enabled width 6
    EXPECT_FALSE(contains(run.out, "[message log]")) << run.out;
    EXPECT_FALSE(contains(run.out, "[dialog script]")) << run.out;

    auto doc = Read(Unique("bands.svg"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Titles(*doc), (std::vector<std::string>{"Schattenseite/gross", "Maske", "Karte"}));
    EXPECT_EQ(BandGroupSizes(*doc->layers[0]), (std::vector<std::size_t>{50, 20}));
    const host::Layer& mask = *doc->layers[1];
    ASSERT_EQ(mask.root->children.size(), 2u);
    for (const auto& outline : mask.root->children) EXPECT_EQ(outline->name, "Cliff");
    const ProcessResult log = RunPlughost({"log", Unique("bands.svg")});
    EXPECT_EQ(log.status, 0);
    EXPECT_NE(log.out.find("has no message log"), std::string::npos) << log.out;

    // Again on that output: new groups on top, both layers reused.
    const ProcessResult again = Palette(Unique("bands.svg"), "again.svg", kShadowLargeWithMask + ", " + kCreate);
    ASSERT_EQ(again.status, 0) << again.out;
    auto twice = Read(Unique("again.svg"));
    ASSERT_TRUE(twice);
    EXPECT_EQ(Titles(*twice), (std::vector<std::string>{"Schattenseite/gross", "Maske", "Karte"}));
    EXPECT_EQ(BandGroupSizes(*twice->layers[0]), (std::vector<std::size_t>{50, 20, 50, 20}));
    EXPECT_EQ(twice->layers[1]->root->children.size(), 4u);
}

TEST(RockBandPalette, ScaleFiftyHalvesEveryWidth) {
    ASSERT_EQ(Palette(kFixture, "full.svg", kShadowLargeWithMask + ", " + kCreate).status, 0);
    const ProcessResult half =
        Palette(kFixture, "half.svg", kShadowLargeWithMask + R"(, {"set": 31, "value": "50"}, )" + kCreate);
    ASSERT_EQ(half.status, 0) << half.out;
    auto full = Read(Unique("full.svg"));
    auto halved = Read(Unique("half.svg"));
    ASSERT_TRUE(full && halved);
    const std::vector<float> a = StrokeWidths(*full->layers[0]);
    const std::vector<float> b = StrokeWidths(*halved->layers[0]);
    ASSERT_EQ(a.size(), 70u);
    ASSERT_EQ(b.size(), a.size());
    int thick = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(b[i], a[i] / 2, 1e-6) << i;
        thick += a[i] > 0.5f;  // widths 8 to 10 of the shadow side
    }
    EXPECT_GT(thick, 0);
}

TEST(RockBandPalette, NegativeWidthDrawsNothingAndSaysSo) {
    const ProcessResult run = Palette(kFixture, "negative.svg",
                                      kShadowLargeWithMask + R"(, {"set": 27, "value": "-0.02"}, )" + kCreate);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    32: Strichstärken und Skalierung bitte >= 0\n")) << run.out;
    auto doc = Read(Unique("negative.svg"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Titles(*doc), (std::vector<std::string>{"Karte"}));
}

// Nothing selected: the message line stays blank and the (light, large)
// layer is made all the same. The preset button on the light side disables
// widths 6 to 10 and leaves their numbers.
TEST(RockBandPalette, NothingSelectedAndLightSidePresets) {
    const ProcessResult run =
        Palette(kFixture, "empty.svg",
                R"({"pick": 10, "text": "Schattenseite"}, {"pick": 11, "text": "klein"}, {"press": 4},
                   {"pick": 10, "text": "Lichtseite"}, {"pick": 11, "text": "gross"}, {"press": 4}, )" +
                    kCreate,
                {"--select", "none"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    32: " + std::string(51, ' ') + "\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    21: 0.050\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    25: 0.150\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    26: 0.120 (disabled)\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    30: 0.180 (disabled)\n")) << run.out;
    auto doc = Read(Unique("empty.svg"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Titles(*doc), (std::vector<std::string>{"Lichttseite/gross", "Karte"}));
    EXPECT_TRUE(doc->layers[0]->root->children.empty());
}

// A symbol instance is one object, not the paths of its symbol: a selected
// instance of a symbol drawn like a band draws no band.
TEST(RockBandPalette, ASymbolInstanceIsNoBand) {
    const std::string in = Unique("symbol.svg");
    testsupport::writeFile(in, R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 300 300"
    xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">
  <defs><symbol id="band"><path d="M20,60 L60,55 100,62 140,58 140,90 100,95 60,88 20,92 Z"/></symbol></defs>
  <g inkscape:groupmode="layer" inkscape:label="Karte">
    <use data-name="Felszeichen" href="#band" x="10" y="10" data-selected="true"/>
  </g>
</svg>)");
    const ProcessResult run = Palette(in, "symbol-out.svg", kShadowLargeWithMask + ", " + kCreate);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    32: " + std::string(51, ' ') + "\n")) << run.out;
    auto doc = Read(Unique("symbol-out.svg"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Titles(*doc), (std::vector<std::string>{"Schattenseite/gross", "Karte"}));
    EXPECT_TRUE(doc->layers[0]->root->children.empty());
}

}  // namespace
