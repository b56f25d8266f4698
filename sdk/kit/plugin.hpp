// Plugin: the base class of a class-based module. The kit's entry routine
// (sdk/kit/entry.hpp) owns the module's PluginMain and drives one object of
// a class derived from Plugin through the host protocol:
//
//   "SP Interface"/"Startup"   CreatePluginObject, RegisterAtStartup, then
//                              the same call through DispatchPluginMessage
//   "SP Interface"/"Shutdown"  ShutdownPlugin, DeletePluginObject
//   "SP Access"/"Reload"       RestorePluginObject, ReloadPlugin
//   everything else            DispatchPluginMessage, whose routing calls
//                              the virtual operations below
//
// The object holds the plug-in reference, the 256-character name field
// and the suites it acquires: five base suites ("SP Access Suite" 3,
// "SP Plug-ins Suite" 4, "AI Notifier Suite" 2, "AI Context Suite" 4,
// "ADM Basic Suite" 10) followed by the module's own rows. Acquisitions
// nest: only the first acquires and only the last release releases.
//
// Memory: the object lives in a block of the host's block allocator (the
// basic services of the messages), so it survives an unload and reload of
// the module in the message's globals slot. A reload re-constructs it in
// place so that its dispatch belongs to the newly loaded code; the data
// are carried across in a plain State record that the unload saves
// (NewPluginObject, RestorePluginObjectAs).
#ifndef CARTO_SDK_KIT_PLUGIN_HPP
#define CARTO_SDK_KIT_PLUGIN_HPP

#include <sdk/messages.h>
#include <sdk/registration.h>
#include <sdk/adm.h>
#include <sdk/suites.h>
#include <sdk/types.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace kit {

// One row of a suite table: the suite's name and version and the variable
// that receives the suite while it is held. A table ends with a row whose
// name is null.
struct SuiteTableEntry {
    const char* name;
    int32_t version;
    const void** location;
};

// Where a module keeps a suite pointer of any suite type.
template <class Suite>
const void** SuiteLocation(const Suite** variable) {
    return reinterpret_cast<const void**>(variable);
}

// The basic services of the host call that is running (set by the entry
// routine before it calls the module); null outside a host call.
const BasicServices* CurrentBasicServices();
void SetCurrentBasicServices(const BasicServices* basic);

// A block from the host's block allocator, or null when the host refuses.
void* AllocateHostBlock(const BasicServices* basic, std::size_t size);
void FreeHostBlock(const BasicServices* basic, void* block);

// The text of an error code for the error report: a four-character code in
// quotes ("'!sel'"), any other code as a signed decimal number.
std::string ErrorCodeText(ErrorCode code);
// Shows "Error: <code text>" through the dialog manager's error alert
// (acquired for the alert), unless the code means no error, a cancel, an
// unhandled message or an error already shown by the module. Each code is
// shown at most once per host call.
void ReportErrorCode(const BasicServices* basic, ErrorCode code);
// True when code would be shown by ReportErrorCode.
bool IsReportable(ErrorCode code);

}  // namespace kit

class Plugin {
public:
    static constexpr std::size_t kNameSize = 256;
    static constexpr int kBaseSuiteCount = 5;

    // The whole data of the base class as a plain record; a reload carries
    // it from the old object to the re-constructed one.
    struct State {
        PluginRef pluginRef;
        char pluginName[kNameSize];
        const BasicServices* basic;
        int32_t suiteNesting;
        NotifierHandle appStartedNotifier;
        const AccessSuite* accessSuite;
        const PluginsSuite* pluginsSuite;
        const NotifierSuite* notifierSuite;
        const ContextSuite* contextSuite;
        const ADMBasicSuite* admBasicSuite;
    };
    static_assert(std::is_trivially_copyable_v<State>);

    // moduleSuites: the module's rows, ended by an empty row (may be null).
    Plugin(PluginRef pluginRef, const kit::SuiteTableEntry* moduleSuites);
    // Re-construction on reload: every member takes the saved value; the
    // rows are given anew because they live in the module's code.
    Plugin(const State& saved, const kit::SuiteTableEntry* moduleSuites);
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    virtual ~Plugin();

    // Runs the destructor and, when bit 0 of flags is set, gives the
    // object's block back to the host's block allocator.
    void DeletePluginObject(uint32_t flags);

    // ---- virtual operations, in the order of the host protocol ----------

    // The base start-up step: acquires the suites, sets the plug-in name in
    // the host and registers the "%s App Started Notifier" notifier of type
    // "AI Application Started Notifier". Returns the first error.
    virtual ErrorCode RegisterAtStartup(HostMessage* message);
    // An "AI Notifier" call of type "AI Application Started Notifier". 0.
    virtual ErrorCode HandleApplicationStarted(NotifierMessage* message);
    // Routes caller and selector to the operations below.
    virtual ErrorCode DispatchPluginMessage(const char* caller, const char* selector, void* message);
    // "AI Notifier"/"AI Notify". 0.
    virtual ErrorCode HandleNotify(NotifierMessage* message);
    // The remaining operations answer kMessageNotHandled unless overridden.
    virtual ErrorCode HandleMenuGo(MenuMessage* message);
    virtual ErrorCode HandleFilterGetParameters(FilterMessage* message);
    virtual ErrorCode HandleFilterGo(FilterMessage* message);
    virtual ErrorCode HandleLiveEffectEditParameters(LiveEffectEditMessage* message);
    virtual ErrorCode HandleLiveEffectGo(LiveEffectGoMessage* message);
    virtual ErrorCode HandleMenuUpdate(MenuMessage* message);
    virtual ErrorCode HandleToolMessage(const char* selector, ToolMessage* message);
    virtual ErrorCode HandleFileFormatMessage(const char* selector, FileFormatMessage* message);
    virtual ErrorCode HandleOtherMessage(const char* caller, const char* selector, void* message);

    // "SP Interface"/"Shutdown" and "SP Access"/"Unload": release every
    // suite. "SP Access"/"Reload": acquire them again. Each answers the
    // acquisition's error or 0.
    virtual ErrorCode ShutdownPlugin(HostMessage* message);
    virtual ErrorCode UnloadPlugin(HostMessage* message);
    virtual ErrorCode ReloadPlugin(HostMessage* message);

    // The error report: shows the code (see kit::ReportErrorCode).
    virtual void ReportError(ErrorCode code, const char* caller, const char* selector, void* message);

    // Called by the entry routine at the start of every host call that
    // reaches the object; keeps the message's basic services.
    virtual void BeginHostCall(HostMessage* message);

    // ---- suites ---------------------------------------------------------

    // Acquires the base suites and the module's rows when none are held,
    // else only counts. On failure releases what it took, shows the
    // failing row (when the dialog manager's basic suite is held) and
    // answers the error.
    ErrorCode AcquireSuites();
    // Counts one release; releases every suite when the count reaches 0.
    // Does nothing when no suite is held.
    void ReleaseSuites();
    // Releases every suite at once, whatever the count.
    void ReleaseAllSuites();
    bool SuitesHeld() const { return fSuiteNesting > 0; }

    // ---- data -------------------------------------------------------------

    State SaveState() const;
    PluginRef GetPluginRef() const { return fPluginRef; }
    const char* GetPluginName() const { return fPluginName; }
    const BasicServices* GetBasicServices() const { return fBasic; }
    NotifierHandle GetAppStartedNotifier() const { return fAppStartedNotifier; }

protected:
    // Copies name into the name field, cut to 255 characters.
    void SetPluginName(const char* name);
    // Called after the suites were acquired and after they were released,
    // so a derived class can publish the base suites to module code.
    virtual void BaseSuitesChanged() {}

    PluginRef fPluginRef;
    char fPluginName[kNameSize];
    const BasicServices* fBasic;
    int32_t fSuiteNesting;
    NotifierHandle fAppStartedNotifier;
    const AccessSuite* fAccessSuite;
    const PluginsSuite* fPluginsSuite;
    const NotifierSuite* fNotifierSuite;
    const ContextSuite* fContextSuite;
    const ADMBasicSuite* fADMBasicSuite;

private:
    ErrorCode AcquireRow(const char* name, int32_t version, const void** location);
    void ReleaseRows(int baseRows, const kit::SuiteTableEntry* moduleEnd);
    void ReleaseHeldSuites();

    const kit::SuiteTableEntry* fModuleSuites;
};

namespace kit {

// The head of every plug-in object's host block, just before the object.
// It keeps the block's address and, from an unload to the next reload, a
// copy of the object's State in a plain area behind the object: at unload
// the module's code is still there and the copy is taken through the
// object; at reload the old object is never touched (its dispatch pointer
// leads into code that is gone) and the new one is built from the copy.
struct alignas(16) ObjectPrefix {
    uint32_t magic;
    uint32_t saved;  // 1 while the state area holds the state of an unload
    void* block;     // the host block (this prefix)
    void* stateArea;
    void (*save)(Plugin* object, void* stateArea);  // code of the loaded module
};
static_assert(sizeof(ObjectPrefix) % alignof(ObjectPrefix) == 0);
inline constexpr uint32_t kObjectPrefixMagic = 0x504C4F42u;  // 'PLOB'

// The prefix of an object made by NewPluginObject (found by address
// alone, without reading the object); null when the mark is missing.
ObjectPrefix* PrefixOf(Plugin* object);
// Called by the entry routine after "SP Access"/"Unload".
void SaveForReload(Plugin* object);
// Called by the entry routine on every later call: the object may change,
// so an earlier copy must not be restored.
void ForgetSavedState(Plugin* object);

// What a plug-in class needs for its reload: a plain State record,
// SaveState() and a constructor from a saved State. The class keeps all
// of its data in that record's members.
template <class T>
concept RestorablePlugin = std::derived_from<T, Plugin> && std::is_trivially_copyable_v<typename T::State> &&
                           requires(const T& object, const typename T::State& state) {
                               { object.SaveState() } -> std::same_as<typename T::State>;
                               T(state);
                           };

namespace detail {

constexpr std::size_t RoundUp(std::size_t n, std::size_t alignment) { return (n + alignment - 1) / alignment * alignment; }

template <class T>
constexpr std::size_t StateOffset() {
    return RoundUp(sizeof(ObjectPrefix) + sizeof(T), alignof(typename T::State));
}

template <class T>
void SaveStateOf(Plugin* object, void* stateArea) {
    const typename T::State state = static_cast<T*>(object)->SaveState();
    std::memcpy(stateArea, &state, sizeof state);
}

}  // namespace detail

// Allocates a T (with its prefix and state area) from the host's block
// allocator of the running call and constructs it with args. Null when the
// block cannot be had. A throwing constructor gives the block back and the
// exception passes. Plugin must be T's first base.
template <RestorablePlugin T, class... Args>
Plugin* NewPluginObject(Args&&... args) {
    static_assert(alignof(T) <= alignof(ObjectPrefix));
    const BasicServices* basic = CurrentBasicServices();
    constexpr std::size_t total = detail::StateOffset<T>() + sizeof(typename T::State);
    void* block = AllocateHostBlock(basic, total);
    if (block == nullptr) return nullptr;
    if (reinterpret_cast<std::uintptr_t>(block) % alignof(ObjectPrefix) != 0) {
        FreeHostBlock(basic, block);
        return nullptr;
    }
    auto* bytes = static_cast<unsigned char*>(block);
    ::new (block) ObjectPrefix{kObjectPrefixMagic, 0, block, bytes + detail::StateOffset<T>(), &detail::SaveStateOf<T>};
    T* object = nullptr;
    try {
        object = ::new (bytes + sizeof(ObjectPrefix)) T(std::forward<Args>(args)...);
    } catch (...) {
        FreeHostBlock(basic, block);
        throw;
    }
    Plugin* plugin = object;
    if (static_cast<void*>(plugin) != static_cast<void*>(object)) {
        object->~T();
        FreeHostBlock(basic, block);
        return nullptr;
    }
    return plugin;
}

// Re-constructs the T at object in place after a reload, from the state
// that the unload saved; the old object is not read. (Without an unload
// before, the module was never away, and the state is read from the
// object itself.) Every member keeps its value; the dispatch is the newly
// loaded module's.
template <RestorablePlugin T>
Plugin* RestorePluginObjectAs(Plugin* object) {
    ObjectPrefix* prefix = PrefixOf(object);
    if (prefix == nullptr) return nullptr;
    void* storage = static_cast<void*>(object);
    typename T::State saved;
    if (prefix->saved != 0)
        std::memcpy(&saved, prefix->stateArea, sizeof saved);
    else
        saved = static_cast<T*>(object)->SaveState();
    T* fresh = ::new (storage) T(saved);
    prefix->save = &detail::SaveStateOf<T>;
    prefix->saved = 0;
    return fresh;
}

}  // namespace kit

#endif
