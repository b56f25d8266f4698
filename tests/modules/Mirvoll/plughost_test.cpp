// Regular line pattern end to end: the module loaded from its shared object
// by plughost, its dialog driven by scripts, the pattern read back from the
// saved map; and in-process through the host's runtime, for the block kept
// with the filter across OK and Cancel.
#include "mirvoll.hpp"
#include "plughost_e2e.hpp"
#include "plugin_runtime.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/runtime/runtime.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ProcessResult;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;
using testsupport::TempDir;

const std::string kFixture = std::string(FIXTURE_DIR) + "/rivers.svg";

using testsupport::contains;

std::string Entry(int paths, int segments, int symbols) {
    return "[message log] Regular Line Pattern\n    Anzahl verarbeiteter Paths: " + std::to_string(paths) +
           "\n    mit " + std::to_string(segments) + " Segmenten\n    Anzahl Symbole " + std::to_string(symbols) +
           "\n";
}

// The placed groups by name.
std::vector<const host::Art*> Placed(const host::Document& doc, const std::string& name) {
    std::vector<const host::Art*> found;
    if (const host::Layer* layer = doc.layerByTitle("VRO_SYMBOL_OCCURRENCES"))
        for (const auto& child : layer->root->children)
            if (child->name == name) found.push_back(child.get());
    return found;
}

ProcessResult RunWith(const TempDir& dir, const std::string& script) {
    std::vector<std::string> args = {"run", "--filter", "Regular Line Pattern", "--in", kFixture, "--out",
                                      dir.file("out.svg")};
    if (!script.empty()) {
        testsupport::writeFile(dir.file("script.json"), script);
        args.insert(args.end(), {"--dialogs", dir.file("script.json")});
    }
    return RunPlughost(args);
}

TEST(MirvollPlughost, RegistersItsFilterAndAboutItem) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Mirvoll.so  plug-in \"Mirvoll\"\n"
                                  "  filter       Thematic Maps > Regular Line Pattern  [Mirvoll Filter]\n"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "About SDK Plug-ins > Mirvoll...")) << run.out;
}

TEST(MirvollPlughost, TheDefaultsLaySymbolOneEveryMillimetreClosingExactly) {
    TempDir dir;
    const ProcessResult run = RunWith(dir, "");
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* field :
         {"[dialog] Mirvoll Plug-in Dialog -> 1\n", "    12: SYMBOL_1\n", "    13: 1.00\n", "    21: [ ] 2. Symbol? \n",
          "    22: SYMBOL_1 (disabled)\n", "    23: 1.00 (disabled)\n", "    31: [ ] 3. Symbol? \n",
          "    33: 1.00 (disabled)\n", "    41: [x] Exakter Abschluss mit dem 1. Symbol? \n", "    42: 5.00\n"})
        EXPECT_TRUE(contains(run.out, field)) << field << run.out;
    // 200 and 140 points: 70 and 49 whole millimetres, stretched by 0.8 %,
    // so symbol 1 also just before each end.
    EXPECT_TRUE(contains(run.out, Entry(2, 5, 121))) << run.out;

    auto doc = Read(dir.file("out.svg"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->layers.front()->title, "VRO_SYMBOL_OCCURRENCES");
    const auto placed = Placed(*doc, "SYMBOL_1");
    ASSERT_EQ(placed.size(), 121u);
    // The first symbol of the Lauter: the box 4 by 2 about (20, 100).
    bool found = false;
    for (const host::Art* g : placed) {
        FloatRect box{};
        ASSERT_TRUE(doc->bounds(g, box));
        if (std::fabs(box.left - 18) < 1e-3 && std::fabs(box.right - 22) < 1e-3 &&
            std::fabs(box.bottom - 99) < 1e-3 && std::fabs(box.top - 101) < 1e-3)
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST(MirvollPlughost, TheSecondRowTakesPartOnceItsBoxIsTicked) {
    TempDir dir;
    const ProcessResult run =
        RunWith(dir, R"({"dialogs":[{"dialog":"Mirvoll Plug-in Dialog","actions":[)"
                     R"({"set":13,"value":"5"},{"check":21,"on":true},)"
                     R"({"pick":22,"text":"Brücke"},{"set":23,"value":"2.5"},{"check":41,"on":false},{"press":1}]}]})");
    ASSERT_EQ(run.status, 0) << run.out;
    {
        // Before its box is ticked the row's field is disabled: typing into
        // it then refuses the script, and nothing is saved.
        TempDir early;
        const ProcessResult refused =
            RunWith(early, R"({"dialogs":[{"dialog":"Mirvoll Plug-in Dialog","actions":[)"
                           R"({"set":23,"value":"2.5"},{"check":21,"on":true},{"press":1}]}]})");
        EXPECT_EQ(refused.status, 64);
        EXPECT_TRUE(contains(refused.out, "item 23 is disabled when this action comes")) << refused.out;
        EXPECT_FALSE(testsupport::fileExists(early.file("out.svg")));
    }
    for (const char* field : {"    13: 5.00\n", "    21: [x] 2. Symbol? \n", "    22: Brücke\n", "    23: 2.50\n",
                              "    41: [ ] Exakter Abschluss mit dem 1. Symbol? \n", "    42: 5.00 (disabled)\n"})
        EXPECT_TRUE(contains(run.out, field)) << field << run.out;
    // Period 7.5 mm: 10 + 9 symbols along 200 points, 7 + 6 along 140.
    EXPECT_TRUE(contains(run.out, Entry(2, 5, 32))) << run.out;
    auto doc = Read(dir.file("out.svg"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Placed(*doc, "SYMBOL_1").size(), 17u);
    const auto bridges = Placed(*doc, "Brücke");
    ASSERT_EQ(bridges.size(), 15u);
    EXPECT_EQ(bridges.front()->children.size(), 2u);
}

TEST(MirvollPlughost, AStaleEntryLeavesTheMapUnchanged) {
    // Position 2 is the list's empty placeholder behind the two groups.
    TempDir dir;
    const ProcessResult run = RunWith(
        dir, R"({"dialogs":[{"dialog":"Mirvoll Plug-in Dialog","actions":[{"pick":12,"position":2},{"press":1}]}]})");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    12: \n")) << run.out;
    EXPECT_FALSE(contains(run.out, "[message log]")) << run.out;
    EXPECT_TRUE(contains(run.out, "no change")) << run.out;
    EXPECT_EQ(testsupport::readFile(dir.file("out.svg")), testsupport::readFile(kFixture));
}

// ---- in-process through the runtime ----------------------------------------------------

class MirvollRuntime : public testsupport::OneModuleRuntimeTest {
protected:
    void SetUp() override { Start(MIRVOLL_SO, "Mirvoll.so", "Regular Line Pattern"); }
    host::RunResult RunOnFreshMap(const std::string& script = "") { return RunOn(Read(kFixture), script); }
    mirvoll::LinePatternParameters Block() {
        mirvoll::LinePatternParameters p{};
        const std::vector<uint8_t>* bytes = host_->memory().bytes(filter_->parameters);
        EXPECT_TRUE(bytes != nullptr && bytes->size() == sizeof p);
        if (bytes != nullptr && bytes->size() == sizeof p) std::memcpy(&p, bytes->data(), sizeof p);
        return p;
    }

};

TEST_F(MirvollRuntime, CancelRestoresTheBlockWithItsNamesAndAMillimetreComesBackAsTyped) {
    ASSERT_EQ(RunOnFreshMap(R"({"dialogs":[{"dialog":"Mirvoll Plug-in Dialog","actions":[)"
                            R"({"pick":12,"text":"Brücke"},{"set":13,"value":"2"},{"check":31,"on":true},)"
                            R"({"pick":32,"text":"SYMBOL_1"},{"set":33,"value":"0.75"},{"press":1}]}]})")
                  .code,
              kNoErr);
    const mirvoll::LinePatternParameters ok = Block();
    EXPECT_EQ(ok.symbolEntry1, 1);
    EXPECT_STREQ(ok.symbolName1, "Br\xFC" "cke");  // Windows-1252
    EXPECT_FLOAT_EQ(static_cast<float>(ok.distance1), 2 * 2.834647f);
    EXPECT_EQ(ok.useSymbol3, 1);
    EXPECT_STREQ(ok.symbolName3, "SYMBOL_1");

    EXPECT_EQ(RunOnFreshMap(R"({"dialogs":[{"dialog":"Mirvoll Plug-in Dialog","actions":[)"
                            R"({"pick":12,"text":"SYMBOL_1"},{"set":13,"value":"7"},{"check":21,"on":true},)"
                            R"({"check":31,"on":false},{"press":2}]}]})")
                  .code,
              kCancelled);
    const mirvoll::LinePatternParameters restored = Block();
    EXPECT_EQ(std::memcmp(&restored, &ok, sizeof ok), 0);

    ASSERT_EQ(RunOnFreshMap().code, kNoErr);
    std::vector<const host::TranscriptEvent*> dialogs;
    for (const auto& e : host_->transcript().events())
        if (e.kind == host::TranscriptEvent::Kind::Dialog) dialogs.push_back(&e);
    ASSERT_EQ(dialogs.size(), 3u);
    const host::TranscriptEvent& third = *dialogs[2];
    const std::pair<const char*, const char*> shown[] = {{"12", "Brücke"},           {"13", "2.00"},
                                                         {"21", "[ ] 2. Symbol? "},  {"31", "[x] 3. Symbol? "},
                                                         {"32", "SYMBOL_1"},         {"33", "0.75"}};
    for (const auto& [id, value] : shown) {
        ASSERT_TRUE(third.field(id)) << id;
        EXPECT_EQ(*third.field(id), value) << id;
    }
}

TEST_F(MirvollRuntime, TheDialogMakesTheReferenceLayerWhenItIsMissingOrEmpty) {
    for (const bool keepEmptyLayer : {false, true}) {
        auto doc = std::make_unique<host::Document>();
        if (keepEmptyLayer) doc->insertLayer(nullptr, kPlaceAboveAll, "VRO_SYMBOL_REFERENCES");
        host_->setDocument(std::move(doc));
        ASSERT_EQ(runtime_->filterParameters(*filter_).code, kNoErr);
        const host::Layer* layer = host_->document()->layers.front().get();
        EXPECT_EQ(layer->title, "VRO_SYMBOL_REFERENCES");
        ASSERT_EQ(layer->root->children.size(), 1u);
        const host::Art& symbol = *layer->root->children.front();
        EXPECT_EQ(symbol.name, "SYMBOL_1");
        ASSERT_EQ(symbol.children.size(), 1u);
        EXPECT_EQ(symbol.children.front()->segments.size(), 7u);
        EXPECT_FALSE(symbol.children.front()->closed);
    }
}

}  // namespace
