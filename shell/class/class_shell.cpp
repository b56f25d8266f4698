#include <shell/class/class_shell.hpp>

#include <sdk/kit/about_plugins_helper.hpp>
#include <sdk/kit/entry.hpp>
#include <sdk/kit/pstr.hpp>
#include <sdk/kit/unicode_string.hpp>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// A class-based module's entry is the kit's PluginMain: this reference
// links it in (and makes a second entry in the module a link error).
[[gnu::used]] const int* const kKeepEntryRoutine = &kit::kEntryRoutine;

// "AS Lib Suite" is acquired with the table and never called; no module
// code needs its pointer.
const EmptySuite* gASLibSuite = nullptr;

template <class Suite>
const void** At(const Suite** variable) {
    return kit::SuiteLocation(variable);
}

}  // namespace

const kit::SuiteTableEntry kClassSuiteTable[] = {
    {kMenuSuite, 9, At(&sMenu)},
    {kUnicodeStringSuite, 6, At(&sUnicodeString)},
    {kBlocksSuite, 2, At(&sBlocks)},
    {kFilterSuite, 2, At(&sFilter)},
    {kMdMemorySuite, 1, At(&sMdMemory)},
    {kDictionarySuite, 6, At(&sDictionary)},
    {kDocumentSuite, 11, At(&sDocument)},
    {kMatchingArtSuite, 5, At(&sMatchingArt)},
    {kPathSuite, 8, At(&sPath)},
    {kRealMathSuite, 1, At(&sRealMath)},
    {kLayerSuite, 11, At(&sLayer)},
    {kArtSuite, 14, At(&sArt)},
    {kArtSetSuite, 6, At(&sArtSet)},
    {kPathStyleSuite, 10, At(&sPathStyle)},
    {kUserSuite, 6, At(&sUser)},
    {kADMDialogSuite, 10, At(&sADMDialog)},
    {kADMItemSuite, 7, At(&sADMItem)},
    {kASLibSuite, 2, At(&gASLibSuite)},
    {kADMListSuite, 1, At(&sADMList)},
    {kADMNotifierSuite, 2, At(&sADMNotifier)},
    {kADMEntrySuite, 2, At(&sADMEntry)},
    {nullptr, 0, nullptr},
};

const kit::SuiteTableEntry kLiveEffectSuiteTable[] = {
    {kMenuSuite, 9, At(&sMenu)},
    {kUnicodeStringSuite, 6, At(&sUnicodeString)},
    {kBlocksSuite, 2, At(&sBlocks)},
    {kFilterSuite, 2, At(&sFilter)},
    {kLiveEffectSuite, 4, At(&sLiveEffect)},
    {kMdMemorySuite, 1, At(&sMdMemory)},
    {kDictionarySuite, 6, At(&sDictionary)},
    {kDocumentSuite, 11, At(&sDocument)},
    {kMatchingArtSuite, 5, At(&sMatchingArt)},
    {kPathSuite, 8, At(&sPath)},
    {kRealMathSuite, 1, At(&sRealMath)},
    {kLayerSuite, 11, At(&sLayer)},
    {kArtSuite, 14, At(&sArt)},
    {kArtSetSuite, 6, At(&sArtSet)},
    {kPathStyleSuite, 10, At(&sPathStyle)},
    {kUserSuite, 6, At(&sUser)},
    {kADMDialogSuite, 10, At(&sADMDialog)},
    {kADMItemSuite, 7, At(&sADMItem)},
    {kASLibSuite, 2, At(&gASLibSuite)},
    {kADMListSuite, 1, At(&sADMList)},
    {kADMNotifierSuite, 2, At(&sADMNotifier)},
    {kADMEntrySuite, 2, At(&sADMEntry)},
    {nullptr, 0, nullptr},
};

void ToLengthPrefixedBounded(char* buffer, int32_t n) {
    if (buffer == nullptr || n <= 0) return;
    const auto size = static_cast<std::size_t>(n);
    const void* end = std::memchr(buffer, '\0', size);
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer) : size;
    const ai::UnicodeString text = ai::UnicodeString::FromWindows1252(std::string_view(buffer, length));
    ai::PStr(reinterpret_cast<unsigned char*>(buffer), size).Assign(text);
}

namespace classshell {

namespace {

// Entry index of the module's string list into a buffer; an entry that
// the host does not have reads as empty.
void ReadTitleEntry(const ADMBasicSuite* admBasic, PluginRef plugin, int32_t index, char (&text)[kTitleBufferSize]) {
    std::memset(text, 0, sizeof text);
    if (admBasic->GetIndexString(plugin, kFilterTitleListId, index, text, kTitleBufferSize) != kNoErr)
        text[0] = '\0';
    text[kTitleBufferSize - 1] = '\0';
}

}  // namespace

ErrorCode RegisterFilterList(const HostMessage* message, const ADMBasicSuite* admBasic, const char* pluginName,
                             FilterHandle (&filterHandles)[kMaxClassFilters], int32_t& filterCount) {
    if (admBasic == nullptr || sFilter == nullptr || sMenu == nullptr) return kSuiteNotFound;
    char filterName[Plugin::kNameSize + 8];
    std::snprintf(filterName, sizeof filterName, "%s Filter", pluginName);

    int16_t n = 0;
    for (int16_t i = 1; i < kMaxFilterEntry; i += 2) {
        char category[kTitleBufferSize];
        char title[kTitleBufferSize];
        ReadTitleEntry(admBasic, message->plugin, i, category);
        if (category[0] == '\0') break;
        ReadTitleEntry(admBasic, message->plugin, i + 1, title);
        ToLengthPrefixedBounded(category, kTitleBufferSize);
        ToLengthPrefixedBounded(title, kTitleBufferSize);
        const FilterMenuData menuData = {reinterpret_cast<const unsigned char*>(category),
                                         reinterpret_cast<const unsigned char*>(title)};
        ErrorCode error = sFilter->AddFilter(message->plugin, filterName, &menuData, 0, &filterHandles[n]);
        if (error != kNoErr) return error;
        MenuItemHandle item = nullptr;
        error = sFilter->GetFilterMenuItem(filterHandles[n], &item);
        if (error != kNoErr) return error;
        error = sMenu->UpdateMenuItemAutomatically(item, 1, 0, 0, 2, 0, 0, 0);
        if (error != kNoErr) return error;
        ++n;
    }
    filterCount = n;
    return kNoErr;
}

ErrorCode RegisterAboutItem(const HostMessage* message, const char* pluginName, MenuItemHandle& aboutMenuItem) {
    char itemText[Plugin::kNameSize + 4];
    std::snprintf(itemText, sizeof itemText, "%s...", pluginName);
    return SDKAboutPluginsHelper().AddAboutPluginsMenuItem(message, kSDKAboutPluginsGroupName,
                                                           ai::UnicodeString(kSDKAboutPluginsItemText), itemText,
                                                           &aboutMenuItem);
}

ErrorCode RegisterShutdownNotifierFor(const NotifierSuite* notifiers, const HostMessage* message,
                                      const char* pluginName, NotifierHandle& shutdownNotifier) {
    if (notifiers == nullptr) return kSuiteNotFound;
    char name[Plugin::kNameSize + 40];
    std::snprintf(name, sizeof name, "%s AI Application Shutdown Notifier", pluginName);
    return notifiers->AddNotifier(message->plugin, name, kNotifierApplicationShutdown, &shutdownNotifier);
}

void ShowAboutBox(const HostMessage* message, const char* pluginName) {
    char title[Plugin::kNameSize + 8];
    std::snprintf(title, sizeof title, "About %s", pluginName);
    char text[Plugin::kNameSize + 96];
    std::snprintf(text, sizeof text, "%s\nA cartographic plug-in for harmonising and generalising map data.",
                  pluginName);
    SDKAboutPluginsHelper().PopAboutBox(message, title, text);
}

void* NewAlgorithmsBlock(const BasicServices* basic) {
    void* block = kit::AllocateHostBlock(basic, 1);
    if (block != nullptr) std::memset(block, 0, 1);
    return block;
}

ErrorCode GuardedDispatch(Plugin& plugin, const char* caller, const char* selector, void* message) {
    ErrorCode result;
    try {
        result = plugin.Plugin::DispatchPluginMessage(caller, selector, message);
    } catch (const ai::Error& e) {
        result = e.Code();
    } catch (...) {
        result = kUnexpectedException;
    }
    if (result == kMessageNotHandled) return kNoErr;
    if (result != kNoErr) plugin.ReportError(result, caller, selector, message);
    return result;
}

}  // namespace classshell

// ---- filter parameter blocks ----------------------------------------------------

namespace {

// The block of the message's handle when it holds at least size bytes.
void* BlockOf(MemHandle handle, int32_t size) {
    if (handle == nullptr || sMdMemory == nullptr) return nullptr;
    int32_t have = 0;
    if (sMdMemory->GetHandleSize(handle, &have) != kNoErr || have < size) return nullptr;
    void* block = nullptr;
    if (sMdMemory->GetPointer(handle, &block) != kNoErr) return nullptr;
    return block;
}

void WriteDefaults(const FilterDialogSpec& spec, void* block) {
    std::memset(block, 0, static_cast<std::size_t>(spec.blockSize));
    if (spec.writeDefaults != nullptr) spec.writeDefaults(block);
}

}  // namespace

ErrorCode RunFilterParameterDialog(FilterMessage* message, const FilterDialogSpec& spec) {
    if (message == nullptr || spec.blockSize <= 0) return kBadParameter;
    if (sMdMemory == nullptr || sADMDialog == nullptr) return kSuiteNotFound;
    void* block = BlockOf(message->parameters, spec.blockSize);
    if (block == nullptr) {
        ErrorCode error;
        if (message->parameters == nullptr)
            error = sMdMemory->NewHandle(spec.blockSize, &message->parameters);
        else
            error = sMdMemory->SetHandleSize(message->parameters, spec.blockSize);  // a short block is made new
        if (error != kNoErr) return error;
        if (message->parameters == nullptr) return kOutOfMemory;
        block = BlockOf(message->parameters, spec.blockSize);
        if (block == nullptr) return kOutOfMemory;
        WriteDefaults(spec, block);
    }
    const auto* bytes = static_cast<const unsigned char*>(block);
    const std::vector<unsigned char> saved(bytes, bytes + spec.blockSize);
    const int32_t item =
        sADMDialog->Modal(message->d.plugin, spec.dialogName, spec.dialogId, kDialogModal, spec.initDialog, block, 0);
    if (item == kDialogOK) return kNoErr;
    std::memcpy(block, saved.data(), saved.size());
    return kCancelled;
}

bool LoadFilterParameters(const FilterMessage* message, const FilterDialogSpec& spec, void* out) {
    if (out == nullptr || spec.blockSize <= 0) return false;
    const void* block = message != nullptr ? BlockOf(message->parameters, spec.blockSize) : nullptr;
    if (block == nullptr) {
        WriteDefaults(spec, out);
        return false;
    }
    std::memcpy(out, block, static_cast<std::size_t>(spec.blockSize));
    return true;
}

void* FilterParameterBlock(const FilterMessage* message, const FilterDialogSpec& spec) {
    if (message == nullptr || spec.blockSize <= 0) return nullptr;
    return BlockOf(message->parameters, spec.blockSize);
}
