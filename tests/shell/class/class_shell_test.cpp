// Lifecycle of a class-based module through the kit's PluginMain: start-up
// registrations, the FilterAlgorithms token, filter and About calls,
// unload and reload, shutdown, failures and the exception guard.
#include "shell_fixture.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

class ClassShellTest : public ShellFixture {};

TEST_F(ClassShellTest, StartupRegistersInOrderAndHoldsTheSuites) {
    ASSERT_EQ(Startup(), kNoErr);
    ASSERT_NE(globals, nullptr);

    const Events expected = {
        "SetPluginName Tester",
        "AddNotifier Tester App Started Notifier / AI Application Started Notifier",
        "AddMenuItem About SDK Plug-ins in About",
        "AddMenuGroupAsSubMenu SDKAboutPluginsGroupName under About SDK Plug-ins",
        "AddMenuItem Tester... in SDKAboutPluginsGroupName",
        "AddFilter Tester Filter / Thematic Maps / Regular Line Pattern",
        "AddNotifier Tester AI Application Shutdown Notifier / AI Application Shutdown Notifier",
    };
    EXPECT_EQ(host.events, expected);

    auto* object = Object();
    EXPECT_STREQ(object->GetPluginName(), "Tester");
    EXPECT_EQ(object->filterCount, 1);
    EXPECT_EQ(object->filterHandles[0], FilterAt(0));
    EXPECT_EQ(object->aboutMenuItem, MenuItemNamed("Tester..."));
    EXPECT_EQ(object->shutdownNotifier, NotifierNamed("Tester AI Application Shutdown Notifier"));
    EXPECT_EQ(object->algorithms, nullptr);
    EXPECT_EQ(host.filters[0].options, 0);
    EXPECT_EQ(host.filters[0].menuItem->autoUpdate, (std::vector<int32_t>{1, 0, 0, 2, 0, 0, 0}));

    // The five base suites, then the module's 21 rows, each held once.
    const Events rows = {"SP Access Suite 3",      "SP Plug-ins Suite 4",     "AI Notifier Suite 2",
                         "AI Context Suite 4",     "ADM Basic Suite 10",      "AI Menu Suite 9",
                         "AI Unicode String Suite 6", "SP Blocks Suite 2",    "AI Filter Suite 2",
                         "AI MdMemory Suite 1",    "AI Dictionary Suite 6",   "AI Document Suite 11",
                         "AI Matching Art Suite 5", "AI Path Suite 8",        "AI Real Math Suite 1",
                         "AI Layer Suite 11",      "AI Art Suite 14",         "AI Art Set Suite 6",
                         "AI Path Style Suite 10", "AI User Suite 6",         "ADM Dialog Suite 10",
                         "ADM Item Suite 7",       "AS Lib Suite 2",          "ADM List Suite 1",
                         "ADM Notifier Suite 2",   "ADM Entry Suite 2"};
    ASSERT_GE(host.acquired.size(), rows.size());
    EXPECT_EQ(Events(host.acquired.begin(), host.acquired.begin() + static_cast<long>(rows.size())), rows);
    EXPECT_EQ(host.held["AI Menu Suite"], 1);
    EXPECT_EQ(host.held["ADM Basic Suite"], 1);
    // Module code finds the suites, base suites included, in the shared variables.
    EXPECT_NE(sMenu, nullptr);
    EXPECT_NE(sADMBasic, nullptr);
    EXPECT_NE(sNotifier, nullptr);
    EXPECT_EQ(sBasic, host.Basic());
    EXPECT_TRUE(host.errorAlerts.empty());
}

TEST_F(ClassShellTest, AboutItemJoinsAnExistingSharedGroup) {
    host.menuItems.push_back({"About SDK Plug-ins", "About", "About SDK Plug-ins", {}});
    host.menuGroups.push_back({"SDKAboutPluginsGroupName", &host.menuItems.back()});
    ASSERT_EQ(Startup(), kNoErr);
    int openers = 0;
    for (const auto& item : host.menuItems) openers += item.name == "About SDK Plug-ins";
    EXPECT_EQ(openers, 1);
    EXPECT_EQ(host.menuGroups.size(), 1u);
    EXPECT_EQ(Object()->aboutMenuItem, MenuItemNamed("Tester..."));
}

TEST_F(ClassShellTest, ApplicationStartedMakesOneZeroedTokenAndKeepsIt) {
    ASSERT_EQ(Startup(), kNoErr);
    const std::size_t blocks = host.liveBlocks.size();
    ASSERT_EQ(ApplicationStarted(), kNoErr);
    auto* token = Object()->algorithms;
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(*reinterpret_cast<unsigned char*>(token), 0);  // the host's block came dirty
    EXPECT_EQ(host.liveBlocks.size(), blocks + 1);

    ASSERT_EQ(ApplicationStarted(), kNoErr);
    EXPECT_EQ(Object()->algorithms, token);
    EXPECT_EQ(host.liveBlocks.size(), blocks + 1);
}

TEST_F(ClassShellTest, FilterCallsRunBeforeTheTokenExists) {
    ASSERT_EQ(Startup(), kNoErr);
    ASSERT_EQ(Object()->algorithms, nullptr);
    MemHandle parameters = nullptr;
    EXPECT_EQ(GetParameters(FilterAt(0), parameters), kNoErr);
    EXPECT_EQ(gProbe.dialogCalls, 1);
    EXPECT_EQ(Go(FilterAt(0), parameters), kNoErr);
    EXPECT_EQ(gProbe.filterRuns, std::vector<FilterHandle>{FilterAt(0)});
}

TEST_F(ClassShellTest, UnloadAndReloadKeepTheObjectWithoutRegisteringAgain) {
    ASSERT_EQ(Startup(), kNoErr);
    ASSERT_EQ(ApplicationStarted(), kNoErr);
    auto* object = Object();
    const auto about = object->aboutMenuItem;
    const auto shutdown = object->shutdownNotifier;
    const auto filter = object->filterHandles[0];
    const auto token = object->algorithms;
    const auto appStarted = object->GetAppStartedNotifier();
    const std::size_t registrations = host.events.size();

    ASSERT_EQ(Unload(), kNoErr);
    EXPECT_EQ(host.HeldTotal(), 0);
    EXPECT_EQ(sMenu, nullptr);
    EXPECT_EQ(sADMBasic, nullptr);
    void* kept = globals;

    // The module's code is gone while unloaded: the object's dispatch
    // pointer now leads nowhere. Reload must rebuild it before any use.
    std::memset(kept, 0xAB, sizeof(void*));

    ASSERT_EQ(Reload(), kNoErr);
    EXPECT_EQ(globals, kept);
    object = Object();
    EXPECT_STREQ(object->GetPluginName(), "Tester");
    EXPECT_EQ(object->aboutMenuItem, about);
    EXPECT_EQ(object->shutdownNotifier, shutdown);
    EXPECT_EQ(object->filterHandles[0], filter);
    EXPECT_EQ(object->filterCount, 1);
    EXPECT_EQ(object->algorithms, token);
    EXPECT_EQ(object->GetAppStartedNotifier(), appStarted);
    EXPECT_EQ(host.held["AI Menu Suite"], 1);
    EXPECT_NE(sMenu, nullptr);

    EXPECT_EQ(Go(filter, nullptr), kNoErr);
    EXPECT_EQ(gProbe.filterRuns.size(), 1u);
    EXPECT_EQ(ApplicationStarted(), kNoErr);
    EXPECT_EQ(Object()->algorithms, token);
    EXPECT_EQ(host.events.size(), registrations);  // nothing registered twice
}

TEST_F(ClassShellTest, ACallAfterUnloadHoldsTheSuitesOnlyForItsDuration) {
    ASSERT_EQ(Startup(), kNoErr);
    ASSERT_EQ(Unload(), kNoErr);
    EXPECT_EQ(Go(Object()->filterHandles[0], nullptr), kNoErr);
    EXPECT_EQ(gProbe.filterRuns.size(), 1u);
    EXPECT_EQ(host.HeldTotal(), 0);
}

TEST_F(ClassShellTest, EmptyTitleListRegistersNoFilterAndStartsUp) {
    host.titleList = {"<First Mac index is 1>", ""};
    ASSERT_EQ(Startup(), kNoErr);
    EXPECT_TRUE(host.filters.empty());
    EXPECT_EQ(Object()->filterCount, 0);
    EXPECT_NE(Object()->shutdownNotifier, nullptr);

    // No filter is the first one; an unknown filter gets no dialog.
    MemHandle parameters = nullptr;
    EXPECT_EQ(GetParameters(nullptr, parameters), kNoErr);
    EXPECT_EQ(gProbe.dialogCalls, 0);
}

TEST_F(ClassShellTest, TwoPairsDialogForTheFirstGoForBoth) {
    host.titleList = {"<First Mac index is 1>", "Thematic Maps", "First", "Thematic Maps", "Second"};
    ASSERT_EQ(Startup(), kNoErr);
    ASSERT_EQ(host.filters.size(), 2u);
    EXPECT_EQ(Object()->filterCount, 2);
    EXPECT_EQ(host.filters[1].name, "Tester Filter");
    EXPECT_EQ(host.filters[1].title, "Second");

    MemHandle first = nullptr, second = nullptr;
    EXPECT_EQ(GetParameters(FilterAt(0), first), kNoErr);
    EXPECT_EQ(GetParameters(FilterAt(1), second), kNoErr);
    EXPECT_EQ(gProbe.dialogCalls, 1);
    EXPECT_EQ(second, nullptr);

    EXPECT_EQ(Go(FilterAt(0), first), kNoErr);
    EXPECT_EQ(Go(FilterAt(1), second), kNoErr);
    EXPECT_EQ(gProbe.filterRuns, (std::vector<FilterHandle>{FilterAt(0), FilterAt(1)}));
}

TEST_F(ClassShellTest, AtMostTenFiltersAndLongTitlesAreCut) {
    host.titleList = {"<First Mac index is 1>"};
    for (int i = 0; i < 12; ++i) {
        host.titleList.push_back("Category " + std::to_string(i));
        host.titleList.push_back(std::string(100, 'T'));
    }
    ASSERT_EQ(Startup(), kNoErr);
    EXPECT_EQ(host.filters.size(), 10u);
    EXPECT_EQ(Object()->filterCount, 10);
    EXPECT_EQ(host.filters[9].category, "Category 9");
    EXPECT_EQ(host.filters[0].title, std::string(64, 'T'));
}

TEST_F(ClassShellTest, ForeignMenuItemsAndNotifiersChangeNothing) {
    ASSERT_EQ(Startup(), kNoErr);
    ASSERT_EQ(ApplicationStarted(), kNoErr);
    auto* token = Object()->algorithms;

    fake::MenuItem foreignItem{"Other...", "SDKAboutPluginsGroupName", "Other...", {}};
    EXPECT_EQ(MenuGo(fake::HandleOf<MenuItemHandle>(&foreignItem)), kNoErr);
    EXPECT_EQ(MenuGo(nullptr), kNoErr);
    EXPECT_TRUE(host.aboutBoxes.empty());

    fake::Notifier foreign{"Other AI Application Shutdown Notifier", kNotifierApplicationShutdown};
    EXPECT_EQ(Notify(fake::HandleOf<NotifierHandle>(&foreign), kNotifierApplicationShutdown), kNoErr);
    EXPECT_EQ(Notify(nullptr, kNotifierApplicationShutdown), kNoErr);
    EXPECT_EQ(Object()->algorithms, token);

    EXPECT_EQ(MenuGo(Object()->aboutMenuItem), kNoErr);
    ASSERT_EQ(host.aboutBoxes.size(), 1u);
    EXPECT_EQ(host.aboutBoxes[0].first, "About Tester");

    EXPECT_EQ(Notify(Object()->shutdownNotifier, kNotifierApplicationShutdown), kNoErr);
    EXPECT_EQ(Object()->algorithms, nullptr);
}

TEST_F(ClassShellTest, ShutdownGivesEverythingBack) {
    ASSERT_EQ(Startup(), kNoErr);
    ASSERT_EQ(ApplicationStarted(), kNoErr);
    ASSERT_EQ(Notify(Object()->shutdownNotifier, kNotifierApplicationShutdown), kNoErr);
    EXPECT_EQ(Shutdown(), kNoErr);
    EXPECT_EQ(globals, nullptr);
    EXPECT_TRUE(host.liveBlocks.empty());
    EXPECT_EQ(host.HeldTotal(), 0);
    EXPECT_EQ(sMenu, nullptr);
    EXPECT_EQ(sADMBasic, nullptr);
    EXPECT_TRUE(host.errorAlerts.empty());
}

TEST_F(ClassShellTest, ShutdownWithoutTheNotificationStillFreesTheToken) {
    ASSERT_EQ(Startup(), kNoErr);
    ASSERT_EQ(ApplicationStarted(), kNoErr);
    EXPECT_EQ(Shutdown(), kNoErr);
    EXPECT_TRUE(host.liveBlocks.empty());
}

// ---- failures -----------------------------------------------------------------------

struct StartupFailure {
    const char* name;
    const char* failingOperation;  // empty: none
    const char* missingSuite;      // empty: none
    ErrorCode expected;
    int filters;  // registered with the host
    int filterCount;
    bool objectKept;
};

class StartupFailureTest : public ShellFixture, public ::testing::WithParamInterface<StartupFailure> {};

TEST_P(StartupFailureTest, EndsAsThePlugInProtocolSays) {
    const StartupFailure& c = GetParam();
    if (*c.failingOperation) host.failing[c.failingOperation] = kBadParameter;
    if (*c.missingSuite) host.missingSuites.insert(c.missingSuite);
    EXPECT_EQ(Startup(), c.expected);
    EXPECT_EQ(globals != nullptr, c.objectKept);
    EXPECT_EQ(static_cast<int>(host.filters.size()), c.filters);
    if (c.objectKept) {
        EXPECT_EQ(Object()->filterCount, c.filterCount);
        EXPECT_TRUE(host.errorAlerts.empty());
        ASSERT_EQ(Shutdown(), kNoErr);
    } else {
        EXPECT_EQ(host.errorAlerts.size(), 1u);  // shown once, not once per layer
    }
    EXPECT_TRUE(host.liveBlocks.empty());
    EXPECT_EQ(host.HeldTotal(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailureTest,
    ::testing::Values(
        // Filter and About registration errors are not reported; start-up goes on.
        StartupFailure{"FilterRefused", "AddFilter", "", kNoErr, 0, 0, true},
        StartupFailure{"MenuUpdateRefused", "UpdateMenuItemAutomatically", "", kNoErr, 1, 0, true},
        StartupFailure{"AboutItemRefused", "AddMenuItem Tester...", "", kNoErr, 1, 1, true},
        // The shutdown notifier decides; the object goes.
        StartupFailure{"ShutdownNotifierRefused", "AddNotifier AI Application Shutdown Notifier", "", kBadParameter, 1, 0,
                       false},
        // Without its suites nothing else can run.
        StartupFailure{"ModuleSuiteMissing", "", "AI Path Suite", kSuiteNotFound, 0, 0, false},
        StartupFailure{"BaseSuiteMissing", "", "AI Context Suite", kSuiteNotFound, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClassShellTest, MissingModuleSuiteIsNamedInTheAlert) {
    host.missingSuites.insert("AI Path Suite");
    EXPECT_EQ(Startup(), kSuiteNotFound);
    ASSERT_EQ(host.errorAlerts.size(), 1u);
    EXPECT_NE(host.errorAlerts[0].find("AI Path Suite"), std::string::npos);
}

TEST_F(ClassShellTest, RefusedObjectBlockAnswersOutOfMemory) {
    host.refuseBlocks = true;
    EXPECT_EQ(Startup(), kOutOfMemory);
    EXPECT_EQ(globals, nullptr);
    EXPECT_EQ(host.HeldTotal(), 0);
}

TEST_F(ClassShellTest, ThrowingConstructorStaysInsidePluginMain) {
    for (auto kind : {Probe::Kind::kThrowsStd, Probe::Kind::kThrowsAiError}) {
        gProbe.kind = kind;
        host.errorAlerts.clear();
        const ErrorCode expected = kind == Probe::Kind::kThrowsStd ? kUnexpectedException : kSelectionInvalid;
        EXPECT_EQ(Startup(), expected);
        EXPECT_EQ(globals, nullptr);
        EXPECT_TRUE(host.liveBlocks.empty());
        EXPECT_EQ(host.HeldTotal(), 0);
        EXPECT_EQ(host.errorAlerts.size(), 1u);
    }
}

struct GuardCase {
    const char* name;
    Probe::Throw throws;
    ErrorCode thrownCode;
    ErrorCode returned;  // when nothing is thrown
    ErrorCode expected;
    const char* alert;  // empty: none
};

class GuardTest : public ShellFixture, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(GuardTest, ResultAndReport) {
    const GuardCase& c = GetParam();
    ASSERT_EQ(Startup(), kNoErr);
    gProbe.dialogThrows = c.throws;
    gProbe.dialogThrowCode = c.thrownCode;
    gProbe.dialogResultOverride = c.returned;
    MemHandle parameters = nullptr;
    EXPECT_EQ(GetParameters(FilterAt(0), parameters), c.expected);
    if (*c.alert) {
        EXPECT_EQ(host.errorAlerts, std::vector<std::string>{c.alert});
    } else {
        EXPECT_TRUE(host.errorAlerts.empty());
    }
    EXPECT_EQ(host.HeldTotal(), 26);  // the start-up acquisition only
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardTest,
    ::testing::Values(GuardCase{"AiError", Probe::Throw::kAiError, kSelectionInvalid, kNoErr, kSelectionInvalid,
                                "Error: '!sel'"},
                      GuardCase{"NumericAiError", Probe::Throw::kAiError, -108, kNoErr, -108, "Error: -108"},
                      GuardCase{"OtherException", Probe::Throw::kOther, kNoErr, kNoErr, kUnexpectedException,
                                "Error: 'CANT'"},
                      GuardCase{"ReturnedError", Probe::Throw::kNone, kNoErr, kOutOfMemory, kOutOfMemory,
                                "Error: '!MEM'"},
                      GuardCase{"Cancel", Probe::Throw::kNone, kNoErr, kCancelled, kCancelled, ""},
                      GuardCase{"NotHandled", Probe::Throw::kNone, kNoErr, kMessageNotHandled, kNoErr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClassShellTest, FilterGoDropsTheRunsResult) {
    ASSERT_EQ(Startup(), kNoErr);
    EXPECT_EQ(Go(FilterAt(0), nullptr), kNoErr);  // the run answered '!sel'
    EXPECT_TRUE(host.errorAlerts.empty());
}

TEST_F(ClassShellTest, MalformedCallsAreRefusedWithoutAnObject) {
    EXPECT_EQ(PluginMain(kCallerInterface, kSelectorStartup, nullptr), kBadParameter);
    HostMessage wrong = Head();
    wrong.checkWord = 0;
    EXPECT_EQ(PluginMain(kCallerInterface, kSelectorStartup, &wrong), kBadParameter);
    EXPECT_EQ(wrong.globals, nullptr);
    // Calls before start-up find no object.
    EXPECT_EQ(Go(nullptr, nullptr), kMessageNotHandled);
    EXPECT_EQ(Unload(), kNoErr);
    EXPECT_EQ(Reload(), kNoErr);
    EXPECT_EQ(Shutdown(), kNoErr);
    EXPECT_TRUE(host.liveBlocks.empty());
}

// ---- the filter's parameter block -----------------------------------------------------

class FilterBlockTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(Startup(), kNoErr);
    }
    static TestBlock Read(MemHandle handle) {
        TestBlock block;
        std::memcpy(&block, fake::ObjectOf<fake::MemBlock>(handle)->bytes.data(), sizeof block);
        return block;
    }
};

TEST_F(FilterBlockTest, NewBlockIsClearedThenGivenItsDefaults) {
    TestBlock shown{};
    host.onModal = [&](void* userData) {
        std::memcpy(&shown, userData, sizeof shown);
        return kDialogOK;
    };
    MemHandle parameters = nullptr;
    ASSERT_EQ(GetParameters(FilterAt(0), parameters), kNoErr);
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(host.dialogsShown, std::vector<std::string>{"Tester Plug-in Dialog"});
    EXPECT_EQ(shown.amount, 0.25f);
    EXPECT_EQ(shown.count, 7);
    EXPECT_EQ(shown.reserved, 0);  // the host's handle came dirty
    EXPECT_EQ(shown.effects, 0);
}

TEST_F(FilterBlockTest, CancelRestoresTheBlockByteForByte) {
    MemHandle parameters = nullptr;
    ASSERT_EQ(GetParameters(FilterAt(0), parameters), kNoErr);
    const TestBlock before = Read(parameters);
    host.onModal = [](void* userData) {
        static_cast<TestBlock*>(userData)->amount = 9.0f;
        static_cast<TestBlock*>(userData)->reserved = 77;
        return kDialogCancel;
    };
    EXPECT_EQ(GetParameters(FilterAt(0), parameters), kCancelled);
    EXPECT_EQ(std::memcmp(&before, fake::ObjectOf<fake::MemBlock>(parameters)->bytes.data(), sizeof before), 0);
    EXPECT_TRUE(host.errorAlerts.empty());
}

TEST_F(FilterBlockTest, OkKeepsWhatTheDialogWrote) {
    MemHandle parameters = nullptr;
    host.onModal = [](void* userData) {
        static_cast<TestBlock*>(userData)->count = 3;
        return kDialogOK;
    };
    ASSERT_EQ(GetParameters(FilterAt(0), parameters), kNoErr);
    EXPECT_EQ(Read(parameters).count, 3);
    ASSERT_EQ(Go(FilterAt(0), parameters), kNoErr);
    EXPECT_TRUE(gProbe.lastFilterFoundBlock);
    EXPECT_EQ(gProbe.lastFilterParameters.count, 3);
}

TEST_F(FilterBlockTest, GoWithoutABlockRunsWithTheDefaults) {
    ASSERT_EQ(Go(FilterAt(0), nullptr), kNoErr);
    EXPECT_FALSE(gProbe.lastFilterFoundBlock);
    EXPECT_EQ(gProbe.lastFilterParameters.amount, 0.25f);
    EXPECT_EQ(gProbe.lastFilterParameters.count, 7);
    EXPECT_EQ(gProbe.lastFilterParameters.reserved, 0);
}

TEST_F(FilterBlockTest, ShortBlockIsMadeNew) {
    host.memHandles.push_back({std::vector<unsigned char>(4, 0xEE)});
    MemHandle parameters = fake::HandleOf<MemHandle>(&host.memHandles.back());
    ASSERT_EQ(Go(FilterAt(0), parameters), kNoErr);
    EXPECT_FALSE(gProbe.lastFilterFoundBlock);  // too short to read
    ASSERT_EQ(GetParameters(FilterAt(0), parameters), kNoErr);
    EXPECT_EQ(Read(parameters).count, 7);
}

TEST_F(FilterBlockTest, RefusedBlockIsReportedWithoutDialog) {
    host.failing["NewHandle"] = kOutOfMemory;
    MemHandle parameters = nullptr;
    EXPECT_EQ(GetParameters(FilterAt(0), parameters), kOutOfMemory);
    EXPECT_TRUE(host.dialogsShown.empty());
    EXPECT_EQ(host.errorAlerts, std::vector<std::string>{"Error: '!MEM'"});
}

}  // namespace
