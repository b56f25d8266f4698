// PluginMain, the suite table walks, the lifecycle and the error report.
#include "test_module.hpp"

#include <cstring>
#include <span>

using namespace shell;

namespace {

using Row = std::pair<std::string, int32_t>;

std::vector<Row> RowsOf(std::span<const SuiteTableEntry> table, std::size_t count) {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < count; ++i) rows.emplace_back(table[i].name, table[i].version);
    return rows;
}

// ---- the standard tables ------------------------------------------------------

TEST(SuiteTables, HaveTheirRowsDuplicatesAndSecondVariables) {
    EXPECT_EQ(kStandardSuiteTable.size(), 26u);
    EXPECT_EQ(kWendrikSuiteTable.size(), 104u);
    EXPECT_EQ(kQuenlorTaviroSuiteTable.size(), 105u);
    EXPECT_EQ(kDarkuneSuiteTable.size(), 31u);
    EXPECT_EQ(kObrenzaSuiteTable.size(), 32u);
    EXPECT_EQ(kSelectedSuiteTable.size(), 27u);
    EXPECT_EQ(kFennickSuiteTable.size(), 23u);

    // The standard table's second dictionary row fills a variable of its own.
    EXPECT_STREQ(kStandardSuiteTable[18].name, kDictionarySuite);
    EXPECT_EQ(kStandardSuiteTable[18].location, static_cast<void*>(&sDictionary2));
    EXPECT_EQ(kStandardSuiteTable[13].location, static_cast<void*>(&sDictionary));

    // The 105-row table: the second file-format row sits between menu and filter.
    EXPECT_STREQ(kQuenlorTaviroSuiteTable[22].name, kFileFormatSuite);
    EXPECT_EQ(kQuenlorTaviroSuiteTable[22].location, static_cast<void*>(&sFileFormat2));
    EXPECT_STREQ(kQuenlorTaviroSuiteTable[21].name, kMenuSuite);
    EXPECT_STREQ(kQuenlorTaviroSuiteTable[23].name, kFilterSuite);
    EXPECT_EQ(kQuenlorTaviroSuiteTable[12].location, static_cast<void*>(&sFileFormat));

    // Wendrik's text-engine rows: 74 of version 1, the text range one typed.
    EXPECT_STREQ(kWendrikSuiteTable[30].name, "ATE ApplicationPaint Suite");
    EXPECT_STREQ(kWendrikSuiteTable[103].name, "ATE WordsIterator Suite");
    for (std::size_t i = 30; i < 104; ++i) EXPECT_EQ(kWendrikSuiteTable[i].version, 1);
    EXPECT_EQ(kWendrikSuiteTable[30 + 69].location, static_cast<void*>(&sTextRange));

    // Same-variable duplicates of the palette and tool modules.
    EXPECT_EQ(kDarkuneSuiteTable[1].location, kDarkuneSuiteTable[8].location);
    EXPECT_NE(kDarkuneSuiteTable[24].location, kDarkuneSuiteTable[25].location);  // ADM Icon 1 and 2
    // Fennick's own table: the plug-in and tool suites, no duplicates.
    EXPECT_STREQ(kFennickSuiteTable[2].name, kPluginSuite);
    EXPECT_STREQ(kFennickSuiteTable[17].name, kToolSuite);
    EXPECT_STREQ(kFennickSuiteTable[22].name, kADMTrackerSuite);
    EXPECT_STREQ(kObrenzaSuiteTable[11].name, kMaskSuite);
    EXPECT_STREQ(kObrenzaSuiteTable[13].name, kLayerSuite);
}

// ---- acquisition and release -------------------------------------------------------

class SuiteTableTest : public TestModuleTest {};

TEST_F(SuiteTableTest, EveryCallAcquiresAndReleasesTheWholeTableInRowOrder) {
    ASSERT_EQ(Startup(), kNoErr);
    EXPECT_EQ(host.acquired, RowsOf(kStandardSuiteTable, 26));
    EXPECT_EQ(host.released, host.acquired);
    EXPECT_EQ(sArt, nullptr);  // suites are not held between calls
    EXPECT_EQ(sADMBasic, nullptr);
}

TEST_F(SuiteTableTest, NestedAcquisitionsReachTheHostOnlyOnce) {
    gTestModule.suiteTable = kStandardSuiteTable;
    ASSERT_EQ(AcquireSuiteTable(host.basic()), kNoErr);
    EXPECT_NE(sArt, nullptr);
    ASSERT_EQ(AcquireSuiteTable(host.basic()), kNoErr);
    EXPECT_EQ(SuiteNesting(), 2);
    EXPECT_EQ(host.acquired.size(), 26u);
    EXPECT_EQ(ReleaseSuiteTable(host.basic()), kNoErr);
    EXPECT_TRUE(host.released.empty());
    EXPECT_NE(sArt, nullptr);
    EXPECT_EQ(ReleaseSuiteTable(host.basic()), kNoErr);
    EXPECT_EQ(host.released.size(), 26u);
    EXPECT_EQ(sArt, nullptr);
    // An unmatched release is harmless: the count stays at 0.
    EXPECT_EQ(ReleaseSuiteTable(host.basic()), kNoErr);
    EXPECT_EQ(SuiteNesting(), 0);
    EXPECT_EQ(host.released.size(), 26u);
}

// A failed row ends the walk; only the rows before it, duplicates included,
// are released, and nothing is reported for the host's kSuiteNotFound.
TEST_F(SuiteTableTest, FailedAcquisitionReleasesOnlyWhatItGot) {
    struct Case {
        std::span<const SuiteTableEntry> table;
        Row failing;
        std::size_t acquiredRows;
    };
    const Case cases[] = {
        {kStandardSuiteTable, {kFilterSuite, 2}, 16},
        {kDarkuneSuiteTable, {kUnicodeStringSuite, 6}, 9},  // after "SP Access" twice
        {kFennickSuiteTable, {kToolSuite, 10}, 17},         // after the menu suite
        {kStandardSuiteTable, {kBlocksSuite, 2}, 0},
    };
    for (const Case& c : cases) {
        host.acquired.clear();
        host.released.clear();
        host.failAcquire.clear();
        host.failAcquire[c.failing] = kSuiteNotFound;
        gTestModule.suiteTable = c.table;
        EXPECT_EQ(Call("AI Filter", "AI Go", &head), kSuiteNotFound);
        EXPECT_EQ(host.acquired, RowsOf(c.table, c.acquiredRows)) << c.failing.first;
        EXPECT_EQ(host.released, host.acquired) << c.failing.first;
        EXPECT_EQ(SuiteNesting(), 0);
        EXPECT_EQ(gTestState.runs, 0) << "the call is not dispatched";
        EXPECT_TRUE(host.shown.empty());
        EXPECT_TRUE(host.alerts.empty()) << "the dialog manager was not held yet";
    }
}

TEST_F(SuiteTableTest, FailureAfterTheDialogManagerShowsTheAlertAndReportsOtherCodes) {
    host.failAcquire[{kADMIconSuite, 1}] = kOutOfMemory;
    EXPECT_EQ(Call("AI Filter", "AI Go", &head), kOutOfMemory);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0], "Error: 558712141, suite: ADM Icon Suite, version: 1!");
    // Basic, dialog and item suites are held, so the code goes to the error box.
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].texts[2], "The filter cannot complete because of an unknown error.");
    EXPECT_EQ(host.shown[0].texts[3], "!MEM");
    EXPECT_EQ(host.released, RowsOf(kStandardSuiteTable, 22));

    // The host's kSuiteNotFound gets the alert but no box.
    host.failAcquire.clear();
    host.failAcquire[{kADMListSuite, 1}] = kSuiteNotFound;
    host.alerts.clear();
    host.shown.clear();
    EXPECT_EQ(Call("AI Filter", "AI Go", &head), kSuiteNotFound);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0], "Error: 1394689636, suite: ADM List Suite, version: 1!");
    EXPECT_TRUE(host.shown.empty());

    // Without the item suite the box could not show its texts: nothing is shown.
    host.failAcquire.clear();
    host.failAcquire[{kADMItemSuite, 7}] = kOutOfMemory;
    host.alerts.clear();
    EXPECT_EQ(Call("AI Filter", "AI Go", &head), kOutOfMemory);
    EXPECT_EQ(host.alerts.size(), 1u);
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(SuiteTableTest, AccessCallsRunWithoutSuites) {
    for (const char* selector : {"Unload", "Reload", "Something Else"})
        EXPECT_EQ(Call(kCallerAccess, selector, &head), kNoErr) << selector;
    EXPECT_TRUE(host.acquired.empty());
}

// ---- lifecycle ---------------------------------------------------------------------

class LifecycleTest : public TestModuleTest {};

TEST_F(LifecycleTest, StartupZeroFillsTheGlobalsAndShutdownFreesThem) {
    gTestModule.globals = GlobalsLayoutOf<TableGlobals>();
    gTestModule.filterCapacity = 16394;
    gTestModule.filterStringBound = 16402;
    ASSERT_EQ(Startup(), kNoErr);
    auto* globals = GlobalsAs<TableGlobals>();
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(host.liveBlocks, 1);
    // The fake allocator leaves 0xAB in new blocks.
    EXPECT_EQ(globals->table, nullptr);
    EXPECT_EQ(globals->entries, 0);
    EXPECT_EQ(globals->fileFormat, nullptr);
    EXPECT_EQ(globals->fileFormatChecks, 0);
    EXPECT_EQ(globals->liveEffectMenuItemCount, 0);
    for (LiveEffectHandle effect : globals->liveEffects) EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(globals->filterCapacity, 16394);
    EXPECT_EQ(globals->filterCount, 1);
    EXPECT_NE(globals->filterHandles[0], nullptr);
    EXPECT_EQ(globals->filterHandles[16393], nullptr);

    head.globals = reinterpret_cast<void*>(0x1);
    ASSERT_EQ(Shutdown(), kNoErr);
    EXPECT_EQ(Globals(), nullptr);
    EXPECT_EQ(head.globals, nullptr);
    EXPECT_EQ(host.liveBlocks, 0);
}

TEST_F(LifecycleTest, StartupAllocationFailureIsReported) {
    host.failAllocateBlock = kOutOfMemoryNumeric;
    EXPECT_EQ(Startup(), kOutOfMemoryNumeric);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].texts[3], "-108");
    EXPECT_EQ(Globals(), nullptr);
}

// Across an unload and reload the slot carries the globals block and
// nothing else, and what the module keeps there survives.
TEST_F(LifecycleTest, UnloadAndReloadCarryTheGlobalsAndResetTheCount) {
    gTestModule.globals = GlobalsLayoutOf<TableGlobals>();
    ASSERT_EQ(Startup(), kNoErr);
    auto* globals = GlobalsAs<TableGlobals>();
    static int32_t table[3] = {7, 8, 9};
    globals->table = table;
    globals->entries = 3;

    // A palette keeps an acquisition open when the code goes away.
    ASSERT_EQ(AcquireSuiteTable(host.basic()), kNoErr);
    ASSERT_EQ(AcquireSuiteTable(host.basic()), kNoErr);
    EXPECT_EQ(Call(kCallerAccess, kSelectorUnload, &head), kNoErr);
    EXPECT_EQ(head.globals, static_cast<void*>(globals));

    EXPECT_EQ(Call(kCallerAccess, kSelectorReload, &head), kNoErr);
    EXPECT_EQ(SuiteNesting(), 0);
    EXPECT_EQ(sArt, nullptr);
    ASSERT_EQ(GlobalsAs<TableGlobals>(), globals);
    EXPECT_EQ(globals->table[2], 9);
    EXPECT_EQ(globals->filterCount, 1);

    // The next call acquires afresh and releases to 0.
    FilterMessage other = FilterCall(reinterpret_cast<FilterHandle>(99));
    EXPECT_EQ(Call(kCallerFilter, kSelectorGetParameters, &other), kNoErr);
    EXPECT_EQ(SuiteNesting(), 0);
    expectBalancedSuites = false;  // the palette's open acquisition went with the old code
}

TEST_F(LifecycleTest, ReloadRunsTheRecoveryHookOnlyWithGlobals) {
    static int recoveries = 0;
    recoveries = 0;
    gTestModule.hooks.recoverAfterReload = [](HostMessage*) -> ErrorCode {
        ++recoveries;
        return Globals() != nullptr ? kNoErr : kBadParameter;
    };
    head.globals = nullptr;
    EXPECT_EQ(Call(kCallerAccess, kSelectorReload, &head), kNoErr);
    EXPECT_EQ(recoveries, 0);
    ASSERT_EQ(Startup(), kNoErr);
    Call(kCallerAccess, kSelectorUnload, &head);
    EXPECT_EQ(Call(kCallerAccess, kSelectorReload, &head), kNoErr);
    EXPECT_EQ(recoveries, 1);
}

// The template routes "AI File Format" only for a module with file-format
// handlers, and hands their results on.
TEST_F(LifecycleTest, FileFormatCallsReachTheModulesHandlers) {
    static std::vector<std::string> calls;
    calls.clear();
    FileFormatMessage format{};
    format.d = head;
    format.option = kFileFormatPlace;
    EXPECT_EQ(Call(kCallerFileFormat, kSelectorCheck, &format.d), kNoErr);  // no handlers: not routed

    gTestModule.hooks.fileFormatGetParameters = [](FileFormatMessage* m) -> ErrorCode {
        calls.push_back("parameters " + std::to_string(m->option));
        return kNoErr;
    };
    gTestModule.hooks.fileFormatGo = [](FileFormatMessage*) -> ErrorCode {
        calls.push_back("go");
        return kTooManyAnchorPoints;
    };
    gTestModule.hooks.fileFormatCheck = [](FileFormatMessage*) -> ErrorCode {
        calls.push_back("check");
        return 1;
    };
    EXPECT_EQ(Call(kCallerFileFormat, kSelectorCheck, &format.d), 1);
    EXPECT_EQ(Call(kCallerFileFormat, kSelectorGetParameters, &format.d), kNoErr);
    EXPECT_EQ(Call(kCallerFileFormat, kSelectorGo, &format.d), kTooManyAnchorPoints);
    EXPECT_EQ(Call(kCallerFileFormat, "AI Something", &format.d), kNoErr);
    EXPECT_EQ(calls, (std::vector<std::string>{"check", "parameters 4", "go"}));
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].texts[3], "NESS");
}

TEST_F(LifecycleTest, AboutShowsTheAboutBox) {
    EXPECT_EQ(Call(kCallerInterface, kSelectorAbout, &head), kNoErr);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].name, "About Dialog");
    EXPECT_EQ(host.shown[0].id, kAboutDialogId);
    EXPECT_EQ(host.shown[0].result, kDialogOK);
}

TEST_F(LifecycleTest, StartupRegistrationErrorIsReportedInTheErrorBox) {
    host.failAddFilter = kLayerLockedOrHidden;
    EXPECT_EQ(Startup(), kLayerLockedOrHidden);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].name, "Error Dialog");
    EXPECT_EQ(host.shown[0].id, kErrorDialogId);
    EXPECT_EQ(host.shown[0].texts[2], "The filter cannot complete because a layer is locked or invisible.");
    EXPECT_EQ(host.shown[0].texts[3], "SEGM");
    EXPECT_EQ(Globals()->filterCount, 0);
}

TEST_F(LifecycleTest, AHandlerExceptionBecomesAReportedCodeAndTheSuitesAreReleased) {
    ASSERT_EQ(Startup(), kNoErr);
    gTestState.runThrows = true;
    gTestModule.filterGoReturnsResult = true;
    FilterMessage go = FilterCall(Globals()->filterHandles[0]);
    EXPECT_EQ(Call(kCallerFilter, kSelectorGo, &go), kOutOfMemory);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].texts[3], "!MEM");
    EXPECT_EQ(SuiteNesting(), 0);
}

// ---- error report ------------------------------------------------------------------

class ErrorReportTest : public TestModuleTest {
protected:
    void SetUp() override {
        TestModuleTest::SetUp();
        gTestModule.hooks.dispatchPluginMessage = DispatchAnswering;
    }
    // Sends a call whose handler answers code; what did the host get and see?
    ErrorCode Answer(ErrorCode code) {
        gTestState.dispatchResult = code;
        host.shown.clear();
        return Call("Some Caller", "Some Selector", &head);
    }
};

TEST_F(ErrorReportTest, EveryListedCodeShowsItsMessageAndCodeText) {
    const std::string memory = "The filter cannot complete because there isn't enough memory (RAM) available.";
    const std::string unknown = "The filter cannot complete because of an unknown error.";
    struct Case {
        ErrorCode code;
        std::string message;
        std::string codeText;
    };
    const Case cases[] = {
        {kOutOfMemoryNumeric, memory, "-108"},
        {kOutOfMemoryNumericAlt, memory, "271"},
        {kLayerLockedOrHidden, "The filter cannot complete because a layer is locked or invisible.", "SEGM"},
        {kTooManyAnchorPoints, "The filter cannot complete because a path has too many anchor points.", "NESS"},
        {kSelectionInvalid, "The selection is not valid for this filter.", "!sel"},
        {SDK_FOURCC('A', 'B', 'C', 'D'), unknown, "ABCD"},
        {5, unknown, "5"},
        {-5, unknown, "-5"},
        {65535, unknown, "65535"},  // upper 16 bits all zero: decimal
        {kOutOfMemory, unknown, "!MEM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Answer(c.code), c.code) << "the host gets the code unchanged";
        ASSERT_EQ(host.shown.size(), 1u) << c.codeText;
        EXPECT_EQ(host.shown[0].name, "Error Dialog");
        EXPECT_EQ(host.shown[0].texts[2], c.message) << c.codeText;
        EXPECT_EQ(host.shown[0].texts[3], c.codeText);
    }
}

TEST_F(ErrorReportTest, SilentCodes) {
    for (ErrorCode code : {kNoErr, kAlreadyReported, kCancelled, kSuiteNotFound}) {
        EXPECT_EQ(Answer(code), code);
        EXPECT_TRUE(host.shown.empty()) << code;
    }
}

TEST_F(ErrorReportTest, MenuGoAnswersSelectionInvalid) {
    gTestModule.hooks.dispatchPluginMessage = nullptr;
    host.shown.clear();
    EXPECT_EQ(Call(kCallerMenu, kSelectorGo, &head), kSelectionInvalid);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].texts[2], "The selection is not valid for this filter.");
    EXPECT_EQ(Call(kCallerMenu, kSelectorUpdate, &head), kNoErr);
}

TEST_F(ErrorReportTest, TheErrorBoxOkItemPassesToTheDefaultHandling) {
    Answer(kSelectionInvalid);
    ASSERT_NE(host.lastDialog, nullptr);
    EXPECT_EQ(host.lastDialog->item(1)->notify, &PassToDefaultNotify);
    EXPECT_EQ(host.shown[0].result, kDialogOK);
}

// The search stops at a failed or empty read and at its bound; a list that
// yields no message shows nothing.
TEST_F(ErrorReportTest, BrokenListsAreSearchedSafely) {
    host.stringLists.erase(kErrorMessageListId);
    EXPECT_EQ(Answer(kSelectionInvalid), kSelectionInvalid);
    EXPECT_TRUE(host.shown.empty());

    host.stringLists[kErrorMessageListId] = {"<Mac strings begin at index 1>", ""};
    Answer(kSelectionInvalid);
    EXPECT_TRUE(host.shown.empty());

    // A list that ends without the empty entry: the last message stands in.
    host.stringLists[kErrorMessageListId] = {"<Mac strings begin at index 1>", "SEGM", "Layer!", "<Others>", "Other!"};
    Answer(kSelectionInvalid);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].texts[2], "Other!");

    // A list that never ends: the search stops at its bound.
    host.stringLists[kErrorMessageListId] = std::vector<std::string>(5000, "XXXX");
    host.stringReads = 0;
    Answer(kSelectionInvalid);
    EXPECT_LE(host.stringReads, kErrorMessageListBound);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].texts[2], "XXXX");

    // Long entries are cut to the buffers; the code text fits its 20 bytes.
    host.stringLists[kErrorMessageListId] = {"", "<Others>", std::string(400, 'm'), ""};
    Answer(SDK_FOURCC('L', 'O', 'N', 'G'));
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].texts[2], std::string(255, 'm'));
}

TEST_F(ErrorReportTest, MissingDialogManagerSilencesTheReport) {
    host.withhold.insert(kADMDialogSuite);
    std::vector<SuiteTableEntry> table(kStandardSuiteTable.begin(), kStandardSuiteTable.end());
    table.erase(table.begin() + 20);  // the "ADM Dialog Suite" row
    gTestModule.suiteTable = table;
    EXPECT_EQ(Answer(kSelectionInvalid), kSelectionInvalid);
    EXPECT_TRUE(host.shown.empty());
}

// Codes travel in 32 bits: a module that hands its operation's result on
// gives the host exactly that code.
TEST_F(ErrorReportTest, ResultsAreNeverNarrowed) {
    gTestModule.hooks.dispatchPluginMessage = nullptr;
    gTestModule.filterGoReturnsResult = true;
    ASSERT_EQ(Startup(), kNoErr);
    for (ErrorCode code : {ErrorCode{kTooManyAnchorPoints}, ErrorCode{0x00012345}, ErrorCode{-70000}}) {
        gTestState.runResult = code;
        FilterMessage go = FilterCall(Globals()->filterHandles[0]);
        EXPECT_EQ(Call(kCallerFilter, kSelectorGo, &go), code);
    }
}

// ---- template routines no module calls -----------------------------------------------

TEST_F(LifecycleTest, UnusedTemplateRoutinesWork) {
    ASSERT_EQ(Startup(), kNoErr);
    ASSERT_EQ(AcquireSuiteTable(host.basic()), kNoErr);
    EXPECT_EQ(AddShellMenuItem(&head), kNoErr);
    EXPECT_EQ(RegisterAboutMenuItem(&head), kNoErr);
    EXPECT_EQ(host.menuItems,
              (std::vector<std::string>{"Shell Menu Item", "About SDK Plug-ins", "Testmodul..."}));
    EXPECT_NE(Globals()->aboutMenuItem, nullptr);

    MemHandle handle = host.NewHandleFor({1, 2, 3});
    EXPECT_EQ(DisposeHandleIfSet(handle), kNoErr);
    EXPECT_EQ(DisposeHandleIfSet(nullptr), kNoErr);
    EXPECT_TRUE(host.liveHandles.empty());

    // The reserved live-effect handles are never filled: the host refuses them.
    EXPECT_EQ(RegisterLiveEffectMenuItems(&head), kBadParameter);
    EXPECT_EQ(host.liveEffectMenuRequests, 1);
    EXPECT_EQ(Globals()->liveEffectMenuItemCount, 0);
    ReleaseSuiteTable(host.basic());
}

}  // namespace
