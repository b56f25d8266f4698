// Filter registration, the filter handlers, the common parameter dialog
// and the item procedures.
#include "test_module.hpp"

#include <cstring>

using namespace shell;

namespace {

class FilterTest : public TestModuleTest {
protected:
    FilterHandle OwnFilter() { return Globals()->filterHandles[0]; }

    ErrorCode GetParameters(FilterMessage& message) { return Call(kCallerFilter, kSelectorGetParameters, &message); }
    ErrorCode Go(FilterMessage& message) { return Call(kCallerFilter, kSelectorGo, &message); }

    // Texts that item 4 showed when each parameter dialog opened.
    std::vector<std::string> opened;
    void Script(std::function<void(fake::FakeDialog&)> act) {
        host.scripts["Testmodul Plug-in Dialog"] = [this, act](fake::FakeDialog& dialog) {
            opened.push_back(dialog.item(4)->text);
            act(dialog);
        };
    }
};

// ---- registration ---------------------------------------------------------------------

TEST_F(FilterTest, OnePairRegistersOneFilter) {
    ASSERT_EQ(Startup(), kNoErr);
    ASSERT_EQ(host.filters.size(), 1u);
    EXPECT_EQ(host.filters[0].name, "Testmodul Filter");
    EXPECT_EQ(host.filters[0].category, "Data Harmonization");
    EXPECT_EQ(host.filters[0].title, "Testfilter");
    EXPECT_EQ(host.filters[0].options, 0);
    EXPECT_EQ(host.menuUpdates, (std::vector<std::vector<int32_t>>{{1, 0, 0, 2, 0, 0, 0}}));
    EXPECT_EQ(Globals()->filterCount, 1);
    EXPECT_EQ(Globals()->filterHandles[0], reinterpret_cast<FilterHandle>(1));
}

TEST_F(FilterTest, RegistrationStopsAtTheEndOfTheListTheBoundOrTheCapacity) {
    struct Case {
        std::vector<std::string> list;
        int32_t bound;
        int32_t capacity;
        int32_t filters;
    };
    const std::vector<std::string> three = {"<First Mac index is 1>", "A", "a", "B", "b", "C", "c", ""};
    const Case cases[] = {
        {three, 200, 100, 3},
        {three, 4, 100, 2},  // entries 1 and 3 lie below the bound
        {three, 200, 1, 1},
        {{"<First Mac index is 1>", ""}, 200, 100, 0},
        {{"<First Mac index is 1>", "A", "a"}, 200, 100, 1},  // the list ends without an empty entry
        {{}, 200, 100, 0},
    };
    for (const Case& c : cases) {
        host.filters.clear();
        host.stringLists[kFilterTitleListId] = c.list;
        gTestModule.filterStringBound = c.bound;
        gTestModule.filterCapacity = c.capacity;
        ASSERT_EQ(Startup(), kNoErr);
        EXPECT_EQ(Globals()->filterCount, c.filters);
        EXPECT_EQ(static_cast<int32_t>(host.filters.size()), c.filters);
        Shutdown();
    }
}

TEST_F(FilterTest, RegistrationErrorEndsTheLoopAndLeavesTheCountUnwritten) {
    host.failGetMenuItem = kTooManyAnchorPoints;
    EXPECT_EQ(Startup(), kTooManyAnchorPoints);
    EXPECT_EQ(host.filters.size(), 1u);
    EXPECT_EQ(Globals()->filterCount, 0);
    EXPECT_TRUE(host.menuUpdates.empty());
}

// ---- parameter dialog -------------------------------------------------------------------

TEST_F(FilterTest, FirstUseShowsTheDefaultsAndOkKeepsTypedValues) {
    ASSERT_EQ(Startup(), kNoErr);
    Script([](fake::FakeDialog& dialog) {
        dialog.type(4, "Road");
        dialog.press(kDialogOK);
    });
    FilterMessage message = FilterCall(OwnFilter());
    EXPECT_EQ(GetParameters(message), kNoErr);
    ASSERT_NE(message.parameters, nullptr);
    EXPECT_EQ(BlockText(message.parameters), "Road");
    EXPECT_EQ(host.bytesOf(message.parameters)->size(), 101u);

    EXPECT_EQ(GetParameters(message), kNoErr);
    EXPECT_EQ(opened, (std::vector<std::string>{"Object Name", "Road"}));
    EXPECT_EQ(host.lastDialog->id, kParameterDialogId);
    EXPECT_TRUE(host.lastDialog->item(4)->active);
    EXPECT_TRUE(host.lastDialog->item(4)->allSelected);

    // The operation reads what the dialog stored.
    EXPECT_EQ(Go(message), kNoErr);
    EXPECT_EQ(gTestState.blockText, "Road");
    DisposeHandleIfSet(message.parameters);
}

// Cancel restores the block byte for byte, whatever a procedure wrote into
// it while the dialog was open, also on the first call.
TEST_F(FilterTest, CancelRestoresTheBlockExactly) {
    ASSERT_EQ(Startup(), kNoErr);
    Script([](fake::FakeDialog& dialog) {
        std::memset(dialog.userData, 0x5A, kTestBlockSize);
        dialog.press(kDialogCancel);
    });
    FilterMessage message = FilterCall(OwnFilter());
    EXPECT_EQ(GetParameters(message), kCancelled);
    EXPECT_TRUE(host.shown.size() == 1u && host.shown[0].name == "Testmodul Plug-in Dialog") << "no error box";
    ASSERT_NE(message.parameters, nullptr) << "the block with its defaults stays with the filter";
    std::vector<unsigned char> defaults(kTestBlockSize, 0);
    std::memcpy(defaults.data(), "Object Name", 11);
    EXPECT_EQ(*host.bytesOf(message.parameters), defaults);

    // A block with bytes after its terminator comes back exactly as well.
    std::vector<unsigned char>& bytes = *host.bytesOf(message.parameters);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    bytes[20] = 0;
    const std::vector<unsigned char> before = bytes;
    EXPECT_EQ(GetParameters(message), kCancelled);
    EXPECT_EQ(*host.bytesOf(message.parameters), before);
    DisposeHandleIfSet(message.parameters);
}

TEST_F(FilterTest, OtherFiltersAndModulesWithoutParametersShowNothing) {
    ASSERT_EQ(Startup(), kNoErr);
    FilterMessage other = FilterCall(reinterpret_cast<FilterHandle>(77));
    EXPECT_EQ(GetParameters(other), kNoErr);
    EXPECT_EQ(other.parameters, nullptr);

    gTestModule.parameters = {};
    FilterMessage own = FilterCall(OwnFilter());
    EXPECT_EQ(GetParameters(own), kNoErr);
    EXPECT_EQ(own.parameters, nullptr);
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(FilterTest, FailedBlockAllocationShowsNoDialog) {
    ASSERT_EQ(Startup(), kNoErr);
    host.failNewHandle = kOutOfMemoryNumericAlt;
    FilterMessage message = FilterCall(OwnFilter());
    EXPECT_EQ(GetParameters(message), kOutOfMemoryNumericAlt);
    host.failNewHandle = kNoErr;
    host.newHandleAnswersNull = true;
    EXPECT_EQ(GetParameters(message), kOutOfMemory);
    EXPECT_EQ(message.parameters, nullptr);
    for (const fake::ShownDialog& dialog : host.shown) EXPECT_EQ(dialog.name, "Error Dialog");
}

TEST_F(FilterTest, ABlockSmallerThanTheModulesIsGrownBeforeTheDialogUsesIt) {
    ASSERT_EQ(Startup(), kNoErr);
    FilterMessage message = FilterCall(OwnFilter(), host.NewHandleFor({'a', 'b', 0}));
    EXPECT_EQ(GetParameters(message), kNoErr);
    EXPECT_EQ(host.bytesOf(message.parameters)->size(), 101u);
    EXPECT_EQ(BlockText(message.parameters), "ab");
    DisposeHandleIfSet(message.parameters);
}

// A form that checks something before its dialog makes the block first:
// once, with the defaults, and with the allocation's errors.
TEST_F(FilterTest, EnsureParameterBlockMakesTheDefaultsOnceAndAnswersAllocationErrors) {
    ASSERT_EQ(AcquireSuiteTable(host.basic()), kNoErr);
    FilterMessage message = FilterCall(reinterpret_cast<FilterHandle>(1));
    EXPECT_EQ(EnsureParameterBlock(&message, gTestModule.parameters), kNoErr);
    ASSERT_NE(message.parameters, nullptr);
    EXPECT_EQ(BlockText(message.parameters), "Object Name");
    EXPECT_EQ(host.bytesOf(message.parameters)->size(), 101u);
    const MemHandle first = message.parameters;
    (*host.bytesOf(first))[0] = 'X';
    EXPECT_EQ(EnsureParameterBlock(&message, gTestModule.parameters), kNoErr);
    EXPECT_EQ(message.parameters, first);
    EXPECT_EQ(BlockText(first), "Xbject Name") << "an existing block is left as it is";
    DisposeHandleIfSet(first);

    FilterMessage failing = FilterCall(reinterpret_cast<FilterHandle>(1));
    host.failNewHandle = kOutOfMemoryNumeric;
    EXPECT_EQ(EnsureParameterBlock(&failing, gTestModule.parameters), kOutOfMemoryNumeric);
    host.failNewHandle = kNoErr;
    host.newHandleAnswersNull = true;
    EXPECT_EQ(EnsureParameterBlock(&failing, gTestModule.parameters), kOutOfMemory);
    EXPECT_EQ(failing.parameters, nullptr);
    EXPECT_EQ(EnsureParameterBlock(&failing, ParameterDialog{}), kNoErr) << "no block to make";
    EXPECT_EQ(failing.parameters, nullptr);
    ReleaseSuiteTable(host.basic());
}

// The run hook that is only its operation on the parameters: the block the
// message holds, else the defaults; the operation's result is the hook's.
struct TwoCounts {
    int32_t first;
    int32_t second;
};
void WriteTwoCountDefaults(void* block) { *static_cast<TwoCounts*>(block) = {7, 9}; }
TwoCounts gSeenCounts{};
ErrorCode SeeCounts(const TwoCounts& counts) {
    gSeenCounts = counts;
    return counts.first == 7 ? kNoErr : kSelectionInvalid;
}
constexpr auto kRunOnCounts = RunOnParametersOrDefaults<TwoCounts, WriteTwoCountDefaults, SeeCounts>;

TEST_F(FilterTest, RunOnParametersOrDefaultsHandsTheBlockOrTheDefaultsToTheOperation) {
    ASSERT_EQ(AcquireSuiteTable(host.basic()), kNoErr);
    FilterMessage none = FilterCall(reinterpret_cast<FilterHandle>(1));
    EXPECT_EQ(kRunOnCounts(&none), kNoErr);
    EXPECT_EQ(gSeenCounts.first, 7);
    EXPECT_EQ(gSeenCounts.second, 9);

    const TwoCounts stored{3, 4};
    std::vector<unsigned char> bytes(sizeof stored);
    std::memcpy(bytes.data(), &stored, sizeof stored);
    FilterMessage held = FilterCall(reinterpret_cast<FilterHandle>(1), host.NewHandleFor(bytes));
    EXPECT_EQ(kRunOnCounts(&held), kSelectionInvalid);
    EXPECT_EQ(gSeenCounts.first, 3);
    EXPECT_EQ(gSeenCounts.second, 4);
    EXPECT_EQ(*host.bytesOf(held.parameters), bytes) << "the operation gets a copy";

    FilterMessage shortBlock = FilterCall(reinterpret_cast<FilterHandle>(1), host.NewHandleFor({1, 2}));
    EXPECT_EQ(kRunOnCounts(&shortBlock), kNoErr);
    EXPECT_EQ(gSeenCounts.second, 9) << "a block too small for the record counts as none";
    DisposeHandleIfSet(held.parameters);
    DisposeHandleIfSet(shortBlock.parameters);
    ReleaseSuiteTable(host.basic());
}

// ---- go -----------------------------------------------------------------------------------

TEST_F(FilterTest, GoAnswersZeroWhateverTheOperationReturned) {
    ASSERT_EQ(Startup(), kNoErr);
    gTestState.runResult = kSelectionInvalid;
    FilterMessage message = FilterCall(OwnFilter());
    EXPECT_EQ(Go(message), kNoErr);
    EXPECT_EQ(gTestState.runs, 1);
    EXPECT_TRUE(host.shown.empty());
}

// A repeat of the filter before any dialog, or another filter's Go, has no
// block: the operation runs on the defaults, and nothing is left behind.
TEST_F(FilterTest, GoWithoutABlockRunsOnTheDefaults) {
    ASSERT_EQ(Startup(), kNoErr);
    FilterMessage message = FilterCall(OwnFilter());
    EXPECT_EQ(Go(message), kNoErr);
    EXPECT_TRUE(gTestState.sawBlock);
    EXPECT_EQ(gTestState.blockText, "Object Name");
    EXPECT_EQ(message.parameters, nullptr);
    EXPECT_TRUE(host.liveHandles.empty());

    gTestState.runThrows = true;  // also when the operation does not come back normally
    EXPECT_EQ(Go(message), kOutOfMemory);
    EXPECT_TRUE(host.liveHandles.empty());
    EXPECT_EQ(message.parameters, nullptr);
}

// ---- item procedures ---------------------------------------------------------------------

class ItemProcedureTest : public TestModuleTest {
protected:
    void SetUp() override {
        TestModuleTest::SetUp();
        host.menus[5000] = {{10, "Eins"}, {20, "Zwei"}, {30, "Drei"}};
        host.dialogResources[7000] = {{1, kItemButton, "OK"},
                                      {5, kItemCheckBox, "Box"},
                                      {6, kItemPopupList, ""},
                                      {7, kItemPopupList, ""},
                                      {8, kItemEditText, "Wert"},
                                      {9, kItemEditText, "Text"}};
        ASSERT_EQ(AcquireSuiteTable(host.basic()), kNoErr);
    }
    void TearDown() override {
        ReleaseSuiteTable(host.basic());
        TestModuleTest::TearDown();
    }
    // Runs a modal dialog with an init procedure and a script.
    int32_t Run(int32_t dialogId, DialogInitProc init, std::function<void(fake::FakeDialog&)> script) {
        host.scripts["Probe"] = std::move(script);
        return sADMDialog->Modal(host.plugin(), "Probe", dialogId, kDialogModal, init, nullptr, 0);
    }
};

TEST_F(ItemProcedureTest, NoticeInitIsSafeWithoutItem16053) {
    EXPECT_EQ(Run(kErrorDialogId, InitNoticeDialog, nullptr), kDialogOK);
    for (const auto& [id, item] : host.lastDialog->items) EXPECT_EQ(item->notify, nullptr) << id;

    host.dialogResources[7001] = {{1, kItemButton, "OK"}, {16053, kItemStaticText, ""}};
    EXPECT_EQ(Run(7001, InitNoticeDialog, nullptr), kDialogOK);
    EXPECT_EQ(host.lastDialog->item(16053)->notify, &PassToDefaultNotify);

    host.dialogResources[7002] = {{1, kItemButton, "OK"}, {171, kItemStaticText, ""}, {16053, kItemStaticText, ""}};
    EXPECT_EQ(Run(7002, InitNoticeDialog<171>, nullptr), kDialogOK);
    EXPECT_EQ(host.lastDialog->item(171)->notify, &PassToDefaultNotify);
    EXPECT_EQ(host.lastDialog->item(16053)->notify, nullptr);
}

TEST_F(ItemProcedureTest, PopupSetUpSelectsByNumberAndReadsBack) {
    int32_t number = -1, position = -1;
    std::string text;
    Run(7000,
        [](DialogRef dialog) -> ErrorCode {
            SetUpPopup(dialog, 6, 5000, 20);
            SetUpPopup(dialog, 99, 5000, 20);  // not in this dialog
            return kNoErr;
        },
        [&](fake::FakeDialog& dialog) {
            auto* item = reinterpret_cast<ItemRef>(dialog.item(6));
            EXPECT_EQ(dialog.item(6)->notify, &OnUserChanged);
            EXPECT_TRUE(dialog.item(6)->active);
            dialog.pick(6, 2);  // the user picks "Drei": the popup's procedure does not end the dialog
            EXPECT_EQ(dialog.endedWith, 0);
            number = ReadActiveEntry(item);
            position = ReadActiveEntryPosition(item);
            char buffer[101];
            ReadActiveEntryText(item, buffer, sizeof buffer);
            text = buffer;
        });
    EXPECT_EQ(number, 30);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(text, "Drei");
}

// A list without an active entry, an item without a list and a missing item
// all read as position 0 and an empty text.
TEST_F(ItemProcedureTest, ListsWithoutAnActiveEntryReadAsZeroAndEmpty) {
    Run(7000, nullptr, [](fake::FakeDialog& dialog) {
        for (ItemRef item : {reinterpret_cast<ItemRef>(dialog.item(7)), reinterpret_cast<ItemRef>(dialog.item(8)),
                             static_cast<ItemRef>(nullptr)}) {
            EXPECT_EQ(ReadActiveEntry(item), 0);
            EXPECT_EQ(ReadActiveEntryPosition(item), 0);
            char text[8] = "garbage";
            ReadActiveEntryText(item, text, sizeof text);
            EXPECT_STREQ(text, "");
        }
        dialog.item(7)->notify = OnUserChanged;
        dialog.press(7);
        char text[8] = "x";
        ReadItemText(reinterpret_cast<DialogRef>(&dialog), 1234, text, sizeof text);
        EXPECT_STREQ(text, "");
    });
}

TEST_F(ItemProcedureTest, CheckboxEnablesAndDisablesItem8Only) {
    Run(7000,
        [](DialogRef dialog) -> ErrorCode {
            HookItem(dialog, 5, OnCheckboxEnableItem8);
            return kNoErr;
        },
        [](fake::FakeDialog& dialog) {
            dialog.tick(5, false);
            EXPECT_FALSE(dialog.item(8)->enabled);
            dialog.tick(5, true);
            EXPECT_TRUE(dialog.item(8)->enabled);
            for (int32_t id : {5, 8, 9}) {
                EXPECT_FALSE(dialog.item(id)->active) << id;
                EXPECT_FALSE(dialog.item(id)->allSelected) << id;
            }
            EXPECT_EQ(dialog.endedWith, 0);
        });

    host.dialogResources[7002] = {{1, kItemButton, "OK"}, {5, kItemCheckBox, "Box"}};
    Run(7002,
        [](DialogRef dialog) -> ErrorCode {
            HookItem(dialog, 5, OnCheckboxEnableItem8);
            return kNoErr;
        },
        [](fake::FakeDialog& dialog) { dialog.tick(5, false); });
}

}  // namespace
