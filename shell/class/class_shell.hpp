// The class-based plug-in shell: the part of a class-based module that is
// the same in every such module. A module derives its plug-in class from
// ClassPluginBase (or LiveEffectPluginBase, live_effect_shell.hpp) and adds
// only its data: the plug-in name, and a FilterAlgorithms class whose
// operations are static member functions:
//
//   struct FilterAlgorithms {
//       static ErrorCode RunParameterDialog(FilterMessage* message);
//       static ErrorCode RunFilter(FilterMessage* message);
//   };
//   class MirvollPlugin final : public ClassPluginBase<FilterAlgorithms> {
//   public:
//       explicit MirvollPlugin(PluginRef ref) : ClassPluginBase(ref, "Mirvoll") {}
//       explicit MirvollPlugin(const State& saved) : ClassPluginBase(saved) {}
//   };
//   Plugin* CreatePluginObject(PluginRef ref) { return kit::NewPluginObject<MirvollPlugin>(ref); }
//   Plugin* RestorePluginObject(Plugin* p) { return kit::RestorePluginObjectAs<MirvollPlugin>(p); }
//
// The filters come from the module's string list 16050 (category and title
// pairs from entry 1). The FilterAlgorithms object is a one-byte token that
// exists from the application-started notification to the module's
// shutdown notification; since the operations use no object state they
// run also while it does not exist.
//
// The suites of the standard row table are published in the module-level
// variables of shell/suites.hpp (sMenu, sFilter, sArt, ...), together with
// the kit's base suites (sAccess, sNotifier, sContext, sADMBasic) and the
// basic services of the running call (sBasic).
#ifndef CARTO_SHELL_CLASS_CLASS_SHELL_HPP
#define CARTO_SHELL_CLASS_CLASS_SHELL_HPP

#include <sdk/kit/error.hpp>
#include <sdk/kit/plugin.hpp>
#include <sdk/sdk.h>
#include <shell/suites.hpp>

#include <concepts>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// ---- shared data and routines -------------------------------------------------

// The 21 suite rows of the class-based modules, and the 22 rows of their
// live-effect form ("AI Live Effect Suite" 4 after "AI Filter Suite"); each
// ends with an empty row.
extern const kit::SuiteTableEntry kClassSuiteTable[];
extern const kit::SuiteTableEntry kLiveEffectSuiteTable[];

inline constexpr int32_t kFilterTitleListId = 16050;  // category and title pairs from entry 1
inline constexpr int32_t kTitleBufferSize = 65;
inline constexpr int32_t kMaxFilterEntry = 20;  // entries 1, 3, ..., 19: at most 10 pairs
inline constexpr int kMaxClassFilters = 10;

// Converts the zero-terminated text in an n-byte buffer in place into a
// length-prefixed string (one length byte), dropping characters from the
// end until it fits the n bytes with its length byte. Text without a
// terminator in the n bytes counts as n characters. n <= 0 changes nothing.
void ToLengthPrefixedBounded(char* buffer, int32_t n);

namespace classshell {

// The steps of the class shell that do not depend on the module's types.
ErrorCode RegisterFilterList(const HostMessage* message, const ADMBasicSuite* admBasic, const char* pluginName,
                             FilterHandle (&filterHandles)[kMaxClassFilters], int32_t& filterCount);
ErrorCode RegisterAboutItem(const HostMessage* message, const char* pluginName, MenuItemHandle& aboutMenuItem);
ErrorCode RegisterShutdownNotifierFor(const NotifierSuite* notifiers, const HostMessage* message,
                                      const char* pluginName, NotifierHandle& shutdownNotifier);
void ShowAboutBox(const HostMessage* message, const char* pluginName);
// The one zero-filled byte of a FilterAlgorithms token, or null.
void* NewAlgorithmsBlock(const BasicServices* basic);
// The base routing of the plug-in under the exception guard: ai::Error
// gives its code, anything else 'CANT'; '!MSG' becomes 0; any other
// non-zero result goes to the plug-in's error report.
ErrorCode GuardedDispatch(Plugin& plugin, const char* caller, const char* selector, void* message);

}  // namespace classshell

// ---- the parameter block of a filter -------------------------------------------

// What a module's RunParameterDialog needs to know of its block and dialog.
struct FilterDialogSpec {
    const char* dialogName;  // e.g. "Mirvoll Plug-in Dialog"
    int32_t dialogId;        // the dialog resource, 16100
    DialogInitProc initDialog;
    int32_t blockSize;  // the FilterParameterBlock's byte size
    // Writes the module's defaults into a zero-filled block.
    void (*writeDefaults)(void* block);
};

// The common steps of a filter's parameter dialog: when the message's
// parameter handle is empty (or smaller than the block) the block is made,
// zero-filled and given its defaults ('!MEM' when the handle stays empty);
// the block is copied aside, the modal dialog runs with the block as its
// user data; OK answers 0, any other end restores the block and answers
// 'STOP'.
ErrorCode RunFilterParameterDialog(FilterMessage* message, const FilterDialogSpec& spec);

// The filter's parameters for a run: the block of the message, or the
// defaults (zero-filled, then writeDefaults) when the message has no block
// of that size. Answers whether the block was found.
bool LoadFilterParameters(const FilterMessage* message, const FilterDialogSpec& spec, void* out);

// The block behind the message's parameter handle when it holds the
// spec's block size, for an operation that writes back into it; else null.
void* FilterParameterBlock(const FilterMessage* message, const FilterDialogSpec& spec);

template <class Block>
Block LoadFilterParameters(const FilterMessage* message, const FilterDialogSpec& spec) {
    static_assert(std::is_trivially_copyable_v<Block>);
    Block block;
    if (spec.blockSize != static_cast<int32_t>(sizeof(Block))) throw ai::Error(kBadParameter);
    LoadFilterParameters(message, spec, &block);
    return block;
}

// ---- the plug-in class ------------------------------------------------------------

// A module's operations: static, so that they never need the token object.
template <class A>
concept FilterOperations = std::is_empty_v<A> && requires(FilterMessage* message) {
    { A::RunParameterDialog(message) } -> std::same_as<ErrorCode>;
    { A::RunFilter(message) } -> std::same_as<ErrorCode>;
};

template <FilterOperations Algorithms>
class ClassPluginBase : public Plugin {
public:
    struct State {
        Plugin::State base;
        Algorithms* algorithms;
        MenuItemHandle aboutMenuItem;
        NotifierHandle shutdownNotifier;
        FilterHandle filterHandles[kMaxClassFilters];
        int32_t filterCount;
    };
    static_assert(std::is_trivially_copyable_v<State>);

    ClassPluginBase(PluginRef pluginRef, const char* pluginName,
                    const kit::SuiteTableEntry* suites = kClassSuiteTable) noexcept
        : Plugin(pluginRef, suites),
          algorithms(nullptr),
          aboutMenuItem(nullptr),
          shutdownNotifier(nullptr),
          filterHandles{},
          filterCount(0) {
        SetPluginName(pluginName);
    }

    explicit ClassPluginBase(const State& saved, const kit::SuiteTableEntry* suites = kClassSuiteTable) noexcept
        : Plugin(saved.base, suites),
          algorithms(saved.algorithms),
          aboutMenuItem(saved.aboutMenuItem),
          shutdownNotifier(saved.shutdownNotifier),
          filterHandles{},
          filterCount(saved.filterCount) {
        std::memcpy(filterHandles, saved.filterHandles, sizeof filterHandles);
    }

    State SaveState() const {
        State s{};
        s.base = Plugin::SaveState();
        s.algorithms = algorithms;
        s.aboutMenuItem = aboutMenuItem;
        s.shutdownNotifier = shutdownNotifier;
        std::memcpy(s.filterHandles, filterHandles, sizeof filterHandles);
        s.filterCount = filterCount;
        return s;
    }

    // The base start-up step, the About item, the filters and the shutdown
    // notifier, in this order. Without the suites nothing else can run, so
    // a failed acquisition ends start-up at once; otherwise every step runs
    // and the result is the shutdown notifier's.
    ErrorCode RegisterAtStartup(HostMessage* message) override {
        const ErrorCode base = Plugin::RegisterAtStartup(message);
        if (!SuitesHeld()) return base;
        RegisterAboutMenuItem(message);
        RegisterFilters(message);
        return RegisterShutdownNotifier(message);
    }

    ErrorCode RegisterAboutMenuItem(HostMessage* message) {
        return classshell::RegisterAboutItem(message, fPluginName, aboutMenuItem);
    }

    // Filters from string list 16050; on an early error filterCount keeps
    // its value.
    ErrorCode RegisterFilters(HostMessage* message) {
        return classshell::RegisterFilterList(message, fADMBasicSuite, fPluginName, filterHandles, filterCount);
    }

    ErrorCode RegisterShutdownNotifier(HostMessage* message) {
        return classshell::RegisterShutdownNotifierFor(fNotifierSuite, message, fPluginName, shutdownNotifier);
    }

    ErrorCode HandleApplicationStarted(NotifierMessage* message) override {
        if (algorithms == nullptr) {
            void* block = classshell::NewAlgorithmsBlock(message->d.basic);
            if (block != nullptr) algorithms = ::new (block) Algorithms();
        }
        return kNoErr;
    }

    ErrorCode DispatchPluginMessage(const char* caller, const char* selector, void* message) override {
        return classshell::GuardedDispatch(*this, caller, selector, message);
    }

    ErrorCode HandleNotify(NotifierMessage* message) override {
        if (shutdownNotifier != nullptr && message->notifier == shutdownNotifier) FreeAlgorithms(message->d.basic);
        return kNoErr;
    }

    ErrorCode HandleMenuGo(MenuMessage* message) override {
        if (aboutMenuItem != nullptr && message->menuItem == aboutMenuItem)
            classshell::ShowAboutBox(&message->d, fPluginName);
        return kNoErr;
    }

    ErrorCode HandleFilterGetParameters(FilterMessage* message) override {
        if (message->filter != nullptr && message->filter == filterHandles[0])
            return Algorithms::RunParameterDialog(message);
        return kNoErr;
    }

    ErrorCode HandleFilterGo(FilterMessage* message) override {
        Algorithms::RunFilter(message);
        return kNoErr;
    }

    // Gives back a token the shutdown notification did not reach.
    ErrorCode ShutdownPlugin(HostMessage* message) override {
        FreeAlgorithms(message != nullptr ? message->basic : fBasic);
        return Plugin::ShutdownPlugin(message);
    }

    void BeginHostCall(HostMessage* message) override {
        Plugin::BeginHostCall(message);
        sBasic = fBasic;
    }

    Algorithms* algorithms;
    MenuItemHandle aboutMenuItem;
    NotifierHandle shutdownNotifier;
    FilterHandle filterHandles[kMaxClassFilters];  // the first filterCount are registered
    int32_t filterCount;

protected:
    void BaseSuitesChanged() override {
        sAccess = fAccessSuite;
        sNotifier = fNotifierSuite;
        sContext = fContextSuite;
        sADMBasic = fADMBasicSuite;
    }

private:
    void FreeAlgorithms(const BasicServices* basic) {
        if (algorithms == nullptr) return;
        algorithms->~Algorithms();
        kit::FreeHostBlock(basic != nullptr ? basic : fBasic, algorithms);
        algorithms = nullptr;
    }
};

#endif
