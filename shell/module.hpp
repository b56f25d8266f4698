// The template plug-in shell: how a module declares itself.
//
// A module is its data, its hooks and its operation. It defines one
// ModuleDescription and names it with SHELL_MODULE in exactly one of its
// source files:
//
//     namespace {
//     void WriteDefaults(void* block) { shell::CopyCStringBounded(static_cast<char*>(block), "Object Name", 101); }
//     ErrorCode InitDialog(DialogRef dialog);    // the dialog's init procedure
//     ErrorCode RunFilter(FilterMessage* message); // the operation
//
//     constexpr shell::ModuleDescription kModule{
//         .pluginName = "Pimbrel",
//         .suiteTable = shell::kStandardSuiteTable,
//         .filterCapacity = 100,
//         .filterStringBound = 200,
//         .filterName = "Pimbrel Filter",
//         .parameters = {.blockSize = 101, .writeDefaults = WriteDefaults,
//                        .dialogName = "Pimbrel Plug-in Dialog", .init = InitDialog},
//         .hooks = {.runFilter = RunFilter},
//     };
//     }  // namespace
//     SHELL_MODULE(kModule);
//
// The shell library defines the module's only export, PluginMain. Static
// libraries contribute only the objects that something references, so
// SHELL_MODULE both defines shell::ThisModule() (which the shell reads) and
// takes PluginMain's address, which pulls the shell's entry object into the
// module's shared object. A hook left null gets the template behaviour.
//
// PluginGlobals is the one block of state that survives between host calls
// (and across an unload and reload of the module's code). A module that
// keeps more (imported tables, palette data, tool state) derives its own
// record from PluginGlobals, adds typed, pointer-width fields and names it
// with `.globals = shell::GlobalsLayoutOf<MyGlobals>()`; it reaches the
// record with shell::GlobalsAs<MyGlobals>(). The block is allocated through
// the basic services and zero-filled. Its fields must not point into the
// module's own image (code, string literals, static data): a reload may map
// the code elsewhere. Heap memory and host handles are fine.
#ifndef CARTO_SHELL_MODULE_HPP
#define CARTO_SHELL_MODULE_HPP

#include <shell/suite_table.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) ErrorCode PluginMain(const char* caller, const char* selector,
                                                                        void* message);

namespace shell {

// Live-effect handles that the template reserves in every filter module's
// globals; nothing fills them.
inline constexpr int32_t kReservedLiveEffects = 10;

// The shell's part of every module's globals block.
struct PluginGlobals {
    // Handles in registration order; entry 0 is the module's own filter. The
    // array lies in the same block, behind the module's own fields.
    FilterHandle* filterHandles;
    int32_t filterCapacity;
    int32_t filterCount;
    // File-format modules: the registered format and the "AI Check" count.
    FileFormatHandle fileFormat;
    int32_t fileFormatChecks;
    // The About menu item of the file-format modules' optional registration.
    MenuItemHandle aboutMenuItem;
    // Reserved for live-effect menu items (RegisterLiveEffectMenuItems).
    LiveEffectHandle liveEffects[kReservedLiveEffects];
    int32_t liveEffectMenuItemCount;
};

// Size, alignment and constructor of a module's globals record.
struct GlobalsLayout {
    int32_t size = 0;  // 0: the plain PluginGlobals
    int32_t alignment = 0;
    void (*construct)(void* block) = nullptr;
};

template <class Globals>
constexpr GlobalsLayout GlobalsLayoutOf() {
    static_assert(std::is_base_of_v<PluginGlobals, Globals>, "a module's globals record derives from PluginGlobals");
    static_assert(std::is_trivially_destructible_v<Globals> && std::is_trivially_default_constructible_v<Globals>,
                  "the globals block is zero-filled raw memory and freed without a destructor");
    static_assert(alignof(Globals) <= alignof(std::max_align_t));
    return GlobalsLayout{static_cast<int32_t>(sizeof(Globals)), static_cast<int32_t>(alignof(Globals)),
                         [](void* block) { ::new (block) Globals(); }};
}

// The module's filter parameter block and its modal dialog. A block size of
// 0 means the module has no parameters and no dialog.
struct ParameterDialog {
    int32_t blockSize = 0;
    void (*writeDefaults)(void* block) = nullptr;  // writes the defaults into a zero-filled block
    const char* dialogName = nullptr;              // "<name> Plug-in Dialog"
    DialogInitProc init = nullptr;                 // gets the block as the dialog's user data
};

// Hooks; a null hook has the template behaviour given beside it.
struct ModuleHooks {
    // Registrations at start-up, after the globals exist. Template: RegisterFilters.
    ErrorCode (*registerAtStartup)(HostMessage* message) = nullptr;
    // Every call other than "SP Access" and "SP Interface". Template: DispatchTemplateMessage.
    ErrorCode (*dispatchPluginMessage)(const char* caller, const char* selector, void* message) = nullptr;
    // Before the globals are freed at shutdown. Template: nothing.
    void (*prepareForShutdown)(HostMessage* message) = nullptr;
    // Before the code is unloaded. Template: nothing.
    void (*prepareForUnload)(HostMessage* message) = nullptr;
    // After the code is reloaded and the globals are back. Template: 0.
    ErrorCode (*recoverAfterReload)(HostMessage* message) = nullptr;
    // "AI Filter"/"AI Get Parameters" for entry 0. Template: RunParameterDialog
    // with the module's ParameterDialog (0 at once when it has none).
    ErrorCode (*runParameterDialog)(FilterMessage* message) = nullptr;
    // "AI Filter"/"AI Go": the operation. Template: 0.
    ErrorCode (*runFilter)(FilterMessage* message) = nullptr;
    // "AI File Format" calls; when all are null the caller is not routed.
    ErrorCode (*fileFormatGetParameters)(FileFormatMessage* message) = nullptr;
    ErrorCode (*fileFormatGo)(FileFormatMessage* message) = nullptr;
    ErrorCode (*fileFormatCheck)(FileFormatMessage* message) = nullptr;
};

// A palette module's constants and procedures (shell/palette.hpp).
struct PaletteDescription;

struct ModuleDescription {
    const char* pluginName = nullptr;
    std::span<const SuiteTableEntry> suiteTable = {};
    // Filter registration: capacity of filterHandles and the bound of the
    // string-list entries that the registration loop reads.
    int32_t filterCapacity = 0;
    int32_t filterStringBound = 0;
    const char* filterName = nullptr;  // the filters' internal name
    // Filter modules answer "AI Go" with 0 whatever the operation returned;
    // set this to hand the operation's result to the host (and its report).
    bool filterGoReturnsResult = false;
    GlobalsLayout globals = {};
    ParameterDialog parameters = {};
    ModuleHooks hooks = {};
    // Palette modules: their palette (with the hooks shell::kPaletteHooks).
    const PaletteDescription* palette = nullptr;
};

// The module's description; defined by SHELL_MODULE.
const ModuleDescription& ThisModule() noexcept;

// The module's globals block; null before start-up and after shutdown.
PluginGlobals* Globals() noexcept;

template <class Globals>
Globals* GlobalsAs() noexcept {
    static_assert(std::is_base_of_v<PluginGlobals, Globals>);
    return static_cast<Globals*>(shell::Globals());
}

}  // namespace shell

#define SHELL_MODULE(description)                                                            \
    const ::shell::ModuleDescription& shell::ThisModule() noexcept { return (description); } \
    [[gnu::used]] static const ::PluginMainProc kShellEntryOfThisModule = &::PluginMain

#endif
