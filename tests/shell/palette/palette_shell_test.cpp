// The floating palette shell through the host's runtime: Darkune and a
// second palette module ("Probe", built for this test) loaded from their
// shared objects. The window menu they share, the palette's place from the
// preferences over three host runs, the show/hide item, the fly-out button,
// and what a palette holds while it lives.
#include "support.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/preferences.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/runtime/suite_server.hpp>
#include <host/dialogs/transcript.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace fs = std::filesystem;
using namespace host;

namespace {

constexpr const char* kDarkune = "Darkune";
constexpr const char* kProbe = "Probe";
// Darkune's palette resource is 196 × 180; its default size 212 × 264.
constexpr float kResourceWidth = 196;
constexpr float kResourceHeight = 180;

// One host run over the plug-ins folder and the preferences file.
class HostRun {
public:
    HostRun(const std::string& plugins, const std::string& preferences)
        : host_(std::make_unique<Host>(HostOptions{plugins, preferences})) {
        host_->setDocument(std::make_unique<Document>());
        runtime_ = std::make_unique<Runtime>(*host_);
        problems_ = runtime_->startup();
    }
    ~HostRun() { End(); }
    void End() {
        if (runtime_) runtime_->shutdown();
        runtime_.reset();
    }

    Host& host() { return *host_; }
    Runtime& runtime() { return *runtime_; }
    const std::vector<LoadProblem>& problems() const { return problems_; }

    template <class Suite>
    const Suite* suite(const char* name, int32_t version) {
        return static_cast<const Suite*>(host_->suites().find(name, version));
    }
    DialogRef palette(const char* name) { return host_->dialogs().findFloating(name); }
    FloatRect bounds(const char* name) {
        FloatRect b{0, 0, 0, 0};
        suite<ADMDialogSuite>(kADMDialogSuite, 10)->GetBoundsRect(palette(name), &b);
        return b;
    }
    std::pair<std::string, int32_t> dock(const char* name) {
        const char* group = nullptr;
        int32_t code = 0;
        suite<ADMDialogGroupSuite>(kADMDialogGroupSuite, 1)->GetDialogGroupInfo(palette(name), &group, &code);
        return {group ? group : "", code};
    }
    Module* module(const char* fileName) { return host_->plugins().byFileName(fileName); }
    MenuItemRecord* item(const std::string& name, const std::string& group) {
        for (const auto& i : host_->registry().menuItems())
            if (displayText(i->name) == name && displayText(i->groupName) == group) return i.get();
        return nullptr;
    }

private:
    std::unique_ptr<Host> host_;
    std::unique_ptr<Runtime> runtime_;
    std::vector<LoadProblem> problems_;
};

class PaletteShell : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(DARKUNE_SO, dir.file("Darkune.so"));
        fs::copy_file(PROBE_SO, dir.file("Probe.so"));
    }
    std::unique_ptr<HostRun> Run() { return std::make_unique<HostRun>(dir.path(), dir.file("preferences.json")); }

    testsupport::TempDir dir;
};

TEST_F(PaletteShell, SharedWindowMenuAndDefaultPlace) {
    auto run = Run();
    ASSERT_TRUE(run->problems().empty());
    Registry& registry = run->host().registry();
    const PluginRef darkune = run->module("Darkune.so")->ref();
    const PluginRef probe = run->module("Probe.so")->ref();

    // Darkune, first to start, made "QOR Dialogs" under "Tool Palettes"; the
    // probe found it and added only its own sub-menu and item.
    int openers = 0;
    for (const auto& i : registry.menuItems()) openers += i->name == "SDKWindowGroup";
    EXPECT_EQ(openers, 1);
    const MenuItemRecord* opener = run->item("SDKWindowGroup", kHostMenuGroupToolPalettes);
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->plugin, darkune);
    EXPECT_EQ(opener->text, "QOR Dialogs");
    const MenuGroupRecord* shared = registry.menuGroupByName("SDKWindowGroup");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->options, 1);
    const MenuItemRecord* darkuneMenu = run->item("Felsbänder Dialog", "SDKWindowGroup");
    const MenuItemRecord* probeMenu = run->item("Probe Dialog", "SDKWindowGroup");
    ASSERT_TRUE(darkuneMenu && probeMenu);
    EXPECT_EQ(probeMenu->plugin, probe);
    ASSERT_NE(registry.menuGroupByName("Felsb\xE4nder Dialog"), nullptr);
    ASSERT_NE(registry.menuGroupByName("Probe Dialog"), nullptr);
    const MenuItemRecord* window = run->item("Felsbänder Dialog", "Felsbänder Dialog");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->options, kMenuItemWantsUpdate);
    EXPECT_EQ(displayText(window->text), "Hide Felsbänder Dialog");  // after the first update
    EXPECT_NE(run->item("Darkune...", "SDKAboutPluginsGroupName"), nullptr);
    EXPECT_NE(run->item("Probe...", "SDKAboutPluginsGroupName"), nullptr);

    // Without stored preferences: bottom right of the layout area, the
    // resource's size subtracted, the top set 6 higher (which the dialog
    // manager reports 6 lower again), the default size.
    const FloatRect b = run->bounds(kDarkune);
    EXPECT_EQ(b.left, 1920 - kResourceWidth);
    EXPECT_EQ(b.top - DialogManager::kFloatingTitleBarHeight, 1080 - kResourceHeight - 6);
    EXPECT_EQ(b.right - b.left, 212.0f);
    EXPECT_EQ(b.bottom - b.top, 264.0f);
    EXPECT_EQ(run->dock(kDarkune), (std::pair<std::string, int32_t>{"QOR Dialogs", 7168}));
}

// The palette keeps its place, size and dock from run to run: what one run
// stores at its end the next one shows, with no creep.
TEST_F(PaletteShell, PlaceSurvivesThreeHostRuns) {
    FloatRect first{0, 0, 0, 0};
    {
        auto run = Run();
        // The user moves and resizes both palettes and docks Darkune elsewhere.
        const auto* dialogs = run->suite<ADMDialogSuite>(kADMDialogSuite, 10);
        const FloatRect moved{300, 400, 550, 700};
        dialogs->SetBoundsRect(run->palette(kDarkune), &moved);
        dialogs->SetBoundsRect(run->palette(kProbe), &moved);
        run->suite<ADMDialogGroupSuite>(kADMDialogGroupSuite, 1)
            ->SetDialogGroupInfo(run->palette(kDarkune), "Meine Paletten", 42);
        first = run->bounds(kDarkune);
        run->End();
        const Preferences::Value* location = run->host().preferences().get(kDarkune, "kADM_DPLocationStr");
        ASSERT_NE(location, nullptr);
        EXPECT_EQ(std::get<IntPoint>(*location).v, static_cast<int32_t>(first.top));
        for (const char* key : {"kADM_DPDockGroupStr", "kADM_DPDockCodeStr", "kADM_DPSizeStr", "kADM_DPVisibleStr"})
            EXPECT_NE(run->host().preferences().get(kDarkune, key), nullptr) << key;
        EXPECT_EQ(std::get<bool>(*run->host().preferences().get(kDarkune, "kADM_DPVisibleStr")), true);
    }
    for (int again = 0; again < 2; ++again) {
        auto run = Run();
        const FloatRect b = run->bounds(kDarkune);
        EXPECT_EQ(b.left, first.left);
        EXPECT_EQ(b.top, first.top);
        EXPECT_EQ(b.right, first.right);
        EXPECT_EQ(b.bottom, first.bottom);
        EXPECT_EQ(run->dock(kDarkune), (std::pair<std::string, int32_t>{"Meine Paletten", 42}));
        // The probe never reads its size: its place comes back, its size is the default.
        const FloatRect p = run->bounds(kProbe);
        EXPECT_EQ(p.left, first.left);
        EXPECT_EQ(p.top, first.top);
        EXPECT_EQ(p.right - p.left, 150.0f);
        EXPECT_EQ(p.bottom - p.top, 100.0f);
    }
}

TEST_F(PaletteShell, LongDockGroupNameIsCutTo63Characters) {
    {
        Preferences stored(dir.file("preferences.json"));
        stored.put(kDarkune, "kADM_DPDockGroupStr", std::string(100, 'g'));
    }
    auto run = Run();
    EXPECT_EQ(run->dock(kDarkune).first, std::string(63, 'g'));
}

TEST_F(PaletteShell, WindowItemShowsAndHidesAndTheAboutItem) {
    auto run = Run();
    MenuItemRecord* window = run->item("Felsbänder Dialog", "Felsbänder Dialog");
    ASSERT_NE(window, nullptr);
    const auto* dialogs = run->suite<ADMDialogSuite>(kADMDialogSuite, 10);
    EXPECT_EQ(displayText(window->text), "Hide Felsbänder Dialog");
    EXPECT_EQ(run->runtime().chooseMenuItem(*window).code, kNoErr);
    EXPECT_EQ(dialogs->IsVisible(run->palette(kDarkune)), 0);
    run->runtime().updateMenus();
    EXPECT_EQ(displayText(window->text), "Show Felsbänder Dialog");
    EXPECT_EQ(run->runtime().chooseMenuItem(*window).code, kNoErr);
    EXPECT_EQ(dialogs->IsVisible(run->palette(kDarkune)), 1);
    run->runtime().updateMenus();
    EXPECT_EQ(displayText(window->text), "Hide Felsbänder Dialog");

    MenuItemRecord* about = run->item("Darkune...", "SDKAboutPluginsGroupName");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(run->runtime().chooseMenuItem(*about).code, kNoErr);
    bool shown = false;
    for (const TranscriptEvent& e : run->host().transcript().events())
        shown |= e.kind == TranscriptEvent::Kind::AboutBox && e.title.find("About Darkune") != std::string::npos;
    EXPECT_TRUE(shown) << run->host().transcript().text();
}

// The probe's fly-out button: pressed with modifier 128 only the first
// entry is checked; choosing an entry does nothing else.
TEST_F(PaletteShell, FlyoutChecksFollowTheModifiers) {
    auto run = Run();
    std::string error;
    ASSERT_TRUE(run->host().dialogs().loadScript(
        R"({"dialogs": [{"dialog": "Probe", "actions": [{"pick": -5, "text": "Hide something", "modifiers": 128}]},
                        {"dialog": "Probe", "actions": [{"pick": -5, "position": 3, "modifiers": 64}]}]})",
        error))
        << error;
    const auto* items = run->suite<ADMItemSuite>(kADMItemSuite, 7);
    const auto* lists = run->suite<ADMListSuite>(kADMListSuite, 1);
    const auto* entries = run->suite<ADMEntrySuite>(kADMEntrySuite, 2);
    auto checks = [&] {
        ListRef list = items->GetList(
            run->suite<ADMDialogSuite>(kADMDialogSuite, 10)->GetItem(run->palette(kProbe), kDialogMenuButton));
        EXPECT_EQ(lists->NumberOfEntries(list), 11);
        return std::pair<int32_t, int32_t>{entries->IsChecked(lists->IndexEntry(list, 0)),
                                           entries->IsChecked(lists->IndexEntry(list, 1))};
    };
    ASSERT_TRUE(run->host().dialogs().driveFloating("Probe", error)) << error;
    EXPECT_EQ(checks(), (std::pair<int32_t, int32_t>{1, 0}));
    ASSERT_TRUE(run->host().dialogs().driveFloating("Probe", error)) << error;
    EXPECT_EQ(checks(), (std::pair<int32_t, int32_t>{0, 1}));
    EXPECT_TRUE(run->host().document()->layers.size() == 1);
}

// While a palette lives its module holds one acquisition of its suite table
// and one access reference on itself; after shutdown nothing. Without a
// palette the window item answers 0 and changes nothing, and a second
// started notification makes no second palette.
TEST_F(PaletteShell, WhatAPaletteHoldsAndCallsWithoutOne) {
    auto run = Run();
    Host& host = run->host();
    const PluginRef darkune = run->module("Darkune.so")->ref();
    const PluginRef probe = run->module("Probe.so")->ref();
    const int64_t bothTables = 31 + 27;  // Darkune's and the probe's rows
    EXPECT_EQ(host.counters().suiteAcquisitions, bothTables);
    EXPECT_EQ(host.registry().accessRefs(darkune), 1);
    EXPECT_EQ(host.registry().accessRefs(probe), 1);

    // A second started notification: still one palette, nothing more held.
    run->runtime().broadcast(kNotifierApplicationStarted);
    EXPECT_EQ(host.dialogs().floatingDialogs().size(), 2u);
    EXPECT_EQ(host.counters().suiteAcquisitions, bothTables);
    EXPECT_EQ(host.registry().accessRefs(darkune), 1);

    // The palette closed by the dialog manager: its position is stored and
    // what it held is given back.
    host.dialogs().destroyFloatingDialogs(darkune);
    EXPECT_EQ(host.counters().suiteAcquisitions, 27);
    EXPECT_EQ(host.registry().accessRefs(darkune), 0);
    EXPECT_NE(host.preferences().get(kDarkune, "kADM_DPLocationStr"), nullptr);
    MenuItemRecord* window = run->item("Felsbänder Dialog", "Felsbänder Dialog");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(run->runtime().chooseMenuItem(*window).code, kNoErr);
    run->runtime().updateMenus();
    EXPECT_EQ(displayText(window->text), "Hide Felsbänder Dialog");
    EXPECT_EQ(run->palette(kDarkune), nullptr);
    EXPECT_EQ(host.counters().suiteAcquisitions, 27);

    // The next notification makes it again.
    run->runtime().broadcast(kNotifierApplicationStarted);
    EXPECT_NE(run->palette(kDarkune), nullptr);
    EXPECT_EQ(host.counters().suiteAcquisitions, bothTables);
    EXPECT_EQ(host.registry().accessRefs(darkune), 1);

    run->End();
    EXPECT_EQ(host.counters().suiteAcquisitions, 0);
    EXPECT_EQ(host.registry().liveAccessRefs(), 0);
    EXPECT_EQ(host.counters().liveBlocks, 0);
    EXPECT_EQ(host.dialogs().liveDialogs(), 0);
}

}  // namespace
