// The lifecycle handlers, the globals block and the template dispatch.
#include <shell/filters.hpp>
#include <shell/shell.hpp>

#include <cstring>
#include <limits>
#include <new>

namespace shell {

namespace {

PluginGlobals* gGlobals = nullptr;

}  // namespace

PluginGlobals* Globals() noexcept {
    return gGlobals;
}

ErrorCode AcquireSuiteTable(const BasicServices* basic) {
    return AcquireSuiteTable(basic, ThisModule().suiteTable);
}

ErrorCode ReleaseSuiteTable(const BasicServices* basic) {
    return ReleaseSuiteTable(basic, ThisModule().suiteTable);
}

ErrorCode HandleStartup(HostMessage* message) {
    const ModuleDescription& module = ThisModule();
    const std::size_t recordSize = module.globals.size > 0 ? static_cast<std::size_t>(module.globals.size)
                                                           : sizeof(PluginGlobals);
    const std::size_t capacity = module.filterCapacity > 0 ? static_cast<std::size_t>(module.filterCapacity) : 0;
    // The filter handles follow the module's record in the same block.
    const std::size_t handlesOffset =
        (recordSize + alignof(FilterHandle) - 1) / alignof(FilterHandle) * alignof(FilterHandle);
    const std::size_t blockSize = handlesOffset + capacity * sizeof(FilterHandle);
    if (blockSize > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return kOutOfMemory;
    if (sBasic == nullptr || sBasic->AllocateBlock == nullptr) return kOutOfMemory;

    void* block = nullptr;
    const ErrorCode error = sBasic->AllocateBlock(static_cast<int32_t>(blockSize), &block);
    if (error != kNoErr) return error;
    if (block == nullptr) return kOutOfMemory;
    std::memset(block, 0, blockSize);

    PluginGlobals* globals = nullptr;
    if (module.globals.construct != nullptr) {
        module.globals.construct(block);
        globals = static_cast<PluginGlobals*>(block);
    } else {
        globals = ::new (block) PluginGlobals();
    }
    if (capacity > 0) {
        auto* handles = reinterpret_cast<FilterHandle*>(static_cast<unsigned char*>(block) + handlesOffset);
        for (std::size_t i = 0; i < capacity; ++i) ::new (handles + i) FilterHandle(nullptr);
        globals->filterHandles = handles;
    }
    globals->filterCapacity = static_cast<int32_t>(capacity);
    gGlobals = globals;

    if (module.hooks.registerAtStartup != nullptr) return module.hooks.registerAtStartup(message);
    return RegisterFilters(message);
}

ErrorCode HandleShutdown(HostMessage* message) {
    const ModuleDescription& module = ThisModule();
    if (module.hooks.prepareForShutdown != nullptr) module.hooks.prepareForShutdown(message);
    if (gGlobals != nullptr && sBasic != nullptr && sBasic->FreeBlock != nullptr) sBasic->FreeBlock(gGlobals);
    gGlobals = nullptr;
    message->globals = nullptr;
    return kNoErr;
}

ErrorCode HandleUnload(HostMessage* message) {
    const ModuleDescription& module = ThisModule();
    if (gGlobals != nullptr && module.hooks.prepareForUnload != nullptr) module.hooks.prepareForUnload(message);
    // The slot carries the globals, and nothing else, while the code is away.
    message->globals = gGlobals;
    return kNoErr;
}

ErrorCode HandleReload(HostMessage* message) {
    gGlobals = static_cast<PluginGlobals*>(message->globals);
    // Whatever was held before the unload went with the old code.
    ResetSuiteTable(ThisModule().suiteTable);
    const ModuleDescription& module = ThisModule();
    if (gGlobals != nullptr && module.hooks.recoverAfterReload != nullptr) return module.hooks.recoverAfterReload(message);
    return kNoErr;
}

ErrorCode HandleAbout(HostMessage* message) {
    ShowAboutDialog(message);
    return kNoErr;
}

ErrorCode HandleMenuGo(MenuMessage*) {
    return kSelectionInvalid;
}

ErrorCode HandleMenuUpdate(MenuMessage*) {
    return kNoErr;
}

ErrorCode DispatchTemplateMessage(const char* caller, const char* selector, void* message) {
    if (IsEqual(caller, kCallerMenu)) {
        if (IsEqual(selector, kSelectorGo)) return HandleMenuGo(static_cast<MenuMessage*>(message));
        if (IsEqual(selector, kSelectorUpdate)) return HandleMenuUpdate(static_cast<MenuMessage*>(message));
        return kNoErr;
    }
    if (IsEqual(caller, kCallerFilter)) {
        auto* filter = static_cast<FilterMessage*>(message);
        if (IsEqual(selector, kSelectorGetParameters)) return HandleFilterGetParameters(filter);
        if (IsEqual(selector, kSelectorGo)) return HandleFilterGo(filter);
        return kNoErr;
    }
    const ModuleHooks& hooks = ThisModule().hooks;
    const bool hasFileFormat =
        hooks.fileFormatGetParameters != nullptr || hooks.fileFormatGo != nullptr || hooks.fileFormatCheck != nullptr;
    if (hasFileFormat && IsEqual(caller, kCallerFileFormat)) {
        auto* format = static_cast<FileFormatMessage*>(message);
        if (IsEqual(selector, kSelectorGetParameters))
            return hooks.fileFormatGetParameters != nullptr ? hooks.fileFormatGetParameters(format) : kNoErr;
        if (IsEqual(selector, kSelectorGo)) return hooks.fileFormatGo != nullptr ? hooks.fileFormatGo(format) : kNoErr;
        if (IsEqual(selector, kSelectorCheck))
            return hooks.fileFormatCheck != nullptr ? hooks.fileFormatCheck(format) : kNoErr;
        return kNoErr;
    }
    return kNoErr;
}

ErrorCode AddShellMenuItem(HostMessage* message) {
    if (sMenu == nullptr) return kSuiteNotFound;
    MenuItemHandle item = nullptr;
    return sMenu->AddMenuItem(message->plugin, "Shell Menu Item", kHostMenuGroupToolPalettes, "Shell Menu Item", 0, &item);
}

ErrorCode DisposeHandleIfSet(MemHandle handle) {
    if (handle == nullptr || sMdMemory == nullptr) return kNoErr;
    return sMdMemory->DisposeHandle(handle);
}

}  // namespace shell
