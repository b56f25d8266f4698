// Filter registration, the filter handlers and the common parameter dialog.
#include <shell/filters.hpp>
#include <shell/shell.hpp>

#include <cstring>
#include <vector>

namespace shell {

namespace {

constexpr std::size_t kTitleTextSize = 65;

// Reads one entry of the title list; an entry that cannot be read is empty.
void ReadTitleListEntry(PluginRef plugin, int32_t index, char (&text)[kTitleTextSize]) {
    text[0] = '\0';
    if (sADMBasic->GetIndexString(plugin, kFilterTitleListId, index, text, static_cast<int32_t>(kTitleTextSize)) !=
        kNoErr)
        text[0] = '\0';
    text[kTitleTextSize - 1] = '\0';
}

// A new block of the dialog's size with its defaults.
ErrorCode NewParameterBlock(const ParameterDialog& dialog, MemHandle* handle) {
    if (sMdMemory == nullptr) return kSuiteNotFound;
    const ErrorCode error = sMdMemory->NewHandle(dialog.blockSize, handle);
    if (error != kNoErr) return error;
    if (*handle == nullptr) return kOutOfMemory;
    void* block = nullptr;
    if (sMdMemory->GetPointer(*handle, &block) != kNoErr || block == nullptr) return kOutOfMemory;
    std::memset(block, 0, static_cast<std::size_t>(dialog.blockSize));
    if (dialog.writeDefaults != nullptr) dialog.writeDefaults(block);
    return kNoErr;
}

// The block behind a handle, grown to the dialog's size when the host holds a
// smaller one (the new bytes are zero), so that nothing reads past it.
void* BlockOfSize(MemHandle handle, int32_t size) {
    int32_t have = 0;
    if (sMdMemory->GetHandleSize(handle, &have) != kNoErr) return nullptr;
    if (have < size && sMdMemory->SetHandleSize(handle, size) != kNoErr) return nullptr;
    void* block = nullptr;
    if (sMdMemory->GetPointer(handle, &block) != kNoErr) return nullptr;
    return block;
}

}  // namespace

ErrorCode RegisterFilters(HostMessage* message) {
    const ModuleDescription& module = ThisModule();
    PluginGlobals* globals = Globals();
    if (globals == nullptr) return kUnexpectedException;
    if (sADMBasic == nullptr || sFilter == nullptr || sMenu == nullptr) return kSuiteNotFound;

    int32_t count = 0;
    for (int32_t entry = 1; entry < module.filterStringBound && count < globals->filterCapacity; entry += 2) {
        char category[kTitleTextSize];
        char title[kTitleTextSize];
        ReadTitleListEntry(message->plugin, entry, category);
        if (category[0] == '\0') break;
        ReadTitleListEntry(message->plugin, entry + 1, title);

        // 64 characters at most: both conversions always succeed.
        const FilterMenuData menu{ToLengthPrefixed(category, sizeof category), ToLengthPrefixed(title, sizeof title)};
        FilterHandle* slot = &globals->filterHandles[count];
        ErrorCode error = sFilter->AddFilter(message->plugin, module.filterName, &menu, 0, slot);
        if (error != kNoErr) return error;
        MenuItemHandle item = nullptr;
        error = sFilter->GetFilterMenuItem(*slot, &item);
        if (error != kNoErr) return error;
        error = sMenu->UpdateMenuItemAutomatically(item, 1, 0, 0, 2, 0, 0, 0);
        if (error != kNoErr) return error;
        ++count;
    }
    globals->filterCount = count;
    return kNoErr;
}

ErrorCode HandleFilterGetParameters(FilterMessage* message) {
    const PluginGlobals* globals = Globals();
    if (globals == nullptr || globals->filterCount <= 0 || message->filter != globals->filterHandles[0]) return kNoErr;
    const ModuleHooks& hooks = ThisModule().hooks;
    if (hooks.runParameterDialog != nullptr) return hooks.runParameterDialog(message);
    return RunParameterDialog(message);
}

ErrorCode HandleFilterGo(FilterMessage* message) {
    const ModuleDescription& module = ThisModule();
    // A temporary block of defaults, disposed however the operation ends.
    struct Defaults {
        FilterMessage* message;
        MemHandle handle = nullptr;
        ~Defaults() {
            if (handle == nullptr) return;
            if (message->parameters == handle) message->parameters = nullptr;
            DisposeHandleIfSet(handle);
        }
    } defaults{message};
    if (module.parameters.blockSize > 0 && message->parameters == nullptr) {
        const ErrorCode error = NewParameterBlock(module.parameters, &defaults.handle);
        if (error != kNoErr) return error;
        message->parameters = defaults.handle;
    }
    const ErrorCode result = module.hooks.runFilter != nullptr ? module.hooks.runFilter(message) : kNoErr;
    return module.filterGoReturnsResult ? result : kNoErr;
}

ErrorCode RunParameterDialog(FilterMessage* message) {
    return RunParameterDialog(message, ThisModule().parameters);
}

ErrorCode RunParameterDialog(FilterMessage* message, const ParameterDialog& dialog) {
    if (dialog.blockSize <= 0) return kNoErr;
    if (sMdMemory == nullptr || sADMDialog == nullptr) return kSuiteNotFound;
    if (message->parameters == nullptr) {
        // Into the message, so that the host keeps the block with the filter.
        const ErrorCode error = NewParameterBlock(dialog, &message->parameters);
        if (error != kNoErr) return error;
    }
    const auto size = static_cast<std::size_t>(dialog.blockSize);
    void* block = BlockOfSize(message->parameters, dialog.blockSize);
    if (block == nullptr) return kOutOfMemory;
    std::vector<unsigned char> saved(static_cast<const unsigned char*>(block),
                                     static_cast<const unsigned char*>(block) + size);

    const int32_t item = sADMDialog->Modal(message->d.plugin, dialog.dialogName, kParameterDialogId, kDialogModal,
                                           dialog.init, block, 0);
    if (item == kDialogOK) return kNoErr;

    // Fetch the block again: a dialog procedure may have moved it.
    if (void* now = BlockOfSize(message->parameters, dialog.blockSize); now != nullptr)
        std::memcpy(now, saved.data(), size);
    return kCancelled;
}

ErrorCode EnsureParameterBlock(FilterMessage* message, const ParameterDialog& dialog) {
    if (dialog.blockSize <= 0 || message->parameters != nullptr) return kNoErr;
    return NewParameterBlock(dialog, &message->parameters);
}

void* ParameterBlock(FilterMessage* message, int32_t minimumSize) {
    if (message == nullptr || message->parameters == nullptr || sMdMemory == nullptr) return nullptr;
    int32_t size = 0;
    if (sMdMemory->GetHandleSize(message->parameters, &size) != kNoErr || size < minimumSize) return nullptr;
    void* block = nullptr;
    if (sMdMemory->GetPointer(message->parameters, &block) != kNoErr) return nullptr;
    return block;
}

ErrorCode RegisterLiveEffectMenuItems(HostMessage* message) {
    PluginGlobals* globals = Globals();
    if (globals == nullptr) return kUnexpectedException;
    if (sADMBasic == nullptr || sLiveEffect == nullptr) return kSuiteNotFound;
    const char* name = ThisModule().filterName != nullptr ? ThisModule().filterName : "";

    int32_t count = 0;
    for (int32_t entry = 1; entry < 20 && count < kReservedLiveEffects; entry += 2) {
        char category[kTitleTextSize];
        char title[kTitleTextSize];
        ReadTitleListEntry(message->plugin, entry, category);
        if (category[0] == '\0') break;
        ReadTitleListEntry(message->plugin, entry + 1, title);
        const LiveEffectMenuData menu{category, title, 0};
        MenuItemHandle item = nullptr;
        MenuGroupHandle group = nullptr;
        const ErrorCode error =
            sLiveEffect->AddLiveEffectMenuItem(globals->liveEffects[count], name, &menu, &item, &group);
        if (error != kNoErr) {
            globals->liveEffectMenuItemCount = count;
            return error;
        }
        ++count;
    }
    globals->liveEffectMenuItemCount = count;
    return kNoErr;
}

}  // namespace shell
