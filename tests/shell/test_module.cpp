#include "test_module.hpp"

#include <cstring>
#include <new>

shell::ModuleDescription gTestModule;
TestModuleState gTestState;

namespace {

void WriteDefaults(void* block) {
    shell::CopyCStringBounded(static_cast<char*>(block), "Object Name", kTestBlockSize);
}

void ReadBlock(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    DialogRef dialog = sADMItem->GetDialog(item);
    if (char* block = shell::DialogBlock<char>(dialog); block != nullptr)
        shell::ReadItemText(dialog, 4, block, kTestBlockSize);
}

ErrorCode InitDialog(DialogRef dialog) {
    if (const char* block = shell::DialogBlock<char>(dialog); block != nullptr) shell::SetUpEditText(dialog, 4, block);
    shell::HookItem(dialog, kDialogOK, ReadBlock);
    return kNoErr;
}

ErrorCode RunFilter(FilterMessage* message) {
    ++gTestState.runs;
    const char* block = static_cast<const char*>(shell::ParameterBlock(message, kTestBlockSize));
    gTestState.sawBlock = block != nullptr;
    gTestState.blockText = block != nullptr ? std::string(block, shell::CStringLength(block, kTestBlockSize)) : "";
    if (gTestState.runThrows) throw std::bad_alloc();
    return gTestState.runResult;
}

}  // namespace

ErrorCode DispatchAnswering(const char*, const char*, void*) {
    return gTestState.dispatchResult;
}

shell::ModuleDescription DefaultTestModule() {
    shell::ModuleDescription module;
    module.pluginName = "Testmodul";
    module.suiteTable = shell::kStandardSuiteTable;
    module.filterCapacity = 100;
    module.filterStringBound = 200;
    module.filterName = "Testmodul Filter";
    module.parameters = {kTestBlockSize, WriteDefaults, "Testmodul Plug-in Dialog", InitDialog};
    module.hooks.runFilter = RunFilter;
    return module;
}

SHELL_MODULE(gTestModule);

// ---- fixture ---------------------------------------------------------------

void TestModuleTest::SetUp() {
    gTestModule = DefaultTestModule();
    gTestState = TestModuleState{};
    host.stringLists[shell::kFilterTitleListId] = {"<First Mac index is 1>", "Data Harmonization", "Testfilter", ""};
    host.stringLists[shell::kErrorMessageListId] = {
        "<Mac strings begin at index 1>",
        "-108",
        "The filter cannot complete because there isn't enough memory (RAM) available.",
        "271",
        "The filter cannot complete because there isn't enough memory (RAM) available.",
        "SEGM",
        "The filter cannot complete because a layer is locked or invisible.",
        "NESS",
        "The filter cannot complete because a path has too many anchor points.",
        "!sel",
        "The selection is not valid for this filter.",
        "<Others>",
        "The filter cannot complete because of an unknown error.",
        "",
    };
    host.dialogResources[shell::kAboutDialogId] = {{1, kItemButton, "OK"}};
    host.dialogResources[shell::kErrorDialogId] = {{1, kItemButton, "OK"},
                                                   {2, kItemStaticText, "Message"},
                                                   {3, kItemStaticText, "Code"},
                                                   {4, kItemIconFrame, ""}};
    host.dialogResources[shell::kParameterDialogId] = {{1, kItemButton, "OK"},
                                                       {2, kItemButton, "Cancel"},
                                                       {4, kItemEditText, ""},
                                                       {8, kItemEditText, ""}};
    head.checkWord = kHostMessageCheck;
    head.plugin = host.plugin();
    head.basic = host.basic();
}

void TestModuleTest::TearDown() {
    if (shell::Globals() != nullptr) Shutdown();
    EXPECT_EQ(shell::SuiteNesting(), 0);
    if (expectBalancedSuites) {
        EXPECT_EQ(host.heldSuites(), 0);
    }
}

ErrorCode TestModuleTest::Call(const char* caller, const char* selector, HostMessage* message) {
    message->checkWord = kHostMessageCheck;
    message->plugin = host.plugin();
    message->basic = host.basic();
    return PluginMain(caller, selector, message);
}

ErrorCode TestModuleTest::Startup() {
    return Call(kCallerInterface, kSelectorStartup, &head);
}

ErrorCode TestModuleTest::Shutdown() {
    return Call(kCallerInterface, kSelectorShutdown, &head);
}

FilterMessage TestModuleTest::FilterCall(FilterHandle filter, MemHandle parameters) {
    FilterMessage message{};
    message.d = head;
    message.filter = filter;
    message.parameters = parameters;
    return message;
}

std::string TestModuleTest::BlockText(MemHandle handle) {
    const std::vector<unsigned char>* bytes = host.bytesOf(handle);
    if (bytes == nullptr) return "<no block>";
    const auto* text = reinterpret_cast<const char*>(bytes->data());
    return std::string(text, shell::CStringLength(text, bytes->size()));
}
