// The runtime driving the test plug-in in-process: start-up, filters with
// scripted dialogs, live effects, file formats, tools, palettes, unload and
// reload, start-up failure, shutdown without leaks; and the runtime's own
// helpers (message log, code texts, selection specs).
#include "counters.hpp"
#include "e2e_support.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/model/document.hpp>
#include <host/model/live_effects.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/runtime/preferences.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <variant>

namespace {

constexpr float kMm = 2.834647f;

std::vector<host::TranscriptEvent::Kind> kindsOf(const host::Transcript& t) {
    std::vector<host::TranscriptEvent::Kind> kinds;
    for (const auto& e : t.events()) kinds.push_back(e.kind);
    return kinds;
}

void expectCountersZero(host::Host& h) {
    testsupport::ExpectNothingLeft(h.counters());
    EXPECT_EQ(h.registry().liveAccessRefs(), 0);
    EXPECT_EQ(h.dialogs().liveDialogs(), 0);
}

// A host on the fixture map with the test plug-in started.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { start(e2e::testPluginsDir()); }

    void start(const std::string& pluginsDir, bool failStartup = false) {
        runtime.reset();
        host.reset();
        host = std::make_unique<host::Host>(host::HostOptions{pluginsDir, ""});
        if (failStartup) host->preferences().put("TestPlugin", "FailStartup", true);
        std::string error;
        auto doc = host::readSvgFile(e2e::fixture("map.svg"), error);
        ASSERT_TRUE(doc) << error;
        host->setDocument(std::move(doc));
        runtime = std::make_unique<host::Runtime>(*host);
        problems = runtime->startup();
    }

    void TearDown() override {
        runtime.reset();
        host.reset();
    }

    void script(const std::string& json) {
        std::string error;
        ASSERT_TRUE(host->dialogs().loadScript(json, error)) << error;
    }
    void scriptFile(const std::string& name) { script(testsupport::readFile(e2e::fixture(name))); }

    host::Art* art(const std::string& name) {
        host::Art* found = nullptr;
        host->document()->walk([&](host::Art* a) {
            if (a->name == name && !found) found = a;
        });
        return found;
    }
    host::FilterRecord& filter() {
        std::string error;
        host::FilterRecord* f = runtime->findFilter("Move Selection", error);
        EXPECT_NE(f, nullptr) << error;
        return *f;
    }
    std::vector<host::LogEntry> log() { return host::readMessageLog(*host->document()->dictionary); }

    std::unique_ptr<host::Host> host;
    std::unique_ptr<host::Runtime> runtime;
    std::vector<host::LoadProblem> problems;
};

TEST_F(RuntimeTest, StartupRegistersEverythingAndOpensThePalette) {
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(runtime->startedModules().size(), 1u);
    host::Registry& reg = host->registry();
    ASSERT_EQ(reg.filters().size(), 1u);
    EXPECT_EQ(reg.filters()[0]->name, "TestPlugin Filter");
    EXPECT_EQ(reg.filters()[0]->category, "Test Category");
    EXPECT_EQ(reg.filters()[0]->title, "Move Selection");
    ASSERT_EQ(reg.liveEffects().size(), 1u);
    EXPECT_EQ(reg.liveEffects()[0]->category, "Test Category");
    ASSERT_EQ(reg.fileFormats().size(), 1u);
    EXPECT_EQ(reg.fileFormats()[0]->extension, "tpt");
    ASSERT_EQ(reg.tools().size(), 1u);
    // The started notifier made the palette; the menu update set its item's text.
    ASSERT_EQ(host->dialogs().floatingDialogs().size(), 1u);
    EXPECT_EQ(host->dialogs().floatingDialogs()[0].name, "TestPlugin Palette");
    const host::MenuItemRecord* paletteItem = nullptr;
    for (const auto& i : reg.menuItems())
        if (i->name == "TestPlugin Palette") paletteItem = i.get();
    ASSERT_NE(paletteItem, nullptr);
    EXPECT_EQ(paletteItem->text, "Hide TestPlugin Palette");
    EXPECT_EQ(reg.accessRefs(runtime->startedModules()[0]->ref()), 1);
}

TEST_F(RuntimeTest, FilterRunsItsScriptedDialogThenGoAndLogsOnlyTheNewEntry) {
    scriptFile("move.json");
    host::FilterRecord& f = filter();
    host::RunResult r = runtime->runFilter(f);
    ASSERT_FALSE(r.refusedByHost()) << r.problem;
    EXPECT_EQ(r.code, kNoErr);

    host::Art* road = art("road");
    ASSERT_NE(road, nullptr);
    EXPECT_NEAR(road->segments[0].anchor.x, 10 + 10 * kMm, 1e-3);
    EXPECT_NEAR(road->segments[0].anchor.y, 10 - 5 * kMm, 1e-3);
    EXPECT_NEAR(art("track")->segments[0].anchor.x, 100, 1e-6);  // not selected

    // The parameter handle the module made stays with the filter.
    ASSERT_NE(f.parameters, nullptr);
    const std::vector<uint8_t>* bytes = host->memory().bytes(f.parameters);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->size(), 8u);
    float stored[2];
    std::memcpy(stored, bytes->data(), sizeof stored);
    EXPECT_NEAR(stored[0], 10 * kMm, 1e-4);
    EXPECT_NEAR(stored[1], -5 * kMm, 1e-4);

    const std::vector<host::LogEntry> entries = log();
    ASSERT_EQ(entries.size(), 2u);  // the fixture's entry and the new one
    EXPECT_EQ(entries[1].title, "TestPlugin");
    EXPECT_EQ(entries[1].lines, (std::vector<std::string>{"Verschobene Pfade: 1", "Neu geladen: 0"}));

    const auto& events = host->transcript().events();
    using Kind = host::TranscriptEvent::Kind;
    ASSERT_EQ(kindsOf(host->transcript()), (std::vector<Kind>{Kind::Dialog, Kind::LogEntry}));
    EXPECT_EQ(events[1].title, "TestPlugin");
    ASSERT_EQ(events[1].fields.size(), 2u);
    EXPECT_EQ(events[1].fields[0].second, "Verschobene Pfade: 1");
}

TEST_F(RuntimeTest, CancelledParametersSkipGoAndRestoreTheBlock) {
    scriptFile("move.json");
    host::FilterRecord& f = filter();
    ASSERT_EQ(runtime->runFilter(f).code, kNoErr);
    const FloatPoint after = art("road")->segments[0].anchor;
    const std::vector<uint8_t> before = *host->memory().bytes(f.parameters);

    scriptFile("cancel.json");
    EXPECT_EQ(runtime->runFilter(f).code, kCancelled);
    EXPECT_EQ(art("road")->segments[0].anchor.x, after.x);
    EXPECT_EQ(log().size(), 2u);
    EXPECT_EQ(*host->memory().bytes(f.parameters), before);
}

TEST_F(RuntimeTest, NothingSelectedShowsTheErrorBoxWithoutLogEntry) {
    std::string error;
    ASSERT_TRUE(host::applySelection(*host->document(), {"none"}, error)) << error;
    host::RunResult r = runtime->runFilter(filter());  // no script: OK on the defaults
    EXPECT_EQ(r.code, kSelectionInvalid);
    EXPECT_EQ(host::errorCodeText(r.code), "!sel");
    const auto& events = host->transcript().events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, host::TranscriptEvent::Kind::ErrorBox);
    EXPECT_NE(events.back().text().find("Es ist kein Pfad selektiert."), std::string::npos);
    EXPECT_NE(events.back().text().find("!sel"), std::string::npos);
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(RuntimeTest, CancelCheckStopsTheOperation) {
    host->user().cancelAfter = 1;
    EXPECT_EQ(runtime->runFilter(filter()).code, kCancelled);
    EXPECT_EQ(art("road")->segments[0].anchor.x, 10.0f);
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(RuntimeTest, UnloadIsRefusedWhileThePaletteHoldsTheModuleAndReloadKeepsGlobals) {
    scriptFile("move.json");
    host::FilterRecord& f = filter();
    ASSERT_EQ(runtime->runFilter(f).code, kNoErr);
    host::Module& m = *runtime->startedModules()[0];

    host::RunResult refused = runtime->unloadModule(m);
    EXPECT_TRUE(refused.refusedByHost());
    EXPECT_TRUE(m.loaded());

    host->dialogs().destroyFloatingDialogs(m.ref());
    EXPECT_EQ(host->registry().liveAccessRefs(), 0);
    ASSERT_EQ(runtime->unloadModule(m).code, kNoErr);
    EXPECT_FALSE(m.loaded());
    EXPECT_NE(m.globals, nullptr);

    // The next call loads it back; the globals and the filter's parameters are the old ones.
    ASSERT_EQ(runtime->runFilter(f).code, kNoErr);
    EXPECT_TRUE(m.loaded());
    EXPECT_EQ(log().back().lines, (std::vector<std::string>{"Verschobene Pfade: 1", "Neu geladen: 1"}));
    EXPECT_NEAR(art("road")->segments[0].anchor.x, 10 + 20 * kMm, 1e-3);  // the kept 10 mm, twice

    runtime->shutdown();
    expectCountersZero(*host);
    EXPECT_EQ(std::get<int32_t>(*host->preferences().get("TestPlugin", "ShutdownNotified")), 2);
}

TEST_F(RuntimeTest, LiveEffectKeepsItsParametersWithTheArt) {
    std::string error;
    host::LiveEffectRecord* effect = runtime->findLiveEffect("Move Selection", error);
    ASSERT_NE(effect, nullptr) << error;

    scriptFile("cancel.json");
    EXPECT_EQ(runtime->applyLiveEffect(*effect).code, kCancelled);
    EXPECT_TRUE(art("road")->effects().empty());

    scriptFile("move.json");
    ASSERT_EQ(runtime->applyLiveEffect(*effect).code, kNoErr);
    host::Art* road = art("road");
    ASSERT_EQ(road->effects().size(), 1u);
    EXPECT_EQ(road->effects()[0].effectName, "Move Selection");
    const host::DictEntry* dx = road->effects()[0].parameters->find("dx");
    ASSERT_NE(dx, nullptr);
    EXPECT_NEAR(dx->real, 10 * kMm, 1e-4);
    // The art as drawn stays; it shows the effect's output.
    EXPECT_EQ(road->segments[0].anchor.x, 10.0f);
    EXPECT_NEAR(shownGeometry(*road).segments[0].anchor.x, 10 + 10 * kMm, 1e-3);
    EXPECT_TRUE(art("track")->effects().empty());

    // The saved document keeps the effect on the art.
    auto reread = host::readSvgString(host::writeSvgString(*host->document()), error);
    ASSERT_TRUE(reread) << error;
    bool found = false;
    reread->walk([&](host::Art* a) {
        if (a->name == "road") found = a->effects().size() == 1 && a->effects()[0].parameters->find("dx");
    });
    EXPECT_TRUE(found);

    ASSERT_TRUE(host::applySelection(*host->document(), {"none"}, error));
    host::RunResult r = runtime->applyLiveEffect(*effect);
    EXPECT_TRUE(r.refusedByHost());
    EXPECT_EQ(r.code, kSelectionInvalid);

    runtime->shutdown();
    expectCountersZero(*host);
}

// Applying the effect again to art that carries it (as read from a saved
// document) edits that instance: the dialog starts from its stored values
// and OK replaces them; no second instance is stacked on the art, and the
// effect runs again from the art as drawn, so applying it twice shows what
// applying it once did.
TEST_F(RuntimeTest, ReapplyingALiveEffectEditsTheInstanceTheArtCarries) {
    std::string error;
    host::LiveEffectRecord* effect = runtime->findLiveEffect("Move Selection", error);
    ASSERT_NE(effect, nullptr) << error;
    scriptFile("move.json");
    ASSERT_EQ(runtime->applyLiveEffect(*effect).code, kNoErr);
    const float x0 = art("road")->segments[0].anchor.x;
    EXPECT_EQ(x0, 10.0f);

    auto reread = host::readSvgString(host::writeSvgString(*host->document()), error);
    ASSERT_TRUE(reread) << error;
    host->setDocument(std::move(reread));
    ASSERT_EQ(art("road")->effects().size(), 1u);

    // No script: OK on the values the dialog started with, the stored 10 mm.
    ASSERT_EQ(runtime->applyLiveEffect(*effect).code, kNoErr);
    host::Art* road = art("road");
    ASSERT_EQ(road->effects().size(), 1u);
    EXPECT_NEAR(road->effects()[0].parameters->find("dx")->real, 10 * kMm, 1e-4);
    EXPECT_EQ(road->segments[0].anchor.x, x0);
    EXPECT_NEAR(shownGeometry(*road).segments[0].anchor.x, x0 + 10 * kMm, 1e-3);

    script(R"({"dialogs":[{"dialog":"TestPlugin Plug-in Dialog","actions":[{"set":4,"value":"3"},{"press":1}]}]})");
    ASSERT_EQ(runtime->applyLiveEffect(*effect).code, kNoErr);
    ASSERT_EQ(road->effects().size(), 1u);
    EXPECT_NEAR(road->effects()[0].parameters->find("dx")->real, 3 * kMm, 1e-4);
    EXPECT_EQ(road->segments[0].anchor.x, x0);
    EXPECT_NEAR(shownGeometry(*road).segments[0].anchor.x, x0 + 3 * kMm, 1e-3);

    runtime->shutdown();
    expectCountersZero(*host);
}

// Whatever changes the art as drawn (a filter, a tool, the host itself) runs
// its effects again on it; art inside art with effects runs its own first.
TEST_F(RuntimeTest, ChangesOfTheArtAsDrawnRunItsEffectsAgain) {
    std::string error;
    host::LiveEffectRecord* effect = runtime->findLiveEffect("Move Selection", error);
    ASSERT_NE(effect, nullptr) << error;
    scriptFile("move.json");  // 10 mm right, 5 mm down
    ASSERT_EQ(runtime->applyLiveEffect(*effect).code, kNoErr);
    host::Art* road = art("road");
    auto expectShown = [&](float x, float y, const char* after) {
        const host::PathGeometry shown = shownGeometry(*road);
        ASSERT_EQ(shown.segments.size(), road->segments.size()) << after;
        EXPECT_NEAR(shown.segments[0].anchor.x, x + 10 * kMm, 1e-3) << after;
        EXPECT_NEAR(shown.segments[0].anchor.y, y - 5 * kMm, 1e-3) << after;
        EXPECT_EQ(road->segments[0].anchor.x, x) << after;
        EXPECT_EQ(road->segments[0].anchor.y, y) << after;
    };
    expectShown(10, 10, "the effect");

    // The filter moves the art as drawn by its own 10 mm and -5 mm.
    scriptFile("move.json");
    ASSERT_EQ(runtime->runFilter(filter()).code, kNoErr);
    expectShown(road->segments[0].anchor.x, road->segments[0].anchor.y, "the filter");
    EXPECT_NEAR(road->segments[0].anchor.x, 10 + 10 * kMm, 1e-3);

    // A change the host makes itself runs them when it asks.
    for (PathSegment& s : road->segments) s.anchor.x += 7, s.in.x += 7, s.out.x += 7;
    const float x = road->segments[0].anchor.x, y = road->segments[0].anchor.y;
    EXPECT_EQ(runtime->runLiveEffects(), kNoErr);
    expectShown(x, y, "a move");

    // The road in a group that carries the effect too: its own run first,
    // then the group's on the result.
    host::Art* group = host->document()->newArt(kGroupArt, kPlaceAbove, road);
    ASSERT_TRUE(host->document()->reorderArt(road, kPlaceInsideOnTop, group));
    auto parameters = std::make_shared<host::Dictionary>(*road->effects()[0].parameters);
    group->editEffects().push_back({road->effects()[0].effectName, parameters});
    EXPECT_EQ(runtime->runLiveEffects(), kNoErr);
    EXPECT_EQ(road->effectOutput(), nullptr);  // the group's output covers it
    ASSERT_NE(group->effectOutput(), nullptr);
    EXPECT_NEAR(shownGeometry(*road).segments[0].anchor.x, x + 20 * kMm, 1e-3);

    // An effect that no running module registered: shown as drawn, with a note.
    group->editEffects()[0].effectName = "Blur";
    EXPECT_EQ(runtime->runLiveEffects(), kNoErr);
    EXPECT_EQ(group->effectOutput(), nullptr);
    EXPECT_EQ(shownGeometry(*road).segments[0].anchor.x, x);
    ASSERT_FALSE(host->transcript().events().empty());
    EXPECT_NE(host->transcript().events().back().text().find("the live effect \"Blur\" is not available"),
              std::string::npos)
        << host->transcript().events().back().text();

    runtime->shutdown();
    expectCountersZero(*host);
}

TEST_F(RuntimeTest, FileFormatExportsOpensAndPlaces) {
    testsupport::TempDir dir;
    std::string error;
    host::FileFormatRecord* format = runtime->findFileFormat("Test Points", error);
    ASSERT_NE(format, nullptr) << error;

    const std::string points = dir.file("road.tpt");
    ASSERT_EQ(runtime->exportFile(*format, points).code, kNoErr);
    EXPECT_EQ(testsupport::readFile(points), "10 10\n60 10\n60 50\n");

    const uint64_t before = host->document()->serial;
    ASSERT_EQ(runtime->openFile(*format, points).code, kNoErr);
    EXPECT_NE(host->document()->serial, before);  // a new document
    ASSERT_NE(art("Test Points"), nullptr);
    EXPECT_EQ(art("road"), nullptr);
    EXPECT_EQ(art("Test Points")->segments.size(), 3u);

    ASSERT_EQ(runtime->placeFile(*format, points).code, kNoErr);
    int placed = 0;
    host->document()->walk([&](host::Art* a) { placed += a->name == "Test Points"; });
    EXPECT_EQ(placed, 2);

    host::RunResult missing = runtime->openFile(*format, dir.file("missing.tpt"));
    EXPECT_TRUE(missing.refusedByHost());

    // A file the module cannot take answers its own code; a refusing check
    // leaves the document as it was.
    testsupport::writeFile(dir.file("empty.tpt"), "no numbers\n");
    EXPECT_EQ(host::errorCodeText(runtime->placeFile(*format, dir.file("empty.tpt")).code), "TPT?");
    const uint64_t current = host->document()->serial;
    EXPECT_EQ(host::errorCodeText(runtime->openFile(*format, dir.file("empty.tpt")).code), "TPT?");
    EXPECT_EQ(host->document()->serial, current);

    runtime->shutdown();
    expectCountersZero(*host);
}

TEST_F(RuntimeTest, ToolDragEventsEachStartFromTheArtworkAtThePress) {
    std::string error;
    host::ToolRecord* tool = runtime->findTool("Test Move", error);
    ASSERT_NE(tool, nullptr) << error;
    ASSERT_EQ(runtime->dragTool(*tool, {{0, 0}, {10, 0}, {20, 5}}).code, kNoErr);
    EXPECT_EQ(host->registry().selectedTool(), tool);
    host::Art* road = art("road");
    ASSERT_NE(road, nullptr);
    EXPECT_NEAR(road->segments[0].anchor.x, 30, 1e-4);  // 10 + 20, not 10 + 10 + 20
    EXPECT_NEAR(road->segments[0].anchor.y, 15, 1e-4);
    const auto entries = log();
    ASSERT_EQ(entries.size(), 3u);  // one per drag event
    EXPECT_EQ(entries[1].lines, std::vector<std::string>{"Versatz: 10.0 0.0"});
    EXPECT_EQ(entries[2].lines, std::vector<std::string>{"Versatz: 20.0 5.0"});

    // Dragging back to the press point leaves the artwork as it was.
    ASSERT_EQ(runtime->dragTool(*tool, {{5, 5}, {9, 9}, {5, 5}}).code, kNoErr);
    EXPECT_NEAR(art("road")->segments[0].anchor.x, 30, 1e-4);
}

TEST_F(RuntimeTest, PaletteIsFoundByItsItemAndDrivenByTheScript) {
    std::string error;
    auto palette = runtime->findPalette("TestPlugin Palette", error);
    ASSERT_TRUE(palette) << error;
    EXPECT_FALSE(runtime->findPalette("No Such Palette", error));
    EXPECT_NE(error.find("TestPlugin Palette"), std::string::npos);  // the reason lists the open ones

    host::RunResult noEntry = runtime->drivePalette(*palette);
    EXPECT_TRUE(noEntry.refusedByHost());

    scriptFile("palette.json");
    host::RunResult r = runtime->drivePalette(*palette);
    ASSERT_FALSE(r.refusedByHost()) << r.problem;
    EXPECT_NEAR(art("road")->segments[0].anchor.y, 10 + 2 * kMm, 1e-3);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[1].title, "Test Palette");
    EXPECT_EQ(log()[1].lines, std::vector<std::string>{"Nach oben: 1"});

    runtime->shutdown();
    expectCountersZero(*host);
}

TEST_F(RuntimeTest, ModulesAreKeyedByFileWhenTheyShareAFilterName) {
    testsupport::TempDir dir;
    std::filesystem::copy_file(TEST_PLUGIN_SO, dir.file("A.so"));
    std::filesystem::copy_file(TEST_PLUGIN_SO, dir.file("B.so"));
    start(dir.path());
    ASSERT_TRUE(problems.empty());
    ASSERT_EQ(runtime->startedModules().size(), 2u);
    ASSERT_EQ(host->registry().filters().size(), 2u);
    EXPECT_EQ(host->registry().filters()[0]->name, host->registry().filters()[1]->name);

    std::string error;
    EXPECT_EQ(runtime->findFilter("Move Selection", error), nullptr);
    EXPECT_NE(error.find("A.so:Move Selection"), std::string::npos);
    EXPECT_NE(error.find("B.so:Move Selection"), std::string::npos);
    for (const std::string name : {"B.so:Move Selection", "B:TestPlugin Filter"}) {
        host::FilterRecord* f = runtime->findFilter(name, error);
        ASSERT_NE(f, nullptr) << name << ": " << error;
        EXPECT_EQ(host->registry().moduleOf(f->plugin)->fileName, "B.so");
    }
    scriptFile("move.json");
    EXPECT_EQ(runtime->runFilter(*runtime->findFilter("B.so:Move Selection", error)).code, kNoErr);
    EXPECT_EQ(log().size(), 2u);

    runtime->shutdown();
    expectCountersZero(*host);
}

TEST_F(RuntimeTest, AModuleWhoseStartupFailsIsReportedAndLeftOut) {
    start(e2e::testPluginsDir(), true);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].reason.find("FAIL"), std::string::npos);
    EXPECT_TRUE(runtime->startedModules().empty());
    EXPECT_TRUE(host->registry().filters().empty());  // what it registered before failing is dropped
    EXPECT_TRUE(host->dialogs().floatingDialogs().empty());  // it got no started notifier
    std::string error;
    EXPECT_EQ(runtime->findFilter("Move Selection", error), nullptr);
    runtime->shutdown();
    expectCountersZero(*host);
}

TEST_F(RuntimeTest, ShutdownAfterEveryKindOfCallLeavesNothingLive) {
    scriptFile("move.json");
    ASSERT_EQ(runtime->runFilter(filter()).code, kNoErr);
    std::string error;
    scriptFile("move.json");
    ASSERT_EQ(runtime->applyLiveEffect(*runtime->findLiveEffect("Move Selection", error)).code, kNoErr);
    ASSERT_EQ(runtime->dragTool(*runtime->findTool("Test Move", error), {{0, 0}, {1, 1}}).code, kNoErr);
    runtime->shutdown();
    EXPECT_FALSE(runtime->running());
    expectCountersZero(*host);
    // The shutdown notifier reached the module before its shutdown freed its globals.
    const host::Preferences::Value* notified = host->preferences().get("TestPlugin", "ShutdownNotified");
    ASSERT_NE(notified, nullptr);
    EXPECT_EQ(std::get<int32_t>(*notified), 1);
    runtime->shutdown();  // a second shutdown does nothing
}

// ---- the runtime's helpers --------------------------------------------------------

TEST(RuntimeMessageLog, ReadsEntriesByNumberAndSurvivesOddLogs) {
    host::Dictionary d;
    EXPECT_TRUE(host::readMessageLog(d).empty());
    EXPECT_EQ(host::lastLogEntryNumber(d), -1);
    auto str = [&](const std::string& key, const std::string& value) {
        host::DictEntry& e = d.set(key);
        e.type = kStringEntry;
        e.string = value;
    };
    host::DictEntry& last = d.set("ActuellMessages");  // set() may move entries: looked up again below
    last.type = kIntegerEntry;
    last.integer = 11;
    str("PlugInMessage00", "first");
    str("PlugInMessageN0", "2");
    str("PlugInMessage10", "a");
    str("PlugInMessage20", "b");
    str("PlugInMessage011", "eleventh");  // entry 11's title; its line 1 is "PlugInMessage111"
    str("PlugInMessageN11", "x");          // not a number: the lines that exist
    str("PlugInMessage111", "line of 11");
    str("PlugInMessage01", "F\xe4higkeit");  // Windows-1252 becomes UTF-8
    str("PlugInMessageN1", "3");             // line 2 is missing
    str("PlugInMessage11", "one");
    str("PlugInMessage31", "three");
    str("PlugInMessage012", "beyond ActuellMessages");
    const auto log = host::readMessageLog(d);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log[1].title, "F\xc3\xa4higkeit");
    EXPECT_EQ(log[1].lines, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(log[2].number, 11);
    EXPECT_EQ(log[2].lines, std::vector<std::string>{"line of 11"});

    d.find("ActuellMessages")->integer = 2147483647;  // a hostile count costs nothing
    EXPECT_EQ(host::readMessageLog(d).size(), 4u);
    d.find("ActuellMessages")->type = kStringEntry;
    EXPECT_TRUE(host::readMessageLog(d).empty());
}

TEST(RuntimeErrorCodeText, FourCharactersOrDecimal) {
    const std::pair<ErrorCode, const char*> cases[] = {
        {kSelectionInvalid, "!sel"}, {kCancelled, "STOP"}, {-108, "-108"}, {271, "271"}, {5, "5"}, {0, "0"},
        {SDK_FOURCC('a', 'b', '\n', 'd'), "ab?d"}};
    for (const auto& [code, text] : cases) EXPECT_EQ(host::errorCodeText(code), text) << code;
}

TEST(RuntimeSelection, SpecsReplaceTheSelectionInOrder) {
    std::string error;
    auto doc = host::readSvgFile(e2e::fixture("map.svg"), error);
    ASSERT_TRUE(doc) << error;
    host::Layer* locked = doc->insertLayer(nullptr, kPlaceAboveAll, "Locked");
    locked->editable = false;
    doc->currentLayer = locked;
    doc->newArt(kPathArt, kPlaceInsideOnTop, nullptr)->name = "road";
    auto selected = [&] {
        std::vector<std::string> names;
        doc->walk([&](host::Art* a) {
            if (a->attrs & kArtSelected) names.push_back(a->name + "@" + a->layer->title);
        });
        return names;
    };
    struct Case {
        std::vector<std::string> specs;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"all"}, {"track@Roads", "road@Roads"}},  // not the locked layer's art; track is on top
        {{"all", "none"}, {}},
        {{"layer:Roads"}, {"track@Roads", "road@Roads"}},
        {{"name:track"}, {"track@Roads"}},
        {{"name:road"}, {"road@Roads"}},  // the locked one stays as it is
        {{"none", "name:track"}, {"track@Roads"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(host::applySelection(*doc, c.specs, error)) << error;
        EXPECT_EQ(selected(), c.expected) << c.specs.front();
    }
    for (const std::string bad : {"layer:Nope", "everything", "name:"}) {
        ASSERT_TRUE(host::applySelection(*doc, {"name:track"}, error));
        EXPECT_FALSE(host::applySelection(*doc, {bad}, error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(selected(), std::vector<std::string>{"track@Roads"}) << "unchanged after " << bad;
    }
}

}  // namespace
