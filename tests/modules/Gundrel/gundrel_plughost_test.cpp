// The area builder end to end: the module loaded by plughost from its shared
// object, its dialog driven by scripts, the areas read back from the saved
// SVG.
#include "plughost_e2e.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ProcessResult;
constexpr auto Unique = testsupport::programTempFile;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;
constexpr auto Named = testsupport::namedArtChecked;

const std::string kFixture = std::string(FIXTURE_DIR) + "/network.svg";

using testsupport::contains;

std::string Script(const std::string& name, const std::string& actions) {
    const std::string path = Unique(name + ".json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Gundrel Plug-in Dialog","actions":[)" + actions + "]}]}");
    return path;
}

std::vector<const host::Art*> PathsOf(const host::Document& doc, const std::string& layer) {
    std::vector<const host::Art*> paths;
    if (const host::Layer* l = doc.layerByTitle(layer))
        host::Document::walkLayer(*l, [&](host::Art* a) {
            if (a->type == kPathArt) paths.push_back(a);
        });
    return paths;
}

TEST(GundrelModule, RegistersItsFilter) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Gundrel.so  plug-in \"Gundrel\"\n"
                                  "  filter       Data Harmonization > Gundrel  [Gundrel Filter]\n"))
        << run.out;
}

TEST(GundrelFilter, BuildsTheTwoFieldsOnThePickedLayer) {
    const std::string out = Unique("fields.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Gundrel", "--in", kFixture, "--out", out, "--dialogs",
                     Script("fields", R"({"pick":8,"text":"Flächen"},{"set":7,"value":"4"},{"press":1})")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "[message log] Gundrel\n"
                                  "    Von 6 selektierten Paths\n"
                                  "    und 17 selektierten Punkten\n"
                                  "    und bei 2 getesteten Flaechenvarianten\n"
                                  "    wurden 2 Flaechen erzeugt.\n"
                                  "    Ungefaehre Laufzeit in Sekunden: 0 \n"))
        << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const auto areas = PathsOf(*doc, "Flächen");
    ASSERT_EQ(areas.size(), 2u);
    for (const host::Art* a : areas) {
        EXPECT_TRUE(a->closed);
        EXPECT_EQ(a->segments.size(), 6u);  // the outer ring around both was dropped
    }
    EXPECT_EQ(doc->currentLayer, doc->layerByTitle("Flächen"));
    EXPECT_FALSE(Named(*doc, "Mitte")->attrs & kArtSelected);
    EXPECT_TRUE(Named(*doc, "Hecke")->attrs & kArtSelected);
    EXPECT_TRUE(Named(*doc, "Teich")->attrs & kArtSelected);
}

TEST(GundrelFilter, TheEmptyEntryNamesNoLayerAndTheErrorIsShown) {
    const std::string out = Unique("nolayer.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Gundrel", "--in", kFixture, "--out", out, "--dialogs",
                                           Script("nolayer", R"({"pick":8,"position":2},{"press":1})")});
    ASSERT_EQ(run.status, 0) << run.out;  // the filter answers 0 whatever its run returned
    EXPECT_TRUE(contains(run.out, "[error box] Error Dialog -> 1\n"
                                  "    2: The filter cannot complete because of an unknown error.\n"
                                  "    3: NFND\n"))
        << run.out;
    EXPECT_FALSE(contains(run.out, "[message log]")) << run.out;
    EXPECT_TRUE(contains(run.out, "no change")) << run.out;
}

TEST(GundrelFilter, NothingSelectedWritesTheWarning) {
    const std::string out = Unique("none.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Gundrel", "--in", kFixture, "--out", out, "--select", "none", "--dialogs",
                     Script("none", R"({"pick":8,"text":"Flächen"},{"press":1})")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "[message log] Gundrel\n    W A R N U N G\n    Bitte Objekte selektieren!\n"))
        << run.out;
}

}  // namespace
