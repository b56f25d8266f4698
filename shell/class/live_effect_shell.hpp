// The live-effect form of the class-based shell. A module that offers its
// operation also as a live effect derives its plug-in class from
// LiveEffectPluginBase; its FilterAlgorithms adds two static operations:
//
//   static ErrorCode EditEffectParameters(LiveEffectEditMessage* message);
//   static ErrorCode RunLiveEffect(LiveEffectGoMessage* message);
//
// Each category and title pair of string list 16050 gives one filter and
// one live effect with the same category and title.
//
// An effect keeps its parameters in its own parameter dictionary, one
// entry per parameter under a short key, plus the integer "effects" (1).
// EffectParameterSpec describes where each key lives in the module's
// parameter record; EditEffectParameters and RunLiveEffectFrame are the
// steps every module's two operations share.
#ifndef CARTO_SHELL_CLASS_LIVE_EFFECT_SHELL_HPP
#define CARTO_SHELL_CLASS_LIVE_EFFECT_SHELL_HPP

#include <shell/class/class_shell.hpp>

#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

inline constexpr int kMaxLiveEffects = 10;

// ---- effect parameters --------------------------------------------------------------

enum class EffectFieldType : uint8_t {
    kReal,              // 32-bit float field, real entry
    kInteger32,         // 32-bit signed field, integer entry
    kInteger16,         // 16-bit signed field, integer entry
    kIntegerFromFloat,  // 32-bit float field holding a whole number, integer entry (written truncated)
};

// When a field is read and written.
enum : uint8_t {
    kEffectReadForEdit = 0x1,  // read by EditEffectParameters before the dialog
    kEffectReadForRun = 0x2,   // read by RunLiveEffectFrame
    kEffectWrite = 0x4,        // written by EditEffectParameters after OK
    kEffectAllUses = 0x7,
};

struct EffectParameterField {
    const char* key;
    EffectFieldType type;
    uint16_t offset;  // in the module's parameter record
    uint8_t uses;
};

struct EffectParameterSpec {
    // The module's keys in the order they are read and written, without
    // "effects". The first key is the presence test: a dictionary without
    // it is new.
    std::span<const EffectParameterField> fields;
    // Where the "effects" flag lives in the record (key "effects").
    EffectParameterField effects;
    uint16_t recordSize;
    // The record with every default, "effects" 1 included.
    const void* defaults;
    // The modal parameter dialog (the filter's dialog), run with the record
    // as its user data.
    const char* dialogName;
    int32_t dialogId;
    DialogInitProc initDialog;
    // Optional step after OK and before anything is written; a non-zero
    // result ends the editing with that result and writes nothing.
    ErrorCode (*afterOk)(LiveEffectEditMessage* message, void* record);
};

// Fills record from the defaults, then, when the dictionary holds the
// first key, from every field with a use in usesMask and from "effects";
// entries that are missing (or of another type) keep their default.
// Answers whether the first key was present.
bool ReadEffectParameters(DictionaryRef dictionary, const EffectParameterSpec& spec, void* record,
                          uint8_t usesMask);

// The common steps of a module's EditEffectParameters on a record buffer
// of spec.recordSize bytes: read (defaults for a new dictionary), copy,
// run the dialog; on OK write the fields marked for writing, ask the host
// to update the parameters, write "effects", ask once more, answer 0; on
// any other end restore the record and answer 'STOP', writing nothing.
ErrorCode EditEffectParameters(LiveEffectEditMessage* message, const EffectParameterSpec& spec, void* record);

template <class Record>
ErrorCode EditEffectParameters(LiveEffectEditMessage* message, const EffectParameterSpec& spec) {
    static_assert(std::is_trivially_copyable_v<Record>);
    if (spec.recordSize != sizeof(Record)) return kBadParameter;
    Record record{};
    return EditEffectParameters(message, spec, &record);
}

// ---- effect runs ---------------------------------------------------------------------

// Visits every path of the effect's input art depth first, a group's
// members in stacking order: the input art itself when it is a path,
// else the paths inside it, at any depth of groups. Compound paths and
// everything in them, and art of other kinds, are passed over. The next
// object is taken before the current path is visited, so the visit may
// change or remove the path. A non-zero result of the art service or of
// the visit ends the walk with that result.
ErrorCode WalkEffectPaths(ArtHandle input, ErrorCode (*visit)(ArtHandle path, void* context), void* context);

template <class Visit>
ErrorCode WalkEffectPaths(ArtHandle input, Visit&& visit) {
    using V = std::remove_reference_t<Visit>;
    return WalkEffectPaths(
        input, [](ArtHandle path, void* context) -> ErrorCode { return (*static_cast<V*>(context))(path); },
        static_cast<void*>(&visit));
}

// 'STOP' when the user asked to cancel, else 0.
ErrorCode CheckEffectCancelled();

// The common frame of a module's RunLiveEffect: reads the parameters (a
// dictionary without the first key leaves the art unchanged and answers
// 0), walks the input art calling operation(path, record) for each path,
// and ends with the cancel check. No message-log entry is written.
template <class Record, class Operation>
ErrorCode RunLiveEffectFrame(LiveEffectGoMessage* message, const EffectParameterSpec& spec, Operation&& operation) {
    static_assert(std::is_trivially_copyable_v<Record>);
    if (message == nullptr || spec.recordSize != sizeof(Record)) return kBadParameter;
    Record record{};
    if (!ReadEffectParameters(message->parameters, spec, &record, kEffectReadForRun)) return kNoErr;
    const ErrorCode error =
        WalkEffectPaths(message->art, [&](ArtHandle path) -> ErrorCode { return operation(path, record); });
    if (error != kNoErr) return error;
    return CheckEffectCancelled();
}

// ---- the plug-in class --------------------------------------------------------------

template <class A>
concept LiveEffectOperations = FilterOperations<A> && requires(LiveEffectEditMessage* edit, LiveEffectGoMessage* go) {
    { A::EditEffectParameters(edit) } -> std::same_as<ErrorCode>;
    { A::RunLiveEffect(go) } -> std::same_as<ErrorCode>;
};

namespace classshell {
ErrorCode RegisterLiveEffectList(const HostMessage* message, const ADMBasicSuite* admBasic,
                                 LiveEffectHandle (&liveEffectHandles)[kMaxLiveEffects], int32_t& liveEffectCount);
}

template <LiveEffectOperations Algorithms>
class LiveEffectPluginBase : public ClassPluginBase<Algorithms> {
    using Base = ClassPluginBase<Algorithms>;

public:
    struct State {
        typename Base::State shell;
        LiveEffectHandle liveEffectHandles[kMaxLiveEffects];
        int32_t liveEffectCount;
    };
    static_assert(std::is_trivially_copyable_v<State>);

    LiveEffectPluginBase(PluginRef pluginRef, const char* pluginName) noexcept
        : Base(pluginRef, pluginName, kLiveEffectSuiteTable), liveEffectHandles{}, liveEffectCount(0) {}

    explicit LiveEffectPluginBase(const State& saved) noexcept
        : Base(saved.shell, kLiveEffectSuiteTable), liveEffectHandles{}, liveEffectCount(saved.liveEffectCount) {
        std::memcpy(liveEffectHandles, saved.liveEffectHandles, sizeof liveEffectHandles);
    }

    State SaveState() const {
        State s{};
        s.shell = Base::SaveState();
        std::memcpy(s.liveEffectHandles, liveEffectHandles, sizeof liveEffectHandles);
        s.liveEffectCount = liveEffectCount;
        return s;
    }

    // As the class form, with the live effects after the filters.
    ErrorCode RegisterAtStartup(HostMessage* message) override {
        const ErrorCode base = Plugin::RegisterAtStartup(message);
        if (!this->SuitesHeld()) return base;
        this->RegisterAboutMenuItem(message);
        this->RegisterFilters(message);
        RegisterLiveEffects(message);
        return this->RegisterShutdownNotifier(message);
    }

    // Live effects from string list 16050; on an early error
    // liveEffectCount keeps its value.
    ErrorCode RegisterLiveEffects(HostMessage* message) {
        return classshell::RegisterLiveEffectList(message, this->fADMBasicSuite, liveEffectHandles, liveEffectCount);
    }

    ErrorCode HandleLiveEffectEditParameters(LiveEffectEditMessage* message) override {
        if (message->effect != nullptr && message->effect == liveEffectHandles[0])
            return Algorithms::EditEffectParameters(message);
        return kNoErr;
    }

    ErrorCode HandleLiveEffectGo(LiveEffectGoMessage* message) override {
        Algorithms::RunLiveEffect(message);
        return kNoErr;
    }

    LiveEffectHandle liveEffectHandles[kMaxLiveEffects];  // the first liveEffectCount are registered
    int32_t liveEffectCount;
};

#endif
